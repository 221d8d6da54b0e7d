// Disc production: the content producers by table, the wizard's disc pages against a scripted drive
// handler, the production dialog against a scripted creator and a test clock, and a DVD folder made
// through the dialog that lsdvd reads, and Blu-ray folders that libbluray's tools read.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/xrc/xmlres.h>

#include "SimpleMenu.h"
#include "authed/data/Project.h"
#include "brm/discmenuxml/Menu.h"
#include "graphics/Animation.h"
#include "kmf2/common/KMFError.h"
#include "med/production/DiscContentProducers.h"
#include "med/services/DivadAvidavApp.h"
#include "med/production/EncodeFormatLists.h"
#include "wxutil/EditorError.h"
#include "med/production/EncodeWizard.h"
#include "med/production/MoviediscEncodeStatusDialog.h"
#include "med/timeline/TracklistSlideshowXmlWriter.h"
#include "mge/Slave.h"
#include "disc_test_support.h"
#include "med_test_support.h"
#include "../../../brm/test/bdj_menu_support.h"
#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"

#ifdef MED_HAVE_LIBBLURAY
#include <libbluray/bluray.h>
#endif

namespace fs = std::filesystem;
namespace dm = brm::discmenuxml;
using med::CMoviediscEncodeStatusDialog;
using med::test::CFakeDrives;
using med::test::CScriptedCreator;

namespace {

// Root of every path the tests write to. The variable is empty until main hands it to
// runInPrivateHome, so nothing initialised before main may build a path on it.
fs::path g_root;
// One application serves the whole process: SetUpTestSuite makes it once, and SetUp puts the
// settings the tests rely on back before a test. State that SetUp does not reset, such as the
// video norm, carries over to the next test.
vesk::P<med::CDivadAvidavApp> g_app;
// The formats as loadEncodingProfiles left them. SetUp hands them to the application again, so a
// test that installs other formats does not change what the next one sees.
vesk::P<med::profile::IMediaFormats> g_shipped;
// Filled by the wx assert handler, emptied in SetUp and turned into test failures in TearDown. An
// assertion inside wx therefore fails the test in which it happened.
std::vector<std::string> g_asserts;

// Handles window events for the given number of milliseconds. The condition never becomes true, so
// it never ends the wait early. Tests call this after a listener report or a control change,
// because the window takes up its queued events only here.
void pump(int ms = 30) { vesk::test::pumpEvents([] { return false; }, ms, true); }

std::string str(const vesk::String& s) { return s.toStdString(); }

// Returns what the command writes to its standard output. Error output is included only where the
// command itself redirects it with 2>&1, the exit status is dropped, and a pipe that cannot be
// opened gives an empty string. Callers therefore judge the text, which they also print when a
// check fails.
std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// A show of still pictures and a tone, as the editor writes its track lists.
std::string showText(const std::string& picture, const std::string& tone, int seconds) {
    // One number goes into the lists, the tracks, the filter and the audio, so picture and tone
    // cover the same span. With 10 seconds, a producer later reports a track list duration of 10.
    // The two paths are inserted as they are, so they must need no escaping in XML or in an
    // address.
    const std::string d = std::to_string(seconds);
    return "<infile><videotracklist id=\"v\" duration=\"" + d + "\"><track start=\"0\" duration=\"" + d +
           "\" index=\"0\" enabled=\"1\"><filter duration=\"" + d +
           "\" src=\"kenburns/filter_kenburns.filter\"><uri name=\"first\" value=\"file://" + picture +
           "\"/><string name=\"color\" value=\"#202020\"/><float name=\"endz\" value=\"0.275\"/></filter></track>"
           "</videotracklist><audiotracklist id=\"a\" duration=\"" + d + "\"><track start=\"0\" duration=\"" + d +
           "\" index=\"0\" enabled=\"1\"><audio duration=\"" + d +
           "\" starttime=\"0\" volumefactor=\"1\" fade-in=\"0\" fade-out=\"0\" src=\"file://" + tone +
           "\"/></track></audiotracklist></infile>";
}

// Neither file exists. That is enough for tests that only look at the produced document: a missing
// still or tone does not stop a producer, whereas a missing video clip does. The text depends on
// nothing but its arguments, so it can be built before main runs.
const std::string kShortShow = showText("/nowhere/p.png", "/nowhere/t.wav", 10);

// The theme is written on the first call and then shared by the whole process. A static inside the
// function is needed because g_root has no value while globals are initialised. The folder lies
// beside the case folders, not in one of them, so it outlives the test that first asked for it.
wxFileName menuTheme() {
    static wxFileName file = [] {
        const fs::path folder = g_root / "menutheme";
        fs::create_directories(folder);
        authed::tools::writeSimpleMenuTheme(wxFileName::DirName(wxString::FromUTF8(folder.string())));
        return wxFileName(wxString::FromUTF8((folder / "simplemenu.authedtheme").string()));
    }();
    return file;
}

// Fixture for the wizard, the production dialog and the content producers. A test calls wizard()
// or dialog() for the window it needs, scripts the surroundings through the members below, and
// leaves the windows to TearDown. Helpers that use m_wizard or m_dialog need the matching call
// first.
class DiscTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Google Test runs this again when the tests are repeated in one process. The application
        // is kept then, as a second one would be initialised on top of the first.
        if (g_app) return;
        // Takes the place of wx's own assert handling, which could stop an unattended run with a
        // dialog. The text is kept as file, line, condition and message until TearDown reports it.
        wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
            g_asserts.push_back((file + ":" + std::to_string(line) + " " + cond + " " + msg).utf8_string());
        });
        // The order matters: the application is made and entered as the global one, then gets its
        // log and its language, and only then is initialised. The language is fixed because the
        // tests compare English texts such as "process aborted".
        g_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        vesk::getGlobal<med::CDivadAvidavApp>() = g_app;
        g_app->setLogManager(vesk::create<med::test::CRecordingLog>());
        g_app->getSettings().language = "en-us";
        // If this fails, the function returns before g_shipped is filled. The check of g_shipped
        // in SetUp then stops a test before it uses a half-started application.
        ASSERT_TRUE(g_app->onInit());
        g_app->loadEncodingProfiles();
        g_shipped = g_app->getMediaFormats();
    }
    // The application outlives the tests, so what one test changed would reach the next. This puts
    // back the formats, the aspect mode, the drive handler and the remembered wizard answers, and
    // gives the test an empty folder of its own.
    void SetUp() override {
        g_asserts.clear();
        ASSERT_TRUE(g_shipped);
        g_app->setMediaFormats(g_shipped);
        g_app->setAspectMode(1);
        // With this handler the wizard goes from the TV system page to the folder page, as the
        // flow by mouse and keyboard shows. Tests about burning replace it through drives().
        g_app->setAnvilHandler(vesk::create<med::CAnvilDummyHandler>());
        g_app->getSettings().lastDriveIndex = 0;
        g_app->getSettings().lastDiscTitle.clear();
        g_app->getSettings().lastAddMenuState = true;
        // The counter is raised before use and never reset, giving case-1, case-2 and so on.
        // Repeated runs in one process therefore do not meet the files of an earlier case.
        m_folder = g_root / ("case-" + std::to_string(++s_case));
        fs::create_directories(m_folder);
    }
    void TearDown() override {
        for (const auto& text : g_asserts) ADD_FAILURE() << "wx assertion: " << text;
        if (m_wizard) m_wizard->Destroy();
        if (m_dialog) m_dialog->Destroy();
        // Tests with a clock of their own install a function that refers to a local variable of
        // the test body. That variable is gone by now, so the function must be removed before the
        // pump below lets windows and timers run again.
        graphics::animation::setTickSource(nullptr);
        // wx deletes a destroyed top-level window later, from its event loop. This short pump
        // gives it the chance before the next test begins.
        pump(10);
    }

    // A show of a test picture of that size and a tone, both made in the case's folder.
    std::string pictureAndToneShow(const std::string& size, int seconds) {
        // Fixed names in the case's folder: a second call in the same test overwrites the files,
        // which ffmpeg's -y allows. With "1280x720" and 4 this makes one 1280 by 720 picture and
        // four seconds of a 48 kHz stereo tone, and the show text gets a duration of 4.
        const std::string picture = (m_folder / "picture.png").string(), tone = (m_folder / "tone.wav").string();
        // A check that goes on, not one that stops: ASSERT_EQ returns without a value and cannot
        // be used in a function that returns a string. If ffmpeg fails, the failure is recorded
        // and the show still names the two files.
        EXPECT_EQ(std::system(("ffmpeg -v error -nostdin -y -f lavfi -i 'testsrc=s=" + size + "' -frames:v 1 '" +
                               picture + "' && ffmpeg -v error -nostdin -y -f lavfi -i 'sine=f=440:r=48000:d=" +
                               std::to_string(seconds) + "' -ac 2 '" + tone + "'")
                                  .c_str()),
                  0);
        return showText(picture, tone, seconds);
    }

    // ---- the wizard
    med::CNewSlideshowEncodeWizard& wizard(double duration = 30) {
        // Each call replaces the wizard, so loops over a table start from fresh pages. A reference
        // or control pointer taken from the earlier wizard must not be used after this.
        if (m_wizard) m_wizard->Destroy();
        m_wizard = new med::CNewSlideshowEncodeWizard(nullptr, duration);
        // Answers the wizard's questions without opening a box. The text is stored as "title:
        // text", the form the tests compare, and the reply is m_answer at that moment, so a test
        // can switch from Yes to No between two checks. It is set before createPages, so messages
        // raised while the pages are made are caught too.
        m_wizard->setMessagePresenter([this](const wxString& title, const wxString& text, long) {
            m_messages.push_back(title + ": " + text);
            return m_answer;
        });
        m_wizard->createPages();
        // Both sources read the fixture's members when the wizard asks, not when the wizard is
        // made. A test can therefore change m_countryCode afterwards, as the table of norms does
        // with a single wizard.
        m_wizard->setCountryCodeSource([this] { return m_countryCode; });
        m_wizard->setTempSpaceSource([this](uint64_t& free) {
            free = m_tempSpace;
            return m_tempSpaceKnown;
        });
        return *m_wizard;
    }
    // Burn a disc with the format and profile of these names, as the user picks them.
    void chooseDisc(const wxString& format, int profile = 0) {
        m_wizard->chooseMode(3);
        auto* list = m_wizard->getFormatList();
        for (long i = 0; i < list->GetItemCount(); ++i)
            if (list->GetItemText(i) == format) list->Select(i);
        // The selection reaches the profile list through events and a refill timer. Pumping
        // delivers the events, and the direct Notify in the next step fills the list now instead
        // of after the timer's delay. Without it, Select would meet profiles that are not there
        // yet.
        pump(5);
        m_wizard->getProfileList()->getRefillTimer().Notify();
        m_wizard->getProfileList()->Select(profile);
        pump(5);
        // Drops whatever the choice of format has said, so that a test counting messages
        // afterwards sees only those of the later pages.
        m_messages.clear();
        // A failed assertion leaves only this helper, not the test that called it. The test goes
        // on and reports its own failures after this one.
        ASSERT_TRUE(m_wizard->checkFormatPage()) << format;
    }
    // Installs drives that all report the same status for DVD and Blu-ray. The table of missing
    // discs shows the values used here: 2 lets the burner page pass, while 0 for a DVD and 1 for a
    // Blu-ray are answered with "Disc missing". The handler is shared with the application, so a
    // test can change a drive later and then send a notice about it.
    vesk::P<CFakeDrives> drives(int count, int status) {
        auto handler = vesk::create<CFakeDrives>();
        for (int i = 0; i < count; ++i) {
            handler->names.Add(wxString::Format("Drive %d", i));
            handler->dvd.push_back(status);
            handler->bluray.push_back(status);
        }
        g_app->setAnvilHandler(handler);
        return handler;
    }
    wxComboBox* combo(const char* name) { return XRCCTRL(*m_wizard->getBurnerPage(), name, wxComboBox); }

    // ---- the dialog
    CMoviediscEncodeStatusDialog& dialog() {
        // Only overwrites m_dialog, so TearDown destroys the latest dialog. A test that wants an
        // earlier one gone calls Destroy itself before asking for the next.
        m_dialog = new CMoviediscEncodeStatusDialog(nullptr);
        return *m_dialog;
    }
    // Gives a test the listener a disc creator would report to, bound to the present m_dialog, so
    // dialog() comes first. Reports are queued for the window, which is why the tests pump before
    // they look at a label or the bar.
    vesk::P<brm::filesystem::IDiscCreatorListener> bridge() {
        return vesk::create<CMoviediscEncodeStatusDialog::CDiscCreatorListenerBridge>(m_dialog);
    }
    wxString label(const char* name) { return XRCCTRL(*m_dialog, name, wxStaticText)->GetLabel(); }
    // The gauge counts in thousandths: 950 stands for 95 percent and 1000 for a finished disc.
    int bar() { return XRCCTRL(*m_dialog, "ProgressBar", wxGauge)->GetValue(); }

    med::CNewSlideshowEncodeWizard* m_wizard = nullptr;
    CMoviediscEncodeStatusDialog* m_dialog = nullptr;
    std::vector<wxString> m_messages;
    int m_answer = wxID_YES;
    // The default leads to PAL when the project has no norm. The table of norms sets 1 and 81,
    // which lead to NTSC, and 0, which leads to PAL like 49.
    int m_countryCode = 49;
    // 100 GiB, enough for the shows of these tests. The value is widened before the shift because
    // 100 shifted by 30 does not fit into a 32-bit integer.
    uint64_t m_tempSpace = uint64_t(100) << 30;
    // When false, the space source reports that it could not find out the free space. The wizard
    // then lets the production pass, even with m_tempSpace at zero.
    bool m_tempSpaceKnown = true;
    fs::path m_folder;
    static inline int s_case = 0;
};

