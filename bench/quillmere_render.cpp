// The disc engine beside ffmpeg on the speed show made by quillmere/tools/make_bench_show.py:
//  - QuillmereRenderOnly: every frame (2,975 at 1920x1080, 25 fps) through the engine's animation data
//    source into nothing, with the CPU time per frame and the peak resident memory of the process;
//  - ProbeNull: quillmere-probe --null on the show, a process of its own each round (3 rounds, medians): fps,
//    CPU time per frame and peak resident memory, beside x264's CPU time per frame of the X264Alone row
//    ("vs_x264_cpu": ours over x264's; the goals: 1,000 fps, 5 ms a frame, the render a small part of x264's;
//    QUILLMERE_BENCH_PROBE=path times another build's probe);
//  - FfmpegZoompanXfade: ffmpeg's zoompan + xfade graph of the same show into -f null.
//  - X264Alone / QuillmereIntoX264: libx264 veryfast on the first 250 frames, once from frames rendered
//    beforehand into memory, once straight from the engine's data source; both in the engine's YV12, which
//    its render workers make, so both time the same plane copies and encoding.
// The "ratio" counter of the engine row is ffmpeg's time over ours (above 1: the engine is faster);
// that of the x264 row is its wall time over x264's alone (the goal is 1.1 at most).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <vector>

#include "kmf2/common/Picture.h"
#include "kmf2/common/Plugin.h"
#include "quillmere/MovieDisc.h"
#include "vesk_bench_ratio.h"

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

// CPU seconds of this process so far, user and system.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void* engine() {
    static void* handle = [] {
        // Appended rather than concatenated: GCC 12 warns of bounds on the literal's sum otherwise.
        std::string path = QUILLMERE_DATA_DIR;
        path.append("/bin/libquillmere.so");
        return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }();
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
    const double cpuBefore = cpuSeconds();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        moviedisc::VideoRecord record{};
        record.width = 1920, record.height = 1080, record.infile = show.c_str(), record.baseUri = "C:\\";
        record.fpsNum = 25, record.fpsDen = 1, record.parNum = 1, record.parDen = 1;
        record.animationUri = animations.c_str();
        moviedisc::DataBlock block{};
        moviedisc::IDataExtractor* extractor = create(&block, &record);
        if (!extractor) return state.SkipWithError("no data extractor");
        vesk::P<kmf2::common::IVideoSource> source = vesk::adopt(extractor->getVideoSource());
        extractor->release();
        while (vesk::P<kmf2::common::IKMFPicture> picture = source->getNextPicture()) {
            benchmark::DoNotOptimize(picture.get());
            ++frames;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    if (frames > 0) state.counters["cpu_ms_per_frame"] = (cpuSeconds() - cpuBefore) * 1000 / double(frames);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
    if (g_ffmpegSeconds > 0) state.counters["ratio"] = g_ffmpegSeconds / (seconds / double(state.iterations()));
}

constexpr int kW = 1920, kH = 1080, kEncodedFrames = 250;
double g_x264Seconds = 0;
double g_x264CpuPerFrame = 0;  // seconds

vesk::P<kmf2::common::IVideoSource> engineSource(const std::string& show, const std::string& animations) {
    auto create = reinterpret_cast<MovieDisc_getAnimationDataExtractor_t>(dlsym(engine(), "MovieDisc_getAnimationDataExtractor"));
    moviedisc::VideoRecord record{};
    record.width = kW, record.height = kH, record.infile = show.c_str(), record.baseUri = "C:\\";
    record.fpsNum = 25, record.fpsDen = 1, record.parNum = 1, record.parDen = 1;
    record.animationUri = animations.c_str();
    moviedisc::DataBlock block{};
    moviedisc::IDataExtractor* extractor = create(&block, &record);
    if (!extractor) return nullptr;
    vesk::P<kmf2::common::IVideoSource> source = vesk::adopt(extractor->getVideoSource());
    extractor->release();
    return source;
}

