// The progress window of long work (loading, saving, adding files) with its Abort button, and the
// result a project load or save thread hands back to the GUI thread.
#pragma once

#include <atomic>

#include <wx/frame.h>
#include <wx/string.h>

#include "vesk/Object.h"
#include "vesk/Signal.h"
#include "wxutil/EditorError.h"

class wxButton;
class wxGauge;
class wxPanel;
class wxStaticText;

namespace graphics::components {
class CAnimationControl;
}

namespace vesk::win32 {
class CTaskbarList;
}

namespace med {

class CStatusFrame : public wxFrame {
public:
    // The frame "med.StatusFrame" of the layout file, playing the skin's animation of that file name;
    // without the layout an empty frame. Not shown: the owner shows it and, after the work, destroys it.
    CStatusFrame(wxWindow* parent, const wxString& animation);
    ~CStatusFrame() override;

    // Any thread. A total of 0 or less pulses the gauge. Reports of other threads take effect on the
    // GUI thread in the order of the calls; the owner destroys the frame only after the worker is done,
    // and reports still queued then die with it.
    virtual void setProgress(int current, int total);
    // Any thread; read by the workers before each file.
    bool isAborted() const { return m_aborted.load(); }
    void setGaugeOnly(bool gaugeOnly) { m_gaugeOnly = gaugeOnly; }
    void setSecondStatusText(const wxString& text);
    void setTitleText(const wxString& text);

    wxGauge* getGauge() const { return m_gauge; }
    wxStaticText* getProgressLabel() const { return m_progressLabel; }
    wxStaticText* getSecondStatusLabel() const { return m_statusText2; }
    wxButton* getAbortButton() const { return m_abortButton; }
    graphics::components::CAnimationControl* getAnimationControl() const { return m_animationControl; }
    // The line of a report, as the label shows it.
    static wxString progressText(int current, int total);

private:
    void applyProgress(int current, int total);
    void onAbortButton(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);

    std::atomic<bool> m_aborted{false};
    std::atomic<bool> m_gaugeOnly{false};
    vesk::P<vesk::win32::CTaskbarList> m_taskbar;
    wxGauge* m_gauge = nullptr;
    wxStaticText* m_progressLabel = nullptr;
    wxStaticText* m_statusText2 = nullptr;
    wxButton* m_abortButton = nullptr;
    wxPanel* m_progressPanel = nullptr;
    graphics::components::CAnimationControl* m_animationControl = nullptr;
};

// Written by the worker before setDone, read by the GUI thread after isDone.
class CStateResultSignal : public vesk::CObject {
public:
    CStateResultSignal();

    void setResultText(const wxString& text) { m_text = text; }
    wxString getResultText() const { return m_text; }
    // Why the worker failed, in the user's words, for the message beside the result text.
    void setReason(const wxString& reason) { m_reason = reason; }
    wxString getReason() const { return m_reason; }
    void setError(const CError& error);
    bool hasError() const { return m_failed; }
    CError getError() const { return m_error; }
    void setDone();
    bool isDone();
    // Waits at most that long for the worker, so a waiting loop does not spin a core.
    bool waitDone(int milliseconds);
    vesk::ISignal& doneSignal() { return *m_done; }

private:
    wxString m_text;
    wxString m_reason;
    vesk::P<vesk::ISignal> m_done;
    CError m_error;
    bool m_failed = false;
};

// The GUI thread's wait for a worker: dispatches pending events, then waits up to 10 ms on the signal.
void waitForResult(CStateResultSignal& result);

}  // namespace med
