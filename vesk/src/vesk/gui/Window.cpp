/*
 * Implements the generic window, which keeps its own copy of its state and passes changes on to a
 * core window while it has one. The core comes and goes during the window's life: createCore needs
 * a parent that already has one, and coreCreated then lets the children make theirs, so a tree is
 * built from the top down. Because text, colours, listeners and the like stay in the fields, the
 * window can be set up before a core exists and can change its window system later. Children sit
 * in two lists, one in order of adding and one in z-order with the front at the end. The window is
 * also a layout group, and layout calls go to both the core and that base. dispose undoes all of
 * this in a fixed order.
 */
#include "vesk/gui/Window.h"

#include "vesk/Exception.h"
#include "vesk/gui/FrameWindow.h"
#include "vesk/gui/win32/CoreWindow.h"

namespace vesk::gui {

namespace {
// Null when the element is not a window, which callers check. The result is not counted.
IWindow* windowAt(IArray* array, int32_t index) { return dynamicCast<IWindow>(array->get(index)); }

// An enumerator over a snapshot of windows, optionally able to remove its current element from the
// window's z-order list.
class CWindowEnum : public CObject, public virtual IEnum {
public:
    // editable is a raw pointer to the window's list, so removeCurrent may be called only while
    // that window exists. Null makes the enumerator read-only.
    CWindowEnum(std::vector<P<IBase>> items, IArray* editable) : m_items(std::move(items)), m_editable(editable) {}
    bool hasMore() override { return m_index < m_items.size(); }
    int32_t getCount() override { return int32_t(m_items.size()); }
    PC<IBase> nextConst() override { return next(); }
    P<IBase> next() override {
        if (m_index >= m_items.size()) throw CEndOfEnumError();
        return m_items[m_index++];
    }
    void reset() override { m_index = 0; }
    // Removes the element last handed out from the list the enumerator was made over.
    void removeCurrent() {
        // m_index already points past the element handed out, hence the minus one. Before the
        // first next, or after reset, nothing is removed; the snapshot itself keeps the element.
        if (m_editable && m_index > 0) m_editable->remove(m_items[m_index - 1].get());
    }

private:
    std::vector<P<IBase>> m_items;
    IArray* m_editable;
    size_t m_index = 0;
};

// The counted references keep the windows alive, and later changes to the list do not disturb a
// running walk. Reversed, three elements come out as 2, 1, 0.
std::vector<P<IBase>> snapshot(IArray* array, bool reverse) {
    std::vector<P<IBase>> items;
    const int32_t n = array->getCount();
    for (int32_t i = 0; i < n; ++i) items.push_back(P<IBase>::share(array->get(reverse ? n - 1 - i : i)));
    return items;
}
}  // namespace

CWindow::CWindow(IValueList* values, IWindowSystem* system) {
    m_explicitSystem = system;
    if (values) {
        if (!values->getBool(u"visible", true)) {
            m_visible = false;
            notifyVisibility();
        }
        if (!values->getBool(u"enabled", true)) m_enabled = false;
        // A clone, so later changes to the caller's list do not reach the window. Without a list,
        // getValues makes an empty one on first use.
        m_values = values->clone();
    }
}

CWindow::~CWindow() {
    if (!m_disposed) {
        // An exception leaving a destructor would end the program, so it is reported instead.
        // Derived parts are already gone here, and virtual calls inside dispose reach the versions
        // of this class.
        try {
            dispose();
        } catch (...) {
            vesk::win32::reportCallbackError("CWindow destructor", std::current_exception());
        }
    }
    // getProperties hands out shared pointers, so the list can outlive the window and must not go
    // on naming it as a listener.
    if (m_properties) m_properties->removeListener(this);
}

P<IValueList> CWindow::getValues() {
    if (!m_values) m_values = create<CValueList>();
    return m_values;
}

// addChild comes last because it may lead to the core being created at once; text and layout data
// are in place by then.
void CWindow::initialize(const String& text, IWindow* parent, ILayoutGroup* group, IBase* layoutData) {
    if (layoutData) setLayoutData(layoutData);
    setText(text);
    if (parent) parent->addChild(this, group);
}

// ---- state forwarded to the core window

void CWindow::setText(const String& text) {
    if (m_core) m_core->setText(text);
    m_text = text;
}

String CWindow::getText() {
    // The core's text counts while there is one, and the copy is refreshed on each such call.
    // releaseCore takes a last copy, so the text survives the core.
    if (m_core) m_text = m_core->getText();
    return m_text;
}

void CWindow::setAssociatedObject(IBase* object) {
    if (m_core) m_core->setAssociatedObject(object);
    m_associated = object;
}

void CWindow::setForegroundColor(CColor colour) {
    if (m_core) m_core->setForegroundColor(colour);
    m_foreground = colour;
    m_noForeground = false;
}

void CWindow::resetForegroundColor() {
    if (m_core) m_core->resetForegroundColor();
    // The old colour stays in m_foreground, but the flag makes getForegroundColor return false and
    // leave out untouched.
    m_noForeground = true;
}

bool CWindow::getForegroundColor(CColor& out) {
    if (m_noForeground) return false;
    out = m_foreground;
    return true;
}

void CWindow::setBackgroundColor(CColor colour) {
    if (m_core) m_core->setBackgroundColor(colour);
    m_background = colour;
    m_noBackground = false;
}

void CWindow::resetBackgroundColor() {
    if (m_core) m_core->resetBackgroundColor();
    m_noBackground = true;
}

bool CWindow::getBackgroundColor(CColor& out) {
    if (m_noBackground) return false;
    out = m_background;
    return true;
}

void CWindow::setVisible(bool visible) {
    // Setting the present value again reaches neither core nor listeners.
    if (visible == m_visible) return;
    if (m_core) m_core->setVisible(visible);
    m_visible = visible;
    notifyVisibility();
}

bool CWindow::isShowing() { return m_visible && m_core && m_core->isShowing(); }

void CWindow::setEnabled(bool enabled) {
    if (m_core) m_core->setEnabled(enabled);
    m_enabled = enabled;
}

void CWindow::setFocus() {
    // Without a core the request is dropped and not remembered for later.
    if (m_core) m_core->setFocus();
}

void CWindow::setSkin(IBase* skin) {
    getProperties()->setValue(u"skin", skin);
    if (m_core) m_core->setSkin(skin);
}

void CWindow::setSizeHintFilter(int32_t kind, ISizeHintFilter* filter) {
    // Kinds 0 to 2 index the array; others are ignored here and give null in the getter.
    if (kind < 0 || kind > 2) return;
    m_sizeHintFilters[kind] = filter;
    if (m_core) m_core->setSizeHintFilter(kind, filter);
}

P<ISizeHintFilter> CWindow::getSizeHintFilter(int32_t kind) {
    return kind >= 0 && kind <= 2 ? m_sizeHintFilters[kind] : nullptr;
}

void CWindow::setFocusTraversal(IFocusTraversal* traversal) {
    if (m_core) m_core->setFocusTraversal(traversal);
    m_focusTraversal = traversal;
}

P<IWindow> CWindow::getFirstFocusWindow() { return m_focusTraversal ? m_focusTraversal->first(this) : nullptr; }
P<IWindow> CWindow::getNextFocusWindow() { return m_focusTraversal ? m_focusTraversal->next(this) : nullptr; }
P<IWindow> CWindow::getLastFocusWindow() { return m_focusTraversal ? m_focusTraversal->last(this) : nullptr; }
P<IWindow> CWindow::getPreviousFocusWindow() { return m_focusTraversal ? m_focusTraversal->previous(this) : nullptr; }

CRect CWindow::getClientRect() {
    if (m_core) return m_core->getClientRect();
    // Without a core there is no frame to subtract, so the client area is the whole layout size.
    const CSize size = CLayoutGroup::getSize();
    return CRect{0, 0, size.width, size.height};
}

CSize CWindow::getWindowSizeForClientSize(const CSize& size) {
    return m_core ? m_core->getWindowSizeForClientSize(size) : size;
}
CSize CWindow::getWindowSizeForContentSize(const CSize& size) {
    return m_core ? m_core->getWindowSizeForContentSize(size) : size;
}
CSize CWindow::getClientSizeForWindowSize(const CSize& size) {
    return m_core ? m_core->getClientSizeForWindowSize(size) : size;
}
CPoint CWindow::getContentOrigin() {
    return m_core ? m_core->getContentOrigin() : CLayoutGroup::getContentOrigin(CPoint{});
}
CPoint CWindow::getClientOffset() { return m_core ? m_core->getClientOffset() : CPoint{}; }

// Adds up positions and client offsets to the nearest frame window, whose position is already on
// the screen. A child at (10, 10) in a panel at (5, 30) with no client offset, in a frame at (100,
// 100) with client offset (8, 31), ends at (123, 171).
CRect CWindow::getScreenRect() {
    CRect rect = getRect();
    if (dynamicCast<IFrameWindow>(static_cast<IWindow*>(this))) return rect;
    for (IWindow* ancestor = m_parent; ancestor;) {
        const CPoint offset = ancestor->getClientOffset();
        const CPoint position = ancestor->getPosition();
        rect.x += offset.x + position.x;
        rect.y += offset.y + position.y;
        if (dynamicCast<IFrameWindow>(ancestor)) break;
        P<IWindow> next = ancestor->getParent();
        ancestor = next.get();
    }
    return rect;
}

// ---- listener sets

#define VESK_FORWARDED_LISTENERS(Name, Interface, array)                              \
    void CWindow::add##Name##Listener(Interface* listener) {                          \
        if (m_core) m_core->add##Name##Listener(listener);                            \
        array.addFrail(listener);                                                     \
    }                                                                                 \
    void CWindow::add##Name##ListenerCounted(Interface* listener) {                   \
        if (m_core) m_core->add##Name##ListenerCounted(listener);                     \
        array.add(listener);                                                          \
    }                                                                                 \
    bool CWindow::remove##Name##Listener(Interface* listener) {                       \
        if (m_core) m_core->remove##Name##Listener(listener);                         \
        return array.remove(listener);                                                \
    }                                                                                 \
    P<IFrailEnum> CWindow::get##Name##Listeners() { return array.getEnum(); }
