// The file system manager: routing between file systems, volume listeners, stream copies and moves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "vesk/Exception.h"
#include "vesk/FileSystemManager.h"
#include "vesk/win32/FileSystem.h"

#include "test_support.h"

using namespace vesk;
using vesk::test::readAll;
using vesk::test::TestHome;
using vesk::test::uriOf;
using vesk::test::writeFile;
namespace fs = std::filesystem;

namespace {

// Trash and home of the test's own; set before anything reads them.
const std::string& testHome() {
    static const TestHome home("/tmp/vesk_fsm_test.XXXXXX", /*configHome=*/false);
    return home.path();
}
const std::string& kHomeAtStart = testHome();
P<IURI> parse(const char* text) { return create<CURI>(String(text)); }

class CNamedVolume : public CObject, public virtual IFileSystemVolume {
public:
    explicit CNamedVolume(const std::string& id) : m_id(id) {}
    String getID() const override { return String::fromStdString(m_id); }
    String getLabel() const override { return String::makeEmpty(); }
    P<IConstEnum> getMountURIs() const override { return createConstArray()->getConstEnum(); }
    int64_t getTotalSize() const override { return 0; }
    String getDeviceName() const override { return String::makeEmpty(); }
    String getMountPointName(const IURI&) const override { return String(); }

private:
    std::string m_id;
};

class CNamedObject : public CObject, public virtual IFileObject {
public:
    CNamedObject(const std::string& owner, bool folder) : m_owner(owner), m_folder(folder) {}
    bool isContainer() override { return m_folder; }
    bool isFile() override { return !m_folder; }
    bool isFolder() override { return m_folder; }
    bool isBrowsable() override { return m_folder; }
    bool isExpandable() override { return m_folder; }
    String getName() override { return String::fromStdString(m_owner); }
    int64_t getSize() override { return 42; }
    int64_t getAccessTime() override { return 2999; }
    int64_t getModificationTime() override { return 3999; }
    int64_t getCreationTime() override { return 1999; }
    void setCreationTime(int64_t) override {}
    int32_t getAttributes() override { return 0; }
    void setAttributes(int32_t) override {}
    P<IURI> getURI() override { return nullptr; }
    P<IURI> getIconURI(bool) override { return nullptr; }
    String getTypeDescription() override { return String(); }

private:
    std::string m_owner;
    bool m_folder;
};

// Serves one scheme, names itself in every answer and writes down what it was asked.
class CFakeFileSystem : public CObject, public virtual IFileSystem {
public:
    CFakeFileSystem(const char* scheme, const char* name) : m_scheme(scheme), m_name(name) {}

    bool supportsURI(const IURI& uri) override { return uri.isScheme(m_scheme.c_str()); }
    bool supportsVolumeID(const String& id) override { return id->startsWith(m_name.c_str(), 0); }
    P<IFileSystemVolume> getVolume(const IURI&) override { return adopt<IFileSystemVolume>(new CNamedVolume(m_name)); }
    P<IFileSystemVolume> getVolumeByID(const String&) override { return getVolume(*parse("x:")); }
    P<IConstEnum> getVolumes() override {
        P<IConstArray> volumes = createConstArray();
        for (const char* suffix : {"-1", "-2"})
            volumes->add(adopt<IFileSystemVolume>(new CNamedVolume(m_name + suffix)).get());
        return volumes->getConstEnum();
    }
    void addFrailVolumeListener(IFileSystemVolumeListener* l) override {
        log.push_back("addFrail");
        listener = l;
    }
    void addVolumeListener(IFileSystemVolumeListener*) override { log.push_back("add"); }
    void removeVolumeListener(IFileSystemVolumeListener*) override {
        log.push_back("remove");
        listener = nullptr;
    }
    int64_t getFreeSpace(const IURI&) override { return 7; }
    P<IConstEnum> getRootURIs() override { return createConstArray()->getConstEnum(); }
    P<IConstEnum> getPathURIs(const IURI&) override { return nullptr; }
    P<IFileObjectCursor> createCursor(const IURI&, const String&) override { return nullptr; }
    P<IFileObjectCursor> createBrowseCursor(const IURI&) override { return nullptr; }
    bool isVirtualURI(const IURI&) override { return m_name == "first"; }
    P<IFileObject> getFileObject(const IURI& uri) override {
        if (uri.getPath() == String("/missing")) return nullptr;
        return adopt<IFileObject>(new CNamedObject(m_name, uri.isDirectory() || uri.getPath() == String("/folder")));
    }
    P<IURI> getIconURI() override { return nullptr; }
    P<IBase> getAuxiliaryObject(const IURI&) override { return nullptr; }
    P<IFileInformation> getFileInformation(const IURI&) override {
        log.push_back("info");
        return nullptr;
    }
    void copyFile(const IURI& s, const IURI& t, bool o, ICopyLocalProgessListener* l) override {
        log.push_back("copy");
        if (!ownCopy) IFileSystem::copyFile(s, t, o, l);
    }
    bool deleteFile(const IURI&, bool) override {
        log.push_back("deleteFile");
        return true;
    }
    bool deleteFolder(const IURI&, bool) override {
        log.push_back("deleteFolder");
        return true;
    }
    bool deleteFolderRecursive(const IURI&, bool) override {
        log.push_back("deleteTree");
        return true;
    }
    bool createFolder(const IURI&, bool) override {
        log.push_back("createFolder");
        return true;
    }

