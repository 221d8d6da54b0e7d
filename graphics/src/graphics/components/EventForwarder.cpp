/*
 * Hands an event of a registered type to a target handler and remembers its type and id meanwhile,
 * so that the same event coming back is refused.
 */
#include "graphics/components/EventForwarder.h"

namespace graphics::components {

CEventForwarder::CEventForwarder() {
    const wxEventType types[] = {wxEVT_COMMAND_MENU_SELECTED, wxEVT_UPDATE_UI, wxEVT_KEY_UP, wxEVT_KEY_DOWN,
                                 wxEVT_COMMAND_CHECKBOX_CLICKED};
    for (wxEventType type : types) m_types[type] = true;
}

bool CEventForwarder::forward(wxEvent& event, wxEvtHandler* target, bool anyType) {
    if (!target) return false;
    if (!anyType) {
        const auto it = m_types.find(event.GetEventType());
        if (it == m_types.end() || !it->second) return false;
    }
    // Either match is enough: while a key-down with id 5 is under way, a key-down with id 7 is
    // refused too. When idle both fields are 0.
    if (event.GetId() == m_lastId || event.GetEventType() == m_lastType) return false;
    m_lastType = event.GetEventType();
    m_lastId = event.GetId();
    bool handled = false;
    try {
        handled = target->ProcessEvent(event);
    } catch (...) {
        // Without this reset, an exception would leave the type and id blocked for good.
        m_lastType = 0;
        m_lastId = 0;
        throw;
    }
    m_lastType = 0;
    m_lastId = 0;
    return handled;
}

}  // namespace graphics::components
