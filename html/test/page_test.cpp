// Page scripting against real WebKit pages served from 127.0.0.1: values, window.external, elements,
// the document, page scripts, DOM events and the browser window's navigation.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/webview.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "html/win32/Events.h"
#include "https_fixture.h"
#include "html/win32/HtmlObjects.h"
#include "pump_support.h"
#include "python_server.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Json.h"
#include "vesk/StreamAdapters.h"
#include "vesk/gui/WindowSystem.h"
#include "vesk/gui/win32/WrappedWindow.h"
#include "webbrowser/win32/WebBrowserWindow.h"
#include "wx_test_support.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: WebKit keeps its caches and website data there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/html_page_test.XXXXXX");

using namespace vesk;
using namespace html;
namespace hw = html::win32;

namespace {

// The initialiser runs before main, so the X11 backend is already chosen when GTK opens its
// display. The last argument overwrites any value the caller's environment had.
const int g_backend = setenv("GDK_BACKEND", "x11", 1);
// Stays null until main has started the server. SetUp skips the page tests on null, so the tests
// themselves use it without a check.
vesk::test::CPythonServer* g_server = nullptr;
httpsfixture::CServers* g_https = nullptr;

// Keeps the event loop running while it waits, because page loads, clicks and navigation events
// are delivered through that loop. The time limit ends a wait whose condition never comes true;
// callers check the result to tell the two apart.
bool pumpUntil(const std::function<bool()>& done, int milliseconds = 10000) {
    return vesk::test::pumpEvents(done, milliseconds, true);
}
// The condition never holds, so the full time passes. Tests use it before asserting that something
// did not happen, which would otherwise hold merely because it was checked too early.
void pumpFor(int milliseconds) { pumpUntil([] { return false; }, milliseconds); }

P<IURI> page(const std::string& path) { return create<CURI>(String::fromStdString(g_server->url(path))); }

// One recorded call. The arguments are held by a counted pointer so that a test can read them
// after the call from the page has returned.
struct SCall {
    std::string name;
    P<CScriptArgs> args;
};

// Records each call the page makes. Only "translate" gets an answer, its own name as a script
// string; other names get null, so a test can tell an answer from a bare call.
class CExternal : public CObject, public virtual IHtmlExternalListener {
public:
    std::vector<SCall> calls;
    P<IScriptObject> onExternalCall(const String& name, CScriptArgs* args) override {
        calls.push_back({name.toStdString(), P<CScriptArgs>::share(args)});
        if (name.toStdString() == "translate") return hw::createScriptString(name);
        return nullptr;
    }
};

// Turns browser callbacks into text lines of the form "kind address", so tests can compare order
// and content. The fields refuse and errorAnswer let a test choose what the browser is told;
// progress and status changes leave no line.
class CNavigation : public CObject, public virtual webbrowser::IWebBrowserListener {
public:
    std::vector<std::string> events;
    // Part of an address whose navigation is to be refused; empty refuses nothing.
    std::string refuse;
    bool errorAnswer = true;
    bool onNavigateError(const IURI* address, int32_t status, const String&) override {
        events.push_back("error " + std::to_string(status) + " " + address->toString().toStdString());
        return errorAnswer;
    }
    void onTitleChange(const String& title) override { events.push_back("title " + title.toStdString()); }
    bool onBeforeNavigate(const IURI* address) override {
        const std::string text = address->toString().toStdString();
        events.push_back("before " + text);
        // An empty text is found at position 0 of any string, so without the first check an empty
        // refuse would block every navigation. The event is logged before this decision, so
        // refused addresses show up in events too.
        return refuse.empty() || text.find(refuse) == std::string::npos;
    }
    bool onNewWindow(const IURI* address) override {
        events.push_back("newwindow " + address->toString().toStdString());
        return false;
    }
    void onDocumentComplete(const IURI* address) override {
        events.push_back("document " + address->toString().toStdString());
    }
    void onProgressChange(int64_t, int64_t) override {}
    void onStatusTextChange(const String&) override {}
    bool mentions(const std::string& part) const {
        return std::any_of(events.begin(), events.end(), [&](const std::string& e) { return e.find(part) != std::string::npos; });
    }
};

// Logs each event under its own name, so several listeners can share one log and their order
// shows. A test must set log before an event can arrive, as the handlers write through it. A null
// answer gives no verdict, while a script false cancels the event's default action.
class CClicks : public CObject, public virtual IHtmlEventListener {
public:
    std::vector<std::string>* log = nullptr;
    std::string name;
    P<IScriptObject> answer;
    P<IScriptObject> onDocumentEvent(IHtmlDocument*, const String& event) override {
        log->push_back(name + " document " + event.toStdString());
        return answer;
    }
    // The page waits for the answer: asking it now fails at once instead of waiting for ever.
    P<IScriptObject> onElementEvent(IHtmlElement* element, const String& event) override {
        log->push_back(name + " " + event.toStdString() + " [" + element->getId().toStdString() + "]");
        return answer;
    }
};

class PageTest : public ::testing::Test {
protected:
    // Builds a visible frame with a browser in it and loads scripting.html. The skips come before
    // anything is created, and since TearDown runs after a skip as well, it has to cope with
    // members that are still null.
    void SetUp() override {
        if (!getGlobal<gui::IWindowSystem>()) GTEST_SKIP() << "no window system";
        if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) GTEST_SKIP() << "no WebKit";
        if (!g_server) GTEST_SKIP() << "the page server did not start";
        frame = new wxFrame(nullptr, wxID_ANY, "pages", wxPoint(0, 0), wxSize(820, 620));
        frame->Show();
        pumpUntil([&] { return frame->IsShownOnScreen(); }, 3000);
        wrapped = gui::win32::makeWrappedWindow(frame);
        browser = webbrowser::win32::createWebBrowserWindow(wrapped.get());
        browser->setRect(CRect{0, 0, 800, 600});
        // A second, plain pointer to the object that browser owns, for calls the interface does
        // not offer.
        window = dynamic_cast<webbrowser::win32::CWebBrowserWindow*>(browser.get());
        ASSERT_TRUE(window && window->getHandler());
        browser->addListener(&navigation);
        browser->addExternalMethod(String("translate"));
        browser->addExternalMethod(String("f"));
        browser->addExternalMethod(String("a.b"));
        // The order matters: ns is registered as a callable name first and then gains a child,
        // which makes it a namespace. WindowExternalNamesAndResults depends on that.
        browser->addExternalMethod(String("ns"));
        browser->addExternalMethod(String("ns.inner"));
        browser->setExternalListener(&external);
        browser->navigateAndWait(*page("scripting.html"), String());
        document = browser->getDocument();
        ASSERT_TRUE(document);
    }
    // Takes things down from the inside out: the document, the browser, its wrapper, then the
    // frame they sit in. The navigation listener is a member of the fixture, so it is removed
    // while the browser still exists.
    void TearDown() override {
        document.reset();
        if (browser) browser->removeListener(&navigation);
        window = nullptr;
        browser.reset();
        wrapped.reset();
        if (frame) frame->Destroy();
        // wx deletes a destroyed top-level window later, from its event loop. Pumping here lets
        // that happen before the next test opens its own frame.
        pumpFor(50);
    }

