// The recording path (blocks of a 48 kHz mono input through the queue, the converter to 44.1 kHz stereo
// and the MP3 writer at 128 kbit/s) beside "lame -b 128 in.wav out.mp3" on the same samples, both timed
// from start to the finished file. "ratio" is lame's time over ours: at least 0.8 is the goal.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "med/media/AudioRecorder.h"
#include "vesk/Pathes.h"

namespace {

namespace fs = std::filesystem;

// Length of the test tone in seconds. An unset variable, unreadable text (atoi gives 0), zero or a
// negative number all fall back to 600.
int seconds() {
    const char* text = std::getenv("FRAMELOOM_BENCH_RECORDING_SECONDS");
    return text && std::atoi(text) > 0 ? std::atoi(text) : 600;
}

// Built once on the first call and shared, so both rows work on the same signal. The slow factor
// swings between 0.2 and 1.0, so the peak stays within 7000 and fits int16_t. 600 seconds make
// 28,800,000 samples.
const std::vector<int16_t>& samples() {
    static std::vector<int16_t> made = [] {
        std::vector<int16_t> s(size_t(seconds()) * 48000);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = int16_t(7000 * std::sin(2 * M_PI * 220 * double(i) / 48000) * (0.6 + 0.4 * std::sin(double(i) / 9000)));
        return s;
    }();
    return made;
}

// The first call creates the folder and later calls return the same path, so main can use it for
// the cleanup.
fs::path folder() {
    static fs::path made = [] {
        char pattern[] = "/tmp/bench_med_recording.XXXXXX";
        return fs::path(::mkdtemp(pattern));
    }();
    return made;
}

// Writes a 44-byte header and the samples the first time and returns the existing file after that.
// The integers go out in the machine's byte order, which is WAV's on a little-endian machine.
fs::path wavFile() {
    const fs::path path = folder() / "in.wav";
    if (fs::exists(path)) return path;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = uint32_t(samples().size() * 2);
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8
    // for the data chunk's header, then the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(48000);
    // Bytes per second: 48000 samples of 2 bytes. It must change together with the rate above and
    // the block size below.
    u32(96000);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples().data()), std::streamsize(bytes));
    return path;
}

// Lame stores its mean here for Recorder. It stays 0 when Lame is filtered out or fails, and the
// ratio is then reported as 0.
double lameSeconds = 0;

void Lame(benchmark::State& state) {
    // Building the command also writes the WAV file, so that cost falls outside the timed span.
    const std::string command = "lame --quiet -b 128 '" + wavFile().string() + "' '" + (folder() / "lame.mp3").string() + "'";
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("lame did not run");
            return;
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    lameSeconds = total / double(state.iterations());
}

void Recorder(benchmark::State& state) {
    const fs::path out = folder() / "ours.mp3";
    auto uri = vesk::pathToURI(vesk::String::fromStdString(out.string()));
    const auto& s = samples();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto encoder = vesk::create<med::CAudioInDeviceListenerEncoder>(
            uri.get(), vesk::media::CAudioFormat(48000, 16, 1), nullptr, s.size() * 2 + 1);
        // The last block may be shorter: one second has 48000 samples, which is 46 blocks of 1024
        // and a rest of 896, passed as 1792 bytes.
        for (size_t at = 0; at < s.size(); at += 1024)
            encoder->onAudioData(s.data() + at, int32_t(std::min<size_t>(1024, s.size() - at) * 2));
        // Finishing lies inside the timed span, as lame's time also runs until its process has
        // ended.
        encoder->finish();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double ours = total / double(state.iterations());
    state.counters["ratio"] = lameSeconds > 0 ? lameSeconds / ours : 0;
    state.counters["audio_s_per_s"] = double(seconds()) / ours;
}

// Lame has to be registered first because Recorder divides its mean. Real time is used because
// lame works in a child process, whose CPU time this process's clock does not show.
BENCHMARK(Lame)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Recorder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(folder(), ec);
    return 0;
}
