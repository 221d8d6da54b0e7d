// Every seed of the disc project's fuzz targets runs through their bodies without a fault.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../fuzz/FuzzBodies.h"
#include "authed_test_support.h"
#include "graphics/GraphicElement.h"

namespace fs = std::filesystem;

namespace {

// The files come in no fixed order, so a test must not rely on one. A missing folder throws from
// the iterator and fails the test instead of giving an empty list.
std::vector<fs::path> seeds(const char* kind) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(AUTHED_FUZZ_SEEDS) / kind)) files.push_back(entry.path());
    return files;
}

// Binary mode keeps the bytes as they are; seeds may hold zero bytes or broken text.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(FuzzSeeds, ThemesAndProjects) {
    std::string name = (std::filesystem::temp_directory_path() / "authed_seeds.XXXXXX").string();
    ASSERT_TRUE(mkdtemp(name.data()));
    // Set before the first body runs, so that a cache placed by this variable lands in the folder
    // removed at the end.
    setenv("XDG_CACHE_HOME", (std::string(name) + "/cache").c_str(), 1);
    int count = 0;
    for (const fs::path& seed : seeds("theme")) {
        const std::string bytes = bytesOf(seed);
        authed::fuzz::fuzzTheme(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), name);
        ++count;
    }
    for (const fs::path& seed : seeds("project")) {
        const std::string bytes = bytesOf(seed);
        authed::fuzz::fuzzProject(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        ++count;
    }
    // Guards against empty seed folders, with which both loops would pass without running a body.
    // The count spans both kinds: two themes and one project make 3.
    EXPECT_GE(count, 3);
    // The error code overload keeps a failed removal from throwing and failing the test.
    std::error_code ec;
    fs::remove_all(name, ec);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("authed_fuzzseeds_test"));
    wxInitAllImageHandlers();
    // The element factories are registered before the tests so that seeds with skin and menu
    // elements reach the code that builds them.
    graphics::registerElementFactory(vesk::create<graphics::skin::CGraphicElementSkinFactory>());
    graphics::registerElementFactory(vesk::create<authed::data::CGraphicElementFactory>());
    return RUN_ALL_TESTS();
}