    std::vector<std::string> log;
    IFileSystemVolumeListener* listener = nullptr;
    bool ownCopy = false;

private:
    std::string m_scheme;
    std::string m_name;
};

class CVolumeLog : public CObject, public virtual IFileSystemVolumeListener {
public:
    CVolumeLog(std::vector<std::string>& out, const char* name) : m_out(out), m_name(name) {}
    void volumeAdded(IFileSystem* fs, IFileSystemVolume* v) override {
        m_out.push_back(m_name + "+" + v->getID().toStdString());
        lastFileSystem = fs;
    }
    void volumeRemoved(IFileSystem*, IFileSystemVolume* v) override { m_out.push_back(m_name + "-" + v->getID().toStdString()); }
    IFileSystem* lastFileSystem = nullptr;

private:
    std::vector<std::string>& m_out;
    std::string m_name;
};

struct TwoFileSystems : ::testing::Test {
    void SetUp() override {
        first = create<CFakeFileSystem>("mem", "first");
        second = create<CFakeFileSystem>("mem", "second");
        manager = create<CFileSystemManager>();
        manager->addFileSystem(first);
        manager->addFileSystem(second);
    }
    P<CFakeFileSystem> first, second;
    P<CFileSystemManager> manager;
};

TEST_F(TwoFileSystems, QueriesGoToTheNewestAndChangesToTheOldest) {
    P<IURI> uri = parse("mem:/a");
    EXPECT_EQ(manager->getFileObject(*uri)->getName(), String("second"));
    EXPECT_EQ(manager->getVolume(*uri)->getID(), String("second"));
    manager->createFolder(*parse("mem:/d/"), true);
    manager->deleteFile(*uri, false);
    manager->deleteFolder(*parse("mem:/d/"), false);
    manager->deleteFolderRecursive(*parse("mem:/d/"), false);
    manager->getFileInformation(*uri);
    EXPECT_TRUE(manager->isVirtualURI(*uri));
    EXPECT_EQ(first->log, (std::vector<std::string>{"createFolder", "deleteFile", "deleteFolder", "deleteTree", "info"}));
    EXPECT_TRUE(second->log.empty());

    P<IURI> other = parse("ftp://host/a");
    EXPECT_FALSE(manager->supportsURI(*other));
    EXPECT_THROW(manager->getFileObject(*other), CURITypeNotSupportedError);
    EXPECT_THROW(manager->isVirtualURI(*other), CURITypeNotSupportedError);
    EXPECT_THROW(manager->createFolder(*other, true), CURITypeNotSupportedError);
    EXPECT_FALSE(manager->deleteFile(*other, false));
    EXPECT_THROW(manager->getVolumeByID(String("nobody:1")), CInvalidVolumeIDError);
    EXPECT_EQ(manager->getIconURI(), nullptr);
}

TEST_F(TwoFileSystems, VolumesAreMergedOldestFirst) {
    std::vector<std::string> ids;
    P<IConstEnum> volumes = manager->getVolumes();
    while (volumes->hasMore())
        ids.push_back(castTo<IFileSystemVolume>(const_cast<IBase*>(volumes->nextConst().get()))->getID().toStdString());
    EXPECT_EQ(ids, (std::vector<std::string>{"first-1", "first-2", "second-1", "second-2"}));
}

TEST_F(TwoFileSystems, ListenersRegisterTheManagerOnceAndHearItAsTheFileSystem) {
    std::vector<std::string> heard;
    P<CVolumeLog> a = create<CVolumeLog>(heard, "a"), b = create<CVolumeLog>(heard, "b");
    manager->addVolumeListener(a.get());
    manager->addFrailVolumeListener(b.get());
    EXPECT_EQ(first->log, std::vector<std::string>{"addFrail"});
    EXPECT_EQ(second->log, std::vector<std::string>{"addFrail"});

    P<CFakeFileSystem> third = create<CFakeFileSystem>("other", "third");
    manager->addFileSystem(third);
    EXPECT_EQ(third->log, std::vector<std::string>{"addFrail"});

    P<CNamedVolume> stick = create<CNamedVolume>("stick");
    ASSERT_NE(second->listener, nullptr);
    second->listener->volumeAdded(second.get(), stick.get());
    EXPECT_EQ(heard, (std::vector<std::string>{"b+stick", "a+stick"}));
    EXPECT_EQ(a->lastFileSystem, static_cast<IFileSystem*>(manager.get()));

    manager->removeVolumeListener(a.get());
    EXPECT_EQ(first->log.size(), 1u);
    manager->removeVolumeListener(b.get());
    EXPECT_EQ(first->log, (std::vector<std::string>{"addFrail", "remove"}));
    EXPECT_EQ(third->log, (std::vector<std::string>{"addFrail", "remove"}));
}

TEST_F(TwoFileSystems, ExistenceSizeAndTimesFollowTheUriForm) {
    EXPECT_TRUE(manager->fileExists(*parse("mem:/a")));
    EXPECT_FALSE(manager->fileExists(*parse("mem:/a/")));
    EXPECT_FALSE(manager->fileExists(*parse("mem:/missing")));
    EXPECT_FALSE(manager->fileExists(*parse("mem:/folder")));
    EXPECT_TRUE(manager->folderExists(*parse("mem:/d/")));
    EXPECT_FALSE(manager->folderExists(*parse("mem:/d")));
    EXPECT_EQ(manager->getFileSize(*parse("mem:/a")), 42);
    EXPECT_THROW(manager->getFileSize(*parse("mem:/folder")), CFileNotFoundError);
    EXPECT_THROW(manager->getFileSize(*parse("mem:/missing")), CFileNotFoundError);
    EXPECT_THROW(manager->getFileSize(*parse("ftp://h/a")), CURITypeNotSupportedError);
    P<IFileTimes> times = manager->getFileTimes(*parse("mem:/a"));
    EXPECT_EQ(times->getCreationTime(), 1);
    EXPECT_EQ(times->getAccessTime(), 2);
    EXPECT_EQ(times->getModificationTime(), 3);
}

TEST_F(TwoFileSystems, AFileSystemsOwnCopyNeverOpensStreams) {
    second->ownCopy = true;
    manager->copyFile(*parse("mem:/a"), *parse("mem:/b"), false, nullptr);
    EXPECT_EQ(second->log, std::vector<std::string>{"copy"});
    EXPECT_TRUE(first->log.empty());
    EXPECT_THROW(manager->copyFile(*parse("mem:/a"), *parse("mem:/b/"), false, nullptr), CInvalidArgError);
}

// The platform's file system without its own copy, so the manager copies through streams.
class CStreamCopyingFileSystem : public win32::CFileSystem {
public:
    void copyFile(const IURI& s, const IURI& t, bool o, ICopyLocalProgessListener* l) override {
        IFileSystem::copyFile(s, t, o, l);
    }
};

class CStopAfter : public CObject, public virtual ICopyLocalProgessListener {
public:
    explicit CStopAfter(int n) : m_left(n) {}
    bool progress(int64_t, int64_t) override { return m_left-- > 0; }

private:
    int m_left;
};

struct OnDisk : ::testing::Test {
    void SetUp() override {
        dir = testHome() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dir);
        manager = create<CFileSystemManager>();
        manager->addFileSystem(adopt<IFileSystem>(new CStreamCopyingFileSystem()));
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string at(const std::string& name) const { return dir + "/" + name; }
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().native());
        return out;
    }
    std::string dir;
    P<CFileSystemManager> manager;
};

