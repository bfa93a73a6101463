// Orbit curves through the globe renderer and the globe switches the planets layer
// sets for a body.
#include "globe/globe.h"
#include "sky/planets.h"

#include "ephemeris/kosmil32.h"
#include "framework/dibsurface.h"
#include "platform/winuser.h"
#include "sky/sky.h"
#include "sky/skyframe.h"
#include "sky/solarsystem.h"
#include "planets_view_fixture.h"

#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAu = 149597870.66;

struct ViewScope {
    SkyViewState* saved = g_pSkyViewState;
    explicit ViewScope(SkyViewState* v) { g_pSkyViewState = v; }
    ~ViewScope() { g_pSkyViewState = saved; }
};

// A fresh program renderer (made by the sky start-up in the program; every sky layer
// destroyed deletes it).
T_GlobeRenderer& FreshRenderer()
{
    delete g_GlobeRenderer;
    g_GlobeRenderer = new T_GlobeRenderer;
    return *g_GlobeRenderer;
}

// A bare view: projection scale s, the given raster size, looking along +z.
SkyViewState FlatView(int w, int h, double s)
{
    SkyViewState v{};
    const Matrix3 id = Matrix3Identity();
    std::memcpy(v.m_viewMatrix, &id, sizeof id);
    std::memcpy(v.m_directionMatrix, &id, sizeof id);
    v.m_screenSize[0] = w;
    v.m_screenSize[1] = h;
    v.m_fixedUnit = 32767;
    v.m_projectionScale = s;
    v.m_fieldOfView = 1.0;
    return v;
}

struct V3 {
    double x, y, z;
};

// An orbit record made by hand in view coordinates (km, relative to the observer):
// the centre, the orbit's axes towards periapsis (p) and 90 degrees on (q), the conic
// and the body's true anomaly.
OrbitEntry HandRecord(V3 centre, V3 p, V3 q, double semiLatus, double e, double nu)
{
    OrbitEntry entry{};
    OrbitRecord& r = entry.m_record;
    r.observerFromCentre[0] = -centre.x;
    r.observerFromCentre[1] = -centre.y;
    r.observerFromCentre[2] = -centre.z;
    const double radius = semiLatus / (1 + e * std::cos(nu));
    const V3 body = {centre.x + radius * (std::cos(nu) * p.x + std::sin(nu) * q.x),
                     centre.y + radius * (std::cos(nu) * p.y + std::sin(nu) * q.y),
                     centre.z + radius * (std::cos(nu) * p.z + std::sin(nu) * q.z)};
    r.observerFromBody[0] = -body.x;
    r.observerFromBody[1] = -body.y;
    r.observerFromBody[2] = -body.z;
    r.orbitRadius = radius;
    r.semiLatusRectum = semiLatus;
    r.eccentricity = e;
    r.trueAnomaly = nu;
    // The orbit matrix's rows are the axes in the flipped view frame (x, y turned).
    const double rows[2][3] = {{-p.x, -p.y, p.z}, {-q.x, -q.y, q.z}};
    std::memcpy(r.orbitMatrix, rows, sizeof rows);
    r.orbitMatrix[6] = rows[0][1] * rows[1][2] - rows[0][2] * rows[1][1];
    r.orbitMatrix[7] = rows[0][2] * rows[1][0] - rows[0][0] * rows[1][2];
    r.orbitMatrix[8] = rows[0][0] * rows[1][1] - rows[0][1] * rows[1][0];
    r.colour = int32_t(RGB(255, 255, 255));
    r.magnification = 1;
    return entry;
}

// The raster of a buffer, for calls that take a pointer (used at once).
const RasterInfo* Ptr(const RasterBuffer& b)
{
    static RasterInfo info;
    info = b.Info();
    return &info;
}

std::vector<std::pair<int, int>> LitPixels(const RasterBuffer& r, int w, int h)
{
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (r.Pixel(x, y))
                out.push_back({x, y});
    return out;
}

// The planets block of the display settings: every body shown in mode `mode`.
struct Block {
    uint8_t bytes[412] = {};
    explicit Block(uint8_t mode)
    {
        Set16(0, 1);
        Set16(2, 1);
        for (int b = 0; b < 46; ++b) {
            Set16(4 + 2 * b, 1);
            bytes[96 + b] = mode;
        }
    }
    void Set16(size_t at, int16_t v) { std::memcpy(bytes + at, &v, 2); }
};

}  // namespace

