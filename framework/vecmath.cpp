/*
 * Builds and reshapes 3x3 attitude matrices and converts between vectors, matrices and angles.
 * Most attitude work meets in one pair: Matrix3FromAngles writes the three axes as rows,
 * Matrix3ToAngles reads them back, and the turning functions multiply a small rotation in from the
 * left, which mixes rows, before reading the angles again. Matrix3Orthonormalize works on columns
 * instead and clears the rounding that such products gather. Nothing is kept between calls.
 */
#include "framework/vecmath.h"
#include "framework/constants.h"

#include <cmath>

namespace {
// At this sine of the pitch its cosine is only about 1.4e-7, too small for the terms that carry
// yaw and roll to separate them.
constexpr double kPoleLimit = 0.99999999999999;

// Length and unit vector as the ephemeris library's vector routines form them;
// a zero vector stays zero.
double Length(const Vector3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
Vector3 Unit(const Vector3& a)
{
    double l = Length(a);
    if (l == 0.0) return a;
    return {a.x / l, a.y / l, a.z / l};
}
}  // namespace

Matrix3 Matrix3FromArray(const double m[9])
{
    return {m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]};
}

void Matrix3ToArray(const Matrix3& m, double out[9])
{
    // Walking from m00 through all nine members relies on the unpadded layout that the header
    // asserts.
    const double* p = &m.m00;
    for (int i = 0; i < 9; ++i) out[i] = p[i];
}

Vector3 Vector3Zero() { return {0.0, 0.0, 0.0}; }
Vector3 Vector3Make(double x, double y, double z) { return {x, y, z}; }
Vector3 Vector3Add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Vector3Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vector3 Vector3Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Vector3Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Vector3Scale(double s, const Vector3& a) { return {s * a.x, s * a.y, s * a.z}; }

Vector3 Vector3Normalize(const Vector3& a)
{
    double q = Vector3Dot(a, a);
    // The limit is on the squared length, so vectors up to 1e-9 long give the z axis; the negated
    // test sends NaN there too. Unit differs: (1e-10, 0, 0) becomes (1, 0, 0) there but (0, 0, 1)
    // here.
    if (!(q > 1e-18)) return {0.0, 0.0, 1.0};
    double l = std::sqrt(q);
    return {a.x / l, a.y / l, a.z / l};
}

void Vector3NormalizeSelf(Vector3& a) { a = Vector3Normalize(a); }
Vector3 CrossProduct(Vector3 a, Vector3 b) { return Vector3Cross(a, b); }

Matrix3 Matrix3Make(double m00, double m01, double m02, double m10, double m11, double m12,
                    double m20, double m21, double m22)
{
    return {m00, m01, m02, m10, m11, m12, m20, m21, m22};
}

Matrix3 Matrix3FromValues(double m00, double m01, double m02, double m10, double m11, double m12,
                          double m20, double m21, double m22)
{
    return {m00, m10, m20, m01, m11, m21, m02, m12, m22};
}

Matrix3 Matrix3Identity() { return Matrix3Diagonal(1.0); }
Matrix3 Matrix3Diagonal(double d) { return {d, 0, 0, 0, d, 0, 0, 0, d}; }

Matrix3 Matrix3FromColumns(const Vector3& a, const Vector3& b, const Vector3& c)
{
    return {a.x, b.x, c.x, a.y, b.y, c.y, a.z, b.z, c.z};
}

Vector3 Matrix3MulVector(const Matrix3& m, const Vector3& v)
{
    return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z,
            m.m10 * v.x + m.m11 * v.y + m.m12 * v.z,
            m.m20 * v.x + m.m21 * v.y + m.m22 * v.z};
}

// For a rotation matrix the transpose is the inverse, so this undoes Matrix3MulVector without
// building a second matrix.
Vector3 Matrix3TransposeMulVector(const Matrix3& m, const Vector3& v)
{
    return {m.m00 * v.x + m.m10 * v.y + m.m20 * v.z,
            m.m01 * v.x + m.m11 * v.y + m.m21 * v.z,
            m.m02 * v.x + m.m12 * v.y + m.m22 * v.z};
}

Vector3 RotateVector(Matrix3 m, Vector3 v) { return Matrix3MulVector(m, v); }

Matrix3 Matrix3Mul(const Matrix3& a, const Matrix3& b)
{
    const double* A = &a.m00;
    const double* B = &b.m00;
    // The product goes into a separate matrix, so callers may assign it back to one of the
    // operands.
    Matrix3 r;
    double* R = &r.m00;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            R[3 * i + j] = A[3 * i] * B[j] + A[3 * i + 1] * B[3 + j] + A[3 * i + 2] * B[6 + j];
    return r;
}

Matrix3 Matrix3Transpose(const Matrix3& m)
{
    return {m.m00, m.m10, m.m20, m.m01, m.m11, m.m21, m.m02, m.m12, m.m22};
}

