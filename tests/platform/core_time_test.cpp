/*
 * Checks the platform layer's Windows-style time calls and CTime against known zones and dates.
 * Each zone-dependent check holds a ZoneGuard, which changes the process-wide TZ variable and puts
 * it back at the end of its scope, so one zone's block does not affect the next.
 */
#include "platform/afx.h"
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

namespace {
// Sets TZ for one test and restores it afterwards.
struct ZoneGuard {
    explicit ZoneGuard(const char* tz)
    {
        const char* old = std::getenv("TZ");
        had = old != nullptr;
        // Copied before setenv runs, since that call may invalidate the pointer getenv returned.
        saved = old ? old : "";
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZoneGuard()
    {
        // An unset TZ and an empty one mean different things, so had decides between restoring and
        // removing it.
        if (had)
            setenv("TZ", saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool had;
    std::string saved;
};
} // namespace

TEST(CoreTime, TimeZoneRulesFromTheDatabase)
{
    {
        ZoneGuard z("Europe/Berlin");
        TIME_ZONE_INFORMATION tzi;
        DWORD r = GetTimeZoneInformation(&tzi);
        EXPECT_TRUE(r == TIME_ZONE_ID_STANDARD || r == TIME_ZONE_ID_DAYLIGHT);
        // Bias is the minutes to add to local time to reach UTC, so a zone one hour ahead gives
        // -60.
        EXPECT_EQ(tzi.Bias, -60);
        EXPECT_EQ(tzi.DaylightBias, -60);
        // Summer time from the last Sunday of March at 02:00 to the last Sunday of October at 03:00.
        EXPECT_EQ(tzi.DaylightDate.wMonth, 3);
        EXPECT_EQ(tzi.DaylightDate.wDayOfWeek, 0);
        // With wYear zero, wDay counts the weekday's occurrence in the month, and 5 means the last
        // one.
        EXPECT_EQ(tzi.DaylightDate.wDay, 5);
        EXPECT_EQ(tzi.DaylightDate.wHour, 2);
        EXPECT_EQ(tzi.StandardDate.wMonth, 10);
        EXPECT_EQ(tzi.StandardDate.wDay, 5);
        // Each switch is given on the clock in force before it: 3 in summer time here, 2 in
        // standard time in March.
        EXPECT_EQ(tzi.StandardDate.wHour, 3);
    }
    {
        ZoneGuard z("America/New_York");
        TIME_ZONE_INFORMATION tzi;
        GetTimeZoneInformation(&tzi);
        EXPECT_EQ(tzi.Bias, 300);
        EXPECT_EQ(tzi.DaylightDate.wMonth, 3);
        EXPECT_EQ(tzi.DaylightDate.wDay, 2);  // second Sunday of March
        EXPECT_EQ(tzi.StandardDate.wMonth, 11);
        EXPECT_EQ(tzi.StandardDate.wDay, 1);  // first Sunday of November
    }
    {
        // Southern hemisphere: summer time spans the turn of the year.
        ZoneGuard z("Australia/Sydney");
        TIME_ZONE_INFORMATION tzi;
        GetTimeZoneInformation(&tzi);
        EXPECT_EQ(tzi.Bias, -600);
        EXPECT_EQ(tzi.DaylightDate.wMonth, 10);
        EXPECT_EQ(tzi.DaylightDate.wDay, 1);
        EXPECT_EQ(tzi.DaylightDate.wHour, 2);
        EXPECT_EQ(tzi.StandardDate.wMonth, 4);
        EXPECT_EQ(tzi.StandardDate.wDay, 1);
        EXPECT_EQ(tzi.StandardDate.wHour, 3);
    }
    {
        ZoneGuard z("Asia/Kolkata");
        TIME_ZONE_INFORMATION tzi;
        EXPECT_EQ(GetTimeZoneInformation(&tzi), (DWORD)TIME_ZONE_ID_UNKNOWN);
        EXPECT_EQ(tzi.Bias, -330);
        // Month 0 marks a zone without switch dates.
        EXPECT_EQ(tzi.StandardDate.wMonth, 0);
        _tzset();
        // 5.5 hours east is 5.5 * 3600 = 19800, negative because west counts as positive.
        EXPECT_EQ(_timezone, -19800);  // seconds west of UTC
        EXPECT_EQ(_daylight, 0);
    }
}

TEST(CoreTime, LocalAndSystemTimeAgree)
{
    ZoneGuard z("UTC");
    SYSTEMTIME a, b;
    GetSystemTime(&a);
    GetLocalTime(&b);
    EXPECT_EQ(a.wYear, b.wYear);
    EXPECT_GE(a.wYear, 2024);
    EXPECT_EQ(a.wHour, b.wHour);
    FILETIME ft;
    // The weekday comes third, before the day: Saturday (6), 1 January 2000, at 12:00.
    SYSTEMTIME j2000 = {2000, 1, 6, 1, 12, 0, 0, 0};
    ASSERT_TRUE(SystemTimeToFileTime(&j2000, &ft));
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, 2000);
    EXPECT_EQ(back.wDayOfWeek, 6);  // a Saturday
    EXPECT_EQ(back.wHour, 12);
    DWORD t0 = GetTickCount();
    Sleep(20);
    // Unsigned subtraction stays right if the counter wraps, and 15 leaves slack for a coarse
    // tick.
    EXPECT_GE(GetTickCount() - t0, 15u);
}

TEST(CoreTime, CTimeFieldsAndFormatting)
{
    ZoneGuard z("Europe/Berlin");
    CTime t(2024, 7, 14, 18, 30, 5);
    EXPECT_EQ(t.GetYear(), 2024);
    EXPECT_EQ(t.GetMonth(), 7);
    EXPECT_EQ(t.GetHour(), 18);
    // CTime numbers weekdays from 1 for Sunday, SYSTEMTIME from 0.
    EXPECT_EQ(t.GetDayOfWeek(), 1);  // a Sunday
    EXPECT_EQ(t.Format("%Y-%m-%d %H:%M:%S"), "2024-07-14 18:30:05");
    // Berlin is two hours ahead of UTC in July, so 18 becomes 16.
    EXPECT_EQ(t.FormatGmt("%H"), "16");
    CTime later = t + CTimeSpan(1, 2, 3, 4);
    // 86400 + 7200 + 180 + 4 seconds.
    EXPECT_EQ((later - t).GetTotalSeconds(), 93784);
    // The hours left after whole days are taken out, not the total of 26.
    EXPECT_EQ((later - t).GetHours(), 2);
}
