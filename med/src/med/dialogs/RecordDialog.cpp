/*
 * Runs a modal recording session whose result is a music item that the caller fetches with
 * getRecording() after OK. The record button starts and stops the recorder, which reports elapsed
 * time back to the dialog; stopping turns the sound into a file at m_recordingFile and an item the
 * preview can play. The typed name takes no part in this: the file is recorded under the default
 * name and renamed only on OK. m_recorded and the file on disk together decide whether OK hands
 * back an item or ends like Cancel. Both ways out first pass stopRecordingOnClose(), which may
 * keep the dialog open.
 */
#include "med/dialogs/RecordDialog.h"
#include "med/controls/ElementDialogSupport.h"

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "med/media/RecordingManager.h"
#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "med/services/SkinManager.h"
#include "med/controls/WizardHeaderPanel.h"
#include "vesk/Array.h"
#include "vesk/Pathes.h"
#include "vesk/URI.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

// A missing control and one of another type both end as null after the cast, so both throw with
// the control's name in the message. Callers can therefore use the result without a null check.
template <class T>
T* findNamed(wxWindow* dialog, const char* name) {
    // The search starts at this dialog, so a control with the same name in another window is not
    // picked up.
    T* control = dynamic_cast<T*>(wxWindow::FindWindowByName(name, dialog));
    if (!control) throw CError(CError::kMissingResource, wxString("med.RecordDialog ") + name);
    return control;
}

// The characters a file name must not hold: controls, DEL and < > : " / \ | ? *.
wxString cleanedFileName(const wxString& name) {
    // Copies only the allowed characters, so the result is shorter than the input exactly when
    // something was dropped: "a:b" gives "ab". applyFileName() relies on that difference in
    // length.
    wxString out;
    for (wxUniChar c : name) {
        const unsigned value = unsigned(c.GetValue());
        if (value < 32 || value == 127) continue;
        if (wxString("<>:\"/\\|?*").Find(c) != wxNOT_FOUND) continue;
        out += c;
    }
    return out;
}

// An existing target is replaced without asking, so the question has to come first, as in
// confirmOverwrite(). A failed rename shows no wx log message and is reported only by the false
// result.
bool moveReplacing(const wxString& from, const wxString& to) {
    wxLogNull quiet;
    return wxRenameFile(from, to, true);
}

}  // namespace

// Counts up until a name is free both on disk and in the recording manager. With slideshow.mp3 on
// disk and slideshow1.mp3 only listed, n = 0 and n = 1 are skipped and slideshow2.mp3 is returned.
// Nothing is created or reserved except the folder.
wxFileName defaultRecordingName(const wxString& messageKey) {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    // Without the application object the recordings go to a Recording folder below the system's
    // temporary directory.
    wxFileName folder = app ? app->getRecordingDir() : wxFileName::DirName(wxFileName::GetTempDir() + "/Recording");
    if (!folder.DirExists()) {
        wxLogNull quiet;
        // The full flag makes missing parent folders as well. A failure stays silent here; the
        // name is still returned.
        wxFileName::Mkdir(folder.GetPath(), 0777, wxPATH_MKDIR_FULL);
    }
    const wxString base = localizeWx(fromWx(messageKey), vesk::String("slideshow"));
    const vesk::P<CRecordingManager> manager = app ? app->getRecordingManager() : nullptr;
    for (int n = 0;; ++n) {
        const wxString name = n == 0 ? base + ".mp3" : wxString::Format("%s%d.mp3", base, n);
        const wxFileName candidate(folder.GetPath(), name);
        if (candidate.FileExists()) continue;
        // A listed recording blocks its name even when its file is not on disk, so two entries
        // can't end up with the same file name.
        if (manager && manager->indexOfFileName(candidate.GetFullName()) >= 0) continue;
        return candidate;
    }
}

