#include "ephemeris/kosmil32_integr.h"
#include "framework/fw.h"
#include "framework/raster.h"
#include "sky/colourramps.h"
#include "sky/asteroids.h"
#include "sky/comets.h"
#include "globe/globe.h"
#include "sky/sky.h"
#include "sky/spacecraft.h"
#include "sky/skyframe.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// A surface over plain memory: locks without any window system; no GDI.
class MemorySurface : public RasterSurface {
public:
    MemorySurface(int w, int h, int format = PixelFormat::Rgb565) : RasterSurface(7), m_buffer(w, h, format) {}
    int Create(int, int) override { return 1; }
    int Recreate() override { return 1; }
    void Destroy() override {}
    HDC GetDC() override { ++m_dcs; return nullptr; }
    void ReleaseDC(HDC) override {}
    int Lock(int, RasterInfo& out, const POINT*) override
    {
        out = m_buffer.Info();
        ++m_locks;
        return 1;
    }
    void Unlock() override { ++m_unlocks; }
    void Blit(HWND, const RECT*) override {}
    int GetPixelFormat() override { return m_buffer.Info().format; }
    void Clear(COLORREF c) override { FillRaster(m_buffer.Info(), c); }

    RasterBuffer m_buffer;
    int m_locks = 0, m_unlocks = 0, m_dcs = 0;
};

DisplaySettings AllOff()
{
    DisplaySettings s;
    std::memset(&s, 0, sizeof s);
    s.m_limitingMagnitude = 6.0f;
    s.m_baseLimitingMagnitude = 6.0f;
    return s;
}

SkyViewState DefaultView(double fov = kDefaultFieldOfView)
{
    SkyViewState v{};
    const Matrix3 id = Matrix3Identity();
    std::memcpy(v.m_viewMatrix, &id, sizeof id);
    v.m_fieldOfView = v.m_windowFieldOfView = fov;
    v.m_fixedUnit = 32767;
    v.m_pickRadius = 8;
    v.m_screenSize[0] = 64;
    v.m_screenSize[1] = 48;
    return v;
}

class Scene : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRasterPaletteTable(nullptr);
        ASSERT_EQ(sky.Init(), 1);
        sky.SetHitList(&items);
        g_ColourRampsDirty = 1;
    }
    T_Sky sky;
    SkyItemArray items;
    SkyFrameScope scope;  // leaves the frame globals as they were
};

}  // namespace

TEST_F(Scene, AFrameWithEverythingOffIsOnlyTheSkyColour)
{
    MemorySurface surface(64, 48);
    surface.m_buffer.SetPixel(3, 3, 0x1234);
    DisplaySettings settings = AllOff();
    SkyViewState view = DefaultView();
    ASSERT_EQ(sky.DrawFrame(&surface, &view, &settings), 1);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(surface.m_buffer.Pixel(x, y), 0u) << x << "," << y;  // black: not on a body surface
    EXPECT_EQ(g_SkyBrightness, 0);
    ASSERT_EQ(sky.m_lastSteps.size(), 2u);
    EXPECT_STREQ(sky.m_lastSteps[0], "ClearRaster");
    EXPECT_STREQ(sky.m_lastSteps[1], "Sort");
    EXPECT_EQ(surface.m_locks, surface.m_unlocks);

    // On the Earth by day the whole picture is the day colour.
    sky.SetSurfaceBody(kSurfaceEarth);
    settings.m_naturalSkyColor = 1;
    view.m_onBodySurface = 1;
    view.m_observerState[0] = -1.0;  // the Sun along +x: on the equator of the frames below
    for (int i = 0; i < 9; ++i) {
        const Matrix3 id = Matrix3Identity();
        std::memcpy(view.m_frameMatrices[i], &id, sizeof id);
    }
    ASSERT_EQ(sky.DrawFrame(&surface, &view, &settings), 1);
    const double h = sky.SunAltitudeDegrees(view, settings);
    EXPECT_NEAR(h, 0.0, 1e-9);
    EXPECT_EQ(g_SkyBrightness, 4);
    EXPECT_EQ(surface.m_buffer.Pixel(10, 10), Rgb565FromColour(RGB(191, 236, 247)));
    EXPECT_EQ(surface.m_buffer.Pixel(63, 47), Rgb565FromColour(RGB(191, 236, 247)));
}

