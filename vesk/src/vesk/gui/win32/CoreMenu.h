// The native peers of generic menus on wx: a popup menu is a wxMenu, a window menu a wxMenuBar, a
// sub-menu a wxMenu in an entry of its parent, items and separators entries of their parent's wxMenu.
// Every entry is addressed by the position its generic parent gives at the moment of the change.
// Command ids are handed out by the top-level menu from 1000 up, never reused, stepping over the ids
// wx keeps for itself.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/bitmap.h>

#include "vesk/gui/Menu.h"

class wxMenu;
class wxMenuBar;

namespace vesk::gui::win32 {

class IWin32WindowSystem;

class IWin32CoreMenu : public virtual ICoreMenu {
public:
    // The menu's wxMenu; null for a window menu, whose handle is its bar.
    virtual wxMenu* getMenuHandle() = 0;
    virtual wxMenuBar* getMenuBarHandle() = 0;
    virtual int32_t registerItem(IMenuItem* item) = 0;
    virtual bool unregisterItem(IMenuItem* item) = 0;
    virtual void addChild(IMenuElement* element) = 0;
    virtual void removeChild(IMenuElement* element) = 0;
    virtual void onCommand(int32_t id) = 0;
    virtual void setItemEnabled(IMenuElement* element, bool enabled) = 0;
    virtual void setItemChecked(IMenuElement* element, bool checked) = 0;
    virtual void setItemText(IMenuElement* element, const String& text) = 0;
    // An invalid bitmap leaves the entry as it is.
    virtual void setItemBitmap(IMenuElement* element, const wxBitmap& bitmap) = 0;
    virtual void setItemId(IMenuElement* element, int32_t id) = 0;
    virtual void redraw() = 0;
};

// The core menu of a generic element's parent, or null when the parent or its core menu is gone.
P<IWin32CoreMenu> parentCoreMenuOf(IMenuElement* element);

class CCoreMenu : public CObject, public virtual IWin32CoreMenu {
public:
    CCoreMenu(IMenu* menu, wxMenu* handle, wxMenuBar* bar);
    ~CCoreMenu() override;

    void setEnabled(bool enabled) override { setMenuEnabled(enabled); }
    void setText(const String& text) override { CCoreMenu::setOwnText(text); }

    wxMenu* getMenuHandle() override { return m_handle; }
    wxMenuBar* getMenuBarHandle() override { return m_bar; }
    void setItemEnabled(IMenuElement* element, bool enabled) override { applyItemEnabled(element, enabled); }
    void setItemChecked(IMenuElement* element, bool checked) override { applyItemChecked(element, checked); }
    void setItemText(IMenuElement* element, const String& text) override;
    void setItemBitmap(IMenuElement* element, const wxBitmap& bitmap) override;
    void setItemId(IMenuElement* element, int32_t id) override;

    virtual void setMenuEnabled(bool enabled);
    virtual void applyItemEnabled(IMenuElement* element, bool enabled);
    virtual void applyItemChecked(IMenuElement* element, bool checked);

    IMenu* getGenericMenu() const { return m_menu; }

protected:
    // The entry's position in this menu, -1 when the element is not one of its children.
    int32_t positionOf(IMenuElement* element);
    void setOwnText(const String& text);
    // The native menu is gone with its entry in the parent.
    void forgetHandle() { m_handle = nullptr; }
    void takeBar(wxMenuBar* bar) { m_bar = bar; }

private:
    IMenu* m_menu;
    wxMenu* m_handle;
    wxMenuBar* m_bar;
    P<IWin32WindowSystem> m_system;
};

class CCoreTopLevelMenu : public CCoreMenu {
public:
    CCoreTopLevelMenu(IMenu* menu, wxMenu* handle, wxMenuBar* bar);

    int32_t registerItem(IMenuItem* item) override;
    bool unregisterItem(IMenuItem* item) override;
    void addChild(IMenuElement* element) override;
    void removeChild(IMenuElement* element) override;
    void onCommand(int32_t id) override;
    void setMenuEnabled(bool enabled) override;
    void applyItemEnabled(IMenuElement* element, bool enabled) override;

