// The PNG, JNG and MNG loader: ffmpeg's PNG files of every colour type, an interlaced file, JNG and MNG
// files written through libmng, animation timing and damaged files.
#include <gtest/gtest.h>

#include <zlib.h>

// The shared library is built with every feature; its header shows them only to users of the shared object.
#define MNG_USE_SO
#include <libmng.h>

#include "imagecodec_support.h"
#include "test_support.h"
#include "vesk/Exception.h"
#include "vesk/gui/JpegLoader.h"
#include "vesk/gui/PngLoader.h"

using namespace vesk;
using namespace vesk::gui;
using namespace codectest;
using vesk::gui::format::mng::CMNGError;
using vesk::gui::format::mng::CMNGLoader;

namespace {

P<IRGBAImage> asRGBA(const P<IImage>& image) {
    P<IRGBAImage> rgba;
    rgba = dynamicCast<IRGBAImage>(image.get());
    return rgba;
}

P<IRGBAImage> loadImage(const Bytes& file) {
    CMNGLoader loader;
    IImageLoader& images = loader;
    return asRGBA(images.load(memoryStream(file, "memory:///x.png"), {}));
}

struct PngCase {
    const char* name;
    const char* pixFmt;
    const char* filter;  // extra filter before the format, or null
    bool sixteenBits;
};

class PngFromFfmpeg : public testing::TestWithParam<PngCase> {};

// Every colour type and depth decodes to ffmpeg's RGBA pixels; 16-bit channels keep their high byte.
TEST_P(PngFromFfmpeg, MatchesFfmpeg) {
    const PngCase& c = GetParam();
    const std::string file = path(std::string(c.name) + ".png");
    std::string vf = c.filter ? std::string(c.filter) + "," : std::string();
    vf += std::string("format=") + c.pixFmt;
    ASSERT_TRUE(ffmpegWrite("testsrc=size=33x17:duration=1", {"-frames:v", "1", "-vf", vf}, file));
    P<IRGBAImage> image = loadImage(readFile(file));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getSize(), (CImageSize{33, 17}));
    EXPECT_EQ(image->getRGBAPixelFormat()->getBitsPerPixel(), 32);
    EXPECT_EQ(image->getRGBAPixelFormat()->getAlphaShift(), 24);
    Bytes want;
    if (c.sixteenBits) {
        const Bytes wide = ffmpegDecode(file, "rgba64le");
        for (size_t i = 1; i < wide.size(); i += 2) want.push_back(wide[i]);
    } else {
        want = ffmpegDecode(file, "rgba");
    }
    // libmng composes onto a clear canvas, so fully transparent pixels come out as 0 in every channel.
    for (size_t i = 0; i + 3 < want.size(); i += 4)
        if (want[i + 3] == 0) std::fill(want.begin() + std::ptrdiff_t(i), want.begin() + std::ptrdiff_t(i + 3), 0);
    EXPECT_EQ(pixelsOf(*image), want);
}

constexpr const char* kHalfClear = "format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='X*7'";

