// Pictures in the four layouts: rectangles, planes, black, reduction, conversion and the serialised form.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "kmf2/common/ColourConversion.h"
#include "kmf2/common/Picture.h"
#include "kmf2/test/support.h"

using namespace kmf2::common;
using kmf2::test::readerOver;
using kmf2::test::SMemoryOut;

namespace {

vesk::P<vesk::IMemoryManager> memory = vesk::makeMemoryManager();

// A picture of the type whose bytes count up from a seed.
vesk::P<IKMFPictureInt> makePicture(int type, int width, int height, bool bottomUp = false, int extra = 0) {
    const int64_t size = pictureLayoutSize(type, width, height) + extra;
    vesk::P<vesk::IMemoryBlock> block = memory->getBlock(int32_t(size));
    for (int64_t i = 0; i < size; ++i) block->getData()[i] = uint8_t(i * 7 + 3);
    switch (type) {
        case kPictureRGB: return vesk::create<CRGBPicture>(memory.get(), 0.5, block.get(), width, height, bottomUp);
        case kPictureYUY2: return vesk::create<CYUY2Picture>(memory.get(), 0.5, block.get(), width, height, bottomUp);
        case kPictureNV12: return vesk::create<CNV12Picture>(memory.get(), 0.5, block.get(), width, height, bottomUp);
        default: return vesk::create<CYV12Picture>(memory.get(), 0.5, block.get(), width, height, bottomUp);
    }
}

const uint8_t* dataOf(IKMFPicture* picture) {
    return dynamic_cast<CPictureBase*>(picture)->getData()->getData();
}

std::string errorOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const CKMFError& e) {
        return e.getText().toStdString();
    }
    return "";
}

}  // namespace

TEST(Picture, RGBRectanglesAndRows) {
    vesk::P<IKMFPictureInt> picture = makePicture(kPictureRGB, 6, 4);
    vesk::P<vesk::IMemoryBlock> whole = picture->getImageRect(0, 0, 6, 4);
    EXPECT_EQ(whole.get(), dynamic_cast<CPictureBase*>(picture.get())->getData().get()) << "the very block";
    vesk::P<vesk::IMemoryBlock> part = picture->getImageRect(1, 2, 3, 2);
    ASSERT_EQ(part->getSize(), 3 * 2 * 4);
    EXPECT_EQ(std::memcmp(part->getData(), dataOf(picture.get()) + (2 * 6 + 1) * 4, 12), 0);
    EXPECT_EQ(std::memcmp(part->getData() + 12, dataOf(picture.get()) + (3 * 6 + 1) * 4, 12), 0);
    EXPECT_EQ(picture->toRGBPicture().get(), static_cast<IKMFPicture*>(picture.get()));
    EXPECT_TRUE(picture->getShaderName().isNull());
    EXPECT_EQ(picture->getImagePlane(0, 0, 0, 6, 4).get(), whole.get());
    EXPECT_FALSE(picture->getImagePlane(1, 0, 0, 6, 4));

    // A bottom-up picture hands out its top row first.
    vesk::P<IKMFPictureInt> upsideDown = makePicture(kPictureRGB, 6, 4, true);
    uint8_t rows[2 * 5 * 4];
    upsideDown->copyRect(rows, 20, 0, 0, 5, 2);
    EXPECT_EQ(std::memcmp(rows, dataOf(upsideDown.get()) + 3 * 24, 20), 0);
    EXPECT_EQ(std::memcmp(rows + 20, dataOf(upsideDown.get()) + 2 * 24, 20), 0);
}

