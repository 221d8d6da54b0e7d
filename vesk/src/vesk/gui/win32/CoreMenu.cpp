/*
 * Keeps native wx menus in step with a tree of generic menu elements. A factory inserts a blank
 * entry at the element's index in its parent, then builds the core object, which announces itself
 * to the parent's core menu and sends its text and state through it into that entry. Sub-menus
 * pass id registration, commands and redraws upward, so the top-level menu holds the one table
 * that turns a chosen id back into an item. An element must be listed in its generic parent from
 * before its core is created until after it is destroyed, because entries are found by index.
 */
#include "vesk/gui/win32/CoreMenu.h"

#include <wx/defs.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <algorithm>

#include "vesk/Exception.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Localize.h"
#include "vesk/gui/PixelFormat.h"
#include "vesk/gui/Scan.h"
#include "vesk/gui/Window.h"
#include "vesk/gui/win32/CoreWindow.h"
#include "vesk/gui/win32/WindowSystem.h"
#include "vesk/gui/win32/WxText.h"

namespace vesk::gui::win32 {

namespace {
// The parent's core menu at construction, where a missing one is an error.
P<IWin32CoreMenu> requiredParentCore(IMenuElement* element) {
    P<IMenu> parent = element->getParent();
    P<ICoreMenuElement> core = parent ? parent->getCoreElement() : nullptr;
    auto* menu = castTo<IWin32CoreMenu>(core.get());
    return P<IWin32CoreMenu>::share(menu);
}


// No character of a menu text is a mnemonic.
wxString escapedMenuText(const String& text) {
    // A title such as "Save & Exit" becomes "Save && Exit", which wx shows with one ampersand and
    // no underlined letter.
    wxString out = toWx(text);
    out.Replace("&", "&&");
    return out;
}

wxMenuItem* entryAt(wxMenu* menu, int32_t position) {
    // An index of -1, or one past the native entries, yields null, so callers skip an element that
    // has no entry. The sign is tested before the cast, which would turn -1 into a huge number.
    if (!menu || position < 0 || size_t(position) >= menu->GetMenuItemCount()) return nullptr;
    return menu->FindItemByPosition(size_t(position));
}

bool barHas(wxMenuBar* bar, int32_t position) { return bar && position >= 0 && size_t(position) < bar->GetMenuCount(); }

// wx cannot change an entry's kind or give it a picture later: it is made anew in its place.
wxMenuItem* remakeEntry(wxMenu* menu, int32_t position, wxItemKind kind, const wxBitmap* bitmap) {
    // The old entry is deleted, so callers must go on with the returned pointer. Id, label and
    // enabled state are carried over, a check mark is not. The label is copied in its escaped form
    // and must not be escaped again.
    wxMenuItem* old = entryAt(menu, position);
    if (!old || old->IsSubMenu() || old->IsSeparator()) return old;
    const bool enabled = old->IsEnabled();
    auto* item = new wxMenuItem(menu, old->GetId(), old->GetItemLabel(), wxString(), kind);
    // wx wants the bitmap set before the entry joins the menu.
    if (bitmap && bitmap->IsOk() && kind == wxITEM_NORMAL) item->SetBitmap(*bitmap);
    menu->Destroy(old);
    menu->Insert(size_t(position), item);
    item->Enable(enabled);
    return item;
}

// The image drawn on a transparent surface of its size, as a bitmap with alpha.
wxBitmap bitmapOf(IImage* image) {
    // An empty image or a missing drawing surface gives an invalid bitmap, which setItemBitmap
    // ignores.
    const CImageSize size = image->getSize();
    if (size.width <= 0 || size.height <= 0) return wxBitmap();
    P<IWindowSystem> system = getGlobal<IWindowSystem>();
    P<IImageDraw> draw = system ? system->createImageDraw(CSize{size.width, size.height}) : nullptr;
    if (!draw) return wxBitmap();
    draw->drawImage(CPoint{0, 0}, image, nullptr);
    P<IRGBAImage> drawn = draw->getImage();
    P<IImageScan> scan = drawn->getScan(formatBGRA32());
    wxImage picture(size.width, size.height);
    picture.InitAlpha();
    for (int32_t y = 0; y < size.height && scan->nextRow(); ++y) {
        const uint8_t* row = scan->getRow(0);
        for (int32_t x = 0; x < size.width; ++x) {
            const uint8_t* p = row + x * 4;
            // The scan stores blue, green, red, alpha: bytes 10, 20, 30, 255 become SetRGB(30, 20,
            // 10) with alpha 255.
            picture.SetRGB(x, y, p[2], p[1], p[0]);
            picture.SetAlpha(x, y, p[3]);
        }
    }
    return wxBitmap(picture, 32);
}
}  // namespace

P<IWin32CoreMenu> parentCoreMenuOf(IMenuElement* element) {
    P<IMenu> parent = element ? element->getParent() : nullptr;
    if (!parent) return nullptr;
    P<ICoreMenuElement> core = parent->getCoreElement();
    return P<IWin32CoreMenu>::share(dynamicCast<IWin32CoreMenu>(core.get()));
}

int32_t nextMenuCommandId(int32_t id) {
    ++id;
    // wx reserves 4999 to 5999, so 4998 is followed by 6000.
    if (id >= wxID_LOWEST && id <= wxID_HIGHEST) id = wxID_HIGHEST + 1;
    return id;
}

// ---- CCoreMenu

CCoreMenu::CCoreMenu(IMenu* menu, wxMenu* handle, wxMenuBar* bar) : m_menu(menu), m_handle(handle), m_bar(bar) {
    P<IWindowSystem> system = getGlobal<IWindowSystem>();
    m_system = P<IWin32WindowSystem>::share(castTo<IWin32WindowSystem>(system.get()));
    m_system->registerMenu(m_menu, m_bar ? static_cast<const void*>(m_bar) : static_cast<const void*>(m_handle));
    if (P<IWin32CoreMenu> parent = parentCoreMenuOf(m_menu)) parent->addChild(m_menu);
    // The parent was told of this menu just above, so a greyed top-level parent already has a
    // record in which to note the wanted state. For a menu without a parent this call and the next
    // do nothing.
    CCoreMenu::setMenuEnabled(m_menu->isEnabled());
    CCoreMenu::setOwnText(m_menu->getText());
}

CCoreMenu::~CCoreMenu() {
    if (m_system) m_system->unregisterMenu(m_menu);
    // A sub-menu arrives here with a null handle, since its own destructor forgot it; a top-level
    // menu frees its wxMenu or wxMenuBar.
    delete m_handle;
    delete m_bar;
}

int32_t CCoreMenu::positionOf(IMenuElement* element) { return m_menu->indexOf(element); }

void CCoreMenu::setMenuEnabled(bool enabled) {
    if (P<IWin32CoreMenu> parent = parentCoreMenuOf(m_menu)) parent->setItemEnabled(m_menu, enabled);
}

void CCoreMenu::setOwnText(const String& text) {
    // A top-level menu has no visible title.
    if (P<IWin32CoreMenu> parent = parentCoreMenuOf(m_menu)) parent->setItemText(m_menu, text);
}

void CCoreMenu::applyItemEnabled(IMenuElement* element, bool enabled) {
    const int32_t position = positionOf(element);
    if (position < 0) return;
    if (m_bar) {
        if (barHas(m_bar, position)) m_bar->EnableTop(size_t(position), enabled);
    } else if (wxMenuItem* item = entryAt(m_handle, position)) {
        item->Enable(enabled);
    }
    redraw();
}

void CCoreMenu::applyItemChecked(IMenuElement* element, bool checked) {
    const int32_t position = positionOf(element);
    if (position < 0 || m_bar) return;
    wxMenuItem* item = entryAt(m_handle, position);
    if (!item || item->IsSeparator() || item->IsSubMenu()) return;
    // A plain entry has no mark to clear. Setting one turns it into a check entry for good, which
    // drops its picture.
    if (!item->IsCheckable()) {
        if (!checked) return;
        item = remakeEntry(m_handle, position, wxITEM_CHECK, nullptr);
    }
    item->Check(checked);
    redraw();
}

void CCoreMenu::setItemText(IMenuElement* element, const String& text) {
    const int32_t position = positionOf(element);
    if (position < 0) return;
    const wxString label = escapedMenuText(text);
    if (m_bar) {
        if (barHas(m_bar, position)) m_bar->SetMenuLabel(size_t(position), label);
    } else if (wxMenuItem* item = entryAt(m_handle, position)) {
        if (!item->IsSeparator()) item->SetItemLabel(label);
    }
    redraw();
}

void CCoreMenu::setItemBitmap(IMenuElement* element, const wxBitmap& bitmap) {
    if (!bitmap.IsOk()) return;
    const int32_t position = positionOf(element);
    if (position < 0 || m_bar) return;
    wxMenuItem* item = entryAt(m_handle, position);
    // A check entry shows its mark, not a picture.
    if (!item || item->IsCheckable()) return;
    remakeEntry(m_handle, position, wxITEM_NORMAL, &bitmap);
    redraw();
}

void CCoreMenu::setItemId(IMenuElement* element, int32_t id) {
    const int32_t position = positionOf(element);
    if (position < 0 || m_bar) return;
    if (wxMenuItem* item = entryAt(m_handle, position)) item->SetId(id);
    redraw();
}

// ---- top-level menus

CCoreTopLevelMenu::CCoreTopLevelMenu(IMenu* menu, wxMenu* handle, wxMenuBar* bar) : CCoreMenu(menu, handle, bar) {}

int32_t CCoreTopLevelMenu::registerItem(IMenuItem* item) {
    // Ids run through the whole tree: two direct items take 1000 and 1001, and an item created
    // next in a sub-menu takes 1002.
    const int32_t id = m_nextId;
    m_items.push_back(ItemRecord{item, id});
    m_nextId = nextMenuCommandId(m_nextId);
    return id;
}

bool CCoreTopLevelMenu::unregisterItem(IMenuItem* item) {
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const ItemRecord& r) { return r.item == item; });
    if (it == m_items.end()) {
        removeChild(item);
        return false;
    }
    m_items.erase(it);
    return true;
}

