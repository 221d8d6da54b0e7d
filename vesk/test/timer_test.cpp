// The timer manager's schedule on a clock of the test's own, its platform timer, and file times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/win32/System.h"
#include "vesk/win32/TimerManager.h"

#include "wx_test_support.h"

using namespace vesk;
using namespace vesk::win32;

namespace {

const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("vesk_timer_test"));

// A manager on a clock the test moves by hand; every firing is recorded as "name@now".
struct Fixture {
    int64_t clock = 0;
    P<CTimerManager> manager = create<CTimerManager>([this] { return clock; });
    std::vector<std::string> fired;

    P<ITimer> timer(const std::string& name, int32_t interval) {
        P<ITimer> t = manager->createTimer();
        t->setInterval(interval);
        t->getCallbacks().pushFront(std::function<void(ITimer*)>(
            [this, name](ITimer*) { fired.push_back(name + "@" + std::to_string(clock)); }));
        return t;
    }
    int64_t due(const P<ITimer>& t) { return manager->getDueTime(dynamic_cast<CTimer*>(t.get())); }
    void passAt(int64_t now) {
        clock = now;
        manager->processDueTimers();
    }
};

}  // namespace

TEST(TimerManager, BlockedRepeatingTimerFiresTwiceThenKeepsItsPeriod) {
    Fixture f;
    P<ITimer> t = f.timer("t", 100);
    t->startRepeating();
    EXPECT_EQ(f.due(t), 100);
    f.passAt(350);  // the loop was blocked until 350
    EXPECT_EQ(f.fired, (std::vector<std::string>{"t@350", "t@350"}));
    EXPECT_EQ(f.due(t), 455);
    f.fired.clear();
    f.passAt(455);
    EXPECT_EQ(f.fired, (std::vector<std::string>{"t@455"}));
    EXPECT_EQ(f.due(t), 555);
}

TEST(TimerManager, OrderToleranceAndRearmDelay) {
    Fixture f;
    P<ITimer> a = f.timer("a", 50), b = f.timer("b", 50), soon = f.timer("soon", 53), late = f.timer("late", 56);
    a->startOnce();
    b->startOnce();
    soon->startOnce();
    late->startOnce();
    f.passAt(50);  // equal due times in scheduling order; 3 ms ahead fires, 6 ms ahead waits
    EXPECT_EQ(f.fired, (std::vector<std::string>{"a@50", "b@50", "soon@50"}));
    EXPECT_TRUE(late->isRunning());
    EXPECT_EQ(f.manager->getArmedDelay(), 10);  // 6 ms ahead, armed with the 10 ms minimum
    f.passAt(56);
    EXPECT_FALSE(late->isRunning());
    EXPECT_EQ(f.manager->getArmedDelay(), -1);
}

TEST(TimerManager, IntervalChangesAndModes) {
    Fixture f;
    P<ITimer> t = f.timer("t", 100);
    t->setInterval(40);  // stopped: only stored
    EXPECT_FALSE(t->isRunning());
    EXPECT_EQ(t->getInterval(), 40);
    t->startOnce();
    f.clock = 30;
    t->setInterval(100);  // running: the period starts again now
    EXPECT_EQ(f.due(t), 130);
    t->startRepeating();  // only the mode changes
    EXPECT_EQ(f.due(t), 130);
    f.passAt(130);
    EXPECT_TRUE(t->isRunning());
    EXPECT_EQ(f.due(t), 230);
    t->stop();
    EXPECT_EQ(f.due(t), -1);
    EXPECT_FALSE(t->isRunning());
}

TEST(TimerManager, OneShotIsStoppedInsideItsCallbackAndCallbackErrorsStayInside) {
    Fixture f;
    P<ITimer> t = f.manager->createTimer();
    std::vector<std::string> seen;
    t->getCallbacks().pushFront(std::function<void(ITimer*)>([&](ITimer* self) {
        seen.push_back(self->isRunning() ? "running" : "stopped");
    }));
    // New entries go to the head: this one runs first and throws.
    t->getCallbacks().pushFront(std::function<void(ITimer*)>([](ITimer*) { throw CError(String(u"callback fails")); }));
    t->startOnce();
    EXPECT_NO_THROW(f.passAt(100));
    EXPECT_EQ(seen, std::vector<std::string>{"stopped"});
    t->startOnce();  // can start again after it fired
    EXPECT_EQ(f.due(t), 200);
}

TEST(TimerManager, ZeroIntervalRepeatingTimerEndsThePass) {
    Fixture f;
    P<ITimer> t = f.timer("t", 0);
    t->startRepeating();
    f.passAt(10);
    EXPECT_LE(f.fired.size(), 3u);
    EXPECT_GT(f.due(t), 15);
}

TEST(TimerManager, RealTimerFiresWhileTheGUIThreadPumps) {
    P<ITimerManager> manager = create<CTimerManager>();
    P<ITimer> t = manager->createTimer();
    t->setInterval(20);
    bool fired = false;
    t->getCallbacks().pushFront(std::function<void(ITimer*)>([&](ITimer*) { fired = true; }));
    t->startOnce();
    while (!fired) CSystem::pumpMessage();
    EXPECT_FALSE(t->isRunning());
}

TEST(FileTimes, ConversionsAroundNineteenHundred) {
    auto ft = [](int64_t v) {
        FILETIME t;
        t.dwLowDateTime = uint32_t(uint64_t(v));
        t.dwHighDateTime = uint32_t(uint64_t(v) >> 32);
        return t;
    };
    EXPECT_EQ(fileTimeToMicroseconds(ft(94354848000000000LL)), 0);
    EXPECT_EQ(fileTimeToMicroseconds(ft(94354848000010000LL)), 1000);
    EXPECT_EQ(fileTimeToMilliseconds(ft(94354848000010000LL)), 1);
    FILETIME back = microsecondsToFileTime(0);
    EXPECT_EQ((uint64_t(back.dwHighDateTime) << 32) | back.dwLowDateTime, 94354848000000000ULL);
}