TEST_F(OnDisk, StreamCopyRefusesOverwriteAndSelfAndRewritesWhenAsked) {
    writeFile(at("a"), std::string(200000, 'a'));
    writeFile(at("b"), "old");
    try {
        manager->copyFile(*uriOf(at("a")), *uriOf(at("b")), false, nullptr);
        ADD_FAILURE();
    } catch (const CFileError& e) {
        EXPECT_NE(std::string(e.what()).find("The file already exists."), std::string::npos);
    }
    EXPECT_EQ(readAll(at("b")), "old");
    EXPECT_THROW(manager->copyFile(*uriOf(at("a")), *uriOf(at("a")), true, nullptr), CFileError);
    EXPECT_EQ(readAll(at("a")), std::string(200000, 'a'));
    EXPECT_THROW(manager->copyFile(*uriOf(at("missing")), *uriOf(at("b")), true, nullptr), CFileError);
    EXPECT_EQ(readAll(at("b")), "old");

    manager->copyFile(*uriOf(at("a")), *uriOf(at("b")), true, nullptr);
    EXPECT_EQ(readAll(at("b")), std::string(200000, 'a'));
    EXPECT_EQ(names(), (std::set<std::string>{"a", "b"}));
}

TEST_F(OnDisk, StoppedStreamCopyLeavesNoTargetAndKeepsAnOldOne) {
    writeFile(at("a"), std::string(200000, 'a'));
    P<CStopAfter> stop = create<CStopAfter>(0);
    manager->copyFile(*uriOf(at("a")), *uriOf(at("new")), false, stop.get());
    EXPECT_EQ(names(), std::set<std::string>{"a"});
    writeFile(at("old"), "keep me");
    stop = create<CStopAfter>(1);
    manager->copyFile(*uriOf(at("a")), *uriOf(at("old")), true, stop.get());
    EXPECT_EQ(readAll(at("old")), "keep me");
    EXPECT_EQ(names(), (std::set<std::string>{"a", "old"}));
}

