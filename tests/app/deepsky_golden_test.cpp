// The running program under the offscreen platform, turned by its own command language
// to Andromeda and Triangulum at a 20-degree field with the galaxies drawn as outlines
// and the other objects as symbols, and to the Orion Nebula at a 10-degree field with
// the nebulae drawn as pictures, and to M 42 at a 5-degree field drawn from its
// photograph; each compared with a small golden picture. Only the deep sky is on. Skipped when the data tree (deep-sky catalogue, sprites, pictures)
// is not built.
#include "document/command.h"
#include "framework/displaysettings.h"
#include "framework/settingsblocks.h"
#include "sky/nonstellars.h"
#include "tests/support/gui_testing.h"
#include "view_fixture.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class AndromedaPicture : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        const fs::path build(NX_BUILD_DIR);
        if (!fs::exists(build / "CATALOGS" / "non_st_float.sph") ||
            !fs::exists(build / "MEDIA" / "SKYOBJCT" / "ICONS" / "NSSPRITE.DAT") ||
            !fs::exists(build / "MEDIA" / "SKYOBJCT" / "IMAGES" / "NONSTELL" / "NGC1976.pic"))
            GTEST_SKIP() << "the deep-sky catalogue, the sprites or the pictures have not been built";
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree("nx_andromeda_", d);
    }

    // Turns the view (1 January 2000, 0h; a fixed direction among the stars, centred on no
    // object; north up: the roll measured from the equator, plane 1, moved by its number),
    // sets the display settings and compares the middle 600 x 600 pixels with the golden
    // picture `name`. Tolerance: 24 per channel (the 5-6-5 surface), at most 0.01 % of the
    // lit pixels (the edge of a shape a pixel off).
    void CompareView(double ra, double dec, double zoom, double fieldDeg,
                     const DisplaySettings& wanted, const char* name)
    {
        const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
        if (screenW != 800 || screenH != 800)
            GTEST_SKIP() << "the golden picture is of an 800 x 800 screen, this one is " << screenW << " x " << screenH;
        FillScreenAndSetTime(2451544.5);
        char direction[64], zoomText[64];
        std::snprintf(direction, sizeof direction, "SET DIRECTION RA_DEC %.4f %.4f;", ra, dec);
        std::snprintf(zoomText, sizeof zoomText, "SET ZOOM VALUE %.2f;", zoom);
        for (const char* statement : {"SET DIRECTION TYPE 1;", "SET DIRECTION CENTERON 0 -1;", (const char*)direction,
                                      (const char*)zoomText}) {
            SetAbsoluteMode(1);
            ExecuteString(doc, statement);
        }
        char text[64];
        std::snprintf(text, sizeof text, "SET ROLLANGLE REFPLANE %d;", 1 - int(doc->m_rollRefPlane));
        ExecuteString(doc, text);
        ExecuteString(doc, viewtest::FilterStatement(doc->GetDisplaySettings(), wanted).c_str());
        ASSERT_EQ(std::memcmp(&doc->GetDisplaySettings(), &wanted, sizeof wanted), 0);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(10);
        EXPECT_NEAR(doc->m_view.m_fieldOfView * 180.0 / M_PI, fieldDeg, 0.01);

        int w = 0, h = 0;
        const std::vector<DWORD> screen = NXGrabWindow(view->GetSkyWnd()->m_hWnd, &w, &h);
        ASSERT_EQ(w, screenW);
        ASSERT_EQ(h, screenH);
        const int sw = 600, sh = 600;
        const std::vector<DWORD> picture = viewtest::Crop(screen, w, 100, 100, sw, sh);
        const std::string golden = std::string(NX_TEST_DATA) + "/../golden/" + name + ".png";
        const std::string actual = std::string(NX_BUILD_DIR) + "/tests/" + name + "_actual.png";
        std::string why;
        EXPECT_TRUE(NXCompareWithGolden(picture, sw, sh, golden.c_str(), 24, 0.0001, actual.c_str(), &why)) << why;
    }
};

// The deep sky alone: galaxies as outlines, the rest as symbols, to magnitude 9 (code
// 110), without labels.
DisplaySettings PictureSettings(DisplaySettings s)
{
    s = viewtest::EveryLayerOff(s);
    s.m_deepSkyOn = 1;
    s.m_deepSkyLabels = 0;
    s.m_clusterOptions = kDsGroupShown | kDsGroupSymbol;
    s.m_galaxyOptions = kDsGroupShown | kDsGroupOutline;
    s.m_nebulaOptions = kDsGroupShown | kDsGroupSymbol;
    s.m_activeSourcesOn = 0;
    for (int16_t& c : s.m_deepSkyClassOn)
        c = 1;
    s.m_deepSkyMagnitudeRange[0] = 0;
    s.m_deepSkyMagnitudeRange[1] = 110;
    s.m_deepSkyLabelLimit = 0;
    s.m_deepSkyUndefinedMagnitude = 0;
    s.m_magnitudeLinkedToZoom = 0;
    return s;
}

TEST_F(AndromedaPicture, AndromedaAndTriangulumAtTwentyDegreesWithOutlines)
{
    // Between the two galaxies (1h 06m, +36 degrees); zoom 1.85 = a field of 20 degrees.
    // M 31 with M 32 and M 110 at the top right, M 33 at the bottom left.
    DocumentState fresh;
    fresh.InitNewDocument();
    CompareView(0.2880, 0.6283, 1.85, 20.0, PictureSettings(fresh.m_display), "andromeda_20");
}

TEST_F(AndromedaPicture, OrionNebulaAtTenDegreesWithItsPicture)
{
    // Half a degree north-east of M 42 (5h 37m, -4.9 degrees); zoom 3.7 = a field of 10
    // degrees. M 42 and M 43 from their own pictures, M 78 and the other bright nebulae
    // from theirs or their family's; clusters as symbols.
    DocumentState fresh;
    fresh.InitNewDocument();
    DisplaySettings s = PictureSettings(fresh.m_display);
    s.m_galaxyOptions = kDsGroupShown | kDsGroupSymbol;
    s.m_nebulaOptions = kDsGroupShown | kDsGroupPicture;
    s.m_limitingMagnitude = 12.0f;  // pictures of objects to magnitude 12
    CompareView(1.4717, -0.0855, 3.70, 10.0, s, "orion_nebula_10");
}

TEST_F(AndromedaPicture, OrionNebulaAtFiveDegreesFromItsPhotograph)
{
    // On M 42 (5h 35.3m, -5.39 degrees); zoom 7.4 = a field of 5 degrees. M 42 and M 43
    // from the photograph the build made their pictures from, M 42's major diameter
    // across; the Running Man nebula (NGC 1977) north of them.
    DocumentState fresh;
    fresh.InitNewDocument();
    DisplaySettings s = PictureSettings(fresh.m_display);
    s.m_clusterOptions = kDsGroupShown | kDsGroupPicture;
    s.m_nebulaOptions = kDsGroupShown | kDsGroupPicture;
    s.m_limitingMagnitude = 12.0f;
    CompareView(1.4630, -0.0941, 7.40, 5.0, s, "orion_nebula_5_photograph");
}

}  // namespace
