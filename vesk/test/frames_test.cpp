// Frame windows on a desktop: a private X server with openbox, so that maximising, stacking and
// closing go through a real window manager; xprop, wmctrl and the X shape extension check the result.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/iconbndl.h>
#include <wx/menu.h>
#include <wx/region.h>
#include <wx/utils.h>

#include "vesk/Exception.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/URI.h"
#include "vesk/ValueList.h"
#include "vesk/gui/FrameWindow.h"
#include "vesk/gui/PixelFormat.h"
#include "vesk/gui/RGBAImage.h"
#include "vesk/gui/win32/CoreFrameWindow.h"
#include "vesk/gui/win32/CoreMenu.h"
#include "vesk/gui/win32/CoreModalFrameWindow.h"
#include "vesk/gui/win32/WindowSystem.h"
#include "vesk/win32/MessageWindow.h"
#include "private_display.h"
#include "pump_support.h"
#include "wx_test_support.h"
#include "test_support.h"

using namespace vesk;
using namespace vesk::gui;
using namespace vesk::gui::win32;

namespace {

// A home of the program's own: the window manager keeps its log there.
const std::string& kHome = vesk::test::programTestHome("/tmp/vesk_frames_test.XXXXXX");

const int g_backend = setenv("GDK_BACKEND", "x11", 1);
pid_t g_windowManager = -1;
std::string g_display;

// Generous: on a loaded machine the shared X server may answer late; success returns at once.
bool pumpUntil(const std::function<bool()>& done, int milliseconds = 10000) {
    return vesk::test::pumpEvents(done, milliseconds, /*processIdle=*/true);
}
void pumpFor(int milliseconds) { pumpUntil([] { return false; }, milliseconds); }

bool haveWindowManager() { return g_windowManager > 0; }

wxFrame* nativeOf(IWindow* window) {
    P<ICoreWindow> core = window->getCoreWindow();
    return core ? dynamic_cast<wxFrame*>(castTo<IWin32CoreWindow>(core.get())->getHWND()) : nullptr;
}

unsigned long xidOf(wxWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(window->GetHandle());
    return gdk ? GDK_WINDOW_XID(gdk) : 0;
}

std::string hex(unsigned long id) {
    char text[32];
    snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

std::string run(const std::string& command) { return vesk::test::runOnDisplay(g_display, command + " 2>&1"); }

class CCloseLog : public CObject, public virtual IFrameWindowListener {
public:
    CCloseLog(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    bool agree = true;
    bool requestClose(IFrameWindow*) override {
        m_log.push_back("ask " + m_name);
        return agree;
    }
    void closed(IFrameWindow*) override { m_log.push_back("closed " + m_name); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

class CRectLog : public CObject, public virtual IWindowRectListener {
public:
    int calls = 0;
    std::vector<CRect> rects;
    void onWindowRectChanged(IWindow* window) override {
        ++calls;
        rects.push_back(window->getRect());
    }
};

// Once an interactive size is let go: with deferral on one report, else at least those made during it; the
// last report tells the size the user left.
void expectTheSizeTold(IWindow& frame, IWin32CoreWindow& core, const CRectLog& rects, bool defer, int during) {
    ASSERT_TRUE(pumpUntil([&] { return !core.isInSizeMove(); }));
    pumpFor(200);
    if (defer) {
        EXPECT_EQ(rects.calls, 1);
    } else {
        EXPECT_GE(rects.calls, during);
    }
    ASSERT_FALSE(rects.rects.empty());
    EXPECT_EQ(rects.rects.back(), frame.getRect()) << "the last report tells the size the user left";
}

// Content of a fixed preferred size.
class CFixedHint : public CObject, public virtual ISizeHintFilter {
public:
    void adjustSizeHint(IWindow*, CSizeHint& hint) override {
        hint.width = std::max(hint.width, 100);
        hint.height = std::max(hint.height, 100);
    }
};

// The X shape of a window as rectangles, through libXext found at run time.
bool shapeRectangles(unsigned long xid, std::vector<XRectangle>& out) {
    static void* lib = dlopen("libXext.so.6", RTLD_LAZY);
    if (!lib) return false;
    using Fn = XRectangle* (*)(Display*, Window, int, int*, int*);
    auto get = reinterpret_cast<Fn>(dlsym(lib, "XShapeGetRectangles"));
    if (!get) return false;
    gdk_display_sync(gdk_display_get_default());
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    int count = 0, ordering = 0;
    XRectangle* rects = get(display, xid, 0 /* ShapeBounding */, &count, &ordering);
    out.assign(rects, rects + count);
    free(rects);  // what XFree does
    return true;
}

P<CRGBAImage> squaresImage(bool full) {
    auto image = create<CRGBAImage>(CImageSize{100, 100}, formatBGRA32());
    for (int y = 0; y < 100; ++y) {
        uint8_t* row = image->getFirstRow() + y * image->getStride();
        for (int x = 0; x < 100; ++x) {
            const bool inside = full || (x < 40 && y < 40) || (x >= 60 && y >= 60);
            row[x * 4 + 3] = inside ? 255 : 0;
        }
    }
    return image;
}

class FramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!getGlobal<IWindowSystem>()) GTEST_SKIP() << "no window system";
    }
    P<CFrameWindow> shownFrame(const CRect& rect) {
        auto frame = create<CFrameWindow>(0, u"frame");
        frame->setRect(rect);
        frame->setVisible(true);
        EXPECT_TRUE(pumpUntil([&] { return nativeOf(frame.get())->IsShownOnScreen() && xidOf(nativeOf(frame.get())); }));
        pumpFor(100);
        return frame;
    }
};
}  // namespace

TEST_F(FramesTest, FactoryRowsAndNativeFrames) {
    P<IWindowSystem> system = getGlobal<IWindowSystem>();
    P<IBase> factory = system->getCoreWindowFactory(factory_names::coreFrameWindow());
    auto* frames = castTo<ICoreFrameWindowFactory>(factory.get());

    auto frame = create<CFrameWindow>(0, u"title");
    EXPECT_FALSE(frame->isVisible());
    ASSERT_TRUE(frame->hasCoreWindow());
    wxFrame* native = nativeOf(frame.get());
    ASSERT_NE(native, nullptr);
    EXPECT_FALSE(native->IsShown());
    EXPECT_EQ(native->GetTitle(), "title");
    EXPECT_TRUE(native->HasFlag(wxRESIZE_BORDER));

    // Borderless kinds; resizability and stacking follow the frame.
    auto popup = create<CFrameWindow>(1, u"popup");
    wxFrame* bare = nativeOf(popup.get());
    EXPECT_TRUE(bare->HasFlag(wxBORDER_NONE));
    popup->setResizable(false);
    EXPECT_FALSE(bare->HasFlag(wxRESIZE_BORDER));
    popup->setAlwaysOnTop(true);
    EXPECT_TRUE(bare->HasFlag(wxSTAY_ON_TOP));

    // Owned by a native window: the owner becomes the frame's parent.
    popup->setOwnerHandle(reinterpret_cast<intptr_t>(native));
    EXPECT_NE(nativeOf(popup.get()), bare);
    EXPECT_EQ(nativeOf(popup.get())->GetParent(), native);
    EXPECT_TRUE(nativeOf(popup.get())->HasFlag(wxSTAY_ON_TOP));  // the stored state reaches the new core
    popup->setOwnerHandle(0);
    auto owned = create<CFrameWindow>(1, u"owned");
    owned->setOwner(frame.get());
    EXPECT_EQ(nativeOf(owned.get())->GetParent(), native);

    // Over an existing native frame no second window is made.
    auto* foreign = new wxFrame(nullptr, wxID_ANY, "foreign");
    const size_t before = wxTopLevelWindows.GetCount();
    auto adopter = create<CFrameWindow>(0, u"adopter");
    const size_t withAdopter = wxTopLevelWindows.GetCount();
    P<ICoreFrameWindow> wrapped = frames->createForWindow(reinterpret_cast<intptr_t>(foreign), adopter.get());
    EXPECT_EQ(castTo<IWin32CoreWindow>(wrapped.get())->getHWND(), foreign);
    EXPECT_EQ(wxTopLevelWindows.GetCount(), withAdopter);
    EXPECT_EQ(withAdopter, before + 1);
    wrapped.reset();
    EXPECT_TRUE(wxTopLevelWindows.Find(foreign) != nullptr);  // not ours to destroy
    foreign->Destroy();

    // centerOn(null) without a core window leaves the frame where it is.
    frame->setPosition(CPoint{33, 44});
    frame->destroyCoreWindow();
    frame->centerOn(nullptr);
    EXPECT_EQ(frame->getPosition(), (CPoint{33, 44}));
}

TEST_F(FramesTest, IconURILoadsTheFrameIconAtBothSizes) {
    auto values = create<CValueList>();
    values->setValue(u"iconURI", uriFromPath(String(VESK_FRAME_ICON)).get());
    auto frame = create<CFrameWindow>(0, u"icon", nullptr, values.get());
    const wxIconBundle icons = nativeOf(frame.get())->GetIcons();
    ASSERT_EQ(icons.GetIconCount(), 2u);
    std::vector<int> sides;
    for (size_t i = 0; i < icons.GetIconCount(); ++i) sides.push_back(icons.GetIconByIndex(i).GetWidth());
    std::sort(sides.begin(), sides.end());
    EXPECT_LT(sides[0], sides[1]);
    // A missing icon is skipped: the frame is made without one.
    values->setValue(u"iconURI", uriFromPath(String(u"/nonexistent/frame.png")).get());
    auto bare = create<CFrameWindow>(0, u"no icon", nullptr, values.get());
    EXPECT_EQ(nativeOf(bare.get())->GetIcons().GetIconCount(), 0u);
}

TEST_F(FramesTest, MaximisedStateWithoutCoreWindow) {
    auto frame = create<CFrameWindow>(0, u"frame");
    frame->destroyCoreWindow();
    frame->setRect(CRect{10, 20, 300, 200});
    auto rects = create<CRectLog>();
    frame->addWindowRectListener(rects.get());
    frame->setMaximized(true);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(frame->getRestoreRect(), (CRect{10, 20, 300, 200}));
    EXPECT_EQ(rects->calls, 1);
    // A new place while maximised restores first, then applies the new rectangle.
    frame->setRect(CRect{5, 5, 50, 60});
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->getRect(), (CRect{5, 5, 50, 60}));
    frame->setMaximized(true);
    frame->setMaximized(false);
    EXPECT_EQ(frame->getRect(), (CRect{5, 5, 50, 60}));
    frame->removeWindowRectListener(rects.get());
}

