// The core window: the wx peer of one generic window. Its ordinary form pushes an event handler onto a
// wxWindow that it owns and routes the window's events through hooks and a fixed table of handlers,
// which turn them into foundation events; an event that no handler takes is skipped on to wx. Its
// wrapping form only refers to a foreign wxWindow. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include <wx/timer.h>

#include "vesk/KeyTrigger.h"
#include "vesk/gui/Window.h"

class wxWindow;
class wxEvent;
class wxEvtHandler;
class wxEraseEvent;
class wxMouseEvent;
class wxKeyEvent;

namespace vesk::gui::win32 {

class IWin32WindowSystem;
class IWin32MouseCursor;

// Sees every event of a core window before its handlers; true consumes it.
class IWin32MessageHandler : public virtual IBase {
public:
    virtual bool onMessage(ICoreWindow* window, wxEvent& event) = 0;
};

class IWin32CoreWindow : public virtual ICoreWindow {
public:
    // The native window: a wxWindow.
    virtual wxWindow* getHWND() = 0;
    // Child control identifiers: 1001, 1002, ...
    virtual int32_t allocateChildId() = 0;
    // A change sends a cross event (left = not inside) to the mouse-cross listeners.
    virtual void setMouseInside(bool inside) = 0;
    virtual void addMessageHandler(IWin32MessageHandler* handler) = 0;
    virtual void addMessageHandlerCounted(IWin32MessageHandler* handler) = 0;
    virtual bool removeMessageHandler(IWin32MessageHandler* handler) = 0;
    virtual void setDeferRectNotifications(bool defer) = 0;
    virtual bool isDeferRectNotifications() = 0;
    // An interactive move or resize of the window begins and ends: with deferral on, the window-rect
    // listeners hear of it once, at its end.
    virtual void onEnterSizeMove() = 0;
    virtual void onExitSizeMove() = 0;
    virtual bool isInSizeMove() = 0;
};

// Copies listener entries with their counted or observing kind.
template <class T>
void copyListenerEntries(P<IFrailEnum> from, TFrailArray<T>& to) {
    while (from && from->hasMore()) {
        PFrail<IBase> entry = from->next();
        T* listener = dynamicCast<T>(entry.get());
        if (!listener) continue;
        if (entry.counted())
            to.add(listener);
        else
            to.addFrail(listener);
    }
}

// The core window a wxWindow carries (the map stands where the window property stood), or null.
IWin32CoreWindow* findCoreWindowOf(wxWindow* window);

class CCoreWindow : public CObject, public virtual IWin32CoreWindow {
public:
    // Subclassing form: takes over the events of hwnd and copies the owner's state and listeners.
    CCoreWindow(IWindow* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd, bool destroyWindowWithObject);
    ~CCoreWindow() override;
    CCoreWindow(const CCoreWindow&) = delete;
    CCoreWindow& operator=(const CCoreWindow&) = delete;

