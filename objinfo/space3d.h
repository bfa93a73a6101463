// Points and 4 x 4 matrices of the 3-D windows of the information pages (position in
// space, orbits). Row-vector convention: a point is the row (x, y, z, 1) multiplied on
// the left of a matrix, so translations sit in the last row and rotations compose from
// left to right.
#pragma once

struct Point3D {
    double x = 0, y = 0, z = 0;
    Point3D() = default;
    Point3D(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    Point3D& Set(double x_, double y_, double z_)
    {
        x = x_;
        y = y_;
        z = z_;
        return *this;
    }
    void DivideBy(double d)
    {
        x /= d;
        y /= d;
        z /= d;
    }
    // a x b.
    static Point3D Cross(const Point3D& a, const Point3D& b);
    // Each coordinate below 0 (or not a number) made 0, above 1 made 1.
    void ClampUnit();
};

struct Matrix4x4 {
    double m[16] = {};  // row order
    double* At(int row, int column) { return &m[row * 4 + column]; }
    double Get(int row, int column) const { return m[row * 4 + column]; }
    // Every element 0, the first three diagonal elements value, element (3, 3) 1.
    Matrix4x4& SetDiagonal(double value);
    void AddAssign(const Matrix4x4& b);
    void SubAssign(const Matrix4x4& b);
    void ScaleAssign(double s);
    // this = this x b.
    void Transpose();
    // Gauss-Jordan elimination in place, without row exchanges; a singular matrix
    // (a zero pivot) is left as it is and false returned.
    bool Invert();
};

Matrix4x4 Matrix4x4RotationX(double angle);
Matrix4x4 Matrix4x4RotationY(double angle);
Matrix4x4 Matrix4x4RotationZ(double angle);
// About a unit axis.
Matrix4x4 Matrix4x4RotationAxis(const Point3D& axis, double angle);
Matrix4x4 Matrix4x4Translation(const Point3D& p);
Matrix4x4 Matrix4x4Multiply(const Matrix4x4& a, const Matrix4x4& b);

// The point times the matrix. A matrix whose element (2, 3) is non-zero is a
// perspective: w (from the untransformed point) above 0.01 divides the result; at or
// below it x and y stay undivided and z becomes 1.0 (the point is at or behind the
// eye).
Point3D TransformPoint(const Matrix4x4& M, const Point3D& p);

// The perspective of the 3-D windows: the identity with (2, 2) = 0 and (2, 3) = -1 / D,
// so that w = 1 - z / D and a projected point in front of the eye has z = 0.
Matrix4x4 PerspectiveMatrix(double eyeDistance);
