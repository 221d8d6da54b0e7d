// Replays the seeds of the "smart" URI fuzz target.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "SmartURIFuzzBody.h"

// Feeds the bytes of each file in the seed folder to the fuzz body, expecting no exception.
TEST(SmartURIFuzzSeeds, EverySeedResolves) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(COMMON_FUZZ_SEEDS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses keep this from parsing as a function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NO_THROW(common::fuzz::resolveOne(bytes.data(), bytes.size())) << entry.path();
        ++seeds;
    }
    // An empty folder would otherwise pass unnoticed.
    EXPECT_GE(seeds, 6);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
