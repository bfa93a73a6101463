// The running program on a virtual X server showing the total solar eclipse of 2024
// April 8 from Dallas at 18:42 UT: a settings file written through the command language
// (the view centred on the Sun at a 3.7-degree field, the Sun and the Moon in display mode
// 3 with the phases on, as the eclipse finder's Apply sets them), the main window
// captured by window id, and the middle of the picture compared with its golden at half
// size: the Moon in front of the Sun no brighter than the sky (its night side takes the
// sky's colour), the corona around it fading into the sky with no square edge and no
// patch darker than the sky.
#include "framework/calendar.h"
#include "framework/displaysettings.h"
#include "tests/app/cmd_fixture.h"
#include "tests/screenshot/settings_session.h"
#include "tests/screenshot/xvfb_session.h"
#include "tests/support/time_statement.h"
#include "platform/winuser.h"
#include "tests/support/gui_testing.h"
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace nxshot;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180;

std::vector<uint8_t> EclipseSettings(CmdDoc& fx)
{
    CNX3Doc& doc = fx.doc;
    SetTimeByStatement(doc, 2024, 4, 8, 18, 42, 0);
    char text[512];
    Run(doc, "SET POSITION OWNER 6 2;");
    std::snprintf(text, sizeof text, "SET POSITION VALUE %.12f %.12f 0.0;", -96.797 * kDeg, 32.7767 * kDeg);
    Run(doc, text);
    Run(doc, "SET DIRECTION CENTERON 6 10;");
    Run(doc, "SET ZOOM VALUE 10;");
    SetSettingsByte(doc, offsetof(DisplaySettings, m_planetsOn), 1);
    SetSettingsByte(doc, offsetof(DisplaySettings, m_moonsOn), 1);
    SetSettingsByte(doc, offsetof(DisplaySettings, m_naturalSkyColor), 1);
    SetSettingsByte(doc, offsetof(DisplaySettings, m_bodyDisplayMode) + 9, 3);
    SetSettingsByte(doc, offsetof(DisplaySettings, m_bodyDisplayMode) + 10, 3);
    SetSettingsByte(doc, offsetof(DisplaySettings, m_planetPhases), 1);
    SetSettingsByte(doc, offsetof(DisplaySettings, m_moonPhases), 1);
    fx.Idle();
    doc.Refresh(nullptr, 0, nullptr);
    return doc.SaveSettingsBytes();
}

int Light(uint32_t c) { return int(c >> 16 & 255) + int(c >> 8 & 255) + int(c & 255); }

}  // namespace

