// The preview panel playing renderer movies on the null sound device: pacing, position notices,
// seek, pause, loop, the stopped picture, buffering and the failures that must not freeze it.
#include <dirent.h>

#include "preview_support.h"
#include "screenshot_support.h"
#include "../../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/moviedisc_panel_test.XXXXXX");

using namespace preview_test;

namespace {

// Plays the track lists when the panel asks, as the editor frame does.
class Player : public RecordingListener {
public:
    // The lists are kept as UTF-8 strings and turned into wxString at each request. The optional
    // start is in seconds and is passed on unchanged.
    Player(CwxPreviewPanel* panel, std::string video, std::string audio, double start = 0)
        : m_panel(panel), m_video(std::move(video)), m_audio(std::move(audio)), m_start(start) {}
    // Leaves here and not only in the base destructor: by the time that one runs, the list strings
    // are gone and onPlayRequest no longer reaches this override, so a late request must find no
    // listener.
    ~Player() override { leave(); }
    // The base call does the counting that a test reads from playRequests. The panel played on is
    // the one given to the constructor, not the argument.
    void onPlayRequest(CwxPreviewPanel* panel) override {
        RecordingListener::onPlayRequest(panel);
        m_panel->playTracklists(wxString::FromUTF8(m_video), wxString::FromUTF8(m_audio), wxSize(320, 180),
                                "file:///C:/", "", "", "", m_start);
    }

private:
    CwxPreviewPanel* m_panel;
    std::string m_video, m_audio;
    double m_start;
};

// Linux lists one directory entry per live thread under /proc/self/task. The entries "." and ".."
// are skipped, and the result is 0 when the folder cannot be opened.
int threadCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        closedir(dir);
    }
    return count;
}

// Pixels carry red in bits 16 to 23 and blue in the lowest eight: 0x283366 gives red 0x28 = 40 and
// blue 0x66 = 102.
int red(uint32_t pixel) { return int(pixel >> 16) & 0xff; }
int blue(uint32_t pixel) { return int(pixel) & 0xff; }

// Asks the engine directly for a picture extractor, without going through the panel. The request
// holds a bare pointer to the text, so the string is static and outlives the call; the next call
// overwrites it.
vesk::P<moviedisc::IAnimationExtractor> engineAnimation(const std::string& video, int w, int h) {
    static std::string text;
    text = "<infile>" + video + "</infile>";
    moviedisc::VideoRequest request{};
    request.width = w, request.height = h, request.infile = text.c_str(), request.baseUri = "C:\\";
    // 25/1 frames a second, so one frame lasts 0.04 s.
    request.fpsNum = 25, request.fpsDen = 1;
    request.resources[0] = "file:///C:/";
    request.resources[1] = request.resources[2] = request.resources[3] = "";
    return vesk::getGlobal<CApp>()->getHandler()->getAnimationExtractor(&request, nullptr, nullptr, 1, 0);
}

}  // namespace

// Adds nothing to the fixture, so each test starts with a fresh frame, a fresh panel and the sound
// flags cleared.
class PanelTest : public PanelFixture {};