// The controls come from the XRC resource, so loading has to succeed before anything is looked up.
// The recorder and the preview exist before the buttons are bound and before
// updateRecordControls(), which uses both without a null check.
CRecordDialog::CRecordDialog(wxWindow* parent) {
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.RecordDialog"))
        throw CError(CError::kMissingResource, "med.RecordDialog");
    const auto& skin = vesk::getGlobal<CSkinManager>();
    // A skin that fails to apply only costs the dialog its looks, so the exception ends here.
    try {
        if (skin) skin->skinWindow(this);
    } catch (...) {
    }
    // The header is optional, unlike the controls fetched through findNamed() below: without it
    // the dialog opens with no title panel.
    if (auto* header = dynamic_cast<CWizardHeaderPanel*>(wxWindow::FindWindowByName("HeaderPanel", this))) {
        header->setTitle(localizeWx("med.CRecordDialog.firstlabel", "Record"));
        header->setDescription(localizeWx("med.CRecordDialog.secondlabel",
                                          "Here, you can create your own recording for the slideshow."));
        try {
            if (skin)
                if (const auto bitmap = skin->getBitmap("32x32_recording.png")) header->setBitmap(bitmap->getBitmap());
        } catch (...) {
            // The header still names the dialog without its picture.
        }
    }
    m_recordButton = findNamed<wxButton>(this, "RecordButton");
    m_deviceChoice = findNamed<wxChoice>(this, "DeviceChoice");
    m_recordTime = findNamed<wxStaticText>(this, "RecordTime");
    m_fileNameText = findNamed<wxTextCtrl>(this, "FilenameTextCtrl");
    wxWindow* playerPanel = findNamed<wxWindow>(this, "MusicplayerPanel");

    m_recordingFile = defaultRecordingName("med.CRecordDialog.filenameEmpty");
    // The field shows the name without folder and extension; applyFileName() puts both back from
    // m_recordingFile.
    m_fileNameText->SetValue(m_recordingFile.GetName());

    // The preview is a child of the panel, so wx destroys it with the window. The recorder created
    // further down is not a window and is deleted in the destructor.
    m_preview = new moviedisc::wx::preview::CwxPreviewPanel(playerPanel, wxID_ANY);
    m_preview->setBorder(2);
    m_preview->setAnalyzerMargin(scaleForDpi(8));
    m_preview->setAdaptiveFrameDrop(false);
    m_preview->setListener(this);
    m_preview->setOverlayPainterListener(this);
    m_preview->setAspectRatio(16.0 / 9.0);
    if (!playerPanel->GetSizer()) playerPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    playerPanel->GetSizer()->Add(m_preview, 1, wxEXPAND, 0);

    m_recorder = new CAudioRecorder(this, this);

    vesk::P<vesk::media::IAudioInDevice> current;
    if (const auto& app = vesk::getGlobal<CDivadAvidavApp>()) current = app->getRecordingDevice();
    int selection = 0;
    try {
        if (const auto& media = vesk::getGlobal<vesk::media::ISystem>()) {
            const vesk::P<vesk::IArray> inputs = media->getAudioInDevices();
            for (int32_t i = 0; inputs && i < inputs->getCount(); ++i) {
                auto* device = vesk::dynamicCast<vesk::media::IAudioInDevice>(inputs->get(i));
                if (!device) continue;
                // The index is taken before the push and counts only accepted devices, so it
                // matches the choice control. If the second of three entries is no input device
                // and the third is the current one, m_devices holds one device at that moment and
                // the selection is 1, not 2.
                if (device == current.get()) selection = int(m_devices.size());
                m_devices.push_back(vesk::P<vesk::media::IAudioInDevice>::share(device));
                m_deviceChoice->Append(toWx(CAudioRecorder::getDeviceDisplayName(device)));
            }
        }
    } catch (const vesk::CException&) {
        // No media system: the dialog opens without devices and records nothing.
    }
    // Without devices the recorder gets none, and onRecord() then does nothing but stop the
    // preview and refresh the controls.
    if (!m_devices.empty()) {
        m_deviceChoice->SetSelection(selection);
        m_recorder->setDevice(m_devices[size_t(selection)]);
    }

    m_recordButton->Bind(wxEVT_BUTTON, &CRecordDialog::onRecord, this);
    m_deviceChoice->Bind(wxEVT_CHOICE, &CRecordDialog::onDeviceChosen, this);
    findNamed<wxButton>(this, "OkButton")->Bind(wxEVT_BUTTON, &CRecordDialog::onOk, this);
    findNamed<wxButton>(this, "CancelButton")->Bind(wxEVT_BUTTON, &CRecordDialog::onCancel, this);
    escapeActsAs(this, "CancelButton");
    findNamed<wxButton>(this, "HelpButton")->Bind(wxEVT_BUTTON, &CRecordDialog::onHelp, this);
    // The window manager's close box is the Cancel button.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        // onCancel() ignores its event, so an empty one will do. The close event is not skipped,
        // so the window stays open when the user chooses to go on recording.
        wxCommandEvent event;
        onCancel(event);
    });

    updateRecordControls();
    SetSize(scaleSizeForDpi(wxSize(600, 550)));
    Layout();
}

// The recorder holds this dialog as its listener and onElapsedTime() writes to a label, so it is
// deleted here, while the child controls still exist; wx destroys them only after this body has
// run.
CRecordDialog::~CRecordDialog() {
    if (m_preview) m_preview->stop();
    delete m_recorder;
    m_recorder = nullptr;
    m_recording.reset();
}

