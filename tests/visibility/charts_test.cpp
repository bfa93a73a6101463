// The chart pages' arithmetic: the value axes of the graph pages, their labels and
// curve values, and the night events and sky states of the VISIBILITY page.
#include "reports/visibility/chartpage.h"
#include "reports/visibility/graphpages.h"
#include "reports/visibility/visibilitypage.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

TEST(GraphAxes, EachPageScalesItsAxisToTheDataAsItsTableSays)
{
    struct Case {
        const char* what;
        GraphKind kind;
        double lo, hi;
        double step, start;
    } const cases[] = {
        {"elongation 20-35 deg", GraphKind::Elongation, 1200, 2100, 300, 900},
        {"elongation 45d10'-46d40'", GraphKind::Elongation, 2710, 2800, 30, 2700},
        {"elongation 170-180: ends at 180", GraphKind::Elongation, 10200, 10800, 300, 9600},
        {"elongation 60 throughout", GraphKind::Elongation, 3600, 3600, 5, 3590},
        {"diameter 1888-1952\"", GraphKind::Diameter, 1888, 1952, 30, 1860},
        {"diameter near 0 stays at 0", GraphKind::Diameter, 2, 30, 10, 0},
        {"distance 0.27-1.73", GraphKind::Distance, 0.27, 1.73, 0.5, 0.0},
        {"distance 5.2-6.2", GraphKind::Distance, 5.2, 6.2, 0.5, 4.5},
        {"distance 30-70", GraphKind::Distance, 30, 70, 15, 15},
        {"magnitude 0.4-1.9", GraphKind::Magnitude, 0.4, 1.9, 0.5, 0.0},
        {"magnitude -1.3..+1.8", GraphKind::Magnitude, -1.3, 1.8, 2, -4},
        {"magnitude -3.0..-1.8 shifts down a step", GraphKind::Magnitude, -3.0, -1.8, 0.5, -3.5},
    };
    for (const Case& c : cases) {
        const GraphAxis a = ScaleGraphAxis(c.kind, c.lo, c.hi);
        EXPECT_NEAR(a.step, c.step, 1e-6) << c.what;
        EXPECT_NEAR(a.start, c.start, 1e-5) << c.what;
    }
}

