#include "vesk/Random.h"

#include "vesk/GlobalObjFactory.h"
#include "vesk/Time.h"

namespace vesk {

namespace {
constexpr uint32_t kMatrixA = 0x9908b0dfu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7fffffffu;
constexpr int kShift = 397;
constexpr uint32_t kDefaultSeed = 5489u;
}  // namespace

CMersenneTwisterRandomNumberGenerator::CMersenneTwisterRandomNumberGenerator(uint32_t value) { seed(value); }

CMersenneTwisterRandomNumberGenerator::CMersenneTwisterRandomNumberGenerator() {
    seed(uint32_t(uint64_t(getGlobal<ITimeManager>()->now())));
}

void CMersenneTwisterRandomNumberGenerator::seed(uint32_t value) {
    m_state[0] = value;
    for (int i = 1; i < kStateSize; ++i)
        m_state[i] = 1812433253u * (m_state[i - 1] ^ (m_state[i - 1] >> 30)) + uint32_t(i);
    m_index = kStateSize;
}

void CMersenneTwisterRandomNumberGenerator::regenerate() {
    for (int i = 0; i < kStateSize; ++i) {
        const uint32_t y = (m_state[i] & kUpperMask) | (m_state[(i + 1) % kStateSize] & kLowerMask);
        m_state[i] = m_state[(i + kShift) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    }
    m_index = 0;
}

uint32_t CMersenneTwisterRandomNumberGenerator::nextUInt32() {
    if (m_index >= kStateSize) {
        if (m_index == kStateSize + 1) seed(kDefaultSeed);
        regenerate();
    }
    uint32_t y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

void createRandomNumberGenerator(P<CMersenneTwisterRandomNumberGenerator>& out) {
    out = create<CMersenneTwisterRandomNumberGenerator>();
}

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::CMersenneTwisterRandomNumberGenerator, vesk::createRandomNumberGenerator)
