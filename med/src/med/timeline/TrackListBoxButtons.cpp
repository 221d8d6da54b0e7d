/*
 * Everything here works on the rectangles that layout assigns; until then a button keeps an empty
 * one at the origin. A pointer move picks the hovered button, the next draw paints its highlight
 * over the normal bitmap, and a click passes to the first button that contains the point.
 */
#include "med/timeline/TrackListBoxButtons.h"

#include "med/controls/DynamicRowListBox.h"
#include "med/timeline/TrackListBoxHost.h"

namespace med {

CTrackListBoxButton::CTrackListBoxButton(wxEvtHandler* eventHandler, int commandId, const wxBitmap& bitmap,
                                         const wxBitmap& highlightBitmap)
    : m_eventHandler(eventHandler), m_commandId(commandId), m_bitmap(bitmap), m_highlightBitmap(highlightBitmap) {}

// Both edges count as inside, so at x 70 and width 30 the range is 70 to 100.
bool CTrackListBoxButton::hitTest(const wxPoint& point) {
    return m_rect.x <= point.x && point.x <= m_rect.x + m_rect.width && m_rect.y <= point.y &&
           point.y <= m_rect.y + m_rect.height;
}

void CTrackListBoxButton::draw(wxDC& dc) { dc.DrawBitmap(m_bitmap, m_rect.x, m_rect.y, false); }

void CTrackListBoxButton::drawHighlighted(wxDC& dc) { dc.DrawBitmap(m_highlightBitmap, m_rect.x, m_rect.y, false); }

void CTrackListBoxButton::click() {
    if (!m_eventHandler) return;
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, m_commandId);
    // The event is queued, so its handler runs later and not inside the mouse handling.
    m_eventHandler->AddPendingEvent(event);
}

void CTrackListBoxButtonControls::layout(const wxSize& size) {
    int x = size.GetWidth();
    for (auto& button : m_buttons) {
        const wxSize s = button->getSize();
        // Buttons fill from the right in the order added: at width 200, two 24 pixel buttons
        // without spacing land at 176 and 152.
        button->setRect(wxRect(x - s.GetWidth(), size.GetHeight() - s.GetHeight(), s.GetWidth(), s.GetHeight()));
        x -= s.GetWidth() + m_spacing;
    }
}

void CTrackListBoxButtonControls::draw(wxDC& dc) {
    for (auto& button : m_buttons) button->draw(dc);
    if (m_hovered) m_hovered->drawHighlighted(dc);
}

bool CTrackListBoxButtonControls::updateHover(const wxPoint& point) {
    m_hovered = nullptr;
    for (auto& button : m_buttons)
        if (button->hitTest(point)) {
            m_hovered = button;
            break;
        }
    if (m_trackList) m_trackList->getRowListBox()->Refresh(true);
    return m_hovered != nullptr;
}

void CTrackListBoxButtonControls::click(const wxPoint& point) {
    for (auto& button : m_buttons)
        if (button->hitTest(point)) {
            button->click();
            return;
        }
}

}  // namespace med
