// The window's produce commands with a wizard of the test's own: the log line of each command, the
// autosave timer running again however producing ends, the problem-report offer after an error, a DVD
// folder that lsdvd reads, the drive target that writes no disc, and a real MP4 from the window's time line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <regex>
#include <string>

#include <wx/image.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include "med/production/BitrateCalculator.h"
#include "med/project/CreditsWizardResult.h"
#include "med/timeline/TrackListBoxCreditsItem.h"
#include "med/services/DivadAvidavApp.h"
#include "med/production/EncodeWizard.h"
#include "wxutil/EditorError.h"
#include "med/services/MediaFormats.h"
#include "med/production/MoviediscEncodeStatusDialog.h"
#include "med/production/ProduceWorkflow.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "mge/Slave.h"
#include "kmf2/common/KMFError.h"
#include "../../vesk/test/fake_login.h"
#include "app_test_support.h"
#include "med_test_support.h"

namespace fs = std::filesystem;
using med::CSlideshowDivadAvidavFrame;

namespace {

// main hands this to runInPrivateHome, and the catalogue, test pictures, clips and produced movies
// are put below it. Nothing else here sets it, so code that reads it has to run from within a
// test, not from a static initialiser.
fs::path g_root;

// One format holding one profile, because the fake wizard asks for getFormat(0) and getProfile(0).
// The picture size and the audio values repeat those of CQuality and CAudio, so a change to one of
// them belongs in both places.
const char* const kCatalogue = R"(<mediaformats>
<format type="mpeg" subtype="fileexport" textid="t.mp4" text="MP4">
 <profile type="normal" textid="p.one" text="One" extension="mp4">
  <video type="h264"><aspect type="16:9"><quality width="640" height="360" quality="1.0"/></aspect></video>
  <audio type="aac"><quality samplerate="48000" channel="2" bitrate="128" quality="1.0"/></audio>
 </profile>
</format></mediaformats>)";

// The 640x360 given here comes back twice in the file route test: in the expected bitrate log line
// and in the stream size that ffprobe reads from the finished movie. Changing the size means
// changing those expectations too.
class CQuality : public vesk::CObject, public virtual med::profile::IVideoQuality {
public:
    int getWidth() override { return 640; }
    int getHeight() override { return 360; }
    double getQuality() override { return 1; }
    vesk::P<med::profile::IMediaParameter> getParameters() override { return nullptr; }
};

// getBitrate() answers 128 as the catalogue does, while getBitrateResult() passes 128000 for the
// same audio, so the two numbers differ by a factor of 1000 on purpose of their places.
class CAudio : public vesk::CObject, public virtual med::profile::IAudioQuality {
public:
    int getSampleRate() override { return 48000; }
    int getChannels() override { return 2; }
    int getBitrate() override { return 128; }
    double getQuality() override { return 1; }
    vesk::P<med::profile::IMediaParameter> getParameters() override { return nullptr; }
};

// Answers as the test sets it; counts what the window asked.
struct SWizardAnswers {
    // With all flags false the wizard counts as cancelled. dvd alone means a disc for the drive,
    // dvd together with folder a disc folder, and neither a movie file at target. medError matters
    // only while throwOnPages is set: it selects med::CError instead of std::runtime_error.
    bool run = false, dvd = false, throwOnPages = false, medError = false, folder = false;
    wxString target, targetFolder;
    // The wizard factory appends the kind of each wizard it is asked for, so the list shows both
    // how many were opened and in which order.
    std::vector<int> kinds;
    int destroyed = 0;
    std::exception_ptr pagesError;  // raised by createPages when set
};

