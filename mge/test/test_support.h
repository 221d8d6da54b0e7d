#pragma once
// Shared parts of the encoding tests: a blank slide and a tone as sources, listeners that record what
// they hear, a scratch folder, and ffprobe.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kmf2/audio/AudioChunk.h"
#include "mge/GraphBuilder.h"
#include "moviedisc/handler/MovieDiscHandler.h"
#include "vesk/MemoryBlock.h"

namespace mge::test {

using namespace mge::moviedisc_kmf2;

class CBlankSlide : public vesk::CObject, public virtual IFrameSource {
public:
    CBlankSlide(int32_t width, int32_t height, double fps, double seconds)
        : m_width(width), m_height(height), m_fps(fps), m_frames(int(std::lround(seconds * fps))),
          m_pixels(size_t(width) * height * 4) {}
    int32_t getWidth() override { return m_width; }
    int32_t getHeight() override { return m_height; }
    bool lockNextFrame(const uint8_t** pixels, int32_t* stride) override {
        if (m_next >= m_frames) return false;
        // A slowly moving bar keeps the encoders honest.
        for (int32_t y = 0; y < m_height; ++y)
            for (int32_t x = 0; x < m_width; ++x) {
                uint8_t* p = &m_pixels[(size_t(y) * m_width + x) * 4];
                const bool bar = ((x + m_next * 4) % m_width) < m_width / 8;
                p[0] = bar ? 240 : 40;
                p[1] = uint8_t(y * 200 / m_height);
                p[2] = uint8_t(x * 200 / m_width);
                p[3] = 255;
            }
        *pixels = m_pixels.data();
        *stride = m_width * 4;
        m_time = m_next / m_fps;
        ++m_next;
        return true;
    }
    void releaseFrame() override {}
    bool hasMoreFrames() override { return m_next < m_frames; }
    double getDuration() override { return m_frames / m_fps; }
    double getTimestamp() override { return m_time; }

private:
    int32_t m_width, m_height;
    double m_fps;
    int m_frames;
    int m_next = 0;
    double m_time = 0;
    std::vector<uint8_t> m_pixels;
};

class CTone : public vesk::CObject, public virtual IChunkSource {
public:
    CTone(int32_t rate, int32_t channels, double seconds)
        : m_rate(rate), m_channels(channels), m_total(int64_t(std::llround(seconds * rate))) {}
    vesk::P<kmf2::audio::IAudioChunk> getNextChunk() override {
        if (m_done >= m_total) return nullptr;
        const int64_t frames = std::min<int64_t>(4096, m_total - m_done);
        vesk::P<vesk::IMemoryBlock> block = vesk::create<vesk::CMemoryBlock>(int32_t(frames * m_channels * 2));
        auto* samples = reinterpret_cast<int16_t*>(block->getData());
        for (int64_t i = 0; i < frames; ++i)
            for (int32_t c = 0; c < m_channels; ++c)
                samples[i * m_channels + c] = int16_t(8000 * std::sin(2 * M_PI * 440.0 * double(m_done + i) / m_rate));
        m_time = double(m_done) / m_rate;
        m_done += frames;
        return vesk::create<kmf2::audio::CAudioChunk>(m_time, block.get());
    }
    bool hasMoreChunks() override { return m_done < m_total; }
    int32_t getChannelCount() override { return m_channels; }
    int32_t getSampleRate() override { return m_rate; }
    double getDuration() override { return double(m_total) / m_rate; }
    double getTimestamp() override { return m_time; }
    void rewind() override {
        m_done = 0;
        m_time = 0;
    }

private:
    int32_t m_rate, m_channels;
    int64_t m_total;
    int64_t m_done = 0;
    double m_time = 0;
};

// Sources from the infos' texts: "slide:W:H:SECONDS" and "tone:RATE:CHANNELS:SECONDS".
class CTestSources : public vesk::CObject, public virtual ISourceProvider {
public:
    vesk::P<IFrameSource> createVideoSource(const VideoEncoderInfo& info, moviedisc::IContext*) override {
        int w = 0, h = 0;
        double seconds = 0;
        if (!info.infile || std::sscanf(info.infile, "slide:%d:%d:%lf", &w, &h, &seconds) != 3) return nullptr;
        return vesk::create<CBlankSlide>(w, h, double(info.framerate_num) / info.framerate_den, seconds);
    }
    vesk::P<IChunkSource> createAudioSource(const AudioEncoderInfo& info, moviedisc::IContext*) override {
        int rate = 0, channels = 0;
        double seconds = 0;
        if (!info.infile || std::sscanf(info.infile, "tone:%d:%d:%lf", &rate, &channels, &seconds) != 3) return nullptr;
        return vesk::create<CTone>(rate, channels, seconds);
    }
};

class CRecordingListener : public vesk::CObject, public virtual moviedisc::kmfstatus::IProcessListener {
public:
    void onPosition(int, double seconds) override {
        positions.push_back(seconds);
        if (abortAt >= 0 && seconds >= abortAt) aborted = true;
    }
    void onImage(moviedisc::kmfstatus::IImage* image) override { images.emplace_back(image->getWidth(), image->getHeight()); }
    bool isAborted() override { return aborted; }

    std::vector<double> positions;
    std::vector<std::pair<int, int>> images;
    double abortAt = -1;
    bool aborted = false;
};

class CWorkCounter : public IGraphWorkListener {
public:
    void onWork(IEncoder*) override { ++ticks; }
    bool isAborted() override { return false; }
    int ticks = 0;
};

struct STempFolder {
    std::filesystem::path path;
    STempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mge_test_XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~STempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    vesk::P<vesk::IURI> uri(const std::string& name = "") const {
        std::string text = (path / name).string();
        if (name.empty() || name.back() == '/') text += "/";
        return vesk::uriFromPath(vesk::String::fromStdString(text));
    }
};

inline std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    ::pclose(pipe);
    return out;
}

inline vesk::P<moviedisc::handler::CMovieDiscHandler> maskEngine(const char* mask) {
    ::setenv("MGE_TEST_ENCODER_MASK", mask, 1);
    return vesk::P<moviedisc::handler::CMovieDiscHandler>(
        new moviedisc::handler::CMovieDiscHandler(vesk::String(u"mge_test_engine")));
}

inline VideoEncoderInfo videoInfo(const char* infile, int32_t width = 640, int32_t height = 360) {
    VideoEncoderInfo info;
    info.width = width;
    info.height = height;
    info.bitrate = 2000000;
    info.vbvbufsize = 1835008;
    info.numofbframes = 2;
    info.gopsize = 12;
    info.framerate_num = 25;
    info.framerate_den = 1;
    info.infile = infile;
    return info;
}

inline AudioEncoderInfo audioInfo(const char* infile) {
    AudioEncoderInfo info;
    info.bitrate = 192000;
    info.samplerate = 48000;
    info.channelcount = 2;
    info.infile = infile;
    return info;
}

}  // namespace mge::test
