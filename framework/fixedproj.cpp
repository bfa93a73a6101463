/*
 * Carries directions from the sky to screen pixels and back, and prepares related values for
 * drawing. A direction is rotated by the view matrix so that z points along the line of sight,
 * then divided by the fixed unit plus z, which gives the stereographic offset from the centre;
 * unprojecting reverses this. The patch, radius and segment routines build on the same geometry
 * and report rejection through their return values. The state kept between calls is the installed
 * grid lookup and the radius of the last patch tested.
 */
#include "framework/fixedproj.h"
#include "framework/constants.h"

#include <algorithm>
#include <cmath>

#include "framework/skyviewstate.h"

double g_LastQuadRadius = 0.0;

namespace {

// Truncation toward zero into the 32-bit range; points far off screen (or not
// a number, as straight behind the viewer) saturate rather than overflow.
int32_t TruncSat32(double v)
{
    if (std::isnan(v)) return -2147483647;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483647.0) return -2147483647;
    return static_cast<int32_t>(v);
}

int16_t TruncSat16(double v)
{
    // Not a number gives 0 here, unlike the 32-bit version, which goes to its lower bound.
    if (std::isnan(v)) return 0;
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return static_cast<int16_t>(v);
}

double AngleBetween(const Vector3& a, const Vector3& b)
{
    double l = std::sqrt(Vector3Dot(a, a) * Vector3Dot(b, b));
    if (l == 0.0) return 0.0;
    double c = Vector3Dot(a, b) / l;
    // Rounding can push the cosine of nearly parallel vectors just past 1, where acos would return
    // not a number.
    return std::acos(std::clamp(c, -1.0, 1.0));
}

void DefaultLookup(int16_t longitude, int16_t latitude, Vector3* out)
{
    // Outside 0 to 360 the output is left untouched, so callers preset it. 360 itself is needed:
    // rounding 359.5 up asks for it.
    if (longitude < 0 || longitude > 360) return;
    *out = VectorFromAngles(longitude * kDegToRad, latitude * kDegToRad);
}

UnitVectorLookup g_lookup = DefaultLookup;
}  // namespace

FixedMatrix3 PackFixedMatrix(double m00, double m01, double m02, double m10, double m11, double m12,
                             double m20, double m21, double m22)
{
    const double v[9] = {m00, m01, m02, m10, m11, m12, m20, m21, m22};
    FixedMatrix3 r;
    // Truncation, not rounding: 0.5 becomes 16383, from 16383.5.
    for (int i = 0; i < 9; ++i) r.m[i] = TruncSat16(v[i] * 32767.0);
    return r;
}

FixedMatrix3 PackFixedMatrix(const Matrix3& m)
{
    return PackFixedMatrix(m.m00, m.m01, m.m02, m.m10, m.m11, m.m12, m.m20, m.m21, m.m22);
}

FixedVector3 FixedFromMatrix(const Matrix3& m, FixedVector3 v)
{
    Vector3 r = Matrix3MulVector(m, {double(v.x), double(v.y), double(v.z)});
    return {TruncSat16(r.x), TruncSat16(r.y), TruncSat16(r.z)};
}

FixedVector3 FixedFromAngles(double longitude, double latitude)
{
    Vector3 u = VectorFromAngles(longitude, latitude);
    return {TruncSat16(u.x * 32767.0), TruncSat16(u.y * 32767.0), TruncSat16(u.z * 32767.0)};
}

void AnglesFromFixedVector(FixedVector3 v, double& longitude, double& latitude)
{
    // Three squares of -32768 add up to 3221225472, beyond a signed 32-bit integer, hence the
    // 64-bit sum.
    int64_t q = int64_t(v.x) * v.x + int64_t(v.y) * v.y + int64_t(v.z) * v.z;
    if (q == 0) {
        longitude = 0.0;
        latitude = 0.0;
        return;
    }
    double r = std::sqrt(double(q));
    latitude = std::asin(std::clamp(v.z / r, -1.0, 1.0));
    if (v.x == 0 && v.y == 0) {
        longitude = 0.0;
        return;
    }
    longitude = std::atan2(double(v.y), double(v.x));
    // atan2 returns -pi to pi; negative results move up one turn, so -90 degrees comes out as 270.
    if (longitude < 0.0) longitude += kTwoPiRounded;
}

