// libtvl_ffmpeg05: a decoder over libavformat and libavcodec and picture
// nodes over libswscale for tvl_kmf.
//
// Picture packets carry "avpixfmt" (an AVPixelFormat), "width", "height",
// "linedelta" (bytes per row of the first plane), "data" (planes packed one
// after the other without padding), "presentationtime" and
// "pixelaspectratio". "endofstream" packets pass through every node.
#include "tvl_kmf/kmf.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <vector>

namespace {

enum class Kind { Converter, Resizer, FrameRate };

struct Filter {
    explicit Filter(Kind k) : kind(k) {}
    Kind kind;
    KMFList* out = nullptr;          // downstream queue, null until connected
    KMFPortConnector* outEnd = nullptr;
    KMFPort* inPort = nullptr;       // the node's own, not counted
    std::deque<KMFValue*> pending;   // made packets the downstream queue had no room for
    // frame-rate state
    KMFTable* held = nullptr;
    int64_t nextSlot = 0;            // index of the next 1/25-s output slot
    bool slotKnown = false;
    // The frame that fills slots up to the next one, copied one slot at a time as downstream takes them:
    // a damaged clip's time may jump by hours, and its copies made at once would not fit in memory.
    KMFValue* fill = nullptr;
    int64_t fillLeft = 0;            // copies still to give before fill itself
    int64_t jumpLeft = -1;           // at this many copies left the slots jump to jumpTo
    int64_t jumpTo = 0;
    KMFValue* fillNext = nullptr;    // the copy made and not yet taken
    // kept from frame to frame: a clip's pictures all have one size and format
    SwsContext* sws = nullptr;
    std::vector<uint8_t> buf;
};

constexpr int64_t kRate = 25;
constexpr int kQueuedPictures = 2;
// A picture fills at most ten minutes of slots: a longer gap (a damaged time hours away, before or
// after) gets the first and the last five minutes of it, not every slot in between one by one.
constexpr int64_t kMaxFillSlots = kRate * 600;
// A picture time further from zero is no slot's (a damaged clip's time base): its slot count would
// not fit the counter, nor a slot's time a double's precision.
constexpr double kMaxPictureTime = 1e12;

KMFTable* pictureLike(KMFContext* ctx, const KMFTable* src)
{
    KMFTable* t = kmf_newTable(ctx);
    if (!t) return nullptr;
    kmf_tableSetDouble(t, "presentationtime", kmf_tableGetDouble(src, "presentationtime", -1));
    kmf_tableSetDouble(t, "pixelaspectratio", kmf_tableGetDouble(src, "pixelaspectratio", 1));
    return t;
}

// Converts src into format/size; null when the packet is not a usable picture.
KMFTable* scalePicture(KMFContext* ctx, Filter* node, KMFTable* src, AVPixelFormat toFmt, int toW, int toH)
{
    const void* data = nullptr;
    size_t size = 0;
    const int64_t w = kmf_tableGetInt(src, "width", 0), h = kmf_tableGetInt(src, "height", 0);
    const int64_t f = kmf_tableGetInt(src, "avpixfmt", AV_PIX_FMT_NONE);
    if (!kmf_tableGetData(src, "data", &data, &size, 0) || w <= 0 || h <= 0 || w > 16384 || h > 16384 ||
        f < 0 || f >= AV_PIX_FMT_NB || av_image_get_buffer_size(AVPixelFormat(f), int(w), int(h), 1) < 0 ||
        size < size_t(av_image_get_buffer_size(AVPixelFormat(f), int(w), int(h), 1)))
        return nullptr;
    const AVPixelFormat fromFmt = AVPixelFormat(f);
    if (toFmt == AV_PIX_FMT_NONE) toFmt = fromFmt;
    if (toW <= 0 || toH <= 0) toW = int(w), toH = int(h);
    uint8_t* sp[4];
    int sl[4];
    uint8_t* dp[4];
    int dl[4];
    const bool same = fromFmt == toFmt && toW == w && toH == h;
    if (same && kmf_tableGetInt(src, "linedelta", 0) == av_image_get_linesize(fromFmt, int(w), 0) &&
        (toFmt != AV_PIX_FMT_BGRA || std::strcmp(kmf_tableGetString(src, "format", ""), "rgb.interleaved") == 0)) {
        // Nothing to change: the packet itself goes on.
        kmf_retain(src);
        return src;
    }
    av_image_fill_arrays(sp, sl, static_cast<const uint8_t*>(data), fromFmt, int(w), int(h), 1);
    const int outSize = av_image_get_buffer_size(toFmt, toW, toH, 1);
    if (outSize <= 0) return nullptr;
    std::vector<uint8_t>& buf = node->buf;
    buf.resize(static_cast<size_t>(outSize));
    av_image_fill_arrays(dp, dl, buf.data(), toFmt, toW, toH, 1);
    if (same) {
        std::memcpy(buf.data(), data, buf.size());
    } else {
        node->sws = sws_getCachedContext(node->sws, int(w), int(h), fromFmt, toW, toH, toFmt, SWS_BICUBIC, nullptr, nullptr,
                                      nullptr);
        if (!node->sws) return nullptr;
        sws_scale(node->sws, sp, sl, 0, int(h), dp, dl);
    }
    KMFTable* t = pictureLike(ctx, src);
    if (!t) return nullptr;
    kmf_tableSetInt(t, "avpixfmt", toFmt);
    kmf_tableSetInt(t, "width", toW);
    kmf_tableSetInt(t, "height", toH);
    kmf_tableSetInt(t, "linedelta", dl[0]);
    if (toFmt == AV_PIX_FMT_BGRA) {
        kmf_tableSetString(t, "format", "rgb.interleaved");
        kmf_tableSetInt(t, "bitsperpixel", 32);
    }
    kmf_tableSetData(t, "data", buf.data(), buf.size());
    return t;
}

// The description of the port downstream: a reference the caller releases.
KMFValue* downstream(const Filter* f) { return f->outEnd ? kmf_portConnectorGetPartnerDescription(f->outEnd) : nullptr; }

bool hasData(const KMFTable* packet) {
    KMFValue* data = kmf_tableGet(packet, "data");
    kmf_release(data);
    return data != nullptr;
}

// What the node makes of one packet (appended to pending).
void process(KMFContext* ctx, Filter* f, KMFTable* in)
{
    const bool eos = kmf_tableGetInt(in, "endofstream", 0) != 0;
    if (f->kind == Kind::FrameRate) {
        const double t = kmf_tableGetDouble(in, "presentationtime", -1);
        auto emitHeldUntil = [&](double end, bool last) {
            if (!f->held) return;
            if (!f->slotKnown) {
                f->nextSlot = int64_t(std::ceil(kmf_tableGetDouble(f->held, "presentationtime", 0) * kRate - 1e-6));
                f->slotKnown = true;
            }
            // The slots before end: those whose time is below it; the last picture takes one.
            const double before = last ? 1 : std::ceil((end - 1e-9) * kRate) - double(f->nextSlot);
            const int64_t slots = before > 0 ? int64_t(std::min(before, double(kMaxFillSlots))) : 0;
            f->jumpLeft = -1;
            if (before > double(kMaxFillSlots)) {
                f->jumpLeft = slots - 1 - slots / 2;
                f->jumpTo = int64_t(std::ceil((end - 1e-9) * kRate)) - (slots - slots / 2);
            }
            // Copies for all slots but the last, which takes the held packet itself.
            if (slots > 0) {
                f->fill = kmf_asValue(f->held);
                f->fillLeft = slots - 1;
            } else {
                kmf_release(f->held);
            }
            f->held = nullptr;
        };
        if (eos) {
            emitHeldUntil(0, true);
        } else if (hasData(in) && std::fabs(t) <= kMaxPictureTime) {  // false for a time not a number
            // A frame that starts before the next slot only replaces the held one.
            emitHeldUntil(t, false);
            kmf_retain(in);
            f->held = in;
            return;
        } else {
            return;
        }
    }
    if (eos) {
        kmf_retain(in);
        f->pending.push_back(kmf_asValue(in));
        return;
    }
    KMFValue* wanted = downstream(f);
    const KMFTable* d = kmf_asTable(wanted);
    // Downstream asks for 32-bit RGB (bytes B, G, R, A): convert, else keep the format. The
    // resizer converts in the same pass, so chroma is not subsampled again at the small size.
    const bool rgb32 = std::strcmp(kmf_tableGetString(d, "format", ""), "rgb.interleaved") == 0 &&
                       kmf_tableGetInt(d, "bitsperpixel", 0) == 32;
    const AVPixelFormat to = rgb32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_NONE;
    KMFTable* made = f->kind == Kind::Resizer
                         ? scalePicture(ctx, f, in, to, int(kmf_tableGetInt(d, "width", 0)), int(kmf_tableGetInt(d, "height", 0)))
                         : scalePicture(ctx, f, in, to, 0, 0);
    kmf_release(wanted);
    if (made) f->pending.push_back(kmf_asValue(made));
}

void dropFill(Filter* f)
{
    kmf_release(f->fillNext);
    kmf_release(f->fill);
    f->fillNext = f->fill = nullptr;
    f->fillLeft = 0;
    f->jumpLeft = -1;
}

// The next slot's packet from the fill: a copy, or at the last slot the frame itself.
KMFValue* nextFill(Filter* f)
{
    KMFValue* next = nullptr;
    if (f->fillLeft > 0 && kmf_valueClone(f->fill, &next)) {
        --f->fillLeft;
    } else {
        next = f->fill;
        f->fill = nullptr;
        f->fillLeft = 0;
    }
    kmf_tableSetDouble(kmf_asTable(next), "presentationtime", double(f->nextSlot++) / kRate);
    if (f->fill && f->fillLeft == f->jumpLeft) {
        f->nextSlot = f->jumpTo;
        f->jumpLeft = -1;
    }
    return next;
}

bool hasOutput(const Filter* f) { return f->fill || f->fillNext || !f->pending.empty(); }

// Hands on what the node made, the fill's slots first, while downstream has room.
bool flush(Filter* f)
{
    if (!f->out) {  // nothing downstream: drop
        dropFill(f);
        for (KMFValue* v : f->pending) kmf_release(v);
        f->pending.clear();
        return true;
    }
    for (;;) {
        if (!f->fillNext && f->fill) f->fillNext = nextFill(f);
        KMFValue* front = f->fillNext ? f->fillNext : f->pending.empty() ? nullptr : f->pending.front();
        if (!front) return true;
        if (!kmf_listAdd(f->out, front)) return false;
        kmf_release(front);
        if (f->fillNext)
            f->fillNext = nullptr;
        else
            f->pending.pop_front();
    }
}

int inWork(KMFPortConnector* c)
{
    KMFList* q = kmf_portConnectorGetQueue(c);
    KMFPort* port = kmf_portConnectorGetPort(c);
    KMFNode* node = kmf_portGetNode(port);
    Filter* f = static_cast<Filter*>(kmf_nodeGetUserData(node));
    KMFContext* ctx = kmf_objectGetContext(node);
    while (f && flush(f) && kmf_listGetEntryCount(q) > 0) {
        KMFValue* v = kmf_listRemoveFirst(q);
        if (KMFTable* t = kmf_asTable(v)) process(ctx, f, t);
        kmf_release(v);
    }
    if (f && hasOutput(f)) kmf_nodeSetFinishedForNow(node, 0);
    kmf_release(node);
    kmf_release(port);
    kmf_release(q);
    return 1;
}

int nodeWork(KMFNode* node)
{
    Filter* f = static_cast<Filter*>(kmf_nodeGetUserData(node));
    if (!f || flush(f)) kmf_nodeSetFinishedForNow(node, 1);
    return 1;
}

int nodeCommand(KMFNode* node, KMFTable* command)
{
    Filter* f = static_cast<Filter*>(kmf_nodeGetUserData(node));
    if (f && std::strcmp(kmf_tableGetString(command, "command", ""), "skiptotime") == 0) {
        for (KMFValue* v : f->pending) kmf_release(v);
        f->pending.clear();
        dropFill(f);
        kmf_release(f->held);
        f->held = nullptr;
        f->slotKnown = false;
        return 1;
    }
    kmf_setLastError(kmf_objectGetContext(node), KMF_ERROR_NOT_SUPPORTED);
    return 0;
}

void nodeDestroy(KMFNode* node)
{
    Filter* f = static_cast<Filter*>(kmf_nodeGetUserData(node));
    if (!f) return;
    for (KMFValue* v : f->pending) kmf_release(v);
    dropFill(f);
    kmf_release(f->held);
    kmf_release(f->out);
    sws_freeContext(f->sws);
    delete f;
    kmf_nodeSetUserData(node, nullptr);
}

int outConnected(KMFPort* port, KMFPortConnector* c)
{
    Filter* f = static_cast<Filter*>(kmf_portGetUserData(port));
    kmf_release(f->out);
    f->out = kmf_portConnectorGetQueue(c);
    // A few pictures wait between two nodes; the next waits in its node until there is room, so what
    // the chain holds stays bounded however many pictures a node makes of one.
    kmf_listSetMaxEntryCount(f->out, kQueuedPictures);
    f->outEnd = c;  // lives as long as the connection, which the graph holds
    // A converter passes the wanted size upstream so a resizer before it knows it.
    if (f->kind == Kind::Converter && f->inPort) {
        KMFValue* wanted = downstream(f);
        const KMFTable* d = kmf_asTable(wanted);
        KMFValue* mine = kmf_portGetDescription(f->inPort);
        if (d && kmf_asTable(mine) && kmf_tableGetInt(d, "width", 0) > 0) {
            kmf_tableSetInt(kmf_asTable(mine), "width", kmf_tableGetInt(d, "width", 0));
            kmf_tableSetInt(kmf_asTable(mine), "height", kmf_tableGetInt(d, "height", 0));
            kmf_tableSetString(kmf_asTable(mine), "format", kmf_tableGetString(d, "format", ""));
            kmf_tableSetInt(kmf_asTable(mine), "bitsperpixel", kmf_tableGetInt(d, "bitsperpixel", 0));
        }
        kmf_release(mine);
        kmf_release(wanted);
    }
    return 1;
}

int inConnected(KMFPort*, KMFPortConnector* c)
{
    kmf_portConnectorSetWorkFunc(c, inWork);
    return 1;
}

KMFPort* addPort(KMFNode* node, Filter* f, int dir, const std::string& name)
{
    KMFContext* ctx = kmf_objectGetContext(node);
    KMFPort* port = kmf_nodeAddNewPort(node, dir, name.c_str());
    if (!port) return nullptr;
    KMFTable* d = kmf_newTable(ctx);
    kmf_tableSetString(d, "portclass", "data");
    kmf_tableSetString(d, "mediatype", "video");
    kmf_portSetDescription(port, kmf_asValue(d));
    kmf_release(d);
    kmf_portSetUserData(port, f);
    kmf_portSetMinConnections(port, dir == KMF_PORT_INPUT ? 1 : 0);
    kmf_portSetMaxConnections(port, 1);
    kmf_portSetOnConnectFunc(port, dir == KMF_PORT_INPUT ? inConnected : outConnected);
    return port;
}

int64_t makeNode(KMFGraph* graph, const char* nodeName, const char* portBase, Kind kind)
{
    KMFNode* node = kmf_graphAddNewNode(graph, nodeName);
    if (!node) return 0;
    Filter* f = new (std::nothrow) Filter(kind);
    if (!f) {
        kmf_release(node);
        return 0;
    }
    kmf_nodeSetUserData(node, f);
    kmf_nodeSetDestroyFunc(node, nodeDestroy);
    kmf_nodeSetWorkFunc(node, nodeWork);
    kmf_nodeSetCommandFunc(node, nodeCommand);
    KMFPort* in = addPort(node, f, KMF_PORT_INPUT, std::string(portBase) + ".in");
    KMFPort* out = addPort(node, f, KMF_PORT_OUTPUT, std::string(portBase) + ".out");
    f->inPort = in;
    const int64_t id = in && out ? kmf_nodeGetID(node) : 0;
    kmf_release(in);
    kmf_release(out);
    kmf_release(node);
    return id;
}

int64_t makeConverter(KMFContext*, KMFGraph* g) { return makeNode(g, "ffmpeg05.imageconverter", "ffmpeg05.imageconvert", Kind::Converter); }
int64_t makeResizer(KMFContext*, KMFGraph* g) { return makeNode(g, "ffmpeg05.imageresizer", "ffmpeg05.imageresize", Kind::Resizer); }
int64_t makeFrameRate(KMFContext*, KMFGraph* g) { return makeNode(g, "framerateconvert", "framerateconvert", Kind::FrameRate); }

// The decoder: the "read" command's "uri" opens the file when the command
// port is joined; each round sends at most one decoded picture downstream.
struct Decoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    bool drained = false;  // the codec has been flushed at the file's end
    bool eosSent = false;
    KMFList* out = nullptr;
    KMFValue* pending = nullptr;
    std::vector<uint8_t> buf;  // reused from picture to picture

