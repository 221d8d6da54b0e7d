// Producing to a file: encoder settings and their log lines from the wizard's answers, the pass rule, and
// the finished dialog's actions through a recording stand-in for the desktop's opener.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../../vesk/test/pump_support.h"
#include "med/services/MediaFormats.h"
#include "med/production/ProduceWorkflow.h"
#include "med_test_support.h"

namespace fs = std::filesystem;

namespace {

// Checks how a bitrate result becomes encoder settings, when two passes are chosen, and what
// openFinishedTarget opens or refuses. The settings tests feed result(), built on the two fixed
// quality classes, to the functions and compare the returned fields. The FinishedActions tests run
// a real process: SetUp puts a script named xdg-open first on the PATH, and opened() polls the
// record that the script appends to. Script, movie and record live under g_root, which main hands
// to runInPrivateHome, so it must hold its path before SetUp runs.
fs::path g_root;

class CVideoQuality : public vesk::CObject, public virtual med::profile::IVideoQuality {
public:
    CVideoQuality(int width, int height, med::profile::ParameterMap values)
        : m_width(width), m_height(height), m_parameters(vesk::create<med::profile::CMediaParameter>(std::move(values))) {}
    int getWidth() override { return m_width; }
    int getHeight() override { return m_height; }
    double getQuality() override { return 1; }
    vesk::P<med::profile::IMediaParameter> getParameters() override { return m_parameters; }

private:
    int m_width, m_height;
    vesk::P<med::profile::IMediaParameter> m_parameters;
};

class CAudioQuality : public vesk::CObject, public virtual med::profile::IAudioQuality {
public:
    int getSampleRate() override { return 48000; }
    int getChannels() override { return 2; }
    int getBitrate() override { return 192; }
    double getQuality() override { return 1; }
    vesk::P<med::profile::IMediaParameter> getParameters() override { return nullptr; }
};

// Height follows from width at 16:9 in integer arithmetic: 1280 gives 720, and 720 gives 405.
// Without values the video parameters are an empty map, while the audio quality returns null for
// its own.
vesk::P<med::CBitrateCalculatorResult> result(int videoBitrate, int width, med::profile::ParameterMap values = {}) {
    return vesk::create<med::CBitrateCalculatorResult>(0.5, videoBitrate, 192,
                                                       vesk::create<CVideoQuality>(width, width * 9 / 16, values),
                                                       vesk::create<CAudioQuality>());
}

TEST(ProduceSettings, VideoAndAudioSettingsFromTheBitrateResult) {
    med::SEncoderTexts texts{"<infile/>", "<infile>ü</infile>", "file:///program/filter/", "file:///program/animations/"};
    const auto video = med::makeVideoEncoderInfo(*result(4000, 1280, {{"vbvsize", "1835"}, {"bframes", "2"}, {"gop", "12"}}),
                                                 med::kFormatMpeg2, texts, nullptr);
    // The result's 4000 is scaled by 1024 to 4096000; the maximum is twice that and the minimum
    // seven tenths, 4096000 * 0.7 = 2867200. The audio bitrate below stays at the plain 192.
    EXPECT_EQ(video.bitrate, 4096000);
    EXPECT_EQ(video.maxbitrate, 8192000);
    EXPECT_EQ(video.minbitrate, 2867200);
    EXPECT_EQ(video.width, 1280);
    EXPECT_EQ(video.height, 720);
    EXPECT_EQ(video.vbvbufsize, 1835);
    EXPECT_EQ(video.numofbframes, 2);
    EXPECT_EQ(video.gopsize, 12);
    EXPECT_EQ(video.framerate_num, 25);
    EXPECT_EQ(video.framerate_den, 1);
    EXPECT_STREQ(video.infile, "<infile/>");
    EXPECT_STREQ(video.baseuri, "file:///");
    EXPECT_STREQ(video.filterbaseuri, "file:///program/filter/");
    EXPECT_STREQ(video.animationbaseuri, "file:///program/animations/");
    EXPECT_EQ(video.themebaseuri, nullptr);
    const auto audio = med::makeAudioEncoderInfo(*result(4000, 1280), texts);
    EXPECT_EQ(audio.bitrate, 192);
    EXPECT_EQ(audio.samplerate, 48000);
    EXPECT_EQ(audio.channelcount, 2);
    EXPECT_EQ(audio.pcmframesperpacket, 240);
    // The description travels as UTF-8 bytes, not Latin-1.
    EXPECT_STREQ(audio.infile, "<infile>\xc3\xbc</infile>");
    EXPECT_FALSE(audio.normalizeaudio);
    const std::vector<wxString> lines = med::encoderProfileLines(video, audio);
    // Ends the test on a wrong count, since lines[3] would otherwise read past the end of the
    // vector.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "   Bitrate=4096000, MaxBitrate=8192000, WidthxHeight=1280x720, VBVSize=1835, BFrames=2");
    EXPECT_EQ(lines[3], "   Bitrate=192, Samplerate=48000, Channels=2");
}

TEST(ProduceSettings, QuantiserLimitsOnlyForAviAndMpeg2) {
    const struct {
        int kind, qmin, qmax;
    } cases[] = {{med::kFormatAvi, 5, 16}, {med::kFormatMpeg2, 5, 16}, {med::kFormatWmv, 0, 0},
                 {med::kFormatM2ts, 0, 0}, {2, 0, 0}, {7, 0, 0}};
    med::SEncoderTexts texts;
    for (const auto& c : cases) {
        // Bitrate and width stay the same for the whole table, so a change in the limits can come
        // from the kind alone. No vbvsize is given either, which is why the buffer size must be 0.
        const auto video = med::makeVideoEncoderInfo(*result(2000, 720), c.kind, texts, nullptr);
        EXPECT_EQ(video.qmin, c.qmin) << c.kind;
        EXPECT_EQ(video.qmax, c.qmax) << c.kind;
        EXPECT_EQ(video.vbvbufsize, 0);
    }
}

TEST(ProduceSettings, TwoPassesBelowHdWidthOrAtHalfQuality) {
    // The rows sit on both edges of the rule. A width under 1280 is enough by itself, so 1279 at
    // 0.8 gives true; from 1280 on the quality must be 0.5 or less, so 1920 gives true at 0.5 and
    // false at 0.51.
    const struct {
        int width;
        double quality;
        bool twoPass;
    } cases[] = {{720, 1.0, true}, {720, 0.9, true}, {1279, 0.8, true}, {1920, 0.5, true},
                 {1920, 0.51, false}, {1280, 0.51, false}, {1920, 0.0, true}};
    for (const auto& c : cases) EXPECT_EQ(med::isTwoPassEncoding(c.width, c.quality), c.twoPass) << c.width << " " << c.quality;
}

// An xdg-open of our own first on the PATH: it writes each call's arguments, one per line, then "--".
class FinishedActions : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path bin = g_root / "bin";
        fs::create_directories(bin);
        m_record = g_root / "opened.txt";
        // The script appends and the fixture's tests share g_root, so a record left by an earlier
        // test would count as calls of this one.
        fs::remove(m_record);
        {
            // The inner block closes the stream before the script is run, because Linux refuses to
            // execute a file still open for writing. The record's path stands in single quotes in
            // the script, so it may contain spaces but no single quote.
            std::ofstream script(bin / "xdg-open");
            script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << m_record.string()
                   << "'\necho -- >> '" << m_record.string() << "'\n";
        }
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        m_path = ::getenv("PATH") ? ::getenv("PATH") : "";
        ::setenv("PATH", (bin.string() + ":" + m_path).c_str(), 1);
        fs::create_directories(g_root / "movies");
        // The space shows whether the path arrives as one argument; split, it would be recorded as
        // two lines.
        m_movie = g_root / "movies" / "holiday trip.mp4";
        std::ofstream(m_movie) << "movie";
    }
    void TearDown() override { ::setenv("PATH", m_path.c_str(), 1); }
    // Waits for at least this many "--" lines and returns the argument lines without them. The
    // script writes the marker after the arguments, so a counted call has its arguments on file.
    // If the wait gives up, the lines of the last read come back.
    std::vector<std::string> opened(size_t calls) {
        std::vector<std::string> lines;
        vesk::test::pumpEvents([&] {
            // Each poll reads the record from the top, so the lines of the poll before must go or
            // they would appear twice.
            lines.clear();
            std::ifstream in(m_record);
            size_t ends = 0;
            for (std::string line; std::getline(in, line);) {
                if (line == "--") ++ends;
                else lines.push_back(line);
            }
            return ends >= calls;
        }, 20000, false);
        return lines;
    }

    fs::path m_record, m_movie;
    std::string m_path;
};

