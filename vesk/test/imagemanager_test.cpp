// The image manager's choice of loaders (by extension, by probing streams) and savers, and BMP files
// as the saver writes them, checked byte by byte and by ffmpeg's own reader.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/MemoryBlock.h"
#include "vesk/MemoryStream.h"
#include "vesk/StreamManager.h"
#include "vesk/URI.h"
#include "vesk/gui/BmpSaver.h"
#include "vesk/gui/ImageManager.h"
#include "test_support.h"

// Drives the image manager with fake loaders and savers that append an entry to a shared log when
// they are asked, so the tests compare whole call sequences and not just results. Each fake image
// carries its loader's magic in its first byte, which madeBy reads back to tell who made it.
// In-memory streams feed the stream forms, and files in a TempFolder feed the URI forms. The BMP
// half saves known pixels and compares the bytes, then starts ffprobe and ffmpeg as child
// processes, which inherit the environment declared here.
extern char** environ;

using namespace vesk;
using namespace vesk::gui;

namespace {

// A home of the program's own: the program's private temporary folder is made there.
const std::string& kHome = vesk::test::programTestHome("/tmp/vesk_imagemanager_test.XXXXXX");


using Bytes = std::vector<uint8_t>;

// Accepts data whose first byte is its magic; logs "name:first byte" for every probe.
class CFakeLoader : public CImageLoaderBase {
public:
    // The log and the mutex are borrowed and must stay alive as long as the loader is used. The
    // mutex may be null, which suits tests that load from one thread.
    CFakeLoader(std::string name, char magic, std::vector<std::string> extensions, std::vector<std::string>* log,
                std::mutex* logMutex = nullptr)
        : m_name(std::move(name)), m_magic(magic), m_extensions(std::move(extensions)), m_log(log),
          m_logMutex(logMutex) {}

    using CImageLoaderBase::tryLoad;
    // Reads up to two bytes and never puts them back, even when it refuses. A later loader sees
    // the right first byte only if the manager restores the position between probes.
    P<IImage> tryLoad(const P<IInStream>& stream, const PFrail<IValueList>&) override {
        // Kept for comparing addresses; it holds no reference, so it says which stream was passed
        // and not that the stream still exists.
        lastStream = stream.get();
        char first[2] = {0, 0};
        int32_t got = stream->read(first, 2);
        // Logged before the throw and the refusal below, so a probe leaves its entry whatever its
        // outcome. An empty stream is logged as "-".
        note(m_name + ":" + (got > 0 ? std::string(1, first[0]) : std::string("-")));
        if (m_throws) throw CError(String("broken decoder"));
        if (got < 1 || first[0] != m_magic) return nullptr;
        P<CRGBAImage> image = create<CRGBAImage>(CImageSize{1, 1}, formatBGRA32());
        // For magic 'A' (0x41) the colour is 0x410000, and madeBy gets 0x41 back from byte 0.
        image->fill(uint32_t(uint8_t(m_magic)) << 16, 1.0);  // blue, the first byte of BGRA32
        return image;
    }
    // The base class decides whether to go on to the stream form. "A uri" followed by "A:A" in the
    // log means the file was opened and read; "A uri" alone means the loader declined by
    // extension.
    P<IImage> tryLoad(const IURI& uri, const PFrail<IValueList>& options) override {
        note(m_name + " uri");
        return CImageLoaderBase::tryLoad(uri, options);
    }
    // Builds a new list for each call and keeps the order and the letter case given to the
    // constructor.
    P<IConstEnum> getFileExtensions() override {
        P<IArray> list = createArray(10);
        for (const std::string& e : m_extensions) list->add(String::fromStdString(e).get());
        return list->getConstEnum();
    }

    IInStream* lastStream = nullptr;
    bool m_throws = false;

private:
    void note(const std::string& entry) {
        // Several threads may append at once when a mutex was given; push_back can move the
        // vector's storage, so appends must not overlap.
        if (m_logMutex) {
            std::lock_guard<std::mutex> lock(*m_logMutex);
            m_log->push_back(entry);
        } else {
            m_log->push_back(entry);
        }
    }

