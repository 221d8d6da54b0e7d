// Foundation timers: one-shot or repeating, fired on the GUI thread while it pumps messages.
#pragma once

#include <cstdint>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"
#include "vesk/System.h"

namespace vesk {

class ITimer;

// The bound calls a timer runs on expiry, each given the timer.
using CTimerCallbackList = TBoundCallList<ITimer*>;

// Used on the thread that made the timer manager (the GUI thread).
class ITimer : public virtual IBase {
public:
    // A running timer is due again the interval after now.
    virtual void setInterval(int32_t milliseconds) = 0;
    virtual int32_t getInterval() = 0;
    virtual CTimerCallbackList& getCallbacks() = 0;
    virtual void startOnce() = 0;
    // On a running timer only the mode changes, not the due time.
    virtual void startRepeating() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() = 0;
};

class ITimerManager : public virtual IBase {
public:
    // Stopped, 100 ms, no callbacks.
    virtual P<ITimer> createTimer() = 0;
};

void createTimerManager(P<ITimerManager>& out);

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::ITimerManager)
