// The Milky Way's smoothing style across fields of view and its region file.
#include "sky/milkyway_regions.h"
#include <gtest/gtest.h>

namespace {

TEST(MilkyWay, StyleFollowsTheFieldOfView)
{
    constexpr double kDeg = 3.14159265358979 / 180;
    struct Case { double fovDeg; bool paper; FigureStyle want; } cases[] = {
        {0.5, false, {40, 40, 30}},   // f = 1
        {40.0, false, {5, 5, 50}},    // f = 80
        {20.5, false, {22, 22, 40}},  // f = 41, t = 40/79
        {0.5, true, {320, 320, 30}},  // on paper
        {0.1, false, {40, 40, 30}},
        {170.0, false, {5, 5, 50}},
    };
    for (const Case& c : cases) {
        const FigureStyle s = MilkyWayStyle(c.fovDeg * kDeg, c.paper);
        EXPECT_EQ(s.a, c.want.a) << c.fovDeg;
        EXPECT_EQ(s.b, c.want.b) << c.fovDeg;
        EXPECT_EQ(s.c, c.want.c) << c.fovDeg;
    }
}

TEST(MilkyWay, RegionFileRefusesDamageAndAcceptsNoRegions)
{
    SkyFigureList regions;
    const uint8_t none[] = {0};
    EXPECT_TRUE(ReadMilkyWayFile(none, 1, regions, nullptr));
    EXPECT_TRUE(regions.empty());
    // One region whose offset points past the end, then before the item area.
    std::vector<uint8_t> bad(1 + kMilkyWayIndexEntryBytes, 0);
    bad[0] = 1;
    bad[1] = 1;
    bad[5] = 200;
    std::string why;
    EXPECT_FALSE(ReadMilkyWayFile(bad.data(), bad.size(), regions, &why));
    bad[5] = 3;
    EXPECT_FALSE(ReadMilkyWayFile(bad.data(), bad.size(), regions, &why));
    EXPECT_FALSE(ReadMilkyWayFile(bad.data(), 10, regions, &why));  // index cut short
}

}  // namespace
