#include "vesk/win32/ThreadManager.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "vesk/win32/ThreadImpl.h"

namespace vesk {

namespace win32 {

P<IThread> CThreadManager::createThread(const TBoundCall& call) {
    P<CThreadImpl> thread(adopt(new CThreadImpl(call)));
    thread->start();
    return thread;
}

void CThreadManager::yield(bool sleepOneMs) {
    if (sleepOneMs)
        sleep(1);
    else
        ::sched_yield();
}

void CThreadManager::sleep(uint32_t milliseconds) {
    timespec wanted{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    // A signal handler may cut the sleep short; sleep the rest.
    while (nanosleep(&wanted, &wanted) != 0 && errno == EINTR) {
    }
}

uint64_t CThreadManager::getCurrentThreadId() {
    // Not cached: a forked child must not answer its parent's id.
    return uint64_t(::gettid());
}

bool CThreadManager::isMainThread() {
    const uint32_t pid = uint32_t(::getpid());
    if (m_mainThreadId.load() == 0 || m_mainThreadPid.load() != pid) {
        // Every caller finds the same value, so a race only repeats the work.
        m_mainThreadId = pid;
        m_mainThreadPid = pid;
    }
    const uint64_t current = getCurrentThreadId();
    return (current >> 32) == 0 && uint32_t(current) == m_mainThreadId.load();
}

}  // namespace win32

void createThreadManager(P<IThreadManager>& out) { out = adopt<IThreadManager>(new win32::CThreadManager()); }

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::IThreadManager, vesk::createThreadManager)