TEST_F(FramesTest, FitsToAnAspectRatio) {
    auto frame = create<CFrameWindow>(0, u"frame");
    frame->destroyCoreWindow();
    auto hint = create<CFixedHint>();
    for (int32_t kind = 0; kind < 3; ++kind) frame->setSizeHintFilter(kind, hint.get());
    frame->fitToAspectRatio(0, 2.0);
    const CSize size = frame->getSize();
    ASSERT_GT(size.height, 0);
    const double ratio = double(size.width) / double(size.height);
    EXPECT_NEAR(ratio, 2.0, 0.1) << size.width << "x" << size.height;
    EXPECT_GE(size.height, 100);
}

TEST_F(FramesTest, OpacityAndShapeReachTheXWindow) {
    if (run("command -v xprop").empty()) GTEST_SKIP() << "xprop is not installed";
    auto frame = shownFrame(CRect{50, 50, 100, 100});
    wxFrame* native = nativeOf(frame.get());
    const std::string id = hex(xidOf(native));
    const auto opacity = [&] { return run("xprop -id " + id + " _NET_WM_WINDOW_OPACITY"); };
    frame->setOpacity(0.5);
    EXPECT_TRUE(pumpUntil([&] { return opacity().find("= 2139062143") != std::string::npos; })) << opacity();
    frame->setOpacity(1.0);
    EXPECT_TRUE(pumpUntil([&] { return opacity().find("not found") != std::string::npos; })) << opacity();

}

