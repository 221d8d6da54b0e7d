/*
 * Wraps a wxWindow as the toolkit's core window: state, geometry, menus and drop targets go down
 * to wx, and wx events come up as listener calls of the owning window. A handler pushed onto the
 * wxWindow sees events first and gives them to route, which tries the registered message handlers
 * and then handleMessage, where the type picks an on... method. A false result lets wx go on with
 * its own processing. The constructor copies the owner's state, and a global map leads from the
 * wxWindow back to its core until detachFromWindow. After that m_hwnd is null while the object may
 * live on, so methods test it first.
 */
#include "vesk/gui/win32/CoreWindow.h"
#include "vesk/gui/win32/NativeControl.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dc.h>
#include <wx/dnd.h>
#include <wx/event.h>
#include <wx/frame.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <unordered_map>

#include "vesk/Exception.h"
#include "vesk/LogManager.h"
#include "vesk/win32/Keyboard.h"
#include "vesk/gui/win32/CoreMenu.h"
#include "vesk/gui/win32/DragDrop.h"
#include "vesk/gui/win32/KeyboardGrabs.h"
#include "vesk/gui/win32/WindowSystem.h"
#include "vesk/gui/win32/WxText.h"

namespace vesk::gui::win32 {

namespace {
// X11 cannot show a side longer than this.
constexpr int32_t kMaxSide = 32767;

// Stands where the window property stood: the core window of each wxWindow we took over.
std::unordered_map<wxWindow*, CCoreWindow*>& coreWindows() {
    // Built at first use, so it does not depend on the order in which static objects are set up.
    // There is no lock: use it from the GUI thread.
    static std::unordered_map<wxWindow*, CCoreWindow*> map;
    return map;
}

CPoint toPoint(const wxPoint& p) { return CPoint{p.x, p.y}; }

void logError(const char* where, std::exception_ptr error) { vesk::win32::reportCallbackError(where, error); }

template <class T>
void copy(P<IFrailEnum> from, TFrailArray<T>& to) {
    copyListenerEntries(std::move(from), to);
}
}  // namespace

// Answers null for a window that no core window has taken over, or whose core has been detached.
IWin32CoreWindow* findCoreWindowOf(wxWindow* window) {
    auto it = coreWindows().find(window);
    return it == coreWindows().end() ? nullptr : it->second;
}

// Pushed onto the wxWindow: every event passes the core window first.
class CCoreWindow::CHandler : public wxEvtHandler {
public:
    explicit CHandler(CCoreWindow* core) : m_core(core) {}
    CCoreWindow* m_core;

protected:
    // Returning true ends wx's processing of the event. Once detachFromWindow has cleared m_core,
    // events pass straight through to wx.
    bool TryBefore(wxEvent& event) override {
        if (m_core && m_core->route(event)) return true;
        return wxEvtHandler::TryBefore(event);
    }
};

CCoreWindow::CCoreWindow(IWindow* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd, bool destroyWindowWithObject)
    : m_hwnd(hwnd), m_destroyWindowWithObject(destroyWindowWithObject), m_owner(owner) {
    m_windowSystem = windowSystem;
    // Thrown before the map or the window is touched, so a failed construction has nothing to
    // undo.
    if (!m_hwnd) throw CInvalidArgError(u"hwnd", u"CCoreWindow::CCoreWindow");
    m_rememberedRect = currentRect();
    if (m_owner) {
        // The getter answers whether a colour was set; the flag keeps the opposite, and while it
        // is true the stored colour means nothing.
        m_noForeground = !m_owner->getForegroundColor(m_foreground);
        m_noBackground = !m_owner->getBackgroundColor(m_background);
    }
    // Entered before the handler is pushed, so that findCoreWindowOf already works when the first
    // event arrives.
    coreWindows()[m_hwnd] = this;
    followKeyboardGrabs();
    m_handler = new CHandler(this);
    m_hwnd->PushEventHandler(m_handler);
    // Derived classes are not built yet, so virtual calls made in there run this class's versions.
    // A derived class with its own setText has to repeat the call in its constructor.
    if (m_owner) copyOwnerState();
    if (!m_noForeground) applyForeground();
    if (!m_noBackground) applyBackground();
    // Taken again at the end, so that a size or place changed while the state was copied is not
    // reported later as a change.
    m_knownRect = currentRect();
}

// The light form: it neither enters the map nor pushes a handler and has no window system. Such a
// core window accepts a null window, gets no events through route and leaves the native window
// alone when it dies.
CCoreWindow::CCoreWindow(IWindow* owner, wxWindow* hwnd)
    : m_hwnd(hwnd), m_destroyWindowWithObject(false), m_owner(owner) {
    if (m_hwnd) m_rememberedRect = currentRect();
    if (m_owner) {
        m_noForeground = !m_owner->getForegroundColor(m_foreground);
        m_noBackground = !m_owner->getBackgroundColor(m_background);
    }
    m_knownRect = m_rememberedRect;
}

// Native labels and fields draw their text themselves: they get the colour too.
void CCoreWindow::applyForeground() {
    if (!m_hwnd) return;
    // wxNullColour takes the colour off again, so the control falls back to its default.
    m_hwnd->SetForegroundColour(m_noForeground ? wxNullColour
                                               : wxColour(m_foreground.red(), m_foreground.green(), m_foreground.blue()));
    m_hwnd->Refresh(false);
}

// Labels and fields paint their own background too; other windows fill theirs with the colour when erased.
void CCoreWindow::applyBackground() {
    if (!m_hwnd || !(wxDynamicCast(m_hwnd, wxStaticText) || wxDynamicCast(m_hwnd, wxTextCtrl) ||
                     wxDynamicCast(m_hwnd, wxComboBox)))
        return;
    m_hwnd->SetBackgroundColour(m_noBackground ? wxNullColour
                                               : wxColour(m_background.red(), m_background.green(), m_background.blue()));
    m_hwnd->Refresh(false);
}

CCoreWindow::~CCoreWindow() {
    m_destroying = true;
    unregisterMouseOver();
    // Kept aside because detachFromWindow clears m_hwnd.
    wxWindow* window = m_hwnd;
    detachFromWindow();
    // Our handler is off the window by now, so the events of its destruction no longer reach route
    // or the owner.
    if (window && m_destroyWindowWithObject) window->Destroy();
    m_destroying = false;
    // Deleted only here and not in detachFromWindow, which onDestroy may call while this very
    // handler is still processing the event.
    delete m_handler;
}

void CCoreWindow::detachFromWindow() {
    if (!m_hwnd) return;
    auto it = coreWindows().find(m_hwnd);
    // Erases the entry only if it is still ours: another core window may have taken over the same
    // wxWindow since.
    if (it != coreWindows().end() && it->second == this) coreWindows().erase(it);
    if (m_handler) {
        m_handler->m_core = nullptr;
        m_hwnd->RemoveEventHandler(m_handler);
    }
    // A drag takes the capture in onMouseMove; a window that leaves in the middle of one must give
    // it back.
    if (m_hwnd->HasCapture()) m_hwnd->ReleaseMouse();
    m_hwnd = nullptr;
}

void CCoreWindow::copyOwnerState() {
    setFont(m_owner->getFont().get());
    setVisible(m_owner->isVisible());
    m_hwnd->Enable(m_owner->isEnabled());
    setText(m_owner->getText());
    m_focusTraversal = m_owner->getFocusTraversal();
    if (m_owner->hasFocus()) m_hwnd->SetFocus();
    setMouseCursor(m_owner->getMouseCursor().get());
    copy(m_owner->getMouseCrossListeners(), m_crossListeners);
    // The copy fills the list directly and bypasses addMouseCrossListener, so the registration
    // that goes with it is made here.
    if (m_crossListeners.getCount() > 0) registerMouseOver();
    copy(m_owner->getMouseMoveListeners(), m_moveListeners);
    copy(m_owner->getMouseDragListeners(), m_dragListeners);
    copy(m_owner->getMouseButtonListeners(), m_buttonListeners);
    copy(m_owner->getTouchListeners(), m_touchListeners);
    copy(m_owner->getWindowRectListeners(), m_rectListeners);
    copy(m_owner->getWindowFocusListeners(), m_focusListeners);
    copy(m_owner->getFileDropListeners(), m_fileDropListeners);
    setAcceptFiles(m_owner->isAcceptingFiles());
    if (PFrail<IDropTargetListener> target = m_owner->getDropTarget(); target.get())
        installDropTarget(target.get(), target.counted());
    if (!m_owner->getMenu()) showMenu(false);
    setMenu(m_owner->getMenu().get());
    setToolTip(m_owner->getToolTip());
    // Entries that are not key triggers are passed over.
    for (P<IEnum> triggers = m_owner->getKeyTriggers(); triggers && triggers->hasMore();)
        if (auto* trigger = dynamicCast<IKeyTrigger>(triggers->next().get())) addKeyTrigger(trigger);
}

P<IBase> CCoreWindow::ownerAsSource() { return P<IBase>::share(castTo<IBase>(static_cast<IBase*>(m_owner))); }

void CCoreWindow::registerMouseOver() {
    // The flag makes this repeatable: several cross listeners lead to one registration, and
    // unregisterMouseOver undoes it once.
    if (m_mouseLeaveTracked || !m_windowSystem) return;
    m_windowSystem->registerCoreWindow(this);
    m_mouseLeaveTracked = true;
}

void CCoreWindow::unregisterMouseOver() {
    if (!m_mouseLeaveTracked) return;
    if (m_windowSystem) m_windowSystem->unregisterCoreWindow(this);
    m_mouseLeaveTracked = false;
}

// ---- routing

bool CCoreWindow::route(wxEvent& event) {
    // A handler may drop the last outside reference; the window lives until its event is done.
    P<IBase> keep = P<IBase>::share(static_cast<IWin32CoreWindow*>(this));
    // An exception must not unwind into wx and the C frames of GTK below it. It is logged, and the
    // event counts as not handled.
    try {
        if (dispatchMessage(event)) return true;
        return handleMessage(event);
    } catch (...) {
        logError("core window event", std::current_exception());
        return false;
    }
}

bool CCoreWindow::dispatchMessage(wxEvent& event) {
    if (m_messageHandlers.getCount() == 0) return false;
    bool consumed = false;
    m_messageHandlers.notifyNewestFirst([&](IWin32MessageHandler* handler) {
        // The newest handler is asked first; once one has consumed the event the older ones are
        // skipped, and handleMessage does not run either.
        if (!consumed && handler->onMessage(this, event)) consumed = true;
    });
    return consumed;
}

bool CCoreWindow::handleMessage(wxEvent& event) {
    if (!m_hwnd) return false;
    const wxEventType type = event.GetEventType();
    // Menu events come from the menu, not the window.
    if (type == wxEVT_MENU_OPEN) {
        // Only a bar's menus announce themselves: popups give their choice back without a command.
        if (wxMenu* menu = static_cast<wxMenuEvent&>(event).GetMenu()) {
            while (menu->GetParent()) menu = menu->GetParent();
            if (wxMenuBar* bar = menu->GetMenuBar()) return onInitMenu(bar);
        }
        return false;
    }
    if (type == wxEVT_MENU && dynamic_cast<wxMenu*>(event.GetEventObject()))
        return onMenuCommand(static_cast<wxCommandEvent&>(event).GetId());
    // Command events climb from child windows to their parents. What follows is for events of this
    // window itself.
    if (event.GetEventObject() != m_hwnd) return false;
    if (type == wxEVT_DESTROY) return onDestroy();
    if (event.IsKindOf(wxCLASSINFO(wxMouseEvent))) {
        auto& mouse = static_cast<wxMouseEvent&>(event);
        const CPoint point = toPoint(mouse.GetPosition());
        // One row for each wx button event, giving the kind and button that onMouseButton expects;
        // types not listed go on to the tests below.
        struct Button {
            wxEventType type;
            int32_t kind, button;
        } static const buttons[] = {
            {wxEVT_LEFT_DOWN, kMousePressed, kMouseButtonLeft},
            {wxEVT_LEFT_UP, kMouseReleased, kMouseButtonLeft},
            {wxEVT_LEFT_DCLICK, kMouseDoubleClicked, kMouseButtonLeft},
            {wxEVT_RIGHT_DOWN, kMousePressed, kMouseButtonRight},
            {wxEVT_RIGHT_UP, kMouseReleased, kMouseButtonRight},
            {wxEVT_RIGHT_DCLICK, kMouseDoubleClicked, kMouseButtonRight},
            {wxEVT_MIDDLE_DOWN, kMousePressed, kMouseButtonMiddle},
            {wxEVT_MIDDLE_UP, kMouseReleased, kMouseButtonMiddle},
            {wxEVT_MIDDLE_DCLICK, kMouseDoubleClicked, kMouseButtonMiddle},
            {wxEVT_AUX1_DOWN, kMousePressed, kMouseButtonExtra1},
            {wxEVT_AUX1_UP, kMouseReleased, kMouseButtonExtra1},
            {wxEVT_AUX1_DCLICK, kMouseDoubleClicked, kMouseButtonExtra1},
            {wxEVT_AUX2_DOWN, kMousePressed, kMouseButtonExtra2},
            {wxEVT_AUX2_UP, kMouseReleased, kMouseButtonExtra2},
            {wxEVT_AUX2_DCLICK, kMouseDoubleClicked, kMouseButtonExtra2},
        };
        for (const Button& b : buttons)
            if (type == b.type) return onMouseButton(b.kind, b.button, point);
        if (type == wxEVT_MOUSEWHEEL) {
            // Scales the rotation to units of kWheelDelta: a device with a delta of 30 that turns
            // by 60 gives 2 * kWheelDelta. Multiplying first keeps the fraction of a step, and a
            // delta of 0 passes the rotation on unscaled.
            const int delta = mouse.GetWheelDelta() > 0 ? mouse.GetWheelRotation() * kWheelDelta / mouse.GetWheelDelta()
                                                        : mouse.GetWheelRotation();
            // The wheel point is in screen coordinates, unlike the client points of the other
            // mouse events.
            return onMouseWheel(delta, toPoint(m_hwnd->ClientToScreen(mouse.GetPosition())));
        }
        if (type == wxEVT_MOTION) return onMouseMove(point);
        if (type == wxEVT_LEAVE_WINDOW) return onMouseLeave();
        return false;
    }
    if (type == wxEVT_MOUSE_CAPTURE_LOST) {
        // The event names no new holder, so null stands for it and ends a running drag as a lost
        // one.
        onCaptureChanged(nullptr);
        return true;  // wx insists that the capturing window handles it
    }
    if (type == wxEVT_MOUSE_CAPTURE_CHANGED)
        return onCaptureChanged(static_cast<wxMouseCaptureChangedEvent&>(event).GetCapturedWindow());
    if (type == wxEVT_ERASE_BACKGROUND) return onEraseBackground(static_cast<wxEraseEvent&>(event));
    if (type == wxEVT_SET_FOCUS) return onSetFocus();
    if (type == wxEVT_KILL_FOCUS) return onKillFocus();
    if (type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP) {
        auto& key = static_cast<wxKeyEvent&>(event);
        // wx reports every press of a held key on its own, as a repeat count of 1 each.
        return onKey(key.GetKeyCode(), type == wxEVT_KEY_DOWN, 1, key.ShiftDown());
    }
    if (type == wxEVT_MOVE) return onMove();
    if (type == wxEVT_SIZE) return onSize();
    if (type == wxEVT_SET_CURSOR) return onSetCursor(event);
    if (type == wxEVT_DROP_FILES) return onDropFiles(event);
    return false;
}

bool CCoreWindow::onDestroy() {
    // The wx window goes first: forget it, nothing of ours may stay pushed on it.
    unregisterMouseOver();
    // The bar belongs to its core menu, not to the frame that deletes its bar with itself.
    if (auto* frame = dynamic_cast<wxFrame*>(m_hwnd); frame && frame->GetMenuBar()) frame->SetMenuBar(nullptr);
    m_dropTarget.reset();
    // The owner hears that its native window is gone, unless this object destroys it itself; it may let
    // this object go, which then lives to the end of the handler. It still reads the window's text.
    P<IBase> keep = P<IBase>::share(static_cast<IWin32CoreWindow*>(this));
    const bool told = !m_destroying && m_owner;
    if (told) {
        m_owner->onCoreWindowDestroyed();
        // The owner let this object go: it is no longer ours to call.
        if (m_owner->getCoreWindow().get() != static_cast<ICoreWindow*>(this)) m_owner = nullptr;
    }
    detachFromWindow();
    // wx is still inside this object's event handler: the last reference goes only after the event.
    if (told && wxTheApp) wxTheApp->CallAfter([keep] {});
    return false;
}

// ---- mouse

bool CCoreWindow::onMouseButton(int32_t kind, int32_t button, const CPoint& point) {
    // The property gives the height of a strip at the top of the window that acts as a title bar.
    // With "24" a left press at y 10 starts moving the top-level window, one at y 24 does not. The
    // press still goes to the listeners below.
    if (kind == kMousePressed && button == kMouseButtonLeft && m_owner) {
        const String caption = m_owner->getProperties()->getString(u"window-caption", u"");
        if (!caption.isNull() && !caption.isEmpty()) {
            int32_t height = 0;
            bool valid = true;
            try {
                height = String::toInt(caption, 10);
            } catch (const CException&) {
                // A caption height that is no number drags nothing; it must not break the click.
                valid = false;
                logError("window-caption is not a decimal number", std::current_exception());
            }
            if (valid && point.y < height) {
                P<IWindow> top = P<IWindow>::share(m_owner);
                // Climbs to the outermost parent: the strip may sit in a child, but the window
                // manager moves top-level windows.
                for (P<IWindow> up = top->getParent(); up; up = up->getParent()) top = up;
                P<ICoreWindow> topCore = top->getCoreWindow();
                auto* core = castTo<IWin32CoreWindow>(topCore.get());
                wxWindow* frame = core ? core->getHWND() : nullptr;
                if (frame && frame->IsTopLevel() && GTK_IS_WINDOW(frame->GetHandle())) {
                    const wxPoint screen = wxGetMousePosition();
                    gtk_window_begin_move_drag(GTK_WINDOW(frame->GetHandle()), 1, screen.x, screen.y, GDK_CURRENT_TIME);
                    // The window manager holds the pointer from here on, so the end of the move
                    // has to be found by polling.
                    if (auto* moved = dynamic_cast<CCoreWindow*>(core)) moved->watchInteractiveMove();
                }
            }
        }
    }
    P<IBase> source = ownerAsSource();
    // One wx event can mean two of ours: a release is followed by a click, and a double click,
    // which wx sends in place of the second press, is preceded by a press. A full double click
    // gives pressed, released, clicked, pressed, double clicked, released, clicked.
    const int32_t first = kind == kMouseReleased ? kMouseReleased : kMousePressed;
    const int32_t second = kind == kMouseReleased ? kMouseClicked : kind == kMouseDoubleClicked ? kMouseDoubleClicked : -1;
    auto firstEvent = create<CMouseButtonEvent>(source.get(), first, button, point);
    fireToListeners(m_buttonListeners, &IMouseButtonListener::onMouseButton, firstEvent.get());
    if (second >= 0) {
        auto secondEvent = create<CMouseButtonEvent>(source.get(), second, button, point);
        fireToListeners(m_buttonListeners, &IMouseButtonListener::onMouseButton, secondEvent.get());
    }
    // A press merely arms the drag; it starts with the first move. While one button is dragging,
    // presses of the others change nothing here, and without drag listeners no drag is armed.
    if (m_dragButton < 0) {
        if (first == kMousePressed && m_dragListeners.getCount() > 0) {
            m_dragButton = button;
            m_dragStart = m_dragLast = point;
            m_dragPending = true;
        }
    } else if (first == kMouseReleased && button == m_dragButton) {
        // Still pending means that the mouse did not move: it was a plain click, and listeners
        // that saw no start must see no end.
        if (!m_dragPending) {
            auto drag = create<CMouseDragEvent>(source.get(), m_dragStart, point, m_dragButton);
            fireToListeners(m_dragListeners, &IMouseDragListener::onDragEnded, drag.get(), false);
        }
        // Cleared before the capture is released, so that onCaptureChanged finds no drag and does
        // not end it a second time.
        m_dragButton = -1;
        if (m_hwnd && m_hwnd->HasCapture()) m_hwnd->ReleaseMouse();
    }
    return false;
}

bool CCoreWindow::onMouseWheel(int32_t delta, const CPoint& point) {
    if (!m_owner) return false;
    auto event = create<CMouseWheelEvent>(ownerAsSource().get(), CMouseWheelEvent::rotationFromDelta(delta), 0, point);
    m_owner->getMouseWheelHandlers().callAll([](std::exception_ptr e) { logError("wheel handler", e); }, event.get());
    return false;
}

bool CCoreWindow::onMouseMove(const CPoint& point) {
    P<IBase> source = ownerAsSource();
    if (m_dragButton >= 0) {
        auto drag = create<CMouseDragEvent>(source.get(), m_dragStart, point, m_dragButton);
        m_dragLast = point;
        // The first move after the press reports the start, later ones report movement. Both carry
        // the point of the press and the present one.
        if (m_dragPending)
            fireToListeners(m_dragListeners, &IMouseDragListener::onDragStarted, drag.get());
        else
            fireToListeners(m_dragListeners, &IMouseDragListener::onDragMoved, drag.get());
        // With the capture, moves and the release keep arriving when the pointer leaves the
        // window.
        if (m_hwnd && !m_hwnd->HasCapture()) m_hwnd->CaptureMouse();
        m_dragPending = false;
        // Captured moves may lie outside the client area. They belong to the drag alone and must
        // not mark the mouse as inside or reach the move listeners.
        const CRect client = getClientRect();
        if (point.x < client.x || point.y < client.y || point.x >= client.x + client.width ||
            point.y >= client.y + client.height)
            return false;
    }
    setMouseInside(true);
    auto move = create<CMouseMoveEvent>(source.get(), point);
    fireToListeners(m_moveListeners, &IMouseMoveListener::onMouseMove, move.get());
    return false;
}

bool CCoreWindow::onMouseLeave() {
    setMouseInside(false);
    return false;
}

bool CCoreWindow::onCaptureChanged(wxWindow* gained) {
    // Gaining the capture ourselves, as onMouseMove does, is no loss and leaves the drag running.
    if (m_dragButton >= 0 && gained != m_hwnd) {
        if (!m_dragPending) {
            // The event carries no position, so the last point of the drag stands in; the true
            // below tells this end from a normal release, which passes false.
            auto drag = create<CMouseDragEvent>(ownerAsSource().get(), m_dragStart, m_dragLast, m_dragButton);
            fireToListeners(m_dragListeners, &IMouseDragListener::onDragEnded, drag.get(), true);
        }
        m_dragButton = -1;
    }
    return false;
}

void CCoreWindow::setMouseInside(bool inside) {
    // Moves call this each time; only a real change gets through to the cross listeners, with 0
    // for entering and 1 for leaving.
    if (inside == m_mouseInside) return;
    m_mouseInside = inside;
    if (!m_owner) return;
    auto event = create<CMouseCrossEvent>(ownerAsSource().get(), inside ? 0 : 1);
    fireToListeners(m_crossListeners, &IMouseCrossListener::onMouseCross, event.get());
}

bool CCoreWindow::onEraseBackground(wxEraseEvent& event) {
    // Without a colour of its own the window leaves the erasing to wx.
    if (m_noBackground || !m_windowSystem) return false;
    wxDC* dc = event.GetDC();
    if (!dc) return false;
    P<IWin32Brush> brush = m_windowSystem->getBrush(m_background.getValue());
    dc->SetBrush(brush->getHBRUSH());
    dc->SetPen(*wxTRANSPARENT_PEN);
    const wxSize size = m_hwnd->GetClientSize();
    dc->DrawRectangle(0, 0, size.x, size.y);
    return true;
}

bool CCoreWindow::onSetCursor(wxEvent& event) {
    // Left unhandled, so wx falls back on its usual cursor.
    if (!m_cursor) return false;
    static_cast<wxSetCursorEvent&>(event).SetCursor(m_cursor->getHCURSOR());
    return true;
}

bool CCoreWindow::onDropFiles(wxEvent& event) {
    auto& drop = static_cast<wxDropFilesEvent&>(event);
    // A refused drop is still reported as handled, so it goes no further.
    if (!m_acceptFiles) return true;
    auto fileDrop = create<CFileDropEvent>(ownerAsSource().get(), toPoint(drop.GetPosition()));
    const wxString* files = drop.GetFiles();
    // A path that gives no URI is left out; the event is sent with the rest.
    for (int i = 0; i < drop.GetNumberOfFiles(); ++i)
        if (P<IURI> uri = uriFromPath(fromWx(files[i]))) fileDrop->addFile(uri.get());
    fireToListeners(m_fileDropListeners, &IFileDropListener::onFileDrop, fileDrop.get());
    return true;
}

// ---- keys and focus

bool CCoreWindow::onKey(int32_t wxKey, bool isDown, int32_t repeatCount, bool shift) {
    if (repeatCount != 1 || !m_owner) return false;
    P<IKeyboardManager> manager = getGlobal<IKeyboardManager>();
    auto* keyboard = castTo<vesk::win32::IWin32KeyboardManager>(manager.get());
    const int32_t code = keyboard ? keyboard->getKeyCodeFromWxKey(wxKey) : 0;
    // Keys the keyboard manager does not know are left to wx without telling triggers or
    // listeners.
    if (code == 0) return false;
    // The shared key state is brought up to date first, so that triggers and listeners that ask
    // for it see this key.
    keyboard->setKeyDown(code, isDown);
    if (m_keyTriggers) {
        if (isDown)
            m_keyTriggers->keyDown(code);
        else
            m_keyTriggers->keyUp(code);
    }
    auto event = create<CKeyEvent>(ownerAsSource().get(), isDown ? 0 : 1, code);
    // The parent gets the event through fireKeyEvent, which hands it up from window to window, so
    // triggers of outer windows also hear keys pressed in inner ones.
    if (P<IWindow> parent = m_owner->getParent()) parent->fireKeyEvent(event.get());
    // Shift with Tab goes backwards. The key handlers below still get the Tab after the focus has
    // moved.
    const bool moved = code == keys::kTab && isDown && traverseFocus(!shift);
    m_owner->getKeyHandlers().callAll([](std::exception_ptr e) { logError("key handler", e); }, event.get());
    // GTK moves the focus along its own chain on an unhandled Tab: once we moved it, the key is done.
    return moved;
}

// Walks the traversal order from the owner to the next window that is enabled and showing. In the
// order A, B, C with B disabled, Tab in A goes to C; if C is hidden too, the walk comes back to A,
// already in seen, and returns false.
bool CCoreWindow::traverseFocus(bool forward) {
    if (!m_focusTraversal || !m_owner) return false;
    P<IWindow> candidate = P<IWindow>::share(castTo<IWindow>(static_cast<IBase*>(m_owner)));
    // One full pass at most: an order that cycles without a taker must not hold the GUI thread.
    std::set<IWindow*> seen{candidate.get()};
    while (true) {
        candidate = forward ? m_focusTraversal->next(candidate.get()) : m_focusTraversal->previous(candidate.get());
        if (!candidate || !seen.insert(candidate.get()).second) return false;
        if (candidate->isEnabled() && candidate->isShowing()) break;
    }
    candidate->setFocus();
    return true;
}

bool CCoreWindow::onSetFocus() { return focusChanged(true); }
bool CCoreWindow::onKillFocus() { return focusChanged(false); }

bool CCoreWindow::focusChanged(bool gained) {
    // The key-up of a key held during the change goes to another window. Without this the triggers
    // would take the key as still pressed.
    if (m_keyTriggers) m_keyTriggers->releaseAllKeys();
    if (m_owner) {
        m_owner->setHasFocus(gained);
        IWindow* window = castTo<IWindow>(static_cast<IBase*>(m_owner));
        fireToListeners(m_focusListeners, &IWindowFocusListener::onFocusChanged, window);
    }
    return false;
}

void CCoreWindow::addKeyTrigger(IKeyTrigger* trigger) {
    if (!trigger) return;
    // Made with the first trigger, so windows without triggers carry none and the other methods
    // test for null.
    if (!m_keyTriggers) m_keyTriggers = create<CKeyTriggerManager>(false);
    m_keyTriggers->addTrigger(trigger);
}

void CCoreWindow::removeKeyTrigger(IKeyTrigger* trigger) {
    if (m_keyTriggers && trigger) m_keyTriggers->removeTrigger(trigger);
}

// Takes an event that climbed up from a child: runs this window's triggers and passes it on to the
// parent. The owner's own key handlers are not called here.
void CCoreWindow::fireKeyEvent(IKeyEvent* event) {
    if (!event) return;
    if (m_keyTriggers) {
        if (event->isReleased())
            m_keyTriggers->keyUp(event->getKeyCode());
        else
            m_keyTriggers->keyDown(event->getKeyCode());
    }
    if (m_owner)
        if (P<IWindow> parent = m_owner->getParent()) parent->fireKeyEvent(event);
}

void CCoreWindow::fireFocusLost(IWindow* window) {
    // Goes up the same chain as fireKeyEvent, so the outer windows also drop keys whose release
    // they will not see.
    if (m_keyTriggers) m_keyTriggers->releaseAllKeys();
    if (m_owner)
        if (P<IWindow> parent = m_owner->getParent()) parent->fireFocusLost(window);
}

// ---- state

void CCoreWindow::setText(const String& text) {
    if (m_hwnd) m_hwnd->SetLabel(toWx(text));
}

String CCoreWindow::getText() { return m_hwnd ? fromWx(m_hwnd->GetLabel()) : String(u""); }

void CCoreWindow::setForegroundColor(CColor colour) {
    m_foreground = colour;
    m_noForeground = false;
    applyForeground();
}
void CCoreWindow::resetForegroundColor() {
    m_noForeground = true;
    applyForeground();
}
bool CCoreWindow::getForegroundColor(CColor& out) {
    // Answers false and leaves out untouched when no colour is set.
    if (m_noForeground) return false;
    out = m_foreground;
    return true;
}
void CCoreWindow::setBackgroundColor(CColor colour) {
    m_background = colour;
    m_noBackground = false;
    applyBackground();
}
void CCoreWindow::resetBackgroundColor() {
    m_noBackground = true;
    applyBackground();
}
bool CCoreWindow::getBackgroundColor(CColor& out) {
    if (m_noBackground) return false;
    out = m_background;
    return true;
}

void CCoreWindow::setVisible(bool visible) {
    if (m_hwnd) m_hwnd->Show(visible);
}
bool CCoreWindow::isVisible() { return m_hwnd && m_hwnd->IsShown(); }
// IsShown looks at this window's own flag, IsShownOnScreen at its parents too: a shown child of a
// hidden frame is visible but not showing.
bool CCoreWindow::isShowing() { return m_hwnd && m_hwnd->IsShownOnScreen(); }
void CCoreWindow::setEnabled(bool enabled) {
    if (m_hwnd) m_hwnd->Enable(enabled);
}
bool CCoreWindow::isEnabled() { return m_hwnd && m_hwnd->IsEnabled(); }
void CCoreWindow::setFocus() {
    if (m_hwnd) m_hwnd->SetFocus();
}

void CCoreWindow::setMouseCursor(IMouseCursor* cursor) {
    if (cursor) m_cursor = castTo<IWin32MouseCursor>(cursor);
    else m_cursor = nullptr;
}

void CCoreWindow::setFont(IFont* font) {
    if (font) castTo<IWin32Font>(font);
    m_font = font;
}

P<IFont> CCoreWindow::getDefaultFont() {
    if (m_windowSystem) return m_windowSystem->getDefaultFont();
    return CFont::createDefaultGuiFont();
}

CSize CCoreWindow::getTextExtent(const String& text, IFont* font, int32_t, int32_t) {
    if (font) castTo<IWin32Font>(font);
    // Without a font of its own the call measures with the one last given to setFont, which may be
    // null.
    IFont* use = font ? font : m_font.get();
    return measureTextExtent(text, use);
}

void CCoreWindow::setAcceptFiles(bool accept) {
    m_acceptFiles = accept;
    // wx takes files through a drop target of its own: refusing files must not take ours away.
    if (m_hwnd && (accept || !m_dropTarget.get())) m_hwnd->DragAcceptFiles(accept);
}

void CCoreWindow::installDropTarget(IDropTargetListener* listener, bool counted) {
    m_dropTarget.set(listener, counted);
    if (!m_hwnd) return;
    IBase* window = m_owner ? castTo<IBase>(static_cast<IBase*>(m_owner)) : nullptr;
    // wx takes over the CDropTarget and deletes the one set before; a null listener takes the
    // target off the window.
    m_hwnd->SetDropTarget(listener ? new CDropTarget(window, m_hwnd, listener, counted) : nullptr);
}

void CCoreWindow::showMenu(bool show) {
    if (show) return;
    // Passing null detaches the bar without deleting it. Asking to show has no effect in this
    // method: the bar comes back through setMenu.
    if (auto* frame = dynamic_cast<wxFrame*>(m_hwnd); frame && frame->GetMenuBar()) frame->SetMenuBar(nullptr);
}

void CCoreWindow::setMenu(IWindowMenu* menu) {
    if (menu) {
        P<ICoreMenuElement> element = menu->getCoreElement();
        auto* core = castTo<IWin32CoreMenu>(element.get());
        // Only frames carry a bar.
        if (auto* frame = dynamic_cast<wxFrame*>(m_hwnd); frame && core->getMenuBarHandle())
            frame->SetMenuBar(core->getMenuBarHandle());
    }
    // Holds the menu while its bar is on the frame. A null menu clears this reference and leaves
    // the frame's bar alone; showMenu(false) is what takes it off.
    m_menu = menu;
}

bool CCoreWindow::onInitMenu(const void* key) {
    // The address of the opened bar is the key by which findMenu later gets the menu;
    // onMenuCommand uses it up.
    m_initMenuHandle = key;
    return false;
}

bool CCoreWindow::onMenuCommand(int32_t id) {
    // A command without a menu opened before it is nobody's.
    if (!m_initMenuHandle || !m_windowSystem) return false;
    const void* key = m_initMenuHandle;
    // Cleared before the command runs: one opening serves one command, and a command that opens
    // another menu sets a key of its own, which must not be lost.
    m_initMenuHandle = nullptr;
    P<IBase> found = m_windowSystem->findMenu(key);
    if (auto* menu = dynamicCast<IMenu>(found.get())) {
        P<ICoreMenuElement> element = menu->getCoreElement();
        if (auto* core = dynamicCast<IWin32CoreMenu>(element.get())) core->onCommand(id);
    }
    return false;
}

void CCoreWindow::setToolTip(const String& text) {
    if (!m_hwnd) return;
    if (text.isNull() || text.isEmpty()) {
        // The flag spares wx the call when no tip was set by us.
        if (m_hasToolTip) m_hwnd->UnsetToolTip();
        m_hasToolTip = false;
        return;
    }
    m_hwnd->SetToolTip(toWx(text));
    m_hasToolTip = true;
}

// ---- geometry

CRect CCoreWindow::currentRect() {
    if (!m_hwnd) return m_rememberedRect;
    CRect rect;
    if (m_hwnd->IsTopLevel()) {
        auto* top = static_cast<wxTopLevelWindow*>(m_hwnd);
        // While iconised the window's own rectangle says nothing useful, so the last one from
        // before, or the one asked for since, is answered.
        if (!top->IsIconized()) {
            const wxRect r = m_hwnd->GetScreenRect();
            m_rememberedRect = CRect{r.x, r.y, r.width, r.height};
        }
        rect = m_rememberedRect;
    } else {
        const wxRect r = m_hwnd->GetRect();
        rect = CRect{r.x, r.y, r.width, r.height};
    }
    // Gives back the size that was asked for if the window still has the cut one: 40000 is shown
    // as 32767 and read as 40000. Once the window has been resized to 500, 500 is reported.
    if (m_forceWidth && rect.width == std::min(m_forcedWidth, kMaxSide)) rect.width = m_forcedWidth;
    if (m_forceHeight && rect.height == std::min(m_forcedHeight, kMaxSide)) rect.height = m_forcedHeight;
    return rect;
}

CPoint CCoreWindow::getPosition() {
    const CRect r = currentRect();
    return CPoint{r.x, r.y};
}

CSize CCoreWindow::getSize() {
    const CRect r = currentRect();
    return CSize{r.width, r.height};
}

CRect CCoreWindow::getRect() { return currentRect(); }

void CCoreWindow::setPosition(const CPoint& position) {
    const CSize size = getSize();
    // Goes through setRect so that minimised windows and sides beyond the limit are treated alike.
    setRect(CRect{position.x, position.y, size.width, size.height});
}

void CCoreWindow::setSize(const CSize& size) {
    const CPoint at = getPosition();
    setRect(CRect{at.x, at.y, size.width, size.height});
}

bool CCoreWindow::isMinimised() {
    return m_hwnd && m_hwnd->IsTopLevel() && static_cast<wxTopLevelWindow*>(m_hwnd)->IsIconized();
}

void CCoreWindow::restorePendingPlacement() {
    if (!m_restorePending || !m_hwnd || isMinimised()) return;
    // Cleared first, because SetSize leads to onSize, which would queue the placement again.
    m_restorePending = false;
    const CRect rect = m_rememberedRect;
    // wxSIZE_ALLOW_MINUS_ONE makes -1 a real coordinate; otherwise wx reads it as "leave as it
    // is".
    m_hwnd->SetSize(rect.x, rect.y, std::clamp(rect.width, 0, kMaxSide), std::clamp(rect.height, 0, kMaxSide),
                    wxSIZE_ALLOW_MINUS_ONE);
}

void CCoreWindow::setRect(const CRect& rect) {
    if (!m_hwnd) return;
    if (isMinimised()) {
        // Reported at once, taken when the window is restored.
        m_rememberedRect = rect;
        m_knownRect = rect;
        m_restorePending = true;
        return;
    }
    // X11 shows at most 32767 pixels a side: the window keeps the asked size, the real one is cut.
    m_forceWidth = rect.width >= kMaxSide;
    m_forcedWidth = rect.width;
    m_forceHeight = rect.height >= kMaxSide;
    m_forcedHeight = rect.height;
    if (m_hwnd->IsTopLevel()) m_rememberedRect = rect;
    // Set before SetSize, so that the move and size events find nothing new and the listeners are
    // not told of it. If the window ends up with another rectangle, they are.
    m_knownRect = rect;
    m_hwnd->SetSize(rect.x, rect.y, std::clamp(rect.width, 0, kMaxSide), std::clamp(rect.height, 0, kMaxSide),
                    wxSIZE_ALLOW_MINUS_ONE);
}

void CCoreWindow::placeAt(const CPoint& position) {
    const CRect wanted{position.x, position.y, m_layoutSize.width, m_layoutSize.height};
    // An unchanged place is left alone, so a repeated layout does not cause needless resizing.
    if (getRect() != wanted) setRect(wanted);
}

void CCoreWindow::resetLayoutSize() {
    m_layoutSize.widthFlag = false;
    m_layoutSize.heightFlag = false;
}

CRect CCoreWindow::getClientRect() {
    if (!m_hwnd) return CRect{};
    const wxSize size = m_hwnd->GetClientSize();
    return CRect{0, 0, size.x, size.y};
}

CSize CCoreWindow::getWindowSizeForClientSize(const CSize& size) {
    if (!m_hwnd) return size;
    const wxSize s = m_hwnd->ClientToWindowSize(wxSize(size.width, size.height));
    return CSize{s.x, s.y};
}

CSize CCoreWindow::getClientSizeForWindowSize(const CSize& size) {
    // Measures the borders with a trial client size: if 100 x 100 needs a window of 110 x 130, a
    // window of 300 x 200 has 290 x 170 inside. Without a native window the size comes back
    // unchanged.
    const CSize m = getWindowSizeForClientSize(CSize{100, 100});
    return CSize{size.width + 100 - m.width, size.height + 100 - m.height};
}

CPoint CCoreWindow::getClientOffset() {
    if (!m_hwnd) return CPoint{};
    // The distance from the window's outer corner to its client area, both taken in screen
    // coordinates.
    const wxPoint client = m_hwnd->ClientToScreen(wxPoint(0, 0));
    const wxPoint window = m_hwnd->GetScreenPosition();
    return CPoint{client.x - window.x, client.y - window.y};
}

void CCoreWindow::toFront() {
    // A raised window may come back from its icon with a size of its own; this mark makes onSize
    // put the remembered rectangle back.
    if (isMinimised()) m_restorePending = true;
    if (m_hwnd) m_hwnd->Raise();
}

void CCoreWindow::redraw(const CRect* rect, bool flag) {
    invalidate(rect, flag);
    // Paints what is marked at once instead of waiting for the event loop.
    update();
}

void CCoreWindow::invalidate(const CRect* rect, bool) {
    if (!m_hwnd) return;
    if (rect)
        m_hwnd->RefreshRect(wxRect(rect->x, rect->y, rect->width, rect->height), false);
    else
        m_hwnd->Refresh(false);
}

void CCoreWindow::update() {
    if (m_hwnd) m_hwnd->Update();
}

void CCoreWindow::notifyRectIfChanged() {
    const CRect now = currentRect();
    if (now == m_knownRect) return;
    // Updated before the listeners run, so that a listener which moves or sizes the window does
    // not set off the same notification again.
    m_knownRect = now;
    if (!m_owner) return;
    IWindow* window = castTo<IWindow>(static_cast<IBase*>(m_owner));
    fireToListeners(m_rectListeners, &IWindowRectListener::onWindowRectChanged, window);
}

void CCoreWindow::onExitSizeMove() {
    m_inSizeMove = false;
    if (m_sizeMoveWatch) m_sizeMoveWatch->Stop();
    // Without deferral each change has been reported on the way. With it, this is the one
    // notification for the whole move, sent even if the window ends where it began.
    if (!m_deferRectNotifications) return;
    m_knownRect = currentRect();
    if (!m_owner) return;
    IWindow* window = castTo<IWindow>(static_cast<IBase*>(m_owner));
    fireToListeners(m_rectListeners, &IWindowRectListener::onWindowRectChanged, window);
}

namespace {
bool anyButtonHeld() {
    const wxMouseState mouse = wxGetMouseState();
    return mouse.LeftIsDown() || mouse.MiddleIsDown() || mouse.RightIsDown();
}

// A move or size with the keys holds no button: the window manager has the keyboard meanwhile.
bool heldInInteractiveMove(wxWindow* window) { return anyButtonHeld() || isKeyboardGrabbedAway(window); }
}  // namespace

// The move lasts while the button that began it is held, or the keyboard the window manager took for
// it; the window manager has the pointer meanwhile. It ends once the window has kept still for a few
// polls after the release: the window manager may give the last place or size only then.
void CCoreWindow::watchInteractiveMove() {
    onEnterSizeMove();
    m_sizeMoveQuietPolls = 0;
    if (!m_sizeMoveWatch) {
        m_sizeMoveWatch = std::make_unique<wxTimer>();
        // Bound once and used again for later moves. The timer belongs to this object, so the
        // captured pointer does not outlive it.
        m_sizeMoveWatch->Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            // A held button or grabbed keyboard resets the count. After the release, three quiet
            // polls of 30 ms end the move, about 90 ms later; a further change of place or size
            // starts the count again.
            m_sizeMoveQuietPolls = heldInInteractiveMove(m_hwnd) ? 0 : m_sizeMoveQuietPolls + 1;
            if (m_sizeMoveQuietPolls >= 3) onExitSizeMove();
        });
    }
    m_sizeMoveWatch->Start(30);
}

