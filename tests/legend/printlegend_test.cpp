// The print legend's marks and its reduced surface.
#include "legend/printlegend.h"
#include "framework/displaysettings.h"
#include "framework/raster.h"
#include "tests/legend/canvas_fixture.h"
#include <gtest/gtest.h>

namespace {

// Pen and brush of a DC, to see that a drawer puts them back.
struct Tools {
    HGDIOBJ pen, brush;
    explicit Tools(CDC* dc) : pen(GetCurrentObject(*dc, OBJ_PEN)), brush(GetCurrentObject(*dc, OBJ_BRUSH)) {}
    bool operator==(const Tools& o) const { return pen == o.pen && brush == o.brush; }
};

}  // namespace

TEST(PrintLegend, StarSizesFollowTheMagnitudeClasses)
{
    PrintLegend legend;
    legend.SetMagnitudeRange(-0.4, 8.0);
    EXPECT_DOUBLE_EQ(legend.BrightestMagnitude(), -0.5);
    EXPECT_DOUBLE_EQ(legend.FaintestMagnitude(), 7.5);
    EXPECT_EQ(legend.ClassCount(), 10);
    EXPECT_EQ(legend.StarSymbolSize(-0.4), 76);
    EXPECT_EQ(legend.StarSymbolSize(7.5), 8);
    EXPECT_EQ(legend.StarSymbolSize(12.0), 8);
    EXPECT_EQ(legend.StarSymbolSize(-5.0), 76);
    EXPECT_GT(legend.StarSymbolSize(2.0), legend.StarSymbolSize(4.0));
    // The double and variable scales' notes follow the last class.
    auto* doubles = dynamic_cast<PrintScale*>(legend.FindItem(16));
    auto* variables = dynamic_cast<PrintScale*>(legend.FindItem(17));
    ASSERT_NE(doubles, nullptr);
    ASSERT_NE(variables, nullptr);
    EXPECT_EQ(doubles->Labels(), "joint magnitudes>7.5");
    EXPECT_EQ(variables->Labels(), "max. brightness>7.5");

    // Brighter than -1.5 is taken as -1.5, whose half below is -2.0.
    legend.SetMagnitudeRange(-3.0, 6.0);
    EXPECT_DOUBLE_EQ(legend.BrightestMagnitude(), -2.0);
    std::string first;
    dynamic_cast<PrintScale*>(legend.FindItem(15))->FormatScaleLabel(1, first);
    EXPECT_EQ(first, ">-2.0");
}

TEST(PrintLegend, StarMarksKeepThePenAndBrush)
{
    PrintLegend legend;
    legend.SetMagnitudeRange(-0.4, 8.0);
    PaperCanvas paper(300, 100);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush green;
    green.CreateSolidBrush(RGB(0, 255, 0));
    paper.dc->SelectObject(&red);
    paper.dc->SelectObject(&green);
    const Tools before(paper.dc);
    legend.DrawStarDisc(paper.dc, 50, 50, -0.4, 0.0, 0);
    legend.DrawStarDisc(paper.dc, 150, 50, 3.0, 0.0, 1);
    legend.DrawStarDisc(paper.dc, 250, 50, 4.0, 2.0, 2);
    EXPECT_TRUE(Tools(paper.dc) == before);
    // The brightest class: a disc of size 76 (radius 38).
    EXPECT_NEAR(paper.BlackRunRight(50, 50), 39, 1);
    // A double star: the bar reaches past its disc.
    const int r = (legend.StarSymbolSize(3.0) * 7 / 10) / 2;
    EXPECT_TRUE(paper.Black(150 + r + 1, 50));
    EXPECT_FALSE(paper.Black(150 + r + 1, 50 - r));
    // A variable star: a filled centre, white, then the ring at the second magnitude.
    const int ring = legend.StarSymbolSize(2.0) / 2;
    EXPECT_TRUE(paper.Black(250, 50));
    EXPECT_TRUE(paper.Black(250 + ring, 50));
    EXPECT_TRUE(paper.White(250 + ring - 2, 50));
}

TEST(PrintLegend, VariableStarsKeepTheDiscInsideTheRing)
{
    PrintLegend legend;
    legend.SetMagnitudeRange(-0.4, 8.0);
    // Equal magnitudes: disc and ring of one size.
    PaperCanvas same(100, 100), differ(100, 100);
    legend.DrawStarDisc(same.dc, 50, 50, 3.0, 3.0, 2);
    const int size = legend.StarSymbolSize(3.0);
    EXPECT_TRUE(same.Black(50 + size / 2 - 1, 50));  // the disc fills to the ring
    // Magnitudes a little apart but in one class: the disc 4 units smaller.
    legend.DrawStarDisc(differ.dc, 50, 50, 3.1, 3.0, 2);
    EXPECT_TRUE(differ.Black(50 + size / 2, 50));           // the ring
    EXPECT_TRUE(differ.White(50 + (size - 4) / 2 + 1, 50));  // the gap
}

