// Producing a video file: the size estimate, the renderer's progress into the status dialog, a real
// encoding under the dialog with abort and failure, and the upload to a local HTTPS portal.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include "https_fixture.h"
#include "med/production/BitrateCalculator.h"
#include "med/production/CommandLineProduction.h"
#include "med/production/FileProduction.h"
#include "med/production/ProduceWorkflow.h"
#include "med/services/DivadAvidavApp.h"
#include "med/production/EncodeStatusDialog.h"
#include "med/services/Helpers.h"
#include "med/production/MoviediscEncodeProcess.h"
#include "med/services/VideoPortal.h"
#include "med_test_support.h"
#include "kmf2/common/KMFError.h"
#include "mge/GraphBuilder.h"
#include "mge/Slave.h"
#include "moviedisc/handler/MovieDiscHandler.h"
#include "vesk/JsonValueStore.h"
#include "../../../vesk/test/private_display.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;
std::string g_display;

// googletest takes ownership of the environment. It has to be registered before the tests start,
// which initialising this global ensures.
const testing::Environment* const g_wx =
    testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("med_produce_test"));

// ---- a small catalogue written here, so the numbers of the cases are the file's
const char* const kCatalogue = R"(<mediaformats>
<format type="mpeg" subtype="fileexport" textid="t.mp4" text="MP4"><param name="maxduration" value="600"/>
 <profile type="normal" textid="p.one" text="One" extension="mp4">
  <video type="h264"><aspect type="16:9">
   <quality width="1280" height="720" quality="1.0"><param name="maxbpp" value="0.2"/><param name="minbppcalculation" value="0.1"/></quality>
   <quality width="640" height="360" quality="0.8"><param name="minbpp" value="0.05"/><param name="minbppcalculation" value="0.1"/></quality>
  </aspect></video>
  <audio type="aac"><quality samplerate="48000" channel="2" bitrate="128" quality="1.0"/>
   <quality samplerate="48000" channel="2" bitrate="64" quality="0.9"/></audio>
 </profile>
 <profile type="normal" textid="p.limit" text="Limit" extension="mp4">
  <video type="h264"><aspect type="16:9"><quality width="1280" height="720" quality="1.0"><param name="maxbpp" value="0.2"/><param name="maxsizebytes" value="20971520"/></quality></aspect></video>
  <audio type="aac"><quality samplerate="48000" channel="2" bitrate="128" quality="1.0"/></audio>
 </profile>
 <profile type="normal" textid="p.narrow" text="Narrow" extension="mp4">
  <video type="h264"><aspect type="4:3"><quality width="640" height="480" quality="1.0"><param name="maxbpp" value="0.2"/></quality></aspect></video>
  <audio type="aac"><quality samplerate="48000" channel="2" bitrate="128" quality="1.0"/></audio>
 </profile>
 <profile type="normal" textid="p.ceiling" text="Ceiling" extension="mp4"><param name="maxbitrate" value="3000"/>
  <video type="h264"><aspect type="16:9"><quality width="1280" height="720" quality="1.0"><param name="maxbpp" value="0.2"/></quality></aspect></video>
  <audio type="aac"><quality samplerate="48000" channel="2" bitrate="128" quality="1.0"/></audio>
 </profile>
</format></mediaformats>)";

// The catalogue is written and loaded at the first call and then shared by all cases. That call
// must come after main has set up g_root, so no global may be initialised from it. A failed load
// stays null, which the first case checks.
vesk::P<med::profile::IMediaFormats> catalogue() {
    static vesk::P<med::profile::IMediaFormats> formats = [] {
        const fs::path file = g_root / "catalogue.xml";
        std::ofstream(file) << kCatalogue;
        return med::profile::CMediaFormats::load(wxString::FromUTF8(file.string()));
    }();
    return formats;
}

// The index follows the order in kCatalogue: 0 is One, 1 is Limit with its size limit, 2 is Narrow
// with a 4:3 ladder only, 3 is Ceiling with its maximum bitrate.
vesk::P<med::profile::IProfile> profileAt(int index) { return catalogue()->getFormat(0)->getProfile(index); }

// The ladders are taken for aspect 1, which is 16:9. The frame rate comes as a fraction a / b, so
// that 30000/1001 can be given exactly.
vesk::P<med::CBitrateCalculator> calculator(int profile, double duration, int norm = 1) {
    int a = 0, b = 0;
    med::frameRateOfNorm(norm, a, b);
    auto p = profileAt(profile);
    return med::CBitrateCalculator::create(med::videoLadderOf(p.get(), 1), med::audioLadderOf(p.get()), duration, a, b);
}

TEST(BitrateCalculator, SizesAndFramesByTable) {
    ASSERT_TRUE(catalogue());
    // Sixty seconds make 60 × 25 = 1500 frames in norm 1 and 60 × 30000/1001 = 1798.2 in norm 2,
    // cut to 1798. Norm 0 counts one frame a second.
    EXPECT_EQ(calculator(0, 60, 1)->getFrameCount(), 1500);
    EXPECT_EQ(calculator(0, 60, 2)->getFrameCount(), 1798);
    EXPECT_EQ(calculator(0, 60, 0)->getFrameCount(), 60);
    // A frame may take 1280 × 720 × 0.2 = 184320 bits, and 100 s hold 2500 frames. At 8388608 bits
    // to the megabyte that is 54.93 MB, with no sound in the figure.
    EXPECT_NEAR(calculator(0, 100)->maxSize(), 1280.0 * 720 * 0.2 * 2500 / 8388608, 1e-9);
    EXPECT_EQ(med::fileSizeLabel(calculator(0, 100)->maxSize()), "Resulting filesize: 54.93 MB");
    // The profile's maxsizebytes of 20971520 is 20 MB and wins over the 54.93 MB that its bits per
    // pixel would allow.
    EXPECT_NEAR(calculator(1, 100)->maxSize(), 20.0, 1e-9);
    auto c = calculator(0, 100);
    // A kilobit counts 1024 bits here: 128 × 1024 × 100 / 8388608 = 1.5625 MB.
    EXPECT_NEAR(c->audioSize(profileAt(0)->getAudio(0)->getQuality(0).get()), 1.5625, 1e-12);
}

TEST(BitrateCalculator, TheAudioStepsDownFirstThenTheVideo) {
    auto c = calculator(0, 100);
    auto p = profileAt(0);
    auto video = med::videoLadderOf(p.get(), 1);
    auto audio = med::audioLadderOf(p.get());
    // Plenty: the first entries.
    auto rich = c->computeResult(200, video, audio);
    EXPECT_EQ(rich->getVideoQuality()->getWidth(), 1280);
    EXPECT_EQ(rich->getAudioBitrate(), 128);
    // Too few bits for 1280 × 720 at 0.1 bpp: audio loses 0.1 < video's 0.2, then the video steps down.
    const double target = 1.5625 + 640.0 * 360 * 0.1 * 2500 / 8388608 + 0.5;
    // The target is about 8.93 MB: 1.5625 for the better sound, 6.87 for 640 × 360 at 0.1 bit per
    // pixel and 0.5 to spare. The larger picture would need 27.47 MB at that rate, so stepping the
    // sound down alone cannot save it.
    auto poor = c->computeResult(target, video, audio);
    EXPECT_EQ(poor->getAudioBitrate(), 64);
    EXPECT_EQ(poor->getVideoQuality()->getWidth(), 640);
    EXPECT_GT(poor->getVideoBitrate(), 0);
    // Below the audio alone: no negative video bitrate.
    EXPECT_EQ(c->computeResult(0.1, video, audio)->getVideoBitrate(), 0);
}

// A show of no length has no frames and no seconds, so the bitrate, the bits per pixel and the
// quality factor would each divide by zero without a guard. They have to come out as 0 or at least
// finite.
TEST(BitrateCalculator, NothingDividesByZero) {
    auto empty = calculator(0, 0);
    EXPECT_EQ(empty->getFrameCount(), 0);
    auto p = profileAt(0);
    auto result = empty->computeResult(10, med::videoLadderOf(p.get(), 1), med::audioLadderOf(p.get()));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getVideoBitrate(), 0);
    EXPECT_TRUE(std::isfinite(result->getQualityFactor()));
    // The audio quality may be null here.
    EXPECT_EQ(empty->bitsPerPixel(10, result->getVideoQuality().get(), nullptr), 0.0);
    // An upload speed of 0 is not divided by either; it gives the shortest text.
    EXPECT_EQ(med::uploadTimeText(7680, 0), "Less than a minute");
}

TEST(BitrateCalculator, LaddersByAspect) {
    // A 16:9 project estimates a 4:3-only profile with its 4:3 ladder; a 4:3 project has none for 16:9 only.
    EXPECT_EQ(med::videoLadderOf(profileAt(2).get(), 1)->getQuality(0)->getWidth(), 640);
    // Falling back to another aspect works one way only: aspect 2 finds nothing in a profile with
    // 16:9 alone, the unknown aspect 3 finds nothing, and a null profile is answered with null.
    EXPECT_FALSE(med::videoLadderOf(profileAt(0).get(), 2));
    EXPECT_FALSE(med::videoLadderOf(profileAt(0).get(), 3));
    EXPECT_FALSE(med::videoLadderOf(nullptr, 1));
}

