/*
 * Drives the wipe filter through its C interface and checks which input each output row or byte
 * came from. A fixture makes a record, sets duration and size, and fills two padded pictures with
 * patterns that cannot be confused; each test then opens the filter, hands over the inputs and
 * reads frames. The other tests cover refused calls with their messages, null records, size
 * changes between open and read, and pictures stored bottom-up.
 */
#include "vandrel/mfilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Two inputs of distinct pixels; the output tells which input each row came from.
struct Wipe {
    // Leaves the record unopened and without inputs, so a test can choose the order of those
    // calls. The default pad of 3 pixels makes the input stride 28 bytes against 16 in the output,
    // so mixing up the two strides shows.
    explicit Wipe(int w = 4, int h = 100, const char* duration = "2.0", int pad = 3)
        : width(w), height(h), stride((w + pad) * 4), in0(static_cast<size_t>(stride) * h, 0x00),
          in1(static_cast<size_t>(stride) * h, 0x11)
    {
        // An EXPECT, because gtest's ASSERT macros return from the function and cannot be used in
        // a constructor.
        EXPECT_EQ(mfilter_initInfoStore(&s), 0);
        mfilter_setParam(s, "duration", duration);
        mfilter_setParam(s, "width", std::to_string(w).c_str());
        mfilter_setParam(s, "height", std::to_string(h).c_str());
        for (int y = 0; y < h; ++y) {
            // Input 0 rows hold 0xA0 to 0xAF and input 1 rows 0x10 to 0x1F, so no row of one
            // equals a row of the other. Neighbouring rows differ too, which reveals a row copied
            // from the wrong place.
            std::memset(&in0[static_cast<size_t>(y) * stride], 0xA0 + y % 16, static_cast<size_t>(w) * 4);
            std::memset(&in1[static_cast<size_t>(y) * stride], 0x10 + y % 16, static_cast<size_t>(w) * 4);
        }
    }
    // Also runs when an ASSERT leaves a test early. The record goes before the vectors its input
    // pointers refer to.
    ~Wipe() { mfilter_releaseInfoStore(s); }
    int setInputs()
    {
        int a = mfilter_setInputImage(s, 0, 0, 0, width, height, in0.data(), stride);
        int b = mfilter_setInputImage(s, 1, 0, 0, width, height, in1.data(), stride);
        return a ? a : b;
    }
    // Rows of the output taken from input 1 (counted from the top), or -1 when a
    // row matches neither input.
    int rowsFromInput1(double t)
    {
        void* out = nullptr;
        int outStride = 0;
        // -2 tells a refused read apart from the -1 of a wrong row.
        if (mfilter_beginReadFrame(s, t, &out, &outStride) != 0) return -2;
        EXPECT_EQ(outStride, width * 4);
        auto* o = static_cast<const unsigned char*>(out);
        int ones = 0;
        for (int y = 0; y < height; ++y) {
            const unsigned char* row = o + static_cast<size_t>(y) * width * 4;
            bool from1 = std::memcmp(row, &in1[static_cast<size_t>(y) * stride], static_cast<size_t>(width) * 4) == 0;
            bool from0 = std::memcmp(row, &in0[static_cast<size_t>(y) * stride], static_cast<size_t>(width) * 4) == 0;
            // Counts only an unbroken run from the top. A row of input 1 below a row of input 0
            // fails both branches and gives -1.
            if (from1 && ones == y) ++ones;
            else if (!from0) return -1;
        }
        return ones;
    }
    MFilterInfoStore* s = nullptr;
    // stride must stay declared before in0 and in1: members are initialised in this order, and the
    // vectors take their size from it.
    int width, height, stride;
    std::vector<unsigned char> in0, in1;
};

TEST(Wipe, BoundaryRowFollowsTime)
{
    struct Case {
        const char* duration;
        double t;
        int rows;
    } cases[] = {
        {"2.0", 1.0, 50},    {"2.0", 0.999, 49}, {"2.0", 0.0, 0},       {"2.0", -0.5, 0},
        {"2.0", 2.0, 100},   {"2.0", 7.0, 100},  {"-1", 1.0, 0},         // duration not set
        {"0", 0.0, 0},       {"0", 1.0, 0},      {"0", -1.0, 0},         // a duration of 0
        {"1e-300", 1.0, 0},                                              // beyond the 32-bit range
        {" +2.0", 1.0, 50},  {"2,5", 1.0, 50},                           // read as 2 whatever the locale
    };
    for (const auto& c : cases) {
        Wipe w(4, 100, c.duration);
        ASSERT_EQ(mfilter_open(w.s), 0);
        ASSERT_EQ(w.setInputs(), 0);
        // For example, 0.999 / 2 * 100 is 49.95 and gives 49 rows, while 7 / 2 * 100 is 350 and is
        // held to 100.
        EXPECT_EQ(w.rowsFromInput1(c.t), c.rows) << "duration " << c.duration << " t " << c.t;
        EXPECT_EQ(mfilter_endReadFrame(w.s), 0);
        EXPECT_EQ(mfilter_nextFrame(w.s), 0);
    }
}

