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
#endif

#include "brm/discmenuxml/Menu.h"
#include "brm/filesystem/dvd/DiscCreator.h"
#include "moviedisc/infilexml/XmlSupport.h"
#include "vesk/System.h"

namespace fs = std::filesystem;
using namespace brm::filesystem;
using testing::ContainsRegex;
using testing::HasSubstr;

namespace {

std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    return output;
}

bool have(const char* tool) { return run(std::string("command -v ") + tool).find('/') != std::string::npos; }

// Notes the kinds of what arrives; aborts after the given number of progress calls.
class CKindListener : public vesk::CObject, public virtual IDiscCreatorListener {
public:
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
    void onStatusChanged(const vesk::String&, int32_t, int32_t) override {}
    bool isAborted() override { return abortAfter >= 0 && progressCalls >= abortAfter; }
    void onEncodeProgress(double, double) override {
        ++progressCalls;
        note("progress");
    }
    void onMessage(const vesk::String&, int32_t, int32_t) override {}

    void note(const std::string& kind) {
        if (kinds.empty() || kinds.back() != kind) kinds.push_back(kind);
    }
    std::vector<std::string> kinds;
    int progressCalls = 0;
    int abortAfter = -1;
};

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
    TiXmlDocument document;
    moviedisc::infilexml::xml::parseText(text, document);
    vesk::P<brm::discmenuxml::CContent> c = vesk::create<brm::discmenuxml::CContent>();
    c->read(document.FirstChildElement());
    return c;
}

vesk::P<vesk::IURI> folderURI(const fs::path& path) {
    return vesk::getGlobal<vesk::ISystem>()->uriFromPath(vesk::String::fromStdString(path.string() + "/"));
}

class DvdDisc : public testing::Test {
protected:
    void SetUp() override {
        if (!have("dvdauthor") || !have("lsdvd") || !have("ffprobe")) GTEST_SKIP() << "dvdauthor, lsdvd or ffprobe missing";
        std::string pattern = (fs::temp_directory_path() / "brm_dvddisc_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(m_root / "dest");
        fs::create_directories(m_root / "work");
    }
    void TearDown() override {
        if (!m_root.empty() && !getenv("BRM_KEEP_TREE")) fs::remove_all(m_root);
    }
    void create(brm::discmenuxml::CContent* c, IDiscCreatorListener* listener) {
        vesk::P<moviedisc::handler::CMovieDiscHandler> engine(new moviedisc::handler::CMovieDiscHandler());
        vesk::P<dvd::CDiscCreator> creator = vesk::create<dvd::CDiscCreator>(engine);
        creator->create(folderURI(m_root / "dest").get(), folderURI(m_root / "work").get(), &m_folders, &m_files, nullptr,
                        nullptr, nullptr, nullptr, c, 1ull << 32, listener);
    }
    fs::path tempFolder() const {
        for (const auto& entry : fs::directory_iterator(m_root / "work")) return entry.path();
        return {};
    }
    fs::path m_root;
    std::vector<vesk::P<vesk::IURI>> m_folders, m_files;
};

}  // namespace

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
    EXPECT_THAT(info, ContainsRegex("Title: 01, Length: 00:0(0:59\\.9|1:00\\.0)"));
    EXPECT_THAT(info, HasSubstr("Format: PAL"));
    EXPECT_THAT(info, HasSubstr("Width: 720, Height: 576"));
    EXPECT_THAT(info, HasSubstr("Aspect ratio: 16/9"));
    EXPECT_THAT(info, ContainsRegex("Language: .*Format: ac3, Frequency: 48000.*Channels: 2"));
    EXPECT_THAT(info, ContainsRegex("Chapter: 01, Length: 00:00:12\\.[45]"));
    EXPECT_THAT(info, ContainsRegex("Chapter: 02, Length: 00:00:17\\.[45]"));
    EXPECT_THAT(info, ContainsRegex("Chapter: 03, Length: 00:00:(29\\.9|30\\.0)"));
    std::string probe = run("ffprobe -v error -select_streams v -show_entries stream=codec_name,r_frame_rate -of compact " +
                            (m_root / "dest/VIDEO_TS/VTS_01_1.VOB").string());
    EXPECT_THAT(probe, HasSubstr("codec_name=mpeg2video|r_frame_rate=25/1"));

    const std::vector<std::string>& k = listener->kinds;
    ASSERT_GE(k.size(), 6u);
    EXPECT_EQ(k[0], "A:movie0:1");
    EXPECT_EQ(k[1], "B:movie0:2");
    EXPECT_NE(std::find(k.begin(), k.end(), "preview:movie0:720x576"), k.end());
    auto final = std::find(k.begin(), k.end(), "final");
    ASSERT_NE(final, k.end());
    EXPECT_EQ(*(final + 1), "authoring");
    EXPECT_EQ(k.back(), "authoring");
}

