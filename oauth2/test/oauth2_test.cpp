// The OAuth client with a fake sign-in browser, a cache in memory and a fake protection of the token.
#include <gtest/gtest.h>

#include <regex>

#include "oauth2/OAuth2.h"
#include "vesk/JsonValueStore.h"
#include "vesk/Variant.h"

namespace {

vesk::String S(const std::string& text) { return vesk::String::fromStdString(text); }

// Answers every sign-in with the given redirect, the request's state put in for "$STATE".
class CFakeBrowser : public vesk::CObject, public virtual oauth2::ISignInBrowser {
public:
    // The answer is built from the request just received, so the state fits whatever random value
    // the client chose. closed is written on each call, and a true value goes together with an
    // empty answer.
    vesk::String signIn(const vesk::IURI& request, const vesk::String& prefix, int width, int height,
                        bool& closed) override {
        // The tests read this counter to tell a token taken from the cache from one that needed a
        // new sign-in.
        ++shown;
        requested = request.toString().toStdString();
        std::smatch match;
        std::string state = std::regex_search(requested, match, std::regex("state=([0-9a-f]+)")) ? match[1].str() : "";
        closed = close;
        // The dollar sign is escaped because a bare one would match the end of the text. A
        // redirect without $STATE passes through unchanged, which is how a test sends a wrong
        // state or none.
        std::string answer = std::regex_replace(redirect, std::regex("\\$STATE"), state);
        return close ? vesk::String::makeEmpty() : S(answer);
    }
    std::string redirect, requested;
    bool close = false;
    int shown = 0;
};

class CFakeProtector : public vesk::CObject, public virtual oauth2::ITokenProtector {
public:
    std::string protect(const std::string& plain) override {
        std::string sealed = plain;
        for (char& c : sealed) c ^= 0x5a;
        return "sealed:" + sealed;
    }
    bool unprotect(const std::string& sealed, std::string& plain) override {
        // rfind with position 0 looks at the start alone, so this is a prefix test. On false,
        // plain keeps its old value. The 7 below is the length of "sealed:".
        if (sealed.rfind("sealed:", 0) != 0) return false;
        plain = sealed.substr(7);
        for (char& c : plain) c ^= 0x5a;
        return true;
    }
};

class OAuth2Test : public ::testing::Test {
protected:
    // Each call makes a new client on the fixture's shared browser, cache and protector, so
    // calling it twice acts like two runs of a program with one cache. The clock lambda reads
    // m_now when it is called, so a test can move time under a client that already exists.
    vesk::P<oauth2::COAuth2> client() {
        oauth2::SOAuthEnvironment environment{m_browser, m_cache, m_protector, [this] { return m_now; }, nullptr};
        auto endpoint = vesk::create<vesk::CURI>(S("https://accounts.example.org/o/oauth2/auth"));
        auto redirect = vesk::create<vesk::CURI>(S("http://127.0.0.1/success.php"));
        auto made = vesk::create<oauth2::COAuth2>(nullptr, endpoint.get(), redirect.get(), S("my id"), S("secret"),
                                                  vesk::String::makeEmpty(), S("{B94AE378}"), environment);
        made->setBrowserSize(1025, 630);
        return made;
    }
    std::string cached(const char* name) { return m_cache->getString(S(name), S("<none>")).toStdString(); }

    vesk::P<CFakeBrowser> m_browser = vesk::create<CFakeBrowser>();
    vesk::P<vesk::IValueStore> m_cache =
        vesk::P<vesk::IValueStore>(vesk::create<vesk::CJsonValueStore>(vesk::create<vesk::CVariantMap>(), 3));
    vesk::P<oauth2::ITokenProtector> m_protector = vesk::P<oauth2::ITokenProtector>(vesk::create<CFakeProtector>());
    // Milliseconds, while expires_in in a redirect counts seconds; hence the factor 1000 in the
    // tests.
    int64_t m_now = 1700000000000;
};

}  // namespace

