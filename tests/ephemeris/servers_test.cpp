// The ephemeris servers: rows against the library's own positions, the
// apparent place against ERFA's, the flags, the small bodies and refused
// requests.
#include "ephemeris/k32_internal.h"
#include "ephemeris/kosmil32.h"

#include <gtest/gtest.h>
#include <erfa.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The helpers take t as TT days from this Julian date and pass it to PlanetEphemeris as the
// fraction beside day 2451545, so t may be negative or many days long.
constexpr double kJ2000 = 2451545.0;
constexpr double kArcsec = 4.84813681109536e-6;
constexpr double kC = 173.1446326846693;  // AU/day

// Splits a TT Julian date into a whole day and a fraction: 2460100.5 becomes day 2460100 and 0.5.
// floor keeps the fraction in [0, 1). The memset leaves every compute flag at zero, so a caller of
// planets_server must set the rows it wants.
EphemerisRequest Request(double jdTT)
{
    EphemerisRequest rq;
    std::memset(&rq, 0, sizeof rq);
    rq.day = static_cast<int32_t>(std::floor(jdTT));
    rq.fraction = jdTT - rq.day;
    rq.epochDay = 2451545;
    rq.observerBody = 3;
    const int16_t options[8] = {1, 0, 1, 1, 0, 0, 1, 1};
    std::memcpy(rq.options, options, sizeof options);
    return rq;
}

// Heliocentric position of a library body at TT t (days from J2000), built
// here from PlanetEphemeris alone.
void Helio(int code, double t, double p[3], double v[3])
{
    // The call is made for the Sun too, and its answer is then replaced by zeros, since the Sun is
    // the origin here. A failed ASSERT in a helper ends the helper, not the test that called it.
    ASSERT_EQ(PlanetEphemeris(2451545, t, code, 2, p, v), 1);
    if (code == 11) {
        for (int i = 0; i < 3; ++i) p[i] = v[i] = 0;
    } else if (code == 10) {
        // The library gives the Moon relative to the Earth, so the Earth's position and velocity
        // at the same t are added to make it heliocentric.
        double e[3], ev[3];
        ASSERT_EQ(PlanetEphemeris(2451545, t, 3, 2, e, ev), 1);
        for (int i = 0; i < 3; ++i) {
            p[i] += e[i];
            v[i] += ev[i];
        }
    }
}

// Geocentric position at the time the light left, iterated to convergence.
void Astrometric(int code, double t, double g[3])
{
    // The Earth stays at t, where the light arrives, and only the body is moved back. At 1 AU the
    // light time is 1 / 173.14 = 0.00578 days, about 8.3 minutes. Each pass takes the light time
    // from the previous distance, and the change shrinks by roughly the body's speed over that of
    // light.
    double e[3], ev[3], p[3], v[3];
    ASSERT_EQ(PlanetEphemeris(2451545, t, 3, 2, e, ev), 1);
    Helio(code, t, p, v);
    for (int it = 0; it < 6; ++it) {
        for (int i = 0; i < 3; ++i) g[i] = p[i] - e[i];
        Helio(code, t - vmod(g, 3) / kC, p, v);
    }
    // The loop ends by moving the body once more, so g must be formed again to match the last p.
    for (int i = 0; i < 3; ++i) g[i] = p[i] - e[i];
}

// Fifty Julian years either side of J2000 (50 * 365.25 = 18262.5 days) and three dates between.
// The odd fractions also exercise the split in Request: J2000 - 7305.3 is day 2444239 with
// fraction 0.7.
const double kDates[] = {kJ2000 - 18262.5, kJ2000 - 7305.3, kJ2000 + 0.25, kJ2000 + 8766.7, kJ2000 + 18262.5};