TEST(PrintLegend, SymbolsAtTheChartSize)
{
    PrintLegend legend;
    PaperCanvas paper(300, 150);
    const Tools before(paper.dc);
    EXPECT_EQ(legend.DrawSymbol(paper.dc, 75, 75, 0, 20, 1.0), 1);   // the Sun: ring and centre
    EXPECT_EQ(legend.DrawSymbol(paper.dc, 225, 75, 0, 99, 1.0), 1);  // no such symbol
    EXPECT_TRUE(Tools(paper.dc) == before);
    EXPECT_TRUE(paper.Black(75, 75));
    // Size 91, unit 11: the ring of radius 33 drawn with an 8-unit pen.
    EXPECT_TRUE(paper.Black(75 + 33, 75));
    EXPECT_TRUE(paper.White(75 + 20, 75));
    for (int y = 0; y < 150; ++y)
        for (int x = 160; x < 300; ++x)
            ASSERT_TRUE(paper.White(x, y));
}

TEST(PrintLegend, OrientationLaysOutOnceAndTheTextsLandInTheirBoxes)
{
    PrintLegend legend;
    EXPECT_EQ(legend.Orientation(), 1);
    const RECT time = legend.FindItem(11)->Rect();
    EXPECT_EQ(time.left, 500);
    EXPECT_EQ(time.right, 1158);
    legend.SetOrientation(1);  // the current one: nothing moves
    EXPECT_EQ(legend.FindItem(11)->Rect().left, 500);
    legend.SetOrientation(2);
    EXPECT_EQ(legend.FindItem(11)->Rect().left, 31);
    EXPECT_EQ(legend.FindItem(11)->Rect().top, 414);
    EXPECT_EQ(legend.FindItem(22)->Orientation(), 2);

    legend.SetTimeText("Universal", "01/01/2000 AD", "00:00");
    legend.SetLocationText("Earth", "Lon: 0", "Lat: 51", "Height: 0");
    legend.SetViewText("Sirius", "RA: 6h 45m", "Dec: -16", "Horizon plane: +0");
    legend.SetGuidesText("Grids:\nhidden", "Field of view: 37");
    EXPECT_EQ(dynamic_cast<PrintTextBox*>(legend.FindItem(11))->Text(), "Universal\n01/01/2000 AD\n00:00");
    auto* location = dynamic_cast<PrintTitledTextBox*>(legend.FindItem(12));
    EXPECT_EQ(location->Title(), "Earth");
    EXPECT_EQ(location->Text(), "Lon: 0\nLat: 51\nHeight: 0");
    EXPECT_EQ(dynamic_cast<PrintTitledTextBox*>(legend.FindItem(13))->Title(), "Sirius");
    EXPECT_EQ(dynamic_cast<PrintTextBox*>(legend.FindItem(14))->Text(), "Grids:\nhidden\nField of view: 37");
    EXPECT_EQ(legend.FindItem(99), nullptr);
}

