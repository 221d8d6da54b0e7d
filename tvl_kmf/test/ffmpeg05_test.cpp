// The picture module: converter, frame-rate converter and resizer chained as
// the video sources use them, fed by a source and read by a sink of the test.
#include "tvl_kmf/kmf.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kBGRA = 28;  // AV_PIX_FMT_BGRA

// One picture as the sink received it, copied out of its packet. linedelta is the number of bytes
// from one row to the next, so 32 pixels of 4 bytes give 128.
struct Frame {
    double time;
    int64_t width, height, linedelta;
    std::vector<uint8_t> data;
    double pixelAspect = 1;
};

// The test's feed: one picture per entry of times, then an end-of-stream packet. next moves on
// only when the queue has accepted a packet. queue is an owned reference and stays null until the
// output port is connected.
struct Source {
    std::vector<double> times;
    size_t next = 0;
    KMFList* queue = nullptr;
};

struct Sink {
    std::vector<Frame> frames;
    bool eos = false;
    bool keepData = true;  // else only each frame's time and size
};

// Offers one packet per call. The queue holds a single entry, so an add is often refused; next
// then stays put and the same packet is built again on a later call.
int sourceWork(KMFNode* node)
{
    auto* s = static_cast<Source*>(kmf_nodeGetUserData(node));
    if (!s->queue) return 1;
    KMFTable* p = kmf_newTable(kmf_objectGetContext(node));
    if (s->next < s->times.size()) {
        // 64 x 36 BGRA; blue byte = frame number so frames can be told apart.
        std::vector<uint8_t> px(64 * 36 * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = uint8_t(40 * s->next);
            px[i + 1] = 200;
            px[i + 2] = 10;
            px[i + 3] = 255;
        }
        kmf_tableSetInt(p, "avpixfmt", kBGRA);
        kmf_tableSetInt(p, "width", 64);
        kmf_tableSetInt(p, "height", 36);
        kmf_tableSetInt(p, "linedelta", 256);
        kmf_tableSetDouble(p, "presentationtime", s->times[s->next]);
        kmf_tableSetData(p, "data", px.data(), px.size());
    } else {
        kmf_tableSetInt(p, "endofstream", 1);
    }
    // next++ runs only after a successful add and compares the old value. With three times, the
    // adds at next 0, 1 and 2 are pictures and compare false; the one at 3 is the end marker, and
    // the node then rests.
    if (kmf_listAdd(s->queue, kmf_asValue(p)) && s->next++ >= s->times.size()) kmf_nodeSetFinishedForNow(node, 1);
    kmf_release(p);
    return 1;
}

// Runs when the output port is connected. Any queue from an earlier connection is released first;
// the new reference is kept for sourceWork and dropped by ~Chain.
int sourceConnected(KMFPort* port, KMFPortConnector* c)
{
    auto* s = static_cast<Source*>(kmf_portGetUserData(port));
    kmf_release(s->queue);
    s->queue = kmf_portConnectorGetQueue(c);
    // One entry at most, so the source cannot run ahead of the chain.
    kmf_listSetMaxEntryCount(s->queue, 1);
    return 1;
}

// Empties the queue and notes each packet. End-of-stream packets only set the flag; packets
// without a data block leave no trace. The -1 defaults make a missing time or pixel aspect visible
// to the checks.
int sinkWork(KMFPortConnector* c)
{
    auto* s = static_cast<Sink*>(kmf_portConnectorGetUserData(c));
    KMFList* q = kmf_portConnectorGetQueue(c);
    while (kmf_listGetEntryCount(q) > 0) {
        KMFValue* v = kmf_listRemoveFirst(q);
        KMFTable* t = kmf_asTable(v);
        const void* data = nullptr;
        size_t size = 0;
        if (kmf_tableGetInt(t, "endofstream", 0)) s->eos = true;
        else if (kmf_tableGetData(t, "data", &data, &size, 0)) {
            auto* b = static_cast<const uint8_t*>(data);
            s->frames.push_back({kmf_tableGetDouble(t, "presentationtime", -1), kmf_tableGetInt(t, "width", 0),
                                 kmf_tableGetInt(t, "height", 0), kmf_tableGetInt(t, "linedelta", 0),
                                 s->keepData ? std::vector<uint8_t>(b, b + size) : std::vector<uint8_t>(),
                                 kmf_tableGetDouble(t, "pixelaspectratio", -1)});
        }
        // Released only now, because data points into the packet and the vector above copies from
        // it.
        kmf_release(v);
    }
    kmf_release(q);
    return 1;
}

