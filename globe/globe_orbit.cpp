// The orbit pipeline: sampling a conic, hiding, the gap around the body, view-cone
// runs, projection, cutting at the raster border on the conic and chord refinement.
#include "globe/globe_orbit.h"
#include "framework/constants.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kHyperbolaEndKm = 8e9;
constexpr double kParabolaNear = -0.8823529411764706;
constexpr int kMaxTrials = 32000;

void PlanePoint(double p, double e, double v, double& x, double& y)
{
    const double r = p / (1.0 + e * std::cos(v));
    x = r * std::cos(v);
    y = r * std::sin(v);
}

// Samples 32 - i and 32 + i at -+ i vn / 16 for i = 0..16.
void NearSection(OrbitSamples& s, double vn)
{
    for (int i = 0; i <= 16; ++i) {
        const double v = i * vn / 16;
        PlanePoint(s.p, s.e, v, s.x[32 + i], s.y[32 + i]);
        s.a[32 + i] = v;
        s.x[32 - i] = s.x[32 + i];
        s.y[32 - i] = -s.y[32 + i];
        s.a[32 - i] = -v;
    }
}

// Samples 64 - i at v0 - i step and sample i its mirror, for i = from..to.
void FarSection(OrbitSamples& s, double v0, double step, int from, int to)
{
    for (int i = from; i <= to; ++i) {
        const double v = v0 - i * step;
        PlanePoint(s.p, s.e, v, s.x[64 - i], s.y[64 - i]);
        s.a[64 - i] = v;
        s.x[i] = s.x[64 - i];
        s.y[i] = -s.y[64 - i];
        s.a[i] = -v;
    }
}

}  // namespace

bool SampleConic(double p, double e, double v, double bodyToFocus, double step, OrbitSamples& s)
{
    if (!(p > 0.0) || !(e >= 0.0) || !std::isfinite(p) || !std::isfinite(e) || !std::isfinite(v))
        return false;
    s = OrbitSamples{};
    s.p = p;
    s.e = e;
    const double H = 1.1 * bodyToFocus >= kHyperbolaEndKm ? 1.1 * bodyToFocus : kHyperbolaEndKm;
    if (e < 1.0) {
        const double q = 1.0 - e * e;
        const double vb = std::atan2(1.0 / std::sqrt(q), -e / q);  // the end of the minor axis
        NearSection(s, vb);
        // The far half mirrors the near one across the minor axis.
        const double xc = -2.0 * e * p / q;
        for (int i = 0; i < 16; ++i) {
            const double x = xc - s.x[32 + i], y = s.y[32 + i];
            s.x[i] = x;
            s.y[i] = -y;
            s.a[i] = std::atan2(-y, x);
            s.x[64 - i] = x;
            s.y[64 - i] = y;
            s.a[64 - i] = -s.a[i];
        }
        s.a[0] = -kPiRounded;
        s.a[64] = kPiRounded;
        s.a[32] = 0.0;
    } else if (e > 1.0) {
        const double K = e * e - 1.0;
        const double D = e - std::sqrt(1.0 + 16.0 * K);
        const double vn = std::acos(std::clamp((K / std::sqrt(D * D + 16.0 * K * K) - 1.0) / e, -1.0, 1.0));
        NearSection(s, vn);
        const double vinf = std::acos(-1.0 / e);
        FarSection(s, vinf, (vinf - vn) / 16, 1, 15);
        if (s.x[63] * s.x[63] + s.y[63] * s.y[63] <= H * H) {
            // The end at the radius H.
            const double qq = (p + K * H) / e;
            const double y = std::sqrt(std::max(0.0, (qq * qq - p * p) / K));
            const double x = (e * p - std::sqrt(p * p + K * y * y)) / K;
            s.x[64] = x, s.y[64] = y, s.a[64] = std::atan2(y, x);
            s.x[0] = x, s.y[0] = -y, s.a[0] = -s.a[64];
        } else {
            s.x[64] = s.x[63], s.y[64] = s.y[63], s.a[64] = s.a[63];
            s.x[0] = s.x[1], s.y[0] = s.y[1], s.a[0] = s.a[1];
        }
    } else {
        const double vn = std::acos(kParabolaNear);
        NearSection(s, vn);
        const double vH = std::acos(std::clamp((p - H) / H, -1.0, 1.0));
        FarSection(s, vH, (vH - vn) / 16, 0, 15);
    }
    s.last = 64;
    s.maxAnomaly = s.a[64];
    const double dx = s.x[32] - s.x[0];
    s.extent = e < 1.0 ? dx : std::sqrt(s.y[0] * s.y[0] + dx * dx);
    InsertConicSample(s, v, 0.0);
    if (step != 0.0 && std::isfinite(step)) {
        InsertConicSample(s, v, -step);
        InsertConicSample(s, v, step);
        InsertConicSample(s, v, -2.0 * step);
        InsertConicSample(s, v, 2.0 * step);
    }
    return true;
}