TEST(BitrateCalculator, UploadTimesAndGauge) {
    // The speed of 128 is in kilobytes a second, so 7680 lasts 60 s. 128 × 150 lasts 150 s, which
    // is 2.5 minutes and is shown as 3; 29 s falls under the minute.
    const struct {
        double kilobytes;
        const char* text;
    } rows[] = {{7680, "One minute"}, {128 * 150, "~ 3 minutes"}, {128 * 29, "Less than a minute"}};
    for (const auto& row : rows) EXPECT_EQ(med::uploadTimeText(row.kilobytes, 128), row.text) << row.kilobytes;
    // The gauge is not a plain percentage. Half the quality already shows 79 and a quarter 39,
    // while the ends stay at 100 and 0.
    EXPECT_EQ(med::qualityGaugeValue(100, 1.0), 100);
    EXPECT_EQ(med::qualityGaugeValue(100, 0.5), 79);
    EXPECT_EQ(med::qualityGaugeValue(100, 0.25), 39);
    EXPECT_EQ(med::qualityGaugeValue(100, 0.0), 0);
}

TEST(BitrateCalculator, TheProfilesCeilingHoldsTheVideoBitrate) {
    // 100 s of PAL beside 128 kbit/s of sound (1.5625 MB): each megabyte more gives the video 81.92 kbit/s,
    // up to the profile's "maxbitrate" of 3000 kbit/s.
    auto c = calculator(3, 100);
    auto p = profileAt(3);
    auto video = med::videoLadderOf(p.get(), 1);
    auto audio = med::audioLadderOf(p.get());
    // 25 MB give 25 × 81.92 = 2048 kbit/s, and 3000 / 81.92 = 36.62 MB just reach the ceiling. 40
    // MB would give 3276 and are held at 3000, as is the whole maxSize. With nothing left for the
    // picture the rate is 0.
    const struct {
        double videoMegabytes;
        int bitrate;
    } rows[] = {{25, 2048}, {3000 / 81.92, 3000}, {40, 3000}, {c->maxSize() - 1.5625, 3000}, {0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.videoMegabytes);
        const double target = 1.5625 + row.videoMegabytes;
        // The single calculation and the full result must both hold the ceiling, since either can
        // be asked for a rate.
        EXPECT_EQ(c->videoBitrate(target, video->getQuality(0).get(), audio->getQuality(0).get()), row.bitrate);
        EXPECT_EQ(c->computeResult(target, video, audio)->getVideoBitrate(), row.bitrate);
    }
    // Without a ceiling of its own the profile's estimate goes past 3000.
    EXPECT_GT(calculator(0, 100)->computeResult(54, med::videoLadderOf(profileAt(0).get(), 1),
                                               med::audioLadderOf(profileAt(0).get()))->getVideoBitrate(),
              3000);
}

TEST(BitrateCalculator, TheShippedProfilesCeilingsReachTheEncoder) {
    const fs::path shipped = fs::path(MED_BIN_DIR) / "profile" / "mediaformats.xml";
    // The shipped catalogue exists only after the program's folder has been built, so its absence
    // skips the case and does not fail it.
    if (!fs::exists(shipped)) GTEST_SKIP() << "the program's profile folder is not built";
    auto formats = med::profile::CMediaFormats::load(wxString::FromUTF8(shipped.string()));
    ASSERT_TRUE(formats);
    // The bit rate the encoder is given for a 16:9 PAL show of 119 s, in bits per second.
    const struct {
        const char* profile;
        double quality;
        int64_t ceiling;
        // Whether this quality pushes the rate up to the ceiling or leaves it well below.
        bool reached;
    } rows[] = {{"med.profile.mp4.hd", 1.0, 12000000, true},
                {"med.profile.mp4.hd", 0.5, 12000000, false},
                {"med.profile.mp4.uhd", 1.0, 40000000, true},
                {"med.profile.mp4.uhd", 0.25, 40000000, false},
                {"med.profile.portal.hd", 1.0, 2000000LL * 1024, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.profile) + " at " + std::to_string(row.quality));
        vesk::P<med::profile::IProfile> profile;
        vesk::P<med::profile::IMediaFormat> format;
        ASSERT_TRUE(med::findFileProfile(formats.get(), row.profile, profile, format));
        // The last two arguments pick 16:9 and PAL, the same values that the calculator cases use.
        auto result = med::bitrateForQuality(profile.get(), 119, row.quality, 1, 1);
        ASSERT_TRUE(result);
        const med::SEncoderTexts texts;
        const int64_t bitrate = med::makeVideoEncoderInfo(*result, format->getType(), texts, nullptr).bitrate;
        // Rates are whole kilobits of 1024 bits, so a ceiling is rarely met exactly: 12000000 /
        // 1024 = 11718.75, and 11718 × 1024 = 11999232. A rate at its ceiling therefore lies less
        // than 1024 below it.
        EXPECT_LE(bitrate, row.ceiling);
        // At its ceiling the rate is the ceiling's last whole kilobit.
        if (row.reached) EXPECT_GT(bitrate, row.ceiling - 1024);
        else EXPECT_LT(bitrate, row.ceiling - 1024);
    }
}

// ---- the dialog
vesk::P<med::CDivadAvidavApp> g_app;
// Given to the program before onInit and kept for the whole run. Tests clear its entries before
// they look for something.
vesk::P<med::test::CRecordingLog> g_log;

// Gives each test a fresh status dialog whose clock, error display and abort step are replaced, so
// nothing waits for a user or for real time. The program object is shared by all tests.
class ProduceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // UploadTest derives from this fixture, so the function runs again for its suite. The
        // program must be set up only once in a process.
        if (g_app) return;
        g_log = vesk::create<med::test::CRecordingLog>();
        g_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        // The global is set before onInit, so code that looks up the program while it starts finds
        // this one.
        vesk::getGlobal<med::CDivadAvidavApp>() = g_app;
        g_app->setLogManager(g_log);
        g_app->getSettings().language = "en-us";
        ASSERT_TRUE(g_app->onInit());
    }
    void SetUp() override {
        m_dialog = new med::CEncodeStatusDialog(nullptr);
        // The clock reads m_now at each call, so a test moves time on by adding seconds to it.
        m_dialog->setClock([this] { return m_now; });
        // Errors are collected in place of being shown, where a message box would halt the test.
        m_dialog->setErrorPresenter([this](const wxString& text) { m_errors.push_back(text); });
        // Pressing Abort leads here. The hook counts the call and goes straight on to abort, so
        // the press takes effect without a further answer.
        m_dialog->setCloseStateHook([this] {
            ++m_closeStates;
            m_dialog->abort();
        });
    }
    // wxWidgets windows are ended with Destroy and not with delete, because events may still be
    // queued for them.
    void TearDown() override { m_dialog->Destroy(); }

    wxString label(const char* name) { return XRCCTRL(*m_dialog, name, wxStaticText)->GetLabel(); }
    int bar() { return XRCCTRL(*m_dialog, "ProgressBar", wxGauge)->GetValue(); }
    int range() { return XRCCTRL(*m_dialog, "ProgressBar", wxGauge)->GetRange(); }
    // Queues the position as the renderer does and then delivers it at once, so the labels can be
    // read as soon as this returns.
    void position(double x, int pass) {
        m_dialog->GetEventHandler()->AddPendingEvent(med::CEncodeStatusSetPositionEvent(x, pass));
        med::dispatchPendingGuiEvents();
    }

    med::CEncodeStatusDialog* m_dialog = nullptr;
    // In seconds. Only the differences between two readings matter to the cases.
    long m_now = 1000;
    std::vector<wxString> m_errors;
    int m_closeStates = 0;
};

TEST_F(ProduceTest, TheListenerSplitsTwoPassesAndReportsOneInEleven) {
    med::CMoviediscEncodeProcess process(m_dialog, true, 100);
    // The first pass has 0.4 of the bar and the second 0.6. Position 50 of 100 gives 0.5 × 0.4 =
    // 0.2. The fall back to 0 marks the second pass, so the next 50 gives 0.4 + 0.5 × 0.6 = 0.7.
    // The calls depend on each other and must stay in this order.
    EXPECT_DOUBLE_EQ(process.fractionOf(50), 0.2);
    EXPECT_DOUBLE_EQ(process.fractionOf(0), 0.4);
    EXPECT_DOUBLE_EQ(process.fractionOf(50), 0.7);
    med::CMoviediscEncodeProcess single(m_dialog, false, 100);
    // A position past the end is held at 1, and a total of 0 below counts as finished, so nothing
    // is divided by it.
    EXPECT_DOUBLE_EQ(single.fractionOf(150), 1.0);
    med::CMoviediscEncodeProcess none(m_dialog, false, 0);
    EXPECT_DOUBLE_EQ(none.fractionOf(5), 1.0);

    med::CMoviediscEncodeProcess reports(m_dialog, false, 100);
    // Ten reports are swallowed and the eleventh moves the bar, which keeps the event queue short
    // while the renderer reports quickly.
    for (int i = 0; i < 10; ++i) reports.onPosition(0, 50);
    med::dispatchPendingGuiEvents();
    EXPECT_EQ(bar(), 0);
    reports.onPosition(0, 50);
    EXPECT_EQ(bar(), range() / 2);
    EXPECT_EQ(label("ProgressLabel"), "50% processed");
}

