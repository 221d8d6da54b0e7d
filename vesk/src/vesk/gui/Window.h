// Generic windows: platform-independent windows that keep all their state themselves and own a native
// peer, their core window, while they have one. Children get core windows after their parent and lose
// them before it. GUI thread only.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "vesk/Array.h"
#include "vesk/FrailArray.h"
#include "vesk/KeyTrigger.h"
#include "vesk/System.h"
#include "vesk/ValueList.h"
#include "vesk/gui/Color.h"
#include "vesk/gui/DragDrop.h"
#include "vesk/gui/Draw.h"
#include "vesk/gui/Layout.h"
#include "vesk/gui/Menu.h"
#include "vesk/gui/WindowEvents.h"
#include "vesk/gui/WindowSystem.h"
#include "vesk/win32/MessageWindow.h"

namespace vesk::gui::win32 {
// A forward declaration is enough because the class appears here just as a template argument in
// return types; code that calls its methods needs the full definition.
class IWin32CoreWindow;
}

namespace vesk::gui {

// Declared ahead because the listener and filter interfaces below take window pointers before
// IWindow is defined, and IWindow and ICoreWindow name each other in their methods.
class IWindow;
class ICoreWindow;

// The focus order of a window, supplied by callers; it must end (null) after at most one full pass.
class IFocusTraversal : public virtual IBase {
public:
    // Has an empty body instead of being pure, so an implementer need not define it. On the usual
    // ABIs virtual functions take their table slots in declaration order, so removing or moving
    // this one shifts the four queries after it for separately built callers.
    virtual void reserved() {}
    // The window is passed in each query, so an implementation need not remember which window it
    // serves, and one object can be set on several windows.
    virtual P<IWindow> first(IWindow* window) = 0;
    virtual P<IWindow> next(IWindow* window) = 0;
    virtual P<IWindow> last(IWindow* window) = 0;
    virtual P<IWindow> previous(IWindow* window) = 0;
};

// The callback carries the window but not the new state; a listener that needs it asks the window
// with isVisible.
class IWindowVisibilityListener : public virtual IBase {
public:
    virtual void onVisibilityChanged(IWindow* window) = 0;
};

// No rectangle is passed, neither old nor new. A listener that compares sizes has to remember the
// previous rectangle itself.
class IWindowRectListener : public virtual IBase {
public:
    virtual void onWindowRectChanged(IWindow* window) = 0;
};

class IWindowDisplayLinkListener : public virtual IBase {
public:
    // The window got a core window.
    virtual void onWindowLinked(IWindow* window) = 0;
    // Its core window is about to go.
    virtual void onWindowUnlinked(IWindow* window) = 0;
};

// Adjusts a window's size hint of one kind in place.
class ISizeHintFilter : public virtual IBase {
public:
    // The hint is a non-const reference, so a filter works by editing it and returns nothing;
    // leaving it untouched keeps the hint as it was. The kind under which the filter was
    // registered is not among the arguments, so behaviour that depends on it can be split over
    // separate filter objects.
    virtual void adjustSizeHint(IWindow* window, CSizeHint& hint) = 0;
};

// Delegates the core window calls with every wheel or key event, in list order.
using CMouseWheelHandlerList = TBoundCallList<IMouseWheelEvent*>;
using CKeyHandlerList = TBoundCallList<IKeyEvent*>;

// The virtual bases let a class reach IBase, ILayoutGroup and ILayoutItem by several paths and
// still hold one subobject of those inherited virtually throughout. The price is that static_cast
// cannot go from such a base pointer down to IWindow; that direction needs dynamic_cast.
class IWindow : public virtual ILayoutGroup, public virtual ILayoutItem, public virtual IBase {
public:
    virtual void setText(const String& text) = 0;
    virtual String getText() = 0;
    virtual void setAssociatedObject(IBase* object) = 0;
    virtual P<IBase> getAssociatedObject() = 0;
    virtual void setForegroundColor(CColor colour) = 0;
    virtual void resetForegroundColor() = 0;
    virtual bool getForegroundColor(CColor& out) = 0;
    virtual void setBackgroundColor(CColor colour) = 0;
    virtual void resetBackgroundColor() = 0;
    virtual bool getBackgroundColor(CColor& out) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() = 0;
    // Visible, and its core window is showing.
    virtual bool isShowing() = 0;
    virtual CRect getScreenRect() = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() = 0;
    virtual void setFocus() = 0;
    virtual bool hasFocus() = 0;
    virtual void setSkin(IBase* skin) = 0;
    // CWindow has room for three filters, so usable kinds are 0, 1 and 2.
    virtual void setSizeHintFilter(int32_t kind, ISizeHintFilter* filter) = 0;
    virtual P<ISizeHintFilter> getSizeHintFilter(int32_t kind) = 0;
    virtual void setFocusTraversal(IFocusTraversal* traversal) = 0;
    virtual P<IFocusTraversal> getFocusTraversal() = 0;
    virtual P<IWindow> getFirstFocusWindow() = 0;
    virtual P<IWindow> getNextFocusWindow() = 0;
    virtual P<IWindow> getLastFocusWindow() = 0;
    virtual P<IWindow> getPreviousFocusWindow() = 0;
    virtual CRect getClientRect() = 0;
    // Two conversions lead to a window size, one from the client size and one from the content
    // size, while the way back exists just for the client size. Keep the three apart when
    // computing layouts, since they share the same argument and result types and the compiler will
    // not notice a mix-up.
    virtual CSize getWindowSizeForClientSize(const CSize& size) = 0;
    virtual CSize getWindowSizeForContentSize(const CSize& size) = 0;
    virtual CSize getClientSizeForWindowSize(const CSize& size) = 0;
    virtual CPoint getContentOrigin() = 0;
    virtual CPoint getClientOffset() = 0;

// The name is pasted into the method names: Touch with ITouchListener gives addTouchListener,
// addTouchListenerCounted and removeTouchListener. Both ways of adding share a single remove,
// whose result is a bool. ICoreWindow uses the macro too, so a change here alters both interfaces
// and must be matched in the override macros of CWindow.
#define VESK_WINDOW_LISTENER_SET(Name, Interface)                  \
    virtual void add##Name##Listener(Interface* listener) = 0;        \
    virtual void add##Name##ListenerCounted(Interface* listener) = 0; \
    virtual bool remove##Name##Listener(Interface* listener) = 0;
// Adds the enumerator to the three basic methods, for example getTouchListeners. ObjectDestruct is
// declared without it, so its listeners cannot be enumerated through IWindow.
#define VESK_WINDOW_LISTENER_SET_ENUM(Name, Interface) \
    VESK_WINDOW_LISTENER_SET(Name, Interface)          \
    virtual P<IFrailEnum> get##Name##Listeners() = 0;
    VESK_WINDOW_LISTENER_SET_ENUM(MouseCross, IMouseCrossListener)
    VESK_WINDOW_LISTENER_SET_ENUM(MouseMove, IMouseMoveListener)
    VESK_WINDOW_LISTENER_SET_ENUM(MouseButton, IMouseButtonListener)
    VESK_WINDOW_LISTENER_SET_ENUM(MouseDrag, IMouseDragListener)
    VESK_WINDOW_LISTENER_SET_ENUM(Touch, ITouchListener)
    VESK_WINDOW_LISTENER_SET_ENUM(Gesture, IGestureListener)

