/*
 * Does the arithmetic behind the 3-D windows: vector helpers, in-place matrix operations, and
 * builders for rotation, translation and perspective matrices. The builders start from an identity
 * and overwrite the few elements they need, Matrix4x4Multiply chains the results, and
 * TransformPoint carries a point through the product. There is no shared state, and angles are in
 * radians.
 */
#include "objinfo/space3d.h"
#include <cmath>
#include <initializer_list>

Point3D Point3D::Cross(const Point3D& a, const Point3D& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void Point3D::ClampUnit()
{
    for (double* v : {&x, &y, &z}) {
        // Written as not >= 0 so that a NaN, for which the comparison is false, also becomes 0.
        if (!(*v >= 0))
            *v = 0;
        else if (*v > 1)
            *v = 1;
    }
}

Matrix4x4& Matrix4x4::SetDiagonal(double value)
{
    for (double& e : m)
        e = 0;
    m[0] = m[5] = m[10] = value;
    m[15] = 1.0;
    return *this;
}

void Matrix4x4::AddAssign(const Matrix4x4& b)
{
    for (int i = 0; i < 16; ++i)
        m[i] += b.m[i];
}

void Matrix4x4::SubAssign(const Matrix4x4& b)
{
    for (int i = 0; i < 16; ++i)
        m[i] -= b.m[i];
}

void Matrix4x4::ScaleAssign(double s)
{
    for (double& e : m)
        e *= s;
}

void Matrix4x4::Transpose()
{
    // Swaps each pair across the diagonal once; visiting both halves would swap everything back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) {
            const double t = m[r * 4 + c];
            m[r * 4 + c] = m[c * 4 + r];
            m[c * 4 + r] = t;
        }
}

// Applies the same row steps to a copy and to an identity; once the copy has become the identity,
// inv is the inverse. *this is written only at the end, which is why a failed call leaves it
// unchanged.
bool Matrix4x4::Invert()
{
    Matrix4x4 a = *this;
    Matrix4x4 inv;
    inv.SetDiagonal(1.0);
    for (int p = 0; p < 4; ++p) {
        const double pivot = a.m[p * 4 + p];
        if (pivot == 0 || !std::isfinite(pivot))
            return false;
        if (pivot != 1.0)
            for (int c = 0; c < 4; ++c) {
                a.m[p * 4 + c] /= pivot;
                inv.m[p * 4 + c] /= pivot;
            }
        for (int r = 0; r < 4; ++r) {
            // Held in a local because the loop below turns this very element into 0 at c == p
            // while later columns still need the factor.
            const double f = a.m[r * 4 + p];
            if (r == p || f == 0)
                continue;
            for (int c = 0; c < 4; ++c) {
                a.m[r * 4 + c] -= f * a.m[p * 4 + c];
                inv.m[r * 4 + c] -= f * inv.m[p * 4 + c];
            }
        }
    }
    *this = inv;
    return true;
}

namespace {
Matrix4x4 Identity()
{
    Matrix4x4 m;
    m.SetDiagonal(1.0);
    return m;
}
}  // namespace

Matrix4x4 Matrix4x4RotationX(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    Matrix4x4 m = Identity();
    *m.At(1, 1) = c;
    *m.At(1, 2) = s;
    *m.At(2, 1) = -s;
    *m.At(2, 2) = c;
    return m;
}

Matrix4x4 Matrix4x4RotationY(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    Matrix4x4 m = Identity();
    *m.At(0, 0) = c;
    *m.At(0, 2) = s;
    *m.At(2, 0) = -s;
    *m.At(2, 2) = c;
    return m;
}

Matrix4x4 Matrix4x4RotationZ(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    Matrix4x4 m = Identity();
    *m.At(0, 0) = c;
    *m.At(0, 1) = s;
    *m.At(1, 0) = -s;
    *m.At(1, 1) = c;
    return m;
}

// About (0, 0, 1) this equals Matrix4x4RotationZ, x turning toward y. About (0, 1, 0) x turns
// toward -z, whereas Matrix4x4RotationY turns it toward z, so the sense of the angle differs
// between those two.
Matrix4x4 Matrix4x4RotationAxis(const Point3D& a, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle), g = 1 - c;
    Matrix4x4 m = Identity();
    const double row[3][3] = {{a.x * a.x + c * (1 - a.x * a.x), a.x * a.y * g + a.z * s, a.x * a.z * g - a.y * s},
                              {a.x * a.y * g - a.z * s, a.y * a.y + c * (1 - a.y * a.y), a.y * a.z * g + a.x * s},
                              {a.x * a.z * g + a.y * s, a.y * a.z * g - a.x * s, a.z * a.z + c * (1 - a.z * a.z)}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            *m.At(r, k) = row[r][k];
    return m;
}

Matrix4x4 Matrix4x4Translation(const Point3D& p)
{
    Matrix4x4 m = Identity();
    *m.At(3, 0) = p.x;
    *m.At(3, 1) = p.y;
    *m.At(3, 2) = p.z;
    return m;
}

// With row vectors a acts first, then b.
Matrix4x4 Matrix4x4Multiply(const Matrix4x4& a, const Matrix4x4& b)
{
    Matrix4x4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.Get(r, k) * b.Get(k, c);
            *m.At(r, c) = sum;
        }
    return m;
}

Point3D TransformPoint(const Matrix4x4& M, const Point3D& p)
{
    Point3D q(p.x * M.Get(0, 0) + p.y * M.Get(1, 0) + p.z * M.Get(2, 0) + M.Get(3, 0),
              p.x * M.Get(0, 1) + p.y * M.Get(1, 1) + p.z * M.Get(2, 1) + M.Get(3, 1),
              p.x * M.Get(0, 2) + p.y * M.Get(1, 2) + p.z * M.Get(2, 2) + M.Get(3, 2));
    if (M.Get(2, 3) != 0) {
        // With an eye distance of 10, the point (2, 0, 5) has w = 0.5 and lands at (4, 0, 0); at z
        // = 10 w is 0 and the point is marked by z = 1.0.
        const double w = p.x * M.Get(0, 3) + p.y * M.Get(1, 3) + p.z * M.Get(2, 3) + M.Get(3, 3);
        if (w > 0.01) {
            q.DivideBy(w);
        } else {
            q.z = 1.0;
        }
    }
    return q;
}

Matrix4x4 PerspectiveMatrix(double eyeDistance)
{
    Matrix4x4 m = Identity();
    *m.At(2, 2) = 0;
    *m.At(2, 3) = -1.0 / eyeDistance;
    return m;
}
