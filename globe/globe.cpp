#include "globe/globe.h"

#include "ephemeris/kosmil32.h"
#include "framework/constants.h"
#include "framework/fixedproj.h"
#include "framework/line.h"
#include "framework/skyutil.h"
#include "framework/skyviewstate.h"
#include "globe/globe_body.h"
#include "globe/globe_disc.h"
#include "globe/globe_draw.h"
#include "globe/globe_overlay.h"
#include "globe/globe_records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

T_GlobeRenderer* g_GlobeRenderer = nullptr;

namespace {

// Points nearer the viewing plane than this (km, along the direction of view) are cut
// off: the conic is drawn only in front of the observer.
constexpr double kNearPlaneKm = 1.0;

struct Vec {
    double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y, k * a.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Len(Vec a) { return std::sqrt(Dot(a, a)); }

// Screen point of a position relative to the observer in view coordinates (km).
struct Projector {
    double scale;
    int32_t cx, cy, unit;
    bool Project(Vec p, double& sx, double& sy) const
    {
        const double l = Len(p);
        if (!(l > 0.0))
            return false;
        const ProjPointD q = ProjectVectorGuarded(p.x / l, p.y / l, p.z / l, scale, cx, cy, unit);
        sx = q.x;
        sy = q.y;
        return std::isfinite(sx) && std::isfinite(sy);
    }
};

// The conic of a record in view coordinates relative to the observer (km): the
// central body's position and the orbit plane's axes (periapsis, 90 degrees on).
struct Conic {
    Vec centre, axisP, axisQ;
    double p, e;
    Vec At(double nu) const
    {
        const double r = p / (1.0 + e * std::cos(nu));
        return centre + (r * std::cos(nu)) * axisP + (r * std::sin(nu)) * axisQ;
    }
};

Conic ConicOf(const OrbitRecord& r)
{
    Conic c;
    // The record holds the observer seen from the centre; the orbit matrix's rows are
    // the orbit's axes in the flipped view frame (x and y turned round).
    c.centre = {-r.observerFromCentre[0], -r.observerFromCentre[1], -r.observerFromCentre[2]};
    c.axisP = {-r.orbitMatrix[0], -r.orbitMatrix[1], r.orbitMatrix[2]};
    c.axisQ = {-r.orbitMatrix[3], -r.orbitMatrix[4], r.orbitMatrix[5]};
    c.p = r.semiLatusRectum;
    c.e = r.eccentricity;
    return c;
}

// The occluding body of a drawing copy: screen disc and distance.
struct Occluder {
    double x = 0, y = 0, radius = 0, distance = 0;
    bool present = false;
};

// The parameter interval of the segment a + t (b - a), t in [0, 1], inside the
// circle; false when it does not meet it.
bool SegmentInCircle(double ax, double ay, double bx, double by, const Occluder& o, double& t0, double& t1)
{
    const double dx = bx - ax, dy = by - ay, fx = ax - o.x, fy = ay - o.y;
    const double A = dx * dx + dy * dy, B = 2 * (fx * dx + fy * dy), C = fx * fx + fy * fy - o.radius * o.radius;
    if (A <= 0.0) {
        t0 = 0;
        t1 = 1;
        return C < 0.0;
    }
    const double disc = B * B - 4 * A * C;
    if (disc <= 0.0)
        return false;
    const double s = std::sqrt(disc);
    t0 = std::max(0.0, (-B - s) / (2 * A));
    t1 = std::min(1.0, (-B + s) / (2 * A));
    return t0 < t1;
}

}  // namespace

T_GlobeRenderer::T_GlobeRenderer()
{
    for (auto& step : m_gridSpacing)
        step[0] = step[1] = kPi / 6;
}

void T_GlobeRenderer::SetSunDirection(int body, double x, double y, double z)
{
    const double len = std::sqrt(x * x + y * y + z * z);
    if (body < 0 || body >= kGlobeBodyCount || !(len > 0.0))
        return;
    m_sunDirection[body][0] = x / len;
    m_sunDirection[body][1] = y / len;
    m_sunDirection[body][2] = z / len;
}

void T_GlobeRenderer::SetGridSpacing(int body, double longitudeStep, double latitudeStep)
{
    // A whole turn and a quarter turn, with a little room above.
    if (body < 0 || body >= kGlobeBodyCount || !(longitudeStep > 0.0 && longitudeStep <= 6.28328530717958) ||
        !(latitudeStep > 0.0 && latitudeStep <= 1.570896326794895))
        return;
    m_gridSpacing[body][0] = longitudeStep;
    m_gridSpacing[body][1] = latitudeStep;
}

COLORREF T_GlobeRenderer::FallbackColour(int body) { return GlobeFallbackColour(body); }

GlobeDrawState& T_GlobeRenderer::DrawState()
{
    if (!m_draw)
        m_draw = std::make_shared<GlobeDrawState>();
    return *m_draw;
}

namespace {

// The drawn radius of a sphere of angular radius a seen at angle theta from the view
// axis, in the stereographic projection of scale P.
double ProjectedRadius(double theta, double a, double P, bool& ok)
{
    const double c1 = std::cos(theta + a) + 1.0, c2 = std::cos(theta - a) + 1.0;
    ok = c1 > 0.0 && c2 > 0.0;
    if (!ok)
        return 0.0;
    return (std::sin(theta + a) / c1 - std::sin(theta - a) / c2) * P / 2;
}

// Level-of-detail thresholds (pixels): larger for Venus's surface, the Earth, Mars
// and the Moon, whose pictures are finer.
int DetailLevel(int body, int layer, double rp)
{
    const bool large = (body == 1 && layer == 0) || body == 2 || body == 3 || body == 9;
    const double t[3] = {large ? 125.0 : 50.0, large ? 250.0 : 150.0, large ? 600.0 : 330.0};
    for (int i = 0; i < 3; ++i)
        if (rp < t[i])
            return i;
    // Levels 3 and 4 are 3D models, not drawn yet: the level-2 picture stands in.
    return 2;
}

// Drawn as large as the model levels (3 and 4) begin: surface features are shown.
bool CloseUpDetail(int body, int layer, double rp)
{
    const bool large = (body == 1 && layer == 0) || body == 2 || body == 3 || body == 9;
    return rp >= (large ? 600.0 : 330.0);
}

void SetQuadric(double q[10], const double d[3], const double p[3])
{
    const double pd = p[0] * d[0] + p[1] * d[1] + p[2] * d[2];
    q[0] = 1 - d[0] * d[0], q[1] = -d[0] * d[1], q[2] = -d[0] * d[2], q[3] = pd * d[0] - p[0];
    q[4] = 1 - d[1] * d[1], q[5] = -d[1] * d[2], q[6] = pd * d[1] - p[1];
    q[7] = 1 - d[2] * d[2], q[8] = pd * d[2] - p[2];
    q[9] = p[0] * p[0] + p[1] * p[1] + p[2] * p[2] - pd * pd;
}

}  // namespace

int CasterShadowRadii(const GlobeCaster& c, double out[2])
{
    // The penumbra's radius marks the half shadow (level 1), the umbra's the deep one
    // (level 2); a caster whose umbra does not reach the body has the penumbra alone.
    if (c.kind == 1) {
        out[0] = c.radius[1];
        out[1] = c.radius[0];
        return 2;
    }
    if (c.kind == 2) {
        out[0] = c.radius[1];
        return 1;
    }
    return 0;
}

int16_t T_GlobeRenderer::DrawBody(CDC* dc, const RasterInfo* raster, double x, double y, double distanceKm, int body,
                                  const double* orientation, double, int, const void* shadowSource, double radius)
{
    if (!raster || body < 0 || body >= kGlobeBodyCount || !orientation)
        return 4;
    const double bodyKm = body == 46 ? m_smallBodyRadius : GetPlanetRadius(body);
    if (bodyKm > 0.0 && distanceKm <= bodyKm)
        return 1;  // the eye is inside the body
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(radius))
        return 4;
    const int W = raster->width, H = raster->height;
    const bool smallBody = body == 46;
    auto fallbackDisc = [&] {
        if (!smallBody)
            FillScreenDisc(*raster, x, y, radius, FallbackColour(body));
    };
    if (!(radius >= 1.5)) {
        // Too small to show a globe: a 3 x 3 yellow dot.
        DrawBodyDot(*raster, int(std::floor(x)), int(std::floor(y)), 3, 3, 0xFFE0);
        return 0;
    }
    // Nothing of the body or its rings on the raster: nothing to do.
    const double reach = radius * (m_rings[body] && body == 5 ? kSaturnRingKm[2][1] / bodyKm : 1.0);
    if (x + reach < 0 || x - reach > W || y + reach < 0 || y - reach > H)
        return 0;
    GlobeDrawState& st = DrawState();
    // The 8-bit palette's step tables follow the raster's colour table.
    const PaletteTables* palette = nullptr;
    if (raster->format == PixelFormat::Indexed8 && raster->colourTable && g_PaletteIndexTable) {
        if (st.paletteOf != raster->colourTable) {
            BuildPaletteTables(raster->colourTable, st.palette);
            st.paletteOf = raster->colourTable;
        }
        palette = &st.palette;
    }
    GlobeScan& scan = st.scan;
    if (!scan.Bind(*raster, palette, g_PaletteIndexTable))
        return raster->pixels ? 8 : 4;
    st.slots.budget = uint32_t(std::max(0, m_textureBudget));

