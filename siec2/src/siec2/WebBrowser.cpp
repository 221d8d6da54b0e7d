/*
 * Hosts a wxWebView inside a frame window and turns what the view reports into listener calls.
 * CWebBrowserView binds the native events and hands them to its sink, the CWebBrowser, which
 * passes them on to m_listeners or puts them in the caption. Addresses go through isAllowedAddress
 * before a listener hears of them, and a navigation goes ahead only if neither that filter nor a
 * listener refuses it. The user may close the frame while the CWebBrowser lives on, so the view is
 * held by weak reference and tested before use.
 */
#include "siec2/WebBrowser.h"

#include <glib-object.h>
#include <wx/weakref.h>
#include <wx/webview.h>

#include <cctype>
#include <string>

#include "vesk/Exception.h"
#include "vesk/gui/win32/CoreWindow.h"
#include "vesk/gui/win32/WxText.h"

namespace siec2 {

using vesk::gui::win32::fromWx;
using vesk::gui::win32::toWx;

// The view's events, turned into listener calls on the browser.
class CWebBrowserView {
public:
    // Leaves m_view null when wx cannot create a view; the caller has to test view() afterwards.
    // The sink is kept as a plain pointer and must outlive this object.
    CWebBrowserView(wxWindow* parent, IWebBrowserListener* sink) : m_sink(sink) {
        m_view = wxWebView::New(parent, wxID_ANY, wxWebViewDefaultURLStr);
        if (!m_view) return;
        m_view->Bind(wxEVT_WEBVIEW_NAVIGATING, &CWebBrowserView::onNavigating, this);
        m_view->Bind(wxEVT_WEBVIEW_NAVIGATED, &CWebBrowserView::onNavigated, this);
        m_view->Bind(wxEVT_WEBVIEW_LOADED, &CWebBrowserView::onLoaded, this);
        m_view->Bind(wxEVT_WEBVIEW_TITLE_CHANGED, &CWebBrowserView::onTitle, this);
        m_view->Bind(wxEVT_WEBVIEW_NEWWINDOW, &CWebBrowserView::onNewWindow, this);
        // WebKit aborts the process when a script's window.open meets wx's refused new window, so a
        // script's new window opens here before WebKit is asked, as a link's does.
        m_view->AddUserScript(
            "window.open = function (url) {"
            "  if (url !== undefined && url !== null && String(url) !== '')"
            "    window.location.assign(new URL(String(url), document.baseURI).href);"
            "  return null;"
            "};");
        // wx reports no progress; WebKit's estimate stands for it.
        m_backend = G_OBJECT(m_view->GetNativeBackend());
        // A backend without this property is left unconnected. m_progressHandler then stays 0 and
        // the destructor has nothing to disconnect.
        if (m_backend && g_object_class_find_property(G_OBJECT_GET_CLASS(m_backend), "estimated-load-progress"))
            m_progressHandler = g_signal_connect(m_backend, "notify::estimated-load-progress",
                                                 G_CALLBACK(&CWebBrowserView::onProgress), this);
    }

    // When the native view has gone first, its bindings went with it and m_backend may no longer
    // be touched, hence the early return. Otherwise the view outlives this object, and a handler
    // left bound would be called on freed memory.
    ~CWebBrowserView() {
        if (!m_view) return;
        if (m_progressHandler) g_signal_handler_disconnect(m_backend, m_progressHandler);
        m_view->Unbind(wxEVT_WEBVIEW_NAVIGATING, &CWebBrowserView::onNavigating, this);
        m_view->Unbind(wxEVT_WEBVIEW_NAVIGATED, &CWebBrowserView::onNavigated, this);
        m_view->Unbind(wxEVT_WEBVIEW_LOADED, &CWebBrowserView::onLoaded, this);
        m_view->Unbind(wxEVT_WEBVIEW_TITLE_CHANGED, &CWebBrowserView::onTitle, this);
        m_view->Unbind(wxEVT_WEBVIEW_NEWWINDOW, &CWebBrowserView::onNewWindow, this);
    }

    wxWebView* view() const { return m_view.get(); }

    void navigate(const wxString& address) {
        if (m_view) m_view->LoadURL(address);
    }

private:
    static vesk::P<vesk::IURI> uriOf(const wxString& address) {
        return vesk::create<vesk::CURI>(fromWx(address));
    }

