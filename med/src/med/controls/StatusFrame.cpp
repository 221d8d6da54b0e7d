/*
 * Shows how far long work has come and lets the user ask for it to stop, while a worker thread may
 * be doing the work. Reports that arrive off the GUI thread are queued with CallAfter and touch
 * the controls later, on the GUI thread. Stopping is cooperative: the button only raises an atomic
 * flag for the worker to poll. The result signal carries text, error and completion back, and
 * waitForResult keeps the GUI thread dispatching until it is set, which lets the queued reports
 * run.
 */
#include "med/controls/StatusFrame.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/thread.h>
#include <wx/xrc/xmlres.h>

#include "graphics/Helpers.h"
#include "graphics/components/AnimationControl.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "vesk/win32/TaskbarProgress.h"

namespace med {

namespace {

template <class T>
T* child(wxWindow* frame, const char* name) {
    // Null both when no window has the name and when it is of another type. A layout may therefore
    // leave a control out, and the code below tests these pointers before use.
    return dynamic_cast<T*>(wxWindow::FindWindowByName(name, frame));
}

wxWindow* topWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

}  // namespace

CStatusFrame::CStatusFrame(wxWindow* parent, const wxString& animation) {
    wxXmlResource* layouts = wxXmlResource::Get();
    // Asking for the node first keeps a missing layout away from LoadFrame. The frame made instead
    // has no controls, so the lookups below give null.
    if (!layouts->GetResourceNode("med.StatusFrame") || !layouts->LoadFrame(this, parent, "med.StatusFrame"))
        Create(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW);
    m_gauge = child<wxGauge>(this, "ProgressBar");
    m_progressLabel = child<wxStaticText>(this, "ProgressLabel");
    m_statusText2 = child<wxStaticText>(this, "StatusText2");
    auto* statusText3 = child<wxStaticText>(this, "StatusText3");
    m_abortButton = child<wxButton>(this, "AbortButton");
    m_progressPanel = child<wxPanel>(this, "m_panel33");
    if (m_abortButton) {
        if (wxSizer* sizer = m_abortButton->GetContainingSizer()) {
            // Detach does not delete the button; adding it again puts it at the end of the same
            // sizer, aligned right.
            sizer->Detach(m_abortButton);
            sizer->Add(m_abortButton, 0, wxALL | wxALIGN_RIGHT, 5);
        }
        m_abortButton->Bind(wxEVT_BUTTON, &CStatusFrame::onAbortButton, this);
    }
    if (auto* animationPanel = child<wxPanel>(this, "AnimationPanel")) {
        m_animationControl = new graphics::components::CAnimationControl(animationPanel);
        if (!animationPanel->GetSizer()) animationPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
        animationPanel->GetSizer()->Add(m_animationControl, 1, wxEXPAND | wxALL, 5);
        try {
            if (vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>())
                m_animationControl->setAnimation(skin->getAnimation(animation, 100));
        } catch (const CError&) {
            // No animation: the frame still shows the progress.
        }
        m_animationControl->setDisplaySize(scaleSizeForDpi(wxSize(200, 40)));
        m_animationControl->setRepeat(true);
        m_animationControl->play();
    }
    for (wxStaticText* label : {m_progressLabel, m_statusText2, statusText3})
        if (label) label->SetLabel(wxString());
    SetSize(scaleSizeForDpi(wxSize(400, 280)));
    if (parent) centerOnWindow(parent, this);
    m_taskbar = vesk::create<vesk::win32::CTaskbarList>(topWindow());
    Bind(wxEVT_CLOSE_WINDOW, &CStatusFrame::onClose, this);
    try {
        if (vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>()) skin->skinWindow(this);
    } catch (const CError&) {
    }
    Layout();
}

CStatusFrame::~CStatusFrame() { m_taskbar = nullptr; }

wxString CStatusFrame::progressText(int current, int total) {
    // The percentage is cut, not rounded: 2 of 3 gives 66.67, and the English text reads "2 of 3
    // (66%)", the second of the two percent signs staying behind. The total must not be 0;
    // applyProgress calls this only for totals above 0.
    const int percent = int(current * 100.0 / total);
    wxString text = localizeWx("med.CStatusFrame.progresslabel", "%CURRENTFILE% of %FILECOUNT% (%PERCENTDONE%%)");
    text.Replace("%CURRENTFILE%", wxString::Format("%d", current));
    text.Replace("%FILECOUNT%", wxString::Format("%d", total));
    text.Replace("%PERCENTDONE%", wxString::Format("%d", percent));
    return text;
}

void CStatusFrame::setProgress(int current, int total) {
    if (wxThread::IsMain()) {
        applyProgress(current, total);
    } else {
        // Queued on the frame itself: reports left when the frame goes are dropped with it.
        CallAfter([this, current, total] { applyProgress(current, total); });
    }
}

void CStatusFrame::applyProgress(int current, int total) {
    if (total <= 0) {
        if (m_gauge) m_gauge->Pulse();
        if (m_progressLabel) m_progressLabel->SetLabel(wxString());
    } else {
        if (m_gauge) {
            // The range goes first, because the value has to lie within it; the clamp then turns
            // 12 of 10 into a full bar.
            m_gauge->SetRange(total);
            m_gauge->SetValue(std::clamp(current, 0, total));
        }
        if (m_gaugeOnly) {
            if (m_progressLabel) m_progressLabel->SetLabel(wxString());
        } else {
            // A negative count is raised to 0 before the cast, which would otherwise make it a
            // huge unsigned number.
            if (m_taskbar) m_taskbar->setProgress(uint64_t(std::max(current, 0)), uint64_t(total));
            if (m_progressLabel) m_progressLabel->SetLabel(progressText(current, total));
        }
    }
    // The new text may have another width, so the label's parent is laid out again.
    if (m_progressLabel) m_progressLabel->GetParent()->Layout();
    if (m_progressPanel) {
        m_progressPanel->Layout();
        if (wxSizer* sizer = m_progressPanel->GetSizer()) sizer->Layout();
    }
}

// A worker's line is set when the GUI thread's loop gets to it; only a GUI-thread caller, which holds
// up that loop, dispatches the pending events itself.
void CStatusFrame::setSecondStatusText(const wxString& text) {
    if (!wxThread::IsMain()) {
        CallAfter([this, text] {
            if (m_statusText2) m_statusText2->SetLabel(text);
        });
        return;
    }
    if (m_statusText2) m_statusText2->SetLabel(text);
    wxutil::dispatchPendingEvents();
}

void CStatusFrame::setTitleText(const wxString& text) {
    if (!wxThread::IsMain()) {
        CallAfter([this, text] { SetTitle(text); });
        return;
    }
    SetTitle(text);
    wxutil::dispatchPendingEvents();
}

void CStatusFrame::onAbortButton(wxCommandEvent&) {
    if (m_abortButton) m_abortButton->Disable();
    // Nothing stops here: a worker sees the flag at its next isAborted call. The flag is not set
    // back, so a frame serves one run.
    m_aborted = true;
}

void CStatusFrame::onClose(wxCloseEvent& event) {
    // Only Abort ends the work; the owner closes the frame.
    if (event.CanVeto()) event.Veto();
}

// ---- result signal

CStateResultSignal::CStateResultSignal() : m_done(vesk::createSignal()) {}

void CStateResultSignal::setError(const CError& error) {
    // Recording the error does not wake the waiter. setDone still has to follow, and it comes last
    // so that the waiting thread reads finished fields.
    m_error = error;
    m_failed = true;
}

void CStateResultSignal::setDone() { m_done->set(); }

bool CStateResultSignal::isDone() { return m_done->isSet(); }

bool CStateResultSignal::waitDone(int milliseconds) { return m_done->wait(milliseconds); }

void waitForResult(CStateResultSignal& result) { wxutil::waitDispatchingUntil(result.doneSignal()); }

}  // namespace med
