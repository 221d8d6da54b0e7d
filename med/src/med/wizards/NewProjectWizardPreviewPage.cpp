/*
 * Plays a slideshow from the wizard's shared result and, when the user moves forward, turns that
 * result into a project file with a folder of copied media. The page is the preview panel's
 * listener and builds fresh tracklists for each play request, while a timer keeps the play button
 * in step with the panel. Leaving forward stops playback, picks a target, builds the XML, copies
 * the media and writes the project file, in that order. Only then does the result receive the
 * project's path; a reported failure before that keeps the user on the page.
 */
#include "med/wizards/NewProjectWizardPreviewPage.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
#include <string.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <vector>

#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "med/services/SkinManager.h"
#include "med/controls/SkinnedButtons.h"
#include "med/timeline/SettingsReader.h"
#include "med/timeline/TracklistSlideshowXmlWriter.h"
#include "med/timeline/XmlWriter.h"
#include "vesk/win32/FileObject.h"
#include "wxutil/Utils.h"

namespace med {

// The main window's save helper (its header brings the editor's parts along).
bool writeFileAtomically(const wxFileName& file, const std::string& bytes, wxString& reason);

namespace {

// A missing skin manager, a missing bitmap and an exception all end in wxNullBitmap, so an absent
// image does not stop the page's constructor.
wxBitmap headerBitmap(const wxString& name) {
    try {
        if (const auto& skin = vesk::getGlobal<CSkinManager>())
            if (const auto bitmap = skin->getBitmap(name)) return bitmap->getBitmap();
    } catch (...) {
        // The header still names the page.
    }
    return wxNullBitmap;
}

wxString folderUri(const wxFileName& folder) { return wxutil::pathToURI(folder.GetPath()); }

// "a.jpg", then "a-1.jpg", "a-2.jpg", ... for the names taken already.
wxString freeName(const wxFileName& file, std::set<wxString>& taken) {
    wxString name = file.GetFullName();
    const wxString extension = file.GetExt().empty() ? wxString() : "." + file.GetExt();
    // With "a.jpg" and "a-1.jpg" taken, another "a.jpg" fails at n = 1 and becomes "a-2.jpg". A
    // file really called "a-1.jpg" that comes after them becomes "a-1-1.jpg", as the number goes
    // behind the whole name. The set has to cover one target folder and live as long as the
    // copying does.
    for (int n = 1; taken.count(name); ++n) name = wxString::Format("%s-%d%s", file.GetName(), n, extension);
    taken.insert(name);
    return name;
}

bool copyInto(const wxFileName& source, const wxFileName& target, wxString& reason) {
    const int in = ::open(fileNameBytes(source.GetFullPath()).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        reason = systemErrorText(errno);
        return false;
    }
    const int out = ::open(fileNameBytes(target.GetFullPath()).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        // The text is made before the input is closed, because close may change errno.
        reason = systemErrorText(errno);
        ::close(in);
        return false;
    }
    int error = 0;
    // The kernel copies without the bytes passing through the program; a file system that cannot
    // falls back to plain reads and writes.
    bool kernel = true;
    std::vector<char> buffer;
    for (;;) {
        ssize_t n;
        if (kernel) {
            // The null offsets make the call use and advance the positions of both descriptors. If
            // the kernel copy gives up after the first gigabyte, the read and write fallback
            // therefore goes on from that point instead of starting over. One call may copy less
            // than asked, hence the loop until 0.
            n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
            if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                kernel = false;
                continue;
            }
        } else {
            if (buffer.empty()) buffer.resize(size_t(1) << 20);
            n = ::read(in, buffer.data(), buffer.size());
            // A write may take only part of the buffer: of 1048576 bytes it may accept 400000, and
            // the next round then sends the remaining 648576 from that offset. An interrupted
            // write is repeated here, since leaving the loop would read the next block and lose
            // the rest of this one.
            for (ssize_t done = 0; n > 0 && done < n;) {
                const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) {
                    // Turns the write failure into the loop's common error value, with errno
                    // telling the cause. A write of 0 bytes sets no errno, so one is supplied.
                    n = -1;
                    if (w == 0) errno = ENOSPC;
                    break;
                }
                done += w;
            }
        }
        if (n < 0 && errno == EINTR) continue;
        // A zero in error stands for success further down, so a failure without an errno still
        // needs a non-zero code.
        if (n < 0) error = errno ? errno : EIO;
        if (n <= 0) break;
    }
    ::close(in);
    // Some file systems report a failed write only on close, so its result counts as well. An
    // earlier error is kept, being closer to the cause.
    if (::close(out) != 0 && !error) error = errno;
    if (error) {
        reason = systemErrorText(error);
        return false;
    }
    return true;
}

}  // namespace

