// The GIF decoder: ffmpeg's files and hand-made ones for transparency, interlace, split codes and
// damaged data.
#include <gtest/gtest.h>

#include "imagecodec_support.h"
#include "vesk/Exception.h"
#include "vesk/ValueList.h"
#include "vesk/gui/GifDecoder.h"

using namespace vesk;
using namespace vesk::gui;
using namespace codectest;
using vesk::gui::format::gif::CGIFImageLoader;

namespace {

// A GIF of one image, its data written as literal codes with a clear code before the table would
// widen the codes, cut into sub-blocks of the given size.
struct GifSpec {
    int width = 1;
    int height = 1;
    std::vector<uint32_t> global;  // 0xRRGGBB entries; a power of two in count, or empty
    std::vector<uint32_t> local;
    uint8_t background = 0;
    bool control = false;
    uint8_t controlPacked = 0;
    uint8_t transparentIndex = 0;
    bool interlaced = false;
    std::vector<uint8_t> indices;  // in file order
    int subBlock = 255;
    int minimumCodeSize = 0;  // 0: from the palette size
};

int bitsFor(size_t entries) {
    int bits = 1;
    while ((size_t(1) << bits) < entries) ++bits;
    return bits;
}

void putPalette(Bytes& out, const std::vector<uint32_t>& palette) {
    for (uint32_t c : palette) out.insert(out.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
}

void put16(Bytes& out, int v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }

Bytes lzwLiterals(const std::vector<uint8_t>& indices, int minimumCodeSize) {
    Bytes data;
    uint32_t acc = 0;
    int bits = 0;
    const int width = minimumCodeSize + 1;
    auto emit = [&](uint32_t code) {
        acc |= code << bits;
        bits += width;
        while (bits >= 8) {
            data.push_back(uint8_t(acc));
            acc >>= 8;
            bits -= 8;
        }
    };
    const uint32_t clear = 1u << minimumCodeSize;
    const size_t run = (size_t(1) << minimumCodeSize) - 2;
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i % run == 0) emit(clear);
        emit(indices[i]);
    }
    emit(clear + 1);
    if (bits) data.push_back(uint8_t(acc));
    return data;
}

Bytes makeGif(const GifSpec& s) {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    put16(out, s.width);
    put16(out, s.height);
    out.push_back(s.global.empty() ? 0 : uint8_t(0x80 | (bitsFor(s.global.size()) - 1)));
    out.push_back(s.background);
    out.push_back(0);
    putPalette(out, s.global);
    if (s.control) out.insert(out.end(), {0x21, 0xF9, 4, s.controlPacked, 10, 0, s.transparentIndex, 0});
    // A comment that the decoder skips.
    out.insert(out.end(), {0x21, 0xFE, 3, 'h', 'i', '!', 0});
    out.push_back(0x2C);
    put16(out, 0);
    put16(out, 0);
    put16(out, s.width);
    put16(out, s.height);
    uint8_t packed = s.interlaced ? 0x40 : 0;
    if (!s.local.empty()) packed |= uint8_t(0x80 | (bitsFor(s.local.size()) - 1));
    out.push_back(packed);
    putPalette(out, s.local);
    const size_t entries = std::max(s.global.size(), s.local.size());
    const int minimum = s.minimumCodeSize ? s.minimumCodeSize : std::max(2, bitsFor(entries));
    out.push_back(uint8_t(minimum));
    const Bytes data = lzwLiterals(s.indices, minimum);
    for (size_t i = 0; i < data.size(); i += size_t(s.subBlock)) {
        const size_t n = std::min(size_t(s.subBlock), data.size() - i);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + std::ptrdiff_t(i), data.begin() + std::ptrdiff_t(i + n));
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

P<IRGBAImage> decode(const Bytes& file, const char* uri = "memory:///x.gif") {
    CGIFImageLoader loader;
    P<IImage> image = loader.load(memoryStream(file, uri), {});
    P<IRGBAImage> rgba;
    rgba = dynamicCast<IRGBAImage>(image.get());
    return rgba;
}

constexpr uint32_t kRed = 0xFF0000, kBlack = 0, kGreen = 0x00FF00, kBlue = 0x0000FF;

Bytes rgba(std::initializer_list<uint32_t> pixels) {
    Bytes out;
    for (uint32_t p : pixels) {
        if (p == 0xFFFFFFFF)
            out.insert(out.end(), {0, 0, 0, 0});
        else
            out.insert(out.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 0xFF});
    }
    return out;
}
constexpr uint32_t kClear = 0xFFFFFFFF;