TEST(Picture, PlanesOfTheYUVLayouts) {
    vesk::P<IKMFPictureInt> yv12 = makePicture(kPictureYV12, 8, 6);
    vesk::P<vesk::IMemoryBlock> v = yv12->getImagePlane(1, 0, 0, 8, 6);
    ASSERT_EQ(v->getSize(), 8 * 6 / 4);
    EXPECT_EQ(v->getData(), dataOf(yv12.get()) + 48) << "a view into the picture's memory";
    EXPECT_EQ(yv12->getImagePlane(2, 0, 0, 8, 6)->getData(), dataOf(yv12.get()) + 60);
    vesk::P<vesk::IMemoryBlock> u = yv12->getImagePlane(2, 2, 2, 4, 2);
    ASSERT_EQ(u->getSize(), 2);
    EXPECT_EQ(u->getData()[0], dataOf(yv12.get())[60 + 8 * 2 / 4 + 1]);
    EXPECT_FALSE(yv12->getImagePlane(3, 0, 0, 8, 6));
    EXPECT_FALSE(yv12->getImagePlane(-1, 0, 0, 8, 6));

    vesk::P<IKMFPictureInt> yuy2 = makePicture(kPictureYUY2, 8, 6);
    EXPECT_FALSE(yuy2->getImagePlane(1, 0, 0, 8, 6));
    vesk::P<vesk::IMemoryBlock> packed = yuy2->getImagePlane(0, 2, 1, 4, 2);
    ASSERT_EQ(packed->getSize(), 16);
    EXPECT_EQ(std::memcmp(packed->getData(), dataOf(yuy2.get()) + (8 + 2) * 2, 8), 0);

    vesk::P<IKMFPictureInt> nv12 = makePicture(kPictureNV12, 8, 6);
    vesk::P<vesk::IMemoryBlock> uv = nv12->getImagePlane(1, 0, 0, 8, 6);
    EXPECT_EQ(uv->getSize(), 24);
    EXPECT_EQ(uv->getData(), dataOf(nv12.get()) + 48);
    EXPECT_FALSE(nv12->getImagePlane(2, 0, 0, 8, 6));

    struct Case {
        int type;
        const char* text;
        const char* shader;
    };
    for (const Case& c : {Case{kPictureYUY2, "CYUY2Picture::getImagePlane nWidth must be a pow of 2!", "yuy2rgbMain"},
                          Case{kPictureYV12, "CYV12Picture::getImagePlane nWidth must be a pow of 2!", "yv12rgbMain"},
                          Case{kPictureNV12, "CNV12Picture::getImagePlane nWidth must be a pow of 2!", "nv12rgbMain"}}) {
        vesk::P<IKMFPictureInt> picture = makePicture(c.type, 8, 6);
        EXPECT_EQ(errorOf([&] { picture->getImagePlane(0, 1, 1, 3, 2); }), c.text);
        EXPECT_EQ(picture->getShaderName().toStdString(), c.shader);
        vesk::P<IKMFPicture> rgb = picture->toRGBPicture();
        EXPECT_EQ(rgb.get(), picture->toRGBPicture().get()) << "converted once";
        EXPECT_EQ(rgb->getType(), kPictureRGB);
        EXPECT_DOUBLE_EQ(rgb->getTimestamp(), 0.5);
    }
}

TEST(Picture, RectanglesOutsideThePictureAndShortBlocksRaise) {
    for (int type : {kPictureRGB, kPictureYUY2, kPictureNV12, kPictureYV12}) {
        SCOPED_TRACE(type);
        vesk::P<IKMFPictureInt> picture = makePicture(type, 8, 6);
        uint8_t buffer[16 * 16 * 4];
        for (auto rect : {std::array<int, 4>{-2, 0, 4, 2}, {0, -2, 4, 2}, {6, 0, 4, 2}, {0, 6, 2, 2}, {0, 0, -2, 2},
                          {0, 0, 2, 8}}) {
            EXPECT_NE(errorOf([&] { picture->getImageRect(rect[0], rect[1], rect[2], rect[3]); }), "");
            EXPECT_NE(errorOf([&] { picture->copyRect(buffer, 64, rect[0], rect[1], rect[2], rect[3]); }), "");
            if (type != kPictureRGB) {
                EXPECT_NE(errorOf([&] { picture->getImagePlane(0, rect[0], rect[1], rect[2], rect[3]); }), "");
            }
        }
        vesk::P<vesk::IMemoryBlock> short_ = memory->getBlock(int32_t(pictureLayoutSize(type, 8, 6) - 1));
        vesk::P<IKMFPictureInt> starved = makeEmptyPicture(type, memory.get());
        vesk::P<IKMFPicture> small;
        switch (type) {
            case kPictureRGB: small = vesk::create<CRGBPicture>(memory.get(), 0, short_.get(), 8, 6, false); break;
            case kPictureYUY2: small = vesk::create<CYUY2Picture>(memory.get(), 0, short_.get(), 8, 6, false); break;
            case kPictureNV12: small = vesk::create<CNV12Picture>(memory.get(), 0, short_.get(), 8, 6, false); break;
            default: small = vesk::create<CYV12Picture>(memory.get(), 0, short_.get(), 8, 6, false);
        }
        EXPECT_NE(errorOf([&] { small->getImageRect(0, 0, 2, 2); }), "");
        if (type != kPictureRGB) {
            EXPECT_NE(errorOf([&] { small->toRGBPicture(); }), "");
        }
        EXPECT_NE(errorOf([&] { small->reduceToQuarter(); }), "");
    }
}

