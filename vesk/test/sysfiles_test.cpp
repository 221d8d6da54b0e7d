// The system's file and folder operations on a scratch tree with its own home, XDG folders and trash.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/FileSystem.h"
#include "vesk/JsonValueStore.h"
#include "vesk/MemoryStream.h"
#include "vesk/StreamManager.h"
#include "vesk/win32/System.h"
#include "vesk/win32/SystemFiles.h"

using namespace vesk;
using namespace vesk::win32;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string. A comparison with text that is not empty
// therefore also proves that the file exists.
std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// The stream is a temporary, closed at the end of the statement, so the text is in the file before
// the next line runs. Existing content is replaced.
void writeText(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

// Gives the tests a CSystem, a shared home and a scratch folder of their own. The home lives as
// long as the suite, while root is made and removed around each test.
class SystemFiles : public ::testing::Test {
protected:
    // GLib reads the data folder once per process, so the home and its trash serve the whole suite.
    static void SetUpTestSuite() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk_sysfiles_XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        // Assigned after mkdtemp has put the real name into pattern; the home and trash paths are
        // all built from it.
        suite = pattern;
        fs::create_directories(suite / "home" / ".config");
        // The variables belong to the whole process and are set before SetUp creates the first
        // CSystem of this suite, so the user's real home and trash are left out of the tests.
        setenv("HOME", (suite / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (suite / "home" / ".config").c_str(), 1);
        setenv("XDG_DATA_HOME", (suite / "home" / ".local" / "share").c_str(), 1);
    }
    static void TearDownTestSuite() { fs::remove_all(suite); }
    void SetUp() override {
        // The running test's name makes the folder distinct, so files of the same name in two
        // tests do not meet.
        root = suite / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(root);
        system = create<CSystem>();
    }
    // The system is released before its files go. The user-dirs.dirs file lies in the shared home
    // and outlives root, so it is removed here; otherwise one test's music folder would carry over
    // into the next.
    void TearDown() override {
        system = nullptr;
        fs::remove_all(root);
        fs::remove(suite / "home" / ".config" / "user-dirs.dirs");
    }
    fs::path home() const { return suite / "home"; }
    // The trash is shared by the suite and is not emptied between tests. Tests that look for a
    // file in it by name need names that no other test puts there.
    fs::path trash() const { return suite / "home" / ".local" / "share" / "Trash" / "files"; }

    static inline fs::path suite;
    P<IURI> uri(const fs::path& p) { return vesk::uriFromPath(String::fromStdString(p.string())); }
    // The slash at the end is what makes the URI name a folder; uri() leaves it out, and some
    // tests pass a folder in that form on purpose.
    P<IURI> folder(const fs::path& p) { return vesk::uriFromPath(String::fromStdString(p.string() + "/")); }

    fs::path root;
    P<CSystem> system;
};

}  // namespace

TEST(SystemNames, ValidFileNamesAndPaths) {
    P<CSystem> system = create<CSystem>();
    // With a replacement, a forbidden character becomes that text; without one it becomes a
    // percent escape of its code, so ':' gives %3A and '*' gives %2A. Slashes and tabs count as
    // forbidden in a file name, letters such as 'ü' do not, and spaces at both ends are cut off.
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
    // Slashes stay here, unlike in a file name. The drive flag spares the colon after a leading
    // drive letter, also behind a first slash, but no later one: C:/x:y becomes C:/x_y.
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
    // The value contains shell syntax on purpose. It must come out exactly as it is, which shows
    // that no command is run and that the inserted text is not expanded again.
    setenv("VESK_TEST_VALUE", "v;$(echo x)", 1);
    // Removes a value the test program may have inherited, so the name is certain to be unknown.
    // An unknown name stays as written, percent signs included.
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
    // This file covers the music folder alone, and its $HOME has to be expanded. The test creates
    // none of the folders it asks for, so the answers do not depend on their existence.
    writeText(home() / ".config" / "user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n");
    EXPECT_EQ(system->getUserFolder(1)->toString(), folder(home() / "Tunes")->toString());
    EXPECT_EQ(system->getUserFolder(3)->toString(), folder(home() / "Pictures")->toString());
    // Folders the desktop does not have fall back to the documents folder.
    EXPECT_EQ(system->getUserFolder(8)->toString(), folder(home() / "Documents")->toString());
    // A number as far out as 42 gets the same answer as 8, not an error.
    EXPECT_EQ(system->getUserFolder(42)->toString(), folder(home() / "Documents")->toString());
    EXPECT_TRUE(system->getTempFolder()->isDirectory());
}

