// The web browser window: a canvas window whose native window holds a wxWebView (WebKitGTK), made and
// driven by the control handler; the site answers window.external.
#pragma once

#include <string>

#include <wx/weakref.h>
#include <wx/webview.h>

#include "html/win32/ExternalHandler.h"
#include "html/win32/PageBridge.h"
#include "vesk/FrailArray.h"
#include "vesk/gui/CanvasWindow.h"
#include "vesk/win32/System.h"
#include "webbrowser/WebBrowser.h"


namespace webbrowser::win32 {

// The host side of one view: options and window.external.
class CWebBrowserInterface : public vesk::CObject, public virtual html::win32::IExternalRouter {
public:
    explicit CWebBrowserInterface(html::win32::CPageBridge* bridge);

    void setOptions(uint32_t bits) { m_options = bits; }
    uint32_t getOptions() const { return m_options; }
    // The context menu is shown unless option 0x08 is set and the hit is not editable.
    static bool showsContextMenu(uint32_t options, bool editable) { return editable || !(options & 0x08); }

    void addExternalMethod(const vesk::String& name) { m_root->addName(name, vesk::String()); }
    void setExternalListener(html::IHtmlExternalListener* listener, bool counted);
    // Only pages of this origin ("scheme://host[:port]") reach window.external; empty: every page.
    void setExternalOrigin(const std::string& origin) { m_origin = origin; }
    const vesk::P<html::win32::CExternalHandler>& getRoot() const { return m_root; }

    vesk::P<vesk::CVariantMap> onExternalRequest(const vesk::CVariantMap& message, const std::string& origin) override;
    bool acceptsOrigin(const std::string& origin) override { return m_origin.empty() || origin == m_origin; }

private:
    html::win32::CPageBridge* m_bridge;
    vesk::P<html::win32::CExternalHandler> m_root;
    html::IHtmlExternalListener* m_listener = nullptr;
    vesk::P<html::IHtmlExternalListener> m_listenerRef;
    uint32_t m_options = 0;
    std::string m_origin;
};

class CWebBrowserHandler : public vesk::CObject {
public:
    // Raises CException "CoCreateInstance Failed" when no view can be made.
    explicit CWebBrowserHandler(wxWindow* parent);
    ~CWebBrowserHandler() override;

    void navigate(const vesk::IURI& address, const vesk::String& target, const CFormData& post,
                  const CFormData& headers, bool wait);
    void loadHtml(const vesk::P<vesk::IInStream>& stream, bool wait);
    void refresh();
    void setOptions(uint32_t bits);
    bool isBusy() const;
    void resizeControl();

    wxWebView* getView() const { return m_view.get(); }
    CWebBrowserInterface* getSite() const { return m_site.get(); }
    html::win32::CPageBridge* getBridge() const { return m_bridge.get(); }
    vesk::TFrailArray<IWebBrowserListener>& listeners() { return m_listeners; }

    // The body of a form post: fields in key order, names and values HTML-escaped.
    static std::string formPage(const std::string& address, const CFormData& post);
    static std::string escapeHtml(const std::string& text);
    // The user agent the engine sends.
    static const char* userAgent() { return "Mozilla/5.0 (compatible; MSIE 8.0; Windows NT 6.2; Trident/4.0)"; }
    // The longest wait for a page, in milliseconds.
    static int maxWaitMilliseconds() { return 30000; }

private:
    void wait();
    void onNavigating(wxWebViewEvent& event);
    void onLoaded(wxWebViewEvent& event);
    void onError(wxWebViewEvent& event);
    void onNewWindow(wxWebViewEvent& event);
    void onTitle(wxWebViewEvent& event);
    static void onProgress(void* backend, void* property, void* self);
    static void onLoadChanged(void* view, int event, void* self);
    static int onContextMenu(void* view, void* menu, void* event, void* hit, void* self);
    static int onScriptDialog(void* view, void* dialog, void* self);
    void navigateError(const std::string& address, int32_t status, const std::string& target);
    bool askBeforeNavigate(const std::string& address);

    wxWeakRef<wxWebView> m_view;
    vesk::P<html::win32::CPageBridge> m_bridge;
    vesk::P<CWebBrowserInterface> m_site;
    vesk::TFrailArray<IWebBrowserListener> m_listeners;
    bool m_quiet = false;
    bool m_complete = false;
    int m_skipLoads = 0;
    std::string m_formAddress;
    struct SError {
        std::string address;
        int32_t status = -1;
        std::string target;
    };
    bool m_hasPendingError = false;
    SError m_pendingError;
    void* m_styleSheet = nullptr;
};

class CWebBrowserWindow : public vesk::gui::CCanvasWindow,
                          public virtual IWebBrowserWindow,
                          public virtual vesk::win32::IWin32SystemMessageHandler {
public:
    CWebBrowserWindow(vesk::gui::IWindow* parent, vesk::gui::IWindowSystem* system);
    ~CWebBrowserWindow() override;

    void setSize(const vesk::gui::CSize& size) override;
    void setRect(const vesk::CRect& rect) override;
    bool preTranslateMessage(vesk::win32::MSG* message) override;

    void lockUpdate() override;
    void unlockUpdate() override;
    void navigate(const vesk::IURI& address, const CFormData& post, const CFormData& headers,
                  const vesk::String& target) override;
    void navigate(const vesk::IURI& address, const CFormData& post, const vesk::String& target) override;
    void navigate(const vesk::IURI& address, const vesk::String& target) override;
    void navigateAndWait(const vesk::IURI& address, const CFormData& post, const CFormData& headers,
                         const vesk::String& target) override;
    void navigateAndWait(const vesk::IURI& address, const CFormData& post, const vesk::String& target) override;
    void navigateAndWait(const vesk::IURI& address, const vesk::String& target) override;
    void loadHtml(const vesk::P<vesk::IInStream>& stream) override;
    void loadHtmlAndWait(const vesk::P<vesk::IInStream>& stream) override;
    vesk::P<html::IHtmlDocument> getDocument() override;
    void refresh() override;
    void setOptions(uint32_t options) override;
    void addListener(IWebBrowserListener* listener) override;
    void addListenerCounted(IWebBrowserListener* listener) override;
    bool removeListener(IWebBrowserListener* listener) override;
    void addExternalMethod(const vesk::String& name) override;
    void setExternalListener(html::IHtmlExternalListener* listener) override;
    void setExternalListenerCounted(html::IHtmlExternalListener* listener) override;

    // Only pages of the address's origin reach window.external from now on.
    void restrictExternalToOrigin(const vesk::IURI& address);
    CWebBrowserHandler* getHandler() const { return m_handler.get(); }

protected:
    void makeCoreWindow() override;

private:
    void makeHandler();

    vesk::P<CWebBrowserHandler> m_handler;
    vesk::P<vesk::win32::CSystem> m_system;
};

// A browser window of its own window system under the parent (may be null).
vesk::P<IWebBrowserWindow> createWebBrowserWindow(vesk::gui::IWindow* parent);

// "scheme://host[:port]" of an address, as the page's Origin header gives it.
std::string originOf(const vesk::IURI& address);

}  // namespace webbrowser::win32