    // Runs page code; its text result (wx's conversion).
    std::string run(const std::string& code) {
        // The success flag of RunScript is not looked at, so tests judge a script by its text
        // result or by its effects.
        wxString out;
        view()->RunScript(wxString::FromUTF8(code.c_str()), &out);
        return std::string(out.utf8_str());
    }
    wxWebView* view() { return window->getHandler()->getView(); }
    std::string currentUrl() { return std::string(view()->GetCurrentURL().utf8_str()); }
    // Asks the document fetched in SetUp. After a navigation, tests take a new one from
    // browser->getDocument() instead.
    P<IHtmlElement> byId(const char* id) { return document->getElementById(String(id)); }

    // Not deleted through this pointer: Destroy hands the deletion to wx.
    wxFrame* frame = nullptr;
    P<gui::win32::CWrappedWindow> wrapped;
    P<webbrowser::IWebBrowserWindow> browser;
    webbrowser::win32::CWebBrowserWindow* window = nullptr;
    P<IHtmlDocument> document;
    CExternal external;
    CNavigation navigation;
};

TEST(ScriptValues, TextsAndAccessors) {
    EXPECT_EQ(create<hw::CScriptBool>(true)->toString().toStdString(), "true");
    EXPECT_EQ(create<hw::CScriptBool>(false)->toString().toStdString(), "false");
    EXPECT_EQ(create<hw::CScriptInteger>(-12)->toString().toStdString(), "-12");
    // The cast selects the C string constructor; a null pointer must read as empty text.
    EXPECT_EQ(create<hw::CScriptString>(static_cast<const char*>(nullptr))->getValue().toStdString(), "");
    std::vector<P<IScriptObject>> entries{create<hw::CScriptString>(String("5")), nullptr,
                                          create<hw::CScriptInteger>(3)};
    auto args = create<CScriptArgs>(entries);
    // The accessors do not convert between kinds. Entry 0 is the text "5", so the default 7 comes
    // back and not 5; entry 1 is null and gives 7 too; only entry 2, a real integer, gives its
    // value 3.
    EXPECT_EQ(args->getInt(0, 7), 7);
    EXPECT_EQ(args->getInt(1, 7), 7);
    EXPECT_EQ(args->getInt(2, 7), 3);
    EXPECT_EQ(args->getString(2, String("d")).toStdString(), "d");
    // Valid indices run from 0 to 2. One below and one above both fall back to the default instead
    // of failing.
    EXPECT_EQ(args->getInt(-1, 7), 7);
    EXPECT_EQ(args->getInt(3, 7), 7);
    EXPECT_FALSE(args->isValidIndex(3));
    EXPECT_FALSE(args->get(3));
}

