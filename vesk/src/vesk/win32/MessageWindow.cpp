/*
 * Each thread that creates windows gets one message queue, which those windows share. postMessage
 * adds to the queue of the window's thread, and that thread takes messages out with
 * takePostedMessage and hands them to the filter and the window with deliverMessage. On the GUI
 * thread a post also schedules a drain through wx, so messages still arrive while a loop of wx
 * itself is running. Timers skip the queue and deliver directly. Exceptions from listeners are
 * reported where wx calls in, so they do not pass into wx.
 */
#include "vesk/win32/MessageWindow.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "vesk/Exception.h"
#include "vesk/LogManager.h"

namespace vesk::win32 {

// Shared by its thread, its windows and scheduled drains, and alive until the last of them lets
// go. The mutex guards items, windows and drainScheduled; onGuiThread is set once, before the
// first window can share the queue.
class CThreadMessageQueue {
public:
    struct Item {
        // Names the target window by number. Serials are counted up rather than reused, so a
        // message to a destroyed window cannot reach a new one at the same address.
        uint64_t serial;
        uint32_t message;
        WPARAM wParam;
        LPARAM lParam;
    };

    std::mutex mutex;
    std::condition_variable posted;
    std::deque<Item> items;
    std::unordered_map<uint64_t, CMessageWindow*> windows;
    bool onGuiThread = false;
    // True from scheduling a drain until it starts, so a burst of posts costs one CallAfter.
    bool drainScheduled = false;
};

namespace {

std::atomic<MessageFilter> g_filter{nullptr};
std::atomic<QuitHandler> g_quitHandler{nullptr};
std::atomic<uint64_t> g_nextSerial{1};
thread_local std::shared_ptr<CThreadMessageQueue> t_queue;

// Creates the queue on first use. takePostedMessage and removePostedMessages read t_queue directly
// instead, so they create none on a thread without windows.
const std::shared_ptr<CThreadMessageQueue>& queueOfThisThread() {
    if (!t_queue) {
        t_queue = std::make_shared<CThreadMessageQueue>();
        t_queue->onGuiThread = wxThread::IsMain();
    }
    return t_queue;
}

bool wxUsable() { return wxTheApp != nullptr && wxThread::IsMain(); }

// wx processes events only through an active loop; outside wx's own Run we keep one of our own.
wxEventLoopBase* activeLoop() {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) return loop;
    // Made once and kept. It needs no lock because callers test wxUsable first, which holds only
    // on the main thread.
    static wxEventLoopBase* own = nullptr;
    if (!own) {
        wxAppTraits* traits = wxTheApp->GetTraits();
        if (!traits) return nullptr;
        own = traits->CreateEventLoop();
    }
    wxEventLoopBase::SetActive(own);
    return own;
}

// Delivers what is queued when wx's own loops (modal dialogs, wxApp::MainLoop) run instead of ours.
void drainFromWx(const std::shared_ptr<CThreadMessageQueue>& queue) {
    {
        // Cleared before draining: a message posted meanwhile then schedules a new drain. Cleared
        // afterwards, a post just after the last look at the queue would have nothing to wake wx
        // for it.
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->drainScheduled = false;
    }
    if (queue != t_queue) return;
    MSG message;
    P<CMessageWindow> keep;
    while (takePostedMessage(message, keep)) {
        try {
            // The quit wish is noted first, as the polling pump step does.
            if (message.message == WM_QUIT)
                if (QuitHandler onQuit = g_quitHandler.load()) onQuit();
            deliverMessage(message);
        } catch (...) {
            reportCallbackError("message window", std::current_exception());
        }
        // Let go while the queue is unlocked. takePostedMessage assigns keep under the lock, and
        // dropping the last reference there would run the window's destructor, which locks the
        // same mutex.
        keep.reset();
    }
}

}  // namespace

void setMessageFilter(MessageFilter filter) { g_filter.store(filter); }
void setQuitHandler(QuitHandler handler) { g_quitHandler.store(handler); }

void reportCallbackError(const char* where, std::exception_ptr error) noexcept {
    std::string text;
    // Rethrown only to sort the error by type and get its text.
    try {
        std::rethrow_exception(error);
    } catch (const CException& e) {
        try {
            text = e.getText().toStdString();
        } catch (...) {
            text = "(no text)";
        }
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        text = "unknown exception";
    }
    // Written to stderr first, as the log manager may be gone or may throw; a failure there is
    // swallowed.
    std::fprintf(stderr, "vesk: exception in %s: %s\n", where, text.c_str());
    try {
        if (isGlobalObjFactoryAlive())
            getGlobal<ILogManager>()->error(String(u"vesk.win32"),
                                            String::fromStdString(std::string("exception in ") + where + ": " + text));
    } catch (...) {
    }
}

