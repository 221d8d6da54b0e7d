// A message window that drives one platform timer and tells its listeners on every expiry.
#pragma once

#include <cstdint>

#include "vesk/win32/MessageWindow.h"

namespace vesk::win32 {

// The interval a window timer gets for a worker interval: 0 gives 100 ms, below 20 gives 20 ms.
int32_t windowTimerInterval(int32_t milliseconds);

class CWindowTimer : public CMessageWindow {
public:
    class ITimerListener : public virtual IBase {
    public:
        virtual void onTimer(CWindowTimer* timer) = 0;
    };

    // Stopped after construction; an interval other than 0 is set with setInterval.
    explicit CWindowTimer(CMessageWindow* parent = nullptr, int32_t milliseconds = 0);
    ~CWindowTimer() override;

    // Raises CInvalidArgError for 0 or less; a running timer restarts its period now.
    void setInterval(int32_t milliseconds);
    int32_t getInterval() const { return m_interval; }
    void start();
    // Also drops WM_TIMER messages that are still queued for this window.
    void stop();
    bool isRunning() const { return m_id != 0; }

    void addTimerListener(ITimerListener* listener) { m_timerListeners.addFrail(listener); }
    bool removeTimerListener(ITimerListener* listener) { return m_timerListeners.remove(listener); }

    // WM_TIMER never reaches the message listeners; only our own id fires.
    LRESULT onMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    void fire();

    int32_t m_interval = 0;
    uint32_t m_id = 0;
    TFrailArray<ITimerListener> m_timerListeners;
};

}  // namespace vesk::win32
