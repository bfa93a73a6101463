// The running program under the offscreen platform, turned by its own command language
// (a FILTER statement) to Voyager 2 five days before Neptune, compared with a small
// golden picture: the craft's icon, its label and its orbit about the Sun through it.
// Skipped when the data tree (spacecraft files, sprites) is not built.
#include "document/command.h"
#include "ephemeris/kosmil32.h"
#include "framework/calendar.h"
#include "framework/displaysettings.h"
#include "sky/sky.h"
#include "sky/spacecraft.h"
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

class SpacecraftPicture : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        const fs::path build(NX_BUILD_DIR);
        for (const char* f : {"CATALOGS/UO_Desc.dat", "CATALOGS/UOO_Desc.dat", "MEDIA/SKYOBJCT/ICONS/ASSPRITE.DAT"})
            if (!fs::exists(build / f))
                GTEST_SKIP() << f << " has not been built";
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree("nx_spacecraft_", d);
    }
};

TEST_F(SpacecraftPicture, Voyager2FiveDaysBeforeNeptune)
{
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    if (screenW != 800 || screenH != 800)
        GTEST_SKIP() << "the golden picture is of an 800 x 800 screen";
    int32_t day;
    double fraction;
    const double jd = DateToJulianDay(day, fraction, 1989, 8, 20, 0, 0, 0);

    DisplaySettings s = viewtest::EveryLayerOff(doc->GetDisplaySettings());
    s.m_magnitudeLinkedToZoom = 0;
    s.m_limitingMagnitude = 6.0f;
    s.m_spacecraftOn = 1;
    s.m_selectedSpacecraft.SetCatalogueIndex(1);  // Voyager 2
    s.m_selectedSpacecraftIndex = 3;              // Uranus to Neptune
    s.m_selectedSpacecraftMode = int16_t(SmallBodyDisplayMode::Icon);
    s.m_selectedSpacecraftLabel = 1;
    s.m_selectedSpacecraftOrbit = 1;
    s.m_selectedSpacecraftPath = 0;
    s.m_spacecraftPreciseOrbit = 0;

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
    ExecuteString(doc, FilterStatement(doc->GetDisplaySettings(), s).c_str());
    ASSERT_EQ(std::memcmp(&doc->GetDisplaySettings(), &s, sizeof s), 0);
    doc->Refresh(nullptr, 0, nullptr);
    NXPumpMessages(10);

    // The frame read the craft, under its name.
    T_Sky* sky = GetSky();
    ASSERT_NE(sky, nullptr);
    T_SpaceCraft* craft = sky->GetSpaceCraftLayer();
    ASSERT_NE(craft, nullptr);
    char name[100] = "";
    ASSERT_EQ(craft->GetCurrentName(name), 1);
    EXPECT_STREQ(name, "Voyager 2");

    // Looking from the Earth at Neptune (the planet itself is not drawn here): the craft
    // a little under 2 arcminutes away.
    double neptune[3], earth[3], p[3], v[3];
    PlanetEphemeris(day, fraction, 8, 2, neptune, v);
    PlanetEphemeris(day, fraction, 3, 2, earth, v);
    ASSERT_EQ(craft->IntegratePosition(1, day, fraction, p, v, nullptr, nullptr), 1);
    double a[3], b[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = neptune[k] - earth[k];
        b[k] = p[k] - earth[k];
    }
    const double na = std::hypot(a[0], a[1], a[2]), nb = std::hypot(b[0], b[1], b[2]);
    const double apart = std::acos((a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (na * nb));
    EXPECT_NEAR(apart * 180 / M_PI * 60, 1.66, 0.1) << "arcminutes";
    // The direction statement takes angles of the true equator of the date.
    double toDate[9], mid[3];
    reduction_matrix(0, 3, 2451545, 0.0, day, fraction, nullptr, nullptr, toDate, nullptr, nullptr, nullptr, nullptr);
    for (int k = 0; k < 3; ++k)
        mid[k] = toDate[3 * k] * a[0] + toDate[3 * k + 1] * a[1] + toDate[3 * k + 2] * a[2];
    double ra = std::atan2(mid[1], mid[0]);
    if (ra < 0.0)
        ra += 2.0 * M_PI;
    const double dec = std::atan2(mid[2], std::hypot(mid[0], mid[1]));
    const double zoom = 115.0;
    char direction[160], zoomText[64];
    std::snprintf(direction, sizeof direction, "SET DIRECTION RA_DEC %.8f %.8f;", ra, dec);
    std::snprintf(zoomText, sizeof zoomText, "SET ZOOM VALUE %.3f;", zoom);
    for (const char* statement :
         {"SET DIRECTION TYPE 1;", "SET DIRECTION CENTERON 0 -1;", (const char*)direction, (const char*)zoomText}) {
        SetAbsoluteMode(1);
        ExecuteString(doc, statement);
    }
    doc->Refresh(nullptr, 0, nullptr);
    NXPumpMessages(10);

    int w = 0, h = 0;
    const std::vector<DWORD> screen = NXGrabWindow(view->GetSkyWnd()->m_hWnd, &w, &h);
    ASSERT_EQ(w, screenW);
    const int cw = 320, ch = 320;
    const std::vector<DWORD> picture = Crop(screen, w, (w - cw) / 2, (h - ch) / 2, cw, ch);
    const std::string golden = std::string(NX_TEST_DATA) + "/../golden/voyager2_neptune_1989.png";
    const std::string actual = std::string(NX_BUILD_DIR) + "/tests/voyager2_neptune_1989_actual.png";
    std::string why;
    // The icon, the label and the orbit; at most 20 pixels may differ.
    EXPECT_TRUE(NXCompareWithGolden(picture, cw, ch, golden.c_str(), 24, 20.0 / (cw * ch), actual.c_str(), &why))
        << why;
}

}  // namespace
