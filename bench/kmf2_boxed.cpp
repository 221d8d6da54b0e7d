// Sources and formats in a slave process, on the 30-second 1080p H.264 clip of the test script:
//  - every frame as YV12 pictures, boxed with prefetching, against the same module in process and against
//    ffmpeg -i clip -f rawvideo -pix_fmt yuv420p pipe:1 read by this program, in frames per second;
//  - 1080p RGB frames into the slave test module's recording format (writing to /dev/null), boxed against
//    in process, in frames per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kmf2/audio/KMFContextAudio.h"
#include "kmf2/common/PluginModule.h"
#include "kmf2/slave/Encapsulated.h"
#include "vesk/System.h"

using namespace kmf2::common;

namespace {

// Measures how many 1080p frames per second pass through a plug-in module, boxed or loaded into
// this process. decode() pulls pictures from a video source until none is left, and encode()
// pushes one prepared picture into a video format 100 times an iteration. A flag picks the boxed
// or the local path, so the work around it stays the same. The frame counts add up over the
// iterations and become rates in the fps counter.
const std::string kClip = std::string(KMF2_BENCH_CLIPS) + "/bench_h264_1080p.mp4";

bool haveClip() {
    // The static initialiser runs the script on the first call alone, so the benchmarks share one
    // result. The single quotes keep paths with spaces whole in the shell.
    static const bool made =
        std::system((std::string("'") + KMF2_CLIP_SCRIPT + "' '" + KMF2_BENCH_CLIPS + "' bench").c_str()) == 0;
    return made;
}

vesk::P<IKMFPlugin> localModule(IKMFContext* context, const char* name) {
    vesk::CURI file(vesk::String::fromStdString(std::string("lib") + name + ".so"));
    // The bare file name is combined with the executable's URI, not the working directory:
    // kmf2_ffmpeg is looked for as libkmf2_ffmpeg.so.
    vesk::P<vesk::IURI> uri = vesk::create<vesk::CURI>(vesk::getGlobal<vesk::ISystem>()->getExecutableURI().get(),
                                                       static_cast<const vesk::IURI*>(&file));
    return vesk::create<CPluginModule>(context, uri.get());
}

void decode(benchmark::State& state, bool boxed) {
    if (!haveClip()) return state.SkipWithError("the clip script failed");
    vesk::P<kmf2::audio::CKMFContextAudio> context = kmf2::audio::makeContextAudio();
    context->setSwitchA(true);
    // Made once, ahead of the timed loop, while creating, opening and closing a source count in
    // each iteration. It is declared after the context, so it is released first.
    vesk::P<IKMFPlugin> plugin =
        boxed ? vesk::adopt<IKMFPlugin>(new CPluginModuleBoxed(context.get(), vesk::String(u"kmf2_ffmpeg")))
              : localModule(context.get(), "kmf2_ffmpeg");
    vesk::P<vesk::IURI> uri = vesk::uriFromPath(vesk::String::fromStdString(kClip));
    int64_t frames = 0;
    for (auto _ : state) {
        SSourceParams record;
        record.bKeepOpened = 1;
        vesk::P<ISource> source = plugin->tryCreateSource(uri.get(), kTypeVideoSource, true, &record);
        if (!source) return state.SkipWithError("no source");
        source->open();
        auto* video = vesk::dynamicCast<IVideoSource>(source);
        // A null picture ends the clip. The pointer lives for one turn of the loop, so its
        // reference is dropped before the next picture is asked for.
        while (vesk::P<IKMFPicture> picture = video->getNextPicture()) {
            if (picture->getType() != kPictureYV12) return state.SkipWithError("not a YV12 picture");
            ++frames;
        }
        source->close();
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

void BoxedDecodeToYV12(benchmark::State& state) { decode(state, true); }
void InProcessDecodeToYV12(benchmark::State& state) { decode(state, false); }

void FfmpegPipeToYV12(benchmark::State& state) {
    if (!haveClip()) return state.SkipWithError("the clip script failed");
    const std::string command = "ffmpeg -nostdin -v error -i '" + kClip + "' -f rawvideo -pix_fmt yuv420p pipe:1";
    // Full-size luma plus two chroma planes of a quarter each: 2,073,600 + 2 * 518,400 = 3,110,400
    // bytes.
    const size_t frameBytes = 1920 * 1080 * 3 / 2;
    std::vector<char> buffer(frameBytes);
    int64_t frames = 0;
    for (auto _ : state) {
        // A fresh ffmpeg for each iteration puts its start-up into the time. The first short read
        // ends the loop, so an incomplete last frame is not counted.
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return state.SkipWithError("ffmpeg failed");
        while (std::fread(buffer.data(), 1, frameBytes, pipe) == frameBytes) ++frames;
        ::pclose(pipe);
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

void encode(benchmark::State& state, bool boxed) {
    vesk::P<kmf2::audio::CKMFContextAudio> context = kmf2::audio::makeContextAudio();
    vesk::P<vesk::IURI> uri = vesk::uriFromPath(vesk::String(u"/dev/null"));
    std::vector<uint8_t> pixels(1920 * 1080 * 4, 0x5a);
    vesk::P<vesk::IMemoryBlock> block(vesk::adopt(new vesk::CMemoryBlock(int32_t(pixels.size()), pixels.data())));
    vesk::P<IKMFPicture> picture(makeRGBPicture(context->getMemoryManager().get(), 0.0, block.get(), 1920, 1080, false));
    // Stays null on the boxed path, which builds its format straight from the module name and does
    // not touch this pointer.
    vesk::P<IKMFPlugin> local = boxed ? nullptr : localModule(context.get(), "kmf2_test_slave");
    int64_t frames = 0;
    for (auto _ : state) {
        vesk::P<IFormat> format =
            boxed ? vesk::adopt<IFormat>(new CEncapsulatedFormat(context.get(), vesk::String(u"kmf2_test_slave"),
                                                                 uri.get(), kTypeVideoFormat, nullptr))
                  : local->tryCreateFormat(uri.get(), kTypeVideoFormat, true, nullptr);
        format->open();
        auto* video = vesk::dynamicCast<IVideoFormat>(format);
        for (int i = 0; i < 100; ++i, ++frames) video->writeFrame(picture);
        format->close();
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

void BoxedRecordRGB1080p(benchmark::State& state) { encode(state, true); }
void InProcessRecordRGB1080p(benchmark::State& state) { encode(state, false); }

}  // namespace

// Wall time matters here: the slave and ffmpeg work in other processes, whose CPU time this
// process's own clock would miss. It is also the time that the fps rates are divided by.
BENCHMARK(BoxedDecodeToYV12)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(InProcessDecodeToYV12)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(FfmpegPipeToYV12)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BoxedRecordRGB1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(InProcessRecordRGB1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_MAIN();
