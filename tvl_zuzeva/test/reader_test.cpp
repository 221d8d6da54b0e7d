// Stream reader: headers, tags, frame finding, Xing data and seek positions.
#include "reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace zuzeva;

namespace {

// MPEG-1 Layer III, 44.1 kHz, joint stereo; bitrate index 9 = 128 kbit/s, 417 bytes.
std::vector<unsigned char> frame(int bitrateIndex = 9, int frequencyIndex = 0, unsigned char fill = 0)
{
    // The third byte holds both indexes: 9 and 0 give 0x90, 9 and 1 give 0x94.
    unsigned char h[4] = {0xFF, 0xFB, static_cast<unsigned char>(bitrateIndex << 4 | frequencyIndex << 2), 0x44};
    MPAFrameHeader hd;
    EXPECT_TRUE(parseHeader(h, hd));
    // The size comes from the parser itself, so that the next frame starts where the finder
    // expects it.
    std::vector<unsigned char> f(static_cast<size_t>(hd.length), fill);
    std::copy(h, h + 4, f.begin());
    return f;
}

void append(std::vector<unsigned char>& to, const std::vector<unsigned char>& what, int times = 1)
{
    for (int i = 0; i < times; ++i) to.insert(to.end(), what.begin(), what.end());
}

// A first frame with a Xing header: frames, bytes, TOC, quality.
std::vector<unsigned char> xingFrame(int bitrateIndex, uint32_t frames, uint32_t bytes, unsigned char toc0)
{
    auto f = frame(bitrateIndex);
    const unsigned char tag[] = {'X', 'i', 'n', 'g', 0, 0, 0, 0x0F};
    std::vector<unsigned char> body(tag, tag + 8);
    // Numbers in this header are stored with the high byte first.
    auto be = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) body.push_back(static_cast<unsigned char>(v >> s));
    };
    be(frames);
    be(bytes);
    // The entries rise by two. With toc0 = 10 the last one is 10 + 198 = 208, which still fits in
    // a byte.
    for (int i = 0; i < 100; ++i) body.push_back(static_cast<unsigned char>(i == 0 ? toc0 : toc0 + i * 2));
    be(50);
    // The tag follows the 4 header bytes and 32 bytes of side information of an MPEG-1 stereo
    // frame. The body is 120 bytes long; a 104-byte frame has room for only 68 of them and the
    // rest is cut off.
    for (size_t i = 0; i < body.size() && 36 + i < f.size(); ++i) f[36 + i] = body[i];
    return f;
}

// An input stream in memory that can be told to fail. The reader is given its address as user
// data, so the object must outlive the reader and stay where it is.
struct Memory {
    std::vector<unsigned char> bytes;
    int64_t pos = 0;
    bool withLength = true;
    bool seekable = true;
    int64_t failReadAt = -1;
    bool failSeek = false;
    DecoderCallbacks callbacks()
    {
        // A null entry tells the reader that the stream cannot seek or does not know its length.
        return {read, seekable ? seek : nullptr, withLength ? length : nullptr, position};
    }
    static int read(void* c, void* b, int n)
    {
        auto* m = static_cast<Memory*>(c);
        // Judged by the size asked for, not by the bytes left: with failReadAt = 100, asking for
        // 16 at 95 fails because 111 is past 100, and the position stays put.
        if (m->failReadAt >= 0 && m->pos + n > m->failReadAt) return -1;
        // The clamp gives a short read near the end and 0 at the end, which is not an error.
        int64_t k = std::clamp<int64_t>(static_cast<int64_t>(m->bytes.size()) - m->pos, 0, n);
        std::memcpy(b, m->bytes.data() + m->pos, static_cast<size_t>(k));
        m->pos += k;
        return static_cast<int>(k);
    }
    static bool seek(void* c, int64_t p)
    {
        auto* m = static_cast<Memory*>(c);
        // A position equal to the size is allowed; it is the end of the data.
        if (m->failSeek || p < 0 || p > static_cast<int64_t>(m->bytes.size())) return false;
        m->pos = p;
        return true;
    }
    static int64_t length(void* c) { return static_cast<int64_t>(static_cast<Memory*>(c)->bytes.size()); }
    static int64_t position(void* c) { return static_cast<Memory*>(c)->pos; }
};

// Runs the stream scan as the decoder does at start.
struct Scanned {
    explicit Scanned(Memory& m) : source(m.callbacks(), &m)
    {
        // Must come before the scan, so that bytes inside the tag that look like a frame header
        // are not searched.
        skipID3v2(source);
        ok = info.scan(finder, source);
    }
    CZuzEVAFileAccess source;
    MPAFrameFinder finder;
    MPAStreamInfo info;
    bool ok = false;
};