INSTANTIATE_TEST_SUITE_P(Png, PngFromFfmpeg,
                         testing::Values(PngCase{"Palette", "pal8", nullptr, false},
                                         PngCase{"Grey", "gray", nullptr, false},
                                         PngCase{"GreyAlpha", "ya8", kHalfClear, false},
                                         PngCase{"RGB", "rgb24", nullptr, false},
                                         PngCase{"RGBA", "rgba", kHalfClear, false},
                                         PngCase{"Grey16", "gray16be", nullptr, true},
                                         PngCase{"RGB16", "rgb48be", nullptr, true},
                                         PngCase{"RGBA16", "rgba64be", kHalfClear, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- files written here

void putChunk(Bytes& out, const char* type, const Bytes& data) {
    const uint32_t n = uint32_t(data.size());
    out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uint32_t crc = uint32_t(crc32(0, out.data() + start, uInt(out.size() - start)));
    out.insert(out.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
}

Bytes be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

Bytes deflate(const Bytes& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    compress(out.data(), &size, raw.data(), uLong(raw.size()));
    out.resize(size);
    return out;
}

// Filtered rows (filter 0) of 8-bit RGBA pixels, in Adam7 pass order when interlaced.
Bytes filteredRows(const Bytes& rgba, int w, int h, bool interlaced) {
    Bytes raw;
    if (!interlaced) {
        for (int y = 0; y < h; ++y) {
            raw.push_back(0);
            raw.insert(raw.end(), rgba.begin() + y * w * 4, rgba.begin() + (y + 1) * w * 4);
        }
        return raw;
    }
    static const int pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& p : pass) {
        if (p[0] >= w) continue;
        for (int y = p[1]; y < h; y += p[3]) {
            raw.push_back(0);
            for (int x = p[0]; x < w; x += p[2])
                raw.insert(raw.end(), rgba.begin() + (y * w + x) * 4, rgba.begin() + (y * w + x) * 4 + 4);
        }
    }
    return raw;
}

Bytes pattern(int w, int h, int seed) {
    Bytes p(size_t(w * h * 4));
    for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(i * 13 + size_t(seed) * 71 + (i >> 3));
    for (size_t i = 3; i < p.size(); i += 4) p[i] = 255;
    return p;
}

Bytes makePng(const Bytes& rgba, int w, int h, bool interlaced) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr = be32(uint32_t(w));
    const Bytes hb = be32(uint32_t(h));
    ihdr.insert(ihdr.end(), hb.begin(), hb.end());
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, uint8_t(interlaced ? 1 : 0)});
    putChunk(out, "IHDR", ihdr);
    putChunk(out, "IDAT", deflate(filteredRows(rgba, w, h, interlaced)));
    putChunk(out, "IEND", {});
    return out;
}

TEST(PngLoader, InterlacedFileMatchesFfmpeg) {
    const Bytes pixels = pattern(13, 11, 1);
    const Bytes file = makePng(pixels, 13, 11, true);
    writeFile(path("interlaced.png"), file);
    P<IRGBAImage> image = loadImage(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(pixelsOf(*image), pixels);
    EXPECT_EQ(pixelsOf(*image), ffmpegDecode(path("interlaced.png"), "rgba"));
}

// libmng's writer: the chunks are put first, then written in one go.
struct MngWriter {
    Bytes out;
    mng_handle handle;

    static mng_ptr alloc(mng_size_t n) { return calloc(1, n); }
    static void release(mng_ptr p, mng_size_t) { free(p); }
    static mng_bool yes(mng_handle) { return MNG_TRUE; }
    static mng_bool write(mng_handle h, mng_ptr buf, mng_uint32 len, mng_uint32p written) {
        auto* self = static_cast<MngWriter*>(mng_get_userdata(h));
        self->out.insert(self->out.end(), static_cast<uint8_t*>(buf), static_cast<uint8_t*>(buf) + len);
        *written = len;
        return MNG_TRUE;
    }

    MngWriter() {
        handle = mng_initialize(this, alloc, release, MNG_NULL);
        mng_setcb_openstream(handle, yes);
        mng_setcb_closestream(handle, yes);
        mng_setcb_writedata(handle, write);
        mng_create(handle);
    }
    ~MngWriter() { mng_cleanup(&handle); }

    Bytes finish() {
        EXPECT_EQ(mng_write(handle), MNG_NOERROR);
        return out;
    }

    void frameDelay(uint32_t delay) {
        mng_putchunk_fram(handle, MNG_FALSE, 1, 0, nullptr, 2, 0, 0, 0, delay, 0, 0, 0, 0, 0, 0, 0, nullptr);
    }
    void picture(const Bytes& rgba, int w, int h) {
        mng_putchunk_ihdr(handle, mng_uint32(w), mng_uint32(h), 8, 6, 0, 0, 0);
        Bytes data = deflate(filteredRows(rgba, w, h, false));
        mng_putchunk_idat(handle, mng_uint32(data.size()), data.data());
        mng_putchunk_iend(handle);
    }
};

// An MNG of frames shown for the given times.
Bytes makeMng(int w, int h, const std::vector<uint32_t>& delays, std::vector<Bytes>& frames) {
    MngWriter writer;
    mng_putchunk_mhdr(writer.handle, mng_uint32(w), mng_uint32(h), 1000, 0, 0, 0, 0);
    for (size_t i = 0; i < delays.size(); ++i) {
        frames.push_back(pattern(w, h, int(i)));
        writer.frameDelay(delays[i]);
        writer.picture(frames.back(), w, h);
    }
    mng_putchunk_mend(writer.handle);
    return writer.finish();
}

P<IAnimation> loadAnimation(const Bytes& file) {
    CMNGLoader loader;
    IAnimationLoader& animations = loader;
    return animations.load(memoryStream(file, "memory:///x.mng"), {});
}

// Frames come one by one with the file's delays; the end of the animation has no delay left.
TEST(MngAnimation, PlaysFrameByFrame) {
    std::vector<Bytes> frames;
    const Bytes file = makeMng(9, 7, {100, 100, 250}, frames);
    P<IAnimation> animation = loadAnimation(file);
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->getSize(), (CImageSize{9, 7}));
    EXPECT_FALSE(animation->queryFlag());
    P<IAnimationState> state = animation->createState();
    EXPECT_EQ(state->getAnimation().get(), animation.get());
    ASSERT_TRUE(state->getImage());
    EXPECT_EQ(pixelsOf(*state->getImage()), frames[0]);
    EXPECT_EQ(state->getDelay(), 100);
    EXPECT_TRUE(state->advance());
    EXPECT_EQ(pixelsOf(*state->getImage()), frames[1]);
    EXPECT_EQ(state->getDelay(), 100);
    EXPECT_TRUE(state->advance());
    EXPECT_EQ(pixelsOf(*state->getImage()), frames[2]);
    // The last frame ends the animation.
    EXPECT_FALSE(state->advance());
    EXPECT_EQ(state->getDelay(), -1);

    // Each state has its own clock; rewind starts again at the first frame.
    P<IAnimationState> other = animation->createState();
    EXPECT_EQ(pixelsOf(*other->getImage()), frames[0]);
    state->rewind();
    EXPECT_EQ(pixelsOf(*state->getImage()), frames[0]);
    EXPECT_EQ(state->getDelay(), 100);

    // The image loader gives the first frame.
    EXPECT_EQ(pixelsOf(*loadImage(file)), frames[0]);
}

