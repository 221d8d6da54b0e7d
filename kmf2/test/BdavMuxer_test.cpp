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
#include "bdav_packets.h"

namespace {

namespace fs = std::filesystem;
using kmf2::m2ts::muxBdav;

// True only when the shell reports exit status 0, so a missing ffmpeg and a failed encode look the
// same to the caller. The -y lets a rerun overwrite an earlier file.
bool make(const std::string& command) { return std::system(("ffmpeg -nostdin -loglevel error -y " + command).c_str()) == 0; }

std::vector<uint8_t> bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Fixture whose inputs are made once for the whole suite and shared through the two static
// members. Without ffmpeg, s_dir stays empty and s_made stays false, so SetUp skips each test
// instead of failing it. The process id in the directory name keeps test processes that run at the
// same time apart.
class BdavMuxer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) return;
        s_dir = fs::temp_directory_path() / ("bdav_" + std::to_string(::getpid()));
        fs::create_directories(s_dir);
        // The chain stops at the first failed command, so s_made means that all three inputs
        // exist. 24 frames a second with -g 24 gives a key frame at least once a second, which the
        // key-frame checks below count on.
        s_made = make("-f lavfi -i testsrc2=size=640x360:rate=24:duration=5 -c:v mpeg2video -g 24 -bf 2 -b:v 4M -f mpegts " +
                      (s_dir / "video0.ts").string()) &&
                 make("-f lavfi -i sine=frequency=440:duration=5:sample_rate=48000 -ac 2 -c:a pcm_s16le " +
                      (s_dir / "audio0.wav").string()) &&
                 make("-f lavfi -i sine=frequency=440:duration=5:sample_rate=44100 -ac 2 -c:a pcm_s16le " +
                      (s_dir / "audio44.wav").string());
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        // The error_code overload keeps a failed cleanup from throwing.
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
    // 6144 bytes are 32 source packets of 192 bytes, each a 4-byte header before a 188-byte
    // transport packet. The file has to end on such a unit.
    EXPECT_EQ(bytes.size() % 6144, 0u);

    const bdav_test::SPackets walk = bdav_test::walkPackets(bytes);
    const size_t packets = walk.packets;
    ASSERT_EQ(walk.structureError, "");
    EXPECT_EQ(walk.atsBackwards, 0);
    EXPECT_EQ(walk.ccErrors, 0);
    // Only the PCR PID carries the clock, and each arrival time is the PCR's low 30 bits.
    EXPECT_EQ(walk.pcrOnOtherPid, 0);
    EXPECT_EQ(walk.atsNotPcr, 0);
    EXPECT_GT(walk.lastPcr, 0);
    // The PCR runs at 27 MHz, so the limit of 2700000 ticks is 100 ms.
    EXPECT_LE(walk.maxPcrGap, 27000000 / 10);
    for (int pid : {0x0000, 0x0100, 0x001F, 0x1001, 0x1011, 0x1100}) EXPECT_GT(walk.seen.count(pid), 0u) << pid;
    // A non-const copy, because operator[] below does not work on the const walk.
    std::map<int64_t, int64_t> videoPesAt = walk.videoPesAt;

    const auto& m = result.metadata;
    // PTS counts at 90 kHz, so five seconds add 450000 ticks. That is where the last frame ends:
    // frame 119 of 120 starts at 446250.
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
        // Key frames one second apart: index 3 is due at 54000000 + 270000 = 54270000.
        if (i < 5) { EXPECT_EQ(key.pts, 54000000 + int64_t(i) * 90000) << i; }
    }
    // FFmpeg reads it as a Blu-ray stream.
    EXPECT_EQ(std::system(("ffmpeg -nostdin -v error -xerror -i " + out + " -f null - 2>/dev/null").c_str()), 0);
}

TEST_F(BdavMuxer, DamagedOrShortInputsFailTheMux) {
    // A writer killed mid-way: the WAV header still says 0 bytes of data.
    std::vector<uint8_t> wav = bytesOf(in("audio0.wav"));
    std::vector<uint8_t> killed = wav;
    // The bound keeps the tag and its four size bytes inside the file, and adding on the left
    // avoids underflow for a very short one.
    for (size_t i = 0; i + 8 < killed.size(); ++i)
        if (!std::memcmp(&killed[i], "data", 4)) {
            std::fill(killed.begin() + ptrdiff_t(i) + 4, killed.begin() + ptrdiff_t(i) + 8, 0);
            break;
        }
    writeBytes(s_dir / "killed.wav", killed);
    writeBytes(s_dir / "cut.wav", std::vector<uint8_t>(wav.begin(), wav.begin() + ptrdiff_t(wav.size() / 2)));
    std::vector<uint8_t> ts = bytesOf(in("video0.ts"));
    // Rounded down to whole 188-byte packets, so the stream is short but its last packet is not
    // torn: 1000 bytes would give 500, then 376.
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
    // Returning false asks the muxer to stop. The stop comes back as finished == false, not as an
    // exception.
    auto result = muxBdav(in("video0.ts"), in("audio0.wav"), in("stopped.m2ts"), [&](double seconds) {
        positions.push_back(seconds);
        return seconds < 2;
    });
    EXPECT_FALSE(result.finished);
    ASSERT_FALSE(positions.empty());
    EXPECT_GE(positions.back(), 2);
    // The last position is at or just past the two-second limit. A run that ignored the answer
    // would go on towards five seconds.
    EXPECT_LT(positions.back(), 3);
}

}  // namespace