// The limit is stored in the list itself, so the reference taken to set it can go at once. The
// work function receives just the connector, so the Sink pointer is handed on from the port to it.
int sinkConnected(KMFPort* port, KMFPortConnector* c)
{
    KMFList* q = kmf_portConnectorGetQueue(c);
    kmf_listSetMaxEntryCount(q, 1);
    kmf_release(q);
    kmf_portConnectorSetUserData(c, kmf_portGetUserData(port));
    kmf_portConnectorSetWorkFunc(c, sinkWork);
    return 1;
}

// Owns a context, a graph and both test ends. A test builds the chain, sets source.times and then
// calls run, or drives kmf_graphWork itself when it has to look at the state between rounds.
struct Chain {
    Chain()
    {
        EXPECT_EQ(kmf_create(&ctx), 0);
        EXPECT_TRUE(kmf_loadPluginModule(ctx, "tvl_ffmpeg05.dll"));
        graph = kmf_newGraph(ctx, 1);
    }
    // The graph goes first, since its nodes and ports hold pointers to source and sink, which are
    // destroyed after this body. The queue reference is the test's own and needs its own release.
    ~Chain()
    {
        kmf_release(graph);
        kmf_destroy(ctx);
        kmf_release(source.queue);
    }
    KMFPort* port(int64_t node, const char* name) { return kmf_graphFindNodePort(graph, node, name); }
    // Port lookups return references, so both are dropped whether or not the connection was made;
    // a port that was not found is null, which kmf_release ignores.
    bool connect(int64_t a, const char* pa, int64_t b, const char* pb)
    {
        KMFPort* x = port(a, pa);
        KMFPort* y = port(b, pb);
        const bool ok = x && y && kmf_graphCreateConnection(graph, x, y);
        kmf_release(x);
        kmf_release(y);
        return ok;
    }
    // source -> converter -> framerateconvert -> resizer -> converter -> sink (w x h, 32-bit RGB)
    // feed: a node whose port feeds the chain instead of the test source.
    bool build(int64_t w, int64_t h, int64_t feed = 0, const char* feedPort = nullptr)
    {
        if (!feed) {
            feed = makeSource();
            feedPort = "src.out";
        }
        return buildRest(w, h, feed, feedPort);
    }
    // The work function gets the node and the connect callback gets the port, so both carry the
    // Source pointer. The local references are released because the graph keeps the node; later
    // access goes through srcId.
    int64_t makeSource()
    {
        KMFNode* src = kmf_graphAddNewNode(graph, "src");
        KMFPort* out = kmf_nodeAddNewPort(src, KMF_PORT_OUTPUT, "src.out");
        kmf_nodeSetUserData(src, &source);
        kmf_nodeSetWorkFunc(src, sourceWork);
        kmf_portSetUserData(out, &source);
        kmf_portSetOnConnectFunc(out, sourceConnected);
        kmf_portSetMinConnections(out, 1);
        srcId = kmf_nodeGetID(src);
        kmf_release(out);
        kmf_release(src);
        return srcId;
    }
    // w and h are given only in the description of the dump port; no other node is told the size.
    // Returns false as soon as a node is missing or a connection is refused.
    bool buildRest(int64_t w, int64_t h, int64_t feed, const char* feedPort)
    {
        KMFNode* dump = kmf_graphAddNewNode(graph, "dump");
        KMFPort* in = kmf_nodeAddNewPort(dump, KMF_PORT_INPUT, "dump.videoin");
        KMFTable* d = kmf_newTable(ctx);
        kmf_tableSetString(d, "portclass", "data");
        kmf_tableSetString(d, "format", "rgb.interleaved");
        kmf_tableSetInt(d, "bitsperpixel", 32);
        kmf_tableSetInt(d, "width", w);
        kmf_tableSetInt(d, "height", h);
        kmf_portSetDescription(in, kmf_asValue(d));
        kmf_release(d);
        kmf_portSetUserData(in, &sink);
        kmf_portSetOnConnectFunc(in, sinkConnected);
        dumpId = kmf_nodeGetID(dump);
        kmf_release(in);
        kmf_release(dump);

        resizer = kmf_graphDirectCreateNode(graph, "ffmpeg05.imageresizer", 0);
        rate = kmf_graphDirectCreateNode(graph, "framerateconvert", 0);
        conv1 = kmf_graphDirectCreateNode(graph, "ffmpeg05.imageconverter", 0);
        conv2 = kmf_graphDirectCreateNode(graph, "ffmpeg05.imageconverter", 0);
        // Joined from the sink backwards: when the resizer is connected, conv1 already leads to
        // the port that names the wanted size and format. The && chain stops at the first failure.
        return resizer && rate && conv1 && conv2 &&
               connect(conv1, "ffmpeg05.imageconvert.out", dumpId, "dump.videoin") &&
               connect(resizer, "ffmpeg05.imageresize.out", conv1, "ffmpeg05.imageconvert.in") &&
               connect(rate, "framerateconvert.out", resizer, "ffmpeg05.imageresize.in") &&
               connect(conv2, "ffmpeg05.imageconvert.out", rate, "framerateconvert.in") &&
               connect(feed, feedPort, conv2, "ffmpeg05.imageconvert.in");
    }
    void run()
    {
        // The round limit turns a chain that never finishes into a failed check instead of a
        // hanging test.
        for (int i = 0; i < 1000 && !kmf_graphGetFinishedForNow(graph); ++i) kmf_graphWork(graph);
    }
    KMFContext* ctx = nullptr;
    KMFGraph* graph = nullptr;
    // The graph holds the addresses of these two members, so a Chain must not be copied or moved
    // once it is built.
    Source source;
    Sink sink;
    int64_t srcId = 0, dumpId = 0, resizer = 0, rate = 0, conv1 = 0, conv2 = 0;
};

