// The eclipse search over spans of years against the published eclipse canon: which
// eclipses are listed, their dates, times and kinds, the local search, and the lines of
// circumstances.
#include "events/eclipses/eclipsesearch.h"

#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct Found {
    std::vector<std::string> lines;
    std::vector<EclipseResult> results;
};

Found Search(EclipseSearchType type, int32_t start, int32_t limit, const EclipsePlace* place = nullptr)
{
    Found f;
    EclipseSearch search(type, start, limit, place);
    std::string last, line;
    do {
        EclipseResult r{};
        if (search.Step(last, line, r)) {
            f.lines.push_back(line);
            f.results.push_back(r);
            last = line;
        }
    } while (search.Running());
    EXPECT_EQ(search.Progress(), 100);
    return f;
}

// Minutes between a result and a UT date and time.
double MinutesFrom(const EclipseResult& r, int y, int mo, int d, int h, int mi)
{
    int32_t day = 0;
    double fraction = 0;
    dj(&day, &fraction, int16_t(y), int16_t(mo), int16_t(d), int16_t(h), int16_t(mi), 0.0);
    return ((r.day - day) + (r.fraction - fraction)) * 1440.0;
}

EclipsePlace Place(double latDeg, double lonDeg)
{
    const double k = 3.14159265358979323846 / 180;
    return {latDeg * k, lonDeg * k};
}

}  // namespace

TEST(EclipseSearch, SolarEclipsesOf2017To2024AreListedOnceEachWithTheirCharacter)
{
    // Greatest eclipse (UT) of every solar eclipse of the years, and whether it is central.
    const struct {
        int y, mo, d, h, mi;
        bool central;
    } canon[] = {
        {2017, 2, 26, 14, 53, true},  {2017, 8, 21, 18, 25, true},  {2018, 2, 15, 20, 51, false},
        {2018, 7, 13, 3, 1, false},   {2018, 8, 11, 9, 46, false},  {2019, 1, 6, 1, 41, false},
        {2019, 7, 2, 19, 22, true},   {2019, 12, 26, 5, 17, true},  {2020, 6, 21, 6, 40, true},
        {2020, 12, 14, 16, 13, true}, {2021, 6, 10, 10, 41, true},  {2021, 12, 4, 7, 33, true},
        {2022, 4, 30, 20, 41, false}, {2022, 10, 25, 11, 0, false}, {2023, 4, 20, 4, 16, true},
        {2023, 10, 14, 17, 59, true}, {2024, 4, 8, 18, 17, true},   {2024, 10, 2, 18, 45, true},
    };
    const Found f = Search(EclipseSearchType::Solar, 2017, 2025);
    ASSERT_EQ(f.results.size(), std::size(canon));
    for (size_t i = 0; i < std::size(canon); ++i) {
        const auto& c = canon[i];
        EXPECT_LT(std::fabs(MinutesFrom(f.results[i], c.y, c.mo, c.d, c.h, c.mi)), 3.0) << f.lines[i];
        EXPECT_EQ(f.results[i].code == 0, c.central) << f.lines[i];
        EXPECT_EQ(f.lines[i].substr(f.lines[i].size() - (c.central ? 7 : 11)), c.central ? "Central" : "Non-central")
            << f.lines[i];
    }
    EXPECT_EQ(f.lines[1].substr(0, 24), " Aug  21,  2017AD   18:2");
}

TEST(EclipseSearch, ASingleYearListsOnlyItsOwnEclipsesEvenOneLunationApart)
{
    // 2000: four partial solar eclipses, two of them a month apart (1 and 31 July).
    const Found solar = Search(EclipseSearchType::Solar, 2000, 2001);
    const std::vector<std::string> expected = {
        " Feb  05,  2000AD", " Jul  01,  2000AD", " Jul  31,  2000AD", " Dec  25,  2000AD"};
    ASSERT_EQ(solar.lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(solar.lines[i].substr(0, expected[i].size()), expected[i]);
    // 2020: four penumbral lunar eclipses, 5 June and 5 July among them.
    const Found lunar = Search(EclipseSearchType::Lunar, 2020, 2021);
    ASSERT_EQ(lunar.lines.size(), 4u);
    const int days[][2] = {{1, 10}, {6, 5}, {7, 5}, {11, 30}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lunar.results[i].code, 0) << lunar.lines[i];
        EXPECT_LT(std::fabs(MinutesFrom(lunar.results[i], 2020, days[i][0], days[i][1], 12, 0)), 13 * 60.0)
            << lunar.lines[i];
        EXPECT_NE(lunar.lines[i].find("Penumbral"), std::string::npos) << lunar.lines[i];
    }
}