    int32_t getNextId() const { return m_nextId; }

private:
    struct ItemRecord {
        IMenuItem* item;
        int32_t id;
    };
    struct ChildRecord {
        IMenuElement* element;
        bool restore;
    };
    std::vector<ItemRecord> m_items;
    std::vector<ChildRecord> m_children;
    int32_t m_nextId = 1000;
};

class CCorePopupMenu : public CCoreTopLevelMenu, public virtual ICorePopupMenu {
public:
    explicit CCorePopupMenu(IPopupMenu* menu);
    ~CCorePopupMenu() override;
    void setText(const String& text) override { CCoreMenu::setText(text); }
    void setEnabled(bool enabled) override { CCoreMenu::setEnabled(enabled); }
    void redraw() override {}
    void show(IWindow* window, const CPoint& point) override;
};

class CCoreWindowMenu : public CCoreTopLevelMenu, public virtual ICoreWindowMenu {
public:
    explicit CCoreWindowMenu(IWindowMenu* menu);
    ~CCoreWindowMenu() override;
    void setText(const String& text) override { CCoreMenu::setText(text); }
    void setEnabled(bool enabled) override { CCoreMenu::setEnabled(enabled); }
    void redraw() override;

private:
    IWindowMenu* m_windowMenu;
};

class CCoreSubMenu : public CCoreMenu, public virtual ICoreSubMenu {
public:
    CCoreSubMenu(ISubMenu* menu, wxMenu* handle);
    ~CCoreSubMenu() override;
    void setText(const String& text) override { CCoreMenu::setText(text); }
    void setEnabled(bool enabled) override { CCoreMenu::setEnabled(enabled); }

    int32_t registerItem(IMenuItem* item) override;
    bool unregisterItem(IMenuItem* item) override;
    void addChild(IMenuElement*) override { redraw(); }
    void removeChild(IMenuElement*) override { redraw(); }
    void onCommand(int32_t id) override;
    void redraw() override;

private:
    ISubMenu* m_subMenu;
};

class CCoreMenuItem : public CObject, public virtual ICoreMenuItem {
public:
    explicit CCoreMenuItem(IMenuItem* item);
    ~CCoreMenuItem() override;

    void setEnabled(bool enabled) override;
    void setText(const String& text) override;
    void setChecked(bool checked) override;
    void reservedOperation1(IBase*) override {}
    void reservedOperation2(IBase*) override {}
    void reservedOperation3(IBase*) override {}

private:
    void setImage(IImage* image);

    IMenuItem* m_item;
    P<IImage> m_image;
    wxBitmap m_entryBitmap;
};

class CCoreMenuSeparator : public CObject, public virtual ICoreMenuSeparator {
public:
    explicit CCoreMenuSeparator(IMenuSeparator* separator);
    ~CCoreMenuSeparator() override;
    void setEnabled(bool) override {}

private:
    IMenuSeparator* m_separator;
};

// The factories: the menus' creation functions get no window system.
class CCoreMenuItemFactory : public CObject, public virtual ICoreMenuItemFactory {
public:
    explicit CCoreMenuItemFactory(IWin32WindowSystem*) {}
    P<ICoreMenuItem> create(IMenuItem* item) override;
};
class CCoreMenuSeparatorFactory : public CObject, public virtual ICoreMenuSeparatorFactory {
public:
    explicit CCoreMenuSeparatorFactory(IWin32WindowSystem*) {}
    P<ICoreMenuSeparator> create(IMenuSeparator* separator) override;
};
class CCoreSubMenuFactory : public CObject, public virtual ICoreSubMenuFactory {
public:
    explicit CCoreSubMenuFactory(IWin32WindowSystem*) {}
    P<ICoreSubMenu> create(ISubMenu* menu) override;
};
class CCorePopupMenuFactory : public CObject, public virtual ICorePopupMenuFactory {
public:
    explicit CCorePopupMenuFactory(IWin32WindowSystem*) {}
    P<ICorePopupMenu> create(IPopupMenu* menu) override;
};
class CCoreWindowMenuFactory : public CObject, public virtual ICoreWindowMenuFactory {
public:
    explicit CCoreWindowMenuFactory(IWin32WindowSystem*) {}
    P<ICoreWindowMenu> create(IWindowMenu* menu) override;
};

// The next command id after id, stepping over the range wx keeps for itself.
int32_t nextMenuCommandId(int32_t id);

}  // namespace vesk::gui::win32
