// The main window's side of its side panel: the panel placed into the layout, its commands routed
// to it, the record button, and what the panel asks of the window.
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/tglbtn.h>
#include <wx/xrc/xmlres.h>

#include "common/components/wx/BitmapButton.h"
#include "med/services/Helpers.h"
#include "med/dialogs/RecordSettingsDialog.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/effects/ThemeDownload.h"
#include "vesk/media/Audio.h"

namespace med {

using moviedisc::wx::preview::CwxControlEvent;

// The recorder's ticks reach the window on the GUI thread.
class CSlideshowDivadAvidavFrame::CRecorderListener : public CAudioRecorder::IListener {
public:
    explicit CRecorderListener(CSlideshowDivadAvidavFrame& frame) : m_frame(frame) {}
    // Only the tick itself counts here: the elapsed time is dropped and the button blinks at the
    // recorder's pace.
    void onElapsedTime(double) override { m_frame.onRecorderTick(); }
    void onLevels(double, double) override {}

private:
    CSlideshowDivadAvidavFrame& m_frame;
};

void CSlideshowDivadAvidavFrame::buildSidePanel() {
    // Without the named panel nothing is bound, the record button included.
    wxWindow* panel = findNamed("ThemePanel");
    if (!panel) return;
    // Built before the bindings below, so events sent while the controls are being made reach none
    // of these handlers.
    m_sidePanel->build(panel);

    // Command events climb from the panel's controls to the frame, so they can be bound here by
    // id. The source is compared as well, and Skip lets other handlers see the page change.
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        if (event.GetEventObject() == m_sidePanel->getPanelNotebook()) onPanelPageChanged(event.GetSelection(), event.GetOldSelection());
        event.Skip();
    }, kPanelNotebookId);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { onCategoryChanged(); }, kCategoryChoiceId);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) {
        // The handler gets null when the event comes from something other than a theme list.
        onThemeActivated(dynamic_cast<CThemeList*>(event.GetEventObject()));
    }, kThemeListId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { onDeleteThemeMenu(); }, kDeleteThemeMenuId);
    // The last id is included, so this covers ten ids; the one passed on tells which button was
    // pressed.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { onDeleteThemeButton(event.GetId()); }, kDeleteThemeFirstId,
         kDeleteThemeFirstId + 9);
    Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent&) { onDownloadMoreThemes(); }, kDownloadThemesId);
    // The on-canvas button sends a command of its identifier.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onSaveViewAsTheme(); }, kSaveThemeId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { onSaveViewAsTheme(); }, kSaveThemeId);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { onMusicEffectActivated(); }, kMusicEffectListId);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { onRecordingActivated(); }, kRecordingListId);
    Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { onRecordingSelected(true); }, kRecordingListId);
    Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { onRecordingSelected(false); }, kRecordingListId);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onDeleteRecording(); }, kDeleteRecordingId);
    Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent& event) {
        event.Skip();
        onRecordButton();
    }, XRCID("RecordButton"));
}

void CSlideshowDivadAvidavFrame::addRecordingPage() { m_sidePanel->addRecordingPage(); }

// Without an application object nothing is downloaded and the result is empty.
wxString CSlideshowDivadAvidavFrame::runThemeDownload() { return m_app ? downloadTheme(*m_app, this) : wxString(); }

