// Radio select fields and tab views: what their core windows offer and what they need of their owners.
#pragma once

#include "vesk/gui/Button.h"

namespace vesk::gui {

class ICoreSelectField : public virtual ICoreTextDisplay {
public:
    virtual void setSelected(bool selected) = 0;
    virtual bool isSelected() = 0;
};

class ISelectField : public virtual IWindow {
public:
    virtual bool isSelected() = 0;
    // The control's state after a click.
    virtual void setSelected(bool selected) = 0;
};

class ITab : public virtual IBase {
public:
    virtual String getTitle() = 0;
};

class ICoreTabView : public virtual ICoreWindow {
public:
    virtual void insertTab(int32_t index, ITab* tab) = 0;
    virtual void removeTab(int32_t index) = 0;
    virtual void removeAllTabs() = 0;
    virtual void setSelection(int32_t index) = 0;
    virtual void updateTab(ITab* tab) = 0;
};

class ITabView : public virtual IWindow {
public:
    virtual int32_t getTabCount() = 0;
    virtual P<ITab> getTab(int32_t index) = 0;
    // -1 when the tab is not one of this view's.
    virtual int32_t getTabIndex(ITab* tab) = 0;
    // -1 for none.
    virtual int32_t getSelectedIndex() = 0;
    // The window the core view places over its page area, or null.
    virtual P<IWindow> getContentWindow() = 0;
    virtual void selectionChanged(ITab* tab, int32_t index) = 0;
};

class ICoreSelectFieldFactory : public virtual IBase {
public:
    virtual P<ICoreSelectField> create(IWindow* window, IValueList* options, bool flag) = 0;
};

class ICoreTabViewFactory : public virtual IBase {
public:
    virtual P<ICoreTabView> create(IWindow* window, IValueList* options, bool flag) = 0;
};

}  // namespace vesk::gui
