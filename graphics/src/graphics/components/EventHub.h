// Synchronous notification channels: a hub calls its subscribers in the order they subscribed.
#pragma once

#include <wx/event.h>

#include <vector>

#include "graphics/GraphicElement.h"
#include "vesk/Object.h"

namespace graphics::components {

class CNotifyEvent : public wxEvent {
public:
    explicit CNotifyEvent(int id = 0, CGraphicElement* element = nullptr, void* context = nullptr)
        : wxEvent(id, wxEVT_NULL), m_context(context), m_element(element) {}
    wxEvent* Clone() const override { return new CNotifyEvent(*this); }
    void* getContext() const { return m_context; }
    CGraphicElement* getElement() const { return m_element; }

private:
    void* m_context;
    CGraphicElement* m_element;
};

class CEventHubBase : public vesk::CObject {
public:
    using Handler = void (wxEvtHandler::*)(CNotifyEvent&);
    struct Entry {
        Handler handler;
        wxEvtHandler* object;
        int windowId;
    };

    // Hubs without a target handler have nothing to connect.
    void connectEvent() {}
    void addCallback(wxEvtHandler* object, Handler handler) { m_entries.push_back({handler, object, m_windowId}); }
    template <class T>
    void addCallback(T* object, void (T::*handler)(CNotifyEvent&)) {
        addCallback(static_cast<wxEvtHandler*>(object), static_cast<Handler>(handler));
    }
    void removeCallbacks(wxEvtHandler* object) {
        std::erase_if(m_entries, [object](const Entry& e) { return e.object == object; });
    }
    void dispatch(CNotifyEvent& event) {
        const std::vector<Entry> entries = m_entries;  // a callback may unsubscribe
        for (const Entry& e : entries)
            if (e.handler && e.object && (e.windowId == -1 || e.windowId == event.GetId())) (e.object->*e.handler)(event);
    }
    size_t getCallbackCount() const { return m_entries.size(); }

protected:
    int m_windowId = -1;

private:
    std::vector<Entry> m_entries;
};

class CEventHub : public CEventHubBase {};

class CCustomEventHub : public CEventHub {};

}  // namespace graphics::components
