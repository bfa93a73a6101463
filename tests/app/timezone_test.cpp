#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <iomanip>
#include <vector>

#include "document/docstate.h"
#include "document/preferences.h"
#include "document/timezone.h"
#include "framework/calendar.h"
#include "tests/filters/prefs_zone_env.h"

namespace {
constexpr double kDeg = 0.017453292519943295;

SystemZoneInfo g_fake{};
bool g_fakeOk = true;
bool FakeReader(SystemZoneInfo& info)
{
    info = g_fake;
    return g_fakeOk;
}

struct ZoneTest : ::testing::Test {
    void SetUp() override
    {
        SetSystemZoneReader(FakeReader);
        g_fakeOk = true;
        // Last Sundays of March and October, 2 h on the standard clock.
        g_fake = SystemZoneInfo{-60, {0, 10, 0, 5, 2}, {0, 3, 0, 5, 2}};
        place.homeLongitude = -(5.0 / 60.0) * kDeg;
        place.homeLatitude = 51.5 * kDeg;
        place.observerLongitude = place.homeLongitude;
        place.observerLatitude = place.homeLatitude;
    }
    void TearDown() override { SetSystemZoneReader(nullptr); }
    void Set(int mode)
    {
        float z = 0;
        int16_t f = 0;
        DstRule a{}, b{};
        SetTimeZone(mode, z, f, a, b, place, zone);
    }
    // Offset at a moment given in universal time.
    float At(double y, double m, double d, double h, double mi = 0)
    {
        double jd = CivilToJulianDay(y, m, d, h, mi);
        int32_t day = int32_t(std::floor(jd));
        return GetUtcOffsetAt(zone, cache, place, day, jd - day);
    }
    TimeZoneRecord zone{};
    DstCache cache;
    ZonePlace place;
};

bool Same(const DstRule& a, const DstRule& b)
{
    return a.m_year == b.m_year && a.m_month == b.m_month && a.m_day == b.m_day && a.m_week == b.m_week &&
           a.m_hour == b.m_hour && a.m_calendarDate == b.m_calendarDate;
}
}  // namespace

TEST_F(ZoneTest, ModeZeroReadsTheSystemZone)
{
    float z = 99;
    int16_t f = 99;
    DstRule a{}, b{};
    SetTimeZone(0, z, f, a, b, place, zone);
    EXPECT_EQ(z, 1.0f);
    EXPECT_EQ(f, 1);
    EXPECT_TRUE(Same(a, DstRule{1995, 3, 0, 5, 2, 0}));
    EXPECT_TRUE(Same(b, DstRule{1995, 10, 0, 5, 2, 0}));
    EXPECT_EQ(zone.m_zoneHours, 1.0f);
    EXPECT_TRUE(Same(zone.m_second, b));

    g_fake.daylightDate = {2024, 3, 0, 31, 2};  // calendar dates of one year
    SetTimeZone(0, z, f, a, b, place, zone);
    EXPECT_TRUE(Same(a, DstRule{2024, 3, 31, 0, 2, 1}));

    g_fake.standardDate.month = 0;  // no daylight saving
    g_fake.bias = 300;
    SetTimeZone(0, z, f, a, b, place, zone);
    EXPECT_EQ(z, -5.0f);
    EXPECT_EQ(f, 0);
    EXPECT_TRUE(Same(a, DefaultDstStart()));
    EXPECT_TRUE(Same(b, DefaultDstEnd()));

    g_fakeOk = false;  // no system information: the home longitude decides
    place.homeLongitude = 100 * kDeg;
    SetTimeZone(0, z, f, a, b, place, zone);
    EXPECT_EQ(z, 7.0f);
    EXPECT_EQ(f, 0);
}

