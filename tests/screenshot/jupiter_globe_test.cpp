// The running program on a virtual X server showing Jupiter close up as a textured globe:
// the view centred on Jupiter from Greenwich on 2020 December 21, zoomed until the planet
// is some 100 px in radius, drawn as a globe against the night sky, the main window
// captured and the disc's colours compared with the data package's map (pale zones and
// tan belts) rather than the procedural stand-in's orange bands.
#include "tests/app/cmd_fixture.h"
#include "tests/screenshot/settings_session.h"
#include "tests/screenshot/xvfb_session.h"
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace nxshot;

TEST(Screenshot, TheRunningProgramShowsJupiterFromItsMap)
{
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    if (!fs::exists(fs::path(NX_BUILD_DIR) / "MEDIA" / "TEXTURE" / "Jupite_3"))
        GTEST_SKIP() << "the data tree's textures have not been built";

    const ScratchDir scratch("nx-jupiter");
    std::vector<uint8_t> settings;
    {
        CmdDoc fx;
        settings = GlobeViewSettings(fx, 4, 1200);
    }
    ASSERT_FALSE(settings.empty());
    ProgramSession session;
    const std::string why = session.Start(xvfb, scratch.path, "Jupiter.NX3", settings);
    ASSERT_TRUE(why.empty()) << why;

    // The lit disc: bright warm pixels (more red than blue: not the grey ring lines of
    // Saturn just behind, nor the stars) below the menu bar and above the status bar; its
    // rows are those with 20 of them or more. Count how many are pale (green close to red,
    // as the map's zones and belts are) and how many orange.
    int lit = 0, pale = 0, y0 = 0, y1 = -1;
    xcb_window_t window;
    const Picture shot = session.CaptureUntil(
        [&](const Picture& p) {
            lit = pale = 0, y0 = p.height, y1 = -1;
            for (int y = 30; y < p.height - 30; ++y) {
                int row = 0;
                for (int x = 0; x < p.width; ++x) {
                    const uint32_t c = p.pixels[size_t(y) * p.width + x];
                    const int r = int(c >> 16) & 255, g = int(c >> 8) & 255, b = int(c) & 255;
                    if (r < 90 || r < b + 12)
                        continue;
                    ++row;
                    pale += g * 100 >= r * 80;
                }
                lit += row;
                if (row >= 20)
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
            return lit > 5000;
        },
        window);
    if (!shot.pixels.empty())
        WritePpm(shot, fs::path(NX_BUILD_DIR) / "tests" / "screenshot-jupiter.ppm");
    ASSERT_FALSE(session.program.exited) << "the program ended early:\n" << ReadText(session.dir / "program.log");
    ASSERT_FALSE(shot.pixels.empty()) << "no picture of the main window";
    EXPECT_GT(lit, 5000);
    EXPECT_NEAR((y1 - y0 + 1) / 2.0, 100, 50) << "globe rows " << y0 << ".." << y1;
    // The map's disc is mostly pale; the stand-in's is orange throughout.
    EXPECT_GT(pale * 100, lit * 60) << pale << " pale of " << lit;
    session.x->Close(window);
    EXPECT_TRUE(session.program.WaitFor(std::chrono::seconds(60))) << "the program did not close";
}
