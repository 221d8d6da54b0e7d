// A Blu-ray disc made from a real show: the clip encoder renders the movie through the encoder
// slave into a BDAV clip, the creator lays out the disc, and the disc tools read it back.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "bdj_menu_support.h"
#include "bdav_packets.h"
#include "brm/discmenuxml/DiscMenu.h"
#include "brm/filesystem/bluray/DiscCreator.h"
#include "brm/filesystem/bluray/VideoEncoder.h"
#include "ffmpeg05_meta/Ffmpeg05Metadata.h"
#include "moviedisc/infilexml/XmlSupport.h"
#include "structs_support.h"
#include "vesk/System.h"

#ifdef BRM_HAVE_LIBBLURAY
#include <libbluray/bluray.h>
#endif

namespace fs = std::filesystem;
namespace dm = brm::discmenuxml;
using namespace brm::filesystem;
using namespace brm::filesystem::bluray;
using brm::structs::test::have;
using brm::structs::test::keepUserFoldersIn;
using brm::structs::test::run;
using testing::ContainsRegex;
using testing::HasSubstr;

namespace {

// The user's folders of the run (the engine's cache among them), never the real home's; removed at its end.
class CUserFolders : public testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "brm_bdshow_home_XXXXXX").string();
        // mkdtemp replaces the X characters in the string's own buffer, so pattern holds the real
        // folder name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        keepUserFoldersIn(m_folder);
    }
    void TearDown() override {
        // The error code overload keeps a failed removal from throwing. The folder is empty here
        // when SetUp could not create it.
        std::error_code ignored;
        if (!m_folder.empty()) fs::remove_all(m_folder, ignored);
    }

private:
    fs::path m_folder;
};
// GoogleTest takes ownership of the environment and deletes it. Registering during static
// initialisation puts it in place before the tests run, so the redirection covers all of them.
testing::Environment* const g_userFolders = testing::AddGlobalTestEnvironment(new CUserFolders);

// A file that cannot be opened yields an empty vector rather than an error, so callers have to
// check that it exists.
std::vector<uint8_t> bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

vesk::P<vesk::IURI> uriOf(const fs::path& path, bool folder) {
    // A folder's path gets a trailing slash, since in a URI the last segment without one reads as
    // a file name.
    return vesk::getGlobal<vesk::ISystem>()->uriFromPath(vesk::String::fromStdString(path.string() + (folder ? "/" : "")));
}

struct SDisc {
    const char* name;
    const char* norm;
    int displayWidth, displayHeight;
    int videoWidth, videoHeight;  // the movie's own size, 0 when it has none
    int width, height;            // the clip's size, as the encoder chooses it
    // The rate is a fraction because the NTSC rates have no exact decimal form: 24000/1001 is
    // about 23.976.
    int rateNum, rateDen;
    double seconds;
};

// The 1080 PAL disc at the length the checks name; the other sizes are shorter, as they only repeat
// the same checks. SD clips come from SD movies on a full HD disc.
const SDisc kDiscs[] = {
    {"Pal1080", "pal", 1920, 1080, 0, 0, 1920, 1080, 24, 1, 30},
    {"Pal720", "pal", 1280, 720, 0, 0, 1280, 720, 24, 1, 12},
    {"Ntsc720", "ntsc", 1280, 720, 0, 0, 1280, 720, 24000, 1001, 12},
    {"Pal576", "pal", 1920, 1080, 640, 360, 720, 576, 25, 1, 12},
    {"Ntsc480", "ntsc", 1920, 1080, 640, 360, 720, 480, 30000, 1001, 12},
};
// The distance in frames that the checks expect between key frames: 1 s at 24 frames per second,
// 0.96 s at 25.
constexpr int kFramesPerGop = 24;

