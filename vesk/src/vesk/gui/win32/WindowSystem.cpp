/*
 * Implements the window system on wx: it builds the core window factories, shares cursors, brushes
 * and drawing buffers, and answers questions about the screen. A message window and its timer give
 * it a clock, and each work pass runs the base's workers and then tells the registered core
 * windows whether the pointer is inside them. The lists of brushes and core windows hold plain
 * pointers, so their entries must take themselves out before they go. The lock guarding them is
 * taken again by nested calls on the same thread, so it has to be recursive. createWindowSystem
 * registers the factories before it publishes the system.
 */
#include "vesk/gui/win32/WindowSystem.h"

#include <wx/display.h>
#include <wx/gdicmn.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>

#include "vesk/Exception.h"
#include "vesk/gui/win32/CoreButton.h"
#include "vesk/gui/win32/CoreCanvasWindow.h"
#include "vesk/gui/win32/CoreCheckBox.h"
#include "vesk/gui/win32/CoreDateTimePicker.h"
#include "vesk/gui/win32/CoreFrameWindow.h"
#include "vesk/gui/win32/CoreImageDisplay.h"
#include "vesk/gui/win32/CoreMenu.h"
#include "vesk/gui/win32/CoreModalFrameWindow.h"
#include "vesk/gui/win32/CoreProgressBar.h"
#include "vesk/gui/win32/CoreScrollPanel.h"
#include "vesk/gui/win32/CoreTableView.h"
#include "vesk/gui/win32/CoreTabView.h"
#include "vesk/gui/win32/CoreTextControls.h"
#include "vesk/gui/win32/CoreWindow.h"
#include "vesk/gui/win32/Dialogs.h"
#include "vesk/gui/win32/DragDrop.h"
#include "vesk/gui/WindowSystemRegistry.h"
#include "vesk/win32/DataObject.h"

