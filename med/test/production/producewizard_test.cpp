// The produce wizard built from the program's layouts: its checks and lists by table, the portal
// sign-in on leaving the target page, and the whole road driven by simulated input, ending in a file
// that ffprobe reads.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "common/components/wx/QualityBitmapGauge.h"
#include "med/services/DivadAvidavApp.h"
#include "med/production/EncodeFormatLists.h"
#include "med/production/EncodeStatusDialog.h"
#include "med/production/FileProduction.h"
#include "med/production/EncodeWizard.h"
#include "med/services/Helpers.h"
#include "med/production/MoviediscEncodeProcess.h"
#include "med/services/SkinManager.h"
#include "med/services/VideoPortal.h"
#include "disc_test_support.h"
#include "med_test_support.h"
#include "mge/GraphBuilder.h"
#include "moviedisc/handler/MovieDiscHandler.h"
#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"

namespace fs = std::filesystem;

namespace {

// Builds the encode wizard on a display of its own and tests it at three depths: page checks
// called directly, page changes made through showPage, and simulated clicks and keys in the
// running wizard. One application serves all cases, so the fixture puts its formats, aspect mode
// and last selections back before each of them. A case normally calls wizard() and then choose(),
// since the later pages depend on the chosen profile. Messages are recorded and answered instead
// of shown. The last case feeds the wizard's results to the encoder and probes the movie that
// comes out.
fs::path g_root;
// Registered while the program's globals are set up, before main. GoogleTest takes ownership of
// the environment; the variable is only there to make the call happen.
const testing::Environment* const g_wx =
    testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("med_producewizard_test"));

vesk::P<med::CDivadAvidavApp> g_app;
// The program's own formats, kept aside because SetUp puts the test catalogue in their place for
// each case.
vesk::P<med::profile::IMediaFormats> g_shipped;
// Filled by the assertion handler, emptied in SetUp and reported in TearDown, so a case answers
// for the assertions raised while it runs.
std::vector<std::string> g_asserts;

// The cases address these entries by position, so their order matters. In mode 1 the list shows
// First, Saved A and Saved B; in mode 2 Portal stands alone at position 0. First's profiles are 0
// Wide, 1 Narrow, 2 Third, with both aspects, and 3 Bare, whose audio has no quality. The two
// Saved formats share one id on purpose of the selection check.
const char* const kCatalogue = R"(<mediaformats>
<format type="mpeg" subtype="fileexport" textid="f.first" text="First" icon="format_mp4.png"><param name="maxduration" value="600"/>
 <profile type="normal" textid="p.wide" text="Wide" extension="mp4" icon="profile_normal.png">
  <video type="h264"><aspect type="16:9"><quality width="640" height="360" quality="1.0"><param name="maxbpp" value="0.2"/></quality></aspect></video>
  <audio type="aac"><quality samplerate="48000" channel="2" bitrate="128" quality="1.0"/></audio></profile>
 <profile type="normal" textid="p.narrow" text="Narrow" extension="mp4" icon="profile_normal.png">
  <video type="h264"><aspect type="4:3"><quality width="640" height="480" quality="1.0"><param name="maxbpp" value="0.2"/></quality></aspect></video>
  <audio type="aac"><quality samplerate="48000" channel="2" bitrate="128" quality="1.0"/></audio></profile>
 <profile type="normal" textid="p.third" text="Third" extension="mp4" icon="profile_normal.png">
  <video type="h264"><aspect type="4:3"><quality width="320" height="240" quality="1.0"/></aspect><aspect type="16:9"><quality width="320" height="180" quality="1.0"/></aspect></video>
  <audio type="aac"><quality samplerate="48000" channel="2" bitrate="128" quality="1.0"/></audio></profile>
 <profile type="normal" textid="p.bare" text="Bare" extension="mp4"><video type="h264"><aspect type="16:9"><quality width="320" height="180" quality="1.0"/></aspect></video><audio type="aac"/></profile>
</format>
<format type="avi" subtype="fileexport" textid="f.saved" text="Saved A"><profile textid="p.a" extension="avi"><video type="mpeg4"><aspect type="16:9"><quality width="320" height="180" quality="1"/></aspect></video><audio type="mp3"><quality bitrate="128" quality="1"/></audio></profile></format>
<format type="avi" subtype="fileexport" textid="f.saved" text="Saved B"><profile textid="p.b" extension="avi"><video type="mpeg4"><aspect type="16:9"><quality width="320" height="180" quality="1"/></aspect></video><audio type="mp3"><quality bitrate="128" quality="1"/></audio></profile></format>
<format type="mpeg" subtype="portalupload" textid="f.portal" text="Portal"><param name="portaluploaderkey" value="youtube"/>
 <profile textid="p.portal" text="Portal" extension="mp4"><video type="h264"><aspect type="16:9"><quality width="320" height="180" quality="1"><param name="maxbpp" value="0.2"/></quality></aspect></video><audio type="aac"><quality bitrate="128" quality="1"/></audio></profile></format>
</mediaformats>)";

