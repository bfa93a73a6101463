// The model display modes of asteroids, comets and spacecraft: the renderer's generic
// small-body model at the item's place, with the item's radius in km, phases off; the
// flat disc only where no renderer is there.
#include "framework/dibsurface.h"
#include "globe/globe.h"
#include "platform/afxwin.h"
#include "sky/asteroids.h"
#include "sky/comets.h"
#include "sky/planets.h"
#include "sky/sky.h"
#include "sky/skyframe.h"
#include "sky/solarsystem.h"
#include "sky/spacecraft.h"

#include "framework/constants.h"
#include "framework/displaysettings.h"
#include "framework/settingsblocks.h"
#include "framework/skyviewstate.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <set>

namespace {

SkyViewState View(int w, int h)
{
    SkyViewState v{};
    for (int i = 0; i < 3; ++i)
        v.m_directionMatrix[i][i] = v.m_viewMatrix[i][i] = v.m_reductionMatrix[i][i] = 1.0;
    v.m_screenSize[0] = w;
    v.m_screenSize[1] = h;
    v.m_fixedUnit = 32767;
    v.m_projectionScale = 400.0;
    v.m_fieldOfView = 0.5;
    v.m_visibilityLimit = (std::cos(0.5) + 1.0) * 32767.0;
    v.m_halfScreenDiagonal = 0.5 * std::hypot(w, h);
    return v;
}

SkyItem Item(int type, float diameterKm)
{
    SkyItem item{};
    item.m_type = int16_t(type);
    item.m_index = 3;
    item.m_x = 40;
    item.m_y = 30;
    item.m_radius = 18.0f;
    item.m_visible = 1;
    item.m_distance = 0.001f;
    item.m_diameter = diameterKm;
    return item;
}

// Colours of the lit pixels inside the item's disc, and how many are lit.
std::set<uint32_t> DiscColours(const RasterBuffer& r, const SkyItem& item, int* lit = nullptr)
{
    std::set<uint32_t> out;
    int n = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            if (std::hypot(x + 0.5 - item.m_x, y + 0.5 - item.m_y) < item.m_radius - 2 && r.Pixel(x, y)) {
                out.insert(r.Pixel(x, y));
                ++n;
            }
    if (lit)
        *lit = n;
    return out;
}

// The frame's view state, set for a test and put back after it, and the three layers
// (made first: the first layer destroyed deletes the program's renderer).
struct SmallBodyLayers {
    SkyViewState view = View(80, 60);
    SkyViewState* saved = g_pSkyViewState;
    T_Asteroids asteroids;
    T_Comets comets;
    T_SpaceCraft spacecraft;
    SmallBodyLayers() { g_pSkyViewState = &view; }
    ~SmallBodyLayers() { g_pSkyViewState = saved; }
    SmallBodyLayers(const SmallBodyLayers&) = delete;
    SmallBodyLayers& operator=(const SmallBodyLayers&) = delete;
};

}  // namespace

