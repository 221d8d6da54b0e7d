// Adding media to the window: the file dialog, the collection of chosen folders, local copies of camera
// and device addresses, the order of the files, then the adding worker under a status window.
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/utils.h>

#include "common/dialog/wx/FileCollector.h"
#include "graphics/Helpers.h"
#include "med/editor/FileAddThread.h"
#include "med/controls/ProgramMessage.h"
#include "med/services/Helpers.h"
#include "med/dialogs/LocalFileCopyDialog.h"
#include "med/services/MovieDiscHandler.h"
#include "med/dialogs/SelectFileOrderDialog.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/timeline/TrackListBoxVideoItemResolver.h"
#include "med/services/UriMediaIdentifier.h"
#include "graphics/PhotoLoading.h"
#include "vesk/Pathes.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

// Two ways in, addFilesAt for the file dialog and addDroppedFiles for a drop, bring their files
// into one array of addresses: collectOffered searches the folders, makeLocalCopies exchanges
// entries in place, and addFiles does the rest. There the entries become paths, sound is parted
// from the others, and a CFileAddThread takes them over while the main thread goes on dispatching
// events. The thread is given the status frame, the track list and the list of failures by
// pointer, so these must stay alive until its signal comes. Pictures go through the window's own
// addPictureFileAt.
bool endsWithExtension(const wxString& path, const wxArrayString& extensions) {
    const wxString lower = path.Lower();
    for (const wxString& extension : extensions)
        if (!extension.empty() && lower.EndsWith(extension.Lower())) return true;
    return false;
}

// A null entry, or one that is no address, gives an empty string. addFiles skips such an entry,
// and endsWithExtension finds no match in it.
wxString localPath(vesk::IBase* entry) {
    auto* address = dynamic_cast<vesk::IURI*>(entry);
    if (!address) return wxString();
    return toWx(vesk::pathOfURI(address, false));
}

// The collector searches only addresses marked as folders: a folder offered without its "/" would be
// taken for one file. Entries that are no addresses keep their places.
vesk::P<vesk::IArray> collectOffered(wxWindow* parent, const vesk::P<vesk::IArray>& offered,
                                     const wxArrayString& extensions) {
    vesk::P<vesk::IArray> marked = withFoldersMarked(offered.get());
    vesk::P<vesk::IArray> collected = vesk::createArray(10);
    common::dialog::wx::CFileCollector collector(parent);
    if (collector.getDialog()) collector.getDialog()->CentreOnParent();
    collector.collect(marked, extensions, *collected);
    return collected;
}

// The window's state while the worker runs, given back however adding ends.
struct SAddingState {
    CTrackListBox* trackList;
    CMoviediscStatusFrame* status = nullptr;
    // Set just after freeze() and cleared just before the regular thaw(), so that the destructor
    // thaws when adding ended early and the list is not thawed twice.
    bool frozen = false;
    ~SAddingState() {
        if (status) status->Destroy();
        if (frozen) trackList->thaw();
    }
};

}  // namespace

bool CSlideshowDivadAvidavFrame::hasFileWithExtension(const vesk::P<vesk::IArray>& files,
                                                      const wxArrayString& extensions) {
    // The null test sits in the loop condition, so a missing array gives false, like an empty one.
    for (int32_t i = 0; files && i < files->getCount(); ++i)
        if (endsWithExtension(localPath(files->get(i)), extensions)) return true;
    return false;
}