// Asks for all 46 rows at each date and recomputes them from PlanetEphemeris. Rows are numbered
// from 0 and library codes from 1, so row 9 is the Moon (code 10) and row 10 the Sun (code 11).
TEST(Servers, RowsAreTheLibrarysOwnPositions)
{
    for (double jdTT : kDates) {
        EphemerisRequest rq = Request(jdTT);
        for (int16_t& f : rq.compute) f = 1;
        std::vector<EphemerisBodyRecord> rows(46);
        ASSERT_EQ(planets_server(rq, rows.data()), 1) << jdTT;
        const double t = jdTT - kJ2000;
        for (int index = 0; index < 46; ++index) {
            const int code = index + 1;
            const EphemerisBodyRecord& r = rows[index];
            SCOPED_TRACE(testing::Message() << jdTT << " body " << index);
            double p[3], v[3];
            ASSERT_EQ(PlanetEphemeris(2451545, t, code, 2, p, v), 1);
            if (index == 2) {  // the Earth: its heliocentric vectors only
                for (int i = 0; i < 3; ++i) {
                    // Exact equality is meant: the row must hold the very doubles PlanetEphemeris
                    // returns. The unary plus passes a copy of the field, so the macro binds no
                    // reference to the record's member.
                    EXPECT_EQ(+r.helioPosition[i], p[i]);
                    EXPECT_EQ(+r.velocity[i], v[i]);
                    EXPECT_EQ(+r.geocentric[i], 0.0);
                }
                continue;
            }
            if (code <= 11) {
                // Replaces the p and v fetched above: for the Moon they are geocentric, and for
                // the Sun the origin is wanted.
                Helio(code, t, p, v);
                for (int i = 0; i < 3; ++i) {
                    EXPECT_NEAR(r.helioPosition[i], p[i], 1e-15);
                    EXPECT_NEAR(r.helioVelocity[i], v[i], 1e-15);
                }
            } else {  // the moons: heliocentric position as the library gives it
                for (int i = 0; i < 3; ++i) EXPECT_EQ(+r.helioPosition[i], p[i]);
            }
            // Rows of codes 12 to 46 are done here; light time, brightness and size are compared
            // for the Sun, the Moon and the planets.
            if (code > 11) continue;
            double g[3];
            Astrometric(code, t, g);
            // The tolerance grows with distance: at 30 AU it is 3e-10 AU, about 45 m.
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.geocentric[i], g[i], 1e-11 * vmod(g, 3));
            EXPECT_NEAR(r.distance, vmod(g, 3), 1e-11 * vmod(g, 3));
            double phase, lit, pr[3], pg[3];
            // The brightness is recomputed from the row's own vectors, with the Sun's distance
            // taken where the light left the body. This ties magnitude, illuminated part and phase
            // angle to the positions in the same row.
            for (int i = 0; i < 3; ++i) pr[i] = r.helioRetarded[i];
            for (int i = 0; i < 3; ++i) pg[i] = r.geocentric[i];
            EXPECT_NEAR(r.magnitude, star_magnitude(code, pg, r.distance, pr, vmod(pr, 3), &phase, &lit),
                        1e-9);
            EXPECT_NEAR(r.illuminated, lit, 1e-9);
            EXPECT_NEAR(r.phaseAngle, phase, 1e-9);
            // The full angle across the disc, twice the arcsine of radius over distance in km.
            // GetPlanetRadius takes the row index, whereas star_magnitude above takes the code.
            EXPECT_NEAR(r.diameter, 2 * std::asin(GetPlanetRadius(index) / 149597870.7 / r.distance), 1e-12);
        }
    }
}

// The apparent place by ERFA: ERFA's own Earth velocity, light deflection,
// aberration and its CIO-based frame, brought to the equinox by the
// equation of the origins.
void ErfaApparent(int code, double t, double* ra, double* dec)
{
    // eraApci13 fills astrom with the Earth's velocity, its place relative to the Sun and the
    // frame matrix for t, and eo with the equation of the origins. The steps must keep their
    // order: deflection bends the geometric direction, aberration then applies to the bent one,
    // and the rotation to the frame of date comes last.
    eraASTROM astrom;
    double eo, g[3], p[3], p1[3], p2[3], p3[3];
    eraApci13(kJ2000, t, &astrom, &eo);
    Astrometric(code, t, g);
    double len;
    eraPn(g, &len, p);
    // Deflection by the Sun is applied to codes up to 9. The Sun itself and the Moon keep their
    // direction.
    if (code <= 9)
        eraLdsun(p, astrom.eh, astrom.em, p1);
    else
        eraCp(p, p1);
    eraAb(p1, astrom.v, astrom.em, astrom.bm1, p2);
    eraRxp(astrom.bpn, p2, p3);
    double r, d;
    // The right ascension here counts from the celestial intermediate origin. Subtracting eo moves
    // it to the equinox, and eraAnp brings it into 0 to 2 pi.
    eraC2s(p3, &r, &d);
    *ra = eraAnp(r - eo);
    *dec = d;
}

