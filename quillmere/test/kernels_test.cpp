// The SSE2 and AVX2 kernels give the bytes of their plain twins, on random rows and the edge weights.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/Kernels.h"

using namespace quillmere::core;

namespace {

// Every form this processor runs besides the plain one.
std::vector<const kernels::Set*> fastSets() {
    std::vector<const kernels::Set*> sets;
    for (const kernels::Set* set : {kernels::sse2(), kernels::avx2()})
        if (set) sets.push_back(set);
    return sets;
}

}  // namespace

TEST(KernelsTest, WarpRowMatchesThePlainFormOnEveryWeight) {
    std::mt19937 random(7);
    const int width = 257;
    std::vector<uint8_t> row0(width * 4), row1(width * 4);
    for (auto& b : row0) b = uint8_t(random());
    for (auto& b : row1) b = uint8_t(random());
    // Opaque extremes too: 0 and 255 next to each other.
    row0[0] = 0, row0[4] = 255, row1[0] = 255, row1[4] = 0;
    std::vector<int32_t> cols(width - 1);
    std::vector<uint16_t> wx(width - 1);
    for (int i = 0; i < width - 1; ++i) cols[size_t(i)] = int32_t(random() % (width - 1)), wx[size_t(i)] = uint16_t(i % 257);
    cols[0] = 0;
    for (const kernels::Set* set : fastSets())
        for (int wy : {0, 1, 128, 255, 256})
            for (int count : {width - 1, width - 2, 1}) {
                std::vector<uint8_t> a(size_t(count) * 4), b(a.size());
                kernels::plain().warpRow(row0.data(), row1.data(), cols.data(), wx.data(), wy, a.data(), count);
                set->warpRow(row0.data(), row1.data(), cols.data(), wx.data(), wy, b.data(), count);
                EXPECT_EQ(a, b) << "wy " << wy << ", " << count << " pixels with " << set->name;
            }
    // Weight 0 is the left texel exactly, 256 the right one.
    uint8_t out[4];
    const int32_t col = 0;
    const uint16_t zero = 0, full = 256;
    kernels::best().warpRow(row0.data(), row1.data(), &col, &zero, 0, out, 1);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>(row0.begin(), row0.begin() + 4));
    kernels::best().warpRow(row0.data(), row1.data(), &col, &full, 256, out, 1);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>(row1.begin() + 4, row1.begin() + 8));
}

// A row's horizontal pass and the blend of two such rows give warpRow's bytes, in every form, on
// counts around the four-pixel steps of the vector loops.
TEST(KernelsTest, SpanAndBlendGiveTheWarpRowBytes) {
    std::mt19937 random(13);
    const int width = 263;
    std::vector<uint8_t> row0(width * 4), row1(width * 4);
    for (auto& b : row0) b = uint8_t(random());
    for (auto& b : row1) b = uint8_t(random());
    row0[0] = 0, row0[4] = 255, row1[0] = 255, row1[4] = 0;
    std::vector<int32_t> cols(width - 1);
    std::vector<uint16_t> wx(width - 1);
    for (int i = 0; i < width - 1; ++i) cols[size_t(i)] = int32_t(random() % (width - 1)), wx[size_t(i)] = uint16_t((i * 7) % 257);
    wx[0] = 0, wx[1] = 256, cols[1] = width - 2;
    std::vector<uint32_t> weights(wx.size());
    for (size_t i = 0; i < wx.size(); ++i) weights[i] = kernels::spanWeight(wx[i]);
    std::vector<const kernels::Set*> sets = fastSets();
    sets.push_back(&kernels::plain());
    for (const kernels::Set* set : sets)
        for (int wy : {0, 1, 127, 128, 255, 256})
            for (int count : {width - 1, width - 2, width - 3, width - 4, 5, 4, 3, 1}) {
                std::vector<uint8_t> expected(size_t(count) * 4), upper(expected.size()), lower(expected.size()), out(expected.size());
                kernels::plain().warpRow(row0.data(), row1.data(), cols.data(), wx.data(), wy, expected.data(), count);
                set->spanRow(row0.data(), cols.data(), weights.data(), upper.data(), count);
                set->spanRow(row1.data(), cols.data(), weights.data(), lower.data(), count);
                set->blendRows(upper.data(), lower.data(), wy, out.data(), count * 4);
                EXPECT_EQ(expected, out) << "wy " << wy << ", " << count << " pixels with " << set->name;
            }
}

