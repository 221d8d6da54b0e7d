// Generic, canvas, virtual-child and wrapped windows on real wx windows, driven by wxUIActionSimulator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "vesk/Exception.h"
#include "vesk/Keyboard.h"
#include "vesk/gui/CanvasWindow.h"
#include "vesk/gui/VirtualWindowParent.h"
#include "vesk/gui/win32/CoreCanvasWindow.h"
#include "vesk/gui/win32/CoreImageDisplay.h"
#include "vesk/gui/WindowSystemRegistry.h"
#include "vesk/gui/win32/WindowSystem.h"
#include "vesk/gui/win32/WrappedWindow.h"
#include "vesk/win32/MessageWindow.h"
#include "pump_support.h"
#include "wx_test_support.h"
#include "private_display.h"
#include "window_test_support.h"
#include "xwd_support.h"

using namespace vesk;
using namespace vesk::gui;
using namespace vesk::gui::win32;

namespace {
// Wayland gives no pointer position; the simulator and the hover check need X11.
const int g_backend = setenv("GDK_BACKEND", "x11", 1);

// The predicate is asked again while events are pumped, so it may capture test locals by
// reference. Callers use the result to tell whether the condition came true within the time.
bool pumpUntil(const std::function<bool()>& done, int milliseconds = 3000) {
    return vesk::test::pumpEvents(done, milliseconds, /*processIdle=*/false);
}
// The predicate is never true, so the pump runs for its full time. Use it where there is nothing
// to wait for, such as showing that no further event arrives.
void pumpFor(int milliseconds) { pumpUntil([] { return false; }, milliseconds); }

// A generic window that never gets a native window: the windowless children of a canvas.
class CPlainWindow : public CWindow {
public:
    CPlainWindow() : CWindow(nullptr, nullptr) {}
    explicit CPlainWindow(IValueList* values) : CWindow(values, nullptr) {}

protected:
    // Making nothing leaves hasCoreWindow() false, so state such as text, colour and rectangle has
    // to come from the CWindow object itself.
    void makeCoreWindow() override {}
};

// Several of these write to one shared vector, which makes the order across windows visible. The
// vector is held by reference and has to outlive each log that uses it.
class CLinkLog : public CObject, public virtual IWindowDisplayLinkListener {
public:
    CLinkLog(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void onWindowLinked(IWindow*) override { m_log.push_back("+" + m_name); }
    void onWindowUnlinked(IWindow*) override { m_log.push_back("-" + m_name); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

class CButtonLog : public CObject, public virtual IMouseButtonListener {
public:
    std::vector<int32_t> actions;
    void onMouseButton(IMouseButtonEvent* event) override { actions.push_back(event->getAction()); }
};

// Reduces a drag to its phases. How many move events one pointer motion gives depends on event
// delivery, so a run of moves is stored as a single "moved" and the tests can compare whole
// sequences.
class CDragLog : public CObject, public virtual IMouseDragListener {
public:
    std::vector<std::string> events;
    void onDragStarted(IMouseDragEvent*) override { events.push_back("started"); }
    void onDragMoved(IMouseDragEvent*) override {
        if (events.empty() || events.back() != "moved") events.push_back("moved");
    }
    void onDragEnded(IMouseDragEvent*, bool cancelled) override { events.push_back(cancelled ? "cancelled" : "ended"); }
};

class CVisibilityLog : public CObject, public virtual IWindowVisibilityListener {
public:
    int calls = 0;
    void onVisibilityChanged(IWindow*) override { ++calls; }
};

class CDestructLog : public CObject, public virtual IObjectDestructListener {
public:
    int calls = 0;
    void onObjectDestruct(IBase*) override { ++calls; }
};

// A windowless child that fills its area and records what reaches it.
class CChild : public CObject, public virtual IVirtualChild {
public:
    CChild(IWindow* window, uint32_t colour) : window(window), colour(colour) {}
    // A plain pointer: the test keeps the window alive for as long as the child is in use.
    IWindow* window;
    uint32_t colour;
    std::vector<CPoint> presses;
    // Holds hasLeft() as a number: 0 for entering, 1 for leaving.
    std::vector<int32_t> crosses;
    std::vector<int32_t> keys;

    // Draws from (0, 0), that is in the child's own coordinates, while hitTest compares with the
    // window's rectangle in the parent's coordinates.
    void paint(IDraw* draw) override {
        draw->setColour(colour);
        const CSize size = window->getSize();
        draw->fillRect(CRect{0, 0, size.width, size.height});
        draw->setColour(0xFFFFFF);
        draw->drawLine(CPoint{0, 0}, CPoint{size.width - 1, size.height - 1});
    }
    // The right and bottom edges are outside: a child at 10 with a width of 100 takes x from 10 to
    // 109, and 110 misses. Two children side by side therefore never both claim a point.
    bool hitTest(const CPoint& p) override {
        const CRect r = window->getRect();
        return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
    }
    bool onKeyEvent(IKeyEvent* event) override {
        // Releases are left out, so one typed character gives one entry.
        if (!event->isReleased()) keys.push_back(event->getKeyCode());
        return true;
    }
    void onMouseMove(IMouseMoveEvent*) override {}
    void onMouseButton(IMouseButtonEvent* event) override {
        if (event->getAction() == kMousePressed) presses.push_back(event->getPosition());
    }
    void onMouseCross(IMouseCrossEvent* event) override { crosses.push_back(event->hasLeft()); }
    void onDragStarted(IMouseDragEvent*) override {}
    void onDragMoved(IMouseDragEvent*) override {}
    void onDragEnded(IMouseDragEvent*, bool) override {}
    void onFileDrop(IFileDropEvent*) override {}
    // The window has no native window that could report focus, so its flag is set by hand here.
    void onFocusChanged(bool focused) override { window->setHasFocus(focused); }
};

class CPainter : public CObject, public virtual ICanvasWindowPainter {
public:
    void paint(ICanvasWindow*, IDraw* draw) override {
        draw->setColour(0x204080);
        draw->fillRect(CRect{5, 5, 150, 40});
        draw->setColour(0x00FFFF);
        draw->drawRect(CRect{200, 10, 60, 60});
        draw->fillEllipse(CRect{280, 20, 50, 30});
        // Opacity stays set on the drawing target until it is changed. It is put back to 1 after
        // this one rectangle, or the text below would come out half transparent too.
        draw->setOpacity(0.5);
        draw->fillRect(CRect{20, 200, 100, 50});
        draw->setOpacity(1);
        draw->setColour(0x000000);
        draw->drawText(CPoint{10, 260}, u"Frameloom");
    }
    void paintBackground(ICanvasWindow*, IDraw*) override {}
};

// Three windows in a ring, in both directions.
class CRingTraversal : public CObject, public virtual IFocusTraversal {
public:
    // Plain pointers: the windows must outlive the use of the ring. It may hold disabled windows
    // as well, since step() doesn't look at their state.
    std::vector<IWindow*> ring;
    P<IWindow> step(IWindow* from, int delta) {
        // The size is added before delta so that a step back from index 0 works in unsigned
        // arithmetic: with three windows, 0 + 3 - 1 gives 2. Without it the wrapped value would
        // pick the wrong entry. A window that isn't in the ring falls through to null.
        for (size_t i = 0; i < ring.size(); ++i)
            if (ring[i] == from) return P<IWindow>::share(ring[(i + ring.size() + size_t(delta)) % ring.size()]);
        return nullptr;
    }
    // The ring has to be filled before this is asked, as front() of an empty vector is undefined.
    P<IWindow> first(IWindow*) override { return P<IWindow>::share(ring.front()); }
    P<IWindow> next(IWindow* w) override { return step(w, 1); }
    P<IWindow> last(IWindow*) override { return P<IWindow>::share(ring.back()); }
    P<IWindow> previous(IWindow* w) override { return step(w, -1); }
};

// Gives each test a shown frame at a known place, wrapped as a vesk window that canvases can be
// attached to, and helpers that turn canvas points into real pointer input.
class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "vesk", wxPoint(10, 20), wxSize(400, 300));
        frame->Show();
        // Showing and placing a top-level window is asynchronous on X11. Later screen coordinates
        // and the (10, 20) comparison depend on it having settled, and a failure here keeps the
        // test body from running.
        ASSERT_TRUE(pumpUntil([&] { return frame->IsShownOnScreen() && frame->GetScreenPosition() == wxPoint(10, 20); }));
        wrapped = makeWrappedWindow(frame);
    }
    void TearDown() override {
        // The wrapper goes while its frame still exists. Destroying a top-level wx window only
        // schedules its deletion, hence the pumping afterwards.
        wrapped.reset();
        frame->Destroy();
        pumpFor(50);
    }

