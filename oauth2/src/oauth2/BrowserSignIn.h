// Signing in in the sign-in browser: the window is shown centred on the work area and the message
// loop runs until the redirect address comes or the user closes the window.
#pragma once

#include "oauth2/OAuth2.h"
#include "siec2/WebBrowser.h"
#include "vesk/Signal.h"

namespace oauth2 {

class CWebBrowserHandler : public vesk::CObject,
                           public virtual siec2::IWebBrowserListener,
                           public virtual vesk::gui::IFrameWindowListener {
public:
    CWebBrowserHandler(siec2::CWebBrowser* browser, vesk::ISignal* signal, const vesk::String& redirectPrefix);
    ~CWebBrowserHandler() override;

    const vesk::String& getResult() const { return m_result; }
    bool wasClosed() const { return m_closed; }

    void onTitleChange(const vesk::String&) override {}
    // The redirect address is taken here and never loaded.
    bool onBeforeNavigate(const vesk::IURI* address) override;
    void onNavigateComplete(const vesk::IURI* address) override { take(address); }
    void onDocumentComplete(const vesk::IURI* address) override { take(address); }
    void onProgressChange(int64_t, int64_t) override {}
    void onStatusTextChange(const vesk::String&) override {}

    bool requestClose(vesk::gui::IFrameWindow*) override { return true; }
    void closed(vesk::gui::IFrameWindow*) override;

private:
    // True when the address is the redirect.
    bool take(const vesk::IURI* address);

    vesk::String m_result;
    vesk::P<vesk::ISignal> m_signal;
    vesk::P<siec2::CWebBrowser> m_browser;
    vesk::String m_prefix;
    bool m_closed = false;
};

// The sign-in browser of the program. GTK belongs to the GUI thread: a worker's sign-in runs there
// while the worker waits.
class CBrowserSignIn : public vesk::CObject, public virtual ISignInBrowser {
public:
    // parentHandle: a native window disabled while the browser is open; 0: none.
    explicit CBrowserSignIn(intptr_t parentHandle = 0) : m_parent(parentHandle) {}

    vesk::String signIn(const vesk::IURI& request, const vesk::String& redirectPrefix, int width, int height,
                        bool& closed) override;

private:
    vesk::String signInHere(const vesk::IURI& request, const vesk::String& redirectPrefix, int width, int height,
                            bool& closed);

    intptr_t m_parent;
};

}  // namespace oauth2