// These sets have no counterpart in the core: the events are raised by this class, in dispose,
// coreCreated, coreDestroying, onCoreWindowDestroyed and notifyVisibility.
#define VESK_OWN_LISTENERS(Name, Interface, array)                                                   \
    void CWindow::add##Name##Listener(Interface* listener) { array.addFrail(listener); }             \
    void CWindow::add##Name##ListenerCounted(Interface* listener) { array.add(listener); }           \
    bool CWindow::remove##Name##Listener(Interface* listener) { return array.remove(listener); }
// A forwarded listener is registered twice, with the core if there is one and in the window's own
// array, which remains when the core goes. Removing answers from the window's array, not from the
// core.
VESK_FORWARDED_LISTENERS(MouseCross, IMouseCrossListener, m_crossListeners)
VESK_FORWARDED_LISTENERS(MouseMove, IMouseMoveListener, m_moveListeners)
VESK_FORWARDED_LISTENERS(MouseButton, IMouseButtonListener, m_buttonListeners)
VESK_FORWARDED_LISTENERS(MouseDrag, IMouseDragListener, m_dragListeners)
VESK_FORWARDED_LISTENERS(Touch, ITouchListener, m_touchListeners)
VESK_FORWARDED_LISTENERS(Gesture, IGestureListener, m_gestureListeners)
VESK_FORWARDED_LISTENERS(FileDrop, IFileDropListener, m_fileDropListeners)
VESK_FORWARDED_LISTENERS(WindowFocus, IWindowFocusListener, m_focusListeners)
VESK_FORWARDED_LISTENERS(WindowRect, IWindowRectListener, m_rectListeners)
VESK_OWN_LISTENERS(ObjectDestruct, IObjectDestructListener, m_destructListeners)
VESK_OWN_LISTENERS(WindowDisplayLink, IWindowDisplayLinkListener, m_displayLinkListeners)
VESK_OWN_LISTENERS(WindowVisibility, IWindowVisibilityListener, m_visibilityListeners)
#undef VESK_FORWARDED_LISTENERS
#undef VESK_OWN_LISTENERS
P<IFrailEnum> CWindow::getWindowDisplayLinkListeners() { return m_displayLinkListeners.getEnum(); }
P<IFrailEnum> CWindow::getWindowVisibilityListeners() { return m_visibilityListeners.getEnum(); }