// ---- content producers

TEST_F(DiscTest, ProducersWithoutMenuByTable) {
    // A DVD without a menu carries no picture size, hence the zeros in its rows. A Blu-ray carries
    // 1280 by 720 or 1920 by 1080, depending on the hd720 flag. With a menu a DVD does get a size,
    // as the table of menu producers shows.
    const struct {
        bool pal, bluray, hd720, wide;
        const char *format, *aspect, *display;
        int width, height;
    } rows[] = {
        {true, false, false, true, "dvd", "169", "pal", 0, 0},
        {false, false, false, false, "dvd", "43", "ntsc", 0, 0},
        {true, true, true, true, "bluray", "169", "pal", 1280, 720},
        {false, true, false, true, "bluray", "169", "ntsc", 1920, 1080},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.format) + " " + row.aspect + " " + row.display);
        // The last two arguments are the show for the pictures and the show for the sound. One
        // text can serve as both here because it holds a video and an audio track list.
        auto producer = vesk::create<med::CNoMenuContentProducer>(row.pal, row.bluray, row.hd720, row.wide,
                                                                   kShortShow, kShortShow);
        vesk::P<dm::CContent> content = producer->produce();
        auto display = content->getDisplaySettings();
        EXPECT_EQ(str(dm::formatToText(display->getFormat())), row.format);
        EXPECT_EQ(str(dm::aspectToText(display->getAspect())), row.aspect);
        EXPECT_EQ(str(dm::displayFormatToText(display->getDisplayFormat())), row.display);
        EXPECT_EQ(display->getWidth(), row.width);
        EXPECT_EQ(display->getHeight(), row.height);
        ASSERT_EQ(content->getInfiles()->getCount(), 1);
        auto infile = content->getInfiles()->get(0);
        EXPECT_EQ(str(infile->getId()), "slideshow");
        EXPECT_EQ(infile->getSubtype(), dm::kSubtypeSlideshow);
        EXPECT_EQ(infile->getVideoWidth(), row.width);
        EXPECT_EQ(infile->getVideoHeight(), row.height);
        // The track lists carry the ids "v" and "a" in the show's text. The producer replaces them
        // with names derived from the infile's id "slideshow".
        EXPECT_EQ(str(infile->getInfile()->getVideoTracklist()->getListId()), "slideshow-video");
        EXPECT_EQ(str(infile->getInfile()->getAudioTracklist()->getListId()), "slideshow-audio");
        EXPECT_EQ(infile->getInfile()->getVideoTracklist()->getDuration(), 10);
        EXPECT_EQ(content->getMenu()->getPages()->getCount(), 0);
        // Each call is a document of its own.
        EXPECT_NE(producer->produce().get(), content.get());
    }
}

TEST_F(DiscTest, TheSlidesStartsAreTheMoviesChapters) {
    // The first slide's start is the movie's own; the others are its chapters, with a menu or without.
    const std::vector<double> starts{0, 0.05, 3, 6.5};
    const fs::path work = m_folder / "chapterwork";
    fs::create_directories(work);
    // The two producers share a base class with setChapters and produce, so one body checks both.
    // The chapters have to be set before produce, which writes them into the movie it returns.
    for (bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "with menu" : "without menu");
        vesk::P<med::CMenuContentProducerBase> producer;
        if (menu)
            producer = vesk::create<med::CMenuContentProducer>(true, false, false, true, kShortShow, kShortShow,
                                                               wxFileName::DirName(wxString::FromUTF8(work.string())),
                                                               "Chapters", menuTheme());
        else
            producer = vesk::create<med::CNoMenuContentProducer>(true, false, false, true, kShortShow, kShortShow);
        producer->setChapters(starts);
        vesk::P<dm::CContent> content = producer->produce();
        // With a menu the document holds further infiles, so the count is only a lower bound. The
        // movie is the first one in either case.
        ASSERT_GE(content->getInfiles()->getCount(), 1);
        auto movie = content->getInfiles()->get(0);
        ASSERT_EQ(movie->getChapterCount(), 2);
        EXPECT_DOUBLE_EQ(movie->getChapter(0), 3);
        EXPECT_DOUBLE_EQ(movie->getChapter(1), 6.5);
    }
}

TEST_F(DiscTest, ABrokenTrackListIsTheProducersError) {
    // Two ways to be unusable: the first text is not well-formed XML, the second is but has no
    // track lists. Making the producer succeeds in both cases and produce throws, so callers must
    // expect the error there.
    auto producer = vesk::create<med::CNoMenuContentProducer>(true, false, false, true, "<infile>", kShortShow);
    EXPECT_ANY_THROW(producer->produce());
    auto missing = vesk::create<med::CNoMenuContentProducer>(true, false, false, true, "<infile/>", kShortShow);
    EXPECT_ANY_THROW(missing->produce());
}

// A clip whose file has gone would be rendered black on the disc: the producers refuse it, naming it.
TEST_F(DiscTest, AClipWhoseFileIsMissingIsRefusedNamingIt) {
    const fs::path present = m_folder / "present.mp4";
    // One letter is no video, but it is enough: the producers look whether the clip's file exists
    // and do not decode it. The rows with this file therefore pass without ffmpeg.
    std::ofstream(present) << "x";
    const fs::path work = m_folder / "clipwork";
    fs::create_directories(work);
    // The clip's address as the editor writes it: spaces escaped.
    auto clipShow = [](const fs::path& clip) {
        const std::string uri = std::regex_replace("file://" + clip.string(), std::regex(" "), "%20");
        return "<infile><videotracklist id=\"v\" duration=\"5\"><track start=\"0\" duration=\"5\" index=\"0\" "
               "enabled=\"1\"><video duration=\"5\" starttime=\"0\" src=\"" + uri +
               "\"/></track></videotracklist><audiotracklist id=\"a\" duration=\"5\"/></infile>";
    };
    // Each producer meets a missing and an existing clip. "gone too.mp4" has a space, so its
    // address reads "gone%20too.mp4" and the table also covers turning an address back into a path
    // and naming it in the error.
    const struct {
        bool menu;
        fs::path clip;
        bool refused;
    } rows[] = {{false, m_folder / "gone.mp4", true}, {true, m_folder / "gone too.mp4", true},
                {false, present, false}, {true, present, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.clip.string() + (row.menu ? " with menu" : " without menu"));
        const std::string show = clipShow(row.clip);
        const std::string uri = std::regex_replace("file://" + row.clip.string(), std::regex(" "), "%20");
        // A refused clip must leave through the catch below, so reaching the line after produce is
        // a failure in those rows. An exception of another type is not caught here and fails the
        // test by itself.
        try {
            vesk::P<med::CMenuContentProducerBase> producer;
            if (row.menu)
                producer = vesk::create<med::CMenuContentProducer>(
                    true, false, false, true, show, kShortShow, wxFileName::DirName(wxString::FromUTF8(work.string())),
                    "Clip", menuTheme());
            else
                producer = vesk::create<med::CNoMenuContentProducer>(true, false, false, true, show, kShortShow);
            producer->produce();
            EXPECT_FALSE(row.refused) << "produced";
        } catch (const med::CError& error) {
            EXPECT_TRUE(row.refused) << error.getString();
            EXPECT_EQ(error.getCode(), med::CError::kFileNotFound);
            // The clip's address, as a missing file's error names it.
            EXPECT_EQ(std::string(error.getString()), uri);
        }
    }
}

TEST_F(DiscTest, ProducersWithMenuByTable) {
    // The box is 160 wide, and its height follows the disc's aspect: 160 * 3 / 4 = 120 for 4:3 and
    // 160 * 9 / 16 = 90 for 16:9. The DVD rows expect 1920 by 1080, the size of the menu project
    // and not that of a DVD picture.
    const struct {
        bool bluray, hd720, wide;
        int width, height;
        double boxHeight;
    } rows[] = {{false, false, false, 1920, 1080, 120}, {false, false, true, 1920, 1080, 90}, {true, true, true, 1280, 720, 90}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + (row.wide ? " 16:9" : " 4:3"));
        // Two rows share the width 1920, so the aspect is part of the name: work1920n, work1920w
        // and work1280w. In a shared folder, pictures left by an earlier row would satisfy the
        // check at the end that the folder is not empty.
        const fs::path work = m_folder / ("work" + std::to_string(row.width) + (row.wide ? "w" : "n"));
        fs::create_directories(work);
        auto producer = vesk::create<med::CMenuContentProducer>(
            true, row.bluray, row.hd720, row.wide, kShortShow, kShortShow,
            wxFileName::DirName(wxString::FromUTF8(work.string())), "Holiday", menuTheme());
        vesk::P<dm::CContent> content = producer->produce();
        EXPECT_EQ(content->getDisplaySettings()->getFormat(), row.bluray ? dm::kFormatBluray : dm::kFormatDvd);
        EXPECT_EQ(content->getDisplaySettings()->getAspect(), row.wide ? dm::kAspect16To9 : dm::kAspect4To3);
        // The movie is the first infile and the menu adds at least one more. Code that looks for
        // the movie can rely on index 0 with both producers.
        ASSERT_GE(content->getInfiles()->getCount(), 2);
        auto movie = content->getInfiles()->get(0);
        EXPECT_EQ(movie->getType(), dm::kInfileMovie);
        EXPECT_EQ(movie->getSubtype(), dm::kSubtypeSlideshow);
        EXPECT_EQ(movie->getVideoWidth(), row.width);
        EXPECT_EQ(movie->getVideoHeight(), row.height);
        ASSERT_EQ(content->getMenu()->getPages()->getCount(), 1);
        auto project = producer->getProject();
        ASSERT_TRUE(project);
        ASSERT_EQ(project->getMovieCount(), 1);
        EXPECT_EQ(project->getMovie(0)->getWidth(), row.width);
        EXPECT_EQ(project->getMovie(0)->getHeight(), row.height);
        // The project's disc type as the producer maps it: 0 for DVD, 1 for Blu-ray with 720 lines
        // and 2 for Blu-ray with 1080 lines. The table covers the first two.
        EXPECT_EQ(project->getDiscType(), row.bluray ? (row.hd720 ? 1 : 2) : 0);
        EXPECT_EQ(project->getNorm(), 0);
        ASSERT_EQ(project->getPageCount(), 1);
        EXPECT_TRUE(project->getPage(0)->isMain());
        const graphics::CRectD box = project->getPage(0)->getDocument()->getContentBox();
        EXPECT_EQ(box.width, 160);
        EXPECT_EQ(box.height, row.boxHeight);
        EXPECT_FALSE(fs::is_empty(work)) << "the menu's pictures lie in the work folder";
    }
}

