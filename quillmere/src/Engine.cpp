// The library's C entry points. Not one lets an exception out: failure is null or 0 with the
// calling thread's last error set.
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "AnimationExtractor.h"
#include "AudioExtractor.h"
#include "Context.h"
#include "DataExtractor.h"
#include "dvd/Author.h"
#include "EngineObject.h"
#include "LastError.h"
#include "MediaInfo.h"
#include "core/Picture.h"

// C linkage keeps the names unmangled for lookup by name, and default visibility exports them even
// when the library is built with hidden symbols.
#define QM_EXPORT extern "C" __attribute__((visibility("default")))

namespace quillmere {
namespace {

std::atomic<uint64_t> g_decoderCodecs{~uint64_t(0)};
// All bits start set, so no codec is masked out until the program passes a mask of its own.
std::atomic<uint64_t> g_encoderCodecs{~uint64_t(0)};
// Codec modules this build ships beyond what the program allows: none yet.
constexpr uint64_t kShippedEncoderCodecs = 0;
std::atomic<void*> g_focusWindow{nullptr};
// Backs the texts handed out as plain pointers. Being per thread, it keeps one thread's call from
// overwriting a text another thread is still reading.
thread_local std::string t_text;

class CMessage final : public CountedObject<moviedisc::IMessage> {
public:
    explicit CMessage(int32_t kind) : m_kind(kind) {}
    int32_t getKind() override { return m_kind; }

private:
    const int32_t m_kind;
};

class CDisplayInfo final : public CountedObject<moviedisc::IDisplayInfo> {
public:
    CDisplayInfo(int32_t width, double rate, double aspect) : m_width(width), m_rate(rate), m_aspect(aspect) {}
    int32_t getWidth() override { return m_width; }
    double getFrameRate() override { return m_rate; }
    double getAspectRatio() override { return m_aspect; }

private:
    const int32_t m_width;
    const double m_rate;
    const double m_aspect;
};

// The context's registered texts for the renderer, holding a reference for as long as it lives.
std::function<std::vector<std::string>(const std::string&)> infileLookup(moviedisc::IContext* context) {
    // A null context, or one of another class, gives an empty function, the same as setting no
    // lookup at all.
    auto* own = dynamic_cast<CContext*>(context);
    if (!own) return {};
    // The reference is taken before the shared_ptr exists, and its deleter gives it back. Copies
    // of the returned function share that one reference, so the context lives until the last copy
    // is gone, even if the caller releases its own earlier.
    own->addRef();
    std::shared_ptr<CContext> held(own, [](CContext* c) { c->release(); });
    return [held](const std::string& id) { return held->getInfiles(id); };
}

// The result is valid until the next keptText on the same thread, whichever entry point makes that
// call.
const char* keptText(std::string text) {
    t_text = std::move(text);
    return t_text.c_str();
}

std::string simdName() {
    __builtin_cpu_init();
    // The widest set is asked for first: a processor with AVX2 has SSE2 as well, so the other
    // order would never report avx2.
    if (__builtin_cpu_supports("avx2")) return "avx2";
    if (__builtin_cpu_supports("sse2")) return "sse2";
    return "none";
}

}  // namespace
}  // namespace quillmere

using namespace quillmere;

QM_EXPORT void MovieDisc_SetAllowedDecoderCodecs(uint64_t mask) { g_decoderCodecs = mask; }

QM_EXPORT void MovieDisc_SetAllowedEncoderCodecs(uint64_t mask) { g_encoderCodecs = mask; }

// Can report more bits than were set, since the shipped codecs are added to the mask. With none
// shipped, a mask of 5 reads back as 5.
QM_EXPORT uint64_t MovieDisc_GetAllowedEncoderCodecs() { return g_encoderCodecs.load() | kShippedEncoderCodecs; }

QM_EXPORT moviedisc::IContext* MovieDisc_createContext(int32_t reserved, int32_t flags) {
    return guarded<moviedisc::IContext*>("MovieDisc_createContext", nullptr, [&]() -> moviedisc::IContext* {
        // Flags other than 0 and 2 are refused here, before a context exists, and the message
        // carries the number that was given.
        if (flags != 0 && flags != 2) return fail<moviedisc::IContext*>("MovieDisc_createContext", nullptr,
                                                                        "unknown context flags " + std::to_string(flags));
        return new CContext(flags);
    });
}

