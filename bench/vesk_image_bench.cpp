// Scaling a 1920x1080 BGRA32 picture to 1280x720: the foundation's three scaling modes and the scaling
// scan, each beside the closest libswscale filter (SWS_POINT, SWS_BILINEAR, SWS_AREA).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "vesk/gui/RGBAImage.h"
#include "vesk/gui/Scan.h"

using namespace vesk;
using namespace vesk::gui;

namespace {

// Source and target differ by a factor of 1.5 in both directions, so three source pixels fall on
// two target pixels and no scaler can get by with whole-number steps.
constexpr int kSourceWidth = 1920, kSourceHeight = 1080;
constexpr int kTargetWidth = 1280, kTargetHeight = 720;

// A photo-like picture: gradients with some high-frequency detail.
const std::vector<uint8_t>& sourcePixels() {
    // Built on the first call and shared by all rows after that. The callers fetch it before their
    // loops, so building it is not timed.
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(size_t(kSourceWidth) * kSourceHeight * 4);
        for (int y = 0; y < kSourceHeight; ++y)
            for (int x = 0; x < kSourceWidth; ++x) {
                // Four bytes per pixel without padding: x = 1, y = 1 starts at byte (1920 + 1) * 4
                // = 7684.
                uint8_t* q = &p[(size_t(y) * kSourceWidth + x) * 4];
                q[0] = uint8_t(x * 255 / kSourceWidth);
                q[1] = uint8_t(y * 255 / kSourceHeight);
                // The XOR changes sharply between neighbours, which gives the filters detail to
                // work on: x = 5, y = 3 gives 6, and x = 6, y = 3 gives 5.
                q[2] = uint8_t((x ^ y) & 0xFF);
                q[3] = 255;
            }
        return p;
    }();
    return pixels;
}

using Scaler = void (*)(const uint8_t*, int32_t, int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t, int32_t,
                        int32_t);

// Takes the scaler as a function pointer, so the three modes share the same loop, input and target
// layout.
void runVesk(benchmark::State& state, Scaler scaler) {
    const std::vector<uint8_t>& source = sourcePixels();
    std::vector<uint8_t> target(size_t(kTargetWidth) * kTargetHeight * 4);
    for (auto _ : state) {
        scaler(source.data(), kSourceWidth, kSourceHeight, kSourceWidth * 4, target.data(), 0, 0, kTargetWidth,
               kTargetHeight, kTargetWidth * 4);
        benchmark::DoNotOptimize(target.data());
        // Together with DoNotOptimize on the buffer's address, this makes the compiler treat the
        // written pixels as read, so the stores can't be dropped.
        benchmark::ClobberMemory();
    }
    // The rate counts target pixels, 921,600 per iteration, as runSwscale does, so the two can be
    // compared directly.
    state.SetItemsProcessed(state.iterations() * kTargetWidth * kTargetHeight);
}

// The flags choose the filter. The context is created once before the loop, so only the scaling
// itself is timed and not libswscale's setup.
void runSwscale(benchmark::State& state, int flags) {
    const std::vector<uint8_t>& source = sourcePixels();
    std::vector<uint8_t> target(size_t(kTargetWidth) * kTargetHeight * 4);
    SwsContext* context = sws_getContext(kSourceWidth, kSourceHeight, AV_PIX_FMT_BGRA, kTargetWidth, kTargetHeight,
                                         AV_PIX_FMT_BGRA, flags, nullptr, nullptr, nullptr);
    // SkipWithError only marks the row as failed and does not leave the function, so the return is
    // what keeps the null context away from sws_scale.
    if (!context) {
        state.SkipWithError("sws_getContext failed");
        return;
    }
    const uint8_t* sourcePlanes[1] = {source.data()};
    const int sourceStrides[1] = {kSourceWidth * 4};
    uint8_t* targetPlanes[1] = {target.data()};
    const int targetStrides[1] = {kTargetWidth * 4};
    for (auto _ : state) {
        // The picture is passed as a single slice, starting at row 0 and covering the full source
        // height.
        sws_scale(context, sourcePlanes, sourceStrides, 0, kSourceHeight, targetPlanes, targetStrides);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    sws_freeContext(context);
    state.SetItemsProcessed(state.iterations() * kTargetWidth * kTargetHeight);
}

void BM_VeskNearest(benchmark::State& state) { runVesk(state, scaleNearest); }
void BM_SwscalePoint(benchmark::State& state) { runSwscale(state, SWS_POINT); }
void BM_VeskBilinear(benchmark::State& state) { runVesk(state, scaleBilinear); }
void BM_SwscaleBilinear(benchmark::State& state) { runSwscale(state, SWS_BILINEAR); }
void BM_VeskSmooth(benchmark::State& state) { runVesk(state, scaleSmooth); }
void BM_SwscaleArea(benchmark::State& state) { runSwscale(state, SWS_AREA); }

// The row-wise bilinear scaling scan, reading every target row once.
void BM_VeskScalingScan(benchmark::State& state) {
    const std::vector<uint8_t>& source = sourcePixels();
    // The const_cast drops the const of the shared pixels to fit the constructor. Writing through
    // this pointer would change the input of the other rows.
    P<CRGBAImage> image = create<CRGBAImage>(const_cast<uint8_t*>(source.data()),
                                             CImageSize{kSourceWidth, kSourceHeight}, formatBGRA32(),
                                             kSourceWidth * 4, false);
    for (auto _ : state) {
        // The inner loop runs the scan until nextRow() returns false, so each iteration needs a
        // new one, and creating it is timed too. nextRow() comes before the first getRow().
        P<IImageScan> scan = create<CScalingImageScan>(image->getScan(formatBGRA32()),
                                                       CImageSize{kTargetWidth, kTargetHeight});
        while (scan->nextRow()) benchmark::DoNotOptimize(scan->getRow(0));
    }
    state.SetItemsProcessed(state.iterations() * kTargetWidth * kTargetHeight);
}

}  // namespace

// The rows are registered with each foundation mode next to its libswscale peer, and the scaling
// scan after the bilinear pair it belongs with.
BENCHMARK(BM_VeskNearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwscalePoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VeskBilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwscaleBilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VeskScalingScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VeskSmooth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwscaleArea)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
