#include "framework/vecmath.h"
#include "sky/sky.h"
#include "sky/skyzone.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {
constexpr double kDeg = 3.14159265358979323846 / 180.0;
}

TEST(SkyZones, ZoneOfADirection)
{
    struct Case {
        double ra, dec;
        int zone;
    } cases[] = {
        {359, 0, 235},      // sector 23, band 5
        {0, 0, 5},
        {1, 0, 5},
        {360, 0, 5},        // a full turn wraps to sector 0
        {-1, 0, 235},       // negative right ascensions wrap too
        {15, -75, 10},      // -75 degrees: band 0, not the south cap
        {15, 75, 19},       // +75 degrees: top band of its sector
        {359.9, 75, 239},   // ... also in the last sector
        {100, 75.0001, 241},
        {100, -75.0001, 240},
        {7.5, -67.5, 0},
        {352.5, 67.5, 239},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkyZoneOf(c.ra * kDeg, c.dec * kDeg), c.zone) << c.ra << " " << c.dec;
}

TEST(SkyZones, ProbesAroundAPointWrapInRightAscension)
{
    int16_t flags[kSkyZoneCount] = {};
    MarkSkyZonesAround(359 * kDeg, 0, 2 * kDeg, flags);
    EXPECT_EQ(flags[235], 1);
    EXPECT_EQ(flags[5], 1);    // a + r wraps to 1 degree
    EXPECT_EQ(flags[234], 1);  // d - r falls into band 4
    int marked = 0;
    for (int16_t f : flags)
        marked += f;
    EXPECT_EQ(marked, 3);
}

namespace {
// A view aimed along a direction with the field of view w across the window.
SkyViewState ViewTowards(double ra, double dec, double w)
{
    SkyViewState v{};
    const Matrix3 m = Matrix3FromAngles(ra, dec, 0);
    std::memcpy(v.m_viewMatrix, &m, sizeof m);
    v.m_windowFieldOfView = w;
    v.m_fieldOfView = w;
    return v;
}

int CountBand(const int16_t* z, int band)
{
    int n = 0;
    for (int s = 0; s < 24; ++s)
        n += z[10 * s + band];
    return n;
}
}  // namespace

TEST(SkyZones, VisibleZonesOfAViewAtThePole)
{
    T_Sky sky;
    ASSERT_EQ(sky.Init(), 1);
    SkyItemArray items;
    sky.SetHitList(&items);
    for (double wDeg : {5.0, 11.0, 12.0, 40.0}) {
        SkyViewState view = ViewTowards(0, 90 * kDeg, wDeg * kDeg);
        ASSERT_NEAR(view.m_viewMatrix[2][2], 1.0, 1e-12);
        DisplaySettings settings{};
        RasterBuffer buffer(8, 8, PixelFormat::Rgb565);
        // UpdateVisibleZones reads the view of the frame; draw one to set it.
        struct Surface : RasterSurface {
            RasterBuffer& b;
            explicit Surface(RasterBuffer& buf) : RasterSurface(7), b(buf) {}
            int Create(int, int) override { return 1; }
            int Recreate() override { return 1; }
            void Destroy() override {}
            HDC GetDC() override { return nullptr; }
            void ReleaseDC(HDC) override {}
            int Lock(int, RasterInfo& out, const POINT*) override { out = b.Info(); return 1; }
            void Unlock() override {}
            void Blit(HWND, const RECT*) override {}
            int GetPixelFormat() override { return PixelFormat::Rgb565; }
        } surface(buffer);
        ASSERT_EQ(sky.DrawFrame(&surface, &view, &settings), 1);
        const int16_t* z = sky.GetVisibleZones();
        EXPECT_EQ(z[kNorthCapZone], 1) << wDeg;
        EXPECT_EQ(z[kSouthCapZone], 0) << wDeg;
        EXPECT_EQ(CountBand(z, 9), wDeg > 11.25 ? 24 : 0) << wDeg;
        EXPECT_EQ(CountBand(z, 0), 0) << wDeg;
    }
}