QM_EXPORT moviedisc::IMessage* MovieDisc_createMessage(int32_t kind) {
    return guarded<moviedisc::IMessage*>("MovieDisc_createMessage", nullptr, [&] { return new CMessage(kind); });
}

// Builds the preview's picture extractor. Bad requests end in fail, while anything thrown by the
// parsing or the constructor is caught by guarded; the caller sees null either way.
QM_EXPORT moviedisc::IAnimationExtractor* MovieDisc_getAnimationExtractor(int32_t, moviedisc::IContext* context,
                                                                          const moviedisc::VideoRequest* request,
                                                                          int32_t, int32_t,
                                                                          moviedisc::IBufferListener* listener) {
    const char* entry = "MovieDisc_getAnimationExtractor";
    return guarded<moviedisc::IAnimationExtractor*>(entry, nullptr, [&]() -> moviedisc::IAnimationExtractor* {
        if (!request || !request->infile) return fail<moviedisc::IAnimationExtractor*>(entry, nullptr, "no request");
        core::RenderSettings settings;
        // -1 leaves the size to the engine.
        if (request->width > 0 && request->height > 0) settings.width = request->width, settings.height = request->height;
        settings.resourceFolders = resourceFolders(request->resources, 2);
        settings.infileTexts = infileLookup(context);
        // Each half falls back by itself: 0/0 becomes 25/1 and 30/0 becomes 30/1.
        const int num = request->fpsNum > 0 ? request->fpsNum : 25, den = request->fpsDen > 0 ? request->fpsDen : 1;
        return new CAnimationExtractor(core::parseMovie(request->infile), std::move(settings), num, den, listener);
    });
}

QM_EXPORT moviedisc::IAudioExtractor* MovieDisc_getAudioExtractor(int32_t, moviedisc::IContext*,
                                                                   const moviedisc::AudioRequest* request, int32_t,
                                                                   int32_t) {
    const char* entry = "MovieDisc_getAudioExtractor";
    return guarded<moviedisc::IAudioExtractor*>(entry, nullptr, [&]() -> moviedisc::IAudioExtractor* {
        if (!request || !request->infile) return fail<moviedisc::IAudioExtractor*>(entry, nullptr, "no request");
        // The requested rate is passed on as given; the 48000 fallback exists just in
        // MovieDisc_getAudioDataExtractor.
        return new CAudioExtractor(core::parseMovie(request->infile), request->sampleRate);
    });
}

// The encoder's counterpart of the animation extractor: the same parsing and settings, but the
// frames are pulled through a video source instead of being announced to a listener.
QM_EXPORT moviedisc::IDataExtractor* MovieDisc_getAnimationDataExtractor(const moviedisc::DataBlock* block,
                                                                          const moviedisc::VideoRecord* record) {
    const char* entry = "MovieDisc_getAnimationDataExtractor";
    return guarded<moviedisc::IDataExtractor*>(entry, nullptr, [&]() -> moviedisc::IDataExtractor* {
        if (!record || !record->infile) return fail<moviedisc::IDataExtractor*>(entry, nullptr, "no record");
        core::RenderSettings settings;
        if (record->width > 0 && record->height > 0) settings.width = record->width, settings.height = record->height;
        // Checked after the defaults are settled, so it covers whichever size will be used. The
        // limit keeps a frame's byte count inside int32_t, which the source's render casts it to:
        // 16384 x 16384 x 4 is 1073741824, while doubling one side would give 2147483648, one past
        // the maximum.
        if (settings.width > 16384 || settings.height > 16384)
            return fail<moviedisc::IDataExtractor*>(entry, nullptr, "frame size out of range");
        // The pixel aspect is taken as a pair or not at all, so half a ratio never mixes with a
        // default.
        if (record->parNum > 0 && record->parDen > 0) settings.parNum = record->parNum, settings.parDen = record->parDen;
        const char* folders[] = {record->filterUri, record->animationUri};
        settings.resourceFolders = resourceFolders(folders, 2);
        // The lookup holds its own reference to the context, because frames are rendered long
        // after this call has returned.
        if (block) settings.infileTexts = infileLookup(block->context);
        const int num = record->fpsNum > 0 ? record->fpsNum : 25, den = record->fpsDen > 0 ? record->fpsDen : 1;
        // Building the source renders nothing yet; the first frames start with choosePictureLayout
        // or getNextPicture.
        vesk::P<kmf2::common::IVideoSource> source(
            vesk::adopt(new CRenderedVideoSource(core::parseMovie(record->infile), std::move(settings), num, den)));
        return new CDataExtractor(std::move(source));
    });
}

