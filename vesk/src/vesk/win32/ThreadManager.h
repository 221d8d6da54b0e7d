// The platform's thread manager.
#pragma once

#include "vesk/Thread.h"

namespace vesk::win32 {

class CThreadManager : public CObject, public virtual IThreadManager {
public:
    void sleep(uint32_t milliseconds) override;
    // The kernel's thread id, unique among the living threads of the system.
    uint64_t getCurrentThreadId() override;
};

}  // namespace vesk::win32