struct FixtureCase {
    const char* name;
    GifSpec spec;
    Bytes expected;
};

class GifFixture : public testing::TestWithParam<FixtureCase> {};

TEST_P(GifFixture, DecodesToTheExpectedPixels) {
    const FixtureCase& c = GetParam();
    P<IRGBAImage> image = decode(makeGif(c.spec));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getSize(), (CImageSize{c.spec.width, c.spec.height}));
    EXPECT_TRUE(image->getRGBAPixelFormat()->getAlphaBits() == 8 && image->getRGBAPixelFormat()->getRedShift() == 0);
    EXPECT_EQ(pixelsOf(*image), c.expected);
}

GifSpec spec(int w, int h, std::vector<uint32_t> global, std::vector<uint8_t> indices) {
    GifSpec s;
    s.width = w;
    s.height = h;
    s.global = std::move(global);
    s.indices = std::move(indices);
    return s;
}

GifSpec withControl(GifSpec s, uint8_t packed, uint8_t index) {
    s.control = true;
    s.controlPacked = packed;
    s.transparentIndex = index;
    return s;
}

GifSpec withLocal(GifSpec s, std::vector<uint32_t> local, uint8_t background) {
    s.local = std::move(local);
    s.background = background;
    return s;
}

GifSpec interlaced(GifSpec s) {
    s.interlaced = true;
    return s;
}

GifSpec inBlocks(GifSpec s, int size) {
    s.subBlock = size;
    return s;
}

std::vector<uint8_t> countUp(int n, int modulo) {
    std::vector<uint8_t> v;
    for (int i = 0; i < n; ++i) v.push_back(uint8_t(i % modulo));
    return v;
}

std::vector<uint32_t> sixteenColours() {
    std::vector<uint32_t> p;
    for (uint32_t i = 0; i < 16; ++i) p.push_back(i * 0x100000 + i);
    return p;
}

Bytes sixteenPixels(std::initializer_list<int> indices) {
    Bytes out;
    for (int i : indices) out.insert(out.end(), {uint8_t(i * 0x10), 0, uint8_t(i), 0xFF});
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Gif, GifFixture,
    testing::Values(
        FixtureCase{"OnePixel", spec(1, 1, {kRed, kBlack}, {0}), rgba({kRed})},
        FixtureCase{"ControlTransparency", withControl(spec(3, 1, {kRed, kGreen, kBlue, kBlack}, {0, 1, 2}), 1, 1),
                    rgba({kRed, kClear, kBlue})},
        FixtureCase{"ControlWithoutFlagIsOpaque",
                    withControl(spec(3, 1, {kRed, kGreen, kBlue, kBlack}, {0, 1, 2}), 0, 1),
                    rgba({kRed, kGreen, kBlue})},
        FixtureCase{"LocalPaletteMakesBackgroundClear",
                    withLocal(spec(3, 1, {kBlack, kBlack}, {0, 1, 2}), {kRed, kGreen, kBlue, kBlack}, 2),
                    rgba({kRed, kGreen, kClear})},
        FixtureCase{"GlobalPaletteOnlyIsOpaque", spec(2, 2, {kRed, kGreen, kBlue, kBlack}, {3, 2, 1, 0}),
                    rgba({kBlack, kBlue, kGreen, kRed})},
        // File order 0..9 lands on rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
        FixtureCase{"InterlacedRows", interlaced(spec(1, 10, sixteenColours(), countUp(10, 16))),
                    sixteenPixels({0, 5, 3, 6, 2, 7, 4, 8, 1, 9})},
        // One-byte sub-blocks cut nearly every code in two.
        FixtureCase{"CodesSplitAcrossSubBlocks", inBlocks(spec(7, 5, sixteenColours(), countUp(35, 16)), 1),
                    [] {
                        Bytes b;
                        for (int i = 0; i < 35; ++i) {
                            const Bytes p = sixteenPixels({i % 16});
                            b.insert(b.end(), p.begin(), p.end());
                        }
                        return b;
                    }()}),
    [](const auto& info) { return std::string(info.param.name); });

