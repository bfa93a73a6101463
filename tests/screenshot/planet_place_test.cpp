// The running program on a virtual X server with the view centred on Jupiter from Dallas
// on 2024 January 10 at 02:00 UT at a field of about 100 degrees, where the planet is
// small enough to be drawn as a magnitude sprite: nothing else is shown, the main window
// is captured, and the middle of the planet's drawn light must be the middle of the sky
// view, the place the view is centred on.
#include "document/defaultsettings.h"
#include "framework/calendar.h"
#include "framework/displaysettings.h"
#include "tests/app/cmd_fixture.h"
#include "tests/screenshot/settings_session.h"
#include "tests/screenshot/xvfb_session.h"
#include "tests/support/time_statement.h"
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace nxshot;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180;

std::vector<uint8_t> JupiterSettings(CmdDoc& fx)
{
    CNX3Doc& doc = fx.doc;
    const std::vector<uint8_t> defaults = BuiltInDefaultSettings();
    if (!doc.LoadSettingsBytes(defaults.data(), defaults.size(), "Default.NX3").Ok())
        return {};
    SetTimeByStatement(doc, 2024, 1, 10, 2, 0, 0);
    char text[512];
    Run(doc, "SET POSITION OWNER 6 2;");
    std::snprintf(text, sizeof text, "SET POSITION VALUE %.12f %.12f 0.0;", -96.797 * kDeg, 32.7767 * kDeg);
    Run(doc, text);
    Run(doc, "SET DIRECTION CENTERON 6 4;");
    Run(doc, "SET ZOOM VALUE 0.65;");
    // Jupiter alone: no stars, deep sky, figures, Milky Way, guides or labels.
    for (size_t offset : {offsetof(DisplaySettings, m_starsOn), offsetof(DisplaySettings, m_deepSkyOn),
                          offsetof(DisplaySettings, m_constellationsOn), offsetof(DisplaySettings, m_milkyWayOn),
                          offsetof(DisplaySettings, m_guidesOn), offsetof(DisplaySettings, m_moonsOn)})
        SetSettingsByte(doc, offset, 0);
    for (int body = 0; body <= 10; ++body) {
        SetSettingsByte(doc, offsetof(DisplaySettings, m_bodyLabel) + size_t(body), 0);
        if (body != 4)
            SetSettingsByte(doc, offsetof(DisplaySettings, m_bodyDisplayMode) + size_t(body), 0);
    }
    fx.Idle();
    doc.Refresh(nullptr, 0, nullptr);
    return doc.SaveSettingsBytes();
}

int Light(uint32_t c) { return int(c >> 16 & 255) + int(c >> 8 & 255) + int(c & 255); }

}  // namespace

TEST(Screenshot, JupiterAtAWideFieldIsDrawnWhereTheViewIsCentredOnIt)
{
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    if (!fs::exists(fs::path(NX_BUILD_DIR) / "MEDIA" / "SKYOBJCT" / "ICONS" / "PLSPRITE.DAT"))
        GTEST_SKIP() << "the data tree's sprites have not been built";

    const ScratchDir scratch("nx-jupiter-place");
    std::vector<uint8_t> settings;
    {
        CmdDoc fx;
        settings = JupiterSettings(fx);
    }
    ASSERT_FALSE(settings.empty());
    ProgramSession session;
    const std::string why = session.Start(xvfb, scratch.path, "JupiterWide.NX3", settings);
    ASSERT_TRUE(why.empty()) << why;

    // The sky view: the black rows between the menu bar and the status bar, at the right
    // edge of the window (the panels stand at the left).
    int cx = 0, cy = 0;
    double mx = 0, my = 0, weight = 0;
    xcb_window_t window;
    const Picture shot = session.CaptureSkyViewUntil(
        [&](const Picture& p, const SkyViewBand& band) {
            cx = band.cx;
            cy = band.cy;
            // The light around the middle: the planet's sprite.
            mx = my = weight = 0;
            for (int y = cy - 7; y <= cy + 7; ++y)
                for (int x2 = cx - 7; x2 <= cx + 7; ++x2) {
                    const int l = Light(p.pixels[size_t(y) * p.width + x2]);
                    mx += l * x2, my += l * y, weight += l;
                }
            return weight > 600;
        },
        window);
    ASSERT_FALSE(session.program.exited) << "the program ended early:\n" << ReadText(session.dir / "program.log");
    ASSERT_FALSE(shot.pixels.empty()) << "no picture of the main window";
    session.x->Close(window);
    EXPECT_TRUE(session.program.WaitFor(std::chrono::seconds(60))) << "the program did not close";
    ASSERT_GT(weight, 600) << "no planet in the middle of the view";

    // The sprite is drawn on the truncated screen point, which is the middle itself.
    EXPECT_NEAR(mx / weight, cx, 0.25) << "the planet's light is not centred across";
    EXPECT_NEAR(my / weight, cy, 0.25) << "the planet's light is not centred down";
}
