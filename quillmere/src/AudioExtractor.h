// The preview's sound over the mixer: every chunk is mixed when it is asked for.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "EngineObject.h"
#include "core/Audio.h"
#include "quillmere/MovieDisc.h"

namespace quillmere {

class CAudioChunk final : public CountedObject<moviedisc::IAudioChunk> {
public:
    CAudioChunk(int32_t rate, std::vector<int16_t> samples) : m_rate(rate), m_samples(std::move(samples)) {}
    int32_t getChannels() override { return core::AudioMixer::kChannels; }
    int32_t getSampleRate() override { return m_rate; }
    const void* getData() override { return m_samples.data(); }
    int32_t getFrameCount() override { return int32_t(m_samples.size() / core::AudioMixer::kChannels); }
    int32_t getByteSize(int32_t) override { return int32_t(m_samples.size() * sizeof(int16_t)); }

private:
    const int32_t m_rate;
    const std::vector<int16_t> m_samples;
};

class CAudioExtractor final : public CountedObject<moviedisc::IAudioExtractor> {
public:
    // Sample frames per chunk.
    static constexpr int kChunkFrames = 4096;

    // A list that asks for normalising is analysed on a thread of its own; its gain applies from the
    // first chunk after the analysis ends, as the encoder's normaliser would apply it.
    CAudioExtractor(core::Movie movie, int sampleRate);
    ~CAudioExtractor() override;

    bool prepare() override { return true; }
    void stop() override {}
    bool hasMoreData() override;
    void reset() override { position(0.0); }
    void position(double seconds) override;
    int32_t getChannels() override { return core::AudioMixer::kChannels; }
    int32_t getSampleRate() override { return m_mixer.getSampleRate(); }
    double getDuration() override { return m_mixer.getDuration(); }
    moviedisc::IAudioChunk* nextChunk() override;
    void handle(moviedisc::IMessage*) override {}

private:
    std::mutex m_mutex;
    core::AudioMixer m_mixer;
    int64_t m_next = 0;
    std::atomic<bool> m_stopAnalysis{false};
    std::atomic<double> m_analysedGain{-1.0};
    bool m_gainApplied = false;
    std::thread m_analysis;
};

}  // namespace quillmere