vesk::P<med::profile::IMediaFormats> testCatalogue() {
    // Written and loaded once, on the first call, which must come after g_root is set. All cases
    // then share the one object.
    static vesk::P<med::profile::IMediaFormats> formats = [] {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before it is loaded.
        std::ofstream(g_root / "catalogue.xml") << kCatalogue;
        return med::profile::CMediaFormats::load(wxString::FromUTF8((g_root / "catalogue.xml").string()));
    }();
    return formats;
}

// The condition is never met, so events are handled until the time is up.
void pump(int ms = 30) { vesk::test::pumpEvents([] { return false; }, ms, true); }

// Holds one wizard at a time with the messages it gave. The application outlives the cases; the
// wizard, the messages, the answer and the folder belong to a single case.
class WizardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (g_app) return;
        // A failed wx assertion is written down and the program goes on, where wx's own handling
        // could stop the run with a dialog.
        wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
            g_asserts.push_back((file + ":" + std::to_string(line) + " " + cond + " " + msg).utf8_string());
        });
        g_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        vesk::getGlobal<med::CDivadAvidavApp>() = g_app;
        g_app->setLogManager(vesk::create<med::test::CRecordingLog>());
        g_app->getSettings().language = "en-us";
        ASSERT_TRUE(g_app->onInit());
        // The formats have to be loaded before they can be kept; from the first SetUp on, the
        // application holds the test catalogue.
        g_app->loadEncodingProfiles();
        g_shipped = g_app->getMediaFormats();
    }
    // Cases change these settings on the shared application, so each starts from the same values.
    // The slider position is not among them: a case that depends on it sets it itself.
    void SetUp() override {
        g_asserts.clear();
        g_app->setMediaFormats(testCatalogue());
        g_app->setAspectMode(1);
        g_app->getSettings().lastSelectedFormat.clear();
        g_app->getSettings().lastSelectedProfile.clear();
        m_folder = g_root / ("case-" + std::to_string(++s_case));
        fs::create_directories(m_folder);
    }
    // Destroy only schedules a window for deletion, so events are pumped for a moment to let it
    // happen. Taking the portal maker away also lets go of the browser it holds.
    void TearDown() override {
        for (const auto& text : g_asserts) ADD_FAILURE() << "wx assertion: " << text;
        if (m_wizard) m_wizard->Destroy();
        pump(10);
        med::setVideoPortalMaker(nullptr);
    }

    // Makes the wizard without running it. The duration is fixed at construction, so another one
    // needs a new wizard. m_wizard keeps only the latest, so an earlier one must be destroyed
    // first.
    med::CNewSlideshowEncodeWizard& wizard(double duration = 30) {
        m_wizard = new med::CNewSlideshowEncodeWizard(nullptr, duration);
        // Stands in for the message boxes. Each message is kept as "title: text", the form the
        // cases compare with, and m_answer is read at each call, so a case can change its answer
        // between two attempts.
        m_wizard->setMessagePresenter([this](const wxString& title, const wxString& text, long) {
            m_messages.push_back(title + ": " + text);
            return m_answer;
        });
        m_wizard->createPages();
        return *m_wizard;
    }
    // Chooses the mode and the format and profile at the given positions, as the user would.
    void choose(int mode, int format, int profile) {
        // The order matters: the mode fills the format list, and the format decides which profiles
        // are listed.
        m_wizard->getFormatList()->setMode(mode);
        m_wizard->getFormatList()->Select(format);
        pump(5);
        // The profile list refills after a delay. Firing its timer by hand fills it now; otherwise
        // the position below would be looked up in the old list.
        m_wizard->getProfileList()->getRefillTimer().Notify();
        m_wizard->getProfileList()->Select(profile);
        pump(5);
    }
    wxTextCtrl* fileEdit() { return XRCCTRL(*m_wizard->getTargetPage(), "FileEdit", wxTextCtrl); }
    // Runs only the page's check, without changing the page. Clearing first means that the
    // messages afterwards belong to this attempt alone.
    bool leaveTargetPage() {
        m_messages.clear();
        return m_wizard->checkTargetFile();
    }

    med::CNewSlideshowEncodeWizard* m_wizard = nullptr;
    std::vector<wxString> m_messages;
    int m_answer = wxID_YES;
    fs::path m_folder;
    static inline int s_case = 0;
};

// The limit of 600 s is itself allowed: 600 passes and 601 is refused. The third row is short
// enough but picks Bare, whose audio offers no quality.
TEST_F(WizardTest, FormatPageChecksByTable) {
    const struct {
        double duration;
        int profile;
        const char* message;
    } rows[] = {{600, 0, nullptr},
                {601, 0, "Maximum duration limit reached: The maximum duration of 10 minutes has been reached"},
                {30, 3, "Missing format or quality"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.duration);
        wizard(row.duration);
        choose(1, 0, row.profile);
        // Whatever was said while choosing does not count; one message is expected from the check.
        m_messages.clear();
        EXPECT_EQ(m_wizard->checkFormatPage(), row.message == nullptr);
        if (row.message) {
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_TRUE(m_messages[0].StartsWith(row.message)) << m_messages[0];
        }
        m_wizard->Destroy();
        // Cleared so that TearDown does not destroy the same wizard again.
        m_wizard = nullptr;
    }
}