// Ten pictures a second go in and slots of 1/25 s come out, each showing the latest picture due by
// then. The picture at 0.1 falls between the slots 0.08 and 0.12 and so first appears at 0.12.
TEST(Ffmpeg05, ChainDeliversSizedRgbFramesAtTwentyFivePerSecond)
{
    Chain c;
    ASSERT_TRUE(c.graph);
    ASSERT_TRUE(c.build(32, 18));
    c.source.times = {0.0, 0.1, 0.2};  // 10 frames per second
    c.run();
    ASSERT_TRUE(kmf_graphGetFinishedForNow(c.graph));
    EXPECT_TRUE(c.sink.eos);
    // Slots 0, 0.04, 0.08 show frame 0; 0.12, 0.16 frame 1; the last frame once at 0.2.
    const double times[] = {0, 0.04, 0.08, 0.12, 0.16, 0.2};
    const int frameOf[] = {0, 0, 0, 1, 1, 2};
    ASSERT_EQ(c.sink.frames.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const Frame& f = c.sink.frames[i];
        SCOPED_TRACE(i);
        EXPECT_NEAR(f.time, times[i], 1e-9);
        EXPECT_EQ(f.width, 32);
        EXPECT_EQ(f.height, 18);
        EXPECT_EQ(f.linedelta, 128);
        ASSERT_EQ(f.data.size(), 32u * 18 * 4);
        // Colour survives the trip through 4:2:0 within a few levels (B, G, R).
        const size_t mid = (9 * 32 + 16) * 4;
        // The source paints blue as 40 times the picture number, so the expected values 0, 40 and
        // 80 lie far enough apart for a tolerance of 6 to tell the pictures apart.
        EXPECT_NEAR(f.data[mid], 40 * frameOf[i], 6);
        EXPECT_NEAR(f.data[mid + 1], 200, 6);
        EXPECT_NEAR(f.data[mid + 2], 10, 6);
    }
}