// The movie's button shows the first photo in its own shape: a 4:3 photo in a 16:9 thumbnail keeps black
// sides, a 16:9 photo fills it.
TEST_F(DiscTest, TheMoviesThumbnailsKeepThePhotosShape) {
    // The thumbnail is 160 by 90 in these units. A 400 by 300 photo fitted to the height of 90
    // becomes 90 * 4 / 3 = 120 wide and leaves 20 on either side. A 640 by 360 photo has the
    // thumbnail's own shape and takes the full 160.
    const struct {
        int width, height;
        int photoWidth;  // of the 160-pixel-wide thumbnail
    } rows[] = {{400, 300, 120}, {640, 360, 160}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        const fs::path photo = m_folder / ("photo" + std::to_string(row.width) + ".png");
        wxImage red(row.width, row.height);
        red.SetRGB(wxRect(0, 0, row.width, row.height), 255, 0, 0);
        ASSERT_TRUE(red.SaveFile(wxString::FromUTF8(photo.string()), wxBITMAP_TYPE_PNG));
        const std::string show = showText(photo.string(), "/nowhere/t.wav", 10);
        const fs::path work = m_folder / ("thumbs" + std::to_string(row.width));
        fs::create_directories(work);
        auto producer = vesk::create<med::CMenuContentProducer>(
            true, false, false, true, show, show, wxFileName::DirName(wxString::FromUTF8(work.string())), "Holiday",
            menuTheme());
        producer->produce();
        ASSERT_TRUE(producer->getProject());
        auto movie = producer->getProject()->getMovie(0);
        for (const wxBitmap* thumbnail : {movie->getThumbnail(), movie->getLargeThumbnail()}) {
            ASSERT_TRUE(thumbnail && thumbnail->IsOk());
            const wxImage image = thumbnail->ConvertToImage();
            const int w = image.GetWidth(), h = image.GetHeight();
            int redColumns = 0;
            // Counts the red pixels along the middle row. The limits of 200 and 60 let slightly
            // altered reds through but leave out the black sides.
            for (int x = 0; x < w; ++x) redColumns += image.GetRed(x, h / 2) > 200 && image.GetGreen(x, h / 2) < 60;
            // The expected width is scaled to the real thumbnail: one that is 320 pixels wide
            // should show 120 * 320 / 160 = 240 red columns. Two columns of tolerance allow for
            // blended edges.
            EXPECT_NEAR(redColumns, row.photoWidth * w / 160, 2) << w << "x" << h;
            EXPECT_EQ(image.GetRed(w / 2, 1), 255) << "the photo reaches the top";
            if (row.photoWidth < 160) { EXPECT_LT(image.GetRed(1, h / 2), 20) << "black at the sides"; }
        }
    }
}

TEST_F(DiscTest, TheMenuProducerWithoutItsThemeIsAClearError) {
    try {
        // The theme is checked while the producer is being made, unlike a broken show, which is
        // found only in produce. The error names the theme's full path, so the user can see which
        // file was looked for.
        vesk::create<med::CMenuContentProducer>(true, false, false, true, kShortShow, kShortShow,
                                                wxFileName::DirName(wxString::FromUTF8(m_folder.string())), "x",
                                                wxFileName("/nowhere/simplemenu.authedtheme"));
        ADD_FAILURE() << "made a menu without its theme";
    } catch (const med::CError& error) {
        EXPECT_EQ(error.getCode(), med::CError::kMissingResource);
        EXPECT_STREQ(error.getString(),
                     "The disc menu theme \"/nowhere/simplemenu.authedtheme\" is missing or cannot be read.");
    }
}

// ---- the wizard's disc pages

TEST_F(DiscTest, NormByTable) {
    // The project's norm: 1 PAL, 2 NTSC, 0 none; "automatic" follows it, the user's country only without one.
    const struct {
        const char* button;
        int project, code;
        bool pal;
    } rows[] = {{"NormButtonDefault", 1, 1, true},   {"NormButtonDefault", 1, 81, true},
                {"NormButtonDefault", 2, 49, false}, {"NormButtonDefault", 0, 1, false},
                {"NormButtonDefault", 0, 81, false}, {"NormButtonDefault", 0, 49, true},
                {"NormButtonDefault", 0, 0, true},   {"NormButtonPal", 2, 1, true},
                {"NormButtonNtsc", 1, 49, false}};
    wizard();
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.button) + " " + std::to_string(row.project) + " " + std::to_string(row.code));
        g_app->setVideoNorm(row.project);
        m_countryCode = row.code;
        m_wizard->pressNormButton(row.button);
        EXPECT_EQ(m_wizard->isPal(), row.pal);
    }
    // The norm belongs to the shared application and SetUp does not touch it. Setting it here
    // keeps the last row's value from reaching later tests.
    g_app->setVideoNorm(1);
    // The three buttons are one group: pressing one releases the others.
    m_wizard->pressNormButton("NormButtonNtsc");
    EXPECT_FALSE(XRCCTRL(*m_wizard->getNormPage(), "NormButtonDefault", wxToggleButton)->GetValue());
    EXPECT_FALSE(XRCCTRL(*m_wizard->getNormPage(), "NormButtonPal", wxToggleButton)->GetValue());
    EXPECT_TRUE(XRCCTRL(*m_wizard->getNormPage(), "NormButtonNtsc", wxToggleButton)->GetValue());
    // The chosen tile shows its picture framed in blue, the others as they are.
    const auto corner = [this](const char* name) {
        const wxImage picture = XRCCTRL(*m_wizard->getNormPage(), name, wxToggleButton)->GetBitmap().ConvertToImage();
        return picture.IsOk() ? wxColour(picture.GetRed(1, 1), picture.GetGreen(1, 1), picture.GetBlue(1, 1)) : wxColour();
    };
    ASSERT_TRUE(corner("NormButtonNtsc").IsOk());
    EXPECT_EQ(corner("NormButtonNtsc"), wxColour(61, 133, 224));
    EXPECT_NE(corner("NormButtonPal"), wxColour(61, 133, 224));
    EXPECT_NE(corner("NormButtonDefault"), wxColour(61, 133, 224));
}

TEST_F(DiscTest, TheTvSystemPageLeadsBackToTheFormats) {
    wizard();
    chooseDisc("DVD");
    // The link is checked in both directions because a wizard page answers GetNext and GetPrev
    // separately. A page inserted between these two has to be entered on both sides.
    EXPECT_EQ(m_wizard->getFormatPage()->GetNext(), m_wizard->getNormPage());
    EXPECT_EQ(m_wizard->getNormPage()->GetPrev(), m_wizard->getFormatPage());
}

TEST_F(DiscTest, DiscCapacityByTable) {
    // The limits are inclusive: 120 minutes are 7200 seconds and pass, while 7201 seconds are
    // refused. Two layers double this to 14400 seconds, and a single-layer Blu-ray has the same
    // 240 minutes. The refusals are fragments, searched for within the message, so most rows give
    // only the disc type and the minutes.
    const struct {
        const char* format;
        bool dualLayer;
        double duration;
        const char* refusal;
    } rows[] = {{"DVD", false, 7200, nullptr},
                {"DVD", false, 7201, "Not enough space on disc: Not enough space on the inserted disc available. For your "
                                     "disc type (DVD-5) 120 minutes are allowed."},
                {"DVD", true, 14400, nullptr},
                {"DVD", true, 14401, "(DVD-8) 240 minutes"},
                {"Blu-ray", false, 14400, nullptr},
                {"Blu-ray", false, 14401, "(Blu-ray) 240 minutes"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.format) + " " + std::to_string(row.duration));
        auto handler = drives(1, 2);
        handler->dualLayer = row.dualLayer;
        handler->singleLayer = !row.dualLayer;
        wizard(row.duration);
        chooseDisc(row.format);
        m_wizard->enterBurnerPage();
        // The burner page accepts the disc whatever the show's length; the length is compared with
        // the disc only on the title page. The order of calls follows the user's way through the
        // pages.
        ASSERT_TRUE(m_wizard->checkBurnerPage());
        EXPECT_FALSE(m_wizard->isFolderOutput());
        EXPECT_EQ(m_wizard->checkDiscTitlePage(), row.refusal == nullptr);
        if (row.refusal) {
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_NE(m_messages[0].Find(row.refusal), wxNOT_FOUND) << m_messages[0];
        } else {
            EXPECT_TRUE(m_messages.empty());
        }
    }
}

TEST_F(DiscTest, MissingDiscAndTemporarySpaceByTable) {
    constexpr uint64_t kGiB = uint64_t(1) << 30;
    // The space values lie on both sides of the need for 60 seconds. A DVD needs about 0.34 GB, so
    // 0.33 is refused and 0.35 passes. For Blu-ray 0.52 is refused and 0.53 passes. The
    // multiplication comes before the division because 33 / 100 alone would be zero in integers.
    const struct {
        const char* format;
        int status;
        bool folder;
        uint64_t space;
        bool known;
        const char* refusal;
    } rows[] = {
        {"DVD", 0, false, uint64_t(100) << 30, true, "Disc missing: Please insert an empty CD/DVD disc."},
        {"Blu-ray", 1, false, uint64_t(100) << 30, true, "Disc missing: Please insert an empty Blu-ray disc."},
        // A minute of DVD takes about a third of a gigabyte at the highest rate, a minute of Blu-ray half of one.
        {"DVD", 2, false, kGiB * 33 / 100, true, "Not enough disc space available for encoding: The production needs 0.34 GB"},
        {"DVD", 2, false, kGiB * 35 / 100, true, nullptr},
        {"Blu-ray", 2, false, kGiB * 52 / 100, true, "Not enough disc space available for encoding: The production needs 0.53 GB"},
        {"Blu-ray", 2, false, kGiB * 53 / 100, true, nullptr},
        {"DVD", 2, false, 0, false, nullptr},
        // A folder target needs no disc; the temporary space still counts.
        {"DVD", 0, true, kGiB * 35 / 100, true, nullptr},
        {"Blu-ray", 0, true, kGiB / 10, true, "Not enough disc space available for encoding: The production needs 0.53 GB"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.format) + " status " + std::to_string(row.status) + (row.folder ? " folder" : ""));
        m_tempSpace = row.space;
        m_tempSpaceKnown = row.known;
        // The handler has to be set again for folder rows, since an earlier row of this same test
        // has installed drives and SetUp runs only once per test.
        if (row.folder)
            g_app->setAnvilHandler(vesk::create<med::CAnvilDummyHandler>());
        else
            drives(1, row.status);
        wizard(60);
        chooseDisc(row.format);
        bool passed;
        if (row.folder) {
            XRCCTRL(*m_wizard->getFolderPage(), "FolderEdit", wxTextCtrl)
                ->ChangeValue(wxString::FromUTF8((m_folder / "disc").string()));
            ASSERT_TRUE(m_wizard->checkFolderPage());
            // The folder does not exist when the first folder row runs, so the folder page asks
            // whether to make it. That question is dropped here, because the check below counts
            // only what the title page says.
            m_messages.clear();
            passed = m_wizard->checkDiscTitlePage();
        } else {
            m_wizard->enterBurnerPage();
            // A missing disc is refused on the burner page and missing space on the title page.
            // The second check does not run when the first has failed, so a refused row yields one
            // message in both cases.
            passed = m_wizard->checkBurnerPage() && m_wizard->checkDiscTitlePage();
        }
        EXPECT_EQ(passed, row.refusal == nullptr);
        if (row.refusal) {
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_TRUE(m_messages[0].StartsWith(row.refusal)) << m_messages[0];
            // The remaining refused rows are those about a missing disc, whose message says
            // nothing about space. For the others the free amount is printed with two decimals,
            // for example "0.33 GB are free".
            if (row.status == 2 || row.folder) {
                // Where the space is missing, and how much is there.
                EXPECT_NE(m_messages[0].Find("\"" + g_app->getTempDir().GetPath() + "\""), wxNOT_FOUND) << m_messages[0];
                EXPECT_NE(m_messages[0].Find(wxString::FromCDouble(double(row.space) / kGiB, 2) + " GB are free"), wxNOT_FOUND)
                    << m_messages[0];
            }
        }
    }
}

