// The progress window of long work built from the program's own layout: the progress line, the
// gauge-only mode, Abort and the close box, reports of a worker thread and the result it hands back.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <filesystem>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"
#include "graphics/Helpers.h"
#include "graphics/components/AnimationControl.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/controls/StatusFrame.h"
#include "med/controls/MoviediscStatusFrame.h"
#include "vesk/win32/MainThreadRunner.h"
#include "med_test_support.h"

namespace {

namespace fs = std::filesystem;
fs::path g_root;
const wxString kSkin = MED_BIN_DIR "/skins/default";

// The condition never holds, so the pump runs to its limit instead of stopping early. Tests call
// this to let queued events and the delayed deletion of destroyed windows take place.
void settle() { vesk::test::pumpEvents([] { return false; }, 30, true); }

// Gives each test a fresh progress window without a parent, on top of a skin manager of its own. A
// test that destroys the window itself must set frame to null, or TearDown would destroy it a
// second time.
class StatusFrames : public ::testing::Test {
protected:
    void SetUp() override {
        // The layouts go into one resource object shared by the whole process, so they are loaded
        // once and not per test. A failed load leaves the flag false: this test stops at the
        // assertion and the next one tries again.
        static bool loaded = false;
        if (!loaded) {
            wxXmlResource::Get()->InitAllHandlers();
            loaded = wxXmlResource::Get()->Load(kSkin + "/med.xrc");
        }
        ASSERT_TRUE(loaded);
        med::CSkinManager::resetSkinFileIndex();
        // Must be in place before the window is created, since the window takes its animation from
        // the global manager.
        skin = std::make_unique<med::test::ScopedGlobal<med::CSkinManager>>(
            vesk::create<med::CSkinManager>(wxFileName::DirName(kSkin), wxFileName()));
        frame = new med::CMoviediscStatusFrame(nullptr, "fileopenanimation.anm");
    }
    void TearDown() override {
        // The window goes first, and settle() lets its delayed deletion finish while the skin
        // manager still exists.
        if (frame) frame->Destroy();
        settle();
        skin.reset();
        med::CSkinManager::resetSkinFileIndex();
    }
    wxString label() const { return frame->getProgressLabel()->GetLabel(); }

    std::unique_ptr<med::test::ScopedGlobal<med::CSkinManager>> skin;
    med::CMoviediscStatusFrame* frame = nullptr;
};

TEST_F(StatusFrames, IsBuiltFromTheLayoutWithTheSkinsAnimation) {
    ASSERT_NE(frame->getGauge(), nullptr);
    ASSERT_NE(frame->getProgressLabel(), nullptr);
    ASSERT_NE(frame->getSecondStatusLabel(), nullptr);
    ASSERT_NE(frame->getAbortButton(), nullptr);
    EXPECT_EQ(label(), "");
    EXPECT_FALSE(frame->isAborted());
    EXPECT_FALSE(frame->IsShown()) << "the owner shows it";
    auto* animation = frame->getAnimationControl();
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(animation->getAnimation(), nullptr);
    // Compared by address: the control has to show the very object the manager hands out for this
    // name, not a copy that looks the same.
    EXPECT_EQ(animation->getAnimation().get(),
              vesk::getGlobal<med::CSkinManager>()->getAnimation("fileopenanimation.anm", 100).get());
    EXPECT_TRUE(animation->isPlaying());
    EXPECT_TRUE(animation->isRepeat());
    EXPECT_EQ(animation->getDisplaySize(), med::scaleSizeForDpi(wxSize(200, 40)));
    EXPECT_EQ(frame->GetSize(), med::scaleSizeForDpi(wxSize(400, 280)));
    // Abort was moved to the end of its row, on the right.
    wxSizer* row = frame->getAbortButton()->GetContainingSizer();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetItem(row->GetItemCount() - 1)->GetWindow(), frame->getAbortButton());
    EXPECT_TRUE(row->GetItem(frame->getAbortButton())->GetFlag() & wxALIGN_RIGHT);
}