// Takes the oldest message whose window still exists and drops those before it whose window is
// gone: with serials 4, 4, 7 queued and window 4 destroyed, the message for 7 comes out. The
// caller must hold keep until delivery is done, because out.hwnd is a plain pointer, and should
// pass keep in empty.
bool takePostedMessage(MSG& out, P<CMessageWindow>& keep) {
    const std::shared_ptr<CThreadMessageQueue>& queue = t_queue;
    if (!queue) return false;
    std::lock_guard<std::mutex> lock(queue->mutex);
    while (!queue->items.empty()) {
        CThreadMessageQueue::Item item = queue->items.front();
        queue->items.pop_front();
        auto found = queue->windows.find(item.serial);
        if (found == queue->windows.end()) continue;  // its window is gone
        // Windows die only on this thread, so the window is whole here.
        keep = P<CMessageWindow>::share(found->second);
        out.hwnd = found->second;
        out.message = item.message;
        out.wParam = item.wParam;
        out.lParam = item.lParam;
        return true;
    }
    return false;
}

// True means that the filter consumed the message and the window did not see it; false means that
// the window got it. The caller keeps the window alive during the call.
bool deliverMessage(MSG& message) {
    if (MessageFilter filter = g_filter.load())
        if (filter(&message)) return true;
    message.hwnd->onMessage(message.message, message.wParam, message.lParam);
    return false;
}

// Does one step of wx work without blocking for new events, and answers whether there was any, so
// a pump can call it until it says false.
bool dispatchPendingPlatformEvent() {
    if (!wxUsable()) return false;
    wxEventLoopBase* loop = activeLoop();
    // Inside a filtered yield (GTK's clipboard wait) the events it holds back stay pending: reporting them
    // as work spins the caller's pump forever. A full yield (wxYield) dispatches as usual.
    if (loop && loop->IsYielding() &&
        !(loop->IsEventAllowedInsideYield(wxEVT_CATEGORY_UI) && loop->IsEventAllowedInsideYield(wxEVT_CATEGORY_USER_INPUT)))
        return false;
    // Dispatch waits when nothing is pending, hence the test first.
    if (loop && loop->Pending()) {
        loop->Dispatch();
        return true;
    }
    // Events queued inside wx, such as CallAfter calls, are held by the application object and
    // need their own check.
    if (wxTheApp->HasPendingEvents()) {
        wxTheApp->ProcessPendingEvents();
        return true;
    }
    return false;
}

namespace {

// Counts the open modal dialogs of wx; a count rather than a flag, because a dialog can open
// another.
class CToolkitModalWatch : public wxModalDialogHook {
public:
    int depth = 0;

protected:
    int Enter(wxDialog*) override {
        ++depth;
        // wxID_NONE lets the dialog run; another value would be taken as its result without
        // showing it.
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {
        // A dialog already open when the hook was registered leaves without having been counted.
        if (depth > 0) --depth;
    }
};

// Never deleted: wx's own hook list may be gone by the time static objects die.
CToolkitModalWatch* g_modalWatch = nullptr;

}  // namespace

void watchToolkitModalDialogs() {
    if (g_modalWatch || !wxThread::IsMain()) return;
    g_modalWatch = new CToolkitModalWatch;
    g_modalWatch->Register();
}

bool isToolkitModalDialogRunning() { return g_modalWatch && g_modalWatch->depth > 0; }

// Blocks until there may be something to do. It can return after a wx event with no message
// queued, so the caller must look again.
void waitForMessageOrEvent() {
    const std::shared_ptr<CThreadMessageQueue>& queue = queueOfThisThread();
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        if (!queue->items.empty()) return;
    }
    if (wxUsable()) {
        // Posting wakes this through wx (CallAfter); the platform's timers and events arrive here too.
        if (wxEventLoopBase* loop = activeLoop()) {
            loop->Dispatch();
            if (wxTheApp->HasPendingEvents()) wxTheApp->ProcessPendingEvents();
            return;
        }
    }
    std::unique_lock<std::mutex> lock(queue->mutex);
    // The condition is tested under the lock before sleeping and after each wake-up, so a message
    // posted since the first check is not missed and a spurious wake-up does not end the wait.
    queue->posted.wait(lock, [&] { return !queue->items.empty(); });
}