TEST_F(SystemFiles, UniqueNamesAndFolderTests) {
    // The folder "new" does not exist yet and is made on the way. createUniqueFolder behaves
    // differently: with a missing parent it raises an error.
    P<IURI> made = system->createUniqueFileName(folder(root / "new").get(), String(u"pre"), String(u".tmp"));
    std::string name = made->getFileName().toStdString();
    EXPECT_TRUE(std::regex_match(name, std::regex("pre[0-9A-F]{8}\\.tmp"))) << name;
    fs::path made_path = system->pathFromURI(made.get(), 0).toStdString();
    // The call does not just invent a name, it creates the empty file, so the name is already
    // taken when the caller gets it.
    EXPECT_TRUE(fs::is_regular_file(made_path));
    EXPECT_EQ(fs::file_size(made_path), 0u);
    P<IURI> dir = system->createUniqueFolder(folder(root).get(), String(u"d"), String());
    EXPECT_TRUE(dir->isDirectory());

    // A folder is recognised by what is on disk, with or without the slash at the end of the URI.
    EXPECT_TRUE(system->isFolder(uri(root).get()));
    EXPECT_TRUE(system->isFolder(folder(root).get()));
    EXPECT_TRUE(system->isFolder(uri("/").get()));
    EXPECT_FALSE(system->isFolder(made.get()));
    EXPECT_FALSE(system->isFolder(uri(root / "missing").get()));
    EXPECT_THROW(system->getFileSize(uri(root / "missing").get()), CFileNotFoundError);
    // An empty URI gives false and no exception.
    EXPECT_FALSE(system->deleteFile(create<CURI>().get()));
}

TEST_F(SystemFiles, MoveFileRefusesOrTrashesTheOldTarget) {
    writeText(root / "a", "new");
    writeText(root / "b", "old");
    // The refused move must leave both files as they were, which the next two lines check.
    EXPECT_THROW(system->moveFile(uri(root / "a").get(), uri(root / "b").get(), false), CFileError);
    EXPECT_EQ(readAll(root / "a"), "new");
    EXPECT_EQ(readAll(root / "b"), "old");
    system->moveFile(uri(root / "a").get(), uri(root / "b").get(), true);
    EXPECT_FALSE(fs::exists(root / "a"));
    EXPECT_EQ(readAll(root / "b"), "new");
    // Overwriting does not destroy the old target: it lies in the trash under its own name, while
    // the new text has taken its place.
    EXPECT_EQ(readAll(trash() / "b"), "old");
}

TEST_F(SystemFiles, FolderIntoItselfIsRefusedAndAReplacedTreeGoesToTheTrash) {
    fs::create_directories(root / "src" / "child");
    writeText(root / "src" / "child" / "f", "keep");
    // The targets are the folder itself, a path below an existing child and a path directly inside
    // it. The last two do not exist, so the refusal must come from comparing paths. Permission to
    // overwrite, passed as true, does not help.
    for (const fs::path& into : {root / "src", root / "src" / "child" / "deeper", root / "src" / "x"})
        EXPECT_THROW(system->moveFolder(folder(root / "src").get(), folder(into).get(), true), CFileError) << into;
    // Read before the real move, to show that the refusals have neither moved the tree nor sent it
    // to the trash.
    EXPECT_EQ(readAll(root / "src" / "child" / "f"), "keep");

    fs::create_directories(root / "dst");
    writeText(root / "dst" / "old", "old tree");
    EXPECT_THROW(system->moveFolder(folder(root / "src").get(), folder(root / "dst").get(), false), CFileError);
    system->moveFolder(folder(root / "src").get(), folder(root / "dst").get(), true);
    // The old tree is replaced and not merged: the content of src lies directly in dst, and the
    // former file went to the trash together with its folder.
    EXPECT_EQ(readAll(root / "dst" / "child" / "f"), "keep");
    EXPECT_EQ(readAll(trash() / "dst" / "old"), "old tree");
}

