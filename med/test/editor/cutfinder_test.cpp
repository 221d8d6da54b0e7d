// Scene cuts in a real clip (three seconds of one test picture, then three of another), the limits the
// clip's cut areas set, aborting, and the search thread's result as the panel receives it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "../../../vesk/test/pump_support.h"
#include <wx/frame.h>

#include "med/media/KMFVideo.h"
#include "med/services/SkinManager.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/timeline/TrackListBoxVideoClipItem.h"
#include "med/media/VideoCutDetector.h"
#include "med/editor/VideoEditorPanel.h"
#include "med_test_support.h"
#include "tracklist_test_support.h"
#include "quillmere/MovieDisc.h"

namespace {

// Exercises the search for scene cuts at three levels: the detector called directly, the search
// thread run on its own, and the editor panel that starts such a thread. The detector tests on the
// real clip hand it the fixture's video, while the thread and panel tests install a static video
// maker, so that each search opens a video of its own. Thread results come back as events, so
// those tests must pump the event loop before they can read an answer. The last fixture builds on
// the first and shares its clip and its skip when no clip could be made.
std::filesystem::path g_root;
// One frame at 25 frames per second, 0.04 s. A found time may be one frame off; the 1e-6 added in
// the checks absorbs rounding when it is off by exactly that.
constexpr double kFrame = 1.0 / 25;

class CDisplay final : public moviedisc::IDisplayInfo {
public:
    // Nothing is counted here: the first release deletes the object. It therefore suits a single
    // holder, and openClip makes a new one for each video.
    void release() override { delete this; }
    void addRef() override {}
    int32_t getWidth() override { return 720; }
    double getFrameRate() override { return 25; }
    double getAspectRatio() override { return 16.0 / 9; }
};

class CutFinder : public ::testing::Test {
protected:
    // Runs once for each suite, so also for the suite of the derived panel fixture; the -y option
    // then overwrites the clip already there. Without ffmpeg s_made stays false and the tests
    // skip.
    static void SetUpTestSuite() {
        if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) return;
        s_clip = g_root / "cut.mp4";
        // concat puts the first frame of the second picture at exactly 3 s, the time the tests
        // expect. Lossless coding (-qp 0) keeps the encoder from adding differences between frames
        // of a still scene.
        const std::string cmd =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=3 "
            "-f lavfi -i smptebars=size=320x240:rate=25:duration=3 -filter_complex \"[0:v][1:v]concat=n=2:v=1\" "
            "-c:v libx264 -qp 0 -pix_fmt yuv420p -g 25 \"" + s_clip.string() + "\"";
        s_made = std::system(cmd.c_str()) == 0;
    }
    void SetUp() override {
        if (!s_made) GTEST_SKIP() << "ffmpeg could not make the test clip";
        video = openClip();
    }
    // The maker is static and the tests' makers capture the fixture, so it is cleared before the
    // fixture goes; a later search would otherwise call into a destroyed object.
    void TearDown() override { med::CCutFinderThread::setVideoMaker(nullptr); }
    vesk::P<med::IKMFVideo> openClip() {
        return vesk::create<med::CKMFVideo>(
            &manager, wxFileName(wxString::FromUTF8(s_clip.string())), 3,
            vesk::create<med::CMovieDiscHandlerMovieInfo>(
                "<media-info><decodeinfo-video licensefree=\"1\" decoder=\"ffmpeg05.decoder\" dll=\"tvl_ffmpeg05\"/>"
                "</media-info>",
                0, 0),
            vesk::create<med::CMovieDiscHandlerDisplaySystemInfo>(new CDisplay));
    }

    // Declared before video, which is given its address: members are destroyed in reverse order,
    // so the manager outlives the fixture's video.
    med::CKMFVideoManager manager;
    vesk::P<med::IKMFVideo> video;
    static inline std::filesystem::path s_clip;
    static inline bool s_made = false;
};

