// The foundation's pseudo-random numbers: the 32-bit Mersenne Twister MT19937.
#pragma once

#include <cstdint>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"

namespace vesk {

class CMersenneTwisterRandomNumberGenerator : public CObject {
public:
    static constexpr int kStateSize = 624;

    explicit CMersenneTwisterRandomNumberGenerator(uint32_t seed);
    // Seeded from the low 32 bits of the clock.
    CMersenneTwisterRandomNumberGenerator();

    void seed(uint32_t seed);
    // Uniform over the whole 32-bit range; callers scale it themselves.
    uint32_t nextUInt32();

private:
    void regenerate();

    uint32_t m_state[kStateSize];
    // kStateSize + 1 marks a state that was never seeded.
    int32_t m_index = kStateSize + 1;
};

// Creator of the process-wide generator, seeded from the clock.
void createRandomNumberGenerator(P<CMersenneTwisterRandomNumberGenerator>& out);

}  // namespace vesk

// The process-wide generator; callers on different threads must not draw from it at once.
VESK_DECLARE_GLOBAL(vesk::CMersenneTwisterRandomNumberGenerator)
