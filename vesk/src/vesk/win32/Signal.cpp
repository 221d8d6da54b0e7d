#include "vesk/win32/Signal.h"

#include <chrono>

namespace vesk::win32 {

void CSignal::set() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
    }
    m_changed.notify_all();
}

bool CSignal::isSet() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}

void CSignal::reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

bool CSignal::wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (timeoutMs == 0) {
        m_changed.wait(lock, [this] { return m_set; });
        return true;
    }
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_set; });
}

}  // namespace vesk::win32

namespace vesk {

P<ISignal> createSignal() { return P<ISignal>(new win32::CSignal()); }

}  // namespace vesk