TEST_F(CutFinder, FindsTheCutForwardsAndBackwards) {
    auto forward = vesk::create<med::CVideoCutDetector>();
    forward->setAbortSignal(vesk::createSignal());
    EXPECT_NEAR(forward->findNextCut(video.get(), {}, 0.5, 0, 6), 3.0, kFrame + 1e-6);
    // A new detector for the second search, because a detector's answers depend on the pairs of
    // frames it has already seen.
    auto backward = vesk::create<med::CVideoCutDetector>();
    backward->setAbortSignal(vesk::createSignal());
    EXPECT_NEAR(backward->findPreviousCut(video.get(), {}, 5, 0, 6), 3.0, kFrame + 1e-6);
}

TEST_F(CutFinder, CutAreasBoundTheSearchAndGiveTheDefault) {
    const struct {
        med::CVideoCutDetector::Cuts cuts;
        bool forward;
        double start, expected;
    } cases[] = {
        // An area 1.5 s ahead stops the search before the scene cut: its end + 0.01.
        {{{2.0, 2.5}}, true, 0.5, 2.51},
        // Behind the start, backwards: its start - 0.01.
        {{{3.5, 4.0}}, false, 5.0, 3.49},
        // Areas on the other side change nothing.
        {{{4.5, 5.0}}, false, 4.0, 3.0},
        // Nothing to find up to the end: the upper bound.
        {{}, true, 3.5, 6.0},
    };
    for (const auto& c : cases) {
        auto detector = vesk::create<med::CVideoCutDetector>();
        detector->setAbortSignal(vesk::createSignal());
        const double found = c.forward ? detector->findNextCut(video.get(), c.cuts, c.start, 0, 6)
                                       : detector->findPreviousCut(video.get(), c.cuts, c.start, 0, 6);
        EXPECT_NEAR(found, c.expected, kFrame + 1e-6) << c.start << (c.forward ? " forward" : " backward");
    }
}

TEST_F(CutFinder, AnAbortedSearchAnswersItsStart) {
    auto abort = vesk::createSignal();
    abort->set();
    auto detector = vesk::create<med::CVideoCutDetector>();
    detector->setAbortSignal(abort);
    // Compared exactly, without the frame of tolerance: the signal is set before the search
    // begins, so the start must come back unchanged.
    EXPECT_DOUBLE_EQ(detector->findNextCut(video.get(), {}, 0.5, 0, 6), 0.5);
}

// A single-valued picture of 4 by 2 pixels with three bytes each, hence 24 bytes.
med::CVideoCutDetector::CCutImage plain(unsigned char value) {
    med::CVideoCutDetector::CCutImage image;
    image.width = 4;
    image.height = 2;
    image.rgb.assign(24, value);
    return image;
}

// The same detector must see the pairs in order. A first pair is no cut even at the largest
// difference, 255; after ten pairs that differ by 2, a pair that differs by 100 is one.
TEST(CutDetector, TheFirstPairIsNeverACutThenAJumpIs) {
    auto detector = vesk::create<med::CVideoCutDetector>();
    EXPECT_FALSE(detector->isCut(plain(0), plain(255)));
    auto steady = vesk::create<med::CVideoCutDetector>();
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(steady->isCut(plain(100), plain(102))) << i;
    EXPECT_TRUE(steady->isCut(plain(100), plain(200)));
    // Frames of other sizes are never compared.
    EXPECT_FALSE(steady->isCut(plain(0), med::CVideoCutDetector::CCutImage{}));
}

// The clip starts at 2 in its source and the areas are in source time. Clip time 5 gives 2 + 5 =
// 7; that is past 4, so the first area adds 2 and makes 9; that is past 8, so the second adds 1
// and makes 10. The way back must undo this exactly.
TEST(CutDetector, ClipAndSourceTimesAcrossCutAreas) {
    const med::CVideoCutDetector::Cuts cuts = {{4, 6}, {8, 9}};
    const struct {
        double clip, source;
    } cases[] = {{0, 2}, {1.5, 3.5}, {2.5, 6.5}, {5, 10}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(med::clipToSourceTime(c.clip, 2, cuts), c.source) << c.clip;
        EXPECT_DOUBLE_EQ(med::sourceToClipTime(c.source, 2, cuts), c.clip) << c.source;
    }
}

