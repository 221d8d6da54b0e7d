/*
 * Keeps a frame's state while the core window that shows it comes and goes. Setters pass a change
 * to the core when there is one and store it as well; the geometry getters first let
 * refreshFromCore copy the core's rectangle and maximized state. createCore builds the core
 * through makeCoreWindow, for which the modal frame has its own version, and releaseCore saves the
 * geometry beforehand so that the frame can still answer afterwards. Without a core, maximizing
 * happens only in the stored fields. The fitting functions trade size hints and constraints with
 * the layout until it settles.
 */
#include "vesk/gui/FrameWindow.h"

#include <cmath>

#include "vesk/Exception.h"
#include "vesk/GlobalObjFactory.h"

namespace vesk::gui {

namespace {
// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2, unlike std::round.
int32_t nearInt(double x) { return int32_t(std::floor(x + 0.5)); }
}  // namespace

CFrameWindow::CFrameWindow(int32_t style, const String& title, IAction* closeAction, IValueList* values,
                           IWindowSystem* system)
    : CWindow(values, system) {
    initializeFrame(style, title, closeAction);
}

CFrameWindow::CFrameWindow(DeferCore, int32_t style, const String& title, IAction* closeAction, IValueList* values,
                           IWindowSystem* system)
    : CWindow(values, system) {
    // No core yet: while this constructor runs, a call cannot reach an override in a derived
    // class, so that class calls createCore itself once its own part exists.
    initializeFrame(style, title, closeAction, false);
}

CFrameWindow::~CFrameWindow() {
    // Here, while the frame's own releaseCore still runs.
    try {
        dispose();
    } catch (...) {
        // An exception leaving a destructor would end the program, so it is reported and goes no
        // further.
        vesk::win32::reportCallbackError("CFrameWindow destructor", std::current_exception());
    }
}

void CFrameWindow::reinitialize(int32_t style, const String& title, IAction* closeAction) {
    initializeFrame(style, title, closeAction);
}

void CFrameWindow::initializeFrame(int32_t style, const String& title, IAction* closeAction, bool withCore) {
    // Also runs on a used object through reinitialize, so owner, shape, listeners and flags go
    // back to their start values first. The listeners are removed with a new enumerator each time,
    // as each removal changes the list.
    m_style = style;
    m_closeAction.reset();
    while (m_closeListeners.getCount() > 0) m_closeListeners.remove(dynamicCast<IFrameWindowListener>(m_closeListeners.getEnum()->next().get()));
    m_owner.reset();
    m_ownerHandle = 0;
    m_shape.reset();
    m_restoreRect = CRect{};
    m_maximized = false;
    m_resizable = true;
    m_alwaysOnTop = false;
    m_opacity = 1.0;
    // A frame starts hidden whatever its values say.
    CWindow::setVisible(false);
    setText(title);
    if (closeAction) setCloseAction(closeAction);
    // Comes last because makeCoreWindow reads the owner handle and the stored values as they stand
    // by then.
    if (withCore) createCore();
}

// ---- core window

void CFrameWindow::createCore() {
    // An existing core is kept, so calling this again does no harm.
    if (getCoreWindow()) return;
    P<IWindowSystem> system = getWindowSystem();
    if (!system) system = getGlobal<IWindowSystem>();
    // The window's own system goes before the global one. It is adopted before makeCoreWindow,
    // which asks for the active system and raises if there is none.
    adoptWindowSystem(system.get());
    makeCoreWindow();
    if (getCoreWindow()) coreCreated();
}

void CFrameWindow::makeCoreWindow() {
    P<IWindowSystem> system = getActiveWindowSystem();
    if (!system) throw CInvalidObjectStateError(u"no window system", this);
    P<IBase> factory = system->getCoreWindowFactory(factory_names::coreFrameWindow());
    auto* frameFactory = castTo<ICoreFrameWindowFactory>(factory.get());
    P<ICoreFrameWindow> core;
    // The handle decides the way of creation: an owned core is made without the stored values, any
    // other gets them.
    if (m_ownerHandle != 0) {
        core = frameFactory->createOwned(this, m_ownerHandle);
    } else {
        IValueList* values = storedValues().get();
        // The last argument is true exactly when there are no stored values.
        core = frameFactory->create(this, values, values == nullptr);
    }
    setCoreFrame(core);
}

// The core is held twice, here with its frame interface and in the base class as a plain core
// window. Both must name the same object, so cores are set through this function.
void CFrameWindow::setCoreFrame(const P<ICoreFrameWindow>& core) {
    m_coreFrame = core;
    setCore(core);
}

void CFrameWindow::releaseCore() {
    // Has to come before the release: afterwards the core can no longer tell its rectangle, normal
    // rectangle and maximized state.
    if (getCoreWindow()) refreshFromCore();
    CWindow::releaseCore();
    m_coreFrame.reset();
}

void CFrameWindow::refreshFromCore() const {
    P<ICoreWindow> core = const_cast<CFrameWindow*>(this)->getCoreWindow();
    // Without a core the stored values are the truth and stay untouched.
    if (!core || !m_coreFrame) return;
    auto* self = const_cast<CFrameWindow*>(this);
    // Naming CLayoutGroup goes past the setRect of CWindow and of the frame, so taking over the
    // core's rectangle is not handled as a request to place the frame.
    self->CLayoutGroup::setRect(core->getRect());
    m_restoreRect = m_coreFrame->getNormalRect();
    m_maximized = m_coreFrame->isMaximized();
}

// ---- frame state

void CFrameWindow::setResizable(bool resizable) {
    // The core goes first, so if it raises the stored flag keeps its old value.
    if (m_coreFrame) m_coreFrame->setResizable(resizable);
    m_resizable = resizable;
}

void CFrameWindow::setShapeImage(IImage* image) {
    if (m_coreFrame) m_coreFrame->setWindowShape(image);
    m_shape = image;
    // A shape also sets the frame's size to that of the image; taking the shape away with null
    // leaves the size alone.
    if (image) {
        const CImageSize size = image->getSize();
        setSize(CSize{size.width, size.height});
    }
}

void CFrameWindow::setOpacity(double opacity) {
    // An unchanged opacity does not reach the core.
    if (opacity == m_opacity) return;
    if (m_coreFrame) m_coreFrame->setOpacity(opacity);
    m_opacity = opacity;
}

void CFrameWindow::setAlwaysOnTop(bool onTop) {
    if (m_coreFrame) m_coreFrame->setAlwaysOnTop(onTop);
    m_alwaysOnTop = onTop;
}

void CFrameWindow::setMaximized(bool maximized) {
    // The core may have been maximized or restored since the last call, so the comparison needs
    // its present state and not the stored one.
    refreshFromCore();
    if (maximized == m_maximized) return;
    m_maximized = maximized;
    if (m_coreFrame) {
        m_coreFrame->setMaximized(maximized);
        return;
    }
    if (maximized) {
        // Without a core the frame's rectangle is not enlarged. It is noted as the one to return
        // to, and the listeners are told from here as no setRect runs.
        m_restoreRect = CLayoutGroup::getRect();
        for (P<IFrailEnum> e = getWindowRectListeners(); e && e->hasMore();)
            if (auto* l = dynamicCast<IWindowRectListener>(e->next().get())) l->onWindowRectChanged(this);
    } else {
        // setRect tells the rect listeners.
        CWindow::setRect(m_restoreRect);
    }
}

bool CFrameWindow::isMaximized() {
    refreshFromCore();
    return m_maximized;
}

CRect CFrameWindow::getRestoreRect() { return m_coreFrame ? m_coreFrame->getNormalRect() : m_restoreRect; }

void CFrameWindow::setOwner(IWindow* owner) {
    destroyCore();
    m_owner = owner;
    createCore();
}

void CFrameWindow::setOwnerHandle(intptr_t handle) {
    // The handle is read only when a core is made, so a change needs a new core. A handle of 0
    // goes back to creation without an owner.
    destroyCore();
    m_ownerHandle = handle;
    createCore();
}

void CFrameWindow::setCloseAction(IAction* action) {
    m_closeAction = action;
    if (m_coreFrame) m_coreFrame->setDestroyAction(action);
}

// The listener is entered in the core and in the frame's own list, so the list does not depend on
// a core being there.
void CFrameWindow::addCloseListener(IFrameWindowListener* listener) {
    if (m_coreFrame) m_coreFrame->addFrameWindowListener(listener);
    m_closeListeners.addFrail(listener);
}

void CFrameWindow::addCloseListenerCounted(IFrameWindowListener* listener) {
    if (m_coreFrame) m_coreFrame->addFrameWindowListenerCounted(listener);
    m_closeListeners.add(listener);
}

bool CFrameWindow::removeCloseListener(IFrameWindowListener* listener) {
    if (m_coreFrame) m_coreFrame->removeFrameWindowListener(listener);
    // The answer comes from the frame's own list, whatever the core's list held.
    return m_closeListeners.remove(listener);
}

// ---- geometry

CPoint CFrameWindow::getPosition() const {
    refreshFromCore();
    return CWindow::getPosition();
}

CSize CFrameWindow::getSize() const {
    refreshFromCore();
    return CWindow::getSize();
}

CRect CFrameWindow::getRect() const {
    refreshFromCore();
    return CWindow::getRect();
}

// Acts only on a maximized frame without a core and tells whether it did. The restore rectangle
// goes back first, so a following change of one part keeps the other: with a restore rectangle of
// 400 x 300 at (10, 10), setPosition to (50, 60) ends at 400 x 300 there.
bool CFrameWindow::leaveMaximizedWithoutCore() {
    if (m_coreFrame || !m_maximized) return false;
    CLayoutGroup::setRect(m_restoreRect);
    m_maximized = false;
    return true;
}

// The three setters differ only in name and type. The result of leaving has to be kept, as the
// maximized flag is already cleared when the listeners are told.
#define VESK_FRAME_PLACEMENT(Name, Type)                                                                   \
    void CFrameWindow::Name(const Type& value) {                                                          \
        const bool left = leaveMaximizedWithoutCore();                                                    \
        CWindow::Name(value);                                                                             \
        if (left)                                                                                         \
            for (P<IFrailEnum> e = getWindowRectListeners(); e && e->hasMore();)                          \
                if (auto* l = dynamicCast<IWindowRectListener>(e->next().get())) l->onWindowRectChanged(this); \
    }
VESK_FRAME_PLACEMENT(setPosition, CPoint)
VESK_FRAME_PLACEMENT(setSize, CSize)
VESK_FRAME_PLACEMENT(setRect, CRect)
#undef VESK_FRAME_PLACEMENT

void CFrameWindow::setLayoutRect(const CPoint& position) {
    // Taken before anything moves, for the comparison below: a layout that would give the very
    // same rectangle leaves the frame maximized.
    const CRect before = CLayoutGroup::getRect();
    bool left = false;
    if (!m_coreFrame && m_maximized) {
        const CSizeConstraint c = getSizeConstraint();
        if (CRect{position.x, position.y, c.width, c.height} != before) left = leaveMaximizedWithoutCore();
    }
    CWindow::setLayoutRect(position);
    if (left)
        for (P<IFrailEnum> e = getWindowRectListeners(); e && e->hasMore();)
            if (auto* l = dynamicCast<IWindowRectListener>(e->next().get())) l->onWindowRectChanged(this);
}

// ---- placement

void CFrameWindow::fitToAspectRatio(int32_t kind, double ratio) {
    // Each pass asks the layout for its hint and, while width / height is more than 5 percent off
    // the ratio, moves towards it. For ratio 1.5 a hint of 400 x 100 has r = 4 and m = 2.75, so
    // the next try is 218 x 145 with 145 as the least height.
    invalidateLayout();
    CSizeConstraint c{0, 0, false, false};
    int32_t minWidth = 0, minHeight = 0;
    bool succeeded = false;
    for (int32_t pass = 0; pass < 10; ++pass) {
        // After a success, or in the tenth pass at the latest, both dimensions are fixed and laid
        // out a last time. This bounds the loop when the hints never come near the ratio.
        if (pass == 9 || succeeded) {
            c.widthFlag = true;
            c.heightFlag = true;
            setSizeConstraint(c);
            processLayout(0);
            break;
        }
        processLayout(1);
        do {
            const CSizeHint hint = getSizeHint(kind);
            c.width = std::max(hint.width, minWidth);
            c.height = std::max(hint.height, minHeight);
            setSizeConstraint(c);
        } while (processLayout(1));
        // A height of 0 counts as extremely wide, which avoids the division and leads to the first
        // branch for ordinary ratios.
        const double r = c.height == 0 ? 100000.0 : double(c.width) / double(c.height);
        const double m = (r + ratio) * 0.5;
        const double q = r / ratio;
        if (q >= 0.95 && q <= 1.05) {
            succeeded = true;
            continue;
        }
        // Too wide: the height grows and becomes the minimum, while the width may shrink again, so
        // its minimum is dropped.
        if (r >= m) {
            const int32_t width = c.width;
            minHeight = nearInt(width / m);
            c.width = nearInt(ratio * width / m);
            c.height = nearInt(width / m);
            minWidth = 0;
        } else {
            // Too narrow, the same with the sides exchanged: 100 x 400 at ratio 1.5 has m = 0.875
            // and becomes 350 x 233, with 350 as the least width.
            const int32_t height = c.height;
            minWidth = nearInt(height * m);
            c.width = nearInt(height * m);
            c.height = nearInt(height * m / ratio);
            minHeight = 0;
        }
        setSizeConstraint(c);
    }
    // The frame keeps its position; only the size found above is new.
    setLayoutRect(getPosition());
}

void CFrameWindow::fitToContent(int32_t kind, const CSizeConstraint* request) {
    const CSize size = getSize();
    CSizeConstraint c{size.width, size.height, false, false};
    invalidateLayout();
    if (request) {
        // A 0 in the request keeps the present size as the starting value, but the flag is taken
        // over either way. A request of width 300 with its flag set and height 0 without one fixes
        // the width and leaves the height to the hints.
        if (request->width != 0) c.width = request->width;
        c.widthFlag = request->widthFlag;
        if (request->height != 0) c.height = request->height;
        c.heightFlag = request->heightFlag;
    }
    setSizeConstraint(c);
    processLayout(1);
    do {
        const CSizeHint hint = getSizeHint(kind);
        // A set flag means that the dimension is settled. The hint may set it too, and later
        // rounds then leave that dimension alone.
        if (!c.widthFlag) {
            c.width = hint.width;
            c.widthFlag = hint.widthFlag;
        }
        if (!c.heightFlag) {
            c.height = hint.height;
            c.heightFlag = hint.heightFlag;
        }
        setSizeConstraint(c);
    } while (processLayout(0));
    setLayoutRect(getPosition());
}

void CFrameWindow::centerOn(IWindow* window) {
    if (!window) {
        // Centring on the screen is left to the core; without one nothing happens.
        if (m_coreFrame) m_coreFrame->centerOnScreen();
        return;
    }
    const CSize own = getSize();
    CRect rect = window->getRect();
    P<IWindow> examined = P<IWindow>::share(window);
    // Adds the positions of the parents, up to and including the nearest frame, to get from the
    // window's rectangle to the frame's coordinates. If the window is a frame itself, nothing is
    // added.
    while (examined && !dynamicCast<IFrameWindow>(examined.get())) {
        examined = examined->getParent();
        if (!examined) break;
        const CPoint at = examined->getPosition();
        rect.x += at.x;
        rect.y += at.y;
    }
    // A 100 x 50 child at (10, 20) in a frame at (200, 100) lies at (210, 120), so a 60 x 30 frame
    // goes to (230, 130).
    setPosition(CPoint{rect.x + (rect.width - own.width) / 2, rect.y + (rect.height - own.height) / 2});
}

// ---- modal frames

CModalFrameWindow::CModalFrameWindow(int32_t style, const String& title, int32_t defaultResult, IValueList* values,
                                     IWindowSystem* system)
    : CFrameWindow(DeferCore{}, style, title, nullptr, values, system), m_defaultResult(defaultResult) {
    // Only now does the call reach this class's makeCoreWindow, which asks for a modal core.
    createCore();
}

CModalFrameWindow::~CModalFrameWindow() {
    try {
        // Has to happen here: once the base destructor runs, this class's releaseCore is out of
        // reach and a waiting loop would not be ended.
        dispose();
    } catch (...) {
        vesk::win32::reportCallbackError("CModalFrameWindow destructor", std::current_exception());
    }
}

void CModalFrameWindow::setDefaultResult(int32_t result) {
    m_defaultResult = result;
    if (m_coreModal) m_coreModal->setDefaultResult(result);
}

void CModalFrameWindow::endModal(int32_t result) {
    if (m_coreModal) m_coreModal->endModal(result);
}

int32_t CModalFrameWindow::runModalLoop() {
    // This reference keeps the core alive through the loop, even if releaseCore drops the member
    // meanwhile.
    P<ICoreModalFrameWindow> core = m_coreModal;
    if (!core) return m_defaultResult;
    ++m_loopDepth;
    // Counts down however the loop ends, also by an exception. It is a count and not a flag, so
    // the end of a nested loop does not hide an outer one from releaseCore.
    struct Leave {
        int32_t& depth;
        ~Leave() { --depth; }
    } leave{m_loopDepth};
    return core->runModalLoop();
}

void CModalFrameWindow::makeCoreWindow() {
    P<IWindowSystem> system = getActiveWindowSystem();
    if (!system) throw CInvalidObjectStateError(u"no window system", this);
    P<IBase> factory = system->getCoreWindowFactory(factory_names::coreModalFrameWindow());
    auto* modalFactory = castTo<ICoreModalFrameWindowFactory>(factory.get());
    IValueList* values = storedValues().get();
    P<ICoreModalFrameWindow> core = modalFactory->create(this, values, values == nullptr);
    // A third reference to the same core, with its modal interface; releaseCore has to drop it
    // along with the other two.
    m_coreModal = core;
    setCoreFrame(core);
}

void CModalFrameWindow::releaseCore() {
    // A loop waiting on a core window that goes would wait for ever: it ends with the default result.
    if (m_coreModal && m_loopDepth > 0) m_coreModal->endModal(m_defaultResult);
    m_coreModal.reset();
    CFrameWindow::releaseCore();
}

}  // namespace vesk::gui

namespace vesk {

void CSystemExitAction::execute() {
    // The action's own system goes before the global one; with neither, the action does nothing.
    P<ISystem> system = m_system ? m_system : getGlobal<ISystem>();
    if (system) system->notifyQuit();
}

}  // namespace vesk