TEST_F(OnDisk, MovesRenameAndRefuseToReplaceUnlessAsked) {
    writeFile(at("a"), "A");
    writeFile(at("b"), "B");
    EXPECT_THROW(manager->moveFile(*uriOf(at("a")), *uriOf(at("b")), false), CFileError);
    EXPECT_EQ(readAll(at("b")), "B");
    manager->moveFile(*uriOf(at("a")), *uriOf(at("b")), true);
    EXPECT_EQ(readAll(at("b")), "A");
    EXPECT_FALSE(fs::exists(at("a")));
}

TEST_F(OnDisk, FolderMovesRefuseTheirOwnInsideAndTrashAnOldTarget) {
    fs::create_directories(at("src/inner"));
    writeFile(at("src/inner/f"), "f");
    for (const char* inside : {"src/", "src/inner/", "src/inner/new/"}) {
        SCOPED_TRACE(inside);
        EXPECT_THROW(manager->moveFolder(*uriOf(at("src/")), *uriOf(at(inside)), true), CFileError);
        EXPECT_EQ(readAll(at("src/inner/f")), "f");
    }
    fs::create_directories(at("dst"));
    writeFile(at("dst/old"), "old");
    try {
        manager->moveFolder(*uriOf(at("src/")), *uriOf(at("dst/")), false);
        ADD_FAILURE();
    } catch (const CFileError& e) {
        EXPECT_NE(std::string(e.what()).find("The folder already exists."), std::string::npos);
    }
    EXPECT_TRUE(fs::exists(at("src/inner/f")));
    EXPECT_FALSE(fs::exists(at("dst/inner")));

    manager->moveFolder(*uriOf(at("src/")), *uriOf(at("dst/")), true);
    EXPECT_EQ(readAll(at("dst/inner/f")), "f");
    EXPECT_FALSE(fs::exists(at("src")));
    EXPECT_EQ(readAll(testHome() + "/.local/share/Trash/files/dst/old"), "old");
}

TEST(FileSystemManagerGlobal, ServesFileAndShellUris) {
    P<IFileSystemManager> manager = getGlobal<IFileSystemManager>();
    EXPECT_TRUE(manager->supportsURI(*parse("file:///tmp")));
    EXPECT_TRUE(manager->supportsURI(*parse("shellid:/")));
    EXPECT_TRUE(manager->folderExists(*parse("file:///tmp/")));
    EXPECT_FALSE(manager->fileExists(*parse("file:///definitely/not/here")));
    P<IConstEnum> roots = manager->getRootURIs();
    ASSERT_TRUE(roots->hasMore());
    EXPECT_EQ(roots->nextConst()->toString(), String("shellid:/"));
}

}  // namespace
