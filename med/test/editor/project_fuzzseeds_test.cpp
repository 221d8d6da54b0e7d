// The project reader's fuzz body over the golden corpus and the fuzz seeds: every file loads or is
// refused cleanly, and what loads saves into a project that loads again.
#include <gtest/gtest.h>

#include <filesystem>

#include "FuzzBodies.h"
#include "med_test_support.h"

namespace {

std::filesystem::path g_root;

TEST(ProjectFuzzSeeds, EverySeedRunsClean) {
    med::test::ProjectWorld world("med_project_fuzzseeds_world");
    int count = 0;
    for (const char* folder : {MED_TEST_DATA "/projects", MED_FUZZ_SEEDS}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            SCOPED_TRACE(entry.path().string());
            const std::string bytes = med::test::ProjectWorld::readFile(entry.path().string());
            med::fuzz::loadOne(world, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++count;
        }
    }
    EXPECT_GE(count, 8);
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_project_fuzzseeds_test", g_root); }