TEST_F(DiscTest, DrivesSpeedsAndNoticesOfOtherDrives) {
    auto handler = drives(2, 2);
    // Set before the wizard is made: an index left over from a time with more drives. With two
    // drives it points at none of them, so the page falls back to the first.
    g_app->getSettings().lastDriveIndex = 5;
    wizard();
    chooseDisc("DVD");
    m_wizard->enterBurnerPage();
    pump();
    // Entering the burner page registers the wizard as the listener for drive changes. The notices
    // below are sent through this pointer, as the real handler would send them.
    EXPECT_EQ(handler->listener, m_wizard);
    EXPECT_EQ(combo("DriveCombo")->GetCount(), 2u);
    EXPECT_EQ(combo("DriveCombo")->GetSelection(), 0) << "a stored index beyond the drives selects the first";
    EXPECT_EQ(m_wizard->getDriveAnimationName(), "burndone.anm");
    // "automatic" alone stays disabled even with a usable disc.
    EXPECT_EQ(combo("SpeedCombo")->GetCount(), 1u);
    EXPECT_EQ(combo("SpeedCombo")->GetString(0), "automatic");
    EXPECT_FALSE(combo("SpeedCombo")->IsEnabled());
    EXPECT_EQ(m_wizard->getWriteSpeed(), -1);

    // A notice about the other drive changes nothing; one about the selected drive does.
    handler->dvd[0] = 0;
    handler->speeds = {4, 8};
    handler->listener->driveChanged(1);
    pump();
    EXPECT_EQ(m_wizard->getDriveAnimationName(), "burndone.anm");
    handler->listener->driveChanged(0);
    pump();
    EXPECT_EQ(m_wizard->getDriveAnimationName(), "insert_disc.anm");
    // "automatic" stays first and the two reported speeds follow it. Index 2 therefore stands for
    // the second speed, 8, and index 0 gives -1 as the write speed.
    EXPECT_EQ(combo("SpeedCombo")->GetCount(), 3u);
    EXPECT_EQ(combo("SpeedCombo")->GetString(1), "4.0x");
    EXPECT_FALSE(combo("SpeedCombo")->IsEnabled()) << "no usable disc";
    handler->dvd[0] = 2;
    handler->listener->driveChanged(0);
    pump();
    EXPECT_TRUE(combo("SpeedCombo")->IsEnabled());
    combo("SpeedCombo")->SetSelection(2);
    EXPECT_EQ(m_wizard->getWriteSpeed(), 8);

    // A stored index within the drives stands and is written when the page is left forward.
    g_app->getSettings().lastDriveIndex = 1;
    wizard();
    chooseDisc("DVD");
    m_wizard->enterBurnerPage();
    EXPECT_EQ(combo("DriveCombo")->GetSelection(), 1);
    // The wizard is not on the screen here, so the button's event is sent to its handler directly
    // instead of by a click. The handler records the index of the drive it was asked to open.
    XRCCTRL(*m_wizard->getBurnerPage(), "OpenDriveButton", wxButton)
        ->GetEventHandler()
        ->ProcessEvent(*std::make_unique<wxCommandEvent>(wxEVT_BUTTON, XRCID("OpenDriveButton")));
    EXPECT_EQ(handler->opened, std::vector<int>({1}));
    // Put to another value first, so that the 1 found afterwards can only come from
    // checkBurnerPage.
    g_app->getSettings().lastDriveIndex = 0;
    ASSERT_TRUE(m_wizard->checkBurnerPage());
    EXPECT_EQ(g_app->getSettings().lastDriveIndex, 1);
}

TEST_F(DiscTest, TheFolderPageChecksItsFolder) {
    wizard();
    chooseDisc("DVD");
    auto* edit = XRCCTRL(*m_wizard->getFolderPage(), "FolderEdit", wxTextCtrl);
    EXPECT_FALSE(edit->GetValue().empty()) << "the default disc folder";
    const fs::path fresh = m_folder / "new" / "disc";
    edit->ChangeValue(wxString::FromUTF8(fresh.string()));
    // Answering No must leave the disk untouched: the page stays, and neither "new" nor "disc" is
    // created.
    m_answer = wxID_NO;
    EXPECT_FALSE(m_wizard->checkFolderPage());
    EXPECT_FALSE(fs::exists(fresh));
    m_answer = wxID_YES;
    m_messages.clear();
    ASSERT_TRUE(m_wizard->checkFolderPage());
    // One question and no error. The page then makes both missing levels and writes a trial file
    // to find out whether the folder can be written, so an unwritable target shows up here and not
    // during production.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].StartsWith("Directory does not exist")) << m_messages[0];
    EXPECT_NE(m_messages[0].Find(wxString::FromUTF8(fresh.string()) + "\" does not exist. Should it be created?"), wxNOT_FOUND)
        << m_messages[0];
    EXPECT_TRUE(fs::is_directory(fresh));
    EXPECT_TRUE(fs::is_empty(fresh)) << "the trial file is gone";
    EXPECT_TRUE(m_wizard->isFolderOutput());
    EXPECT_EQ(m_wizard->getTargetFolder().GetPath(), wxString::FromUTF8(fresh.string()));
    // Folders that cannot be made or written.
    edit->ChangeValue("/proc/disc");
    m_messages.clear();
    EXPECT_FALSE(m_wizard->checkFolderPage());
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_TRUE(m_messages[1].StartsWith("Error creating directory")) << m_messages[1];
    EXPECT_NE(m_messages[1].Find("\"/proc/disc\" cannot be created."), wxNOT_FOUND) << m_messages[1];
    // /proc exists, so there is no question. The failing trial file gives the single message.
    edit->ChangeValue("/proc");
    m_messages.clear();
    EXPECT_FALSE(m_wizard->checkFolderPage());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].StartsWith("Error creating file")) << m_messages[0];
}

// A disc replaces the folders of an older disc in its target: one that holds a file of the project is refused.
TEST_F(DiscTest, AFolderWhoseDiscFoldersHoldAnInputIsRefused) {
    const fs::path target = m_folder / "target";
    for (const char* folder : {"VIDEO_TS/photos", "BDMV"}) fs::create_directories(target / folder);
    std::ofstream(target / "VIDEO_TS/photos/p.jpg") << "p";
    std::ofstream(target / "BDMV/m.mp3") << "m";
    const wxString base = wxString::FromUTF8(target.string());
    // A DVD replaces VIDEO_TS and a Blu-ray replaces BDMV. The photo therefore blocks only a DVD
    // and the song only a Blu-ray, and both kinds of input are looked at, pictures and sounds
    // alike.
    const struct {
        const char* disc;
        std::vector<wxString> pictures, sounds;
        wxString refused;
    } cases[] = {
        {"DVD", {base + "/VIDEO_TS/photos/p.jpg"}, {}, base + "/VIDEO_TS/photos/p.jpg"},
        {"DVD", {}, {base + "/BDMV/m.mp3"}, ""},
        {"Blu-ray", {}, {base + "/BDMV/m.mp3"}, base + "/BDMV/m.mp3"},
        {"Blu-ray", {base + "/VIDEO_TS/photos/p.jpg"}, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.disc) + " " + c.refused.utf8_string());
        wizard();
        med::SProductionInputs inputs;
        inputs.project = wxString::FromUTF8((m_folder / "show.flmprj").string());
        inputs.pictures = c.pictures;
        inputs.sounds = c.sounds;
        // The inputs have to be known before the folder page is checked, since that check compares
        // them with the target. The project file itself lies outside the target and plays no part
        // in the refusals.
        m_wizard->setProductionInputs(inputs);
        chooseDisc(c.disc);
        XRCCTRL(*m_wizard->getFolderPage(), "FolderEdit", wxTextCtrl)->ChangeValue(base);
        m_messages.clear();
        EXPECT_EQ(m_wizard->checkFolderPage(), c.refused.empty());
        if (c.refused.empty()) continue;
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], "File belongs to the project: The disc replaces the folder that holds \"" + c.refused +
                                     "\", a file of the project. Please choose another folder for the disc.");
    }
    // The folder page only decides. Even where it accepts the target, replacing the old disc
    // folders is left to the production, so both inputs are still there.
    EXPECT_TRUE(fs::exists(target / "VIDEO_TS/photos/p.jpg"));
    EXPECT_TRUE(fs::exists(target / "BDMV/m.mp3"));
}

TEST_F(DiscTest, TheDiscFlowByInputEndsWithItsAnswers) {
    wizard(60);
    wxUIActionSimulator simulator;
    using med::test::clickAt;
    using med::test::middleOf;
    const fs::path target = m_folder / "discs" / "holiday";
    auto* normPal = XRCCTRL(*m_wizard->getNormPage(), "NormButtonPal", wxToggleButton);
    auto* folderEdit = XRCCTRL(*m_wizard->getFolderPage(), "FolderEdit", wxTextCtrl);
    auto* titleEdit = XRCCTRL(*m_wizard->getDiscTitlePage(), "DisclabelEdit", wxTextCtrl);
    auto* menuBox = XRCCTRL(*m_wizard->getDiscTitlePage(), "AddMenuCheckbox", wxCheckBox);
    // The menu box has to start empty, because a later step clicks it once and the step after that
    // waits until it is ticked. Starting ticked, the click would clear it and the flow would never
    // reach Produce.
    g_app->getSettings().lastAddMenuState = false;
    // Goes through the wizard with simulated mouse and keys. Each step returns false until the
    // window is in the state it needs and true once it has acted, so none relies on a fixed delay.
    // runWizard blocks the test, so the steps have to run from within the wizard's own event loop.
    med::test::CStepDriver driver({
        [&] {
            if (!m_wizard->IsShownOnScreen() || m_wizard->GetCurrentPage() != m_wizard->getModePage()) return false;
            return clickAt(simulator, middleOf(m_wizard->getModePage()->FindWindow(med::CNewEncodeWizard::kBurnDisc)));
        },
        [&] {
            if (m_wizard->GetCurrentPage() != m_wizard->getFormatPage()) return false;
            auto* list = m_wizard->getFormatList();
            for (long i = 0; i < list->GetItemCount(); ++i)
                if (list->GetItemText(i) == "DVD") {
                    // The item's rectangle is relative to the list, while the simulator clicks at
                    // screen coordinates, hence the conversion before the click on its middle.
                    wxRect r;
                    list->GetItemRect(i, r);
                    return clickAt(simulator, list->ClientToScreen(r.GetPosition() + wxPoint(r.width / 2, r.height / 2)));
                }
            return false;
        },
        [&] {
            auto format = m_wizard->getFormatList()->getCurrentFormat();
            // The profile list fills some time after the format was chosen. Next is pressed only
            // once a profile is selected.
            if (!format || format->getText() != "DVD" || !m_wizard->getProfileList()->getSelectedProfile()) return false;
            return clickAt(simulator, middleOf(m_wizard->getNextButton()));
        },
        [&] { return m_wizard->GetCurrentPage() == m_wizard->getNormPage() && clickAt(simulator, middleOf(normPal)); },
        [&] { return normPal->GetValue() && clickAt(simulator, middleOf(m_wizard->getNextButton())); },
        [&] { return m_wizard->GetCurrentPage() == m_wizard->getFolderPage() && clickAt(simulator, middleOf(folderEdit)); },
        [&] {
            // Simulated keys go to the control that has the focus. Typing before the click has
            // taken effect would send the path somewhere else.
            if (!folderEdit->HasFocus()) return false;
            folderEdit->SelectAll();
            simulator.Text(target.string().c_str());
            return true;
        },
        [&] {
            return folderEdit->GetValue() == wxString::FromUTF8(target.string()) &&
                   clickAt(simulator, middleOf(m_wizard->getNextButton()));
        },
        [&] { return m_wizard->GetCurrentPage() == m_wizard->getDiscTitlePage() && clickAt(simulator, middleOf(titleEdit)); },
        [&] {
            if (!titleEdit->HasFocus()) return false;
            titleEdit->SelectAll();
            simulator.Text("Holiday");
            return true;
        },
        [&] { return titleEdit->GetValue() == "Holiday" && clickAt(simulator, middleOf(menuBox)); },
        [&] {
            // Waits for two things: the click on the box has arrived, and the button of this last
            // page reads Produce instead of Next.
            return menuBox->GetValue() && m_wizard->getNextButton()->GetLabel() == "&Produce" &&
                   clickAt(simulator, middleOf(m_wizard->getNextButton()));
        },
    });
    ASSERT_TRUE(m_wizard->runWizard()) << "driver stopped at step " << driver.done();
    // The only message is the question about the missing folder, which m_answer confirms with Yes.
    // The answers are read after the wizard has ended, as the caller that starts the production
    // reads them.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].StartsWith("Directory does not exist"));
    EXPECT_TRUE(m_wizard->isDvd());
    EXPECT_FALSE(m_wizard->isBluray());
    EXPECT_TRUE(m_wizard->isFolderOutput());
    EXPECT_TRUE(m_wizard->isPal());
    EXPECT_TRUE(m_wizard->hasMenu());
    EXPECT_EQ(m_wizard->getTargetFolder().GetPath(), wxString::FromUTF8(target.string()));
    EXPECT_EQ(m_wizard->getDiscLabel(), "Holiday");
    EXPECT_TRUE(fs::is_directory(target));
}