void CWindow::notifyRect() {
    m_rectListeners.notifyNewestFirst([this](IWindowRectListener* l) { l->onWindowRectChanged(this); });
}

void CWindow::notifyVisibility() {
    m_visibilityListeners.notifyNewestFirst([this](IWindowVisibilityListener* l) { l->onVisibilityChanged(this); });
}

// ---- core window

P<win32::IWin32CoreWindow> CWindow::getPlatformWindow() { return m_core ? m_core->getWin32CoreWindow() : nullptr; }
P<IBase> CWindow::getPlatformWindowObject() { return m_core ? m_core->getPlatformObject() : nullptr; }

void CWindow::createCore() {
    // Does nothing when a core exists or the parent has none yet; in the second case the parent's
    // coreCreated asks again.
    if (m_core || !m_parent || !m_parent->hasCoreWindow()) return;
    // The window's own choice of system wins over the one the parent gives its children. Both
    // members are set before makeCoreWindow runs.
    m_activeSystem = m_explicitSystem ? m_explicitSystem : m_parent->getChildWindowSystem();
    m_childSystem = m_explicitChildSystem ? m_explicitChildSystem : m_activeSystem;
    makeCoreWindow();
    if (m_core) coreCreated();
}

void CWindow::destroyCore() {
    if (!m_core) return;
    // The core is still there during this step, so listeners, children and menu can use it;
    // releaseCore then lets it go.
    coreDestroying();
    releaseCore();
}

