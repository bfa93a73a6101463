// Reference frames: precession-nutation, sidereal time, ecliptic, galactic and
// horizon frames, places on a body.
#include "ephemeris/kosmil32.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kDeg = 0.017453292519943295;
constexpr double kPi = 3.141592653589793;
constexpr double kMas = kDeg / 3600.0 / 1000.0;

void ExpectRotation(const double m[9])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += m[i * 3 + k] * m[j * 3 + k];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-13);
        }
    double c[3];
    vprod(m, m + 3, c);
    EXPECT_NEAR(svprod(c, m + 6), 1.0, 1e-13);  // right-handed
}

void ExpectSameMatrix(const double a[9], const double b[3][3], double tol)
{
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], b[i / 3][i % 3], tol) << "element " << i;
}

}  // namespace

// Against ERFA's own IAU 2006/2000A values at dates over the whole range, to
// 1 mas; the B1950 and 1975 epochs the catalogues use.
TEST(Frames, ReductionMatrixIsIau2006)
{
    struct Epoch {
        int32_t day;
        double fr;
    } from[] = {{2433282, 0.42345904985}, {2442413, 0.478429}, {2451545, 0.0}};
    double dates[] = {100.5, 2378496.5, 2451545.0, 2460000.25, 2524593.5, 5373484.0, 5739999.0};
    for (double t : dates) {
        int32_t day = static_cast<int32_t>(std::floor(t));
        double fr = t - day;
        for (const Epoch& e : from) {
            double o1[9], o2[9], o3[9], o4[9], o5, o6, o7;
            ASSERT_EQ(reduction_matrix(0, 3, e.day, e.fr, day, fr, o1, o2, o3, o4, &o5, &o6, &o7), 1);
            double rnpb[3][3], rbp[3][3], rn[3][3], pf[3][3], pft[3][3], p[3][3], dpsi, deps;
            eraPnm06a(day, fr, rnpb);
            eraPmat06(day, fr, rbp);
            eraNum06a(day, fr, rn);
            eraNut06a(day, fr, &dpsi, &deps);
            eraPmat06(e.day, e.fr, pf);
            eraTr(pf, pft);
            eraRxr(rbp, pft, p);
            ExpectSameMatrix(o3, rnpb, kMas);
            ExpectSameMatrix(o4, rbp, kMas);
            ExpectSameMatrix(o1, rn, kMas);
            ExpectSameMatrix(o2, p, kMas);
            EXPECT_NEAR(o5, eraObl06(day, fr) + deps, kMas);
            EXPECT_NEAR(o6, dpsi, kMas);
            EXPECT_NEAR(o7, deps, kMas);
            for (const double* m : {o1, o2, o3, o4}) ExpectRotation(m);
        }
    }
    // Epoch and date alike: no precession; outputs may be left out.
    double o2[9];
    ASSERT_EQ(reduction_matrix(5, 1, 2451545, 0.0, 2451545, 0.0, nullptr, o2, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(o2[i], i % 4 == 0 ? 1.0 : 0.0, 1e-15);
    // Bad input: identities and zeros.
    double o3[9], eps = 5;
    EXPECT_EQ(reduction_matrix(0, 3, 2451545, 0.0, 2451545, std::numeric_limits<double>::quiet_NaN(), nullptr,
                               nullptr, o3, nullptr, &eps, nullptr, nullptr),
              0);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(o3[i], i % 4 == 0 ? 1.0 : 0.0);
    EXPECT_EQ(eps, 0.0);
}

TEST(Frames, NutationAndPrecession)
{
    double dpsi, eps, deps, epsTrue;
    ASSERT_EQ(nutation(2451545, 0.0, &dpsi, &eps, &deps, &epsTrue), 1);
    EXPECT_NEAR(eps / kDeg * 3600.0, 84381.406, 1e-6);  // mean obliquity of J2000
    EXPECT_NEAR(epsTrue, eps + deps, 1e-15);
    EXPECT_NEAR(dpsi / kDeg * 3600.0, -13.93, 0.05);  // nutation at J2000
    // Precession J2000 to J2100: zeta, z, theta of the IAU 2006 series.
    double P[9], ang[3];
    ASSERT_EQ(precession(2451545, 0.0, 2488070, 0.0, P, ang), 1);
    EXPECT_NEAR(ang[0] / kDeg * 3600.0, 2.650545 + 2306.083227 + 0.2988499 + 0.01801828, 0.01);
    EXPECT_NEAR(ang[1] / kDeg * 3600.0, -2.650545 + 2306.077181 + 1.0927348 + 0.01826837, 0.01);
    EXPECT_NEAR(ang[2] / kDeg * 3600.0, 2004.191903 - 0.4294934 - 0.04182264, 0.01);
    ExpectRotation(P);
    // Precession there and back is the identity.
    double Q[9], PQ[9];
    precession(2488070, 0.0, 2451545, 0.0, Q, nullptr);
    mprod(P, Q, PQ, 3, 3, 3);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(PQ[i], i % 4 == 0 ? 1.0 : 0.0, 1e-14);
}

// Greenwich apparent sidereal time of the textbook example (1987 April 10,
// 0h UT: 13h 10m 46.1351s), given in ephemeris time.
TEST(Frames, SiderealTime)
{
    const double ut = 2446895.5;
    int32_t day = 2446895;
    double fr = 0.5;
    fr += ET_UT(day, fr) / 86400.0;
    double gst = siderial_time(1, day, fr);
    double want = (13.0 + 10.0 / 60.0 + 46.1351 / 3600.0) * 15.0 * kDeg;
    EXPECT_NEAR(std::remainder(gst - want, 2 * kPi), 0.0, 0.02 * 15.0 * kDeg / 3600.0);  // 0.02 s
    EXPECT_NEAR(gst, eraGst06a(ut, 0.0, day, fr), 1e-9);
    EXPECT_EQ(siderial_time(0, day, fr), gst);
    EXPECT_EQ(siderial_time(1, day, std::numeric_limits<double>::infinity()), 0.0);
}

TEST(Frames, EclipticAndGalactic)
{
    double E[9];
    const double eps = 23.4392911 * kDeg;
    EquatorToEcliptical(eps, E);
    ExpectRotation(E);
    // The north celestial pole lies at ecliptic longitude 90, latitude 90 - eps.
    double pole[3] = {0, 0, 1}, w[3], s[3];
    mprod(E, pole, w, 3, 3, 1);
    psf(w, 0.0, s);
    EXPECT_NEAR(s[1], kPi / 2, 1e-12);
    EXPECT_NEAR(s[2], kPi / 2 - eps, 1e-12);
    // The galactic pole and centre (J2000 directions) through the frame of
    // a date and back into galactic coordinates.
    for (double t : {2451545.0, 2305447.5, 2524593.5}) {
        int32_t day = static_cast<int32_t>(std::floor(t));
        double fr = t - day, R[9], G[9];
        reduction_matrix(0, 3, 2451545, 0.0, day, fr, nullptr, nullptr, R, nullptr, nullptr, nullptr, nullptr);
        EquatorToGalactic(day, fr, G);
        ExpectRotation(G);
        struct Dir {
            double ra, dec, want[3];
        } dirs[] = {{192.85948, 27.12825, {0, 0, 1}}, {266.40510, -28.936175, {1, 0, 0}}};
        for (const Dir& d : dirs) {
            double sv[3] = {1.0, d.ra * kDeg, d.dec * kDeg}, v[3], vd[3], g[3];
            sfp(sv, v);
            mprod(R, v, vd, 3, 3, 1);
            mprod(G, vd, g, 3, 3, 1);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(g[i], d.want[i], 2e-6);
        }
    }
}

// The textbook's horizon example (Venus from Washington, 1987 April 10,
// 19:21 UT): hour angle 64.352133, azimuth 68.0337 from the south westwards,
// that is 248.0337 from the north eastwards, altitude 15.1249.
TEST(Frames, AzimuthFromNorthThroughEast)
{
    // Greenwich sidereal time that gives the example's hour angle.
    const double theta = (64.352133 + 77.065556 + 347.3193375) * kDeg;
    const double B[9] = {std::cos(theta), -std::sin(theta), 0, std::sin(theta), std::cos(theta), 0, 0, 0, 1};
    double H[9], zen[3];
    HorizonToPlanetographical(38.921389 * kDeg, -77.065556 * kDeg, H, zen);
    ExpectRotation(H);
    const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double az, alt;
    ASSERT_EQ(FromRAToAzm(0, H, B, I, 347.3193375 * kDeg, -6.7198917 * kDeg, &az, &alt), 1);
    EXPECT_NEAR(az / kDeg, 248.0337, 1e-4);
    EXPECT_NEAR(alt / kDeg, 15.1249, 1e-4);
    // The reverse.
    double ra, dec;
    ASSERT_EQ(FromAzmToRA(0, H, B, I, az, alt, &ra, &dec), 1);
    EXPECT_NEAR(ra / kDeg, 347.3193375, 1e-9);
    EXPECT_NEAR(dec / kDeg, -6.7198917, 1e-9);
    // Compass points: a star on the meridian south of the zenith, one due
    // east and one due west on the equator.
    HorizonToPlanetographical(45 * kDeg, 0.0, H, zen);
    const double I2[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    FromRAToAzm(0, H, I2, I2, 0.0, 0.0, &az, &alt);
    EXPECT_NEAR(az, kPi, 1e-12);
    EXPECT_NEAR(alt, 45 * kDeg, 1e-12);
    FromRAToAzm(0, H, I2, I2, kPi / 2, 0.0, &az, &alt);  // hour angle -6h: rising in the east
    EXPECT_NEAR(az, kPi / 2, 1e-12);
    EXPECT_NEAR(alt, 0.0, 1e-12);
    FromRAToAzm(0, H, I2, I2, -kPi / 2, 0.0, &az, &alt);
    EXPECT_NEAR(az, 1.5 * kPi, 1e-12);
    FromRAToAzm(0, H, I2, I2, kPi, 89.9999 * kDeg, &az, &alt);  // the pole: north at the observer's latitude
    EXPECT_NEAR(std::remainder(az, 2 * kPi), 0.0, 1e-9);
    EXPECT_NEAR(alt, 45 * kDeg, 2e-6);
    // Mode 1 takes J2000 angles through R; any other mode ignores R.
    double R[9];
    reduction_matrix(0, 3, 2451545, 0.0, 2470000, 0.0, nullptr, nullptr, R, nullptr, nullptr, nullptr, nullptr);
    double sv[3] = {1.0, 1.0, 0.3}, v[3], vd[3], sd[3], az1, alt1, az0, alt0;
    sfp(sv, v);
    mprod(R, v, vd, 3, 3, 1);
    psf(vd, 0.0, sd);
    FromRAToAzm(1, H, B, R, 1.0, 0.3, &az1, &alt1);
    FromRAToAzm(0, H, B, R, sd[1], sd[2], &az0, &alt0);
    EXPECT_NEAR(az1, az0, 1e-12);
    EXPECT_NEAR(alt1, alt0, 1e-12);
    FromAzmToRA(1, H, B, R, az1, alt1, &ra, &dec);
    EXPECT_NEAR(ra, 1.0, 1e-12);
    EXPECT_NEAR(dec, 0.3, 1e-12);
    // Bad input.
    EXPECT_EQ(FromRAToAzm(0, H, B, I, std::numeric_limits<double>::quiet_NaN(), 0.0, &az, &alt), 0);
    EXPECT_EQ(az, 0.0);
    EXPECT_EQ(FromAzmToRA(1, H, B, nullptr, 0.0, 0.0, &ra, &dec), 0);
}

// The same with the Earth's frame from the library's sidereal time: a star
// whose right ascension equals the local sidereal time culminates.
TEST(Frames, SiderealTimeMakesTheEarthFrame)
{
    int32_t day = 2460310;
    double fr = 0.3;
    double theta = siderial_time(1, day, fr);
    const double B[9] = {std::cos(theta), -std::sin(theta), 0, std::sin(theta), std::cos(theta), 0, 0, 0, 1};
    double H[9], az, alt;
    const double lon = 10 * kDeg, lat = 50 * kDeg;
    HorizonToPlanetographical(lat, lon, H, nullptr);
    FromRAToAzm(0, H, B, B, theta + lon, 20 * kDeg, &az, &alt);
    EXPECT_NEAR(az, kPi, 1e-9);
    EXPECT_NEAR(alt, (90 - 50 + 20) * kDeg, 1e-9);
}

TEST(Frames, PlacesOnBodies)
{
    const double au = 149597870.7;
    double v[3];
    ASSERT_EQ(equator(3, 0.0, 0.0, 0.0, v), 1);
    EXPECT_NEAR(v[0] * au, 6378.1366, 1e-6);
    ASSERT_EQ(equator(3, kPi / 2, 0.0, 0.0, v), 1);
    EXPECT_NEAR(v[2] * au, 6356.75, 0.01);  // polar radius
    struct Case {
        int code;
        double lat, lon, h;
    } cases[] = {{3, 0.7, 1.2, 1e-9}, {3, -1.5, 5.0, 0.0}, {4, 0.3, 0.1, 2e-8}, {5, -0.9, 3.0, 1e-7},
                 {10, 0.2, 6.0, 0.0}, {11, 1.0, 0.5, 1e-6}, {46, -0.3, 2.0, 0.0}};
    for (const Case& c : cases) {
        ASSERT_EQ(equator(c.code, c.lat, c.lon, c.h, v), 1);
        double lat, dist, lon, h;
        ASSERT_EQ(geogr(c.code, v, &lat, &dist, &lon, &h), 1);
        EXPECT_NEAR(lat, c.lat, 1e-10) << c.code;
        EXPECT_NEAR(lon, c.lon, 1e-10) << c.code;
        EXPECT_NEAR(h, c.h, 1e-14) << c.code;
        EXPECT_NEAR(dist, vmod(v), 1e-18);
    }
    EXPECT_EQ(equator(0, 0.0, 0.0, 0.0, v), 0);
    EXPECT_EQ(equator(47, 0.0, 0.0, 0.0, v), 0);
    EXPECT_EQ(vmod(v), 0.0);
    double m[9];
    EXPECT_EQ(InitTransformationMatrix(0, 0, 0, 0, m, nullptr), 1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], i % 4 == 0 ? 1.0 : 0.0);
    double m2[3][3];
    EXPECT_EQ(InitTransformationMatrix(0, 0, 0, 0, m2, &m), 1);
    EXPECT_EQ(m2[2][2], 1.0);
    EXPECT_EQ(m2[0][1], 0.0);
}

// Angles that are not finite give harmless frames, never NaN.
TEST(Frames, BadAnglesGiveHarmlessFrames)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double m[9], z[3], s[3], v[3];
    EquatorToEcliptical(nan, m);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], i % 4 == 0 ? 1.0 : 0.0);
    HorizonToPlanetographical(nan, 1.0, m, z);
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(std::isfinite(m[i]));
    ExpectRotation(m);
    const double bad[3] = {nan, 1.0, 2.0};
    psf(bad, 0.0, s);
    sfp(bad, v);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s[i], 0.0);
        EXPECT_EQ(v[i], 0.0);
    }
    EXPECT_EQ(round_double(nan), 0.0);
    double G[9];
    EquatorToGalactic(2451545, nan, G);
    ExpectRotation(G);
    double P[9];
    EXPECT_EQ(precession(2451545, nan, 2451545, 0.0, P, s), 0);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(P[i], i % 4 == 0 ? 1.0 : 0.0);
    double dpsi = 3;
    EXPECT_EQ(nutation(0, std::numeric_limits<double>::infinity(), &dpsi, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(dpsi, 0.0);
}
