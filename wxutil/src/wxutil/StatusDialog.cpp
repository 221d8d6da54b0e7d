#include "wxutil/StatusDialog.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>

namespace common::dialog::wx {

namespace {

template <class Window>
void setUp(Window* window, bool showGauge, bool abortable, vesk::P<vesk::ISignal>& signal) {
    window->CentreOnParent(wxBOTH);
    window->m_gauge->Show(showGauge);
    window->m_abortButton->Enable(abortable);
    window->m_abortButton->Show(abortable);
    window->m_statusBitmap->Hide();
    if (abortable) signal = vesk::createSignal();
    window->Layout();
}

}  // namespace

CStatusDialog::CStatusDialog(wxWindow* parent, bool showGauge, bool abortable)
    : CStatusDialogBase(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(278, 99), 0) {
    setUp(this, showGauge, abortable, m_abortSignal);
}

CStatusDialog::~CStatusDialog() {
    m_disabler.reset();
    m_abortSignal.reset();
}

void CStatusDialog::start(int range) {
    m_gauge->SetRange(range);
    m_gauge->SetValue(0);
    m_gauge->Show();
}

void CStatusDialog::setValue(int value) { m_gauge->SetValue(value); }

void CStatusDialog::setText(const wxString& text) {
    m_statusText->SetLabel(text);
    Layout();
}

bool CStatusDialog::Show(bool show) {
    if (!show)
        m_disabler.reset();
    else if (!m_disabler)
        m_disabler = std::make_unique<wxWindowDisabler>(this);
    const bool changed = CStatusDialogBase::Show(show);
    if (wxTheApp)
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
    return changed;
}

void CStatusDialog::onAbortClicked(wxCommandEvent&) {
    if (m_abortSignal) m_abortSignal->set();
}

wxBEGIN_EVENT_TABLE(CStatusFrame, CStatusFrameBase)
    EVT_PAINT(CStatusFrame::onPaint)
wxEND_EVENT_TABLE()

CStatusFrame::CStatusFrame(wxWindow* parent, bool showGauge, bool abortable)
    : CStatusFrameBase(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(235, 101), 0x8800E) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    setUp(this, showGauge, abortable, m_abortSignal);
}

CStatusFrame::~CStatusFrame() { m_abortSignal.reset(); }

void CStatusFrame::start(int range) {
    m_gauge->SetRange(range);
    m_gauge->SetValue(0);
    m_gauge->Show();
}

void CStatusFrame::setValue(int value) { m_gauge->SetValue(value); }

void CStatusFrame::setText(const wxString& text) {
    m_statusText->SetLabel(text);
    Layout();
}

void CStatusFrame::setBitmap(const wxBitmap& bitmap) {
    m_statusBitmap->SetBitmap(bitmap);
    m_statusBitmap->Show();
    Layout();
}

void CStatusFrame::onAbortClicked(wxCommandEvent&) {
    if (m_abortSignal) m_abortSignal->set();
}

void CStatusFrame::onPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
    const wxSize size = GetSize();
    dc.DrawRectangle(0, 0, size.x, size.y);
}

}  // namespace common::dialog::wx
