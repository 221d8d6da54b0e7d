// Fuzz target of the picture module's frame-rate converter alone: the input is a script of pictures
// (times that jump by hours, go back, are huge, infinite or not a number; any size and format, data
// short or missing), packets without pictures, ends of stream, skips to a time and rounds of a
// downstream that takes as much as the input says. What comes out must be 1/25-s slots in rising
// order between a skip and the next, never before the earliest picture nor past the latest one's slot
// (and one more for the last picture before each end of stream).
#include "tvl_kmf/kmf.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr double kRate = 25;

// The script's bytes in order; zeros once they run out.
struct Script {
    const uint8_t* data;
    size_t size;
    size_t next = 0;
    bool done() const { return next >= size; }
    uint8_t byte() { return next < size ? data[next++] : 0; }
    uint64_t bits(int bytes)
    {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v = v << 8 | byte();
        return v;
    }
};

[[noreturn]] void fail(const char* what, double time)
{
    std::fprintf(stderr, "frame-rate converter: %s (time %.17g)\n", what, time);
    std::abort();
}

struct Sink {
    int take = 1;             // packets taken from the queue a round
    double last = -std::numeric_limits<double>::infinity();
    double lowest = std::numeric_limits<double>::infinity();   // of the pictures given since the skip
    double highest = -std::numeric_limits<double>::infinity();
    int64_t ends = 0;          // ends of stream since the skip: a picture after one takes the next slot
    KMFList* queue = nullptr;
    void reset()
    {
        last = -std::numeric_limits<double>::infinity();
        lowest = std::numeric_limits<double>::infinity();
        highest = -std::numeric_limits<double>::infinity();
        ends = 0;
    }
    void check(const KMFTable* t)
    {
        if (kmf_tableGetInt(t, "endofstream", 0)) {
            ++ends;
            return;
        }
        const double time = kmf_tableGetDouble(t, "presentationtime", std::nan(""));
        if (!std::isfinite(time)) fail("a slot time that is not a number", time);
        const double slot = time * kRate;
        const double slack = 1e-6 * std::max(1.0, std::fabs(slot));
        if (std::fabs(slot - std::nearbyint(slot)) > slack) fail("a time between slots", time);
        if (time <= last) fail("a slot not after the one before", time);
        if (slot < std::ceil(lowest * kRate - 1e-6) - slack) fail("a slot before the earliest picture", time);
        if (slot > std::ceil(highest * kRate - 1e-6) + 1 + double(ends) + slack) fail("a slot past the latest picture", time);
        last = time;
    }
};

int sinkWork(KMFPortConnector* c)
{
    auto* s = static_cast<Sink*>(kmf_portConnectorGetUserData(c));
    KMFList* q = kmf_portConnectorGetQueue(c);
    for (int i = 0; i < s->take && kmf_listGetEntryCount(q) > 0; ++i) {
        KMFValue* v = kmf_listRemoveFirst(q);
        if (const KMFTable* t = kmf_asTable(v)) s->check(t);
        kmf_release(v);
    }
    kmf_release(q);
    return 1;
}

int sinkConnected(KMFPort* port, KMFPortConnector* c)
{
    auto* s = static_cast<Sink*>(kmf_portGetUserData(port));
    kmf_release(s->queue);
    s->queue = kmf_portConnectorGetQueue(c);
    kmf_portConnectorSetUserData(c, s);
    kmf_portConnectorSetWorkFunc(c, sinkWork);
    return 1;
}

int sourceConnected(KMFPort* port, KMFPortConnector* c)
{
    auto** queue = static_cast<KMFList**>(kmf_portGetUserData(port));
    kmf_release(*queue);
    *queue = kmf_portConnectorGetQueue(c);
    kmf_listSetMaxEntryCount(*queue, 1);
    return 1;
}

KMFContext* context()
{
    static KMFContext* ctx = [] {
        KMFContext* made = nullptr;
        if (kmf_create(&made) != 0 || !kmf_loadPluginModule(made, "tvl_ffmpeg05.dll")) {
            std::fprintf(stderr, "the picture module does not load\n");
            std::abort();
        }
        return made;
    }();
    return ctx;
}

// A picture time: small steps from the last, or any 64 bits (infinities, NaNs, huge and tiny values).
double pictureTime(Script& s, uint8_t op, double last)
{
    switch (op >> 6) {
    case 0: return last + double(int8_t(s.byte())) / 50;
    case 1: return last + double(int16_t(s.bits(2))) / 4;
    case 2: return double(int32_t(s.bits(4))) / 1000;
    default: {
        const uint64_t raw = s.bits(8);
        double t;
        std::memcpy(&t, &raw, sizeof t);
        return t;
    }
    }
}