// Keeps a reference to the fixture's answers, not a copy, so a test can change them between
// commands and read the counters after the wizard is gone. The answers must therefore outlive the
// wizard. It is created with new and ends itself in destroy().
class CFakeWizard : public med::IEncodeWizard {
public:
    explicit CFakeWizard(SWizardAnswers& answers) : m_answers(answers) {}
    void createPages() override {
        // Checked first, so pagesError wins over throwOnPages. Rethrowing the stored pointer keeps
        // the exception's real type, which lets one table of rows raise errors of unrelated
        // classes.
        if (m_answers.pagesError) std::rethrow_exception(m_answers.pagesError);
        if (m_answers.throwOnPages && m_answers.medError)
            throw med::CError(med::CError::kMissingResource, "The disc menu theme \"/x/simplemenu.authedtheme\" is missing");
        if (m_answers.throwOnPages) throw std::runtime_error("pages could not be built");
    }
    bool runWizard() override { return m_answers.run; }
    // The 1500 shows up in the file route test as Bitrate=1536000, which is 1500 * 1024, and the
    // MaxBitrate of 3072000 expected there is twice that.
    vesk::P<med::CBitrateCalculatorResult> getBitrateResult() override {
        return vesk::create<med::CBitrateCalculatorResult>(1, 1500, 128000, vesk::create<CQuality>(), vesk::create<CAudio>());
    }
    vesk::P<med::profile::IMediaFormat> getFormat() override { return formats()->getFormat(0); }
    vesk::P<med::profile::IProfile> getProfile() override { return formats()->getFormat(0)->getProfile(0); }
    wxString getTargetFile() override { return m_answers.target; }
    wxFileName getTargetFolder() override { return wxFileName::DirName(m_answers.targetFolder); }
    int getDriveIndex() override { return 0; }
    double getWriteSpeed() override { return -1; }
    double getQuality() override { return 1; }
    bool isDvd() override { return m_answers.dvd; }
    bool isBluray() override { return false; }
    bool isBluray720() override { return false; }
    bool isFolderOutput() override { return m_answers.folder; }
    bool isPal() override { return true; }
    bool hasMenu() override { return false; }
    // The drive test expects this label again in the settings as lastDiscTitle.
    wxString getDiscLabel() override { return "Urlaub"; }
    bool isPortalUpload() override { return false; }
    wxString getReservedText1() override { return {}; }
    wxString getReservedText2() override { return {}; }
    wxString getPortalTitle() override { return {}; }
    wxString getPortalDescription() override { return {}; }
    wxString getPortalKeywords() override { return {}; }
    int64_t getEstimatedSize() override { return 1 << 20; }
    // The count goes up before the delete because m_answers is a member and must not be touched
    // afterwards. The counter itself lives in the fixture, so a test can still read it and see
    // that the window gave the wizard back once per command.
    void destroy() override {
        ++m_answers.destroyed;
        delete this;
    }

    // The catalogue is written and loaded on the first call and then shared by later wizards for
    // the rest of the process. Loading this late matters, since the file goes below g_root, which
    // has to be set by then.
    static vesk::P<med::profile::IMediaFormats> formats() {
        static vesk::P<med::profile::IMediaFormats> loaded = [] {
            // The stream is a temporary that ends with this statement, so the file is flushed and
            // closed before load() opens it on the next line.
            std::ofstream(g_root / "catalogue.xml") << kCatalogue;
            return med::profile::CMediaFormats::load(wxString::FromUTF8((g_root / "catalogue.xml").string()));
        }();
        return loaded;
    }

private:
    SWizardAnswers& m_answers;
};

