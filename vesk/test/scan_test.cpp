// Image scans: row cursors over images, table-driven format conversion, the converter manager and
// the scaling scan.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/String.h"
#include "vesk/gui/RGBAImage.h"
#include "vesk/gui/Scan.h"

using namespace vesk;
using namespace vesk::gui;

namespace {

using Bytes = std::vector<uint8_t>;

P<CRGBAImage> makeImage(CImageSize size, const Bytes& bytes, const IRGBAPixelFormat& format, int32_t stride = 0) {
    P<CRGBAImage> image = create<CRGBAImage>(size, format, stride);
    int bpp = (format.getBitsPerPixel() + 7) / 8;
    EXPECT_EQ(bytes.size(), size_t(size.width) * size.height * bpp);
    for (int y = 0; y < size.height; ++y)
        std::memcpy(image->getFirstRow() + ptrdiff_t(y) * image->getStride(),
                    bytes.data() + size_t(y) * size.width * bpp, size_t(size.width) * bpp);
    return image;
}

// Every row of a scan, from the start.
Bytes readAll(IImageScan& scan) {
    Bytes out;
    scan.rewind();
    while (scan.nextRow()) {
        const uint8_t* row = scan.getRow(0);
        out.insert(out.end(), row, row + scan.getRowLength(0));
    }
    return out;
}

// Pixel (x, y) of an 8x10 BGRA32 image holds x, y, x + y, 255.
P<CRGBAImage> coordinateImage(int32_t stride = 0) {
    Bytes bytes;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 8; ++x) bytes.insert(bytes.end(), {uint8_t(x), uint8_t(y), uint8_t(x + y), 255});
    return makeImage({8, 10}, bytes, formatBGRA32(), stride);
}

class CGrayFormat : public CObject, public virtual IPixelFormat {
public:
    int getBitsPerPixel() const override { return 8; }
    String toString() const override { return String("gray"); }
};

String text(const char* s) { return String::fromStdString(s); }

}  // namespace

TEST(ImageScan, DeliversTheRectangleRowByRow) {
    for (int32_t stride : {0, -32, 40}) {
        SCOPED_TRACE(stride);
        P<CRGBAImage> image = coordinateImage(stride);
        CRect rect{2, 3, 4, 5};
        P<IImageScan> scan = image->getScan(formatBGRA32(), &rect);
        EXPECT_EQ(scan->getRect(), rect);
        EXPECT_EQ(scan->getRowLength(0), 16);
        EXPECT_EQ(scan->getCurrentRow(), -1);
        EXPECT_EQ(scan->getRow(0), nullptr);  // nothing before the first row
        for (int row = 0; row < 5; ++row) {
            ASSERT_TRUE(scan->nextRow());
            EXPECT_EQ(scan->getCurrentRow(), row);
            const uint8_t* p = scan->getRow(0);
            for (int x = 0; x < 4; ++x) {
                EXPECT_EQ(p[4 * x], 2 + x);
                EXPECT_EQ(p[4 * x + 1], 3 + row);
            }
        }
        EXPECT_FALSE(scan->nextRow());
        EXPECT_EQ(scan->getCurrentRow(), 4);

        scan->rewind();
        EXPECT_EQ(scan->getCurrentRow(), -1);
        for (int i = 0; i < 3; ++i) scan->nextRow();
        scan->rewind();
        ASSERT_TRUE(scan->nextRow());
        EXPECT_EQ(scan->getRow(0)[1], 3);
    }
}

TEST(ImageScan, SkipsStopAtTheLastRowAndBadRequestsAreRefused) {
    P<CRGBAImage> image = coordinateImage();
    P<IImageScan> scan = image->getScan(formatBGRA32());
    EXPECT_EQ(scan->skipRows(100), 10);
    EXPECT_EQ(scan->getCurrentRow(), 9);
    EXPECT_EQ(scan->getRow(0)[1], 9);
    EXPECT_EQ(scan->skipRows(1), 0);
    scan->rewind();
    EXPECT_EQ(scan->skipRows(3), 3);
    EXPECT_EQ(scan->getRow(0)[1], 2);
    EXPECT_EQ(scan->skipRows(-4), 0);
    EXPECT_THROW(scan->getRow(1), CInvalidArgError);
    EXPECT_THROW(scan->getRowLength(-1), CInvalidArgError);

    for (CRect rect : {CRect{-1, 0, 2, 2}, CRect{7, 0, 2, 1}, CRect{0, 9, 1, 2}, CRect{0, 0, -1, 1}}) {
        SCOPED_TRACE(rect.x);
        EXPECT_THROW(image->getScan(formatBGRA32(), &rect), CInvalidArgError);
    }
    CRect empty{8, 10, 0, 0};
    P<IImageScan> none = image->getScan(formatRGBA32(), &empty);
    EXPECT_FALSE(none->nextRow());
}