// Rows of every length a copy moves in blocks and in a remainder: each output byte is the byte of its
// input at its place.
TEST(Wipe, EveryByteOfLongAndOddRowsIsCopied)
{
    // In bytes these rows are 60, 64, 68, 132 and 7680: less than one 64-byte block, exactly one,
    // one and 4 bytes over, two and 4 over, and 120 whole blocks.
    for (int width : {15, 16, 17, 33, 1920}) {
        const int height = 6, pad = 5;
        Wipe w(width, height, "1.0", pad);
        // Overwrites the fixture's row patterns, padding included. At any offset the two bytes
        // differ, since 7i + 1 and 13i + 2 are 6i + 1 apart, which is odd and so never a multiple
        // of 256.
        for (size_t i = 0; i < w.in0.size(); ++i) {
            w.in0[i] = static_cast<unsigned char>(i * 7 + 1);
            w.in1[i] = static_cast<unsigned char>(i * 13 + 2);
        }
        ASSERT_EQ(mfilter_open(w.s), 0);
        ASSERT_EQ(w.setInputs(), 0);
        void* out = nullptr;
        int stride = 0;
        // Half of the duration over 6 rows puts the boundary at row 3, matching height / 2 below.
        ASSERT_EQ(mfilter_beginReadFrame(w.s, 0.5, &out, &stride), 0);
        const auto* o = static_cast<const unsigned char*>(out);
        // Mismatches are counted and checked once per width, so a failure prints one line and not
        // thousands.
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            const std::vector<unsigned char>& in = y < height / 2 ? w.in1 : w.in0;
            for (int x = 0; x < width * 4; ++x)
                wrong += o[static_cast<size_t>(y) * width * 4 + x] != in[static_cast<size_t>(y) * w.stride + x];
        }
        EXPECT_EQ(wrong, 0) << "width " << width;
    }
}

TEST(Wipe, InputChecksInTheirOrder)
{
    Wipe w(4, 10);
    ASSERT_EQ(mfilter_open(w.s), 0);
    unsigned char px[4] = {};
    // Some cases break two rules at once to pin which is reported: index 2 also has a wrong size,
    // and the 5 x 10 picture is also null.
    struct Case {
        int index, width, height;
        const void* pixels;
        const char* message;
    } cases[] = {
        {2, 9, 9, px, "vandrel: index can only be 0 or 1 for this filter"},
        {-1, 4, 10, px, "vandrel: index can only be 0 or 1 for this filter"},
        {0, 5, 10, nullptr, "vandrel: input image has other dimensions than previous settings"},
        {1, 4, 10, nullptr, "vandrel: input image is NULL"},
    };
    for (const auto& c : cases) {
        // The 4 bytes of px are enough, because each of these calls is refused before a pixel is
        // read.
        EXPECT_EQ(mfilter_setInputImage(w.s, c.index, 0, 0, c.width, c.height, c.pixels, 16), -1);
        EXPECT_STREQ(mfilter_getLastError(w.s), c.message);
    }
    // A missing input is an error, not a read of a null pointer.
    ASSERT_EQ(mfilter_setInputImage(w.s, 0, 0, 0, 4, 10, w.in0.data(), w.stride), 0);
    void* out = nullptr;
    int stride = 0;
    EXPECT_EQ(mfilter_beginReadFrame(w.s, 0.5, &out, &stride), -1);
    EXPECT_STREQ(mfilter_getLastError(w.s), "vandrel: input image is NULL");
}