CNewProjectWizard::CPreviewPage::CPreviewPage(common::dialog::wx::CWizard* wizard,
                                              const vesk::P<CNewProjectWizardResult>& result)
    : CXrcHelpWizardPage(wizard, "med.NewSimpleProjectWizard.Preview", "med_CNewProjectWizard_CPreviewPage"),
      m_result(result),
      m_pollTimer(this, kPollTimerId) {
    wxWindow* panel = createContent(localizeWx("med.CNewProject.Preview.firsttitle", "Preview"),
                                    localizeWx("med.CNewProject.Preview.seconddtitle", "View a preview of your slideshow."),
                                    headerBitmap("48x48_top_preview.png"));
    wxWindow* host = findControl<wxWindow>(panel, "PreviewPanel");
    m_preview = new moviedisc::wx::preview::CwxOverlayPreviewPanel(host, wxID_ANY);
    m_preview->stop();
    m_preview->setBorder(2);
    m_preview->setAdaptiveFrameDrop(false);
    m_preview->setListener(this);
    m_preview->setControlsAlwaysVisible(false);
    // This is 16:9, the same shape as the 640 x 360 size that onPlayRequest asks for.
    m_preview->setAspectRatio(1.7777777777777777);
    if (!host->GetSizer()) host->SetSizer(new wxBoxSizer(wxVERTICAL));
    host->GetSizer()->Add(m_preview, 1, wxALL | wxEXPAND, 0);

    if (wizard) wizard->GetSize(&m_wizardWidth, &m_wizardHeight);

    // The layout holds a place for the skinned toggle, which it cannot make itself.
    m_playStop = new CDivadAvidavBitmapToggleButton(panel, wxID_ANY, wxString(), wxDefaultPosition,
                                                    scaleSizeForDpi(wxSize(64, 64)));
    if (!wxXmlResource::Get()->AttachUnknownControl("PlayStopButton", m_playStop, panel)) {
        m_playStop->Destroy();
        missingControl("PlayStopButton");
    }
    createPlayStopToggleButton(m_playStop);
    m_saveSlideshow = findControl<wxCheckBox>(panel, "SaveSlideshow");
    m_randomButton = findControl<wxButton>(panel, "RandomButton");
    m_randomText = findControl<wxStaticText>(panel, "RandomText");

    m_randomButton->Bind(wxEVT_BUTTON, &CPreviewPage::onRandom, this);
    m_playStop->Bind(wxEVT_TOGGLEBUTTON, &CPreviewPage::onPlayStop, this);
    // The timer was made with this page as its owner and the same id, so its ticks arrive here as
    // events; a different id in either place would leave onPollTimer uncalled.
    Bind(wxEVT_TIMER, &CPreviewPage::onPollTimer, this, kPollTimerId);
}

CNewProjectWizard::CPreviewPage::~CPreviewPage() {
    // The panel is a child window and is destroyed by the base class after this body, so it still
    // exists here. Stopping it now ends playback while its listener, this page, is still whole.
    m_pollTimer.Stop();
    if (m_preview) m_preview->stop();
}