    virtual CMouseWheelHandlerList& getMouseWheelHandlers() = 0;
    // Handed out by reference, as is the wheel list: callers add to and remove from the window's
    // own list, so there are no add and remove methods for handlers here.
    virtual CKeyHandlerList& getKeyHandlers() = 0;
    // The core window through its platform interface, or null.
    virtual P<win32::IWin32CoreWindow> getPlatformWindow() = 0;
    virtual P<IBase> getPlatformWindowObject() = 0;
    virtual P<ICoreWindow> getCoreWindow() = 0;
    virtual bool hasCoreWindow() = 0;
    virtual void createCoreWindow() = 0;
    virtual void destroyCoreWindow() = 0;
    // The core window's native window is gone, destroyed by someone else than the core window.
    virtual void onCoreWindowDestroyed() = 0;
    virtual void refreshCoreWindow() = 0;
    // group: the layout group that places the child; null means this window's own.
    virtual void addChild(IWindow* child, ILayoutGroup* group) = 0;
    // The bool result lets a caller tell the outcome for a window that may not be a child;
    // removeFromParent, started from the child's side, reports nothing.
    virtual bool removeChild(IWindow* child) = 0;
    virtual void removeAllChildren() = 0;
    virtual P<IWindow> findChild(const String& name, bool recursive) = 0;
    // In the order of adding.
    virtual P<IEnum> getChildren() = 0;
    // Back to front.
    virtual P<IEnum> getChildrenInZOrder() = 0;
    // Front to back; the enumerator can remove its current element.
    virtual P<IEnum> getChildrenInZOrderEditable() = 0;
    virtual P<IEnum> getChildrenFrontToBack() = 0;
    virtual P<IWindow> getParent() = 0;
    virtual void removeFromParent() = 0;
    // Concerns the child's side of the link alone by its signature: it takes no layout group,
    // whereas addChild does. Use addChild to place a window under a parent.
    virtual void setParent(IWindow* parent) = 0;
    virtual void parentRemoved(IWindow* parent) = 0;
    virtual void bringChildToFront(IWindow* child) = 0;
    // A null rectangle means the whole window.
    virtual void repaint(const CRect* rect, bool flag) = 0;
    virtual void invalidate(const CRect* rect, bool flag) = 0;
    virtual void update() = 0;
    virtual void setFont(IFont* font) = 0;
    virtual P<IFont> getFont() = 0;
    virtual P<IFont> getDefaultFont() = 0;
    // A null font means the window's font.
    virtual CSize getTextExtent(const String& text, IFont* font, int32_t options) = 0;
    virtual void setUserData(IBase* data) = 0;
    virtual P<IBase> getUserData() = 0;
    VESK_WINDOW_LISTENER_SET_ENUM(FileDrop, IFileDropListener)
    virtual void setAcceptFiles(bool accept) = 0;
    virtual bool isAcceptingFiles() = 0;
    // Called by the core window when it gains or loses the focus.
    virtual void setHasFocus(bool focus) = 0;
    VESK_WINDOW_LISTENER_SET_ENUM(WindowFocus, IWindowFocusListener)
    virtual void setMenu(IWindowMenu* menu) = 0;
    virtual P<IWindowMenu> getMenu() = 0;
    virtual void setMouseCursor(IMouseCursor* cursor) = 0;
    virtual P<IMouseCursor> getMouseCursor() = 0;
    VESK_WINDOW_LISTENER_SET(ObjectDestruct, IObjectDestructListener)
    VESK_WINDOW_LISTENER_SET_ENUM(WindowDisplayLink, IWindowDisplayLinkListener)
    virtual void setWindowSystem(IWindowSystem* system) = 0;
    // In CWindow this returns the explicit setting, which may be null, while getActiveWindowSystem
    // returns the system in use. Code that wants to create something with the window's system
    // needs the active one.
    virtual P<IWindowSystem> getWindowSystem() = 0;
    virtual P<IWindowSystem> getActiveWindowSystem() = 0;
    virtual void setChildWindowSystem(IWindowSystem* system) = 0;
    // Again the setting and not the effective value: with no explicit child system this is null,
    // while getChildWindowSystem can still return the fallback.
    virtual P<IWindowSystem> getChildWindowSystemSetting() = 0;
    virtual P<IWindowSystem> getChildWindowSystem() = 0;
    // The wanted type is a run-time argument and the result is a plain IBase, so the caller has to
    // cast it to the interface it asked for and check for null.
    virtual P<IBase> queryExtension(const std::type_info& type) = 0;
    virtual P<IObservableValueList> getProperties() = 0;
    VESK_WINDOW_LISTENER_SET_ENUM(WindowRect, IWindowRectListener)
    VESK_WINDOW_LISTENER_SET_ENUM(WindowVisibility, IWindowVisibilityListener)
    virtual void setDropTarget(IDropTargetListener* listener) = 0;
    virtual void setDropTargetCounted(IDropTargetListener* listener) = 0;
    virtual PFrail<IDropTargetListener> getDropTarget() = 0;
    virtual void setToolTip(const String& text) = 0;
    virtual String getToolTip() = 0;
    virtual void addKeyTrigger(IKeyTrigger* trigger) = 0;
    virtual void removeKeyTrigger(IKeyTrigger* trigger) = 0;
    virtual P<IEnum> getKeyTriggers() = 0;
    // Key events and focus changes of descendants, passed up to the ancestors' key triggers.
    virtual void fireKeyEvent(IKeyEvent* event) = 0;
    virtual void fireFocusLost(IWindow* window) = 0;
};

// The native peer of a generic window.
class ICoreWindow : public virtual IBase {
public:
    // The setters mirror those of IWindow so that state kept by the generic window can be handed
    // to a core window made later. Children, user data and the choice of window systems have no
    // counterpart here; they stay with the generic window.
    virtual void setText(const String& text) = 0;
    // Needed because the native window can hold newer text than the generic one: releaseCore takes
    // the text from the core window before letting it go, and skipping that would lose what was
    // changed there.
    virtual String getText() = 0;
    virtual void setAssociatedObject(IBase* object) = 0;
    virtual void setForegroundColor(CColor colour) = 0;
    virtual void resetForegroundColor() = 0;
    virtual bool getForegroundColor(CColor& out) = 0;
    virtual void setBackgroundColor(CColor colour) = 0;
    virtual void resetBackgroundColor() = 0;
    virtual bool getBackgroundColor(CColor& out) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() = 0;
    virtual bool isShowing() = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() = 0;
    virtual void setFocus() = 0;
    virtual void setFocusTraversal(IFocusTraversal* traversal) = 0;
    virtual void setPosition(const CPoint& position) = 0;
    virtual CPoint getPosition() = 0;
    virtual void setSize(const CSize& size) = 0;
    virtual CSize getSize() = 0;
    virtual void setRect(const CRect& rect) = 0;
    virtual CRect getRect() = 0;
    virtual CRect getClientRect() = 0;
    virtual CSize getWindowSizeForClientSize(const CSize& size) = 0;
    virtual CSize getWindowSizeForContentSize(const CSize& size) = 0;
    virtual CSize getClientSizeForWindowSize(const CSize& size) = 0;
    virtual CPoint getContentOrigin() = 0;
    virtual CPoint getClientOffset() = 0;
    virtual void toFront() = 0;
    virtual void reservedOperation(IBase* a, int32_t b) = 0;
    virtual void setMouseCursor(IMouseCursor* cursor) = 0;
    // Here just adding and removing are offered, with no enumerators, since the generic window
    // holds its own listener arrays and can list them without asking the core window.
    VESK_WINDOW_LISTENER_SET(MouseCross, IMouseCrossListener)
    VESK_WINDOW_LISTENER_SET(MouseMove, IMouseMoveListener)
    VESK_WINDOW_LISTENER_SET(MouseDrag, IMouseDragListener)
    VESK_WINDOW_LISTENER_SET(MouseButton, IMouseButtonListener)
    VESK_WINDOW_LISTENER_SET(Touch, ITouchListener)
    VESK_WINDOW_LISTENER_SET(Gesture, IGestureListener)
    virtual P<win32::IWin32CoreWindow> getWin32CoreWindow() = 0;
    virtual P<IBase> getPlatformObject() = 0;
    // The layout hooks of the generic layout.
    virtual void resetLayoutSize() = 0;
    virtual bool updateLayoutState() = 0;
    virtual void layoutHook() = 0;
    virtual void placeAt(const CPoint& position) = 0;
    virtual void setLayoutSize(const CSizeConstraint& size) = 0;
    virtual CSizeConstraint getLayoutSize() = 0;
    virtual CSizeHint computePreferredSize(int32_t kind) = 0;
    virtual bool hasFixedAspect() = 0;
    // Edits the size in place, so a caller that still needs the unconstrained size must copy it
    // first.
    virtual void constrainSize(CSize& size) = 0;
    // Invalidate, then update.
    virtual void redraw(const CRect* rect, bool flag) = 0;
    // Together with update this forms the two halves of redraw. Calling them separately allows
    // several rectangles to be invalidated before a single update.
    virtual void invalidate(const CRect* rect, bool flag) = 0;
    virtual void update() = 0;
    virtual void setFont(IFont* font) = 0;
    virtual P<IFont> getFont() = 0;
    virtual P<IFont> getDefaultFont() = 0;
    // Takes two integers where IWindow::getTextExtent has one options value, so a generic call
    // cannot be passed on argument for argument.
    virtual CSize getTextExtent(const String& text, IFont* font, int32_t a, int32_t b) = 0;
    VESK_WINDOW_LISTENER_SET(FileDrop, IFileDropListener)
    virtual void setAcceptFiles(bool accept) = 0;
    VESK_WINDOW_LISTENER_SET(WindowFocus, IWindowFocusListener)
    // false removes the native menu bar.
    virtual void showMenu(bool show) = 0;
    virtual void setMenu(IWindowMenu* menu) = 0;
    virtual P<IBase> queryExtension(const std::type_info& type) = 0;
    virtual P<IBase> queryExtensionCounted(const std::type_info& type) = 0;
    virtual void widgetHook1() = 0;
    virtual void widgetHook2() = 0;
    virtual void widgetHook3() = 0;
    virtual void widgetHook4() = 0;
    VESK_WINDOW_LISTENER_SET(WindowRect, IWindowRectListener)
    virtual void setDropTarget(IDropTargetListener* listener) = 0;
    virtual void setDropTargetCounted(IDropTargetListener* listener) = 0;
    virtual void setToolTip(const String& text) = 0;
    virtual void addKeyTrigger(IKeyTrigger* trigger) = 0;
    virtual void removeKeyTrigger(IKeyTrigger* trigger) = 0;
    virtual void fireKeyEvent(IKeyEvent* event) = 0;
    virtual void fireFocusLost(IWindow* window) = 0;
    // Pure, like the other reserved operation of this interface, so a concrete core window has to
    // define it even if it has nothing to do.
    virtual void reservedOperation2(IBase* a) = 0;
    // The generic window's properties changed (the name is null when they were cleared).
    virtual void propertyChanged(const String& name) = 0;
    virtual void propertyAdded(const String& name) = 0;
    virtual void propertyRemoved(const String& name) = 0;
    virtual void propertiesCleared() = 0;
    virtual void setSizeHintFilter(int32_t kind, ISizeHintFilter* filter) = 0;
    virtual void setSkin(IBase* skin) = 0;
};
#undef VESK_WINDOW_LISTENER_SET_ENUM
#undef VESK_WINDOW_LISTENER_SET

// The generic window: layout group, state keeper and owner of its core window.
class CWindow : public CLayoutGroup, public virtual IWindow, public virtual IValueListListener {
public:
    // Virtual through the base, so deleting a window by a base pointer runs the subclass
    // destructors first. By the time this body runs the subclass part is gone, and virtual calls
    // made from it reach CWindow's own versions.
    ~CWindow() override;
    // A copy would share the core window and the child arrays with the original, while the
    // children's parent pointers would still name the original.
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // IWindow
    void setText(const String& text) override;
    String getText() override;
    void setAssociatedObject(IBase* object) override;
    P<IBase> getAssociatedObject() override { return m_associated; }
    void setForegroundColor(CColor colour) override;
    void resetForegroundColor() override;
    bool getForegroundColor(CColor& out) override;
    void setBackgroundColor(CColor colour) override;
    void resetBackgroundColor() override;
    bool getBackgroundColor(CColor& out) override;
    void setVisible(bool visible) override;
    // Reports the window's own flag and nothing about its surroundings: it can be true with no
    // core window at all or under a hidden parent. Use isShowing to learn whether the native
    // window is really up.
    bool isVisible() override { return m_visible; }
    bool isShowing() override;
    CRect getScreenRect() override;
    void setEnabled(bool enabled) override;
    bool isEnabled() override { return m_enabled; }
    void setFocus() override;
    // Answers from the stored flag without asking the core window, so it is as current as the last
    // focus report that came through setHasFocus.
    bool hasFocus() override { return m_hasFocus; }
    void setSkin(IBase* skin) override;
    void setSizeHintFilter(int32_t kind, ISizeHintFilter* filter) override;
    P<ISizeHintFilter> getSizeHintFilter(int32_t kind) override;
    void setFocusTraversal(IFocusTraversal* traversal) override;
    P<IFocusTraversal> getFocusTraversal() override { return m_focusTraversal; }
    P<IWindow> getFirstFocusWindow() override;
    P<IWindow> getNextFocusWindow() override;
    P<IWindow> getLastFocusWindow() override;
    P<IWindow> getPreviousFocusWindow() override;
    CRect getClientRect() override;
    CSize getWindowSizeForClientSize(const CSize& size) override;
    CSize getWindowSizeForContentSize(const CSize& size) override;
    CSize getClientSizeForWindowSize(const CSize& size) override;
    CPoint getContentOrigin() override;
    CPoint getClientOffset() override;

// Produces the overrides for the methods the interface macros declare. Because of the override
// keyword, a signature changed in one place and not the other fails to compile. The order of use
// below may differ from IWindow, as overriding goes by signature.
#define VESK_WINDOW_LISTENER_DECL(Name, Interface)                  \
    void add##Name##Listener(Interface* listener) override;        \
    void add##Name##ListenerCounted(Interface* listener) override; \
    bool remove##Name##Listener(Interface* listener) override;
// Using this form for ObjectDestruct would not compile: IWindow declares no enumerator for that
// set, so the getter would override nothing.
#define VESK_WINDOW_LISTENER_DECL_ENUM(Name, Interface) \
    VESK_WINDOW_LISTENER_DECL(Name, Interface)          \
    P<IFrailEnum> get##Name##Listeners() override;
    VESK_WINDOW_LISTENER_DECL_ENUM(MouseCross, IMouseCrossListener)
    VESK_WINDOW_LISTENER_DECL_ENUM(MouseMove, IMouseMoveListener)
    VESK_WINDOW_LISTENER_DECL_ENUM(MouseButton, IMouseButtonListener)
    VESK_WINDOW_LISTENER_DECL_ENUM(MouseDrag, IMouseDragListener)
    VESK_WINDOW_LISTENER_DECL_ENUM(Touch, ITouchListener)
    VESK_WINDOW_LISTENER_DECL_ENUM(Gesture, IGestureListener)
    VESK_WINDOW_LISTENER_DECL_ENUM(FileDrop, IFileDropListener)
    VESK_WINDOW_LISTENER_DECL_ENUM(WindowFocus, IWindowFocusListener)
    VESK_WINDOW_LISTENER_DECL(ObjectDestruct, IObjectDestructListener)
    VESK_WINDOW_LISTENER_DECL_ENUM(WindowDisplayLink, IWindowDisplayLinkListener)
    VESK_WINDOW_LISTENER_DECL_ENUM(WindowRect, IWindowRectListener)
    VESK_WINDOW_LISTENER_DECL_ENUM(WindowVisibility, IWindowVisibilityListener)
#undef VESK_WINDOW_LISTENER_DECL_ENUM
#undef VESK_WINDOW_LISTENER_DECL