// A borderless frame: the X window is the whole frame, as the window rectangle is on the desktop.
TEST_F(FramesTest, ShapeReachesTheXWindowAndFollowsResizes) {
    auto frame = create<CFrameWindow>(1, u"shaped");
    frame->setRect(CRect{50, 50, 100, 100});
    frame->setVisible(true);
    wxFrame* native = nativeOf(frame.get());
    ASSERT_TRUE(pumpUntil([&] { return native->IsShownOnScreen() && xidOf(native); }));
    const auto shape = [&] {
        std::vector<XRectangle> rects;
        EXPECT_TRUE(shapeRectangles(xidOf(native), rects));
        std::string text;
        for (const XRectangle& r : rects)
            text += std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
                    std::to_string(r.height) + ";";
        return text;
    };
    const std::string squares = "0,0 40x40;60,60 40x40;";
    frame->setShapeImage(squaresImage(false).get());
    EXPECT_EQ(frame->getSize(), (CSize{100, 100}));
    EXPECT_TRUE(pumpUntil([&] { return shape() == squares; })) << shape();
    // A larger frame keeps the shape: it is applied again after the size change.
    frame->setSize(CSize{160, 140});
    EXPECT_TRUE(pumpUntil([&] { return native->GetSize() == wxSize(160, 140); }));
    pumpFor(100);
    EXPECT_EQ(shape(), squares);
    // A full mask: no shape, the X window is its own rectangle.
    frame->setShapeImage(squaresImage(true).get());
    EXPECT_TRUE(pumpUntil([&] { return shape() == "0,0 100x100;"; })) << shape();
}

// A frame mapped and painted before its shape is set: a shape that only takes area away paints nothing, yet
// it reaches the X window.
TEST_F(FramesTest, AShapeSetOnAFrameAlreadyShownReachesTheXWindow) {
    auto frame = create<CFrameWindow>(1, u"shaped late");
    frame->setRect(CRect{50, 50, 100, 100});
    frame->setVisible(true);
    wxFrame* native = nativeOf(frame.get());
    ASSERT_TRUE(pumpUntil([&] {
        GdkWindow* window = native->IsShownOnScreen() ? gtk_widget_get_window(native->GetHandle()) : nullptr;
        return window && gdk_window_is_viewable(window) && gdk_window_get_width(window) == 100 &&
               gdk_window_get_height(window) == 100;
    }));
    pumpFor(200);
    const auto shape = [&] {
        std::vector<XRectangle> rects;
        EXPECT_TRUE(shapeRectangles(xidOf(native), rects));
        std::string text;
        for (const XRectangle& r : rects)
            text += std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
                    std::to_string(r.height) + ";";
        return text;
    };
    ASSERT_EQ(shape(), "0,0 100x100;");
    frame->setShapeImage(squaresImage(false).get());
    EXPECT_TRUE(pumpUntil([&] { return shape() == "0,0 40x40;60,60 40x40;"; })) << shape();
    frame->setShapeImage(squaresImage(true).get());
    EXPECT_TRUE(pumpUntil([&] { return shape() == "0,0 100x100;"; })) << shape();
}

TEST(RegionCreatorTest, TwoSquaresMakeARegionAFullMaskNone) {
    for (bool full : {false, true}) {
        P<CRGBAImage> image = squaresImage(full);
        std::vector<uint8_t> bytes(100 * 100);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) bytes[size_t(y * 100 + x)] = image->getFirstRow()[y * image->getStride() + x * 4 + 3];
        CRegionCreator creator;
        wxRegion region;
        const bool needed = creator.createRegion(CMask{100, 100, bytes.data()}, region);
        EXPECT_EQ(needed, !full);
        if (full) continue;
        std::vector<wxRect> rects;
        for (wxRegionIterator it(region); it; ++it) rects.push_back(it.GetRect());
        ASSERT_EQ(rects.size(), 2u);
        EXPECT_EQ(rects[0], wxRect(0, 0, 40, 40));
        EXPECT_EQ(rects[1], wxRect(60, 60, 40, 40));
    }
}

TEST_F(FramesTest, MaximisesThroughTheWindowManager) {
    if (!haveWindowManager()) GTEST_SKIP() << "openbox is not installed";
    auto frame = create<CFrameWindow>(0, u"frame");
    frame->setRect(CRect{40, 40, 300, 200});
    frame->setMaximized(true);
    wxFrame* native = nativeOf(frame.get());
    EXPECT_FALSE(native->IsShown());
    frame->setVisible(true);
    ASSERT_TRUE(pumpUntil([&] { return native->IsMaximized() && native->GetSize().x > 600; }));
    EXPECT_TRUE(frame->isMaximized());
    auto rects = create<CRectLog>();
    frame->addWindowRectListener(rects.get());
    frame->setRect(CRect{60, 70, 320, 240});
    // wx counts the window manager's decorations into the size only roughly: a few pixels' leeway.
    const auto near = [&] {
        return std::abs(native->GetSize().x - 320) <= 8 && std::abs(native->GetSize().y - 240) <= 8;
    };
    ASSERT_TRUE(pumpUntil([&] { return !native->IsMaximized() && near(); }))
        << native->IsMaximized() << " " << native->GetSize().x << "x" << native->GetSize().y;
    pumpFor(200);
    EXPECT_FALSE(frame->isMaximized());
    // The restore in between is not told: no report carries the maximised size.
    EXPECT_GE(rects->calls, 1);
    for (const CRect& r : rects->rects) EXPECT_LT(r.width, 600) << r.width << "x" << r.height;
    frame->removeWindowRectListener(rects.get());
}

