// Sources and formats in slave processes: the encapsulated source and format and the boxed plug-ins,
// over the slave test module and over kmf2_ffmpeg on the script's clips.
#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "kmf2/audio/KMFContextAudio.h"
#include "kmf2/slave/PluginHandler.h"
#include "kmf2/common/PluginModule.h"
#include "kmf2/slave/Encapsulated.h"
#include "kmf2/test/slave_support.h"
#include "kmf2/test/support.h"
#include "vesk/System.h"
#include "vesk/win32/PrivateFolder.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/kmf2_Encapsulated_test.XXXXXX");

using namespace kmf2;
using namespace kmf2::common;

namespace {

const vesk::String kTestModule(u"kmf2_test_slave");

// Returns a copy, so the bytes can still be compared after the picture or its slave is gone. The
// picture must derive from CPictureBase for the cast to hold.
std::vector<uint8_t> bytesOf(IKMFPicture* picture) {
    vesk::P<vesk::IMemoryBlock> data = vesk::castTo<CPictureBase>(picture)->getData();
    return std::vector<uint8_t>(data->getData(), data->getData() + data->getSize());
}

// Tests presence alone, not readability, and works for devices such as /dev/full as well as for
// files.
bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }
std::string pathOf(const vesk::IURI* uri) { return vesk::pathFromURI(uri, false).toStdString(); }

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// comparison.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A context whose temporary folder is a fresh one, so that the slave's files can be counted.
struct SWorld {
    // The context is made by its initialiser before the constructor body runs, which then
    // redirects its temporary folder before a test can start a slave from it.
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    std::string folder, temp;

    SWorld() {
        // mkdtemp overwrites the X characters in place, so it needs a writable string of its own
        // and not a literal.
        std::string tmpl = (std::filesystem::temp_directory_path() / "kmf2_encaps_XXXXXX").string();
        folder = ::mkdtemp(tmpl.data());
        // The temporary folder is a subfolder, so the inputs and outputs that file() places in the
        // parent do not count as slave leftovers.
        temp = folder + "/temp";
        ::mkdir(temp.c_str(), 0700);
        context->getBaseDirectories()->setTempDirectory(vesk::uriFromPath(vesk::String::fromStdString(temp)).get());
    }
    // Tests declare the world before their sources and formats. Those are destroyed first, in
    // reverse order, so their slaves are released before the folder is removed.
    ~SWorld() { std::system(("rm -rf '" + folder + "'").c_str()); }

    // With create false the path is merely named, which suits outputs and inputs that must be
    // missing. A created file holds a single "x"; the pictures the tests expect come from the test
    // module, not from this content.
    vesk::P<vesk::IURI> file(const std::string& name, bool create = true) {
        if (create) std::ofstream(folder + "/" + name) << "x";
        return vesk::uriFromPath(vesk::String::fromStdString(folder + "/" + name));
    }
    // Gives 0 for an empty folder and 1 for anything else, not a real count, so compare it with 0
    // and nothing more.
    size_t tempFiles() {
        return test::commandOutput("ls -A '" + temp + "' | wc -l") == "0\n" ? 0 : 1;
    }
    // Prefetching is chosen through switch A of the shared context, so it is set before the source
    // is made. Type 3 asks for pictures and sound together, and params may stay null.
    vesk::P<CEncapsulatedSource> source(const std::string& name, bool prefetch, SSourceParams* params = nullptr) {
        context->setSwitchA(prefetch);
        return vesk::create<CEncapsulatedSource>(context.get(), kTestModule, file(name).get(), 3, params);
    }
};

// Gives 0 while there is no slave. The local pointer keeps the handler alive while its process is
// queried.
uint32_t slavePid(CEncapsulatedSource* source) {
    vesk::P<CSlaveHandler> slave = source->getSlaveHandler();
    return slave && slave->getProcess() ? slave->getProcess()->getProcessId() : 0;
}

}  // namespace

