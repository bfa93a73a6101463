// Calendar conversions and ET - UT.
#include "ephemeris/kosmil32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct Civil {
    int16_t y, mo, d, h, mi;
    double s;
};

Civil ToCivil(int32_t day, double fraction)
{
    Civil c{};
    double df;
    EXPECT_EQ(jd(day, fraction, &c.y, &c.mo, &c.d, &df, &c.h, &c.mi, &c.s), 1);
    return c;
}

double ToJd(int16_t y, int16_t mo, int16_t d, int16_t h = 0, int16_t mi = 0, double s = 0.0)
{
    int32_t day;
    double fr;
    EXPECT_EQ(dj(&day, &fr, y, mo, d, h, mi, s), 1);
    EXPECT_GE(fr, 0.0);
    EXPECT_LT(fr, 1.0);
    return day + fr;
}

bool IsLeap(int histYear)
{
    int y = histYear < 0 ? histYear + 1 : histYear;  // astronomical
    if (y < 1582) return ((y % 4) + 4) % 4 == 0;
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace

// Published Julian dates of calendar dates, both calendars and both eras.
TEST(Calendar, KnownJulianDates)
{
    struct Case {
        int16_t y, mo, d, h, mi;
        double s;
        double jdv;
    } cases[] = {
        {2000, 1, 1, 12, 0, 0.0, 2451545.0},   {2000, 1, 1, 0, 0, 0.0, 2451544.5},
        {1999, 1, 1, 0, 0, 0.0, 2451179.5},    {1987, 1, 27, 0, 0, 0.0, 2446822.5},
        {1988, 6, 19, 12, 0, 0.0, 2447332.0},  {1900, 1, 1, 0, 0, 0.0, 2415020.5},
        {1600, 1, 1, 0, 0, 0.0, 2305447.5},    {1600, 12, 31, 0, 0, 0.0, 2305812.5},
        {1582, 10, 4, 0, 0, 0.0, 2299159.5},   {1582, 10, 15, 0, 0, 0.0, 2299160.5},
        {837, 4, 10, 7, 12, 0.0, 2026871.8},   {-123, 12, 31, 0, 0, 0.0, 1676496.5},
        {-122, 1, 1, 0, 0, 0.0, 1676497.5},    {-1000, 7, 12, 12, 0, 0.0, 1356001.0},
        {-1000, 2, 29, 0, 0, 0.0, 1355866.5},  {-4713, 1, 1, 12, 0, 0.0, 0.0},
        {1957, 10, 4, 19, 26, 24.0, 2436116.31}, {333, 1, 27, 12, 0, 0.0, 1842713.0},
    };
    // The textbook's years -123, -122, -1000, -1001 are astronomical: in the
    // library's historical numbering they are one lower.
    for (Case c : cases) {
        int16_t hist = c.y;
        if (c.y < 0 && c.y != -4713) hist = static_cast<int16_t>(c.y - 1);
        EXPECT_NEAR(ToJd(hist, c.mo, c.d, c.h, c.mi, c.s), c.jdv, 1e-8) << c.y << "-" << c.mo << "-" << c.d;
        Civil back = ToCivil(static_cast<int32_t>(std::floor(c.jdv)), c.jdv - std::floor(c.jdv));
        EXPECT_EQ(back.y, hist);
        EXPECT_EQ(back.mo, c.mo);
        EXPECT_EQ(back.d, c.d);
        EXPECT_EQ(back.h, c.h);
        EXPECT_EQ(back.mi, c.mi);
    }
}

// Every day boundary of every month from 4713 BC to AD 9999 goes there and
// back, through the 1582 switch and from 1 BC to AD 1 (no year 0), and
// consecutive days are one day apart.
TEST(Calendar, RoundTripOverTheWholeRange)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    double previous = -1e9;
    for (int y = -4713; y <= 9999; ++y) {
        if (y == 0) continue;
        for (int m = 1; m <= 12; ++m) {
            int n = kDays[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0);
            for (int d : {1, n}) {
                double t = ToJd(static_cast<int16_t>(y), static_cast<int16_t>(m), static_cast<int16_t>(d), 6, 30, 15.0);
                Civil c = ToCivil(static_cast<int32_t>(std::floor(t)), t - std::floor(t));
                ASSERT_EQ(c.y, y);
                ASSERT_EQ(c.mo, m);
                ASSERT_EQ(c.d, d);
                ASSERT_EQ(c.h, 6);
                ASSERT_EQ(c.mi, 30);
                ASSERT_NEAR(c.s, 15.0, 1e-3);
                if (d == 1) {
                    if (previous > -1e8) {
                        ASSERT_NEAR(t - previous, 1.0, 1e-9) << y << "-" << m;
                    }
                } else {
                    previous = t;
                }
            }
        }
    }
    // 1 BC December 31 is followed by AD 1 January 1; the switch of 1582.
    EXPECT_NEAR(ToJd(1, 1, 1) - ToJd(-1, 12, 31), 1.0, 1e-9);
    EXPECT_NEAR(ToJd(1582, 10, 15) - ToJd(1582, 10, 4), 1.0, 1e-9);
    EXPECT_EQ(ToCivil(1721423, 0.5).y, 1);   // AD 1 January 1
    EXPECT_EQ(ToCivil(1721422, 0.5).y, -1);  // 1 BC December 31
}