// ---- the production dialog

TEST_F(DiscTest, PictureBlocksFollowTheStrideAndRefuseWhatTheyCannotHold) {
    const uint8_t rows[2][8] = {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}};
    // The event copies the picture when it is made, since the creator's buffer is not its own.
    // Here a row is 8 bytes long and the stride is 8, so the two rows lie in the block as they lie
    // in memory.
    CMoviediscEncodeStatusDialog::CMoviediscImageEvent down(&rows[0][0], 8, 2);
    EXPECT_EQ(down.getBlock(), std::vector<uint8_t>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    // Bottom-up data: the pointer is at the last row in memory and the stride walks back.
    CMoviediscEncodeStatusDialog::CMoviediscImageEvent up(&rows[1][0], -8, 2);
    EXPECT_EQ(up.getBlock(), std::vector<uint8_t>({9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(up.getRowLength(), 8);
    // wx may clone an event in order to queue it. The copy must carry the same block, or the
    // window would receive a picture without pixels.
    std::unique_ptr<wxEvent> copy(up.Clone());
    EXPECT_EQ(static_cast<CMoviediscEncodeStatusDialog::CMoviediscImageEvent&>(*copy).getBlock(), up.getBlock());
    // Sizes that would copy nothing or read far outside the 16 bytes given here. INT32_MIN has no
    // positive counterpart in 32 bits, so it cannot be turned into a row length by negating it. A
    // refused event has an empty block and zero rows, which the receiver can test for.
    const struct {
        int32_t stride, rows;
    } refused[] = {{0, 2}, {8, 0}, {8, -1}, {8, 16385}, {65540, 1}, {INT32_MIN, 1}};
    for (const auto& row : refused) {
        CMoviediscEncodeStatusDialog::CMoviediscImageEvent event(&rows[0][0], row.stride, row.rows);
        EXPECT_TRUE(event.getBlock().empty()) << row.stride << " " << row.rows;
        EXPECT_EQ(event.getRows(), 0);
    }
}

TEST_F(DiscTest, ProgressTimeLeftAndFinalPhaseReports) {
    dialog();
    auto listener = bridge();
    m_dialog->switchStage(CMoviediscEncodeStatusDialog::kPreparing);
    // DVD: the encoding fills 95 percent of the bar, no time left in the first minute.
    listener->onEncodeProgress(1.0, 600);
    pump();
    EXPECT_EQ(bar(), 950);
    EXPECT_EQ(label("ProgressLabel"), "95%");
    EXPECT_EQ(label("TimeRemainingLabel"), "");
    // Calls the timer by hand instead of waiting for the first minute. From here on an estimate is
    // shown.
    m_dialog->getMinuteTimer().Notify();
    // Minutes are rounded down: 600 seconds are ten minutes, and 119 seconds are still one. Below
    // 60 seconds no number is given.
    const struct {
        double remaining;
        const char* text;
    } times[] = {{600, "10 minutes remaining"}, {119, "one minute remaining"}, {59, "less than a minute"}};
    for (const auto& row : times) {
        listener->onEncodeProgress(0.5, row.remaining);
        pump();
        EXPECT_EQ(label("TimeRemainingLabel"), row.text);
    }
    EXPECT_EQ(bar(), 475);
    // The final phase: no time left any more, and only every fifth report moves the bar.
    listener->onFinalPhaseStart();
    EXPECT_FALSE(m_dialog->isShowRemainingTime());
    // Reports 1 to 4 leave the bar at 475. The fifth carries 0.5 and sets it to 950 + 50 * 0.5 =
    // 975, reports 6 to 9 change nothing, and the tenth carries 1.0 and sets 1000.
    for (int i = 1; i <= 10; ++i) {
        listener->onFinalPhaseProgress(vesk::String("mux"), 0, 0, 0.1 * i);
        pump(5);
        EXPECT_EQ(bar(), i < 5 ? 475 : (i < 10 ? 975 : 1000)) << "report " << i;
    }
    EXPECT_EQ(label("TimeRemainingLabel"), "");
    EXPECT_EQ(m_dialog->getStageAnimation(), "mux.anm") << "the final phase backdates the last picture";
    // The animation has moved on to muxing while the text still belongs to the stage set at the
    // start. Picture and text are changed separately here.
    EXPECT_EQ(label("MessageLabel"), "preparing");

    // Blu-ray progress is shown unscaled.
    m_dialog->Destroy();
    dialog();
    // The same report of 1.0 that gave 950 for a DVD fills the bar to 1000 here. It comes from a
    // creator because startProduction is what tells the dialog that the disc is a Blu-ray.
    auto hd = vesk::create<CScriptedCreator>([](brm::filesystem::IDiscCreatorListener* l, const std::string&) {
        l->onEncodeProgress(1.0, 5);
    });
    m_dialog->setCreatorMaker([&](bool) { return hd; });
    m_dialog->startProduction(wxFileName::DirName(wxString::FromUTF8(m_folder.string())),
                              wxFileName::DirName(wxString::FromUTF8(m_folder.string())), nullptr, 1, true);
    // Read without pumping first: startProduction returns only after the creator's report has
    // reached the bar.
    EXPECT_EQ(bar(), 1000);
}

TEST_F(DiscTest, PicturesShowInTheMonitorAndStopAfterThirteenSeconds) {
    // The dialog's clock stands still unless the test moves it, so the thirteen seconds can be
    // checked to the millisecond without waiting.
    uint32_t now = 50000;
    graphics::animation::setTickSource([&] { return now; });
    dialog();
    auto listener = bridge();
    m_dialog->switchStage(CMoviediscEncodeStatusDialog::kPreparing);
    std::vector<uint8_t> red(64 * 48 * 4);
    // The bytes of a pixel are blue, green, red and a fourth one, as the checks below confirm: the
    // shown picture has red 250 and blue 10. Swapped channels would be noticed because the values
    // differ.
    for (size_t i = 0; i < red.size(); i += 4) red[i] = 10, red[i + 1] = 20, red[i + 2] = 250, red[i + 3] = 255;
    // The id decides whether a picture is shown: "menu0" is ignored and "movie1" is taken. The
    // last argument is the length of a row in bytes, 64 * 4 = 256.
    listener->onPreviewImage(vesk::String("menu0"), 0, 64, 48, red.data(), 64 * 4);
    pump();
    EXPECT_FALSE(m_dialog->getShownPicture().IsOk()) << "only the movie's pictures are shown";
    listener->onEncodeProgress(0.1, -1);
    // Twenty seconds are well past the limit. Without a movie picture there is nothing to count
    // from, so the stage must not change to muxing.
    now += 20000;
    listener->onEncodeProgress(0.1, -1);
    pump();
    EXPECT_EQ(m_dialog->getStageAnimation(), "preparing.anm") << "without a picture the stage stays";

    listener->onPreviewImage(vesk::String("movie1"), 0, 64, 48, red.data(), 64 * 4);
    pump();
    const wxImage& shown = m_dialog->getShownPicture();
    ASSERT_TRUE(shown.IsOk());
    wxImage monitor(wxString::FromUTF8(std::string(MED_BIN_DIR) + "/skins/default/monitor.png"));
    ASSERT_TRUE(monitor.IsOk());
    EXPECT_EQ(shown.GetSize(), monitor.GetSize());
    // Inside the screen the picture, outside it the monitor.
    EXPECT_EQ(shown.GetRed(81 + 175, 106 + 125), 250);
    EXPECT_EQ(shown.GetBlue(81 + 175, 106 + 125), 10);
    EXPECT_EQ(shown.GetRed(5, 5), monitor.GetRed(5, 5));
    // The picture starts at column 81 and is 349 wide, so column 429 is its last and column 430
    // belongs to the monitor again.
    EXPECT_EQ(shown.GetRed(81 + 349, 106 + 125), monitor.GetRed(81 + 349, 106 + 125)) << "349 wide, no more";

    // The limit is inclusive: at 12999 milliseconds after the last picture the stage stays, and at
    // 13000 it becomes muxing. The clock is looked at when a progress report arrives, so moving it
    // alone would change nothing.
    now += 12999;
    listener->onEncodeProgress(0.2, -1);
    pump();
    EXPECT_NE(m_dialog->getStageAnimation(), "mux.anm");
    now += 1;
    listener->onEncodeProgress(0.2, -1);
    pump();
    EXPECT_EQ(m_dialog->getStageAnimation(), "mux.anm");
}

// The worker queues a picture, then the final phase begins before the window has handled it.
TEST_F(DiscTest, APictureQueuedBeforeTheFinalPhaseDoesNotHoldBackTheMuxingStage) {
    uint32_t now = 50000;
    graphics::animation::setTickSource([&] { return now; });
    dialog();
    auto listener = bridge();
    m_dialog->switchStage(CMoviediscEncodeStatusDialog::kPreparing);
    std::vector<uint8_t> red(64 * 48 * 4, 200);
    listener->onPreviewImage(vesk::String("movie1"), 0, 64, 48, red.data(), 64 * 4);
    listener->onFinalPhaseStart();
    // Five reports, because the dialog acts only on every fifth one of the final phase. The
    // picture is still waiting in the queue at this point and is handled first in the pump below.
    // If it restarted the thirteen seconds, the stage would stay, as the clock does not move in
    // this test.
    for (int i = 1; i <= 5; ++i) listener->onFinalPhaseProgress(vesk::String("mux"), 0, 0, 0.1 * i);
    pump();
    EXPECT_EQ(m_dialog->getStageAnimation(), "mux.anm");
}

TEST_F(DiscTest, RunsEndInTheirStagesAndLeaveNoTemporaryFolder) {
    const fs::path destination = m_folder / "disc";
    // Each script plays the creator in the worker thread. A normal return is not enough for
    // success: in the second row the creator ends without an error but leaves no folder, and the
    // run fails with the general text and no error box. Exceptions of the two kinds end in a box,
    // with their own text or a fixed one.
    const struct {
        const char* name;
        std::function<void(brm::filesystem::IDiscCreatorListener*, const std::string&)> script;
        bool freeSpaceKnown;
        bool result;
        const char* message;
        const char* error;
    } rows[] = {
        {"success",
         [](brm::filesystem::IDiscCreatorListener* l, const std::string& path) {
             l->onStatusChanged(vesk::String("x"), 0, 0);
             fs::create_directories(fs::path(path) / "VIDEO_TS");
         },
         true, true, "The disc folder is ready", nullptr},
        {"no destination", [](brm::filesystem::IDiscCreatorListener*, const std::string&) {}, false, false,
         "The disc folder could not be made", nullptr},
        {"creator error",
         [](brm::filesystem::IDiscCreatorListener*, const std::string&) {
             throw brm::filesystem::CError(vesk::String("dvdauthor: no space left"), vesk::String("Moviediscerror"));
         },
         true, false, "The disc folder could not be made", "dvdauthor: no space left"},
        {"foreign exception",
         [](brm::filesystem::IDiscCreatorListener*, const std::string&) { throw std::runtime_error("boom"); }, true,
         false, "The disc folder could not be made", "unknown error in encoding thread"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A folder left by the success row would make the next one look like a success as well.
        fs::remove_all(destination);
        if (m_dialog) m_dialog->Destroy();
        dialog();
        auto creator = vesk::create<CScriptedCreator>(row.script);
        m_dialog->setCreatorMaker([&](bool bluray) {
            EXPECT_FALSE(bluray);
            return creator;
        });
        m_dialog->setFreeSpaceReader([&](const wxString&, uint64_t& free) {
            free = 12345;
            return row.freeSpaceKnown;
        });
        wxString shown;
        m_dialog->setErrorPresenter([&](const wxString& text) { shown = text; });
        bool closed = false;
        // The run ends in a closing state in which the user presses Close. The hook presses it for
        // them, and by being called it also tells that this state was reached.
        m_dialog->setCloseStateHook([&] {
            closed = true;
            wxCommandEvent click(wxEVT_BUTTON, XRCID("AbortButton"));
            m_dialog->onAbortButton(click);
        });
        auto content = vesk::create<dm::CContent>();
        const bool result = m_dialog->run(wxFileName::DirName(wxString::FromUTF8(destination.string())), content.get(), false);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(label("MessageLabel"), row.message);
        // If the free space cannot be read, the creator is told 100 GiB instead of zero, which
        // would look like a full disk.
        EXPECT_EQ(creator->freeSpace, row.freeSpaceKnown ? 12345u : uint64_t(100) << 30);
        EXPECT_TRUE(creator->listsGiven);
        EXPECT_EQ(creator->contentGiven, content.get());
        EXPECT_EQ(creator->destinationUri.back(), '/');
        // The dialog still knows the path of its work folder after removing it. The empty check
        // comes first, since an empty path would not exist either and the next check would prove
        // nothing.
        EXPECT_FALSE(m_dialog->getLastTempFolder().GetPath().empty());
        EXPECT_FALSE(fs::exists(m_dialog->getLastTempFolder().GetPath().utf8_string())) << "the work folder is gone";
        if (row.error) {
            EXPECT_NE(shown.Find(row.error), wxNOT_FOUND) << shown;
            EXPECT_FALSE(closed) << "an error ends with its message, not the close state";
        } else {
            EXPECT_TRUE(shown.empty()) << shown;
            EXPECT_TRUE(closed);
            EXPECT_EQ(label("ProgressLabel"), "");
            EXPECT_EQ(XRCCTRL(*m_dialog, "AbortButton", wxButton)->GetLabel(), "&Close");
        }
    }
}

TEST_F(DiscTest, AbortAsksAndNoChangesNothing) {
    dialog();
    // Written in the worker thread and read by the test in the window's thread, hence atomic.
    std::atomic<bool> sawAbort{false};
    auto creator = vesk::create<CScriptedCreator>([&](brm::filesystem::IDiscCreatorListener* l, const std::string& path) {
        l->onStatusChanged(vesk::String("x"), 0, 0);
        // Works until it is told to stop, as a creator does between its steps.
        for (int i = 0; i < 3000 && !l->isAborted(); ++i) {
            l->onEncodeProgress(0.01, 100);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        sawAbort = l->isAborted();
        // The folder is made on purpose: an aborted run must return false even though a
        // destination exists.
        fs::create_directories(path);
        throw brm::filesystem::CError(vesk::String("stopped"));
    });
    m_dialog->setCreatorMaker([&](bool) { return creator; });
    std::vector<wxString> questions;
    int answers = 0;
    // No to the first question and Yes to every later one. The texts are kept so that their number
    // can be checked.
    m_dialog->setQuestionPresenter([&](const wxString& caption, const wxString& text) {
        questions.push_back(caption + ": " + text);
        return ++answers == 1 ? wxID_NO : wxID_YES;
    });
    bool abortedAfterNo = true;
    auto* button = XRCCTRL(*m_dialog, "AbortButton", wxButton);
    med::test::CStepDriver driver({
        [&] { return m_dialog->IsShown(); },
        [&] {
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            m_dialog->onAbortButton(click);
            // After No the dialog must be as before, so that the user can ask again: not aborted,
            // and the button still enabled.
            abortedAfterNo = m_dialog->isAborted() || !button->IsEnabled();
            return true;
        },
        [&] {
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            m_dialog->onAbortButton(click);
            return true;
        },
    });
    bool closed = false;
    m_dialog->setCloseStateHook([&] {
        closed = true;
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        // The third press of the same button. In the closing state it closes without asking, which
        // is why only two questions are expected in the end.
        m_dialog->onAbortButton(click);
    });
    wxString shown;
    m_dialog->setErrorPresenter([&](const wxString& text) { shown = text; });
    auto content = vesk::create<dm::CContent>();
    const bool result = m_dialog->run(wxFileName::DirName(wxString::FromUTF8((m_folder / "disc").string())), content.get(), false);
    EXPECT_FALSE(result);
    EXPECT_FALSE(abortedAfterNo) << "No changes nothing";
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0], "Abort process: Do you really want to abort the process?");
    EXPECT_TRUE(sawAbort);
    EXPECT_TRUE(m_dialog->isAborted());
    EXPECT_EQ(label("MessageLabel"), "process aborted");
    EXPECT_EQ(m_dialog->getStageAnimation(), "burnfailed.anm");
    EXPECT_TRUE(shown.empty()) << "the worker's error after an abort is not shown: " << shown;
    EXPECT_TRUE(closed);
    EXPECT_FALSE(fs::exists(m_dialog->getLastTempFolder().GetPath().utf8_string()));
}

TEST_F(DiscTest, ASixtySecondPalMenuDiscThatLsdvdReads) {
    for (const char* tool : {"dvdauthor", "lsdvd", "ffmpeg"})
        if (std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) != 0)
            GTEST_SKIP() << tool << " missing";
    // The same minute of picture and tone is both shows of the movie. The length is checked
    // against lsdvd's answer below, so 60 here and there belong together.
    const std::string show = pictureAndToneShow("1024x576", 60);
    const fs::path work = m_folder / "menuwork";
    fs::create_directories(work);
    auto producer = vesk::create<med::CMenuContentProducer>(true, false, false, true, show, show,
                                                            wxFileName::DirName(wxString::FromUTF8(work.string())),
                                                            "Holiday", menuTheme());
    vesk::P<dm::CContent> content = producer->produce();
    const fs::path destination = m_folder / "Holiday";
    fs::create_directories(destination);
    dialog();
    int highest = 0;
    bool finalPhase = false, pictureSeen = false, beyond95 = false;
    // Looks at the dialog while the worker runs: the GUI thread stays in its wait loop.
    wxTimer watcher;
    // The dialog handles window events while the worker encodes, so this timer runs in between and
    // can look at the bar and the picture without a lock.
    watcher.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        highest = std::max(highest, bar());
        // A short muxing stage can begin and end between two looks: the finished disc's stage is past it too.
        const wxString stage = m_dialog->getStageAnimation();
        if (stage == "mux.anm" || stage == "burndone.anm") finalPhase = true;
        // finalPhase is brought up to date first. A look that finds both the new stage and a bar
        // above 950 is therefore not counted as passing 95 percent too early.
        if (!finalPhase && bar() > 950) beyond95 = true;
        if (m_dialog->getShownPicture().IsOk()) pictureSeen = true;
    });
    watcher.Start(50);
    wxString shown;
    m_dialog->setErrorPresenter([&](const wxString& text) { shown = text; });
    m_dialog->setCloseStateHook([&] {
        wxCommandEvent click(wxEVT_BUTTON, XRCID("AbortButton"));
        m_dialog->onAbortButton(click);
    });
    const bool result = m_dialog->run(wxFileName::DirName(wxString::FromUTF8(destination.string())), content.get(), false);
    watcher.Stop();
    ASSERT_TRUE(result) << shown;
    EXPECT_EQ(label("MessageLabel"), "The disc folder is ready");
    EXPECT_EQ(bar(), 1000);
    EXPECT_TRUE(pictureSeen) << "the movie's pictures were shown in the monitor";
    EXPECT_FALSE(beyond95) << "the bar passed 95 percent before the final phase";
    EXPECT_FALSE(fs::exists(m_dialog->getLastTempFolder().GetPath().utf8_string()));
    // A DVD player's view of the result, independent of the code that wrote it. A length of
    // 00:01:00.000 becomes 0 * 3600 + 1 * 60 + 0 = 60 seconds, and the tenth of a second covers
    // the rounding to whole frames.
    const std::string listing = commandOutput("lsdvd -x '" + destination.string() + "' 2>/dev/null");
    std::smatch length;
    ASSERT_TRUE(std::regex_search(listing, length, std::regex(R"(Title: 01, Length: (\d+):(\d+):(\d+\.\d+))"))) << listing;
    const double seconds = std::stoi(length[1]) * 3600 + std::stoi(length[2]) * 60 + std::stod(length[3]);
    EXPECT_NEAR(seconds, 60, 0.1);
    // The disc has one movie, and the menu must not appear as a title of its own.
    EXPECT_EQ(listing.find("Title: 02"), std::string::npos) << listing;
}