bool InsertConicSample(OrbitSamples& s, double v, double x)
{
    if (s.last < 0 || s.last + 1 >= kOrbitSampleMax)
        return false;
    double a = v;
    if (x != 0.0) {
        const double e = s.e, c = std::cos(v), sn = std::sin(v);
        const double r = s.p / (e * c + 1.0), k1 = e * sn / (e * c + 1.0);
        const double dv1 = x / (r * std::sqrt(k1 * k1 + 1.0));
        const double k2 = e * sn / (e * (c - dv1 * sn) + 1.0);
        a = v + x / (r * std::sqrt(k2 * k2 + 1.0));
        if (a > kPiRounded)
            a -= kTwoPiRounded;
        else if (a < -kPiRounded)
            a += kTwoPiRounded;
    }
    if (!std::isfinite(a))
        return false;
    // The neighbours that bracket it.
    int below = -1, notBelow = -1;
    for (int i = 0; i <= s.last; ++i) {
        if (s.a[i] < a)
            below = i;
        else if (notBelow < 0)
            notBelow = i;
    }
    if (below < 0 || notBelow < 0 || notBelow != below + 1 || s.a[notBelow] == a)
        return false;
    for (int i = s.last; i >= notBelow; --i) {
        s.x[i + 1] = s.x[i];
        s.y[i + 1] = s.y[i];
        s.a[i + 1] = s.a[i];
    }
    PlanePoint(s.p, s.e, a, s.x[notBelow], s.y[notBelow]);
    s.a[notBelow] = a;
    ++s.last;
    return true;
}

// ---------------------------------------------------------------------------------
// Vertices

OrbitVertex OrbitPipeline::ConicVertexAt(double anomaly) const
{
    double px, py;
    PlanePoint(samples.p, samples.e, anomaly, px, py);
    OrbitVertex v;
    v.x = m[0] * px + m[3] * py + t[0];
    v.y = m[1] * px + m[4] * py + t[1];
    v.z = m[2] * px + m[5] * py + t[2];
    v.anomaly = anomaly;
    v.distance = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return v;
}

void OrbitPipeline::Project(const OrbitVertex& v, double& x, double& y) const
{
    auto farAlong = [&](double gx, double gy) {
        // The far point on the ray from the centre through (gx, gy).
        const double F = kOrbitFarPoint;
        double ox = 0, oy = 0;
        if (std::fabs(gy) > std::fabs(gx)) {
            ox = gx == 0.0 ? 0.0 : std::copysign(F * std::fabs(gx) / std::fabs(gy), gx);
            oy = std::copysign(F, gy);
        } else if (gx != 0.0) {
            ox = std::copysign(F, gx);
            oy = gy == 0.0 ? 0.0 : std::copysign(F * std::fabs(gy) / std::fabs(gx), gy);
        }
        x = cx + ox;
        y = cy + oy;
    };
    if (!fixedUnit && v.z <= nearValue) {
        farAlong(v.x, v.y);
        return;
    }
    const double den = fixedUnit ? v.z + v.distance : std::fabs(v.z);
    if (!(den > 0.0)) {
        // Straight behind the eye: as far out as the direction says.
        farAlong(v.x, v.y);
        return;
    }
    const double k = (fixedUnit ? projectionScale : std::fabs(t[2])) / den;
    double ox = k * v.x, oy = k * v.y;
    if (std::fabs(ox) > 2147483648.0 || !std::isfinite(ox))
        ox = std::copysign(kOrbitFarPoint, v.x);
    if (std::fabs(oy) > 2147483648.0 || !std::isfinite(oy))
        oy = std::copysign(kOrbitFarPoint, v.y);
    x = cx + ox;
    y = cy + oy;
}