// Works on the caller's array itself: count and order stay the same, and an entry is exchanged for
// the address of its copy.
void CSlideshowDivadAvidavFrame::makeLocalCopies(const vesk::P<vesk::IArray>& files) {
    if (!files || files->getCount() < 1) return;
    // The dialog works on addresses; other entries keep their places.
    std::vector<vesk::P<vesk::IURI>> uris;
    // Runs parallel to uris and holds each address's index in files. With an address, another
    // entry and an address, places is {0, 2}, and uris[1] goes back to index 2.
    std::vector<int32_t> places;
    for (int32_t i = 0; i < files->getCount(); ++i)
        if (auto* uri = dynamic_cast<vesk::IURI*>(files->get(i))) {
            uris.push_back(vesk::P<vesk::IURI>::share(uri));
            places.push_back(i);
        }
    // The copy dialog makes the folder once there is something to copy into it.
    const wxFileName folder = m_app->getUserPicturesDir();
    // GetPath leaves out the closing separator, so it is added here to make the address that of a
    // folder.
    const vesk::P<vesk::IURI> target = vesk::uriFromPath(fromWx(folder.GetPath() + "/"));
    auto* dialog = new CLocalFileCopyDialog(this);
    try {
        // The results come back in uris itself: an exchanged pointer marks a copied file. The loop
        // below relies on the vector keeping its length and order.
        dialog->copyFiles(target.get(), uris);
    } catch (...) {
        // The dialog lives on the heap and wxWidgets deletes it after Destroy, so a failure must
        // go through Destroy as well before it is passed on.
        dialog->Destroy();
        throw;
    }
    dialog->Destroy();
    // What was copied replaces its entry; what was not stays as it was.
    for (size_t k = 0; k < places.size(); ++k)
        if (uris[k].get() != files->get(places[k])) files->set(places[k], uris[k].get());
}

// The base window adds no pictures and answers false for each path. CSlideshowEditorFrame has its
// own version that does add them.
bool CSlideshowDivadAvidavFrame::addPictureFileAt(const wxString&, const wxArrayString&, const wxArrayString&, double,
                                                  double, CMoviediscStatusFrame*) {
    return false;
}

void CSlideshowDivadAvidavFrame::addFilesAt(double time) {
    if (m_preview) m_preview->stop();
    bool videos = false, pictures = false, audio = false;
    getCapabilities(videos, pictures, audio);
    // The row number here, not the kind number, is the index into lists: video is kind 1 but
    // lists[0], pictures are lists[1], and audio is kind 0 but lists[2]. Moving a row means
    // changing the indexes used further down.
    const struct {
        bool accepted;
        int kind;
        const char* key;
        const char* name;
    } kinds[] = {{videos, 1, "med.filetypes.video", "Video files"},
                 {pictures, 2, "med.filetypes.picture", "Image files"},
                 {audio, 0, "med.filetypes.audio", "Audio files"}};
    wxArrayString lists[3];
    wxString entries, allWildcards;
    for (size_t i = 0; i < std::size(kinds); ++i) {
        // A kind the window does not accept leaves its list empty but keeps its index, so the
        // later lists do not move up.
        if (!kinds[i].accepted) continue;
        CMovieDiscHandler::getSupportedExtensions(kinds[i].kind, lists[i]);
        const wxString wildcard = wxutil::makeWildcard(lists[i]);
        // A filter string is made of pairs, description|pattern. Two accepted kinds with patterns
        // A and B give "Video files|A|Image files|B" here, while allWildcards becomes "A;B" for
        // the joint entry.
        if (!entries.empty()) entries += "|";
        entries += wxString::Format("%s|%s", localizeWx(kinds[i].key, kinds[i].name), wildcard);
        if (!allWildcards.empty()) allWildcards += ";";
        allWildcards += wildcard;
    }
    const wxString filter =
        wxString::Format("%s |%s|%s|", localizeWx("med.filetypes.all", "All supported files"), allWildcards, entries) +
        localizeWx("med.filetypes.allFiles", "All files") + " (*.*)|*.*";
    wxArrayString all;
    for (const wxArrayString& list : lists)
        for (const wxString& extension : list) all.Add(extension);

    vesk::P<vesk::IArray> chosen;
    m_app->showFileDialog(chosen, this, localizeWx("med.choosefile", "Choose a file"), filter, all, true, 1,
                          "addFile");
    // Nothing chosen ends the command here, before a folder is searched or a copy made.
    if (!chosen || chosen->getCount() < 1) return;

    vesk::P<vesk::IArray> collected = collectOffered(this, chosen, all);
    for (wxString& extension : lists[1]) extension.MakeLower();
    makeLocalCopies(collected);
    double pictureDuration = 0;
    if (hasFileWithExtension(collected, lists[1])) {
        // The duration is asked for once, for all pictures together, and not at all when the
        // collection holds none.
        pictureDuration = getPictureDuration();
        // Written as a negated comparison so that zero, negative values and NaN all end the
        // command. Videos and sounds chosen along with the pictures are then not added either.
        if (!(pictureDuration > 0)) return;
    }
    // addFiles expects pictures, videos, audio, which is the order 1, 0, 2 of the lists.
    addFiles(collected, lists[1], lists[0], lists[2], pictureDuration, time);
}