namespace vesk::gui::win32 {

// ---- the factory table

namespace {
template <class Factory>
P<IBase> makeWidgetFactory(IWin32WindowSystem* system) {
    return adopt<IBase>(new Factory(system));
}
// The dialog factories hold nothing.
template <class Factory>
P<IBase> makeDialogFactory(IWin32WindowSystem*) {
    // The system argument is ignored; it is there so that both templates fit the same function
    // pointer in the table.
    return adopt<IBase>(new Factory());
}
}  // namespace

// Each row pairs a function giving the type name with one making the factory. Building the table
// makes no factory; that happens when registerCoreWindowFactories walks it.
const std::vector<CCoreWindowFactoryRow>& coreWindowFactoryRows() {
    // In the order of registration. The frame, modal frame, control, dialog and menu layers add their
    // rows at their places in this list.
    static const std::vector<CCoreWindowFactoryRow> rows = {
        {&factory_names::coreFrameWindow, &makeWidgetFactory<CCoreFrameWindowFactory>},
        {&factory_names::coreModalFrameWindow, &makeWidgetFactory<CCoreModalFrameWindowFactory>},
        {&factory_names::coreButton, &makeWidgetFactory<CCoreButtonFactory>},
        {&factory_names::coreImageButton, &makeWidgetFactory<CCoreImageButtonFactory>},
        {&factory_names::coreTextField, &makeWidgetFactory<CCoreTextFieldFactory>},
        {&factory_names::coreTextArea, &makeWidgetFactory<CCoreTextAreaFactory>},
        {&factory_names::coreEditField, &makeWidgetFactory<CCoreEditFieldFactory>},
        {&factory_names::coreEditArea, &makeWidgetFactory<CCoreEditAreaFactory>},
        {&factory_names::coreCanvasWindow, &makeWidgetFactory<CCoreCanvasWindowFactory>},
        {&factory_names::coreImageDisplay, &makeWidgetFactory<CCoreImageDisplayFactory>},
        {&factory_names::coreTableView, &makeWidgetFactory<CCoreTableViewFactory>},
        {&factory_names::coreCheckTableView, &makeWidgetFactory<CCoreCheckTableViewFactory>},
        {&factory_names::coreCheckBox, &makeWidgetFactory<CCoreCheckBoxFactory>},
        {&factory_names::coreScrollPanel, &makeWidgetFactory<CCoreScrollPanelFactory>},
        {&factory_names::coreScrollContentPanel, &makeWidgetFactory<CCoreScrollContentPanelFactory>},
        {&factory_names::coreScrollTopPanel, &makeWidgetFactory<CCoreScrollTopPanelFactory>},
        {&factory_names::coreDropList, &makeWidgetFactory<CCoreDropListFactory>},
        {&factory_names::coreProgressBar, &makeWidgetFactory<CCoreProgressBarFactory>},
        {&factory_names::coreSliderBar, &makeWidgetFactory<CCoreSliderBarFactory>},
        {&factory_names::fileDialog, &makeDialogFactory<CFileDialogFactory>},
        {&factory_names::folderDialog, &makeDialogFactory<CFolderDialogFactory>},
        {&factory_names::messageBox, &makeDialogFactory<CMessageBoxFactory>},
        {&factory_names::coreDateTimePicker, &makeWidgetFactory<CCoreDateTimePickerFactory>},
        {&factory_names::coreSelectField, &makeWidgetFactory<CCoreSelectFieldFactory>},
        {&factory_names::coreTabView, &makeWidgetFactory<CCoreTabViewFactory>},
        {&factory_names::coreMenuItem, &makeWidgetFactory<CCoreMenuItemFactory>},
        {&factory_names::coreMenuSeparator, &makeWidgetFactory<CCoreMenuSeparatorFactory>},
        {&factory_names::coreSubMenu, &makeWidgetFactory<CCoreSubMenuFactory>},
        {&factory_names::corePopupMenu, &makeWidgetFactory<CCorePopupMenuFactory>},
        {&factory_names::coreWindowMenu, &makeWidgetFactory<CCoreWindowMenuFactory>},
    };
    return rows;
}

// ---- brushes

class CWindowSystem::CBrush : public CObject, public virtual IWin32Brush {
public:
    // The colour has red in its lowest byte, then green, then blue: 0xFF8000 becomes red 0, green
    // 128, blue 255.
    CBrush(CWindowSystem* owner, uint32_t colour)
        : m_owner(owner), m_colour(colour),
          m_brush(wxColour(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF)) {}
    // Takes the brush off the owner's list, so that getBrush cannot find it any more. When release
    // led here the lock is already held by this thread and is taken a second time.
    ~CBrush() override {
        if (m_owner) {
            CMutexLock lock(m_owner->getLock());
            auto& list = m_owner->m_brushes;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
    }
    void release() override {
        if (!m_owner) return CObject::release();
        // Under the owner's lock, so that no getBrush hands out a brush that is going.
        CMutexLock lock(m_owner->getLock());
        // While references remain there is nothing more to do. The last one goes with the lock
        // still held, so getBrush either finds the brush with a live count or does not find it at
        // all.
        if (atomicDecrement(&m_count)) return;
        __atomic_store_n(&m_count, kDeadCount, __ATOMIC_RELEASE);
        deleteThis();
    }
    const wxBrush& getHBRUSH() const override { return m_brush; }
    uint32_t colour() const { return m_colour; }
    // Called when the window system goes before the brush. Afterwards release takes the ordinary
    // path and the destructor leaves the list alone.
    void orphan() { m_owner = nullptr; }

private:
    CWindowSystem* m_owner;
    uint32_t m_colour;
    wxBrush m_brush;
};

// ---- construction

CWindowSystem::CWindowSystem() : m_cursors(createArray(10)) {
    // The message window and timer are made first, but the timer is started only after the cursor
    // table below is filled.
    makeMessageWindow();
    static const wxStockCursor stock[kCursorKindCount] = {
        wxCURSOR_ARROW,    wxCURSOR_WAIT,     wxCURSOR_CROSS,    wxCURSOR_SIZING,
        wxCURSOR_SIZEWE,   wxCURSOR_SIZENS,   wxCURSOR_SIZENWSE, wxCURSOR_SIZENESW,
        wxCURSOR_SIZING,   wxCURSOR_SIZEWE,   wxCURSOR_SIZENS,   wxCURSOR_HAND,
    };
    // The position in the table is the cursor kind that getMouseCursor looks up, so the order of
    // the stock list matters. Some kinds share a shape: 3 and 8 are both the sizing cursor, 4 and
    // 9 both west-east.
    m_cursors->setCount(kCursorKindCount);
    for (int32_t i = 0; i < kCursorKindCount; ++i)
        m_cursors->set(i, create<CMouseCursor>(wxCursor(stock[i]), true).get());
    if (m_timer) m_timer->start();
    P<CFont> stockFont = CFont::createDefaultGuiFont();
    const int64_t dpi = getScreenDpi();
    m_defaultFont = stockFont;
    // The stock font is sized as at 96 DPI, so another screen DPI needs a scaled font derived from
    // it; style -1 keeps its style.
    if (dpi != 96) m_defaultFont = stockFont->createDerivedFont(scaledFontSize(stockFont->getSize(), dpi), -1);
    m_system = getGlobal<ISystem>();
    if (m_system) m_system->addFrailWorker(castTo<IWorker>(static_cast<IWindowSystem*>(this)));
}

CWindowSystem::~CWindowSystem() {
    {
        CMutexLock lock(getLock());
        dropMessageWindow();
        // The list holds no references, so brushes still in use outlive the window system. Each
        // must forget its owner before the list is cleared, or its release would reach for a
        // destroyed object.
        for (CBrush* brush : m_brushes) brush->orphan();
        m_brushes.clear();
    }
    if (m_system) m_system->removeWorker(castTo<IWorker>(static_cast<IWindowSystem*>(this)));
    m_system.reset();
    m_defaultFont.reset();
    m_pool.clear();
    m_cursors.reset();
    m_menus.clear();
    m_coreWindows.clear();
}

void CWindowSystem::registerCoreWindowFactories() {
    IWin32WindowSystem* self = this;
    for (const CCoreWindowFactoryRow& row : coreWindowFactoryRows()) {
        P<IBase> factory = row.makeFactory(self);
        registerCoreWindowFactory(row.typeName(), factory.get());
    }
}

// The timer is built on the message window, so the window comes first. The timer is not started
// here; the constructor and resetMessageWindow do that themselves.
void CWindowSystem::makeMessageWindow() {
    m_messageWindow = create<vesk::win32::CMessageWindow>();
    m_messageWindow->addMessageListener(this);
    m_timer = create<vesk::win32::CWindowTimer>(m_messageWindow.get());
    m_timer->addTimerListener(this);
    m_timer->setInterval(vesk::win32::windowTimerInterval(CWindowSystemBase::getInterval()));
}

// Undoes makeMessageWindow in reverse: the timer is stopped and dropped while its window still
// exists. The null checks let it run again when both are already gone, as when the destructor
// follows resetMessageWindow(false).
void CWindowSystem::dropMessageWindow() {
    if (m_timer) {
        m_timer->stop();
        m_timer->removeTimerListener(this);
        m_timer.reset();
    }
    if (m_messageWindow) {
        m_messageWindow->removeMessageListener(this);
        m_messageWindow.reset();
    }
}

// Replaces the message window and timer, or with recreate false only drops them. Without them
// updateInterval still recomputes the interval but has no timer to set, and makeMessageWindow
// picks the interval up later.
void CWindowSystem::resetMessageWindow(bool recreate) {
    CMutexLock lock(getLock());
    dropMessageWindow();
    if (recreate) {
        makeMessageWindow();
        m_timer->start();
    }
}

// ---- workers and the pointer-over pass

void CWindowSystem::work() {
    CMutexLock lock(getLock());
    CWindowSystemBase::work();
    mouseOverPass();
}

void CWindowSystem::intervalChanged(IWorker* worker) {
    CMutexLock lock(getLock());
    // The base recomputes the interval, which sets the timer (updateInterval).
    CWindowSystemBase::intervalChanged(worker);
}

void CWindowSystem::updateInterval() {
    CMutexLock lock(getLock());
    CWindowSystemBase::updateInterval();
    // The timer is missing after resetMessageWindow(false), hence the check.
    if (m_timer) m_timer->setInterval(vesk::win32::windowTimerInterval(CWorkerManager::getInterval()));
}

// Polls the pointer instead of waiting for enter and leave events. A window counts as inside when
// it or one of its descendants is under the pointer: over a button in a panel in a frame, all
// three are inside. With no wx window under the pointer, each registered one is told it is
// outside.
void CWindowSystem::mouseOverPass() {
    if (m_coreWindows.empty()) return;
    wxWindow* under = wxFindWindowAtPoint(wxGetMousePosition());
    // A copy: a cross listener may register or unregister windows.
    const std::vector<IWin32CoreWindow*> windows = m_coreWindows;
    for (size_t i = windows.size(); i-- > 0;) {
        IWin32CoreWindow* core = windows[i];
        // The copy may hold pointers to windows that an earlier listener has unregistered and that
        // may be destroyed, so the live list is asked before the pointer is touched.
        if (std::find(m_coreWindows.begin(), m_coreWindows.end(), core) == m_coreWindows.end()) continue;
        // Holds the window while its listeners run, since they may drop the last other reference
        // to it.
        P<IWin32CoreWindow> keep = P<IWin32CoreWindow>::share(core);
        wxWindow* hwnd = core->getHWND();
        bool inside = false;
        // Climbs from the window under the pointer through its parents until it meets this one. A
        // core window without a native window stays outside.
        for (wxWindow* w = under; w && hwnd && !inside; w = w->GetParent()) inside = w == hwnd;
        core->setMouseInside(inside);
    }
}

void CWindowSystem::registerCoreWindow(IWin32CoreWindow* window) {
    CMutexLock lock(getLock());
    // Stored without a reference, so the window must call unregisterCoreWindow before it is
    // destroyed.
    m_coreWindows.push_back(window);
}

// A window that is not in the list is ignored.
void CWindowSystem::unregisterCoreWindow(IWin32CoreWindow* window) {
    CMutexLock lock(getLock());
    auto it = std::find(m_coreWindows.begin(), m_coreWindows.end(), window);
    if (it != m_coreWindows.end()) m_coreWindows.erase(it);
}

// ---- platform operations

P<IMouseCursor> CWindowSystem::getMouseCursor(int32_t kind) {
    // A kind outside the table gives null rather than raising.
    if (!m_cursors || kind < 0 || kind >= m_cursors->getCount()) return nullptr;
    return P<IMouseCursor>::share(dynamicCast<IMouseCursor>(m_cursors->get(kind)));
}

P<IDragDropOperation> CWindowSystem::createDragDropOperation(IBase* data, int32_t button, int32_t effects) {
    return create<CDragDropOperation>(castTo<IMultiFormatData>(data), button, effects);
}

CSize CWindowSystem::getScreenSize() {
    const wxSize size = wxGetDisplaySize();
    return CSize{size.x, size.y};
}

CPoint CWindowSystem::getCursorPosition() {
    const wxPoint p = wxGetMousePosition();
    return CPoint{p.x, p.y};
}

// The first display's area without panels and docks. When there is no display or its area is
// empty, the whole screen from 0,0 stands in.
CRect CWindowSystem::getWorkArea() {
    if (wxDisplay::GetCount() > 0) {
        const wxRect area = wxDisplay(0u).GetClientArea();
        if (area.width > 0 && area.height > 0) return CRect{area.x, area.y, area.width, area.height};
    }
    const CSize screen = getScreenSize();
    return CRect{0, 0, screen.width, screen.height};
}

P<IImageDraw> CWindowSystem::createImageDraw(const CSize& size) { return createTransparentImageDraw(size); }

// Gives one shared brush per colour for as long as somebody holds it. The lock spans both search
// and insertion, so two threads asking for the same new colour get the same brush.
P<IWin32Brush> CWindowSystem::getBrush(uint32_t colour) {
    CMutexLock lock(getLock());
    for (CBrush* brush : m_brushes)
        if (brush->colour() == colour) return P<IWin32Brush>::share(brush);
    auto* brush = new CBrush(this, colour);
    // The list gets a plain pointer, so the caller's reference is the only one and the brush goes
    // when it is released.
    m_brushes.push_back(brush);
    return adopt<IWin32Brush>(brush);
}

int32_t CWindowSystem::registerMenu(IBase* menu, const void* key) {
    m_menus.push_back(MenuRecord{menu, key});
    return int32_t(m_menus.size()) - 1;
}

bool CWindowSystem::unregisterMenu(IBase* menu) {
    for (auto it = m_menus.begin(); it != m_menus.end(); ++it) {
        if (it->menu == menu) {
            m_menus.erase(it);
            return true;
        }
    }
    return false;
}

P<IBase> CWindowSystem::findMenu(const void* key) {
    // When several menus were registered under one key, the earliest still registered is found.
    for (const MenuRecord& record : m_menus)
        if (record.key == key) return P<IBase>::share(record.menu);
    return nullptr;
}

void CWindowSystem::setLayeredWindowAttributes(wxWindow* window, uint32_t, uint8_t alpha, uint32_t flags) {
    // Only the constant alpha (LWA_ALPHA) has a counterpart here.
    if (window && (flags & 2)) window->SetTransparent(alpha);
}

// Lends a buffer at least as large as the target's clip, reusing a pooled one where possible. With
// 100x50 and 300x200 pooled, a 200x100 clip passes over the first and takes the second. Callers
// give it back through releaseDoubleBuffer.
P<CDoubleBuffer> CWindowSystem::getDoubleBuffer(wxWindow*, IDraw* target) {
    const CRect clip = target ? target->getClipRect() : CRect{};
    // An empty clip or a null target still asks for 1x1, so a buffer never gets a zero size.
    const CSize wanted{std::max(clip.width, 1), std::max(clip.height, 1)};
    P<CDoubleBuffer> buffer;
    for (auto it = m_pool.begin(); it != m_pool.end(); ++it) {
        const CSize size = (*it)->getSize();
        if (size.width >= wanted.width && size.height >= wanted.height) {
            buffer = *it;
            // A lent buffer leaves the pool, so a nested paint cannot be given the same one.
            m_pool.erase(it);
            break;
        }
    }
    if (!buffer) buffer = create<CDoubleBuffer>(wanted);
    // Attached with the real clip size, which may be smaller than the buffer or even empty.
    buffer->attach(target, CSize{clip.width, clip.height});
    return buffer;
}

void CWindowSystem::releaseDoubleBuffer(CDoubleBuffer* buffer) {
    if (!buffer) return;
    // Detached before pooling, so a waiting buffer is no longer tied to the target it was lent
    // for.
    buffer->detach();
    m_pool.push_back(P<CDoubleBuffer>::share(buffer));
    // At most three buffers wait; a fourth pushes out the one that has been in the pool longest.
    if (m_pool.size() > 3) m_pool.erase(m_pool.begin());
}

std::vector<CSize> CWindowSystem::getPooledBufferSizes() const {
    std::vector<CSize> sizes;
    for (const auto& buffer : m_pool) sizes.push_back(buffer->getSize());
    return sizes;
}

void createWindowSystem(P<IWindowSystem>& out) {
    auto system = create<CWindowSystem>();
    // Done here rather than in the constructor, so the factories receive a fully constructed
    // system, and before the system is handed out, so its users find them registered.
    system->registerCoreWindowFactories();
    out = system;
    // The registry's creator runs inside this one: the creation lock admits the same thread again.
    getGlobal<CWindowSystemRegistry>()->setWindowSystem(String(u"default"), out);
}

}  // namespace vesk::gui::win32

VESK_DEFINE_GLOBAL(vesk::gui::IWindowSystem, vesk::gui::win32::createWindowSystem)
