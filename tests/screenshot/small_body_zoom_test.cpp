// The running program on a virtual X server with the view locked on a small body at the
// high zooms at which it is drawn as its 3-D model: Ceres seen from Greenwich in image
// and area mode, a comet's nucleus in area mode and a spacecraft in model and image
// mode, each seen from a set distance. The main window is captured after its own paint
// and the middle of the sky view searched for the body's solid, textured grey surface
// (not only its label and its orbit line, which are thin and coloured, nor a flat disc).
#include "document/defaultsettings.h"
#include "document/settingsfile.h"
#include "framework/calendar.h"
#include "framework/codes.h"
#include "framework/constants.h"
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
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace nxshot;

namespace {

struct BodyCase {
    const char* name;
    int type;                   // OBJ_ASTEROID, OBJ_COMET or OBJ_SPACECRAFT
    int index;                  // catalogue index
    SmallBodyDisplayMode mode;
    int zoom;
    double fromKm;              // the observer this far from the body; 0: from Greenwich
    double radius;              // the body's drawn radius, pixels
};

// Ceres (catalogue index 0, some 9.4 px in radius at zoom 3000) from Greenwich on 2026
// December 17 at 0h UT; the comet at index 134
// on the same day and Voyager 1 (index 0, its first segment) on 1978 June 1, seen from
// distances at which their nucleus (0.5 km) and body (5 m) are some 10 px in
// radius at zoom 3000.
const BodyCase kCases[] = {
    {"CeresImage3000", OBJ_ASTEROID, 0, SmallBodyDisplayMode::Image, 3000, 0, 9.4},
    {"CeresImage9999", OBJ_ASTEROID, 0, SmallBodyDisplayMode::Image, 9999, 0, 31.3},
    {"CeresArea3000", OBJ_ASTEROID, 0, SmallBodyDisplayMode::Area, 3000, 0, 9.4},
    {"CeresArea9999", OBJ_ASTEROID, 0, SmallBodyDisplayMode::Area, 9999, 0, 31.3},
    {"CometArea3000", OBJ_COMET, 134, SmallBodyDisplayMode::Area, 3000, 255000, 10.0},
    {"CometArea9999", OBJ_COMET, 134, SmallBodyDisplayMode::Area, 9999, 255000, 33.3},
    {"SpacecraftModel3000", OBJ_SPACECRAFT, 0, SmallBodyDisplayMode::Area, 3000, 2550, 10.0},
    {"SpacecraftImage9999", OBJ_SPACECRAFT, 0, SmallBodyDisplayMode::Image, 9999, 2550, 33.3},
};

void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

std::vector<uint8_t> BodySettings(CmdDoc& fx, const BodyCase& c)
{
    CNX3Doc& doc = fx.doc;
    const std::vector<uint8_t> defaults = BuiltInDefaultSettings();
    if (!doc.LoadSettingsBytes(defaults.data(), defaults.size(), "Default.NX3").Ok())
        return {};
    if (c.type == OBJ_SPACECRAFT)
        SetTimeByStatement(doc, 1978, 6, 1, 0, 0, 0);
    else
        SetTimeByStatement(doc, 2026, 12, 17, 0, 0, 0);
    char text[512];
    Run(doc, "SET POSITION OWNER 6 2;");
    std::snprintf(text, sizeof text, "SET POSITION VALUE 0.0 %.12f 0.0;", 51.4769 * kPi / 180);
    Run(doc, text);
    std::snprintf(text, sizeof text, "SET ZOOM VALUE %d;", c.zoom);
    Run(doc, text);
    fx.Idle();
    doc.Refresh(nullptr, 0, nullptr);
    const std::vector<uint8_t> bytes = doc.SaveSettingsBytes();

    // The rest straight into the file: the body, how it is shown, where it is seen from.
    DisplaySettings d;
    SettingsFileBody b;
    if (DecodeSettingsFile(bytes.data(), bytes.size(), d, b) != SettingsReadResult::Ok)
        return {};
    // The body alone on a black sky (its label and orbit line kept).
    d.m_starsOn = d.m_deepSkyOn = d.m_constellationsOn = d.m_milkyWayOn = d.m_guidesOn = d.m_moonsOn = 0;
    d.m_naturalSkyColor = 0;
    d.m_asteroidsOn = d.m_cometsOn = d.m_spacecraftOn = 0;
    const auto mode = int16_t(c.mode);
    if (c.type == OBJ_ASTEROID) {
        d.m_asteroidsOn = 1;
        d.m_asteroidDisplayMode = mode;
        for (int16_t& group : d.m_asteroidGroups)
            group = 1;
        d.m_showSelectedAsteroid = 1;
        d.m_selectedAsteroid.SetCatalogueIndex(int16_t(c.index));
        d.m_selectedAsteroidMode = mode;
        d.m_selectedAsteroidLabel = 1;
        d.m_selectedAsteroidOrbit = 1;
    } else if (c.type == OBJ_COMET) {
        d.m_cometsOn = 1;
        d.m_cometDisplayMode = mode;
        d.m_cometKinds[0] = d.m_cometKinds[1] = d.m_cometKinds[2] = 0;
        d.m_showSelectedComet = 1;
        d.m_selectedComet.SetCatalogueIndex(int16_t(c.index));
        d.m_selectedCometMode = mode;
        d.m_selectedCometLabel = 0;  // its label stands over the nucleus
    } else {
        d.m_spacecraftOn = 1;
        d.m_selectedSpacecraft.SetCatalogueIndex(int16_t(c.index));
        d.m_selectedSpacecraftIndex = 0;
        d.m_selectedSpacecraftMode = mode;
        d.m_selectedSpacecraftLabel = 0;
        d.m_spacecraftPreciseOrbit = 0;
    }
    if (c.fromKm > 0) {
        // In the body's orbit frame, as the Location panel puts an observer in space.
        b.m_positionType = int16_t(PositionType::TrackBody);
        b.m_positionCoordSys = PositionCoordSys::OrbitFrame;
        b.m_ownerType = int16_t(c.type);
        b.m_ownerIndex = c.index;
        b.m_positionValue[0] = b.m_positionValue[1] = 0.0;
        b.m_positionValue[2] = c.fromKm / kAuKm;
    }
    // Locked on the body, as Find's "Lock on" leaves the view.
    b.m_centerOnType = int16_t(c.type);
    b.m_centerOnIndex = c.index;
    b.m_directionType = int16_t(DirectionType::Locked);
    b.m_timeActivity = 0;
    return EncodeSettingsFile(d, b);
}

// The body's surface: grey, neither dark nor coloured (the labels are coloured, the
// orbit line one pixel wide).
bool Surface(uint32_t c)
{
    const int r = int(c >> 16) & 255, g = int(c >> 8) & 255, b = int(c) & 255;
    return std::min({r, g, b}) >= 40 && std::max({r, g, b}) - std::min({r, g, b}) <= 50;
}

// The solid part of the surface near a point: pixels whose eight neighbours are surface
// too. How many, their middle, the farthest one from the point and their colours.
struct Solid {
    int count = 0;
    double mx = 0, my = 0, reach = 0;
    std::set<uint32_t> colours;
};

Solid SolidSurface(const Picture& p, int cx, int cy, int within)
{
    Solid s;
    auto at = [&](int x, int y) { return p.pixels[size_t(y) * p.width + x]; };
    for (int y = std::max(1, cy - within); y < std::min(p.height - 1, cy + within); ++y)
        for (int x = std::max(1, cx - within); x < std::min(p.width - 1, cx + within); ++x) {
            bool solid = true;
            for (int j = -1; j <= 1 && solid; ++j)
                for (int i = -1; i <= 1 && solid; ++i)
                    solid = Surface(at(x + i, y + j));
            if (!solid)
                continue;
            ++s.count;
            s.colours.insert(at(x, y));
            s.mx += x + 0.5;
            s.my += y + 0.5;
            s.reach = std::max(s.reach, std::hypot(x + 0.5 - cx, y + 0.5 - cy));
        }
    if (s.count) {
        s.mx /= s.count;
        s.my /= s.count;
    }
    return s;
}

class SmallBodyZoom : public testing::TestWithParam<BodyCase> {};

}  // namespace

