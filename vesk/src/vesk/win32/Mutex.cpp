#include "vesk/win32/Mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "vesk/Exception.h"
#include "vesk/win32/PrivateFolder.h"

namespace vesk {

void createMutexFactory(P<IMutexFactory>& out) { out = adopt<IMutexFactory>(new win32::CMutexFactory()); }

namespace win32 {

CGlobalMutexImpl::CGlobalMutexImpl(const String& name) : m_name(name) {
    m_path = getPrivateRuntimeFolder() + "/" + toSafeFileName(name.toStdString()) + ".lock";
    m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) throw CException(String(u"Error createing global mutex ") + name, String(u"Error"));
}

CGlobalMutexImpl::~CGlobalMutexImpl() {
    if (m_fd >= 0) ::close(m_fd);
}

bool CGlobalMutexImpl::takeFileLock(bool wait) {
    for (;;) {
        if (::flock(m_fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK && !wait) return false;
        return false;
    }
}

void CGlobalMutexImpl::lock() {
    m_local.lock();
    if (m_depth == 0 && !takeFileLock(true)) {
        m_local.unlock();
        throw CException(String(u"Error locking global mutex ") + m_name, String(u"Error"));
    }
    ++m_depth;
}

void CGlobalMutexImpl::unlock() {
    if (--m_depth == 0) ::flock(m_fd, LOCK_UN);
    m_local.unlock();
}

bool CGlobalMutexImpl::tryLock(uint32_t timeoutMs) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!m_local.try_lock_until(deadline)) return false;
    if (m_depth > 0) {
        ++m_depth;
        return true;
    }
    // flock has no time-out: poll until the deadline.
    for (;;) {
        if (takeFileLock(false)) {
            ++m_depth;
            return true;
        }
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_local.unlock();
    return false;
}

P<IMutex> CMutexFactory::createMutex() { return adopt<IMutex>(new CMutexImpl()); }

P<IMutex> CMutexFactory::createGlobalMutex(const String& name) { return adopt<IMutex>(new CGlobalMutexImpl(name)); }

}  // namespace win32
}  // namespace vesk
