#pragma once
// Interleaved PCM of any supported layout (1 to 8 channels, 8-, 16-, 24- or 32-bit integer samples,
// any rate) to interleaved or planar 16-bit PCM of a chosen rate and channel count, chunk by chunk.
#include <cstdint>
#include <vector>

#include "kmf2/common/AudioChunk.h"
#include "vesk/MemoryManager.h"
#include "vesk/Object.h"

struct SwrContext;

namespace kmf2::samplerateconverter {

class CSampleRateConverter : public vesk::CObject {
public:
    // One output call holds at most this many frames; the resampler keeps the rest for the next call.
    static constexpr int32_t kMaxOutputFrames = 96000;
    // The highest rate audio files and devices use (768 kHz PCM); both rates must lie in 1 to this.
    static constexpr int32_t kMaxRate = 768000;

    // Remixes one 16-bit sample per source channel and frame into one per target channel.
    class CChannelConverter : public vesk::CObject {
    public:
        // configuration -1 matches any audio coding mode.
        CChannelConverter(int32_t sourceChannels, int32_t targetChannels, int32_t configuration)
            : m_sourceChannels(sourceChannels), m_targetChannels(targetChannels), m_configuration(configuration) {}

        int32_t getSourceChannels() const { return m_sourceChannels; }
        int32_t getTargetChannels() const { return m_targetChannels; }
        int32_t getConfiguration() const { return m_configuration; }

        // Source pointers advance by strideBytes per frame, target pointers by one sample.
        virtual void convert(int32_t frames, const uint8_t* const* source, int32_t strideBytes,
                             int16_t* const* target) = 0;

    private:
        int32_t m_sourceChannels;
        int32_t m_targetChannels;
        int32_t m_configuration;
    };

    class CMonoToMonoConverter;
    class CMonoToStereoConverter;
    class CMonoTo3ChannelConverter;
    class CMonoTo6ChannelConverter;
    class CStereoToMonoConverter;
    class CStereoToStereoConverter;
    class CStereoTo3ChannelConverter;
    class CStereoTo6ChannelConverter;
    class C3ChannelToMonoConverter;
    class C3ChannelToStereoConverter;
    class C3ChannelTo3ChannelConverter;
    class C3ChannelTo6ChannelConverterAcmod4;
    class C3ChannelTo6ChannelConverter;
    class C4ChannelToStereoConverterAcmod5;
    class C4ChannelToStereoConverter;
    class C4ChannelTo4ChannelConverter;
    class C4ChannelTo6ChannelConverterAcmod6;
    class C4ChannelTo6ChannelConverter;
    class C5ChannelToStereoConverter;
    class C5ChannelTo6Converter;
    class C6ChannelToMonoConverter;
    class C6ChannelToStereoConverter;
    class C6ChannelTo3ChannelConverter;
    class C6ChannelTo6ChannelConverter;
    class C8ChannelToStereoConverter;
    class C8ChannelTo6ChannelConverter;

    // Rates must be 1 to kMaxRate, channel counts 1 to 8 and the target sample size 2 bytes; anything else
    // raises vesk::CError. A null memory manager means a new one of 30 classes.
    CSampleRateConverter(int32_t sourceRate, int32_t sourceChannels, int32_t sourceBytesPerSample,
                         int32_t targetRate, int32_t targetChannels, int32_t targetBytesPerSample,
                         vesk::IMemoryManager* memory = nullptr, bool planar = false);
    ~CSampleRateConverter() override;

    // One block of interleaved source samples; a null or empty block stands for one second of silence.
    // configuration is the source's audio coding mode, -1 when it states none.
    vesk::P<audio::IAudioChunk> convert(const uint8_t* samples, int32_t size, int32_t configuration);
    // At the end of the stream: the frames the resampler still holds, one call's worth at a time, then
    // null; the next convert starts a new stream.
    vesk::P<audio::IAudioChunk> flush();
    // The next chunk starts at that time, and the frame count restarts.
    void setStartTime(double seconds);
    int32_t getChannelCount() const { return m_targetChannels; }

    // The clip-free mix of two 16-bit values.
    static int16_t mix(int16_t x, int16_t y);

private:
    // The interleaved source as 16-bit samples, remixed into one planar block per target channel.
    void convertChannels(const uint8_t* source, int32_t size, int32_t configuration);
    void toShortSamples(const uint8_t* source, int32_t samples);
    CChannelConverter* findChannelConverter(int32_t configuration) const;
    void openResampler();
    // The chunk of the frames the last resampler call put into m_resampled.
    vesk::P<audio::IAudioChunk> resampledChunk(int produced);

    vesk::P<vesk::IMemoryManager> m_memory;
    double m_startTime = -1.0;
    bool m_startTimeSet = false;
    int32_t m_sourceRate, m_sourceChannels, m_sourceBytesPerSample;
    int32_t m_targetRate, m_targetChannels, m_targetBytesPerSample;
    bool m_planar;
    uint32_t m_producedFrames = 0;
    SwrContext* m_resampler = nullptr;
    std::vector<vesk::P<CChannelConverter>> m_converters;

    // Scratch of one call, kept to spare the allocations.
    std::vector<int16_t> m_shortSamples;
    std::vector<std::vector<int16_t>> m_channelBlocks;
    std::vector<std::vector<int16_t>> m_resampled;
};

}  // namespace kmf2::samplerateconverter