    // ICoreWindow
    void setText(const String& text) override;
    String getText() override;
    void setAssociatedObject(IBase* object) override { m_associated = object; }
    void setForegroundColor(CColor colour) override;
    void resetForegroundColor() override;
    bool getForegroundColor(CColor& out) override;
    void setBackgroundColor(CColor colour) override;
    void resetBackgroundColor() override;
    bool getBackgroundColor(CColor& out) override;
    void setVisible(bool visible) override;
    bool isVisible() override;
    bool isShowing() override;
    void setEnabled(bool enabled) override;
    bool isEnabled() override;
    void setFocus() override;
    void setFocusTraversal(IFocusTraversal* traversal) override { m_focusTraversal = traversal; }
    void setPosition(const CPoint& position) override;
    CPoint getPosition() override;
    void setSize(const CSize& size) override;
    CSize getSize() override;
    void setRect(const CRect& rect) override;
    CRect getRect() override;
    CRect getClientRect() override;
    CSize getWindowSizeForClientSize(const CSize& size) override;
    CSize getWindowSizeForContentSize(const CSize& size) override { return getWindowSizeForClientSize(size); }
    CSize getClientSizeForWindowSize(const CSize& size) override;
    CPoint getContentOrigin() override { return CPoint{}; }
    CPoint getClientOffset() override;
    void toFront() override;
    void reservedOperation(IBase*, int32_t) override {}
    void setMouseCursor(IMouseCursor* cursor) override;
#define VESK_CORE_LISTENER_DECL(Name, Interface)                    \
    void add##Name##Listener(Interface* listener) override;        \
    void add##Name##ListenerCounted(Interface* listener) override; \
    bool remove##Name##Listener(Interface* listener) override;
    VESK_CORE_LISTENER_DECL(MouseCross, IMouseCrossListener)
    VESK_CORE_LISTENER_DECL(MouseMove, IMouseMoveListener)
    VESK_CORE_LISTENER_DECL(MouseDrag, IMouseDragListener)
    VESK_CORE_LISTENER_DECL(MouseButton, IMouseButtonListener)
    VESK_CORE_LISTENER_DECL(Touch, ITouchListener)
    VESK_CORE_LISTENER_DECL(Gesture, IGestureListener)
    VESK_CORE_LISTENER_DECL(FileDrop, IFileDropListener)
    VESK_CORE_LISTENER_DECL(WindowFocus, IWindowFocusListener)
    VESK_CORE_LISTENER_DECL(WindowRect, IWindowRectListener)
#undef VESK_CORE_LISTENER_DECL
    P<IWin32CoreWindow> getWin32CoreWindow() override { return P<IWin32CoreWindow>::share(this); }
    P<IBase> getPlatformObject() override { return P<IBase>::share(static_cast<IWin32CoreWindow*>(this)); }
    void resetLayoutSize() override;
    bool updateLayoutState() override { return false; }
    void layoutHook() override {}
    void placeAt(const CPoint& position) override;
    void setLayoutSize(const CSizeConstraint& size) override { m_layoutSize = size; }
    CSizeConstraint getLayoutSize() override { return m_layoutSize; }
    CSizeHint computePreferredSize(int32_t) override { return CSizeHint{0, 0, true, true}; }
    bool hasFixedAspect() override { return false; }
    void constrainSize(CSize&) override {}
    void redraw(const CRect* rect, bool flag) override;
    void invalidate(const CRect* rect, bool flag) override;
    void update() override;
    void setFont(IFont* font) override;
    P<IFont> getFont() override { return m_font; }
    P<IFont> getDefaultFont() override;
    CSize getTextExtent(const String& text, IFont* font, int32_t a, int32_t b) override;
    void setAcceptFiles(bool accept) override;
    void showMenu(bool show) override;
    void setMenu(IWindowMenu* menu) override;
    P<IBase> queryExtension(const std::type_info& type) override { return queryExtensionCounted(type); }
    P<IBase> queryExtensionCounted(const std::type_info&) override { return nullptr; }
    void widgetHook1() override {}
    void widgetHook2() override {}
    void widgetHook3() override {}
    void widgetHook4() override {}
    void setDropTarget(IDropTargetListener* listener) override { installDropTarget(listener, false); }
    void setDropTargetCounted(IDropTargetListener* listener) override { installDropTarget(listener, true); }
    void setToolTip(const String& text) override;
    void addKeyTrigger(IKeyTrigger* trigger) override;
    void removeKeyTrigger(IKeyTrigger* trigger) override;
    void fireKeyEvent(IKeyEvent* event) override;
    void fireFocusLost(IWindow* window) override;
    void reservedOperation2(IBase*) override {}
    void propertyChanged(const String&) override {}
    void propertyAdded(const String&) override {}
    void propertyRemoved(const String&) override {}
    void propertiesCleared() override {}
    void setSizeHintFilter(int32_t, ISizeHintFilter*) override {}
    void setSkin(IBase*) override {}

    // IWin32CoreWindow
    wxWindow* getHWND() override { return m_hwnd; }
    int32_t allocateChildId() override { return ++m_lastChildId; }
    void setMouseInside(bool inside) override;
    void addMessageHandler(IWin32MessageHandler* handler) override { m_messageHandlers.addFrail(handler); }
    void addMessageHandlerCounted(IWin32MessageHandler* handler) override { m_messageHandlers.add(handler); }
    bool removeMessageHandler(IWin32MessageHandler* handler) override { return m_messageHandlers.remove(handler); }
    void setDeferRectNotifications(bool defer) override { m_deferRectNotifications = defer; }
    bool isDeferRectNotifications() override { return m_deferRectNotifications; }
    void onEnterSizeMove() override { m_inSizeMove = true; }
    void onExitSizeMove() override;
    bool isInSizeMove() override { return m_inSizeMove; }

    IWindow* getOwner() const { return m_owner; }
    // Routes one event of the window: hooks, then the table. True: handled, not skipped on.
    bool route(wxEvent& event);

protected:
    // Wrapping form: no handler, no map entry, nothing copied.
    CCoreWindow(IWindow* owner, wxWindow* hwnd);

    virtual bool dispatchMessage(wxEvent& event);
    virtual bool handleMessage(wxEvent& event);

