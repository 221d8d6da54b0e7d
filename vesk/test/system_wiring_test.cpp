// The foundation's users of the system service reach the global one: a system put in its place
// decides the line separator and sees every temporary file made and deleted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "vesk/Favourites.h"
#include "vesk/MemoryStream.h"
#include "vesk/StreamAdapters.h"
#include "vesk/Swap.h"
#include "vesk/TextFile.h"
#include "vesk/TextFileLog.h"
#include "vesk/XmlValueStore.h"
#include "vesk/win32/FileSystem.h"
#include "vesk/win32/System.h"
#include "test_support.h"

using namespace vesk;
namespace fs = std::filesystem;

namespace {

// A home of the program's own: the program's private temporary folder is made there.
const std::string& kHome = vesk::test::programTestHome("/tmp/vesk_system_wiring_test.XXXXXX");


// Writes down the temporary files it hands out and deletes, and ends lines the Windows way.
class CWatchedSystem : public win32::CSystem {
public:
    // Differs from the plain "\n" on purpose of the checks: text ended by any other source than
    // the global system would not match.
    String getLineSeparator() override { return String(u"\r\n"); }
    P<IURI> createTempFile(const String& prefix, const String& suffix) override {
        P<IURI> uri = CSystem::createTempFile(prefix, suffix);
        // Noted as "prefix|suffix", with "(null)" keeping a null string apart from an empty one; a
        // swap file, for example, gives "tvlswap_|.swp".
        made.push_back((prefix.isNull() ? std::string("(null)") : prefix.toStdString()) + "|" +
                       (suffix.isNull() ? std::string("(null)") : suffix.toStdString()));
        paths.push_back(pathFromURI(uri.get(), 0).toStdString());
        return uri;
    }
    bool deleteFile(const IURI* uri) override {
        // Recorded before the base class deletes, so the list shows each request, whatever its
        // outcome.
        deleted.push_back(pathFromURI(uri, 0).toStdString());
        return CSystem::deleteFile(uri);
    }
    P<IURI> getUserFolder(int32_t kind) override {
        // The kind is noted before the lookup, so kinds that fall through to the real system are
        // listed too. A folder from the map gets a closing slash, which the expected URIs in the
        // test carry as well.
        kindsAsked.push_back(kind);
        auto found = userFolders.find(kind);
        if (found == userFolders.end()) return CSystem::getUserFolder(kind);
        return vesk::uriFromPath(String::fromStdString(found->second + "/"));
    }
    // made and paths grow together, one entry per file. A test may clear made and deleted alone;
    // paths.back() is still the newest file.
    std::vector<std::string> made, paths, deleted;
    std::map<int32_t, std::string> userFolders;
    std::vector<int32_t> kindsAsked;
};

// Replaces the global system for the length of one test. Code under test that asks for the global
// one gets the watched system, while the test reads its lists through the member.
class SystemWiring : public ::testing::Test {
protected:
    void SetUp() override {
        // The earlier system is kept by reference before the global is overwritten, since TearDown
        // has to put the same object back.
        m_saved = getGlobal<ISystem>();
        system = create<CWatchedSystem>();
        getGlobal<ISystem>() = system;
    }
    void TearDown() override {
        // The global is restored before the member is cleared, so it does not go on pointing at
        // the watched system after the test.
        getGlobal<ISystem>() = m_saved;
        system = nullptr;
    }
    P<CWatchedSystem> system;

private:
    P<ISystem> m_saved;
};

P<CMemoryIOStream> memoryOf(const std::string& text) {
    return create<CMemoryIOStream>(adopt<IMemoryBlock>(new CMemoryBlock(int32_t(text.size()), text.data())));
}

std::string bytesOf(CMemoryIOStream* stream) {
    P<IMemoryBlock> block = stream->getBlock();
    // The length is the stream's size, as the block's data is a plain pointer without an end of
    // its own.
    return std::string(reinterpret_cast<const char*>(block->getData()), size_t(stream->getSize()));
}

}  // namespace

