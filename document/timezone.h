// The local time zone of a document and its daylight-saving rules: where the
// zone comes from (the system, the observer's longitude, the preferences) and
// the offset from universal time at a given moment, with the switch instants
// of one year cached.
#pragma once
#include <cstdint>

// One daylight-saving switch date. Weekday form (m_calendarDate 0): m_day is
// the weekday (0 Sunday) and m_week the week of the month (1-4 the first to
// fourth such weekday, 5 the last). Calendar form (m_calendarDate 1): m_day is
// the day of the month. m_year is the first year in which the rule holds
// (1995 for a rule that repeats every year).
struct DstRule {
    int16_t m_year;
    int16_t m_month;
    int16_t m_day;
    int16_t m_week;
    int16_t m_hour;
    int16_t m_calendarDate;
    bool operator==(const DstRule&) const = default;
};

// The document's zone: hours east of Greenwich, daylight saving (0 none,
// 1 rules apply, 2 the cached year lies before the first rule's year) and
// the two switch rules. The hour of a switch is on the standard clock.
// Rules the user gave come with the earlier month first, and the observer's
// hemisphere tells which of them starts daylight saving. The system's rules
// come with the start of daylight saving first and its end second
// (m_startFirst): they hold wherever the observer stands.
struct TimeZoneRecord {
    float m_zoneHours;
    int16_t m_daylightSaving;
    DstRule m_first;
    DstRule m_second;
    bool m_startFirst = false;
};

// The Earth's zone kept while the observer is away from the Earth.
struct SavedTimeZone {
    double m_zoneHours = 0.0;
    int16_t m_daylightSaving = 0;
    DstRule m_first{1995, 4, 0, 1, 2, 0};
    DstRule m_second{1995, 10, 0, 5, 2, 0};
    bool m_startFirst = false;
};
SavedTimeZone SaveTimeZone(const TimeZoneRecord& zone);
void RestoreTimeZone(const SavedTimeZone& saved, TimeZoneRecord& zone);

// First Sunday of April and last Sunday of October, 2 h.
DstRule DefaultDstStart();
DstRule DefaultDstEnd();

// The places the zone depends on, radians (east and north positive).
struct ZonePlace {
    double observerLongitude = 0.0;
    double observerLatitude = 0.0;
    bool observerOnEarth = true;
    double homeLongitude = 0.0;
    double homeLatitude = 0.0;
    // The zone and rules the preferences give the home place; null when the home
    // place follows the system's zone.
    const TimeZoneRecord* homeZone = nullptr;
};

// The system's zone in the form the system reports it: UTC = local + bias
// (minutes); a standard date of month 0 means no daylight saving; year 0
// marks a weekday rule (dayOfWeek, day = week 1-5). The date and hour of
// both switches are read on the standard clock; an hour past 23 puts the
// switch on a later day (a change on the Sunday on or after the 2nd at 0 h is
// the first Saturday at 24 h).
struct SystemZoneDate {
    int16_t year, month, dayOfWeek, day, hour;
};
struct SystemZoneInfo {
    int32_t bias;
    SystemZoneDate standardDate;
    SystemZoneDate daylightDate;
};
using SystemZoneReader = bool (*)(SystemZoneInfo& info);
// Null restores the reader of the C library's zone.
void SetSystemZoneReader(SystemZoneReader reader);

// Cached switch instants of one year (Julian days of universal time).
struct DstCache {
    double m_dstYear[2] = {0.0, 0.0};  // January 1 00:00 and December 31 23:59:59.9
    double m_dstSpan[3] = {0.0, 0.0, 0.0};  // end, start, start in the rule's own year
    void Clear()
    {
        m_dstYear[0] = m_dstYear[1] = 0.0;
    }
};

// Mode 0 the system's zone, 1 the observer's longitude (within 2 degrees of
// home the home place's zone: place.homeZone when set, else the system's),
// 2 the given values, 3 as 0. Fills the four values; all
// modes but 3 also store them in zone.
void SetTimeZone(int mode, float& zoneHours, int16_t& daylight, DstRule& first, DstRule& second,
                 const ZonePlace& place, TimeZoneRecord& zone);
// Hours to add to universal time for local time at the moment.
float GetUtcOffsetAt(TimeZoneRecord& zone, DstCache& cache, const ZonePlace& place, int32_t jd, double fraction);
// The same with the cache held in two separate arrays (as the document keeps
// m_dstYear and m_dstSpan).
float GetUtcOffsetAt(TimeZoneRecord& zone, double dstYear[2], double dstSpan[3], const ZonePlace& place, int32_t jd,
                     double fraction);
// The date (0 h) of a weekday rule in the year of the given moment.
void ResolveDstDate(const DstRule& rule, int32_t& jd, double& fraction);
