// The running program on a virtual X server showing the orbits of the inner planets: a
// settings file written through the command language (the observer 5 AU from the Sun
// high above the ecliptic, looking at the Sun, the orbits of Mercury, Venus, the Earth
// and Mars switched on), the main window captured by window id, and each orbit found
// in the picture as a ring of its own colour about the Sun at its own radius.
#include "framework/calendar.h"
#include "framework/displaysettings.h"
#include "sky/planets.h"
#include "tests/app/cmd_fixture.h"
#include "tests/screenshot/settings_statements.h"
#include "tests/screenshot/xvfb_session.h"
#include "tests/support/time_statement.h"
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace nxshot;

namespace {

constexpr double kPi = 3.14159265358979323846;

void Run(CNX3Doc& doc, const std::string& statement) { RunAbsolute(doc, statement); }

std::vector<uint8_t> OrbitSettings(CmdDoc& fx)
{
    CNX3Doc& doc = fx.doc;
    SetTimeByStatement(doc, 2021, 3, 20, 12, 0, 0);
    char text[512];
    // Heliocentric, 80 degrees above the ecliptic, 5 AU out, the Sun in the middle.
    Run(doc, "SET POSITION OWNER 6 10;");
    Run(doc, "SET POSITION TYPE 3;");
    std::snprintf(text, sizeof text, "SET POSITION VALUE 0.0 %.12f 5.0;", 80.0 * kPi / 180);
    Run(doc, text);
    Run(doc, "SET DIRECTION CENTERON 6 10;");
    Run(doc, "SET ZOOM VALUE 1.0;");
    SetSettingsByte(doc, offsetof(DisplaySettings, m_naturalSkyColor), 0);
    SetSettingsByte(doc, offsetof(DisplaySettings, m_planetsOn), 1);
    for (int b : {0, 1, 2, 3, 10}) {
        SetSettingsByte(doc, offsetof(DisplaySettings, m_bodyDisplayMode) + size_t(b), 2);
        SetSettingsByte(doc, offsetof(DisplaySettings, m_bodyMagnification) + 2 * size_t(b), 1);
    }
    for (int b = 0; b < 4; ++b)
        SetSettingsByte(doc, offsetof(DisplaySettings, m_bodyOrbit) + size_t(b), 1);
    fx.Idle();
    doc.Refresh(nullptr, 0, nullptr);
    return doc.SaveSettingsBytes();
}

// A depth-cued shade (a quarter to full) of an orbit's colour.
bool ShadeOf(uint32_t c, const BodyRgb& o)
{
    const int r = int(c >> 16) & 255, g = int(c >> 8) & 255, b = int(c) & 255;
    if (r + g + b < 40)
        return false;
    // The channels in the colour's proportions, 5-6-5 rounding allowed.
    const double f = double(r + g + b) / double(o.r + o.g + o.b);
    if (f < 0.2 || f > 1.1)
        return false;
    return std::abs(r - f * o.r) <= 12 && std::abs(g - f * o.g) <= 12 && std::abs(b - f * o.b) <= 12;
}

// For each direction about the centre, the distances at which a shade of the colour lies.
std::vector<double> RadiiOfColour(const Picture& shot, int cx, int cy, const BodyRgb& o)
{
    std::vector<double> radii;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (ShadeOf(shot.pixels[size_t(y) * shot.width + x], o))
                radii.push_back(std::hypot(x - cx, y - cy));
    std::sort(radii.begin(), radii.end());
    return radii;
}

}  // namespace

TEST(Screenshot, TheRunningProgramShowsTheInnerPlanetsOrbits)
{
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "no Xvfb on this machine";

    const ScratchDir scratch("nx-orbits");
    const fs::path dir = scratch.path;
    fs::create_directories(dir / "config");
    const fs::path settings = dir / "Orbits.NX3";
    {
        CmdDoc fx;
        const std::vector<uint8_t> bytes = OrbitSettings(fx);
        ASSERT_FALSE(bytes.empty());
        WriteBytes(settings, bytes);
    }
    Child server, program;
    const std::string display = StartProgramOnXvfb(xvfb, dir, settings, server, program);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << ReadText(dir / "xvfb.log");
    ASSERT_GT(program.pid, 0);
    Display x(display);
    ASSERT_TRUE(x.Ok());

    // Wait until the window shows the Earth's orbit.
    Picture shot;
    xcb_window_t window = XCB_WINDOW_NONE;
    const BodyRgb earth = BodyOrbitColour(2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline && !program.WaitFor(std::chrono::milliseconds(0))) {
        int w = 0, h = 0;
        window = x.MainWindow(&w, &h);
        if (window != XCB_WINDOW_NONE && w >= 640 && h >= 400) {
            shot = x.Capture(window, w, h);
            if (!shot.pixels.empty() && RadiiOfColour(shot, w / 2, h / 2, earth).size() > 300)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (!shot.pixels.empty())
        WritePpm(shot, fs::path(NX_BUILD_DIR) / "tests" / "screenshot-inner-orbits.ppm");
    ASSERT_FALSE(program.exited) << "the program ended early:\n" << ReadText(dir / "program.log");
    ASSERT_FALSE(shot.pixels.empty()) << "no picture of the main window";

    // The Sun, in the middle of the view: the centre of the Earth's nearly circular orbit.
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int col = 0; col < shot.width; ++col)
            if (ShadeOf(shot.pixels[size_t(y) * shot.width + col], earth))
                sx += col, sy += y, ++n;
    const int cx = n ? int(sx / n) : shot.width / 2, cy = n ? int(sy / n) : shot.height / 2;
    // Each orbit a ring of its colour, its median radius in the order and nearly the
    // ratios of the orbits' sizes (seen 10 degrees off the pole, from 5 AU).
    const double sizeAu[4] = {0.387, 0.723, 1.0, 1.524};
    double median[4] = {};
    for (int b = 0; b < 4; ++b) {
        const std::vector<double> radii = RadiiOfColour(shot, cx, cy, BodyOrbitColour(b));
        EXPECT_GT(radii.size(), size_t(60 + 100 * b)) << "orbit " << b;
        if (!radii.empty())
            median[b] = radii[radii.size() / 2];
    }
    ASSERT_GT(median[2], 20.0);
    for (int b = 0; b < 4; ++b)
        EXPECT_NEAR(sizeAu[b], median[b] / median[2], 0.12 * sizeAu[b]) << "orbit " << b;
    x.Close(window);
    EXPECT_TRUE(program.WaitFor(std::chrono::seconds(60))) << "the program did not close";
}
