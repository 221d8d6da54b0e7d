#pragma once
// A video, audio or still-picture source over libavformat and libavcodec.
#include <deque>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "kmf2/common/PluginModule.h"

namespace kmf2::ffmpeg {

class CFFmpegSource : public vesk::CObject, public virtual common::IVideoSource, public virtual common::IAudioSource {
public:
    // Packets kept for a stream the caller is not reading at the moment.
    static constexpr size_t kMaxQueuedPackets = 4096;

    CFFmpegSource(common::IKMFContext* context, const vesk::IURI* uri, int32_t types,
                  const common::SSourceParams& params);
    ~CFFmpegSource() override;

    bool isOpened() override { return m_format != nullptr; }
    void open() override;
    void close() override;
    void skipToTime(double timestamp) override;
    double getDuration() override { return m_duration; }
    int32_t getBufferStatus() override { return 0; }
    bool isEOF() override { return m_eof; }
    void setStartTime(double startTime) override { m_startTime = startTime; }
    double getStartTime() override { return m_startTime; }
    vesk::P<vesk::IURI> getURI() override { return m_uri; }
    bool isLicenceFree() override;
    vesk::String getPluginName() override { return vesk::String(u"kmf2_ffmpeg"); }

    void setMaxSize(int32_t width, int32_t height) override;
    int32_t getWidth() override { return m_outWidth; }
    int32_t getHeight() override { return m_outHeight; }
    double peekNextPictureTimestamp() override;
    vesk::P<common::IKMFPicture> getNextPicture() override;
    int32_t getPixelAspectNum() override { return m_aspect.num; }
    int32_t getPixelAspectDen() override { return m_aspect.den; }
    double getFrameDuration() override { return m_rate.num > 0 ? double(m_rate.den) / m_rate.num : 0.0; }
    int32_t getFrameRateNum() override { return m_rate.num; }
    int32_t getFrameRateDen() override { return m_rate.den; }

    vesk::P<common::IAudioStreamInfos> getAudioStreamInfos() override;
    void setAudioStream(int32_t audioIndex) override;
    vesk::P<audio::IAudioChunk> getNextAudioChunk() override;
    int32_t getSampleRate() override { return m_params.nSampleRate; }
    int32_t getChannelCount() override { return m_params.nChannels; }
    int32_t getBytesPerSample() override { return m_params.nBytesPerSample; }
    int32_t getChannelConfiguration() override { return m_params.nChannelConfiguration; }

private:
    struct Stream {
        int index = -1;
        AVCodecContext* codec = nullptr;
        std::deque<AVPacket*> queue;
        bool drained = false;  // the end-of-stream packet went to the decoder
        bool ended = false;    // the decoder gave everything
    };

    void openFile();
    void openStreams();
    // The stream index of the n-th audio stream, -1 when the file has fewer.
    int audioStreamIndex(int ordinal) const;
    void setupResampler();
    // Sets the converter up for sound in that layout, format and rate; false when it cannot convert it.
    bool setupResampler(const AVChannelLayout& layout, int format, int rate);
    bool fitsResampler(const AVFrame* frame) const;
    void openDecoder(Stream& stream, int index);
    void closeDecoder(Stream& stream);
    void clearQueue(Stream& stream);
    // Reads packets until the stream has one queued; false at the end of the file.
    bool fillQueue(Stream& stream);
    // The next decoded frame of the stream into frame; false after the end.
    bool decodeNext(Stream& stream, AVFrame* frame);
    void updateOutputSize();
    double frameTime(const AVFrame* frame, const Stream& stream) const;
    bool decodePicture();
    vesk::P<common::IKMFPicture> makePicture(const AVFrame* frame, double timestamp);
    vesk::P<vesk::IMemoryBlock> newBlock(int64_t size);
    [[noreturn]] void raise(const char* what, int error = 0);

    vesk::P<common::IKMFContext> m_context;
    vesk::P<vesk::IMemoryManager> m_memory;
    vesk::P<vesk::IURI> m_uri;
    int32_t m_types;
    common::SSourceParams m_params;
    int m_audioChoice = 0;

    AVFormatContext* m_format = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    Stream m_video;
    Stream m_audio;
    SwsContext* m_scaler = nullptr;
    SwrContext* m_resampler = nullptr;
    AVChannelLayout m_resamplerLayout{};
    int m_resamplerFormat = -1;
    int m_resamplerRate = 0;
    // A decoded frame kept back while the converter gives what it still holds of the previous format.
    bool m_heldFrame = false;
    AVFrame* m_held = nullptr;

    double m_duration = 0.0;
    double m_startTime = 0.0;
    int64_t m_fileStart = 0;  // AV_TIME_BASE units
    AVRational m_rate{0, 1};
    AVRational m_aspect{1, 1};
    int32_t m_maxWidth = 0, m_maxHeight = 0;
    int32_t m_outWidth = 0, m_outHeight = 0;
    bool m_eof = false;

    // The picture decoded ahead by peekNextPictureTimestamp.
    vesk::P<common::IKMFPicture> m_pending;
    // Pictures and samples before this time are dropped after a seek.
    double m_skipBefore = -1.0;
    double m_audioSkipBefore = -1.0;
    // Output samples delivered since the last seek, and the time of the first.
    int64_t m_audioSamples = 0;
    double m_audioBase = -1.0;
};

}  // namespace kmf2::ffmpeg
