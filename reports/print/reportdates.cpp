#include "reports/print/reportdates.h"
#include "ephemeris/kosmil32.h"
#include "platform/afx.h"
#include "res/resids.h"
#include <cstring>

int16_t LastDayOfMonth(int month, int16_t year)
{
    // Day 0 of the next month is the last day of this one; the calendar carries month 13.
    int32_t day = 0;
    double fraction = 0;
    dj(&day, &fraction, year, int16_t(month + 1), 0);
    int16_t y = 0, m = 0, d = 0;
    jd(day, fraction, &y, &m, &d, nullptr, nullptr, nullptr, nullptr);
    return d;
}

void MonthAbbreviation(int month, char out[4])
{
    CString names;
    names.LoadString(IDS_MONTH_LETTERS);
    const char* text = (LPCSTR)names;
    const size_t at = size_t(month - 1) * 3;
    if (month < 1 || month > 12 || std::strlen(text) < at + 3) {
        out[0] = 0;
        return;
    }
    std::memcpy(out, text + at, 3);
    out[3] = 0;
}
