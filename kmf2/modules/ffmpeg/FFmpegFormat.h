#pragma once
// Encoding formats and the muxer of the FFmpeg module. A video format writes its elementary stream in
// the file's own raw form and, beside it as "<file>.nut", the same packets with their time stamps, which
// raw streams cannot carry; the muxer prefers that copy.
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "kmf2/common/Muxer.h"
#include "kmf2/common/PluginModule.h"

namespace kmf2::ffmpeg {

// The extensions that have an encoding format here.
const std::vector<const char*>& videoFormatExtensions();
const std::vector<const char*>& audioFormatExtensions();
const std::vector<const char*>& muxerExtensions();
bool isVideoFormatExtension(const std::string& extension);
bool isAudioFormatExtension(const std::string& extension);

// One output file of one codec, opened on the first write.
class CFFmpegEncoderFile {
public:
    CFFmpegEncoderFile(std::string path, std::string extension, const common::SFormatParams& params, bool video);
    ~CFFmpegEncoderFile();

    bool isOpened() const { return m_codec != nullptr; }
    void open();
    // Drains the encoder and finishes both files; raises CKMFError on failure.
    void close();
    // With an owner, an encoder that copies each picture before the call returns reads the planes where they
    // lie, holding the owner only for that call; any other encoder gets its own copy.
    void writeVideo(const uint8_t* const planes[3], const int strides[3], double timestamp,
                    vesk::IMemoryBlock* owner = nullptr);
    void writeAudio(const uint8_t* samples, int32_t bytes, double timestamp);

    common::SFormatParams& params() { return m_params; }

private:
    void openOutput(AVFormatContext*& context, const char* muxer, const std::string& path);
    void encode(AVFrame* frame);
    void writePacket(AVPacket* packet);
    void flushAudio(bool last);
    void releaseAll();

    std::string m_path;
    std::string m_extension;
    common::SFormatParams m_params;
    bool m_video;
    bool m_failed = false;
    AVCodecContext* m_codec = nullptr;
    AVFormatContext* m_raw = nullptr;
    AVFormatContext* m_stamped = nullptr;
    AVFrame* m_frame = nullptr;
    SwrContext* m_resampler = nullptr;
    int64_t m_lastPts = -1;
    int64_t m_samplesOut = 0;
    std::vector<uint8_t> m_pendingAudio;  // interleaved signed 16-bit input not yet encoded
};

class CFFmpegVideoFormat : public vesk::CObject, public virtual common::IVideoFormat {
public:
    CFFmpegVideoFormat(const vesk::IURI* uri, const std::string& extension, const common::SFormatParams& params);

    bool isOpened() override { return m_file.isOpened(); }
    void open() override { m_file.open(); }
    void close() override { m_file.close(); }
    vesk::P<vesk::IURI> getURI() override { return m_uri; }
    bool isLicenceFree() override;
    vesk::String getPluginName() override { return vesk::String(u"kmf2_ffmpeg"); }
    int64_t getEstimatedSizeBytes(double duration) override;
    common::SFormatParams* getVideoParameter() override { return &m_params; }
    void writeFrame(const vesk::P<common::IKMFPicture>& picture) override;
    int32_t getWantedImageType() override { return common::kPictureYV12; }

private:
    vesk::P<vesk::IURI> m_uri;
    std::string m_extension;
    common::SFormatParams m_params;
    CFFmpegEncoderFile m_file;
};

class CFFmpegAudioFormat : public vesk::CObject, public virtual common::IAudioFormat {
public:
    CFFmpegAudioFormat(const vesk::IURI* uri, const std::string& extension, const common::SFormatParams& params);

    bool isOpened() override { return m_file.isOpened(); }
    void open() override { m_file.open(); }
    void close() override { m_file.close(); }
    vesk::P<vesk::IURI> getURI() override { return m_uri; }
    bool isLicenceFree() override;
    vesk::String getPluginName() override { return vesk::String(u"kmf2_ffmpeg"); }
    int64_t getEstimatedSizeBytes(double duration) override;
    int32_t getSampleRate() override { return m_params.nSampleRate; }
    int32_t getChannelCount() override { return m_params.nChannels; }
    int32_t getBytesPerSample() override { return 2; }
    void setAudioQuality(double) override {}
    void setAudioBitRate(int32_t nominal, int32_t, int32_t) override;
    void writeAudioChunk(const vesk::P<audio::IAudioChunk>& chunk) override;

private:
    vesk::P<vesk::IURI> m_uri;
    std::string m_extension;
    common::SFormatParams m_params;
    CFFmpegEncoderFile m_file;
};

// Copies the inputs' streams into the container the output's extension names and writes the metadata
// file "<output>.metadata" beside it.
class CFFmpegMuxer : public vesk::CObject, public virtual common::IMuxer {
public:
    explicit CFFmpegMuxer(const vesk::IURI* uri);

    void addInput(const vesk::IURI* uri) override;
    bool run(common::IMuxerProgressListener* listener) override;

private:
    vesk::P<vesk::IURI> m_uri;
    std::vector<std::string> m_inputs;
};

}  // namespace kmf2::ffmpeg