TEST_F(FinishedActions, FolderFileAndWebAddressOpenWithTheDesktopsOpener) {
    const wxString movie = wxString::FromUTF8(m_movie.string());
    EXPECT_TRUE(med::openFinishedTarget(med::kFinishedOpenFolder, movie, ""));
    EXPECT_TRUE(med::openFinishedTarget(med::kFinishedPlayVideo, movie, ""));
    EXPECT_TRUE(med::openFinishedTarget(med::kFinishedOpenUploadedUrl, movie, "https://videos.example/watch?v=a1&t=2"));
    // The opener runs apart from us, so its calls may finish in any order.
    std::vector<std::string> got = opened(3);
    std::sort(got.begin(), got.end());
    std::vector<std::string> expected{(g_root / "movies").string(), m_movie.string(),
                                      "https://videos.example/watch?v=a1&t=2"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
}

TEST_F(FinishedActions, CallsCloseTogetherEachOpen) {
    std::vector<std::string> expected;
    for (int i = 0; i < 8; ++i) {
        // Single digits keep this list in sorted order as it is built; from v10 on it would need
        // sorting too, as v10 comes before v2.
        expected.push_back("https://videos.example/v" + std::to_string(i));
        EXPECT_TRUE(med::openFinishedTarget(med::kFinishedOpenUploadedUrl, "", wxString::FromUTF8(expected.back())));
    }
    std::vector<std::string> got = opened(expected.size());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
}

TEST_F(FinishedActions, WithoutAnOpenerNothingOpens) {
    ::setenv("PATH", (g_root / "movies").c_str(), 1);
    // The movie exists and the address below is a good one, so false can come only from the
    // search: PATH now holds just the movies folder, which has no xdg-open.
    EXPECT_FALSE(med::openFinishedTarget(med::kFinishedPlayVideo, wxString::FromUTF8(m_movie.string()), ""));
    EXPECT_FALSE(med::openFinishedTarget(med::kFinishedOpenUploadedUrl, "", "https://videos.example/v"));
}

TEST_F(FinishedActions, AnythingButAWebAddressOrTheProducedFileOpensNothing) {
    const wxString movie = wxString::FromUTF8(m_movie.string());
    for (const char* address : {"javascript:x", "file:///etc/passwd", "", "https:", "ftp://host/file", "`touch x`"})
        EXPECT_FALSE(med::openFinishedTarget(med::kFinishedOpenUploadedUrl, movie, address)) << address;
    EXPECT_FALSE(med::openFinishedTarget(med::kFinishedPlayVideo, wxString::FromUTF8((g_root / "gone.mp4").string()), ""));
    // Both a real movie and a good web address are supplied, so the action alone must be what
    // stops these.
    for (int action : {med::kFinishedNone, med::kFinishedNewProject, med::kFinishedOpenProject})
        EXPECT_FALSE(med::openFinishedTarget(action, movie, "https://videos.example/"));
    // A call after them is the first the opener saw.
    EXPECT_TRUE(med::openFinishedTarget(med::kFinishedOpenUploadedUrl, movie, "http://videos.example/v"));
    EXPECT_EQ(opened(1), std::vector<std::string>{"http://videos.example/v"});
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_produceworkflow_test", g_root); }