    void closeFile()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        stream = -1;
    }
    bool openFile(const char* path)
    {
        closeFile();
        if (avformat_open_input(&format, path, nullptr, nullptr) < 0) return false;
        if (avformat_find_stream_info(format, nullptr) < 0) return false;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream < 0) return false;
        const AVCodec* c = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        codec = c ? avcodec_alloc_context3(c) : nullptr;
        if (!codec || avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0) return false;
        codec->pkt_timebase = format->streams[stream]->time_base;
        if (avcodec_open2(codec, c, nullptr) < 0) return false;
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        return packet && frame;
    }
};

KMFTable* framePacket(KMFContext* ctx, Decoder* d)
{
    AVFrame* f = d->frame;
    const int size = av_image_get_buffer_size(AVPixelFormat(f->format), f->width, f->height, 1);
    if (size <= 0) return nullptr;
    std::vector<uint8_t>& buf = d->buf;
    buf.resize(static_cast<size_t>(size));
    if (av_image_copy_to_buffer(buf.data(), size, f->data, f->linesize, AVPixelFormat(f->format), f->width,
                                f->height, 1) < 0)
        return nullptr;
    KMFTable* t = kmf_newTable(ctx);
    if (!t) return nullptr;
    const AVRational tb = d->format->streams[d->stream]->time_base;
    const int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
    const AVRational sar = f->sample_aspect_ratio;
    kmf_tableSetString(t, "mediatype", "video");
    kmf_tableSetInt(t, "avpixfmt", f->format);
    kmf_tableSetInt(t, "width", f->width);
    kmf_tableSetInt(t, "height", f->height);
    kmf_tableSetInt(t, "linedelta", av_image_get_linesize(AVPixelFormat(f->format), f->width, 0));
    kmf_tableSetDouble(t, "presentationtime", pts == AV_NOPTS_VALUE ? 0.0 : double(pts) * av_q2d(tb));
    kmf_tableSetDouble(t, "pixelaspectratio", sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0);
    kmf_tableSetData(t, "data", buf.data(), buf.size());
    return t;
}

