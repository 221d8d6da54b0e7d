// Threads that run one bound callback record, over std::thread.
#pragma once

#include "vesk/Callback.h"
#include "vesk/Signal.h"
#include "vesk/ThreadLocalStorage.h"

namespace vesk {

class IThread : public virtual IBase {
public:
    // Waits for the thread's entry to return (0: no limit); true when it has.
    virtual bool join(uint32_t timeoutMs) = 0;
};

// A new running thread that calls the record once and ends when it returns.
P<IThread> createThread(const P<ICallback>& entry);

}  // namespace vesk

namespace vesk::win32 {

// Keeps itself alive until its entry returns; an exception leaving the entry ends only the thread.
class CThreadImpl : public CObject, public virtual IThread {
public:
    explicit CThreadImpl(const P<ICallback>& entry);
    ~CThreadImpl() override;

    void start();
    bool join(uint32_t timeoutMs) override;

private:
    void run();

    P<ICallback> m_entry;
    P<ISignal> m_finished;
    P<CThreadLocalStorageManager> m_threadLocals;
};

}  // namespace vesk::win32