    // The canvas is made with the wrapped window as its parent, so it has a native window by the
    // time its rectangle is set. The caller holds the returned reference.
    P<CCanvasWindow> addCanvas(const CRect& rect) {
        auto canvas = create<CCanvasWindow>(wrapped.get());
        canvas->setRect(rect);
        return canvas;
    }
    // Only for windows that have a core window: the result of the cast is used without a check.
    static wxWindow* hwndOf(IWindow* window) {
        return castTo<IWin32CoreWindow>(window->getCoreWindow().get())->getHWND();
    }
    // Clicks at a point of the canvas and waits until the click was seen.
    void clickAt(IWindow* canvas, const CPoint& point, const std::function<bool()>& seen) {
        // The simulator works in screen coordinates, so the canvas point is converted at the
        // moment of use.
        const wxPoint screen = hwndOf(canvas)->ClientToScreen(wxPoint(point.x, point.y));
        simulator.MouseMove(screen);
        // Lets the motion arrive before the press, so that the window under the pointer is known
        // when the button goes down.
        pumpFor(30);
        simulator.MouseClick();
        // The result is dropped on purpose of the callers' own checks: a click that nobody reports
        // just costs the full second, and the expectations after the call decide.
        pumpUntil(seen, 1000);
    }
    void moveTo(IWindow* canvas, const CPoint& point) {
        simulator.MouseMove(hwndOf(canvas)->ClientToScreen(wxPoint(point.x, point.y)));
        // There is no condition to wait for here, so the crossing events get a fixed time to
        // arrive.
        pumpFor(60);
    }

    // Belongs to wx and is ended with Destroy(), never with delete.
    wxFrame* frame = nullptr;
    P<CWrappedWindow> wrapped;
    wxUIActionSimulator simulator;
};
}  // namespace

TEST(GenericWindowTest, StateWithoutCoreWindow) {
    auto window = create<CPlainWindow>();
    EXPECT_FALSE(window->hasCoreWindow());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isEnabled());
    // Visible is the window's own flag and starts out true. Showing stays false because there is
    // no core window.
    EXPECT_FALSE(window->isShowing());
    CColor colour;
    // The colour comes back through the argument, and the return value tells whether one was set
    // at all.
    EXPECT_FALSE(window->getForegroundColor(colour));
    window->setForegroundColor(CColor(0x123456));
    EXPECT_TRUE(window->getForegroundColor(colour));
    EXPECT_EQ(colour.getValue(), 0x123456u);
    window->setText(u"kept");
    EXPECT_EQ(window->getText().toStdString(), "kept");

    auto visibility = create<CVisibilityLog>();
    window->addWindowVisibilityListener(visibility.get());
    // The window is visible already, so this changes nothing and the listener must stay silent.
    // Only the real change below counts.
    window->setVisible(true);
    EXPECT_EQ(visibility->calls, 0);
    window->setVisible(false);
    EXPECT_EQ(visibility->calls, 1);
    window->removeWindowVisibilityListener(visibility.get());

    auto values = create<CValueList>();
    values->setBool(u"visible", false);
    EXPECT_FALSE(create<CPlainWindow>(values.get())->isVisible());
    // A value list without the key has to leave the default in place, not turn it off.
    auto other = create<CValueList>();
    other->setInt(u"unrelated", 1);
    EXPECT_TRUE(create<CPlainWindow>(other.get())->isEnabled());

    // Children, names and z-order.
    auto a = create<CPlainWindow>(), b = create<CPlainWindow>(), deep = create<CPlainWindow>(), shallow = create<CPlainWindow>();
    a->setName(u"x-a");
    b->setName(u"x-b");
    deep->setName(u"target");
    shallow->setName(u"target");
    window->addChild(a.get(), nullptr);
    window->addChild(b.get(), nullptr);
    a->addChild(deep.get(), nullptr);
    b->addChild(shallow.get(), nullptr);
    // The flag asks for a search below the direct children. Both windows named "target" are
    // grandchildren, so the flat search finds none.
    EXPECT_EQ(window->findChild(u"target", false), nullptr);
    // Both matches lie at the same depth, whatever their variable names suggest. The one under a,
    // which was added first, is returned.
    EXPECT_EQ(window->findChild(u"target", true).get(), static_cast<IWindow*>(deep.get()));
    EXPECT_EQ(window->findChild(u"x-b", false).get(), static_cast<IWindow*>(b.get()));
    window->bringChildToFront(a.get());
    P<IEnum> front = window->getChildrenFrontToBack();
    // The enumeration hands out IBase pointers, so the window is converted by way of IWindow to
    // compare the same kind of pointer on both sides.
    EXPECT_EQ(front->next().get(), static_cast<IBase*>(static_cast<IWindow*>(a.get())));
    EXPECT_EQ(a->getParent().get(), static_cast<IWindow*>(window.get()));

    auto destruct = create<CDestructLog>();
    window->addObjectDestructListener(destruct.get());
    window->dispose();
    // A second dispose() has to be harmless and must not tell the listener again.
    window->dispose();
    EXPECT_EQ(destruct->calls, 1);
    // The child is still held here and outlives its parent, so its link to the parent must have
    // been cleared.
    EXPECT_EQ(a->getParent(), nullptr);
}

