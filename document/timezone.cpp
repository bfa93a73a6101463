#include "document/timezone.h"
#include "framework/constants.h"

#include <cmath>
#include <ctime>

#include "framework/calendar.h"

namespace {
constexpr double kTwoDegrees = 0.034906585039886556;

int DaysOfMonth(int year, int month)
{
    int nextYear = month == 12 ? year + 1 : year;
    if (nextYear == 0) nextYear = 1;
    int nextMonth = month == 12 ? 1 : month + 1;
    return int(CivilToJulianDay(nextYear, nextMonth, 1) - CivilToJulianDay(year, month, 1));
}

long OffsetAt(std::time_t s)
{
    std::tm t{};
    return localtime_r(&s, &t) ? t.tm_gmtoff : 0;
}

// The switch date (0 h, a Julian day of universal time) of a rule in a year.
double RuleDate(const DstRule& rule, int year)
{
    if (rule.m_calendarDate == 1) return CivilToJulianDay(year, rule.m_month, rule.m_day);
    double jd = CivilToJulianDay(year, rule.m_month, 1);
    int32_t day = int32_t(std::floor(jd));
    double fraction = jd - day;
    ResolveDstDate(rule, day, fraction);
    return day + fraction;
}

// The instant a weekday rule on the standard clock names in a year.
std::time_t RuleInstant(const SystemZoneDate& d, int year, long standard)
{
    const double date = RuleDate(DstRule{1995, d.month, d.dayOfWeek, d.day, d.hour, 0}, year);
    return std::time_t(std::llround((date - 2440587.5) * 86400.0)) + d.hour * 3600L - standard;
}

// The weekday rule, on the standard clock, of a change of offset from `before` to `after`
// at `instant`. A law may name a day the weekday rules cannot ("the Sunday on or after the
// 2nd"): such a change is the weekday that many days earlier, as the n-th or last of the
// month, with its hour that many days later (the first Saturday at 24 h). Of the rules that
// name this year's instant, the one that also names the most of the next 27 years' changes
// (every calendar the years go through) is taken, the plain n-th or last weekday before a
// shifted one.
SystemZoneDate StandardClockRule(std::time_t instant, long standard, long before, long after)
{
    const std::time_t clock = instant + standard;
    std::tm t{};
    gmtime_r(&clock, &t);
    const int year = t.tm_year + 1900, month = t.tm_mon + 1;
    SystemZoneDate best{};
    int bestScore = -1;
    for (int shift = 0; shift < 7 && t.tm_mday - shift >= 1; ++shift) {
        const int mday = t.tm_mday - shift;
        const int16_t weekday = int16_t((t.tm_wday - shift + 7) % 7);
        const int16_t hour = int16_t(t.tm_hour + 24 * shift);
        int16_t weeks[2];
        int count = 0;
        if (mday + 7 > DaysOfMonth(year, month)) weeks[count++] = 5;
        if (mday <= 28) weeks[count++] = int16_t((mday - 1) / 7 + 1);
        for (int i = 0; i < count; ++i) {
            const SystemZoneDate rule{0, int16_t(month), weekday, weeks[i], hour};
            int score = 0;
            for (int later = 1; later < 28; ++later) {
                // The change within the hour the rule names (a change at minutes past it too).
                const std::time_t at = RuleInstant(rule, year + later, standard);
                score += OffsetAt(at - 1) == before && OffsetAt(at + 3599) == after;
            }
            if (score > bestScore) best = rule, bestScore = score;
        }
    }
    return best;
}

// The C library's zone: the standard offset and, when the zone keeps daylight
// saving this year, the instants at which its clock goes forward and back, as
// weekday rules on the standard clock.
bool ReadCLibraryZone(SystemZoneInfo& info)
{
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return false;
    std::tm january{};
    january.tm_year = local.tm_year;
    january.tm_mday = 1;
    january.tm_isdst = -1;
    const std::time_t start = std::mktime(&january);
    if (start == std::time_t(-1)) return false;
    const std::time_t end = start + 366 * 86400L;

    long standard = OffsetAt(start);
    std::time_t forward = 0, back = 0;
    long forwardFrom = 0, forwardTo = 0, backFrom = 0, backTo = 0;
    bool haveForward = false, haveBack = false;
    for (std::time_t t = start; t < end; t += 86400) {
        const long before = OffsetAt(t), after = OffsetAt(t + 86400);
        if (after < standard) standard = after;
        if (after == before) continue;
        // The first second of the new offset.
        std::time_t lo = t, hi = t + 86400;
        while (hi - lo > 1) {
            const std::time_t mid = lo + (hi - lo) / 2;
            (OffsetAt(mid) == before ? lo : hi) = mid;
        }
        if (after > before && !haveForward) forward = hi, forwardFrom = before, forwardTo = after, haveForward = true;
        if (after < before && !haveBack) back = hi, backFrom = before, backTo = after, haveBack = true;
    }
    info = SystemZoneInfo{};
    info.bias = int32_t(-standard / 60);
    if (!haveForward || !haveBack) return true;  // standard date month 0: no daylight saving
    info.daylightDate = StandardClockRule(forward, standard, forwardFrom, forwardTo);
    info.standardDate = StandardClockRule(back, standard, backFrom, backTo);
    return true;
}

SystemZoneReader g_reader = nullptr;

DstRule RuleFromSystemDate(const SystemZoneDate& d, int16_t hour)
{
    if (d.year == 0) return DstRule{1995, d.month, d.dayOfWeek, d.day, hour, 0};
    return DstRule{d.year, d.month, d.day, 0, hour, 1};
}

// Returns whether the rules are the system's (daylight saving from the first to the second).
bool SystemZone(float& zoneHours, int16_t& daylight, DstRule& first, DstRule& second, const ZonePlace& place)
{
    SystemZoneInfo info{};
    if (!(g_reader ? g_reader : ReadCLibraryZone)(info)) {
        zoneHours = float(std::trunc((place.homeLongitude * kRadToDegRounded + 7.5) / 15.0));
        daylight = 0;
        first = DefaultDstStart();
        second = DefaultDstEnd();
        return false;
    }
    zoneHours = float(-info.bias / 60.0);
    daylight = 1;
    if (info.standardDate.month == 0) {
        daylight = 0;
        first = DefaultDstStart();
        second = DefaultDstEnd();
        return false;
    }
    first = RuleFromSystemDate(info.daylightDate, info.daylightDate.hour);
    second = RuleFromSystemDate(info.standardDate, info.standardDate.hour);
    return true;
}
}  // namespace