// The core window answers only queries now: it goes, and a later createCoreWindow makes a new one. The
// children's native windows went with it; each child hears of its own.
void CWindow::onCoreWindowDestroyed() {
    if (!m_core) return;
    // Unlike coreDestroying, this does not walk the children, whose native windows are already
    // gone.
    m_displayLinkListeners.notifyNewestFirst([this](IWindowDisplayLinkListener* l) { l->onWindowUnlinked(this); });
    if (m_menu) m_menu->coreWindowDestroying(this);
    releaseCore();
}

// Listeners come last, so when they hear of the link the children have been asked to make their
// cores and the menu knows of this one.
void CWindow::coreCreated() {
    for (int32_t i = m_children->getCount() - 1; i >= 0; --i)
        if (IWindow* child = windowAt(m_children.get(), i)) child->createCoreWindow();
    if (m_menu) m_menu->coreWindowCreated(this);
    m_displayLinkListeners.notifyNewestFirst([this](IWindowDisplayLinkListener* l) { l->onWindowLinked(this); });
}

void CWindow::coreDestroying() {
    // The reverse of coreCreated: listeners hear first, while the cores of the children have not
    // yet been taken down from here.
    m_displayLinkListeners.notifyNewestFirst([this](IWindowDisplayLinkListener* l) { l->onWindowUnlinked(this); });
    for (int32_t i = m_children->getCount() - 1; i >= 0; --i)
        if (IWindow* child = windowAt(m_children.get(), i)) child->destroyCoreWindow();
    if (m_menu) m_menu->coreWindowDestroying(this);
}

void CWindow::releaseCore() {
    if (!m_core) return;
    m_text = m_core->getText();
    // m_core is emptied before the reference is dropped, so calls that reach this window while the
    // core goes away find none.
    P<ICoreWindow> core = std::move(m_core);
    core.reset();
}

void CWindow::refreshCoreWindow() {
    // Called by a parent whose system for children changed. A window with its own explicit system
    // is not affected and keeps its core.
    if (m_core && m_activeSystem != m_explicitSystem) {
        destroyCore();
        createCore();
    }
}

// ---- children

void CWindow::addChild(IWindow* child, ILayoutGroup* group) {
    if (!child) throw CInvalidArgError(u"child", u"CWindow::addChild", this);
    m_children->add(child);
    m_zOrder->add(child);
    (group ? group : static_cast<ILayoutGroup*>(this))->addItem(child, nullptr);
    // Last, because setParent may create the core; by then the child is in both lists and in its
    // layout group. Its place at the end of m_zOrder makes it the front child.
    child->setParent(this);
}

bool CWindow::removeChild(IWindow* child) {
    if (!child || !m_children->contains(child)) return false;
    // The lists may hold the last references to the child, and it is still used until they have
    // let it go.
    P<IWindow> keep = P<IWindow>::share(child);
    P<ILayoutGroup> group = child->getGroup();
    // The child gives up its core and its parent pointer while it is still listed; the group was
    // read beforehand.
    child->parentRemoved(this);
    if (group) group->removeItem(child);
    m_children->remove(child);
    m_zOrder->remove(child);
    return true;
}

void CWindow::removeAllChildren() {
    while (m_children->getCount() > 0) {
        IWindow* first = windowAt(m_children.get(), 0);
        // Dropping the element directly when removeChild cannot take it makes sure that the loop
        // ends.
        if (!first || !removeChild(first)) m_children->removeAt(0);
    }
}

