// The foundation's clock users read the global time manager: a stand-in manager put in its place
// drives random seeds, key-trigger and swap times and the log's time of day.
#include <gtest/gtest.h>

#include "vesk/KeyTrigger.h"
#include "vesk/Random.h"
#include "vesk/Swap.h"
#include "vesk/TextFileLog.h"
#include "vesk/win32/TimeManager.h"

using namespace vesk;

namespace {

constexpr int64_t kFixedNow = 3900000123456LL;

// A fixed clock whose calendar names the hour, minute and second after the milliseconds it is given,
// so that no zone of the machine can give the expected text by chance.
class CFixedClock : public win32::CTimeManager {
public:
    int64_t getMilliseconds() override { return kFixedNow; }
    void millisecondsToLocalDateTime(SDateTime& out, int64_t milliseconds) override {
        out = SDateTime();
        out.hour = int32_t(milliseconds % 24);
        out.minute = int32_t(milliseconds % 60);
        out.second = int32_t(milliseconds % 59);
    }
};

class ClockWiring : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = getGlobal<ITimeManager>();
        getGlobal<ITimeManager>() = create<CFixedClock>();
    }
    void TearDown() override { getGlobal<ITimeManager>() = m_saved; }

private:
    P<ITimeManager> m_saved;
};

class COpenKeyTriggerManager : public CKeyTriggerManager {
public:
    COpenKeyTriggerManager() : CKeyTriggerManager(false) {}
    using CKeyTriggerManager::now;
};

class COpenSwapper : public CDynamicMemoryObjectSwapper {
public:
    using CDynamicMemoryObjectSwapper::now;
};

}  // namespace

TEST_F(ClockWiring, ClockUsersReadTheGlobalTimeManager) {
    EXPECT_EQ(create<COpenKeyTriggerManager>()->now(), kFixedNow);
    EXPECT_EQ(create<COpenSwapper>()->now(), kFixedNow);

    CMersenneTwisterRandomNumberGenerator seeded{uint32_t(uint64_t(kFixedNow))};
    CMersenneTwisterRandomNumberGenerator fromClock;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fromClock.nextUInt32(), seeded.nextUInt32());
}

TEST_F(ClockWiring, LogTimesComeFromTheTimeManagersCalendar) {
    struct Case {
        int64_t time;
        const char16_t* text;
    } cases[] = {
        {-1, u"00:36:43"},  // now: 3900000123456 ms
        {3605, u"05:05:06"},
        {0, u"00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(CTextFileLog::timeText(c.time), String(c.text)) << c.time;
}
