/*
 * Adapts the movie handler's data extractors to the frame and chunk sources an encoder reads from.
 * The provider packs the encoder info into a record, asks the handler for an extractor and wraps
 * the KMF2 source it yields; a null at either step comes back as null. Frames can be read as
 * packed four-byte pixels with lockNextFrame and releaseFrame, or as whole pictures with
 * nextPicture once chooseLayout has succeeded. Both ways advance the same underlying source and
 * update the same timestamp, so a frame taken one way is not seen by the other.
 */
#include <cstring>
#include <vector>

#include "kmf2/common/Picture.h"
#include "kmf2/common/Plugin.h"
#include "mge/Sources.h"
#include "moviedisc/handler/MovieDiscHandler.h"

namespace mge::moviedisc_kmf2 {

namespace {

// The rendered pictures of an animation data extractor.
class CEngineFrames : public vesk::CObject, public virtual IFrameSource {
public:
    explicit CEngineFrames(vesk::P<kmf2::common::IVideoSource> source) : m_source(std::move(source)) {}
    int32_t getWidth() override { return m_source->getWidth(); }
    int32_t getHeight() override { return m_source->getHeight(); }
    // Returns false, with the outputs untouched, when the source yields no picture. The pixel
    // pointer is good until releaseFrame or the next lock, whichever comes first.
    bool lockNextFrame(const uint8_t** pixels, int32_t* stride) override {
        m_picture = m_source->getNextPicture();
        if (!m_picture) return false;
        const int32_t width = m_picture->getWidth(), height = m_picture->getHeight();
        // The memory block is reachable only through CPictureBase; a picture of another class
        // takes the copying branch below.
        auto* base = vesk::dynamicCast<kmf2::common::CPictureBase>(m_picture.get());
        vesk::P<vesk::IMemoryBlock> data = base ? base->getData() : nullptr;
        // The picture's own memory is used without a copy only if it is RGB, top-down and large
        // enough for packed rows. A 1920x1080 picture needs 8294400 bytes. The product is widened
        // to 64 bits so that large sizes don't overflow.
        if (m_picture->getType() == kmf2::common::kPictureRGB && !m_picture->isBottomUp() && data &&
            data->getSize() >= int64_t(width) * height * 4) {
            // This reference keeps the block alive while the caller reads through the raw pointer.
            m_data = data;
            *pixels = data->getData();
        } else {
            // The buffer is kept between frames, so frames of equal size cause no new allocation.
            m_copy.resize(size_t(width) * height * 4);
            m_picture->copyRect(m_copy.data(), width * 4, 0, 0, width, height);
            *pixels = m_copy.data();
        }
        *stride = width * 4;
        // Cached here so that getTimestamp still answers after releaseFrame has dropped the
        // picture.
        m_time = m_picture->getTimestamp();
        return true;
    }
    void releaseFrame() override {
        m_picture.reset();
        m_data.reset();
    }
    bool hasMoreFrames() override { return !m_source->isEOF(); }
    double getDuration() override { return m_source->getDuration(); }
    double getTimestamp() override { return m_time; }
    // Fails if the source offers no choice of layout or refuses this one; the layout remembered
    // earlier then stays in force.
    bool chooseLayout(int32_t type) override {
        auto* choice = vesk::dynamicCast<kmf2::common::IPictureLayoutChoice>(m_source.get());
        if (!choice || !choice->choosePictureLayout(type)) return false;
        m_layout = type;
        return true;
    }
    vesk::P<kmf2::common::IKMFPicture> nextPicture() override {
        vesk::P<kmf2::common::IKMFPicture> picture = m_source->getNextPicture();
        if (!picture) return nullptr;
        // Stops the encode rather than handing on a picture whose memory is arranged differently
        // from what the caller agreed through chooseLayout.
        if (picture->getType() != m_layout)
            throw kmf2::common::CKMFError(vesk::String(u"the rendered picture is not in the chosen layout"));
        m_time = picture->getTimestamp();
        return picture;
    }

private:
    vesk::P<kmf2::common::IVideoSource> m_source;
    int32_t m_layout = 0;
    vesk::P<kmf2::common::IKMFPicture> m_picture;
    vesk::P<vesk::IMemoryBlock> m_data;
    std::vector<uint8_t> m_copy;
    double m_time = 0;
};

// The mixed sound of an audio data extractor.
class CEngineSound : public vesk::CObject, public virtual IChunkSource {
public:
    explicit CEngineSound(vesk::P<kmf2::common::IAudioSource> source) : m_source(std::move(source)) {}
    vesk::P<kmf2::audio::IAudioChunk> getNextChunk() override {
        vesk::P<kmf2::audio::IAudioChunk> chunk = m_source->getNextAudioChunk();
        // A null chunk leaves the time at that of the last chunk delivered.
        if (chunk) m_time = chunk->getTimestamp();
        return chunk;
    }
    bool hasMoreChunks() override { return !m_source->isEOF(); }
    int32_t getChannelCount() override { return m_source->getChannelCount(); }
    int32_t getSampleRate() override { return m_source->getSampleRate(); }
    double getDuration() override { return m_source->getDuration(); }
    double getTimestamp() override { return m_time; }
    void rewind() override {
        // The source and the cached time go back together; otherwise getTimestamp would report the
        // old position until the next chunk.
        m_source->skipToTime(0.0);
        m_time = 0;
    }

private:
    vesk::P<kmf2::common::IAudioSource> m_source;
    double m_time = 0;
};

class CEngineSourceProvider : public vesk::CObject, public virtual ISourceProvider {
public:
    explicit CEngineSourceProvider(moviedisc::handler::CMovieDiscHandler* handler)
        : m_handler(vesk::P<moviedisc::handler::CMovieDiscHandler>::share(handler)) {}