// A page message has to be a JSON object. Well-formed JSON of another kind, such as [1], "x" or
// null, is refused just like text that is cut off.
TEST(PageMessages, UntrustedTextGivesNothing) {
    const char* bad[] = {"", "[1]", "\"x\"", "{", "{\"t\":", "null", std::string(2000, '[').c_str()};
    for (const char* text : bad) EXPECT_FALSE(hw::readPageMessage(text)) << text;
    EXPECT_TRUE(hw::readPageMessage("{\"t\":\"ids\",\"p\":[],\"n\":\"x\"}"));
    // Far nesting is refused by the parser's depth limit, not by the stack.
    std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // The brackets balance, so the refusal cannot come from broken syntax: the nesting of 100000
    // levels is the only reason left.
    EXPECT_FALSE(hw::readPageMessage(deep));
}

TEST(PageMessages, ExternalTreeRoutesByDispid) {
    auto root = create<hw::CExternalHandler>();
    // A dotted name creates its parents on the way, so app first exists only as the parent of
    // tools. Registering app itself afterwards makes it callable while its children remain.
    root->addName(String("app.tools.run"), String());
    root->addName(String("app"), String());
    CExternal listener;
    auto fromPage = [](IVariant*) -> P<IScriptObject> { return nullptr; };
    auto ask = [&](const std::string& text) {
        // The message is dereferenced unchecked, so ask must get text that readPageMessage
        // accepts. The forged texts below are therefore well-formed objects with wrong contents.
        P<CVariantMap> message = hw::readPageMessage(text);
        return CJsonPrinter::printToString(root->answer(*message, &listener, fromPage).get(), false).toStdString();
    };
    // Masking off the sign bit keeps every id at zero or above; a hash of -1, for example, becomes
    // 2147483647. A negative number in a path can thus never match a name.
    const int32_t app = String("app").hashCode() & 0x7fffffff;
    const int32_t tools = String("tools").hashCode() & 0x7fffffff;
    const int32_t run = String("run").hashCode() & 0x7fffffff;
    EXPECT_EQ(ask("{\"t\":\"ids\",\"p\":[],\"n\":\"app\"}"), "{\"c\":true,\"d\":" + std::to_string(app) + "}");
    // Names are matched with their case, and an unknown name gives an empty object and no error.
    EXPECT_EQ(ask("{\"t\":\"ids\",\"p\":[],\"n\":\"App\"}"), "{}");
    // app is callable again and keeps its children: walking through it calls it.
    listener.calls.clear();
    // The path lists the ids from the root down. As app is callable at this point, the walk
    // already calls it at the first step, which is why only the first recorded call is checked.
    ask("{\"t\":\"invoke\",\"p\":[" + std::to_string(app) + "," + std::to_string(tools) + "," + std::to_string(run) + "]}");
    ASSERT_FALSE(listener.calls.empty());
    EXPECT_EQ(listener.calls.front().name, "app");
    // A child added after app was registered turns app back into a plain namespace. The same path
    // now passes through it silently and makes exactly one call, under the full dotted name.
    root->addName(String("app.x"), String());
    listener.calls.clear();
    ask("{\"t\":\"invoke\",\"p\":[" + std::to_string(app) + "," + std::to_string(tools) + "," + std::to_string(run) + "]}");
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0].name, "app.tools.run");
    // Forged paths and kinds give nothing.
    for (const char* text : {"{\"t\":\"invoke\",\"p\":[-5]}", "{\"t\":\"invoke\",\"p\":[\"x\"]}",
                             "{\"t\":\"invoke\",\"p\":[1.5]}", "{\"t\":\"invoke\",\"p\":{}}", "{\"t\":\"other\",\"p\":[]}"})
        EXPECT_EQ(ask(text), "{}") << text;
}