// Needs no context, so the block is ignored: the mixer works from the parsed movie alone.
QM_EXPORT moviedisc::IDataExtractor* MovieDisc_getAudioDataExtractor(const moviedisc::DataBlock*,
                                                                      const moviedisc::AudioRecord* record) {
    const char* entry = "MovieDisc_getAudioDataExtractor";
    return guarded<moviedisc::IDataExtractor*>(entry, nullptr, [&]() -> moviedisc::IDataExtractor* {
        if (!record || !record->infile) return fail<moviedisc::IDataExtractor*>(entry, nullptr, "no record");
        // The mixer divides positions by this rate to get timestamps, so zero or a negative value
        // is replaced.
        const int rate = record->sampleRate > 0 ? record->sampleRate : 48000;
        vesk::P<kmf2::common::IAudioSource> source(
            vesk::adopt(new CMixedAudioSource(core::parseMovie(record->infile), rate)));
        return new CDataExtractor(std::move(source));
    });
}

// Authors a whole job on the calling thread and returns 1 once dvd::author is through, or 0 on
// failure. The clips' texts are not in the job itself: they are fetched by id from the context, so
// they must be registered before this call.
QM_EXPORT int32_t MovieDisc_encode(const char* job, const char*, const char* tempFolder, const char* filterFolder,
                                   const char* animationsFolder, const char*, const char*, uint64_t,
                                   moviedisc::EncodeCallback callback, void* listener, moviedisc::IContext* context) {
    const char* entry = "MovieDisc_encode";
    return guarded<int32_t>(entry, 0, [&]() -> int32_t {
        if (!job || !tempFolder || !context) return fail<int32_t>(entry, 0, "no job, temporary folder or context");
        // The cast is unchecked, so the context must come from MovieDisc_createContext. No
        // reference is taken either: the lambdas below hold a bare pointer, and the caller has to
        // keep the context until this returns.
        auto* movies = static_cast<CContext*>(context);
        dvd::Inputs inputs;
        // A clip cannot do without its video text, so a missing one throws and the message names
        // the id.
        inputs.videoText = [movies](const std::string& id) {
            std::vector<std::string> texts = movies->getInfiles(id);
            if (texts.empty()) throw std::runtime_error("no infile for the clip " + id);
            return texts.front();
        };
        // Registered video-only first, then audio-only.
        inputs.audioText = [movies](const std::string& id) {
            // The second text under an id is the sound. With a single registration the result is
            // an empty string instead of an error, and texts after the second are ignored.
            std::vector<std::string> texts = movies->getInfiles(id);
            return texts.size() > 1 ? texts[1] : std::string();
        };
        const char* folders[2] = {filterFolder, animationsFolder};
        inputs.resourceFolders = resourceFolders(folders, 2);
        inputs.tempFolder = tempFolder;
        inputs.callback = callback;
        inputs.listener = listener;
        dvd::author(dvd::parseJob(job), inputs);
        // A success leaves no earlier error standing on this thread.
        clearLastError();
        return 1;
    });
}

// An estimate from the clip lengths in seconds. One clip of 60 gives 60 x 10080000 / 8 x 2 =
// 151200000 bytes, plus 16777216 for the work files, 167977216 in all.
QM_EXPORT int64_t MovieDisc_getTempSpaceBytesNeeded(bool, const double* durations, int32_t count, uint64_t) {
    return guarded<int64_t>("MovieDisc_getTempSpaceBytesNeeded", 0, [&]() -> int64_t {
        double seconds = 0;
        // A null list or a count of zero skips the loop and leaves just the fixed 16 MiB. Negative
        // and NaN lengths fail the test below and add nothing.
        for (int32_t i = 0; durations && i < count; ++i)
            if (durations[i] > 0) seconds += durations[i];
        // The program streams and the title files at the full DVD mux rate, and room for the work files.
        return int64_t(seconds * 10080000.0 / 8.0 * 2.0) + (int64_t(16) << 20);
    });
}

