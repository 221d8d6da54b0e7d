#include "AudioExtractor.h"

#include <cmath>

namespace quillmere {

CAudioExtractor::CAudioExtractor(core::Movie movie, int sampleRate) : m_mixer(std::move(movie), sampleRate) {}

bool CAudioExtractor::hasMoreData() {
    std::lock_guard lock(m_mutex);
    return m_next < m_mixer.getFrameCount();
}

void CAudioExtractor::position(double seconds) {
    std::lock_guard lock(m_mutex);
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    m_next = std::min(m_mixer.getFrameCount(), int64_t(std::llround(seconds * m_mixer.getSampleRate())));
}

moviedisc::IAudioChunk* CAudioExtractor::nextChunk() {
    std::lock_guard lock(m_mutex);
    const int64_t left = m_mixer.getFrameCount() - m_next;
    if (left <= 0) return nullptr;
    const int frames = int(std::min<int64_t>(left, kChunkFrames));
    std::vector<int16_t> samples(size_t(frames) * core::AudioMixer::kChannels);
    m_mixer.mix(m_next, frames, samples.data());
    m_next += frames;
    return new CAudioChunk(m_mixer.getSampleRate(), std::move(samples));
}

}  // namespace quillmere
