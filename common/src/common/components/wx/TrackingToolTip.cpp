#include "common/components/wx/TrackingToolTip.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "wxutil/Utils.h"

namespace common::components::wx {

CTrackingToolTip::CTrackingToolTip(wxWindow* owner) : m_owner(owner) {
    if (!owner) return;
    m_popup = new wxPopupWindow(owner, wxBORDER_SIMPLE);
    m_popup->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    m_popup->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    // The tip draws its text itself, sized to it: a label that does not resize itself kept the size of
    // the first (empty) text, a dark strip over what the pointer points at.
    m_popup->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_popup->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(m_popup);
        dc.SetBackground(wxBrush(m_popup->GetBackgroundColour()));
        dc.Clear();
        dc.SetFont(m_popup->GetFont());
        dc.SetTextForeground(m_popup->GetForegroundColour());
        dc.DrawText(m_text, 3, 2);
    });
}

CTrackingToolTip::~CTrackingToolTip() = default;

void CTrackingToolTip::setTracking(bool on) {
    m_tracking = on;
    if (m_popup) m_popup->Show(on);
}

void CTrackingToolTip::onMouseMessage(const wxMouseEvent& event) {
    if (!m_popup) return;
    if (event.GetEventType() == wxEVT_LEAVE_WINDOW) {
        setTracking(false);
        return;
    }
    if (event.GetEventType() != wxEVT_MOTION) return;
    if (!m_tracking && !m_text.empty()) setTracking(true);
    const int x = event.GetX(), y = event.GetY();
    if (x == m_lastX && y == m_lastY) return;
    m_lastX = x;
    m_lastY = y;
    const wxPoint screen = m_owner->ClientToScreen(wxPoint(x, y));
    m_popup->Move(screen.x + wxutil::scaleByDPI(10), screen.y - wxutil::scaleByDPI(20));
    ++m_positionUpdates;
}

void CTrackingToolTip::setText(const wxString& text) {
    if (text == m_text) return;
    m_text = text;
    ++m_textUpdates;
    if (m_popup) {
        // As large as the text, whatever the one before.
        m_popup->SetClientSize(m_popup->GetTextExtent(text) + wxSize(6, 4));
        m_popup->Refresh();
    }
    if (text.empty() && m_tracking) setTracking(false);
}

}  // namespace common::components::wx
