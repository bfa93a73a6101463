// The ephemeris table: rows against the library's own positions, the orbit events
// against published dates, the closest approach and a comet's orbit points.
#include "reports/ephemerides/ephemtable.h"
#include "document/usercatalogue.h"
#include "ephemeris/kosmil32_integr.h"
#include "framework/codes.h"
#include "sky/asteroids.h"
#include "sky/comets.h"
#include "sky/smallbody_file.h"
#include "tests/support/user_orbits.h"
#include <erfa.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kDeg = 57.29577951308238;

// 0h of a calendar date as day number and fraction.
void Midnight(int year, int month, int day, int32_t* jdDay, double* fraction)
{
    ASSERT_EQ(dj(jdDay, fraction, int16_t(year), int16_t(month), int16_t(day), 0, 0, 0.0), 1);
}

double JulianDate(int year, int month, int day, double hours)
{
    int32_t d;
    double f;
    dj(&d, &f, int16_t(year), int16_t(month), int16_t(day), 0, 0, 0.0);
    return d + f + hours / 24;
}

EphemerisSubject Body(int index)
{
    EphemerisSubject s;
    s.objectType = OBJ_BODY;
    s.objectIndex = index;
    s.source = EphemerisSource::Body;
    return s;
}

struct Recorder : EphemerisTableListener {
    std::vector<int> rows, events, progressJ, percent;
    void RowAdded(int index) override { rows.push_back(index); }
    void EventAdded(int group) override { events.push_back(group); }
    void Progress(int j, int p) override
    {
        progressJ.push_back(j);
        percent.push_back(p);
    }
};

TEST(EphemerisTable, PlanetRowsAreTheLibrarysGeocentricPlacesWithVelocitiesRelativeToTheEarth)
{
    int32_t start;
    double fraction;
    Midnight(2020, 10, 1, &start, &fraction);
    EphemerisTable table;
    Recorder rec;
    table.Compute(Body(3), start, fraction, 10, &rec);
    ASSERT_EQ(table.Rows().size(), 10u);
    EXPECT_EQ(rec.rows, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Priming rows -2 and -1 show 0; the last row exactly 100.
    EXPECT_EQ(rec.progressJ.front(), -2);
    EXPECT_EQ(rec.percent[0], 0);
    EXPECT_EQ(rec.percent[1], 0);
    EXPECT_EQ(rec.percent.back(), 100);
    for (size_t i = 0; i < table.Rows().size(); ++i) {
        const EphemerisRow& row = table.Rows()[i];
        double mars[3], marsV[3], earth[3], earthV[3];
        ASSERT_EQ(PlanetEphemeris(start, fraction + i, 4, 2, mars, marsV), 1);
        ASSERT_EQ(PlanetEphemeris(start, fraction + i, 3, 2, earth, earthV), 1);
        // The row is where Mars was when its light left (light time below 3 minutes).
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(row.body.geocentric[k], mars[k] - earth[k], 2e-4) << i;
            EXPECT_NEAR(row.body.velocity[k], marsV[k] - earthV[k], 1e-6) << i;
            EXPECT_NEAR(row.sunGeocentric[k], -earth[k], 1e-9) << i;
        }
        EXPECT_NEAR(row.body.distance, std::sqrt((mars[0] - earth[0]) * (mars[0] - earth[0]) +
                                                 (mars[1] - earth[1]) * (mars[1] - earth[1]) +
                                                 (mars[2] - earth[2]) * (mars[2] - earth[2])),
                    2e-4);
        EXPECT_GT(double(row.moonIlluminated), 0.0);
        EXPECT_LE(double(row.moonIlluminated), 1.0);
        EXPECT_TRUE(std::isfinite(row.tilt));
    }
    // Mars near opposition: west of the Sun before it, so the side is +1 ("W") ...
    EXPECT_EQ(EphemerisTable::ElongationSide(table.Rows()[0]), 1);
    // ... and a second computation starts afresh.
    table.Compute(Body(3), start, fraction, 30);
    EXPECT_EQ(table.Rows().size(), 30u);
}

struct EventCase {
    const char* what;
    int index, year, month, day, days;
    int group;
    double expected;    // Julian date of the event (published, UT; the difference to TT is far below the tolerance)
    double tolerance;   // days
    double value;       // sign of the value, or the value itself when `exact`
    bool exact;
    double valueTolerance;
};

