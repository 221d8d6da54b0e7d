// Muxing a 10-min 1080p MPEG-2 transport stream and its 48 kHz WAV into a Blu-ray clip: our BDAV
// muxer beside ffmpeg's m2ts mode (stream copy, PCM for Blu-ray) on the same inputs, in MB/s of output.
// The inputs are made once into the build folder (a few minutes). Run by hand:
//   build/bin/bench_kmf2_bdav --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BdavMuxer.h"

namespace fs = std::filesystem;

namespace {

const fs::path kInputs = BENCH_BDAV_INPUTS;

bool makeInputs() {
    static const bool made = [] {
        fs::create_directories(kInputs);
        const fs::path video = kInputs / "video0.ts", audio = kInputs / "audio0.wav";
        if (fs::exists(video) && fs::exists(audio)) return true;
        const std::string v = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=24:duration=600 "
                              "-c:v mpeg2video -b:v 22M -maxrate 22M -bufsize 9M -g 24 -bf 2 -f mpegts '" +
                              video.string() + "'";
        const std::string a = "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=600:sample_rate=48000 "
                              "-ac 2 -c:a pcm_s16le '" + audio.string() + "'";
        return std::system(v.c_str()) == 0 && std::system(a.c_str()) == 0;
    }();
    return made;
}

void report(benchmark::State& state, const fs::path& out) {
    const double bytes = double(fs::file_size(out));
    state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    fs::remove(out);
}

void BM_FfmpegM2ts(benchmark::State& state) {
    if (!makeInputs()) return state.SkipWithError("ffmpeg could not make the inputs");
    const fs::path out = kInputs / "ffmpeg.m2ts";
    const std::string command = "ffmpeg -nostdin -loglevel error -y -i '" + (kInputs / "video0.ts").string() + "' -i '" +
                                (kInputs / "audio0.wav").string() +
                                "' -map 0:v -map 1:a -c:v copy -c:a pcm_bluray -f mpegts -mpegts_m2ts_mode 1 '" +
                                out.string() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) return state.SkipWithError("ffmpeg failed");
    report(state, out);
}

void BM_OurBdavMuxer(benchmark::State& state) {
    if (!makeInputs()) return state.SkipWithError("ffmpeg could not make the inputs");
    const fs::path out = kInputs / "ours.m2ts";
    for (auto _ : state) {
        auto result = kmf2::m2ts::muxBdav((kInputs / "video0.ts").string(), (kInputs / "audio0.wav").string(), out.string());
        benchmark::DoNotOptimize(result.finished);
    }
    report(state, out);
}

}  // namespace

BENCHMARK(BM_FfmpegM2ts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OurBdavMuxer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
