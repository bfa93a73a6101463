// Orbit curves through the globe renderer: the conic's samples, the entry points' rules
// (occluder, gap, distance range, printing), the view-cone runs, the projection of
// points behind the eye, the cut at the raster border on the conic, chord refinement,
// the depth-cued line drawer and the redraw from a frame's trace; golden pictures of a
// comet's hyperbola with an asteroid's ellipse and of Jupiter's rings.
#include "globe/globe.h"
#include "globe/globe_orbit.h"
#include "globe/globe_records.h"
#include "globe/globe_scan.h"

#include "ephemeris/kosmil32.h"
#include "framework/skyviewstate.h"
#include "platform/winuser.h"
#include "tests/support/globe_scene.h"
#include "tests/support/golden565.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPiR = 3.14159265358979;

struct ViewScope {
    SkyViewState* saved = g_pSkyViewState;
    explicit ViewScope(SkyViewState* v) { g_pSkyViewState = v; }
    ~ViewScope() { g_pSkyViewState = saved; }
};

// A view looking along +z with the given projection scale and half field of view.
SkyViewState EyeView(int w, int h, double scale, double fov)
{
    SkyViewState v{};
    v.m_screenSize[0] = w;
    v.m_screenSize[1] = h;
    v.m_fixedUnit = 32767;
    v.m_projectionScale = scale;
    v.m_fieldOfView = fov;
    v.m_visibilityLimit = (std::cos(fov) + 1.0) * 32767.0;
    return v;
}

struct V3 {
    double x, y, z;
};
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// An orbit record in the eye frame (x right, y down, z away; km): the focus, the axes
// towards periapsis (p) and 90 degrees on (q), the conic and the body's anomaly.
OrbitEntry EyeRecord(V3 focus, V3 p, V3 q, double semiLatus, double e, double v, double margin = 0.0)
{
    OrbitEntry entry{};
    OrbitRecord& r = entry.m_record;
    r.observerFromCentre[0] = focus.x;
    r.observerFromCentre[1] = focus.y;
    r.observerFromCentre[2] = -focus.z;
    const double radius = semiLatus / (1 + e * std::cos(v));
    const V3 body = {focus.x + radius * (std::cos(v) * p.x + std::sin(v) * q.x),
                     focus.y + radius * (std::cos(v) * p.y + std::sin(v) * q.y),
                     focus.z + radius * (std::cos(v) * p.z + std::sin(v) * q.z)};
    r.observerFromBody[0] = body.x;
    r.observerFromBody[1] = body.y;
    r.observerFromBody[2] = body.z;
    r.orbitRadius = radius;
    r.semiLatusRectum = semiLatus;
    r.eccentricity = e;
    r.trueAnomaly = v;
    r.bodyRadius = margin;
    const V3 w = Cross(p, q);
    const double rows[9] = {p.x, p.y, p.z, q.x, q.y, q.z, w.x, w.y, w.z};
    std::memcpy(r.orbitMatrix, rows, sizeof rows);
    r.magnification = 1;
    r.occluderMultiplier = 1;
    return entry;
}

// The body of a record as the occluder of its own orbit (radius km).
void BodyOccludes(OrbitEntry& e, double radius)
{
    OrbitRecord& r = e.m_record;
    std::memcpy(r.occluderPosition, r.observerFromBody, sizeof r.occluderPosition);
    r.occluderDistance = std::sqrt(r.observerFromBody[0] * r.observerFromBody[0] +
                                   r.observerFromBody[1] * r.observerFromBody[1] +
                                   r.observerFromBody[2] * r.observerFromBody[2]);
    r.centralRadius = radius;
}

const RasterInfo* Ptr(const RasterBuffer& b)
{
    static RasterInfo info;
    info = b.Info();
    return &info;
}

int LitCount(const RasterBuffer& r)
{
    const RasterInfo i = r.Info();
    int n = 0;
    for (int y = 0; y < i.height; ++y)
        for (int x = 0; x < i.width; ++x)
            n += r.Pixel(x, y) != 0;
    return n;
}

