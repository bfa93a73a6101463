// The renderer's DrawBody as the planets layer calls it: its results, the dot of a body
// too small to show, Saturn's rings, and the shadow casters it reads from the layer's
// shadow store (checked before use).
#include "globe/globe.h"
#include "globe/globe_records.h"

#include "ephemeris/kosmil32.h"

#include <gtest/gtest.h>
#include <cstring>

namespace {

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

int Lit(const RasterBuffer& buf)
{
    const RasterInfo info = buf.Info();
    int n = 0;
    for (int row = 0; row < info.height; ++row)
        for (int col = 0; col < info.width; ++col)
            n += buf.Pixel(col, row) != 0;
    return n;
}

int Red(const RasterBuffer& buf, int col, int row) { return int(buf.Pixel(col, row) >> 11); }

}  // namespace

TEST(DrawBody, Results)
{
    T_GlobeRenderer g;
    RasterBuffer buf(64, 64, PixelFormat::Rgb565);
    FillRaster(buf.Info(), RGB(0, 0, 0));
    // The eye inside the body: 1, nothing drawn.
    const RasterInfo info = buf.Info();
    EXPECT_EQ(1, g.DrawBody(nullptr, &info, 32, 32, GetPlanetRadius(3) * 0.5, 3, kIdentity, 1.0, 1, nullptr, 20));
    EXPECT_EQ(0, Lit(buf));
    EXPECT_EQ(4, g.DrawBody(nullptr, &info, 32, 32, 1e6, 47, kIdentity, 1.0, 1, nullptr, 20));
    EXPECT_EQ(4, g.DrawBody(nullptr, nullptr, 32, 32, 1e6, 3, kIdentity, 1.0, 1, nullptr, 20));
    EXPECT_EQ(0, Lit(buf));
    // Below 1.5 px: a 3 x 3 yellow dot.
    EXPECT_EQ(0, g.DrawBody(nullptr, &info, 10.5, 20.5, 1e9, 3, kIdentity, 1.0, 1, nullptr, 1.2));
    EXPECT_EQ(9, Lit(buf));
    EXPECT_EQ(0xFFE0u, buf.Pixel(10, 20));
    EXPECT_EQ(0xFFE0u, buf.Pixel(9, 19));
    // A globe: a disc of about pi r^2 pixels (the polygons' rims take half a pixel more).
    FillRaster(info, RGB(0, 0, 0));
    EXPECT_EQ(0, g.DrawBody(nullptr, &info, 32, 32, 1e9, 3, kIdentity, 1.0, 1, nullptr, 20));
    EXPECT_NEAR(3.14159 * 20.5 * 20.5, Lit(buf), 40);
}

TEST(DrawBody, SaturnsRingsFollowTheSwitch)
{
    T_GlobeRenderer g;
    RasterBuffer buf(128, 128, PixelFormat::Rgb565);
    const RasterInfo info = buf.Info();
    // Pole up the screen and tilted towards the viewer.
    const double o[9] = {1, 0, 0, 0, -0.34, 0.94, 0, -0.94, -0.34};
    FillRaster(info, RGB(0, 0, 0));
    g.SetRingsOff(5);
    g.DrawBody(nullptr, &info, 64, 64, 1.3e9, 5, o, 1.0, 1, nullptr, 24);
    EXPECT_EQ(0u, buf.Pixel(64 + 42, 64));
    g.SetRingsOn(5);
    g.DrawBody(nullptr, &info, 64, 64, 1.3e9, 5, o, 1.0, 1, nullptr, 24);
    EXPECT_NE(0u, buf.Pixel(64 + 42, 64));  // the B ring 1.75 radii out
    // Rings are kept only for bodies that have them.
    g.SetRingsOn(3);
    EXPECT_EQ(0, g.m_rings[3]);
}

