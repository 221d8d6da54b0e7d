// The internet/update manager against a fake library: which calls it makes, how codes become answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "med_test_support.h"
#include "tvl_manager2/TvlInetManager.h"

namespace {

// What the library's functions record and answer: the log of calls, the one code that all status
// functions return, and the close callback with its context, which the tests fire themselves. It
// is global because the lambdas in fakeLibrary capture nothing.
struct SFake {
    std::vector<std::string> calls;
    int32_t code = 0;
    tvnet_CloseCallback close = nullptr;
    void* context = nullptr;
};
SFake g_fake;

// A null text gives an empty string. Each unit is cut to one char, so this suits ASCII texts only.
std::string narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text) out += char(*text);
    return out;
}

char16_t* wideCopy(const char* text) {
    size_t n = std::strlen(text);
    // The memory comes from malloc, as it does from strdup in makeLink, so that both kinds of
    // returned text can be released with free.
    auto* out = static_cast<char16_t*>(std::malloc((n + 1) * sizeof(char16_t)));
    // The loop runs up to and including n so that the closing zero is copied as well.
    for (size_t i = 0; i <= n; ++i) out[i] = char16_t(text[i]);
    return out;
}

// Builds a library whose functions only note their call or return the code set in g_fake, so a
// test steers the manager without any network.
tvl_manager2::SLibrary fakeLibrary() {
    tvl_manager2::SLibrary lib;
    lib.init = [](int32_t) -> int32_t { g_fake.calls.push_back("init"); return 0; };
    lib.destroy = [] { g_fake.calls.push_back("destroy"); };
    lib.shutdown = [](int32_t) { g_fake.calls.push_back("shutdown"); };
    lib.setBaseFolder = [](const char16_t* f) { g_fake.calls.push_back("base " + narrow(f)); };
    lib.setRegistryKey = [](uintptr_t, const char16_t* k) { g_fake.calls.push_back("key " + narrow(k)); };
    lib.setUserRegistryKey = [](uintptr_t, const char16_t* k) { g_fake.calls.push_back("userkey " + narrow(k)); };
    lib.setProductFile = [](const char16_t* f) -> int32_t { g_fake.calls.push_back("product " + narrow(f)); return 0; };
    lib.setOption = [](int32_t o, int32_t v) { g_fake.calls.push_back("option " + std::to_string(o) + "=" + std::to_string(v)); };
    // The callback is kept but not logged, so the recorded order of calls does not show when it
    // was set.
    lib.setCloseCallback = [](tvnet_CloseCallback c, void* x) { g_fake.close = c, g_fake.context = x; };
    lib.processMenuItem = [](uint32_t, int32_t) { return g_fake.code; };
    lib.reportSend = [](uint32_t) { return g_fake.code; };
    lib.canContactSupport = [](uint32_t) { return g_fake.code; };
    lib.languageSupport = [] { return g_fake.code; };
    lib.menuText = [](int32_t menu, int32_t index) { return wideCopy(("entry " + std::to_string(menu) + "." + std::to_string(index)).c_str()); };
    // Just the target goes into the link, so a test sees which target the manager passed on and
    // nothing of the other arguments.
    lib.makeLink = [](const char16_t* target, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                      const char16_t*) { return strdup(("https://x.example/" + narrow(target)).c_str()); };
    return lib;
}

// Counts the requests to close, so that a test can tell one call from none or several.
class CCloseListener : public vesk::CObject, public virtual tvl_manager2::CTvlInetManager::IListener {
public:
    void closeApplication() override { ++closed; }
    int closed = 0;
};