Matrix3 Matrix3RotationX(double a)
{
    double c = std::cos(a), s = std::sin(a);
    return {1, 0, 0, 0, c, s, 0, -s, c};
}

// The sine has the opposite sign pattern to the X and Z rotations: a quarter turn here takes z to
// x, while Matrix3RotationZ takes x to -y.
Matrix3 Matrix3RotationY(double a)
{
    double c = std::cos(a), s = std::sin(a);
    return {c, 0, s, 0, 1, 0, -s, 0, c};
}

Matrix3 Matrix3RotationZ(double a)
{
    double c = std::cos(a), s = std::sin(a);
    return {c, s, 0, -s, c, 0, 0, 0, 1};
}

Matrix3 Matrix3Orthonormalize(const Matrix3& m)
{
    Vector3 c0{m.m00, m.m10, m.m20};
    Vector3 c1{m.m01, m.m11, m.m21};
    Vector3 c2{m.m02, m.m12, m.m22};
    // These are squared lengths, so a tolerance of 2e-8 allows about 1e-8 in the length itself.
    double l0 = Vector3Dot(c0, c0), l1 = Vector3Dot(c1, c1), l2 = Vector3Dot(c2, c2);
    double d01 = Vector3Dot(c0, c1), d02 = Vector3Dot(c0, c2), d12 = Vector3Dot(c1, c2);
    if (std::fabs(l0 - 1.0) <= 2e-8 && std::fabs(l1 - 1.0) <= 2e-8 && std::fabs(l2 - 1.0) <= 2e-8 &&
        std::fabs(d01) <= 1e-8 && std::fabs(d02) <= 1e-8 && std::fabs(d12) <= 1e-8)
        return m;
    // A zero first column keeps the projection step finite.
    double k = l0 > 0.0 ? d01 / l0 : 0.0;
    Vector3 n1 = Vector3Normalize(Vector3Sub(c1, Vector3Scale(k, c0)));
    Vector3 n0 = l0 > 0.0 ? Vector3Scale(1.0 / std::sqrt(l0), c0) : c0;
    // The third column is rebuilt from the other two and its old value dropped, so errors in it do
    // not survive and the result is right-handed.
    Vector3 n2 = Vector3Cross(n0, n1);
    return Matrix3FromColumns(n0, n1, n2);
}

void Matrix3OrthonormalizeSelf(Matrix3& m) { m = Matrix3Orthonormalize(m); }

Matrix3 Matrix3FromAngles(double yaw, double pitch, double roll)
{
    double cy = std::cos(yaw), sy = std::sin(yaw);
    double cp = std::cos(pitch), sp = std::sin(pitch);
    double cr = std::cos(roll), sr = std::sin(roll);
    return {-cr * sy - sr * sp * cy, cr * cy - sr * sp * sy, sr * cp,
            sr * sy - cr * sp * cy,  -sr * cy - cr * sp * sy, cr * cp,
            cp * cy,                 cp * sy,                 sp};
}

void Matrix3ToAngles(const Matrix3& m, double& yaw, double& pitch, double& roll)
{
    // Near a pole only yaw + roll (looking up) or yaw - roll (looking down) can be recovered. It
    // is all given to yaw and roll becomes 0. The test also catches a sine rounded slightly above
    // 1, which asin would turn into NaN.
    if (std::fabs(m.m22) >= kPoleLimit) {
        pitch = m.m22 * kHalfPiRounded;
        roll = 0.0;
        yaw = std::atan2(-m.m00, m.m01);
    } else {
        pitch = std::asin(m.m22);
        yaw = std::atan2(m.m21, m.m20);
        roll = std::atan2(m.m02, m.m12);
    }
}

void Matrix3DropRoll(Matrix3& m)
{
    double yaw, pitch, roll;
    Matrix3ToAngles(m, yaw, pitch, roll);
    m = Matrix3FromAngles(yaw, pitch, 0.0);
}

// Keeps the view direction and makes the first axis horizontal, as z cross view. This gives the
// rows of Matrix3FromAngles with roll 0, but without going through angles.
void Matrix3Level(Matrix3& m)
{
    Vector3 p = Matrix3Row(m, 2);
    Vector3 h = Vector3Cross({0.0, 0.0, 1.0}, p);
    // Within about 1e-6 radians of a pole the horizontal axis is undefined, so the matrix stays as
    // it is.
    if (Vector3Dot(h, h) < 1e-12) return;
    h = Vector3Normalize(h);
    Vector3 s = Vector3Cross(p, h);
    m = {h.x, h.y, h.z, s.x, s.y, s.z, p.x, p.y, p.z};
}