// Sizing by the grip of the window manager's frame is an interactive size: the rect listeners hear of each
// step, or with deferral on once, when the button is let go. (Openbox tells a moved window its place only
// at the end of the move, so a move shows nothing to defer.)
TEST_F(FramesTest, SizingByTheWindowManagersGripIsAnInteractiveSize) {
    if (!haveWindowManager() || run("command -v xdotool").empty() || run("command -v xwininfo").empty())
        GTEST_SKIP() << "needs openbox, xdotool and xwininfo";
    for (const bool defer : {false, true}) {
        SCOPED_TRACE(defer ? "deferred" : "at once");
        auto frame = shownFrame(CRect{200, 200, 300, 200});
        wxFrame* native = nativeOf(frame.get());
        auto* core = castTo<IWin32CoreWindow>(frame->getCoreWindow().get());
        core->setDeferRectNotifications(defer);
        auto rects = create<CRectLog>();
        frame->addWindowRectListener(rects.get());
        // The grip is the bottom right corner of the window manager's frame, just below the window.
        const std::string shown = run("xwininfo -id " + hex(xidOf(native)));
        const auto value = [&](const std::string& key) {
            const size_t at = shown.find(key);
            return at == std::string::npos ? -1 : std::atoi(shown.c_str() + at + key.size());
        };
        const wxPoint grip(value("Absolute upper-left X:") + value("Width:") - 4,
                           value("Absolute upper-left Y:") + value("Height:") + 2);
        const CSize before = frame->getSize();
        // A failed step must not leave the button held for the tests after it.
        struct SLetGo {
            ~SLetGo() { run("xdotool mouseup 1"); }
        } letGo;
        const auto at = [&](int step) {
            return std::to_string(grip.x + 20 * step) + " " + std::to_string(grip.y + 10 * step);
        };
        // At a user's pace: the first motion past the drag threshold begins the window manager's sizing.
        run("xdotool mousemove " + at(0) + " mousedown 1 sleep 0.2 mousemove " + at(1) + " sleep 0.2");
        for (int step = 2; step <= 4; ++step) {
            run("xdotool mousemove " + at(step));
            ASSERT_TRUE(pumpUntil([&] { return frame->getSize().width >= before.width + 20 * (step - 1); }))
                << "step " << step << ": the frame is " << frame->getSize().width << " wide";
        }
        // The window manager may hold the last size back until the window has drawn the one before.
        ASSERT_TRUE(pumpUntil([&] { return frame->getSize().width >= before.width + 80; }));
        EXPECT_TRUE(core->isInSizeMove());
        EXPECT_EQ(rects->calls > 0, !defer) << rects->calls << " told while the button is held";
        const int duringDrag = rects->calls;
        run("xdotool mouseup 1");
        expectTheSizeTold(*frame, *core, *rects, defer, duringDrag);
        EXPECT_GT(frame->getSize().width, before.width + 40);
        frame->removeWindowRectListener(rects.get());
        frame->destroyCoreWindow();
    }
}

// Sizing with the keys (the window manager's keyboard size: no button held, the window manager holds the
// keyboard) is an interactive size too: the rect listeners hear of each step, or with deferral on once,
// when Return ends it.
TEST_F(FramesTest, SizingWithTheKeysIsAnInteractiveSize) {
    if (!haveWindowManager() || run("command -v xdotool").empty()) GTEST_SKIP() << "needs openbox and xdotool";
    for (const bool defer : {false, true}) {
        SCOPED_TRACE(defer ? "deferred" : "at once");
        auto frame = shownFrame(CRect{200, 200, 300, 200});
        wxFrame* native = nativeOf(frame.get());
        auto* core = castTo<IWin32CoreWindow>(frame->getCoreWindow().get());
        // The window manager takes the keyboard of the window that has the focus.
        run("xdotool windowactivate --sync " + std::to_string(xidOf(native)));
        ASSERT_TRUE(pumpUntil([&] { return native->IsActive(); }));
        core->setDeferRectNotifications(defer);
        auto rects = create<CRectLog>();
        frame->addWindowRectListener(rects.get());
        const CSize before = frame->getSize();
        // Button 0 asks the window manager for its keyboard size (_NET_WM_MOVERESIZE_SIZE_KEYBOARD).
        gdk_window_begin_resize_drag(gtk_widget_get_window(native->GetHandle()), GDK_WINDOW_EDGE_SOUTH_EAST, 0, 0, 0,
                                     GDK_CURRENT_TIME);
        gdk_display_flush(gdk_display_get_default());
        // A failed step must not leave the window manager holding the keyboard for the tests after it.
        struct SEnd {
            bool sent = false;
            void now() {
                if (!sent) run("xdotool key Return");
                sent = true;
            }
            ~SEnd() { now(); }
        } end;
        pumpFor(200);
        // The first arrow may only choose the edge; each further one moves it.
        for (int press = 0; press < 12 && frame->getSize().width < before.width + 20; ++press) {
            const int width = frame->getSize().width;
            run("xdotool key Right");
            pumpUntil([&] { return frame->getSize().width > width; }, 1000);
        }
        ASSERT_GE(frame->getSize().width, before.width + 20) << "the keys sized the window";
        EXPECT_TRUE(core->isInSizeMove());
        EXPECT_EQ(rects->calls > 0, !defer) << rects->calls << " told while the keys size the window";
        const int duringKeys = rects->calls;
        end.now();
        expectTheSizeTold(*frame, *core, *rects, defer, duringKeys);
        frame->removeWindowRectListener(rects.get());
        frame->destroyCoreWindow();
    }
}

// ---- modal frames

namespace {
// Runs a step on the GUI thread from inside the loop that is running then (also from inside a step).
void post(std::function<void()> step) { wxTheApp->CallAfter(std::move(step)); }

struct ModalFixture {
    P<CFrameWindow> owner;
    P<CModalFrameWindow> modal;
    ModalFixture(bool withOwner = true) {
        if (withOwner) {
            owner = create<CFrameWindow>(0, u"owner");
            owner->setRect(CRect{20, 20, 300, 200});
            owner->setVisible(true);
        }
        modal = create<CModalFrameWindow>(0, u"modal", -1);
        if (owner) modal->setOwner(owner.get());
        modal->setRect(CRect{60, 60, 200, 120});
        modal->setVisible(true);
    }
    ~ModalFixture() {
        if (modal) modal->destroyCoreWindow();
    }
};
}  // namespace

