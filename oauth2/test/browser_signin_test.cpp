// Signing in for real: the OAuth client drives the sign-in browser (WebKit) against a fake provider on
// 127.0.0.1; a second server stands at the redirect address to show that nothing reaches it.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/webview.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "oauth2/BrowserSignIn.h"
#include "oauth2/OAuth2.h"
#include "pump_support.h"
#include "python_server.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/JsonValueStore.h"
#include "vesk/System.h"
#include "vesk/gui/WindowSystem.h"
#include "wx_test_support.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: WebKit keeps its caches and website data there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/oauth2_browser_signin_test.XXXXXX");

using namespace vesk;

namespace {

// The variable exists for the call in its initializer, which runs before main and so before GTK
// opens a display and reads the setting.
const int g_backend = setenv("GDK_BACKEND", "x11", 1);
// Points to a local of main that outlives the test run; null when the server was not started, and
// then the tests skip.
vesk::test::CPythonServer* g_provider = nullptr;

String S(const std::string& text) { return String::fromStdString(text); }

// Closes the sign-in window as its user would, once the page is shown.
class CCloser : public CObject, public virtual IAction {
public:
    // Does nothing when no window bears this label, so it may be posted too early or too often.
    void execute() override {
        for (wxWindow* window : wxTopLevelWindows)
            if (window->GetLabel() == "Sign in") window->Close();
    }
};

class BrowserSignInTest : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, which is why client() can use g_provider
    // unchecked.
    void SetUp() override {
        if (!getGlobal<gui::IWindowSystem>()) GTEST_SKIP() << "no window system";
        if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) GTEST_SKIP() << "no WebKit";
        if (!g_provider) GTEST_SKIP() << "the fake provider did not start";
    }

    // The mode ends the endpoint's path, as in o/oauth2/auth/token, and is all that differs
    // between clients. They share the cache of their test, but the environment has no protector,
    // so no token is written and each new client goes through the browser.
    P<oauth2::COAuth2> client(const std::string& mode) {
        auto server = create<CURI>(S(g_provider->url("")));
        auto endpoint = create<CURI>(S(g_provider->url("o/oauth2/auth/" + mode)));
        auto redirect = create<CURI>(S(g_provider->url("success.php", 1)));
        oauth2::SOAuthEnvironment environment;
        environment.browser = create<oauth2::CBrowserSignIn>(0);
        environment.cache = m_cache;
        auto oauth = create<oauth2::COAuth2>(server.get(), endpoint.get(), redirect.get(), S("client"), S("secret"),
                                             S(""), S("{B94AE378-C8B3-418E-BDFD-F0CEDB1908B0}"), environment);
        oauth->setBrowserSize(640, 480);
        return oauth;
    }

    int64_t nowMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    // What reached the redirect address, a line each.
    std::string redirectHits() { return g_provider->readFile("hits"); }

    // GoogleTest builds a fresh fixture for each test, so every test starts with an empty cache.
    P<IValueStore> m_cache = P<IValueStore>(create<CJsonValueStore>(create<CVariantMap>(), 3));
};

TEST_F(BrowserSignInTest, TheTokenArrivesAndTheRedirectIsNeverLoaded) {
    for (const char* mode : {"token", "scripted"}) {
        P<oauth2::COAuth2> oauth = client(mode);
        // The answer arrives between this moment and the check below, so its expiry has to lie
        // between the two times plus 600 seconds. With a start at 1000000 and an answer at
        // 1000400, an expiry of 1600400 passes and one still counted in seconds would fail.
        const int64_t before = nowMs();
        ASSERT_TRUE(oauth->authorize(1)) << mode;
        EXPECT_EQ(oauth->getAccessToken().toStdString(), mode == std::string("token") ? "tok123" : "tok000");
        if (mode == std::string("token")) {
            EXPECT_GE(oauth->getExpiry(), before + 600 * 1000);
            EXPECT_LE(oauth->getExpiry(), nowMs() + 600 * 1000);
        }
    }
    EXPECT_EQ(redirectHits(), "");
    // The browser window went with the sign-in.
    EXPECT_TRUE(vesk::test::pumpEvents([] {
        // The window may vanish only after authorize has returned, so events are pumped until no
        // top-level window is shown, for up to five seconds.
        for (wxWindow* window : wxTopLevelWindows)
            if (window->IsShown()) return false;
        return true;
    }, 5000, true));
}

