// The theme package fuzz target's body on the shipped themes and on damaged copies of them: cut short,
// bytes flipped, entries' sizes claiming more than they hold. None may crash or report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ThemeFuzzBody.h"
#include "med_test_support.h"

namespace {

namespace fs = std::filesystem;
std::filesystem::path g_root;

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void run(const std::string& bytes) {
    med::fuzz::readThemeOne((g_root / "seed.medtheme").string(), reinterpret_cast<const uint8_t*>(bytes.data()),
                            bytes.size());
}

TEST(ThemePackageSeeds, ShippedThemesAndTheirDamagedCopiesRead) {
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(MED_BIN_DIR) / "themes")) {
        if (entry.path().extension() != ".medtheme") continue;
        ++seeds;
        const std::string whole = bytesOf(entry.path());
        run(whole);
        for (size_t cut = 0; cut < whole.size(); cut += whole.size() / 13 + 1) run(whole.substr(0, cut));
        for (size_t step : {97u, 331u, 1009u}) {
            std::string flipped = whole;
            for (size_t i = step / 2; i < flipped.size(); i += step) flipped[i] = char(flipped[i] ^ 0x5A);
            run(flipped);
        }
        // Every 32-bit size field of the central directory claims the largest value.
        std::string lying = whole;
        for (size_t at = lying.find("PK\x01\x02"); at != std::string::npos; at = lying.find("PK\x01\x02", at + 4))
            if (at + 28 <= lying.size())
                for (size_t k = 0; k < 4; ++k) lying[at + 24 + k] = char(0xFF);
        run(lying);
    }
    EXPECT_EQ(seeds, 3);
}

}  // namespace

int main(int argc, char** argv) {
    return med::test::runInPrivateHome(argc, argv, "med_themepackage_fuzzseeds_test", g_root);
}