TEST_F(FramesTest, ModalLoopReturnsTheEndResultAndGivesTheOwnerBack) {
    ModalFixture f;
    ASSERT_TRUE(f.modal->hasCoreWindow());
    P<IBase> factory = getGlobal<IWindowSystem>()->getCoreWindowFactory(factory_names::coreModalFrameWindow());
    EXPECT_NE(dynamicCast<ICoreModalFrameWindowFactory>(factory.get()), nullptr);
    EXPECT_NE(dynamicCast<CCoreModalFrameWindow>(f.modal->getCoreWindow().get()), nullptr);
    EXPECT_EQ(nativeOf(f.modal.get())->GetParent(), nativeOf(f.owner.get()));

    bool ownerDisabledInLoop = false, nativeDisabledInLoop = false;
    post([&] {
        ownerDisabledInLoop = !f.owner->isEnabled();
        nativeDisabledInLoop = !nativeOf(f.owner.get())->IsEnabled();
        f.modal->endModal(42);
    });
    EXPECT_EQ(f.modal->runModalLoop(), 42);
    EXPECT_TRUE(ownerDisabledInLoop);
    EXPECT_TRUE(nativeDisabledInLoop);
    EXPECT_TRUE(f.owner->isEnabled());
    EXPECT_TRUE(nativeOf(f.owner.get())->IsEnabled());

    // An owner disabled before the loop stays disabled after it.
    f.owner->setEnabled(false);
    post([&] { f.modal->endModal(3); });
    EXPECT_EQ(f.modal->runModalLoop(), 3);
    EXPECT_FALSE(f.owner->isEnabled());
    f.owner->setEnabled(true);

    // Hiding the window gives the owner back at once; the loop goes on until it is ended.
    bool enabledAfterHide = false;
    post([&] {
        f.modal->setVisible(false);
        enabledAfterHide = f.owner->isEnabled();
        post([&] { f.modal->endModal(9); });
    });
    EXPECT_EQ(f.modal->runModalLoop(), 9);
    EXPECT_TRUE(enabledAfterHide);
}

TEST_F(FramesTest, OneEndModalEndsNestedLevels) {
    ModalFixture f;
    int inner = 0;
    bool ownerStillDisabled = false;
    post([&] {
        post([&] { f.modal->endModal(5); });
        inner = f.modal->runModalLoop();
        ownerStillDisabled = !f.owner->isEnabled();
    });
    EXPECT_EQ(f.modal->runModalLoop(), 5);
    EXPECT_EQ(inner, 5);
    // The nested level does not give the owner back; the outer one does.
    EXPECT_TRUE(ownerStillDisabled);
    EXPECT_TRUE(f.owner->isEnabled());

    // Without an owner the loop disables nothing.
    ModalFixture alone(false);
    post([&] { alone.modal->endModal(1); });
    EXPECT_EQ(alone.modal->runModalLoop(), 1);
}

TEST_F(FramesTest, ModalWindowGoneWhileItsLoopRunsEndsEveryLevel) {
    for (bool native : {true, false}) {
        ModalFixture f;
        int inner = 0;
        post([&] {
            post([&] {
                if (native)
                    nativeOf(f.modal.get())->Destroy();  // the toolkit's own destruction
                else
                    f.modal->destroyCoreWindow();
            });
            inner = f.modal->runModalLoop();
        });
        EXPECT_EQ(f.modal->runModalLoop(), -1) << native;
        EXPECT_EQ(inner, -1);
        EXPECT_TRUE(f.owner->isEnabled());
        pumpFor(50);
    }
}

TEST_F(FramesTest, ModalCloseBoxGivesTheDefaultResultUnlessVetoed) {
    if (!haveWindowManager() || run("command -v wmctrl").empty()) GTEST_SKIP() << "needs openbox and wmctrl";
    ModalFixture f;
    wxFrame* native = nativeOf(f.modal.get());
    ASSERT_TRUE(pumpUntil([&] { return native->IsShownOnScreen() && xidOf(native); }));
    pumpFor(200);
    // The first close is vetoed: the loop goes on with the owner disabled; the second one ends it.
    class CVetoOnce : public CCloseLog {
    public:
        using CCloseLog::CCloseLog;
        std::function<void()> afterVeto;
        bool requestClose(IFrameWindow* w) override {
            const bool answer = CCloseLog::requestClose(w);
            if (!answer) {
                agree = true;
                post(afterVeto);
            }
            return answer;
        }
    };
    std::vector<std::string> log;
    auto listener = create<CVetoOnce>(log, "modal");
    listener->agree = false;
    f.modal->addCloseListener(listener.get());
    const std::string close = "wmctrl -i -c " + hex(xidOf(native));
    bool ownerDisabledAfterVeto = false;
    listener->afterVeto = [&] {
        ownerDisabledAfterVeto = !f.owner->isEnabled();
        run(close);
    };
    post([&] { run(close); });
    EXPECT_EQ(f.modal->runModalLoop(), -1);
    EXPECT_EQ(log, (std::vector<std::string>{"ask modal", "ask modal", "closed modal"}));
    EXPECT_TRUE(ownerDisabledAfterVeto);
    EXPECT_TRUE(f.owner->isEnabled());
    f.modal->removeCloseListener(listener.get());
}

// ---- menus

namespace {
// A small generic menu tree: each element makes its core element through the window system's factory;
// a menu lets its children's core elements go before its own, as generic menus do.
class ITestElement : public virtual IBase {
public:
    virtual void dropCore() = 0;
};

template <class Interface>
class TTestMenu : public CObject, public virtual Interface, public virtual ITestElement {
public:
    ~TTestMenu() override { dropCore(); }
    void dropCore() override {
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (auto* child = dynamicCast<ITestElement>(it->get())) child->dropCore();
        core.reset();
    }
    IMenu* parent = nullptr;
    bool enabled = true;
    String text;
    std::vector<P<IMenuElement>> children;
    P<ICoreMenuElement> core;
    P<IMenu> getParent() override { return P<IMenu>::share(parent); }
    bool isEnabled() override { return enabled; }
    P<ICoreMenuElement> getCoreElement() override { return core; }
    String getText() override { return text; }
    int32_t indexOf(IMenuElement* element) override {
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i].get() == element) return int32_t(i);
        return -1;
    }
    void setEnabled(bool value) {
        enabled = value;
        if (core) core->setEnabled(value);
    }
};
using CTestPopup = TTestMenu<IPopupMenu>;
using CTestSubMenu = TTestMenu<ISubMenu>;

