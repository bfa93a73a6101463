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
#include "platform/afxwin.h"
#include "platform/winuser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

T_GlobeRenderer* g_GlobeRenderer = nullptr;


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

}  // namespace

int GlobeDetailLevel(int body, int layer, double rp)
{
    // Larger thresholds for Venus's surface, the Earth, Mars and the Moon, whose
    // pictures are finer and which have 3-D models (level 3, and for the Earth level 4
    // from 3000 px).
    const bool large = (body == 1 && layer == 0) || body == 2 || body == 3 || body == 9;
    const double t[3] = {large ? 125.0 : 50.0, large ? 250.0 : 150.0, large ? 600.0 : 330.0};
    for (int i = 0; i < 3; ++i)
        if (rp < t[i])
            return i;
    if (!large)
        return 2;
    if (body != 2)
        return 3;
    return rp < 3000.0 ? 3 : 4;
}

namespace {

// Drawn at a model level (3 or 4): surface features are shown. A layer without model
// levels (Venus's clouds, the bodies without a model) never shows them.
bool CloseUpDetail(int body, int layer, double rp) { return GlobeDetailLevel(body, layer, rp) >= 3; }

void SetQuadric(double q[10], const double d[3], const double p[3])
{
    const double pd = p[0] * d[0] + p[1] * d[1] + p[2] * d[2];
    q[0] = 1 - d[0] * d[0], q[1] = -d[0] * d[1], q[2] = -d[0] * d[2], q[3] = pd * d[0] - p[0];
    q[4] = 1 - d[1] * d[1], q[5] = -d[1] * d[2], q[6] = pd * d[1] - p[1];
    q[7] = 1 - d[2] * d[2], q[8] = pd * d[2] - p[2];
    q[9] = p[0] * p[0] + p[1] * p[1] + p[2] * p[2] - pd * pd;
}

// Where a body lies: the direction of its centre (inverse stereographic projection of
// its screen point (x, y) on a W x H raster) at half the projection scale, and the
// angular radius at which it shows the caller's radius.
struct BodyPlacement {
    double P = 0.0;          // the view's projection scale
    double dir[3] = {};      // the direction of the centre
    double theta = 0.0;      // its angle from the view's centre
    double drawP = 0.0;      // the projection scale the body is drawn in
    double Ru = 0.0;         // the sphere's radius in drawing units
    double centre[3] = {};   // the centre in drawing units
};

// The direction of the screen point (dx, dy) from the raster's centre in the
// stereographic projection of scale P, and the angular radius a at which a sphere there
// shows the radius. False when no angle shows it (too close to draw as a globe).
bool BodyDirection(double P, double dx, double dy, double radius, double dir[3], double& theta, double& a)
{
    const double rho2 = dx * dx + dy * dy;
    const double w = (P * P - rho2) / (P * P + rho2), k = (1 + w) / P;
    dir[0] = dx * k, dir[1] = dy * k, dir[2] = w;
    theta = std::atan2(std::sqrt(dir[0] * dir[0] + dir[1] * dir[1]), w);
    double lo = 0.0, hi = kPi - theta - 0.000314159265358979;
    bool ok = true;
    if (!(hi > 0.0) || ProjectedRadius(theta, hi, P, ok) < radius || !ok)
        return false;
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        (ProjectedRadius(theta, mid, P, ok) < radius ? lo : hi) = mid;
    }
    a = hi;
    return true;
}

