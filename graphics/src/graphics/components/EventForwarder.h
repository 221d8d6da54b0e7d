// Passes chosen wx events on to another handler, once: an event of the type or id being forwarded
// that comes back while the target still works on it is not sent round again.
#pragma once

#include <wx/event.h>

#include <map>

namespace graphics::components {

class CEventForwarder {
public:
    CEventForwarder();

    // Whether the target handled the event. Events with id 0 are never forwarded.
    bool forward(wxEvent& event, wxEvtHandler* target, bool anyType = false);

private:
    wxEventType m_lastType = 0;
    int m_lastId = 0;
    std::map<wxEventType, bool> m_types;
};

}  // namespace graphics::components