TEST(Screenshot, TheEclipsedSunFromDallasShowsTheDarkMoonInItsCorona)
{
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    if (!fs::exists(fs::path(NX_BUILD_DIR) / "MEDIA" / "SKYOBJCT" / "IMAGES" / "SUN"))
        GTEST_SKIP() << "the data tree's Sun pictures have not been built";

    const ScratchDir scratch("nx-eclipse");
    std::vector<uint8_t> settings;
    {
        CmdDoc fx;
        settings = EclipseSettings(fx);
    }
    ASSERT_FALSE(settings.empty());
    ProgramSession session;
    const std::string why = session.Start(xvfb, scratch.path, "Eclipse.NX3", settings);
    ASSERT_TRUE(why.empty()) << why;

    // Wait until the middle of the window shows the corona: bright pixels around a dark
    // middle.
    xcb_window_t window;
    const Picture shot = session.CaptureUntil(
        [&](const Picture& p) {
            const int cx = p.width / 2, cy = p.height / 2;
            int bright = 0;
            for (int y = cy - 150; y < cy + 150; ++y)
                for (int x = cx - 150; x < cx + 150; ++x)
                    bright += Light(p.pixels[size_t(y) * p.width + x]) > 500;
            // (A window not drawn yet is bright all over, its middle too.)
            return bright > 500 && Light(p.pixels[size_t(cy) * p.width + cx]) < 500;
        },
        window);
    if (!shot.pixels.empty())
        WritePpm(shot, fs::path(NX_BUILD_DIR) / "tests" / "screenshot-eclipse.ppm");
    ASSERT_FALSE(session.program.exited) << "the program ended early:\n" << ReadText(session.dir / "program.log");
    ASSERT_FALSE(shot.pixels.empty()) << "no picture of the main window";
    session.x->Close(window);
    EXPECT_TRUE(session.program.WaitFor(std::chrono::seconds(60))) << "the program did not close";

    // The sky view's middle, where the Sun is centred; the window's sky starts below its
    // menu bar, so the middle of the whole window is near the Sun's centre.
    const int size = 400;
    const int x0 = shot.width / 2 - size / 2, y0 = shot.height / 2 - size / 2;
    ASSERT_GE(x0, 0);
    ASSERT_GE(y0, 0);
    // The Moon covers the Sun: its disc is no brighter than the sky beside the corona
    // (the sky's light lies in front of its night side), while the inner corona around
    // it is bright. A full Moon drawn unlit would be far brighter than that sky.
    auto meanLight = [&](int cx, int cy) {
        int sum = 0;
        for (int y = -10; y < 10; ++y)
            for (int x = -10; x < 10; ++x)
                sum += Light(shot.pixels[size_t(cy + y) * shot.width + cx + x]);
        return sum / 400;
    };
    const int cx = shot.width / 2, cy = shot.height / 2;
    const int moon = meanLight(cx, cy), sky = meanLight(x0 + 10, y0 + 10);
    int innerCorona = 0;
    for (int x = cx - 110; x < cx + 110; ++x)
        innerCorona = std::max(innerCorona, Light(shot.pixels[size_t(cy) * shot.width + x]));
    EXPECT_LE(moon, sky + 30) << "the Moon in front of the Sun is brighter than the sky";
    EXPECT_GT(innerCorona, moon + 300) << "no bright corona around the Moon";

    // The corona's picture brings no patch of its own: outside the Moon, where the
    // corona starts, nothing in the middle of the view is darker than the sky.
    // The Moon's reach from the middle: the farthest of the four ways to the bright corona
    // (the Moon stands a little off the Sun's centre).
    int moonRadius = 0;
    for (const auto& [sx, sy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
        int r = 0;
        while (r < size / 2 && Light(shot.pixels[size_t(cy + sy * r) * shot.width + cx + sx * r]) < sky + 150)
            ++r;
        ASSERT_LT(r, size / 2) << "no corona beside the Moon";
        moonRadius = std::max(moonRadius, r);
    }
    int darker = 0;
    for (int y = y0; y < y0 + size; ++y)
        for (int x = x0; x < x0 + size; ++x) {
            const int dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy > (moonRadius + 3) * (moonRadius + 3))
                darker += Light(shot.pixels[size_t(y) * shot.width + x]) < sky - 40;
        }
    EXPECT_EQ(0, darker) << "pixels around the Moon darker than the sky (a patch under the corona)";

    // The corona fades into the sky smoothly: along rays from its brightest point outwards
    // its light never comes back and falls by no more than a step of the 16-bit sky
    // surface at a time where it is faint, and it has reached the sky within three of the
    // Moon's radii, well inside its picture (which ends 3.5 solar radii from the middle).
    int worstRise = 0, worstStep = 0, farthest = 0;
    for (int k = 0; k < 16; ++k) {
        const double a = k * 2 * 3.14159265358979 / 16 + 0.1;
        std::vector<int> ray;
        for (int d = 0; d < size / 2; ++d)
            ray.push_back(Light(shot.pixels[size_t(cy - int(std::lround(d * std::sin(a)))) * shot.width + cx +
                                            int(std::lround(d * std::cos(a)))]) -
                          sky);
        const size_t peak = size_t(std::max_element(ray.begin(), ray.end()) - ray.begin());
        for (size_t d = peak + 1; d < ray.size(); ++d) {
            if (ray[d - 1] < 3 * 128) {
                worstRise = std::max(worstRise, ray[d] - ray[d - 1]);
                worstStep = std::max(worstStep, std::abs(ray[d] - ray[d - 1]));
            }
            if (ray[d] != 0)
                farthest = std::max(farthest, int(d));
        }
    }
    EXPECT_LE(worstRise, 24) << "the corona brightens outwards";
    EXPECT_LE(worstStep, 30) << "the corona's faint parts fall in steps";
    EXPECT_LT(farthest, moonRadius * 3) << "the corona reaches the edge of its picture";

    // Golden at half size (2 x 2 averages): 12 levels per channel and 0.5 % of the pixels.
    const int hs = size / 2;
    std::vector<DWORD> half(size_t(hs) * hs);
    for (int y = 0; y < hs; ++y)
        for (int x = 0; x < hs; ++x) {
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const uint32_t c = shot.pixels[size_t(y0 + 2 * y + dy) * shot.width + x0 + 2 * x + dx];
                    r += int(c >> 16 & 255), g += int(c >> 8 & 255), b += int(c & 255);
                }
            half[size_t(y) * hs + x] = DWORD((r / 4) << 16 | (g / 4) << 8 | (b / 4));
        }
    std::string whyNot;
    const std::string golden = std::string(NX_SOURCE_DIR) + "/tests/golden/eclipse_dallas_2024.png";
    const std::string actual = std::string(NX_BUILD_DIR) + "/tests/eclipse_dallas_2024_actual.png";
    EXPECT_TRUE(NXCompareWithGolden(half, hs, hs, golden.c_str(), 12, 0.005, actual.c_str(), &whyNot)) << whyNot;
}