TEST_F(PanelTest, PlaysTwentySecondsInStepWithTheSoundClockThenSeeksAndStops) {
    // The listener holds the same lists as the direct call below, so a play request would start
    // the same movie again.
    Player player(panel, videoList(20), audioList(20));
    player.listenTo(panel);
    panel->playTracklistsFromStart(wxString::FromUTF8(videoList(20)), wxString::FromUTF8(audioList(20)),
                                   wxSize(320, 180), "file:///C:/", "", "", "");
    ASSERT_TRUE(panel->isPlaying());
    EXPECT_DOUBLE_EQ(panel->getDuration(), 20.0);
    // Pictures without a sound track play on a silent one, paced by the sound clock.
    EXPECT_FALSE(panel->isVideoOnly());
    EXPECT_FALSE(panel->isAnalyzerMode());
    const double started = now();
    // The condition ends the wait after 10 s of real time; the 11 s limit is only a backstop. The
    // movie position is then compared with that real time.
    pumpUntil([&] { return now() - started >= 10.0; }, 11000);
    const double position = player.last();
    EXPECT_NEAR(position, 10.0, 0.5);
    // Works on a copy, because notices may still arrive while the loop below compares them.
    const auto notices = player.copy();
    ASSERT_GT(notices.size(), 10u);
    // Notices come at least half a second apart, with 1 ms of slack for the clock readings taken
    // in the listener.
    for (size_t i = 1; i < notices.size(); ++i) EXPECT_GE(notices[i].wall - notices[i - 1].wall, 0.499) << i;
    // The picture fills the area by its own proportions: 16:9 in 384 x 284.
    const wxSize inner = panel->getInnerSize();
    // For the fixture's panel that is 384 * 9 / 16 = 216 high, which leaves (284 - 216) / 2 = 34
    // above the picture.
    const int height = inner.x * 9 / 16;
    EXPECT_EQ(panel->getPictureRect(), wxRect(0, (inner.y - height) / 2, inner.x, height));

    panel->seek(12);
    pump(1000);
    EXPECT_NEAR(panel->getPosition(), 13.0, 0.5);
    // A target beyond the end is held two seconds before it: 20 - 2 = 18. The position is read
    // before any event is pumped, so it must be exact.
    panel->seek(30);
    EXPECT_DOUBLE_EQ(panel->getPosition(), 18.0);
    pump(500);
    EXPECT_NEAR(panel->getPosition(), 18.5, 0.5);
    // About 1.5 s of the movie are left here, so 4 s are enough to run to the end. On a timeout
    // the message shows whether the sound queue or the device held it up.
    ASSERT_TRUE(pumpUntil([&] { return panel->isStopped(); }, 4000))
        << panel->getPosition() << " buffering " << panel->isBuffering() << " queued "
        << panel->getAudioDevice()->getBufferedBytes() << " open " << panel->getAudioDevice()->isOpen();
    // One request for the whole run: neither the seeks nor reaching the end may cause another.
    EXPECT_EQ(player.playRequests, 1);

    // Stopped, the panel shows the skin's background scaled to cover its inner area: the 16:9
    // picture fills the height and loses its sides.
    wxImage background(wxString(MOVIEDISC_SKIN_DIR) + "/background.png");
    ASSERT_TRUE(background.IsOk());
    const int b = panel->getBorder();
    // The larger factor covers the whole area. With 384 x 284 the factors are 2.4 and about 3.16,
    // so the height decides and about 121.7 of the 160 source columns stay visible.
    const double scale = std::max(double(inner.x) / 160, double(inner.y) / 90);
    // Source columns lost on each side: (160 - 121.7) / 2 is about 19.2, cut to 19. The visible
    // columns then run from 19 to 159 - 19 = 140.
    const int cropped = int((160 - inner.x / scale) / 2);
    // A loaded machine may show the new paint late: look again until it is there.
    Shot shot = screenshotOf(frame, panel);
    if (shot.shot.width == 0) GTEST_SKIP() << "xwd is not installed";
    pumpUntil([&] {
        // Replaces the outer shot, so the checks below look at the last one taken. The result of
        // the wait is not used: if it times out, those checks fail and print the values.
        shot = screenshotOf(frame, panel);
        return std::abs(red(shot.at(b, b + inner.y / 2)) - background.GetRed(cropped, 45)) <= 12;
    }, 5000);
    // Compares the middles of the four inner edges with the matching source pixels, left and right
    // in row 45, top and bottom in column 80. The tolerance of 12 leaves room for the blending of
    // the scaling.
    EXPECT_NEAR(red(shot.at(b, b + inner.y / 2)), background.GetRed(cropped, 45), 12);
    EXPECT_NEAR(red(shot.at(b + inner.x - 1, b + inner.y / 2)), background.GetRed(159 - cropped, 45), 12);
    EXPECT_NEAR(blue(shot.at(b + inner.x / 2, b)), background.GetBlue(80, 0), 12);
    EXPECT_NEAR(blue(shot.at(b + inner.x / 2, b + inner.y - 1)), background.GetBlue(80, 89), 12);
}