// ---------------------------------------------------------------------------------
// Hiding, the gap and the pieces

void OrbitPipeline::Draw(bool hide, double limit, double gapRadius, double gapAnomaly)
{
    const int n = samples.last + 1;
    if (n < 2 || !raster)
        return;
    OrbitVertex all[kOrbitVertexMax];
    for (int i = 0; i < n; ++i) {
        const double px = samples.x[i], py = samples.y[i];
        OrbitVertex& v = all[i];
        v.x = m[0] * px + m[3] * py + t[0];
        v.y = m[1] * px + m[4] * py + t[1];
        v.z = m[2] * px + m[5] * py + t[2];
        v.anomaly = samples.a[i];
        v.distance = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    }
    if (!(gapRadius > 0.0)) {
        DrawPiece(all, n, hide, limit);
        return;
    }
    // The pair of vertices about the body's anomaly and the body's point between them.
    int nearestIndex = 0;
    for (int i = 1; i < n; ++i)
        if (std::fabs(all[i].anomaly - gapAnomaly) < std::fabs(all[nearestIndex].anomaly - gapAnomaly))
            nearestIndex = i;
    int before, after;
    if (all[nearestIndex].anomaly >= gapAnomaly) {
        before = nearestIndex > 0 ? nearestIndex - 1 : n - 1;
        after = nearestIndex;
    } else {
        before = nearestIndex;
        after = nearestIndex + 1 < n ? nearestIndex + 1 : 0;
    }
    const OrbitVertex& b0 = all[before];
    const OrbitVertex& b1 = all[after];
    const double span = b1.anomaly - b0.anomaly;
    const double u = span != 0.0 ? (gapAnomaly - b0.anomaly) / span : 0.0;
    const double P[3] = {b0.x + u * (b1.x - b0.x), b0.y + u * (b1.y - b0.y), b0.z + u * (b1.z - b0.z)};
    const double r2 = gapRadius * gapRadius;
    auto d2 = [&](const OrbitVertex& v) {
        const double dx = v.x - P[0], dy = v.y - P[1], dz = v.z - P[2];
        return dx * dx + dy * dy + dz * dz;
    };
    const bool closed = samples.e < 1.0;
    // Walk backwards from `before` while within the gap (one wrap allowed on a closed
    // curve; an open curve ends at its first sample).
    int s = before, wraps = 0;
    while (d2(all[s]) < r2) {
        if (s == 0) {
            if (!closed || ++wraps > 1)
                return;  // the gap takes the whole curve
            s = n - 1;
        } else {
            --s;
        }
        if (s == before && wraps)
            return;
    }
    int f = after;
    wraps = 0;
    while (d2(all[f]) < r2) {
        if (f == n - 1) {
            if (!closed || ++wraps > 1)
                return;
            f = 0;
        } else {
            ++f;
        }
        if (f == after && wraps)
            return;
    }
    // The boundaries: on the conic where the segment from the outside vertex towards the
    // gap reaches its radius.
    auto boundary = [&](const OrbitVertex& out, const OrbitVertex& in) {
        const double dd = std::sqrt(d2(out));
        const double dx = in.x - out.x, dy = in.y - out.y, dz = in.z - out.z;
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        const double w = len > 0.0 ? std::clamp((dd - gapRadius) / len, 0.0, 1.0) : 0.0;
        return ConicVertexAt(out.anomaly + w * (in.anomaly - out.anomaly));
    };
    const int sNext = s + 1 < n ? s + 1 : 1;
    const int fPrev = f > 0 ? f - 1 : n - 2;
    const OrbitVertex startB = boundary(all[s], all[sNext]);
    const OrbitVertex endB = boundary(all[f], all[fPrev]);
    OrbitVertex list[kOrbitVertexMax];
    int count = 0;
    if (s < f) {
        // The gap lies inside the list: the vertices up to its start, then from its end.
        for (int i = 0; i <= s; ++i)
            list[count++] = all[i];
        list[count++] = startB;
        DrawPiece(list, count, hide, limit);
        count = 0;
        list[count++] = endB;
        for (int i = f; i < n; ++i)
            list[count++] = all[i];
        DrawPiece(list, count, hide, limit);
    } else {
        // The gap wraps across the ends of the closed curve.
        list[count++] = endB;
        for (int i = f; i <= s; ++i)
            list[count++] = all[i];
        list[count++] = startB;
        DrawPiece(list, count, hide, limit);
    }
}