// 0 when placed; 1 when the body is too close to draw as a globe; 4 when it is too small
// for the drawing units.
int PlaceBody(int W, int H, double x, double y, double radius, BodyPlacement& out)
{
    const SkyViewState* view = g_pSkyViewState;
    // Without a sky view (pictures drawn on their own) the raster spans a narrow field,
    // so a body keeps its shape wherever it lies.
    const double P = view && view->m_projectionScale > 0.0 ? view->m_projectionScale : 64.0 * std::max(W, H);
    const double dx = x - W / 2, dy = y - H / 2;
    double theta = 0.0, a = 0.0;
    if (!BodyDirection(P, dx, dy, radius, out.dir, theta, a))
        return 1;  // too close to draw as a globe
    const double* dir = out.dir;
    double drawP = P, half = P / 2, Ru = half * std::sin(a);
    if (half <= Ru)
        return 1;  // the eye inside the magnified sphere
    // Fixed-point range: the scene shrinks about the eye (the projection does not
    // change) until every coordinate stays below 2^18 drawing units.
    constexpr double kRange = 262144.0;
    // Fewer drawing units than this for the radius leave too few steps in the fixed-point
    // transform for the body's shape.
    constexpr double kFewestUnits = 16.0;
    double placed[3] = {dir[0], dir[1], dir[2]};
    if (half + Ru + 20 >= kRange) {
        const double c = (kRange - 21) / (half + Ru);
        if (Ru * c >= kFewestUnits || radius >= kRange / 8) {
            half *= c;
            Ru *= c;
        } else {
            // A body that is small on the screen at a zoom this high: drawn in a
            // narrower projection of its own, at the same screen point with the same
            // radius (its angular size still so small that the picture is the same).
            drawP = kRange / 2;
            double placedTheta = 0.0;
            if (!BodyDirection(drawP, dx, dy, radius, placed, placedTheta, a))
                return 1;
            half = drawP / 2;
            Ru = half * std::sin(a);
        }
    }
    if (Ru < 1.0)
        return 4;
    for (int i = 0; i < 3; ++i)
        out.centre[i] = placed[i] * half;
    out.P = P;
    out.drawP = drawP;
    out.theta = theta;
    out.Ru = Ru;
    return 0;
}

// The span state of one pass: the light, the blend with the background, the shadows
// and the rings' shadow bands. unit is a body-space point's units per mesh radius.
void SetPassShading(GlobeScan& scan, const RasterInfo& raster, bool phases, const double* sun, int pass, int n,
                    double unit, double bodyKm, double outerKm, const GlobeCaster* casters, int casterCount)
{
    const int part = std::abs(pass);
    scan.phases = phases;
    std::memcpy(scan.sunDir, sun, sizeof scan.sunDir);
    scan.sunRatioX = sun[2] != 0.0 ? sun[0] / sun[2] : 0.0;
    scan.sunRatioY = sun[2] != 0.0 ? sun[1] / sun[2] : 0.0;
    scan.ambientBlend = phases && raster.clearColour != 0;
    scan.ambientColour = raster.format == PixelFormat::Rgb565 ? Rgb565FromColour(raster.clearColour)
                                                               : Rgb555FromColour(raster.clearColour);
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
}

