// Two-body motion, the root finder and the vector and angle helpers.
#include "ephemeris/kosmil32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks orbit conversion by closing loops: a state vector becomes elements, kepler turns those
// back into a state, and the result is held against the input, then against energy and angular
// momentum at a later date. Lengths are in AU and times in days, so speeds are AU per day. The
// tests share no state and can run in any order. The root finder and the small helpers are checked
// against values that can be worked out by hand, including aliased arguments, zero vectors and
// refused input.
constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180.0;

void Cross(const double a[3], const double b[3], double c[3]) { vprod(a, b, c); }

// Orbital energy per unit mass: negative on an ellipse, zero on a parabola, positive on a
// hyperbola.
double Energy(double gm, const double r[3], const double v[3]) { return svprod(v, v) / 2 - gm / vmod(r); }

}  // namespace

// State -> elements -> state over every kind of conic; the propagated state
// keeps energy and angular momentum.
TEST(Orbits, ElementsAndStatesRoundTrip)
{
    const double gm = GetPlanetGravity(10);
    struct Case {
        const char* kind;
        double r[3];
        double vScale;  // times the circular speed
        // Added as it stands, in AU per day; unlike the in-plane part it is not multiplied by the
        // circular speed.
        double vz;
    } cases[] = {
        {"circular", {1.0, 0, 0}, 1.0, 0.0},          {"elliptic", {0.7, 0.5, 0.1}, 1.1, 0.002},
        {"eccentric", {0.3, 0.05, 0.02}, 1.38, 0.001}, {"near-parabolic below", {1.0, 0, 0}, 1.4142063, 0.0},
        {"parabolic", {1.0, 0, 0}, std::sqrt(2.0), 0.0}, {"near-parabolic above", {1.0, 0, 0}, 1.4142207, 0.0},
        {"hyperbolic", {0.5, 0.2, -0.3}, 1.9, 0.003},   {"polar", {1.0, 0, 0}, 0.0, 0.0172},
        {"retrograde", {0, 2.0, 0}, -1.2, 0.001},
    };
    for (const Case& c : cases) {
        double r0 = vmod(c.r);
        double vc = std::sqrt(gm / r0);
        // The z axis crossed with r, so it is perpendicular to r and points prograde. A negative
        // vScale reverses it: for r = (0, 2, 0) it is (-1, 0, 0), and -1.2 turns the motion
        // towards +x, which makes the z part of r x v negative.
        double dir[3] = {-c.r[1], c.r[0], 0.0};
        norm(dir);
        double v[3] = {dir[0] * vc * c.vScale, dir[1] * vc * c.vScale, c.vz};
        OrbitalElements el{};
        ASSERT_EQ(VectorToElements(gm, c.r, v, &el), 1) << c.kind;
        // The elements are dated with the same instant that kepler is asked for next, so no time
        // elapses and the input state must come back.
        el.epochDay = 2451545;
        el.epochFraction = 0.25;
        double p[3], w[3];
        ASSERT_EQ(kepler(2, gm, 2451545, 0.25, el, p, w), 1) << c.kind;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(p[i], c.r[i], 1e-9 * r0) << c.kind;
            EXPECT_NEAR(w[i], v[i], 1e-9 * vmod(v)) << c.kind;
        }
        // 400 days later: the invariants.
        ASSERT_EQ(kepler(0, gm, 2451945, 0.25, el, p, w), 1) << c.kind;
        // The tolerance scales with gm / r0, not with the energy itself, which is zero in the
        // parabolic case and would leave no margin.
        EXPECT_NEAR(Energy(gm, p, w), Energy(gm, c.r, v), 1e-9 * gm / r0) << c.kind;
        double h0[3], h1[3];
        Cross(c.r, v, h0);
        Cross(p, w, h1);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(h1[i], h0[i], 1e-9 * vmod(h0)) << c.kind;
        // The record's first element: a below e = 0.99999, q above.
        double q = vmod(h0) * vmod(h0) / gm / (1.0 + el.e);
        // For the case just below the parabola, e is about 0.9999795 and q = 1, so a = q / (1 - e)
        // is about 48,700. Dividing by so small a number magnifies rounding in e, hence a
        // tolerance relative to a here and an absolute one for q.
        if (el.e > 0.99999) EXPECT_NEAR(el.q, q, 1e-12) << c.kind;
        else EXPECT_NEAR(el.q, q / (1.0 - el.e), 1e-9 * el.q) << c.kind;
    }
}