TEST(SmallBodyModel, ModelModesDrawTheShadedModelWithTheBodysRadius)
{
    SmallBodyLayers layers;
    T_Asteroids& asteroids = layers.asteroids;
    T_Comets& comets = layers.comets;
    T_SpaceCraft& spacecraft = layers.spacecraft;

    struct Case {
        int type;
        float diameter;
    } cases[] = {{OBJ_ASTEROID, 120.0f}, {OBJ_COMET, 1.0f}, {OBJ_SPACECRAFT, 0.01f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        delete g_GlobeRenderer;
        g_GlobeRenderer = new T_GlobeRenderer;
        g_GlobeRenderer->m_phases[46] = 1;
        RasterBuffer r(80, 60, PixelFormat::Rgb565);
        const RasterInfo info = r.Info();
        SkyItem item = Item(c.type, c.diameter);
        if (c.type == OBJ_ASTEROID) {
            AsteroidsBlock s{};
            s.m_asteroidsOn = 1;
            s.m_asteroidDisplayMode = int16_t(SmallBodyDisplayMode::Area);
            asteroids.DrawItem(nullptr, &item, &info, s);
        } else if (c.type == OBJ_COMET) {
            CometsBlock s{};
            s.m_cometsOn = 1;
            s.m_cometDisplayMode = int16_t(SmallBodyDisplayMode::Area);
            comets.DrawItem(nullptr, &item, &info, s);
        } else {
            SpacecraftBlock s{};
            s.m_spacecraftOn = 1;
            s.m_selectedSpacecraftMode = int16_t(SmallBodyDisplayMode::Area);
            spacecraft.DrawItem(nullptr, &item, &info, &s);
        }
        // The model's surface (an irregular shape in the disc), not one flat colour;
        // phases switched off for it.
        int lit = 0;
        const std::set<uint32_t> colours = DiscColours(r, item, &lit);
        EXPECT_GT(colours.size(), 3u);
        EXPECT_GT(lit, 300);
        EXPECT_DOUBLE_EQ(c.diameter * 0.5, g_GlobeRenderer->m_smallBodyRadius);
        EXPECT_EQ(0, g_GlobeRenderer->m_phases[46]);
    }

    // No renderer: the stand-in disc in one colour.
    delete g_GlobeRenderer;
    g_GlobeRenderer = nullptr;
    RasterBuffer r(80, 60, PixelFormat::Rgb565);
    const RasterInfo info = r.Info();
    SkyItem item = Item(OBJ_COMET, 1.0f);
    CometsBlock s{};
    s.m_cometsOn = 1;
    s.m_cometDisplayMode = int16_t(SmallBodyDisplayMode::Area);
    comets.DrawItem(nullptr, &item, &info, s);
    EXPECT_EQ(1u, DiscColours(r, item).size());
}


// The label pass: a small body drawn as a model hides the orbits behind it as a planet
// does, so every orbit is drawn again with it as the occluder; drawn as an icon, or too
// small on the screen, it hides nothing.
TEST(SmallBodyModel, ABodyDrawnAsAModelIsTheOccluderOfTheOrbitsDrawnAgain)
{
    SmallBodyLayers layers;
    delete g_GlobeRenderer;
    g_GlobeRenderer = new T_GlobeRenderer;
    static std::vector<std::pair<int, OrbitRecord>> calls;
    auto* const savedCurve = g_SkySceneServices.drawOrbitCurve;
    g_SkySceneServices.drawOrbitCurve = [](int curve, CDC*, const RasterInfo*, OrbitEntry* e, COLORREF) {
        calls.push_back({curve, e->m_record});
        return 1;
    };
    OrbitMap orbits;
    orbits[uint32_t(OBJ_ASTEROID * 10000 + 7)] = OrbitEntry{};
    orbits[uint32_t(OBJ_COMET * 10000 + 2)] = OrbitEntry{};
    T_Planets planets;
    planets.m_orbitMap = &orbits;
    DisplaySettings s;
    std::memset(&s, 0, sizeof s);
    s.m_asteroidsOn = s.m_cometsOn = s.m_spacecraftOn = 1;
    LabelMap labels;
    RasterBuffer r(80, 60, PixelFormat::Rgb565);
    struct Case {
        int type;
        SmallBodyDisplayMode mode;
        float radius;
        size_t redrawn;
    };
    const Case cases[] = {
        {OBJ_ASTEROID, SmallBodyDisplayMode::Area, 18.0f, 2}, {OBJ_COMET, SmallBodyDisplayMode::Area, 18.0f, 2},
        {OBJ_SPACECRAFT, SmallBodyDisplayMode::Area, 18.0f, 2}, {OBJ_ASTEROID, SmallBodyDisplayMode::Image, 18.0f, 2},
        {OBJ_ASTEROID, SmallBodyDisplayMode::Icon, 18.0f, 0},  {OBJ_ASTEROID, SmallBodyDisplayMode::Area, 6.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(int(c.mode)) + " " + std::to_string(c.radius));
        const int16_t mode = int16_t(c.mode);
        const_cast<AsteroidsBlock*>(SettingsBlockView<AsteroidsBlock>(&s.m_asteroidsOn))->m_asteroidDisplayMode = mode;
        const_cast<CometsBlock*>(SettingsBlockView<CometsBlock>(&s.m_cometsOn))->m_cometDisplayMode = mode;
        const_cast<SpacecraftBlock*>(SettingsBlockView<SpacecraftBlock>(&s.m_spacecraftOn))->m_selectedSpacecraftMode = mode;
        SkyItemArray items = {Item(c.type, 120.0f)};
        items[0].m_radius = c.radius;
        calls.clear();
        DrawSolarSystem(nullptr, r.Info(), items, s, planets, labels, &layers.view, &layers.asteroids,
                        &layers.comets, &layers.spacecraft);
        size_t inFront = 0;
        for (const auto& [curve, record] : calls) {
            if (curve == kOrbitFromMap)
                continue;
            ++inFront;
            EXPECT_EQ(kOrbitInFront, curve);
            EXPECT_DOUBLE_EQ(60.0, record.centralRadius);
            EXPECT_DOUBLE_EQ(double(0.001f) * kAuKm, record.occluderDistance);
            EXPECT_EQ(1, record.occluderMultiplier);
        }
        EXPECT_EQ(c.redrawn, inFront);
    }
    g_SkySceneServices.drawOrbitCurve = savedCurve;
}

namespace {

// The projection scale the program uses on a 1920 x 1080 screen at a zoom value.
double ScaleAtZoom(double zoom)
{
    const double d = 0.5 * std::hypot(1920.0, 1080.0);
    return d / std::tan(kDefaultFieldOfView / zoom / 2);
}

// Draws one item of a layer in a display mode (the layer's own mode, or the selected
// spacecraft's).
void DrawOne(SmallBodyLayers& layers, SkyItem& item, const RasterInfo& info, SmallBodyDisplayMode mode)
{
    if (item.m_type == OBJ_ASTEROID) {
        AsteroidsBlock s{};
        s.m_asteroidsOn = 1;
        s.m_asteroidDisplayMode = int16_t(mode);
        layers.asteroids.DrawItem(nullptr, &item, &info, s);
    } else if (item.m_type == OBJ_COMET) {
        CometsBlock s{};
        s.m_cometsOn = 1;
        s.m_cometDisplayMode = int16_t(mode);
        layers.comets.DrawItem(nullptr, &item, &info, s);
    } else {
        SpacecraftBlock s{};
        s.m_spacecraftOn = 1;
        s.m_selectedSpacecraftMode = int16_t(mode);
        layers.spacecraft.DrawItem(nullptr, &item, &info, &s);
    }
}

// The lit pixels of a raster: how many, their centre, the farthest from a point.
struct LitPixels {
    int count = 0;
    double cx = 0, cy = 0, reach = 0;
    std::set<uint32_t> colours;
};

LitPixels Lit(const RasterBuffer& r, int w, int h, double x, double y)
{
    LitPixels out;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (const uint32_t p = r.Pixel(i, j)) {
                ++out.count;
                out.cx += i + 0.5;
                out.cy += j + 0.5;
                out.reach = std::max(out.reach, std::hypot(i + 0.5 - x, j + 0.5 - y));
                out.colours.insert(p);
            }
    if (out.count) {
        out.cx /= out.count;
        out.cy /= out.count;
    }
    return out;
}

}  // namespace

// At the high zooms at which an asteroid, a comet's nucleus or a spacecraft grows to
// some pixels, the model is still drawn: in its place, of the item's radius, textured.
// (The view's projection scale there is far beyond the renderer's fixed-point range.)
TEST(SmallBodyModel, TheModelIsDrawnAtTheHighestZooms)
{
    struct Case {
        const char* what;
        int type;
        SmallBodyDisplayMode mode;
        double zoom;
        float diameterKm;
        double radius;  // pixels
    };
    const Case cases[] = {
        {"asteroid, image mode, zoom 3000", OBJ_ASTEROID, SmallBodyDisplayMode::Image, 3000, 939.0f, 9.5},
        {"asteroid, area mode, zoom 3000", OBJ_ASTEROID, SmallBodyDisplayMode::Area, 3000, 939.0f, 9.5},
        {"asteroid, image mode, zoom 9999", OBJ_ASTEROID, SmallBodyDisplayMode::Image, 9999, 939.0f, 31.7},
        {"asteroid, area mode, zoom 9999", OBJ_ASTEROID, SmallBodyDisplayMode::Area, 9999, 939.0f, 31.7},
        {"asteroid, area mode, zoom 300", OBJ_ASTEROID, SmallBodyDisplayMode::Area, 300, 939.0f, 4.0},
        {"comet nucleus, area mode, zoom 9999", OBJ_COMET, SmallBodyDisplayMode::Area, 9999, 1.0f, 6.0},
        {"spacecraft, model mode, zoom 9999", OBJ_SPACECRAFT, SmallBodyDisplayMode::Area, 9999, 0.01f, 6.0},
        {"spacecraft, image mode, zoom 3000", OBJ_SPACECRAFT, SmallBodyDisplayMode::Image, 3000, 0.01f, 12.0},
    };
    constexpr int W = 200, H = 150;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallBodyLayers layers;
        layers.view = View(W, H);
        layers.view.m_fieldOfView = kDefaultFieldOfView / c.zoom;
        layers.view.m_projectionScale = ScaleAtZoom(c.zoom);
        delete g_GlobeRenderer;
        g_GlobeRenderer = new T_GlobeRenderer;
        RasterBuffer r(W, H, PixelFormat::Rgb565);
        const RasterInfo info = r.Info();
        SkyItem item = Item(c.type, c.diameterKm);
        item.m_x = 140.25f;
        item.m_y = 52.5f;
        item.m_radius = float(c.radius);
        // The distance at which the body has that radius in this view.
        item.m_distance = float(c.diameterKm * 0.5 * layers.view.m_projectionScale / (2.0 * c.radius) / kAuKm);
        DrawOne(layers, item, info, c.mode);
        const LitPixels lit = Lit(r, W, H, item.m_x, item.m_y);
        // The irregular body fills a good part of its disc and nothing beyond it.
        EXPECT_GT(lit.count, 0.3 * kPi * c.radius * c.radius);
        EXPECT_LE(lit.reach, c.radius + 2.0);
        EXPECT_NEAR(item.m_x, lit.cx, 2.0);
        EXPECT_NEAR(item.m_y, lit.cy, 2.0);
        // Textured, not one flat colour.
        EXPECT_GT(lit.colours.size(), 1u);
    }
}

