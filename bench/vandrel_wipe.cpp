// Wipe filter throughput on full HD BGRA frames, beside a plain copy of the same bytes.
#include "vandrel/mfilter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Sends two constant frames through the wipe filter and, separately, copies one frame with memcpy;
// both rows count one frame of bytes per iteration, so their rates compare directly.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// 8,294,400 bytes, computed in size_t from the first factor on.
constexpr size_t kBytes = size_t{kWidth} * kHeight * 4;

void BM_VandrelWipe(benchmark::State& state)
{
    std::vector<unsigned char> in0(kBytes, 0x20), in1(kBytes, 0xE0);
    MFilterInfoStore* s = nullptr;
    mfilter_initInfoStore(&s);
    mfilter_setParam(s, "duration", "2.0");
    mfilter_setParam(s, "width", "1920");
    mfilter_setParam(s, "height", "1080");
    // No return is needed: after this error the loop runs zero times and the store is still
    // released below.
    if (mfilter_open(s) != 0) state.SkipWithError("open failed");
    double t = 0;
    for (auto _ : state) {
        mfilter_setInputImage(s, 0, 0, 0, kWidth, kHeight, in0.data(), kWidth * 4);
        mfilter_setInputImage(s, 1, 0, 0, kWidth, kHeight, in1.data(), kWidth * 4);
        void* out = nullptr;
        int stride = 0;
        mfilter_beginReadFrame(s, t, &out, &stride);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
        mfilter_endReadFrame(s);
        mfilter_nextFrame(s);
        // Returns to 0 after reaching the 2.0 duration set above, so long runs keep cycling
        // through the whole wipe, about 50 frames each.
        t = t >= 2.0 ? 0 : t + 0.04;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
    mfilter_releaseInfoStore(s);
}
BENCHMARK(BM_VandrelWipe);

void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<unsigned char> in(kBytes, 0x20), out(kBytes + 4);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), kBytes);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_MemcpyFrame);

}  // namespace

BENCHMARK_MAIN();