TEST(GraphAxes, LabelsFollowTheStep)
{
    struct Case {
        GraphKind kind;
        double value, step;
        const char* text;
    } const cases[] = {
        {GraphKind::Elongation, 2100, 300, "35\xB0"},       {GraphKind::Elongation, 2820, 30, "47\xB0 00'"},
        {GraphKind::Elongation, 3610, 5, "60\xB0 10'"},     {GraphKind::Diameter, 1980, 30, "33' 00\""},
        {GraphKind::Diameter, 1800, 60, "30'"},              {GraphKind::Distance, 2.0, 0.5, "2.0"},
        {GraphKind::Distance, 0.35, 0.05, "0.35"},           {GraphKind::Magnitude, -4, 2, "-4"},
        {GraphKind::Magnitude, 4, 2, "+4"},                  {GraphKind::Magnitude, -3.5, 0.5, "-3.5"},
        {GraphKind::Magnitude, 0, 0.5, "+0.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphAxisLabel(c.kind, c.value, c.step), c.text) << c.text;
}

TEST(GraphAxes, PagesWithoutDataForAnObjectType)
{
    EXPECT_TRUE(GraphHasNoData(GraphKind::Distance, 2));
    EXPECT_FALSE(GraphHasNoData(GraphKind::Magnitude, 2));   // a star has a magnitude graph
    EXPECT_TRUE(GraphHasNoData(GraphKind::Diameter, 3));
    EXPECT_FALSE(GraphHasNoData(GraphKind::Elongation, 7));  // a spacecraft: elongation and distance
    EXPECT_FALSE(GraphHasNoData(GraphKind::Distance, 7));
    EXPECT_TRUE(GraphHasNoData(GraphKind::Magnitude, 7));
    for (GraphKind k : {GraphKind::Elongation, GraphKind::Distance, GraphKind::Magnitude, GraphKind::Diameter}) {
        EXPECT_TRUE(GraphHasNoData(k, 1));
        EXPECT_TRUE(GraphHasNoData(k, 5));
        EXPECT_FALSE(GraphHasNoData(k, 6));
    }
}

TEST(GraphAxes, ADayWithoutTransitIsBridgedByItsNeighboursExceptAtTheEnds)
{
    std::vector<VisibilityRow> rows(5);
    const double values[5] = {1.0, 2.0, 9.0, 4.0, 7.0};
    for (size_t i = 0; i < 5; ++i) {
        rows[i].object.distance = values[i];
        rows[i].object.transitFraction = 0.5;
        rows[i].object.transitAzimuth = 3.1;
    }
    rows[0].object.transitAzimuth = kRisingNoTransitAzimuth;
    rows[2].object.transitAzimuth = kRisingNoTransitAzimuth + 5e-6;   // within the curve's 1e-5
    rows[4].object.transitFraction = kRisingNoTransitFraction;
    const auto v = GraphCurveValues(GraphKind::Distance, rows);
    EXPECT_EQ(v, (std::vector<double>{1.0, 2.0, 3.0, 4.0, 7.0}));
    // The diameter's curve is in arcseconds with the degrees, the range without them.
    RisingRecord o{};
    o.diameter = (1 + 30.0 / 60) * 0.017453292519943295;
    EXPECT_NEAR(GraphCurveValue(GraphKind::Diameter, o), 5400, 1e-6);
    EXPECT_NEAR(GraphRangeValue(GraphKind::Diameter, o), 1800, 1);
}

// ---- the VISIBILITY page's nights --------------------------------------------------------

const CRect kChart(0, 0, 300, 246);   // mid 123, H 240: ten pixels an hour

VisibilityRow Night(int16_t sun, int setH, int setM, int riseH, int riseM)
{
    VisibilityRow r{};
    r.sunStatus = sun;
    r.objectStatus = kRisesAndSets;
    r.sun.set = {2025, 1, 1, int16_t(setH), int16_t(setM)};
    r.sun.rise = {2025, 1, 1, int16_t(riseH), int16_t(riseM)};
    r.sun.dusk = r.sun.dawn = {0, 0, 0, kRisingNoEvent, 0};
    r.object.rise = r.object.set = r.object.transit = {0, 0, 0, kRisingNoEvent, 0};
    return r;
}

TEST(VisibilityNights, EventsAreFoundInTheEveningOrTheMorningDayAndPlacedByTheHour)
{
    const VisibilityRow e = Night(kRisesAndSets, 18, 0, 6, 0), m = Night(kRisesAndSets, 18, 6, 6, 0);
    // Sunset at 18:00 of the evening: 6 hours below midnight; sunrise at 6:00 of the morning.
    auto set = FindNightEvent(NightEvent::Sunset, e, m, kChart, false);
    EXPECT_TRUE(set.present);
    EXPECT_EQ(set.y, 123 + 60);
    auto rise = FindNightEvent(NightEvent::Sunrise, e, m, kChart, false);
    EXPECT_EQ(rise.y, 123 - 60);
    // No dusk either day: absent at the bottom; no dawn: absent at the top.
    auto dusk = FindNightEvent(NightEvent::Dusk, e, m, kChart, false);
    EXPECT_FALSE(dusk.present);
    EXPECT_EQ(dusk.y, 246);
    EXPECT_EQ(FindNightEvent(NightEvent::Dawn, e, m, kChart, false).y, 0);
    // A sunset at 23:50 one day and 00:10 the next counts as a sunset at midnight.
    const VisibilityRow late = Night(kRisesAndSets, 23, 50, 1, 0), early = Night(kRisesAndSets, 0, 10, 1, 0);
    set = FindNightEvent(NightEvent::Sunset, late, early, kChart, false);
    EXPECT_TRUE(set.present);
    EXPECT_EQ(set.y, 123);
    // The read-out does not apply the midnight rule.
    EXPECT_NE(FindNightEvent(NightEvent::Sunset, late, early, kChart, true).y, 123);
    // An excluded status hides the event: the sunset of a day the Sun stays up.
    const VisibilityRow up = Night(kAboveAllDay, 18, 0, 6, 0);
    EXPECT_FALSE(FindNightEvent(NightEvent::Sunset, up, up, kChart, false).present);
}

TEST(VisibilityNights, TheSkyStateReadsDaylightTwilightOrDark)
{
    VisibilityRow e = Night(kRisesAndSets, 18, 0, 6, 0), m = e;
    e.sun.dusk = m.sun.dusk = {2025, 1, 1, 20, 0};
    e.sun.dawn = m.sun.dawn = {2025, 1, 1, 4, 0};
    struct Case {
        int hour;   // of the night, 12 to 36
        UINT state;
    } const cases[] = {{15, 3176}, {19, 3178}, {22, 3177}, {24, 3177}, {27, 3177}, {29, 3178}, {33, 3176}};
    for (const Case& c : cases) {
        const int y = c.hour < 24 ? 123 + (24 - c.hour) * 10 : 123 - (c.hour - 24) * 10;
        EXPECT_EQ(SkyStateAt(e, m, kChart, y), c.state) << c.hour;
    }
    // Polar day and polar night by the statuses of the two days.
    const VisibilityRow day = Night(kAboveAllDay, 0, 0, 0, 0), night = Night(kBelowAllDay, 0, 0, 0, 0);
    EXPECT_EQ(SkyStateAt(day, day, kChart, 200), 3176u);
    EXPECT_EQ(SkyStateAt(night, night, kChart, 50), 3177u);
    // Local time along the axis: noon at the bottom, midnight in the middle.
    EXPECT_EQ(LocalMinutesAt(kChart, 243), 720);
    EXPECT_EQ(LocalMinutesAt(kChart, 123), 0);
    EXPECT_EQ(LocalMinutesAt(kChart, 63), 360);
}

TEST(ChartPages, TheReadOutDayAndTheInsideOfTheChart)
{
    const CRect r(40, 20, 40 + 373, 200);   // W = 367
    EXPECT_EQ(CReportChartPage::ReadoutDayOffset(r, 43, 0), 0);
    EXPECT_EQ(CReportChartPage::ReadoutDayOffset(r, 44, 0), 1);
    EXPECT_EQ(CReportChartPage::ReadoutDayOffset(r, 43 + 366, 0), 366);
    EXPECT_EQ(CReportChartPage::ReadoutDayOffset(r, 43 + 101, 3), 3);
    EXPECT_FALSE(CReportChartPage::InsideChart(r, 43, 100));
    EXPECT_TRUE(CReportChartPage::InsideChart(r, 44, 23));
    EXPECT_FALSE(CReportChartPage::InsideChart(r, 44, 22));
    EXPECT_TRUE(CReportChartPage::InsideChart(r, 44, 197));
    EXPECT_FALSE(CReportChartPage::InsideChart(r, 410, 100));
    // The date after the start, normalised across the year's end and before year 1.
    int16_t y, m, d;
    int32_t day;
    double f;
    dj(&day, &f, 2024, 12, 30);
    CReportChartPage::DateAfter(day, f, 3, y, m, d);
    EXPECT_EQ(y, 2025);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(d, 2);
    dj(&day, &f, -1, 12, 31);
    CReportChartPage::DateAfter(day, f, 1, y, m, d);
    EXPECT_EQ(y, 1);
}

}  // namespace
