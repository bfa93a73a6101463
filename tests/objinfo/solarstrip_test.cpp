// The texts of the object-information strips and the planet and Sun strips computed
// from the ephemeris, against almanac values.
#include "ephemeris/kosmil32.h"
#include "framework/constellationfiles.h"
#include "objinfo/infotext.h"
#include "objinfo/objectinfo.h"
#include "objinfo/solar/solarstrip.h"
#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180;

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The constellation lookup of the built catalogue files.
struct Constellations {
    ConstellationIndex88 index{};
    std::vector<BoundaryRecord> bounds;
    std::vector<ConstellationInfoRecord> info;
    Constellations()
    {
        const auto b = ReadAll(std::string(NX_BUILD_DIR) + "/CATALOGS/CS_BOUN.DAT");
        const auto i = ReadAll(std::string(NX_BUILD_DIR) + "/CATALOGS/CS_INFO.DAT");
        ParseBoundaryFile(b.data(), b.size(), index, bounds, nullptr);
        ParseInfoFile(i.data(), i.size(), info, nullptr);
    }
    std::string operator()(double ra, double dec) const
    {
        const int k = ConstellationAt(index, bounds, ra, dec);
        if (k < 0 || size_t(k) >= info.size())
            return "";
        return "(" + std::string(info[k].abbreviation, strnlen(info[k].abbreviation, 4)) + ")";
    }
};

// The strip seen from the Earth's centre at a time.
SolarStripInput FromEarth(int32_t jd, double fraction, const Constellations& c)
{
    SolarStripInput in;
    in.jd = jd;
    in.fraction = fraction;
    PlanetEphemeris(jd, fraction, 3, 2, in.observer, in.observer + 3);
    in.constellation = [&c](double ra, double dec) { return c(ra, dec); };
    return in;
}

std::string Text(const StripFields& f, int id)
{
    const StripField* field = FindField(f, id);
    return field ? field->text : "<none>";
}

// Hours and minutes of "HHh MMm SSs" as minutes of time.
double RaMinutes(const std::string& t)
{
    int h = 0, m = 0, s = 0;
    std::sscanf(t.c_str(), "%dh %dm %ds", &h, &m, &s);
    return h * 60 + m + s / 60.0;
}
// "+DD° MM' SS\"" as degrees.
double DecDegrees(const std::string& t)
{
    int d = 0, m = 0, s = 0;
    std::sscanf(t.c_str() + 1, "%d\xB0 %d' %d", &d, &m, &s);
    const double v = d + m / 60.0 + s / 3600.0;
    return t[0] == '-' ? -v : v;
}

}  // namespace

// The largest distance in AU whose product with the kilometres of an AU is at most km.
double AuOfKm(double km)
{
    double au = km / 149597870.66;
    while (au * 149597870.66 > km)
        au = std::nextafter(au, 0.0);
    return au;
}