// Adds blocks that malloc maps separately to those in its arena; large picture buffers may be in
// either, so one figure alone could miss them.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A damaged clip's time jumps by hours: the slots up to it are filled as the chain takes them, never
// copied all at once.
TEST(Ffmpeg05, ATimeJumpIsFilledSlotBySlotWithinBoundedMemory)
{
    Chain c;
    ASSERT_TRUE(c.build(64, 36));
    // Without this the sink would itself keep 9 KiB per frame and hide what the chain holds.
    c.sink.keepData = false;
    // 800 s after the first frame: 20,000 slots of a 9-KiB picture (184 MB at once).
    c.source.times = {0.0, 800.0};
    // Taken after the chain is built, so that only growth during the work is measured.
    const size_t before = heapInUse();
    size_t most = 0;
    // A fixed number of rounds, far too few to fill 20,000 slots one by one: the test looks at the
    // middle of the gap, not at its end.
    for (int round = 0; round < 400; ++round) {
        kmf_graphWork(c.graph);
        const size_t now = heapInUse();
        // The sizes are unsigned, so a heap that shrank below the start must not be subtracted.
        if (now > before) most = std::max(most, now - before);
    }
    // 4 MiB is room for about 455 pictures of 64 x 36 x 4 = 9216 bytes, a small part of the gap.
    EXPECT_LT(most, size_t(4) << 20) << "bytes held while the gap was filled";
    // Shows that the chain really produced frames, as a stalled one would also use little memory.
    ASSERT_GT(c.sink.frames.size(), 100u);
    for (size_t i = 0; i < c.sink.frames.size(); ++i) EXPECT_NEAR(c.sink.frames[i].time, double(i) / 25, 1e-9) << i;
}

// A first picture that claims a time an hour before the next (a damaged clip): the held picture fills the
// first and the last five minutes of the gap, not all 90,000 slots.
TEST(Ffmpeg05, AGapOfHoursIsFilledAtItsEndsOnly)
{
    Chain c;
    ASSERT_TRUE(c.build(64, 36));
    c.sink.keepData = false;
    c.source.times = {-3600.0, 0.5};
    // One slot a round: every slot of the gap would take 90,000.
    for (int round = 0; round < 20000 && !kmf_graphGetFinishedForNow(c.graph); ++round) kmf_graphWork(c.graph);
    ASSERT_TRUE(c.sink.eos) << "the chain ends within 20,000 rounds";
    const auto& frames = c.sink.frames;
    // Five minutes at 25 slots a second are 7500. Two such runs and the next picture make 15001
    // frames at most; the lower bound below keeps the indices 7499 and 7500 valid.
    ASSERT_LE(frames.size(), size_t(15001));
    ASSERT_GT(frames.size(), size_t(7501));
    EXPECT_NEAR(frames.front().time, -3600.0, 1e-9);
    EXPECT_NEAR(frames[7499].time, -3600.0 + 7499.0 / 25, 1e-6) << "the first five minutes";
    // The next picture, at 0.5, is due in slot 0.52. The 7500 slots before it run from 0.52 - 300
    // = -299.48 up to 0.48, so the time jumps here from the first run to the second.
    EXPECT_NEAR(frames[7500].time, 0.52 - 300.0, 1e-6) << "then the last five before the next picture";
    EXPECT_NEAR(frames[frames.size() - 2].time, 0.48, 1e-6);
    EXPECT_NEAR(frames.back().time, 0.52, 1e-6) << "the next picture in its own slot";
}

