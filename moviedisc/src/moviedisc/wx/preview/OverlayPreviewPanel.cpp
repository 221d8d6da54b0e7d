/*
 * Puts a layer of controls over the preview picture, fades it in and out with the pointer and
 * passes mouse input to it. Mouse handlers turn window coordinates into border-free ones and hand
 * them to the overlay; drawing asks currentAlpha how strongly to paint that same overlay. Both
 * sides run under m_overlaySection, which is recursive because drawOverlay calls currentAlpha with
 * the lock already held. Clicks come back as control events through ProcessEvent, where the close
 * id is passed to the listener.
 */
#include "moviedisc/wx/preview/OverlayPreviewPanel.h"

#include <algorithm>
#include <cmath>

#include "moviedisc/wx/preview/Scale.h"

namespace moviedisc::wx::preview {

// The table chains to that of CwxPreviewPanel, so entries of the base class stay in force. Size,
// enter and leave are handled by overriding virtual methods and need no entry here.
wxBEGIN_EVENT_TABLE(CwxOverlayPreviewPanel, CwxPreviewPanel) EVT_LEFT_DOWN(CwxOverlayPreviewPanel::onLeftDown)
    EVT_LEFT_UP(CwxOverlayPreviewPanel::onLeftUp) EVT_MOTION(CwxOverlayPreviewPanel::onMouseMotion) wxEND_EVENT_TABLE()

        CwxOverlayPreviewPanel::CwxOverlayPreviewPanel(wxWindow* parent, int id)
    : CwxPreviewPanel(parent, id), m_overlay(adopt(new CControlOverlay())) {}

// The thread has to end here: once this body is left, the overlay and its mutex are destroyed and
// virtual calls no longer reach this class.
CwxOverlayPreviewPanel::~CwxOverlayPreviewPanel() { stopThread(); }

void CwxOverlayPreviewPanel::setControlsAlwaysVisible(bool on) {
    std::lock_guard<std::recursive_mutex> lock(m_overlaySection);
    m_alwaysVisible = on;
}

int CwxOverlayPreviewPanel::currentAlpha() {
    std::lock_guard<std::recursive_mutex> lock(m_overlaySection);
    // Controls that are always visible, or a stopped preview, skip the fade and get the full 255.
    if (!m_alwaysVisible && !isStopped()) {
        if (m_fading) {
            // 50 ticks into a fade d is 0.25: alpha is 63 when the pointer has entered (63.75
            // truncated) and 191 when it has left (0.75 * 255 = 191.25).
            const double d = double(tickCount() - m_fadeStart) / kFadeLength;
            if (d >= 1) {
                // A fade ends only when someone asks for the alpha after its time is up; until
                // then isFading() stays true.
                m_fading = false;
            } else {
                return int(std::trunc((m_pointerInside ? d : 1 - d) * 255));
            }
        }
        // -1 means "do not draw", unlike the 0 that the last moments of a fade-out can give.
        if (!m_pointerInside) return -1;
    }
    return 255;
}

void CwxOverlayPreviewPanel::drawOverlay(wxDC& dc, const wxRect& area) {
    std::lock_guard<std::recursive_mutex> lock(m_overlaySection);
    const int alpha = currentAlpha();
    if (alpha < 0) return;
    // Only the size of the area is used, so the DC's origin must already be at the area's corner;
    // drawMessage moves the origin itself.
    m_overlay->draw(wxRect(0, 0, area.width, area.height), dc, alpha);
}

void CwxOverlayPreviewPanel::drawMessage(wxDC& dc, const wxRect& area) {
    CwxPreviewPanel::drawMessage(dc, area);
    std::lock_guard<std::recursive_mutex> lock(m_overlaySection);
    // The two cases in which currentAlpha would give 255, hence the fixed alpha below.
    if (!m_alwaysVisible && !isStopped()) return;
    wxCoord ox = 0, oy = 0;
    dc.GetDeviceOrigin(&ox, &oy);
    // Added to the origin found, not set absolutely: an origin of 10 and an area.x of 2 give 12.
    // It is put back afterwards because the DC belongs to the caller.
    dc.SetDeviceOrigin(ox + area.x, oy + area.y);
    m_overlay->draw(wxRect(0, 0, area.width, area.height), dc, 255);
    dc.SetDeviceOrigin(ox, oy);
}

void CwxOverlayPreviewPanel::onMouseEnterLeave(wxMouseEvent& event) {
    CwxPreviewPanel::onMouseEnterLeave(event);
    const bool inside = event.GetEventType() == wxEVT_ENTER_WINDOW;
    std::lock_guard<std::recursive_mutex> lock(m_overlaySection);
    // A repeated enter or leave must not restart a fade that is under way.
    if (inside != m_pointerInside) {
        m_fadeStart = tickCount();
        m_fading = true;
        m_pointerInside = inside;
    }
    // A point outside the inner area lets the controls drop their hover state, since no further
    // motion events arrive.
    if (!inside) m_overlay->onMouseMove(innerArea(), wxPoint(-1, -1), true);
}

wxRect CwxOverlayPreviewPanel::innerArea() const {
    const wxSize size = windowSize();
    const int border = m_border;
    // The border goes off both sides: 640 x 360 with a border of 2 gives 636 x 356. The origin is
    // 0, 0, so points must go through innerPoint to match.
    return wxRect(0, 0, size.x - 2 * border, size.y - 2 * border);
}

wxPoint CwxOverlayPreviewPanel::innerPoint(const wxPoint& point) const {
    const int border = m_border;
    return wxPoint(point.x - border, point.y - border);
}

void CwxOverlayPreviewPanel::refreshWhenIdle() {
    // Without a playback thread nothing else would show the changed control; false leaves the
    // background unerased, which avoids flicker.
    if (!hasPlaybackThread()) Refresh(false);
}

void CwxOverlayPreviewPanel::onLeftDown(wxMouseEvent& event) {
    {
        // The inner block releases the lock before the refresh and the remaining event handling.
        std::lock_guard<std::recursive_mutex> lock(m_overlaySection);
        m_overlay->onLeftDown(innerArea(), innerPoint(event.GetPosition()));
    }
    refreshWhenIdle();
    // Lets further handlers and the window's default processing, such as taking the focus on a
    // click, still run.
    event.Skip();
}

void CwxOverlayPreviewPanel::onLeftUp(wxMouseEvent& event) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_overlaySection);
        m_overlay->onLeftUp(innerArea(), innerPoint(event.GetPosition()));
    }
    refreshWhenIdle();
    event.Skip();
}

