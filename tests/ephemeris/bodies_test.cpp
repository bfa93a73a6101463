// Physical data of the bodies and visual magnitudes.
#include "ephemeris/kosmil32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Bodies, PhysicalDataCoverEveryBody)
{
    // The physical data are indexed from 0 to 45. Angular velocity is tested for being nonzero,
    // not positive, because retrograde rotators have a negative one. Indices outside the range
    // answer 0.
    for (int b = 0; b < 46; ++b) {
        EXPECT_GT(GetPlanetRadius(b), 0.0) << b;
        EXPECT_GT(GetPlanetGravity(b), 0.0) << b;
        EXPECT_GT(GetPlanetPeriod(b), 0.0) << b;
        EXPECT_NE(GetPlanetAngularVelocity(b), 0.0) << b;
    }
    for (int b : {-1, 46, 1000}) {
        EXPECT_EQ(GetPlanetRadius(b), 0.0);
        EXPECT_EQ(GetPlanetGravity(b), 0.0);
        EXPECT_EQ(GetPlanetPeriod(b), 0.0);
        EXPECT_EQ(GetPlanetAngularVelocity(b), 0.0);
    }
}

// Published values, one tolerance per row (relative).
TEST(Bodies, PublishedValues)
{
    // The square of the Gaussian gravitational constant is the Sun's GM in cubic astronomical
    // units per day squared.
    const double k2 = 0.01720209895 * 0.01720209895;
    EXPECT_EQ(GetPlanetGravity(3), 9.54956314917535e-11);  // Mars, as the program uses it elsewhere
    EXPECT_EQ(GetPlanetGravity(10), k2);
    // Published Sun / planet-system mass ratios; the giant planets' GM here is
    // the planet's alone, a few 1e-4 below its system's.
    struct Ratio {
        int body;
        double sunOverBody;
        double tol;
    } ratios[] = {{0, 6023657.0, 1e-4}, {1, 408523.7, 1e-5}, {2, 332946.05, 1e-5}, {3, 3098703.6, 1e-5},
                  {4, 1047.3486, 4e-4}, {5, 3497.898, 4e-4}, {6, 22902.98, 4e-4}, {7, 19412.26, 4e-4},
                  {9, 332946.05 * 81.30057, 1e-5}};
    for (const Ratio& r : ratios)
        EXPECT_NEAR(GetPlanetGravity(10) / GetPlanetGravity(r.body) / r.sunOverBody, 1.0, r.tol) << r.body;
    // Radius is in kilometres, period and rotation in days; a negative rotation is retrograde, as
    // for Venus with -243.02.
    struct Row {
        int body;
        double radius, period, rotation;
    } rows[] = {{2, 6378.14, 365.256, 0.99727}, {9, 1737.4, 27.3217, 27.3217}, {10, 695700.0, 365.256, 25.38},
                {4, 71492.0, 4332.59, 0.41354}, {13, 1821.5, 1.76914, 1.76914}, {34, 2575.0, 15.9454, 15.9454},
                {43, 1352.6, 5.87685, -5.87685}, {45, 606.0, 6.38723, -6.38723}, {1, 6051.8, 224.701, -243.02},
                {6, 25559.0, 30685.4, -0.71833}, {8, 1188.3, 90560.0, -6.38723}};
    for (const Row& r : rows) {
        EXPECT_NEAR(GetPlanetRadius(r.body), r.radius, 1e-3 * r.radius) << r.body;
        EXPECT_NEAR(GetPlanetPeriod(r.body), r.period, 1e-4 * r.period) << r.body;
        // A full turn divided by the rate in radians per day gives the rotation in days with its
        // sign. The tolerance needs fabs, since a negative one could never be met.
        EXPECT_NEAR(6.283185307179586 / GetPlanetAngularVelocity(r.body), r.rotation, 1e-4 * std::fabs(r.rotation))
            << r.body;
    }
}

TEST(Bodies, SatelliteIndex)
{
    // The answer packs two numbers: the first moon's code in the low 16 bits and the count in the
    // high 16. For planet 3 that is 2 * 65536 + 12 = 131084. The planet argument counts from 0,
    // but the moon codes count from 1: the Moon is 10 here and 9 in the physical data.
    struct Row {
        int planet, first, count;
    } rows[] = {{2, 10, 1}, {3, 12, 2}, {4, 14, 16}, {5, 30, 9}, {6, 39, 5}, {7, 44, 2}, {8, 46, 1}};
    int next = 12;
    for (const Row& r : rows) {
        int32_t v = GetSatelliteIndex(r.planet);
        EXPECT_EQ(v & 0xFFFF, r.first) << r.planet;
        EXPECT_EQ((v >> 16) & 0xFFFF, r.count) << r.planet;
        if (r.planet >= 3) {  // the moons 12-46 follow one another without gaps
            EXPECT_EQ(r.first, next);
            next += r.count;
        }
    }
    // One past the last code: 12 + 2 + 16 + 9 + 5 + 2 + 1 = 47.
    EXPECT_EQ(next, 47);
    for (int p : {-1, 0, 1, 9, 10, 11, 45}) EXPECT_EQ(GetSatelliteIndex(p), 0) << p;
}