// Chains of 1 ms frames are composed ten at a time.
TEST(MngAnimation, OneTickFramesAdvanceTenAtATime) {
    std::vector<uint32_t> delays = {100};
    for (int i = 0; i < 14; ++i) delays.push_back(1);
    std::vector<Bytes> frames;
    const Bytes file = makeMng(4, 3, delays, frames);
    P<IAnimationState> state = loadAnimation(file)->createState();
    EXPECT_EQ(pixelsOf(*state->getImage()), frames[0]);
    EXPECT_EQ(state->getDelay(), 100);
    EXPECT_TRUE(state->advance());
    const Bytes shown = pixelsOf(*state->getImage());
    size_t index = 0;
    while (index < frames.size() && frames[index] != shown) ++index;
    EXPECT_EQ(index, 10u);
    EXPECT_TRUE(state->advance());
    EXPECT_EQ(pixelsOf(*state->getImage()), frames.back());
}

// On a large canvas a call stops taking one-tick steps once it has composed 2^26 canvas pixels: here each
// frame clears the whole 4096 x 4096 canvas first, so an advance shows four frames, not ten.
TEST(MngAnimation, OneTickFramesOnALargeCanvasAdvanceByTheirCost) {
    MngWriter writer;
    mng_putchunk_mhdr(writer.handle, 4096, 4096, 1000, 0, 0, 0, 0);
    for (int frame = 0; frame < 15; ++frame) {
        // Framing mode 3: a background layer before every foreground layer.
        mng_putchunk_fram(writer.handle, MNG_FALSE, 3, 0, nullptr, 2, 0, 0, 0, frame == 0 ? 100 : 1, 0, 0, 0, 0,
                          0, 0, 0, nullptr);
        writer.picture(Bytes{uint8_t(frame), 0, 0, 255}, 1, 1);
    }
    mng_putchunk_mend(writer.handle);
    P<IAnimationState> state = loadAnimation(writer.finish())->createState();
    auto shownFrame = [&] { return int(state->getImage()->getFirstRow()[0]); };
    EXPECT_EQ(shownFrame(), 0);
    EXPECT_EQ(state->getDelay(), 100);
    EXPECT_TRUE(state->advance());
    EXPECT_EQ(shownFrame(), 4);
    EXPECT_TRUE(state->advance());
    EXPECT_EQ(shownFrame(), 8);
}

