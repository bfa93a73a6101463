// The running program on a virtual X server with a user star of magnitude 3.0 in the
// user catalogue (as Tools > Add User Object writes it) and the view centred on that star
// (its place turned to the equator of the date, as the view's direction angles are) at a
// field of about 7 by 3 degrees, with star labels shown for
// stars to magnitude 4: the main window is captured, and the star must show as a lit dot
// in the middle of the sky view with its name in the star labels' red beside it.
#include "document/defaultsettings.h"
#include "ephemeris/kosmil32.h"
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
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace nxshot;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The user star file: a 4-byte header and one 100-byte record, little-endian, as the
// user catalogue writes it: the name, id 1, luminosity class V, spectral class G2,
// magnitude 3.0, right ascension and declination (J2000, radians), 10 light years.
std::vector<uint8_t> UserStarFile(double ra, double dec)
{
    std::vector<uint8_t> f(104, 0);
    f[0] = 5;
    uint8_t* r = f.data() + 4;
    std::memcpy(r, "Userstar", 8);
    const int32_t ints[5] = {1, 2, 5, 52, 10};
    std::memcpy(r + 16, ints, sizeof ints);
    const double magnitude = 3.0, ones = 1.0, place[3] = {ra, dec, 10.0};
    std::memcpy(r + 36, &magnitude, 8);
    std::memcpy(r + 60, &ones, 8);
    std::memcpy(r + 68, &ones, 8);
    std::memcpy(r + 76, place, sizeof place);
    return f;
}

// Right ascension and declination of the star (J2000) turned to the equator of the date,
// the angles the view's direction is given in.
void OfDate(int32_t day, double fraction, double& ra, double& dec)
{
    double m[9];
    reduction_matrix(0, 3, 2451545, 0.0, day, fraction, nullptr, nullptr, m, nullptr, nullptr, nullptr, nullptr);
    const double v[3] = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
    const double w[3] = {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
                         m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
    ra = std::atan2(w[1], w[0]);
    dec = std::asin(w[2]);
}

std::vector<uint8_t> UserStarSettings(CmdDoc& fx, double ra, double dec)
{
    CNX3Doc& doc = fx.doc;
    const std::vector<uint8_t> defaults = BuiltInDefaultSettings();
    if (!doc.LoadSettingsBytes(defaults.data(), defaults.size(), "Default.NX3").Ok())
        return {};
    const auto [day, fraction] = SetTimeByStatement(doc, 2024, 1, 10, 4, 0, 0);
    char text[512];
    Run(doc, "SET POSITION OWNER 6 2;");
    std::snprintf(text, sizeof text, "SET POSITION VALUE %.12f %.12f 0.0;", -96.797 * kPi / 180, 32.7767 * kPi / 180);
    Run(doc, text);
    // Look at: the view turned to the star's place.
    OfDate(day, fraction, ra, dec);
    Run(doc, "SET DIRECTION TYPE 1;");
    Run(doc, "SET DIRECTION CENTERON 0 -1;");
    std::snprintf(text, sizeof text, "SET DIRECTION RA_DEC %.12f %.12f;", ra, dec);
    Run(doc, text);
    Run(doc, "SET ZOOM VALUE 9;");
    // Star labels for stars to magnitude 4; no figures or deep sky over the star.
    SetSettingsByte(doc, offsetof(DisplaySettings, m_starLabelLimit), 60);
    SetSettingsByte(doc, offsetof(DisplaySettings, m_constellationsOn), 0);
    SetSettingsByte(doc, offsetof(DisplaySettings, m_deepSkyOn), 0);
    SetSettingsByte(doc, offsetof(DisplaySettings, m_milkyWayOn), 0);
    fx.Idle();
    doc.Refresh(nullptr, 0, nullptr);
    return doc.SaveSettingsBytes();
}

int Light(uint32_t c) { return int(c >> 16 & 255) + int(c >> 8 & 255) + int(c & 255); }

}  // namespace

TEST(Screenshot, AUserStarIsDrawnAndLabelledWhereTheViewLooksAtIt)
{
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    if (!fs::exists(fs::path(NX_BUILD_DIR) / "MEDIA" / "SKYOBJCT" / "ICONS" / "STSPRITE.DAT"))
        GTEST_SKIP() << "the data tree's sprites have not been built";

    const ScratchDir scratch("nx-user-star");
    // Between Orion's belt and Monoceros, away from bright stars.
    const double ra = (6.0 + 10.0 / 60) * kPi / 12, dec = -3.0 * kPi / 180;
    const std::vector<uint8_t> file = UserStarFile(ra, dec);
    fs::create_directories(scratch.path / "work" / "User_Catalog");
    std::ofstream(scratch.path / "work" / "User_Catalog" / "user_Stars.ctl", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    std::vector<uint8_t> settings;
    {
        CmdDoc fx;
        settings = UserStarSettings(fx, ra, dec);
    }
    ASSERT_FALSE(settings.empty());
    ProgramSession session;
    const std::string why = session.Start(xvfb, scratch.path, "UserStar.NX3", settings,
                                          "WorkDir=" + (scratch.path / "work").string() + "\n");
    ASSERT_TRUE(why.empty()) << why;

    // The sky view: the black rows between the menu bar and the status bar, at the right
    // edge of the window; the star's light around its middle and red label pixels right
    // of it.
    int cx = 0, cy = 0, lit = 0, red = 0;
    xcb_window_t window;
    const Picture shot = session.CaptureSkyViewUntil(
        [&](const Picture& p, const SkyViewBand& band) {
            cx = band.cx;
            cy = band.cy;
            lit = red = 0;
            for (int y = cy - 3; y <= cy + 3; ++y)
                for (int x2 = cx - 3; x2 <= cx + 3; ++x2)
                    lit += Light(p.pixels[size_t(y) * p.width + x2]) > 150;
            for (int y = cy - 25; y <= cy + 25; ++y)
                for (int x2 = cx; x2 <= cx + 120; ++x2) {
                    const uint32_t c = p.pixels[size_t(y) * p.width + x2];
                    red += int(c >> 16 & 255) > 150 && int(c >> 8 & 255) < 60 && int(c & 255) < 60;
                }
            return lit > 0 && red > 10;
        },
        window);
    if (!shot.pixels.empty())
        WritePpm(shot, fs::path(NX_BUILD_DIR) / "tests" / "screenshot-user-star.ppm");
    ASSERT_FALSE(session.program.exited) << "the program ended early:\n" << ReadText(session.dir / "program.log");
    ASSERT_FALSE(shot.pixels.empty()) << "no picture of the main window";
    session.x->Close(window);
    EXPECT_TRUE(session.program.WaitFor(std::chrono::seconds(60))) << "the program did not close";
    EXPECT_GE(lit, 5) << "no star drawn in the middle of the view";
    EXPECT_GT(red, 10) << "no red star label beside it";
}
