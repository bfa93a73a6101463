// Positions of the Sun, planets, Pluto and the Moon against independent
// references: the worked examples of the standard textbook and a stored
// table of JPL-based positions (tests/data/ephemeris/reference_positions.txt).
#include "ephemeris/k32_internal.h"
#include "ephemeris/kosmil32.h"
#include "ephemeris/kosmil32_integr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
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

// One tolerance per body over 1800-2200, arcseconds, as seen from the body's
// centre of reference (heliocentric planets, the Moon and the Sun from the
// Earth), set a little above what each body reaches (the Moon keeps the
// tolerance it had before the table grew to 201 dates). Uranus and Pluto start
// from a state fitted to the same JPL-based reference over 1995-2005, so
// their rows in that decade are not independent checks; the others are.
TEST(PlanetEphemeris, MatchesJplBasedReferenceTable)
{
    const std::vector<RefRow> rows = LoadReference();
    ASSERT_GT(rows.size(), 2000u);
    struct Limit {
        const char* name;
        double arcsec;
        double relDistance;
    };
    const std::map<int, Limit> limits = {
        {1, {"Mercury", 0.3, 1e-6}}, {2, {"Venus", 0.3, 1e-6}},   {4, {"Mars", 0.6, 1e-6}},
        {5, {"Jupiter", 0.6, 2e-6}}, {6, {"Saturn", 0.6, 2e-6}},  {7, {"Uranus", 0.6, 5e-6}},
        {8, {"Neptune", 0.8, 5e-6}}, {9, {"Pluto", 0.5, 5e-6}},   {10, {"Moon", 2.0, 1e-5}},
        {11, {"Sun", 0.3, 1e-6}},
    };
    std::map<int, double> worst, worstDist;
    std::map<int, int> count;
    for (const RefRow& r : rows) {
        int32_t day;
        double fr, p[3], v[3];
        Split(r.jd, &day, &fr);
        ASSERT_EQ(PlanetEphemeris(day, fr, r.code, 2, p, v), 1);
        double sep = SeparationArcsec(p, r.v);
        double dd = std::fabs(vmod(p) / vmod(r.v) - 1.0);
        worst[r.code] = std::max(worst[r.code], sep);
        worstDist[r.code] = std::max(worstDist[r.code], dd);
        ++count[r.code];
        const Limit& lim = limits.at(r.code);
        EXPECT_LT(sep, lim.arcsec) << lim.name << " at JD " << r.jd;
        EXPECT_LT(dd, lim.relDistance) << lim.name << " distance at JD " << r.jd;
    }
    for (const auto& [code, lim] : limits) EXPECT_EQ(count[code], 201) << lim.name << ": rows in the table";
    for (const auto& [code, w] : worst)
        std::printf("  %-8s worst %.3f\"  distance %.2e\n", limits.at(code).name, w, worstDist[code]);
}

namespace {

// Ecliptic longitude and latitude (deg) of the mean ecliptic and equinox of
// date of a J2000 equatorial vector.
void EclipticOfDate(int32_t day, double fraction, const double v[3], double* lon, double* lat)
{
    double rbp[9], eps, E[9], w[3], u[3], s[3];
    reduction_matrix(0, 3, 2451545, 0.0, day, fraction, nullptr, nullptr, nullptr, rbp, nullptr, nullptr, nullptr);
    nutation(day, fraction, nullptr, &eps, nullptr, nullptr);
    EquatorToEcliptical(eps, E);
    mprod(rbp, v, w, 3, 3, 1);
    mprod(E, w, u, 3, 3, 1);
    psf(u, 0.0, s);
    *lon = s[1] / kDeg;
    *lat = s[2] / kDeg;
}

}  // namespace

