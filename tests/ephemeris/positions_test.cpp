// Positions of the Sun, planets, Pluto and the Moon against independent
// references: the worked examples of the standard textbook and a stored
// table of JPL-based positions (tests/data/ephemeris/reference_positions.txt).
#include "ephemeris/k32_internal.h"
#include "ephemeris/kosmil32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kDeg = 0.017453292519943295;
constexpr double kArcsec = kDeg / 3600.0;

double SeparationArcsec(const double a[3], const double b[3])
{
    return VectorsAngle(0, a, b) / kArcsec;
}

void Split(double jdv, int32_t* day, double* fraction)
{
    *day = static_cast<int32_t>(std::floor(jdv));
    *fraction = jdv - std::floor(jdv);
}

struct RefRow {
    double jd;
    int code;
    double v[3];
};

std::vector<RefRow> LoadReference()
{
    std::vector<RefRow> rows;
    std::ifstream in(std::string(NX_TEST_DATA) + "/ephemeris/reference_positions.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        RefRow r;
        double ra, dec, dist;
        if (!(ls >> r.jd >> r.code >> ra >> dec >> dist)) continue;
        double s[3] = {dist, ra * kDeg, dec * kDeg};
        sfp(s, r.v);
        rows.push_back(r);
    }
    return rows;
}

}  // namespace

// One tolerance per body over 1800-2200 (Pluto 1900-2100), arcseconds, as
// seen from the body's centre of reference (heliocentric planets, the Moon
// and the Sun from the Earth).
TEST(PlanetEphemeris, MatchesJplBasedReferenceTable)
{
    const std::vector<RefRow> rows = LoadReference();
    ASSERT_GT(rows.size(), 800u);
    struct Limit {
        const char* name;
        double arcsec;
        double relDistance;
    };
    const std::map<int, Limit> limits = {
        {1, {"Mercury", 1.0, 1e-6}}, {2, {"Venus", 1.0, 1e-6}},   {4, {"Mars", 1.0, 1e-6}},
        {5, {"Jupiter", 2.0, 2e-6}}, {6, {"Saturn", 2.0, 2e-6}},  {7, {"Uranus", 2.0, 2e-6}},
        {8, {"Neptune", 2.0, 2e-6}}, {9, {"Pluto", 2.0, 1e-5}},   {10, {"Moon", 2.0, 1e-5}},
        {11, {"Sun", 1.0, 1e-6}},
    };
    std::map<int, double> worst, worstDist;
    for (const RefRow& r : rows) {
        if (r.code == 9 && (r.jd < 2415020.5 || r.jd > 2488069.5)) continue;  // Pluto: 1900-2100
        int32_t day;
        double fr, p[3], v[3];
        Split(r.jd, &day, &fr);
        ASSERT_EQ(PlanetEphemeris(day, fr, r.code, 2, p, v), 1);
        double sep = SeparationArcsec(p, r.v);
        double dd = std::fabs(vmod(p) / vmod(r.v) - 1.0);
        worst[r.code] = std::max(worst[r.code], sep);
        worstDist[r.code] = std::max(worstDist[r.code], dd);
        const Limit& lim = limits.at(r.code);
        EXPECT_LT(sep, lim.arcsec) << lim.name << " at JD " << r.jd;
        EXPECT_LT(dd, lim.relDistance) << lim.name << " distance at JD " << r.jd;
    }
    for (const auto& [code, w] : worst)
        std::printf("  %-8s worst %.3f\"  distance %.2e\n", limits.at(code).name, w, worstDist[code]);
}
