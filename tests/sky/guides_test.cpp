// The guides' steps across fields of view, their coordinate texts, the horizon's dip,
// the grid numbers on the screen and on paper, the guide texts in the label grid and
// the heliocentric axes and plane grid.
#include "sky/guides_draw.h"
#include "framework/constants.h"
#include "tests/legend/canvas_fixture.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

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

TEST(Guides, AxisStepsAndTickTexts)
{
    struct Case { double fov, distance, step; } cases[] = {
        {0.5, 1, 0.1},  // e = tan(0.5) / 6 = 0.091: g = 0.1, n at least 1
        {1.0, 1, 0.5},  // wide: k = 2, e = 0.519; g = 1 exceeds 0.6 w and becomes 0.1
        {0.5, 30, 2},   // e = 2.73: g = 1, n = 2
        {0.2, 10, 1},
        {2.0, 1, 0},    // beyond a right angle the tangent gives no step
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AxisStep(c.fov, c.distance), c.step, 1e-12) << c.fov << " " << c.distance;
    EXPECT_EQ(FormatTickValue(0.05, 0.05), "5.0e-02");
    EXPECT_EQ(FormatTickValue(1.5, 0.5), "1.5");
    EXPECT_EQ(FormatTickValue(3.7, 2), "3");
}

// A 400 x 400 sheet looking at the north celestial pole (every frame matrix the
// identity), with a label grid over it.
struct GuidesSheet {
    static constexpr int W = 400, H = 400;
    PaperCanvas paper{W, H};
    SkyViewState view{};
    GuidesBlock block{};
    SearchSpace labels;
    LabelMap placed;
    GuidesPainter painter;

    GuidesSheet()
    {
        const Matrix3 id = Matrix3Identity();
        Matrix3ToArray(id, &view.m_directionMatrix[0][0]);
        Matrix3ToArray(id, &view.m_viewMatrix[0][0]);
        for (auto& f : view.m_frameMatrices)
            Matrix3ToArray(id, &f[0][0]);
        view.m_fieldOfView = 0.8;
        view.m_cosFieldOfView = std::cos(0.8);
        view.m_visibilityLimit = (std::cos(0.8) + 1) * 32767;
        view.m_fixedUnit = 32767;
        view.m_projectionScale = std::hypot(W, H) / 2 / std::tan(0.4);
        view.m_screenSize[0] = W;
        view.m_screenSize[1] = H;
        block.m_guidesOn = 1;
        SearchSpaceSetup(labels, W, H);
        labels.labels = &placed;
    }
    void Draw(bool printing) { painter.Draw(view, block, paper.dc, &labels, printing); }
};

TEST(Guides, GridNumbersOnTheScreenAtTheEdgesAndBesideTheMeridiansNoneOnPaper)
{
    for (bool printing : {false, true}) {
        GuidesSheet s;
        s.block.m_celestialGuidesOn = 1;
        s.block.m_celestialGrid = 1;
        s.block.m_celestialNumbering = 1;
        s.Draw(printing);
        EXPECT_GT(s.painter.m_gridSegments, 10) << printing;
        EXPECT_FALSE(s.painter.EdgeLabels().empty()) << "the edge values are kept for a printed border";
        if (printing) {
            EXPECT_EQ(s.painter.m_textsDrawn, 0);
        } else {
            EXPECT_GT(s.painter.m_inlineTexts, 0);
            EXPECT_GT(s.painter.m_textsDrawn, s.painter.m_inlineTexts);
        }
    }
    GuidesSheet off;
    off.block.m_celestialGuidesOn = 1;
    off.block.m_celestialGrid = 1;
    off.Draw(false);
    EXPECT_EQ(off.painter.m_textsDrawn, 0) << "without numbering no value is written";
}

TEST(Guides, AGuideTextEvictsTheObjectLabelUnderItAndRefusesAnotherGuideText)
{
    GuidesSheet s;
    s.block.m_celestialGuidesOn = 1;
    s.block.m_celestialPoles = 1;
    // The pole's text goes at the centre less the text offsets; an object label sits
    // in every cell around there.
    const int dx = s.labels.width / 47, dy = s.labels.height / 35;
    const int column = (GuidesSheet::W / 2 - dx) / s.labels.cellWidth, row = (GuidesSheet::H / 2 - dy) / s.labels.cellHeight;
    s.placed[7] = PlacedLabel{};
    for (int r = row; r < row + 3; ++r)
        for (int c = column; c < column + 6; ++c)
            s.labels.cells[size_t(r * s.labels.columns + c)] = 7;
    s.Draw(false);
    EXPECT_EQ(s.painter.m_textsDrawn, 1);  // the south pole is behind the viewer
    EXPECT_EQ(s.placed.count(7), 0u) << "the object label under the guide text is gone";
    // A second drawing over the same grid finds its cells reserved by a guide text.
    s.Draw(false);
    EXPECT_EQ(s.painter.m_textsDrawn, 0);
}

TEST(Guides, HeliocentricAxesAndPlaneGridAroundTheSun)
{
    struct Case { const char* what; double observerZ; int16_t axes, plane; int least, most; } cases[] = {
        {"axes from the Sun ahead", -2, 1, 0, 12, 36},
        {"plane grid around the Sun ahead", -2, 0, 1, 40, 312},
        {"observer at the Sun", -0.001, 1, 1, 0, 0},
        {"both switches off", -2, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        for (bool galactic : {false, true}) {
            GuidesSheet s;
            s.view.m_observerState[2] = c.observerZ;  // the Sun lies along the view's axis
            if (galactic) {
                s.block.m_galacticGuidesOn = 1;
                s.block.m_galacticAxes = c.axes;
                s.block.m_galacticPlane = c.plane;
            } else {
                s.block.m_eclipticGuidesOn = 1;
                s.block.m_eclipticAxes = c.axes;
                s.block.m_eclipticPlane = c.plane;
            }
            s.Draw(false);
            EXPECT_GE(s.painter.m_axisSegments, c.least) << c.what;
            EXPECT_LE(s.painter.m_axisSegments, c.most) << c.what;
            if (c.axes && c.least > 0) {
                EXPECT_GT(s.painter.m_textsDrawn, 2) << c.what << ": tick values and axis names";
            }
        }
    }
}

}  // namespace