// The textbook's worked examples (geometric positions referred to the mean
// ecliptic and equinox of date). Its series are truncated, hence the wider
// tolerances for Venus and the Moon.
TEST(PlanetEphemeris, MatchesTextbookExamples)
{
    struct Case {
        const char* what;
        double jd;
        int code;
        bool heliocentricOfSun;  // the Sun's case: compare the Sun seen from the Earth
        double lon, lat, dist;   // degrees, AU
        double tolArcsec;
        double tolDist;
    } cases[] = {
        // Sun 1992 October 13.0 TD: 199.907347 (FK5), +0.000179" ~ 0, R 0.99760775.
        {"Sun", 2448908.5, 11, true, 199.907347, 0.0, 0.99760775, 1.5, 1e-6},
        // Venus 1992 December 20.0 TD, heliocentric: L 26.11428, B -2.62070, R 0.724603.
        {"Venus", 2448976.5, 2, false, 26.11428, -2.62070, 0.724603, 3.0, 2e-6},
        // Moon 1992 April 12.0 TD: 133.162655, -3.229126, 368409.7 km.
        {"Moon", 2448724.5, 10, false, 133.162655, -3.229126, 368409.7 / 149597870.7, 12.0, 2e-5},
    };
    for (const Case& c : cases) {
        int32_t day;
        double fr, p[3], v[3], lon, lat;
        Split(c.jd, &day, &fr);
        ASSERT_EQ(PlanetEphemeris(day, fr, c.code, 2, p, v), 1) << c.what;
        EclipticOfDate(day, fr, p, &lon, &lat);
        double dlon = std::remainder(lon - c.lon, 360.0) * std::cos(lat * kDeg) * 3600.0;
        double dlat = (lat - c.lat) * 3600.0;
        EXPECT_LT(std::hypot(dlon, dlat), c.tolArcsec) << c.what << " lon " << lon << " lat " << lat;
        EXPECT_NEAR(vmod(p), c.dist, c.tolDist) << c.what;
    }
}

// The Earth is the negated Sun; codes 1-9 are heliocentric (the Sun at the
// origin), the Moon is about 0.0026 AU from the Earth; modes 0, 1, 2 agree.
TEST(PlanetEphemeris, CentresAndModes)
{
    double e[3], ev[3], s[3], sv[3], m[3], mv[3];
    ASSERT_EQ(PlanetEphemeris(2460000, 0.25, 3, 2, e, ev), 1);
    ASSERT_EQ(PlanetEphemeris(2460000, 0.25, 11, 2, s, sv), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(e[i], -s[i]);
        EXPECT_DOUBLE_EQ(ev[i], -sv[i]);
    }
    ASSERT_EQ(PlanetEphemeris(2460000, 0.25, 10, 2, m, mv), 1);
    EXPECT_NEAR(vmod(m), 0.00257, 0.00015);
    for (int mode : {0, 1}) {
        double p[3], v[3];
        ASSERT_EQ(PlanetEphemeris(2460000, 0.25, 10, mode, p, v), 1);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], m[i]);
    }
    // A fraction outside [0, 1) means the same instant.
    double p2[3], v2[3];
    ASSERT_EQ(PlanetEphemeris(2459999, 1.25, 10, 2, p2, v2), 1);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p2[i], m[i], 1e-15);
}

// Velocities are the derivatives of the positions, for every body.
TEST(PlanetEphemeris, VelocityIsTheDerivativeOfPosition)
{
    const double h = 0.01;
    for (int code = 1; code <= 11; ++code) {
        for (double t : {2451545.3, 2300000.7, 2600000.1}) {
            int32_t day;
            double fr, p0[3], p1[3], v[3], dummy[3];
            Split(t, &day, &fr);
            ASSERT_EQ(PlanetEphemeris(day, fr, code, 2, dummy, v), 1);
            PlanetEphemeris(day, fr - h, code, 2, p0, dummy);
            PlanetEphemeris(day, fr + h, code, 2, p1, dummy);
            for (int i = 0; i < 3; ++i) {
                double fd = (p1[i] - p0[i]) / (2 * h);
                EXPECT_NEAR(v[i], fd, 1e-5 * vmod(v) + 1e-12) << "code " << code << " at " << t;
            }
        }
    }
}