TEST(Picture, BlackAndPlaneCopies) {
    uint8_t rows[16];
    std::memset(rows, 0xEE, sizeof rows);
    makePicture(kPictureYUY2, 8, 6)->clear(rows, 8, 2, 1);
    const uint8_t black[8] = {16, 128, 16, 128, 16, 128, 16, 128};
    EXPECT_EQ(std::memcmp(rows, black, 8), 0);
    EXPECT_EQ(rows[8], 0xEE);
    std::memset(rows, 0xEE, sizeof rows);
    makePicture(kPictureYV12, 8, 6)->clear(rows, 8, 0, 2);
    const uint8_t planar[16] = {16, 16, 16, 16, 128, 128, 128, 128, 16, 16, 16, 16, 128, 128, 128, 128};
    EXPECT_EQ(std::memcmp(rows, planar, 16), 0);

    // YV12 into a buffer of pitch 16: luma at (2, 1), chroma from row 8 on, U 3 rows below V.
    vesk::P<IKMFPictureInt> yv12 = makePicture(kPictureYV12, 8, 6);
    std::vector<uint8_t> target(16 * 16, 0);
    yv12->copyPlanes(target.data(), 16, 16 * 8 / 2, 6, 2, 1, 0, 0, 8, 6);
    const uint8_t* source = dataOf(yv12.get());
    EXPECT_EQ(std::memcmp(&target[16 * 1 + 2], source, 8), 0);
    EXPECT_EQ(std::memcmp(&target[16 * 6 + 2], source + 40, 8), 0);
    uint8_t* v = &target[(16 * 1 + 2) / 2 + 2 * (16 * 8 / 2)];
    EXPECT_EQ(std::memcmp(v, source + 48, 4), 0);
    EXPECT_EQ(std::memcmp(v + 16, source + 52, 4), 0);
    EXPECT_EQ(std::memcmp(v + 3 * 16, source + 60, 4), 0);
}

TEST(Picture, ReducingToAQuarter) {
    struct Case {
        int type, width, height, reducedWidth, reducedHeight;
    };
    for (const Case& c : {Case{kPictureYV12, 1920, 1080, 480, 268}, Case{kPictureRGB, 1920, 1080, 480, 270},
                          Case{kPictureYUY2, 1920, 1080, 480, 268}, Case{kPictureNV12, 64, 32, 16, 8}}) {
        SCOPED_TRACE(c.type);
        vesk::P<IKMFPictureInt> picture = makePicture(c.type, c.width, c.height);
        std::vector<uint8_t> before(dataOf(picture.get()), dataOf(picture.get()) + pictureLayoutSize(c.type, c.width, c.height));
        vesk::P<IKMFPicture> rgb = picture->toRGBPicture();
        picture->reduceToQuarter();
        EXPECT_EQ(picture->getWidth(), c.reducedWidth);
        EXPECT_EQ(picture->getHeight(), c.reducedHeight);
        const uint8_t* after = dataOf(picture.get());
        const int w = c.reducedWidth, h = c.reducedHeight;
        switch (c.type) {
            case kPictureRGB:
                EXPECT_EQ(std::memcmp(after + (2 * w + 3) * 4, &before[(8 * c.width + 12) * 4], 4), 0);
                break;
            case kPictureYUY2:
                EXPECT_EQ(std::memcmp(after + (2 * w + 2 * 3) * 2, &before[(8 * c.width + 24) * 2], 4), 0);
                break;
            case kPictureYV12:
                EXPECT_EQ(after[2 * w + 3], before[8 * c.width + 12]);
                EXPECT_EQ(after[w * h + 1 * (w / 2) + 2], before[c.width * c.height + 4 * (c.width / 2) + 8]);
                EXPECT_EQ(after[w * h * 5 / 4 + 1], before[c.width * c.height * 5 / 4 + 4]);
                break;
            case kPictureNV12:
                EXPECT_EQ(after[w * h + 1 * w + 2 * 2 + 1], before[c.width * c.height + 4 * c.width + 16 + 1]);
                break;
        }
        if (c.type != kPictureRGB) {
            EXPECT_NE(picture->toRGBPicture().get(), rgb.get()) << "the old copy is dropped";
        }
    }
}

