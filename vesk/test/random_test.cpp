/*
 * Checks the library's Mersenne Twister draw by draw against std::mt19937, which the standard
 * defines exactly, so the same seed must give the same numbers. A helper collects the draws of one
 * generator; the tests then compare whole sequences, seed again, look at the spread of the bits
 * and fetch the global instance twice.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "vesk/Random.h"

using vesk::CMersenneTwisterRandomNumberGenerator;

namespace {
// The generator is advanced in place, so a second call continues the sequence where the first one
// ended.
std::vector<uint32_t> draw(CMersenneTwisterRandomNumberGenerator& g, int n) {
    std::vector<uint32_t> out(n);
    for (uint32_t& v : out) v = g.nextUInt32();
    return out;
}
}  // namespace

TEST(Random, DefaultSeedGivesTheReferenceSequence) {
    auto g = vesk::create<CMersenneTwisterRandomNumberGenerator>(5489u);
    std::vector<uint32_t> seq = draw(*g, 10000);
    EXPECT_EQ(seq[0], 3499211612u);
    EXPECT_EQ(seq[1], 581869302u);
    EXPECT_EQ(seq[9999], 4123659995u);
    // The 625th draw regenerates the state and continues without a gap.
    std::mt19937 reference(5489u);
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(seq[i], reference()) << "draw " << i;
}

TEST(Random, SeedsReproduceTheirSequences) {
    for (uint32_t seed : {0u, 1u, 19650218u, 0xffffffffu}) {
        SCOPED_TRACE(seed);
        auto a = vesk::create<CMersenneTwisterRandomNumberGenerator>(seed);
        auto b = vesk::create<CMersenneTwisterRandomNumberGenerator>(seed);
        // The state holds 624 words, so 1300 draws regenerate it twice, at draws 625 and 1249.
        std::vector<uint32_t> first = draw(*a, 1300);
        EXPECT_EQ(first, draw(*b, 1300));
        std::mt19937 reference(seed);
        for (int i = 0; i < 1300; ++i) ASSERT_EQ(first[i], reference()) << "draw " << i;
        // Re-seeding an existing generator starts the same sequence again.
        a->seed(seed);
        EXPECT_EQ(draw(*a, 700), std::vector<uint32_t>(first.begin(), first.begin() + 700));
    }
}

TEST(Random, OutputCoversTheWholeRange) {
    auto g = vesk::create<CMersenneTwisterRandomNumberGenerator>(42u);
    // Every top nibble and every bottom nibble shows up, so nothing is cut to a smaller range.
    int top[16] = {}, bottom[16] = {};
    for (int i = 0; i < 16000; ++i) {
        uint32_t v = g->nextUInt32();
        // The top and bottom four bits each pick a counter: 0xA0000003 counts in top[10] and
        // bottom[3].
        ++top[v >> 28];
        ++bottom[v & 15];
    }
    for (int i = 0; i < 16; ++i) {
        // An even spread puts about 1000 of the 16000 draws in each counter; the fixed seed makes
        // the counts the same on every run.
        EXPECT_GT(top[i], 800) << i;
        EXPECT_GT(bottom[i], 800) << i;
    }
}

TEST(Random, GlobalGeneratorIsOneSharedObject) {
    vesk::P<CMersenneTwisterRandomNumberGenerator>& a = vesk::getGlobal<CMersenneTwisterRandomNumberGenerator>();
    vesk::P<CMersenneTwisterRandomNumberGenerator>& b = vesk::getGlobal<CMersenneTwisterRandomNumberGenerator>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    a->nextUInt32();
}