// Stands in for the program's message boxes while it lives: it records what would be shown and
// replies from a queue. The hook holds this object's address and the destructor removes the hook
// altogether, so use one at a time, in the scope around the command, and don't copy it.
struct SMessages {
    struct Shown {
        wxString message, caption;
        long style;
    };
    std::vector<Shown> shown;
    std::deque<int> answers;
    SMessages() {
        med::setMessageBoxHook([this](wxWindow*, const wxString& m, const wxString& c, long s) {
            shown.push_back({m, c, s});
            // The box is recorded before its reply is chosen. An empty queue replies wxID_OK, so a
            // test queues a reply just where it wants something else, such as wxID_NO or
            // wxID_CANCEL.
            if (answers.empty()) return int(wxID_OK);
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~SMessages() { med::setMessageBoxHook(nullptr); }
};

// Destroying a top-level window merely schedules its deletion, which happens while events are
// processed. Handlers may queue further events, so the round is repeated; five rounds keep the
// outer loop bounded.
void pump() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
    }
}

// Runs the command through the shell and collects its standard output in blocks of up to 4096
// bytes. The exit status is dropped and a pipe that fails to open gives an empty string, so
// callers judge the text itself. Paths with spaces need quotes in the command.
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

// The application and its log are shared by the whole suite, while the window and the answers are
// new for each test. What a test changes on s_app stays for the next one, apart from the autosave
// interval, which SetUp sets again.
class ProduceCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_app = med::test::startProgramApplication(s_log);
        ASSERT_TRUE(s_app);
    }
    // The shared log is emptied so that logged() can't find a line from an earlier test, and the
    // interval is set before the window is built.
    void SetUp() override {
        s_log->entries.clear();
        s_app->getSettings().autosaveInterval = 5;
        // The factory refers to this fixture object, which lives for one test, hence its removal
        // in TearDown. The raw pointer passes to the window, which has to end it through
        // destroy().
        CSlideshowDivadAvidavFrame::setEncodeWizardFactory([this](wxWindow*, int kind, double) {
            answers.kinds.push_back(kind);
            return new CFakeWizard(answers);
        });
        frame = new med::CSlideshowEditorFrame(nullptr);
        // Stopped on purpose: if the timer runs after a command, the command must have started it,
        // not the window's construction.
        frame->getAutosaveTimer()->Stop();
    }
    // The hooks are taken off before the window goes, and the events are pumped so that its
    // deferred deletion happens before the next test makes a new window. The disc dialog hook is
    // not among them; a test that sets it clears it itself.
    void TearDown() override {
        CSlideshowDivadAvidavFrame::setEncodeWizardFactory(nullptr);
        CSlideshowDivadAvidavFrame::setFinishedDialogRunner(nullptr);
        frame->Destroy();
        pump();
    }
    // Matches any part of an entry, among those recorded since the log was last cleared. Tests
    // that loop over rows clear it per row, or an earlier row's text would satisfy a later one.
    bool logged(const wxString& text) const {
        for (const auto& e : s_log->entries)
            if (e.Contains(text)) return true;
        return false;
    }
    // The handler runs to its end before this returns, including a whole production with its own
    // event loop. Tests can thus check the results on the next line, but have to install hooks and
    // replies beforehand.
    void command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->ProcessWindowEvent(event);
    }
    // The wizard's answers for a production into destination: a disc folder there, or show.mp4 in it.
    void answerTarget(const fs::path& destination, bool disc) {
        fs::create_directories(destination);
        answers.run = true;
        // Both flags move together, so this helper yields a disc folder or a movie file, not a
        // disc for the drive. Both paths are filled in either case.
        answers.dvd = answers.folder = disc;
        answers.targetFolder = wxString::FromUTF8(destination.string());
        answers.target = wxString::FromUTF8((destination / "show.mp4").string());
    }
    // The interval of 5 from SetUp is in minutes and the timer's in milliseconds: 5 * 60 * 1000 =
    // 300000. This also tells the window's own setting apart from a timer started with some other
    // value.
    void expectTimerRunning() {
        EXPECT_TRUE(frame->getAutosaveTimer()->IsRunning());
        EXPECT_EQ(frame->getAutosaveTimer()->GetInterval(), 300000);
    }

    static inline vesk::P<med::CDivadAvidavApp> s_app;
    static inline vesk::P<med::test::CRecordingLog> s_log = vesk::create<med::test::CRecordingLog>();
    SWizardAnswers answers;
    CSlideshowDivadAvidavFrame* frame = nullptr;
};