    CMouseWheelHandlerList& getMouseWheelHandlers() override { return m_wheelHandlers; }
    // The reference points at a member, so it must not be kept beyond the life of the window. It
    // does stay valid when the core window is destroyed and made again.
    CKeyHandlerList& getKeyHandlers() override { return m_keyHandlers; }
    P<win32::IWin32CoreWindow> getPlatformWindow() override;
    P<IBase> getPlatformWindowObject() override;
    P<ICoreWindow> getCoreWindow() override { return m_core; }
    // Simply tests m_core, so it follows setCore at once: from the moment a core window is stored
    // there this is true, even if the rest of its set-up is still to come.
    bool hasCoreWindow() override { return bool(m_core); }
    // The public calls forward to the protected virtual createCore and destroyCore. A subclass
    // that changes those two is therefore reached from outside as well, and has no need to
    // override the public pair.
    void createCoreWindow() override { createCore(); }
    void destroyCoreWindow() override { destroyCore(); }
    void onCoreWindowDestroyed() override;
    void refreshCoreWindow() override;
    void addChild(IWindow* child, ILayoutGroup* group) override;
    bool removeChild(IWindow* child) override;
    void removeAllChildren() override;
    P<IWindow> findChild(const String& name, bool recursive) override;
    P<IEnum> getChildren() override;
    P<IEnum> getChildrenInZOrder() override;
    P<IEnum> getChildrenInZOrderEditable() override;
    P<IEnum> getChildrenFrontToBack() override;
    P<IWindow> getParent() override;
    void removeFromParent() override;
    void setParent(IWindow* parent) override;
    void parentRemoved(IWindow* parent) override;
    void bringChildToFront(IWindow* child) override;
    void repaint(const CRect* rect, bool flag) override;
    void invalidate(const CRect* rect, bool flag) override;
    void update() override;
    void setFont(IFont* font) override;
    // Returns the stored font with no fallback, so a caller must be ready for null and can turn to
    // getDefaultFont then.
    P<IFont> getFont() override { return m_font; }
    P<IFont> getDefaultFont() override;
    CSize getTextExtent(const String& text, IFont* font, int32_t options) override;
    // Stored here and not passed on to the core window, unlike the associated object, for which
    // ICoreWindow has a setter. Changing it therefore has no effect on the native side.
    void setUserData(IBase* data) override { m_userData = data; }
    P<IBase> getUserData() override { return m_userData; }
    void setAcceptFiles(bool accept) override;
    bool isAcceptingFiles() override { return m_acceptFiles; }
    void setHasFocus(bool focus) override;
    void setMenu(IWindowMenu* menu) override;
    P<IWindowMenu> getMenu() override { return m_menu; }
    void setMouseCursor(IMouseCursor* cursor) override;
    P<IMouseCursor> getMouseCursor() override { return m_cursor; }
    void setWindowSystem(IWindowSystem* system) override;
    P<IWindowSystem> getWindowSystem() override { return m_explicitSystem; }
    P<IWindowSystem> getActiveWindowSystem() override { return m_activeSystem; }
    void setChildWindowSystem(IWindowSystem* system) override;
    P<IWindowSystem> getChildWindowSystemSetting() override { return m_explicitChildSystem; }
    P<IWindowSystem> getChildWindowSystem() override { return m_childSystem; }
    P<IBase> queryExtension(const std::type_info& type) override;
    P<IObservableValueList> getProperties() override;
    void setDropTarget(IDropTargetListener* listener) override;
    void setDropTargetCounted(IDropTargetListener* listener) override;
    PFrail<IDropTargetListener> getDropTarget() override { return m_dropTarget; }
    void setToolTip(const String& text) override;
    String getToolTip() override { return m_toolTip; }
    void addKeyTrigger(IKeyTrigger* trigger) override;
    void removeKeyTrigger(IKeyTrigger* trigger) override;
    P<IEnum> getKeyTriggers() override { return m_keyTriggers->getEnum(); }
    void fireKeyEvent(IKeyEvent* event) override;
    void fireFocusLost(IWindow* window) override;