// Expects a unit vector in view space. With k = 32767 the offset is scale * x / (1 + z), so a
// direction 90 degrees off the axis lands about scale pixels from the centre. The offset is
// truncated before it is subtracted from the centre.
ProjPoint ProjectVector(double x, double y, double z, double scale, int32_t cx, int32_t cy, int32_t k)
{
    double d = scale / (k + 32767.0 * z);
    return {FixedClampSat(int64_t(cx) - FixedTruncSat(32767.0 * d * x)),
            FixedClampSat(int64_t(cy) - FixedTruncSat(32767.0 * d * y))};
}

ProjPointD ProjectVectorGuarded(double x, double y, double z, double scale, int32_t cx, int32_t cy, int32_t k)
{
    // Straight behind the viewer the divisor reaches zero. The substitute points keep the
    // direction of the normal formula: a positive x goes far left, a positive y far up.
    if (std::fabs(z) > 0.99999999999999 && z < 0.0)
        return {x >= 0.0 ? -2147483647.0 : 2147483647.0, y >= 0.0 ? -2147483647.0 : 2147483647.0};
    double d = scale / (k + 32767.0 * z);
    return {cx - 32767.0 * d * x, cy - 32767.0 * d * y};
}

Vector3 UnprojectPoint(double px, double py, double scale, int32_t cx, int32_t cy, Matrix3 m)
{
    double dx = cx - px, dy = cy - py;
    double rho = std::sqrt(dx * dx + dy * dy);
    // The distance rho equals scale * tan(angle / 2), so doubling the arctangent gives the angle
    // from the axis. With rho = scale that angle is 90 degrees and c is 0.
    double c = std::cos(2.0 * std::atan2(rho, scale));
    // Multiplying by 1 + c gives the sine part without dividing by rho, so the centre pixel, where
    // rho is 0, needs no special case.
    double f = (1.0 + c) / scale;
    Matrix3 t = Matrix3FromValues(m.m00, m.m01, m.m02, m.m10, m.m11, m.m12, m.m20, m.m21, m.m22);
    return Matrix3MulVector(t, {f * dx, f * dy, c});
}

int ProjectDirection(Vector3& d, const Matrix3& m, const ProjectionParams& p, ProjPointD& out)
{
    // The dot product with row 2 is the view-space z, so directions outside the cone are rejected
    // before the full rotation and d stays as it was.
    if (!(Vector3Dot(d, Matrix3Row(m, 2)) > p.cosFieldOfView)) return 0;
    d = Matrix3MulVector(m, d);
    out = ProjectVectorGuarded(d.x, d.y, d.z, p.projectionScale, p.right / 2, p.bottom / 2, p.fixedUnit);
    return 1;
}

int ProjectPointList(const ProjectionParams& p, const FixedPatch* in, ProjectedPatch* out, int count,
                     FixedVector3 reference)
{
    // The factor is slightly below 32767, which gives truncated components some slack: at 60
    // degrees the threshold is 16381.86 instead of 16383.5.
    const double threshold = std::cos(p.fieldOfView) * 32763.7233;
    const int32_t cx = (p.right - p.left) / 2;
    const int32_t cy = (p.bottom - p.top) / 2;
    const bool referenceInFront = FixedFromMatrix(p.viewMatrix, reference).z >= 0;
    int seen = 0;
    for (int i = 0; i < count; ++i) {
        int outside = 0;
        for (int c = 0; c < 4; ++c) {
            FixedVector3 v = FixedFromMatrix(p.viewMatrix, in[i].corner[c]);
            if (v.z < threshold) ++outside;
            // A z of -32768 with a unit of 32767 would make the divisor negative and throw the
            // corner to the opposite side of the screen.
            if (v.z < 0 && -int32_t(v.z) > p.fixedUnit) v.z = 1;
            ProjPoint s = ProjectFixedVector(v, p.projectionScale, cx, cy, p.fixedUnit);
            out[i].point[c] = {double(s.x), double(s.y)};
        }
        out[i].visible = outside == 4 ? 0 : 1;
        out[i].attribute = in[i].attribute;
        // Bit 1 records a patch wholly outside, bit 2 one with a corner inside. An empty list
        // leaves 0 and therefore returns 3.
        seen |= outside == 4 ? 1 : 2;
    }
    return (!referenceInFront && seen == 1) ? 1 : 3;
}

