// The decoder against LAME's own "lame --decode" on files made here.
#include "decoder.h"
#include "media.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using namespace zuzeva;
using namespace zuzeva_test;

namespace {

struct Decoder {
    ~Decoder() { destroyDecoder(d); }
    MPADecoder* d = nullptr;
};

int openFile(Decoder& dec, const std::string& path)
{
    std::u16string w = widen(path);
    return createDecoderFromFile(&dec.d, w.c_str(), kInterfaceVersion);
}

// Everything the decoder delivers until the end.
std::vector<int16_t> decodeRest(MPADecoder* d, int* result = nullptr)
{
    std::vector<int16_t> out;
    std::vector<unsigned char> buf(16384);
    for (;;) {
        int n = 0;
        int r = decodeAudio(d, buf.data(), static_cast<int>(buf.size()), &n);
        for (int i = 0; i + 1 < n; i += 2) out.push_back(static_cast<int16_t>(buf[i] | (buf[i + 1] << 8)));
        if (r != ZUZEVA_OK) {
            if (result) *result = r;
            return out;
        }
    }
}

// Where needle's first n values start inside hay (from, to: value indexes), or -1.
long findRun(const std::vector<int16_t>& hay, const std::vector<int16_t>& needle, size_t n, long from, long to,
             int step)
{
    if (needle.size() < n) return -1;
    from = std::max(from, 0L);
    for (long off = from - from % step; off <= to && off + static_cast<long>(n) <= static_cast<long>(hay.size());
         off += step) {
        if (off < 0) continue;
        if (std::equal(needle.begin(), needle.begin() + static_cast<long>(n), hay.begin() + off)) return off;
    }
    return -1;
}

// Where a decoding after a seek lies in the full one: the offset where most of
// its first n values are equal (LAME restarted mid-stream may differ in a few
// least significant bits), or -1.
long locate(const std::vector<int16_t>& hay, const std::vector<int16_t>& needle, size_t n, long from, long to,
            int step)
{
    if (needle.size() < n) return -1;
    long best = -1;
    size_t bestEqual = 0;
    from = std::max(from, 0L);
    for (long off = from - from % step; off <= to && off + static_cast<long>(n) <= static_cast<long>(hay.size());
         off += step) {
        size_t equal = 0;
        for (size_t i = 0; i < n; ++i) equal += hay[static_cast<size_t>(off) + i] == needle[i];
        if (equal > bestEqual) {
            bestEqual = equal;
            best = off;
        }
    }
    return bestEqual * 10 >= n * 9 ? best : -1;
}

struct MatrixCase {
    const char* name;
    int rate;
    int channels;
    std::vector<std::string> encode;  // tool and options; input and output are appended
    const char* extension;
    bool vbr;      // a Xing header is expected
    bool garbage;  // leading garbage is put before the stream
    bool tagged;   // the tag gives the encoder's delay and padding
    // Seek positions of a VBR stream without a table of contents are a linear
    // estimate by bytes: allow two frames there.
    double seekFrames = 1.0;
};

std::ostream& operator<<(std::ostream& o, const MatrixCase& c)
{
    return o << c.name;
}

class Matrix : public ::testing::TestWithParam<MatrixCase> {
protected:
    static TempDir* dir;
    static void SetUpTestSuite() { dir = new TempDir(); }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    // Makes the case's file and LAME's decoding of it.
    void make(const MatrixCase& c, std::string& file, std::vector<int16_t>& reference)
    {
        ASSERT_FALSE(dir->path.empty());
        std::string wav = dir->file(std::string(c.name) + ".wav");
        file = dir->file(std::string(c.name) + "." + c.extension);
        ASSERT_TRUE(makeWav(wav, c.rate, c.channels, 2.0));
        std::vector<std::string> cmd = c.encode;
        if (cmd[0] == "lame") {
            cmd.insert(cmd.begin() + 1, "--quiet");
            cmd.push_back(wav);
            cmd.push_back(file);
        } else {
            cmd.insert(cmd.begin() + 1, {"-nostdin", "-hide_banner", "-loglevel", "error", "-i", wav});
            cmd.push_back("-y");
            cmd.push_back(file);
        }
        ASSERT_EQ(run(cmd), 0) << cmd[0];
        // LAME's own decoder takes the fake header in the garbage for a frame and
        // decodes junk; the truth for that case is its decoding of the clean stream.
        std::string raw = file + ".raw";
        ASSERT_EQ(run({"lame", "--quiet", "--decode", "-t", file, raw}), 0);
        reference = readSamples(raw);
        ASSERT_GT(reference.size(), 1000u);
        if (c.garbage) {
            auto bytes = readBytes(file);
            std::vector<unsigned char> junk(3000);
            uint32_t x = 12345;
            for (auto& b : junk) {
                x = x * 1103515245 + 12345;
                b = static_cast<unsigned char>((x >> 16) % 255);  // never 0xFF
            }
            // A lone copy of the stream's own first header inside the garbage.
            std::copy(bytes.begin(), bytes.begin() + 4, junk.begin() + 1200);
            bytes.insert(bytes.begin(), junk.begin(), junk.end());
            writeBytes(file, bytes);
        }
    }
};

TempDir* Matrix::dir = nullptr;

TEST_P(Matrix, DecodesLikeLameWithDurationAndSeeksWithinAFrame)
{
    const MatrixCase& c = GetParam();
    std::string file;
    std::vector<int16_t> reference;
    ASSERT_NO_FATAL_FAILURE(make(c, file, reference));

    Decoder dec;
    ASSERT_EQ(openFile(dec, file), ZUZEVA_OK);
    DecoderInfo info{};
    ASSERT_EQ(getOutputFormat(dec.d, &info), ZUZEVA_OK);
    EXPECT_EQ(info.sampleRate, c.rate);
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_EQ(info.vbr, c.vbr);
    EXPECT_GT(info.bitrate, 0);
    int result = 0;
    std::vector<int16_t> ours = decodeRest(dec.d, &result);
    EXPECT_EQ(result, ZUZEVA_END);

    // LAME's decoding trims the coder delay at the start and the padding at the
    // end, which the tag gives: then ours is LAME's, sample for sample. Without
    // a tag all it keeps must be inside ours.
    if (c.tagged) {
        EXPECT_EQ(ours.size(), reference.size());
        EXPECT_TRUE(ours == reference) << "not LAME's samples";
    }
    long offset = findRun(ours, reference, std::min<size_t>(reference.size(), 4096), 0, 8000L * c.channels,
                          c.channels);
    ASSERT_GE(offset, 0) << "no bit-exact alignment";
    ASSERT_GE(ours.size(), offset + reference.size());
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), ours.begin() + offset));

    const double frameMs = (c.rate >= 32000 || c.extension == std::string("mp2") ? 1152.0 : 576.0) * 1000.0 / c.rate;
    const double truthMs = static_cast<double>(ours.size() / c.channels) * 1000.0 / c.rate;
    EXPECT_LE(std::fabs(static_cast<double>(info.duration) - truthMs), frameMs + 1) << "duration " << info.duration;

    for (double part : {0.2, 0.4, 0.6}) {
        auto t = static_cast<int64_t>(static_cast<double>(info.duration) * part);
        ASSERT_EQ(seekToTime(dec.d, t), ZUZEVA_OK);
        int64_t reported = -1;
        ASSERT_EQ(getPosition(dec.d, &reported), ZUZEVA_OK);
        std::vector<int16_t> after = decodeRest(dec.d);
        ASSERT_GT(after.size(), 512u);
        long guess = static_cast<long>(static_cast<double>(reported) * c.rate / 1000.0) * c.channels;
        long window = static_cast<long>(3 * frameMs * c.rate / 1000.0) * c.channels;
        long found = locate(ours, after, 512, guess - window, guess + window, c.channels);
        ASSERT_GE(found, 0) << "seek to " << t << " ms: data not found near " << reported << " ms";
        double foundMs = static_cast<double>(found / c.channels) * 1000.0 / c.rate;
        EXPECT_LE(std::fabs(foundMs - static_cast<double>(reported)), frameMs * c.seekFrames)
            << "seek to " << t << " ms reported " << reported << " ms, data at " << foundMs << " ms";
    }
}

