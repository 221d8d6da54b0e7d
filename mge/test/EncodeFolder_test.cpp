// Encode folders: held by their process while it lives, so that a start-up sweep removes only those of
// productions that were killed.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "mge/GraphBuilder.h"
#include "vesk/System.h"

namespace fs = std::filesystem;
using mge::moviedisc_kmf2::CHeldEncodeFolder;
using mge::moviedisc_kmf2::removeAbandonedEncodeFolders;

namespace {

struct STempFolder {
    fs::path path;
    STempFolder() {
        std::string pattern = (fs::temp_directory_path() / "mge_encodefolder_XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~STempFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

fs::path pathOf(const vesk::IURI* uri) {
    std::string text = vesk::pathFromURI(uri, false).toStdString();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

vesk::P<vesk::IURI> folderURI(const fs::path& path) { return vesk::uriFromPath(vesk::String::fromStdString(path.string() + "/")); }

}  // namespace

TEST(EncodeFolder, IsMadeInTheBaseUnderItsNameAndGoesWhenRemoved) {
    STempFolder root;
    ASSERT_FALSE(root.path.empty());
    fs::path made;
    {
        CHeldEncodeFolder folder(folderURI(root.path).get());
        made = pathOf(folder.getURI().get());
        EXPECT_EQ(made.parent_path(), root.path);
        const std::string name = made.filename().string();
        EXPECT_EQ(name.rfind("tvl_", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 10), "_tmpencode") << name;
        EXPECT_TRUE(fs::is_directory(made));
        // Nothing else beside it: the name it was locked under is gone.
        EXPECT_EQ(std::distance(fs::directory_iterator(root.path), fs::directory_iterator()), 1);
    }
    // The folder outlives its hold; the sweep takes it then.
    EXPECT_TRUE(fs::is_directory(made));
    EXPECT_EQ(removeAbandonedEncodeFolders(root.path.string()), 1);
    EXPECT_FALSE(fs::exists(made));
}

TEST(EncodeFolder, TheSweepRemovesOnlyTheFoldersNoProcessHolds) {
    STempFolder root, outside;
    ASSERT_FALSE(root.path.empty());
    ASSERT_FALSE(outside.path.empty());
    auto own = std::make_unique<CHeldEncodeFolder>(folderURI(root.path).get());
    const fs::path held = pathOf(own->getURI().get());
    std::ofstream(held / "video0.264") << "running";
    // Another process's production, still running: it holds its folder until told to end.
    int ready[2], finish[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(finish), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CHeldEncodeFolder folder(folderURI(root.path).get());
        const std::string name = pathOf(folder.getURI().get()).filename().string() + "\n";
        if (::write(ready[1], name.data(), name.size()) < 0) std::_Exit(1);
        char byte;
        if (::read(finish[0], &byte, 1) < 0) std::_Exit(1);
        std::_Exit(0);
    }
    char name[64] = {};
    ASSERT_GT(::read(ready[0], name, sizeof name - 1), 0);
    const fs::path other = root.path / std::string(name, std::strlen(name) - 1);
    // A killed production's folder, with its files and a folder inside.
    const fs::path killed = root.path / "tvl_0badf00d_tmpencode";
    fs::create_directories(killed / "tvl_12345678_tmpencode");
    std::ofstream(killed / "audio0.m4a") << "left";
    // A link of the pattern's name is not followed, a folder of another name is not touched.
    std::ofstream(outside.path / "keep") << "keep";
    fs::create_directory_symlink(outside.path, root.path / "tvl_11111111_tmpencode");
    fs::create_directories(root.path / "tvl_22222222_tmp");

    EXPECT_EQ(removeAbandonedEncodeFolders(root.path.string()), 1);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(held / "video0.264"));
    EXPECT_TRUE(fs::is_directory(other));
    EXPECT_TRUE(fs::exists(outside.path / "keep"));
    EXPECT_TRUE(fs::is_symlink(root.path / "tvl_11111111_tmpencode"));
    EXPECT_TRUE(fs::is_directory(root.path / "tvl_22222222_tmp"));

    // Once the other process has ended and this one let go, both go at the next sweep.
    ASSERT_EQ(::write(finish[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    own.reset();
    EXPECT_EQ(removeAbandonedEncodeFolders(root.path.string()), 2);
    EXPECT_FALSE(fs::exists(held));
    EXPECT_FALSE(fs::exists(other));
    for (int fd : {ready[0], ready[1], finish[0], finish[1]}) ::close(fd);
}

TEST(EncodeFolder, AFolderThatTakesNoNewFolderIsTheError) {
    EXPECT_THROW(CHeldEncodeFolder(folderURI("/proc/mge-no-such-folder").get()), mge::IError);
    EXPECT_EQ(removeAbandonedEncodeFolders("/proc/mge-no-such-folder"), 0);
}