// The raster points of the conic of a record as the pipeline projects them, densely.
std::vector<std::pair<double, double>> DenseCurve(const OrbitRecord& r, const SkyViewState& view, int w, int h)
{
    OrbitPipeline o;
    o.samples.p = r.semiLatusRectum;
    o.samples.e = r.eccentricity;
    const double F = std::sqrt(r.observerFromCentre[0] * r.observerFromCentre[0] +
                               r.observerFromCentre[1] * r.observerFromCentre[1] +
                               r.observerFromCentre[2] * r.observerFromCentre[2]);
    const double s = view.m_projectionScale / std::max(F, 0.5);
    for (int i = 0; i < 9; ++i)
        o.m[i] = s * r.orbitMatrix[i];
    o.t[0] = s * r.observerFromCentre[0], o.t[1] = s * r.observerFromCentre[1], o.t[2] = -s * r.observerFromCentre[2];
    o.cx = w * 0.5, o.cy = h * 0.5;
    o.projectionScale = view.m_projectionScale;
    std::vector<std::pair<double, double>> out;
    const double top = r.eccentricity < 1.0 ? kPi : std::acos(-1.0 / std::max(1.0, r.eccentricity)) - 1e-6;
    for (int i = 0; i <= 200000; ++i) {
        const double a = -top + 2.0 * top * i / 200000;
        double x, y;
        o.Project(o.ConicVertexAt(a), x, y);
        if (x > -50 && x < w + 50 && y > -50 && y < h + 50)
            out.push_back({x, y});
    }
    return out;
}

double DistanceToCurve(const std::vector<std::pair<double, double>>& curve, double x, double y)
{
    double best = HUGE_VAL;
    for (auto [cx, cy] : curve)
        best = std::min(best, std::hypot(cx - x, cy - y));
    return best;
}

// The 5-6-5 picture, a channel step or two of rounding aside, and at most 2 % of the
// drawn pixels elsewhere (a curve moved by a pixel in places).
void ExpectGolden(const RasterBuffer& buf, const char* name) { ExpectGolden565(buf, name, 0.02); }

double Radius(const OrbitSamples& s, int i) { return std::hypot(s.x[i], s.y[i]); }

}  // namespace

// The 65 samples of each kind of conic, the end of an open one and the extra samples
// about the body.
TEST(OrbitSamples, EachConicIsSampledAsTheCurveSays)
{
    OrbitSamples s;
    // A circle: a regular 64-gon from the apoapsis side, the periapsis at sample 32.
    ASSERT_TRUE(SampleConic(1000.0, 0.0, 0.3, 1000.0, 0.0, s));
    EXPECT_EQ(65, s.last);  // the body's own anomaly added
    OrbitSamples c;
    ASSERT_TRUE(SampleConic(1000.0, 0.0, 0.0, 1000.0, 0.0, c));
    ASSERT_EQ(64, c.last);  // anomaly 0 is sample 32 already: nothing added
    EXPECT_EQ(-kPiR, c.a[0]);
    EXPECT_EQ(kPiR, c.a[64]);
    EXPECT_EQ(0.0, c.a[32]);
    EXPECT_NEAR(1000.0, c.x[32], 1e-9);
    for (int i = 0; i <= 64; ++i) {
        EXPECT_NEAR(-kPi + i * kPi / 32, c.a[i], 1e-12) << i;
        EXPECT_NEAR(1000.0, Radius(c, i), 1e-9) << i;
    }
    EXPECT_NEAR(2000.0, c.extent, 1e-9);

    struct Case {
        double p, e, bodyToFocus, endRadius;  // 0: the end copies samples 1 and 63
    } cases[] = {
        {2.0e8, 0.6, 3e8, -1},       // ellipse: every sample on the conic, closed
        {3.0e8, 1.0, 1e8, 8e9},      // parabola out to 8e9 km
        {3.0e8, 1.0 + 1e-12, 1e8, 0},  // just open: the hyperbola's branch, ending far out
        {5.0e7, 1.5, 1e8, 8e9},
        {5.0e7, 1.5, 1e10, 1.1e10},  // a body beyond 8e9 km: 1.1 times its distance
        {3.0e8, 1.5, 1e8, 0},        // sample 63 already beyond 8e9 km
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.e);
        ASSERT_TRUE(SampleConic(k.p, k.e, 0.0, k.bodyToFocus, 0.0, s));
        ASSERT_EQ(64, s.last);
        for (int i = 1; i < 63; ++i)
            EXPECT_LT(s.a[i], s.a[i + 1]) << i;
        EXPECT_LE(s.a[0], s.a[1]);
        EXPECT_LE(s.a[63], s.a[64]);
        for (int i = 0; i <= 64; ++i)
            EXPECT_NEAR(k.p / (1 + k.e * std::cos(s.a[i])), Radius(s, i), 1e-9 * Radius(s, i)) << i;
        EXPECT_NEAR(k.p / (1 + k.e), s.x[32], 1e-6);
        EXPECT_EQ(s.a[64], s.maxAnomaly);
        if (k.endRadius > 0) {
            EXPECT_NEAR(k.endRadius, Radius(s, 64), 1e-9 * k.endRadius);
            EXPECT_LT(Radius(s, 63), k.endRadius);
        } else if (k.endRadius == 0) {
            EXPECT_GT(Radius(s, 63), 8e9);
            EXPECT_EQ(s.x[64], s.x[63]);
            EXPECT_EQ(s.a[0], s.a[1]);
        }
        EXPECT_EQ(s.x[0], s.x[64]);
        EXPECT_EQ(-s.y[0], s.y[64]);
    }

    // Extra samples: v and a length either side and twice that, in order.
    ASSERT_TRUE(SampleConic(2.0e8, 0.6, 1.0, 3e8, 1.0e6, s));
    EXPECT_EQ(69, s.last);
    for (int i = 0; i < s.last; ++i)
        EXPECT_LT(s.a[i], s.a[i + 1]) << i;
    // Beyond the open conic's last sample nothing is added, nor on an existing sample.
    ASSERT_TRUE(SampleConic(3.0e8, 1.5, std::acos(-1 / 1.5) - 1e-9, 1e8, 0.0, s));
    EXPECT_EQ(64, s.last);
    // Not a conic.
    EXPECT_FALSE(SampleConic(0.0, 0.5, 0, 1, 0, s));
    EXPECT_FALSE(SampleConic(1.0, -0.1, 0, 1, 0, s));
    EXPECT_FALSE(SampleConic(NAN, 0.5, 0, 1, 0, s));
}