TEST_F(PageTest, ValuesFromThePageArriveByKind) {
    // Five calls, one for each way a value can cross over. Numbers arrive only if they are whole
    // and fit 32 bits: 3.5 and 2147483648, one above the largest int32, arrive as null entries.
    run("window.external.f(1, 's'); window.external.f('5'); window.external.f(3.5); window.external.f('');"
        "window.external.f(true, 2147483648, null)");
    ASSERT_EQ(external.calls.size(), 5u);
    const auto& first = external.calls[0].args;
    EXPECT_EQ(external.calls[0].name, "f");
    ASSERT_EQ(first->getCount(), 2);
    EXPECT_EQ(first->getInt(0, -1), 1);
    EXPECT_EQ(first->getString(1, String("d")).toStdString(), "s");
    // The text '5' stays text, so reading it as an integer gives the default.
    EXPECT_EQ(external.calls[1].args->getInt(0, 7), 7);
    EXPECT_FALSE(external.calls[2].args->get(0));
    EXPECT_EQ(external.calls[2].args->getInt(0, 7), 7);
    // An empty text arrives as a string object and not as null; otherwise the next line would read
    // the default "d".
    ASSERT_TRUE(external.calls[3].args->getScriptString(0));
    EXPECT_EQ(external.calls[3].args->getString(0, String("d")).toStdString(), "");
    const auto& last = external.calls[4].args;
    ASSERT_TRUE(dynamicCast<IScriptBool>(last->get(0).get()));
    EXPECT_TRUE(dynamicCast<IScriptBool>(last->get(0).get())->getValue());
    EXPECT_FALSE(last->get(1));
    EXPECT_FALSE(last->get(2));
}

TEST_F(PageTest, WindowExternalNamesAndResults) {
    // The listener answers with the method's name, not its argument, so the title shows that the
    // return value travelled back into the page.
    run("document.title = window.external.translate('x')");
    EXPECT_EQ(document->getTitle().toStdString(), "translate");
    ASSERT_EQ(external.calls.size(), 1u);
    EXPECT_EQ(external.calls[0].args->getString(0, String()).toStdString(), "x");
    external.calls.clear();
    // Only a.b was registered, never a, yet the page can reach it as a nested object and the
    // listener gets the whole dotted name.
    run("window.external.a.b(1, 2)");
    ASSERT_EQ(external.calls.size(), 1u);
    EXPECT_EQ(external.calls[0].name, "a.b");
    EXPECT_EQ(external.calls[0].args->getInt(0, -1), 1);
    EXPECT_EQ(external.calls[0].args->getInt(1, -1), 2);
    external.calls.clear();
    // Unregistered names and names in the wrong case are undefined to the page, so scripts can
    // test for a method before calling it.
    EXPECT_EQ(run("typeof window.external.nothing + ',' + typeof window.external.Translate"), "undefined,undefined");
    // ns was registered and then got a child: a namespace, so calling it calls nothing.
    EXPECT_EQ(run("typeof window.external.ns()"), "function");
    EXPECT_TRUE(external.calls.empty());
    // With the listener detached the page may still make the call, but nothing is recorded.
    browser->setExternalListener(nullptr);
    run("window.external.translate('x')");
    EXPECT_TRUE(external.calls.empty());
}

