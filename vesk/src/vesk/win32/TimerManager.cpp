#include "vesk/win32/TimerManager.h"

#include "vesk/Time.h"

namespace vesk::win32 {

// ---- CTimerManager

CTimerManager::CTimerManager(Clock clock) : m_clock(std::move(clock)), m_window(nullptr) {
    m_window.addMessageListener(this);
}

CTimerManager::~CTimerManager() {
    m_window.removeMessageListener(this);
    if (m_timerId != 0) m_window.killTimer(m_timerId);
    while (m_head) {
        Entry* next = m_head->next;
        delete m_head;
        m_head = next;
    }
}

int64_t CTimerManager::now() { return m_clock ? m_clock() : getGlobal<ITimeManager>()->getMilliseconds(); }

P<ITimer> CTimerManager::createTimer() { return adopt<ITimer>(new CTimer(this)); }

void CTimerManager::onMessage(uint32_t message, WPARAM, LPARAM) {
    if (message == WM_TIMER && m_timerId != 0) processDueTimers();
}

void CTimerManager::insert(Entry* entry) {
    Entry** link = &m_head;
    while (*link && (*link)->due <= entry->due) link = &(*link)->next;
    entry->next = *link;
    *link = entry;
}

CTimerManager::Entry* CTimerManager::unlink(const CTimer* timer) {
    for (Entry** link = &m_head; *link; link = &(*link)->next) {
        if ((*link)->timer == timer) {
            Entry* found = *link;
            *link = found->next;
            found->next = nullptr;
            return found;
        }
    }
    return nullptr;
}

int64_t CTimerManager::getDueTime(const CTimer* timer) const {
    for (Entry* e = m_head; e; e = e->next)
        if (e->timer == timer) return e->due;
    return -1;
}

void CTimerManager::rearm() {
    if (m_timerId != 0) {
        m_window.killTimer(m_timerId);
        m_timerId = 0;
        m_armedDelay = -1;
    }
    if (!m_head) return;
    int64_t delay = m_head->due - now();
    if (delay < kMinimumDelay) delay = kMinimumDelay;
    m_armedDelay = delay;
    m_timerId = m_window.setTimer(kWindowTimerId, uint32_t(delay > INT32_MAX ? INT32_MAX : delay));
}

void CTimerManager::schedule(CTimer* timer) {
    Entry* entry = new Entry{now() + int64_t(timer->m_interval), timer, nullptr};
    insert(entry);
    if (m_head == entry) rearm();
}

void CTimerManager::reschedule(CTimer* timer) {
    bool wasHead = m_head && m_head->timer == timer;
    Entry* entry = unlink(timer);
    if (!entry) {
        schedule(timer);
        return;
    }
    entry->due = now() + int64_t(timer->m_interval);
    insert(entry);
    if (wasHead || m_head == entry) rearm();
}

void CTimerManager::remove(CTimer* timer) { delete unlink(timer); }

void CTimerManager::processDueTimers() {
    P<CTimerManager> keepSelf = P<CTimerManager>::share(this);
    int64_t current = now();
    P<CTimer> fired;
    while (m_head && m_head->due <= current + kTolerance) {
        Entry* entry = m_head;
        m_head = entry->next;
        entry->next = nullptr;
        fired = P<CTimer>::share(entry->timer);
        if (fired->m_oneShot) {
            delete entry;
        } else {
            // An interval below 1 would keep the timer due for ever; it moves by 1 ms at least.
            int64_t step = fired->m_interval > 0 ? fired->m_interval : 1;
            entry->due += step;
            if (entry->due <= current + kTolerance) entry->due = current + kTolerance;
            insert(entry);
        }
        fired->fire();
    }
    rearm();
}

// ---- CTimer

CTimer::CTimer(CTimerManager* manager) : m_manager(P<CTimerManager>::share(manager)) {}

CTimer::~CTimer() {
    if (m_running) m_manager->remove(this);
    m_callbacks.clear();
}

void CTimer::setInterval(int32_t milliseconds) {
    m_interval = milliseconds;
    if (m_running) m_manager->reschedule(this);
}

void CTimer::startOnce() {
    m_oneShot = true;
    if (!m_running) {
        m_running = true;
        m_manager->schedule(this);
    }
}

void CTimer::startRepeating() {
    m_oneShot = false;
    if (!m_running) {
        m_running = true;
        m_manager->schedule(this);
    }
}

void CTimer::stop() {
    if (m_running) m_manager->remove(this);
    m_running = false;
}

void CTimer::fire() {
    if (m_oneShot) m_running = false;
    m_callbacks.callAll([](std::exception_ptr error) { reportCallbackError("timer callback", error); },
                        static_cast<ITimer*>(this));
}

// ---- file times

int64_t fileTimeToMicroseconds(const FILETIME& time) {
    int64_t value = int64_t((uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return (value - kFileTime1900) / 10;
}

int64_t fileTimeToMilliseconds(const FILETIME& time) {
    int64_t value = int64_t((uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return (value - kFileTime1900) / 10000;
}

FILETIME microsecondsToFileTime(int64_t microseconds) {
    uint64_t value = uint64_t((microseconds + 9435484800000000LL) * 10);
    FILETIME time;
    time.dwLowDateTime = uint32_t(value);
    time.dwHighDateTime = uint32_t(value >> 32);
    return time;
}

}  // namespace vesk::win32

namespace vesk {

void createTimerManager(P<ITimerManager>& out) { out = adopt<ITimerManager>(new win32::CTimerManager()); }

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::ITimerManager, vesk::createTimerManager)
