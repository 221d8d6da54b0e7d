/*
 * Checks the conversions between 4:2:0 YUV, YUY2, HSV and 4-byte RGB pixels stored as blue, green,
 * red, alpha. Known colours pin the fixed-point results, a plain per-pixel formula written out in
 * the test checks which samples belong to which pixel, and each available vector kernel set must
 * match the scalar one byte for byte. The kc functions are called without naming a kernel set,
 * while the functions ending in With take one, which is how two paths can run on the same input.
 * Buffers filled in advance show writes that land where they should not. The random generators
 * have fixed seeds, so a failing picture comes back on the next run.
 */
#include "kmf2/common/ColourConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kmf2/common/ColourKernels.h"

namespace kc = kmf2::common;
namespace colour = kmf2::common::colour;
using Bytes = std::vector<uint8_t>;

namespace {

// Keeps the low eight bits of each draw. The bytes depend on the seed and on all earlier draws, so
// adding a call in a test changes the pictures after it.
Bytes randomBytes(size_t n, std::mt19937& rng) {
    Bytes b(n);
    for (auto& v : b) v = static_cast<uint8_t>(rng());
    return b;
}

// Bytes read from one chroma plane. Both halves round down: 5x7 needs 2 * 3 = 6, and a picture one
// pixel wide or high needs none.
size_t planarChromaRead(int w, int h) { return size_t(w / 2) * size_t(h / 2); }
size_t interleavedChromaRead(int w, int h) { return size_t(w) * size_t(h / 2); }
// Bytes written to one chroma plane. An odd height adds a tail of w / 4 bytes after the last full
// row, so 5x7 takes 6 + 1 = 7.
size_t planarChromaWrite(int w, int h) {
    return planarChromaRead(w, h) + ((h & 1) ? size_t(w / 4) : 0);
}
// The same for interleaved chroma, where the tail is w / 2 bytes: 5x7 takes 5 * 3 + 2 = 17.
size_t interleavedChromaWrite(int w, int h) {
    return interleavedChromaRead(w, h) + ((h & 1) ? size_t(w / 2) : 0);
}

// Address of pixel (x, y). The product is formed in size_t, and rows follow each other without
// padding.
const uint8_t* px(const Bytes& rgb, int w, int x, int y) { return &rgb[(size_t(y) * w + x) * 4]; }

// Collects the vector kernel sets that can be had here. A path for which kernelSet gives null is
// left out, so the list can be empty.
std::vector<const colour::SKernelSet*> vectorPaths() {
    std::vector<const colour::SKernelSet*> out;
    for (auto p : {colour::EPath::Sse2, colour::EPath::Avx2})
        if (const auto* k = colour::kernelSet(p)) out.push_back(k);
    return out;
}

struct SSize {
    int w, h;
};
// Odd and even sizes, sizes below and above one vector step, 1-pixel pictures.
const SSize kSizes[] = {{1, 1},  {1, 2},  {2, 1},   {2, 2},   {3, 1},   {1, 5},   {3, 3},
                        {4, 3},  {5, 7},  {6, 3},   {7, 2},   {16, 2},  {17, 9},  {31, 5},
                        {32, 4}, {33, 3}, {48, 6},  {63, 11}, {64, 64}, {65, 3},  {66, 2},
                        {94, 7}, {127, 66}, {130, 5}, {255, 3}, {1920, 4}};

}  // namespace

// Published values that the fixed-point tables must reproduce.
TEST(ColourConversionKnownValues, Yuy2BlackAndWhite) {
    // Four bytes hold two pixels in the order Y, U, Y, V. Luma 16 is black, 235 is white, and
    // chroma 128 means no colour.
    const uint8_t black[4] = {16, 128, 16, 128}, white[4] = {235, 128, 235, 128};
    for (auto [src, expect] : {std::pair{black, 0}, std::pair{white, 255}}) {
        uint8_t rgb[8];
        kc::yuy2ToRgb(2, 1, src, rgb);
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(rgb[4 * p + 0], expect);
            EXPECT_EQ(rgb[4 * p + 1], expect);
            EXPECT_EQ(rgb[4 * p + 2], expect);
            EXPECT_EQ(rgb[4 * p + 3], 255);
        }
    }
}