// Removes the window's queued messages from first to last, both included; first = last removes a
// single kind. It searches the calling thread's queue, so it has an effect only on the window's
// own thread.
void removePostedMessages(CMessageWindow* window, uint32_t first, uint32_t last) {
    const std::shared_ptr<CThreadMessageQueue>& queue = t_queue;
    if (!queue || !window) return;
    std::lock_guard<std::mutex> lock(queue->mutex);
    uint64_t serial = window->getSerial();
    for (auto it = queue->items.begin(); it != queue->items.end();) {
        if (it->serial == serial && it->message >= first && it->message <= last)
            it = queue->items.erase(it);
        else
            ++it;
    }
}

// ---- platform timers

class CMessageWindow::CPlatformTimer : public wxTimer {
public:
    // The plain pointer holds because the window owns its timers and destroys them in its
    // destructor.
    CPlatformTimer(CMessageWindow* window, uint32_t id) : m_window(window), m_id(id) {}

    void Notify() override {
        try {
            // Keeps the window, and with it this timer's owner, alive if a listener drops the last
            // other reference.
            P<CMessageWindow> keep = P<CMessageWindow>::share(m_window);
            MSG message;
            message.hwnd = m_window;
            message.message = WM_TIMER;
            message.wParam = m_id;
            deliverMessage(message);
        } catch (...) {
            reportCallbackError("window timer", std::current_exception());
        }
    }

private:
    CMessageWindow* m_window;
    uint32_t m_id;
};

// ---- CMessageWindow

CMessageWindow::CMessageWindow(CMessageWindow* parent)
    : m_parent(parent), m_queue(queueOfThisThread()), m_serial(g_nextSerial.fetch_add(1)) {
    // Once the serial is registered, posts are accepted and queued messages can find the window.
    std::lock_guard<std::mutex> lock(m_queue->mutex);
    m_queue->windows.emplace(m_serial, this);
}

// Listeners are told first, while timers and registration still stand. Then the timers go, so none
// can fire into a dying window, and last the registration; messages still queued are dropped when
// their turn comes.
CMessageWindow::~CMessageWindow() {
    try {
        m_destructListeners.notifyNewestFirst(
            [this](IObjectDestructListener* listener) { listener->onObjectDestruct(static_cast<CObject*>(this)); });
    } catch (...) {
        reportCallbackError("destruct listener", std::current_exception());
    }
    m_timers.clear();
    std::lock_guard<std::mutex> lock(m_queue->mutex);
    m_queue->windows.erase(m_serial);
}

LRESULT CMessageWindow::onMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    m_messageListeners.notifyNewestFirst(
        [&](IMessageListener* listener) { listener->onMessage(message, wParam, lParam); });
    return 0;
}

bool CMessageWindow::postMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    bool scheduleDrain = false;
    {
        std::lock_guard<std::mutex> lock(m_queue->mutex);
        if (m_queue->windows.find(m_serial) == m_queue->windows.end()) return false;
        m_queue->items.push_back({m_serial, message, wParam, lParam});
        // Three posts before the drain runs schedule it once; the drain then takes all three.
        if (m_queue->onGuiThread && !m_queue->drainScheduled && wxTheApp) {
            m_queue->drainScheduled = true;
            scheduleDrain = true;
        }
    }
    m_queue->posted.notify_all();
    if (scheduleDrain) {
        // The call holds the queue and not the window, so it stays valid if the window dies before
        // wx runs it.
        std::shared_ptr<CThreadMessageQueue> queue = m_queue;
        wxTheApp->CallAfter([queue] { drainFromWx(queue); });
    }
    return true;
}

// Works only on the GUI thread with wx running, and answers 0 otherwise. An id already in use
// restarts its timer with the new interval.
uint32_t CMessageWindow::setTimer(uint32_t id, uint32_t milliseconds) {
    if (!wxUsable() || !m_queue->onGuiThread) return 0;
    auto& slot = m_timers[id];
    if (!slot) slot = std::make_unique<CPlatformTimer>(this, id);
    // An interval of 0 is raised to 1 millisecond.
    if (!slot->Start(int(milliseconds < 1 ? 1 : milliseconds), wxTIMER_CONTINUOUS)) {
        m_timers.erase(id);
        return 0;
    }
    return id;
}

void CMessageWindow::killTimer(uint32_t id) {
    auto found = m_timers.find(id);
    if (found == m_timers.end()) return;
    found->second->Stop();
    m_timers.erase(found);
}

}  // namespace vesk::win32
