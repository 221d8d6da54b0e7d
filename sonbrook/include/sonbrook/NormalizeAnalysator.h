#pragma once
// The loudness analyser of the audio tools library, shared by the library and the program that loads
// it. The slot order of the virtual operations is the contract between them; never reorder it.
#include <cstdint>

namespace sonbrook {

class INormalizeAnalysator {
public:
    // Slot 0: the library's own version number.
    virtual int32_t getVersion() = 0;
    // 0 on success.
    virtual int32_t init(int32_t channels, int32_t bytesPerSample, int32_t sampleRate) = 0;
    // Frees the analyser; nothing may use it afterwards.
    virtual void release() = 0;
    // Interleaved samples in the init layout; 0 on success.
    virtual int32_t process(const uint8_t* data, int32_t size) = 0;
    // The measured level in dB: integrated loudness (EBU R 128) + 107, so -18 LUFS reads 89.
    virtual double getLevel() = 0;

protected:
    // release frees; there is no destructor to call through the interface.
    ~INormalizeAnalysator() = default;
};

// The library's exports.
using CreateNormalizeAnalysatorFunction = INormalizeAnalysator* (*)();
using ConvertDeltaDBValueFunction = double (*)(double);

}  // namespace sonbrook
