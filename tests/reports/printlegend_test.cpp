// The print legend's marks and its reduced surface.
#include "reports/printlegend.h"
#include "framework/raster.h"
#include "reports/canvas_fixture.h"
#include <gtest/gtest.h>

namespace {

// Pen and brush of a DC, to see that a drawer puts them back.
struct Tools {
    HGDIOBJ pen, brush;
    explicit Tools(CDC* dc) : pen(GetCurrentObject(*dc, OBJ_PEN)), brush(GetCurrentObject(*dc, OBJ_BRUSH)) {}
    bool operator==(const Tools& o) const { return pen == o.pen && brush == o.brush; }
};

}  // namespace

TEST(PrintLegend, StarDiscsGrowWithBrightnessAndKeepThePenAndBrush)
{
    PrintLegend legend;
    legend.SetMagnitudeRange(-1.0, 6.0);
    EXPECT_GT(legend.StarDiscRadius(-1.0), legend.StarDiscRadius(2.0));
    EXPECT_GT(legend.StarDiscRadius(2.0), legend.StarDiscRadius(6.0));
    EXPECT_EQ(legend.StarDiscRadius(-5.0), legend.StarDiscRadius(-1.0));  // clamped to the range
    EXPECT_EQ(legend.StarDiscRadius(12.0), legend.StarDiscRadius(6.0));
    EXPECT_GE(legend.StarDiscRadius(6.0), 1);

    PaperCanvas paper(120, 40);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush green;
    green.CreateSolidBrush(RGB(0, 255, 0));
    paper.dc->SelectObject(&red);
    paper.dc->SelectObject(&green);
    const Tools before(paper.dc);
    legend.DrawStarDisc(paper.dc, 20, 20, -1.0, 0.0, 0);
    legend.DrawStarDisc(paper.dc, 60, 20, 2.0, 0.0, 0);
    legend.DrawStarDisc(paper.dc, 100, 20, 6.0, 0.0, 0);
    EXPECT_TRUE(Tools(paper.dc) == before);
    // Filled black discs, the brighter wider.
    for (int x : {20, 60, 100})
        EXPECT_TRUE(paper.Black(x, 20)) << x;
    const int bright = paper.BlackRunRight(20, 20), middle = paper.BlackRunRight(60, 20),
              faint = paper.BlackRunRight(100, 20);
    EXPECT_GT(bright, middle);
    EXPECT_GT(middle, faint);
    EXPECT_NEAR(bright, legend.StarDiscRadius(-1.0) + 1, 1);
}

TEST(PrintLegend, StarMarkStylesByCode)
{
    PrintLegend legend;
    legend.SetMagnitudeRange(-1.0, 6.0);
    PaperCanvas paper(120, 40);
    const Tools before(paper.dc);
    legend.DrawStarDisc(paper.dc, 20, 20, 1.0, 0.0, 0);
    legend.DrawStarDisc(paper.dc, 60, 20, 1.0, 0.0, 1);
    legend.DrawStarDisc(paper.dc, 100, 20, 2.0, 1.0, 2);
    EXPECT_TRUE(Tools(paper.dc) == before);
    const int r = legend.StarDiscRadius(1.0);

    // Code 0: a disc, nothing beyond it.
    EXPECT_FALSE(paper.Black(20 + r + 2, 20));
    // Code 1: the bar reaches beyond the disc to both sides, on the centre row only.
    EXPECT_TRUE(paper.Black(60 + r + 2, 20));
    EXPECT_TRUE(paper.Black(60 - r - 2, 20));
    EXPECT_FALSE(paper.Black(60 + r + 2, 19));
    EXPECT_FALSE(paper.Black(60 + r + 2, 21));
    // Code 2: a filled centre, a white gap, a ring sized by the second magnitude.
    const int ring = legend.StarDiscRadius(1.0);
    int x = 100;
    while (paper.Black(x, 20))
        ++x;
    EXPECT_GT(x, 100);  // filled centre
    int gap = 0;
    while (!paper.Black(x + gap, 20) && gap < 20)
        ++gap;
    EXPECT_GE(gap, 1);
    EXPECT_NEAR(x + gap - 100, ring, 1);  // the ring's outline
    EXPECT_LE(x - 100, ring - 1);         // the centre stays inside the ring

    // Unknown codes draw nothing.
    PaperCanvas blank(40, 40);
    legend.DrawStarDisc(blank.dc, 20, 20, 1.0, 0.0, 7);
    EXPECT_EQ(blank.InkCount(), 0);
}