void OrbitPipeline::DrawPiece(const OrbitVertex* v, int n, bool hide, double limit)
{
    if (n < 2)
        return;
    if (!hide) {
        OrbitVertex copy[kOrbitVertexMax];
        std::copy(v, v + n, copy);
        DrawConeRuns(copy, n);
        return;
    }
    // Every stretch nearer than the limit, with its ends placed on the conic where the
    // distance reaches the limit. (Each hidden stretch splits the curve: a curve that
    // dips behind the occluder twice is not bridged across the first.)
    auto boundary = [&](const OrbitVertex& visible, const OrbitVertex& hidden, const OrbitVertex& from,
                        const OrbitVertex& to) {
        const double dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        const double w = len > 0.0 ? std::min(1.0, std::fabs(limit - from.distance) / len) : 1.0;
        double aVis = visible.anomaly, aHid = hidden.anomaly;
        OrbitVertex best = visible;
        double trial = from.anomaly + w * (to.anomaly - from.anomaly), previous = HUGE_VAL;
        for (int k = 0; k < kMaxTrials && trial != previous; ++k) {
            const OrbitVertex c = ConicVertexAt(trial);
            if (c.distance < limit) {
                aVis = trial;
                best = c;
            } else {
                aHid = trial;
            }
            previous = trial;
            trial = 0.5 * (aVis + aHid);
        }
        return best;
    };
    OrbitVertex run[kOrbitVertexMax];
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const bool hidden = v[i].distance >= limit;
        if (hidden) {
            if (count > 0) {
                if (count < kOrbitVertexMax)
                    run[count++] = boundary(v[i - 1], v[i], v[i - 1], v[i]);
                OrbitVertex copy[kOrbitVertexMax];
                std::copy(run, run + count, copy);
                if (count >= 2)
                    DrawConeRuns(copy, count);
                count = 0;
            }
            continue;
        }
        if (count == 0 && i > 0)
            run[count++] = boundary(v[i], v[i - 1], v[i - 1], v[i]);
        if (count < kOrbitVertexMax)
            run[count++] = v[i];
    }
    if (count >= 2)
        DrawConeRuns(run, count);
}

// ---------------------------------------------------------------------------------
// View-cone runs

void OrbitPipeline::DrawConeRuns(OrbitVertex* v, int n)
{
    const double limitAngle = kPiRounded - fieldOfView;
    auto angle = [](const OrbitVertex& p) { return std::fabs(std::atan2(std::sqrt(p.x * p.x + p.y * p.y), -p.z)); };
    // Inside: at most the field of view off the +z axis (angle(p) >= limitAngle), tested
    // by the cosine.
    const double cosLimit = -std::cos(limitAngle);
    auto inside = [&](const OrbitVertex& p) { return limitAngle <= 0.0 || p.z >= cosLimit * p.distance; };
    // A vertex just outside the cone between an inside and an outside one, on the conic.
    auto boundary = [&](const OrbitVertex& in, const OrbitVertex& out) {
        const double ai = angle(in), ao = angle(out);
        const double w = ai != ao ? std::fabs((limitAngle - ai) / (ao - ai)) : 0.0;
        double a = in.anomaly + std::min(w, 1.0) * (out.anomaly - in.anomaly);
        OrbitVertex b = ConicVertexAt(a);
        for (int k = 0; k < 64 && inside(b); ++k) {
            a = 0.5 * (a + out.anomaly);
            b = ConicVertexAt(a);
        }
        return inside(b) ? out : b;
    };

    // With the range measured from the curve itself, a first pass finds the range and
    // a second draws with it.
    const bool twoPass = rangeTracking && fromMap;
    for (int pass = twoPass ? 0 : 1; pass < 2; ++pass) {
        m_measureOnly = pass == 0;
        OrbitVertex list[kOrbitVertexMax + 2];
        std::copy(v, v + n, list);
        int count = n, start = 0, runs = 0;
        bool any = false;
        while (runs < kOrbitMaxRuns && start < count) {
            int first = start;
            if (limitAngle > 0.0)
                while (first < count && !inside(list[first]))
                    ++first;
            if (first >= count)
                break;
            int last = first;
            while (last + 1 < count && inside(list[last + 1]))
                ++last;
            // The vertex before the first inside one is outside (the previous run's exit
            // vertex is): the run enters the cone there.
            const bool entry = limitAngle > 0.0 && first > 0;
            const bool exit = limitAngle > 0.0 && last + 1 < count;
            // The run's vertices with a boundary vertex at either crossing.
            OrbitVertex run[kOrbitVertexMax + 2];
            int m = 0;
            if (entry)
                run[m++] = boundary(list[first], list[first - 1]);
            for (int i = first; i <= last; ++i)
                run[m++] = list[i];
            if (exit)
                run[m++] = boundary(list[last], list[last + 1]);
            if (m >= 2) {
                DrawRun(run, m);
                any = true;
            }
            ++runs;
            if (!exit)
                break;
            start = last + 1;
            m_accumulate = true;
        }
        m_accumulate = false;
        if (!any)
            break;
    }
    m_measureOnly = false;
}