class CTestBar : public TTestMenu<IWindowMenu> {
public:
    ~CTestBar() override { dropCore(); }
    IWindow* window = nullptr;
    P<IWindow> getWindow() override { return P<IWindow>::share(window); }
    void attachedTo(IWindow* w) override { window = w; }
    void detachedFrom(IWindow*) override { window = nullptr; }
    void coreWindowCreated(IWindow*) override {}
    void coreWindowDestroying(IWindow*) override {}
};

class CTestItem : public CObject, public virtual IMenuItem, public virtual ITestElement {
public:
    void dropCore() override { core.reset(); }
    IMenu* parent = nullptr;
    bool enabled = true, checked = false;
    String text;
    P<IImage> image;
    int runs = 0;
    P<ICoreMenuItem> core;
    P<IMenu> getParent() override { return P<IMenu>::share(parent); }
    bool isEnabled() override { return enabled; }
    String getText() override { return text; }
    P<IImage> getImage() override { return image; }
    bool isChecked() override { return checked; }
    void runAction() override { ++runs; }
    void setEnabled(bool value) {
        enabled = value;
        if (core) core->setEnabled(value);
    }
};

class CTestSeparator : public CObject, public virtual IMenuSeparator, public virtual ITestElement {
public:
    void dropCore() override { core.reset(); }
    IMenu* parent = nullptr;
    P<ICoreMenuSeparator> core;
    P<IMenu> getParent() override { return P<IMenu>::share(parent); }
    bool isEnabled() override { return true; }
};

template <class Factory>
Factory* menuFactory(const String& (*name)()) {
    static P<IBase> keep;
    keep = getGlobal<IWindowSystem>()->getCoreWindowFactory(name());
    return castTo<Factory>(keep.get());
}

P<CTestPopup> makePopup() {
    auto popup = create<CTestPopup>();
    popup->core = menuFactory<ICorePopupMenuFactory>(&factory_names::corePopupMenu)->create(popup.get());
    return popup;
}

P<CTestBar> makeBar() {
    auto bar = create<CTestBar>();
    bar->core = menuFactory<ICoreWindowMenuFactory>(&factory_names::coreWindowMenu)->create(bar.get());
    return bar;
}

template <class Parent>
P<CTestItem> addItem(Parent& parent, const String& text, bool enabled = true, IImage* image = nullptr) {
    auto item = create<CTestItem>();
    item->parent = &parent;
    item->text = text;
    item->enabled = enabled;
    item->image = image;
    parent.children.push_back(item);
    item->core = menuFactory<ICoreMenuItemFactory>(&factory_names::coreMenuItem)->create(item.get());
    return item;
}

template <class Parent>
P<CTestSubMenu> addSubMenu(Parent& parent, const String& text) {
    auto menu = create<CTestSubMenu>();
    menu->parent = &parent;
    menu->text = text;
    parent.children.push_back(menu);
    menu->core = menuFactory<ICoreSubMenuFactory>(&factory_names::coreSubMenu)->create(menu.get());
    return menu;
}

template <class Parent, class Element>
void removeElement(Parent& parent, Element& element) {
    element.core.reset();  // the core element goes while its parent still lists it
    auto& list = parent.children;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const P<IMenuElement>& e) { return e.get() == &element; }),
               list.end());
}

wxMenu* wxMenuOf(IMenu& menu) { return castTo<IWin32CoreMenu>(menu.getCoreElement().get())->getMenuHandle(); }
wxMenuBar* wxBarOf(IMenu& menu) { return castTo<IWin32CoreMenu>(menu.getCoreElement().get())->getMenuBarHandle(); }

std::string shownLabel(wxMenuItem* item) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->GetMenuItem()));
    return GTK_IS_LABEL(child) ? gtk_label_get_text(GTK_LABEL(child)) : std::string("?");
}

// The screen point at the middle of a GTK widget.
wxPoint middleOf(GtkWidget* widget) {
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    return wxPoint(x + a.x + a.width / 2, y + a.y + a.height / 2);
}

// Runs a step once, after the next menu of the window has opened.
class COnMenuOpen : public CObject, public virtual IWin32MessageHandler {
public:
    std::function<void()> step;
    bool onMessage(ICoreWindow*, wxEvent& event) override {
        if (event.GetEventType() == wxEVT_MENU_OPEN && step) {
            wxTheApp->CallAfter(std::move(step));
            step = nullptr;
        }
        return false;
    }
};
}  // namespace

