// The lit globe as DrawBody draws it: phases, flattening, Saturn's rings in front of and
// behind the globe with the globe's shadow on them, the shadows of casters; golden
// pictures of Saturn and the Moon at half phase (stand-in pictures), and of Jupiter with
// Io's shadow and Io close up (the data tree's textures).
#include "globe/globe.h"
#include "globe/globe_records.h"

#include "platform/winuser.h"
#include "tests/support/globe_scene.h"
#include "tests/support/golden565.h"
#include "tests/globe/data_tree_textures.h"

#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kFar = 1e9;  // km: every body looks small enough to be whole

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

// The 5-6-5 picture exactly, but for a channel step or two of rounding.
void ExpectGolden(const RasterBuffer& buf, const char* name) { ExpectGolden565(buf, name, 0.0); }

// A body drawn by a fresh renderer: pole up the screen tilted towards the viewer, the Sun
// in a screen direction (phases on) or none (phases off), rings as asked.
struct Scene {
    int body = 9;
    double tilt = 0.0;
    bool phases = false;
    double sun[3] = {0, 0, -1};
    bool rings = false;
    double x = 32, y = 32, radius = 20;
    const void* shadows = nullptr;
};

int Draw(RasterBuffer& buf, const Scene& s)
{
    T_GlobeRenderer g;
    double o[9], b[3];
    TiltedPoleUp(s.tilt, o);
    ToBody(o, s.sun[0], s.sun[1], s.sun[2], b);
    g.SetSunDirection(s.body, b[0], b[1], b[2]);
    if (s.phases)
        g.SetPhasesOn(s.body);
    if (s.rings)
        g.SetRingsOn(s.body);
    FillRaster(buf.Info(), RGB(0, 0, 0));
    const RasterInfo info = buf.Info();
    return g.DrawBody(nullptr, &info, s.x, s.y, kFar, s.body, o, 1.0, 1, s.shadows, s.radius);
}

// A shadow store holding one caster record for a body.
struct OneCaster {
    BodyShadowEntry table[kSolarBodies] = {};
    ShadowMap map;
    const void* store[2] = {table, &map};
    OneCaster(int body, const ShadowRecord& r)
    {
        map[uint32_t(body * 10)] = r;
        table[body] = {1, 1, 1, int16_t(body * 10)};
    }
};

// Saturn with its rings in the middle of a 128 x 128 raster, its pole tilted towards the
// viewer by the angle (degrees).
Scene SaturnScene(double tiltDegrees, double radius)
{
    Scene s;
    s.body = 5;
    s.tilt = tiltDegrees * 3.14159265358979 / 180;
    s.x = s.y = 64;
    s.radius = radius;
    s.rings = true;
    return s;
}

}  // namespace

TEST(GlobeBody, PhaseFollowsTheSun)
{
    // Sun to the right at right angles to the line of sight: the right half lit, the left
    // half dark, the terminator through the centre.
    RasterBuffer buf(64, 64, PixelFormat::Rgb565);
    Scene s;
    s.phases = true;
    s.sun[0] = 1, s.sun[2] = 0;
    EXPECT_EQ(0, Draw(buf, s));
    EXPECT_GT(Brightness(buf, 45, 32), 3 * Brightness(buf, 19, 32));
    EXPECT_GT(Brightness(buf, 19, 32), 0);  // the night side keeps a little light (64 / 4096 and up)
    // Terminator: the lit side starts within a pixel or two of the centre column.
    EXPECT_LT(Brightness(buf, 28, 32), Brightness(buf, 36, 32));
    // Off the disc (beyond the pixel or two of its polygon rim) nothing is written.
    EXPECT_EQ(0u, buf.Pixel(32, 9));
    EXPECT_EQ(0u, buf.Pixel(55, 32));
    // Phases off: both sides alike in light (the pattern aside).
    s.phases = false;
    Draw(buf, s);
    EXPECT_GT(Brightness(buf, 19, 32), 200);
    EXPECT_NEAR(Brightness(buf, 19, 32), Brightness(buf, 45, 32), 150);
}

