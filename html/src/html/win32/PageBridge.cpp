/*
 * Carries calls and values between the program and the page of a WebKit view. The constructor
 * enters the bridge in a process-wide table keyed by view, registers the URI scheme and adds the
 * shim script; call then runs one shim operation and unpacks its JSON answer. In the other
 * direction onSchemeRequest finds the bridge by its view, and answer hands the message to an event
 * sink or to the router. m_answering links both directions: while a request is being answered,
 * call refuses to run. fromPage and toPageJson convert the values on their way in and out.
 */
#include "html/win32/PageBridge.h"

#include <webkit2/webkit2.h>
#include <wx/webview.h>

#include <cstring>

#include "html/win32/Wrappers.h"
#include "html/win32/ShimSource.h"
#include "vesk/Json.h"
#include "vesk/gui/win32/WxText.h"

namespace html::win32 {

namespace {

// Holds plain pointers and keeps no bridge alive: the constructor enters a bridge and detach,
// which the destructor also calls, takes it out.
std::map<WebKitWebView*, CPageBridge*>& bridges() {
    // Never destroyed: bridges held by global objects end after static destruction began.
    static auto* table = new std::map<WebKitWebView*, CPageBridge*>();
    return *table;
}

// Decodes each %XX once: "%41" gives 4 * 16 + 1 = 65, the letter A. A broken or cut-off sequence
// such as "%zz" or a final "%4" is copied unchanged, and a plus sign stays a plus sign.
std::string percentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += char(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            // Skips both digits, so decoded text is not decoded again: "%2541" ends as "%41".
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

void finish(WebKitURISchemeRequest* request, const std::string& body, const std::string& origin) {
    // The stream gets its own copy, released with g_free, because body may be gone before WebKit
    // has read it.
    GInputStream* stream = g_memory_input_stream_new_from_data(g_memdup2(body.data(), body.size()),
                                                               gssize(body.size()), g_free);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(body.size()));
    webkit_uri_scheme_response_set_content_type(response, "application/json");
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // The page's own origin only; the program checks it before it answers anything.
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin.empty() ? "null" : origin.c_str());
    // Two equal events make the same URI, and each must reach the program instead of a cached
    // answer.
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    // Takes over the headers, so they are not released here, unlike the response and the stream
    // below.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void onSchemeRequest(WebKitURISchemeRequest* request, gpointer) {
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    std::string origin;
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request))
        if (const char* value = soup_message_headers_get_one(headers, "Origin")) origin = value;
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    std::string text = uri ? uri : "";
    const size_t query = text.find('?');
    // A URI without a query gives empty text, which readPageMessage rejects, so the page gets
    // "{}".
    text = query == std::string::npos ? std::string() : percentDecode(text.substr(query + 1));
    auto found = bridges().find(view);
    std::string answer = "{}";
    if (found != bridges().end()) {
        // Listeners run inside answer and may drop the last other reference to the bridge; this
        // one keeps it alive until the call is over.
        vesk::P<CPageBridge> keep = vesk::P<CPageBridge>::share(found->second);
        // No exception may pass through WebKit's C callback, and the waiting page needs a reply,
        // so a failure also reaches finish, with "{}".
        try {
            answer = keep->answer(text, origin);
        } catch (...) {
            answer = "{}";
        }
    }
    finish(request, answer, origin);
}

// Views can share a context, and a scheme may be registered only once in each, so contexts already
// handled are remembered.
void registerScheme(WebKitWebContext* context) {
    static std::vector<WebKitWebContext*> done;
    for (WebKitWebContext* known : done)
        if (known == context) return;
    done.push_back(context);
    webkit_web_context_register_uri_scheme(context, CPageBridge::scheme(), onSchemeRequest, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Lets https pages request the scheme without being blocked for mixed content; the CORS
    // setting below permits the request across origins.
    webkit_security_manager_register_uri_scheme_as_secure(security, CPageBridge::scheme());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, CPageBridge::scheme());
}

vesk::P<vesk::IVariant> member(const vesk::CVariantMap& map, const char* key) {
    return map.get(vesk::String(key));
}

}  // namespace