// Over the whole range the results are finite and continuous: at 200
// random instants, and across the joins of the cached fits, the motion over
// a minute matches the velocity.
TEST(PlanetEphemeris, FiniteAndContinuousOverTheWholeRange)
{
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> when(0.5, 5739999.5);
    for (int n = 0; n < 200; ++n) {
        double t = when(rng);
        int32_t day;
        double fr;
        Split(t, &day, &fr);
        for (int code = 1; code <= 11; ++code) {
            double p[3], v[3], q[3], w[3];
            ASSERT_EQ(PlanetEphemeris(day, fr, code, 2, p, v), 1) << code << " at " << t;
            ASSERT_EQ(PlanetEphemeris(day, fr + 1.0 / 1440.0, code, 2, q, w), 1);
            for (int i = 0; i < 3; ++i) {
                ASSERT_TRUE(std::isfinite(p[i]) && std::isfinite(v[i]));
                double predicted = p[i] + v[i] / 1440.0;
                EXPECT_NEAR(q[i], predicted, 2e-9) << code << " at " << t;  // above the acceleration term
            }
            double r = vmod(p);
            EXPECT_GT(r, code == 10 ? 0.0020 : 0.2) << code;
            EXPECT_LT(r, code == 10 ? 0.0030 : 60.0) << code;
        }
    }
    // Both sides of the joins of the fits (multiples of 32 days from J2000).
    for (int code : {1, 3, 10, 11}) {
        for (int k : {-3000, 5, 70000}) {
            double t = 2451545.0 + 32.0 * k;
            int32_t day;
            double fr, a[3], b[3], v[3];
            Split(t - 1e-7, &day, &fr);
            PlanetEphemeris(day, fr, code, 2, a, v);
            Split(t + 1e-7, &day, &fr);
            PlanetEphemeris(day, fr, code, 2, b, v);
            EXPECT_LT(SeparationArcsec(a, b), 0.01) << code << " join " << k;
        }
    }
}

// The cached fits agree with the theory they are built from within 0.01".
TEST(PlanetEphemeris, CachedFitsFollowTheTheory)
{
    std::mt19937_64 rng(777);
    std::uniform_real_distribution<double> when(2200000.0, 2700000.0);
    for (int n = 0; n < 30; ++n) {
        double t = when(rng);
        int32_t day;
        double fr;
        Split(t, &day, &fr);
        for (int code = 1; code <= 10; ++code) {
            double p[3], v[3], q[3];
            PlanetEphemeris(day, fr, code, 2, p, v);
            ASSERT_TRUE(k32::TheoryPosition(code, static_cast<double>(day) + fr, q));
            EXPECT_LT(SeparationArcsec(p, q), 0.01) << code << " at " << t;
            EXPECT_LT(std::fabs(vmod(p) / vmod(q) - 1.0), 5e-8) << code;  // 0.01" along the radius
        }
    }
}

namespace {

struct State {
    double p[3], v[3];
};

State At(int code, double jd)
{
    State s{};
    int32_t day;
    double fr;
    Split(jd, &day, &fr);
    EXPECT_EQ(PlanetEphemeris(day, fr, code, 2, s.p, s.v), 1) << code << " at " << jd;
    return s;
}

double Distance(const double a[3], const double b[3])
{
    double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return vmod(d);
}

}  // namespace

