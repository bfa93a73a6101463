// Where the spacecraft layer draws a user's spacecraft, against its apparent place worked
// out with ERFA: the craft's geometric heliocentric place (the layer's own ephemeris)
// taken back by the light time until it settles, seen from the Earth's centre, then
// ERFA's aberration of the Earth's barycentric velocity. Each view is centred on that
// reference place at a very high zoom (about 9 pixels per arc second), so the craft's
// pixel tells how far from it the layer draws the craft.
#include "sky/spacecraft.h"
#include "ephemeris/kosmil32.h"
#include "framework/codes.h"
#include "framework/fixedproj.h"
#include "framework/settingsblocks.h"
#include "sky/sky.h"
#include "planets_view_fixture.h"
#include "tests/support/apparent_place.h"
#include "tests/support/test_folder.h"
#include "tests/support/user_spacecraft.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

constexpr double kArcsec = ERFA_DAS2R;

using apparent::ObserverState;
using apparent::ViewScope;
using usercraft::Craft;

class SpacecraftAberration : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = MakeTestFolder("nx_craft_aberration_");
        ASSERT_FALSE(folder.empty());
        layer.Init(nullptr, nullptr, nullptr);
        std::memset(&block, 0, sizeof block);
        block.m_spacecraftOn = 1;
        block.m_selectedSpacecraftIndex = 0;
        block.m_selectedSpacecraftMode = 1;
    }
    void TearDown() override
    {
        layer.CloseUserFile();
        std::filesystem::remove_all(folder);
    }
    // The craft as the only record of the user's file, selected in the block; its id.
    int32_t Select(const Craft& c) { return usercraft::SelectOnly(layer, block, folder, c); }
    // The apparent direction (unit, J2000) of the craft from the observer.
    void Reference(int32_t id, int32_t jd, double fraction, const ObserverState& o, double out[3])
    {
        double d[3], v[3], cp[3], cv[3];
        ASSERT_TRUE(apparent::LightTimePlace(
            [&](double f, double p[3]) { return layer.IntegratePosition(id, jd, f, p, v, cp, cv); }, fraction, o, d));
        apparent::Aberrate(d, o, out);
    }

    std::string folder;
    T_SpaceCraft layer;
    SpacecraftBlock block;
};

}  // namespace

TEST_F(SpacecraftAberration, ACraftIsDrawnAtItsApparentPlace)
{
    const struct {
        Craft craft;
        double jd;   // TT
    } cases[] = {
        {{"Beyond Mars", 10, 1.8, 0.2, 0.05, 1.0, 0.5, 2.0}, 2451545.25},
        {{"Inside Venus", 10, 0.6, 0.05, 0.1, 4.0, 1.0, 0.3}, 2461000.75},
        {{"Far about the Sun", 10, 9.0, 0.1, 0.3, 2.5, 2.0, 4.0}, 2440000.5},
        // About the Earth, 1.5 million km out: light time 5 s, the aberration the Earth's.
        {{"About the Earth", 2, 0.01, 0.0, 0.4, 0.3, 0.0, 1.0}, 2455000.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.craft.name);
        const int32_t id = Select(c.craft);
        const int32_t jd = int32_t(std::floor(c.jd));
        const double fraction = c.jd - jd;
        const ObserverState o = apparent::EarthCentre(jd, fraction);
        double ref[3];
        Reference(id, jd, fraction, o, ref);
        SkyViewState view = ViewAt(jd, fraction, ref, 3e-4, 400, 400);
        std::memcpy(view.m_observerState, o.state, sizeof o.state);
        ViewScope scope(&view);
        SkyItemArray items;
        layer.ComputePositions(nullptr, &block.m_spacecraftOn, &items);
        ASSERT_EQ(items.size(), 1u);
        const SkyItem& item = items[0];
        ASSERT_EQ(item.m_type, OBJ_SPACECRAFT);
        const double off = std::hypot(item.m_x - 200.0, item.m_y - 200.0) / PixelsPerArcsec(view);
        EXPECT_LT(off, 0.5) << "arc seconds from the apparent place";
        // The place the item carries (its picks, trails, labels) is the drawn one.
        double lon = 0, lat = 0;
        eraC2s(ref, &lon, &lat);
        EXPECT_LT(eraSeps(eraAnp(lon), lat, item.m_lon, item.m_lat) / kArcsec, 0.5);
    }
}