// The transform of a pass: the body's rotation to the view, scaled by s, in 4.12, moved
// to the body's place.
GlobeTransform PassTransform(double s, const double* orientation, const double centre[3])
{
    GlobeWorkMatrix work;
    work.Scale(s);
    work.Prepend(orientation);
    GlobeTransform top;
    LoadTopFromWork(work, top);
    top.tx = int32_t(std::floor(4096.0 * centre[0]));
    top.ty = int32_t(std::floor(4096.0 * centre[1]));
    top.tz = int32_t(std::floor(4096.0 * centre[2]));
    return top;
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
                                  const double* orientation, double viewAngle, int, const void* shadowSource,
                                  double radius)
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
    const double ringKm = body == 5 ? kSaturnRingKm[2][1] : CurveRingReach(body);
    const double reach = radius * (m_rings[body] && ringKm > 0.0 ? ringKm / bodyKm : 1.0);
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

    BodyPlacement place;
    const int placed = PlaceBody(W, H, x, y, radius, place);
    if (placed == 1)
        fallbackDisc();
    if (placed != 0)
        return int16_t(placed);
    const double P = place.P, theta = place.theta, Ru = place.Ru;
    const double* dir = place.dir;
    const double* centre = place.centre;
    bool ok = true;

    // Passes: the far halves of the rings, outermost first, the globe, the near halves.
    const bool ringsOn = m_rings[body] != 0;
    const int n = ringsOn && body == 5 ? 3 : 0;
    // The thin rings are circles: their far halves before the globe, the near halves
    // after it with the part behind the planet hidden.
    const bool ringCurves = ringsOn && CurveRingReach(body) > 0.0;
    double magnification = 1.0;
    if (ringCurves) {
        const double r0 = ProjectedRadius(theta, std::asin(std::min(1.0, bodyKm / distanceKm)), P, ok);
        magnification = ok && r0 > 0.0 ? std::max(1.0, radius / r0) : 1.0;
        DrawRingCurves(dc, raster, dir, distanceKm, body, orientation, viewAngle, magnification, false);
    }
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
        int level = part || smallBody ? 0 : GlobeDetailLevel(body, layer, radius);
        // Levels 3 and 4: the body's 3-D model, then the light and shadows over it.
        const TileMesh* mesh = nullptr;
        bool overModel = false, lightInModel = false;
        if (level >= 3) {
            const uint16_t* modelPalette = palette ? palette->colour555 : nullptr;
            int got = st.models.Load(body, layer, level, raster->format, modelPalette);
            while (got == GlobeModelSet::kNoMemory && st.slots.RecoveryStep(-1))
                got = st.models.Load(body, layer, level, raster->format, modelPalette);
            if (got == GlobeModelSet::kNotInstalled) {
                level = 2;  // no texture folder installed: the level-2 picture
            } else if (got == GlobeModelSet::kNoMemory) {
                fallbackDisc();
                return 2;
            } else if (got == GlobeModelSet::kWrongDepth) {
                return 4;
            } else if (got != GlobeModelSet::kLoaded) {
                return 8;
            } else {
                // Freeing the texture slots makes room for the model's drawing.
                auto unloadOthers = [&st] {
                    const bool any = !st.slots.LoadOrder().empty();
                    st.slots.UnloadAll();
                    return any;
                };
                // The light alone is laid over the model as it is drawn; shadows, the
                // blend with the background and 8 bits are left to the shading pass.
                lightInModel = phases && st.models.lightInModel && casterCount == 0 && raster->clearColour == 0 &&
                               raster->format != PixelFormat::Indexed8;
                const Tw3dLight light = lightInModel ? ModelSunLight(sun) : Tw3dLight();
                const int32_t code =
                    DrawModelInRaster(st.models.Handle(body, layer, level), *raster, modelPalette, x, y, radius,
                                      distanceKm / bodyKm, orientation, lightInModel ? &light : nullptr, unloadOthers);
                if (code == kTw3dNoMemory) {
                    st.models.Unload(body, layer, level);
                    fallbackDisc();
                    return 2;
                }
                if (code == kTw3dTooClose) {
                    fallbackDisc();
                    return 1;
                }
                if (code == -4000)
                    result = 16;
                else if (code != 0)
                    return 4;
                // The shading pass also lays the grid, guides and features over the
                // model; without phases, or with the light already laid, it is needed
                // for those alone (and then fills nothing).
                const bool overlaysWanted = m_grid[body] || m_equator[body] || m_zeroMeridian[body] ||
                                            m_poles[body] || m_features[body];
                if ((!phases || lightInModel) && !overlaysWanted)
                    continue;
                mesh = st.models.ShadeMesh();
                if (!mesh) {
                    // No memory for the shading: like every other shortage, result 2.
                    st.models.Unload(body, layer, level);
                    fallbackDisc();
                    return 2;
                }
                overModel = true;
            }
        }
        if (!overModel) {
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
            // A file that cannot be read was reported by the slots; the body is not drawn.
            if (loaded != 0)
                return 4;
            TextureSlot& slot = st.slots.Slot(slotNumber);
            if (phases && !slot.normalsBuilt) {
                BuildVertexNormals(slot.mesh, ringsOn);
                slot.normalsBuilt = true;
            }
            mesh = &slot.mesh;
            scan.texels = slot.texels.data();
            scan.texelsArePaletteIndices = false;
            int log2w = 0;
            while ((1 << log2w) < slot.layout.U && log2w < 16)
                ++log2w;
            scan.texShift = 16 - log2w;
        }
        scan.shadeOver = overModel;
        if (overModel && !lightInModel)
            scan.BeginShadeOver();
        // The shading over a model is drawn a quarter per cent larger, so that its
        // polygons cover the model's finer rim.
        const double s = RuPass * 0.005 * (overModel ? 1.0025 : 1.0);
        const double unit = s * 819200.0;  // a body-space point's units per mesh radius
        SetPassShading(scan, *raster, phases, sun, pass, n, unit, bodyKm, outerKm, casters, casterCount);
        const GlobeTransform top = PassTransform(s, orientation, centre);
        MeshDrawParams params;
        params.cx = W / 2;
        params.cy = H / 2;
        params.projectionScale = place.drawP;
        params.centreDepth = top.tz;
        params.pass = pass;
        params.ringSplit = ringsOn;
        params.phases = phases;
        std::memcpy(params.sun, sunInt, sizeof params.sun);
        params.points = phases;
        params.pointScale = 4096.0 * s;
        params.fill = !lightInModel;
        GlobeOverlayRequest over;
        OverlayRequest(body, layer, radius, orientation, centre, Ru, place.drawP, H, over);
        over.overModel = overModel;
        over.discRadius = radius;
        const bool overlays = pass == 0 && PrepareGlobeOverlays(st, *raster, *mesh, top, over, params);
        DrawTileMesh(scan, *mesh, top, params);
        if (overlays)
            result = int16_t(std::max<int>(result, DrawGlobeOverlays(dc, st, *raster, *mesh, top, over)));
    }
    if (ringCurves)
        DrawRingCurves(dc, raster, dir, distanceKm, body, orientation, viewAngle, magnification, true);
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

