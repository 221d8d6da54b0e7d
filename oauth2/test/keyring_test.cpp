// The token cache of the program: the registry store of a temporary home, the token sealed under a key
// that a keyring of the test's own keeps (with_keyring.sh gives it a D-Bus session).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "oauth2/OAuth2.h"
#include "oauth2/TokenProtector.h"
#include "vesk/GlobalObjFactory.h"

using namespace vesk;

namespace {

// Shared by the clients and the direct look into the cache, so that both reach the same entries.
const char* const kStoreKey = "{B94AE378-C8B3-418E-BDFD-F0CEDB1908B0}";
// Set by main before any test runs; the folder the registry store writes under.
std::string g_config;

String S(const std::string& text) { return String::fromStdString(text); }

// Answers every sign-in with the same token.
class CCountingBrowser : public CObject, public virtual oauth2::ISignInBrowser {
public:
    // Shows where a token came from: the count grows with a sign-in in the browser and stays when
    // the cache served.
    int calls = 0;
    String signIn(const IURI& request, const String& redirectPrefix, int, int, bool& closed) override {
        ++calls;
        closed = false;
        std::string text = request.toString().toStdString();
        // Takes everything after "state=" to the end of the address, so the state has to be the
        // last parameter. A request ending in "&state=abc" is answered with "&state=abc", which
        // the client accepts as its own.
        std::string state = text.substr(text.find("state=") + 6);
        return S(redirectPrefix.toStdString() + "#access_token=tok-secret-123&token_type=Bearer&state=" + state);
    }
};

// Every file the registry store wrote, as one text.
std::string storedFiles() {
    std::string all;
    // The order of the files is unspecified, which does not matter for a search for a piece of
    // text within one file.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(g_config))
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            all += text.str();
        }
    return all;
}

// The environment gets no cache, only the function that opens it, so these clients take the same
// way to the registry store as the program's. The browser is shared by the clients of a test, and
// its count runs on across them.
P<oauth2::COAuth2> client(CCountingBrowser* browser, const P<oauth2::ITokenProtector>& protector) {
    oauth2::SOAuthEnvironment environment;
    environment.browser = browser;
    environment.protector = protector;
    environment.openCache = oauth2::openTokenCache;
    auto server = create<CURI>(S("https://accounts.example/"));
    auto endpoint = create<CURI>(S("https://accounts.example/o/oauth2/auth"));
    auto redirect = create<CURI>(S("http://127.0.0.1/success.php"));
    return create<oauth2::COAuth2>(server.get(), endpoint.get(), redirect.get(), S("client"), S("secret"), S(""),
                                   S(kStoreKey), environment);
}

bool haveKeyring() { return getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr; }