DstRule DefaultDstStart() { return DstRule{1995, 4, 0, 1, 2, 0}; }
DstRule DefaultDstEnd() { return DstRule{1995, 10, 0, 5, 2, 0}; }

SavedTimeZone SaveTimeZone(const TimeZoneRecord& zone)
{
    SavedTimeZone s;
    s.m_zoneHours = zone.m_zoneHours;
    s.m_daylightSaving = zone.m_daylightSaving;
    s.m_first = zone.m_first;
    s.m_second = zone.m_second;
    s.m_startFirst = zone.m_startFirst;
    return s;
}

void RestoreTimeZone(const SavedTimeZone& saved, TimeZoneRecord& zone)
{
    zone.m_zoneHours = float(saved.m_zoneHours);
    zone.m_daylightSaving = saved.m_daylightSaving;
    zone.m_first = saved.m_first;
    zone.m_second = saved.m_second;
    zone.m_startFirst = saved.m_startFirst;
}

void SetSystemZoneReader(SystemZoneReader reader) { g_reader = reader; }

void SetTimeZone(int mode, float& zoneHours, int16_t& daylight, DstRule& first, DstRule& second,
                 const ZonePlace& place, TimeZoneRecord& zone)
{
    if (mode == 1) {
        double dLon = place.observerLongitude - place.homeLongitude;
        double c = std::cos(dLon) * std::cos(place.observerLatitude) * std::cos(place.homeLatitude) +
                   std::sin(place.observerLatitude) * std::sin(place.homeLatitude);
        if (c > 1.0) c = 1.0;
        if (c < -1.0) c = -1.0;
        if (std::acos(c) < kTwoDegrees) {
            // At home the zone is the home place's, as the preferences name it.
            if (place.homeZone) {
                zoneHours = place.homeZone->m_zoneHours;
                daylight = place.homeZone->m_daylightSaving;
                first = place.homeZone->m_first;
                second = place.homeZone->m_second;
                mode = 2;
            } else {
                mode = 0;
            }
        }
    }
    bool startFirst = false;
    switch (mode) {
    case 0:
    case 3:
        startFirst = SystemZone(zoneHours, daylight, first, second, place);
        break;
    case 1: {
        double lon = place.observerLongitude;
        if (lon > kPi) lon -= 2.0 * kPi;
        if (lon <= -kPi) lon += 2.0 * kPi;
        double deg = lon * kRadToDegRounded;
        zoneHours = float(std::trunc(deg >= 0.0 ? (deg + 7.5) / 15.0 : (deg - 7.5) / 15.0));
        daylight = 0;
        first = DefaultDstStart();
        second = DefaultDstEnd();
        break;
    }
    default:
        break;
    }
    if (mode != 3) {
        zone.m_zoneHours = zoneHours;
        zone.m_daylightSaving = daylight;
        zone.m_first = first;
        zone.m_second = second;
        zone.m_startFirst = startFirst;
    }
}

