// 16-bit fixed-point directions (Q15, unit 32767), the stereographic sky
// projection about the direction of view and its inverse, patch visibility,
// segment clipping to the drawing rectangle, on-screen radii and the splitting
// of angles for display. Screen x grows to the right, y downwards; a view x or
// y component is drawn left of or above the centre.
#pragma once
#include <cstdint>

#include "framework/vecmath.h"

struct FixedVector3 {
    int16_t x, y, z;
};

struct FixedMatrix3 {
    int16_t m[9];  // row by row, each element times 32767
};

struct AngleParts {
    char sign;        // '+', '-', or 'a' / 'p' on the 12-hour clock
    int16_t whole;    // degrees or hours
    int16_t minutes;
    float seconds;
};

struct ProjPoint {
    int32_t x, y;
};

struct ProjPointD {
    double x, y;
};

// The part of the view description the projection reads. The drawing
// rectangle is (left, top) - (right, bottom); right and bottom are the size of
// the rendered area.
struct ProjectionParams {
    double fieldOfView = 0.0;
    Matrix3 viewMatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int32_t fixedUnit = 32767;
    double projectionScale = 1.0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    double cosFieldOfView = 1.0;
};

struct SkyViewState;
// The projection fields of a view description; the drawing rectangle is
// m_viewCenter (left, top) to m_screenSize (right, bottom).
ProjectionParams ProjectionParamsFromView(const SkyViewState& view);

// A patch of an outline figure: four corners and an attribute byte, and its
// projected form.
struct FixedPatch {
    FixedVector3 corner[4];
    uint8_t attribute;
};

struct ProjectedPatch {
    ProjPointD point[4];
    uint8_t attribute;
    uint8_t visible;
};

// Radius in degrees of the last patch tested by IsQuadVisible.
extern double g_LastQuadRadius;

FixedMatrix3 PackFixedMatrix(double m00, double m01, double m02, double m10, double m11, double m12,
                             double m20, double m21, double m22);
FixedMatrix3 PackFixedMatrix(const Matrix3& m);
// M v with the row sums saturated to +-32767; unsaturated results are even.
inline FixedVector3 FixedMatrixMulVector(const FixedMatrix3& m, FixedVector3 v);
// M v in doubles, truncated toward zero, no saturation (beyond the 16-bit range).
FixedVector3 FixedFromMatrix(const Matrix3& m, FixedVector3 v);
FixedVector3 FixedFromAngles(double longitude, double latitude);
void AnglesFromFixedVector(FixedVector3 v, double& longitude, double& latitude);

ProjPoint ProjectVector(double x, double y, double z, double scale, int32_t cx, int32_t cy, int32_t k);
ProjPointD ProjectVectorGuarded(double x, double y, double z, double scale, int32_t cx, int32_t cy, int32_t k);
inline ProjPoint ProjectFixedVector(FixedVector3 v, double scale, int32_t cx, int32_t cy, int32_t k);
Vector3 UnprojectPoint(double px, double py, double scale, int32_t cx, int32_t cy, Matrix3 viewMatrix);

// 1 and d replaced by its view-space form and out set when d lies inside the
// view cone; else 0 and nothing changed.
int ProjectDirection(Vector3& d, const Matrix3& viewMatrix, const ProjectionParams& p, ProjPointD& out);
// Projects count patches; returns 1 when the reference lies behind the viewer
// and every patch is entirely outside the view, else 3.
int ProjectPointList(const ProjectionParams& p, const FixedPatch* in, ProjectedPatch* out, int count,
                     FixedVector3 reference);

// The same, reading the view description.
int ProjectDirection(Vector3& d, const Matrix3& viewMatrix, const SkyViewState& view, ProjPointD& out);
int ProjectPointList(const SkyViewState& view, const FixedPatch* in, ProjectedPatch* out, int count,
                     FixedVector3 reference);
int IsQuadVisible(const SkyViewState& view, const double corners[4][2]);

double ProjectedRadius(double radius, double distance, double scale);
double ProjectedRadiusAngle(double radius, double distance, double scale, double& angle);

// The unit-vector table of whole degrees the grid interpolation reads. The
// default computes the vector; the sky installs its own table.
using UnitVectorLookup = void (*)(int16_t longitude, int16_t latitude, Vector3* out);
void SetUnitVectorLookup(UnitVectorLookup lookup);
void InterpolateGrid(double longitude, double latitude, Vector3& out, int flags);
// Corners as (right ascension, declination) pairs in degrees.
int IsQuadVisible(const ProjectionParams& p, const double corners[4][2]);

int ClipSegmentToRect(ProjPoint& a, ProjPoint& b, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      double fieldOfView);
int IntersectLines(const double xs[4], const double ys[4], double& x, double& y);

// Modes: 0 degrees 0-360, 1 degrees -180..180, 2 latitude, 3 hours 0-24,
// 4 twelve-hour clock.
void SplitAngle(double angle, AngleParts& parts, int mode);

// The per-object operations are inline: the layers run them for every object
// of every frame.

// Truncation toward zero into the 32-bit range; values beyond it (and values
// that are not numbers, as straight behind the viewer) saturate.
inline int32_t FixedTruncSat(double v)
{
    v = v > -2147483647.0 ? v : -2147483647.0;
    v = v < 2147483647.0 ? v : 2147483647.0;
    return static_cast<int32_t>(v);
}

inline int32_t FixedClampSat(int64_t v)
{
    v = v < 2147483647 ? v : 2147483647;
    v = v > -2147483647 ? v : -2147483647;
    return static_cast<int32_t>(v);
}

inline int16_t FixedRowSat(int64_t s)
{
    // Rows of a rotation keep the sum within 32 bits; wider sums from
    // arbitrary matrices saturate instead of wrapping.
    int64_t r = (s & ~int64_t(0xFFFF)) >> 15;  // sums of 2^30 and beyond give 32768 and beyond
    r = r < 32767 ? r : 32767;
    r = r > -32767 ? r : -32767;
    return static_cast<int16_t>(r);
}

inline FixedVector3 FixedMatrixMulVector(const FixedMatrix3& m, FixedVector3 v)
{
    const int64_t x = v.x, y = v.y, z = v.z;
    return {FixedRowSat(m.m[0] * x + m.m[1] * y + m.m[2] * z), FixedRowSat(m.m[3] * x + m.m[4] * y + m.m[5] * z),
            FixedRowSat(m.m[6] * x + m.m[7] * y + m.m[8] * z)};
}

inline ProjPoint ProjectFixedVector(FixedVector3 v, double scale, int32_t cx, int32_t cy, int32_t k)
{
    const double d = scale / (double(k) + v.z);
    return {FixedClampSat(int64_t(cx) - FixedTruncSat(d * v.x)), FixedClampSat(int64_t(cy) - FixedTruncSat(d * v.y))};
}
