// Mouse events from a real click on a display of this program's own (xdotool moves its pointer).
#include <gtest/gtest.h>

#include <webkit2/webkit2.h>
#include <wx/frame.h>
#include <wx/webview.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "html/win32/HtmlObjects.h"
#include "private_display.h"
#include "pump_support.h"
#include "python_server.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/gui/WindowSystem.h"
#include "vesk/gui/win32/WrappedWindow.h"
#include "webbrowser/win32/WebBrowserWindow.h"
#include "wx_test_support.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: WebKit keeps its caches and website data there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/html_mouse_event_test.XXXXXX");

using namespace vesk;

namespace {

// Both globals are set in main before the tests run and stay null or empty when the start fails,
// in which case the tests skip.
vesk::test::CPythonServer* g_server = nullptr;
std::string g_display;

// Receives the page's external call and keeps its first argument, so the test can examine the
// event after the call has returned.
class CEvents : public CObject, public virtual html::IHtmlExternalListener {
public:
    P<html::IScriptObject> event;
    P<html::IScriptObject> onExternalCall(const String&, html::CScriptArgs* args) override {
        // A call without arguments leaves the earlier event in place.
        if (args) event = args->get(0);
        return nullptr;
    }
};

TEST(MouseEventTest, AClickGivesItsScreenPosition) {
    if (g_display.empty()) GTEST_SKIP() << "no private display";
    if (!g_server) GTEST_SKIP() << "the page server did not start";
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) GTEST_SKIP() << "no WebKit";
    if (std::system("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "no xdotool";
    // At (0, 0) with 400 by 400 pixels the frame covers the screen point (100, 200) that is
    // clicked below.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "mouse", wxPoint(0, 0), wxSize(400, 400));
    frame->Show();
    vesk::test::pumpEvents([&] { return frame->IsShownOnScreen(); }, 3000, true);
    {
        P<gui::win32::CWrappedWindow> wrapped = gui::win32::makeWrappedWindow(frame);
        P<webbrowser::IWebBrowserWindow> browser = webbrowser::win32::createWebBrowserWindow(wrapped.get());
        browser->setRect(CRect{0, 0, 400, 400});
        auto events = create<CEvents>();
        // Registered before the load, so the name is known by the time the page's scripts run.
        browser->addExternalMethod(String("f"));
        browser->setExternalListener(events.get());
        browser->navigateAndWait(*create<CURI>(String::fromStdString(g_server->url("mouse.html"))), String());
        // The condition is never true, so this runs events for the full 300 ms and gives the
        // loaded page time to be ready for real input.
        vesk::test::pumpEvents([] { return false; }, 300, true);
        vesk::test::runOnDisplay(g_display, "xdotool mousemove 100 200 click 1");
        // ASSERT ends the test here when no event comes within 5 seconds, because the next lines
        // dereference it.
        ASSERT_TRUE(vesk::test::pumpEvents([&] { return bool(events->event); }, 5000, true));
        auto* mouse = dynamicCast<html::IHtmlMouseEvent>(events->event.get());
        ASSERT_TRUE(mouse);
        // Read outside the external call: the bridge refuses calls into the page while that is
        // being answered.
        EXPECT_EQ(mouse->getScreenPosition(), html::CPair(100, 200));
        auto* window = dynamic_cast<webbrowser::win32::CWebBrowserWindow*>(browser.get());
        const wxPoint origin = window->getHandler()->getView()->GetScreenPosition();
        // Client coordinates start at the view's corner: with an origin of (0, 20) the expected
        // value is (100, 180).
        EXPECT_EQ(mouse->getClientPosition(), html::CPair(100 - origin.x, 200 - origin.y));
        EXPECT_EQ(mouse->getButton(), 0);
        // The browser goes while the frame it was built on still exists.
        browser.reset();
    }
    frame->Destroy();
    // Destroying a top-level window is deferred in wxWidgets, so events must run once more for the
    // frame to go.
    vesk::test::pumpEvents([] { return false; }, 50, true);
}

// Counts the menu requests that arrive here. Returning TRUE keeps the menu closed, so it cannot
// swallow the next click.
gboolean reachMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer seen) {
    ++*static_cast<int*>(seen);
    return TRUE;  // shown no further
}

TEST(MouseEventTest, OptionEightSuppressesTheMenuOutsideTextFields) {
    if (g_display.empty()) GTEST_SKIP() << "no private display";
    if (!g_server) GTEST_SKIP() << "the page server did not start";
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) GTEST_SKIP() << "no WebKit";
    if (std::system("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "no xdotool";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "menu", wxPoint(0, 0), wxSize(400, 400));
    frame->Show();
    vesk::test::pumpEvents([&] { return frame->IsShownOnScreen(); }, 3000, true);
    {
        P<gui::win32::CWrappedWindow> wrapped = gui::win32::makeWrappedWindow(frame);
        P<webbrowser::IWebBrowserWindow> browser = webbrowser::win32::createWebBrowserWindow(wrapped.get());
        browser->setRect(CRect{0, 0, 400, 400});
        auto* window = dynamic_cast<webbrowser::win32::CWebBrowserWindow*>(browser.get());
        // Reached only when the browser's own handler lets the menu through.
        int reached = 0;
        // Connected after the default order: an earlier handler that returns TRUE ends the signal,
        // and the count stays as it was.
        g_signal_connect_after(window->getHandler()->getView()->GetNativeBackend(), "context-menu",
                               G_CALLBACK(reachMenu), &reached);
        browser->navigateAndWait(*create<CURI>(String::fromStdString(g_server->url("menu.html"))), String());
        vesk::test::pumpEvents([] { return false; }, 300, true);
        const wxPoint origin = window->getHandler()->getView()->GetScreenPosition();
        // Takes view coordinates and adds the view's origin, since xdotool works on the screen:
        // (50, 20) with an origin of (0, 20) clicks at (50, 40). A suppressed menu is known only
        // by waiting the full 1500 ms without a new count.
        auto rightClick = [&](int x, int y) {
            const int before = reached;
            vesk::test::runOnDisplay(g_display, "xdotool mousemove " + std::to_string(origin.x + x) + " " +
                                                    std::to_string(origin.y + y) + " click 3");
            vesk::test::pumpEvents([&] { return reached != before; }, 1500, true);
            return reached != before;
        };
        // The baseline: it proves that clicks arrive and are counted, without which the
        // EXPECT_FALSE below would mean nothing.
        EXPECT_TRUE(rightClick(100, 200)) << "without the option every menu shows";
        // Set with the page already loaded, so the option has to take effect without another
        // navigation.
        browser->setOptions(0x08);
        EXPECT_FALSE(rightClick(100, 200));
        EXPECT_TRUE(rightClick(50, 20)) << "a text field keeps its menu";
        browser.reset();
    }
    frame->Destroy();
    vesk::test::pumpEvents([] { return false; }, 50, true);
}

}  // namespace

// Order matters: InitGoogleTest parses the flags that are tested below, and the environment has to
// be set before GTK opens a display.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // xdotool works through X, so GTK must not choose another backend.
    setenv("GDK_BACKEND", "x11", 1);
    vesk::test::CPrivateDisplay display;
    // Merely listing the tests starts neither a display nor a server.
    if (!::testing::GTEST_FLAG(list_tests) && display.start()) {
        g_display = display.name();
        setenv("DISPLAY", g_display.c_str(), 1);
        // The authority file of the surrounding session does not belong to the private display.
        unsetenv("XAUTHORITY");
    }
    // Local to main like the display, so both outlive the tests, and the server, declared later,
    // is destroyed first.
    vesk::test::CPythonServer server;
    if (!::testing::GTEST_FLAG(list_tests) &&
        server.start(HTML_PYTHON, HTML_TEST_DATA "/serve_pages.py", {HTML_TEST_DATA "/pages"}))
        g_server = &server;
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("html_mouse_event_test"));
    return RUN_ALL_TESTS();
}