// One button starts and stops. The recorder pointer tells which, not the button's look, since
// onRecorderTick() keeps flipping that. The toggle has already changed by itself when this runs,
// so the ways out that record nothing set it back.
void CSlideshowDivadAvidavFrame::onRecordButton() {
    stopPreview();
    auto* record = dynamic_cast<common::components::wx::CBitmapToggleButton*>(m_recordButton);
    if (m_audioRecorder) {
        stopRecording();
        if (record) record->SetValue(false);
        return;
    }
    // No media system and an empty device list end the same way, with the message.
    vesk::P<vesk::IArray> inputs;
    if (const auto& media = vesk::getGlobal<vesk::media::ISystem>()) inputs = media->getAudioInDevices();
    if (!inputs || inputs->getCount() == 0) {
        if (record) record->SetValue(false);
        showProgramMessage(this, localizeWx("med.CRecordDialog.NoneDivice.message", "No audio device was found"),
                           localizeWx("med.CRecordDialog.NoneDivice.caption", "Not found"), wxOK | wxICON_INFORMATION);
        return;
    }
    // A wx dialog is freed with Destroy(), so cancel and failure also run down to the end of the
    // method.
    auto* dialog = new CRecordSettingsDialog(this);
    bool started = false;
    if (dialog->ShowModal() == wxID_OK) {
        m_recordingFile = dialog->getFileName();
        // Made once and kept for later recordings; the recorder gets just the raw pointer, so the
        // listener must outlive it.
        if (!m_recorderListener) m_recorderListener = std::make_shared<CRecorderListener>(*this);
        auto* recorder = new CAudioRecorder(m_recorderListener.get(), nullptr);
        recorder->setDevice(dialog->getSelectedDevice());
        m_audioRecorder = recorder;
        if (recorder->hasDevice()) {
            if (m_recordButton)
                m_recordButton->SetToolTip(
                    localizeWx("med.CSlideshowDivadAvidavFrame.ButtonTooltips.StopRecording", "Stop recording"));
            if (auto* play = dynamic_cast<common::components::wx::CBitmapToggleButton*>(m_playPauseButton))
                play->SetValue(true);
            // A running preview is stopped first, a paused one is left as it is. Play is queued,
            // not called, so the preview handles it once control is back in the event loop;
            // wxQueueEvent takes ownership of the event.
            if (m_preview) {
                if (!m_preview->isStopped() && !m_preview->isPaused()) m_preview->stop();
                wxQueueEvent(m_preview, new CwxControlEvent(nullptr, CSlideshowDivadAvidavPreviewPanel::kPlayCode));
            }
            m_recording = true;
            started = true;
            SetFocus();
        } else {
            // The pointer is cleared along with the object, or the next click would be taken for a
            // stop.
            delete recorder;
            m_audioRecorder = nullptr;
        }
    }
    // Releases the button after a cancel and when the recorder has no device.
    if (record && !started) record->SetValue(false);
    dialog->Destroy();
}

void CSlideshowDivadAvidavFrame::onRecorderTick() {
    // Pressed on one tick, released on the next.
    m_recordBlink = !m_recordBlink;
    if (auto* record = dynamic_cast<common::components::wx::CBitmapToggleButton*>(m_recordButton)) {
        record->SetValue(m_recordBlink);
        record->Refresh();
    }
}

// ---- the slideshow window's refusals

void CSlideshowEditorFrame::getAddThemeRefusal(wxString& title, wxString& message) {
    // Only fills in the two texts; showing them is left to the caller.
    title = localizeWx("med.CSlideshowEditorFrame.addtheme.noitems.title", "Adding not possible");
    message = localizeWx("med.CSlideshowEditorFrame.addtheme.noitems",
                         "Adding themes is only possible if at least one picture is added to the tracklist.");
}

void CSlideshowEditorFrame::getAddMusicEffectRefusal(wxString& title, wxString& message) {
    title = localizeWx("med.CSlideshowEditorFrame.addmusiceffect.noitems.title", "Adding not possible");
    message = localizeWx("med.CSlideshowEditorFrame.addmusiceffect.noitems",
                         "Adding music effects is only possible if at least one picture is added to the tracklist.");
}

// Asks for at least one item of whatever kind, where the two refusals above ask for a picture.
void CSlideshowEditorFrame::getAddRecordingRefusal(wxString& title, wxString& message) {
    title = localizeWx("med.CSlideshowEditorFrame.addRecording.noitems.title", "Adding not possible");
    message = localizeWx("med.CSlideshowEditorFrame.addRecording.noitems",
                         "Adding recording is only possible if at least one item is added to the tracklist.");
}

}  // namespace med