TEST(PrintLegend, SymbolStatesFollowTheDisplaySettings)
{
    PrintLegend legend;
    DisplaySettings s{};
    s.m_deepSkyOn = 1;
    s.m_deepSkyClassOn[0] = 1;  // open clusters shown as symbols
    s.m_clusterOptions = 4;
    s.m_deepSkyClassOn[1] = 1;  // globulars: the same family's symbols
    s.m_deepSkyClassOn[3] = 1;  // elliptical galaxies as images
    s.m_galaxyOptions = 6;
    s.m_planetsOn = 1;
    s.m_bodyDisplayMode[3] = 2;   // Mars as a disc
    s.m_bodyDisplayMode[10] = 1;  // the Sun as a symbol
    s.m_bodyDisplayMode[9] = 3;   // the Moon, but moons are off
    s.m_asteroidsOn = 1;
    s.m_asteroidDisplayMode = 1;
    s.m_cometsOn = 0;
    s.m_cometDisplayMode = 1;
    s.m_spacecraftOn = 1;
    s.m_selectedSpacecraftMode = 9;  // out of the list: hidden
    legend.SetSymbolStates(&s);
    auto state = [&](int list, const char* label) -> std::string {
        for (const PrintSymbolEntry& e : dynamic_cast<PrintSymbolList*>(legend.FindItem(list))->Entries())
            if (e.label == label)
                return e.state;
        return "(no row)";
    };
    EXPECT_EQ(state(18, "Open:"), "icon");
    EXPECT_EQ(state(18, "Globular:"), "icon");
    EXPECT_EQ(state(18, "With nebulosity:"), "hidden");  // its class is off
    EXPECT_EQ(state(20, "Spiral:"), "hidden");
    EXPECT_EQ(state(20, "Elliptical:"), "image");
    EXPECT_EQ(state(22, "Mars:"), "disk");
    EXPECT_EQ(state(22, "Sun:"), "icon");
    EXPECT_EQ(state(22, "Moon:"), "hidden");
    EXPECT_EQ(state(22, "Asteroids:"), "icon");
    EXPECT_EQ(state(22, "Comets:"), "hidden");
    EXPECT_EQ(state(22, "Spacecraft:"), "hidden");
    EXPECT_EQ(state(21, "BL Lac object:"), "hidden");
    // The active sources follow their switch: icons while it is on, as the sky draws them.
    s.m_activeSourcesOn = 1;
    s.m_deepSkyClassOn[10] = 1;
    legend.SetSymbolStates(&s);
    EXPECT_EQ(state(21, "Radio:"), "icon");
    EXPECT_EQ(state(21, "BL Lac object:"), "hidden");  // its class is off
    s.m_activeSourcesOn = 0;
    legend.SetSymbolStates(&s);
    EXPECT_EQ(state(21, "Radio:"), "hidden");
    // Blank separator rows keep their places: Sun, blank, nine planets, blank, Moon,
    // asteroids, comets, blank, spacecraft.
    const auto& solar = dynamic_cast<PrintSymbolList*>(legend.FindItem(22))->Entries();
    ASSERT_EQ(solar.size(), 17u);
    EXPECT_TRUE(solar[1].label.empty());
    EXPECT_EQ(solar[2].label, "Mercury:");
    EXPECT_EQ(solar[12].label, "Moon:");

    s.m_deepSkyOn = 0;
    legend.SetSymbolStates(&s);
    EXPECT_EQ(state(18, "Open:"), "hidden");
    EXPECT_EQ(dynamic_cast<PrintSymbolList*>(legend.FindItem(22))->Entries().size(), 17u);  // rows replaced
}

TEST(PrintLegend, ThePageDrawsTheBoxesTheScalesAndTheNotice)
{
    PrintLegend legend;
    legend.SetMagnitudeRange(-0.4, 8.0);
    DisplaySettings s{};
    s.m_planetsOn = 1;
    s.m_bodyDisplayMode[10] = 1;
    legend.SetSymbolStates(&s);
    legend.SetTimeText("Universal", "01/01/2000 AD", "00:00");
    PaperCanvas paper(4000, 5480);
    EXPECT_EQ(legend.DrawPage(paper.dc, 0, 1.0), 1);
    auto ink = [&](int l, int t, int r, int b) {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                n += paper.Black(x, y);
        return n;
    };
    // The magnitude scale's largest disc (size 76) in its row.
    const RECT scale = legend.FindItem(15)->Rect();
    EXPECT_GT(ink(scale.left, scale.top + 70, scale.left + 200, scale.bottom), 76 * 76 / 2);
    // The time box's text below its caption band.
    const RECT time = legend.FindItem(11)->Rect();
    EXPECT_GT(ink(time.left, time.top + 75, time.right, time.bottom), 100);
    // The Sun's symbol in its row of the solar-system list; the planets have none.
    const RECT solar = legend.FindItem(22)->Rect();
    const int W = solar.right - solar.left;
    EXPECT_GT(ink(solar.left + 8 * W / 10, solar.top + 70, solar.right, solar.top + 200), 50);
    EXPECT_EQ(ink(solar.left + 8 * W / 10, solar.top + 260, solar.right - 10, solar.bottom - 10), 0);
    // The notice under the chart frame's right end.
    EXPECT_GT(ink(2000, 5434, 3984, 5480), 50);
    // The chart is outlined with the DC's own pen and stays white inside.
    RECT chart;
    legend.GetChartRect(&chart);
    EXPECT_TRUE(paper.Black(chart.left, (chart.top + chart.bottom) / 2));
    EXPECT_EQ(ink(chart.left + 1, chart.top + 1, chart.right - 1, chart.bottom - 1), 0);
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
    RasterSurface* first = legend.m_pPrintSurface;
    EXPECT_EQ(legend.CreatePrintSurface(0, SIZE{32, 20}), 0);  // one is still there: kept
    EXPECT_EQ(legend.m_pPrintSurface, first);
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
