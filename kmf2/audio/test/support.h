#pragma once
// Helpers of the audio tests: the script's sound files and 16-bit sample buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kmf2::audio::test {

// The folder of the script's sound, made on first use; empty when the script failed.
inline std::string audioFolder() {
    static const std::string folder = [] {
        const std::string command = std::string("'") + KMF2_AUDIO_SCRIPT + "' '" + KMF2_TEST_AUDIO + "'";
        return std::system(command.c_str()) == 0 ? std::string(KMF2_TEST_AUDIO) : std::string();
    }();
    return folder;
}

// The samples of a raw 16-bit file of the script; empty when it is missing.
inline std::vector<int16_t> readRaw(const std::string& name) {
    std::ifstream file(audioFolder() + "/" + name, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

inline const uint8_t* bytesOf(const std::vector<int16_t>& samples) {
    return reinterpret_cast<const uint8_t*>(samples.data());
}

inline std::vector<int16_t> samplesOf(const uint8_t* data, int32_t size) {
    std::vector<int16_t> samples(size_t(size) / 2);
    if (!samples.empty()) std::memcpy(samples.data(), data, samples.size() * 2);
    return samples;
}

}  // namespace kmf2::audio::test
