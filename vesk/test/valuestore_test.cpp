/*
 * Checks how a settings store is found, opened and saved without losing data. The manager asks its
 * factories in turn for a URI; the registry, XML and JSON stores come out of that. Corrupt files
 * are set aside before an empty store opens in their place, and atomic writes replace a file as a
 * whole. The last tests fork real processes, to get the number of an ended process and to kill a
 * saver in the middle of its work. The files used lie in the fixture's temporary folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "vesk/AtomicFile.h"
#include "vesk/Exception.h"
#include "vesk/JsonValueStore.h"
#include "vesk/ValueStore.h"
#include "vesk/win32/RegistryValueStore.h"
#include "vesk/XmlValueStore.h"

#include "test_support.h"

using namespace vesk;
using vesk::test::TempFolderTest;
using vesk::test::writeFile;

namespace {

// Maps plain names to file URIs in the temporary folder and lists that folder, so a test can show
// exactly which files an operation left there.
class ValueStoreTest : public TempFolderTest {
protected:
    ValueStoreTest() : TempFolderTest("/tmp/vesk_valuestore_XXXXXX") {}

    P<IURI> uri(const std::string& name) const { return uriFromPath(String::fromStdString(path(name))); }
    // Hidden names are included, because the temporaries of a save begin with a dot; only "." and
    // ".." are skipped. The result is sorted since readdir promises no order. A folder that cannot
    // be opened gives an empty list.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> out;
        if (DIR* dir = opendir(m_dir.c_str())) {
            while (dirent* entry = readdir(dir))
                if (entry->d_name[0] != '.' || (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, "..")))
                    out.push_back(entry->d_name);
            closedir(dir);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Records the order in which the manager asks; answers a store when told to.
class CProbeFactory : public CObject, public virtual IValueStoreFactory {
public:
    CProbeFactory(std::string name, std::string& log, bool answers, bool raises = false)
        : m_name(std::move(name)), m_log(log), m_answers(answers), m_raises(raises) {}
    // The name is logged before the outcome is decided, so the log also shows factories that raise
    // or decline. Null means declined; otherwise a JSON store over a fresh map carries the
    // requested mode.
    P<IValueStore> createValueStore(const IURI&, int mode) override {
        m_log += m_name;
        if (m_raises) throw CFileError(String(u"refused"));
        if (!m_answers) return nullptr;
        return create<CJsonValueStore>(create<CVariantMap>(), mode);
    }

private:
    std::string m_name;
    // Held by reference and shared between factories, so the string must outlive every factory
    // that writes to it.
    std::string& m_log;
    bool m_answers;
    bool m_raises;
};

}  // namespace

TEST_F(ValueStoreTest, ManagerAsksFactoriesInRegistrationOrder) {
    std::string log;
    P<CValueStoreManager> manager = create<CValueStoreManager>();
    CURI any(String(u"file:///tmp/x.xml"));
    // With no factory registered the answer is null, not an error.
    EXPECT_FALSE(manager->createValueStore(any, 1));

    P<IValueStoreFactory> a = create<CProbeFactory>("a", log, false);
    P<IValueStoreFactory> b = create<CProbeFactory>("b", log, true);
    P<IValueStoreFactory> c = create<CProbeFactory>("c", log, true);
    manager->addFactory(a);
    manager->addFactory(b);
    manager->addFactory(c);
    P<IValueStore> store = manager->createValueStore(any, 3);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getAccessMode(), 3);
    // The first factory declines, the second answers, and the third is not asked at all.
    EXPECT_EQ(log, "ab");

    log.clear();
    manager->removeFactory(b);
    // Removing a factory that is no longer registered must do nothing; in particular it must not
    // take out another one.
    manager->removeFactory(b);
    manager->createValueStore(any, 1);
    EXPECT_EQ(log, "ac");

    log.clear();
    P<CValueStoreManager> raising = create<CValueStoreManager>();
    raising->addFactory(create<CProbeFactory>("r", log, false, true));
    raising->addFactory(c);
    // An exception from a factory reaches the caller at once. It does not count as declining, so
    // the next factory, which would answer, is not asked.
    EXPECT_THROW(raising->createValueStore(any, 1), CFileError);
    EXPECT_EQ(log, "r");
}

TEST_F(ValueStoreTest, GlobalManagerServesRegistryXmlAndJsonInThatOrder) {
    P<IValueStoreManager> manager = getGlobal<IValueStoreManager>();
    ASSERT_TRUE(manager);
    // The count is read through the concrete class, hence the cast from the interface.
    EXPECT_EQ(castTo<CValueStoreManager>(manager)->getFactoryCount(), 3);

    struct Case {
        std::string uri;
        const char* kind;  // "xml", "json", "none" or "registry"
    };
    const std::string dir = "file://" + m_dir;
    // Extensions and the registry scheme match in any letter case. An http URI gets no store even
    // with an .xml name, and the short hive name HKCU is not accepted where HKEY_CURRENT_USER is.
    const Case cases[] = {
        {dir + "/a.xml", "xml"},          {dir + "/b.XML", "xml"},      {dir + "/c.json", "json"},
        {dir + "/d.Json", "json"},        {dir + "/e.txt", "none"},     {"http://host/f.xml", "none"},
        {"registry:HKCU/g.xml", "unknown-hive"}, {"REGISTRY:HKCU/h", "unknown-hive"},
        {"registry:HKEY_CURRENT_USER/Software/g.xml", "registry"},
    };
    // The registry's hives live under the configuration folder.
    ::setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        CURI u(String::fromStdString(c.uri));
        const std::string kind = c.kind;
        if (kind == "unknown-hive") {
            // Asked first, the registry takes every "registry:" URI, also one that names a file.
            EXPECT_THROW(manager->createValueStore(u, 3), CError);
            continue;
        }
        P<IValueStore> store = manager->createValueStore(u, 3);
        // Only the "none" cases may yield null; the checks below then tell which class answered.
        EXPECT_EQ(bool(store), kind != "none");
        if (kind == "xml") {
            EXPECT_TRUE(dynamicCast<CXmlValueStore>(store));
        }
        if (kind == "json") {
            EXPECT_TRUE(dynamicCast<CJsonValueStore>(store));
        }
        if (kind == "registry") {
            EXPECT_TRUE(dynamicCast<win32::CRegistryValueStore>(store));
        }
    }
}

TEST_F(ValueStoreTest, CorruptSettingsAreMovedAsideAndAnEmptyStoreOpens) {
    for (const char* name : {"s.xml", "s.json"}) {
        SCOPED_TRACE(name);
        // Both texts break off in the middle of a construct, so neither parser can accept them.
        const std::string broken = std::string(name).find("xml") != std::string::npos ? "<valuestore a=" : "{\"a\": ";
        writeFile(path(name), broken);
        std::string moved;
        P<IValueStore> store = openSettingsStore(*uri(name), kValueStoreReadWrite, &moved);
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->hasValue(String(u"a")));
        // rfind with start position 0 can match only at the beginning, which makes this a prefix
        // test. The rest of the name after the hyphen is left open.
        ASSERT_EQ(moved.rfind(path(name) + ".corrupt-", 0), 0u) << moved;
        EXPECT_EQ(readFile(moved), broken);
        struct stat st {};
        // The corrupt file no longer exists under its old name, and opening the empty store has
        // not written a new file there.
        EXPECT_NE(::stat(path(name).c_str(), &st), 0);

        // A second corrupt file in the same second does not replace the first one moved aside.
        writeFile(path(name), broken + " ");
        std::string again;
        openSettingsStore(*uri(name), kValueStoreReadWrite, &again);
        EXPECT_NE(again, moved);
        // The second broken text has an extra space, so overwriting the first moved file would
        // show up as a difference here.
        EXPECT_EQ(readFile(moved), broken);

        // This store was opened before the second corrupt file was moved aside; it can still save,
        // because the path is free again.
        store->setString(String(u"a"), String(u"1"));
        store->flush();
        // Starts non-empty, so the check below proves that the function clears it when nothing was
        // moved.
        std::string none = "x";
        P<IValueStore> good = openSettingsStore(*uri(name), kValueStoreReadWrite, &none);
        EXPECT_TRUE(none.empty());
        EXPECT_EQ(good->getString(String(u"a"), String()).toStdString(), "1");
    }
}

TEST_F(ValueStoreTest, AtomicWriteKeepsTheOldFileOnFailureAndItsMode) {
    const std::string target = path("keep.txt");
    writeFile(target, "old");
    ::chmod(target.c_str(), 0600);
    writeFileAtomically(target, "new", 3);
    EXPECT_EQ(readFile(target), "new");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The replacement takes over the permissions of the old file, so a private file stays private
    // after a save. The mask drops the file type bits from st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A target that cannot be replaced (a folder) leaves everything as it was and no sibling behind.
    ::mkdir(path("folder").c_str(), 0700);
    EXPECT_THROW(writeFileAtomically(path("folder"), "x", 1), CFileError);
    // A missing parent folder is reported with its own error type, apart from a target that cannot
    // be replaced.
    EXPECT_THROW(writeFileAtomically(path("missing/file"), "x", 1), CFileNotFoundError);
    // Since hidden files are listed too, a temporary left by either failed write would appear
    // here.
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"folder", "keep.txt"}));
    EXPECT_THROW(writeFileAtomically(CURI(String(u"http://host/x")), "x", 1), CURITypeNotSupportedError);
}

// A saver killed at any moment leaves the old or the new file, never a part of one.
// Siblings of a save that was killed are removed by the next save of the same file once their process is
// gone; those of living processes, of other files and other names stay.
TEST_F(ValueStoreTest, ASaveRemovesTheTemporariesOfKilledSaves) {
    // A child that exits at once supplies the number of a process that is gone. It must be reaped
    // first: until waitpid returns, a zombie still holds that number.
    const pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    // The parent of the test process serves as the living owner of a temporary.
    const std::string dead = std::to_string(gone), alive = std::to_string(getppid());
    // Only the first two qualify for removal: right file, ended process, numeric counter. The
    // others each miss one condition: a living process, another file, a counter that is no number,
    // or no counter.
    for (const std::string& name : {".settings.xml.tmp-" + dead + "-0", ".settings.xml.tmp-" + dead + "-17",
                                    ".settings.xml.tmp-" + alive + "-3", ".other.xml.tmp-" + dead + "-0",
                                    ".settings.xml.tmp-" + dead + "-x", ".settings.xml.tmp-" + dead})
        writeFile(path(name), "half");
    writeFileAtomically(path("settings.xml"), "whole", 5);
    std::vector<std::string> kept = {".other.xml.tmp-" + dead + "-0", ".settings.xml.tmp-" + dead,
                                     ".settings.xml.tmp-" + dead + "-x", ".settings.xml.tmp-" + alive + "-3",
                                     "settings.xml"};
    // The order of the names depends on the digits of the two process numbers, so it cannot be
    // written down in advance.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(folderEntries(), kept);
}

// Each round starts a saver on the same file, kills it after a random delay and reads the file
// back. XML values are checked one by one for length and first letter; only JSON must hold a
// single generation throughout.
TEST_F(ValueStoreTest, KilledSaverLeavesAWholeFile) {
    // The variable names the folder of the helper programs; without it the test fails here instead
    // of later in execl.
    const char* helpers = std::getenv("VESK_TEST_HELPERS");
    ASSERT_NE(helpers, nullptr);
    const std::string saver = std::string(helpers) + "/vesk_helper_store_saver";
    // The fixed seed repeats the same sequence of delays in each run, though the point where a
    // kill lands still depends on scheduling.
    std::mt19937 random(12345);
    for (const char* kind : {"xml", "json"}) {
        SCOPED_TRACE(kind);
        const size_t valueSize = std::string(kind) == "xml" ? 1000 : 200;
        const std::string file = path(std::string("crash.") + kind);
        {
            // The first version, whole, before any saver runs.
            P<IURI> u = uriFromPath(String::fromStdString(file));
            P<IValueStore> first;
            if (std::string(kind) == "xml")
                first = create<CXmlValueStore>(*u, kValueStoreReadWrite);
            else
                first = create<CJsonValueStore>(*u, kValueStoreReadWrite);
            // A value is "g", a generation number, a colon and padding. The prefix counts toward
            // the size, so for JSON 3 + 197 characters make 200.
            std::string text = "g0:";
            text.resize(valueSize, 'x');
            for (int i = 0; i < 40; ++i) first->setString(String::fromInt(i).plusWide(u"v"), String::fromStdString(text));
            // Without this flush a saver killed before its first save would leave no file to
            // check.
            first->flush();
        }
        for (int round = 0; round < 30; ++round) {
            int out[2];
            ASSERT_EQ(pipe(out), 0);
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // The saver's standard output becomes the pipe, so its first output can tell the
                // parent that it is running.
                dup2(out[1], 1);
                close(out[0]);
                execl(saver.c_str(), saver.c_str(), kind, file.c_str(), static_cast<char*>(nullptr));
                // Reached only when execl fails. _exit keeps the forked copy from running the test
                // program's exit handlers.
                _exit(127);
            }
            // The parent must give up its write end: otherwise the read below would block forever
            // if the child ended without writing, instead of returning 0.
            close(out[1]);
            char line[16] = {};
            // Waits for the first output, so the delay counts from a running saver and not from
            // process start.
            ASSERT_GT(read(out[0], line, sizeof line), 0) << "the saver did not start";
            close(out[0]);
            // Between 0 and 19999 microseconds, so the kills are spread over different moments of
            // saving.
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
            kill(child, SIGKILL);
            int status = 0;
            // Waiting here ensures that the saver is gone before the file is opened.
            waitpid(child, &status, 0);
            // False if the child exited by itself, for example with 127 after a failed execl; such
            // a round would prove nothing about an interrupted save.
            ASSERT_TRUE(WIFSIGNALED(status));

            P<IURI> u = uriFromPath(String::fromStdString(file));
            P<IValueStore> store;
            if (std::string(kind) == "xml")
                store = create<CXmlValueStore>(*u, kValueStoreRead);
            else
                store = create<CJsonValueStore>(*u, kValueStoreRead);
            std::string generation;
            for (int i = 0; i < 40; ++i) {
                const std::string value = store->getString(String::fromInt(i).plusWide(u"v"), String()).toStdString();
                // Catches a value cut short and also a missing one, since the fallback does not
                // have this length.
                ASSERT_EQ(value.size(), valueSize) << "value " << i << " in round " << round;
                ASSERT_EQ(value[0], 'g');
                // The JSON store writes all values at once: one generation in the whole file.
                if (std::string(kind) == "json") {
                    // Takes the part before the colon, so "g12:xxx" gives "g12"; value 0 sets the
                    // generation that the other 39 must share.
                    const std::string g = value.substr(0, value.find(':'));
                    if (i == 0) generation = g;
                    ASSERT_EQ(g, generation);
                }
            }
        }
    }
}