TEST(EphemerisTable, EventsFallOnTheirPublishedDates)
{
    const EventCase cases[] = {
        // Venus: greatest eastern elongation 2020-03-24 22h UT (46.1 degrees), inferior
        // conjunction 2020-06-03 17.7h UT.
        {"Venus greatest elongation", 1, 2020, 3, 10, 90, 2, JulianDate(2020, 3, 24, 22), 0.3, -46.1, true, 0.2},
        {"Venus inferior conjunction", 1, 2020, 3, 10, 90, 1, JulianDate(2020, 6, 3, 17.7), 0.7, -1, false, 0},
        // The Moon, January 2024: new 11th 11:57, first quarter 18th 03:53, full 25th
        // 17:54, last quarter 4 February 23:18 UT... the second quarter lies outside.
        {"Moon new", 9, 2024, 1, 5, 30, 1, JulianDate(2024, 1, 11, 11.95), 0.5, 1, false, 0},
        {"Moon full", 9, 2024, 1, 5, 30, 1, JulianDate(2024, 1, 25, 17.9), 0.5, -1, false, 0},
        {"Moon first quarter", 9, 2024, 1, 5, 30, 2, JulianDate(2024, 1, 18, 3.9), 0.3, -1, false, 0},
        {"Moon last quarter", 9, 2024, 1, 5, 30, 2, JulianDate(2024, 2, 2, 23.3), 0.3, 1, false, 0},
        // Mars: opposition 2020-10-13 23h UT.
        {"Mars opposition", 3, 2020, 9, 20, 30, 1, JulianDate(2020, 10, 13, 23), 0.5, -1, false, 0},
        // Jupiter: conjunction with the Sun 2021-01-29 01h UT.
        {"Jupiter conjunction", 4, 2021, 1, 10, 30, 1, JulianDate(2021, 1, 29, 1), 0.5, 1, false, 0},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t start;
        double fraction;
        Midnight(c.year, c.month, c.day, &start, &fraction);
        EphemerisTable table;
        table.Compute(Body(c.index), start, fraction, c.days);
        const auto& events = table.Events(c.group);
        const OrbitEvent* best = nullptr;
        for (const OrbitEvent& e : events)
            if (!best || std::fabs(start + fraction + e.offset - c.expected) <
                             std::fabs(start + fraction + best->offset - c.expected))
                best = &e;
        ASSERT_NE(best, nullptr);
        EXPECT_NEAR(start + fraction + best->offset, c.expected, c.tolerance);
        if (c.exact)
            EXPECT_NEAR(best->value, c.value, c.valueTolerance);
        else
            EXPECT_EQ(best->value > 0 ? 1 : -1, int(c.value));
    }
}

TEST(EphemerisTable, WhichBodiesGetWhichEvents)
{
    int32_t start;
    double fraction;
    Midnight(2024, 1, 5, &start, &fraction);
    EphemerisTable table;
    // The Moon: new and full moon, and two quadratures (18 January and 2 February): the
    // last quarter of 4 January, between the priming row -1 and row 0, lies before the
    // period and is not listed.
    table.Compute(Body(9), start, fraction, 30);
    EXPECT_EQ(table.Events(1).size(), 2u);
    EXPECT_EQ(table.Events(2).size(), 2u);
    EXPECT_EQ(table.Events(3).size(), 1u);
    // The Sun: only the closest approach (early January: the perihelion).
    table.Compute(Body(10), start, fraction, 30);
    EXPECT_TRUE(table.Events(1).empty());
    EXPECT_TRUE(table.Events(2).empty());
    ASSERT_EQ(table.Events(3).size(), 1u);
    EXPECT_NEAR(table.Events(3)[0].value, 0.98330, 1e-4);
    EXPECT_NEAR(start + fraction + table.Events(3)[0].offset, JulianDate(2024, 1, 3, 1), 3.0);
}