// Counts the frames until the input ends. State 5 means the finder already holds a frame after the
// scan, and that one counts too.
int framesDelivered(Scanned& s)
{
    int n = s.finder.state() == 5 ? 1 : 0;
    for (;;) {
        bool got = false;
        // Feeds the finder until it has a frame. The break leaves only this inner loop, with got
        // still false, which ends the count.
        while (!(got = s.finder.findFrame()))
            if (!s.finder.fill(s.source)) break;
        if (!got) return n;
        ++n;
    }
}

TEST(Header, ParsesVersionsLayersAndRejectsReservedValues)
{
    struct Case {
        unsigned char b[4];
        bool valid;
        int layer, frequency, bitrate, length, samples;
    } cases[] = {
        {{0xFF, 0xFB, 0x90, 0x44}, true, 3, 44100, 128, 417, 1152},
        {{0xFF, 0xFB, 0x92, 0x44}, true, 3, 44100, 128, 418, 1152},   // padding
        {{0xFF, 0xF3, 0x80, 0xC4}, true, 3, 22050, 64, 208, 576},     // MPEG-2
        {{0xFF, 0xE3, 0x28, 0xC4}, true, 3, 8000, 16, 144, 576},      // MPEG 2.5
        {{0xFF, 0xFD, 0xA4, 0x04}, true, 2, 48000, 192, 576, 1152},   // Layer II
        {{0xFF, 0xFF, 0x90, 0x04}, true, 1, 44100, 288, 312, 384},    // Layer I
        {{0xFF, 0xFB, 0x00, 0x44}, true, 3, 44100, 0, 0, 1152},       // free format parses, length 0 -> invalid
        {{0xFF, 0xEB, 0x90, 0x44}, false, 0, 0, 0, 0, 0},             // reserved version
        {{0xFF, 0xF9, 0x90, 0x44}, false, 0, 0, 0, 0, 0},             // layer 4
        {{0xFF, 0xFB, 0x9C, 0x44}, false, 0, 0, 0, 0, 0},             // frequency index 3
        {{0xFF, 0xFB, 0xF0, 0x44}, false, 0, 0, 0, 0, 0},             // bitrate index 15
    };
    for (const auto& c : cases) {
        MPAFrameHeader h;
        bool valid = parseHeader(c.b, h);
        // The free format row has its fields filled in, yet parseHeader must refuse it, so it is
        // handled apart from the others.
        if (c.bitrate == 0 && c.valid) {
            EXPECT_FALSE(valid);  // a length below 1 is invalid
            continue;
        }
        ASSERT_EQ(valid, c.valid) << std::hex << int(c.b[1]) << int(c.b[2]);
        if (!valid) continue;
        EXPECT_EQ(h.layer, c.layer);
        EXPECT_EQ(h.frequency, c.frequency);
        EXPECT_EQ(h.bitrate, c.bitrate);
        EXPECT_EQ(h.length, c.length);
        EXPECT_EQ(samplesPerFrame(h), c.samples);
    }
}

// Each prefix stands before twelve good frames. The first frame must be found right behind the
// prefix and none may be lost or invented.
TEST(Finder, SkipsId3v2TagsAndLeadingGarbage)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> prefix;
    };
    // The size has 7 bits per byte: 2 * 128 + 1 = 257.
    std::vector<unsigned char> tag = {'I', 'D', '3', 3, 0, 0, 0, 0, 0x02, 0x01};  // body 257 bytes
    std::vector<unsigned char> tagBody(257, 0);
    std::copy_n(frame().begin(), 4, tagBody.begin() + 20);  // sync-like bytes inside the tag
    std::vector<unsigned char> withTag = tag;
    append(withTag, tagBody);
    // Size bytes of a real tag have the top bit clear. These bytes must therefore be passed over
    // as garbage instead of being skipped by their size.
    std::vector<unsigned char> notTag = {'I', 'D', '3', 3, 0, 0, 0, 0, 0x82, 0x01};  // size byte >= 0x80
    append(notTag, std::vector<unsigned char>(300, 0x11));
    std::vector<unsigned char> lonePattern(2000, 0x22);
    std::copy_n(frame().begin(), 4, lonePattern.begin() + 700);  // same kind, not followed by frames
    Case cases[] = {{"tag", withTag}, {"not a tag", notTag}, {"lone sync pattern", lonePattern}, {"none", {}}};
    for (const auto& c : cases) {
        Memory m;
        m.bytes = c.prefix;
        append(m.bytes, frame(), 12);
        Scanned s(m);
        ASSERT_TRUE(s.ok) << c.name;
        EXPECT_EQ(s.info.firstFramePosition, static_cast<int64_t>(c.prefix.size())) << c.name;
        EXPECT_EQ(framesDelivered(s), 12) << c.name;
        // Counted from the first frame, so the prefix is left out: 12 * 417 = 5004.
        EXPECT_EQ(s.info.dataLength, 12 * 417) << c.name;
    }
}