// When the renderer cannot draw the model's picture (no room for it in the texture
// budget; a raster format its pictures cannot be drawn in) the body does not vanish:
// its layer draws its plain disc.
TEST(SmallBodyModel, ABodyWhoseModelCannotBeDrawnShowsItsDisc)
{
    const struct {
        int type;
        SmallBodyDisplayMode mode;
        int format;
        int32_t budget;
    } cases[] = {{OBJ_ASTEROID, SmallBodyDisplayMode::Area, PixelFormat::Rgb565, 0},
                 {OBJ_ASTEROID, SmallBodyDisplayMode::Image, PixelFormat::Rgb565, 0},
                 {OBJ_COMET, SmallBodyDisplayMode::Area, PixelFormat::Rgb565, 0},
                 {OBJ_SPACECRAFT, SmallBodyDisplayMode::Area, PixelFormat::Rgb565, 0},
                 {OBJ_ASTEROID, SmallBodyDisplayMode::Image, PixelFormat::Rgb32, 9000000},
                 {OBJ_COMET, SmallBodyDisplayMode::Area, PixelFormat::Rgb24, 9000000},
                 {OBJ_SPACECRAFT, SmallBodyDisplayMode::Area, PixelFormat::Rgb32, 9000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " mode " + std::to_string(int(c.mode)) + " format " +
                     std::to_string(c.format));
        SmallBodyLayers layers;
        delete g_GlobeRenderer;
        g_GlobeRenderer = new T_GlobeRenderer;
        g_GlobeRenderer->m_textureBudget = c.budget;
        RasterBuffer r(80, 60, c.format);
        const RasterInfo info = r.Info();
        SkyItem item = Item(c.type, 120.0f);
        DrawOne(layers, item, info, c.mode);
        int lit = 0;
        const std::set<uint32_t> colours = DiscColours(r, item, &lit);
        EXPECT_EQ(1u, colours.size());
        EXPECT_GT(lit, 0.8 * kPi * (item.m_radius - 2) * (item.m_radius - 2));
    }
}

