/*
 * Adds music files on a worker thread while a status window shows progress and offers Abort.
 * addMusicFiles starts the thread and waits for its signal; analyse copies each file to a local
 * folder, builds a music item from the copy and sorts the outcome into new items or failures. Both
 * lists belong to addMusicFiles and are filled by the worker, so they may be read only once the
 * signal is set.
 */
#include "med/media/MusicAddThread.h"

#include <wx/app.h>
#include <wx/utils.h>

#include "graphics/Helpers.h"

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/UriMediaIdentifier.h"
#include "med/controls/ProgramMessage.h"
#include "vesk/Pathes.h"

namespace med {

namespace {

vesk::P<vesk::IURI> musicCopyFolder() {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    const wxString folder = app ? app->getTempDir().GetPath() : wxFileName::GetTempDir();
    return vesk::pathToURI(fromWx(wxFileName::DirName(folder).GetFullPath()));
}

}  // namespace

// The two lists are borrowed and must outlive the run. The thread is detached and frees itself
// after Entry, so nobody may use its pointer once it has started.
CMusicAddThread::CMusicAddThread(const vesk::P<vesk::ISignal>& done, CMoviediscStatusFrame* status,
                                 const vesk::P<vesk::IArray>& files, std::vector<vesk::P<CMusicItem>>* newItems,
                                 std::vector<wxFileName>* failedFiles)
    : wxThread(wxTHREAD_DETACHED), m_done(done), m_status(status), m_files(files), m_newItems(newItems),
      m_failedFiles(failedFiles) {}

CMusicAddThread::~CMusicAddThread() {
    m_files = nullptr;
    m_done = nullptr;
}

// Abort ends the loop but keeps what was gathered before it. A null list counts as empty.
void CMusicAddThread::analyse(CMoviediscStatusFrame* status, const vesk::P<vesk::IArray>& files,
                              std::vector<vesk::P<CMusicItem>>& newItems, std::vector<wxFileName>& failedFiles) {
    const int32_t count = files ? files->getCount() : 0;
    const vesk::P<vesk::IURI> folder = count > 0 ? musicCopyFolder() : nullptr;
    for (int32_t i = 0; i < count; ++i) {
        if (status->isAborted()) break;
        status->setProgress(i + 1, count);
        auto* source = dynamic_cast<vesk::IURI*>(files->get(i));
        wxFileName path;
        try {
            // Thrown inside the try so that an entry that is no URI lands among the failures, with
            // an empty name, and the loop goes on.
            if (!source) throw CError(CError::kFileNotFound, "no address");
            path = wxFileName(toWx(vesk::pathOfURI(source, true)));
            const vesk::P<vesk::IURI> local = copyToLocalFile(folder.get(), source, status->getCopyListener());
            // The copy gives nothing after Abort, or when the file cannot be copied at all.
            if (!local) {
                if (status->isAborted()) break;
                failedFiles.push_back(path);
                continue;
            }
            // From here on path names the local copy, which the item is built from; until now it
            // named the source, for reporting a failed copy.
            path = wxFileName(toWx(vesk::pathOfURI(local.get(), false)));
            // No factor given: the item's analysis evens the song out, here on the adding thread.
            auto item = vesk::create<CMusicItem>(path, 0.0, -1.0);
            // An Abort during the analysis drops this item, and it is not listed as failed either.
            if (status->isAborted()) break;
            if (item->getDuration() > 0)
                newItems.push_back(item);
            else
                failedFiles.push_back(path);
        } catch (...) {
            // One bad file must not end the run; it is named with the others.
            if (path.GetFullName().empty() && source) path = wxFileName(toWx(source->getFileName()));
            failedFiles.push_back(path);
        }
    }
}

wxThread::ExitCode CMusicAddThread::Entry() {
    try {
        analyse(m_status, m_files, *m_newItems, *m_failedFiles);
    } catch (...) {
    }
    // Reached even after an exception, as the waiting caller would otherwise never return. It must
    // stay the last step: once it is set, the caller reads the lists and destroys the status
    // window.
    m_done->set();
    return nullptr;
}

void showMusicOpenFailures(wxWindow* parent, const std::vector<wxFileName>& failed) {
    std::vector<wxString> names;
    for (const auto& file : failed) names.push_back(file.GetFullName());
    showOpenFailures(parent, names);
}

std::vector<vesk::P<CMusicItem>> addMusicFiles(
    wxWindow* statusParent, wxWindow* messageParent, const vesk::P<vesk::IArray>& uris,
    const std::function<void(const std::vector<vesk::P<CMusicItem>>&)>& takeOver) {
    auto* status = new CMoviediscStatusFrame(statusParent, "filemusicopenanimation.anm");
    status->setTitleText(localizeWx("med.CSelectMusicDialog.addMusic", "Analyzing files"));
    status->setSecondStatusText(wxString());
    if (statusParent) status->CentreOnParent(wxBOTH);
    status->Show();

    std::vector<vesk::P<CMusicItem>> newItems;
    std::vector<wxFileName> failed;
    {
        // Next, Cancel or a second Add must not run while the worker fills the lists.
        wxWindowDisabler disabler(status);
        const vesk::P<vesk::ISignal> done = vesk::createSignal();
        auto* thread = new CMusicAddThread(done, status, uris, &newItems, &failed);
        // A thread that did not start will not free itself or set the signal, so both are done
        // here; the wait then ends with both lists empty.
        if (thread->Run() != wxTHREAD_NO_ERROR) {
            delete thread;
            done->set();
        }
        // Events keep being handled during the wait, so the status window, the one the disabler
        // leaves enabled, can repaint and take a click on Abort.
        wxutil::waitDispatchingUntil(*done);
    }
    // Runs after the disabler's block has ended, so the other windows accept input again, and
    // before the messages below, so the items are handed over first.
    if (takeOver) takeOver(newItems);
    if (uris && uris->getCount() > 0) warnExternalDriveFiles(status, uris);
    status->Destroy();
    showMusicOpenFailures(messageParent, failed);
    return newItems;
}

}  // namespace med