// Call this after each change of the recorder's state or of the file. Device and name are locked
// while recording runs, and the preview opens up only when recording is over and the file is on
// disk.
void CRecordDialog::updateRecordControls() {
    const bool running = m_recorder->isRunning();
    m_deviceChoice->Enable(!running);
    m_fileNameText->Enable(!running);
    m_preview->Enable(!running && m_recordingFile.FileExists());
}

// The choice index is also the index into m_devices, because the constructor fills both in the
// same step. No selection gives -1 and leaves the recorder's device as it was.
void CRecordDialog::onDeviceChosen(wxCommandEvent&) {
    const int index = m_deviceChoice->GetSelection();
    if (index >= 0 && size_t(index) < m_devices.size()) m_recorder->setDevice(m_devices[size_t(index)]);
}

// One button serves as start and stop; the recorder's own state decides which. Playback stops
// first in either case, so the preview does not play on while the file is removed or recorded
// anew.
void CRecordDialog::onRecord(wxCommandEvent&) {
    m_preview->stop();
    if (m_recorder->hasDevice()) {
        if (m_recorder->isRunning()) {
            m_recordButton->SetLabel(localizeWx("med.CRecordDialog.StartRecording", "Start recording"));
            m_recorder->stop();
            // The path is the one from m_recordingFile, not the text in the name field, which
            // counts only on OK.
            m_recording = m_recorder->finishRecording(fromWx(m_recordingFile.GetFullPath()));
            // No item means there is no usable recording; clearing the flag makes onOk() delete
            // what is left and end with wxID_CANCEL.
            if (!m_recording) m_recorded = false;
        } else if (m_recordingFile.IsOk()) {
            if (m_recordingFile.FileExists()) {
                // This also comes up for the dialog's own earlier take: a second recording in one
                // session goes to the same file. Anything but Yes leaves that take and its item
                // untouched.
                const int answer = showMessageBox(
                    localizeWx("med.CRecordDialog.OverwriteRecording.message",
                               "This name already exist. Do you want to overwrite the recording?"),
                    localizeWx("med.CRecordDialog.OverwriteRecording.caption", "Overwrite recording"),
                    wxYES_NO | wxICON_QUESTION, this);
                if (answer != wxID_YES) {
                    updateRecordControls();
                    return;
                }
                wxLogNull quiet;
                wxRemoveFile(m_recordingFile.GetFullPath());
            }
            bool started = false;
            try {
                started = m_recorder->start(true);
            } catch (const vesk::CException& e) {
                showMessageBox(toWx(e.getText()), localizeWx("med.error.error", "Error"), wxOK | wxICON_ERROR, this);
            }
            // The label and the flag change only after a real start, so a device that fails leaves
            // the button on its start text. The flag is set at the start rather than the stop
            // because a recording may also end through stopRecordingOnClose().
            if (started) {
                m_recordButton->SetLabel(localizeWx("med.CRecordDialog.StopRecording", "Stop recording"));
                m_recorded = true;
            }
        }
    }
    updateRecordControls();
}

void CRecordDialog::onElapsedTime(double seconds) {
    // Fractions are cut off, not rounded: 12.9 shows as "12s".
    m_recordTime->SetLabel(wxString::Format("%lds", long(seconds)));
}

// Returns false when the user wants to go on recording; the callers must then return without
// EndModal. On Yes the recording is finished as the record button would do it, so onOk() finds the
// same state either way.
bool CRecordDialog::stopRecordingOnClose() {
    m_preview->stop();
    if (m_recorder->isRunning()) {
        const int answer = showMessageBox(
            localizeWx("med.CRecordDialog.DeviceRunning.message",
                       "The Recording is still running. Should the recording be stopped?"),
            localizeWx("med.CRecordDialog.DeviceRunning.caption", "Recording is running"),
            wxYES_NO | wxICON_QUESTION, this);
        if (answer != wxID_YES) return false;
        m_recorder->stop();
        if (m_recorder->getRecordingFile()) {
            m_recording = m_recorder->finishRecording(
                fromWx(m_recordingFile.GetFullPath()));
            if (!m_recording) m_recorded = false;
        }
    }
    return true;
}

// The name was free when the dialog opened, and recordings made here are written under it. A file
// that is not there is no error.
void CRecordDialog::deleteRecordingFile() {
    wxLogNull quiet;
    if (m_recordingFile.FileExists()) wxRemoveFile(m_recordingFile.GetFullPath());
}