vesk::P<vesk::CVariantMap> readPageMessage(const std::string& text) {
    // The limit is 16 * 1048576 = 16777216 bytes; a text of exactly that size is still parsed.
    if (text.empty() || text.size() > (size_t(16) << 20)) return nullptr;
    try {
        vesk::CJsonParser parser;
        vesk::P<vesk::IVariant> value = parser.parse(vesk::String::fromStdString(text));
        // A valid JSON value that is no object fails the cast and gives null. share takes a
        // reference of its own, so the map outlives the local value.
        return vesk::P<vesk::CVariantMap>::share(value ? vesk::dynamicCast<vesk::CVariantMap>(value.get()) : nullptr);
    } catch (...) {
        return nullptr;
    }
}

std::string jsonQuote(const std::string& utf8) {
    return "\"" + vesk::CJsonPrinter::escape(vesk::String::fromStdString(utf8)).toStdString() + "\"";
}

std::string toPageJson(IScriptObject* value) {
    if (!value) return "null";
    if (auto* text = vesk::dynamicCast<IScriptString>(value)) {
        return jsonQuote(text->getValue().toStdString());
    }
    if (auto* flag = vesk::dynamicCast<IScriptBool>(value)) return flag->getValue() ? "true" : "false";
    if (auto* number = vesk::dynamicCast<IScriptInteger>(value)) return std::to_string(number->getValue());
    // A marker object for undefined, which JSON cannot express.
    return "{\"u\":1}";
}