void CwxOverlayPreviewPanel::onMouseMotion(wxMouseEvent& event) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_overlaySection);
        m_overlay->onMouseMove(innerArea(), innerPoint(event.GetPosition()), true);
    }
    refreshWhenIdle();
    event.Skip();
}

void CwxOverlayPreviewPanel::setCloseButton(const vesk::P<IControl>& button) {
    std::lock_guard<std::recursive_mutex> lock(m_overlaySection);
    // Only remembers the button so that onSize can place it: it must also be added to the overlay
    // to be drawn, and it is not moved before the next size event.
    m_closeButton = button;
}

void CwxOverlayPreviewPanel::onSize(wxSizeEvent& event) {
    CwxPreviewPanel::onSize(event);
    m_lastSize = event.GetSize();
    std::lock_guard<std::recursive_mutex> lock(m_overlaySection);
    if (m_closeButton) {
        wxBitmap* picture = vesk::getGlobal<CSkinManager>()->getBitmap("closetomin.png");
        // Keeps 20 pixels to the right and bottom edges: a 32 x 32 picture in an 800 x 600 panel
        // goes to (748, 548), which the control reads as pixel offsets.
        const double position[2] = {double(m_lastSize.x - picture->GetWidth() - 20),
                                    double(m_lastSize.y - picture->GetHeight() - 20)};
        m_closeButton->setPosition(position);
    }
}

bool CwxOverlayPreviewPanel::ProcessEvent(wxEvent& event) {
    if (event.GetId() == CwxControlEvent::kId) {
        // Another event could carry the same id, so the cast decides whether this is a control
        // event.
        auto* control = dynamic_cast<CwxControlEvent*>(&event);
        if (control && control->getControlId() == kCloseId) {
            // The close event counts as handled even without a listener; events of other controls
            // go on to the base class.
            if (m_closeListener) m_closeListener->onClose(this);
            return true;
        }
    }
    return CwxPreviewPanel::ProcessEvent(event);
}

}  // namespace moviedisc::wx::preview
