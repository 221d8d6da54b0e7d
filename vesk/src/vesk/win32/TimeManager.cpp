/*
 * Converts between calendar fields and signed counts of microseconds since 1900-01-01, and prints
 * such counts in the user's locale. Plain calendar arithmetic (joinFields, splitCount) serves the
 * conversions without a zone; the C library is asked where the time zone matters, after tzset so
 * that a changed TZ counts. The millisecond calls go through their microsecond counterparts.
 * Divisions of counts round down, not toward zero, so that moments before 1900 or 1970 fall in the
 * right day and second.
 */
#include "vesk/win32/TimeManager.h"

#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <ctime>
#include <string>

namespace vesk {

namespace win32 {

namespace {
// 70 years with 17 leap days are 25567 days, times 86400 seconds.
constexpr int64_t kSecondsFrom1900To1970 = 2208988800LL;
constexpr int64_t kMicrosPerSecond = 1000000LL;
constexpr int64_t kMicrosPerDay = 86400LL * kMicrosPerSecond;

// C++ division truncates toward zero; one is taken off when there is a remainder and the signs
// differ. So -1 by 1000 gives -1, not 0, and floorMod gives 999.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // The year is counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // Days since 1 March: 1 March gives 0, and 29 February gives 337 + 28 = 365.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01 itself, era 4 and day 135080 of the era give 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    z += 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // The corrections take out the leap days before dividing by 365. The last day of an era,
    // 146096, gives (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be year
    // 400, outside the era.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March as 0, so 10 and 11 are January and February, which fall in the
    // next calendar year.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2);
}

bool isLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int64_t y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

bool fieldsValid(const SDateTime& t) {
    // The month is checked before daysInMonth uses it as an index. A leap second (60) is refused;
    // microsecond and dayOfWeek are not looked at.
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= daysInMonth(t.year, t.month) && t.hour >= 0 &&
           t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59 &&
           t.millisecond >= 0 && t.millisecond <= 999;
}

// Sunday is 0. 1970-01-01 was a Thursday, hence the 4; the day before, -1, gives 3, Wednesday.
int32_t dayOfWeekOfDays(int64_t days1970) { return int32_t(floorMod(days1970 + 4, 7)); }

// Microseconds since 1900 of year to millisecond; -1 for fields out of their ranges.
int64_t joinFields(const SDateTime& t) {
    if (!fieldsValid(t)) return -1;
    const int64_t days = daysFromCivil(t.year, t.month, t.day);
    const int64_t seconds = days * 86400 + t.hour * 3600 + t.minute * 60 + t.second + kSecondsFrom1900To1970;
    // A valid result is a multiple of 1000, so it cannot be mistaken for the -1 of a failure.
    return seconds * kMicrosPerSecond + int64_t(t.millisecond) * 1000;
}

SDateTime splitCount(int64_t c) {
    SDateTime t;
    const int64_t c1970 = c - kSecondsFrom1900To1970 * kMicrosPerSecond;
    // Rounding down keeps the rest of the day non-negative: count -1 becomes 1899-12-31
    // 23:59:59.999999.
    const int64_t days = floorDiv(c1970, kMicrosPerDay);
    int64_t rest = c1970 - days * kMicrosPerDay;
    int64_t y, m, d;
    civilFromDays(days, y, m, d);
    t.year = int32_t(y);
    t.month = int32_t(m);
    t.day = int32_t(d);
    t.hour = int32_t(rest / (3600 * kMicrosPerSecond));
    rest %= 3600 * kMicrosPerSecond;
    t.minute = int32_t(rest / (60 * kMicrosPerSecond));
    rest %= 60 * kMicrosPerSecond;
    t.second = int32_t(rest / kMicrosPerSecond);
    rest %= kMicrosPerSecond;
    t.millisecond = int32_t(rest / 1000);
    t.microsecond = int32_t(rest % 1000);
    t.dayOfWeek = dayOfWeekOfDays(days);
    return t;
}

void fromTm(SDateTime& out, const std::tm& tm) {
    out = SDateTime();
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    // A leap second is shown as 59, so that the fields still pass fieldsValid.
    out.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    out.dayOfWeek = tm.tm_wday;
}

std::tm toTm(const SDateTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // A negative value lets mktime work out whether daylight saving time applies.
    tm.tm_isdst = -1;
    return tm;
}

// mktime answers -1 both for failure and for one real second; an untouched day of week tells them apart.
bool localTmToTime(std::tm& tm, time_t& out) {
    tm.tm_wday = -1;
    out = std::mktime(&tm);
    return tm.tm_wday != -1;
}

time_t secondsOf(int64_t c) { return time_t(floorDiv(c, kMicrosPerSecond) - kSecondsFrom1900To1970); }

// The user's time locale from the environment, or the C locale.
class CUserTimeLocale {
public:
    // A locale object of its own leaves the process-wide locale untouched. The empty name takes
    // the locale from the environment, which fails when that locale is not installed.
    CUserTimeLocale() : m_locale(newlocale(LC_TIME_MASK, "", locale_t(0))) {
        if (!m_locale) m_locale = newlocale(LC_TIME_MASK, "C", locale_t(0));
    }
    ~CUserTimeLocale() {
        if (m_locale) freelocale(m_locale);
    }
    // A copy would free the same locale twice.
    CUserTimeLocale(const CUserTimeLocale&) = delete;
    CUserTimeLocale& operator=(const CUserTimeLocale&) = delete;