    vesk::P<IFrameSource> createVideoSource(const VideoEncoderInfo& info, moviedisc::IContext* context) override {
        moviedisc::DataBlock block{nullptr, 0, context, 0};
        // The fields are filled by position and height comes before width, so keep this order in
        // step with the record's declaration. The text pointers are borrowed from info.
        moviedisc::VideoRecord record{info.height,        info.width,       info.infile,
                                      info.baseuri,       info.framerate_num, info.framerate_den,
                                      info.filterbaseuri, info.animationbaseuri, info.themebaseuri,
                                      info.alternativethemebaseuri, info.pixelaspect_num, info.pixelaspect_den};
        auto extractor = handler()->getAnimationDataExtractor(&block, &record);
        if (!extractor) return nullptr;
        vesk::P<kmf2::common::IVideoSource> source = vesk::adopt(extractor->getVideoSource());
        return source ? vesk::P<IFrameSource>(vesk::create<CEngineFrames>(source)) : nullptr;
    }
    vesk::P<IChunkSource> createAudioSource(const AudioEncoderInfo& info, moviedisc::IContext* context) override {
        moviedisc::DataBlock block{nullptr, 0, context, 0};
        // Also positional, with the sample rate ahead of the bitrate.
        moviedisc::AudioRecord record{info.samplerate, info.bitrate, info.infile, info.baseuri, {0, 0, 0, 0}};
        auto extractor = handler()->getAudioDataExtractor(&block, &record);
        if (!extractor) return nullptr;
        vesk::P<kmf2::common::IAudioSource> source = vesk::adopt(extractor->getAudioSource());
        return source ? vesk::P<IChunkSource>(vesk::create<CEngineSound>(source)) : nullptr;
    }

private:
    moviedisc::handler::CMovieDiscHandler* handler() {
        // Looked up on first use, so a provider may be created with a null handler.
        if (!m_handler) m_handler = vesk::getGlobal<moviedisc::handler::CMovieDiscHandler>();
        return m_handler.get();
    }
    vesk::P<moviedisc::handler::CMovieDiscHandler> m_handler;
};

}  // namespace

vesk::P<ISourceProvider> createEngineSourceProvider(moviedisc::handler::CMovieDiscHandler* handler) {
    return vesk::create<CEngineSourceProvider>(handler);
}

}  // namespace mge::moviedisc_kmf2
