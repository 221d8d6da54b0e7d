// RGBA images: pixel formats, geometry, fills, opacity, mirroring, flipping and the three scalers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/FrailArray.h"
#include "vesk/String.h"
#include "vesk/gui/RGBAImage.h"

using namespace vesk;
using namespace vesk::gui;

namespace {

using Bytes = std::vector<uint8_t>;

// The rows of an image top to bottom, bytes in use only.
Bytes rowsOf(const IRGBAImage& image) {
    // Copies row by row and leaves stride padding out, so images with different strides or row
    // directions compare equal when their pixels do.
    CImageSize size = image.getSize();
    // Rounds the bits up to whole bytes: 32 gives 4, 24 gives 3, 16 gives 2 and 8 gives 1.
    int bpp = (image.getRGBAPixelFormat()->getBitsPerPixel() + 7) / 8;
    Bytes out;
    for (int y = 0; y < size.height; ++y) {
        // The stride is signed. Row 0 comes from getFirstRow() and a negative stride walks down in
        // memory, so the same formula serves bottom-up images. The cast widens y before the
        // multiplication.
        const uint8_t* row = image.getFirstRow() + ptrdiff_t(y) * image.getStride();
        out.insert(out.end(), row, row + size.width * bpp);
    }
    return out;
}

// The inverse of rowsOf: takes packed rows, top to bottom, and writes them through the image's own
// stride. Padding bytes keep their values.
void setRows(IRGBAImage& image, const Bytes& bytes) {
    CImageSize size = image.getSize();
    int bpp = (image.getRGBAPixelFormat()->getBitsPerPixel() + 7) / 8;
    // ASSERT_EQ returns from the enclosing function, which must therefore be void. On a length
    // mismatch nothing is copied, but the calling test goes on with an unwritten image.
    ASSERT_EQ(bytes.size(), size_t(size.width) * size.height * bpp);
    for (int y = 0; y < size.height; ++y)
        std::memcpy(image.getFirstRow() + ptrdiff_t(y) * image.getStride(), bytes.data() + size_t(y) * size.width * bpp,
                    size_t(size.width) * bpp);
}

// Stride 0 asks for the default layout, packed and top-down; a negative one gives bottom-up
// memory. The bytes are listed top to bottom in either case.
P<CRGBAImage> makeImage(CImageSize size, const Bytes& bytes, const IRGBAPixelFormat& format = formatBGRA32(),
                        int32_t stride = 0) {
    P<CRGBAImage> image = create<CRGBAImage>(size, format, stride);
    setRows(*image, bytes);
    return image;
}

// Four-byte pixels given as one byte repeated, for readable tables.
Bytes gray(std::initializer_list<uint8_t> values) {
    // The fourth byte, alpha in BGRA32, gets the value too, so gray({255}) is an opaque white
    // pixel and gray({10}) an almost transparent one.
    Bytes out;
    for (uint8_t v : values) out.insert(out.end(), {v, v, v, v});
    return out;
}

String text(const char* s) { return String::fromStdString(s); }

}  // namespace

TEST(PixelFormat, DescribesItselfAndComparesAllNineValues) {
    // After the depth come pairs of bits and shift for red, green, blue and alpha, so red has 8
    // bits at 16 and alpha 8 bits at 24.
    CRGBAPixelFormat bgra(32, 8, 16, 8, 8, 8, 0, 8, 24);
    EXPECT_EQ(bgra.toString(),
              text("RGBA pixel format (bpp: 32, r: 8 bits at 16, g:8 bits at 8, b:8 bits at 0, a:8 bits at 24)"));
    EXPECT_TRUE(bgra.equals(&formatBGRA32()));
    EXPECT_TRUE(formatBGRA32().equals(&bgra));
    EXPECT_FALSE(bgra.equals(&formatRGBA32()));  // same depth, other shifts
    EXPECT_FALSE(formatBGRX32().equals(&formatBGRA32()));
    EXPECT_FALSE(bgra.equals(nullptr));
    // An object of an unrelated class must compare unequal, just as null does, and not raise an
    // error.
    P<IArray> notAFormat = createArray(10);
    EXPECT_FALSE(bgra.equals(notAFormat.get()));

    // A default-constructed format differs from BGRA32; copyFrom must then replace its values so
    // that it equals RGB24.
    CRGBAPixelFormat copied;
    EXPECT_FALSE(copied.equals(&bgra));
    copied.copyFrom(formatRGB24());
    EXPECT_TRUE(copied.equals(&formatRGB24()));
    // The cast makes the constructor work from the interface, so the new format can be filled
    // through the interface's getters alone.
    CRGBAPixelFormat fromInterface(static_cast<const IRGBAPixelFormat&>(formatRGBA32()));
    EXPECT_TRUE(fromInterface.equals(&formatRGBA32()));
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(fromInterface.getChannelBits(c), formatRGBA32().getChannelBits(c));
        // In RGBA32 channel c begins at bit 8 * c, which puts channels 0 to 3 at 0, 8, 16 and 24.
        EXPECT_EQ(fromInterface.getChannelShift(c), c * 8);
    }
}

