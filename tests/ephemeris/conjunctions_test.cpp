// The conjunction search's coordinates: directions and rates in 2.30 fixed
// point, and the fixed-point helpers.
#include "ephemeris/kosmil32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr double kTwo30 = 1073741824.0;
const int16_t kAll[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

double Angle(const int32_t a[3], const double b[3])
{
    double u[3] = {a[0] / kTwo30, a[1] / kTwo30, a[2] / kTwo30};
    return VectorsAngle(0, u, b);
}

TEST(Conjunctions, FixedPointHelpers)
{
    struct Case {
        double x;
        int32_t fract;
    };
    const Case cases[] = {{0.5, 1 << 29},   {-0.5, -(1 << 29)},    {1.5 / kTwo30, 2},   {-1.5 / kTwo30, -2},
                          {2.5, INT32_MAX}, {-3.0, INT32_MIN},      {NAN, 0},           {1.0, 1 << 30}};
    for (const Case& c : cases) EXPECT_EQ(ToFract(c.x), c.fract) << c.x;
    struct Product {
        int32_t a, b, p;
    };
    const Product products[] = {
        {1 << 29, 1 << 29, 1 << 28},  // 0.5 x 0.5
        {3, 1 << 29, 2},              // 1.5 ulp: half away from zero
        {-3, 1 << 29, -2},
        {1, 1 << 29, 1},              // 0.5 ulp rounds up
        {-1, 1 << 29, -1},
        {INT32_MAX, INT32_MAX, INT32_MAX},  // about 4: saturates
        {INT32_MIN, INT32_MAX, INT32_MIN},
    };
    for (const Product& p : products) EXPECT_EQ(MultiplyFract(p.a, p.b), p.p) << p.a << " x " << p.b;
}

TEST(Conjunctions, DirectionsAndRatesFromTheEarthsCentre)
{
    const double jd = 2460800.25, h = 0.01;
    const double zero[3] = {0, 0, 0};
    ConjunctionObserver obs, obsA, obsB;
    ConjunctionCoords c[11], a[11], b[11];
    ASSERT_EQ(GetConjunctionPlanetCoords(3, 0, 0, kAll, zero, jd, &obs, c), 1);
    ASSERT_EQ(GetConjunctionPlanetCoords(3, 0, 0, kAll, zero, jd - h, &obsA, a), 1);
    ASSERT_EQ(GetConjunctionPlanetCoords(3, 0, 0, kAll, zero, jd + h, &obsB, b), 1);
    double earth[3], ve[3];
    PlanetEphemeris(2460800, 0.25, 3, 2, earth, ve);
    EXPECT_NEAR(vmod(obs.position, 3), vmod(earth, 3), 1e-12);
    for (int k = 0; k < 11; ++k) {
        if (k == 2) continue;  // the Earth itself
        // u is the unit vector to the body's position p.
        double d[3] = {c[k].p[0] - obs.position[0], c[k].p[1] - obs.position[1], c[k].p[2] - obs.position[2]};
        EXPECT_LT(Angle(c[k].u, d), 2e-9) << k;
        // v is the derivative of the vector over the distance: check against
        // the difference of the directions a day apart.
        double r = vmod(d, 3);
        for (int i = 0; i < 3; ++i) {
            double da = (b[k].p[i] - obsB.position[i]) - (a[k].p[i] - obsA.position[i]);
            EXPECT_NEAR(c[k].v[i] / kTwo30, da / (2 * h) / r, 2e-6 + 1e-4 * std::fabs(da / (2 * h) / r)) << k;
        }
    }
    // The Sun's heliocentric position is the origin.
    EXPECT_EQ(c[10].p[0], 0.0);
    // The Moon moves about 13 degrees a day: |v| / |u| about 0.23 per day.
    double v[3] = {c[9].v[0] / kTwo30, c[9].v[1] / kTwo30, c[9].v[2] / kTwo30};
    EXPECT_NEAR(vmod(v, 3), 0.23, 0.03);
}

TEST(Conjunctions, ObserversAndSelection)
{
    const double jd = 2460800.25;
    int16_t sel[11] = {0};
    sel[4] = sel[9] = 1;  // Jupiter and the Moon
    ConjunctionObserver obs;
    ConjunctionCoords geo[11], topo[11];
    const double zero[3] = {0, 0, 0};
    ASSERT_EQ(GetConjunctionPlanetCoords(3, 0, 0, sel, zero, jd, &obs, geo), 1);
    EXPECT_EQ(geo[0].u[0], 0);  // not selected: left zero
    EXPECT_EQ(geo[10].p[0], 0.0);
    // From the Earth's surface (its own frame) the Moon shifts by its parallax
    // (up to 1 degree), Jupiter by its 2" at most.
    double place[3];
    equator(3, 0.7, 0.2, 0.0, place);
    ASSERT_EQ(GetConjunctionPlanetCoords(3, 0, 1, sel, place, jd, &obs, topo), 1);
    double g[3] = {geo[9].u[0] / kTwo30, geo[9].u[1] / kTwo30, geo[9].u[2] / kTwo30};
    double shift = Angle(topo[9].u, g) * 57.29577951308232;
    EXPECT_GT(shift, 0.05);
    EXPECT_LT(shift, 1.03);
    double gj[3] = {geo[4].u[0] / kTwo30, geo[4].u[1] / kTwo30, geo[4].u[2] / kTwo30};
    EXPECT_LT(Angle(topo[4].u, gj), 1e-5);
    // An observer at a heliocentric position of its own (owner code 2).
    const double pos[3] = {2.0, 0.0, 0.1};
    ASSERT_EQ(GetConjunctionPlanetCoords(1, 2, 0, sel, pos, jd, &obs, topo), 1);
    EXPECT_EQ(obs.position[0], 2.0);
}

TEST(Conjunctions, ObserverVectorsInAPlanetsFrame)
{
    // The body frame by its definition: the pole along the rotation
    // elements' pole; the prime meridian W along the body's equator from its
    // ascending node on the J2000 equator; the surface carried round at the
    // rotation rate. Mars (350.89 degrees a day) and Jupiter's System III
    // (870.54), at J2000 and 25 years on.
    constexpr double kDeg = 0.017453292519943295, kPi = 3.141592653589793;
    struct Case {
        int16_t body;
        double jd, a0, d0, w0, rate;  // degrees, degrees a day (J2000 values)
    };
    const Case cases[] = {{4, 2451545.0, 317.681, 52.886, 176.901, 350.891983},
                          {4, 2460676.5, 317.681, 52.886, 176.901, 350.891983},
                          {5, 2451545.0, 268.05, 64.49, 284.95, 870.536},
                          {5, 2460676.5, 268.05, 64.49, 284.95, 870.536}};
    double toEcliptic[9];
    EquatorToEcliptical(84381.406 / 3600.0 * kDeg, toEcliptic);
    auto ecliptic = [&](double ra, double dec, double out[3]) {
        const double e[3] = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
        mprod(toEcliptic, e, out, 3, 3, 1);
    };
    int16_t sel[11] = {0};
    sel[10] = 1;
    for (const Case& c : cases) {
        const double T = (c.jd - 2451545.0) / 36525.0, d = c.jd - 2451545.0;
        // Secular pole motion of the elements (Mars -0.108, -0.061; Jupiter -0.009, +0.003 a century).
        const double a0 = (c.a0 + (c.body == 4 ? -0.108 : -0.009) * T) * kDeg;
        const double d0 = (c.d0 + (c.body == 4 ? -0.061 : 0.003) * T) * kDeg;
        const double w = std::fmod(c.w0 + c.rate * d, 360.0) * kDeg;
        double pole[3], node[3];
        ecliptic(a0, d0, pole);
        ecliptic(a0 + kPi / 2, 0.0, node);
        // Three points of the surface: the north pole, the prime meridian and
        // 90 degrees east of it on the equator.
        double northPole[3], meridian[3], east[3];
        equator(c.body, kPi / 2, 0.0, 0.0, northPole);
        equator(c.body, 0.0, 0.0, 0.0, meridian);
        equator(c.body, 0.0, kPi / 2, 0.0, east);
        ConjunctionObserver centre, obs;
        ConjunctionCoords coords[11];
        const double zero[3] = {0, 0, 0};
        ASSERT_EQ(GetConjunctionPlanetCoords(c.body, 0, 0, sel, zero, c.jd, &centre, coords), 1);
        auto offset = [&](const double v[3], double out[3]) {
            ASSERT_EQ(GetConjunctionPlanetCoords(c.body, 0, 1, sel, v, c.jd, &obs, coords), 1);
            for (int i = 0; i < 3; ++i) out[i] = obs.position[i] - centre.position[i];
        };
        double up[3], m[3], e[3];
        offset(northPole, up);
        offset(meridian, m);
        offset(east, e);
        // Within 1e-4 rad: the date's nutation stands between the frames.
        EXPECT_LT(VectorsAngle(0, up, pole), 1e-4) << c.body << " at " << c.jd;
        EXPECT_NEAR(vmod(m, 3), vmod(meridian, 3), 1e-15);
        // W: from the node towards the direction 90 degrees along the equator.
        double along[3];
        vprod(pole, node, along);
        double x = svprod(m, node, 3), y = svprod(m, along, 3);
        EXPECT_NEAR(std::remainder(std::atan2(y, x) - w, 2 * kPi), 0.0, 1e-4) << c.body << " at " << c.jd;
        EXPECT_LT(VectorsAngle(0, e, along) - VectorsAngle(0, m, node), 1e-4);
        // The prime meridian's point moves east (towards the point 90 degrees
        // east) at the rotation rate; the rates reach the coordinates.
        auto rate = [&](const double v[3], double out[3]) {
            ConjunctionCoords a[11], b[11];
            ConjunctionObserver oa, ob;
            ASSERT_EQ(GetConjunctionPlanetCoords(c.body, 0, 1, sel, v, c.jd, &oa, a), 1);
            ASSERT_EQ(GetConjunctionPlanetCoords(c.body, 0, 0, sel, zero, c.jd, &ob, b), 1);
            // v = d(observer to Sun)/dt / distance: the difference is the surface's own rate.
            const double dist = vmod(oa.position, 3);
            for (int i = 0; i < 3; ++i) out[i] = -(a[10].v[i] - b[10].v[i]) / kTwo30 * dist;
        };
        double vm[3];
        rate(meridian, vm);
        const double speed = c.rate * kDeg * vmod(meridian, 3);
        double dir[3] = {e[0], e[1], e[2]};
        const double along_e = svprod(vm, dir, 3) / vmod(dir, 3);
        EXPECT_NEAR(along_e / speed, 1.0, 2e-3) << c.body << " at " << c.jd;
    }
}

TEST(Conjunctions, BadInputAnswersZeroAndZeroedRecords)
{
    const double zero[3] = {0, 0, 0}, nanv[3] = {NAN, 0, 0};
    struct Case {
        const char* what;
        int16_t owner, code, frame;
        const double* vec;
        double jd;
    };
    // A moon of Jupiter's that has no rotation elements: its position is
    // known, its frame is not.
    int16_t sel[11] = {0};
    ConjunctionObserver o;
    ConjunctionCoords k[11];
    ASSERT_EQ(GetConjunctionPlanetCoords(19, 1, 0, sel, zero, 2451545.0, &o, k), 1);
    const Case cases[] = {{"the Sun as a planet", 11, 0, 0, zero, 2451545.0}, {"owner 47", 47, 0, 0, zero, 2451545.0},
                          {"frame of a moon without rotation elements", 19, 1, 1, zero, 2451545.0},        {"NaN vector", 3, 0, 0, nanv, 2451545.0},
                          {"NaN time", 3, 0, 0, zero, NAN},                   {"far future", 3, 0, 0, zero, 1e8}};
    for (const Case& c : cases) {
        ConjunctionObserver obs;
        ConjunctionCoords coords[11];
        std::memset(&obs, 0x5a, sizeof obs);
        std::memset(coords, 0x5a, sizeof coords);
        EXPECT_EQ(GetConjunctionPlanetCoords(c.owner, c.code, c.frame, kAll, c.vec, c.jd, &obs, coords), 0) << c.what;
        EXPECT_EQ(coords[5].u[0], 0) << c.what;
        EXPECT_EQ(coords[10].p[2], 0.0) << c.what;
        EXPECT_EQ(obs.position[1], 0.0) << c.what;
    }
}

}  // namespace