void OrbitPipeline::UpdateRange(const OrbitVertex* v, int n)
{
    double lo = v[0].distance, hi = v[0].distance;
    for (int i = 1; i < n; ++i) {
        lo = std::min(lo, v[i].distance);
        hi = std::max(hi, v[i].distance);
    }
    if (!m_accumulate) {
        nearest = lo;
        farthest = hi;
    } else {
        nearest = std::min(nearest, lo);
        farthest = std::max(farthest, hi);
    }
}

void OrbitPipeline::DrawRun(const OrbitVertex* v, int n)
{
    if (rangeTracking && fromMap)
        UpdateRange(v, n);
    if (m_measureOnly)
        return;
    if (log)
        log->runs.emplace_back(v, v + n);
    double px[kOrbitVertexMax + 2], py[kOrbitVertexMax + 2], a[kOrbitVertexMax + 2], d[kOrbitVertexMax + 2];
    for (int i = 0; i < n; ++i) {
        Project(v[i], px[i], py[i]);
        a[i] = v[i].anomaly;
        d[i] = v[i].distance;
    }
    DrawProjectedRun(n, px, py, a, d);
}

// ---------------------------------------------------------------------------------
// Pieces on the raster

bool OrbitPipeline::OnRaster(double x, double y) const
{
    // Pixel x holds the points [x, x + 1): the last column is as wide as the first, so
    // a crossing found on the right or bottom border lands on its outermost pixel.
    return x >= clip[0] && x < clip[2] + 1 && y >= clip[1] && y < clip[3] + 1;
}

bool OrbitPipeline::RasterPointAt(double anomaly, double& x, double& y, double& d) const
{
    const OrbitVertex v = ConicVertexAt(anomaly);
    Project(v, x, y);
    d = v.distance;
    return OnRaster(x, y);
}

bool OrbitPipeline::Crossing(double aIn, double aOut, double& x, double& y, double& a, double& d) const
{
    if (!(aIn != aOut) || !std::isfinite(aIn) || !std::isfinite(aOut))
        return false;
    double in = aIn, out = aOut, previous = HUGE_VAL;
    bool found = false;
    for (int k = 0; k < kMaxTrials; ++k) {
        const double mid = 0.5 * (in + out);
        if (mid == previous || in == out)
            break;
        previous = mid;
        double tx, ty, td;
        if (RasterPointAt(mid, tx, ty, td)) {
            in = mid;
            x = tx, y = ty, a = mid, d = td;
            found = true;
            const int ix = int(tx), iy = int(ty);
            if (ix == clip[0] || ix == clip[2] || iy == clip[1] || iy == clip[3])
                return true;  // on the outermost column or row
        } else {
            out = mid;
        }
    }
    if (!found)
        return false;
    const int ix = int(x), iy = int(y);
    return ix == clip[0] || ix == clip[2] || iy == clip[1] || iy == clip[3];
}

struct OrbitPipeline::Piece {
    int n = 0;
    int32_t x[kOrbitPiecePoints], y[kOrbitPiecePoints];
    double d[kOrbitPiecePoints], a[kOrbitPiecePoints];
    bool Full() const { return n >= kOrbitPiecePoints; }
    void Add(double px, double py, double pd, double pa)
    {
        if (Full())
            return;
        x[n] = int32_t(px), y[n] = int32_t(py), d[n] = pd, a[n] = pa;
        ++n;
    }
};