// Receives the found time as the panel does.
class CTarget : public wxEvtHandler {
public:
    bool ProcessEvent(wxEvent& event) override {
        if (event.GetId() != med::CFoundCutEvent::kId) return wxEvtHandler::ProcessEvent(event);
        found = static_cast<med::CFoundCutEvent&>(event).getTime();
        return true;
    }
    // Empty until the event arrives, so that no answer yet differs from an answer of 0.
    std::optional<double> found;
};

// The search thread is detached: the process must not end while it is still unwinding.
class CTellingCutFinderThread : public med::CCutFinderThread {
public:
    template <class... Args>
    CTellingCutFinderThread(vesk::P<vesk::ISignal> ended, Args&&... args)
        : med::CCutFinderThread(std::forward<Args>(args)...), m_ended(std::move(ended)) {}
    // A detached thread object deletes itself when its run is over, so its destructor is the sign
    // of the end that a test can wait for.
    ~CTellingCutFinderThread() override { m_ended->set(); }

private:
    vesk::P<vesk::ISignal> m_ended;
};

TEST_F(CutFinder, TheThreadPostsTheFoundTimeOrItsStartWhenAborted) {
    med::CCutFinderThread::setVideoMaker([this](const wxFileName&) { return openClip(); });
    for (bool abortFirst : {false, true}) {
        CTarget target;
        auto running = vesk::createSignal(), abort = vesk::createSignal();
        if (abortFirst) abort->set();
        // The clip starts 0.5 s into its file; the panel stands 0.2 s into the clip.
        med::SCutSearchClip clip{wxFileName(wxString::FromUTF8(s_clip.string())), 0.5, 5.5, {}};
        auto ended = vesk::createSignal();
        // Allocated with new and never deleted here, since a detached thread frees itself. After
        // Run the pointer must not be used; the test goes on through the signals.
        auto* thread = new CTellingCutFinderThread(ended, running, abort, &target, nullptr, clip, 0.2, true);
        // Already set by the constructor, before Run, so there is no gap in which a started search
        // looks idle.
        EXPECT_TRUE(running->isSet());
        ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
        ASSERT_TRUE(vesk::test::pumpEvents([&] { return target.found.has_value() && !running->isSet(); }, 60000, false));
        // The cut lies at 3.0 in the file and the clip begins at 0.5, so the clip time is 3.0 -
        // 0.5 = 2.5. The aborted search answers its start, 0.2.
        EXPECT_NEAR(*target.found, abortFirst ? 0.2 : 2.5, kFrame + 1e-6);
        EXPECT_TRUE(ended->wait(5000)) << "the search thread did not end";
    }
}

class CPlainTrackList : public med::CTrackListBox {
public:
    using CTrackListBox::CTrackListBox;
    void writeTracklist(med::ITracklistWriter*) override {}
};

class CMenuListener : public med::ITracklistBoxMenuListener {
public:
    void onAddAtTime(double) override {}
    void onAddBlankAtTime(double) override {}
    void onEdit() override {}
};