TEST_F(BrowserSignInTest, AnswersWithoutExpiryOrWithAnotherStateOrAnError) {
    P<oauth2::COAuth2> oauth = client("noexpiry");
    const int64_t before = nowMs();
    ASSERT_TRUE(oauth->authorize(1));
    // An answer without a lifetime counts as valid for an hour, 3600000 milliseconds.
    EXPECT_GE(oauth->getExpiry(), before + 3600 * 1000);
    EXPECT_LE(oauth->getExpiry(), nowMs() + 3600 * 1000);

    EXPECT_THROW(client("wrongstate")->authorize(1), oauth2::COAuthException);
    // Caught by hand because text and type are both checked; the type is the general one with the
    // provider's error code appended.
    try {
        client("denied")->authorize(1);
        ADD_FAILURE() << "no error";
    } catch (const oauth2::COAuthException& error) {
        EXPECT_EQ(error.getText().toStdString(), "The resource owner or authorization server denied the request.");
        EXPECT_EQ(error.getType().toStdString(), "oauth2.exception.access_denied");
    }
    EXPECT_EQ(redirectHits(), "");
}

TEST_F(BrowserSignInTest, ClosingTheWindowEndsTheSignInOnly) {
    P<oauth2::COAuth2> oauth = client("page");
    P<ISystem> system = getGlobal<ISystem>();
    std::atomic<bool> stop{false};
    // authorize blocks this thread until the window is gone, so the closing has to be started from
    // another one. When the window opens is unknown, hence a new attempt every 200 milliseconds;
    // the action is posted because windows belong to the GUI thread.
    std::thread closer([&] {
        while (!stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            system->postAction(create<CCloser>().get());
        }
    });
    const bool signedIn = oauth->authorize(1);
    // Has to come before the join, which would otherwise wait forever.
    stop = true;
    closer.join();
    EXPECT_FALSE(signedIn);
    EXPECT_TRUE(oauth->getAccessToken().isNull());
    EXPECT_FALSE(m_cache->hasValue(S("acctok")));
    // The sign-in window may be the only one open; closing it must not be taken for the end of the
    // program.
    EXPECT_FALSE(system->isQuitRequested());
}

TEST_F(BrowserSignInTest, AWorkersSignInShowsTheWindowOnTheGuiThread) {
    P<oauth2::COAuth2> oauth = client("token");
    std::atomic<bool> done{false};
    bool signedIn = false;
    std::string failure;
    std::thread worker([&] {
        // An exception that left the thread function would terminate the whole process, so its
        // text is carried out and shown with the failed check.
        try {
            signedIn = oauth->authorize(1);
        } catch (const CException& error) {
            failure = error.getText().toStdString();
        }
        done = true;
    });
    // This thread has to keep handling events while the worker waits for its window; joining at
    // once would leave both waiting. The plain variables are read only after the join, which makes
    // the worker's writes visible.
    EXPECT_TRUE(vesk::test::pumpEvents([&] { return done.load(); }, 30000, true));
    worker.join();
    EXPECT_TRUE(signedIn) << failure;
    EXPECT_EQ(oauth->getAccessToken().toStdString(), "tok123");
}

// Last: the system's message loop ends for good.
TEST_F(BrowserSignInTest, ASignInInsideTheProgramsLoopPumpsThatLoop) {
    P<oauth2::COAuth2> oauth = client("token");
    P<ISystem> system = getGlobal<ISystem>();
    bool signedIn = false;
    class CSignIn : public CObject, public virtual IAction {
    public:
        // Raw pointers and a reference to locals of the test are enough, since the loop that runs
        // the action returns before they go.
        CSignIn(oauth2::COAuth2* oauth, ISystem* system, bool& result) : m_oauth(oauth), m_system(system), m_result(result) {}
        void execute() override {
            m_result = m_oauth->authorize(1);
            m_system->notifyQuit();
        }

    private:
        oauth2::COAuth2* m_oauth;
        ISystem* m_system;
        bool& m_result;
    };
    std::atomic<bool> returned{false};
    // Ends the loop after 300 waits of 100 milliseconds, about 30 seconds, so that a sign-in that
    // hangs in its loop fails the checks below and does not block the run.
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!returned) system->notifyQuit();
    });
    system->postAction(create<CSignIn>(oauth.get(), system.get(), signedIn).get());
    system->runMessageLoop();
    returned = true;
    watchdog.join();
    EXPECT_TRUE(signedIn);
    EXPECT_EQ(oauth->getAccessToken().toStdString(), "tok123");
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vesk::test::CPythonServer provider;
    // Listing the tests needs no server. The flag is known only after InitGoogleTest has read the
    // arguments.
    if (!::testing::GTEST_FLAG(list_tests) && provider.start(OAUTH2_PYTHON, OAUTH2_TEST_DATA "/fake_provider.py"))
        g_provider = &provider;
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("oauth2_browser_signin_test"));
    return RUN_ALL_TESTS();
}