// The points of a refined piece, drawn whenever the list fills and carried on from its
// last point.
struct OrbitPipeline::Chain {
    OrbitPipeline& owner;
    int n = 0;
    int32_t x[kOrbitPiecePoints], y[kOrbitPiecePoints];
    double d[kOrbitPiecePoints], a[kOrbitPiecePoints];
    explicit Chain(OrbitPipeline& o) : owner(o) {}
    ChainPoint Last() const { return {x[n - 1], y[n - 1], d[n - 1], a[n - 1]}; }
    void Push(int32_t px, int32_t py, double pd, double pa)
    {
        x[n] = px, y[n] = py, d[n] = pd, a[n] = pa;
        if (++n == kOrbitPiecePoints) {
            owner.DrawChain(n, x, y, d);
            x[0] = x[n - 1], y[0] = y[n - 1], d[0] = d[n - 1], a[0] = a[n - 1];
            n = 1;
        }
    }
    void Flush()
    {
        owner.DrawChain(n, x, y, d);
        n = 0;
    }
    void Restart(const ChainPoint& p)
    {
        Flush();
        Push(p.x, p.y, p.d, p.a);
    }
};

void OrbitPipeline::DrawProjectedRun(int n, const double* px, const double* py, const double* a, const double* d)
{
    if (n <= 0)
        return;
    if (rangeTracking) {
        m_width = farthest - nearest;
        m_offset = orbitSize > 0.0 ? 1.0 - m_width / orbitSize : 0.0;
    }
    double minX = px[0], maxX = px[0], minY = py[0], maxY = py[0];
    for (int i = 1; i < n; ++i) {
        minX = std::min(minX, px[i]), maxX = std::max(maxX, px[i]);
        minY = std::min(minY, py[i]), maxY = std::max(maxY, py[i]);
    }
    Piece piece;
    // A piece that fills its list is drawn and carried on from its last point (a run
    // has up to 77 vertices, more than the list holds).
    auto add = [&](double x, double y, double dd, double aa) {
        if (piece.Full()) {
            DrawRunPiece(piece.n, piece.x, piece.y, piece.d, piece.a);
            const int k = piece.n - 1;
            Piece next;
            next.Add(piece.x[k], piece.y[k], piece.d[k], piece.a[k]);
            piece = next;
        }
        piece.Add(x, y, dd, aa);
    };
    auto flush = [&] {
        DrawRunPiece(piece.n, piece.x, piece.y, piece.d, piece.a);
        piece.n = 0;
    };
    if (OnRaster(minX, minY) && OnRaster(maxX, maxY)) {
        for (int i = 0; i < n; ++i)
            add(px[i], py[i], d[i], a[i]);
        flush();
        return;
    }
    int crossings = 0;
    if (OnRaster(px[0], py[0]))
        add(px[0], py[0], d[0], a[0]);
    for (int i = 0; i + 1 < n && crossings < kOrbitCrossings; ++i) {
        const bool on0 = OnRaster(px[i], py[i]), on1 = OnRaster(px[i + 1], py[i + 1]);
        double cxp, cyp, ca, cd;
        if (on0 && on1) {
            add(px[i + 1], py[i + 1], d[i + 1], a[i + 1]);
        } else if (on0) {
            ++crossings;
            if (Crossing(a[i], a[i + 1], cxp, cyp, ca, cd))
                add(cxp, cyp, cd, ca);
            flush();
        } else if (on1) {
            ++crossings;
            piece.n = 0;
            if (Crossing(a[i + 1], a[i], cxp, cyp, ca, cd))
                add(cxp, cyp, cd, ca);
            add(px[i + 1], py[i + 1], d[i + 1], a[i + 1]);
        } else {
            // Both ends off: the chord cut by the four border lines as a straight line.
            const double x0 = px[i], y0 = py[i], x1 = px[i + 1], y1 = py[i + 1];
            const double right = clip[2] + 1 - 1e-9, bottom = clip[3] + 1 - 1e-9;
            if ((x0 < clip[0] && x1 < clip[0]) || (x0 > right && x1 > right) || (y0 < clip[1] && y1 < clip[1]) ||
                (y0 > bottom && y1 > bottom))
                continue;
            double t0 = 0.0, t1 = 1.0;
            const double dx = x1 - x0, dy = y1 - y0;
            const double pp[4] = {-dx, dx, -dy, dy};
            const double qq[4] = {x0 - clip[0], right - x0, y0 - clip[1], bottom - y0};
            bool through = true;
            for (int k = 0; k < 4 && through; ++k) {
                if (pp[k] == 0.0) {
                    through = qq[k] >= 0.0;
                    continue;
                }
                const double r = qq[k] / pp[k];
                if (pp[k] < 0.0)
                    t0 = std::max(t0, r);
                else
                    t1 = std::min(t1, r);
                through = t0 <= t1;
            }
            if (!through)
                continue;
            crossings += 2;
            Piece own;
            for (double tt : {t0, t1})
                own.Add(std::clamp(x0 + tt * dx, double(clip[0]), right), std::clamp(y0 + tt * dy, double(clip[1]), bottom),
                        d[i] + tt * (d[i + 1] - d[i]),
                        a[i] + tt * (a[i + 1] - a[i]));
            DrawRunPiece(own.n, own.x, own.y, own.d, own.a);
        }
    }
    // Crossings beyond the list's 20 are dropped with the rest of the run.
    flush();
}