    std::string m_name;
    char m_magic;
    std::vector<std::string> m_extensions;
    std::vector<std::string>* m_log;
    std::mutex* m_logMutex;
};

// An input stream that cannot go back.
class CForwardStream : public CObject, public virtual IInStream {
public:
    explicit CForwardStream(std::string data) : m_data(std::move(data)) {}
    int64_t getPosition() override { return int64_t(m_position); }
    int64_t getSize() override { return int64_t(m_data.size()); }
    bool isClosed() override { return false; }
    void close() override {}
    P<IURI> getURI() override { return nullptr; }
    void readFully(void* buffer, int32_t count) override {
        // A short read has already consumed the remaining bytes when this raises, so the stream
        // then stands at its end.
        if (read(buffer, count) != count) throw CEndOfStreamError();
    }
    int32_t read(void* buffer, int32_t count) override {
        // Clamped to what is left: with 2 bytes of data, position 1 and a count of 2, one byte is
        // copied and 1 is returned. At the end the result is 0, not an error.
        size_t n = std::min(size_t(count), m_data.size() - m_position);
        std::memcpy(buffer, m_data.data() + m_position, n);
        m_position += n;
        return int32_t(n);
    }
    int32_t readSome(void* buffer, int32_t count) override { return read(buffer, count); }
    void skipFully(int32_t count) override { skip(count); }
    int32_t skip(int32_t count) override {
        size_t n = std::min(size_t(count), m_data.size() - m_position);
        m_position += n;
        return int32_t(n);
    }
    int32_t skipSome(int32_t count) override { return skip(count); }
    bool isEndOfStream() override { return m_position >= m_data.size(); }

private:
    std::string m_data;
    size_t m_position = 0;
};

// Without a URI the manager has no extension to look up and must probe; with one, the extension
// picks the first loader to ask.
P<CMemoryIOStream> memoryStream(const std::string& data, const char* uri = nullptr) {
    P<CMemoryIOStream> stream;
    if (uri) {
        CURI address(String::fromStdString(uri));
        stream = create<CMemoryIOStream>(nullptr, &address);
    } else {
        stream = create<CMemoryIOStream>();
    }
    stream->write(data.data(), int32_t(data.size()));
    // Writing leaves the position behind the last byte, where a loader would read nothing.
    stream->seek(0);
    return stream;
}

// The first pixel's blue byte: the magic of the loader that made the image.
char madeBy(const P<IImage>& image) {
    // '?' is no fake loader's magic, so an image of another kind shows up as a failed comparison
    // instead of a bad access.
    auto* rgba = dynamicCast<IRGBAImage>(image);
    return rgba ? char(rgba->getFirstRow()[0]) : '?';
}

// The log is declared before the manager and is therefore destroyed after it, so loaders held by
// the manager never outlast the vector they point to.
struct ManagerTest : ::testing::Test {
    std::vector<std::string> log;
    P<CImageManager> manager = create<CImageManager>();

    // Returns the loader so that a test can make it throw, remove it or look at the stream it
    // received.
    P<CFakeLoader> add(const char* name, char magic, std::vector<std::string> extensions) {
        P<CFakeLoader> loader = create<CFakeLoader>(name, magic, std::move(extensions), &log);
        manager->addLoader(loader);
        return loader;
    }
};

// Owns a uniquely named folder for one test; the destructor deletes it with whatever was written
// there, so its URIs are of use only while the object lives.
struct TempFolder {
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk_images_XXXXXX").string();
        // mkdtemp overwrites the X characters in place, hence the named, writable string and not a
        // temporary path.
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    P<IURI> uri(const std::string& name) const { return uriFromPath(String::fromStdString(path + "/" + name)); }
    std::string file(const std::string& name) const { return path + "/" + name; }
    void write(const std::string& name, const std::string& data) const {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before a loader opens it.
        std::ofstream(file(name), std::ios::binary) << data;
    }
    std::string path;
};

using Log = std::vector<std::string>;

}  // namespace