TEST_F(Scene, NoHitListDrawsNothing)
{
    T_Sky other;
    other.Init();
    MemorySurface surface(8, 8);
    surface.m_buffer.SetPixel(1, 1, 0x4321);
    DisplaySettings settings = AllOff();
    SkyViewState view = DefaultView();
    EXPECT_EQ(other.DrawFrame(&surface, &view, &settings), 0);
    EXPECT_EQ(surface.m_buffer.Pixel(1, 1), 0x4321u);
    EXPECT_EQ(surface.m_locks, 0);
}

TEST_F(Scene, SkyColourByBodyAndSunAltitude)
{
    RasterBuffer b(4, 4, PixelFormat::Rgb565);
    const RasterInfo r = b.Info();

    // The colour stops of the Earth's sky: (191, 236, 247) down to -0.8 degrees,
    // (155, 180, 210) at -6, (131, 148, 182) at -9, (92, 108, 147) at -12, (28, 49, 80) at
    // -15 and black from -18; of Mars: (255, 204, 180), (254, 165, 125), (215, 110, 63),
    // (174, 73, 28), (89, 35, 0) and black at the same altitudes. Between two stops each
    // channel moves in proportion, cut towards the upper stop. The colours below are
    // worked out by hand from the stops.
    sky.SetSurfaceBody(kSurfaceEarth);
    const COLORREF dusk = RGB(162, 191, 218);  // -5: 4.2/5.2 of the way from the first stop
    EXPECT_EQ(sky.ClearRasterColour(-5.0, &r), dusk);
    EXPECT_EQ(g_SkyBrightness, 3);
    // The sky ramp starts at the sky colour and ends just below white.
    uint16_t first, last;
    std::memcpy(&first, g_SkyRamp, 2);
    std::memcpy(&last, g_SkyRamp + 2 * 255, 2);
    EXPECT_EQ(first, Rgb565FromColour(dusk));
    EXPECT_EQ(last, Rgb565FromColour(RGB(254, 254, 254)));

    struct Case {
        int body;
        double h;
        COLORREF colour;
        int brightness;
    } cases[] = {
        {kSurfaceEarth, 10.0, RGB(191, 236, 247), 4},
        {kSurfaceEarth, -6.0, RGB(155, 180, 210), 3},
        {kSurfaceEarth, -7.0, RGB(147, 170, 201), 3},    // a third of the way to -9
        {kSurfaceEarth, -10.5, RGB(112, 128, 165), 3},   // half way from -9 to -12
        {kSurfaceEarth, -13.5, RGB(60, 79, 114), 2},     // half way from -12 to -15
        {kSurfaceEarth, -16.0, RGB(19, 33, 54), 1},      // a third of the way to black
        {kSurfaceEarth, -18.0, 0, 0},
        {kSurfaceEarth, -40.0, 0, 0},
        {kSurfaceMars, 10.0, RGB(255, 204, 180), 4},
        {kSurfaceMars, -13.0, RGB(146, 61, 19), 2},  // a third of the way from -12 to -15
        {0, 10.0, 0, 0},   // Mercury
        {1, 10.0, 0, 0},   // Venus
        {-1, 10.0, 0, 0},  // in space
    };
    for (const Case& c : cases) {
        sky.SetSurfaceBody(int16_t(c.body));
        EXPECT_EQ(sky.ClearRasterColour(c.h, &r), c.colour) << c.body << " " << c.h;
        EXPECT_EQ(g_SkyBrightness, c.brightness) << c.body << " " << c.h;
    }

    // Near a total eclipse the day sky darkens.
    sky.SetSurfaceBody(kSurfaceEarth);
    sky.GetPlanetsLayer()->m_sunEclipseFactor = 1e-6;
    EXPECT_EQ(sky.ClearRasterColour(10.0, &r), RGB(155, 180, 210));
    EXPECT_EQ(g_SkyBrightness, 3);
    sky.GetPlanetsLayer()->m_sunEclipseFactor = 1e-7;
    EXPECT_EQ(sky.ClearRasterColour(10.0, &r), RGB(92, 108, 147));
    EXPECT_EQ(g_SkyBrightness, 2);
}