// One step of the refinement: bisects the anomaly between `from` (the current point)
// and `to` for a conic point 7 to 9 pixels (Manhattan) from (x, y). Strict: points on
// the raster's outermost columns and rows count as off it.
OrbitPipeline::Step OrbitPipeline::NextChainPoint(int32_t x, int32_t y, double from, double to, int32_t toX,
                                                  int32_t toY, bool strict) const
{
    Step r;
    double nearA = from, farA = to, previous = HUGE_VAL;
    // The first trial where the chord says the next point lies (8 pixels along it), then
    // halving: the refinement costs a conic point or two per step instead of a dozen.
    const double remaining = std::abs(toX - x) + std::abs(toY - y);
    const double guess = remaining > 16.0 ? from + (to - from) * (8.0 / remaining) : 0.5 * (from + to);
    for (int trial = 0; trial < kMaxTrials; ++trial) {
        const double mid = trial == 0 ? guess : 0.5 * (nearA + farA);
        if (mid == previous)
            break;
        previous = mid;
        double tx, ty, td;
        const bool on = RasterPointAt(mid, tx, ty, td);
        const int ix = int(tx), iy = int(ty);
        const bool border = ix == clip[0] || ix == clip[2] || iy == clip[1] || iy == clip[3];
        if (!on || (strict && border)) {
            if (!strict) {
                r.kind = Step::Off;
                r.a = mid;
                return r;
            }
            farA = mid;
            continue;
        }
        const int d = std::abs(ix - x) + std::abs(iy - y);
        if (d > 9) {
            farA = mid;
        } else if (d < 7) {
            nearA = mid;
        } else {
            r.kind = Step::Found;
            r.x = ix, r.y = iy, r.d = td, r.a = mid;
            return r;
        }
    }
    return r;
}

