// The timer manager: every foundation timer of the process in one schedule ordered by due time,
// driven by one platform timer on the manager's own message window (GUI thread).
#pragma once

#include <cstdint>
#include <functional>

#include "vesk/Timer.h"
#include "vesk/win32/MessageWindow.h"

namespace vesk::win32 {

class CTimer;

class CTimerManager : public CObject, public virtual ITimerManager, public virtual CMessageWindow::IMessageListener {
public:
    using Clock = std::function<int64_t()>;

    // Timers due up to this many milliseconds ahead fire in the current pass.
    static constexpr int64_t kTolerance = 5;
    // The shortest delay the platform timer is armed with.
    static constexpr int64_t kMinimumDelay = 10;

    // Now is the global time manager's milliseconds, unless a clock is given.
    explicit CTimerManager(Clock clock = Clock());
    ~CTimerManager() override;
    CTimerManager(const CTimerManager&) = delete;
    CTimerManager& operator=(const CTimerManager&) = delete;

    P<ITimer> createTimer() override;
    void onMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

    // The expiry pass.
    void processDueTimers();

    // Used by the timers.
    void schedule(CTimer* timer);
    void reschedule(CTimer* timer);
    void remove(CTimer* timer);

    int64_t now();
    // The due time of the timer's entry, -1 when it has none.
    int64_t getDueTime(const CTimer* timer) const;
    // The delay the platform timer was last armed with, -1 when it is not armed.
    int64_t getArmedDelay() const { return m_armedDelay; }
    CMessageWindow& getMessageWindow() { return m_window; }

private:
    struct Entry {
        int64_t due;
        CTimer* timer;
        Entry* next;
    };

    void insert(Entry* entry);
    Entry* unlink(const CTimer* timer);
    void rearm();

    Entry* m_head = nullptr;
    uint32_t m_timerId = 0;
    int64_t m_armedDelay = -1;
    Clock m_clock;
    CMessageWindow m_window;
};

class CTimer : public CObject, public virtual ITimer {
public:
    explicit CTimer(CTimerManager* manager);
    ~CTimer() override;
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    void setInterval(int32_t milliseconds) override;
    int32_t getInterval() override { return m_interval; }
    CTimerCallbackList& getCallbacks() override { return m_callbacks; }
    void startOnce() override;
    void startRepeating() override;
    void stop() override;
    bool isRunning() override { return m_running; }

    bool isOneShot() const { return m_oneShot; }
    // Called by the expiry pass.
    void fire();

private:
    friend class CTimerManager;

    P<CTimerManager> m_manager;
    int32_t m_interval = 100;
    bool m_oneShot = false;
    bool m_running = false;
    CTimerCallbackList m_callbacks;
};

// The platform's file times: 100-ns units since 1601-01-01 UTC.
struct FILETIME {
    uint32_t dwLowDateTime = 0;
    uint32_t dwHighDateTime = 0;
};

// FILETIME of 1900-01-01 00:00 UTC.
constexpr int64_t kFileTime1900 = 94354848000000000LL;

int64_t fileTimeToMicroseconds(const FILETIME& time);
int64_t fileTimeToMilliseconds(const FILETIME& time);
FILETIME microsecondsToFileTime(int64_t microseconds);

}  // namespace vesk::win32