TEST_F(OAuth2Test, ImplicitGrantTakesTheTokenFromTheRedirect) {
    m_browser->redirect = "http://127.0.0.1/success.php#access_token=tok%2Fen&token_type=Bearer&state=$STATE";
    auto signIn = client();
    EXPECT_TRUE(signIn->authorize(1));
    // regex_match has to cover the whole address, so an added parameter, another order or a
    // missing escape fails, and the client secret can't slip in. The state must be 32 lowercase
    // hex digits, which the fake browser's pattern can pick out.
    EXPECT_TRUE(std::regex_match(m_browser->requested,
                                 std::regex("https://accounts\\.example\\.org/o/oauth2/auth\\?response_type=token&"
                                            "client_id=my%20id&redirect_uri=http%3A%2F%2F127\\.0\\.0\\.1%2F"
                                            "success\\.php&state=[0-9a-f]{32}")))
        << m_browser->requested;
    EXPECT_EQ(signIn->getAccessToken().toStdString(), "tok/en");
    // The redirect names no lifetime, so one hour is expected: 1700000000000 + 3600000 =
    // 1700003600000.
    EXPECT_EQ(signIn->getExpiry(), m_now + 3600 * 1000);
    // The cache never holds the token's text.
    EXPECT_EQ(cached("acctok").find("tok"), std::string::npos);
    EXPECT_EQ(m_cache->getInt64(S("expire"), 0), m_now + 3600 * 1000);

    // A second client finds the token: no browser.
    auto again = client();
    EXPECT_TRUE(again->authorize(1));
    EXPECT_EQ(m_browser->shown, 1);
    EXPECT_EQ(again->getAccessToken().toStdString(), "tok/en");
}

TEST_F(OAuth2Test, ExpiryEqualToNowCountsOneMillisecondOlderNot) {
    m_browser->redirect = "http://127.0.0.1/success.php#access_token=t&token_type=Bearer&expires_in=10&state=$STATE";
    ASSERT_TRUE(client()->authorize(1));
    // Now equals the expiry exactly: 1700000000000 + 10000 = 1700000010000. The token still counts
    // here and stops counting one millisecond later.
    m_now += 10 * 1000;
    // This client has never signed in, so its token can only come from the cache.
    EXPECT_EQ(client()->getAccessToken().toStdString(), "t");
    EXPECT_TRUE(client()->authorize(1));
    EXPECT_EQ(m_browser->shown, 1);
    m_now += 1;
    auto late = client();
    EXPECT_TRUE(late->getAccessToken().isNull());
    EXPECT_TRUE(late->authorize(1));
    EXPECT_EQ(m_browser->shown, 2);
}