vesk::P<tvl_manager2::CTvlInetManager> makeManager() {
    // The record is cleared before the manager is made, because its constructor already calls the
    // library; clearing it afterwards would lose the starting calls.
    g_fake = SFake();
    return vesk::create<tvl_manager2::CTvlInetManager>(
        0, vesk::String("Tervalon Frameloom 2017"), vesk::String("1166"), vesk::String("1.0.0"), false,
        vesk::String(""), vesk::String("Software\\Tervalon\\Tervalon Frameloom 2017"), vesk::String("en-us"),
        vesk::String("/opt/frameloom"), vesk::String("/home/u/.local/share"), true, fakeLibrary());
}

TEST(InetManager, StartsInOrderAndShutsDownOnce) {
    auto manager = makeManager();
    // Compares just the first five calls, so later ones, such as options, are free to change. The
    // range needs at least five recorded calls.
    std::vector<std::string> start(g_fake.calls.begin(), g_fake.calls.begin() + 5);
    EXPECT_EQ(start, (std::vector<std::string>{"init", "base /opt/frameloom",
                                               "key Software\\Tervalon\\Tervalon Frameloom 2017\\tvl_inet",
                                               "userkey Software\\Tervalon\\Tervalon Frameloom 2017\\tvl_inet",
                                               "product /opt/frameloom\\product.xml"}));
    // With the starting calls cleared, the whole log can be compared, and a second "shutdown"
    // would show in it.
    g_fake.calls.clear();
    manager->shutdown(0);
    manager->shutdown(0);
    EXPECT_EQ(g_fake.calls, std::vector<std::string>{"shutdown"});
    // This drops the test's reference and with it the manager, whose end is what calls destroy;
    // shutdown alone does not.
    manager = nullptr;
    EXPECT_EQ(g_fake.calls.back(), "destroy");
}

TEST(InetManager, StatusCodesBecomeAnswers) {
    auto manager = makeManager();
    for (int32_t code : {0, 1, 2, 7, 8}) {
        SCOPED_TRACE(code);
        g_fake.code = code;
        // Codes 1 and 7 mean that nothing was done. Code 1 also asks the program to close, which
        // canContactSupport reports through its argument, and only 8 among these codes allows
        // contact with support.
        bool acted = code != 1 && code != 7;
        EXPECT_EQ(manager->processMenuItem(5), acted);
        EXPECT_EQ(manager->problemReportSend(), acted);
        // Starts as true so that a call which leaves the argument untouched fails for every code
        // but 1.
        bool close = true;
        EXPECT_EQ(manager->canContactSupport(close), code == 8);
        EXPECT_EQ(close, code == 1);
        // The language dialog's question: any code but 0 is on.
        EXPECT_EQ(manager->isLanguageSupportEnabled(), code != 0);
    }
}

TEST(InetManager, TextsListenerAndLinks) {
    auto manager = makeManager();
    EXPECT_EQ(manager->getMenuItemText(2, 1).toStdString(), "entry 2.1");
    auto listener = vesk::create<CCloseListener>();
    manager->setListener(listener);
    // Fires the callback as the library would, with the context the manager registered; the
    // manager must find its way from that context to the current listener.
    g_fake.close(g_fake.context);
    EXPECT_EQ(listener->closed, 1);
    manager->setListener(nullptr);
    // The callback stays registered after the listener is taken away, so the manager has to cope
    // with having none; the count staying at 1 shows that the old listener is no longer told.
    g_fake.close(g_fake.context);
    EXPECT_EQ(listener->closed, 1);
    // The link ends in the target's text, so this also fixes that entry 8 of the targets is
    // "support". A reordered list fails here, and at throws if the list is too short.
    EXPECT_EQ(manager->makeLinkUrl(manager->getLinkTargets().at(8), vesk::String("")).toStdString(),
              "https://x.example/support");
    // No browser is asked for anything but a web address.
    EXPECT_FALSE(manager->openUri(vesk::CURI(vesk::String("file:///etc/passwd"))));
    EXPECT_FALSE(manager->openUri(vesk::CURI(vesk::String("javascript:alert(1)"))));
}

}  // namespace

MED_TEST_MAIN("med_inet_test")