TEST(EphemerisTable, TheClosestApproachIsTheNearestPointOfThePeriodOnItsOwnDay)
{
    // The reference: the distance of Mars from the Earth from ERFA's planetary theory and
    // the Earth's ephemeris, its minimum by golden-section search. Mars came nearest on
    // 2020 October 6 (0.4149 a.u.) and comes nearest on 2027 February 20 (0.678 a.u.).
    auto distance = [](double jdTT) {
        double pvh[2][3], pvb[2][3], mars[2][3];
        eraEpv00(2400000.5, jdTT - 2400000.5, pvh, pvb);
        eraPlan94(2400000.5, jdTT - 2400000.5, 4, mars);
        double d[3];
        for (int i = 0; i < 3; ++i) d[i] = mars[0][i] - pvh[0][i];
        return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    };
    auto nearest = [&](double from, double to) {
        double lo = from, hi = to;
        for (int k = 0; k < 80; ++k) {
            const double m1 = lo + (hi - lo) * 0.382, m2 = lo + (hi - lo) * 0.618;
            if (distance(m1) < distance(m2)) hi = m2;
            else lo = m1;
        }
        return (lo + hi) / 2;
    };
    struct Case {
        const char* what;
        int year, month, day, days;
        double expected;  // the instant of the closest approach within the period (TT)
    };
    const double t2020 = nearest(JulianDate(2020, 9, 20, 0), JulianDate(2020, 10, 20, 0));
    const double t2027 = nearest(JulianDate(2027, 1, 1, 0), JulianDate(2027, 4, 1, 0));
    const Case cases[] = {
        {"2020, minimum inside", 2020, 9, 20, 30, t2020},
        {"2027, minimum inside", 2027, 1, 1, 90, t2027},
        {"2027, a year", 2027, 1, 1, 365, t2027},
        // Receding all along: the first day of the period is the nearest, not a day
        // before it.
        {"2020, receding", 2020, 11, 1, 10, JulianDate(2020, 11, 1, 0)},
        // Approaching all along: the last day.
        {"2027, approaching", 2027, 1, 1, 10, JulianDate(2027, 1, 10, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t start;
        double fraction;
        Midnight(c.year, c.month, c.day, &start, &fraction);
        EphemerisTable table;
        table.Compute(Body(3), start, fraction, c.days);
        ASSERT_EQ(table.Events(3).size(), 1u);
        const OrbitEvent e = table.Events(3)[0];
        const double at = start + fraction + e.offset;
        // Within the period, at the nearest instant (to the hour: the rows are a day apart).
        EXPECT_GE(e.offset, 0.0f);
        EXPECT_LE(e.offset, float(c.days - 1));
        EXPECT_NEAR(at, c.expected, 1.0 / 24);
        // The distance printed (to 4 decimals) is the distance at that instant.
        EXPECT_NEAR(e.value, distance(c.expected), 5e-5);
        // The list's date is the calendar day of that instant.
        int16_t y = 0, m = 0, d = 0, ry = 0, rm = 0, rd = 0;
        jd(start, fraction + e.offset, &y, &m, &d, nullptr, nullptr, nullptr, nullptr);
        const int32_t day = int32_t(std::floor(c.expected));
        jd(day, c.expected - day, &ry, &rm, &rd, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(y * 10000 + m * 100 + d, ry * 10000 + rm * 100 + rd);
    }
}

// The body seen from the centre of the Earth (a.u., J2000 equator) from ERFA: the Moon's
// theory, or the planet's with its light time; and the Sun's direction.
void GeocentricFromErfa(int body, double jdTT, double g[3], double sun[3])
{
    double pvh[2][3], pvb[2][3];
    eraEpv00(2400000.5, jdTT - 2400000.5, pvh, pvb);
    for (int i = 0; i < 3; ++i)
        sun[i] = -pvh[0][i];
    if (body == 9) {
        double m[2][3];
        eraMoon98(2400000.5, jdTT - 2400000.5, m);
        for (int i = 0; i < 3; ++i)
            g[i] = m[0][i];
        return;
    }
    double tau = 0;
    for (int pass = 0; pass < 3; ++pass) {
        double p[2][3];
        eraPlan94(2400000.5, jdTT - 2400000.5 - tau, body + 1, p);
        for (int i = 0; i < 3; ++i)
            g[i] = p[0][i] - pvh[0][i];
        tau = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]) / 173.1446326846693;
    }
}

double ErfaElongation(int body, double jdTT)
{
    double g[3], sun[3];
    GeocentricFromErfa(body, jdTT, g, sun);
    return eraSepp(g, sun);
}

double ErfaDistance(int body, double jdTT)
{
    double g[3], sun[3];
    GeocentricFromErfa(body, jdTT, g, sun);
    return std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
}

// The instants (TT) from `from` to `to` when the elongation passes a minimum or a maximum,
// and when it crosses 90 degrees: hourly samples, then bisection.
struct ElongationEvents {
    std::vector<double> minima, maxima, quadratures;
};
ElongationEvents ErfaElongationEvents(int body, double from, double to)
{
    ElongationEvents out;
    const double h = 1.0 / 24, eps = 1e-3;
    auto rate = [&](double t) { return ErfaElongation(body, t + eps) - ErfaElongation(body, t - eps); };
    auto bisect = [](auto f, double lo, double hi) {
        const bool up = f(lo) < 0;
        for (int k = 0; k < 40; ++k) {
            const double mid = (lo + hi) / 2;
            if ((f(mid) < 0) == up)
                lo = mid;
            else
                hi = mid;
        }
        return (lo + hi) / 2;
    };
    auto offQuarter = [&](double t) { return ErfaElongation(body, t) - M_PI / 2; };
    for (double t = from; t < to; t += h) {
        const double r0 = rate(t), r1 = rate(t + h);
        if (r0 < 0 && r1 >= 0)
            out.minima.push_back(bisect(rate, t, t + h));
        if (r0 > 0 && r1 <= 0)
            out.maxima.push_back(bisect(rate, t, t + h));
        if ((offQuarter(t) < 0) != (offQuarter(t + h) < 0))
            out.quadratures.push_back(bisect(offQuarter, t, t + h));
    }
    return out;
}

// Every event the table lists lies within the period (from its first row to its last)
// at the instant the elongation really turns or crosses 90 degrees, dated on that day,
// and none of the period is missing: not the last quarter, full moon, opposition or
// greatest elongation that happened a day before the start, nor the closest approach
// that fell between the priming row and the first.
TEST(EphemerisTable, EveryEventLiesWithinThePeriodAtItsInstant)
{
    struct Case {
        const char* what;
        int body, year, month, day, days;
        bool inner;  // conjunctions and greatest elongations, else conjunctions, oppositions and quadratures
    };
    const Case cases[] = {
        // First quarter 17 December 2026 (a day before), full moon on the 24th.
        {"Moon from 18 Dec 2026", 9, 2026, 12, 18, 10, false},
        // Last quarter 4 January 2024 (before), and 2 February 23:18 UT, an hour
        // before the last row.
        {"Moon from 5 Jan 2024", 9, 2024, 1, 5, 30, false},
        // Full moon 25 January 2024 17:54 UT (before), and 24 February 12:30 UT, on the
        // last day.
        {"Moon from 27 Jan 2024", 9, 2024, 1, 27, 30, false},
        // The full moon of 25 January 2024 falls after the last row.
        {"Moon to 25 Jan 2024", 9, 2024, 1, 5, 21, false},
        // Opposition 13 October 2020 23 h UT (before); nearest on 6 October.
        {"Mars from 15 Oct 2020", 3, 2020, 10, 15, 30, false},
        // Nearest on 6 October 2020 14 h, between the priming row and the first.
        {"Mars from 7 Oct 2020", 3, 2020, 10, 7, 10, false},
        // Greatest eastern elongation 24 March 2020 22 h UT (before).
        {"Venus from 26 Mar 2020", 1, 2020, 3, 26, 20, true},
        // Inferior conjunction 3 June 2020 (inside).
        {"Venus from 25 May 2020", 1, 2020, 5, 25, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t start;
        double fraction;
        Midnight(c.year, c.month, c.day, &start, &fraction);
        const double first = start + fraction, last = first + c.days - 1;
        EphemerisTable table;
        table.Compute(Body(c.body), start, fraction, c.days);
        const ElongationEvents ref = ErfaElongationEvents(c.body, first - 3, last + 2);
        std::vector<double> group1 = ref.minima, group2 = ref.quadratures;
        if (c.inner)
            group2 = ref.maxima;
        else
            group1.insert(group1.end(), ref.maxima.begin(), ref.maxima.end());
        const std::vector<double>* expected[2] = {&group1, &group2};
        for (int group = 1; group <= 2; ++group) {
            SCOPED_TRACE(group);
            // The table finds a turning point from daily differences, to two hours for the
            // Moon, and a crossing of 90 degrees between two rows, to half an hour.
            const double tolerance = group == 2 && !c.inner ? 0.02 : 0.1;
            // Each listed event: inside the period, at a true instant, on its calendar day.
            for (const OrbitEvent& e : table.Events(group)) {
                const double at = first + e.offset;
                EXPECT_GE(e.offset, 0.0f);
                EXPECT_LE(e.offset, float(c.days - 1));
                double nearest = 1e9;
                for (double t : *expected[group - 1])
                    if (std::fabs(t - at) < std::fabs(nearest - at))
                        nearest = t;
                EXPECT_NEAR(at, nearest, tolerance);
                const double hours = (nearest + 0.5 - std::floor(nearest + 0.5)) * 24;
                if (hours > 6 && hours < 18) {
                    int16_t y = 0, m = 0, d = 0, ry = 0, rm = 0, rd = 0;
                    jd(start, fraction + e.offset, &y, &m, &d, nullptr, nullptr, nullptr, nullptr);
                    const int32_t day = int32_t(std::floor(nearest));
                    jd(day, nearest - day, &ry, &rm, &rd, nullptr, nullptr, nullptr, nullptr);
                    EXPECT_EQ(y * 10000 + m * 100 + d, ry * 10000 + rm * 100 + rd);
                }
            }
            // Each event well inside the period is listed once.
            for (double t : *expected[group - 1]) {
                if (t < first + tolerance || t > last - tolerance)
                    continue;
                int found = 0;
                for (const OrbitEvent& e : table.Events(group))
                    found += std::fabs(first + e.offset - t) < tolerance;
                EXPECT_EQ(found, 1) << "event at JD " << std::fixed << t;
            }
        }
        // The closest approach: the nearest point of the period.
        ASSERT_EQ(table.Events(3).size(), 1u);
        const OrbitEvent e = table.Events(3)[0];
        EXPECT_GE(e.offset, 0.0f);
        EXPECT_LE(e.offset, float(c.days - 1));
        // Hourly samples of the period, then the minimum near the smallest.
        double best = first;
        for (double t = first; t <= last; t += 1.0 / 24)
            if (ErfaDistance(c.body, t) < ErfaDistance(c.body, best))
                best = t;
        double lo = std::fmax(first, best - 1.0 / 24), hi = std::fmin(last, best + 1.0 / 24);
        for (int k = 0; k < 80; ++k) {
            const double m1 = lo + (hi - lo) * 0.382, m2 = lo + (hi - lo) * 0.618;
            if (ErfaDistance(c.body, m1) < ErfaDistance(c.body, m2))
                hi = m2;
            else
                lo = m1;
        }
        double nearest = (lo + hi) / 2;
        for (double t : {first, last})
            if (ErfaDistance(c.body, t) < ErfaDistance(c.body, nearest))
                nearest = t;
        EXPECT_NEAR(e.value, ErfaDistance(c.body, nearest), 5e-5);
        EXPECT_NEAR(first + e.offset, nearest, 1.0 / 24);
    }
}

TEST(EphemerisTable, TiltIsTheEarthsLatitudeOverTheBodysEquator)
{
    // The reference: the IAU directions of the poles (Mars, Jupiter, Saturn, the Sun and
    // the Moon's main terms) against the line of sight from ERFA's Earth, planets (with
    // their light time) and Moon. Saturn's is the tilt of its rings. Published: Saturn's
    // rings -9.4 degrees in mid-March 2027 and -25.5 in early September 2030; Jupiter
    // -0.3 and -2.9; Mars +18.3 early in September 2030.
    auto reference = [](int body, double jdTT) {
        const double d = jdTT - 2451545.0, T = d / 36525.0, r = M_PI / 180;
        double a0 = 0, d0 = 0;
        switch (body) {
        case 3: a0 = 317.68143 - 0.1061 * T; d0 = 52.88650 - 0.0609 * T; break;
        case 4: a0 = 268.056595 - 0.006499 * T; d0 = 64.495303 + 0.002413 * T; break;
        case 5: a0 = 40.589 - 0.036 * T; d0 = 83.537 - 0.004 * T; break;
        case 10: a0 = 286.13; d0 = 63.87; break;
        default: {  // the Moon
            const double E1 = (125.045 - 0.0529921 * d) * r, E2 = (250.089 - 0.1059842 * d) * r,
                         E3 = (260.008 + 13.0120009 * d) * r, E4 = (176.625 + 13.3407154 * d) * r;
            a0 = 269.9949 + 0.0031 * T - 3.8787 * std::sin(E1) - 0.1204 * std::sin(E2) + 0.0700 * std::sin(E3) -
                 0.0172 * std::sin(E4);
            d0 = 66.5392 + 0.0130 * T + 1.5419 * std::cos(E1) + 0.0239 * std::cos(E2) - 0.0278 * std::cos(E3) +
                 0.0068 * std::cos(E4);
        }
        }
        const double pole[3] = {std::cos(d0 * r) * std::cos(a0 * r), std::cos(d0 * r) * std::sin(a0 * r),
                                std::sin(d0 * r)};
        double pvh[2][3], pvb[2][3], g[3];
        eraEpv00(2400000.5, jdTT - 2400000.5, pvh, pvb);
        if (body == 9) {
            double m[2][3];
            eraMoon98(2400000.5, jdTT - 2400000.5, m);
            for (int i = 0; i < 3; ++i) g[i] = m[0][i];
        } else if (body == 10) {
            for (int i = 0; i < 3; ++i) g[i] = -pvh[0][i];
        } else {
            double tau = 0;
            for (int pass = 0; pass < 3; ++pass) {
                double p[2][3];
                eraPlan94(2400000.5, jdTT - 2400000.5 - tau, body + 1, p);
                for (int i = 0; i < 3; ++i) g[i] = p[0][i] - pvh[0][i];
                tau = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]) / 173.1446326846693;
            }
        }
        const double n = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
        return std::asin(-(g[0] * pole[0] + g[1] * pole[1] + g[2] * pole[2]) / n) / r;
    };
    struct Case {
        const char* what;
        int body, year, month, day;
        double published;  // degrees; 99 where none is quoted
    };
    const Case cases[] = {
        {"Saturn 2027", 5, 2027, 3, 15, -9.4},   {"Saturn 2030", 5, 2030, 9, 5, -25.5},
        {"Jupiter 2027", 4, 2027, 3, 15, -0.3},  {"Jupiter 2030", 4, 2030, 9, 5, -2.9},
        {"Mars 2027", 3, 2027, 3, 15, 99},       {"Mars 2030", 3, 2030, 9, 2, 18.3},
        {"Sun March", 10, 2027, 3, 7, -7.25},    {"Sun September", 10, 2030, 9, 8, 7.25},
        {"Moon 2027", 9, 2027, 3, 15, 99},       {"Moon 2030", 9, 2030, 9, 20, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t start;
        double fraction;
        Midnight(c.year, c.month, c.day, &start, &fraction);
        EphemerisTable table;
        table.Compute(Body(c.body), start, fraction, 3);
        ASSERT_EQ(table.Rows().size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const double tilt = table.Rows()[size_t(i)].tilt;
            EXPECT_NEAR(tilt, reference(c.body, start + fraction + i), 0.3) << "row " << i;
            if (c.published != 99) {
                EXPECT_NEAR(tilt, c.published, 1.0) << "row " << i;
            }
        }
    }
    // The number follows the date: Saturn's rings open from -9 to -25 degrees.
    int32_t start;
    double fraction;
    EphemerisTable table;
    Midnight(2027, 3, 15, &start, &fraction);
    table.Compute(Body(5), start, fraction, 1);
    const double early = table.Rows()[0].tilt;
    Midnight(2030, 9, 5, &start, &fraction);
    table.Compute(Body(5), start, fraction, 1);
    EXPECT_LT(table.Rows()[0].tilt, early - 15);
}

// Ecliptic elements of a small body in a description record.
template <typename D>
D Describe(double m0, double size, double i, double e, double peri, double node, int32_t epochDay,
           double epochFraction)
{
    D d{};
    d.m0 = float(m0);
    d.size = float(size);
    d.i = float(i);
    d.e = float(e);
    d.peri = float(peri);
    d.node = float(node);
    d.n = float(std::sqrt(GetPlanetGravity(10) / std::pow(size, 3)));
    d.epochDay = epochDay;
    d.epochFraction = epochFraction;
    return d;
}

// An asteroid on Ceres's orbit, its elements at the epoch given.
AsteroidDescription CeresLike(int32_t epochDay, double epochFraction)
{
    auto d = Describe<AsteroidDescription>(1.05, 2.767, 0.1849, 0.0785, 1.283, 1.4011, epochDay, epochFraction);
    d.H = 3.34f;
    d.G = 0.12f;
    d.diameter = 939.4f;
    return d;
}

// An asteroid computed from its description.
EphemerisSubject AsteroidFromElements(const AsteroidDescription& d)
{
    EphemerisSubject s;
    s.objectType = OBJ_ASTEROID;
    s.source = EphemerisSource::Asteroid;
    s.description = &d;
    return s;
}

TEST(EphemerisTable, AsteroidRowsAreHeliocentricPlacesLessTheEarths)
{
    int32_t start;
    double fraction;
    Midnight(2023, 3, 1, &start, &fraction);
    const AsteroidDescription d = CeresLike(start, fraction);
    const EphemerisSubject s = AsteroidFromElements(d);
    EphemerisTable table;
    table.Compute(s, start, fraction, 10);
    ASSERT_EQ(table.Rows().size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        const EphemerisRow& row = table.Rows()[i];
        double earth[3], earthV[3], sun[3];
        ASSERT_EQ(PlanetEphemeris(start, fraction + i, 3, 2, earth, earthV), 1);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(row.body.geocentric[k], row.body.helioPosition[k] - earth[k], 1e-9);
            EXPECT_NEAR(row.body.velocity[k], row.body.helioVelocity[k] - earthV[k], 1e-9);
            sun[k] = -earth[k];
        }
        // The angles are taken between the library's vectors: here against the Sun.
        EXPECT_NEAR(row.body.elongation, VectorsAngle(0, sun, row.body.geocentric), 1e-4);
        EXPECT_GT(double(row.body.phaseAngle), 0.0);
        EXPECT_LT(double(row.body.phaseAngle), 0.5);
        // Not integrated: the library's magnitude stands.
        EXPECT_GT(double(row.body.magnitude), 5.0);
        EXPECT_LT(double(row.body.magnitude), 10.0);
        EXPECT_EQ(double(row.tilt), 0.0);
    }
}