TEST_F(DiscTest, ABlurayFolderThroughTheDialog) {
    const std::string bdj = std::string(MED_BIN_DIR) + "/bdj/00000.jar";
    REQUIRE_BDJ_MENU(bdj);
    for (const char* tool : {"bd_info", "ffmpeg"})
        if (std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) != 0)
            GTEST_SKIP() << tool << " missing";
    const std::string show = pictureAndToneShow("1280x720", 4);
    // The arguments choose PAL, Blu-ray, 720 lines and 16:9. Four seconds are enough, since only
    // the disc's structure is checked and not its length.
    auto producer = vesk::create<med::CNoMenuContentProducer>(true, true, true, true, show, show);
    vesk::P<dm::CContent> content = producer->produce();
    const fs::path destination = m_folder / "HolidayBD";
    fs::create_directories(destination);
    dialog();
    wxString shown;
    m_dialog->setErrorPresenter([&](const wxString& text) { shown = text; });
    m_dialog->setCloseStateHook([&] {
        wxCommandEvent click(wxEVT_BUTTON, XRCID("AbortButton"));
        m_dialog->onAbortButton(click);
    });
    const bool result = m_dialog->run(wxFileName::DirName(wxString::FromUTF8(destination.string())), content.get(), true);
    ASSERT_TRUE(result) << shown;
    EXPECT_EQ(label("MessageLabel"), "The disc folder is ready");
    EXPECT_TRUE(fs::exists(destination / "BDMV" / "index.bdmv"));
    // Run through the real creator here, so this also covers work files written by the encoder and
    // not just an empty folder.
    EXPECT_FALSE(fs::exists(m_dialog->getLastTempFolder().GetPath().utf8_string()));
    const std::string info = commandOutput("bd_info '" + destination.string() + "' 2>&1");
    EXPECT_NE(info.find("BluRay detected     : yes"), std::string::npos) << info;
    // One movie without a menu gives one HDMV title.
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(HDMV titles\s*: 1)"))) << info;
}

// The dialog's run into a folder, answering the closing state itself; the error shown, if any.
struct SDialogRun {
    bool result = false;
    wxString shown;
};