TEST_F(WindowsTest, CoreWindowsGoDownTheTreeAndComeOff) {
    // Declared before the windows and logs, so it is destroyed after them and unlink notices
    // during their destruction still have a vector to write to.
    std::vector<std::string> log;
    auto parent = create<CCanvasWindow>(), first = create<CCanvasWindow>(), second = create<CCanvasWindow>(),
         grandchild = create<CCanvasWindow>();
    parent->addChild(first.get(), nullptr);
    parent->addChild(second.get(), nullptr);
    first->addChild(grandchild.get(), nullptr);
    // The tree exists, but its root hangs on no window with a core window, so nothing native has
    // been made yet.
    EXPECT_FALSE(first->hasCoreWindow());
    P<CLinkLog> logs[] = {create<CLinkLog>(log, "parent"), create<CLinkLog>(log, "first"),
                          create<CLinkLog>(log, "second"), create<CLinkLog>(log, "grandchild")};
    parent->addWindowDisplayLinkListener(logs[0].get());
    first->addWindowDisplayLinkListener(logs[1].get());
    second->addWindowDisplayLinkListener(logs[2].get());
    grandchild->addWindowDisplayLinkListener(logs[3].get());

    // Attaching the root makes core windows for the whole subtree in one go. A window reports its
    // link after its children have reported theirs, which puts the root last.
    wrapped->addChild(parent.get(), nullptr);
    EXPECT_TRUE(grandchild->hasCoreWindow());
    // Last added first, each child's subtree before the next child.
    EXPECT_EQ(log, (std::vector<std::string>{"+second", "+grandchild", "+first", "+parent"}));
    // Native children of the foreign window, with identifiers from 1001.
    EXPECT_EQ(hwndOf(parent.get())->GetParent(), frame);
    EXPECT_EQ(hwndOf(parent.get())->GetId(), 1001);

    log.clear();
    EXPECT_TRUE(wrapped->removeChild(parent.get()));
    EXPECT_FALSE(parent->hasCoreWindow());
    EXPECT_FALSE(grandchild->hasCoreWindow());
    // Removal starts at the root, the reverse of linking. The order of the notices after the first
    // is not fixed here.
    EXPECT_EQ(log.front(), "-parent");
    // The window is no longer a child, so the second removal reports false.
    EXPECT_FALSE(wrapped->removeChild(parent.get()));
    for (auto& l : logs) (void)l;
    parent->removeWindowDisplayLinkListener(logs[0].get());
}

TEST_F(WindowsTest, WrappedWindowAdoptsTheForeignWindowAndLeavesIt) {
    // Nothing was set on the wrapper: position and size are read from the frame it was given.
    EXPECT_EQ(wrapped->getPosition(), (CPoint{10, 20}));
    EXPECT_EQ(wrapped->getSize(), (CSize{400, 300}));
    EXPECT_TRUE(wrapped->isVisible());
    EXPECT_TRUE(wrapped->isEnabled());

    auto* other = new wxFrame(nullptr, wxID_ANY, "other", wxPoint(10, 20), wxSize(300, 200));
    other->Show();
    // The size is awaited as well as the showing, because the rectangle of the wrapper is compared
    // just below.
    ASSERT_TRUE(pumpUntil([&] { return other->GetSize() == wxSize(300, 200) && other->IsShownOnScreen(); }));
    {
        P<CWrappedWindow> second = makeWrappedWindow(other);
        EXPECT_EQ(second->getRect(), (CRect{10, 20, 300, 200}));
        auto canvas = create<CCanvasWindow>(second.get());
        EXPECT_TRUE(canvas->hasCoreWindow());
        // Disposing the wrapper with a canvas still in it must take down only what vesk made. The
        // foreign frame has to be shown afterwards.
        second->dispose();
    }
    EXPECT_TRUE(other->IsShown());
    // A foreign window that wx destroys first is forgotten by its wrapped window.
    P<CWrappedWindow> third = makeWrappedWindow(other);
    other->Destroy();
    pumpFor(20);
    // The wrapper still has a core window object, but the native window behind it is gone, so the
    // query has to answer false without touching it.
    EXPECT_FALSE(third->getCoreWindow()->isVisible());
    third.reset();

    auto* hidden = new wxFrame(nullptr, wxID_ANY, "hidden", wxPoint(0, 0), wxSize(50, 50));
    // The temporary wrapper is released at the end of this statement, before the frame is
    // destroyed.
    EXPECT_FALSE(makeWrappedWindow(hidden)->isVisible());
    hidden->Destroy();
}

TEST_F(WindowsTest, ButtonsDragsCaptureAndWheel) {
    auto canvas = addCanvas(CRect{0, 0, 400, 300});
    auto buttons = create<CButtonLog>();
    auto drags = create<CDragLog>();
    canvas->addMouseButtonListener(buttons.get());
    canvas->addMouseDragListener(drags.get());
    // Gives the new canvas time to appear on screen; pointer input before that could go to the
    // window beneath.
    pumpFor(50);

    const wxPoint centre = hwndOf(canvas.get())->ClientToScreen(wxPoint(200, 150));
    simulator.MouseMove(centre);
    pumpFor(30);
    simulator.MouseClick();
    ASSERT_TRUE(pumpUntil([&] { return buttons->actions.size() >= 3; }));
    // One click reports three actions in this order, with the click after the release that
    // completes it.
    EXPECT_EQ(buttons->actions, (std::vector<int32_t>{kMousePressed, kMouseReleased, kMouseClicked}));
    EXPECT_TRUE(drags->events.empty());  // a press and release without movement is no drag
    buttons->actions.clear();
    pumpFor(600);  // no double click with the click before

    simulator.MouseDblClick();
    // Waits for all seven actions so that the last ones can't spill into the next step, although
    // only the first five are compared.
    ASSERT_TRUE(pumpUntil([&] { return buttons->actions.size() >= 7; }));
    // The second press is followed at once by the double click, before that button's release.
    EXPECT_EQ(std::vector<int32_t>(buttons->actions.begin(), buttons->actions.begin() + 5),
              (std::vector<int32_t>{kMousePressed, kMouseReleased, kMouseClicked, kMousePressed, kMouseDoubleClicked}));
    // Keeps the next press from being counted together with the double click.
    pumpFor(600);

    simulator.MouseDown();
    pumpFor(30);
    // The first movement with the button down gives only "started"; it takes the second one to
    // give "moved".
    simulator.MouseMove(centre + wxPoint(20, 10));
    pumpFor(30);
    simulator.MouseMove(centre + wxPoint(40, 20));
    pumpFor(30);
    simulator.MouseUp();
    ASSERT_TRUE(pumpUntil([&] { return !drags->events.empty() && drags->events.back() == "ended"; }));
    EXPECT_EQ(drags->events, (std::vector<std::string>{"started", "moved", "ended"}));
    drags->events.clear();

    // Another window takes the capture during a drag: ended, cancelled, once.
    simulator.MouseMove(centre);
    pumpFor(30);
    simulator.MouseDown();
    pumpFor(30);
    simulator.MouseMove(centre + wxPoint(15, 5));
    // A single movement, so exactly one entry is expected before the capture is taken away.
    ASSERT_TRUE(pumpUntil([&] { return drags->events.size() == 1; }));
    wxWindow* native = hwndOf(canvas.get());
    EXPECT_TRUE(native->HasCapture());
    // What wx delivers when the system takes the capture away.
    wxMouseCaptureLostEvent lost(native->GetId());
    lost.SetEventObject(native);
    native->GetEventHandler()->ProcessEvent(lost);
    // The event was sent by hand, so wx itself may still count the window as capturing. Capture
    // left behind would direct later pointer input to this canvas.
    if (native->HasCapture()) native->ReleaseMouse();
    // Lets go of the simulated button. The drag is over already, so this release must not add an
    // "ended" after the "cancelled".
    simulator.MouseUp();
    pumpFor(100);
    EXPECT_EQ(drags->events, (std::vector<std::string>{"started", "cancelled"}));

    // Wheel: the platform's delta divided by 120.
    std::vector<double> steps;
    canvas->getMouseWheelHandlers().pushFront([&](IMouseWheelEvent* e) { steps.push_back(e->getRotation()); });
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetEventObject(hwndOf(canvas.get()));
    // Half a step in the negative direction: -60 / 120 is -0.5, so fractions have to survive and
    // not be rounded to whole steps.
    wheel.m_wheelRotation = -60;
    wheel.m_wheelDelta = 120;
    hwndOf(canvas.get())->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(steps, (std::vector<double>{-0.5}));
    canvas->removeMouseButtonListener(buttons.get());
    canvas->removeMouseDragListener(drags.get());
}

