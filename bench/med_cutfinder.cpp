// The cut search forwards from 0.5 s over a 60-s 1080p H.264 clip whose only cut is at 58 s, beside
// "ffmpeg -vf scdet" over the same file. "fps" is decoded frames per second of wall time; "ratio" is the
// peer's time per round over ours (above 1: ours is faster).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/init.h>

#include "ClipFuzzBody.h"
#include "med/media/KMFVideo.h"
#include "med/media/VideoCutDetector.h"
#include "vesk_bench_ratio.h"

namespace {

// Times the cut detector against an ffmpeg process on one generated clip. clipPath() makes the
// clip if it does not exist yet, searchRound() runs our search and checks its answer, and
// scdetRound() runs the rival. A failed command or a wrong cut aborts the program, so no figures
// come from a broken round. wxWidgets must be initialised before the first search, which main()
// sees to.
constexpr double kCut = 58;
// 58 s of test pattern and 2 s of colour bars at 25 frames per second: 1450 + 50 = 1500 frames.
constexpr int kFrames = 60 * 25;

const std::string& clipPath() {
    static const std::string path = [] {
        const std::string p = MED_BENCH_CUT_CLIP;
        // A file already at this path is used as it is, so encoding happens once and later runs
        // start at once. Delete the file after changing the command below.
        if (!std::filesystem::exists(p)) {
            std::filesystem::create_directories(std::filesystem::path(p).parent_path());
            const std::string cmd =
                "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=58 "
                "-f lavfi -i smptebars=size=1920x1080:rate=25:duration=2 "
                "-filter_complex \"[0:v][1:v]concat=n=2:v=1\" -c:v libx264 -preset veryfast -g 50 -pix_fmt yuv420p \"" +
                p + "\"";
            if (std::system(cmd.c_str()) != 0) std::abort();
        }
        return p;
    }();
    return path;
}

void scdetRound() {
    // The thread option stands before -i, so it holds the decoder to one thread. The null output
    // discards the frames.
    const std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -threads 1 -i \"" + clipPath() +
                            "\" -vf scdet=threshold=10 -f null - >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) std::abort();
}

vesk::P<med::IKMFVideo> source() {
    auto info = vesk::create<med::CMovieDiscHandlerMovieInfo>(
        "<media-info><decodeinfo-video licensefree=\"1\" decoder=\"ffmpeg05.decoder\" dll=\"tvl_ffmpeg05\"/>"
        "</media-info>",
        0, 0);
    auto display = vesk::create<med::CMovieDiscHandlerDisplaySystemInfo>(new med::fuzz::CClipDisplay);
    return vesk::create<med::CKMFVideo>(nullptr, wxFileName(wxString::FromUTF8(clipPath())), 3, info, display);
}

// Set by each search round and read once the rounds are over, for our fps counter.
int g_frames = 0;

void searchRound() {
    // The video is created in the first round and reused, while each round gets a new detector.
    static vesk::P<med::IKMFVideo> video = source();
    auto detector = vesk::create<med::CVideoCutDetector>();
    detector->setAbortSignal(vesk::createSignal());
    const double found = detector->findNextCut(video.get(), {}, 0.5, 0, 60);
    // The tolerance of 0.1 s is two and a half frames of 0.04 s, so 57.96 passes and 57.8 aborts.
    if (found < kCut - 0.1 || found > kCut + 0.1) std::abort();
    g_frames = detector->getFrameCount();
}

void BM_FfmpegScdet(benchmark::State& state) {
    benchratio::runPeer(state, "cuts", scdetRound);
    state.counters["fps"] = benchmark::Counter(double(kFrames) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CutFinder(benchmark::State& state) {
    benchratio::runOurs(state, "cuts", searchRound, scdetRound);
    state.counters["fps"] = benchmark::Counter(double(g_frames) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// ffmpeg runs as a child process, so its work shows in wall time but not in this process's CPU
// time.
BENCHMARK(BM_FfmpegScdet)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CutFinder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Lives until main() returns, so wxWidgets stays initialised while the benchmarks run.
    wxInitializer init;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
