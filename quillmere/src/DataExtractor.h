// The encoder's sources: rendered pictures and mixed sound behind the media client's source
// interfaces, so the encoder reads them like any decoded file.
#pragma once

#include <deque>
#include <future>
#include <mutex>

#include "EngineObject.h"
#include "core/Audio.h"
#include "core/Render.h"
#include "kmf2/common/Plugin.h"
#include "quillmere/MovieDisc.h"

namespace quillmere {

class CRenderedVideoSource final : public vesk::CObject,
                                   public virtual kmf2::common::IVideoSource,
                                   public virtual kmf2::common::IPictureLayoutChoice {
public:
    // Frames rendered ahead of the encoder, each on its own worker.
    static constexpr int kAhead = 6;

    CRenderedVideoSource(core::Movie movie, core::RenderSettings settings, int fpsNum, int fpsDen);
    ~CRenderedVideoSource() override;

    bool isOpened() override { return true; }
    void open() override {}
    void close() override;
    void skipToTime(double timestamp) override;
    double getDuration() override { return m_renderer.getDuration(); }
    int32_t getBufferStatus() override;
    bool isEOF() override;
    void setStartTime(double startTime) override { m_startTime = startTime; }
    double getStartTime() override { return m_startTime; }
    vesk::P<vesk::IURI> getURI() override { return nullptr; }
    bool isLicenceFree() override { return true; }
    vesk::String getPluginName() override { return vesk::String(u"quillmere"); }

    void setMaxSize(int32_t, int32_t) override {}
    int32_t getWidth() override { return m_renderer.getSettings().width; }
    int32_t getHeight() override { return m_renderer.getSettings().height; }
    double peekNextPictureTimestamp() override;
    vesk::P<kmf2::common::IKMFPicture> getNextPicture() override;
    int32_t getPixelAspectNum() override { return m_renderer.getSettings().parNum; }
    int32_t getPixelAspectDen() override { return m_renderer.getSettings().parDen; }
    double getFrameDuration() override { return double(m_fpsDen) / m_fpsNum; }
    int32_t getFrameRateNum() override { return m_fpsNum; }
    int32_t getFrameRateDen() override { return m_fpsDen; }

    // The workers convert each rendered frame into the encoder's layout (even sizes only); the first
    // frames start rendering at once.
    bool choosePictureLayout(int32_t type) override;

    int64_t getFrameCount() const { return m_frames; }

private:
    double timeOf(int64_t k) const { return double(k) * m_fpsDen / m_fpsNum; }
    vesk::P<kmf2::common::IKMFPicture> render(int64_t k, int32_t layout);
    // Starts renders up to kAhead frames past the next one (the caller holds the lock).
    void fill();
    void drop();

    vesk::P<vesk::IMemoryManager> m_memory;
    core::Renderer m_renderer;
    const int m_fpsNum;
    const int m_fpsDen;
    const int64_t m_frames;
    double m_startTime = 0;
    std::mutex m_mutex;
    int64_t m_next = 0;    // the frame getNextPicture gives
    int64_t m_queued = 0;  // the first frame not started yet
    int32_t m_layout = kmf2::common::kPictureRGB;
    std::deque<std::future<vesk::P<kmf2::common::IKMFPicture>>> m_ahead;
};

class CMixedAudioSource final : public vesk::CObject, public virtual kmf2::common::IAudioSource {
public:
    static constexpr int kChunkFrames = 4096;

    CMixedAudioSource(core::Movie movie, int sampleRate);

    bool isOpened() override { return true; }
    void open() override {}
    void close() override {}
    // skipToTime(0) is the rewind after a loudness analysis.
    void skipToTime(double timestamp) override;
    double getDuration() override { return m_mixer.getDuration(); }
    int32_t getBufferStatus() override { return 100; }
    bool isEOF() override;
    void setStartTime(double startTime) override { m_startTime = startTime; }
    double getStartTime() override { return m_startTime; }
    vesk::P<vesk::IURI> getURI() override { return nullptr; }
    bool isLicenceFree() override { return true; }
    vesk::String getPluginName() override { return vesk::String(u"quillmere"); }

    vesk::P<kmf2::common::IAudioStreamInfos> getAudioStreamInfos() override;
    void setAudioStream(int32_t audioIndex) override;
    vesk::P<kmf2::audio::IAudioChunk> getNextAudioChunk() override;
    int32_t getSampleRate() override { return m_mixer.getSampleRate(); }
    int32_t getChannelCount() override { return core::AudioMixer::kChannels; }
    int32_t getBytesPerSample() override { return 2; }
    // Front left and right.
    int32_t getChannelConfiguration() override { return 3; }

private:
    std::mutex m_mutex;
    core::AudioMixer m_mixer;
    double m_startTime = 0;
    int64_t m_next = 0;
};

// One extractor object for either kind of source.
class CDataExtractor final : public CountedObject<moviedisc::IDataExtractor> {
public:
    explicit CDataExtractor(vesk::P<kmf2::common::IVideoSource> video) : m_video(std::move(video)) {}
    explicit CDataExtractor(vesk::P<kmf2::common::IAudioSource> audio) : m_audio(std::move(audio)) {}

    bool prepare() override { return true; }
    kmf2::common::IVideoSource* getVideoSource() override { return vesk::P<kmf2::common::IVideoSource>(m_video).detach(); }
    kmf2::common::IAudioSource* getAudioSource() override { return vesk::P<kmf2::common::IAudioSource>(m_audio).detach(); }

private:
    vesk::P<kmf2::common::IVideoSource> m_video;
    vesk::P<kmf2::common::IAudioSource> m_audio;
};

}  // namespace quillmere