TEST_F(StatusFrames, ProgressLine) {
    // The order of the rows matters, because a pulsing row is checked against the range left by
    // the row before it: {-1, -1} must leave 12, and {5, 0} must leave 3. Percentages are cut, not
    // rounded, so 2 of 3 gives 66.
    const struct {
        int current, total;
        bool gaugeOnly;
        const char* label;
        int range, value;  // -1: the gauge pulses, its range stays
    } cases[] = {
        {3, 12, false, "3 of 12 (25%)", 12, 3},
        {-1, -1, false, "", -1, -1},
        {2, 3, false, "2 of 3 (66%)", 3, 2},
        {5, 0, false, "", -1, -1},
        {12, 12, false, "12 of 12 (100%)", 12, 12},
        {6, 7, true, "", 7, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wxString::Format("%d of %d", c.current, c.total).utf8_string());
        const int rangeBefore = frame->getGauge()->GetRange();
        // Set before the progress, so the last row moves the gauge to 6 of 7 while its text stays
        // empty.
        frame->setGaugeOnly(c.gaugeOnly);
        frame->setProgress(c.current, c.total);
        EXPECT_EQ(label(), c.label);
        EXPECT_EQ(frame->getGauge()->GetRange(), c.range < 0 ? rangeBefore : c.range);
        if (c.value >= 0) { EXPECT_EQ(frame->getGauge()->GetValue(), c.value); }
    }
    frame->setSecondStatusText("picture.jpg");
    EXPECT_EQ(frame->getSecondStatusLabel()->GetLabel(), "picture.jpg");
    frame->setTitleText("Adding pictures");
    EXPECT_EQ(frame->GetTitle(), "Adding pictures");
}

TEST_F(StatusFrames, AbortOnceAndTheCloseBoxDoesNothing) {
    frame->Show();
    // The simulator clicks at real screen coordinates, so the button must be on the screen before
    // its rectangle is read.
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return frame->IsShownOnScreen(); }, 5000, true));
    settle();
    wxButton* abort = frame->getAbortButton();
    wxUIActionSimulator simulator;
    const wxRect rect = abort->GetScreenRect();
    simulator.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
    simulator.MouseClick();
    EXPECT_TRUE(vesk::test::pumpEvents([&] { return frame->isAborted(); }, 3000, true));
    EXPECT_FALSE(abort->IsEnabled());
    // The copies it follows stop there too.
    EXPECT_FALSE(frame->getCopyListener()->progress(10, 100));

    // Without force the close handler may refuse, and Close() then returns false; the window has
    // to stay shown afterwards.
    EXPECT_FALSE(frame->Close(false));
    settle();
    EXPECT_TRUE(frame->IsShown());
}

TEST_F(StatusFrames, CopyProgressMovesTheGauge) {
    // The gauge gets a percentage and not the byte counts: 1 MiB of 4 MiB becomes 25 in a range of
    // 100.
    EXPECT_TRUE(frame->getCopyListener()->progress(1 << 20, 4 << 20));
    EXPECT_EQ(frame->getGauge()->GetRange(), 100);
    EXPECT_EQ(frame->getGauge()->GetValue(), 25);
}

