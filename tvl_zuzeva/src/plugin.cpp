// The "zuzeva.decoder" plug-in of the media framework: a node that reads the
// file named by its command input and sends PCM packets on its audio output.
#include "decoder.h"

#include "tvl_kmf/kmf.h"

#include <cmath>
#include <cstring>

namespace {

using namespace zuzeva;

// At 16 bits and two channels a pair takes 4 bytes, so a full packet holds 4096 pairs, about 93 ms
// at 44100 Hz.
constexpr int kPacketBytes = 16384;
constexpr int kErrorNoUri = 22;
constexpr int kErrorUnsupported = 28;

// Per node, allocated zeroed from the context and freed in the destroy function.
struct NodeData {
    KMFString* path;
    MPADecoder* decoder;
    // Set when the decoder reports the end and cleared by a successful skip. While it is set,
    // work() decodes nothing more and goes straight to the end packet.
    int ended;
    // Stored together with the decoder in openFile, so a node that has a decoder also has a
    // description for newPacket to clone.
    KMFTable* description;
    // Null until something connects to the output port; work() idles until then.
    KMFList* queue;
};

// The framework only learns that a call failed; the name is made and dropped.
void nameResult(KMFContext* ctx, int code)
{
    if (const char* name = resultName(code)) kmf_release(kmf_newString(ctx, name));
}

KMFTable* buildDescription(KMFContext* ctx, const DecoderInfo& info)
{
    KMFTable* t = kmf_newTable(ctx);
    KMFList* ids = kmf_newList(ctx);
    // The first failing call stops the chain, and the table is then released and null returned.
    // Duration is given in thousandths, so 2500 ms becomes 2500/1000, while an unknown one becomes
    // -1/1000. The 16 signed bits must agree with the samples that decodeAudio writes.
    bool ok = t && ids && kmf_tableSetString(t, "mediatype", "audio") &&
              kmf_tableSetString(t, "format", "pcm.interleaved") && kmf_tableSetString(t, "portclass", "data") &&
              kmf_tableSetFract(t, "duration", 0, info.duration >= 0 ? info.duration : -1, 1000) &&
              kmf_tableSetInt(t, "pcm.bitspervalue", 16) && kmf_tableSetInt(t, "pcm.signed", 1) &&
              kmf_tableSetInt(t, "channels", info.channels) && kmf_tableSetInt(t, "samplerate", info.sampleRate);
    if (ok) {
        if (info.channels == 1) ok = kmf_listAddString(ids, "center");
        else ok = kmf_listAddString(ids, "left") && kmf_listAddString(ids, "right");
    }
    // The list goes in once its names are complete, in the order in which the samples are
    // interleaved. The local reference is dropped whether or not this worked.
    ok = ok && kmf_tableSet(t, "channelids", kmf_asValue(ids));
    kmf_release(ids);
    if (!ok) {
        kmf_release(t);
        return nullptr;
    }
    return t;
}

// A copy of the output description; the caller adds the packet's own keys.
KMFTable* newPacket(const NodeData* d)
{
    // Cloning keeps the data, time and end keys of one packet out of the shared description, and
    // so out of the next packet. The caller gets a table it must release or hand to appendPacket,
    // or null.
    KMFValue* copy = nullptr;
    if (!kmf_valueClone(kmf_asValue(d->description), &copy)) return nullptr;
    KMFTable* t = kmf_asTable(copy);
    if (!t) kmf_release(copy);
    return t;
}

// Uses up the caller's reference in both cases: the packet is released even when the queue refuses
// it, so it must not be touched after this call.
bool appendPacket(NodeData* d, KMFTable* packet)
{
    bool ok = kmf_listAdd(d->queue, kmf_asValue(packet));
    kmf_release(packet);
    return ok;
}

// The new queue is fetched before the old one is released, so a connector without a queue leaves
// an earlier connection's queue in place. From here on the node holds the reference, and destroy()
// gives it back.
int outputConnected(KMFPort* port, KMFPortConnector* connector)
{
    auto* d = static_cast<NodeData*>(kmf_portGetUserData(port));
    if (!d) return 0;
    KMFList* queue = kmf_portConnectorGetQueue(connector);
    if (!queue) return 0;
    kmf_release(d->queue);
    d->queue = queue;
    kmf_portConnectorSetUserData(connector, d);
    return 1;
}

// Works on local variables and stores decoder and description in the node at the very end. A
// failed open therefore leaves d->decoder null, and commandConnected will accept another attempt.
// Once the decoder exists, each error exit has to destroy it, because destroy() cannot see it yet.
bool openFile(NodeData* d, KMFNode* node, KMFContext* ctx)
{
    uint16_t* wide = kmf_utf8ToUTF16(ctx, kmf_stringGetValue(d->path));
    if (!wide) return false;
    MPADecoder* decoder = nullptr;
    int r = createDecoderFromFile(&decoder, reinterpret_cast<const char16_t*>(wide), kInterfaceVersion);
    kmf_free(ctx, wide);
    if (r != ZUZEVA_OK) {
        nameResult(ctx, r);
        return false;
    }
    DecoderInfo info{};
    r = getOutputFormat(decoder, &info);
    if (r != ZUZEVA_OK) {
        nameResult(ctx, r);
        destroyDecoder(decoder);
        return false;
    }
    // buildDescription labels anything but one channel as left and right, so other counts must be
    // stopped before it runs.
    if (info.channels != 1 && info.channels != 2) {
        kmf_setLastError(ctx, kErrorUnsupported);
        destroyDecoder(decoder);
        return false;
    }
    KMFTable* description = buildDescription(ctx, info);
    if (!description) {
        destroyDecoder(decoder);
        return false;
    }
    KMFPort* out = kmf_nodeAddNewPort(node, KMF_PORT_OUTPUT, "zuzeva.decoder.audio.0");
    if (!out || !kmf_portSetDescription(out, kmf_asValue(description))) {
        kmf_release(out);
        kmf_release(description);
        destroyDecoder(decoder);
        return false;
    }
    // The output may stay unconnected; work() then finds no queue and reports itself finished for
    // now.
    kmf_portSetMinConnections(out, 0);
    kmf_portSetUserData(out, d);
    kmf_portSetOnConnectFunc(out, outputConnected);
    kmf_release(out);
    d->decoder = decoder;
    d->description = description;
    return true;
}

int commandConnected(KMFPort* port, KMFPortConnector* connector)
{
    auto* d = static_cast<NodeData*>(kmf_portGetUserData(port));
    KMFContext* ctx = kmf_objectGetContext(port);
    if (!d) return 0;
    if (d->decoder) {  // the file is open already
        kmf_setLastError(ctx, kErrorUnsupported);
        return 0;
    }
    KMFValue* partner = kmf_portConnectorGetPartnerDescription(connector);
    // The table and the string below are casts of partner and uriValue and are not released
    // themselves. Everything needed from them, wantvideo included, has to be read before those two
    // are released.
    KMFTable* t = kmf_asTable(partner);
    KMFValue* uriValue = kmf_tableGet(t, "uri");
    KMFString* uri = kmf_asString(uriValue);
    if (!uri) {
        kmf_release(uriValue);
        kmf_release(partner);
        kmf_setLastError(ctx, kErrorNoUri);
        return 0;
    }
    KMFString* path = kmf_uriToFilePath(ctx, kmf_stringGetValue(uri));
    kmf_release(d->path);
    d->path = path;
    // With the default of 1 a missing key counts as a wish for video, so the partner has to state
    // wantvideo as 0 or the connection is refused.
    int64_t wantVideo = kmf_tableGetInt(t, "wantvideo", 1);
    kmf_release(uriValue);
    kmf_release(partner);
    if (!path || wantVideo != 0) {
        kmf_setLastError(ctx, kErrorUnsupported);
        return 0;
    }
    KMFNode* node = kmf_portGetNode(port);
    bool ok = node && openFile(d, node, ctx);
    kmf_release(node);
    return ok ? 1 : 0;
}

int work(KMFNode* node)
{
    auto* d = static_cast<NodeData*>(kmf_nodeGetUserData(node));
    KMFContext* ctx = kmf_objectGetContext(node);
    if (!d || !d->decoder || !d->queue) {
        // Nothing to read or nobody to send to yet.
        kmf_nodeSetFinishedForNow(node, 1);
        return 1;
    }
    // Decoding waits until the receiver has emptied the queue, so at most one block of audio is
    // queued at a time and a slow receiver does not make memory grow.
    if (!d->ended && kmf_listGetEntryCount(d->queue) == 0) {
        auto* block = static_cast<unsigned char*>(kmf_alloc(ctx, kPacketBytes));
        if (!block) return 0;
        int64_t ms = 0;
        // The position is asked before decoding because decodeAudio moves it on; the time stamp
        // must belong to the first sample of the packet.
        int r = getPosition(d->decoder, &ms);
        int bytes = 0;
        if (r == ZUZEVA_OK) r = decodeAudio(d->decoder, block, kPacketBytes, &bytes);
        if (r != ZUZEVA_OK && r != ZUZEVA_END) {
            nameResult(ctx, r);
            kmf_free(ctx, block);
            return 0;
        }
        // The end can arrive along with a last piece of audio. Those bytes are queued first, and
        // the end packet follows in the same call.
        if (r == ZUZEVA_END) d->ended = 1;
        if (bytes > 0) {
            KMFTable* packet = newPacket(d);
            bool ok = packet && kmf_tableSetData(packet, "data", block, static_cast<size_t>(bytes)) &&
                      kmf_tableSetFract(packet, "presentationtime", 0, ms, 1000);
            if (!ok) {
                kmf_release(packet);
                kmf_free(ctx, block);
                return 0;
            }
            appendPacket(d, packet);
        }
        kmf_free(ctx, block);
    }
    if (!d->ended) {
        kmf_nodeSetFinishedForNow(node, 0);
        return 1;
    }
    KMFTable* end = newPacket(d);
    if (!end || !kmf_tableSetInt(end, "endofstream", 1)) {
        kmf_release(end);
        return 0;
    }
    // A queue that is full now takes the end packet on a later call.
    kmf_nodeSetFinishedForNow(node, appendPacket(d, end) ? 1 : 0);
    return 1;
}

int command(KMFNode* node, KMFTable* cmd)
{
    auto* d = static_cast<NodeData*>(kmf_nodeGetUserData(node));
    KMFContext* ctx = kmf_objectGetContext(node);
    const char* name = kmf_tableGetString(cmd, "command", nullptr);
    if (!name || std::strcmp(name, "skiptotime") != 0 || !d || !d->decoder) {
        kmf_setLastError(ctx, kErrorUnsupported);
        return 0;
    }
    // A missing key reads as 0, the start of the stream. Seconds turn into whole milliseconds cut
    // towards zero: 12.3456 gives 12345.
    double seconds = kmf_tableGetDouble(cmd, "presentationtime", 0);
    double ms = std::trunc(seconds * 1000.0);
    if (!(ms >= 0)) ms = 0;               // negative or not a number
    // The bound also keeps the cast below defined, since an infinite or huge double does not fit
    // int64_t.
    if (ms > 9.0e15) ms = 9.0e15;         // far past any end
    int r = seekToTime(d->decoder, static_cast<int64_t>(ms));
    if (r != ZUZEVA_OK) {
        nameResult(ctx, r);
        return 0;
    }
    // Decoding goes on from the new place, also after the end was reached.
    d->ended = 0;
    return 1;
}

// Since the node data starts out zeroed, fields that were never filled are null here. The user
// data is cleared last, so a second call would stop at the null test above.
void destroy(KMFNode* node)
{
    auto* d = static_cast<NodeData*>(kmf_nodeGetUserData(node));
    if (!d) return;
    destroyDecoder(d->decoder);
    kmf_release(d->path);
    kmf_release(d->description);
    kmf_release(d->queue);
    kmf_free(kmf_objectGetContext(node), d);
    kmf_nodeSetUserData(node, nullptr);
}

// Returns the node's id, or 0 on failure. No file is opened here: that waits until
// commandConnected learns the path, and the output port appears then too. Once the destroy
// function is set, the node owns d, which is why the later failure path does not free it.
int64_t createNode(KMFContext* ctx, KMFGraph* graph)
{
    KMFTable* description = kmf_newTable(ctx);
    if (!description || !kmf_tableSetString(description, "portclass", "staticcommand") ||
        !kmf_tableSetString(description, "command", "read")) {
        kmf_release(description);
        return 0;
    }
    KMFNode* node = kmf_graphAddNewNode(graph, "zuzeva.decoder");
    auto* d = node ? static_cast<NodeData*>(kmf_zalloc(ctx, sizeof(NodeData))) : nullptr;
    if (!d) {
        kmf_release(node);
        kmf_release(description);
        return 0;
    }
    kmf_nodeSetUserData(node, d);
    kmf_nodeSetDestroyFunc(node, destroy);
    kmf_nodeSetWorkFunc(node, work);
    kmf_nodeSetCommandFunc(node, command);
    KMFPort* port = kmf_nodeAddNewPort(node, KMF_PORT_INPUT, "zuzeva.decoder.commandin");
    bool ok = port && kmf_portSetDescription(port, kmf_asValue(description));
    if (ok) {
        kmf_portSetUserData(port, d);
        // Exactly one command connection is wanted, because a node opens one file and
        // commandConnected refuses another after that.
        kmf_portSetMinConnections(port, 1);
        kmf_portSetMaxConnections(port, 1);
        kmf_portSetOnConnectFunc(port, commandConnected);
    }
    int64_t id = ok ? kmf_nodeGetID(node) : 0;
    kmf_release(port);
    kmf_release(node);
    kmf_release(description);
    return id;
}

}  // namespace

// C linkage and default visibility let the module be entered by this plain name. It ties
// createNode to .mp3 files and audio/mpeg, drops its local references on success and failure
// alike, and returns 1 only if each step worked.
extern "C" __attribute__((visibility("default"))) int kmf_pluginModuleInit(KMFContext* ctx)
{
    KMFPlugin* plugin = kmf_newPlugin(ctx, "zuzeva.decoder");
    if (!plugin) return 0;
    KMFList* extensions = kmf_newList(ctx);
    KMFTable* mp3 = kmf_newTable(ctx);
    bool ok = extensions && mp3 && kmf_tableSetString(mp3, "fileextension", ".mp3") &&
              kmf_tableSetString(mp3, "mimetype", "audio/mpeg") && kmf_listAdd(extensions, kmf_asValue(mp3)) &&
              kmf_pluginSetDecodeFileExtensions(plugin, extensions) &&
              kmf_pluginSetDirectCreateNodeFunc(plugin, createNode);
    kmf_release(mp3);
    kmf_release(extensions);
    kmf_release(plugin);
    return ok ? 1 : 0;
}
