#include "vesk/win32/ThreadManager.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace vesk {

namespace win32 {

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

}  // namespace win32

void createThreadManager(P<IThreadManager>& out) { out = P<IThreadManager>(new win32::CThreadManager()); }

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::IThreadManager, vesk::createThreadManager)
