// The system's file and folder operations on a scratch tree with its own home, XDG folders and trash.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "vesk/Exception.h"
#include "vesk/win32/System.h"
#include "vesk/win32/SystemFiles.h"

using namespace vesk;
using namespace vesk::win32;
namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void writeText(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

class SystemFiles : public ::testing::Test {
protected:
    // GLib reads the data folder once per process, so the home and its trash serve the whole suite.
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/vesk_sysfiles_XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        suite = pattern;
        fs::create_directories(suite / "home" / ".config");
        setenv("HOME", (suite / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (suite / "home" / ".config").c_str(), 1);
        setenv("XDG_DATA_HOME", (suite / "home" / ".local" / "share").c_str(), 1);
    }
    static void TearDownTestSuite() { fs::remove_all(suite); }
    void SetUp() override {
        root = suite / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(root);
        system = create<CSystem>();
    }
    void TearDown() override {
        system = nullptr;
        fs::remove_all(root);
        fs::remove(suite / "home" / ".config" / "user-dirs.dirs");
    }
    fs::path home() const { return suite / "home"; }
    fs::path trash() const { return suite / "home" / ".local" / "share" / "Trash" / "files"; }

    static inline fs::path suite;
    P<IURI> uri(const fs::path& p) { return vesk::uriFromPath(String::fromStdString(p.string())); }
    P<IURI> folder(const fs::path& p) { return vesk::uriFromPath(String::fromStdString(p.string() + "/")); }

    fs::path root;
    P<CSystem> system;
};

}  // namespace

TEST(SystemNames, ValidFileNamesAndPaths) {
    P<CSystem> system = create<CSystem>();
    struct Case {
        const char16_t* in;
        const char16_t* replacement;  // nullptr: percent escapes
        const char16_t* out;
    } names[] = {
        {u"a:b?.txt", u"_", u"a_b_.txt"},
        {u"a:b?.txt", nullptr, u"a%3Ab%3F.txt"},
        {u"  spaced  ", u"_", u"spaced"},
        {u"tab\there/x", u"-", u"tab-here-x"},
        {u"Grüße*", nullptr, u"Grüße%2A"},
    };
    for (const Case& c : names)
        EXPECT_EQ(system->makeValidFileName(String(c.in), c.replacement ? String(c.replacement) : String()),
                  String(c.out))
            << String(c.in).toStdString();
    struct PathCase {
        const char16_t* in;
        bool drive;
        const char16_t* out;
    } paths[] = {
        {u"C:/x", true, u"C:/x"},
        {u"/C:/x", true, u"/C:/x"},
        {u"C:/x:y", true, u"C:/x_y"},
        {u"C:/x", false, u"C_/x"},
    };
    for (const PathCase& c : paths)
        EXPECT_EQ(system->makeValidPath(String(c.in), String(u"_"), c.drive), String(c.out)) << String(c.in).toStdString();
}

TEST(SystemNames, EnvironmentExpansionReadsTheEnvironmentOnly) {
    setenv("VESK_TEST_VALUE", "v;$(echo x)", 1);
    unsetenv("VESK_TEST_MISSING");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"%VESK_TEST_VALUE%/a", "v;$(echo x)/a"},
        {"$VESK_TEST_VALUE/a", "v;$(echo x)/a"},
        {"${VESK_TEST_VALUE}b", "v;$(echo x)b"},
        {"%VESK_TEST_MISSING%", "%VESK_TEST_MISSING%"},
        {"100% $(id)", "100% $(id)"},
        {"`id`", "`id`"},
    };
    for (const Case& c : cases) EXPECT_EQ(expandEnvironmentStrings(c.in), c.out) << c.in;
}

TEST_F(SystemFiles, UserFoldersFollowUserDirsWithFallbacks) {
    writeText(home() / ".config" / "user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n");
    EXPECT_EQ(system->getUserFolder(1)->toString(), folder(home() / "Tunes")->toString());
    EXPECT_EQ(system->getUserFolder(3)->toString(), folder(home() / "Pictures")->toString());
    // Folders the desktop does not have fall back to the documents folder.
    EXPECT_EQ(system->getUserFolder(8)->toString(), folder(home() / "Documents")->toString());
    EXPECT_EQ(system->getUserFolder(42)->toString(), folder(home() / "Documents")->toString());
    EXPECT_TRUE(system->getTempFolder()->isDirectory());
}