TEST_F(Scene, MilkyWayStepFollowsSkyBrightnessAndField)
{
    MemorySurface surface(16, 16);
    DisplaySettings settings = AllOff();
    settings.m_milkyWayOn = 1;
    settings.m_naturalSkyColor = 1;
    SkyViewState view = DefaultView();
    auto ran = [&](const char* step) {
        for (const char* s : sky.m_lastSteps)
            if (std::string(s) == step)
                return true;
        return false;
    };
    sky.DrawFrame(&surface, &view, &settings);
    EXPECT_TRUE(ran("MilkyWay"));
    view.m_fieldOfView = 0.0017;
    sky.DrawFrame(&surface, &view, &settings);
    EXPECT_FALSE(ran("MilkyWay"));

    // Twilight on the Earth (Sun 5 degrees down): no Milky Way.
    view = DefaultView();
    view.m_onBodySurface = 1;
    for (int i = 0; i < 9; ++i) {
        const Matrix3 id = Matrix3Identity();
        std::memcpy(view.m_frameMatrices[i], &id, sizeof id);
    }
    view.m_observerState[0] = -std::cos(-5 * kDeg);
    view.m_observerState[2] = -std::sin(-5 * kDeg);
    sky.SetSurfaceBody(kSurfaceEarth);
    EXPECT_NEAR(sky.SunAltitudeDegrees(view, settings), -5.0, 1e-9);
    sky.DrawFrame(&surface, &view, &settings);
    EXPECT_EQ(g_SkyBrightness, 3);
    EXPECT_FALSE(ran("MilkyWay"));
    // On Mercury the sky stays black and the Milky Way is drawn.
    sky.SetSurfaceBody(0);
    sky.DrawFrame(&surface, &view, &settings);
    EXPECT_EQ(g_SkyBrightness, 0);
    EXPECT_EQ(surface.m_buffer.Pixel(5, 5), 0u);
    EXPECT_TRUE(ran("MilkyWay"));
}

TEST_F(Scene, StepsRunInFrameOrderWithTheHorizonWhereItsSettingSays)
{
    MemorySurface surface(16, 16);
    DisplaySettings settings = AllOff();
    settings.m_milkyWayOn = settings.m_deepSkyOn = settings.m_constellationsOn = settings.m_starsOn = 1;
    settings.m_guidesOn = settings.m_localGuidesOn = 1;
    settings.m_asteroidsOn = settings.m_cometsOn = settings.m_spacecraftOn = settings.m_planetsOn = 1;
    settings.m_starLabels = 10;
    settings.m_horizonSetting = 11;
    SkyViewState view = DefaultView();
    view.m_onBodySurface = 1;
    items.push_back(SkyItem{});
    auto joined = [&] {
        std::string s;
        for (const char* n : sky.m_lastSteps)
            s += std::string(n) + " ";
        return s;
    };
    ASSERT_EQ(sky.DrawFrame(&surface, &view, &settings), 1);
    EXPECT_TRUE(items.empty());  // the hit list starts empty every frame
    EXPECT_EQ(joined(), "Planet ClearRaster MilkyWay Horizon NonStellar Constel Stars Marker Asteroid Comet "
                        "SpaceCraft Sort LabelTexts ");
    settings.m_horizonSetting = 12;
    sky.DrawFrame(&surface, &view, &settings);
    EXPECT_EQ(joined(), "Planet ClearRaster MilkyWay NonStellar Constel Stars Marker Asteroid Comet "
                        "SpaceCraft Sort LabelTexts Horizon ");
    settings.m_horizonSetting = 3;
    sky.DrawFrame(&surface, &view, &settings);
    EXPECT_EQ(joined().find("Horizon"), std::string::npos);
    settings.m_horizonSetting = 11;
    view.m_onBodySurface = 0;
    sky.DrawFrame(&surface, &view, &settings);
    EXPECT_EQ(joined().find("Horizon"), std::string::npos);
    EXPECT_EQ(surface.m_locks, surface.m_unlocks);
    // The constellation pictures are asked for only once the picture option is on.
    EXPECT_EQ(sky.GetConstellationsLayer()->m_pictureLoads, 0);
    settings.m_constellationImages = 10;
    sky.DrawFrame(&surface, &view, &settings);
    EXPECT_EQ(sky.GetConstellationsLayer()->m_pictureLoads, 1);
    // A frame with the asteroids off leaves their catalogue unloaded (loading and
    // freeing over real files: tests/tools/asteroids_test.cpp).
    settings.m_asteroidsOn = 0;
    sky.DrawFrame(&surface, &view, &settings);
    EXPECT_FALSE(sky.GetAsteroidsLayer()->Loaded());
}