TEST_F(WindowsTest, VirtualChildrenReceiveTheirEventsInTheirCoordinates) {
    auto canvas = addCanvas(CRect{0, 0, 400, 300});
    // The extension is kept in a counted pointer because the interface pointer taken from it below
    // doesn't hold it.
    P<IBase> extension = canvas->queryExtension(typeid(IVirtualWindowParent));
    auto* parent = castTo<IVirtualWindowParent>(extension.get());
    ASSERT_TRUE(parent);
    auto wa = create<CPlainWindow>(), wb = create<CPlainWindow>(), wc = create<CPlainWindow>();
    // The rectangles overlap so that one point can tell the stacking order: A covers 10 to 109, B
    // 60 to 159 and C 120 to 179 on both axes.
    wa->setRect(CRect{10, 10, 100, 100});
    wb->setRect(CRect{60, 60, 100, 100});
    wc->setRect(CRect{120, 120, 60, 60});
    auto a = create<CChild>(wa.get(), 0x0000FF), b = create<CChild>(wb.get(), 0x00FF00), c = create<CChild>(wc.get(), 0xFF0000);
    const int32_t all = kVirtualMouseButtons | kVirtualMouseCross | kVirtualMouseMoves | kVirtualFocus;
    parent->addVirtualChild(wa.get(), a.get(), all);
    parent->addVirtualChild(wb.get(), b.get(), all);
    parent->addVirtualChild(wc.get(), c.get(), kVirtualMouseMoves);
    pumpFor(50);

    // (80, 80) lies in A and B. B was added later and is on top, so it gets the press, at 80 - 60
    // = 20 on each axis.
    clickAt(canvas.get(), CPoint{80, 80}, [&] { return !b->presses.empty(); });
    ASSERT_EQ(b->presses.size(), 1u);
    EXPECT_EQ(b->presses[0], (CPoint{20, 20}));
    EXPECT_TRUE(a->presses.empty());

    parent->bringVirtualChildToFront(a.get());
    clickAt(canvas.get(), CPoint{80, 80}, [&] { return !a->presses.empty(); });
    ASSERT_EQ(a->presses.size(), 1u);
    // With A in front the same canvas point becomes 80 - 10 = 70 on each axis, and B hears nothing
    // new.
    EXPECT_EQ(a->presses[0], (CPoint{70, 70}));
    EXPECT_EQ(b->presses.size(), 1u);

    // C lies over part of B and wants no buttons: its area reaches nobody.
    clickAt(canvas.get(), CPoint{140, 140}, [] { return false; });
    // The predicate above is never true, so the helper has waited its full second before these
    // counts are read.
    EXPECT_EQ(b->presses.size(), 1u);
    EXPECT_EQ(a->presses.size(), 1u);

    // Crossing into and out of a child.
    moveTo(canvas.get(), CPoint{300, 250});
    // The clicks before have left crossings behind. Clearing with the pointer outside the children
    // gives the next sequence a known start.
    a->crosses.clear();
    b->crosses.clear();
    moveTo(canvas.get(), CPoint{20, 20});
    moveTo(canvas.get(), CPoint{300, 250});
    EXPECT_EQ(a->crosses, (std::vector<int32_t>{0, 1}));

    // A child moved under a still pointer hears its enter from the hover check.
    moveTo(canvas.get(), CPoint{150, 80});
    // (150, 80) lies in B alone: A ends at 109 and C begins at 120 on the vertical axis.
    ASSERT_EQ(b->crosses, (std::vector<int32_t>{0}));
    a->crosses.clear();
    // A now spans (120, 50) to (219, 149) and is in front of B, so it slides under the resting
    // pointer at (150, 80). B has to hear its leave although the pointer never moved.
    wa->setPosition(CPoint{120, 50});
    EXPECT_TRUE(pumpUntil([&] { return !a->crosses.empty(); }, 1000));
    EXPECT_EQ(a->crosses, (std::vector<int32_t>{0}));
    EXPECT_EQ(b->crosses.back(), 1);

    // Keys reach the focused child only.
    parent->focusVirtualChild(a.get());
    // The native focus belongs to the canvas, which passes keys on to the focused child. Typing
    // before it has arrived would lose the key.
    ASSERT_TRUE(pumpUntil([&] { return canvas->hasFocus(); }));
    simulator.Char('x');
    ASSERT_TRUE(pumpUntil([&] { return !a->keys.empty(); }));
    EXPECT_EQ(a->keys, (std::vector<int32_t>{'x'}));
    EXPECT_TRUE(b->keys.empty());

    parent->removeVirtualChild(a.get());
    parent->removeVirtualChild(b.get());
    parent->removeVirtualChild(c.get());
}

TEST_F(WindowsTest, TabFollowsTheTraversalSkippingADisabledWindow) {
    auto first = addCanvas(CRect{0, 0, 100, 100});
    auto second = addCanvas(CRect{100, 0, 100, 100});
    auto third = addCanvas(CRect{200, 0, 100, 100});
    auto ring = create<CRingTraversal>();
    // The ring includes the window that is disabled below, so skipping it is the job of the Tab
    // handling, not of the traversal.
    ring->ring = {first.get(), second.get(), third.get()};
    // All windows share one traversal, so Tab can continue from whichever of them has the focus.
    for (IWindow* w : ring->ring) w->setFocusTraversal(ring.get());
    second->setEnabled(false);
    first->setFocus();
    ASSERT_TRUE(pumpUntil([&] { return first->hasFocus(); }));
    std::vector<int32_t> seen;
    first->getKeyHandlers().pushFront([&](IKeyEvent* e) { seen.push_back(e->getKeyCode()); });
    simulator.Char(WXK_TAB);
    // The way is first, then second, which is disabled, then third: the traversal has to be asked
    // again from the refused window.
    EXPECT_TRUE(pumpUntil([&] { return third->hasFocus(); }));
    EXPECT_EQ(seen.front(), keys::kTab);  // Tab also reaches the key handlers
    // The way back passes the disabled window too, this time through previous().
    simulator.Char(WXK_TAB, wxMOD_SHIFT);
    EXPECT_TRUE(pumpUntil([&] { return first->hasFocus(); }));

    // A ring of windows that all refuse the focus ends after one pass.
    first->setEnabled(false);
    third->setEnabled(false);
    // Only the native window is enabled again. It can then still take the key, while the window
    // object goes on refusing the focus.
    hwndOf(first.get())->Enable();
    first->setFocus();
    pumpFor(50);
    simulator.Char(WXK_TAB);
    // There is no expectation: the test passes by getting here, since an endless search around the
    // ring would hang in the event pump.
    pumpFor(100);
    for (IWindow* w : ring->ring) w->setFocusTraversal(nullptr);
}