// The edge of a sphere is seen at asin(radius / distance) from its centre. A ratio of 0.5 gives 30
// degrees, and with a scale of 1000 about 268 pixels. -1 means that no usable radius exists,
// because the viewer is too close or the distance is zero.
double ProjectedRadius(double radius, double distance, double scale)
{
    if (distance == 0.0) return -1.0;
    double q = radius / distance;
    if (q > 0.9967) return -1.0;
    return std::tan(std::asin(q) / 2.0) * scale;
}

double ProjectedRadiusAngle(double radius, double distance, double scale, double& angle)
{
    if (distance == 0.0) {
        angle = kPi;
        return -1.0;
    }
    double q = radius / distance;
    if (q > 0.9967) {
        angle = kPi;
        return -1.0;
    }
    angle = std::asin(q);
    double r = std::tan(angle / 2.0) * scale;
    // A radius too large for 16 bits also returns -1, but angle then keeps its computed value
    // instead of kPi.
    return r > 32767.0 ? -1.0 : r;
}

void SetUnitVectorLookup(UnitVectorLookup lookup) { g_lookup = lookup ? lookup : DefaultLookup; }

// Flags 0 takes one grid entry, 3 blends the four surrounding ones, and other values blend along
// longitude on the lower latitude row. Blended vectors are not normalised again, so they come out
// slightly shorter than the grid vectors.
void InterpolateGrid(double longitude, double latitude, Vector3& out, int flags)
{
    if (longitude < 0.0) longitude += 360.0;
    if (flags == 0) {
        g_lookup(int16_t(std::trunc(longitude)), int16_t(std::trunc(latitude)), &out);
        return;
    }
    auto row = [&](double lat, Vector3& r) {
        double l0 = std::floor(longitude), l1 = std::ceil(longitude);
        double f = longitude - l0;
        // A lookup may leave its output unset, as the default does for a longitude out of range;
        // zero then stands in for the missing corner.
        Vector3 a = Vector3Zero(), b = Vector3Zero();
        g_lookup(int16_t(l0), int16_t(lat), &a);
        g_lookup(int16_t(l1), int16_t(lat), &b);
        r = Vector3Add(Vector3Scale(1.0 - f, a), Vector3Scale(f, b));
    };
    double b0 = std::floor(latitude);
    Vector3 lower;
    row(b0, lower);
    if (flags != 3) {
        out = lower;
        return;
    }
    Vector3 upper;
    row(std::ceil(latitude), upper);
    // At latitude 20.25 the row for 20 weighs 0.75 and the row for 21 weighs 0.25. At a whole
    // latitude both rows are the same.
    double g = latitude - b0;
    out = Vector3Add(Vector3Scale(1.0 - g, lower), Vector3Scale(g, upper));
}

int IsQuadVisible(const ProjectionParams& p, const double corners[4][2])
{
    // Pixel (0, 0) with the centre also at (0, 0) gives the direction of view itself.
    Vector3 view = UnprojectPoint(0.0, 0.0, p.projectionScale, 0, 0, p.viewMatrix);
    Vector3 v[4];
    Vector3 centre = Vector3Zero();
    for (int i = 0; i < 4; ++i) {
        v[i] = Vector3Zero();
        InterpolateGrid(corners[i][0], corners[i][1], v[i], 3);
        centre = Vector3Add(centre, v[i]);
    }
    centre = Vector3Scale(0.25, centre);
    // Meridians draw together toward the poles, so of the first two corners the one nearer the
    // equator is taken for the radius.
    const Vector3& edge = std::fabs(corners[1][1]) < std::fabs(corners[0][1]) ? v[1] : v[0];
    // The factor is larger than 180 / pi, so the stored radius slightly exceeds the measured
    // angle. It is stored for rejected patches too.
    g_LastQuadRadius = AngleBetween(edge, centre) * 60.1605684887365;
    double apart = AngleBetween(view, centre) * kRadToDegRounded;
    // With a field of 30 degrees and a radius of 5, the patch passes while its centre is within 38
    // degrees of the view direction.
    return g_LastQuadRadius + 1.1 * p.fieldOfView * kRadToDegRounded >= apart ? 1 : 0;
}

