#include "mge/Sources.h"
#include "moviedisc/handler/MovieDiscHandler.h"

namespace mge::moviedisc_kmf2 {

namespace {

// The disc engine's data extractors. The engine does not hand out its frame and sound sources yet: until
// it does, every request answers null and the builder reports the missing extractor.
class CEngineSourceProvider : public vesk::CObject, public virtual ISourceProvider {
public:
    vesk::P<IFrameSource> createVideoSource(const VideoEncoderInfo& info, moviedisc::IContext* context) override {
        moviedisc::DataBlock block{nullptr, 0, context, 0};
        moviedisc::VideoRecord record{info.height,        info.width,       info.infile,
                                      info.baseuri,       info.framerate_num, info.framerate_den,
                                      info.filterbaseuri, info.animationbaseuri, info.themebaseuri,
                                      info.alternativethemebaseuri, info.pixelaspect_num, info.pixelaspect_den};
        auto handler = vesk::getGlobal<moviedisc::handler::CMovieDiscHandler>();
        if (!handler) return nullptr;
        auto extractor = handler->getAnimationDataExtractor(&block, &record);
        return nullptr;
    }
    vesk::P<IChunkSource> createAudioSource(const AudioEncoderInfo& info, moviedisc::IContext* context) override {
        moviedisc::DataBlock block{nullptr, 0, context, 0};
        moviedisc::AudioRecord record{info.samplerate, info.bitrate, info.infile, info.baseuri, {0, 0, 0, 0}};
        auto handler = vesk::getGlobal<moviedisc::handler::CMovieDiscHandler>();
        if (!handler) return nullptr;
        auto extractor = handler->getAudioDataExtractor(&block, &record);
        return nullptr;
    }
};

}  // namespace

vesk::P<ISourceProvider> createEngineSourceProvider() { return vesk::create<CEngineSourceProvider>(); }

}  // namespace mge::moviedisc_kmf2