// Registration order matters: C is the newest, and B takes ".png" from A because it registers the
// same extension later in another case.
TEST_F(ManagerTest, StreamsGoToTheExtensionsLoaderThenToEveryLoaderNewestFirst) {
    add("A", 'A', {".png"});
    add("B", 'B', {".PNG", ".b"});
    add("C", 'C', {".c"});
    struct Case {
        const char* name;
        std::string data;
        const char* uri;
        char expected;
        Log probes;
    };
    // In an entry such as "B:A" the first letter is the loader and the second the byte it saw.
    // When the mapped loader refuses, the full pass starts from the newest and does not leave that
    // loader out, so B is asked twice for "A1" at x.PNG. The second letter staying the same within
    // a case shows that each probe began at the same position.
    const Case cases[] = {
        // The later loader took the extension over; the case of the URI does not matter.
        {"upper-case extension", "B1", "mem:/x.PNG", 'B', {"B:B"}},
        {"mapped loader refuses", "A1", "mem:/x.PNG", 'A', {"B:A", "C:A", "B:A", "A:A"}},
        // No URI: every loader from the newest, each from the position probing began.
        {"no uri", "A1", nullptr, 'A', {"C:A", "B:A", "A:A"}},
        {"unknown extension", "B1", "mem:/x.tif", 'B', {"C:B", "B:B"}},
        {"wrong extension", "C1", "mem:/x.b", 'C', {"B:C", "C:C"}},
        {"nobody", "Z1", "mem:/x.c", '\0', {"C:Z", "C:Z", "B:Z", "A:Z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        P<IImage> image = manager->tryLoad(memoryStream(c.data, c.uri));
        // '\0' stands for a case where no loader accepts and tryLoad must answer null.
        if (c.expected)
            EXPECT_EQ(madeBy(image), c.expected);
        else
            EXPECT_EQ(image, nullptr);
        EXPECT_EQ(log, c.probes);
    }

    // Probing starts where the stream stands, not at its beginning.
    log.clear();
    P<CMemoryIOStream> stream = memoryStream("xxA1");
    // With the position at 2 the loaders see 'A'. Had probing gone back to 0, the log would hold
    // "C:x".
    stream->seek(2);
    EXPECT_EQ(madeBy(manager->load(stream)), 'A');
    EXPECT_EQ(log, (Log{"C:A", "B:A", "A:A"}));

    // The raising form names the stream's file.
    try {
        // Where tryLoad answers null for a stream nobody accepts, load raises; the catch is needed
        // because the message is checked too.
        manager->load(memoryStream("Z", "mem:/nothing.c"));
        FAIL() << "no loader should accept";
    } catch (const CFileFormatNotSupportedError& e) {
        EXPECT_NE(e.getText().toStdString().find("nothing.c"), std::string::npos) << e.getText().toStdString();
    }
}

TEST_F(ManagerTest, StreamsThatCannotResetAreRecordedOnlyWhenSeveralLoadersMayNeedThem) {
    P<CFakeLoader> only = add("A", 'A', {".a"});
    P<CForwardStream> forward = create<CForwardStream>("A1");
    EXPECT_EQ(madeBy(manager->tryLoad(forward)), 'A');
    // With a single loader nothing has to be rewound, so the loader receives the caller's own
    // object.
    EXPECT_EQ(only->lastStream, static_cast<IInStream*>(forward.get()));  // passed unwrapped

    add("B", 'B', {".b"});
    log.clear();
    // The first stream has been consumed and cannot go back, so the second load needs a new one.
    P<CForwardStream> second = create<CForwardStream>("A2");
    EXPECT_EQ(madeBy(manager->tryLoad(second)), 'A');
    EXPECT_EQ(log, (Log{"B:A", "A:A"}));  // B's read was undone for A
    // A was handed another object than the caller's stream, the one that can replay what B had
    // read.
    EXPECT_NE(only->lastStream, static_cast<IInStream*>(second.get()));
}

TEST_F(ManagerTest, RemovingALoaderFallsBackToProbing) {
    P<CFakeLoader> a = add("A", 'A', {".a"});
    P<CFakeLoader> b = add("B", 'B', {".b"});
    manager->removeLoader(a);
    log.clear();
    EXPECT_EQ(madeBy(manager->tryLoad(memoryStream("B1", "mem:/x.b"))), 'B');
    EXPECT_EQ(log, (Log{"B:B"}));  // probed, not looked up: the map is empty
    log.clear();
    // The ".a" mapping went with its loader: B is probed once and refuses, and A, although the
    // test still holds it, is not asked.
    EXPECT_EQ(manager->tryLoad(memoryStream("A1", "mem:/x.a")), nullptr);
    EXPECT_EQ(log, (Log{"B:A"}));
}

TEST_F(ManagerTest, ALoaderThatRaisesEndsTheProbing) {
    add("A", 'A', {".a"});
    P<CFakeLoader> broken = add("B", 'B', {".b"});
    broken->m_throws = true;
    // A would have accepted this data, but it is never reached: an exception is not treated as a
    // refusal and passes through to the caller.
    EXPECT_THROW(manager->tryLoad(memoryStream("A1")), CError);
    EXPECT_EQ(log, (Log{"B:A"}));
}

TEST_F(ManagerTest, ExtensionsAreListedInLoaderOrderWithDuplicates) {
    add("A", 'A', {".jpg", ".JPEG"});
    add("B", 'B', {".png", ".jpg"});
    std::vector<std::string> all;
    for (P<IConstEnum> items = manager->getFileExtensions(); items->hasMore();) {
        PC<IBase> item = items->nextConst();
        // The const_cast is there because the enumeration yields const items while this String
        // constructor takes a non-const IString pointer.
        all.push_back(String(const_cast<IString*>(dynamicCast<IString>(item.get()))).toStdString());
    }
    // Lookup ignores case and the last registration wins, yet the listing keeps ".JPEG" as written
    // and shows ".jpg" for both loaders.
    EXPECT_EQ(all, (std::vector<std::string>{".jpg", ".JPEG", ".png", ".jpg"}));
}

TEST_F(ManagerTest, URIsGoToTheExtensionsLoaderThenToEveryLoaderOldestFirst) {
    TempFolder folder;
    folder.write("pic.a", "A1");
    folder.write("pic.b", "A1");
    folder.write("pic.JPG", "B1");
    add("A", 'A', {".a"});
    add("B", 'B', {".b", ".jpg"});

    EXPECT_EQ(madeBy(manager->load(*folder.uri("pic.a"))), 'A');
    EXPECT_EQ(log, (Log{"A uri", "A:A"}));

    log.clear();
    // The file is named .JPG and the loader registered ".jpg", so the lookup must ignore case for
    // URIs as well.
    EXPECT_EQ(madeBy(manager->tryLoad(*folder.uri("pic.JPG"))), 'B');
    EXPECT_EQ(log, (Log{"B uri", "B:B"}));

    // B owns ".b" but cannot read the data; A declines the extension without opening the file.
    log.clear();
    P<IURI> wrong = folder.uri("pic.b");
    try {
        // Unlike the stream form, this tryLoad raises when no loader accepts. A handler for CError
        // also catches derived errors, so the text and the type are compared to pin down which one
        // it was.
        manager->tryLoad(*wrong);
        FAIL() << "no loader should accept";
    } catch (const CError& e) {
        EXPECT_EQ(e.getText(), String("could not find a valid image loader for uri: ") + wrong->toString());
        EXPECT_EQ(e.getType(), String("Error"));
    }
    // The mapped loader B goes first and refuses after reading 'A'. The full pass then runs from
    // the oldest: A logs its URI call without a read, and B is asked a second time.
    EXPECT_EQ(log, (Log{"B uri", "B:A", "A uri", "B uri", "B:A"}));

    // A missing file of a matching loader is the stream's error, passed through unchanged.
    EXPECT_THROW(manager->tryLoad(*folder.uri("missing.a")), CFileNotFoundError);
}

// The loaders have no extensions, so each load probes from C down to A while other threads do the
// same on the shared manager.
TEST_F(ManagerTest, LoadsFromSeveralThreadsAtOnce) {
    std::mutex logMutex;
    for (auto [name, magic] : {std::pair{"A", 'A'}, std::pair{"B", 'B'}, std::pair{"C", 'C'}})
        manager->addLoader(create<CFakeLoader>(name, magic, std::vector<std::string>{}, &log, &logMutex));
    std::atomic<int> loaded{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // The offset by t makes neighbouring threads want different loaders at the same
                // step: at i = 0 the four threads ask for A, B, C and A.
                char magic = "ABC"[(t + i) % 3];
                try {
                    // Each load has a stream of its own; what the threads share is the manager
                    // with its loaders. An exception leaving a thread function would end the
                    // program, so it is swallowed below and shows up as a missing count.
                    if (madeBy(manager->tryLoad(memoryStream(std::string(1, magic) + "x"))) == magic) ++loaded;
                } catch (...) {
                }
            }
        });
    }
    // The count is final only after the joins, and destroying a thread that was not joined would
    // terminate the program.
    for (std::thread& thread : threads) thread.join();
    // 4 threads times 50 loads. The log is not compared, since its order depends on how the
    // threads interleave.
    EXPECT_EQ(loaded.load(), 200);
}

