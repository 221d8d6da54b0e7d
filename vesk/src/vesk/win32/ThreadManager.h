// The platform's thread manager.
#pragma once

#include <atomic>

#include "vesk/Thread.h"

namespace vesk::win32 {

class CThreadManager : public CObject, public virtual IThreadManager {
public:
    P<IThread> createThread(const TBoundCall& call) override;
    void yield(bool sleepOneMs) override;
    void sleep(uint32_t milliseconds) override;
    // The kernel's thread id, unique among the living threads of the system.
    uint64_t getCurrentThreadId() override;
    // The process's first thread is the one whose id is the process id.
    bool isMainThread() override;

private:
    // Of the process it was found in, so that a forked child looks again.
    std::atomic<uint32_t> m_mainThreadId{0};
    std::atomic<uint32_t> m_mainThreadPid{0};
};

}  // namespace vesk::win32