TEST(ImageScan, ConvertsBetweenRGBALayouts) {
    const CRGBAPixelFormat rgb565(16, 5, 11, 6, 5, 5, 0, 0, 0);
    const CRGBAPixelFormat rgb555(16, 5, 10, 5, 5, 5, 0, 0, 0);
    const CRGBAPixelFormat gray8(8, 8, 0, 0, 0, 0, 0, 0, 0);
    struct Case {
        const char* name;
        CRGBAPixelFormat from;
        Bytes source;
        CRGBAPixelFormat to;
        Bytes expected;
    };
    const Case cases[] = {
        {"bgra to rgba swaps red and blue", formatBGRA32(), {1, 2, 3, 4, 5, 6, 7, 8}, formatRGBA32(),
         {3, 2, 1, 4, 7, 6, 5, 8}},
        {"bgrx to bgra is opaque", formatBGRX32(), {1, 2, 3, 0, 5, 6, 7, 99}, formatBGRA32(),
         {1, 2, 3, 255, 5, 6, 7, 255}},
        {"bgra to bgrx drops alpha", formatBGRA32(), {1, 2, 3, 4, 5, 6, 7, 8}, formatBGRX32(),
         {1, 2, 3, 0, 5, 6, 7, 0}},
        {"rgb24 to bgra", formatRGB24(), {1, 2, 3, 4, 5, 6}, formatBGRA32(), {3, 2, 1, 255, 6, 5, 4, 255}},
        {"bgra to rgb24", formatBGRA32(), {1, 2, 3, 4, 5, 6, 7, 8}, formatRGB24(), {3, 2, 1, 7, 6, 5}},
        // 8 to 5 bits: 255 -> 31, 0 -> 0, 8 -> trunc(8 * 31 / 255) = 0, 9 -> 1; to 6 bits: 255 -> 63, 8 -> 1.
        {"bgra to 565", formatBGRA32(), {255, 255, 255, 255, 0, 0, 0, 0, 9, 8, 8, 0}, rgb565,
         {0xFF, 0xFF, 0x00, 0x00, 0x21, 0x00}},
        // 5 to 8 bits: 31 -> 255, 1 -> 8; 6 to 8 bits: 63 -> 255, 32 -> 129.
        {"565 to bgra", rgb565, {0xFF, 0xFF, 0x01, 0x04}, formatBGRA32(), {255, 255, 255, 255, 8, 129, 0, 255}},
        {"555 to 565", rgb555, {0xFF, 0x7F, 0x1F, 0x00}, rgb565, {0xFF, 0xFF, 0x1F, 0x00}},
        // Missing channels read as 0.
        {"gray to rgba", gray8, {7, 200}, formatRGBA32(), {7, 0, 0, 255, 200, 0, 0, 255}},
        {"rgba to gray", formatRGBA32(), {7, 1, 2, 3, 200, 4, 5, 6}, gray8, {7, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int bpp = (c.from.getBitsPerPixel() + 7) / 8;
        int32_t width = int32_t(c.source.size()) / bpp;
        P<CRGBAImage> image = makeImage({width, 1}, c.source, c.from);
        P<IImageScan> scan = image->getScan(c.to);
        EXPECT_TRUE(c.to.equals(scan->getPixelFormat().get()));
        EXPECT_EQ(scan->getRowLength(0), int32_t(c.expected.size()));
        EXPECT_EQ(readAll(*scan), c.expected);
        EXPECT_THROW(scan->getRow(1), CInvalidArgError);
    }
}

TEST(ImageScan, ConversionFollowsTheSourceCursor) {
    P<CRGBAImage> image = coordinateImage(-32);
    CRect rect{1, 2, 3, 6};
    P<IImageScan> scan = image->getScan(formatRGB24(), &rect);
    EXPECT_EQ(scan->getRect(), rect);
    EXPECT_EQ(scan->skipRows(4), 4);
    EXPECT_EQ(scan->getCurrentRow(), 3);
    // Pixel (1, 5) as R, G, B.
    EXPECT_EQ((Bytes{scan->getRow(0)[0], scan->getRow(0)[1], scan->getRow(0)[2]}), (Bytes{6, 5, 1}));
    ASSERT_TRUE(scan->nextRow());
    EXPECT_EQ(scan->getRow(0)[1], 6);
    ASSERT_TRUE(scan->nextRow());
    EXPECT_FALSE(scan->nextRow());
    EXPECT_EQ(scan->getRow(0)[1], 7);
    scan->rewind();
    ASSERT_TRUE(scan->nextRow());
    EXPECT_EQ(scan->getRow(0)[1], 2);
}

TEST(ImageScanConverterManager, AsksNewestFirstAndNamesBothFormatsWhenNoneFits) {
    P<CImageScanConverterManager> manager = create<CImageScanConverterManager>();
    P<CRGBAImage> image = coordinateImage();
    CGrayFormat gray;

    EXPECT_EQ(image->tryGetScan(formatRGBA32(), nullptr, true, manager), nullptr);
    try {
        image->getScan(formatRGBA32(), nullptr, true, manager);
        FAIL() << "no converter was expected";
    } catch (const CImageConversionError& e) {
        String details = String("No suitable converter could be created from '") + formatBGRA32().toString() +
                         "' to '" + formatRGBA32().toString() + "'.";
        EXPECT_EQ(e.getDetails(), details);
        EXPECT_EQ(e.getText(), String("Error converting image data (") + details + ").");
    }

    P<CRGBAImageScanConverterFactory> rgba = create<CRGBAImageScanConverterFactory>();
    manager->addFactory(rgba);
    EXPECT_NE(image->tryGetScan(formatRGBA32(), nullptr, true, manager), nullptr);
    // A format that is not RGBA finds no converter, through the manager or the factory.
    EXPECT_EQ(image->tryGetScan(gray, nullptr, true, manager), nullptr);
    try {
        image->getScan(gray, nullptr, true, manager);
        FAIL() << "no converter was expected";
    } catch (const CImageConversionError& e) {
        EXPECT_EQ(e.getDetails(), String("No suitable converter could be created from '") +
                                      formatBGRA32().toString() + "' to 'gray'.");
    }
    P<IImageScan> plain = image->getScan(formatBGRA32());
    try {
        rgba->createConverter(plain, gray);
        FAIL() << "no converter was expected";
    } catch (const CImageConversionError& e) {
        EXPECT_EQ(e.getDetails(), String("Cannot convert from '") + formatBGRA32().toString() + "' to 'gray'.");
    }
    // Layouts too deep for lookup tables find no converter rather than a huge table.
    EXPECT_EQ(rgba->tryCreateConverter(plain, CRGBAPixelFormat(32, 24, 0, 8, 24, 0, 0, 0, 0)), nullptr);
    EXPECT_EQ(CImageConversionError().getText(), text("Error converting image data."));

    // A later factory is asked first.
    struct CMarkerFactory : CObject, IImageScanConverterFactory {
        P<IImageScan> answer;
        int asked = 0;
        P<IImageScan> tryCreateConverter(const P<IImageScan>&, const IPixelFormat&) override {
            ++asked;
            return answer;
        }
        P<IImageScan> createConverter(const P<IImageScan>& s, const IPixelFormat& f) override {
            return tryCreateConverter(s, f);
        }
    };
    P<CMarkerFactory> newer = create<CMarkerFactory>();
    newer->answer = plain;
    manager->addFactory(newer);
    EXPECT_EQ(manager->createConverter(plain, formatRGBA32()), plain);
    manager->removeFactory(newer);
    EXPECT_NE(manager->createConverter(plain, formatRGBA32()), plain);
    EXPECT_EQ(newer->asked, 1);

    // Without a manager the global one converts.
    EXPECT_NE(image->tryGetScan(formatRGB24()), nullptr);
}

TEST(ScalingImageScan, ScalesRowsOnTheFly) {
    struct Case {
        const char* name;
        CRGBAPixelFormat format;
        CImageSize from;
        Bytes source;
        CImageSize to;
        Bytes expected;
    };
    const Case cases[] = {
        // Middle: (255 * 2048 * 1024) >> 22 = 127; the last pixel is the last source pixel.
        {"2x1 to 3x1", formatRGB24(), {2, 1}, {0, 0, 0, 255, 255, 255}, {3, 1},
         {0, 0, 0, 127, 127, 127, 255, 255, 255}},
        {"1x2 to 1x3", formatBGRA32(), {1, 2}, {0, 0, 0, 0, 255, 255, 255, 255}, {1, 3},
         {0, 0, 0, 0, 127, 127, 127, 127, 255, 255, 255, 255}},
        // One pixel wide: each row repeats the pixel across the target row.
        {"1x2 to 3x2", formatBGRX32(), {1, 2}, {1, 2, 3, 0, 9, 8, 7, 0}, {3, 2},
         {1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 9, 8, 7, 0, 9, 8, 7, 0, 9, 8, 7, 0}},
        {"2x2 to 1x1", formatBGRA32(), {2, 2}, {10, 20, 30, 40, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}, {1, 1},
         {10, 20, 30, 40}},
        // Step (2 << 20) / 3 truncates: the last pixel blends 128 and 255 with weight 2047.
        {"3x1 to 4x1", formatRGB24(), {3, 1}, {0, 0, 0, 128, 128, 128, 255, 255, 255}, {4, 1},
         {0, 0, 0, 85, 85, 85, 170, 170, 170, 254, 254, 254}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P<CRGBAImage> image = makeImage(c.from, c.source, c.format);
        P<IImageScan> scan = create<CScalingImageScan>(image->getScan(c.format), c.to);
        EXPECT_EQ(scan->getRect(), (CRect{0, 0, c.to.width, c.to.height}));
        EXPECT_TRUE(c.format.equals(scan->getPixelFormat().get()));
        EXPECT_EQ(readAll(*scan), c.expected);
    }
}

TEST(ScalingImageScan, SameSizeForwardsAndUniformStaysUniform) {
    P<CRGBAImage> image = coordinateImage();
    P<IImageScan> source = image->getScan(formatBGRA32());
    P<IImageScan> same = create<CScalingImageScan>(source, CImageSize{8, 10});
    ASSERT_TRUE(same->nextRow());
    EXPECT_EQ(same->getRow(0), image->getFirstRow());
    EXPECT_EQ(source->getCurrentRow(), 0);

    Bytes uniform;
    for (int i = 0; i < 5 * 4; ++i) uniform.insert(uniform.end(), {13, 77, 201, 255});
    P<CRGBAImage> flat = makeImage({5, 4}, uniform, formatBGRA32());
    for (CImageSize to : {CImageSize{17, 9}, CImageSize{2, 3}, CImageSize{1, 1}, CImageSize{5, 1}}) {
        P<IImageScan> scan = create<CScalingImageScan>(flat->getScan(formatBGRA32()), to);
        Bytes expected;
        for (int i = 0; i < to.width * to.height; ++i) expected.insert(expected.end(), {13, 77, 201, 255});
        EXPECT_EQ(readAll(*scan), expected) << to.width << "x" << to.height;
    }
}

TEST(ScalingImageScan, OtherLayoutsAreScaledLikeTheirWholeImageConversion) {
    const CRGBAPixelFormat rgb565(16, 5, 11, 6, 5, 5, 0, 0, 0);
    const CRGBAPixelFormat argb4444(16, 4, 8, 4, 4, 4, 0, 4, 12);
    for (const CRGBAPixelFormat* format : {&rgb565, &argb4444}) {
        SCOPED_TRACE(format->toString().toStdString());
        Bytes source;
        for (int i = 0; i < 7 * 5; ++i) source.insert(source.end(), {uint8_t(i * 37), uint8_t(i * 11 + 3)});
        P<CRGBAImage> image = makeImage({7, 5}, source, *format);
        const CRGBAPixelFormat& working = format->getAlphaBits() ? formatRGBA32() : formatRGB24();

        // The same picture converted whole first.
        P<CRGBAImage> converted = create<CRGBAImage>(CImageSize{7, 5}, working);
        P<IImageScan> conversion = image->getScan(working);
        for (int y = 0; conversion->nextRow(); ++y)
            std::memcpy(converted->getFirstRow() + ptrdiff_t(y) * converted->getStride(), conversion->getRow(0),
                        size_t(conversion->getRowLength(0)));

        P<IImageScan> direct = create<CScalingImageScan>(image->getScan(*format), CImageSize{4, 9});
        P<IImageScan> viaWhole = create<CScalingImageScan>(converted->getScan(working), CImageSize{4, 9});
        EXPECT_TRUE(working.equals(direct->getPixelFormat().get()));
        EXPECT_EQ(direct->getRowLength(0), 4 * working.getBitsPerPixel() / 8);
        Bytes expected = readAll(*viaWhole);
        EXPECT_EQ(readAll(*direct), expected);

        // Rows read out of order, after skips and rewinds, are the same rows.
        direct->rewind();
        EXPECT_EQ(direct->skipRows(6), 6);
        size_t rowBytes = size_t(direct->getRowLength(0));
        EXPECT_EQ(Bytes(direct->getRow(0), direct->getRow(0) + rowBytes),
                  Bytes(expected.begin() + 5 * rowBytes, expected.begin() + 6 * rowBytes));
        EXPECT_EQ(direct->skipRows(50), 3);
        EXPECT_FALSE(direct->nextRow());
        direct->rewind();
        ASSERT_TRUE(direct->nextRow());
        EXPECT_EQ(Bytes(direct->getRow(0), direct->getRow(0) + rowBytes),
                  Bytes(expected.begin(), expected.begin() + rowBytes));
        EXPECT_THROW(direct->getRow(1), CInvalidArgError);
    }
}