void OrbitPipeline::DrawRunPiece(int n, const int32_t* xs, const int32_t* ys, const double* ds, const double* as)
{
    if (n < 2)
        return;
    // The ends again from their anomalies; an end off the raster moves to the crossing
    // towards its neighbour.
    double ex[2], ey[2], ed[2], ea[2];
    for (int k = 0; k < 2; ++k) {
        const int i = k ? n - 1 : 0, j = k ? n - 2 : 1;
        ea[k] = as[i];
        if (!RasterPointAt(as[i], ex[k], ey[k], ed[k])) {
            double nx, ny, nd;
            if (!RasterPointAt(as[j], nx, ny, nd))
                return;
            if (!Crossing(as[j], as[i], ex[k], ey[k], ea[k], ed[k]))
                return;
        }
    }
    Chain chain(*this);
    chain.Push(int32_t(ex[0]), int32_t(ey[0]), ed[0], ea[0]);
    for (int k = 0; k + 1 < n; ++k) {
        const bool lastSegment = k + 2 == n;
        const ChainPoint b = lastSegment ? ChainPoint{int32_t(ex[1]), int32_t(ey[1]), ed[1], ea[1]}
                                         : ChainPoint{xs[k + 1], ys[k + 1], ds[k + 1], as[k + 1]};
        // Long chords are replaced by points of the conic 7 to 9 pixels apart.
        for (int guard = 0; guard < 4096; ++guard) {
            const ChainPoint& c = chain.Last();
            if (std::abs(b.x - c.x) + std::abs(b.y - c.y) <= 9 || guard == 4095) {
                chain.Push(b.x, b.y, b.d, b.a);
                break;
            }
            const Step s = NextChainPoint(c.x, c.y, c.a, b.a, b.x, b.y, false);
            if (s.kind == Step::Found) {
                chain.Push(s.x, s.y, s.d, s.a);
                continue;
            }
            if (s.kind == Step::None) {
                chain.Push(b.x, b.y, b.d, b.a);
                break;
            }
            // The conic leaves the raster between the chord's ends: up to the exit
            // crossing (points strictly inside), then on from the re-entry towards b.
            double xx, xy, xa, xd;
            if (Crossing(c.a, s.a, xx, xy, xa, xd)) {
                const ChainPoint exitPoint{int32_t(xx), int32_t(xy), xd, xa};
                for (int inner = 0; inner < 4096; ++inner) {
                    const ChainPoint& cc = chain.Last();
                    if (std::abs(exitPoint.x - cc.x) + std::abs(exitPoint.y - cc.y) <= 9)
                        break;
                    const Step t = NextChainPoint(cc.x, cc.y, cc.a, exitPoint.a, exitPoint.x, exitPoint.y, true);
                    if (t.kind != Step::Found)
                        break;
                    chain.Push(t.x, t.y, t.d, t.a);
                }
                chain.Push(exitPoint.x, exitPoint.y, exitPoint.d, exitPoint.a);
            }
            double nx, ny, na, nd;
            if (!Crossing(b.a, s.a, nx, ny, na, nd)) {
                chain.Restart(b);
                break;
            }
            chain.Restart({int32_t(nx), int32_t(ny), nd, na});
        }
    }
    chain.Flush();
}

void OrbitPipeline::DrawChain(int n, const int32_t* x, const int32_t* y, const double* d)
{
    if (n < 2)
        return;
    ++drawnPieces;
    if (log)
        ++log->pieces;
    OrbitLineStyle style;
    style.raster = raster;
    style.palette = palette;
    style.paletteIndex = paletteIndex;
    style.ditherCounter = ditherCounter;
    std::memcpy(style.clip, clip, sizeof clip);
    style.colour = colour;
    style.shaded = rangeTracking;
    style.width = m_width;
    style.offset = m_offset;
    style.farthest = farthest;
    DrawOrbitPolyline(style, n, x, y, d);
    if (trace) {
        trace->valid = true;
        trace->shaded = style.shaded;
        trace->width = m_width;
        trace->offset = m_offset;
        trace->farthest = farthest;
        trace->colour = colour;
        if (trace->points.empty())
            trace->box[0] = trace->box[2] = x[0], trace->box[1] = trace->box[3] = y[0];
        for (int i = 0; i < n; ++i) {
            trace->box[0] = std::min(trace->box[0], x[i]), trace->box[1] = std::min(trace->box[1], y[i]);
            trace->box[2] = std::max(trace->box[2], x[i]), trace->box[3] = std::max(trace->box[3], y[i]);
            const size_t k = trace->points.size();
            trace->points.push_back({x[i], y[i], d[i], uint8_t(i + 1 < n)});
            if (k % 16 == 0)
                trace->boxes.insert(trace->boxes.end(), {x[i], y[i], x[i], y[i]});
            int32_t* box = &trace->boxes[(k / 16) * 4];
            // A block's box covers its points and the point its last segment runs to.
            box[0] = std::min(box[0], x[i]), box[1] = std::min(box[1], y[i]);
            box[2] = std::max(box[2], x[i]), box[3] = std::max(box[3], y[i]);
            if (k % 16 == 0 && k > 0) {
                int32_t* prev = &trace->boxes[(k / 16 - 1) * 4];
                prev[0] = std::min(prev[0], x[i]), prev[1] = std::min(prev[1], y[i]);
                prev[2] = std::max(prev[2], x[i]), prev[3] = std::max(prev[3], y[i]);
            }
        }
    }
}