TEST_F(SystemWiring, WrittenLinesEndWithTheSystemsSeparator) {
    P<CMemoryIOStream> mem = create<CMemoryIOStream>();
    // The "\n" inside the text becomes the system's separator and the last line gets one too, so
    // "a\nb" is written as "a\r\nb\r\n".
    create<CTextFileWriter>(P<IOutStream>(mem), true)->writeLines(String(u"a\nb"));
    EXPECT_EQ(bytesOf(mem.get()), "a\r\nb\r\n");

    P<IURI> file = system->createTempFile(String(u"log"), String(u".txt"));
    std::string path = system->paths.back();
    {
        // The inner block destroys the log before the file is read back, so nothing is still held
        // in the writer.
        P<CTextFileLog> log = create<CTextFileLog>(*file, String(), true);
        // With only the message in the format, the file holds exactly "one" and "two", each
        // followed by the separator: 10 bytes.
        log->setLineFormat(String(), String(u"%LOG%"));
        log->info(String(u"c"), String(u"one"));
        log->info(String(u"c"), String(u"two"));
    }
    // Opened as binary so that the "\r" characters reach the comparison unchanged.
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "one\r\ntwo\r\n");
    system->deleteFile(file.get());
}

TEST_F(SystemWiring, RecordingsAndSwapBlocksAreTheSystemsTemporaryFiles) {
    {
        P<CResetableInStreamEmulator> emulator = create<CResetableInStreamEmulator>(P<IInStream>(memoryOf("abcdef")));
        // Creating the marker is what asks for the recording file, with neither prefix nor suffix.
        // Releasing it deletes the file at once, while the emulator still exists.
        P<IStreamMarker> marker = emulator->createMarker();
        ASSERT_EQ(system->made, (std::vector<std::string>{"(null)|(null)"}));
        EXPECT_TRUE(fs::exists(system->paths.back()));
        marker->releaseMarker();
        EXPECT_EQ(system->deleted, (std::vector<std::string>{system->paths.back()}));
        EXPECT_FALSE(fs::exists(system->paths.back()));
    }
    system->made.clear();
    system->deleted.clear();
    {
        // The manager is a temporary that the test lets go at the end of this line; the block has
        // to work without that reference.
        P<ISwapStorageBlock> block = create<CSingleFileSwapStorageManager>()->createBlock(4);
        block->write("wxyz");
        ASSERT_EQ(system->made, (std::vector<std::string>{"tvlswap_|.swp"}));
        EXPECT_EQ(fs::file_size(system->paths.back()), 4u);
    }
    // Leaving the block above dropped the last reference the test held to the storage block, and
    // its file went with it.
    EXPECT_EQ(system->deleted, (std::vector<std::string>{system->paths.back()}));
    EXPECT_FALSE(fs::exists(system->paths.back()));
}

TEST_F(SystemWiring, FirstStartFavouritesAreTheSystemsUserFolders) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vesk_wiring_XXXXXX").string();
    // mkdtemp replaces the X characters in the string itself, so the pattern afterwards holds the
    // real folder name.
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    const std::string root = pattern;
    for (const char* dir : {"pics", "tunes", "docs"}) fs::create_directories(root + "/" + dir);
    // Kind 2 points to a folder that was not created, which covers the case of a user folder
    // missing on disk.
    system->userFolders = {{3, root + "/pics"}, {1, root + "/tunes"}, {2, root + "/missing"}, {4, root + "/docs"}};

    P<IValueStore> store = create<CXmlValueStore>(*uriFromPath(String::fromStdString(root + "/fav.xml")),
                                                  kValueStoreReadWrite);
    P<IArray> delegates = createArray(10);
    delegates->add(adopt<IFileSystem>(new win32::CFileSystem()).get());
    P<CFavoritesFileSystem> favorites = create<CFavoritesFileSystem>(delegates, store);
    // Constructing the favourites over the still empty store asks once for each of four kinds, in
    // this order. The missing folder is asked for too and is dropped only afterwards.
    EXPECT_EQ(system->kindsAsked, (std::vector<int32_t>{3, 1, 2, 4}));
    // A set, because the test checks which folders were stored and not the order in which the
    // store lists them.
    std::set<std::string> stored;
    for (P<IEnum> ids = store->getSubStoreNames(); ids->hasMore();) {
        String id(dynamicCast<IString>(ids->next().get()));
        stored.insert(store->getSubStore(id, kValueStoreRead)->getString("uri", String()).toStdString());
    }
    auto uriText = [&](const char* dir) {
        return uriFromPath(String::fromStdString(root + "/" + dir + "/"))->toString().toStdString();
    };
    // The missing videos folder is left out.
    EXPECT_EQ(stored, (std::set<std::string>{uriText("docs"), uriText("pics"), uriText("tunes")}));
    // Both objects are released while the folder still exists, so anything they do to the file on
    // release comes before the removal.
    favorites = nullptr;
    store = nullptr;
    fs::remove_all(root);
}
