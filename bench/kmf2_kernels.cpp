// 1080p colour conversion and real FFT, side by side with the libraries a user
// would otherwise pick, on the same buffers.
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <libyuv.h>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <random>
#include <vector>

#include "kmf2/audio/RealFFT.h"
#include "vesk_bench_ratio.h"
#include "kmf2/common/ColourConversion.h"
#include "kmf2/common/ColourKernels.h"
#include "vesk_bench_ratio.h"

namespace {

// Times colour conversions and real FFTs on synthetic data, ours and those of libyuv, libswscale
// and FFTW. The colour benchmarks share one static picture, which they both read and overwrite,
// and most go through timePixels(), which loops over a conversion and then reports pixels per
// second. The FFT benchmarks build their input from the transform length, so rivals of one length
// see the same samples. Two benchmarks also time a rival within their own row and report a ratio,
// and two force a kernel set chosen by the benchmark argument.
constexpr int kW = 1920, kH = 1080;

struct SPicture {
    // The order matters: members are initialised as declared, and u, v and rgb take their sizes
    // from y. With y at 2,073,600 bytes, u and v get 518,400 each and rgb 8,294,400.
    std::vector<uint8_t> y, u, v, rgb;
    SPicture() : y(size_t(kW) * kH), u(y.size() / 4), v(y.size() / 4), rgb(y.size() * 4) {
        // The fixed seed gives the same starting bytes in each run of the program.
        std::mt19937 rng(1);
        for (auto* p : {&y, &u, &v, &rgb})
            for (auto& b : *p) b = uint8_t(rng());
    }
};

SPicture& picture() {
    // Built on the first call and kept until exit. Conversions write into it, so a later benchmark
    // may start from planes or pixels that an earlier one produced.
    static SPicture p;
    return p;
}

void setPixels(benchmark::State& state) {
    // Call this after the timing loop, when the iteration count is final. One iteration stands for
    // 1920 * 1080 = 2,073,600 items.
    state.SetItemsProcessed(int64_t(state.iterations()) * kW * kH);
}

// One 1080p conversion an iteration, counted in pixels.
template <class Convert>
void timePixels(benchmark::State& state, Convert convert) {
    // The memory clobber after each call makes the compiler treat the output as read, so it cannot
    // drop the stores or merge iterations.
    for (auto _ : state) {
        convert();
        benchmark::ClobberMemory();
    }
    setPixels(state);
}

namespace colour = kmf2::common::colour;

// The kernel set the argument forces, named in the label; null (the run skipped) where the CPU
// lacks it.
const colour::SKernelSet* forcedKernels(benchmark::State& state) {
    const auto* k = colour::kernelSet(colour::EPath(state.range(0)));
    if (!k) {
        // Skipping does not leave the calling function, so callers must test for null and return
        // before they use the kernels.
        state.SkipWithError("path not available on this CPU");
        return nullptr;
    }
    state.SetLabel(k->name);
    return k;
}

// With libyuv's I420ToARGB timed in the same row ("ratio": libyuv's time over ours), so the two meet
// the same load.
void BM_kmf2_yv12ToRgb(benchmark::State& state) {
    auto& p = picture();
    // Both conversions write the same rgb buffer, so neither gains from a different memory
    // placement.
    benchratio::runOurs(
        state, "yv12",
        [&] {
            kmf2::common::yv12ToRgb(kW, kH, p.y.data(), p.u.data(), p.v.data(), p.rgb.data());
            benchmark::ClobberMemory();
        },
        [&] {
            libyuv::I420ToARGB(p.y.data(), kW, p.u.data(), kW / 2, p.v.data(), kW / 2, p.rgb.data(), kW * 4,
                               kW, kH);
            benchmark::ClobberMemory();
        });
    setPixels(state);
}

void BM_kmf2_rgbToYuv420Planar(benchmark::State& state) {
    auto& p = picture();
    timePixels(state, [&] {
        kmf2::common::rgbToYuv420Planar(kW, kH, p.rgb.data(), p.y.data(), p.u.data(), p.v.data());
    });
}

// Each instruction set of our kernels, forced.
void BM_kmf2_yv12ToRgb_path(benchmark::State& state) {
    const auto* k = forcedKernels(state);
    if (!k) return;
    auto& p = picture();
    timePixels(state, [&] {
        colour::yuv420ToRgbWith(*k, kW, kH, p.y.data(), p.u.data(), p.v.data(), p.rgb.data(), false,
                                0);
    });
}

void BM_kmf2_rgbToYuv420Planar_path(benchmark::State& state) {
    const auto* k = forcedKernels(state);
    if (!k) return;
    auto& p = picture();
    timePixels(state, [&] {
        colour::rgbToYuv420With(*k, kW, kH, p.rgb.data(), p.y.data(), p.u.data(), p.v.data(), false,
                                0);
    });
}

void BM_kmf2_yuy2ToRgb(benchmark::State& state) {
    auto& p = picture();  // the luma and chroma planes double as 1080p of YUY2 bytes
    // The input is a buffer of its own, two bytes a pixel or 4,147,200 in all. From the shared
    // picture this benchmark uses just rgb, as the output.
    std::vector<uint8_t> packed(size_t(kW) * kH * 2);
    std::mt19937 rng(2);
    for (auto& b : packed) b = uint8_t(rng());
    timePixels(state, [&] { kmf2::common::yuy2ToRgb(kW, kH, packed.data(), p.rgb.data()); });
}

// 1080p planar YUV 4:2:0 and packed BGRA, as libswscale addresses them.
struct SSwsPlanes {
    // libswscale takes up to four planes a side. Unused entries are null with stride 0, and the
    // pointers are borrowed from the shared picture.
    const uint8_t* src[4];
    int srcStride[4];
    uint8_t* dst[4];
    int dstStride[4];
};

void timeSwscale(benchmark::State& state, AVPixelFormat from, AVPixelFormat to,
                 const SSwsPlanes& planes) {
    // The context is set up once, outside the timing. Source and destination have the same size,
    // so the work is format conversion without a change of scale.
    SwsContext* ctx =
        sws_getContext(kW, kH, from, kW, kH, to, SWS_POINT, nullptr, nullptr, nullptr);
    timePixels(state, [&] {
        // The slice starts at row 0 and is kH rows high, so one call converts the whole picture.
        sws_scale(ctx, planes.src, planes.srcStride, 0, kH, planes.dst, planes.dstStride);
    });
    sws_freeContext(ctx);
}

void BM_swscale_yuv420pToBgra(benchmark::State& state) {
    auto& p = picture();
    timeSwscale(state, AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGRA,
                {{p.y.data(), p.u.data(), p.v.data(), nullptr},
                 {kW, kW / 2, kW / 2, 0},
                 {p.rgb.data(), nullptr, nullptr, nullptr},
                 {kW * 4, 0, 0, 0}});
}

void BM_swscale_bgraToYuv420p(benchmark::State& state) {
    auto& p = picture();
    timeSwscale(state, AV_PIX_FMT_BGRA, AV_PIX_FMT_YUV420P,
                {{p.rgb.data(), nullptr, nullptr, nullptr},
                 {kW * 4, 0, 0, 0},
                 {p.y.data(), p.u.data(), p.v.data(), nullptr},
                 {kW, kW / 2, kW / 2, 0}});
}

void BM_libyuv_I420ToARGB(benchmark::State& state) {
    auto& p = picture();
    timePixels(state, [&] {
        // libyuv names ARGB after the little-endian word, so the bytes in memory are B, G, R, A,
        // the same layout as AV_PIX_FMT_BGRA above.
        libyuv::I420ToARGB(p.y.data(), kW, p.u.data(), kW / 2, p.v.data(), kW / 2, p.rgb.data(),
                           kW * 4, kW, kH);
    });
}

void BM_libyuv_ARGBToI420(benchmark::State& state) {
    auto& p = picture();
    timePixels(state, [&] {
        libyuv::ARGBToI420(p.rgb.data(), kW * 4, p.y.data(), kW, p.u.data(), kW / 2, p.v.data(),
                           kW / 2, kW, kH);
    });
}

std::vector<float> signal(int n) {
    // Seeding with the length makes the signal repeatable: each call with n = 1024 returns the
    // same 1024 values from -1 to 1.
    std::mt19937 rng(static_cast<uint32_t>(n));
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<float> x(static_cast<size_t>(n));
    for (auto& v : x) v = d(rng);
    return x;
}

void BM_kmf2_CRealFFT_forward(benchmark::State& state) {
    const int n = int(state.range(0));
    // Constructed before the loop, so its set-up is not timed, just as FFTW's planning is not.
    kmf2::audio::CRealFFT fft(n);
    const std::vector<float> x = signal(n);
    std::vector<float> f(x.size());
    for (auto _ : state) {
        fft.forward(f.data(), x.data());
        benchmark::DoNotOptimize(f.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

// Runs an FFTW plan on the test signal, copied in after planning since FFTW_MEASURE overwrites the
// input; the plan and both buffers go afterwards.
template <class Out>
void timeFftwPlan(benchmark::State& state, int n, fftwf_plan plan, float* in, Out* out) {
    // This function takes over the plan and both buffers, so callers must not use or free them
    // afterwards.
    const std::vector<float> x = signal(n);
    std::copy(x.begin(), x.end(), in);
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

void BM_fftwf_r2hc_measure(benchmark::State& state) {
    const int n = int(state.range(0));
    float* in = fftwf_alloc_real(size_t(n));
    float* out = fftwf_alloc_real(size_t(n));
    timeFftwPlan(state, n, fftwf_plan_r2r_1d(n, in, out, FFTW_R2HC, FFTW_MEASURE), in, out);
}

void BM_fftwf_r2c_measure(benchmark::State& state) {
    const int n = int(state.range(0));
    float* in = fftwf_alloc_real(size_t(n));
    // A real input has a conjugate-symmetric spectrum, so n / 2 + 1 bins hold it all: 513 complex
    // values for n = 1024.
    fftwf_complex* out = fftwf_alloc_complex(size_t(n / 2 + 1));
    timeFftwPlan(state, n, fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE), in, out);
}

// Ours beside both FFTW plans in one row, 256 transforms a round: "ratio" is r2c's time over ours,
// "same_work_ratio" r2hc's (FFTW's transform to the packed layout forward() gives) over ours.
void BM_kmf2_CRealFFT_forward_vs_fftw(benchmark::State& state) {
    const int n = int(state.range(0));
    kmf2::audio::CRealFFT fft(n);
    const std::vector<float> x = signal(n);
    std::vector<float> f(x.size());
    float* in = fftwf_alloc_real(size_t(n));
    float* halfComplex = fftwf_alloc_real(size_t(n));
    fftwf_complex* complex = fftwf_alloc_complex(size_t(n / 2 + 1));
    const fftwf_plan r2hc = fftwf_plan_r2r_1d(n, in, halfComplex, FFTW_R2HC, FFTW_MEASURE);
    const fftwf_plan r2c = fftwf_plan_dft_r2c_1d(n, in, complex, FFTW_MEASURE);
    // The copy must follow both plans, since planning the second would overwrite the input again.
    // The two out-of-place forward transforms leave it intact, so they can share it over all
    // rounds.
    std::copy(x.begin(), x.end(), in);
    // One transform is too short to time well by itself. At n = 1024 a round covers 262,144
    // samples.
    constexpr int kPerRound = 256;
    const auto ours = [&] {
        for (int i = 0; i < kPerRound; ++i) {
            fft.forward(f.data(), x.data());
            benchmark::DoNotOptimize(f.data());
            benchmark::ClobberMemory();
        }
    };
    const auto plan = [&](fftwf_plan p) {
        // The plan is captured by value because the parameter p is gone once the outer lambda has
        // returned.
        return [&, p] {
            for (int i = 0; i < kPerRound; ++i) {
                fftwf_execute(p);
                benchmark::ClobberMemory();
            }
        };
    };
    benchratio::runOurs(state, "fft", ours, plan(r2c));
    std::vector<double> oursTimes, sameWork;
    // The two are timed in turn, so a change in machine load touches both, and the medians keep a
    // few slow rounds from swaying the result. Medians of 3 ms for r2hc and 2 ms for ours give
    // 1.5.
    for (int i = 0; i < 15; ++i) {
        oursTimes.push_back(benchratio::roundSeconds(ours));
        sameWork.push_back(benchratio::roundSeconds(plan(r2hc)));
    }
    state.counters["same_work_ratio"] = benchratio::median(sameWork) / benchratio::median(oursTimes);
    fftwf_destroy_plan(r2hc);
    fftwf_destroy_plan(r2c);
    // Memory from the fftwf_alloc functions has to go back through fftwf_free, not free or delete.
    fftwf_free(in);
    fftwf_free(halfComplex);
    fftwf_free(complex);
    state.SetItemsProcessed(int64_t(state.iterations()) * n * kPerRound);
}

}  // namespace

BENCHMARK(BM_kmf2_yv12ToRgb)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_swscale_yuv420pToBgra)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_libyuv_I420ToARGB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_kmf2_rgbToYuv420Planar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_swscale_bgraToYuv420p)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_libyuv_ARGBToI420)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_kmf2_yuy2ToRgb)->Unit(benchmark::kMicrosecond);
// The arguments 0, 1 and 2 are cast to EPath in forcedKernels(), giving one row for each kernel
// set.
BENCHMARK(BM_kmf2_yv12ToRgb_path)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_kmf2_rgbToYuv420Planar_path)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_kmf2_CRealFFT_forward)->Arg(1024)->Arg(4096);
BENCHMARK(BM_fftwf_r2hc_measure)->Arg(1024)->Arg(4096);
BENCHMARK(BM_fftwf_r2c_measure)->Arg(1024)->Arg(4096);
BENCHMARK(BM_kmf2_CRealFFT_forward_vs_fftw)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
