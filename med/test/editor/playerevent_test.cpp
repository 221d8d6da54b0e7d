// The player's position reports: the event itself, how the editor frame and the Ken Burns panel switch
// their views and move the play marker, and reports queued from a playback thread.
#include <gtest/gtest.h>

#include <thread>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "../../../vesk/test/pump_support.h"
#include "med/controls/MoviePlayerCallbackEvent.h"
#include "med_test_support.h"
#include "moviedisc/wx/preview/PreviewPanel.h"

namespace {

using med::CEditorPlayerFollower;
using med::CMoviePlayerCallbackEvent;

// One call the follower made on its target. The defaulted comparison checks times with plain
// equality, so an expected value has to be exactly the double that was sent, and comparing two
// vectors of calls also checks their order.
struct Call {
    std::string what;
    int kind;
    double time;
    bool operator==(const Call&) const = default;
};

class RecordingTarget : public CEditorPlayerFollower::ITarget {
public:
    // scrollToTime has no kind to record, so 0 is stored. The name is therefore what tells it from
    // a marker call of kind 0.
    void scrollToTime(double time) override { calls.push_back({"scroll", 0, time}); }
    void setMarker(int kind, double time) override { calls.push_back({"marker", kind, time}); }
    std::vector<Call> calls;
};

// A window like the editor frame: a still view and a player view, and its ProcessEvent taking 6577.
class ListeningFrame : public wxFrame {
public:
    // The frame itself is not shown here. The tests can still read the views, because IsShown on a
    // child reports that child's own flag and not whether its parent is visible.
    ListeningFrame() : wxFrame(nullptr, wxID_ANY, "player", wxDefaultPosition, wxSize(300, 200)) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        still = new wxPanel(this);
        player = new wxPanel(this);
        sizer->Add(still, 1, wxEXPAND);
        sizer->Add(player, 1, wxEXPAND);
        SetSizer(sizer);
        player->Hide();
        // The follower works on the two panels and on target, so it must go before them. Members
        // are destroyed in reverse order, which removes it before target, and the panels follow
        // later as children in the wxFrame base.
        follower = std::make_unique<CEditorPlayerFollower>(still, player, &target);
    }
    // Both direct calls and queued events come through this override. Reports carry the type
    // wxEVT_NULL, so they are picked out here by from() before the normal event handling;
    // everything else goes on to wxFrame.
    bool ProcessEvent(wxEvent& event) override {
        if (auto* report = CMoviePlayerCallbackEvent::from(event)) {
            // The thread is noted at the moment of delivery, which is what lets a test tell a
            // queued report from one handled on the sender's thread.
            received.push_back({report->isPlaying(), report->isPaused(), report->getTime(),
                                wxThread::IsMain()});
            follower->handle(*report);
            return true;
        }
        return wxFrame::ProcessEvent(event);
    }
    struct Received {
        bool playing, paused;
        double time;
        bool onGuiThread;
    };
    wxPanel* still;
    wxPanel* player;
    RecordingTarget target;
    std::unique_ptr<CEditorPlayerFollower> follower;
    std::vector<Received> received;
};

class PlayerEvents : public ::testing::Test {
protected:
    void SetUp() override { frame = new ListeningFrame; }
    // Destroy only schedules a top-level window for deletion by the event loop. Events are pumped
    // afterwards to let that happen before the next test; the predicate is constantly false, so it
    // cannot end the pumping early.
    void TearDown() override {
        frame->Destroy();
        vesk::test::pumpEvents([] { return false; }, 20, true);
    }
    // Delivers a report synchronously, so the views and recorded calls can be checked as soon as
    // it returns. A failed ASSERT here leaves only this helper, not the test that called it.
    void send(bool playing, bool paused, double time) {
        CMoviePlayerCallbackEvent event(playing, paused, time);
        ASSERT_TRUE(frame->ProcessEvent(event));
    }
    ListeningFrame* frame;
};

TEST(PlayerEvent, CarriesItsValuesWithTypeNullAndId6577ThroughClone) {
    CMoviePlayerCallbackEvent event(true, false, 12.25);
    EXPECT_EQ(event.GetEventType(), wxEVT_NULL);
    EXPECT_EQ(event.GetId(), 6577);
    // Clone returns a heap object the caller owns. The cast below fails if the copy is only a base
    // class event, which would lose the flags and the time once a report is queued.
    std::unique_ptr<wxEvent> copy(event.Clone());
    auto* same = dynamic_cast<CMoviePlayerCallbackEvent*>(copy.get());
    ASSERT_NE(same, nullptr);
    EXPECT_TRUE(same->isPlaying());
    EXPECT_FALSE(same->isPaused());
    EXPECT_DOUBLE_EQ(same->getTime(), 12.25);
    EXPECT_EQ(same->GetId(), 6577);
}

TEST(PlayerEvent, AnUpdateUIEventWithTheSameIdIsNotTaken) {
    // An update event is also a command event and here has the matching id, so the id alone must
    // not be enough. The next case has the null type but an id one too low.
    wxUpdateUIEvent update(6577);
    EXPECT_EQ(CMoviePlayerCallbackEvent::from(update), nullptr);
    wxCommandEvent other(wxEVT_NULL, 6576);
    EXPECT_EQ(CMoviePlayerCallbackEvent::from(other), nullptr);
    CMoviePlayerCallbackEvent report(false, true, 1);
    // The very same object comes back, not a copy.
    EXPECT_EQ(CMoviePlayerCallbackEvent::from(report), &report);
}

// Each row starts from a fresh frame showing the still view, after an optional first report.
struct Case {
    const char* name;
    bool warmUp;  // one active report at 1 s first (sets the player view, clears nothing)
    // Sends a stop before the report under test, which leaves the follower set to ignore the next
    // active one.
    bool stopFirst;
    bool playing, paused;
    double time;
    bool playerShown;
    std::vector<Call> calls;  // of the last report only
};

