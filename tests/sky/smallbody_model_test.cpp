// The model display modes of asteroids, comets and spacecraft: the renderer's generic
// small-body model at the item's place, with the item's radius in km, phases off; the
// flat disc only where no renderer is there.
#include "globe/globe.h"
#include "sky/asteroids.h"
#include "sky/comets.h"
#include "sky/planets.h"
#include "sky/sky.h"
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