TEST_F(ProduceCommands, EveryCommandLogsItsTextAndOpensTheWizard) {
    // The row order counts: the wizard kinds expected after the loop are 0 to 4 in just this
    // sequence. answers.run stays false here, so each wizard is cancelled.
    const struct {
        int id;
        const char* log;
    } commands[] = {{CSlideshowDivadAvidavFrame::kProduceId, "Create slideshow"},
                    {CSlideshowDivadAvidavFrame::kProduceFileId, "Produce to file"},
                    {CSlideshowDivadAvidavFrame::kProducePortalId, "Create for videoportal"},
                    {CSlideshowDivadAvidavFrame::kProduceDiscId, "Burn a disc"},
                    {CSlideshowDivadAvidavFrame::kProduceDeviceId, "Create for device"}};
    for (const auto& c : commands) {
        s_log->entries.clear();
        // The previous command left the timer running, so without this stop the check below would
        // pass even if the present command did nothing to it.
        frame->getAutosaveTimer()->Stop();
        command(c.id);
        EXPECT_TRUE(logged(c.log)) << c.log;
        // Cancelled: nothing produced, the wizard gone, autosave on again.
        expectTimerRunning();
    }
    EXPECT_EQ(answers.kinds, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(answers.destroyed, 5);
}

TEST_F(ProduceCommands, AutosaveStaysOffWithoutAnInterval) {
    s_app->getSettings().autosaveInterval = 0;
    // SetUp stopped the timer, and a stopped timer would prove nothing. Starting it here shows
    // that the command turns it off and, with an interval of 0, leaves it off.
    frame->getAutosaveTimer()->Start(1000);
    command(CSlideshowDivadAvidavFrame::kProduceId);
    EXPECT_FALSE(frame->getAutosaveTimer()->IsRunning());
}

TEST_F(ProduceCommands, AnErrorOffersTheProblemReportAndAutosaveRunsAgain) {
    // The reason is logged and stands before the question.
    const struct {
        bool medError;
        const char* reason;
    } rows[] = {{false, "pages could not be built"},
                {true, "The disc menu theme \"/x/simplemenu.authedtheme\" is missing"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reason);
        answers.throwOnPages = true;
        answers.medError = row.medError;
        // The count is per row: one wizard is opened and must be given back exactly once, even
        // though createPages() throws before the wizard is run.
        answers.destroyed = 0;
        s_log->entries.clear();
        SMessages messages;
        // Declines the problem report. Without a queued reply the hook would return wxID_OK, which
        // is no answer to a yes/no box.
        messages.answers.push_back(wxID_NO);
        command(CSlideshowDivadAvidavFrame::kProduceFileId);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].message,
                  wxString::FromUTF8(row.reason) + "\n\nAn error occurred. Send a Problem Report to Tervalon?");
        EXPECT_EQ(messages.shown[0].caption, "An error occurred");
        EXPECT_EQ(messages.shown[0].style, wxYES_NO | wxICON_ERROR);
        EXPECT_TRUE(logged(wxString::FromUTF8(row.reason)));
        EXPECT_EQ(answers.destroyed, 1);
        expectTimerRunning();
    }
}

// A missing file, or a helper's pipe another program took first, is no fault of the program: the box
// says what happened and offers no problem report.
TEST_F(ProduceCommands, AMissingFileOrATakenPipeIsSaidWithoutTheProblemReport) {
    // Shared by two rows: the encoder's and the plug-in's errors are of different classes and
    // carry different internal texts, yet the user is to read the same sentence.
    const std::string pipeTaken =
        "Another program took the connection meant for one of the program's helper processes, so the work was "
        "stopped. Close programs you do not know and try again.";
    const struct {
        const char* name;
        std::exception_ptr error;
        std::string message;
    } rows[] = {
        {"missing clip", std::make_exception_ptr(med::CError(med::CError::kFileNotFound, "file:///gone/clip.mp4")),
         "Could not access the file \"/gone/clip.mp4\". Maybe it has been deleted or is used by another program."},
        // The texts the encoder's and the plug-ins' pipes raise when their peer is not their own slave.
        {"encoder pipe",
         std::make_exception_ptr(mge::slv::CSlvError(vesk::String(u"mge_slv: the pipe's peer is not the slave that was started"))),
         pipeTaken},
        {"plug-in pipe",
         std::make_exception_ptr(kmf2::common::CKMFError(
             vesk::String(u"CKMFPluginBoxed::createSlave: the pipe's peer is not the slave that was started."))),
         pipeTaken}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        answers.pagesError = row.error;
        s_log->entries.clear();
        SMessages messages;
        command(CSlideshowDivadAvidavFrame::kProduceFileId);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].message.utf8_string(), row.message);
        EXPECT_EQ(messages.shown[0].caption, "An error occurred");
        // An OK button in place of yes and no is what shows that no report is offered, so no reply
        // has to be queued for this box.
        EXPECT_EQ(messages.shown[0].style, wxOK | wxICON_ERROR);
        expectTimerRunning();
    }
}

TEST_F(ProduceCommands, ThePoorDecoderWarningCanCancel) {
    // The wizard would go through, so a cancelled wizard can't be what ends the command; the reply
    // to the warning has to do it.
    answers.run = true;
    s_app->setPoorAudioDecoder(true);
    SMessages messages;
    messages.answers.push_back(wxID_CANCEL);
    command(CSlideshowDivadAvidavFrame::kProduceId);
    // Reset straight after the command, ahead of the ASSERT below, because the application is
    // shared and a failing ASSERT leaves the test at once.
    s_app->setPoorAudioDecoder(false);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Poor audio decoder found");
    expectTimerRunning();
}