    // ILayoutItem and ILayoutGroup
    void setPosition(const CPoint& position) override;
    void setSize(const CSize& size) override;
    void setRect(const CRect& rect) override;
    void invalidateLayout() override;
    bool processLayout(int32_t pass) override;
    void completeLayout() override;
    void setLayoutRect(const CPoint& position) override;
    void setSizeConstraint(const CSizeConstraint& constraint) override;
    CSizeHint getSizeHint(int32_t kind) override;
    bool hasPendingLayout() override;
    void constrainSize(CSize& size) override;
    void toFront() override;
    void addItem(ILayoutItem* item, ILayoutItem* before) override;
    // Two overloads, one returning the result and one writing it to an output argument. Declaring
    // either name in this class hides the base class overloads, so both are listed, and a change
    // to one has to be matched in the other or callers get different sizes depending on the form
    // they use.
    CSizeConstraint adjustSizeConstraint(const CSizeConstraint& constraint) const override;
    void adjustSizeConstraint(const CSizeConstraint& in, CSizeConstraint& out) const override;
    // Separate from the getContentOrigin without arguments that comes from IWindow: this one is
    // const and takes a position. The argument alone decides which is called, so check both when
    // changing either.
    CPoint getContentOrigin(const CPoint& position) const override;
    void dispose() override;

