// Opening, saving, autosaving, starting and closing the main window's project.
#include <errno.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>

#include <utility>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/xrc/xmlres.h>

#include "graphics/Helpers.h"
#include "med/controls/KeysKept.h"
#include "med/services/Helpers.h"
#include "med/controls/MoviediscStatusFrame.h"
#include "med/timeline/TrackListBox.h"
#include "med/timeline/TrackListBoxVideoItemResolver.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/timeline/XmlWriter.h"
#include "med/project/ProjectXml.h"
#include "med/production/CommandLineProduction.h"
#include "vesk/AtomicFile.h"
#include "vesk/Exception.h"
#include "vesk/win32/FileObject.h"
#include "vesk/win32/Trace.h"

namespace med {

namespace {

// Widens the text char by char without decoding it, so it must be plain ASCII, and it must not be
// null.
void trace(const char* text) {
    std::u16string wide(text, text + strlen(text));
    vesk::win32::debugOutput(wide.c_str());
}

// Made on the first call, so it is ready however early setFileDialogHook runs. An empty hook means
// that chooseFile shows the real dialog.
FileDialogHook& fileDialogHook() {
    static FileDialogHook hook;
    return hook;
}

// An empty string means that the user cancelled, and the callers rely on this. With a hook set no
// dialog opens, and the hook is not given the folder.
wxString chooseFile(wxWindow* parent, const wxString& title, const wxString& wildcard, const wxString& name,
                    bool save, const wxString& folder = wxString()) {
    if (fileDialogHook()) return fileDialogHook()(parent, title, wildcard, name, save);
    wxFileDialog dialog(parent, title, folder, name, wildcard,
                        save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

wxString systemReason(int error) { return systemErrorText(error); }

// Moves the file or folder to the trash; false with the reason.
bool toTrash(const wxString& path, wxString& reason) {
    // The reason is written on failure alone, so callers must look at the result before they show
    // it.
    vesk::String message;
    if (vesk::win32::trashPath(fileNameBytes(path), message)) return true;
    reason = toWx(message);
    return false;
}

// Reads the whole source into memory and hands it to writeFileAtomically, so a failed copy gives
// its reason the same way as a failed save.
bool copyFile(const wxString& from, const wxString& to, wxString& reason) {
    std::ifstream in(from.utf8_string(), std::ios::binary);
    if (!in) {
        reason = systemReason(errno);
        return false;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    return writeFileAtomically(wxFileName(to), bytes.str(), reason);
}

// The later autosave takes the given-up one's name, its recordings their folder (a project names them by
// the folder of its own name); a folder the given-up one left goes to the trash.
void takeAutosaveName(const wxFileName& later, const wxFileName& autosave) {
    const wxFileName from = recordingsFolderOf(later), to = recordingsFolderOf(autosave);
    wxString reason;
    // A rename cannot replace a folder that still holds files, so an old target folder must be in
    // the trash first. If that fails, the recordings stay under the later name.
    if (from.DirExists() && (!to.DirExists() || toTrash(to.GetPath(), reason)))
        ::rename(fileNameBytes(from.GetPath()).c_str(), fileNameBytes(to.GetPath()).c_str());
    ::rename(fileNameBytes(later.GetFullPath()).c_str(), fileNameBytes(autosave.GetFullPath()).c_str());
}

}  // namespace

// Gives the message that refuses the target, or an empty string when saving may go on.
// showSaveProjectDialog shows the message and asks for a name again.
wxString savingOverAnInput(const wxString& target, const SProductionInputs& inputs) {
    const SInputOfOutput input = inputOfOutput(target, inputs);
    // Just these three kinds lead to a refusal. Any other kind, among them a target that is no
    // input at all, falls through the loop to the empty string.
    const struct {
        SInputOfOutput::Kind kind;
        const char *key, *text;
    } messages[] = {
        {SInputOfOutput::kClip, "med.CSlideshowDivadAvidavFrame.SaveOverClip.Message",
         "The file \"%FILEPATH%\" is a video clip of the project. Please choose another name for the project."},
        {SInputOfOutput::kSound, "med.CSlideshowDivadAvidavFrame.SaveOverSound.Message",
         "The file \"%FILEPATH%\" is music of the project. Please choose another name for the project."},
        {SInputOfOutput::kPicture, "med.CSlideshowDivadAvidavFrame.SaveOverPicture.Message",
         "The file \"%FILEPATH%\" is a picture of the project. Please choose another name for the project."}};
    // Saving over the project itself is a plain save.
    for (const auto& m : messages)
        if (m.kind == input.kind) {
            wxString text = localizeWx(m.key, m.text);
            text.Replace("%FILEPATH%", shownFileName(input.file));
            return text;
        }
    return wxString();
}

void setFileDialogHook(FileDialogHook hook) { fileDialogHook() = std::move(hook); }

// True means that the bytes are in place under the file's name. On failure the reason holds the
// system's words for the error number, ready for a message.
bool writeFileAtomically(const wxFileName& file, const std::string& bytes, wxString& reason) {
    // The foundation's writer also removes the temporaries that killed saves left.
    const int error = vesk::replaceFileAtomically(fileNameBytes(file.GetFullPath()), bytes.data(), bytes.size());
    if (error == 0) return true;
    reason = systemReason(error);
    return false;
}

// Remembers whether the timer ran, so that the end of the pause does not start a timer that was
// stopped before. Stopping alone is not enough: m_projectBusy also turns away a direct call of
// doAutosave.
CSlideshowDivadAvidavFrame::AutosavePause::AutosavePause(CSlideshowDivadAvidavFrame& frame)
    : m_frame(frame), m_wasRunning(frame.m_autosaveTimer && frame.m_autosaveTimer->IsRunning()) {
    if (m_wasRunning) m_frame.m_autosaveTimer->Stop();
    m_frame.m_projectBusy = true;
}

// The flag is cleared before the timer starts again, so the next tick finds doAutosave open. The
// timer begins a full new interval, not the rest of the old one.
CSlideshowDivadAvidavFrame::AutosavePause::~AutosavePause() {
    m_frame.m_projectBusy = false;
    if (m_wasRunning) m_frame.startAutosaveTimer();
}

void CSlideshowDivadAvidavFrameTvlInetListenerBridge::closeApplication() {
    // The window may be destroyed before the queued call runs. The weak reference is null by then,
    // and nothing is called.
    wxWeakRef<CSlideshowDivadAvidavFrame> frame(m_frame);
    // The library may call from a thread of its own; the window belongs to the GUI thread.
    wxTheApp->CallAfter([frame] {
        if (frame) frame->closeForShutdown();
    });
}

void CSlideshowDivadAvidavFrame::waitFor(CStateResultSignal& result) { waitForResult(result); }

// ---- loading

CSlideshowDivadAvidavFrame::CLoadStateThread::CLoadStateThread(const vesk::P<CStateResultSignal>& result,
                                                               const vesk::P<ISettingsReader>& reader)
    : wxThread(wxTHREAD_DETACHED), m_reader(reader), m_result(result) {
    // Clears whatever text the signal held before the thread starts. Entry sets a text for
    // failures alone, so an empty text afterwards stands for a load without a reported failure.
    m_result->setResultText(wxString());
}

CSlideshowDivadAvidavFrame::CLoadStateThread::~CLoadStateThread() = default;

// Runs on the detached thread. An exception must not leave it, so each catch turns the failure
// into a text and an error on the shared signal, and setDone is reached on every path through
// them.
wxThread::ExitCode CSlideshowDivadAvidavFrame::CLoadStateThread::Entry() {
    trace("## loadState #1\n");
    const wxString unreadable = localizeWx("med.CSlideshowDivadAvidavFrame.projectfileerror",
                                           "could not read the project xml");
    try {
        // A load that returns false sets the text but no error, unlike the exceptions below, which
        // set both.
        if (!m_reader->load()) m_result->setResultText(unreadable);
    } catch (const CError& e) {
        const wxString what = wxString::FromUTF8(e.getString() ? e.getString() : "");
        // A missing file is named to the user in the text itself. For other errors the details go
        // into the log, and the user gets the general sentence.
        if (e.getCode() == CError::kFileNotFound) {
            m_result->setResultText(localizeWx("med.openfiles.error.fileNotFound",
                                         "The project file could not be opened. The following file could not be "
                                         "found.\n\n") +
                              what);
        } else {
            m_result->setResultText(unreadable);
            vesk::getGlobal<CDivadAvidavApp>()->log(wxString::Format("could not read the project xml\n %s", what));
        }
        m_result->setError(e);
    } catch (const vesk::CParseError& e) {
        // A value the reader cannot take: its text names the line and why, so that the user can mend it.
        m_result->setResultText(unreadable);
        // The reason is kept apart from the text: the text is the same general sentence as for
        // other failures, and the reason adds what the parser said.
        m_result->setReason(toWx(e.getText()));
        m_result->setError(CError(CError::kProjectXml, "a value of the project cannot be read"));
    } catch (const std::exception& e) {
        m_result->setResultText(unreadable);
        vesk::getGlobal<CDivadAvidavApp>()->log(
            wxString::Format("could not read the project xml\n %s", wxString::FromUTF8(e.what())));
        m_result->setError(CError(CError::kForeignError, "unknown exception while saving projectxml"));
    } catch (...) {
        m_result->setResultText(unreadable);
        m_result->setError(CError(CError::kForeignError, "unknown exception while saving projectxml"));
    }
    // The local reference keeps the signal alive through setDone. The thread's own hold on the
    // reader ends before that, so whoever waits on the signal does not wake while this thread
    // still holds it.
    vesk::P<CStateResultSignal> result = m_result;
    m_reader = nullptr;
    m_result = nullptr;
    result->setDone();
    trace("## loadState #11\n");
    return 0;
}

// An empty text has two meanings: with a reason the file was refused, without one it could not be
// opened or holds nothing. openProjectFile stops at a reason and hands a merely empty text on to
// loadProject.
wxString CSlideshowDivadAvidavFrame::readProjectText(const wxFileName& file, wxString* reason) {
    const std::string path = fileNameBytes(file.GetFullPath());
    // Its text and tree would take several times its size in memory.
    struct stat st {};
    // A file of exactly kMaxProjectBytes is still read. When stat fails the size check is passed
    // over, and opening the file below decides.
    if (::stat(path.c_str(), &st) == 0 && uint64_t(st.st_size) > projectxml::kMaxProjectBytes) {
        if (reason)
            *reason = localizeWx("med.CSettingsReader.toolarge",
                                 "The file is larger than the largest project the program reads, 64 MB.");
        return wxString();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return wxString();
    std::stringstream bytes;
    bytes << in.rdbuf();
    wxString text, why;
    // The reason may be null, as when startProject reads an autosave just for the project name in
    // it.
    if (!projectxml::decodeProjectBytes(bytes.str(), text, why) && reason) *reason = why;
    return text;
}

wxString CSlideshowDivadAvidavFrame::getProjectFileWildcard() {
    const wxString type = getProjectTypeName(), extension = getProjectExtension();
    // Each entry is a description and a pattern, parted by a bar. The project type comes first,
    // which makes it the dialog's first choice.
    return wxString::Format("%s (*%s)|*%s|%s (*.*)|*.*", type, extension, extension,
                            localizeWx("med.CSlideshowDivadAvidavFrame.allfiles", "All files"));
}

wxArrayString CSlideshowDivadAvidavFrame::getProjectFilePatterns() {
    wxArrayString patterns;
    patterns.Add("*" + getProjectExtension());
    return patterns;
}

// Replaces the open project in stages: read the text, set the old state aside, load, then either
// bring the old state back or take over the new file's name. With isAutosave nothing is set aside
// and the result counts as unsaved.
void CSlideshowDivadAvidavFrame::openProjectFile(const wxFileName& file, bool showProgress, bool isAutosave) {
    trace("+++ loadProject-START +++\n");
    wxString unreadable;
    wxString text = readProjectText(file, &unreadable);
    // Bytes that are not of their encoding are refused before anything of the open project goes.
    if (!unreadable.empty()) {
        showProgramMessage(this,
                           localizeWx("med.CSlideshowDivadAvidavFrame.projectfileerror", "could not read the project xml") +
                               "\n\n" + file.GetFullPath() + "\n" + unreadable,
                           localizeWx("med.error.error", "Error"), wxOK | wxICON_ERROR);
        return;
    }
    // Changed in the text before parsing, so the reader meets just the new path for this
    // transition.
    text.Replace("curtainsfilter/filter_curtains.filter", "curtains/transition_curtains.m3danim");
    // A file that cannot be read leaves the open project as it was: its state, its file, its history and
    // the recordings it made (the load clears their folder) wait aside.
    struct SKept {
        wxString state;
        wxFileName file;
        bool modified, modifiedSinceAutosave;
        std::vector<wxString> undoStates;
        int undoIndex;
    } kept{wxString(), m_projectFile, m_modified, m_modifiedSinceAutosave, m_undoStates, m_undoIndex};
    // Just a time line with content is worth bringing back. For an autosave there is nothing to
    // keep, so a failed load goes on to the branches at the end.
    bool keep = !isAutosave && m_trackList && m_trackList->hasContent();
    if (keep) {
        try {
            kept.state = writeUndoState();
        } catch (const CError& e) {
            // When the old state cannot be written down, opening still goes ahead, but a failed
            // load then has nothing to return to.
            m_app->logError(wxString::FromUTF8(e.getString() ? e.getString() : ""));
            keep = false;
        }
    }
    const wxFileName recordings(m_app->getTempDir().GetPath(), "Recording"),
        recordingsAside(m_app->getTempDir().GetPath(), "Recording.kept");
    // Setting the folder aside is a rename within the temporary folder, so no recording is copied.
    // The flag is true just when the rename worked, and the steps after the load act on nothing
    // else.
    const bool recordingsKept =
        keep && recordings.DirExists() &&
        ::rename(fileNameBytes(recordings.GetFullPath()).c_str(),
                 fileNameBytes(recordingsAside.GetFullPath()).c_str()) == 0;
    m_textEffect->reset();
    trace("+++ loadState-START +++\n");
    // Cleared before the load, because the branches below read it as the outcome of this load.
    m_loadFailed = false;
    loadProject(text, showProgress, m_textEffect, file);
    trace("+++ loadState-END +++\n");
    if (recordingsKept && m_loadFailed) {
        // The failed load may have made a Recording folder of its own. It must go first, since a
        // rename cannot replace a folder that holds files.
        if (recordings.DirExists()) wxFileName::Rmdir(recordings.GetFullPath(), wxPATH_RMDIR_RECURSIVE);
        ::rename(fileNameBytes(recordingsAside.GetFullPath()).c_str(), fileNameBytes(recordings.GetFullPath()).c_str());
    } else if (recordingsKept) {
        wxFileName::Rmdir(recordingsAside.GetFullPath(), wxPATH_RMDIR_RECURSIVE);
    }
    if (keep && m_loadFailed) {
        // While this is set, saveCurrentProject and showSaveProjectDialog hold their work back, so
        // a half-restored time line is not written out.
        m_undoRestoring = true;
        loadProject(kept.state, false, m_textEffect, kept.file);
        m_undoRestoring = false;
        // These fields are put back after the load, so that they win over whatever loadProject
        // made of them. The history is moved, as the kept copy is not needed again.
        m_projectFile = kept.file;
        m_modified = kept.modified;
        m_modifiedSinceAutosave = kept.modifiedSinceAutosave;
        m_undoStates = std::move(kept.undoStates);
        m_undoIndex = kept.undoIndex;
        updateCaption();
        refreshRecordingLists();
        keepTimelineHeight();
        return;
    }
    if (m_trackList && m_trackList->hasContent()) {
        m_trackList->setHintText(wxString());
        if (!isAutosave) {
            // The name is taken over once the load brought content. From here on a plain save
            // writes to this file.
            m_projectFile = file;
            m_recoveredProjectFile.Clear();
        }
        // Recovered work is saved nowhere yet: closing must ask, and a save asks where, offering the
        // project it came from.
        if (isAutosave) {
            // The autosave carries the name of the project it was made from. showSaveProjectDialog
            // offers that name and folder as long as m_projectFile is empty.
            m_recoveredProjectFile = projectxml::projectFileNamedIn(text);
            markModified();
        }
    } else if (!isAutosave) {
        // An empty result is a new project: a later save must ask, not write over another file.
        m_projectFile.Clear();
        m_recoveredProjectFile.Clear();
    } else {
        // Nothing of the recovered work came back: the autosave is offered again at the next start.
        m_app->setAutosaveKept(true);
        m_app->log("the autosave could not be restored; it is kept for the next start");
    }
    updateCaption();
    refreshRecordingLists();
    keepTimelineHeight();
    trace("+++ loadProject-END +++\n");
}

// The file is chosen first and the question about unsaved changes comes after it, so a cancelled
// dialog asks nothing.
void CSlideshowDivadAvidavFrame::showLoadProjectDialog() {
    if (m_preview) m_preview->stop();
    // It starts where the open project lies, else in the folder of the last project loaded.
    wxFileName& remembered = m_app->getSettings().lastLoadProjectPath;
    const wxString folder = m_projectFile.IsOk() && m_projectFile.DirExists() ? m_projectFile.GetPath()
                            : remembered.IsOk() && remembered.DirExists() ? remembered.GetPath()
                                                                           : wxString();
    const wxString path = chooseFile(this, localizeWx("med.CSlideshowDivadAvidavFrame.loadprojecttitle", "Load project"),
                                     getProjectFileWildcard(), wxString(), false, folder);
    if (!path.empty()) {
        // remembered refers to the settings entry itself, so this assignment is what stores the
        // folder. It happens even when the user then keeps the open project.
        remembered = wxFileName::DirName(wxFileName(path).GetPath());
        if (mayDiscardChanges()) openProjectFile(wxFileName(path), true, false);
    }
    updateCaption();
}

void CSlideshowDivadAvidavFrame::onDroppedFiles(const wxArrayString& names) {
    // A single dropped project file is opened, whatever the case of its extension. Several files
    // at once go to addDroppedFiles, even with a project among them.
    if (names.size() == 1 && wxFileName(names[0]).GetExt().Lower() == "flmprj") {
        if (mayDiscardChanges()) openProjectFile(wxFileName(names[0]), true, false);
        return;
    }
    addDroppedFiles(names);
}

// ---- saving

CSlideshowDivadAvidavFrame::CSaveStateThread::CSaveStateThread(const vesk::P<CStateResultSignal>& result,
                                                               CStatusFrame* progress,
                                                               const vesk::P<ITracklistWriter>& projectWriter,
                                                               const vesk::P<ITracklistWriter>& previewWriter,
                                                               CTrackListBox* trackList,
                                                               const vesk::P<CMusicManager>& music)
    : wxThread(wxTHREAD_DETACHED), m_result(result), m_progress(progress), m_projectWriter(projectWriter),
      m_previewWriter(previewWriter), m_trackList(trackList), m_music(music) {}

// Entry has let go of the signal already. The writers and the music are held until the detached
// thread object deletes itself.
CSlideshowDivadAvidavFrame::CSaveStateThread::~CSaveStateThread() {
    m_result = nullptr;
    m_music = nullptr;
    m_previewWriter = nullptr;
    m_projectWriter = nullptr;
}

// Writes the time line's items off the GUI thread and reports through the signal. The track list
// and the progress window come in as plain pointers, so they have to outlive the run.
wxThread::ExitCode CSlideshowDivadAvidavFrame::CSaveStateThread::Entry() {
    auto step = [this](int n) {
        if (m_progress) m_progress->setProgress(n, 7);
    };
    try {
        step(1);
        // writeProjectItems needs the concrete writer. A writer of another type becomes an error
        // on the signal rather than a crash on this thread.
        auto* project = vesk::dynamicCast<CXmlWriter>(m_projectWriter);
        if (!project) throw CError(CError::kInternal, "the project writer is no CXmlWriter");
        step(2);
        step(3);
        step(4);
        step(5);
        step(6);
        m_result->setResultText(writeProjectItems(*m_trackList, *project, m_previewWriter.get()));
        step(7);
    } catch (const CError& e) {
        m_result->setError(e);
    } catch (...) {
        m_result->setError(CError(CError::kForeignError, "unknown exception while saving projectxml"));
    }
    // As in the load thread, the local reference keeps the signal alive while setDone wakes
    // whoever waits, and the member is given up before that.
    vesk::P<CStateResultSignal> result = m_result;
    m_result = nullptr;
    result->setDone();
    return 0;
}

void CSlideshowDivadAvidavFrame::runHeldSave() {
    // Both requests are cleared before either runs, since the save methods may hold themselves
    // back and set them again. If both were held, the dialog wins and the plain save is dropped,
    // so the user gets one save.
    const bool saveAs = std::exchange(m_saveAsAfterAdding, false), save = std::exchange(m_saveAfterAdding, false);
    if (saveAs) showSaveProjectDialog();
    else if (save) saveCurrentProject();
}

// Saves without asking when the project has a file that still exists and may be written over. In
// all other cases the dialog asks for a name; with unknown parts in the file a message comes
// before it.
void CSlideshowDivadAvidavFrame::saveCurrentProject() {
    // A save while files are still being added, or while an undo state is read back, would write part of
    // the time line.
    if (m_addingFiles || m_undoRestoring) {
        m_saveAfterAdding = true;
        return;
    }
    if (m_projectFile.GetFullPath().empty() || !m_projectFile.FileExists() || refusesToLoseUnknownParts(m_projectFile))
        showSaveProjectDialog();
    else
        saveProject(m_projectFile, true);
}

bool CSlideshowDivadAvidavFrame::refusesToLoseUnknownParts(const wxFileName& target) {
    if (m_unknownParts.empty()) return false;
    struct stat a {}, b {};
    const std::string to = fileNameBytes(target.GetFullPath()), from = fileNameBytes(m_unknownPartsFile.GetFullPath());
    // Device and inode tell whether two paths lead to one file, so a link to the project is
    // recognised too. When either file cannot be looked up, as with a new target, the paths are
    // compared as text.
    const bool same = ::stat(to.c_str(), &a) == 0 && ::stat(from.c_str(), &b) == 0 ? a.st_dev == b.st_dev && a.st_ino == b.st_ino
                                                                                   : to == from;
    if (!same) return false;
    // A long list would hide the sentence that says what to do.
    constexpr size_t kShown = 8;
    wxString parts;
    for (size_t i = 0; i < m_unknownParts.size() && i < kShown; ++i) parts += "\n" + m_unknownParts[i];
    // With 8 parts all are listed and no mark follows; with 10 the first 8 are listed, then the
    // mark for more.
    if (m_unknownParts.size() > kShown) parts += wxString::FromUTF8("\n…");
    wxString text = localizeWx("med.CSlideshowDivadAvidavFrame.unknownparts",
                               "The project %FILE% holds parts that this version of the program does not know:\n"
                               "%PARTS%\n\nSaving over it would lose them. Please save the project under another name.");
    text.Replace("%FILE%", target.GetFullPath());
    text.Replace("%PARTS%", parts);
    showProgramMessage(this, text, localizeWx("med.error.error", "Error"), wxOK | wxICON_ERROR);
    return true;
}

// Asks until the user cancels or names a file that is no picture, clip or sound of the project. It
// holds itself back under the same conditions as saveCurrentProject, through a flag of its own.
void CSlideshowDivadAvidavFrame::showSaveProjectDialog() {
    if (m_addingFiles || m_undoRestoring) {
        m_saveAsAfterAdding = true;
        return;
    }
    const wxString type = getProjectTypeName(), extension = getProjectExtension();
    const wxString wildcard = wxString::Format("*%s (*%s)|*%s|%s (*.*)|*.*", type, extension, extension,
                                               localizeWx("med.CSlideshowDivadAvidavFrame.allfiles", "All files"));
    wxString name = localizeWx("med.CSlideshowDivadAvidavFrame.defaultfilename", "MyProject");
    wxString folder;
    // Recovered work has no project file yet, so the project it came from is offered instead of
    // the default name.
    if (m_projectFile.GetFullPath().empty() && !m_recoveredProjectFile.GetFullPath().empty()) {
        name = m_recoveredProjectFile.GetFullName();
        folder = m_recoveredProjectFile.GetPath();
    }
    for (;;) {
        const wxString path =
            chooseFile(this, localizeWx("med.CSlideshowDivadAvidavFrame.saveprojecttitle", "Save project"), wildcard,
                       name, true, folder);
        if (path.empty()) return;
        wxFileName file(path);
        // SetExt wants the extension without its dot, and Mid(1) drops it. An extension that the
        // user typed is left as it is.
        if (file.GetExt().empty()) file.SetExt(extension.Mid(1));
        // The dialog's "Replace" would turn a photo, clip or song of the show into the project file.
        const wxString refusal = savingOverAnInput(file.GetFullPath(), showInputs());
        if (refusal.empty()) {
            saveProject(file, false);
            return;
        }
        showProgramMessage(this, refusal,
                           localizeWx("med.CEncodeWizard.OutputIsInput.Title", "File belongs to the project"),
                           wxOK | wxICON_ERROR);
        // The refused name is offered again, so the user can change it rather than type it anew.
        name = file.GetFullName();
    }
}

// Serves both the autosave and the normal save, which comes in through storeProjectRecordings. All
// recordings are copied into a new folder, which takes the place of the old one once it is
// complete; a failed copy leaves the old folder untouched.
bool CSlideshowDivadAvidavFrame::storeAutosaveRecordings(const wxFileName& file) {
    const wxFileName folder = recordingsFolderOf(file);
    auto recordings = m_app->getRecordingManager();
    // A fresh folder beside the old one, filled and then swapped in, so sources inside the old folder
    // are still there while they are copied.
    const wxFileName named(folder.GetPath());
    // For a folder "Show" the new one is ".Show.new" in the same parent, so the last step is a
    // rename within one directory.
    const wxFileName fresh = wxFileName::DirName(named.GetPath() + "/." + named.GetFullName() + ".new");
    // Failures are told in one message of ours, not in wx's log windows.
    wxLogNull quiet;
    // Each failure passes through here, so the half-filled new folder is removed before the user
    // is told.
    auto failure = [&](const wxString& text) {
        if (fresh.DirExists()) wxFileName::Rmdir(fresh.GetPath(), wxPATH_RMDIR_RECURSIVE);
        showProgramMessage(this, text, localizeWx("med.error.error", "Error"), wxOK | wxICON_ERROR);
        return false;
    };
    // The marker file tells this program's folders from others. It is checked before anything is
    // written, because the old folder is moved to the trash further down.
    if (folder.DirExists() && !wxFileName(folder.GetPath(), kRecordingsMarker).FileExists()) {
        wxString text = localizeWx("med.CSlideshowDivadAvidavFrame.recordingsfolderforeign",
                                   "The folder %FOLDER% already exists and was not made by this program, so the "
                                   "recordings cannot be stored there. Please save the project under another name.");
        text.Replace("%FOLDER%", folder.GetPath());
        return failure(text);
    }
    // A run that was cut short may have left this folder. Its files would pass for finished copies
    // in the loop below.
    if (fresh.DirExists()) wxFileName::Rmdir(fresh.GetPath(), wxPATH_RMDIR_RECURSIVE);
    if (!wxFileName::Mkdir(fresh.GetPath(), 0777, wxPATH_MKDIR_FULL)) {
        wxString text = localizeWx("med.CSlideshowDivadAvidavFrame.recordingsfolderfailed",
                                   "The folder %FOLDER% could not be made.");
        text.Replace("%FOLDER%", folder.GetPath());
        return failure(text);
    }
    // The marker goes into each new folder, as the next save refuses a folder that lacks it.
    std::ofstream(fileNameBytes(wxFileName(fresh.GetPath(), kRecordingsMarker).GetFullPath())) << "frameloom\n";
    for (int i = 0; i < recordings->getCount(); ++i) {
        const wxFileName source = recordings->getRecording(i)->getFileName();
        const wxFileName copy(fresh.GetPath(), source.GetFullName());
        if (copy.FileExists()) continue;
        wxString reason;
        if (!copyFile(source.GetFullPath(), copy.GetFullPath(), reason)) {
            wxString text = localizeWx("med.CSlideshowDivadAvidavFrame.recordingcopyfailed",
                                       "The recording %FILE% could not be copied into %FOLDER%:\n%REASON%");
            text.Replace("%FILE%", source.GetFullPath());
            text.Replace("%FOLDER%", folder.GetPath());
            text.Replace("%REASON%", reason);
            return failure(text);
        }
    }
    // The old folder goes once all copies are made, and it must be out of the way, because the
    // rename below needs a free name.
    if (folder.DirExists()) {
        wxString reason;
        if (!toTrash(folder.GetPath(), reason)) {
            wxString text = localizeWx("med.CSlideshowDivadAvidavFrame.recordingsfoldertrash",
                                       "The old folder %FOLDER% could not be moved to the trash:\n%REASON%");
            text.Replace("%FOLDER%", folder.GetPath());
            text.Replace("%REASON%", reason);
            return failure(text);
        }
    }
    if (::rename(fileNameBytes(fresh.GetPath()).c_str(), fileNameBytes(folder.GetPath()).c_str()) != 0) {
        wxString text = localizeWx("med.CSlideshowDivadAvidavFrame.recordingsfolderfailed",
                                   "The folder %FOLDER% could not be made.");
        text.Replace("%FOLDER%", folder.GetPath());
        return failure(text);
    }
    return true;
}

// Adds the refresh of the recording lists that the autosave leaves out. The second argument has no
// effect here.
bool CSlideshowDivadAvidavFrame::storeProjectRecordings(const wxFileName& file, bool) {
    if (!storeAutosaveRecordings(file)) return false;
    refreshRecordingLists();
    return true;
}

// The order matters: refuse first, then store the recordings, then build the text, then write it.
// The name and the modified state change after the write succeeded, so a failed save leaves the
// project marked as unsaved.
bool CSlideshowDivadAvidavFrame::saveProject(const wxFileName& file, bool toCurrentFile) {
    if (m_preview && m_preview->isPlaying()) m_preview->stop();
    // A copy of its own, because saveCurrentProject passes m_projectFile itself by reference.
    const wxFileName target(file.GetFullPath());
    if (refusesToLoseUnknownParts(target)) return false;
    const wxFileName folder = recordingsFolderOf(target);
    if (m_app->getRecordingManager()->getCount() > 0) {
        if (!storeProjectRecordings(target, toCurrentFile)) return false;
        // Done before buildProjectXml, so that the text is built with the recordings at their new
        // place beside the target.
        if (m_trackList) m_trackList->relocateRecordings(target);
    } else if (!toCurrentFile && folder.DirExists() && wxFileName(folder.GetPath(), kRecordingsMarker).FileExists()) {
        // Only a folder this program made goes, and to the trash; a stranger's folder stays untouched.
        wxString reason;
        toTrash(folder.GetPath(), reason);
    }
    if (m_app->getProjectHasMissingPictures() && m_trackList && m_trackList->countMissingPictures() > 0) {
        const int answer = showProgramMessage(
            this,
            localizeWx("med.missingPicture.saveProject.message",
                       "You can save the original path of the missing images or the missing images (dummy) are "
                       "ignored.\n\nShould the original paths be saved?"),
            localizeWx("med.missingPicture.saveProject.caption", "Missing images"), wxYES_NO | wxICON_QUESTION);
        // The answer has to be in place before the text is built. Yes gives false and the original
        // paths are kept; any other answer gives true.
        m_app->setAutoReplaceMissingPictures(answer != wxID_YES);
    }
    const wxString xml = buildProjectXml(true, m_textEffect);
    wxString reason;
    if (!writeFileAtomically(target, CXmlWriter::toFileBytes(xml), reason)) {
        wxString text = localizeWx("med.CSlideshowDivadAvidavFrame.saveerror",
                                   "The project could not be saved to %FILE%:\n%REASON%");
        text.Replace("%FILE%", target.GetFullPath());
        text.Replace("%REASON%", reason);
        showProgramMessage(this, text, localizeWx("med.error.error", "Error"), wxOK | wxICON_ERROR);
        return false;
    }
    m_projectFile = target;
    m_recoveredProjectFile.Clear();
    // m_modifiedSinceAutosave is left alone, so a change not yet in the autosave is still written
    // at the next tick.
    m_modified = false;
    if (m_trackList) m_trackList->clearItemRemoved();
    updateCaption();
    return true;
}

// ---- autosave

void CSlideshowDivadAvidavFrame::doAutosave() {
    // Nothing new to write, or a project in the middle of being changed: both leave the last
    // autosave as it is. In the second case the change mark stays set for a later tick.
    if (!m_modifiedSinceAutosave || m_projectBusy) return;
    m_modifiedSinceAutosave = false;
    // Disable would take the focus from the control the user types in, so the keys are noted first
    // and given back after Enable.
    CKeysKept keys(*this);
    Disable();
    bool ok = false;
    wxString reason;
    try {
        m_app->log("doing autosave\n");
        const wxFileName autosave = m_app->getAutosaveTarget();
        // When the recordings cannot be stored the project text is not written either, so the
        // earlier autosave text is not replaced by one whose recordings are absent.
        if (m_app->getRecordingManager()->getCount() > 0 && !storeAutosaveRecordings(autosave)) {
            reason = localizeWx("med.CSlideshowDivadAvidavFrame.autosaverecordings",
                                "the recordings could not be stored beside it");
            m_app->logError("autosave: the recordings could not be stored beside " + autosave.GetFullPath());
        } else {
            // The project's own file goes with its work, for the recovery after a crash.
            const wxString xml = projectxml::withProjectFileNamed(buildProjectXml(false, m_textEffect), shownProjectFile());
            ok = writeFileAtomically(autosave, CXmlWriter::toFileBytes(xml), reason);
            if (!ok) m_app->logError("autosave to " + autosave.GetFullPath() + " failed: " + reason);
        }
    } catch (const CError& e) {
        reason = wxString::FromUTF8(e.getString() ? e.getString() : "");
        m_app->logError("autosave failed: " + reason);
    } catch (const std::exception& e) {
        reason = wxString::FromUTF8(e.what());
        m_app->logError("autosave failed: " + reason);
    } catch (...) {
        m_app->logError("autosave failed");
    }
    // The next tick tries again.
    if (!ok) m_modifiedSinceAutosave = true;
    noteAutosaveOutcome(ok, reason);
    Enable();
    keys.giveBack();
}

// m_autosaveFailure also serves as the memory of the last outcome: empty means it worked. For
// failed, failed, worked, worked the note is set, left, cleared and left, so the status bar
// changes twice.
void CSlideshowDivadAvidavFrame::noteAutosaveOutcome(bool ok, const wxString& reason) {
    if (ok) {
        if (m_autosaveFailure.empty()) return;
        m_autosaveFailure.clear();
        m_app->log("the autosave works again");
    } else {
        // Said once for a run of failures: the text stays in the status bar until an autosave works again.
        if (!m_autosaveFailure.empty()) return;
        m_autosaveFailure = localizeWx("med.CSlideshowDivadAvidavFrame.autosavefailed",
                                       "The autosave failed: save your project. (%REASON%)");
        m_autosaveFailure.Replace("%REASON%", reason.empty() ? wxString("?") : reason);
    }
    showStatusNote();
}

void CSlideshowDivadAvidavFrame::writeAutosaveNow() {
    if (!m_modified && !m_modifiedSinceAutosave) return;
    // Set by force, because doAutosave returns at once without it. Work that is in an autosave but
    // not in the project file is thereby written again.
    m_modifiedSinceAutosave = true;
    doAutosave();
}

void CSlideshowDivadAvidavFrame::startAutosaveTimer() {
    // A wx timer belongs to the main thread, so a call from another thread does nothing.
    if (!wxThread::IsMain() || !m_autosaveTimer) return;
    const int minutes = m_app->getSettings().autosaveInterval;
    // An interval of 5 gives 300000 milliseconds. Starting a running timer begins its interval
    // anew; zero or less switches the autosave off.
    if (minutes >= 1) m_autosaveTimer->Start(minutes * 60000, wxTIMER_CONTINUOUS);
    else m_autosaveTimer->Stop();
}

void CSlideshowDivadAvidavFrame::stopAutosaveTimer() {
    if (m_autosaveTimer) m_autosaveTimer->Stop();
}

// ---- start and close

bool CSlideshowDivadAvidavFrame::startProject(bool atStart, bool wizardFlag, const wxString& openPath, bool forced) {
    // Tries three sources in turn: a recent autosave, the path handed in, then the new-project
    // wizard. A restored autosave returns early, and the other two are not tried.
    refreshThemeLists(getThemeCategory());
    const wxArrayString patterns = getProjectFilePatterns();
    const wxString wildcard = getProjectFileWildcard();
    // An autosave made beside a kept one is offered once the kept one is given up.
    for (int round = 0; atStart && round < 2; ++round) {
        const wxFileName autosave = m_app->getAutosaveFile(), later = m_app->getLaterAutosaveFile();
        // The later autosave moves up when the first one is gone. After a No in round 0 the first
        // is in the trash, so round 1 finds the later one under the usual name.
        if (!autosave.FileExists() && later.FileExists()) takeAutosaveName(later, autosave);
        wxDateTime modified;
        if (!autosave.FileExists() || !autosave.GetTimes(nullptr, &modified, nullptr)) break;
        // The age counts in whole hours: 5 hours 59 minutes is still offered, 6 hours is not. An
        // autosave that is too old is left where it lies.
        if ((wxDateTime::Now() - modified).GetHours() >= 6) break;
        wxString question = localizeWx("med.CSlideshowDivadAvidavFrame.autosaveload.message",
                                       "An autosave file was found.\nDo you want to load this file?");
        const wxFileName project = projectxml::projectFileNamedIn(readProjectText(autosave));
        if (!project.GetFullPath().empty()) question += "\n\n" + shownFileName(project.GetFullPath());
        const int answer = showProgramMessage(
            this, question,
            localizeWx("med.CSlideshowDivadAvidavFrame.autosaveload.caption", "Found an autosave file"),
            wxYES_NO | wxICON_QUESTION | wxCENTRE);
        if (answer == wxID_YES) {
            // Opened as an autosave: no project file is taken over, and the work is marked as
            // changed. The timer is started here because the return skips the start at the end.
            openProjectFile(autosave, false, true);
            startAutosaveTimer();
            return true;
        }
        // Any other answer gives the autosave up, so the next start does not offer it again; it goes
        // to the trash rather than away for good.
        wxString reason;
        if (!toTrash(autosave.GetFullPath(), reason)) {
            m_app->logError("the autosave file could not be moved to the trash: " + reason);
            // The file still has the name that the later autosave would need, so another round
            // would offer the same one again.
            break;
        }
    }
    // The codes are 2 for opening the chosen file, 1 for a new project and 0 for no result. The
    // route with a start path leaves it at 1.
    int code = 1;
    if (!openPath.empty() && wxFileName::FileExists(openPath) && openPath.EndsWith(getProjectExtension())) {
        m_startFile = openPath;
        // The path is kept in a member and the opening is posted, so it happens from the event
        // loop after this method has returned.
        wxCommandEvent event(wxEVT_NULL, kOpenStartFileId);
        wxPostEvent(this, event);
    } else {
        auto result = vesk::create<CNewProjectWizardResult>();
        CNewProjectWizard* wizard = createNewProjectWizard(patterns, wildcard, result);
        int aspect = 1;
        wxString chosen;
        if (wizard) {
            try {
                wizard->createPages();
                code = wizard->runWizard(atStart, wizardFlag, forced);
            } catch (const CError& e) {
                // A damaged layout file costs the wizard, not the program: the project starts empty.
                m_app->logError("the new-project wizard could not be shown: " +
                                wxString::FromUTF8(e.getString() ? e.getString() : CError::kindName(e.getCode())));
                code = 0;
            }
            // The answers are read before Destroy, because the wizard must not be used after it.
            aspect = wizard->getAspectRatio();
            chosen = wizard->getProjectFile();
            wizard->Destroy();
        } else {
            code = 0;
        }
        if (code == 2) {
            openProjectFile(wxFileName(chosen), !atStart, false);
        } else if (code == 1) {
            m_app->setAspectMode(aspect);
            // With pictures chosen the wizard's result is itself a project file, which is opened
            // like any other. Without them the project simply starts empty.
            if (!result->getPictureItems().empty() && result->getProjectFile().FileExists()) {
                clearProject();
                openProjectFile(result->getProjectFile(), !atStart, false);
                // The theme chosen in the wizard lies over the slideshow as the side panel lays it; it is
                // part of the project the wizard made, not a change of the user's.
                if (result->getTheme() && m_trackList && m_trackList->hasContent() &&
                    applyTheme(result->getTheme(), wxString())) {
                    // Applying the theme marks the project as changed, which would make a fresh
                    // project ask about unsaved work on closing.
                    m_modified = m_modifiedSinceAutosave = false;
                    updateCaption();
                }
                const wxFileName folder = wxFileName::DirName(result->getProjectFile().GetPath(wxPATH_GET_VOLUME));
                // The folder is deleted just when it lies inside the temporary folder. The project
                // file goes with it, so the first plain save finds no file and asks for a name.
                if (isPathInside(folder, m_app->getTempDir()) && folder.DirExists())
                    wxFileName::Rmdir(folder.GetPath(), wxPATH_RMDIR_RECURSIVE);
            } else {
                resetProject();
            }
        }
        if (result->isThemeDownloaded()) {
            refreshThemeLists(getThemeCategory());
            m_sidePanel->layout();
            Refresh(true);
        }
    }
    // A project begun with the wizard closed (or its failure) has its history from the first edit on.
    if (m_undoIndex < 0) resetTimelineUndo();
    if (wxThread::IsMain()) startAutosaveTimer();
    updateCaption();
    // At the start the answer is true whatever the wizard did. Later, false tells the caller that
    // no project came of it.
    return atStart || code != 0;
}

bool CSlideshowDivadAvidavFrame::confirmClose() {
    return showProgramMessage(this,
                              localizeWx("med.CSlideshowDivadAvidavFrame.closemodified.message",
                                         "All unsaved modifications will be lost once the application is closed. "
                                         "Proceed?"),
                              localizeWx("med.CSlideshowDivadAvidavFrame.closemodified.title", "Close window?"),
                              wxYES_NO | wxICON_QUESTION) == wxID_YES;
}

// Asks just when there is something to lose. A removed item counts as a change even if m_modified
// is not set. The caller must not touch the project before this returns true.
bool CSlideshowDivadAvidavFrame::mayDiscardChanges() {
    const bool unsaved = m_modified || (m_trackList && m_trackList->wasItemRemoved());
    if (!unsaved) return true;
    return showProgramMessage(this,
                              localizeWx("med.CSlideshowDivadAvidavFrame.discardmodified.message",
                                         "The project has changes that were not saved. They will be lost. Proceed?"),
                              localizeWx("med.CSlideshowDivadAvidavFrame.discardmodified.title", "Unsaved changes"),
                              wxYES_NO | wxICON_QUESTION) == wxID_YES;
}

void CSlideshowDivadAvidavFrame::onClose(wxCloseEvent& event) {
    if (m_preview && m_preview->isPlaying()) m_preview->stop();
    if (m_cancelled) {
        const bool unsaved = m_modified || (m_trackList && m_trackList->wasItemRemoved());
        // A close that cannot be vetoed goes on without a question, since the answer could change
        // nothing.
        if (unsaved && event.CanVeto() && !confirmClose()) {
            event.Veto();
            return;
        }
        if (m_trackList) m_trackList->getResolver()->clear();
        // Skip hands the event on to wx's own close handling, which destroys the window; without
        // it the window would stay open.
        event.Skip();
        return;
    }
    // False means that the user aborted the wait. The window is enabled again by then, and the
    // veto keeps it open.
    if (!waitForThumbnails() && event.CanVeto()) {
        event.Veto();
        return;
    }
    event.Skip();
}

bool CSlideshowDivadAvidavFrame::waitForThumbnails() {
    const vesk::P<CTrackListBoxVideoItemResolver> resolver = m_trackList ? m_trackList->getResolver() : nullptr;
    // The resolver may not have been started yet, and the pending count would then not go down in
    // the loop below.
    if (resolver) resolver->startThread();
    // On success the window stays disabled: closing wants that, and writeProductionDescription
    // puts the earlier state back itself. New callers have to do the same.
    Disable();
    if (!resolver || resolver->getPendingCount() <= 0) return true;
    const int total = resolver->getPendingCount();
    auto* status = new CMoviediscStatusFrame(this, "fileopenanimation.anm");
    status->Show();
    status->setTitleText(
        localizeWx("med.CSlideshowDivadAvidavFrame.ImageProcessingFinish.text1", "Finishing task"));
    const wxString checking =
        localizeWx("med.CSlideshowDivadAvidavFrame.ImageProcessingFinish.checkstatus", "Checking %FILENAME%");
    // With 10 pictures at the start and 4 still waiting, the progress shows 6 of 10.
    for (int pending = total; pending > 0; pending = resolver->getPendingCount()) {
        wxString line = checking;
        line.Replace("%FILENAME%", shownFileName(resolver->getCurrentFileName()));
        status->setSecondStatusText(line);
        status->setProgress(total - pending, total);
        // Five rounds of 10 milliseconds pass between two updates of the status text. Events are
        // handled in each round, so the abort button answers quickly and the windows are still
        // drawn.
        for (int round = 0; round < 5; ++round) {
            wxMilliSleep(10);
            if (wxTheApp) wxTheApp->ProcessPendingEvents();
            wxutil::dispatchPendingEvents();
            if (status->isAborted()) {
                // The user stays with the window and the project.
                status->Destroy();
                Enable();
                return false;
            }
            if (resolver->getPendingCount() <= 0) break;
        }
    }
    status->Destroy();
    return true;
}

// True means that the close was vetoed and the window is shown again, so the program has to go on.
// The first test keeps a window that is already being destroyed from being closed twice.
bool CSlideshowDivadAvidavFrame::closeAfterMainLoop() {
    if (m_cancelled || IsBeingDeleted() || wxPendingDelete.Member(this)) return false;
    if (Close(false)) return false;
    // onExit hid the window before the main loop ended, so a vetoed close has to bring it back.
    Show();
    return true;
}

void CSlideshowDivadAvidavFrame::onExit(wxCommandEvent&) {
    const bool unsaved = m_modified || (m_trackList && m_trackList->wasItemRemoved());
    // Asked before the window is hidden, so that No leaves everything as it was. The close itself
    // does not happen here: this just hides the window and ends the main loop.
    if (unsaved && !confirmClose()) return;
    Hide();
    if (wxTheApp) wxTheApp->ExitMainLoop();
}

}  // namespace med
