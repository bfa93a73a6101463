// The running program (offscreen, in the built data tree), the observer at Greenwich:
// Look at and Lock on a spacecraft at a high zoom (about six pixels an arc second) turn
// the view to the craft's apparent place, where the sky window draws it, in the middle
// of the window. The reference is worked out here: the craft where it was when its
// light left it (the spacecraft layer's ephemeris), seen from the observer, then ERFA's
// aberration of the observer's motion.
#include "document/command.h"
#include "document/docstate.h"
#include "framework/displaysettings.h"
#include "sky/sky.h"
#include "sky/spacecraft.h"
#include "tests/app/view_fixture.h"
#include "tests/sky/planets_view_fixture.h"
#include "tests/support/aim_from_greenwich.h"
#include "tests/support/gui_testing.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

class SpacecraftLookAt : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        const std::filesystem::path build(NX_BUILD_DIR);
        for (const char* f : {"CATALOGS/UO_Desc.dat", "CATALOGS/UOO_Desc.dat"})
            if (!std::filesystem::exists(build / f))
                GTEST_SKIP() << f << " has not been built";
        StartInBuiltDataTree("nx_craft_look_");
    }
};

}  // namespace

TEST_F(SpacecraftLookAt, TheCraftLookedAtStandsInTheMiddleAtItsApparentPlace)
{
    ASSERT_FALSE(HasFatalFailure());
    const int W = 640, H = 480;
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(W, H));
    NXPumpMessages(10);
    doc->m_display.m_naturalSkyColor = 0;
    // Voyager 2 on its way from Uranus to Neptune, as an icon.
    DisplaySettings s = doc->GetDisplaySettings();
    s.m_spacecraftOn = 1;
    s.m_selectedSpacecraft.SetCatalogueIndex(1);
    s.m_selectedSpacecraftIndex = 3;
    s.m_selectedSpacecraftMode = int16_t(SmallBodyDisplayMode::Icon);
    s.m_selectedSpacecraftLabel = 0;
    s.m_selectedSpacecraftOrbit = 0;
    s.m_selectedSpacecraftPath = 0;
    s.m_spacecraftPreciseOrbit = 0;
    ExecuteString(doc, viewtest::FilterStatement(doc->GetDisplaySettings(), s).c_str());
    ASSERT_EQ(std::memcmp(&doc->GetDisplaySettings(), &s, sizeof s), 0);

    const struct {
        const char* what;
        int day, hour;   // UT, 1989 August, Neptune above Greenwich's horizon
        bool lock;       // Lock on, else Look at
    } rows[] = {
        {"Look at, five days before Neptune", 20, 22, false},
        {"Lock on, five days before Neptune", 20, 22, true},
        {"Look at, a month before Neptune", 1, 23, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        int32_t day = 0;
        double fraction = 0;
        // The view first on Neptune, a little more than a minute of arc from the craft.
        ASSERT_TRUE(AimFromGreenwich(doc, 1989, 8, row.day, row.hour, 51.4769 * ERFA_DD2R, 8, 1000.0, day, fraction));
        doc->SetDirectionType(DirectionType::RelativeToSky);
        doc->Refresh(nullptr, 0, nullptr);
        doc->SetCenterOn(OBJ_SPACECRAFT, 1);
        if (row.lock)
            doc->SetDirectionType(DirectionType::Locked);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(10);

        const SkyViewState& v = doc->m_view;
        const double perArcsec = PixelsPerArcsec(v);
        ASSERT_GT(20 * perArcsec, 50.0) << "twenty arc seconds are many pixels";
        const SkyItem* drawn = DrawnItem(OBJ_SPACECRAFT, 1);
        ASSERT_NE(drawn, nullptr);
        EXPECT_LT(std::hypot(drawn->m_x - W / 2.0, drawn->m_y - H / 2.0) / perArcsec, 0.5)
            << "arc seconds from the middle of the window";

        // The craft's apparent place from the observer the view has.
        T_SpaceCraft* craft = GetSky() ? GetSky()->GetSpaceCraftLayer() : nullptr;
        ASSERT_NE(craft, nullptr);
        double o[6];
        std::memcpy(o, v.m_observerState, sizeof o);
        double p[3], pv[3], d[3], tau = 0;
        for (int it = 0; it < 6; ++it) {
            ASSERT_EQ(craft->IntegratePosition(1, v.m_jd, v.m_dayFraction - tau, p, pv, nullptr, nullptr), 1);
            for (int k = 0; k < 3; ++k)
                d[k] = p[k] - o[k];
            tau = eraPm(d) / ERFA_DC;
        }
        double natural[3], r, beta[3], seen[3];
        eraPn(d, &r, natural);
        for (int k = 0; k < 3; ++k)
            beta[k] = o[3 + k] / ERFA_DC;
        eraAb(natural, beta, eraPm(o), std::sqrt(1 - eraPdp(beta, beta)), seen);
        double axis[3] = {v.m_viewMatrix[2][0], v.m_viewMatrix[2][1], v.m_viewMatrix[2][2]};
        EXPECT_LT(eraSepp(axis, seen) / ERFA_DAS2R, 0.5) << "arc seconds from the view's axis to the apparent place";
        // Without aberration the craft would stand well away from the middle.
        EXPECT_GT(eraSepp(axis, natural) / ERFA_DAS2R, 5.0);
    }
}
