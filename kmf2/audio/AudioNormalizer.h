#pragma once
// Evens out a sound track's loudness in two passes: analyse every block, then apply one gain to every
// block. The analysis runs in the audio tools library at 44100 Hz, stereo, 16 bits.
#include <cstdint>

#include "kmf2/audio/SampleRateConverter.h"
#include "kmf2/audio/SonbrookHandler.h"

namespace audionormalizer {

class CNormalizerTool : public vesk::CObject {
public:
    // targetLevel in the library's dB (89 is -18 LUFS); toolsModule names lib<module>.so of the program folder.
    explicit CNormalizerTool(double targetLevel, const vesk::String& toolsModule = vesk::String(u"sonbrook"));
    ~CNormalizerTool() override;

    // False when the library, one of its exports or the analyser is missing, or the layout cannot be read.
    bool start(int32_t channels, int32_t sampleRate, int32_t bytesPerSample, vesk::IMemoryManager* memory);
    // First pass: one block of interleaved samples in the start layout.
    bool analyse(const uint8_t* data, int32_t size);
    // The gain, -1 when nothing was analysed; releases the analyser and the library.
    double finish();
    // Second pass, in place; a negative gain means the computed one.
    bool apply(uint8_t* data, int32_t size, double gain);

private:
    void dropAnalyser();

    vesk::P<sonbrookhandler::CSonbrookHandler> m_handler;
    sonbrook::INormalizeAnalysator* m_analyser = nullptr;
    vesk::P<kmf2::samplerateconverter::CSampleRateConverter> m_converter;
    int32_t m_bytesPerSample = 0;
    double m_targetLevel;
    double m_gain = -1.0;
    vesk::String m_toolsModule;
};

}  // namespace audionormalizer