// The rules of the three entry points: the eye inside the occluder, the body's anomaly
// off the conic, a gap wider than the curve, the distance range and printing.
TEST(OrbitEntryPoints, WhatEachDrawsAndWhatItWritesBack)
{
    const int W = 160, H = 120;
    SkyViewState view = EyeView(W, H, 200.0, 1.0);
    ViewScope scope(&view);
    T_GlobeRenderer g;
    const V3 focus = {0, 0, 4e8}, p = {1, 0, 0}, q = {0, 0.6, 0.8};
    auto draw = [&](OrbitEntry e, int which) {
        RasterBuffer r(W, H, PixelFormat::Rgb565);
        const COLORREF white = RGB(255, 255, 255);
        if (which == 0)
            g.DrawOrbitFromMap(nullptr, Ptr(r), &e, white);
        else if (which == 1)
            g.DrawOrbit(nullptr, Ptr(r), &e, white);
        else
            g.DrawOrbitWithGap(nullptr, Ptr(r), &e, white);
        return LitCount(r);
    };
    OrbitEntry e = EyeRecord(focus, p, q, 1.5e8, 0.3, 0.5, 3.0e7);
    OrbitEntry mapped = e;
    {
        RasterBuffer r(W, H, PixelFormat::Rgb565);
        EXPECT_GT(g.DrawOrbitFromMap(nullptr, Ptr(r), &mapped, RGB(255, 255, 255)), 0);
    }
    EXPECT_GT(mapped.m_record.farthestDistance, mapped.m_record.nearestDistance);

    // The eye inside the occluding sphere (radius x multiplier >= distance).
    OrbitEntry inside = mapped;
    BodyOccludes(inside, 5e8);
    EXPECT_EQ(0, draw(inside, 1));
    EXPECT_EQ(0, draw(inside, 2));
    EXPECT_GT(draw(inside, 0), 100);
    inside.m_record.centralRadius = 3e8;
    inside.m_record.occluderMultiplier = 2;
    EXPECT_EQ(0, draw(inside, 1));
    inside.m_record.centralRadius = 1e8;
    inside.m_record.occluderMultiplier = 1;
    EXPECT_GT(draw(inside, 1), 10);

    // The gap: the body's anomaly must lie on the conic; a gap wider than the whole
    // curve draws nothing; an ordinary one leaves out the pixels about the body.
    OrbitEntry gap = mapped;
    BodyOccludes(gap, 1.0);
    const int whole = draw(gap, 0);
    const int withGap = draw(gap, 2);
    EXPECT_GT(withGap, 10);
    EXPECT_LT(withGap, whole);
    {
        // No pixel about the body's place.
        RasterBuffer r(W, H, PixelFormat::Rgb565);
        OrbitEntry copy = gap;
        g.DrawOrbitWithGap(nullptr, Ptr(r), &copy, RGB(255, 255, 255));
        const double* b = gap.m_record.observerFromBody;
        const double d = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
        const double bx = W / 2 + 200.0 * b[0] / (b[2] + d), by = H / 2 + 200.0 * b[1] / (b[2] + d);
        int nearBody = 0, drawnNearBody = 0;
        RasterBuffer all(W, H, PixelFormat::Rgb565);
        OrbitEntry again = gap;
        g.DrawOrbitFromMap(nullptr, Ptr(all), &again, RGB(255, 255, 255));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (std::hypot(x + 0.5 - bx, y + 0.5 - by) < 4) {
                    nearBody += r.Pixel(x, y) != 0;
                    drawnNearBody += all.Pixel(x, y) != 0;
                }
        EXPECT_EQ(0, nearBody);
        EXPECT_GT(drawnNearBody, 3);
    }
    OrbitEntry off = gap;
    off.m_record.trueAnomaly = 4.0;
    EXPECT_EQ(0, draw(off, 2));
    OrbitEntry wide = gap;
    wide.m_record.bodyRadius = 1e9;
    EXPECT_EQ(0, draw(wide, 2));
    OrbitEntry hyper = EyeRecord(focus, p, q, 1.5e8, 1.5, 0.2, 1.0e7);
    BodyOccludes(hyper, 1.0);
    EXPECT_GT(draw(hyper, 2), 10);
    hyper.m_record.trueAnomaly = std::acos(-1 / 1.5);
    EXPECT_EQ(0, draw(hyper, 2));

    // A circle face-on about the view axis: every point as far: a range of width 1.
    OrbitEntry faceOn = EyeRecord(focus, {1, 0, 0}, {0, 1, 0}, 1e8, 0.0, 0.0);
    {
        RasterBuffer r(W, H, PixelFormat::Rgb565);
        g.DrawOrbitFromMap(nullptr, Ptr(r), &faceOn, RGB(255, 255, 255));
    }
    EXPECT_DOUBLE_EQ(faceOn.m_record.nearestDistance + 1.0, faceOn.m_record.farthestDistance);

    // Printing: flat colour, the range neither read nor written.
    RasterBuffer paper(W, H, PixelFormat::Rgb565);
    RasterInfo info = paper.Info();
    info.printScaleX = info.printScaleY = 3;
    OrbitEntry printed = e;
    printed.m_record.nearestDistance = 7.0;
    printed.m_record.farthestDistance = 9.0;
    EXPECT_GT(g.DrawOrbitFromMap(nullptr, &info, &printed, RGB(255, 255, 255)), 0);
    EXPECT_EQ(7.0, printed.m_record.nearestDistance);
    EXPECT_EQ(9.0, printed.m_record.farthestDistance);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            EXPECT_TRUE(paper.Pixel(x, y) == 0 || paper.Pixel(x, y) == 0xFFFF) << x << "," << y;
    EXPECT_EQ(1, g.m_orbitRangeTracking);
}