    // Where the body lies: the direction of its centre (inverse stereographic
    // projection of its screen point) at half the projection scale, and the angular
    // radius at which it shows the caller's radius.
    const SkyViewState* view = g_pSkyViewState;
    // Without a sky view (pictures drawn on their own) the raster spans a narrow field,
    // so a body keeps its shape wherever it lies.
    const double P = view && view->m_projectionScale > 0.0 ? view->m_projectionScale : 64.0 * std::max(W, H);
    const double dx = x - W / 2, dy = y - H / 2, rho2 = dx * dx + dy * dy;
    const double w = (P * P - rho2) / (P * P + rho2), k = (1 + w) / P;
    const double dir[3] = {dx * k, dy * k, w};
    const double theta = std::atan2(std::sqrt(dir[0] * dir[0] + dir[1] * dir[1]), w);
    double lo = 0.0, hi = kPi - theta - 0.000314159265358979;
    bool ok = true;
    if (!(hi > 0.0) || ProjectedRadius(theta, hi, P, ok) < radius || !ok) {
        fallbackDisc();  // too close to draw as a globe
        return 1;
    }
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        (ProjectedRadius(theta, mid, P, ok) < radius ? lo : hi) = mid;
    }
    double half = P / 2, Ru = half * std::sin(hi);
    if (half <= Ru) {
        fallbackDisc();  // the eye inside the magnified sphere
        return 1;
    }
    // Fixed-point range: the scene shrinks about the eye (the projection does not
    // change) until every coordinate stays below 2^18 drawing units.
    constexpr double kRange = 262144.0;
    if (half + Ru + 20 >= kRange) {
        const double c = (kRange - 21) / (half + Ru);
        half *= c;
        Ru *= c;
    }
    if (Ru < 1.0)
        return 4;
    const double centre[3] = {dir[0] * half, dir[1] * half, dir[2] * half};

    // Passes: the far halves of the rings, outermost first, the globe, the near halves.
    const bool ringsOn = m_rings[body] != 0;
    const int n = ringsOn && body == 5 ? 3 : 0;  // rings drawn as curves come later
    const bool phases = m_phases[body] != 0;
    const double* sun = m_sunDirection[body];
    int32_t sunInt[3];
    SunDirectionToFixed(sun, sunInt);
    const int layer = m_atmosphere[body] ? 1 : 0;
    GlobeCaster casters[kMaxGlobeCasters];
    const int casterCount = phases && !smallBody ? ReadShadowCasters(shadowSource, body, casters) : 0;
    int16_t result = 0;
    for (int pass = -n; pass <= n; ++pass) {
        const int part = std::abs(pass);
        const double outerKm = part ? kSaturnRingKm[part - 1][1] : bodyKm;
        if (part && distanceKm < outerKm)
            continue;
        const double ratio = part && bodyKm > 0.0 ? outerKm / bodyKm : 1.0;
        const double rp = radius * ratio, RuPass = Ru * ratio;
        const int rc = int(std::ceil(rp)), ix = int(x), iy = int(y);
        if (ix + rc < 0 || ix - rc >= W || iy + rc < 0 || iy - rc >= H)
            continue;
        const int level = part || smallBody ? 0 : DetailLevel(body, layer, radius);
        const int slotNumber = TextureSlotNumber(body, part, level, layer);
        const int loaded = st.slots.Load(body, part, level, layer, raster->format);
        if (loaded == 5 || loaded == 1) {
            // No room for the picture: the flat disc on the globe pass.
            if (pass == 0)
                fallbackDisc();
            // The call ends after the last pass; a later pass that draws keeps the 2.
            result = 2;
            if (pass == n)
                return result;
            continue;
        }
        if (loaded == 3)
            return 8;
        if (loaded != 0) {
            if (!m_reportedFailure[size_t(slotNumber)]) {
                m_reportedFailure[size_t(slotNumber)] = 1;
                std::fprintf(stderr, "nimbolux: the picture %s cannot be read\n",
                             TextureSlotName(body, part, level, layer).c_str());
            }
            return 4;
        }
        TextureSlot& slot = st.slots.Slot(slotNumber);
        if (phases && !slot.normalsBuilt) {
            BuildVertexNormals(slot.mesh, ringsOn);
            slot.normalsBuilt = true;
        }
        const double s = RuPass * 0.005;
        const double unit = s * 819200.0;  // a body-space point's units per mesh radius
        scan.texels = slot.texels.data();
        scan.texelsArePaletteIndices = false;
        int log2w = 0;
        while ((1 << log2w) < slot.layout.U && log2w < 16)
            ++log2w;
        scan.texShift = 16 - log2w;
        scan.phases = phases;
        std::memcpy(scan.sunDir, sun, sizeof scan.sunDir);
        scan.sunRatioX = sun[2] != 0.0 ? sun[0] / sun[2] : 0.0;
        scan.sunRatioY = sun[2] != 0.0 ? sun[1] / sun[2] : 0.0;
        scan.ambientBlend = phases && raster->clearColour != 0;
        scan.ambientColour = raster->format == PixelFormat::Rgb565 ? Rgb565FromColour(raster->clearColour)
                                                                   : Rgb555FromColour(raster->clearColour);
        scan.ringPass = pass;
        // Shadows: the casters (in body radii; a ring's mesh has the ring's outer
        // radius as its unit) and on a ring pass the planet's own shadow.
        scan.casterCount = 0;
        if (phases) {
            const double t = part ? unit * bodyKm / outerKm : unit;
            for (int i = 0; i < casterCount && scan.casterCount < kMaxSpanCasters - 1; ++i) {
                double radii[2];
                const int m = CasterShadowRadii(casters[i], radii);
                if (m == 0)
                    continue;
                const int c = scan.casterCount++;
                scan.thresholdCount[c] = m;
                for (int j = 0; j < m; ++j)
                    scan.threshold[c][j] = (radii[j] * t) * (radii[j] * t);
                const double p[3] = {casters[i].position[0] * t, casters[i].position[1] * t,
                                     casters[i].position[2] * t};
                SetQuadric(scan.quadric[c], casters[i].axis, p);
            }
            if (part) {
                const int c = scan.casterCount++;
                const double r = bodyKm / outerKm * unit;
                scan.thresholdCount[c] = 2;
                scan.threshold[c][0] = scan.threshold[c][1] = r * r;
                const double origin[3] = {0, 0, 0};
                SetQuadric(scan.quadric[c], sun, origin);
            }
        }
        scan.ringShadowOn = phases && n >= 1;
        scan.ringBandCount = n;
        for (int b = 0; b <= n; ++b) {
            const double inner = b ? kSaturnRingKm[b - 1][0] : bodyKm, outer = b ? kSaturnRingKm[b - 1][1] : bodyKm;
            const double ri = inner / bodyKm * unit, ro = outer / bodyKm * unit;
            scan.ringInnerSq[b] = ri * ri;
            scan.ringOuterSq[b] = ro * ro;
        }
        // The transform: the body's rotation to the view, scaled, in 4.12, moved to the
        // body's place.
        GlobeWorkMatrix work;
        work.Scale(s);
        work.Prepend(orientation);
        GlobeTransform top;
        LoadTopFromWork(work, top);
        top.tx = int32_t(std::floor(4096.0 * centre[0]));
        top.ty = int32_t(std::floor(4096.0 * centre[1]));
        top.tz = int32_t(std::floor(4096.0 * centre[2]));
        MeshDrawParams params;
        params.cx = W / 2;
        params.cy = H / 2;
        params.projectionScale = P;
        params.centreDepth = top.tz;
        params.pass = pass;
        params.ringSplit = ringsOn;
        params.phases = phases;
        std::memcpy(params.sun, sunInt, sizeof params.sun);
        params.points = phases;
        params.pointScale = 4096.0 * s;
        GlobeOverlayRequest over;
        const bool overlays = pass == 0 && PrepareGlobeOverlays(st, *raster, slot.mesh, top,
                                                                OverlayRequest(body, layer, radius, orientation, centre, Ru, P, H, over),
                                                                params);
        DrawTileMesh(scan, slot.mesh, top, params);
        if (overlays)
            result = int16_t(std::max<int>(result, DrawGlobeOverlays(dc, st, *raster, slot.mesh, top, over)));
    }
    return result;
}

