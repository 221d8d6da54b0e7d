// The connection between the program and the page of one web view. Program to page: a script call over a
// shim that a user script installs at document start; it keeps a table of handles for the page's objects.
// Page to program: window.external names and DOM-event handlers make a synchronous request to a private
// URI scheme, answered here on the GUI thread. Values travel as JSON; every page message is untrusted.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <wx/weakref.h>
#include <wx/webview.h>

#include "html/Script.h"
#include "vesk/Variant.h"


namespace html::win32 {

class CExternalHandler;
class CHtmlEvent;
class CPageBridge;
class IHtmlExternalListenerHolder;

// One object of one page: the page's own token and the handle in its table. Calls through a reference
// of an earlier or another page fail.
struct SPageRef {
    vesk::P<CPageBridge> bridge;
    std::string page;
    int64_t handle = 0;
    bool valid() const { return bridge && handle > 0 && !page.empty(); }
};

std::string jsonQuote(const std::string& utf8);

// A page message as an object; null for anything else (bad JSON, too deep, no object).
vesk::P<vesk::CVariantMap> readPageMessage(const std::string& text);

// The JSON text of a value handed to the page: strings, booleans, integers and null keep their form;
// every other kind arrives as undefined.
std::string toPageJson(IScriptObject* value);

class IExternalRouter : public virtual vesk::IBase {
public:
    // The answer to a window.external lookup or call of the page; origin as the request gave it.
    virtual vesk::P<vesk::CVariantMap> onExternalRequest(const vesk::CVariantMap& message,
                                                          const std::string& origin) = 0;
    // Whether the page of that origin may send messages at all.
    virtual bool acceptsOrigin(const std::string& origin) { return true; }
};

class CPageBridge : public vesk::CObject {
public:
    // The shim goes into the view's pages from the next load on.
    explicit CPageBridge(wxWebView* view);
    ~CPageBridge() override;

    // Forgets the view (it is going); every later call fails.
    void detach();
    wxWebView* getView() const { return m_view.get(); }

    // Runs one shim operation; the parsed "r" member of its answer, or null with ok false when the
    // operation failed, the reference is stale or the answer was no object.
    vesk::P<vesk::IVariant> call(const SPageRef* target, const std::string& op, const std::string& argsJson,
                                 bool* ok = nullptr);
    // The page's document (a reference to it), or an invalid reference.
    SPageRef document();

    // The script value of a page value; handles become wrappers of their kind, tied to this bridge.
    vesk::P<IScriptObject> fromPage(vesk::IVariant* value);

    void setExternalRouter(IExternalRouter* router) { m_router = router; }

    // Event sinks by number, for the page's event requests.
    int64_t registerSink(CHtmlEvent* sink);
    void unregisterSink(int64_t id);

    // The answer text of one page request (the percent-decoded query of the private scheme).
    std::string answer(const std::string& requestText, const std::string& origin);

    static const char* scheme() { return "tervalon-host"; }
    // True while a page request is being answered: the page waits for the answer, so calls into it fail.
    bool isAnswering() const { return m_answering > 0; }

private:
    wxWeakRef<wxWebView> m_view;
    void* m_webView = nullptr;  // the WebKitWebView the view wraps
    IExternalRouter* m_router = nullptr;
    std::map<int64_t, CHtmlEvent*> m_sinks;
    int64_t m_nextSink = 1;
    int m_answering = 0;
};

}  // namespace html::win32
