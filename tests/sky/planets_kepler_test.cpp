/*
 * Checks the orbit solver in its double form, PositionFromElements, and its single-precision form,
 * PositionFromFastElements, and then the light-time correction of planet positions. The solver
 * tests load a start table first, build an orbit with a fixed orientation, turn the resulting
 * position back into the orbit plane and put it into Kepler's or Barker's equation, so the answer
 * is judged by the equation and not by the solver's own intermediate values. The single-precision
 * form is compared with the double one and with a reference that takes every step. The light-time
 * test needs no table but reads its time and observer from the global view pointer.
 */
#include "sky/kepler.h"
#include "framework/constants.h"

#include "ephemeris/kosmil32.h"
#include "framework/skyviewstate.h"
#include "tests/sky/kepler_every_step.h"
#include "tools/lib/planets_kepler.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace {

// The square of Gauss's constant is the Sun's gravitational parameter in AU cubed per day squared,
// so velocities come out in AU per day.
constexpr double kGaussMu = 0.01720209895 * 0.01720209895;

// The table is global, so it is loaded again before each test and no test depends on what an
// earlier one left there.
struct KeplerTableFixture : ::testing::Test {
    void SetUp() override
    {
        const auto bytes = kepltabl::Encode(kepltabl::Build());
        ASSERT_EQ(1, LoadKeplerTableFromBytes(bytes.data(), bytes.size()));
    }
};

// size is the semi-major axis for e below 1 and the perihelion distance from e = 1 upwards. Most
// tests ask for the epoch itself, where no time has passed and m0 alone sets the place on the
// orbit. The three angles must stay nonzero and unequal if a mix-up in the orientation is to show.
OrbitElements Elements(double size, double e, double m0, double n = 0.01)
{
    OrbitElements el{};
    el.size = size;
    el.e = e;
    el.i = 0.3;
    el.node = 1.1;
    el.peri = 2.2;
    el.n = n;
    el.m0 = m0;
    el.epochDay = 2451545;
    el.epochFraction = 0.0;
    return el;
}

// Position in the orbit plane, undoing the orientation of Elements().
void PlaneCoordinates(const OrbitElements& el, const double pos[3], double& x, double& y)
{
    const double so = std::sin(el.node), co = std::cos(el.node), si = std::sin(el.i), ci = std::cos(el.i);
    const double sw = std::sin(el.peri), cw = std::cos(el.peri);
    // P points from the Sun to the perihelion and Q lies 90 degrees further along the motion. Both
    // are unit vectors, so the dot products below are the plane coordinates with the Sun at the
    // origin.
    const double P[3] = {cw * co - sw * so * ci, cw * so + sw * co * ci, sw * si};
    const double Q[3] = {-sw * co - cw * so * ci, -sw * so + cw * co * ci, cw * si};
    x = pos[0] * P[0] + pos[1] * P[1] + pos[2] * P[2];
    y = pos[0] * Q[0] + pos[1] * Q[1] + pos[2] * Q[2];
}

}  // namespace

TEST_F(KeplerTableFixture, LoaderRefusesShortOrOddFiles)
{
    std::vector<uint8_t> bytes = kepltabl::Encode(kepltabl::Build());
    EXPECT_EQ(0, LoadKeplerTableFromBytes(bytes.data(), 1047));
    EXPECT_EQ(0, LoadKeplerTableFromBytes(nullptr, 1048));
    bytes.push_back(0);
    EXPECT_EQ(0, LoadKeplerTableFromBytes(bytes.data(), bytes.size()));
    // Entry 21 is the last of the 11 bounds in row 1. It still holds a full turn, so the three
    // refused loads have not touched the table set up by the fixture.
    EXPECT_DOUBLE_EQ(g_KeplerAnomalyBounds[11 * 1 + 10], 2 * 3.14159265358979323846);

    // Values that are no anomalies of one turn, or bounds that fall along a row.
    struct Case {
        const char* name;
        void (*spoil)(kepltabl::Table&);
    };
    const Case cases[] = {
        {"an infinite bound", [](kepltabl::Table& t) { t.bounds[3][4] = INFINITY; }},
        {"a start value of -1", [](kepltabl::Table& t) { t.start[2] = -1.0; }},
        {"a start value beyond a turn", [](kepltabl::Table& t) { t.start[9] = 7.0; }},
        {"a huge bound", [](kepltabl::Table& t) { t.bounds[0][10] = 1e300; }},
        {"bounds falling along a row", [](kepltabl::Table& t) { std::swap(t.bounds[2][2], t.bounds[2][3]); }},
    };
    for (const Case& c : cases) {
        // A fresh table for each case keeps the faults apart: one spoilt value alone must be
        // enough for a refusal.
        kepltabl::Table t = kepltabl::Build();
        c.spoil(t);
        const auto spoilt = kepltabl::Encode(t);
        EXPECT_EQ(0, LoadKeplerTableFromBytes(spoilt.data(), spoilt.size())) << c.name;
    }
    // A random file of the right size is refused and leaves the table as it was.
    std::vector<uint8_t> random(kKeplerTableBytes);
    // The fixed seed gives the same bytes on every run. The byte is taken from bit 16 upwards
    // because the low bits of such a generator repeat after short periods.
    uint32_t x = 12345;
    for (uint8_t& b : random)
        b = uint8_t((x = x * 1103515245u + 12345u) >> 16);
    EXPECT_EQ(0, LoadKeplerTableFromBytes(random.data(), random.size()));
    EXPECT_DOUBLE_EQ(g_KeplerAnomalyBounds[11 * 1 + 10], 2 * 3.14159265358979323846);
}