TEST_F(PageTest, ExternalCallsOnlyFromTheAllowedOrigin) {
    // The page is already loaded when the restriction is set, so it has to work without a reload.
    // The same holds below, where the page's own origin is allowed again and calls get through.
    window->restrictExternalToOrigin(*create<CURI>(String("http://example.invalid")));
    EXPECT_EQ(run("typeof window.external.translate"), "undefined");
    EXPECT_TRUE(external.calls.empty());
    window->restrictExternalToOrigin(*page("scripting.html"));
    run("window.external.translate('x')");
    EXPECT_EQ(external.calls.size(), 1u);
}

TEST_F(PageTest, ElementsWrapAsTheirKinds) {
    EXPECT_TRUE(dynamicCast<IHtmlInputElement>(byId("input").get()));
    EXPECT_TRUE(dynamicCast<IHtmlAnchorElement>(byId("link").get()));
    // Buttons are checked against the concrete class, the other kinds against their interfaces.
    EXPECT_TRUE(dynamic_cast<hw::CHtmlButtonElement*>(byId("button").get()));
    EXPECT_TRUE(dynamicCast<IHtmlTextAreaElement>(byId("area").get()));
    P<IHtmlElement> div = byId("div");
    ASSERT_TRUE(div);
    EXPECT_FALSE(dynamicCast<IHtmlInputElement>(div.get()));
    EXPECT_FALSE(dynamicCast<IHtmlAnchorElement>(div.get()));
    EXPECT_EQ(div->getTagName().toStdString(), "DIV");
    // An empty id and an unknown id both give null, so callers need only one check.
    EXPECT_FALSE(document->getElementById(String("")));
    EXPECT_FALSE(document->getElementById(String("missing")));
    EXPECT_TRUE(document->getBody());
    EXPECT_TRUE(document->getHead());
}

