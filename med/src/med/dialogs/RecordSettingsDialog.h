// Before the editor records commentary: the input device, the recording's name and a test of the
// microphone with a level gauge. The editor records through its own recorder after OK.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "med/media/AudioRecorder.h"

namespace med {

class CRecordSettingsDialog : public wxDialog, public CAudioRecorder::IListener {
public:
    static constexpr int kLevelTimerId = 6797;
    // Answers as a message box does (wxID_YES, wxID_NO, wxID_OK).
    using MessagePresenter = std::function<int(const wxString& message, const wxString& caption, long style)>;

    explicit CRecordSettingsDialog(wxWindow* parent);
    ~CRecordSettingsDialog() override;

    vesk::P<vesk::media::IAudioInDevice> getSelectedDevice();
    wxFileName getFileName() const { return m_recordingFile; }

    void onElapsedTime(double seconds) override;
    // May come from the audio thread: only the atomic peak is touched.
    void onLevels(double left, double right) override;

    // The test starts when none runs, else it stops.
    void toggleTest();
    bool isTesting() const { return bool(m_testRecorder); }
    // What the level timer does every 100 ms.
    void showLevel();
    // The name without folder and extension; false keeps the dialog open.
    bool applySettingsName(const wxString& name);

    void setMessagePresenter(MessagePresenter presenter) { m_present = std::move(presenter); }
    wxTimer& getLevelTimer() { return m_levelTimer; }

private:
    void stopTest();
    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    int present(const wxString& message, const wxString& caption, long style);
    wxWindow* find(const char* name) const { return wxWindow::FindWindowByName(name, this); }

    wxFileName m_recordingFile;
    std::unique_ptr<CAudioRecorder> m_testRecorder;
    wxTimer m_levelTimer;
    std::atomic<double> m_peakLevel{0};
    wxChoice* m_devices = nullptr;
    wxTextCtrl* m_name = nullptr;
    wxButton* m_testButton = nullptr;
    wxWindow* m_testPanel = nullptr;
    wxStaticText* m_time = nullptr;
    wxGauge* m_gauge = nullptr;
    MessagePresenter m_present;
};

}  // namespace med