TEST_F(SystemFiles, UniqueNamesAndFolderTests) {
    P<IURI> made = system->createUniqueFileName(folder(root / "new").get(), String(u"pre"), String(u".tmp"));
    std::string name = made->getFileName().toStdString();
    EXPECT_TRUE(std::regex_match(name, std::regex("pre[0-9A-F]{8}\\.tmp"))) << name;
    fs::path made_path = system->pathFromURI(made.get(), 0).toStdString();
    EXPECT_TRUE(fs::is_regular_file(made_path));
    EXPECT_EQ(fs::file_size(made_path), 0u);
    P<IURI> dir = system->createUniqueFolder(folder(root).get(), String(u"d"), String());
    EXPECT_TRUE(dir->isDirectory());

    EXPECT_TRUE(system->isFolder(uri(root).get()));
    EXPECT_TRUE(system->isFolder(folder(root).get()));
    EXPECT_TRUE(system->isFolder(uri("/").get()));
    EXPECT_FALSE(system->isFolder(made.get()));
    EXPECT_FALSE(system->isFolder(uri(root / "missing").get()));
    EXPECT_THROW(system->getFileSize(uri(root / "missing").get()), CFileNotFoundError);
    EXPECT_FALSE(system->deleteFile(create<CURI>().get()));
}

TEST_F(SystemFiles, MoveFileRefusesOrTrashesTheOldTarget) {
    writeText(root / "a", "new");
    writeText(root / "b", "old");
    EXPECT_THROW(system->moveFile(uri(root / "a").get(), uri(root / "b").get(), false), CFileError);
    EXPECT_EQ(readAll(root / "a"), "new");
    EXPECT_EQ(readAll(root / "b"), "old");
    system->moveFile(uri(root / "a").get(), uri(root / "b").get(), true);
    EXPECT_FALSE(fs::exists(root / "a"));
    EXPECT_EQ(readAll(root / "b"), "new");
    EXPECT_EQ(readAll(trash() / "b"), "old");
}

TEST_F(SystemFiles, FolderIntoItselfIsRefusedAndAReplacedTreeGoesToTheTrash) {
    fs::create_directories(root / "src" / "child");
    writeText(root / "src" / "child" / "f", "keep");
    for (const fs::path& into : {root / "src", root / "src" / "child" / "deeper", root / "src" / "x"})
        EXPECT_THROW(system->moveFolder(folder(root / "src").get(), folder(into).get(), true), CFileError) << into;
    EXPECT_EQ(readAll(root / "src" / "child" / "f"), "keep");

    fs::create_directories(root / "dst");
    writeText(root / "dst" / "old", "old tree");
    EXPECT_THROW(system->moveFolder(folder(root / "src").get(), folder(root / "dst").get(), false), CFileError);
    system->moveFolder(folder(root / "src").get(), folder(root / "dst").get(), true);
    EXPECT_EQ(readAll(root / "dst" / "child" / "f"), "keep");
    EXPECT_EQ(readAll(trash() / "dst" / "old"), "old tree");
}

namespace {
class CCancelAfter : public CObject, public virtual ICopyLocalProgessListener {
public:
    bool progress(int64_t done, int64_t) override { return done == 0; }
    bool localCopyProgress(const String&, int64_t, int64_t) override { return false; }
};
}  // namespace

TEST_F(SystemFiles, CopyNeverEmptiesTheTargetOnFailure) {
    writeText(root / "big", std::string(200000, 'x'));
    writeText(root / "target", "precious");
    P<CCancelAfter> cancel = create<CCancelAfter>();
    EXPECT_THROW(system->copyFile(uri(root / "big").get(), uri(root / "target").get(), true, cancel.get()),
                 CAbortedError);
    EXPECT_EQ(readAll(root / "target"), "precious");
    EXPECT_THROW(system->copyFile(uri(root / "missing").get(), uri(root / "target").get(), true), CFileNotFoundError);
    EXPECT_THROW(system->copyFile(uri(root / "big").get(), uri(root / "target").get(), false), CFileError);
    EXPECT_EQ(readAll(root / "target"), "precious");
    system->copyFile(uri(root / "big").get(), uri(root / "target").get(), true);
    EXPECT_EQ(fs::file_size(root / "target"), 200000u);
    int leftovers = 0;
    for (auto& e : fs::directory_iterator(root))
        if (e.path().filename().string().find(".part") != std::string::npos) ++leftovers;
    EXPECT_EQ(leftovers, 0);
}

TEST_F(SystemFiles, LocalCopyOfALocalFileAndRebase) {
    writeText(root / "f.txt", "x");
    P<IURI> copy = system->makeLocalCopy(folder(root / "copies").get(), uri(root / "f.txt").get(), nullptr);
    EXPECT_EQ(copy->toString(), uri(root / "f.txt")->toString());
    EXPECT_FALSE(fs::exists(root / "copies"));

    P<IURI> rebased = system->rebaseURI(create<CURI>(String(u"file:///old/a/b.txt")).get(),
                                        create<CURI>(String(u"file:///old/")).get(),
                                        create<CURI>(String(u"file:///new/")).get());
    ASSERT_TRUE(rebased);
    EXPECT_EQ(rebased->toString(), String(u"file:///new/a/b.txt"));
    EXPECT_FALSE(system->rebaseURI(create<CURI>(String(u"file:///a")).get(), nullptr,
                                   create<CURI>(String(u"file:///new/")).get()));
}
