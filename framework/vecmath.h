// Double-precision geometry: 3-vectors, 3x3 matrices, attitude angles and
// directions. Vectors are columns; matrices are row-major and act as M v; the
// rows of a camera or body matrix are its axes, the third row is the direction
// of view. Angles are radians. Every function is pure and returns by value.
#pragma once

struct Vector3 {
    double x, y, z;
};

// Nine doubles row by row (m00, m01, m02, m10, ... m22).
struct Matrix3 {
    double m00, m01, m02;
    double m10, m11, m12;
    double m20, m21, m22;
};
static_assert(sizeof(Vector3) == 3 * sizeof(double));
static_assert(sizeof(Matrix3) == 9 * sizeof(double));

// Conversions from and to the flat nine-double form used by the ephemeris
// library and the view records.
Matrix3 Matrix3FromArray(const double m[9]);
void Matrix3ToArray(const Matrix3& m, double out[9]);
inline Vector3 Matrix3Row(const Matrix3& m, int i)
{
    const double* p = &m.m00 + 3 * i;
    return {p[0], p[1], p[2]};
}

// Vectors.
Vector3 Vector3Zero();
Vector3 Vector3Make(double x, double y, double z);
Vector3 Vector3Add(const Vector3& a, const Vector3& b);
Vector3 Vector3Sub(const Vector3& a, const Vector3& b);
Vector3 Vector3Cross(const Vector3& a, const Vector3& b);
double Vector3Dot(const Vector3& a, const Vector3& b);
Vector3 Vector3Scale(double s, const Vector3& a);
// a / |a|; (0, 0, 1) when a.a <= 1e-18.
Vector3 Vector3Normalize(const Vector3& a);
void Vector3NormalizeSelf(Vector3& a);
Vector3 CrossProduct(Vector3 a, Vector3 b);

// Matrices.
Matrix3 Matrix3Make(double m00, double m01, double m02, double m10, double m11, double m12,
                    double m20, double m21, double m22);
// The transpose of the matrix the nine values form row by row.
Matrix3 Matrix3FromValues(double m00, double m01, double m02, double m10, double m11, double m12,
                          double m20, double m21, double m22);
Matrix3 Matrix3Identity();
Matrix3 Matrix3Diagonal(double d);
Matrix3 Matrix3FromColumns(const Vector3& a, const Vector3& b, const Vector3& c);
Vector3 Matrix3MulVector(const Matrix3& m, const Vector3& v);
Vector3 Matrix3TransposeMulVector(const Matrix3& m, const Vector3& v);
Vector3 RotateVector(Matrix3 m, Vector3 v);
Matrix3 Matrix3Mul(const Matrix3& a, const Matrix3& b);
Matrix3 Matrix3Transpose(const Matrix3& m);
Matrix3 Matrix3RotationX(double a);
Matrix3 Matrix3RotationY(double a);
Matrix3 Matrix3RotationZ(double a);

// Re-orthonormalisation of the columns; a matrix that is already orthonormal
// within 2e-8 (lengths) and 1e-8 (dot products) comes back bit for bit.
Matrix3 Matrix3Orthonormalize(const Matrix3& m);
void Matrix3OrthonormalizeSelf(Matrix3& m);

// Attitude from yaw (longitude of the view), pitch (latitude), roll.
Matrix3 Matrix3FromAngles(double yaw, double pitch, double roll);
void Matrix3ToAngles(const Matrix3& m, double& yaw, double& pitch, double& roll);
void Matrix3DropRoll(Matrix3& m);
void Matrix3Level(Matrix3& m);
void Matrix3TurnTowards(double longitude, double latitude, Matrix3& m);
void Matrix3TurnRoll(Matrix3& m, double angle, double& yaw, double& pitch, double& roll);
void Matrix3TurnPitch(Matrix3& m, double angle, double& yaw, double& pitch, double& roll);
void Matrix3TurnYaw(Matrix3& m, double angle, double& yaw, double& pitch, double& roll);

// Directions.
Vector3 VectorFromAngles(double longitude, double latitude);
// Longitude in [0, 2 pi), latitude in [-pi/2, pi/2].
void AnglesFromVector(double x, double y, double z, double& longitude, double& latitude);
// e0 = -unit(a), e2 = unit(unit(b) x e0), e1 = e2 x e0.
void FrameFromTwoVectors(const Vector3& a, const Vector3& b, Vector3 axes[3]);
// The spherical coordinates (radius s1, longitude s2, latitude s3) expressed in
// the frame of FrameFromTwoVectors(a, b).
Vector3 DirectionInFrame(const Vector3& a, const Vector3& b, double s1, double s2, double s3);