TEST(ColourConversionKnownValues, Yv12LumaExtremesHaveNoRoundingTerm) {
    // White ends at 254 here, not at 255 as in the YUY2 test. The shift by 13 drops the fraction,
    // so a product just under 255 * 8192 = 2088960 falls to 254.
    for (auto [luma, expect] : {std::pair{16, 0}, std::pair{235, 254}}) {
        const uint8_t y[4] = {uint8_t(luma), uint8_t(luma), uint8_t(luma), uint8_t(luma)};
        const uint8_t u = 128, v = 128;
        uint8_t rgb[16];
        ASSERT_TRUE(kc::yv12ToRgb(2, 2, y, &u, &v, rgb));
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(rgb[4 * p + 0], expect) << luma;
            EXPECT_EQ(rgb[4 * p + 1], expect) << luma;
            EXPECT_EQ(rgb[4 * p + 2], expect) << luma;
            EXPECT_EQ(rgb[4 * p + 3], 255);
        }
    }
}

TEST(ColourConversionKnownValues, RgbToNv12WhiteAndBlack) {
    for (auto [level, luma] : {std::pair{255, 235}, std::pair{0, 16}}) {
        uint8_t rgb[16];
        // Sets the alpha bytes to the level as well; the expected luma is the same whatever they
        // hold.
        std::memset(rgb, level, sizeof rgb);
        uint8_t y[4], uv[2];
        ASSERT_TRUE(kc::rgbToNv12(2, 2, rgb, y, uv));
        for (uint8_t s : y) EXPECT_EQ(s, luma);
        // Grey levels carry no colour, so both chroma bytes sit at the centre, 128.
        EXPECT_EQ(uv[0], 128);
        EXPECT_EQ(uv[1], 128);
    }
}

TEST(ColourConversionKnownValues, SaturatedPrimaries) {
    // Pure red through BT.601: U at its floor, V capped at 240.
    const uint8_t red[16] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    uint8_t y[4], u, v;
    ASSERT_TRUE(kc::rgbToYuv420Planar(2, 2, red, y, &u, &v));
    // 540672 is 16.5 * 32768, the black offset of 16 plus half a step for rounding. Red gives
    // 2686752 >> 15 = 81.
    EXPECT_EQ(y[0], (8416 * 255 + 540672) >> 15);
    // 4210688 is 128.5 * 32768, the chroma centre plus half a step. Red gives 2972408 >> 15 = 90.
    EXPECT_EQ(u, (-4856 * 255 + 4210688) >> 15);
    EXPECT_EQ(v, 240);
    // Code 1 pushes red's V above 255 before the cap.
    ASSERT_TRUE(kc::rgbToYuv420(2, 2, red, y, &u, &v, false, 1));
    // The cap has to come before the value is stored in a byte, or 256 would wrap to 0.
    EXPECT_EQ(v, 240);
}