TEST_F(StatusFrames, AWorkersReportsArriveInOrderAndItsErrorComesBack) {
    auto result = vesk::create<med::CStateResultSignal>();
    EXPECT_FALSE(result->isDone());
    EXPECT_FALSE(result->hasError());
    frame->Show();
    const med::CError failure(med::CError::kXmlError, "The project file is no XML.");
    // The worker takes its own copy of the result pointer and refers to everything else by
    // reference, which holds because it is joined before those locals and the frame go.
    std::thread worker([&, result] {
        for (int i = 1; i <= 10000; ++i) {
            if (frame->isAborted()) break;
            frame->setProgress(i, 10000);
            // Both intervals divide 10000, so the last round sets the progress, the second line
            // and the title together, and the final state of all three is known.
            if (i % 1000 == 0) frame->setSecondStatusText(wxString::Format("file %d", i));
            if (i % 2500 == 0) frame->setTitleText(wxString::Format("Adding %d", i));
        }
        result->setResultText("<project/>");
        result->setError(failure);
        // Comes last, because the waiting thread may read the text and the error as soon as this
        // is set.
        result->setDone();
    });
    // The labels are checked right after this without another pump, so the wait itself has to
    // deliver the reports made before setDone().
    med::waitForResult(*result);
    worker.join();
    EXPECT_EQ(label(), "10000 of 10000 (100%)");
    EXPECT_EQ(frame->getGauge()->GetValue(), 10000);
    EXPECT_EQ(frame->getSecondStatusLabel()->GetLabel(), "file 10000");
    EXPECT_EQ(frame->GetTitle(), "Adding 10000");
    // The window goes before the error is read, which shows that the result doesn't depend on it.
    frame->Destroy();
    frame = nullptr;
    settle();
    ASSERT_TRUE(result->hasError());
    const med::CError back = result->getError();
    EXPECT_EQ(back.getCode(), med::CError::kXmlError);
    EXPECT_STREQ(back.getString(), failure.getString());
    // Compares whether the optional texts are present, so one that was null must not come back as
    // an empty string.
    EXPECT_EQ(back.getWhat() == nullptr, failure.getWhat() == nullptr);
    EXPECT_EQ(back.getXML() == nullptr, failure.getXML() == nullptr);
    EXPECT_EQ(result->getResultText(), "<project/>");
}

TEST_F(StatusFrames, ReportsStillQueuedDieWithTheFrame) {
    auto result = vesk::create<med::CStateResultSignal>();
    std::thread worker([&, result] {
        for (int i = 1; i <= 2000; ++i) frame->setProgress(i, 2000);
        result->setDone();
    });
    // Waits without dispatching, so the reports are still queued when the frame goes.
    while (!result->waitDone(10)) {
    }
    worker.join();
    // The test passes by getting through settle(): the 2000 reports must not reach a window that
    // has been destroyed.
    frame->Destroy();
    frame = nullptr;
    settle();
    SUCCEED();
}

