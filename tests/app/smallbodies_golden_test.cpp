// The running program under the offscreen platform, turned by its own command language
// to two small bodies pictures, compared with small golden pictures: the asteroid belt
// around Jupiter's opposition of 26 September 2022 (asteroid icons alone), and Halley's
// comet with its tail on 10 March 1986 (comets alone, image mode). Skipped when the
// data tree (small-body catalogues, sprites) is not built.
#include "document/command.h"
#include "ephemeris/kosmil32.h"
#include "framework/displaysettings.h"
#include "sky/comets.h"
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

class SmallBodyPicture : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        const fs::path build(NX_BUILD_DIR);
        for (const char* f : {"CATALOGS/AST_SPH.DAT", "CATALOGS/COM_SPH.DAT", "INDEX/FCOMNAM.IDX",
                              "MEDIA/SKYOBJCT/ICONS/ASSPRITE.DAT"})
            if (!fs::exists(build / f))
                GTEST_SKIP() << f << " has not been built";
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree("nx_smallbodies_", d);
    }

    // Everything off but the small bodies the picture is about.
    static DisplaySettings Only(DisplaySettings s)
    {
        s = viewtest::EveryLayerOff(s);
        s.m_magnitudeLinkedToZoom = 0;
        s.m_limitingMagnitude = 6.0f;
        return s;
    }

    // Sets the time (Julian date, TT), a fixed direction (radians) and the zoom, applies
    // the settings and grabs the middle w x h of the 800 x 800 screen.
    bool Show(double jd, double ra, double dec, double zoom, const DisplaySettings& wanted, std::vector<DWORD>& out,
              int cw, int ch)
    {
        const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
        if (screenW != 800 || screenH != 800)
            return false;
        PanelLayoutState layout;
        frame->GetPanelManager()->GetLayoutState(layout);
        layout.m_alignment = 6;
        frame->GetPanelManager()->SetLayoutState(layout);
        view->SendMessage(WM_SIZE, 0, MAKELPARAM(screenW, screenH));
        NXPumpMessages(10);
        const double now = double(doc->m_jd) + doc->m_dayFraction;
        const double delta = jd - now, days = std::floor(delta);
        char text[160];
        std::snprintf(text, sizeof text, "SET TIME VALUE %.0f %.12f;", days, delta - days);
        ExecuteString(doc, text);
        std::snprintf(text, sizeof text, "SET DIRECTION RA_DEC %.6f %.6f;", ra, dec);
        char zoomText[64];
        std::snprintf(zoomText, sizeof zoomText, "SET ZOOM VALUE %.3f;", zoom);
        for (const char* statement : {"SET DIRECTION TYPE 1;", "SET DIRECTION CENTERON 0 -1;", (const char*)text,
                                      (const char*)zoomText}) {
            SetAbsoluteMode(1);
            ExecuteString(doc, statement);
        }
        std::snprintf(text, sizeof text, "SET ROLLANGLE REFPLANE %d;", 1 - int(doc->m_rollRefPlane));
        ExecuteString(doc, text);
        ExecuteString(doc, FilterStatement(doc->GetDisplaySettings(), wanted).c_str());
        EXPECT_EQ(std::memcmp(&doc->GetDisplaySettings(), &wanted, sizeof wanted), 0);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(10);
        EXPECT_NEAR(double(doc->m_jd) + doc->m_dayFraction, jd, 1e-6);
        int w = 0, h = 0;
        const std::vector<DWORD> screen = NXGrabWindow(view->GetSkyWnd()->m_hWnd, &w, &h);
        EXPECT_EQ(w, screenW);
        EXPECT_EQ(h, screenH);
        out = Crop(screen, w, (w - cw) / 2, (h - ch) / 2, cw, ch);
        return true;
    }

    static void Direction(const double v[3], double& ra, double& dec)
    {
        ra = std::atan2(v[1], v[0]);
        if (ra < 0.0)
            ra += 2.0 * M_PI;
        dec = std::atan2(v[2], std::hypot(v[0], v[1]));
    }
};