SDialogRun runInto(CMoviediscEncodeStatusDialog& dialog, const fs::path& destination, dm::CContent* content,
                   bool bluray) {
    // The two handlers below refer to this local result and to the dialog. They are valid only for
    // the run started here, and another run needs handlers of its own, which the next call sets.
    SDialogRun run;
    dialog.setErrorPresenter([&](const wxString& text) { run.shown = text; });
    dialog.setCloseStateHook([&] {
        wxCommandEvent click(wxEVT_BUTTON, XRCID("AbortButton"));
        dialog.onAbortButton(click);
    });
    run.result = dialog.run(wxFileName::DirName(wxString::FromUTF8(destination.string())), content, bluray);
    return run;
}

bool haveTools(std::initializer_list<const char*> tools, std::string& missing) {
    // Stops at the first tool the shell cannot find and names it for the skip message. When all
    // are there, the string is left as it was.
    for (const char* tool : tools)
        if (std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) != 0) {
            missing = tool;
            return false;
        }
    return true;
}

// The processes of that name this process's slaves started (their first argument is the parent's id).
std::vector<pid_t> childrenNamed(pid_t parent, const std::string& wanted) {
    std::vector<pid_t> found;
    // The calls take an error code because processes end while /proc is being read. A failing step
    // ends the loop instead of throwing.
    std::error_code ec;
    for (auto it = fs::directory_iterator("/proc", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string cmdline = vesk::test::procFileText(it->path() / "cmdline");
        // In /proc the arguments are separated by zero bytes. An entry without one has no first
        // argument to compare and is passed over, as is a program of another name.
        const size_t first = cmdline.find('\0');
        if (first == std::string::npos || fs::path(cmdline.substr(0, first)).filename() != wanted) continue;
        // The closing zero byte is part of what is compared. Without it, parent 123 would also
        // match an argument that begins with 1234.
        const std::string parentArgument = std::to_string(parent) + '\0';
        if (cmdline.compare(first + 1, parentArgument.size(), parentArgument) == 0)
            found.push_back(pid_t(std::atol(it->path().filename().c_str())));
    }
    return found;
}

// A Blu-ray whose encoder, or a slave of the encoder, dies while it works: the box names the disc folder that
// could not be written, in the user's words, above what the encoder said.
TEST_F(DiscTest, ABlurayWhoseEncoderDiesNamesTheFolderItCouldNotWrite) {
    REQUIRE_BDJ_MENU(std::string(MED_BIN_DIR) + "/bdj/00000.jar");
    // Thirty seconds of material keep the encoder busy long enough for the watcher to find it and
    // stop it in the middle of its work.
    const std::string show = pictureAndToneShow("1280x720", 30);
    for (const bool writer : {false, true}) {
        SCOPED_TRACE(writer ? "a slave of the encoder killed" : "the encoder killed");
        auto producer = vesk::create<med::CNoMenuContentProducer>(true, true, true, true, show, show);
        vesk::P<dm::CContent> content = producer->produce();
        const fs::path destination = m_folder / (writer ? "WriterBD" : "EncoderBD");
        fs::create_directories(destination);
        dialog();
        pid_t killed = 0;
        wxTimer watcher;
        watcher.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            // One kill per run. The timer keeps firing afterwards and must not hit another
            // process.
            if (killed) return;
            for (const pid_t encoder : childrenNamed(::getpid(), "mge_slv_kmf2")) {
                const std::vector<pid_t> slaves = childrenNamed(encoder, "kmf2_slave");
                // The encoder is left alone until it has a slave, also in the run that kills the
                // encoder itself. Its death then falls into its work and not into its start.
                if (slaves.empty()) continue;
                killed = writer ? slaves.front() : encoder;
                ::kill(killed, SIGKILL);
                return;
            }
        });
        watcher.Start(20);
        const SDialogRun run = runInto(*m_dialog, destination, content.get(), true);
        watcher.Stop();
        // Without a kill the run would end normally, and the checks below would fail with a
        // misleading reason.
        ASSERT_GT(killed, 0) << "no encoder was seen";
        EXPECT_FALSE(run.result);
        const wxString folder = wxString::FromUTF8(destination.string());
        // Both deaths lead to the same sentence: the user learns which folder is affected, and the
        // technical report follows below it.
        const wxString sentence = "The disc could not be created: the disc folder \"" + folder +
                                  "\" could not be written.\n\nWhat the encoder reported:\n";
        EXPECT_TRUE(run.shown.StartsWith(sentence)) << run.shown;
        EXPECT_NE(run.shown.Find("mge_slv"), wxNOT_FOUND) << run.shown;
        EXPECT_EQ(label("MessageLabel"), "The disc folder could not be made");
    }
}

// A slave's failure raised in the creator's thread, as the dialog shows it: the file it could not read, or the
// disc folder for anything written; other errors keep their own text.
TEST_F(DiscTest, ASlavesFailureNamesTheFileItReadOrTheDiscFolder) {
    // The space in the name shows that the folder appears as the user knows it, not as an escaped
    // address.
    const fs::path destination = m_folder / "Holiday BD";
    const wxString folder = wxString::FromUTF8(destination.string());
    const std::string report = "CKMFPluginBoxed::checkForSlaveError: Error in kmf2_slave:\n\nended by signal 9";
    // Builds the error as a slave's failure reaches the creator: the report, whether the slave was
    // writing, and the address of the file it worked on. The dialog chooses its sentence from the
    // last two.
    auto kmf2Error = [&](bool writing, const std::string& uri) {
        kmf2::common::CKMFError error{vesk::String::fromStdString(report)};
        error.setSlaveFile({writing, uri});
        return error;
    };
    const wxString written =
        "The disc could not be created: the disc folder \"" + folder + "\" could not be written.\n\nWhat the encoder reported:\n";
    // For reading, the file is named, with "clip%20one.mp4" turned back into "clip one.mp4". For
    // writing, the temporary stream's path is of no use to the user, so the disc folder is named.
    // An encoder error that names no file counts as writing. If its text carries the line made by
    // slaveFileLine, the file in that line is named instead. An ordinary error is shown after the
    // common opening.
    const struct {
        const char* name;
        std::function<void()> raise;
        wxString shown;
    } cases[] = {
        {"a clip's slave", [&] { throw kmf2Error(false, "file:///home/u/Videos/clip%20one.mp4"); },
         "The disc could not be created: the file \"/home/u/Videos/clip one.mp4\" could not be read.\n\nWhat the "
         "decoder reported:\n" + wxString::FromUTF8(report)},
        {"a stream's writer", [&] { throw kmf2Error(true, "file:///tmp/enc/video0.ts"); }, written + wxString::FromUTF8(report)},
        {"the encoder's slave", [] { throw mge::slv::CSlvError(vesk::String(u"Error in mge_slv:\n\nkilled")); },
         written + "Error in mge_slv:\n\nkilled"},
        {"a song's slave behind the encoder's",
         [&] {
             throw mge::slv::CSlvError(vesk::String::fromStdString(
                 "Error in mge_slv:\n\n" + report + "\n" + kmf2::common::slaveFileLine({false, "file:///m/a.wav"})));
         },
         "The disc could not be created: the file \"/m/a.wav\" could not be read."},
        {"another error", [] { throw vesk::CError(vesk::String(u"no encoder for the menu")); },
         "The disc could not be created: no encoder for the menu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(destination);
        if (m_dialog) m_dialog->Destroy();
        dialog();
        auto creator = vesk::create<CScriptedCreator>(
            [&](brm::filesystem::IDiscCreatorListener*, const std::string&) { c.raise(); });
        m_dialog->setCreatorMaker([&](bool) { return creator; });
        auto content = vesk::create<dm::CContent>();
        const SDialogRun run = runInto(*m_dialog, destination, content.get(), true);
        EXPECT_FALSE(run.result);
        // Compares only the beginning, so the row for the song can leave out the report that
        // follows its sentence.
        EXPECT_TRUE(run.shown.StartsWith(c.shown)) << run.shown;
    }
}

// Two movies of 20 s with chapter marks, played one after the other: no menu, so no BD-J title.
TEST_F(DiscTest, APlayAllBlurayOfTwoMoviesWithChaptersThroughTheDialog) {
    std::string missing;
    REQUIRE_BDJ_MENU(std::string(MED_BIN_DIR) + "/bdj/00000.jar");
    if (!haveTools({"bd_info", "bd_list_titles", "ffmpeg"}, missing)) GTEST_SKIP() << missing << " missing";
    const std::string show = pictureAndToneShow("1920x1080", 20);
    vesk::P<dm::CContent> content;
    for (const char* id : {"first", "second"}) {
        vesk::P<dm::CContent> one = vesk::create<med::CNoMenuContentProducer>(true, true, false, true, show, show)->produce();
        ASSERT_EQ(one->getInfiles()->getCount(), 1);
        vesk::P<dm::CInfile> movie = one->getInfiles()->get(0);
        // Each producer gives its movie the id "slideshow". The two must differ before they go
        // into one document.
        movie->setId(vesk::String(id));
        // These marks are set on the infile itself and include the one at 0, unlike the starts
        // handed to setChapters, which leaves it out.
        for (double chapter : {0.0, 5.0, 12.5}) movie->addChapter(chapter);
        if (!content)
            content = one;
        else
            content->getInfiles()->add(movie);
    }
    ASSERT_EQ(content->getDisplaySettings()->getHeight(), 1080);
    const fs::path destination = m_folder / "TwoMovies";
    fs::create_directories(destination);
    const SDialogRun run = runInto(dialog(), destination, content.get(), true);
    ASSERT_TRUE(run.result) << run.shown;
    EXPECT_EQ(label("MessageLabel"), "The disc folder is ready");
    EXPECT_FALSE(fs::exists(m_dialog->getLastTempFolder().GetPath().utf8_string()));
    // Only the two trees: no staging folder stays behind.
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(destination)) entries.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"BDMV", "CERTIFICATE"}));

    const std::string info = commandOutput("bd_info '" + destination.string() + "' 2>&1");
    // Without a menu, each movie is an HDMV title and the disc needs no Java title. First Play has
    // to exist so that a player starts the movies by itself.
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(First Play supported\s*: yes)"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(HDMV titles\s*: 2)"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(BD-J titles\s*: 0)"))) << info;
    const std::string titles = commandOutput("bd_list_titles -a '" + destination.string() + "' 2>&1");
    for (const char* playlist : {"00000.mpls", "00001.mpls"})
        EXPECT_TRUE(std::regex_search(titles, std::regex(std::string("duration: 00:00:20 [^\n]*playlist: ") + playlist)))
            << playlist << "\n" << titles;
#ifdef MED_HAVE_LIBBLURAY
    BLURAY* disc = bd_open(destination.c_str(), nullptr);
    ASSERT_NE(disc, nullptr);
    for (uint32_t playlist : {0u, 1u}) {
        BLURAY_TITLE_INFO* title = bd_get_playlist_info(disc, playlist, 0);
        ASSERT_NE(title, nullptr) << playlist;
        std::vector<double> starts;
        // libbluray gives times in ticks of 1/90000 second, so the mark at 12.5 seconds is
        // 1125000. The whole numbers of ticks make the exact comparison below possible.
        for (uint32_t i = 0; i < title->chapter_count; ++i) starts.push_back(double(title->chapters[i].start) / 90000.0);
        // The starts have been copied, so the title can be released before an assertion has the
        // chance to leave the test.
        bd_free_title_info(title);
        // libbluray counts the end mark as a chapter of its own.
        ASSERT_GE(starts.size(), 3u) << playlist;
        EXPECT_DOUBLE_EQ(starts[0], 0);
        EXPECT_DOUBLE_EQ(starts[1], 5);
        EXPECT_DOUBLE_EQ(starts[2], 12.5);
    }
    bd_close(disc);
#endif
}

