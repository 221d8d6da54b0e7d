#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "vesk/Time.h"
#include "vesk/win32/TimeManager.h"

using namespace vesk;

namespace {
constexpr int64_t kUs1970 = 2208988800000000LL;
constexpr int64_t kHour = 3600000000LL;

// Sets one environment variable for the life of a test and restores the old value.
class CEnvironment {
public:
    CEnvironment(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value, 1);
        ::tzset();
    }
    ~CEnvironment() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
        ::tzset();
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

SDateTime fields(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    SDateTime t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    t.millisecond = ms;
    return t;
}

// Microseconds of a UTC date.
int64_t utc(int y, int mo, int d, int h, int mi, int s = 0) {
    SDateTime t = fields(y, mo, d, h, mi, s);
    return getGlobal<ITimeManager>()->dateTimeToMicroseconds(t);
}

SDateTime splitOf(P<ITimeManager>& tm, int64_t c) {
    SDateTime t;
    tm->microsecondsToDateTime(t, c);
    return t;
}

void expectFields(const SDateTime& t, int y, int mo, int d, int h, int mi, int s) {
    EXPECT_EQ(t.year, y);
    EXPECT_EQ(t.month, mo);
    EXPECT_EQ(t.day, d);
    EXPECT_EQ(t.hour, h);
    EXPECT_EQ(t.minute, mi);
    EXPECT_EQ(t.second, s);
}
}  // namespace

TEST(TimeManager, TheClockCountsFrom1900OnTheUTCTimeLine) {
    P<ITimeManager>& tm = getGlobal<ITimeManager>();
    EXPECT_NE(dynamicCast<win32::CTimeManager>(tm.get()), nullptr);
    const int64_t system = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::system_clock::now().time_since_epoch()).count() + kUs1970;
    const int64_t us = tm->getMicroseconds();
    EXPECT_LT(std::llabs(us - system), 60 * 1000000LL);
    EXPECT_LE(std::llabs(tm->getMilliseconds() - us / 1000), 60 * 1000LL);
    EXPECT_EQ(tm->now() / 1000, tm->getMilliseconds() / 1000);
}

TEST(TimeManager, SplitsWithoutZoneAndJoinsBack) {
    P<ITimeManager>& tm = getGlobal<ITimeManager>();
    SDateTime t;
    tm->microsecondsToDateTime(t, 0);
    expectFields(t, 1900, 1, 1, 0, 0, 0);
    EXPECT_EQ(t.dayOfWeek, 1);

    tm->microsecondsToDateTime(t, kUs1970 + 1);
    expectFields(t, 1970, 1, 1, 0, 0, 0);
    EXPECT_EQ(t.millisecond, 0);
    EXPECT_EQ(t.microsecond, 1);
    EXPECT_EQ(t.dayOfWeek, 4);
    EXPECT_EQ(t.standardOffset, 0);
    EXPECT_EQ(t.offsetApplied, 0);
    t.dayOfWeek = 6;
    EXPECT_EQ(tm->dateTimeToMicroseconds(t), kUs1970);  // the microseconds are dropped
    EXPECT_EQ(t.dayOfWeek, 4);                          // and the day of week is written

    tm->microsecondsToDateTime(t, -1);  // before the epoch the fields still count forward
    expectFields(t, 1899, 12, 31, 23, 59, 59);
    EXPECT_EQ(t.millisecond, 999);
    EXPECT_EQ(t.microsecond, 999);

    // Leap days, century rules and the ends of the range split and join back.
    const int64_t counts[] = {utc(2000, 2, 29, 12, 0), utc(2100, 3, 1, 0, 0), utc(1900, 2, 28, 23, 59, 59),
                              utc(1601, 1, 1, 0, 0),   utc(9999, 12, 31, 23, 59, 59) + 999000,
                              utc(2024, 7, 14, 8, 30) + 123456};
    for (int64_t c : counts) {
        SCOPED_TRACE(c);
        ASSERT_NE(c, -1);
        tm->microsecondsToDateTime(t, c);
        EXPECT_EQ(tm->dateTimeToMicroseconds(t) + t.microsecond, c);
        EXPECT_EQ(tm->dateTimeToMilliseconds(t), c / 1000);
        SDateTime ms;
        tm->millisecondsToDateTime(ms, c / 1000);
        EXPECT_EQ(ms.second, t.second);
        EXPECT_EQ(ms.millisecond, t.millisecond);
    }
    tm->microsecondsToDateTime(t, utc(2000, 2, 29, 0, 0));
    EXPECT_EQ(t.dayOfWeek, 2);
}

