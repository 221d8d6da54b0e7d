/*
 * Shows the sign-in window on the GUI thread and returns the address it was redirected to. signIn
 * chooses the thread: on the main thread it calls signInHere directly, from a worker it posts an
 * action and blocks until that has finished. signInHere pumps messages until a signal it shares
 * with the handler is set. The handler sets it when an address starts with the redirect prefix or
 * when the window closes, and the result is read only after that.
 */
#include "oauth2/BrowserSignIn.h"

#include <exception>

#include "vesk/GlobalObjFactory.h"
#include "vesk/System.h"
#include "vesk/Thread.h"
#include "vesk/win32/System.h"
#include "vesk/win32/SystemInformation.h"

namespace oauth2 {

CWebBrowserHandler::CWebBrowserHandler(siec2::CWebBrowser* browser, vesk::ISignal* signal,
                                       const vesk::String& redirectPrefix)
    : m_result(vesk::String::makeEmpty()),
      m_signal(vesk::P<vesk::ISignal>::share(signal)),
      m_browser(vesk::P<siec2::CWebBrowser>::share(browser)),
      m_prefix(redirectPrefix) {
    m_browser->addListener(this);
    m_browser->addFrameWindowListener(this);
}

CWebBrowserHandler::~CWebBrowserHandler() {
    // The handler holds its own share of the browser, so the browser still exists here to be
    // unregistered from.
    m_browser->removeListener(this);
    m_browser->removeFrameWindowListener(this);
}

bool CWebBrowserHandler::take(const vesk::IURI* address) {
    // The first redirect wins: several browser events report addresses, and a later one must not
    // overwrite the result.
    if (!address || m_signal->isSet()) return false;
    const std::string text = address->toString().toStdString();
    const std::string prefix = m_prefix.isNull() ? std::string() : m_prefix.toStdString();
    // An empty prefix has to be ruled out first, since every address would match it.
    if (prefix.empty() || text.compare(0, prefix.size(), prefix) != 0) return false;
    // Stored before the signal is set, because the waiting loop reads the result as soon as it
    // sees the signal.
    m_result = address->toString();
    m_signal->set();
    return true;
}

bool CWebBrowserHandler::onBeforeNavigate(const vesk::IURI* address) {
    // Once the sign-in has ended, either way, every further navigation is refused.
    if (m_signal->isSet()) return false;
    return !take(address);
}

void CWebBrowserHandler::closed(vesk::gui::IFrameWindow*) {
    // Closing the window after the redirect was taken keeps the result; otherwise closing counts
    // as cancelling.
    if (m_signal->isSet() && !m_closed && !m_result.isEmpty()) return;
    m_closed = true;
    m_result = vesk::String::makeEmpty();
    m_signal->set();
}

vesk::String CBrowserSignIn::signInHere(const vesk::IURI& request, const vesk::String& redirectPrefix, int width,
                                        int height, bool& closed) {
    vesk::P<vesk::ISignal> signal = vesk::createSignal();
    vesk::P<siec2::CWebBrowser> browser = siec2::createWebBrowser(m_parent);
    auto handler = vesk::create<CWebBrowserHandler>(browser.get(), signal.get(), redirectPrefix);
    browser->show();
    int32_t left = 0, top = 0, workWidth = 0, workHeight = 0;
    if (vesk::P<vesk::ISystemInformation> information = vesk::getGlobal<vesk::ISystemInformation>())
        information->getWorkArea(left, top, workWidth, workHeight);
    // Centres the window: with a work area 1920 wide and a width of 600, it starts 660 from the
    // left edge.
    browser->setPosition(left + (workWidth - width) / 2, top + (workHeight - height) / 2);
    browser->setSize(width, height);
    browser->navigate(&request);
    vesk::P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    while (!signal->isSet()) {
        // A program that is ending pumps nothing more: the sign-in counts as closed.
        if (!system || system->isQuitRequested()) {
            closed = true;
            return vesk::String::makeEmpty();
        }
        // As the modal frames pump: the system's lock stays free, so nested loops and workers' posts go on.
        vesk::win32::CSystem::pumpMessage();
    }
    closed = handler->wasClosed();
    return closed ? vesk::String::makeEmpty() : handler->getResult();
}

namespace {

class CSignInAction : public vesk::CObject, public virtual vesk::IAction {
public:
    explicit CSignInAction(std::function<void()> body) : m_body(std::move(body)) {}
    void execute() override { m_body(); }

private:
    std::function<void()> m_body;
};

}  // namespace

vesk::String CBrowserSignIn::signIn(const vesk::IURI& request, const vesk::String& redirectPrefix, int width,
                                    int height, bool& closed) {
    vesk::P<vesk::IThreadManager> threads = vesk::getGlobal<vesk::IThreadManager>();
    if (!threads || threads->isMainThread()) return signInHere(request, redirectPrefix, width, height, closed);

    vesk::P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    if (!system) throw COAuthException(vesk::String("there is no window to sign in"));
    vesk::P<vesk::ISignal> done = vesk::createSignal();
    vesk::String result;
    bool wasClosed = false;
    // An exception must not escape into the message loop, so it is carried over and rethrown on
    // the worker.
    std::exception_ptr failure;
    auto copy = vesk::create<vesk::CURI>(&request);
    // The action owns a share of the signal, so set() can finish even if the worker has already
    // woken and returned.
    vesk::P<vesk::ISignal> finished = done;
    system->postAction(vesk::create<CSignInAction>([&, copy, finished] {
        try {
            result = signInHere(*copy, redirectPrefix, width, height, wasClosed);
        } catch (...) {
            failure = std::current_exception();
        }
        finished->set();
    }).get());
    // The action writes to this function's locals by reference, so the worker must not leave
    // before the signal comes.
    done->wait(-1);
    if (failure) std::rethrow_exception(failure);
    closed = wasClosed;
    return result;
}

}  // namespace oauth2
