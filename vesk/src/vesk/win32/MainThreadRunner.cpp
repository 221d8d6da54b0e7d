/*
 * Jobs from other threads wait in a locked queue until a message to the runner's window makes the
 * main thread run them. run puts a job in through enqueue, which posts that message, and onMessage
 * empties the queue in order of arrival.
 */
#include "vesk/win32/MainThreadRunner.h"

#include "vesk/Exception.h"
#include "vesk/Thread.h"

namespace vesk::win32 {

CMainThreadRunner::CMainThreadRunner() {
    m_mutex = createMutex();
    if (!getGlobal<IThreadManager>()->isMainThread())
        throw CError(String(u"CMainThreadRunner must be initialized from the main thread of the application"));
    // The window joins the message queue of the thread that creates it, so the thread check above
    // decides where jobs run.
    m_window = create<CMessageWindow>(nullptr);
    m_window->addMessageListener(this);
}

CMainThreadRunner::~CMainThreadRunner() {
    if (m_window) m_window->removeMessageListener(this);
    // Jobs that never ran break their promises, so their callers get an error instead of waiting.
    std::deque<std::function<void()>> jobs;
    {
        // Swapped out under the lock but destroyed after it, since destroying a job runs the
        // destructors of whatever it captured.
        CMutexLock lock(m_mutex);
        jobs.swap(m_jobs);
    }
    jobs.clear();
    m_mutex = nullptr;
    m_window = nullptr;
}

bool CMainThreadRunner::isOnMainThread() { return getGlobal<IThreadManager>()->isMainThread(); }

void CMainThreadRunner::enqueue(std::function<void()> job) {
    {
        CMutexLock lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    // Posted after the push, so the wake-up cannot arrive before its job is in the queue.
    m_window->postMessage(kRunMessage, 0, 0);
}

void CMainThreadRunner::onMessage(uint32_t message, WPARAM, LPARAM) {
    if (message != kRunMessage) return;
    // One message runs all waiting jobs; the messages of jobs already run then find the queue
    // empty and return. The lock is released before each call, so a job may itself enqueue
    // another.
    for (;;) {
        std::function<void()> job;
        {
            CMutexLock lock(m_mutex);
            if (m_jobs.empty()) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // A packaged task keeps the call's exception for its caller.
        try {
            job();
        } catch (...) {
            reportCallbackError("main-thread call", std::current_exception());
        }
    }
}

void createMainThreadRunner(P<CMainThreadRunner>& out) { out = create<CMainThreadRunner>(); }

}  // namespace vesk::win32

VESK_DEFINE_GLOBAL(vesk::win32::CMainThreadRunner, vesk::win32::createMainThreadRunner)
