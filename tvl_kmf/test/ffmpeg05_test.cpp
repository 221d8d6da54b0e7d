// The picture module: converter, frame-rate converter and resizer chained as
// the video sources use them, fed by a source and read by a sink of the test.
#include "tvl_kmf/kmf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kBGRA = 28;  // AV_PIX_FMT_BGRA

struct Frame {
    double time;
    int64_t width, height, linedelta;
    std::vector<uint8_t> data;
};

struct Source {
    std::vector<double> times;
    size_t next = 0;
    KMFList* queue = nullptr;
};

struct Sink {
    std::vector<Frame> frames;
    bool eos = false;
};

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
    if (kmf_listAdd(s->queue, kmf_asValue(p)) && s->next++ >= s->times.size()) kmf_nodeSetFinishedForNow(node, 1);
    kmf_release(p);
    return 1;
}

int sourceConnected(KMFPort* port, KMFPortConnector* c)
{
    auto* s = static_cast<Source*>(kmf_portGetUserData(port));
    kmf_release(s->queue);
    s->queue = kmf_portConnectorGetQueue(c);
    kmf_listSetMaxEntryCount(s->queue, 1);
    return 1;
}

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
                                 std::vector<uint8_t>(b, b + size)});
        }
        kmf_release(v);
    }
    kmf_release(q);
    return 1;
}

int sinkConnected(KMFPort* port, KMFPortConnector* c)
{
    KMFList* q = kmf_portConnectorGetQueue(c);
    kmf_listSetMaxEntryCount(q, 1);
    kmf_release(q);
    kmf_portConnectorSetUserData(c, kmf_portGetUserData(port));
    kmf_portConnectorSetWorkFunc(c, sinkWork);
    return 1;
}

struct Chain {
    Chain()
    {
        EXPECT_EQ(kmf_create(&ctx), 0);
        EXPECT_TRUE(kmf_loadPluginModule(ctx, "tvl_ffmpeg05.dll"));
        graph = kmf_newGraph(ctx, 1);
    }
    ~Chain()
    {
        kmf_release(graph);
        kmf_destroy(ctx);
        kmf_release(source.queue);
    }
    KMFPort* port(int64_t node, const char* name) { return kmf_graphFindNodePort(graph, node, name); }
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
    bool build(int64_t w, int64_t h)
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
        return resizer && rate && conv1 && conv2 &&
               connect(conv1, "ffmpeg05.imageconvert.out", dumpId, "dump.videoin") &&
               connect(resizer, "ffmpeg05.imageresize.out", conv1, "ffmpeg05.imageconvert.in") &&
               connect(rate, "framerateconvert.out", resizer, "ffmpeg05.imageresize.in") &&
               connect(conv2, "ffmpeg05.imageconvert.out", rate, "framerateconvert.in") &&
               connect(srcId, "src.out", conv2, "ffmpeg05.imageconvert.in");
    }
    void run()
    {
        for (int i = 0; i < 1000 && !kmf_graphGetFinishedForNow(graph); ++i) kmf_graphWork(graph);
    }
    KMFContext* ctx = nullptr;
    KMFGraph* graph = nullptr;
    Source source;
    Sink sink;
    int64_t srcId = 0, dumpId = 0, resizer = 0, rate = 0, conv1 = 0, conv2 = 0;
};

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
        EXPECT_NEAR(f.data[mid], 40 * frameOf[i], 6);
        EXPECT_NEAR(f.data[mid + 1], 200, 6);
        EXPECT_NEAR(f.data[mid + 2], 10, 6);
    }
}

TEST(Ffmpeg05, SkipToTimeDropsHeldFrameAndBadPacketsAreSkipped)
{
    Chain c;
    ASSERT_TRUE(c.build(16, 10));
    c.source.times = {0.0};
    // A packet whose block is too small for its size is dropped, not read past.
    KMFNode* src = kmf_graphGetNode(c.graph, c.srcId);
    kmf_nodeSetFinishedForNow(src, 1);
    kmf_release(src);
    c.run();  // connects nothing yet: source rests
    KMFTable* bad = kmf_newTable(c.ctx);
    kmf_tableSetInt(bad, "avpixfmt", kBGRA);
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
    EXPECT_TRUE(kmf_graphDoNodeCommand(c.graph, c.rate, skip));
    kmf_release(skip);
    src = kmf_graphGetNode(c.graph, c.srcId);
    kmf_nodeSetFinishedForNow(src, 0);
    kmf_release(src);
    c.run();
    ASSERT_EQ(c.sink.frames.size(), 1u);
    EXPECT_EQ(c.sink.frames[0].width, 16);
    EXPECT_TRUE(c.sink.eos);
}

}  // namespace