void CCoreTopLevelMenu::addChild(IMenuElement* element) {
    m_children.push_back(ChildRecord{element, false});
    // In a greyed menu the new entry is greyed at once, through the base version because the
    // override here would just note the state. The restore flag stays false until the element's
    // constructor reports its own state, which sets the flag if the element is enabled.
    if (!getGenericMenu()->isEnabled()) CCoreMenu::applyItemEnabled(element, false);
}

void CCoreTopLevelMenu::removeChild(IMenuElement* element) {
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [&](const ChildRecord& r) { return r.element == element; });
    if (it != m_children.end()) m_children.erase(it);
}

void CCoreTopLevelMenu::onCommand(int32_t id) {
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const ItemRecord& r) { return r.id == id; });
    // The action may add or remove items and so invalidate the iterator; nothing may use it after
    // this call.
    if (it != m_items.end()) it->item->runAction();
}

void CCoreTopLevelMenu::setMenuEnabled(bool enabled) {
    // Greying marks the children that were enabled, and re-enabling touches just those. With A
    // enabled and B disabled, greying changes A and sets its flag; switching back enables A and
    // leaves B grey. The base version is called so that the change reaches the native entry
    // whatever the generic menu reports at that moment.
    for (ChildRecord& child : m_children) {
        if (!enabled) {
            if (child.element->isEnabled()) {
                CCoreMenu::applyItemEnabled(child.element, false);
                child.restore = true;
            }
        } else if (child.restore) {
            CCoreMenu::applyItemEnabled(child.element, true);
            child.restore = false;
        }
    }
}