namespace {
class CCancelAfter : public CObject, public virtual ICopyLocalProgessListener {
public:
    // Returning false cancels. A report of zero bytes is let through, so the copy is stopped at
    // the first report after data has been moved, whatever the size of a step.
    bool progress(int64_t done, int64_t) override { return done == 0; }
    bool localCopyProgress(const String&, int64_t, int64_t) override { return false; }
};
}  // namespace

// Three ways to fail are tried on the same target: cancelled on the way, no source, and no
// permission to overwrite. The last copy then shows that none of them blocks a good one.
TEST_F(SystemFiles, CopyNeverEmptiesTheTargetOnFailure) {
    writeText(root / "big", std::string(200000, 'x'));
    writeText(root / "target", "precious");
    P<CCancelAfter> cancel = create<CCancelAfter>();
    EXPECT_THROW(system->copyFile(uri(root / "big").get(), uri(root / "target").get(), true, cancel.get()),
                 CAbortedError);
    // The overwrite was allowed, so the old text survives because the target is left alone until
    // the new data is complete.
    EXPECT_EQ(readAll(root / "target"), "precious");
    EXPECT_THROW(system->copyFile(uri(root / "missing").get(), uri(root / "target").get(), true), CFileNotFoundError);
    EXPECT_THROW(system->copyFile(uri(root / "big").get(), uri(root / "target").get(), false), CFileError);
    EXPECT_EQ(readAll(root / "target"), "precious");
    system->copyFile(uri(root / "big").get(), uri(root / "target").get(), true);
    EXPECT_EQ(fs::file_size(root / "target"), 200000u);
    // Data still being copied is expected under a name containing ".part". Neither the cancelled
    // copy nor the finished one may leave such a file in the folder.
    int leftovers = 0;
    for (auto& e : fs::directory_iterator(root))
        if (e.path().filename().string().find(".part") != std::string::npos) ++leftovers;
    EXPECT_EQ(leftovers, 0);
}

TEST_F(SystemFiles, LocalCopyOfALocalFileAndRebase) {
    writeText(root / "f.txt", "x");
    // A file that is already local needs no copy: the answer is its own URI, and the folder for
    // copies is not even created.
    P<IURI> copy = system->makeLocalCopy(folder(root / "copies").get(), uri(root / "f.txt").get(), nullptr);
    EXPECT_EQ(copy->toString(), uri(root / "f.txt")->toString());
    EXPECT_FALSE(fs::exists(root / "copies"));

    // The part behind the old base, a/b.txt, is put behind the new base.
    P<IURI> rebased = system->rebaseURI(create<CURI>(String(u"file:///old/a/b.txt")).get(),
                                        create<CURI>(String(u"file:///old/")).get(),
                                        create<CURI>(String(u"file:///new/")).get());
    ASSERT_TRUE(rebased);
    EXPECT_EQ(rebased->toString(), String(u"file:///new/a/b.txt"));
    // Without an old base there is nothing to cut off, and the answer is null.
    EXPECT_FALSE(system->rebaseURI(create<CURI>(String(u"file:///a")).get(), nullptr,
                                   create<CURI>(String(u"file:///new/")).get()));
}

