// CTime and CTimeSpan of the class library: calendar time in whole seconds (local time).
#pragma once
#include "platform/wintypes.h"
#include "platform/afxstr.h"
#include <ctime>

// Holds points in time and the spans between them as plain counts of seconds. Subtracting two
// CTime values gives a CTimeSpan, and adding a span to a time gives another time; comparisons work
// on the counts alone. The local time zone matters only when a time is built from calendar fields,
// or when such fields are read or formatted as local time.
class CTimeSpan {
public:
    CTimeSpan() = default;
    CTimeSpan(time_t t) : m_span(t) {}
    CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
        : m_span(((time_t)lDays * 24 * 3600) + nHours * 3600 + nMins * 60 + nSecs) {}
    LONG GetDays() const { return (LONG)(m_span / (24 * 3600)); }
    LONG GetTotalHours() const { return (LONG)(m_span / 3600); }
    // What is left after whole days: 90000 s is 25 total hours and 1 day, so 1. Division drops
    // fractions towards zero, so a negative span gives negative or zero parts.
    int GetHours() const { return (int)(GetTotalHours() - GetDays() * 24); }
    LONG GetTotalSeconds() const { return (LONG)m_span; }
    time_t GetTimeSpan() const { return m_span; }
    CTimeSpan operator+(CTimeSpan o) const { return CTimeSpan(m_span + o.m_span); }
    CTimeSpan operator-(CTimeSpan o) const { return CTimeSpan(m_span - o.m_span); }
    bool operator==(CTimeSpan o) const { return m_span == o.m_span; }
    bool operator<(CTimeSpan o) const { return m_span < o.m_span; }

private:
    time_t m_span = 0;
};

class CTime {
public:
    CTime() = default;
    CTime(time_t t) : m_time(t) {}
    // Local time; nDST < 0 lets the C library decide whether daylight time applies.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);

    int GetYear() const { return Local().tm_year + 1900; }
    int GetMonth() const { return Local().tm_mon + 1; }
    int GetHour() const { return Local().tm_hour; }
    int GetDayOfWeek() const { return Local().tm_wday + 1; }  // 1 = Sunday
    CString Format(LPCTSTR pFormat) const;     // strftime, C locale
    CString FormatGmt(LPCTSTR pFormat) const;

    CTimeSpan operator-(CTime o) const { return CTimeSpan(m_time - o.m_time); }
    // Adds elapsed seconds, not calendar days, so a one-day span across a daylight change lands on
    // a different local hour.
    CTime operator+(CTimeSpan s) const { return CTime(m_time + s.GetTimeSpan()); }
    CTime operator-(CTimeSpan s) const { return CTime(m_time - s.GetTimeSpan()); }
    bool operator==(CTime o) const { return m_time == o.m_time; }
    bool operator!=(CTime o) const { return m_time != o.m_time; }
    bool operator<(CTime o) const { return m_time < o.m_time; }
    bool operator>(CTime o) const { return m_time > o.m_time; }
    bool operator<=(CTime o) const { return m_time <= o.m_time; }
    bool operator>=(CTime o) const { return m_time >= o.m_time; }

private:
    struct tm Local() const;
    // Seconds since the start of 1970 in UTC; a default CTime is that instant, not the current
    // time.
    time_t m_time = 0;
};