// The device is stored before the name is checked, so it is remembered even when the name is then
// refused. A refused name leaves the dialog open with the recording kept under its old name.
void CRecordDialog::onOk(wxCommandEvent&) {
    if (!stopRecordingOnClose()) return;
    if (m_recorder->hasDevice()) {
        if (const auto& app = vesk::getGlobal<CDivadAvidavApp>())
            app->setRecordingDevice(m_recorder->getDevice(), m_deviceChoice->GetStringSelection());
    }
    if (m_recorded && m_recordingFile.FileExists()) {
        if (!applyFileName(m_fileNameText->GetValue())) return;
        // The item is built again because the one from finishRecording() was made with the path
        // before the rename.
        m_recording = vesk::create<CMusicItem>(m_recordingFile, 0.0, 1.0);
        EndModal(wxID_OK);
        return;
    }
    // With nothing recorded, OK ends as wxID_CANCEL, so a caller that sees wxID_OK can expect an
    // item.
    deleteRecordingFile();
    m_recording.reset();
    EndModal(wxID_CANCEL);
}

// Drops the file even if it was recorded completely, and does not store the chosen device.
void CRecordDialog::onCancel(wxCommandEvent&) {
    if (!stopRecordingOnClose()) return;
    deleteRecordingFile();
    m_recording.reset();
    EndModal(wxID_CANCEL);
}

void CRecordDialog::onHelp(wxCommandEvent&) {
    try {
        if (const auto& app = vesk::getGlobal<CDivadAvidavApp>()) app->showHelp("med_CRecordDialog");
    } catch (...) {
    }
}

// m_recordingFile changes only after the move has worked, so it keeps naming the file that is
// really on disk.
bool CRecordDialog::renameRecordingTo(const wxFileName& candidate) {
    if (!moveReplacing(m_recordingFile.GetFullPath(), candidate.GetFullPath())) return false;
    m_recordingFile.SetName(candidate.GetName());
    return true;
}

// True means the file now has the wanted name, and only then may onOk() close the dialog. Invalid
// or empty names are refused rather than corrected, so the user sees what is wrong.
bool CRecordDialog::applyFileName(const wxString& name) {
    if (cleanedFileName(name).length() < name.length() || name.empty()) {
        showMessageBox(localizeWx("med.CRecordDialog.UserFilenameWrong.message",
                                  "The name of your recording contains invalid characters. Please correct the name."),
                       localizeWx("med.CRecordDialog.UserFilenameWrong.caption", "Name contains invalid characters."),
                       wxOK | wxICON_ERROR, this);
        return false;
    }
    wxFileName candidate(m_recordingFile);
    // Only the name part is replaced: "trip" typed for slideshow.mp3 gives trip.mp3 in the same
    // folder.
    candidate.SetName(name);
    // This must come before the check for an existing file, or an unchanged name would ask the
    // user to overwrite the recording just made.
    if (candidate.GetFullPath() == m_recordingFile.GetFullPath()) return true;
    if (candidate.FileExists()) return confirmOverwrite(candidate);
    if (const auto& app = vesk::getGlobal<CDivadAvidavApp>())
        if (app->getRecordingManager()->indexOfFileName(candidate.GetFullName()) >= 0) return confirmOverwrite(candidate);
    return renameRecordingTo(candidate);
}

// Reached for a file on disk as well as for a name that is only listed. No returns false, which
// brings the user back to the open dialog with the typed name.
bool CRecordDialog::confirmOverwrite(const wxFileName& candidate) {
    const int answer = showMessageBox(
        localizeWx("med.CEncodeWizard.FileExists.Message",
                   "The file you have entered already exists. Do you want to overwrite it?"),
        localizeWx("med.CEncodeWizard.FileExists.Title", "Overwrite file"), wxYES_NO | wxICON_QUESTION, this);
    if (answer != wxID_YES) return false;
    return renameRecordingTo(candidate);
}

void CRecordDialog::onPlayRequest(moviedisc::wx::preview::CwxPreviewPanel*) { playRecording(); }

// Works only after a recording was finished, since m_recording is null until then. A failing
// preview is answered with false instead of an exception, because the request comes from the
// preview's own callback.
bool CRecordDialog::playRecording() {
    if (!m_recording) return false;
    try {
        const auto& app = vesk::getGlobal<CDivadAvidavApp>();
        // Without the application object the preview gets an empty filter path.
        const wxString filters = app ? wxutil::pathToURI(app->getFilterDir().GetPath()) : wxString();
        m_preview->playAudioItem(vesk::uriFromPath(fromWx(m_recording->getFileName().GetFullPath())),
                                 filters, m_recording->getDuration());
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace med