namespace {

// A file system of its own scheme ("memfs") over a map, writing down what it was asked.
class CMemoryFileObject : public CObject, public virtual IFileObject {
public:
    // The name is handed in separately from the URI, so an object can carry a display name that
    // does not occur in its address. Times and attributes are fixed at 0, and setting them does
    // nothing.
    CMemoryFileObject(const std::string& name, bool folder, int64_t size) : m_name(name), m_folder(folder), m_size(size) {}
    bool isContainer() override { return m_folder; }
    bool isFile() override { return !m_folder; }
    bool isFolder() override { return m_folder; }
    bool isBrowsable() override { return m_folder; }
    bool isExpandable() override { return m_folder; }
    String getName() override { return String::fromStdString(m_name); }
    int64_t getSize() override { return m_size; }
    int64_t getAccessTime() override { return 0; }
    int64_t getModificationTime() override { return 0; }
    int64_t getCreationTime() override { return 0; }
    void setCreationTime(int64_t) override {}
    int32_t getAttributes() override { return 0; }
    void setAttributes(int32_t) override {}
    P<IURI> getURI() override { return nullptr; }
    P<IURI> getIconURI(bool) override { return nullptr; }
    String getTypeDescription() override { return String(); }

private:
    std::string m_name;
    bool m_folder;
    int64_t m_size;
};

struct MemoryEntry {
    std::string name;  // the display name, which differs from the URI's last segment
    std::string data;
};

// The maps are public, so a test fills them directly and reads the result there. Keys are URI
// paths, and folders carry a slash at the end. Flags such as overwrite are written to the log but
// not acted on, so a test can see exactly what CSystem passed.
class CMemoryFileSystem : public CObject, public virtual IFileSystem {
public:
    // Claiming this one scheme leaves file URIs to the real file system, which the tests use side
    // by side with this one.
    bool supportsURI(const IURI& uri) override { return uri.isScheme(String(u"memfs")); }
    bool supportsVolumeID(const String&) override { return false; }
    P<IFileSystemVolume> getVolume(const IURI&) override { return nullptr; }
    P<IFileSystemVolume> getVolumeByID(const String& id) override { throw CInvalidVolumeIDError(id); }
    P<IConstEnum> getVolumes() override { return createConstArray()->getConstEnum(); }
    void addFrailVolumeListener(IFileSystemVolumeListener*) override {}
    void addVolumeListener(IFileSystemVolumeListener*) override {}
    void removeVolumeListener(IFileSystemVolumeListener*) override {}
    int64_t getFreeSpace(const IURI&) override { return 0; }
    P<IConstEnum> getRootURIs() override { return createConstArray()->getConstEnum(); }
    P<IConstEnum> getPathURIs(const IURI&) override { return nullptr; }
    P<IFileObjectCursor> createCursor(const IURI&, const String&) override { return nullptr; }
    P<IFileObjectCursor> createBrowseCursor(const IURI&) override { return nullptr; }
    bool isVirtualURI(const IURI&) override { return true; }
    // Folders are looked up first, so a path entered in both would count as a folder. Null means
    // that nothing is there; CSystem answers false to fileExists then and raises
    // CFileNotFoundError from getFileSize.
    P<IFileObject> getFileObject(const IURI& uri) override {
        std::string path = uri.getPath().toStdString();
        if (folders.count(path)) return adopt<IFileObject>(new CMemoryFileObject(path, true, 0));
        auto found = files.find(path);
        if (found == files.end()) return nullptr;
        return adopt<IFileObject>(new CMemoryFileObject(found->second.name, false, int64_t(found->second.data.size())));
    }
    P<IURI> getIconURI() override { return nullptr; }
    P<IBase> getAuxiliaryObject(const IURI&) override { return nullptr; }
    P<IFileInformation> getFileInformation(const IURI&) override { return nullptr; }
    void copyFile(const IURI& source, const IURI& target, bool overwrite, ICopyLocalProgessListener*) override {
        note("copy", target, overwrite);
        // The right side is evaluated first, so a missing source throws from at() before
        // operator[] can create an empty target. An existing target is replaced whatever overwrite
        // says.
        files[target.getPath().toStdString()] = files.at(source.getPath().toStdString());
    }
    // The entry is erased even when the recycle bin was asked for, and the result tells whether
    // there was one.
    bool deleteFile(const IURI& uri, bool toRecycleBin) override {
        note("deleteFile", uri, toRecycleBin);
        return files.erase(uri.getPath().toStdString()) > 0;
    }
    // Nothing is removed from folders, so a test can delete the same folder several times and
    // compare the log entries.
    bool deleteFolder(const IURI& uri, bool toRecycleBin) override { return note("deleteFolder", uri, toRecycleBin); }
    bool deleteFolderRecursive(const IURI& uri, bool toRecycleBin) override {
        return note("deleteFolderRecursive", uri, toRecycleBin);
    }
    // Inserting into a set accepts an existing folder, so this succeeds with either value of
    // acceptExisting; the log shows which one arrived.
    bool createFolder(const IURI& uri, bool acceptExisting) override {
        note("createFolder", uri, acceptExisting);
        folders.insert(uri.getPath().toStdString());
        return true;
    }