void ResolveDstDate(const DstRule& rule, int32_t& jd, double& fraction)
{
    const int year = CalendarYearOfJD(jd + fraction);
    const int month = rule.m_month < 1 ? 1 : rule.m_month > 12 ? 12 : rule.m_month;
    const int weekday = ((rule.m_day % 7) + 7) % 7;
    double first = CivilToJulianDay(year, month, 1);
    double d;
    if (rule.m_week == 5) {
        d = first + DaysOfMonth(year, month) - 1;
        while (WeekdayOfJD(int32_t(std::floor(d)), d - std::floor(d)) != weekday) d -= 1.0;
    } else {
        d = first;
        while (WeekdayOfJD(int32_t(std::floor(d)), d - std::floor(d)) != weekday) d += 1.0;
        int week = rule.m_week < 1 ? 1 : rule.m_week > 4 ? 4 : rule.m_week;
        d += 7.0 * (week - 1);  // the n-th such weekday
    }
    jd = int32_t(std::floor(d));
    fraction = d - jd;
}

float GetUtcOffsetAt(TimeZoneRecord& zone, double dstYear[2], double dstSpan[3], const ZonePlace& place, int32_t jd,
                     double fraction)
{
    DstCache cache;
    cache.m_dstYear[0] = dstYear[0];
    cache.m_dstYear[1] = dstYear[1];
    for (int i = 0; i < 3; ++i) cache.m_dstSpan[i] = dstSpan[i];
    float offset = GetUtcOffsetAt(zone, cache, place, jd, fraction);
    dstYear[0] = cache.m_dstYear[0];
    dstYear[1] = cache.m_dstYear[1];
    for (int i = 0; i < 3; ++i) dstSpan[i] = cache.m_dstSpan[i];
    return offset;
}

float GetUtcOffsetAt(TimeZoneRecord& zone, DstCache& cache, const ZonePlace& place, int32_t jd, double fraction)
{
    if (zone.m_daylightSaving == 0) return zone.m_zoneHours;
    const double t = jd + fraction;
    if (t < cache.m_dstYear[0] || t > cache.m_dstYear[1]) {
        const int year = CalendarYearOfJD(t);
        cache.m_dstYear[0] = CivilToJulianDay(year, 1, 1);
        cache.m_dstYear[1] = CivilToJulianDay(year, 12, 31, 23, 59, 59.9);
        if (year < zone.m_first.m_year) {
            zone.m_daylightSaving = 2;
            return zone.m_zoneHours;
        }
        zone.m_daylightSaving = 1;
        cache.m_dstSpan[1] = RuleDate(zone.m_first, year) + (zone.m_first.m_hour - zone.m_zoneHours) / 24.0;
        cache.m_dstSpan[2] =
            RuleDate(zone.m_first, zone.m_first.m_year) + (zone.m_first.m_hour - zone.m_zoneHours) / 24.0;
        cache.m_dstSpan[0] = RuleDate(zone.m_second, year) + (zone.m_second.m_hour - zone.m_zoneHours) / 24.0;
    }
    if (zone.m_daylightSaving != 1) return zone.m_zoneHours;
    const double latitude = place.observerOnEarth ? place.observerLatitude : place.homeLatitude;
    const double start = cache.m_dstSpan[1], end = cache.m_dstSpan[0], startOwn = cache.m_dstSpan[2];
    bool summer;
    if (zone.m_startFirst)  // the system's rules: the same wherever the observer is
        summer = start <= end ? start <= t && t < end : t >= start || (t < end && t >= startOwn);
    else if (latitude >= 0.0)
        summer = start <= t && t <= end;
    else
        summer = t >= end || (t <= start && t >= startOwn);
    return summer ? zone.m_zoneHours + 1.0f : zone.m_zoneHours;
}
