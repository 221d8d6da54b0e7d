// The platform's signal: a manual-reset event over a condition variable.
#pragma once

#include <condition_variable>
#include <mutex>

#include "vesk/Signal.h"

namespace vesk::win32 {

class CSignal : public CObject, public virtual ISignal {
public:
    CSignal() = default;
    void set() override;
    bool isSet() override;
    void reset() override;
    bool wait(uint32_t timeoutMs) override;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_set = false;
};

}  // namespace vesk::win32
