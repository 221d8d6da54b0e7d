/*
 * Multiplexes an MPEG-2 video file and a 16-bit stereo 48 kHz WAV file into a transport stream of
 * 192-byte packets, each a 188-byte packet behind its arrival time. muxBdav() pulls pictures and
 * blocks of sound from the two readers in time order, wraps each in a PES and hands it to the
 * writer, which cuts it into packets. The writer's 27 MHz clock decides arrival times, PCR and the
 * repetition of the tables, while PTS and DTS are in 90 kHz units, hence the factor 300 between
 * them. Errors are thrown, and the output is complete once the writer's finish() has returned.
 */
#include "BdavMuxer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace kmf2::m2ts {

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("m2ts muxer: " + what); }

constexpr int kTsPacket = 188;
constexpr int kSourcePacket = 192;
constexpr int64_t kClock = 27000000;                 // arrival times and PCR
constexpr int64_t kPcrInterval = kClock / 20;        // 50 ms, well inside the 100 ms a player allows
constexpr int64_t kTablesInterval = kClock / 10;     // PAT, PMT and SIT ten times a second
constexpr int64_t kStartLead = kClock / 2;           // the first packet half a second before the first DTS
// 240 frames last 5 ms, or 450 ticks of 90 kHz, and hold 960 bytes of samples.
constexpr int kAudioFramesPerPes = 240;
constexpr int kAudioRate = 48000;
// 32 source packets of 192 bytes; finish() pads the file to a multiple of this.
constexpr size_t kAlignBytes = 6144;

// ---- the inputs

struct SVideoUnit {
    std::vector<uint8_t> data;
    int64_t pts = 0, dts = 0;  // 90 kHz, already moved to the clip's start
    bool key = false;
};

class CVideoReader {
public:
    explicit CVideoReader(const std::string& path) {
        if (avformat_open_input(&m_format, path.c_str(), nullptr, nullptr) < 0) fail("cannot open " + path);
        if (avformat_find_stream_info(m_format, nullptr) < 0) fail("cannot read " + path);
        m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (m_stream < 0) fail("no video in " + path);
        const AVStream* s = m_format->streams[m_stream];
        if (s->codecpar->codec_id != AV_CODEC_ID_MPEG2VIDEO) fail("the video is not MPEG-2: " + path);
        m_base = s->time_base;
        m_rate = s->r_frame_rate.num > 0 ? s->r_frame_rate : s->avg_frame_rate;
        if (m_rate.num <= 0 || m_rate.den <= 0) fail("no frame rate in " + path);
        width = s->codecpar->width;
        height = s->codecpar->height;
        m_packet = av_packet_alloc();
    }
    ~CVideoReader() {
        av_packet_free(&m_packet);
        avformat_close_input(&m_format);
    }
    CVideoReader(const CVideoReader&) = delete;
    CVideoReader& operator=(const CVideoReader&) = delete;

    AVRational frameRate() const { return m_rate; }
    // The length of one picture: 3600 ticks at 25 fps, 3003 at 30000/1001.
    int64_t frameTicks() const { return av_rescale(90000, m_rate.den, m_rate.num); }

    // False at the end; a read error other than the end is a damaged file.
    bool next(SVideoUnit& unit) {
        for (;;) {
            const int r = av_read_frame(m_format, m_packet);
            if (r == AVERROR_EOF) return false;
            if (r < 0) fail("the video stream is damaged");
            if (m_packet->stream_index != m_stream || m_packet->size <= 0) {
                av_packet_unref(m_packet);
                continue;
            }
            if (m_packet->flags & AV_PKT_FLAG_CORRUPT) fail("the video stream is damaged");
            int64_t pts = m_packet->pts, dts = m_packet->dts;
            if (pts == AV_NOPTS_VALUE && dts == AV_NOPTS_VALUE) fail("a picture without time stamps");
            // A single missing stamp is taken from the other, which makes the two equal, and
            // videoPes() then writes just the PTS.
            if (pts == AV_NOPTS_VALUE) pts = dts;
            if (dts == AV_NOPTS_VALUE) dts = pts;
            pts = av_rescale_q(pts, m_base, AVRational{1, 90000});
            dts = av_rescale_q(dts, m_base, AVRational{1, 90000});
            // The first packet's PTS becomes kFirstVideoPts, and DTS moves by the same amount to
            // keep their distance. With PTS 3600 and DTS 0 in the file, the DTS lands 3600 ticks
            // before kFirstVideoPts.
            if (m_firstPts == AV_NOPTS_VALUE) m_firstPts = pts;
            unit.pts = pts - m_firstPts + kFirstVideoPts;
            unit.dts = dts - m_firstPts + kFirstVideoPts;
            unit.key = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
            // The bytes are copied because av_packet_unref() gives up the packet's buffer.
            unit.data.assign(m_packet->data, m_packet->data + m_packet->size);
            av_packet_unref(m_packet);
            return true;
        }
    }