TEST_F(FramesTest, MenuIdsTextsAndStates) {
    for (auto name : {&factory_names::coreMenuItem, &factory_names::coreMenuSeparator, &factory_names::coreSubMenu,
                      &factory_names::corePopupMenu, &factory_names::coreWindowMenu})
        EXPECT_TRUE(getGlobal<IWindowSystem>()->findCoreWindowFactory(name()));

    // Ids come from the top-level menu, from 1000, through sub-menus; none is shared.
    auto popup = makePopup();
    auto first = addItem(*popup, u"a&b");
    auto separator = create<CTestSeparator>();
    separator->parent = popup.get();
    popup->children.push_back(separator);
    separator->core = menuFactory<ICoreMenuSeparatorFactory>(&factory_names::coreMenuSeparator)->create(separator.get());
    auto sub = addSubMenu(*popup, u"More");
    auto inner = addItem(*sub, u"inner");
    wxMenu* native = wxMenuOf(*popup);
    ASSERT_EQ(native->GetMenuItemCount(), 3u);
    EXPECT_EQ(native->FindItemByPosition(0)->GetId(), 1000);
    EXPECT_TRUE(native->FindItemByPosition(1)->IsSeparator());
    EXPECT_EQ(native->FindItemByPosition(2)->GetSubMenu(), wxMenuOf(*sub));
    EXPECT_EQ(wxMenuOf(*sub)->FindItemByPosition(0)->GetId(), 1001);
    EXPECT_EQ(shownLabel(native->FindItemByPosition(2)), "More");

    auto bar = makeBar();
    auto file = addSubMenu(*bar, u"File");
    auto edit = addSubMenu(*bar, u"Edit");
    auto deep = addSubMenu(*edit, u"Deep");
    std::vector<P<CTestItem>> barItems{addItem(*file, u"f1"), addItem(*deep, u"d1"), addItem(*edit, u"e1"),
                                       addItem(*file, u"f2")};
    std::vector<int> ids;
    for (auto* parent : {file.get(), deep.get()})
        for (size_t i = 0; i < wxMenuOf(*parent)->GetMenuItemCount(); ++i)
            ids.push_back(wxMenuOf(*parent)->FindItemByPosition(i)->GetId());
    ids.push_back(wxMenuOf(*edit)->FindItemByPosition(1)->GetId());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{1000, 1001, 1002, 1003}));
    EXPECT_EQ(wxBarOf(*bar)->GetMenuCount(), 2u);
    EXPECT_EQ(wxBarOf(*bar)->GetMenuLabelText(1), "Edit");
    // A bar holds menus only.
    EXPECT_THROW(addItem(*bar, u"loose"), CError);
    bar->children.pop_back();
    EXPECT_EQ(nextMenuCommandId(wxID_LOWEST - 1), wxID_HIGHEST + 1);

    // The ampersand is shown itself and underlines nothing.
    EXPECT_EQ(native->FindItemByPosition(0)->GetItemLabelText(), "a&b");
    EXPECT_EQ(shownLabel(native->FindItemByPosition(0)), "a&b");

    // A chosen id runs its item once; an unknown one nothing.
    auto* core = castTo<IWin32CoreMenu>(popup->core.get());
    core->onCommand(1001);
    core->onCommand(4242);
    EXPECT_EQ(inner->runs, 1);
    EXPECT_EQ(first->runs, 0);

    // Checking turns the entry into a check entry; an element no longer in its menu changes nothing.
    first->core->setChecked(true);
    EXPECT_TRUE(native->FindItemByPosition(0)->IsChecked());
    EXPECT_EQ(native->FindItemByPosition(0)->GetId(), 1000);
    core->setItemChecked(create<CTestItem>().get(), true);

    // An image becomes the entry's bitmap.
    auto picture = create<CRGBAImage>(CImageSize{16, 16}, formatBGRA32());
    auto pictured = addItem(*popup, u"pictured", true, picture.get());
    EXPECT_TRUE(native->FindItemByPosition(3)->GetBitmap().IsOk());
    EXPECT_EQ(shownLabel(native->FindItemByPosition(3)), "pictured");

    // An item that lost its parent, or whose parent lost its core menu, does nothing.
    IMenu* home = pictured->parent;
    pictured->parent = nullptr;
    pictured->core->setText(u"gone");
    pictured->core->setChecked(true);
    pictured->core->setEnabled(false);
    auto coreless = create<CTestPopup>();
    pictured->parent = coreless.get();
    pictured->core->setText(u"gone");
    pictured->parent = home;
    EXPECT_EQ(shownLabel(native->FindItemByPosition(3)), "pictured");

    // Removing an element takes its entry.
    removeElement(*popup, *pictured);
    EXPECT_EQ(native->GetMenuItemCount(), 3u);
    removeElement(*sub, *inner);
    removeElement(*popup, *sub);
    EXPECT_EQ(native->GetMenuItemCount(), 2u);
}

TEST_F(FramesTest, DisablingATopLevelMenuGreysOnlyItsEnabledEntries) {
    auto popup = makePopup();
    auto on = addItem(*popup, u"on");
    auto off = addItem(*popup, u"off", false);
    auto later = addItem(*popup, u"later");
    wxMenu* native = wxMenuOf(*popup);
    const auto states = [&] {
        std::string text;
        for (size_t i = 0; i < native->GetMenuItemCount(); ++i) text += native->FindItemByPosition(i)->IsEnabled() ? '1' : '0';
        return text;
    };
    EXPECT_EQ(states(), "101");
    popup->setEnabled(false);
    EXPECT_EQ(states(), "000");
    // Changed while the menu is greyed: the entry takes that state when the menu comes back.
    off->setEnabled(true);
    later->setEnabled(false);
    EXPECT_EQ(states(), "000");
    auto added = addItem(*popup, u"added");
    EXPECT_EQ(states(), "0000");
    popup->setEnabled(true);
    EXPECT_EQ(states(), "1101") << "added while greyed comes back as it was made";
    (void)on;
}

TEST_F(FramesTest, BarItemChosenWithTheMouseRunsItsActionOnce) {
    if (!haveWindowManager() || run("command -v xdotool").empty()) GTEST_SKIP() << "needs openbox and xdotool";
    auto bar = makeBar();
    auto file = addSubMenu(*bar, u"File");
    auto open = addItem(*file, u"Open");
    auto quit = addItem(*file, u"Quit");
    auto frame = create<CFrameWindow>(0, u"menus");
    frame->setMenu(bar.get());
    frame->setRect(CRect{100, 100, 300, 200});
    frame->setVisible(true);
    wxFrame* native = nativeOf(frame.get());
    ASSERT_EQ(native->GetMenuBar(), wxBarOf(*bar));
    ASSERT_TRUE(pumpUntil([&] { return native->IsShownOnScreen() && xidOf(native); }));
    pumpFor(200);
    auto opener = create<COnMenuOpen>();
    castTo<IWin32CoreWindow>(frame->getCoreWindow().get())->addMessageHandler(opener.get());
    opener->step = [&] {
        const wxPoint at = middleOf(quit->core ? wxMenuOf(*file)->FindItemByPosition(1)->GetMenuItem() : nullptr);
        run("xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1");
    };
    const wxPoint title = middleOf(wxMenuOf(*file)->m_owner);
    run("xdotool mousemove " + std::to_string(title.x) + " " + std::to_string(title.y) + " click 1");
    EXPECT_TRUE(pumpUntil([&] { return quit->runs > 0; }));
    pumpFor(100);
    EXPECT_EQ(quit->runs, 1);
    EXPECT_EQ(open->runs, 0);
    // A command that comes with no menu opened before it is nobody's.
    wxCommandEvent stray(wxEVT_MENU, 1001);
    stray.SetEventObject(wxMenuOf(*file));
    native->ProcessWindowEvent(stray);
    EXPECT_EQ(quit->runs, 1);
    castTo<IWin32CoreWindow>(frame->getCoreWindow().get())->removeMessageHandler(opener.get());
    frame->setMenu(nullptr);
    frame->destroyCoreWindow();
}

