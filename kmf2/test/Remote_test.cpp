// The remote calls of a plug-in slave: their wire forms, and every call served over a socket pair by the
// slave's own serving code on a thread, over the slave test module.
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "kmf2/audio/KMFContextAudio.h"
#include "kmf2/common/PluginModule.h"
#include "kmf2/slave/SlaveServer.h"
#include "kmf2/test/support.h"
#include "vesk/System.h"
#include "vesk/win32/SocketStream.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/kmf2_Remote_test.XXXXXX");

using namespace kmf2;
using namespace kmf2::common;

namespace {

// The folder of the running executable with its closing slash, so a file name can be appended
// directly. The slave test module is looked for there.
std::string programFolder() {
    vesk::P<vesk::IURI> exe = vesk::getGlobal<vesk::ISystem>()->getExecutableURI();
    std::string path = vesk::pathFromURI(exe.get(), false).toStdString();
    return path.substr(0, path.rfind('/') + 1);
}

// The four bytes of v, lowest first, whatever the byte order of the machine: 119 becomes 77 00 00
// 00 in hex.
std::vector<uint8_t> le32(int32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// The slave's service on one end of a socket pair, a plug-in client on the other.
struct SLoopback {
    // The client's end has this context and the served end gets another in the constructor, so the
    // two sides do not share a memory manager by accident.
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    vesk::P<CKMFPluginClient> client;
    std::thread server;
    std::string folder;

    SLoopback() {
        // mkdtemp writes the chosen name over the X's, so the template has to be a writable string
        // of our own.
        std::string tmpl = (std::filesystem::temp_directory_path() / "kmf2_remote_XXXXXX").string();
        folder = ::mkdtemp(tmpl.data());
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        // Each socket handle is shared by the two streams built over it, one for reading and one
        // for writing.
        auto served = vesk::adopt(new vesk::win32::CSocketHandle(fds[1]));
        auto mine = vesk::adopt(new vesk::win32::CSocketHandle(fds[0]));
        vesk::P<vesk::IURI> uri = vesk::uriFromPath(vesk::String::fromStdString(programFolder() + "libkmf2_test_slave.so"));
        vesk::P<audio::CKMFContextAudio> slaveContext = audio::makeContextAudio();
        // The module is loaded here, before the thread starts, so the server only has to serve it.
        vesk::P<IKMFPlugin> plugin = vesk::create<CPluginModule>(slaveContext.get(), uri.get());
        // The captures are copies of the smart pointers: the socket, the plug-in and its context
        // stay alive for the thread after the constructor's locals are gone.
        server = std::thread([served, plugin, slaveContext] {
            CSlaveServer slave(vesk::adopt<vesk::IInStream>(new vesk::win32::CSocketInStream(served)),
                               vesk::adopt<vesk::IOutStream>(new vesk::win32::CSocketOutStream(served)),
                               slaveContext.get(), plugin.get());
            slave.run();
            // When serving ends, the socket is shut down so that a client still waiting for an
            // answer is not left hanging.
            served->shutdown();
        });
        client = vesk::create<CKMFPluginClient>(vesk::adopt<vesk::IInStream>(new vesk::win32::CSocketInStream(mine)),
                                                vesk::adopt<vesk::IOutStream>(new vesk::win32::CSocketOutStream(mine)),
                                                context->getMemoryManager().get());
    }
    // The order matters. quit() makes the slave's run() return, which join() waits for; the client
    // goes only after that, and the folder last, when the slave can no longer write into it. An
    // error from quit() is swallowed because an exception must not leave a destructor.
    ~SLoopback() {
        try {
            client->quit();
        } catch (...) {
        }
        server.join();
        client.reset();
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    // The URI of a name in the test's folder. Pass create = false for a file that must be missing,
    // or that the slave is to make itself; otherwise a one-byte file is put there first.
    vesk::P<vesk::IURI> file(const std::string& name, bool create = true) {
        const std::string path = folder + "/" + name;
        if (create) std::ofstream(path) << "x";
        return vesk::uriFromPath(vesk::String::fromStdString(path));
    }
};

// Copies the block's bytes, so the result can be compared after the block or its picture has been
// released.
std::vector<uint8_t> blockBytes(vesk::IMemoryBlock* block) {
    return std::vector<uint8_t>(block->getData(), block->getData() + block->getSize());
}

}  // namespace

TEST(RemoteCalls, StructParametersTravelAsSizeAndRawBytesAndAreCheckedOnReading) {
    // A missing record is 32 zero bytes after the size 32.
    IKMFPluginRemote::tryCreateSourceFunction call(nullptr);
    // An ASSERT, because the record is reached by index 3 below and a shorter list would be read
    // past its end.
    ASSERT_EQ(call.parameters().size(), 4u);
    test::SMemoryOut out;
    call.parameters()[3]->serialize(out.out.get());
    std::vector<uint8_t> expected = le32(32);
    // Four size bytes and 32 zeros make 36.
    expected.resize(36, 0);
    EXPECT_EQ(out.bytes(), expected);

    // Size 119 for a 120-byte record: refused before any byte of the record is read.
    std::vector<uint8_t> wrong = le32(119);
    wrong.resize(4 + 120, 0xAB);
    auto in = test::readerOver(wrong);
    IFormatServer::getVideoParameterFunction reply(nullptr);
    try {
        reply.results()[0]->deserialize(in.get());
        FAIL() << "no error";
    } catch (const vesk::CRemoteException& e) {
        EXPECT_EQ(e.getText().toStdString(), "CRemoveVarStruct: size of struct is different");
    }
    // The reader must stand just behind the size. The next four bytes are then the 0xAB filling,
    // and reading them shows that the refusal consumed nothing of the record.
    EXPECT_EQ(in->readUInt32(), 0xABABABABu) << "the record's bytes stay unread";
}

TEST(RemoteCalls, SourceAndFormatClientsCrossThePipeAsAnEmptyObject) {
    test::SMemoryOut out;
    vesk::P<vesk::CMemoryIOStream> dummy = vesk::create<vesk::CMemoryIOStream>();
    // The streams are dummies, since writing the object must not depend on them: the expected form
    // has five bytes, a zero and then 123456 with its lowest byte first (40 E2 01 00 in hex).
    CSourceClient source{vesk::P<vesk::IInStream>(dummy), vesk::P<vesk::IOutStream>(dummy), nullptr};
    out.out->writeObject(&source);
    std::vector<uint8_t> expected{0};
    for (uint8_t b : le32(123456)) expected.push_back(b);
    EXPECT_EQ(out.bytes(), expected);
}

TEST(RemotePicture, CarriesTheTypeCodeBeforeThePicture) {
    vesk::P<vesk::IMemoryManager> memory = audio::makeContextAudio()->getMemoryManager();
    // YUY2, 1.5 s, 4x2, top-down, 16 bytes.
    test::SMemoryOut out;
    out.out->writeInt(2);
    out.out->writeDouble(1.5);
    out.out->writeInt(4);
    out.out->writeInt(2);
    out.out->writeBool(false);
    out.out->writeInt(16);
    std::vector<uint8_t> data(16);
    // Up to 15 * 9 = 135 nothing wraps, so the sixteen bytes all differ and a shifted or swapped
    // byte shows.
    for (int i = 0; i < 16; ++i) data[size_t(i)] = uint8_t(i * 9);
    out.out->write(data.data(), 16);
    // A carrier made without a picture is the receiving kind: deserialize() builds the picture,
    // and getPicture() hands it out.
    CKMFPictureRemote carrier(nullptr, memory.get());
    ASSERT_TRUE(carrier.deserialize(test::readerOver(out.bytes()).get()));
    vesk::P<IKMFPicture> yuy2 = carrier.getPicture();
    ASSERT_TRUE(yuy2);
    EXPECT_EQ(yuy2->getType(), kPictureYUY2);
    EXPECT_EQ(yuy2->getWidth(), 4);
    EXPECT_EQ(yuy2->getHeight(), 2);
    EXPECT_DOUBLE_EQ(yuy2->getTimestamp(), 1.5);
    EXPECT_EQ(blockBytes(vesk::castTo<CPictureBase>(yuy2)->getData().get()), data);
    EXPECT_EQ(carrier.getWidth(), 0) << "the carrier itself is inert";
    EXPECT_EQ(carrier.getType(), 0);

    for (int32_t type : {0, 5}) {
        // This carrier starts with a picture on purpose. The check after the failed read then
        // shows that the old one is dropped too, and is not mistaken for a received one.
        CKMFPictureRemote bad(yuy2.get(), memory.get());
        try {
            bad.deserialize(test::readerOver(le32(type)).get());
            ADD_FAILURE() << type;
        } catch (const vesk::CRemoteException& e) {
            EXPECT_EQ(e.getText().toStdString(), "CKMFPictureRemote: unknown picture type received");
        }
        EXPECT_FALSE(bad.getPicture()) << "no picture is left behind";
    }

    // RGB 2x1: type, time, sizes, bottom-up, size 8, the bytes; and back.
    const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    vesk::P<vesk::IMemoryBlock> block(vesk::adopt(new vesk::CMemoryBlock(8, pixels)));
    vesk::P<CRGBPicture> rgb = makeRGBPicture(memory.get(), 0.25, block.get(), 2, 1, true);
    test::SMemoryOut written;
    // The expected bytes below are written field by field rather than read back through the
    // carrier, so an error made alike in writing and reading cannot hide.
    CKMFPictureRemote(rgb.get(), memory.get()).serialize(written.out.get());
    test::SMemoryOut expected;
    expected.out->writeInt(1);
    expected.out->writeDouble(0.25);
    expected.out->writeInt(2);
    expected.out->writeInt(1);
    expected.out->writeBool(true);
    expected.out->writeInt(8);
    expected.out->write(pixels, 8);
    EXPECT_EQ(written.bytes(), expected.bytes());
    CKMFPictureRemote back(nullptr, memory.get());
    back.deserialize(test::readerOver(written.bytes()).get());
    ASSERT_TRUE(back.getPicture());
    EXPECT_EQ(back.getPicture()->getType(), kPictureRGB);
    EXPECT_TRUE(back.getPicture()->isBottomUp());
    EXPECT_EQ(blockBytes(vesk::castTo<CPictureBase>(back.getPicture())->getData().get()),
              std::vector<uint8_t>(pixels, pixels + 8));

    // A picture cut short is dropped.
    std::vector<uint8_t> cut = written.bytes();
    // The size field still promises 8 bytes while only 5 pixel bytes follow, so the read fails
    // after the type and sizes have been accepted.
    cut.resize(cut.size() - 3);
    CKMFPictureRemote partial(nullptr, memory.get());
    EXPECT_ANY_THROW(partial.deserialize(test::readerOver(cut).get()));
    EXPECT_FALSE(partial.getPicture());
}

TEST(RemoteCalls, PlugInQueriesAndAMissingSource) {
    SLoopback loop;
    EXPECT_EQ(loop.client->getPluginName().toStdString(), "slavetest");
    EXPECT_EQ(loop.client->getValidTypes(), 1 | 2 | 8 | 16);
    vesk::P<IPluginExtensions> list = loop.client->getValidExtensions(1);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->getExtensionCount(), 2);
    EXPECT_EQ(list->getExtension(1).toStdString(), "rec");
    EXPECT_EQ(loop.client->getLog().toStdString(), "") << "nothing logged yet";
    // The file is not created, and the answer is a null source rather than an exception. The muxer
    // request below is answered the same way.
    EXPECT_FALSE(loop.client->tryCreateSource(loop.file("none.slv", false).get(), 1, true, nullptr));
    EXPECT_FALSE(loop.client->tryCreateMuxer(nullptr, nullptr));
}

TEST(RemoteCalls, ASourceInTheSlaveAnswersAsTheLocalOne) {
    SLoopback loop;
    SSourceParams params;
    vesk::P<ISource> source = loop.client->tryCreateSource(loop.file("a.slv").get(), 3, true, &params);
    ASSERT_TRUE(source);
    // The one client object answers for all three interfaces. These are plain pointers into it and
    // own nothing, so source must stay alive while they are used.
    auto* video = vesk::dynamicCast<IVideoSource>(source);
    auto* sound = vesk::dynamicCast<IAudioSource>(source);
    auto* server = vesk::dynamicCast<ISourceServer>(source);
    ASSERT_TRUE(video && sound && server);
    EXPECT_FALSE(source->isOpened());
    source->open();
    EXPECT_TRUE(source->isOpened());
    const std::string log = server->getLog().toStdString();
    EXPECT_NE(log.find("slavetest: opened"), std::string::npos) << log;
    EXPECT_EQ(server->getLog().toStdString(), "") << "each entry is handed out once";
    EXPECT_EQ(video->getWidth(), 32);
    EXPECT_EQ(video->getHeight(), 16);
    EXPECT_EQ(video->getFrameRateNum(), 25);
    EXPECT_DOUBLE_EQ(video->getFrameDuration(), 0.04);
    // 12 pictures of 0.04 s each, the number the loop below has to count.
    EXPECT_DOUBLE_EQ(source->getDuration(), 0.48);
    EXPECT_EQ(source->getPluginName().toStdString(), "slavetest");
    EXPECT_NE(source->getURI()->toString().toStdString().find("a.slv"), std::string::npos);
    // The start time is only kept and given back: the pictures below are still stamped from 0.
    source->setStartTime(2.5);
    EXPECT_DOUBLE_EQ(source->getStartTime(), 2.5);

    int count = 0;
    while (vesk::P<IKMFPicture> picture = video->getNextPicture()) {
        EXPECT_EQ(picture->getType(), kPictureYV12);
        EXPECT_DOUBLE_EQ(picture->getTimestamp(), count * 0.04);
        std::vector<uint8_t> bytes = blockBytes(vesk::castTo<CPictureBase>(picture)->getData().get());
        // A full luma plane and two chroma planes of a quarter each: 32 * 16 * 3 / 2 = 768 bytes.
        ASSERT_EQ(bytes.size(), 32u * 16 * 3 / 2);
        // Byte k of picture n is n * 7 + k, cut to eight bits, so picture 3 has 26 here. A
        // repeated or skipped picture gives another value.
        EXPECT_EQ(bytes[5], uint8_t(count * 7 + 5));
        ++count;
    }
    EXPECT_EQ(count, 12);
    EXPECT_TRUE(source->isEOF());
    // A seek must also work from the end of the stream. 0.4 s is exactly the time of picture 10.
    source->skipToTime(0.4);
    EXPECT_DOUBLE_EQ(video->peekNextPictureTimestamp(), 0.4);

    vesk::P<IAudioStreamInfos> streams = sound->getAudioStreamInfos();
    ASSERT_TRUE(streams);
    ASSERT_EQ(streams->getStreamCount(), 1);
    EXPECT_EQ(streams->getStreamInfo(0).codec.toStdString(), "pcm_s16le");
    int chunks = 0;
    // The seek above does not move the sound: all six chunks still come, starting with chunk 0.
    while (vesk::P<audio::IAudioChunk> chunk = sound->getNextAudioChunk()) {
        EXPECT_EQ(chunk->getSampleSize(), 400);
        EXPECT_EQ(chunk->getSampleData()[7], uint8_t(chunks * 3 + 7));
        ++chunks;
    }
    EXPECT_EQ(chunks, 6);
    source->close();
    EXPECT_FALSE(source->isOpened());
}

// A procedure returns before its result is known, so the slave keeps the failure and sends it as
// the answer to the next call that waits for one. That call throws although it did nothing wrong
// itself.
TEST(RemoteCalls, AFailedProcedureAnswersTheNextFunctionCall) {
    SLoopback loop;
    vesk::P<ISource> source = loop.client->tryCreateSource(loop.file("throw.slv").get(), 1, true, nullptr);
    ASSERT_TRUE(source);
    source->open();  // a procedure: no reply
    try {
        source->isOpened();
        FAIL() << "the open failure was lost";
    } catch (const vesk::CRemoteException& e) {
        EXPECT_NE(e.getText().toStdString().find("slavetest cannot open"), std::string::npos) << e.getText().toStdString();
    }
    EXPECT_FALSE(source->isOpened()) << "the error is answered once";
}

TEST(RemoteCalls, AFormatInTheSlaveRecordsWhatItIsGiven) {
    SLoopback loop;
    SFormatParams params;
    params.nSampleRate = 44100;
    params.nChannels = 2;
    // A marker in the record. Reading 77 back through getVideoParameter() shows that the record
    // made the trip to the slave and back.
    params.videoWords[0] = 77;
    vesk::P<vesk::IURI> uri = loop.file("out.rec", false);
    vesk::P<IFormat> format = loop.client->tryCreateFormat(uri.get(), 24, true, &params);
    ASSERT_TRUE(format);
    auto* video = vesk::dynamicCast<IVideoFormat>(format);
    auto* sound = vesk::dynamicCast<IAudioFormat>(format);
    ASSERT_TRUE(video && sound);
    EXPECT_EQ(video->getVideoParameter()->videoWords[0], 77);
    EXPECT_EQ(video->getVideoParameter()->nSize, 120);
    EXPECT_EQ(sound->getSampleRate(), 44100);
    // 10,000,000,000 does not fit in 32 bits; cut to them it would come back as 1,410,065,408.
    EXPECT_EQ(format->getEstimatedSizeBytes(10.0), int64_t(10e9)) << "64-bit sizes pass unchanged";
    format->open();
    EXPECT_TRUE(format->isOpened());
    vesk::P<vesk::IMemoryManager> memory = loop.context->getMemoryManager();
    // An 8x4 YV12 picture has 48 bytes, and 47 * 5 = 235 still fits in a byte, so no two of them
    // are alike.
    std::vector<uint8_t> yv12(size_t(pictureLayoutSize(kPictureYV12, 8, 4)));
    for (size_t i = 0; i < yv12.size(); ++i) yv12[i] = uint8_t(i * 5);
    vesk::P<vesk::IMemoryBlock> block(vesk::adopt(new vesk::CMemoryBlock(int32_t(yv12.size()), yv12.data())));
    video->writeFrame(vesk::adopt<IKMFPicture>(new CYV12Picture(memory.get(), 0.5, block.get(), 8, 4, false)));
    const uint8_t samples[6] = {9, 8, 7, 6, 5, 4};
    vesk::P<vesk::IMemoryBlock> audioBlock(vesk::adopt(new vesk::CMemoryBlock(6, samples)));
    sound->writeAudioChunk(vesk::create<audio::CAudioChunk>(0.75, audioBlock.get()));
    format->close();
    // isOpened() waits for its reply, so the calls sent before it have been served and the file is
    // complete when it is read below.
    EXPECT_FALSE(format->isOpened());

    std::ifstream file(loop.folder + "/out.rec", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Four opening bytes, the picture with its tag, time, four header words and data (73), the
    // sound with its tag, time, size and data (19), and four closing bytes: 100 in all.
    const size_t expected = 4 + (1 + 8 + 16 + yv12.size()) + (1 + 8 + 4 + 6) + 4;
    ASSERT_EQ(bytes.size(), expected);
    // The picture's data starts after the opening and its own header: 4 + 1 + 8 + 16 = 29.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 29, bytes.begin() + 29 + long(yv12.size())), yv12);
    EXPECT_EQ(std::string(bytes.end() - 4, bytes.end()), "DONE");
}

// Decoded pictures in the program's shared slots, and the pipe where the slots cannot be had: the same
// pictures either way, and a program that holds more pictures than there are slots still gets them all.
TEST(RemoteCalls, DecodedPicturesComeThroughSharedSlotsOrWholeThroughThePipe) {
    struct Case {
        const char* name;
        bool slaveMayWrite;  // the slave checked its peer
        bool filesLeft;      // the program can still open a memory file
        // The expected outcome: slots are shared only when both conditions above hold.
        bool shared;
    };
    const Case cases[] = {{"shared", true, true, true},
                          {"no memory file for the program", true, false, false},
                          {"a slave that did not check its peer", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SLoopback loop;
        // Both ends run in this process, so its own id stands for a checked peer and 0 for none.
        // The setting belongs to the process, not to loop, which is why each round puts it back to
        // 0.
        allowSharedFramesFrom(c.slaveMayWrite ? ::getpid() : 0);
        vesk::P<ISource> source = loop.client->tryCreateSource(loop.file("a.slv").get(), 1, true, nullptr);
        ASSERT_TRUE(source);
        auto* client = vesk::dynamicCast<CSourceClient>(source);
        ASSERT_TRUE(client);
        source->open();
        rlimit files{};
        ::getrlimit(RLIMIT_NOFILE, &files);
        if (!c.filesLeft) {
            // Every number up to the limit is taken: no memory file can be made.
            const int next = ::dup(0);
            ::close(next);
            // dup() gave the lowest free number, so the numbers below next are all in use. With
            // next = 9 the limit allows 0 to 8 and nothing can be opened. Only the soft limit is
            // lowered, so it can be raised again afterwards.
            rlimit low = files;
            low.rlim_cur = rlim_t(next);
            ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        }
        std::string why;
        // A slot of 2048 bytes is ample for the 768-byte pictures, so size is never the reason for
        // a picture to take the pipe.
        const bool shared = client->shareDecodedFrames(32 * 16 * 4, &why);
        ::setrlimit(RLIMIT_NOFILE, &files);
        EXPECT_EQ(shared, c.shared) << why;
        EXPECT_EQ(client->sharesFrames(), c.shared);
        if (!c.shared) { EXPECT_FALSE(why.empty()) << "the reason is given"; }

        auto* video = vesk::dynamicCast<IVideoSource>(source);
        std::vector<vesk::P<IKMFPicture>> held;
        // The second round shows that slots let go after the first are filled again with the right
        // pictures.
        for (int round = 0; round < 2; ++round) {
            while (vesk::P<IKMFPicture> picture = video->getNextPicture()) held.push_back(picture);
            ASSERT_EQ(held.size(), 12u) << "round " << round;
            // The bytes are compared only now, with all twelve pictures still held, so a slot
            // written over by a later picture would be noticed.
            for (size_t n = 0; n < held.size(); ++n) {
                EXPECT_DOUBLE_EQ(held[n]->getTimestamp(), double(n) * 0.04);
                std::vector<uint8_t> expected(32 * 16 * 3 / 2);
                for (size_t i = 0; i < expected.size(); ++i) expected[i] = uint8_t(n * 7 + i);
                EXPECT_EQ(blockBytes(vesk::castTo<CPictureBase>(held[n])->getData().get()), expected) << n;
            }
            EXPECT_FALSE(video->getNextPicture()) << "the end stays the end";
            EXPECT_TRUE(source->isEOF());
            // This count needs kSlots to be no more than the 12 pictures held; with more slots the
            // expectation has to change.
            EXPECT_EQ(client->framesHeld(), c.shared ? CDecodedFrameSlots::kSlots : 0)
                << "beyond the slots the pictures cross the pipe";
            held.clear();
            EXPECT_EQ(client->framesHeld(), 0) << "letting go frees the slots";
            // Back to the first picture, so the next round gets the same twelve.
            source->skipToTime(0.0);
        }
        source->close();
        allowSharedFramesFrom(0);
    }
}

TEST(RemoteCalls, OfferingSlotsLeavesAFailedOpenToTheCallItAnswers) {
    SLoopback loop;
    allowSharedFramesFrom(::getpid());
    vesk::P<ISource> source = loop.client->tryCreateSource(loop.file("throw.slv").get(), 1, true, nullptr);
    ASSERT_TRUE(source);
    source->open();  // a procedure: no reply
    std::string why;
    // The offer is itself a call made while the open failure is still pending. It must neither
    // throw that failure nor use it up, because isOpened() below has to receive it.
    EXPECT_TRUE(vesk::dynamicCast<CSourceClient>(source)->shareDecodedFrames(4096, &why)) << why;
    try {
        source->isOpened();
        ADD_FAILURE() << "the open failure was lost";
    } catch (const vesk::CRemoteException& e) {
        EXPECT_NE(e.getText().toStdString().find("slavetest cannot open"), std::string::npos) << e.getText().toStdString();
    }
    allowSharedFramesFrom(0);
}
