// Events that one thread sets and others test or wait for.
#pragma once

#include <cstdint>

#include "vesk/Object.h"

namespace vesk {

class ISignal : public virtual IBase {
public:
    virtual void set() = 0;
    // Tests without waiting.
    virtual bool isSet() = 0;
    virtual void reset() = 0;
    // True when the signal is set within the time-out (0: no limit).
    virtual bool wait(uint32_t timeoutMs) = 0;
};

// A new signal that is not set.
P<ISignal> createSignal();

}  // namespace vesk
