// Tycho numbers: the lines of the Tycho-2 catalogue read, the numbers given to the
// built stars (by Hipparcos number, else by place and brightness), and the numbers
// read back from the written star files and descriptions.
#include "stars_fixture.h"
#include "platform/afx.h"
#include "sky/skyframe.h"
#include "sky/stardesc.h"
#include "tools/lib/star_tycho.h"
#include <gtest/gtest.h>
#include <algorithm>

using namespace starsfx;

namespace {

// Lines of the catalogue as it is distributed: the main catalogue (206 characters) and
// its first supplement (122).
const std::string kMainWithBoth =
    "0001 00013 1| |  1.12558209|  2.26739400|   27.7|   -0.5|  9| 12| 1.2| 1.2|1990.76|1989.25| 8|1.0|0.8|1.0|0.7|"
    "10.488|0.038| 8.670|0.015|999|T|         |  1.12551889|  2.26739556|1.81|1.52|  9.3| 12.7| |-0.2";
const std::string kMainWithoutMeanPlace =
    "0001 00041 1|X|            |            |       |       |   |   |    |    |       |       |  |   |   |   |   |"
    "13.035|0.320|12.235|0.220|999| |         |  1.80874194|  2.31573611|1.75|1.77|112.2|148.2| | 0.0";
const std::string kMainBlueOnly =
    "0077 00412 1| | 64.92261166|  3.76889045|   23.5|   -6.6| 95|106| 2.7| 2.7|1969.49|1961.52| 2|   |   |   |   |"
    "11.690|0.132|      |     |999| |         | 64.92255667|  3.76890611|1.62|1.44|111.5|133.6| |-0.1";
const std::string kSupplementSirius =
    "5949 02777 1|H|101.28854105|-16.71314306| -546.0|-1223.1|  1.2|  1.0|  1.3|  1.2|H|      |     |-1.088|0.002|"
    "999| | 32349 ";
const std::string kSupplementTycho =
    "0002 00580 1|T|003.03708871|+01.57351477|       |       | 42.9| 39.5|     |     | |11.688|0.122|11.171|0.121|"
    "999|T|       ";

TEST(TychoCatalogue, LinesOfBothFilesAreRead)
{
    ASSERT_EQ(kMainWithBoth.size(), kTychoMainLineLength);
    ASSERT_EQ(kSupplementSirius.size(), kTychoSupplementLineLength);
    struct Case {
        const std::string* line;
        int region, number, component, hip;
        double raDeg, decDeg, v;
    };
    const Case cases[] = {
        // V from VT and BT by the catalogue's own rule: 8.670 - 0.090 x (10.488 - 8.670).
        {&kMainWithBoth, 1, 13, 1, -1, 1.12558209, 2.26739400, 8.670 - 0.090 * (10.488 - 8.670)},
        // No mean place: the observed one.
        {&kMainWithoutMeanPlace, 1, 41, 1, -1, 1.80874194, 2.31573611, 12.235 - 0.090 * (13.035 - 12.235)},
        // Only BT.
        {&kMainBlueOnly, 77, 412, 1, -1, 64.92261166, 3.76889045, 11.690},
        // Sirius: the supplement's place of 1991.25 moved to 2000 (8.75 years of
        // -546.0 and -1223.1 mas), Hp for V.
        {&kSupplementSirius, 5949, 2777, 1, 32349, 101.28854105 - 546.0 * 8.75 / 3.6e6 / std::cos(-16.716 * kDeg),
         -16.71314306 - 1223.1 * 8.75 / 3.6e6, -1.088},
        // A supplement entry without motion keeps its place.
        {&kSupplementTycho, 2, 580, 1, -1, 3.03708871, 1.57351477, 11.171 - 0.090 * (11.688 - 11.171)},
    };
    for (const Case& c : cases) {
        TychoEntry e;
        std::string why;
        ASSERT_TRUE(ParseTychoLine(*c.line, e, &why)) << why << ": " << *c.line;
        EXPECT_EQ(e.number.region, c.region);
        EXPECT_EQ(e.number.number, c.number);
        EXPECT_EQ(e.number.component, c.component);
        EXPECT_EQ(e.hip, c.hip);
        EXPECT_NEAR(e.ra / kDeg, c.raDeg, 1e-6) << *c.line;
        EXPECT_NEAR(e.dec / kDeg, c.decDeg, 1e-6) << *c.line;
        EXPECT_NEAR(e.vmag, c.v, 1e-9) << *c.line;
    }
    // Sirius at 2000 lies within an arcsecond of its Hipparcos place.
    TychoEntry sirius;
    ASSERT_TRUE(ParseTychoLine(kSupplementSirius, sirius, nullptr));
    EXPECT_NEAR(sirius.ra / kDeg, 101.28715533, 0.3 / 3600);
    EXPECT_NEAR(sirius.dec / kDeg, -16.71611586, 0.3 / 3600);
}

TEST(TychoCatalogue, BrokenLinesAreRefused)
{
    auto with = [](std::string line, size_t column, const std::string& text) {
        line.replace(column - 1, text.size(), text);
        return line;
    };
    const std::string bad[] = {
        "",
        kMainWithBoth.substr(0, 205),
        kMainWithBoth + " ",
        with(kMainWithBoth, 1, "   0"),           // region 0
        with(kMainWithBoth, 1, "9538"),           // region beyond the catalogue
        with(kMainWithBoth, 6, "  x13"),          // not a number
        with(kMainWithBoth, 12, "5"),             // component beyond 4
        with(kMainWithBoth, 16, "361.00000000"),  // right ascension beyond 360
        with(kMainWithBoth, 29, "-90.50000000"),  // declination beyond -90
        with(kMainWithBoth, 16, "            "),  // a mean place without a value
        with(with(kMainWithBoth, 111, "      "), 124, "      "),  // no magnitude at all
        with(kMainWithBoth, 143, "120405"),       // a Hipparcos number beyond the catalogue
        with(kSupplementSirius, 116, "   -3"),    // a negative Hipparcos number
    };
    for (const std::string& line : bad) {
        TychoEntry e;
        std::string why;
        EXPECT_FALSE(ParseTychoLine(line, e, &why)) << line;
        EXPECT_FALSE(why.empty()) << line;
    }
}

TychoEntry Entry(int region, int number, int component, int hip, double raDeg, double decDeg, double v)
{
    TychoEntry e;
    e.number = {int16_t(region), int16_t(number), uint8_t(component)};
    e.hip = hip;
    e.ra = raDeg * kDeg;
    e.dec = decDeg * kDeg;
    e.vmag = v;
    return e;
}

std::string Text(const TychoDesignation& t)
{
    return t.Known() ? std::to_string(t.region) + "-" + std::to_string(t.number) + "-" + std::to_string(t.component)
                     : "none";
}

TEST(TychoNumbers, ByHipparcosNumberElseByPlaceAndBrightness)
{
    constexpr double as = 1.0 / 3600;
    std::vector<StarSource> stars = {
        // 0: a Hipparcos star with two entries of its number: the nearer is its own.
        Star(1000, -1, -1, 6.0, 10.0, 20.0, 0, 0, 0, ""),
        // 1: a Hipparcos star no entry names: none, though an entry lies at its place.
        Star(1001, -1, -1, 6.0, 30.0, 20.0, 0, 0, 0, ""),
        // 2: a star outside Hipparcos 1" from an entry of its brightness.
        Star(-1, 5000, -1, 8.0, 50.0, 20.0, 0, 0, 0, ""),
        // 3: one whose only entries are too far or of another brightness.
        Star(-1, -1, -1, 9.0, 70.0, 20.0, 0, 0, 0, ""),
        // 4, 5: two stars between two entries: the nearest pair first (5 and 5-55), then
        // star 4 takes the other.
        Star(-1, -1, -1, 9.5, 90.0, -30.0, 0, 0, 0, ""),
        Star(-1, -1, -1, 9.5, 90.0 + 1.5 * as / std::cos(30 * kDeg), -30.0, 0, 0, 0, ""),
        // 6: across right ascension 0.
        Star(-1, -1, -1, 10.0, 360.0 - 0.2 * as / std::cos(40 * kDeg), 40.0, 0, 0, 0, ""),
        // 7: next to the pole.
        Star(-1, -1, -1, 10.0, 12.0, 90.0 - 0.5 * as, 0, 0, 0, ""),
        // 8, 9: 3 magnitudes off: the entry at the very same place only.
        Star(-1, -1, -1, 7.4, 110.0, 10.0, 0, 0, 0, ""),
        Star(-1, -1, -1, 7.4, 120.0, 10.0, 0, 0, 0, ""),
        // 10: at the place of star 0's entry, which is taken: the other component's.
        Star(-1, -1, -1, 6.5, 10.0, 20.0 + 0.1 * as, 0, 0, 0, ""),
        // 11: at the entry of a Hipparcos star the list lacks.
        Star(-1, -1, -1, 9.0, 80.0, 20.0, 0, 0, 0, ""),
    };
    const std::vector<TychoEntry> entries = {
        Entry(1, 1, 2, 1000, 10.0, 20.0 + 2 * as, 7.0),
        Entry(1, 1, 1, 1000, 10.0, 20.0 + 0.1 * as, 6.1),
        Entry(2, 7, 1, -1, 30.0, 20.0, 6.0),
        Entry(3, 33, 1, -1, 50.0, 20.0 + 1 * as, 8.3),
        Entry(4, 44, 1, -1, 70.0, 20.0 + 3.5 * as, 9.0),   // too far
        Entry(4, 45, 1, -1, 70.0, 20.0 + 0.5 * as, 10.2),  // too faint
        Entry(4, 46, 1, 2000, 80.0, 20.0, 9.0),
        Entry(5, 55, 1, -1, 90.0 + 1.0 * as / std::cos(30 * kDeg), -30.0, 9.5),
        Entry(5, 56, 1, -1, 90.0 - 1.0 * as / std::cos(30 * kDeg), -30.0, 9.5),
        Entry(6, 66, 3, -1, 0.2 * as / std::cos(40 * kDeg), 40.0, 10.3),
        Entry(7, 77, 1, -1, 192.0, 90.0 - 0.5 * as, 9.6),
        Entry(8, 88, 1, -1, 110.0, 10.0 + 0.05 * as, 10.6),
        Entry(9, 99, 1, -1, 120.0, 10.0 + 0.5 * as, 10.6),
    };
    const TychoMatchCounts counts = AssignTychoNumbers(stars, entries);
    const char* want[] = {"1-1-1", "none", "3-33-1", "none", "5-56-1", "5-55-1", "6-66-3", "7-77-1", "8-88-1", "none",
                          "1-1-2",  "4-46-1"};
    for (size_t i = 0; i < stars.size(); ++i)
        EXPECT_EQ(Text(stars[i].tycho), want[i]) << "star " << i;
    EXPECT_EQ(counts.byHipparcos, 1u);
    EXPECT_EQ(counts.hipparcosMissing, 1u);
    EXPECT_EQ(counts.byPlace, 8u);
    EXPECT_EQ(counts.placeMissing, 2u);
}

TEST(TychoNumbers, WrittenAndReadBack)
{
    const std::string folder = TempFolder("tycho");
    std::vector<StarSource> stars = FixtureStars();
    for (StarSource& s : stars) {
        if (s.hip == 32349)
            s.tycho = {5949, 2777, 1};
        if (s.hip < 0 && s.hd < 0)
            s.tycho = {5949, 3167, 2};  // the star of neither Hipparcos nor HD
    }
    const std::vector<const StarSource*> ordered = WriteCatalogue(stars, folder);
    T_Stars layer;
    layer.SetCatalogueFolder(folder);
    layer.SetUserStarFile(folder + "/none.ctl");
    ASSERT_EQ(layer.LoadCatalogue(), 1);
    int32_t sirius = -1, faint = -1, hd = -1;
    for (size_t i = 0; i < ordered.size(); ++i) {
        if (ordered[i]->hip == 32349)
            sirius = int32_t(i);
        if (ordered[i]->hip < 0 && ordered[i]->hd < 0)
            faint = int32_t(i);
        if (ordered[i]->hip < 0 && ordered[i]->hd > 0)
            hd = int32_t(i);
    }
    ASSERT_GE(sirius, 0);
    ASSERT_GE(faint, 0);
    ASSERT_GE(hd, 0);
    struct Case {
        int32_t id;
        uint8_t flags;       // catalogue flags of the description
        const char* tycho;   // its Tycho number, "" none
        const char* name;    // its designation without a name
    };
    const Case cases[] = {
        {sirius, kStarHasHip | kStarTycho | kStarBsc | kStarHd | kStarBayer, "5949-2777-1", "Sirius"},
        {faint, kStarTycho, "5949-3167-2", "Tycho 5949-3167-2"},
        {hd, kStarHd, "", "HD 200003"},
    };
    for (const Case& c : cases) {
        const uint8_t* info = nullptr;
        ASSERT_EQ(layer.GetInfoRecord(c.id, 0, &info), 1);
        EXPECT_EQ(info[0], c.flags) << c.name;
        char number[32] = "";
        if (*c.tycho) {
            EXPECT_EQ(layer.DescReader()->FormatCatalogueNumber(number, sizeof number, 2), 1);
            EXPECT_STREQ(number, c.tycho);
        }
        CString text;
        layer.GetDesignation(c.id, text);
        EXPECT_STREQ(LPCSTR(text), c.name);
    }
    // The star records: the faint star's holds its number, Sirius's its Hipparcos number
    // and the Tycho flag; the Tycho catalogue shows both.
    DisplaySettings s = Settings(1, 254);
    layer.SetSettings(&s.m_starsOn);
    int16_t zones[kStarZoneCount];
    std::fill(zones, zones + kStarZoneCount, int16_t(1));
    g_LimitingMagnitudeCode = 254;
    StarWalk w;
    StarRecord r;
    Vector3 d;
    std::vector<std::string> seen;
    while (layer.NextStar(zones, w, r, d)) {
        CString full;
        layer.GetFullDesignation(r, full);
        seen.push_back(LPCSTR(full));
        if (r.number == faint) {
            EXPECT_EQ(+r.flags, kStarTycho);
            EXPECT_EQ(+r.tycho[0], 5949);
            EXPECT_EQ(+r.tycho[1], 3167);
            EXPECT_EQ(+r.tycho3, 2);
        }
        if (r.number == sirius) {
            EXPECT_EQ(+r.hip, 32349);
        }
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"Star:Sirius", "Star:Tycho 5949-3167-2"}));
    std::filesystem::remove_all(folder);
}

}  // namespace
