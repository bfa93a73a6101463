// The lit globe: phases, flattening, Saturn's rings in front of and behind the globe
// with the globe's shadow on them, and the shadows of casters; golden pictures of
// Saturn, Jupiter with a moon's shadow and the Moon at half phase.
#include "globe/globe_body.h"

#include "platform/winuser.h"
#include "tests/support/globe_scene.h"

#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct Rgb8 {
    int r, g, b;
};

Rgb8 At(const RasterBuffer& buf, int col, int row)
{
    const uint32_t v = buf.Pixel(col, row);
    return {int((v >> 8) & 0xF8), int((v >> 3) & 0xFC), int((v << 3) & 0xF8)};
}

int Brightness(const RasterBuffer& buf, int col, int row)
{
    const Rgb8 c = At(buf, col, row);
    return c.r + c.g + c.b;
}

std::vector<DWORD> ToRgb(const RasterBuffer& buf)
{
    const RasterInfo info = buf.Info();
    std::vector<DWORD> out;
    for (int row = 0; row < info.height; ++row)
        for (int col = 0; col < info.width; ++col) {
            const Rgb8 c = At(buf, col, row);
            out.push_back(DWORD((c.r << 16) | (c.g << 8) | c.b));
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

}  // namespace

TEST(GlobeBody, PhaseFollowsTheSun)
{
    // Sun to the right at right angles to the line of sight: the right half lit, the left
    // half dark, the terminator through the centre.
    GlobeScene s;
    s.x = 32;
    s.y = 32;
    s.radius = 20;
    s.body = 9;
    s.colour = RGB(200, 200, 200);
    s.phases = true;
    ToBody(s.orientation, 1, 0, 0, s.sun);
    RasterBuffer buf(64, 64, PixelFormat::Rgb565);
    FillRaster(buf.Info(), RGB(0, 0, 0));
    EXPECT_GT(DrawGlobeScene(buf.Info(), s), 1000);
    EXPECT_GT(Brightness(buf, 45, 32), 3 * Brightness(buf, 19, 32));
    EXPECT_GT(Brightness(buf, 19, 32), 0);  // the night side keeps a little light (64 / 4096 and up)
    // Terminator: the lit side starts within a pixel or two of the centre column.
    EXPECT_LT(Brightness(buf, 28, 32), Brightness(buf, 36, 32));
    // Off the disc nothing is written.
    EXPECT_EQ(0u, buf.Pixel(32, 10));
    EXPECT_EQ(0u, buf.Pixel(53, 32));
    // Phases off: both sides alike in light (the pattern aside).
    s.phases = false;
    FillRaster(buf.Info(), RGB(0, 0, 0));
    DrawGlobeScene(buf.Info(), s);
    EXPECT_GT(Brightness(buf, 19, 32), 200);
}

TEST(GlobeBody, GasGiantsAreOblate)
{
    for (int body : {4, 5, 9}) {
        GlobeScene s;
        s.x = 50;
        s.y = 50;
        s.radius = 40;
        s.body = body;
        s.colour = RGB(255, 255, 255);
        s.flattening = GlobeFlattening(body);
        TiltedPoleUp(0.0, s.orientation);
        RasterBuffer buf(100, 100, PixelFormat::Rgb565);
        FillRaster(buf.Info(), RGB(0, 0, 0));
        DrawGlobeScene(buf.Info(), s);
        int wide = 0, tall = 0;
        for (int i = 0; i < 100; ++i) {
            wide += buf.Pixel(i, 50) != 0;
            tall += buf.Pixel(50, i) != 0;
        }
        EXPECT_NEAR(80, wide, 1) << body;
        EXPECT_NEAR(80 * (1 - GlobeFlattening(body)), tall, 1.5) << body;
    }
    EXPECT_EQ(0.0649, GlobeFlattening(4));
    EXPECT_EQ(0.098, GlobeFlattening(5));
}

TEST(GlobeBody, RingsPassInFrontOfAndBehindTheGlobe)
{
    // Pole tilted 20 degrees towards the viewer: the rings' near half crosses the globe
    // below its centre, the far half is hidden behind it above.
    GlobeScene s = SaturnScene(64, 64, 24, 20 * 3.14159265358979 / 180);
    s.phases = false;
    RasterBuffer with(128, 128, PixelFormat::Rgb565), without(128, 128, PixelFormat::Rgb565);
    FillRaster(with.Info(), RGB(0, 0, 0));
    FillRaster(without.Info(), RGB(0, 0, 0));
    DrawGlobeScene(with.Info(), s);
    GlobeScene bare = s;
    bare.ringCount = 0;
    DrawGlobeScene(without.Info(), bare);
    // Beside the globe on the equator line: ring (B ring at 1.75 radii), nothing without.
    const int bx = 64 + int(1.75 * 24);
    EXPECT_NE(0u, with.Pixel(bx, 64));
    EXPECT_EQ(0u, without.Pixel(bx, 64));
    // The near half of the B ring crosses the globe below the centre: the picture differs
    // there; at the same distance above the centre the far half is hidden by the globe.
    const int dy = int(std::lround(1.75 * 24 * std::sin(20 * 3.14159265358979 / 180)));
    EXPECT_NE(with.Pixel(64, 64 + dy), without.Pixel(64, 64 + dy));
    EXPECT_EQ(with.Pixel(64, 64 - dy), without.Pixel(64, 64 - dy));
    // The Cassini division (1.98 radii) lets the background through beside the globe.
    const int cx = 64 + int(std::lround(1.985 * 24));
    EXPECT_LT(Brightness(with, cx, 64), Brightness(with, bx, 64) / 4);
}

TEST(GlobeBody, GlobeShadowFallsOnTheRings)
{
    // The Sun behind the viewer's left shoulder: the globe's shadow falls on the rings
    // behind it to the right.
    GlobeScene s = SaturnScene(64, 64, 24, 20 * 3.14159265358979 / 180);
    ToBody(s.orientation, -0.9, 0.0, -0.3, s.sun);
    RasterBuffer buf(128, 128, PixelFormat::Rgb565);
    FillRaster(buf.Info(), RGB(0, 0, 0));
    DrawGlobeScene(buf.Info(), s);
    // The B ring beside the globe: lit on the left, in shadow on the right.
    const int dx = int(1.4 * 24);
    EXPECT_GT(Brightness(buf, 64 - dx, 64), 4 * Brightness(buf, 64 + dx, 64));
}

TEST(GlobeBody, CasterShadowsDarkenTheDisc)
{
    // A moon's umbra and penumbra straight along the line of sight through the centre,
    // the Sun behind the viewer.
    for (int kind : {1, 2}) {
        GlobeScene s;
        s.x = 32;
        s.y = 32;
        s.radius = 25;
        s.body = 10;  // plain colour, no surface pattern
        s.colour = RGB(200, 200, 200);
        s.phases = true;
        ToBody(s.orientation, 0, 0, -1, s.sun);
        s.casterCount = 1;
        s.casters[0].kind = kind;
        s.casters[0].radius[0] = 0.1;
        s.casters[0].radius[1] = 0.3;
        ToBody(s.orientation, 0, 0, 1, s.casters[0].axis);
        RasterBuffer buf(64, 64, PixelFormat::Rgb565);
        FillRaster(buf.Info(), RGB(0, 0, 0));
        DrawGlobeScene(buf.Info(), s);
        const int centre = Brightness(buf, 32, 32), ring = Brightness(buf, 32 + 5, 32), lit = Brightness(buf, 32 + 12, 32);
        if (kind == 1)
            EXPECT_LT(centre * 3, ring) << "umbra darker than penumbra";
        else
            EXPECT_NEAR(centre, ring, 40) << "penumbra only: one shade";
        EXPECT_LT(ring * 3 / 2, lit) << kind;
    }
}

TEST(GlobeBody, Goldens)
{
    {
        GlobeScene s = SaturnScene(64, 64, 40, 24 * 3.14159265358979 / 180);
        ToBody(s.orientation, -0.5, -0.2, -0.85, s.sun);
        RasterBuffer buf(128, 128, PixelFormat::Rgb565);
        FillRaster(buf.Info(), RGB(0, 0, 0));
        DrawGlobeScene(buf.Info(), s);
        ExpectGolden(buf, "globe_saturn");
    }
    {
        GlobeScene s = BodyScene(4, 64, 64, 56, 0.05);
        ToBody(s.orientation, 0.3, 0, -0.95, s.sun);
        // Io's shadow a little left of and above the centre.
        s.casterCount = 1;
        s.casters[0].kind = 1;
        s.casters[0].radius[0] = 0.05;
        s.casters[0].radius[1] = 0.09;
        ToBody(s.orientation, -0.3, 0, 0.95, s.casters[0].axis);
        ToBody(s.orientation, -0.3, -0.25, 0.0, s.casters[0].position);
        for (double& v : s.casters[0].position)
            v *= std::sqrt(0.3 * 0.3 + 0.25 * 0.25);
        RasterBuffer buf(128, 128, PixelFormat::Rgb565);
        FillRaster(buf.Info(), RGB(0, 0, 0));
        DrawGlobeScene(buf.Info(), s);
        ExpectGolden(buf, "globe_jupiter_io_shadow");
    }
    {
        GlobeScene s = BodyScene(9, 64, 64, 58, 0.0);
        ToBody(s.orientation, 1, 0, 0, s.sun);
        RasterBuffer buf(128, 128, PixelFormat::Rgb565);
        FillRaster(buf.Info(), RGB(0, 0, 0));
        DrawGlobeScene(buf.Info(), s);
        ExpectGolden(buf, "globe_moon_half");
    }
}

TEST(GlobeBody, FormatsAndBadInput)
{
    GlobeScene s;
    s.x = 8;
    s.y = 8;
    s.radius = 5;
    s.colour = RGB(255, 255, 255);
    s.body = 10;  // no pattern: full white
    for (int format : {PixelFormat::Rgb555, PixelFormat::Rgb565, PixelFormat::Rgb32}) {
        RasterBuffer buf(16, 16, format);
        FillRaster(buf.Info(), RGB(0, 0, 0));
        EXPECT_GT(DrawGlobeScene(buf.Info(), s), 60) << format;
        EXPECT_EQ(ColourToPixel(format, RGB(255, 255, 255)), buf.Pixel(8, 8)) << format;
    }
    RasterBuffer buf(16, 16, PixelFormat::Rgb565);
    GlobeScene bad = s;
    bad.radius = std::nan("");
    EXPECT_EQ(0, DrawGlobeScene(buf.Info(), bad));
    bad = s;
    bad.x = -100;  // wholly off the raster
    EXPECT_EQ(0, DrawGlobeScene(buf.Info(), bad));
}
