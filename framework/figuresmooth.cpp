/*
 * Turns a chain of projected patches into polygon vertices and, separately, cuts such a chain down
 * to a drawing rectangle. The rectangle pass compares the extent of the control points with the
 * edges and hands the chain to a one-edge clipper, which rewrites the array in place, so the
 * returned count replaces the old one. The outline pass walks the chain and adds straight lines or
 * points stepped along the cubic curves to a polygon that it opens and closes itself.
 */
#include "framework/figuresmooth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

ProjPointD Bezier(const ProjectedPatch& p, double t)
{
    const double u = 1.0 - t;
    const double w0 = u * u * u, w1 = 3 * t * u * u, w2 = 3 * t * t * u, w3 = t * t * t;
    return {w0 * p.point[0].x + w1 * p.point[1].x + w2 * p.point[2].x + w3 * p.point[3].x,
            w0 * p.point[0].y + w1 * p.point[1].y + w2 * p.point[2].y + w3 * p.point[3].y};
}

// L minus the chord length from P0 to B(t), both truncated to whole pixels.
int ChordMiss(const ProjectedPatch& p, double t, int step)
{
    const ProjPointD b = Bezier(p, t);
    const double dx = b.x - p.point[0].x, dy = b.y - p.point[0].y;
    const double squared = std::trunc(dx * dx + dy * dy);
    return step - int(std::trunc(std::sqrt(squared)));
}

// Appends one patch to an open polygon. P0 is not added, because the chain has already reached it.
// One parameter step is found near P0 and reused along the whole curve, so the spacing is close to
// L there and drifts where the curve runs faster or slower.
void SmoothPatch(NXPoly& poly, const ProjectedPatch& p, int step)
{
    const int16_t visible = p.visible;
    if (!p.visible || p.attribute == 0) {
        poly.LineTo(p.point[3].x, p.point[3].y, visible);
        return;
    }
    // The parameter step at which the chord from P0 is L pixels long.
    double t = 0.1, h = 0.1, s = -1;
    int value = ChordMiss(p, t, step);
    bool lastPositive = true;
    // Each change of sign reverses and halves the step. With L = 4 and a first chord of 10 pixels
    // the miss is -6, so h becomes -0.05 and t goes back to 0.05.
    while (true) {
        if (std::abs(value) <= 1) {
            s = t;
            break;
        }
        const bool positive = value > 0;
        if (positive != lastPositive)
            h = -h / 2;
        lastPositive = positive;
        t += h;
        // No chord matched before the end of the curve: s stays -1 and the patch becomes a single
        // line.
        if (t > 0.9999)
            break;
        value = ChordMiss(p, t, step);
    }
    if (s > 0) {
        s = std::max(s, 1.0 / kMaxCurveSamples);
        // The vertex test stops just past the limit, which is how BuildSmoothOutline learns that
        // it must give up.
        for (double u = s; u < 0.99999 && poly.VertexCount() <= kMaxOutlinePoints; u += s) {
            const ProjPointD b = Bezier(p, u);
            poly.LineTo(b.x, b.y, visible);
        }
    }
    const ProjPointD end = Bezier(p, 0.9999);
    poly.LineTo(end.x, end.y, visible);
}

// The negated comparisons put a point exactly on the limit, or one that is not a number, outside.
bool Outside(const ProjPointD& q, int limit, int code)
{
    switch (code) {
    case 1: return !(q.x < limit);
    case 2: return !(q.x > limit);
    case 4: return !(q.y < limit);
    default: return !(q.y > limit);
    }
}

// Depth of a point inside the edge: larger is deeper.
double Depth(const ProjPointD& q, int code)
{
    switch (code) {
    case 1: return -q.x;
    case 2: return q.x;
    case 4: return -q.y;
    default: return q.y;
    }
}

bool AllOutside(const ProjectedPatch& p, int limit, int code)
{
    for (const ProjPointD& q : p.point)
        if (!Outside(q, limit, code))
            return false;
    return true;
}

}  // namespace

