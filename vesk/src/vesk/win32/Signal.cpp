/*
 * Keeps a flag under a mutex and wakes waiters through a condition variable, so a signal that was
 * set stays set until reset clears it. Queries and waits share one path, since isSet is a wait
 * with no time to spare. The factory is registered as the global that vesk::createSignal asks for
 * new signals.
 */
#include "vesk/win32/Signal.h"

#include <chrono>
#include <system_error>

#include "vesk/String.h"
#include "vesk/win32/Win32Error.h"

namespace vesk::win32 {

namespace {
constexpr uint32_t kInfinite = 0xFFFFFFFFu;
}  // namespace

// The members are made before the body; their failure is reported as the event's.
CSignalImpl::CSignalImpl() try {
} catch (const std::system_error& e) {
    raiseWin32Error(uint32_t(e.code().value()), String(u"Error creating event (%ERRORDESC%)."));
}

void CSignalImpl::set() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
    }
    // Notified after the mutex is released, so a woken thread does not run straight into a lock
    // still held here.
    m_changed.notify_all();
}

void CSignalImpl::reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

bool CSignalImpl::isSet() { return wait(0); }

bool CSignalImpl::wait(int64_t timeoutMs) {
    // Only the low 32 bits count: -1 becomes 0xFFFFFFFF, the endless wait.
    const uint32_t limit = uint32_t(uint64_t(timeoutMs) & 0xFFFFFFFFu);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (limit == kInfinite) {
        m_changed.wait(lock, [this] { return m_set; });
        return true;
    }
    if (limit == 0) return m_set;
    // The predicate absorbs spurious wake-ups; on timeout the result is the flag's value at that
    // moment.
    return m_changed.wait_for(lock, std::chrono::milliseconds(limit), [this] { return m_set; });
}

P<ISignal> CSignalFactory::createSignal() { return adopt<ISignal>(new CSignalImpl()); }

}  // namespace vesk::win32

namespace vesk {

P<ISignal> createSignal() { return getGlobal<ISignalFactory>()->createSignal(); }

void createSignalFactory(P<ISignalFactory>& out) { out = adopt<ISignalFactory>(new win32::CSignalFactory()); }

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::ISignalFactory, vesk::createSignalFactory)
