#pragma once
// What the audio encoding modules share: a plug-in that makes one audio format for one extension, and an
// audio format that opens its file on the first write.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "kmf2/common/PluginModule.h"

namespace kmf2::modules {

inline std::string lowerExtension(const vesk::IURI* uri) {
    std::string extension = uri ? uri->getExtension().toStdString() : std::string();
    if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// A size estimate of so many bytes as a whole number: the duration comes over the pipe and may be anything,
// and the cast of NaN or of a value past int64's range is undefined. Nothing below zero, at most INT64_MAX.
inline int64_t estimatedBytes(double bytes) {
    if (!(bytes > 0)) return 0;
    if (bytes >= 9.2e18) return INT64_MAX;
    return int64_t(bytes);
}

inline common::SFormatParams copiedRecord(const common::SFormatParams* params) {
    common::SFormatParams record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    if (params && params->nSize > 0)
        std::memcpy(static_cast<void*>(&record), params, std::min<size_t>(size_t(params->nSize), sizeof record));
    record.nSize = int32_t(sizeof record);
    return record;
}

// The audio value of the settings in bit/s. The produce route gives the bit-rate calculator's kbit/s (192),
// other callers bit/s (128000); no audio codec runs below 1000 bit/s, so a smaller value is kbit/s.
inline int32_t audioBitsPerSecond(int32_t value, int32_t fallback) {
    if (value <= 0) return fallback;
    return value < 1000 ? value * 1000 : value;
}

// Signed 16-bit interleaved sound, 1 to 8 channels, 8 to 192 kHz.
inline bool acceptableAudio(const common::SFormatParams& record) {
    return record.nSampleRate >= 8000 && record.nSampleRate <= 192000 && record.nChannels >= 1 && record.nChannels <= 8;
}

class CAudioFileFormat : public vesk::CObject, public virtual common::IAudioFormat {
public:
    CAudioFileFormat(const vesk::IURI* uri, const common::SFormatParams& record, const char* pluginName)
        : m_uri(uri->clone()), m_path(vesk::pathFromURI(uri, false).toStdString()), m_params(record),
          m_pluginName(pluginName) {}

    bool isOpened() override { return m_opened; }
    vesk::P<vesk::IURI> getURI() override { return m_uri; }
    vesk::String getPluginName() override { return vesk::String::fromStdString(m_pluginName); }
    int32_t getSampleRate() override { return m_params.nSampleRate; }
    int32_t getChannelCount() override { return m_params.nChannels; }
    int32_t getBytesPerSample() override { return 2; }
    void setAudioQuality(double) override {}
    void setAudioBitRate(int32_t nominal, int32_t, int32_t) override {
        if (!m_opened && nominal > 0) m_params.nAudioValue = nominal;
    }
    void writeAudioChunk(const vesk::P<audio::IAudioChunk>& chunk) override {
        if (!m_opened) open();
        if (chunk && chunk->getSampleSize() > 0) writeSamples(chunk->getSampleData(), chunk->getSampleSize());
    }

protected:
    virtual void writeSamples(const uint8_t* data, int32_t bytes) = 0;

    vesk::P<vesk::IURI> m_uri;
    std::string m_path;
    common::SFormatParams m_params;
    std::string m_pluginName;
    bool m_opened = false;
};

}  // namespace kmf2::modules
