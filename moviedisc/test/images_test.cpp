// Byte forms of the frame buffers: sizes, padding, odd sides and broken input.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "moviedisc/kmfstatus/Image.h"
#include "vesk/DataStreamImpl.h"
#include "vesk/Exception.h"
#include "vesk/MemoryBlock.h"
#include "vesk/MemoryStream.h"

using namespace moviedisc::kmfstatus;
using vesk::P;

namespace {

using Bytes = std::vector<uint8_t>;

// Returns the bytes an image writes. The data stream is flushed before the block is fetched, so
// nothing still held back in it can be missing, and the bytes are copied because the block is only
// a local.
Bytes written(IImage* image) {
    P<vesk::CMemoryIOStream> memory(vesk::adopt(new vesk::CMemoryIOStream()));
    P<vesk::CDataOutStream> out = vesk::create<vesk::CDataOutStream>(P<vesk::IOutStream>(memory));
    image->write(out.get());
    out->flush();
    P<vesk::IMemoryBlock> block = memory->getBlock();
    return Bytes(block->getData(), block->getData() + block->getSize());
}

P<vesk::CDataInStream> readerOver(const Bytes& bytes) {
    P<vesk::IMemoryBlock> block(vesk::adopt(new vesk::CMemoryBlock(int32_t(bytes.size()), bytes.data())));
    return vesk::create<vesk::CDataInStream>(adopt<vesk::IInStream>(new vesk::CMemoryIOStream(block)));
}

// Width and then height, each as four bytes in the machine's own order. On a little-endian machine
// 4 x 2 gives 04 00 00 00 02 00 00 00.
Bytes header(int32_t w, int32_t h) {
    Bytes b(8);
    std::memcpy(b.data(), &w, 4);
    std::memcpy(b.data() + 4, &h, 4);
    return b;
}

}  // namespace

TEST(ImageTest, NewImagesAreEmpty) {
    P<CYUV420Image> yuv(adopt(new CYUV420Image()));
    P<CRGBImage> rgb(adopt(new CRGBImage()));
    EXPECT_EQ(yuv->getWidth(), 0);
    EXPECT_EQ(yuv->getHeight(), 0);
    EXPECT_EQ(yuv->getY(), nullptr);
    EXPECT_EQ(yuv->getUStride(), 0);
    EXPECT_EQ(rgb->getWidth(), 0);
    EXPECT_EQ(rgb->getPixels(), nullptr);
    // An empty image writes only its header.
    EXPECT_EQ(written(yuv.get()), header(0, 0));
}

// The expected size is 8 bytes of header, width * height of luma and twice (width / 2) * (height /
// 2) of chroma, rounded down. The strides don't count: 4 x 2 is 8 + 8 + 2 + 2 = 20 with or without
// padding.
struct YuvCase {
    const char* name;
    int32_t width, height, yStride, cStride;
    size_t bytes;
};

TEST(ImageTest, YuvByteFormDropsPaddingAndRoundTrips) {
    const YuvCase cases[] = {
        {"4x2 is 20 bytes", 4, 2, 4, 2, 20},
        {"padded luma rows", 4, 2, 16, 8, 20},
        {"odd sides use height/2 rows of width/2", 5, 3, 5, 2, 8 + 15 + 2 + 2},
        {"height 0 is the header", 4, 0, 4, 2, 8},
        {"1x1 has no chroma", 1, 1, 1, 0, 9},
    };
    for (const YuvCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra byte keeps the buffers from being empty when the height is 0 or there are no
        // chroma rows, as with 1 x 1.
        std::vector<uint8_t> y(size_t(c.yStride) * c.height + 1), u(size_t(c.cStride) * (c.height / 2) + 1),
            v(u.size());
        for (size_t i = 0; i < y.size(); ++i) y[i] = uint8_t(i * 7 + 1);
        // U counts from 100 and V from 200, so swapped planes would be noticed.
        for (size_t i = 0; i < u.size(); ++i) u[i] = uint8_t(100 + i), v[i] = uint8_t(200 + i);
        P<CYUV420Image> image(
            adopt(new CYUV420Image(c.width, c.height, y.data(), c.yStride, u.data(), c.cStride, v.data(), c.cStride)));
        const Bytes bytes = written(image.get());
        // Must be an ASSERT: the next check reads the first 8 bytes and needs them to exist.
        ASSERT_EQ(bytes.size(), c.bytes);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), header(c.width, c.height));

        P<CYUV420Image> back(adopt(new CYUV420Image()));
        back->read(readerOver(bytes).get());
        EXPECT_EQ(back->getWidth(), c.width);
        EXPECT_EQ(back->getHeight(), c.height);
        // An image that was read has tight rows: a luma stride of 16 at width 4 comes back as 4.
        EXPECT_EQ(back->getYStride(), c.width);
        EXPECT_EQ(back->getVStride(), c.width / 2);
        for (int32_t r = 0; r < c.height; ++r)
            EXPECT_EQ(std::memcmp(back->getY() + r * c.width, y.data() + r * c.yStride, size_t(c.width)), 0);
        // With 5 x 3 this compares a single row of two bytes per plane; the odd column and row
        // have no chroma of their own.
        for (int32_t r = 0; r < c.height / 2; ++r) {
            EXPECT_EQ(std::memcmp(back->getU() + r * (c.width / 2), u.data() + r * c.cStride, size_t(c.width / 2)), 0);
            EXPECT_EQ(std::memcmp(back->getV() + r * (c.width / 2), v.data() + r * c.cStride, size_t(c.width / 2)), 0);
        }
        // What was read writes the same bytes again.
        EXPECT_EQ(written(back.get()), bytes);
    }
}

