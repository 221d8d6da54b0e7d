// Clips, nested lists, embedded infiles, transitions, gradients, shadows and turned pictures.
#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Audio.h"
#include "core/Movie.h"
#include "core/Render.h"
#include "scratch_folder.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/quillmere_video_test.XXXXXX");

using namespace quillmere::core;

namespace {

// The program's scratch folder, removed when the program ends.
const std::string& folder() { return quillmere::test::scratchFolder("quillmere_video"); }

// std::system returns the shell's wait status, so true means both that the shell started and that
// the command exited with 0. Callers put paths in single quotes because the whole string goes
// through the shell.
bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Collects everything the command writes to standard output. Each chunk is appended with its
// length, so zero bytes in raw video survive. The exit status is dropped: a command that cannot
// start or fails early shows up only as an empty or short string, which psnr() turns into 0
// through its size check.
std::string output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 65536> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    ::pclose(pipe);
    return out;
}

// testsrc2 at 320x240, 25 fps, 10 s, H.264 with a key frame every second.
std::string testClip() {
    // The static initialiser runs the encoder once per process, and the tests that need the clip
    // share the file. A failed encode is remembered too, as an empty string, so callers assert
    // that the path is not empty before using it.
    static const std::string path = [] {
        const std::string file = folder() + "/testsrc.mp4";
        return run("ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=s=320x240:r=25:d=10 -c:v libx264 -g 25 "
                   "-pix_fmt yuv420p '" + file + "'")
                   ? file
                   : std::string();
    }();
    return path;
}

// Wraps track markup in an infile with one video list and one audio list of the same length. The
// buffer head serves twice, so its first content has to be copied into text before the second
// snprintf overwrites it.
std::string movie(double duration, const std::string& video, const std::string& audio = std::string()) {
    char head[128];
    std::snprintf(head, sizeof head, "<infile><videotracklist id=\"v\" duration=\"%g\">", duration);
    std::string text = head + video + "</videotracklist>";
    std::snprintf(head, sizeof head, "<audiotracklist id=\"a\" duration=\"%g\">", duration);
    return text + head + audio + "</audiotracklist></infile>";
}

// Places a piece of a source on the movie's timeline: at movie time t it shows source time
// startTime + (t - start). The string extra becomes attributes of the video element, while place
// becomes attributes of the surrounding track. The finished markup, source path included, has to
// fit in 1024 bytes, since snprintf cuts off what does not.
std::string clipTrack(double start, double duration, const std::string& src, double startTime,
                      const std::string& extra = std::string(), const std::string& place = std::string()) {
    char text[1024];
    std::snprintf(text, sizeof text,
                  "<track start=\"%g\" duration=\"%g\" %s index=\"-100000\" enabled=\"1\"><video duration=\"%g\" "
                  "starttime=\"%g\" src=\"%s\" %s/></track>",
                  start, duration, place.c_str(), duration, startTime, src.c_str(), extra.c_str());
    return text;
}

// A track filled with one solid colour, which lets tests compare pixels exactly. The index sets
// the stacking: a track with a higher index covers one with a lower index, so -1 lies over -2 and
// under 0.
std::string blankTrack(double start, double duration, const char* colour, long index, const std::string& place = "") {
    char text[512];
    std::snprintf(text, sizeof text,
                  "<track start=\"%g\" duration=\"%g\" %s index=\"%ld\" enabled=\"1\"><filter duration=\"%g\" "
                  "src=\"blankfilter/filter_blank.filter\"><string name=\"color\" value=\"%s\"/></filter></track>",
                  start, duration, place.c_str(), index, duration, colour);
    return text;
}

// Builds a new Renderer for each call, so no decoder position or cached state carries over from
// one picture to the next. The settings come by value because width and height are overwritten
// here; the caller's copy keeps its own.
std::vector<uint8_t> frame(const std::string& text, double t, int w, int h, RenderSettings settings = {}) {
    settings.width = w, settings.height = h;
    Renderer renderer(parseMovie(text), settings);
    std::vector<uint8_t> out(size_t(w) * h * 4);
    renderer.renderFrame(t, out.data(), w * 4);
    return out;
}