TEST(Finder, NeedsFourFramesAndGivesUpAfterTheScanBuffer)
{
    Memory three;
    append(three.bytes, frame(), 3);
    // Three frames in a row are not enough, even when the input ends there.
    EXPECT_FALSE(Scanned(three).ok);

    Memory four;  // shorter than the wait window, but it is all the input
    append(four.bytes, frame(), 4);
    EXPECT_TRUE(Scanned(four).ok);

    Memory late;
    // Good frames do follow, but only after 70000 bytes without a header; the scan must give up
    // before it reaches them.
    late.bytes.assign(70000, 0x33);
    append(late.bytes, frame(), 10);
    Scanned s(late);
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(s.finder.noSync());

    Memory freeFormat;  // bitrate index 0 is never taken
    auto f = frame();
    // Clears the bitrate index; the frequency index in the same byte was 0 already.
    f[2] = 0x00;
    append(freeFormat.bytes, f, 20);
    EXPECT_FALSE(Scanned(freeFormat).ok);
}

TEST(Finder, DropsFramesOfAnotherKindAndFindsHeadersInsideRejectedOnes)
{
    Memory m;
    append(m.bytes, frame(), 5);
    append(m.bytes, frame(9, 1));  // 48 kHz in a 44.1 kHz stream
    // With the next frame this reads FF FF FB 90, a sync pattern with bitrate index 15. The finder
    // must move on by one byte after refusing it, or it would lose the real header.
    m.bytes.push_back(0xFF);       // a sync byte just before a real header
    append(m.bytes, frame(), 5);
    Scanned s(m);
    ASSERT_TRUE(s.ok);
    // Five frames before and five after; the 48 kHz one is not delivered.
    EXPECT_EQ(framesDelivered(s), 10);
}

TEST(StreamInfo, XingFieldsAreBoundedByTheFrame)
{
    // 32 kbit/s: a 104-byte frame cannot hold the TOC, so the header does not count.
    Memory small;
    // The tag would need 36 + 120 = 156 bytes, more than the 104 of this frame.
    append(small.bytes, xingFrame(1, 10, 5000, 0));
    append(small.bytes, frame(1), 10);
    Scanned a(small);
    ASSERT_TRUE(a.ok);
    EXPECT_FALSE(a.info.vbr);

    Memory big;
    // 4587 is 11 * 417, the tag frame and the ten that follow.
    append(big.bytes, xingFrame(9, 10, 4587, 0));
    append(big.bytes, frame(), 10);
    Scanned b(big);
    ASSERT_TRUE(b.ok);
    EXPECT_TRUE(b.info.vbr);
    EXPECT_EQ(b.info.xing.frames, 10);
    EXPECT_EQ(b.info.xing.quality, 50);
}