// Observer at the centre of a circle whose plane holds the direction of view: only the
// part inside the view cone (1 radian about the axis) is drawn, along the centre row,
// reaching just past the cone's edge on either side; every point of the circle is as
// far, so the range written back has the width 1. A circle wholly behind the observer
// draws nothing.
TEST(PlanetOrbits, ConicIsCutAtTheViewCone)
{
    const int W = 200, H = 60;
    SkyViewState view = FlatView(W, H, 50.0);
    ViewScope scope(&view);
    T_GlobeRenderer g;
    RasterBuffer raster(W, H, PixelFormat::Rgb565);
    const double a = 1.0e6;
    OrbitEntry e = HandRecord({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, a, 0.0, 0.3);
    EXPECT_GT(g.DrawOrbitFromMap(nullptr, Ptr(raster), &e, RGB(255, 255, 255)), 0);
    const auto lit = LitPixels(raster, W, H);
    ASSERT_FALSE(lit.empty());
    int minX = W, maxX = 0;
    for (auto [x, y] : lit) {
        EXPECT_EQ(H / 2, y) << x;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
    }
    // 50 tan(1 / 2) = 27.3 pixels either side, and at most a sample step (pi / 32) beyond.
    const double edge = 50.0 * std::tan(0.5), beyond = 50.0 * std::tan((1.0 + kPi / 32) / 2);
    EXPECT_LE(minX, W / 2 - edge + 1);
    EXPECT_GE(minX, W / 2 - beyond - 1);
    EXPECT_GE(maxX, W / 2 + edge - 1);
    EXPECT_LE(maxX, W / 2 + beyond + 1);
    EXPECT_NEAR(e.m_record.nearestDistance, e.m_record.farthestDistance, 1e-6 * e.m_record.nearestDistance);

    RasterBuffer behind(W, H, PixelFormat::Rgb565);
    OrbitEntry back = HandRecord({0, 0, -5.0e6}, {1, 0, 0}, {0, 1, 0}, a, 0.0, 0.0);
    EXPECT_EQ(0, g.DrawOrbitFromMap(nullptr, Ptr(behind), &back, RGB(255, 255, 255)));
    EXPECT_TRUE(LitPixels(behind, W, H).empty());
    back.m_record.occluderDistance = 1.0e7;
    back.m_record.occluderPosition[2] = -1.0e7;
    back.m_record.centralRadius = 1.0e5;
    back.m_record.occluderMultiplier = 1;
    EXPECT_EQ(0, g.DrawOrbit(nullptr, Ptr(behind), &back, RGB(255, 255, 255)));
    EXPECT_TRUE(LitPixels(behind, W, H).empty());
}

// An inclined circle around a body straight ahead: its near half passes below the
// centre of the screen, its far half above. Drawn again with the central body as the
// occluder, the far half is left out inside the body's disc and kept outside it; the
// near half is drawn across the disc.
TEST(PlanetOrbits, PartBehindTheOccludingBodyIsLeftOut)
{
    const int W = 200, H = 200;
    SkyViewState view = FlatView(W, H, 500.0);
    ViewScope scope(&view);
    T_GlobeRenderer g;
    const double D = 1.0e7, a = 2.0e6, inc = 30 * kPi / 180;
    const OrbitEntry stored =
        HandRecord({0, 0, D}, {1, 0, 0}, {0, std::sin(inc), std::cos(inc)}, a, 0.0, 0.0);
    const double discRadius = 35.0;  // pixels
    auto inDisc = [&](int x, int y, double margin) {
        return std::hypot(x + 0.5 - W / 2, y + 0.5 - H / 2) < discRadius - margin;
    };
    auto count = [&](const RasterBuffer& r, bool upper, bool disc) {
        int n = 0;
        for (auto [x, y] : LitPixels(r, W, H))
            if ((upper ? y < H / 2 - 2 : y > H / 2 + 2) && (disc ? inDisc(x, y, 2) : !inDisc(x, y, -2)))
                ++n;
        return n;
    };

    RasterBuffer whole(W, H, PixelFormat::Rgb565);
    OrbitEntry e = stored;
    ASSERT_GT(g.DrawOrbitFromMap(nullptr, Ptr(whole), &e, RGB(255, 255, 255)), 0);
    EXPECT_GT(count(whole, true, true), 10);
    EXPECT_GT(count(whole, false, true), 10);
    // The nearest and farthest points are a quarter turn from the body (sampled
    // exactly), in the drawer's units: kilometres times the projection scale over the
    // distance of the centre.
    const double n = std::hypot(a * std::sin(inc), D - a * std::cos(inc));
    const double f = std::hypot(a * std::sin(inc), D + a * std::cos(inc));
    const double s = view.m_projectionScale / D;
    EXPECT_NEAR(n * s, e.m_record.nearestDistance, 1e-6 * D * s);
    EXPECT_NEAR(f * s, e.m_record.farthestDistance, 1e-6 * D * s);

    // The drawing copy with the central body as occluder (position as the observer
    // seen from it, its distance, its radius giving a 35-pixel disc, magnification 1).
    OrbitEntry copy = e;
    copy.m_record.occluderPosition[2] = -D;
    copy.m_record.occluderDistance = D;
    copy.m_record.centralRadius = discRadius * 2 * D / view.m_projectionScale;
    copy.m_record.occluderMultiplier = 1;
    RasterBuffer redrawn(W, H, PixelFormat::Rgb565);
    ASSERT_GT(g.DrawOrbit(nullptr, Ptr(redrawn), &copy, RGB(255, 255, 255)), 0);
    EXPECT_EQ(0, count(redrawn, true, true));   // far half inside the disc: hidden
    EXPECT_GT(count(redrawn, false, true), 10); // near half over the disc
    // Beyond the tangent distance nothing is drawn again, beside the disc either: the
    // first drawing holds it there.
    EXPECT_EQ(0, count(redrawn, true, false));

    // Magnification 2 doubles the sphere: its tangent distance shrinks, less of the
    // near half is in front of it.
    copy.m_record.occluderMultiplier = 2;
    RasterBuffer magnified(W, H, PixelFormat::Rgb565);
    g.DrawOrbit(nullptr, Ptr(magnified), &copy, RGB(255, 255, 255));
    EXPECT_GT(count(magnified, false, true), 10);
    EXPECT_LT(count(magnified, false, true) + count(magnified, false, false),
              count(redrawn, false, true) + count(redrawn, false, false));
}

// The body's own orbit, drawn with a gap about it, needs the body's anomaly on the conic:
// within pi on an ellipse, inside the asymptotes on a hyperbola, any on a parabola.
TEST(PlanetOrbits, OwnOrbitNeedsTheBodysAnomalyOnTheConic)
{
    const int W = 200, H = 200;
    SkyViewState view = FlatView(W, H, 500.0);
    ViewScope scope(&view);
    T_GlobeRenderer g;
    const double D = 1.0e7, a = 2.0e6;
    struct Case {
        double e, nu;
        bool drawn;
    } cases[] = {
        {0.0, 0.0, true},
        {0.3, 1.0, true},
        {0.3, -2.5, true},
        {1.0, 0.5, true},   // a parabola
        {1.8, -0.4, true},  // a hyperbola
        {0.3, 4.0, false},
        {1.8, std::acos(-1 / 1.8) + 0.01, false},
    };
    for (const Case& c : cases) {
        OrbitEntry e = HandRecord({0, 0, D}, {1, 0, 0}, {0, 0.5, std::sqrt(0.75)}, a, c.e, c.nu);
        e.m_record.occluderPosition[2] = -D;
        e.m_record.occluderDistance = D;
        e.m_record.centralRadius = 1000.0;
        e.m_record.occluderMultiplier = 1;
        RasterBuffer r(W, H, PixelFormat::Rgb565);
        const int pieces = g.DrawOrbitWithGap(nullptr, Ptr(r), &e, RGB(255, 255, 255));
        EXPECT_EQ(c.drawn, pieces > 0) << c.e << " " << c.nu;
        EXPECT_EQ(c.drawn, !LitPixels(r, W, H).empty()) << c.e << " " << c.nu;
    }
}

// Jupiter's orbit as the planets layer records it on the evening of the great
// conjunction: the drawn curve passes through the planet's own screen position, and
// the planet's distance lies within the ranges written back.
TEST(PlanetOrbits, JupitersOrbitPassesThroughJupiter)
{
    const int32_t jd = 2459205;
    const double fraction = 0.25;
    double sun[3], sv[3], jp[3], jv[3];
    PlanetEphemeris(jd, fraction, 11, 2, sun, sv);
    PlanetEphemeris(jd, fraction, 5, 2, jp, jv);
    struct Case {
        double fov, offset;  // field of view; direction moved off Jupiter (radians)
    } cases[] = {{0.02, 0.0}, {0.02, 0.004}, {0.6, 0.1}, {2.0, -0.5}};
    for (const Case& c : cases) {
        double dir[3] = {jp[0] + sun[0], jp[1] + sun[1] + c.offset * 5.9, jp[2] + sun[2]};
        SkyViewState view = ViewAt(jd, fraction, dir, c.fov, 320, 240);
        ViewScope scope(&view);
        OrbitMap orbits;
        T_Planets layer;
        layer.m_orbitMap = &orbits;
        Block block(2);
        block.bytes[188 + 4] = 1;  // Jupiter's orbit shown
        RasterBuffer raster(320, 240, PixelFormat::Rgb565);
        SkyItemArray items;
        layer.ComputePositions(Ptr(raster), block.bytes, &items);
        ASSERT_EQ(1u, orbits.size());
        const SkyItem* j = nullptr;
        for (const SkyItem& it : items)
            if (it.m_index == 4)
                j = &it;
        ASSERT_TRUE(j);
        ASSERT_EQ(1, j->m_visible) << c.fov;
        FreshRenderer();
        DrawOrbitMap(nullptr, raster.Info(), orbits);
        // Depth cued: some shade of the orbit's colour, within a pixel of Jupiter.
        bool lit = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                lit = lit || raster.Pixel(int(std::lround(j->m_x)) + dx, int(std::lround(j->m_y)) + dy) != 0;
        EXPECT_TRUE(lit) << c.fov << " at " << j->m_x << ", " << j->m_y;
        // Jupiter's distance lies within the range written back (kilometres times the
        // projection scale over the Sun's distance).
        const OrbitRecord& r = orbits.begin()->second.m_record;
        const double s = view.m_projectionScale / std::sqrt(r.observerFromCentre[0] * r.observerFromCentre[0] +
                                                            r.observerFromCentre[1] * r.observerFromCentre[1] +
                                                            r.observerFromCentre[2] * r.observerFromCentre[2]);
        const double d = double(j->m_distance) * kAu * s;
        EXPECT_LE(r.nearestDistance, d * (1 + 1e-6)) << c.fov;
        EXPECT_GE(r.farthestDistance, d * (1 - 1e-6)) << c.fov;
    }
}

// A frame of the scene with orbits asked for: the orbit is drawn, the entry keeps what
// the drawer wrote, and a large body in mode 3 has its own orbit marked drawn. Without
// the orbit switch nothing of the orbit colour appears.
TEST(PlanetOrbits, SceneDrawsTheOrbitsItIsAskedFor)
{
    SkyFrameScope frameScope;
    const int W = 200, H = 150;
    const int32_t jd = 2459205;
    const double fraction = 0.25;
    double sun[3], sv[3], jp[3], jv[3];
    PlanetEphemeris(jd, fraction, 11, 2, sun, sv);
    PlanetEphemeris(jd, fraction, 5, 2, jp, jv);
    const double dir[3] = {jp[0] + sun[0], jp[1] + sun[1], jp[2] + sun[2]};
    const BodyRgb oc = BodyOrbitColour(4);
    // The orbit's colour at every depth-cue intensity (a quarter to full).
    std::vector<bool> orbitShade(65536, false);
    for (int k = 0; k <= 3000; ++k) {
        const double f = 0.25 + 0.75 * k / 3000;
        const int r = int(f * (oc.r >> 3) + 0.5), gr = int(f * (oc.g >> 2) + 0.5), b = int(f * (oc.b >> 3) + 0.5);
        orbitShade[size_t((r << 11) | (gr << 5) | b)] = true;
    }

    for (int shown : {1, 0}) {
        DibSurface surface(7);
        ASSERT_EQ(1, surface.Create(W, H));
        if (surface.GetPixelFormat() != PixelFormat::Rgb565)
            GTEST_SKIP() << "the display gives no 5-6-5 surface";
        SkyViewState view = ViewAt(jd, fraction, dir, 0.004, W, H);
        DisplaySettings settings;
        std::memset(&settings, 0, sizeof settings);
        settings.m_limitingMagnitude = settings.m_baseLimitingMagnitude = 6.0f;
        settings.m_planetsOn = 1;
        settings.m_bodyOptions[0][4] = 3;  // Jupiter as a globe
        settings.m_bodyOptions[1][4] = 1;
        settings.m_bodyMagnification[4] = 8;
        settings.m_bodyOptions[2][4] = uint8_t(shown);

        T_Sky sky;
        sky.Init();
        InitSkyGraphics();  // the globe renderer, as the program's start-up makes it
        SkyItemArray items;
        sky.SetHitList(&items);
        sky.InitScreenParam(1, &sky.GetSearchSpace(), W, H);
        ASSERT_EQ(1, sky.DrawFrame(&surface, &view, &settings));
        ASSERT_EQ(1u, items.size());
        ASSERT_GT(items[0].m_radius, 8.0f);
        RasterInfo r{};
        ASSERT_EQ(1, surface.Lock(0, r));
        int orbitPixels = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint16_t v;
                std::memcpy(&v, r.pixels + ptrdiff_t(y) * r.pitch + 2 * x, 2);
                orbitPixels += v != 0 && orbitShade[v];
            }
        surface.Unlock();
        const OrbitMap* orbits = sky.GetPlanetsLayer()->m_orbitMap;
        ASSERT_TRUE(orbits);
        if (shown) {
            EXPECT_GT(orbitPixels, 100);  // across the whole picture
            ASSERT_EQ(1u, orbits->count(60004));
            const OrbitEntry& e = orbits->at(60004);
            EXPECT_EQ(1, e.m_drawn);
            EXPECT_GT(e.m_record.farthestDistance, e.m_record.nearestDistance);
            EXPECT_GT(e.m_record.nearestDistance, 0.0);
            // The stored entry keeps the layer's zeros where the drawing copy had the occluder.
            EXPECT_EQ(0.0, e.m_record.occluderDistance);
        } else {
            EXPECT_EQ(0, orbitPixels);
            EXPECT_TRUE(orbits->empty());
        }
    }
}