// Peak signal-to-noise ratio in dB over the three colour bytes of each pixel; the fourth byte is
// skipped. Buffers of different sizes give 0, so a reference that could not be produced fails the
// threshold. The tests ask for 40 dB, which is a mean squared error of about 65025 / 10000 = 6.5,
// or roughly 2.5 levels per sample.
double psnr(const std::vector<uint8_t>& a, const std::string& b) {
    if (a.size() != b.size()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        for (int c = 0; c < 3; ++c) {
            // Plain char may be signed, so the reference byte goes through uint8_t first;
            // otherwise 200 could be read as -56.
            const double d = double(a[i + c]) - double(uint8_t(b[i + c]));
            sum += d * d;
        }
    const double mse = sum / (a.size() / 4 * 3);
    // Equal pictures have a zero error, which would divide by zero, so they get the fixed high
    // value 99.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Reads one pixel from a tightly packed buffer with w * 4 bytes per row. There is no range check:
// x must be below w and y below the height the frame was rendered with. The bytes lie in memory as
// blue, green, red, hence the reversed order on return.
std::array<int, 3> at(const std::vector<uint8_t>& f, int w, int x, int y) {
    const uint8_t* p = &f[(size_t(y) * w + x) * 4];
    return {p[2], p[1], p[0]};  // r, g, b
}

}  // namespace

TEST(VideoTest, ClipPiecesAroundACutMatchFFmpegSeeks) {
    const std::string clip = testClip();
    ASSERT_FALSE(clip.empty());
    // A clip at 10 s from source 2 s with (4, 6) cut out: two pieces.
    const std::string text =
        movie(16, clipTrack(10, 2, "file://" + clip, 2) + clipTrack(12, 4, clip, 6));
    RenderSettings settings;
    settings.width = 320, settings.height = 240;
    // One renderer serves all the times below, so going from 12 back to 11 and 10.52 and then
    // forward to 15.2 also tests seeking with state left from earlier frames.
    Renderer renderer(parseMovie(text), settings);
    std::vector<uint8_t> out(320 * 240 * 4);
    // Out of order, as the workers ask: each frame is the one shown at its source time.
    for (auto [t, source] : std::vector<std::pair<double, const char*>>{{12, "6"}, {11, "3"}, {10.52, "2.52"},
                                                                          {15.2, "9.2"}, {12.04, "6.04"}}) {
        renderer.renderFrame(t, out.data(), 320 * 4);
        // With -ss ahead of -i, ffmpeg seeks in the input and then decodes up to the requested
        // time. The bgra output has the same byte order and row length as the renderer's buffer,
        // so the two can be compared byte by byte.
        const std::string reference = output("ffmpeg -v error -nostdin -ss " + std::string(source) + " -i '" + clip +
                                             "' -frames:v 1 -pix_fmt bgra -f rawvideo -");
        EXPECT_GE(psnr(out, reference), 40.0) << "t " << t;
    }
    // Before the clip's start and between tracks: black.
    renderer.renderFrame(9.96, out.data(), 320 * 4);
    // The buffer still held a clip picture from the loop, so black here also shows that the
    // renderer overwrites the frame when no track is active. 9.96 is one 25 fps frame before the
    // start at 10.
    EXPECT_EQ(at(out, 320, 160, 120), (std::array<int, 3>{0, 0, 0}));
}

TEST(VideoTest, FlashAndClickStayInSyncThroughTheMix) {
    const std::string file = folder() + "/flash.mkv";
    // The picture is white for one 25 fps frame (0.04 s) at 0, 2, 4 and 6 s, and both channels
    // carry 10 ms of a 1000 Hz tone at the same moments. The commas inside the expressions are
    // escaped because a bare comma separates filters in an ffmpeg filter graph.
    ASSERT_TRUE(run("ffmpeg -v error -nostdin -y -f lavfi -i \"color=c=black:s=160x120:r=25:d=8,"
                    "drawbox=c=white:t=fill:enable='lt(mod(t\\,2)\\,0.04)'\" -f lavfi -i "
                    "\"aevalsrc='if(lt(mod(t\\,2)\\,0.01)\\,0.5*sin(2*PI*1000*t)\\,0)|if(lt(mod(t\\,2)\\,0.01)\\,0.5*sin(2*PI*1000*t)\\,0)':s=48000:d=8\" "
                    "-c:v mjpeg -q:v 2 -c:a pcm_s16le '" + file + "'"));
    // At 3.3 s from source 1.1: the source's flash at 2 s shows at 4.2 s.
    const std::string text = movie(8, clipTrack(3.3, 4, file, 1.1),
                                   "<track start=\"3.3\" duration=\"4\" index=\"0\" enabled=\"1\"><audio duration=\"4\" "
                                   "starttime=\"1.1\" src=\"" + file + "\"/></track>");
    RenderSettings settings;
    settings.width = 160, settings.height = 120;
    Renderer renderer(parseMovie(text), settings);
    std::vector<uint8_t> out(160 * 120 * 4);
    double flash = -1;
    // Steps through the 8 s in frames of 0.04 s and stops at the first bright one. The source
    // flash at 0 s lies before the start offset 1.1, so the first to appear is the one at 2 s: 3.3
    // + (2 - 1.1) = 4.2. If none is found, flash stays -1 and the checks below fail.
    for (int k = 0; k < 200 && flash < 0; ++k) {
        renderer.renderFrame(k * 0.04, out.data(), 160 * 4);
        // Looks at the blue byte of the centre pixel (80, 60); white is high in every channel, so
        // one byte is enough to tell it from black.
        if (out[(60 * 160 + 80) * 4] > 128) flash = k * 0.04;
    }
    AudioMixer mixer(parseMovie(text), 48000);
    // Eight seconds of interleaved stereo: two samples per frame at 48000 frames per second.
    std::vector<int16_t> sound(8 * 48000 * 2);
    mixer.mix(0, 8 * 48000, sound.data());
    double click = -1;
    // Here i counts stereo frames and i * 2 picks the left sample, so i / 48000 is the time in
    // seconds. The source tone peaks near 16384 and reaches about 2138 one sample after it starts,
    // so a threshold of 2000 finds the onset almost at once.
    for (size_t i = 0; i < sound.size() / 2 && click < 0; ++i)
        if (std::abs(sound[i * 2]) > 2000) click = double(i) / 48000;
    // The tolerance of 0.02 s is half a video frame; the extra 1e-9 absorbs floating-point
    // rounding in k * 0.04.
    EXPECT_NEAR(flash, 4.2, 0.02 + 1e-9);
    EXPECT_NEAR(click, 4.2, 0.02);
    EXPECT_LE(std::fabs(flash - click), 0.02 + 1e-9);
}

TEST(VideoTest, ClipIsFittedCroppedMirroredAndTurned) {
    const std::string clip = testClip();
    ASSERT_FALSE(clip.empty());
    // A 4:3 clip in a 16:9 frame: black bars left and right.
    std::vector<uint8_t> f = frame(movie(2, clipTrack(0, 2, clip, 0)), 0, 320, 180);
    // Fitted to a height of 180 the clip is 240 wide, which leaves bars of 40 pixels on each side;
    // x = 5 lies in the left one.
    EXPECT_EQ(at(f, 320, 5, 90), (std::array<int, 3>{0, 0, 0}));
    EXPECT_NE(at(f, 320, 160, 90), (std::array<int, 3>{0, 0, 0}));
    // Mirrored, the left edge shows what the right edge showed.
    std::vector<uint8_t> plain = frame(movie(2, clipTrack(0, 2, clip, 0)), 0, 320, 240);
    // At 320x240 the clip fills the frame without bars, so mirroring sends column x to 319 - x,
    // and 300 lands on 19. The comparison allows 12 levels per channel, since the mirrored picture
    // need not be sampled identically.
    std::vector<uint8_t> mirrored = frame(movie(2, clipTrack(0, 2, clip, 0, "mirrorhorizontal=\"1\"")), 0, 320, 240);
    for (int y : {30, 120, 200}) {
        auto a = at(plain, 320, 300, y), b = at(mirrored, 320, 19, y);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[size_t(c)], b[size_t(c)], 12) << y;
    }
    // A quarter turn fits the clip on its side: bars left and right in a 4:3 frame.
    std::vector<uint8_t> turned = frame(movie(2, clipTrack(0, 2, clip, 0, "rotation=\"1.5707963\"")), 0, 320, 240);
    // The angle is in radians, here a quarter of a full turn. On its side the 4:3 clip is 180 wide
    // at a height of 240, leaving bars of 70 pixels; x = 30 lies in one of them.
    EXPECT_EQ(at(turned, 320, 30, 120), (std::array<int, 3>{0, 0, 0}));
    EXPECT_NE(at(turned, 320, 160, 120), (std::array<int, 3>{0, 0, 0}));
    // A placement in the right half of the frame.
    std::vector<uint8_t> placed = frame(movie(2, clipTrack(0, 2, clip, 0, "", "x=\"0.5\" y=\"0\" width=\"0.5\" height=\"1\"")), 0, 320, 240);
    // The placement is given in fractions of the frame, so x = 0.5 starts at column 160. Column 80
    // is outside it and stays black, while (240, 120) is the middle of the placed area.
    EXPECT_EQ(at(placed, 320, 80, 120), (std::array<int, 3>{0, 0, 0}));
    EXPECT_NE(at(placed, 320, 240, 120), (std::array<int, 3>{0, 0, 0}));
    // Unreadable clips leave the frame black.
    std::vector<uint8_t> missing = frame(movie(2, clipTrack(0, 2, folder() + "/none.mp4", 0)), 0, 32, 24);
    EXPECT_EQ(at(missing, 32, 16, 12), (std::array<int, 3>{0, 0, 0}));
}

