// System time and the time zone from the C library's tz database.
#include "platform/winkernel.h"
#include "platform/core_time.h"
#include <locale.h>
#include <chrono>
#include <cstring>
#include <ctime>

namespace {
void ToSystemTime(const struct tm& t, int ms, LPSYSTEMTIME st)
{
    st->wYear = (WORD)(t.tm_year + 1900);
    st->wMonth = (WORD)(t.tm_mon + 1);
    st->wDayOfWeek = (WORD)t.tm_wday;
    st->wDay = (WORD)t.tm_mday;
    st->wHour = (WORD)t.tm_hour;
    st->wMinute = (WORD)t.tm_min;
    // A leap second arrives as 60, a value SystemTimeToFileTime rejects, so it is given as 59.
    st->wSecond = (WORD)(t.tm_sec > 59 ? 59 : t.tm_sec);
    st->wMilliseconds = (WORD)ms;
}

void Now(time_t& secs, int& ms)
{
    using namespace std::chrono;
    auto now = system_clock::now().time_since_epoch();
    // Both parts come from one reading of the clock, so they belong together: 1234567 ms gives
    // 1234 s and 567 ms.
    auto total = duration_cast<milliseconds>(now).count();
    secs = (time_t)(total / 1000);
    ms = (int)(total % 1000);
}

// Offset east of UTC in seconds at instant t.
long OffsetAt(time_t t, int* isDst)
{
    struct tm lt;
    localtime_r(&t, &lt);
    if (isDst)
        *isDst = lt.tm_isdst > 0;
    return lt.tm_gmtoff;
}

// The instant in (lo, hi] where the offset changes.
time_t FindChange(time_t lo, time_t hi)
{
    long off = OffsetAt(lo, nullptr);
    // The offset at lo stays the old one and hi must start out with a different one, so hi ends as
    // the first second after the change. One day takes about 17 halvings.
    while (hi - lo > 1) {
        time_t mid = lo + (hi - lo) / 2;
        if (OffsetAt(mid, nullptr) == off)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

// A change instant as a yearly rule: month, weekday, week of the month (5 = last), local wall
// time in the offset that applied before the change.
void ToRule(time_t change, long offsetBefore, SYSTEMTIME& rule)
{
    // With the offset added, gmtime_r yields local wall time. A change at 07:00 UTC on 10 March
    // 2024 with -5 h before it gives Sunday 02:00; day 10 is in week (10 - 1) / 7 + 1 = 2.
    time_t local = change + offsetBefore;
    struct tm t;
    gmtime_r(&local, &t);
    // The year stays 0, which marks a rule that recurs yearly rather than a single date.
    std::memset(&rule, 0, sizeof rule);
    rule.wMonth = (WORD)(t.tm_mon + 1);
    rule.wDayOfWeek = (WORD)t.tm_wday;
    int week = (t.tm_mday - 1) / 7 + 1;
    // The last such weekday of the month is written as week 5.
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int y = t.tm_year + 1900;
    int dim = kDays[t.tm_mon] + (t.tm_mon == 1 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0));
    if (t.tm_mday + 7 > dim)
        week = 5;
    rule.wDay = (WORD)week;
    rule.wHour = (WORD)t.tm_hour;
    rule.wMinute = (WORD)t.tm_min;
    rule.wSecond = (WORD)t.tm_sec;
}

void CopyName(WCHAR* out, const char* name)
{
    // Stopping at 31 leaves room for the zero in the 32-character name field; a null name gives an
    // empty one.
    int i = 0;
    for (; name && name[i] && i < 31; i++)
        out[i] = (WCHAR)(unsigned char)name[i];
    out[i] = 0;
}
} // namespace

namespace {
// Fills `st` with the current time broken down by `breakDown` (local or UTC).
void CurrentTime(struct tm* (*breakDown)(const time_t*, struct tm*), LPSYSTEMTIME st)
{
    if (!st)
        return;
    time_t s;
    int ms;
    Now(s, ms);
    struct tm t;
    breakDown(&s, &t);
    ToSystemTime(t, ms, st);
}
} // namespace

void GetLocalTime(LPSYSTEMTIME lpSystemTime)
{
    CurrentTime(localtime_r, lpSystemTime);
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime)
{
    CurrentTime(gmtime_r, lpSystemTime);
}

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION tzi)
{
    if (!tzi)
        return TIME_ZONE_ID_INVALID;
    // localtime_r need not read the zone settings itself, so this must come first; it also sets
    // tzname, used below.
    tzset();
    std::memset(tzi, 0, sizeof *tzi);
    time_t now;
    int ms;
    Now(now, ms);
    struct tm lt;
    localtime_r(&now, &lt);

    // Scan this year in one-day steps for offset changes.
    struct tm jan = {};
    jan.tm_year = lt.tm_year;
    jan.tm_mon = 0;
    jan.tm_mday = 1;
    jan.tm_isdst = -1;
    time_t start = mktime(&jan);
    time_t changes[2] = {0, 0};
    long before[2] = {0, 0};
    int n = 0;
    long stdOff = 0, dstOff = 0;
    bool haveStd = false, haveDst = false;
    // Compares the offset at each step with the one a day later, then narrows a differing day down
    // to the second. Only the first two changes are kept, and the first standard and daylight
    // offsets seen stand for the year.
    for (time_t t = start; t < start + 366 * 86400L; t += 86400) {
        int dst;
        long off = OffsetAt(t, &dst);
        if (dst && !haveDst) {
            dstOff = off;
            haveDst = true;
        }
        if (!dst && !haveStd) {
            stdOff = off;
            haveStd = true;
        }
        time_t next = t + 86400;
        if (OffsetAt(next, nullptr) != off && n < 2) {
            changes[n] = FindChange(t, next);
            before[n] = off;
            n++;
        }
    }
    if (!haveStd)  // a zone on daylight time all year: take it as standard time
        stdOff = dstOff, haveDst = false;
    // Windows counts minutes west of UTC, so the sign flips: -18000 s gives a Bias of 300, and a
    // daylight offset of -14400 s then gives a DaylightBias of -60.
    tzi->Bias = (LONG)(-stdOff / 60);
    tzi->StandardBias = 0;
    CopyName(tzi->StandardName, tzname[0]);
    CopyName(tzi->DaylightName, tzname[1]);
    // Without both changes no pair of yearly rules can be given, so the dates stay zeroed.
    if (!haveDst || n < 2) {
        return TIME_ZONE_ID_UNKNOWN;
    }
    tzi->DaylightBias = (LONG)(-(dstOff - stdOff) / 60);
    for (int i = 0; i < 2; i++) {
        int dstAfter;
        // The change instant already has the new offset, so its flag tells whether daylight or
        // standard time starts there. This holds in either hemisphere, whichever change comes
        // first in the year.
        OffsetAt(changes[i], &dstAfter);
        if (dstAfter)
            ToRule(changes[i], before[i], tzi->DaylightDate);
        else
            ToRule(changes[i], before[i], tzi->StandardDate);
    }
    return lt.tm_isdst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft)
{
    if (!st || !ft || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 || st->wDay > 31 || st->wHour > 23 ||
        st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999 || st->wYear < 1601)
        return FALSE;
    // Days from civil date (proleptic Gregorian), relative to 1601-01-01.
    int y = st->wYear, m = st->wMonth, d = st->wDay;
    // Counts years from March, so that a leap day falls at the end of the year. 1 January 1970
    // becomes day 306 of 1969: era 4, yoe 369, doe 135080, and days1970 is 0.
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    long days1970 = era * 146097 + doe - 719468;
    long long days = days1970 + 134774;  // 1601 -> 1970
    unsigned long long t = ((unsigned long long)days * 86400ULL + st->wHour * 3600ULL + st->wMinute * 60ULL + st->wSecond) *
                               10000000ULL +
                           st->wMilliseconds * 10000ULL;
    ft->dwLowDateTime = (DWORD)t;
    ft->dwHighDateTime = (DWORD)(t >> 32);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st)
{
    if (!ft || !st)
        return FALSE;
    unsigned long long t = ((unsigned long long)ft->dwHighDateTime << 32) | ft->dwLowDateTime;
    if (t >= 0x8000000000000000ULL)
        return FALSE;
    // Taken before the shift to 1970, so the milliseconds stay positive for earlier dates;
    // anything finer is dropped.
    unsigned long long ms = (t / 10000ULL) % 1000ULL;
    unsigned long long secs = t / 10000000ULL;
    long long unix = (long long)secs - 11644473600LL;
    time_t tt = (time_t)unix;
    struct tm g;
    if (!gmtime_r(&tt, &g))
        return FALSE;
    ToSystemTime(g, (int)ms, st);
    return TRUE;
}

// ---------------------------------------------------------------- CTime

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    struct tm t = {};
    t.tm_year = nYear - 1900;
    t.tm_mon = nMonth - 1;
    t.tm_mday = nDay;
    t.tm_hour = nHour;
    t.tm_min = nMin;
    t.tm_sec = nSec;
    t.tm_isdst = nDST;
    // mktime normalises fields out of range, so month 13 becomes January of the next year, and
    // returns -1 when it cannot represent the time.
    m_time = mktime(&t);
}

struct tm CTime::Local() const
{
    struct tm t = {};
    localtime_r(&m_time, &t);
    return t;
}

static CString FormatTm(const struct tm& t, LPCTSTR fmt)
{
    if (!fmt || !*fmt)
        return CString();
    static locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    char buf[512];
    // strftime_l returns 0 when the text does not fit, so the result is then empty, not cut short.
    size_t n = strftime_l(buf, sizeof buf, fmt, &t, c);
    return CString(buf, (int)n);
}

CString CTime::Format(LPCTSTR pFormat) const { return FormatTm(Local(), pFormat); }

CString CTime::FormatGmt(LPCTSTR pFormat) const
{
    struct tm t = {};
    gmtime_r(&m_time, &t);
    return FormatTm(t, pFormat);
}