// Turns the whole attitude by the shortest arc that brings the view onto the given direction, so
// the roll follows from the arc and is not reset.
void Matrix3TurnTowards(double longitude, double latitude, Matrix3& m)
{
    Vector3 p = Matrix3Row(Matrix3FromAngles(longitude, latitude, 0.0), 2);
    Vector3 q = Matrix3Row(m, 2);
    Vector3 r = Vector3Cross(q, p);
    double d = Vector3Dot(q, p);
    double s = Length(r);
    if (s >= 1e-6) {
        r = Vector3Scale(1.0 / s, r);
        // In this basis the turn is a plain rotation about its first axis, r. The old view q is
        // (0, 0, 1) there, R makes it (0, -s, d), and the transpose of S brings that back as p.
        Matrix3 S = Matrix3FromColumns(r, Vector3Cross(q, r), q);
        Matrix3 R{1, 0, 0, 0, d, s, 0, -s, d};
        m = Matrix3Orthonormalize(Matrix3Mul(Matrix3Mul(Matrix3Mul(m, S), R), Matrix3Transpose(S)));
    } else if (d < 0.0) {
        // An opposite target leaves no unique turning axis, so the second row serves: negating the
        // other two is a half turn about it and keeps the handedness. A view already on target is
        // left alone.
        m.m00 = -m.m00; m.m01 = -m.m01; m.m02 = -m.m02;
        m.m20 = -m.m20; m.m21 = -m.m21; m.m22 = -m.m22;
    }
}

// Keeps the first row and swings the view towards the second for a positive angle.
void Matrix3TurnRoll(Matrix3& m, double angle, double& yaw, double& pitch, double& roll)
{
    m = Matrix3Mul(Matrix3RotationX(-angle), m);
    Matrix3ToAngles(m, yaw, pitch, roll);
}

// Keeps the second row; a positive angle swings the view away from the first.
void Matrix3TurnPitch(Matrix3& m, double angle, double& yaw, double& pitch, double& roll)
{
    m = Matrix3Mul(Matrix3RotationY(angle), m);
    Matrix3ToAngles(m, yaw, pitch, roll);
}

// Mixes only the first two rows, so the view direction stays and, away from the poles, the angle
// is added to the returned roll.
void Matrix3TurnYaw(Matrix3& m, double angle, double& yaw, double& pitch, double& roll)
{
    m = Matrix3Mul(Matrix3RotationZ(angle), m);
    Matrix3ToAngles(m, yaw, pitch, roll);
}

Vector3 VectorFromAngles(double longitude, double latitude)
{
    double cl = std::cos(latitude);
    return {cl * std::cos(longitude), cl * std::sin(longitude), std::sin(latitude)};
}

void AnglesFromVector(double x, double y, double z, double& longitude, double& latitude)
{
    const double t = 1e-13;
    double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    // Written as a negated comparison so that NaN input also yields 0, 0.
    if (!(std::sqrt(x * x + y * y + z * z) > t)) {
        longitude = 0.0;
        latitude = 0.0;
    } else if (ax < t && ay < t) {
        longitude = 0.0;
        latitude = z > 0.0 ? kHalfPiRounded : -kHalfPiRounded;
    } else if (ay < t && az < t) {
        longitude = x > 0.0 ? 0.0 : kPi;
        latitude = 0.0;
    } else if (ax < t && az < t) {
        // Axis directions get fixed values free of rounding: (0, -2, 0) gives three quarters of a
        // turn and latitude 0.
        longitude = y > 0.0 ? kHalfPiRounded : 4.71238898038469;
        latitude = 0.0;
    } else {
        longitude = std::atan2(y, x);
        // atan2 returns negative angles for y below 0: (1, -1, 0) gives -pi/4, which becomes 7
        // pi/4.
        if (longitude < 0.0) longitude += kTwoPiRounded;
        // The pole case above has already taken x and y both near zero, so the divisor is not zero
        // here.
        latitude = std::atan2(z / std::sqrt(x * x + y * y), 1.0);
    }
}

void FrameFromTwoVectors(const Vector3& a, const Vector3& b, Vector3 axes[3])
{
    Vector3 e0 = Vector3Scale(-1.0, Unit(a));
    // If b is parallel to a and the product is exactly zero, Unit keeps it zero and the last two
    // axes are zero vectors. For a = x and b = y the axes are -x, -y and z.
    Vector3 e2 = Unit(Vector3Cross(Unit(b), e0));
    axes[0] = e0;
    axes[1] = Vector3Cross(e2, e0);
    axes[2] = e2;
}

Vector3 DirectionInFrame(const Vector3& a, const Vector3& b, double s1, double s2, double s3)
{
    Vector3 e[3];
    FrameFromTwoVectors(a, b, e);
    // Longitude and latitude 0 point along e[0], which is opposite to a.
    Vector3 v = Vector3Scale(s1, VectorFromAngles(s2, s3));
    return Vector3Add(Vector3Add(Vector3Scale(v.x, e[0]), Vector3Scale(v.y, e[1])), Vector3Scale(v.z, e[2]));
}