namespace {
// One stage of the clipper: moves the end points onto the two edges lo and hi
// of the axis u (x or y), interpolating the other axis w. Returns 0 when the
// x stage finds both points on the same side outside the rows.
struct ClipAxis {
    // Member pointers let one stage serve both axes, with x and y changing roles.
    int32_t ProjPoint::*u;
    int32_t ProjPoint::*w;
};

bool OutsideSameSide(const ProjPoint& a, const ProjPoint& b, int32_t top, int32_t bottom, bool fixed)
{
    auto above = [&](int32_t y) { return fixed ? y <= top : y < top; };
    auto below = [&](int32_t y) { return fixed ? y >= bottom : y > bottom; };
    return (above(a.y) && above(b.y)) || (below(a.y) && below(b.y));
}

int ClipStage(ProjPoint& a, ProjPoint& b, ClipAxis ax, int32_t lo, int32_t hi, bool fixed, bool checkRows,
              int32_t top, int32_t bottom)
{
    // Both passes interpolate on the original line. The first may already have moved an end point,
    // so copies are needed.
    const ProjPoint A = a, B = b;
    const int64_t du = int64_t(B.*ax.u) - A.*ax.u;
    const int64_t dw = int64_t(B.*ax.w) - A.*ax.w;
    if (du == 0) return 1;
    // The point with the larger and the smaller coordinate; on a tie the
    // first point counts as the smaller.
    ProjPoint& larger = (A.*ax.u > B.*ax.u) ? a : b;
    ProjPoint& smaller = (A.*ax.u > B.*ax.u) ? b : a;
    for (int pass = 0; pass < 2; ++pass) {
        const int32_t edge = pass == 0 ? hi : lo;
        ProjPoint& moved = pass == 0 ? larger : smaller;
        int64_t w;
        if (fixed) {
            // The fraction is in units of 1/65536. From x = -100 to 100 with the edge at 0 it is
            // 32768, so w lands halfway. Fractions at or next to an end leave the point alone.
            int64_t t = (int64_t(edge) - A.*ax.u) * 65536 / du;
            if (!(t > 0 && t < 0xFFFF)) continue;
            w = A.*ax.w + ((dw * t) >> 16);
        } else {
            double t = double(int64_t(edge) - A.*ax.u) / double(du);
            if (!(t > 0.0 && t < 1.0)) continue;
            w = TruncSat32(A.*ax.w + t * double(dw));
        }
        moved.*ax.u = edge;
        moved.*ax.w = int32_t(std::clamp<int64_t>(w, -2147483647, 2147483647));
        // Moving an end point along a slanted line can bring both ends above or below the
        // rectangle, which the first bounding test could not see.
        if (checkRows && OutsideSameSide(a, b, top, bottom, fixed)) return 0;
    }
    return 1;
}
}  // namespace

// Clips to the pixels left to right - 1 and top to bottom - 1. The end points are changed in place
// and may already have been moved when 0 is returned.
int ClipSegmentToRect(ProjPoint& a, ProjPoint& b, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      double fieldOfView)
{
    const int32_t r = right - 1, bt = bottom - 1;
    const int32_t minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    const int32_t minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
    if (maxX <= left || minX >= r || maxY <= top || minY >= bt) return 0;
    if (maxX < r && minX > left && maxY < bt && minY > top) return 1;
    // Very narrow fields use doubles. On a segment a million pixels long, one fixed-point step of
    // the fraction is about 15 pixels.
    const bool fixed = !(fieldOfView <= 0.6457718232379 * 0.01);
    if (!ClipStage(a, b, {&ProjPoint::x, &ProjPoint::y}, left, r, fixed, true, top, bt)) return 0;
    // No result is needed here: the x stage has already rejected segments beyond the rows, and
    // shortening in y keeps x within the columns.
    ClipStage(a, b, {&ProjPoint::y, &ProjPoint::x}, top, bt, fixed, false, top, bt);
    return 1;
}