TEST_P(SmallBodyZoom, TheLockedBodyIsDrawnAsItsModel)
{
    const BodyCase& c = GetParam();
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    if (!fs::exists(fs::path(NX_BUILD_DIR) / "MEDIA" / "TEXTURE" / "Astero_3"))
        GTEST_SKIP() << "the data tree's textures have not been built";

    const ScratchDir scratch(std::string("nx-smallbody-") + c.name);
    std::vector<uint8_t> settings;
    {
        CmdDoc fx;
        settings = BodySettings(fx, c);
    }
    ASSERT_FALSE(settings.empty());
    ProgramSession session;
    // On a 1920 x 1080 screen, the size the zooms above are measured on.
    const std::string why =
        session.Start(xvfb, scratch.path, std::string(c.name) + ".NX3", settings, std::string(), "1920x1080x24");
    ASSERT_TRUE(why.empty()) << why;

    // The sky view: the black rows between the menu bar and the status bar at the right
    // edge of the window; the body stands in its middle.
    // The solid part (the surface less its rim) of the irregular body, seen from any side.
    const double minimum = 0.15 * kPi * c.radius * c.radius;
    int cx = 0, cy = 0;
    Solid solid;
    xcb_window_t window;
    const Picture shot = session.CaptureSkyViewUntil(
        [&](const Picture& p, const SkyViewBand& band) {
            cx = band.cx;
            cy = band.cy;
            solid = SolidSurface(p, cx, cy, int(2 * c.radius) + 20);
            return solid.count >= minimum;
        },
        window);
    if (!shot.pixels.empty())
        WritePpm(shot, fs::path(NX_BUILD_DIR) / "tests" / (std::string("screenshot-smallbody-") + c.name + ".ppm"));
    ASSERT_FALSE(session.program.exited) << "the program ended early:\n" << ReadText(session.dir / "program.log");
    ASSERT_FALSE(shot.pixels.empty()) << "no picture of the main window";
    session.x->Close(window);
    EXPECT_TRUE(session.program.WaitFor(std::chrono::seconds(60))) << "the program did not close";

    // A solid body of about its radius in the middle of the view.
    EXPECT_GE(solid.count, minimum) << "no body drawn in the middle of the view";
    if (solid.count == 0)
        return;
    EXPECT_LE(solid.reach, c.radius + 3) << "the surface reaches beyond the body's radius";
    EXPECT_NEAR(solid.mx, cx, 0.25 * c.radius + 2);
    EXPECT_NEAR(solid.my, cy, 0.25 * c.radius + 2);
    // The model's textured surface, not a disc in one colour.
    EXPECT_GE(solid.colours.size(), 4u) << "a flat disc, not the model";
}

INSTANTIATE_TEST_SUITE_P(Screenshot, SmallBodyZoom, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

