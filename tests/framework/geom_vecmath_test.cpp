/*
 * Checks the vector, matrix and angle helpers of vecmath.h against hand-worked values and against
 * products of simpler helpers. The tests share no state, so their order does not matter. Three
 * strengths of comparison are used: memcmp for bit-identical matrices, a tolerance of 0 for equal
 * values, and a small tolerance where rounding is expected. Several tests depend on the third row
 * of an attitude matrix being the view direction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "framework/vecmath.h"

namespace {
constexpr double kPi = 3.141592653589793;

// With eps 0 the components must compare equal, which still lets -0.0 pass for 0.0; the memcmp
// checks below would tell those two apart.
void ExpectNear(const Vector3& a, const Vector3& b, double eps = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// m times its transpose holds the dot products of the rows, so unit rows at right angles give the
// identity. A mirrored matrix would pass too, as handedness is not looked at.
void ExpectOrthonormal(const Matrix3& m)
{
    Matrix3 p = Matrix3Mul(m, Matrix3Transpose(m));
    const double* a = &p.m00;
    // In nine consecutive doubles the diagonal sits at indices 0, 4 and 8, hence i % 4.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], (i % 4 == 0) ? 1.0 : 0.0, 1e-12) << i;
}
}  // namespace

TEST(GeomVecmath, NormalizeOfTinyVectorIsZAxis)
{
    ExpectNear(Vector3Normalize({0, 0, 0}), {0, 0, 1}, 0);
    ExpectNear(Vector3Normalize({1e-10, 0, 0}), {0, 0, 1}, 0);  // a.a = 1e-20
    ExpectNear(Vector3Normalize({3, 0, 4}), {0.6, 0, 0.8});
    Vector3 v{0, 2, 0};
    Vector3NormalizeSelf(v);
    ExpectNear(v, {0, 1, 0}, 0);
}

TEST(GeomVecmath, CrossAndValueOrders)
{
    ExpectNear(Vector3Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1}, 0);
    ExpectNear(CrossProduct({0, 1, 0}, {0, 0, 1}), {1, 0, 0}, 0);
    Matrix3 a = Matrix3Make(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // The same nine numbers give the transpose of a: Matrix3Make takes them row by row,
    // Matrix3FromValues column by column.
    Matrix3 t = Matrix3FromValues(1, 2, 3, 4, 5, 6, 7, 8, 9);
    Matrix3 at = Matrix3Transpose(a);
    EXPECT_EQ(0, std::memcmp(&t, &at, sizeof t));
    // Multiplying by the x axis picks out the first column, (1, 4, 7); the transposed product
    // below picks the first row.
    ExpectNear(Matrix3MulVector(a, {1, 0, 0}), {1, 4, 7}, 0);
    ExpectNear(Matrix3TransposeMulVector(a, {1, 0, 0}), {1, 2, 3}, 0);
    Matrix3 c = Matrix3FromColumns({1, 4, 7}, {2, 5, 8}, {3, 6, 9});
    EXPECT_EQ(0, std::memcmp(&c, &a, sizeof a));
}

TEST(GeomVecmath, AxisRotationsTurnFramesNotVectors)
{
    // Rz(a) applied to the x axis gives its coordinates in a frame turned by +a.
    ExpectNear(Matrix3MulVector(Matrix3RotationZ(kPi / 2), {1, 0, 0}), {0, -1, 0});
    ExpectNear(Matrix3MulVector(Matrix3RotationX(kPi / 2), {0, 1, 0}), {0, 0, -1});
    // The Y matrix has the opposite sense to the other two: a quarter turn takes z to +x, while X
    // takes y to -z and Z takes x to -y.
    ExpectNear(Matrix3MulVector(Matrix3RotationY(kPi / 2), {0, 0, 1}), {1, 0, 0});
}

TEST(GeomVecmath, AttitudeMatrixIsTheProductOfAxisTurns)
{
    const double y = 0.3, p = -0.4, r = 1.1;
    // P moves the rows up cyclically, so the x row of the combined turns ends up third. RotationX
    // leaves that row alone, which is why roll does not enter the view direction compared below.
    Matrix3 P{0, 1, 0, 0, 0, 1, 1, 0, 0};
    Matrix3 ref = Matrix3Mul(Matrix3Mul(Matrix3Mul(P, Matrix3RotationX(r)), Matrix3RotationY(p)), Matrix3RotationZ(y));
    Matrix3 m = Matrix3FromAngles(y, p, r);
    const double* a = &m.m00;
    const double* b = &ref.m00;
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], b[i], 1e-15) << i;
    ExpectNear(Matrix3Row(m, 2), VectorFromAngles(y, p), 0);
    ExpectOrthonormal(m);
}

TEST(GeomVecmath, AngleRoundTrips)
{
    // Yaw comes back signed, as -2.5 shows, and the pitches of 1.5707 stop about 0.0001 short of
    // the pole, where yaw and roll can still be told apart.
    const double cases[][3] = {{0.0, 0.0, 0.0}, {1.0, 0.5, -0.3}, {-2.5, -1.2, 3.0},
                               {3.0, 1.5707, 1.0}, {0.1, -1.5707, -2.0}};
    for (const auto& c : cases) {
        double y, p, r;
        Matrix3ToAngles(Matrix3FromAngles(c[0], c[1], c[2]), y, p, r);
        EXPECT_NEAR(y, c[0], 1e-9);
        EXPECT_NEAR(p, c[1], 1e-9);
        EXPECT_NEAR(r, c[2], 1e-9);
    }
}

TEST(GeomVecmath, PoleFoldsRollIntoYaw)
{
    double y, p, r;
    Matrix3ToAngles(Matrix3FromAngles(1.0, kPi / 2, 0.7), y, p, r);
    // The pole is reported as this fixed value, a few units in the last place below kPi / 2, so
    // the comparison is exact. Yaw takes up the roll: 1.0 + 0.7 = 1.7.
    EXPECT_EQ(p, 1.570796326794895);
    EXPECT_EQ(r, 0.0);
    EXPECT_NEAR(y, 1.7, 1e-12);
    Matrix3ToAngles(Matrix3FromAngles(1.0, -kPi / 2, 0.7), y, p, r);
    EXPECT_EQ(p, -1.570796326794895);
    EXPECT_EQ(r, 0.0);
    // Looking down, roll turns the other way round the pole.
    EXPECT_NEAR(y, 0.3, 1e-12);
}

TEST(GeomVecmath, OrthonormalizeKeepsExactRotationsBitForBit)
{
    for (double a : {0.0, 0.3, 1.7, -2.9}) {
        Matrix3 m = Matrix3FromAngles(a, a / 3, -a);
        Matrix3 o = Matrix3Orthonormalize(m);
        EXPECT_EQ(0, std::memcmp(&m, &o, sizeof m)) << a;
    }
}

TEST(GeomVecmath, OrthonormalizeRebuildsThirdColumnFromFirstTwo)
{
    Matrix3 m = Matrix3FromAngles(0.4, 0.2, 0.1);
    Matrix3 g = m;
    g.m02 = 5.0; g.m12 = -3.0; g.m22 = 0.25;  // garbage third column
    // In a rotation the third column is the cross product of the first two, so nothing is lost by
    // ignoring the garbage.
    Matrix3 o = Matrix3Orthonormalize(g);
    const double* a = &o.m00;
    const double* b = &m.m00;
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], b[i], 1e-15) << i;

    // A skewed, stretched matrix comes back orthonormal, first column direction kept.
    Matrix3 s{2, 0.3, 0, 0, 1.1, 0, 0, 0.2, 7};
    Matrix3OrthonormalizeSelf(s);
    ExpectOrthonormal(s);
    EXPECT_EQ(s.m00, 1.0);
    EXPECT_EQ(s.m10, 0.0);
}

TEST(GeomVecmath, TurnsMultiplyFromTheLeft)
{
    Matrix3 m = Matrix3FromAngles(0.5, 0.2, 0.0);
    double y, p, r;
    Matrix3TurnRoll(m, 0.25, y, p, r);
    // Roll turns with the negated angle, while pitch and yaw below use theirs as given. The
    // bitwise match also ties each turn to the rounding of Matrix3Mul.
    Matrix3 expect = Matrix3Mul(Matrix3RotationX(-0.25), Matrix3FromAngles(0.5, 0.2, 0.0));
    EXPECT_EQ(0, std::memcmp(&m, &expect, sizeof m));
    double y2, p2, r2;
    Matrix3ToAngles(expect, y2, p2, r2);
    EXPECT_EQ(y, y2);
    EXPECT_EQ(p, p2);
    EXPECT_EQ(r, r2);
    Matrix3 n = Matrix3FromAngles(0.5, 0.2, 0.0);
    Matrix3TurnPitch(n, 0.1, y, p, r);
    expect = Matrix3Mul(Matrix3RotationY(0.1), Matrix3FromAngles(0.5, 0.2, 0.0));
    EXPECT_EQ(0, std::memcmp(&n, &expect, sizeof n));
    Matrix3 k = Matrix3FromAngles(0.5, 0.2, 0.0);
    Matrix3TurnYaw(k, 0.1, y, p, r);
    expect = Matrix3Mul(Matrix3RotationZ(0.1), Matrix3FromAngles(0.5, 0.2, 0.0));
    EXPECT_EQ(0, std::memcmp(&k, &expect, sizeof k));
}

TEST(GeomVecmath, DropRollAndLevel)
{
    Matrix3 m = Matrix3FromAngles(0.8, 0.3, 0.6);
    Matrix3DropRoll(m);
    double y, p, r;
    Matrix3ToAngles(m, y, p, r);
    EXPECT_NEAR(y, 0.8, 1e-12);
    EXPECT_NEAR(p, 0.3, 1e-12);
    EXPECT_NEAR(r, 0.0, 1e-12);

    Matrix3 l = Matrix3FromAngles(0.8, 0.3, 0.6);
    // Copied before the call because Matrix3Level works in place; levelling must not alter the
    // view row at all.
    Vector3 view = Matrix3Row(l, 2);
    Matrix3Level(l);
    ExpectNear(Matrix3Row(l, 2), view, 0);
    EXPECT_EQ(l.m02, 0.0);  // first row horizontal
    ExpectOrthonormal(l);

    // Here the view points straight up, so any horizontal direction is perpendicular to it and
    // none is singled out for the first row; the matrix must stay as it is.
    Matrix3 up{1, 0, 0, 0, 1, 0, 0, 0, 1};
    Matrix3 keep = up;
    Matrix3Level(up);
    EXPECT_EQ(0, std::memcmp(&up, &keep, sizeof up));
}

TEST(GeomVecmath, TurnTowardsCarriesViewOntoTarget)
{
    Matrix3 m = Matrix3FromAngles(0.2, 0.1, 0.4);
    Matrix3TurnTowards(1.3, -0.5, m);
    ExpectNear(Matrix3Row(m, 2), VectorFromAngles(1.3, -0.5));
    ExpectOrthonormal(m);

    // Already aligned: unchanged.
    Matrix3 a = Matrix3FromAngles(0.2, 0.1, 0.4);
    Matrix3 before = a;
    Matrix3TurnTowards(0.2, 0.1, a);
    EXPECT_EQ(0, std::memcmp(&a, &before, sizeof a));

    // Exactly opposite: first and third rows negated, no division by zero.
    Matrix3 o = Matrix3FromAngles(0.0, 0.0, 0.0);
    Matrix3 orig = o;
    // In doubles sin(kPi) is about 1.2e-16, not 0, yet the rows must be exact negations. Negating
    // two rows is a half turn about the middle one, so handedness is kept.
    Matrix3TurnTowards(kPi, 0.0, o);
    ExpectNear(Matrix3Row(o, 0), Vector3Scale(-1, Matrix3Row(orig, 0)), 0);
    ExpectNear(Matrix3Row(o, 1), Matrix3Row(orig, 1), 0);
    ExpectNear(Matrix3Row(o, 2), Vector3Scale(-1, Matrix3Row(orig, 2)), 0);
}

TEST(GeomVecmath, AnglesFromVectorCases)
{
    // Longitude is 0 where there is no horizontal part, and otherwise lies in [0, 2 pi): (1, -1,
    // 0) gives 7 pi / 4, not -pi / 4.
    struct Case { double x, y, z, lon, lat; } cases[] = {
        {0, 0, 0, 0, 0},
        {0, -1, 0, 4.71238898038469, 0},
        {-1, 0, 0, kPi, 0},
        {1, 0, 0, 0, 0},
        {0, 1, 0, kPi / 2, 0},
        {0, 0, 2, 0, 1.570796326794895},
        {0, 0, -2, 0, -1.570796326794895},
        {1, -1, 0, 2 * kPi - kPi / 4, 0},
        {1, 1, std::sqrt(2.0), kPi / 4, kPi / 4},
    };
    for (const auto& c : cases) {
        double lon, lat;
        AnglesFromVector(c.x, c.y, c.z, lon, lat);
        EXPECT_NEAR(lon, c.lon, 1e-13) << c.x << "," << c.y << "," << c.z;
        EXPECT_NEAR(lat, c.lat, 1e-13);
        EXPECT_GE(lon, 0.0);
        EXPECT_LT(lon, 2 * kPi);
    }
    // The grid avoids the poles, where longitude is lost, and the seam at 0, where a tiny rounding
    // error could come back as nearly 2 pi.
    for (double lon = 0.05; lon < 6.28; lon += 0.7) {
        for (double lat = -1.5; lat < 1.5; lat += 0.4) {
            Vector3 v = VectorFromAngles(lon, lat);
            double a, b;
            AnglesFromVector(v.x, v.y, v.z, a, b);
            EXPECT_NEAR(a, lon, 1e-12);
            EXPECT_NEAR(b, lat, 1e-12);
        }
    }
}

TEST(GeomVecmath, FrameFromTwoVectors)
{
    Vector3 e[3];
    FrameFromTwoVectors({2, 0, 0}, {0, 5, 0}, e);
    // The first axis is the unit of the first vector, negated.
    ExpectNear(e[0], {-1, 0, 0});
    ExpectNear(e[2], {0, 0, 1});   // unit(b) x e0 = y x -x = z
    ExpectNear(e[1], {0, -1, 0});  // e2 x e0
    // These vectors are not perpendicular (their dot product is 6), so unit(b) x e0 has a length
    // of about 0.71 and must be normalized to pass.
    FrameFromTwoVectors({1, 2, 3}, {-1, 0.5, 2}, e);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(Vector3Dot(e[i], e[j]), i == j ? 1.0 : 0.0, 1e-14);
    // Right-handed.
    ExpectNear(Vector3Cross(e[0], e[1]), e[2], 1e-14);

    // Radius 2 at longitude 0, latitude 0 lies along e0; latitude 90 along e2.
    ExpectNear(DirectionInFrame({2, 0, 0}, {0, 5, 0}, 2, 0, 0), {-2, 0, 0});
    ExpectNear(DirectionInFrame({2, 0, 0}, {0, 5, 0}, 1, 0, kPi / 2), {0, 0, 1});
    // Longitude 90 at latitude 0 lies along e1.
    ExpectNear(DirectionInFrame({2, 0, 0}, {0, 5, 0}, 1, kPi / 2, 0), {0, -1, 0});
}
