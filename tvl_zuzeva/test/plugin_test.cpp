// The "zuzeva.decoder" module loaded by file into a media framework graph.
#include "media.h"

#include "tvl_kmf/kmf.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace zuzeva_test;

namespace {

// A plain copy of one queue entry, so tests can still inspect it after the framework's table has
// been released.
struct Packet {
    std::vector<std::string> keys;
    std::vector<int16_t> samples;
    int64_t ptNum = -1, ptDen = 0;
    bool end = false;
};

// Collects what the decoder sends. The pointer to this object travels from the port to the
// connector in connected, and work picks it up there for each call.
struct Sink {
    std::vector<Packet> packets;
    static int work(KMFPortConnector* c)
    {
        auto* s = static_cast<Sink*>(kmf_portConnectorGetUserData(c));
        KMFList* q = kmf_portConnectorGetQueue(c);
        // Empties the whole queue in one call. Each removed value is owned here and released at
        // the end of the turn.
        while (KMFValue* v = kmf_listRemoveFirst(q)) {
            KMFTable* t = kmf_asTable(v);
            Packet p;
            // Keys are kept in table order, because a test compares them as an ordered list.
            for (int i = 0; i < kmf_tableGetEntryCount(t); ++i) p.keys.emplace_back(kmf_tableGetKey(t, i));
            p.end = kmf_tableGetInt(t, "endofstream", 0) != 0;
            const void* data = nullptr;
            size_t size = 0;
            if (kmf_tableGetData(t, "data", &data, &size, 0)) {
                auto* b = static_cast<const unsigned char*>(data);
                // Joins two bytes, low byte first, into one value. The bound i + 1 < size keeps an
                // odd last byte from being read as half a value.
                for (size_t i = 0; i + 1 < size; i += 2) p.samples.push_back(static_cast<int16_t>(b[i] | (b[i + 1] << 8)));
            }
            int64_t w;
            kmf_tableGetFract(t, "presentationtime", &w, &p.ptNum, &p.ptDen);
            s->packets.push_back(std::move(p));
            kmf_release(v);
        }
        kmf_release(q);
        return 1;
    }
    static int connected(KMFPort* port, KMFPortConnector* c)
    {
        kmf_portConnectorSetUserData(c, kmf_portGetUserData(port));
        kmf_portConnectorSetWorkFunc(c, work);
        return 1;
    }
};

// The encoded files are made once for the suite, as running the tools is slow compared with a
// test. Context, graph, decoder node and sink are new for each test, so no state passes between
// tests.
class Plugin : public ::testing::Test {
protected:
    static TempDir* dir;
    static std::string stereo, mono;
    static void SetUpTestSuite()
    {
        // The folder must exist before the file names are built from it. lame runs only when its
        // WAV file was made.
        dir = new TempDir();
        stereo = dir->file("stereo.mp3");
        mono = dir->file("mono.mp3");
        std::string a = dir->file("a.wav"), b = dir->file("b.wav");
        if (makeWav(a, 44100, 2, 1.5)) run({"lame", "--quiet", "-V", "3", a, stereo});
        if (makeWav(b, 32000, 1, 1.0)) run({"lame", "--quiet", "-b", "64", b, mono});
    }
    static void TearDownTestSuite()
    {
        // Deleting the object also removes the folder with the encoded files.
        delete dir;
        dir = nullptr;
    }

    void SetUp() override
    {
        ASSERT_EQ(kmf_create(&ctx), 0);
        ASSERT_TRUE(kmf_loadPluginModule(ctx, TVL_ZUZEVA_MODULE));
        graph = kmf_newGraph(ctx, 1);
        decoder = kmf_graphDirectCreateNode(graph, "zuzeva.decoder", 0);
        // Node ids are compared with 0, which stands for a node that could not be created.
        ASSERT_NE(decoder, 0);
    }
    void TearDown() override
    {
        // The graph goes first, since it was created from the context.
        kmf_release(graph);
        kmf_destroy(ctx);
    }