void CCoreTopLevelMenu::applyItemEnabled(IMenuElement* element, bool enabled) {
    if (getGenericMenu()->isEnabled()) return CCoreMenu::applyItemEnabled(element, enabled);
    // The whole menu is greyed: the entry takes its state when the menu comes back.
    auto* asElement = castTo<IMenuElement>(static_cast<IBase*>(element));
    // An item enabled now stays grey on screen until the next setMenuEnabled(true); one disabled
    // now loses its flag and stays grey after it.
    for (ChildRecord& child : m_children)
        if (child.element == asElement) child.restore = enabled;
}

CCorePopupMenu::CCorePopupMenu(IPopupMenu* menu) : CCoreTopLevelMenu(menu, new wxMenu(), nullptr) {}

CCorePopupMenu::~CCorePopupMenu() = default;

void CCorePopupMenu::show(IWindow* window, const CPoint& point) {
    P<ICoreWindow> core = window ? window->getCoreWindow() : nullptr;
    auto* owner = castTo<IWin32CoreWindow>(core.get());
    wxWindow* hwnd = owner->getHWND();
    if (!hwnd || !getMenuHandle()) return;
    // The chosen action may release this menu; the reference keeps it alive until onCommand has
    // returned.
    P<IBase> keep = P<IBase>::share(static_cast<IWin32CoreMenu*>(this));
    // Returns the chosen id without a command event; wxID_NONE when nothing was chosen.
    const int id = hwnd->GetPopupMenuSelectionFromUser(*getMenuHandle(), wxPoint(point.x, point.y));
    // Items in nested sub-menus got their ids from this menu's table, so their choice is resolved
    // here too.
    if (id != wxID_NONE) onCommand(id);
}

CCoreWindowMenu::CCoreWindowMenu(IWindowMenu* menu)
    : CCoreTopLevelMenu(menu, nullptr, new wxMenuBar()), m_windowMenu(menu) {}