    std::string format(const std::string& pattern, const std::tm& tm) const {
        if (!m_locale || pattern.empty()) return std::string();
        char buffer[256];
        // The length is 0 when the text does not fit the buffer, which then yields an empty
        // string.
        const size_t length = strftime_l(buffer, sizeof buffer, pattern.c_str(), &tm, m_locale);
        return std::string(buffer, length);
    }
    std::string info(nl_item item) const {
        if (!m_locale) return std::string();
        const char* text = nl_langinfo_l(item, m_locale);
        return text ? text : "";
    }

private:
    locale_t m_locale;
};

// The locale's time pattern without its seconds.
std::string timePatternWithoutSeconds(const CUserTimeLocale& locale) {
    // "%H:%M:%S" becomes "%H:%M", and "%I:%M:%S %p" becomes "%I:%M %p". The short forms %T and %r
    // are spelled out first, since they hide the seconds.
    std::string pattern = locale.info(T_FMT);
    for (;;) {
        size_t at = pattern.find("%T");
        if (at != std::string::npos) {
            pattern.replace(at, 2, "%H:%M:%S");
            continue;
        }
        at = pattern.find("%r");
        if (at != std::string::npos) {
            pattern.replace(at, 2, locale.info(T_FMT_AMPM));
            continue;
        }
        break;
    }
    const size_t at = pattern.find("%S");
    if (at == std::string::npos) return pattern;
    // The separator before the seconds goes with them, else the one after.
    if (at >= 1 && pattern[at - 1] != '%' && !(at >= 2 && pattern[at - 2] == '%'))
        pattern.erase(at - 1, 3);
    else
        pattern.erase(at, at + 2 < pattern.size() ? 3 : 2);
    return pattern;
}
}  // namespace

int64_t CTimeManager::getMilliseconds() { return floorDiv(getMicroseconds(), 1000); }

int64_t CTimeManager::getMicroseconds() {
    timespec now{};
    // The wall clock, which can jump when the system time is set; not a measure of elapsed time.
    clock_gettime(CLOCK_REALTIME, &now);
    return (int64_t(now.tv_sec) + kSecondsFrom1900To1970) * kMicrosPerSecond + now.tv_nsec / 1000;
}

void CTimeManager::getLocalDateTime(SDateTime& out) {
    // One reading of the clock gives both the fields and their offset.
    tzset();
    const time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) {
        getUTCDateTime(out);
        return;
    }
    fromTm(out, local);
    // tm_gmtoff is in seconds east of UTC, daylight saving included: 19800 gives 330 minutes.
    out.offsetMinutes = int32_t(local.tm_gmtoff / 60);
}

void CTimeManager::getUTCDateTime(SDateTime& out) {
    const time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    fromTm(out, utc);
}

void CTimeManager::localToUTC(SDateTime& out, const SDateTime& local) {
    // Without this check mktime would quietly turn 31 April into 1 May.
    if (!fieldsValid(local)) {
        out = local;
        return;
    }
    tzset();
    std::tm tm = toTm(local);
    time_t seconds;
    std::tm utc{};
    if (!localTmToTime(tm, seconds) || !gmtime_r(&seconds, &utc)) {
        out = local;
        return;
    }
    fromTm(out, utc);
}

void CTimeManager::utcToLocal(SDateTime& out, const SDateTime& utc) {
    if (!fieldsValid(utc)) {
        out = utc;
        return;
    }
    tzset();
    std::tm tm = toTm(utc);
    // timegm reads the fields as UTC whatever the zone is, where mktime would read them as local.
    const time_t seconds = timegm(&tm);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) {
        out = utc;
        return;
    }
    fromTm(out, local);
}

void CTimeManager::millisecondsToLocalDateTime(SDateTime& out, int64_t milliseconds) {
    microsecondsToLocalDateTime(out, milliseconds * 1000);
}