    // IValueListListener: only the window's own properties reach the core window.
    void valueChanged(IObservableValueList* list, const String& key) override;
    void valueAdded(IObservableValueList* list, const String& key) override;
    void valueRemoved(IObservableValueList* list, const String& key) override;
    // Comes with no key, so a handler cannot tell which properties were there; it has to treat
    // them as gone together.
    void listCleared(IObservableValueList* list) override;

    // The window's private copy of its creation values (made empty on first request).
    virtual P<IValueList> getValues();
    // A disposed window can still exist as an object while others hold it, which is why code
    // reached late may need to ask.
    bool isWindowDisposed() const { return m_disposed; }

protected:
    // Protected because the class is abstract and meant to be built through subclasses. While this
    // constructor runs, makeCoreWindow is still pure, so no core window can be made from here;
    // text and parent are therefore left to initialize, which the subclass constructor calls.
    CWindow(IValueList* values, IWindowSystem* system);

    // Wider than makeCoreWindow, which makes and stores this window's own peer alone. An override
    // has to keep the order in which parent and children gain their core windows, and destroyCore
    // the reverse.
    virtual void createCore();
    virtual void destroyCore();
    virtual void coreCreated();
    virtual void coreDestroying();
    // Makes the core window through the window system in use and stores it with setCore.
    virtual void makeCoreWindow() = 0;
    // Takes the core window's text, then releases it.
    virtual void releaseCore();
    // For subclass constructors: layout data, text and the place under a parent.
    void initialize(const String& text, IWindow* parent, ILayoutGroup* group, IBase* layoutData);

