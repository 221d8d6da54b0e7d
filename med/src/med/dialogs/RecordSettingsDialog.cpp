/*
 * Collects the input device and the name for a recording that is made elsewhere, and lets the user
 * try the microphone first. A test has its own short-lived recorder, and m_testRecorder being set
 * is what marks a running test. The recorder reports levels to an atomic peak, which a timer on
 * the window's side reads and clears to move the gauge, so the two sides share nothing else. OK
 * ends the test, stores the device with the application and closes only when the name is accepted;
 * getFileName() then gives the path.
 */
#include "med/dialogs/RecordSettingsDialog.h"
#include "med/controls/ElementDialogSupport.h"

#include <algorithm>

#include <wx/xrc/xmlres.h>

#include "med/media/RecordingManager.h"
#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "med/services/SkinManager.h"
#include "med/dialogs/RecordDialog.h"
#include "vesk/System.h"

namespace med {

namespace {

// A failing sound system and a missing one both give null, so callers have a single case to
// handle. The list is asked for anew at each call.
vesk::P<vesk::IArray> inputDevices() {
    try {
        if (const auto& media = vesk::getGlobal<vesk::media::ISystem>()) return media->getAudioInDevices();
    } catch (...) {
        // No sound system: no devices to offer.
    }
    return nullptr;
}

}  // namespace

// Controls are looked up by name after the XRC load and checked together, so the other methods use
// them without null checks. The OK, Cancel and Help buttons and the description are optional and
// are tested one by one.
CRecordSettingsDialog::CRecordSettingsDialog(wxWindow* parent) : m_levelTimer(this, kLevelTimerId) {
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.RecordSettingsDialog"))
        throw CError(CError::kMissingResource, "med.RecordSettingsDialog");
    setDialogHeader(this, localizeWx("med.CRecordSettingsDialog.firstlabel", "Record"),
                    localizeWx("med.CRecordSettingsDialog.secondlabel",
                               "Here, you can create your own recording for the slideshow."),
                    "32x32_recording.png");
    m_devices = dynamic_cast<wxChoice*>(find("DeviceChoice"));
    m_name = dynamic_cast<wxTextCtrl*>(find("FilenameTextCtrl"));
    m_testButton = dynamic_cast<wxButton*>(find("TestRecordingButton"));
    m_testPanel = find("TestRecordingPanel");
    m_time = dynamic_cast<wxStaticText*>(find("RecordTime"));
    m_gauge = dynamic_cast<wxGauge*>(find("TestVolumeGauge"));
    if (!m_devices || !m_name || !m_testButton || !m_testPanel || !m_time || !m_gauge)
        throw CError(CError::kMissingResource, "med.RecordSettingsDialog controls");

    // Picks a name that is free on disk and among the listed recordings; the field shows it
    // without folder and extension.
    m_recordingFile = defaultRecordingName("med.CRecordSettingsDialog.filenameEmpty");
    m_name->SetValue(m_recordingFile.GetName());

    int selection = 0;
    if (const auto devices = inputDevices()) {
        const auto app = vesk::getGlobal<CDivadAvidavApp>();
        const auto current = app ? app->getRecordingDevice() : nullptr;
        for (int i = 0; i < devices->getCount(); ++i) {
            auto* device = dynamic_cast<vesk::media::IAudioInDevice*>(devices->get(i));
            // Each entry of the system's list gets a line, so the choice index equals the list
            // index. getSelectedDevice() depends on this; skipping an entry here would shift the
            // devices after it.
            m_devices->Append(toWx(CAudioRecorder::getDeviceDisplayName(device)));
            if (device && current && device == current.get()) selection = i;
        }
    }
    if (m_devices->GetCount() > 0) m_devices->SetSelection(selection);

    m_levelTimer.Stop();
    m_time->SetMinSize(wxSize(scaleForDpi(20), -1));
    m_time->SetLabel(" - ");
    // The test area stays disabled until toggleTest() starts a test.
    m_testPanel->Disable();
    try {
        vesk::getGlobal<CSkinManager>()->skinWindow(this);
    } catch (...) {
    }
    Layout();
    Fit();
    if (auto* description = dynamic_cast<wxStaticText*>(find("DescriptionTextCtrl"))) {
        description->SetLabel(localizeWx("med.CRecordSettingsDialog.descriptionText",
                                         "Once you click 'Start recording', this dialog will be closed and recording "
                                         "will commence. Click the stop or recording button to end your recording."));
        // Wrapping needs the dialog's final width, which the first Fit() has settled. The wrapped
        // text takes more lines, so a second Fit() has to adapt the height.
        description->Wrap(GetSize().GetWidth() - scaleForDpi(20));
    }
    Fit();
    centerOnWindow(parent, this);

    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { showLevel(); }, kLevelTimerId);
    m_testButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { toggleTest(); });
    if (wxWindow* ok = find("OkButton")) ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { onOk(e); });
    if (wxWindow* cancel = find("CancelButton"))
        cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { onCancel(e); });
    escapeActsAs(this, "CancelButton");
    if (wxWindow* help = find("HelpButton"))
        help->Bind(wxEVT_BUTTON, [](wxCommandEvent&) {
            try {
                if (const auto app = vesk::getGlobal<CDivadAvidavApp>()) app->showHelp("med_CRecordSettingsDialog");
            } catch (...) {
            }
        });
}