TEST(Servers, ApparentPlaceAgreesWithErfaWithinAnArcsecond)
{
    double worst = 0;
    for (double jdTT : kDates) {
        EphemerisRequest rq = Request(jdTT);
        for (int i = 0; i < 11; ++i) rq.compute[i] = 1;
        std::vector<EphemerisBodyRecord> rows(46);
        ASSERT_EQ(planets_server(rq, rows.data()), 1);
        for (int index : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10}) {
            // The limit below is 5 degrees, written as 5 * 3600 arcseconds in radians. The Sun,
            // row 10, is exempt, because its elongation from itself would have it skipped every
            // time.
            const EphemerisBodyRecord& r = rows[index];
            // Light deflection, left out by the library, passes 0.5" within a
            // degree or so of the Sun.
            if (index != 10 && r.elongation < 5 * kArcsec * 3600) continue;
            double ra, dec;
            ErfaApparent(index + 1, jdTT - kJ2000, &ra, &dec);
            // The angle on the sphere needs no care for right ascension wrapping at 24 h or
            // shrinking towards the poles.
            double sep = eraSeps(r.apparentRA, r.apparentDec, ra, dec);
            worst = std::max(worst, sep);
            EXPECT_LT(sep, 1.0 * kArcsec) << jdTT << " body " << index;
            // The words: truncated hours, minutes, seconds and degrees,
            // arcminutes, arcseconds with their signs.
            double hours = r.apparentRA * 12 / M_PI, degrees = r.apparentDec * 180 / M_PI;
            // Right ascension 1.0 rad is 3.8197 h or 13750.99 s, so the words must be 3, 49, 10,
            // which sum to 13750. The 1e-9 keeps a whole second from dropping to the one before
            // through rounding.
            EXPECT_EQ(r.rightAscension[0] * 3600 + r.rightAscension[1] * 60 + r.rightAscension[2],
                      static_cast<int>(hours * 3600 + 1e-9));
            // The cast truncates towards zero and each word carries the sign: -16.7161 degrees is
            // -60177.96 arcseconds, giving -16, -42, -57 and the sum -60177.
            EXPECT_EQ(r.declination[0] * 3600 + r.declination[1] * 60 + r.declination[2],
                      static_cast<int>(degrees * 3600));
        }
    }
    RecordProperty("WorstArcsec", std::to_string(worst / kArcsec));
}

TEST(Servers, FlagsChooseTheRowsAndTheMoonAlwaysComes)
{
    struct Case {
        std::vector<int> flagged;  // BodyIndex
    };
    // The lists include the Moon alone, the Sun alone, the Earth alone and a planet's moon with
    // the Earth; the Moon's row must be filled in all of them.
    const Case cases[] = {{{3, 2}}, {{9}}, {{10}}, {{2}}, {{4, 2, 10}}, {{20, 2}}};
    for (const Case& c : cases) {
        EphemerisRequest rq = Request(kJ2000 + 1234.5);
        for (int i : c.flagged) rq.compute[i] = 1;
        std::vector<EphemerisBodyRecord> rows(46);
        // A nonzero fill, so that a row found empty below was really cleared by the server.
        std::memset(rows.data(), 0x5A, rows.size() * sizeof rows[0]);
        ASSERT_EQ(planets_server(rq, rows.data()), 1);
        for (int i = 0; i < 46; ++i) {
            bool flagged = std::find(c.flagged.begin(), c.flagged.end(), i) != c.flagged.end();
            SCOPED_TRACE(testing::Message() << "flagged " << c.flagged[0] << " row " << i);
            // A filled row has a positive distance and a magnitude below 99; an empty one has
            // exactly 0 and 99. A flagged Earth meets neither branch, as it has vectors but no
            // distance from itself.
            if (i == 9 || (flagged && i != 2)) {
                EXPECT_GT(double(rows[i].distance), 0.0);
                EXPECT_LT(double(rows[i].magnitude), 99.0);
            } else if (!flagged) {
                EXPECT_EQ(double(rows[i].distance), 0.0);
                EXPECT_EQ(double(rows[i].magnitude), 99.0);
            }
        }
        // The Moon's phase is what the Sun, the Earth and the Moon make it.
        double lit = rows[9].illuminated;
        // With the Sun so much farther off than the Moon, the phase angle is nearly 180 degrees
        // less the elongation, so the lit part is (1 - cos elongation) / 2: 0.5 at 90 degrees, 1
        // at 180. The tolerance covers the Sun's finite distance.
        EXPECT_NEAR(lit, 0.5 * (1 - std::cos(rows[9].elongation)), 0.01);
    }
}