    // An event without an address passes unasked. A refused scheme is vetoed before the listeners
    // hear of it; for the rest their answer decides.
    void onNavigating(wxWebViewEvent& event) {
        const wxString address = event.GetURL();
        if (address.empty()) return;
        if (!CWebBrowser::isAllowedAddress(fromWx(address))) {
            event.Veto();
            return;
        }
        if (!m_sink->onBeforeNavigate(uriOf(address).get())) event.Veto();
    }

    // The page is already committed here, so there is nothing to veto: an address of another
    // scheme just goes unreported.
    void onNavigated(wxWebViewEvent& event) {
        const wxString address = event.GetURL();
        if (!address.empty() && CWebBrowser::isAllowedAddress(fromWx(address)))
            m_sink->onNavigateComplete(uriOf(address).get());
    }

    void onLoaded(wxWebViewEvent& event) {
        const wxString address = event.GetURL();
        if (!address.empty() && CWebBrowser::isAllowedAddress(fromWx(address)))
            m_sink->onDocumentComplete(uriOf(address).get());
    }

    void onTitle(wxWebViewEvent& event) { m_sink->onTitleChange(fromWx(event.GetString())); }

    // No second window: the page asked for opens in this view.
    void onNewWindow(wxWebViewEvent& event) {
        if (!event.GetURL().empty()) navigate(event.GetURL());
    }

    // Static because GObject calls a plain function; self is the pointer given to
    // g_signal_connect.
    static void onProgress(GObject* backend, GParamSpec*, gpointer self) {
        double done = 0;
        g_object_get(backend, "estimated-load-progress", &done, nullptr);
        const int64_t maximum = 100;
        // The estimate runs from 0 to 1 and is cut to whole percents: 0.257 gives 25 and 0.999
        // gives 99. So 100, which progressCaption takes as finished, appears only when loading is
        // done.
        const int64_t progress = done >= 1.0 ? maximum : int64_t(done * maximum);
        static_cast<CWebBrowserView*>(self)->m_sink->onProgressChange(maximum, progress);
    }

    IWebBrowserListener* m_sink;
    wxWeakRef<wxWebView> m_view;
    // Borrowed from the view without a reference of its own, so it is valid only while m_view is.
    GObject* m_backend = nullptr;
    gulong m_progressHandler = 0;
};

// Tests for the backend before any window exists or the owner is touched, so that failure leaves
// nothing to undo.
CWebBrowser::CWebBrowser(intptr_t parentHandle) : m_title(vesk::String::makeEmpty()) {
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) throw vesk::CException(vesk::String("CoCreateInstance Failed"), vesk::String());
    // Closing the window ends the sign-in only, never the program's loop: no close action.
    m_frame = vesk::create<vesk::gui::CFrameWindow>(0, vesk::String::makeEmpty());
    if (parentHandle) {
        m_owner = reinterpret_cast<wxWindow*>(parentHandle);
        m_frame->setOwnerHandle(parentHandle);
        // Remembered before disabling, so that an owner that was already disabled is not enabled
        // at the end.
        m_ownerDisabled = m_owner->IsEnabled();
        m_owner->Disable();
    }
    m_frame->setSize(vesk::gui::CSize{500, 500});
    vesk::P<vesk::gui::ICoreWindow> core = m_frame->getCoreWindow();
    auto* native = core ? vesk::dynamicCast<vesk::gui::win32::IWin32CoreWindow>(core.get()) : nullptr;
    wxWindow* frame = native ? native->getHWND() : nullptr;
    if (frame) m_view = new CWebBrowserView(frame, this);
    // Also reached when the frame has no native window, as m_view is then still null. A
    // constructor that throws gets no destructor call, so the view and the owner are put right
    // here by hand.
    if (!m_view || !m_view->view()) {
        delete m_view;
        m_view = nullptr;
        enableOwner();
        throw vesk::CException(vesk::String("DoVerb Failed"), vesk::String());
    }
    // The only child of a frame fills it, also when the frame is resized.
    frame->Layout();
    m_frame->addCloseListener(this);
}