TEST(EclipseSearch, LunarEclipsesOf2022AreTotalWithTheirFiveContacts)
{
    const Found f = Search(EclipseSearchType::Lunar, 2022, 2023);
    ASSERT_EQ(f.results.size(), 2u);
    EXPECT_LT(std::fabs(MinutesFrom(f.results[0], 2022, 5, 16, 4, 11)), 3.0) << f.lines[0];
    EXPECT_LT(std::fabs(MinutesFrom(f.results[1], 2022, 11, 8, 10, 59)), 3.0) << f.lines[1];
    EXPECT_EQ(f.lines[0].substr(0, 24), " May  16,  2022AD   04:1");
    EXPECT_NE(f.lines[0].find("Umbral"), std::string::npos);

    // Total: all five times; the values of the shadow and the magnitude (1.36 for November).
    EclipseCircumstanceTexts t;
    SolarEclipseRecord solar{};
    LunarEclipseRecord lunar{};
    LocalEclipseRecord local{};
    ASSERT_TRUE(FormatEclipseCircumstances(EclipseSearchType::Lunar, f.results[1].instant, nullptr, t, solar, lunar, local));
    const char* labels[] = {"Moon enters umbra:", "Moon enters totality:", "Middle of eclipse:", "Moon leaves totality:",
                            "Moon leaves umbra:"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t.line[i].rfind(labels[i], 0), 0u) << t.line[i];
    EXPECT_EQ(t.line[2], "Middle of eclipse: Nov  08,  2022AD 10:59  ");
    EXPECT_EQ(t.line[5], "Eclipse type:Umbral");
    EXPECT_EQ(t.line[8].rfind("Magnitude of the eclipse: 1.3", 0), 0u) << t.line[8];
    EXPECT_EQ(t.line[6].rfind("Radius of Earth umbral cone:", 0), 0u);
    EXPECT_EQ(t.line[9], "");
    EXPECT_EQ(t.line[10], "");

    // Partial (2021-11-19): the umbra's contacts without totality; penumbral (2020-01-10):
    // only the middle, the type and the three values.
    const struct {
        int year;
        int month;
        std::vector<bool> shown;
        const char* kind;
    } cases[] = {{2021, 11, {true, false, true, false, true, true, true, true, true, false, false}, "Partial"},
                 {2020, 1, {false, false, true, false, false, true, true, true, true, false, false}, "Penumbral"}};
    for (const auto& c : cases) {
        const Found year = Search(EclipseSearchType::Lunar, c.year, c.year + 1);
        const EclipseResult* r = nullptr;
        for (size_t i = 0; i < year.results.size(); ++i)
            if (year.lines[i].find(c.month == 11 ? "Nov" : "Jan") != std::string::npos)
                r = &year.results[i];
        ASSERT_NE(r, nullptr) << c.kind;
        ASSERT_TRUE(FormatEclipseCircumstances(EclipseSearchType::Lunar, r->instant, nullptr, t, solar, lunar, local));
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(!t.line[i].empty(), bool(c.shown[size_t(i)])) << c.kind << " line " << i << ": " << t.line[i];
        EXPECT_EQ(t.line[5], std::string("Eclipse type:") + c.kind);
    }
}