const std::vector<MatrixCase> kCases = {
    {"mpeg25_8k_mono_cbr", 8000, 1, {"lame", "-b", "16"}, "mp3", false, false, false},  // frames too small for a tag
    {"mpeg25_11k_stereo_vbr", 11025, 2, {"lame", "-V", "4"}, "mp3", true, false, true},
    {"mpeg25_12k_mono_vbr", 12000, 1, {"lame", "-V", "6"}, "mp3", true, false, true},
    {"mpeg2_16k_mono_cbr", 16000, 1, {"lame", "-b", "32"}, "mp3", false, false, false},  // the same
    {"mpeg2_22k_stereo_vbr", 22050, 2, {"lame", "-V", "2"}, "mp3", true, false, true},
    {"mpeg2_24k_stereo_cbr", 24000, 2, {"lame", "-b", "64", "-m", "s"}, "mp3", false, false, true},
    {"mpeg1_32k_joint_cbr", 32000, 2, {"lame", "-b", "96", "-m", "j"}, "mp3", false, false, true},
    {"mpeg1_44k_stereo_vbr", 44100, 2, {"lame", "-V", "2"}, "mp3", true, false, true},
    {"mpeg1_48k_mono_vbr", 48000, 1, {"lame", "-V", "0"}, "mp3", true, false, true},
    {"mpeg1_44k_dual_crc_cbr", 44100, 2, {"lame", "-b", "128", "-m", "d", "-p"}, "mp3", false, false, true},
    {"id3v2_tag", 44100, 2,
     {"lame", "-b", "128", "--add-id3v2", "--tt", "Frameloom", "--ta", "Test", "--pad-id3v2-size", "3000"}, "mp3",
     false, false, true},
    {"leading_garbage_vbr", 44100, 2, {"lame", "-V", "4"}, "mp3", true, true, true},
    {"layer2_48k_stereo", 48000, 2, {"ffmpeg", "-c:a", "mp2", "-b:a", "192k"}, "mp2", false, false, false},
    {"layer2_22k_mono", 22050, 1, {"ffmpeg", "-c:a", "mp2", "-b:a", "64k"}, "mp2", false, false, false},
    {"ffmpeg_vbr_without_xing", 44100, 2, {"ffmpeg", "-c:a", "libmp3lame", "-q:a", "4", "-write_xing", "0"}, "mp3",
     false, false, false, 2.0},
    {"shine_cbr", 44100, 2, {"ffmpeg", "-c:a", "libshine", "-b:a", "128k"}, "mp3", false, false, true},
};