void CSlideshowDivadAvidavFrame::addFiles(const vesk::P<vesk::IArray>& files, const wxArrayString& pictureExtensions,
                                          const wxArrayString& videoExtensions,
                                          const wxArrayString& audioExtensions, double pictureDuration,
                                          double time) {
    if (!files || !m_trackList) return;
    makeLocalCopies(files);
    // Sound is kept apart so that the order dialog shows just the other files. A file whose
    // extension is in no list goes to main too.
    wxArrayString main, sound;
    for (int32_t i = 0; i < files->getCount(); ++i) {
        const wxString path = localPath(files->get(i));
        if (path.empty()) continue;
        const wxString extension = wxFileName(path).GetExt();
        bool isAudio = false;
        for (const wxString& candidate : audioExtensions) {
            // GetExt gives the extension without its dot, while the lists may have one: ".mp3" is
            // cut to "mp3" before the comparison, which ignores case.
            const wxString bare = candidate.StartsWith(".") ? candidate.Mid(1) : candidate;
            if (!extension.empty() && bare.CmpNoCase(extension) == 0) isAudio = true;
        }
        (isAudio ? sound : main).Add(path);
    }
    if (main.size() > 1) {
        auto* order = new CSelectFileOrderDialog(this);
        bool ordered = false;
        try {
            // Puts main itself into the chosen order. A refusal returns below, before the autosave
            // timer is stopped or the track list touched.
            ordered = order->selectFileOrder(main);
        } catch (...) {
            order->Destroy();
            throw;
        }
        order->Destroy();
        if (!ordered) return;
    }

    // Must be taken before the worker changes the track list, since followMusicLength compares
    // against it once the files are in.
    const CTrackListBox::SMusicState music = musicStateBeforeEdit();
    stopAutosaveTimer();
    // The worker gets a pointer to this vector. It is read after the signal and outlives the block
    // in which the worker runs.
    std::vector<wxString> failed;
    {
        // Holds m_addingFiles at true for the length of the block and resets it on a throw as
        // well.
        struct SAddingFlag {
            bool& flag;
            explicit SAddingFlag(bool& f) : flag(f) { flag = true; }
            ~SAddingFlag() { flag = false; }
        } adding(m_addingFiles);
        m_saveAfterAdding = m_saveAsAfterAdding = false;
        // Disables the other top-level windows but not this one. Since events are dispatched
        // during the wait, commands can still arrive here, and m_addingFiles is what tells that
        // adding is under way.
        wxWindowDisabler others(this);
        wxBusyCursor hourglass;
        vesk::P<CTrackListBoxVideoItemResolver> resolver = m_trackList->getResolver();
        // The resolver is asked to stop before the worker starts on the same track list, and is
        // started again once the worker is done.
        if (resolver) resolver->requestStop();
        // Declared after the disabler and the cursor, so it is undone before them: the status
        // frame goes and the list thaws, then the other windows are enabled again.
        SAddingState state{m_trackList};
        state.status = new CMoviediscStatusFrame(this, "fileopenanimation.anm");
        state.status->Show();
        // Sounds follow the ordered files: a.jpg and b.avi with c.mp3 give a.jpg, b.avi, c.mp3.
        for (const wxString& path : sound) main.Add(path);
        m_trackList->freeze();
        state.frozen = true;

        vesk::P<vesk::ISignal> done = vesk::createSignal();
        auto adder = [this](const wxString& path, const wxArrayString& pictures, const wxArrayString& videos,
                            double duration, double start, CMoviediscStatusFrame* progress) {
            return addPictureFileAt(path, pictures, videos, duration, start, progress);
        };
        auto* worker = new CFileAddThread(done, adder, state.status, main, pictureExtensions, videoExtensions,
                                          audioExtensions, pictureDuration, time, m_trackList, m_musicManager,
                                          &failed);
        // A thread that never started does not delete itself, so it is deleted here. The throw
        // then lets state and the flag put the window back.
        if (worker->Run() != wxTHREAD_NO_ERROR) {
            delete worker;
            throw CError(CError::kInternal, "the file adding thread could not be started");
        }
        // Dispatches events while waiting, so the windows keep painting. The failures must not be
        // read before this returns.
        wxutil::waitDispatchingUntil(*done);

        showOpenFailures(this, failed);
        // If every file failed and the list is still empty, its hint text stays.
        if (m_trackList->hasContent()) {
            if (m_preview) m_preview->stop();
            m_trackList->setHintText(wxString());
        }
        if (resolver) resolver->startThread();
        reapplyDurations();
        // Cleared first, so that the destructor of state does not thaw a second time.
        state.frozen = false;
        m_trackList->thaw();
        markModified();
        followMusicLength(music);
        fitViewToTimeline(true);
        // As after opening: the rows just added are not left below a squeezed pane.
        keepTimelineHeight();
        // The status frame still exists at this point, because state ends with the block.
        warnExternalDriveFiles(state.status, files);
    }
    // wxWidgets timers may be started from the main thread only.
    if (wxThread::IsMain()) startAutosaveTimer();
    // Runs after the block, when m_addingFiles is false again.
    runHeldSave();
}