// Direct children are all tried before any subtree, so a direct child named "ok" wins over a
// deeper one in an earlier sibling. Subtrees are then searched in order of adding.
P<IWindow> CWindow::findChild(const String& name, bool recursive) {
    const int32_t n = m_children->getCount();
    for (int32_t i = 0; i < n; ++i) {
        IWindow* child = windowAt(m_children.get(), i);
        if (child && child->getName() == name) return P<IWindow>::share(child);
    }
    if (recursive) {
        for (int32_t i = 0; i < n; ++i) {
            IWindow* child = windowAt(m_children.get(), i);
            if (!child) continue;
            if (P<IWindow> found = child->findChild(name, true)) return found;
        }
    }
    return nullptr;
}

P<IEnum> CWindow::getChildren() { return create<CWindowEnum>(snapshot(m_children.get(), false), nullptr); }
P<IEnum> CWindow::getChildrenInZOrder() { return create<CWindowEnum>(snapshot(m_zOrder.get(), false), nullptr); }
P<IEnum> CWindow::getChildrenInZOrderEditable() {
    // Runs from front to back like getChildrenFrontToBack, but is given the live list so that
    // removeCurrent can change it.
    return create<CWindowEnum>(snapshot(m_zOrder.get(), true), m_zOrder.get());
}
P<IEnum> CWindow::getChildrenFrontToBack() { return create<CWindowEnum>(snapshot(m_zOrder.get(), true), nullptr); }

P<IWindow> CWindow::getParent() { return P<IWindow>::share(m_parent); }

void CWindow::removeFromParent() {
    removeFromGroup();
    if (m_parent) {
        IWindow* parent = m_parent;
        P<IWindow> keep = P<IWindow>::share(this);
        parent->removeChild(this);
        // removeChild has normally cleared this through parentRemoved; setting it again covers a
        // parent that did not list the window.
        m_parent = nullptr;
    }
}

void CWindow::setParent(IWindow* parent) {
    // Leaves the former parent first, so that its lists do not keep naming a window that belongs
    // elsewhere.
    if (m_parent && m_parent != parent) removeFromParent();
    m_parent = parent;
    createCoreWindow();
}

void CWindow::parentRemoved(IWindow* parent) {
    // A call from a window that is not the present parent must not take the core down.
    if (parent != m_parent) return;
    destroyCoreWindow();
    m_parent = nullptr;
}

void CWindow::bringChildToFront(IWindow* child) {
    if (!child || !m_zOrder->contains(child)) return;
    P<IWindow> keep = P<IWindow>::share(child);
    // Moving to the end makes the child the front one. m_children keeps its order, and native
    // windows are not touched here; toFront does that through the core.
    m_zOrder->remove(child);
    m_zOrder->add(child);
}

// ---- painting, fonts, text

void CWindow::repaint(const CRect* rect, bool flag) {
    if (m_core) m_core->redraw(rect, flag);
}
void CWindow::invalidate(const CRect* rect, bool flag) {
    if (m_core) m_core->invalidate(rect, flag);
}
void CWindow::update() {
    if (m_core) m_core->update();
}

void CWindow::setFont(IFont* font) {
    if (m_core) m_core->setFont(font);
    m_font = font;
}

P<IFont> CWindow::getDefaultFont() { return m_core ? m_core->getDefaultFont() : nullptr; }

CSize CWindow::getTextExtent(const String& text, IFont* font, int32_t options) {
    return m_core ? m_core->getTextExtent(text, font, options, 0) : CSize{};
}

void CWindow::setAcceptFiles(bool accept) {
    if (m_core) m_core->setAcceptFiles(accept);
    m_acceptFiles = accept;
}

void CWindow::setHasFocus(bool focus) {
    m_hasFocus = focus;
    if (m_parent) m_parent->fireFocusLost(this);
}

void CWindow::setMenu(IWindowMenu* menu) {
    // Holds the new menu while the old one is detached, which matters when both are the same
    // object.
    P<IWindowMenu> keep = P<IWindowMenu>::share(menu);
    if (m_core) m_core->showMenu(menu != nullptr);
    if (m_menu) {
        // The old menu is taken out of the member first, so it is no longer this window's menu
        // when it hears of being detached. With null, nothing follows but the core being told.
        P<IWindowMenu> old = std::move(m_menu);
        old->detachedFrom(this);
    }
    m_menu = keep;
    if (m_menu) m_menu->attachedTo(this);
    if (m_core) m_core->setMenu(menu);
}