TEST(PrintLegend, SymbolsAreCrossesOrCirclesInTheColour)
{
    PrintLegend legend;
    PaperCanvas paper(80, 30);
    const Tools before(paper.dc);
    legend.DrawSymbol(paper.dc, 15, 15, 0, 40, 1.0);  // comet: a cross
    legend.DrawSymbol(paper.dc, 45, 15, 0, 15, 1.0);  // Jupiter: a circle
    legend.DrawSymbol(paper.dc, 70, 15, 0, 55, 0.0);  // no size: nothing
    EXPECT_TRUE(Tools(paper.dc) == before);
    EXPECT_TRUE(paper.Black(15, 15));
    EXPECT_TRUE(paper.Black(15, 12));
    EXPECT_TRUE(paper.White(12, 12));
    EXPECT_TRUE(paper.White(45, 15));  // hollow
    int right = 46;
    while (right < 60 && !paper.Black(right, 15))
        ++right;
    EXPECT_LT(right, 60);
    for (int y = 0; y < 30; ++y)
        for (int x = 62; x < 80; ++x)
            ASSERT_TRUE(paper.White(x, y));
}

TEST(PrintLegend, PrintSurfaceIsAReducedFiveSixFiveRaster)
{
    PrintLegend legend;
    EXPECT_EQ(legend.m_reductionFactor, 5);
    EXPECT_EQ(legend.m_pPrintSurface, nullptr);
    EXPECT_EQ(legend.CreatePrintSurface(PixelFormat::Rgb565, SIZE{0, 10}), 0);
    EXPECT_EQ(legend.m_pPrintSurface, nullptr);
    legend.m_surfaceUsed = 1;
    ASSERT_EQ(legend.CreatePrintSurface(0, SIZE{64, 40}), 1);
    ASSERT_NE(legend.m_pPrintSurface, nullptr);
    EXPECT_EQ(legend.m_surfaceUsed, 0);
    if (legend.m_pPrintSurface->GetPixelFormat() != PixelFormat::Rgb565)
        GTEST_SKIP() << "the display gives no 5-6-5 surface";
    RasterInfo r;
    ASSERT_EQ(legend.m_pPrintSurface->Lock(0, r), 1);
    EXPECT_EQ(r.width, 64);
    EXPECT_EQ(r.height, 40);
    legend.m_pPrintSurface->Unlock();
    legend.ReleasePrintSurface();
    EXPECT_EQ(legend.m_pPrintSurface, nullptr);
}

TEST(PrintLegend, BorderValuesInDegreesOrHoursWithTheirMinutes)
{
    const double rad = 3.1415926535 / 180;
    struct Case {
        bool declination;
        double angle;
        const char* text;
    } cases[] = {
        {true, 23.5 * rad, "+23\xB0" "30'"},
        {true, -0.5 * rad, "-0\xB0" "30'"},  // keeps its minus sign
        {true, 0.0, "0\xB0"},
        {true, -40 * rad, "-40\xB0"},
        {false, (13 + 20 / 60.0) * 15 * rad, "13h20'"},
        {false, 6 * 15 * rad, "6h"},
    };
    for (const Case& c : cases) {
        char text[40];
        PrintLegend::FormatBorderCoordinate(text, sizeof text, c.declination, c.angle);
        EXPECT_STREQ(text, c.text) << c.angle;
    }
}

TEST(PrintLegend, PageAndChartFollowTheOrientation)
{
    PrintLegend legend;
    RECT page, chart;
    legend.GetPageRect(&page);
    legend.GetChartRect(&chart);
    EXPECT_EQ(page.left, 4);
    EXPECT_EQ(page.right, 3984);
    EXPECT_EQ(page.bottom, 1034 + 4400 + 40);
    EXPECT_EQ(chart.left, 4 + 118);
    EXPECT_EQ(chart.top, 1034 + 118);
    legend.SetOrientation(2);
    legend.GetPageRect(&page);
    legend.GetChartRect(&chart);
    EXPECT_EQ(page.right, 1232 + 4400);
    EXPECT_EQ(page.bottom, 4 + 3980 + 40);
    EXPECT_EQ(chart.left, 1232 + 118);
    EXPECT_EQ(chart.bottom, 4 + 3980 - 118);
}
