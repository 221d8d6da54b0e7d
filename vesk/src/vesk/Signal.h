// Events that one thread sets and others test or wait for.
#pragma once

#include <cstdint>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"

namespace vesk {

// Manual reset: once set, it stays set for every waiter until reset.
class ISignal : public virtual IBase {
public:
    virtual void set() = 0;
    virtual void reset() = 0;
    // wait(0): tests without waiting.
    virtual bool isSet() = 0;
    // True when the signal is set within the time-out. Only the low 32 bits count, so -1 waits
    // without limit and 0 does not wait.
    virtual bool wait(int64_t timeoutMs) = 0;
};

class ISignalFactory : public virtual IBase {
public:
    // A new signal that is not set.
    virtual P<ISignal> createSignal() = 0;
};

// A new signal that is not set, from the process-wide signal factory.
P<ISignal> createSignal();

// The application's binding of the platform signal factory; the creator of that global service.
void createSignalFactory(P<ISignalFactory>& out);

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::ISignalFactory)