TEST_F(WindowsTest, ScreenshotEqualsThePaintersDrawnHeadless) {
    auto canvas = addCanvas(CRect{0, 0, 400, 300});
    auto painter = create<CPainter>();
    canvas->setPainter(painter.get());
    P<IBase> extension = canvas->queryExtension(typeid(IVirtualWindowParent));
    auto* parent = castTo<IVirtualWindowParent>(extension.get());
    auto wa = create<CPlainWindow>(), wb = create<CPlainWindow>();
    wa->setRect(CRect{50, 80, 90, 70});
    wb->setRect(CRect{100, 120, 90, 70});
    auto a = create<CChild>(wa.get(), 0x0000FF), b = create<CChild>(wb.get(), 0x00FF00);
    // No event flags: these children are only painted.
    parent->addVirtualChild(wa.get(), a.get(), 0);
    parent->addVirtualChild(wb.get(), b.get(), 0);
    // Asks for a paint, then leaves time for it to reach the X server, because the screenshot is
    // read from there and not from the canvas.
    canvas->repaint(nullptr, true);
    pumpFor(300);

    const unsigned long frameWindow = GDK_WINDOW_XID(gtk_widget_get_window(frame->GetHandle()));
    vesk::test::CScreenshot shot = vesk::test::takeScreenshot(frameWindow);
    // A shot with no width means none could be taken, and the comparison is skipped rather than
    // failed.
    if (shot.width == 0) GTEST_SKIP() << "xwd is not installed";
    auto* core = dynamic_cast<CCoreCanvasWindow*>(canvas->getCoreCanvasWindow().get());
    ASSERT_NE(core, nullptr);
    auto headless = create<CDIBDraw>(CSize{400, 300});
    // The painter's paintBackground draws nothing, so the surface is first filled with the
    // background colour that the canvas itself reports.
    headless->setColour(core->backgroundColour());
    headless->fillRect(CRect{0, 0, 400, 300});
    core->paintInto(headless.get(), true);
    // The screenshot covers the frame, so this is the canvas's offset inside it. Each canvas pixel
    // is looked up with it added.
    const wxPoint origin = hwndOf(canvas.get())->ClientToScreen(wxPoint(0, 0)) - frame->GetScreenPosition();
    // Checked first, so that the loop never reads outside the screenshot.
    ASSERT_GE(shot.width, origin.x + 400);
    ASSERT_GE(shot.height, origin.y + 300);
    int32_t different = 0;
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 400; ++x) {
            // The stride counts bytes, so the row is found on the byte pointer and only then read
            // as 32-bit pixels. intptr_t keeps the product wide and signed.
            const uint32_t drawn = reinterpret_cast<const uint32_t*>(headless->getImage()->getFirstRow() +
                                                                     intptr_t(y) * headless->getImage()->getStride())[x];
            // The top byte of the drawn pixel is masked off, so only the colour is compared.
            const bool differs = shot.at(origin.x + x, origin.y + y) != (drawn & 0xFFFFFF);
            // Details are printed for the first five differing pixels at most, while the total
            // goes on counting for the check at the end.
            if (differs && different < 5)
                ADD_FAILURE() << x << "," << y << " screen " << std::hex << shot.at(origin.x + x, origin.y + y)
                              << " headless " << (drawn & 0xFFFFFF) << std::dec;
            different += differs;
        }
    EXPECT_EQ(different, 0);
    parent->removeVirtualChild(a.get());
    parent->removeVirtualChild(b.get());
}

namespace {
// Only its interval matters: the window system derives its timer from the intervals of the workers
// it holds.
class CIntervalWorker : public CObject, public virtual IWorker {
public:
    explicit CIntervalWorker(int32_t interval) : m_interval(interval) {}
    void work() override {}
    int32_t getInterval() override { return m_interval; }
    void added(IWorkerManager*) override {}
    void removed(IWorkerManager*) override {}

private:
    int32_t m_interval;
};

// A window system without any factory.
using CEmptyWindowSystem = vesk::test::CBareWindowSystem;

// The target is always 400 x 400 and only the clip varies, which shows that buffers are sized by
// the clip and not by the whole surface.
P<CDIBDraw> targetWithClip(int32_t w, int32_t h) {
    auto target = create<CDIBDraw>(CSize{400, 400});
    target->clip(CRect{0, 0, w, h});
    return target;
}
}  // namespace