TEST_F(ZoneTest, ModeOneFollowsTheObserversLongitude)
{
    struct Case { double lon; float zone; } cases[] = {
        {100, 7}, {7.4, 0}, {7.6, 1}, {-7.6, -1}, {-100, -7}, {200, -11}, {180, 12}, {-172.4, -11},
    };
    for (const auto& c : cases) {
        place.observerLongitude = c.lon * kDeg;
        place.observerLatitude = 10 * kDeg;
        float z = 99;
        int16_t f = 99;
        DstRule a{}, b{};
        SetTimeZone(1, z, f, a, b, place, zone);
        EXPECT_EQ(z, c.zone) << c.lon;
        EXPECT_EQ(f, 0);
        EXPECT_TRUE(Same(zone.m_first, DefaultDstStart()));
        EXPECT_EQ(zone.m_zoneHours, c.zone);
    }
    // Within 2 degrees of home the system's zone and rules apply.
    place.observerLongitude = place.homeLongitude + 1.0 * kDeg;
    place.observerLatitude = place.homeLatitude;
    Set(1);
    EXPECT_EQ(zone.m_zoneHours, 1.0f);
    EXPECT_EQ(zone.m_daylightSaving, 1);
    EXPECT_EQ(zone.m_first.m_month, 3);
}

TEST_F(ZoneTest, ModesTwoAndThree)
{
    float z = 5.5f;
    int16_t f = 1;
    DstRule a{2001, 9, 1, 0, 0, 1}, b{2001, 3, 0, 3, 0, 0};
    SetTimeZone(2, z, f, a, b, place, zone);
    EXPECT_EQ(zone.m_zoneHours, 5.5f);
    EXPECT_TRUE(Same(zone.m_first, DstRule{2001, 9, 1, 0, 0, 1}));
    TimeZoneRecord before = zone;
    SetTimeZone(3, z, f, a, b, place, zone);
    EXPECT_EQ(z, 1.0f);  // the variables get the system's zone
    EXPECT_EQ(a.m_month, 3);
    EXPECT_EQ(zone.m_zoneHours, before.m_zoneHours);  // the record stays
    EXPECT_TRUE(Same(zone.m_first, before.m_first));
}