const GlobeOverlayRequest& T_GlobeRenderer::OverlayRequest(int body, int layer, double radius, const double* orientation,
                                                           const double centre[3], double Ru, double P, int H,
                                                           GlobeOverlayRequest& r) const
{
    r.body = body;
    r.grid = m_grid[body] != 0;
    r.numbers = m_gridNumbers[body] != 0;
    r.equator = m_equator[body] != 0;
    r.zeroMeridian = m_zeroMeridian[body] != 0;
    r.poles = m_poles[body] != 0;
    r.lonStep = m_gridSpacing[body][0];
    r.latStep = m_gridSpacing[body][1];
    r.featureMask = m_features[body];
    r.closeUp = CloseUpDetail(body, layer, radius);
    GlobeFeatureProjector& v = r.view;
    for (int i = 0; i < 9; ++i)
        v.rotation[i] = orientation[i];
    for (int i = 0; i < 3; ++i)
        v.centre[i] = centre[i];
    v.radius = Ru;
    v.P = P;
    v.H = H;
    return r;
}

int T_GlobeRenderer::ReadShadowCasters(const void* shadowSource, int body, GlobeCaster* out)
{
    if (!shadowSource || body < 0 || body >= kSolarBodies)
        return 0;
    const void* const* store = static_cast<const void* const*>(shadowSource);
    const auto* table = static_cast<const BodyShadowEntry*>(store[0]);
    const auto* map = static_cast<const ShadowMap*>(store[1]);
    if (!table || !map)
        return 0;
    const BodyShadowEntry& e = table[body];
    const int n = e.found, m = e.candidates;
    if (!e.shadowed || n < 1 || n > kMaxGlobeCasters || m < n)
        return 0;
    int count = 0;
    for (int k = 0; k < m && count < n; ++k) {
        const auto it = map->find(uint32_t(e.keyBase + k));
        if (it == map->end())
            continue;
        const ShadowRecord& r = it->second;
        GlobeCaster& c = out[count];
        // State 1: the body lies in the caster's umbra (umbra and penumbra radii both
        // apply); state 2: in its penumbra only, which is the radius that applies.
        if (r.state == 1)
            c.kind = 1;
        else if (r.state == 2)
            c.kind = 2;
        else
            continue;
        c.radius[0] = r.umbraRatio;
        c.radius[1] = r.penumbraRatio;
        std::memcpy(c.axis, r.axis, sizeof c.axis);
        std::memcpy(c.position, r.offset, sizeof c.position);
        ++count;
    }
    return count;
}