CCoreWindowMenu::~CCoreWindowMenu() {
    // A frame that still shows the bar lets it go first; it would delete it with itself.
    if (wxMenuBar* bar = getMenuBarHandle())
        if (wxFrame* frame = bar->GetFrame()) frame->SetMenuBar(nullptr);
}

void CCoreWindowMenu::redraw() {
    P<IWindow> window = m_windowMenu->getWindow();
    P<ICoreWindow> core = window ? window->getCoreWindow() : nullptr;
    auto* win32 = dynamicCast<IWin32CoreWindow>(core.get());
    if (win32 && win32->getHWND()) win32->getHWND()->Refresh();
}

// ---- sub-menus

CCoreSubMenu::CCoreSubMenu(ISubMenu* menu, wxMenu* handle) : CCoreMenu(menu, handle, nullptr), m_subMenu(menu) {}

CCoreSubMenu::~CCoreSubMenu() {
    P<IWin32CoreMenu> parent = parentCoreMenuOf(m_subMenu);
    P<IMenu> generic = m_subMenu->getParent();
    const int32_t position = parent && generic ? generic->indexOf(m_subMenu) : -1;
    // The entry takes the native sub-menu with it.
    if (position >= 0) {
        if (wxMenuBar* bar = parent->getMenuBarHandle()) {
            // The entry at this index must hold this very menu, else a sibling would be deleted.
            // Remove on a bar hands the menu back to the caller, hence the delete; Destroy on a
            // menu frees the entry and its sub-menu together.
            if (barHas(bar, position) && bar->GetMenu(size_t(position)) == getMenuHandle())
                delete bar->Remove(size_t(position));
        } else if (wxMenuItem* item = entryAt(parent->getMenuHandle(), position)) {
            if (item->GetSubMenu() == getMenuHandle()) parent->getMenuHandle()->Destroy(item);
        }
    }
    // Never freed here: either gone with its entry, or still the parent's, which frees it.
    forgetHandle();
    if (parent) parent->removeChild(m_subMenu);
}

int32_t CCoreSubMenu::registerItem(IMenuItem* item) {
    // Passed on from parent to parent until the top-level menu hands out the id; 0 means that a
    // parent was missing on the way.
    P<IWin32CoreMenu> parent = parentCoreMenuOf(m_subMenu);
    return parent ? parent->registerItem(item) : 0;
}

bool CCoreSubMenu::unregisterItem(IMenuItem* item) {
    P<IWin32CoreMenu> parent = parentCoreMenuOf(m_subMenu);
    return parent ? parent->unregisterItem(item) : false;
}

void CCoreSubMenu::onCommand(int32_t id) {
    if (P<IWin32CoreMenu> parent = parentCoreMenuOf(m_subMenu)) parent->onCommand(id);
}

void CCoreSubMenu::redraw() {
    if (P<IWin32CoreMenu> parent = parentCoreMenuOf(m_subMenu)) parent->redraw();
}

// ---- items and separators

CCoreMenuItem::CCoreMenuItem(IMenuItem* item) : m_item(item) {
    // The order matters. The child record must exist before setEnabled, which in a greyed menu
    // stores the state there. The check mark comes after the picture, because a check entry
    // refuses a bitmap; an item with both shows the mark.
    P<IWin32CoreMenu> parent = requiredParentCore(m_item);
    const int32_t id = parent->registerItem(m_item);
    parent->addChild(m_item);
    parent->setItemId(m_item, id);
    setText(m_item->getText());
    setImage(m_item->getImage().get());
    setEnabled(m_item->isEnabled());
    setChecked(m_item->isChecked());
}

CCoreMenuItem::~CCoreMenuItem() {
    if (P<IWin32CoreMenu> parent = parentCoreMenuOf(m_item)) {
        P<IMenu> generic = m_item->getParent();
        // The item must still be in its generic parent here; an index of -1 leaves the native menu
        // untouched.
        if (wxMenuItem* entry = entryAt(parent->getMenuHandle(), generic->indexOf(m_item)))
            parent->getMenuHandle()->Destroy(entry);
        // unregisterItem drops the child record just for items it has no id for, so it is removed
        // explicitly.
        parent->removeChild(m_item);
        parent->unregisterItem(m_item);
    }
}

// Every operation asks for the parent anew; one that is gone makes it do nothing.
void CCoreMenuItem::setEnabled(bool enabled) {
    if (P<IWin32CoreMenu> parent = parentCoreMenuOf(m_item)) parent->setItemEnabled(m_item, enabled);
}

