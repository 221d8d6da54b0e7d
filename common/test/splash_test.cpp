// The splash frame: its fade-in sequence, the two-second hold on a fake clock (also under a stream of
// events), and the overlay made only when asked for.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include <wx/dcmemory.h>

#include "common/dialog/wx/SplashFrame.h"
#include "skin_test_support.h"
#include "vesk/win32/TimeManager.h"
#include "../../vesk/test/pump_support.h"

using common::dialog::wx::CSplashFrame;

namespace {

// Every reading moves the clock on by a fixed step.
class CSteppingClock : public vesk::win32::CTimeManager {
public:
    explicit CSteppingClock(int64_t step) : m_step(step) {}
    int64_t getMilliseconds() override { return m_now += m_step; }
    // Looks at the time without moving it, so a test can measure without adding to the result.
    int64_t now() const { return m_now; }
    int reads() const { return int(m_now / m_step); }

private:
    int64_t m_step;
    // Atomic, so readings from several threads lose no step.
    std::atomic<int64_t> m_now{1000000};
};

// Replaces the global time manager while it lives and puts the saved one back at the end, even
// when a test returns early.
class ScopedClock {
public:
    explicit ScopedClock(int64_t step) : m_saved(vesk::getGlobal<vesk::ITimeManager>()) {
        clock = vesk::create<CSteppingClock>(step);
        vesk::getGlobal<vesk::ITimeManager>() = clock;
    }
    ~ScopedClock() { vesk::getGlobal<vesk::ITimeManager>() = m_saved; }
    vesk::P<CSteppingClock> clock;

private:
    vesk::P<vesk::ITimeManager> m_saved;
};

wxBitmap splashBitmap() {
    wxImage image(320, 200);
    image.SetRGB(wxRect(0, 0, 320, 200), 20, 60, 120);
    return wxBitmap(image);
}

void pumpIdle() { vesk::test::pumpEvents([] { return false; }, 60, true); }

TEST(Splash, FadesInBySteppingAlpha) {
    wxBitmap bitmap = splashBitmap();
    auto* splash = new CSplashFrame(bitmap, nullptr);
    EXPECT_EQ(splash->GetClientSize(), wxSize(320, 200));
    EXPECT_EQ(splash->getAlpha(), 0);
    // No events are pumped during the steps below, so the timer never fires by itself and only the
    // direct calls change the alpha.
    splash->getTimer().Start(20);
    std::vector<int> alphas;
    for (int tick = 1; tick <= 32; ++tick) {
        splash->fadeStep();
        alphas.push_back(splash->getAlpha());
        // 31 steps of 8 reach 248. The 32nd would make 256, so it stops at 255 and ends the timer.
        EXPECT_EQ(splash->getTimer().IsRunning(), tick < 32) << tick;
    }
    std::vector<int> expected;
    for (int a = 8; a <= 248; a += 8) expected.push_back(a);
    expected.push_back(255);
    EXPECT_EQ(alphas, expected);
    splash->Destroy();
    pumpIdle();
}

TEST(Splash, HoldEndsOnTheClockEvenWhileEventsKeepComing) {
    // Time passes only by being read, 2 ms a reading, so the hold's length does not depend on the
    // machine's speed.
    ScopedClock fake(2);
    wxBitmap bitmap = splashBitmap();
    auto* splash = new CSplashFrame(bitmap, nullptr);
    // Events keep coming: a timer that fires every millisecond.
    struct CBusy : wxTimer {
        void Notify() override { ++handled; }
        int handled = 0;
    } busy;
    busy.Start(1);
    const int64_t before = fake.clock->now();
    splash->run(false, 0);
    EXPECT_GE(fake.clock->now() - before, CSplashFrame::kHoldMs);
    // Allows fewer than five readings beyond the hold.
    EXPECT_LT(fake.clock->now() - before, CSplashFrame::kHoldMs + 10);
    // Shows that events were handled during the hold and not blocked by it.
    EXPECT_GT(busy.handled, 0);
    EXPECT_TRUE(splash->IsShown());
    busy.Stop();
    splash->Destroy();
    pumpIdle();
}

TEST(Splash, OverlayOnlyWhenAskedFor) {
    wxBitmap bitmap = splashBitmap();
    for (bool overlay : {false, true}) {
        SCOPED_TRACE(overlay ? "with overlay" : "without overlay");
        // At 500 ms a reading, a two-second hold passes in about four readings.
        ScopedClock fake(500);
        auto* splash = new CSplashFrame(bitmap, nullptr);
        splash->run(overlay, 12);
        wxBitmap target(320, 200);
        {
            // The inner block ends the DC, which releases the bitmap before it is converted to an
            // image.
            wxMemoryDC dc(target);
            splash->draw(dc);
        }
        pumpIdle();
        EXPECT_EQ(splash->hasOverlayBitmap(), overlay);
        if (overlay) {
            const wxBitmap* made = splash->getOverlayBitmap();
            EXPECT_EQ(made->GetSize(), wxSize(194, 60));
            wxImage image = made->ConvertToImage();
            ASSERT_TRUE(image.HasAlpha());
            int highest = 0;
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 194; ++x) highest = std::max<int>(highest, image.GetAlpha(x, y));
            // The overlay stays translucent even at its strongest pixel.
            EXPECT_EQ(highest, 175);
            // Drawn 8 pixels in from the right and the margin up from the bottom.
            wxImage drawn = target.ConvertToImage();
            // The overlay covers x 118 to 311 and y 128 to 187. Its middle (215, 158) must differ
            // from the splash's blue of 120, while x = 316 in the gap keeps it.
            EXPECT_NE(drawn.GetBlue(320 - 8 - 97, 200 - 12 - 30), 120);
            EXPECT_EQ(drawn.GetBlue(320 - 4, 200 - 12 - 30), 120);
        }
        splash->Destroy();
        pumpIdle();
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("splash_test"));
    ::testing::AddGlobalTestEnvironment(new wxutil::test::WxHandlers());
    return RUN_ALL_TESTS();
}
