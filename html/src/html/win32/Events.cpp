/*
 * Connects program listeners to page events. The manager finds or creates a handler for an element
 * or document, the handler keeps one CHtmlEvent per event name, and that sink registers itself
 * with the bridge under an id. Adding a listener sends the id to the page with "listen"; when the
 * event fires, dispatchEvent leads to CHtmlEvent::invoke, which calls the listeners. Removing the
 * last listener sends "unlisten" and drops the sink.
 */
#include "html/win32/Events.h"

#include "html/win32/HtmlObjects.h"
#include "vesk/UUID.h"

VESK_DEFINE_GLOBAL(html::win32::CHtmlEventManager, html::win32::createHtmlEventManager)

namespace html::win32 {

void createHtmlEventManager(vesk::P<CHtmlEventManager>& out) { out = vesk::create<CHtmlEventManager>(); }

CHtmlEvent::CHtmlEvent(IHtmlElement* element, IHtmlDocument* document, const SPageRef& ref, const vesk::String& name)
    : m_name(name),
      m_element(vesk::P<IHtmlElement>::share(element)),
      m_document(vesk::P<IHtmlDocument>::share(document)),
      m_ref(ref) {
    // The bridge gets a plain pointer to this object, so the destructor must unregister it.
    // Without a bridge the id stays 0.
    if (m_ref.bridge) m_sinkId = m_ref.bridge->registerSink(this);
}

CHtmlEvent::~CHtmlEvent() {
    if (m_ref.bridge) m_ref.bridge->unregisterSink(m_sinkId);
}

vesk::P<IScriptObject> CHtmlEvent::invoke() {
    // A listener may remove itself or others and so make the handler drop this sink. The extra
    // reference keeps the object and its listener list alive until the loop ends.
    vesk::P<CHtmlEvent> keep = vesk::P<CHtmlEvent>::share(this);
    vesk::P<IScriptObject> result;
    m_listeners.notifyOldestFirst([&](IHtmlEventListener* listener) {
        vesk::P<IHtmlEventListener> held = vesk::P<IHtmlEventListener>::share(listener);
        vesk::P<IScriptObject> value =
            m_document ? listener->onDocumentEvent(m_document.get(), m_name) : listener->onElementEvent(m_element.get(), m_name);
        // A null answer does not overwrite an earlier one: if the first listener returns a value
        // and the second returns null, the first value is the result.
        if (value) result = value;
    });
    return result;
}

vesk::P<IScriptObject> dispatchEvent(CHtmlEvent* sink) { return sink ? sink->invoke() : nullptr; }

vesk::P<CHtmlEvent> CHtmlEventManager::CEventHandler::getEvent(const vesk::String& event) {
    auto found = m_events.find(event);
    if (found != m_events.end()) return found->second;
    vesk::P<CHtmlEvent> sink = vesk::create<CHtmlEvent>(m_element.get(), m_document.get(), m_ref, event);
    // Later calls for the same name get this same sink, so all its listeners share one id.
    m_events[event] = sink;
    return sink;
}

void CHtmlEventManager::CEventHandler::addListener(const vesk::String& event, IHtmlEventListener* listener, bool) {
    vesk::P<CHtmlEvent> sink = getEvent(event);
    sink->addListener(listener);
    if (!m_ref.valid()) return;
    m_ref.bridge->call(&m_ref, "listen",
                       "[" + jsonQuote(event.toStdString()) + "," + std::to_string(sink->getSinkId()) + "]");
}

void CHtmlEventManager::CEventHandler::removeListener(const vesk::String& event, IHtmlEventListener* listener, bool) {
    vesk::P<CHtmlEvent> sink = getEvent(event);
    if (!m_ref.valid()) return;
    sink->removeListener(listener);
    if (!sink->hasNoListeners()) return;
    // The page is told while the sink is still registered. Erasing the entry then drops the map's
    // reference, and the sink unregisters itself once the local one, and that of any running
    // invoke, is gone.
    m_ref.bridge->call(&m_ref, "unlisten",
                       "[" + jsonQuote(event.toStdString()) + "," + std::to_string(sink->getSinkId()) + "]");
    m_events.erase(event);
}

vesk::P<CHtmlEventManager::CEventHandler> CHtmlEventManager::getHandler(CHtmlElement* element) {
    const vesk::String attribute(keyAttribute());
    vesk::String key = element->getAttribute(attribute, vesk::String());
    // The key is kept on the page element itself, so different wrappers of one element reach the
    // same handler. An element seen for the first time gets a new UUID; if writing it throws, no
    // handler is made.
    if (key.isNull() || key.isEmpty()) {
        key = vesk::UUIDText::generate().toString();
        element->setAttribute(attribute, key);
    }
    auto found = m_handlers.find(key);
    if (found != m_handlers.end()) return found->second;
    vesk::P<CEventHandler> handler = vesk::create<CEventHandler>(element, nullptr, element->pageRef());
    m_handlers[key] = handler;
    return handler;
}

vesk::P<CHtmlEventManager::CEventHandler> CHtmlEventManager::getHandler(CHtmlDocument* document) {
    const vesk::String key(keyAttribute());
    auto found = m_handlers.find(key);
    if (found != m_handlers.end()) return found->second;
    vesk::P<CEventHandler> handler = vesk::create<CEventHandler>(nullptr, document, document->pageRef());
    m_handlers[key] = handler;
    return handler;
}

void CHtmlEventManager::addElementListener(CHtmlElement* element, const vesk::String& event,
                                           IHtmlEventListener* listener, bool flag) {
    getHandler(element)->addListener(event, listener, flag);
}

void CHtmlEventManager::addDocumentListener(CHtmlDocument* document, const vesk::String& event,
                                            IHtmlEventListener* listener, bool flag) {
    getHandler(document)->addListener(event, listener, flag);
}

void CHtmlEventManager::removeElementListener(CHtmlElement* element, const vesk::String& event,
                                              IHtmlEventListener* listener, bool flag) {
    getHandler(element)->removeListener(event, listener, flag);
}

void CHtmlEventManager::removeDocumentListener(CHtmlDocument* document, const vesk::String& event,
                                               IHtmlEventListener* listener, bool flag) {
    getHandler(document)->removeListener(event, listener, flag);
}

}  // namespace html::win32