    // Returns true so that callers with nothing else to do can return it directly. An entry reads
    // "deleteFile /c.txt false".
    bool note(const char* what, const IURI& uri, bool flag) {
        log.push_back(std::string(what) + " " + uri.getPath().toStdString() + (flag ? " true" : " false"));
        return true;
    }

    std::map<std::string, MemoryEntry> files;
    std::set<std::string> folders;
    std::vector<std::string> log;
};

// Opens the memory file system's files for reading; "/locked" paths fail to open.
class CMemoryStreamFactory : public CStreamFactoryBase {
public:
    // The pointer does not own the file system. The fixture holds both and takes the factory out
    // of the stream manager first.
    explicit CMemoryStreamFactory(CMemoryFileSystem* fileSystem) : m_fs(fileSystem) {}
    P<IInStream> tryOpenInStream(const IURI& uri, int32_t) override {
        // Null says that this factory does not serve the URI, which is different from the
        // exception below for a file that is there but cannot be opened.
        if (!uri.isScheme(String(u"memfs"))) return nullptr;
        std::string path = uri.getPath().toStdString();
        // Checked before the map, so a locked path fails even though it has an entry and the file
        // system reports it as existing.
        if (path.rfind("/locked", 0) == 0) throw CFileAccessDeniedError(&uri);
        auto found = m_fs->files.find(path);
        if (found == m_fs->files.end()) return nullptr;
        P<CMemoryIOStream> stream = create<CMemoryIOStream>();
        stream->write(found->second.data.data(), int32_t(found->second.data.size()));
        // Writing leaves the position at the end, so without this the reader would find no data.
        stream->seek(0);
        return stream;
    }
    P<IResetableInStream> tryOpenResetableInStream(const IURI&, int32_t) override { return nullptr; }
    P<ISeekableInStream> tryOpenSeekableInStream(const IURI&, int32_t) override { return nullptr; }
    P<IOutStream> tryOpenOutStream(const IURI&, int32_t, int32_t, bool) override { return nullptr; }
    P<IResetableOutStream> tryOpenResetableOutStream(const IURI&, int32_t, int32_t, bool) override { return nullptr; }
    P<ISeekableOutStream> tryOpenSeekableOutStream(const IURI&, int32_t, int32_t, bool) override { return nullptr; }
    P<IIOStream> tryOpenIOStream(const IURI&, int32_t, int32_t, bool) override { return nullptr; }
    P<IResetableIOStream> tryOpenResetableIOStream(const IURI&, int32_t, int32_t, bool) override { return nullptr; }
    P<ISeekableIOStream> tryOpenSeekableIOStream(const IURI&, int32_t, int32_t, bool) override { return nullptr; }

private:
    CMemoryFileSystem* m_fs;
};

class CNameRecorder : public CObject, public virtual ICopyLocalProgessListener {
public:
    bool progress(int64_t, int64_t) override { return true; }
    // Returning true lets the copy go on. The name is stored on each call, while last and size
    // keep the values of the most recent one, so after the copy they describe its final report.
    bool localCopyProgress(const String& name, int64_t position, int64_t total) override {
        names.push_back(name.toStdString());
        last = position;
        size = total;
        return true;
    }
    std::vector<std::string> names;
    int64_t last = 0, size = 0;
};

class SystemOtherFileSystems : public SystemFiles {
protected:
    // The base part goes first, because it prepares the home and creates the system. The two
    // objects are then entered in global managers, which outlive the test.
    void SetUp() override {
        SystemFiles::SetUp();
        memfs = create<CMemoryFileSystem>();
        streams = create<CMemoryStreamFactory>(memfs.get());
        getGlobal<IFileSystemManager>()->addFileSystem(memfs);
        getGlobal<IStreamManager>()->addStreamFactory(streams);
    }
    void TearDown() override {
        // Without these removals the managers would keep this test's objects, and the next test
        // would meet two file systems for the same scheme. The order is the reverse of SetUp, and
        // the base part comes last.
        getGlobal<IStreamManager>()->removeStreamFactory(streams);
        getGlobal<IFileSystemManager>()->removeFileSystem(memfs);
        SystemFiles::TearDown();
    }
    // The text starts with a slash and becomes the URI's path, so the same text serves as key in
    // the maps: mem("/a.txt") finds files["/a.txt"].
    P<IURI> mem(const char* text) { return create<CURI>(String::fromStdString(std::string("memfs:") + text)); }