TEST_F(Scene, LimitingMagnitudeCodes)
{
    MemorySurface surface(8, 8);
    DisplaySettings settings = AllOff();
    SkyViewState view = DefaultView();
    struct Case {
        float magnitude;
        int code;
    } unlinked[] = {{5.0f, 70}, {6.0f, 80}, {-1.5f, 5}, {-10.0f, 5}, {23.4f, 253}, {23.5f, 254}, {40.0f, 254}, {-2.0f, 5}};
    for (const Case& c : unlinked) {
        settings.m_limitingMagnitude = c.magnitude;
        sky.DrawFrame(&surface, &view, &settings);
        EXPECT_EQ(g_LimitingMagnitudeCode, c.code) << c.magnitude;
    }
    settings.m_magnitudeLinkedToZoom = 1;
    settings.m_baseLimitingMagnitude = 6.0f;
    struct Linked {
        double fov;
        int code;
        double magnitude;
    } linked[] = {
        {kDefaultFieldOfView, 80, 6.0},
        {kDefaultFieldOfView * 1e-4, 254, 26.0},   // 6 + 20 beyond 23.4
        {kDefaultFieldOfView * 1e4, 5, -14.0},     // below -1.5
        {kDefaultFieldOfView / 10, 130, 11.0},
    };
    for (const Linked& c : linked) {
        view.m_fieldOfView = c.fov;
        sky.DrawFrame(&surface, &view, &settings);
        EXPECT_EQ(g_LimitingMagnitudeCode, c.code) << c.fov;
        EXPECT_NEAR(settings.m_limitingMagnitude, c.magnitude, 1e-4) << c.fov;
    }
}

TEST(SkyRamps, SpriteFrameFromMagnitude)
{
    SkyFrameScope scope;
    g_LimitingMagnitudeCode = 80;
    g_SkyBrightness = 0;
    SpriteDescriptor d;
    d.sizeMode = 2;
    SpriteIndexFromMagnitude(d, 80, 3);  // at the limit: one pixel
    EXPECT_EQ(d.sizeMode, 0);
    EXPECT_EQ(d.frame, 255);
    EXPECT_EQ(d.rampRow, 3);
    d.sizeMode = 2;
    SpriteIndexFromMagnitude(d, 70, 3);  // one magnitude brighter
    EXPECT_EQ(d.sizeMode, 2);
    EXPECT_EQ(d.frame, 17);
    d.sizeMode = 3;
    SpriteIndexFromMagnitude(d, 0, 3);  // very bright, second frame set
    EXPECT_EQ(d.frame, 19 + 10);
    EXPECT_EQ(d.sizeMode, 2);
    g_SkyBrightness = 2;
    d.sizeMode = 2;
    SpriteIndexFromMagnitude(d, 70, 3);
    EXPECT_EQ(d.rampRow, 0);  // the sky ramp has one row
}

TEST(SkyRamps, UnitVectorLookUp)
{
    struct Case {
        int lon, lat;
        double x, y, z;
    } cases[] = {
        {90, -30, 0, std::cos(30 * kDeg), -std::sin(30 * kDeg)},
        {0, 0, 1, 0, 0},
        {180, 0, -1, 0, 0},
        {270, 0, 0, -1, 0},
        {360, 0, 1, 0, 0},
        {135, 45, -0.5, 0.5, std::sin(45 * kDeg)},
        {300, -60, 0.25, -std::sqrt(3.0) / 4, -std::sin(60 * kDeg)},
        {0, 90, 0, 0, 1},
    };
    for (const Case& c : cases) {
        Vector3 v{9, 9, 9};
        UnitVectorFromLonLat(int16_t(c.lon), int16_t(c.lat), &v);
        EXPECT_NEAR(v.x, c.x, 1e-12) << c.lon << " " << c.lat;
        EXPECT_NEAR(v.y, c.y, 1e-12) << c.lon << " " << c.lat;
        EXPECT_NEAR(v.z, c.z, 1e-12) << c.lon << " " << c.lat;
    }
    for (auto [lon, lat] : {std::pair{361, 0}, {-1, 0}, {10, 91}, {10, -91}}) {
        Vector3 v{9, 9, 9};
        UnitVectorFromLonLat(int16_t(lon), int16_t(lat), &v);
        EXPECT_EQ(v.x, 9);
        EXPECT_EQ(v.y, 9);
        EXPECT_EQ(v.z, 9);
    }
}