// Next picture or end-of-stream packet; null when the file gives nothing more.
KMFTable* decodeNext(KMFContext* ctx, Decoder* d)
{
    if (!d->format) return nullptr;
    for (int guard = 0; guard < 100000; ++guard) {
        const int r = avcodec_receive_frame(d->codec, d->frame);
        if (r >= 0) {
            KMFTable* t = framePacket(ctx, d);
            av_frame_unref(d->frame);
            if (t) return t;
            continue;
        }
        if (r == AVERROR_EOF || d->drained) break;
        if (r != AVERROR(EAGAIN)) break;
        const int rr = av_read_frame(d->format, d->packet);
        if (rr < 0) {
            avcodec_send_packet(d->codec, nullptr);
            d->drained = true;
            continue;
        }
        if (d->packet->stream_index == d->stream) avcodec_send_packet(d->codec, d->packet);
        av_packet_unref(d->packet);
    }
    if (d->eosSent) return nullptr;
    d->eosSent = true;
    KMFTable* t = kmf_newTable(ctx);
    if (t) kmf_tableSetInt(t, "endofstream", 1);
    return t;
}

int decoderWork(KMFNode* node)
{
    auto* d = static_cast<Decoder*>(kmf_nodeGetUserData(node));
    if (!d->out) return 1;
    if (!d->pending) d->pending = kmf_asValue(decodeNext(kmf_objectGetContext(node), d));
    if (!d->pending) {
        kmf_nodeSetFinishedForNow(node, 1);
        return 1;
    }
    if (kmf_listAdd(d->out, d->pending)) {
        kmf_release(d->pending);
        d->pending = nullptr;
    }
    return 1;
}