// The recorder calls back into this object, so it is stopped and released while the label and the
// peak still exist. The gauge can't be null: the constructor throws when a control is missing, and
// then no destructor of this class runs.
CRecordSettingsDialog::~CRecordSettingsDialog() {
    m_levelTimer.Stop();
    m_gauge->SetValue(0);
    if (m_testRecorder) m_testRecorder->stop();
    m_testRecorder.reset();
}

// Null when nothing is selected, when there is no device list, or when the list has become shorter
// than the selected index.
vesk::P<vesk::media::IAudioInDevice> CRecordSettingsDialog::getSelectedDevice() {
    const int index = m_devices->GetSelection();
    const auto devices = inputDevices();
    if (index < 0 || !devices || index >= devices->getCount()) return nullptr;
    return vesk::P<vesk::media::IAudioInDevice>::share(dynamic_cast<vesk::media::IAudioInDevice*>(devices->get(index)));
}

void CRecordSettingsDialog::onElapsedTime(double seconds) { m_time->SetLabel(wxString::Format("%lds", long(seconds))); }

// Keeps the louder channel, and only if it beats the stored peak, so a short burst between two
// timer ticks is not lost.
void CRecordSettingsDialog::onLevels(double left, double right) {
    const double level = std::max(left, right);
    double seen = m_peakLevel.load();
    // A failed exchange loads the current peak into seen and the loop tests again. With 0.4 stored
    // and 0.7 arriving, 0.7 is written; if another call stored 0.8 in between, seen becomes 0.8
    // and the loop ends without lowering it.
    while (level > seen && !m_peakLevel.compare_exchange_weak(seen, level)) {
    }
}

void CRecordSettingsDialog::showLevel() {
    // Reading and clearing is one atomic step, so a level that arrives in between counts for the
    // next tick. Each tick thus shows the peak since the one before.
    const double peak = m_peakLevel.exchange(0);
    // A peak of 0.5 sets the gauge to 50; higher values end at the gauge's range, as SetValue()
    // must not go beyond it.
    m_gauge->SetValue(std::clamp(int(peak * 100), 0, m_gauge->GetRange()));
}

// May be called with no test running, as onOk() and onCancel() do. It leaves the button text and
// the time label alone; toggleTest() resets those because the dialog stays open there.
void CRecordSettingsDialog::stopTest() {
    m_levelTimer.Stop();
    m_gauge->SetValue(0);
    if (m_testRecorder) m_testRecorder->stop();
    m_testRecorder.reset();
}

