// The browser dialog on a private display at 120 DPI, with pages served from 127.0.0.1.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <wx/button.h>
#include <wx/timer.h>
#include <wx/webview.h>

#include <functional>
#include <string>

#include "common/dialog/wx/Webbrowser.h"
#include "private_display.h"
#include "pump_support.h"
#include "python_server.h"
#include "skin_test_support.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/gui/WindowSystem.h"
#include "webbrowser/win32/WebBrowserWindow.h"
#include "wx_test_support.h"
#include "wxutil/Utils.h"
#include "xwd_support.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: WebKit keeps its caches and website data there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/common_webbrowser_dialog_test.XXXXXX");

using namespace vesk;
using common::dialog::wx::CwxWebbrowser;

namespace {

// Null until main has started the server; SetUp then skips the tests. It points to a local of
// main, which lives until the tests have run.
vesk::test::CPythonServer* g_server = nullptr;

// Ends a theme page's dialog with 5100 when a theme file is asked for, as the program's listener does.
class CThemeChoice : public CObject, public virtual webbrowser::IWebBrowserListener {
public:
    // Set by the test before the dialog is shown; onBeforeNavigate uses it unchecked.
    CwxWebbrowser* dialog = nullptr;
    std::string chosen;
    bool onNavigateError(const IURI*, int32_t, const String&) override { return true; }
    void onTitleChange(const String&) override {}
    bool onBeforeNavigate(const IURI* address) override {
        const std::string text = address->toString().toStdString();
        // The length is tested first: for a shorter text, size() - 6 would wrap round and substr
        // would throw. Other addresses are let through.
        if (text.size() < 6 || text.substr(text.size() - 6) != ".theme") return true;
        chosen = text;
        // The code ends the modal loop and comes back as the result of showUrl. Returning false
        // then stops the navigation itself.
        dialog->EndModal(5100);
        return false;
    }
    bool onNewWindow(const IURI*) override { return false; }
    void onDocumentComplete(const IURI*) override {}
    void onProgressChange(int64_t, int64_t) override {}
    void onStatusTextChange(const String&) override {}
};

// Runs the check once the modal loop is running.
class CWhileModal : public wxTimer {
public:
    // Create it before showUrl, which blocks until the dialog ends. It first looks after 200 ms,
    // then every 50 ms until the dialog is modal and shown.
    CWhileModal(wxDialog*& dialog, std::function<void()> check) : m_dialog(dialog), m_check(std::move(check)) {
        StartOnce(200);
    }
    void Notify() override {
        // The timer is one-shot and is restarted only in the other branch, so the check runs once.
        // A check has to end the dialog, or showUrl does not return.
        if (m_dialog && m_dialog->IsModal() && m_dialog->IsShown())
            m_check();
        else
            StartOnce(50);
    }

private:
    wxDialog*& m_dialog;
    std::function<void()> m_check;
};

class BrowserDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves dialog null, which TearDown allows for.
        if (!getGlobal<gui::IWindowSystem>()) GTEST_SKIP() << "no window system";
        if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) GTEST_SKIP() << "no WebKit";
        if (!g_server) GTEST_SKIP() << "the page server did not start";
        dialog = new CwxWebbrowser(nullptr, "Themes");
        modal = dialog;
    }
    void TearDown() override {
        if (dialog) dialog->Destroy();
        // The condition is never true, so this pumps for its 100 ms and lets the deferred deletion
        // of the dialog take place.
        vesk::test::pumpEvents([] { return false; }, 100, true);
    }
    P<IURI> page(const std::string& path) { return create<CURI>(String::fromStdString(g_server->url(path))); }
    // Reads the title of the loaded page, which is how the page's script reports back. Without a
    // document it is "(none)".
    std::string title() {
        P<html::IHtmlDocument> document = dialog->getBrowserWindow()->getDocument();
        return document ? document->getTitle().toStdString() : std::string("(none)");
    }
    // Sends a click to the close button's own handler, from where it travels up to the dialog like
    // a real one.
    void close() {
        wxCommandEvent click(wxEVT_BUTTON, dialog->m_closeButton->GetId());
        click.SetEventObject(dialog->m_closeButton);
        dialog->m_closeButton->GetEventHandler()->ProcessEvent(click);
    }

    CwxWebbrowser* dialog = nullptr;
    // The same dialog as a wxDialog pointer: CWhileModal holds a reference to a wxDialog*, which
    // cannot bind to the derived pointer above.
    wxDialog* modal = nullptr;
};

