/*
 * Runs the disk streams and their factory against real files: opening by URI, reading, seeking,
 * markers, closing, sharing, delete on close and failing writes. Each test gets its own temporary
 * folder, and files are prepared and checked through the standard library, so a stream is not
 * judged by its own reading. Share values are 0 for none, 1 for reading and 2 for reading and
 * writing; creation values are 1 for an existing file, 2 for create or empty and 3 for open or
 * create. What concerns a second process, or a limit on a whole process, runs in a forked child
 * that answers with its exit code.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/MemoryStream.h"
#include "vesk/win32/DiskStream.h"

using namespace vesk;
using win32::CDiskInStream;
using win32::CDiskIOStream;
using win32::CDiskOutStream;
using win32::CDiskStreamFactory;

namespace {

// The folder is made before and removed after each test, so short names such as a.txt cannot
// collide between tests or between runs at the same time.
class DiskStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable string
        // and holds the real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk-disk-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string file(const std::string& name) const { return dir + "/" + name; }
    // The path goes in as bytes with a length; the test with a name that is no UTF-8 depends on
    // this.
    P<IURI> uri(const std::string& name) const {
        return uriFromPath(String::copyFromCodePage(file(name).data(), int(file(name).size())));
    }
    // The temporary stream closes at the end of the statement, so the data can be read by the next
    // one.
    void put(const std::string& name, const std::string& data) const { std::ofstream(file(name), std::ios::binary) << data; }
    std::string get(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists(const std::string& name) const {
        // lstat looks at the name itself, so even a symbolic link that leads nowhere counts as
        // existing.
        struct stat st {};
        return ::lstat(file(name).c_str(), &st) == 0;
    }

    // Runs body in a forked child; its return value is the child's exit code.
    static int inChild(const std::function<int()>& body) {
        pid_t pid = ::fork();
        // The child leaves through _exit, which runs no destructors of the parent's objects and no
        // exit handlers; otherwise it could remove the folder the parent still uses.
        if (pid == 0) {
            int code = 99;
            try {
                code = body();
            } catch (...) {
                // 98 differs from the codes the bodies return (0, 1 and 2), so an unexpected
                // exception is not taken for an answer.
                code = 98;
            }
            ::_exit(code);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child killed by a signal gives -1, which no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    CDiskStreamFactory factory;
    std::string dir;
};

}  // namespace

TEST_F(DiskStreamTest, FileURIsAndRelativeReferencesOpenOtherSchemesDecline) {
    put("a.txt", "abc");
    EXPECT_NE(factory.tryOpenInStream(*uri("a.txt"), 1).get(), nullptr);
    const std::string cwd = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is changed just for the open and
    // restored before any assertion can leave the test. The stream reads on afterwards, as an open
    // file no longer depends on the folder.
    std::filesystem::current_path(dir);
    P<IInStream> relative = factory.tryOpenInStream(CURI(String(u"a.txt")), 1);
    std::filesystem::current_path(cwd);
    ASSERT_NE(relative.get(), nullptr);
    char buf[3];
    relative->readFully(buf, 3);
    EXPECT_EQ(std::string(buf, 3), "abc");

    CURI http(String(u"http://example.com/a.txt"));
    // For a foreign scheme the try forms answer null, so another factory could be asked, while the
    // plain forms below raise.
    EXPECT_EQ(factory.tryOpenInStream(http, 1).get(), nullptr);
    EXPECT_EQ(factory.tryOpenSeekableIOStream(http, 2, 3, false).get(), nullptr);
    EXPECT_THROW(factory.openInStream(http, 1), CFileNotFoundError);
    EXPECT_THROW(factory.openOutStream(http, 0, 2, false), CFileNotFoundError);
    // Accepted URIs raise every failure, also through a try form.
    EXPECT_THROW(factory.tryOpenInStream(*uri("missing.txt"), 1), CFileNotFoundError);
    // A missing folder in the path counts as a missing file, and so does a file URI that names a
    // server; a folder opened as a file is an access error instead.
    EXPECT_THROW(factory.tryOpenInStream(*uri("no/such/folder.txt"), 1), CFileNotFoundError);
    EXPECT_THROW(factory.tryOpenInStream(CURI(String(u"file://server/share/a.txt")), 1), CFileNotFoundError);
    EXPECT_THROW(factory.tryOpenInStream(*uriFromPath(String(dir.c_str(), copyText)), 1), CFileAccessDeniedError);
}

TEST_F(DiskStreamTest, EachStreamOffersOnlyItsDirection) {
    put("d.txt", "x");
    // Share 2 lets the writing streams below open the same file while this one is still held.
    P<IInStream> in = factory.openInStream(*uri("d.txt"), 2);
    EXPECT_EQ(dynamicCast<IOutStream>(in), nullptr);
    EXPECT_NE(dynamicCast<ISeekableStream>(in), nullptr);
    EXPECT_NE(dynamicCast<IResetableInStream>(in), nullptr);
    P<IOutStream> out = factory.openOutStream(*uri("d.txt"), 2, 3, false);
    EXPECT_EQ(dynamicCast<IInStream>(out), nullptr);
    EXPECT_NE(dynamicCast<ISeekableOutStream>(out), nullptr);
    P<IIOStream> io = factory.openIOStream(*uri("d.txt"), 2, 3, false);
    EXPECT_NE(dynamicCast<ISeekableIOStream>(io), nullptr);
    EXPECT_NE(dynamicCast<IResetableOutStream>(io), nullptr);
    EXPECT_EQ(io->getURI()->toString(), uri("d.txt")->toString());
}

TEST_F(DiskStreamTest, CreationValuesAndBadArguments) {
    put("c.bin", std::string(100, 'a'));
    {
        // Creation 3 keeps what is there: ten bytes overwrite the first ten of 100 and 90 remain.
        // The block closes the stream before the file is read back.
        P<IOutStream> out = factory.openOutStream(*uri("c.bin"), 0, 3, false);
        out->write("0123456789", 10);
    }
    EXPECT_EQ(get("c.bin"), "0123456789" + std::string(90, 'a'));
    {
        // Creation 2 empties the file first, so just the three new bytes are left.
        P<IOutStream> out = factory.openOutStream(*uri("c.bin"), 0, 2, false);
        out->write("xyz", 3);
    }
    EXPECT_EQ(get("c.bin"), "xyz");
    EXPECT_THROW(factory.openIOStream(*uri("new.bin"), 0, 1, false), CFileNotFoundError);
    { factory.openIOStream(*uri("new.bin"), 0, 3, false); }
    EXPECT_TRUE(exists("new.bin"));

    // Each row has one value out of range and the others valid: share outside 0 to 2, creation
    // outside 1 to 3, or an access that is no known combination.
    struct Bad {
        int32_t share, creation, access;
    };
    for (const Bad& b : {Bad{-1, 1, 1}, Bad{3, 1, 1}, Bad{0, 0, 1}, Bad{0, 4, 1}, Bad{0, 1, 4}, Bad{0, 1, -1}})
        EXPECT_THROW(CDiskIOStream(*uri("c.bin"), b.share, b.creation, b.access, false), CInvalidArgError);
    // Writing to a stream opened for reading raises, but leaves the stream open and usable.
    CDiskIOStream readOnly(*uri("c.bin"), 2, 1, CDiskIOStream::kRead, false);
    EXPECT_THROW(readOnly.write("x", 1), CError);
    EXPECT_FALSE(readOnly.isClosed());
}

TEST_F(DiskStreamTest, NamesThatAreNoUTF8Open) {
    // The lone byte e9 is not valid UTF-8, and the space and percent sign must be escaped in a
    // URI, so the name tests both conversions.
    const std::string name = "caf\xe9 100%.txt";
    P<IURI> u = uri(name);
    {
        P<IOutStream> out = factory.openOutStream(*u, 0, 2, false);
        out->write("ok", 2);
    }
    EXPECT_EQ(get(name), "ok");
    // The URI is turned to text and parsed again, which must still lead to the same bytes of the
    // name.
    P<IInStream> in = factory.openInStream(CURI(u->toString()), 1);
    EXPECT_EQ(in->getSize(), 2);
}

TEST_F(DiskStreamTest, ReadingAtTheEnd) {
    put("r.bin", "0123456789");
    P<ISeekableInStream> in = factory.openSeekableInStream(*uri("r.bin"), 1);
    char buf[16];
    in->seek(6);
    // From position 6 only four of the ten bytes asked for exist, so readFully raises, although
    // those four are already in the buffer.
    EXPECT_THROW(in->readFully(buf, 10), CEndOfStreamError);
    EXPECT_EQ(in->getPosition(), 10);  // the four bytes stay consumed
    EXPECT_EQ(std::string(buf, 4), "6789");
    // read, unlike readFully, reports the end by returning 0, and returns a short count when less
    // is left: 10 of 16 below.
    EXPECT_EQ(in->read(buf, 16), 0);
    EXPECT_TRUE(in->isEndOfStream());
    in->seek(0);
    EXPECT_EQ(in->read(buf, 16), 10);
}

TEST_F(DiskStreamTest, SkipsAndSeeks) {
    put("s.bin", "0123456789");
    P<ISeekableIOStream> io = factory.openSeekableIOStream(*uri("s.bin"), 0, 1, false);
    // skip stops at the end of the file and returns the distance really moved, 10 of 1000.
    EXPECT_EQ(io->skip(1000), 10);
    EXPECT_EQ(io->getPosition(), 10);
    io->seek(0);
    // skipFully moves the whole distance even past the end.
    io->skipFully(1000);
    EXPECT_EQ(io->getPosition(), 1000);
    EXPECT_TRUE(io->isEndOfStream());
    char c;
    EXPECT_EQ(io->read(&c, 1), 0);
    // At 1000 the end lies 990 bytes behind, so the distance to it must be held at 0 and not be
    // applied as a negative step.
    EXPECT_EQ(io->skip(5), 0);
    EXPECT_EQ(io->getPosition(), 1000);  // never moves back

    io->seek(3);
    EXPECT_THROW(io->seek(-1), CError);
    // 3 - 4 would be -1; a refused seek leaves the position as it was.
    EXPECT_THROW(io->seekRelative(-4), CError);
    EXPECT_EQ(io->getPosition(), 3);
    io->seekRelative(-1);
    EXPECT_EQ(io->getPosition(), 2);
    // Offsets count from the size: 10 - 2 is 8, and 10 + 5 below is 15, so the X lands at 15 and
    // the size becomes 16.
    io->seekFromEnd(-2);
    EXPECT_EQ(io->getPosition(), 8);
    io->seekFromEnd(5);
    io->write("X", 1);  // past the end: the file grows, the gap reads as zeros
    EXPECT_EQ(io->getSize(), 16);
    EXPECT_EQ(get("s.bin"), std::string("0123456789") + std::string(5, '\0') + "X");
}

TEST_F(DiskStreamTest, MarkersReturnToTheirPosition) {
    put("m.bin", "0123456789");
    P<ISeekableIOStream> io = factory.openSeekableIOStream(*uri("m.bin"), 2, 1, false);
    // Reading and writing share one position: the marker holds 5, the read moves to 8, the write
    // to 10, and the reset goes back to 5, from where 567 is read.
    io->seek(5);
    P<IStreamMarker> marker = io->createMarker();
    char buf[3];
    io->readFully(buf, 3);
    io->write("ab", 2);
    io->reset(marker.get());
    io->readFully(buf, 3);
    EXPECT_EQ(std::string(buf, 3), "567");
    // A marker belongs to no stream in particular.
    P<ISeekableInStream> other = factory.openSeekableInStream(*uri("m.bin"), 2);
    other->reset(marker.get());
    EXPECT_EQ(other->getPosition(), 5);
    P<IStreamMarker> memoryMarker = create<CMemoryIOStream>()->createMarker();
    // A marker of another kind of stream fails the cast, while a null marker is refused as a bad
    // argument.
    EXPECT_THROW(io->reset(memoryMarker.get()), CCastError);
    EXPECT_THROW(io->reset(nullptr), CInvalidArgError);
}

TEST_F(DiskStreamTest, ClosedStreamsRefuseEverythingButCloseAndURI) {
    put("x.bin", "abc");
    P<ISeekableIOStream> io = factory.openSeekableIOStream(*uri("x.bin"), 0, 1, false);
    // Taken while the stream is open, because createMarker itself is refused after the close.
    P<IStreamMarker> marker = io->createMarker();
    io->close();
    // A second close does nothing and raises nothing.
    io->close();
    EXPECT_TRUE(io->isClosed());
    EXPECT_NE(io->getURI().get(), nullptr);
    char c;
    const std::function<void()> ops[] = {
        [&] { io->getPosition(); },   [&] { io->getSize(); },        [&] { io->read(&c, 1); },
        [&] { io->readFully(&c, 1); }, [&] { io->skip(1); },         [&] { io->skipFully(1); },
        [&] { io->isEndOfStream(); },  [&] { io->write("x", 1); },   [&] { io->flush(); },
        [&] { io->seek(0); },          [&] { io->seekFromEnd(0); },  [&] { io->seekRelative(0); },
        [&] { io->createMarker(); },   [&] { io->reset(marker.get()); },
    };
    for (size_t i = 0; i < std::size(ops); ++i) EXPECT_THROW(ops[i](), CStreamClosedError) << "operation " << i;
    // The file is free again.
    EXPECT_NO_THROW(factory.openIOStream(*uri("x.bin"), 0, 1, false));
}

TEST_F(DiskStreamTest, SharingInOneProcess) {
    put("s.txt", "data");
    // Short names keep the table below readable, one open per pair of columns.
    enum { R = CDiskIOStream::kRead, W = CDiskIOStream::kWrite, RW = CDiskIOStream::kReadWrite };
    // Both opens must agree: the first's share must permit the second's access, and the second's
    // share must permit the first's access. In the row W, 1, R, 1 the first permits reading, but
    // the second permits others only reading while the first writes, so it is refused.
    struct Case {
        int access1, share1, access2, share2;
        bool deleteOnClose2, allowed;
    };
    const Case cases[] = {
        {R, 2, W, 2, false, true},    // others may write
        {R, 0, W, 2, false, false},   // no sharing
        {R, 0, R, 2, false, false},
        {R, 1, R, 1, false, true},    // readers together
        {R, 1, W, 2, false, false},   // others may only read
        {W, 1, R, 1, false, false},   // the second would refuse the first one's writing
        {W, 1, R, 2, false, true},
        {R, 2, R, 0, false, false},   // the second shares nothing with an open file
        {RW, 2, RW, 2, false, true},
        {R, 2, R, 2, true, true},     // delete on close needs the others to share deletion
        {R, 1, R, 2, true, false},
    };
    for (const Case& c : cases) {
        // An allowed delete-on-close row removes the file when its streams have closed, so it is
        // put back for the next row.
        if (!exists("s.txt")) put("s.txt", "data");
        SCOPED_TRACE(::testing::Message() << c.access1 << "/" << c.share1 << " then " << c.access2 << "/"
                                          << c.share2 << (c.deleteOnClose2 ? " delete" : ""));
        CDiskIOStream first(*uri("s.txt"), c.share1, 1, c.access1, false);
        if (c.allowed) {
            EXPECT_NO_THROW(CDiskIOStream(*uri("s.txt"), c.share2, 1, c.access2, c.deleteOnClose2));
        } else {
            EXPECT_THROW(CDiskIOStream(*uri("s.txt"), c.share2, 1, c.access2, c.deleteOnClose2),
                         CFileAccessDeniedError);
        }
    }
    put("s.txt", "data");
    // A refused create-or-empty leaves the file whole.
    P<IInStream> holder = factory.openInStream(*uri("s.txt"), 0);
    // The file may be emptied only after sharing is granted; emptying it as part of the open would
    // lose the data of the stream that holds it.
    EXPECT_THROW(factory.openOutStream(*uri("s.txt"), 2, 2, false), CFileAccessDeniedError);
    EXPECT_EQ(get("s.txt"), "data");
}

TEST_F(DiskStreamTest, SharingWithAnotherProcess) {
    put("p.txt", "data");
    struct Case {
        int share1, share2;
        bool allowed;
    };
    for (const Case& c : {Case{0, 2, false}, Case{2, 0, false}, Case{1, 1, true}, Case{2, 2, true}}) {
        SCOPED_TRACE(::testing::Message() << c.share1 << " then " << c.share2);
        // held is released at the end of each round, so the next pair starts with a free file.
        P<IInStream> held = factory.openInStream(*uri("p.txt"), c.share1);
        const int code = inChild([&] {
            try {
                // The child opens the file anew instead of using the inherited stream, so the two
                // opens meet across processes. It returns 0 when admitted and 1 when refused.
                CDiskIOStream mine(*uri("p.txt"), c.share2, 1, CDiskIOStream::kRead, false);
                return 0;
            } catch (const CFileAccessDeniedError&) {
                return 1;
            }
        });
        EXPECT_EQ(code, c.allowed ? 0 : 1);
    }
    // The parent's opens are no longer the child's: closing an inherited stream deletes nothing.
    P<IIOStream> temp = factory.openIOStream(*uri("t.tmp"), 2, 2, true);
    EXPECT_EQ(inChild([&] {
                  temp->close();
                  return 0;
              }),
              0);
    EXPECT_TRUE(exists("t.tmp"));
    // Dropping the parent's last reference is the close that does remove the file.
    temp = nullptr;
    EXPECT_FALSE(exists("t.tmp"));
}

TEST_F(DiskStreamTest, DeleteOnCloseAtTheLastClose) {
    P<IIOStream> first = factory.openIOStream(*uri("d.tmp"), 2, 2, true);
    first->write("x", 1);
    // The second stream did not ask for deletion, but it keeps the file in place after the first
    // one, which did, has closed.
    P<IInStream> second = factory.openInStream(*uri("d.tmp"), 2);
    first->close();
    EXPECT_TRUE(exists("d.tmp"));
    second = nullptr;  // destruction closes too
    EXPECT_FALSE(exists("d.tmp"));

    // A file that took the name in the meantime is not ours to remove.
    P<IOutStream> third = factory.openOutStream(*uri("e.tmp"), 2, 2, true);
    put("other", "keep me");
    // The rename puts a different file under the name, so deletion has to compare the file itself
    // and not trust the name.
    std::filesystem::rename(file("other"), file("e.tmp"));
    third->close();
    EXPECT_EQ(get("e.tmp"), "keep me");
}

TEST_F(DiskStreamTest, FailingWritesRaise) {
    // On Linux every write to /dev/full fails with ENOSPC, so a full disk needs no preparation. It
    // exists already, hence creation 1.
    CURI full(String(u"file:///dev/full"));
    P<IOutStream> out = factory.openOutStream(full, 2, 1, false);
    try {
        out->write("abc", 3);
        ADD_FAILURE() << "a write to a full device passed";
    } catch (const CError& e) {
        // The error text must carry the system's reason, not just say that writing failed.
        EXPECT_NE(e.getText().toStdString().find(std::strerror(ENOSPC)), std::string::npos)
            << e.getText().toStdString();
    }
    EXPECT_FALSE(out->isClosed());
    // The failed bytes are not kept back, so a later flush has nothing to fail on, and the stream
    // stays open.
    EXPECT_NO_THROW(out->flush());
    EXPECT_EQ(out->writeSome("", 0), 0);
}

TEST_F(DiskStreamTest, ShortWritesAreRetriedUntilTheyFail) {
    // Past the file-size limit the kernel writes what fits, then refuses the rest.
    const std::string path = file("limit.bin");
    P<IURI> u = uri("limit.bin");
    // The limit would hold for the whole test program, so it is set in a child. SIGXFSZ is ignored
    // there because it would end the process, whereas now the write returns an error.
    const int code = inChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {1000, 1000};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        P<IOutStream> out = factory.openOutStream(*u, 0, 2, false);
        const std::string data(4000, 'z');
        try {
            out->write(data.data(), int32_t(data.size()));
        } catch (const CError&) {
            return 1;
        }
        return 0;
    });
    // 1 means that the write raised; 0 would be a short write passed off as success, and 2 a limit
    // that could not be set.
    EXPECT_EQ(code, 1);
    // The first 1000 of the 4000 bytes were written before the refusal and stay in the file.
    EXPECT_EQ(std::filesystem::file_size(path), 1000u);
}

TEST_F(DiskStreamTest, FlushAndOneStreamFromSeveralThreads) {
    P<IOutStream> out = factory.openOutStream(*uri("f.bin"), 0, 2, false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Four threads times 250 writes times 4 bytes make 4000 bytes. Two writes at one
            // position would leave the file shorter.
            for (int i = 0; i < 250; ++i) out->write("abcd", 4);
        });
    for (auto& th : threads) th.join();
    out->flush();
    EXPECT_EQ(out->getSize(), 4000);
    // The standard library takes no part in the sharing rules, so it can read the file while out
    // still holds it with share 0.
    const std::string text = get("f.bin");
    // A write torn apart by another thread would break one of the four-byte groups.
    for (size_t i = 0; i < text.size(); i += 4) ASSERT_EQ(text.substr(i, 4), "abcd");
}