TEST(ToolkitWindowSystemTest, TimerPoolFontsBrushesAndFactories) {
    auto system = create<CWindowSystem>();
    system->registerCoreWindowFactories();
    EXPECT_EQ(system->getTimerInterval(), 100);  // no timed worker
    auto fast = create<CIntervalWorker>(5);
    system->addWorker(fast.get());
    // The worker asks for 5, but the timer doesn't go below 20.
    EXPECT_EQ(system->getTimerInterval(), 20);
    system->removeWorker(fast.get());
    auto slow = create<CIntervalWorker>(40), slower = create<CIntervalWorker>(60);
    system->addWorker(slow.get());
    system->addWorker(slower.get());
    // 40 and 60 give 20, which is shorter than either and divides both, so each worker can be
    // served on a tick.
    EXPECT_EQ(system->getTimerInterval(), 20);
    system->removeWorker(slow.get());
    system->removeWorker(slower.get());
    // Once the last timed worker is gone, the resting interval returns.
    EXPECT_EQ(system->getTimerInterval(), 100);

    // The pool: first fit, 0 x 0 served as 1 x 1, at most three kept.
    auto t100 = targetWithClip(100, 100), t300 = targetWithClip(300, 300);
    P<CDoubleBuffer> b100 = system->getDoubleBuffer(nullptr, t100.get());
    P<CDoubleBuffer> b300 = system->getDoubleBuffer(nullptr, t300.get());
    // The order of return matters: the 100 x 100 buffer becomes the oldest in the pool, and the
    // eviction check below relies on it.
    system->releaseDoubleBuffer(b100.get());
    system->releaseDoubleBuffer(b300.get());
    auto wide = targetWithClip(200, 50);
    P<CDoubleBuffer> served = system->getDoubleBuffer(nullptr, wide.get());
    // The 100 x 100 buffer comes first but is too narrow for 200 x 50, so the search goes on to
    // the 300 x 300 one.
    EXPECT_EQ(served.get(), b300.get());
    // A reused buffer may be larger than needed, so the part in use is tracked apart from its
    // size.
    EXPECT_EQ(served->getTargetRect(), (CRect{0, 0, 200, 50}));
    system->releaseDoubleBuffer(served.get());
    // A fresh system with an empty pool is needed here: the other one could serve a larger pooled
    // buffer and hide the minimum size.
    auto emptyPoolSystem = create<CWindowSystem>();
    auto none = targetWithClip(0, 0);
    EXPECT_EQ(emptyPoolSystem->getDoubleBuffer(nullptr, none.get())->getSize(), (CSize{1, 1}));
    auto t350 = targetWithClip(350, 350), t400 = targetWithClip(400, 400);
    // Neither pooled buffer holds 350 x 350, and none holds 400 x 400 after it, so two new ones
    // are made and the pool later gets four returns.
    P<CDoubleBuffer> b350 = system->getDoubleBuffer(nullptr, t350.get());
    P<CDoubleBuffer> b400 = system->getDoubleBuffer(nullptr, t400.get());
    system->releaseDoubleBuffer(b350.get());
    system->releaseDoubleBuffer(b400.get());
    // The fourth return dropped the oldest buffer (100 x 100).
    EXPECT_EQ(system->getPooledBufferSizes(), (std::vector<CSize>{CSize{300, 300}, CSize{350, 350}, CSize{400, 400}}));

    // Fonts: at 144 DPI a stock size of 15 becomes 22; a derived font keeps the size it was asked for.
    EXPECT_EQ(CWindowSystem::scaledFontSize(15, 144), 22);
    // The size scales with DPI / 96 and the fraction is dropped: 15 x 144 / 96 is 22.5 and becomes
    // 22, while 96 leaves 15 as it is.
    EXPECT_EQ(CWindowSystem::scaledFontSize(15, 96), 15);
    P<IFont> font = system->getDefaultFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->createDerivedFont(22, -1)->getSize(), 22);
    // -1 keeps the original's value, separately for size and style.
    P<IFont> same = font->createDerivedFont(-1, -1);
    EXPECT_EQ(same->getSize(), font->getSize());
    EXPECT_EQ(same->getStyle(), font->getStyle());
    EXPECT_EQ(font->createDerivedFont(-1, IFont::kBold)->getStyle(), IFont::kBold);

    // Brushes: one per colour while somebody holds it.
    P<IWin32Brush> red = system->getBrush(0x0000FF);
    // The same object comes back because red is still held. The comparison is of identity, not of
    // colour.
    EXPECT_EQ(system->getBrush(0x0000FF).get(), red.get());
    EXPECT_NE(system->getBrush(0x00FF00).get(), red.get());

    // Cursors and the factory table.
    for (int32_t kind = 0; kind < kCursorKindCount; ++kind) EXPECT_TRUE(system->getMouseCursor(kind)) << kind;
    // The count is one past the last valid kind, and the answer is null rather than an error.
    EXPECT_EQ(system->getMouseCursor(kCursorKindCount), nullptr);
    for (const CCoreWindowFactoryRow& row : coreWindowFactoryRows()) {
        P<IBase> factory = system->getCoreWindowFactory(row.typeName());
        EXPECT_TRUE(factory);
    }
    EXPECT_TRUE(dynamicCast<ICoreCanvasWindowFactory>(system->getCoreWindowFactory(factory_names::coreCanvasWindow()).get()));
    // Looking up an unknown name with find gives null, so callers have to check the result.
    EXPECT_EQ(system->findCoreWindowFactory(String(u"no such factory")), nullptr);
    EXPECT_EQ(system->createImageDraw(CSize{2, 2})->getImage()->isOpaque(), false);
}

TEST_F(WindowsTest, CanvasKeepsItsPainterAndOptions) {
    auto canvas = addCanvas(CRect{0, 0, 50, 50});
    auto* core = dynamic_cast<CCoreCanvasWindow*>(canvas->getCoreCanvasWindow().get());
    ASSERT_NE(core, nullptr);
    canvas->setSkipBackgroundErase(true);
    EXPECT_TRUE(core->isDoubleBuffered());
    // Switched off behind the canvas's back. If the repeated call below were passed on, it would
    // switch buffering on again and be noticed.
    core->setDoubleBuffered(false);
    canvas->setSkipBackgroundErase(true);  // unchanged: the core window is not told
    EXPECT_FALSE(core->isDoubleBuffered());

    auto painter = create<CPainter>();
    canvas->setPainter(painter.get());
    canvas->setPainter(painter.get());
    // Setting the same painter twice must not add a reference each time, or the painter would
    // never be freed.
    EXPECT_EQ(painter->getRefCount(), 3);  // ours, the canvas's and its core window's
    // Both the canvas and its core window give up their references and only this test's one is
    // left, so the painter's owner has to keep it alive.
    canvas->setPainterUncounted(painter.get());
    EXPECT_FALSE(canvas->getPainter().counted());
    EXPECT_EQ(painter->getRefCount(), 1);

    // The caption height must be a number; anything else is ignored and the click goes on.
    canvas->getProperties()->setValue(u"window-caption", String(u"tall").get());
    auto buttons = create<CButtonLog>();
    canvas->addMouseButtonListener(buttons.get());
    clickAt(canvas.get(), CPoint{10, 10}, [&] { return buttons->actions.size() >= 3; });
    // Pressed, released and clicked all arrive, so the unusable caption height did not swallow the
    // click.
    EXPECT_EQ(buttons->actions.size(), 3u);
    canvas->removeMouseButtonListener(buttons.get());

    // Text taken from the native window while there is one.
    canvas->setText(u"native");
    EXPECT_EQ(canvas->getText().toStdString(), "native");

    // A painter that raises costs one paint, never the program: the error stops at the event handler.
    class CFailingPainter : public CObject, public virtual ICanvasWindowPainter {
    public:
        int calls = 0;
        void paint(ICanvasWindow*, IDraw*) override {
            ++calls;
            // An exception must not travel through the toolkit's C code, so it has to be caught
            // between the paint and the event loop.
            throw CError(u"painter failed");
        }
        void paintBackground(ICanvasWindow*, IDraw*) override {}
    };
    auto failing = create<CFailingPainter>();
    canvas->setPainter(failing.get());
    canvas->repaint(nullptr, true);
    EXPECT_TRUE(pumpUntil([&] { return failing->calls > 0; }, 1000));
    // Takes the painter off, so that further paints don't raise again.
    canvas->setPainterUncounted(nullptr);

    // A window system without the canvas factory cannot make the core window.
    auto orphan = create<CCanvasWindow>(nullptr, nullptr, nullptr, nullptr, create<CEmptyWindowSystem>().get());
    // Creating the orphan works; the error comes only when attaching it asks the window system for
    // a core window.
    EXPECT_THROW(wrapped->addChild(orphan.get(), nullptr), CNoSuchObjectError);
    wrapped->removeChild(orphan.get());
    canvas->setPainterUncounted(nullptr);
}