// A catalogue description: the 40-byte element header, then the asteroid's
// H, G and diameter (160 bytes) or the comet's H at 209 (213 bytes).
std::vector<unsigned char> Description(int kind, const float el[7], int32_t epochDay, double epochFraction)
{
    // Seven floats fill bytes 0 to 27, the epoch day 28 to 31 and its fraction 32 to 39. The later
    // fields sit at unaligned offsets such as 42 and 209, hence memcpy rather than a cast pointer.
    std::vector<unsigned char> d(kind == 2 ? 160 : 213, 0);
    std::memcpy(d.data(), el, 28);
    std::memcpy(d.data() + 28, &epochDay, 4);
    std::memcpy(d.data() + 32, &epochFraction, 8);
    auto put = [&d](int at, float f) { std::memcpy(d.data() + at, &f, 4); };
    if (kind == 2) {
        put(42, 3.34f);   // H
        put(46, 0.12f);   // G
        put(50, 939.4f);  // diameter, km
    } else {
        put(209, 5.5f);
    }
    return d;
}

// Ceres-like elements (M0, a, i, e, perihelion, node, n), epoch 2460000.5.
const float kAsteroid[7] = {1.05f, 2.767f, 0.1849f, 0.0785f, 1.2830f, 1.4011f, 0.003759f};
// A long-period comet's (M0, q, i, e, ...): parabolic-like, e above 1.
const float kComet[7] = {0.0f, 1.2f, 1.1f, 1.0005f, 0.5f, 2.0f, 0.0f};

TEST(Servers, AsteroidsAndCometsFollowTheirElements)
{
    // A hundred days after the elements' epoch, so the orbit has to be propagated.
    const double jdTT = 2460100.5, t = jdTT - kJ2000;
    EphemerisRequest rq = Request(jdTT);
    for (int kind : {2, 3}) {
        SCOPED_TRACE(kind);
        auto desc = Description(kind, kind == 2 ? kAsteroid : kComet, 2460000, 0.5);
        EphemerisBodyRecord row;
        ASSERT_EQ(asteroids_server(kind, rq, desc.data(), &row), 1);
        // The heliocentric position is the two-body orbit of the elements.
        const float* f = kind == 2 ? kAsteroid : kComet;
        // The order differs from the header's: size, eccentricity, inclination, node, perihelion,
        // daily motion, mean anomaly, then the epoch. For the comet the size is the perihelion
        // distance q.
        OrbitalElements el{f[1], f[3], f[2], f[5], f[4], f[6], f[0], 2460000, 0.5};
        // Solves the orbit in the ecliptic about the Sun, then rotates the position to the
        // equator, the frame of the row's vectors.
        auto place = [&](double when, double out[3]) {
            double e[3], ev[3];
            ASSERT_EQ(kepler(2, GetPlanetGravity(10), 2451545, when, el, e, ev), 1);
            mprod(k32::kEclipticToEquator, e, out, 3, 3, 1);
        };
        double p[3], pr[3];
        place(t, p);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(row.helioPosition[i], p[i], 1e-12);
        // Where it was when the light left it, seen from where the Earth is.
        place(t - row.distance / kC, pr);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(row.helioRetarded[i], pr[i], 1e-12);
        double earth[3], earthV[3];
        ASSERT_EQ(PlanetEphemeris(2451545, t, 3, 2, earth, earthV), 1);
        // The Earth is taken at t and the object at t less the light time, just as in Astrometric.
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(row.geocentric[i], row.helioRetarded[i] - earth[i]);
        const double r = vmod(row.helioRetarded, 3), delta = row.distance;
        EXPECT_NEAR(row.phaseAngle, VectorsAngle(0, row.geocentric, row.helioRetarded), 1e-12);
        if (kind == 2) {
            // The H-G magnitude, with both distances in AU. Its tolerance is wider than the
            // comet's because 3.34 and 0.12 are rounded when stored as floats, while 5.5 is exact.
            double tb = std::tan(row.phaseAngle / 2);
            double phi1 = std::exp(-3.33 * std::pow(tb, 0.63)), phi2 = std::exp(-1.87 * std::pow(tb, 1.22));
            EXPECT_NEAR(row.magnitude,
                        3.34 + 5 * std::log10(r * delta) - 2.5 * std::log10((1 - 0.12) * phi1 + 0.12 * phi2), 1e-5);
            // The description holds a diameter, not a radius, so there is no factor 2 as for the
            // planets, and the small angle is taken without an arcsine.
            EXPECT_NEAR(row.diameter, 939.4 / (delta * 149597870.7), 1e-12);
        } else {
            // With r = 2 and a distance of 1.5 AU this is 5.5 + 5 log10(3) = 7.89; the phase angle
            // plays no part.
            EXPECT_NEAR(row.magnitude, 5.5 + 5 * std::log10(r * delta), 1e-9);
            EXPECT_EQ(+row.diameter, 0.0);
        }
        EXPECT_GT(+row.elongation, 0.0);
        EXPECT_GT(+row.moonAngle, 0.0);
    }
}