TEST(TimeManager, FieldsOutOfTheirRangesJoinToMissing) {
    P<ITimeManager>& tm = getGlobal<ITimeManager>();
    const SDateTime bad[] = {fields(2023, 2, 29, 0, 0, 0), fields(2024, 13, 1, 0, 0, 0), fields(2024, 0, 1, 0, 0, 0),
                             fields(2024, 4, 31, 0, 0, 0), fields(2024, 1, 1, 24, 0, 0), fields(2024, 1, 1, 0, 60, 0),
                             fields(2024, 1, 1, 0, 0, 60), fields(2024, 1, 1, 0, 0, 0, 1000)};
    for (SDateTime t : bad) {
        SCOPED_TRACE(testing::Message() << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute
                                        << ":" << t.second << "." << t.millisecond);
        EXPECT_EQ(tm->dateTimeToMicroseconds(t), -1);
        EXPECT_EQ(tm->localDateTimeToMicroseconds(t), -1);
        SDateTime out;
        tm->localToUTC(out, t);
        EXPECT_EQ(out.month, t.month);
        EXPECT_EQ(out.day, t.day);
        EXPECT_EQ(out.hour, t.hour);
    }
}

TEST(TimeManager, UTCZoneLeavesTimesAsTheyAre) {
    CEnvironment zone("TZ", "UTC");
    P<ITimeManager>& tm = getGlobal<ITimeManager>();
    const int64_t c = utc(2024, 3, 31, 1, 30) + 7;
    SDateTime t;
    tm->microsecondsToLocalDateTime(t, c);
    expectFields(t, 2024, 3, 31, 1, 30, 0);
    EXPECT_EQ(t.microsecond, 7);
    EXPECT_EQ(t.offsetApplied, 0);
    EXPECT_EQ(t.standardOffset, 0);
    EXPECT_EQ(tm->localDateTimeToMicroseconds(t), c - 7);
    EXPECT_EQ(tm->getStandardOffset(), 0);
    SDateTime now;
    tm->getLocalDateTime(now);
    EXPECT_EQ(now.offsetMinutes, 0);
}

