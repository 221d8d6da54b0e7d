/*
 * Makes video frames and audio chunks from a short text alone, so an encoder can be fed without
 * media files. CTestSources parses the text in an info and returns a CBlankSlide or a CTone, or
 * null when the text does not fit. The consumer then pulls: a successful lockNextFrame or
 * getNextChunk call yields the next piece and advances a counter, until the total worked out in
 * the constructor is reached. After that they return false and null. The timestamp getters
 * describe the piece handed out last.
 */
#pragma once
// The sources of the encoding tests: a blank slide with a moving bar and a tone, made from the infos'
// texts "slide:W:H:SECONDS" and "tone:RATE:CHANNELS:SECONDS". "crash" makes the process crash (the slave's
// crash-log test).
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kmf2/common/AudioChunk.h"
#include "mge/Sources.h"
#include "vesk/MemoryBlock.h"

namespace mge::test {

using namespace mge::moviedisc_kmf2;

// Frames share one buffer: the next successful lock overwrites m_pixels, so a caller must finish
// with a frame, or copy it, before locking another.
class CBlankSlide : public vesk::CObject, public virtual IFrameSource {
public:
    // The frame count is rounded, so 2 seconds at 25 fps make 50 frames. getDuration works back
    // from that count and can differ a little from the seconds asked for.
    CBlankSlide(int32_t width, int32_t height, double fps, double seconds)
        : m_width(width), m_height(height), m_fps(fps), m_frames(int(std::lround(seconds * fps))),
          m_pixels(size_t(width) * height * 4) {}
    int32_t getWidth() override { return m_width; }
    int32_t getHeight() override { return m_height; }
    bool lockNextFrame(const uint8_t** pixels, int32_t* stride) override {
        if (m_next >= m_frames) return false;
        // A bar moving 4 pixels a frame over a horizontal ramp keeps the encoders honest; rows repeat
        // so that making a frame costs little beside encoding it.
        if (m_pattern.empty()) {
            // The pattern row is two widths long, so a whole row can be copied from any start
            // below the width without wrapping.
            m_pattern.resize(size_t(m_width) * 2 * 4);
            for (int32_t x = 0; x < m_width * 2; ++x) {
                uint8_t* p = &m_pattern[size_t(x) * 4];
                const bool bar = (x % m_width) < m_width / 8;
                p[0] = bar ? 240 : 40;
                p[1] = 90;
                p[2] = uint8_t((x % m_width) * 200 / m_width);
                p[3] = 255;
            }
        }
        // Moving the start left in the pattern moves the picture right. At width 640, frame 0
        // starts at 0 and frame 1 at 636, where the bar that begins at pattern pixel 640 lands on
        // x = 4. The outer modulo turns 640 back into 0.
        const int32_t shift = (m_width - (m_next * 4) % m_width) % m_width;
        for (int32_t y = 0; y < m_height; ++y)
            std::memcpy(&m_pixels[size_t(y) * m_width * 4], &m_pattern[size_t(shift) * 4], size_t(m_width) * 4);
        *pixels = m_pixels.data();
        *stride = m_width * 4;
        // Taken before the counter moves, so the first frame has time 0.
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
    std::vector<uint8_t> m_pattern;
};

class CTone : public vesk::CObject, public virtual IChunkSource {
public:
    CTone(int32_t rate, int32_t channels, double seconds)
        : m_rate(rate), m_channels(channels), m_total(int64_t(std::llround(seconds * rate))) {}
    vesk::P<kmf2::audio::IAudioChunk> getNextChunk() override {
        if (m_done >= m_total) return nullptr;
        // The last chunk holds what is left: one second at 48000 Hz gives eleven chunks of 4096
        // frames and one of 2944.
        const int64_t frames = std::min<int64_t>(4096, m_total - m_done);
        vesk::P<vesk::IMemoryBlock> block = vesk::create<vesk::CMemoryBlock>(int32_t(frames * m_channels * 2));
        auto* samples = reinterpret_cast<int16_t*>(block->getData());
        // The phase comes from the absolute frame number m_done + i, so the wave runs on without a
        // jump between chunks. Channels are interleaved and get the same sample.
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
    // Starts the same tone again from time 0, even after the end was reached.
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
        if (info.infile && std::strcmp(info.infile, "crash") == 0) std::raise(SIGSEGV);
        int w = 0, h = 0;
        double seconds = 0;
        // All three numbers must be read, so a text with a part missing gives no source.
        if (!info.infile || std::sscanf(info.infile, "slide:%d:%d:%lf", &w, &h, &seconds) != 3) return nullptr;
        // The cast to double comes before the division, so 30000/1001 gives about 29.97 and not
        // 29.
        return vesk::create<CBlankSlide>(w, h, double(info.framerate_num) / info.framerate_den, seconds);
    }
    vesk::P<IChunkSource> createAudioSource(const AudioEncoderInfo& info, moviedisc::IContext*) override {
        int rate = 0, channels = 0;
        double seconds = 0;
        if (!info.infile || std::sscanf(info.infile, "tone:%d:%d:%lf", &rate, &channels, &seconds) != 3) return nullptr;
        return vesk::create<CTone>(rate, channels, seconds);
    }
};


}  // namespace mge::test