TEST_F(ProduceTest, TimeEstimateAndPassTexts) {
    m_dialog->setTwoPass(false);
    // The first position starts the clock of the estimate, so the 30 s and 120 s below count from
    // here.
    position(0.1, 1);
    EXPECT_EQ(label("PassLabel"), "(Creating video)");
    EXPECT_EQ(label("TimeestimationLabel"), "");
    m_now += 30;
    position(0.2, 1);
    EXPECT_EQ(label("TimeestimationLabel"), "") << "no estimate in the first 30 s";
    m_now += 90;  // 120 s for 0.5: 2 minutes left
    position(0.5, 1);
    EXPECT_EQ(label("TimeestimationLabel"), "2 minutes remaining...");
    // By now 1120 s have gone for 0.55, which would leave about 15 minutes. The label keeps the
    // lower figure.
    m_now += 1000;  // slower now: the figure would rise, it stays
    position(0.55, 1);
    EXPECT_EQ(label("TimeestimationLabel"), "2 minutes remaining...");
    // The pass number alone does not decide the text: pass 1 creates the video when there is one
    // pass and only analyses it when there are two.
    m_dialog->setTwoPass(true);
    position(0.6, 1);
    EXPECT_EQ(label("PassLabel"), "(Analyzing video)");
    // The argument is in whole minutes, and a negative one means that there is no estimate and
    // gives no text.
    EXPECT_EQ(med::CEncodeStatusDialog::remainingTimeText(0), "less than a minute remaining...");
    EXPECT_EQ(med::CEncodeStatusDialog::remainingTimeText(1), "one minute remaining...");
    EXPECT_EQ(med::CEncodeStatusDialog::remainingTimeText(-1), "");
}

TEST_F(ProduceTest, UploadStatusTextsAndZeroSpeed) {
    // Encoding has filled 0.4 of the bar, so half an upload stands at 0.4 + 0.6 × 0.5 = 0.7. The
    // amount sent is the fraction times the file size, here 0.5 × 10 MB, and 2048 bytes a second
    // show as 2.00.
    m_dialog->setEncodingShare(0.4);
    m_dialog->setFileSize(10 * 1024 * 1024);
    m_dialog->GetEventHandler()->AddPendingEvent(med::CUpdateUploadStatusEvent(2048, 0.5));
    med::dispatchPendingGuiEvents();
    EXPECT_EQ(label("PassLabel"), "(Uploading video) (5.0mb of 10.0mb (2.00 kb/s))");
    EXPECT_EQ(bar(), int(range() * 0.7));
    // A speed of 0 shows a dash and leaves the remaining time empty, since no time can be worked
    // out from it.
    m_dialog->GetEventHandler()->AddPendingEvent(med::CUpdateUploadStatusEvent(0, 0.6));
    med::dispatchPendingGuiEvents();
    EXPECT_EQ(label("PassLabel"), "(Uploading video) (6.0mb of 10.0mb (- kb/s))");
    EXPECT_EQ(label("TimeestimationLabel"), "");
}

TEST_F(ProduceTest, QueuedUploadReportsEndOnTheLastOne) {
    m_dialog->setEncodingShare(0);
    m_dialog->setFileSize(10 * 1024 * 1024);
    // The bridge is what the portal calls. It turns a portal report into an event for the dialog
    // and answers true to let the upload go on.
    auto bridge = vesk::create<med::CEncodeStatusDialog::CPortalListenerBridge>(m_dialog);
    const auto report = [&](int64_t done) {
        // Ten is the total, so report 9 is a fraction of 0.9. The megabytes shown come from that
        // fraction and the file size set above, and the speed is 1024 bytes a second for each
        // step.
        auto data = vesk::create<portal::CCallbackData>(portal::kUpload, vesk::String(), 10, done, 1024 * done);
        EXPECT_TRUE(bridge->onCallback(data.get()));
    };
    // Reports come faster than the dialog shows them: after the queue, the last one's figures.
    for (int64_t done = 1; done <= 9; ++done) report(done);
    med::dispatchPendingGuiEvents();
    EXPECT_EQ(label("PassLabel"), "(Uploading video) (9.0mb of 10.0mb (9.00 kb/s))");
    EXPECT_EQ(bar(), int(range() * 0.9));
    // A status without a report number is shown as it comes; the next report again.
    m_dialog->GetEventHandler()->AddPendingEvent(med::CUpdateUploadStatusEvent(2048, 0.5));
    med::dispatchPendingGuiEvents();
    EXPECT_EQ(label("PassLabel"), "(Uploading video) (5.0mb of 10.0mb (2.00 kb/s))");
    // A numbered report that follows a status without a number must not be taken for an outdated
    // one and dropped.
    report(10);
    med::dispatchPendingGuiEvents();
    EXPECT_EQ(label("PassLabel"), "(Uploading video) (10.0mb of 10.0mb (10.00 kb/s))");
    EXPECT_EQ(bar(), range());
    EXPECT_EQ(label("ProgressLabel"), "100% processed");
}

TEST_F(ProduceTest, TheTitleBarCloseDoesNothing) {
    m_dialog->Show();
    // Close returns false because the dialog refuses. Its window has to outlast the run that works
    // with it.
    EXPECT_FALSE(m_dialog->Close(false));
    med::dispatchPendingGuiEvents();
    EXPECT_TRUE(m_dialog->IsShown());
}

TEST_F(ProduceTest, ThePictureEventCopiesRowsByStride) {
    // Three rows of two pixels with four bytes each make 8 bytes a row. The byte at offset 2 of a
    // pixel holds 10 × y + x, so that each pixel can be told by its value.
    std::vector<uint8_t> source(3 * 8, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) source[y * 8 + x * 4 + 2] = uint8_t(10 * y + x);
    med::CEncodeStatusSetPictureEvent event(2, 3, source.data(), 8);
    // A queued wxEvent travels as its clone, so the clone has to carry the pixels with it.
    std::unique_ptr<wxEvent> copy(event.Clone());
    const auto& pixels = static_cast<med::CEncodeStatusSetPictureEvent&>(*copy).getPixels();
    ASSERT_EQ(pixels.size(), 24u);
    // Row 2, pixel 1 was filled with 10 × 2 + 1 = 21.
    EXPECT_EQ(pixels[2 * 8 + 1 * 4 + 2], 21);
}