TEST(EphemerisTable, AnIntegratedAsteroidGetsTheHGMagnitudeOfItsDescription)
{
    int32_t start;
    double fraction;
    Midnight(2023, 3, 1, &start, &fraction);
    const AsteroidDescription d = CeresLike(start, fraction);
    const EphemerisSubject plain = AsteroidFromElements(d);
    EphemerisTable reference;
    reference.Compute(plain, start, fraction, 10);

    // The same orbit integrated from the first row's place (two-body motion).
    IntegrationRecord* ctx = InitIntegration();
    ctx->m_kind = kIntegrationAsteroid;
    ctx->m_startDay = start;
    ctx->m_startFraction = fraction;
    ctx->m_targetDay = start;
    ctx->m_targetFraction = fraction;
    ctx->m_mu = GetPlanetGravity(10);
    ctx->m_optionI = 0;
    ctx->m_step = 5;
    double p[3], v[3];
    std::memcpy(p, reference.Rows()[0].body.helioPosition, sizeof p);
    std::memcpy(v, reference.Rows()[0].body.helioVelocity, sizeof v);
    std::memcpy(ctx->m_startPosition, p, sizeof p);
    std::memcpy(ctx->m_startVelocity, v, sizeof v);
    ASSERT_EQ(FillIntegrationData(ctx), 1);
    EphemerisSubject integrated = plain;
    integrated.source = EphemerisSource::Integrated;
    integrated.context = ctx;
    EphemerisTable table;
    table.Compute(integrated, start, fraction, 10);
    ASSERT_EQ(table.Rows().size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        const EphemerisRow& a = table.Rows()[i];
        const EphemerisRow& b = reference.Rows()[i];
        EXPECT_NEAR(a.body.distance, b.body.distance, 1e-3) << i;
        EXPECT_NEAR(a.body.magnitude, b.body.magnitude, 0.02) << i;
        EXPECT_NEAR(a.body.diameter, 939.4 / (a.body.distance * 149597870.66), 1e-12) << i;
    }
    IntegrationShuts(ctx);
}