// Times a damaged clip gives its pictures: a time that is no slot's (not a number, infinite, beyond any
// clip's length) drops its picture; the last picture of a clip takes one slot wherever its times lie.
TEST(Ffmpeg05, PicturesOfAnyTimeGetTheSlotsTheirTimesGive)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    const struct {
        const char* name;
        std::vector<double> times;
        // The number counts all pictures of the source, dropped ones too. In the second case
        // picture 1 has no usable time, so slot 0.04 repeats picture 0 and slot 0.08 shows picture
        // 2, with blue at 80.
        std::vector<std::pair<double, int>> slots;  // time, the source's picture shown
    } cases[] = {
        {"the last of pictures two hours before zero", {-7200.0, -7199.96}, {{-7200.0, 0}, {-7199.96, 1}}},
        {"a time that is not a number", {0.0, nan, 0.08}, {{0.0, 0}, {0.04, 0}, {0.08, 2}}},
        {"a first time that is not a number", {nan, 0.04}, {{0.04, 1}}},
        {"infinite times", {-inf, 0.0, inf}, {{0.0, 1}}},
        {"a time past any clip's length", {0.0, 1e300, 0.04}, {{0.0, 0}, {0.04, 2}}},
        {"a first time before any clip's start", {-1e18, 0.04}, {{0.04, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Chain chain;
        ASSERT_TRUE(chain.build(16, 10));
        chain.source.times = c.times;
        chain.run();
        EXPECT_TRUE(chain.sink.eos);
        const auto& frames = chain.sink.frames;
        EXPECT_EQ(frames.size(), c.slots.size());
        // The count is only an EXPECT, so the loop goes as far as both lists reach and still
        // reports which slots differ.
        for (size_t i = 0; i < std::min(c.slots.size(), frames.size()); ++i) {
            EXPECT_NEAR(frames[i].time, c.slots[i].first, 1e-9) << i;
            ASSERT_EQ(frames[i].data.size(), 16u * 10 * 4);
            // Byte 352 is the blue of the pixel at row 5, column 8, near the middle of the 16 x 10
            // picture and away from its edges.
            EXPECT_NEAR(frames[i].data[(5 * 16 + 8) * 4], 40 * c.slots[i].second, 6) << i;
        }
    }
}

TEST(Ffmpeg05, SkipToTimeDropsHeldFrameAndBadPacketsAreSkipped)
{
    Chain c;
    ASSERT_TRUE(c.build(16, 10));
    c.source.times = {0.0};
    // A packet whose block is too small for its size is dropped, not read past.
    KMFNode* src = kmf_graphGetNode(c.graph, c.srcId);
    // The source is put to rest before it has sent anything. Its queue, which takes one entry,
    // stays empty for the handmade packet, and its picture at 0.0 remains unsent for the second
    // half.
    kmf_nodeSetFinishedForNow(src, 1);
    kmf_release(src);
    c.run();  // connects nothing yet: source rests
    KMFTable* bad = kmf_newTable(c.ctx);
    kmf_tableSetInt(bad, "avpixfmt", kBGRA);
    // 640 x 480 BGRA needs 1,228,800 bytes, while the block below has 16.
    kmf_tableSetInt(bad, "width", 640);
    kmf_tableSetInt(bad, "height", 480);
    kmf_tableSetDouble(bad, "presentationtime", 0);
    const uint8_t few[16] = {};
    kmf_tableSetData(bad, "data", few, sizeof few);
    ASSERT_TRUE(kmf_listAdd(c.source.queue, kmf_asValue(bad)));
    kmf_release(bad);
    c.run();
    EXPECT_TRUE(c.sink.frames.empty());

    KMFTable* skip = kmf_newTable(c.ctx);
    kmf_tableSetString(skip, "command", "skiptotime");
    kmf_tableSetDouble(skip, "presentationtime", 0);
    // Sent to the frame-rate converter alone. The target is 0, so the source's picture at 0.0 is
    // not before it and must still come through.
    EXPECT_TRUE(kmf_graphDoNodeCommand(c.graph, c.rate, skip));
    kmf_release(skip);
    src = kmf_graphGetNode(c.graph, c.srcId);
    // Wakes the source again; it now sends its one picture and then the end marker.
    kmf_nodeSetFinishedForNow(src, 0);
    kmf_release(src);
    c.run();
    // Exactly one frame: nothing of the bad packet is left, although it carried the same time as
    // the good one.
    ASSERT_EQ(c.sink.frames.size(), 1u);
    EXPECT_EQ(c.sink.frames[0].width, 16);
    EXPECT_TRUE(c.sink.eos);
}

}  // namespace

namespace {

// Decoding: the read command opens a clip; a seek and the frames at or after
// the wanted time give the picture `ffmpeg -ss` gives.
struct Clip {
    const char* name;
    const char* args;
};

// Collects everything the command writes to its output, zero bytes included. A failing exit status
// empties the result, so the size check fails instead of a partial picture being compared.
std::string run(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        if (pclose(p) != 0) out.clear();
    }
    return out;
}

// Makes a six-second test clip of 320 x 180 at 25 pictures a second in a fresh directory for each
// test. Without ffmpeg the tests are skipped.
class Ffmpeg05Decoder : public ::testing::TestWithParam<Clip> {
protected:
    void SetUp() override
    {
        if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
        std::string tmpl = (std::filesystem::temp_directory_path() / "ffmpeg05-XXXXXX").string();
        // mkdtemp replaces the X characters in place. dir is set only after it succeeded, so
        // TearDown removes nothing when SetUp was skipped or failed before this.
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir = tmpl;
        clip = dir + "/" + GetParam().name;
        ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=320x180:rate=25:duration=6 " +
                               std::string(GetParam().args) + " " + clip)
                                  .c_str()),
                  0);
    }
    void TearDown() override
    {
        if (!dir.empty()) std::system(("rm -rf " + dir).c_str());
    }
    std::string dir, clip;
};