// Runs inside the view cone end just outside it; a field of view of pi or more tests
// nothing.
TEST(OrbitRuns, EndJustOutsideTheViewCone)
{
    const int W = 200, H = 200;
    for (double fov : {0.5, 1.2, kPi}) {
        SCOPED_TRACE(fov);
        SkyViewState view = EyeView(W, H, 100.0, fov);
        ViewScope scope(&view);
        T_GlobeRenderer g;
        OrbitDebugLog log;
        g.m_orbitLog = &log;
        // The eye at the focus of a circle in the x-z plane: the cone cuts it twice.
        OrbitEntry e = EyeRecord({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1e6, 0.0, 0.0);
        RasterBuffer r(W, H, PixelFormat::Rgb565);
        g.DrawOrbitFromMap(nullptr, Ptr(r), &e, RGB(255, 255, 255));
        ASSERT_FALSE(log.runs.empty());
        EXPECT_LE(log.runs.size(), 5u);
        auto angle = [](const OrbitVertex& v) { return std::atan2(std::hypot(v.x, v.y), v.z); };
        if (fov >= kPi) {
            ASSERT_EQ(1u, log.runs.size());
            EXPECT_EQ(65u, log.runs[0].size());
            continue;
        }
        for (const auto& run : log.runs) {
            ASSERT_GE(run.size(), 2u);
            EXPECT_GT(angle(run.front()), fov);
            EXPECT_GT(angle(run.back()), fov);
            EXPECT_LT(angle(run.front()), fov + kPi / 32);
            EXPECT_LT(angle(run.back()), fov + kPi / 32);
            for (size_t i = 1; i + 1 < run.size(); ++i)
                EXPECT_LE(angle(run[i]), fov + 1e-12) << i;
        }
    }
}

// A polyline that enters and leaves the cone again and again is drawn for its first 5
// runs only (a sample table made by hand: a conic meets the cone at most 4 times).
TEST(OrbitRuns, AtMostFiveRuns)
{
    RasterBuffer r(100, 100, PixelFormat::Rgb565);
    const RasterInfo info = r.Info();
    OrbitPipeline o;
    OrbitDebugLog log;
    o.log = &log;
    o.raster = &info;
    o.clip[2] = 99, o.clip[3] = 99;
    o.cx = o.cy = 50;
    o.projectionScale = 100;
    o.fieldOfView = 0.3;
    o.rangeTracking = false;
    o.colour = RGB(255, 255, 255);
    // Plane x to eye x, plane y to eye z: a zigzag 10 ahead, on the axis and 45 degrees off.
    std::fill(o.m, o.m + 9, 0.0);
    o.m[0] = 1.0, o.m[5] = 1.0;
    o.samples.p = 10.0, o.samples.e = 0.0;
    o.samples.last = 15;
    for (int i = 0; i <= 15; ++i) {
        o.samples.x[i] = i % 2 ? 10.0 : 0.0;
        o.samples.y[i] = 10.0;
        o.samples.a[i] = -1.0 + 0.1 * i;
    }
    o.Draw(false, 0.0, 0.0, 0.0);
    EXPECT_EQ(5u, log.runs.size());
}

// Without a fixed-point unit a point behind the eye goes 2^31 / 3 pixels out along its
// direction from the centre; with one, every point projects stereographically.
TEST(OrbitProjection, PointsBehindTheEyeGoToTheFarPoint)
{
    OrbitPipeline o;
    o.cx = 50, o.cy = 40;
    o.fixedUnit = false;
    o.nearValue = 0.0;
    o.t[2] = 100.0;
    struct Case {
        OrbitVertex v;
        double x, y;
    } cases[] = {
        {{3, -4, -1, 0, 0}, 50 + kOrbitFarPoint * 0.75, 40 - kOrbitFarPoint},
        {{-8, 2, 0, 0, 0}, 50 - kOrbitFarPoint, 40 + kOrbitFarPoint * 0.25},
        {{0, 5, -2, 0, 0}, 50, 40 + kOrbitFarPoint},
        {{10, 20, 50, 0, 0}, 50 + 10 * 2.0, 40 + 20 * 2.0},  // in front: |T.z| / z
    };
    for (const Case& c : cases) {
        double x, y;
        o.Project(c.v, x, y);
        EXPECT_NEAR(c.x, x, 1e-6) << c.v.x << " " << c.v.y;
        EXPECT_NEAR(c.y, y, 1e-6) << c.v.x << " " << c.v.y;
    }
    o.fixedUnit = true;
    o.projectionScale = 100.0;
    OrbitVertex v{30, 0, 40, 0, 50};
    double x, y;
    o.Project(v, x, y);
    EXPECT_NEAR(50 + 100.0 * 30 / 90, x, 1e-9);
    EXPECT_NEAR(40, y, 1e-9);
}

// A large eccentric orbit across the raster: every pixel drawn lies on the conic (the
// long chords follow it), and where it leaves or enters the raster a pixel lies on the
// border column or row at the conic's own crossing.
TEST(OrbitPolyline, CrossingsOnTheBorderAndChordsAlongTheConic)
{
    const int W = 180, H = 140;
    SkyViewState view = EyeView(W, H, 400.0, 0.6);  // the cone holds the whole raster
    ViewScope scope(&view);
    T_GlobeRenderer g;
    g.m_orbitRangeTracking = 0;  // one colour, so every drawn pixel shows
    struct Case {
        V3 focus;
        double p, e;
    } cases[] = {
        {{-30e6, 0, 1e9}, 0.8e8, 0.95},  // long chords near the far end
        {{0, 20e6, 1e9}, 4e8, 0.2},      // leaves and re-enters the raster
        {{-60e6, -20e6, 1e9}, 0.6e8, 2.5},  // a hyperbola through the raster
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.e);
        OrbitEntry e = EyeRecord(c.focus, {1, 0, 0}, {0, 0.9, 0.435889894}, c.p, c.e, 0.0);
        RasterBuffer r(W, H, PixelFormat::Rgb565);
        ASSERT_GT(g.DrawOrbitFromMap(nullptr, Ptr(r), &e, RGB(255, 255, 255)), 0);
        const auto curve = DenseCurve(e.m_record, view, W, H);
        int lit = 0, far = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (r.Pixel(x, y)) {
                    ++lit;
                    // A pixel (x, y) holds the points [x, x + 1) x [y, y + 1).
                    far += DistanceToCurve(curve, x + 0.5, y + 0.5) > 1.5;
                }
        EXPECT_GT(lit, 100);
        EXPECT_EQ(0, far);
        // Each crossing of the border by the conic has a pixel on the border there.
        int crossings = 0;
        for (size_t i = 0; i + 1 < curve.size(); ++i) {
            const auto [x0, y0] = curve[i];
            const auto [x1, y1] = curve[i + 1];
            auto inside = [&](double x, double y) { return x >= 0 && x <= W - 1 && y >= 0 && y <= H - 1; };
            if (inside(x0, y0) == inside(x1, y1) || std::hypot(x1 - x0, y1 - y0) > 2)
                continue;
            const double x = inside(x0, y0) ? x0 : x1, y = inside(x0, y0) ? y0 : y1;
            ++crossings;
            bool found = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int px = int(x) + dx, py = int(y) + dy;
                    const bool border = px == 0 || px == W - 1 || py == 0 || py == H - 1;
                    if (px >= 0 && px < W && py >= 0 && py < H && border && r.Pixel(px, py))
                        found = true;
                }
            EXPECT_TRUE(found) << "crossing at " << x << ", " << y;
        }
        EXPECT_GE(crossings, 2);
    }
}