TEST(Picture, YUVConvertsThroughTheKernels) {
    vesk::P<vesk::IMemoryBlock> block = memory->getBlock(4 * 2 * 3 / 2);
    uint8_t* data = block->getData();
    std::memset(data, 235, 8);
    std::memset(data + 8, 128, 4);
    vesk::P<CYV12Picture> white = vesk::create<CYV12Picture>(memory.get(), 1.0, block.get(), 4, 2, false);
    vesk::P<vesk::IMemoryBlock> rgb = white->getImageRect(0, 0, 4, 2);
    std::vector<uint8_t> expected(32);
    yv12ToRgb(4, 2, data, data + 10, data + 8, expected.data());
    EXPECT_EQ(std::vector<uint8_t>(rgb->getData(), rgb->getData() + 32), expected);
    EXPECT_EQ(expected[3], 255);
}

TEST(Picture, TheSerialisedFormRoundTripsAndHostileFormsAreRefused) {
    for (int type : {kPictureRGB, kPictureYUY2, kPictureNV12, kPictureYV12}) {
        SCOPED_TRACE(type);
        vesk::P<IKMFPictureInt> picture = makePicture(type, 8, 6, true);
        SMemoryOut out;
        picture->serialize(out.out.get());
        vesk::P<IKMFPictureInt> copy = makeEmptyPicture(type, memory.get());
        ASSERT_TRUE(copy->deserialize(readerOver(out.bytes()).get()));
        EXPECT_EQ(copy->getWidth(), 8);
        EXPECT_EQ(copy->getHeight(), 6);
        EXPECT_TRUE(copy->isBottomUp());
        EXPECT_DOUBLE_EQ(copy->getTimestamp(), 0.5);
        EXPECT_EQ(std::memcmp(dataOf(copy.get()), dataOf(picture.get()), size_t(pictureLayoutSize(type, 8, 6))), 0);

        const int32_t layout = int32_t(pictureLayoutSize(type, 8, 6));
        struct Bad {
            int32_t width, height, size, bytes;
        };
        for (const Bad& bad : {Bad{0, 6, layout, layout}, Bad{20000, 6, layout, layout}, Bad{8, -1, layout, layout},
                               Bad{8, 6, layout - 1, layout - 1}, Bad{8, 6, 2 * layout + 1, 2 * layout + 1},
                               Bad{8, 6, layout, layout - 1}, Bad{16384, 16384, 0x7FFFFFFF, 4}}) {
            SMemoryOut form;
            form.out->writeDouble(9.0);
            form.out->writeInt32(bad.width);
            form.out->writeInt32(bad.height);
            form.out->writeBool(false);
            form.out->writeInt32(bad.size);
            std::vector<uint8_t> bytes(size_t(bad.bytes), 1);
            form.out->write(bytes.data(), bad.bytes);
            EXPECT_THROW(copy->deserialize(readerOver(form.bytes()).get()), vesk::CException);
            EXPECT_EQ(copy->getWidth(), 8) << "a failed read changes nothing";
            EXPECT_DOUBLE_EQ(copy->getTimestamp(), 0.5);
            EXPECT_EQ(std::memcmp(dataOf(copy.get()), dataOf(picture.get()), size_t(layout)), 0);
        }
    }
    EXPECT_FALSE(makeEmptyPicture(7, memory.get()));
}