TEST_F(ProduceCommands, TheCreditsAtEachEndAreFoundByTheirPosition) {
    auto* list = frame->getTrackList();
    EXPECT_FALSE(frame->findCreditsItem(0));
    auto credits = [&](int position) {
        auto result = vesk::create<med::CCreditsWizardResult>();
        result->setPosition(position);
        return list->addCredits(result, 3);
    };
    list->addPicture(wxFileName("/media/a.jpg"), 5, -1, true);
    // The closing credits are added first, so a search that simply took the first credits item
    // would return the wrong one for position 0. The third item repeats position 0, and the lookup
    // must still give the opening added before it. A position without credits gives null.
    const auto closing = credits(1);
    const auto opening = credits(0);
    const auto second = credits(0);
    EXPECT_EQ(frame->findCreditsItem(0).get(), opening.get());
    EXPECT_EQ(frame->findCreditsItem(1).get(), closing.get());
    EXPECT_NE(frame->findCreditsItem(0).get(), second.get());
    EXPECT_FALSE(frame->findCreditsItem(2));
}

// Counts the folders directly inside, not files or deeper levels; each true adds 1. Tests compare
// the count before and after a production to see that no working folder stays behind. A folder
// that doesn't exist makes the iterator throw.
size_t folderCount(const fs::path& folder) {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(folder)) n += entry.is_directory();
    return n;
}

TEST_F(ProduceCommands, ADiscOntoADriveLogsItsContentWritesNoDiscAndSaysSo) {
    answers.run = true;
    // answers.folder stays false, which makes this a disc for the drive and not a disc folder.
    answers.dvd = true;
    frame->getTrackList()->addPicture(wxFileName("/media/beach.jpg"), 5, -1, false);
    const fs::path temp = s_app->getTempDir().GetPath().utf8_string();
    const size_t before = folderCount(temp);
    SMessages messages;
    command(CSlideshowDivadAvidavFrame::kProduceDiscId);
    EXPECT_TRUE(logged("Disc content:"));
    // The made-up picture cannot be opened: the window may name it too.
    std::vector<wxString> told;
    // Boxes about unreadable pictures are left out, so the check below holds whether or not the
    // window mentions the made-up file. What remains must be the one sentence about the disc.
    for (const auto& shown : messages.shown)
        if (!shown.message.StartsWith("The following images could not be opened")) told.push_back(shown.message);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "No disc was written.");
    EXPECT_EQ(folderCount(temp), before);
    EXPECT_EQ(s_app->getSettings().lastDiscTitle, "Urlaub");
    EXPECT_TRUE(frame->IsEnabled());
    expectTimerRunning();
}

TEST_F(ProduceCommands, ADiscFolderIsWrittenThatLsdvdReads) {
    // The shell's command -v returns non-zero for a tool it can't find. The test is then skipped,
    // not failed, and names the tool.
    for (const char* tool : {"dvdauthor", "lsdvd", "ffmpeg"})
        if (std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) != 0)
            GTEST_SKIP() << tool << " missing";
    for (const char* name : {"disc1.jpg", "disc2.jpg"}) {
        wxImage image(320, 180);
        image.SetRGB(wxRect(0, 0, 320, 180), 200, 60, 30);
        ASSERT_TRUE(image.SaveFile(wxString::FromUTF8((g_root / name).string()), wxBITMAP_TYPE_JPEG));
        // Two pictures of 5 seconds each, added without transitions, give the 10 seconds expected
        // from the disc's first title.
        frame->getTrackList()->addPicture(wxFileName(wxString::FromUTF8((g_root / name).string())), 5, -1, true);
    }
    const fs::path destination = g_root / "Urlaub";
    fs::create_directories(destination);
    answers.run = answers.dvd = answers.folder = true;
    answers.targetFolder = wxString::FromUTF8(destination.string());
    const fs::path temp = s_app->getTempDir().GetPath().utf8_string();
    const size_t before = folderCount(temp);
    CSlideshowDivadAvidavFrame::setDiscDialogHook([](med::CMoviediscEncodeStatusDialog& dialog) {
        // The user closes the dialog once it says how the run ended.
        dialog.setCloseStateHook([&dialog] {
            wxCommandEvent click(wxEVT_BUTTON, XRCID("AbortButton"));
            dialog.onAbortButton(click);
        });
        dialog.setErrorPresenter([](const wxString& text) { ADD_FAILURE() << text.utf8_string(); });
    });
    SMessages messages;
    command(CSlideshowDivadAvidavFrame::kProduceDiscId);
    CSlideshowDivadAvidavFrame::setDiscDialogHook(nullptr);
    // No box is expected in a good run, so any that appeared is reported with its caption and
    // text, which says more than a bare count.
    for (const auto& m : messages.shown) ADD_FAILURE() << m.caption.utf8_string() << ": " << m.message.utf8_string();
    EXPECT_TRUE(logged("Disc content:"));
    EXPECT_EQ(folderCount(temp), before);
    const std::string listing = commandOutput("lsdvd -x '" + destination.string() + "' 2>/dev/null");
    // The match holds iterators into listing, so listing must stay a named string that lives as
    // long as length is read.
    std::smatch length;
    ASSERT_TRUE(std::regex_search(listing, length, std::regex(R"(Title: 01, Length: (\d+):(\d+):(\d+\.\d+))")))
        << listing;
    // Hours, minutes and seconds are added up: 00:00:10.000 gives 0 * 3600 + 0 * 60 + 10.0 = 10
    // seconds. The tolerance of 0.1 allows a few frames more or less.
    const double seconds = std::stoi(length[1]) * 3600 + std::stoi(length[2]) * 60 + std::stod(length[3]);
    EXPECT_NEAR(seconds, 10, 0.1);
    EXPECT_TRUE(frame->IsEnabled());
    expectTimerRunning();
}

