// DVD folders authored by the disc engine through dvdauthor, checked with lsdvd and ffprobe.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#ifdef BRM_HAVE_DVDREAD
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/nav_read.h>
#endif

#include "brm/discmenuxml/Menu.h"
#include "brm/filesystem/dvd/DiscCreator.h"
#include "moviedisc/infilexml/XmlSupport.h"
#include "structs_support.h"
#include "vesk/System.h"
#include "vesk/URI.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/brm_dvd_disc_test.XXXXXX");

namespace fs = std::filesystem;
using namespace brm::filesystem;
using testing::ContainsRegex;
using testing::HasSubstr;
using brm::structs::test::have;
using brm::structs::test::run;

namespace {


// Notes the kinds of what arrives; aborts after the given number of progress calls.
class CKindListener : public vesk::CObject, public virtual IDiscCreatorListener {
public:
    // Keeps the part's name and the media number but drops the value and the text, which change
    // during a run and would defeat the folding of repeats in note().
    void onStreamStatusA(const vesk::String& name, int32_t media, int32_t, const char*) override {
        note("A:" + name.toStdString() + ":" + std::to_string(media));
    }
    void onStreamStatusB(const vesk::String& name, int32_t media, int32_t, const char*) override {
        note("B:" + name.toStdString() + ":" + std::to_string(media));
    }
    void onFinalPhaseStart() override { note("final"); }
    void onFinalPhaseProgress(const vesk::String&, int32_t, int32_t, double) override { note("authoring"); }
    void onPreviewImage(const vesk::String& name, int32_t, int32_t width, int32_t height, const uint8_t*, int32_t) override {
        note("preview:" + name.toStdString() + ":" + std::to_string(width) + "x" + std::to_string(height));
    }
    // Left empty on purpose of the folding: the callback sends a status call after every record,
    // and noting it would separate equal neighbours.
    void onStatusChanged(const vesk::String&, int32_t, int32_t) override {}
    // With the default of -1 the run is never aborted. With 2 the answer is false until the second
    // progress call has been counted and true from then on.
    bool isAborted() override { return abortAfter >= 0 && progressCalls >= abortAfter; }
    void onEncodeProgress(double, double) override {
        ++progressCalls;
        note("progress");
    }
    void onMessage(const vesk::String&, int32_t, int32_t) override {}