TEST_F(FramesTest, PopupMenuRunsTheChosenItemAndEscapeRunsNothing) {
    if (!haveWindowManager() || run("command -v xdotool").empty()) GTEST_SKIP() << "needs openbox and xdotool";
    auto popup = makePopup();
    auto one = addItem(*popup, u"one");
    auto two = addItem(*popup, u"two");
    auto frame = shownFrame(CRect{100, 100, 300, 200});
    auto opener = create<COnMenuOpen>();
    castTo<IWin32CoreWindow>(frame->getCoreWindow().get())->addMessageHandler(opener.get());
    auto* show = castTo<ICorePopupMenu>(popup->core.get());

    int steps = 0;
    opener->step = [&] {
        ++steps;
        run("xdotool key Escape");
    };
    show->show(frame.get(), CPoint{20, 20});
    EXPECT_EQ(steps, 1) << "the menu did not open";
    EXPECT_EQ(one->runs + two->runs, 0);

    pumpFor(100);
    opener->step = [&] {
        ++steps;
        run("xdotool key Down Down Return");
    };
    show->show(frame.get(), CPoint{20, 20});
    EXPECT_EQ(steps, 2) << "the menu did not open again";
    EXPECT_EQ(one->runs, 0);
    EXPECT_EQ(two->runs, 1);
    castTo<IWin32CoreWindow>(frame->getCoreWindow().get())->removeMessageHandler(opener.get());
}

// The caller keeps its own reference to the system it names; the action holds one of its own.
TEST_F(FramesTest, AnExitActionGivenASystemTakesItsOwnReference) {
    P<ISystem> system = getGlobal<ISystem>();
    auto* counted = dynamic_cast<CReferencable*>(system.get());
    ASSERT_NE(counted, nullptr);
    const int32_t before = counted->getRefCount();
    {
        auto action = create<CSystemExitAction>(system.get());
        EXPECT_EQ(counted->getRefCount(), before + 1);
    }
    EXPECT_EQ(counted->getRefCount(), before);
}

// Last: the system's message loop ends for good.
TEST_F(FramesTest, SignInFrameEndsTheMessageLoopWhenClosed) {
    if (!haveWindowManager() || run("command -v wmctrl").empty()) GTEST_SKIP() << "needs openbox and wmctrl";
    P<ISystem> system = getGlobal<ISystem>();
    ASSERT_TRUE(system);
    auto frame = create<CFrameWindow>(0, u"", create<CSystemExitAction>().get());
    EXPECT_FALSE(frame->isVisible());
    ASSERT_TRUE(frame->hasCoreWindow());
    std::vector<std::string> log;
    auto older = create<CCloseLog>(log, "older"), newer = create<CCloseLog>(log, "newer");
    frame->addCloseListener(older.get());
    frame->addCloseListener(newer.get());
    frame->setRect(CRect{100, 100, 200, 150});
    frame->setVisible(true);
    wxFrame* native = nativeOf(frame.get());
    ASSERT_TRUE(pumpUntil([&] { return native->IsShownOnScreen() && xidOf(native); }));
    pumpFor(200);
    const std::string close = "wmctrl -i -c " + hex(xidOf(native));

    newer->agree = false;
    run(close);
    ASSERT_TRUE(pumpUntil([&] { return !log.empty(); }));
    pumpFor(100);
    EXPECT_EQ(log, (std::vector<std::string>{"ask newer"}));
    EXPECT_TRUE(native->IsShown());

    log.clear();
    newer->agree = true;
    std::atomic<bool> returned{false}, forced{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 100 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!returned) {
            forced = true;
            system->notifyQuit();
        }
    });
    run(close);
    system->runMessageLoop();
    returned = true;
    watchdog.join();
    EXPECT_FALSE(forced) << "the close did not end the loop";
    EXPECT_EQ(log, (std::vector<std::string>{"ask newer", "ask older", "closed newer", "closed older"}));
    EXPECT_TRUE(system->isQuitRequested());
    create<CSystemExitAction>()->execute();
    EXPECT_TRUE(system->isQuitRequested());
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vesk::test::CPrivateDisplay display;
    if (::testing::GTEST_FLAG(list_tests) == false) {
        if (display.start()) {
            setenv("DISPLAY", display.name().c_str(), 1);
            unsetenv("XAUTHORITY");
        } else {
            fprintf(stderr, "cannot start a private Xvfb; using the display given\n");
        }
        const char* shown = getenv("DISPLAY");
        g_display = shown ? shown : "";
        if (!vesk::test::runOnDisplay(g_display, "command -v openbox").empty()) {
            g_windowManager = fork();
            if (g_windowManager == 0) {
                execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
                _exit(127);
            }
            // Until it has taken the screen.
            for (int i = 0; i < 100; ++i) {
                if (vesk::test::runOnDisplay(g_display, "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null")
                        .find("window id") != std::string::npos)
                    break;
                usleep(50000);
            }
        }
    }
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("vesk_frames_test"));
    const int result = RUN_ALL_TESTS();
    if (g_windowManager > 0) {
        kill(g_windowManager, SIGTERM);
        waitpid(g_windowManager, nullptr, 0);
    }
    return result;
}
