// The platform's signal: a manual-reset event over a condition variable.
#pragma once

#include <condition_variable>
#include <mutex>

#include "vesk/Signal.h"

namespace vesk::win32 {

class CSignalImpl : public CObject, public virtual ISignal {
public:
    // Raises the system's error when the event cannot be made.
    CSignalImpl();
    void set() override;
    void reset() override;
    bool isSet() override;
    bool wait(int64_t timeoutMs) override;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_set = false;
};

using CSignal = CSignalImpl;

class CSignalFactory : public CObject, public virtual ISignalFactory {
public:
    P<ISignal> createSignal() override;
};

}  // namespace vesk::win32