CPageBridge::CPageBridge(wxWebView* view) : m_view(view) {
    auto* webView = view ? WEBKIT_WEB_VIEW(view->GetNativeBackend()) : nullptr;
    m_webView = webView;
    // Without a view nothing is registered and call returns null from then on.
    if (!webView) return;
    registerScheme(webkit_web_view_get_context(webView));
    // A second bridge on the same view replaces the first entry.
    bridges()[webView] = this;
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(webView);
    // Injected into the top frame only, before the page's own scripts run, so they find the shim
    // in place.
    WebKitUserScript* script = webkit_user_script_new(kShimSource, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

CPageBridge::~CPageBridge() { detach(); }

void CPageBridge::detach() {
    auto found = bridges().find(static_cast<WebKitWebView*>(m_webView));
    // Erases only its own entry, since a newer bridge may have taken the view over. A second
    // detach looks up null and finds nothing.
    if (found != bridges().end() && found->second == this) bridges().erase(found);
    m_webView = nullptr;
    m_view = nullptr;
    m_router = nullptr;
}

vesk::P<vesk::IVariant> CPageBridge::call(const SPageRef* target, const std::string& op, const std::string& argsJson,
                                          bool* ok) {
    // Set first, so that every early return below reports failure.
    if (ok) *ok = false;
    if (!m_view || !m_webView) return nullptr;
    // The page's script thread waits for our answer and cannot run another script before it.
    if (m_answering > 0) return nullptr;
    if (target && !target->valid()) return nullptr;
    std::string page = "\"\"", handle = "0";
    if (target) {
        page = jsonQuote(target->page);
        handle = std::to_string(target->handle);
    }
    // For document() the text ends in ("doc","",0,[]). op and argsJson go in unescaped: op must be
    // a plain name and argsJson valid JSON. On a page without the shim the && yields undefined
    // instead of a script error, and the answer is then rejected.
    const std::string script = "window.__tervalonBridge && window.__tervalonBridge(\"" + op + "\"," + page + "," +
                               handle + "," + (argsJson.empty() ? "[]" : argsJson) + ")";
    wxString output;
    if (!m_view->RunScript(wxString::FromUTF8(script.c_str()), &output)) return nullptr;
    vesk::P<vesk::CVariantMap> answer = readPageMessage(std::string(output.utf8_str()));
    // An "x" member marks a failed operation; an answer with neither "x" nor "r" counts as failed
    // too.
    if (!answer || answer->hasKey(vesk::String("x")) || !answer->hasKey(vesk::String("r"))) return nullptr;
    if (ok) *ok = true;
    return member(*answer, "r");
}

SPageRef CPageBridge::document() {
    bool ok = false;
    vesk::P<vesk::IVariant> value = call(nullptr, "doc", "[]", &ok);
    SPageRef ref;
    auto* map = value ? vesk::dynamicCast<vesk::CVariantMap>(value.get()) : nullptr;
    // A failed call or another kind returns the default reference, whose handle 0 makes valid()
    // false.
    if (!ok || !map || map->getString(vesk::String("k"), vesk::String("")).toStdString() != "d") return ref;
    ref.bridge = vesk::P<CPageBridge>::share(this);
    ref.page = map->getString(vesk::String("p"), vesk::String("")).toStdString();
    ref.handle = map->getInt64(vesk::String("h"), 0);
    return ref;
}

vesk::P<IScriptObject> CPageBridge::fromPage(vesk::IVariant* value) {
    if (!value) return nullptr;
    if (auto* text = vesk::dynamicCast<vesk::CVariantString>(value)) return createScriptString(text->getValue());
    if (auto* flag = vesk::dynamicCast<vesk::CVariantBoolean>(value)) return vesk::create<CScriptBool>(flag->getValue());
    if (auto* number = vesk::dynamicCast<vesk::CVariantInt32>(value)) return vesk::create<CScriptInteger>(number->getValue());
    if (auto* number = vesk::dynamicCast<vesk::CVariantInt64>(value)) {
        const long long v = number->getValue();
        // A number out of range becomes null rather than being cut: 2147483648 would otherwise
        // turn negative.
        if (v < INT32_MIN || v > INT32_MAX) return nullptr;
        return vesk::create<CScriptInteger>(int32_t(v));
    }
    auto* map = vesk::dynamicCast<vesk::CVariantMap>(value);
    if (!map) return nullptr;  // fractions, arrays, null
    SPageRef ref;
    ref.bridge = vesk::P<CPageBridge>::share(this);
    ref.page = map->getString(vesk::String("p"), vesk::String("")).toStdString();
    ref.handle = map->getInt64(vesk::String("h"), 0);
    // Rejects a map without a page token or with a handle below 1 before any wrapper is made.
    if (!ref.valid()) return nullptr;
    const std::string kind = map->getString(vesk::String("k"), vesk::String("")).toStdString();
    const std::string tag = map->getString(vesk::String("t"), vesk::String("")).toStdString();
    if (kind == "e") return makeElementWrapper(ref, tag);
    if (kind == "m") return makeMouseEventWrapper(ref);
    if (kind == "d") return makeDocumentWrapper(ref);
    if (kind == "s") return makeScriptWrapper(ref);
    return nullptr;
}

// Numbers start at 1 and are not reused, so a late event for a removed sink finds nothing. The
// sink is kept as a plain pointer and must be unregistered before it ends.
int64_t CPageBridge::registerSink(CHtmlEvent* sink) {
    const int64_t id = m_nextSink++;
    m_sinks[id] = sink;
    return id;
}

void CPageBridge::unregisterSink(int64_t id) { m_sinks.erase(id); }

std::string CPageBridge::answer(const std::string& requestText, const std::string& origin) {
    vesk::P<vesk::CVariantMap> message = readPageMessage(requestText);
    if (!message || !m_view) return "{}";
    // Every kind of message, events too, comes only from a page the router accepts.
    if (m_router && !m_router->acceptsOrigin(origin)) return "{}";
    // A counter rather than a flag, so nested requests keep call blocked until the outermost ends;
    // the destructor also counts down when a listener throws.
    struct SDepth {
        int& depth;
        explicit SDepth(int& d) : depth(d) { ++depth; }
        ~SDepth() { --depth; }
    } depth(m_answering);
    const std::string type = message->getString(vesk::String("t"), vesk::String("")).toStdString();
    if (type == "event") {
        // A message without "s" looks up 0, which no sink has.
        auto sink = m_sinks.find(message->getInt64(vesk::String("s"), 0));
        if (sink == m_sinks.end()) return "{}";
        vesk::P<IScriptObject> result = dispatchEvent(sink->second);
        // A listener result of false is sent as {"r":false}; no result leaves "r" out.
        return result ? "{\"r\":" + toPageJson(result.get()) + "}" : "{}";
    }
    if ((type == "ids" || type == "invoke") && m_router) {
        vesk::P<vesk::CVariantMap> reply = m_router->onExternalRequest(*message, origin);
        return reply ? vesk::CJsonPrinter::printToString(reply.get(), false).toStdString() : "{}";
    }
    return "{}";
}

}  // namespace html::win32
