// quillmere-probe as a user runs it: frames to PNG files, nothing with --null, clear errors.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include "../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/quillmere_probe_test.XXXXXX");

namespace {

// Finds the program beside the test's own executable, so the working directory does not matter:
// /build/probe_test gives /build/quillmere-probe. readlink adds no terminating zero, so the string
// is built from the returned length, and a failed call counts as length 0.
std::string probe() {
    char exe[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string dir(exe, size_t(n > 0 ? n : 0));
    return dir.substr(0, dir.rfind('/')) + "/quillmere-probe";
}

// Runs the probe through the shell and returns its exit code, or -1 if the command did not exit
// normally. The shell reads args too, so a redirection inside them takes effect; the raw frames
// test relies on this. Error messages are dropped, and only the code is checked.
int run(const std::string& args) {
    const int status = std::system((probe() + " " + args + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(ProbeTest, WritesOnePngPerFrame) {
    std::string dir = (std::filesystem::temp_directory_path() / "quillmere_probe_XXXXXX").string();
    // mkdtemp replaces the X characters inside dir itself, so the folder's name is valid only
    // after this call.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string folder = dir;
    std::ofstream(folder + "/m.xml")
        << "<infile><videotracklist id=\"v\" duration=\"1\"><track start=\"0\" duration=\"1\" index=\"0\" enabled=\"1\">"
           "<filter src=\"b/filter_blank.filter\"><string name=\"color\" value=\"#3366cc\"/></filter></track>"
           "</videotracklist></infile>";
    // The movie lasts 1 s, which is 25 frames at this rate, but --frames 2 limits the run to
    // frames 0 and 1. The check for frame_00002.png below depends on that.
    ASSERT_EQ(run(folder + "/m.xml --size 32x18 --fps 25/1 --frames 2 --out " + folder), 0);
    cairo_surface_t* png = cairo_image_surface_create_from_png((folder + "/frame_00001.png").c_str());
    // A surface in an error state has no pixel data, so the test has to stop here before it reads
    // any.
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 32);
    const uint8_t* px = cairo_image_surface_get_data(png);
    // Cairo keeps a pixel as one 32-bit word, which on a little-endian machine puts blue first.
    // #3366cc is thus cc, 66, 33 in memory.
    EXPECT_EQ(px[0], 0xcc);
    EXPECT_EQ(px[2], 0x33);
    cairo_surface_destroy(png);
    EXPECT_FALSE(std::filesystem::exists(folder + "/frame_00002.png"));

    // The first run left this file behind; unless it is removed, the check after the --null run
    // would find the old one.
    std::filesystem::remove(folder + "/frame_00000.png");
    EXPECT_EQ(run(folder + "/m.xml --size 32x18 --null --out " + folder), 0);
    EXPECT_FALSE(std::filesystem::exists(folder + "/frame_00000.png"));

    EXPECT_EQ(run(folder + "/missing.xml"), 1);
    // Exit code 2 stands for an argument that is refused, here a width of 0, while 1 stands for a
    // movie that is missing or cannot be parsed.
    EXPECT_EQ(run(folder + "/m.xml --size 0x18"), 2);
    std::ofstream(folder + "/bad.xml") << "<infile>";
    EXPECT_EQ(run(folder + "/bad.xml"), 1);
    std::filesystem::remove_all(folder);
}

TEST(ProbeTest, WritesTheSoundOfTheRenderedSpanAsWav) {
    std::string dir = (std::filesystem::temp_directory_path() / "quillmere_probe_XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string folder = dir;
    // The tone is mono at 48000 Hz, while the checks below expect stereo at 44100 Hz, so the probe
    // has to convert both the channels and the rate.
    ASSERT_EQ(std::system(("ffmpeg -v error -nostdin -y -f lavfi -i sine=f=440:r=48000:d=2 '" + folder + "/t.wav'").c_str()), 0);
    std::ofstream(folder + "/m.xml")
        << "<infile><videotracklist id=\"v\" duration=\"2\"/><audiotracklist id=\"a\" duration=\"2\">"
           "<track start=\"0\" duration=\"2\" index=\"0\" enabled=\"1\"><audio duration=\"2\" src=\"" + folder +
               "/t.wav\"/></track></audiotracklist></infile>";
    // 25 frames from frame 10: 0.4 s to 1.4 s of sound.
    ASSERT_EQ(run(folder + "/m.xml --size 16x9 --first 10 --frames 25 --rate 44100 --out " + folder), 0);
    FILE* pipe = ::popen(("ffprobe -v error -show_entries stream=sample_rate,channels,codec_name:stream=duration_ts -of "
                          "default=nw=1 '" + folder + "/audio.wav'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512] = {};
    // One byte of the buffer stays unused, and n gives the length of the text. The output is read
    // before the pipe is closed.
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    ::pclose(pipe);
    const std::string info(buffer, n);
    EXPECT_NE(info.find("codec_name=pcm_s16le"), std::string::npos) << info;
    EXPECT_NE(info.find("sample_rate=44100"), std::string::npos) << info;
    EXPECT_NE(info.find("channels=2"), std::string::npos) << info;
    // A WAV stream counts its duration in samples: 25 frames at 25 fps are 1 s, hence 44100 at
    // this rate. A span that ignored --first or --frames would give another number.
    EXPECT_NE(info.find("duration_ts=44100"), std::string::npos) << info;
    // --null writes no sound either.
    std::filesystem::remove(folder + "/audio.wav");
    EXPECT_EQ(run(folder + "/m.xml --size 16x9 --null --out " + folder), 0);
    EXPECT_FALSE(std::filesystem::exists(folder + "/audio.wav"));
    std::filesystem::remove_all(folder);
}

// --raw gives the frames' BGRA rows one after another and nothing else; an unwritable file is an error.
TEST(ProbeTest, WritesRawFramesForAnEncoder) {
    std::string dir = (std::filesystem::temp_directory_path() / "quillmere_probe_XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string folder = dir;
    std::ofstream(folder + "/m.xml")
        << "<infile><videotracklist id=\"v\" duration=\"1\"><track start=\"0\" duration=\"1\" index=\"0\" enabled=\"1\">"
           "<filter src=\"b/filter_blank.filter\"><string name=\"color\" value=\"#3366cc\"/></filter></track>"
           "</videotracklist></infile>";
    // The second target is a lone dash followed by a shell redirection, so the frames go to
    // standard output and from there into piped.bgra. Any other text printed there would end up in
    // that file and break the size check.
    for (const std::string& target : {folder + "/frames.bgra", std::string("- > '") + folder + "/piped.bgra'"}) {
        ASSERT_EQ(run(folder + "/m.xml --size 32x18 --fps 25/1 --frames 3 --out " + folder + " --raw " + target), 0) << target;
        // Recovers the file to read, since the dash target holds a piece of shell command and not
        // a path.
        const std::string path = target[0] == '-' ? folder + "/piped.bgra" : target;
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // One frame is 32 * 18 * 4 = 2304 bytes, so three make 6912, with no header or padding
        // between them.
        ASSERT_EQ(bytes.size(), size_t(3 * 32 * 18 * 4)) << path;
        // Steps a whole pixel at a time, and each must be #3366cc in the order blue, green, red,
        // followed by full alpha.
        for (size_t i = 0; i < bytes.size(); i += 4)
            ASSERT_EQ(bytes.substr(i, 4), std::string("\xcc\x66\x33\xff", 4)) << "pixel " << i / 4 << " of " << path;
        // A folder is given with --out as well, yet with --raw neither PNG files nor sound may
        // appear in it.
        EXPECT_FALSE(std::filesystem::exists(folder + "/frame_00000.png"));
        EXPECT_FALSE(std::filesystem::exists(folder + "/audio.wav"));
    }
    EXPECT_EQ(run(folder + "/m.xml --size 32x18 --frames 1 --raw " + folder + "/missing/frames.bgra"), 1);
    std::filesystem::remove_all(folder);
}

// Frames render several at a time: every frame still lands in its own place, raw or as PNG, and a PNG
// that cannot be written stops the run with an error.
TEST(ProbeTest, FramesRenderedSideBySideKeepTheirOrder) {
    std::string dir = (std::filesystem::temp_directory_path() / "quillmere_probe_XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string folder = dir;
    // Eleven slides of one frame each at 25 fps (frame k in the middle of slide k), slide k grey k * 20 + 10.
    constexpr int kFrames = 11;
    // 0.44 s is eleven frames of 0.04 s.
    std::string movie = "<infile><videotracklist id=\"v\" duration=\"0.44\">";
    for (int k = 0; k < kFrames; ++k) {
        // Room for the hash sign, six digits and the terminating zero. The brightest slide is 10 *
        // 20 + 10 = 210, or d2, so two digits are enough for each channel.
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", k * 20 + 10, k * 20 + 10, k * 20 + 10);
        // Slide 3 runs from 0.10 to 0.14 s and frame 3 falls at 0.12 s. With half a frame to spare
        // on each side, rounding in the printed times cannot push a frame into its neighbour's
        // slide. The first slide starts at 0 and the last ends at 0.44 s, so the ends have no gap.
        const double start = k == 0 ? 0 : k * 0.04 - 0.02, end = k == kFrames - 1 ? 0.44 : k * 0.04 + 0.02;
        movie += "<track start=\"" + std::to_string(start) + "\" duration=\"" + std::to_string(end - start) +
                 "\" index=\"0\" enabled=\"1\">"
                 "<filter src=\"b/filter_blank.filter\"><string name=\"color\" value=\"" + colour + "\"/></filter></track>";
    }
    std::ofstream(folder + "/m.xml") << movie << "</videotracklist></infile>";
    const size_t frameBytes = 8 * 6 * 4;
    ASSERT_EQ(run(folder + "/m.xml --size 8x6 --fps 25/1 --raw " + folder + "/frames.bgra"), 0);
    std::ifstream in(folder + "/frames.bgra", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), kFrames * frameBytes);
    // From frame 2 on, both raw and as PNG files.
    ASSERT_EQ(run(folder + "/m.xml --size 8x6 --fps 25/1 --first 2 --out " + folder), 0);
    for (int k = 0; k < kFrames; ++k) {
        const uint8_t grey = uint8_t(k * 20 + 10);
        // The first and the last pixel of each frame are checked, for frame 1 at bytes 192 and
        // 380. A frame written to the wrong place, or shifted by some pixels, would show a
        // neighbour's grey at one of them.
        EXPECT_EQ(uint8_t(bytes[size_t(k) * frameBytes]), grey) << "raw frame " << k;
        EXPECT_EQ(uint8_t(bytes[(size_t(k) + 1) * frameBytes - 4]), grey) << "raw frame " << k;
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%05d.png", k);
        cairo_surface_t* png = cairo_image_surface_create_from_png((folder + name).c_str());
        // Files are numbered by the frame's place in the movie, not in the run: with --first 2 the
        // first file is frame_00002.png, and 0 and 1 must not exist.
        if (k < 2) {
            EXPECT_NE(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << name;
        } else {
            EXPECT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << name;
            // The expectation above does not end the test, so the status is asked again before
            // pixels are read that a failed load does not have.
            if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
                EXPECT_EQ(cairo_image_surface_get_data(png)[0], grey) << name;
            }
        }
        cairo_surface_destroy(png);
    }
    // A frame file that cannot be made (a folder stands in its place) is an error, after any frames before it.
    std::filesystem::create_directory(folder + "/again");
    // A folder with the name of frame 6 blocks that file whatever the user's permissions are.
    std::filesystem::create_directory(folder + "/again/frame_00006.png");
    EXPECT_EQ(run(folder + "/m.xml --size 8x6 --fps 25/1 --out " + folder + "/again"), 1);
    // Frames 0 to 5 must be complete files even though frames render side by side. Whether later
    // ones were written is left open.
    for (int k = 0; k < 6; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "/again/frame_%05d.png", k);
        EXPECT_TRUE(std::filesystem::is_regular_file(folder + name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/again/audio.wav"));
    std::filesystem::remove_all(folder);
}