    P<CMemoryFileSystem> memfs;
    P<CMemoryStreamFactory> streams;
};

}  // namespace

TEST_F(SystemOtherFileSystems, OperationsOnOtherSchemesGoToTheirFileSystem) {
    memfs->files["/a.txt"] = {"a.txt", "abc"};
    memfs->folders.insert("/dir/");
    EXPECT_TRUE(system->fileExists(mem("/a.txt").get()));
    EXPECT_FALSE(system->fileExists(mem("/none.txt").get()));
    EXPECT_TRUE(system->isFolder(mem("/dir/").get()));
    EXPECT_FALSE(system->isFolder(mem("/a.txt").get()));
    EXPECT_EQ(system->getFileSize(mem("/a.txt").get()), 3u);
    EXPECT_THROW(system->getFileSize(mem("/none.txt").get()), CFileNotFoundError);

    system->copyFile(mem("/a.txt").get(), mem("/b.txt").get(), true);
    EXPECT_EQ(memfs->files.at("/b.txt").data, "abc");
    // The file system has no operation for moving, so a move arrives as a copy and a deletion of
    // the source. Both halves are checked below.
    system->moveFile(mem("/b.txt").get(), mem("/c.txt").get(), false);
    EXPECT_EQ(memfs->files.count("/b.txt"), 0u);
    EXPECT_EQ(memfs->files.at("/c.txt").data, "abc");

    // The copy and the move have written entries of their own; from here the log holds the calls
    // below and nothing else.
    memfs->log.clear();
    EXPECT_TRUE(system->deleteFile(mem("/c.txt").get()));
    // Recycling and deleting reach the same method and differ in the flag: true stands for the
    // recycle bin.
    system->recycleFile(mem("/a.txt").get());
    system->deleteFolder(mem("/dir/").get());
    system->recycleFolder(mem("/dir/").get());
    system->deleteFolderTree(mem("/dir/").get());
    // The flag changes its sense on the way. Here true means that an existing folder is an error,
    // while the file system is asked whether it accepts one, so true arrives as false.
    system->createFolder(mem("/new/").get(), true);
    system->createFolder(mem("/new/").get(), false);
    const std::vector<std::string> expected = {
        "deleteFile /c.txt false",           "deleteFile /a.txt true",         "deleteFolder /dir/ false",
        "deleteFolder /dir/ true",           "deleteFolderRecursive /dir/ false",
        "createFolder /new/ false",  // fail when it exists: existing folders not accepted
        "createFolder /new/ true",
    };
    EXPECT_EQ(memfs->log, expected);
    // A missing source URI is refused as a bad argument, before there is a scheme by which to
    // choose a file system.
    EXPECT_THROW(system->copyFile(nullptr, mem("/x").get(), true), CInvalidArgError);
}