TEST_F(SmallBodyPicture, AsteroidBeltAroundJupitersOpposition2022)
{
    // 26 September 2022, 0h: towards Jupiter, opposite the Sun.
    const double jd = 2459848.5;
    double jupiter[3], earth[3], v[3];
    PlanetEphemeris(int32_t(jd), 0.5, 5, 2, jupiter, v);
    PlanetEphemeris(int32_t(jd), 0.5, 3, 2, earth, v);
    const double dir[3] = {jupiter[0] - earth[0], jupiter[1] - earth[1], jupiter[2] - earth[2]};
    double ra, dec;
    Direction(dir, ra, dec);
    DocumentState fresh;
    fresh.InitNewDocument();
    DisplaySettings s = Only(fresh.m_display);
    s.m_asteroidsOn = 1;
    s.m_asteroidDisplayMode = int16_t(SmallBodyDisplayMode::Icon);
    for (int16_t& g : s.m_asteroidGroups)
        g = 1;
    s.m_asteroidLabels = 0;
    s.m_asteroidDiameterRange[0] = 0.0f;
    s.m_asteroidDiameterRange[1] = 10000.0f;
    s.m_asteroidEccentricityRange[0] = 0.0f;
    s.m_asteroidEccentricityRange[1] = 1.0f;
    s.m_showSelectedAsteroid = 0;
    std::vector<DWORD> picture;
    const int cw = 400, ch = 400;
    if (!Show(jd, ra, dec, 1.0, s, picture, cw, ch))
        GTEST_SKIP() << "the golden picture is of an 800 x 800 screen";
    // Tolerance: 24 per channel (5-6-5 rounding) and 0.05% of the pixels (an icon a
    // pixel off); the belt lights a few thousand pixels.
    const std::string golden = std::string(NX_TEST_DATA) + "/../golden/asteroids_opposition_2022.png";
    const std::string actual = std::string(NX_BUILD_DIR) + "/tests/asteroids_opposition_2022_actual.png";
    std::string why;
    EXPECT_TRUE(NXCompareWithGolden(picture, cw, ch, golden.c_str(), 24, 0.0005, actual.c_str(), &why)) << why;
}

TEST_F(SmallBodyPicture, HalleyWithItsTailOnMarch10_1986)
{
    const double jd = 2446499.5;
    // Halley's 1986 element set, found the way the layer finds it.
    T_Comets comets;
    ASSERT_EQ(comets.LoadCatalogue(), 1);
    int16_t set = -1;
    for (const CometNameEntry& e : comets.NameEntries())
        if (std::strcmp(e.name, "1P/Halley") == 0)
            for (int k = e.first; k <= e.last; ++k)
                if (std::strcmp(comets.Designation(size_t(k)), "1986III") == 0)
                    set = int16_t(k);
    ASSERT_GE(set, 0);
    double p[3], v[3], earth[3];
    ASSERT_EQ(comets.IntegratePosition(set, int32_t(jd), 0.5, p, v), 1);
    PlanetEphemeris(int32_t(jd), 0.5, 3, 2, earth, v);
    const double dir[3] = {p[0] - earth[0], p[1] - earth[1], p[2] - earth[2]};
    double ra, dec;
    Direction(dir, ra, dec);
    DocumentState fresh;
    fresh.InitNewDocument();
    DisplaySettings s = Only(fresh.m_display);
    s.m_cometsOn = 1;
    s.m_cometDisplayMode = int16_t(SmallBodyDisplayMode::Image);
    s.m_cometLabels = 0;
    s.m_cometPerihelionRange[0] = 0.0f;
    s.m_cometPerihelionRange[1] = 100.0f;
    s.m_cometPeriodRange[0] = 0.0f;
    s.m_cometPeriodRange[1] = 1000.0f;
    s.m_cometKinds[0] = s.m_cometKinds[1] = s.m_cometKinds[2] = 1;
    s.m_showSelectedComet = 0;
    std::vector<DWORD> picture;
    const int cw = 240, ch = 240;
    if (!Show(jd, ra, dec, 4.0, s, picture, cw, ch))
        GTEST_SKIP() << "the golden picture is of an 800 x 800 screen";
    // The head and a tail of some fifty pixels; at most 20 pixels may differ.
    const std::string golden = std::string(NX_TEST_DATA) + "/../golden/halley_1986_03_10.png";
    const std::string actual = std::string(NX_BUILD_DIR) + "/tests/halley_1986_03_10_actual.png";
    std::string why;
    EXPECT_TRUE(NXCompareWithGolden(picture, cw, ch, golden.c_str(), 24, 20.0 / (cw * ch), actual.c_str(), &why))
        << why;
}

}  // namespace
