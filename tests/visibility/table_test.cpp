// The visibility table's cells: what each object type shows and what the statuses of
// the object and the Sun leave out.
#include "reports/visibility/visibilitytable.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

constexpr double kDeg = 0.017453292519943295;

VisibilityRow Row(int16_t objectStatus, int16_t sunStatus = kRisesAndSets)
{
    VisibilityRow r{};
    r.objectStatus = objectStatus;
    r.sunStatus = sunStatus;
    RisingRecord& o = r.object;
    o.rise = {2025, 3, 1, 6, 5};
    o.transit = {2025, 3, 1, 12, 30};
    o.set = {2025, 3, 1, 18, 55};
    o.riseAzimuth = 95.51 * kDeg;
    o.setAzimuth = 264.26 * kDeg;
    o.transitAltitude = 41.76 * kDeg;
    o.transitFraction = 0.52;
    o.transitAzimuth = 180 * kDeg;
    o.magnitude = -3.94;
    o.diameter = (25 * 60 + 12.5) / 3600.0 * kDeg;   // 25' 12.5"
    o.distance = 0.6723;
    o.phase = 47;
    o.elongation = 45.9 * kDeg;
    o.moonAngle = 102.4 * kDeg;
    r.sun.rise = {2025, 3, 1, 6, 41};
    r.sun.set = {2025, 3, 1, 17, 48};
    r.moon.phase = 3;
    return r;
}

std::vector<std::string> Texts(const VisibilityRow& row, int type)
{
    std::vector<std::string> out;
    for (const auto& c : VisibilityTableLine(row, type, "01.03.25"))
        out.push_back(c.text);
    return out;
}

TEST(VisibilityTable, APlanetFillsEveryColumn)
{
    const auto c = VisibilityTableLine(Row(kRisesAndSets), 6, "01.03.25");
    const std::vector<std::string> expected = {"01.03.25", "06:05", "095\xB0" "30'", "12:30", "41\xB0" "45'", "18:55",
                                               "264\xB0" "15'", "-3.9",  "25'12\"",  "0.672", "0.47",  "06:41",
                                               "17:48", "045\xB0",   "0.03",    " 102\xB0"};
    for (size_t k = 0; k < 16; ++k)
        EXPECT_EQ(c[k].text, expected[k]) << "cell " << k;
    EXPECT_EQ(c[0].colour, RGB(0, 0, 255));
    EXPECT_EQ(c[4].colour, RGB(255, 0, 0));
    EXPECT_EQ(c[2].colour, RGB(0, 0, 0));
    EXPECT_TRUE(c[15].leftAligned);
    for (const auto& cell : c)
        EXPECT_FALSE(cell.spansNext);
}

TEST(VisibilityTable, ObjectTypesShowADashWhereTheyHaveNoValue)
{
    // Cells 7 magnitude, 8 diameter, 9 distance, 10 phase, 13 elongation.
    struct Case {
        int type;
        bool dash[5];
    } const cases[] = {
        {1, {true, true, true, true, true}},    {2, {false, true, true, true, true}},
        {3, {false, true, false, true, false}}, {4, {false, false, false, true, false}},
        {5, {true, true, true, true, true}},    {6, {false, false, false, false, false}},
        {7, {true, true, false, true, false}},
    };
    const int cells[5] = {7, 8, 9, 10, 13};
    for (const Case& c : cases) {
        const auto t = Texts(Row(kRisesAndSets), c.type);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(t[size_t(cells[k])] == "-", c.dash[k]) << "type " << c.type << " cell " << cells[k];
    }
    // The Sun's full phase reads 1.00.
    VisibilityRow sun = Row(kRisesAndSets);
    sun.object.phase = 100;
    EXPECT_EQ(Texts(sun, 6)[10], "1.00");
}