// A still picture shares one finished context between all its states.
TEST(MngAnimation, StillPictureSharesItsContext) {
    CMNGLoader loader;
    IAnimationLoader& animations = loader;
    P<IAnimation> animation = animations.load(memoryStream(makePng(pattern(5, 5, 3), 5, 5, false)), {});
    P<IAnimationState> a = animation->createState();
    P<IAnimationState> b = animation->createState();
    EXPECT_EQ(a->getImage().get(), b->getImage().get());
    EXPECT_FALSE(a->advance());
    EXPECT_EQ(a->getDelay(), -1);
}

TEST(JngLoader, ColourJpegInJngMatchesTheJpegLoader) {
    const std::string jpeg = path("jng-source.jpg");
    ASSERT_TRUE(ffmpegWrite("testsrc=size=21x13:duration=1", {"-frames:v", "1"}, jpeg));
    const Bytes jpegBytes = readFile(jpeg);
    MngWriter writer;
    mng_putchunk_jhdr(writer.handle, 21, 13, 10, 8, 8, 0, 0, 0, 0, 0);
    Bytes data = jpegBytes;
    mng_putchunk_jdat(writer.handle, mng_uint32(data.size()), data.data());
    mng_putchunk_iend(writer.handle);
    const Bytes jng = writer.finish();
    ASSERT_EQ(Bytes(jng.begin() + 1, jng.begin() + 4), (Bytes{'J', 'N', 'G'}));

    P<IRGBAImage> image = loadImage(jng);
    ASSERT_TRUE(image);
    vesk::gui::format::jpg::CJPGLoader jpegLoader;
    P<IRGBAImage> reference = asRGBA(jpegLoader.load(memoryStream(jpegBytes), {}));
    const Bytes rgb = pixelsOf(*reference);
    Bytes want;
    for (size_t i = 0; i < rgb.size(); i += 3) want.insert(want.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    EXPECT_LE(maxDifference(pixelsOf(*image), want), 2);
}

TEST(PngLoader, OtherAndDamagedData) {
    CMNGLoader loader;
    IImageLoader& images = loader;
    IAnimationLoader& animations = loader;
    EXPECT_FALSE(images.tryLoad(memoryStream({}), {}));
    EXPECT_FALSE(animations.tryLoad(memoryStream({}), {}));
    EXPECT_FALSE(images.tryLoad(create<CForwardStream>(Bytes{}), {}));
    EXPECT_FALSE(images.tryLoad(memoryStream({'G', 'I', 'F', '8', '9', 'a', 0, 0}), {}));
    EXPECT_THROW(images.load(memoryStream({0xFF, 0xD8, 0xFF}), {}), CFileFormatNotSupportedError);
    EXPECT_THROW(animations.load(memoryStream({1, 2, 3}), {}), CFileFormatNotSupportedError);

    const Bytes good = makePng(pattern(16, 9, 2), 16, 9, false);
    // A forward-only stream is read as well.
    P<IImage> forward = images.load(create<CForwardStream>(good), {});
    EXPECT_EQ(pixelsOf(*asRGBA(forward)), pattern(16, 9, 2));

    // Every cut and a flipped byte in each place either loads or raises the loader's errors.
    for (size_t keep = 0; keep < good.size(); ++keep) {
        const Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(keep));
        try {
            images.tryLoad(memoryStream(cut), {});
        } catch (const CMNGError&) {
        }
    }
    for (size_t at = 8; at < good.size(); ++at) {
        Bytes bad = good;
        bad[at] ^= 0x5A;
        try {
            images.tryLoad(memoryStream(bad), {});
        } catch (const CMNGError&) {
        }
    }
    // A cut inside the pixel data raises libmng's error.
    const Bytes cut(good.begin(), good.end() - 20);
    EXPECT_THROW(images.tryLoad(memoryStream(cut), {}), CMNGError);

    // A header for 100000 x 100000 pixels is refused before any canvas is made.
    Bytes huge = good;
    const Bytes side = be32(100000);
    std::copy(side.begin(), side.end(), huge.begin() + 16);
    std::copy(side.begin(), side.end(), huge.begin() + 20);
    const uint32_t crc = uint32_t(crc32(0, huge.data() + 12, 17));
    const Bytes crcBytes = be32(crc);
    std::copy(crcBytes.begin(), crcBytes.end(), huge.begin() + 29);
    EXPECT_FALSE(images.tryLoad(memoryStream(huge), {}));
    EXPECT_FALSE(animations.tryLoad(memoryStream(huge), {}));
}