// The engine's source asked for the encoder's YV12, as the program's encoder asks for it: the conversion is
// part of rendering, on the engine's workers, in both x264 rows.
vesk::P<kmf2::common::IVideoSource> yv12Source(const std::string& show, const std::string& animations) {
    vesk::P<kmf2::common::IVideoSource> source = engineSource(show, animations);
    auto* choice = source ? vesk::dynamicCast<kmf2::common::IPictureLayoutChoice>(source.get()) : nullptr;
    return choice && choice->choosePictureLayout(kmf2::common::kPictureYV12) ? source : nullptr;
}

// The bytes of a YV12 picture: luma, then V, then U.
const uint8_t* yv12Bytes(kmf2::common::IKMFPicture* picture) {
    auto* base = vesk::dynamicCast<kmf2::common::CPictureBase>(picture);
    if (!base || picture->getType() != kmf2::common::kPictureYV12 || !base->getData()) return nullptr;
    return base->getData()->getSize() >= kW * kH * 3 / 2 ? base->getData()->getData() : nullptr;
}

// libx264 veryfast at 1080p25, packets dropped; each frame's planes are copied in from YV12 bytes.
struct X264 {
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int64_t pts = 0;

    bool open() {
        av_log_set_level(AV_LOG_ERROR);
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!codec || !(context = avcodec_alloc_context3(codec))) return false;
        context->width = kW, context->height = kH, context->time_base = AVRational{1, 25};
        context->framerate = AVRational{25, 1}, context->pix_fmt = AV_PIX_FMT_YUV420P;
        av_opt_set(context->priv_data, "preset", "veryfast", 0);
        if (avcodec_open2(context, codec, nullptr) < 0) return false;
        frame = av_frame_alloc(), packet = av_packet_alloc();
        frame->width = kW, frame->height = kH, frame->format = AV_PIX_FMT_YUV420P;
        return frame && packet && av_frame_get_buffer(frame, 0) == 0;
    }
    void copyIn(const uint8_t* yv12) {
        av_frame_make_writable(frame);
        for (int y = 0; y < kH; ++y) std::memcpy(frame->data[0] + y * frame->linesize[0], yv12 + size_t(y) * kW, kW);
        const uint8_t* v = yv12 + size_t(kW) * kH;
        const uint8_t* u = v + size_t(kW / 2) * (kH / 2);
        for (int y = 0; y < kH / 2; ++y) {
            std::memcpy(frame->data[1] + y * frame->linesize[1], u + size_t(y) * (kW / 2), kW / 2);
            std::memcpy(frame->data[2] + y * frame->linesize[2], v + size_t(y) * (kW / 2), kW / 2);
        }
    }
    void drain(bool flush) {
        if (flush) avcodec_send_frame(context, nullptr);
        while (avcodec_receive_packet(context, packet) == 0) av_packet_unref(packet);
    }
    void encode() {
        frame->pts = pts++;
        avcodec_send_frame(context, frame);
        drain(false);
    }
    ~X264() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }
};