TEST(ImageTest, RgbByteFormStepsByStride) {
    // A row has 3 * 4 = 12 bytes of pixels, so the stride of 20 leaves 8 bytes of padding that
    // must not be written.
    const int32_t w = 3, h = 2, stride = 20;
    std::vector<uint8_t> pixels(size_t(stride) * h);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i);
    P<CRGBImage> image(adopt(new CRGBImage(w, h, pixels.data(), stride)));
    const Bytes bytes = written(image.get());
    ASSERT_EQ(bytes.size(), 8u + 2 * 12);
    // Byte 20 of the output has to be pixels[20]. A writer that ignored the stride would put
    // pixels[12] there.
    EXPECT_EQ(bytes[8 + 12], pixels[stride]);  // the second row starts one stride in

    P<CRGBImage> back(adopt(new CRGBImage()));
    back->read(readerOver(bytes).get());
    EXPECT_EQ(back->getStride(), w * 4);
    EXPECT_EQ(std::memcmp(back->getPixels() + 12, pixels.data() + stride, 12), 0);
    EXPECT_EQ(written(back.get()), bytes);

    // Height 0: only the 8-byte header, both ways.
    P<CRGBImage> flat(adopt(new CRGBImage(4, 0, pixels.data(), 16)));
    EXPECT_EQ(written(flat.get()), header(4, 0));
    P<CRGBImage> flatBack(adopt(new CRGBImage()));
    flatBack->read(readerOver(header(4, 0)).get());
    EXPECT_EQ(flatBack->getWidth(), 4);
    EXPECT_EQ(flatBack->getHeight(), 0);

    image->write(nullptr);  // no stream: nothing happens
}

TEST(ImageTest, BrokenInputLeavesTheImageWhole) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes shortBody = header(2, 2);
    shortBody.resize(8 + 5);  // short for both forms: RGB needs 16, YUV 6
    // A side of 16384 is still allowed, so the third case passes that check and must fail on the
    // missing data: as RGB it would need 16384 * 16384 * 4 bytes, 1 GiB.
    const Case cases[] = {
        {"negative width", header(-1, 2)},
        {"side above 16384", header(16385, 1)},
        {"more pixels than the stream holds", header(16384, 16384)},
        {"short pixel data", shortBody},
        {"short header", Bytes{1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> keep(16, 9);
        P<CRGBImage> before(adopt(new CRGBImage()));
        // Starts from a valid 2 x 2 image, whose 16 bytes of pixels are exactly the size of keep.
        before->read(readerOver([&] { Bytes b = header(2, 2); b.insert(b.end(), keep.begin(), keep.end()); return b; }()).get());
        uint8_t* pixels = before->getPixels();
        EXPECT_THROW(before->read(readerOver(c.bytes).get()), vesk::CStreamError);
        EXPECT_EQ(before->getWidth(), 2);
        EXPECT_EQ(before->getHeight(), 2);
        // The same address shows that the old buffer was not replaced before the new data had been
        // read in full.
        EXPECT_EQ(before->getPixels(), pixels);

        P<CYUV420Image> yuv(adopt(new CYUV420Image()));
        EXPECT_THROW(yuv->read(readerOver(c.bytes).get()), vesk::CStreamError);
        // The short body holds all four luma bytes and one of chroma, so even a partly readable
        // image must leave nothing behind.
        EXPECT_EQ(yuv->getWidth(), 0);
        EXPECT_EQ(yuv->getY(), nullptr);
    }
}
