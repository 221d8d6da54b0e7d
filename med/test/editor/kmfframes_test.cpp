// The video source's pictures: size classes, the packet checks, colours, pixel aspect and centring,
// the black stand-ins, and the frame fuzz seeds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "FrameFuzzBody.h"
#include "med/media/KMFVideoFrames.h"
#include "med_test_support.h"

namespace {

// Feeds hand-built pixel buffers to kmfFrameImage and compares size, colour and alpha at chosen
// pixels of the image that comes back. The size arithmetic, the black image and the stored fuzz
// inputs are tested on their own. The tests share no changing state, so they can run in any order;
// main only hands g_root to the test runner.
std::filesystem::path g_root;
using med::SKMFFramePacket;

// The height is the width divided by the aspect: 96 / (4/3) = 72, and 90 / (16/9) = 50.6 gives 50.
// The exact 405 for 720 at 16:9 is expected as 406. An aspect of zero or below gives a square.
TEST(KMFVideoFrames, SizeClasses) {
    struct SCase {
        int sizeClass, displayWidth;
        double aspect;
        int width, height;
    } cases[] = {{0, 720, 16.0 / 9, 720, 406}, {0, 720, 4.0 / 3, 720, 540}, {1, 720, 16.0 / 9, 96, 54},
                 {1, 720, 4.0 / 3, 96, 72},    {2, 720, 16.0 / 9, 90, 50},  {3, 720, 16.0 / 9, 50, 28},
                 {7, 1920, 16.0 / 9, 1920, 1080}, {0, 720, 0, 720, 720},    {2, 720, -2, 90, 90}};
    for (const auto& c : cases)
        EXPECT_EQ(med::kmfFrameSize(c.sizeClass, c.displayWidth, c.aspect), wxSize(c.width, c.height))
            << c.sizeClass << " " << c.aspect;
}

// Needs a height of at least 1 and a line of at least 4 * width. The last row carries no padding,
// so the buffer is the smallest that holds the picture; 0xEE marks bytes outside it.
std::vector<uint8_t> bgrx(int width, int height, int line, uint8_t b, uint8_t g, uint8_t r) {
    std::vector<uint8_t> data(size_t(line) * size_t(height - 1) + 4 * size_t(width), 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &data[size_t(y) * line + 4 * size_t(x)];
            p[0] = b, p[1] = g, p[2] = r, p[3] = 0;
        }
    return data;
}

TEST(KMFVideoFrames, APacketMustHoldEveryRowItClaims) {
    const std::vector<uint8_t> block(4096, 7);
    struct SCase {
        int64_t width, height, line;
        size_t size;
        bool taken;
    } cases[] = {{4, 4, 16, 64, true},       {4, 4, 16, 63, false},  {4, 4, 20, 76, true},
                 {4, 4, 20, 75, false},      {4, 4, 15, 64, false},  {0, 4, 16, 64, false},
                 {4, 0, 16, 64, false},      {-4, 4, 16, 64, false}, {4, -1, 16, 64, false},
                 {4, 1, 16, 16, true},       {1, 1, 4, 4, true},     {4, int64_t(1) << 40, 16, 4096, false},
                 {int64_t(1) << 62, 2, int64_t(1) << 62, 4096, false}, {4, 3, INT64_MAX, 4096, false}};
    for (const auto& c : cases) {
        SKMFFramePacket packet;
        packet.data = block.data();
        packet.size = c.size;
        packet.width = c.width, packet.height = c.height, packet.lineDelta = c.line;
        EXPECT_EQ(bool(med::kmfFrameImage(packet, 720, 16.0 / 9)), c.taken)
            << c.width << "x" << c.height << " line " << c.line << " size " << c.size;
    }
    // The same shape as the accepted 1 x 1 case, with only the data pointer left at its default.
    SKMFFramePacket none;
    none.width = none.height = 1, none.lineDelta = 4, none.size = 4;
    EXPECT_FALSE(med::kmfFrameImage(none, 720, 1));
}

TEST(KMFVideoFrames, ColoursRowsAndTheDisplayShape) {
    // 720 x 406 frames come out 720 x 405 for a 16:9 display; padded rows are skipped over.
    const auto data = bgrx(720, 406, 720 * 4 + 12, 30, 60, 90);
    SKMFFramePacket packet{data.data(), data.size(), 720, 406, 720 * 4 + 12, 1};
    auto image = med::kmfFrameImage(packet, 720, 16.0 / 9);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetSize(), wxSize(720, 405));
    EXPECT_TRUE(image->HasAlpha());
    // The source's fourth bytes are all 0, so opacity cannot have been copied from them.
    EXPECT_EQ(image->GetAlpha(719, 404), 255);
    EXPECT_EQ(image->GetRed(10, 400), 90);
    EXPECT_EQ(image->GetGreen(10, 400), 60);
    EXPECT_EQ(image->GetBlue(10, 400), 30);
    // Never wider than the display.
    auto narrow = med::kmfFrameImage(packet, 360, 16.0 / 9);
    ASSERT_TRUE(narrow);
    // 360 / (16/9) is 202.5, cut to 202.
    EXPECT_EQ(narrow->GetSize(), wxSize(360, 202));
}