INSTANTIATE_TEST_SUITE_P(Files, Matrix, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Short files for the behaviour tests below; the stereo one has no LAME tag, so its frames come whole.
class Behaviour : public ::testing::Test {
protected:
    static TempDir* dir;
    static std::string stereo44, mono22;
    static void SetUpTestSuite()
    {
        dir = new TempDir();
        stereo44 = dir->file("s44.mp3");
        mono22 = dir->file("m22.mp3");
        std::string a = dir->file("s44.wav"), b = dir->file("m22.wav");
        if (makeWav(a, 44100, 2, 1.0)) run({"lame", "--quiet", "-t", "-b", "128", a, stereo44});
        if (makeWav(b, 22050, 1, 1.0)) run({"lame", "--quiet", "-V", "5", b, mono22});
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
};
TempDir* Behaviour::dir = nullptr;
std::string Behaviour::stereo44, Behaviour::mono22;

TEST_F(Behaviour, ParameterAndOpenErrors)
{
    Decoder dec;
    ASSERT_EQ(openFile(dec, stereo44), ZUZEVA_OK);
    unsigned char buf[16];
    int n = 0;
    DecoderInfo info{};
    int64_t ms = 0;
    EXPECT_EQ(decodeAudio(nullptr, buf, 16, &n), ZUZEVA_ERROR_PARAM);
    EXPECT_EQ(decodeAudio(dec.d, buf, 16, nullptr), ZUZEVA_ERROR_PARAM);
    EXPECT_EQ(decodeAudio(dec.d, nullptr, 10, &n), ZUZEVA_ERROR_PARAM);
    EXPECT_EQ(getOutputFormat(nullptr, &info), ZUZEVA_ERROR_PARAM);
    EXPECT_EQ(getOutputFormat(dec.d, nullptr), ZUZEVA_ERROR_PARAM);
    EXPECT_EQ(getPosition(dec.d, nullptr), ZUZEVA_ERROR_PARAM);
    EXPECT_EQ(seekToTime(nullptr, 0), ZUZEVA_ERROR_PARAM);
    // A buffer too small for one sample frame is refused instead of eating the stream.
    EXPECT_EQ(decodeAudio(dec.d, buf, 3, &n), ZUZEVA_ERROR_PARAM);
    EXPECT_EQ(getPosition(dec.d, &ms), ZUZEVA_OK);
    EXPECT_EQ(ms, 0);

    MPADecoder* d = nullptr;
    std::u16string missing = widen(dir->file("missing.mp3"));
    EXPECT_EQ(createDecoderFromFile(&d, missing.c_str(), 4), ZUZEVA_ERROR_INCOMPATIBLEVERSION);
    EXPECT_EQ(createDecoderFromFile(&d, missing.c_str(), 3), ZUZEVA_ERROR_OPENFILE);
    EXPECT_EQ(createDecoderFromFile(nullptr, missing.c_str(), 3), ZUZEVA_ERROR_PARAM);

    // Without a read function the answer is the parameter error, never standard input.
    DecoderCallbacks noRead{nullptr, nullptr, nullptr, [](void*) -> int64_t { return 0; }};
    EXPECT_EQ(createDecoderWithCallbacks(&d, &noRead, nullptr, 3), ZUZEVA_ERROR_PARAM);
    EXPECT_EQ(d, nullptr);
    DecoderCallbacks noPosition{[](void*, void*, int) { return 0; }, nullptr, nullptr, nullptr};
    EXPECT_EQ(createDecoderWithCallbacks(&d, &noPosition, nullptr, 3), ZUZEVA_ERROR_PARAM);
    EXPECT_EQ(createDecoderWithCallbacks(&d, nullptr, nullptr, 3), ZUZEVA_ERROR_PARAM);
    EXPECT_EQ(createDecoderWithCallbacks(&d, &noPosition, nullptr, 4), ZUZEVA_ERROR_INCOMPATIBLEVERSION);
}

TEST_F(Behaviour, SmallBuffersPositionsAndTheEnd)
{
    Decoder dec;
    ASSERT_EQ(openFile(dec, stereo44), ZUZEVA_OK);
    unsigned char buf[16384];
    int n = 0;
    EXPECT_EQ(decodeAudio(dec.d, buf, 6, &n), ZUZEVA_OK);
    EXPECT_EQ(n, 4);  // one stereo sample frame
    EXPECT_EQ(decodeAudio(dec.d, buf, 6, &n), ZUZEVA_OK);
    EXPECT_EQ(n, 4);
    // The rest of the first frame, then the position is at its end.
    EXPECT_EQ(decodeAudio(dec.d, buf, sizeof buf, &n), ZUZEVA_OK);
    EXPECT_EQ(n, 4608 - 8);
    int64_t ms = 0;
    EXPECT_EQ(getPosition(dec.d, &ms), ZUZEVA_OK);
    EXPECT_EQ(ms, 26);
    int r = 0;
    decodeRest(dec.d, &r);
    EXPECT_EQ(r, ZUZEVA_END);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(decodeAudio(dec.d, buf, sizeof buf, &n), ZUZEVA_END);
    EXPECT_EQ(n, 0);
}

TEST_F(Behaviour, SeekToZeroGivesTheStartAgainAndSeekingDiscardsFiveFrames)
{
    Decoder dec;
    ASSERT_EQ(openFile(dec, stereo44), ZUZEVA_OK);
    std::vector<int16_t> all = decodeRest(dec.d);
    ASSERT_EQ(seekToTime(dec.d, 0), ZUZEVA_OK);
    std::vector<int16_t> again = decodeRest(dec.d);
    EXPECT_EQ(again, all);

    ASSERT_EQ(seekToTime(dec.d, 500), ZUZEVA_OK);
    int64_t ms = 0;
    ASSERT_EQ(getPosition(dec.d, &ms), ZUZEVA_OK);
    // Five frames of 26.12 ms were taken out, so the position moved on by them.
    EXPECT_GE(ms, 500 + 5 * 26 - 1);
    EXPECT_LE(ms, 500 + 5 * 27 + 1);
}

TEST_F(Behaviour, AnEmptyFirstFrameDoesNotSetTheFormat)
{
    // The Xing frame of a mono 22.05 kHz file decodes to nothing and the encoder's
    // delay is cut; the format comes from the first frame with samples, so sample
    // frames are 2 bytes.
    Decoder dec;
    ASSERT_EQ(openFile(dec, mono22), ZUZEVA_OK);
    DecoderInfo info{};
    ASSERT_EQ(getOutputFormat(dec.d, &info), ZUZEVA_OK);
    ASSERT_TRUE(info.vbr);
    unsigned char buf[16384];
    int n = 0;
    EXPECT_EQ(decodeAudio(dec.d, buf, 7, &n), ZUZEVA_OK);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(decodeAudio(dec.d, buf, sizeof buf, &n), ZUZEVA_OK);
    EXPECT_GT(n, 0);
    EXPECT_EQ(n % 2, 0);
    EXPECT_LE(n, 576 * 2 - 6);
    int64_t ms = 0;
    getPosition(dec.d, &ms);
    EXPECT_EQ(ms, (6 + n) / 2 * 1000 / 22050);
}

// A source over memory whose reads can be made to fail.
struct MemorySource {
    std::vector<unsigned char> bytes;
    int64_t pos = 0;
    int64_t failAt = -1;
    static int read(void* c, void* b, int n)
    {
        auto* s = static_cast<MemorySource*>(c);
        if (s->failAt >= 0 && s->pos + n > s->failAt) return -1;
        int64_t k = std::min<int64_t>(n, static_cast<int64_t>(s->bytes.size()) - s->pos);
        if (k < 0) k = 0;
        std::memcpy(b, s->bytes.data() + s->pos, static_cast<size_t>(k));
        s->pos += k;
        return static_cast<int>(k);
    }
    static bool seek(void* c, int64_t p)
    {
        auto* s = static_cast<MemorySource*>(c);
        if (p < 0 || p > static_cast<int64_t>(s->bytes.size())) return false;
        s->pos = p;
        return true;
    }
    static int64_t length(void* c) { return static_cast<int64_t>(static_cast<MemorySource*>(c)->bytes.size()); }
    static int64_t position(void* c) { return static_cast<MemorySource*>(c)->pos; }
};

TEST_F(Behaviour, AReadErrorIsAnErrorAndNotTheEnd)
{
    MemorySource src;
    src.bytes = readBytes(stereo44);
    ASSERT_GT(src.bytes.size(), 10000u);
    DecoderCallbacks cb{MemorySource::read, MemorySource::seek, MemorySource::length, MemorySource::position};
    Decoder dec;
    ASSERT_EQ(createDecoderWithCallbacks(&dec.d, &cb, &src, 3), ZUZEVA_OK);
    DecoderInfo info{};
    ASSERT_EQ(getOutputFormat(dec.d, &info), ZUZEVA_OK);  // reads to the end once
    src.failAt = static_cast<int64_t>(src.bytes.size()) / 2;
    int r = 0;
    std::vector<int16_t> got = decodeRest(dec.d, &r);
    EXPECT_EQ(r, ZUZEVA_ERROR_READ);
    EXPECT_GT(got.size(), 0u);
}

TEST_F(Behaviour, GarbageWithoutAStreamFailsEveryCall)
{
    MemorySource src;
    src.bytes.assign(70000, 0x55);
    DecoderCallbacks cb{MemorySource::read, MemorySource::seek, MemorySource::length, MemorySource::position};
    Decoder dec;
    ASSERT_EQ(createDecoderWithCallbacks(&dec.d, &cb, &src, 3), ZUZEVA_OK);
    unsigned char buf[64];
    int n = 0;
    EXPECT_EQ(decodeAudio(dec.d, buf, sizeof buf, &n), ZUZEVA_ERROR_DECODE);
    EXPECT_EQ(decodeAudio(dec.d, buf, sizeof buf, &n), ZUZEVA_ERROR_DECODE);
    DecoderInfo info{};
    EXPECT_EQ(getOutputFormat(dec.d, &info), ZUZEVA_ERROR_DECODE);
}

TEST(Frames, FloatsBecomeShortsRoundedHalfToEvenAndClipped)
{
    struct Case {
        float in;
        int16_t out;
    } cases[] = {
        {0.0f, 0}, {1.0f, 32767}, {-1.0f, -32767}, {2.0f, 32767}, {-2.0f, -32768},
        {0.7f / 32767, 1}, {-0.7f / 32767, -1}, {0.3f / 32767, 0}, {NAN, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(floatToShort(c.in), c.out) << c.in;
    PCMFrame f;
    float l[2] = {1.0f, 0.0f}, r[2] = {-1.0f, 0.5f};
    f.stereo = 1;
    EXPECT_EQ(f.putFloatStereo(l, r, 2), 2);
    EXPECT_EQ(f.getCount(), 4);
    EXPECT_EQ(f.data()[1], -32767);
    EXPECT_EQ(f.typeId(), 258);
    FloatFrame g;
    int16_t s[2] = {16384, -32768};
    g.putShorts(s, 2);
    EXPECT_FLOAT_EQ(g.data()[0], 0.5f);
    EXPECT_FLOAT_EQ(g.data()[1], -1.0f);
    EXPECT_FALSE(f.sameFormat(g));
}

}  // namespace
