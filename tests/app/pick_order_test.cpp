// A click on the sky away from every body lists the stars under it first and then the
// deep-sky objects, with the catalogues of the data tree: the Orion Nebula's centre,
// where both catalogues answer.
#include "sky/nonstellars.h"
#include "sky/sky.h"
#include "document/skyscene.h"
#include "framework/codes.h"
#include "framework/fixedproj.h"
#include "framework/vecmath.h"
#include "view_fixture.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {
class PickOrder : public viewtest::DataTreeFixture {};
}  // namespace

TEST_F(PickOrder, StarsComeBeforeTheDeepSkyObjectsUnderTheSamePoint)
{
    StartInBuiltDataTree("nx_pickorder_");
    if (IsSkipped() || HasFatalFailure())
        return;
    T_Sky* sky = GetSky();
    ASSERT_NE(sky, nullptr);
    // The view aimed at M 42 (right ascension 5 h 35 min 17 s, declination -5 degrees 23
    // minutes) and drawn once.
    constexpr double kDeg = 3.14159265358979323846 / 180;
    const double ra = 83.822 * kDeg, dec = -5.391 * kDeg;
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(800, 600));
    // Stars and every deep-sky object shown.
    DisplaySettings& shown = doc->GetDisplaySettings();
    shown.m_starsOn = 1;
    shown.m_deepSkyOn = 1;
    for (int16_t& group : shown.m_deepSkyGroupStyle)
        group = kDsGroupShown | kDsGroupSymbol;
    for (int16_t& c : shown.m_deepSkyClassOn)
        c = 1;
    shown.m_deepSkyMagnitudeRange[0] = 0;
    shown.m_deepSkyMagnitudeRange[1] = 254;
    doc->SetCenterOn(0, -1);
    doc->SetDirectionRaDec(ra, dec);
    doc->Refresh(nullptr, 0, nullptr);
    NXPumpMessages(20);
    const SkyViewState& v = doc->m_view;
    Vector3 u{std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
    ProjPointD at{0, 0};
    ASSERT_TRUE(ProjectDirection(u, Matrix3FromArray(&v.m_viewMatrix[0][0]), v, at)) << "M 42 is not in view";
    // No body drawn by the frame lies under the point.
    const_cast<SkyItemArray&>(view->GetHitList()).clear();
    std::vector<SkyPick> picks;
    sky->PickObjects(POINT{LONG(std::lround(at.x)), LONG(std::lround(at.y))}, picks, &doc->m_view);
    std::string names;
    int stars = 0, deepSky = 0;
    size_t lastStar = 0, firstDeepSky = picks.size();
    for (size_t i = 0; i < picks.size(); ++i) {
        names += picks[i].m_name + "; ";
        if (picks[i].m_type == OBJ_STAR) {
            ++stars;
            lastStar = i;
        } else if (picks[i].m_type == OBJ_DEEPSKY) {
            ++deepSky;
            firstDeepSky = std::min(firstDeepSky, i);
        }
    }
    SCOPED_TRACE("picked: " + names);
    ASSERT_GT(stars, 0);
    ASSERT_GT(deepSky, 0);
    EXPECT_EQ(size_t(stars + deepSky), picks.size());
    EXPECT_LT(lastStar, firstDeepSky) << "a deep-sky object is listed before a star";
}