// Treats the pairs 0-1 and 2-3 as endless lines, so the point may lie outside both segments.
// Near-vertical lines are handled apart because their slope would divide by almost zero. For
// (0,0)-(2,2) and (0,2)-(2,0) the slopes are 1 and -1 and the result is (1,1). Parallel lines
// return 0 and leave x and y unset.
int IntersectLines(const double xs[4], const double ys[4], double& x, double& y)
{
    const bool v1 = std::fabs(xs[0] - xs[1]) < 0.0001;
    const bool v2 = std::fabs(xs[2] - xs[3]) < 0.0001;
    if (v1 && v2) return 0;
    if (v1) {
        double m2 = (ys[3] - ys[2]) / (xs[3] - xs[2]);
        x = xs[1];
        y = ys[2] + m2 * (x - xs[2]);
        return 1;
    }
    double m1 = (ys[1] - ys[0]) / (xs[1] - xs[0]);
    if (v2) {
        x = xs[2];
        y = ys[0] + m1 * (x - xs[0]);
        return 1;
    }
    double m2 = (ys[3] - ys[2]) / (xs[3] - xs[2]);
    if (std::fabs(m1 - m2) < 0.0001) return 0;
    x = (ys[2] - ys[0] + m1 * xs[0] - m2 * xs[2]) / (m1 - m2);
    y = ys[0] + m1 * (x - xs[0]);
    return 1;
}

void SplitAngle(double angle, AngleParts& parts, int mode)
{
    // fmod keeps the sign of the angle, so deg lies strictly between -360 and 360 and each mode
    // folds negative values itself.
    double deg = std::fmod(angle * kRadToDegRounded, 360.0);
    const double s = deg < 0.0 ? -1.0 : 1.0;
    double value = deg;
    switch (mode) {
    case 0:
        if (value < 0.0) value += 360.0;
        parts.sign = '+';
        break;
    case 1:
        // 200 degrees becomes -160 and is shown as '-' with 160; -200 becomes '+' with 160.
        if (std::fabs(value) > 180.0) value -= s * 360.0;
        parts.sign = value < 0.0 ? '-' : '+';
        value = std::fabs(value);
        break;
    case 2:
        // Values past the pole fold back: 120 and -120 both become 60, with the sign taken from
        // the original angle.
        if (std::fabs(value) > 90.0 && std::fabs(value) < 180.0) value = 180.0 - s * value;
        value = std::fabs(value);
        parts.sign = s == 1.0 ? '+' : '-';
        break;
    case 3:
    case 4:
        // Fifteen degrees make one hour: -30 degrees gives -2 and, after adding 24, 22 hours.
        value = deg * 0.06666666666666667;
        if (s == -1.0) value += 24.0;
        parts.sign = '+';
        if (mode == 4) {
            parts.sign = 'a';
            if (value > 12.0) {
                value -= 12.0;
                parts.sign = 'p';
            }
        }
        break;
    default:
        break;
    }
    // The small addition keeps a value just under a whole number from splitting into 59 minutes
    // and nearly 60 seconds; it adds 0.00036 to the seconds. 10.5125 splits into 10, 30 and about
    // 45.
    double v = value + 1e-7;
    double whole = std::trunc(v);
    double m = (v - whole) * 60.0;
    double minutes = std::trunc(m);
    parts.whole = int16_t(whole);
    parts.minutes = int16_t(minutes);
    parts.seconds = float((m - minutes) * 60.0);
}

// Copies the fields, so the result does not follow later changes of the view.
ProjectionParams ProjectionParamsFromView(const SkyViewState& view)
{
    ProjectionParams p;
    p.fieldOfView = view.m_fieldOfView;
    p.viewMatrix = Matrix3FromArray(&view.m_viewMatrix[0][0]);
    p.fixedUnit = view.m_fixedUnit;
    p.projectionScale = view.m_projectionScale;
    p.left = view.m_viewCenter[0];
    p.top = view.m_viewCenter[1];
    p.right = view.m_screenSize[0];
    p.bottom = view.m_screenSize[1];
    p.cosFieldOfView = view.m_cosFieldOfView;
    return p;
}

// The matrix argument serves both the cone test and the rotation; the view's own matrix is copied
// but not used here.
int ProjectDirection(Vector3& d, const Matrix3& viewMatrix, const SkyViewState& view, ProjPointD& out)
{
    return ProjectDirection(d, viewMatrix, ProjectionParamsFromView(view), out);
}

int ProjectPointList(const SkyViewState& view, const FixedPatch* in, ProjectedPatch* out, int count,
                     FixedVector3 reference)
{
    return ProjectPointList(ProjectionParamsFromView(view), in, out, count, reference);
}

int IsQuadVisible(const SkyViewState& view, const double corners[4][2])
{
    return IsQuadVisible(ProjectionParamsFromView(view), corners);
}
