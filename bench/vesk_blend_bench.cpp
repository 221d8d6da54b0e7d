// blendScanRows on 1920x1080 BGRA beside pixman's OVER (a8r8g8b8 source, constant a8 mask) on the same
// buffers, and the copy path beside memcpy.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

#include "vesk/gui/DrawHelpers.h"
#include "vesk/gui/RGBAImage.h"

using namespace vesk;
using namespace vesk::gui;

namespace {
// A packed row is kWidth * 4 = 7680 bytes, the step that the blend, pixman and memcpy rows use for
// the destination.
constexpr int32_t kWidth = 1920, kHeight = 1080;

// A picture with smooth colours and mostly opaque pixels, some soft edges and holes, like a photo with a
// cut-out; the same for both contenders.
P<CRGBAImage> makeSource() {
    auto image = create<CRGBAImage>(CImageSize{kWidth, kHeight}, formatBGRA32());
    // The fixed seed gives the same sequence of numbers on every call, so rows that build their
    // own copy still work on equal pixels.
    std::mt19937 random(3);
    for (int32_t y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image->getFirstRow() + intptr_t(y) * image->getStride());
        for (int32_t x = 0; x < kWidth; ++x) {
            // Tiles of 64 pixels whose column and row numbers add up to a multiple of 5 get random
            // alpha. At x = 320, y = 0 the sum is 5 + 0, so the pixel is soft.
            uint32_t alpha = (x / 64 + y / 64) % 5 == 0 ? random() % 256 : 255;
            // This test comes second so that holes win over soft tiles: at x = 0, y = 0 both
            // conditions hold and alpha ends as 0.
            if ((x / 128 + y / 128) % 7 == 0) alpha = 0;
            // Red rises with x and green with y, from 0 to 254 (x = 960 gives 127), while the low
            // byte is noise.
            row[x] = (alpha << 24) | ((x * 255 / kWidth) << 16) | ((y * 255 / kHeight) << 8) | (random() % 256);
        }
    }
    return image;
}

// With opaque set, alpha is forced to 255 and only the colour bits are random; otherwise all 32
// bits are.
std::vector<uint32_t> makeDestination(bool opaque) {
    std::vector<uint32_t> d(size_t(kWidth) * kHeight);
    std::mt19937 random(5);
    for (auto& p : d) p = opaque ? (0xFF000000u | (random() & 0xFFFFFF)) : random();
    return d;
}

// The opaque flag both shapes the destination and is passed to blendScanRows, so the promise and
// the pixels agree. The destination is not reset between iterations: each one after the first
// works on the result of the one before.
void runBlend(benchmark::State& state, double opacity, bool opaque, bool copy) {
    auto source = makeSource();
    std::vector<uint32_t> destination = makeDestination(opaque);
    for (auto _ : state) {
        // The scan is made anew inside the loop, so its cost is part of the measured time.
        P<IImageScan> scan = source->getScan(formatBGRA32());
        blendScanRows(reinterpret_cast<uint8_t*>(destination.data()), kWidth * 4, scan.get(), 0, kWidth, kHeight,
                      opacity, opaque, copy);
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void runPixman(benchmark::State& state, double opacity) {
    auto source = makeSource();
    std::vector<uint32_t> destination = makeDestination(true);
    // Pixman works directly on the memory it is given here, so source and destination must outlive
    // these images.
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                                   reinterpret_cast<uint32_t*>(source->getFirstRow()), kWidth * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, destination.data(), kWidth * 4);
    // The alpha is 16 bits wide and the cast truncates: 0.5 gives 32767, 1.0 gives 65535.
    const pixman_color_t maskColour{0, 0, 0, uint16_t(opacity * 65535)};
    pixman_image_t* mask = pixman_image_create_solid_fill(&maskColour);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(destination.data());
    }
    pixman_image_unref(mask);
    pixman_image_unref(dst);
    pixman_image_unref(src);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_blendScanRows_Opacity1(benchmark::State& s) { runBlend(s, 1.0, true, false); }
void BM_blendScanRows_Half_OntoOpaque(benchmark::State& s) { runBlend(s, 0.5, true, false); }
void BM_blendScanRows_Half_OntoAlpha(benchmark::State& s) { runBlend(s, 0.5, false, false); }
void BM_blendScanRows_Copy(benchmark::State& s) { runBlend(s, 1.0, true, true); }
void BM_pixman_Over_Mask1(benchmark::State& s) { runPixman(s, 1.0); }
void BM_pixman_Over_MaskHalf(benchmark::State& s) { runPixman(s, 0.5); }

void BM_memcpy(benchmark::State& state) {
    auto source = makeSource();
    std::vector<uint32_t> destination = makeDestination(true);
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y)
            std::memcpy(destination.data() + size_t(y) * kWidth, source->getFirstRow() + intptr_t(y) * kWidth * 4,
                        size_t(kWidth) * 4);
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK(BM_blendScanRows_Opacity1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_pixman_Over_Mask1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_blendScanRows_Half_OntoOpaque)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_blendScanRows_Half_OntoAlpha)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_pixman_Over_MaskHalf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_blendScanRows_Copy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_memcpy)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