// Orbits just below and above the switch between the elliptic and the
// universal solution give nearly the same place.
TEST(Orbits, ContinuousAcrossTheParabolicSwitch)
{
    const double gm = GetPlanetGravity(10);
    const double r[3] = {1.0, 0, 0};
    double prev[3] = {0, 0, 0};
    for (double e : {0.999985, 0.99999, 0.999995, 1.0, 1.000005}) {
        // Speed at a perihelion of 1 AU for the chosen e, from v^2 = gm (1 + e) / q.
        double v[3] = {0, std::sqrt(gm * (1 + e) / 1.0), 0};
        OrbitalElements el{};
        ASSERT_EQ(VectorToElements(gm, r, v, &el), 1);
        el.epochDay = 2451545;
        el.epochFraction = 0.0;
        double p[3], w[3];
        ASSERT_EQ(kepler(2, gm, 2451645, 0.0, el, p, w), 1);
        // Zero marks the first pass, which has no neighbour to compare with. Later orbits differ
        // in e by 5e-6 and so truly lie slightly apart after 100 days; the limit allows for that.
        if (prev[0] != 0.0) {
            double d[3] = {p[0] - prev[0], p[1] - prev[1], p[2] - prev[2]};
            EXPECT_LT(vmod(d), 1e-4) << e;
        }
        for (int i = 0; i < 3; ++i) prev[i] = p[i];
    }
}

// The Earth's osculating elements from the library's own state.
TEST(Orbits, EarthElements)
{
    double p[3], v[3], eps, E[9], pe[3], ve[3], el[7];
    ASSERT_EQ(PlanetEphemeris(2451545, 0.0, 3, 2, p, v), 1);
    nutation(2451545, 0.0, nullptr, &eps, nullptr, nullptr);
    // The state is equatorial. Without this rotation the inclination would come out near the
    // obliquity, about 0.41 rad, instead of near zero.
    EquatorToEcliptical(eps, E);
    mprod(E, p, pe, 3, 3, 1);
    mprod(E, v, ve, 3, 3, 1);
    // Relative two-body motion takes the sum of the masses. The gravity index is one below the
    // PlanetEphemeris code: the Earth is 3 there and 2 here.
    ASSERT_EQ(VectorToElements(GetPlanetGravity(10) + GetPlanetGravity(2) + GetPlanetGravity(9), pe, ve, el), 1);
    EXPECT_NEAR(el[0], 1.0, 0.001);  // the Moon perturbs the Earth's osculating orbit
    EXPECT_NEAR(el[1], 0.0167, 0.0005);
    EXPECT_LT(el[2], 0.0005);
    EXPECT_NEAR(el[5], 2 * kPi / 365.256, 0.0001);
}