    int width = 0, height = 0;

private:
    AVFormatContext* m_format = nullptr;
    AVPacket* m_packet = nullptr;
    int m_stream = -1;
    AVRational m_base{1, 90000}, m_rate{0, 1};
    int64_t m_firstPts = AV_NOPTS_VALUE;
};

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// 16-bit stereo 48 kHz PCM; the data chunk must hold exactly what the header says.
class CWavReader {
public:
    explicit CWavReader(const std::string& path) : m_in(path, std::ios::binary) {
        if (!m_in) fail("cannot open " + path);
        m_in.seekg(0, std::ios::end);
        const int64_t size = int64_t(m_in.tellg());
        m_in.seekg(0);
        uint8_t riff[12];
        if (!m_in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) || std::memcmp(riff + 8, "WAVE", 4))
            fail("not a WAV file: " + path);
        bool format = false;
        for (;;) {
            uint8_t chunk[8];
            if (!m_in.read(reinterpret_cast<char*>(chunk), 8)) fail("the WAV file has no data: " + path);
            const uint32_t length = le32(chunk + 4);
            const int64_t at = int64_t(m_in.tellg());
            if (!std::memcmp(chunk, "fmt ", 4)) {
                uint8_t f[16];
                if (length < 16 || !m_in.read(reinterpret_cast<char*>(f), 16)) fail("a damaged WAV header: " + path);
                if (le16(f) != 1 || le16(f + 2) != 2 || le32(f + 4) != uint32_t(kAudioRate) || le16(f + 14) != 16)
                    fail("the sound is not 16-bit stereo PCM at 48 kHz: " + path);
                format = true;
                // An odd chunk is followed by one padding byte that its length does not count.
                // Seeking from the chunk's start also skips format bytes beyond the 16 read.
                m_in.seekg(at + length + (length & 1));
            } else if (!std::memcmp(chunk, "data", 4)) {
                if (!format) fail("a damaged WAV header: " + path);
                // A writer stopped mid-way leaves a size that does not match what follows it.
                const int64_t rest = size - at;
                // The data chunk has to reach the end of the file, with or without its padding
                // byte: data at offset 44 with a length of 9600 needs a file of 9644 or 9645
                // bytes. A further chunk behind the data is therefore refused too.
                if (int64_t(length) != rest && int64_t(length) + 1 != rest) fail("the WAV file is incomplete: " + path);
                m_frames = int64_t(length) / 4;
                return;
            } else {
                m_in.seekg(at + length + (length & 1));
            }
        }
    }
    int64_t frames() const { return m_frames; }
    // Up to count frames as little-endian pairs; the number read.
    int read(int count, std::vector<uint8_t>& out) {
        const int n = int(std::min<int64_t>(count, m_frames - m_read));
        out.resize(size_t(n) * 4);
        if (n > 0 && !m_in.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size())))
            fail("the WAV file ends early");
        m_read += n;
        return n;
    }

private:
    std::ifstream m_in;
    int64_t m_frames = 0, m_read = 0;
};

// ---- the output

