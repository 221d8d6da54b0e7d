// Media information and loudness analysis through the engine's entry points, against ffprobe.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>

#include "engine_support.h"
#include "scratch_folder.h"
#include "quillmere/MovieDisc.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/quillmere_mediainfo_test.XXXXXX");

namespace {

using quillmere::test::engine;
using quillmere::test::entry;

// The program's scratch folder, removed when the program ends.
const std::string& folder() { return quillmere::test::scratchFolder("quillmere_info"); }

// Builds one media file in the scratch folder and returns its path, or an empty string when the
// ffmpeg command fails, so callers check for emptiness before they use it. args reach the shell as
// they stand, which lets a filter expression bring its own quotes.
std::string make(const std::string& name, const std::string& args) {
    const std::string path = folder() + "/" + name;
    const std::string command = "ffmpeg -v error -nostdin -y " + args + " '" + path + "'";
    return std::system(command.c_str()) == 0 ? path : std::string();
}

// What one readInfo call found, copied out so that it outlives the engine's result object. When
// the entry point returns null, ok stays false and the other members keep their defaults.
struct Info {
    bool ok = false;
    TiXmlDocument doc;
    int previewW = -1, previewH = -1;
    bool hasPreview = false;
    // The four bytes of the preview's middle pixel, all zero while there is no preview.
    uint8_t centre[4] = {};
};

// A listener that gives the same answer at each notify and counts how often it was asked, so a
// test can both steer the probing and see that it was consulted.
class Stopper : public moviedisc::IDecoderProgress {
public:
    explicit Stopper(int answer) : m_answer(answer) {}
    void unused0() override {}
    void unused1() override {}
    int32_t notify() override {
        ++calls;
        return m_answer;
    }
    int calls = 0;

private:
    int m_answer;
};

// Fills info from one call of the entry point. It sets ok to true but never back to false, so
// every call needs a fresh Info.
void readInfo(const std::string& uri, Info& info, int pw = 0, int ph = 0, moviedisc::IDecoderProgress* progress = nullptr) {
    moviedisc::MediaInfoRequest request{};
    // uri.c_str() points into the caller's string, which stays alive for the whole call. The empty
    // braces zero whatever is not set here.
    request.size = sizeof request, request.uri = uri.c_str(), request.previewWidth = pw, request.previewHeight = ph;
    request.flags = 1, request.progress = progress;
    moviedisc::IMediaInfo* result = entry<MovieDisc_readMediaInfoEx_t>("MovieDisc_readMediaInfoEx")(&request);
    if (!result) return;
    info.ok = true;
    info.doc.Parse(result->getXML());
    const uint8_t* bitmap = result->getPreviewBitmap(&info.previewW, &info.previewH);
    info.hasPreview = bitmap != nullptr;
    // Takes the pixel at half width and half height, four bytes each, with rows lying directly one
    // after another. For 64x64 that is (32 * 64 + 32) * 4 = 8320, so bytes 8320 to 8323 are
    // copied.
    if (bitmap) std::copy(bitmap + (size_t(info.previewH / 2) * info.previewW + info.previewW / 2) * 4,
                          bitmap + (size_t(info.previewH / 2) * info.previewW + info.previewW / 2) * 4 + 4, info.centre);
    // The XML text and the bitmap are reached through the result, so both are parsed or copied
    // before it is released.
    result->release();
}

// Looks only among the root's direct children. An empty document has no root and gives null, which
// number and text accept.
const TiXmlElement* child(const Info& info, const char* name) {
    const TiXmlElement* root = info.doc.RootElement();
    return root ? root->FirstChildElement(name) : nullptr;
}

// Returns -1 for a null element, a missing attribute or a value that is no number, because the
// query leaves v alone unless it succeeds. A real size or duration cannot be mistaken for that.
double number(const TiXmlElement* e, const char* name) {
    double v = -1;
    if (e) e->QueryDoubleAttribute(name, &v);
    return v;
}

// A null element, a missing attribute and an empty one all give the empty string, so a comparison
// cannot tell them apart.
std::string text(const TiXmlElement* e, const char* name) {
    const char* v = e ? e->Attribute(name) : nullptr;
    return v ? v : "";
}

// Returns the error's message and, if asked, stores in what the text the tests compare with the
// failing entry point's name. Both are copied into strings before the error is released, and a
// null error or null text becomes an empty string.
std::string lastError(std::string* what = nullptr) {
    moviedisc::IError* error = entry<MovieDisc_getLastError_t>("MovieDisc_getLastError")();
    std::string s = error && error->getString() ? error->getString() : "";
    if (what) *what = error && error->getWhat() ? error->getWhat() : "";
    if (error) error->release();
    return s;
}

}  // namespace