TEST(TimeManager, ABerlinZoneSplitsAndJoinsAcrossItsChangesOfOffset) {
    CEnvironment zone("TZ", "Europe/Berlin");
    P<ITimeManager>& tm = getGlobal<ITimeManager>();
    EXPECT_EQ(tm->getStandardOffset(), kHour);
    struct Case {
        int64_t utcCount;
        int y, mo, d, h, mi;
        int64_t offset;
        bool unambiguous;
    };
    const Case cases[] = {
        {utc(2024, 1, 15, 12, 0), 2024, 1, 15, 13, 0, kHour, true},
        {utc(2024, 7, 15, 12, 0), 2024, 7, 15, 14, 0, 2 * kHour, true},
        {utc(2024, 3, 31, 0, 30), 2024, 3, 31, 1, 30, kHour, true},       // the hour before summer time
        {utc(2024, 3, 31, 1, 30), 2024, 3, 31, 3, 30, 2 * kHour, true},   // and after it
        {utc(2024, 10, 27, 0, 30), 2024, 10, 27, 2, 30, 2 * kHour, false},  // 02:30 comes twice
        {utc(2024, 10, 27, 1, 30), 2024, 10, 27, 2, 30, kHour, false},
        {utc(2024, 10, 27, 2, 30), 2024, 10, 27, 3, 30, kHour, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi);
        SDateTime t;
        tm->microsecondsToLocalDateTime(t, c.utcCount + 5);
        expectFields(t, c.y, c.mo, c.d, c.h, c.mi, 0);
        EXPECT_EQ(t.microsecond, 5);
        EXPECT_EQ(t.offsetApplied, c.offset);
        EXPECT_EQ(t.standardOffset, kHour);
        EXPECT_EQ(tm->getLocalOffset(c.utcCount), c.offset);
        EXPECT_EQ(tm->utcToLocalMicroseconds(c.utcCount), c.utcCount + c.offset);
        SDateTime byMs;
        tm->millisecondsToLocalDateTime(byMs, c.utcCount / 1000);
        EXPECT_EQ(byMs.hour, c.h);

        SDateTime local;
        tm->utcToLocal(local, splitOf(tm, c.utcCount));
        expectFields(local, c.y, c.mo, c.d, c.h, c.mi, 0);
        if (!c.unambiguous) continue;
        const SDateTime copy = t;
        EXPECT_EQ(tm->localDateTimeToMicroseconds(t), c.utcCount);
        EXPECT_EQ(tm->localDateTimeToMilliseconds(t), c.utcCount / 1000);
        EXPECT_EQ(t.dayOfWeek, copy.dayOfWeek);  // passed by value: the caller's record is unchanged
        EXPECT_EQ(tm->localToUTCMicroseconds(c.utcCount + c.offset), c.utcCount);
        SDateTime back;
        tm->localToUTC(back, t);
        expectFields(back, 2024, splitOf(tm, c.utcCount).month, splitOf(tm, c.utcCount).day,
                     splitOf(tm, c.utcCount).hour, splitOf(tm, c.utcCount).minute, 0);
        EXPECT_EQ(back.millisecond, 0);
    }
}

TEST(TimeManager, HalfHourAndSouthernZonesReportTheirWholeOffset) {
    P<ITimeManager>& tm = getGlobal<ITimeManager>();
    {
        CEnvironment zone("TZ", "Asia/Kolkata");
        SDateTime now;
        tm->getLocalDateTime(now);
        EXPECT_EQ(now.offsetMinutes, 330);
        EXPECT_EQ(tm->getStandardOffset(), 330 * 60000000LL);
        SDateTime t;
        tm->microsecondsToLocalDateTime(t, utc(2024, 12, 31, 20, 0));
        expectFields(t, 2025, 1, 1, 1, 30, 0);
        EXPECT_EQ(t.dayOfWeek, 3);
    }
    {
        CEnvironment zone("TZ", "Australia/Sydney");
        EXPECT_EQ(tm->getLocalOffset(utc(2024, 1, 15, 0, 0)), 11 * kHour);  // summer in January
        EXPECT_EQ(tm->getLocalOffset(utc(2024, 7, 15, 0, 0)), 10 * kHour);
    }
}

TEST(TimeManager, TextsFollowTheUsersLocale) {
    P<ITimeManager>& tm = getGlobal<ITimeManager>();
    const int64_t c = utc(2024, 7, 5, 14, 7, 33);
    struct Case {
        const char* locale;
        const char* date;
        const char* time;
    };
    const Case cases[] = {{"C", "07/05/24", "14:07"}, {"de_DE.UTF-8", "05.07.2024", "14:07"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.locale);
        CEnvironment all("LC_ALL", k.locale);
        String date, time, both;
        tm->formatDate(date, c);
        tm->formatTime(time, c);
        tm->formatDateTime(both, c);
        EXPECT_EQ(date.toStdString(), k.date);
        EXPECT_EQ(time.toStdString(), k.time);
        EXPECT_EQ(both.toStdString(), std::string(k.date) + " " + k.time);
    }
}