// A drag on the window manager's frame (or with its modifier anywhere in the window) reaches GTK only as
// new places and sizes, and the window manager holds the pointer meanwhile: a top-level window that
// changes while a pointer button is held is being moved or sized so, until the buttons are let go. A
// move or size with the keys is the same while the window manager holds the keyboard.
void CCoreWindow::followWindowManagerDrag() {
    // The window still moves, so the quiet time begins anew.
    if (m_inSizeMove) m_sizeMoveQuietPolls = 0;
    if (m_inSizeMove || !m_hwnd || !m_hwnd->IsTopLevel()) return;
    // setRect stores its rectangle in m_knownRect beforehand, so changes made by the program do
    // not look like a drag, even with a button held.
    if (currentRect() == m_knownRect || !heldInInteractiveMove(m_hwnd)) return;
    watchInteractiveMove();
}

bool CCoreWindow::onMove() {
    // Must come before notifyRectIfChanged, which brings m_knownRect up to date and would hide the
    // change this looks for.
    followWindowManagerDrag();
    // With deferral on, the move is reported once, by onExitSizeMove.
    if (!(m_inSizeMove && m_deferRectNotifications)) notifyRectIfChanged();
    return false;
}

bool CCoreWindow::onSize() {
    if (m_restorePending && !isMinimised()) {
        // The restore's own size comes first; the remembered place follows, as a posted message would.
        P<IBase> keep = P<IBase>::share(static_cast<IWin32CoreWindow*>(this));
        // The captured reference keeps this object alive until the queued call has run; the call
        // itself checks that the window is still there and not minimised again.
        m_hwnd->CallAfter([this, keep] { restorePendingPlacement(); });
    }
    followWindowManagerDrag();
    if (!(m_inSizeMove && m_deferRectNotifications)) notifyRectIfChanged();
    return false;
}

