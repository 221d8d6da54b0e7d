/*
 * Drives a WebKitGTK view inside a canvas window and turns its wx events and GObject signals into
 * listener calls. The window forwards its public calls to a handler, and they do nothing while
 * there is none; the handler owns the view, the page bridge and the site. A load first sets
 * m_quiet, m_complete and m_skipLoads, then starts; the event callbacks read these flags to decide
 * whether to report, swallow or end a wait. A waiting load pumps messages in a nested loop until
 * m_complete is set or time runs out, and an error seen meanwhile is parked and told to the
 * listeners afterwards.
 */
#include "webbrowser/win32/WebBrowserWindow.h"

#include <webkit2/webkit2.h>
#include <wx/time.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include "html/win32/HtmlObjects.h"
#include "vesk/Exception.h"
#include "vesk/Pathes.h"
#include "vesk/gui/win32/CoreWindow.h"
#include "vesk/gui/win32/WindowSystem.h"
#include "vesk/gui/win32/WxText.h"
#include "vesk/win32/SystemInformation.h"

namespace webbrowser::win32 {

using vesk::gui::win32::fromWx;

namespace {

// Text that makes the CURI constructor throw gives a default-made CURI, so the event callbacks can
// pass listeners an address object even for malformed input.
vesk::P<vesk::IURI> uriOf(const std::string& address) {
    std::string lower;
    for (char c : address.substr(0, 8)) lower += char(std::tolower(static_cast<unsigned char>(c)));
    try {
        if (lower.rfind("http:/", 0) == 0 || lower.rfind("https:/", 0) == 0)
            return vesk::create<vesk::CURI>(vesk::String::fromStdString(address));
        return vesk::create<vesk::CURI>(vesk::String::fromStdString(address));
    } catch (...) {
        return vesk::create<vesk::CURI>();
    }
}

}  // namespace

// The port goes in just when the address has one: port text "8080" makes the result end in
// ":8080", otherwise it ends with the host. acceptsOrigin compares whole strings, so a difference
// in case or a spelled-out default port counts as another origin.
std::string originOf(const vesk::IURI& address) {
    std::string origin = address.getScheme().toStdString() + "://" + address.getHost().toStdString();
    if (address.hasPort()) origin += ":" + address.getPortText().toStdString();
    return origin;
}

// ---- the site

CWebBrowserInterface::CWebBrowserInterface(html::win32::CPageBridge* bridge)
    : m_bridge(bridge), m_root(vesk::create<html::win32::CExternalHandler>()) {}

// The raw pointer is what requests use; the reference beside it is held for a counted listener. An
// uncounted listener must outlive its registration, and null unregisters. Either call also drops
// the reference to an earlier counted listener.
void CWebBrowserInterface::setExternalListener(html::IHtmlExternalListener* listener, bool counted) {
    m_listener = listener;
    m_listenerRef = counted ? vesk::P<html::IHtmlExternalListener>::share(listener) : nullptr;
}

// A page of a foreign origin gets an empty map, and neither the root nor the listener hears of the
// request.
vesk::P<vesk::CVariantMap> CWebBrowserInterface::onExternalRequest(const vesk::CVariantMap& message,
                                                                     const std::string& origin) {
    if (!acceptsOrigin(origin)) return vesk::create<vesk::CVariantMap>();
    // Held for the length of the call: the listener may replace or clear itself from inside its
    // own callback, which would drop m_listenerRef while its code still runs.
    vesk::P<html::IHtmlExternalListener> keep = vesk::P<html::IHtmlExternalListener>::share(m_listener);
    html::win32::CPageBridge* bridge = m_bridge;
    // The root turns page values into host values through this function. It captures the bridge
    // pointer by value, not this object.
    return m_root->answer(message, m_listener,
                          [bridge](vesk::IVariant* value) { return bridge ? bridge->fromPage(value) : nullptr; });
}

// ---- the handler

CWebBrowserHandler::CWebBrowserHandler(wxWindow* parent) {
    // Both tests come before any view exists, so a failure here leaves nothing to undo.
    if (!parent || !wxWebView::IsBackendAvailable(wxWebViewBackendDefault))
        throw vesk::CException(vesk::String("CoCreateInstance Failed"), vesk::String());
    m_view = wxWebView::New(parent, wxID_ANY, wxWebViewDefaultURLStr, wxPoint(0, 0), parent->GetClientSize());
    if (!m_view) throw vesk::CException(vesk::String("CoCreateInstance Failed"), vesk::String());
    // The order matters: the bridge needs the view, the site needs the bridge, and the bridge can
    // route external requests once the site exists.
    m_bridge = vesk::create<html::win32::CPageBridge>(m_view);
    m_site = vesk::create<CWebBrowserInterface>(m_bridge.get());
    m_bridge->setExternalRouter(m_site.get());
    m_view->SetUserAgent(userAgent());
    m_view->Bind(wxEVT_WEBVIEW_NAVIGATING, &CWebBrowserHandler::onNavigating, this);
    m_view->Bind(wxEVT_WEBVIEW_LOADED, &CWebBrowserHandler::onLoaded, this);
    m_view->Bind(wxEVT_WEBVIEW_ERROR, &CWebBrowserHandler::onError, this);
    m_view->Bind(wxEVT_WEBVIEW_NEWWINDOW, &CWebBrowserHandler::onNewWindow, this);
    m_view->Bind(wxEVT_WEBVIEW_TITLE_CHANGED, &CWebBrowserHandler::onTitle, this);
    // Progress, the HTTP status, the context menu and script dialogs are taken from WebKit's own
    // signals. They carry this object as a raw pointer, so the destructor has to disconnect them.
    auto* web = WEBKIT_WEB_VIEW(m_view->GetNativeBackend());
    g_signal_connect(web, "notify::estimated-load-progress", G_CALLBACK(&CWebBrowserHandler::onProgress), this);
    g_signal_connect(web, "load-changed", G_CALLBACK(&CWebBrowserHandler::onLoadChanged), this);
    g_signal_connect(web, "context-menu", G_CALLBACK(&CWebBrowserHandler::onContextMenu), this);
    g_signal_connect(web, "script-dialog", G_CALLBACK(&CWebBrowserHandler::onScriptDialog), this);
    // The view's first blank page loads by itself; a later wait must not take its end for its own.
    const wxLongLong end = wxGetLocalTimeMillis() + 5000;
    // onLoaded sets m_complete while messages are pumped here. No listener can be registered yet,
    // so the blank page is reported to nobody. After 5 seconds construction goes on even if the
    // page has not finished.
    while (!m_complete && wxGetLocalTimeMillis() < end)
        if (!vesk::win32::CSystem::pumpPendingMessage()) wxMilliSleep(1);
    m_complete = false;
}

// The bridge is detached while the view still exists. Signals and events go before Destroy, so
// that nothing fired during teardown reaches a half-destroyed handler. m_view is a weak reference:
// if the parent has already destroyed the view, it is null and this part is skipped.
CWebBrowserHandler::~CWebBrowserHandler() {
    if (m_bridge) m_bridge->detach();
    if (m_view) {
        g_signal_handlers_disconnect_by_data(m_view->GetNativeBackend(), this);
        m_view->Unbind(wxEVT_WEBVIEW_NAVIGATING, &CWebBrowserHandler::onNavigating, this);
        m_view->Unbind(wxEVT_WEBVIEW_LOADED, &CWebBrowserHandler::onLoaded, this);
        m_view->Unbind(wxEVT_WEBVIEW_ERROR, &CWebBrowserHandler::onError, this);
        m_view->Unbind(wxEVT_WEBVIEW_NEWWINDOW, &CWebBrowserHandler::onNewWindow, this);
        m_view->Unbind(wxEVT_WEBVIEW_TITLE_CHANGED, &CWebBrowserHandler::onTitle, this);
        m_view->Destroy();
    }
}

// Works byte by byte in one pass, so the ampersand of a replacement is not escaped again: a<b
// becomes a&lt;b. Bytes of multi-byte UTF-8 characters never equal these five ASCII characters and
// pass unchanged.
std::string CWebBrowserHandler::escapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// The page posts itself: the script stands after the closed form, so the element exists when it
// runs. Address, names and values land inside double-quoted attributes and must be escaped, or a
// quote in a value would end the attribute. The map holds a key once, so a field name cannot
// repeat.
std::string CWebBrowserHandler::formPage(const std::string& address, const CFormData& post) {
    std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                       "<form id=\"f\" method=\"post\" enctype=\"application/x-www-form-urlencoded\" "
                       "accept-charset=\"utf-8\" action=\"" + escapeHtml(address) + "\">";
    for (const auto& [key, value] : post)
        page += "<input type=\"hidden\" name=\"" + escapeHtml(key.toStdString()) + "\" value=\"" +
                escapeHtml(value.toStdString()) + "\">";
    return page + "</form><script>document.getElementById('f').submit();</script></body></html>";
}

void CWebBrowserHandler::navigate(const vesk::IURI& address, const vesk::String& target, const CFormData& post,
                                  const CFormData& headers, bool wait) {
    if (!m_view) return;
    // The flags are set before the load starts, because its events test them. An error left from
    // an earlier load is dropped here, so that wait() cannot report it for this one.
    m_quiet = wait;
    m_complete = false;
    m_hasPendingError = false;
    // The agent is set anew for each navigation, so a "User-Agent" header applies to this one and
    // the next goes back to the default.
    std::string agent = userAgent();
    auto custom = headers.find(vesk::String("User-Agent"));
    if (custom != headers.end()) agent = custom->second.toStdString();
    m_view->SetUserAgent(wxString::FromUTF8(agent.c_str()));
    const std::string text = address.toString().toStdString();
    if (!post.empty()) {
        // A post causes two loads: the form page, then the server's answer. The count of 1 makes
        // onLoaded swallow the first, and m_formAddress lets onNavigating pass the form page
        // without asking listeners. The count drops to 0, and the second load completes the
        // navigation.
        m_skipLoads = 1;
        m_formAddress = "about:blank";
        m_view->SetPage(wxString::FromUTF8(formPage(text, post).c_str()), "about:blank");
    } else {
        m_skipLoads = 0;
        auto* web = WEBKIT_WEB_VIEW(m_view->GetNativeBackend());
        WebKitURIRequest* request = webkit_uri_request_new(text.c_str());
        // WebKit gives no header list for a request that is not HTTP, and the extra headers are
        // then left out. Replacing, not appending, keeps one value per name. "User-Agent" is
        // skipped because it was set on the view above.
        if (SoupMessageHeaders* extra = webkit_uri_request_get_http_headers(request))
            for (const auto& [key, value] : headers)
                if (key.toStdString() != "User-Agent")
                    soup_message_headers_replace(extra, key.toStdString().c_str(), value.toStdString().c_str());
        webkit_web_view_load_request(web, request);
        // The view keeps its own reference to the request; this releases the one from its
        // creation.
        g_object_unref(request);
    }
    if (wait) this->wait();
    m_quiet = false;
}

void CWebBrowserHandler::loadHtml(const vesk::P<vesk::IInStream>& stream, bool wait) {
    if (!m_view || !stream) return;
    std::string html;
    char buffer[65536];
    // 16 << 20 is 16,777,216 bytes. The size is checked before appending, so the text never grows
    // past it. The exception leaves the shown page and the load flags as they were, since those
    // change after the whole stream is read.
    const size_t limit = size_t(16) << 20;
    // Zero and negative results both end the reading, and what was read so far is loaded.
    for (int32_t n; (n = stream->read(buffer, sizeof buffer)) > 0;) {
        if (html.size() + size_t(n) > limit)
            throw vesk::CException(vesk::String("Failed to load from stream"), vesk::String());
        html.append(buffer, size_t(n));
    }
    m_quiet = wait;
    m_complete = false;
    m_skipLoads = 0;
    m_view->SetPage(wxString::FromUTF8(html.data(), html.size()), "about:blank");
    if (wait) this->wait();
    m_quiet = false;
}

// Pumps messages so that the engine's events can arrive, and sleeps 1 ms when none is pending so
// as not to spin. It ends when onLoaded, onError or navigateError sets m_complete, or after
// maxWaitMilliseconds; running out of time is not reported to the caller.
void CWebBrowserHandler::wait() {
    const wxLongLong end = wxGetLocalTimeMillis() + maxWaitMilliseconds();
    while (!m_complete && wxGetLocalTimeMillis() < end) {
        if (!vesk::win32::CSystem::pumpPendingMessage()) wxMilliSleep(1);
    }
    // Cleared before the listeners are called, so that a navigation started from their callback is
    // reported normally.
    m_quiet = false;
    if (m_hasPendingError) {
        // The error is copied and its flag cleared first, because a callback may start another
        // waiting load that parks an error of its own.
        m_hasPendingError = false;
        SError error = m_pendingError;
        vesk::P<vesk::IURI> address = uriOf(error.address);
        const vesk::String target = vesk::String::fromStdString(error.target);
        bool asking = true;
        m_listeners.notifyOldestFirst([&](IWebBrowserListener* listener) {
            // After the first false the remaining listeners are passed over without being asked.
            if (asking && !listener->onNavigateError(address.get(), error.status, target)) asking = false;
        });
    }
}

void CWebBrowserHandler::refresh() {
    if (m_view) m_view->Reload();
}

// The bits are stored in the site even without a view, as the menu and dialog callbacks read them
// there. The old style sheet is removed before a new one is added, so repeated calls do not pile
// up sheets.
void CWebBrowserHandler::setOptions(uint32_t bits) {
    m_site->setOptions(bits);
    if (!m_view) return;
    auto* web = WEBKIT_WEB_VIEW(m_view->GetNativeBackend());
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(web);
    if (m_styleSheet) {
        webkit_user_content_manager_remove_style_sheet(content, static_cast<WebKitUserStyleSheet*>(m_styleSheet));
        webkit_user_style_sheet_unref(static_cast<WebKitUserStyleSheet*>(m_styleSheet));
        m_styleSheet = nullptr;
    }
    // Hides the scroll bars of the top frame; frames inside it keep theirs. A user-level rule
    // marked important wins over the page's own styles.
    if (bits & 0x001) {
        WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(
            "html, body { overflow: hidden !important; }", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
        webkit_user_content_manager_add_style_sheet(content, sheet);
        // The content manager takes its own reference; the one from creation stays in m_styleSheet
        // for the next call to remove and release.
        m_styleSheet = sheet;
    }
    const double dpi = double(vesk::getGlobal<vesk::ISystemInformation>()->getDpi());
    // With bit 0x010 the page scales with the screen: 120 dpi gives 120 / 96 = 1.25. A dpi of zero
    // or less, or the bit unset, gives 1.0.
    webkit_web_view_set_zoom_level(web, (bits & 0x010) && dpi > 0 ? dpi / 96.0 : 1.0);
    // Either of the bits 0x100 and 0x200 selects the model without caching. The model belongs to
    // the web context, so it also affects other views sharing that context.
    webkit_web_context_set_cache_model(webkit_web_view_get_context(web), (bits & 0x300)
                                                                             ? WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER
                                                                             : WEBKIT_CACHE_MODEL_WEB_BROWSER);
}

bool CWebBrowserHandler::isBusy() const { return m_view && m_view->IsBusy(); }

// Makes the view fill the parent's client area; the window calls it after its own size has
// changed.
void CWebBrowserHandler::resizeControl() {
    if (!m_view || !m_view->GetParent()) return;
    m_view->SetSize(m_view->GetParent()->GetClientSize());
}

// One refusal is enough, and later listeners are then not asked. The held reference keeps a
// listener alive if it unregisters itself in its callback.
bool CWebBrowserHandler::askBeforeNavigate(const std::string& address) {
    vesk::P<vesk::IURI> uri = uriOf(address);
    bool allowed = true;
    m_listeners.notifyOldestFirst([&](IWebBrowserListener* listener) {
        vesk::P<IWebBrowserListener> held = vesk::P<IWebBrowserListener>::share(listener);
        if (allowed && !listener->onBeforeNavigate(uri.get())) allowed = false;
    });
    return allowed;
}

// Listeners are not asked during a wait, for the form page of a post, or for addresses of the
// bridge's own scheme; these go ahead. The form's submission to the real address is asked about
// like any other navigation.
void CWebBrowserHandler::onNavigating(wxWebViewEvent& event) {
    const std::string address(event.GetURL().utf8_str());
    if (address.empty() || m_quiet) return;
    if (m_skipLoads > 0 && address == m_formAddress) return;
    if (address.rfind(html::win32::CPageBridge::scheme(), 0) == 0) return;
    // Cancel only when a listener refused.
    if (!askBeforeNavigate(address)) event.Veto();
}

void CWebBrowserHandler::onLoaded(wxWebViewEvent& event) {
    if (m_skipLoads > 0) {
        --m_skipLoads;
        return;
    }
    // Set before the quiet test, since a waiting load depends on it to end.
    m_complete = true;
    if (m_quiet) return;
    const std::string address(event.GetURL().utf8_str());
    if (address.empty()) return;
    vesk::P<vesk::IURI> uri = uriOf(address);
    m_listeners.notifyOldestFirst([&](IWebBrowserListener* listener) {
        vesk::P<IWebBrowserListener> held = vesk::P<IWebBrowserListener>::share(listener);
        listener->onDocumentComplete(uri.get());
    });
}

// During a wait the error is parked and the wait ended; wait() then tells the listeners. If
// several arrive, the last one stays. Otherwise listeners are asked at once, and a false answer
// replaces the page with a blank one.
void CWebBrowserHandler::navigateError(const std::string& address, int32_t status, const std::string& target) {
    if (m_quiet) {
        m_hasPendingError = true;
        m_pendingError = SError{address, status, target};
        m_complete = true;
        return;
    }
    vesk::P<vesk::IURI> uri = uriOf(address);
    const vesk::String frame = vesk::String::fromStdString(target);
    bool keep = true;
    m_listeners.notifyOldestFirst([&](IWebBrowserListener* listener) {
        vesk::P<IWebBrowserListener> held = vesk::P<IWebBrowserListener>::share(listener);
        if (keep && !listener->onNavigateError(uri.get(), status, frame)) keep = false;
    });
    // The view is tested after the callbacks, because a listener may have caused its destruction.
    if (!keep && m_view) m_view->LoadURL("about:blank");
}

void CWebBrowserHandler::onError(wxWebViewEvent& event) {
    // A cancelled load, such as one a listener refused, is not reported as an error.
    if (event.GetInt() == wxWEBVIEW_NAV_ERR_USER_CANCELLED) return;
    const std::string address(event.GetURL().utf8_str());
    // If the form page itself fails, its expected load event must not swallow that of a later
    // page.
    if (m_skipLoads > 0) m_skipLoads = 0;
    // -1 stands for a failure without an HTTP status; statuses of 400 and above come from
    // onLoadChanged.
    navigateError(address, -1, std::string(event.GetTarget().utf8_str()));
    m_complete = true;
}

// The answer decides just whether further listeners are asked; neither answer opens a window here.
void CWebBrowserHandler::onNewWindow(wxWebViewEvent& event) {
    if (m_quiet) return;
    vesk::P<vesk::IURI> uri = uriOf(std::string(event.GetURL().utf8_str()));
    bool asking = true;
    m_listeners.notifyOldestFirst([&](IWebBrowserListener* listener) {
        vesk::P<IWebBrowserListener> held = vesk::P<IWebBrowserListener>::share(listener);
        if (asking && !listener->onNewWindow(uri.get())) asking = false;
    });
}

void CWebBrowserHandler::onTitle(wxWebViewEvent& event) {
    // Titles that change during a wait are dropped, not repeated afterwards.
    if (m_quiet) return;
    const vesk::String title = fromWx(event.GetString());
    m_listeners.notifyOldestFirst([&](IWebBrowserListener* listener) { listener->onTitleChange(title); });
}

void CWebBrowserHandler::onProgress(void* backend, void*, void* self) {
    auto* handler = static_cast<CWebBrowserHandler*>(self);
    if (handler->m_quiet) return;
    const double done = webkit_web_view_get_estimated_load_progress(WEBKIT_WEB_VIEW(backend));
    // The engine's fraction is cut to whole percent: 0.429 gives 42. From 1.0 on it is exactly the
    // maximum.
    const int64_t maximum = 100, progress = done >= 1.0 ? maximum : int64_t(done * 100);
    handler->m_listeners.notifyOldestFirst(
        [&](IWebBrowserListener* listener) { listener->onProgressChange(maximum, progress); });
}

// For the engine a 404 page is a successful load, so onError does not see it. At the committed
// stage the response is known, and a status of 400 or more is passed on as an error. Without a
// response the status counts as 0 and nothing is reported. In a wait this ends the waiting at
// commit, before the body has finished loading.
void CWebBrowserHandler::onLoadChanged(void* view, int event, void* self) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* handler = static_cast<CWebBrowserHandler*>(self);
    WebKitWebResource* resource = webkit_web_view_get_main_resource(WEBKIT_WEB_VIEW(view));
    WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
    const guint status = response ? webkit_uri_response_get_status_code(response) : 0;
    if (status >= 400) {
        const char* uri = webkit_uri_response_get_uri(response);
        handler->navigateError(uri ? uri : "", int32_t(status), std::string());
    }
}

// TRUE tells WebKit that the signal is handled and suppresses the menu; FALSE lets it appear. With
// option 0x08 a text field still gets its menu. Without a hit result the spot counts as not
// editable.
int CWebBrowserHandler::onContextMenu(void*, void*, void*, void* hit, void* self) {
    auto* handler = static_cast<CWebBrowserHandler*>(self);
    const bool editable = hit && webkit_hit_test_result_context_is_editable(WEBKIT_HIT_TEST_RESULT(hit));
    return CWebBrowserInterface::showsContextMenu(handler->m_site->getOptions(), editable) ? FALSE : TRUE;
}

// TRUE keeps WebKit from showing its own dialog, FALSE leaves it to do so.
int CWebBrowserHandler::onScriptDialog(void*, void*, void* self) {
    // Answered unseen with option 0x40.
    return (static_cast<CWebBrowserHandler*>(self)->m_site->getOptions() & 0x040) ? TRUE : FALSE;
}

// ---- the window

CWebBrowserWindow::CWebBrowserWindow(vesk::gui::IWindow* parent, vesk::gui::IWindowSystem* system)
    : vesk::gui::CCanvasWindow(parent, nullptr, nullptr, nullptr, system) {
    // While the base constructor runs, a virtual call does not reach this class's makeCoreWindow.
    // A core window made there has no handler yet, so it is made here; one made later gets it
    // through the override.
    if (hasCoreWindow() && !m_handler) makeHandler();
    setBackgroundColor(vesk::CColor(255));
    vesk::P<vesk::ISystem> global = vesk::getGlobal<vesk::ISystem>();
    auto* platform = vesk::castTo<vesk::win32::CSystem>(global.get());
    // The reference is kept so that the destructor can unregister from the same system object.
    m_system = vesk::P<vesk::win32::CSystem>::share(platform);
    m_system->addMessageHandler(this);
}

// Unregisters first, so that no message reaches a window being destroyed. The handler goes before
// the base destructor runs.
CWebBrowserWindow::~CWebBrowserWindow() {
    if (m_system) m_system->removeMessageHandler(this);
    m_system.reset();
    m_handler.reset();
}

void CWebBrowserWindow::makeCoreWindow() {
    vesk::gui::CCanvasWindow::makeCoreWindow();
    makeHandler();
}

// Without a native window m_handler stays as it is. A new handler takes the place of an old one,
// and the listeners, options and external methods stored in the old one are not carried over. The
// handler's exception passes through to the caller.
void CWebBrowserWindow::makeHandler() {
    vesk::P<vesk::gui::ICoreWindow> core = getCoreWindow();
    auto* native = core ? vesk::dynamicCast<vesk::gui::win32::IWin32CoreWindow>(core.get()) : nullptr;
    if (native && native->getHWND()) m_handler = vesk::create<CWebBrowserHandler>(native->getHWND());
}

// The base class resizes first, because the view takes its size from the parent's client area.
void CWebBrowserWindow::setSize(const vesk::gui::CSize& size) {
    vesk::gui::CCanvasWindow::setSize(size);
    if (m_handler) m_handler->resizeControl();
}

void CWebBrowserWindow::setRect(const vesk::CRect& rect) {
    vesk::gui::CCanvasWindow::setRect(rect);
    if (m_handler) m_handler->resizeControl();
}

bool CWebBrowserWindow::preTranslateMessage(vesk::win32::MSG*) { return false; }

// wx counts freezes; the IsFrozen test keeps repeated locks from nesting, so one unlock ends any
// number of them.
void CWebBrowserWindow::lockUpdate() {
    if (m_handler && m_handler->getView() && !m_handler->getView()->IsFrozen()) m_handler->getView()->Freeze();
}

void CWebBrowserWindow::unlockUpdate() {
    if (m_handler && m_handler->getView() && m_handler->getView()->IsFrozen()) m_handler->getView()->Thaw();
}

void CWebBrowserWindow::navigate(const vesk::IURI& address, const CFormData& post, const CFormData& headers,
                                 const vesk::String& target) {
    if (m_handler) m_handler->navigate(address, target, post, headers, false);
}
// The shorter overloads fill in empty maps and end in the full one. An empty post map means a
// plain request, not an empty post.
void CWebBrowserWindow::navigate(const vesk::IURI& address, const CFormData& post, const vesk::String& target) {
    navigate(address, post, CFormData(), target);
}
void CWebBrowserWindow::navigate(const vesk::IURI& address, const vesk::String& target) {
    navigate(address, CFormData(), CFormData(), target);
}
void CWebBrowserWindow::navigateAndWait(const vesk::IURI& address, const CFormData& post, const CFormData& headers,
                                        const vesk::String& target) {
    // Returns after the page has loaded, failed or timed out; messages are handled meanwhile, so
    // other code can run during the call.
    if (m_handler) m_handler->navigate(address, target, post, headers, true);
}
void CWebBrowserWindow::navigateAndWait(const vesk::IURI& address, const CFormData& post, const vesk::String& target) {
    navigateAndWait(address, post, CFormData(), target);
}
void CWebBrowserWindow::navigateAndWait(const vesk::IURI& address, const vesk::String& target) {
    navigateAndWait(address, CFormData(), CFormData(), target);
}
void CWebBrowserWindow::loadHtml(const vesk::P<vesk::IInStream>& stream) {
    if (m_handler) m_handler->loadHtml(stream, false);
}
void CWebBrowserWindow::loadHtmlAndWait(const vesk::P<vesk::IInStream>& stream) {
    if (m_handler) m_handler->loadHtml(stream, true);
}

// Gives null without a handler, without a valid page, or when anything on the way throws. Each
// successful call makes a new document object, so pointers from two calls must not be compared to
// tell pages apart.
vesk::P<html::IHtmlDocument> CWebBrowserWindow::getDocument() {
    if (!m_handler) return nullptr;
    try {
        html::win32::SPageRef ref = m_handler->getBridge()->document();
        if (!ref.valid()) return nullptr;
        return vesk::create<html::win32::CHtmlDocument>(ref);
    } catch (...) {
        return nullptr;
    }
}

void CWebBrowserWindow::refresh() {
    if (m_handler) m_handler->refresh();
}
void CWebBrowserWindow::setOptions(uint32_t options) {
    if (m_handler) m_handler->setOptions(options);
}
// The listener list lives in the handler, so a listener added before the native window exists is
// not remembered. Counted and uncounted listeners share that one list, and removeListener searches
// it for either.
void CWebBrowserWindow::addListener(IWebBrowserListener* listener) {
    if (m_handler) m_handler->listeners().addFrail(listener);
}
void CWebBrowserWindow::addListenerCounted(IWebBrowserListener* listener) {
    if (m_handler) m_handler->listeners().add(listener);
}
bool CWebBrowserWindow::removeListener(IWebBrowserListener* listener) {
    return m_handler && m_handler->listeners().remove(listener);
}
void CWebBrowserWindow::addExternalMethod(const vesk::String& name) {
    if (m_handler) m_handler->getSite()->addExternalMethod(name);
}
// The caller must keep this listener alive until another one or null is set; the counted form
// below holds a reference instead.
void CWebBrowserWindow::setExternalListener(html::IHtmlExternalListener* listener) {
    if (m_handler) m_handler->getSite()->setExternalListener(listener, false);
}
void CWebBrowserWindow::setExternalListenerCounted(html::IHtmlExternalListener* listener) {
    if (m_handler) m_handler->getSite()->setExternalListener(listener, true);
}
// The limit stays across navigations until it is set again. originOf gives at least "://", never
// an empty string, so this call cannot open window.external to every page again.
void CWebBrowserWindow::restrictExternalToOrigin(const vesk::IURI& address) {
    if (m_handler) m_handler->getSite()->setExternalOrigin(originOf(address));
}

// The factories are registered before the window is made, since its construction may already
// create the core window.
vesk::P<IWebBrowserWindow> createWebBrowserWindow(vesk::gui::IWindow* parent) {
    auto system = vesk::create<vesk::gui::win32::CWindowSystem>();
    system->registerCoreWindowFactories();
    return vesk::create<CWebBrowserWindow>(parent, system.get());
}

}  // namespace webbrowser::win32