    virtual bool onDestroy();
    // kind: the foundation's button actions of the press, release or double click; button 0-4.
    virtual bool onMouseButton(int32_t kind, int32_t button, const CPoint& point);
    virtual bool onMouseWheel(int32_t delta, const CPoint& point);
    virtual bool onMouseMove(const CPoint& point);
    virtual bool onMouseLeave();
    // gained: the window that takes the capture (null: nobody).
    virtual bool onCaptureChanged(wxWindow* gained);
    virtual bool onEraseBackground(wxEraseEvent& event);
    virtual bool onSetFocus();
    virtual bool onKillFocus();
    // keyCode: the foundation key code the keyboard manager gives for the wx key.
    virtual bool onKey(int32_t wxKey, bool isDown, int32_t repeatCount, bool shift);
    virtual bool onMove();
    virtual bool onSize();
    virtual bool onSetCursor(wxEvent& event);
    virtual bool onDropFiles(wxEvent& event);
    // key: the bar whose menu opened.
    virtual bool onInitMenu(const void* key);
    virtual bool onMenuCommand(int32_t id);

    // Moves the focus along the focus order; false when there is none or no candidate takes it.
    bool traverseFocus(bool forward);
    P<IBase> ownerAsSource();
    // Forgets the wx window (and takes our handler off it when we pushed one).
    void detachFromWindow();
    IWin32WindowSystem* windowSystem() const { return m_windowSystem.get(); }

private:
    class CHandler;

    void copyOwnerState();
    // Replaces the window's drop target (wx owns it) by one for the listener, or by none.
    void installDropTarget(IDropTargetListener* listener, bool counted);
    void registerMouseOver();
    void unregisterMouseOver();
    void notifyRectIfChanged();
    void applyForeground();
    void applyBackground();
    void watchInteractiveMove();
    void followWindowManagerDrag();
    void restorePendingPlacement();
    bool focusChanged(bool gained);
    bool isMinimised();

    // The window's rectangle in its parent's client area (screen for a top-level window).
    CRect currentRect();

    wxWindow* m_hwnd;
    P<IBase> m_associated;
    int32_t m_lastChildId = 1000;
    bool m_destroyWindowWithObject;
    IWindow* m_owner;
    P<IWin32WindowSystem> m_windowSystem;
    bool m_mouseInside = false;
    bool m_mouseLeaveTracked = false;
    CSizeConstraint m_layoutSize{0, 0, true, true};
    TFrailArray<IMouseMoveListener> m_moveListeners;
    TFrailArray<IMouseDragListener> m_dragListeners;
    TFrailArray<IMouseButtonListener> m_buttonListeners;
    TFrailArray<IMouseCrossListener> m_crossListeners;
    TFrailArray<ITouchListener> m_touchListeners;
    TFrailArray<IGestureListener> m_gestureListeners;
    TFrailArray<IFileDropListener> m_fileDropListeners;
    bool m_acceptFiles = false;
    CColor m_foreground;
    bool m_noForeground = true;
    CColor m_background;
    bool m_noBackground = true;
    P<IFont> m_font;
    P<IFocusTraversal> m_focusTraversal;
    P<IWindowMenu> m_menu;
    // The menu tree of the last menu that opened, until the next menu command.
    const void* m_initMenuHandle = nullptr;
    TFrailArray<IWindowFocusListener> m_focusListeners;
    TFrailArray<IWin32MessageHandler> m_messageHandlers;
    TFrailArray<IWindowRectListener> m_rectListeners;
    int32_t m_dragButton = -1;
    CPoint m_dragStart;
    CPoint m_dragLast;
    bool m_dragPending = false;
    P<IWin32MouseCursor> m_cursor;
    PFrail<IDropTargetListener> m_dropTarget;
    bool m_hasToolTip = false;
    // The size asked for beyond what X11 can show (32767 a side); reported as the window's size.
    bool m_forceWidth = false, m_forceHeight = false;
    int32_t m_forcedWidth = 0, m_forcedHeight = 0;
    CRect m_rememberedRect;
    // The last rectangle set or reported: wx tells of our own changes later, not within the call.
    CRect m_knownRect;
    // A top-level window given a new place while minimised takes it when it is restored.
    bool m_restorePending = false;
    bool m_inSizeMove = false;
    // Polls the pointer while an interactive move or size lasts: neither GTK nor the window manager
    // reports its end.
    std::unique_ptr<wxTimer> m_sizeMoveWatch;
    int m_sizeMoveQuietPolls = 0;
    bool m_deferRectNotifications = false;
    bool m_destroying = false;
    P<CKeyTriggerManager> m_keyTriggers;
    CHandler* m_handler = nullptr;
};

}  // namespace vesk::gui::win32