int16_t T_GlobeRenderer::DrawSmallBodyModel(CDC* dc, const RasterInfo* raster, double x, double y, double radiusKm,
                                            double distanceKm, const double orientation[9], double doubleFieldOfView,
                                            int16_t magnification, const void* shadowTables, double radius)
{
    m_smallBodyRadius = radiusKm;
    return DrawBody(dc, raster, x, y, distanceKm, 46, orientation, doubleFieldOfView, magnification, shadowTables,
                    radius);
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

namespace {

double Norm3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

bool T_GlobeRenderer::OrbitLimit(const OrbitEntry& entry, OrbitKind kind, double s, double& limit)
{
    const OrbitRecord& r = entry.m_record;
    const SkyViewState* view = g_pSkyViewState;
    const bool unit = view && view->m_fixedUnit != 0;
    const double bodyDistance = Norm3(r.observerFromBody);
    double occluderDistance = unit ? Norm3(r.occluderPosition) : r.occluderDistance;
    if (kind == OrbitKind::WithGap)
        occluderDistance = bodyDistance;
    // The eye inside the occluding sphere: nothing is in front of it.
    const double Q = double(r.occluderMultiplier) * r.centralRadius;
    if (!(Q < occluderDistance))
        return false;
    limit = std::sqrt(occluderDistance * occluderDistance - Q * Q) * s;
    if (kind == OrbitKind::InFront && entry.m_drawn) {
        // Hidden beyond the body too.
        const double P = double(r.magnification) * r.bodyRadius;
        if (!(P < bodyDistance))
            return false;
        limit = std::min(limit, (bodyDistance - P) * s);
    }
    return std::isfinite(limit);
}

bool T_GlobeRenderer::BindOrbitRaster(const RasterInfo* raster, OrbitPipeline& o)
{
    if (!raster || !raster->pixels || raster->width <= 0 || raster->height <= 0)
        return false;
    const int f = raster->format;
    if (f != PixelFormat::Indexed8 && f != PixelFormat::Rgb555 && f != PixelFormat::Rgb565)
        return false;
    o.raster = raster;
    o.clip[0] = 0, o.clip[1] = 0, o.clip[2] = raster->width - 1, o.clip[3] = raster->height - 1;
    o.ditherCounter = &m_lineDitherIndex;
    if (f == PixelFormat::Indexed8) {
        GlobeDrawState& st = DrawState();
        if (raster->colourTable && g_PaletteIndexTable) {
            if (st.paletteOf != raster->colourTable) {
                BuildPaletteTables(raster->colourTable, st.palette);
                st.paletteOf = raster->colourTable;
            }
            o.palette = &st.palette;
            o.paletteIndex = g_PaletteIndexTable;
        }
    }
    return true;
}

int T_GlobeRenderer::DrawOrbitCurve(CDC* dc, const RasterInfo* raster, OrbitEntry* entry, COLORREF colour,
                                    OrbitKind kind, OrbitTrace* trace)
{
    if (trace)
        *trace = OrbitTrace{};
    if (!entry)
        return 0;
    OrbitRecord& r = entry->m_record;
    const SkyViewState* view = g_pSkyViewState;
    // Printing: no depth cue, the range neither read nor written.
    const bool printing = dc ? dc->m_bPrinting != 0
                             : raster && raster->pixels && (raster->printScaleX > 1 || raster->printScaleY > 1);
    struct Restore {
        int32_t& flag;
        int32_t saved;
        ~Restore() { flag = saved; }
    } restore{m_orbitRangeTracking, m_orbitRangeTracking};
    if (printing)
        m_orbitRangeTracking = 0;

    OrbitPipeline o;
    o.rangeTracking = m_orbitRangeTracking != 0;
    o.fromMap = kind == OrbitKind::FromMap;
    o.colour = colour;
    o.trace = trace;
    o.log = m_orbitLog;
    if (kind != OrbitKind::FromMap && o.rangeTracking) {
        o.nearest = r.nearestDistance;
        o.farthest = r.farthestDistance;
    }
    const bool unit = view && view->m_fixedUnit != 0;
    const double viewAngle =
        unit ? 2.0 * std::atan2(std::sin(view->m_fieldOfView) * 32767.0, view->m_visibilityLimit) : r.viewWidth;
    const double focusDistance = unit ? Norm3(r.observerFromCentre) : r.centreDistance;
    const double e = r.eccentricity, v = r.trueAnomaly;
    if (kind == OrbitKind::WithGap) {
        // The body's anomaly must lie on the conic.
        if (!(e >= 0.0))
            return 0;
        if (e < 1.0 && !(std::fabs(v) <= kPiRounded))
            return 0;
        if (e > 1.0 && !(std::fabs(v) < std::acos(-1.0 / e)))
            return 0;
    }
    const double margin = kind == OrbitKind::FromMap ? r.bodyRadius : double(r.magnification) * r.bodyRadius;
    if (!SampleConic(r.semiLatusRectum, e, v, r.orbitRadius, margin, o.samples))
        return 0;
    if (!BindOrbitRaster(raster, o))
        return 0;
    const double t = std::tan(viewAngle / 2);
    if (!(t > 0.0))
        return 0;
    double S;
    if (unit) {
        S = view->m_projectionScale;
    } else {
        const double W = GetSystemMetrics(SM_CXSCREEN), H = GetSystemMetrics(SM_CYSCREEN);
        if (W <= 0 || H <= 0)
            return 0;
        S = std::sqrt(W * W + H * H) / (2 * t);
    }
    const double s = S / std::max(focusDistance, 0.5);
    if (!std::isfinite(s) || !(s > 0.0))
        return 0;
    o.cx = raster->width * 0.5;
    o.cy = raster->height * 0.5;
    o.fixedUnit = unit;
    o.projectionScale = S;
    o.nearValue = unit ? kOrbitNearValue : 0.0;
    o.fieldOfView = view ? view->m_fieldOfView : viewAngle / 2;
    for (int i = 0; i < 9; ++i)
        o.m[i] = s * r.orbitMatrix[i];
    // The focus in the eye frame: the record stores its third component negated.
    o.t[0] = s * r.observerFromCentre[0];
    o.t[1] = s * r.observerFromCentre[1];
    o.t[2] = -s * r.observerFromCentre[2];
    o.orbitSize = o.samples.extent * s;
    double limit = 0.0;
    if (kind != OrbitKind::FromMap && !OrbitLimit(*entry, kind, s, limit))
        return 0;
    const double gap = kind == OrbitKind::WithGap ? double(r.magnification) * r.bodyRadius * s : 0.0;
    if (trace)
        trace->scale = s;
    o.Draw(kind != OrbitKind::FromMap, limit, gap, v);
    if (kind == OrbitKind::FromMap && o.rangeTracking) {
        if (!(o.farthest > o.nearest))
            o.farthest = o.nearest + 1.0;
        r.nearestDistance = o.nearest;
        r.farthestDistance = o.farthest;
    }
    return o.drawnPieces;
}

int T_GlobeRenderer::DrawOrbitFromMap(CDC* dc, const RasterInfo* raster, OrbitEntry* entry, COLORREF colour,
                                      OrbitTrace* trace)
{
    return DrawOrbitCurve(dc, raster, entry, colour, OrbitKind::FromMap, trace);
}

int T_GlobeRenderer::DrawOrbit(CDC* dc, const RasterInfo* raster, OrbitEntry* entry, COLORREF colour)
{
    return DrawOrbitCurve(dc, raster, entry, colour, OrbitKind::InFront, nullptr);
}

int T_GlobeRenderer::DrawOrbitWithGap(CDC* dc, const RasterInfo* raster, OrbitEntry* entry, COLORREF colour)
{
    return DrawOrbitCurve(dc, raster, entry, colour, OrbitKind::WithGap, nullptr);
}

int T_GlobeRenderer::RedrawOrbitInFront(const RasterInfo* raster, const OrbitEntry& entry, const OrbitTrace& trace,
                                        const int box[4])
{
    if (!trace.valid)
        return 0;
    double limit;
    if (!OrbitLimit(entry, OrbitKind::InFront, trace.scale, limit))
        return 0;
    OrbitPipeline o;
    if (!BindOrbitRaster(raster, o))
        return 0;
    OrbitLineStyle style;
    style.raster = raster;
    style.palette = o.palette;
    style.paletteIndex = o.paletteIndex;
    style.ditherCounter = o.ditherCounter;
    style.clip[0] = std::max(o.clip[0], box[0]);
    style.clip[1] = std::max(o.clip[1], box[1]);
    style.clip[2] = std::min(o.clip[2], box[2]);
    style.clip[3] = std::min(o.clip[3], box[3]);
    style.colour = trace.colour;
    style.shaded = trace.shaded;
    style.width = trace.width;
    style.offset = trace.offset;
    style.farthest = trace.farthest;
    return RedrawOrbitTrace(trace, style, limit);
}

namespace {

// The thin rings of Jupiter, Uranus and Neptune (km), drawn as circles.
constexpr double kJupiterRingsKm[] = {111400, 126000, 171700};
constexpr double kUranusRingsKm[] = {41840, 42230, 42580, 44720, 45670, 47190, 47630, 48290, 51140};
constexpr double kNeptuneRingsKm[] = {41900, 53200, 56150, 62930};

int CurveRings(int body, const double*& radii)
{
    switch (body) {
    case 4: radii = kJupiterRingsKm; return int(std::size(kJupiterRingsKm));
    case 6: radii = kUranusRingsKm; return int(std::size(kUranusRingsKm));
    case 7: radii = kNeptuneRingsKm; return int(std::size(kNeptuneRingsKm));
    default: radii = nullptr; return 0;
    }
}

}  // namespace

double T_GlobeRenderer::CurveRingReach(int body)
{
    const double* radii;
    const int n = CurveRings(body, radii);
    return n ? radii[n - 1] : 0.0;
}

void T_GlobeRenderer::DrawRingCurves(CDC* dc, const RasterInfo* raster, const double direction[3], double distanceKm,
                                     int body, const double orientation[9], double viewAngle, double magnification,
                                     bool nearHalves)
{
    const double* radii;
    const int n = CurveRings(body, radii);
    const double bodyKm = GetPlanetRadius(body);
    // Flat grey circles in the body's equatorial plane, not depth cued.
    const int32_t savedTracking = m_orbitRangeTracking;
    m_orbitRangeTracking = 0;
    // Far halves outermost first, near halves innermost first.
    for (int i = 0; i < n; ++i) {
        const int k = nearHalves ? i : n - 1 - i;
        if (distanceKm < radii[k])
            continue;
        OrbitEntry entry;
        OrbitRecord& r = entry.m_record;
        for (int c = 0; c < 3; ++c) {
            r.observerFromCentre[c] = direction[c] * distanceKm;
            r.observerFromBody[c] = r.occluderPosition[c] = r.observerFromCentre[c];
        }
        // The focus's third component is stored negated.
        r.observerFromCentre[2] = -r.observerFromCentre[2];
        r.centreDistance = r.orbitRadius = r.occluderDistance = distanceKm;
        r.semiLatusRectum = radii[k] * magnification;
        r.eccentricity = 0.0;
        r.trueAnomaly = 0.0;
        r.viewWidth = viewAngle;
        r.bodyRadius = 0.0;
        std::memcpy(r.orbitMatrix, orientation, sizeof r.orbitMatrix);
        r.colour = int32_t(kRingCurveColour);
        r.magnification = 1;
        // The planet hides the far side of the near half (its radius magnified too).
        r.centralRadius = bodyKm * magnification;
        r.occluderMultiplier = 1;
        if (nearHalves)
            DrawOrbit(dc, raster, &entry, kRingCurveColour);
        else
            DrawOrbitFromMap(dc, raster, &entry, kRingCurveColour);
    }
    m_orbitRangeTracking = savedTracking;
}