TEST(StreamInfo, TagNamesAndTheEncodersDelayAndPadding)
{
    struct Case {
        const char* tag;
        const char* encoder;  // the extension's first bytes; empty: none
        int delay, padding;
        bool vbr;
        int wantDelay, wantPadding;
    } cases[] = {
        {"Xing", "LAME3.100", 576, 1080, true, 576, 1080},
        {"Info", "LAME3.100", 576, 1080, false, 576, 1080},
        {"Info", "Lavc59.37", 0, 0, false, 0, 0},
        {"Xing", "Lavf59.27", 1105, 300, true, 1105, 300},
        {"Xing", "Xing 1.5 ", 576, 1080, true, -1, -1},  // another encoder's bytes mean nothing
        {"Xing", "", 576, 1080, true, -1, -1},
        {"Xing", "LAME3.100", 4000, 100, true, -1, -1},  // no encoder's delay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.encoder + " " + std::to_string(c.delay));
        auto first = xingFrame(9, 10, 4587, 0);
        std::memcpy(first.data() + 36, c.tag, 4);
        // The encoder's extension follows the 120 bytes of the tag: name, flags, frames and bytes
        // at 4 each, 100 for the TOC and 4 for the quality.
        const size_t ext = 36 + 120;
        if (*c.encoder) {
            std::memcpy(first.data() + ext, c.encoder, 9);
            // Delay and padding share 24 bits, 12 each: 576 and 1080 make 0x240438, stored as 24
            // 04 38.
            const uint32_t v = static_cast<uint32_t>(c.delay) << 12 | static_cast<uint32_t>(c.padding);
            first[ext + 21] = static_cast<unsigned char>(v >> 16);
            first[ext + 22] = static_cast<unsigned char>(v >> 8);
            first[ext + 23] = static_cast<unsigned char>(v);
        }
        Memory m;
        append(m.bytes, first);
        append(m.bytes, frame(), 10);
        Scanned s(m);
        ASSERT_TRUE(s.ok);
        // A tag named "Info" marks a constant bit rate, but its delay and padding are still used.
        EXPECT_EQ(s.info.vbr, c.vbr);
        EXPECT_EQ(s.info.xing.delay, c.wantDelay);
        EXPECT_EQ(s.info.xing.padding, c.wantPadding);
        // The tag frame gives no sound; LAME's output runs 529 samples late.
        // Without a delay all eleven frames count, as before.
        const int64_t start = c.wantDelay >= 0 ? c.wantDelay + 529 : 0;
        // For 576 and 1080 the sound runs from 576 + 529 = 1105 to 11520 - 1080 + 529 = 10969, so
        // 9864 samples or 223 ms are kept. With a padding below 529 the end would lie behind the
        // last decoded sample, and the minimum holds it at 11520.
        const int64_t kept =
            c.wantDelay >= 0 ? std::min<int64_t>(10 * 1152, 10 * 1152 - c.wantPadding + 529) - start : 11 * 1152;
        EXPECT_EQ(s.info.trimStart, start);
        EXPECT_EQ(s.info.duration, kept * 1000 / 44100);
    }
}

TEST(StreamInfo, ShortFilesGiveABitRateAndDurationCountsAllFrames)
{
    Memory m;  // 11 frames of 26.12 ms: well under one second
    append(m.bytes, xingFrame(9, 10, 4587, 0));
    append(m.bytes, frame(), 10);
    Scanned s(m);
    ASSERT_TRUE(s.ok);
    // 11 * 1152 samples give 287 ms after the division drops the fraction.
    EXPECT_EQ(s.info.duration, 11 * 1152 * 1000 / 44100);
    // Bytes times 8 bits times 1000 over milliseconds: 4587 * 8000 / 287 = 127860 bit/s. Dividing
    // by whole seconds would divide by zero here.
    EXPECT_EQ(s.info.bitrate, int64_t{4587} * 8000 / s.info.duration);
    EXPECT_EQ(s.info.channels, 2);
    EXPECT_EQ(s.info.frequency, 44100);
    // After the scan the finder holds the first frame again.
    EXPECT_EQ(s.finder.state(), 5);
    EXPECT_EQ(framesDelivered(s), 11);
}

TEST(StreamInfo, SeekPositions)
{
    Memory vbr;
    // The entries run from 10 to 208, so the table must be rescaled before time 0 can lead to the
    // first frame.
    append(vbr.bytes, xingFrame(9, 40, 41 * 417, 10));  // TOC starting above 0
    append(vbr.bytes, frame(), 40);
    Scanned v(vbr);
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.info.seekPosition(0), v.info.firstFramePosition);
    EXPECT_FLOAT_EQ(v.info.seekTable[0], 0.0f);
    EXPECT_FLOAT_EQ(v.info.seekTable[100], 1.0f);
    int64_t mid = v.info.seekPosition(static_cast<double>(v.info.duration) / 2);
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, v.info.dataLength);
    // A time far past the end stops at the end of the data; the first frame is at 0 here, so no
    // offset is added.
    EXPECT_EQ(v.info.seekPosition(1e12), v.info.dataLength);

    Memory cbr;
    cbr.bytes.assign(100, 0x44);
    append(cbr.bytes, frame(), 40);
    Scanned c(cbr);
    ASSERT_TRUE(c.ok);
    // Without a TOC the position grows evenly with time: half of 16680 bytes is 8340, plus the 100
    // bytes in front.
    EXPECT_EQ(c.info.seekPosition(static_cast<double>(c.info.duration) / 2), 100 + 40 * 417 / 2);
    EXPECT_EQ(c.info.seekPosition(-50), 100);

    // Byte positions stay 64-bit: a 6 GB stream.
    MPAStreamInfo huge = v.info;
    huge.dataLength = 6'000'000'000;
    huge.firstFramePosition = 5'000'000'000;
    // The offset of 5 GB and the scaled part are added; both the sum and the offset alone exceed
    // 32 bits.
    EXPECT_GT(huge.seekPosition(static_cast<double>(huge.duration) * 0.99), 9'000'000'000);
}

