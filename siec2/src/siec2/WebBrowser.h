// The sign-in browser: a small browser window (WebKitGTK through wxWebView inside a foundation frame
// window) that reports its navigation to listeners, shows title and loading progress in the caption
// and keeps pop-ups in the same view.
#pragma once

#include <cstdint>

#include "vesk/FrailArray.h"
#include "vesk/URI.h"
#include "vesk/gui/FrameWindow.h"

class wxWebView;
class wxWindow;

namespace siec2 {

class IWebBrowserListener : public virtual vesk::IBase {
public:
    virtual void onTitleChange(const vesk::String& title) = 0;
    // False cancels the navigation.
    virtual bool onBeforeNavigate(const vesk::IURI* address) = 0;
    virtual void onNavigateComplete(const vesk::IURI* address) = 0;
    virtual void onDocumentComplete(const vesk::IURI* address) = 0;
    virtual void onProgressChange(int64_t maximum, int64_t progress) = 0;
    virtual void onStatusTextChange(const vesk::String& text) = 0;
};

class CWebBrowserView;

class CWebBrowser : public vesk::CObject,
                    public virtual vesk::gui::IFrameWindowListener,
                    public virtual IWebBrowserListener {
public:
    // parentHandle: a native window (a wxWindow pointer) that stays disabled while the browser lives; 0: none.
    explicit CWebBrowser(intptr_t parentHandle);
    ~CWebBrowser() override;

    void show();
    void setPosition(int x, int y);
    void setSize(int width, int height);
    // Shows the frame when it is hidden.
    void navigate(const vesk::IURI* address);
    void addListener(IWebBrowserListener* listener) { m_listeners.addFrail(listener); }
    bool removeListener(IWebBrowserListener* listener) { return m_listeners.remove(listener); }
    void addFrameWindowListener(vesk::gui::IFrameWindowListener* listener);
    void addFrameWindowListenerCounted(vesk::gui::IFrameWindowListener* listener);
    bool removeFrameWindowListener(vesk::gui::IFrameWindowListener* listener);

    vesk::gui::CFrameWindow* getFrameWindow() const { return m_frame.get(); }
    // The view while the native frame lives; null after the user closed it.
    wxWebView* getView() const;
    const vesk::String& getTitle() const { return m_title; }

    // Only http, https and about addresses are told to listeners; others are never loaded.
    static bool isAllowedAddress(const vesk::String& address);
    // The caption for a progress report: the bare title once loading is done.
    static vesk::String progressCaption(const vesk::String& title, int64_t maximum, int64_t progress);

    // IWebBrowserListener: what the view reports.
    void onTitleChange(const vesk::String& title) override;
    bool onBeforeNavigate(const vesk::IURI* address) override;
    void onNavigateComplete(const vesk::IURI* address) override;
    void onDocumentComplete(const vesk::IURI* address) override;
    void onProgressChange(int64_t maximum, int64_t progress) override;
    void onStatusTextChange(const vesk::String&) override {}

    // IFrameWindowListener
    bool requestClose(vesk::gui::IFrameWindow* window) override;
    void closed(vesk::gui::IFrameWindow*) override {}

private:
    void enableOwner();

    vesk::String m_title;
    vesk::P<vesk::gui::CFrameWindow> m_frame;
    CWebBrowserView* m_view = nullptr;
    wxWindow* m_owner = nullptr;
    bool m_ownerDisabled = false;
    vesk::TFrailArray<IWebBrowserListener> m_listeners;
};

vesk::P<CWebBrowser> createWebBrowser(intptr_t parentHandle);

}  // namespace siec2