TEST(GlobeBody, TheMoonWithPhasesIsDarkAtNewHalfLitAtQuarterAndBrightAtFull)
{
    // The summed brightness of the disc with the Sun behind the viewer (full), at right
    // angles (quarter) and behind the Moon (new: the Moon in front of the Sun, as in a
    // solar eclipse).
    auto discLight = [](double sx, double sz) {
        RasterBuffer buf(64, 64, PixelFormat::Rgb565);
        Scene s;
        s.phases = true;
        s.sun[0] = sx, s.sun[1] = 0, s.sun[2] = sz;
        Draw(buf, s);
        long sum = 0;
        for (int row = 0; row < 64; ++row)
            for (int col = 0; col < 64; ++col)
                sum += Brightness(buf, col, row);
        return sum;
    };
    // The scene's Sun direction points from the Moon to the Sun, +z away from the viewer.
    const long full = discLight(0, -1), quarter = discLight(1, 0), fresh = discLight(0, 1);
    // A disc of radius 20 lit white has about 1257 pixels of up to 744 each.
    EXPECT_GT(full, 1257L * 300);
    EXPECT_GT(quarter * 5, full);
    EXPECT_LT(quarter * 3, full * 2);
    // The new Moon keeps only the night side's faint light: a dark disc (some 70 of 756
    // a pixel against about 530 at full Moon).
    EXPECT_LT(fresh * 5, full);
    EXPECT_LT(fresh, 1257L * 100);
}

// Lit pixels across the centre of a body drawn at radius 40 in a 100 x 100 raster with its
// pole up the screen: along the middle row and the middle column.
static std::pair<int, int> WidthAndHeight(int body)
{
    RasterBuffer buf(100, 100, PixelFormat::Rgb565);
    Scene s;
    s.body = body;
    s.x = s.y = 50;
    s.radius = 40;
    Draw(buf, s);
    int wide = 0, tall = 0;
    for (int i = 0; i < 100; ++i) {
        wide += buf.Pixel(i, 50) != 0;
        tall += buf.Pixel(50, i) != 0;
    }
    return {wide, tall};
}

TEST(GlobeBody, GasGiantsAreOblate)
{
    // Width less height across the centre, against the Moon's round disc drawn the same
    // way (the rim pixels of the polygons count alike in both).
    auto squash = [](int body) {
        const auto [wide, tall] = WidthAndHeight(body);
        EXPECT_NEAR(81, wide, 1.5) << body;
        return wide - tall;
    };
    const int round = squash(9);
    EXPECT_NEAR(80 * 0.0649, squash(4) - round, 1.0);
    EXPECT_NEAR(80 * 0.098, squash(5) - round, 1.0);
}

TEST(GlobeBody, RingsPassInFrontOfAndBehindTheGlobe)
{
    // Pole tilted 20 degrees towards the viewer: the rings' near half crosses the globe
    // below its centre, the far half is hidden behind it above.
    RasterBuffer with(128, 128, PixelFormat::Rgb565), without(128, 128, PixelFormat::Rgb565);
    Scene s = SaturnScene(20, 24);
    EXPECT_EQ(0, Draw(with, s));
    s.rings = false;
    EXPECT_EQ(0, Draw(without, s));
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
    const int cx = 64 + int(1.99 * 24);
    EXPECT_LT(Brightness(with, cx, 64), Brightness(with, bx, 64) / 4);
}

TEST(GlobeBody, GlobeShadowFallsOnTheRings)
{
    // The Sun behind the viewer's left shoulder: the globe's shadow falls on the rings
    // behind it to the right.
    RasterBuffer buf(128, 128, PixelFormat::Rgb565);
    Scene s = SaturnScene(20, 24);
    s.phases = true;
    s.sun[0] = -0.9, s.sun[1] = 0, s.sun[2] = -0.3;
    Draw(buf, s);
    // The B ring beside the globe: lit on the left, in shadow on the right.
    const int dx = int(1.4 * 24);
    EXPECT_GT(Brightness(buf, 64 - dx, 64), 2 * Brightness(buf, 64 + dx, 64));
}

TEST(GlobeBody, CasterShadowsDarkenTheDisc)
{
    // A moon's umbra and penumbra straight along the line of sight through the centre,
    // the Sun behind the viewer; the Sun's own plain picture shows the shades alone.
    for (int state : {1, 2}) {
        ShadowRecord r;
        r.state = int16_t(state);
        r.umbraRatio = 0.1;
        r.penumbraRatio = 0.3;
        double o[9];
        TiltedPoleUp(0.0, o);
        ToBody(o, 0, 0, 1, r.axis);
        OneCaster store(10, r);
        RasterBuffer buf(64, 64, PixelFormat::Rgb565);
        Scene s;
        s.body = 10;
        s.phases = true;
        s.radius = 25;
        s.shadows = store.store;
        Draw(buf, s);
        const int centre = Brightness(buf, 32, 32), ring = Brightness(buf, 32 + 5, 32), lit = Brightness(buf, 32 + 12, 32);
        if (state == 1)
            EXPECT_LT(centre * 3 / 2, ring) << "umbra darker than penumbra";
        else
            EXPECT_NEAR(centre, ring, 40) << "penumbra only: one shade";
        EXPECT_LT(ring * 3 / 2, lit) << state;
    }
}

