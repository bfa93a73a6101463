// The running program on a virtual X server showing the Moon close up with its grid and
// named surface features: a settings file written through the command language (the
// view centred on the Moon from Greenwich on 2020 December 21, zoomed until the Moon
// fills the window, the Moon drawn as a globe with its grid, numbers and the feature
// classes of craters and other features on), the main window captured by window id,
// and the picture searched for the grid's colour and the feature icons.
#include "framework/calendar.h"
#include "framework/displaysettings.h"
#include "tests/app/cmd_fixture.h"
#include "tests/screenshot/xvfb_session.h"
#include "tests/support/time_statement.h"
#include <gtest/gtest.h>

#include <xcb/xcb.h>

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

void Statement(CNX3Doc& doc, const std::string& statement)
{
    SetAbsoluteMode(1);
    ExecuteString(&doc, statement.c_str());
}

// One byte of the display settings through the FILTER statement, which adds.
void SettingsByte(CNX3Doc& doc, size_t offset, int value)
{
    const uint8_t* block = reinterpret_cast<const uint8_t*>(&doc.GetDisplaySettings());
    char text[64];
    std::snprintf(text, sizeof text, "FILTER\n%d %d\n;", int(offset), (value - int(block[offset])) & 0xFF);
    Statement(doc, text);
}

std::vector<uint8_t> MoonSettings(CmdDoc& fx)
{
    CNX3Doc& doc = fx.doc;
    SetTimeByStatement(doc, 2020, 12, 21, 17, 0, 0);
    char text[512];
    Statement(doc, "SET POSITION OWNER 6 2;");
    std::snprintf(text, sizeof text, "SET POSITION VALUE 0.0 %.12f 0.0;", 51.4769 * 3.14159265358979 / 180);
    Statement(doc, text);
    Statement(doc, "SET DIRECTION CENTERON 6 9;");
    Statement(doc, "SET ZOOM VALUE 140;");
    SettingsByte(doc, offsetof(DisplaySettings, m_naturalSkyColor), 0);
    SettingsByte(doc, offsetof(DisplaySettings, m_bodyDisplayMode) + 9, 3);
    SettingsByte(doc, offsetof(DisplaySettings, m_moonGuidesOn), 1);
    SettingsByte(doc, offsetof(DisplaySettings, m_moonGrid), 1);
    SettingsByte(doc, offsetof(DisplaySettings, m_moonNumbering), 1);
    SettingsByte(doc, offsetof(DisplaySettings, m_moonFeatures), 1);
    SettingsByte(doc, offsetof(DisplaySettings, m_bodyFeatures) + 9, 4 | 8);  // craters, other features
    fx.Idle();
    doc.Refresh(nullptr, 0, nullptr);
    return doc.SaveSettingsBytes();
}

bool Near(uint32_t c, int r, int g, int b)
{
    return std::abs(int(c >> 16 & 255) - r) <= 8 && std::abs(int(c >> 8 & 255) - g) <= 8 && std::abs(int(c & 255) - b) <= 8;
}

}  // namespace

TEST(Screenshot, TheRunningProgramShowsTheMoonCloseUpWithGridAndFeatures)
{
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    if (!fs::exists(fs::path(NX_BUILD_DIR) / "MEDIA" / "TEXTURE" / "Moon_g1"))
        GTEST_SKIP() << "the data tree's surface features have not been built";

    const ScratchDir scratch("nx-moonfeatures");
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

    // Wait until the window shows the grid and the crater rings.
    Picture shot;
    xcb_window_t window = XCB_WINDOW_NONE;
    int grid = 0, craters = 0, others = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline && !program.WaitFor(std::chrono::milliseconds(0))) {
        int w = 0, h = 0;
        window = x.MainWindow(&w, &h);
        if (window != XCB_WINDOW_NONE && w >= 640 && h >= 400) {
            shot = x.Capture(window, w, h);
            grid = craters = others = 0;
            for (const uint32_t c : shot.pixels) {
                grid += Near(c, 99, 99, 255);       // the Moon's grid, 0x631F
                craters += Near(c, 255, 150, 60);   // crater rings and their names
                others += Near(c, 90, 220, 255);    // diamonds of the other features
            }
            if (grid > 300 && craters > 200 && others > 30)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (!shot.pixels.empty())
        WritePpm(shot, fs::path(NX_BUILD_DIR) / "tests" / "screenshot-moon-features.ppm");
    ASSERT_FALSE(program.exited) << "the program ended early:\n" << ReadText(dir / "program.log");
    ASSERT_FALSE(shot.pixels.empty()) << "no picture of the main window";
    EXPECT_GT(grid, 300);
    EXPECT_GT(craters, 200);
    EXPECT_GT(others, 30);
    x.Close(window);
    EXPECT_TRUE(program.WaitFor(std::chrono::seconds(60))) << "the program did not close";
}
