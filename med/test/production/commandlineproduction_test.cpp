// Producing from the command line: the request, the description's parts, and the program making a file
// (or refusing a bad request) with nobody at the windows.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "med/production/CommandLineProduction.h"
#include "med_test_support.h"

namespace {

std::filesystem::path g_root;
using med::SProduceRequest;

SProduceRequest parse(std::vector<wxString> args) {
    args.insert(args.begin(), "frameloom");
    return med::parseProduceRequest(args);
}

TEST(CommandLineProduction, ArgumentsBecomeARequestOrItsError) {
    struct Case {
        std::vector<wxString> args;
        bool present, valid;
        const char* output;
        const char* project;
        const char* description;
        const char* profile;
        double quality;
    } cases[] = {
        {{"-open", "a.flmprj"}, false, true, "", "", "", "", 0.5},
        {{"-produce", "o.mp4", "-open", "a.flmprj"}, true, true, "o.mp4", "a.flmprj", "", "", 0.5},
        {{"-PRODUCE", "o.mp4", "-Description", "d.xml", "-profile", "med.profile.mp4.normal", "-quality", "0.25"},
         true, true, "o.mp4", "", "d.xml", "med.profile.mp4.normal", 0.25},
        {{"-produce", "o.mp4", "-description", "d.xml", "-quality", "1"}, true, true, "o.mp4", "", "d.xml", "", 1.0},
        {{"-produce"}, true, false, "", "", "", "", 0.5},
        {{"-produce", "o.mp4"}, true, false, "o.mp4", "", "", "", 0.5},
        {{"-produce", "o.mp4", "-open", "a.flmprj", "-description", "d.xml"}, true, false, "", "", "", "", 0.5},
        {{"-produce", "o.mp4", "-open", "a.flmprj", "-quality", "1,5"}, true, false, "", "", "", "", 0.5},
        {{"-produce", "o.mp4", "-open", "a.flmprj", "-quality", "-0.1"}, true, false, "", "", "", "", 0.5},
        {{"-produce", "o.mp4", "-open", "a.flmprj", "-quality"}, true, false, "", "", "", "", 0.5},
        {{"-produce", "o.mp4", "-open", "a.flmprj", "-open", "b.flmprj"}, true, false, "", "", "", "", 0.5},
        {{"-produce", "o.mp4", "-open", "a.flmprj", "extra"}, true, false, "", "", "", "", 0.5},
    };
    for (const Case& c : cases) {
        wxString line;
        for (const wxString& a : c.args) line += a + " ";
        SCOPED_TRACE(line.utf8_string());
        const SProduceRequest r = parse(c.args);
        EXPECT_EQ(r.present, c.present);
        EXPECT_EQ(r.error.empty(), c.valid) << r.error;
        if (!c.present || !c.valid) continue;
        EXPECT_EQ(r.output, c.output);
        EXPECT_EQ(r.project, c.project);
        EXPECT_EQ(r.description, c.description);
        EXPECT_EQ(r.profileKey, c.profile);
        EXPECT_DOUBLE_EQ(r.quality, c.quality);
    }
}

TEST(CommandLineProduction, TheDescriptionSplitsIntoPicturesAndSoundWithTheLongerLength) {
    med::SDescriptionParts parts;
    wxString error;
    ASSERT_TRUE(med::splitDescription("<infile id=\"x\"><videotracklist id=\"v\" duration=\"9\"><track start=\"0\"/>"
                                      "</videotracklist><audiotracklist id=\"a\" duration=\"12.5\"><track start=\"1\"/>"
                                      "</audiotracklist></infile>",
                                      parts, error))
        << error;
    EXPECT_DOUBLE_EQ(parts.duration, 12.5);
    EXPECT_NE(parts.video.Find("videotracklist"), wxNOT_FOUND);
    EXPECT_EQ(parts.video.Find("audiotracklist"), wxNOT_FOUND);
    EXPECT_NE(parts.audio.Find("audiotracklist"), wxNOT_FOUND);
    EXPECT_EQ(parts.audio.Find("videotracklist"), wxNOT_FOUND);

    for (const char* bad : {"", "<infile", "<project><videotracklist duration=\"3\"/></project>",
                            "<infile><audiotracklist duration=\"3\"/></infile>",
                            "<infile><videotracklist duration=\"0\"/></infile>"}) {
        error.clear();
        EXPECT_FALSE(med::splitDescription(bad, parts, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// The program itself, in the test's private home.
class ProgramProduces : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/med_produce_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // The exit code of frameloom with these arguments.
    int frameloom(const std::string& args) {
        const std::string command = "'" + std::string(MED_BIN_DIR) + "/frameloom' " + args + " > '" + (folder / "out.txt").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string output(const std::string& command) {
        std::string text;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[512];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
            ::pclose(pipe);
        }
        return text;
    }
    // A picture with a pan-and-zoom move and music under it, as the editor writes them.
    std::string makeShow() {
        const std::string picture = (folder / "p.jpg").string(), music = (folder / "m.mp3").string();
        EXPECT_EQ(std::system(("ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=s=800x600 -frames:v 1 '" + picture +
                               "' && ffmpeg -v error -nostdin -y -f lavfi -i sine=f=440:sample_rate=44100:d=3 -ac 2 "
                               "-c:a libmp3lame -b:a 192k '" + music + "'")
                                  .c_str()),
                  0);
        const std::string show = (folder / "show.xml").string();
        std::ofstream(show)
            << "<infile id=\"cli\"><videotracklist id=\"v\" duration=\"3\"><track start=\"0\" duration=\"3\" "
               "index=\"-100000\" enabled=\"1\"><filter duration=\"3\" src=\"kenburns/transition_kenburns.m3danim\">"
               "<uri name=\"first\" value=\"file://" << picture << "\"/><string name=\"color\" value=\"#000000\"/>"
               "<float name=\"startx\" value=\"0\"/><float name=\"starty\" value=\"0\"/><float name=\"startz\" "
               "value=\"0\"/><float name=\"endx\" value=\"0.1\"/><float name=\"endy\" value=\"0.1\"/><float "
               "name=\"endz\" value=\"0.2\"/></filter></track></videotracklist><audiotracklist id=\"a\" "
               "duration=\"3\"><track duration=\"3\" start=\"0\" index=\"0\" enabled=\"1\"><audio duration=\"3\" "
               "starttime=\"0\" volumefactor=\"1\" fade-in=\"1\" fade-out=\"1\" src=\"file://" << music
            << "\"/></track></audiotracklist></infile>";
        return show;
    }
    std::filesystem::path folder;
};

TEST_F(ProgramProduces, AVideoFileOfTheDescriptionWithItsSoundAtTheProfilesRate) {
    const std::string show = makeShow();
    const std::string movie = (folder / "movie.mp4").string();
    ASSERT_EQ(frameloom("-produce '" + movie + "' -description '" + show +
                        "' -profile med.profile.mp4.normal -quality 1"),
              0)
        << output("cat '" + (folder / "out.txt").string() + "'");
    const std::string probe = "ffprobe -v error -of csv=p=0 '" + movie + "' -select_streams ";
    EXPECT_EQ(output(probe + "v:0 -show_entries stream=codec_name,width,height"), "h264,720,404\n");
    EXPECT_EQ(output(probe + "a:0 -show_entries stream=codec_name"), "aac\n");
    // The profile's 192 kbit/s, not the encoder's least.
    const std::string rate = output(probe + "a:0 -show_entries stream=bit_rate");
    ASSERT_FALSE(rate.empty());
    EXPECT_GT(std::stod(rate), 150000.0) << rate;
    const double length = std::stod(output("ffprobe -v error -of csv=p=0 -show_entries format=duration '" + movie + "'"));
    EXPECT_NEAR(length, 3.0, 0.1);
}

TEST_F(ProgramProduces, AVideoFileOfAProjectAsTheEditorOpensIt) {
    makeShow();
    const std::string project = (folder / "show.flmprj").string();
    std::ofstream(project) << "<?xml version=\"1.0\" encoding=\"utf-8\"?><divadavidav slideshow=\"true\" version=\"3\">"
                              "<tracks><picture filename=\"file://" << (folder / "p.jpg").string()
                           << "\" duration=\"3.000000\" index=\"0\" autoresizable=\"false\"/></tracks><musicitems>"
                              "<music filename=\"file://" << (folder / "m.mp3").string()
                           << "\" fromPosition=\"0.000000\" duration=\"3.000000\" index=\"1\" volumeFactor=\"1.000000\"/>"
                              "</musicitems><display-system norm=\"pal\" aspect-ratio=\"16:9\"/><title default=\"\" "
                              "name=\"T\"/></divadavidav>";
    const std::string movie = (folder / "project.mp4").string();
    ASSERT_EQ(frameloom("-produce '" + movie + "' -open '" + project + "' -profile med.profile.mp4.normal"), 0)
        << output("cat '" + (folder / "out.txt").string() + "'");
    const std::string probe = "ffprobe -v error -of csv=p=0 '" + movie + "' -select_streams ";
    EXPECT_EQ(output(probe + "v:0 -show_entries stream=codec_name,width,height"), "h264,720,404\n");
    EXPECT_EQ(output(probe + "a:0 -show_entries stream=codec_name"), "aac\n");
}

// A clip is left out of a produced movie and its time shows black: a project of a clip alone gives black
// frames of the clip's length, with the music under it.
TEST_F(ProgramProduces, AProjectOfAClipAloneGivesBlackFramesOfItsLengthWithItsMusic) {
    makeShow();
    const std::string clip = (folder / "clip.mp4").string();
    ASSERT_EQ(std::system(("ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=s=320x180:r=25:d=2 -f lavfi -i "
                           "sine=f=330:d=2 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest '" + clip + "'")
                              .c_str()),
              0);
    for (const bool music : {true, false}) {
        SCOPED_TRACE(music ? "with music" : "without music");
        const std::string project = (folder / "clip.flmprj").string();
        std::ofstream(project) << "<?xml version=\"1.0\" encoding=\"utf-8\"?><divadavidav slideshow=\"true\" "
                                  "version=\"3\"><tracks><video filename=\"file://" << clip
                               << "\" index=\"0\" starttime=\"0.000000\" duration=\"2.000000\"/></tracks>"
                               << (music ? "<musicitems><music filename=\"file://" + (folder / "m.mp3").string() +
                                               "\" fromPosition=\"0.000000\" duration=\"2.000000\" index=\"1\" "
                                               "volumeFactor=\"1.000000\"/></musicitems>"
                                         : std::string())
                               << "<display-system norm=\"pal\" aspect-ratio=\"16:9\"/><title default=\"\" "
                                  "name=\"T\"/></divadavidav>";
        const std::string movie = (folder / "clip-movie.mp4").string();
        std::filesystem::remove(movie);
        ASSERT_EQ(frameloom("-produce '" + movie + "' -open '" + project + "' -profile med.profile.mp4.normal"), 0)
            << output("cat '" + (folder / "out.txt").string() + "'");
        const std::string probe = "ffprobe -v error -of csv=p=0 '" + movie + "' -select_streams ";
        EXPECT_EQ(output(probe + "v:0 -count_frames -show_entries stream=codec_name,nb_read_frames"), "h264,50\n");
        EXPECT_EQ(output(probe + "a:0 -show_entries stream=codec_name"), "aac\n");
        // Every frame black: the brightest pixel of each frame, shrunk to grey, stays dark.
        const std::string grey =
            output("ffmpeg -v error -nostdin -i '" + movie + "' -vf scale=32:18,format=gray -f rawvideo -");
        ASSERT_EQ(grey.size(), 50u * 32 * 18);
        unsigned char brightest = 0;
        for (const char byte : grey) brightest = std::max(brightest, static_cast<unsigned char>(byte));
        EXPECT_LT(int(brightest), 24);
        // The music sounds; without it the movie is silent.
        const std::string level = output("ffmpeg -v info -nostdin -i '" + movie +
                                         "' -vn -af volumedetect -f null - 2>&1 | sed -n 's/.*max_volume: \\(.*\\) dB/\\1/p'");
        ASSERT_FALSE(level.empty());
        if (music)
            EXPECT_GT(std::stod(level), -40.0) << level;
        else
            EXPECT_LT(std::stod(level), -80.0) << level;
    }
}

TEST_F(ProgramProduces, ATerminalSeesTheProgressAFileOnlyTheErrors) {
    const std::string show = makeShow();
    const std::string movie = (folder / "movie.mp4").string();
    const std::string run = "'" + std::string(MED_BIN_DIR) + "/frameloom' -produce '" + movie + "' -description '" +
                            show + "' -profile med.profile.mp4.normal";
    // script gives the program a terminal of its own.
    const std::string seen = output("script -qec \"" + run + "\" /dev/null");
    EXPECT_NE(seen.find("producing movie.mp4: "), std::string::npos) << seen;
    EXPECT_NE(seen.find("of 3.0 s)"), std::string::npos) << seen;
    ASSERT_TRUE(std::filesystem::exists(movie)) << seen;
    std::filesystem::remove(movie);
    ASSERT_EQ(frameloom("-produce '" + movie + "' -description '" + show + "' -profile med.profile.mp4.normal"), 0);
    EXPECT_EQ(output("cat '" + (folder / "out.txt").string() + "'").find("producing"), std::string::npos);
}

TEST(CommandLineProduction, TheProgressLineCountsTheSecondsOfTheMovie) {
    struct Case {
        double seconds, duration;
        int pass;
        bool twoPass;
        const char* line;
    } cases[] = {
        {0, 30, 1, false, "producing out.mp4: 0% (0.0 of 30.0 s)"},
        {12.6, 30, 1, false, "producing out.mp4: 42% (12.6 of 30.0 s)"},
        {31, 30, 1, false, "producing out.mp4: 100% (30.0 of 30.0 s)"},
        {-1, 30, 1, false, "producing out.mp4: 0% (0.0 of 30.0 s)"},
        {15, 30, 2, true, "producing out.mp4: 50% (15.0 of 30.0 s), pass 2 of 2"},
        {1, 0, 1, false, "producing out.mp4: 0% (0.0 of 0.0 s)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(med::progressLine("/tmp/x/out.mp4", c.seconds, c.duration, c.pass, c.twoPass), c.line);
}

TEST_F(ProgramProduces, HelpPrintsTheOptionsAndTheProfileKeysAndEndsWithoutAWindow) {
    for (const char* flag : {"--help", "-h", "'-?'", "-HELP"}) {
        SCOPED_TRACE(flag);
        // No display: a window could not even open.
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" + std::string(MED_BIN_DIR) + "/frameloom' " +
                                    flag + " 2>&1; echo \"exit $?\"";
        const std::string text = output(command);
        EXPECT_NE(text.find("exit 0"), std::string::npos) << text;
        for (const char* part : {"frameloom [-open PROJECT]", "-produce OUT (-open PROJECT | -description FILE)",
                                 "-profile KEY", "-quality Q", "med.profile.mp4.normal (.mp4)", "med.profile.webm.hd",
                                 "exit codes of -produce"})
            EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
        EXPECT_EQ(text.find("med.profile.dvd.normal"), std::string::npos) << "discs are no file profiles";
        const size_t marked = text.find(" default\n");
        ASSERT_NE(marked, std::string::npos) << text;
        EXPECT_EQ(text.find(" default\n", marked + 1), std::string::npos) << "one default";
        EXPECT_EQ(text.rfind("  med.profile.mp4.", marked), text.rfind("  med.profile.", marked)) << "an MP4 default";
    }
}

TEST_F(ProgramProduces, AProjectThatCannotBeReadEndsWithOneAndSaysWhy) {
    const std::string project = (folder / "broken.flmprj").string();
    std::ofstream(project) << "<divadavidav";
    const std::string movie = (folder / "project.mp4").string();
    EXPECT_EQ(frameloom("-produce '" + movie + "' -open '" + project + "'"), 1);
    EXPECT_NE(output("cat '" + (folder / "out.txt").string() + "'").find("frameloom: the project could not be read"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(movie));
}

TEST_F(ProgramProduces, BadRequestsEndWithTwoAndMakeNoFile) {
    const std::string show = makeShow();
    const std::string movie = (folder / "movie.mp4").string();
    const std::string notAShow = (folder / "p.jpg").string();
    for (const std::string& args : {
             "-produce '" + movie + "'",
             "-produce '" + movie + "' -open a.flmprj -description '" + show + "'",
             "-produce '" + movie + "' -description '" + (folder / "missing.xml").string() + "'",
             "-produce '" + movie + "' -description '" + notAShow + "'",
             "-produce '" + movie + "' -description '" + show + "' -quality 2",
             "-produce '" + movie + "' -description '" + show + "' -profile med.profile.dvd.normal",
         }) {
        SCOPED_TRACE(args);
        EXPECT_EQ(frameloom(args), 2);
        EXPECT_NE(output("cat '" + (folder / "out.txt").string() + "'").find("frameloom: "), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(movie));
    }
}

}  // namespace

int main(int argc, char** argv) {
    return med::test::runInPrivateHome(argc, argv, "med_commandlineproduction_test", g_root);
}