void CWindow::setMouseCursor(IMouseCursor* cursor) {
    if (m_core) m_core->setMouseCursor(cursor);
    m_cursor = cursor;
}

void CWindow::setWindowSystem(IWindowSystem* system) {
    if (m_explicitSystem.get() == system) return;
    // The core belongs to the old system and cannot be carried over. It is taken down before the
    // member changes and rebuilt from the kept state.
    destroyCore();
    m_explicitSystem = system;
    createCore();
}

void CWindow::setChildWindowSystem(IWindowSystem* system) {
    if (m_explicitChildSystem.get() == system) return;
    m_explicitChildSystem = system;
    // Null returns to the system this window itself uses. Without a core the work ends after this,
    // since createCore sets the member again.
    m_childSystem = system ? m_explicitChildSystem : m_activeSystem;
    if (!m_core) return;
    for (int32_t i = m_children->getCount() - 1; i >= 0; --i)
        if (IWindow* child = windowAt(m_children.get(), i)) child->refreshCoreWindow();
}

P<IBase> CWindow::queryExtension(const std::type_info& type) {
    return m_core ? m_core->queryExtensionCounted(type) : nullptr;
}

P<IObservableValueList> CWindow::getProperties() {
    if (!m_properties) {
        m_properties = create<CObservableValueList>();
        // The window listens to its own list, so that valueChanged and its siblings can pass
        // changes on to the core.
        m_properties->addFrailListener(this);
    }
    return m_properties;
}

void CWindow::setDropTarget(IDropTargetListener* listener) {
    if (m_core) m_core->setDropTarget(listener);
    m_dropTarget.set(listener, false);
}

void CWindow::setDropTargetCounted(IDropTargetListener* listener) {
    if (m_core) m_core->setDropTargetCounted(listener);
    m_dropTarget.set(listener, true);
}

void CWindow::setToolTip(const String& text) {
    if (m_core) m_core->setToolTip(text);
    m_toolTip = text;
}

void CWindow::addKeyTrigger(IKeyTrigger* trigger) {
    m_keyTriggers->add(trigger);
    if (m_core) m_core->addKeyTrigger(trigger);
}

void CWindow::removeKeyTrigger(IKeyTrigger* trigger) {
    m_keyTriggers->remove(trigger);
    if (m_core) m_core->removeKeyTrigger(trigger);
}

void CWindow::fireKeyEvent(IKeyEvent* event) {
    if (m_core) m_core->fireKeyEvent(event);
}

void CWindow::fireFocusLost(IWindow* window) {
    if (m_core) m_core->fireFocusLost(window);
}

// ---- layout

void CWindow::setPosition(const CPoint& position) {
    if (m_core) m_core->setPosition(position);
    CLayoutGroup::setPosition(position);
    // Listeners come after both core and layout base, so getRect gives them the new values. They
    // are called even when nothing changed, unlike in setLayoutRect.
    notifyRect();
}

void CWindow::setSize(const CSize& size) {
    if (m_core) m_core->setSize(size);
    CLayoutGroup::setSize(size);
    notifyRect();
}

void CWindow::setRect(const CRect& rect) {
    if (m_core) m_core->setRect(rect);
    CLayoutGroup::setRect(rect);
    notifyRect();
}

void CWindow::invalidateLayout() {
    if (m_core) m_core->resetLayoutSize();
    CLayoutGroup::invalidateLayout();
}

bool CWindow::processLayout(int32_t pass) {
    // Worked out before the return, so the core is brought up to date whatever the group answers.
    // The group is on the left of the || for the same reason: both sides run.
    const bool core = m_core && m_core->updateLayoutState();
    return CLayoutGroup::processLayout(pass) || core;
}

void CWindow::completeLayout() {
    if (m_core) m_core->layoutHook();
    CLayoutGroup::completeLayout();
}

void CWindow::setLayoutRect(const CPoint& position) {
    const CRect before = getRect();
    if (m_core) m_core->placeAt(position);
    CLayoutGroup::setLayoutRect(position);
    if (getRect() != before) notifyRect();
}

void CWindow::setSizeConstraint(const CSizeConstraint& constraint) {
    if (m_core) m_core->setLayoutSize(constraint);
    CLayoutGroup::setSizeConstraint(constraint);
}