TEST(StreamInfo, UnknownLengthWithoutXingLeavesDurationAndBitRateUnknown)
{
    Memory m;
    m.withLength = false;
    // With neither a length nor a Xing frame count there is nothing to work the duration out from.
    m.seekable = false;
    append(m.bytes, frame(), 20);
    Scanned s(m);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.info.duration, -1);
    EXPECT_EQ(s.info.bitrate, -1);
    EXPECT_EQ(s.info.dataLength, -1);
    // The start is known even so, but any later time has no position and gives -1.
    EXPECT_EQ(s.info.seekPosition(0), 0);
    EXPECT_EQ(s.info.seekPosition(100), -1);
}

TEST(Reader, MarksRewindAndErrors)
{
    Memory m;
    // Each byte is its offset modulo 256, so its value shows where it was read: offset 2004 gives
    // 212.
    for (int i = 0; i < 5000; ++i) m.bytes.push_back(static_cast<unsigned char>(i));
    CZuzEVAFileAccess r(m.callbacks(), &m);
    unsigned char buf[16];
    size_t mk = r.mark();
    EXPECT_EQ(r.read(buf, 10), 10);
    EXPECT_FALSE(r.seek(0));  // not while a mark is open
    // Passing true goes back to the mark, so the ten bytes read since are read again.
    r.releaseMark(mk, true);
    EXPECT_EQ(r.getPosition(), 0);
    EXPECT_EQ(r.read(buf, 4), 4);
    EXPECT_EQ(buf[3], 3);
    EXPECT_EQ(r.skip(2000), 2000);  // by seeking
    EXPECT_EQ(r.getPosition(), 2004);
    EXPECT_EQ(r.read(buf, 1), 1);
    EXPECT_EQ(buf[0], static_cast<unsigned char>(2004));
    // Returns the bytes really skipped, 2995, not the number asked for.
    EXPECT_EQ(r.skip(100000), 5000 - 2005);
    EXPECT_EQ(r.read(buf, 4), 0);
    EXPECT_TRUE(r.isEOF());
    EXPECT_TRUE(r.seek(10));
    EXPECT_FALSE(r.isEOF());  // the end lies behind us again

    m.failReadAt = 100;
    // Offsets 10 to 25 lie before the failing point, so this read succeeds and sets no error.
    EXPECT_EQ(r.read(buf, 16), 16);
    EXPECT_EQ(r.getLastError(), 0);
    EXPECT_TRUE(r.seek(95));
    // Asks for bytes beyond 100, so the whole read fails, with no partial count.
    EXPECT_EQ(r.read(buf, 16), -1);
    EXPECT_EQ(r.getLastError(), ZUZEVA_ERROR_READ);

    Memory n;
    n.bytes.assign(5000, 0);
    n.failSeek = true;
    // Reading ahead would fail as well, yet the error reported must be the one from seeking.
    n.failReadAt = 10;
    CZuzEVAFileAccess q(n.callbacks(), &n);
    EXPECT_EQ(q.skip(3000), -1);
    EXPECT_EQ(q.getLastError(), ZUZEVA_ERROR_SEEK);
}

TEST(Reader, SkipsPastFourGigabytes)
{
    // Keeps only a position and no bytes, so a stream of 8 GB costs no memory.
    struct Virtual {
        int64_t pos = 0;
    } v;
    DecoderCallbacks cb{
        [](void* c, void* b, int n) {
            std::memset(b, 0, static_cast<size_t>(n));
            static_cast<Virtual*>(c)->pos += n;
            return n;
        },
        [](void* c, int64_t p) {
            static_cast<Virtual*>(c)->pos = p;
            return true;
        },
        [](void*) -> int64_t { return 8'000'000'000; },
        [](void* c) { return static_cast<Virtual*>(c)->pos; },
    };
    CZuzEVAFileAccess r(cb, &v);
    // 5 GB does not fit in 32 bits; cut to that size it would come out as 705032704.
    EXPECT_EQ(r.skip(5'000'000'000), 5'000'000'000);
    EXPECT_EQ(r.getPosition(), 5'000'000'000);
    // The stream itself must stand there too, not just the reader's own count.
    EXPECT_EQ(v.pos, 5'000'000'000);
}

}  // namespace