// The depth-cued line: intensity from the distance range, clamped; pixels outside the
// clip rectangle skipped; 16-bit rounding; 8-bit through the step table and dither.
TEST(OrbitLines, ShadedSegments)
{
    RasterBuffer r(20, 10, PixelFormat::Rgb565);
    OrbitLineStyle s;
    const RasterInfo info = r.Info();
    s.raster = &info;
    s.clip[2] = 19, s.clip[3] = 9;
    s.colour = RGB(255, 255, 255);
    s.shaded = true;
    s.width = 10.0, s.offset = 0.0, s.farthest = 20.0;
    struct Case {
        double d, f;
    } cases[] = {{20.0, 0.25}, {10.0, 1.0}, {15.0, 0.625}, {25.0, 0.25}, {0.0, 1.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.f, OrbitIntensity(s, c.d)) << c.d;
    s.offset = 0.5;
    EXPECT_DOUBLE_EQ(0.25 + 0.75 * 0.5, OrbitIntensity(s, 20.0));
    s.offset = 0.0;
    // From the far end (quarter light) to the near one (full light) along a row.
    DrawOrbitSegment(s, 0, 5, 12, 5, 20.0, 10.0);
    EXPECT_EQ(uint32_t((8 << 11) | (16 << 5) | 8), r.Pixel(0, 5));  // 0.25 x 31 + 0.5 = 8
    EXPECT_EQ(0xFFFFu, r.Pixel(12, 5));
    for (int x = 1; x <= 12; ++x)
        EXPECT_GE(r.Pixel(x, 5) >> 11, r.Pixel(x - 1, 5) >> 11) << x;
    // A segment from outside the clip rectangle writes only inside it.
    RasterBuffer c(20, 10, PixelFormat::Rgb565);
    const RasterInfo ci = c.Info();
    s.raster = &ci;
    s.clip[0] = 5, s.clip[1] = 2, s.clip[2] = 14, s.clip[3] = 7;
    DrawOrbitSegment(s, -10, 4, 40, 4, 10.0, 10.0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(y == 4 && x >= 5 && x <= 14 ? 0xFFFFu : 0u, c.Pixel(x, y)) << x << "," << y;

    // 8-bit: a palette of greys 0, 8, 16 .. 248 in steps of one 5-bit level; a colour
    // between two levels is dithered between them, the counter running on.
    uint8_t quads[256 * 4] = {};
    for (int i = 0; i < 32; ++i)
        quads[4 * i] = quads[4 * i + 1] = quads[4 * i + 2] = uint8_t(i * 8);
    PaletteTables tables;
    BuildPaletteTables(quads, tables);
    std::vector<uint8_t> index(65536, 0);
    for (int v = 0; v < 65536; ++v) {
        const int red = v >> 11;
        index[size_t(v)] = uint8_t(red);  // the greys are indexed by their level
    }
    RasterBuffer p(8, 1, PixelFormat::Indexed8);
    const RasterInfo pi = p.Info();
    OrbitLineStyle q;
    q.raster = &pi;
    q.palette = &tables;
    q.paletteIndex = index.data();
    int32_t counter = 0;
    q.ditherCounter = &counter;
    q.clip[2] = 7, q.clip[3] = 0;
    q.colour = RGB(80, 80, 80);  // level 10
    q.shaded = true;
    q.width = 1.0, q.offset = 0.0, q.farthest = 1.0;
    // f = 0.25 + 0.75 x 0.5 = 0.625: 4 f x 10 = 25: level 6 and a fraction 1 of 4.
    DrawOrbitSegment(q, 0, 0, 7, 0, 0.5, 0.5);
    const uint8_t expect[8] = {7, 6, 6, 6, 7, 6, 6, 6};  // thresholds 0, 2, 3, 1 in turn
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(expect[x], p.Pixel(x, 0)) << x;
    EXPECT_EQ(0, counter);
}

// Painting an orbit again over a body from the frame's trace gives, inside the body's
// box, what drawing it again in front of the body gives.
TEST(OrbitTrace, RedrawOverABoxMatchesDrawingItAgain)
{
    const int W = 200, H = 160;
    SkyViewState view = EyeView(W, H, 300.0, 0.8);
    ViewScope scope(&view);
    T_GlobeRenderer g;
    OrbitEntry e = EyeRecord({0, 0, 5e8}, {1, 0, 0}, {0, 0.5, 0.8660254}, 2e8, 0.2, 2.0);
    RasterBuffer first(W, H, PixelFormat::Rgb565);
    OrbitTrace trace;
    ASSERT_GT(g.DrawOrbitFromMap(nullptr, Ptr(first), &e, RGB(200, 220, 255), &trace), 0);
    ASSERT_TRUE(trace.valid);
    // The central body occludes: the near half of the orbit is painted over it.
    OrbitEntry copy = e;
    copy.m_record.occluderPosition[2] = 5e8;
    copy.m_record.occluderDistance = 5e8;
    copy.m_record.centralRadius = 4e7;
    copy.m_record.occluderMultiplier = 1;
    RasterBuffer full(W, H, PixelFormat::Rgb565), boxed(W, H, PixelFormat::Rgb565);
    ASSERT_GT(g.DrawOrbit(nullptr, Ptr(full), &copy, RGB(200, 220, 255)), 0);
    const int box[4] = {60, 40, 140, 120};
    ASSERT_GT(g.RedrawOrbitInFront(Ptr(boxed), copy, trace, box), 0);
    int inBox = 0, fullInBox = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool in = x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
            if (!in) {
                EXPECT_EQ(0u, boxed.Pixel(x, y)) << x << "," << y;
                continue;
            }
            fullInBox += full.Pixel(x, y) != 0;
            if (!boxed.Pixel(x, y))
                continue;
            ++inBox;
            // Within a pixel of the full redraw, with the same shade within a step.
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int px = x + dx, py = y + dy;
                    if (px >= 0 && px < W && py >= 0 && py < H && full.Pixel(px, py))
                        near = std::abs(int(full.Pixel(px, py) >> 11) - int(boxed.Pixel(x, y) >> 11)) <= 2;
                }
            EXPECT_TRUE(near) << x << "," << y;
        }
    EXPECT_GT(inBox, 15);
    EXPECT_GE(inBox, fullInBox * 9 / 10);
    // Nothing is nearer than an occluder whose tangent distance is below the curve.
    copy.m_record.occluderDistance = 1e8;
    copy.m_record.occluderPosition[2] = 1e8;
    RasterBuffer none(W, H, PixelFormat::Rgb565);
    EXPECT_EQ(0, g.RedrawOrbitInFront(Ptr(none), copy, trace, box));
}

