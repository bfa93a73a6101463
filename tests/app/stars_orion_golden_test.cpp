// The running program under the offscreen platform, turned by its own command language
// to Orion at a 37-degree field with the stars to magnitude 6, compared with a small
// golden picture. Only the stars are on, so that the picture shows the star layer and
// the sky behind it. Skipped when the data tree (star catalogue, sprites) is not built.
#include "document/command.h"
#include "framework/displaysettings.h"
#include "tests/support/gui_testing.h"
#include "view_fixture.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using viewtest::Crop;
using viewtest::FilterStatement;

namespace {

class OrionPicture : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        const fs::path build(NX_BUILD_DIR);
        if (!fs::exists(build / "CATALOGS" / "ST_RAM_3.DAT") ||
            !fs::exists(build / "MEDIA" / "SKYOBJCT" / "ICONS" / "STSPRITE.DAT"))
            GTEST_SKIP() << "the star catalogue or the sprites have not been built";
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree("nx_orion_", d);
    }
};

// The display settings of the picture: the stars alone, as magnitude sprites, to
// magnitude 6 (class 80), the limit not linked to the zoom.
DisplaySettings PictureSettings(DisplaySettings s)
{
    s = viewtest::EveryLayerOff(s);
    s.m_starsOn = 1;
    s.m_starCatalogue = 14;
    s.m_starDrawMode = 3;
    s.m_starBrightLimit = 0;
    s.m_starFaintLimit = 80;
    s.m_magnitudeLinkedToZoom = 0;
    s.m_limitingMagnitude = 6.0f;
    return s;
}

TEST_F(OrionPicture, OrionAtThirtySevenDegreesToMagnitudeSix)
{
    // The field of view is measured on the screen (from the centre to a corner), not on
    // the window: the sky window fills the screen of the offscreen platform (800 x 800).
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    if (screenW != 800 || screenH != 800)
        GTEST_SKIP() << "the golden picture is of an 800 x 800 screen, this one is " << screenW << " x " << screenH;
    // 1 January 2000, 0h, towards the middle of Orion (5h 35m, +3 degrees), zoom 1 = a
    // field of 37 degrees.
    FillScreenAndSetTime(2451544.5);
    char text[160];
    // A fixed direction among the stars (not held in the horizon), centred on no object,
    // north up (the roll measured from the equator: plane 1; the statement moves the
    // plane by its number).
    for (const char* statement : {"SET DIRECTION TYPE 1;", "SET DIRECTION CENTERON 0 -1;",
                                  "SET DIRECTION RA_DEC 1.4617 0.0524;", "SET ZOOM VALUE 1.0;"}) {
        SetAbsoluteMode(1);
        ExecuteString(doc, statement);
    }
    std::snprintf(text, sizeof text, "SET ROLLANGLE REFPLANE %d;", 1 - int(doc->m_rollRefPlane));
    ExecuteString(doc, text);
    DocumentState fresh;
    fresh.InitNewDocument();
    const DisplaySettings wanted = PictureSettings(fresh.m_display);
    ExecuteString(doc, FilterStatement(doc->GetDisplaySettings(), wanted).c_str());
    ASSERT_EQ(std::memcmp(&doc->GetDisplaySettings(), &wanted, sizeof wanted), 0);
    doc->Refresh(nullptr, 0, nullptr);
    NXPumpMessages(10);

    EXPECT_NEAR(double(doc->m_jd) + doc->m_dayFraction, 2451544.5, 1e-6);
    EXPECT_NEAR(doc->m_directionLon, 1.4617, 1e-9);
    EXPECT_NEAR(doc->m_directionLat, 0.0524, 1e-9);
    EXPECT_NEAR(doc->m_view.m_fieldOfView * 180.0 / M_PI, 37.0, 0.01);
    EXPECT_EQ(doc->m_rollRefPlane, 1);

    int w = 0, h = 0;
    const std::vector<DWORD> screen = NXGrabWindow(view->GetSkyWnd()->m_hWnd, &w, &h);
    ASSERT_EQ(w, screenW);
    ASSERT_EQ(h, screenH);
    // The heart of the constellation, 320 x 320 pixels at full size: Betelgeuse at the
    // top left, the belt and the sword in the middle, Rigel at the bottom right.
    const int sw = 320, sh = 320;
    const std::vector<DWORD> picture = Crop(screen, w, 230, 290, sw, sh);
    // Tolerance: 24 per channel (rounding of the 5-6-5 surface and of the sprite
    // colours), and at most 1 differing pixel: the stars light 202 pixels of the golden
    // in 107 stars, the bright ones 5 to 10 pixels each (Betelgeuse 9), so any star of
    // more than one pixel that is missing or moved fails the comparison.
    const std::string golden = std::string(NX_TEST_DATA) + "/../golden/orion_37.png";
    const std::string actual = std::string(NX_BUILD_DIR) + "/tests/orion_37_actual.png";
    std::string why;
    EXPECT_TRUE(NXCompareWithGolden(picture, sw, sh, golden.c_str(), 24, 0.005, actual.c_str(), &why)) << why;
}

}  // namespace
