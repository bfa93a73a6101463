// The running program on a virtual X server showing Saturn as a textured globe: a
// settings file written through the command language (the view centred on Saturn from
// Greenwich on 2020 December 21, zoomed until the planet's radius is about 100 px, the
// planet drawn as a globe with phases on against the night sky), the main window
// captured by window id, and the picture searched for the globe and its rings.
#include "framework/calendar.h"
#include "framework/displaysettings.h"
#include "tests/app/cmd_fixture.h"
#include "tests/screenshot/settings_session.h"
#include "tests/screenshot/xvfb_session.h"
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

#include <sys/wait.h>

namespace fs = std::filesystem;
using namespace nxshot;

namespace {

// The lit cream of the globe's map; the rings, lit at a slant through their thin
// profile, stay darker.
bool GlobeCream(uint32_t c)
{
    const int r = int(c >> 16) & 255, g = int(c >> 8) & 255, b = int(c) & 255;
    return r > 170 && r >= g && g > b + 10;
}

}  // namespace

TEST(Screenshot, TheRunningProgramShowsSaturnAsATexturedGlobe)
{
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    if (!fs::exists(fs::path(NX_BUILD_DIR) / "MEDIA" / "TEXTURE"))
        GTEST_SKIP() << "the data tree's textures have not been built";

    const ScratchDir scratch("nx-saturn");
    std::vector<uint8_t> settings;
    {
        CmdDoc fx;
        settings = GlobeViewSettings(fx, 5, 2300);
    }
    ASSERT_FALSE(settings.empty());
    ProgramSession session;
    const std::string why = session.Start(xvfb, scratch.path, "Saturn.NX3", settings);
    ASSERT_TRUE(why.empty()) << why;

    // Wait until the window shows a cream globe; find its extent.
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1, cream = 0;
    xcb_window_t window;
    const Picture shot = session.CaptureUntil(
        [&](const Picture& p) {
            x0 = p.width, x1 = -1, y0 = p.height, y1 = -1, cream = 0;
            for (int y = 0; y < p.height; ++y)
                for (int col = 0; col < p.width; ++col)
                    if (GlobeCream(p.pixels[size_t(y) * p.width + col])) {
                        ++cream;
                        x0 = std::min(x0, col), x1 = std::max(x1, col);
                        y0 = std::min(y0, y), y1 = std::max(y1, y);
                    }
            return cream > 5000;
        },
        window);
    if (!shot.pixels.empty())
        WritePpm(shot, fs::path(NX_BUILD_DIR) / "tests" / "screenshot-saturn.ppm");
    ASSERT_FALSE(session.program.exited) << "the program ended early:\n" << ReadText(session.dir / "program.log");
    ASSERT_FALSE(shot.pixels.empty()) << "no picture of the main window";
    // The globe: some 100 px in radius (its height, the rings crossing it aside).
    const double r = (y1 - y0 + 1) / 2.0 / (1 - 0.098);
    EXPECT_GT(cream, 5000);
    EXPECT_NEAR(100, r, 30) << "globe rows " << y0 << ".." << y1;
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // The rings beside the globe: lit grey pixels 1.75 radii out on either side near the
    // centre line, where a flat disc would leave the night sky.
    int sides = 0;
    for (int side : {-1, 1}) {
        int best = 0;
        for (int dy = -int(r / 3); dy <= int(r / 3); ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const int px = cx + side * int(1.75 * r) + dx, py = cy + dy;
                if (px >= 0 && px < shot.width && py >= 0 && py < shot.height) {
                    const uint32_t c = shot.pixels[size_t(py) * shot.width + px];
                    best = std::max(best, int(c >> 16 & 255) + int(c >> 8 & 255) + int(c & 255));
                }
            }
        sides += best > 200;
    }
    EXPECT_EQ(2, sides);
    session.x->Close(window);
    EXPECT_TRUE(session.program.WaitFor(std::chrono::seconds(60))) << "the program did not close";
}
