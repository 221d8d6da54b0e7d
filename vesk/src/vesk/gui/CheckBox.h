// Check boxes and drop lists: what their core windows offer and what they need of their owners.
#pragma once

#include "vesk/FrailArray.h"
#include "vesk/gui/Button.h"

namespace vesk::gui {

class ICoreCheckBox : public virtual ICoreTextDisplay {
public:
    virtual void setChecked(bool checked) = 0;
    virtual bool isChecked() = 0;
};

class ICheckBox : public virtual IWindow {
public:
    // The state after a click.
    virtual void setChecked(bool checked) = 0;
    virtual bool isChecked() = 0;
};

class IDropListItem : public virtual IBase {
public:
    virtual void setText(const String& text) = 0;
    virtual String getText() = 0;
};

class IDropList;

class IDropListTextChangeListener : public virtual IBase {
public:
    virtual void onTextChanged(IDropList* list) = 0;
};

class ICoreDropList : public virtual ICoreTextDisplay {
public:
    virtual void itemInserted(int32_t index, IDropListItem* item) = 0;
    virtual void itemRemoved(IDropListItem* item, int32_t index) = 0;
    virtual void allItemsRemoved() = 0;
    virtual int32_t indexOfItem(IDropListItem* item) = 0;
    virtual void setSelectedIndex(int32_t index) = 0;
    // The item's index, -1 when the owner does not know it.
    virtual int32_t itemChanged(IDropListItem* item) = 0;
    virtual void addTextChangeListenerObserved(IDropListTextChangeListener* listener) = 0;
    virtual void addTextChangeListener(IDropListTextChangeListener* listener) = 0;
    virtual bool removeTextChangeListener(IDropListTextChangeListener* listener) = 0;
};

class IDropList : public virtual IWindow {
public:
    // Named apart from the layout group's items.
    virtual int32_t getListItemCount() = 0;
    virtual P<IDropListItem> getListItem(int32_t index) = 0;
    // -1 when the item is not one of this list's.
    virtual int32_t getListItemIndex(IDropListItem* item) = 0;
    // The control's selection, -1 for none.
    virtual void selectionChanged(int32_t index) = 0;
    virtual int32_t getSelectedIndex() = 0;
    virtual P<IFrailEnum> getTextChangeListeners() = 0;
    // 0 editable drop-down, 1 drop-down list.
    virtual int32_t getListKind() = 0;
};

class ICoreCheckBoxFactory : public virtual IBase {
public:
    virtual P<ICoreCheckBox> create(IWindow* window, IValueList* options, bool flag) = 0;
};

class ICoreDropListFactory : public virtual IBase {
public:
    virtual P<ICoreDropList> create(IWindow* window, IValueList* options, bool flag) = 0;
};

}  // namespace vesk::gui