// The panel in a window of its own beside a time line that holds the clip.
class EditorPanel : public CutFinder {
protected:
    void SetUp() override {
        CutFinder::SetUp();
        // A skip in the base SetUp returns from that function alone. Without this check the
        // windows would be built around a video that was never opened; frame stays null, which
        // TearDown allows for.
        if (IsSkipped()) return;
        med::test::writeTrackListSkin(g_root / "skin");
        skin = std::make_unique<med::test::ScopedGlobal<med::CSkinManager>>(
            vesk::create<med::CSkinManager>(wxFileName::DirName((g_root / "skin").string()), wxFileName()));
        frame = new wxFrame(nullptr, wxID_ANY, "panel", wxDefaultPosition, wxSize(800, 600));
        list = new CPlainTrackList(frame, &menu);
        panel = new med::CVideoEditorPanel(frame);
        frame->Show();
        clip = vesk::create<med::CTrackListBoxVideoClipItem>(list, list->getPictureRow().get(),
                                                              wxFileName(wxString::FromUTF8(s_clip.string())), 0, 6,
                                                              video, nullptr);
        panel->setPositionListener([this](double t) { told.push_back(t); });
    }
    void TearDown() override {
        if (frame) frame->Destroy();
        // Destroy may only queue the frame for deletion. Pumping carries it out while the menu
        // listener and the skin, which are members, still exist.
        vesk::test::pumpUntilQuiet(true);
        CutFinder::TearDown();
    }
    // Waits for the search to end and for the listener to be told. Nothing empties told, so this
    // can wait for just the first search of a test. False means the time ran out.
    bool settle() {
        return vesk::test::pumpEvents([this] { return !panel->isSearching() && !told.empty(); }, 60000, false);
    }

    std::unique_ptr<med::test::ScopedGlobal<med::CSkinManager>> skin;
    med::test::ScopedDpi dpi{96};
    CMenuListener menu;
    wxFrame* frame = nullptr;
    CPlainTrackList* list = nullptr;
    med::CVideoEditorPanel* panel = nullptr;
    vesk::P<med::CTrackListBoxVideoClipItem> clip;
    std::vector<double> told;
};

TEST_F(EditorPanel, ASearchMovesThePanelToTheCutAndTellsTheListener) {
    med::CCutFinderThread::setVideoMaker([this](const wxFileName&) { return openClip(); });
    panel->setItems({clip});
    panel->setPosition(0.5);
    panel->findNextCut();
    // Holds without a race: the answer arrives through the event loop, which is not pumped until
    // settle.
    EXPECT_TRUE(panel->isSearching());
    EXPECT_TRUE(panel->getView()->isCaptionVisible());
    ASSERT_TRUE(settle());
    EXPECT_NEAR(panel->getPosition(), 3.0, kFrame + 1e-6);
    // One call, though setPosition ran before the search: setting the position from outside does
    // not tell the listener.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_DOUBLE_EQ(told[0], panel->getPosition());
    EXPECT_FALSE(panel->getView()->isCaptionVisible());
}

TEST_F(EditorPanel, EscapeLeavesThePanelWhereItWas) {
    // The search waits for its clip until the user has pressed Escape.
    auto gate = vesk::createSignal();
    // The gate is captured by value, so the search thread can still use it whatever the test does.
    // It must be set in the end, or that thread stays blocked.
    med::CCutFinderThread::setVideoMaker([this, gate](const wxFileName&) {
        gate->wait(-1);
        return openClip();
    });
    panel->setItems({clip});
    panel->setPosition(1.25);
    panel->findNextCut();
    // Aborted before the gate opens, so the search cannot have found the cut first. The listener
    // is told even so, which settle relies on.
    panel->abortCutSearch();
    gate->set();
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(panel->getPosition(), 1.25);
    EXPECT_FALSE(panel->getView()->isCaptionVisible());
}

TEST_F(EditorPanel, OnlyAClipIsSearchedAndNoPositionIsNegative) {
    panel->setPosition(-3);
    EXPECT_DOUBLE_EQ(panel->getPosition(), 0);
    auto picture = list->addPicture(wxFileName("/pictures/slide.jpg"), 4, -1, true);
    // A clip together with a picture starts no search, even with the clip first; nor does an empty
    // list below.
    panel->setItems({clip, picture});
    panel->findNextCut();
    EXPECT_FALSE(panel->isSearching());
    EXPECT_FALSE(panel->getView()->isCaptionVisible());
    panel->setItems({});
    panel->findPreviousCut();
    EXPECT_FALSE(panel->isSearching());
}

}  // namespace

int main(int argc, char** argv) {
    wxInitAllImageHandlers();
    // g_root is empty during static initialization, so paths below it are put together in the
    // set-up functions, once the tests run.
    return med::test::runInPrivateHome(argc, argv, "med_cutfinder_test", g_root);
}
