// The conjunction search against the ephemeris library: known conjunctions, and every
// close approach that a brute-force scan of the separations finds over several years.
#include "events/conjunctions/conjdialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Found {
    double jd;          // ephemeris time
    double separation;  // degrees
};

struct Observer {
    int16_t code = 0, number = 3, bodyFrame = 0;
    double vector[3] = {0, 0, 0};
};

// The search run as the dialog runs it, without the dialog.
std::vector<Found> Search(int startYear, int endYear, double limit, const std::vector<int>& bodies,
                          const Observer& obs = {}, int* steps = nullptr)
{
    ConjunctionSearchCopy copy;
    copy.m_ownerCode = obs.code;
    copy.m_ownerNumber = obs.number;
    copy.m_observerInBodyFrame = obs.bodyFrame;
    for (int i = 0; i < 3; ++i) copy.m_observerVector[i] = obs.vector[i];
    int16_t selected[11] = {};
    for (int b : bodies) selected[b] = 1;
    std::vector<Found> out;
    if (!CConjunctionsDialog::BeginSearch(copy, startYear, endYear, limit, selected)) return out;
    double S = 0, E = 0;
    CConjunctionsDialog::SearchInterval(startYear, endYear, &S, &E);
    ConjunctionRunHooks hooks;
    hooks.found = [&](int32_t day, double fraction, double separation) {
        out.push_back({day + fraction + ET_UT(day, fraction) / 86400.0, separation});
    };
    int n = 0;
    hooks.pump = [&] {
        ++n;
        return false;
    };
    CConjunctionsDialog::RunSearchLoop(copy, S, E, hooks);
    if (steps) *steps = n;
    return out;
}

// Separation (degrees) of body b from body r seen by the observer, from the library's
// double-precision positions.
double Separation(int r, int b, double jd, const Observer& obs = {})
{
    int16_t sel[11] = {};
    sel[r] = sel[b] = 1;
    ConjunctionObserver o;
    ConjunctionCoords c[11];
    EXPECT_EQ(GetConjunctionPlanetCoords(obs.number, obs.code, obs.bodyFrame, sel, obs.vector, jd, &o, c), 1);
    double a[3], d[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = c[r].p[i] - o.position[i];
        d[i] = c[b].p[i] - o.position[i];
    }
    return VectorsAngle(0, a, d) * 57.29577951308232;
}

// Local minima of a pair's separation below the limit, by a scan every `step` days,
// each polished by golden-section search.
std::vector<Found> BruteForce(int r, int b, int startYear, int endYear, double limit, double step)
{
    double S = 0, E = 0;
    CConjunctionsDialog::SearchInterval(startYear, endYear, &S, &E);
    std::vector<Found> out;
    double prev2 = Separation(r, b, S), prev1 = Separation(r, b, S + step);
    for (double t = S + 2 * step; t <= E; t += step) {
        const double cur = Separation(r, b, t);
        if (prev1 < prev2 && prev1 <= cur) {
            double lo = t - 2 * step, hi = t;
            for (int k = 0; k < 60; ++k) {
                const double m1 = lo + (hi - lo) * 0.382, m2 = lo + (hi - lo) * 0.618;
                if (Separation(r, b, m1) < Separation(r, b, m2)) hi = m2;
                else lo = m1;
            }
            const double tm = (lo + hi) / 2;
            const double s = Separation(r, b, tm);
            if (s < limit) out.push_back({tm, s});
        }
        prev2 = prev1;
        prev1 = cur;
    }
    return out;
}

std::string Date(double jdET)
{
    int16_t y = 0, m = 0, d = 0, h = 0, mi = 0;
    const int32_t day = int32_t(std::floor(jdET));
    jd(day, jdET - day, &y, &m, &d, nullptr, &h, &mi, nullptr);
    char text[40];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d", y, m, d, h, mi);
    return text;
}

double Jd(int y, int m, int d, int h = 0)
{
    int32_t day = 0;
    double f = 0;
    dj(&day, &f, int16_t(y), int16_t(m), int16_t(d), int16_t(h), 0, 0.0);
    return day + f;
}

}  // namespace