TEST(SkyRamps, NightRampsAreGreyWithoutSaturation)
{
    SkyFrameScope scope;
    RasterBuffer b(4, 4, PixelFormat::Rgb565);
    const RasterInfo r = b.Info();
    g_ColourRampsDirty = 1;
    EXPECT_EQ(NightRampSaturation(0), 0);
    EXPECT_EQ(NightRampSaturation(127), 6 * 7936);
    EXPECT_EQ(NightRampSaturation(-127), 6 * 7936);
    ASSERT_EQ(BuildColourRamps(NightRampSaturation(0), kNightRampStartValue, &r), 1);
    EXPECT_EQ(g_ColourRampsDirty, 0);
    ASSERT_EQ(g_ColourRamps.bytesPerEntry, 2);
    for (int ramp = 0; ramp < kNightRampCount; ++ramp)
        for (int i = 0; i < kRampEntries; ++i) {
            const int value = (kNightRampStartValue + i * 198) >> 8;  // the high byte of the value
            uint16_t p;
            std::memcpy(&p, g_ColourRamps.data + 2 * (ramp * kRampEntries + i), 2);
            ASSERT_EQ(p, Rgb565FromColour(RGB(value, value, value))) << ramp << " " << i;
        }
    // With saturation the hue groups differ: group 1 (blue) has more blue than red.
    ASSERT_EQ(BuildColourRamps(NightRampSaturation(127), kNightRampStartValue, &r), 1);
    uint16_t p;
    std::memcpy(&p, g_ColourRamps.data + 2 * (10 * kRampEntries + 255), 2);
    EXPECT_GT(p & 0x1F, p >> 11);
    // The grey ramp runs from white down; the grey table from black up.
    BuildSkyRamp(0, 0, 0, &r);
    uint16_t g0, g255;
    std::memcpy(&g0, g_GreyRamp, 2);
    std::memcpy(&g255, g_GreyRamp + 510, 2);
    EXPECT_EQ(g0, 0xFFFF);
    EXPECT_EQ(g255, 0);
    ColorTable16 t;
    BuildGreyRamp(t);
    EXPECT_EQ(t.entry[0][0], 0);
    EXPECT_EQ(t.entry[255][1], 0xFFFF);
    EXPECT_EQ(t.entry[128][2], 128 * 257);
}

TEST(SkyRamps, HsvRoundTrip)
{
    // The ramps convert through the framework's colour models: a hue of a full turn
    // is red again, and red converts back to full saturation and value.
    const FWColor16 hsv0 = {0, 65535, 65535};
    const FWColor16 hsvFull = {65535, 65535, 65535};
    FWColor16 a, b;
    FW_HSVToRGB(&hsv0, &a);
    FW_HSVToRGB(&hsvFull, &b);
    EXPECT_EQ(a.red, 65535);
    EXPECT_EQ(a.green, 0);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    FWColor16 back;
    FW_RGBToHSV(&a, &back);
    EXPECT_EQ(back.green, 65535);
    EXPECT_EQ(back.blue, 65535);
}

TEST(SkyInit, LayersAreSetUpEvenWhenIntegrationFails)
{
    static int made = 0, closed = 0;
    // The layers write into their record (a restart request), so hand them real ones.
    static IntegrationRecord records[3];
    g_SkySceneServices.initIntegration = [] {
        const int k = made++;
        return k == 1 ? nullptr : static_cast<void*>(&records[k % 3]);
    };
    g_SkySceneServices.closeIntegration = [](void*) { ++closed; };
    {
        T_Sky sky;
        EXPECT_EQ(sky.Init(), 0);
        EXPECT_EQ(sky.GetStarsLayer()->m_initialised, 1);
        EXPECT_EQ(sky.GetPlanetsLayer()->m_initialised, 1);
        EXPECT_EQ(sky.GetSpaceCraftLayer()->m_initialised, 1);
        EXPECT_NE(sky.GetAsteroidsLayer()->m_integration, nullptr);
        EXPECT_EQ(sky.GetCometsLayer()->m_integration, nullptr);  // unavailable, not fatal
        EXPECT_NE(sky.GetStarsLayer()->m_zoneTable, nullptr);
    }
    EXPECT_EQ(closed, 2);
    g_SkySceneServices.initIntegration = nullptr;
    g_SkySceneServices.closeIntegration = nullptr;
}

