// The bytes of the slave protocol's packets and the encoder infos' text forms.
#include <tinyxml.h>

#include "mge/Slave.h"
#include "test_support.h"
#include "vesk/DataStreamImpl.h"
#include "vesk/MemoryStream.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/mge_Protocol_test.XXXXXX");

namespace mge::test {
namespace {

using namespace mge::slv;

std::vector<uint8_t> bytesOf(IDataPacket* packet, bool withType = false) {
    vesk::P<vesk::CMemoryIOStream> memory = vesk::create<vesk::CMemoryIOStream>();
    vesk::P<vesk::CDataOutStream> out = vesk::create<vesk::CDataOutStream>(vesk::P<vesk::IOutStream>(memory));
    if (withType) writePacket(out.get(), packet);
    else packet->write(out.get());
    vesk::P<vesk::IMemoryBlock> block = memory->getBlock();
    return std::vector<uint8_t>(block->getData(), block->getData() + block->getSize());
}

vesk::P<vesk::CDataInStream> over(const std::vector<uint8_t>& bytes) {
    vesk::P<vesk::IMemoryBlock> block(vesk::adopt(new vesk::CMemoryBlock(int32_t(bytes.size()), bytes.data())));
    return vesk::create<vesk::CDataInStream>(vesk::adopt<vesk::IInStream>(new vesk::CMemoryIOStream(block)));
}

std::string slvError(const std::vector<uint8_t>& bytes) {
    try {
        readPacket(over(bytes).get());
    } catch (const CSlvError& error) {
        EXPECT_EQ(error.getType().toStdString(), "mge_slv error");
        return error.getText().toStdString();
    }
    return "no error";
}

std::vector<uint8_t> named(const char* name, std::vector<uint8_t> body) {
    std::vector<uint8_t> out = {uint8_t(std::strlen(name)), 0, 0, 0};
    out.insert(out.end(), name, name + std::strlen(name));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TEST(Protocol, PacketBytes) {
    CStringPacket empty;
    EXPECT_EQ(bytesOf(&empty), (std::vector<uint8_t>{0, 0, 0, 0}));
    CAckPacket ack;
    const auto ackBytes = bytesOf(&ack, true);
    EXPECT_EQ(ackBytes, named("CAckPacket", {}));
    EXPECT_EQ(readPacket(over(ackBytes).get())->getTypeName().toStdString(), "CAckPacket");

    CFunctionCallPacket call(13);
    call.setInt("graphbuilderhandle", 7);
    call.setBool("twopassencoding", true);
    call.setString("twopassencoding", "0");
    vesk::P<IDataPacket> back = readPacket(over(bytesOf(&call, true)).get());
    CFunctionCallPacket* copy = asFunctionCall(back.get());
    EXPECT_EQ(copy->getId(), 13);
    EXPECT_EQ(copy->getInt("graphbuilderhandle"), 7);
    EXPECT_EQ(copy->getString("twopassencoding"), "0");
    EXPECT_EQ(copy->getInt("missing"), 0);
    EXPECT_EQ(copy->getDouble("graphbuilderhandle"), 7.0);
    EXPECT_THROW(asFunctionCall(&ack), vesk::CCastError);
    EXPECT_EQ(call.toString().toStdString(),
              "<CFunctionCallPacket type=\"13\">\n  <parameters>\n    <param>\n      <name>graphbuilderhandle</name>\n"
              "      <value>7</value>\n    </param>\n    <param>\n      <name>twopassencoding</name>\n"
              "      <value>0</value>\n    </param>\n  </parameters>\n</CFunctionCallPacket>");
}

TEST(Protocol, RefusedInput) {
    EXPECT_EQ(slvError(named("CFunctionCallPacket", {19, 0, 0, 0, 0, 0, 0, 0})), "invalid function call id: 19");
    EXPECT_EQ(slvError(named("CFunctionCallPacket", {18, 0, 0, 0, 0, 0, 0, 0})), "no error");
    EXPECT_EQ(slvError(named("CFunctionCallPacket", {1, 0, 0, 0, 0x01, 0x01, 0, 0})), "invalid parameter count: 257");
    EXPECT_EQ(slvError(named("CNopePacket", {})), "Could not create mge_slv packet with type: CNopePacket");
    EXPECT_EQ(slvError(named("CStringPacket", {0xFF, 0xFF, 0xFF, 0xFF})), "String length invalid");
    // 512 MiB + 1 is refused before anything is allocated.
    EXPECT_EQ(slvError(named("CStringPacket", {0x01, 0x00, 0x00, 0x20})), "String length invalid");
    EXPECT_EQ(slvError(named("CStringPacket", {5, 0, 0, 0, 'a'})).rfind("short read", 0), 0u);
    EXPECT_EQ(slvError(named("CBouncePacket", {0, 0, 0, 0})), "no error");
}

TEST(Protocol, EncoderInfoTexts) {
    VideoEncoderInfo video = videoInfo("<infile/>");
    video.minbitrate = 0;
    video.maxbitrate = 6000000;
    video.baseuri = "file:///base/";
    AudioEncoderInfo audio = audioInfo("<infile/>");
    audio.normalizeaudio = true;
    TiXmlDocument videoXml, audioXml;
    videoXml.Parse(serializeVideoInfos({video}, 0).c_str());
    audioXml.Parse(serializeAudioInfos({audio}, 1).c_str());
    const TiXmlElement* v = videoXml.RootElement()->FirstChildElement("entry");
    const TiXmlElement* a = audioXml.RootElement()->FirstChildElement("entry");
    ASSERT_TRUE(v && a);
    EXPECT_STREQ(videoXml.RootElement()->Value(), "videoencoderinfo");
    EXPECT_STREQ(v->Attribute("maxbitrate"), "0");
    EXPECT_STREQ(v->Attribute("minbitrate"), "6000000");
    EXPECT_STREQ(v->Attribute("baseuri"), "file:///base/");
    EXPECT_EQ(v->Attribute("shaderuri"), nullptr);
    EXPECT_STREQ(v->Attribute("listener_id"), "0");
    EXPECT_STREQ(a->Attribute("listener_id"), "1");
    EXPECT_STREQ(a->Attribute("normalizeaudio"), "1");
    EXPECT_STREQ(a->Attribute("infile"), "<infile/>");
}

}  // namespace
}  // namespace mge::test

namespace mge::test {
namespace {

using namespace mge::slv;

// A process manager over the scripted slave, with the builder it made.
struct SFakeSlave {
    vesk::P<CProcessManager> manager;
    vesk::P<IGraphBuilder> builder;
    explicit SFakeSlave(const char* script, bool create = true) {
        ::setenv("MGE_FAKE_SLAVE_SCRIPT", script, 1);
        const std::string exe = std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/mge_fake_slave";
        manager = vesk::create<CProcessManager>(vesk::uriFromPath(vesk::String::fromStdString(exe)), 0, 5000);
        if (!create) return;
        manager->connect();
        CFunctionCallPacket call(3);
        manager->sendPacket(&call);
        vesk::P<IDataPacket> reply = manager->receivePacket();
        builder = vesk::create<CBoxedGraphBuilder>(asFunctionCall(reply.get())->getInt("intresult"), manager);
    }
};

TEST(Proxies, ImagesForUnknownListenersAreReadAndAcknowledged) {
    SFakeSlave slave("unknown18");
    vesk::P<CRecordingListener> video = vesk::create<CRecordingListener>();
    vesk::P<CRecordingListener> audio = vesk::create<CRecordingListener>();
    VideoEncoderInfo v = videoInfo("x");
    v.listener = video;
    AudioEncoderInfo a = audioInfo("y");
    a.listener = audio;
    vesk::P<IEncoder> encoder = slave.builder->createEncoder({v}, {a}, nullptr);
    EXPECT_TRUE(encoder->encode(nullptr));
    // The RGB image, then the YUV one.
    EXPECT_EQ(video->images, (std::vector<std::pair<int, int>>{{4, 4}, {4, 4}}));
    // Listener 1 is the audio stream's.
    EXPECT_EQ(audio->positions, std::vector<double>{1.5});
}

TEST(Proxies, StopAnsweredEndsTheRunAndTheNextRequestStillPairs) {
    SFakeSlave slave("abort17");
    vesk::P<CRecordingListener> video = vesk::create<CRecordingListener>();
    video->aborted = true;
    VideoEncoderInfo v = videoInfo("x");
    v.listener = video;
    vesk::P<IEncoder> encoder = slave.builder->createEncoder({v}, {}, nullptr);
    EXPECT_FALSE(encoder->encode(nullptr));
    // The slave's late tick and result are taken before this request's answer.
    slave.builder->removeOutputFiles();
    slave.builder->removeTemporaryFolders();
}

TEST(Proxies, LogFileGoesFirstAndOnlyWhenSet) {
    for (bool withLog : {false, true}) {
        SFakeSlave slave("logfile");
        if (withLog) slave.builder->setLogFile(vesk::uriFromPath(vesk::String(u"/tmp/mge.log")));
        EXPECT_EQ(slave.builder->createEncoder({videoInfo("x")}, {}, nullptr)->encode(nullptr), withLog);
    }
}

TEST(ProcessManager, OnlyTheStartedChildMayConnect) {
    SFakeSlave slave("intruder", false);
    try {
        slave.manager->connect();
        FAIL() << "no error";
    } catch (const CSlvError& error) {
        EXPECT_EQ(error.getText().toStdString(), "mge_slv: the pipe's peer is not the slave that was started");
    }
}

// Both scripts read the creation call and end without answering.
std::string creationError(const char* script) {
    try {
        SFakeSlave slave(script);
    } catch (const CSlvError& error) {
        return error.getText().toStdString();
    }
    return "no error";
}

TEST(ProcessManager, CrashLogsAreReadUpToOneMebibyteAndExitCodesNamed) {
    EXPECT_EQ(creationError("bigcrashlog"), "Error in mge_slv:\n\n" + std::string(1 << 20, 'x'));
    EXPECT_EQ(creationError("exit3"), "Error in mge_slv:\n\nmge_slv_kmf2 ended with exit code 3");
}

}  // namespace
}  // namespace mge::test