void CCoreMenuItem::setChecked(bool checked) {
    if (P<IWin32CoreMenu> parent = parentCoreMenuOf(m_item)) parent->setItemChecked(m_item, checked);
}

void CCoreMenuItem::setText(const String& text) {
    P<IWin32CoreMenu> parent = parentCoreMenuOf(m_item);
    if (!parent) return;
    parent->setItemText(m_item, text);
    // The text goes first: remaking the entry for the picture copies the label it finds.
    if (m_entryBitmap.IsOk()) parent->setItemBitmap(m_item, m_entryBitmap);
}

void CCoreMenuItem::setImage(IImage* image) {
    m_image = image;
    m_entryBitmap = image ? bitmapOf(image) : wxBitmap();
    if (P<IWin32CoreMenu> parent = parentCoreMenuOf(m_item)) parent->setItemBitmap(m_item, m_entryBitmap);
}

CCoreMenuSeparator::CCoreMenuSeparator(IMenuSeparator* separator) : m_separator(separator) {
    // A separator has no command id, so it joins as a child without being registered as an item.
    requiredParentCore(m_separator)->addChild(m_separator);
}

CCoreMenuSeparator::~CCoreMenuSeparator() {
    if (P<IWin32CoreMenu> parent = parentCoreMenuOf(m_separator)) {
        P<IMenu> generic = m_separator->getParent();
        if (wxMenuItem* entry = entryAt(parent->getMenuHandle(), generic->indexOf(m_separator)))
            parent->getMenuHandle()->Destroy(entry);
        parent->removeChild(m_separator);
    }
}

// ---- creation

namespace {
// Entries of a bar are its menus: items and separators have no place there.
wxMenu* entryParentMenu(IWin32CoreMenu* parent) {
    wxMenu* menu = parent->getMenuHandle();
    if (!menu) throw CError(localize(u"vesk.gui.win32.CCoreMenu.barEntry", u"A menu bar holds only sub-menus."));
    return menu;
}

size_t insertPosition(IMenuElement* element, size_t count) {
    P<IMenu> parent = element->getParent();
    // An element the parent does not list goes to the end, and an index beyond the native entries
    // is cut: index 3 with two entries present inserts at 2, because wx rejects a position past
    // the count.
    const int32_t position = parent ? parent->indexOf(element) : -1;
    return position < 0 ? count : std::min(size_t(position), count);
}
}  // namespace

P<ICoreMenuItem> CCoreMenuItemFactory::create(IMenuItem* item) {
    // The entry must be in place before the core object is built, since its constructor addresses
    // it by index. A parent that is a bar throws before anything is inserted.
    P<IWin32CoreMenu> parent = requiredParentCore(item);
    wxMenu* menu = entryParentMenu(parent.get());
    // wx wants a label for a new entry; the item's own text follows at once.
    menu->Insert(insertPosition(item, menu->GetMenuItemCount()), wxID_ANY, " ");
    return vesk::create<CCoreMenuItem>(item);
}

P<ICoreMenuSeparator> CCoreMenuSeparatorFactory::create(IMenuSeparator* separator) {
    P<IWin32CoreMenu> parent = requiredParentCore(separator);
    wxMenu* menu = entryParentMenu(parent.get());
    menu->InsertSeparator(insertPosition(separator, menu->GetMenuItemCount()));
    return vesk::create<CCoreMenuSeparator>(separator);
}

P<ICoreSubMenu> CCoreSubMenuFactory::create(ISubMenu* subMenu) {
    P<IWin32CoreMenu> parent = requiredParentCore(subMenu);
    // Once inserted, the wxMenu belongs to the parent's native menu; the core object keeps the
    // pointer to fill it and to recognise its entry later.
    auto* handle = new wxMenu();
    if (wxMenuBar* bar = parent->getMenuBarHandle()) {
        bar->Insert(insertPosition(subMenu, bar->GetMenuCount()), handle, " ");
    } else {
        wxMenu* menu = parent->getMenuHandle();
        menu->Insert(insertPosition(subMenu, menu->GetMenuItemCount()), wxID_ANY, " ", handle);
    }
    return vesk::create<CCoreSubMenu>(subMenu, handle);
}

P<ICorePopupMenu> CCorePopupMenuFactory::create(IPopupMenu* menu) { return vesk::create<CCorePopupMenu>(menu); }

P<ICoreWindowMenu> CCoreWindowMenuFactory::create(IWindowMenu* menu) { return vesk::create<CCoreWindowMenu>(menu); }

}  // namespace vesk::gui::win32
