// The disc engine beside ffmpeg on the speed show made by quillmere/tools/make_bench_show.py:
//  - QuillmereRenderOnly: every frame (2,975 at 1920x1080, 25 fps) through the engine's animation data
//    source into nothing, with the peak resident memory of the process;
//  - FfmpegZoompanXfade: ffmpeg's zoompan + xfade graph of the same show into -f null.
// The "ratio" counter of the engine row is ffmpeg's time over ours (above 1: the engine is faster).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kmf2/common/Plugin.h"
#include "quillmere/MovieDisc.h"

namespace {

const std::string kFolder = QUILLMERE_BENCH_FOLDER;
double g_ffmpegSeconds = 0;

bool haveShow() {
    std::error_code ignored;
    std::filesystem::create_directories(kFolder, ignored);
    static const bool made =
        std::system(("python3 '" + std::string(QUILLMERE_BENCH_SHOW_SCRIPT) + "' '" + kFolder + "' --ffmpeg > '" + kFolder +
                     "/ffmpeg.sh'").c_str()) == 0;
    return made;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void* engine() {
    static void* handle = dlopen((std::string(QUILLMERE_DATA_DIR) + "/bin/libquillmere.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle;
}

void FfmpegZoompanXfade(benchmark::State& state) {
    if (!haveShow()) return state.SkipWithError("the show script failed");
    const std::string command = "sh '" + kFolder + "/ffmpeg.sh'";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) return state.SkipWithError("ffmpeg failed");
        g_ffmpegSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["fps"] = benchmark::Counter(2975.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void QuillmereRenderOnly(benchmark::State& state) {
    if (!haveShow()) return state.SkipWithError("the show script failed");
    if (!engine()) return state.SkipWithError("libquillmere.so is missing");
    auto create = reinterpret_cast<MovieDisc_getAnimationDataExtractor_t>(dlsym(engine(), "MovieDisc_getAnimationDataExtractor"));
    const std::string show = readFile(kFolder + "/show.xml");
    const std::string animations = "file://" + std::string(QUILLMERE_DATA_DIR) + "/animations";
    int64_t frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        moviedisc::VideoRecord record{};
        record.width = 1920, record.height = 1080, record.infile = show.c_str(), record.baseUri = "C:\\";
        record.fpsNum = 25, record.fpsDen = 1, record.parNum = 1, record.parDen = 1;
        record.animationUri = animations.c_str();
        moviedisc::DataBlock block{};
        moviedisc::IDataExtractor* extractor = create(&block, &record);
        if (!extractor) return state.SkipWithError("no data extractor");
        vesk::P<kmf2::common::IVideoSource> source(extractor->getVideoSource());
        extractor->release();
        while (vesk::P<kmf2::common::IKMFPicture> picture = source->getNextPicture()) {
            benchmark::DoNotOptimize(picture.get());
            ++frames;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
    if (g_ffmpegSeconds > 0) state.counters["ratio"] = g_ffmpegSeconds / (seconds / double(state.iterations()));
}

}  // namespace

BENCHMARK(FfmpegZoompanXfade)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(QuillmereRenderOnly)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
