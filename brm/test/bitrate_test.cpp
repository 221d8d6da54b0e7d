// The disc bitrate budget: one scale for every movie, the width classes and the needed space.
#include <gtest/gtest.h>

#include <vector>

#include "brm/filesystem/bluray/BitrateCalculator.h"

using brm::filesystem::bluray::CBitrateCalculator;

namespace {

vesk::P<CBitrateCalculator> budget(uint64_t capacity, int32_t targetWidth, std::vector<int32_t> widths,
                                   std::vector<double> durations) {
    std::vector<int32_t> heights(widths.size(), 1080);
    return CBitrateCalculator::create(capacity, true, targetWidth, 1080, int32_t(widths.size()), widths.data(),
                                      heights.data(), durations.data());
}

}  // namespace

TEST(BitrateCalculator, TheScaleFitsTheStreamsIntoTheCapacity) {
    struct SCase {
        uint64_t capacity;
        int32_t targetWidth;
        std::vector<int32_t> widths;
        std::vector<double> durations;
        int64_t videoBitrate;  // of the first movie
        double quality;
    } cases[] = {
        {25000000000ull, 1920, {1920}, {3600}, 29917928, 1.0},
        {10000000000ull, 1920, {1920}, {3600}, 19446653, (0.65 - 0.1) / 0.9},
        // Nothing fits: the lowest scale.
        {0, 1920, {1920}, {3600}, int64_t(0.1L * 3739741 * 8), 0.0},
        {1000, 1920, {1920}, {3600}, int64_t(0.1L * 3739741 * 8), 0.0},
        // A 720-line disc budgets a 1080 movie at the 720 rate but reports the 1080 rate.
        {9000000000ull, 1280, {1920}, {3600}, 29917928, 1.0},
        {9000000000ull, 1920, {1920}, {3600}, 0, -1},
        // The width classes: 1280 and 721 are 720, 720 is SD.
        {25000000000ull, 1920, {1280}, {60}, 2137749 * 8, 1.0},
        {25000000000ull, 1920, {721}, {60}, 2137749 * 8, 1.0},
        {25000000000ull, 1920, {720}, {60}, 856156 * 8, 1.0},
    };
    for (const auto& c : cases) {
        auto calculator = budget(c.capacity, c.targetWidth, c.widths, c.durations);
        const int64_t rate = calculator->getVideoBitrate(0);
        if (c.videoBitrate) {
            EXPECT_EQ(rate, c.videoBitrate) << c.capacity << " " << c.targetWidth;
            EXPECT_NEAR(calculator->getQuality(), c.quality, 1e-9) << c.capacity;
        } else {
            // Budgeted at the 1080 rate the same disc needs a lower scale.
            EXPECT_LT(rate, 29917928) << c.capacity;
            EXPECT_LT(calculator->getQuality(), 1.0);
        }
        EXPECT_EQ(calculator->getTotalBitrate(0), rate + 1539360);
    }
}

TEST(BitrateCalculator, NoMoviesAndIndexesOutOfRange) {
    auto empty = budget(1, 1920, {}, {});
    EXPECT_EQ(empty->getQuality(), 1.0);
    EXPECT_EQ(empty->getVideoBitrate(0), 0);
    EXPECT_EQ(empty->getNeededSpace(), 0);
    auto none = CBitrateCalculator::create(100, false, 1920, 1080, 3, nullptr, nullptr, nullptr);
    EXPECT_EQ(none->getQuality(), 1.0);
    EXPECT_EQ(budget(0, 1920, {}, {})->getQuality(), 0.0);
}

TEST(BitrateCalculator, TheNeededSpaceOfEveryMovie) {
    auto calculator = budget(25000000000ull, 1920, {1920, 720}, {3600, 100.5});
    const int64_t expected = int64_t((29917928 / 8 + 202500) * 3600.0) + int64_t((856156 * 8 / 8 + 202500) * 100.5);
    EXPECT_EQ(calculator->getNeededSpace(), expected);
}
