// The running program under the offscreen platform, turned by its own command language
// to three sky pictures compared with small golden pictures: Orion with its figure
// lines, boundaries, names and picture; the Milky Way around Cygnus; the horizon
// grid with the ground filled, the compass points and the grid's numbers. Skipped when
// the data tree (star, constellation and Milky Way files) is not built.
#include "document/command.h"
#include "framework/codes.h"
#include "framework/displaysettings.h"
#include "sky/sky.h"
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

class FiguresPicture : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        const fs::path build(NX_BUILD_DIR);
        for (const char* f : {"CATALOGS/ST_RAM_3.DAT", "CATALOGS/CS_BOUN.DAT", "CATALOGS/CS_PAT.DAT",
                              "CATALOGS/CS_INFO.DAT", "CATALOGS/MILKYWAY.DAT", "CATALOGS/CONSTELL.DAT",
                              "MEDIA/SKYOBJCT/IMAGES/CONSTELL/CSL_059.pic", "MEDIA/SKYOBJCT/ICONS/STSPRITE.DAT"})
            if (!fs::exists(build / f))
                GTEST_SKIP() << f << " has not been built";
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree("nx_figures_", d);
    }

    // The screen of the offscreen platform (800 x 800) filled by the sky window, the
    // time 1 January 2000 0h, and the statements given (absolute values).
    bool Prepare(std::initializer_list<const char*> statements)
    {
        if (GetSystemMetrics(SM_CXSCREEN) != 800 || GetSystemMetrics(SM_CYSCREEN) != 800)
            return false;
        FillScreenAndSetTime(2451544.5);
        for (const char* statement : statements) {
            SetAbsoluteMode(1);
            ExecuteString(doc, statement);
        }
        return true;
    }

    void Show(const DisplaySettings& wanted)
    {
        ExecuteString(doc, FilterStatement(doc->GetDisplaySettings(), wanted).c_str());
        ASSERT_EQ(std::memcmp(&doc->GetDisplaySettings(), &wanted, sizeof wanted), 0);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(10);
    }

    // Compares the w x h part at (x, y) with golden/<name>.png: 24 per channel for the
    // 5-6-5 surface's rounding, and at most `share` of the pixels beyond it.
    void Compare(const char* name, int x, int y, int w, int h, double share)
    {
        int sw = 0, sh = 0;
        const std::vector<DWORD> screen = NXGrabWindow(view->GetSkyWnd()->m_hWnd, &sw, &sh);
        ASSERT_EQ(sw, 800);
        const std::vector<DWORD> picture = Crop(screen, sw, x, y, w, h);
        const std::string golden = std::string(NX_TEST_DATA) + "/../golden/" + name + ".png";
        const std::string actual = std::string(NX_BUILD_DIR) + "/tests/" + name + "_actual.png";
        std::string why;
        EXPECT_TRUE(NXCompareWithGolden(picture, w, h, golden.c_str(), 24, share, actual.c_str(), &why)) << why;
    }
};

// Everything off but what a picture shows.
DisplaySettings Nothing()
{
    DocumentState fresh;
    fresh.InitNewDocument();
    return viewtest::EveryLayerOff(fresh.m_display);
}

TEST_F(FiguresPicture, OrionWithLinesBoundariesNamesAndPicture)
{
    if (!Prepare({"SET DIRECTION TYPE 1;", "SET DIRECTION CENTERON 0 -1;", "SET DIRECTION RA_DEC 1.4617 0.0524;",
                  "SET ZOOM VALUE 1.0;"}))
        GTEST_SKIP() << "the golden pictures are of an 800 x 800 screen";
    DisplaySettings s = Nothing();
    s.m_starsOn = 1;
    s.m_starCatalogue = StarCatalogue::All;
    s.m_starDrawMode = StarDrawMode::MagnitudeSprites;
    s.m_starBrightLimit = 0;
    s.m_starFaintLimit = 70;
    s.m_magnitudeLinkedToZoom = 0;
    s.m_limitingMagnitude = 5.0f;
    s.m_constellationsOn = 1;
    for (int16_t& on : s.m_constellationOn)
        on = 1;
    s.m_constellationBoundaries = 1;
    s.m_constellationPatterns = 1;
    s.m_constellationImages = int16_t(ConstellationPictures::On);
    s.m_constellationNames = 11;  // the Latin names
    Show(s);
    const auto* layer = GetSky()->GetConstellationsLayer();
    EXPECT_GT(layer->m_lastCounts.lines, 10);
    EXPECT_GT(layer->m_lastCounts.boundaries, 20);
    EXPECT_GT(layer->m_lastCounts.names, 2);
    EXPECT_GT(layer->m_lastCounts.pictures, 0);
    Compare("figures_orion", 200, 200, 400, 400, 0.002);
}

TEST_F(FiguresPicture, OrionPictureOutlineInsteadOfItsPicture)
{
    if (!Prepare({"SET DIRECTION TYPE 1;", "SET DIRECTION CENTERON 0 -1;", "SET DIRECTION RA_DEC 1.4617 0.0524;",
                  "SET ZOOM VALUE 1.0;"}))
        GTEST_SKIP() << "the golden pictures are of an 800 x 800 screen";
    DisplaySettings s = Nothing();
    s.m_constellationsOn = 1;
    for (int16_t& on : s.m_constellationOn)
        on = 1;
    s.m_constellationImages = int16_t(ConstellationPictures::Off);  // the outlines
    Show(s);
    const auto* layer = GetSky()->GetConstellationsLayer();
    EXPECT_EQ(layer->m_lastCounts.pictures, 0);
    EXPECT_GT(layer->m_lastCounts.outlines, 0);
    Compare("figures_orion_outline", 200, 200, 400, 400, 0.002);
}

TEST_F(FiguresPicture, MilkyWayAroundCygnus)
{
    if (!Prepare({"SET DIRECTION TYPE 1;", "SET DIRECTION CENTERON 0 -1;", "SET DIRECTION RA_DEC 5.3930 0.7330;",
                  "SET ZOOM VALUE 0.5;"}))
        GTEST_SKIP() << "the golden pictures are of an 800 x 800 screen";
    DisplaySettings s = Nothing();
    s.m_milkyWayOn = 1;
    Show(s);
    Compare("figures_milkyway_cygnus", 200, 200, 400, 400, 0.002);
}

TEST_F(FiguresPicture, HorizonGridWithGroundCompassAndNumbers)
{
    if (!Prepare({"SET DIRECTION TYPE 0;", "SET DIRECTION CENTERON 0 -1;", "SET DIRECTION AZM_ALT 3.14159265 0.1745;",
                  "SET ZOOM VALUE 1.0;"}))
        GTEST_SKIP() << "the golden pictures are of an 800 x 800 screen";
    DisplaySettings s = Nothing();
    s.m_guidesOn = 1;
    s.m_localGuidesOn = 1;
    s.m_localGrid = 1;
    s.m_localNumbering = 1;
    s.m_localCompass = 1;
    s.m_horizonSetting = HorizonSetting::Shown + HorizonSetting::Opaque;
    Show(s);
    EXPECT_GT(GetSky()->GetMarkersLayer()->m_painter.m_gridSegments, 10);
    EXPECT_GT(GetSky()->GetMarkersLayer()->m_painter.m_textsDrawn, 2);
    Compare("figures_horizon_grid", 0, 200, 800, 600, 0.002);
}

}  // namespace