void CNewProjectWizard::CPreviewPage::onShown(bool) {
    const bool transitionFixed = bool(m_result->getFixedTransition());
    const bool kenBurnsFixed = bool(m_result->getFixedKenBurns());
    m_randomButton->Enable(!(transitionFixed && kenBurnsFixed));
    // With both effects fixed there is nothing left to reselect, so the button and its text go.
    // The choice is made anew each time the page is shown, because earlier pages may have changed
    // the result.
    if (transitionFixed && kenBurnsFixed) {
        m_randomText->SetLabel(wxString());
        if (m_randomButton->IsShown()) m_randomButton->Hide();
        Layout();
        Refresh();
        return;
    }
    wxString text;
    if (!transitionFixed && !kenBurnsFixed)
        text = localizeWx("med.CNewProject.Preview.randomAll.message",
                          "Transition effects and the Ken Burns effect will be randomly reselected");
    else if (!transitionFixed)
        text = localizeWx("med.CNewProject.Preview.randomTransition.message",
                          "Transition effects will be randomly reselected");
    else
        text = localizeWx("med.CNewProject.Preview.randomKenBurns.message",
                          "The Ken Burns effect will be randomly reselected");
    if (!m_randomButton->IsShown()) m_randomButton->Show();
    // Wrap puts line breaks into the label itself, so the full text is set again before each wrap.
    // Hiding the control meanwhile keeps the unwrapped line from showing.
    m_randomText->Hide();
    m_randomText->SetLabel(text);
    m_randomText->Wrap(m_wizardWidth + scaleForDpi(50));
    m_randomText->Show();
    Layout();
    Refresh();
}

void CNewProjectWizard::CPreviewPage::buildTracklists(wxString& video, wxString& audio) {
    CTracklistSlideshowXmlWriter videoWriter(true, *wxBLACK, false, false);
    m_result->writeVideoTrack(videoWriter);
    videoWriter.clearAudioTracks(true);
    video = videoWriter.getInfileXml();

    CTracklistSlideshowXmlWriter audioWriter(true, *wxBLACK, false, false);
    m_result->writeVideoTrack(audioWriter);
    // The video tracks are cleared before the audio track is written, so the clearing cannot touch
    // what writeAudioTrack adds. Writing the video track first lets sound that comes with it take
    // part.
    audioWriter.clearVideoTracks(true);
    m_result->writeAudioTrack(audioWriter);
    audio = audioWriter.getInfileXml();
}

void CNewProjectWizard::CPreviewPage::onPlayRequest(moviedisc::wx::preview::CwxPreviewPanel*) {
    // The tracklists are built per request, so a random seed set by onRandom or a change made on
    // another page takes effect at the next play.
    wxString video, audio;
    buildTracklists(video, audio);
    m_preview->stop();
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    wxString filters, animations, themes, downloaded;
    if (app) {
        filters = folderUri(app->getFilterDir());
        animations = folderUri(app->getAnimationsDir());
        themes = folderUri(app->getThemesDir());
        downloaded = folderUri(app->getDownloadedThemesDir());
    }
    m_preview->playTracklistsFromStart(video, audio, scaleSizeForDpi(wxSize(640, 360)), filters, animations, themes,
                                       downloaded);
}

void CNewProjectWizard::CPreviewPage::stopAll() {
    m_preview->stop();
    // The timer has to stop along with the panel: onPollTimer flips the button when it finds the
    // panel stopped, and a late tick would turn the button back on.
    m_pollTimer.Stop();
    m_playStop->SetValue(false);
}

wxString CNewProjectWizard::CPreviewPage::buildProjectXml() {
    auto project = vesk::create<CXmlWriter>(true, CXmlWriter::kCurrentVersion);
    auto slideshow = vesk::create<CTracklistSlideshowXmlWriter>(false, *wxBLACK, false, false);
    auto* render = vesk::dynamicCast<CMovieDiscWriterBase>(slideshow.get());
    if (!render) throw vesk::CCastError(slideshow.get(), typeid(CMovieDiscWriterBase));
    // The same tracks go into two writers: one holds the project, the other the render description
    // that is embedded in it as a node. Both tracks must be in the render writer before
    // finishInfileXml, and the node must be set before getXml.
    m_result->writeVideoTrack(*project);
    m_result->writeAudioTrack(*project);
    m_result->writeVideoTrack(*render);
    m_result->writeAudioTrack(*render);
    project->setInfileNode(render->finishInfileXml());
    return project->getXml();
}