// Independent per-pixel formula for even sizes: catches plane order, strides and walk.
TEST(ColourConversionWalk, MatchesPerPixelFormulaOnEvenPictures) {
    std::mt19937 rng(7);
    const int w = 10, h = 6;
    // 60 luma samples and two chroma planes of 5 x 3 = 15 samples, one for each 2x2 block.
    const Bytes y = randomBytes(w * h, rng), u = randomBytes(w * h / 4, rng),
                v = randomBytes(w * h / 4, rng);
    Bytes uv(w * h / 2);
    // U comes first in each pair. Both layouts then hold the same chroma, so the planar and the
    // interleaved call must give identical pictures.
    for (int i = 0; i < w * h / 4; ++i) uv[2 * i] = u[i], uv[2 * i + 1] = v[i];
    for (int matrix : {0, 1, 2, 3}) {
        const auto& m = colour::yuvToRgbMatrix(matrix);
        Bytes planar(w * h * 4), packed(w * h * 4);
        ASSERT_TRUE(kc::yuv420ToRgb(w, h, y.data(), u.data(), v.data(), planar.data(), false,
                                    matrix));
        // Interleaved input has no third plane, so null is accepted there.
        ASSERT_TRUE(kc::yuv420ToRgb(w, h, y.data(), uv.data(), nullptr, packed.data(), true,
                                    matrix));
        EXPECT_EQ(planar, packed);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                // Index of the chroma sample shared by a 2x2 block: row 3, column 7 gives 1 * 5 +
                // 3 = 8.
                const int c = (row / 2) * (w / 2) + col / 2;
                const int l = m.yMul * (y[row * w + col] - m.yOff);
                const int du = u[c] - 128, dv = v[c] - 128;
                // Shifts first and clamps second. A negative sum stays negative through the shift
                // and ends at 0.
                const auto sat = [](int x) { return std::min(255, std::max(0, x >> 13)); };
                const uint8_t* p = px(planar, w, col, row);
                ASSERT_EQ(p[0], sat(l + m.uToB * du));
                ASSERT_EQ(p[1], sat(l + m.uToG * du + m.vToG * dv));
                ASSERT_EQ(p[2], sat(l + m.vToR * dv));
                ASSERT_EQ(p[3], 255);
            }
    }
    const Bytes rgb = randomBytes(w * h * 4, rng);
    Bytes ly(w * h), lu(w * h / 4), lv(w * h / 4);
    ASSERT_TRUE(kc::rgbToYuv420Planar(w, h, rgb.data(), ly.data(), lu.data(), lv.data()));
    const auto& m = colour::rgbToYuvMatrix(0);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const uint8_t* p = px(rgb, w, col, row);
            const int s = (m.yB * p[0] + m.yG * p[1] + m.yR * p[2] + m.yOff) >> 15;
            // Luma is capped at 235 but needs no lower clamp, because black already gives 16 from
            // the offset alone.
            ASSERT_EQ(ly[row * w + col], std::min(235, s));
        }
    for (int by = 0; by < h / 2; ++by)
        for (int bx = 0; bx < w / 2; ++bx) {
            // The four pixels of a block are averaged per channel before the matrix is applied,
            // and the average is cut, not rounded: 1, 1, 1, 0 gives 3 >> 2 = 0. Applying the
            // matrix to each pixel and averaging afterwards would give other bytes.
            int avg[3];
            for (int ch = 0; ch < 3; ++ch)
                avg[ch] = (px(rgb, w, 2 * bx, 2 * by)[ch] + px(rgb, w, 2 * bx + 1, 2 * by)[ch] +
                           px(rgb, w, 2 * bx, 2 * by + 1)[ch] +
                           px(rgb, w, 2 * bx + 1, 2 * by + 1)[ch]) >> 2;
            const int uu = (m.uB * avg[0] + m.uG * avg[1] + m.uR * avg[2] + 4210688) >> 15;
            const int vv = (m.vB * avg[0] + m.vG * avg[1] + m.vR * avg[2] + 4210688) >> 15;
            // The chroma range is not symmetric: the top is capped at 240, while the bottom is
            // held only at 0.
            ASSERT_EQ(lu[by * (w / 2) + bx], std::min(240, std::max(0, uu)));
            ASSERT_EQ(lv[by * (w / 2) + bx], std::min(240, std::max(0, vv)));
        }
}