// The simple menu on a 720p disc: the menu runs as a BD-J title, its application signed by the disc's root.
// The installed default menu theme over a show the editor's writer describes, on DVD and Blu-ray: the
// menu's buttons wear the theme's art, the movie button shows the show's first picture, the title is
// light on the page.
TEST_F(DiscTest, DiscsWithTheDefaultMenuShowTheThemesButtonsWithTheirCaptions) {
    std::string missing;
    if (!haveTools({"dvdauthor", "lsdvd", "ffmpeg", "bd_info"}, missing)) GTEST_SKIP() << missing << " missing";
    ASSERT_TRUE(g_app->getSimpleMenuTheme().FileExists()) << "the build installs the menu theme";
    const fs::path picture = m_folder / "wiese.png";
    wxImage green(1024, 576);
    // A plain green that occurs neither in the theme's blue faces nor in its light title. Counting
    // it later tells how much of the menu shows this picture: 200 is more than 100 above the red
    // and more than 80 above the blue.
    green.SetRGB(wxRect(0, 0, 1024, 576), 40, 200, 80);
    ASSERT_TRUE(green.SaveFile(wxString::FromUTF8(picture.string()), wxBITMAP_TYPE_PNG));
    const std::string tone = (m_folder / "tone.wav").string();
    ASSERT_EQ(std::system(("ffmpeg -v error -nostdin -y -f lavfi -i 'sine=f=440:r=48000:d=6' -ac 2 '" + tone + "'").c_str()), 0);
    // Picture and music go in together, and then one half is cleared: true leaves the show of
    // pictures, false the show of sound. Both have the same length of six seconds.
    auto write = [&](bool pictures) {
        auto writer = vesk::create<med::CTracklistSlideshowXmlWriter>(false, *wxBLACK, false, true);
        writer->addPicture(wxFileName(wxString::FromUTF8(picture.string())), 6, 0, 6, 0, *wxWHITE, false, false, true,
                           nullptr, nullptr);
        writer->addMusicItem(wxFileName(wxString::FromUTF8(tone)), 0, 6, true, 1.0);
        if (pictures)
            writer->clearAudioTracks(true);
        else
            writer->clearVideoTracks(true);
        return writer->getInfileXml();
    };
    const bool bdj = fs::exists(std::string(MED_BIN_DIR) + "/bdj/00000.jar");
    for (const bool bluray : {false, true}) {
        SCOPED_TRACE(bluray ? "Blu-ray" : "DVD");
        if (bluray && !bdj) continue;
        const fs::path work = m_folder / (bluray ? "bdwork" : "dvdwork");
        fs::create_directories(work);
        // The Blu-ray flag is passed a second time as the 720-line flag, so the Blu-ray round
        // makes a 720p disc. No theme is given, which makes the producer take the installed one
        // checked above.
        auto producer = vesk::create<med::CMenuContentProducer>(true, bluray, bluray, true, write(true), write(false),
                                                                wxFileName::DirName(wxString::FromUTF8(work.string())),
                                                                "Holiday");
        vesk::P<dm::CContent> content = producer->produce();
        const fs::path destination = m_folder / (bluray ? "HolidayBD" : "HolidayDVD");
        fs::create_directories(destination);
        if (m_dialog) m_dialog->Destroy();
        const SDialogRun run = runInto(dialog(), destination, content.get(), bluray);
        ASSERT_TRUE(run.result) << run.shown;

        // The menu's pictures: on DVD its menu stream; on Blu-ray the page's background clip (the clip
        // with the lightest title) and the menu application's button pictures.
        const char* chosen = std::getenv("MED_FRAMES_DIR");
        // The pictures are kept for a look by eye, in a folder of one's choice through the
        // environment variable or else beside the build's binaries. The checks do not read them
        // back.
        const fs::path folder = chosen ? fs::path(chosen) : fs::path(MED_BIN_DIR).parent_path() / "med" / "discmenu";
        fs::create_directories(folder);
        int grey = 0, art = 0, thumbnail = 0, title = 0;
        // Sorts pixels into four kinds by colour distance. Grey means all three channels between
        // 193 and 207, art is clearly blue and the thumbnail clearly green. The title is looked
        // for only on whole pages and only in their top quarter, so light captions on buttons do
        // not count.
        auto count = [&](const wxImage& image, bool page) {
            for (int y = 0; y < image.GetHeight(); ++y)
                for (int x = 0; x < image.GetWidth(); ++x) {
                    const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
                    if (std::abs(r - 200) < 8 && std::abs(g - 200) < 8 && std::abs(b - 200) < 8) ++grey;
                    if (b > r + 50 && b > g + 30 && b > 90) ++art;
                    if (g > r + 100 && g > b + 80) ++thumbnail;
                    if (page && y < image.GetHeight() / 4 && r > 200 && g > 200 && b > 200) ++title;
                }
        };
        auto firstFrame = [&](const fs::path& movie, const std::string& name) {
            const std::string rgb = commandOutput("ffmpeg -v error -nostdin -i '" + movie.string() +
                                                  "' -frames:v 1 -vf scale=720:576 -f rawvideo -pix_fmt rgb24 -");
            wxImage image;
            // A frame has to come out as 720 * 576 * 3 = 1244160 bytes. A clip without a picture
            // or a failed ffmpeg gives another size, and the returned invalid image tells the
            // caller to pass over it.
            if (rgb.size() != 720 * 576 * 3) return image;
            image.Create(720, 576);
            std::copy(rgb.begin(), rgb.end(), image.GetData());
            image.SaveFile(wxString::FromUTF8((folder / name).string()), wxBITMAP_TYPE_PNG);
            return image;
        };
        if (bluray) {
            const std::string info = commandOutput("bd_info '" + destination.string() + "' 2>&1");
            EXPECT_TRUE(std::regex_search(info, std::regex(R"(Top menu supported\s*: yes)"))) << info;
            EXPECT_TRUE(std::regex_search(info, std::regex(R"(BD-J titles\s*: 1)"))) << info;
            const fs::path images = destination / "BDMV" / "JAR" / "res" / "img";
            ASSERT_TRUE(fs::is_directory(images));
            int pictures = 0;
            for (const auto& entry : fs::directory_iterator(images)) {
                wxImage button;
                ASSERT_TRUE(button.LoadFile(wxString::FromUTF8(entry.path().string()))) << entry.path();
                // The hover pictures the application lays over the page when a button is chosen.
                count(button, false);
                button.SaveFile(wxString::FromUTF8((folder / ("bdbutton" + entry.path().stem().string() + ".png")).string()),
                                wxBITMAP_TYPE_PNG);
                ++pictures;
            }
            EXPECT_GE(pictures, 2) << "button pictures in JAR/res/img";
            int lightest = 0;
            for (const auto& entry : fs::directory_iterator(destination / "BDMV" / "STREAM")) {
                // The title is measured for each clip by itself. If one clip adds 40 light pixels
                // and another 900, the counter is set back after each and 900 remains as the
                // largest. The other three counters run on over the clips and the button pictures.
                const int before = title;
                const wxImage page = firstFrame(entry.path(), "bdmenu" + entry.path().stem().string() + ".png");
                if (!page.IsOk()) continue;
                count(page, true);
                lightest = std::max(lightest, title - before);
                title = before;
            }
            title = lightest;
        } else {
            const std::string listing = commandOutput("lsdvd '" + destination.string() + "' 2>/dev/null");
            EXPECT_NE(listing.find("Title: 01"), std::string::npos) << listing;
            fs::path source;
            // The menu can lie in the disc's own file or in that of the first title set. The first
            // one found is used, and if there is none, the invalid frame stops the test below.
            for (const char* vob : {"VIDEO_TS.VOB", "VTS_01_0.VOB"})
                if (source.empty() && fs::exists(destination / "VIDEO_TS" / vob)) source = destination / "VIDEO_TS" / vob;
            const wxImage menu = firstFrame(source, "dvdmenu.png");
            ASSERT_TRUE(menu.IsOk()) << "a menu picture in " << source;
            count(menu, true);
        }
        // The limits leave room for scaling and compression. Their purpose is to tell a themed
        // menu from one whose buttons were drawn without their art, not to measure the layout.
        EXPECT_LT(grey, 500) << "the grey stand-in of buttons without their skin";
        EXPECT_GT(art, 2000) << "the buttons' faces of the theme";
        EXPECT_GT(thumbnail, 5000) << "the show's first picture in the movie button";
        EXPECT_GT(title, 100) << "the light title";
    }
}

TEST_F(DiscTest, AMenuBlurayThroughTheDialogRunsItsSignedApplication) {
    std::string missing;
    REQUIRE_BDJ_MENU(std::string(MED_BIN_DIR) + "/bdj/00000.jar");
    if (!haveTools({"bd_info", "ffmpeg", "jarsigner", "unzip"}, missing)) GTEST_SKIP() << missing << " missing";
    // Four seconds of 720p material are enough, as the checks concern the disc's structure and its
    // signed menu application.
    const std::string show = pictureAndToneShow("1280x720", 4);
    const fs::path work = m_folder / "menuwork";
    fs::create_directories(work);
    auto producer = vesk::create<med::CMenuContentProducer>(true, true, true, true, show, show,
                                                            wxFileName::DirName(wxString::FromUTF8(work.string())),
                                                            "Holiday", menuTheme());
    vesk::P<dm::CContent> content = producer->produce();
    ASSERT_EQ(content->getDisplaySettings()->getHeight(), 720);
    const fs::path destination = m_folder / "MenuDisc";
    fs::create_directories(destination);
    const SDialogRun run = runInto(dialog(), destination, content.get(), true);
    ASSERT_TRUE(run.result) << run.shown;
    EXPECT_EQ(label("MessageLabel"), "The disc folder is ready");
    EXPECT_FALSE(fs::exists(m_dialog->getLastTempFolder().GetPath().utf8_string()));
    EXPECT_TRUE(fs::exists(destination / "BDMV" / "JAR" / "res" / "menu.xml"));

    const fs::path jar = destination / "BDMV" / "JAR" / "00000.jar";
    // The Java tool is asked, so the signature is judged by a program other than the one that made
    // it. The certificate's name is looked for separately, because a jar can verify with a
    // certificate of another origin.
    const std::string verified = commandOutput("jarsigner -verify -verbose -certs '" + jar.string() + "' 2>&1");
    EXPECT_NE(verified.find("jar verified."), std::string::npos) << verified;
    EXPECT_NE(verified.find("CN=Frameloom disc root"), std::string::npos) << verified;
    EXPECT_NE(commandOutput("unzip -l '" + jar.string() + "'").find("org/frameloom/menu/MenuXlet.class"),
              std::string::npos);

    const char* java = "/usr/lib/jvm/java-17-openjdk-amd64";
    // Without this Java runtime the disc's structure is still checked. Whether libbluray finds a
    // virtual machine and can handle the menu title is asked only when the runtime exists, and
    // JAVA_HOME is set for that one command.
    const bool haveJava = fs::exists(java);
    const std::string info = commandOutput((haveJava ? "JAVA_HOME=" + std::string(java) + " " : std::string()) +
                                           "bd_info '" + destination.string() + "' 2>&1");
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Top menu supported\s*: yes)"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(HDMV titles\s*: 2)"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(BD-J titles\s*: 1)"))) << info;
    if (haveJava) {
        EXPECT_TRUE(std::regex_search(info, std::regex(R"(Java VM found\s*: yes)"))) << info;
        EXPECT_TRUE(std::regex_search(info, std::regex(R"(BD-J handled\s*: yes)"))) << info;
    }
}

}  // namespace

// The program may start twice. Without G_DEBUG it sets the variable and replaces itself with a
// fresh start of the same binary, which finds the variable and goes on. A value the caller has set
// is kept, and if the restart fails the tests run in this process.
int main(int argc, char** argv) {
    // GLib reads its debug flags when it loads: criticals abort only if the process starts with them.
    if (!::getenv("G_DEBUG")) {
        ::setenv("G_DEBUG", "fatal-criticals", 1);
        ::execv("/proc/self/exe", argv);
    }
    vesk::test::CPrivateDisplay display;
    // DISPLAY has to point to the private display before the toolkit opens its connection, which
    // happens later, when the tests start the application. If no private display can be started,
    // the caller's own stays in use. The display object lives until main returns and so outlasts
    // the tests.
    if (display.start()) ::setenv("DISPLAY", display.name().c_str(), 1);
    // The tests read and write PNG files through wxImage themselves, and that needs the image
    // handlers to be registered.
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med-discproduce", g_root);
}