TEST(DrawBody, ReadsTheShadowStoreAndRefusesBrokenEntries)
{
    BodyShadowEntry table[kSolarBodies] = {};
    ShadowMap map;
    const void* store[2] = {table, &map};
    ShadowRecord umbra;
    umbra.state = 1;
    umbra.umbraRatio = 0.2;
    umbra.penumbraRatio = 0.4;
    umbra.axis[2] = 1;  // along the line of sight with the identity orientation
    ShadowRecord penumbra = umbra;
    penumbra.state = 2;
    map[130] = umbra;
    map[132] = penumbra;
    table[13] = {1, 2, 4, 130};
    GlobeCaster casters[kMaxGlobeCasters];
    ASSERT_EQ(2, T_GlobeRenderer::ReadShadowCasters(store, 13, casters));
    EXPECT_EQ(1, casters[0].kind);
    EXPECT_EQ(0.2, casters[0].radius[0]);
    EXPECT_EQ(2, casters[1].kind);
    EXPECT_EQ(0.4, casters[1].radius[1]);  // penumbra only: the penumbra's ratio
    // Broken entries give no casters.
    struct Case {
        BodyShadowEntry entry;
        const char* what;
    };
    const Case broken[] = {
        {{0, 2, 4, 130}, "not shadowed"},
        {{1, 0, 4, 130}, "none found"},
        {{1, 48, 60, 130}, "more than the list holds"},
        {{1, 3, 2, 130}, "fewer candidates than found"},
    };
    for (const Case& c : broken) {
        table[13] = c.entry;
        EXPECT_EQ(0, T_GlobeRenderer::ReadShadowCasters(store, 13, casters)) << c.what;
    }
    EXPECT_EQ(0, T_GlobeRenderer::ReadShadowCasters(nullptr, 13, casters));
    EXPECT_EQ(0, T_GlobeRenderer::ReadShadowCasters(store, 46, casters));
    EXPECT_EQ(0, T_GlobeRenderer::ReadShadowCasters(store, -1, casters));

    // Drawn: Io (13) lit from behind the viewer with the umbra across its centre.
    table[13] = {1, 1, 1, 130};
    T_GlobeRenderer g;
    g.SetSunDirection(13, 0, 0, -1);
    g.SetPhasesOn(13);
    RasterBuffer buf(64, 64, PixelFormat::Rgb565);
    const RasterInfo info = buf.Info();
    FillRaster(info, RGB(0, 0, 0));
    g.DrawBody(nullptr, &info, 32, 32, 1e9, 13, kIdentity, 1.0, 1, store, 25);
    EXPECT_LT(3 * Red(buf, 32, 32), Red(buf, 32 + 15, 32));
    // Without the store the centre is lit.
    FillRaster(info, RGB(0, 0, 0));
    g.DrawBody(nullptr, &info, 32, 32, 1e9, 13, kIdentity, 1.0, 1, nullptr, 25);
    EXPECT_GT(2 * Red(buf, 32, 32), Red(buf, 32 + 15, 32));
}

TEST(GlobeSetters, RangesAndDefaults)
{
    T_GlobeRenderer g;
    EXPECT_NEAR(3.14159265358979 / 6, g.m_gridSpacing[2][0], 1e-15);
    EXPECT_NEAR(3.14159265358979 / 6, g.m_gridSpacing[46][1], 1e-15);
    EXPECT_EQ(0, g.m_phases[2]);
    g.SetGridSpacing(4, 6.2832, 0.5);  // a little above 2 pi is still a step
    EXPECT_EQ(6.2832, g.m_gridSpacing[4][0]);
    EXPECT_EQ(0.5, g.m_gridSpacing[4][1]);
    const double broken[][2] = {{0, 0.5}, {0.5, 1.6}, {7, 0.5}, {-1, 0.5}, {0.5, 0}};
    for (const auto& bad : broken) {
        g.SetGridSpacing(4, bad[0], bad[1]);
        EXPECT_EQ(6.2832, g.m_gridSpacing[4][0]) << bad[0] << " " << bad[1];
        EXPECT_EQ(0.5, g.m_gridSpacing[4][1]);
    }
    // Rings only for the ringed planets, clouds only for Venus and the Earth, and no
    // setter reaches outside the 47 bodies.
    g.SetRingsOn(0);
    g.SetRingsOn(5);
    g.SetAtmosphereOn(3);
    g.SetAtmosphereOn(2);
    EXPECT_EQ(0, g.m_rings[0]);
    EXPECT_EQ(1, g.m_rings[5]);
    EXPECT_EQ(0, g.m_atmosphere[3]);
    EXPECT_EQ(1, g.m_atmosphere[2]);
    T_GlobeRenderer fresh;
    g = fresh;
    auto same = [&](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (int body : {-1, 47}) {
        g.SetPhasesOn(body);
        g.SetGridOn(body);
        g.SetGridSpacing(body, 0.1, 0.1);
        g.SetSunDirection(body, 1, 0, 0);
        g.SetFeatureClass1On(body);
    }
    EXPECT_TRUE(same(g.m_phases, fresh.m_phases));
    EXPECT_TRUE(same(g.m_grid, fresh.m_grid));
    EXPECT_TRUE(same(g.m_gridSpacing, fresh.m_gridSpacing));
    EXPECT_TRUE(same(g.m_sunDirection, fresh.m_sunDirection));
    EXPECT_TRUE(same(g.m_features, fresh.m_features));
    // A zero Sun vector is ignored; another is kept as a unit vector.
    g.SetSunDirection(3, 0, 0, 2);
    g.SetSunDirection(3, 0, 0, 0);
    EXPECT_EQ(1.0, g.m_sunDirection[3][2]);
}