// ---- real encodings of a 30-s show into MP4 (H.264, AAC)
std::string commandOutput(const std::string& command) {
    std::string out;
    // Only the standard output is read, and the exit status is dropped. A command that cannot run
    // gives empty text, which then fails the comparison of its caller.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

std::string fileText(const fs::path& file) {
    // A file that cannot be opened reads as empty text, so a comparison with the old movie's
    // content also notices when that file is gone.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A blue slide over a 440 Hz tone.
const char* show() {
    // The tone is generated at the first call and the text kept until the program ends, so the
    // returned pointer stays valid. When ffmpeg fails the show is empty text.
    static const std::string text = [] {
        const std::string tone = (g_root / "tone.wav").string();
        const std::string command = "ffmpeg -v error -nostdin -y -f lavfi -i 'sine=f=440:r=48000:d=30' -ac 2 '" + tone + "'";
        if (std::system(command.c_str()) != 0) return std::string();
        return "<infile><videotracklist id=\"v\" duration=\"30\"><track start=\"0\" duration=\"30\" index=\"0\" "
               "enabled=\"1\"><filter src=\"blankfilter/filter_blank.filter\"><string name=\"color\" value=\"#3366cc\"/>"
               "</filter></track></videotracklist><audiotracklist id=\"a\" duration=\"30\"><track start=\"0\" "
               "duration=\"30\" index=\"0\" enabled=\"1\"><audio duration=\"30\" starttime=\"0\" volumefactor=\"1\" "
               "fade-in=\"0\" fade-out=\"0\" src=\"file://" + tone + "\"/></track></audiotracklist></infile>";
    }();
    return text.c_str();
}

class CThrowingEncoder : public vesk::CObject, public virtual mge::IEncoder {
public:
    bool encode(mge::IGraphWorkListener* listener) override {
        // The failure comes after work was reported, when the dialog already follows the encoder,
        // and leaves encode as an exception that run has to catch.
        listener->onWork(this);
        throw mge::moviedisc_kmf2::CError(7, "the slave lost its pipe");
    }
};

vesk::P<vesk::IURI> fileUri(const fs::path& path) {
    return vesk::create<vesk::CURI>(med::fromWx(med::toWx(vesk::String::fromStdString("file://" + path.string()))));
}

struct SProduction {
    // The encoder writes the sibling, which lies in the same folder. The target is touched only
    // when run puts the finished sibling in its place.
    fs::path folder, target, sibling;
    vesk::P<mge::IGraphBuilder> builder;
    vesk::P<mge::IEncoder> encoder;
};

// The user presses Abort once the renderer is half way.
class CHalfWayAborter : public vesk::CObject, public virtual moviedisc::kmfstatus::IProcessListener {
public:
    CHalfWayAborter(med::CEncodeStatusDialog* dialog, double total)
        : m_dialog(dialog), m_inner(adopt(new med::CMoviediscEncodeProcess(dialog, false, total))), m_total(total) {}
    // The report goes on to the real listener first, so the dialog is up to date when the button
    // is pressed. Setting pressed before the click keeps a second report from clicking again.
    void onPosition(int kind, double seconds) override {
        m_inner->onPosition(kind, seconds);
        if (pressed || seconds < m_total / 2) return;
        pressed = true;
        auto* button = XRCCTRL(*m_dialog, "AbortButton", wxButton);
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        // ProcessEvent runs the button's handler at once on the calling thread, so the abort is in
        // before the renderer gets control back.
        button->GetEventHandler()->ProcessEvent(click);
    }
    void onImage(moviedisc::kmfstatus::IImage* image) override { m_inner->onImage(image); }
    // The answer comes from the real listener, so the dialog's abort reaches the encoder the same
    // way as in a production.
    bool isAborted() override { return m_inner->isAborted(); }
    bool pressed = false;

private:
    med::CEncodeStatusDialog* m_dialog;
    vesk::P<med::CMoviediscEncodeProcess> m_inner;
    double m_total;
};

// Builds an encoder for the 30 s show at 320 × 180 with a builder that outputs to the sibling.
// Without a listener of the caller's it uses the production's own for one pass. The encoder can be
// null, which callers check first.
SProduction makeProduction(med::CEncodeStatusDialog* dialog, const char* name,
                           vesk::P<moviedisc::kmfstatus::IProcessListener> listener = nullptr) {
    SProduction p;
    p.folder = g_root / name;
    fs::create_directories(p.folder);
    p.target = p.folder / "movie.mp4";
    p.sibling = p.folder / ".movie.tvl_0000cafe.mp4";
    // One engine serves all productions made here and lives until the program ends, as the
    // factories hold on to it through a plain pointer argument.
    static vesk::P<moviedisc::handler::CMovieDiscHandler> engine(
        vesk::adopt(new moviedisc::handler::CMovieDiscHandler()));
    auto factory = vesk::create<mge::moviedisc_kmf2::CGraphBuilderFactory>(nullptr, engine.get());
    p.builder = factory->createElementaryStreamGraphBuilder(false, fileUri(p.sibling), vesk::String("264"),
                                                            vesk::String("m4a"), fileUri(p.folder / ""), false, false);
    mge::VideoEncoderInfo video;
    video.width = 320;
    video.height = 180;
    video.bitrate = 800000;
    video.vbvbufsize = 1835008;
    video.numofbframes = 2;
    video.gopsize = 12;
    // This is the show's text itself, not the name of a file. The base address lets the absolute
    // file addresses in it resolve.
    video.infile = show();
    video.baseuri = "file:///";
    video.listener =
        listener
            ? listener
            : vesk::adopt<moviedisc::kmfstatus::IProcessListener>(new med::CMoviediscEncodeProcess(dialog, false, 30));
    mge::AudioEncoderInfo audio;
    audio.bitrate = 128000;
    audio.samplerate = 48000;
    audio.channelcount = 2;
    // Picture and sound are rendered from the same show, each by its own encoder settings.
    audio.infile = show();
    audio.baseuri = "file:///";
    p.encoder = p.builder->createEncoder({video}, {audio}, nullptr);
    return p;
}

bool folderHasOnly(const fs::path& folder, const std::vector<std::string>& names) {
    std::vector<std::string> found;
    // Names that begin with a dot are listed too, so a sibling left behind is noticed. The order
    // of the listing is not defined, hence the sorting of both lists.
    for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    auto wanted = names;
    std::sort(wanted.begin(), wanted.end());
    return found == wanted;
}

// The production's own listener, with the positions it was given kept.
class CRecordingProcess : public vesk::CObject, public virtual moviedisc::kmfstatus::IProcessListener {
public:
    // Passes everything on to the listener a production uses, so the bar moves as usual while the
    // positions are noted for the check afterwards.
    CRecordingProcess(med::CEncodeStatusDialog* dialog, double total)
        : m_inner(adopt(new med::CMoviediscEncodeProcess(dialog, false, total))) {}
    void onPosition(int kind, double seconds) override {
        positions.push_back(seconds);
        m_inner->onPosition(kind, seconds);
    }
    void onImage(moviedisc::kmfstatus::IImage* image) override { m_inner->onImage(image); }
    bool isAborted() override { return m_inner->isAborted(); }
    std::vector<double> positions;

private:
    vesk::P<med::CMoviediscEncodeProcess> m_inner;
};

TEST_F(ProduceTest, AGoodEncodingReplacesTheOldFile) {
    vesk::P<CRecordingProcess> process(vesk::adopt(new CRecordingProcess(m_dialog, 30)));
    auto p = makeProduction(m_dialog, "good", process);
    ASSERT_TRUE(p.encoder);
    // The temporary stream closes at the end of the statement, so the old movie is on disk before
    // the encoding starts.
    std::ofstream(p.target) << "old movie";
    EXPECT_TRUE(m_dialog->run(p.builder.get(), p.encoder.get(), fileUri(p.target), 1 << 20, false, false, "", "", "",
                              fileUri(p.sibling)));
    EXPECT_TRUE(m_errors.empty());
    // The sibling has become the target, so nothing of it may be left beside the movie.
    EXPECT_FALSE(fs::exists(p.sibling));
    const std::string streams = commandOutput("ffprobe -v error -show_entries stream=codec_name,width,height,avg_frame_rate "
                                              "-of default=nw=1 '" + p.target.string() + "'");
    EXPECT_NE(streams.find("codec_name=h264\nwidth=320\nheight=180\navg_frame_rate=25/1"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_name=aac"), std::string::npos) << streams;
    const double duration = std::atof(commandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                                                    p.target.string() + "'").c_str());
    // The tolerance of 0.04 s is one frame at 25 frames a second.
    EXPECT_NEAR(duration, 30.0, 0.04);
    // The renderer reports by the clock, so how many reports come differs from run to run; the bar shows
    // the last eleventh of them (none when a fast run made ten or fewer).
    ASSERT_FALSE(process->positions.empty());
    // The integer division finds the last report shown: of 40 reports the 33rd, held at index 32.
    // Ten or fewer give 0, and then the bar never moved.
    const size_t shown = process->positions.size() / 11 * 11;
    const int expected = shown ? int(range() * std::clamp(process->positions[shown - 1] / 30, 0.0, 1.0)) : 0;
    EXPECT_EQ(bar(), expected) << process->positions.size() << " reports";
    EXPECT_FALSE(fs::exists(p.folder / "movie.mp4.metadata.tmp"));
}

// The old file is replaced only by a file with something in it: an encoder that wrote nothing, or wrote
// under another name, fails the production and leaves the old movie.
TEST(EncodedFile, OnlyAFileWithSomethingInItReplacesTheOldOne) {
    const fs::path folder = g_root / "replace";
    fs::create_directories(folder);
    const struct {
        const char* what;
        const char* encoded;  // null: none made
        bool replaced;
    } cases[] = {
        {"a whole encoding", "new movie", true},
        {"an empty sibling", "", false},
        {"no sibling at all", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = folder / "movie.mp4", sibling = folder / ".movie.tvl_00000002.mp4";
        // Written again in each case, because a case that succeeds has replaced it.
        std::ofstream(target) << "old movie";
        // An empty string still creates a file of no length, which is a different case from null,
        // where no file is made.
        if (c.encoded) std::ofstream(sibling) << c.encoded;
        // The returned text says what went wrong; an empty one means the target was replaced.
        const wxString failed =
            med::replaceWithEncodedFile(wxString::FromUTF8(sibling.string()), wxString::FromUTF8(target.string()));
        EXPECT_EQ(failed.empty(), c.replaced) << failed;
        EXPECT_EQ(fileText(target), c.replaced ? c.encoded : "old movie");
        // A refused sibling may still be there and would reach the next case. Removing one that is
        // already gone is no error.
        fs::remove(sibling);
    }
}

// The files in a folder, by name.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A production's sibling is recorded while its holder lives, and goes with it; a folder that takes no file
// is said.
TEST(EncodingSibling, IsRecordedWhileHeldAndGoesWithItsHolder) {
    const fs::path folder = g_root / "reserve", records = g_root / "reserve-records";
    fs::create_directories(folder);
    fs::create_directories(records);
    const wxString target = wxString::FromUTF8((folder / "movie.mp4").string());
    {
        // The inner block ends the holder's life before the folders are checked below. Its
        // destructor has to take both the sibling and the record away.
        const med::CReservedSibling sibling(target, wxString::FromUTF8(records.string()));
        ASSERT_FALSE(sibling.path().empty()) << sibling.error();
        const fs::path made = sibling.path().utf8_string();
        EXPECT_EQ(made.parent_path(), folder);
        EXPECT_TRUE(med::isEncodingSiblingName(made.filename().string())) << made;
        EXPECT_EQ(made.extension(), ".mp4");
        // The file exists from the start and is empty, so the name is taken before an encoder
        // writes to it.
        EXPECT_EQ(fs::file_size(made), 0u);
        const std::vector<std::string> recorded = namesIn(records);
        ASSERT_EQ(recorded.size(), 1u);
        // The record's content is the full path of the sibling, and that is what a later sweep
        // goes by.
        EXPECT_EQ(fileText(records / recorded[0]), made.string());
        // A running production's sibling stays through any sweep.
        EXPECT_EQ(med::removeAbandonedEncodingSiblings(wxString::FromUTF8(records.string())), 0);
        EXPECT_TRUE(fs::exists(made));
        EXPECT_EQ(namesIn(records), recorded);
    }
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{});
    EXPECT_EQ(namesIn(records), std::vector<std::string>{});

    // Nobody can create files in /proc, not even root, so it refuses first as the movie's folder
    // and then as the folder of the records. Each has its own message.
    const struct {
        wxString target, records, said;
    } refused[] = {
        {"/proc/movie.mp4", wxString::FromUTF8(records.string()), "the folder of \"/proc/movie.mp4\" takes no new file"},
        {target, "/proc", "the temporary folder \"/proc\" takes no new file"},
    };
    for (const auto& c : refused) {
        const med::CReservedSibling sibling(c.target, c.records);
        EXPECT_TRUE(sibling.path().empty());
        EXPECT_EQ(sibling.error(), c.said);
    }
    // In the second refusal the movie's folder was writable, so a sibling made there before the
    // record failed must not stay.
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{});
    EXPECT_EQ(namesIn(records), std::vector<std::string>{});
}

// What a killed production recorded goes at the next sweep; nothing else of the user's, whatever a record says.
TEST(EncodingSibling, TheSweepRemovesOnlyRecordedSiblingsNoProcessHolds) {
    const fs::path folder = g_root / "sweep", records = g_root / "sweep-records", outside = g_root / "sweep-outside";
    for (const fs::path& made : {folder, records, outside}) fs::create_directories(made);
    // The link case points at this file. It must survive, which shows that the sweep does not
    // follow links.
    std::ofstream(outside / "keep") << "keep";
    // Holds its sibling through the whole test, as a production that is still running does.
    const med::CReservedSibling running(wxString::FromUTF8((folder / "running.mp4").string()),
                                        wxString::FromUTF8(records.string()));
    ASSERT_FALSE(running.path().empty());
    std::ofstream(running.path().utf8_string()) << "still encoding";
    enum EKind { kNone, kFile, kLink, kFolder };
    const struct {
        const char* what;
        // A name counts as a sibling when it is an absolute path to a dot, a name, .tvl_ and eight
        // lower-case hexadecimal digits, with or without an extension. So .movie.tvl_0badf00d.mp4
        // goes, while one with seven digits or with capitals stays.
        std::string named;  // what the record names
        EKind kind;
        // The two differ on purpose: a record that names something the sweep may not remove is
        // itself cleared away, while one whose folder is missing is kept for later.
        bool goes, recordGoes;
    } cases[] = {
        {"a killed run's partial movie", (folder / ".movie.tvl_0badf00d.mp4").string(), kFile, true, true},
        {"one of a target without extension", (folder / ".movie.tvl_0badf00e").string(), kFile, true, true},
        {"a name with dots", (folder / ".my.show.tvl_0badf00f.mkv").string(), kFile, true, true},
        {"a user's movie", (folder / "movie.mp4").string(), kFile, false, true},
        {"seven digits", (folder / ".movie.tvl_0badf00.mp4").string(), kFile, false, true},
        {"capital digits", (folder / ".movie.tvl_0BADF00D.mp4").string(), kFile, false, true},
        {"no name before the mark", (folder / "..tvl_0badf010.mp4").string(), kFile, false, true},
        {"a relative name", ".movie.tvl_0badf011.mp4", kNone, false, true},
        {"a link of the form", (folder / ".movie.tvl_0badf012.mp4").string(), kLink, false, true},
        {"a folder of the form", (folder / ".movie.tvl_0badf013.mp4").string(), kFolder, false, true},
        {"the running production's", running.path().utf8_string(), kFile, false, true},
        {"one already gone", (folder / ".movie.tvl_0badf014.mp4").string(), kNone, false, true},
        // A drive not mounted now: the record waits for it.
        {"one in a folder not there", (folder / "unmounted/.movie.tvl_0badf015.mp4").string(), kNone, false, false},
    };
    // Numbers the record files from tvl_abc00000_sibling on. The loop after the sweep starts again
    // at 0 and must walk the cases in the same order to find the same names.
    int index = 0;
    for (const auto& c : cases) {
        char record[32];
        std::snprintf(record, sizeof record, "tvl_%08x_sibling", unsigned(0xabc00000 + index++));
        std::ofstream(records / record) << c.named;
        const fs::path named = c.named;
        // The running production's file is there already and must not be overwritten, as its
        // content is checked at the end.
        if (c.kind == kFile && !fs::exists(named)) std::ofstream(named) << c.what;
        // A metadata file stands beside each of these movies and has to share its fate.
        if (c.kind == kFile) std::ofstream(named.string() + ".metadata") << "metadata";
        if (c.kind == kLink) fs::create_symlink(outside / "keep", named);
        // The folder has something in it, so removing it would also lose its content.
        if (c.kind == kFolder) fs::create_directories(named / "inside");
    }
    // Siblings nobody recorded, and a record its maker never named, killed before it named its sibling.
    std::ofstream(folder / ".other.tvl_0badf016.mp4") << "not recorded";
    // This unfinished record names an existing movie of the right form. The record is cleared
    // away, but the movie is left, because the name of the record shows that it was never
    // completed.
    std::ofstream(records / ".tvl_0badf017_making") << (folder / ".other.tvl_0badf016.mp4").string();

    // The count is of siblings removed: the first three cases. Cleared records are not counted.
    EXPECT_EQ(med::removeAbandonedEncodingSiblings(wxString::FromUTF8(records.string())), 3);
    const std::vector<std::string> left = namesIn(records);
    index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        char record[32];
        std::snprintf(record, sizeof record, "tvl_%08x_sibling", unsigned(0xabc00000 + index++));
        EXPECT_EQ(std::count(left.begin(), left.end(), record), c.recordGoes ? 0 : 1);
        const fs::path named = c.named;
        if (c.kind == kNone) continue;
        // symlink_status looks at the link itself, where a plain exists would follow it to the
        // file outside.
        EXPECT_EQ(fs::exists(fs::symlink_status(named)), !c.goes);
        if (c.kind == kFile) {
            EXPECT_EQ(fs::exists(named.string() + ".metadata"), !c.goes);
        }
    }
    EXPECT_EQ(fileText(running.path().utf8_string()), "still encoding");
    EXPECT_EQ(fileText(outside / "keep"), "keep");
    EXPECT_TRUE(fs::exists(folder / ".other.tvl_0badf016.mp4"));
    EXPECT_TRUE(fs::exists(folder / ".movie.tvl_0badf013.mp4/inside"));
    // Left: the running one's record and the one that waits.
    EXPECT_EQ(left.size(), 2u);
}

TEST_F(ProduceTest, AbortHalfWayKeepsTheOldFileAndLeavesNothing) {
    vesk::P<CHalfWayAborter> aborter(vesk::adopt(new CHalfWayAborter(m_dialog, 30)));
    auto p = makeProduction(m_dialog, "abort", aborter);
    ASSERT_TRUE(p.encoder);
    std::ofstream(p.target) << "old movie";
    // An abort while encoding makes run return false, in contrast to an abort while uploading,
    // after which the movie stands and run returns true.
    EXPECT_FALSE(m_dialog->run(p.builder.get(), p.encoder.get(), fileUri(p.target), 1 << 20, false, false, "", "", "",
                               fileUri(p.sibling)));
    EXPECT_TRUE(aborter->pressed);
    EXPECT_EQ(m_closeStates, 1);
    EXPECT_EQ(label("FilenameLabel"), "Creation canceled");
    // Cancelling is the user's wish and is not reported as an error.
    EXPECT_TRUE(m_errors.empty());
    EXPECT_TRUE(fileText(p.target) == "old movie");
    // Neither the sibling nor any temporary stream of the encoder may stay beside the old movie.
    EXPECT_TRUE(folderHasOnly(p.folder, {"movie.mp4"}));
}

TEST_F(ProduceTest, AnEncodingErrorShowsItsOwnText) {
    const fs::path folder = g_root / "failure";
    fs::create_directories(folder);
    std::ofstream(folder / "movie.mp4") << "old movie";
    auto encoder = vesk::create<CThrowingEncoder>();
    // There is no builder here, and the sibling named last was never made, so run has to cope with
    // having nothing to clean up.
    EXPECT_FALSE(m_dialog->run(nullptr, encoder.get(), fileUri(folder / "movie.mp4"), 1 << 20, false, false, "", "", "",
                               fileUri(folder / ".movie.tvl_00000001.mp4")));
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_NE(m_errors[0].Find("the slave lost its pipe"), wxNOT_FOUND) << m_errors[0];
    EXPECT_TRUE(fileText(folder / "movie.mp4") == "old movie");
}

// Touches no dialog, so the encoder can run with it in a forked child that must not use the
// parent's window.
class CQuietListener : public vesk::CObject, public virtual moviedisc::kmfstatus::IProcessListener {
public:
    void onPosition(int, double) override {}
    void onImage(moviedisc::kmfstatus::IImage*) override {}
    bool isAborted() override { return false; }
};

// The encoder writes only the sibling, so a program killed while it encodes leaves the old file whole.
TEST_F(ProduceTest, KillingTheProgramWhileItEncodesLeavesTheOldFileWhole) {
    auto p =
        makeProduction(m_dialog, "killed", vesk::adopt<moviedisc::kmfstatus::IProcessListener>(new CQuietListener));
    ASSERT_TRUE(p.encoder);
    std::ofstream(p.target) << "old movie";
    // The child is a copy of the whole test program and does nothing but encode. The code after it
    // leaves by _exit, so no destructor or exit handler of the parent's objects runs twice.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        p.encoder->encode(nullptr);
        ::_exit(0);
    }
    std::error_code ignored;
    for (int i = 0; i < 2000 && fs::file_size(p.sibling, ignored) < 4096; ++i) wxMilliSleep(5);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // True only when the kill ended the child. A child that had finished its encoding would have
    // exited normally and proved nothing.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(fileText(p.target) == "old movie");
    // The killed child could not tidy up. The parent's builder knows the same paths and removes
    // what the child left.
    p.builder->removeTemporaryFolders();
    p.builder->removeOutputFiles();
}

