// Synchronous notification channels: a hub calls its subscribers in the order they subscribed.
// A hub with a target handler is also fed by the target's wx events of the hub's types, through
// its connector.
#pragma once

#include <wx/event.h>
#include <wx/weakref.h>

#include <map>
#include <memory>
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

class CEventHubBase;

// Receives the target's events for its hub. Destroying it takes its connections off the target.
class CHubConnector : public wxEvtHandler {
public:
    explicit CHubConnector(CEventHubBase* hub) : m_hub(hub) {}
    void onEvent(wxEvent& event);

private:
    CEventHubBase* m_hub;
};

class CEventHubBase : public vesk::CObject {
public:
    using Handler = void (wxEvtHandler::*)(CNotifyEvent&);
    struct Entry {
        Handler handler;
        wxEvtHandler* object;
        int windowId;
    };

    // No target: fed only by dispatch.
    CEventHubBase() : m_connector(std::make_unique<CHubConnector>(this)) {}
    CEventHubBase(wxEvtHandler* target, int windowId, std::vector<wxEventType> eventTypes)
        : m_target(target), m_eventTypes(std::move(eventTypes)), m_windowId(windowId),
          m_connector(std::make_unique<CHubConnector>(this)) {}
    CEventHubBase(const CEventHubBase&) = delete;
    CEventHubBase& operator=(const CEventHubBase&) = delete;

    // Connects the connector to the target once for the hub's window id, for each of its event types.
    void connectEvent() {
        wxEvtHandler* target = m_target.get();
        if (!target || m_connectedIds[m_windowId]) return;
        for (wxEventType type : m_eventTypes)
            target->Connect(m_windowId, type, wxEventHandler(CHubConnector::onEvent), nullptr, m_connector.get());
        m_connectedIds[m_windowId] = true;
    }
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
    int getWindowId() const { return m_windowId; }
    wxEvtHandler* getTarget() const { return m_target.get(); }

private:
    // Weak: the target window may go before the hub.
    wxWeakRef<wxEvtHandler> m_target;
    std::vector<Entry> m_entries;
    std::vector<wxEventType> m_eventTypes;
    int m_windowId = -1;
    std::map<int, bool> m_connectedIds;
    std::unique_ptr<CHubConnector> m_connector;
};

inline void CHubConnector::onEvent(wxEvent& event) {
    // The hub only listens: the target's own handlers still see the event.
    event.Skip();
    if (auto* notify = dynamic_cast<CNotifyEvent*>(&event)) {
        m_hub->dispatch(*notify);
        return;
    }
    CNotifyEvent forwarded(event.GetId());
    m_hub->dispatch(forwarded);
}

class CEventHub : public CEventHubBase {
public:
    using CEventHubBase::CEventHubBase;
};

// Made with no target and no event types.
class CCustomEventHub : public CEventHub {
public:
    CCustomEventHub() = default;
};

}  // namespace graphics::components