// Peak signal-to-noise ratio in decibels over the colour bytes of two 4-byte-per-pixel pictures;
// higher means closer. An even error of 4 levels gives 10 * log10(65025 / 16), about 36.1.
double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double se = 0;
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (i % 4 == 3) continue;  // alpha
        const double d = double(a[i]) - double(b[i]);
        se += d * d;
        ++n;
    }
    // Without any error the quotient would divide by zero, so 99 stands for a perfect match.
    return se == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (se / double(n)));
}

TEST_P(Ffmpeg05Decoder, SeekToFiveSecondsMatchesFfmpegAndTheEndIsSignalled)
{
    Chain c;
    KMFTable* params = kmf_newTable(c.ctx);
    kmf_tableSetString(params, "uri", ("file://" + clip).c_str());
    kmf_tableSetDouble(params, "wantvideo", 1);
    kmf_tableSetDouble(params, "wantaudio", 0);
    KMFNode* read = kmf_graphAddNewStaticCommandNode(c.graph, "read", params, "command:read", 0);
    kmf_release(params);
    ASSERT_TRUE(read);
    // The graph keeps the node; it is looked up by its name when the decoder is connected.
    kmf_release(read);
    const int64_t dec = kmf_graphDirectCreateNodeInBox(c.graph, "ffmpeg05.decoder", 0);
    ASSERT_NE(dec, 0);
    ASSERT_TRUE(c.connect(dec, "ffmpeg05.decoder.commandin", kmf_graphFindNode(c.graph, "command:read"), "command:read"));
    ASSERT_TRUE(c.build(160, 90, dec, "ffmpeg05.decoder.video.0"));
    Sink& sink = c.sink;
    const int64_t fr = c.rate;

    // The first frame gives the clip's start time.
    for (int i = 0; i < 10000 && sink.frames.empty() && !kmf_graphGetFinishedForNow(c.graph); ++i) kmf_graphWork(c.graph);
    ASSERT_FALSE(sink.frames.empty());
    // A clip need not start at zero, so all later times are measured from this one.
    const double first = sink.frames[0].time;
    EXPECT_EQ(sink.frames[0].width, 160);
    EXPECT_EQ(sink.frames[0].height, 90);

    KMFTable* skip = kmf_newTable(c.ctx);
    kmf_tableSetString(skip, "command", "skiptotime");
    // Aims one second short of the wanted picture, so the decoder has to run forward to it and the
    // loop below waits for the slot at 5 s.
    kmf_tableSetDouble(skip, "presentationtime", 4.0 + first);
    EXPECT_TRUE(kmf_graphDoNodeCommand(c.graph, dec, skip));
    // The frame-rate converter gets the command as well, since it may still hold a picture from
    // before the seek.
    EXPECT_TRUE(kmf_graphDoNodeCommand(c.graph, fr, skip));
    kmf_release(skip);
    // Nodes that had come to rest before the seek would not work again without this.
    for (KMFNode* n = kmf_graphGetFirstNode(c.graph); n; n = kmf_nodeGetNext(n)) kmf_nodeSetFinishedForNow(n, 0);
    // Cleared after the commands, so that the search below sees only frames that arrive after the
    // seek.
    sink.frames.clear();
    const Frame* at5 = nullptr;
    for (int i = 0; i < 20000 && !at5 && !kmf_graphGetFinishedForNow(c.graph); ++i) {
        kmf_graphWork(c.graph);
        for (const Frame& f : sink.frames)
            if (f.time - first >= 5.0 - 1e-6) {
                // Points into sink.frames, which may move its elements when it grows. The outer
                // loop stops once this is set, and the pointer is last used before the chain runs
                // on.
                at5 = &f;
                break;
            }
    }
    ASSERT_TRUE(at5);
    EXPECT_NEAR(at5->time - first, 5.0, 1e-6);
    // -ss after -i: times count from the first frame, as ours do (an input seek on MPEG-PS
    // lands by the container's start time, a few frames off).
    const std::string ref = run("ffmpeg -nostdin -loglevel error -i " + clip +
                                " -ss 5 -frames:v 1 -vf scale=160:90 -pix_fmt bgra -f rawvideo -");
    ASSERT_EQ(ref.size(), 160u * 90 * 4);
    // Set FFMPEG05_DUMP to a file name to look at a mismatch: the file gets our picture and then
    // the reference, both raw 160 x 90 BGRA.
    if (const char* dbg = std::getenv("FFMPEG05_DUMP")) {
        FILE* f = fopen(dbg, "wb");
        fwrite(at5->data.data(), 1, at5->data.size(), f);
        fwrite(ref.data(), 1, ref.size(), f);
        fclose(f);
    }
    // 35 dB allows a root mean square error of about 4.5 levels, which leaves room for different
    // scaling and colour conversion but not for a neighbouring picture.
    EXPECT_GE(psnr(at5->data, std::vector<uint8_t>(ref.begin(), ref.end())), 35.0);

    // Running on reaches the end of the stream.
    for (int i = 0; i < 20000 && !kmf_graphGetFinishedForNow(c.graph); ++i) kmf_graphWork(c.graph);
    EXPECT_TRUE(sink.eos);
    // Six seconds at 25 a second are 150 pictures, the last one at 5.96 s.
    EXPECT_LE(sink.frames.back().time - first, 6.0);
}

