// Fuzz target of the sample-rate and channel converter: any layout, rate and cut of the samples must
// convert or raise a foundation error, and never touch memory outside its buffers.
// Input: the source rate (4 bytes, little-endian), source channels, bytes per sample, target channels,
// target rate, block length, then the samples, cut into blocks of that length.
#include <cstddef>
#include <cstdint>

#include "kmf2/audio/SampleRateConverter.h"
#include "vesk/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    static const int32_t targetRates[] = {8000, 22050, 44100, 48000};
    const int32_t sourceRate = int32_t(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                                       uint32_t(data[3]) << 24);
    const int32_t sourceChannels = 1 + data[4] % 8, bytes = 1 + data[5] % 4, targetChannels = 1 + data[6] % 8;
    const int32_t targetRate = targetRates[data[7] % 4];
    const size_t block = 1 + data[8];
    const uint8_t* samples = data + 9;
    size_t left = size - 9;
    try {
        auto converter = vesk::create<kmf2::samplerateconverter::CSampleRateConverter>(
            sourceRate, sourceChannels, bytes, targetRate, targetChannels, 2, nullptr, (data[7] & 4) != 0);
        while (left > 0) {
            const size_t length = left < block ? left : block;
            converter->convert(samples, int32_t(length), data[6] >> 4);
            samples += length;
            left -= length;
        }
        while (converter->flush()) {
        }
    } catch (const vesk::CException&) {
        // Refused input is the expected answer.
    }
    return 0;
}
