// The stream manager's factory list, and disk files opened through it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/MemoryStream.h"
#include "vesk/StreamManager.h"
#include "vesk/URI.h"
#include "vesk/win32/DiskStream.h"

using namespace vesk;

namespace {

// Serves URIs of one scheme with memory streams, or raises, and records that it was asked.
class CFakeFactory : public CStreamFactoryBase {
public:
    // The journal is borrowed and must outlive every open call on this factory. The scheme is kept
    // as a bare pointer too, which suits the string literals passed in.
    CFakeFactory(std::vector<std::string>* journal, std::string name, const char16_t* scheme, bool raises = false)
        : m_journal(journal), m_name(std::move(name)), m_scheme(scheme), m_raises(raises) {}

    // All nine open calls ignore the share and open modes and end in serve, since a memory stream
    // can stand for each of the interfaces.
    P<IInStream> tryOpenInStream(const IURI& uri, int32_t) override { return serve(uri); }
    P<IResetableInStream> tryOpenResetableInStream(const IURI& uri, int32_t) override { return serve(uri); }
    P<ISeekableInStream> tryOpenSeekableInStream(const IURI& uri, int32_t) override { return serve(uri); }
    P<IOutStream> tryOpenOutStream(const IURI& uri, int32_t, int32_t, bool) override { return serve(uri); }
    P<IResetableOutStream> tryOpenResetableOutStream(const IURI& uri, int32_t, int32_t, bool) override { return serve(uri); }
    P<ISeekableOutStream> tryOpenSeekableOutStream(const IURI& uri, int32_t, int32_t, bool) override { return serve(uri); }
    P<IIOStream> tryOpenIOStream(const IURI& uri, int32_t, int32_t, bool) override { return serve(uri); }
    P<IResetableIOStream> tryOpenResetableIOStream(const IURI& uri, int32_t, int32_t, bool) override { return serve(uri); }
    P<ISeekableIOStream> tryOpenSeekableIOStream(const IURI& uri, int32_t, int32_t, bool) override { return serve(uri); }

private:
    P<CMemoryIOStream> serve(const IURI& uri) {
        // Written before the scheme is looked at, so the journal also lists factories that
        // declined. The order tests rely on this.
        m_journal->push_back(m_name);
        // Null means "not mine" and lets the manager go on to the next factory, while the
        // exception below ends the search.
        if (!uri.isScheme(String(m_scheme))) return nullptr;
        if (m_raises) throw CFileAccessDeniedError(&uri);
        // The URI is handed to the stream so that a test can ask it back through getURI.
        return create<CMemoryIOStream>(nullptr, &uri);
    }
    std::vector<std::string>* m_journal;
    std::string m_name;
    const char16_t* m_scheme;
    bool m_raises;
};

// Each test gets a manager of its own, so factories added here never reach the global one that the
// disk tests use.
struct ManagerFixture : ::testing::Test {
    P<CStreamManager> manager = create<CStreamManager>();
    std::vector<std::string> asked;
    P<IStreamFactory> fake(const char* name, const char16_t* scheme, bool raises = false) {
        return adopt<IStreamFactory>(new CFakeFactory(&asked, name, scheme, raises));
    }
    CURI mem{String(u"mem:a")};
};

struct TempFolder {
    TempFolder() {
        // mkdtemp replaces the X characters in place, so it needs this writable string and not a
        // literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk_streams_XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    // The tests declare the folder before their streams, so it is destroyed after them and the
    // streams are closed by then.
    ~TempFolder() { std::filesystem::remove_all(path); }
    // Names the same file as file() does: this form is for the streams under test, the other for
    // checks made past them with the standard library.
    P<IURI> uri(const std::string& name) const { return uriFromPath(String::fromStdString(path + "/" + name)); }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// A file that can't be opened also gives an empty string, so an empty result alone does not prove
// that the file exists.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_F(ManagerFixture, NoFactoryMeansNullOrNotFound) {
    // The try form answers null when nobody serves the URI, and the open form turns that into an
    // exception.
    EXPECT_EQ(manager->tryOpenInStream(mem, 1).get(), nullptr);
    EXPECT_THROW(manager->openInStream(mem, 1), CFileNotFoundError);
    EXPECT_THROW(manager->openSeekableIOStream(mem, 0, 2, false), CFileNotFoundError);
}

TEST_F(ManagerFixture, FactoriesAreAskedInRegistrationOrder) {
    manager->addStreamFactory(fake("other", u"zzz"));
    manager->addStreamFactory(fake("first", u"mem"));
    manager->addStreamFactory(fake("second", u"mem"));
    P<IInStream> in = manager->openInStream(mem, 1);
    ASSERT_NE(in.get(), nullptr);
    EXPECT_EQ(in->getURI()->toString(), String(u"mem:a"));
    // "other" declined and "first" served, so "second" was never asked.
    EXPECT_EQ(asked, (std::vector<std::string>{"other", "first"}));
}

TEST_F(ManagerFixture, ARaisingFactoryEndsTheSearch) {
    manager->addStreamFactory(fake("raiser", u"mem", true));
    manager->addStreamFactory(fake("server", u"mem"));
    EXPECT_THROW(manager->openOutStream(mem, 0, 2, false), CFileAccessDeniedError);
    // The second factory could have served the URI, but a failure is not treated as a refusal, so
    // it is never reached.
    EXPECT_EQ(asked, (std::vector<std::string>{"raiser"}));
}

TEST_F(ManagerFixture, AddTwiceRemoveOnceRemoveUnknown) {
    P<IStreamFactory> f = fake("f", u"mem");
    manager->addStreamFactory(f);
    manager->addStreamFactory(f);
    EXPECT_EQ(manager->count(), 2);
    // Takes away one of the two registrations, not both. The one left still serves the open at the
    // end.
    manager->removeStreamFactory(f);
    EXPECT_EQ(manager->count(), 1);
    // Removing a factory that was never added changes nothing and raises nothing.
    manager->removeStreamFactory(fake("stranger", u"mem"));
    EXPECT_EQ(manager->count(), 1);
    EXPECT_NE(manager->tryOpenIOStream(mem, 0, 2, false).get(), nullptr);
}

TEST(DiskStream, GlobalManagerServesFileURIs) {
    TempFolder dir;
    P<IURI> uri = dir.uri("a.bin");
    {
        P<IOutStream> out = openOutStream(*uri, 0, 2, false);
        out->write("hello world", 11);
        out->close();
    }
    EXPECT_EQ(contents(dir.file("a.bin")), "hello world");
    P<IInStream> in = openInStream(*uri, 1);
    char buf[16] = {};
    in->readFully(buf, 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
    // Only six bytes are left after "hello", so sixteen can't be filled.
    EXPECT_THROW(in->readFully(buf, 16), CEndOfStreamError);
    // The caller asked for a plain input stream, but the disk stream behind it can also seek.
    ISeekableInStream* seekable = dynamicCast<ISeekableInStream>(in);
    ASSERT_NE(seekable, nullptr);
    // An absolute position, so the next check does not depend on where the failed read left the
    // stream.
    seekable->seek(6);
    // Five bytes, "world", run from 6 to the end. A plain read may return fewer than asked, unlike
    // readFully.
    EXPECT_EQ(in->read(buf, 16), 5);
    EXPECT_TRUE(in->isEndOfStream());
    // Other schemes are not the disk's.
    win32::CDiskStreamFactory disk;
    EXPECT_EQ(disk.tryOpenInStream(CURI(String(u"registry:HKCU/x")), 1).get(), nullptr);
}

TEST(DiskStream, OpenModes) {
    TempFolder dir;
    P<IURI> uri = dir.uri("m.txt");
    EXPECT_THROW(openIOStream(*uri, 0, 1, false), CFileNotFoundError);  // 1: must exist
    { std::ofstream(dir.file("m.txt")) << "0123456789"; }
    {
        P<IIOStream> io = openIOStream(*uri, 0, 3, false);  // 3: opens, keeps the content
        EXPECT_EQ(io->getSize(), 10);
        // Opening leaves the position at 0, so the two bytes replace "01" and the other eight
        // stay.
        io->write("ab", 2);
    }
    EXPECT_EQ(contents(dir.file("m.txt")), "ab23456789");
    { openOutStream(*uri, 0, 2, false); }  // 2: truncates
    EXPECT_EQ(contents(dir.file("m.txt")), "");
    // The second argument is the share mode, used here with 0 to 2, and the third the open mode, 1
    // to 3. A value outside either range is refused as an argument error, not as a file error.
    EXPECT_THROW(openOutStream(*uri, 3, 2, false), CInvalidArgError);
    EXPECT_THROW(openOutStream(*uri, 0, 4, false), CInvalidArgError);
    // A missing folder is reported the same way as a missing file.
    EXPECT_THROW(openInStream(*dir.uri("missing/x"), 1), CFileNotFoundError);
}

TEST(DiskStream, ShareModesDecideWhetherASecondOpenIsAllowed) {
    TempFolder dir;
    P<IURI> uri = dir.uri("s.txt");
    { std::ofstream(dir.file("s.txt")) << "data"; }
    // Both numbers are share modes: 0 lets others do nothing, 1 lets them read, 2 lets them read
    // and write. In {1, 2} the first opener forbids the writing, and in {2, 0} the second forbids
    // the reading already going on, so both are refused.
    struct Case {
        int32_t first, second;
        bool allowed;
    };
    // The second open reads and writes: the first must let others write, and the second must let
    // the first keep reading.
    const Case cases[] = {{0, 0, false}, {0, 1, false}, {0, 2, false}, {1, 0, false}, {1, 1, false},
                          {1, 2, false}, {2, 0, false}, {2, 1, true},  {2, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "/" + std::to_string(c.second));
        // Held to the end of this pass and then closed, so that each pair starts with nobody
        // holding the file.
        P<IInStream> first = getGlobal<IStreamManager>()->openInStream(*uri, c.first);
        if (c.allowed) {
            EXPECT_NO_THROW(openIOStream(*uri, c.second, 1, false));
        } else {
            EXPECT_THROW(openIOStream(*uri, c.second, 1, false), CFileAccessDeniedError);
        }
    }
    // A refused create-or-truncate leaves the file whole.
    P<IInStream> holder = getGlobal<IStreamManager>()->openInStream(*uri, 0);
    // Mode 2 empties the file, so sharing has to be checked before the truncation. With the order
    // reversed, the content would be lost although the open fails.
    EXPECT_THROW(openOutStream(*uri, 0, 2, false), CFileAccessDeniedError);
    EXPECT_EQ(contents(dir.file("s.txt")), "data");
}

TEST(DiskStream, DeleteOnCloseAndClosedRefusal) {
    TempFolder dir;
    P<IURI> uri = dir.uri("t.tmp");
    // The last argument asks for deletion on close. Until then the file is visible in the folder
    // like any other.
    P<IIOStream> io = openIOStream(*uri, 0, 2, true);
    io->write("x", 1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("t.tmp")));
    io->close();
    EXPECT_FALSE(std::filesystem::exists(dir.file("t.tmp")));
    char c;
    EXPECT_THROW(io->read(&c, 1), CStreamClosedError);
    EXPECT_THROW(io->write("y", 1), CStreamClosedError);
}

TEST(DiskStream, DescriptorsAreNotInherited) {
    TempFolder dir;
    P<IURI> uri = dir.uri("c.txt");
    P<IOutStream> out = openOutStream(*uri, 0, 2, false);
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        auto target = std::filesystem::read_symlink(entry.path(), ec);
        // Each entry links to the file that the descriptor has open. Entries that can't be read
        // are passed over, and the path picks out the stream's own descriptor.
        if (ec || target.string() != dir.file("c.txt")) continue;
        found = true;
        int fd = std::stoi(entry.path().filename().string());
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    }
    // Without this the test would pass even if the loop never met the descriptor.
    EXPECT_TRUE(found);
}

TEST(DiskStream, MarkersAndSeeks) {
    TempFolder dir;
    P<IURI> uri = dir.uri("k.txt");
    P<ISeekableIOStream> io = getGlobal<IStreamManager>()->openSeekableIOStream(*uri, 0, 2, false);
    io->write("0123456789", 10);
    io->seek(3);
    P<IStreamMarker> marker = io->createMarker();
    char buf[4];
    io->readFully(buf, 4);
    // Goes back from 7 to the marked position 3, so the next two bytes are "34" again.
    io->reset(marker.get());
    io->readFully(buf, 2);
    EXPECT_EQ(std::string(buf, 2), "34");
    EXPECT_THROW(io->seek(-1), CError);
    io->seek(12);  // past the end is allowed: a write there extends the file
    io->write("x", 1);
    // The write at 12 left a gap of two bytes after the original ten, and the gap counts: 12 + 1 =
    // 13.
    EXPECT_EQ(io->getSize(), 13);
    io->seekFromEnd(-1);
    // One byte before the end, skip moves by what is left and reports 1 instead of failing.
    EXPECT_EQ(io->skip(5), 1);
    P<IStreamMarker> memoryMarker = create<CMemoryIOStream>()->createMarker();
    EXPECT_THROW(io->reset(memoryMarker.get()), CCastError);
}
