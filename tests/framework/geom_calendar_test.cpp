/*
 * Checks calendar conversion, orbit geometry and body lookups. Dates go to Julian day numbers and
 * back, either directly in civil time or as an ET pair of whole day and fraction, with the Julian
 * calendar up to 4 October 1582, the Gregorian from the 15th, and no year 0. Later tests cover
 * light-time correction, conic elements and orbit axes from position and velocity, and lookups of
 * central and surface bodies. One of those lookups depends on a callback held between calls, so
 * its test installs the callback and removes it again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "framework/calendar.h"
#include "framework/geomephem.h"

TEST(GeomCalendar, JulianDayTable)
{
    // Day numbers begin at noon, so a midnight ends in .5. Comparisons are exact in both
    // directions, which these half-day values allow.
    struct Case { double y, m, d, h; double jd; } cases[] = {
        {2000, 1, 1, 12, 2451545.0},
        {1582, 10, 15, 0, 2299160.5},  // first Gregorian day
        {1582, 10, 4, 0, 2299159.5},   // last Julian day
        {1582, 3, 20, 0, 2299159.5 - 198},
        {1, 1, 1, 0, 1721423.5},
        {-1, 12, 31, 0, 1721422.5},    // 1 BC
        {-4713, 1, 1, 12, 0.0},        // 4713 BC
        {1500, 2, 29, 0, 2268991.5},   // a Julian leap day
        {1500, 3, 1, 0, 2268992.5},
        {1900, 3, 1, 0, 2415079.5},
        {2024, 2, 29, 0, 2460369.5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CivilToJulianDay(c.y, c.m, c.d, c.h), c.jd) << c.y << "-" << c.m << "-" << c.d;
        double y, m, d, h, mi, s;
        // The inverse takes a whole day and a fraction: 2299160.5 goes in as 2299160 and 0.5.
        int32_t day = int32_t(std::floor(c.jd));
        JulianDayToCivil(day, c.jd - day, y, m, d, h, mi, s);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(h, c.h);
    }
    // A year 0 counts as year 1.
    EXPECT_EQ(CivilToJulianDay(0, 1, 1), 1721423.5);
}

TEST(GeomCalendar, EphemerisTimePairs)
{
    int32_t day;
    double fraction;
    double jd = DateToJulianDay(day, fraction, 2000, 1, 1, 12, 0, 0);
    EXPECT_EQ(day, 2451545);
    // Noon UT is day 2451545 exactly, so what is left in the fraction is ET minus UT, turned from
    // seconds into days. The return value is the sum of the pair.
    EXPECT_DOUBLE_EQ(fraction, GeomEtMinusUt(2451545, 0.0) / 86400.0);
    EXPECT_DOUBLE_EQ(jd, 2451545 + fraction);

    // The first Gregorian midnight is a hard case: a small error on taking ET minus UT off again
    // could show the evening of 4 October.
    DateToJulianDay(day, fraction, 1582, 10, 15, 0, 0, 0);
    double y, m, d, h, mi, s;
    JulianDayToDate(day, fraction, y, m, d, h, mi, s);
    EXPECT_EQ(y, 1582);
    EXPECT_EQ(m, 10);
    EXPECT_EQ(d, 15);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(mi, 0);
    EXPECT_NEAR(s, 0, 1e-4);

    // Round trips to well under a millisecond across the eras.
    for (double year : {-3000.0, -1.0, 1.0, 1066.0, 1582.0, 1957.0, 2031.0, 2400.0}) {
        // Seconds of 21.25 keep well away from a minute boundary, so the drift allowed below
        // cannot change the minute or the hour.
        DateToJulianDay(day, fraction, year, 7, 19, 17, 43, 21.25);
        JulianDayToDate(day, fraction, y, m, d, h, mi, s);
        EXPECT_EQ(y, year);
        EXPECT_EQ(m, 7);
        EXPECT_EQ(d, 19);
        EXPECT_EQ(h, 17);
        EXPECT_EQ(mi, 43);
        // ET - UT is taken at the UT instant one way and at the ET instant the
        // other, so its drift over that interval remains.
        EXPECT_NEAR(s, 21.25, 0.1) << year;
    }
}

TEST(GeomCalendar, OutOfRangePartsCountOnLinearly)
{
    // No part is clamped or refused. Day 0 of March is 29 February in a leap year, hour 25 is one
    // hour into the next day, and minus 30 minutes steps back across midnight.
    EXPECT_EQ(CivilToJulianDay(2024, 1, 32), CivilToJulianDay(2024, 2, 1));
    EXPECT_EQ(CivilToJulianDay(2024, 3, 0), CivilToJulianDay(2024, 2, 29));
    EXPECT_EQ(CivilToJulianDay(2024, 5, 10, 25), CivilToJulianDay(2024, 5, 11, 1));
    EXPECT_EQ(CivilToJulianDay(2024, 5, 10, 0, -30), CivilToJulianDay(2024, 5, 9, 23, 30));
    EXPECT_EQ(CivilToJulianDay(2024, 5, 10.5), CivilToJulianDay(2024, 5, 10, 12));
}

TEST(GeomCalendar, SecondsNearAFullMinuteCarryIntoTheDate)
{
    struct Case { double y, m, d; double ey, em, ed; } cases[] = {
        {2023, 12, 31, 2024, 1, 1},
        {2024, 2, 28, 2024, 2, 29},
        {1582, 10, 4, 1582, 10, 15},
        {-1, 12, 31, 1, 1, 1},
    };
    for (const auto& c : cases) {
        // The time is 20 microseconds short of midnight, while a double near 2.46 million days has
        // steps of about 40 microseconds. The seconds must come back as 0, not 60, and the carry
        // must run on through month and year, over the October 1582 gap and from year -1 to year
        // 1.
        double jd = CivilToJulianDay(c.y, c.m, c.d, 23, 59, 60.0 - 0.00002);
        int32_t day = int32_t(std::floor(jd));
        double y, m, d, h, mi, s;
        JulianDayToCivil(day, jd - day, y, m, d, h, mi, s);
        EXPECT_EQ(y, c.ey);
        EXPECT_EQ(m, c.em);
        EXPECT_EQ(d, c.ed);
        EXPECT_EQ(h, 0);
        EXPECT_EQ(mi, 0);
        EXPECT_EQ(s, 0);
    }
    // Within the hour the carry stops at the hour.
    double jd = CivilToJulianDay(2024, 6, 1, 10, 59, 59.99999);
    int32_t day = int32_t(std::floor(jd));
    double y, m, d, h, mi, s;
    JulianDayToCivil(day, jd - day, y, m, d, h, mi, s);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(h, 11);
    EXPECT_EQ(mi, 0);
    // A negative fraction borrows a day.
    JulianDayToCivil(2451545, -0.75, y, m, d, h, mi, s);
    EXPECT_EQ(y, 1999);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(d, 31);
    EXPECT_EQ(h, 18);
}

TEST(GeomCalendar, MonthLengthsFollowTheCalendarInForce)
{
    // Century years are leap years before the change, as in 1300 and 1500, but 1900 is not.
    // Negative years shift by one for the rule, so -1 and -5 count as 0 and -4 and are leap, while
    // -2 is not. October 1582 stays out because its length and its day count differ.
    struct Case { int y, m, days; } cases[] = {
        {1900, 2, 28}, {2000, 2, 29}, {2024, 2, 29}, {2023, 4, 30}, {2023, 2, 28},
        {1500, 2, 29}, {1300, 2, 29}, {1582, 2, 28}, {1600, 2, 29}, {-1, 2, 29},
        {-5, 2, 29}, {-2, 2, 28}, {4, 2, 29}, {1583, 10, 31}, {2023, 12, 31}, {1582, 9, 30},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DaysInMonth(c.y, c.m), c.days) << c.y << "-" << c.m;
        // The month length matches the day numbers of the calendar.
        double next = c.m == 12 ? CivilToJulianDay(c.y == -1 ? 1 : c.y + 1, 1, 1) : CivilToJulianDay(c.y, c.m + 1, 1);
        EXPECT_EQ(next - CivilToJulianDay(c.y, c.m, 1), c.days) << c.y << "-" << c.m;
    }
    // October 1582 ends on the 31st but has 21 days: the 4th is followed by the 15th.
    EXPECT_EQ(DaysInMonth(1582, 10), 31);
    EXPECT_EQ(CivilToJulianDay(1582, 11, 1) - CivilToJulianDay(1582, 10, 1), 21);
    EXPECT_EQ(CivilToJulianDay(1582, 10, 15) - CivilToJulianDay(1582, 10, 4), 1);
}

TEST(GeomCalendar, Weekdays)
{
    // Weekdays run from 0 for Sunday to 6 for Saturday and change at a fraction of 0.5, which is
    // midnight.
    EXPECT_EQ(WeekdayOfJD(2451544, 0.5), 6);  // 2000-01-01, Saturday
    EXPECT_EQ(WeekdayOfJD(2451545, 0.0), 6);  // noon of that day
    EXPECT_EQ(WeekdayOfJD(2451545, 0.49), 6);
    EXPECT_EQ(WeekdayOfJD(2451545, 0.5), 0);  // Sunday begins at midnight
    EXPECT_EQ(WeekdayOfJD(2299160, 0.5), 5);  // 1582-10-15, Friday
    EXPECT_EQ(WeekdayOfJD(2299159, 0.5), 4);  // 1582-10-04, Thursday
    EXPECT_EQ(CalendarYearOfJD(2451544.5), 2000);
    // A ten-thousandth of a day is about 9 seconds, enough to fall back into the old year.
    EXPECT_EQ(CalendarYearOfJD(2451544.4999), 1999);
    EXPECT_EQ(CalendarYearOfJD(1721422.5), -1);
}

TEST(GeomCalendar, LightTimeAndUnitVectors)
{
    // The position moves back along the velocity by the light time, at 0.0057755 days per unit of
    // distance. A distance of 200 would give about 1.155 days, but the expected shift shows a cap
    // of 0.5.
    double p[3] = {200, 0, 0}, v[3] = {0, 1, 2};
    ApplyLightTime(p, v);
    EXPECT_EQ(p[1], -0.5);
    EXPECT_EQ(p[2], -1.0);
    double q[3] = {0, 3, 4};
    ApplyLightTime(q, v);
    // The distance is 5, below the cap, so the delay is about 0.0289 days.
    EXPECT_DOUBLE_EQ(q[1], 3 - 5 * 0.005775518329750644);

    double u[3];
    EXPECT_EQ(UnitVectorN(q, u, 0), 0.0);
    // A tiny vector is still normalised rather than taken for zero.
    const double z[3] = {0, 0, 1e-16};
    EXPECT_EQ(UnitVectorN(z, u, 3), 1e-16);
    EXPECT_EQ(u[0], 0);
    EXPECT_EQ(u[2], 1);
    const double w[3] = {0, 3, 4};
    EXPECT_EQ(UnitVectorN(w, u, 3), 5);
    EXPECT_DOUBLE_EQ(u[1], 0.6);
}

TEST(GeomCalendar, ConicsOfStateVectors)
{
    const double r[3] = {1, 0, 0};
    // With unit gravity and radius and a velocity at right angles to the position, p is v squared
    // and e is |v squared - 1|: a speed of 1.2 gives 1.44 and 0.44. The cases cover a circle,
    // ellipses, a parabola and a hyperbola.
    struct Case { double v; double p, e; } cases[] = {
        {1.0, 1.0, 0.0},
        {1.2, 1.44, 0.44},
        {std::sqrt(2.0), 2.0, 1.0},
        {2.0, 4.0, 3.0},
        {0.8, 0.64, 0.36},
    };
    for (const auto& c : cases) {
        const double v[3] = {0, c.v, 0};
        double p, e;
        ConicFromState(1.0, r, v, p, e);
        EXPECT_NEAR(p, c.p, 1e-12) << c.v;
        EXPECT_NEAR(e, c.e, 1e-7) << c.v;
        double P[3], Q[3], W[3];
        OrbitAxesFromState(1.0, r, v, P, Q, W);
        EXPECT_NEAR(W[2], 1, 1e-12);
        // Periapsis along +x, or the apoapsis side for the slow orbit.
        EXPECT_NEAR(P[0], c.v < 1.0 ? -1 : 1, 1e-12) << c.v;
        EXPECT_NEAR(Q[1], c.v < 1.0 ? -1 : 1, 1e-12) << c.v;
    }
    // Inclined circular orbit: P is the position direction, Q along the motion.
    const double r2[3] = {0, 2, 0}, v2[3] = {0, 0, std::sqrt(0.5)};
    double P[3], Q[3], W[3];
    OrbitAxesFromState(1.0, r2, v2, P, Q, W);
    EXPECT_NEAR(P[1], 1, 1e-12);
    EXPECT_NEAR(Q[2], 1, 1e-12);
    EXPECT_NEAR(W[0], 1, 1e-12);
}

namespace {
// Stands in for the spacecraft layer: it writes the reference body through its arguments and
// reports success with 1.
int FakeReference(int32_t& type, int32_t& index)
{
    type = 6;
    index = 3;
    return 1;
}
}  // namespace

TEST(GeomCalendar, CentralBodies)
{
    struct Case { int32_t type, index; int ok; int32_t ct, ci; } cases[] = {
        {6, 9, 1, 6, 2},    // Moon -> Earth
        {6, 10, 0, 6, 10},  // Sun: none
        {6, 0, 1, 6, 10},
        {6, 8, 1, 6, 10},
        {6, 11, 1, 6, 3},   // Phobos -> Mars
        {6, 13, 1, 6, 4},   // Io -> Jupiter
        {6, 34, 1, 6, 5},   // Titan -> Saturn
        {6, 43, 1, 6, 7},   // Triton -> Neptune
        {6, 45, 1, 6, 8},   // Charon -> Pluto
        {6, 46, 0, 6, 46},
        {3, 17, 1, 6, 10},
        {4, 1, 1, 6, 10},
        {2, 5, 0, 2, 5},
        {7, 0, 0, 7, 0},    // no spacecraft layer
    };
    for (const auto& c : cases) {
        // The call overwrites its arguments with the central body, so each case works on copies. A
        // return of 0 must leave them as they were.
        int32_t t = c.type, i = c.index;
        EXPECT_EQ(GetCentralBody(t, i), c.ok) << c.type << "/" << c.index;
        EXPECT_EQ(t, c.ct) << c.type << "/" << c.index;
        EXPECT_EQ(i, c.ci) << c.type << "/" << c.index;
    }
    SetSpacecraftReferenceSource(FakeReference);
    int32_t t = 7, i = 0;
    EXPECT_EQ(GetCentralBody(t, i), 1);
    EXPECT_EQ(t, 6);
    EXPECT_EQ(i, 3);
    // The callback outlives this test, so it is removed to keep later lookups from finding it.
    SetSpacecraftReferenceSource(nullptr);

    // The distance limit depends on the body and is strict for body 2: 29.9 is accepted and 30
    // gives -1. A body without a surface entry, or another type, gives -1 even when close.
    EXPECT_EQ(GetSurfaceBody(6, 2, 29.9), 2);
    EXPECT_EQ(GetSurfaceBody(6, 2, 30), -1);
    EXPECT_EQ(GetSurfaceBody(6, 3, 9), 3);
    EXPECT_EQ(GetSurfaceBody(6, 5, 1), -1);
    EXPECT_EQ(GetSurfaceBody(6, 5, 0.5), 5);
    EXPECT_EQ(GetSurfaceBody(6, 9, 0.1), -1);
    EXPECT_EQ(GetSurfaceBody(1, 2, 0.1), -1);
    EXPECT_EQ(IsEarth(6, 2), 1);
    EXPECT_EQ(IsEarth(6, 3), 0);
    EXPECT_EQ(IsSolarSystemBody(6), 1);
    EXPECT_EQ(IsSolarSystemBody(2), 0);
}
