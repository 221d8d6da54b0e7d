// The loudness analyser over libebur128 and the level-to-factor conversion of the normaliser.
#include <ebur128.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "sonbrook/NormalizeAnalysator.h"

namespace {

// The level reported for -18 LUFS, the encoder's target.
constexpr double kLevelOffset = 107.0;
constexpr double kReferenceLevel = 89.0;

class CNormalizeAnalysator final : public sonbrook::INormalizeAnalysator {
public:
    int32_t getVersion() override { return 1; }

    int32_t init(int32_t channels, int32_t bytesPerSample, int32_t sampleRate) override {
        if (m_state) ebur128_destroy(&m_state);
        m_pending.clear();
        if (channels < 1 || channels > 64 || bytesPerSample < 1 || bytesPerSample > 4 || sampleRate < 1) return -1;
        m_state = ebur128_init(unsigned(channels), static_cast<unsigned long>(sampleRate), EBUR128_MODE_I);
        if (!m_state) return -1;
        m_channels = channels;
        m_bytesPerSample = bytesPerSample;
        return 0;
    }

    void release() override { delete this; }

    int32_t process(const uint8_t* data, int32_t size) override {
        if (!m_state || !data || size < 0) return -1;
        const size_t frameBytes = size_t(m_channels) * size_t(m_bytesPerSample);
        // A frame split between two calls waits for its second part.
        const uint8_t* begin = data;
        size_t length = size_t(size);
        if (!m_pending.empty()) {
            m_pending.insert(m_pending.end(), data, data + size);
            begin = m_pending.data();
            length = m_pending.size();
        }
        const size_t frames = length / frameBytes;
        int result = EBUR128_SUCCESS;
        if (frames > 0) result = addFrames(begin, frames);
        std::vector<uint8_t> rest(begin + frames * frameBytes, begin + length);
        m_pending.swap(rest);
        return result == EBUR128_SUCCESS ? 0 : -1;
    }

    double getLevel() override {
        double loudness = -HUGE_VAL;
        if (!m_state || ebur128_loudness_global(m_state, &loudness) != EBUR128_SUCCESS) return kReferenceLevel;
        // Silence, or too little sound to measure: the reference level, so the gain stays unity.
        if (!std::isfinite(loudness)) return kReferenceLevel;
        return loudness + kLevelOffset;
    }

private:
    ~CNormalizeAnalysator() {
        if (m_state) ebur128_destroy(&m_state);
    }

    int addFrames(const uint8_t* data, size_t frames) {
        const size_t samples = frames * size_t(m_channels);
        switch (m_bytesPerSample) {
        case 2: {
            m_shorts.resize(samples);
            std::memcpy(m_shorts.data(), data, samples * 2);
            return ebur128_add_frames_short(m_state, m_shorts.data(), frames);
        }
        case 4: {
            m_ints.resize(samples);
            std::memcpy(m_ints.data(), data, samples * 4);
            return ebur128_add_frames_int(m_state, m_ints.data(), frames);
        }
        case 1:
            // 8-bit samples are unsigned, centred on 128.
            m_ints.resize(samples);
            for (size_t i = 0; i < samples; ++i) m_ints[i] = (int(data[i]) - 128) * (1 << 24);
            return ebur128_add_frames_int(m_state, m_ints.data(), frames);
        default:
            m_ints.resize(samples);
            for (size_t i = 0; i < samples; ++i) {
                const uint8_t* s = data + i * 3;
                m_ints[i] = int(uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 24);
            }
            return ebur128_add_frames_int(m_state, m_ints.data(), frames);
        }
    }

    ebur128_state* m_state = nullptr;
    int32_t m_channels = 0;
    int32_t m_bytesPerSample = 0;
    std::vector<uint8_t> m_pending;
    std::vector<int16_t> m_shorts;
    std::vector<int> m_ints;
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) sonbrook::INormalizeAnalysator* createNormalizeAnalysator() {
    return new (std::nothrow) CNormalizeAnalysator();
}

// The normaliser divides this by 32767 and then multiplies by 65535 and takes away 32767; what is left,
// divided by 65536, is the factor of the level difference.
__attribute__((visibility("default"))) double convertDeltaDBValue(double delta) {
    return 32767.0 * (65536.0 * std::pow(10.0, delta / 20.0) + 32767.0) / 65535.0;
}
}