TEST_F(PanelTest, PauseHoldsThePositionAndPlayResumesWithSound) {
    // An empty path means ffmpeg failed. Without this stop, audioList would build a list with no
    // track and the test would run without its tone.
    const std::string a440 = tone("a440.wav", 440, 20);
    ASSERT_FALSE(a440.empty());
    Player player(panel, videoList(20), audioList(20, a440));
    player.listenTo(panel);
    panel->playTracklistsFromStart(wxString::FromUTF8(videoList(20)), wxString::FromUTF8(audioList(20, a440)),
                                   wxSize(320, 180), "file:///C:/", "", "", "");
    pump(1500);
    panel->pause();
    ASSERT_TRUE(panel->isPaused());
    pump(200);
    // Taken 200 ms after the pause, so that whatever still moves while pausing takes effect is not
    // counted as drift. Both the device's clock and the panel's position have to hold.
    const double held = panel->getAudioDevice()->getPosition(), position = panel->getPosition();
    EXPECT_GT(position, 0.5);
    // A clock that ran on would be 3 s ahead afterwards, far outside the tolerance of 0.1.
    pump(3000);
    EXPECT_NEAR(panel->getAudioDevice()->getPosition(), held, 0.1);
    EXPECT_NEAR(panel->getPosition(), position, 0.1);
    // Seeking while paused does nothing.
    panel->seek(15);
    EXPECT_NEAR(panel->getPosition(), position, 0.1);

    panel->play();
    EXPECT_TRUE(panel->isPlaying());
    pump(1000);
    // Playback goes on from the held position. A restart from zero would show about 1.0 instead.
    EXPECT_NEAR(panel->getPosition(), position + 1.0, 0.4);
    // Bytes waiting in the open device show that sound is being delivered again, not only that the
    // position moves.
    EXPECT_GT(panel->getAudioDevice()->getBufferedBytes(), 0);
    EXPECT_TRUE(panel->getAudioDevice()->isOpen());
}

TEST_F(PanelTest, LoopRestartsAtZeroOnTheSameThreadAndStopIgnoresSeek) {
    Player player(panel, videoList(3), audioList(3));
    player.listenTo(panel);
    panel->setLoop(true);
    panel->playTracklistsFromStart(wxString::FromUTF8(videoList(3)), wxString::FromUTF8(audioList(3)), wxSize(160, 90),
                                   "file:///C:/", "", "", "");
    // Read once playback has begun, so that only threads started by the loop itself would raise
    // the count.
    const int starts = panel->getThreadStarts();
    ASSERT_TRUE(pumpUntil([&] { return panel->getPosition() > 2.5; }, 5000));
    // Falling from above 2.5 to below 1.0 in a movie of 3 s can only be the jump back to the
    // start.
    ASSERT_TRUE(pumpUntil([&] { return panel->getPosition() < 1.0; }, 3000));
    pump(500);
    EXPECT_TRUE(panel->isPlaying());
    EXPECT_EQ(panel->getThreadStarts(), starts);
    // Shows that the second round really advances and does not sit at zero.
    EXPECT_GT(panel->getPosition(), 0.2);

    panel->stop();
    EXPECT_TRUE(panel->isStopped());
    panel->seek(2);
    EXPECT_TRUE(panel->isStopped());
}

TEST_F(PanelTest, ExtractorsWithoutSoundPlayVideoOnlyWithoutNotices) {
    RecordingListener listener;
    vesk::P<moviedisc::IAnimationExtractor> animation = engineAnimation(videoList(4), 160, 90);
    ASSERT_TRUE(animation);
    const wxSize size(-1, -1);
    // The null in place of the sound extractor is what makes the panel video only. The device then
    // stays closed, and no position notices are sent.
    panel->open(nullptr, animation, nullptr, &size, "", "", "", "", 0, true);
    listener.listenTo(panel);
    EXPECT_TRUE(panel->isPlaying());
    EXPECT_TRUE(panel->isVideoOnly());
    pump(1500);
    // Without a position to read from the sound device, the extractor's own frame time shows the
    // pace. The bounds are wide around the 1.5 s pumped.
    EXPECT_GT(animation->getFrameTime(), 0.8);
    EXPECT_LT(animation->getFrameTime(), 2.0);
    EXPECT_TRUE(listener.copy().empty());
    EXPECT_FALSE(panel->getAudioDevice()->isOpen());
    const wxSize inner = panel->getInnerSize();
    EXPECT_EQ(panel->getPictureRect().width, inner.x);
}