TEST(ColourConversionWalk, UnknownMatrixCodesMeanBt601) {
    std::mt19937 rng(3);
    const Bytes y = randomBytes(16, rng), u = randomBytes(4, rng), v = randomBytes(4, rng);
    Bytes a(64), b(64);
    // The codes lie on both sides of the known range 0 to 3. Each must give exactly the picture of
    // code 0.
    for (int code : {-1, 4, 99}) {
        ASSERT_TRUE(kc::yuv420ToRgb(4, 4, y.data(), u.data(), v.data(), a.data(), false, 0));
        ASSERT_TRUE(kc::yuv420ToRgb(4, 4, y.data(), u.data(), v.data(), b.data(), false, code));
        EXPECT_EQ(a, b) << code;
    }
}

// Odd sizes: the last row repeats the row above; the odd last column borrows the
// chroma to its left; one-pixel pictures get neutral chroma.
TEST(ColourConversionWalk, OddSizesToRgb) {
    std::mt19937 rng(11);
    // 5x3 has one chroma row of two samples, which serves luma rows 0 and 1. Row 2 has no chroma
    // of its own, so its random luma must not show in the output.
    const int w = 5, h = 3;
    const Bytes y = randomBytes(w * h, rng), u = randomBytes(planarChromaRead(w, h), rng),
                v = randomBytes(planarChromaRead(w, h), rng);
    Bytes rgb(w * h * 4, 0);
    ASSERT_TRUE(kc::yv12ToRgb(w, h, y.data(), u.data(), v.data(), rgb.data()));
    EXPECT_EQ(0, std::memcmp(px(rgb, w, 0, 2), px(rgb, w, 0, 1), w * 4));
    // Column 4 with luma equal to column 3 gives column 3's colour.
    Bytes y2 = y;
    // Column 4 would need chroma index 2, but the row ends at index 1, the sample of column 3.
    // With equal luma in both columns, equal pixels prove that this sample was used.
    y2[4] = y2[3];
    y2[w + 4] = y2[w + 3];
    ASSERT_TRUE(kc::yv12ToRgb(w, h, y2.data(), u.data(), v.data(), rgb.data()));
    EXPECT_EQ(0, std::memcmp(px(rgb, w, 4, 0), px(rgb, w, 3, 0), 4));
    EXPECT_EQ(0, std::memcmp(px(rgb, w, 4, 1), px(rgb, w, 3, 1), 4));

    // Each of these sizes has a side of one pixel, so the chroma planes hold no samples and may be
    // null. Luma 235 with neutral chroma gives 254, which is 0xfe.
    for (SSize s : {SSize{1, 1}, SSize{3, 1}, SSize{1, 4}}) {
        const Bytes ly(size_t(s.w) * s.h, 235);
        Bytes out(size_t(s.w) * s.h * 4, 0);
        ASSERT_TRUE(kc::yv12ToRgb(s.w, s.h, ly.data(), nullptr, nullptr, out.data()));
        for (size_t p = 0; p < out.size() / 4; ++p)
            EXPECT_EQ(std::string(out.begin() + 4 * p, out.begin() + 4 * p + 4),
                      std::string("\xfe\xfe\xfe\xff"));
    }
}