TEST_F(OAuth2Test, RefusedAnswers) {
    // Errors are accepted in the query and in the fragment, and are reported even without a state.
    // The type keeps the code's spelling, while the message is found regardless of case. A
    // description replaces the standard message, with + read as a space, and an unknown code gives
    // an empty message.
    struct {
        const char* redirect;
        const char* message;
        const char* type;
    } cases[] = {
        {"http://127.0.0.1/success.php?error=access_denied", "The resource owner or authorization server denied the request.",
         "oauth2.exception.access_denied"},
        {"http://127.0.0.1/success.php?error=ACCESS_DENIED", "The resource owner or authorization server denied the request.",
         "oauth2.exception.ACCESS_DENIED"},
        {"http://127.0.0.1/success.php#error=invalid_scope&error_description=Nope+here", "Nope here",
         "oauth2.exception.invalid_scope"},
        {"http://127.0.0.1/success.php?error=strange", "", "oauth2.exception.strange"},
        {"http://127.0.0.1/success.php#access_token=t&token_type=Bearer&state=0000", "The sign-in answer does not belong to this sign-in",
         "oauth2.exception"},
        {"http://127.0.0.1/success.php#access_token=t&token_type=Bearer", "The sign-in answer does not belong to this sign-in",
         "oauth2.exception"},
        {"http://127.0.0.1/success.php", "Error parsing response", "oauth2.exception"},
        {"http://127.0.0.1/success.php#token_type=Bearer&state=$STATE", "Missing access token in response", "oauth2.exception"},
        {"http://127.0.0.1/success.php#access_token=t&state=$STATE", "Missing access type in response", "oauth2.exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.redirect);
        m_browser->redirect = c.redirect;
        try {
            client()->authorize(1);
            // Reached only when authorize returns normally. The failure is recorded without
            // leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const oauth2::COAuthException& e) {
            EXPECT_EQ(e.getText().toStdString(), c.message);
            EXPECT_EQ(e.getType().toStdString(), c.type);
        }
        // The cases share one cache, so a token stored by a refused answer would also show in the
        // cases after it.
        EXPECT_EQ(cached("acctok"), "<none>");
    }
    // Grant 0 asks for a code; it must throw although the redirect carries one.
    m_browser->redirect = "http://127.0.0.1/success.php?code=abc";
    try {
        client()->authorize(0);
        ADD_FAILURE() << "no error";
    } catch (const oauth2::COAuthException& e) {
        EXPECT_STREQ(e.what(), "Response type not implemented (code)");
    }
}

TEST_F(OAuth2Test, OtherGrantsRaiseWithoutABrowser) {
    const std::pair<int, const char*> grants[] = {
        {2, "Authorization grant not supported (Resource-Owner-Password-Credentials)"},
        {3, "Authorization grant not supported (Client-Credentials)"},
        {7, "Unknown authorization grant (7)"}};
    for (const auto& [grant, message] : grants) {
        try {
            client()->authorize(grant);
            ADD_FAILURE() << grant;
        } catch (const oauth2::COAuthException& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    // One counter covers the three grants, so a window opened for any of them would show here.
    EXPECT_EQ(m_browser->shown, 0);
}

TEST_F(OAuth2Test, ClosingTheWindowLeavesTheCache) {
    m_browser->close = true;
    // Closing the window is an ordinary outcome: authorize returns false and doesn't throw.
    EXPECT_FALSE(client()->authorize(1));
    EXPECT_EQ(cached("acctok"), "<none>");
    EXPECT_FALSE(m_cache->hasValue(S("expire")));
}

TEST_F(OAuth2Test, ForgetTokenEmptiesTheCacheAndTheNextSignInShowsTheBrowser) {
    m_browser->redirect = "http://127.0.0.1/success.php#access_token=t&token_type=Bearer&state=$STATE";
    auto signIn = client();
    ASSERT_TRUE(signIn->authorize(1));
    signIn->forgetToken();
    // The keys stay in the cache with a null text, since an absent key would give the default "x".
    // The two times become -1 in the same way.
    EXPECT_TRUE(m_cache->getString(S("acctok"), S("x")).isNull());
    EXPECT_TRUE(m_cache->getString(S("accsec"), S("x")).isNull());
    EXPECT_EQ(m_cache->getInt64(S("created"), 0), -1);
    EXPECT_EQ(m_cache->getInt64(S("expire"), 0), -1);
    EXPECT_TRUE(signIn->getAccessToken().isNull());
    // Neither this client nor a new one answers from the forgotten token.
    EXPECT_TRUE(signIn->authorize(1));
    // The same client has to ask again, so its own copy of the token is gone as well as the cached
    // one. The new token is cached, which is why the next client leaves the count at 2.
    EXPECT_EQ(m_browser->shown, 2);
    EXPECT_TRUE(client()->authorize(1));
    EXPECT_EQ(m_browser->shown, 2);
}

TEST_F(OAuth2Test, WithoutProtectionNothingIsWritten) {
    // Must come before client(), which hands over the protector as it is at that moment.
    m_protector = nullptr;
    m_browser->redirect = "http://127.0.0.1/success.php#access_token=t&token_type=Bearer&state=$STATE";
    auto signIn = client();
    EXPECT_TRUE(signIn->authorize(1));
    // The token lives on in this client's memory; the next client finds nothing cached and shows
    // the browser a second time.
    EXPECT_EQ(signIn->getAccessToken().toStdString(), "t");
    EXPECT_FALSE(m_cache->hasValue(S("acctok")));
    EXPECT_TRUE(client()->authorize(1));
    EXPECT_EQ(m_browser->shown, 2);
}