TEST(EncapsulatedSource, ReadsTheSlavesPicturesWithAndWithoutPrefetching) {
    for (bool prefetch : {false, true}) {
        SCOPED_TRACE(prefetch ? "prefetching" : "direct");
        SWorld world;
        SSourceParams params;
        params.nSampleRate = 22050;
        params.nChannels = 1;
        params.nBytesPerSample = 2;
        vesk::P<CEncapsulatedSource> source = world.source("a.slv", prefetch, &params);
        // Before open there is no slave to ask, so width is 0 and duration -1, while the sample
        // rate is already answered from the record.
        EXPECT_EQ(source->getWidth(), 0) << "no slave yet";
        EXPECT_DOUBLE_EQ(source->getDuration(), -1.0);
        EXPECT_EQ(source->getSampleRate(), 22050);
        EXPECT_FALSE(source->isOpened());
        source->open();
        EXPECT_TRUE(source->isOpened());
        EXPECT_EQ(source->getWidth(), 32) << "only values the slave gave are kept";
        EXPECT_EQ(source->getHeight(), 16);
        // The test module's clip has 12 pictures 0.04 s apart, which gives 0.48 s; the loop below
        // reads exactly those.
        EXPECT_DOUBLE_EQ(source->getDuration(), 0.48);
        EXPECT_EQ(source->getSampleRate(), 22050) << "the record answers, not the slave";
        EXPECT_EQ(source->getChannelCount(), 1);
        for (int i = 0; i < 12; ++i) {
            // Peeking must not consume anything: the read right after it still has to return the
            // picture at time 0.
            if (i == 0) { EXPECT_DOUBLE_EQ(source->peekNextPictureTimestamp(), 0.0); }
            vesk::P<IKMFPicture> picture = source->getNextPicture();
            ASSERT_TRUE(picture) << i;
            EXPECT_DOUBLE_EQ(picture->getTimestamp(), i * 0.04);
            // Byte 3 identifies the picture: 3 for the first, 10 for the second, 80 for the last.
            // A repeated, skipped or reordered picture would not match.
            EXPECT_EQ(bytesOf(picture.get())[3], uint8_t(i * 7 + 3));
        }
        // Reading on past the end keeps giving null, in both modes, without an error or a wait.
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(source->getNextPicture()) << "the end stays the end";
        // 0.2 s is the sixth picture (5 * 0.04). The seek comes after the end was reached, so it
        // also has to clear the end state, and with prefetching nothing fetched earlier may be
        // delivered.
        source->skipToTime(0.2);
        vesk::P<IKMFPicture> after = source->getNextPicture();
        ASSERT_TRUE(after);
        EXPECT_DOUBLE_EQ(after->getTimestamp(), 0.2) << "reading restarts at the new position";
        vesk::P<audio::IAudioChunk> chunk = source->getNextAudioChunk();
        ASSERT_TRUE(chunk);
        // With one channel and 2 bytes per sample, 400 bytes are 200 samples.
        EXPECT_EQ(chunk->getSampleSize(), 400);

        // The process id has to be taken before close, since the comparison below is with the
        // slave of the first opening.
        const uint32_t first = slavePid(source.get());
        source->close();
        EXPECT_FALSE(source->isOpened());
        EXPECT_EQ(source->getWidth(), 32) << "kept across close";
        source->open();
        EXPECT_NE(slavePid(source.get()), first) << "a new slave for the new opening";
        EXPECT_TRUE(source->getNextPicture());
        source->close();
        // The source object still exists here, so close itself must have removed the slave's
        // files, not the destructor.
        EXPECT_EQ(world.tempFiles(), 0u);
    }
}

TEST(EncapsulatedSource, AMissingFileIsMadeAndFailsToOpen) {
    SWorld world;
    vesk::P<CPluginModuleBoxed> boxed = vesk::create<CPluginModuleBoxed>(world.context.get(), kTestModule);
    // Making the source does not touch the file, so a pointer comes back even for a missing one;
    // the failure surfaces in open.
    vesk::P<ISource> source = boxed->tryCreateSource(world.file("none.slv", false).get(), 3, false, nullptr);
    ASSERT_TRUE(source) << "made for any URI";
    EXPECT_FALSE(boxed->tryCreateMuxer(nullptr, nullptr));
    // The second attempt must give the same error as the first: a failed open leaves the source
    // closed and able to try again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            source->open();
            FAIL() << "opened";
        } catch (const CKMFError& e) {
            EXPECT_EQ(e.getText().toStdString(),
                      "could not create source \"" + world.file("none.slv", false)->toString().toStdString() +
                          "\" in slave");
        }
    }
    EXPECT_EQ(world.tempFiles(), 0u);
}

