// Fuzz target of kmf2_ffmpeg: any file must open or be refused, and decode, seek and end without touching
// memory outside its buffers. The module is loaded from the program folder through the plug-in handler.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kmf2/audio/KMFContextAudio.h"
#include "kmf2/slave/PluginHandler.h"

namespace {

struct Harness {
    vesk::P<kmf2::audio::CKMFContextAudio> context = kmf2::audio::makeContextAudio();
    vesk::P<kmf2::common::CPluginHandler> handler;
    std::string path;

    // The module's name goes into the context before the handler is made from it. A count other
    // than 1 aborts at once, since every later input would otherwise be refused and nothing
    // tested.
    Harness() {
        context->addPluginModule(vesk::String(u"kmf2_ffmpeg"));
        handler = vesk::create<kmf2::common::CPluginHandler>(context.get(), false);
        if (handler->getPluginCount() != 1) std::abort();
        const char* folder = std::getenv("TMPDIR");
        // The process number in the name keeps parallel fuzzing processes from overwriting each
        // other's file.
        path = std::string(folder && *folder ? folder : "/tmp") + "/kmf2_ffmpeg_fuzz_" + std::to_string(::getpid()) + ".mp4";
    }
    ~Harness() { ::unlink(path.c_str()); }
};

// Pulls pictures and audio in turn until neither comes or the budget is spent, so an endless
// source cannot hang the run. A cast that fails leaves null, and that kind is skipped.
void drain(kmf2::common::ISource* source, int budget) {
    auto* video = vesk::dynamicCast<kmf2::common::IVideoSource>(source);
    auto* audio = vesk::dynamicCast<kmf2::common::IAudioSource>(source);
    for (int i = 0; i < budget; ++i) {
        bool any = false;
        if (video && video->getNextPicture()) any = true;
        if (audio && audio->getNextAudioChunk()) any = true;
        if (!any) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the module is loaded once per process; each input only truncates and rewrites the
    // same file.
    static Harness harness;
    const int file = ::open(harness.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0) return 0;
    const bool written = ::write(file, data, size) == ssize_t(size);
    ::close(file);
    if (!written) return 0;
    kmf2::common::SSourceParams record;
    record.bKeepOpened = 1;
    record.nSampleRate = 22050;
    record.nChannels = 2;
    record.nBytesPerSample = 2;
    try {
        vesk::P<vesk::IURI> uri = vesk::uriFromPath(vesk::String::fromStdString(harness.path));
        vesk::P<kmf2::common::ISource> source = harness.handler->tryCreateSource(uri.get(), 3, &record);
        if (!source) return 0;
        if (auto* video = vesk::dynamicCast<kmf2::common::IVideoSource>(source.get())) video->setMaxSize(64, 64);
        drain(source.get(), 8);
        // The first drain stops after at most 8 rounds, so this seek usually meets a source in
        // mid-stream. The rewind to 0.0 then has to make a source usable again that may have
        // reached its end.
        source->skipToTime(0.2);
        drain(source.get(), 4);
        source->skipToTime(0.0);
        drain(source.get(), 64);
    } catch (const vesk::CException&) {
    }
    return 0;
}
