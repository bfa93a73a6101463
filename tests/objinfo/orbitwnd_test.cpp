// The orbit diagrams of the MOTION pages drawn offscreen at a fixed time: the planets'
// diagram against a golden picture, the moons' diagram's families and distances, and
// the small-body glyph strip.
#include "ephemeris/kosmil32.h"
#include "framework/fw.h"
#include "objinfo/small/smallorbitwnd.h"
#include "objinfo/solar/orbitwnd.h"
#include "tests/support/gui_testing.h"
#include "tests/support/memory_canvas.h"
#include "tests/support/test_folder.h"
#include "tests/objinfo/host_window.h"
#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Media paths in the data tree the build writes beside the program.
const char* BuildTreePath(const char* virtualPath)
{
    static std::string path;
    std::string v = virtualPath;
    for (char& c : v)
        if (c == ':')
            c = '/';
    path = NXResolvePath((std::string(NX_BUILD_DIR) + "/" + v).c_str());
    return path.c_str();
}
struct ResolverScope {
    ResolverScope() { FW_SetMediaResolver(&BuildTreePath); }
    ~ResolverScope() { FW_SetMediaResolver(nullptr); }
};

using Host = HostWindow;

template <typename Wnd>
bool Make(Wnd& w, Host& host, int width, int height)
{
    w.m_clock.fixed = true;
    w.m_clock.jd = 2459204;  // 2020 December 21, 0h
    w.m_clock.fraction = 0.5;
    return w.Create(OrbitWindowClass(), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &host.wnd, 0) != FALSE;
}

std::vector<DWORD> Pixels(CDC& mem, int w, int h)
{
    MemoryCanvas canvas(w, h);
    ::BitBlt(canvas.dc, 0, 0, w, h, mem.GetSafeHdc(), 0, 0, SRCCOPY);
    const std::vector<uint32_t> p = canvas.snapshot();
    std::vector<DWORD> out(p.size());
    for (size_t i = 0; i < p.size(); ++i)
        out[i] = p[i] & 0xFFFFFF;
    return out;
}

int CountColour(const std::vector<DWORD>& p, DWORD rgb)
{
    int n = 0;
    for (DWORD c : p)
        n += c == rgb;
    return n;
}

}  // namespace

TEST(OrbitWindows, PlanetsAt30AuMatchTheGoldenPicture)
{
    ResolverScope resolver;
    Host host;
    CPlanetOrbitWnd jupiter(4);
    ASSERT_TRUE(Make(jupiter, host, 222, 165));
    jupiter.SetRange(30, TRUE);
    EXPECT_EQ(jupiter.m_rangeClass, 1);
    EXPECT_FLOAT_EQ(jupiter.m_gridStep, 3.0f);
    const std::vector<DWORD> p = Pixels(jupiter.m_memDC, 222, 165);
    // Jupiter's orbit is the green one; the others of the range are white.
    EXPECT_GT(CountColour(p, 0x00FF00), 100);
    EXPECT_GT(CountColour(p, 0xFFFFFF), 100);
    // Tolerance: 24 a channel, 1% of the lit pixels (a label's glyphs a pixel off).
    const std::string golden = std::string(NX_TEST_DATA) + "/../golden/orbit_planets_30au.png";
    const std::string actual = std::string(NX_BUILD_DIR) + "/tests/orbit_planets_30au_actual.png";
    std::string why;
    EXPECT_TRUE(NXCompareWithGolden(p, 222, 165, golden.c_str(), 24, 0.01, actual.c_str(), &why)) << why;
}

TEST(OrbitWindows, RangesSwitchesAndTheSameRangeAgain)
{
    Host host;
    CPlanetOrbitWnd mars(3);
    ASSERT_TRUE(Make(mars, host, 160, 120));
    EXPECT_EQ(mars.m_range, 5);
    const struct {
        int range, rangeClass;
        float step;
    } cases[] = {{30, 1, 3.0f}, {150, 2, 15.0f}, {4, 0, 0.5f}, {31, 2, 15.0f}};
    for (const auto& c : cases) {
        mars.SetRange(c.range, TRUE);
        EXPECT_EQ(mars.m_rangeClass, c.rangeClass) << c.range;
        EXPECT_FLOAT_EQ(mars.m_gridStep, c.step) << c.range;
        EXPECT_DOUBLE_EQ(mars.m_extentX, c.range * 0.7);
    }
    // The same range again does nothing: a turned model is not re-projected.
    mars.SetRange(5, FALSE);
    const Point3D before = mars.m_planetView[3];
    mars.m_planetModel[3].Set(0, 0, 0);
    mars.SetRange(5, TRUE);
    EXPECT_DOUBLE_EQ(mars.m_planetView[3].x, before.x);
    // Without grid and labels only orbits, icons and the Sun remain: fewer grid pixels.
    mars.SetRange(5, TRUE);
    const int gridOn = CountColour(Pixels(mars.m_memDC, 160, 120), 0x966464);
    mars.SetShowGrid(FALSE, TRUE);
    EXPECT_EQ(CountColour(Pixels(mars.m_memDC, 160, 120), 0x966464), 0);
    EXPECT_GT(gridOn, 50);
}