TEST(ColourConversionWalk, OddHeightToYuvStaysInsideThePicture) {
    std::mt19937 rng(5);
    for (bool interleaved : {false, true}) {
        // Even widths with odd heights. 8x1 is the special case that has no full chroma row.
        for (SSize s : {SSize{4, 3}, SSize{6, 5}, SSize{8, 1}, SSize{2, 3}}) {
            const int w = s.w, h = s.h;
            const Bytes rgb = randomBytes(size_t(w) * h * 4, rng);
            // One buffer laid out like a picture, followed by a guard.
            const size_t total = size_t(w) * h * 3 / 2, guard = 32;
            // 4x3 takes 18 bytes: 12 of luma and 6 of chroma. The 32 bytes after them must keep
            // the value 0xa5.
            Bytes buf(total + guard, 0xa5);
            uint8_t* luma = buf.data();
            uint8_t* c1 = buf.data() + w * h;
            // The second plane starts right after the first one and its tail: for 4x3 that is 12 /
            // 4 = 3 bytes, a row of 2 and a tail of 1.
            uint8_t* c2 = interleaved ? nullptr : c1 + w * h / 4;
            ASSERT_TRUE(kc::rgbToYuv420(w, h, rgb.data(), luma, c1, c2, interleaved, 0));
            for (size_t i = total; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xa5) << w << "x" << h;
            if (h > 1) {
                // An odd last row is a copy of the row above it, not a conversion of its own
                // pixels.
                EXPECT_EQ(0, std::memcmp(luma + (h - 1) * w, luma + (h - 2) * w, w));
                // The chroma area ends with the tail of its last row repeated.
                if (interleaved) {
                    const uint8_t* last = c1 + (h / 2 - 1) * w;
                    // For 4x3 the chroma row fills bytes 12 to 15 of the buffer, and its second
                    // half, 14 and 15, is repeated at 16 and 17.
                    EXPECT_EQ(0, std::memcmp(c1 + (h / 2) * w, last + w / 2, w / 2));
                } else {
                    for (uint8_t* plane : {c1, c2}) {
                        const uint8_t* last = plane + (h / 2 - 1) * (w / 2);
                        // For 6x5 the last chroma row of a plane is its bytes 3 to 5, and byte 5
                        // is repeated at byte 6.
                        EXPECT_EQ(0, std::memcmp(plane + (h / 2) * (w / 2),
                                                 last + w / 2 - w / 4, w / 4));
                    }
                }
            } else {
                // With a single row there is nothing above to copy, so its own pixels give the
                // luma.
                for (int i = 0; i < w; ++i) EXPECT_EQ(luma[i], colour::lumaOf(colour::rgbToYuvMatrix(0), &rgb[4 * i]));
                // No 2x2 block exists to average, so the tail is filled with neutral chroma.
                for (int i = 0; i < (interleaved ? w / 2 : w / 4); ++i) EXPECT_EQ(c1[i], 128);
            }
        }
    }
}

// Odd widths: each chroma row holds the blocks of its two luma rows and no more; the odd last column adds
// nothing, so the planes are those of the picture without it, and nothing lands after them.
TEST(ColourConversionWalk, OddWidthsKeepEachChromaRowToItsBlocks) {
    std::mt19937 rng(9);
    // The lambda builds the list in place, with the scalar kernels first, so this rule is checked
    // even where no vector path is available.
    for (const auto* k : [] {
             std::vector<const colour::SKernelSet*> all{&colour::scalarKernels()};
             for (const auto* v : vectorPaths()) all.push_back(v);
             return all;
         }()) {
        SCOPED_TRACE(k->name);
        for (SSize s : {SSize{5, 4}, SSize{7, 2}, SSize{9, 6}, SSize{17, 4}, SSize{33, 8}, SSize{65, 2}}) {
            const int w = s.w, h = s.h, even = w - 1;
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
            const Bytes rgb = randomBytes(size_t(w) * h * 4, rng);
            Bytes cut(size_t(even) * h * 4);
            // Copies each row without its last pixel. This has to go row by row, since dropping a
            // column moves the start of each later row.
            for (int y = 0; y < h; ++y) std::memcpy(&cut[size_t(y) * even * 4], &rgb[size_t(y) * w * 4], size_t(even) * 4);
            // Size of one chroma plane, 2 * 2 = 4 bytes for 5x4. V follows U directly, so a U row
            // that ran one block too long would disturb a neighbouring row or the V plane.
            const size_t quarter = size_t(w / 2) * (h / 2), guard = 32;
            Bytes luma(size_t(w) * h), planes(2 * quarter + guard, 0xa5);
            ASSERT_TRUE(colour::rgbToYuv420With(*k, w, h, rgb.data(), luma.data(), planes.data(),
                                                planes.data() + quarter, false, 0));
            Bytes evenLuma(size_t(even) * h), evenPlanes(2 * quarter, 0);
            ASSERT_TRUE(colour::rgbToYuv420With(*k, even, h, cut.data(), evenLuma.data(), evenPlanes.data(),
                                                evenPlanes.data() + quarter, false, 0));
            // Compares U and V together. The loop after it then checks that nothing was written
            // behind V.
            EXPECT_EQ(Bytes(planes.begin(), planes.begin() + 2 * quarter), evenPlanes);
            for (size_t i = 2 * quarter; i < planes.size(); ++i) ASSERT_EQ(planes[i], 0xa5) << i;
        }
    }
}