TEST(EphemerisTable, CometOrbitPoints)
{
    int32_t start;
    double fraction;
    Midnight(2024, 6, 1, &start, &fraction);
    const double mu = GetPlanetGravity(10);
    EphemerisSubject s;
    s.objectType = OBJ_COMET;
    s.source = EphemerisSource::Comet;
    EphemerisTable table;

    // Elliptic: a = 3, e = 0.8, mean anomaly 0.3 at the start.
    auto elliptic = Describe<CometDescription>(0.3, 3.0, 0.4, 0.8, 1.0, 2.0, start, fraction);
    elliptic.H = 8.0f;
    s.description = &elliptic;
    table.Compute(s, start, fraction, 10);
    const double n = std::sqrt(mu / 27.0);
    ASSERT_EQ(table.Events(1).size(), 2u);
    ASSERT_EQ(table.Events(2).size(), 1u);
    ASSERT_EQ(table.Events(3).size(), 1u);
    EXPECT_NEAR(table.Events(1)[0].offset, -0.3 / n, 0.05);
    EXPECT_NEAR(table.Events(1)[0].value, 0.6, 1e-5);
    EXPECT_NEAR(table.Events(1)[1].offset, (2 * M_PI - 0.3) / n, 0.1);
    EXPECT_NEAR(table.Events(2)[0].offset, M_PI / n - 0.3 / n, 0.1);
    EXPECT_NEAR(table.Events(2)[0].value, 5.4, 1e-4);
    // The comet's brightness: H + 5 log10(distance x Sun distance).
    const EphemerisRow& row = table.Rows()[0];
    EXPECT_NEAR(row.body.magnitude, 8.0 + 5 * std::log10(row.body.distance * vmod(row.body.helioPosition)), 1e-9);

    // Unbound: one perihelion at the perihelion distance, no aphelion.
    auto unbound = Describe<CometDescription>(0.0, 1.5, 0.4, 1.2, 1.0, 2.0, start, fraction);
    s.description = &unbound;
    table.Compute(s, start, fraction, 10);
    ASSERT_EQ(table.Events(1).size(), 1u);
    EXPECT_TRUE(table.Events(2).empty());
    EXPECT_NEAR(table.Events(1)[0].value, 1.5, 1e-4);
    EXPECT_NEAR(table.Events(1)[0].offset, 0.0, 0.01);

    // A period of 11 000 years: the next perihelion lies beyond the last Julian day
    // an event may have and is stored at Julian day 0; the aphelion is defined.
    auto distant = Describe<CometDescription>(0.1, 500.0, 0.4, 0.99, 1.0, 2.0, start, fraction);
    s.description = &distant;
    table.Compute(s, start, fraction, 10);
    ASSERT_EQ(table.Events(1).size(), 2u);
    EXPECT_FLOAT_EQ(table.Events(1)[1].offset, float(-(start + fraction)));
    EXPECT_NE(table.Events(2)[0].offset, float(-(start + fraction)));
    EXPECT_NE(table.Events(1)[0].offset, float(-(start + fraction)));
}

}  // namespace