// A clip whose file went after it was added: nothing is made, on a disc or in a file, and the box names
// the file.
TEST_F(ProduceCommands, AMissingClipIsRefusedBeforeAnythingIsMadeNamingTheFile) {
    // The space in the name is deliberate work for the quoting in the command below and for the
    // path shown in the box.
    const fs::path clip = g_root / "gone clip.mp4";
    const std::string make = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=320x180:rate=25:duration=3 "
                             "-c:v libx264 -pix_fmt yuv420p '" + clip.string() + "'";
    const struct {
        const char* name;
        bool disc;
        int command;
    } rows[] = {{"disc folder", true, CSlideshowDivadAvidavFrame::kProduceDiscId},
                {"video file", false, CSlideshowDivadAvidavFrame::kProduceFileId}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The clip is made anew for each row, because the row before deleted it. It has to exist
        // while it is added to the track list and vanish before the command.
        if (std::system(make.c_str()) != 0) GTEST_SKIP() << "ffmpeg made no clip";
        auto item = frame->getTrackList()->addVideoClip(wxFileName(wxString::FromUTF8(clip.string())), 0, 3, 0);
        ASSERT_TRUE(item);
        fs::remove(clip);
        const fs::path destination = g_root / (std::string("NoClip-") + row.name);
        answerTarget(destination, row.disc);
        const fs::path temp = s_app->getTempDir().GetPath().utf8_string();
        const size_t before = folderCount(temp);
        // Set by the dialog hook and expected to stay false: the refusal must come before
        // authoring is opened, not out of it.
        bool authoring = false;
        // Should it start, authoring is stopped at once and the movie's finished actions are none.
        CSlideshowDivadAvidavFrame::setDiscDialogHook([&](med::CMoviediscEncodeStatusDialog& dialog) {
            authoring = true;
            dialog.setCloseStateHook([&dialog] {
                wxCommandEvent click(wxEVT_BUTTON, XRCID("AbortButton"));
                dialog.onAbortButton(click);
            });
            dialog.setErrorPresenter([](const wxString&) {});
        });
        CSlideshowDivadAvidavFrame::setFinishedDialogRunner([](wxWindow*, const wxString&) { return int(med::kFinishedNone); });
        SMessages messages;
        command(row.command);
        // The hook refers to this row's authoring flag, so it is removed before the flag goes out
        // of scope.
        CSlideshowDivadAvidavFrame::setDiscDialogHook(nullptr);
        EXPECT_FALSE(authoring) << "the authoring dialog was opened";
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].message.utf8_string(), "Could not access the file \"" + clip.string() +
                                                               "\". Maybe it has been deleted or is used by another program.");
        EXPECT_EQ(messages.shown[0].style, wxOK | wxICON_ERROR);
        // answerTarget() created the folder itself, so it exists and must have nothing in it. Each
        // row has its own folder, which keeps one row's output from being blamed on the other.
        EXPECT_TRUE(fs::is_empty(destination)) << "something was made";
        EXPECT_EQ(folderCount(temp), before);
        EXPECT_TRUE(frame->IsEnabled());
        expectTimerRunning();
        // The window lives on through both rows, so the item is taken out to let the next row
        // start with its own clip alone.
        frame->getTrackList()->removeItem(item.get());
    }
}