TEST_F(WindowsTest, ADrawingTargetKeptPastItsPaintNoLongerReachesTheDeviceContext) {
    auto canvas = addCanvas(CRect{0, 0, 60, 40});
    auto* core = dynamic_cast<CCoreCanvasWindow*>(canvas->getCoreCanvasWindow().get());
    ASSERT_NE(core, nullptr);
    // Without a buffer the painter is handed the target that draws on the device context itself,
    // which the cast to CDCDraw below depends on.
    core->setDoubleBuffered(false);
    // A painter that keeps the target it was given.
    class CKeepingPainter : public CObject, public virtual ICanvasWindowPainter {
    public:
        P<IDraw> kept;
        // Sharing adds a reference, so the target object lives on after paint() has returned.
        void paint(ICanvasWindow*, IDraw* draw) override { kept = P<IDraw>::share(draw); }
        void paintBackground(ICanvasWindow*, IDraw*) override {}
    };
    auto painter = create<CKeepingPainter>();
    canvas->setPainter(painter.get());
    canvas->repaint(nullptr, true);
    ASSERT_TRUE(pumpUntil([&] { return bool(painter->kept); }, 2000)) << "the canvas's paint";
    // With no painter set, a later paint can't replace the kept target.
    canvas->setPainterUncounted(nullptr);
    auto* target = dynamic_cast<CDCDraw*>(painter->kept.get());
    ASSERT_NE(target, nullptr);
    // The device context is valid only during its paint event, so the target must have let go of
    // it by then.
    EXPECT_FALSE(target->isAttached());
    // Drawing and flushing after the paint reach nothing.
    target->fillRect(CRect{0, 0, 10, 10});
    // Nothing is compared: the calls have to return without using the context that is gone.
    target->flush();
    painter->kept.reset();
}

namespace {
class CTestImageDisplay : public CWindow, public virtual IImageDisplay {
public:
    CTestImageDisplay(IWindow* parent, IImage* image) : CWindow(nullptr, nullptr), m_image(P<IImage>::share(image)) {
        // Called from this constructor and not left to the base, because makeCoreWindow is virtual
        // and a call during the base's construction would not reach the override. The image is
        // already set by then.
        initialize(String(u""), parent, nullptr, nullptr);
    }
    // Disposes while this class's overrides are still in force. Once this body has ended, virtual
    // calls no longer reach them.
    ~CTestImageDisplay() override { dispose(); }
    P<IImage> getImage() override { return m_image; }
    bool isScaleToFit() override { return true; }
    bool isFreeAspect() override { return false; }

protected:
    // Takes the factory from the active window system by name, so the factories must have been
    // registered before a display is attached.
    void makeCoreWindow() override {
        P<IBase> factory = getActiveWindowSystem()->getCoreWindowFactory(factory_names::coreImageDisplay());
        setCore(castTo<ICoreImageDisplayFactory>(factory.get())->create(this, nullptr, true));
    }

private:
    P<IImage> m_image;
};
}  // namespace

TEST_F(WindowsTest, ImageDisplayFitsItsImageAndFillsTheMargins) {
    auto image = create<CRGBAImage>(CImageSize{200, 100}, formatBGRA32());
    image->fill(0x0000FF, 1.0);  // red
    auto display = create<CTestImageDisplay>(wrapped.get(), image.get());
    display->setRect(CRect{0, 0, 100, 100});
    auto* core = dynamic_cast<CCoreImageDisplay*>(display->getCoreWindow().get());
    ASSERT_NE(core, nullptr);
    // The smaller of the two ratios decides: 100 / 200 is 0.5 and 100 / 100 is 1, so 200 x 100
    // becomes 100 x 50.
    EXPECT_EQ(CCoreImageDisplay::fittedSize(CSize{100, 100}, image.get(), true), (CSize{100, 50}));
    // Without scaling the image keeps its size, even where that is larger than the area.
    EXPECT_EQ(CCoreImageDisplay::fittedSize(CSize{100, 100}, image.get(), false), (CSize{200, 100}));
    EXPECT_EQ(CCoreImageDisplay::fittedSize(CSize{100, 100}, nullptr, true), (CSize{0, 0}));
    // The image's 200 x 100 appears in neither hint: the argument 2 leaves both sides at -1, and 0
    // gives 0.
    EXPECT_EQ(core->computePreferredSize(2), (CSizeHint{-1, -1, true, true}));
    EXPECT_EQ(core->computePreferredSize(0), (CSizeHint{0, 0, true, true}));
    EXPECT_TRUE(core->hasFixedAspect());
    CSize proposed{100, 100};
    // Changes the proposed size in place, by the same fit as above.
    core->constrainSize(proposed);
    EXPECT_EQ(proposed, (CSize{100, 50}));

    auto surface = create<CDIBDraw>(CSize{100, 100});
    // Paints into a memory surface of a given size, so the pixels can be read without the screen.
    core->paintInto(surface.get(), CSize{100, 100});
    auto pixel = [&](int32_t x, int32_t y) {
        return reinterpret_cast<const uint32_t*>(surface->getImage()->getFirstRow() +
                                                 intptr_t(y) * surface->getImage()->getStride())[x];
    };
    // The image is 50 high in an area of 100, which leaves (100 - 50) / 2 = 25 rows above and
    // below: rows 0 to 24 and 75 to 99 are margin.
    EXPECT_EQ(pixel(50, 10), 0xFFC0C0C0u);  // the top strip
    // The colour 0x0000FF given to fill() has red in its low byte, while a BGRA pixel read as a
    // 32-bit number has red in bits 16 to 23.
    EXPECT_EQ(pixel(50, 50), 0xFFFF0000u);  // the image at (0, 25), 100 x 50
    EXPECT_EQ(pixel(50, 90), 0xFFC0C0C0u);  // the bottom strip
}

namespace {
class CRectLog : public CObject, public virtual IWindowRectListener {
public:
    int calls = 0;
    void onWindowRectChanged(IWindow*) override { ++calls; }
};

// Does nothing when called: the test only needs its presence on the canvas.
class CCrossLog : public CObject, public virtual IMouseCrossListener {
public:
    void onMouseCross(IMouseCrossEvent*) override {}
};
}  // namespace