TEST(Servers, IntegratedObjectsAddTheirCentralBody)
{
    const double jdTT = 2455000.5, t = jdTT - kJ2000;
    EphemerisRequest rq = Request(jdTT);
    // Mars and Jupiter, library codes 4 and 5, supply the rows to compare with.
    rq.compute[3] = rq.compute[4] = 1;
    std::vector<EphemerisBodyRecord> rows(46);
    ASSERT_EQ(planets_server(rq, rows.data()), 1);
    struct Case {
        int16_t central;   // 0 the Sun, else the library code
        int body;          // the library code whose place the record holds
    };
    // The first record holds Mars's own heliocentric state and must reproduce the Mars row. The
    // second holds an offset from Jupiter, so the server has to add Jupiter's position.
    for (Case c : {Case{0, 4}, Case{5, 5}}) {
        IntegrationRecord rec;
        std::memset(&rec, 0, sizeof rec);
        double p[3], v[3], offset[3] = {0, 0, 0}, offsetV[3] = {0, 0, 0};
        ASSERT_EQ(PlanetEphemeris(2451545, t, c.body, 2, p, v), 1);
        if (c.central == 0) {
            std::memcpy(offset, p, sizeof p);
            std::memcpy(offsetV, v, sizeof v);
        } else {
            offset[0] = 0.01;  // a moon 0.01 AU from Jupiter
        }
        std::memcpy(rec.m_position, offset, sizeof offset);
        std::memcpy(rec.m_velocity, offsetV, sizeof offsetV);
        rec.m_centralBody = c.central;
        EphemerisBodyRecord row;
        ASSERT_EQ(UserObjectServer(rq, &rec, &row), 1);
        const EphemerisBodyRecord& ref = rows[c.body - 1];
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(row.helioPosition[i], ref.helioPosition[i] + (c.central ? offset[i] : 0), 1e-12);
        if (c.central == 0) {
            // The straight line over the light time stays within a few
            // kilometres of the theory's curved path.
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(row.geocentric[i], ref.geocentric[i], 3e-8);
            EXPECT_NEAR(row.elongation, ref.elongation, 1e-8);
            EXPECT_NEAR(row.apparentRA, ref.apparentRA, 1e-8);
        }
        // The record gives no brightness, so the magnitude stays at the value empty rows carry,
        // although the position is filled.
        EXPECT_EQ(+row.magnitude, 99.0);
    }
}