// Goldens: a comet's hyperbola and an asteroid's ellipse about the Sun near the middle,
// both leaving the picture and depth cued; Jupiter with its rings as grey circles.
TEST(OrbitGolden, CometHyperbolaAndAsteroidEllipse)
{
    const int W = 160, H = 120;
    SkyViewState view = EyeView(W, H, 260.0, 0.7);
    ViewScope scope(&view);
    T_GlobeRenderer g;
    RasterBuffer r(W, H, PixelFormat::Rgb565);
    const V3 sun = {-2.5e8, 0.4e8, 1.1e9};
    const double c = std::cos(1.1), s = std::sin(1.1);
    OrbitEntry asteroid = EyeRecord(sun, {c, 0, s}, {0, 1, 0}, 3.5e8, 0.35, 1.0);
    OrbitEntry comet = EyeRecord(sun, {0.8, -0.6, 0}, {0.36, 0.48, 0.8}, 1.5e8, 1.3, -0.4);
    ASSERT_GT(g.DrawOrbitFromMap(nullptr, Ptr(r), &asteroid, RGB(178, 178, 178)), 0);
    ASSERT_GT(g.DrawOrbitFromMap(nullptr, Ptr(r), &comet, RGB(0, 204, 204)), 0);
    ExpectGolden(r, "orbits_comet_asteroid");
}