TEST_F(KeplerTableFixture, EllipticSolutionConvergesOverTheWholeTable)
{
    // Every band and bracket of the start table: Kepler's equation holds afterwards.
    for (double e = 0.0; e < 0.995; e += 0.0437)
        for (double M = -7.0; M < 13.0; M += 0.173) {
            // With n = 0 the mean anomaly is M itself. The range -7 to 13 reaches past a whole
            // turn below zero and past two turns above, so the reduction to one turn is exercised
            // too.
            const OrbitElements el = Elements(2.0, e, M, 0.0);
            double pos[3], vel[3];
            ASSERT_EQ(1, PositionFromElements(1, kGaussMu, 2451545, 0.0, el, pos, vel)) << e << " " << M;
            double x, y;
            PlaneCoordinates(el, pos, x, y);
            // In the plane x = a (cos E - e) and y = a sqrt(1 - e^2) sin E. Adding a e, here 2.0
            // e, moves the origin from the Sun to the centre, and atan2 then yields E.
            const double E = std::atan2(y / std::sqrt(1 - e * e), x + 2.0 * e);
            // fmod keeps the sign of M: -7 becomes -0.717, and the added turn makes it 5.566.
            double Mr = std::fmod(M, 2 * kPiRounded);
            if (Mr < 0)
                Mr += 2 * kPiRounded;
            // E lies between -pi and pi but Mr between 0 and 2 pi, so they can differ by a whole
            // turn. With e = 0, E = -0.1 and Mr = 6.183 differ by -6.283, which remainder folds to
            // 0.
            const double d = std::remainder(E - e * std::sin(E) - Mr, 2 * kPiRounded);
            EXPECT_NEAR(0.0, d, 1e-9) << e << " " << M;
        }
}

TEST_F(KeplerTableFixture, BranchesAroundTheParabola)
{
    double pos[3], vel[3], x, y;
    // e = 1 exactly: Barker's equation; W = 0 is the perihelion.
    OrbitElements el = Elements(0.8, 1.0, 0.0);
    EXPECT_EQ(1, PositionFromElements(1, kGaussMu, 2451545, 0.0, el, pos, vel));
    PlaneCoordinates(el, pos, x, y);
    EXPECT_NEAR(0.8, x, 1e-12);
    EXPECT_NEAR(0.0, y, 1e-12);
    // |W| = 3.7 starts from the cube root and solves s + s^3/3 = W.
    for (double W : {3.7, -3.7, 50.0}) {
        el = Elements(0.8, 1.0, W);
        EXPECT_EQ(1, PositionFromElements(0, kGaussMu, 2451545, 0.0, el, pos, vel));
        PlaneCoordinates(el, pos, x, y);
        // On a parabola y = 2 q s, where s is the tangent of half the true anomaly and q = 0.8
        // here.
        const double s = y / (2 * 0.8);
        EXPECT_NEAR(W, s + s * s * s / 3, 1e-9);
    }
    // Just beyond 1e-6 either way: the hyperbolic and the elliptic branch. Both stay
    // close to the parabola near perihelion.
    const double q = 1.0;
    el = Elements(q, 1.0 + 2e-6, 0.0);
    EXPECT_EQ(1, PositionFromElements(1, kGaussMu, 2451545, 0.0, el, pos, vel));
    PlaneCoordinates(el, pos, x, y);
    EXPECT_NEAR(q, x, 1e-9);
    // The ellipse takes its semi-major axis, 500000 here, where the hyperbola above took q. The
    // perihelion is a (1 - e), so rounding in the tiny difference is multiplied by 500000.
    el = Elements(q / (2e-6), 1.0 - 2e-6, 0.0);  // a = q / (1 - e)
    EXPECT_EQ(1, PositionFromElements(1, kGaussMu, 2451545, 0.0, el, pos, vel));
    PlaneCoordinates(el, pos, x, y);
    EXPECT_NEAR(q, x, 1e-6);
    // Velocity at perihelion: sqrt(mu (1 + e) / q), perpendicular to the radius.
    EXPECT_NEAR(std::sqrt(kGaussMu * (2 - 2e-6) / q), std::sqrt(vel[0] * vel[0] + vel[1] * vel[1] + vel[2] * vel[2]),
                1e-9);
}