CSizeHint CWindow::getSizeHint(int32_t kind) {
    // Takes the larger of both in each direction: a group of 80 by 40 and a core of 100 by 20 give
    // 100 by 40. A flag stays set only when both set it.
    CSizeHint hint = CLayoutGroup::getSizeHint(kind);
    if (m_core) {
        const CSizeHint core = m_core->computePreferredSize(kind);
        hint.width = std::max(hint.width, core.width);
        hint.height = std::max(hint.height, core.height);
        hint.widthFlag = hint.widthFlag && core.widthFlag;
        hint.heightFlag = hint.heightFlag && core.heightFlag;
    }
    // The filter runs last and so has the final word on the merged hint.
    if (kind >= 0 && kind <= 2 && m_sizeHintFilters[kind]) m_sizeHintFilters[kind]->adjustSizeHint(this, hint);
    return hint;
}

bool CWindow::hasPendingLayout() {
    // Asked first and stored, so neither check is skipped when the other already says yes.
    const bool group = CLayoutGroup::hasPendingLayout();
    return (m_core && m_core->updateLayoutState()) || group;
}

void CWindow::constrainSize(CSize& size) {
    CSize mine = size;
    CLayoutGroup::constrainSize(mine);
    if (m_core) {
        // With a core, its limits decide and the group's result, worked out on a copy, is dropped.
        m_core->constrainSize(size);
    } else {
        size = mine;
    }
}

void CWindow::toFront() {
    // The core changes what is on screen; the parent's list is changed too, so that z-order walks
    // agree with it.
    if (m_core) m_core->toFront();
    if (m_parent) m_parent->bringChildToFront(this);
}

void CWindow::addItem(ILayoutItem* item, ILayoutItem* before) {
    CLayoutGroup::addItem(item, before);
    if (item) item->setGroup(this);
}

// From outer size to client size, and the overload below goes back. If the core's frame takes 16
// pixels of width, 200 becomes 184 here and 184 becomes 200 there. The flags pass through
// unchanged.
CSizeConstraint CWindow::adjustSizeConstraint(const CSizeConstraint& constraint) const {
    auto* self = const_cast<CWindow*>(this);
    const CSize size = self->getClientSizeForWindowSize(CSize{constraint.width, constraint.height});
    return CSizeConstraint{size.width, size.height, constraint.widthFlag, constraint.heightFlag};
}

void CWindow::adjustSizeConstraint(const CSizeConstraint& in, CSizeConstraint& out) const {
    auto* self = const_cast<CWindow*>(this);
    const CSize size = self->getWindowSizeForClientSize(CSize{in.width, in.height});
    out = CSizeConstraint{size.width, size.height, in.widthFlag, in.heightFlag};
}

CPoint CWindow::getContentOrigin(const CPoint&) const { return const_cast<CWindow*>(this)->getContentOrigin(); }

void CWindow::dispose() {
    if (m_disposed) return;
    // Set before anything else, so a nested call from a listener, or the destructor later, returns
    // at once.
    m_disposed = true;
    // removeFromParent may drop the last other reference while the steps below still need the
    // object.
    P<IWindow> keep = P<IWindow>::share(this);
    // Listeners hear while children, parent, menu and core are still in place.
    m_destructListeners.notifyNewestFirst([this](IObjectDestructListener* l) { l->onObjectDestruct(this); });
    removeAllChildren();
    removeFromParent();
    setMenu(nullptr);
    // Usually the core went with the parent; this covers a window that still has one.
    destroyCore();
    CLayoutGroup::dispose();
}

// ---- properties

void CWindow::valueChanged(IObservableValueList* list, const String& key) {
    // Changes of a list other than the window's own are ignored, and without a core there is
    // nobody to tell.
    if (m_core && list == m_properties.get()) m_core->propertyChanged(key);
}
void CWindow::valueAdded(IObservableValueList* list, const String& key) {
    if (m_core && list == m_properties.get()) m_core->propertyAdded(key);
}
void CWindow::valueRemoved(IObservableValueList* list, const String& key) {
    if (m_core && list == m_properties.get()) m_core->propertyRemoved(key);
}
void CWindow::listCleared(IObservableValueList* list) {
    if (m_core && list == m_properties.get()) m_core->propertiesCleared();
}

}  // namespace vesk::gui