TEST_F(WizardTest, TargetFileChecksByTable) {
    wizard();
    choose(1, 0, 0);
    ASSERT_TRUE(m_wizard->checkFormatPage());
    // Entering the page gives the profile's extension.
    fileEdit()->ChangeValue(wxString::FromUTF8((m_folder / "movie.avi").string()));
    // Here the old extension is replaced, while getTargetFile in the table below adds the new one
    // behind it.
    m_wizard->enterTargetPage();
    EXPECT_EQ(fileEdit()->GetValue(), wxString::FromUTF8((m_folder / "movie.mp4").string()));
    const struct {
        const char* text;
        // Only a name that already ends in exactly ".mp4" is left alone. The comparison heeds
        // case, so "movie.MP4" becomes "movie.MP4.mp4".
        const char* target;
    } names[] = {{"/x/movie.avi", "/x/movie.avi.mp4"}, {"/x/movie.MP4", "/x/movie.MP4.mp4"}, {"/x/movie.mp4", "/x/movie.mp4"}};
    for (const auto& row : names) {
        fileEdit()->ChangeValue(row.text);
        EXPECT_EQ(m_wizard->getTargetFile(), row.target);
    }
    fileEdit()->ChangeValue("/films/a?b.mp4");
    EXPECT_FALSE(leaveTargetPage());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].StartsWith("Filename invalid")) << m_messages[0];
    // The refused name is corrected in the field, with "_" for "?", so the user can simply go on.
    EXPECT_EQ(fileEdit()->GetValue(), "/films/a_b.mp4");
    // A folder that takes no new file.
    fileEdit()->ChangeValue("/proc/movie.mp4");
    // Not even root can create a file in /proc, so this refusal does not depend on who runs the
    // test.
    EXPECT_FALSE(leaveTargetPage());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].StartsWith("Error creating file: The file \"/proc/movie.mp4\"")) << m_messages[0];
    // A new folder: asked, made.
    const fs::path fresh = m_folder / "new" / "deeper" / "movie.mp4";
    fileEdit()->ChangeValue(wxString::FromUTF8(fresh.string()));
    // The recorded answer is Yes by default. Both missing levels, "new" and "deeper", are made
    // after the one question.
    EXPECT_TRUE(leaveTargetPage());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].StartsWith("Directory does not exist")) << m_messages[0];
    EXPECT_TRUE(fs::is_directory(fresh.parent_path()));
    EXPECT_TRUE(fs::is_empty(fresh.parent_path())) << "the trial file is gone";
    // An existing file: No keeps the page, Yes deletes nothing.
    std::ofstream(fresh) << "old movie";
    m_answer = wxID_NO;
    EXPECT_FALSE(leaveTargetPage());
    m_answer = wxID_YES;
    EXPECT_TRUE(leaveTargetPage());
    // One message, though the page was left twice: the count starts anew with each attempt.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].StartsWith("Overwrite file")) << m_messages[0];
    std::ifstream in(fresh);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "old movie");
    // The old movie is the only entry, so no trial file was left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(fresh.parent_path()), fs::directory_iterator()), 1);
}

// A movie the user may not write is refused on the target page, before the question to overwrite it and before any
// work. An immutable file stands for it: root may write any other.
TEST_F(WizardTest, AMovieTheUserMayNotWriteIsRefusedBeforeTheWork) {
    const fs::path kept = m_folder / "kept.mp4";
    std::ofstream(kept) << "old movie";
    const std::string file = "'" + kept.string() + "'";
    // For root the file is made immutable, for anyone else taking away the write permission is
    // enough. Where neither can be done the case is skipped.
    if (::geteuid() == 0 ? std::system(("chattr +i " + file + " 2>/dev/null").c_str()) != 0
                         : ::chmod(kept.c_str(), 0444) != 0)
        GTEST_SKIP() << "this file system keeps no immutable files";
    wizard();
    choose(1, 0, 0);
    ASSERT_TRUE(m_wizard->checkFormatPage());
    fileEdit()->ChangeValue(wxString::FromUTF8(kept.string()));
    // The result is kept and the flag taken off before it is judged: an immutable file could be
    // neither changed nor deleted afterwards.
    const bool allowed = leaveTargetPage();
    if (::geteuid() == 0) {
        EXPECT_EQ(std::system(("chattr -i " + file).c_str()), 0);
    }
    EXPECT_FALSE(allowed);
    // Exactly one message means the question about overwriting was not asked as well.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Error creating file: The file \"" + wxString::FromUTF8(kept.string()) +
                                 "\" is write-protected: you may not replace it. Please choose another name for the movie.");
    std::ifstream in(kept);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "old movie");
}