TEST(MediaInfoTest, ClipsAndSongsReportSizesDurationsAndDecoders) {
    ASSERT_NE(engine(), nullptr) << dlerror();
    struct Case {
        std::string path;
        int width, height;
        double video, audio;  // durations; < 0: no such stream
        const char* aspect;
    };
    // Building this table runs ffmpeg for all the files before the loop starts. A failed run
    // leaves an empty path, which the loop's first assertion catches.
    const Case cases[] = {
        {make("clip.mp4", "-f lavfi -i testsrc2=s=320x240:r=25:d=3 -f lavfi -i sine=f=440:d=3 -c:v libx264 -c:a aac -shortest"),
         320, 240, 3.0, 3.0, "4:3"},
        {make("pal.mpg", "-f lavfi -i testsrc2=s=720x576:r=25:d=2 -f lavfi -i sine=f=440:r=48000:d=2 -c:v mpeg2video "
                         "-aspect 16:9 -c:a mp2 -f vob"),
         720, 576, 2.0, 2.0, "16:9"},
        {make("song.mp3", "-f lavfi -i sine=f=440:d=3 -c:a libmp3lame"), 0, 0, -1, 3.0, ""},
        {make("song.wav", "-f lavfi -i sine=f=440:d=2.5"), 0, 0, -1, 2.5, ""},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.path.empty());
        SCOPED_TRACE(c.path);
        Info info;
        readInfo("file://" + c.path, info);
        ASSERT_TRUE(info.ok) << lastError();
        const TiXmlElement* video = child(info, "video");
        const TiXmlElement* decodeVideo = child(info, "decodeinfo-video");
        const TiXmlElement* audio = child(info, "audio");
        const TiXmlElement* decodeAudio = child(info, "decodeinfo-audio");
        if (c.video >= 0) {
            ASSERT_TRUE(video && decodeVideo);
            EXPECT_EQ(number(video, "width"), c.width);
            EXPECT_EQ(number(video, "height"), c.height);
            // The tolerance of 0.04 s is the length of one frame at 25 fps.
            EXPECT_NEAR(number(video, "duration"), c.video, 0.04);
            EXPECT_EQ(number(decodeVideo, "width"), c.width);
            EXPECT_EQ(text(decodeVideo, "licensefree"), "1");
            EXPECT_EQ(text(decodeVideo, "seek-supported"), "1");
            EXPECT_EQ(text(decodeVideo, "decoder"), "ffmpeg05.decoder");
            EXPECT_EQ(text(decodeVideo, "dll"), "tvl_ffmpeg05");
            EXPECT_EQ(text(decodeVideo, "aspect-ratio"), c.aspect);
        } else {
            EXPECT_EQ(video, nullptr);
        }
        ASSERT_TRUE(audio && decodeAudio);
        EXPECT_NEAR(number(audio, "duration"), c.audio, 0.04);
        EXPECT_EQ(text(decodeAudio, "seek-supported"), "1");
        EXPECT_EQ(text(decodeAudio, "licensefree"), "1");
        EXPECT_FALSE(text(decodeAudio, "decoder").empty());
        // readInfo was called without preview sizes, so they were 0 and no bitmap may come back.
        EXPECT_FALSE(info.hasPreview);
    }
}

