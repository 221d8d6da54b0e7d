// The system's file system: copies, deletions, the trash, folders, cursors, file objects and volumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "vesk/Exception.h"
#include "vesk/FileSystemManager.h"
#include "vesk/win32/FileObject.h"
#include "vesk/win32/FileSystem.h"

// Exercises the system file system through its public calls and checks the result on disk with
// plain POSIX and std::filesystem calls, so a wrong answer and a wrong effect both show. A private
// home is set up during static initialisation, and each test then gets a folder of its own below
// it and a fresh file system object. Small listener classes record what the code reports, such as
// copy progress or volumes coming and going. One test runs a helper program as a child process and
// kills it, since a half-done copy can only be seen from outside.
extern char** environ;

#include "test_support.h"

using namespace vesk;
using vesk::test::readAll;
using vesk::test::TestHome;
using vesk::test::uriOf;
using vesk::test::writeFile;
namespace fs = std::filesystem;

namespace {

// The whole program runs with a home of its own, so the trash and the XDG folders are the test's.
// GLib reads these once, so they are set before anything else runs.
const std::string& testHome() {
    // A function-local static is built by the first call and lives until the program exits, so the
    // tests share one home and refer to it by the same path.
    static const TestHome home("/tmp/vesk_fs_test.XXXXXX", /*configHome=*/true);
    return home.path();
}
// This initialiser makes the first call to testHome(), which puts the home in place before main
// runs. Without it the first call would come from SetUp, after the test framework and the
// libraries had started.
const std::string& kHomeAtStart = testHome();

// Gives bare names, files and folders alike. The iterator skips only "." and "..", so a hidden
// temporary left behind by a copy appears in the set and makes a comparison fail.
std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().native());
    return names;
}

// Gives each test an empty folder named after the test and a new file system object, so no state
// of m_fs passes from one test to the next. The home itself is shared, so what a test puts in the
// trash or in Pictures stays for later ones.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = testHome() + "/work/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an earlier round of the same test may have left, for instance when the tests
        // are repeated in one process. A folder that does not exist is no error here.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_fs = create<win32::CFileSystem>();
    }
    void TearDown() override {
        std::error_code ec;
        // Entries cannot be removed from a folder without write and search permission, so the
        // owner's rights come back first. This reaches m_dir only: a test that locks a folder
        // further down has to unlock it itself. The error code overloads keep the clean-up from
        // throwing.
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir, ec);
    }
    // Joins the text as it stands, so a trailing slash survives: path("tree/") ends in a slash,
    // which is how the tests name a folder in a URI.
    std::string path(const std::string& name) const { return m_dir + "/" + name; }

    std::string m_dir;
    P<win32::CFileSystem> m_fs;
};

// Answers true a given number of times, then false; remembers what it was told.
class CCountingListener : public CObject, public virtual ICopyLocalProgessListener {
public:
    // With allowed = 3, calls 1 to 3 answer true and call 4 answers false, so a copy that stops at
    // once leaves calls at 4.
    explicit CCountingListener(int allowed) : m_allowed(allowed) {}
    bool progress(int64_t position, int64_t total) override {
        ++calls;
        lastPosition = position;
        lastTotal = total;
        return calls <= m_allowed;
    }
    int calls = 0;
    // Starts at -1, a position no report would give, so "not told anything" differs from a report
    // at position 0.
    int64_t lastPosition = -1;
    int64_t lastTotal = -1;

private:
    int m_allowed;
};

// A gigabyte with a little data every 64 MB, so the copy has something to report and stays fast.
void makeSparseGigabyte(const std::string& path) {
    // The ASSERT macros return from this helper only, not from the test that called it, and they
    // need a function returning void.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const off_t size = off_t(1) << 30;
    // Growing the file this way writes no data: the range reads as zeros and takes up next to no
    // disk space on file systems with holes.
    ASSERT_EQ(::ftruncate(fd, size), 0);
    for (off_t at = 0; at < size; at += off_t(64) << 20) {
        // Each mark spells its own offset, so data that lands in the wrong place is noticed. The
        // loop writes 16 of them, since 1 GB / 64 MB = 16.
        std::string mark = "block at " + std::to_string(at);
        ASSERT_EQ(::pwrite(fd, mark.data(), mark.size(), at), ssize_t(mark.size()));
    }
    ::close(fd);
}