TEST_F(BrowserDialogTest, LayoutScalesByTheScreensDpi) {
    // The sizes expected below hold only at this DPI, so a wrong display setup stops the test
    // here.
    ASSERT_EQ(wxutil::scaleByDPI(96), 120) << "the display runs at 120 DPI";
    wxSize size;
    std::string seen;
    CWhileModal check(modal, [&] {
        size = dialog->GetSize();
        seen = title();
        dialog->EndModal(1);
    });
    EXPECT_EQ(dialog->showUrl(*page("layout.html?800,600"), nullptr, nullptr), 1);
    // The page asks for 800 by 600 at 96 DPI: 800 * 120 / 96 = 1000 and 600 * 120 / 96 = 750.
    EXPECT_EQ(size, wxSize(1000, 750));
    EXPECT_EQ(seen, "undefined|translate");
}

TEST_F(BrowserDialogTest, BadLayoutsChangeNothing) {
    // The size the dialog shows with when its page asks for nothing.
    wxSize before;
    {
        // The surrounding block destroys this timer before the loop below makes its own for the
        // same dialog.
        CWhileModal check(modal, [&] {
            before = dialog->GetSize();
            dialog->EndModal(1);
        });
        dialog->showUrl(*page("layout.html"), nullptr, nullptr);
    }
    // A zero width, a missing height, one number too many, and negative sizes.
    for (const char* ask : {"0,600", "800", "800,600,1", "-5,-5"}) {
        std::string seen;
        wxSize after;
        CWhileModal check(modal, [&] {
            seen = title();
            after = dialog->GetSize();
            dialog->EndModal(1);
        });
        dialog->showUrl(*page(std::string("layout.html?") + ask), nullptr, nullptr);
        EXPECT_EQ(after, before) << ask;
        // True for the requests that do not have exactly two numbers; the page's title tells them
        // apart from those with two unusable ones.
        const bool counted = std::string(ask) == "800" || std::string(ask) == "800,600,1";
        EXPECT_EQ(seen, counted ? "layout|translate" : "undefined|translate") << ask;
    }
}

TEST_F(BrowserDialogTest, LayoutIsClampedToTheWorkArea) {
    wxSize size;
    CWhileModal check(modal, [&] {
        size = dialog->GetSize();
        dialog->EndModal(1);
    });
    // Scaled by 120 / 96 this would be 5000 by 3750, so the work area has to limit it.
    dialog->showUrl(*page("layout.html?4000,3000"), nullptr, nullptr);
    const wxRect area = wxGetClientDisplayRect();
    EXPECT_LE(size.x, area.width);
    EXPECT_LE(size.y, area.height);
}

TEST_F(BrowserDialogTest, CloseEndsWithAbort) {
    CWhileModal check(modal, [&] { close(); });
    // Closing by the button gives 5115, distinct from the 5100 of a chosen theme.
    EXPECT_EQ(dialog->showUrl(*page("layout.html"), nullptr, nullptr), 5115);
}

TEST_F(BrowserDialogTest, AThemeLinkEndsWith5100) {
    auto listener = create<CThemeChoice>();
    listener->dialog = dialog;
    CWhileModal check(modal, [&] {
        auto* window = dynamic_cast<webbrowser::win32::CWebBrowserWindow*>(dialog->getBrowserWindow().get());
        // Clicks the link inside the page, so the navigation passes through the listener as a
        // user's click would.
        window->getHandler()->getView()->RunScript("document.getElementById('theme').click()");
    });
    EXPECT_EQ(dialog->showUrl(*page("layout.html"), nullptr, listener.get()), 5100);
    EXPECT_EQ(listener->chosen, g_server->url("files/winter.theme"));
    // The server's log has no such request: the listener refused the navigation before anything
    // was fetched.
    EXPECT_EQ(g_server->readFile("log").find("winter.theme"), std::string::npos);
}

