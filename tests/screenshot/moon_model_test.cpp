// The running program on a virtual X server showing the Moon close up from its 3-D
// model: a settings file written through the command language (the view centred on the
// Moon from Greenwich on 2020 December 21, zoomed until its radius is some 650 px, beyond
// the level at which the globe gives way to the model, drawn as a globe with phases on
// against the night sky), the main window captured by window id, and the picture
// searched for the Moon's lit grey surface.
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

// The Moon's lit surface: grey, neither dark nor coloured.
bool MoonGrey(uint32_t c)
{
    const int r = int(c >> 16) & 255, g = int(c >> 8) & 255, b = int(c) & 255;
    return r > 60 && std::abs(r - g) < 40 && std::abs(g - b) < 40;
}

}  // namespace

TEST(Screenshot, TheRunningProgramShowsTheMoonCloseUpFromItsModel)
{
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    if (!fs::exists(fs::path(NX_BUILD_DIR) / "MEDIA" / "TEXTURE" / "Moon_4"))
        GTEST_SKIP() << "the data tree's models have not been built";

    const ScratchDir scratch("nx-moon");
    std::vector<uint8_t> settings;
    {
        CmdDoc fx;
        settings = GlobeViewSettings(fx, 9, 130);
    }
    ASSERT_FALSE(settings.empty());
    ProgramSession session;
    const std::string why = session.Start(xvfb, scratch.path, "Moon.NX3", settings);
    ASSERT_TRUE(why.empty()) << why;

    // Wait until the window shows a large grey surface.
    int grey = 0, total = 1;
    xcb_window_t window;
    const Picture shot = session.CaptureUntil(
        [&](const Picture& p) {
            grey = 0;
            total = p.width * p.height;
            for (uint32_t c : p.pixels)
                grey += MoonGrey(c);
            return grey > total / 4;
        },
        window);
    if (!shot.pixels.empty())
        WritePpm(shot, fs::path(NX_BUILD_DIR) / "tests" / "screenshot-moon-model.ppm");
    ASSERT_FALSE(session.program.exited) << "the program ended early:\n" << ReadText(session.dir / "program.log");
    ASSERT_FALSE(shot.pixels.empty()) << "no picture of the main window";
    // The lit part of the Moon, drawn by its model (a model that cannot be drawn leaves
    // the sky dark), covers a large part of the window.
    EXPECT_GT(grey, total / 4) << "grey pixels " << grey << " of " << total;
    session.x->Close(window);
    EXPECT_TRUE(session.program.WaitFor(std::chrono::seconds(60))) << "the program did not close";
}
