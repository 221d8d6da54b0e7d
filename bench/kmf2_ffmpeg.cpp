// kmf2_ffmpeg beside the ffmpeg program on the 30-second 1080p H.264 clip of the test script:
//  - decoding every frame to YV12 pictures, against
//    ffmpeg -threads 0 -i clip -f rawvideo -pix_fmt yuv420p -y /dev/null (both decode with FFmpeg's
//    automatic thread count), in frames per second;
//  - the picture at 5 s through the plug-in handler, against
//    ffmpeg -ss 5 -i clip -frames:v 1 -pix_fmt bgra -f rawvideo -, in wall time.
// The decode run also counts the distinct pixel blocks it was handed: a small number means the memory
// manager hands the same blocks round again, so no block is allocated per frame once running.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <set>
#include <string>

#include "kmf2/audio/KMFContextAudio.h"
#include "kmf2/slave/PluginHandler.h"

namespace {

const std::string kClip = std::string(KMF2_BENCH_CLIPS) + "/bench_h264_1080p.mp4";

bool haveClip() {
    static const bool made = std::system((std::string("'") + KMF2_CLIP_SCRIPT + "' '" + KMF2_BENCH_CLIPS + "' bench").c_str()) == 0;
    return made;
}

vesk::P<kmf2::common::IPluginHandler> makeHandler(vesk::P<kmf2::audio::CKMFContextAudio>& context) {
    context = kmf2::audio::makeContextAudio();
    context->addPluginModule(vesk::String(u"kmf2_ffmpeg"));
    return kmf2::common::CPluginHandler::create(context.get(), false);
}

void Kmf2DecodeToYV12(benchmark::State& state) {
    if (!haveClip()) return state.SkipWithError("the clip script failed");
    vesk::P<kmf2::audio::CKMFContextAudio> context;
    vesk::P<kmf2::common::IPluginHandler> handler = makeHandler(context);
    vesk::P<vesk::IURI> uri = vesk::uriFromPath(vesk::String::fromStdString(kClip));
    int64_t frames = 0;
    std::set<const uint8_t*> blocks;
    for (auto _ : state) {
        kmf2::common::SSourceParams record;
        record.bKeepOpened = 1;
        vesk::P<kmf2::common::IVideoSource> source = handler->createVideoSource(uri.get(), &record);
        if (!source) return state.SkipWithError("kmf2_ffmpeg could not open the clip");
        while (vesk::P<kmf2::common::IKMFPicture> picture = source->getNextPicture()) {
            if (picture->getType() != kmf2::common::kPictureYV12) return state.SkipWithError("not a YV12 picture");
            blocks.insert(picture->getImagePlane(0, 0, 0, picture->getWidth(), picture->getHeight())->getData());
            ++frames;
        }
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["distinct_blocks"] = double(blocks.size());
}

void FfmpegDecodeToRawvideo(benchmark::State& state) {
    if (!haveClip()) return state.SkipWithError("the clip script failed");
    const std::string command = "ffmpeg -nostdin -v error -threads 0 -i '" + kClip + "' -f rawvideo -pix_fmt yuv420p -y /dev/null";
    int64_t frames = 0;
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) return state.SkipWithError("ffmpeg failed");
        frames += 750;  // 30 s at 25 frames per second
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

void Kmf2ImageAtTime5s(benchmark::State& state) {
    if (!haveClip()) return state.SkipWithError("the clip script failed");
    vesk::P<kmf2::audio::CKMFContextAudio> context;
    vesk::P<kmf2::common::IPluginHandler> handler = makeHandler(context);
    vesk::P<vesk::IURI> uri = vesk::uriFromPath(vesk::String::fromStdString(kClip));
    for (auto _ : state) {
        int32_t width = 0, height = 0;
        vesk::P<vesk::IMemoryBlock> image = handler->getImageAtTime(uri.get(), 5.0, width, height);
        if (!image || width != 1920) return state.SkipWithError("no picture");
        benchmark::DoNotOptimize(image->getData());
    }
}

void FfmpegImageAtTime5s(benchmark::State& state) {
    if (!haveClip()) return state.SkipWithError("the clip script failed");
    const std::string command =
        "ffmpeg -nostdin -v error -ss 5 -i '" + kClip + "' -frames:v 1 -pix_fmt bgra -f rawvideo - > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) return state.SkipWithError("ffmpeg failed");
}

}  // namespace

BENCHMARK(Kmf2DecodeToYV12)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(FfmpegDecodeToRawvideo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Kmf2ImageAtTime5s)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(FfmpegImageAtTime5s)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_MAIN();
