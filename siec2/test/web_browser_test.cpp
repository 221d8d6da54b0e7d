// The sign-in browser on the test display: real WebKit pages served from 127.0.0.1.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/weakref.h>
#include <wx/webview.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "pump_support.h"
#include "python_server.h"
#include "siec2/WebBrowser.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/gui/WindowSystem.h"
#include "wx_test_support.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: WebKit keeps its caches and website data there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/siec2_web_browser_test.XXXXXX");

using namespace vesk;
using siec2::CWebBrowser;

namespace {

// Initialised before main runs, so the variable is set by the time GTK opens a display. The last
// argument replaces a value from the environment.
const int g_backend = setenv("GDK_BACKEND", "x11", 1);

// A predicate that is always false turns this into a plain wait, used below to show that something
// does not happen.
bool pumpUntil(const std::function<bool()>& done, int milliseconds = 15000) {
    return vesk::test::pumpEvents(done, milliseconds, /*processIdle=*/true);
}

// Set by main once the page server runs; while it is null the fixture skips its tests.
vesk::test::CPythonServer* g_server = nullptr;

// Writes each call down as one line, the kind and then the address or title, so that tests can
// check both presence and order.
class CLog : public CObject, public virtual siec2::IWebBrowserListener {
public:
    std::vector<std::string> events;
    std::string refuse;  // addresses containing it are cancelled
    void onTitleChange(const String& title) override { events.push_back("title " + title.toStdString()); }
    bool onBeforeNavigate(const IURI* address) override {
        const std::string text = address->toString().toStdString();
        // Logged before the decision, so that a refused navigation still shows up as asked.
        events.push_back("before " + text);
        // The empty case needs its own test: searching for an empty string succeeds at position 0
        // and would cancel every navigation.
        return refuse.empty() || text.find(refuse) == std::string::npos;
    }
    void onNavigateComplete(const IURI* address) override {
        events.push_back("navigated " + address->toString().toStdString());
    }
    void onDocumentComplete(const IURI* address) override {
        events.push_back("document " + address->toString().toStdString());
    }
    void onProgressChange(int64_t, int64_t) override { events.push_back("progress"); }
    void onStatusTextChange(const String&) override {}
    bool has(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    // Finds a part in events of any kind, where has wants the whole line.
    bool mentions(const std::string& part) const {
        for (const auto& e : events)
            if (e.find(part) != std::string::npos) return true;
        return false;
    }
};

// Frames waiting for their deletion are left out, so that a browser closed just before does not
// disturb the count.
int shownFrames() {
    int count = 0;
    for (wxWindow* window : wxTopLevelWindows)
        if (window->IsShown() && !window->IsBeingDeleted()) ++count;
    return count;
}

class WebBrowserTest : public ::testing::Test {
protected:
    // A machine without display, WebKit or page server skips these tests instead of failing them.
    void SetUp() override {
        if (!getGlobal<gui::IWindowSystem>()) GTEST_SKIP() << "no window system";
        if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) GTEST_SKIP() << "no WebKit";
        if (!g_server) GTEST_SKIP() << "the page server did not start";
    }

    // A browser showing the first page, its events logged.
    P<CWebBrowser> openFirst(CLog& log) {
        // Opened without an owner. The log sits on the caller's stack and has to outlive the
        // browser, so the tests declare it first.
        P<CWebBrowser> browser = siec2::createWebBrowser(0);
        browser->addListener(&log);
        browser->navigate(create<CURI>(String::fromStdString(g_server->url("first.html"))).get());
        EXPECT_TRUE(pumpUntil([&] { return log.has("document " + g_server->url("first.html")); }));
        return browser;
    }

