// Menus: the generic menu tree (menu bars, popup menus, sub-menus, items, separators), which owns
// texts, states and actions, and the core peers the native toolkit makes for each element. Each
// generic element holds its core element and tells it every change; positions are always asked from
// the generic parent at the moment of the change. GUI thread only.
#pragma once

#include <cstdint>

#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/gui/Layout.h"

namespace vesk::gui {

class IImage;
class IWindow;
class IMenu;

class ICoreMenuElement : public virtual IBase {
public:
    virtual void setEnabled(bool enabled) = 0;
};

class IMenuElement : public virtual IBase {
public:
    // Null at the top of a menu tree.
    virtual P<IMenu> getParent() = 0;
    virtual bool isEnabled() = 0;
};

class IMenu : public virtual IMenuElement {
public:
    virtual P<ICoreMenuElement> getCoreElement() = 0;
    virtual String getText() = 0;
    // The element's position among the children; -1 when it is not one.
    virtual int32_t indexOf(IMenuElement* element) = 0;
};

class IMenuItem : public virtual IMenuElement {
public:
    virtual String getText() = 0;
    // May be null.
    virtual P<IImage> getImage() = 0;
    virtual bool isChecked() = 0;
    // The item was chosen.
    virtual void runAction() = 0;
};

class IMenuSeparator : public virtual IMenuElement {};
class ISubMenu : public virtual IMenu {};
class IPopupMenu : public virtual IMenu {};

// The menu bar of a window, told how it is attached.
class IWindowMenu : public virtual IMenu {
public:
    // The window the bar belongs to; may be null.
    virtual P<IWindow> getWindow() = 0;
    virtual void attachedTo(IWindow* window) = 0;
    virtual void detachedFrom(IWindow* window) = 0;
    virtual void coreWindowCreated(IWindow* window) = 0;
    virtual void coreWindowDestroying(IWindow* window) = 0;
};

class ICoreMenu : public virtual ICoreMenuElement {
public:
    virtual void setText(const String& text) = 0;
};

class ICoreMenuItem : public virtual ICoreMenuElement {
public:
    virtual void setText(const String& text) = 0;
    virtual void setChecked(bool checked) = 0;
    // Roles not settled; no effect here.
    virtual void reservedOperation1(IBase*) = 0;
    virtual void reservedOperation2(IBase*) = 0;
    virtual void reservedOperation3(IBase*) = 0;
};

class ICoreMenuSeparator : public virtual ICoreMenuElement {};
class ICoreSubMenu : public virtual ICoreMenu {};
class ICoreWindowMenu : public virtual ICoreMenu {};

class ICorePopupMenu : public virtual ICoreMenu {
public:
    // Shows the menu at a point in the window's client coordinates and runs the chosen item's action
    // before it returns.
    virtual void show(IWindow* window, const CPoint& point) = 0;
};

class ICoreMenuItemFactory : public virtual IBase {
public:
    virtual P<ICoreMenuItem> create(IMenuItem* item) = 0;
};
class ICoreMenuSeparatorFactory : public virtual IBase {
public:
    virtual P<ICoreMenuSeparator> create(IMenuSeparator* separator) = 0;
};
class ICoreSubMenuFactory : public virtual IBase {
public:
    virtual P<ICoreSubMenu> create(ISubMenu* menu) = 0;
};
class ICorePopupMenuFactory : public virtual IBase {
public:
    virtual P<ICorePopupMenu> create(IPopupMenu* menu) = 0;
};
class ICoreWindowMenuFactory : public virtual IBase {
public:
    virtual P<ICoreWindowMenu> create(IWindowMenu* menu) = 0;
};

}  // namespace vesk::gui
