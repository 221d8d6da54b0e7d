// Sound conversion and loudness analysis, each beside the public tool that does the same, all on the
// same generated files, in seconds of audio per CPU second ("audio_s_per_cpu_s"):
//  - 48 kHz 5.1 16-bit to 44.1 kHz stereo: the converter in 4096-frame chunks, against
//    ffmpeg -f s16le -ar 48000 -ac 6 -i in.raw -af aresample=44100:filter_size=16:phase_shift=10:
//    linear_interp=0:cutoff=1 -ac 2 -f s16le -y /dev/null, and sox in.wav -r 44100 -c 2 out.wav;
//  - the normaliser's analysis of 44.1 kHz stereo, against ffmpeg -af ebur128 -f null -.
// The tools' CPU time is that of the finished child processes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kmf2/audio/AudioNormalizer.h"
#include "kmf2/audio/SampleRateConverter.h"

namespace {

// Unset, non-numeric, zero or negative values all give 3600, because atoi() returns 0 for text
// such as "abc". The value sizes the inputs and also scales the reported rates, so it must stay
// the same throughout a run.
int seconds() {
    const char* text = std::getenv("FRAMELOOM_BENCH_AUDIO_SECONDS");
    return text && std::atoi(text) > 0 ? std::atoi(text) : 3600;
}

// Covers all threads of this process but no child processes, so it suits the in-process benchmarks
// only.
double ownCpu() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// A running total of user and system time for children that have ended and been waited for.
// std::system() waits for its command, so the difference between a reading before and one after is
// that command's cost.
double childrenCpu() {
    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

void writeWavHeader(std::ofstream& out, int rate, int channels, uint32_t dataBytes) {
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the 44-byte header, so 36 header bytes remain
    // to be added to the data.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    // Bytes per second, then bytes per frame: 48 kHz with 6 channels gives 576,000 and 12.
    u32(uint32_t(rate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
}

// A raw file and the same samples as WAV: one tone per channel with a slow level wobble.
struct SInput {
    std::string raw, wav;
};

SInput makeInput(const std::string& folder, const std::string& name, int rate, int channels) {
    SInput input{folder + "/" + name + ".raw", folder + "/" + name + ".wav"};
    // Benchmarks that ask for the same name share one pair of files, so only the first of them
    // generates it.
    if (std::filesystem::exists(input.wav)) return input;
    const int64_t frames = int64_t(rate) * seconds();
    std::ofstream raw(input.raw, std::ios::binary), wav(input.wav, std::ios::binary);
    // The header goes out before the samples, so the data size is worked out in advance. The
    // default hour of 48 kHz 5.1 is 2,073,600,000 bytes, which fits the 32-bit field.
    writeWavHeader(wav, rate, channels, uint32_t(std::min<int64_t>(frames * channels * 2, 0xFFFFFFF0)));
    std::vector<int16_t> block(size_t(rate) * channels);
    for (int64_t done = 0; done < frames; done += rate) {
        // The level is fixed within each one-second block and stays between 0.05 and 0.35, so
        // samples peak near 11,468 and cannot overflow 16 bits. The tones are whole numbers of
        // hertz, 300 to 1150 over six channels, so each ends a block on a full cycle and the next
        // can start again at i = 0 without a phase jump.
        const double level = 0.2 + 0.15 * std::sin(double(done / rate) * 0.1);
        for (int i = 0; i < rate; ++i)
            for (int c = 0; c < channels; ++c)
                block[size_t(i) * channels + c] =
                    int16_t(32767 * level * std::sin(2 * M_PI * (300.0 + 170.0 * c) * double(i) / rate));
        raw.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 2));
        wav.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 2));
    }
    // Both streams close as the function returns, so the files are complete before a tool or
    // eachBlock() opens them.
    return input;
}

std::string folder() {
    static const std::string path = [] {
        // mkdtemp() replaces the X's inside base itself, so base has to be a modifiable string.
        std::string base = (std::filesystem::temp_directory_path() / "bench_kmf2_audio_XXXXXX").string();
        return std::string(::mkdtemp(base.data()) ? base.c_str() : "");
    }();
    return path;
}

struct SCleanup {
    ~SCleanup() {
        if (!folder().empty()) std::filesystem::remove_all(folder());
    }
} cleanup;