TEST(ColourConversionWalk, RejectsNegativeSizesAndMissingPlanes) {
    uint8_t buf[64] = {};
    EXPECT_FALSE(kc::yv12ToRgb(-2, 2, buf, buf, buf, buf));
    EXPECT_FALSE(kc::rgbToNv12(2, -2, buf, buf, buf));
    // A missing V plane is an error only when the layout is planar and the picture has chroma to
    // read.
    EXPECT_FALSE(kc::yv12ToRgb(2, 2, buf, buf, nullptr, buf));
    EXPECT_FALSE(kc::rgbToNv12(2, 2, buf, buf, nullptr));
    // An empty picture counts as success even with null planes, so a null check must not refuse
    // it.
    EXPECT_TRUE(kc::yv12ToRgb(0, 5, nullptr, nullptr, nullptr, nullptr));
    kc::yuy2ToRgb(-1, 4, buf, buf);  // nothing to do, nothing touched
}

// Every vector path must give the scalar path's bytes, including bytes it leaves alone.
TEST(ColourConversionPaths, VectorPathsMatchScalarOnRandomPictures) {
    const auto paths = vectorPaths();
    // Fails where no vector path is available; otherwise the test would pass without having
    // compared anything.
    ASSERT_FALSE(paths.empty());
    const auto& scalar = colour::scalarKernels();
    std::mt19937 rng(2024);
    for (const auto* k : paths) {
        SCOPED_TRACE(k->name);
        for (SSize s : kSizes) {
            const int w = s.w, h = s.h;
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
            const size_t n = size_t(w) * h;
            const Bytes y = randomBytes(n, rng);
            const Bytes pu = randomBytes(planarChromaRead(w, h), rng);
            const Bytes pv = randomBytes(planarChromaRead(w, h), rng);
            const Bytes uv = randomBytes(interleavedChromaRead(w, h), rng);
            const Bytes rgb = randomBytes(n * 4, rng);
            const Bytes yuy2 = randomBytes(n * 2, rng);
            // Both destinations start from the same random bytes. A byte that one path writes and
            // the other leaves alone then shows up as a difference, which a buffer of zeros could
            // hide.
            const Bytes fill = randomBytes(n * 4, rng);
            for (int matrix : {0, 1, 2, 3}) {
                for (bool il : {false, true}) {
                    Bytes a = fill, b = fill;
                    const uint8_t* c1 = il ? uv.data() : pu.data();
                    const uint8_t* c2 = il ? nullptr : pv.data();
                    ASSERT_TRUE(colour::yuv420ToRgbWith(scalar, w, h, y.data(), c1, c2, a.data(),
                                                        il, matrix));
                    ASSERT_TRUE(colour::yuv420ToRgbWith(*k, w, h, y.data(), c1, c2, b.data(), il,
                                                        matrix));
                    ASSERT_EQ(a, b) << "yuv420ToRgb matrix " << matrix << " interleaved " << il;

                    // Exact size of what is written, with the odd-height tail, so the buffers have
                    // no slack behind the chroma.
                    const size_t cn = il ? interleavedChromaWrite(w, h) : planarChromaWrite(w, h);
                    Bytes ya(fill.begin(), fill.begin() + n), yb = ya;
                    // In the interleaved case c2a and c2b are not passed on. They start out equal,
                    // so the comparison further down holds for both layouts.
                    Bytes c1a(fill.begin(), fill.begin() + cn), c1b = c1a, c2a = c1a, c2b = c1a;
                    ASSERT_TRUE(colour::rgbToYuv420With(scalar, w, h, rgb.data(), ya.data(),
                                                        c1a.data(), il ? nullptr : c2a.data(), il,
                                                        matrix));
                    ASSERT_TRUE(colour::rgbToYuv420With(*k, w, h, rgb.data(), yb.data(),
                                                        c1b.data(), il ? nullptr : c2b.data(), il,
                                                        matrix));
                    ASSERT_EQ(ya, yb) << "rgbToYuv420 luma matrix " << matrix << " il " << il;
                    ASSERT_EQ(c1a, c1b) << "rgbToYuv420 chroma matrix " << matrix << " il " << il;
                    ASSERT_EQ(c2a, c2b) << "rgbToYuv420 chroma matrix " << matrix;
                }
            }
            Bytes a = fill, b = fill;
            colour::yuy2ToRgbWith(scalar, w, h, yuy2.data(), a.data());
            colour::yuy2ToRgbWith(*k, w, h, yuy2.data(), b.data());
            ASSERT_EQ(a, b) << "yuy2ToRgb";
        }
    }
}