TEST(TokenProtection, WithoutASessionBusTheTokenStaysInMemory) {
    // Copied, because the pointer getenv returns may become invalid once the environment is
    // changed.
    std::string bus = getenv("DBUS_SESSION_BUS_ADDRESS") ? getenv("DBUS_SESSION_BUS_ADDRESS") : "";
    std::string runtime = getenv("XDG_RUNTIME_DIR") ? getenv("XDG_RUNTIME_DIR") : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Removing the address is not enough: the protector would next look for a bus socket in the
    // user's real runtime folder. The test folder has none.
    setenv("XDG_RUNTIME_DIR", g_config.c_str(), 1);
    P<oauth2::ITokenProtector> protector = oauth2::createUserTokenProtector();
    // Restored before the first check, since the later tests run in the same process and need the
    // bus. An empty copy means that there was nothing to restore.
    if (!bus.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    if (runtime.empty()) unsetenv("XDG_RUNTIME_DIR"); else setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_FALSE(protector);

    auto browser = create<CCountingBrowser>();
    P<oauth2::COAuth2> first = client(browser.get(), nullptr);
    ASSERT_TRUE(first->authorize(1));
    EXPECT_EQ(first->getAccessToken().toStdString(), "tok-secret-123");
    EXPECT_EQ(storedFiles().find("tok-secret"), std::string::npos);
    // Not even the name of the entry is written when there is no protector.
    EXPECT_EQ(storedFiles().find("acctok"), std::string::npos);
    // Nothing cached: the next client signs in again.
    EXPECT_TRUE(client(browser.get(), nullptr)->authorize(1));
    EXPECT_EQ(browser->calls, 2);
}

TEST(TokenProtection, SealedTokensOpenOnlyUnchanged) {
    if (!haveKeyring()) GTEST_SKIP() << "no D-Bus session with a keyring (run through with_keyring.sh)";
    P<oauth2::ITokenProtector> protector = oauth2::createUserTokenProtector();
    ASSERT_TRUE(protector);
    const std::string sealed = protector->protect("tok-secret-123");
    // Nonce, the 14 characters of the token and the tag: 42 bytes.
    EXPECT_EQ(sealed.size(), 12 + 14 + 16u);
    EXPECT_EQ(sealed.find("tok-secret"), std::string::npos);
    EXPECT_NE(protector->protect("tok-secret-123"), sealed) << "a fresh nonce each time";
    std::string plain;
    // The key stays in the keyring: another protector of the user opens it.
    ASSERT_TRUE(oauth2::createUserTokenProtector()->unprotect(sealed, plain));
    EXPECT_EQ(plain, "tok-secret-123");
    // One byte each of the nonce, the cipher text and the tag, at offsets 0, 12 and 41. A single
    // flipped bit in any of them has to make the tag check fail.
    for (size_t at : {size_t(0), size_t(12), sealed.size() - 1}) {
        std::string changed = sealed;
        changed[at] ^= 1;
        EXPECT_FALSE(protector->unprotect(changed, plain)) << at;
    }
    // One byte short of the 28 that nonce and tag take, so it is refused before any decryption.
    EXPECT_FALSE(protector->unprotect(sealed.substr(0, 27), plain));
    EXPECT_FALSE(protector->unprotect("", plain));
    std::string empty;
    // The sealed form of an empty text is exactly 28 bytes, the shortest input that opens.
    ASSERT_TRUE(protector->unprotect(protector->protect(""), empty));
    EXPECT_EQ(empty, "");
}

TEST(TokenProtection, ASecondClientSignsInFromTheCacheUntilTheTokenIsForgotten) {
    if (!haveKeyring()) GTEST_SKIP() << "no D-Bus session with a keyring (run through with_keyring.sh)";
    P<oauth2::ITokenProtector> protector = oauth2::createUserTokenProtector();
    ASSERT_TRUE(protector);
    auto browser = create<CCountingBrowser>();
    {
        // This client is gone before the files are read and the second one is made, so the token
        // can reach that one only through the store.
        P<oauth2::COAuth2> first = client(browser.get(), protector);
        ASSERT_TRUE(first->authorize(1));
    }
    EXPECT_EQ(browser->calls, 1);
    const std::string files = storedFiles();
    // Entry names are stored in the clear; it is the value that is sealed.
    EXPECT_NE(files.find("acctok"), std::string::npos);
    EXPECT_EQ(files.find("tok-secret"), std::string::npos);

    P<oauth2::COAuth2> second = client(browser.get(), oauth2::createUserTokenProtector());
    // Read before authorize is called: the constructor already takes the token from the cache,
    // here with a protector that fetched the key from the keyring anew.
    EXPECT_EQ(second->getAccessToken().toStdString(), "tok-secret-123");
    EXPECT_TRUE(second->authorize(1));
    EXPECT_EQ(browser->calls, 1);

    second->forgetToken();
    P<IValueStore> cache = oauth2::openTokenCache(S(kStoreKey));
    // The registry keeps a null text as an empty one.
    EXPECT_EQ(cache->getString(S("acctok"), S("x")).toStdString(), "");
    EXPECT_EQ(cache->getString(S("accsec"), S("x")).toStdString(), "");
    EXPECT_EQ(cache->getInt64(S("created"), 0), -1);
    EXPECT_EQ(cache->getInt64(S("expire"), 0), -1);
    EXPECT_TRUE(client(browser.get(), protector)->authorize(1));
    EXPECT_EQ(browser->calls, 2);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The registry store writes under a home of the test's own.
    std::string folder = (std::filesystem::temp_directory_path() / "oauth2_keyring_XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the string has to be writable and holds
    // the real path only afterwards.
    if (!mkdtemp(folder.data())) return 1;
    g_config = folder;
    // Has to be set before the tests run, or the store would write into the user's own
    // configuration.
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    // Kept in a variable because the folder is removed between the run and the return.
    const int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(folder);
    return result;
}
