// The platform's clock and calendar over the C library's time-zone database.
#pragma once

#include "vesk/Time.h"

namespace vesk::win32 {

// Stateless: every call reads the clock and the zone (TZ) afresh.
class CTimeManager : public CObject, public virtual ITimeManager {
public:
    int64_t getMilliseconds() override;
    // Counts are relative to 1900 UTC, not the Unix epoch.
    int64_t getMicroseconds() override;
    void getLocalDateTime(SDateTime& out) override;
    void getUTCDateTime(SDateTime& out) override;
    // Fields that are out of range or cannot be converted are copied to out as they are; the same
    // goes for utcToLocal.
    void localToUTC(SDateTime& out, const SDateTime& local) override;
    void utcToLocal(SDateTime& out, const SDateTime& utc) override;
    void millisecondsToLocalDateTime(SDateTime& out, int64_t milliseconds) override;
    void microsecondsToLocalDateTime(SDateTime& out, int64_t microseconds) override;
    // Splits the count as it stands, with no zone applied.
    void millisecondsToDateTime(SDateTime& out, int64_t milliseconds) override;
    void microsecondsToDateTime(SDateTime& out, int64_t microseconds) override;
    // Returns -1 when a field is out of range.
    int64_t localDateTimeToMicroseconds(SDateTime local) override;
    int64_t localDateTimeToMilliseconds(SDateTime local) override;
    int64_t dateTimeToMilliseconds(SDateTime& dateTime) override;
    int64_t dateTimeToMicroseconds(SDateTime& dateTime) override;
    // Microseconds, positive east of UTC, without daylight saving; getLocalOffset includes it.
    int64_t getStandardOffset() override;
    int64_t getLocalOffset(int64_t utcMicroseconds) override;
    int64_t utcToLocalMicroseconds(int64_t utcMicroseconds) override;
    // Hands the count back unchanged when the C library cannot convert it.
    int64_t localToUTCMicroseconds(int64_t localMicroseconds) override;
    // The formatters apply no zone, so a count meant to be shown as local time must be shifted by
    // utcToLocalMicroseconds first.
    void formatDate(String& out, int64_t microseconds) override;
    void formatTime(String& out, int64_t microseconds) override;
    void formatDateTime(String& out, int64_t microseconds) override;
};

}  // namespace vesk::win32
