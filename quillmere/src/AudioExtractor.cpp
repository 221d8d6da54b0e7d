/*
 * Mixes the preview's sound chunk by chunk from m_next, while a movie that asks for normalizing is
 * measured on a second thread. That thread has its own mixer and does not take m_mutex, so
 * playback need not wait for it. Its result arrives through m_analysedGain, which nextChunk hands
 * to the playing mixer once.
 */
#include "AudioExtractor.h"

#include <algorithm>
#include <cmath>

#include "MediaInfo.h"

namespace quillmere {

CAudioExtractor::CAudioExtractor(core::Movie movie, int sampleRate) : m_mixer(movie, sampleRate) {
    if (!movie.audio.normalize) return;
    m_analysis = std::thread([this, movie = std::move(movie)]() mutable {
        try {
            constexpr int kRate = 44100;
            core::AudioMixer mixer(std::move(movie), kRate);
            const int64_t end = mixer.getFrameCount();
            // The callback returns false at the end of the sound; m_stopAnalysis is passed along
            // for the destructor to set.
            const double gain = analyseSound(
                [&](int64_t at, int frames, float* out) {
                    if (at >= end) return false;
                    mixer.mixFloat(at, frames, out);
                    return true;
                },
                kRate, &m_stopAnalysis);
            // As the editor does with the analysis's factor: never more than twice as loud.
            m_analysedGain = std::min(gain, 2.0);
        } catch (const std::exception&) {
            // Without an analysis the preview plays unchanged.
        }
    });
}

CAudioExtractor::~CAudioExtractor() {
    // Set before the join, and the join is needed because the thread uses members and destroying a
    // joinable std::thread terminates the program.
    m_stopAnalysis = true;
    if (m_analysis.joinable()) m_analysis.join();
}

bool CAudioExtractor::hasMoreData() {
    std::lock_guard lock(m_mutex);
    return m_next < m_mixer.getFrameCount();
}

void CAudioExtractor::position(double seconds) {
    std::lock_guard lock(m_mutex);
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // A time past the end is held at the frame count, where nextChunk returns null.
    m_next = std::min(m_mixer.getFrameCount(), int64_t(std::llround(seconds * m_mixer.getSampleRate())));
}

moviedisc::IAudioChunk* CAudioExtractor::nextChunk() {
    std::lock_guard lock(m_mutex);
    const int64_t left = m_mixer.getFrameCount() - m_next;
    if (left <= 0) return nullptr;
    const int frames = int(std::min<int64_t>(left, kChunkFrames));
    // Chunks handed out before the analysis finished keep their level; the gain counts from this
    // chunk on.
    if (!m_gainApplied && m_analysedGain.load() >= 0) {
        m_mixer.setGain(m_analysedGain.load());
        m_gainApplied = true;
    }
    std::vector<int16_t> samples(size_t(frames) * core::AudioMixer::kChannels);
    m_mixer.mix(m_next, frames, samples.data());
    m_next += frames;
    return new CAudioChunk(m_mixer.getSampleRate(), std::move(samples));
}

}  // namespace quillmere