// Two calls into buffers filled with different bytes must leave the same
// bytes: nothing is left unwritten.
template <class Call> void ExpectWrittenCompletely(Call call, size_t size)
{
    // The two fills are complements bit by bit, so a byte left alone differs between the buffers.
    std::vector<unsigned char> a(size, 0x5A), b(size, 0xA5);
    int ra = call(a.data()), rb = call(b.data());
    EXPECT_EQ(ra, rb);
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), size));
}

TEST(Servers, RefusedRequestsAndCompleteRecords)
{
    auto desc = Description(2, kAsteroid, 2460000, 0.5);
    IntegrationRecord rec;
    std::memset(&rec, 0, sizeof rec);
    rec.m_position[0] = 1.5;
    rec.m_velocity[1] = 0.013;
    struct Case {
        const char* what;
        EphemerisRequest rq;
        int expected;
    };
    // The order matters: entries 3, 4 and 5 are altered by index just below.
    std::vector<Case> cases = {{"good", Request(2451545.5), 1},
                               {"beyond 6e6 days", Request(2451545.0 + 6.1e6), 0},
                               {"before", Request(2451545.0 - 6.1e6), 0},
                               {"fraction NaN", Request(2451545.5), 0},
                               {"fraction infinite", Request(2451545.5), 0},
                               {"observer Mars", Request(2451545.5), 0}};
    cases[3].rq.fraction = NAN;
    cases[4].rq.fraction = INFINITY;
    cases[5].rq.observerBody = 4;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 46; ++i) c.rq.compute[i] = 1;
        // Refused requests go through this too: a server that returns 0 must still write its whole
        // output.
        ExpectWrittenCompletely(
            [&](void* out) { return planets_server(c.rq, static_cast<EphemerisBodyRecord*>(out)); },
            46 * sizeof(EphemerisBodyRecord));
        ExpectWrittenCompletely(
            [&](void* out) { return asteroids_server(2, c.rq, desc.data(), static_cast<EphemerisBodyRecord*>(out)); },
            sizeof(EphemerisBodyRecord));
        ExpectWrittenCompletely(
            [&](void* out) { return UserObjectServer(c.rq, &rec, static_cast<EphemerisBodyRecord*>(out)); },
            sizeof(EphemerisBodyRecord));
        std::vector<EphemerisBodyRecord> rows(46);
        EXPECT_EQ(planets_server(c.rq, rows.data()), c.expected);
        EphemerisBodyRecord row;
        EXPECT_EQ(asteroids_server(2, c.rq, desc.data(), &row), c.expected);
        EXPECT_EQ(UserObjectServer(c.rq, &rec, &row), c.expected);
        if (c.expected == 0) {
            for (const EphemerisBodyRecord& r : rows) EXPECT_EQ(+r.distance, 0.0);
            EXPECT_EQ(+row.magnitude, 99.0);
        }
    }
    // Bad kinds, descriptions and contexts.
    const EphemerisRequest good = Request(2451545.5);
    EphemerisBodyRecord row;
    // Kinds 1 and 4 lie just outside the accepted 2 and 3.
    EXPECT_EQ(asteroids_server(1, good, desc.data(), &row), 0);
    EXPECT_EQ(asteroids_server(4, good, desc.data(), &row), 0);
    EXPECT_EQ(asteroids_server(2, good, nullptr, &row), 0);
    auto broken = desc;
    const float nan = NAN;
    // Byte 4 is the second float of the header, the semi-major axis.
    std::memcpy(broken.data() + 4, &nan, 4);
    EXPECT_EQ(asteroids_server(2, good, broken.data(), &row), 0);
    EXPECT_EQ(UserObjectServer(good, nullptr, &row), 0);
    IntegrationRecord bad = rec;
    bad.m_centralBody = 12;
    EXPECT_EQ(UserObjectServer(good, &bad, &row), 0);
    // Starts again from the good record, so that the NaN is the sole reason for refusal.
    bad = rec;
    bad.m_position[2] = NAN;
    EXPECT_EQ(UserObjectServer(good, &bad, &row), 0);
    EXPECT_EQ(planets_server(good, nullptr), 0);
}

}  // namespace