TEST_F(KeplerTableFixture, SpecialMeanAnomalies)
{
    double pos[3], vel[3], x, y;
    OrbitElements el = Elements(1.0, 0.5, kPiRounded);
    EXPECT_EQ(1, PositionFromElements(0, kGaussMu, 2451545, 0.0, el, pos, vel));
    PlaneCoordinates(el, pos, x, y);
    // At M = pi the equation gives E = pi, hence x = a (cos E - e) = -1 - 0.5.
    EXPECT_NEAR(-1.5, x, 1e-12);  // aphelion
    // M = -0.5 is the same point as 2 pi - 0.5.
    double pos2[3];
    el = Elements(1.0, 0.5, -0.5);
    PositionFromElements(0, kGaussMu, 2451545, 0.0, el, pos, vel);
    el = Elements(1.0, 0.5, 2 * kPiRounded - 0.5);
    PositionFromElements(0, kGaussMu, 2451545, 0.0, el, pos2, vel);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(pos[k], pos2[k], 1e-12);
}

TEST_F(KeplerTableFixture, HyperbolicOrbitSolvesItsEquation)
{
    for (double e : {1.05, 1.5, 3.0})
        for (double W : {-20.0, -1.0, 0.3, 4.0, 100.0}) {
            const OrbitElements el = Elements(0.5, e, W);
            double pos[3], vel[3], x, y;
            ASSERT_EQ(1, PositionFromElements(1, kGaussMu, 2451545, 0.0, el, pos, vel));
            PlaneCoordinates(el, pos, x, y);
            // size is the perihelion distance, so e = 1.05, 1.5 and 3 give a = 10, 1 and 0.25. As
            // y = a sqrt(e^2 - 1) sinh H, asinh recovers H for the equation below.
            const double a = std::fabs(0.5 / (1 - e));
            const double H = std::asinh(y / (a * std::sqrt(e * e - 1)));
            EXPECT_NEAR(W, e * std::sinh(H) - H, 1e-8 * std::max(1.0, std::fabs(W)));
        }
}