TEST_F(PageTest, ElementOperations) {
    P<IHtmlElement> div = byId("div");
    // The result below pins down position 7: the new markup lands inside the element, in front of
    // its existing text "div".
    div->insertAdjacentHtml(7, String("<b>x</b>"));
    EXPECT_EQ(div->getInnerHtml().toStdString(), "<b>x</b>div");
    P<IEnum> items = byId("list")->getChildrenByTagName(String("li"));
    int count = 0;
    while (items->hasMore()) {
        // The item is held by a counted pointer while the cast result, a plain pointer into it, is
        // in use.
        P<IBase> item = items->next();
        EXPECT_EQ(dynamicCast<IHtmlElement>(item.get())->getTagName().toStdString(), "LI");
        ++count;
    }
    EXPECT_EQ(count, 2);
    auto* input = dynamicCast<IHtmlInputElement>(byId("input").get());
    // The cast gives a plain pointer that keeps nothing alive, so keepInput has to live as long as
    // input is used.
    P<IHtmlElement> keepInput = byId("input");
    input = dynamicCast<IHtmlInputElement>(keepInput.get());
    EXPECT_FALSE(input->isChecked());
    input->setChecked(true);
    // Setting the checked state must show both as an attribute and through isChecked.
    EXPECT_TRUE(input->hasAttribute(String("checked")));
    EXPECT_TRUE(input->isChecked());
    EXPECT_EQ(input->getType().toStdString(), "checkbox");
    div->setAttribute(String("data-x"), String("1"));
    EXPECT_EQ(div->getAttribute(String("data-x"), String("d")).toStdString(), "1");
    // The default is returned only for an attribute that is absent; data-x above gave its own
    // value "1".
    EXPECT_EQ(div->getAttribute(String("data-y"), String("d")).toStdString(), "d");
    EXPECT_FALSE(div->hasAttribute(String("data-y")));
    P<IHtmlElement> made = document->createElement(String("div"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getTagName().toStdString(), "DIV");
    // Not in the page: nothing can measure it.
    EXPECT_EQ(made->getOffsetSize(), CPair(-1, -1));
    EXPECT_FALSE(made->getChildren()->hasMore());
    div->appendChild(made.get());
    // Once attached, the element can be measured. The test only rules out the pair that means
    // unmeasured, because the real size depends on the layout.
    EXPECT_NE(made->getOffsetSize(), CPair(-1, -1));
}

TEST_F(PageTest, PageScriptsCalledByName) {
    P<IHtmlScript> script = document->getScript();
    ASSERT_TRUE(script);
    EXPECT_FALSE(script->getMethod(String("missing")));
    // Asked a second time because the first miss must not leave behind an entry that a later
    // lookup would find.
    EXPECT_FALSE(script->getMethod(String("missing")));
    EXPECT_FALSE(script->getMethod(String("app.count.x")));
    P<IScriptMethod> join = script->getMethod(String("join"));
    ASSERT_TRUE(join);
    // One script object hands out the same method object for the same name, while a new script
    // object, fetched on the next line, hands out its own.
    EXPECT_EQ(join.get(), script->getMethod(String("join")).get());
    EXPECT_NE(join.get(), document->getScript()->getMethod(String("join")).get());
    std::vector<P<IScriptObject>> values{create<hw::CScriptInteger>(1), hw::createScriptString(String("s")),
                                         create<hw::CScriptBool>(true)};
    // Integer, text and boolean arguments must reach the page in order and in their own kinds; the
    // joined text shows all three.
    P<IScriptObject> joined = join->call(create<CScriptArgs>(values).get());
    ASSERT_TRUE(dynamicCast<IScriptString>(joined.get()));
    EXPECT_EQ(joined->toString().toStdString(), "1|s|true");
    // Both calls come back as null, so a caller must check the result before using it.
    EXPECT_FALSE(script->call(String("fraction"), nullptr));
    EXPECT_FALSE(script->call(String("thrower"), nullptr));
    EXPECT_EQ(script->call(String("text"), nullptr)->toString().toStdString(), "hello");
    std::vector<P<IScriptObject>> element{byId("div")};
    EXPECT_EQ(script->call(String("kinds"), create<CScriptArgs>(element).get())->toString().toStdString(), "undefined");
    // An element returned by page code arrives wrapped, ready for the same operations as one found
    // by id.
    P<IScriptObject> returned = script->call(String("element"), nullptr);
    ASSERT_TRUE(dynamicCast<IHtmlElement>(returned.get()));
    std::vector<P<IScriptObject>> two{create<hw::CScriptInteger>(2), create<hw::CScriptInteger>(3)};
    // A dotted name is followed through nested page objects to the function; 2 and 3 give the text
    // "5".
    EXPECT_EQ(script->call(String("app.util.run"), create<CScriptArgs>(two).get())->toString().toStdString(), "5");
}

TEST_F(PageTest, StaleAndForgedHandlesFail) {
    P<IHtmlElement> div = byId("div");
    auto* ref = hw::pageRefOf(div.get());
    ASSERT_TRUE(ref);
    // Each forgery copies a valid reference and changes one part, so the handle and the page are
    // each shown to be checked on their own. A reference that fails gives empty text and no
    // exception.
    hw::SPageRef forged = *ref;
    forged.handle = 999999;
    EXPECT_EQ(hw::CHtmlElement(forged).getTagName().toStdString(), "");
    hw::SPageRef foreign = *ref;
    foreign.page = "another";
    EXPECT_EQ(hw::CHtmlElement(foreign).getTagName().toStdString(), "");
    // The wrapper outlives its page. After the navigation it must answer with empty text and not
    // reach some element of the new page.
    browser->navigateAndWait(*page("second.html"), String());
    EXPECT_EQ(div->getTagName().toStdString(), "");
    EXPECT_EQ(browser->getDocument()->getTitle().toStdString(), "Second");
}

TEST_F(PageTest, DomEventsReachListenersOldestFirst) {
    std::vector<std::string> log;
    auto first = create<CClicks>(), second = create<CClicks>();
    first->log = second->log = &log;
    first->name = "first";
    second->name = "second";
    // The first listener answers null and the second false; a single false is enough to keep the
    // click from following the link.
    second->answer = create<hw::CScriptBool>(false);
    P<IHtmlElement> link = byId("link");
    // The event manager is global and may already hold handlers, so the test compares against this
    // starting count.
    const int handlers = getGlobal<hw::CHtmlEventManager>()->getHandlerCount();
    link->addEventListener(String("onclick"), first.get(), false);
    // Adding a listener marks the element with a key in this attribute.
    const String key = link->getAttribute(String("tervalon_webctrl_element_evt_id"), String());
    EXPECT_EQ(key.length(), 36);
    // The second listener is added through a different wrapper of the same element. The count
    // still rises by only one, so both wrappers lead to the same handler.
    byId("link")->addEventListener(String("onclick"), second.get(), false);
    EXPECT_EQ(getGlobal<hw::CHtmlEventManager>()->getHandlerCount(), handlers + 1);
    const std::string before = currentUrl();
    run("document.getElementById('link').click()");
    // Leaves time for a navigation to begin, so that the unchanged address below means the click
    // really was cancelled.
    pumpFor(300);
    EXPECT_EQ(log, (std::vector<std::string>{"first onclick []", "second onclick []"}));
    EXPECT_EQ(currentUrl(), before);
    link->removeEventListener(String("onclick"), first.get(), false);
    link->removeEventListener(String("onclick"), second.get(), false);
    log.clear();
    // With both listeners gone, the same click follows the link: nothing cancels it any longer,
    // and nothing is logged.
    run("document.getElementById('link').click()");
    EXPECT_TRUE(pumpUntil([&] { return currentUrl().find("second.html") != std::string::npos; }));
    EXPECT_TRUE(log.empty());
}

TEST_F(PageTest, EventsOnlyFromTheAllowedOrigin) {
    std::vector<std::string> log;
    auto clicks = create<CClicks>();
    clicks->log = &log;
    clicks->name = "listener";
    clicks->answer = create<hw::CScriptBool>(false);
    P<IHtmlElement> link = byId("link");
    link->addEventListener(String("onclick"), clicks.get(), false);
    // Set after the listener was added, so the origin has to be checked when an event arrives and
    // not only at registration.
    window->restrictExternalToOrigin(*create<CURI>(String("http://example.invalid")));
    run("document.getElementById('link').click()");
    pumpFor(300);
    EXPECT_TRUE(log.empty()) << "an event of a page from elsewhere reached the listener";
    // Unanswered, the click followed the link: the listener went with the page.
}

TEST_F(PageTest, NavigationEventsNewWindowsAndFrames) {
    // Drops the lines logged while SetUp loaded the first page.
    navigation.events.clear();
    run("document.getElementById('blank').click()");
    EXPECT_TRUE(pumpUntil([&] { return navigation.mentions("newwindow"); }));
    // Gives an unwanted window time to appear before the windows are counted.
    pumpFor(300);
    int shown = 0;
    // Only the fixture's own frame may be showing. Frames of earlier tests that still await
    // deletion are left out, as they would spoil the count.
    for (wxWindow* top : wxTopLevelWindows) shown += top->IsShown() && !top->IsBeingDeleted();
    EXPECT_EQ(shown, 1);
    navigation.refuse = "from-frame";
    run("document.getElementById('frame').contentDocument.getElementById('inner').click()");
    EXPECT_TRUE(pumpUntil([&] { return navigation.mentions("before " + g_server->url("from-frame.html")); }));
    // The refusal has to take effect before the request goes out: the navigation was announced to
    // the listener, but the server's log has no trace of it.
    EXPECT_EQ(g_server->readFile("log").find("/from-frame.html"), std::string::npos);
}

TEST_F(PageTest, ErrorsInAWaitArriveWhenItEnds) {
    navigation.events.clear();
    navigation.errorAnswer = false;
    browser->navigateAndWait(*page("status/404"), String());
    // Exactly one event may arrive: with the error answered by false, no title or document line
    // goes with it. The message checks for an empty list first, because events[0] would then not
    // exist.
    ASSERT_EQ(navigation.events.size(), 1u) << (navigation.events.empty() ? "" : navigation.events[0]);
    EXPECT_EQ(navigation.events[0], "error 404 " + g_server->url("status/404"));
}

TEST_F(PageTest, PostedFieldsInKeyOrderWithTheUserAgent) {
    webbrowser::CFormData post;
    // The fields are added as zeta, alpha but must be sent as alpha, zeta, since the form data is
    // ordered by key.
    post[String("zeta")] = String("a b&c");
    post[String("alpha")] = String::fromStdString("\xc3\xa9\"<x>");
    browser->navigateAndWait(*page("post"), post, String());
    const std::string log = g_server->readFile("log");
    // The encoding in numbers: a space becomes + and & becomes %26, so a value cannot split into
    // two fields, and the accented letter is sent as its two UTF-8 bytes, %C3%A9.
    const std::string expected = std::string("POST /post|") + webbrowser::win32::CWebBrowserHandler::userAgent() +
                                 "|application/x-www-form-urlencoded|alpha=%C3%A9%22%3Cx%3E&zeta=a+b%26c";
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    EXPECT_EQ(browser->getDocument()->getTitle().toStdString(), "posted");
}

TEST_F(PageTest, PostedFieldsReachAnHttpsServer) {
    if (!g_https) GTEST_SKIP() << "the HTTPS servers did not start";
    // The test CA is no system CA: the view trusts the one server certificate for this host.
    GError* error = nullptr;
    GTlsCertificate* certificate = g_tls_certificate_new_from_file((g_https->root / "good.pem").c_str(), &error);
    ASSERT_TRUE(certificate) << (error ? error->message : "");
    auto* web = WEBKIT_WEB_VIEW(view()->GetNativeBackend());
    // Has to be done before the navigation, and the host must be the one used in the address
    // below.
    webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(web), certificate, "127.0.0.1");
    g_object_unref(certificate);
    webbrowser::CFormData post;
    post[String("zeta")] = String("a b&c");
    post[String("alpha")] = String("1");
    browser->navigateAndWait(*create<CURI>(String::fromStdString(g_https->good.url("/post"))), post, String());
    std::ifstream in(g_https->root / "post.log");
    std::stringstream log;
    log << in.rdbuf();
    // The whole log is compared, so no other test may post to this server.
    EXPECT_EQ(log.str(), std::string(webbrowser::win32::CWebBrowserHandler::userAgent()) +
                             "|application/x-www-form-urlencoded|alpha=1&zeta=a+b%26c\n");
    EXPECT_EQ(browser->getDocument()->getTitle().toStdString(), "posted");
}