void CSlideshowDivadAvidavFrame::addDroppedFiles(const wxArrayString& names) {
    bool videos = false, pictures = false, audio = false;
    getCapabilities(videos, pictures, audio);
    wxArrayString videoExtensions, pictureExtensions, audioExtensions;
    if (videos) {
        CMovieDiscHandler::getSupportedExtensions(1, videoExtensions);
        m_filesDropped = true;
    }
    if (pictures) CMovieDiscHandler::getSupportedExtensions(2, pictureExtensions);
    if (audio) CMovieDiscHandler::getSupportedExtensions(0, audioExtensions);
    wxArrayString all;
    for (const wxArrayString* list : {&videoExtensions, &pictureExtensions, &audioExtensions})
        for (const wxString& extension : *list) all.Add(extension);

    vesk::P<vesk::IArray> dropped = vesk::createArray(10);
    for (const wxString& name : names) {
        // Files with this extension are left out of the drop whatever their case: "Trip.FLMPRJ" is
        // skipped too.
        if (wxFileName(name).GetExt().Lower() == "flmprj") continue;
        if (vesk::P<vesk::IURI> address = vesk::pathToURI(fromWx(name))) dropped->add(address.get());
    }
    vesk::P<vesk::IArray> collected = collectOffered(this, dropped, all);
    makeLocalCopies(collected);
    const double pictureDuration = hasFileWithExtension(collected, pictureExtensions) ? getPictureDuration() : 0;
    // Stays -1 when there is no track list or the pointer is outside its client area.
    double time = -1;
    if (m_trackList) {
        const wxPoint pointer = m_trackList->ScreenToClient(wxGetMousePosition());
        if (wxRect(m_trackList->GetClientSize()).Contains(pointer)) {
            time = m_trackList->timeAtPoint(pointer.x, pointer.y);
            // After the slide under the pointer, as Add puts its files: in its midst they would take its transition.
            if (m_trackList->hasContent()) time = m_trackList->getInsertPosition(time);
        }
    }
    addFiles(collected, pictureExtensions, videoExtensions, audioExtensions, pictureDuration, time);
}

// ---- the slideshow window

bool CSlideshowEditorFrame::addPictureFileAt(const wxString& path, const wxArrayString& pictureExtensions,
                                             const wxArrayString&, double pictureDuration, double start,
                                             CMoviediscStatusFrame*) {
    // False here means that this path was not added as a picture, be it for its extension or for a
    // missing track list.
    if (!endsWithExtension(path, pictureExtensions) || !m_trackList) return false;
    // A picture that cannot be read is reported with the other failures instead of becoming an empty item.
    const wxSize size = freeimage::getImageSize(wxFileName(path));
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0) return false;
    // Taken before addPicture, which may lengthen the movie. The caption's last argument tells
    // whether the picture went in between others: with a total of 30, a start of 10 gives true,
    // and 0, 30 or -1 give false.
    const double total = m_trackList->getEndTime();
    vesk::P<CTrackListBoxPictureItem> picture = m_trackList->addPicture(wxFileName(path), pictureDuration, start, false);
    if (picture && m_textEffect && m_textEffect->isShown())
        m_trackList->buildCaption(*m_textEffect, *picture, start > 0 && start < total);
    return true;
}

}  // namespace med