TEST(ConjunctionSearch, FindsKnownConjunctionsOnTheirDaysWithTheLibrarysSeparation)
{
    struct Case {
        const char* name;
        int year;
        std::vector<int> bodies;
        double limit, from, to;     // the conjunction lies between from and to (ET)
        double separation, tolerance;
    };
    const Case cases[] = {
        // The great conjunction of 2020 lies in the last coarse step of the year.
        {"Jupiter-Saturn", 2020, {4, 5}, 1.0, Jd(2020, 12, 21, 12), Jd(2020, 12, 22), 0.10, 0.01},
        {"Venus-Jupiter", 2023, {1, 4}, 1.0, Jd(2023, 3, 1, 12), Jd(2023, 3, 2, 12), 0.5, 0.05},
        {"Mercury-Sun (transit)", 2019, {0, 10}, 0.5, Jd(2019, 11, 11, 12), Jd(2019, 11, 11, 18), 0.0, 0.1},
    };
    for (const Case& c : cases) {
        const std::vector<Found> found = Search(c.year, c.year, c.limit, c.bodies);
        // The one conjunction in the window (Mercury has a second, superior one in May).
        const Found* hit = nullptr;
        int inside = 0;
        for (const Found& f : found) {
            // Every reported separation is the library's at the reported time, to the rounding.
            EXPECT_NEAR(f.separation, Separation(c.bodies[0], c.bodies[1], f.jd), 0.0015) << c.name;
            if (f.jd >= c.from && f.jd <= c.to) {
                hit = &f;
                ++inside;
            }
        }
        ASSERT_EQ(inside, 1) << c.name;
        EXPECT_LE(found.size(), 2u) << c.name;
        EXPECT_NEAR(hit->separation, c.separation, c.tolerance) << c.name << " " << Date(hit->jd);
    }
}

TEST(ConjunctionSearch, TheClosestApproachSeenFromLondonIsTheApparentOne)
{
    // The minima of the apparent topocentric separations seen from London (51.5072 N,
    // 0.1276 W), from a JPL-based ephemeris: swetest 2.10.03 with swe-basic-data, its
    // apparent places with -topo, the separation's minimum by golden-section search. The
    // light time moves them minutes from the geometric minima; the separations agree.
    struct Case {
        const char* name;
        int a, b;
        int month, day, hour, minute, second;  // UT
        double separation;
    };
    const Case cases[] = {
        {"Venus-Jupiter", 1, 4, 8, 26, 2, 55, 10, 0.494},
        {"Venus-Saturn", 1, 5, 5, 7, 18, 46, 59, 0.604},
        {"Venus-Mars", 1, 3, 11, 25, 0, 40, 56, 0.310},
    };
    Observer london;
    london.bodyFrame = 1;
    equator(3, 51.5072 / 57.29577951308232, -0.1276 / 57.29577951308232, 0.0, london.vector);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double reference = Jd(2027, c.month, c.day, c.hour) + (c.minute * 60 + c.second) / 86400.0;
        const Found* hit = nullptr;
        const std::vector<Found> found = Search(2027, 2027, 1.0, {c.a, c.b}, london);
        for (const Found& f : found) {
            const int32_t day = int32_t(std::floor(f.jd));
            const double ut = f.jd - ET_UT(day, f.jd - day) / 86400.0;
            if (std::fabs(ut - reference) < 1)
                hit = &f;
        }
        ASSERT_NE(hit, nullptr);
        const int32_t day = int32_t(std::floor(hit->jd));
        const double seconds = (hit->jd - ET_UT(day, hit->jd - day) / 86400.0 - reference) * 86400;
        EXPECT_LT(std::fabs(seconds), 60.0) << seconds << " s";
        EXPECT_NEAR(hit->separation, c.separation, 0.002);
    }
}