TEST(VideoTest, LoopsNestedListsAndEmbeddedInfiles) {
    // A nested list shows its own slides at local time within its track's placement.
    const std::string nested = "<track start=\"1\" duration=\"2\" x=\"0\" y=\"0\" width=\"0.5\" height=\"1\" index=\"0\" enabled=\"1\">"
                               "<videotracklist id=\"n\" duration=\"2\">" + blankTrack(0, 1, "#ff0000", 0) +
                               blankTrack(1, 1, "#00ff00", 0) + "</videotracklist></track>";
    // The nested track starts at 1 s, so its list runs on t - 1: movie time 1.5 is local 0.5 (red)
    // and 2.5 is local 1.5 (green). It covers the left half, columns 0 to 31 of 64, so column 50
    // still shows the blue track beneath, as does the whole frame before 1 s.
    const std::string text = movie(4, blankTrack(0, 4, "#0000ff", -1) + nested);
    EXPECT_EQ(at(frame(text, 1.5, 64, 36), 64, 10, 18), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(at(frame(text, 2.5, 64, 36), 64, 10, 18), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(at(frame(text, 2.5, 64, 36), 64, 50, 18), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(at(frame(text, 0.5, 64, 36), 64, 10, 18), (std::array<int, 3>{0, 0, 255}));
    // An embedded infile plays from the context, looped over its own length.
    const std::string menu = movie(1, blankTrack(0, 0.5, "#ff0000", 0) + blankTrack(0.5, 0.5, "#00ff00", 0));
    const std::string withId = movie(3, "<track start=\"0\" duration=\"3\" index=\"0\" enabled=\"1\"><video "
                                        "duration=\"3\" infile-id=\"menu1\"/></track>");
    RenderSettings settings;
    // Maps an infile id to the texts stored under it; an unknown id gives an empty list. The
    // lambda captures menu by reference, and the copies of settings handed to frame() share that
    // reference, so menu has to outlive them.
    settings.infileTexts = [&](const std::string& id) {
        // The audio-only half first: the video half is the one with tracks.
        return id == "menu1" ? std::vector<std::string>{movie(1, ""), menu} : std::vector<std::string>{};
    };
    EXPECT_EQ(at(frame(withId, 0.2, 16, 9, settings), 16, 8, 4), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(at(frame(withId, 1.7, 16, 9, settings), 16, 8, 4), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(at(frame(withId, 2.2, 16, 9, settings), 16, 8, 4), (std::array<int, 3>{255, 0, 0}));
    // Without a context the id shows nothing.
    EXPECT_EQ(at(frame(withId, 0.2, 16, 9), 16, 8, 4), (std::array<int, 3>{0, 0, 0}));
    // A loop of a clip repeats the clip's first second.
    const std::string clip = testClip();
    ASSERT_FALSE(clip.empty());
    const std::string looped = movie(3, "<track start=\"0\" duration=\"3\" index=\"0\" enabled=\"1\"><loop><video "
                                        "duration=\"1\" starttime=\"0\" src=\"" + clip + "\"/></loop></track>");
    // The looped piece is 1 s long, so 2.4 has to show the same source time as 0.4.
    const std::vector<uint8_t> first = frame(looped, 0.4, 160, 120), again = frame(looped, 2.4, 160, 120);
    // psnr() takes its reference as a string, the type output() returns, so the first frame is
    // copied into one.
    const std::string a(first.begin(), first.end());
    EXPECT_GE(psnr(again, a), 40.0);
}

TEST(VideoTest, TransitionsShowTheIncomingSideWhereTheyShould) {
    // Red goes out, blue comes in over 0..1 s; the table holds (src, parameters, t, x, y, incoming?).
    struct Case {
        const char* src;
        const char* params;
        double t;
        int x, y;
        bool incoming;
    };
    // On a 100x50 frame, a horizontal wipe at 0.25 has uncovered 25 columns, from the left for
    // factorX 1 and from the right for -1. Four blinds are 25 columns wide each; at 0.5 the second
    // has opened from 25 to about 37, so 27 is incoming and 47 is not. The clock hand has swept
    // 108 degrees from the top at 0.3, past a point to the upper right but not one to the upper
    // left. For the plug-in, trunc(0.25 * 50) = 12, so row 11 is incoming and row 12 is not.
    const Case cases[] = {
        {"wipe/transition_wipe.m3danim", "<integer name=\"factorX\" value=\"1\"/>", 0.25, 10, 20, true},
        {"wipe/transition_wipe.m3danim", "<integer name=\"factorX\" value=\"1\"/>", 0.25, 40, 20, false},
        {"wipe/transition_wipe.m3danim", "<integer name=\"factorX\" value=\"-1\"/>", 0.25, 90, 20, true},
        {"wipe/transition_wipe.m3danim", "<integer name=\"factorX\" value=\"0\"/><integer name=\"factorY\" value=\"1\"/>", 0.5, 50, 10, true},
        {"wipe/transition_wipe.m3danim", "<integer name=\"factorX\" value=\"0\"/><integer name=\"factorY\" value=\"1\"/>", 0.5, 50, 40, false},
        {"push/transition_push.m3danim", "<integer name=\"factorX\" value=\"1\"/>", 0.5, 20, 20, true},
        {"push/transition_push.m3danim", "<integer name=\"factorX\" value=\"1\"/>", 0.5, 80, 20, false},
        {"iris/transition_iris.m3danim", "<float name=\"OffsetX\" value=\"0.5\"/><float name=\"OffsetY\" value=\"0.5\"/>", 0.3, 50, 25, true},
        {"iris/transition_iris.m3danim", "<float name=\"OffsetX\" value=\"0.5\"/><float name=\"OffsetY\" value=\"0.5\"/>", 0.3, 2, 2, false},
        {"iris/transition_iris.m3danim", "<float name=\"OffsetX\" value=\"0\"/><float name=\"OffsetY\" value=\"0\"/>", 0.3, 2, 2, true},
        {"clock/transition_clock.m3danim", "<integer name=\"factor_clockwise\" value=\"1\"/>", 0.3, 70, 10, true},
        {"clock/transition_clock.m3danim", "<integer name=\"factor_clockwise\" value=\"1\"/>", 0.3, 30, 10, false},
        {"clock/transition_clock.m3danim", "<integer name=\"factor_clockwise\" value=\"-1\"/>", 0.3, 30, 10, true},
        {"blinds/transition_blinds.m3danim", "<integer name=\"countofitems\" value=\"4\"/>", 0.5, 27, 20, true},
        {"blinds/transition_blinds.m3danim", "<integer name=\"countofitems\" value=\"4\"/>", 0.5, 47, 20, false},
        {"curtains/transition_curtains.m3danim", "<float name=\"invertFactor\" value=\"0\"/>", 0.5, 50, 20, true},
        {"curtains/transition_curtains.m3danim", "<float name=\"invertFactor\" value=\"0\"/>", 0.5, 2, 20, false},
        {"curtains/transition_curtains.m3danim", "<float name=\"invertFactor\" value=\"1\"/>", 0.5, 2, 20, true},
        {"none/transition_none.m3danim", "", 0.4, 50, 25, false},
        {"none/transition_none.m3danim", "", 0.6, 50, 25, true},
        {"checker/transition_checker.m3danim", "<integer name=\"size\" value=\"4\"/>", 0.25, 5, 5, true},
        {"checker/transition_checker.m3danim", "<integer name=\"size\" value=\"4\"/>", 0.25, 30, 5, false},
        // The plug-in wipe: rows above trunc(t / duration * height) come from the incoming input.
        {"vandrel/transition_vandrel.m3danim", "", 0.25, 50, 11, true},
        {"vandrel/transition_vandrel.m3danim", "", 0.25, 50, 12, false},
        {"vandrel/transition_vandrel.m3danim", "", 0.8, 50, 39, true},
    };
    RenderSettings settings;
    settings.resourceFolders = {std::string(QUILLMERE_DATA_DIR) + "/animations", std::string(QUILLMERE_DATA_DIR) + "/filter"};
    for (const Case& c : cases) {
        // Blue lies above red and would hide it without the transition, so a red pixel shows that
        // the transition was really drawn. The transition starts at 0 and lasts 1 s, which makes
        // c.t its progress as well.
        const std::string text = movie(2, blankTrack(0, 1, "#ff0000", -2) + blankTrack(0, 2, "#0000ff", -1) +
                                              "<track start=\"0\" duration=\"1\" index=\"0\" enabled=\"1\"><filter "
                                              "duration=\"1\" src=\"" + std::string(c.src) + "\">" + c.params +
                                              "</filter></track>");
        const auto px = at(frame(text, c.t, 100, 50, settings), 100, c.x, c.y);
        EXPECT_EQ(px, c.incoming ? (std::array<int, 3>{0, 0, 255}) : (std::array<int, 3>{255, 0, 0}))
            << c.src << " " << c.params << " t " << c.t << " at " << c.x << "," << c.y;
    }
}

namespace {

// A white PNG of the size in the test's folder.
std::string whitePicture(const std::string& name, int w, int h) {
    const std::string path = folder() + "/" + name;
    // RGB24 has no alpha channel, so the picture is opaque and what lies behind it cannot show
    // through. A second call with the same name replaces the file.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return path;
}

}  // namespace

TEST(VideoTest, GradientShadowAndTurnedPictures) {
    // A gradient whose red rises from 0 to 255 across; tinted with #8040ff.
    const std::string skin = folder() + "/skin";
    run("mkdir -p '" + skin + "'");
    // Each RGB24 pixel is a 32-bit word with red in bits 16 to 23, so x << 16 stores red = x and
    // leaves green and blue at 0. Rows are reached through the stride, which cairo chooses and
    // which need not equal the width in bytes.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 256, 4);
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 4; ++y)
            reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x] =
                uint32_t(x) << 16;
    // Cairo has to be told that the pixels were changed directly, before it uses the surface again
    // to write the file.
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, (skin + "/gradient.png").c_str());
    cairo_surface_destroy(s);
    const std::string gradient =
        movie(1, "<track start=\"0\" duration=\"1\" index=\"0\" enabled=\"1\"><filter src=\"blankfilter/filter_blank.filter\">"
                 "<string name=\"skinpath\" value=\"" + skin + "\"/><string name=\"backgroundType\" value=\"bt_gradient\"/>"
                 "<string name=\"color\" value=\"#8040ff\"/></filter></track>");
    // The frame is as wide as the gradient picture, so frame column x shows gradient column x.
    const std::vector<uint8_t> g = frame(gradient, 0, 256, 8);
    EXPECT_EQ(at(g, 256, 0, 4), (std::array<int, 3>{0, 0, 0}));
    // Each channel is the tint times the gradient's red, shifted right by 8. Because this divides
    // by 256 and not 255, full red falls just short of the tint: 128 * 255 >> 8 is 127, 64 gives
    // 63 and 255 gives 254. At column 128 the results are 64, 32 and 127.
    EXPECT_EQ(at(g, 256, 255, 4), (std::array<int, 3>{0x80 * 255 >> 8, 0x40 * 255 >> 8, 0xff * 255 >> 8}));
    EXPECT_EQ(at(g, 256, 128, 4), (std::array<int, 3>{0x80 * 128 >> 8, 0x40 * 128 >> 8, 0xff * 128 >> 8}));

    // White pictures on grey: the shadow darkens the two bands where the picture meets the background.
    const std::string square = whitePicture("square.png", 1000, 1000);
    const std::string wide = whitePicture("wide.png", 2000, 500);
    // Builds a still of one picture on grey 128; extra adds parameters inside the filter element,
    // such as the shadow switch or a rotation.
    auto still = [&](const std::string& picture, const std::string& extra) {
        return movie(1, "<track start=\"0\" duration=\"1\" index=\"0\" enabled=\"1\"><filter "
                        "src=\"picture/transition_picture.m3danim\"><uri name=\"first\" value=\"file://" + picture +
                        "\"/><string name=\"color\" value=\"#808080\"/>" + extra + "</filter></track>");
    };
    RenderSettings settings;
    settings.resourceFolders = {std::string(QUILLMERE_DATA_DIR) + "/animations"};
    const std::string on = "<boolean name=\"enableshadow\" value=\"true\"/>";
    // 2000 x 1000: the square spans x 500..1499 (bands left and right), the wide picture y 250..749 (above and below).
    const std::vector<uint8_t> plainSquare = frame(still(square, ""), 0, 2000, 1000, settings);
    const std::vector<uint8_t> shadowedSquare = frame(still(square, on), 0, 2000, 1000, settings);
    const std::vector<uint8_t> shadowedWide = frame(still(wide, on), 0, 2000, 1000, settings);
    // Black with the given alpha over grey 128, in integer arithmetic that rounds down. Alpha 162
    // gives 128 * 93 / 255 = 46, alpha 72 gives 91, and alpha 0 leaves 128.
    auto darkened = [](int alpha) { return 128 * (255 - alpha) / 255; };
    // The shadow is ten pixels deep, with alpha 162 next to the picture and 18 less for each pixel
    // further out. Right of the square, x = 1500 has 162, 1505 has 162 - 90 = 72, 1509 has 0, and
    // 1510 is plain background. The left side mirrors this from 499 down to 490, and the wide
    // picture has the same bands above row 250 and below row 749. The entries point at the vectors
    // above, which must stay alive while the loop runs.
    struct Case {
        const std::vector<uint8_t>* frame;
        int x, y, red;
    } cases[] = {
        {&plainSquare, 1500, 500, 128},
        {&plainSquare, 499, 500, 128},
        {&shadowedSquare, 1500, 500, darkened(162)},
        {&shadowedSquare, 1505, 500, darkened(162 - 18 * 5)},
        {&shadowedSquare, 1509, 500, darkened(0)},
        {&shadowedSquare, 1510, 500, 128},
        {&shadowedSquare, 499, 500, darkened(162)},
        {&shadowedSquare, 494, 500, darkened(162 - 18 * 5)},
        {&shadowedSquare, 490, 500, darkened(0)},
        {&shadowedSquare, 489, 500, 128},
        {&shadowedSquare, 1000, 500, 255},
        {&shadowedWide, 1000, 249, darkened(162)},
        {&shadowedWide, 1000, 241, darkened(162 - 18 * 8)},
        {&shadowedWide, 1000, 239, 128},
        {&shadowedWide, 1000, 750, darkened(162)},
        {&shadowedWide, 1000, 753, darkened(162 - 18 * 3)},
        {&shadowedWide, 1000, 760, 128},
        {&shadowedWide, 1000, 500, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(*c.frame, 2000, c.x, c.y)[0], c.red) << "at " << c.x << "," << c.y;
    // Turned by 45 degrees the square's corners give way to the background.
    const std::vector<uint8_t> turned = frame(still(square, "<float name=\"rotation\" value=\"0.7853982\"/>"), 0, 400, 400, settings);
    EXPECT_EQ(at(turned, 400, 200, 200)[0], 255);
    EXPECT_EQ(at(turned, 400, 60, 60)[0], 128);
    EXPECT_EQ(at(turned, 400, 200, 20)[0], 255);
}

TEST(VideoTest, EffectAndPictureItemsRenderLikeTheirFilters) {
    // An effect names its effect file by uri and carries typed parameters.
    const std::string effect = movie(1, "<track start=\"0\" duration=\"1\" index=\"0\" enabled=\"1\"><effect uri=\"file://" +
                                            std::string(QUILLMERE_DATA_DIR) + "/filter/blankfilter/filter_blank.filter\">"
                                            "<parameter><string name=\"color\" value=\"#3366cc\"/></parameter></effect></track>");
    // The effect file is named by its full address, so no resource folders are set, and the colour
    // parameter has to arrive unchanged in the pixels.
    EXPECT_EQ(at(frame(effect, 0.5, 16, 9), 16, 8, 4), (std::array<int, 3>{0x33, 0x66, 0xcc}));
    // A picture item: the still with its start and end triples as pan and zoom, its colour around it.
    const std::string square = whitePicture("small_square.png", 90, 90);
    const std::string picture = movie(2, "<track start=\"0\" duration=\"2\" index=\"0\" enabled=\"1\"><picture><parameter "
                                         "rotation=\"0\" uri=\"file://" + square + "\" shadow=\"false\"><start x=\"0\" "
                                         "y=\"0\" z=\"0\"/><end x=\"0\" y=\"0\" z=\"0.275\"/><color r=\"255\" g=\"0\" "
                                         "b=\"0\"/></parameter></picture></track>");
    // The square picture first fills columns 35 to 124 of 160, leaving red on both sides. 1.96 is
    // the last 25 fps frame of the 2 s track, close to the end triple. For column 30 to turn
    // white, the half width has to grow from 45 to more than 50 pixels.
    const std::vector<uint8_t> first = frame(picture, 0, 160, 90), last = frame(picture, 1.96, 160, 90);
    EXPECT_EQ(at(first, 160, 80, 45), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(at(first, 160, 10, 45), (std::array<int, 3>{255, 0, 0}));
    // Zoomed in the picture reaches further out.
    EXPECT_EQ(at(last, 160, 30, 45), (std::array<int, 3>{255, 255, 255}));
    // The same column is red at the start, so the white found there in the last frame comes from
    // the zoom.
    EXPECT_EQ(at(first, 160, 30, 45), (std::array<int, 3>{255, 0, 0}));
}

// A bare name, a relative path and an absolute path each stand in for a module, and with each of
// them the transition has to become a plain cut between 0.4 and 0.6.
TEST(VideoTest, MissingOrUnsafePlugInTransitionsCutHalfWay) {
    for (const char* module : {"nosuchmodule", "../bin/vandrel", "/usr/lib/libc"}) {
        const std::string file = folder() + "/plugin.m3danim";
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "<effect id=\"mfilter\" module=\"%s\"/>", module);
        // The file must be closed before frame() reads it, or the text could still sit in the
        // stream's buffer. Each round overwrites the same file, and the new Renderer in frame()
        // starts from the new content.
        std::fclose(f);
        const std::string text = movie(2, blankTrack(0, 1, "#ff0000", -2) + blankTrack(0, 2, "#0000ff", -1) +
                                              "<track start=\"0\" duration=\"1\" index=\"0\" enabled=\"1\"><filter "
                                              "duration=\"1\" src=\"file://" + file + "\"/></track>");
        // The rows tell a cut from a wipe that runs down from the top. At 0.4 such a wipe would
        // already have turned row 1 of 10 blue, and at 0.6 it would still leave row 8 red.
        EXPECT_EQ(at(frame(text, 0.4, 20, 10), 20, 10, 1), (std::array<int, 3>{255, 0, 0})) << module;
        EXPECT_EQ(at(frame(text, 0.6, 20, 10), 20, 10, 8), (std::array<int, 3>{0, 0, 255})) << module;
    }
}

TEST(VideoTest, SubtitleFilesShowTheirLinesAtTheBottomInTime) {
    const std::string srt = folder() + "/lines.srt", ass = folder() + "/lines.ass";
    std::FILE* f = std::fopen(srt.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Two cues, at 1 to 2 s and 3 to 3.5 s. The times sampled below fall before, inside and after
    // the first; the ASS file carries one line over the same span, with a bold tag and a forced
    // line break.
    std::fputs("1\n00:00:01,000 --> 00:00:02,000\nHello there\n\n2\n00:00:03,000 --> 00:00:03,500\nSecond <i>line</i>\n\n", f);
    std::fclose(f);
    f = std::fopen(ass.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize\nStyle: Default,Arial,20\n\n"
               "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
               "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\b1}Hello\\Nthere\n", f);
    std::fclose(f);
    for (const std::string& file : {srt, "file://" + ass}) {
        SCOPED_TRACE(file);
        const std::string text = movie(4, blankTrack(0, 4, "#0000ff", 0) +
                                              "<track start=\"0\" duration=\"4\" index=\"10000000\" enabled=\"1\"><filter duration=\"4\" "
                                              "src=\"subtitlefilefilter/filter_subtitlefilefilter.filter\"><string name=\"uri\" value=\"" +
                                              file + "\"/></filter></track><track start=\"0\" duration=\"4\" index=\"10000001\" "
                                              "enabled=\"1\"><filter duration=\"4\" src=\"mergefilter/filter_merge.filter\"/></track>");
        RenderSettings settings;
        settings.resourceFolders = {std::string(QUILLMERE_DATA_DIR) + "/filter"};
        // Counts nearly white pixels in rows y0 up to but not including y1. The blue background
        // has no red or green and never counts, and the limit of 230 also leaves out strongly
        // blended glyph edges.
        auto whiteIn = [&](const std::vector<uint8_t>& f, int y0, int y1) {
            int white = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < 320; ++x) {
                    const auto px = at(f, 320, x, y);
                    white += px[0] > 230 && px[1] > 230 && px[2] > 230;
                }
            return white;
        };
        const std::vector<uint8_t> shown = frame(text, 1.5, 320, 180, settings);
        // The text has to appear in the bottom third, with nothing white in the upper half. Only a
        // minimum count is asked for, since the exact number depends on the font.
        EXPECT_GT(whiteIn(shown, 120, 180), 50);
        EXPECT_EQ(whiteIn(shown, 0, 90), 0);
        EXPECT_EQ(at(shown, 320, 5, 5), (std::array<int, 3>{0, 0, 255}));
        // Half a second before the cue starts and half a second after it ends, the whole frame has
        // to be free of text.
        EXPECT_EQ(whiteIn(frame(text, 0.5, 320, 180, settings), 0, 180), 0);
        EXPECT_EQ(whiteIn(frame(text, 2.5, 320, 180, settings), 0, 180), 0);
    }
    // An unreadable file draws nothing.
    const std::string none = movie(1, blankTrack(0, 1, "#0000ff", 0) +
                                          "<track start=\"0\" duration=\"1\" index=\"1\" enabled=\"1\"><filter duration=\"1\" "
                                          "src=\"subtitlefile\"><string name=\"uri\" value=\"" + folder() + "/none.srt\"/></filter></track>");
    // The filter is on top of the blue track, so blue near the bottom shows that the failed load
    // neither blanks the frame nor stops the rendering.
    EXPECT_EQ(at(frame(none, 0.5, 32, 18), 32, 16, 15), (std::array<int, 3>{0, 0, 255}));
}