TEST(ImageSavers, TheManagerAsksItsSaversNewestFirst) {
    // In the log "?" marks a canSave question and "!" an actual save. The other overrides are
    // there to complete the interface and leave no entry.
    struct CFakeSaver : CObject, IImageSaver {
        CFakeSaver(std::string name, bool accepts, Log* log) : name(std::move(name)), accepts(accepts), log(log) {}
        bool canSave(const void*, const PFrail<IBase>&) override {
            log->push_back(name + "?");
            return accepts;
        }
        bool trySave(const P<IImage>&, const P<IOutStream>&, const void*, const PFrail<IBase>&) override {
            log->push_back(name + "!");
            return true;
        }
        bool trySave(const P<IImage>&, const IURI&, const void*, const PFrail<IBase>&) override { return false; }
        void save(const P<IImage>&, const P<IOutStream>&, const void*, const PFrail<IBase>&) override {}
        void save(const P<IImage>&, const IURI&, const void*, const PFrail<IBase>&) override {}
        std::string name;
        bool accepts;
        Log* log;
    };
    Log log;
    P<CImageManager> manager = create<CImageManager>();
    P<IImage> image = create<CRGBAImage>(CImageSize{1, 1}, formatBGRA32());
    EXPECT_FALSE(manager->canSave(nullptr));
    // With no saver registered, canSave answers false and save raises.
    EXPECT_THROW(manager->save(image, P<IOutStream>(create<CMemoryIOStream>())), CFileFormatNotSupportedError);

    manager->addSaver(create<CFakeSaver>("old", true, &log));
    P<IImageSaver> declining = create<CFakeSaver>("new", false, &log);
    manager->addSaver(declining);
    // The newer saver is asked first and declines, and the missing "new!" shows that its trySave
    // is then not called.
    EXPECT_TRUE(manager->trySave(image, P<IOutStream>(create<CMemoryIOStream>())));
    EXPECT_EQ(log, (Log{"new?", "old?", "old!"}));
    manager->removeSaver(declining);
    log.clear();
    EXPECT_TRUE(manager->canSave(nullptr));
    EXPECT_EQ(log, (Log{"old?"}));

    // The global manager comes with the BMP saver, which declines any selector.
    int selector = 0;
    // A null selector means no particular format is asked for; below, just the address of selector
    // matters, not its value.
    EXPECT_TRUE(getGlobal<IImageManager>()->canSave(nullptr));
    EXPECT_FALSE(getGlobal<IImageManager>()->canSave(&selector));
    EXPECT_FALSE(create<CBitmapImageSaver>()->canSave(&selector));
}

