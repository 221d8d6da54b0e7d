// What a muxer knows about the stream it wrote, kept in a small XML file beside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ffmpeg05_meta {

struct SKeyFrame {
    int64_t pts = 0;        // 90 kHz
    int64_t pkt = 0;        // the muxer's packet number
    int64_t srcpkt = 0;     // source packet where the frame starts
    int64_t dstpacket = 0;  // source packets it occupies
    bool operator==(const SKeyFrame&) const = default;
};

class CFfmpeg05MetadataBase {
public:
    virtual ~CFfmpeg05MetadataBase() = default;
    virtual bool read(const std::filesystem::path& path) { return true; }
    virtual bool write(const std::filesystem::path& path) { return true; }

    int64_t getTsRecordingRate() const { return m_tsRecordingRate; }
    int64_t getLastPts() const { return m_lastPts; }
    int64_t getNumberOfStreamPackets() const { return m_streamPackets; }
    int64_t getNumberOfSourcePackets() const { return m_sourcePackets; }
    int64_t getWidth() const { return m_width; }
    int64_t getHeight() const { return m_height; }
    int64_t getSampleRate() const { return m_sampleRate; }
    int64_t getChannelCount() const { return m_channels; }
    int64_t getFrameRateNum() const { return m_frameRateNum; }
    int64_t getFrameRateDen() const { return m_frameRateDen; }
    size_t getKeyFrameCount() const { return m_keyFrames.size(); }
    // Raises std::out_of_range "invalid vector<T> subscript" past the end.
    const SKeyFrame& getKeyFrame(size_t index) const;
    const std::wstring& getLastError() const { return m_lastError; }

    // For the writer of the file.
    void setTsRecordingRate(int64_t v) { m_tsRecordingRate = v; }
    void setLastPts(int64_t v) { m_lastPts = v; }
    void setNumberOfStreamPackets(int64_t v) { m_streamPackets = v; }
    void setNumberOfSourcePackets(int64_t v) { m_sourcePackets = v; }
    void setWidth(int64_t v) { m_width = v; }
    void setHeight(int64_t v) { m_height = v; }
    void setSampleRate(int64_t v) { m_sampleRate = v; }
    void setChannelCount(int64_t v) { m_channels = v; }
    void setFrameRate(int64_t num, int64_t den) { m_frameRateNum = num; m_frameRateDen = den; }
    void addKeyFrame(const SKeyFrame& frame) { m_keyFrames.push_back(frame); }

protected:
    int64_t m_tsRecordingRate = 0;
    int64_t m_lastPts = 0;
    int64_t m_streamPackets = 0;
    int64_t m_sourcePackets = 0;
    int64_t m_width = 0;
    int64_t m_height = 0;
    int64_t m_sampleRate = 0;
    int64_t m_channels = 0;
    int64_t m_frameRateNum = 0;
    int64_t m_frameRateDen = 0;
    std::vector<SKeyFrame> m_keyFrames;
    std::wstring m_lastError;
};

class CFfmpeg05Metadata : public CFfmpeg05MetadataBase {
public:
    // False when the file does not open (the system's message in getLastError), does not parse, or holds
    // an element, key or number it does not know. Key frames are appended.
    bool read(const std::filesystem::path& path) override;
    // Replaces the file; false when it cannot be written completely.
    bool write(const std::filesystem::path& path) override;
    // The same from and to memory (what read and write use).
    bool parse(const std::string& text);
    std::string print() const;
};

// A number of the file: its digits in order, every other character skipped, wrapping modulo 2^64; false only
// for a missing text.
bool parseMetadataNumber(const char* text, int64_t& value);

}  // namespace ffmpeg05_meta