TEST_F(WindowsTest, GeometryToolTipsAndPointerTracking) {
    auto canvas = addCanvas(CRect{0, 0, 100, 100});
    P<ICoreWindow> core = canvas->getCoreWindow();
    wxWindow* native = hwndOf(canvas.get());

    // X11 shows at most 32767 pixels a side; the window keeps the size it was given.
    canvas->setSize(CSize{40000, 10});
    EXPECT_EQ(core->getSize(), (CSize{40000, 10}));
    EXPECT_EQ(native->GetSize(), wxSize(32767, 10));
    // Back to an ordinary size before the listener is added, so this change isn't counted.
    canvas->setSize(CSize{100, 100});

    // Changes made through the window's own setters reach the listeners once; moves by others too.
    auto rects = create<CRectLog>();
    canvas->addWindowRectListener(rects.get());
    canvas->setPosition(CPoint{5, 5});
    // Gives the native move event time to arrive. It repeats a change already reported, so the
    // count has to stay at 1.
    pumpFor(50);
    EXPECT_EQ(rects->calls, 1);
    native->SetSize(30, 30, 80, 80);  // as wx's own layout would
    EXPECT_TRUE(pumpUntil([&] { return rects->calls == 2; }, 1000));
    // The size came from outside, so the core window has to take it over from the native event.
    EXPECT_EQ(core->getRect(), (CRect{30, 30, 80, 80}));

    // With deferral on, an interactive move tells the listeners once, at its end.
    auto* platform = castTo<IWin32CoreWindow>(core.get());
    platform->setDeferRectNotifications(true);
    platform->onEnterSizeMove();
    EXPECT_TRUE(platform->isInSizeMove());
    native->SetSize(40, 40, 80, 80);
    // Each move is pumped separately, so that both native events arrive during the interactive
    // move and are both held back.
    pumpFor(100);
    native->SetSize(50, 45, 80, 80);
    pumpFor(100);
    EXPECT_EQ(rects->calls, 2) << "held while the move lasts";
    platform->onExitSizeMove();
    EXPECT_FALSE(platform->isInSizeMove());
    // Read without pumping: the single notice is sent from onExitSizeMove() itself.
    EXPECT_EQ(rects->calls, 3);
    EXPECT_EQ(core->getRect(), (CRect{50, 45, 80, 80}));
    platform->setDeferRectNotifications(false);
    canvas->removeWindowRectListener(rects.get());

    canvas->setToolTip(u"first line\nsecond line");
    ASSERT_NE(native->GetToolTip(), nullptr);
    EXPECT_EQ(native->GetToolTip()->GetTip(), wxString("first line\nsecond line"));
    // An empty text removes the tip altogether instead of showing an empty one, and a later text
    // must be able to bring it back.
    canvas->setToolTip(u"");
    EXPECT_EQ(native->GetToolTip(), nullptr);
    canvas->setToolTip(u"again");
    EXPECT_NE(native->GetToolTip(), nullptr);

    // Cross listeners register the window with the pointer-over pass, the last one's removal ends it.
    auto* system = dynamic_cast<CWindowSystem*>(getGlobal<IWindowSystem>().get());
    ASSERT_NE(system, nullptr);
    // Other windows may be registered already, so the counts are compared with this one and not
    // with fixed numbers.
    const int32_t before = system->getRegisteredCoreWindowCount();
    auto cross = create<CCrossLog>();
    canvas->addMouseCrossListener(cross.get());
    EXPECT_EQ(system->getRegisteredCoreWindowCount(), before + 1);
    canvas->removeMouseCrossListener(cross.get());
    EXPECT_EQ(system->getRegisteredCoreWindowCount(), before);

    // Menu bitmaps: the image blended onto transparent black.
    auto picture = create<CRGBAImage>(CImageSize{2, 1}, formatBGRA32());
    // One opaque and one fully transparent pixel, the two ends of the blend. The second has colour
    // bits set, so they are there to be blended away.
    reinterpret_cast<uint32_t*>(picture->getFirstRow())[0] = 0xFF0000FFu;
    reinterpret_cast<uint32_t*>(picture->getFirstRow())[1] = 0x00FFFFFFu;
    P<CWin32Bitmap> bitmap = createBitmapFromImage(picture.get());
    ASSERT_TRUE(bitmap);
    // The handle is used here as a pointer to the 32-bit pixels.
    const auto* bits = reinterpret_cast<const uint32_t*>(bitmap->getHBITMAP());
    EXPECT_EQ(bits[0] >> 24, 0xFFu);
    EXPECT_LE(bits[1] >> 24, 1u);  // the blend's alpha rounds 255 - 255 x 255 / 256 to 1
    EXPECT_THROW(bitmap->getSize(), CException);  // the bitmap only carries the memory
}

namespace {
class CDropLog : public CObject, public virtual IFileDropListener {
public:
    std::vector<std::vector<std::string>> drops;
    void onFileDrop(IFileDropEvent* event) override {
        std::vector<std::string> files;
        // The loop has no step of its own: next() moves the enumeration on.
        for (P<IEnum> e = event->getFiles(); e->hasMore();) files.push_back(dynamicCast<IURI>(e->next().get())->getPath().toStdString());
        drops.push_back(files);
    }
};

void dropFiles(wxWindow* window, const std::vector<wxString>& names) {
    // Has to be an array from new[], because the wx event takes it over and frees it with delete[]
    // when it is destroyed.
    auto* files = new wxString[names.size()];
    for (size_t i = 0; i < names.size(); ++i) files[i] = names[i];
    wxDropFilesEvent event(wxEVT_DROP_FILES, int(names.size()), files);
    event.SetEventObject(window);
    // ProcessEvent runs the handlers before it returns, so callers can check the result without
    // pumping.
    window->GetEventHandler()->ProcessEvent(event);
}
}  // namespace

TEST_F(WindowsTest, DroppedFilesArriveInDropOrderOnlyWhenAccepted) {
    auto canvas = addCanvas(CRect{0, 0, 100, 100});
    auto drops = create<CDropLog>();
    canvas->addFileDropListener(drops.get());
    dropFiles(hwndOf(canvas.get()), {"/tmp/a.jpg"});
    // Having a listener isn't enough: until accepting is switched on, the drop is discarded.
    EXPECT_TRUE(drops->drops.empty());
    canvas->setAcceptFiles(true);
    dropFiles(hwndOf(canvas.get()), {"/tmp/one.jpg", "/tmp/two words.png", "/tmp/three.mp3"});
    // Three files dropped together make one event, not three.
    ASSERT_EQ(drops->drops.size(), 1u);
    EXPECT_EQ(drops->drops[0], (std::vector<std::string>{"/tmp/one.jpg", "/tmp/two words.png", "/tmp/three.mp3"}));
    canvas->removeFileDropListener(drops.get());
}

TEST(WindowSystemRegistryTest, TheProgramsWindowSystemIsEnteredAsDefaultOnItsFirstRequest) {
    P<IWindowSystem> system = getGlobal<IWindowSystem>();
    ASSERT_TRUE(system);
    EXPECT_EQ(getGlobal<IWindowSystem>().get(), system.get());
    P<CWindowSystemRegistry> registry = getGlobal<CWindowSystemRegistry>();
    ASSERT_TRUE(registry);
    // The second request must not have entered the window system again.
    EXPECT_EQ(registry->getCount(), 1);
    EXPECT_EQ(registry->getWindowSystem(String(u"default")).get(), system.get());
    // Names are compared with their case, and an unknown name gives null.
    EXPECT_FALSE(registry->getWindowSystem(String(u"Default")));
    EXPECT_FALSE(registry->getWindowSystem(String(u"other")));
}

// These tests drive the pointer: they run on a display of their own, started before wx.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Declared in main so that it outlives the whole test run.
    vesk::test::CPrivateDisplay display;
    // Listing the tests opens no window, so no server is started for it.
    if (::testing::GTEST_FLAG(list_tests) == false) {
        if (!display.start()) {
            fprintf(stderr, "cannot start a private Xvfb; using the display given\n");
        } else {
            // GTK reads this when it opens its display, so it must be set before the wx
            // environment starts. The authority file named for the former display is dropped with
            // it.
            setenv("DISPLAY", display.name().c_str(), 1);
            unsetenv("XAUTHORITY");
        }
    }
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("vesk_windows_test"));
    const int result = RUN_ALL_TESTS();
    return result;
}