    // Just stores the pointer: it pushes no text, colours or listeners to the new core window and
    // tells no listener. Storing null makes hasCoreWindow false.
    void setCore(const P<ICoreWindow>& core) { m_core = core; }
    // For windows that make their core window without a parent: the system in use and for children.
    void adoptWindowSystem(IWindowSystem* system) {
        // Must come before the next statement, which reads it as the fallback. The explicit
        // setting is left alone, so getWindowSystem keeps returning what was set by hand, possibly
        // null, while getActiveWindowSystem returns the adopted system.
        m_activeSystem = system;
        // An explicit child system wins over the adopted one. With none set, adopting a system
        // makes it the one for children too; with one set, adopting another changes the window's
        // own system and leaves the children's as it was.
        m_childSystem = m_explicitChildSystem ? m_explicitChildSystem : m_activeSystem;
    }
    // Gives the member as it stands, without making an empty list the way getValues does, so test
    // it for null. It is a reference to the member, not a snapshot.
    const P<IValueList>& storedValues() const { return m_values; }
    // Spares the methods an explicit conversion when they pass this window to callbacks that take
    // an IWindow pointer.
    IWindow* self() { return this; }

private:
    // Private and not virtual, as is notifyVisibility, so subclasses can neither call nor replace
    // these notifications.
    void notifyRect();
    void notifyVisibility();

