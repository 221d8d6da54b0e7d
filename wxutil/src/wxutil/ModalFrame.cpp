#include "wxutil/ModalFrame.h"

#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/settings.h>

namespace common::modalframe::wx {

// wx on GTK has no per-message hooks in its loop; an event filter installed for the run stands in.
class CModalEventLoop::CFilterBridge : public wxEventFilter {
public:
    explicit CFilterBridge(CDialogModalData* data) : m_data(data) {}
    int FilterEvent(wxEvent& event) override {
        IModalMessageFilter* asked = m_data->firstFilter ? m_data->firstFilter.get() : m_data->secondFilter.get();
        if (asked && asked->preProcessMessage(event)) return Event_Processed;
        // wx gives no hook after the handlers ran: the filters are told just before them.
        if (m_data->firstFilter) m_data->firstFilter->postProcessMessage(event);
        if (m_data->secondFilter) m_data->secondFilter->postProcessMessage(event);
        return Event_Skip;
    }

private:
    CDialogModalData* m_data;
};

CModalEventLoop::CModalEventLoop(wxWindow* modalWindow, CDialogModalData* data)
    : wxModalEventLoop(modalWindow), m_data(data) {}

CModalEventLoop::~CModalEventLoop() = default;

int CModalEventLoop::runLoop() {
    CFilterBridge bridge(m_data);
    const bool filtered = m_data->firstFilter || m_data->secondFilter;
    if (filtered) wxEvtHandler::AddFilter(&bridge);
    int code = 0;
    if (m_data->done) {
        // Ended before it ran: the disabler still has to go.
        OnExit();
    } else {
        code = Run();
    }
    if (filtered) wxEvtHandler::RemoveFilter(&bridge);
    return code;
}

CDialogModalData::CDialogModalData(wxWindow* modalWindow) : m_loop(modalWindow, this) {}

CDialogModalData::~CDialogModalData() = default;

void CDialogModalData::end(int code) {
    resultCode = code;
    finish();
}

void CDialogModalData::finish() {
    done = true;
    if (wxEventLoopBase::GetActive() == &m_loop && m_loop.IsRunning()) m_loop.ScheduleExit(0);
}

wxBEGIN_EVENT_TABLE(CModalFrame, wxFrame)
    EVT_BUTTON(wxID_ANY, CModalFrame::onButton)
    EVT_CHAR_HOOK(CModalFrame::onCharHook)
wxEND_EVENT_TABLE()

CModalFrame::CModalFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style, const wxString& name) {
    SetExtraStyle(GetExtraStyle() | 0x40008);
    m_focusAtCreation = wxWindow::FindFocus();
    wxFrame::Create(parent, id, title, pos, size, style | wxTAB_TRAVERSAL, name);
    if (!m_hasFont) SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
}

CModalFrame::~CModalFrame() { m_modalData.reset(); }

int CModalFrame::showModal() {
    m_modalShowing = true;
    Show(true);
    wxWeakRef<wxWindow> focusBack(m_focusAtCreation.get() ? m_focusAtCreation.get() : GetParent());
    // The previous run's data goes; creating the new one disables the other top-level windows.
    m_modalData = vesk::adopt<CDialogModalData>(new CModalFrameModalData(this));
    vesk::P<CDialogModalData> data = m_modalData;
    runModalLoop();
    if (wxWindow* window = focusBack.get(); window && window != this && !window->IsBeingDeleted()) window->SetFocus();
    m_modalShowing = false;
    if (m_destroyAfterRun) {
        m_destroyAfterRun = false;
        wxFrame::Destroy();
    }
    return data->resultCode;
}

void CModalFrame::runModalLoop() {
    if (m_modalData) m_modalData->getLoop().runLoop();
}

void CModalFrame::endModal(int resultCode) {
    if (m_modalData) m_modalData->end(resultCode);
}

bool CModalFrame::Show(bool show) {
    if (!show && m_modalData) m_modalData->finish();
    return wxFrame::Show(show);
}

bool CModalFrame::Destroy() {
    // The caller of showModal still uses the frame: it is deleted once the run has returned.
    if (m_modalShowing)
        m_destroyAfterRun = true;
    else
        wxFrame::Destroy();
    Show(false);
    return true;
}

void CModalFrame::endWithCode(int code) {
    if (!m_modalShowing) {
        Show(false);
        return;
    }
    if (Close(false)) endModal(code);
}

void CModalFrame::onButton(wxCommandEvent& event) {
    const int id = event.GetId();
    if (id == m_affirmativeId) {
        if (Validate() && TransferDataFromWindow()) endWithCode(m_affirmativeId);
    } else if (id == wxID_APPLY) {
        if (Validate()) TransferDataFromWindow();
    } else if (id == m_escapeId || (id == wxID_CANCEL && m_escapeId == wxID_ANY)) {
        endWithCode(wxID_CANCEL);
    } else {
        event.Skip();
    }
}

bool CModalFrame::emulateClick(int id) {
    wxButton* button = wxDynamicCast(FindWindow(id), wxButton);
    if (!button || !button->IsEnabled() || !button->IsShown()) return false;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    return true;
}

void CModalFrame::onCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) {
        bool clicked = false;
        if (m_escapeId == wxID_NONE) {
        } else if (m_escapeId == wxID_ANY) {
            clicked = emulateClick(wxID_CANCEL) || emulateClick(m_affirmativeId);
        } else {
            clicked = emulateClick(m_escapeId);
        }
        if (clicked) return;
    }
    event.Skip();
}

}  // namespace common::modalframe::wx