bool BuildSmoothOutline(NXPoly& poly, const ProjectedPatch* patches, int count, FigureStyle style)
{
    const int step = style.StepLength();
    int first = 0;
    // Leading invisible patches are skipped, except that the start of the last of them opens the
    // outline. Later invisible patches stay in the chain as straight lines.
    while (first < count && !patches[first].visible)
        ++first;
    if (first >= count || !poly.Begin())
        return false;
    if (first == 0) {
        poly.MoveTo(patches[0].point[0].x, patches[0].point[0].y, patches[0].visible);
    } else {
        const ProjectedPatch& before = patches[first - 1];
        poly.MoveTo(before.point[0].x, before.point[0].y, before.visible);
        poly.LineTo(patches[first].point[0].x, patches[first].point[0].y, patches[first].visible);
    }
    for (int k = first; k < count; ++k) {
        SmoothPatch(poly, patches[k], step);
        if (poly.VertexCount() > kMaxOutlinePoints) {
            poly.End();
            return false;
        }
    }
    poly.End();
    return true;
}

// Treats the chain as closed and walks once round it, so the output begins at the deepest patch
// and its order may be rotated against the input. A run of two or more patches becomes a connector
// plus its last patch, so the count cannot grow.
int ClipCurvePoints(ProjectedPatch* patches, int limit, int count, int code)
{
    if (count <= 1 || count > kMaxClipPatches)
        return count;
    ProjectedPatch out[kMaxClipPatches];
    int n = 0;
    // Start at the patch holding the deepest control point.
    int start = 0;
    double deepest = -1e300;
    for (int i = 0; i < count; ++i)
        for (const ProjPointD& q : patches[i].point)
            if (Depth(q, code) > deepest) {
                deepest = Depth(q, code);
                start = i;
            }
    auto next = [count](int i) { return (i + 1) % count; };
    const int stop = (start + count - 1) % count;  // the patch before the start
    out[n++] = patches[start];
    int i = start;
    while (i != stop && n < kMaxClipPatches) {
        i = next(i);
        if (!Outside(patches[i].point[0], limit, code)) {
            out[n++] = patches[i];
            continue;
        }
        // A run beyond the edge: its first patch and every following one wholly outside.
        const int runFirst = i;
        // With six patches, start 2 and a run 4, 5, 0, the output is 2, 3, connector, 0, 1: five
        // patches.
        while (i != stop && AllOutside(patches[next(i)], limit, code))
            i = next(i);
        if (i != runFirst && n < kMaxClipPatches) {
            ProjectedPatch c = out[n - 1];
            // Doubled control points make the connector straight, from the end of the last kept
            // patch to the start of the run's last patch.
            c.point[0] = c.point[1] = out[n - 1].point[3];
            c.point[2] = c.point[3] = patches[i].point[0];
            c.attribute = 0;
            c.visible = 0;
            out[n++] = c;
        }
        if (n < kMaxClipPatches)
            out[n++] = patches[i];
        if (i != stop && n < kMaxClipPatches) {
            // This patch ended the run because some point of it is inside, so it is kept even if
            // its first point is outside.
            i = next(i);
            out[n++] = patches[i];
        }
    }
    std::copy(out, out + n, patches);
    return n;
}

int ClipPatchesToRect(ProjectedPatch* patches, int count, int left, int top, int right, int bottom)
{
    if (count <= 0)
        return 0;
    auto extent = [&](double& minX, double& maxX, double& minY, double& maxY) {
        minX = minY = 1e300;
        maxX = maxY = -1e300;
        for (int i = 0; i < count; ++i)
            for (const ProjPointD& q : patches[i].point) {
                minX = std::min(minX, q.x);
                maxX = std::max(maxX, q.x);
                minY = std::min(minY, q.y);
                maxY = std::max(maxY, q.y);
            }
    };
    double minX, maxX, minY, maxY;
    extent(minX, maxX, minY, maxY);
    if (left >= int(maxX) || int(minX) >= right || top >= int(maxY) || int(minY) >= bottom)
        return 0;
    if (maxX > right)
        count = ClipCurvePoints(patches, right, count, ClipRight);
    if (minX < left)
        count = ClipCurvePoints(patches, left, count, ClipLeft);
    // The side clips may have removed the patches that reached furthest up or down, so the extent
    // is measured again before the vertical tests.
    extent(minX, maxX, minY, maxY);
    if (top >= int(maxY) || bottom <= int(minY))
        return 0;
    if (maxY > bottom)
        count = ClipCurvePoints(patches, bottom, count, ClipBottom);
    if (minY < top)
        count = ClipCurvePoints(patches, top, count, ClipTop);
    return count;
}