TEST(KernelsTest, OverMatchesThePlainFormForEveryAlpha) {
    std::mt19937 random(11);
    const int count = 256 * 3 + 1;  // odd: the last pixel goes the plain way
    std::vector<uint8_t> top(size_t(count) * 4), bottom(top.size());
    for (int i = 0; i < count; ++i) {
        const uint8_t alpha = uint8_t(i % 256);
        for (int c = 0; c < 3; ++c) top[size_t(i) * 4 + c] = uint8_t(random() % (alpha + 1));  // premultiplied
        top[size_t(i) * 4 + 3] = alpha;
    }
    for (auto& b : bottom) b = uint8_t(random());
    std::vector<uint8_t> a = bottom;
    kernels::plain().over(top.data(), a.data(), count);
    for (const kernels::Set* set : fastSets())
        for (int n : {count, count - 1, count - 2, 3}) {
            std::vector<uint8_t> expected = bottom, b = bottom;
            kernels::plain().over(top.data(), expected.data(), n);
            set->over(top.data(), b.data(), n);
            EXPECT_EQ(expected, b) << n << " pixels with " << set->name;
        }
    // An opaque top replaces, a clear one keeps.
    EXPECT_EQ(a[255 * 4], top[255 * 4]);
    EXPECT_EQ(a[1], bottom[1]);
}

// Each output pixel is the rounded mean of its four texels, computed here one channel at a time; the
// extremes (all 255, sums that round up, 0) and counts around the four-pixel step.
TEST(KernelsTest, HalveRowGivesTheRoundedMeanOfFourTexels) {
    std::mt19937 random(17);
    const int width = 2 * 37 + 1;  // odd: the last source column is left out, as in a picture of odd width
    std::vector<uint8_t> top(size_t(width) * 4), bottom(top.size());
    for (auto& b : top) b = uint8_t(random());
    for (auto& b : bottom) b = uint8_t(random());
    for (int c = 0; c < 8; ++c) top[size_t(c)] = bottom[size_t(c)] = 255;  // pixel 0: 255 from 4 x 255
    // Pixel 1: channels 0 and 1 from 1, 1, 0, 0 (the mean 0.5 rounds up to 1), channels 2 and 3 from
    // 0, 1, 0, 0 (0.25 rounds down to 0).
    const uint8_t roundUp[4] = {1, 1, 0, 0};
    for (int c = 0; c < 4; ++c) top[8 + size_t(c)] = roundUp[c], top[12 + size_t(c)] = 1, bottom[8 + size_t(c)] = 0,
                                bottom[12 + size_t(c)] = 0;
    std::vector<const kernels::Set*> sets = fastSets();
    sets.push_back(&kernels::plain());
    for (const kernels::Set* set : sets)
        for (int count : {width / 2, width / 2 - 1, width / 2 - 2, width / 2 - 3, 8, 5, 4, 3, 1, 0}) {
            std::vector<uint8_t> expected(size_t(count) * 4 + 4, 0xA5), out(expected.size(), 0xA5);
            for (int i = 0; i < count; ++i)
                for (int c = 0; c < 4; ++c) {
                    const size_t l = size_t(2 * i) * 4 + size_t(c), r = l + 4;
                    expected[size_t(i) * 4 + size_t(c)] = uint8_t((top[l] + top[r] + bottom[l] + bottom[r] + 2) / 4);
                }
            set->halveRow(top.data(), bottom.data(), out.data(), count);
            EXPECT_EQ(expected, out) << count << " pixels with " << set->name;  // and nothing past them
        }
    std::vector<uint8_t> out(8);
    kernels::best().halveRow(top.data(), bottom.data(), out.data(), 2);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[4], 1);
    EXPECT_EQ(out[6], 0);
}

// One pixel short of opaque anywhere (every alpha place in a 16-byte step, every run of 64 pixels and the
// pixels after the last whole run) makes the layer not opaque; colour bytes of 0 do not.
TEST(KernelsTest, AllOpaqueFindsTheOnePixelThatIsNot) {
    std::mt19937 random(19);
    for (size_t pixels : {0, 1, 63, 64, 65, 70 * 16, 130}) {
        std::vector<uint8_t> layer(pixels * 4);
        for (size_t i = 0; i < layer.size(); ++i) layer[i] = i % 4 == 3 ? 255 : uint8_t(random() % 2 ? 0 : random());
        EXPECT_TRUE(kernels::allOpaque(layer.data(), layer.size())) << pixels << " opaque pixels";
        for (size_t p = 0; p < pixels; ++p)
            for (uint8_t alpha : {uint8_t(0), uint8_t(127), uint8_t(254)}) {
                layer[p * 4 + 3] = alpha;
                EXPECT_FALSE(kernels::allOpaque(layer.data(), layer.size())) << "pixel " << p << " of " << pixels
                                                                             << " with alpha " << int(alpha);
                layer[p * 4 + 3] = 255;
            }
    }
}

TEST(KernelsTest, TheFastestFormIsChosen) {
    const kernels::Set* expected = kernels::avx2() ? kernels::avx2() : kernels::sse2() ? kernels::sse2() : &kernels::plain();
    EXPECT_STREQ(kernels::best().name, expected->name);
    if (!kernels::avx2()) GTEST_SKIP() << "this processor has no AVX2: only the SSE2 form was compared";
}