    // Connects a "read" command source with the given parameters; answers the connection's result.
    int connectSource(const char* uri, bool wantVideoZero = true)
    {
        KMFTable* params = kmf_newTable(ctx);
        if (uri) kmf_tableSetString(params, "uri", uri);
        if (wantVideoZero) kmf_tableSetDouble(params, "wantvideo", 0);
        kmf_tableSetDouble(params, "wantaudio", 1);
        // The counter gives each source its own name, because one test connects several to the
        // same graph. The same name then serves to find the node's port.
        std::string name = "command:read" + std::to_string(sources++);
        KMFNode* node = kmf_graphAddNewStaticCommandNode(graph, "read", params, name.c_str(), 0);
        kmf_release(params);
        KMFPort* out = kmf_graphFindNodePort(graph, kmf_nodeGetID(node), name.c_str());
        KMFPort* in = kmf_graphFindNodePort(graph, decoder, "zuzeva.decoder.commandin");
        // Clears the old code, so an error read after this call belongs to this connection
        // attempt.
        kmf_setLastError(ctx, 0);
        int r = kmf_graphCreateConnection(graph, in, out);
        kmf_release(in);
        kmf_release(out);
        kmf_release(node);
        return r;
    }

    // Call this after a successful connectSource: the decoder's audio port is looked up here, and
    // it does not exist while every source so far has been refused.
    void connectSink()
    {
        KMFNode* node = kmf_graphAddNewNode(graph, "sink");
        KMFPort* in = kmf_nodeAddNewPort(node, KMF_PORT_INPUT, "sink.in");
        // Both settings must precede the connection, because connected reads the user data when
        // the ports are joined.
        kmf_portSetUserData(in, &sink);
        kmf_portSetOnConnectFunc(in, Sink::connected);
        KMFPort* out = kmf_graphFindNodePort(graph, decoder, "zuzeva.decoder.audio.0");
        ASSERT_TRUE(out);
        ASSERT_TRUE(kmf_graphCreateConnection(graph, out, in));
        kmf_release(out);
        kmf_release(in);
        kmf_release(node);
    }

    // Works the graph step by step until it reports that it is finished; the limit turns an
    // endless run into a failure. If the graph is still marked finished it returns without any
    // work, so a second run needs the decoder's flag cleared first.
    void runToEnd()
    {
        for (int i = 0; i < 100000 && !kmf_graphGetFinishedForNow(graph); ++i) ASSERT_TRUE(kmf_graphWork(graph));
        ASSERT_TRUE(kmf_graphGetFinishedForNow(graph));
    }

    // The caller owns the returned table and must release it; only the port is released here.
    KMFTable* outputDescription()
    {
        KMFPort* out = kmf_graphFindNodePort(graph, decoder, "zuzeva.decoder.audio.0");
        KMFValue* d = kmf_portGetDescription(out);
        kmf_release(out);
        return kmf_asTable(d);
    }

