// A test audio tools library: an analyser that records what it is given and reports a level the
// test sets. Built once with both exports and once without "convertDeltaDBValue".
#include <cmath>
#include <cstring>

#include "test_analysers.h"

namespace {

sonbrook::test::SAnalyserControl control;

class CRecordingAnalysator final : public sonbrook::INormalizeAnalysator {
public:
    int32_t getVersion() override { return 0; }
    int32_t init(int32_t channels, int32_t bytesPerSample, int32_t sampleRate) override {
        ++control.inits;
        control.initArguments[0] = channels;
        control.initArguments[1] = bytesPerSample;
        control.initArguments[2] = sampleRate;
        return control.initResult;
    }
    void release() override {
        ++control.releases;
        delete this;
    }
    int32_t process(const uint8_t* data, int32_t size) override {
        ++control.processCalls;
        control.bytes.append(reinterpret_cast<const char*>(data), size_t(size));
        return 0;
    }
    double getLevel() override { return control.level; }

private:
    ~CRecordingAnalysator() = default;
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) sonbrook::test::SAnalyserControl* sonbrookTest_control() { return &control; }

__attribute__((visibility("default"))) sonbrook::INormalizeAnalysator* createNormalizeAnalysator() {
    ++control.creates;
    return new CRecordingAnalysator();
}

#ifndef SONBROOK_TEST_NO_CONVERT
__attribute__((visibility("default"))) double convertDeltaDBValue(double delta) {
    ++control.converts;
    return 32767.0 * (65536.0 * std::pow(10.0, delta / 20.0) + 32767.0) / 65535.0;
}
#endif
}