TEST(EncapsulatedSource, AKilledSlaveIsReportedAndLeavesNothingBehind) {
    for (bool prefetch : {false, true}) {
        SCOPED_TRACE(prefetch ? "prefetching" : "direct");
        SWorld world;
        // Declared outside the inner block so that the process can still be looked up once the
        // source has been destroyed.
        uint32_t pid = 0;
        {
            vesk::P<CEncapsulatedSource> source = world.source("a.slv", prefetch);
            source->open();
            ASSERT_TRUE(source->getNextPicture());
            // The first picture gives the slots their size; the next ones come through them.
            vesk::P<IKMFPicture> held = source->getNextPicture();
            ASSERT_TRUE(held);
            EXPECT_TRUE(source->sharesFrames());
            // Copied before the kill, as the reference for the check that the held picture keeps
            // its content afterwards.
            const std::vector<uint8_t> bytes = bytesOf(held.get());
            pid = slavePid(source.get());
            ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
            try {
                // Pictures fetched before the kill may still be handed out, so the error need not
                // come on the first read, but it must come within 20.
                for (int i = 0; i < 20; ++i) source->getNextPicture();
                FAIL() << "no error";
            } catch (const CKMFError& e) {
                // rfind with position 0 matches at the very start or not at all, so this is a
                // prefix test; the slave's own report follows the prefix.
                EXPECT_EQ(e.getText().toStdString().rfind("CKMFPluginBoxed::checkForSlaveError: Error in kmf2_slave:", 0),
                          0u)
                    << e.getText().toStdString();
            }
            // close raises for the dead slave too, and the held picture is checked after it, when
            // the source has let go of its slave.
            EXPECT_THROW(source->close(), CKMFError);
            EXPECT_TRUE(bytesOf(held.get()) == bytes) << "a picture in a shared slot outlives its slave";
        }
        // The process may take a moment to vanish, so it is polled for up to 200 * 10 ms, about 2
        // seconds.
        for (int i = 0; i < 200 && !test::processGone(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(test::processGone(pid)) << "no zombie";
        EXPECT_EQ(world.tempFiles(), 0u) << "no kmf2_slave_ file";
        char prefix[32];
        // Pipe names carry this program's process id as eight hex digits, so process 4660 gives
        // "kmf2_slave-00001234". Pipes of other programs running at the same time are thereby not
        // counted.
        std::snprintf(prefix, sizeof prefix, "kmf2_slave-%08x", unsigned(::getpid()));
        // grep -c prints 0 but exits with status 1 when nothing matches; "|| true" keeps that
        // status from looking like a failed command.
        EXPECT_EQ(test::commandOutput("ls -A '" + vesk::win32::getPrivateRuntimeFolder() + "' | grep -c '^" + prefix +
                                      "' || true"),
                  "0\n")
            << "no pipe is left behind";
    }
}

// Where the program can make no memory file, the pictures cross the pipe whole and the log says why.
TEST(EncapsulatedSource, WithoutAMemoryFileThePicturesCrossThePipeAndTheLogSaysWhy) {
    SWorld world;
    vesk::P<CEncapsulatedSource> source = world.source("a.slv", false);
    // Opened before the limit is lowered, so the slave and its pipe already have their
    // descriptors. Open descriptors keep working under a lower limit.
    source->open();
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    // dup returns the lowest free descriptor number. If 0 to 11 are in use, next is 12, and a
    // limit of 12 allows no number above 11, so any new descriptor is refused.
    const int next = ::dup(0);
    ::close(next);
    rlimit low = files;
    // Only the soft limit is lowered; the hard limit stays, so the process may raise it again
    // afterwards.
    low.rlim_cur = rlim_t(next);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    // The first picture gives the slots their size, so this is the read during which the memory
    // file is wanted and refused.
    vesk::P<IKMFPicture> first = source->getNextPicture();
    ::setrlimit(RLIMIT_NOFILE, &files);
    // Asserted after the limit has been put back, because a failing ASSERT leaves the test at once
    // and would leave later tests without descriptors.
    ASSERT_TRUE(first);
    EXPECT_FALSE(source->sharesFrames());
    bool logged = false;
    for (const test::SLogEntry& entry : test::logEntries(world.context->getLogManager().get()))
        logged |= entry.level == "warning" && entry.text.find("cross the slave's pipe whole") != std::string::npos &&
                  entry.text.find("no memory file") != std::string::npos;
    EXPECT_TRUE(logged) << "the log says why";
    // The limit is normal again here, and the remaining 11 pictures must still arrive complete and
    // in order over the pipe.
    for (int i = 1; i < 12; ++i) {
        vesk::P<IKMFPicture> picture = source->getNextPicture();
        ASSERT_TRUE(picture) << i;
        EXPECT_EQ(bytesOf(picture.get())[3], uint8_t(i * 7 + 3)) << i;
    }
    EXPECT_FALSE(source->getNextPicture());
    // One refusal settles the matter for this source: although a memory file could now be made, it
    // stays with the pipe.
    EXPECT_FALSE(source->sharesFrames()) << "the program does not ask again";
    source->close();
}

TEST(EncapsulatedSource, ACrashingPlugInPutsItsCrashLogIntoTheErrorAndTheLog) {
    SWorld world;
    vesk::P<CEncapsulatedSource> source = world.source("crash.slv", true);
    // The slave dies while opening, so the error has to come out of open and carry the crash text,
    // not just say that the slave is gone.
    try {
        source->open();
        FAIL() << "opened";
    } catch (const CKMFError& e) {
        EXPECT_NE(e.getText().toStdString().find("kmf2_slave: fatal signal 11 (SIGSEGV)"), std::string::npos)
            << e.getText().toStdString();
    }
    bool logged = false;
    // The same crash text must also stand in the context's log at error level, so it is kept even
    // if a caller discards the exception.
    for (const test::SLogEntry& entry : test::logEntries(world.context->getLogManager().get()))
        logged |= entry.level == "error" && entry.text.find("fatal signal 11") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(EncapsulatedSource, AHangingSlaveTimesOutAndCloseStillReturns) {
    SWorld world;
    vesk::P<CEncapsulatedSource> source = world.source("hang.slv", true);
    source->open();
    // A steady clock is used because changes to the system time would otherwise distort the
    // measured wait.
    const auto start = std::chrono::steady_clock::now();
    try {
        // Opening succeeds and the first read hangs. The prefetching source gives up by itself
        // with its own message and does not wait for the slave without end.
        source->getNextPicture();
        FAIL() << "a picture";
    } catch (const vesk::CException& e) {
        EXPECT_EQ(e.getText().toStdString(), "CEncapsulatedSource: timeout while prefetching image");
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the source really waited, with 100 ms of slack below 5 seconds;
    // the upper bound leaves room for a loaded machine.
    EXPECT_GE(waited, std::chrono::milliseconds(4900));
    EXPECT_LT(waited, std::chrono::seconds(8));
    const auto closing = std::chrono::steady_clock::now();
    // With a hanging slave, close may raise or not. What counts is that it returns within 5
    // seconds and leaves the source closed.
    try {
        source->close();
    } catch (const vesk::CException&) {
    }
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(5));
    EXPECT_FALSE(source->isOpened());
}

TEST(EncapsulatedFormat, RecordsByteIdenticalAndFinishesItsFile) {
    SWorld world;
    SFormatParams params;
    params.nSampleRate = 48000;
    params.nChannels = 2;
    vesk::P<vesk::IURI> uri = world.file("out.rec", false);
    vesk::P<CEncapsulatedFormat> format =
        vesk::create<CEncapsulatedFormat>(world.context.get(), kTestModule, uri.get(), 24, &params);
    EXPECT_FALSE(format->isOpened());
    EXPECT_EQ(format->getSampleRate(), 48000);
    EXPECT_EQ(format->getVideoParameter()->nSize, 120);
    // Called before open on purpose: the setting has to reach the slave, so it starts one, and
    // open must then go on with that same process or the bit rate would be lost.
    format->setAudioBitRate(128000, 0, 0);
    ASSERT_TRUE(format->getSlaveHandler()) << "the bit rate starts the slave";
    const uint32_t pid = format->getSlaveHandler()->getProcess()->getProcessId();
    format->open();
    EXPECT_EQ(format->getSlaveHandler()->getProcess()->getProcessId(), pid) << "one slave";
    EXPECT_TRUE(format->isOpened());
    EXPECT_EQ(format->getWantedImageType(), kPictureYV12);

    vesk::P<vesk::IMemoryManager> memory = world.context->getMemoryManager();
    // The expected file is built alongside the calls. It holds "OPEN", one record per picture or
    // chunk, and "DONE", which the slave adds when it finishes.
    std::string expected = "OPEN";
    for (int i = 0; i < 5; ++i) {
        std::vector<uint8_t> data(size_t(pictureLayoutSize(kPictureRGB, 16, 8)));
        // The pattern wraps at 256 and shifts by one per picture: byte 20 is 260 + i, stored as 4
        // + i. Swapped pictures or displaced bytes therefore change the file.
        for (size_t k = 0; k < data.size(); ++k) data[k] = uint8_t(k * 13 + i);
        vesk::P<vesk::IMemoryBlock> block(vesk::adopt(new vesk::CMemoryBlock(int32_t(data.size()), data.data())));
        format->writeFrame(vesk::P<IKMFPicture>(makeRGBPicture(memory.get(), i * 0.5, block.get(), 16, 8, false)));
        const double time = i * 0.5;
        const int32_t header[4] = {kPictureRGB, 16, 8, int32_t(data.size())};
        // A picture record is 'P', 8 bytes of time, 16 bytes of header (type, width, height, size)
        // and the data. Numbers are appended in the machine's own byte order, so program and slave
        // must agree on it.
        expected += 'P';
        expected.append(reinterpret_cast<const char*>(&time), 8);
        expected.append(reinterpret_cast<const char*>(header), 16);
        expected.append(data.begin(), data.end());
    }
    const uint8_t samples[4] = {1, 2, 3, 4};
    vesk::P<vesk::IMemoryBlock> audioBlock(vesk::adopt(new vesk::CMemoryBlock(4, samples)));
    format->writeAudioChunk(vesk::create<audio::CAudioChunk>(1.25, audioBlock.get()));
    const double time = 1.25;
    const int32_t size = 4;
    // A chunk record is shorter: 'A', 8 bytes of time, a 4-byte size and the samples.
    expected += 'A';
    expected.append(reinterpret_cast<const char*>(&time), 8);
    expected.append(reinterpret_cast<const char*>(&size), 4);
    expected.append(reinterpret_cast<const char*>(samples), 4);
    // This must come before the log and the file are read, since releasing the last reference is
    // what makes the slave finish and write "DONE".
    format.reset();  // released without close: the slave finishes the file
    const std::string log = world.context->getLogManager()->getXml().toStdString();
    EXPECT_NE(log.find("slavetest: bit rate 128000"), std::string::npos) << "the slave's log reaches the program";
    EXPECT_EQ(readFile(world.folder + "/out.rec"), expected + "DONE");
    EXPECT_EQ(world.tempFiles(), 0u);
}

TEST(EncapsulatedFormat, FormatAndSourceSlavesRunAtTheProgramsOwnPriority) {
    SWorld world;
    SFormatParams params;
    params.nSampleRate = 48000;
    params.nChannels = 2;
    vesk::P<CEncapsulatedFormat> format =
        vesk::create<CEncapsulatedFormat>(world.context.get(), kTestModule, world.file("out.rec", false).get(), 24, &params);
    // Both slaves have to be running before priorities are compared, so the format and the source
    // are opened first.
    format->open();
    vesk::P<CEncapsulatedSource> source = world.source("a.slv", false);
    source->open();
    errno = 0;
    // Process 0 stands for the caller, so this is the test program's own nice value, whatever it
    // was started with.
    const int ours = ::getpriority(PRIO_PROCESS, 0);
    // The program renders on its own threads at its own nice; an encoder slave below that starves under load.
    EXPECT_EQ(::getpriority(PRIO_PROCESS, id_t(format->getSlaveHandler()->getProcess()->getProcessId())), ours)
        << "an encoder";
    EXPECT_EQ(::getpriority(PRIO_PROCESS, id_t(slavePid(source.get()))), ours) << "a decoder";
}

TEST(EncapsulatedFormat, FailuresInTheSlaveReachTheCaller) {
    SWorld world;
    // No such folder: open fails in the slave, and open says so.
    vesk::P<CEncapsulatedFormat> lost = vesk::create<CEncapsulatedFormat>(
        world.context.get(), kTestModule, world.file("no/such/out.rec", false).get(), 24, nullptr);
    try {
        lost->open();
        FAIL() << "opened";
    } catch (const vesk::CException& e) {
        // The text comes from the module inside the slave, so finding it here shows that the
        // slave's own reason crosses the process border.
        EXPECT_NE(e.getText().toStdString().find("slavetest cannot create its file"), std::string::npos);
    }

    // A full device: the write error comes at close at the latest.
    if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // /dev/full opens normally and fails writes with "no space left", so the error can appear only
    // after a successful open.
    vesk::P<CEncapsulatedFormat> full = vesk::create<CEncapsulatedFormat>(
        world.context.get(), kTestModule, vesk::uriFromPath(vesk::String(u"/dev/full")).get(), 24, nullptr);
    full->open();
    std::vector<uint8_t> data(size_t(pictureLayoutSize(kPictureRGB, 64, 64)), 7);
    vesk::P<vesk::IMemoryBlock> block(vesk::adopt(new vesk::CMemoryBlock(int32_t(data.size()), data.data())));
    vesk::P<IKMFPicture> picture(makeRGBPicture(world.context->getMemoryManager().get(), 0.0, block.get(), 64, 64, false));
    // Stays false when nothing is raised and also when the error has some other text, so both
    // cases fail the check below.
    bool reported = false;
    try {
        // Output may be buffered, so the failure can surface at any of the three writes or not
        // before close; that is why both are inside the try.
        for (int i = 0; i < 3; ++i) full->writeFrame(picture);
        full->close();
    } catch (const vesk::CException& e) {
        reported = e.getText().toStdString().find("slavetest: write failed") != std::string::npos;
    }
    EXPECT_TRUE(reported);

    // A format that lacks pictures raises instead of dropping them.
    vesk::P<CEncapsulatedFormat> refused = vesk::create<CEncapsulatedFormat>(
        world.context.get(), kTestModule, world.file("refuse.rec", false).get(), 24, nullptr);
    // No open is called: the first write tries to create the format and reports that failure. The
    // second meets the remembered failure and has its own wording, so the order of the two texts
    // matters.
    for (const char* expected : {"could not create format", "format could not be created"}) {
        try {
            refused->writeFrame(picture);
            // ADD_FAILURE does not leave the test, unlike FAIL, so the second attempt still runs
            // when the first one goes wrong.
            ADD_FAILURE() << expected;
        } catch (const CKMFError& e) {
            EXPECT_EQ(e.getText().toStdString().rfind(expected, 0), 0u) << e.getText().toStdString();
        }
    }
}

// A slave that dies names the file it was reading or writing beside its own report, also once that report
// has crossed another process as text.
TEST(EncapsulatedSlaves, AKilledSlaveNamesTheFileItWasReadingOrWriting) {
    SWorld world;
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "a format" : "a source");
        // The input is created for the source; the output is left for the format's slave to make.
        vesk::P<vesk::IURI> uri = world.file(writing ? "out.rec" : "a.slv", !writing);
        vesk::P<CEncapsulatedSource> source;
        vesk::P<CEncapsulatedFormat> format;
        // Held separately so that the process can be polled below in the same way for a source and
        // for a format.
        vesk::P<CSlaveHandler> slave;
        if (writing) {
            format = vesk::create<CEncapsulatedFormat>(world.context.get(), kTestModule, uri.get(), 24, nullptr);
            format->open();
            slave = format->getSlaveHandler();
        } else {
            source = world.source("a.slv", false);
            source->open();
            slave = source->getSlaveHandler();
        }
        ASSERT_TRUE(slave && slave->getProcess());
        ASSERT_EQ(::kill(pid_t(slave->getProcess()->getProcessId()), SIGKILL), 0);
        // Waits up to 5 seconds for the exit to be noticed, so that the next call meets a process
        // that has ended and not one still dying.
        for (int i = 0; i < 500 && !slave->getProcess()->hasExited(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const uint8_t samples[4] = {1, 2, 3, 4};
        vesk::P<vesk::IMemoryBlock> block(vesk::adopt(new vesk::CMemoryBlock(4, samples)));
        try {
            if (writing)
                format->writeAudioChunk(vesk::create<audio::CAudioChunk>(0.0, block.get()));
            else
                source->getNextPicture();
            FAIL() << "no error";
        } catch (const CKMFError& e) {
            const std::string text = e.getText().toStdString();
            EXPECT_EQ(text.rfind("CKMFPluginBoxed::checkForSlaveError: Error in kmf2_slave:\n\n", 0), 0u) << text;
            // The file is carried in a field beside the message. The text itself stays free of it,
            // so a caller can decide how to present the name.
            EXPECT_EQ(text.find(uri->toString().toStdString()), std::string::npos) << "the report stays the slave's";
            EXPECT_EQ(e.getSlaveFile().writing, writing);
            EXPECT_EQ(e.getSlaveFile().uri, uri->toString().toStdString());
            // As the encoder's slave passes it on: the report and the line.
            const SSlaveFile passed =
                findSlaveFile("Error in mge_slv:\n\n" + text + "\n" + slaveFileLine(e.getSlaveFile()));
            // The report was wrapped in a second report and the file line added at the end;
            // parsing that text must give back the same direction and URI.
            EXPECT_EQ(passed.writing, writing);
            EXPECT_EQ(passed.uri, uri->toString().toStdString());
        }
    }
}

TEST(EncapsulatedSlaves, OnlyALineOfItsOwnNamesAFile) {
    const struct {
        const char* text;
        bool known, writing;
        const char* uri;
    } cases[] = {
        {"kmf2_slave ended by signal 9 (SIGKILL)", false, false, ""},
        {"report\nkmf2_slave was reading file:///a/b.mp3", true, false, "file:///a/b.mp3"},
        {"kmf2_slave was writing file:///t/audio0.m4a\r\nmore", true, true, "file:///t/audio0.m4a"},
        {"first\nkmf2_slave was reading file:///1\nkmf2_slave was writing file:///2", true, true, "file:///2"},
        {"kmf2_slave was reading ", false, false, ""},
        {"said: kmf2_slave was reading file:///x", false, false, ""},
    };
    for (const auto& c : cases) {
        const SSlaveFile file = findSlaveFile(c.text);
        EXPECT_EQ(file.known(), c.known) << c.text;
        EXPECT_EQ(file.uri, c.uri) << c.text;
        // The direction has no meaning without a file, so it is compared just for the rows that
        // name one.
        if (c.known) { EXPECT_EQ(file.writing, c.writing) << c.text; }
    }
}

TEST(BoxedPlugin, QueriesGoThroughAShortLivedSlave) {
    SWorld world;
    vesk::P<CPluginModuleBoxed> boxed = vesk::create<CPluginModuleBoxed>(world.context.get(), kTestModule);
    // The boxed module answers with the module's name, whereas CKMFPluginBoxed below returns
    // "slavetest", the name that the plug-in inside gives itself.
    EXPECT_EQ(boxed->getPluginName().toStdString(), "kmf2_test_slave");
    EXPECT_EQ(boxed->getValidTypes(), 1 | 2 | 8 | 16);
    vesk::P<IPluginExtensions> list = boxed->getValidExtensions(1);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->getExtensionCount(), 2);
    EXPECT_EQ(world.tempFiles(), 0u) << "each query's slave is gone with its files";
    EXPECT_EQ(vesk::create<CKMFPluginBoxed>(world.context.get(), kTestModule)->getPluginName().toStdString(),
              "slavetest");
    // A module that cannot be loaded must end in a CKMFError; an empty set of types would look
    // like a plug-in with nothing to offer.
    EXPECT_THROW(vesk::create<CKMFPluginBoxed>(world.context.get(), vesk::String(u"no/such"))->getValidTypes(),
                 CKMFError);
}

// kmf2_ffmpeg in process and boxed give the same pictures and chunks.
TEST(BoxedPlugin, BoxedFramesAreByteIdenticalToInProcessOnes) {
    ASSERT_FALSE(test::clipsFolder().empty()) << "the clip script failed";
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    // The library's URI is resolved against the program's own, so it is looked for in the folder
    // of the executable.
    vesk::P<vesk::IURI> moduleURI = vesk::create<vesk::CURI>(
        vesk::getGlobal<vesk::ISystem>()->getExecutableURI().get(),
        static_cast<const vesk::IURI*>(vesk::create<vesk::CURI>(vesk::String(u"libkmf2_ffmpeg.so")).get()));
    if (!exists(pathOf(moduleURI.get()))) GTEST_SKIP() << "kmf2_ffmpeg is not built";
    // The in-process module takes a library URI and the boxed one a bare module name; both must
    // end up at the same plug-in for the comparison to mean anything.
    vesk::P<IKMFPlugin> local = vesk::create<CPluginModule>(context.get(), moduleURI.get());
    vesk::P<CPluginModuleBoxed> boxed = vesk::create<CPluginModuleBoxed>(context.get(), vesk::String(u"kmf2_ffmpeg"));
    // Both sources get this same record, so a difference in the sound cannot come from different
    // requested formats.
    SSourceParams record;
    record.bKeepOpened = 1;
    record.nSampleRate = 44100;
    record.nChannels = 2;
    record.nBytesPerSample = 2;
    // types is a bit mask: 1 for pictures, 2 for sound, 3 for both. maxPictures bounds the reading
    // and is 0 for sound-only clips; a value of 1000 also selects the longer seek test.
    struct Clip {
        const char* name;
        int32_t types;
        int maxPictures;
    };
    const Clip clips[] = {{"h264.mp4", 3, 1000},       {"mjpeg.avi", 1, 1000},        {"odd.mkv", 1, 1000},
                          {"mpeg2.mpg", 3, 1000},      {"h264_1080p.mp4", 3, 20},     {"mjpeg_1080p.avi", 1, 10},
                          {"odd_321x241.mkv", 1, 200}, {"pal_720x576.mpg", 3, 40},    {"song.mp3", 2, 0},
                          {"song.m4a", 2, 0},          {"surround_51.ac3", 2, 0}};
    for (bool prefetch : {false, true}) {
        context->setSwitchA(prefetch);
        for (const Clip& clip : clips) {
            SCOPED_TRACE(std::string(clip.name) + (prefetch ? " prefetching" : " direct"));
            // Clips missing from the folder are passed over, so their absence does not fail the
            // test.
            if (!exists(test::clipPath(clip.name))) continue;
            vesk::P<vesk::IURI> uri = test::clipURI(clip.name);
            vesk::P<ISource> a = local->tryCreateSource(uri.get(), clip.types, true, &record);
            vesk::P<ISource> b = boxed->tryCreateSource(uri.get(), clip.types, true, &record);
            ASSERT_TRUE(a && b);
            a->open();
            b->open();
            ASSERT_TRUE(b->isOpened());
            // These are plain pointers into a and b, which keep the objects alive. They are
            // checked inside the branches below, since a clip of one kind need not support the
            // other interface.
            auto* va = vesk::dynamicCast<IVideoSource>(a);
            auto* vb = vesk::dynamicCast<IVideoSource>(b);
            // Reads one picture from each source, so the two stay in step, and returns false once
            // either has none. If one ends early, the presence check above that return records the
            // mismatch.
            auto samePicture = [&](const char* where) {
                vesk::P<IKMFPicture> pa = va->getNextPicture();
                vesk::P<IKMFPicture> pb = vb->getNextPicture();
                EXPECT_EQ(bool(pa), bool(pb)) << where;
                if (!pa || !pb) return false;
                EXPECT_EQ(pa->getType(), pb->getType()) << where;
                EXPECT_EQ(pa->getWidth(), pb->getWidth()) << where;
                EXPECT_EQ(pa->getHeight(), pb->getHeight()) << where;
                // Times are compared exactly and without tolerance, because crossing to another
                // process must not alter a single bit.
                EXPECT_EQ(pa->getTimestamp(), pb->getTimestamp()) << where;
                EXPECT_TRUE(bytesOf(pa.get()) == bytesOf(pb.get())) << where;
                return true;
            };
            if (clip.types & kTypeVideoSource) {
                ASSERT_TRUE(va && vb);
                EXPECT_EQ(va->getWidth(), vb->getWidth());
                int n = 0;
                while (n < clip.maxPictures && samePicture("reading")) ++n;
                // Two sources that both gave nothing would agree with each other, so at least one
                // picture is required.
                EXPECT_GT(n, 0);
                // Asked after the reading, because the slots get their size from the first
                // picture.
                EXPECT_TRUE(vesk::dynamicCast<CEncapsulatedSource>(b)->sharesFrames()) << "pictures in shared slots";
                // The fixed seed makes the seek positions the same in every run, so a failure can
                // be repeated.
                std::mt19937 random(17);
                const double duration = a->getDuration();
                // Clips read with a limit of 1000 get 50 seeks; the others, such as the 1080p ones
                // with limits of 20 and 10, get 5.
                const int seeks = clip.maxPictures >= 1000 ? 50 : 5;
                for (int i = 0; i < seeks; ++i) {
                    // One time is drawn and given to both sources; drawing inside each call would
                    // send them to different places.
                    const double t = std::uniform_real_distribution<double>(0.0, duration)(random);
                    a->skipToTime(t);
                    b->skipToTime(t);
                    // The result is not used: close to the end there may be no picture, which is
                    // fine as long as both sources say so.
                    samePicture("after a seek");
                }
            }
            if (clip.types & kTypeAudioSource) {
                auto* aa = vesk::dynamicCast<IAudioSource>(a);
                auto* ab = vesk::dynamicCast<IAudioSource>(b);
                ASSERT_TRUE(aa && ab);
                // A sound-only clip is rewound to the start on both sides. With pictures, sound is
                // read from wherever the last seek left the two sources.
                if (!(clip.types & kTypeVideoSource)) {
                    a->skipToTime(0.0);
                    b->skipToTime(0.0);
                }
                for (int n = 0; n < 2000; ++n) {
                    vesk::P<audio::IAudioChunk> ca = aa->getNextAudioChunk();
                    vesk::P<audio::IAudioChunk> cb = ab->getNextAudioChunk();
                    // An ASSERT, because the lines below dereference both chunks; the equal size
                    // is asserted for the same reason, as memcmp reads that many bytes from each.
                    ASSERT_EQ(bool(ca), bool(cb)) << n;
                    if (!ca) break;
                    EXPECT_EQ(ca->getTimestamp(), cb->getTimestamp());
                    ASSERT_EQ(ca->getSampleSize(), cb->getSampleSize());
                    EXPECT_EQ(0, std::memcmp(ca->getSampleData(), cb->getSampleData(), size_t(ca->getSampleSize())));
                }
            }
            a->close();
            b->close();
        }
    }
}

TEST(BoxedPlugin, ABoxedHandlerOpensSourcesInSlaves) {
    SWorld world;
    // The module is listed in the context before the handler is created from it; the count of 1
    // shows that it was taken up.
    world.context->addPluginModule(kTestModule);
    vesk::P<IPluginHandler> handler = CPluginHandler::create(world.context.get(), true);
    ASSERT_TRUE(handler->isBoxed());
    ASSERT_EQ(handler->getPluginCount(), 1);
    SSourceParams record;
    record.bKeepOpened = 1;
    vesk::P<IVideoSource> source = handler->createVideoSource(world.file("clip.slv").get(), &record);
    ASSERT_TRUE(source);
    // The cast shows that the source really is the encapsulated kind, and so runs in a slave and
    // not in this process.
    ASSERT_TRUE(vesk::dynamicCast<CEncapsulatedSource>(source));
    // The test never calls open: the handler returns the source already opened, ready for the read
    // that follows.
    EXPECT_TRUE(source->isOpened());
    EXPECT_TRUE(source->getNextPicture());
    source->close();
}