// Where one way of computing a body hands over to another, the motion goes
// on without a jump: the step across the edge is the one its neighbouring
// days predict, and the velocity carries on. Edges: the ends of the
// integrated tables of Uranus and Pluto (into their Keplerian continuations)
// and their segment join nearest J2000; the dates (1800 and 2200) from
// which Neptune's drift correction is held at its end value.
TEST(PlanetEphemeris, NoJumpAtTheEdgesOfEachTheory)
{
    struct Edge {
        int code;
        double jd;
    };
    std::vector<Edge> edges = {{8, 2451545.0 - 73050.0}, {8, 2451545.0 + 73050.0}};
    for (int code : {7, 9}) {
        double first, last, segment, start[6];
        ASSERT_TRUE(k32::OuterOrbitSpan(code, &first, &last, &segment, start)) << code;
        const double join = first + segment * std::round(-first / segment);
        for (double t : {first, join, last}) edges.push_back({code, 2451545.0 + t});
    }
    for (const Edge& e : edges) {
        SCOPED_TRACE(testing::Message() << "code " << e.code << " edge JD " << e.jd);
        const State a = At(e.code, e.jd - 1.5), b = At(e.code, e.jd - 0.5), c = At(e.code, e.jd + 0.5),
                    d = At(e.code, e.jd + 1.5);
        double across[3], predicted[3];
        for (int i = 0; i < 3; ++i) {
            across[i] = c.p[i] - b.p[i];
            predicted[i] = 0.5 * ((b.p[i] - a.p[i]) + (d.p[i] - c.p[i]));
        }
        const double dayMotion = vmod(predicted);
        ASSERT_GT(dayMotion, 0.0);
        EXPECT_LT(Distance(across, predicted), 1e-4 * dayMotion);
        const State before = At(e.code, e.jd - 1e-6), after = At(e.code, e.jd + 1e-6);
        EXPECT_LT(Distance(before.p, after.p), 1e-4 * dayMotion);
        EXPECT_LT(Distance(before.v, after.v), 1e-4 * vmod(before.v));
    }
}

// Beyond their tables Uranus and Pluto keep to the two-body orbit of the
// table's edge: the same energy and angular momentum thousands of years on,
// with the velocity still the rate of change of the position.
TEST(PlanetEphemeris, OuterBodiesBeyondTheirTablesKeepTheEdgeOrbit)
{
    for (int code : {7, 9}) {
        double first, last, segment, start[6];
        ASSERT_TRUE(k32::OuterOrbitSpan(code, &first, &last, &segment, start));
        k32::OuterOrbitModel model;
        ASSERT_TRUE(k32::GetOuterOrbitModel(code, &model));
        auto energy = [&](const State& s) { return 0.5 * vmod(s.v) * vmod(s.v) - model.mu / vmod(s.p); };
        auto momentum = [](const State& s, double h[3]) { vprod(s.p, s.v, h); };
        struct Far {
            double edge, jd;
        } fars[] = {{first, 2451545.0 + first - 1000.0},
                    {first, -3000000.5},
                    {last, 2451545.0 + last + 1000.0},
                    {last, 8000000.5}};
        for (const Far& f : fars) {
            SCOPED_TRACE(testing::Message() << "code " << code << " at JD " << f.jd);
            const State e = At(code, 2451545.0 + f.edge), s = At(code, f.jd);
            double he[3], hs[3];
            momentum(e, he);
            momentum(s, hs);
            EXPECT_NEAR(energy(s), energy(e), 1e-9 * std::fabs(energy(e)));
            EXPECT_LT(Distance(hs, he), 1e-9 * vmod(he));
            const State later = At(code, f.jd + 1.0 / 1440.0);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(later.p[i], s.p[i] + s.v[i] / 1440.0, 1e-10);
        }
    }
}

// The built-in table of Uranus and Pluto is the orbit the library's
// integrator gives from the table's start state under the table's model:
// a table left stale after a change of the model, or read wrongly, differs.
TEST(PlanetEphemeris, OuterOrbitTablesFollowTheIntegrator)
{
    for (int code : {7, 9}) {
        SCOPED_TRACE(code);
        double first, last, segment, start[6];
        ASSERT_TRUE(k32::OuterOrbitSpan(code, &first, &last, &segment, start));
        for (double years : {-40.0, 40.0}) {
            IntegrationRecord* r = k32::NewOuterOrbitIntegration(code, start);
            ASSERT_NE(r, nullptr);
            // the giants pull with their series positions, as when the table was made
            k32::SetOuterOrbitsEnabled(false);
            const double jd = 2451545.0 + years * 365.25 + 0.3;
            r->m_targetDay = static_cast<int32_t>(std::floor(jd));
            double fraction = jd - std::floor(jd);
            std::memcpy(&r->m_targetFraction, &fraction, sizeof fraction);
            const int result = Integr(r);
            k32::SetOuterOrbitsEnabled(true);
            ASSERT_EQ(result, kIntegrReached);
            double integrated[3];
            std::memcpy(integrated, r->m_position, sizeof integrated);
            IntegrationShuts(r);
            const State table = At(code, jd);
            EXPECT_LT(Distance(table.p, integrated), 5e-6) << years << " years";
        }
        const State epoch = At(code, 2451545.0);
        EXPECT_LT(Distance(epoch.p, start), 5e-6);
    }
}