TEST_F(ProduceCommands, TheFileRouteMakesTheMovieAndOffersTheFinishedActions) {
    if (std::system("ffprobe -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffprobe here";
    for (const char* name : {"eins.jpg", "zwei.jpg"}) {
        wxImage image(320, 180);
        image.SetRGB(wxRect(0, 0, 320, 180), 40, 90, 200);
        ASSERT_TRUE(image.SaveFile(wxString::FromUTF8((g_root / name).string()), wxBITMAP_TYPE_JPEG));
        // Without transitions: two 5-s pictures make the 10-s show.
        frame->getTrackList()->addPicture(wxFileName(wxString::FromUTF8((g_root / name).string())), 5, -1, true);
    }
    answers.run = true;
    answers.target = wxString::FromUTF8((g_root / "show.mp4").string());
    int finished = 0;
    // Replaces the dialog shown after a finished movie. It must come up exactly once, with an
    // empty url since nothing was uploaded, and the reply asks for no further action.
    CSlideshowDivadAvidavFrame::setFinishedDialogRunner([&](wxWindow*, const wxString& url) {
        ++finished;
        EXPECT_TRUE(url.empty());
        return int(med::kFinishedNone);
    });
    SMessages messages;
    command(CSlideshowDivadAvidavFrame::kProduceId);
    for (const auto& m : messages.shown) ADD_FAILURE() << m.caption.utf8_string() << ": " << m.message.utf8_string();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(logged("Bitrate=1536000, MaxBitrate=3072000, WidthxHeight=640x360"));
    const std::string target = (g_root / "show.mp4").string();
    const std::string streams = commandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                              "stream=width,height,avg_frame_rate -of default=nw=1 '" + target + "'");
    // The three values are searched as one block, so they must stand in this order on consecutive
    // lines; nw=1 drops the section headers that would otherwise surround them.
    EXPECT_NE(streams.find("width=640\nheight=360\navg_frame_rate=25/1"), std::string::npos) << streams;
    const double duration =
        std::atof(commandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + target + "'").c_str());
    // 0.04 seconds is one frame at 25 frames per second. If ffprobe prints nothing, atof gives 0
    // and the check fails as it should.
    EXPECT_NEAR(duration, 10.0, 0.04);
    EXPECT_TRUE(frame->IsEnabled());
    expectTimerRunning();
}

