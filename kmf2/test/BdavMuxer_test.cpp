// Our BDAV muxer on inputs ffmpeg makes: the packet structure a Blu-ray player relies on, the
// metadata, and the damaged or short inputs it refuses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BdavMuxer.h"

namespace {

namespace fs = std::filesystem;
using kmf2::m2ts::muxBdav;

bool make(const std::string& command) { return std::system(("ffmpeg -nostdin -loglevel error -y " + command).c_str()) == 0; }

std::vector<uint8_t> bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

int64_t pesPts(const uint8_t* p) {
    return (int64_t(p[0] >> 1 & 7) << 30) | int64_t(p[1]) << 22 | int64_t(p[2] >> 1) << 15 | int64_t(p[3]) << 7 | p[4] >> 1;
}

class BdavMuxer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) return;
        s_dir = fs::temp_directory_path() / ("bdav_" + std::to_string(::getpid()));
        fs::create_directories(s_dir);
        s_made = make("-f lavfi -i testsrc2=size=640x360:rate=24:duration=5 -c:v mpeg2video -g 24 -bf 2 -b:v 4M -f mpegts " +
                      (s_dir / "video0.ts").string()) &&
                 make("-f lavfi -i sine=frequency=440:duration=5:sample_rate=48000 -ac 2 -c:a pcm_s16le " +
                      (s_dir / "audio0.wav").string()) &&
                 make("-f lavfi -i sine=frequency=440:duration=5:sample_rate=44100 -ac 2 -c:a pcm_s16le " +
                      (s_dir / "audio44.wav").string());
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        if (!s_dir.empty()) fs::remove_all(s_dir, ignored);
    }
    void SetUp() override {
        if (!s_made) GTEST_SKIP() << "ffmpeg could not make the inputs";
    }
    std::string in(const char* name) const { return (s_dir / name).string(); }
    static inline fs::path s_dir;
    static inline bool s_made = false;
};

TEST_F(BdavMuxer, SourcePacketsClockAndTablesAsAPlayerReadsThem) {
    const std::string out = in("clip.m2ts");
    auto result = muxBdav(in("video0.ts"), in("audio0.wav"), out);
    ASSERT_TRUE(result.finished);
    const std::vector<uint8_t> bytes = bytesOf(out);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.size() % 6144, 0u);

    std::map<int, int> counters, seen;
    int64_t lastPcr = -1, maxPcrGap = 0;
    uint32_t lastAts = 0;
    int atsBackwards = 0, ccErrors = 0;
    std::map<int64_t, int64_t> videoPesAt;  // PTS -> source packet
    const size_t packets = bytes.size() / 192;
    for (size_t n = 0; n < packets; ++n) {
        const uint8_t* sp = &bytes[n * 192];
        const uint32_t ats = (uint32_t(sp[0]) << 24 | uint32_t(sp[1]) << 16 | uint32_t(sp[2]) << 8 | sp[3]) & 0x3FFFFFFF;
        ASSERT_EQ(sp[0] >> 6, 0) << "copy permission at " << n;
        if (n > 0 && ((ats - lastAts) & 0x3FFFFFFF) > 0x20000000) ++atsBackwards;
        lastAts = ats;
        const uint8_t* ts = sp + 4;
        ASSERT_EQ(ts[0], 0x47) << n;
        const int pid = (ts[1] & 0x1F) << 8 | ts[2];
        const bool start = ts[1] & 0x40;
        const int control = ts[3] >> 4 & 3;
        ++seen[pid];
        int payload = 4;
        if (control & 2) {
            const int length = ts[4];
            if (length > 0 && (ts[5] & 0x10)) {
                const int64_t base = int64_t(ts[6]) << 25 | int64_t(ts[7]) << 17 | int64_t(ts[8]) << 9 |
                                     int64_t(ts[9]) << 1 | ts[10] >> 7;
                const int64_t pcr = base * 300 + ((ts[10] & 1) << 8 | ts[11]);
                EXPECT_EQ(pid, 0x1001);
                // The arrival time is the PCR's low 30 bits.
                EXPECT_EQ(uint32_t(pcr) & 0x3FFFFFFF, ats) << n;
                if (lastPcr >= 0) maxPcrGap = std::max(maxPcrGap, pcr - lastPcr);
                lastPcr = pcr;
            }
            payload = 5 + length;
        }
        if ((control & 1) && pid != 0x1FFF) {
            const int cc = ts[3] & 0x0F;
            if (counters.count(pid) && cc != ((counters[pid] + 1) & 0x0F)) ++ccErrors;
            counters[pid] = cc;
            if (pid == 0x1011 && start) {
                const uint8_t* pes = ts + payload;
                ASSERT_EQ(pes[0] << 16 | pes[1] << 8 | pes[2], 1);
                videoPesAt[pesPts(pes + 9)] = int64_t(n);
            }
        }
    }
    EXPECT_EQ(atsBackwards, 0);
    EXPECT_EQ(ccErrors, 0);
    EXPECT_GT(lastPcr, 0);
    EXPECT_LE(maxPcrGap, 27000000 / 10);
    for (int pid : {0x0000, 0x0100, 0x001F, 0x1001, 0x1011, 0x1100}) EXPECT_GT(seen[pid], 0) << pid;

    const auto& m = result.metadata;
    EXPECT_EQ(m.getLastPts(), 54000000 + 5 * 90000);
    EXPECT_EQ(m.getNumberOfStreamPackets(), int64_t(packets));
    EXPECT_EQ(m.getWidth(), 640);
    EXPECT_EQ(m.getHeight(), 360);
    EXPECT_EQ(m.getFrameRateNum(), 24);
    EXPECT_EQ(m.getTsRecordingRate(), kmf2::m2ts::kMuxRateBytes);
    ASSERT_GE(m.getKeyFrameCount(), 5u);
    for (size_t i = 0; i < m.getKeyFrameCount(); ++i) {
        const auto& key = m.getKeyFrame(i);
        ASSERT_TRUE(videoPesAt.count(key.pts)) << i;
        // Each key frame's source packet is where the PES of its time starts.
        EXPECT_EQ(key.srcpkt, videoPesAt[key.pts]) << i;
        if (i < 5) EXPECT_EQ(key.pts, 54000000 + int64_t(i) * 90000) << i;
    }
    // FFmpeg reads it as a Blu-ray stream.
    EXPECT_EQ(std::system(("ffmpeg -nostdin -v error -xerror -i " + out + " -f null - 2>/dev/null").c_str()), 0);
}

