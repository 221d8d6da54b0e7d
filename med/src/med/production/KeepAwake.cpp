#include "med/production/KeepAwake.h"

#include "vesk/System.h"

namespace med {

namespace {

// Windows' execution-state flags as the system service takes them.
constexpr uint32_t kContinuous = 2, kSystemRequired = 8;

}  // namespace

CKeepAwake::CKeepAwake() {
    try {
        if (const auto& system = vesk::getGlobal<vesk::ISystem>()) m_held = system->setExecutionState(kContinuous | kSystemRequired);
    } catch (...) {
        // A machine that cannot be kept awake still makes the movie.
    }
}

void CKeepAwake::release() {
    if (!m_held) return;
    m_held = false;
    try {
        if (const auto& system = vesk::getGlobal<vesk::ISystem>()) system->setExecutionState(kContinuous);
    } catch (...) {
    }
}

}  // namespace med