void CTimeManager::microsecondsToLocalDateTime(SDateTime& out, int64_t microseconds) {
    // The offset in force at that moment, daylight saving included. In summer in a zone one hour
    // east it can be two hours, while standardOffset stays at one.
    const int64_t offset = getLocalOffset(microseconds);
    out = splitCount(microseconds + offset);
    out.standardOffset = getStandardOffset();
    out.offsetApplied = offset;
}

void CTimeManager::millisecondsToDateTime(SDateTime& out, int64_t milliseconds) {
    microsecondsToDateTime(out, milliseconds * 1000);
}

void CTimeManager::microsecondsToDateTime(SDateTime& out, int64_t microseconds) { out = splitCount(microseconds); }

int64_t CTimeManager::localDateTimeToMicroseconds(SDateTime local) {
    const int64_t joined = joinFields(local);
    if (joined == -1) return -1;
    // The zone's rules for the local time itself, so the hour next to a change of offset joins right.
    return localToUTCMicroseconds(joined);
}

int64_t CTimeManager::localDateTimeToMilliseconds(SDateTime local) {
    const int64_t micros = localDateTimeToMicroseconds(local);
    return micros == -1 ? -1 : floorDiv(micros, 1000);
}

int64_t CTimeManager::dateTimeToMilliseconds(SDateTime& dateTime) {
    const int64_t micros = dateTimeToMicroseconds(dateTime);
    return micros == -1 ? -1 : floorDiv(micros, 1000);
}

int64_t CTimeManager::dateTimeToMicroseconds(SDateTime& dateTime) {
    const int64_t joined = joinFields(dateTime);
    // The caller's day of week is refreshed as well, but only when the fields are valid.
    if (joined != -1) dateTime.dayOfWeek = dayOfWeekOfDays(daysFromCivil(dateTime.year, dateTime.month, dateTime.day));
    return joined;
}

int64_t CTimeManager::getStandardOffset() {
    tzset();
    // The C library's timezone counts seconds west of UTC, so the sign is turned; tzset must have
    // run to fill it.
    return -int64_t(timezone) * kMicrosPerSecond;
}

int64_t CTimeManager::getLocalOffset(int64_t utcMicroseconds) {
    // Comes out as 0 when the zone lookup fails, since the count then returns unchanged.
    return utcToLocalMicroseconds(utcMicroseconds) - utcMicroseconds;
}

int64_t CTimeManager::utcToLocalMicroseconds(int64_t utcMicroseconds) {
    tzset();
    const time_t seconds = secondsOf(utcMicroseconds);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return utcMicroseconds;
    return utcMicroseconds + int64_t(local.tm_gmtoff) * kMicrosPerSecond;
}

int64_t CTimeManager::localToUTCMicroseconds(int64_t localMicroseconds) {
    tzset();
    const SDateTime fields = splitCount(localMicroseconds);
    std::tm tm = toTm(fields);
    time_t seconds;
    if (!localTmToTime(tm, seconds)) return localMicroseconds;
    // mktime knows whole seconds only, so the fraction is added back from the count. A local time
    // skipped or repeated by a clock change gets the reading mktime picks.
    return (int64_t(seconds) + kSecondsFrom1900To1970) * kMicrosPerSecond + floorMod(localMicroseconds, kMicrosPerSecond);
}

void CTimeManager::formatDate(String& out, int64_t microseconds) {
    const CUserTimeLocale locale;
    std::tm tm = toTm(splitCount(microseconds));
    // toTm leaves the weekday at 0, Sunday, and a locale's date pattern may name the day.
    tm.tm_wday = splitCount(microseconds).dayOfWeek;
    out = String::fromStdString(locale.format(locale.info(D_FMT), tm));
}

void CTimeManager::formatTime(String& out, int64_t microseconds) {
    const CUserTimeLocale locale;
    std::tm tm = toTm(splitCount(microseconds));
    out = String::fromStdString(locale.format(timePatternWithoutSeconds(locale), tm));
}

void CTimeManager::formatDateTime(String& out, int64_t microseconds) {
    String date, time;
    formatDate(date, microseconds);
    formatTime(time, microseconds);
    // Without a date the result is empty, even if there is a time.
    if (date.isEmpty())
        out = String::makeEmpty();
    else if (time.isEmpty())
        out = date;
    else
        out = date + String(u" ") + time;
}

}  // namespace win32

void createTimeManager(P<ITimeManager>& out) { out = adopt<ITimeManager>(new win32::CTimeManager()); }

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::ITimeManager, vesk::createTimeManager)