TEST(OrbitWindows, ControlDragTurnsTheScene)
{
    Host host;
    CPlanetOrbitWnd earth(2);
    ASSERT_TRUE(Make(earth, host, 160, 120));
    const double az = earth.m_azimuth;
    // Without Ctrl a drag does nothing.
    earth.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    earth.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 10));
    EXPECT_DOUBLE_EQ(earth.m_azimuth, az);
    earth.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(30, 10));
    earth.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(10, 10));
    earth.SendMessage(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(30, 10));
    EXPECT_NEAR(earth.m_azimuth - az, 20 * 3.14159265359 / 200, 1e-12);
    // Releasing Ctrl stops the turning.
    earth.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 10));
    EXPECT_NEAR(earth.m_azimuth - az, 20 * 3.14159265359 / 200, 1e-12);
    earth.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 10));
    EXPECT_EQ(earth.m_rotating, 0);
}

TEST(OrbitWindows, AJovianMoonDrawsTheFamilyOfSixteen)
{
    Host host;
    CMoonOrbitWnd io(13, 4);
    ASSERT_TRUE(Make(io, host, 222, 165));
    EXPECT_EQ(io.FirstMoon(), 13);
    ASSERT_EQ(io.MoonCount(), 16);
    ASSERT_EQ(io.m_moonModel.size(), 16u);
    const double radius = GetPlanetRadius(4) / 149597870.66;
    for (int i = 0; i < 16; ++i) {
        EXPECT_FALSE(io.m_orbitModel[i].empty()) << i;
        EXPECT_LE(io.m_orbitModel[i].size(), size_t(2000)) << i;
    }
    // Io about 5.9 Jupiter radii: shown at 50 radii, not at 1000 (25 radii or less).
    EXPECT_NEAR(io.m_maxDistance[0] / radius, 5.9, 0.3);
    io.SetViewDistance(50, TRUE);
    EXPECT_TRUE(io.MoonShown(0));
    io.SetViewDistance(1000, TRUE);
    EXPECT_FALSE(io.MoonShown(0));
    // At 50 radii the outer moons (beyond 50 radii) are not shown.
    io.SetViewDistance(50, TRUE);
    int far = 0;
    for (int i = 0; i < 16; ++i)
        if (io.m_maxDistance[i] / radius >= 50) {
            EXPECT_FALSE(io.MoonShown(i)) << i;
            ++far;
        }
    EXPECT_GT(far, 0);
    // The dialog's moon is green.
    EXPECT_GT(CountColour(Pixels(io.m_memDC, 222, 165), 0x00FF00), 20);
}

TEST(OrbitWindows, TheMoonCirclesTheEarth)
{
    Host host;
    CMoonOrbitWnd moon(9, 2);
    ASSERT_TRUE(Make(moon, host, 160, 120));
    ASSERT_EQ(moon.MoonCount(), 1);
    const double radii = moon.m_maxDistance[0] / (GetPlanetRadius(2) / 149597870.66);
    EXPECT_NEAR(radii, 63, 3);  // geocentric, not heliocentric
}