void X264Alone(benchmark::State& state) {
    if (!haveShow()) return state.SkipWithError("the show script failed");
    if (!engine()) return state.SkipWithError("libquillmere.so is missing");
    // The same frames rendered beforehand in the same YV12 (about 780 MB), outside the timing: both rows
    // time the same plane copies and encoding, and differ only by the rendering.
    std::vector<std::vector<uint8_t>> planes;
    {
        auto source = yv12Source(readFile(kFolder + "/show.xml"), "file://" + std::string(QUILLMERE_DATA_DIR) + "/animations");
        if (!source) return state.SkipWithError("no data extractor giving YV12");
        for (int k = 0; k < kEncodedFrames; ++k) {
            vesk::P<kmf2::common::IKMFPicture> picture = source->getNextPicture();
            const uint8_t* bytes = picture ? yv12Bytes(picture.get()) : nullptr;
            if (!bytes) break;
            planes.emplace_back(bytes, bytes + size_t(kW) * kH * 3 / 2);
        }
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuBefore = cpuSeconds();
        X264 x264;
        if (!x264.open()) return state.SkipWithError("no libx264 encoder");
        for (const auto& yuv : planes) {
            x264.copyIn(yuv.data());
            x264.encode();
        }
        x264.drain(true);
        g_x264Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!planes.empty()) g_x264CpuPerFrame = (cpuSeconds() - cpuBefore) / double(planes.size());
    }
    state.counters["fps"] = benchmark::Counter(double(planes.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ms_per_frame"] = g_x264CpuPerFrame * 1000;
}

void QuillmereIntoX264(benchmark::State& state) {
    if (!haveShow()) return state.SkipWithError("the show script failed");
    if (!engine()) return state.SkipWithError("libquillmere.so is missing");
    const std::string show = readFile(kFolder + "/show.xml");
    const std::string animations = "file://" + std::string(QUILLMERE_DATA_DIR) + "/animations";
    double seconds = 0;
    int frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        X264 x264;
        if (!x264.open()) return state.SkipWithError("no libx264 encoder");
        auto source = yv12Source(show, animations);
        if (!source) return state.SkipWithError("no data extractor giving YV12");
        for (int k = 0; k < kEncodedFrames; ++k, ++frames) {
            vesk::P<kmf2::common::IKMFPicture> picture = source->getNextPicture();
            const uint8_t* bytes = picture ? yv12Bytes(picture.get()) : nullptr;
            if (!bytes) break;
            x264.copyIn(bytes);
            x264.encode();
        }
        x264.drain(true);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    if (g_x264Seconds > 0) state.counters["ratio"] = (seconds / double(state.iterations())) / g_x264Seconds;
}

// One run of the probe as a process of its own: its wall seconds, CPU seconds and peak resident bytes.
struct ProbeRun {
    double wall = 0, cpu = 0, peakBytes = 0;
    bool ok = false;
};

// QUILLMERE_BENCH_PROBE names another probe (an earlier build's, for a before and after).
ProbeRun runProbe(const std::string& show) {
    const char* other = std::getenv("QUILLMERE_BENCH_PROBE");
    const std::string probe = other && *other ? other : QUILLMERE_PROBE_BIN;
    ProbeRun run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) return run;
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 2);
        ::execl(probe.c_str(), probe.c_str(), show.c_str(), "--size", "1920x1080", "--fps", "25/1", "--null",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The child's high-water mark since its exec, read while it runs (the last reading): its rusage would
    // give this process's, which it was forked from, when that is larger.
    std::atomic<bool> ended{false};
    std::thread watcher([&] {
        const std::string path = "/proc/" + std::to_string(child) + "/status";
        while (!ended) {
            std::istringstream status(readFile(path));
            for (std::string line; std::getline(status, line);)
                if (line.rfind("VmHWM:", 0) == 0) run.peakBytes = std::atof(line.c_str() + 6) * 1024;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    int status = 0;
    rusage usage{};
    const pid_t waited = ::wait4(child, &status, 0, &usage);
    ended = true;
    watcher.join();
    if (waited != child) return run;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

void ProbeNull(benchmark::State& state) {
    if (!haveShow()) return state.SkipWithError("the show script failed");
    constexpr double kFrames = 2975;
    std::vector<double> wall, cpu, peak;
    for (auto _ : state) {
        const ProbeRun run = runProbe(kFolder + "/show.xml");
        if (!run.ok) return state.SkipWithError("quillmere-probe failed");
        wall.push_back(run.wall), cpu.push_back(run.cpu), peak.push_back(run.peakBytes);
    }
    state.counters["fps"] = kFrames / benchratio::median(wall);
    state.counters["cpu_ms_per_frame"] = benchratio::median(cpu) * 1000 / kFrames;
    state.counters["cpu_s"] = benchratio::median(cpu);
    state.counters["peak_rss_MB"] = benchratio::median(peak) / (1024.0 * 1024.0);
    if (g_x264CpuPerFrame > 0) {
        state.counters["x264_cpu_ms_per_frame"] = g_x264CpuPerFrame * 1000;
        state.counters["vs_x264_cpu"] = benchratio::median(cpu) / kFrames / g_x264CpuPerFrame;
    }
}

}  // namespace

BENCHMARK(X264Alone)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(QuillmereIntoX264)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(FfmpegZoompanXfade)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(QuillmereRenderOnly)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(ProbeNull)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