bool CNewProjectWizard::CPreviewPage::canLeave(bool forward) {
    stopAll();
    if (!forward) return true;
    if (m_saveSlideshow->GetValue()) {
        wxFileName target;
        // A cancelled dialog keeps the page: finishing without a project would lose the pictures.
        if (!chooseTargetFile(target)) return false;
        // Only a name without an extension gets one: "Holiday" becomes "Holiday.flmprj", while
        // "Holiday.xml" stays as typed.
        if (target.GetExt().empty()) target.SetExt("flmprj");
        return writeProject(target);
    }
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    const wxString temp = app ? app->getTempDir().GetPath() : wxString();
    // DirName takes the whole path as a folder; a plain wxFileName would treat the last part as a
    // file name. The system's temporary folder steps in when the application gives none.
    wxFileName folder = wxFileName::DirName(temp.empty() ? wxFileName::GetTempDir() : temp);
    folder.AppendDir("SimpleProject");
    if (!folder.DirExists()) {
        // Keeps wxWidgets from showing its own message. If the folder cannot be made, writeProject
        // fails in it and reports that.
        wxLogNull quiet;
        wxFileName::Mkdir(folder.GetPath(), 0777);
    }
    // The name is fixed, so each unsaved project replaces the one before, and copyPictures moves
    // the earlier media folder to the trash.
    return writeProject(wxFileName(folder.GetPath(), "SimpleProject", "flmprj"));
}

bool CNewProjectWizard::CPreviewPage::chooseTargetFile(wxFileName& file) {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    // A missing application object gives the same answer as a cancelled dialog, and canLeave stays
    // on the page for both.
    if (!app) return false;
    const wxString wildcard = wxString::Format(
        "*%s (*%s)|*%s|%s (*.*)|*.*", localizeWx("med.CSlideshowEditorFrame.projectfile", "Frameloom project"),
        ".flmprj", ".flmprj", localizeWx("med.CSlideshowDivadAvidavFrame.allfiles", "All files"));
    return app->showSaveFileDialog(nullptr, localizeWx("med.CSlideshowDivadAvidavFrame.saveprojecttitle", "Save project"),
                                   localizeWx("med.CSlideshowDivadAvidavFrame.defaultfilename", "MyProject"),
                                   wxString(), wildcard, file);
}

void CNewProjectWizard::CPreviewPage::showError(const wxString& text) {
    showMessageBox(text, localizeWx("med.error.error", "Error"), wxOK | wxICON_ERROR, this);
}

bool CNewProjectWizard::CPreviewPage::writeProject(const wxFileName& target) {
    wxString xml;
    try {
        // Comes first because it touches no files: if it fails with a CError, an existing project
        // and its media folder are left as they were.
        xml = buildProjectXml();
    } catch (const CError& e) {
        showError(wxString::FromUTF8(e.getString() ? e.getString() : ""));
        return false;
    }
    // copyPictures has already shown its error, so none is added here.
    if (!copyPictures(recordingsFolderOf(target))) return false;
    wxString reason;
    if (!writeFileAtomically(target, CXmlWriter::toFileBytes(xml), reason)) {
        wxString text = localizeWx("med.CNewProject.Preview.saveerror", "The project could not be saved to %FILE%:\n%REASON%");
        text.Replace("%FILE%", target.GetFullPath());
        text.Replace("%REASON%", reason);
        showError(text);
        return false;
    }
    m_result->setProjectFile(target);
    return true;
}

