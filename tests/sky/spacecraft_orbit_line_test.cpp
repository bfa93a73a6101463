// A user's spacecraft with its orbit shown, at a very high zoom (about 4.6 pixels per arc
// second): the orbit line runs through the craft where the layer draws it, its apparent
// place. The reference place is worked out with ERFA: the craft's geometric heliocentric
// place (the layer's own ephemeris) taken back by the light time until it settles, seen
// from the Earth's centre, then ERFA's aberration of the Earth's barycentric velocity.
#include "sky/spacecraft.h"
#include "ephemeris/kosmil32.h"
#include "framework/codes.h"
#include "framework/fixedproj.h"
#include "framework/raster.h"
#include "framework/settingsblocks.h"
#include "globe/globe.h"
#include "sky/sky.h"
#include "sky/solarsystem.h"
#include "planets_view_fixture.h"
#include "tests/support/apparent_place.h"
#include "tests/support/orbit_line_pixels.h"
#include "tests/support/test_folder.h"
#include "tests/support/user_spacecraft.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>
#include <algorithm>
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

class SpacecraftOrbitLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = MakeTestFolder("nx_craft_orbit_line_");
        ASSERT_FALSE(folder.empty());
        layer.Init(&orbits, nullptr, nullptr);
        std::memset(&block, 0, sizeof block);
        block.m_spacecraftOn = 1;
        block.m_selectedSpacecraftIndex = 0;
        block.m_selectedSpacecraftMode = 1;
        block.m_selectedSpacecraftOrbit = 1;
    }
    void TearDown() override
    {
        layer.CloseUserFile();
        std::filesystem::remove_all(folder);
    }
    // The craft as the only record of the user's file, selected in the block; its id.
    int32_t Select(const Craft& c) { return usercraft::SelectOnly(layer, block, folder, c); }

    std::string folder;
    OrbitMap orbits;
    T_SpaceCraft layer;
    SpacecraftBlock block;
};

}  // namespace

// The orbit is drawn through the craft's apparent place: built where the craft was when
// its light left it, it would pass beside the craft by the aberration's part across the
// orbit's direction on the sky, several pixels at this zoom.
TEST_F(SpacecraftOrbitLine, TheOrbitLineRunsThroughTheCraftAtHighZoom)
{
    const struct {
        Craft craft;
        double jd;   // TT
    } cases[] = {
        {{"Beyond Mars", 10, 1.8, 0.2, 0.05, 1.0, 0.5, 2.0}, 2451545.25},
        {{"Inside Venus", 10, 0.6, 0.05, 0.1, 4.0, 1.0, 0.3}, 2461000.75},
        {{"Far about the Sun", 10, 9.0, 0.1, 0.3, 2.5, 2.0, 4.0}, 2440000.5},
        {{"About the Earth", 2, 0.01, 0.0, 0.4, 0.3, 0.0, 1.0}, 2455000.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.craft.name);
        const int32_t id = Select(c.craft);
        const int32_t jd = int32_t(std::floor(c.jd));
        const double fraction = c.jd - jd;

        // The observer: the Earth's centre, its heliocentric state for the layer, its
        // barycentric velocity (over the speed of light) for ERFA.
        const ObserverState o = apparent::EarthCentre(jd, fraction);
        double v[3], cp[3], cv[3], d[3];
        ASSERT_TRUE(apparent::LightTimePlace(
            [&](double f, double p[3]) { return layer.IntegratePosition(id, jd, f, p, v, cp, cv); }, fraction, o, d));
        double natural[3], ref[3];
        apparent::Aberrate(d, o, ref, natural);

        // How far beside the apparent place a line through the light-time place runs.
        double along[3], across[3], acrossUnit[3], shift[3], len;
        for (int k = 0; k < 3; ++k) {
            along[k] = v[k] - cv[k];
            shift[k] = ref[k] - natural[k];
        }
        eraPxp(ref, along, across);
        eraPn(across, &len, acrossUnit);
        const double beside = std::fabs(eraPdp(shift, acrossUnit)) / kArcsec;

        SkyViewState view = ViewAt(jd, fraction, ref, 3e-4, 400, 400);
        std::memcpy(view.m_observerState, o.state, sizeof o.state);
        ViewScope scope(&view);
        const double scale = PixelsPerArcsec(view);
        ASSERT_GT(beside * scale, 2.0) << "the aberration moves the craft off its orbit's line by pixels here";
        orbits.clear();
        RasterBuffer raster(400, 400, PixelFormat::Rgb565);
        const RasterInfo info = raster.Info();
        SkyItemArray items;
        layer.ComputePositions(&info, &block.m_spacecraftOn, &items);
        ASSERT_EQ(items.size(), 1u);
        const SkyItem& craft = items[0];
        ASSERT_LT(std::hypot(craft.m_x - 200.0, craft.m_y - 200.0) / scale, 0.5) << "the craft at its apparent place";
        ASSERT_EQ(orbits.size(), 1u);

        const auto [lit, nearest] = DrawOrbitLines(raster, info, orbits, craft.m_x, craft.m_y);
        ASSERT_GT(lit, 100) << "the orbit crosses the view";
        EXPECT_LT(nearest, 1.0) << "pixels from the craft to its orbit line (" << beside * scale
                                << " if the orbit were not moved with it)";
    }
}