    // May lag behind the native text while a core window exists, and is brought up to date when
    // releaseCore runs. Between core windows it is the sole copy.
    String m_text;
    P<IBase> m_associated;
    // A new window starts visible and enabled by its own flags, before there is a core window to
    // show.
    bool m_visible = true;
    bool m_enabled = true;
    // A raw pointer that does not keep the parent alive, which avoids an ownership cycle with the
    // parent's child arrays. It has to be reset when the parent goes or lets the child go, or it
    // would dangle.
    IWindow* m_parent = nullptr;
    // Null while there is no native peer, so code that uses it must check first. Members are
    // destroyed in reverse order of declaration, so if it is still set then, it goes after the
    // arrays and listener lists below.
    P<ICoreWindow> m_core;
    P<IArray> m_children = createArray(10);
    // Holds the same children as m_children, in stacking order instead of order of adding, so
    // adding or removing a child must touch both arrays. Example: after adding one, two and three
    // and bringing one to the front, the back-to-front order is two, three, one, while m_children
    // stays one, two, three.
    P<IArray> m_zOrder = createArray(10);
    // The listener arrays live in the window and not in the core window, so registrations outlast
    // a core window being destroyed and made again.
    TFrailArray<IMouseCrossListener> m_crossListeners;
    TFrailArray<IMouseMoveListener> m_moveListeners;
    TFrailArray<IMouseDragListener> m_dragListeners;
    TFrailArray<IMouseButtonListener> m_buttonListeners;
    TFrailArray<ITouchListener> m_touchListeners;
    TFrailArray<IGestureListener> m_gestureListeners;
    TFrailArray<IFileDropListener> m_fileDropListeners;
    bool m_acceptFiles = false;
    CColor m_foreground;
    // Separate flag for "no colour set", since a CColor value alone does not show it. While it is
    // true m_foreground has no meaning, so the two must change together; the background pair works
    // the same way.
    bool m_noForeground = true;
    CColor m_background;
    bool m_noBackground = true;
    bool m_hasFocus = false;
    P<IFont> m_font;
    // Four pointers for two questions: the active and child systems are the results in use, the
    // explicit ones the settings they may come from. Changing a setting without recomputing its
    // result leaves them out of step.
    P<IWindowSystem> m_activeSystem;
    P<IWindowSystem> m_explicitSystem;
    P<IWindowSystem> m_childSystem;
    P<IWindowSystem> m_explicitChildSystem;
    P<IValueList> m_values;
    P<IBase> m_userData;
    P<IFocusTraversal> m_focusTraversal;
    TFrailArray<IWindowFocusListener> m_focusListeners;
    P<IWindowMenu> m_menu;
    bool m_disposed = false;
    TFrailArray<IObjectDestructListener> m_destructListeners;
    TFrailArray<IWindowDisplayLinkListener> m_displayLinkListeners;
    // The list that the value listener methods must recognise as the window's own before passing a
    // change to the core window. Held by its concrete class, though getProperties hands out the
    // interface.
    P<CObservableValueList> m_properties;
    TFrailArray<IWindowRectListener> m_rectListeners;
    TFrailArray<IWindowVisibilityListener> m_visibilityListeners;
    // Three slots, so a kind must be checked to lie between 0 and 2 before it is used as an index;
    // 3 would already read past the end.
    P<ISizeHintFilter> m_sizeHintFilters[3];
    CMouseWheelHandlerList m_wheelHandlers;
    CKeyHandlerList m_keyHandlers;
    P<IMouseCursor> m_cursor;
    PFrail<IDropTargetListener> m_dropTarget;
    String m_toolTip;
    // Besides the window's own keys these triggers serve its descendants, whose key events and
    // focus losses come up through fireKeyEvent and fireFocusLost.
    P<IArray> m_keyTriggers = createArray(10);
};

}  // namespace vesk::gui
