// Theme managers over folders of packages, and the undo entry that holds an applied theme.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "graphics/Shape.h"
#include "med/effects/ThemeManager.h"
#include "med_test_support.h"

namespace {

namespace fs = std::filesystem;
// Passed to runInPrivateHome by main; until then it is empty.
std::filesystem::path g_root;

wxFileName fileAt(const fs::path& path) { return wxFileName(wxString::FromUTF8(path.string())); }

// Writes the smallest theme the tests need: an element in the 16:9 format and nothing in the
// other. Missing parent folders are made first, which lets a test name nested paths directly.
void package(const fs::path& path, int category) {
    fs::create_directories(path.parent_path());
    med::theme::CTheme theme;
    theme.setCategory(category);
    theme.getFormat(1)->getDocument()->addElement(vesk::adopt(new graphics::CGraphicShape()));
    ASSERT_TRUE(theme.write(fileAt(path)));
}

// Sorted, so the comparison does not depend on the order in which the folder was read.
std::vector<std::string> names(const med::CThemeManager& manager) {
    std::vector<std::string> result;
    for (int i = 0; i < manager.getThemeCount(); ++i) result.push_back(manager.getTheme(i)->getName().utf8_string());
    std::sort(result.begin(), result.end());
    return result;
}

TEST(ThemeManager, LoadsEveryPackageBelowItsFolder) {
    const fs::path folder = g_root / "themes";
    package(folder / "Beach.medtheme", 1);
    package(folder / "sub/deeper/Forest.medtheme", 2);
    package(folder / ".hidden/Snow.medtheme", 0);
    {
        // Each stream is a temporary that closes at the end of its statement, so the content is
        // complete before a manager reads the folder.
        std::ofstream(folder / "Broken.medtheme") << "no zip";
        std::ofstream(folder / "notes.txt") << "no theme";
        // What a write cut off by a crash leaves beside a package.
        std::ofstream(folder / ".Beach.medtheme.writing-abc123") << "half";
    }
    for (bool downloaded : {false, true}) {
        // Constructing a manager reads nothing; the list stays empty until load(). The flag is
        // passed on to each theme and does not change which files are found.
        med::CThemeManager manager(wxFileName::DirName(wxString::FromUTF8(folder.string())), downloaded);
        EXPECT_EQ(manager.getThemeCount(), 0);
        manager.load();
        // Hidden and nested folders are searched too. The text file and the unfinished write stay
        // out because their names do not end in .medtheme, while a package with broken content is
        // still listed.
        EXPECT_EQ(names(manager), (std::vector<std::string>{"Beach", "Broken", "Forest", "Snow"}));
        for (int i = 0; i < manager.getThemeCount(); ++i) {
            auto theme = manager.getTheme(i);
            EXPECT_EQ(theme->isDownloaded(), downloaded);
            // The broken package is listed but has nothing loaded; the others their 16:9 format.
            EXPECT_EQ(theme->getFormat(1)->isLoaded(), theme->getName() != "Broken") << theme->getName();
            // A loaded format does not hold its document yet, so listing many themes stays cheap.
            EXPECT_FALSE(theme->getFormat(1)->hasDocument());
        }
        // The index just past the end and a negative one both give null, so callers can test the
        // result instead of the range.
        EXPECT_EQ(manager.getTheme(manager.getThemeCount()), nullptr);
        EXPECT_EQ(manager.getTheme(-1), nullptr);
        // Loading again rereads the folder instead of adding to the list.
        fs::remove(folder / "Broken.medtheme");
        manager.load();
        EXPECT_EQ(manager.getThemeCount(), 3);
        // Put back for the second round, which expects the same four names.
        std::ofstream(folder / "Broken.medtheme") << "no zip";
    }
    // The trailing slash makes the path a folder name. A folder that does not exist counts as an
    // empty one and raises nothing.
    med::CThemeManager missing(fileAt(g_root / "nowhere/"), false);
    missing.load();
    EXPECT_EQ(missing.getThemeCount(), 0);
}

// The counts are compared with the value before, not with fixed numbers. The undo entry adds one
// reference while it lives and gives it back at the end of the block, so undo can still reach the
// theme after others let go of it.
TEST(ThemeOperationStack, HoldsItsThemeWhileItExists) {
    auto theme = vesk::create<med::theme::CTheme>();
    const int32_t before = theme->getRefCount();
    {
        auto group = vesk::create<med::CThemeOperationStack>("Apply theme", theme);
        EXPECT_EQ(theme->getRefCount(), before + 1);
        EXPECT_EQ(group->getTheme().get(), theme.get());
        EXPECT_EQ(group->getName(), "Apply theme");
        EXPECT_EQ(group->getType(), graphics::components::COperation::kStack);
    }
    EXPECT_EQ(theme->getRefCount(), before);
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_thememanager_test", g_root); }