int decoderCommand(KMFNode* node, KMFTable* command)
{
    auto* d = static_cast<Decoder*>(kmf_nodeGetUserData(node));
    if (std::strcmp(kmf_tableGetString(command, "command", ""), "skiptotime") != 0 || !d->format) {
        kmf_setLastError(kmf_objectGetContext(node), d->format ? KMF_ERROR_NOT_SUPPORTED : KMF_ERROR_FAILED);
        return 0;
    }
    const double t = std::max(0.0, kmf_tableGetDouble(command, "presentationtime", 0));
    const AVRational tb = d->format->streams[d->stream]->time_base;
    const int64_t ts = int64_t(t / av_q2d(tb));
    if (av_seek_frame(d->format, d->stream, ts, AVSEEK_FLAG_BACKWARD) < 0) {
        kmf_setLastError(kmf_objectGetContext(node), KMF_ERROR_FAILED);
        return 0;
    }
    avcodec_flush_buffers(d->codec);
    d->drained = d->eosSent = false;
    kmf_release(d->pending);
    d->pending = nullptr;
    kmf_nodeSetFinishedForNow(node, 0);
    return 1;
}

void decoderDestroy(KMFNode* node)
{
    auto* d = static_cast<Decoder*>(kmf_nodeGetUserData(node));
    if (!d) return;
    d->closeFile();
    kmf_release(d->pending);
    kmf_release(d->out);
    delete d;
    kmf_nodeSetUserData(node, nullptr);
}