KMFTable* picture(KMFContext* ctx, Script& s, uint8_t op, double time, std::vector<uint8_t>& bytes)
{
    KMFTable* t = kmf_newTable(ctx);
    const int64_t width = s.byte(), height = s.byte();
    const uint8_t format = s.byte();
    kmf_tableSetInt(t, "avpixfmt", op & 0x20 ? int64_t(int8_t(format)) : 28);
    kmf_tableSetInt(t, "width", width);
    kmf_tableSetInt(t, "height", height);
    kmf_tableSetInt(t, "linedelta", width * 4);
    kmf_tableSetDouble(t, "presentationtime", time);
    // Up to 1 KiB: the converter copies a picture into every slot it fills.
    const size_t size = op & 0x10 ? size_t(s.byte()) : std::min<size_t>(size_t(width * height * 4), 1024);
    bytes.assign(size, uint8_t(op));
    kmf_tableSetData(t, "data", bytes.data(), bytes.size());
    return t;
}

struct Graph {
    KMFGraph* graph = nullptr;
    KMFList* in = nullptr;
    Sink sink;
    int64_t rate = 0;
    ~Graph()
    {
        kmf_release(graph);
        kmf_release(in);
        kmf_release(sink.queue);
    }
    bool build(KMFContext* ctx)
    {
        graph = kmf_newGraph(ctx, 1);
        KMFNode* src = kmf_graphAddNewNode(graph, "src");
        KMFPort* out = kmf_nodeAddNewPort(src, KMF_PORT_OUTPUT, "src.out");
        kmf_portSetUserData(out, &in);
        kmf_portSetOnConnectFunc(out, sourceConnected);
        KMFNode* dump = kmf_graphAddNewNode(graph, "dump");
        KMFPort* sinkIn = kmf_nodeAddNewPort(dump, KMF_PORT_INPUT, "dump.videoin");
        kmf_portSetUserData(sinkIn, &sink);
        kmf_portSetOnConnectFunc(sinkIn, sinkConnected);
        rate = kmf_graphDirectCreateNode(graph, "framerateconvert", 0);
        KMFPort* rateIn = kmf_graphFindNodePort(graph, rate, "framerateconvert.in");
        KMFPort* rateOut = kmf_graphFindNodePort(graph, rate, "framerateconvert.out");
        const bool ok = rate && kmf_graphCreateConnection(graph, rateOut, sinkIn) &&
                        kmf_graphCreateConnection(graph, out, rateIn);
        for (KMFPort* p : {out, sinkIn, rateIn, rateOut}) kmf_release(p);
        kmf_release(src);
        kmf_release(dump);
        return ok && in && sink.queue;
    }
    void work(int rounds)
    {
        for (int i = 0; i < rounds && !kmf_graphGetFinishedForNow(graph); ++i) kmf_graphWork(graph);
    }
};

}  // namespace

// The module loads before the first input, so that the fuzzer counts its coverage from the start.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    context();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KMFContext* ctx = context();
    Graph g;
    if (!g.build(ctx)) std::abort();
    Script s{data, size};
    double last = 0;
    std::vector<uint8_t> bytes;
    // A bound on the rounds, not on what the converter may make: a gap of hours makes thousands of slots,
    // and a round costs the fuzzer's tracing tens of microseconds. The fill's jump to the end of a gap
    // of over ten minutes lies beyond it (Ffmpeg05.AGapOfHoursIsFilledAtItsEndsOnly has it).
    int budget = 160;
    for (int steps = 0; !s.done() && steps < 256 && budget > 0; ++steps) {
        const uint8_t op = s.byte();
        KMFTable* packet = nullptr;
        switch (op & 7) {
        case 0: case 1: case 2: case 3: {
            const double time = pictureTime(s, op, last);
            packet = picture(ctx, s, op, time, bytes);
            if (op & 8) kmf_tableRemove(packet, "data");
            else if (std::isfinite(time)) {
                last = time;
                g.sink.lowest = std::min(g.sink.lowest, time);
                g.sink.highest = std::max(g.sink.highest, time);
            }
            break;
        }
        case 4:
            packet = kmf_newTable(ctx);
            kmf_tableSetInt(packet, "endofstream", 1);
            break;
        case 5: {
            KMFTable* skip = kmf_newTable(ctx);
            kmf_tableSetString(skip, "command", "skiptotime");
            kmf_tableSetDouble(skip, "presentationtime", last);
            kmf_graphDoNodeCommand(g.graph, g.rate, skip);
            kmf_release(skip);
            // What waits before the converter is dropped with the skip; what waits after it was made before.
            while (kmf_listGetEntryCount(g.in) > 0) kmf_release(kmf_listRemoveFirst(g.in));
            while (kmf_listGetEntryCount(g.sink.queue) > 0) kmf_release(kmf_listRemoveFirst(g.sink.queue));
            g.sink.reset();
            break;
        }
        case 6:
            g.sink.take = op >> 3 & 3;
            break;
        default: {
            const int rounds = 1 + (op >> 3);
            g.work(rounds);
            budget -= rounds;
            break;
        }
        }
        if (!packet) continue;
        // The upstream queue holds one packet: the converter takes the last before the next goes in.
        for (int tries = 0; !kmf_listAdd(g.in, kmf_asValue(packet)) && budget > 0; ++tries) {
            // A downstream that takes nothing would stop the converter for good.
            if (tries >= 4 && g.sink.take == 0) g.sink.take = 1;
            g.work(1);
            --budget;
        }
        kmf_release(packet);
    }
    g.sink.take = 1;
    g.work(budget);
    return 0;
}
