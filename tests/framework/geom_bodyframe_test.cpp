/*
 * Checks the matrices that carry a body's own axes into a sky frame. BodyRotationElements gives
 * the pole angles a0 and d0 and the spin angle w in radians; BodyRotationMatrix combines them with
 * a precession matrix into a matrix with the body's axes as columns. BodyFrameMatrix sits above
 * both: it takes UT, converts to ET and picks the precession epoch, while the Earth goes through
 * its sidereal time instead. Expected values come from formulas in degrees or from the lower layer
 * called by hand, where some comparisons are byte for byte.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "framework/bodyframe.h"
#include "framework/geomephem.h"

namespace {
// Keep these digits: the value lies about five units in the last place below the double nearest pi
// / 180. EXPECT_DOUBLE_EQ in MarsAtJ2000 accepts four units, so the rounder constant would fail
// there.
constexpr double kRad = 0.017453292519943278;
constexpr double kPi = 3.141592653589793;

// Walks nine doubles from m00, so Matrix3 must hold its elements contiguously with m00 first. An
// eps of 0 asks for equal values but lets 0.0 match -0.0, which memcmp would not.
void ExpectMatrixNear(const Matrix3& a, const Matrix3& b, double eps)
{
    const double* p = &a.m00;
    const double* q = &b.m00;
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(p[i], q[i], eps) << i;
}

double Wrap(double deg)
{
    // fmod keeps the sign and leaves a value between -360 and 360, so a single shift is enough:
    // 350 becomes -10 and -190 becomes 170. Differences of angles can then be compared with 0
    // whatever whole turns they contain.
    deg = std::fmod(deg, 360.0);
    if (deg > 180.0) deg -= 360.0;
    if (deg < -180.0) deg += 360.0;
    return deg;
}
}  // namespace

TEST(GeomBodyFrame, SelectorsOtherThanZeroAndOneGiveIdentity)
{
    for (int body : {1, 3, 10, 20, 46}) {
        Matrix3 m;
        BodyFrameMatrix(2, body, 2451545, 0.3, m);
        ExpectMatrixNear(m, Matrix3Identity(), 0);
        BodyFrameMatrix(-1, body, 2451545, 0.3, m);
        ExpectMatrixNear(m, Matrix3Identity(), 0);
    }
    // Selectors 0 and 1 must agree to the last bit for this body, including the signs of zeros.
    Matrix3 a, b;
    BodyFrameMatrix(0, 4, 2455000, 0.25, a);
    BodyFrameMatrix(1, 4, 2455000, 0.25, b);
    EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a));
}

TEST(GeomBodyFrame, EarthFromSiderealTime)
{
    ExpectMatrixNear(EarthFrameFromSiderealTime(0.0), Matrix3Identity(), 0);
    Matrix3 q = EarthFrameFromSiderealTime(kPi / 2);
    // The double kPi / 2 is not exactly a right angle, so its cosine is about 6e-17 rather than 0.
    // The sine rounds to 1, which allows exact checks on the other elements.
    EXPECT_NEAR(q.m00, 0, 1e-16);
    EXPECT_EQ(q.m01, -1.0);
    EXPECT_EQ(q.m02, 0.0);
    EXPECT_EQ(q.m10, 1.0);
    const int32_t day = 2460000;
    const double ut = 0.375;
    Matrix3 e;
    BodyFrameMatrix(0, 3, day, ut, e);
    // GeomEtMinusUt returns seconds, hence the division to get days. The sidereal time is asked
    // for at ET, though the caller passed UT.
    double et = ut + GeomEtMinusUt(day, ut) / 86400.0;
    ExpectMatrixNear(e, EarthFrameFromSiderealTime(GeomSiderealTime(day, et)), 0);
}

TEST(GeomBodyFrame, MarsAtJ2000)
{
    double a0, d0, w;
    BodyRotationElements(4, 2451545, 0.0, a0, d0, w);
    EXPECT_DOUBLE_EQ(a0, 317.681 * kRad);
    EXPECT_DOUBLE_EQ(d0, 52.886 * kRad);
    EXPECT_DOUBLE_EQ(w, 176.901 * kRad);
    // Without precession the columns are the prime meridian, the third axis and the pole.
    Matrix3 m;
    BodyRotationMatrix(2451545, 0.0, 4, Matrix3Identity(), m);
    EXPECT_NEAR(m.m02, std::cos(a0) * std::cos(d0), 1e-15);
    EXPECT_NEAR(m.m12, std::sin(a0) * std::cos(d0), 1e-15);
    EXPECT_NEAR(m.m22, std::sin(d0), 1e-15);
    EXPECT_NEAR(m.m20, std::sin(w) * std::cos(d0), 1e-15);
    // Orthonormality alone would also accept a mirrored frame. The triple product below must be
    // +1, which rules that out.
    Matrix3 i = Matrix3Mul(m, Matrix3Transpose(m));
    ExpectMatrixNear(i, Matrix3Identity(), 1e-14);
    const Matrix3 t = Matrix3Transpose(m);
    EXPECT_NEAR(Vector3Dot(Vector3Cross(Matrix3Row(t, 0), Matrix3Row(t, 1)), Matrix3Row(t, 2)), 1.0, 1e-14);
    // A day later: one turn of 350.891983 degrees more.
    BodyRotationElements(4, 2451546, 0.0, a0, d0, w);
    // The result is not reduced to one turn: 176.901 + 350.891983 is expected back as 527.792983
    // degrees.
    EXPECT_NEAR(w, (176.901 + 350.891983) * kRad, 1e-12);
}

TEST(GeomBodyFrame, ElementsTable)
{
    // The rate times the days is reduced by whole turns before the constant is added. For body 12
    // after 1000 days, 1128844.585664 degrees leaves 244.585664, and 35.06 more gives 279.645664.
    // Pole drifts are per century of 36525 days.
    struct Case { int body; double d; double a0, d0, w; } cases[] = {
        {1, 0, 281.01, 61.45, 329.68},
        {2, 10, 272.76, 67.16, 160.2 - std::fmod(14.813688, 360.0)},  // Venus turns backwards
        {7, 1, 257.311, -15.175, 203.81 - 141.1600928},                   // Uranus too
        {9, 1, 313.02, 9.09, 236.77 - 56.3623195},                        // and Pluto
        {12, 1000, 317.68 - 0.108 * 1000 / 36525, 52.9 - 0.061 * 1000 / 36525, 35.06 + std::fmod(1128844.585 + 6.644e-4, 360.0)},
        {44, 0, 299.36 - 32.35 * std::sin(177.85 * kRad), 41.17 + 22.55 * std::cos(177.85 * kRad),
         296.53 + 22.25 * std::sin(177.85 * kRad)},
        {46, 0, 313.02, 9.09, 56.77},
        {39, 1, 257.43, -15.1, 156.22 - 142.8356681},  // Ariel
    };
    for (const auto& c : cases) {
        double a0, d0, w;
        BodyRotationElements(c.body, 2451545 + int32_t(c.d), 0.0, a0, d0, w);
        EXPECT_NEAR(a0 / kRad, c.a0, 1e-9) << c.body;
        EXPECT_NEAR(d0 / kRad, c.d0, 1e-9) << c.body;
        EXPECT_NEAR(w / kRad, c.w, 1e-8) << c.body;
    }
    // Centuries move the poles.
    double a0, d0, w;
    BodyRotationElements(37, 2451545 + 36525, 0.0, a0, d0, w);  // Iapetus
    EXPECT_NEAR(a0 / kRad, 318.16 - 3.949, 1e-9);
    EXPECT_NEAR(d0 / kRad, 75.03 - 1.143, 1e-9);
}

// Numbers outside the table, such as 0, 47 and 99, are accepted like bodies that have no elements.
TEST(GeomBodyFrame, BodiesWithoutElementsUseTheFramePole)
{
    for (int body : {21, 19, 26, 36, 45, 0, 47, 99}) {
        Matrix3 m;
        Matrix3 p = Matrix3RotationZ(0.3);
        BodyRotationMatrix(2451545, 0.0, body, p, m);
        // The columns put the body's x axis on the frame's y axis and keep z as the pole. This is
        // what a0 = 0, d0 = 90 degrees and W = 0 give, since the node lies 90 degrees past a0.
        Matrix3 r{0, -1, 0, 1, 0, 0, 0, 0, 1};
        ExpectMatrixNear(m, Matrix3Mul(p, r), 1e-14);
    }
}

TEST(GeomBodyFrame, MoonAndSunFromFixedPointConstantsMatchTheirDegreeForms)
{
    for (double t50 : {-1.5, -0.3, 0.0, 0.2, 0.49, 1.9}) {
        // One unit of t50 is 3652500 days, or 10000 Julian years, so the cases reach far from the
        // epoch in both directions.
        double days = t50 / 2.737850787132101e-7;
        // floor keeps the fraction from 0 up to 1 for negative day numbers too. At t50 = -1.5 the
        // date is -3045467.5, which splits into -3045468 and 0.5; a plain cast would leave -0.5.
        int32_t day = int32_t(std::floor(2433282.5 + days));
        double frac = 2433282.5 + days - day;
        double a0, d0, w;
        BodyRotationElements(10, day, frac, a0, d0, w);
        const double e1 = 13853 / 65536.0 - 221389915 / 65536.0 * t50;
        const double e2 = 27707 / 65536.0 - 442779830 / 65536.0 * t50;
        // The double 2 * kPi has to come first in the product. Grouping 8 * 1081488042 by itself
        // would overflow int.
        double e3 = 260384 / 65536.0 + 2 * kPi * 8 * 1081488042 / 65536.0 * t50;
        double e4 = 298656 / 65536.0 + 2 * kPi * 8 * 1108809163 / 65536.0 * t50;
        double e5 = 409487 / 65536.0 + 2 * kPi * 655342523 / 65536.0 * t50;
        double a = 270.0 - 3.878 * std::sin(e1) - 0.12 * std::sin(e2) + 0.07 * std::sin(e3) - 0.017 * std::sin(e4);
        double d = 66.533 + 1.543 * std::cos(e1) + 0.024 * std::cos(e2) - 0.028 * std::cos(e3) + 0.007 * std::cos(e4);
        double wd = 244.374 + 13.17636 * days + 3.558 * std::sin(e1) + 0.121 * std::sin(e2) - 0.064 * std::sin(e3) +
                    0.016 * std::sin(e4) + 0.025 * std::sin(e5);
        EXPECT_NEAR(Wrap(a0 / kRad - a), 0, 0.01) << t50;
        EXPECT_NEAR(Wrap(d0 / kRad - d), 0, 0.01) << t50;
        // The daily rate is rounded in its degree form: allow for it over the span.
        EXPECT_NEAR(Wrap(w / kRad - wd), 0, 0.02 + std::fabs(days) * 5e-6) << t50;

        BodyRotationElements(11, day, frac, a0, d0, w);
        EXPECT_NEAR(a0 / kRad, 286.0, 0.001);  // B1950 pole
        EXPECT_NEAR(d0 / kRad, 63.8, 0.001);
        EXPECT_NEAR(Wrap(w / kRad - (240.9 + 14.1844 * days)), 0, 0.05 + std::fabs(days) * 1e-5) << t50;
    }
}

TEST(GeomBodyFrame, FrameUsesEphemerisTimeAndPrecessionFromTheEpoch)
{
    const int32_t day = 2458000;
    const double ut = 0.6;
    const double et = ut + GeomEtMinusUt(day, ut) / 86400.0;
    Matrix3 m, r;
    BodyFrameMatrix(0, 5, day, ut, m);
    // The lower functions take ET where BodyFrameMatrix takes UT. Bit equality holds if ET is
    // formed by the same expression on both sides, so keep the order of operations above.
    BodyRotationMatrix(day, et, 5, GeomPrecession(2451545, 0.0, day, et), r);
    EXPECT_EQ(0, std::memcmp(&m, &r, sizeof m));
    // Body 10 precesses from 2433282.5, not from 2451545 like body 5. A single epoch for all
    // bodies would fail here.
    BodyFrameMatrix(0, 10, day, ut, m);
    BodyRotationMatrix(day, et, 10, GeomPrecession(2433282, 0.5, day, et), r);
    EXPECT_EQ(0, std::memcmp(&m, &r, sizeof m));
}

// Every body's matrix has its axes as columns: the body-fixed point on the equator
// at longitude 0 maps to the prime meridian's direction, and the transpose takes
// that direction back to (1, 0, 0). For the Earth the prime meridian lies at the
// right ascension of the sidereal time; for Mars at the node of its equator plus W.
TEST(GeomBodyFrame, AllBodiesShareOneConvention)
{
    const int32_t day = 2460000;
    const double ut = 0.375;
    const double et = ut + GeomEtMinusUt(day, ut) / 86400.0;
    const Vector3 x{1, 0, 0}, z{0, 0, 1};

    Matrix3 earth;
    BodyFrameMatrix(0, 3, day, ut, earth);
    const double theta = GeomSiderealTime(day, et);
    const Vector3 greenwich = Matrix3MulVector(earth, x);
    EXPECT_NEAR(greenwich.x, std::cos(theta), 1e-15);
    EXPECT_NEAR(greenwich.y, std::sin(theta), 1e-15);
    EXPECT_NEAR(greenwich.z, 0, 1e-15);
    const Vector3 back = Matrix3MulVector(Matrix3Transpose(earth), greenwich);
    EXPECT_NEAR(back.x, 1, 1e-15);
    EXPECT_NEAR(back.y, 0, 1e-15);

    Matrix3 mars;
    BodyFrameMatrix(0, 4, day, ut, mars);
    double a0, d0, w;
    BodyRotationElements(4, day, et, a0, d0, w);
    const Matrix3 p = GeomPrecession(2451545, 0.0, day, et);
    // The prime meridian at the equator: the node (90 degrees past a0) turned by W
    // about the pole, in the frame of the date.
    const Vector3 node{-std::sin(a0), std::cos(a0), 0};
    const Vector3 pole{std::cos(a0) * std::cos(d0), std::sin(a0) * std::cos(d0), std::sin(d0)};
    // The cross product is the equatorial direction 90 degrees ahead of the node. W = 0 thus gives
    // the node itself and W = 90 degrees gives that second direction.
    const Vector3 meridian = Matrix3MulVector(
        p, Vector3Add(Vector3Scale(std::cos(w), node), Vector3Scale(std::sin(w), Vector3Cross(pole, node))));
    const Vector3 onMars = Matrix3MulVector(mars, x);
    EXPECT_NEAR(onMars.x, meridian.x, 1e-14);
    EXPECT_NEAR(onMars.y, meridian.y, 1e-14);
    EXPECT_NEAR(onMars.z, meridian.z, 1e-14);
    const Vector3 marsPole = Matrix3MulVector(mars, z);
    const Vector3 datePole = Matrix3MulVector(p, pole);
    EXPECT_NEAR(marsPole.x, datePole.x, 1e-14);
    EXPECT_NEAR(marsPole.z, datePole.z, 1e-14);
    // The stored form (the transpose) has the axes as rows for both bodies.
    for (const Matrix3* m : {&earth, &mars}) {
        const Matrix3 stored = Matrix3Transpose(*m);
        const Vector3 axis = Matrix3MulVector(*m, x);
        const Vector3 row = Matrix3Row(stored, 0);
        EXPECT_NEAR(Vector3Dot(axis, row), 1, 1e-14);
    }
}