// A target that is what the production reads is refused by what it is, whatever its name: the page stays.
TEST_F(WizardTest, ATargetThatIsAnInputIsRefusedByWhatItIs) {
    // Each file contains its own name, which lets the end of the case show that the project file
    // was not touched.
    for (const char* name : {"show.flmprj", "p.jpg", "c.mp4", "m.mp3", "other.mp4"})
        std::ofstream(m_folder / name) << name;
    // Has a harmless movie name but leads to the project. The message expected for it names the
    // project file, not the link.
    fs::create_symlink(m_folder / "show.flmprj", m_folder / "link.mp4");
    const wxString base = wxString::FromUTF8(m_folder.string());
    med::SProductionInputs inputs;
    inputs.project = base + "/show.flmprj";
    inputs.pictures = {base + "/p.jpg"};
    inputs.clips = {base + "/c.mp4"};
    inputs.sounds = {base + "/m.mp3"};
    wizard();
    m_wizard->setProductionInputs(inputs);
    choose(1, 0, 0);
    ASSERT_TRUE(m_wizard->checkFormatPage());
    m_wizard->enterTargetPage();
    const wxString refused = "File belongs to the project: The file \"" + base;
    // Most of these names do not end in ".mp4", and getTargetFile would add it; they are to be
    // refused as typed all the same. The last file exists but is no input, so it only brings the
    // question about overwriting, which is answered Yes.
    const struct {
        const char* typed;
        bool allowed;
        wxString said;
    } cases[] = {
        {"show.flmprj", false, refused + "/show.flmprj\" is the project itself."},
        {"link.mp4", false, refused + "/show.flmprj\" is the project itself."},
        {"p.jpg", false, refused + "/p.jpg\" is a picture of the project."},
        {"c.mp4", false, refused + "/c.mp4\" is a video clip of the project."},
        {"m.mp3", false, refused + "/m.mp3\" is music of the project."},
        {"other.mp4", true, "Overwrite file: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        fileEdit()->ChangeValue(base + "/" + c.typed);
        EXPECT_EQ(leaveTargetPage(), c.allowed);
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_TRUE(m_messages[0].StartsWith(c.said)) << m_messages[0];
        // Unlike a name with an invalid character, a refused input stays in the field as it was
        // typed.
        EXPECT_EQ(fileEdit()->GetValue(), base + "/" + c.typed);
    }
    std::ifstream in(m_folder / "show.flmprj");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "show.flmprj");
}

TEST_F(WizardTest, ListsByTable) {
    // Set before setMode, which fills the list and restores the selection from this id.
    g_app->getSettings().lastSelectedFormat = "f.saved";
    auto* parent = new wxFrame(nullptr, wxID_ANY, "lists");
    auto* formats = new med::CEncodeFormatList(parent, -1, testCatalogue());
    auto* profiles = new med::CEncodeFormatProfileList(parent);
    formats->setProfileList(profiles);
    formats->setMode(1);
    // The later of the two formats with the saved id wins.
    EXPECT_EQ(formats->getCurrentIndex(), 2);
    EXPECT_EQ(formats->GetItemText(2), "Saved B");
    g_app->getSettings().lastSelectedFormat = "none of them";
    formats->setMode(1);
    // An id that no format has falls back to the first entry.
    EXPECT_EQ(formats->getCurrentIndex(), 0);
    // Mode 0 shows nothing and keeps the index.
    formats->setMode(0);
    EXPECT_EQ(formats->GetItemCount(), 0);
    EXPECT_EQ(formats->getCurrentIndex(), 0);
    EXPECT_FALSE(formats->getCurrentFormat());
    // Two changes within the delay refill once, for the second format.
    const int before = profiles->getRefillCount();
    auto first = testCatalogue()->getFormat(0), second = testCatalogue()->getFormat(1);
    // Both calls come before the timer fires. Only one refill follows, and it shows p.a, the
    // single profile of the second format.
    profiles->setFormat(first);
    profiles->setFormat(second);
    EXPECT_TRUE(profiles->getRefillTimer().IsRunning());
    profiles->getRefillTimer().Notify();
    EXPECT_EQ(profiles->getRefillCount(), before + 1);
    // The refill also stops the timer, so the tick that was still pending does not fill the list
    // again.
    EXPECT_FALSE(profiles->getRefillTimer().IsRunning());
    ASSERT_EQ(profiles->getShownProfiles().size(), 1u);
    EXPECT_EQ(profiles->getShownProfiles()[0]->getTextId(), "p.a");
    // Aspect filter: 16:9 shows the 4:3-only profile, 4:3 hides the 16:9-only one.
    profiles->setFormat(first);
    profiles->getRefillTimer().Notify();
    EXPECT_EQ(profiles->getShownProfiles().size(), 4u);
    // The new mode shows only after the next refill. Wide and Bare have nothing but 16:9 and drop
    // out, leaving Narrow and Third.
    g_app->setAspectMode(2);
    g_app->getSettings().lastSelectedProfile = "p.third";
    profiles->setFormat(first);
    profiles->getRefillTimer().Notify();
    ASSERT_EQ(profiles->getShownProfiles().size(), 2u);
    EXPECT_EQ(profiles->getShownProfiles()[0]->getTextId(), "p.narrow");
    // The saved profile is the third of the format and the second shown.
    EXPECT_EQ(profiles->getSelectedProfile()->getTextId(), "p.third");
    // The lists are children of the frame and go with it.
    parent->Destroy();
}