TEST_F(PanelTest, BufferingShowsTheLabelCentredUntilTheEngineIsThreeQuartersFull) {
    // The picture is dark, 0x20 in each channel, so that pixels above 150 can only belong to the
    // label.
    vesk::P<CFakeAnimation> animation(vesk::adopt(new CFakeAnimation(30, 64, 36, 0xff202020)));
    vesk::P<CFakeAudio> audio(vesk::adopt(new CFakeAudio(30)));
    const wxSize size(-1, -1);
    // Reported before open, so the panel begins by buffering, with 1 part of 8 filled.
    panel->getBufferedListener()->report(0, 1, 8);
    panel->open(nullptr, animation, audio, &size, "", "", "", "", 0, true);
    ASSERT_TRUE(panel->isPlaying());
    pump(300);
    EXPECT_TRUE(panel->isBuffering());
    const wxImage shown = picture();
    // Light grey only where the label is, and the label's middle is the area's middle.
    const int b = panel->getBorder();
    const wxSize inner = panel->getInnerSize();
    // The box starts inside out. If no light pixel is found, right stays at -1, which the
    // assertion below catches.
    int left = inner.x, right = -1, top = inner.y, bottom = -1;
    for (int y = 0; y < inner.y; ++y)
        for (int x = 0; x < inner.x; ++x)
            if (shown.GetRed(b + x, b + y) > 150 && shown.GetGreen(b + x, b + y) > 150) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no label";
    EXPECT_NEAR((left + right) / 2.0, inner.x / 2.0, 8);
    EXPECT_NEAR((top + bottom) / 2.0, inner.y / 2.0, 12);
    EXPECT_GT(right - left, 100);

    // 6 of 8 is exactly three quarters and still buffers. 7 of 8 is above the limit and ends it.
    panel->getBufferedListener()->report(0, 6, 8);
    pump(300);
    EXPECT_TRUE(panel->isBuffering());
    panel->getBufferedListener()->report(0, 7, 8);
    ASSERT_TRUE(pumpUntil([&] { return !panel->isBuffering(); }, 2000));
    pump(300);
    // The same search over the whole inner area must now find nothing: the label is gone and only
    // the dark picture is left.
    const wxImage playing = picture();
    int light = 0;
    for (int y = 0; y < inner.y; ++y)
        for (int x = 0; x < inner.x; ++x) light += playing.GetRed(b + x, b + y) > 150;
    EXPECT_EQ(light, 0);
}

TEST_F(PanelTest, AnExtractorTheEngineRefusesIsCodeSevenWithTheEngineTexts) {
    // Loops nested deeper than the engine takes.
    std::string inner = "<filter src=\"blankfilter/filter_blank.filter\"/>";
    // Each turn wraps the list built so far in another loop, so the filter ends up 40 loops deep.
    for (int i = 0; i < 40; ++i)
        inner = "<loop><videotracklist id=\"n\" duration=\"2\"><track start=\"0\" duration=\"2\" index=\"0\" "
                "enabled=\"1\">" + inner + "</track></videotracklist></loop>";
    const std::string broken = "<videotracklist id=\"v\" duration=\"2\"><track start=\"0\" duration=\"2\" "
                               "index=\"0\" enabled=\"1\">" + inner + "</track></videotracklist>";
    try {
        panel->playTracklistsFromStart(wxString::FromUTF8(broken), wxString::FromUTF8(audioList(2)), wxSize(160, 90),
                                       "file:///C:/", "", "", "");
        FAIL() << "the engine took the description";
    } catch (const CwxPreviewError& error) {
        EXPECT_EQ(error.getCode(), 7);
        EXPECT_EQ(error.getType().toStdString(), "MoviediscError");
        const std::string text = error.getText().toStdString();
        // rfind with position 0 finds a match only at the very start, so this checks how the text
        // begins.
        EXPECT_EQ(text.rfind("Message: Could not create VideoExtractor\nString: ", 0), 0u) << text;
        EXPECT_NE(text.find("\nWhat: MovieDisc_getAnimationExtractor"), std::string::npos) << text;
        EXPECT_NE(text.find("\nXml: "), std::string::npos) << text;
    }
    // The failed start leaves nothing behind: the panel is stopped and holds no extractor.
    EXPECT_TRUE(panel->isStopped());
    EXPECT_FALSE(panel->getAnimationExtractor());
}