TEST(Orbits, RefusesDegenerateInput)
{
    const double gm = GetPlanetGravity(10);
    double el[7];
    const double zero[3] = {0, 0, 0}, r[3] = {1, 0, 0}, radial[3] = {0.01, 0, 0};
    EXPECT_EQ(VectorToElements(gm, zero, r, el), 0);
    EXPECT_EQ(VectorToElements(gm, r, radial, el), 0);
    EXPECT_EQ(VectorToElements(0.0, r, r, el), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double bad[3] = {nan, 0, 0};
    EXPECT_EQ(VectorToElements(gm, bad, r, el), 0);
    // A refused call must also clear all seven outputs, so no stale elements remain.
    for (double x : el) EXPECT_EQ(x, 0.0);
    OrbitalElements e{};
    double p[3], v[3];
    EXPECT_EQ(kepler(2, gm, 2451545, 0.0, e, p, v), 0);  // q = 0
    e.q = 1.0;
    e.e = nan;
    EXPECT_EQ(kepler(2, gm, 2451545, 0.0, e, p, v), 0);
    EXPECT_EQ(vmod(p), 0.0);
}

namespace {
long double Cosine(long double t) { return std::cos(static_cast<double>(t)); }
// Has no real root: at the ends -1 and 3 it gives 2 and 10, so -1 is the expected answer whichever
// end is passed first.
long double Square(long double t) { return t * t + 1.0L; }
long double Step(long double t) { return t < 2.0L ? -1.0L : 1.0L; }
}  // namespace

TEST(Orbits, Zeroin)
{
    EXPECT_NEAR(static_cast<double>(Zeroin(0.0L, 3.0L, Cosine, 1e-7L)), kPi / 2, 1e-7);
    // At Julian date size a double still resolves about 5e-10 day, well inside the 1e-7 tolerance.
    EXPECT_NEAR(static_cast<double>(Zeroin(2451545.0L, 2451548.0L, [](long double t) { return t - 2451546.123456L; }, 1e-7L)),
                2451546.123456, 1e-7);
    // Same sign at both ends: the end nearer to a zero, no hang.
    EXPECT_EQ(Zeroin(-1.0L, 3.0L, Square, 1e-7L), -1.0L);
    EXPECT_EQ(Zeroin(3.0L, -1.0L, Square, 1e-7L), -1.0L);
    // A jump is bracketed to the tolerance.
    EXPECT_NEAR(static_cast<double>(Zeroin(0.0L, 5.0L, Step, 1e-9L)), 2.0, 1e-8);
}

TEST(Helpers, VectorsAndMatrices)
{
    double a[3] = {1, 2, 2}, b[3] = {0, 1, 0}, c[3];
    EXPECT_EQ(vmod(a), 3.0);
    double len = 0;
    EXPECT_EQ(vmod(a, 3, &len), 3.0);
    EXPECT_EQ(len, 3.0);
    EXPECT_EQ(svprod(a, b), 2.0);
    vprod(a, b, c);
    EXPECT_EQ(c[0], -2.0);
    EXPECT_EQ(c[2], 1.0);
    vprod(a, b, a);  // aliasing
    EXPECT_EQ(a[0], -2.0);
    double z[3] = {0, 0, 0}, u[3];
    EXPECT_EQ(norm(z, u), 0.0);
    EXPECT_EQ(vmod(u), 0.0);
    double w[3] = {3, 0, 4};
    // Returns the length before scaling; w itself becomes (0.6, 0, 0.8), which the angle checks
    // below rely on.
    EXPECT_EQ(norm(w), 5.0);
    EXPECT_NEAR(vmod(w), 1.0, 1e-15);
    double M[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, T[9], P[9];
    mtrans(M, T);
    EXPECT_EQ(T[1], 4.0);
    mtrans(M, M);  // in place
    EXPECT_EQ(M[1], 4.0);
    mprod(M, T, P, 3, 3, 3);
    // M now equals T, so this is row (1, 4, 7) times column (1, 2, 3), which is 30.
    EXPECT_EQ(P[0], 1 * 1 + 4 * 2 + 7 * 3);  // T x T
    mprod(P, P, P, 3, 3, 3);  // in place
    double row[3] = {1, 0, 0}, out[3];
    mprod(row, T, out, 1, 3, 3);
    EXPECT_EQ(out[2], 7.0);
    // Spherical and back.
    double v[3] = {-1, -1, 1}, s[3], back[3];
    psf(v, 0.0, s);
    EXPECT_NEAR(s[0], std::sqrt(3.0), 1e-15);
    // Longitude runs from 0 upwards: the third quadrant gives 225 degrees, not -135.
    EXPECT_NEAR(s[1], 1.25 * kPi, 1e-15);
    EXPECT_GE(s[1], 0.0);
    sfp(s, back);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], v[i], 1e-15);
    psf(z, 0.0, s);
    EXPECT_EQ(s[0] + s[1] + s[2], 0.0);
    EXPECT_NEAR(VectorsAngle(0, b, w), kPi / 2, 1e-15);
    EXPECT_EQ(VectorsAngle(0, z, w), 0.0);
    // Fractions scaled by 2^30. x times y is 2^59 before rescaling, beyond 32 bits, and 2^29 after
    // it.
    const int32_t one = 1 << 30, half = 1 << 29;
    const int32_t x[3] = {one, 0, 0}, y[3] = {half, half, 0};
    EXPECT_EQ(svprodFract(x, x, 3), one);
    EXPECT_EQ(svprodFract(x, y, 3), half);
    EXPECT_EQ(svprodFract(y, y, 3), half);
}