// 720 x 576 shown as 16:9 has pixels of (16/9) / (720/576) = 64/45, wider than high. The output of
// 180 x 144 is a quarter of the size both ways, so the ratio must arrive unchanged.
TEST(Ffmpeg05Read, PalWidescreenKeepsItsPixelAspect)
{
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    std::string tmpl = (std::filesystem::temp_directory_path() / "ffmpeg05-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    const std::string dir = tmpl, clip = dir + "/pal.mpg";
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=720x576:rate=25:duration=0.2 "
                           "-c:v mpeg2video -aspect 16:9 " + clip).c_str()),
              0);
    {
        Chain c;
        KMFTable* params = kmf_newTable(c.ctx);
        kmf_tableSetString(params, "uri", ("file://" + clip).c_str());
        KMFNode* read = kmf_graphAddNewStaticCommandNode(c.graph, "read", params, "command:read", 0);
        kmf_release(params);
        kmf_release(read);
        const int64_t dec = kmf_graphDirectCreateNodeInBox(c.graph, "ffmpeg05.decoder", 0);
        ASSERT_TRUE(c.connect(dec, "ffmpeg05.decoder.commandin", kmf_graphFindNode(c.graph, "command:read"), "command:read"));
        ASSERT_TRUE(c.build(180, 144, dec, "ffmpeg05.decoder.video.0"));
        c.run();
        EXPECT_TRUE(c.sink.eos);
        // 0.2 s at 25 pictures a second.
        ASSERT_EQ(c.sink.frames.size(), 5u);
        EXPECT_EQ(c.sink.frames[0].width, 180);
        EXPECT_NEAR(c.sink.frames[0].pixelAspect, 64.0 / 45.0, 1e-9);
    }
    // Outside the inner block, so the chain and its decoder are gone before the clip is removed.
    std::system(("rm -rf " + dir).c_str());
}

// The suffix is cut to four characters, h264 and mpeg, because test names may not contain the dot
// of the file name.
INSTANTIATE_TEST_SUITE_P(Clips, Ffmpeg05Decoder,
                         ::testing::Values(Clip{"h264.mp4", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25"},
                                           Clip{"mpeg2.mpg", "-c:v mpeg2video -q:v 2 -g 12 -bf 2"}),
                         [](const auto& info) { return std::string(info.param.name).substr(0, 4); });

TEST(Ffmpeg05Read, MissingFileRefusesTheReadCommand)
{
    Chain c;
    KMFTable* params = kmf_newTable(c.ctx);
    kmf_tableSetString(params, "uri", "file:///nonexistent/clip.mp4");
    KMFNode* read = kmf_graphAddNewStaticCommandNode(c.graph, "read", params, "command:read", 0);
    kmf_release(params);
    kmf_release(read);
    const int64_t dec = kmf_graphDirectCreateNodeInBox(c.graph, "ffmpeg05.decoder", 0);
    // Creating the decoder succeeds without a clip. The refusal shows when the command port is
    // connected, where connect returns false.
    ASSERT_NE(dec, 0);
    EXPECT_FALSE(c.connect(dec, "ffmpeg05.decoder.commandin", kmf_graphFindNode(c.graph, "command:read"), "command:read"));
}

}  // namespace