// In a list as wide as its best size and three tiles high, the four file formats are laid out side by side,
// each tile and its name inside the list: none is left below the fold of a single column.
TEST_F(WizardTest, TheFormatListShowsItsFormatsSideBySideWithTheirNames) {
    // SetUp has put in the test catalogue; this case is about the formats that come with the
    // program.
    g_app->setMediaFormats(g_shipped);
    auto* parent = new wxFrame(nullptr, wxID_ANY, "lists");
    auto* formats = new med::CEncodeFormatList(parent, -1, g_shipped);
    formats->setMode(1);
    ASSERT_EQ(formats->GetItemCount(), 4);
    wxRect first;
    ASSERT_TRUE(formats->GetItemRect(0, first, wxLIST_RECT_BOUNDS));
    // Room for three tiles and a little more in height: with four formats a single column cannot
    // hold them all, so a second one is needed.
    formats->SetSize(formats->GetBestSize().x, first.height * 3 + med::scaleForDpi(12));
    // The frame is shown and events are pumped before measuring, so that the list has taken up its
    // new size.
    parent->Show();
    pump(20);
    const wxRect client(formats->GetClientSize());
    std::set<int> columns;
    wxClientDC dc(formats);
    dc.SetFont(formats->GetFont());
    for (long i = 0; i < formats->GetItemCount(); ++i) {
        wxRect bounds, label;
        ASSERT_TRUE(formats->GetItemRect(i, bounds, wxLIST_RECT_BOUNDS));
        ASSERT_TRUE(formats->GetItemRect(i, label, wxLIST_RECT_LABEL));
        EXPECT_TRUE(client.Contains(bounds)) << formats->GetItemText(i) << " at " << bounds.x << "," << bounds.y;
        // The text is measured with the list's own font, from where the label starts to the list's
        // right edge, so a name that would be cut off fails even if its label rectangle fits.
        EXPECT_LE(dc.GetTextExtent(formats->GetItemText(i)).x, client.width - label.x) << formats->GetItemText(i);
        // Each different left edge is one column.
        columns.insert(bounds.x);
    }
    EXPECT_GE(columns.size(), 2u);
    parent->Destroy();
}

TEST_F(WizardTest, QualityPageShowsSizeGaugeAndUploadTimes) {
    wizard(100);
    choose(1, 0, 0);
    ASSERT_TRUE(m_wizard->checkFormatPage());
    auto* slider = XRCCTRL(*m_wizard->getQualityPage(), "QualitySlider", wxSlider);
    slider->SetValue(100);
    // The slider was set by the program, so the page is recalculated by a direct call.
    m_wizard->updateQualityPage();
    // 640 × 360 × 0.2 × 2500 / 2^23 MB; the minimum is the audio alone.
    const double most = 640.0 * 360 * 0.2 * 2500 / 8388608;
    EXPECT_EQ(XRCCTRL(*m_wizard->getQualityPage(), "SizeLabel", wxStaticText)->GetLabel(),
              med::fileSizeLabel(most));
    // The same value in bytes, 14400000.
    EXPECT_EQ(m_wizard->getEstimatedSize(), int64_t(most * 1024 * 1024));
    EXPECT_EQ(m_wizard->getQualityGauge()->GetValue(), 100);
    slider->SetValue(25);
    m_wizard->updateQualityPage();
    // The gauge does not simply repeat the slider: a quarter of the way gives 39.
    EXPECT_EQ(m_wizard->getQualityGauge()->GetValue(), 39);
    EXPECT_FALSE(XRCCTRL(*m_wizard->getQualityPage(), "SpeedLabel1", wxStaticText)->GetLabel().empty());
    auto result = m_wizard->getBitrateResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getVideoQuality()->getWidth(), 640);
}

// Plays the user's part in signing in without a window. It answers with a redirect whose fragment
// carries a token and the state of the request, and counts how often it was asked, refusals
// included.
class CCountingBrowser : public vesk::CObject, public virtual oauth2::ISignInBrowser {
public:
    vesk::String signIn(const vesk::IURI& request, const vesk::String& prefix, int, int, bool& closed) override {
        ++shown;
        // Acts like a user who closes the window: the flag is set and no address comes back.
        if (refuse) {
            closed = true;
            return vesk::String();
        }
        std::string text = request.toString().toStdString();
        // Takes everything after "state=", 6 characters long, up to the end, so the state must be
        // the last parameter of the request.
        std::string state = text.substr(text.find("state=") + 6);
        return prefix + vesk::String::fromStdString("#access_token=t&token_type=Bearer&state=" + state);
    }
    int shown = 0;
    bool refuse = false;
};