namespace {

// Reads four bytes, lowest first, and needs at + 3 to be inside the vector. The casts come before
// the shifts so that a byte of 0x80 or more does not shift into the sign bit of an int.
uint32_t le32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The bytes are copied out while the stream still holds its block, so the result outlives both.
Bytes saveToMemory(const P<IImage>& image) {
    P<CMemoryIOStream> stream = create<CMemoryIOStream>();
    EXPECT_TRUE(create<CBitmapImageSaver>()->trySave(image, P<IOutStream>(stream)));
    const uint8_t* data = static_cast<const uint8_t*>(stream->getBlock()->getData());
    return Bytes(data, data + stream->getSize());
}

// Runs a program with an argument vector (no shell) and answers its standard output.
bool runProgram(const std::vector<std::string>& args, std::string& output) {
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the child, while the copy that dup2 makes as
    // descriptor 1 stays open there. The output is appended, so callers pass an empty string.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    std::vector<char*> argv;
    // The pointers refer into args, which must stay unchanged until the program is started; the
    // null that follows ends the vector.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    // Looks the program up in PATH and returns an error number, so a program that is not installed
    // normally ends in the false below.
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading; while it is open, read would wait for
    // more data and never report the end.
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return false;
    }
    char buffer[4096];
    ssize_t n;
    // Reads until end of file or an error, and retries when a signal interrupts. Draining the pipe
    // before waiting keeps a child with much output from blocking on a full pipe.
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) output.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    // Collects the child so that no zombie is left, again retrying after a signal.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal counts as failure, as does a non-zero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(BitmapImageSaver, WritesTheHeaderAndTheRowsBottomUp) {
    P<CRGBAImage> image = create<CRGBAImage>(CImageSize{2, 2}, formatBGRA32());
    const uint8_t pixels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::memcpy(image->getFirstRow(), pixels, 8);
    // The second row is found through the stride, which need not equal width times four.
    std::memcpy(image->getFirstRow() + image->getStride(), pixels + 8, 8);
    Bytes file = saveToMemory(image);
    // 54 header bytes plus 2 x 2 pixels of 4 bytes make 70, the size that the header repeats at
    // offset 2.
    ASSERT_EQ(file.size(), 70u);
    const Bytes header = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0,
                          32, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 54), header);
    // The lower row, 9 to 16, comes first; bytes within a row keep their order because the image
    // is already BGRA.
    EXPECT_EQ(Bytes(file.begin() + 54, file.end()), (Bytes{9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}));

    // Other layouts and bottom-up memory are converted on the way; a 3x1 RGB24 image gives 12 pixel bytes.
    P<CRGBAImage> rgb = create<CRGBAImage>(CImageSize{3, 1}, formatRGB24(), -9);
    const uint8_t rgbPixels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::memcpy(rgb->getFirstRow(), rgbPixels, 9);
    Bytes converted = saveToMemory(rgb);
    // 54 + 3 x 1 x 4 = 66: three bytes per pixel in memory become four in the file.
    ASSERT_EQ(converted.size(), 66u);
    EXPECT_EQ(le32(converted, 2), 66u);
    EXPECT_EQ(le32(converted, 18), 3u);
    EXPECT_EQ(le32(converted, 22), 1u);
    // The RGB pixel 1, 2, 3 comes out as 3, 2, 1 with an added alpha of 255.
    EXPECT_EQ(Bytes(converted.begin() + 54, converted.end()), (Bytes{3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255}));

    // An empty image is a header alone.
    Bytes empty = saveToMemory(create<CRGBAImage>(CImageSize{0, 3}, formatBGRA32()));
    EXPECT_EQ(empty.size(), 54u);
    // Offset 34 holds the size of the pixel data, which is 0 for a width of 0 although the height
    // is 3.
    EXPECT_EQ(le32(empty, 34), 0u);
}