// Files of the fuzz sweep and their kin: each is refused before libmng is asked to show it, or ends
// in libmng's error for a broken file, quickly and without touching memory it does not own.
TEST(PngLoader, HostileHeadersAndLoopsAreRefused) {
    struct Case {
        const char* file;
        bool raises;  // false: no picture (tryLoad null); true: CMNGError while it is shown
    };
    const Case cases[] = {
        {"mng-embedded-ihdr-huge.mng", false},   // an embedded IHDR of 4801601 x 1409286150
        {"mng-embedded-beyond-canvas.mng", false},
        {"mng-canvas-zero.mng", false},
        {"png-height-zero.png", false},          // 536870911 x 0: no 2 GiB scratch row
        {"png-width-zero.png", false},           // 0 x 67108864: no row callback per line
        {"jng-height-zero.jng", false},
        {"mng-term-loop-zero-width.mng", false}, // its picture is 0 pixels wide
        {"mng-term-loop-no-delay.mng", true},    // MEND after MEND inside one libmng call
        {"jng-broken-jpeg.jng", true},           // libmng loses buffers when its JPEG fails
    };
    CMNGLoader loader;
    IImageLoader& images = loader;
    IAnimationLoader& animations = loader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes file = readFile(vesk::test::dataFile(c.file));
        ASSERT_FALSE(file.empty());
        if (!c.raises) {
            EXPECT_FALSE(images.tryLoad(memoryStream(file), {}));
            EXPECT_FALSE(animations.tryLoad(memoryStream(file), {}));
            continue;
        }
        EXPECT_THROW(images.tryLoad(memoryStream(file), {}), CMNGError);
        P<IAnimation> animation = animations.tryLoad(memoryStream(file), {});
        ASSERT_TRUE(animation);
        EXPECT_THROW(animation->createState(), CMNGError);
    }
}

std::vector<std::string> names(const P<IConstEnum>& e) {
    std::vector<std::string> out;
    while (e->hasMore()) out.push_back(String(const_cast<IString*>(dynamicCast<IString>(e->nextConst().get()))).toStdString());
    return out;
}

TEST(PngLoader, ExtensionsAndUris) {
    CMNGLoader loader;
    IImageLoader& images = loader;
    IAnimationLoader& animations = loader;
    EXPECT_EQ(names(images.getFileExtensions()), (std::vector<std::string>{".png", ".jng"}));
    EXPECT_EQ(names(animations.getFileExtensions()), (std::vector<std::string>{".mng", ".png", ".jng"}));

    std::vector<Bytes> frames;
    const Bytes mng = makeMng(3, 2, {10, 10}, frames);
    writeFile(path("anim.mng"), mng);
    writeFile(path("UPPER.PNG"), makePng(pattern(3, 2, 0), 3, 2, false));
    P<IURI> mngUri = uriFromPath(String::fromStdString(path("anim.mng")));
    P<IURI> pngUri = uriFromPath(String::fromStdString(path("UPPER.PNG")));
    EXPECT_FALSE(images.tryLoad(*mngUri, {}));
    EXPECT_TRUE(animations.tryLoad(*mngUri, {}));
    EXPECT_TRUE(images.load(*mngUri, {}));  // no extension test on the raising form
    EXPECT_EQ(pixelsOf(*asRGBA(images.tryLoad(*pngUri, {}))), pattern(3, 2, 0));
    P<IURI> missing = uriFromPath(String::fromStdString(path("missing.png")));
    EXPECT_THROW(images.tryLoad(*missing, {}), CFileNotFoundError);
}

}  // namespace