TEST_F(WizardTest, PortalSignInOnceAndItsRefusals) {
    auto browser = vesk::create<CCountingBrowser>();
    // The maker holds a reference to the browser of its own, while the case keeps another to
    // switch refusals on and to read the count.
    med::setVideoPortalMaker([browser] {
        portal::youtube::SYoutubeSettings settings;
        settings.redirect = "http://127.0.0.1/success.php";
        oauth2::SOAuthEnvironment environment;
        environment.browser = browser;
        return vesk::adopt<portal::youtube::IYoutube>(new portal::youtube::CYoutube(settings, environment));
    });
    wizard();
    choose(2, 0, 0);
    ASSERT_TRUE(m_wizard->checkFormatPage());
    EXPECT_TRUE(m_wizard->getTargetPage()->FindWindow("UploadToServicePanel")->IsShown());
    XRCCTRL(*m_wizard->getTargetPage(), "UploadToServiceCheckBox", wxCheckBox)->SetValue(true);
    m_wizard->getTargetPage()->setNext(m_wizard->getQualityPage());  // the file checks are another case
    // Goes forward through showPage, as the Next button's way does, so the page may refuse to be
    // left. The messages are cleared to show this attempt alone.
    auto leave = [&] {
        m_messages.clear();
        return m_wizard->showPage(m_wizard->getTargetPage()->GetNext(), true);
    };
    m_wizard->showPage(m_wizard->getTargetPage(), true);
    // The upload is ticked but has no title yet, so the page stays.
    EXPECT_FALSE(leave());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].StartsWith("Missing title"));
    XRCCTRL(*m_wizard->getTargetPage(), "ServiceTitleEdit", wxTextCtrl)->ChangeValue("T");
    browser->refuse = true;
    EXPECT_FALSE(leave());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].StartsWith("Could not login"));
    browser->refuse = false;
    // Counted after the refusal, so the check at the end sees only the sign-ins that follow.
    const int before = browser->shown;
    EXPECT_TRUE(leave());
    EXPECT_TRUE(m_wizard->isSignedIn());
    // Going back and then forward again must find the earlier sign-in still valid.
    m_wizard->showPage(m_wizard->getTargetPage(), false);
    EXPECT_TRUE(leave());
    EXPECT_EQ(browser->shown, before + 1) << "a second forward move does not sign in again";
}

TEST_F(WizardTest, TheModePageRefusesNextSilentlyAndGoingBackEmptiesTheList) {
    wizard();
    ASSERT_TRUE(m_wizard->showPage(m_wizard->getModePage(), true));
    EXPECT_TRUE(m_wizard->isNextDisabled());
    // The button itself stays off through the wizard's update, whatever the page answers.
    m_wizard->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    ASSERT_TRUE(m_wizard->getNextButton());
    EXPECT_FALSE(m_wizard->getNextButton()->IsEnabled());
    // Even a direct move forward is refused while no mode is chosen, and without a message.
    EXPECT_FALSE(m_wizard->showPage(m_wizard->getFormatPage(), true));
    EXPECT_TRUE(m_messages.empty());
    // Choosing a mode turns the page by itself, so Next is not needed here.
    m_wizard->chooseMode(1);
    EXPECT_EQ(m_wizard->GetCurrentPage(), m_wizard->getFormatPage());
    EXPECT_GT(m_wizard->getFormatList()->GetItemCount(), 0);
    EXPECT_FALSE(m_wizard->isNextDisabled());
    m_wizard->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(m_wizard->getNextButton()->IsEnabled());
    // Going back puts the list in mode 0, which empties it and disables Next again.
    ASSERT_TRUE(m_wizard->showPage(m_wizard->getModePage(), false));
    EXPECT_EQ(m_wizard->getFormatList()->GetItemCount(), 0);
    EXPECT_EQ(m_wizard->getFormatList()->getMode(), 0);
    EXPECT_TRUE(m_wizard->isNextDisabled());
}

// ---- the whole road, by simulated input
using med::test::clickAt;
using med::test::middleOf;
using CDriver = med::test::CStepDriver;

// Returns only the standard output. A probe that fails gives empty text, in which nothing is found
// and which reads as the number 0, so the checks on it fail.
std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

TEST_F(WizardTest, CancelReturnsFalseAndStoresNoSliderValue) {
    g_app->getSettings().lastQualitySliderPosition = 30;
    wizard();
    wxUIActionSimulator simulator;
    bool clicked = false;
    // The wizard runs its own event loop inside runWizard, so the driver has to be in place before
    // that call. A step that returns false is not ready yet and is tried again.
    CDriver driver({[&] {
        if (!m_wizard->IsShownOnScreen() || m_wizard->GetCurrentPage() != m_wizard->getModePage()) return false;
        // Moved away from the stored 30, so that the last check can tell whether cancelling saved
        // the position.
        XRCCTRL(*m_wizard->getQualityPage(), "QualitySlider", wxSlider)->SetValue(80);
        return clicked = clickAt(simulator, middleOf(m_wizard->getCancelButton()));
    }});
    EXPECT_FALSE(m_wizard->runWizard());
    // Shows that the wizard ended through the click on Cancel and not in some other way.
    EXPECT_TRUE(clicked);
    EXPECT_EQ(g_app->getSettings().lastQualitySliderPosition, 30);
}