TEST(Bodies, Magnitudes)
{
    double phase, lit;
    // The Sun needs no heliocentric vector.
    const double zero[3] = {0, 0, 0}, sun[3] = {0.5, 0.8, 0.1};
    // Body codes count from 1 here, so the Sun is 11. The vector's length is the square root of
    // 0.9, about 0.949, which makes the Sun about 0.11 magnitude brighter than -26.74.
    double m = star_magnitude(11, sun, vmod(sun), zero, 0.0, &phase, &lit);
    EXPECT_NEAR(m, -26.74 + 5 * std::log10(vmod(sun)), 1e-12);
    EXPECT_EQ(lit, 1.0);
    m = star_magnitude(11, sun, vmod(sun), zero, 1.0, nullptr, nullptr);
    EXPECT_TRUE(std::isfinite(m));
    // The full Moon, the new Moon and a quarter.
    const double g[3] = {0.00257, 0, 0};
    // Directions from the Sun to the Moon, while g points from the Earth to the Moon. Parallel
    // vectors give phase angle 0, opposite ones pi and perpendicular ones a right angle; the lit
    // part (1 + cos phase) / 2 is then 1, 0 and 0.5.
    const double full[3] = {1.0, 0, 0}, fresh[3] = {-1.0, 0, 0}, quarter[3] = {0, 1.0, 0};
    m = star_magnitude(10, g, vmod(g), full, 1.0, &phase, &lit);
    EXPECT_NEAR(m, -12.7, 0.1);
    EXPECT_NEAR(lit, 1.0, 1e-12);
    star_magnitude(10, g, vmod(g), fresh, 1.0, &phase, &lit);
    EXPECT_NEAR(lit, 0.0, 1e-12);
    EXPECT_NEAR(phase, 3.141592653589793, 1e-12);
    star_magnitude(10, g, vmod(g), quarter, 1.0, &phase, &lit);
    EXPECT_NEAR(lit, 0.5, 1e-12);
    // Jupiter at opposition and Venus near greatest brilliancy.
    const double jg[3] = {4.2, 0, 0}, jh[3] = {5.2, 0, 0};
    EXPECT_NEAR(star_magnitude(5, jg, 4.2, jh, 5.2, nullptr, nullptr), -2.7, 0.1);
    double venusHelio[3] = {-0.2, 0.69, 0.0};  // a Venus 0.72 AU from the Sun
    // The Earth stands at (-1, 0, 0), so seen from it the x coordinate grows by 1.
    double venusGeo[3] = {venusHelio[0] + 1.0, venusHelio[1], 0.0};
    m = star_magnitude(2, venusGeo, vmod(venusGeo), venusHelio, vmod(venusHelio), &phase, &lit);
    EXPECT_GT(m, -4.9);
    EXPECT_LT(m, -4.0);
    // A moon of Saturn and bad input.
    const double tg[3] = {8.5, 0, 0}, th[3] = {9.5, 0, 0};
    EXPECT_NEAR(star_magnitude(35, tg, 8.5, th, 9.5, nullptr, nullptr), 8.3, 0.3);  // Titan
    // 99.0 is the answer for input without a magnitude: codes outside 1 to 46, a zero vector on
    // either side, or NaN.
    EXPECT_EQ(star_magnitude(0, tg, 8.5, th, 9.5, nullptr, nullptr), 99.0);
    EXPECT_EQ(star_magnitude(47, tg, 8.5, th, 9.5, nullptr, nullptr), 99.0);
    EXPECT_EQ(star_magnitude(5, zero, 0.0, th, 9.5, nullptr, nullptr), 99.0);
    EXPECT_EQ(star_magnitude(5, tg, 8.5, zero, 0.0, nullptr, nullptr), 99.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double bad[3] = {nan, 0, 0};
    EXPECT_EQ(star_magnitude(5, bad, nan, th, 9.5, nullptr, nullptr), 99.0);
}

// Saturn's magnitude counts its rings: published almanac values (+0.6 on 2020 Dec 21,
// +0.1 at the opposition of 2020 Jul 20, when the rings were open about 22 degrees).
TEST(StarMagnitude, SaturnIncludesItsRings)
{
    struct Case {
        int year, month, day;
        double published;
    } cases[] = {{2020, 12, 21, 0.6}, {2020, 7, 20, 0.1}};
    for (const Case& c : cases) {
        int32_t day;
        double fraction;
        dj(&day, &fraction, c.year, c.month, c.day, 0, 0, 0.0);
        double saturn[3], sv[3], sun[3], ev[3];
        ASSERT_EQ(PlanetEphemeris(day, fraction, 6, 2, saturn, sv), 1);
        ASSERT_EQ(PlanetEphemeris(day, fraction, 11, 2, sun, ev), 1);
        // Sun to Saturn plus Earth to Sun gives Earth to Saturn.
        const double rel[3] = {saturn[0] + sun[0], saturn[1] + sun[1], saturn[2] + sun[2]};
        // Both distances are passed as 0.0 with nonzero vectors, and a real magnitude is still
        // expected, so the lengths have to come from the vectors themselves.
        EXPECT_NEAR(star_magnitude(6, rel, 0.0, saturn, 0.0, nullptr, nullptr), c.published, 0.1) << c.month;
    }
}