bool CNewProjectWizard::CPreviewPage::copyPictures(const wxFileName& folder) {
    wxLogNull quiet;
    const wxString path = folder.GetPath();
    // Shows the message and returns false, so a caller can report and leave in one statement.
    // Replacing a placeholder that the text lacks does nothing, which is why unused values are
    // passed as empty strings.
    auto fail = [&](const wxString& key, const wxString& english, const wxString& file, const wxString& reason) {
        wxString text = localizeWx(fromWx(key), fromWx(english));
        text.Replace("%FOLDER%", path);
        text.Replace("%FILE%", file);
        text.Replace("%REASON%", reason);
        showError(text);
        return false;
    };
    if (folder.DirExists()) {
        // Only a folder an earlier save of ours made goes, and to the trash; a user's own folder stays.
        if (!wxFileName(path, kRecordingsMarker).FileExists())
            return fail("med.CNewProject.Preview.folderforeign",
                        "The folder %FOLDER% already exists and was not made by this program. Please save the "
                        "project under another name.",
                        wxString(), wxString());
        vesk::String message;
        if (!vesk::win32::trashPath(fileNameBytes(path), message))
            return fail("med.CNewProject.Preview.foldertrash",
                        "The old folder %FOLDER% could not be moved to the trash:\n%REASON%", wxString(), toWx(message));
    }
    // mkdir makes a single level and fails if the path exists, so the parent has to be there and
    // the old folder has to be gone by now.
    if (::mkdir(fileNameBytes(path).c_str(), 0777) != 0)
        return fail("med.CNewProject.Preview.folderfailed", "The folder %FOLDER% could not be made:\n%REASON%",
                    wxString(), systemErrorText(errno));
    // The marker is written before the copying starts, so a folder left by a failed copy is still
    // recognised as ours and can be replaced on the next try.
    std::ofstream(fileNameBytes(wxFileName(path, kRecordingsMarker).GetFullPath())) << "frameloom\n";
    std::set<wxString> taken;
    std::set<wxString> narrations;
    for (const auto& item : m_result->getPictureItems()) {
        if (!item || item->isPlaceholder() || item->getFile().GetFullName().empty()) continue;
        wxString reason;
        const wxFileName copy(path, freeName(item->getFile(), taken));
        if (!copyInto(item->getFile(), copy, reason))
            return fail("med.CNewProject.Preview.copyerror", "The file %FILE% could not be copied into %FOLDER%:\n%REASON%",
                        item->getFile().GetFullPath(), reason);
        // The project reader finds narrations in this folder by their names.
        const auto narration = item->getNarration();
        if (!narration) continue;
        const wxFileName source = narration->getFileName();
        // Narrations keep their names, so each name is copied once, even when several pictures use
        // the same recording.
        if (!narrations.insert(source.GetFullName()).second) continue;
        // A later picture of the same name now gets a number instead of overwriting the narration.
        taken.insert(source.GetFullName());
        if (!copyInto(source, wxFileName(path, source.GetFullName()), reason))
            return fail("med.CNewProject.Preview.copyerror", "The file %FILE% could not be copied into %FOLDER%:\n%REASON%",
                        source.GetFullPath(), reason);
    }
    return true;
}

void CNewProjectWizard::CPreviewPage::onRandom(wxCommandEvent&) {
    // The panel and the timer are stopped before the seed changes, so no tick can flip the button
    // in between. Without the application object the seed stays and the slideshow just starts
    // again.
    m_preview->stop();
    m_pollTimer.Stop();
    if (const auto& app = vesk::getGlobal<CDivadAvidavApp>())
        m_result->setRandomSeed(uint32_t(app->getRandomGenerator()->nextUInt32()));
    m_playStop->SetValue(true);
    m_preview->play();
    m_pollTimer.Start(500);
}

void CNewProjectWizard::CPreviewPage::onPlayStop(wxCommandEvent& event) {
    event.Skip();
    if (m_playStop->GetValue()) {
        m_preview->play();
        m_pollTimer.Start(500);
    } else {
        m_preview->stop();
        m_pollTimer.Stop();
    }
}

void CNewProjectWizard::CPreviewPage::onPollTimer(wxTimerEvent&) {
    if (!m_preview->isStopped()) return;
    // The timer is started only with the button on, so flipping means switching it off. If
    // playback ends 10.2 seconds after the start, the tick at about 10.5 seconds notices it,
    // releases the button and ends the polling.
    m_playStop->SetValue(!m_playStop->GetValue());
    m_pollTimer.Stop();
}

}  // namespace med