TEST(KMFVideoFrames, PixelAspectStretchesAndTheFrameIsCentred) {
    // Left half red, right half blue; wide pixels push both halves out, so the centre column is
    // red on its left and blue on its right and the edges are cut.
    const int w = 64, h = 36;
    std::vector<uint8_t> data(size_t(4 * w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &data[size_t(4 * (y * w + x))];
            p[0] = x < w / 2 ? 0 : 255, p[1] = 0, p[2] = x < w / 2 ? 255 : 0, p[3] = 0;
        }
    // At pixel aspect 2 the picture is 128 wide and loses 32 columns on each side, so column 0
    // shows source column 16 and column 63 shows 47.
    SKMFFramePacket packet{data.data(), data.size(), w, h, 4 * w, 2.0};
    auto image = med::kmfFrameImage(packet, 720, 16.0 / 9);
    ASSERT_TRUE(image);
    // The display width is an upper limit: a 64-wide frame is not enlarged to 720.
    EXPECT_EQ(image->GetSize(), wxSize(64, 36));
    EXPECT_EQ(image->GetRed(0, 10), 255);   // cut, still red
    EXPECT_EQ(image->GetBlue(63, 10), 255);  // cut, still blue
    EXPECT_EQ(image->GetRed(30, 10), 255);
    EXPECT_EQ(image->GetBlue(34, 10), 255);
    // Narrow pixels leave black bars beside the centred picture; an aspect of 0 counts as 1.
    packet.pixelAspect = 0.5;
    auto barred = med::kmfFrameImage(packet, 720, 16.0 / 9);
    ASSERT_TRUE(barred);
    // At 0.5 the picture is 32 wide between bars of 16 columns, so column 2 is bar and column 20
    // is picture.
    EXPECT_EQ(barred->GetRed(2, 10) + barred->GetBlue(2, 10), 0);
    EXPECT_EQ(barred->GetRed(20, 10), 255);
    packet.pixelAspect = 0;
    auto square = med::kmfFrameImage(packet, 720, 0);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->GetSize(), wxSize(64, 64));
}

TEST(KMFVideoFrames, StandInsAreBlackAndOpaque) {
    const wxImage black = med::kmfBlackImage(720, 405);
    EXPECT_EQ(black.GetSize(), wxSize(720, 405));
    EXPECT_EQ(black.GetRed(700, 400) + black.GetGreen(3, 3) + black.GetBlue(360, 200), 0);
    EXPECT_EQ(black.GetAlpha(719, 404), 255);
}

TEST(KMFVideoFrames, EveryFuzzSeedRunsClean) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(MED_FRAME_SEEDS)) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        med::fuzz::frameOne(bytes.data(), bytes.size());
        ++count;
    }
    // Without this an empty seed directory would pass.
    EXPECT_GE(count, 7);
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_kmfframes_test", g_root); }