// Extreme samples drive every saturation branch of the vector arithmetic.
TEST(ColourConversionPaths, VectorPathsMatchScalarOnExtremes) {
    const auto& scalar = colour::scalarKernels();
    std::mt19937 rng(99);
    const int w = 96, h = 4;
    // Values at and beside the ends of the video range, 16, 235 and 240, the neutral 128 and the
    // byte limits. Uniform random bytes would seldom combine several of these in one pixel.
    const uint8_t levels[] = {0, 1, 15, 16, 17, 127, 128, 129, 235, 236, 239, 240, 241, 254, 255};
    auto pick = [&](size_t n) {
        Bytes b(n);
        // The elements are single bytes, so sizeof is also their number, 15.
        for (auto& v : b) v = levels[rng() % sizeof levels];
        return b;
    };
    for (const auto* k : vectorPaths()) {
        SCOPED_TRACE(k->name);
        for (int round = 0; round < 20; ++round) {
            const Bytes y = pick(w * h), u = pick(w * h / 4), v = pick(w * h / 4),
                        rgb = pick(w * h * 4);
            for (int matrix : {0, 1, 2, 3}) {
                Bytes a(w * h * 4), b(w * h * 4);
                colour::yuv420ToRgbWith(scalar, w, h, y.data(), u.data(), v.data(), a.data(),
                                        false, matrix);
                colour::yuv420ToRgbWith(*k, w, h, y.data(), u.data(), v.data(), b.data(), false,
                                        matrix);
                ASSERT_EQ(a, b);
                Bytes ya(w * h), yb(w * h), ca(w * h / 2), cb(w * h / 2);
                // Interleaved output: w * h / 2 bytes of chroma go into one buffer, and the second
                // plane is null.
                colour::rgbToYuv420With(scalar, w, h, rgb.data(), ya.data(), ca.data(), nullptr,
                                        true, matrix);
                colour::rgbToYuv420With(*k, w, h, rgb.data(), yb.data(), cb.data(), nullptr, true,
                                        matrix);
                ASSERT_EQ(ya, yb);
                ASSERT_EQ(ca, cb);
            }
            Bytes a(w * h * 4), b(w * h * 4);
            // Reuses the RGB bytes as YUY2 input. That needs 2 bytes per pixel, 768 in all, and
            // the buffer holds 1536.
            colour::yuy2ToRgbWith(scalar, w, h, rgb.data(), a.data());
            colour::yuy2ToRgbWith(*k, w, h, rgb.data(), b.data());
            ASSERT_EQ(a, b);
        }
    }
}