void CRecordSettingsDialog::toggleTest() {
    if (m_testRecorder) {
        stopTest();
        // Clears what the recorder reported after the last tick, so the next test does not begin
        // with an old peak.
        m_peakLevel = 0;
        m_time->SetLabel(" - ");
        m_testPanel->Disable();
        m_testButton->SetLabel(localizeWx("id:Start test", "Start test"));
        return;
    }
    // The recorder stays local until it is known to have a device. Without one it is dropped and
    // the dialog does not change to its testing state.
    auto recorder = std::make_unique<CAudioRecorder>(this, this);
    recorder->setDevice(getSelectedDevice());
    if (!recorder->hasDevice()) return;
    m_testRecorder = std::move(recorder);
    m_peakLevel = 0;
    // Shows "0s" at once instead of leaving the dash until the first report.
    onElapsedTime(0);
    m_testPanel->Enable();
    m_testButton->SetLabel(localizeWx("med.CRecordSettingsDialog.StopTest", "Stop test"));
    m_levelTimer.Start(100);
    // Started last, when the peak is cleared and the timer and controls are ready for its reports.
    // No finishRecording() follows, so a test leaves no music item.
    m_testRecorder->start(false);
}

// The test ends before the device is handed to the application. Device and settings are stored
// before the name check, so they are kept even when the name is refused and the dialog stays open.
void CRecordSettingsDialog::onOk(wxCommandEvent&) {
    stopTest();
    const int index = m_devices->GetSelection();
    const wxString text = index >= 0 ? m_devices->GetString(unsigned(index)) : wxString();
    if (const auto app = vesk::getGlobal<CDivadAvidavApp>()) {
        app->setRecordingDevice(getSelectedDevice(), text);
        // Kept in the settings too, so the choice outlives the session.
        app->getSettings().recordingAudioInDevice = text;
    }
    if (applySettingsName(m_name->GetValue())) EndModal(wxID_OK);
}

void CRecordSettingsDialog::onCancel(wxCommandEvent&) {
    stopTest();
    EndModal(wxID_CANCEL);
}

// A presenter that has been set answers in place of the message box, so the name check can run
// without a window waiting for the user. It gets the style without the centring flag.
int CRecordSettingsDialog::present(const wxString& message, const wxString& caption, long style) {
    if (m_present) return m_present(message, caption, style);
    return showMessageBox(message, caption, style | wxCENTRE, this);
}

// Nothing on disk is renamed or removed here; only the stored path changes, and only on true. A
// name counts as invalid when cleaning shortens it or when it is empty.
bool CRecordSettingsDialog::applySettingsName(const wxString& name) {
    const vesk::String cleaned = vesk::getGlobal<vesk::ISystem>()->makeValidFileName(fromWx(name), vesk::String(""));
    if (toWx(cleaned).length() < name.length() || name.empty()) {
        present(localizeWx("med.CRecordDialog.UserFilenameWrong.message",
                           "The name of your recording contains invalid characters. Please correct the name."),
                localizeWx("med.CRecordDialog.UserFilenameWrong.caption", "Name contains invalid characters."),
                wxOK | wxICON_ERROR);
        return false;
    }
    wxFileName candidate = m_recordingFile;
    // Folder and extension stay those of the default name, so the user can change only the name
    // part.
    candidate.SetName(name);
    const auto app = vesk::getGlobal<CDivadAvidavApp>();
    const bool listed =
        app && app->getRecordingManager() && app->getRecordingManager()->indexOf(candidate.GetFullName()) >= 0;
    // The recording would replace a file on disk as well as one of the manager's: ask for both.
    if ((listed || candidate.FileExists()) &&
        present(localizeWx("med.CEncodeWizard.FileExists.Message",
                           "The file you have entered already exists. Do you want to overwrite it?"),
                localizeWx("med.CEncodeWizard.FileExists.Title", "Overwrite file"), wxYES_NO | wxICON_QUESTION) != wxID_YES)
        return false;
    m_recordingFile.SetName(name);
    return true;
}

}  // namespace med