TEST(VisibilityTable, StatusesDecideWhatRiseTransitSetAndTheMoonShow)
{
    // Below the horizon all day: no rise, no set, no Moon; "below horizon" over TRANSIT.
    auto c = VisibilityTableLine(Row(kBelowAllDay), 2, "d");
    EXPECT_EQ(c[3].text, "below horizon");
    EXPECT_TRUE(c[3].spansNext);
    for (int k : {1, 2, 5, 6, 14, 15})
        EXPECT_EQ(c[size_t(k)].text, "") << k;
    // Circumpolar: "above horizon" under RISE and SET, the transit between them.
    c = VisibilityTableLine(Row(kAboveAllDay), 2, "d");
    EXPECT_EQ(c[1].text, "above horizon");
    EXPECT_TRUE(c[1].spansNext);
    EXPECT_EQ(c[5].text, "above horizon");
    EXPECT_EQ(c[3].text, "12:30");
    // Rises only / sets only.
    EXPECT_EQ(Texts(Row(kRisesOnly), 6)[1], "06:05");
    EXPECT_EQ(Texts(Row(kRisesOnly), 6)[5], "");
    EXPECT_EQ(Texts(Row(kSetsOnly), 6)[1], "");
    EXPECT_EQ(Texts(Row(kSetsOnly), 6)[5], "18:55");
    // No transit that day, by either marker.
    VisibilityRow none = Row(kRisesAndSets);
    none.object.transitFraction = kRisingNoTransitFraction;
    EXPECT_EQ(Texts(none, 6)[3], " no transit  ");
    none = Row(kRisesAndSets);
    none.object.transitAzimuth = kRisingNoTransitAzimuth;
    EXPECT_EQ(Texts(none, 6)[3], " no transit  ");
    // A transit below the horizon keeps its sign, degrees and minutes.
    VisibilityRow low = Row(kRisesAndSets);
    low.object.transitAltitude = -5.5 * kDeg;
    EXPECT_EQ(Texts(low, 6)[4], "-05\xB0" "30'");
}

TEST(VisibilityTable, TheSunsColumnsFollowItsStatus)
{
    struct Case {
        int16_t status;
        const char* rise;
        const char* set;
        bool spans;
    } const cases[] = {
        {kRisesAndSets, "06:41", "17:48", false}, {kRisesOnly, "06:41", "", false}, {kSetsOnly, "", "17:48", false},
        {kBelowAllDay, "below horiz.", "", true},  {kAboveAllDay, "above horiz.", "", true},
    };
    for (const Case& c : cases) {
        const auto t = VisibilityTableLine(Row(kRisesAndSets, c.status), 6, "d");
        EXPECT_EQ(t[11].text, c.rise) << c.status;
        EXPECT_EQ(t[12].text, c.set) << c.status;
        EXPECT_EQ(t[11].spansNext, c.spans) << c.status;
    }
}

TEST(VisibilityTable, ColumnEdgesAddTwoCharactersToEveryWidth)
{
    const int widths[16] = {8, 5, 7, 5, 7, 5, 7, 5, 6, 6, 5, 5, 5, 5, 4, 4};
    int x[16];
    VisibilityColumnEdges(widths, 6, 10, x);
    EXPECT_EQ(x[0], 10 + 60);
    EXPECT_EQ(x[1], 70 + 42);
    EXPECT_EQ(x[15], 10 + (89 + 32) * 6);
}

}  // namespace

// A transit below the horizon keeps its sign and its minutes: a Sun that culminates
// 0 deg 32.5' below the horizon (the far north in December) is not shown at 00 deg 00'.
TEST(VisibilityTable, ATransitAltitudeBelowTheHorizonShowsItsSignAndMinutes)
{
    const struct {
        double degrees;
        const char* shown;
    } cases[] = {
        {-(32.5 / 60), "-00\xB0" "32'"},
        {-(5 + 10.2 / 60), "-05\xB0" "10'"},
        {-(0.4 / 60), "-00\xB0" "00'"},
        {0.4 / 60, "00\xB0" "00'"},
        {67 + 44.6 / 60, "67\xB0" "44'"},
    };
    for (const auto& c : cases) {
        VisibilityRow row = Row(kRisesAndSets);
        row.object.transitAltitude = c.degrees * kDeg;
        EXPECT_EQ(Texts(row, 6)[4], c.shown) << c.degrees;
    }
}
