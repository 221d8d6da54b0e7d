// A text next to the pointer that follows it while it moves over one window; the window forwards its
// mouse events and sets the text whenever what lies under the pointer changes.
#pragma once

#include <wx/event.h>
#include <wx/popupwin.h>
#include <wx/window.h>

#include "vesk/Object.h"

namespace common::components::wx {

class CTrackingToolTip : public vesk::CObject {
public:
    explicit CTrackingToolTip(wxWindow* owner);
    ~CTrackingToolTip() override;

    // Reacts to motion and leave events; the rest are ignored.
    void onMouseMessage(const wxMouseEvent& event);
    void setText(const wxString& text);

    bool isTracking() const { return m_tracking; }
    wxPopupWindow* getPopup() const { return m_popup; }
    int getPositionUpdates() const { return m_positionUpdates; }
    int getTextUpdates() const { return m_textUpdates; }

private:
    void setTracking(bool on);

    wxWindow* m_owner;
    // A pop-up of the owner: it goes with the owner window.
    wxPopupWindow* m_popup = nullptr;
    int m_lastX = 0;
    int m_lastY = 0;
    bool m_tracking = false;
    wxString m_text;
    int m_positionUpdates = 0;
    int m_textUpdates = 0;
};

}  // namespace common::components::wx
