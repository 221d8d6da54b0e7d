/*
 * Turns calls on document, element, script and mouse event wrappers into operations on a page, and
 * the page's answers into values or further wrappers. Requests pass through CPageObject::op as an
 * operation name and a JSON array of arguments, and come back as a variant. The typed helpers
 * check that variant and use a fallback when it does not fit, while answers that stand for page
 * objects go through wrap. Listener registration is handed to the global CHtmlEventManager
 * instead. Failed reads give a fallback, null or an empty enumeration, but attribute changes and
 * mouse event reads throw.
 */
#include <initializer_list>

#include "html/win32/Events.h"
#include "html/win32/HtmlObjects.h"
#include "vesk/Array.h"
#include "vesk/Exception.h"
#include "vesk/StringFormat.h"

namespace html::win32 {

namespace {

// Joins items that are already JSON text, so strings must go through q first. A size above 1 means
// something follows the opening bracket and a comma is due: the items "a" and true give
// ["a",true], and no items give [].
std::string list(std::initializer_list<std::string> items) {
    std::string out = "[";
    for (const std::string& item : items) {
        if (out.size() > 1) out += ",";
        out += item;
    }
    return out + "]";
}

std::string q(const char* text) { return jsonQuote(text); }
// A null string is sent as an empty JSON string, so the page sees no difference between null and
// empty.
std::string q(const vesk::String& text) { return jsonQuote(text.isNull() ? std::string() : text.toStdString()); }

// The enumeration runs over a newly built array, so it is a snapshot: elements added to the page
// later do not appear in it.
vesk::P<vesk::IEnum> enumOf(const std::vector<vesk::P<vesk::IBase>>& items) {
    vesk::P<vesk::IArray> array = vesk::createArray();
    for (const auto& item : items) array->add(item.get());
    return array->getEnum();
}

// Gives failing getters something to return that callers can loop over without a null test.
vesk::P<vesk::IEnum> emptyEnum() { return vesk::createArray()->getEnum(); }

}  // namespace

// ---- CPageObject

vesk::P<vesk::IVariant> CPageObject::op(const std::string& name, const std::string& args, bool* ok) const {
    // The flag is cleared before the reference is checked, so the early return reads as a failure
    // even if the caller's variable held true.
    if (ok) *ok = false;
    if (!m_ref.valid()) return nullptr;
    return m_ref.bridge->call(&m_ref, name, args, ok);
}

// Success needs both a completed call and a string answer. An empty string from the page is a
// success with ok set, while a number or a null answer yields the fallback with ok cleared;
// getHref relies on that difference.
vesk::String CPageObject::getText(const char* property, const vesk::String& fallback, bool* ok) const {
    bool done = false;
    vesk::P<vesk::IVariant> value = op("get", list({q(property)}), &done);
    auto* text = value ? vesk::dynamicCast<vesk::CVariantString>(value.get()) : nullptr;
    if (ok) *ok = done && text;
    return done && text ? text->getValue() : fallback;
}

// valueJson is inserted as it is, so callers pass q(text) for strings and the bare words true or
// false for flags.
bool CPageObject::setProperty(const char* property, const std::string& valueJson) const {
    bool ok = false;
    op("set", list({q(property), valueJson}), &ok);
    return ok;
}

bool CPageObject::invoke(const char* method, const std::string& argsJson) const {
    bool ok = false;
    // argsJson is the inside of an argument list, without brackets. "id","x" for setAttribute
    // becomes ["setAttribute","id","x"], and an empty string for blur becomes ["blur"], with no
    // stray comma.
    op("invoke", "[" + q(method) + (argsJson.empty() ? "" : "," + argsJson) + "]", &ok);
    return ok;
}

// A failed call, an answer that is not a boolean and a real false all come back as false, so use
// this only where false is an acceptable default.
bool CPageObject::getFlag(const char* property) const {
    bool ok = false;
    vesk::P<vesk::IVariant> value = op("get", list({q(property)}), &ok);
    auto* flag = value ? vesk::dynamicCast<vesk::CVariantBoolean>(value.get()) : nullptr;
    return ok && flag && flag->getValue();
}

// Reads both numbers in one operation and is all or nothing. A wrong count, an item that is not an
// integer or a value that does not fit 32 bits returns the whole failure pair, so a good width is
// never combined with a made-up height.
CPair CPageObject::pair(const char* a, const char* b, CPair failure, bool measured) const {
    bool ok = false;
    vesk::P<vesk::IVariant> value = op("pair", list({q(a), q(b), measured ? "true" : "false"}), &ok);
    auto* array = value ? vesk::dynamicCast<vesk::CVariantArray>(value.get()) : nullptr;
    if (!ok || !array || array->getCount() != 2) return failure;
    auto number = [&](int32_t i, bool& good) -> int32_t {
        vesk::P<vesk::IVariant> item = array->get(i);
        if (auto* small = item ? vesk::dynamicCast<vesk::CVariantInt32>(item.get()) : nullptr) return small->getValue();
        // A 64-bit answer is accepted only if narrowing keeps its value: 300 passes, while
        // 3000000000 lies above INT32_MAX (2147483647), falls through and clears good.
        if (auto* big = item ? vesk::dynamicCast<vesk::CVariantInt64>(item.get()) : nullptr)
            if (big->getValue() >= INT32_MIN && big->getValue() <= INT32_MAX) return int32_t(big->getValue());
        good = false;
        return 0;
    };
    bool good = true;
    // Both reads share one flag, which is tested only after the second, so a failure in either is
    // caught. The braces guarantee that item 0 is read before item 1.
    CPair result{number(0, good), number(1, good)};
    return good ? result : failure;
}

// Needs only a bridge, not a valid reference as op does. The bridge chooses the wrapper's class
// from the page's answer, so callers must still test for the interface they want.
vesk::P<IScriptObject> CPageObject::wrap(vesk::IVariant* value) const {
    return m_ref.bridge ? m_ref.bridge->fromPage(value) : nullptr;
}

// Returns null for a null object or one that is not a page wrapper. The result points into the
// wrapper, so the caller has to keep the object held for as long as it uses the reference.
const SPageRef* pageRefOf(IScriptObject* object) {
    auto* page = object ? dynamic_cast<CPageObject*>(object) : nullptr;
    return page ? &page->pageRef() : nullptr;
}

// ---- the wrappers by kind

vesk::P<IHtmlElement> createHtmlElement(const SPageRef& ref, const std::string& tag) {
    const vesk::String name = vesk::String::fromStdString(tag);
    if (name.isEmpty() || !ref.valid()) return nullptr;
    // Tags are compared without regard to case, so INPUT and input both give a CHtmlInputElement.
    // A tag with no class of its own, such as div, ends up as a plain CHtmlElement, while an empty
    // tag or an invalid reference has already returned null.
    auto is = [&](const char* kind) { return name->equalsIgnoreCase(kind, 0); };
    if (is("input")) return vesk::create<CHtmlInputElement>(ref);
    if (is("body")) return vesk::create<CHtmlBodyElement>(ref);
    if (is("button")) return vesk::create<CHtmlButtonElement>(ref);
    if (is("a")) return vesk::create<CHtmlAnchorElement>(ref);
    if (is("textarea")) return vesk::create<CHtmlTextAreaElement>(ref);
    if (is("head")) return vesk::create<CHtmlHeadElement>(ref);
    if (is("script")) return vesk::create<CHtmlScriptElement>(ref);
    return vesk::create<CHtmlElement>(ref);
}

// Makes the same choice as createHtmlElement but hands it out as IScriptObject, like the other
// make functions; null passes through.
vesk::P<IScriptObject> makeElementWrapper(const SPageRef& ref, const std::string& tag) {
    return createHtmlElement(ref, tag);
}
// This maker and the two below do not test the reference, unlike the one for elements. An invalid
// reference still gives a wrapper, whose operations then fail in op.
vesk::P<IScriptObject> makeMouseEventWrapper(const SPageRef& ref) { return vesk::create<CHtmlMouseEvent>(ref); }
vesk::P<IScriptObject> makeDocumentWrapper(const SPageRef& ref) { return vesk::create<CHtmlDocument>(ref); }
vesk::P<IScriptObject> makeScriptWrapper(const SPageRef& ref) { return vesk::create<CHtmlScript>(ref); }

// ---- CHtmlElement

void CHtmlElement::blur() { invoke("blur"); }
void CHtmlElement::focus() { invoke("focus"); }

void CHtmlElement::insertAdjacentHtml(int32_t position, const vesk::String& html) {
    static const char* const where[] = {"beforeBegin", "afterBegin", "beforeEnd", "afterEnd"};
    // The position indexes the table, so 2 means beforeEnd. Anything outside 0 to 3, such as -1 or
    // 7, falls back to afterBegin rather than reading past the array.
    const char* place = position >= 0 && position <= 3 ? where[position] : "afterBegin";
    invoke("insertAdjacentHTML", q(place) + "," + q(html));
}

vesk::P<vesk::IEnum> CHtmlElement::getAttributeNames() {
    bool ok = false;
    vesk::P<vesk::IVariant> value = op("names", "[]", &ok);
    auto* array = value ? vesk::dynamicCast<vesk::CVariantArray>(value.get()) : nullptr;
    std::vector<vesk::P<vesk::IBase>> names;
    // The string object inside each variant is put in the list, not the variant, so the
    // enumeration yields plain strings. Items that are not strings are skipped, and a failed call
    // leaves the list empty.
    if (ok && array)
        array->forEach([&](vesk::IBase* item) {
            if (auto* text = vesk::dynamicCast<vesk::CVariantString>(item))
                names.push_back(vesk::P<vesk::IBase>::share(text->getValue().get()));
        });
    return enumOf(names);
}

bool CHtmlElement::hasAttribute(const vesk::String& name) {
    bool ok = false;
    vesk::P<vesk::IVariant> value = op("hasAttr", list({q(name)}), &ok);
    auto* flag = value ? vesk::dynamicCast<vesk::CVariantBoolean>(value.get()) : nullptr;
    return ok && flag && flag->getValue();
}

// The default covers a failed call as well as an answer that is not a string.
// CHtmlEventManager::getHandler passes a null String here to recognise an element that has no key
// yet.
vesk::String CHtmlElement::getAttribute(const vesk::String& name, const vesk::String& defaultValue) {
    bool ok = false;
    vesk::P<vesk::IVariant> value = op("attr", list({q(name)}), &ok);
    auto* text = value ? vesk::dynamicCast<vesk::CVariantString>(value.get()) : nullptr;
    return ok && text ? text->getValue() : defaultValue;
}

void CHtmlElement::removeAttribute(const vesk::String& name) {
    if (!invoke("removeAttribute", q(name)))
        throw vesk::CException((vesk::CStringFormat(vesk::String("Fail to remove attribute '%s'")) % name).toString(),
                               vesk::String());
}

void CHtmlElement::setAttribute(const vesk::String& name, const vesk::String& value) {
    // Attribute changes report failure by throwing, where setters such as setId ignore it.
    // CHtmlEventManager::getHandler depends on this: if the key cannot be written to the element,
    // no handler is stored under it.
    if (!invoke("setAttribute", q(name) + "," + q(value)))
        throw vesk::CException(
            (vesk::CStringFormat(vesk::String("Fail to set attribute '%s' with '%s'")) % name % value).toString(),
            vesk::String());
}

void CHtmlElement::setBooleanAttribute(const vesk::String& name, bool value) {
    // HTML reads a boolean attribute by its presence, not its value. True therefore writes the
    // name as its own value, as in checked="checked", and false removes the attribute, since
    // writing "false" would leave it switched on.
    const bool ok = value ? invoke("setAttribute", q(name) + "," + q(name)) : invoke("removeAttribute", q(name));
    if (!ok)
        throw vesk::CException((vesk::CStringFormat(vesk::String("Fail to set attribute '%s' with '%s'")) % name %
                                vesk::String(value ? "true" : "false"))
                                   .toString(),
                               vesk::String());
}

void CHtmlElement::appendChild(IHtmlElement* child) {
    // The child is named to the page by its page and handle, so only page wrappers can be
    // appended. A null child, a foreign implementation or an invalid reference is ignored, and a
    // refusal by the page is not reported either.
    const SPageRef* ref = pageRefOf(child);
    if (!ref || !ref->valid()) return;
    op("append", list({q(ref->page.c_str()), std::to_string(ref->handle)}));
}

// The fallback must be empty rather than null, because getChildrenByTagName calls through the
// result without testing it.
vesk::String CHtmlElement::getTagName() { return getText("tagName", vesk::String::makeEmpty()); }
void CHtmlElement::setInnerText(const vesk::String& text) { setProperty("innerText", q(text)); }
vesk::String CHtmlElement::getInnerText() { return getText("innerText", vesk::String()); }
void CHtmlElement::setInnerHtml(const vesk::String& html) { setProperty("innerHTML", q(html)); }
vesk::String CHtmlElement::getInnerHtml() { return getText("innerHTML", vesk::String()); }
vesk::String CHtmlElement::getId() { return getText("id", vesk::String::makeEmpty()); }
void CHtmlElement::setId(const vesk::String& id) { setProperty("id", q(id)); }
// The two offset getters pass measured as true and report failure as -1, -1. The scroll and client
// getters leave it off and report 0, 0, which can also be a real reading.
CPair CHtmlElement::getOffsetSize() { return pair("offsetWidth", "offsetHeight", {-1, -1}, true); }
CPair CHtmlElement::getOffsetPosition() { return pair("offsetLeft", "offsetTop", {-1, -1}, true); }
CPair CHtmlElement::getScrollSize() { return pair("scrollWidth", "scrollHeight", {0, 0}); }
CPair CHtmlElement::getScrollPosition() { return pair("scrollLeft", "scrollTop", {0, 0}); }
CPair CHtmlElement::getClientSize() { return pair("clientWidth", "clientHeight", {0, 0}); }
CPair CHtmlElement::getClientPosition() { return pair("clientLeft", "clientTop", {0, 0}); }

vesk::P<vesk::IEnum> CHtmlElement::getChildren() {
    bool ok = false;
    vesk::P<vesk::IVariant> value = op("items", list({q("children")}), &ok);
    auto* array = value ? vesk::dynamicCast<vesk::CVariantArray>(value.get()) : nullptr;
    if (!ok || !array) return emptyEnum();
    std::vector<vesk::P<vesk::IBase>> children;
    // One child that cannot be wrapped, or that is no IHtmlElement, empties the whole result: if
    // the second of three fails, the caller gets none, not two. Code that counts or indexes
    // children thus never sees a list with gaps.
    bool whole = true;
    array->forEach([&](vesk::IBase* item) {
        vesk::P<IScriptObject> child = wrap(vesk::dynamicCast<vesk::IVariant>(item));
        if (!child || !vesk::dynamicCast<IHtmlElement>(child.get())) whole = false;
        else children.push_back(child);
    });
    return whole ? enumOf(children) : emptyEnum();
}

vesk::P<vesk::IEnum> CHtmlElement::getChildrenByTagName(const vesk::String& tag) {
    // Filters the direct children only; deeper descendants are not searched. It inherits the
    // all-or-nothing rule of getChildren, and asks the page for the tag name of each child, so the
    // cost grows with their number.
    vesk::P<vesk::IEnum> all = getChildren();
    std::vector<vesk::P<vesk::IBase>> found;
    while (all->hasMore()) {
        vesk::P<vesk::IBase> item = all->next();
        auto* element = vesk::dynamicCast<IHtmlElement>(item.get());
        if (element && element->getTagName()->equalsIgnoreCase(tag.get(), 0)) found.push_back(item);
    }
    return enumOf(found);
}

void CHtmlElement::fireEvent(const vesk::String& name) { op("fire", list({q(name)})); }

void CHtmlElement::addEventListener(const vesk::String& event, IHtmlEventListener* listener, bool flag) {
    // Nothing is stored in this wrapper. The manager finds its handler by an attribute on the page
    // element, so a listener added through one wrapper can be removed through another wrapper of
    // the same element.
    vesk::getGlobal<CHtmlEventManager>()->addElementListener(this, event, listener, flag);
}

void CHtmlElement::removeEventListener(const vesk::String& event, IHtmlEventListener* listener, bool flag) {
    vesk::getGlobal<CHtmlEventManager>()->removeElementListener(this, event, listener, flag);
}

// ---- kinds

bool CHtmlInputElement::isChecked() { return getFlag("checked"); }
void CHtmlInputElement::setChecked(bool checked) {
    // Both the attribute and the live property are written, because in HTML the attribute gives
    // only the default state and no longer moves the box once the user has changed it. If the
    // attribute write throws, the property stays untouched.
    setBooleanAttribute(vesk::String("checked"), checked);
    setProperty("checked", checked ? "true" : "false");
}
void CHtmlInputElement::setDisabled(bool disabled) { setProperty("disabled", disabled ? "true" : "false"); }
bool CHtmlInputElement::isDisabled() { return getFlag("disabled"); }
// The fallback matches HTML, where an input without a type is a text field.
vesk::String CHtmlInputElement::getType() { return getText("type", vesk::String("text")); }
void CHtmlInputElement::setType(const vesk::String& type) { setProperty("type", q(type)); }
vesk::String CHtmlInputElement::getValue() { return getText("value", vesk::String()); }
void CHtmlInputElement::setValue(const vesk::String& value) { setProperty("value", q(value)); }
void CHtmlInputElement::click() { invoke("click"); }
void CHtmlInputElement::select() { invoke("select"); }

void CHtmlButtonElement::setDisabled(bool disabled) { setProperty("disabled", disabled ? "true" : "false"); }
bool CHtmlButtonElement::isDisabled() { return getFlag("disabled"); }

vesk::P<vesk::IURI> CHtmlAnchorElement::getHref() {
    bool ok = false;
    vesk::String href = getText("href", vesk::String(), &ok);
    if (!ok) return nullptr;
    // Parsing can throw on text that is no valid address. That is turned into null, the same
    // answer as for a missing href, so callers have one case to handle.
    try {
        return vesk::create<vesk::CURI>(href);
    } catch (...) {
        return nullptr;
    }
}
void CHtmlAnchorElement::setHref(const vesk::IURI& href) { setProperty("href", q(href.toString())); }
vesk::String CHtmlAnchorElement::getTarget() { return getText("target", vesk::String::makeEmpty()); }
void CHtmlAnchorElement::setTarget(const vesk::String& target) { setProperty("target", q(target)); }

void CHtmlTextAreaElement::setDisabled(bool disabled) { setProperty("disabled", disabled ? "true" : "false"); }
bool CHtmlTextAreaElement::isDisabled() { return getFlag("disabled"); }
vesk::String CHtmlTextAreaElement::getType() { return getText("type", vesk::String("text")); }
vesk::String CHtmlTextAreaElement::getValue() { return getText("value", vesk::String()); }
void CHtmlTextAreaElement::setValue(const vesk::String& value) { setProperty("value", q(value)); }
void CHtmlTextAreaElement::select() { invoke("select"); }

void CHtmlScriptElement::setText(const vesk::String& text) { setProperty("text", q(text)); }
// The qualified name is needed: the getText without arguments declared in this class hides the
// inherited one that takes a property name.
vesk::String CHtmlScriptElement::getText() { return CPageObject::getText("text", vesk::String::makeEmpty()); }
void CHtmlScriptElement::setType(const vesk::String& type) { setProperty("type", q(type)); }
vesk::String CHtmlScriptElement::getType() { return CPageObject::getText("type", vesk::String::makeEmpty()); }

// ---- scripts

vesk::P<IScriptMethod> CHtmlScript::getMethod(const vesk::String& name) {
    // A hit returns the method bound to the owner found the first time, without asking the page
    // again. Failures are not stored, so a function that the page defines later can still be found
    // by a new call.
    auto cached = m_methods.find(name);
    if (cached != m_methods.end()) return cached->second;
    if (name.isEmpty()) return nullptr;
    bool ok = false;
    // The page resolves the full dotted name to the object on which the method will be invoked. If
    // that answer is not a page object there is nothing to bind to, and the result is null.
    vesk::P<vesk::IVariant> owner = op("resolve", list({q(name)}), &ok);
    vesk::P<IScriptObject> wrapped = ok ? wrap(owner.get()) : nullptr;
    const SPageRef* ref = pageRefOf(wrapped.get());
    if (!ref) return nullptr;
    const std::string full = name.toStdString();
    // Only the part after the last dot is invoked on the owner. For "app.ui.show" the last dot is
    // at index 6, so the part is "show"; a name without a dot is used whole.
    const size_t dot = full.rfind('.');
    vesk::String part = vesk::String::fromStdString(dot == std::string::npos ? full : full.substr(dot + 1));
    vesk::P<IScriptMethod> method = vesk::create<CHtmlScriptMethod>(*ref, part, name);
    m_methods[name] = method;
    return method;
}

vesk::P<IScriptObject> CHtmlScript::call(const vesk::String& name, CScriptArgs* args) {
    vesk::P<IScriptMethod> method = getMethod(name);
    return method ? method->call(args) : nullptr;
}

vesk::P<IScriptObject> CHtmlScriptMethod::call(CScriptArgs* args) {
    // The method name comes first and the converted arguments follow in order, so "show" with 1
    // and 2 sends ["show",1,2]. Null args count as no arguments. A null return can mean a failed
    // call or a result that wrap could not turn into an object.
    std::string text = "[" + q(m_part);
    const int32_t n = args ? args->getCount() : 0;
    for (int32_t i = 0; i < n; ++i) text += "," + toPageJson(args->get(i).get());
    text += "]";
    bool ok = false;
    vesk::P<vesk::IVariant> result = op("invoke", text, &ok);
    return ok ? wrap(result.get()) : nullptr;
}

// ---- the document

vesk::String CHtmlDocument::getTitle() { return getText("title", vesk::String::makeEmpty()); }

vesk::P<IHtmlElement> CHtmlDocument::createElement(const vesk::String& tag) {
    bool ok = false;
    vesk::P<vesk::IVariant> value = op("invoke", list({q("createElement"), q(tag)}), &ok);
    // The answer has to pass two tests: wrap must produce an object, and that object must
    // implement IHtmlElement. Failing either gives null.
    vesk::P<IScriptObject> element = ok ? wrap(value.get()) : nullptr;
    return vesk::P<IHtmlElement>::share(element ? vesk::dynamicCast<IHtmlElement>(element.get()) : nullptr);
}

vesk::P<IHtmlScript> CHtmlDocument::getScript() {
    bool ok = false;
    // In the DOM, defaultView is the window that shows the document, and scripts are reached
    // through it. A document without a window gives null here.
    vesk::P<vesk::IVariant> value = op("get", list({q("defaultView")}), &ok);
    vesk::P<IScriptObject> script = ok ? wrap(value.get()) : nullptr;
    return vesk::P<IHtmlScript>::share(script ? vesk::dynamicCast<IHtmlScript>(script.get()) : nullptr);
}

vesk::P<IHtmlHeadElement> CHtmlDocument::getHead() {
    vesk::P<IHtmlElement> head = getElementByTagName(vesk::String("head"));
    return vesk::P<IHtmlHeadElement>::share(head ? vesk::dynamicCast<IHtmlHeadElement>(head.get()) : nullptr);
}

vesk::P<IHtmlBodyElement> CHtmlDocument::getBody() {
    bool ok = false;
    vesk::P<vesk::IVariant> value = op("get", list({q("body")}), &ok);
    vesk::P<IScriptObject> body = ok ? wrap(value.get()) : nullptr;
    // A frameset is no body; nor is a button, which shares the interface.
    if (!body || dynamic_cast<CHtmlBodyElement*>(body.get()) == nullptr) return nullptr;
    return vesk::P<IHtmlBodyElement>::share(vesk::dynamicCast<IHtmlBodyElement>(body.get()));
}

vesk::P<vesk::IEnum> CHtmlDocument::getAllElements() {
    bool ok = false;
    // The star matches elements at any depth. Items that cannot be wrapped are left out one by
    // one, unlike getChildren, where a single one empties the result.
    vesk::P<vesk::IVariant> value = op("list", list({q("getElementsByTagName"), q("*")}), &ok);
    auto* array = value ? vesk::dynamicCast<vesk::CVariantArray>(value.get()) : nullptr;
    std::vector<vesk::P<vesk::IBase>> found;
    if (ok && array)
        array->forEach([&](vesk::IBase* item) {
            vesk::P<IScriptObject> element = wrap(vesk::dynamicCast<vesk::IVariant>(item));
            if (element) found.push_back(element);
        });
    return enumOf(found);
}

vesk::P<IHtmlElement> CHtmlDocument::getElementById(const vesk::String& id) {
    // An empty id is answered here without a call to the page.
    if (id.isEmpty()) return nullptr;
    bool ok = false;
    vesk::P<vesk::IVariant> value = op("invoke", list({q("getElementById"), q(id)}), &ok);
    vesk::P<IScriptObject> element = ok ? wrap(value.get()) : nullptr;
    return vesk::P<IHtmlElement>::share(element ? vesk::dynamicCast<IHtmlElement>(element.get()) : nullptr);
}

vesk::P<vesk::IEnum> CHtmlDocument::getElementsByTagName(const vesk::String& tag) {
    bool ok = false;
    vesk::P<vesk::IVariant> value = op("list", list({q("getElementsByTagName"), q(tag)}), &ok);
    auto* array = value ? vesk::dynamicCast<vesk::CVariantArray>(value.get()) : nullptr;
    std::vector<vesk::P<vesk::IBase>> found;
    if (ok && array)
        array->forEach([&](vesk::IBase* item) {
            vesk::P<IScriptObject> element = wrap(vesk::dynamicCast<vesk::IVariant>(item));
            if (element) found.push_back(element);
        });
    return enumOf(found);
}

vesk::P<IHtmlElement> CHtmlDocument::getElementByTagName(const vesk::String& tag) {
    // The page's whole list is fetched and wrapped even though only the first entry is used, so
    // this is no cheaper than getElementsByTagName.
    vesk::P<vesk::IEnum> all = getElementsByTagName(tag);
    if (!all->hasMore()) return nullptr;
    vesk::P<vesk::IBase> first = all->next();
    return vesk::P<IHtmlElement>::share(vesk::dynamicCast<IHtmlElement>(first.get()));
}

void CHtmlDocument::addEventListener(const vesk::String& event, IHtmlEventListener* listener, bool flag) {
    vesk::getGlobal<CHtmlEventManager>()->addDocumentListener(this, event, listener, flag);
}

void CHtmlDocument::removeEventListener(const vesk::String& event, IHtmlEventListener* listener, bool flag) {
    vesk::getGlobal<CHtmlEventManager>()->removeDocumentListener(this, event, listener, flag);
}

// ---- mouse events

CPair CHtmlMouseEvent::getScreenPosition() {
    // INT32_MIN serves as the failure mark because 0 and negative values are real coordinates, for
    // example on a screen left of the main one. Testing the first number is enough, since pair
    // returns the failure pair whole.
    CPair position = pair("screenX", "screenY", {INT32_MIN, INT32_MIN});
    if (position.first == INT32_MIN) throw vesk::CException(vesk::String("The mouse event is gone"), vesk::String());
    return position;
}

CPair CHtmlMouseEvent::getClientPosition() {
    CPair position = pair("clientX", "clientY", {INT32_MIN, INT32_MIN});
    if (position.first == INT32_MIN) throw vesk::CException(vesk::String("The mouse event is gone"), vesk::String());
    return position;
}

uint16_t CHtmlMouseEvent::getButton() {
    bool ok = false;
    vesk::P<vesk::IVariant> value = op("get", list({q("button")}), &ok);
    auto* number = value ? vesk::dynamicCast<vesk::CVariantInt32>(value.get()) : nullptr;
    auto* big = value ? vesk::dynamicCast<vesk::CVariantInt64>(value.get()) : nullptr;
    if (!ok || (!number && !big)) throw vesk::CException(vesk::String("The mouse event is gone"), vesk::String());
    // The check above guarantees that at least one of the two pointers is set. Either integer
    // width is accepted, and the value is then narrowed to 16 bits.
    return uint16_t(number ? number->getValue() : big->getValue());
}

}  // namespace html::win32
