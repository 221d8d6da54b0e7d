// The page's elements, document, script objects, DOM events and window.external calls as the program
// sees them.
#pragma once

#include <cstdint>
#include <utility>

#include "html/Script.h"
#include "vesk/Enum.h"
#include "vesk/URI.h"

namespace html {

using CPair = std::pair<int32_t, int32_t>;

// Declared ahead because elements take a listener, while the listener's callbacks take an element
// and a document.
class IHtmlEventListener;
class IHtmlDocument;

// The base of the element interfaces. As an IScriptObject, an element can be an argument or a
// result of a script call. Inheritance is virtual, so a class that implements several of these
// interfaces still has one IScriptObject part. Objects are returned as vesk::P and passed in as
// plain pointers.
class IHtmlElement : public virtual IScriptObject {
public:
    virtual void blur() = 0;
    virtual void focus() = 0;
    // 0 "beforeBegin", 1 "afterBegin", 2 "beforeEnd", 3 "afterEnd"; any other number "afterBegin".
    virtual void insertAdjacentHtml(int32_t position, const vesk::String& html) = 0;
    virtual vesk::P<vesk::IEnum> getAttributeNames() = 0;
    virtual bool hasAttribute(const vesk::String& name) = 0;
    // A result equal to defaultValue does not say whether the attribute exists; hasAttribute does.
    virtual vesk::String getAttribute(const vesk::String& name, const vesk::String& defaultValue) = 0;
    virtual void removeAttribute(const vesk::String& name) = 0;
    virtual void setAttribute(const vesk::String& name, const vesk::String& value) = 0;
    virtual void appendChild(IHtmlElement* child) = 0;
    virtual vesk::String getTagName() = 0;
    virtual void setInnerText(const vesk::String& text) = 0;
    virtual vesk::String getInnerText() = 0;
    // Takes markup, where setInnerText takes plain text. Text that may contain < or & belongs in
    // the other one.
    virtual void setInnerHtml(const vesk::String& html) = 0;
    virtual vesk::String getInnerHtml() = 0;
    virtual vesk::String getId() = 0;
    virtual void setId(const vesk::String& id) = 0;
    virtual CPair getOffsetSize() = 0;
    virtual CPair getOffsetPosition() = 0;
    virtual CPair getScrollSize() = 0;
    virtual CPair getScrollPosition() = 0;
    virtual CPair getClientSize() = 0;
    virtual CPair getClientPosition() = 0;
    virtual vesk::P<vesk::IEnum> getChildren() = 0;
    virtual vesk::P<vesk::IEnum> getChildrenByTagName(const vesk::String& tag) = 0;
    virtual void fireEvent(const vesk::String& name) = 0;
    virtual void addEventListener(const vesk::String& event, IHtmlEventListener* listener, bool flag) = 0;
    // Takes the same arguments as addEventListener, so whoever adds a listener has to keep its
    // pointer to be able to remove it.
    virtual void removeEventListener(const vesk::String& event, IHtmlEventListener* listener, bool flag) = 0;
};

// One interface serves the input types, and the kind is just the text of getType. The checked
// state is therefore present on a text field as well, where HTML gives it no visible effect.
class IHtmlInputElement : public virtual IHtmlElement {
public:
    virtual bool isChecked() = 0;
    virtual void setChecked(bool checked) = 0;
    virtual void setDisabled(bool disabled) = 0;
    virtual bool isDisabled() = 0;
    virtual vesk::String getType() = 0;
    virtual void setType(const vesk::String& type) = 0;
    virtual vesk::String getValue() = 0;
    virtual void setValue(const vesk::String& value) = 0;
    virtual void click() = 0;
    virtual void select() = 0;
};

// Adds no methods. The separate type lets getBody promise a body and lets a cast tell it from
// other elements.
class IHtmlBodyElement : public virtual IHtmlElement {};
class IHtmlHeadElement : public virtual IHtmlElement {};

class IHtmlAnchorElement : public virtual IHtmlElement {
public:
    virtual vesk::P<vesk::IURI> getHref() = 0;
    // Takes a reference, so there is no null to pass for an anchor without a target address.
    virtual void setHref(const vesk::IURI& href) = 0;
    virtual vesk::String getTarget() = 0;
    virtual void setTarget(const vesk::String& target) = 0;
};

// Shares method names with IHtmlInputElement but no base below IHtmlElement, so code that handles
// both kinds has to cast to each. There is no setType, as the type of a text area is fixed in
// HTML.
class IHtmlTextAreaElement : public virtual IHtmlElement {
public:
    virtual void setDisabled(bool disabled) = 0;
    virtual bool isDisabled() = 0;
    virtual vesk::String getType() = 0;
    virtual vesk::String getValue() = 0;
    virtual void setValue(const vesk::String& value) = 0;
    virtual void select() = 0;
};

// createElement returns a plain IHtmlElement, so a new script has to be cast to this interface
// before its text can be set.
class IHtmlScriptElement : public virtual IHtmlElement {
public:
    virtual void setText(const vesk::String& text) = 0;
    virtual vesk::String getText() = 0;
    virtual void setType(const vesk::String& type) = 0;
    virtual vesk::String getType() = 0;
};

// A function of the page as an object of its own. Being an IScriptObject, it can itself be passed
// as an argument, for example as a callback.
class IScriptMethod : public virtual IScriptObject {
public:
    virtual vesk::String getName() = 0;
    // args may be null (no arguments).
    virtual vesk::P<IScriptObject> call(CScriptArgs* args) = 0;
};

// Reaches the page's functions by name, either in one step with call, or through getMethod for a
// function that is kept and called later.
class IHtmlScript : public virtual IScriptObject {
public:
    virtual bool hasMethod(const vesk::String& name) = 0;
    virtual vesk::P<IScriptMethod> getMethod(const vesk::String& name) = 0;
    virtual vesk::P<IScriptObject> call(const vesk::String& name, CScriptArgs* args) = 0;
};

class IHtmlDocument : public virtual IScriptObject {
public:
    virtual vesk::String getTitle() = 0;
    virtual vesk::P<IHtmlElement> createElement(const vesk::String& tag) = 0;
    virtual vesk::P<IHtmlScript> getScript() = 0;
    virtual vesk::P<IHtmlHeadElement> getHead() = 0;
    virtual vesk::P<IHtmlBodyElement> getBody() = 0;
    virtual vesk::P<vesk::IEnum> getAllElements() = 0;
    virtual vesk::P<IHtmlElement> getElementById(const vesk::String& id) = 0;
    virtual vesk::P<vesk::IEnum> getElementsByTagName(const vesk::String& tag) = 0;
    // Gives a single element, where getElementsByTagName gives an enumeration.
    virtual vesk::P<IHtmlElement> getElementByTagName(const vesk::String& tag) = 0;
    virtual void addEventListener(const vesk::String& event, IHtmlEventListener* listener, bool flag) = 0;
    virtual void removeEventListener(const vesk::String& event, IHtmlEventListener* listener, bool flag) = 0;
};

// One listener can serve many sources and events: the callback names both the source and the
// event. Both methods are pure, so a listener for elements alone must still implement the document
// one.
class IHtmlEventListener : public virtual vesk::IBase {
public:
    virtual vesk::P<IScriptObject> onDocumentEvent(IHtmlDocument* document, const vesk::String& event) = 0;
    virtual vesk::P<IScriptObject> onElementEvent(IHtmlElement* element, const vesk::String& event) = 0;
};

// In DOM terms the client position counts from the page's visible area and the screen position
// from the display, so the two must not be mixed.
class IHtmlMouseEvent : public virtual IScriptObject {
public:
    virtual CPair getScreenPosition() = 0;
    virtual CPair getClientPosition() = 0;
    // The DOM button number, three ways alike.
    virtual uint16_t getButton() = 0;
    virtual uint16_t getWhich() = 0;
    virtual uint16_t getButtonNumber() = 0;
};

// One listener receives the calls of the whole window.external tree and tells them apart by name.
// Implementations should expect args to be null, as for IScriptMethod::call.
class IHtmlExternalListener : public virtual vesk::IBase {
public:
    // name: the full dotted name as registered; a null result: the call has no result.
    virtual vesk::P<IScriptObject> onExternalCall(const vesk::String& name, CScriptArgs* args) = 0;
};

}  // namespace html