struct FfmpegGif {
    const char* name;
    const char* source;
    std::vector<std::string> args;
};

class GifFromFfmpeg : public testing::TestWithParam<FfmpegGif> {};

// The first image's rectangle on the logical screen, walking the blocks before it.
CRect firstImageRect(const Bytes& f) {
    size_t at = 13;
    if (f[10] & 0x80) at += 3u << ((f[10] & 7) + 1);
    while (f[at] == 0x21) {
        at += 2;
        while (f[at] != 0) at += f[at] + 1u;
        ++at;
    }
    auto u16 = [&](size_t i) { return int32_t(f[i] | f[i + 1] << 8); };
    return CRect{u16(at + 1), u16(at + 3), u16(at + 5), u16(at + 7)};
}

// ffmpeg's files decode to ffmpeg's own pixels: exactly where opaque, and clear where it says so. ffmpeg
// may place the first image inside a larger screen; the decoder gives the image alone.
TEST_P(GifFromFfmpeg, MatchesFfmpeg) {
    const FfmpegGif& c = GetParam();
    const std::string file = path(std::string(c.name) + ".gif");
    ASSERT_TRUE(ffmpegWrite(c.source, c.args, file));
    const Bytes bytes = readFile(file);
    P<IRGBAImage> image = decode(bytes);
    ASSERT_TRUE(image);
    const Bytes got = pixelsOf(*image);
    const Bytes screen = ffmpegDecode(file, "rgba");
    const CRect r = firstImageRect(bytes);
    const int screenWidth = bytes[6] | bytes[7] << 8;
    EXPECT_EQ(image->getSize(), (CImageSize{r.width, r.height}));
    Bytes want;
    for (int y = r.y; y < r.y + r.height; ++y) {
        const auto row = screen.begin() + std::ptrdiff_t((size_t(y) * size_t(screenWidth) + size_t(r.x)) * 4);
        want.insert(want.end(), row, row + std::ptrdiff_t(r.width) * 4);
    }
    ASSERT_EQ(got.size(), want.size());
    size_t clear = 0;
    for (size_t i = 0; i < got.size(); i += 4) {
        EXPECT_EQ(got[i + 3], want[i + 3]) << i;
        if (want[i + 3] == 0) {
            ++clear;
            EXPECT_EQ(got[i] | got[i + 1] | got[i + 2], 0) << i;
        } else {
            EXPECT_TRUE(std::equal(got.begin() + std::ptrdiff_t(i), got.begin() + std::ptrdiff_t(i + 3),
                                   want.begin() + std::ptrdiff_t(i)))
                << i;
        }
    }
    if (std::string(c.name) == "Transparent") {
        EXPECT_GT(clear, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gif, GifFromFfmpeg,
    testing::Values(FfmpegGif{"OddSize", "testsrc=size=33x17:duration=1", {"-frames:v", "1"}},
                    FfmpegGif{"OwnPalette", "testsrc=size=40x30:duration=1",
                              {"-frames:v", "1", "-vf", "split[a][b];[a]palettegen[p];[b][p]paletteuse"}},
                    FfmpegGif{"Transparent", "testsrc=size=24x12:duration=1",
                              {"-frames:v", "1", "-vf",
                               "format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='if(between(X,8,15),0,255)',split[a][b];"
                               "[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse"}},
                    // Only the first of several frames is read.
                    FfmpegGif{"SeveralFrames", "testsrc=size=20x10:rate=10:duration=0.3", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GifDecoder, DamagedFilesRaise) {
    const GifSpec good = spec(7, 5, sixteenColours(), countUp(35, 16));
    const Bytes file = makeGif(good);
    CGIFImageLoader loader;
    auto load = [&](const Bytes& bytes) { return loader.load(memoryStream(bytes, "memory:///x.gif"), {}); };

    Bytes signature = file;
    signature[0] = 'X';
    EXPECT_THROW(load(signature), CFileCorruptedError);
    // Header, palette and trailer only.
    Bytes noImage(file.begin(), file.begin() + 13 + 48);
    noImage.push_back(0x3B);
    EXPECT_THROW(load(noImage), CFileCorruptedError);
    EXPECT_THROW(load(makeGif(spec(2, 1, {}, {0, 1}))), CFileCorruptedError);
    // A code above the next free one.
    {
        Bytes b = makeGif(spec(1, 1, {kRed, kBlack}, {}));
        // The data: clear (4), then code 7 (three bits: 100 111 -> 0x3C), end.
        const size_t at = b.size() - 4;  // size byte, one data byte, terminator, trailer
        ASSERT_EQ(b[at], 1);
        b[at + 1] = 0x3C;
        EXPECT_THROW(load(b), CFileCorruptedError);
    }
    // Every cut of the file fails cleanly.
    for (size_t keep = 0; keep + 2 < file.size(); ++keep) {
        const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(keep));
        EXPECT_ANY_THROW(load(cut)) << keep;
    }
    // Too few indices for the picture.
    GifSpec shortData = good;
    shortData.indices.resize(20);
    EXPECT_THROW(load(makeGif(shortData)), CEndOfStreamError);
    // A header asking for 65535 x 65535 pixels is refused before anything is allocated for it.
    GifSpec huge = good;
    huge.width = huge.height = 65535;
    EXPECT_THROW(load(makeGif(huge)), CFileFormatNotSupportedError);
    // One-bit pixels meet the same 2^28-pixel bound as the other loaders: 32768 x 32768 is refused at the
    // header, 16384 x 16384 is read on until its data runs out.
    EXPECT_THROW(load(makeGif(spec(32768, 32768, {kRed, kBlack}, {0, 1, 0}))), CFileFormatNotSupportedError);
    EXPECT_THROW(load(makeGif(spec(16384, 16384, {kRed, kBlack}, {0, 1, 0}))), CEndOfStreamError);
    GifSpec tooWide = good;
    tooWide.minimumCodeSize = 12;
    EXPECT_THROW(load(makeGif(tooWide)), CFileCorruptedError);
}

TEST(GifDecoder, ExtensionTestAndOption) {
    const Bytes file = makeGif(spec(1, 1, {kRed, kBlack}, {0}));
    writeFile(path("UPPER.GIF"), file);
    writeFile(path("named.png"), file);
    P<IURI> upper = uriFromPath(String::fromStdString(path("UPPER.GIF")));
    P<IURI> named = uriFromPath(String::fromStdString(path("named.png")));
    CGIFImageLoader loader;

    EXPECT_TRUE(loader.tryLoad(*upper, {}));
    EXPECT_FALSE(loader.tryLoad(*named, {}));
    EXPECT_FALSE(loader.tryLoad(memoryStream(file, "memory:///x.png"), {}));
    EXPECT_FALSE(loader.tryLoad(memoryStream(file), {}));
    EXPECT_THROW(loader.load(memoryStream(file, "memory:///x.png"), {}), CFileFormatNotSupportedError);
    EXPECT_THROW(loader.load(*named, {}), CFileFormatNotSupportedError);

    auto options = create<CValueList>();
    options->setBool(String(u"vesk.gui.CGIFImageLoader.ignoreExtension"), true);
    const PFrail<IValueList> ignore(options.get(), true);
    P<IImage> image = loader.tryLoad(*named, ignore);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getSize(), (CImageSize{1, 1}));
    EXPECT_TRUE(loader.load(*named, ignore));

    P<IConstEnum> extensions = loader.getFileExtensions();
    ASSERT_TRUE(extensions->hasMore());
    EXPECT_EQ(String(const_cast<IString*>(dynamicCast<IString>(extensions->nextConst().get()))).toStdString(), ".gif");
    EXPECT_FALSE(extensions->hasMore());
}

}  // namespace