// Every layer of the scene is made, set up and pointed at the first field of its own
// block of the settings (the Milky Way reads none).
TEST_F(Scene, EveryLayerIsBoundToItsOwnBlock)
{
    DisplaySettings settings = AllOff();
    sky.BindSettings(&settings);
    const struct {
        const char* layer;
        const T_SkyLayer* object;
        const void* block;
    } kRows[] = {
        {"milky way", sky.GetMilkyWayLayer(), nullptr},
        {"deep sky", sky.GetNonStellarsLayer(), &settings.m_deepSkyOn},
        {"constellations", sky.GetConstellationsLayer(), &settings.m_constellationsOn},
        {"guides", sky.GetMarkersLayer(), &settings.m_guidesOn},
        {"stars", sky.GetStarsLayer(), &settings.m_starsOn},
        {"asteroids", sky.GetAsteroidsLayer(), &settings.m_asteroidsOn},
        {"comets", sky.GetCometsLayer(), &settings.m_cometsOn},
        {"planets", sky.GetPlanetsLayer(), &settings.m_planetsOn},
        {"spacecraft", sky.GetSpaceCraftLayer(), &settings.m_spacecraftOn},
    };
    for (const auto& row : kRows) {
        ASSERT_NE(row.object, nullptr) << row.layer;
        EXPECT_EQ(row.object->GetSettingsBlock(), row.block) << row.layer;
    }
    // The layers that report missing files report them to the scene.
    EXPECT_TRUE(sky.GetMilkyWayLayer()->m_report);
    EXPECT_TRUE(sky.GetConstellationsLayer()->m_report);
    EXPECT_EQ(sky.GetMarkersLayer()->m_initialised, 1);
}

TEST_F(Scene, FrameGlobalsAndRequests)
{
    MemorySurface surface(8, 8);
    DisplaySettings settings = AllOff();
    SkyViewState view = DefaultView();
    g_TrailCommand = 2;
    // What a case before this one left (its view may have lived where this one does).
    SkyViewState* const viewBefore = g_pSkyViewState;
    g_SkyBrightness = 3;
    {
        SkyFrameScope inner;
        sky.DrawFrame(&surface, &view, &settings);
        EXPECT_EQ(g_pSkyViewState, &view);
        EXPECT_EQ(g_TrailCommand, 0);
        g_SkyBrightness = 4;
    }
    EXPECT_EQ(g_SkyBrightness, 3);  // the drawing of another view leaves the globals as they were
    EXPECT_EQ(g_pSkyViewState, viewBefore);

    // Messages of a frame are kept once each for the view to show after the frame (the
    // layers' own, here about catalogue files this test does not have, taken first).
    sky.TakeFrameMessages();
    sky.ReportFrameMessage("Can't initialise sprite");
    sky.ReportFrameMessage("Can't initialise sprite");
    EXPECT_EQ(sky.TakeFrameMessages().size(), 1u);
    EXPECT_TRUE(sky.TakeFrameMessages().empty());
}

TEST_F(Scene, BodiesAreDrawnFarToNearAndPicked)
{
    MemorySurface surface(32, 32);
    DisplaySettings settings = AllOff();
    SkyViewState view = DefaultView();
    sky.DrawFrame(&surface, &view, &settings);
    SkyItem far{};
    far.m_type = 6; far.m_index = 10; far.m_distance = 1.0f; far.m_x = 10; far.m_y = 10; far.m_visible = 1;
    far.m_name = "Sun";
    SkyItem near = far;
    near.m_index = 9; near.m_distance = 0.0026f; near.m_x = 12; near.m_name = "Moon";
    items = {near, far};
    sky.SortItems();
    EXPECT_EQ(items[0].m_index, 10);
    std::vector<SkyPick> picks;
    // Bodies whose category is switched off are not offered.
    EXPECT_EQ(sky.PickObjects(POINT{12, 10}, picks, &view), 0);
    settings.m_planetsOn = settings.m_moonsOn = 1;
    EXPECT_EQ(sky.PickObjects(POINT{12, 10}, picks, &view), 2);
    EXPECT_EQ(picks[0].m_name, "Moon");
    EXPECT_EQ(sky.PickObjects(POINT{30, 30}, picks, &view), 0);
    // The disc stand-in of the globe renderer fills the body's colour.
    RasterBuffer b(16, 16, PixelFormat::Rgb565);
    FillRasterDisc(b.Info(), 8, 8, 3, T_GlobeRenderer::FallbackColour(2));
    EXPECT_EQ(b.Pixel(8, 8), Rgb565FromColour(T_GlobeRenderer::FallbackColour(2)));
    EXPECT_EQ(b.Pixel(0, 0), 0u);
    FillRasterDisc(b.Info(), -1e300, 8, 1e300, RGB(1, 2, 3));  // absurd input stays in the raster
}