TEST_F(PanelTest, ADeviceThatWillNotOpenStillPlaysSilently) {
    // Set before the new panel exists, because the sound system looks at the flag when it is asked
    // for a device. The fixture's own panel was made earlier and keeps its null device.
    sound->broken = true;
    auto* silent = new CwxOverlayPreviewPanel(frame, wxID_ANY);
    silent->SetSize(0, 0, 200, 150);
    EXPECT_TRUE(dynamic_cast<CBrokenDevice*>(silent->getAudioDevice().get()));
    vesk::P<CFakeAnimation> animation(vesk::adopt(new CFakeAnimation(10, 32, 18, 0xff404040)));
    vesk::P<CFakeAudio> audio(vesk::adopt(new CFakeAudio(10)));
    const wxSize size(-1, -1);
    silent->open(nullptr, animation, audio, &size, "", "", "", "", 0, false);
    EXPECT_TRUE(silent->isPlaying());
    // The panel has swapped the device that failed to open for another, and the position below
    // advances on that one.
    EXPECT_FALSE(dynamic_cast<CBrokenDevice*>(silent->getAudioDevice().get()));
    pump(1200);
    EXPECT_GT(silent->getPosition(), 0.7);
    EXPECT_TRUE(silent->getAudioDevice()->isOpen());
    silent->Destroy();
}

TEST_F(PanelTest, ADeviceWithoutAFormatIsCodeFour) {
    // The device now answers null for each format, so open has to fail before any stream is tried.
    sound->noFormat = true;
    auto* mute = new CwxOverlayPreviewPanel(frame, wxID_ANY);
    vesk::P<CFakeAnimation> animation(vesk::adopt(new CFakeAnimation(10, 32, 18, 0xff404040)));
    vesk::P<CFakeAudio> audio(vesk::adopt(new CFakeAudio(10)));
    const wxSize size(-1, -1);
    try {
        mute->open(nullptr, animation, audio, &size, "", "", "", "", 0, false);
        // Does not leave the test, unlike FAIL, so the panel below is still destroyed.
        ADD_FAILURE() << "no format, no playback";
    } catch (const CwxPreviewError& error) {
        EXPECT_EQ(error.getCode(), 4);
        EXPECT_EQ(error.getType().toStdString(), "undefined code 4");
        EXPECT_EQ(error.getText().toStdString(), "Could not get audio format (preferred 44100/16/2) for wave device");
    }
    EXPECT_FALSE(mute->hasPlaybackThread());
    mute->Destroy();
}

TEST_F(PanelTest, AFailureOnThePlaybackThreadStopsThePanelAndEndsTheThread) {
    vesk::P<CFakeAnimation> animation(vesk::adopt(new CFakeAnimation(10, 32, 18, 0xff404040)));
    // The extractor throws instead of moving to frame 10, which is 10 * 0.04 = 0.4 s into the
    // movie and well after open has returned.
    animation->throwAtFrame = 10;
    vesk::P<CFakeAudio> audio(vesk::adopt(new CFakeAudio(10)));
    const wxSize size(-1, -1);
    panel->open(nullptr, animation, audio, &size, "", "", "", "", 0, false);
    // Waits for both, since the state and the end of the thread need not change at the same
    // moment.
    ASSERT_TRUE(pumpUntil([&] { return panel->isStopped() && !panel->hasPlaybackThread(); }, 3000));
    EXPECT_FALSE(panel->getAudioDevice()->isOpen());
    // The panel plays again afterwards.
    animation->throwAtFrame = -1;
    // Uses the same extractors again, which the panel must therefore still hold after the failure.
    panel->play();
    EXPECT_TRUE(panel->isPlaying());
    EXPECT_TRUE(panel->hasPlaybackThread());
}

TEST_F(PanelTest, StoppingWakesAThreadThatWaitsInsideTheEngine) {
    vesk::P<CFakeAnimation> animation(vesk::adopt(new CFakeAnimation(10, 32, 18, 0xff404040)));
    vesk::P<CFakeAudio> audio(vesk::adopt(new CFakeAudio(10)));
    const wxSize size(-1, -1);
    panel->open(nullptr, animation, audio, &size, "", "", "", "", 0, false);
    // Messages sent during open are already counted, so only a later one can end the wait. Set
    // before blockAtFrame, or the thread could block against an old count.
    animation->messagesAtBlock = animation->messages;
    animation->blockAtFrame = 5;
    ASSERT_TRUE(pumpUntil([&] { return animation->blocked.load(); }, 3000));
    const double before = now();
    panel->stopAndReset(false);
    // The fake gives up waiting after 20 s by itself. Less than 5 s therefore proves that stopping
    // sent the message that woke it.
    EXPECT_LT(now() - before, 5.0);
    EXPECT_FALSE(panel->hasPlaybackThread());
}