TEST_F(DvdDisc, AnNtsc4To3TitleWithoutAMenu) {
    create(content("43", "ntsc", 480, 4, "").get(), nullptr);
    std::string info = run("lsdvd -x " + (m_root / "dest").string());
    EXPECT_THAT(info, HasSubstr("Format: NTSC"));
    EXPECT_THAT(info, HasSubstr("Width: 720, Height: 480"));
    EXPECT_THAT(info, HasSubstr("Aspect ratio: 4/3"));
    std::string probe = run("ffprobe -v error -select_streams v -show_entries stream=r_frame_rate -of compact " +
                            (m_root / "dest/VIDEO_TS/VTS_01_1.VOB").string());
    EXPECT_THAT(probe, HasSubstr("r_frame_rate=30000/1001"));
#ifdef BRM_HAVE_DVDREAD
    // First play jumps to title 1 (JumpTT 1).
    dvd_reader_t* disc = DVDOpen((m_root / "dest").c_str());
    ASSERT_NE(disc, nullptr);
    ifo_handle_t* vmg = ifoOpen(disc, 0);
    ASSERT_NE(vmg, nullptr);
    ASSERT_NE(vmg->first_play_pgc, nullptr);
    ASSERT_NE(vmg->first_play_pgc->command_tbl, nullptr);
    ASSERT_GE(vmg->first_play_pgc->command_tbl->nr_of_pre, 1);
    const uint8_t* command = vmg->first_play_pgc->command_tbl->pre_cmds[0].bytes;
    EXPECT_EQ(std::vector<uint8_t>(command, command + 8), (std::vector<uint8_t>{0x30, 0x02, 0, 0, 0, 0x01, 0, 0}));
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
    create(content("169", "pal", 576, 5, "", tone.string()).get(), nullptr);
    const std::string vob = (m_root / "dest/VIDEO_TS/VTS_01_1.VOB").string();
    auto meanVolume = [&](const char* from, const char* length) {
        std::string out = run("ffmpeg -nostdin -v info -ss " + std::string(from) + " -t " + length + " -i " + vob +
                              " -map 0:a -af volumedetect -f null -");
        auto at = out.find("mean_volume: ");
        return at == std::string::npos ? -999.0 : std::stod(out.substr(at + 13));
    };
    // ffmpeg's sine is an eighth of full scale (about -21 dB); AC-3 silence reads about -91 dB.
    EXPECT_GT(meanVolume("0.5", "2"), -30);
    EXPECT_LT(meanVolume("3.5", "1"), -60);
}

TEST_F(DvdDisc, AbortingEndsTheRunAndLeavesNoWorkFiles) {
    vesk::P<CKindListener> listener = vesk::create<CKindListener>();
    listener->abortAfter = 2;
    try {
        create(content("169", "pal", 576, 60, "").get(), listener.get());
        ADD_FAILURE() << "not aborted";
    } catch (const CError& e) {
        EXPECT_EQ(e.getType().toStdString(), "Moviediscerror");
        EXPECT_THAT(e.getText().toStdString(), HasSubstr("aborted"));
    }
    fs::path temp = tempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_TRUE(fs::is_empty(temp));
    EXPECT_TRUE(fs::is_empty(m_root / "dest/VIDEO_TS"));
}

TEST_F(DvdDisc, ADvdauthorFailureIsTheErrorWithItsMessages) {
    // A dvdauthor that fails with a message, first on the PATH.
    fs::create_directories(m_root / "bin");
    std::ofstream(m_root / "bin/dvdauthor") << "#!/bin/sh\necho 'ERR:  no such vob file' >&2\nexit 1\n";
    fs::permissions(m_root / "bin/dvdauthor", fs::perms::owner_all);
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", ((m_root / "bin").string() + ":" + path).c_str(), 1);
    try {
        create(content("169", "pal", 576, 1, "").get(), nullptr);
        ADD_FAILURE() << "no error";
    } catch (const CError& e) {
        EXPECT_EQ(e.getType().toStdString(), "Moviediscerror");
        EXPECT_THAT(e.getText().toStdString(), ContainsRegex("Xml:\n<error .*dvdauthor failed:.*no such vob file"));
    }
    setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(fs::is_empty(tempFolder()));
}

TEST_F(DvdDisc, AJobWithMenusIsRefusedUntilMenusAreAuthored) {
    std::ifstream in(BRM_TEST_DATA "/full_content.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    TiXmlDocument document;
    moviedisc::infilexml::xml::parseText(text.str(), document);
    vesk::P<brm::discmenuxml::CContent> menu = vesk::create<brm::discmenuxml::CContent>();
    menu->read(document.FirstChildElement());
    try {
        create(menu.get(), nullptr);
        ADD_FAILURE() << "no error";
    } catch (const CError& e) {
        EXPECT_THAT(e.getText().toStdString(), HasSubstr("DVD menus are not available yet"));
    }
}