TEST(ConjunctionSearch, MissesNoApproachThatADenseScanFinds)
{
    // Pairs that take each branch of the approach predictor for an observer at the
    // Earth's centre (inner pair, inner-outer, outer pair, with the Sun) and the Moon,
    // with a scan fine enough for each pair's fastest approaches.
    struct Case {
        int r, b;
        int from, to;
        double limit, scanStep;
    };
    const Case cases[] = {
        {0, 1, 2000, 2009, 3.0, 0.5},   // Mercury-Venus
        {1, 3, 2000, 2009, 3.0, 0.5},   // Venus-Mars
        {3, 4, 2000, 2011, 3.0, 1.0},   // Mars-Jupiter
        {4, 5, 1995, 2024, 2.0, 2.0},   // Jupiter-Saturn
        {0, 10, 2000, 2004, 3.0, 0.5},  // Mercury-Sun
        {4, 10, 2000, 2009, 2.0, 1.0},  // Jupiter-Sun
        {0, 3, 2000, 2009, 3.0, 0.5},   // Mercury-Mars
        {0, 4, 2000, 2009, 3.0, 0.5},   // Mercury-Jupiter
        {1, 5, 2000, 2009, 3.0, 0.5},   // Venus-Saturn
        {1, 10, 2000, 2009, 3.0, 0.5},  // Venus-Sun
        {3, 10, 2000, 2009, 3.0, 0.5},  // Mars-Sun
        {4, 9, 2020, 2022, 5.0, 0.1},   // Jupiter-Moon
        {0, 9, 2000, 2002, 5.0, 0.1},   // Mercury-Moon
        {9, 10, 2000, 2002, 5.0, 0.1},  // Moon-Sun
    };
    for (const Case& c : cases) {
        const std::vector<Found> found = Search(c.from, c.to, c.limit, {c.r, c.b});
        const std::vector<Found> truth = BruteForce(c.r, c.b, c.from, c.to, c.limit, c.scanStep);
        const std::string name = std::to_string(c.r) + "-" + std::to_string(c.b);
        EXPECT_FALSE(truth.empty()) << name;
        // Every approach clearly inside the limit is reported once, at its time.
        for (const Found& t : truth) {
            if (t.separation > c.limit - 0.05) continue;
            int matches = 0;
            for (const Found& f : found)
                if (std::fabs(f.jd - t.jd) < 0.5) {
                    ++matches;
                    EXPECT_NEAR(f.separation, t.separation, 0.002) << name << " " << Date(t.jd);
                }
            EXPECT_EQ(matches, 1) << name << " approach of " << Date(t.jd) << " at " << t.separation;
        }
        // Nothing reported that is not an approach within the limit.
        for (const Found& f : found) {
            EXPECT_LE(f.separation, c.limit) << name;
            bool real = false;
            for (const Found& t : truth) real = real || std::fabs(f.jd - t.jd) < 0.5;
            EXPECT_TRUE(real) << name << " reported " << Date(f.jd) << " at " << f.separation;
        }
    }
}

TEST(ConjunctionSearch, SeveralBodiesMeetInTheCommonWindowAtTheLargestPairSeparation)
{
    // Jupiter, Saturn and the Moon in late 2020: the separations are measured from
    // Jupiter, the lowest body.
    const double limit = 5.0;
    const std::vector<Found> found = Search(2020, 2020, limit, {4, 5, 9});
    ASSERT_FALSE(found.empty());
    for (const Found& f : found) {
        const double js = Separation(4, 5, f.jd), jm = Separation(4, 9, f.jd);
        EXPECT_LE(js, limit) << Date(f.jd);
        EXPECT_LE(jm, limit) << Date(f.jd);
        EXPECT_NEAR(f.separation, std::max(js, jm), 0.0015) << Date(f.jd);
    }
    // The pair alone meets the Moon more often than all three together.
    EXPECT_GT(Search(2020, 2020, limit, {4, 9}).size(), found.size());
}

TEST(ConjunctionSearch, ThePredictorSkipsTheYearsWithoutApproaches)
{
    // Jupiter and Saturn from the Earth's centre, 2001-2030: the search time jumps over
    // most of the twenty years to the conjunction of 2020 (less a margin of 40 per cent
    // of the wait), and the run takes far fewer steps than a walk by tenths of a year.
    ConjunctionSearchCopy copy;
    copy.m_ownerCode = 0;
    copy.m_ownerNumber = 3;
    int16_t sel[11] = {};
    sel[4] = sel[5] = 1;
    ASSERT_EQ(CConjunctionsDialog::BeginSearch(copy, 2001, 2030, 1.0, sel), 1);
    const double now = g_ConjunctionSearch.m_julianDay + g_ConjunctionSearch.m_dayFraction;
    EXPECT_GT(now, Jd(2011, 1, 1)) << Date(now);
    EXPECT_LT(now, Jd(2020, 12, 21)) << Date(now);
    int steps = 0;
    const std::vector<Found> found = Search(2001, 2030, 1.0, {4, 5}, {}, &steps);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_LT(steps, 30 * 365 / 36 / 3) << steps;

    // No prediction with the Moon, or for an observer away from the planets without the Sun.
    struct Case {
        std::vector<int> bodies;
        int16_t code, number;
    };
    const Case still[] = {{{4, 9}, 0, 3}, {{4, 5}, 0, 10}, {{4, 5}, 5, 11}};
    for (const Case& c : still) {
        ConjunctionSearchCopy k;
        k.m_ownerCode = c.code;
        k.m_ownerNumber = c.number;
        if (c.code == 5) k.m_observerVector[0] = 1.0;
        int16_t s[11] = {};
        for (int b : c.bodies) s[b] = 1;
        ASSERT_EQ(CConjunctionsDialog::BeginSearch(k, 2001, 2030, 1.0, s), 1);
        EXPECT_EQ(g_ConjunctionSearch.m_julianDay + g_ConjunctionSearch.m_dayFraction, Jd(2001, 1, 1))
            << c.bodies[0] << "-" << c.bodies[1] << " owner " << c.code << "/" << c.number;
    }
}