TEST_F(PanelTest, AStarvingEngineGetsShortSilenceNotSeconds) {
    vesk::P<CFakeAnimation> animation(vesk::adopt(new CFakeAnimation(30, 32, 18, 0xff404040)));
    vesk::P<CFakeAudio> audio(vesk::adopt(new CFakeAudio(30)));
    // Set before open, so the panel gets no chunk at all from the start and has to fill in
    // silence.
    audio->starving = true;
    const wxSize size(-1, -1);
    panel->open(nullptr, animation, audio, &size, "", "", "", "", 0, false);
    int64_t most = 0;
    for (int i = 0; i < 20; ++i) {
        pump(50);
        // Keeps the highest of 20 readings, one every 50 ms, because the queue rises and falls as
        // the device plays.
        most = std::max(most, panel->getAudioDevice()->getBufferedBytes());
    }
    // At most 200 ms queued plus one 40-ms block (44100 Hz, 4 bytes a frame), never a MiB.
    EXPECT_GT(most, 0);
    // 0.24 s * 44100 * 4 = 42336 bytes, plus one frame of 4 bytes for rounding.
    EXPECT_LE(most, int64_t(0.24 * 44100 * 4) + 4);
    EXPECT_TRUE(panel->isPlaying());
    // Once the engine delivers again the queue fills ahead.
    audio->starving = false;
    pump(300);
    // More than one second of sound, 176400 bytes, after only 300 ms: the queue is filled faster
    // than it is played.
    EXPECT_GT(panel->getAudioDevice()->getBufferedBytes(), int64_t(44100 * 4));
}

TEST_F(PanelTest, SeekAndStartTimesStayWithinTheMovie) {
    // Each row gives the movie's length, the start passed to open, the time to seek to and the
    // position expected after it.
    const struct {
        double duration, start, seek, position;
    } cases[] = {
        {10, 4, -5, 0},     // no negative times
        {10, 4, 30, 8},     // two seconds before the end at most
        {1.5, 0, 1, 0},     // a movie under 2 s seeks to its start
        {10, 12, 5, 5},     // a start beyond the end plays from the beginning
        {10, -3, 9.5, 8},
    };
    for (const auto& c : cases) {
        vesk::P<CFakeAnimation> animation(vesk::adopt(new CFakeAnimation(c.duration, 32, 18, 0xff404040)));
        vesk::P<CFakeAudio> audio(vesk::adopt(new CFakeAudio(c.duration)));
        const wxSize size(-1, -1);
        panel->open(nullptr, animation, audio, &size, "", "", "", "", c.start, false);
        // A start outside the movie counts as 0, others are held two seconds before the end. Start
        // 4 of 10 stays 4; the movie of 1.5 s gives -0.5, which the next line raises to 0.
        const double expectedStart = c.start >= 0 && c.start < c.duration ? std::min(c.start, c.duration - 2) : 0;
        // Positioning the fake leaves it one frame before the target, so a start at 4 reads 3.96.
        // The tolerance allows for one more frame already taken.
        EXPECT_NEAR(animation->getFrameTime(), std::max(0.0, expectedStart - 0.04), 0.05) << c.duration << " " << c.start;
        panel->seek(c.seek);
        // Read straight after the seek with no events pumped, so playback has no time to move the
        // position on and an exact comparison holds.
        EXPECT_DOUBLE_EQ(panel->getPosition(), c.position) << c.duration << " " << c.seek;
        panel->stopAndReset(false);
    }
}

TEST_F(PanelTest, FiftyPlayingPanelsComeAndGoWithoutAThreadLeft) {
    pump(200);
    // The baseline includes the threads of wx and of the fixture, so only what the 50 panels add
    // can make a difference.
    const int threads = threadCount();
    for (int i = 0; i < 50; ++i) {
        auto* extra = new CwxOverlayPreviewPanel(frame, wxID_ANY);
        extra->SetSize(0, 0, 120, 90);
        vesk::P<CFakeAnimation> animation(vesk::adopt(new CFakeAnimation(10, 32, 18, 0xff404040)));
        vesk::P<CFakeAudio> audio(vesk::adopt(new CFakeAudio(10)));
        const wxSize size(-1, -1);
        extra->open(nullptr, animation, audio, &size, "", "", "", "", 0, false);
        ASSERT_TRUE(extra->hasPlaybackThread());
        pump(20);
        // Deletes directly instead of calling Destroy, so the destructor runs here, in the middle
        // of playback, and has to end the thread itself.
        delete extra;
    }
    pump(200);
    EXPECT_EQ(threadCount(), threads);
}

int main(int argc, char** argv) { return previewTestMain(argc, argv, "panel_test"); }