TEST(OrbitGolden, JupitersRingsAsGreyCircles)
{
    const int W = 128, H = 128;
    const double P = 1000.0, radius = 14.0;
    SkyViewState view = EyeView(W, H, P, 0.2);
    ViewScope scope(&view);
    T_GlobeRenderer g;
    g.SetRingsOn(4);
    double o[9];
    TiltedPoleUp(0.35, o);
    const double R = GetPlanetRadius(4);
    const double D = R / std::sin(2.0 * std::atan(radius / P));
    RasterBuffer r(W, H, PixelFormat::Rgb565);
    EXPECT_EQ(0, g.DrawBody(nullptr, Ptr(r), 64, 64, D, 4, o, 0.4, 1, nullptr, radius));
    ExpectGolden(r, "orbits_jupiter_rings");
    // Where a ring passes over the globe, its near half is drawn over it in grey and its
    // far half is hidden behind it.
    const uint16_t grey = Rgb565FromColour(kRingCurveColour);
    int nearOverGlobe = 0, farOverGlobe = 0;
    const double ringKm[3] = {111400, 126000, 171700};
    for (double km : ringKm) {
        for (int k = 0; k < 360; ++k) {
            const double phi = k * kPi / 180;
            // The ring point in the eye frame (rows of o: the body's axes).
            double pt[3];
            for (int i = 0; i < 3; ++i)
                pt[i] = km * (std::cos(phi) * o[i] + std::sin(phi) * o[3 + i]);
            const double z = D + pt[2], d = std::sqrt(pt[0] * pt[0] + pt[1] * pt[1] + z * z);
            const double x = 64 + P * pt[0] / (z + d), y = 64 + P * pt[1] / (z + d);
            if (std::hypot(x - 64, y - 64) > radius - 2)
                continue;  // not over the globe
            const bool isGrey = r.Pixel(int(x), int(y)) == grey;
            if (pt[2] < 0)
                nearOverGlobe += isGrey;
            else
                farOverGlobe += isGrey;
        }
    }
    EXPECT_GT(nearOverGlobe, 10);
    EXPECT_EQ(0, farOverGlobe);
}