// The globe switches the planets layer sets before it hands a body to the renderer.
TEST(PlanetGlobe, LayerSetsTheBodysSwitches)
{
    SkyViewState view = ViewAt(2459205, 0.25, std::array<double, 3>{1, 0, 0}.data(), 0.5, 100, 100);
    ViewScope scope(&view);
    T_Planets layer;
    T_GlobeRenderer& g = FreshRenderer();
    RasterBuffer raster(100, 100, PixelFormat::Rgb565);
    const Block all(3);
    layer.ComputePositions(Ptr(raster), all.bytes, nullptr);  // the bodies' places, for their Sun directions
    SkyItem item;
    item.m_type = 6;
    item.m_x = 50;
    item.m_y = 50;
    item.m_visible = 1;
    item.m_distance = 5.0f;

    struct Case {
        int body;
        double radius;
        std::vector<std::pair<size_t, int16_t>> words;  // option words set
        uint8_t featureMask;
        // Expected switches.
        int phases, rings, atmosphere, poles, grid, gridNumbers, equator, zeroMeridian, features;
        double spacingDegrees;
    } cases[] = {
        // Planets' guides with poles, grid and numbering; phases for planets; rings
        // option off: Jupiter has none, the atmosphere is not kept for it.
        {4, 120, {{372, 1}, {376, 1}, {378, 1}, {384, 1}, {386, 1}, {408, 1}}, 0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 30},
        // Saturn keeps its rings with the option off; the moons' switches do not apply.
        {5, 60, {{374, 1}, {390, 1}, {392, 1}, {398, 1}}, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        // The rings option gives Uranus rings; Venus keeps its clouds; no guides at all
        // when the group's master switch is off.
        {6, 400, {{410, 1}, {378, 1}, {384, 1}}, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {1, 10, {{408, 1}, {376, 1}, {380, 1}, {382, 1}}, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0},
        // A moon: its group's switches, its feature classes from the mask.
        {13, 1600, {{374, 1}, {390, 1}, {396, 1}, {398, 1}, {402, 1}, {410, 1}}, 0x0B, 1, 0, 0, 0, 1, 0, 0, 1, 0x0B, 5},
        // Features switched on for planets but not for moons: none on the moon.
        {14, 900, {{376, 1}, {388, 1}, {390, 1}}, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        // The Sun: never phases.
        {10, 700, {{372, 1}, {376, 1}, {384, 1}}, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 15},
    };
    for (const Case& c : cases) {
        Block block(3);
        for (auto [at, v] : c.words)
            block.Set16(at, v);
        block.bytes[326 + c.body] = c.featureMask;
        // Switches left on by an earlier body or frame are cleared where the layer says.
        std::memset(g.m_features, 0xFF, sizeof g.m_features);
        std::memset(g.m_poles, 1, sizeof g.m_poles);
        std::memset(g.m_phases, 1, sizeof g.m_phases);
        item.m_index = c.body;
        item.m_radius = float(c.radius);
        layer.DrawItem(nullptr, &item, Ptr(raster), block.bytes, 0);
        const int b = c.body;
        EXPECT_EQ(c.phases, g.m_phases[b]) << b;
        EXPECT_EQ(c.rings, g.m_rings[b]) << b;
        EXPECT_EQ(c.atmosphere, g.m_atmosphere[b]) << b;
        EXPECT_EQ(c.poles, g.m_poles[b]) << b;
        EXPECT_EQ(c.grid, g.m_grid[b]) << b;
        EXPECT_EQ(c.gridNumbers, g.m_gridNumbers[b]) << b;
        EXPECT_EQ(c.equator, g.m_equator[b]) << b;
        EXPECT_EQ(c.zeroMeridian, g.m_zeroMeridian[b]) << b;
        EXPECT_EQ(c.features, g.m_features[b]) << b;
        if (c.grid) {
            EXPECT_NEAR(c.spacingDegrees * kPi / 180, g.m_gridSpacing[b][0], 1e-12) << b;
            EXPECT_NEAR(c.spacingDegrees * kPi / 180, g.m_gridSpacing[b][1], 1e-12) << b;
        }
        if (b != 10) {
            const double* s = g.m_sunDirection[b];
            EXPECT_NEAR(1.0, std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]), 1e-12) << b;
        }
    }
}

// The renderer's own rules: bodies outside 0..46 are ignored, rings only where there
// is ring data, clouds only on Venus and the Earth, a zero Sun direction ignored.
TEST(PlanetGlobe, RendererKeepsOnlyWhatItCanDraw)
{
    T_GlobeRenderer g;
    for (int b : {-1, 47, 1000}) {
        g.SetPhasesOn(b);
        g.SetGridOn(b);
        g.SetFeatureClass2On(b);
        g.SetGridSpacing(b, 1, 1);
        g.SetSunDirection(b, 1, 0, 0);
    }
    for (int b = 0; b < kGlobeBodyCount; ++b) {
        EXPECT_EQ(0, g.m_phases[b] | g.m_grid[b] | g.m_features[b]);
        g.SetRingsOn(b);
        g.SetAtmosphereOn(b);
        EXPECT_EQ(b >= 4 && b <= 7 ? 1 : 0, g.m_rings[b]) << b;
        EXPECT_EQ(b == 1 || b == 2 ? 1 : 0, g.m_atmosphere[b]) << b;
    }
    g.m_phases[46] = 1;
    g.ClearSmallBodyPhases();
    EXPECT_EQ(0, g.m_phases[46]);
    g.SetSunDirection(3, 0, 0, 2);
    g.SetSunDirection(3, 0, 0, 0);
    EXPECT_EQ(1.0, g.m_sunDirection[3][2]);
    g.SetFeatureClass1On(3);
    g.SetFeatureClass4On(3);
    EXPECT_EQ(9, g.m_features[3]);
    g.ClearFeatureClasses(3);
    EXPECT_EQ(0, g.m_features[3]);
}

// With phases on, the half of a globe turned from the Sun is drawn dark: the Sun to the
// right on the screen lights the right half.
TEST(PlanetGlobe, PhasesDarkenTheNightSide)
{
    T_GlobeRenderer g;
    RasterBuffer raster(60, 60, PixelFormat::Rgb565);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Red of a 5-6-5 pixel: Mars is drawn in shades of its colour.
    auto red = [&](int x, int y) { return int(raster.Pixel(x, y) >> 11); };
    g.SetSunDirection(3, 1, 0, 0);
    g.SetPhasesOff(3);
    g.DrawBody(nullptr, Ptr(raster), 30, 30, 1e6, 3, identity, 1.0, 1, nullptr, 20);
    EXPECT_GT(red(20, 30), 12);
    EXPECT_GT(red(40, 30), 12);
    g.SetPhasesOn(3);
    g.DrawBody(nullptr, Ptr(raster), 30, 30, 1e6, 3, identity, 1.0, 1, nullptr, 20);
    EXPECT_GT(red(40, 30), 3 * red(20, 30));
    EXPECT_NE(0u, raster.Pixel(20, 30));
    // The Sun behind the body (away from the viewer): a thin crescent at most.
    g.SetSunDirection(3, 0, 0, 1);
    g.DrawBody(nullptr, Ptr(raster), 30, 30, 1e6, 3, identity, 1.0, 1, nullptr, 20);
    EXPECT_LT(red(30, 30), 4);
}