TEST(StatusFrame, TheWaitWakesWhenAnotherThreadHandsTheGuiThreadWork) {
    auto& runner = vesk::getGlobal<vesk::win32::CMainThreadRunner>();
    ASSERT_TRUE(runner);
    // Clears events left by earlier tests, which could otherwise end the first wait early.
    settle();
    struct SCase {
        const char* how;
        std::function<void(std::atomic<bool>&)> post;
    };
    const std::vector<SCase> cases = {
        {"a call after", [](std::atomic<bool>& ran) { wxTheApp->CallAfter([&ran] { ran = true; }); }},
        {"a queued event",
         [](std::atomic<bool>&) { wxQueueEvent(wxTheApp, new wxThreadEvent(wxEVT_THREAD, 4711)); }},
        {"a main-thread runner call",
         [&runner](std::atomic<bool>& ran) { runner->run([&ran] { ran = true; }); }},
    };
    // The queued event carries no reference to the flag of its case, so the handler finds it
    // through this pointer. It has to be set before the worker of that case starts.
    std::atomic<bool>* current = nullptr;
    auto onThreadEvent = [&current](wxThreadEvent&) { *current = true; };
    wxTheApp->Bind(wxEVT_THREAD, onThreadEvent, 4711);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        std::atomic<bool> ran{false};
        current = &ran;
        std::thread worker([&] {
            // Gives the GUI thread time to fall asleep in its wait, so that the post has something
            // to wake.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            c.post(ran);
        });
        // Each wait may end early for other work; the posted work must end one long before its limit.
        const auto start = std::chrono::steady_clock::now();
        bool woken = false;
        while (!ran && std::chrono::steady_clock::now() - start < std::chrono::seconds(4)) {
            // The call stands left of the || on purpose: the other way round, no further wait
            // would run once woken is true, and the loop would spin.
            woken = wxutil::waitForPendingEvents(3000) || woken;
            wxTheApp->ProcessPendingEvents();
            wxutil::dispatchPendingEvents();
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        worker.join();
        EXPECT_TRUE(ran) << "the posted work never ran";
        EXPECT_TRUE(woken);
        // The bound lies below the 3000 ms limit of one wait. A wait that is woken ends after
        // about 50 ms, while one that sleeps through takes at least 3000 and fails.
        EXPECT_LT(waited, std::chrono::milliseconds(2500)) << "the wait slept to its limit instead of waking";
    }
    // Unbind finds a functor by its object, which is why the lambda has a name. It must be removed
    // before it and the pointer it uses go out of scope.
    wxTheApp->Unbind(wxEVT_THREAD, onThreadEvent, 4711);
    // A limit below zero is no limit to sleep to.
    const auto start = std::chrono::steady_clock::now();
    wxutil::waitForPendingEvents(-5);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(StatusFrame, AWorkersCallsOnTheGuiThreadRunInTurnWhileItsResultIsAwaited) {
    auto& runner = vesk::getGlobal<vesk::win32::CMainThreadRunner>();
    ASSERT_TRUE(runner);
    const std::thread::id gui = std::this_thread::get_id();
    auto result = vesk::create<med::CStateResultSignal>();
    std::vector<int> order;
    int offThread = 0;
    std::thread worker([&, result] {
        for (int i = 0; i < 300; ++i) {
            // run() blocks the worker until the GUI thread has made the call, and returns the
            // call's value. The two threads therefore never touch order at the same time, and it
            // needs no lock.
            const int back = runner->run([&, i] {
                if (std::this_thread::get_id() != gui) ++offThread;
                order.push_back(i);
                return i * 2;
            });
            // A wrong return value adds an extra entry, so it shows up in the count of 300 below.
            if (back != i * 2) order.push_back(-1);
        }
        result->setDone();
    });
    // The wait has to serve the runner's calls as well; otherwise the worker would stay in run()
    // and never reach setDone().
    med::waitForResult(*result);
    worker.join();
    EXPECT_EQ(offThread, 0);
    ASSERT_EQ(order.size(), 300u);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(order[size_t(i)], i);
}

// The one wait that loading, the file adding and the music adding share.
TEST(StatusFrame, TheGuiWaitRunsEveryCallTheWorkerPostedBeforeItsSignalAndThenEnds) {
    settle();
    struct SCase {
        const char* how;
        bool joinFirst;    // the worker has finished before the wait begins
        bool application;  // with wx's application object
    };
    const SCase cases[] = {
        {"set while waiting", false, true},
        {"set before the wait", true, true},
        {"without an application", false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.how);
        const vesk::P<vesk::ISignal> done = vesk::createSignal();
        std::vector<int> ran;
        wxAppConsole* const app = wxApp::GetInstance();
        // Takes away just the global pointer; the application object lives on in app and is put
        // back after the worker has been joined.
        if (!c.application) wxApp::SetInstance(nullptr);
        std::thread worker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.joinFirst ? 0 : 50));
            // The calls are posted before the signal is set, so all 50 must have run, in order,
            // when the wait returns. Without an application none is posted and the expected count
            // is 0.
            for (int i = 0; c.application && i < 50; ++i) app->CallAfter([&ran, i] { ran.push_back(i); });
            done->set();
        });
        if (c.joinFirst) worker.join();
        std::atomic<bool> returned{false};
        // A wait that never returns fails here rather than hanging the run.
        std::thread watchdog([&] {
            // 500 steps of 10 ms make the 5 s limit, and the short steps let the thread end soon
            // after the wait returns. It aborts the process because a failed expectation couldn't
            // free the stuck GUI thread.
            for (int i = 0; i < 500 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!returned) {
                std::fprintf(stderr, "the wait did not end within 5 s of its signal (%s)\n", c.how);
                std::abort();
            }
        });
        wxutil::waitDispatchingUntil(*done);
        returned = true;
        watchdog.join();
        // In the case that joined the worker before the wait, a second join() would throw.
        if (worker.joinable()) worker.join();
        if (!c.application) wxApp::SetInstance(app);
        EXPECT_TRUE(done->isSet());
        ASSERT_EQ(ran.size(), c.application ? 50u : 0u) << "calls posted before the signal was set did not all run";
        for (int i = 0; i < int(ran.size()); ++i) EXPECT_EQ(ran[size_t(i)], i);
    }
}