TEST_F(SystemOtherFileSystems, LocalCopiesTakeTheFileObjectsNameAndNeverOverwrite) {
    // The address ends in 17, but the file object calls itself something else. The copy takes that
    // name, and its colon, which is not valid in a file name, becomes an underscore.
    memfs->files["/id/17"] = {"Holiday: day 1.tar.gz", std::string(150000, 'p')};
    P<CNameRecorder> recorder = create<CNameRecorder>();
    P<IURI> first = system->makeLocalCopy(folder(root / "copies").get(), mem("/id/17").get(), recorder.get());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->toString(), uri(root / "copies" / "Holiday_ day 1.tar.gz")->toString());
    EXPECT_EQ(readAll(root / "copies" / "Holiday_ day 1.tar.gz"), std::string(150000, 'p'));
    // front() on an empty vector is undefined, so the test stops here if no report came in.
    ASSERT_FALSE(recorder->names.empty());
    EXPECT_EQ(recorder->names.front(), "Holiday_ day 1.tar.gz");
    // The last report must reach the full size, so a listener can tell that the copy is complete.
    EXPECT_EQ(recorder->last, 150000);
    EXPECT_EQ(recorder->size, 150000);

    // New content under the same display name leads to the same target name, which is taken by
    // now.
    memfs->files["/id/17"].data = "second";
    P<IURI> second = system->makeLocalCopy(folder(root / "copies").get(), mem("/id/17").get(), nullptr);
    ASSERT_TRUE(second);
    std::string name = second->getFileName().toStdString();
    // The taken name is avoided by a dash and up to five digits before the last extension. The
    // digits are not known in advance, hence the pattern.
    EXPECT_TRUE(std::regex_match(name, std::regex("Holiday_ day 1-[0-9]{1,5}\\.gz"))) << name;
    EXPECT_EQ(readAll(system->pathFromURI(second.get(), 0).toStdString()), "second");
    // The first copy still has its old content, so the second one has not been written over it.
    EXPECT_EQ(readAll(root / "copies" / "Holiday_ day 1.tar.gz"), std::string(150000, 'p'));

    // An address that the file system does not know gives null, in contrast to the locked file
    // below, which raises an error.
    EXPECT_FALSE(system->makeLocalCopy(folder(root / "copies").get(), mem("/id/none").get(), nullptr));
    memfs->files["/locked/1"] = {"locked.txt", "x"};
    try {
        system->makeLocalCopy(folder(root / "copies").get(), mem("/locked/1").get(), nullptr);
        ADD_FAILURE() << "no error";
    } catch (const CError& e) {
        EXPECT_STREQ(e.what(), "could not open in stream for local filecopy: uri: memfs:/locked/1");
    }
    // The source is opened before a target comes into being, or the target is cleared away again;
    // either way no empty file may remain.
    EXPECT_FALSE(fs::exists(root / "copies" / "locked.txt"));
}

TEST_F(SystemFiles, SystemErrorsCarryTheSystemsText) {
    try {
        // Neither "missing" nor "parent" exists, and the call does not create them, so the system
        // reports ENOENT, which is raised as the more precise CFileNotFoundError.
        system->createUniqueFolder(folder(root / "missing" / "parent").get(), String(u"d"), String());
        ADD_FAILURE() << "no error";
    } catch (const CFileNotFoundError& e) {
        // The expected text is built with strerror, since the wording comes from the C library and
        // may depend on the locale.
        EXPECT_EQ(std::string(e.what()), "Error creating unique folder name. " + std::string(std::strerror(ENOENT)));
    }
    writeText(root / "plain", "x");
    // false accepts an existing folder, but what stands at this path is a plain file, so the call
    // still fails.
    EXPECT_THROW(system->createFolder(folder(root / "plain").get(), false), CFileError);
    system->createFolder(folder(root / "made").get(), false);
    try {
        // The folder was made just above, and true asks for an error in that case. The text names
        // the URI with its slash at the end and adds the system's words for EEXIST.
        system->createFolder(folder(root / "made").get(), true);
        ADD_FAILURE() << "no error";
    } catch (const CFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Error creating the folder '" + folder(root / "made")->toString().toStdString() +
                                             "' (" + std::strerror(EEXIST) + ").");
    }
}

TEST_F(SystemOtherFileSystems, JsonStoresReadFilesOfOtherFileSystems) {
    memfs->files["/settings.json"] = {"settings.json", "{\"name\": \"Ann\"}"};
    // The pointer returned by mem is a temporary that lives until the end of this statement, so
    // the reference is good while the store is being built. The store gets its text through the
    // stream factory, as no such file exists on disk.
    P<CJsonValueStore> store = create<CJsonValueStore>(*mem("/settings.json"), kValueStoreRead);
    EXPECT_EQ(store->getString(String(u"name"), String(u"none")), String(u"Ann"));
    P<CJsonValueStore> missing = create<CJsonValueStore>(*mem("/other.json"), kValueStoreRead);
    // A missing file raises no error when the store is opened for reading. The store is simply
    // empty, and the lookup returns the default passed in.
    EXPECT_EQ(missing->getString(String(u"name"), String(u"none")), String(u"none"));
}