TEST_F(WizardTest, TheWholeRoadMakesAFileFfprobeReads) {
    g_app->setMediaFormats(g_shipped);
    ASSERT_TRUE(g_shipped);
    g_app->setVideoNorm(1);
    // A start value other than the 50 chosen later, so the check on the stored position cannot
    // pass by itself.
    g_app->getSettings().lastQualitySliderPosition = 20;
    wizard(30);
    wxUIActionSimulator simulator;
    // The folder "films" does not exist yet, which accounts for the single message expected after
    // the run.
    const fs::path target = m_folder / "films" / "holiday.mp4";
    CDriver driver({
        [&] {
            // Waits until the wizard is on the screen, as a click needs a real position.
            if (!m_wizard->IsShownOnScreen() || m_wizard->GetCurrentPage() != m_wizard->getModePage()) return false;
            return clickAt(simulator, middleOf(m_wizard->getModePage()->FindWindow(med::CNewEncodeWizard::kCreateFile)));
        },
        [&] {
            if (m_wizard->GetCurrentPage() != m_wizard->getFormatPage()) return false;
            auto* list = m_wizard->getFormatList();
            for (long i = 0; i < list->GetItemCount(); ++i)
                if (list->GetItemText(i) == "MP4 video") {
                    wxRect r;
                    list->GetItemRect(i, r);
                    // The tile's rectangle is relative to the list and the pointer needs screen
                    // coordinates: its middle is worked out first and then converted.
                    return clickAt(simulator, list->ClientToScreen(r.GetPosition() + wxPoint(r.width / 2, r.height / 2)));
                }
            return false;
        },
        [&] {
            auto format = m_wizard->getFormatList()->getCurrentFormat();
            auto profile = m_wizard->getProfileList()->getSelectedProfile();
            // The profile list fills with a delay after the click on the format, so Next is
            // pressed only once the right profile is selected.
            if (!format || format->getText() != "MP4 video" || !profile) return false;
            return profile->getText() == "MP4" && clickAt(simulator, middleOf(m_wizard->getNextButton()));
        },
        [&] {
            if (m_wizard->GetCurrentPage() != m_wizard->getQualityPage()) return false;
            // GTK's scale takes keys in steps it rounds itself: the value is set as the slider's owner would.
            auto* slider = XRCCTRL(*m_wizard->getQualityPage(), "QualitySlider", wxSlider);
            slider->SetValue(50);
            // The event is sent by hand so that the wizard's own handler for a moved slider runs,
            // with the new position in it.
            wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
            moved.SetInt(50);
            moved.SetEventObject(slider);
            slider->GetEventHandler()->ProcessEvent(moved);
            return true;
        },
        [&] { return clickAt(simulator, middleOf(m_wizard->getNextButton())); },
        [&] {
            if (m_wizard->GetCurrentPage() != m_wizard->getTargetPage()) return false;
            return clickAt(simulator, middleOf(fileEdit()));
        },
        [&] {
            // Typed keys go to the window with the focus, so typing waits for it. Selecting
            // everything first makes the new path replace the one already there.
            if (!fileEdit()->HasFocus()) return false;
            fileEdit()->SelectAll();
            simulator.Text(target.string().c_str());
            return true;
        },
        [&] {
            // Key strokes arrive one by one, and Next must wait until the whole path is in the
            // field.
            if (fileEdit()->GetValue() != wxString::FromUTF8(target.string())) return false;
            return clickAt(simulator, middleOf(m_wizard->getNextButton()));
        },
    });
    const bool finished = m_wizard->runWizard();
    ASSERT_TRUE(finished) << "driver stopped at step " << driver.done();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].StartsWith("Directory does not exist"));
    // Finishing stores the position, whereas cancelling leaves the old one.
    EXPECT_EQ(g_app->getSettings().lastQualitySliderPosition, 50);
    EXPECT_EQ(g_app->getSettings().lastSelectedFormat, "med.format.mp4");
    EXPECT_EQ(m_wizard->getTargetFile(), wxString::FromUTF8(target.string()));

    // The editor's produce command, as far as a file needs it.
    auto profile = m_wizard->getProfile();
    auto result = m_wizard->getBitrateResult();
    ASSERT_TRUE(result);
    const wxString targetFile = m_wizard->getTargetFile();
    // The movie is encoded under this neighbouring name and reaches the target's name only in the
    // dialog's run. The object stays in scope until the encoding is over.
    const med::CReservedSibling reserved(targetFile, wxString::FromUTF8(m_folder.string()));
    const wxString sibling = reserved.path();
    ASSERT_FALSE(sibling.empty());
    // Joins the parts without escaping, so the paths must not contain characters that a URI would
    // need escaped.
    auto uri = [](const wxString& path) { return vesk::create<vesk::CURI>(med::fromWx("file://" + path)); };
    auto* dialog = new med::CEncodeStatusDialog(nullptr);
    static vesk::P<moviedisc::handler::CMovieDiscHandler> engine(
        vesk::adopt(new moviedisc::handler::CMovieDiscHandler()));
    auto factory = vesk::create<mge::moviedisc_kmf2::CGraphBuilderFactory>(nullptr, engine.get());
    // A single pass this time: the builder, the progress listener and the dialog are all given
    // false and have to agree.
    auto builder = factory->createElementaryStreamGraphBuilder(
        false, uri(sibling), vesk::String::fromStdString(profile->getVideo(0)->getExtension()),
        vesk::String::fromStdString(profile->getAudio(0)->getExtension()), uri(wxString::FromUTF8(m_folder.string()) + "/"),
        false, false);
    const std::string tone = (m_folder / "tone.wav").string();
    ASSERT_EQ(std::system(("ffmpeg -v error -nostdin -y -f lavfi -i 'sine=f=440:r=48000:d=30' -ac 2 '" + tone + "'").c_str()), 0);
    // A pan and zoom over noise: every frame is new, so the encoder has to spend its bit rate.
    const std::string noise = (m_folder / "noise.png").string();
    ASSERT_EQ(std::system(("ffmpeg -v error -nostdin -y -f lavfi -i 'nullsrc=s=1280x720,geq=random(1)*255:random(2)*255:"
                           "random(3)*255' -frames:v 1 '" + noise + "'").c_str()), 0);
    // One description with both a picture track and a sound track; the video and the audio encoder
    // below are given the same text. Its 30 s match the wizard's duration and the length of the
    // tone.
    const std::string show =
        "<infile><videotracklist id=\"v\" duration=\"30\"><track start=\"0\" duration=\"30\" index=\"0\" enabled=\"1\">"
        "<filter duration=\"30\" src=\"kenburns/filter_kenburns.filter\"><uri name=\"first\" value=\"file://" + noise +
        "\"/><string name=\"color\" value=\"#202020\"/><float name=\"endz\" value=\"0.275\"/></filter></track>"
        "</videotracklist><audiotracklist id=\"a\" duration=\"30\"><track start=\"0\" duration=\"30\" index=\"0\" "
        "enabled=\"1\"><audio duration=\"30\" starttime=\"0\" volumefactor=\"1\" fade-in=\"0\" fade-out=\"0\" src=\"file://" +
        tone + "\"/></track></audiotracklist></infile>";
    auto video = result->getVideoQuality();
    mge::VideoEncoderInfo v;
    v.width = video->getWidth();
    v.height = video->getHeight();
    // The result counts in thousands of bits a second, the encoder in bits; the audio rate below
    // is converted the same way.
    v.bitrate = result->getVideoBitrate() * 1000;
    // The second argument applies when the profile does not name the parameter.
    v.vbvbufsize = video->getParameters()->getInt("vbvsize", 1835008);
    v.numofbframes = video->getParameters()->getInt("bframes", 2);
    v.gopsize = video->getParameters()->getInt("gop", 12);
    v.infile = show.c_str();
    v.baseuri = "file:///";
    v.listener =
        vesk::adopt<moviedisc::kmfstatus::IProcessListener>(new med::CMoviediscEncodeProcess(dialog, false, 30));
    mge::AudioEncoderInfo a;
    a.bitrate = result->getAudioBitrate() * 1000;
    a.samplerate = result->getAudioQuality()->getSampleRate();
    a.channelcount = result->getAudioQuality()->getChannels();
    a.infile = show.c_str();
    a.baseuri = "file:///";
    auto encoder = builder->createEncoder({v}, {a}, nullptr);
    ASSERT_TRUE(encoder);
    EXPECT_TRUE(dialog->run(builder.get(), encoder.get(), uri(targetFile), m_wizard->getEstimatedSize(), false, false,
                            "", "", "", uri(sibling)));
    dialog->Destroy();
    // The temporary name is gone after the run; the probes below read the movie under the name the
    // user typed.
    EXPECT_FALSE(fs::exists(sibling.utf8_string()));
    const std::string path = targetFile.utf8_string();
    const std::string streams = commandOutput("ffprobe -v error -show_entries stream=codec_name,width,height,avg_frame_rate "
                                              "-of default=nw=1 '" + path + "'");
    // The video stream's four values are printed one after the other and can be searched for as
    // one block. The size is the one the chosen profile gave the encoder.
    EXPECT_NE(streams.find("codec_name=h264\nwidth=" + std::to_string(v.width) + "\nheight=" + std::to_string(v.height) +
                           "\navg_frame_rate=25/1"),
              std::string::npos)
        << streams;
    EXPECT_NE(streams.find("codec_name=aac"), std::string::npos) << streams;
    const double duration =
        std::atof(commandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'").c_str());
    EXPECT_NEAR(duration, 30.0, 0.04);
    const double bitrate =
        std::atof(commandOutput("ffprobe -v error -show_entries format=bit_rate -of csv=p=0 '" + path + "'").c_str());
    // The whole file may lie a fifth to either side of the two rates together: with 1500000 and
    // 128000 that would be 325600.
    EXPECT_NEAR(bitrate, double(v.bitrate + a.bitrate), 0.2 * (v.bitrate + a.bitrate));
}

}  // namespace

// The program sets G_DEBUG and starts itself again. The second start finds the variable and goes
// on, so this happens once, and a value set by the caller is kept. If the restart fails, the tests
// run without the flag.
int main(int argc, char** argv) {
    // GLib reads its debug flags when it loads: criticals abort only if the process starts with them.
    if (!::getenv("G_DEBUG")) {
        ::setenv("G_DEBUG", "fatal-criticals", 1);
        ::execv("/proc/self/exe", argv);
    }
    // Kept in main so that the display lasts until the tests are done. If it does not start, the
    // DISPLAY of the environment is used as it is.
    vesk::test::CPrivateDisplay display;
    if (display.start()) ::setenv("DISPLAY", display.name().c_str(), 1);
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med-producewizard", g_root);
}