namespace {

// A user catalogue file of one record.
template <class Record>
std::string UserFile(const char* name, const Record& r)
{
    return usertest::WriteUserCatalogue(::testing::TempDir() + name, r);
}

// The angle (arcminutes) between two directions.
double ArcminutesApart(const double a[3], const double b[3])
{
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    return std::atan2(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) *
           kDeg * 60;
}

}  // namespace

// A user comet and a user asteroid whose elements are given on the ecliptic or the
// equator, of B1950 or of J2000: the table the ephemerides compute from the layer's
// description lies where the sky layer places the body.
TEST(EphemerisTable, AUserBodysRowsLieWhereTheSkyPlacesIt)
{
    int32_t start;
    double fraction;
    Midnight(2026, 12, 18, &start, &fraction);
    struct Case {
        int type;
        int32_t plane, equinox;
    } const cases[] = {
        {OBJ_COMET, 0, 0}, {OBJ_COMET, 1, 0}, {OBJ_COMET, 0, 2}, {OBJ_COMET, 1, 2},
        {OBJ_ASTEROID, 0, 0}, {OBJ_ASTEROID, 1, 0}, {OBJ_ASTEROID, 0, 2}, {OBJ_ASTEROID, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type == OBJ_COMET ? "comet" : "asteroid") + " plane " + std::to_string(c.plane) +
                     " equinox " + std::to_string(c.equinox));
        T_Comets comets;
        T_Asteroids asteroids;
        const int32_t id = int32_t(7u | USER_OBJECT_FLAG);
        EphemerisSubject s;
        s.objectType = c.type;
        s.objectIndex = id;
        CometDescription comet{};
        AsteroidDescription asteroid{};
        if (c.type == OBJ_COMET) {
            // Perihelion 1.2 AU twenty days after the start, well inclined.
            comets.m_userFile = UserFile("nx_user_Comets.ctl", usertest::MyComet(start, c.plane, c.equinox));
            ASSERT_EQ(comets.GetEclipticDescription(id, &comet), 1);
            s.source = EphemerisSource::Comet;
            s.description = &comet;
        } else {
            asteroids.m_userFile =
                UserFile("nx_user_Asteroids.ctl", usertest::MyAsteroid(start, c.plane, c.equinox));
            ASSERT_EQ(asteroids.GetEclipticDescription(id, &asteroid), 1);
            s.source = EphemerisSource::Asteroid;
            s.description = &asteroid;
        }
        EphemerisTable table;
        table.Compute(s, start, fraction, 3);
        ASSERT_EQ(table.Rows().size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            // The sky: the layer's heliocentric place, seen from the Earth's centre.
            double p[3], v[3], earth[3], earthV[3], seen[3], row[3];
            const int16_t placed = c.type == OBJ_COMET
                                       ? comets.IntegratePosition(id, start, fraction + double(i), p, v)
                                       : asteroids.IntegratePosition(id, start, fraction + double(i), p, v);
            ASSERT_EQ(placed, 1);
            ASSERT_EQ(PlanetEphemeris(start, fraction + double(i), 3, 2, earth, earthV), 1);
            std::memcpy(row, table.Rows()[i].body.geocentric, sizeof row);
            for (int k = 0; k < 3; ++k)
                seen[k] = p[k] - earth[k];
            EXPECT_LT(ArcminutesApart(row, seen), 1.0) << "row " << i;
        }
    }
}