TEST_F(ZoneTest, NorthernSwitchInstants)
{
    Set(0);  // zone 1, last Sunday of March to last Sunday of October, 2 h standard time
    // 2024: March 31 and October 27; instants at (hour - zone) universal time.
    struct Case { double m, d, h, mi; float offset; } cases[] = {
        {1, 15, 12, 0, 1}, {3, 31, 0, 59, 1}, {3, 31, 1, 1, 2}, {7, 1, 0, 0, 2},
        {10, 27, 0, 59, 2}, {10, 27, 1, 1, 1}, {12, 31, 23, 0, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(At(2024, c.m, c.d, c.h, c.mi), c.offset) << c.m << "-" << c.d;
    // 2023: March 26 and October 29.
    EXPECT_EQ(At(2023, 3, 26, 0, 59), 1);
    EXPECT_EQ(At(2023, 3, 26, 1, 1), 2);
    EXPECT_EQ(At(2023, 10, 29, 0, 59), 2);
    EXPECT_EQ(At(2023, 10, 29, 1, 1), 1);
}

TEST_F(ZoneTest, SouthernSwitchInstants)
{
    // Zone 10: daylight saving ends on the first Sunday of April (3 h) and
    // starts on the first Sunday of October (2 h); the earlier month first.
    // The record held the system's rules before.
    Set(0);
    float z = 10;
    int16_t f = 1;
    DstRule a{1995, 4, 0, 1, 3, 0}, b{1995, 10, 0, 1, 2, 0};
    SetTimeZone(2, z, f, a, b, place, zone);
    place.observerLatitude = -33.9 * kDeg;
    // 2024: April 7 and October 6; instants April 6 17:00 and October 5 16:00 UT.
    struct Case { double m, d, h, mi; float offset; } cases[] = {
        {1, 15, 0, 0, 11}, {4, 6, 16, 59, 11}, {4, 6, 17, 1, 10}, {7, 1, 0, 0, 10},
        {10, 5, 15, 59, 10}, {10, 5, 16, 1, 11}, {12, 25, 0, 0, 11},
    };
    for (const auto& c : cases) EXPECT_EQ(At(2024, c.m, c.d, c.h, c.mi), c.offset) << c.m << "-" << c.d;
    // Away from the Earth the home place's hemisphere counts (north here).
    place.observerOnEarth = false;
    cache.Clear();
    EXPECT_EQ(At(2024, 1, 15, 0, 0), 10);
    EXPECT_EQ(At(2024, 7, 1, 0, 0), 11);
}

TEST_F(ZoneTest, DefaultRulesRunFromAprilToOctober)
{
    float z = 0;
    int16_t f = 1;
    DstRule a = DefaultDstStart(), b = DefaultDstEnd();
    SetTimeZone(2, z, f, a, b, place, zone);
    // 2024: first Sunday of April is April 7, last Sunday of October October 27.
    EXPECT_EQ(At(2024, 4, 7, 1, 59), 0);
    EXPECT_EQ(At(2024, 4, 7, 2, 1), 1);
    EXPECT_EQ(At(2024, 10, 27, 1, 59), 1);
    EXPECT_EQ(At(2024, 10, 27, 2, 1), 0);
}

TEST_F(ZoneTest, WeekOfTheMonthNamesTheNthWeekday)
{
    struct Case { int16_t month, weekday, week; double day; } cases[] = {
        {3, 0, 1, 3}, {3, 0, 2, 10}, {3, 0, 3, 17}, {3, 0, 4, 24}, {3, 0, 5, 31},
        {11, 0, 1, 3}, {2, 4, 5, 29}, {2, 5, 5, 23}, {9, 1, 2, 9}, {9, 1, 1, 2},
    };
    for (const auto& c : cases) {
        double jd = CivilToJulianDay(2024, 5, 5, 13);
        int32_t day = int32_t(std::floor(jd));
        double fraction = jd - day;
        ResolveDstDate(DstRule{1995, c.month, c.weekday, c.week, 2, 0}, day, fraction);
        EXPECT_EQ(day + fraction, CivilToJulianDay(2024, c.month, c.day)) << c.month << "/" << c.week;
    }
    // A "second Sunday of March" rule (2 h) to the first Sunday of November.
    float z = -5;
    int16_t f = 1;
    DstRule a{1995, 3, 0, 2, 2, 0}, b{1995, 11, 0, 1, 2, 0};
    SetTimeZone(2, z, f, a, b, place, zone);
    place.observerLatitude = 40 * kDeg;
    EXPECT_EQ(At(2024, 3, 3, 12), -5);
    EXPECT_EQ(At(2024, 3, 10, 6, 59), -5);
    EXPECT_EQ(At(2024, 3, 10, 7, 1), -4);
    EXPECT_EQ(At(2024, 11, 3, 6, 59), -4);
    EXPECT_EQ(At(2024, 11, 3, 7, 1), -5);
}

TEST_F(ZoneTest, YearsBeforeTheFirstRuleAndTheYearCache)
{
    float z = 1;
    int16_t f = 1;
    DstRule a{2030, 3, 0, 5, 2, 0}, b{2030, 10, 0, 5, 3, 0};
    SetTimeZone(2, z, f, a, b, place, zone);
    EXPECT_EQ(At(2024, 7, 1, 0), 1);
    EXPECT_EQ(zone.m_daylightSaving, 2);
    EXPECT_EQ(At(2024, 8, 1, 0), 1);  // the rest of that year
    EXPECT_EQ(zone.m_daylightSaving, 2);
    EXPECT_EQ(cache.m_dstYear[0], CivilToJulianDay(2024, 1, 1));
    EXPECT_EQ(cache.m_dstYear[1], CivilToJulianDay(2024, 12, 31, 23, 59, 59.9));
    EXPECT_EQ(At(2031, 7, 1, 0), 2);
    EXPECT_EQ(zone.m_daylightSaving, 1);
    // Within the cached year the switch instants are not recomputed...
    zone.m_first.m_month = 6;
    EXPECT_EQ(At(2031, 4, 30, 0), 2);
    // ...until the time leaves it.
    EXPECT_EQ(At(2032, 4, 30, 0), 1);
    EXPECT_EQ(At(2032, 6, 30, 0), 2);
    // The same through the document's two arrays.
    double year[2] = {0, 0}, span[3] = {0, 0, 0};
    const double mid = CivilToJulianDay(2030, 8, 15);
    EXPECT_EQ(GetUtcOffsetAt(zone, year, span, place, int32_t(mid), mid - int32_t(mid)), 2);
    EXPECT_EQ(year[0], CivilToJulianDay(2030, 1, 1));
    EXPECT_GT(span[0], span[1]);
    // A zone without daylight saving ignores its rules.
    zone.m_daylightSaving = 0;
    EXPECT_EQ(At(2032, 7, 1, 0), 1);
}

TEST(Timezone, SavedZoneStartsFromTheDefaults)
{
    SavedTimeZone saved;
    EXPECT_EQ(saved.m_zoneHours, 0.0);
    EXPECT_EQ(saved.m_daylightSaving, 0);
    EXPECT_TRUE(Same(saved.m_first, DefaultDstStart()));
    TimeZoneRecord zone{3.5f, 1, {1995, 3, 0, 5, 2, 0}, {1995, 10, 0, 5, 3, 0}, true};
    saved = SaveTimeZone(zone);
    TimeZoneRecord back{};
    RestoreTimeZone(saved, back);
    EXPECT_EQ(back.m_zoneHours, 3.5f);
    EXPECT_TRUE(back.m_startFirst);
    EXPECT_TRUE(Same(back.m_second, zone.m_second));
}

TEST(Timezone, CLibraryReaderGivesAConsistentZone)
{
    SetSystemZoneReader(nullptr);
    ZonePlace place;
    TimeZoneRecord zone{};
    float z = 99;
    int16_t f = 99;
    DstRule a{}, b{};
    SetTimeZone(3, z, f, a, b, place, zone);
    EXPECT_GE(z, -12.0f);
    EXPECT_LE(z, 14.0f);
    EXPECT_TRUE(f == 0 || f == 1);
    if (f == 1) {
        EXPECT_GE(a.m_month, 1);
        EXPECT_LE(b.m_month, 12);
    }
}

// A settings file read back with the observer on the Earth: near home the zone is the one
// the preferences name (their own, or the system's when they follow it); away from home
// the observer's longitude gives it.
TEST_F(ZoneTest, ASettingsFileReopensInTheZoneOfItsPlace)
{
    g_fake = SystemZoneInfo{0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};  // the machine runs on UTC
    struct Restore {
        PreferencesRecord saved = g_Preferences;
        ~Restore() { g_Preferences = saved; }
    } restore;
    PreferencesRecord& p = g_Preferences;
    p.m_homeLonDegrees = 11, p.m_homeLonMinutes = 35, p.m_homeEast = 1;  // Munich
    p.m_homeLatDegrees = 48, p.m_homeLatMinutes = 8, p.m_homeSouth = 0;
    p.m_zoneHours = 1.0f;
    p.m_daylightSaving = 1;
    p.m_dstFirst = DstRule{1995, 3, 0, 5, 2, 0};
    p.m_dstSecond = DstRule{1995, 10, 0, 5, 3, 0};
    p.ComputeRadians();
    const struct {
        const char* what;
        int16_t follow;
        double lonDeg, latDeg;
        float zone;
        int16_t daylight;
        float winter, summer;  // offsets on 15 January and 15 July 2024
    } cases[] = {
        {"at home, the preferences' zone", 0, 11.6, 48.1, 1.0f, 1, 1.0f, 2.0f},
        {"near home, the preferences' zone", 0, 12.9, 48.6, 1.0f, 1, 1.0f, 2.0f},
        {"at home, following the system", 1, 11.6, 48.1, 0.0f, 0, 0.0f, 0.0f},
        {"far from home, by longitude", 0, 100.0, 13.7, 7.0f, 0, 7.0f, 7.0f},
        {"west of Greenwich, by longitude", 0, -74.0, 40.7, -5.0f, 0, -5.0f, -5.0f},
    };
    for (const auto& c : cases) {
        p.m_followSystemZone = c.follow;
        DocumentState a;
        a.InitNewDocument();
        a.SetPositionValue(c.lonDeg * kDeg, c.latDeg * kDeg, 0, 0);
        const double evening = CivilToJulianDay(2024, 1, 15, 21, 30);  // 22:30 in Munich
        a.m_jd = int32_t(std::floor(evening));
        a.m_dayFraction = evening - a.m_jd;
        const std::vector<uint8_t> bytes = a.SaveSettingsBytes();

        DocumentState b;
        b.InitNewDocument();
        b.m_timeZone = TimeZoneRecord{-3.0f, 0, DefaultDstStart(), DefaultDstEnd()};  // anything else
        ASSERT_TRUE(b.LoadSettingsBytes(bytes.data(), bytes.size(), "evening.nx3").Ok()) << c.what;
        EXPECT_EQ(b.m_timeZone.m_zoneHours, c.zone) << c.what;
        EXPECT_EQ(b.m_timeZone.m_daylightSaving, c.daylight) << c.what;
        EXPECT_EQ(b.m_jd, a.m_jd) << c.what;
        EXPECT_EQ(b.GetUtcOffset(), c.winter) << c.what;
        const double july = CivilToJulianDay(2024, 7, 15, 12);
        EXPECT_EQ(b.GetUtcOffsetAt(int32_t(july), july - int32_t(july)), c.summer) << c.what;
    }
}

// The system's zone gives, at every moment of the year it was read in and of the years
// after, the offset the C library gives for that moment: the summer of either hemisphere,
// the day and hour of each change (a change on "the Sunday on or after the 2nd" of a month
// too, whichever weekday the month starts on), wherever on the Earth the observer stands.
TEST(Timezone, SystemZoneOffsetsAreTheCLibrarys)
{
    SetSystemZoneReader(nullptr);
    const char* zones[] = {"America/Santiago", "Australia/Sydney", "Europe/Berlin", "America/New_York"};
    const double latitudes[] = {51.5, -33.4};  // London, Santiago
    for (const char* name : zones) {
        ZoneEnvironment tz(name);
        const std::time_t now = std::time(nullptr);
        std::vector<std::time_t> moments;
        // This year and the next seven: a month starts on each weekday in some of them.
        for (int later = 0; later < 8; ++later) {
            const std::vector<std::time_t> changes = OffsetChanges(now, later);
            ASSERT_EQ(changes.size(), 2u) << name << ", " << later << " years later";
            for (std::time_t c : changes) moments.insert(moments.end(), {c - 60, c + 60});
            moments.push_back(changes[0] - 40 * 86400L);
            moments.push_back(changes[0] + (changes[1] - changes[0]) / 2);
            moments.push_back(changes[1] + 40 * 86400L);
        }
        for (double latitude : latitudes) {
            ZonePlace place;
            place.observerLatitude = place.homeLatitude = latitude * kDeg;
            TimeZoneRecord zone{};
            DstCache cache;
            float z = 0;
            int16_t f = 0;
            DstRule a{}, b{};
            SetTimeZone(0, z, f, a, b, place, zone);
            for (std::time_t s : moments) {
                const double jd = 2440587.5 + double(s) / 86400.0;
                const int32_t day = int32_t(std::floor(jd));
                std::tm utc{};
                gmtime_r(&s, &utc);
                EXPECT_EQ(GetUtcOffsetAt(zone, cache, place, day, jd - day), GmtOffsetAt(s) / 3600.0f)
                    << name << " observer at latitude " << latitude << ", " << std::put_time(&utc, "%F %T UT");
            }
        }
    }
}