std::string number(double v) {
    char text[32];
    // %g drops trailing zeros, so 30.0 becomes "30"; the same text serves the XML attributes and
    // the ffmpeg command line.
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Builds a one-movie show as XML and reads it into a content object. The movie is a single colour
// from a blank filter with the tone as its sound, both as long as the disc's seconds. The outer
// infile carries the size and the chapters, the inner one the tracks.
vesk::P<dm::CContent> showContent(const SDisc& disc, const std::string& tone) {
    const std::string d = number(disc.seconds);
    std::string chapters;
    // Chapters stand at every 10 s strictly before the end: 30 s gives 0, 10 and 20, and 12 s
    // gives 0 and 10. The title checks and the splice of chapter 2 rely on this.
    for (double c = 0; c < disc.seconds; c += 10) chapters += "<chapter time=\"" + number(c) + "\"/>";
    const std::string text =
        std::string("<content><display-settings format=\"bluray\" aspect=\"169\" displayformat=\"") + disc.norm +
        "\" width=\"" + std::to_string(disc.displayWidth) + "\" height=\"" + std::to_string(disc.displayHeight) +
        "\" /><infiles><infile type=\"movie\" subtype=\"movie\" id=\"movie0\">" +
        (disc.videoWidth ? "<video width=\"" + std::to_string(disc.videoWidth) + "\" height=\"" +
                               std::to_string(disc.videoHeight) + "\"/>"
                         : std::string()) +
        "<infile id=\"movie0\">"
        "<videotracklist id=\"v\" duration=\"" + d + "\"><track start=\"0\" duration=\"" + d +
        "\" index=\"0\" enabled=\"1\"><filter src=\"blankfilter/filter_blank.filter\">"
        "<string name=\"color\" value=\"#3366cc\"/></filter></track></videotracklist>"
        "<audiotracklist id=\"a\" duration=\"" + d + "\"><track start=\"0\" duration=\"" + d +
        "\" index=\"0\" enabled=\"1\"><audio duration=\"" + d + "\" starttime=\"0\" volumefactor=\"1\" fade-in=\"0\" "
        "fade-out=\"0\" src=\"file://" + tone + "\" /></track></audiotracklist></infile><chapters>" + chapters +
        "</chapters></infile></infiles><menu><pages /></menu></content>";
    TiXmlDocument document;
    moviedisc::infilexml::xml::parseText(text, document);
    vesk::P<dm::CContent> c = vesk::create<dm::CContent>();
    c->read(document.FirstChildElement());
    return c;
}

// The program's clip encoder; it keeps the clip's metadata, which the creator reads and then leaves
// in its work folder, and what the encoder told its caller.
class CKeepingEncoder : public vesk::CObject, public virtual IVideoEncoder {
public:
    // Takes the display settings and infiles from the content the creator passes in, so the real
    // encoder works on the same show; keep must be an existing folder when encode runs.
    CKeepingEncoder(dm::CContent* content, uint64_t freeSpace, fs::path keep)
        : m_real(vesk::create<CVideoEncoder>(true, content->getDisplaySettings(), freeSpace, content->getInfiles(),
                                             nullptr, nullptr, nullptr, nullptr)),
          m_keep(std::move(keep)) {}
    void encode(const vesk::IURI* tempFolder, const vesk::IURI* filterFolder, const vesk::IURI* animationsFolder,
                const vesk::IURI* themesFolder, std::map<std::string, std::string>* files) override {
        // The real encoder has to run first, because it fills the map that is copied and searched
        // below.
        m_real->encode(tempFolder, filterFolder, animationsFolder, themesFolder, files);
        produced = *files;
        // Picks the entries whose id ends in "-meta": "movie0-meta" is copied, "movie0" is not.
        // The length test comes first so that size() - 5 cannot wrap around on a short id.
        for (const auto& [id, path] : *files)
            if (id.size() > 5 && id.compare(id.size() - 5, 5, "-meta") == 0)
                fs::copy_file(path, m_keep / fs::path(path).filename(), fs::copy_options::overwrite_existing);
    }
    void setListener(const vesk::P<IDiscCreatorListener>& listener) override { m_real->setListener(listener); }
    std::map<std::string, std::string> produced;

private:
    vesk::P<CVideoEncoder> m_real;
    fs::path m_keep;
};

// Runs once for each entry of kDiscs, each time with its own temporary root that holds the disc,
// the creator's work folder and the kept metadata.
class BlurayShowDisc : public testing::TestWithParam<SDisc> {
protected:
    void SetUp() override {
        // Skips before anything is created, so m_root is still empty when TearDown looks at it.
        if (!have("ffmpeg") || !have("ffprobe")) GTEST_SKIP() << "ffmpeg or ffprobe missing";
        REQUIRE_BDJ_MENU(fs::path(BRM_BDJ_DIR) / "00000.jar");
        std::string pattern = (fs::temp_directory_path() / "brm_bdshow_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        for (const char* sub : {"disc", "work", "keep"}) fs::create_directories(m_root / sub);
        m_tone = (m_root / "tone.wav").string();
        // A stereo sine at 48000 Hz, as long as the movie; the audio checks on the clip expect
        // this same rate and channel count. A non-zero exit of ffmpeg ends the test here.
        ASSERT_EQ(std::system(("ffmpeg -v error -nostdin -y -f lavfi -i 'sine=f=440:r=48000:d=" +
                               number(GetParam().seconds) + "' -ac 2 '" + m_tone + "'").c_str()),
                  0);
    }
    void TearDown() override {
        // Setting BRM_KEEP_TREE to any value, even an empty one, leaves the tree in place for
        // inspection.
        if (!m_root.empty() && !getenv("BRM_KEEP_TREE")) fs::remove_all(m_root);
    }
    fs::path m_root;
    std::string m_tone;
};

// Gives the first number ffprobe prints, or NAN when it prints nothing, which makes the
// comparisons that use it fail. The entries text goes into the command unquoted, so it can carry
// further options, as the chapter check at the end does.
double probeNumber(const std::string& path, const std::string& entries) {
    const std::string text = run("ffprobe -v error -show_entries " + entries + " -of csv=p=0 '" + path + "'");
    return text.empty() ? NAN : std::atof(text.c_str());
}

// Creates the disc first, then checks the clip from the outside in: what ffprobe and ffmpeg see,
// the packets themselves, the encoder's metadata against those packets, and last the titles and
// chapters as the disc tools read them.
TEST_P(BlurayShowDisc, TheRenderedClipPlaysFromTheDiscTree) {
    const SDisc& disc = GetParam();
    vesk::P<dm::CContent> content = showContent(disc, m_tone);
    // Declared outside the factory below, which fills it by reference, so that the test can look
    // at the encoder's results once the creator has finished.
    vesk::P<CKeepingEncoder> encoder;
    const fs::path keep = m_root / "keep";
    auto creator = vesk::create<CDiscCreator>(
        true, uriOf(fs::path(BRM_BDJ_DIR) / "00000.jar", false).get(),
        uriOf(fs::path(BRM_BDJ_DIR) / "app.discroot.crt", false).get(),
        [&](dm::CContent* c, uint64_t freeSpace) -> vesk::P<IVideoEncoder> {
            encoder = vesk::create<CKeepingEncoder>(c, freeSpace, keep);
            return encoder;
        });
    std::vector<vesk::P<vesk::IURI>> folders, written;
    creator->create(uriOf(m_root / "disc", true).get(), uriOf(m_root / "work", true).get(), &folders, &written, nullptr,
                    nullptr, nullptr, nullptr, content.get(), 25000000000ull, nullptr);
    // The factory runs inside create; a null pointer means that the creator never asked for an
    // encoder, and the next checks would dereference it.
    ASSERT_TRUE(encoder);
    // The encoder names the clip and its metadata by the infile's id.
    EXPECT_EQ(fs::path(encoder->produced["movie0"]).filename(), "movie0.m2ts");
    EXPECT_EQ(fs::path(encoder->produced["movie0-meta"]).filename(), "movie0-metadata.xml");

    const std::string clip = (m_root / "disc/BDMV/STREAM/00000.m2ts").string();
    ASSERT_TRUE(fs::exists(clip));
    const std::string programs = run("ffprobe -v error -show_programs -of default=nw=1 '" + clip + "'");
    // ffprobe prints these in decimal: 256 is PID 0x0100, which the packet walk looks for again,
    // and 4097 is 0x1001.
    EXPECT_THAT(programs, HasSubstr("pmt_pid=256"));
    EXPECT_THAT(programs, HasSubstr("pcr_pid=4097"));
    const std::string video = run("ffprobe -v error -select_streams v -show_entries stream=id,codec_name,width,height,"
                                  "r_frame_rate -of default=nw=1 '" + clip + "'");
    // Each line is matched together with its newline, so that "r_frame_rate=25/1" cannot be
    // satisfied by a longer number such as 25/10.
    for (const std::string& line : {std::string("id=0x1011"), std::string("codec_name=mpeg2video"),
                                    "width=" + std::to_string(disc.width), "height=" + std::to_string(disc.height),
                                    "r_frame_rate=" + std::to_string(disc.rateNum) + "/" + std::to_string(disc.rateDen)})
        EXPECT_THAT(video, HasSubstr(line + "\n"));
    const std::string audio = run("ffprobe -v error -select_streams a -show_entries stream=id,codec_name,sample_rate,"
                                  "channels -of default=nw=1 '" + clip + "'");
    for (const char* line : {"id=0x1100\n", "codec_name=pcm_bluray\n", "sample_rate=48000\n", "channels=2\n"})
        EXPECT_THAT(audio, HasSubstr(line));
    // The clip's clock starts at 600 s, which is 54000000 ticks of 90 kHz; the metadata checks and
    // the splice check below count from the same origin.
    EXPECT_DOUBLE_EQ(probeNumber(clip, "format=start_time"), 600.0);
    EXPECT_NEAR(probeNumber(clip, "format=duration"), disc.seconds, 0.05);
    // Decodes the whole clip and discards the result. Error messages are redirected into the
    // captured output, so an empty text means that ffmpeg reported none.
    EXPECT_EQ(run("ffmpeg -nostdin -v error -i '" + clip + "' -f null - 2>&1"), "");

    const std::vector<uint8_t> bytes = bytesOf(clip);
    // 6144 bytes are 32 source packets of 192 bytes, so the clip has to end on a full group of
    // them.
    EXPECT_EQ(bytes.size() % 6144, 0u);
    const bdav_test::SPackets walk = bdav_test::walkPackets(bytes);
    // Stops here on a structural error, because the counters below describe only what the walk
    // could parse.
    ASSERT_EQ(walk.structureError, "");
    EXPECT_EQ(walk.atsBackwards, 0);
    EXPECT_EQ(walk.atsNotPcr, 0);
    EXPECT_EQ(walk.ccErrors, 0);
    // The gap is in ticks of the 27 MHz clock, so the limit of 2700000 is a tenth of a second.
    EXPECT_LE(walk.maxPcrGap, 27000000 / 10);
    // 0x0000 carries the program association table, 0x0100 is the program map PID seen above, and
    // 0x001F carries the selection information table.
    for (int pid : {0x0000, 0x0100, 0x001F}) EXPECT_GT(walk.seen.count(pid), 0u) << pid;

    ffmpeg05_meta::CFfmpeg05Metadata metadata;
    ASSERT_TRUE(metadata.read(keep / "movie0-metadata.xml"));
    EXPECT_EQ(metadata.getHeight(), disc.height);
    EXPECT_EQ(metadata.getFrameRateNum(), disc.rateNum);
    // Kept as a double because a frame need not be a whole number of ticks: 3750 at 24 frames per
    // second, but 3753.75 at 24000/1001.
    const double frameTicks = 90000.0 * disc.rateDen / disc.rateNum;
    // Rounded because the length need not hold a whole number of frames: 12 s at 24000/1001 is
    // 287.7 frames, taken as 288.
    const int64_t frames = std::llround(disc.seconds * disc.rateNum / disc.rateDen);
    // Multiplies by all frames, not one fewer, so the expected value is the end of the last frame.
    // For 30 s at 24 frames per second it is 54000000 + 720 * 3750 = 56700000.
    EXPECT_EQ(metadata.getLastPts(), 54000000 + std::llround(double(frames) * frameTicks));
    EXPECT_EQ(metadata.getNumberOfStreamPackets(), int64_t(bytes.size() / 192));
    // A lower bound by integer division: 720 frames need at least 30 key frames, and 300 frames at
    // least 12.
    ASSERT_GE(metadata.getKeyFrameCount(), size_t(frames / kFramesPerGop));
    for (size_t i = 0; i < metadata.getKeyFrameCount(); ++i) {
        const auto& key = metadata.getKeyFrame(i);
        // Asserted before the lookup, as at() throws for a time at which the walk saw no video PES
        // packet.
        ASSERT_TRUE(walk.videoPesAt.count(key.pts)) << i;
        // The metadata's packet number must be the one the walk recorded for the same time stamp,
        // which ties the key frame to its real place in the clip.
        EXPECT_EQ(key.srcpkt, walk.videoPesAt.at(key.pts)) << i;
        // A key frame every 24 frames; the encoder may close on one more, nearer.
        if (i == 0) {
            EXPECT_EQ(key.pts, 54000000);
        } else {
            const double gap = double(key.pts - metadata.getKeyFrame(i - 1).pts);
            // One tick of tolerance leaves room for time stamps rounded to whole ticks.
            if (i + 1 < metadata.getKeyFrameCount()) EXPECT_NEAR(gap, kFramesPerGop * frameTicks, 1) << i;
            else EXPECT_LE(gap, kFramesPerGop * frameTicks + 1) << i;
        }
    }

    // Comes after the checks that need only ffmpeg, so those still count where the disc tools are
    // absent; an earlier failure still fails the test.
    if (!have("bd_list_titles") || !have("bd_splice")) GTEST_SKIP() << "libbluray-bin missing";
    const std::string disc_ = (m_root / "disc").string();
    const int whole = int(disc.seconds);
    char length[16];
    // The text has room for seconds only, so every entry of kDiscs has to stay below one minute.
    std::snprintf(length, sizeof length, "00:00:%02d", whole);
    EXPECT_THAT(run("bd_list_titles -a " + disc_), HasSubstr(std::string("duration: ") + length));
#ifdef BRM_HAVE_LIBBLURAY
    BLURAY* bd = bd_open(disc_.c_str(), nullptr);
    ASSERT_NE(bd, nullptr);
    // libbluray builds its title list in this call, and the title info below is looked up by index
    // in that list.
    ASSERT_GE(bd_get_titles(bd, TITLES_ALL, 0), 1u);
    BLURAY_TITLE_INFO* title = bd_get_title_info(bd, 0, 0);
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(double(title->duration) / 90000.0, disc.seconds, 0.1);
    std::vector<double> starts;
    // The start times are copied out, from 90 kHz ticks to seconds, because the chapter array goes
    // away when the title info is freed.
    for (uint32_t i = 0; i < title->chapter_count; ++i) starts.push_back(double(title->chapters[i].start) / 90000.0);
    bd_free_title_info(title);
    bd_close(bd);
    // Asserted before indexing. Even the 12 s discs have chapters at 0 and 10; the third exists
    // only on the longer disc and is checked separately.
    ASSERT_GE(starts.size(), 2u);
    EXPECT_DOUBLE_EQ(starts[0], 0);
    EXPECT_DOUBLE_EQ(starts[1], 10);
    if (disc.seconds > 20) {
        ASSERT_GE(starts.size(), 3u);
        EXPECT_DOUBLE_EQ(starts[2], 20);
    }
#endif
    // The second chapter starts on a key frame at most one GOP before 10 s, decodable from its first packet.
    const std::string spliced = (m_root / "chapter2.m2ts").string();
    // Chapters count from 1 here, so chapter 2 is the one that starts at 10 s.
    run("bd_splice -p 0 -c 2 " + disc_ + " " + spliced);
    ASSERT_GT(fs::file_size(spliced), 0u);
    // The interval limits ffprobe to a single packet, so the output describes the first frame of
    // the splice and no later key frame can satisfy the checks.
    const std::string first = run("ffprobe -v error -select_streams v:0 -read_intervals %+#1 -show_entries "
                                  "frame=pict_type,pts_time,key_frame -of default=nw=1 '" + spliced + "'");
    EXPECT_THAT(first, HasSubstr("key_frame=1"));
    EXPECT_THAT(first, HasSubstr("pict_type=I"));
    // The options after the entries select the video and that same first packet; subtracting the
    // clip's 600 s start gives the time within the movie.
    const double at = probeNumber(spliced, "frame=pts_time -select_streams v:0 -read_intervals %+#1") - 600.0;
    EXPECT_LE(at, 10.0 + 1e-6) << first;
    // One GOP lasts 1 s at 24 frames per second, so the start must lie between 9 and 10 s; at 25
    // it is 0.96 s, which gives 9.04. The small margin absorbs the rounding of the printed time.
    EXPECT_GE(at, 10.0 - kFramesPerGop * frameTicks / 90000.0 - 1e-6) << first;
    EXPECT_EQ(run("ffmpeg -nostdin -v error -i '" + spliced + "' -f null - 2>&1"), "");
}

// The disc's name becomes the suffix of the test name, so names in kDiscs must be unique and
// consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, BlurayShowDisc, testing::ValuesIn(kDiscs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