    std::string currentUrl(CWebBrowser* browser) { return std::string(browser->getView()->GetCurrentURL().utf8_str()); }
};

// Outside the fixture because both functions are static and need neither a window nor a page, so
// it also runs where the others are skipped.
TEST(WebBrowserRules, AddressFilterAndCaptions) {
    const struct {
        const char* address;
        bool allowed;
    } addresses[] = {{"http://example.org/", true}, {"HTTPS://example.org/a", true}, {"about:blank", true},
                     {"res://shdoclc.dll/x.htm", false}, {"file:///etc/passwd", false},
                     {"javascript:alert(1)", false}, {"", false}, {"no-scheme", false}, {":x", false},
                     {"ht tp://x", false}};
    for (const auto& row : addresses)
        EXPECT_EQ(CWebBrowser::isAllowedAddress(String::fromStdString(row.address)), row.allowed) << row.address;

    // Covers the edges: progress at the maximum, a negative one and a maximum of 0 give the bare
    // title, and 1 of 3 is cut to 33.
    const struct {
        int64_t maximum, progress;
        const char* caption;
    } captions[] = {{200, 50, "Page - [25]"}, {200, 200, "Page"}, {200, -1, "Page"}, {100, 99, "Page - [99]"},
                    {0, 0, "Page"},          {3, 1, "Page - [33]"}};
    for (const auto& row : captions)
        EXPECT_EQ(CWebBrowser::progressCaption(String("Page"), row.maximum, row.progress).toStdString(), row.caption)
            << row.maximum << " " << row.progress;
}

TEST_F(WebBrowserTest, APageReportsItsNavigationTitleAndProgress) {
    CLog log;
    P<CWebBrowser> browser = openFirst(log);
    const std::string first = g_server->url("first.html");
    EXPECT_TRUE(browser->getFrameWindow()->isVisible());
    // Waited for separately, since openFirst waits for the document event alone.
    ASSERT_TRUE(pumpUntil([&] { return log.has("title First page"); }));
    // Asked first, then told in order.
    auto at = [&](const std::string& e) { return std::find(log.events.begin(), log.events.end(), e) - log.events.begin(); };
    // An event that never came gets the index past the end, so a missing "before" or "navigated"
    // fails the comparison too.
    EXPECT_LT(at("before " + first), at("navigated " + first));
    EXPECT_LT(at("navigated " + first), at("document " + first));
    // Progress goes to the caption, not to the listeners; once loaded the caption is the bare title.
    EXPECT_FALSE(log.has("progress"));
    // Polled because the caption may still carry a percentage when the title arrives.
    EXPECT_TRUE(pumpUntil([&] { return browser->getFrameWindow()->getText().toStdString() == "First page"; }))
        << browser->getFrameWindow()->getText().toStdString();
    EXPECT_EQ(browser->getTitle().toStdString(), "First page");
}

TEST_F(WebBrowserTest, OtherSchemesAreNeitherOfferedNorLoaded) {
    CLog log;
    P<CWebBrowser> browser = openFirst(log);
    // Drops the first page's events, so that whatever is found below comes from the two clicks.
    log.events.clear();
    browser->getView()->RunScript("document.getElementById('res').click(); document.getElementById('file').click();");
    // Nothing signals that a load did not happen, so the full time is waited out.
    pumpUntil([] { return false; }, 1500);
    EXPECT_FALSE(log.mentions("res:")) << log.events.size();
    EXPECT_FALSE(log.mentions("file:"));
    EXPECT_EQ(currentUrl(browser.get()), g_server->url("first.html"));
}

TEST_F(WebBrowserTest, AListenerCancelsANavigationAndLaterListenersAreNotAsked) {
    CLog log, later;
    P<CWebBrowser> browser = openFirst(log);
    // Added second and therefore notified second, after log has already refused.
    browser->addListener(&later);
    // Set only now, as the first page had to load unhindered.
    log.refuse = "second.html";
    browser->getView()->RunScript("document.getElementById('second').click();");
    ASSERT_TRUE(pumpUntil([&] { return log.has("before " + g_server->url("second.html")); }));
    pumpUntil([] { return false; }, 1000);
    EXPECT_FALSE(later.mentions("second.html"));
    EXPECT_FALSE(log.has("document " + g_server->url("second.html")));
    EXPECT_EQ(currentUrl(browser.get()), g_server->url("first.html"));
    // The server's own log shows that the refusal came before any request was sent.
    EXPECT_EQ(g_server->readFile("log").find("/second.html"), std::string::npos);
}

TEST_F(WebBrowserTest, NewWindowsOpenInTheSameView) {
    // A link with a target and a script's window.open.
    for (const char* script : {"document.getElementById('blank').click();", "window.open('second.html', 'x');"}) {
        // Each script gets a fresh browser and log, since both runs end on the same page and an
        // old event would satisfy the wait.
        CLog log;
        P<CWebBrowser> browser = openFirst(log);
        // Counted with the browser's own frame already shown, so any extra window would raise the
        // number.
        const int frames = shownFrames();
        browser->getView()->RunScript(script);
        ASSERT_TRUE(pumpUntil([&] { return log.has("document " + g_server->url("second.html")); })) << script;
        EXPECT_EQ(shownFrames(), frames) << script;
        EXPECT_EQ(currentUrl(browser.get()), g_server->url("second.html")) << script;
    }
}

TEST_F(WebBrowserTest, TheOwnerIsDisabledWhileTheBrowserLivesAndTheFrameGoesWithIt) {
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    owner->Show();
    // Becomes null when wx deletes the frame, which makes the deletion visible to the test.
    wxWeakRef<wxWindow> native;
    {
        P<CWebBrowser> browser = siec2::createWebBrowser(reinterpret_cast<intptr_t>(owner));
        native = browser->getView()->GetParent();
        ASSERT_TRUE(native);
        EXPECT_EQ(native->GetParent(), owner);
        EXPECT_FALSE(owner->IsEnabled());
    }
    // Enabled at once when the last reference goes, while the native frame is deleted later from
    // the event loop and has to be waited for.
    EXPECT_TRUE(owner->IsEnabled());
    EXPECT_TRUE(pumpUntil([&] { return !native; }));
    // Without an owner nothing is disabled.
    {
        P<CWebBrowser> browser = siec2::createWebBrowser(0);
        native = browser->getView()->GetParent();
        // The owner frame still exists but was not handed over, so it must stay enabled.
        EXPECT_TRUE(owner->IsEnabled());
        EXPECT_EQ(native->GetParent(), nullptr);
    }
    EXPECT_TRUE(pumpUntil([&] { return !native; }));
    owner->Destroy();
    // Destroy only marks the owner frame for deletion; this short run of the loop lets it happen.
    pumpUntil([] { return false; }, 100);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Lives on main's stack until the tests have run, so g_server stays valid throughout. A run
    // that only lists the tests does not start it.
    vesk::test::CPythonServer server;
    // The server logs the paths it is asked for in its own folder.
    if (!::testing::GTEST_FLAG(list_tests) &&
        server.start(SIEC2_PYTHON, SIEC2_TEST_DATA "/serve_pages.py", {SIEC2_TEST_DATA "/pages"}))
        g_server = &server;
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("siec2_web_browser_test"));
    return RUN_ALL_TESTS();
}