TEST_F(FileSystemTest, GigabyteCopyReportsProgressAndCancelsWithoutLeavingAnything) {
    std::string source = path("big.bin");
    makeSparseGigabyte(source);

    P<CCountingListener> stopper = create<CCountingListener>(3);
    // Cancelling is not an error: copyFile returns normally when the listener answers false, and
    // an exception here would fail the test.
    m_fs->copyFile(*uriOf(source), *uriOf(path("copy.bin")), false, stopper.get());
    EXPECT_EQ(stopper->calls, 4);
    EXPECT_EQ(stopper->lastTotal, int64_t(1) << 30);
    // The last report lies short of the end, so the copy was stopped on its way and not after the
    // last byte.
    EXPECT_LT(stopper->lastPosition, int64_t(1) << 30);
    // Neither the target nor the hidden temporary stays behind.
    EXPECT_EQ(namesIn(m_dir), std::set<std::string>{"big.bin"});

    P<CCountingListener> patient = create<CCountingListener>(1 << 20);
    // Overwriting is off, so this second copy to the same name also proves that the cancelled one
    // left no target; otherwise it would fail with "File exists".
    m_fs->copyFile(*uriOf(source), *uriOf(path("copy.bin")), false, patient.get());
    // More than 16 reports for 1 GB means that they come, on average, less than 64 MB apart.
    EXPECT_GT(patient->calls, 16);
    // The final report has to reach the full size, or a progress display would stop short of the
    // end.
    EXPECT_EQ(patient->lastPosition, int64_t(1) << 30);
    EXPECT_EQ(fs::file_size(path("copy.bin")), uintmax_t(1) << 30);
    std::ifstream in(path("copy.bin"), std::ios::binary);
    // Offset 512 MB holds the ninth mark, "block at 536870912". Finding it there shows that the
    // holes before it kept their length in the copy.
    in.seekg(off_t(512) << 20);
    std::string mark(std::string("block at ") + std::to_string(off_t(512) << 20));
    // The buffer is sized beforehand because read fills existing characters; after a short read
    // the rest stays zero and the comparison fails.
    std::string got(mark.size(), '\0');
    in.read(got.data(), std::streamsize(got.size()));
    EXPECT_EQ(got, mark);
    EXPECT_EQ(namesIn(m_dir), (std::set<std::string>{"big.bin", "copy.bin"}));
}