TEST(BitmapImageSaver, FilesOpenInFFmpeg) {
    std::string probe;
    // Skips the test instead of failing it when ffprobe cannot be run.
    if (!runProgram({"ffprobe", "-version"}, probe)) GTEST_SKIP() << "ffprobe is not installed";
    TempFolder folder;
    // Odd width, so a reader that expected padded rows would see the wrong pixels.
    P<CRGBAImage> image = create<CRGBAImage>(CImageSize{3, 2}, formatRGBA32());
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                              10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    std::memcpy(image->getFirstRow(), pixels, 12);
    std::memcpy(image->getFirstRow() + image->getStride(), pixels + 12, 12);
    P<IURI> uri = folder.uri("out.bmp");
    // Goes through the global manager, so this also covers its registered BMP saver and the saving
    // to a URI.
    getGlobal<IImageManager>()->save(P<IImage>(image), *uri);

    std::string info;
    ASSERT_TRUE(runProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                            "stream=width,height,pix_fmt", "-of", "default=noprint_wrappers=1", folder.file("out.bmp")},
                           info));
    // The bgra format shows that the reader takes the fourth byte as alpha, which the second row's
    // values other than 255 then put to use.
    EXPECT_EQ(info, "width=3\nheight=2\npix_fmt=bgra\n");

    // ffmpeg's decoded pixels, top row first, as RGBA: the same bytes as the image.
    std::string raw;
    // The final "-" sends the frame to standard output, where runProgram collects 3 x 2 x 4 = 24
    // bytes.
    ASSERT_TRUE(runProgram({"ffmpeg", "-v", "error", "-i", folder.file("out.bmp"), "-f", "rawvideo", "-pix_fmt",
                            "rgba", "-"},
                           raw));
    EXPECT_EQ(Bytes(raw.begin(), raw.end()), Bytes(std::begin(pixels), std::end(pixels)));

    // Saving again empties the old file first.
    getGlobal<IImageManager>()->save(P<IImage>(create<CRGBAImage>(CImageSize{1, 1}, formatBGRA32())), *uri);
    // 54 + 4 = 58 bytes; the earlier file had 54 + 24 = 78, and its tail would remain if the file
    // were not emptied.
    EXPECT_EQ(std::filesystem::file_size(folder.file("out.bmp")), 58u);
}