    void note(const std::string& kind) {
        // Folds only neighbours: progress, progress, final, progress is kept as progress, final,
        // progress. The list stays short for a long encode and still shows the order of the
        // phases.
        if (kinds.empty() || kinds.back() != kind) kinds.push_back(kind);
    }
    std::vector<std::string> kinds;
    int progressCalls = 0;
    int abortAfter = -1;
};

// Builds a disc of one movie with a plain blue picture, one sound track and no menu pages. Aspect,
// norm and height go in as given, so the caller has to pass a matching set such as "pal" with 576.
// The chapters are raw XML elements, and an empty string means none. The same duration is used for
// both track lists, their tracks and the sound.
vesk::P<brm::discmenuxml::CContent> content(const char* aspect, const char* norm, int height, double seconds,
                                            const std::string& chapters, const std::string& sound = "silence.wav") {
    std::string d = std::to_string(seconds);
    std::string text = std::string("<content><display-settings format=\"dvd\" aspect=\"") + aspect + "\" displayformat=\"" +
                       norm + "\" width=\"720\" height=\"" + std::to_string(height) +
                       "\" /><infiles><infile type=\"movie\" subtype=\"movie\" id=\"movie0\"><infile id=\"movie0\">"
                       "<videotracklist id=\"v\" duration=\"" + d + "\"><track start=\"0\" duration=\"" + d +
                       "\" index=\"0\" enabled=\"1\"><filter src=\"blankfilter/filter_blank.filter\">"
                       "<string name=\"color\" value=\"#3366cc\"/></filter></track></videotracklist>"
                       "<audiotracklist id=\"a\" duration=\"" + d + "\"><track start=\"0\" duration=\"" + d +
                       "\" index=\"0\" enabled=\"1\"><audio duration=\"" + d +
                       "\" starttime=\"0\" volumefactor=\"1\" src=\"" + sound + "\" /></track></audiotracklist>"
                       "</infile><chapters>" + chapters +
                       "</chapters></infile></infiles><menu><pages /></menu></content>";
    // The parsed document is local and dies on return, so the content must have taken over all it
    // needs by the end of read().
    TiXmlDocument document;
    moviedisc::infilexml::xml::parseText(text, document);
    vesk::P<brm::discmenuxml::CContent> c = vesk::create<brm::discmenuxml::CContent>();
    c->read(document.FirstChildElement());
    return c;
}

// The folder's own bytes, whether UTF-8 or not.
vesk::P<vesk::IURI> folderURI(const fs::path& path) { return vesk::fileURIOfPathBytes(path.string() + "/"); }

// Gives each test its own destination and work folder and runs one creation in them. m_scratch is
// what gets removed in the end; m_root is where the current disc lives and may lie deeper.
class DvdDisc : public testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp before a folder exists, so m_scratch stays empty and
        // TearDown has nothing to remove.
        if (!have("dvdauthor") || !have("lsdvd") || !have("ffprobe")) GTEST_SKIP() << "dvdauthor, lsdvd or ffprobe missing";
        std::string pattern = (fs::temp_directory_path() / "brm_dvddisc_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_scratch = m_root = pattern;
        fs::create_directories(m_root / "dest");
        fs::create_directories(m_root / "work");
    }
    // The disc and its work below a folder of that name.
    void below(const std::string& name) {
        // Only m_root moves. m_scratch keeps pointing at the top, so the cleanup still removes
        // everything.
        m_root = m_scratch / name;
        fs::create_directories(m_root / "dest");
        fs::create_directories(m_root / "work");
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, hence the test for an empty path.
        // Setting BRM_KEEP_TREE to any value keeps the files for a look after the run.
        if (!m_scratch.empty() && !getenv("BRM_KEEP_TREE")) fs::remove_all(m_scratch);
    }
    // Each call gets a new engine and creator, so no state passes from one disc to the next. The
    // listener may be null, and errors reach the test as exceptions.
    void create(brm::discmenuxml::CContent* c, IDiscCreatorListener* listener) {
        vesk::P<moviedisc::handler::CMovieDiscHandler> engine(vesk::adopt(new moviedisc::handler::CMovieDiscHandler()));
        vesk::P<dvd::CDiscCreator> creator = vesk::create<dvd::CDiscCreator>(engine);
        creator->create(folderURI(m_root / "dest").get(), folderURI(m_root / "work").get(), &m_folders, &m_files, nullptr,
                        nullptr, nullptr, nullptr, c, 1ull << 32, listener);
    }
    // Returns the first entry of the work folder, which is clear only while one run has made one
    // folder there. With no entry the path is empty, and fs::is_empty would throw on it.
    fs::path tempFolder() const {
        for (const auto& entry : fs::directory_iterator(m_root / "work")) return entry.path();
        return {};
    }
    fs::path m_scratch, m_root;
    std::vector<vesk::P<vesk::IURI>> m_folders, m_files;
};

}  // namespace

