// The page objects behind the program's wrappers: each holds its page reference and asks the page afresh.
#pragma once

#include <map>

#include "html/Html.h"
#include "html/win32/Wrappers.h"

namespace html::win32 {

// Helpers of every wrapper: one shim operation on the wrapped object.
class CPageObject {
public:
    // Stores a copy of the reference, so the wrapper holds the bridge through a P for its whole
    // life. That does not keep the page reachable: once the bridge is detached, every call over it
    // fails.
    explicit CPageObject(const SPageRef& ref) : m_ref(ref) {}
    virtual ~CPageObject() = default;
    const SPageRef& pageRef() const { return m_ref; }

protected:
    // args is JSON text that is already complete, since the bridge pastes arguments into a script
    // as they stand. While the page waits for an answer, CPageBridge::call refuses to run
    // anything, so during an external call or an event listener nothing can be read from the page.
    vesk::P<vesk::IVariant> op(const std::string& name, const std::string& args, bool* ok = nullptr) const;
    // A property as text; ok false when the page gave no string.
    vesk::String getText(const char* property, const vesk::String& fallback, bool* ok = nullptr) const;
    // valueJson is JSON, not plain text: a string has to go through jsonQuote first, while true or
    // 12 are valid as they are.
    bool setProperty(const char* property, const std::string& valueJson) const;
    bool invoke(const char* method, const std::string& argsJson = std::string()) const;
    bool getFlag(const char* property) const;
    CPair pair(const char* a, const char* b, CPair failure, bool measured = false) const;
    vesk::P<IScriptObject> wrap(vesk::IVariant* value) const;

    // Names one object of one page. After a navigation the page token no longer fits and calls
    // fail, so callers must fetch new wrappers from the new document instead of keeping old ones.
    SPageRef m_ref;
};

// Base of the element kinds below. The interfaces are virtual bases, so one that a derived class
// reaches by several virtual paths is a single subobject, served by the overrides declared here.
class CHtmlElement : public vesk::CObject, public CPageObject, public virtual IHtmlElement {
public:
    explicit CHtmlElement(const SPageRef& ref) : CPageObject(ref) {}