TEST(MediaInfoTest, PreviewFailuresAndAbort) {
    ASSERT_NE(engine(), nullptr);
    const std::string clip = make("white.mp4", "-f lavfi -i color=c=white:s=320x180:r=25:d=2 -c:v libx264");
    ASSERT_FALSE(clip.empty());
    // A 64x64 preview holds the wide picture in its middle, bars above and below.
    Info info;
    readInfo(clip, info, 64, 64);
    ASSERT_TRUE(info.ok);
    ASSERT_TRUE(info.hasPreview);
    EXPECT_EQ(info.previewW, 64);
    EXPECT_EQ(info.previewH, 64);
    // 320x180 fitted into 64 columns is 36 rows high, which leaves 14 rows of bar above and below.
    // Row 32 is therefore inside the white picture. The limit of 240 leaves room for the losses of
    // encoding and colour conversion.
    EXPECT_GT(info.centre[0], 240);
    EXPECT_GT(info.centre[2], 240);

    // A text file, a missing file, no URI: null with the entry point's last error.
    const std::string textFile = folder() + "/notes.txt";
    std::ofstream(textFile) << "just some words\nand more\n";
    for (const std::string& uri : {textFile, folder() + "/missing.mp4", std::string("http://example.invalid/x")}) {
        // A new Info for each URI, since an ok left over from an earlier read would hide a
        // failure.
        Info none;
        readInfo(uri, none);
        EXPECT_FALSE(none.ok) << uri;
        std::string what;
        EXPECT_FALSE(lastError(&what).empty());
        EXPECT_EQ(what, "MovieDisc_readMediaInfoEx");
    }
    EXPECT_EQ(entry<MovieDisc_readMediaInfoEx_t>("MovieDisc_readMediaInfoEx")(nullptr), nullptr);
    // The progress listener is asked while probing; -1 stops it.
    Stopper goOn(0), stop(-1);
    Info asked, stopped;
    readInfo(clip, asked, 0, 0, &goOn);
    EXPECT_TRUE(asked.ok);
    // Two calls or more show that the listener is asked repeatedly during a read that runs to its
    // end.
    EXPECT_GE(goOn.calls, 2);
    readInfo(clip, stopped, 0, 0, &stop);
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(lastError(), "aborted");
}

// The analysis returns a factor to multiply the samples by: above 1 for a quiet song, between 0
// and 1 for a loud one, and 0 when it fails.
TEST(MediaInfoTest, LoudnessFactorLiftsQuietSongsAndLowersLoudOnes) {
    ASSERT_NE(engine(), nullptr);
    auto analyse = entry<MovieDisc_NormalizeAnalyze_t>("MovieDisc_NormalizeAnalyze");
    const std::string quiet = make("quiet.wav", "-f lavfi -i 'aevalsrc=0.02*sin(2*PI*440*t):d=4' -ac 2");
    const std::string loud = make("loud.wav", "-f lavfi -i 'aevalsrc=0.9*sin(2*PI*440*t):d=4' -ac 2");
    ASSERT_FALSE(quiet.empty() || loud.empty());
    const double q = analyse(quiet.c_str(), 0, 0), l = analyse(("file://" + loud).c_str(), 0, 0);
    EXPECT_GT(q, 1.0);
    EXPECT_GT(l, 0.0);
    EXPECT_LT(l, 1.0);
    // The two differ by their 33 dB of level.
    EXPECT_NEAR(20 * std::log10(q / l), 20 * std::log10(0.9 / 0.02), 1.5);
    EXPECT_EQ(analyse((folder() + "/missing.wav").c_str(), 0, 0), 0.0);
    std::string what;
    lastError(&what);
    EXPECT_EQ(what, "MovieDisc_NormalizeAnalyze");
    EXPECT_EQ(analyse(nullptr, 0, 0), 0.0);
}