// The chapters at 0, 12.5 and 30 s of a 60-s movie give lengths of 12.5, 17.5 and 30 s, which the
// listing below has to show.
TEST_F(DvdDisc, APal16To9TitleWithItsChapters) {
    vesk::P<CKindListener> listener = vesk::create<CKindListener>();
    create(content("169", "pal", 576, 60, "<chapter time=\"0\"/><chapter time=\"12.5\"/><chapter time=\"30\"/>").get(),
           listener.get());
    for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_0.BUP", "VTS_01_1.VOB"})
        EXPECT_TRUE(fs::exists(m_root / "dest/VIDEO_TS" / name)) << name;
    EXPECT_TRUE(fs::is_directory(m_root / "dest/AUDIO_TS"));
    // Nothing but the emptied temporary folder remains of the work.
    fs::path temp = tempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_TRUE(fs::is_empty(temp)) << temp;

    std::string info = run("lsdvd -x " + (m_root / "dest").string());
    // Accepts 59.9 as well as 1:00.0: a PAL frame lasts 0.04 s, and a title one frame short reads
    // 59.96.
    EXPECT_THAT(info, ContainsRegex("Title: 01, Length: 00:0(0:59\\.9|1:00\\.0)"));
    EXPECT_THAT(info, HasSubstr("Format: PAL"));
    EXPECT_THAT(info, HasSubstr("Width: 720, Height: 576"));
    EXPECT_THAT(info, HasSubstr("Aspect ratio: 16/9"));
    EXPECT_THAT(info, ContainsRegex("Language: .*Format: ac3, Frequency: 48000.*Channels: 2"));
    // 12.5 s is 312.5 frames at 25 a second, so the mark cannot fall on a frame. It lands at 12.48
    // or 12.52, hence a 4 or a 5 after the point; the next chapter varies by the same frame.
    EXPECT_THAT(info, ContainsRegex("Chapter: 01, Length: 00:00:12\\.[45]"));
    EXPECT_THAT(info, ContainsRegex("Chapter: 02, Length: 00:00:17\\.[45]"));
    EXPECT_THAT(info, ContainsRegex("Chapter: 03, Length: 00:00:(29\\.9|30\\.0)"));
    // The compact format prints a stream's fields on one line separated by "|", which lets one
    // substring check codec and rate together.
    std::string probe = run("ffprobe -v error -select_streams v -show_entries stream=codec_name,r_frame_rate -of compact " +
                            (m_root / "dest/VIDEO_TS/VTS_01_1.VOB").string());
    EXPECT_THAT(probe, HasSubstr("codec_name=mpeg2video|r_frame_rate=25/1"));

    const std::vector<std::string>& k = listener->kinds;
    // Stops the test on a short list before the fixed positions below are read.
    ASSERT_GE(k.size(), 6u);
    // The picture stream is reported before the sound: media 1 through the A call, then media 2
    // through the B call.
    EXPECT_EQ(k[0], "A:movie0:1");
    EXPECT_EQ(k[1], "B:movie0:2");
    EXPECT_NE(std::find(k.begin(), k.end(), "preview:movie0:720x576"), k.end());
    auto final = std::find(k.begin(), k.end(), "final");
    ASSERT_NE(final, k.end());
    // Authoring follows directly on the start of the final phase and is also the last kind noted,
    // so no encoding report comes after it.
    EXPECT_EQ(*(final + 1), "authoring");
    EXPECT_EQ(k.back(), "authoring");
}

// Covers the other norm and aspect, and a run without chapters, menu and listener.
TEST_F(DvdDisc, AnNtsc4To3TitleWithoutAMenu) {
    create(content("43", "ntsc", 480, 4, "").get(), nullptr);
    std::string info = run("lsdvd -x " + (m_root / "dest").string());
    EXPECT_THAT(info, HasSubstr("Format: NTSC"));
    EXPECT_THAT(info, HasSubstr("Width: 720, Height: 480"));
    EXPECT_THAT(info, HasSubstr("Aspect ratio: 4/3"));
    std::string probe = run("ffprobe -v error -select_streams v -show_entries stream=r_frame_rate -of compact " +
                            (m_root / "dest/VIDEO_TS/VTS_01_1.VOB").string());
    // NTSC's rate is the fraction 30000/1001, about 29.97, so it is compared as a fraction and not
    // as a rounded number.
    EXPECT_THAT(probe, HasSubstr("r_frame_rate=30000/1001"));
#ifdef BRM_HAVE_DVDREAD
    // First play jumps to title 1 (JumpTT 1).
    dvd_reader_t* disc = DVDOpen((m_root / "dest").c_str());
    // The ASSERTs go down the structure one pointer at a time, since a part the disc lacks is null
    // and the next line would read through it.
    ASSERT_NE(disc, nullptr);
    ifo_handle_t* vmg = ifoOpen(disc, 0);
    ASSERT_NE(vmg, nullptr);
    ASSERT_NE(vmg->first_play_pgc, nullptr);
    ASSERT_NE(vmg->first_play_pgc->command_tbl, nullptr);
    // The count is checked before pre_cmds[0] is read; a table without pre commands has no such
    // entry.
    ASSERT_GE(vmg->first_play_pgc->command_tbl->nr_of_pre, 1);
    const uint8_t* command = vmg->first_play_pgc->command_tbl->pre_cmds[0].bytes;
    EXPECT_EQ(std::vector<uint8_t>(command, command + 8), (std::vector<uint8_t>{0x30, 0x02, 0, 0, 0, 0x01, 0, 0}));
    // The handle is closed before the reader it was opened from.
    ifoClose(vmg);
    DVDClose(disc);
#endif
}