void FillRasterDisc(const RasterInfo& raster, double x, double y, double radius, COLORREF colour)
{
    FillScreenDisc(raster, x, y, radius, colour);
}

int DrawClippedSegment(const RasterInfo& raster, double x1, double y1, double x2, double y2)
{
    if (!raster.pixels || raster.width <= 0 || raster.height <= 0)
        return 0;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return 0;
    // Liang-Barsky against [0, w - 1] x [0, h - 1].
    const double xmax = raster.width - 1, ymax = raster.height - 1;
    double t0 = 0.0, t1 = 1.0;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1, xmax - x1, y1, ymax - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return 0;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return 0;
    }
    auto clampRound = [](double v, double hi) { return int(std::lround(std::clamp(v, 0.0, hi))); };
    DrawRasterLine(clampRound(x1 + t0 * dx, xmax), clampRound(y1 + t0 * dy, ymax), clampRound(x1 + t1 * dx, xmax),
                   clampRound(y1 + t1 * dy, ymax));
    return 1;
}

int T_GlobeRenderer::DrawConic(const RasterInfo* raster, OrbitEntry* entry, COLORREF colour, bool occluded,
                               bool writeRange)
{
    const SkyViewState* view = g_pSkyViewState;
    if (!entry || !view)
        return 0;
    OrbitRecord& r = entry->m_record;
    const Conic c = ConicOf(r);
    if (!(c.p > 0.0) || !(c.e >= 0.0) || !std::isfinite(c.p) || !std::isfinite(c.e) || !(Len(c.axisP) > 0.0))
        return 0;
    const Projector proj{view->m_projectionScale, view->m_screenSize[0] / 2, view->m_screenSize[1] / 2,
                         view->m_fixedUnit};

    // 64 points of the conic from the body's own place: the whole ellipse, or the part
    // of an open orbit between its asymptotes.
    Vec pts[kOrbitPoints + 1];
    int count;
    if (c.e < 1.0) {
        for (int k = 0; k <= kOrbitPoints; ++k)
            pts[k] = c.At(r.trueAnomaly + 2.0 * kPi * k / kOrbitPoints);
        count = kOrbitPoints + 1;  // closed
    } else {
        const double limit = (c.e > 1.0 ? std::acos(-1.0 / c.e) : kPi) * 0.97;
        for (int k = 0; k < kOrbitPoints; ++k)
            pts[k] = c.At(-limit + 2.0 * limit * k / (kOrbitPoints - 1));
        count = kOrbitPoints;
    }
    double nearest = HUGE_VAL, farthest = 0.0;
    for (int k = 0; k < count; ++k) {
        if (pts[k].z <= kNearPlaneKm)
            continue;
        const double l = Len(pts[k]);
        nearest = std::min(nearest, l);
        farthest = std::max(farthest, l);
    }
    if (!(farthest > 0.0))
        nearest = farthest = -1.0;  // nothing in front of the observer
    if (writeRange) {
        r.nearestDistance = nearest;
        r.farthestDistance = farthest;
    }

    Occluder occ;
    if (occluded && r.occluderDistance > 0.0 && r.centralRadius > 0.0) {
        const Vec at = {-r.occluderPosition[0], -r.occluderPosition[1], -r.occluderPosition[2]};
        if (at.z > kNearPlaneKm && proj.Project(at, occ.x, occ.y)) {
            const double magnification = entry->m_drawn > 1 ? entry->m_drawn : 1;
            occ.radius = view->m_projectionScale / 2.0 * r.centralRadius / r.occluderDistance * magnification;
            occ.distance = r.occluderDistance;
            occ.present = true;
        }
    }
    if (!raster || !raster->pixels)
        return 0;
    SetLineRaster(*raster);
    SetLineColour(GetRValue(colour), GetGValue(colour), GetBValue(colour));

    int drawn = 0;
    for (int k = 0; k + 1 < count; ++k) {
        Vec a = pts[k], b = pts[k + 1];
        // Cut at the near plane.
        if (a.z <= kNearPlaneKm && b.z <= kNearPlaneKm)
            continue;
        if (a.z <= kNearPlaneKm)
            a = a + ((kNearPlaneKm - a.z) / (b.z - a.z)) * (b - a);
        else if (b.z <= kNearPlaneKm)
            b = a + ((kNearPlaneKm - a.z) / (b.z - a.z)) * (b - a);
        double ax, ay, bx, by;
        if (!proj.Project(a, ax, ay) || !proj.Project(b, bx, by))
            continue;
        double t0, t1;
        if (occ.present && SegmentInCircle(ax, ay, bx, by, occ, t0, t1)) {
            const Vec mid = a + (0.5 * (t0 + t1)) * (b - a);
            if (Len(mid) > occ.distance) {
                // Behind the body inside its disc: only the pieces outside the disc.
                if (t0 > 0.0)
                    drawn += DrawClippedSegment(*raster, ax, ay, ax + t0 * (bx - ax), ay + t0 * (by - ay));
                if (t1 < 1.0)
                    drawn += DrawClippedSegment(*raster, ax + t1 * (bx - ax), ay + t1 * (by - ay), bx, by);
                continue;
            }
        }
        drawn += DrawClippedSegment(*raster, ax, ay, bx, by);
    }
    return drawn;
}