TEST(Helpers, NumbersAndAngles)
{
    // A negative base keeps its sign under a fractional exponent, where std::pow would return NaN.
    EXPECT_NEAR(SafePow(-8.0, 1.0 / 3.0), -2.0, 1e-15);
    EXPECT_EQ(SafePow(-2.0, 3.0), -8.0);
    EXPECT_EQ(SafePow(2.0, 10.0), 1024.0);
    EXPECT_EQ(SafePow(0.0, 0.63), 0.0);
    EXPECT_TRUE(std::isfinite(SafePow(-0.5, 1.22)));
    EXPECT_EQ(sign(2.0, -5.0), -2.0);
    EXPECT_EQ(sign(-2.0, 5.0), 2.0);
    EXPECT_EQ(sign(-2.0, 0.0), 2.0);
    EXPECT_EQ(sign(-3.0), -1.0);
    EXPECT_EQ(sign(0.0), 1.0);
    // Each part carries its own sign: -12 degrees and -30 minutes add up to -12.5.
    EXPECT_NEAR(degree_to_rad(0, AngleParts16{-12, -30, 0, 1}), -12.5 * kDeg, 1e-15);
    EXPECT_NEAR(degree_to_rad(0, 48, 51, 36, 1), (48 + 51 / 60.0 + 36 / 3600.0) * kDeg, 1e-15);
    EXPECT_NEAR(hour_to_rad(AngleParts16{6, 30, 0, 0}), 97.5 * kDeg, 1e-15);
    EXPECT_NEAR(hour_to_rad(23, 59, 60, 0), 2 * kPi, 1e-15);
    struct D {
        double deg;
        int16_t d, m, s;
    } degs[] = {{-0.5, 0, -30, 0}, {12 + 34 / 60.0 + 56 / 3600.0, 12, 34, 56}, {-(1 + 1 / 3600.0), -1, 0, -1},
                {89.99999999, 89, 59, 59}, {0.0, 0, 0, 0}, {-0.0001, 0, 0, 0}, {359.5, 359, 30, 0}};
    for (const D& c : degs) {
        int16_t d, m, s;
        ASSERT_EQ(rad_to_degree(c.deg * kDeg, 0, &d, &m, &s), 1);
        EXPECT_EQ(d, c.d) << c.deg;
        EXPECT_EQ(m, c.m) << c.deg;
        EXPECT_EQ(s, c.s) << c.deg;
        int16_t d1, m1, s1;
        rad_to_degree(c.deg * kDeg, 1, &d1, &m1, &s1);  // the flag changes nothing
        EXPECT_EQ(d1, d);
    }
    int16_t h, m, s;
    ASSERT_EQ(rad_to_hour(2 * kPi, &h, &m, &s), 1);
    // A full turn stays 24 hours and does not wrap to 0.
    EXPECT_EQ(h, 24);
    EXPECT_EQ(m, 0);
    rad_to_hour((5 + 34 / 60.0 + 12 / 3600.0) * 15 * kDeg, &h, &m, &s);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(m, 34);
    EXPECT_EQ(s, 12);
    EXPECT_EQ(rad_to_hour(std::numeric_limits<double>::quiet_NaN(), &h, &m, &s), 0);
    EXPECT_EQ(h, 0);
    // 1e10 rad is about 5.7e11 degrees, far beyond a 16-bit degree count.
    EXPECT_EQ(rad_to_degree(1e10, 0, &h, &m, &s), 0);
    // 16.16 input, 2.30 output: 0x00038000 is 3.5, and its fraction 0.5 becomes 2^29.
    EXPECT_EQ(FractOfFixed(0x00038000), 1 << 29);
    EXPECT_EQ(FractOfFixed(-0x8000), 1 << 29);  // -0.5 = -1 + 0.5
    EXPECT_EQ(FractOfFixed(0x00050000), 0);
    EXPECT_EQ(round_double(0.49999999), 0.0);
}