TEST_F(BdavMuxer, DamagedOrShortInputsFailTheMux) {
    // A writer killed mid-way: the WAV header still says 0 bytes of data.
    std::vector<uint8_t> wav = bytesOf(in("audio0.wav"));
    std::vector<uint8_t> killed = wav;
    for (size_t i = 0; i + 8 < killed.size(); ++i)
        if (!std::memcmp(&killed[i], "data", 4)) {
            std::fill(killed.begin() + ptrdiff_t(i) + 4, killed.begin() + ptrdiff_t(i) + 8, 0);
            break;
        }
    writeBytes(s_dir / "killed.wav", killed);
    writeBytes(s_dir / "cut.wav", std::vector<uint8_t>(wav.begin(), wav.begin() + ptrdiff_t(wav.size() / 2)));
    std::vector<uint8_t> ts = bytesOf(in("video0.ts"));
    writeBytes(s_dir / "half.ts", std::vector<uint8_t>(ts.begin(), ts.begin() + ptrdiff_t(ts.size() / 2 / 188 * 188)));
    writeBytes(s_dir / "empty.ts", {});
    struct SCase {
        const char* video;
        const char* audio;
    } cases[] = {{"video0.ts", "killed.wav"}, {"video0.ts", "cut.wav"},  {"half.ts", "audio0.wav"},
                 {"empty.ts", "audio0.wav"},  {"video0.ts", "audio44.wav"}, {"audio0.wav", "audio0.wav"},
                 {"video0.ts", "missing.wav"}};
    for (const auto& c : cases) {
        EXPECT_THROW(muxBdav(in(c.video), in(c.audio), in("bad.m2ts")), std::runtime_error) << c.video << " " << c.audio;
    }
}

TEST_F(BdavMuxer, TheProgressFunctionStopsTheRun) {
    std::vector<double> positions;
    auto result = muxBdav(in("video0.ts"), in("audio0.wav"), in("stopped.m2ts"), [&](double seconds) {
        positions.push_back(seconds);
        return seconds < 2;
    });
    EXPECT_FALSE(result.finished);
    ASSERT_FALSE(positions.empty());
    EXPECT_GE(positions.back(), 2);
    EXPECT_LT(positions.back(), 3);
}

}  // namespace