uint32_t crc32Mpeg(const uint8_t* data, size_t size) {
    // The CRC of MPEG-2 sections starts from all ones, takes the high bit first and has no final
    // inversion, so zlib's crc32() gives a different value.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= uint32_t(data[i]) << 24;
        for (int b = 0; b < 8; ++b) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Spreads a 33-bit time over five bytes in groups of 3, 15 and 15 bits, each closed by a 1 bit,
// with the prefix in the top four bits of the first byte. Larger times wrap. With prefix 2, t =
// 90000 gives 21 00 05 BF 21 in hex.
void putTimestamp(std::vector<uint8_t>& out, int prefix, int64_t t) {
    t &= (int64_t(1) << 33) - 1;
    out.push_back(uint8_t(prefix << 4 | ((t >> 29) & 0x0E) | 1));
    out.push_back(uint8_t(t >> 22));
    out.push_back(uint8_t(((t >> 14) & 0xFE) | 1));
    out.push_back(uint8_t(t >> 7));
    out.push_back(uint8_t(((t << 1) & 0xFE) | 1));
}

// Builds the packets and owns the output file. Set the clock with startAt() before the first
// packet, then use waitUntil() and pes(), and end with finish(). Without finish() the destructor
// closes the file and drops the packets still in m_buffer.
class CWriter {
public:
    explicit CWriter(const std::string& path) : m_file(std::fopen(path.c_str(), "wb")) {
        if (!m_file) fail("cannot write " + path);
        m_buffer.reserve(kSourcePacket * 4096);
    }
    ~CWriter() {
        if (m_file) std::fclose(m_file);
    }
    CWriter(const CWriter&) = delete;
    CWriter& operator=(const CWriter&) = delete;

    int64_t now() const { return m_time; }
    int64_t packets() const { return m_packets; }
    void startAt(int64_t time) { m_time = time; }
    // Idles until the time; the PCR keeps coming while nothing else is sent.
    void waitUntil(int64_t time) {
        // Goes from PCR to PCR as long as the next one is due before the target, then straight to
        // the target. A time already past does nothing, so the clock does not run backwards.
        // Before the first PCR there is no interval to keep and the clock jumps at once.
        while (m_time < time) {
            const int64_t nextPcr = m_lastPcr + kPcrInterval;
            if (m_lastPcr >= 0 && nextPcr < time) {
                m_time = std::max(m_time, nextPcr);
                pcr();
            } else {
                m_time = time;
            }
        }
    }

    // One 188-byte packet behind its arrival time; the clock moves one packet's time at the mux rate.
    void packet(const uint8_t* ts) {
        // The arrival time has 30 bits and wraps about every 39.8 seconds; the two bits above it
        // stay zero.
        const uint32_t ats = uint32_t(m_time) & 0x3FFFFFFFu;
        const uint8_t header[4] = {uint8_t(ats >> 24), uint8_t(ats >> 16), uint8_t(ats >> 8), uint8_t(ats)};
        m_buffer.insert(m_buffer.end(), header, header + 4);
        m_buffer.insert(m_buffer.end(), ts, ts + kTsPacket);
        if (m_buffer.size() >= kSourcePacket * 4096) flush();
        ++m_packets;
        // The rate counts the 188 bytes of the packet, not the four bytes of arrival time in
        // front.
        m_time += kTsPacket * kClock / kMuxRateBytes;
    }

    // The PCR of a packet is its own arrival time.
    void pcr() {
        std::array<uint8_t, kTsPacket> ts{};
        ts[0] = 0x47;
        ts[1] = uint8_t(kPidPcr >> 8);
        ts[2] = uint8_t(kPidPcr);
        ts[3] = uint8_t(0x20 | (m_counters[kPidPcr] & 0x0F));  // adaptation field only: the counter stays
        // An adaptation field of 183 bytes fills the packet, and the flag 0x10 in it announces a
        // PCR.
        ts[4] = 183;
        ts[5] = 0x10;
        // The PCR is a 90 kHz base plus a 27 MHz remainder below 300: a clock of 13500100 gives
        // base 45000 and extension 100.
        const int64_t base = m_time / 300, extension = m_time % 300;
        ts[6] = uint8_t(base >> 25);
        ts[7] = uint8_t(base >> 17);
        ts[8] = uint8_t(base >> 9);
        ts[9] = uint8_t(base >> 1);
        ts[10] = uint8_t((base & 1) << 7 | 0x7E | (extension >> 8 & 1));
        ts[11] = uint8_t(extension);
        std::fill(ts.begin() + 12, ts.end(), 0xFF);
        packet(ts.data());
        m_lastPcr = m_time;
    }

    // A section (with its CRC) on its PID, in one packet.
    void section(uint16_t pid, std::vector<uint8_t> body) {
        // Five bytes go ahead of the body and four CRC bytes behind it, so callers must keep the
        // body within 179 bytes. The PMT built in tables() has 28.
        const uint32_t crc = crc32Mpeg(body.data(), body.size());
        for (int s = 24; s >= 0; s -= 8) body.push_back(uint8_t(crc >> s));
        std::array<uint8_t, kTsPacket> ts;
        ts.fill(0xFF);
        ts[0] = 0x47;
        ts[1] = uint8_t(0x40 | pid >> 8);
        ts[2] = uint8_t(pid);
        ts[3] = uint8_t(0x10 | next(pid));
        ts[4] = 0;  // pointer field
        std::copy(body.begin(), body.end(), ts.begin() + 5);
        packet(ts.data());
    }

    void tables() {
        // PAT: program 1 on the PMT's PID.
        section(0, {0x00, 0xB0, 13, 0x00, 0x00, 0xC1, 0x00, 0x00, 0x00, 0x01, uint8_t(0xE0 | kPidPmt >> 8),
                    uint8_t(kPidPmt)});
        // PMT with the "HDMV" registration; the PCR on a PID of its own.
        std::vector<uint8_t> pmt = {0x02, 0xB0, 0, 0x00, 0x01, 0xC1, 0x00, 0x00,
                                    uint8_t(0xE0 | kPidPcr >> 8), uint8_t(kPidPcr), 0xF0, 6,
                                    0x05, 4, 'H', 'D', 'M', 'V'};
        auto stream = [&](uint8_t type, uint16_t pid) {
            pmt.insert(pmt.end(), {type, uint8_t(0xE0 | pid >> 8), uint8_t(pid), 0xF0, 0});
        };
        stream(0x02, kPidVideo);
        stream(0x80, kPidAudio);
        // The length counts what follows the first three bytes, including the CRC that section()
        // adds: 28 - 3 + 4 = 29.
        pmt[2] = uint8_t(pmt.size() - 3 + 4);
        section(kPidPmt, pmt);
        // SIT: no transmission information, one service.
        std::vector<uint8_t> sit = {0x7F, 0xF0, 0, 0xFF, 0xFF, 0xC1, 0x00, 0x00, 0xF0, 0x00,
                                    0x00, 0x01, 0x80, 0x00};
        sit[2] = uint8_t(sit.size() - 3 + 4);
        section(kPidSit, sit);
        m_lastTables = m_time;
    }

    // The PCR and the tables when they are due, then the PES in packets; the number of its first packet.
    int64_t pes(uint16_t pid, const std::vector<uint8_t>& pes) {
        size_t at = 0;
        bool first = true;
        int64_t start = -1;
        while (at < pes.size()) {
            keepClock();
            // Taken after keepClock(), so the number is that of the packet that opens the PES and
            // not of a table or PCR sent ahead of it.
            if (first) start = m_packets;
            std::array<uint8_t, kTsPacket> ts;
            ts[0] = 0x47;
            ts[1] = uint8_t((first ? 0x40 : 0) | pid >> 8);
            ts[2] = uint8_t(pid);
            const size_t left = pes.size() - at;
            if (left >= 184) {
                ts[3] = uint8_t(0x10 | next(pid));
                std::copy(pes.begin() + ptrdiff_t(at), pes.begin() + ptrdiff_t(at + 184), ts.begin() + 4);
                at += 184;
            } else {
                // The last piece: stuffing in an adaptation field fills the packet.
                ts[3] = uint8_t(0x30 | next(pid));
                // One of the 184 bytes goes to the field's own length. With 100 bytes left the
                // field is 83 long, covers ts[5] to ts[87], and the payload starts at ts[88]. With
                // 183 left the field is empty and just its length byte is written.
                const size_t field = 183 - left;
                ts[4] = uint8_t(field);
                if (field > 0) {
                    ts[5] = 0x00;
                    std::fill(ts.begin() + 6, ts.begin() + 5 + ptrdiff_t(field), 0xFF);
                }
                std::copy(pes.begin() + ptrdiff_t(at), pes.end(), ts.begin() + 5 + ptrdiff_t(field));
                at = pes.size();
            }
            packet(ts.data());
            first = false;
        }
        return start;
    }

    void keepClock() {
        // Both marks start at -1, so the first PES is preceded by the PAT, PMT, SIT and a PCR, in
        // that order.
        if (m_lastTables < 0 || m_time - m_lastTables >= kTablesInterval) tables();
        if (m_lastPcr < 0 || m_time - m_lastPcr >= kPcrInterval) pcr();
    }

    // Null packets up to a whole number of aligned units.
    void finish() {
        // A PCR that falls due takes the place of a null packet and counts toward the unit as
        // well. After 100 packets, 28 more make 128, which is four units.
        while ((m_packets * kSourcePacket) % kAlignBytes) {
            if (m_time - m_lastPcr >= kPcrInterval) {
                pcr();
                continue;
            }
            std::array<uint8_t, kTsPacket> ts;
            ts.fill(0xFF);
            ts[0] = 0x47;
            // PID 0x1FFF marks a null packet, which needs no continuity count.
            ts[1] = 0x1F;
            ts[2] = 0xFF;
            ts[3] = 0x10;
            packet(ts.data());
        }
        flush();
        // Buffered bytes can still fail to be written on closing, so the result is checked. m_file
        // is cleared before the throw because the destructor would otherwise close it again.
        if (std::fclose(m_file) != 0) {
            m_file = nullptr;
            fail("the output could not be written completely");
        }
        m_file = nullptr;
    }

private:
    // The continuity counter of a PID, raised by each packet that carries payload. The byte wraps
    // at 256, a multiple of 16, so the 4-bit sequence goes on without a gap.
    uint8_t next(uint16_t pid) { return uint8_t(m_counters[pid]++ & 0x0F); }
    void flush() {
        if (!m_buffer.empty() && std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
            fail("the output could not be written completely");
        m_buffer.clear();
    }

    std::FILE* m_file;
    std::vector<uint8_t> m_buffer;
    int64_t m_time = 0;
    int64_t m_packets = 0;
    int64_t m_lastPcr = -1, m_lastTables = -1;
    std::array<uint8_t, 0x2000> m_counters{};
};

std::vector<uint8_t> videoPes(const SVideoUnit& unit) {
    // The two length bytes stay 0, which a transport stream allows for video; a large picture
    // would not fit the 16-bit field.
    std::vector<uint8_t> pes = {0x00, 0x00, 0x01, 0xE0, 0x00, 0x00, 0x84};
    // Equal stamps need just the PTS, 5 bytes with prefix 2. Otherwise PTS and DTS follow each
    // other in 10 bytes, with prefixes 3 and 1.
    const bool both = unit.dts != unit.pts;
    pes.push_back(both ? 0xC0 : 0x80);
    pes.push_back(both ? 10 : 5);
    putTimestamp(pes, both ? 3 : 2, unit.pts);
    if (both) putTimestamp(pes, 1, unit.dts);
    pes.insert(pes.end(), unit.data.begin(), unit.data.end());
    return pes;
}

// HDMV LPCM: a 4-byte header (size, stereo at 48 kHz, 16 bits), then big-endian samples.
std::vector<uint8_t> audioPes(int64_t pts, const std::vector<uint8_t>& littleEndian, int frames) {
    const size_t bytes = size_t(frames) * 4;
    std::vector<uint8_t> pes = {0x00, 0x00, 0x01, 0xBD, 0, 0, 0x81, 0x80, 5};
    putTimestamp(pes, 2, pts);
    pes.insert(pes.end(), {uint8_t(bytes >> 8), uint8_t(bytes), 0x31, 0x40});
    for (size_t i = 0; i + 1 < littleEndian.size(); i += 2) {
        pes.push_back(littleEndian[i + 1]);
        pes.push_back(littleEndian[i]);
    }
    pes.resize(9 + 5 + 4 + bytes, 0);  // a short last block is padded with silence
    // Counts what follows the first six bytes: 240 frames make 960 bytes of samples and a PES of
    // 978, so the length is 972.
    const size_t length = pes.size() - 6;
    pes[4] = uint8_t(length >> 8);
    pes[5] = uint8_t(length);
    return pes;
}

}  // namespace

SBdavResult muxBdav(const std::string& videoPath, const std::string& wavPath, const std::string& outputPath,
                    const std::function<bool(double)>& progress) {
    // The readers come before the writer, so an input they reject does not truncate an existing
    // output file.
    CVideoReader video(videoPath);
    CWavReader audio(wavPath);
    CWriter out(outputPath);
    SBdavResult result;

    SVideoUnit unit;
    bool haveVideo = video.next(unit);
    if (!haveVideo) fail("the video stream is empty");
    // The first picture is read before this because its DTS sets the clock. A DTS under 45000
    // ticks would give a negative start and is raised to zero.
    out.startAt(std::max<int64_t>(0, unit.dts * 300 - kStartLead));

    int64_t audioFrame = 0, maxPts = unit.pts, lastProgress = 0;
    std::vector<uint8_t> samples;
    const int64_t totalFrames = audio.frames();
    while (haveVideo || audioFrame < totalFrames) {
        // Computed from the running frame count, so that rounding does not add up from block to
        // block.
        const int64_t audioPts = kFirstVideoPts + audioFrame * 90000 / kAudioRate;
        // Sound goes first when it is due no later than the next picture's DTS, the time by which
        // that picture must have arrived. Once one input has run out, the other goes on alone.
        const bool takeAudio = audioFrame < totalFrames && (!haveVideo || audioPts <= unit.dts);
        if (takeAudio) {
            const int frames = audio.read(kAudioFramesPerPes, samples);
            // Nothing is sent more than a second ahead of its time, so the player's buffers hold it.
            out.waitUntil(audioPts * 300 - kClock);
            out.pes(kPidAudio, audioPes(audioPts, samples, frames));
            audioFrame += frames;
        } else {
            out.waitUntil(unit.dts * 300 - kClock);
            const int64_t start = out.pes(kPidVideo, videoPes(unit));
            if (unit.key) {
                ffmpeg05_meta::SKeyFrame key;
                key.pts = unit.pts;
                key.pkt = start;
                key.srcpkt = start;
                // Includes PCR and table packets sent in the middle of the picture, so start plus
                // this number is the first packet behind it.
                key.dstpacket = out.packets() - start;
                result.metadata.addKeyFrame(key);
            }
            // Pictures arrive in decode order, so the last one read need not be the last one
            // shown.
            maxPts = std::max(maxPts, unit.pts);
            haveVideo = video.next(unit);
        }
        const int64_t position = (out.now() / 300 - kFirstVideoPts);
        // The position follows the writer's clock, which can start before the first picture; the
        // callback gets zero until it has passed. Calls are at least 22500 ticks, a quarter of a
        // second of the clip, apart.
        if (progress && position - lastProgress >= 90000 / 4) {
            lastProgress = position;
            // Cancelling returns before finish(): the function does not set finished, and packets
            // still in the writer's buffer are not written.
            if (!progress(std::max<int64_t>(0, position) / 90000.0)) return result;
        }
    }
    // The last picture is shown for one more frame. 250 pictures at 25 fps last 900000 ticks, as
    // do 480000 frames of sound; a difference of up to 45000 ticks is accepted below.
    const int64_t videoEnd = maxPts + video.frameTicks();
    const int64_t audioEnd = kFirstVideoPts + totalFrames * 90000 / kAudioRate;
    // One of the two ended early: a short clip must never pass for a whole one.
    if (std::llabs(videoEnd - audioEnd) > 90000 / 2) fail("the video and the sound differ in length");
    out.finish();

    auto& m = result.metadata;
    m.setTsRecordingRate(kMuxRateBytes);
    m.setLastPts(videoEnd);
    // Read after finish(), so the padding packets are counted too.
    m.setNumberOfStreamPackets(out.packets());
    m.setNumberOfSourcePackets(out.packets());
    m.setWidth(video.width);
    m.setHeight(video.height);
    m.setSampleRate(kAudioRate);
    m.setChannelCount(2);
    m.setFrameRate(video.frameRate().num, video.frameRate().den);
    result.finished = true;
    return result;
}

}  // namespace kmf2::m2ts
