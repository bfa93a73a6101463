// The guides' steps across fields of view, their coordinate texts and the horizon's dip.
#include "sky/guides_draw.h"
#include "framework/constants.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

constexpr double kDeg = kDegToRad;

TEST(Guides, StepsFollowTheFieldOfView)
{
    struct Case { double fovDeg; int grid, line; bool fine; } cases[] = {
        {90, 30, 4, false}, {91, 45, 4, false}, {9, 3, 1, false}, {9.9, 3, 1, false}, {10, 5, 1, false},
        {31, 15, 2, false}, {1, 1, 1, true},    {0.5, 1, 1, true},  {2, 1, 1, false},  {60, 15, 3, false},
    };
    for (const Case& c : cases) {
        const GuideSteps s = GuideStepsFor(c.fovDeg * kDeg);
        EXPECT_EQ(s.gridStep, c.grid) << c.fovDeg;
        EXPECT_EQ(s.lineStep, c.line) << c.fovDeg;
        EXPECT_EQ(s.fine, c.fine) << c.fovDeg;
    }
}

TEST(Guides, CoordinateTexts)
{
    EXPECT_EQ(FormatGuideCoordinate(-0.000001, false)[0], ' ');
    EXPECT_EQ(FormatGuideCoordinate(-10.5, false), "- 10\xB0" "30");  // whole minutes: cut after 7 characters
    EXPECT_EQ(FormatGuideCoordinate(12.2541666, false), "  12\xB0" "15'15\"");
    EXPECT_EQ(FormatGuideCoordinate(90, true), " 6h 0m");
    EXPECT_EQ(FormatGuideCoordinate(187.5, true), "12h30m");
}

TEST(Guides, HorizonDipsAboveTheSurface)
{
    EXPECT_NEAR(HorizonDipDegrees(1737, 0), 0.0, 1e-9);
    EXPECT_NEAR(HorizonDipDegrees(1737, 1), -1.9, 0.05);  // 1 km above the Moon
    const double dip = HorizonDipDegrees(1737, 1);
    EXPECT_EQ(int(std::floor(dip)), -2);  // interpolated between the rows -2 and -1
}

}  // namespace