// ---- listener families

#define VESK_CORE_LISTENERS(Name, Interface, array)                                   \
    void CCoreWindow::add##Name##Listener(Interface* listener) { array.addFrail(listener); }   \
    void CCoreWindow::add##Name##ListenerCounted(Interface* listener) { array.add(listener); } \
    bool CCoreWindow::remove##Name##Listener(Interface* listener) { return array.remove(listener); }
// In each family the plain add goes to addFrail and the Counted one to add, while one remove
// serves both. The cross listeners are written out below because they also need the registration
// with the window system.
VESK_CORE_LISTENERS(MouseMove, IMouseMoveListener, m_moveListeners)
VESK_CORE_LISTENERS(MouseDrag, IMouseDragListener, m_dragListeners)
VESK_CORE_LISTENERS(MouseButton, IMouseButtonListener, m_buttonListeners)
VESK_CORE_LISTENERS(Touch, ITouchListener, m_touchListeners)
VESK_CORE_LISTENERS(Gesture, IGestureListener, m_gestureListeners)
VESK_CORE_LISTENERS(FileDrop, IFileDropListener, m_fileDropListeners)
VESK_CORE_LISTENERS(WindowFocus, IWindowFocusListener, m_focusListeners)
VESK_CORE_LISTENERS(WindowRect, IWindowRectListener, m_rectListeners)
#undef VESK_CORE_LISTENERS

void CCoreWindow::addMouseCrossListener(IMouseCrossListener* listener) {
    m_crossListeners.addFrail(listener);
    // Harmless when repeated: registerMouseOver returns at once if the window is already
    // registered.
    registerMouseOver();
}

void CCoreWindow::addMouseCrossListenerCounted(IMouseCrossListener* listener) {
    m_crossListeners.add(listener);
    registerMouseOver();
}

bool CCoreWindow::removeMouseCrossListener(IMouseCrossListener* listener) {
    const bool removed = m_crossListeners.remove(listener);
    // The last listener to go ends the registration, so the window system tracks the mouse just
    // for windows that want it.
    if (m_crossListeners.getCount() == 0) unregisterMouseOver();
    return removed;
}

}  // namespace vesk::gui::win32