TEST(Wipe, OpenNeedsASizeAndTheRecordCanBeNull)
{
    MFilterInfoStore* s = nullptr;
    ASSERT_EQ(mfilter_initInfoStore(&s), 0);
    ASSERT_TRUE(s);
    EXPECT_STREQ(mfilter_getLastError(s), "");
    // An unknown name counts as success and changes nothing.
    EXPECT_EQ(mfilter_setParam(s, "colour", "red"), 0);
    EXPECT_EQ(mfilter_setParam(s, "width", "abc"), 0);  // malformed: 0
    // Width is now 0 but height is still -1, so the size is incomplete.
    EXPECT_EQ(mfilter_open(s), -1);
    EXPECT_STREQ(mfilter_getLastError(s), "vandrel: image width and height have not been set before open");
    EXPECT_EQ(mfilter_setParam(s, "height", "0"), 0);
    EXPECT_EQ(mfilter_open(s), 0);  // 0 x 0 is a size
    EXPECT_EQ(mfilter_setParam(s, "width", "2147483647"), 0);
    EXPECT_EQ(mfilter_setParam(s, "height", "2147483647"), 0);
    EXPECT_EQ(mfilter_open(s), -1);  // the size computation would overflow
    EXPECT_STREQ(mfilter_getLastError(s), "vandrel: image width and height are too large");
    EXPECT_EQ(mfilter_releaseInfoStore(s), 0);

    void* out = nullptr;
    int stride = 0;
    // A null record is refused before the output pointers are written, so out keeps its null.
    EXPECT_EQ(mfilter_beginReadFrame(nullptr, 1.0, &out, &stride), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(mfilter_getInputCount(nullptr), 2);
    EXPECT_EQ(mfilter_endReadFrame(nullptr), 0);
    EXPECT_EQ(mfilter_nextFrame(nullptr), 0);
    EXPECT_EQ(mfilter_open(nullptr), -1);
    EXPECT_EQ(mfilter_setParam(nullptr, "width", "1"), -1);
    // The address of stride merely serves as a non-null picture; it is not read.
    EXPECT_EQ(mfilter_setInputImage(nullptr, 0, 0, 0, 1, 1, &stride, 4), -1);
    EXPECT_EQ(mfilter_releaseInfoStore(nullptr), -1);
    EXPECT_TRUE(mfilter_getLastError(nullptr));
    EXPECT_EQ(mfilter_initInfoStore(nullptr), -1);
}

TEST(Wipe, SizeChangeAfterOpenIsRefusedUntilOpenedAgain)
{
    Wipe w(4, 10);
    ASSERT_EQ(mfilter_open(w.s), 0);
    ASSERT_EQ(w.setInputs(), 0);
    // 1.0 of 2.0 seconds over 10 rows gives 5.
    EXPECT_EQ(w.rowsFromInput1(1.0), 5);

    // Bigger pictures after open: the old buffer must not be written with them.
    Wipe big(64, 80);
    mfilter_setParam(w.s, "width", "64");
    mfilter_setParam(w.s, "height", "80");
    // Accepted although the buffer is still 4 x 10, because inputs are checked against the newly
    // set size. The read is what must refuse.
    EXPECT_EQ(mfilter_setInputImage(w.s, 0, 0, 0, 64, 80, big.in0.data(), big.stride), 0);
    EXPECT_EQ(mfilter_setInputImage(w.s, 1, 0, 0, 64, 80, big.in1.data(), big.stride), 0);
    void* out = nullptr;
    int stride = 0;
    EXPECT_EQ(mfilter_beginReadFrame(w.s, 1.0, &out, &stride), -1);
    EXPECT_STREQ(mfilter_getLastError(w.s), "vandrel: image width and height have changed since open");
    ASSERT_EQ(mfilter_open(w.s), 0);  // makes a buffer of the new size
    // The inputs were set after the size change, so opening again keeps them and no new setInputs
    // is needed.
    ASSERT_EQ(mfilter_beginReadFrame(w.s, 1.0, &out, &stride), 0);
    EXPECT_EQ(stride, 64 * 4);
    auto* o = static_cast<const unsigned char*>(out);
    // The boundary is at row 40 of 80, so row 39 is the last from input 1. A packed row has 64 * 4
    // = 256 bytes.
    EXPECT_EQ(std::memcmp(o + 39 * 256, &big.in1[39 * static_cast<size_t>(big.stride)], 256), 0);
    EXPECT_EQ(std::memcmp(o + 79 * 256, &big.in0[79 * static_cast<size_t>(big.stride)], 256), 0);

    // A size change drops inputs that were checked against the old size.
    mfilter_setParam(w.s, "height", "10");
    // Opening succeeds without inputs; their absence is reported by the read.
    ASSERT_EQ(mfilter_open(w.s), 0);
    EXPECT_EQ(mfilter_beginReadFrame(w.s, 1.0, &out, &stride), -1);
    EXPECT_STREQ(mfilter_getLastError(w.s), "vandrel: input image is NULL");
}

TEST(Wipe, NegativeStridesReadBottomUpPictures)
{
    Wipe w(2, 4, "1.0", 0);
    ASSERT_EQ(mfilter_open(w.s), 0);
    // Row 3 of 4, at byte 24 with a stride of 8. It is passed as the top row, and the negative
    // stride then walks back to row 0.
    const unsigned char* last0 = &w.in0[3 * static_cast<size_t>(w.stride)];
    const unsigned char* last1 = &w.in1[3 * static_cast<size_t>(w.stride)];
    ASSERT_EQ(mfilter_setInputImage(w.s, 0, 0, 0, 2, 4, last0, -w.stride), 0);
    ASSERT_EQ(mfilter_setInputImage(w.s, 1, 0, 0, 2, 4, last1, -w.stride), 0);
    void* out = nullptr;
    int stride = 0;
    ASSERT_EQ(mfilter_beginReadFrame(w.s, 0.5, &out, &stride), 0);
    auto* o = static_cast<const unsigned char*>(out);
    EXPECT_EQ(o[0], w.in1[3 * static_cast<size_t>(w.stride)]);   // row 0 = input 1's last row
    EXPECT_EQ(o[3 * 8], w.in0[0]);                               // row 3 = input 0's first row
}

}  // namespace
