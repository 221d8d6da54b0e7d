// DOM events for the program's listeners: one handler per element or document, one sink per event name,
// listeners called oldest first.
#pragma once

#include <map>

#include "html/Html.h"
#include "html/win32/PageBridge.h"
#include "vesk/FrailArray.h"
#include "vesk/GlobalObjFactory.h"

namespace html::win32 {

// Declared only by name, since this header just passes pointers to them; Events.cpp includes the
// full definitions.
class CHtmlElement;
class CHtmlDocument;

// The sink for one event name on one owner. The bridge knows it by number, and it is registered
// for exactly as long as it lives.
class CHtmlEvent : public vesk::CObject {
public:
    // Exactly one owner is set.
    CHtmlEvent(IHtmlElement* element, IHtmlDocument* document, const SPageRef& ref, const vesk::String& name);
    ~CHtmlEvent() override;

    // Added as a frail entry, so callers should hold the listener themselves for as long as they
    // want events.
    void addListener(IHtmlEventListener* listener) { m_listeners.addFrail(listener); }
    bool removeListener(IHtmlEventListener* listener) { return m_listeners.remove(listener); }
    bool hasNoListeners() const { return m_listeners.getCount() == 0; }
    const vesk::String& getName() const { return m_name; }
    int64_t getSinkId() const { return m_sinkId; }
    const SPageRef& ownerRef() const { return m_ref; }

    // Every listener in order; the value of the last one that returned one.
    vesk::P<IScriptObject> invoke();

private:
    vesk::String m_name;
    // With m_document, decides which listener method is called: onDocumentEvent if the document is
    // set, otherwise onElementEvent.
    vesk::P<IHtmlElement> m_element;
    vesk::P<IHtmlDocument> m_document;
    SPageRef m_ref;
    // Stays 0 when there was no bridge to register with.
    int64_t m_sinkId = 0;
    vesk::TFrailArray<IHtmlEventListener> m_listeners;
};

// Obtained through vesk::getGlobal, so all wrappers share one set of handlers.
class CHtmlEventManager : public vesk::CObject {
public:
    // Holds the sinks of one element or document and tells the page when to start and stop sending
    // each event.
    class CEventHandler : public vesk::CObject {
    public:
        CEventHandler(IHtmlElement* element, IHtmlDocument* document, const SPageRef& ref)
            : m_element(vesk::P<IHtmlElement>::share(element)), m_document(vesk::P<IHtmlDocument>::share(document)), m_ref(ref) {}
        // Creates the sink if the name is new, so it never returns null.
        vesk::P<CHtmlEvent> getEvent(const vesk::String& event);
        void addListener(const vesk::String& event, IHtmlEventListener* listener, bool flag);
        void removeListener(const vesk::String& event, IHtmlEventListener* listener, bool flag);
        int32_t getEventCount() const { return int32_t(m_events.size()); }

    private:
        vesk::P<IHtmlElement> m_element;
        vesk::P<IHtmlDocument> m_document;
        SPageRef m_ref;
        // An entry leaves when its last listener is removed through a valid page reference.
        std::map<vesk::String, vesk::P<CHtmlEvent>, vesk::StringLess> m_events;
    };

    void addElementListener(CHtmlElement* element, const vesk::String& event, IHtmlEventListener* listener, bool flag);
    void addDocumentListener(CHtmlDocument* document, const vesk::String& event, IHtmlEventListener* listener,
                             bool flag);
    void removeElementListener(CHtmlElement* element, const vesk::String& event, IHtmlEventListener* listener,
                               bool flag);
    void removeDocumentListener(CHtmlDocument* document, const vesk::String& event, IHtmlEventListener* listener,
                                bool flag);
    // Finds the handler by the element's key attribute and may write that attribute, so even a
    // lookup can change the page and can throw.
    vesk::P<CEventHandler> getHandler(CHtmlElement* element);
    vesk::P<CEventHandler> getHandler(CHtmlDocument* document);
    int32_t getHandlerCount() const { return int32_t(m_handlers.size()); }

    static const char* keyAttribute() { return "tervalon_webctrl_element_evt_id"; }

private:
    // Maps a key to its handler: a UUID for an element, the attribute name itself for a document.
    std::map<vesk::String, vesk::P<CEventHandler>, vesk::StringLess> m_handlers;
};

void createHtmlEventManager(vesk::P<CHtmlEventManager>& out);

}  // namespace html::win32

VESK_DECLARE_GLOBAL(html::win32::CHtmlEventManager)