TEST(GlobeBody, Goldens)
{
    {
        RasterBuffer buf(128, 128, PixelFormat::Rgb565);
        Scene s = SaturnScene(24, 26);
        s.phases = true;
        s.sun[0] = -0.5, s.sun[1] = -0.2, s.sun[2] = -0.85;
        EXPECT_EQ(0, Draw(buf, s));
        ExpectGolden(buf, "globe_saturn");
    }
    {
        RasterBuffer buf(128, 128, PixelFormat::Rgb565);
        Scene s;
        s.x = s.y = 64;
        s.radius = 58;
        s.phases = true;
        s.sun[0] = 1, s.sun[1] = 0, s.sun[2] = 0;
        EXPECT_EQ(0, Draw(buf, s));
        ExpectGolden(buf, "globe_moon_half");
    }
}

// Jupiter with Io's shadow and Io close up as the data build's textures show them, made
// from the data package's maps.
TEST(GlobeBody, JupiterAndIoFromTheDataTreeGoldens)
{
    if (!DataTreeTextures::Built())
        GTEST_SKIP() << "the data tree's textures have not been built";
    const DataTreeTextures tree;
    {
        // Io's shadow a little left of and above the centre of Jupiter.
        double o[9];
        TiltedPoleUp(0.05, o);
        ShadowRecord io;
        io.state = 1;
        io.umbraRatio = 0.05;
        io.penumbraRatio = 0.09;
        ToBody(o, -0.3, 0, 0.95, io.axis);
        ToBody(o, -0.3, -0.25, 0.0, io.offset);
        for (double& v : io.offset)
            v *= std::sqrt(0.3 * 0.3 + 0.25 * 0.25);
        OneCaster store(4, io);
        RasterBuffer buf(128, 128, PixelFormat::Rgb565);
        Scene s;
        s.body = 4;
        s.tilt = 0.05;
        s.x = s.y = 64;
        s.radius = 56;
        s.phases = true;
        s.sun[0] = 0.3, s.sun[1] = 0, s.sun[2] = -0.95;
        s.shadows = store.store;
        EXPECT_EQ(0, Draw(buf, s));
        ExpectGolden(buf, "globe_jupiter_io_shadow");
    }
    {
        // Io close up, lit from the front right: its map's volcanic plains and paterae.
        RasterBuffer buf(128, 128, PixelFormat::Rgb565);
        Scene s;
        s.body = 13;
        s.tilt = 0.05;
        s.x = s.y = 64;
        s.radius = 58;
        s.phases = true;
        s.sun[0] = 0.5, s.sun[1] = -0.2, s.sun[2] = -0.84;
        EXPECT_EQ(0, Draw(buf, s));
        ExpectGolden(buf, "globe_io_close");
    }
}

TEST(GlobeBody, FormatsAndBadInput)
{
    // The Sun's plain picture, unlit: its own colour in either 16-bit form.
    for (int format : {PixelFormat::Rgb555, PixelFormat::Rgb565}) {
        RasterBuffer buf(16, 16, format);
        Scene s;
        s.body = 10;
        s.x = s.y = 8;
        s.radius = 5;
        EXPECT_EQ(0, Draw(buf, s)) << format;
        EXPECT_EQ(ColourToPixel(format, RGB(255, 255, 0)), buf.Pixel(8, 8)) << format;
    }
    // A raster format the pictures are not made for: 8, nothing drawn.
    RasterBuffer wide(16, 16, PixelFormat::Rgb32);
    Scene s;
    s.body = 10;
    s.x = s.y = 8;
    s.radius = 5;
    EXPECT_EQ(8, Draw(wide, s));
    EXPECT_EQ(0u, wide.Pixel(8, 8));
    RasterBuffer buf(16, 16, PixelFormat::Rgb565);
    s.radius = std::nan("");
    EXPECT_EQ(4, Draw(buf, s));
    s.radius = 5;
    s.x = -100;  // wholly off the raster
    EXPECT_EQ(0, Draw(buf, s));
    for (int col = 0; col < 16; ++col)
        EXPECT_EQ(0u, buf.Pixel(col, 8));
}

TEST(GlobeBody, IrregularMoonsHaveTheirShapes)
{
    // Phobos with its longest axis across the screen and its shortest up it: wider than
    // tall by about 13.0 / 9.1; the Moon beside it is round.
    const auto phobos = WidthAndHeight(11), moon = WidthAndHeight(9);
    EXPECT_NEAR(13.0 / 9.1, double(phobos.first) / phobos.second, 0.12);
    EXPECT_NEAR(1.0, double(moon.first) / moon.second, 0.05);
}