// The order matters. The close listener goes first, so that disposing the frame cannot call back
// into a half-destroyed browser. The view helper goes while the native view still exists and can
// be unbound, and the owner is usable again before the frame disappears.
CWebBrowser::~CWebBrowser() {
    m_frame->removeCloseListener(this);
    delete m_view;
    m_view = nullptr;
    enableOwner();
    m_frame->setVisible(false);
    m_frame->dispose();
}

// Runs on a close request and again in the destructor; clearing the flag makes the second call do
// nothing, even if the owner was disabled anew in between.
void CWebBrowser::enableOwner() {
    if (m_owner && m_ownerDisabled) m_owner->Enable();
    m_ownerDisabled = false;
}

wxWebView* CWebBrowser::getView() const { return m_view ? m_view->view() : nullptr; }

void CWebBrowser::show() { m_frame->setVisible(true); }

void CWebBrowser::setPosition(int x, int y) { m_frame->setPosition(vesk::gui::CPoint{x, y}); }

void CWebBrowser::setSize(int width, int height) { m_frame->setSize(vesk::gui::CSize{width, height}); }

// A null address is ignored. The scheme is not tested here but in onNavigating, when the view
// announces the load.
void CWebBrowser::navigate(const vesk::IURI* address) {
    if (!address || !m_view) return;
    m_view->navigate(toWx(address->toString()));
    if (!m_frame->isVisible()) show();
}

void CWebBrowser::addFrameWindowListener(vesk::gui::IFrameWindowListener* listener) {
    m_frame->addCloseListener(listener);
}

void CWebBrowser::addFrameWindowListenerCounted(vesk::gui::IFrameWindowListener* listener) {
    m_frame->addCloseListenerCounted(listener);
}

bool CWebBrowser::removeFrameWindowListener(vesk::gui::IFrameWindowListener* listener) {
    return m_frame->removeCloseListener(listener);
}

bool CWebBrowser::isAllowedAddress(const vesk::String& address) {
    const std::string text = address.toStdString();
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
        scheme += char(std::tolower(c));
    }
    return scheme == "http" || scheme == "https" || scheme == "about";
}

vesk::String CWebBrowser::progressCaption(const vesk::String& title, int64_t maximum, int64_t progress) {
    // Past this test 0 <= progress < maximum holds, so the division below never meets a zero
    // maximum. For 50 of 200 it gives 25 and the caption "Page - [25]".
    if (progress >= maximum || progress < 0) return title;
    const int percent = int(100.0 / double(maximum) * double(progress));
    return vesk::String::fromStdString(title.toStdString() + " - [" + std::to_string(percent) + "]");
}

void CWebBrowser::onTitleChange(const vesk::String& title) {
    // Kept without the percentage, so that each progress report builds on the bare title and not
    // on the previous caption.
    m_title = title;
    m_frame->setText(title);
    m_listeners.notifyOldestFirst([&](IWebBrowserListener* listener) { listener->onTitleChange(title); });
}

// The walk does not stop at a refusal, but later listeners are no longer asked. Without listeners
// the navigation is allowed.
bool CWebBrowser::onBeforeNavigate(const vesk::IURI* address) {
    bool allowed = true;
    m_listeners.notifyOldestFirst([&](IWebBrowserListener* listener) {
        if (allowed && !listener->onBeforeNavigate(address)) allowed = false;
    });
    return allowed;
}

void CWebBrowser::onNavigateComplete(const vesk::IURI* address) {
    m_listeners.notifyOldestFirst([&](IWebBrowserListener* listener) { listener->onNavigateComplete(address); });
}

void CWebBrowser::onDocumentComplete(const vesk::IURI* address) {
    m_listeners.notifyOldestFirst([&](IWebBrowserListener* listener) { listener->onDocumentComplete(address); });
}

void CWebBrowser::onProgressChange(int64_t maximum, int64_t progress) {
    m_frame->setText(progressCaption(m_title, maximum, progress));
}

// The object may be held long after its window has closed, so the owner is enabled now and not
// only in the destructor.
bool CWebBrowser::requestClose(vesk::gui::IFrameWindow*) {
    enableOwner();
    return true;
}

vesk::P<CWebBrowser> createWebBrowser(intptr_t parentHandle) { return vesk::create<CWebBrowser>(parentHandle); }

}  // namespace siec2