// Kills the encoder slave (a child of this process) once the show is under way.
class CSlaveKiller : public vesk::CObject, public virtual moviedisc::kmfstatus::IProcessListener {
public:
    // Waits until 5 s of the show are rendered, so that the slave is surely at work, and then
    // looks through the running processes for it. Once one is killed, later reports do nothing.
    void onPosition(int, double seconds) override {
        if (killed || seconds < 5) return;
        if (DIR* dir = ::opendir("/proc")) {
            while (dirent* entry = ::readdir(dir)) {
                // The entries of /proc that are not processes do not begin with a number, give 0
                // and are passed over.
                const int pid = std::atoi(entry->d_name);
                if (pid <= 0) continue;
                std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
                std::string line;
                std::getline(stat, line);
                // In a stat line the process name stands in parentheses and may itself hold spaces
                // or brackets, so the fields are counted from the last closing one. For 4711
                // (mge_slv_kmf2) S 4700 the rest gives state S and parent 4700.
                const size_t close = line.rfind(')');
                if (close == std::string::npos || line.find("(mge_slv_kmf2)") == std::string::npos) continue;
                int parent = 0;
                char state = 0;
                // The parent must be this process, or a slave of another program run at the same
                // time would be killed.
                if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == ::getpid()) {
                    ::kill(pid, SIGKILL);
                    killed = true;
                }
            }
            ::closedir(dir);
        }
    }
    void onImage(moviedisc::kmfstatus::IImage*) override {}
    bool isAborted() override { return false; }
    bool killed = false;
};