TEST_F(DvdDisc, TheTitleCarriesTheMoviesSound) {
    // A 1 kHz tone for the first 3 s of a 5-s movie; the rest is silence.
    const fs::path tone = m_root / "tone.wav";
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=1000:duration=3:sample_rate=48000 "
                           "-ac 2 " + tone.string()).c_str()),
              0);
    // The tone is passed by its full path in place of the silence.wav the other discs use.
    create(content("169", "pal", 576, 5, "", tone.string()).get(), nullptr);
    const std::string vob = (m_root / "dest/VIDEO_TS/VTS_01_1.VOB").string();
    // Measures one window of the title's sound: -ss before -i seeks in the input, -t limits the
    // length, and volumedetect logs its result at info level, so -v must not be set lower.
    auto meanVolume = [&](const char* from, const char* length) {
        std::string out = run("ffmpeg -nostdin -v info -ss " + std::string(from) + " -t " + length + " -i " + vob +
                              " -map 0:a -af volumedetect -f null -");
        auto at = out.find("mean_volume: ");
        // "mean_volume: " has 13 characters, so the number starts at at + 13, and stod stops at
        // the unit behind it. A missing line gives -999, which the loudness check cannot pass.
        return at == std::string::npos ? -999.0 : std::stod(out.substr(at + 13));
    };
    // ffmpeg's sine is an eighth of full scale (about -21 dB); AC-3 silence reads about -91 dB.
    EXPECT_GT(meanVolume("0.5", "2"), -30);
    // The windows run from 0.5 to 2.5 s and from 3.5 to 4.5 s. Each keeps half a second away from
    // the change at 3 s, so a small shift between sound and picture does not matter.
    EXPECT_LT(meanVolume("3.5", "1"), -60);
}

TEST_F(DvdDisc, AbortingEndsTheRunAndLeavesNoWorkFiles) {
    vesk::P<CKindListener> listener = vesk::create<CKindListener>();
    // The first progress report passes, and from the second on isAborted() answers true, so the
    // run is stopped after work has begun.
    listener->abortAfter = 2;
    try {
        create(content("169", "pal", 576, 60, "").get(), listener.get());
        ADD_FAILURE() << "not aborted";
    } catch (const CError& e) {
        EXPECT_EQ(e.getType().toStdString(), "Moviediscerror");
        // An abort comes back as an error of the same type as an engine failure; only the text
        // tells them apart.
        EXPECT_THAT(e.getText().toStdString(), HasSubstr("aborted"));
    }
    fs::path temp = tempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_TRUE(fs::is_empty(temp));
    // The folder itself exists, since it is made ahead of the encoding, but no title file has
    // reached it.
    EXPECT_TRUE(fs::is_empty(m_root / "dest/VIDEO_TS"));
}

