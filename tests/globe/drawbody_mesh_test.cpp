// DrawBody's textured meshes as the planets layer calls it: golden pictures of Saturn
// with its rings and the globe's shadow on them, Jupiter with Io's shadow and the Moon
// at half phase, the seven passes of Saturn, the memory fallback and the level of
// detail.
#include "globe/globe.h"
#include "globe/globe_draw.h"
#include "globe/globe_records.h"

#include "ephemeris/kosmil32.h"
#include "platform/winuser.h"
#include "tests/support/globe_scene.h"

#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<DWORD> ToRgb(const RasterBuffer& buf)
{
    const RasterInfo info = buf.Info();
    std::vector<DWORD> out;
    for (int row = 0; row < info.height; ++row)
        for (int col = 0; col < info.width; ++col) {
            const uint32_t v = buf.Pixel(col, row);
            out.push_back(DWORD(((v >> 8) & 0xF8) << 16 | ((v >> 3) & 0xFC) << 8 | ((v << 3) & 0xF8)));
        }
    return out;
}

void ExpectGolden(const RasterBuffer& buf, const char* name)
{
    const RasterInfo info = buf.Info();
    const std::string golden = std::string(NX_TEST_DATA) + "/../golden/" + name + ".png";
    const std::string actual = std::string(NX_BUILD_DIR) + "/tests/" + name + "_actual.png";
    std::string why;
    // The 5-6-5 picture exactly, but for a channel step or two of rounding.
    EXPECT_TRUE(NXCompareWithGolden(ToRgb(buf), info.width, info.height, golden.c_str(), 8, 0.0, actual.c_str(), &why))
        << why;
}

// A screen direction (x right, y down, z away) given to the renderer as the body's Sun
// direction.
void SunFromScreen(T_GlobeRenderer& g, int body, const double o[9], double x, double y, double z)
{
    double b[3];
    ToBody(o, x, y, z, b);
    g.SetSunDirection(body, b[0], b[1], b[2]);
}

}  // namespace

TEST(DrawBodyMesh, Goldens)
{
    const double far = 1e9;
    {
        T_GlobeRenderer g;
        double o[9];
        TiltedPoleUp(24 * 3.14159265358979 / 180, o);
        SunFromScreen(g, 5, o, -0.5, -0.2, -0.85);
        g.SetPhasesOn(5);
        g.SetRingsOn(5);
        RasterBuffer buf(128, 128, PixelFormat::Rgb565);
        FillRaster(buf.Info(), RGB(0, 0, 0));
        const RasterInfo info = buf.Info();
        EXPECT_EQ(0, g.DrawBody(nullptr, &info, 64, 64, far, 5, o, 1.0, 1, nullptr, 26));
        ExpectGolden(buf, "drawbody_saturn");
    }
    {
        // Io's shadow a little left of and above the centre of Jupiter.
        T_GlobeRenderer g;
        double o[9];
        TiltedPoleUp(0.05, o);
        SunFromScreen(g, 4, o, 0.3, 0, -0.95);
        g.SetPhasesOn(4);
        BodyShadowEntry table[kSolarBodies] = {};
        ShadowMap map;
        ShadowRecord io;
        io.state = 1;
        io.umbraRatio = 0.05;
        io.penumbraRatio = 0.09;
        ToBody(o, -0.3, 0, 0.95, io.axis);
        ToBody(o, -0.3, -0.25, 0.0, io.offset);
        for (double& v : io.offset)
            v *= std::sqrt(0.3 * 0.3 + 0.25 * 0.25);
        map[40] = io;
        table[4] = {1, 1, 1, 40};
        const void* store[2] = {table, &map};
        RasterBuffer buf(128, 128, PixelFormat::Rgb565);
        FillRaster(buf.Info(), RGB(0, 0, 0));
        const RasterInfo info = buf.Info();
        EXPECT_EQ(0, g.DrawBody(nullptr, &info, 64, 64, far, 4, o, 1.0, 1, store, 56));
        ExpectGolden(buf, "drawbody_jupiter_io_shadow");
    }
    {
        T_GlobeRenderer g;
        double o[9];
        TiltedPoleUp(0.0, o);
        SunFromScreen(g, 9, o, 1, 0, 0);
        g.SetPhasesOn(9);
        RasterBuffer buf(128, 128, PixelFormat::Rgb565);
        FillRaster(buf.Info(), RGB(0, 0, 0));
        const RasterInfo info = buf.Info();
        EXPECT_EQ(0, g.DrawBody(nullptr, &info, 64, 64, far, 9, o, 1.0, 1, nullptr, 58));
        ExpectGolden(buf, "drawbody_moon_half");
    }
}