// Bad arguments give 0 and zero vectors, never a crash.
TEST(PlanetEphemeris, RefusesBadArguments)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Bad {
        int32_t day;
        double fraction;
        int code;
    } bad[] = {{2451545, nan, 3}, {2451545, inf, 3}, {2451545, -inf, 10}, {2451545, 0.0, 0},
               {2451545, 0.0, 47}, {2451545, 0.0, -5}, {2147483647, 0.0, 3}, {-2147483647 - 1, 0.5, 11},
               {2451545, 1e300, 3}};
    for (const Bad& b : bad) {
        double p[3] = {7, 7, 7}, v[3] = {7, 7, 7};
        EXPECT_EQ(PlanetEphemeris(b.day, b.fraction, b.code, 2, p, v), 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(p[i], 0.0);
            EXPECT_EQ(v[i], 0.0);
        }
    }
}

// The moons (codes 12-46) are their planet's heliocentric position plus the
// moon's offset.
TEST(PlanetEphemeris, MoonsSitNearTheirPlanet)
{
    struct M {
        int code;
        int parent;
        double maxAu;
    } moons[] = {{12, 4, 1e-4}, {15, 5, 0.01}, {35, 6, 0.01}, {44, 8, 0.003}, {46, 9, 2e-4}};
    for (const M& m : moons) {
        double p[3], v[3], pp[3], pv[3];
        ASSERT_EQ(PlanetEphemeris(2451545, 0.0, m.parent, 2, pp, pv), 1);
        ASSERT_EQ(PlanetEphemeris(2451545, 0.0, m.code, 2, p, v), 1) << m.code;
        double d[3] = {p[0] - pp[0], p[1] - pp[1], p[2] - pp[2]};
        EXPECT_LT(vmod(d), m.maxAu) << m.code;
        EXPECT_LT(vmod(v), 0.02) << m.code;  // about the planet, not heliocentric
    }
}

// Shutting down drops the caches; results stay the same; twice is harmless.
TEST(PlanetEphemeris, ShutdownAndReload)
{
    double a[3], b[3], v[3];
    PlanetEphemeris(2451000, 0.3, 5, 2, a, v);
    PlanetShuts();
    PlanetShuts();
    long before = k32::FitsBuilt();
    PlanetEphemeris(2451000, 0.3, 5, 2, b, v);
    EXPECT_GT(k32::FitsBuilt(), before);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], b[i]);
}

// Threads have their own caches and get the same answers as one thread.
TEST(PlanetEphemeris, SameAnswersFromSeveralThreads)
{
    const int kThreads = 4, kSteps = 12;
    std::vector<std::vector<double>> results(kThreads);
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k)
        threads.emplace_back([k, &results] {
            for (int i = 0; i < kSteps; ++i)
                for (int code = 1; code <= 11; ++code) {
                    double p[3], v[3];
                    PlanetEphemeris(2440000 + 37 * i + k, 0.1, code, 2, p, v);
                    results[k].insert(results[k].end(), p, p + 3);
                }
        });
    for (auto& t : threads) t.join();
    for (int k = 0; k < kThreads; ++k) {
        size_t n = 0;
        for (int i = 0; i < kSteps; ++i)
            for (int code = 1; code <= 11; ++code) {
                double p[3], v[3];
                PlanetEphemeris(2440000 + 37 * i + k, 0.1, code, 2, p, v);
                for (int j = 0; j < 3; ++j) ASSERT_EQ(results[k][n++], p[j]);
            }
    }
}