TEST_F(DvdDisc, ADvdauthorFailureIsTheErrorWithItsMessages) {
    // A dvdauthor that fails with a message, first on the PATH.
    fs::create_directories(m_root / "bin");
    // The stream is a temporary, so the script is written and closed at the end of this statement,
    // before it is made executable and run.
    std::ofstream(m_root / "bin/dvdauthor") << "#!/bin/sh\necho 'ERR:  no such vob file' >&2\nexit 1\n";
    fs::permissions(m_root / "bin/dvdauthor", fs::perms::owner_all);
    // The value is copied into a string because the pointer from getenv may no longer be valid
    // once setenv has changed the variable.
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", ((m_root / "bin").string() + ":" + path).c_str(), 1);
    try {
        create(content("169", "pal", 576, 1, "").get(), nullptr);
        ADD_FAILURE() << "no error";
    } catch (const CError& e) {
        EXPECT_EQ(e.getType().toStdString(), "Moviediscerror");
        // What the tool wrote to its error output has to appear inside the error element of the
        // text, not just the fact that it failed.
        EXPECT_THAT(e.getText().toStdString(), ContainsRegex("Xml:\n<error .*dvdauthor failed:.*no such vob file"));
    }
    // The environment belongs to the whole process, so the old value is put back for the tests
    // that follow.
    setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(fs::is_empty(tempFolder()));
}

namespace {

// A blank track of a colour, placed by fractions of the frame.
std::string blankTrack(double seconds, const char* colour, const char* placement = "") {
    const std::string d = std::to_string(seconds);
    // The placement is pasted into the element as ready attributes, such as x="0.1" width="0.25".
    // Left empty, the track has no placement of its own.
    return "<track start=\"0\" duration=\"" + d + "\" index=\"0\" enabled=\"1\" " + placement +
           "><filter src=\"blankfilter/filter_blank.filter\"><string name=\"color\" value=\"" + colour +
           "\"/></filter></track>";
}

// The duration is written three times, on the list, the track and the sound, and the three have to
// agree.
std::string silentAudio(double seconds) {
    const std::string d = std::to_string(seconds);
    return "<audiotracklist duration=\"" + d + "\" id=\"\"><track start=\"0\" duration=\"" + d +
           "\" index=\"0\" enabled=\"1\"><audio duration=\"" + d +
           "\" starttime=\"0\" volumefactor=\"1\" src=\"silence.wav\" /></track></audiotracklist>";
}

// A 60-s movie with chapters and a main page of two buttons: the first plays the movie from its second
// chapter, the second plays all; the arrows move between them. The hover movie paints the two highlights.
vesk::P<brm::discmenuxml::CContent> menuContent() {
    // The hover tracks use the same fractions as the buttons, so each highlight lies on its
    // button, and the first two palette entries are the colours of those tracks. The focus is on
    // btnAll, the second button, so a disc that simply starts on the first one is noticed. The
    // chapter in the play action counts from zero: 1 is the chapter at 12.5 s.
    std::string text =
        "<content><display-settings format=\"dvd\" aspect=\"169\" displayformat=\"pal\" width=\"720\" height=\"576\" />"
        "<infiles><infile type=\"movie\" subtype=\"movie\" id=\"movie0\"><infile id=\"movie0\">"
        "<videotracklist id=\"v\" duration=\"60\">" + blankTrack(60, "#3366cc") + "</videotracklist>" + silentAudio(60) +
        "</infile><chapters><chapter time=\"0\"/><chapter time=\"12.5\"/><chapter time=\"30\"/></chapters></infile>"
        "<infile type=\"background\" subtype=\"background\" id=\"bg0\"><infile>"
        "<videotracklist duration=\"2\" id=\"\">" + blankTrack(2, "#204060") + "</videotracklist>" + silentAudio(2) +
        "</infile><chapters /></infile>"
        "<infile type=\"hover\" subtype=\"background\" id=\"hover0\"><infile><videotracklist duration=\"2\" id=\"\">" +
        blankTrack(2, "#ff8000", "x=\"0.1\" y=\"0.2\" width=\"0.25\" height=\"0.1\"") +
        blankTrack(2, "#ffffff", "x=\"0.55\" y=\"0.2\" width=\"0.25\" height=\"0.1\"") + "</videotracklist>" +
        silentAudio(2) + "</infile><chapters /></infile></infiles>"
        "<menu><pages><page id=\"mainpage\" title=\"Main\" focused-id=\"btnAll\"><background infile-id=\"bg0\" />"
        "<hover infile-id=\"hover0\" /><dvd-palette>"
        "<entry color=\"4294934528\" index=\"0\" alpha=\"255\" red=\"255\" green=\"128\" blue=\"0\" />"
        "<entry color=\"4294967295\" index=\"1\" alpha=\"255\" red=\"255\" green=\"255\" blue=\"255\" />"
        "<entry color=\"4278190080\" index=\"2\" alpha=\"255\" red=\"0\" green=\"0\" blue=\"0\" /></dvd-palette>"
        "<button x=\"0.1\" y=\"0.2\" width=\"0.25\" height=\"0.1\" id=\"btnPlay\"><states /><onSelect>"
        "<action type=\"play\" infile-id=\"movie0\" chapter=\"1\" /></onSelect>"
        "<onRight><action type=\"select\" target=\"btnAll\" /></onRight></button>"
        "<button x=\"0.55\" y=\"0.2\" width=\"0.25\" height=\"0.1\" id=\"btnAll\"><states /><onSelect>"
        "<action type=\"playall\" target=\"\" /></onSelect>"
        "<onLeft><action type=\"select\" target=\"btnPlay\" /></onLeft></button>"
        "</page></pages></menu></content>";
    TiXmlDocument document;
    moviedisc::infilexml::xml::parseText(text, document);
    vesk::P<brm::discmenuxml::CContent> c = vesk::create<brm::discmenuxml::CContent>();
    c->read(document.FirstChildElement());
    return c;
}

}  // namespace