TEST(ColourConversionHsv, KnownColours) {
    double hh, s, v;
    ASSERT_TRUE(kc::rgbToHsv(0, 255, 0, hh, s, v));
    // Hue is a fraction of a full turn, so green at 120 degrees is 1/3 and blue at 240 degrees is
    // 2/3.
    EXPECT_DOUBLE_EQ(hh, 1.0 / 3);
    EXPECT_DOUBLE_EQ(s, 1);
    EXPECT_DOUBLE_EQ(v, 1);
    ASSERT_TRUE(kc::rgbToHsv(0, 0, 255, hh, s, v));
    EXPECT_DOUBLE_EQ(hh, 2.0 / 3);
    ASSERT_TRUE(kc::rgbToHsv(128, 128, 128, hh, s, v));
    // A grey has no hue, as its largest and smallest channels are equal. Hue and saturation must
    // then be exactly 0 and not the result of a division by zero.
    EXPECT_EQ(hh, 0);
    EXPECT_EQ(s, 0);
    EXPECT_DOUBLE_EQ(v, 128 / 255.0);

    uint8_t r, g, b;
    ASSERT_TRUE(kc::hsvToRgb(1.0 / 3, 1, 1, r, g, b));
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0, 255, 0}));
    ASSERT_TRUE(kc::hsvToRgb(0.5, 0, 0.5, r, g, b));
    // 0.5 * 255 = 127.5 is cut to 127, not rounded up.
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{127, 127, 127}));
    // Hue 1.0 is a full turn and must give the same colour as hue 0.0.
    for (double sat : {0.25, 1.0}) {
        uint8_t r1, g1, b1;
        kc::hsvToRgb(1.0, sat, 0.8, r, g, b);
        kc::hsvToRgb(0.0, sat, 0.8, r1, g1, b1);
        EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{r1, g1, b1}));
    }
    // Values outside 0..1 saturate rather than wrap.
    kc::hsvToRgb(0.2, 0.5, 2.0, r, g, b);
    // Hue 0.2 lies 0.2 into the second sixth of the circle, so red is 2.0 * (1 - 0.5 * 0.2) = 1.8,
    // or 459 in byte steps. Wrapping to a byte would leave 203.
    EXPECT_EQ(r, 255);
    // Hue is the exception to saturating: it is circular, so -0.25 equals 0.75.
    kc::hsvToRgb(-0.25, 1, 1, r, g, b);
    uint8_t r1, g1, b1;
    kc::hsvToRgb(0.75, 1, 1, r1, g1, b1);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{r1, g1, b1}));
}

// HSV to RGB truncates, so a round trip may lose at most one step per channel.
TEST(ColourConversionHsv, RoundTripsStayWithinOneStep) {
    // The steps 15, 17 and 5 all divide 255, so both ends of each channel are included. That makes
    // 18 * 16 * 52 = 14976 colours instead of 16.7 million.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 5) {
                double hh, s, v;
                kc::rgbToHsv(uint8_t(r), uint8_t(g), uint8_t(b), hh, s, v);
                ASSERT_GE(hh, 0);
                // The upper bound is inclusive, which fits hsvToRgb taking 1.0 as a full turn.
                ASSERT_LE(hh, 1);
                uint8_t r2, g2, b2;
                kc::hsvToRgb(hh, s, v, r2, g2, b2);
                ASSERT_LE(std::abs(r2 - r), 1) << r << "," << g << "," << b;
                ASSERT_LE(std::abs(g2 - g), 1) << r << "," << g << "," << b;
                ASSERT_LE(std::abs(b2 - b), 1) << r << "," << g << "," << b;
            }
    // Greys and the primaries come back exactly.
    for (auto c : {std::array<int, 3>{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0},
                   {0, 0, 255}, {51, 51, 51}}) {
        double hh, s, v;
        uint8_t r2, g2, b2;
        kc::rgbToHsv(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), hh, s, v);
        kc::hsvToRgb(hh, s, v, r2, g2, b2);
        // Widened to int so that the array has the type of the expected colour and all three
        // channels are compared at once.
        EXPECT_EQ((std::array<int, 3>{r2, g2, b2}), c);
    }
}