// Units out of range are carried: month 13, day 0, day past the month's end,
// hour 24; negative fractions in jd.
TEST(Calendar, CarriesOutOfRangeUnits)
{
    EXPECT_NEAR(ToJd(1999, 13, 1), ToJd(2000, 1, 1), 1e-9);
    EXPECT_NEAR(ToJd(2000, 3, 0), ToJd(2000, 2, 29), 1e-9);
    EXPECT_NEAR(ToJd(2001, 3, 0), ToJd(2001, 2, 28), 1e-9);
    EXPECT_NEAR(ToJd(2021, 4, 31), ToJd(2021, 5, 1), 1e-9);
    EXPECT_NEAR(ToJd(2021, 12, 31, 24, 0, 0), ToJd(2022, 1, 1), 1e-9);
    EXPECT_NEAR(ToJd(-1, 13, 0), ToJd(-1, 12, 31), 1e-9);
    EXPECT_NEAR(ToJd(-1, 13, 1), ToJd(1, 1, 1), 1e-9);
    EXPECT_NEAR(ToJd(2000, 0, 1), ToJd(1999, 12, 1), 1e-9);
    // Last day of a month as "day 0 of the next".
    Civil c = ToCivil(static_cast<int32_t>(ToJd(1900, 3, 0)), 0.5);
    EXPECT_EQ(c.d, 28);
    c = ToCivil(static_cast<int32_t>(ToJd(2000, 3, 0)), 0.5);
    EXPECT_EQ(c.d, 29);
    // jd with a fraction outside [0, 1): 2000-01-01 0h seen from the day before.
    c = ToCivil(2451543, 1.5);
    EXPECT_EQ(c.y, 2000);
    EXPECT_EQ(c.mo, 1);
    EXPECT_EQ(c.d, 1);
    EXPECT_EQ(c.h, 0);
    c = ToCivil(2451545, -0.75);  // 1999-12-31 18h
    EXPECT_EQ(c.y, 1999);
    EXPECT_EQ(c.d, 31);
    EXPECT_EQ(c.h, 18);
    // The year of Julian day 0.
    int16_t y;
    ASSERT_EQ(jd(0.0, 0, &y, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(y, -4713);
}

TEST(Calendar, RefusesWhatCannotBeConverted)
{
    int32_t day = 5;
    double fr = 0.5;
    EXPECT_EQ(dj(&day, &fr, 0, 1, 1, 0, 0, 0.0), 0);  // there is no year 0
    EXPECT_EQ(day, -1);
    EXPECT_EQ(fr, -1.0);
    EXPECT_EQ(dj(&day, &fr, 2000, 1, 1, 0, 0, std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_LT(day, 0);
    // Before the start of the day count the day number is negative.
    ASSERT_EQ(dj(&day, &fr, -4714, 6, 1, 0, 0, 0.0), 1);
    EXPECT_LT(day, 0);
    int16_t y = 7, mo = 7, d = 7, h = 7, mi = 7;
    double df = 7, s = 7;
    EXPECT_EQ(jd(2451545, std::numeric_limits<double>::infinity(), &y, &mo, &d, &df, &h, &mi, &s), 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(mo, 0);
    EXPECT_EQ(jd(2147483647, 0.0, &y, &mo, &d, &df, &h, &mi, &s), 0);  // the year does not fit
}

TEST(Calendar, AdjustJdAndRounding)
{
    struct Case {
        int32_t day;
        double fr;
        int32_t wantDay;
        double wantFr;
    } cases[] = {{100, 0.25, 100, 0.25}, {100, 1.25, 101, 0.25}, {100, -0.25, 99, 0.75},
                 {100, -3.0, 97, 0.0},   {100, 1e-17 - 1e-17, 100, 0.0}, {0, -1e-18, 0, 0.0}};
    for (const Case& c : cases) {
        int32_t d = c.day;
        double f = c.fr;
        adjust_JD(&d, &f);
        EXPECT_EQ(d, c.wantDay) << c.fr;
        EXPECT_NEAR(f, c.wantFr, 1e-15);
        EXPECT_GE(f, 0.0);
        EXPECT_LT(f, 1.0);
    }
    int32_t d = 7;
    double f = std::numeric_limits<double>::quiet_NaN();
    adjust_JD(&d, &f);
    EXPECT_EQ(d, 7);
    EXPECT_EQ(round_double(2.5), 3.0);
    EXPECT_EQ(round_double(-2.5), -3.0);
    EXPECT_EQ(round_double(1234.4999), 1234.0);
}

// ET - UT against the published values (seconds), one tolerance per row.
TEST(EtMinusUt, PublishedValues)
{
    struct Case {
        double year;
        double dt;
        double tol;
    } cases[] = {
        {-1000.0, 25400.0, 600.0},  // long-term record, its own uncertainty is hours
        {0.0, 10580.0, 300.0},      {1000.0, 1570.0, 60.0},  {1600.0, 120.0, 5.0},
        {1650.0, 46.0, 1.0},        {1700.0, 7.0, 1.0},      {1750.0, 12.0, 1.0},
        {1800.0, 13.1, 1.0},        {1850.0, 6.8, 1.0},      {1900.0, -2.8, 1.0},
        {1950.0, 29.1, 1.0},        {1980.0, 50.5, 1.0},     {2000.0, 63.83, 0.1},
        {2010.0, 66.07, 0.1},       {2020.0, 69.36, 0.1},    {2024.0, 69.2, 0.2},
    };
    for (const Case& c : cases) {
        int32_t day;
        double fr;
        ASSERT_EQ(dj(&day, &fr, static_cast<int16_t>(c.year <= 0 ? c.year - 1 : c.year), 1, 1), 1);
        EXPECT_NEAR(ET_UT(day, fr), c.dt, c.tol) << c.year;
    }
    EXPECT_EQ(ET_UT(2451545, std::numeric_limits<double>::quiet_NaN()), 0.0);
}

// Defined and continuous everywhere: no jump between neighbouring days, in
// particular at the joins of the record, the table and the extrapolations.
TEST(EtMinusUt, ContinuousOverTheWholeRange)
{
    double previous = ET_UT(-10, 0.0);
    for (int32_t day = -9; day <= 5740000; ++day) {
        double v = ET_UT(day, 0.0);
        ASSERT_TRUE(std::isfinite(v)) << day;
        ASSERT_LT(std::fabs(v - previous), 1.0) << day;  // the steepest slope is far below a second a day
        previous = v;
    }
    // Beyond the last yearly value it rises smoothly towards the parabola.
    int32_t d2030, d2100;
    double f;
    dj(&d2030, &f, 2030, 1, 1);
    dj(&d2100, &f, 2100, 1, 1);
    EXPECT_GT(ET_UT(d2030, 0.5), 69.0);
    EXPECT_LT(ET_UT(d2030, 0.5), 80.0);
    EXPECT_GT(ET_UT(d2100, 0.5), ET_UT(d2030, 0.5));
}