    KMFContext* ctx = nullptr;
    KMFGraph* graph = nullptr;
    int64_t decoder = 0;
    int sources = 0;
    Sink sink;
};
TempDir* Plugin::dir = nullptr;
std::string Plugin::stereo, Plugin::mono;

TEST_F(Plugin, RegistersTheDecoderForMp3)
{
    KMFPlugin* p = kmf_findPlugin(ctx, "zuzeva.decoder");
    ASSERT_TRUE(p);
    KMFList* ext = kmf_pluginGetDecodeFileExtensions(p);
    ASSERT_EQ(kmf_listGetEntryCount(ext), 1);
    KMFValue* e = kmf_listGetEntry(ext, 0);
    EXPECT_STREQ(kmf_tableGetString(kmf_asTable(e), "fileextension", ""), ".mp3");
    EXPECT_STREQ(kmf_tableGetString(kmf_asTable(e), "mimetype", ""), "audio/mpeg");
    kmf_release(e);
    kmf_release(ext);
    kmf_release(p);
    KMFPort* in = kmf_graphFindNodePort(graph, decoder, "zuzeva.decoder.commandin");
    KMFValue* d = kmf_portGetDescription(in);
    EXPECT_STREQ(kmf_tableGetString(kmf_asTable(d), "portclass", ""), "staticcommand");
    EXPECT_STREQ(kmf_tableGetString(kmf_asTable(d), "command", ""), "read");
    kmf_release(d);
    kmf_release(in);
}

TEST_F(Plugin, RefusesSourcesItCannotRead)
{
    // The cases below borrow this string's characters, so it must live until the loop is done.
    std::string uri = "file://" + stereo;
    struct Case {
        const char* uri;
        bool wantVideoZero;
        int error;
    } cases[] = {
        {nullptr, true, 22},                      // no "uri"
        {uri.c_str(), false, 28},                 // "wantvideo" left at its default
        {"http://example.org/a.mp3", true, 28},   // not a local file
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(connectSource(c.uri, c.wantVideoZero));
        EXPECT_EQ(kmf_getLastError(ctx), c.error);
    }
    // For a file that does not exist only the refusal is checked, not the error code.
    std::string missing = "file://" + dir->file("missing.mp3");
    EXPECT_FALSE(connectSource(missing.c_str()));
    // Refused sources leave no audio port behind, and the same decoder still accepts a good source
    // afterwards.
    KMFPort* out = kmf_graphFindNodePort(graph, decoder, "zuzeva.decoder.audio.0");
    EXPECT_FALSE(out);
    EXPECT_TRUE(connectSource(uri.c_str()));
}

TEST_F(Plugin, SendsDataPacketsWithTimesAndThenTheEnd)
{
    std::string uri = "file://" + stereo;
    ASSERT_TRUE(connectSource(uri.c_str()));
    KMFTable* d = outputDescription();
    ASSERT_TRUE(d);
    // The order counts: the description's keys are compared as a list, not as a set.
    const std::vector<std::string> keys = {"mediatype", "format", "portclass", "duration", "pcm.bitspervalue",
                                           "pcm.signed", "channels", "samplerate", "channelids"};
    std::vector<std::string> got;
    for (int i = 0; i < kmf_tableGetEntryCount(d); ++i) got.emplace_back(kmf_tableGetKey(d, i));
    EXPECT_EQ(got, keys);
    EXPECT_STREQ(kmf_tableGetString(d, "mediatype", ""), "audio");
    EXPECT_STREQ(kmf_tableGetString(d, "format", ""), "pcm.interleaved");
    EXPECT_EQ(kmf_tableGetInt(d, "channels", 0), 2);
    EXPECT_EQ(kmf_tableGetInt(d, "samplerate", 0), 44100);
    int64_t w, num, den;
    ASSERT_TRUE(kmf_tableGetFract(d, "duration", &w, &num, &den));
    EXPECT_EQ(den, 1000);
    // The time is in milliseconds. The tolerance is three frames of about 26.2 ms, so 1421.4 to
    // 1578.6 passes.
    EXPECT_NEAR(static_cast<double>(num), 1500.0, 3 * 26.2);  // encoder delay and padding
    KMFValue* ids = kmf_tableGet(d, "channelids");
    ASSERT_EQ(kmf_listGetEntryCount(kmf_asList(ids)), 2);
    KMFValue* right = kmf_listGetEntry(kmf_asList(ids), 1);
    EXPECT_STREQ(kmf_stringGetValue(kmf_asString(right)), "right");
    kmf_release(right);
    kmf_release(ids);
    kmf_release(d);

    connectSink();
    runToEnd();
    // At least two data packets and the end packet, so the times are checked beyond the first
    // packet.
    ASSERT_GE(sink.packets.size(), 3u);
    ASSERT_TRUE(sink.packets.back().end);
    std::vector<std::string> dataKeys = keys;
    dataKeys.push_back("data");
    dataKeys.push_back("presentationtime");
    size_t samples = 0;
    // The bound leaves out the last packet, which was just shown to be the end packet.
    for (size_t i = 0; i + 1 < sink.packets.size(); ++i) {
        const Packet& p = sink.packets[i];
        ASSERT_FALSE(p.end);
        EXPECT_EQ(p.keys, dataKeys);
        // 16384 bytes are 8192 values, or 4096 stereo pairs, about 92.9 ms of sound.
        EXPECT_LE(p.samples.size(), 16384u / 2);
        EXPECT_EQ(p.ptDen, 1000);
        // The time of the packet's first sample.
        EXPECT_NEAR(static_cast<double>(p.ptNum), static_cast<double>(samples / 2) * 1000.0 / 44100, 1.0);
        // Added after the time check, which needs the count before this packet. It counts values
        // of both channels, hence the halving: 8192 values put the next packet at 4096 / 44.1 =
        // 92.9 ms.
        samples += p.samples.size();
    }
    EXPECT_EQ(sink.packets[0].ptNum, 0);
    EXPECT_NEAR(static_cast<double>(samples / 2) / 44100.0, 1.5, 0.1);

    // After the end every further call sends another end packet.
    size_t before = sink.packets.size();
    KMFNode* node = kmf_graphGetNode(graph, decoder);
    // Without clearing the flag runToEnd would return at once and no further packet would come.
    kmf_nodeSetFinishedForNow(node, 0);
    kmf_release(node);
    runToEnd();
    ASSERT_EQ(sink.packets.size(), before + 1);
    EXPECT_TRUE(sink.packets.back().end);
}

TEST_F(Plugin, SkipToTimeLandsWithinAFrame)
{
    std::string uri = "file://" + stereo;
    ASSERT_TRUE(connectSource(uri.c_str()));
    connectSink();
    runToEnd();
    // The whole decoded file serves as the reference in which the sound after the skip is located.
    std::vector<int16_t> all;
    for (const auto& p : sink.packets) all.insert(all.end(), p.samples.begin(), p.samples.end());

    KMFTable* cmd = kmf_newTable(ctx);
    kmf_tableSetString(cmd, "command", "rewind");
    // An unknown command is refused with its own error; the same table is then reused for a valid
    // one.
    EXPECT_FALSE(kmf_graphDoNodeCommand(graph, decoder, cmd));
    EXPECT_EQ(kmf_getLastError(ctx), 28);
    kmf_tableSetString(cmd, "command", "skiptotime");
    kmf_tableSetDouble(cmd, "presentationtime", 0.6);
    EXPECT_TRUE(kmf_graphDoNodeCommand(graph, decoder, cmd));
    kmf_release(cmd);

    // Drops the packets of the first run, so that index 0 is the first one after the skip.
    sink.packets.clear();
    KMFNode* node = kmf_graphGetNode(graph, decoder);
    kmf_nodeSetFinishedForNow(node, 0);
    kmf_release(node);
    runToEnd();
    ASSERT_GE(sink.packets.size(), 2u);
    const Packet& first = sink.packets[0];
    ASSERT_FALSE(first.end);
    ASSERT_GE(first.samples.size(), 512u);
    const double frameMs = 1152 * 1000.0 / 44100;
    double pt = static_cast<double>(first.ptNum);
    // The command takes seconds and packets carry milliseconds, so 0.6 becomes 600. The packet may
    // start later than asked, but not earlier.
    EXPECT_GE(pt, 600.0);
    long hit = -1;
    // Looks for the packet's first 512 values, 256 stereo pairs, in the reference. Steps of two
    // keep left and right aligned.
    for (long off = 0; off + 512 <= static_cast<long>(all.size()); off += 2)
        if (std::equal(first.samples.begin(), first.samples.begin() + 512, all.begin() + off)) {
            hit = off;
            break;
        }
    ASSERT_GE(hit, 0);
    // Turns the index into milliseconds: 52920 values are 26460 pairs, which is 600 ms.
    double at = static_cast<double>(hit / 2) * 1000.0 / 44100;
    EXPECT_LE(std::fabs(at - pt), frameMs) << "packet at " << pt << " ms holds the audio of " << at << " ms";
}

// The source is also at another sample rate, 32000, so values fixed for 44.1 kHz stereo would show
// up here.
TEST_F(Plugin, MonoFilesHaveOneCenterChannel)
{
    std::string uri = "file://" + mono;
    ASSERT_TRUE(connectSource(uri.c_str()));
    KMFTable* d = outputDescription();
    EXPECT_EQ(kmf_tableGetInt(d, "channels", 0), 1);
    EXPECT_EQ(kmf_tableGetInt(d, "samplerate", 0), 32000);
    KMFValue* ids = kmf_tableGet(d, "channelids");
    ASSERT_EQ(kmf_listGetEntryCount(kmf_asList(ids)), 1);
    KMFValue* c = kmf_listGetEntry(kmf_asList(ids), 0);
    EXPECT_STREQ(kmf_stringGetValue(kmf_asString(c)), "center");
    kmf_release(c);
    kmf_release(ids);
    kmf_release(d);
}

}  // namespace