TEST_F(PlayerEvents, TheEditorFrameSwitchesViewsAndMovesTheMarker) {
    // A stop at 9 gives a single marker call at -1.0, with no scroll and no use of the 9. That row
    // warms up first because a fresh frame already shows the still view, and the switch back would
    // otherwise go unnoticed.
    const std::vector<Case> cases = {
        {"playing marks the time", false, false, true, false, 4.5, true, {{"scroll", 0, 4.5}, {"marker", 0, 4.5}}},
        {"paused alone stays active", false, false, false, true, 7, true, {{"scroll", 0, 7}, {"marker", 0, 7}}},
        {"stopped takes the marker away", true, false, false, false, 9, false, {{"marker", 0, -1.0}}},
        {"a negative time changes only the views", false, false, true, false, -1, true, {}},
        {"the first active report after a stop is ignored", false, true, true, false, 3, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row needs a follower with no memory of the row before. The last frame made here is
        // the one TearDown destroys.
        frame->Destroy();
        frame = new ListeningFrame;
        if (c.warmUp) send(true, false, 1);
        if (c.stopFirst) send(false, false, 0);
        // Drops what the preparing reports recorded, such as the scroll and marker at 1 from the
        // warm-up.
        frame->target.calls.clear();
        send(c.playing, c.paused, c.time);
        EXPECT_EQ(frame->player->IsShown(), c.playerShown);
        EXPECT_EQ(frame->still->IsShown(), !c.playerShown);
        EXPECT_EQ(frame->target.calls, c.calls);
    }
}

TEST_F(PlayerEvents, TheIgnoredReportClearsTheSwitchSoTheNextOneMarks) {
    send(false, false, 0);
    EXPECT_TRUE(frame->follower->isIgnoringNext());
    // This active report uses up the switch set by the stop, so only the report at 2.5 can move
    // the marker.
    send(true, false, 2);
    EXPECT_FALSE(frame->follower->isIgnoringNext());
    frame->target.calls.clear();
    send(true, false, 2.5);
    EXPECT_EQ(frame->target.calls, (std::vector<Call>{{"scroll", 0, 2.5}, {"marker", 0, 2.5}}));
}

TEST_F(PlayerEvents, ReportsQueuedFromAnotherThreadArriveOnTheGuiThreadWithTheirValues) {
    // A stopped player: both states unset.
    auto* player = new moviedisc::wx::preview::CwxPreviewPanel(frame, wxID_ANY);
    // queuePlayerPosition is given no flags, only the player and a time, so the player's state is
    // fixed first. The first report must then arrive as neither playing nor paused.
    player->stop();
    ASSERT_FALSE(player->isPlaying());
    ASSERT_FALSE(player->isPaused());
    std::thread playback([&] {
        med::queuePlayerPosition(frame, player, 3.5);
        // wxQueueEvent takes ownership of the event and handles it later, so it needs a heap copy;
        // the temporary is gone at the end of the statement.
        wxQueueEvent(frame, CMoviePlayerCallbackEvent(true, false, 4.0).Clone());
        wxQueueEvent(frame, CMoviePlayerCallbackEvent(false, true, 4.5).Clone());
    });
    // Joining here keeps the captured locals alive for the whole thread and guarantees that all
    // three reports are queued before the check that none has been delivered.
    playback.join();
    EXPECT_TRUE(frame->received.empty()) << "nothing runs before the GUI thread takes the queue";
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return frame->received.size() >= 3; }, 3000, false));
    ASSERT_EQ(frame->received.size(), 3u);
    const auto& r = frame->received;
    EXPECT_FALSE(r[0].playing);
    EXPECT_FALSE(r[0].paused);
    EXPECT_DOUBLE_EQ(r[0].time, 3.5);
    EXPECT_TRUE(r[1].playing);
    EXPECT_DOUBLE_EQ(r[1].time, 4.0);
    EXPECT_TRUE(r[2].paused);
    EXPECT_DOUBLE_EQ(r[2].time, 4.5);
    for (const auto& one : r) EXPECT_TRUE(one.onGuiThread);
    // Stopped, then active: the first active report is ignored, the paused one marks.
    EXPECT_EQ(frame->target.calls, (std::vector<Call>{{"marker", 0, -1.0}, {"scroll", 0, 4.5}, {"marker", 0, 4.5}}));
}

TEST(KenBurnsPanelPlayer, EditingControlsAreOffWhileThePlayerViewShows) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "panel");
    auto* still = new wxPanel(frame);
    auto* player = new wxPanel(frame);
    auto* edit = new wxButton(frame, wxID_ANY, "edit");
    player->Hide();
    // This follower is called directly, without an event passing through a window, and also gets
    // the list of controls to switch off.
    med::CKenBurnsPlayerFollower follower(still, player, {edit});
    // Paused without playing already counts as active, so it brings up the player view. The
    // playing report after it must leave the button disabled, and only the stop enables it again.
    follower.handle(CMoviePlayerCallbackEvent(false, true, 1));
    EXPECT_TRUE(player->IsShown());
    EXPECT_FALSE(still->IsShown());
    EXPECT_FALSE(edit->IsEnabled());
    follower.handle(CMoviePlayerCallbackEvent(true, false, 2));
    EXPECT_FALSE(edit->IsEnabled());
    follower.handle(CMoviePlayerCallbackEvent(false, false, 3));
    EXPECT_FALSE(player->IsShown());
    EXPECT_TRUE(still->IsShown());
    EXPECT_TRUE(edit->IsEnabled());
    frame->Destroy();
}

}  // namespace

MED_TEST_MAIN("med_playerevent_test")