// Reads the raw file in blocks of the given frame count and hands each to use.
template <class Use>
void eachBlock(const std::string& path, int channels, int frames, Use use) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // One buffer serves all blocks, so use must not keep the pointer after it returns. Six
    // channels at 4096 frames make 49,152 bytes; the last block may be shorter, which is why the
    // size read is passed along.
    std::vector<uint8_t> block(size_t(frames) * channels * 2);
    size_t n;
    while ((n = std::fread(block.data(), 1, block.size(), file)) > 0) use(block.data(), int32_t(n));
    std::fclose(file);
}

// Higher is better: 3600 seconds of audio in 12 CPU seconds gives 300.
void report(benchmark::State& state, double audioSeconds, double cpu) {
    state.counters["audio_s_per_cpu_s"] = audioSeconds / cpu;
}

void runTool(benchmark::State& state, const std::string& command) {
    double cpu = 0;
    for (auto _ : state) {
        const double before = childrenCpu();
        // The shell's status decides: anything but 0 ends the benchmark with an error and no rate
        // is reported.
        if (std::system(command.c_str()) != 0) return state.SkipWithError(("failed: " + command).c_str());
        cpu += childrenCpu() - before;
    }
    report(state, double(seconds()) * double(state.iterations()), cpu);
}

void ConverterTo44100Stereo(benchmark::State& state) {
    const SInput input = makeInput(folder(), "surround", 48000, 6);
    double cpu = 0;
    for (auto _ : state) {
        const double before = ownCpu();
        // A new converter per iteration starts without state from the last one. Building it and
        // reading the file both count towards the CPU time, as the tools' start-up and reading do
        // in theirs.
        auto converter = vesk::create<kmf2::samplerateconverter::CSampleRateConverter>(48000, 6, 2, 44100, 2, 2,
                                                                                       nullptr, false);
        int64_t frames = 0;
        eachBlock(input.raw, 6, 4096, [&](const uint8_t* data, int32_t size) {
            // An output frame is 4 bytes, two channels of two bytes each.
            frames += converter->convert(data, size, -1)->getSampleSize() / 4;
        });
        cpu += ownCpu() - before;
        benchmark::DoNotOptimize(frames);
    }
    report(state, double(seconds()) * double(state.iterations()), cpu);
}

void FfmpegAresampleTo44100Stereo(benchmark::State& state) {
    const SInput input = makeInput(folder(), "surround", 48000, 6);
    runTool(state, "ffmpeg -nostdin -v error -f s16le -ar 48000 -ac 6 -i '" + input.raw +
                       "' -af aresample=44100:filter_size=16:phase_shift=10:linear_interp=0:cutoff=1 -ac 2 -f s16le "
                       "-y /dev/null");
}

void SoxTo44100Stereo(benchmark::State& state) {
    const SInput input = makeInput(folder(), "surround", 48000, 6);
    // Here the result is written to a real file and then deleted, so the time includes both. The
    // file is removed only if sox succeeded.
    runTool(state, "sox -V1 '" + input.wav + "' -r 44100 -c 2 '" + folder() + "/out.wav' && rm -f '" + folder() +
                       "/out.wav'");
}

void NormaliserAnalysis(benchmark::State& state) {
    const SInput input = makeInput(folder(), "stereo", 44100, 2);
    double cpu = 0;
    for (auto _ : state) {
        const double before = ownCpu();
        auto normaliser = vesk::create<audionormalizer::CNormalizerTool>(89.0);
        // start() has to succeed before any block is analysed, and finish() comes after the last
        // one, inside the timed span.
        if (!normaliser->start(2, 44100, 2, nullptr)) return state.SkipWithError("libsonbrook.so is missing");
        eachBlock(input.raw, 2, 4096, [&](const uint8_t* data, int32_t size) { normaliser->analyse(data, size); });
        benchmark::DoNotOptimize(normaliser->finish());
        cpu += ownCpu() - before;
    }
    report(state, double(seconds()) * double(state.iterations()), cpu);
}

void FfmpegEbur128(benchmark::State& state) {
    const SInput input = makeInput(folder(), "stereo", 44100, 2);
    runTool(state, "ffmpeg -nostdin -v error -f s16le -ar 44100 -ac 2 -i '" + input.raw +
                       "' -af ebur128 -f null -");
}

}  // namespace

// One iteration is enough, as each handles the whole input. Real time is used because a tool's
// work happens in a child process, which this process's own CPU time would miss.
BENCHMARK(ConverterTo44100Stereo)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(FfmpegAresampleTo44100Stereo)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(SoxTo44100Stereo)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(NormaliserAnalysis)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(FfmpegEbur128)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_MAIN();