TEST(InfoText, DistancesChangeUnitAtStrictBounds)
{
    const struct {
        double au;
        const char* text;
    } cases[] = {
        {5.0234, "5.02 a.u."},
        {0.1, "14.96 mln.km"},                  // exactly 0.1 AU is kilometres
        {0.1000001, "0.10 a.u."},
        {AuOfKm(100000), "100.00 th.km"},      // exactly 100000 km
        {AuOfKm(100001), "0.10 mln.km"},
        {AuOfKm(38440), "38.44 th.km"},
        {AuOfKm(100), "100.00 km"},            // exactly 100 km
        {AuOfKm(12), "12.00 km"},
        {0, "0.00 km"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDistance(c.au), c.text) << c.au;
    std::string unit;
    FormatDistance(2, &unit);
    EXPECT_EQ(unit, "a.u.");
    FormatDistance(0.01, &unit);
    EXPECT_EQ(unit, "km");
}

TEST(InfoText, RightAscensionAndDeclination)
{
    EXPECT_EQ(FormatRightAscension((5 + 35 / 60.0 + 17.5 / 3600) * 15 * kDeg), "05h 35m 17s");
    EXPECT_EQ(FormatRightAscension(0), "00h 00m 00s");
    EXPECT_EQ(FormatDeclination(0), "+00\xB0 00' 00\"");  // one sign rule for every strip
    EXPECT_EQ(FormatDeclination(-0.5 * kDeg), "-00\xB0 30' 00\"");
    EXPECT_EQ(FormatDeclination(-(16 + 42 / 60.0 + 58.5 / 3600) * kDeg), "-16\xB0 42' 58\"");
    EXPECT_EQ(FormatDeclination(89.5 * kDeg), "+89\xB0 30' 00\"");
    EXPECT_EQ(FormatDiameter(46.5 / 3600 * kDeg), "0\xB0""0'46\"");
}

// The geocentric apparent place of the date from ERFA's own theories of the Earth and
// the planets: light time, then the aberration of the Earth's motion.
struct Reference {
    double ra, dec, distance;
};
Reference ErfaPlace(int body, int32_t jd, double fraction)
{
    constexpr double kLightDaysPerAu = 0.005775518329750644;
    double earth[2][3], barycentric[2][3], d[3];
    eraEpv00(jd, fraction, earth, barycentric);
    if (body < 0) {
        const double tau = eraPm(earth[0]) * kLightDaysPerAu;
        for (int k = 0; k < 3; ++k)
            d[k] = -(earth[0][k] - tau * earth[1][k]);
    } else {
        double pv[2][3];
        eraPlan94(jd, fraction, body + 1, pv);
        for (int k = 0; k < 3; ++k)
            d[k] = pv[0][k] - earth[0][k];
        eraPlan94(jd, fraction - eraPm(d) * kLightDaysPerAu, body + 1, pv);
        for (int k = 0; k < 3; ++k)
            d[k] = pv[0][k] - earth[0][k];
        double u[3], r, v[3], seen[3];
        eraPn(d, &r, u);
        for (int k = 0; k < 3; ++k)
            v[k] = barycentric[1][k] / ERFA_DC;
        eraAb(u, v, eraPm(earth[0]), std::sqrt(1 - eraPdp(v, v)), seen);
        for (int k = 0; k < 3; ++k)
            d[k] = seen[k] * r;
    }
    double rnpb[3][3], e[3];
    eraPnm06a(jd, fraction, rnpb);
    eraRxp(rnpb, d, e);
    double ra = 0, dec = 0;
    eraC2s(e, &ra, &dec);
    return {eraAnp(ra), dec, eraPm(d)};
}

double Number(const std::string& t) { return std::stod(t); }

// The Sun at J2000.0, Mars at its 2020 opposition (13 October, 0h TT) and Jupiter
// on 2020 December 21 (noon TT), seen from the Earth's centre: place and distance
// against ERFA, magnitudes and constellations as the almanac has them.
TEST(SolarStrip, SunMarsAndJupiterAgreeWithAnIndependentEphemeris)
{
    const Constellations c;
    ASSERT_FALSE(c.bounds.empty());
    const struct {
        int body;  // -1 the Sun
        int32_t jd;
        double fraction;
        double magnitude;
        const char* constellation;
    } cases[] = {
        {-1, 2451545, 0.0, -26.75, "(Sgr)"},
        {3, 2459135, 0.5, -2.6, "(Psc)"},
        {4, 2459205, 0.0, -2.0, "(Cap)"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.body);
        const SolarStripInput in = FromEarth(k.jd, k.fraction, c);
        const StripFields f = k.body < 0 ? SunStripFields(in) : PlanetStripFields(k.body, in);
        const Reference ref = ErfaPlace(k.body, k.jd, k.fraction);
        // The texts cut the seconds: 1 s of time and 1" of arc, plus the theories' spread.
        EXPECT_NEAR(RaMinutes(Text(f, 1019)), ref.ra / kDeg / 15 * 60, 2.0 / 60) << Text(f, 1019);
        EXPECT_NEAR(DecDegrees(Text(f, 1020)), ref.dec / kDeg, 10.0 / 3600) << Text(f, 1020);
        EXPECT_NEAR(Number(Text(f, IDC_SOLAR_OBSERVER_DISTANCE)), ref.distance, 0.0051);
        EXPECT_NEAR(Number(Text(f, IDC_SOLAR_MAG)), k.magnitude, 0.15);
        EXPECT_EQ(Text(f, 2075), k.constellation);
    }
}

TEST(SolarStrip, DistanceAndDiameterRows)
{
    const Constellations c;
    const SolarStripInput in = FromEarth(2451545, 0.0, c);
    const StripFields sun = SunStripFields(in);
    // Seen from the Earth's centre both of the Sun's distances are the Earth's.
    EXPECT_EQ(Text(sun, IDC_SOLAR_SUN_DISTANCE), "0.98 a.u.");
    EXPECT_EQ(Text(sun, IDC_SOLAR_OBSERVER_DISTANCE), "0.98 a.u.");
    EXPECT_EQ(Text(sun, IDC_SOLAR_DIAMETER).substr(0, 6), "0\xB0""32'3");  // 32' 31" in early January
    const StripFields jupiter = PlanetStripFields(4, FromEarth(2459205, 0.0, c));
    EXPECT_EQ(Text(jupiter, IDC_SOLAR_SUN_DISTANCE), "5.10 a.u.");
    EXPECT_EQ(Text(jupiter, IDC_SOLAR_DIAMETER), "0\xB0""0'33\"");  // 33.2" at 5.92 AU
    // Without a lookup the constellation is left empty.
    SolarStripInput bare = in;
    bare.constellation = nullptr;
    EXPECT_EQ(Text(SunStripFields(bare), 2075), "");
}

namespace {

// The body's geometric heliocentric place (AU, J2000) from the ephemeris library.
void Heliocentric(int body, int32_t jd, double fraction, double p[3])
{
    double v[3], sun[3], sunV[3];
    PlanetEphemeris(jd, fraction, body + 1, 2, p, v);
    if (body == 9) {  // the library's Moon is geocentric
        PlanetEphemeris(jd, fraction, 11, 2, sun, sunV);
        for (int k = 0; k < 3; ++k)
            p[k] -= sun[k];
    }
}

}  // namespace

// The visual diameter is the angle of the cone of lines that touch the body, 2 asin(R/d):
// from the Earth's surface (a pole's, 6356.752 km from the centre) and from within it
// half the sky, 180 degrees, where it read 63 degrees (atan(2R/d)); from ten and from two
// radii out the cone's angle. Radii in km (the Earth's equator 6378.137, the Moon 1737.4),
// the observer on the line to the Sun.
TEST(SolarStrip, VisualDiameterIsTheConeOfTheBodysTangents)
{
    const Constellations c;
    const double kAu = 149597870.7;
    auto seconds = [](const std::string& t) {
        int d = 0, m = 0, s = 0;
        EXPECT_EQ(std::sscanf(t.c_str(), "%d\xB0%d'%d\"", &d, &m, &s), 3) << t;
        return d * 3600.0 + m * 60 + s;
    };
    const struct {
        const char* what;
        int body;         // 2 the Earth, 9 the Moon
        double radius;    // km
        double distance;  // the observer's from the centre, km
    } cases[] = {
        {"the Earth from its surface", 2, 6378.137, 6356.752},
        {"the Earth from a point within it", 2, 6378.137, 3000.0},
        {"the Earth from ten radii", 2, 6378.137, 63781.37},
        {"the Moon from two radii", 9, 1737.4, 3474.8},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        SolarStripInput in = FromEarth(2461392, 0.5, c);
        double centre[3];
        Heliocentric(k.body, in.jd, in.fraction, centre);
        const double toSun = std::sqrt(centre[0] * centre[0] + centre[1] * centre[1] + centre[2] * centre[2]);
        for (int i = 0; i < 3; ++i)
            in.observer[i] = centre[i] * (1 - k.distance / kAu / toSun);
        const StripFields f = k.body == 9 ? MoonStripFields(9, 2, in) : PlanetStripFields(k.body, in);
        const double want = k.distance <= k.radius ? 180 * 3600.0 : 2 * std::asin(k.radius / k.distance) / kDeg * 3600;
        EXPECT_NEAR(seconds(Text(f, IDC_SOLAR_DIAMETER)), want, 1.5) << Text(f, IDC_SOLAR_DIAMETER);
    }
}


// The place the strips of a planet and of moons show is the one the sky draws: the
// library's own bodies taken back by the light time until it settles, from the Earth's
// centre, then ERFA's aberration of the Earth's barycentric velocity and ERFA's
// precession-nutation to the equator of the date; within a tenth of an arc second.
TEST(SolarStrip, PlacesOfPlanetsAndMoonsAreApparentPlaces)
{
    const Constellations c;
    const struct {
        int body, planet;  // planet -1: a planet's own strip
        int32_t jd;
        double fraction;
    } cases[] = {
        {4, -1, 2462666, 0.0},  // Jupiter, 2030 June 13
        {0, -1, 2476200, 0.6},  // Mercury, 2067
        {9, 2, 2463739, 0.6},   // the Moon, 2033
        {13, 4, 2443937, 0.1},  // Io, 1979
        {34, 5, 2468000, 0.3},  // Titan, 2045
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.body);
        const SolarStripInput in = FromEarth(k.jd, k.fraction, c);
        ApparentPlace shown;
        if (k.planet < 0)
            PlanetStripFields(k.body, in, &shown);
        else
            MoonStripFields(k.body, k.planet, in, &shown);
        double p[3], d[3], tau = 0;
        for (int it = 0; it < 6; ++it) {
            Heliocentric(k.body, k.jd, k.fraction - tau, p);
            for (int i = 0; i < 3; ++i)
                d[i] = p[i] - in.observer[i];
            tau = eraPm(d) / ERFA_DC;
        }
        double pvh[2][3], pvb[2][3], u[3], r, v[3], seen[3], rnpb[3][3], e[3];
        eraEpv00(k.jd, k.fraction, pvh, pvb);
        eraPn(d, &r, u);
        for (int i = 0; i < 3; ++i)
            v[i] = pvb[1][i] / ERFA_DC;
        eraAb(u, v, eraPm(pvh[0]), std::sqrt(1 - eraPdp(v, v)), seen);
        eraPnm06a(k.jd, k.fraction, rnpb);
        eraRxp(rnpb, seen, e);
        double ra, dec;
        eraC2s(e, &ra, &dec);
        EXPECT_LT(eraSeps(eraAnp(ra), dec, shown.ra, shown.dec) / ERFA_DAS2R, 0.1);
    }
}