TEST(ConjunctionSearch, FewerThanTwoBodiesStartNothing)
{
    ConjunctionSearchCopy copy;
    int16_t sel[11] = {};
    sel[4] = 1;
    EXPECT_EQ(CConjunctionsDialog::BeginSearch(copy, 2000, 2001, 2.0, sel), 0);
}

TEST(ConjunctionEngine, ARateDipWithoutASignChangeIsSeenAtTheStepStart)
{
    // rates[i] at t0, rates[11 + i] at t1, previous[11 + i] one step before t0.
    g_ConjunctionSearch = ConjunctionSearchState{};
    g_ConjunctionSearch.m_referenceBody = 4;
    g_ConjunctionSearch.m_bodySelected[4] = g_ConjunctionSearch.m_bodySelected[5] = 1;
    struct Case {
        int32_t previous, a, b;
        int16_t dip;
    };
    const Case cases[] = {
        {900, 100, 800, 1},     // a minimum of |rate| at t0
        {-900, -100, -800, 1},  // the same, negative
        {900, 100, -800, 0},    // a sign change: the zero crossing is the classifier's
        {900, 500, 400, 0},     // still falling
        {300, 500, 800, 0},     // rising
    };
    for (const Case& c : cases) {
        g_ConjunctionSearch.m_restart = 1;  // clears the latch
        int32_t rates[22] = {}, previous[22] = {};
        rates[5] = c.a;
        rates[16] = c.b;
        previous[16] = c.previous;
        EXPECT_EQ(CConjunctionsDialog::DetectRateDip(rates, previous), c.dip) << c.previous << " " << c.a << " " << c.b;
    }
    // With two bodies a dip in one of them sets the latch but is not yet taken; a second
    // one in a row is.
    g_ConjunctionSearch.m_bodySelected[6] = 1;
    g_ConjunctionSearch.m_restart = 1;
    int32_t rates[22] = {}, previous[22] = {};
    rates[5] = 100, rates[16] = 800, previous[16] = 900;
    rates[6] = 500, rates[17] = 400, previous[17] = 900;
    EXPECT_EQ(CConjunctionsDialog::DetectRateDip(rates, previous), 0);
    g_ConjunctionSearch.m_restart = 0;
    EXPECT_EQ(CConjunctionsDialog::DetectRateDip(rates, previous), 1);
    EXPECT_EQ(CConjunctionsDialog::SignsDiffer(0, -5), 0);
    EXPECT_EQ(CConjunctionsDialog::SignsDiffer(0, 5), 1);
}

TEST(ConjunctionEngine, SeparationsNearTheEndsOfTheCosineAreExact)
{
    EXPECT_EQ(ConjunctionSeparation(1.0 - 5e-10), 0.0);
    EXPECT_EQ(ConjunctionSeparation(-1.0 + 5e-10), 180.0);
    EXPECT_NEAR(ConjunctionSeparation(std::cos(0.01)), 0.5729577951, 1e-6);
    EXPECT_NEAR(ConjunctionSeparation(0.0), 90.0, 1e-12);
}

TEST(ConjunctionEngine, TheObjectiveIsTheFixedPointRateOfTheBodyExamined)
{
    // d/dt of the cosine of the Jupiter-Saturn separation against a difference quotient
    // of the library's directions.
    g_ConjunctionSearch = ConjunctionSearchState{};
    auto& g = g_ConjunctionSearch;
    g.m_ownerCode = 0;
    g.m_ownerNumber = 3;
    g.m_referenceBody = 4;
    g.m_bodySelected[4] = g.m_bodySelected[5] = 1;
    g.m_currentBody = 5;
    const double t = Jd(2020, 11, 1), h = 0.5;
    auto cosine = [](double jd) { return std::cos(Separation(4, 5, jd) / 57.29577951308232); };
    const double expected = (cosine(t + h) - cosine(t - h)) / (2 * h);
    EXPECT_NEAR(double(ZeroConjunctionFunction(t)), expected, 1e-6 + 1e-3 * std::fabs(expected));
    EXPECT_GT(double(ZeroConjunctionFunction(t)), 0.0);  // closing in before 21 December
    EXPECT_LT(double(ZeroConjunctionFunction(Jd(2021, 1, 15))), 0.0);
}
