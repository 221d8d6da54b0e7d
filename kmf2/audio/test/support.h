#pragma once
// Helpers of the audio tests: the script's sound files and 16-bit sample buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kmf2::audio::test {

using Frame = std::vector<int16_t>;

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

// What a command writes to its standard output.
inline std::string outputOf(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

}  // namespace kmf2::audio::test
