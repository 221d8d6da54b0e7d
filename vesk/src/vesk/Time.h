// The foundation's clock and calendar. Times are signed 64-bit microseconds (or milliseconds)
// since 1900-01-01 00:00 UTC; -1 means missing.
#pragma once

#include <cstdint>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"
#include "vesk/String.h"

namespace vesk {

struct SDateTime {
    int32_t year = 0;
    int32_t month = 0;   // 1-12
    int32_t day = 0;     // 1-31
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t millisecond = 0;
    int32_t microsecond = 0;  // within the millisecond; only filled when a count is split
    int32_t dayOfWeek = 0;    // 0 = Sunday
    int32_t offsetMinutes = 0;  // only filled by getLocalDateTime
    int64_t standardOffset = 0;  // microseconds; filled by the zone-aware splits
    int64_t offsetApplied = 0;   // microseconds; filled by the zone-aware splits
};

class ITimeManager : public virtual IBase {
public:
    virtual int64_t getMilliseconds() = 0;
    virtual int64_t getMicroseconds() = 0;
    virtual void getLocalDateTime(SDateTime& out) = 0;
    virtual void getUTCDateTime(SDateTime& out) = 0;
    // Fields of the current zone to UTC and back; a time the zone cannot convert is copied unchanged.
    virtual void localToUTC(SDateTime& out, const SDateTime& local) = 0;
    virtual void utcToLocal(SDateTime& out, const SDateTime& utc) = 0;
    virtual void millisecondsToLocalDateTime(SDateTime& out, int64_t milliseconds) = 0;
    virtual void microsecondsToLocalDateTime(SDateTime& out, int64_t microseconds) = 0;
    virtual void millisecondsToDateTime(SDateTime& out, int64_t milliseconds) = 0;
    virtual void microsecondsToDateTime(SDateTime& out, int64_t microseconds) = 0;
    // Joins year to millisecond; fields out of their ranges give -1.
    virtual int64_t localDateTimeToMicroseconds(SDateTime local) = 0;
    virtual int64_t localDateTimeToMilliseconds(SDateTime local) = 0;
    // Also writes the day of week of the joined date into the record.
    virtual int64_t dateTimeToMilliseconds(SDateTime& dateTime) = 0;
    virtual int64_t dateTimeToMicroseconds(SDateTime& dateTime) = 0;
    // The zone's offset from UTC without daylight saving, in microseconds (east positive).
    virtual int64_t getStandardOffset() = 0;
    // The offset of local time at a UTC instant.
    virtual int64_t getLocalOffset(int64_t utcMicroseconds) = 0;
    virtual int64_t utcToLocalMicroseconds(int64_t utcMicroseconds) = 0;
    virtual int64_t localToUTCMicroseconds(int64_t localMicroseconds) = 0;
    // Texts in the user's locale; empty when the locale gives none.
    virtual void formatDate(String& out, int64_t microseconds) = 0;
    virtual void formatTime(String& out, int64_t microseconds) = 0;
    virtual void formatDateTime(String& out, int64_t microseconds) = 0;

    // The current time in milliseconds.
    int64_t now() { return getMilliseconds(); }
    // Local fields of a time in milliseconds.
    SDateTime toLocalTime(int64_t milliseconds) {
        SDateTime fields;
        millisecondsToLocalDateTime(fields, milliseconds);
        return fields;
    }
};

// The application's binding of the platform time manager; the creator of that global service.
void createTimeManager(P<ITimeManager>& out);

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::ITimeManager)
