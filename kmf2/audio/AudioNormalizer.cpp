/*
 * Measures a track's loudness and scales its samples to a target level. Blocks go from analyse
 * through an optional converter into the library's analyser; finish turns the measured level into
 * a gain, which apply uses on 16-bit or 8-bit samples. A gain of -1 means none is known yet, and
 * start must come first because it sets up the analyser and the sample size.
 */
#include "kmf2/audio/AudioNormalizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vesk/Exception.h"

namespace audionormalizer {

namespace {

constexpr int32_t kAnalysisRate = 44100;
constexpr int32_t kAnalysisChannels = 2;
constexpr int32_t kAnalysisBytesPerSample = 2;

// The integer part of x, kept inside a range where every product with a sample fits 64 bits.
int64_t multiplierOf(double x) {
    // A 16-bit sample has magnitude up to 2^15, so a product stays within 2^55.
    constexpr double kLimit = double(int64_t(1) << 40);
    return int64_t(std::clamp(x, -kLimit, kLimit));
}

}  // namespace

CNormalizerTool::CNormalizerTool(double targetLevel, const vesk::String& toolsModule)
    : m_targetLevel(targetLevel), m_toolsModule(toolsModule) {}

CNormalizerTool::~CNormalizerTool() { dropAnalyser(); }

// The analyser came from the handler, so it is released first.
void CNormalizerTool::dropAnalyser() {
    if (m_analyser) m_analyser->release();
    m_analyser = nullptr;
    m_handler.reset();
    m_converter.reset();
}

bool CNormalizerTool::start(int32_t channels, int32_t sampleRate, int32_t bytesPerSample,
                            vesk::IMemoryManager* memory) {
    dropAnalyser();
    m_gain = -1.0;
    m_bytesPerSample = bytesPerSample;
    m_handler = vesk::create<sonbrookhandler::CSonbrookHandler>(m_toolsModule);
    if (!m_handler->isUsable()) {
        m_handler.reset();
        return false;
    }
    m_analyser = m_handler->createNormalizeAnalysator();
    if (!m_analyser || m_analyser->init(kAnalysisChannels, kAnalysisBytesPerSample, kAnalysisRate) != 0) {
        dropAnalyser();
        return false;
    }
    // Only a differing layout needs a converter; otherwise blocks go to the analyser unchanged.
    if (sampleRate == kAnalysisRate && channels == kAnalysisChannels && bytesPerSample == kAnalysisBytesPerSample)
        return true;
    try {
        m_converter = vesk::create<kmf2::samplerateconverter::CSampleRateConverter>(
            sampleRate, channels, bytesPerSample, kAnalysisRate, kAnalysisChannels, kAnalysisBytesPerSample, memory,
            false);
    } catch (const vesk::CError&) {
        dropAnalyser();
        return false;
    }
    return true;
}

bool CNormalizerTool::analyse(const uint8_t* data, int32_t size) {
    if (!data || size <= 0 || !m_analyser) return false;
    if (!m_converter) return m_analyser->process(data, size) == 0;
    vesk::P<kmf2::audio::IAudioChunk> chunk;
    try {
        chunk = m_converter->convert(data, size, -1);
    } catch (const vesk::CError&) {
        return false;
    }
    return m_analyser->process(chunk->getSampleData(), chunk->getSampleSize()) == 0;
}

double CNormalizerTool::finish() {
    if (m_analyser && m_converter) {
        // The last frames the resampler holds belong to the track too.
        try {
            // Each flush hands out one more chunk, and null ends the loop.
            while (vesk::P<kmf2::audio::IAudioChunk> tail = m_converter->flush())
                m_analyser->process(tail->getSampleData(), tail->getSampleSize());
        } catch (const vesk::CError&) {
        }
    }
    if (m_analyser && m_handler) {
        double gain = m_handler->convertDeltaDBValue(m_targetLevel - m_analyser->getLevel()) / 32767.0;
        // A level the library could not measure leaves the track as it is.
        if (!std::isfinite(gain)) gain = m_handler->convertDeltaDBValue(0.0) / 32767.0;
        if (std::isfinite(gain)) m_gain = gain;
    }
    dropAnalyser();
    return m_gain;
}

bool CNormalizerTool::apply(uint8_t* data, int32_t size, double gain) {
    if (!data || size <= 0) return false;
    // The first apply ends the analysis itself if finish was not called.
    if (m_analyser || m_gain < 0.0) finish();
    if (gain < 0.0) gain = m_gain;
    if (gain < 0.0 || !std::isfinite(gain)) return false;
    // Products in 64 bits, results saturated: a quiet track's gain lies above unity.
    if (m_bytesPerSample == 2) {
        // With gain 2.0, m is 98303: sample 1000 becomes 1499, while 30000 would become 44999 and
        // is held at 32767.
        const int64_t m = multiplierOf(gain * 65535.0 - 32767.0);
        const int32_t count = size / 2;
        for (int32_t i = 0; i < count; ++i) {
            int16_t s;
            // Copying bytes avoids any demand on the alignment of data.
            std::memcpy(&s, data + 2 * i, 2);
            const int16_t v = int16_t(std::clamp<int64_t>((int64_t(s) * m) >> 16, -32768, 32767));
            std::memcpy(data + 2 * i, &v, 2);
        }
        return true;
    }
    if (m_bytesPerSample == 1) {
        // 8-bit samples are unsigned around 128.
        const int64_t m = multiplierOf(gain * 255.0 - 128.0);
        for (int32_t i = 0; i < size; ++i) {
            // With gain 1.0, m is 127: byte 228 is 100 above the middle, 12700 >> 8 is 49, and 177
            // is stored.
            const int64_t v = std::clamp<int64_t>(((int64_t(data[i]) - 128) * m) >> 8, -128, 127);
            data[i] = uint8_t(v + 128);
        }
        return true;
    }
    return false;
}

}  // namespace audionormalizer