int T_GlobeRenderer::DrawOrbitFromMap(CDC*, const RasterInfo* raster, OrbitEntry* entry, COLORREF colour)
{
    return DrawConic(raster, entry, colour, false, true);
}

int T_GlobeRenderer::DrawOrbit(CDC*, const RasterInfo* raster, OrbitEntry* entry, COLORREF colour)
{
    // A conic found wholly behind the observer by the first drawing is not tried again.
    if (!entry || entry->m_record.farthestDistance < 0.0)
        return 0;
    return DrawConic(raster, entry, colour, true, false);
}

int T_GlobeRenderer::DrawOrbitArc(CDC*, const RasterInfo* raster, OrbitEntry* entry, COLORREF colour)
{
    if (!entry)
        return 0;
    const OrbitRecord& r = entry->m_record;
    const Conic c = ConicOf(r);
    if (!(c.p > 0.0) || !std::isfinite(c.p) || !std::isfinite(c.e))
        return 0;
    // The body's place from the record against the conic's point at its true anomaly.
    const Vec body = {-r.observerFromBody[0], -r.observerFromBody[1], -r.observerFromBody[2]};
    const Vec onConic = c.At(r.trueAnomaly);
    const double tolerance = 1e-6 * std::max(r.orbitRadius, Len(body - c.centre)) + 1e-3;
    if (!(Len(onConic - body) <= tolerance))
        return 0;
    return DrawConic(raster, entry, colour, true, false);
}
