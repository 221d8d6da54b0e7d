#include "common/components/wx/TrackingToolTip.h"

#include <wx/settings.h>
#include <wx/sizer.h>

#include "wxutil/Utils.h"

namespace common::components::wx {

CTrackingToolTip::CTrackingToolTip(wxWindow* owner) : m_owner(owner) {
    if (!owner) return;
    m_popup = new wxPopupWindow(owner, wxBORDER_SIMPLE);
    m_popup->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    m_label = new wxStaticText(m_popup, wxID_ANY, wxEmptyString, wxPoint(3, 2), wxDefaultSize, wxST_NO_AUTORESIZE);
    m_label->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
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
    if (m_label) {
        m_label->SetLabel(text);
        // The label does not resize itself: its best size would stay the first text's (an empty strip).
        m_label->InvalidateBestSize();
        const wxSize size = m_label->GetBestSize();
        m_label->SetSize(size);
        m_popup->SetClientSize(size + wxSize(6, 4));
    }
    if (text.empty() && m_tracking) setTracking(false);
}

}  // namespace common::components::wx