TEST_F(PageTest, AResizeRefitsTheViewAMoveDoesNot) {
    browser->setSize(gui::CSize{500, 400});
    EXPECT_EQ(view()->GetSize(), wxSize(500, 400));
    browser->setPosition(gui::CPoint{20, 30});
    // The view is a child of the browser window, so moving that window changes neither the view's
    // size nor its position within it.
    EXPECT_EQ(view()->GetSize(), wxSize(500, 400));
    EXPECT_EQ(view()->GetPosition(), wxPoint(0, 0));
}

TEST_F(PageTest, HtmlFromAStream) {
    // The text stays in scope until the load has finished, so the stream's source is there
    // throughout.
    const std::string text = "<html><head><title>From a stream</title></head><body>x</body></html>";
    P<IInStream> stream = create<CStringInStream>(text.c_str());
    browser->loadHtmlAndWait(stream);
    EXPECT_EQ(browser->getDocument()->getTitle().toStdString(), "From a stream");
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Both servers live in main, so they outlast every test that reaches them through the global
    // pointers. A pointer is set only after a successful start; otherwise the tests that need that
    // server skip.
    vesk::test::CPythonServer server;
    // Listing the tests runs none of them, so no server is started for it. The flag is only valid
    // after InitGoogleTest has read the arguments.
    if (!::testing::GTEST_FLAG(list_tests) &&
        server.start(HTML_PYTHON, HTML_TEST_DATA "/serve_pages.py", {HTML_TEST_DATA "/pages"}))
        g_server = &server;
    httpsfixture::CServers https;
    if (!::testing::GTEST_FLAG(list_tests) && https.start(HTML_PYTHON, HTML_TEST_DATA "/https_post_server.py"))
        g_https = &https;
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("html_page_test"));
    // The result is kept so that the HTTPS servers can be stopped before main returns it.
    const int result = RUN_ALL_TESTS();
    https.stop();
    return result;
}