// The progress window stands centred on the window it was opened from, also when it was given a panel of
// that window, and whole on the screen (1280 × 1024) when the window stands near an edge.
TEST_F(StatusFrames, OpensCentredOnItsWindowAndWholeOnTheScreen) {
    // The fixture's window has no owner to be centred on, so it is replaced by one for each case.
    frame->Destroy();
    frame = nullptr;
    settle();
    const wxSize size = med::scaleSizeForDpi(wxSize(400, 280));
    // With a size of 400 × 280 the first two cases expect (500, 360). In the corner case centring
    // would give (1050, 860), which reaches past 1280 × 1024, so the window is moved back to (880,
    // 744).
    const struct {
        const char* what;
        wxRect window;
        bool panel;  // opened from a panel inside the window
        wxPoint expected;
    } cases[] = {
        {"the window itself", {300, 200, 800, 600}, false, {300 + (800 - size.x) / 2, 200 + (600 - size.y) / 2}},
        {"a panel of the window", {300, 200, 800, 600}, true, {300 + (800 - size.x) / 2, 200 + (600 - size.y) / 2}},
        {"a window at the lower right corner", {1100, 900, 300, 200}, false, {1280 - size.x, 1024 - size.y}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* owner = new wxFrame(nullptr, wxID_ANY, "owner", c.window.GetPosition(), c.window.GetSize());
        // Small and off the middle of its window, so centring on the panel instead would give a
        // different position.
        auto* panel = new wxPanel(owner, wxID_ANY, wxPoint(20, 30), wxSize(100, 100));
        owner->Show();
        // Lets the owner reach its place before the progress window reads it.
        settle();
        auto* status = new med::CMoviediscStatusFrame(c.panel ? static_cast<wxWindow*>(panel) : owner,
                                                      "fileopenanimation.anm");
        EXPECT_EQ(status->GetPosition(), c.expected);
        status->Destroy();
        owner->Destroy();
        settle();
    }
}

TEST(StatusFrame, WithoutItsLayoutTheFrameIsEmptyButWorks) {
    // An empty set of layouts in place of the program's for this test.
    wxXmlResource* saved = wxXmlResource::Set(new wxXmlResource());
    // There is no skin manager either, so creating the window has to cope with both missing at
    // once.
    med::test::ScopedGlobal<med::CSkinManager> skin(nullptr);
    auto* frame = new med::CStatusFrame(nullptr, "nosuchanimation.anm");
    delete wxXmlResource::Set(saved);
    EXPECT_EQ(frame->getGauge(), nullptr);
    EXPECT_EQ(frame->getAbortButton(), nullptr);
    // Both paths are tried without a gauge or label: a known total, and the unknown one that would
    // make the gauge pulse.
    frame->setProgress(1, 2);
    frame->setProgress(-1, -1);
    frame->setSecondStatusText("x");
    EXPECT_FALSE(frame->isAborted());
    frame->Destroy();
    settle();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // GTK reads this when it starts, so it must be set before wx is initialised; the 1 replaces a
    // value already in the environment.
    setenv("GDK_BACKEND", "x11", 1);
    // A local of main, so the display outlives the whole test run.
    vesk::test::CPrivateDisplay display;
    vesk::test::usePrivateDisplay(display);
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_statusframe_test", g_root);
}