TEST(RGBAImage, StrideDecidesWhereRowZeroLies) {
    // Default stride: top-down, row 0 at the buffer.
    P<CRGBAImage> down = create<CRGBAImage>(CImageSize{3, 4}, formatBGRA32());
    // Three pixels of 4 bytes make a 12-byte row, and four such rows a 48-byte buffer.
    EXPECT_EQ(down->getStride(), 12);
    EXPECT_EQ(down->getBufferSize(), 48u);
    EXPECT_EQ(down->getFirstRow(), down->getBuffer());
    EXPECT_FALSE(down->isOpaque());

    // Negative stride: bottom-up memory, row 0 is the highest row in memory.
    P<CRGBAImage> up = create<CRGBAImage>(CImageSize{3, 4}, formatBGRA32(), -12);
    EXPECT_EQ(up->getBufferSize(), 48u);
    // Row 0 lies behind the three other rows: (4 - 1) * 12 = 36.
    EXPECT_EQ(up->getFirstRow(), up->getBuffer() + 36);

    // Padding: rows longer than the pixels.
    P<CRGBAImage> padded = create<CRGBAImage>(CImageSize{3, 2}, formatRGB24(), 12);
    // The pixels take 3 * 3 = 9 bytes of each 12-byte row, which leaves 3 bytes of padding; two
    // full strides give 24.
    EXPECT_EQ(padded->getBufferSize(), 24u);
    setRows(*padded, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    // Row 1 starts at the stride, 12, and not at 9 where packed rows would put it. Its first byte
    // is the tenth value of the list.
    EXPECT_EQ(padded->getBuffer()[12], 10);

    // Flipping moves no pixel and twice restores row 0 and the stride.
    P<CRGBAImage> image = makeImage({1, 3}, gray({1, 2, 3}), formatBGRA32());
    // Kept so that the second flip can be checked against the very same address, not just against
    // equal pixels.
    uint8_t* first = image->getFirstRow();
    image->flipVertically();
    // The flip negates the stride and moves row 0 to the other end of the buffer, so the rows read
    // 3, 2, 1 while memory still holds 1, 2, 3.
    EXPECT_EQ(image->getStride(), -4);
    EXPECT_EQ(rowsOf(*image), gray({3, 2, 1}));
    image->flipVertically();
    EXPECT_EQ(image->getFirstRow(), first);
    EXPECT_EQ(image->getStride(), 4);
    EXPECT_EQ(rowsOf(*image), gray({1, 2, 3}));
}

TEST(RGBAImage, CallerMemoryIsUsedInPlaceAndFreedOnlyWhenHandedOver) {
    uint8_t memory[16] = {};
    {
        // The last argument, false, leaves ownership with the caller. This memory is on the stack,
        // so an image that freed it would corrupt the program. With stride -8, row 0 is the second
        // of the two 8-byte rows.
        P<CRGBAImage> image = create<CRGBAImage>(memory, CImageSize{2, 2}, formatBGRA32(), -8, false);
        EXPECT_EQ(image->getBuffer(), memory);
        EXPECT_EQ(image->getFirstRow(), memory + 8);
        // Colour 0 at full opacity writes 255 into the alpha bytes alone. Byte 3, read after the
        // image is gone, is the alpha of the first pixel in memory.
        image->fill(0x00000000, 1.0);
    }
    EXPECT_EQ(memory[3], 255);  // the memory outlives the image untouched
    // With true as the last argument the image takes the block over, so the test must not free it
    // as well.
    void* handed = std::malloc(16);
    P<CRGBAImage> owner = create<CRGBAImage>(handed, CImageSize{2, 2}, formatBGRA32(), 0, true);
    EXPECT_EQ(owner->getBuffer(), handed);  // freed by the image (ASan would report a leak otherwise)
}

TEST(RGBAImage, BadGeometryIsRefusedBeforeAnythingIsAllocated) {
    struct Case {
        CImageSize size;
        int32_t stride;
        CRGBAPixelFormat format;
    };
    // Four pixels need 16 bytes a row, so 15 and -15 both fall one short. 600000000 * 4 =
    // 2400000000 is above the int32_t limit of 2147483647. Red with 8 bits at 28 would end at bit
    // 36 of a 32-bit pixel.
    const Case cases[] = {
        {{-1, 2}, 0, formatBGRA32()},
        {{2, -1}, 0, formatBGRA32()},
        {{4, 2}, 15, formatBGRA32()},          // stride shorter than a row
        {{4, 2}, -15, formatBGRA32()},
        {{600000000, 1}, 0, formatBGRA32()},   // width * 4 does not fit a stride
        {{2, 2}, 0, CRGBAPixelFormat(40, 8, 0, 8, 8, 8, 16, 8, 24)},  // more than 4 bytes a pixel
        {{2, 2}, 0, CRGBAPixelFormat(32, 8, 28, 8, 8, 8, 0, 0, 0)},   // a channel beyond the pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width) + "x" + std::to_string(c.size.height));
        EXPECT_THROW(create<CRGBAImage>(c.size, c.format, c.stride), CInvalidArgError);
    }
    // A huge but well-formed request fails as an allocation, not as a wrapped-around small buffer.
    EXPECT_THROW(create<CRGBAImage>(CImageSize{1 << 29, 1 << 30}, formatRGB24()), std::bad_alloc);

    // A zero side is valid, unlike a negative one. The image then has no buffer, and the
    // operations below must cope with a null pointer and no pixels.
    P<CRGBAImage> empty = create<CRGBAImage>(CImageSize{0, 5}, formatBGRA32());
    EXPECT_EQ(empty->getBuffer(), nullptr);
    EXPECT_EQ(empty->getBufferSize(), 0u);
    empty->fill(0xFFFFFF, 1.0);
    empty->mirrorHorizontally();
    empty->flipVertically();
    // No pixel has less than full alpha, so an empty image counts as opaque.
    EXPECT_TRUE(empty->updateOpaque());
}

TEST(RGBAImage, AllocationsAreReportedToTheTracker) {
    // Sums the sizes the tracker reports. The two totals are kept apart, so a buffer swap shows up
    // as both an allocation and a release.
    struct Listener : CObject, IAllocationTrackerListener {
        int64_t allocatedBytes = 0, freedBytes = 0;
        void allocated(int32_t size) override { allocatedBytes += size; }
        void freed(int32_t size) override { freedBytes += size; }
    };
    P<Listener> listener = create<Listener>();
    P<IAllocationTracker> tracker = getGlobal<IAllocationTracker>();
    tracker->addListener(listener.get());
    {
        P<CRGBAImage> image = create<CRGBAImage>(CImageSize{4, 3}, formatBGRA32());
        // 4 * 3 pixels of 4 bytes are 48.
        EXPECT_EQ(listener->allocatedBytes, 48);
        image->scale(2, 2, kScaleNearest);
        // Scaling allocates a new buffer of 2 * 2 * 4 = 16 bytes, raising the total to 64, and
        // releases the old 48.
        EXPECT_EQ(listener->allocatedBytes, 64);
        EXPECT_EQ(listener->freedBytes, 48);
        uint8_t memory[16];
        // Pixels in the caller's memory are neither allocated nor freed by the image, so these 16
        // bytes must appear in neither total.
        create<CRGBAImage>(memory, CImageSize{2, 2}, formatBGRA32(), 0, false);
    }
    // 48 bytes from the scaling and 16 from the destructor: as many as were allocated.
    EXPECT_EQ(listener->freedBytes, 64);
    // The tracker is global, so a listener left behind would go on being registered during later
    // tests.
    tracker->removeListener(listener.get());
}

TEST(RGBAImage, MirrorSwapsWholePixels) {
    struct Case {
        const char* name;
        CRGBAPixelFormat format;
        CImageSize size;
        Bytes before, after;
    };
    // One 8-bit channel described as red; the zero-bit channels take no part in the pixel.
    const CRGBAPixelFormat gray8(8, 8, 0, 0, 0, 0, 0, 0, 0);
    const CRGBAPixelFormat rgb565(16, 5, 11, 6, 5, 5, 0, 0, 0);
    // With an odd width the middle pixel stays put: 4, 5, 6 in the first rgb24 row. The bytes
    // inside a pixel keep their order, so 1, 2, 3 moves as a unit and does not become 3, 2, 1.
    const Case cases[] = {
        {"four", formatBGRA32(), {4, 1}, gray({1, 2, 3, 4}), gray({4, 3, 2, 1})},
        {"five", formatBGRA32(), {5, 1}, gray({1, 2, 3, 4, 5}), gray({5, 4, 3, 2, 1})},
        {"one", formatBGRA32(), {1, 1}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"rgb24 odd rows", formatRGB24(), {3, 2}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19},
         {7, 8, 9, 4, 5, 6, 1, 2, 3, 17, 18, 19, 14, 15, 16, 11, 12, 13}},
        {"16 bits", rgb565, {3, 1}, {1, 2, 3, 4, 5, 6}, {5, 6, 3, 4, 1, 2}},
        {"8 bits", gray8, {2, 2}, {1, 2, 3, 4}, {2, 1, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Mirroring works within rows, so top-down and bottom-up images must give the same result.
        for (int32_t sign : {1, -1}) {
            // The exact row length with either sign: three 24-bit pixels give 9 or -9.
            int32_t stride = sign * c.size.width * ((c.format.getBitsPerPixel() + 7) / 8);
            P<CRGBAImage> image = makeImage(c.size, c.before, c.format, stride);
            image->mirrorHorizontally();
            EXPECT_EQ(rowsOf(*image), c.after);
        }
    }
}

TEST(RGBAImage, FillBuildsOnePixelValuePerFormat) {
    // The colour holds red in its low byte, then green, then blue: 0x00332211 has red 0x11 and
    // blue 0x33. The expected pixel lists bytes as they lie in memory, lowest first.
    struct Case {
        const char* name;
        CRGBAPixelFormat format;
        uint32_t color;
        double opacity;
        Bytes pixel;
        // In this table the flag is true exactly where the opacity is 1.0. An opacity of 3.0
        // stores alpha 0xFF and still expects false.
        bool opaque;
    };
    const CRGBAPixelFormat rgb565(16, 5, 11, 6, 5, 5, 0, 0, 0);
    const CRGBAPixelFormat argb1555(16, 5, 10, 5, 5, 5, 0, 1, 15);
    // Alpha is truncated, not rounded: 255 * 0.5 = 127.5 becomes 127. For 565, 31 << 11 | 32 << 5
    // | 1 is 0xFC01, stored as 0x01, 0xFC. White in 1555 is 0x7FFF without the alpha bit and
    // 0xFFFF with it.
    const Case cases[] = {
        {"bgra red", formatBGRA32(), 0x00FF0000, 1.0, {0xFF, 0x00, 0x00, 0xFF}, true},  // blue byte of the colour
        {"bgra half", formatBGRA32(), 0x00FF0000, 0.5, {0xFF, 0x00, 0x00, 127}, false},
        {"top byte ignored", formatBGRA32(), 0xAA112233, 1.0, {0x11, 0x22, 0x33, 0xFF}, true},
        {"rgba", formatRGBA32(), 0x00332211, 0.0, {0x11, 0x22, 0x33, 0x00}, false},
        {"bgrx", formatBGRX32(), 0x00332211, 1.0, {0x33, 0x22, 0x11, 0x00}, true},
        {"rgb24", formatRGB24(), 0x00332211, 1.0, {0x11, 0x22, 0x33}, true},
        // 0xFF >> 3 = 31, 0x80 >> 2 = 32, 0x08 >> 3 = 1: 11111 100000 00001
        {"565", rgb565, 0x0008 << 16 | 0x80 << 8 | 0xFF, 1.0, {0x01, 0xFC}, true},
        // one alpha bit: trunc(1 * 0.99) = 0
        {"1555 almost opaque", argb1555, 0x00FFFFFF, 0.99, {0xFF, 0x7F}, false},
        {"1555 opaque", argb1555, 0x00FFFFFF, 1.0, {0xFF, 0xFF}, true},
        // Opacity outside 0..1 never spills into the colour bits.
        {"opacity above one", formatBGRA32(), 0x00000000, 3.0, {0, 0, 0, 0xFF}, false},
        {"negative opacity", formatBGRA32(), 0x00000000, -1.0, {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P<CRGBAImage> image = create<CRGBAImage>(CImageSize{3, 2}, c.format);
        image->fill(c.color, c.opacity);
        Bytes expected;
        // Six copies for the 3 x 2 image, so a fill that missed a pixel or a row would show.
        for (int i = 0; i < 6; ++i) expected.insert(expected.end(), c.pixel.begin(), c.pixel.end());
        EXPECT_EQ(rowsOf(*image), expected);
        EXPECT_EQ(image->isOpaque(), c.opaque);
    }
}

TEST(RGBAImage, AlphaIsSetAndExaminedWithoutTouchingTheColours) {
    P<CRGBAImage> image = makeImage({2, 2}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    image->setAlpha(1.0);
    EXPECT_TRUE(image->isOpaque());
    EXPECT_EQ(rowsOf(*image), (Bytes{1, 2, 3, 255, 5, 6, 7, 255, 9, 10, 11, 255, 13, 14, 15, 255}));
    // Puts the flag at odds with the pixels, so the true that follows has to come from examining
    // the alpha bytes.
    image->setOpaque(false);
    EXPECT_TRUE(image->updateOpaque());
    // Stride 8 plus 7 is byte 15, the alpha of the pixel in the far corner. One step below 255
    // must be enough to end opacity, which also shows that the scan reaches the last pixel.
    image->getFirstRow()[image->getStride() + 7] = 254;  // last pixel of the bottom row
    EXPECT_FALSE(image->updateOpaque());
    EXPECT_FALSE(image->isOpaque());
    image->setAlpha(0.25);
    EXPECT_FALSE(image->isOpaque());
    // 255 * 0.25 = 63.75 is cut to 63; the colour bytes keep their values.
    EXPECT_EQ(rowsOf(*image), (Bytes{1, 2, 3, 63, 5, 6, 7, 63, 9, 10, 11, 63, 13, 14, 15, 63}));

    // Without an alpha channel the image is opaque whatever the bytes say.
    P<CRGBAImage> bgrx = makeImage({2, 1}, {1, 2, 3, 0, 4, 5, 6, 0}, formatBGRX32());
    EXPECT_TRUE(bgrx->updateOpaque());
    // There are no alpha bits to write, so the unused fourth byte must stay 0.
    bgrx->setAlpha(0.5);
    EXPECT_EQ(rowsOf(*bgrx), (Bytes{1, 2, 3, 0, 4, 5, 6, 0}));

    // Three-byte pixels with alpha in the top byte: the mask is read little-endian.
    CRGBAPixelFormat rgba24(24, 6, 0, 6, 6, 6, 12, 6, 18);
    // Alpha takes bits 18 to 23, the upper six bits of the third byte. Clearing them turns that
    // byte from 0xFF into 0x03, where the two bits left belong to blue.
    P<CRGBAImage> packed = makeImage({1, 1}, {0xFF, 0xFF, 0xFF}, rgba24);
    EXPECT_TRUE(packed->updateOpaque());
    packed->setAlpha(0.0);
    EXPECT_EQ(rowsOf(*packed), (Bytes{0xFF, 0xFF, 0x03}));
    EXPECT_FALSE(packed->updateOpaque());
}

TEST(RGBAImage, ScaleKeepsOrRebuildsTheImage) {
    P<CRGBAImage> image = makeImage({2, 2}, gray({10, 20, 30, 40}));
    image->setOpaque(true);
    uint8_t* buffer = image->getBuffer();
    // The size does not change, so the call must keep the buffer and the flag, whatever the mode.
    image->scale(2, 2, kScaleSmooth);
    EXPECT_EQ(image->getBuffer(), buffer);
    EXPECT_TRUE(image->isOpaque());

    // A bad mode leaves the picture as it was.
    EXPECT_THROW(
        {
            try {
                image->scale(3, 3, 3);
            } catch (const CError& e) {
                EXPECT_EQ(e.getText(), text("unknown scaling mode"));
                // The inner catch checks the message; rethrowing then lets EXPECT_THROW see the
                // exception type.
                throw;
            }
        },
        CError);
    // The mode must be rejected before the old buffer or size is replaced.
    EXPECT_EQ(image->getSize(), (CImageSize{2, 2}));
    EXPECT_EQ(rowsOf(*image), gray({10, 20, 30, 40}));

    // A bottom-up image scales into a top-down one and loses its opaque flag.
    P<CRGBAImage> up = makeImage({2, 2}, gray({10, 20, 30, 40}), formatBGRA32(), -8);
    up->setOpaque(true);
    // The 1 x 1 result is the top-left pixel, 10. In this bottom-up image it lies in the second
    // row of memory, so reading from the buffer's start would give 30.
    up->scale(1, 1, kScaleNearest);
    EXPECT_FALSE(up->isOpaque());
    EXPECT_GT(up->getStride(), 0);
    EXPECT_EQ(rowsOf(*up), gray({10}));

    // The scalers know 4-byte pixels only.
    P<CRGBAImage> rgb = makeImage({1, 1}, {1, 2, 3}, formatRGB24());
    // The refusal must come before the size is changed, as the next check confirms.
    EXPECT_THROW(rgb->scale(2, 2, kScaleNearest), CError);
    EXPECT_EQ(rgb->getSize(), (CImageSize{1, 1}));

    // Scaling to nothing and back from nothing.
    image->scale(0, 3, kScaleBilinear);
    EXPECT_EQ(image->getBufferSize(), 0u);
    // There is no source pixel to sample, so the new 2 x 1 buffer is expected to hold zeros.
    image->scale(2, 1, kScaleBilinear);
    EXPECT_EQ(rowsOf(*image), gray({0, 0}));
}

namespace {

// Source and expected pixels are packed BGRA32 rows, top to bottom, whatever stride the runner
// picks.
struct ScaleCase {
    const char* name;
    int mode;
    CImageSize from;
    Bytes source;
    CImageSize to;
    Bytes expected;
};

// Runs each case on a top-down and on a bottom-up source and expects the same pixels, so a scaler
// that ignored the stride's sign would fail on cases with several rows.
void runScaleCases(const std::vector<ScaleCase>& cases) {
    for (const ScaleCase& c : cases) {
        for (int32_t sign : {1, -1}) {
            SCOPED_TRACE(std::string(c.name) + (sign < 0 ? " bottom-up" : ""));
            P<CRGBAImage> image = makeImage(c.from, c.source, formatBGRA32(), sign * c.from.width * 4);
            image->scale(c.to.width, c.to.height, c.mode);
            EXPECT_EQ(image->getSize(), c.to);
            EXPECT_EQ(rowsOf(*image), c.expected);
        }
    }
}

}  // namespace

// The step is ((from - 1) << 16) / (to - 1), and pixel i reads source pixel (i * step) >> 16. From
// 2 to 3 pixels the step is 32768, which gives indices 0, 0 and 1. A target side of 1 has no such
// step and takes pixel 0.
TEST(RGBAImage, NearestScalingTruncatesItsSteps) {
    runScaleCases({
        {"2x1 to 3x1", kScaleNearest, {2, 1}, gray({1, 2}), {3, 1}, gray({1, 1, 2})},
        // (1 << 16) / 3 = 21845 and 3 * 21845 >> 16 = 0: the last pixel stops short.
        {"2x1 to 4x1", kScaleNearest, {2, 1}, gray({1, 2}), {4, 1}, gray({1, 1, 1, 1})},
        {"to one pixel", kScaleNearest, {3, 2}, gray({1, 2, 3, 4, 5, 6}), {1, 1}, gray({1})},
        {"1x1 to 3x2", kScaleNearest, {1, 1}, {1, 2, 3, 4}, {3, 2}, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4,
                                                                  1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}},
        {"3x3 corners", kScaleNearest, {3, 3}, gray({1, 2, 3, 4, 5, 6, 7, 8, 9}), {2, 2}, gray({1, 3, 7, 9})},
        // Steps (4 << 16) / 2 and (2 << 16) / 1 on a 5x3 source.
        {"5x3 to 3x2", kScaleNearest, {5, 3}, gray({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), {3, 2},
         gray({1, 3, 5, 11, 13, 15})},
    });
}

// Positions carry 20 fraction bits, of which the top 7 become a weight t from 0 to 127. The two
// neighbours weigh 128 - t and t, and both axes together add up to 128 * 128 = 1 << 14, hence the
// final shift by 14.
TEST(RGBAImage, BilinearScalingTruncatesWeightedSums) {
    runScaleCases({
        // Middle pixel: (255 * 64 * 128) >> 14 = 127; the last pixel takes the last source pixel.
        {"2x1 to 3x1", kScaleBilinear, {2, 1}, gray({0, 255}), {3, 1}, gray({0, 127, 255})},
        {"1x2 to 1x3", kScaleBilinear, {1, 2}, gray({0, 255}), {1, 3}, gray({0, 127, 255})},
        {"1x1 to 2x2", kScaleBilinear, {1, 1}, {9, 8, 7, 6}, {2, 2}, {9, 8, 7, 6, 9, 8, 7, 6, 9, 8, 7, 6, 9, 8, 7, 6}},
        // Shrinking to one pixel keeps the top-left one.
        {"3x2 to 1x1", kScaleBilinear, {3, 2}, gray({7, 100, 200, 50, 60, 70}), {1, 1}, gray({7})},
        // Step (2 << 20) / 3 = 699050 truncates: t = 85, 42 and 127, so the last pixel stops short of 255.
        {"3x1 to 4x1", kScaleBilinear, {3, 1}, gray({0, 128, 255}), {4, 1}, gray({0, 85, 169, 254})},
        // Two rows: u = 64 on the middle row mixes the four corners equally.
        {"2x2 to 3x3", kScaleBilinear, {2, 2}, gray({0, 100, 200, 255}), {3, 3},
         gray({0, 50, 100, 100, 138, 177, 200, 227, 255})},
    });
}

TEST(RGBAImage, BilinearAndNearestKeepUniformImagesAndWriteOnlyTheTarget) {
    // Four different bytes, so mixed-up channels would show as well as wrong weights. The bilinear
    // weights add up to exactly 1 << 14, which is why a uniform picture must come back without any
    // tolerance.
    const Bytes pixel = {17, 99, 200, 255};
    for (int mode : {kScaleNearest, kScaleBilinear}) {
        // From 5 x 3 these enlarge both axes, shrink one while enlarging the other, and reach the
        // target sides of 1 that have no step.
        for (CImageSize to : {CImageSize{7, 5}, CImageSize{3, 11}, CImageSize{1, 1}, CImageSize{13, 1}}) {
            SCOPED_TRACE(std::to_string(mode) + ": " + std::to_string(to.width) + "x" + std::to_string(to.height));
            Bytes source;
            for (int i = 0; i < 5 * 3; ++i) source.insert(source.end(), pixel.begin(), pixel.end());
            P<CRGBAImage> image = makeImage({5, 3}, source);
            image->scale(to.width, to.height, mode);
            Bytes expected;
            for (int i = 0; i < to.width * to.height; ++i) expected.insert(expected.end(), pixel.begin(), pixel.end());
            EXPECT_EQ(rowsOf(*image), expected);
        }
    }
    // Into a rectangle of a larger destination: the border stays as it was.
    Bytes source = gray({10, 20, 30, 40});
    // Five by four pixels of 4 bytes, 20 bytes a row, preset to a value that the source does not
    // contain.
    Bytes destination(5 * 4 * 4, 0xEE);
    // The target rectangle starts at pixel 1, 1 and is 3 wide and 2 high; 8 and 20 are the strides
    // of source and destination.
    scaleBilinear(source.data(), 2, 2, 8, destination.data(), 1, 1, 3, 2, 20);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            uint8_t b = destination[size_t(y) * 20 + size_t(x) * 4];
            if (!inside) {
                EXPECT_EQ(b, 0xEE) << x << "," << y;
            }
        }
    // Offset 20 + 4 is the rectangle's first pixel and 40 + 12 its last, so the opposite source
    // corners 10 and 40 must land there unmixed.
    EXPECT_EQ(destination[20 + 4], 10);
    EXPECT_EQ(destination[40 + 12], 40);
}

// All four bytes, alpha included, go through the same curve: the averaged pixels below expect 186
// in the fourth byte too.
TEST(RGBAImage, SmoothScalingWorksInLinearLight) {
    // Uniform pictures stay uniform within one step of the encode table, shrinking and enlarging.
    const uint8_t values[] = {0, 1, 17, 100, 128, 200, 254, 255};
    // From 7 x 5 these shrink both axes, enlarge both, reduce to one pixel, and enlarge the width
    // while shrinking the height.
    for (CImageSize to : {CImageSize{3, 2}, CImageSize{11, 9}, CImageSize{1, 1}, CImageSize{20, 3}}) {
        for (uint8_t v : values) {
            SCOPED_TRACE(std::to_string(to.width) + "x" + std::to_string(to.height) + " of " + std::to_string(v));
            Bytes source(size_t(7 * 5 * 4), v);
            P<CRGBAImage> image = makeImage({7, 5}, source);
            image->scale(to.width, to.height, kScaleSmooth);
            for (uint8_t b : rowsOf(*image)) EXPECT_LE(std::abs(int(b) - int(v)), 1);
        }
    }
    // Averages are taken of linear intensities: black and white give 255 * 0.5^(1/2.2) = 186, not 127.
    runScaleCases({
        {"2x2 to 1x1", kScaleSmooth, {2, 2}, gray({0, 255, 255, 0}), {1, 1}, gray({186})},
        {"2x1 to 1x1", kScaleSmooth, {2, 1}, gray({0, 255}), {1, 1}, gray({186})},
        // Only one axis shrinks: the rows average, the enlarged columns pick their cell.
        {"1x2 to 2x1", kScaleSmooth, {1, 2}, gray({255, 0}), {2, 1}, gray({186, 186})},
        // The trip through linear light truncates: 9, 80 and 160 come back one step lower.
        {"1x1 to 3x2", kScaleSmooth, {1, 1}, {9, 80, 160, 255}, {3, 2},
         {8, 79, 159, 255, 8, 79, 159, 255, 8, 79, 159, 255, 8, 79, 159, 255, 8, 79, 159, 255, 8, 79, 159, 255}},
    });
    // Enlarging a step keeps both ends and rises monotonically between them.
    P<CRGBAImage> edge = makeImage({2, 1}, gray({0, 255}));
    // Eight pixels of 4 bytes, so the last one begins at byte 28. The ends may be off by up to 2,
    // and equal neighbours are allowed between them.
    edge->scale(8, 1, kScaleSmooth);
    Bytes row = rowsOf(*edge);
    EXPECT_LE(row[0], 2);
    EXPECT_GE(row[28], 253);
    for (int i = 1; i < 8; ++i) EXPECT_GE(row[size_t(i) * 4], row[size_t(i - 1) * 4]);
}