// The slave dies while it encodes: its failure comes back with its own words.
TEST_F(ProduceTest, AFailureInTheSlaveShowsItsText) {
    const fs::path folder = g_root / "slave";
    fs::create_directories(folder);
    const fs::path target = folder / "movie.mp4", sibling = folder / ".movie.tvl_0000beef.mp4";
    std::ofstream(target) << "old movie";
    static vesk::P<moviedisc::handler::CMovieDiscHandler> engine(
        vesk::adopt(new moviedisc::handler::CMovieDiscHandler()));
    auto factory = vesk::create<mge::moviedisc_kmf2::CGraphBuilderFactory>(nullptr, engine.get());
    // The first argument is true here and false in makeProduction. This test needs the encoder as
    // a child process that CSlaveKiller can find.
    auto builder = factory->createElementaryStreamGraphBuilder(true, fileUri(sibling), vesk::String("264"),
                                                               vesk::String("m4a"), fileUri(folder / ""), false, false);
    vesk::P<CSlaveKiller> killer(vesk::adopt(new CSlaveKiller));
    mge::VideoEncoderInfo video;
    video.width = 320;
    video.height = 180;
    video.bitrate = 400000;
    video.infile = show();
    video.baseuri = "file:///";
    video.listener = killer;
    // The show is encoded without sound, so the list of audio settings is empty.
    vesk::P<mge::IEncoder> encoder = builder->createEncoder({video}, {}, nullptr);
    ASSERT_TRUE(encoder);
    EXPECT_FALSE(m_dialog->run(builder.get(), encoder.get(), fileUri(target), 1 << 20, false, false, "", "", "",
                               fileUri(sibling)));
    // Shows that the failure below comes from the kill and not from something earlier.
    EXPECT_TRUE(killer->killed);
    ASSERT_EQ(m_errors.size(), 1u);
    // What happened to which file first, the slave's own report below.
    EXPECT_TRUE(m_errors[0].StartsWith("The video could not be created: the file \"" + target.string() +
                                       "\" could not be written.\n\nWhat the encoder reported:\n"))
        << m_errors[0];
    // Signal 9 is SIGKILL, so the text really reports how the slave ended.
    EXPECT_NE(m_errors[0].Find("signal 9"), wxNOT_FOUND) << m_errors[0];
    EXPECT_TRUE(fileText(target) == "old movie");
    // A failed encoding takes its partial sibling with it, while the old movie stays.
    EXPECT_FALSE(fs::exists(sibling));
}

// Which file a slave's failure names, in the user's words: what the slave read, or the movie for anything
// the encoder writes; other errors are left to their own texts.
TEST(SlaveFailure, NamesTheFileItWasReadingOrTheMovie) {
    const wxString movie = "/home/u/Videos/holiday.mp4";
    const std::string report = "CKMFPluginBoxed::checkForSlaveError: Error in kmf2_slave:\n\nended by signal 9";
    // Makes a slave error that carries the file it was working on and whether it was writing it.
    // Without a text of its own it gets the common report.
    auto kmf2Error = [&](bool writing, const std::string& uri, const char* text = nullptr) {
        kmf2::common::CKMFError error{vesk::String::fromStdString(text ? text : report)};
        error.setSlaveFile({writing, uri});
        return error;
    };
    const wxString written = "The video could not be created: the file \"" + movie +
                             "\" could not be written.\n\nWhat the encoder reported:\n";
    const struct {
        const char* name;
        vesk::P<vesk::CException> error;
        // The beginning of the expected message. Empty means that the function must answer with
        // nothing, which leaves the error to its own text.
        wxString shown;
    } cases[] = {
        {"a song's slave", kmf2Error(false, "file:///home/u/Music/song%20one.mp3").clone(),
         "The video could not be created: the file \"/home/u/Music/song one.mp3\" could not be read.\n\nWhat the "
         "decoder reported:\n" + wxString::FromUTF8(report)},
        {"a stream's writer", kmf2Error(true, "file:///tmp/enc/audio0.m4a").clone(), written + wxString::FromUTF8(report)},
        {"the encoder's slave", vesk::create<mge::slv::CSlvError>(vesk::String(u"Error in mge_slv:\n\nkilled")),
         written + "Error in mge_slv:\n\nkilled"},
        {"a song's slave behind the encoder's",
         vesk::create<mge::slv::CSlvError>(vesk::String::fromStdString(
             "Error in mge_slv:\n\n" + report + "\n" + kmf2::common::slaveFileLine({false, "file:///m/a.wav"}))),
         "The video could not be created: the file \"/m/a.wav\" could not be read."},
        {"a full disk, said in the encoder's words",
         vesk::create<mge::slv::CSlvError>(vesk::String(u"Error in mge_slv:\n\nav_write_frame: No space left on device")),
         "The video could not be created: the file \"" + movie + "\" could not be written. There is no space left on "
         "the disk.\n\nWhat the encoder reported:\nError in mge_slv:\n\nav_write_frame: No space left on device"},
        {"a disk only read", kmf2Error(true, "file:///tmp/enc/video.m2v", "write: Read-only file system").clone(),
         "The video could not be created: the file \"" + movie + "\" could not be written. The disk can only be read, "
         "not written."},
        {"a plug-in's pipe another program took",
         kmf2Error(true, "file:///tmp/enc/video0.264",
                   "CKMFPluginBoxed::createSlave: the pipe's peer is not the slave that was started.")
             .clone(),
         "The video \"" + movie + "\" could not be created: another program took the connection meant for one of the "
         "program's helper processes, so the work was stopped. Close programs you do not know and try again."},
        {"another error", vesk::create<vesk::CError>(vesk::String(u"no encoder"), vesk::String(u"Error")), ""},
        {"a slave error of no file", vesk::create<kmf2::common::CKMFError>(vesk::String(u"no slave")), ""},
    };
    for (const auto& c : cases) {
        const wxString shown = med::slaveFailureMessage(*c.error, movie);
        // The empty case is tested apart, because any text starts with an empty one and StartsWith
        // alone would always pass.
        EXPECT_TRUE(c.shown.empty() ? shown.empty() : shown.StartsWith(c.shown)) << c.name << ": " << shown;
    }
}

