// The constellations of the month and the overview table of the Sky Diary.
#include "events/skydiary/constellationsofmonth.h"
#include "events/skydiary/overviewtable.h"
#include <erfa.h>
#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {
constexpr double kDeg = M_PI / 180;
}

TEST(SkyDiaryConstellations, ListedWhenEveryOtherVertexIsUpAtNightOnTheFifthAndTheTwentyFifth)
{
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / "skydiary_constellations.ctl";
    std::ofstream(file, std::ios::binary) << "  1  2 99  3  4";
    ConstellationsOfMonthRequest q;
    q.path = file.string();
    q.year = 2024;
    q.month = 12;
    q.place.latitude = 50 * kDeg;
    q.place.longitude = 14 * kDeg;
    std::vector<int> tested;
    q.boundary = [&](int k, std::string& name, std::vector<std::pair<double, double>>& v) {
        tested.push_back(k);
        name = "C" + std::to_string(k);
        switch (k) {
        case 1:  // near the pole: up all night
            for (int i = 0; i < 7; ++i)
                v.emplace_back(i * 0.5, 85 * kDeg);
            break;
        case 2:  // far south: never up
            v.assign(3, {1.0, -80 * kDeg});
            break;
        case 3:  // no vertices: listed without a test
            break;
        case 4:  // one good point, then one that never rises, at an odd vertex skipped, then at an even one
            v = {{1.0, 85 * kDeg}, {1.0, -80 * kDeg}, {1.0, -80 * kDeg}};
            break;
        }
        return true;
    };
    std::vector<std::string> progress, names;
    q.progress = [&](const char* format, int percent) {
        char text[16];
        std::snprintf(text, sizeof text, format, percent);
        progress.push_back(text);
    };
    q.onName = [&](const std::string& name) { names.push_back(name); };
    EXPECT_EQ(FindConstellationsOfMonth(q), (std::vector<std::string>{"C1", "C3"}));
    EXPECT_EQ(names, (std::vector<std::string>{"C1", "C3"}));
    EXPECT_EQ(tested, (std::vector<int>{1, 2, 3, 4}));  // 99 is skipped
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), "100 %");
    EXPECT_EQ(progress.front(), "0 %");
    fs::remove(file);

    q.path = "/nonexistent/constellations.ctl";
    EXPECT_TRUE(FindConstellationsOfMonth(q).empty());
}

// A damaged or hostile file holds more fields than there are constellations: only as many
// are tested as there are constellations (each test asks for slow visibility results,
// inside the selection of the entry), and the progress stays within 0 to 100 %.
TEST(SkyDiaryConstellations, NoMoreCandidatesAreTestedThanThereAreConstellations)
{
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / "skydiary_constellations_long.ctl";
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 100000; ++i)
            out << " 12";
    }
    ConstellationsOfMonthRequest q;
    q.path = file.string();
    q.year = 2024;
    q.month = 12;
    int asked = 0;
    q.boundary = [&](int, std::string& name, std::vector<std::pair<double, double>>&) {
        ++asked;
        name = "Gemini";
        return true;
    };
    int lowest = 0, highest = 0;
    q.progress = [&](const char*, int percent) {
        lowest = std::min(lowest, percent);
        highest = std::max(highest, percent);
    };
    EXPECT_EQ(FindConstellationsOfMonth(q).size(), 88u);
    EXPECT_EQ(asked, 88);
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 100);
    fs::remove(file);
}

TEST(SkyDiaryOverview, TheTableOfTheFifteenthAndItsCellTexts)
{
    OverviewRow rows[kOverviewRows];
    int32_t jd;
    double fraction;
    dj(&jd, &fraction, 2024, 12, 1, 0, 0, 0.0);
    ComputeOverviewTable(jd, fraction, [](double, double dec) { return dec < 0 ? 5 : -1; },
                         [](int i) { return i == 5 ? std::string("Sagittarius") : std::string(); }, rows);
    // The Sun on 2024 December 15: RA 17h 31m, Dec -23.2 degrees.
    EXPECT_EQ(OverviewCell(rows[0], 0).substr(0, 6), "17h31m");
    EXPECT_EQ(OverviewCell(rows[0], 1).substr(0, 4), "-23\xB0");
    EXPECT_EQ(OverviewCell(rows[0], 2), "Sagittarius");
    EXPECT_EQ(OverviewCell(rows[0], 3), "0\xB0");
    EXPECT_EQ(OverviewCell(rows[0], 7), "1.00");
    EXPECT_EQ(OverviewCell(rows[0], 4).substr(0, 4), "0.98");
    // Venus in the evening sky, about 46 degrees from the Sun, bright.
    EXPECT_NEAR(rows[2].elongation, 46, 3);
    EXPECT_LT(rows[2].magnitude, -4.0);
    EXPECT_GT(rows[2].phase, 0.5);
    // Jupiter at opposition: about 180 degrees.
    EXPECT_GT(rows[4].elongation, 170);

    OverviewRow south;
    south.declination = -0.5 * kDeg;
    south.diameter = (32.0 / 60 + 31.0 / 3600) * kDeg;
    south.rightAscension = 0;
    EXPECT_EQ(OverviewCell(south, 1), "-00\xB0 30' 00\"");
    EXPECT_EQ(OverviewCell(south, 6), "32' 31\"");
    EXPECT_EQ(OverviewCell(south, 0), "00h00m00s");
    EXPECT_EQ(OverviewCell(south, 2), "");
}

TEST(SkyDiaryOverview, TheSunsRowIsItsApparentPlaceOfTheDateLikeThePlanets)
{
    // The reference: ERFA's Earth, the annual aberration of its barycentric velocity, and
    // the IAU 2006/2000A precession-nutation to the true equator and equinox of the date,
    // at 0h of the 15th. The Sun's J2000 geometric place lies about 20' away from it.
    for (const int month : {3, 6, 9, 12}) {
        SCOPED_TRACE(month);
        int32_t jd;
        double fraction;
        dj(&jd, &fraction, 2027, int16_t(month), 1, 0, 0, 0.0);
        OverviewRow rows[kOverviewRows];
        ComputeOverviewTable(jd, fraction, nullptr, nullptr, rows);
        int32_t day;
        double dayFraction;
        dj(&day, &dayFraction, 2027, int16_t(month), 15, 0, 0, 0.0);
        const double mjd = day - 2400000.5 + dayFraction;
        double pvh[2][3], pvb[2][3];
        eraEpv00(2400000.5, mjd, pvh, pvb);
        const double p[3] = {-pvh[0][0], -pvh[0][1], -pvh[0][2]};
        const double em = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        double n[3] = {p[0] / em, p[1] / em, p[2] / em};
        double v[3], v2 = 0;
        for (int i = 0; i < 3; ++i) {
            v[i] = pvb[1][i] / 173.1446326846693;
            v2 += v[i] * v[i];
        }
        double aberrated[3], rnpb[3][3], apparent[3];
        eraAb(n, v, em, std::sqrt(1 - v2), aberrated);
        eraPnm06a(2400000.5, mjd, rnpb);
        eraRxp(rnpb, aberrated, apparent);
        double ra = 0, dec = 0;
        eraC2s(apparent, &ra, &dec);
        ra = eraAnp(ra);
        const double arcsec = 180 / M_PI * 3600;
        EXPECT_NEAR(std::remainder(rows[0].rightAscension - ra, 2 * M_PI) * std::cos(dec) * arcsec, 0, 1.0);
        EXPECT_NEAR((rows[0].declination - dec) * arcsec, 0, 1.0);
        EXPECT_NEAR(rows[0].distance, em, 1e-6);
    }
}