// A suspend in the middle would cut the movie off: the sleep lock is held while a file or a disc folder is
// made, and given back when it is made.
TEST_F(ProduceCommands, EveryProductionKeepsTheMachineAwakeUntilItEnds) {
    for (const char* tool : {"dvdauthor", "ffprobe"})
        if (std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) != 0)
            GTEST_SKIP() << tool << " missing";
    vesk::test::CFakeLogin login;
    if (login.address().empty()) GTEST_SKIP() << "dbus-daemon could not start a bus";
    ASSERT_TRUE(login.serving());
    const char* old = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    // Copied before setenv, which may invalidate the pointer from getenv. Afterwards old serves
    // merely to tell whether the variable was set, so that the end of the test either restores the
    // value or removes it.
    const std::string previous = old ? old : "";
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", login.address().c_str(), 1);
    wxImage image(320, 180);
    image.SetRGB(wxRect(0, 0, 320, 180), 90, 160, 30);
    const wxString picture = wxString::FromUTF8((g_root / "awake.jpg").string());
    ASSERT_TRUE(image.SaveFile(picture, wxBITMAP_TYPE_JPEG));
    frame->getTrackList()->addPicture(wxFileName(picture), 2, -1, true);
    CSlideshowDivadAvidavFrame::setFinishedDialogRunner([](wxWindow*, const wxString&) { return int(med::kFinishedNone); });
    CSlideshowDivadAvidavFrame::setDiscDialogHook([](med::CMoviediscEncodeStatusDialog& dialog) {
        dialog.setCloseStateHook([&dialog] {
            wxCommandEvent click(wxEVT_BUTTON, XRCID("AbortButton"));
            dialog.onAbortButton(click);
        });
        dialog.setErrorPresenter([](const wxString& text) { ADD_FAILURE() << text.utf8_string(); });
    });
    const struct {
        const char* name;
        int command;
        bool disc;
    } rows[] = {{"video file", CSlideshowDivadAvidavFrame::kProduceId, false},
                {"disc folder", CSlideshowDivadAvidavFrame::kProduceDiscId, true}};
    // Counts the productions already checked and is also the index of the next lock. In the first
    // row it is 0, so one request is expected and lock 0 is watched; in the second it is 1, so two
    // requests and lock 1.
    size_t locks = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path destination = g_root / (std::string("Awake-") + row.name);
        answerTarget(destination, row.disc);
        // The production's own event loop turns the timer: it looks while the work goes on.
        int heldSeen = 0;
        wxTimer look;
        look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (login.asked().size() == locks + 1 && login.held(locks)) ++heldSeen;
        });
        // Every 20 ms the handler checks whether this row's lock has been asked for and is held.
        // One hit is enough, as the number depends on how long the work takes.
        look.Start(20);
        SMessages messages;
        command(row.command);
        look.Stop();
        for (const auto& m : messages.shown) ADD_FAILURE() << m.caption.utf8_string() << ": " << m.message.utf8_string();
        EXPECT_FALSE(fs::is_empty(destination)) << "nothing was made";
        ASSERT_EQ(login.asked().size(), locks + 1);
        EXPECT_EQ(login.asked()[locks], "sleep block");
        EXPECT_GT(heldSeen, 0) << "the lock was not held while the production ran";
        // command() has returned by now, so the lock must have been given back by the production
        // itself and not by the window's destruction in TearDown.
        EXPECT_TRUE(login.released(locks)) << "the lock was kept after the production";
        ++locks;
    }
    CSlideshowDivadAvidavFrame::setDiscDialogHook(nullptr);
    old ? (void)::setenv("DBUS_SYSTEM_BUS_ADDRESS", previous.c_str(), 1) : (void)::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

TEST_F(ProduceCommands, MissingPicturesAreMentionedOnlyWhileTheirPlaceholdersRemain) {
    if (std::system("ffprobe -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffprobe here";
    wxImage image(320, 180);
    image.SetRGB(wxRect(0, 0, 320, 180), 10, 200, 90);
    const wxString picture = wxString::FromUTF8((g_root / "present.jpg").string());
    ASSERT_TRUE(image.SaveFile(picture, wxBITMAP_TYPE_JPEG));
    const struct {
        bool placeholder;
        size_t messages;
    } cases[] = {{false, 0}, {true, 1}};
    for (const auto& c : cases) {
        frame->getTrackList()->clearAll();
        frame->getTrackList()->addPicture(wxFileName(picture), 2, -1, true);
        if (c.placeholder) frame->getTrackList()->addMissingPicture(wxFileName("/gone/lost.jpg"), 2, -1, true);
        // The flag says the project has missing pictures in both cases; what differs is whether a
        // placeholder is still in the track list. Without one no box may appear and the ignored
        // flag stays false; with one the default OK reply lets production go on and the flag
        // becomes true.
        s_app->setProjectHasMissingPictures(true);
        s_app->setMissingPicturesIgnored(false);
        answers.run = true;
        answers.target = wxString::FromUTF8((g_root / "missing.mp4").string());
        SMessages messages;
        command(CSlideshowDivadAvidavFrame::kProduceId);
        ASSERT_EQ(messages.shown.size(), c.messages) << c.placeholder;
        if (c.messages) { EXPECT_EQ(messages.shown[0].caption, "Missing images"); }
        EXPECT_EQ(s_app->getMissingPicturesIgnored(), c.placeholder);
    }
    // Both flags sit on the shared application and would otherwise carry over into whichever test
    // runs next.
    s_app->setProjectHasMissingPictures(false);
    s_app->setMissingPicturesIgnored(false);
}

}  // namespace

int main(int argc, char** argv) {
    // The tests save JPEG pictures through wxImage, which fails without a registered handler, so
    // this comes before the tests are run.
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_producecommands_test", g_root);
}