// A format of another portal: the file is made, nothing is uploaded, and the user learns why.
TEST_F(ProduceTest, AnUploaderKeyOfAnotherPortalUploadsNothingAndSaysSo) {
    class CDone : public vesk::CObject, public virtual mge::IEncoder {
    public:
        bool encode(mge::IGraphWorkListener* listener) override {
            listener->onWork(this);
            return true;
        }
    };
    // Counts how often a portal is asked for. The check for 0 shows that the key was refused
    // before anything was connected.
    int portals = 0;
    med::setVideoPortalMaker([&portals] {
        ++portals;
        return vesk::P<portal::youtube::IYoutube>();
    });
    const fs::path file = g_root / "other-portal.mp4";
    std::ofstream(file) << std::string(1024, 'm');
    // The key names a portal that this program cannot upload to.
    m_dialog->setPortalUploaderKey("vimeo");
    auto encoder = vesk::create<CDone>();
    m_dialog->run(nullptr, encoder.get(), fileUri(file), 1024, false, true, "T", "D", "k");
    // The maker refers to the local counter, so it has to go before the test ends, and before the
    // ASSERT below, which could leave the test early.
    med::setVideoPortalMaker(nullptr);
    EXPECT_EQ(portals, 0);
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_NE(m_errors[0].Find("could not be uploaded"), wxNOT_FOUND) << m_errors[0];
    EXPECT_NE(m_errors[0].Find("vimeo"), wxNOT_FOUND) << m_errors[0];
    EXPECT_EQ(m_dialog->getUploadedVideoAddress(), "");
    EXPECT_TRUE(fs::exists(file));
}

// ---- the upload to a local HTTPS portal
httpsfixture::CServers g_servers;
// The servers are started by the first upload test that needs them, serve all later ones and are
// stopped by main.
bool g_serversUp = false;

// Takes the place of the user's browser at sign-in and answers at once with a token, as a
// successful sign-in would.
class CTokenBrowser : public vesk::CObject, public virtual oauth2::ISignInBrowser {
public:
    vesk::String signIn(const vesk::IURI& request, const vesk::String& prefix, int, int, bool&) override {
        ++shown;
        std::string text = request.toString().toStdString();
        // The state is taken up to the end of the address, so it has to be the last parameter
        // there. It goes back unchanged, because in OAuth the client compares it with the one it
        // sent.
        std::string state = text.substr(text.find("state=") + 6);
        return prefix + vesk::String::fromStdString("#access_token=good%20token&token_type=Bearer&state=" + state);
    }
    // Atomic, so that sign-ins may be counted from a thread other than the test's.
    std::atomic<int> shown{0};
};

// Adds a local HTTPS server and a small movie file to the dialog fixture, so that the upload runs
// through the real portal code.
class UploadTest : public ProduceTest {
protected:
    void SetUp() override {
        ProduceTest::SetUp();
        if (!g_serversUp) g_serversUp = g_servers.start(MED_PYTHON, PORTAL_SERVER_SCRIPT);
        // The skip leaves the rest of this function out, but TearDown still runs, so it may only
        // undo things that can be undone twice.
        if (!g_serversUp) GTEST_SKIP() << "no openssl or python HTTPS server here";
        // The server's certificate comes from the fixture's own authority. This must be set before
        // mode, which already connects over HTTPS.
        curlpp::http::httpSettings().caFile = g_servers.caFile();
        mode("ok");
        // The maker runs at each upload and reads m_foreign and m_gate then, so a test can still
        // set them after SetUp.
        med::setVideoPortalMaker([this] {
            portal::youtube::SYoutubeSettings settings;
            settings.uploadHost = (m_foreign ? g_servers.foreign : g_servers.good).url("");
            settings.webSite = "https://videos.example.org";
            settings.redirect = "http://127.0.0.1/success.php";
            oauth2::SOAuthEnvironment environment;
            environment.browser = m_browser;
            vesk::P<portal::youtube::IYoutube> youtube(
                vesk::adopt(new portal::youtube::CYoutube(settings, environment)));
            if (m_gate) youtube->addListener(vesk::P<portal::IPortalListener>(m_gate));
            return youtube;
        });
        // The counter gives each test a folder of its own, so no file is carried over from the one
        // before.
        m_folder = g_root / ("upload-" + std::to_string(++s_case));
        fs::create_directories(m_folder);
        m_file = m_folder / "movie.mp4";
        std::ofstream(m_file) << std::string(4 << 20, 'm');
    }
    void TearDown() override {
        // The maker holds a pointer to this fixture and must be dropped before the fixture is
        // deleted.
        med::setVideoPortalMaker(nullptr);
        curlpp::http::httpSettings() = curlpp::http::SHTTPSettings();
        ProduceTest::TearDown();
    }
    // Asks the good server how to behave from now on. The setting lasts until the next call, which
    // is why SetUp always starts with ok.
    static void mode(const std::string& name) {
        auto client = vesk::create<curlpp::http::CHTTPClient>();
        auto request = vesk::create<curlpp::http::CHTTPGetRequest>(
            vesk::create<vesk::CURI>(vesk::String::fromStdString(g_servers.good.url("/mode/" + name))).get());
        auto response = vesk::create<curlpp::http::CHTTPResponse>();
        client->perform(*request, *response);
    }
    // Encoding stands in by an encoder that leaves the file as it is.
    class CDoneEncoder : public vesk::CObject, public virtual mge::IEncoder {
    public:
        bool encode(mge::IGraphWorkListener* listener) override {
            listener->onWork(this);
            return true;
        }
    };
    // The file passes through the encoding step unchanged and is then uploaded with a title, a
    // description and keywords. The default keywords have an empty one in the middle on purpose.
    bool upload(const wxString& keywords = "a,,b") {
        auto encoder = vesk::create<CDoneEncoder>();
        return m_dialog->run(nullptr, encoder.get(), fileUri(m_file), 4 << 20, false, true, "T", "D", keywords);
    }

    // Holds the upload at its first progress until the user's Abort went in, whatever the machine's pace.
    class CGate : public vesk::CObject, public virtual portal::IPortalListener {
    public:
        // Runs on the uploading thread and blocks it, for about 10 s at most, so a test that never
        // presses still ends. It returns true in any case, so that only the dialog's abort can
        // stop the upload.
        bool onCallback(portal::ICallbackData* data) override {
            if (data->getType() != portal::kUpload) return true;
            uploading = true;
            for (int i = 0; i < 10000 && !pressed; ++i) wxMilliSleep(1);
            return true;
        }
        // One flag is set by the upload and the other by the timer on the test's thread, so both
        // are atomic.
        std::atomic<bool> uploading{false}, pressed{false};
    };
    // Null unless a test sets it before it uploads; then the maker adds it to the portal.
    vesk::P<CGate> m_gate;
    vesk::P<CTokenBrowser> m_browser = vesk::create<CTokenBrowser>();
    bool m_foreign = false;
    fs::path m_folder, m_file;
    static inline int s_case = 0;
};

// The upload threads of the process, by their name.
int threadCount() {
    // Linux lists a process's threads under /proc/self/task, each with its name in comm. Only
    // those named med-upload count, so threads of the libraries do not disturb the figure.
    int n = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            n += name == "med-upload";
        }
        ::closedir(dir);
    }
    return n;
}

// The detached thread ends right after it set the signal.
bool threadsBackTo(int count) {
    // Waits up to 1000 × 10 ms for the thread to go, as it can still be listed shortly after run
    // has returned.
    for (int i = 0; i < 1000 && threadCount() > count; ++i) wxMilliSleep(10);
    return threadCount() <= count;
}