int decoderCommandConnected(KMFPort* port, KMFPortConnector* c)
{
    auto* d = static_cast<Decoder*>(kmf_portGetUserData(port));
    KMFContext* ctx = kmf_objectGetContext(port);
    KMFValue* desc = kmf_portConnectorGetPartnerDescription(c);
    const KMFTable* t = kmf_asTable(desc);
    KMFString* path = t && std::strcmp(kmf_tableGetString(t, "command", ""), "read") == 0
                          ? kmf_uriToFilePath(ctx, kmf_tableGetString(t, "uri", ""))
                          : nullptr;
    const bool ok = path && d->openFile(kmf_stringGetValue(path));
    kmf_release(path);
    kmf_release(desc);
    if (!ok) {
        d->closeFile();
        kmf_setLastError(ctx, KMF_ERROR_FAILED);
    }
    return ok ? 1 : 0;
}

int decoderVideoConnected(KMFPort* port, KMFPortConnector* c)
{
    auto* d = static_cast<Decoder*>(kmf_portGetUserData(port));
    kmf_release(d->out);
    d->out = kmf_portConnectorGetQueue(c);
    return 1;
}

int64_t makeDecoder(KMFContext* ctx, KMFGraph* graph)
{
    KMFNode* node = kmf_graphAddNewNode(graph, "ffmpeg05.decoder");
    if (!node) return 0;
    auto* d = new (std::nothrow) Decoder;
    if (!d) {
        kmf_release(node);
        return 0;
    }
    kmf_nodeSetUserData(node, d);
    kmf_nodeSetDestroyFunc(node, decoderDestroy);
    kmf_nodeSetWorkFunc(node, decoderWork);
    kmf_nodeSetCommandFunc(node, decoderCommand);
    KMFPort* cmd = kmf_nodeAddNewPort(node, KMF_PORT_INPUT, "ffmpeg05.decoder.commandin");
    KMFPort* video = kmf_nodeAddNewPort(node, KMF_PORT_OUTPUT, "ffmpeg05.decoder.video.0");
    int64_t id = 0;
    if (cmd && video) {
        KMFTable* cd = kmf_newTable(ctx);
        kmf_tableSetString(cd, "portclass", "staticcommand");
        kmf_portSetDescription(cmd, kmf_asValue(cd));
        kmf_release(cd);
        KMFTable* vd = kmf_newTable(ctx);
        kmf_tableSetString(vd, "portclass", "data");
        kmf_tableSetString(vd, "mediatype", "video");
        kmf_portSetDescription(video, kmf_asValue(vd));
        kmf_release(vd);
        kmf_portSetUserData(cmd, d);
        kmf_portSetUserData(video, d);
        kmf_portSetMinConnections(cmd, 1);
        kmf_portSetMaxConnections(cmd, 1);
        kmf_portSetMaxConnections(video, 1);
        kmf_portSetOnConnectFunc(cmd, decoderCommandConnected);
        kmf_portSetOnConnectFunc(video, decoderVideoConnected);
        id = kmf_nodeGetID(node);
    }
    kmf_release(cmd);
    kmf_release(video);
    kmf_release(node);
    return id;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int kmf_pluginModuleInit(KMFContext* context)
{
    const struct {
        const char* name;
        KMFCreateNodeFunc make;
    } plugins[] = {{"ffmpeg05.imageconverter", makeConverter},
                   {"ffmpeg05.imageresizer", makeResizer},
                   {"framerateconvert", makeFrameRate},
                   {"ffmpeg05.decoder", makeDecoder}};
    for (const auto& p : plugins) {
        KMFPlugin* plugin = kmf_newPlugin(context, p.name);
        if (!plugin) return 0;
        kmf_pluginSetDirectCreateNodeFunc(plugin, p.make);
        kmf_release(plugin);
    }
    return 1;
}