TEST_F(DvdDisc, AMenuWithTwoButtonsLoopsBeforeTheTitle) {
    create(menuContent().get(), nullptr);
    // VTS_01_0.VOB carries the menu of the title set, while the movie itself is in VTS_01_1.VOB.
    for (const char* name : {"VIDEO_TS.IFO", "VTS_01_0.IFO", "VTS_01_0.VOB", "VTS_01_1.VOB"})
        EXPECT_TRUE(fs::exists(m_root / "dest/VIDEO_TS" / name)) << name;
    EXPECT_TRUE(fs::is_empty(tempFolder()));
    std::string info = run("lsdvd -x " + (m_root / "dest").string());
    EXPECT_THAT(info, ContainsRegex("Title: 01, Length: 00:0(0:59\\.9|1:00\\.0)"));
    // The chapters must come out as they do on a disc without a menu.
    EXPECT_THAT(info, ContainsRegex("Chapter: 02, Length: 00:00:17\\.[45]"));
#ifdef BRM_HAVE_DVDREAD
    dvd_reader_t* disc = DVDOpen((m_root / "dest").c_str());
    ASSERT_NE(disc, nullptr);
    // The title set's menu is where first play goes, and it loops.
    ifo_handle_t* vts = ifoOpen(disc, 1);
    ASSERT_NE(vts, nullptr);
    ASSERT_NE(vts->pgci_ut, nullptr);
    ASSERT_GE(vts->pgci_ut->nr_of_lus, 1);
    // Menus are kept per language unit. The first unit is read, and its first program chain is the
    // page.
    const pgcit_t* menus = vts->pgci_ut->lu[0].pgcit;
    ASSERT_GE(menus->nr_of_pgci_srp, 1);
    const pgc_t* menu = menus->pgci_srp[0].pgc;
    ASSERT_NE(menu->command_tbl, nullptr);
    // Post commands run when the chain has played to its end, which is where a menu jumps back to
    // loop. Only their presence is checked.
    ASSERT_GE(menu->command_tbl->nr_of_post, 1);
    // Its pre command highlights the focused button, the second (SetHL_BTNN 2048).
    ASSERT_GE(menu->command_tbl->nr_of_pre, 1);
    // The command takes the button number times 1024: button 2 gives 2048, which is 0x0800 and
    // appears as the bytes 0x08 and 0 in the middle.
    const uint8_t* pre = menu->command_tbl->pre_cmds[0].bytes;
    EXPECT_EQ(std::vector<uint8_t>(pre, pre + 8), (std::vector<uint8_t>{0x56, 0, 0, 0, 0x08, 0, 0, 0}));
    // The highlight colours reach the menu's palette (Y, Cr, Cb): orange and white.
    auto inPalette = [&](int y, int cr, int cb) {
        // A palette entry packs Y, Cr and Cb into the low three bytes, Y highest. A difference of
        // up to 6 in each is accepted, which leaves room for rounding in the colour conversion.
        for (uint32_t c : menu->palette)
            if (std::abs(int((c >> 16) & 0xff) - y) <= 6 && std::abs(int((c >> 8) & 0xff) - cr) <= 6 &&
                std::abs(int(c & 0xff) - cb) <= 6)
                return true;
        return false;
    };
    // #ff8000 in video range: Y is 16 + 65.5 + 64.5 = 146, with Cr near 193 and Cb near 53. White
    // is 235 with both colour parts at the neutral 128.
    EXPECT_TRUE(inPalette(146, 193, 53));
    EXPECT_TRUE(inPalette(235, 128, 128));
    // The menu pointer leads into this handle's memory, so the palette has to be checked before
    // the handle is closed.
    ifoClose(vts);
    // The menu's navigation packet holds both buttons where the page puts them, the second focused.
    dvd_file_t* vob = DVDOpenFile(disc, 1, DVD_READ_MENU_VOBS);
    ASSERT_NE(vob, nullptr);
    std::vector<unsigned char> block(DVD_VIDEO_LB_LEN);
    bool found = false;
    // Looks through at most 64 blocks and ends at the first navigation packet. A menu shorter than
    // that ends the loop through the failed read.
    for (int n = 0; n < 64 && !found; ++n) {
        if (DVDReadBlocks(vob, n, 1, block.data()) != 1) break;
        // A pack whose first packet is private stream 2 with the PCI substream.
        if (block[38] != 0 || block[39] != 0 || block[40] != 1 || block[41] != 0xbf || block[44] != 0) continue;
        pci_t pci;
        // Offset 0x2d is 45, the byte after the substream number tested at 44, which is where the
        // PCI data begins.
        navRead_PCI(&pci, block.data() + 0x2d);
        found = true;
        EXPECT_EQ(pci.hli.hl_gi.btn_ns, 2);
        // The fractions of the page times the width of 720: 0.1 gives 72 and 0.55 gives 396.
        EXPECT_EQ(pci.hli.btnit[0].x_start, 72u);
        EXPECT_EQ(pci.hli.btnit[1].x_start, 396u);
        // The array counts from 0 but the links count buttons from 1, so the first button's right
        // neighbour is 2 and the second one's left neighbour is 1.
        EXPECT_EQ(pci.hli.btnit[0].right, 2);
        EXPECT_EQ(pci.hli.btnit[1].left, 1);
    }
    // The checks in the loop run only when a packet turns up; without this line a menu lacking one
    // would pass unnoticed.
    EXPECT_TRUE(found) << "no navigation packet in the menu";
    // The file belongs to the reader, so it is closed first.
    DVDCloseFile(vob);
    DVDClose(disc);
#endif
}

TEST_F(DvdDisc, AMenuDiscInAFolderWhoseNameIsNotUtf8) {
    // The tools read their descriptions as UTF-8: a Latin-1 byte in the disc folder's path stopped them.
    below("Vid\xe9os");
    // The byte 0xe9 followed by "o" is not a valid UTF-8 sequence. The disc with a menu is used
    // because it takes more steps than a plain title, each of which has to cope with the path.
    create(menuContent().get(), nullptr);
    for (const char* file : {"VIDEO_TS.IFO", "VTS_01_0.IFO", "VTS_01_0.VOB", "VTS_01_1.VOB"})
        EXPECT_TRUE(fs::exists(m_root / "dest/VIDEO_TS" / file)) << file;
    EXPECT_TRUE(fs::is_empty(tempFolder()));
    // The path goes into the command with its raw bytes, so lsdvd opens the very folder the disc
    // was written to.
    const std::string info = run("lsdvd -x " + (m_root / "dest").string());
    EXPECT_THAT(info, ContainsRegex("Title: 01, Length: 00:0(0:59\\.9|1:00\\.0)"));
}
