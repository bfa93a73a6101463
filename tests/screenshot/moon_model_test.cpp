// The running program on a virtual X server showing the Moon close up from its 3-D
// model: a settings file written through the command language (the view centred on the
// Moon from Greenwich on 2020 December 21, zoomed until its radius is some 650 px, beyond
// the level at which the globe gives way to the model, drawn as a globe with phases on
// against the night sky), the main window captured by window id, and the picture
// searched for the Moon's lit grey surface.
#include "framework/calendar.h"
#include "framework/displaysettings.h"
#include "tests/app/cmd_fixture.h"
#include "tests/screenshot/settings_statements.h"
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

constexpr double kPi = 3.14159265358979323846;

std::vector<uint8_t> MoonSettings(CmdDoc& fx)
{
    CNX3Doc& doc = fx.doc;
    int32_t day = 0, nowDay = 0;
    double fraction = 0, nowFraction = 0;
    DateToJulianDay(day, fraction, 2020, 12, 21, 17, 0, 0);
    doc.GetTimeValue(nowDay, nowFraction);
    char text[512];
    std::snprintf(text, sizeof text, "SET TIME VALUE %d %.12f;", int(day - nowDay), fraction - nowFraction);
    Run(doc, text);
    Run(doc, "SET POSITION OWNER 6 2;");
    std::snprintf(text, sizeof text, "SET POSITION VALUE 0.0 %.12f 0.0;", 51.4769 * kPi / 180);
    Run(doc, text);
    Run(doc, "SET DIRECTION CENTERON 6 9;");
    Run(doc, "SET ZOOM VALUE 130;");
    SetSettingsByte(doc, offsetof(DisplaySettings, m_naturalSkyColor), 0);
    SetSettingsByte(doc, offsetof(DisplaySettings, m_bodyDisplayMode) + 9, 3);
    SetSettingsByte(doc, offsetof(DisplaySettings, m_planetPhases), 1);
    fx.Idle();
    doc.Refresh(nullptr, 0, nullptr);
    return doc.SaveSettingsBytes();
}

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
    const fs::path dir = scratch.path;
    fs::create_directories(dir / "config");
    const fs::path settings = dir / "Moon.NX3";
    {
        CmdDoc fx;
        const std::vector<uint8_t> bytes = MoonSettings(fx);
        ASSERT_FALSE(bytes.empty());
        std::ofstream(settings, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Child server;
    const std::string number = StartServer(xvfb, server, dir / "xvfb.log");
    ASSERT_FALSE(number.empty()) << "Xvfb did not start: " << ReadText(dir / "xvfb.log");
    const std::string display = ":" + number;
    Child program;
    program.pid = Start({NX_PROGRAM, settings.string()},
                        {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME=" + (dir / "config").string()},
                        dir.string(), (dir / "program.log").string());
    ASSERT_GT(program.pid, 0);
    Display x(display);
    ASSERT_TRUE(x.Ok());

    // Wait until the window shows a large grey surface.
    Picture shot;
    xcb_window_t window = XCB_WINDOW_NONE;
    int grey = 0, total = 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline && !program.WaitFor(std::chrono::milliseconds(0))) {
        int w = 0, h = 0;
        window = x.MainWindow(&w, &h);
        if (window != XCB_WINDOW_NONE && w >= 640 && h >= 400) {
            shot = x.Capture(window, w, h);
            if (!shot.pixels.empty()) {
                grey = 0;
                total = shot.width * shot.height;
                for (uint32_t c : shot.pixels)
                    grey += MoonGrey(c);
                if (grey > total / 4)
                    break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (!shot.pixels.empty())
        WritePpm(shot, fs::path(NX_BUILD_DIR) / "tests" / "screenshot-moon-model.ppm");
    ASSERT_FALSE(program.exited) << "the program ended early:\n" << ReadText(dir / "program.log");
    ASSERT_FALSE(shot.pixels.empty()) << "no picture of the main window";
    // The lit part of the Moon, drawn by its model (a model that cannot be drawn leaves
    // the sky dark), covers a large part of the window.
    EXPECT_GT(grey, total / 4) << "grey pixels " << grey << " of " << total;
    x.Close(window);
    EXPECT_TRUE(program.WaitFor(std::chrono::seconds(10))) << "the program did not close";
}