// The label pass writes a small body's label only when its layer drew something for it:
// a comet too faint for image mode, or an asteroid or a comet's nucleus too small for
// area mode, leaves no label standing on empty sky; a body that is drawn keeps its label.
TEST(SmallBodyModel, ABodyThatDrawsNothingGetsNoLabel)
{
    constexpr int W = 160, H = 60;
    struct Case {
        const char* what;
        int type;
        SmallBodyDisplayMode mode;
        float radius, magnitude;
        bool labelled;
    };
    const Case cases[] = {
        {"comet too faint for image mode", OBJ_COMET, SmallBodyDisplayMode::Image, 1.0f, 12.0f, false},
        {"comet bright enough for image mode", OBJ_COMET, SmallBodyDisplayMode::Image, 1.0f, 4.0f, true},
        {"comet nucleus too small for area mode", OBJ_COMET, SmallBodyDisplayMode::Area, 1.0f, 4.0f, false},
        {"comet as an icon", OBJ_COMET, SmallBodyDisplayMode::Icon, 1.0f, 12.0f, true},
        {"asteroid too small for area mode", OBJ_ASTEROID, SmallBodyDisplayMode::Area, 2.0f, 8.0f, false},
        {"asteroid as an icon", OBJ_ASTEROID, SmallBodyDisplayMode::Icon, 2.0f, 8.0f, true},
        {"asteroid as a sprite", OBJ_ASTEROID, SmallBodyDisplayMode::Image, 2.0f, 8.0f, true},
        {"spacecraft as an icon", OBJ_SPACECRAFT, SmallBodyDisplayMode::Icon, 1.0f, 8.0f, true},
        // A mode no layer knows (a damaged settings file): nothing drawn, no label.
        {"spacecraft in an unknown mode", OBJ_SPACECRAFT, SmallBodyDisplayMode(7), 1.0f, 8.0f, false},
        {"asteroid in an unknown mode", OBJ_ASTEROID, SmallBodyDisplayMode(7), 2.0f, 8.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkyFrameScope frame;
        SmallBodyLayers layers;
        layers.view = View(W, H);
        g_LimitingMagnitudeCode = 80;  // magnitude 6.0
        delete g_GlobeRenderer;
        g_GlobeRenderer = new T_GlobeRenderer;
        DisplaySettings s;
        std::memset(&s, 0, sizeof s);
        s.m_asteroidsOn = s.m_cometsOn = s.m_spacecraftOn = 1;
        const int16_t mode = int16_t(c.mode);
        const_cast<AsteroidsBlock*>(SettingsBlockView<AsteroidsBlock>(&s.m_asteroidsOn))->m_asteroidDisplayMode = mode;
        const_cast<CometsBlock*>(SettingsBlockView<CometsBlock>(&s.m_cometsOn))->m_cometDisplayMode = mode;
        const_cast<SpacecraftBlock*>(SettingsBlockView<SpacecraftBlock>(&s.m_spacecraftOn))->m_selectedSpacecraftMode =
            mode;
        // Far from the Sun: no tail to draw.
        SkyItem item = Item(c.type, 1.0f);
        item.m_x = 20;
        item.m_y = 30;
        item.m_distance = 5.0f;
        item.m_radius = c.radius;
        item.m_magnitude = c.magnitude;
        item.m_label = 1;
        LabelMap labels;
        labels[1] = PlacedLabel{60, 22, int16_t(c.type), item.m_index, "WWWW"};
        T_Planets planets;
        DibSurface surface(7);
        ASSERT_EQ(1, surface.Create(W, H));
        if (surface.GetPixelFormat() != PixelFormat::Rgb565)
            GTEST_SKIP() << "the display gives no 5-6-5 surface";
        RasterInfo r{};
        ASSERT_EQ(1, surface.Lock(0, r));
        for (int y = 0; y < H; ++y)
            std::memset(r.pixels + ptrdiff_t(y) * r.pitch, 0, size_t(W) * 2);
        HDC hdc = surface.GetDC();
        ASSERT_NE(nullptr, hdc);
        SkyItemArray items = {item};
        DrawSolarSystem(CDC::FromHandle(hdc), r, items, s, planets, labels, &layers.view, &layers.asteroids,
                        &layers.comets, &layers.spacecraft);
        surface.ReleaseDC(hdc);
        int body = 0, text = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint16_t p;
                std::memcpy(&p, r.pixels + ptrdiff_t(y) * r.pitch + x * 2, 2);
                if (p)
                    ++(x < 40 ? body : text);
            }
        surface.Unlock();
        EXPECT_EQ(c.labelled, body > 0) << "the body drawn";
        EXPECT_EQ(c.labelled, text > 10) << text << " pixels of label text";
    }
}