TEST_F(KeplerTableFixture, FastFormAgreesWithThePreciseForm)
{
    // Elements of the same orbits in both forms: positions to 1e-6 AU, velocities close.
    struct Case { double size, e, m0; };
    const Case cases[] = {{2.77, 0.0785, 1.0}, {1.0, 0.2, 4.0}, {17.8, 0.967, 0.05}, {3.2, 0.6, 3.0}, {0.9, 1.0, 0.4},
                          {1.2, 1.4, -0.7}};
    for (const Case& c : cases) {
        OrbitElements el = Elements(c.size, c.e, c.m0);
        SmallBodyElementRecord rec{};
        rec.size = float(c.size);
        rec.e = float(c.e);
        const double so = std::sin(el.node), co = std::cos(el.node), si = std::sin(el.i), ci = std::cos(el.i);
        const double sw = std::sin(el.peri), cw = std::cos(el.peri);
        const double P[3] = {cw * co - sw * so * ci, cw * so + sw * co * ci, sw * si};
        const double Q[3] = {-sw * co - cw * so * ci, -sw * so + cw * co * ci, cw * si};
        // The record carries the orientation as the vectors P and Q instead of three angles, so
        // they are worked out here from the same angles.
        for (int k = 0; k < 3; ++k) {
            rec.P[k] = float(P[k]);
            rec.Q[k] = float(Q[k]);
        }
        if (c.e < 1.0) {
            el.n = std::sqrt(kGaussMu / (c.size * c.size * c.size));
            // For ellipses the record counts turns in 3652500 days, not radians per day: a = 1
            // gives 0.0172 / 6.2832 x 3652500, about 9999.8. Parabolas and hyperbolas keep the
            // rate per day.
            rec.n = float(el.n / (2 * kPiRounded) * 3652500.0);
        } else if (c.e == 1.0) {
            el.n = std::sqrt(kGaussMu / (2 * c.size * c.size * c.size));  // Barker: W rate
            rec.n = float(el.n);
        } else {
            const double a = c.size / (c.e - 1);
            el.n = std::sqrt(kGaussMu / (a * a * a));
            rec.n = float(el.n);
        }
        // The rate and m0 are read back from the rounded floats so that both forms start from the
        // same mean anomaly. Otherwise the comparison would measure the rounding of the inputs as
        // well.
        el.n = c.e < 1.0 ? double(rec.n) * 2 * kPiRounded / 3652500.0 : double(rec.n);
        rec.m0 = float(c.m0);
        el.m0 = double(rec.m0);
        rec.epochDay = el.epochDay;
        rec.epochFraction = el.epochFraction;
        for (double dt : {0.0, 0.25, 10.0}) {
            double p1[3], v1[3], p2[3], v2[3];
            PositionFromElements(1, kGaussMu, 2451545 + int(dt), dt - int(dt), el, p1, v1);
            PositionFromFastElements(2451545 + int(dt), dt - int(dt), rec, p2, v2);
            const double r = std::sqrt(p1[0] * p1[0] + p1[1] * p1[1] + p1[2] * p1[2]);
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(p1[k], p2[k], 1e-6 * std::max(1.0, r)) << c.e << " " << dt;
                EXPECT_NEAR(v1[k], v2[k], 1e-6) << c.e << " " << dt;
            }
        }
    }
}

TEST(PlanetLightTime, SunEarthAndPlanets)
{
    SkyViewState view{};
    view.m_jd = 2459205;  // 2020-12-21 12h TT
    view.m_dayFraction = 0.0;
    SkyViewState* saved = g_pSkyViewState;
    // The function under test reads this global, which the last line restores. Use EXPECT checks
    // in between, since a failing ASSERT would return before the restore.
    g_pSkyViewState = &view;

    // On entry pos is the vector from the observer, of length 5 here, which sets the light time;
    // on return it is the position from the Sun, zero for the Sun itself. The odd starting values
    // of vel and tau show that both are written.
    double pos[3] = {0.0, 3.0, 4.0}, vel[3] = {1, 1, 1}, tau = -1;
    PlanetPositionLightTime(10, pos, vel, &tau);
    EXPECT_DOUBLE_EQ(5.0 * kLightDaysPerAu, tau);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(0.0, pos[k]);
        EXPECT_EQ(0.0, vel[k]);
    }

    // Observer on the Earth: no light time for the Earth itself.
    view.m_ownerRef[0] = 6;
    view.m_ownerRef[1] = 2;
    // The small nonzero distance would give a nonzero light time if the observer's own planet were
    // treated like the others.
    pos[0] = 1e-5;
    pos[1] = pos[2] = 0;
    PlanetPositionLightTime(2, pos, vel, &tau);
    EXPECT_EQ(0.0, tau);
    double sun[3], sunv[3];
    PlanetEphemeris(view.m_jd, view.m_dayFraction, 11, 2, sun, sunv);
    for (int k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(-sun[k], pos[k]);

    // Jupiter about 5.9 AU away: the position is the one of 49 minutes earlier.
    double jp[3] = {5.9, 0, 0}, jv[3];
    PlanetPositionLightTime(4, jp, jv, &tau);
    double j0[3], j0v[3];
    // The light time, about 0.034 day, is taken from the fraction alone, which turns negative
    // while the day number stays. The same arguments must give the same bits, hence the exact
    // comparison below.
    PlanetEphemeris(view.m_jd, view.m_dayFraction - tau, 5, 2, j0, j0v);
    EXPECT_NEAR(5.9 * kLightDaysPerAu, tau, 1e-15);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(j0[k], jp[k]);
    double jNow[3];
    PlanetEphemeris(view.m_jd, view.m_dayFraction, 5, 2, jNow, j0v);
    // Jupiter moves about 0.00025 AU in 49 minutes, so an uncorrected position would fail here.
    EXPECT_GT(std::fabs(jNow[0] - jp[0]) + std::fabs(jNow[1] - jp[1]), 1e-5);

    // The Moon: heliocentric position, velocity relative to the Earth.
    double mp[3] = {0.0026, 0, 0}, mv[3];
    PlanetPositionLightTime(9, mp, mv, &tau);
    double ep[3] = {1, 0, 0}, ev[3];
    PlanetPositionLightTime(2, ep, ev, nullptr);
    const double d = std::sqrt((mp[0] - ep[0]) * (mp[0] - ep[0]) + (mp[1] - ep[1]) * (mp[1] - ep[1]) +
                               (mp[2] - ep[2]) * (mp[2] - ep[2]));
    EXPECT_GT(d, 0.0023);
    EXPECT_LT(d, 0.0028);
    // The Earth's own motion, about 0.017 AU per day, is far above this bound, so a velocity
    // relative to the Sun would fail.
    EXPECT_LT(std::sqrt(mv[0] * mv[0] + mv[1] * mv[1] + mv[2] * mv[2]), 0.0008);  // ~1 km/s
    g_pSkyViewState = saved;
}