    void blur() override;
    void focus() override;
    void insertAdjacentHtml(int32_t position, const vesk::String& html) override;
    vesk::P<vesk::IEnum> getAttributeNames() override;
    bool hasAttribute(const vesk::String& name) override;
    vesk::String getAttribute(const vesk::String& name, const vesk::String& defaultValue) override;
    void removeAttribute(const vesk::String& name) override;
    void setAttribute(const vesk::String& name, const vesk::String& value) override;
    // A handle is a number in the table of one page, so child has to be a wrapper from the same
    // page as this element.
    void appendChild(IHtmlElement* child) override;
    vesk::String getTagName() override;
    void setInnerText(const vesk::String& text) override;
    vesk::String getInnerText() override;
    void setInnerHtml(const vesk::String& html) override;
    vesk::String getInnerHtml() override;
    vesk::String getId() override;
    void setId(const vesk::String& id) override;
    CPair getOffsetSize() override;
    CPair getOffsetPosition() override;
    CPair getScrollSize() override;
    CPair getScrollPosition() override;
    CPair getClientSize() override;
    CPair getClientPosition() override;
    vesk::P<vesk::IEnum> getChildren() override;
    vesk::P<vesk::IEnum> getChildrenByTagName(const vesk::String& tag) override;
    void fireEvent(const vesk::String& name) override;
    void addEventListener(const vesk::String& event, IHtmlEventListener* listener, bool flag) override;
    void removeEventListener(const vesk::String& event, IHtmlEventListener* listener, bool flag) override;

protected:
    // The boolean attribute setter; raises like setAttribute.
    void setBooleanAttribute(const vesk::String& name, bool value);
};

// This and the other element kinds down to CHtmlHeadElement declare no data members and inherit
// the constructor, so an SPageRef is enough to build one and element state stays in the page.
class CHtmlInputElement : public CHtmlElement, public virtual IHtmlInputElement {
public:
    using CHtmlElement::CHtmlElement;
    bool isChecked() override;
    void setChecked(bool checked) override;
    void setDisabled(bool disabled) override;
    bool isDisabled() override;
    vesk::String getType() override;
    void setType(const vesk::String& type) override;
    vesk::String getValue() override;
    void setValue(const vesk::String& value) override;
    void click() override;
    void select() override;
};

class CHtmlButtonElement : public CHtmlElement, public virtual IHtmlBodyElement {
public:
    using CHtmlElement::CHtmlElement;
    virtual void setDisabled(bool disabled);
    virtual bool isDisabled();
};

class CHtmlAnchorElement : public CHtmlElement, public virtual IHtmlAnchorElement {
public:
    using CHtmlElement::CHtmlElement;
    vesk::P<vesk::IURI> getHref() override;
    // Taken by reference, so the caller must have a URI object; there is no null form that would
    // clear the link.
    void setHref(const vesk::IURI& href) override;
    vesk::String getTarget() override;
    void setTarget(const vesk::String& target) override;
};

class CHtmlTextAreaElement : public CHtmlElement, public virtual IHtmlTextAreaElement {
public:
    using CHtmlElement::CHtmlElement;
    void setDisabled(bool disabled) override;
    bool isDisabled() override;
    vesk::String getType() override;
    vesk::String getValue() override;
    void setValue(const vesk::String& value) override;
    void select() override;
};

class CHtmlScriptElement : public CHtmlElement, public virtual IHtmlScriptElement {
public:
    using CHtmlElement::CHtmlElement;
    void setText(const vesk::String& text) override;
    vesk::String getText() override;
    void setType(const vesk::String& type) override;
    vesk::String getType() override;
};

// Adds only the interface type to CHtmlElement, as CHtmlHeadElement does for its own; the
// document's getBody and getHead return these interfaces.
class CHtmlBodyElement : public CHtmlElement, public virtual IHtmlBodyElement {
public:
    using CHtmlElement::CHtmlElement;
};

class CHtmlHeadElement : public CHtmlElement, public virtual IHtmlHeadElement {
public:
    using CHtmlElement::CHtmlElement;
};

// The wrapper of the kind its tag names.
vesk::P<IHtmlElement> createHtmlElement(const SPageRef& ref, const std::string& tag);

// Here m_ref names the owner, not the function itself. The function is identified by owner and
// m_part together, which keeps the object it belongs to known at the time of the call.
class CHtmlScriptMethod : public vesk::CObject, public CPageObject, public virtual IScriptMethod {
public:
    // owner: the object the function is a property of; part: the function's own name.
    CHtmlScriptMethod(const SPageRef& owner, const vesk::String& part, const vesk::String& fullName)
        : CPageObject(owner), m_part(part), m_name(fullName) {}
    // Gives the full name, not m_part, which is only the last step of the lookup.
    vesk::String getName() override { return m_name; }
    vesk::P<IScriptObject> call(CScriptArgs* args) override;

private:
    const vesk::String m_part;
    const vesk::String m_name;
};

class CHtmlScript : public vesk::CObject, public CPageObject, public virtual IHtmlScript {
public:
    explicit CHtmlScript(const SPageRef& ref) : CPageObject(ref) {}
    // Runs the whole getMethod lookup and drops the result, so it costs as much as getMethod and
    // has the same side effects.
    bool hasMethod(const vesk::String& name) override { return bool(getMethod(name)); }
    vesk::P<IScriptMethod> getMethod(const vesk::String& name) override;
    vesk::P<IScriptObject> call(const vesk::String& name, CScriptArgs* args) override;

private:
    // Entries are held by P, so a method object lives at least as long as its entry, and with it
    // the bridge that its own reference holds.
    std::map<vesk::String, vesk::P<IScriptMethod>, vesk::StringLess> m_methods;
};

// Built on a reference of kind "d", which the bridge gives out in document() and turns into a
// wrapper in fromPage.
class CHtmlDocument : public vesk::CObject, public CPageObject, public virtual IHtmlDocument {
public:
    explicit CHtmlDocument(const SPageRef& ref) : CPageObject(ref) {}
    vesk::String getTitle() override;
    vesk::P<IHtmlElement> createElement(const vesk::String& tag) override;
    vesk::P<IHtmlScript> getScript() override;
    vesk::P<IHtmlHeadElement> getHead() override;
    vesk::P<IHtmlBodyElement> getBody() override;
    vesk::P<vesk::IEnum> getAllElements() override;
    vesk::P<IHtmlElement> getElementById(const vesk::String& id) override;
    vesk::P<vesk::IEnum> getElementsByTagName(const vesk::String& tag) override;
    vesk::P<IHtmlElement> getElementByTagName(const vesk::String& tag) override;
    void addEventListener(const vesk::String& event, IHtmlEventListener* listener, bool flag) override;
    void removeEventListener(const vesk::String& event, IHtmlEventListener* listener, bool flag) override;
};

// Holds a handle to the event, not a copy of its values. They can only be read after the page has
// its answer, which is why the mouse test stores the event and queries it once the external call
// has returned.
class CHtmlMouseEvent : public vesk::CObject, public CPageObject, public virtual IHtmlMouseEvent {
public:
    explicit CHtmlMouseEvent(const SPageRef& ref) : CPageObject(ref) {}
    CPair getScreenPosition() override;
    // Relative to the view: a click at screen (100, 200) with the view's corner at (10, 30) gives
    // (90, 170).
    CPair getClientPosition() override;
    uint16_t getButton() override;
    // This and getButtonNumber forward to getButton, so all three agree: 0 for a left click, with
    // no count from 1 here.
    uint16_t getWhich() override { return getButton(); }
    uint16_t getButtonNumber() override { return getButton(); }
};

}  // namespace html::win32