TEST(OrbitWindows, IconsAndGlyphsStayInsideTheirStrips)
{
    ResolverScope resolver;
    OrbitIconStrip strip;
    ASSERT_TRUE(strip.Load("Media:Filters:Plan256.bmp"));
    EXPECT_EQ(strip.Index(-1, 0), -1);
    EXPECT_EQ(strip.Index(0, strip.Height()), -1);
    // Cell 5 (Jupiter) has pixels, its corners are transparent.
    EXPECT_EQ(strip.Index(2, 18 * 5 + 4), 255);
    EXPECT_NE(strip.Index(2 + 7, 18 * 5 + 4 + 6), 255);
    MemoryCanvas canvas(40, 40);
    CDC* dc = CDC::FromHandle(canvas.dc);
    // A cell beyond the strip's rows draws nothing and reads nothing outside it.
    DrawPlanetIcon(&strip, 40, 20, 20, dc);
    EXPECT_EQ(canvas.px(20, 20), RGB(255, 255, 255));
    DrawPlanetIcon(&strip, 5, 20, 20, dc);
    EXPECT_NE(canvas.px(20, 20), RGB(255, 255, 255));
    OrbitIconStrip glyphs;
    ASSERT_TRUE(glyphs.Load("Media:SkyObjct:Icons:Asteroid.bmp"));
    MemoryCanvas g(20, 20);
    DrawSmallBodyGlyph(&glyphs, 0, 10, 10, CDC::FromHandle(g.dc));
    EXPECT_EQ(g.px(10, 10), RGB(159, 255, 255));
    // A strip that did not load draws nothing, icon or glyph.
    OrbitIconStrip missing;
    EXPECT_FALSE(missing.Load("Media:Filters:NoSuch.bmp"));
    const std::vector<uint32_t> before = g.snapshot();
    DrawPlanetIcon(&missing, 1, 10, 10, CDC::FromHandle(g.dc));
    DrawSmallBodyGlyph(&missing, 0, 10, 10, CDC::FromHandle(g.dc));
    EXPECT_EQ(g.snapshot(), before);
}

// Files that are no 8-bit strip leave the strip empty, a strip that had loaded before
// too: nothing is drawn from it, and nothing from the strip it held.
TEST(OrbitWindows, AStripThatDidNotLoadIsEmptyAndDrawsNothing)
{
    static std::string folder;
    folder = MakeTestFolder("nx_orbitstrip_");
    ASSERT_FALSE(folder.empty());
    // A 2 x 2 bitmap of 24 bits a pixel, all black.
    std::vector<char> rgb(54 + 16, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            rgb[at + size_t(i)] = char(v >> (8 * i));
    };
    rgb[0] = 'B';
    rgb[1] = 'M';
    put32(2, uint32_t(rgb.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    rgb[26] = 1;
    rgb[28] = 24;
    std::ofstream(folder + "/rgb.bmp", std::ios::binary).write(rgb.data(), std::streamsize(rgb.size()));
    // The first 200 bytes of the planets' strip.
    {
        ResolverScope resolver;
        std::ifstream in(FW_ResolveMediaPath("Media:Filters:Plan256.bmp"), std::ios::binary);
        std::vector<char> head(200);
        ASSERT_TRUE(in.read(head.data(), std::streamsize(head.size())));
        std::ofstream(folder + "/cut.bmp", std::ios::binary).write(head.data(), std::streamsize(head.size()));
    }
    std::filesystem::create_directory(folder + "/folder.bmp");
    std::ofstream(folder + "/text.bmp") << "not a bitmap\n";
    const char* const files[] = {"none.bmp", "rgb.bmp", "cut.bmp", "folder.bmp", "text.bmp"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        OrbitIconStrip strip;
        {
            ResolverScope resolver;
            ASSERT_TRUE(strip.Load("Media:Filters:Plan256.bmp"));
        }
        FW_SetMediaResolver([](const char* virtualPath) {
            static std::string path;
            const std::string v = virtualPath;
            path = folder + "/" + v.substr(v.rfind(':') + 1);
            return path.c_str();
        });
        EXPECT_FALSE(strip.Load((std::string("Media:Test:") + file).c_str()));
        FW_SetMediaResolver(nullptr);
        EXPECT_EQ(strip.Width(), 0);
        EXPECT_EQ(strip.Height(), 0);
        EXPECT_EQ(strip.Index(2, 18 * 5 + 4 + 6), -1);
        MemoryCanvas canvas(40, 40);
        const std::vector<uint32_t> white = canvas.snapshot();
        DrawPlanetIcon(&strip, 5, 20, 20, CDC::FromHandle(canvas.dc));
        DrawSmallBodyGlyph(&strip, 0, 20, 20, CDC::FromHandle(canvas.dc));
        EXPECT_EQ(canvas.snapshot(), white);
    }
    std::filesystem::remove_all(folder);
}