TEST(EclipseSearch, ALocalSearchKeepsTheEclipsesSeenThereAtTheLocalMaximum)
{
    // Dallas saw the total eclipse of 2024-04-08 (maximum 18:42 UT), not the annular one
    // of October; in 2017 the partial phase of 21 August only.
    const EclipsePlace dallas = Place(32.78, -96.80);
    const Found y2024 = Search(EclipseSearchType::Solar, 2024, 2025, &dallas);
    ASSERT_EQ(y2024.results.size(), 1u);
    EXPECT_LT(std::fabs(MinutesFrom(y2024.results[0], 2024, 4, 8, 18, 42)), 3.0) << y2024.lines[0];
    const Found y2017 = Search(EclipseSearchType::Solar, 2017, 2018, &dallas);
    ASSERT_EQ(y2017.results.size(), 1u);
    EXPECT_EQ(y2017.lines[0].substr(0, 17), " Aug  21,  2017AD");
    // Sydney saw neither eclipse of 2024.
    const EclipsePlace sydney = Place(-33.87, 151.21);
    EXPECT_TRUE(Search(EclipseSearchType::Solar, 2024, 2025, &sydney).results.empty());
    // A lunar search does not look at the place.
    EXPECT_EQ(Search(EclipseSearchType::Lunar, 2022, 2023, &sydney).results.size(), 2u);

    // The circumstances at the place: the local times with the global places.
    EclipseCircumstanceTexts t;
    SolarEclipseRecord solar{};
    LunarEclipseRecord lunar{};
    LocalEclipseRecord local{};
    ASSERT_TRUE(FormatEclipseCircumstances(EclipseSearchType::Solar, y2024.results[0].instant, &dallas, t, solar, lunar,
                                           local));
    EXPECT_EQ(t.line[0], "Eclipse begins");
    EXPECT_EQ(t.line[2], "Greatest eclipse");
    EXPECT_EQ(t.line[4], "Eclipse ends");
    EXPECT_EQ(t.line[3].substr(0, 22), " Apr  08,  2024AD 18:4") << t.line[3];
    EXPECT_EQ(t.line[1].substr(0, 20), " Apr  08,  2024AD 17") << t.line[1];   // first contact 17:23 UT
    EXPECT_EQ(t.line[6], "Eclipse type:Total");
    EXPECT_EQ(t.line[7], "Eclipse character:Central");
    EXPECT_EQ(t.line[10].rfind("Magnitude of the eclipse: 1.0", 0), 0u) << t.line[10];
    // Without the place: greatest eclipse 18:17 UT at 25 deg 17' N, 104 deg 08' W.
    ASSERT_TRUE(FormatEclipseCircumstances(EclipseSearchType::Solar, y2024.results[0].instant, nullptr, t, solar, lunar,
                                           local));
    EXPECT_EQ(t.line[3].substr(0, 22), " Apr  08,  2024AD 18:1") << t.line[3];
    EXPECT_NE(t.line[3].find("  25\xB0"), std::string::npos) << t.line[3];
    EXPECT_NE(t.line[3].find("'N  104\xB0"), std::string::npos) << t.line[3];
    EXPECT_EQ(t.line[3].substr(t.line[3].size() - 1), "W");
}

TEST(EclipseSearch, YearsErasAndTheWalkAcrossTheBirthOfChrist)
{
    const struct {
        int32_t startYear, startEra, endYear, endEra, start, limit;
    } cases[] = {
        {1997, 0, 2000, 0, 1997, 2001}, {5, 1, 1, 1, -5, 0}, {10, 1, 10, 0, -10, 11}, {2000, 0, 2000, 0, 2000, 2001},
        {2001, 0, 2000, 0, 2001, 2001},   // start after end: start >= limit, no search
    };
    for (const auto& c : cases) {
        int32_t start = 0, limit = 0;
        EclipseSearchYears(c.startYear, c.startEra, c.endYear, c.endEra, start, limit);
        EXPECT_EQ(start, c.start) << c.startYear;
        EXPECT_EQ(limit, c.limit) << c.startYear;
    }
    // 1 BC and AD 1 searched together list what each year lists alone: no eclipse twice.
    const Found bc = Search(EclipseSearchType::Lunar, -1, 0);
    const Found ad = Search(EclipseSearchType::Lunar, 1, 2);
    const Found both = Search(EclipseSearchType::Lunar, -1, 2);
    ASSERT_FALSE(bc.lines.empty());
    std::vector<std::string> joined = bc.lines;
    joined.insert(joined.end(), ad.lines.begin(), ad.lines.end());
    EXPECT_EQ(both.lines, joined);
    for (const std::string& l : bc.lines)
        EXPECT_NE(l.find("1BC"), std::string::npos) << l;
    // The partial eclipse of 29 December 1 BC lies in the probe that reaches into AD 1.
    ASSERT_EQ(bc.lines.size(), 3u);
    EXPECT_EQ(bc.lines[2].substr(0, 15), " Dec  29,  1BC ");
}

TEST(EclipseSearch, TheSameEclipseFoundAgainIsNotListedTwice)
{
    EclipseSearch first(EclipseSearchType::Lunar, 2022, 2023, nullptr);
    std::string line;
    EclipseResult r{};
    while (first.Running() && !first.Step("", line, r)) {
    }
    ASSERT_FALSE(line.empty());
    // The probe that found it, asked again with its line as the last one.
    EclipseSearch again(EclipseSearchType::Lunar, 2022, 2023, nullptr);
    std::string line2;
    EclipseResult r2{};
    bool listed = false;
    while (again.Running() && again.Instant() <= r.instant)
        listed = again.Step(line, line2, r2) || listed;
    EXPECT_FALSE(listed);
    EXPECT_EQ(line2, line);
}