TEST_F(FileSystemTest, CopyRefusalsLeaveBothFilesAlone) {
    writeFile(path("a"), "source");
    writeFile(path("b"), "target");
    // The link is a second name for the same file, so comparing paths cannot reveal that source
    // and target are one. Emptying the target before copying would destroy the source.
    fs::create_hard_link(path("a"), path("a-link"));
    struct Case {
        std::string source, target;
        bool overwrite;
        std::string expectedInText;
    } cases[] = {
        {path("a"), path("b"), false, "File exists"},
        {path("a"), path("a"), true, "Invalid argument"},
        {path("a"), path("a-link"), true, "Invalid argument"},
        {path("missing"), path("b"), true, "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.target);
        try {
            m_fs->copyFile(*uriOf(c.source), *uriOf(c.target), c.overwrite, nullptr);
            ADD_FAILURE() << "copy did not fail";
        } catch (const CFileError& e) {
            // The message has to hold both the system's reason for the failure and the program's
            // own words, checked on the next line.
            EXPECT_NE(std::string(e.what()).find(c.expectedInText), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Error copying file"), std::string::npos);
        }
        EXPECT_EQ(readAll(path("a")), "source");
        // Matters most for the missing source: overwriting is allowed there, yet the target must
        // keep its content when there is nothing to copy.
        EXPECT_EQ(readAll(path("b")), "target");
    }
    EXPECT_EQ(namesIn(m_dir), (std::set<std::string>{"a", "a-link", "b"}));
}

TEST_F(FileSystemTest, CopyOverwritesAndKeepsTimesAndForeignSchemesGoToTheManager) {
    writeFile(path("a"), "new content");
    writeFile(path("b"), "old");
    m_fs->copyFile(*uriOf(path("a")), *uriOf(path("b")), true, nullptr);
    EXPECT_EQ(readAll(path("b")), "new content");
    // The two files were written one after the other, so equal times can only come from the copy
    // setting the target's time to that of the source.
    EXPECT_EQ(fs::last_write_time(path("a")), fs::last_write_time(path("b")));

    P<IURI> shell = create<CURI>(String("shellid:/x"));
    // A target of another scheme is refused with its own exception type, which lets a caller tell
    // "not mine to do" from a failed copy.
    EXPECT_THROW(m_fs->copyFile(*uriOf(path("a")), *shell, true, nullptr), CMethodNotImplementedError);
    // The trailing slash makes the target a folder, and copyFile wants the full name of the new
    // file, not a folder to put it in.
    EXPECT_THROW(m_fs->copyFile(*uriOf(path("a")), *uriOf(m_dir + "/"), true, nullptr), CInvalidArgError);
}

// The child moves or copies and stops at its first progress report; killing it there or anywhere else
// must leave the old or the new file, never a mix or nothing.
TEST_F(FileSystemTest, OverwritingMoveKilledLeavesOldOrNewFile) {
    const char* helpers = std::getenv("VESK_TEST_HELPERS");
    std::string helper = std::string(helpers ? helpers : ".") + "/vesk_helper_fs_mover";
    // Stops the test here when the helper was not built or the variable points elsewhere, since a
    // failed start would say less about the cause.
    ASSERT_TRUE(fs::exists(helper)) << helper;
    const std::string oldText = "old target";
    // 3 << 20 is 3145728 characters against 10 in the old text, so a partly written target matches
    // neither and its printed size shows how far it got.
    const std::string newText(3 << 20, 'n');
    for (const char* mode : {"copy", "move"}) {
        SCOPED_TRACE(mode);
        // Both files are written anew for each mode, because each round needs a source and the old
        // target text.
        writeFile(path("source"), newText);
        writeFile(path("target"), oldText);
        int out[2];
        // Close-on-exec keeps the pipe's own two descriptors out of the helper. The copy made as
        // descriptor 1 does not inherit the flag, so the helper's standard output is its only way
        // into the pipe.
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string source = path("source"), target = path("target");
        char* argv[] = {helper.data(), const_cast<char*>(mode), source.data(), target.data(), nullptr};
        pid_t pid;
        // posix_spawn returns the error number itself rather than -1, so zero is the one good
        // answer.
        ASSERT_EQ(posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        char said = 0;
        // Blocks until the helper writes a byte or ends. The end is noticed only because the
        // parent has closed its own write end just before; with that open, a helper that fails
        // early would leave this read waiting for ever.
        ssize_t n = ::read(out[0], &said, 1);
        ::close(out[0]);
        ::kill(pid, SIGKILL);
        // kill only sends the signal. Waiting for the child makes sure that it is gone before the
        // target is read, and leaves no zombie process.
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::string now = readAll(target);
        EXPECT_TRUE(now == oldText || now == newText) << now.size();
        if (std::string(mode) == "copy") {
            ASSERT_EQ(n, 1);
            EXPECT_EQ(said, 'p');
            // The copy had already reported progress and the target still holds the old text, so
            // new data is collected elsewhere and takes the target's name only at the end.
            EXPECT_EQ(now, oldText);
        } else {
            // Same device: the move is a rename, done before anything could stop it.
            EXPECT_EQ(now, newText);
            EXPECT_FALSE(fs::exists(source));
        }
        // A killed copy had no chance to tidy up, so its temporary may still be here and is
        // removed before the next mode runs.
        for (const auto& name : namesIn(m_dir))
            if (name != "source" && name != "target") fs::remove(path(name));
    }
}

TEST_F(FileSystemTest, TrashedFileGoesToTheUsersTrashWithItsInfo) {
    writeFile(path("doomed.txt"), "bye");
    EXPECT_TRUE(m_fs->deleteFile(*uriOf(path("doomed.txt")), true));
    EXPECT_FALSE(fs::exists(path("doomed.txt")));
    // The default place of the user's trash in the XDG layout: "files" holds the content, and
    // "info" holds a description of the same name with ".trashinfo" added.
    std::string trash = testHome() + "/.local/share/Trash";
    ASSERT_TRUE(fs::exists(trash + "/files/doomed.txt"));
    EXPECT_EQ(readAll(trash + "/files/doomed.txt"), "bye");
    std::string info = readAll(trash + "/info/doomed.txt.trashinfo");
    // Only fixed parts of the description are compared, since it also carries the time of deletion
    // and the path may be written in escaped form.
    EXPECT_NE(info.find("[Trash Info]"), std::string::npos);
    EXPECT_NE(info.find("Path="), std::string::npos);
    EXPECT_NE(info.find("doomed.txt"), std::string::npos);
    // Gone already: false, not an error.
    EXPECT_FALSE(m_fs->deleteFile(*uriOf(path("doomed.txt")), true));
}

TEST_F(FileSystemTest, DeletingATreeNeverFollowsLinksOutOfIt) {
    std::string outside = path("outside");
    fs::create_directories(outside + "/keep");
    writeFile(outside + "/keep/precious", "x");
    fs::create_directories(path("tree/sub/deeper"));
    writeFile(path("tree/sub/deeper/f"), "1");
    writeFile(path("tree/.hidden"), "2");
    writeFile(path("tree/readonly"), "3");
    // Removing a file needs write permission on its folder, not on the file, so a read-only file
    // must not stop the deletion.
    fs::permissions(path("tree/readonly"), fs::perms::owner_read);
    // One link leads to a folder and the next to a file. Both have to be removed as links, leaving
    // what they point to untouched.
    fs::create_directory_symlink(outside, path("tree/sub/link-out"));
    fs::create_symlink(outside + "/keep/precious", path("tree/file-link"));

    EXPECT_TRUE(m_fs->deleteFolderRecursive(*uriOf(path("tree/")), false));
    EXPECT_FALSE(fs::exists(path("tree")));
    EXPECT_EQ(readAll(outside + "/keep/precious"), "x");
    EXPECT_FALSE(m_fs->deleteFolderRecursive(*uriOf(path("tree/")), false));

    // A link given as the tree itself is refused rather than followed.
    fs::create_directory_symlink(outside, path("link-root"));
    // With a trailing slash the system resolves a path to the folder behind the link, so a plain
    // open of this path would start deleting in "outside".
    EXPECT_THROW(m_fs->deleteFolderRecursive(*uriOf(path("link-root/")), false), CError);
    EXPECT_TRUE(fs::exists(outside + "/keep/precious"));
}

TEST_F(FileSystemTest, DeleteFileAndFolderAnswers) {
    writeFile(path("ro"), "x");
    fs::permissions(path("ro"), fs::perms::owner_read);
    EXPECT_TRUE(m_fs->deleteFile(*uriOf(path("ro")), false));
    EXPECT_FALSE(m_fs->deleteFile(*uriOf(path("ro")), false));
    // An address outside the file system gives false, like a file that is already gone, whereas
    // copyFile throws for a foreign scheme.
    EXPECT_FALSE(m_fs->deleteFile(*create<CURI>(String("http://example.com/x")), false));
    fs::create_directories(path("full/x"));
    // The plain deletion refuses a folder with content. Once "x" is deleted the same call on it
    // answers false, so "not empty" and "not there" stay apart.
    EXPECT_THROW(m_fs->deleteFolder(*uriOf(path("full/")), false), CError);
    EXPECT_TRUE(m_fs->deleteFolder(*uriOf(path("full/x/")), false));
    EXPECT_FALSE(m_fs->deleteFolder(*uriOf(path("full/x/")), false));
}

TEST_F(FileSystemTest, CreateFolderMakesParentsAndKnowsExistingOnes) {
    P<IURI> deep = uriOf(path("a/b/c/"));
    EXPECT_TRUE(m_fs->createFolder(*deep, false));
    EXPECT_TRUE(fs::is_directory(path("a/b/c")));
    // The second argument says whether an existing folder is acceptable: true gives success, false
    // turns the same situation into an exception on the next line.
    EXPECT_TRUE(m_fs->createFolder(*deep, true));
    EXPECT_THROW(m_fs->createFolder(*deep, false), CError);
    writeFile(path("file"), "x");
    try {
        // Accepting an existing folder does not extend to a file of that name, so this call must
        // throw even with true.
        m_fs->createFolder(*uriOf(path("file/")), true);
        ADD_FAILURE();
    } catch (const CError& e) {
        EXPECT_NE(std::string(e.what()).find("given uri is not a folder"), std::string::npos);
    }
    // The root has no parent, so making the missing parents has to end here without an error.
    EXPECT_TRUE(m_fs->createFolder(*uriOf("/"), true));
}

TEST_F(FileSystemTest, CursorListsEntriesWithPatternAndNeverDots) {
    fs::create_directories(path("empty"));
    P<IFileObjectCursor> cursor = m_fs->createCursor(*uriOf(path("empty/")), String::makeEmpty());
    EXPECT_FALSE(cursor->moveNext());

    fs::create_directories(path("dir/sub"));
    writeFile(path("dir/A.JPG"), "12345");
    writeFile(path("dir/b.png"), "1");
    writeFile(path("dir/.hidden.jpg"), "");
    std::map<std::string, std::string> seen;
    cursor = m_fs->createCursor(*uriOf(path("dir/")), String::makeEmpty());
    while (cursor->moveNext()) seen[cursor->getName().toStdString()] = cursor->getURI()->toString().toStdString();
    // The four are sub, A.JPG, b.png and .hidden.jpg; "." and ".." would make six. The count comes
    // before the lookups below because operator[] adds a name that is missing.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen["sub"], uriOf(path("dir/sub/"))->toString().toStdString());
    EXPECT_EQ(seen["A.JPG"], uriOf(path("dir/A.JPG"))->toString().toStdString());

    std::set<std::string> jpgs;
    // The pattern ignores letter case, so it finds A.JPG, and unlike a shell's its star also
    // matches a leading dot.
    cursor = m_fs->createCursor(*uriOf(path("dir/")), String("*.jpg"));
    while (cursor->moveNext()) {
        jpgs.insert(cursor->getName().toStdString());
        if (cursor->getName() == String(".hidden.jpg")) {
            EXPECT_EQ(cursor->getAttributes() & 1, 1);
        }
        if (cursor->getName() == String("A.JPG")) {
            EXPECT_EQ(cursor->getSize(), 5);
        }
        EXPECT_THROW(cursor->openFolder(), CError);
    }
    EXPECT_EQ(jpgs, (std::set<std::string>{"A.JPG", ".hidden.jpg"}));

    // A pattern without wildcards picks the entry of exactly that name, and patterns apply to
    // folders as they do to files.
    cursor = m_fs->createCursor(*uriOf(path("dir/")), String("sub"));
    ASSERT_TRUE(cursor->moveNext());
    EXPECT_FALSE(cursor->openFolder()->moveNext());
}

// Each kind of entry is described by the cursor as by the file object of its path: plain files and
// folders from the folder's own listing, links and other kinds looked up at once.
TEST_F(FileSystemTest, CursorEntriesAreDescribedAsTheirFileObjects) {
    fs::create_directories(path("kinds/folder/inner"));
    fs::create_directories(path("kinds/locked"));
    writeFile(path("kinds/five.jpg"), "12345");
    writeFile(path("kinds/.hidden"), "xy");
    writeFile(path("kinds/readonly.txt"), "abc");
    fs::create_symlink(path("kinds/five.jpg"), path("kinds/link-to-file"));
    fs::create_directory_symlink(path("kinds/folder"), path("kinds/link-to-folder"));
    fs::create_symlink(path("kinds/missing"), path("kinds/dangling"));
    // Opening a pipe for reading would normally wait for a writer, so the cursor and the file
    // object must describe it without opening it.
    ASSERT_EQ(::mkfifo(path("kinds/fifo").c_str(), 0600), 0);
    ASSERT_EQ(::chmod(path("kinds/readonly.txt").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(path("kinds/locked").c_str(), 0555), 0);
    // A link takes the size and kind of what it leads to, so link-to-file has 5 bytes. A dangling
    // link counts as a file, and its size is the length of the path stored in it. Folders report
    // 0.
    const struct {
        const char* name;
        bool folder;
        int64_t size;
        int32_t attributes;
    } cases[] = {
        {"five.jpg", false, 5, 0},
        {".hidden", false, 2, IFileObject::kHidden},
        {"readonly.txt", false, 3, IFileObject::kReadOnly},
        {"folder", true, 0, 0},
        {"locked", true, 0, IFileObject::kReadOnly},
        {"link-to-file", false, 5, 0},
        {"link-to-folder", true, 0, 0},
        {"dangling", false, int64_t(path("kinds/missing").size()), 0},
        {"fifo", false, 0, 0},
    };
    std::map<std::string, int> seen;
    P<IFileObjectCursor> cursor = m_fs->createCursor(*uriOf(path("kinds/")), String::makeEmpty());
    while (cursor->moveNext()) {
        const std::string name = cursor->getName().toStdString();
        ++seen[name];
        SCOPED_TRACE(name);
        const auto* c = std::find_if(std::begin(cases), std::end(cases), [&](const auto& c) { return name == c.name; });
        // Has to stop the test, because the lines below read through c, which would point past the
        // table for an unexpected name.
        ASSERT_NE(c, std::end(cases));
        const bool folder = cursor->isFolder();
        EXPECT_EQ(folder, c->folder);
        EXPECT_EQ(cursor->isFile(), !c->folder);
        // Folders get a trailing slash, including a link to one, and a link keeps its own name in
        // the URI instead of its target's.
        EXPECT_EQ(cursor->getURI()->toString().toStdString(),
                  uriOf(path(std::string("kinds/") + c->name) + (c->folder ? "/" : ""))->toString().toStdString());
        P<IFileObject> object = m_fs->getFileObject(*cursor->getURI());
        EXPECT_EQ(cursor->getSize(), c->size);
        EXPECT_EQ(cursor->getSize(), object->getSize());
        EXPECT_EQ(cursor->getAttributes(), c->attributes);
        EXPECT_EQ(cursor->getAttributes(), object->getAttributes());
        EXPECT_EQ(cursor->getModificationTime(), object->getModificationTime());
        // Following a dangling link reads it, which sets the access time a stat of it gives.
        if (name != "dangling") { EXPECT_EQ(cursor->getAccessTime(), object->getAccessTime()); }
        EXPECT_EQ(cursor->getCreationTime(), object->getCreationTime());
        // From 1900 to 2020 there are 43829 days (120 * 365 + 29 leap days), and 43829 * 86400 =
        // 3786825600 seconds. A time counted from 1970 would be too small to pass.
        EXPECT_GT(cursor->getModificationTime(), int64_t(3786825600) * 1000000);
        if (folder) {
            // Opened from the open folder; the child lists everything, whatever the parent's pattern.
            std::set<std::string> inside;
            P<IFileObjectCursor> child = cursor->openFolder();
            while (child->moveNext()) inside.insert(child->getURI()->toString().toStdString());
            std::set<std::string> expected;
            // For link-to-folder the expected child lies under the link's own path. The locked
            // folder can still be listed but was left empty, so nothing is expected of it.
            if (name != "locked") expected.insert(uriOf(path("kinds/" + name + "/inner/"))->toString().toStdString());
            EXPECT_EQ(inside, expected);
        }
    }
    EXPECT_EQ(seen.size(), std::size(cases));
    for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name;
    ::chmod(path("kinds/locked").c_str(), 0755);
}

// An entry that goes away once the walk has reached it keeps its name and kind; nothing fails.
TEST_F(FileSystemTest, CursorEntryRemovedAfterTheWalkReachedItKeepsItsKind) {
    fs::create_directories(path("gone/sub"));
    writeFile(path("gone/file.jpg"), "12345");
    P<IFileObjectCursor> cursor = m_fs->createCursor(*uriOf(path("gone/")), String::makeEmpty());
    int entries = 0;
    while (cursor->moveNext()) {
        ++entries;
        const std::string name = cursor->getName().toStdString();
        const bool folder = name == "sub";
        // Removed before the first question about its kind, so the answers below must come from
        // what the walk already knew.
        fs::remove(path("gone/" + name));
        EXPECT_EQ(cursor->isFolder(), folder) << name;
        EXPECT_EQ(cursor->isFile(), !folder) << name;
        // The size may have been noted before the removal or not be known any more, so the test
        // asks only that it is not negative.
        EXPECT_GE(cursor->getSize(), 0) << name;
        EXPECT_EQ(cursor->getName().toStdString(), name);
        if (folder) { EXPECT_FALSE(cursor->openFolder()->moveNext()); }
    }
    EXPECT_EQ(entries, 2);
}

TEST_F(FileSystemTest, FileObjectsDescribeFilesAndFolders) {
    writeFile(path("f.txt"), "abc");
    P<IFileObject> file = m_fs->getFileObject(*uriOf(path("f.txt")));
    EXPECT_TRUE(file->isFile());
    EXPECT_FALSE(file->isFolder());
    EXPECT_EQ(file->getSize(), 3);
    EXPECT_EQ(file->getName(), String("f.txt"));
    // Microseconds since 1900: the file was written after 2020 (3786825600 s after 1900).
    EXPECT_GT(file->getModificationTime(), int64_t(3786825600) * 1000000);
    EXPECT_EQ(file->getAttributes(), 0);
    file->setAttributes(IFileObject::kReadOnly);
    // A new object is asked because the old one might repeat a remembered value; only a change on
    // disk shows up here.
    EXPECT_EQ(m_fs->getFileObject(*uriOf(path("f.txt")))->getAttributes(), IFileObject::kReadOnly);
    file->setAttributes(0);
    EXPECT_EQ(m_fs->getFileObject(*uriOf(path("f.txt")))->getAttributes(), 0);

    P<IFileObject> folder = m_fs->getFileObject(*uriOf(m_dir + "/"));
    EXPECT_TRUE(folder->isFolder());
    EXPECT_TRUE(folder->isExpandable());
    EXPECT_EQ(folder->getName().toStdString(), fs::path(m_dir).filename().native());
    EXPECT_THROW(m_fs->getFileObject(*uriOf(path("missing"))), CFileNotFoundError);

    P<IFileObject> desktop = m_fs->getFileObject(*win32::getDesktopURI());
    EXPECT_TRUE(desktop->isFolder());
    // The desktop is no folder on disk and has no size to give, hence -1 where a real folder
    // reports 0.
    EXPECT_EQ(desktop->getSize(), -1);
    EXPECT_TRUE(m_fs->isVirtualURI(*win32::getDesktopURI()));
    EXPECT_FALSE(m_fs->isVirtualURI(*uriOf(path("f.txt"))));
}

TEST_F(FileSystemTest, PathURIsRunFromTheDesktopDownToTheItem) {
    P<IConstEnum> uris = m_fs->getPathURIs(*uriOf("/usr/share/doc"));
    std::vector<std::string> texts;
    while (uris->hasMore()) texts.push_back(castTo<IURI>(const_cast<IBase*>(uris->nextConst().get()))->toString().toStdString());
    // The desktop comes first and the folders above the item end in a slash, while the item keeps
    // the form in which it was given.
    EXPECT_EQ(texts, (std::vector<std::string>{"shellid:/", "file:///", "file:///usr/", "file:///usr/share/",
                                               "file:///usr/share/doc"}));
}

TEST_F(FileSystemTest, DesktopShowsTheXdgFoldersThatExist) {
    fs::create_directories(testHome() + "/Pictures");
    fs::create_directories(testHome() + "/Music");
    std::set<std::string> names;
    P<IFileObjectCursor> cursor = m_fs->createBrowseCursor(*win32::getDesktopURI());
    while (cursor->moveNext()) names.insert(cursor->getURI()->toString().toStdString());
    EXPECT_TRUE(names.count(uriOf(testHome() + "/Pictures/")->toString().toStdString()));
    EXPECT_TRUE(names.count(uriOf(testHome() + "/Music/")->toString().toStdString()));
    // No test here makes a Videos folder in the private home, so its absence shows that the list
    // holds only folders that exist.
    EXPECT_FALSE(names.count(uriOf(testHome() + "/Videos/")->toString().toStdString()));
    // The root of the file system stands under Computer.
    EXPECT_TRUE(names.count("shellid:/01636f6d7075746572/"));
}

TEST_F(FileSystemTest, VolumesOfPathsAndIds) {
    P<IFileSystemVolume> root = m_fs->getVolume(*uriOf("/"));
    // The id of a volume is "osfs:" followed by its mount point, here the root.
    EXPECT_EQ(root->getID(), String("osfs:/"));
    EXPECT_GT(root->getTotalSize(), 0);
    // Zero is allowed, as a full disk is a valid answer.
    EXPECT_GE(m_fs->getFreeSpace(*uriOf(m_dir + "/")), 0);
    EXPECT_EQ(m_fs->getVolumeByID(String("osfs:/"))->getID(), root->getID());
    EXPECT_THROW(m_fs->getVolumeByID(String("C:\\")), CInvalidVolumeIDError);
    EXPECT_TRUE(m_fs->supportsVolumeID(String("osfs:/")));
    EXPECT_FALSE(m_fs->supportsVolumeID(String("fav:x")));
    EXPECT_EQ(root->getMountPointName(*uriOf(m_dir + "/")).isNull(), false);
}

// Keeps additions and removals in one list, marked "+" and "-", so that their order can be checked
// as well.
class CVolumeRecorder : public CObject, public virtual IFileSystemVolumeListener {
public:
    void volumeAdded(IFileSystem*, IFileSystemVolume* v) override { events.push_back("+" + v->getID().toStdString()); }
    void volumeRemoved(IFileSystem*, IFileSystemVolume* v) override { events.push_back("-" + v->getID().toStdString()); }
    std::vector<std::string> events;
};

TEST_F(FileSystemTest, MountTableChangesReachTheListeners) {
    std::string table = path("mountinfo");
    const std::string rootLine = "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n";
    // The mount table writes a space as the octal code \040 (decimal 32), so the volume's id has
    // to read "My Stick" again.
    const std::string stickLine = "90 28 8:17 / /media/u/My\\040Stick rw - vfat /dev/sdb1 rw\n";
    const std::string procLine = "22 28 0:21 / /proc rw - proc proc rw\n";
    writeFile(table, rootLine + procLine);
    // Reads the given file in place of the system's mount table, so the test decides what is
    // mounted.
    P<win32::CFileSystem> watched = create<win32::CFileSystem>(table);
    P<CVolumeRecorder> recorder = create<CVolumeRecorder>();
    watched->addFrailVolumeListener(recorder.get());
    writeFile(table, rootLine + procLine + stickLine);
    // Compares the table with the last known one at once, so the test does not depend on a notice
    // from the system.
    watched->checkMounts();
    // This drops the proc line together with the stick's, yet only the stick is reported: proc
    // does not count as a volume.
    writeFile(table, rootLine);
    watched->checkMounts();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"+osfs:/media/u/My Stick/", "-osfs:/media/u/My Stick/"}));
    // The recorder was declared after the file system and so its local reference goes first;
    // taking it off the list keeps the file system from holding on to it.
    watched->removeVolumeListener(recorder.get());
}

}  // namespace
