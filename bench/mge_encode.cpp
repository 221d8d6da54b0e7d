// A 1080p25 show (MGE_BENCH_FRAMES frames, 2975 by default) to H.264 veryfast with MP3: in process,
// through the encoder slave, and the floor: ffmpeg encoding the same frames, handed over raw on a pipe.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "kmf2/common/ColourConversion.h"
#include "mge/GraphBuilder.h"
#include "moviedisc/handler/MovieDiscHandler.h"
#include "sources.h"
#include "vesk/System.h"

namespace {

using namespace mge;
using namespace mge::moviedisc_kmf2;

// The default of 2975 frames is 119 seconds at 25 frames a second. A set variable is used as atoi
// reads it.
int frames() {
    const char* text = std::getenv("MGE_BENCH_FRAMES");
    return text ? std::atoi(text) : 2975;
}

// The outputs' folder, removed when the program ends.
std::filesystem::path scratch() {
    // Created on the first call and deleted by the static object's destructor after main returns.
    // mkdtemp writes the final name into the string's own buffer, hence the writable data().
    static const struct SScratch {
        std::filesystem::path path;
        SScratch() {
            std::string pattern = (std::filesystem::temp_directory_path() / "mge_bench_XXXXXX").string();
            path = ::mkdtemp(pattern.data());
        }
        ~SScratch() {
            // The error code keeps a failed removal from throwing out of the destructor, which
            // would terminate the program.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } folder;
    return folder.path;
}

// Both rows run the same job and differ only in the slave flag and the output name. Building the
// factory and the graph builder is part of the measured time.
void runPipeline(benchmark::State& state, bool slave) {
    // The test sources' library is expected beside the program. Its path goes into the
    // environment, which child processes inherit.
    const std::string programFolder = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    ::setenv("MGE_SLV_TEST_SOURCES", (programFolder + "/libmge_test_sources.so").c_str(), 1);
    const double seconds = frames() / 25.0;
    // The sources are described in text. At the default length this reads
    // "slide:1920:1080:119.000000", as to_string writes six decimals.
    const std::string slide = "slide:1920:1080:" + std::to_string(seconds);
    const std::string tone = "tone:48000:2:" + std::to_string(seconds);
    for (auto _ : state) {
        vesk::P<CGraphBuilderFactory> factory =
            vesk::create<CGraphBuilderFactory>(nullptr, nullptr, vesk::create<mge::test::CTestSources>(), nullptr);
        const std::string output = (scratch() / (slave ? "slave.mkv" : "local.mkv")).string();
        vesk::P<IGraphBuilder> builder = factory->createGraphBuilderForFormat(
            slave, vesk::uriFromPath(vesk::String::fromStdString(output)), "mux.matroska.h264.mp3",
            vesk::uriFromPath(vesk::String::fromStdString(scratch().string() + "/")), false);
        VideoEncoderInfo video;
        video.width = 1920;
        video.height = 1080;
        video.bitrate = 8000000;
        video.numofbframes = 2;
        video.gopsize = 12;
        // The strings for picture and sound are declared outside the loop, so these pointers stay
        // valid during the whole encode.
        video.infile = slide.c_str();
        AudioEncoderInfo audio;
        audio.bitrate = 192000;
        audio.samplerate = 48000;
        audio.channelcount = 2;
        audio.infile = tone.c_str();
        // A failed encode marks the row as an error, but control still reaches the removal of the
        // temporary folders.
        if (!builder->createEncoder({video}, {audio}, nullptr)->encode(nullptr)) state.SkipWithError("encode failed");
        builder->removeTemporaryFolders();
    }
    // The frame count is per iteration, and this counter type scales it by the iterations before
    // dividing by the time: 2975 frames in 35 seconds show as 85.
    state.counters["fps"] = benchmark::Counter(double(frames()), benchmark::Counter::kIsIterationInvariantRate);
}

void InProcess(benchmark::State& state) { runPipeline(state, false); }
void ThroughSlave(benchmark::State& state) { runPipeline(state, true); }

// The command repeats the settings from runPipeline: size, rate, 8000k video, 2 B-frames, a GOP of
// 12 and 192k MP3. Change both places together, or the floor no longer measures the same job.
void X264Floor(benchmark::State& state) {
    const std::string output = (scratch() / "floor.mkv").string();
    const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt yuv420p -s 1920x1080 -r 25 -i pipe:0 "
                                "-f lavfi -i sine=f=440:r=48000:d=" + std::to_string(frames() / 25.0) +
                                " -c:v libx264 -preset veryfast -b:v 8000k -bf 2 -g 12 -c:a libmp3lame -b:a 192k '" +
                                output + "'";
    // One 4:2:0 frame: 2,073,600 bytes of luma and two chroma planes of 518,400 each, 3,110,400 in
    // all.
    std::vector<uint8_t> yuv(1920 * 1080 * 3 / 2);
    for (auto _ : state) {
        // The loop below reads the slide to its end, so every iteration needs a new one.
        mge::test::CBlankSlide slide(1920, 1080, 25.0, frames() / 25.0);
        FILE* pipe = ::popen(command.c_str(), "w");
        const uint8_t* pixels = nullptr;
        int32_t stride = 0;
        while (slide.lockNextFrame(&pixels, &stride)) {
            // The planes lie back to back, the order yuv420p expects: the second starts at byte
            // 2,073,600 and the third at 2,592,000. The conversion counts towards the floor's
            // time.
            kmf2::common::rgbToYuv420Planar(1920, 1080, pixels, yuv.data(), yuv.data() + 1920 * 1080,
                                            yuv.data() + 1920 * 1080 * 5 / 4);
            std::fwrite(yuv.data(), 1, yuv.size(), pipe);
        }
        // Closing the pipe is ffmpeg's end of input. pclose then waits for it to finish the file,
        // so the measured time covers the whole encode.
        if (::pclose(pipe) != 0) state.SkipWithError("ffmpeg failed");
    }
    state.counters["fps"] = benchmark::Counter(double(frames()), benchmark::Counter::kIsIterationInvariantRate);
}

// Real time is needed because ffmpeg encodes in another process, whose work this process's CPU
// time would leave out.
BENCHMARK(X264Floor)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(InProcess)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(ThroughSlave)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
