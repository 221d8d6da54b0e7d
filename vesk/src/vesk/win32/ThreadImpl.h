// Threads that run one bound call, over std::thread.
#pragma once

#include <atomic>
#include <mutex>

#include "vesk/Signal.h"
#include "vesk/Thread.h"
#include "vesk/ThreadLocalStorage.h"

namespace vesk::win32 {

// Keeps itself alive until its call returns; an exception leaving the call ends only the thread.
class CThreadImpl : public CObject, public virtual IThread {
public:
    // Makes the finished signal; the thread starts with start().
    explicit CThreadImpl(const TBoundCall& call);
    ~CThreadImpl() override;

    // Runs the call on a new thread; raises "Error creating thread …" when none can be made.
    void start();

    bool join(int32_t timeoutMs) override;
    void setPriority(uint32_t level) override;

    // The kernel's id of the thread, 0 before it runs.
    uint32_t getThreadId() const { return m_threadId.load(); }

    // The nice value of a designed priority level.
    static int niceOfLevel(uint32_t level);

private:
    void run();

    P<CThreadLocalStorageManager> m_threadLocals;
    P<ISignal> m_finished;
    std::atomic<uint32_t> m_threadId{0};
    TBoundCall m_call;
    // Guards the id against reuse: a finished thread's id may already belong to another thread.
    std::mutex m_lifeMutex;
    bool m_exited = false;
};

}  // namespace vesk::win32