TEST_F(BrowserDialogTest, MinimumSizeFollowsTheDpi) {
    // 640 by 480 scaled by 120 / 96 is 800 by 600; the smaller size set below is raised to that.
    EXPECT_EQ(dialog->GetMinSize(), wxSize(640 * 120 / 96, 480 * 120 / 96));
    dialog->SetSize(wxSize(300, 200));
    EXPECT_EQ(dialog->GetSize(), wxSize(800, 600));
}

TEST_F(BrowserDialogTest, ResizedThePageFillsThePanel) {
    wxSize panel, view;
    int green = 0, total = 0;
    CWhileModal check(modal, [&] {
        dialog->SetSize(wxSize(900, 760));
        auto* window = dynamic_cast<webbrowser::win32::CWebBrowserWindow*>(dialog->getBrowserWindow().get());
        // Under load the window manager and the page take their time: waits until the view has the
        // panel's new size, at most five seconds.
        const wxSize before = dialog->m_browserPanel->GetSize();
        // Asks for a changed panel as well as a matching view, since the two may still match at
        // the old size before the resize arrives.
        vesk::test::pumpEvents([&] {
            panel = dialog->m_browserPanel->GetSize();
            view = window->getHandler()->getView()->GetSize();
            return panel != before && view == panel;
        }, 5000, false);
        // Equal sizes do not mean the page has been drawn. This lets the events settle, and the
        // sizes are read again in case they changed meanwhile.
        vesk::test::pumpUntilQuiet(false);
        panel = dialog->m_browserPanel->GetSize();
        view = window->getHandler()->getView()->GetSize();
        // The screenshot is taken by X11 window id, which exists only with the x11 backend that
        // main selects.
        const unsigned long id = GDK_WINDOW_XID(gtk_widget_get_window(dialog->GetHandle()));
        vesk::test::CScreenshot shot = vesk::test::takeScreenshot(id);
        const wxPoint origin = dialog->m_browserPanel->GetPosition();
        // The corners of the panel, a few pixels in.
        for (const wxPoint& p : {wxPoint(4, 4), wxPoint(panel.x - 5, 4), wxPoint(4, panel.y - 5),
                                 wxPoint(panel.x - 5, panel.y - 5)}) {
            const int x = origin.x + p.x, y = origin.y + p.y;
            // Points outside the image are left out. Without a screenshot total stays 0 and the
            // colour check is skipped.
            if (x < shot.width && y < shot.height) {
                ++total;
                // Adds 1 for a pure green pixel and 0 for any other.
                green += shot.at(x, y) == 0x00ff00u;
            }
        }
        dialog->EndModal(1);
    });
    dialog->showUrl(*page("layout.html"), nullptr, nullptr);
    // Compared before the possible skip, so the sizes are checked even when no screenshot can be
    // taken.
    EXPECT_EQ(view, panel);
    if (total == 0) GTEST_SKIP() << "no screenshot (xwd missing)";
    EXPECT_EQ(green, total);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Has to be set before GTK opens its display. The DPI resource below is likewise merged before
    // wx starts and reads it.
    setenv("GDK_BACKEND", "x11", 1);
    vesk::test::CPrivateDisplay display;
    common::test::usePrivateDisplay(display);
    if (!display.name().empty())
        vesk::test::runOnDisplay(display.name(), "sh -c 'echo Xft.dpi: 120 | xrdb -nocpp -merge'");
    // A local of main, declared after the display and so stopped before it; both outlive the test
    // run.
    vesk::test::CPythonServer server;
    if (!::testing::GTEST_FLAG(list_tests) &&
        server.start(COMMON_PYTHON, COMMON_PAGE_SERVER, {COMMON_BROWSER_PAGES}))
        g_server = &server;
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("common_webbrowser_dialog_test"));
    return RUN_ALL_TESTS();
}