TEST_F(UploadTest, UploadsTheFileWithItsTagsAndStoresTheSpeed) {
    // Cleared so that a speed above 0 afterwards must come from this upload.
    g_app->getSettings().lastAverageUploadSpeed = 0;
    std::vector<wxString> passTexts;
    auto* passLabel = XRCCTRL(*m_dialog, "PassLabel", wxStaticText);
    // Starts at the top of the range, so that the first reading already lowers it.
    int lowest = range();
    wxTimer timer;
    // run keeps the test waiting but handles events, so the timer can look at the dialog about
    // every millisecond during the upload. It notes each new label and the lowest bar once the
    // upload text shows.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (passTexts.empty() || passTexts.back() != passLabel->GetLabel()) passTexts.push_back(passLabel->GetLabel());
        if (!passLabel->GetLabel().StartsWith("(Uploading")) return;
        lowest = std::min(lowest, bar());
    });
    timer.Start(1);
    EXPECT_TRUE(upload());
    timer.Stop();
    // The last label may have come after the final tick, so it is added by hand.
    passTexts.push_back(passLabel->GetLabel());
    EXPECT_TRUE(m_errors.empty()) << (m_errors.empty() ? wxString() : m_errors[0]);
    // The mock answers the first 16 hexadecimal digits of the body's SHA-256 as the video's id.
    const std::string sha = commandOutput("sha256sum '" + m_file.string() + "'").substr(0, 16);
    EXPECT_EQ(m_dialog->getUploadedVideoAddress(), wxString::FromUTF8("https://videos.example.org/watch?v=" + sha));
    EXPECT_GT(g_app->getSettings().lastAverageUploadSpeed, 0);
    // Encoding takes the first 0.4 of the bar, and the upload must go on from there and not start
    // again at 0.
    EXPECT_GE(lowest, int(range() * 0.4));
    EXPECT_EQ(bar(), range());
    bool sawText = false;
    // Looks for the size of the 4 MB file in any of the labels, whatever amount had been sent by
    // then.
    for (const auto& t : passTexts) sawText = sawText || (t.StartsWith("(Uploading video) (") && t.Contains("mb of 4.0mb ("));
    EXPECT_TRUE(sawText);
    // The server gives back the request that opened the upload. The keywords a,,b must have
    // reached it as three tags, the middle one empty.
    const std::string init = commandOutput("curl -s --cacert '" + g_servers.caFile() + "' " + g_servers.good.url("/init"));
    EXPECT_NE(init.find("\"tags\":[\"a\",\"\",\"b\"]"), std::string::npos) << init;
    EXPECT_TRUE(fs::exists(m_file));
}

TEST_F(UploadTest, FaultsKeepTheFileTellTheUserAndLeaveNoThread) {
    const int baseline = threadCount();
    // The first two rows change how the good server answers. The third leaves it at ok and sends
    // the upload to the foreign server.
    const struct {
        const char* mode;
        bool foreign;
        const char* words;
    } rows[] = {{"fail", false, "could not be uploaded"}, {"noid", false, "could not be uploaded"},
                {"ok", true, "could not be uploaded"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        m_errors.clear();
        mode(row.mode);
        m_foreign = row.foreign;
        // The movie itself was made, so run succeeds even though the upload failed. The failure
        // shows only in the collected error and the empty address.
        EXPECT_TRUE(upload());
        ASSERT_EQ(m_errors.size(), 1u);
        EXPECT_NE(m_errors[0].Find(row.words), wxNOT_FOUND) << m_errors[0];
        EXPECT_EQ(m_dialog->getUploadedVideoAddress(), "");
        EXPECT_TRUE(fs::exists(m_file));
        // Checked in each round, so that a thread left by one fault is not hidden by the next.
        EXPECT_TRUE(threadsBackTo(baseline));
    }
}

TEST_F(UploadTest, AbortDuringTheUploadStopsOnlyTheUpload) {
    // With 64 MB most of the file is still unsent at the first progress report, when the abort
    // arrives.
    std::ofstream(m_file) << std::string(64 << 20, 'm');
    const int baseline = threadCount();
    m_gate = vesk::create<CGate>();
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // Waits until the gate has seen the upload begin and acts only once.
        if (!m_gate->uploading || m_gate->pressed) return;
        m_dialog->abort();
        // Set after abort, because it opens the gate. The other order would let the upload run on
        // before the abort was in.
        m_gate->pressed = true;
    });
    timer.Start(1);
    EXPECT_TRUE(upload());
    timer.Stop();
    // No upload thread of an earlier test may still be running when this one starts.
    EXPECT_EQ(baseline, 0);
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_NE(m_errors[0].Find("canceled"), wxNOT_FOUND) << m_errors[0];
    // Only the transfer is given up; the finished movie keeps its full size.
    EXPECT_EQ(fs::file_size(m_file), size_t(64) << 20);
    EXPECT_TRUE(threadsBackTo(baseline));
}

TEST(UploadKeywords, SplitAtCommasKeepingEmptyTokens) {
    auto list = med::CEncodeStatusDialog::CFileUploadThread::splitKeywords("a,,b");
    EXPECT_EQ(list->getCount(), 3);
    // Empty text gives no keyword at all, and not one empty keyword.
    EXPECT_EQ(med::CEncodeStatusDialog::CFileUploadThread::splitKeywords("")->getCount(), 0);
}

TEST(VideoPortalSetup, InstallationValuesReplaceTheDefaultsAndReachThePortalInOrder) {
    // A copy, because the setup is global and is put back at the end for the tests that follow.
    const med::SVideoPortalSetup saved = med::videoPortalSetup();
    auto store = vesk::create<vesk::CJsonValueStore>(vesk::create<vesk::CVariantMap>(), 3);
    store->setString(vesk::String("med.portalClientId"), vesk::String("123456789012-abc"));
    store->setString(vesk::String("med.portalClientSecret"), vesk::String("s3cret"));
    // An empty value counts as not set, so the default scope has to stay, as the check against the
    // saved setup shows.
    store->setString(vesk::String("med.portalScope"), vesk::String(""));
    store->setString(vesk::String("med.youtubeWebSite"), vesk::String("https://videos.example.org"));
    med::readVideoPortalSetup(*store);
    const med::SVideoPortalSetup& setup = med::videoPortalSetup();
    EXPECT_EQ(setup.clientId, "123456789012-abc");
    EXPECT_EQ(setup.clientSecret, "s3cret");
    EXPECT_EQ(setup.scope, saved.scope);
    // The store holds no redirect, so this is still the default one.
    EXPECT_TRUE(setup.redirect.EndsWith("/success.php"));
    EXPECT_EQ(setup.addresses.webSite, "https://videos.example.org");

    class CRecordingPortal : public portal::CPortalBase {
    public:
        vesk::String getName() override { return vesk::String("p"); }
        vesk::P<vesk::IURI> getHomeUri() override { return nullptr; }
        vesk::P<vesk::IGUID> getId() override { return nullptr; }
        bool signIn(void*) override { return false; }
        bool queryFlag() override { return false; }
        vesk::P<vesk::IBase> queryObject() override { return nullptr; }
        void forgetToken() override {}
        // Notes the order of the ids and then stores the value in the base class, from which
        // getParameter reads it below.
        void setParameter(int id, const vesk::String& value) override {
            order.push_back(id);
            CPortalBase::setParameter(id, value);
        }
        std::vector<int> order;
    };
    CRecordingPortal portal;
    med::configureVideoPortal(portal);
    // Parameter 103 has to arrive first, before 100 to 102. Changing the order in
    // configureVideoPortal breaks this test even when all the values are right.
    EXPECT_EQ(portal.order, (std::vector<int>{103, 100, 101, 102}));
    EXPECT_EQ(portal.getParameter(101, vesk::String()).toStdString(), "s3cret");
    med::videoPortalSetup() = saved;
}

TEST_F(UploadTest, ASecretNeverReachesTheLogOrTheUser) {
    const med::SVideoPortalSetup saved = med::videoPortalSetup();
    // A value that cannot occur in the log by chance, so any find is the secret itself.
    med::videoPortalSetup().clientSecret = "very-secret-value";
    mode("fail");
    // Cleared after mode, so that only entries of the upload are searched. The failing server
    // makes the program write and show errors, which is where a secret could slip in.
    g_log->entries.clear();
    EXPECT_TRUE(upload());
    for (const auto& entry : g_log->entries) EXPECT_EQ(entry.Find("very-secret-value"), wxNOT_FOUND) << entry;
    for (const auto& error : m_errors) EXPECT_EQ(error.Find("very-secret-value"), wxNOT_FOUND) << error;
    med::videoPortalSetup() = saved;
}

}  // namespace

int main(int argc, char** argv) {
    vesk::test::CPrivateDisplay display;
    // The display must be running, and DISPLAY must name it, before wxWidgets starts with the test
    // environment. If it does not start, the variable stays as it was.
    if (display.start()) {
        g_display = display.name();
        ::setenv("DISPLAY", g_display.c_str(), 1);
    }
    wxInitAllImageHandlers();
    // The result is kept so that the servers can be stopped after the last test and the outcome
    // still returned.
    const int status = med::test::runInPrivateHome(argc, argv, "med-produce", g_root);
    if (g_serversUp) g_servers.stop();
    return status;
}
