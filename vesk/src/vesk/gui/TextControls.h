// Labels and edit fields: what their core windows offer and what they need of their owners.
#pragma once

#include "vesk/FrailArray.h"
#include "vesk/gui/Button.h"

namespace vesk::gui {

// Alignments: 0 left, 1 centre, 2 right.
class ICoreTextField : public virtual ICoreTextDisplay {
public:
    // Takes the codes listed above, so 1 centres the text and 2 puts it at the right.
    virtual void setAlignment(int32_t alignment) = 0;
    virtual int32_t getAlignment() = 0;
};

// Adds nothing to the text field; a type of its own lets ICoreTextAreaFactory promise an area.
class ICoreTextArea : public virtual ICoreTextField {};

// Declared ahead because the listener below names the type before its definition.
class IEditField;

class IEditFieldTextChangeListener : public virtual IBase {
public:
    // Passes the owner and not the core window, so one listener can serve several fields and tell
    // them apart.
    virtual void textChanged(IEditField* field) = 0;
};

class ICoreEditField : public virtual ICoreTextDisplay {
public:
    virtual void setReadOnly(bool readOnly) = 0;
    virtual void addTextChangeListenerObserved(IEditFieldTextChangeListener* listener) = 0;
    virtual void addTextChangeListener(IEditFieldTextChangeListener* listener) = 0;
    virtual bool removeTextChangeListener(IEditFieldTextChangeListener* listener) = 0;
    virtual void paste() = 0;
    // Only a field made with the option "password" takes it; 0 changes nothing.
    virtual void setPasswordCharacter(char16_t character) = 0;
};

class ICoreEditArea : public virtual ICoreEditField {};

// The owners.
class ITextField : public virtual IWindow {
public:
    virtual int32_t getAlignment() = 0;
};

// Getters only: changes reach the core side through the setters of ICoreEditField.
class IEditField : public virtual IWindow {
public:
    virtual bool isReadOnly() = 0;
    // One UTF-16 unit, so a character that needs a surrogate pair does not fit.
    virtual char16_t getPasswordCharacter() = 0;
    virtual P<IFrailEnum> getTextChangeListeners() = 0;
};

// The four factories share one parameter list and differ in the type they return, so callers need
// no cast.
class ICoreTextFieldFactory : public virtual IBase {
public:
    virtual P<ICoreTextField> create(IWindow* window, IValueList* options, bool flag) = 0;
};
class ICoreTextAreaFactory : public virtual IBase {
public:
    virtual P<ICoreTextArea> create(IWindow* window, IValueList* options, bool flag) = 0;
};
class ICoreEditFieldFactory : public virtual IBase {
public:
    virtual P<ICoreEditField> create(IWindow* window, IValueList* options, bool flag) = 0;
};
class ICoreEditAreaFactory : public virtual IBase {
public:
    virtual P<ICoreEditArea> create(IWindow* window, IValueList* options, bool flag) = 0;
};

}  // namespace vesk::gui