QM_EXPORT moviedisc::IMediaInfo* MovieDisc_readMediaInfoEx(const moviedisc::MediaInfoRequest* request) {
    const char* entry = "MovieDisc_readMediaInfoEx";
    return guarded<moviedisc::IMediaInfo*>(entry, nullptr, [&]() -> moviedisc::IMediaInfo* {
        if (!request || !request->uri) return fail<moviedisc::IMediaInfo*>(entry, nullptr, "no request");
        return readMediaInfo(*request);
    });
}

// Describes a display with square pixels for a norm (1 is PAL, 2 the 30000/1001 rate) and an
// aspect (1 is 16:9, 2 is 4:3).
QM_EXPORT moviedisc::IDisplayInfo* MovieDisc_queryDisplayInfo(int32_t, int32_t norm, int32_t aspect) {
    return guarded<moviedisc::IDisplayInfo*>("MovieDisc_queryDisplayInfo", nullptr, [&]() -> moviedisc::IDisplayInfo* {
        const bool pal = norm == 1, wide = aspect == 1;
        // The flags above treat any value but 1 as the other choice, so unknown numbers have to be
        // turned away before they are used.
        if ((norm != 1 && norm != 2) || (aspect != 1 && aspect != 2))
            return fail<moviedisc::IDisplayInfo*>("MovieDisc_queryDisplayInfo", nullptr, "unknown norm or aspect");
        const double rate = pal ? 25.0 : 30000.0 / 1001.0;
        const double ratio = wide ? 16.0 / 9.0 : 4.0 / 3.0;
        // The widths follow from 576 or 480 lines times the aspect: 576 x 16 / 9 = 1024 and 480 x
        // 4 / 3 = 640. 480 x 16 / 9 is 853.33, taken up to the even 854.
        const int32_t width = pal ? (wide ? 1024 : 768) : (wide ? 854 : 640);
        return new CDisplayInfo(width, rate, ratio);
    });
}

// Failure gives 0.0, so the last error is what tells a caller why there is no measurement.
QM_EXPORT double MovieDisc_NormalizeAnalyze(const char* uri, int32_t, int32_t) {
    const char* entry = "MovieDisc_NormalizeAnalyze";
    return guarded<double>(entry, 0.0, [&]() -> double {
        if (!uri) return fail<double>(entry, 0.0, "no file");
        const std::string path = core::pathFromUri(uri);
        // An address that does not map to a local path comes back empty and is refused before the
        // analysis tries to open it.
        if (path.empty()) return fail<double>(entry, 0.0, "not a file");
        return analyseLoudness(path);
    });
}

// No GPU is needed: the renderer runs on the processor.
QM_EXPORT bool MovieDisc_checkGraphicsAdapter() { return true; }

// The choice is dropped on purpose, so that MovieDisc_getCurrentGraphicsAdapter goes on answering
// 0.
QM_EXPORT void MovieDisc_setGraphicsAdapter(int32_t) {}

// Must stay 0: a used adapter makes the Blu-ray builder ask for an encoder the graph builder refuses.
QM_EXPORT int32_t MovieDisc_getCurrentGraphicsAdapter() { return 0; }

QM_EXPORT const char* MovieDisc_getGraphicsInfo() {
    return guarded<const char*>("MovieDisc_getGraphicsInfo", nullptr, [] {
        // hardware_concurrency may return 0 when the count is unknown; the text then says one
        // worker. A typical result is "renderer=cpu simd=avx2 workers=8".
        return keptText("renderer=cpu simd=" + simdName() +
                        " workers=" + std::to_string(std::max(1u, std::thread::hardware_concurrency())));
    });
}

// Returns a fixed, empty store. It shares the thread's text buffer, so it ends the life of a
// pointer got from MovieDisc_getGraphicsInfo on the same thread.
QM_EXPORT const char* MovieDisc_getDecodeInfoStoreXMLDebugInfo(int32_t) {
    return guarded<const char*>("MovieDisc_getDecodeInfoStoreXMLDebugInfo", nullptr,
                                [] { return keptText("<decodeinfostore/>"); });
}

QM_EXPORT void MovieDisc_setFocusWindow(void* window) { g_focusWindow = window; }

// Has to be called on the thread whose call failed, as errors are kept per thread.
QM_EXPORT moviedisc::IError* MovieDisc_getLastError() { return copyLastError(); }