// The single-precision solutions stop at an iterate that stalls or goes back and forth
// between two values: over ellipses, parabolas and hyperbolas, mean anomalies round and far
// beyond the turn, and times an hour, a day and years away, every position, velocity and
// answer is the one of all the steps taken, bit for bit, and both ways of repeating occur.
TEST_F(KeplerTableFixture, FastFormStoppedAtARepeatingIterateEqualsEveryStepTaken)
{
    std::map<everystep::End, int> ends;
    int cases = 0;
    for (double e : {0.0, 0.015, 0.1, 0.35, 0.6, 0.85, 0.95, 0.99, 0.999, 0.99999, 1.0, 1.0001, 1.01, 1.3, 2.5, 9.0}) {
        for (double size : {0.3, 1.0, 3.1, 40.0}) {
            SmallBodyElementRecord rec{};
            rec.size = float(size);
            rec.e = float(e);
            // P and Q are perpendicular unit vectors: 0.1296 + 0.2304 + 0.64 = 1, and 0.288 -
            // 0.288 = 0.
            const float P[3] = {0.36f, -0.48f, 0.8f}, Q[3] = {0.8f, 0.6f, 0.0f};
            std::memcpy(rec.P, P, sizeof P);
            std::memcpy(rec.Q, Q, sizeof Q);
            if (e < 1.0)
                rec.n = float(std::sqrt(kGaussMu / (size * size * size)) / (2 * kPiRounded) * 3652500.0);
            else if (e == 1.0)
                rec.n = float(std::sqrt(kGaussMu / (2 * size * size * size)));
            else
                rec.n = float(std::sqrt(kGaussMu * std::pow((e - 1) / size, 3)));
            rec.epochDay = 2460000;
            rec.epochFraction = 0.5;
            for (double m0 = -40.0; m0 < 40.0; m0 += 0.0731) {
                rec.m0 = float(m0);
                for (double dt : {0.0, 1.0 / 24, 1.0, 3.5 * 365.25, -4000.0}) {
                    // floor keeps the added part of the fraction from going negative: 1278.375
                    // days become 1278 days and a fraction of 0.875.
                    const int32_t day = rec.epochDay + int32_t(std::floor(dt));
                    const double fraction = 0.5 + (dt - std::floor(dt));
                    double p[3], v[3], pe[3], ve[3];
                    everystep::End end;
                    const int16_t ok = PositionFromFastElements(day, fraction, rec, p, v);
                    const int16_t okEvery = everystep::PositionFromFastElements(day, fraction, rec, pe, ve, end);
                    ASSERT_EQ(okEvery, ok) << e << " " << size << " " << m0 << " " << dt;
                    // memcmp compares the bits, so even 0 and -0 count as different.
                    ASSERT_EQ(0, std::memcmp(p, pe, sizeof p)) << e << " " << size << " " << m0 << " " << dt;
                    ASSERT_EQ(0, std::memcmp(v, ve, sizeof v)) << e << " " << size << " " << m0 << " " << dt;
                    ++ends[end];
                    ++cases;
                }
            }
        }
    }
    // These counts keep the test from passing emptily: if no case stalled or alternated, equal
    // results would say nothing about stopping early. About 350000 cases run.
    EXPECT_GT(ends[everystep::End::Converged], cases / 10);
    EXPECT_GT(ends[everystep::End::Stalled], 100);
    EXPECT_GT(ends[everystep::End::TwoCycle], 100);
}
