// The pages of the planet, Sun, moon, asteroid and comet windows as view models: the
// texts and the rows they hide, from records and states made for each case.
#include "ephemeris/kosmil32.h"
#include "objinfo/small/smallinfo.h"
#include "objinfo/solar/orbitsampling.h"
#include "objinfo/solar/solarpages.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::string Text(const StripFields& f, int id)
{
    const StripField* field = FindField(f, id);
    return field ? field->text : "<none>";
}
// Shown unless an entry of the list hides it.
bool Shown(const StripFields& f, int id)
{
    for (const StripField& x : f)
        if (x.id == id && !x.shown)
            return false;
    return true;
}

PlanetInfoRecord Earth()
{
    PlanetInfoRecord e{};
    e.diameter = 12756;
    e.massRatio = 332946;
    e.gravity = 1;
    e.density = 5.5f;
    e.field44 = 298.3f;
    e.field48 = 11.2f;
    e.albedo = 0.37f;
    e.tilt[0] = 23;
    e.tilt[1] = 27;
    return e;
}

PlanetInfo2Block Lines(const char* tilt, const char* offset, const char* field, const char* pause)
{
    return {"X", tilt, offset, field, "1", "10", pause, "km"};
}

}  // namespace

TEST(PlanetPages, PeriodsAndDayLengths)
{
    const struct {
        double days;
        int decimals;
        const char* text;
    } periods[] = {{364.9, 0, "365 days"}, {365, 0, "1.00 years"}, {4332.6, 0, "11.87 years"},
                   {87.97, 0, "88 days"},  {27.32, 1, "27.3 days"}, {365, 1, "1.00 years"}};
    for (const auto& c : periods)
        EXPECT_EQ(FormatSiderealPeriod(c.days, c.decimals), c.text) << c.days;
    const struct {
        double days;
        const char* text;
    } days[] = {{1, "24h00m"}, {-243, "-5832h00m"}, {0.5, "12h00m"}, {1.025957, "24h37m"}, {0.41354, "9h55m"}};
    for (const auto& c : days)
        EXPECT_EQ(FormatDayLength(c.days), c.text) << c.days;
}

TEST(PlanetPages, MassSplitsIntoMantissaAndPowerOfTen)
{
    const struct {
        double x, mantissa;
        int exponent;
    } cases[] = {{5.974e24, 5.974, 24}, {0.5, 5.0, -1}, {1.9891e30, 1.9891, 30}, {7.348e22, 7.348, 22}};
    for (const auto& c : cases) {
        double m = 0;
        int e = 0;
        SplitPowerOfTen(c.x, m, e);
        EXPECT_NEAR(m, c.mantissa, 1e-9) << c.x;
        EXPECT_EQ(e, c.exponent) << c.x;
    }
    // A mass that is not a number ends at once instead of dividing for ever.
    for (double bad : {double(INFINITY), double(NAN), 0.0, -3.0}) {
        double m = 1;
        int e = 1;
        SplitPowerOfTen(bad, m, e);
        EXPECT_EQ(m, 0);
        EXPECT_EQ(e, 0);
    }
}

TEST(PlanetPages, PhysicalDataRelativeAndAbsolute)
{
    const PlanetInfoRecord E = Earth();
    PlanetInfoRecord P = E;  // the Earth against itself
    const PlanetInfo2Block lines = Lines("10\xB0", "8%", "0.31", "64,000");
    StripFields rel = PlanetPhysicalFields(kRelativeValues, P, E, &lines);
    EXPECT_EQ(Text(rel, 2027), "1.00");
    EXPECT_EQ(Text(rel, 2033), "1.000");
    EXPECT_EQ(Text(rel, 2037), "5.5");
    EXPECT_EQ(Text(rel, 2017), "23\xB0""27");
    EXPECT_EQ(Text(rel, 2018), "0.00335");
    EXPECT_EQ(Text(rel, 2019), "10\xB0");
    EXPECT_EQ(Text(rel, 2022), "1");
    EXPECT_TRUE(Shown(rel, 2027));
    EXPECT_FALSE(Shown(rel, 2032));
    StripFields abs = PlanetPhysicalFields(kAbsoluteValues, P, E, &lines);
    EXPECT_FALSE(Shown(abs, 2027));
    EXPECT_TRUE(Shown(abs, 2032));
    EXPECT_EQ(Text(abs, 2032), "12756");
    EXPECT_EQ(Text(abs, 2034), "5.974");
    EXPECT_EQ(Text(abs, 2063), "24");
    EXPECT_EQ(Text(abs, 2036), "9.78");
    EXPECT_EQ(Text(abs, 2038), "5.5");
    EXPECT_EQ(Text(abs, 2044), "64,000");
    EXPECT_EQ(Text(abs, 2060), "km");

    // Ten Earth masses or more take one decimal.
    P.massRatio = E.massRatio / 10;
    EXPECT_EQ(Text(PlanetPhysicalFields(kRelativeValues, P, E, &lines), 2033), "10.0");
    P.massRatio = float(E.massRatio / 9.99);
    EXPECT_EQ(Text(PlanetPhysicalFields(kRelativeValues, P, E, &lines), 2033), "9.990");
}

TEST(PlanetPages, MissingValuesHideTheirRows)
{
    const PlanetInfoRecord E = Earth();
    PlanetInfoRecord P = E;
    P.field44 = 0;      // no flattening
    P.massRatio = 0;    // no mass: the split would never end
    const PlanetInfo2Block none = Lines("?", "?", "?", "?");
    for (int mode : {kRelativeValues, kAbsoluteValues}) {
        const StripFields f = PlanetPhysicalFields(mode, P, E, &none);
        for (int id : {2184, 2185, 2018, 2019, 2035, 2039, 2020, 2042, 2053, 2021, 2022, 2061, 2056, 2029, 2065, 2044,
                       2043, 2060, 2064, 2067, 2059, 2066, 2033, 2034, 2063})
            EXPECT_FALSE(Shown(f, id)) << id << " mode " << mode;
        EXPECT_TRUE(mode == kRelativeValues ? Shown(f, 2027) : Shown(f, 2032));
    }
    // Without the text file every magnetic row is hidden too.
    EXPECT_FALSE(Shown(PlanetPhysicalFields(kRelativeValues, E, E, nullptr), 2019));
}

TEST(PlanetPages, TheTextFileGivesEightLinesABody)
{
    const char text[] = "Mercury\r\n<3\xB0\r\n20%\r\n0.002\r\n0.007\r\n1.5\r\n3,700\r\nkm\r\n"
                        "Venus\n?\n?\n?\n?\n?\n?\n?";
    PlanetInfo2Block b;
    ASSERT_TRUE(ParsePlanetInfo2(text, std::strlen(text), 0, b));
    EXPECT_EQ(b[1], "<3\xB0");  // the CR is dropped
    EXPECT_EQ(b[7], "km");
    ASSERT_TRUE(ParsePlanetInfo2(text, std::strlen(text), 1, b));  // last line without LF
    EXPECT_EQ(b[0], "Venus");
    EXPECT_EQ(b[7], "?");
    EXPECT_FALSE(ParsePlanetInfo2(text, std::strlen(text), 2, b));  // no such block
    EXPECT_EQ(b[0], "");
    EXPECT_FALSE(ParsePlanetInfo2(text, std::strlen(text), 9, b));
    EXPECT_FALSE(ParsePlanetInfo2(text, std::strlen(text), -1, b));
    EXPECT_FALSE(ParsePlanetInfo2(text, 20, 0, b));  // cut short

    // The file of the data tree: every planet has its block, Venus and Mars no field.
    std::ifstream in(std::string(NX_BUILD_DIR) + "/CATALOGS/PL_INFO2.TXT", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    for (int body = 0; body <= 8; ++body) {
        ASSERT_TRUE(ParsePlanetInfo2(file.data(), file.size(), body, b)) << body;
        EXPECT_EQ(b[3] == "?", body == 1 || body == 3 || body == 8) << body;
    }
}

TEST(PlanetPages, RangesAndDistanceItems)
{
    EXPECT_EQ(PlanetRangeItem(3), 0);
    EXPECT_EQ(PlanetRangeItem(4), 1);
    EXPECT_EQ(PlanetRangeItem(5), 2);
    EXPECT_EQ(PlanetRangeItem(8), 2);
    EXPECT_EQ(RangeOfItem(0), 5);
    EXPECT_EQ(RangeOfItem(1), 30);
    EXPECT_EQ(RangeOfItem(2), 150);
    EXPECT_EQ(RangeItemForDistance(3.49), 0);
    EXPECT_EQ(RangeItemForDistance(3.5), 1);
    EXPECT_EQ(RangeItemForDistance(19.9), 1);
    EXPECT_EQ(RangeItemForDistance(20), 2);
    EXPECT_EQ(MoonDistanceItem(34.9), 0);
    EXPECT_EQ(MoonDistanceItem(35.0), 1);
    EXPECT_EQ(MoonDistanceItem(150), 2);
}

TEST(PlanetPages, MotionPageOfJupiter)
{
    PlanetInfoRecord J{};
    J.siderealPeriod = 4332.59f;
    J.synodicPeriod = 398.88f;
    J.rotationPeriod = 0.41354f;
    const StripFields f = PlanetMotionFields(4, 2459204, 0.5, &J);
    double a = 0;
    std::sscanf(Text(f, 1994).c_str(), "%lf", &a);
    EXPECT_NEAR(a, 5.20, 0.02);
    EXPECT_NE(Text(f, 1994).find("a.u."), std::string::npos);
    EXPECT_EQ(Text(f, 1995).substr(0, 4), "0.04");
    EXPECT_EQ(Text(f, 1998).substr(0, 2), "1\xB0");  // about 1°18'
    EXPECT_EQ(Text(f, 2000), "11.87 years");
    EXPECT_EQ(Text(f, 2001), "399 days");
    EXPECT_EQ(Text(f, 2002), "9h55m");
    // Without its record the periods are hidden, not left with the template's texts.
    const StripFields none = PlanetMotionFields(4, 2459204, 0.5, nullptr);
    EXPECT_FALSE(Shown(none, 2000));
    EXPECT_FALSE(Shown(none, 2002));
}

namespace {
// Degrees of a "12°34'" text; NaN when the text is not one.
double Degrees(const std::string& text)
{
    int d = 0, m = 0;
    return std::sscanf(text.c_str(), "%d\xB0%d'", &d, &m) == 2 ? d + m / 60.0 : std::nan("");
}
// The smaller angle between two directions, in minutes of arc.
double ArcminutesApart(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)) * 60; }
}  // namespace

// The elements are of the ecliptic and equinox of J2000, as the page's heading says:
// against the published mean elements of that frame (their values and century rates
// taken to the date), the osculating ones at 2026 January 1 stay within a few minutes of
// arc. The argument of the pericentre is compared only where the osculating one keeps
// to the mean (Mercury, Mars); the Earth's node is undefined at its inclination of 0.
TEST(PlanetPages, MotionPageElementsAreOfTheEclipticAndEquinoxOfJ2000)
{
    struct Case {
        const char* planet;
        int body;
        double i, node, peri;  // degrees; NaN: not compared
    } const cases[] = {
        {"Mercury", 0, 7.0034, 48.2983, 29.2018}, {"Venus", 1, 3.3945, 76.6076, NAN},
        {"Earth", 2, 0.0, NAN, NAN},              {"Mars", 3, 1.8486, 49.4835, 286.6883},
        {"Jupiter", 4, 1.3039, 100.5271, NAN},    {"Saturn", 5, 2.4865, 113.5874, NAN},
        {"Uranus", 6, 0.7720, 74.0279, NAN},      {"Neptune", 7, 1.7701, 131.7829, NAN},
        {"Pluto", 8, 17.1400, 110.3008, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planet);
        const StripFields f = PlanetMotionFields(c.body, 2461041, 0.5, nullptr);
        EXPECT_LE(ArcminutesApart(Degrees(Text(f, 1998)), c.i), 3) << Text(f, 1998);
        if (!std::isnan(c.node)) {
            EXPECT_LE(ArcminutesApart(Degrees(Text(f, 1996)), c.node), 3) << Text(f, 1996);
        }
        if (!std::isnan(c.peri)) {
            EXPECT_LE(ArcminutesApart(Degrees(Text(f, 1997)), c.peri), 6) << Text(f, 1997);
        }
    }
}

TEST(MoonPages, PlanetsOfMoonsAndPictures)
{
    EXPECT_EQ(PlanetOfMoon(9), 2);
    EXPECT_EQ(PlanetOfMoon(11), 3);
    EXPECT_EQ(PlanetOfMoon(12), 3);
    EXPECT_EQ(PlanetOfMoon(13), 4);
    EXPECT_EQ(PlanetOfMoon(45), 8);
    EXPECT_EQ(MoonOrdinal(9, 2), 0);
    EXPECT_EQ(MoonOrdinal(14, 4), 1);
    EXPECT_EQ(MoonOrdinal(11, 4), -1);
    int kind = -1;
    EXPECT_EQ(MoonPicture(9, &kind), "Media:ObjInfo:Moons:Moon_2_0.pic");
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(MoonPicture(13, &kind), "Media:ObjInfo:Moons:Moon_2_1.pic");
    EXPECT_EQ(MoonPicture(11, &kind), "Media:ObjInfo:Asteroid:Astr_2_1.pic");  // Phobos
    EXPECT_EQ(kind, 2);
}

TEST(MoonPages, PhysicalDataRelativeToTheMoon)
{
    PlanetInfoRecord lunar{}, earth{}, jupiter{};
    lunar.diameter = 3476;
    lunar.massRatio = 0.0123f;  // of the Earth
    lunar.albedo = 0.12f;
    lunar.density = 3.34f;
    earth.massRatio = 332946;
    jupiter.massRatio = 1047.35f;
    // The Moon itself: ratios of 1, no elongation row.
    StripFields f = MoonPhysicalFields(kRelativeValues, 9, lunar, lunar, earth, earth);
    EXPECT_EQ(Text(f, 2027), "1.0000");
    EXPECT_EQ(Text(f, 2194), "1.0000");
    EXPECT_FALSE(Shown(f, 2035));
    EXPECT_FALSE(Shown(f, 2193));
    EXPECT_FALSE(Shown(f, 2017));
    EXPECT_EQ(Text(f, 2037), "3.34");

    // A small moon of Jupiter: the mass as mantissa and power of ten, no albedo and no
    // density rows, three axes in absolute mode.
    PlanetInfoRecord small{};
    small.diameter = 27;
    small.field48 = 18;
    small.field44 = 22;
    small.tilt[0] = 0;
    small.tilt[1] = 1;
    small.tilt[2] = 5;
    // 1.8e-8 Moon masses.
    small.massRatio = float(1.8e-8 * (lunar.massRatio * jupiter.massRatio) / earth.massRatio);
    f = MoonPhysicalFields(kRelativeValues, 20, small, lunar, jupiter, earth);
    EXPECT_EQ(Text(f, 2194), "1.8");
    EXPECT_EQ(Text(f, 2036), "-8");
    EXPECT_TRUE(Shown(f, 2035));
    for (int id : {2111, 2127, 2041, 2055, 2191, 2192, 2037, 2051})
        EXPECT_FALSE(Shown(f, id)) << id;
    EXPECT_EQ(Text(f, 2017), "0\xB0""01'05\"");
    f = MoonPhysicalFields(kAbsoluteValues, 20, small, lunar, jupiter, earth);
    EXPECT_EQ(Text(f, 2032), "27x18x22");
    EXPECT_TRUE(Shown(f, 2034));
    EXPECT_FALSE(Shown(f, 2194));
    EXPECT_FALSE(Shown(f, 2038));  // still no density

    // No mass in the records: the row is hidden instead of counting powers of ten for ever.
    small.massRatio = 0;
    f = MoonPhysicalFields(kRelativeValues, 20, small, lunar, jupiter, earth);
    EXPECT_FALSE(Shown(f, 2194));
    EXPECT_FALSE(Shown(f, 2034));
}

TEST(SmallBodyPages, AsteroidPhysicalData)
{
    // Relative to Ceres as the catalogue gives it (939.4 km): Ceres itself reads 1.00.
    const struct {
        float diameter;
        const char *relative, *absolute;
    } sizes[] = {{939.4f, "1.00", "939.4"}, {525.4f, "0.56", "525.4"}, {913, "0.97", "913.0"}, {2, "0.00", "2.0"}};
    AsteroidDescription d{};
    d.albedo = 0;
    for (const auto& c : sizes) {
        d.diameter = c.diameter;
        EXPECT_TRUE(AsteroidHasPhysicalPage(d));
        StripFields rel = AsteroidPhysicalFields(d, kRelativeValues);
        EXPECT_EQ(Text(rel, 2027), c.relative) << c.diameter;
        EXPECT_TRUE(Shown(rel, 2027));
        EXPECT_FALSE(Shown(rel, 2032));
        EXPECT_EQ(Text(rel, 2041), "0.00");  // an albedo of 0 is known
        StripFields abs = AsteroidPhysicalFields(d, kAbsoluteValues);
        EXPECT_EQ(Text(abs, 2032), c.absolute);
        EXPECT_TRUE(Shown(abs, 2032));
        EXPECT_FALSE(Shown(abs, 2027));
    }

    d.diameter = 0;
    d.albedo = -1;
    EXPECT_FALSE(AsteroidHasPhysicalPage(d));
    const StripFields none = AsteroidPhysicalFields(d, kRelativeValues);
    for (int id : {1865, 2027, 2032, 2126, 2028, 2046, 2111, 2127, 2041, 2055})
        EXPECT_FALSE(Shown(none, id)) << id;
}

// The catalogue the build installs: its asteroid number 1 reads 1.00 against itself.
TEST(SmallBodyPages, CeresOfTheInstalledCatalogueIsItsOwnUnit)
{
    std::ifstream file(std::string(NX_BUILD_DIR) + "/CATALOGS/AST_DESC.DAT", std::ios::binary);
    if (!file)
        GTEST_SKIP() << "the data tree is not built";
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    bool found = false;
    for (size_t at = 0; at + kAsteroidDescriptionSize <= bytes.size() && !found; at += kAsteroidDescriptionSize) {
        AsteroidDescription d{};
        DecodeAsteroidDescription(bytes.data() + at, d);
        if (d.word != 1)
            continue;
        found = true;
        EXPECT_STREQ(d.name, "Ceres");
        EXPECT_EQ(Text(AsteroidPhysicalFields(d, kRelativeValues), 2027), "1.00") << d.diameter << " km";
    }
    EXPECT_TRUE(found) << "no asteroid number 1";
}

TEST(SmallBodyPages, HGMagnitude)
{
    // Full phase: H plus the distance term.
    EXPECT_NEAR(HGMagnitude(3.34, 0.12, 2.0, 1.0, 0), 3.34 + 5 * std::log10(2.0), 1e-9);
    // Fainter at a phase of 20 degrees, less so for a larger slope parameter.
    const double b = 20 * 3.14159265358979 / 180;
    EXPECT_GT(HGMagnitude(3.34, 0.12, 2, 1, b), HGMagnitude(3.34, 0.5, 2, 1, b));
    EXPECT_GT(HGMagnitude(3.34, 0.12, 2, 1, b), 3.34 + 5 * std::log10(2.0));
}

namespace {
// A state on an orbit of the J2000 ecliptic (perihelion q, eccentricity e, a small
// inclination) at the perihelion, turned into the equator of J2000.
SmallBodyState StateOnOrbit(double q, double e)
{
    OrbitalElements el{};
    el.e = e;
    el.q = e > 0.99999 ? q : q / (1 - e);
    el.i = 0.3;
    el.node = 1.0;
    el.peri = 0.5;
    const double gm = GetPlanetGravity(10);
    el.n = std::sqrt(gm / std::pow(e > 0.99999 ? q : el.q, 3));
    el.M = 0;
    el.epochDay = 2451545;
    el.epochFraction = 0;
    double p[3], v[3];
    kepler(0, gm, 2451545, 0.0, el, p, v);
    double obliquity = 0, Q[9], Qt[9];
    nutation(2451545, 0.0, nullptr, &obliquity, nullptr, nullptr);
    EquatorToEcliptical(obliquity, Q);
    mtrans(Q, Qt);
    SmallBodyState s;
    s.jd = 2451545;
    mprod(Qt, p, s.r, 3, 3, 1);
    mprod(Qt, v, s.v, 3, 3, 1);
    s.observer[0] = 1;
    return s;
}
}  // namespace

TEST(SmallBodyPages, CometPerihelionAndPeriodRules)
{
    CometDescription d{};
    d.H = 5.5f;
    const struct {
        double q, e;
        const char* perihelion;
        const char* period;  // nullptr: the row is hidden
    } cases[] = {
        {0.592, 0.967, "0.592 a.u.", "76.0 years"},   // P 76.04
        {1.032, 0.9709, "1.032 a.u.", "211 years"},   // P 211.3: no decimal from 100 years
        {0.5, 0.9995, "0.500 a.u.", nullptr},         // between 0.999 and 0.99999: q, no period
        {0.3, 1.0, "0.300 a.u.", nullptr},            // parabola: the library's first element
    };
    for (const auto& c : cases) {
        const StripFields f = CometMotionFields(d, StateOnOrbit(c.q, c.e));
        EXPECT_EQ(Text(f, 2006), c.perihelion) << c.e;
        EXPECT_EQ(Text(f, 2002), "5.50");
        if (c.period) {
            EXPECT_EQ(Text(f, 2000), c.period) << c.e;
        } else {
            for (int id : {1835, 2007, 2000, 2104})
                EXPECT_FALSE(Shown(f, id)) << id << " e " << c.e;
        }
    }
}

TEST(SmallBodyPages, AsteroidMotionPeriodAndGroup)
{
    AsteroidDescription d{};
    d.e = 0.0758f;
    d.H = 3.34f;
    d.group = 2;
    StripFields f = AsteroidMotionFields(d, StateOnOrbit(2.55, 0.0758));
    EXPECT_EQ(Text(f, 2003), "Amor");
    EXPECT_EQ(Text(f, 2002), "3.34");
    EXPECT_EQ(Text(f, 2000).substr(0, 3), "4.6");
    EXPECT_EQ(Text(f, 1995), "0.076");
    // A catalogue eccentricity of 1 or more hides the period value; a group code
    // outside 0..11 hides the group row.
    d.e = 1.0f;
    d.group = 12;
    f = AsteroidMotionFields(d, StateOnOrbit(2.55, 0.0758));
    for (int id : {1835, 2007, 2000, 1867, 2065, 2003})
        EXPECT_FALSE(Shown(f, id)) << id;
    EXPECT_TRUE(Shown(f, 2104));
}

TEST(OrbitSampling, SpansAndCaps)
{
    const double gm = GetPlanetGravity(10);
    double t0 = 0, h = 0;
    // A closed orbit: one period around the document's time.
    OrbitalElements circle{};
    circle.q = 1;
    circle.n = std::sqrt(gm);
    ASSERT_TRUE(OrbitSpan(circle, false, 2459205, 0.25, 0, 0, t0, h));
    EXPECT_DOUBLE_EQ(t0, 0.25);
    EXPECT_NEAR(2 * h, 2 * 3.14159265358979 / circle.n, 1e-6);
    std::vector<OrbitPoint> points;
    double maxDistance = 0;
    const int n = SampleOrbit(gm, 2459205, circle, t0, h, points, maxDistance);
    EXPECT_NEAR(n, 64, 2);  // about 0.1 radian a point
    EXPECT_NEAR(maxDistance, 1, 1e-6);

    // Orbits that do not close: a century at least, centred on the epoch.
    OrbitalElements open{};
    open.e = 1;
    open.q = 0.1;
    open.n = std::sqrt(gm / 0.001);
    ASSERT_TRUE(OrbitSpan(open, true, 2459205, 0.5, 2459205 + 7305, 0.25, t0, h));
    EXPECT_DOUBLE_EQ(2 * h, 36525);
    EXPECT_DOUBLE_EQ(t0, 7305.25);
    ASSERT_TRUE(OrbitSpan(open, true, 2459205, 0.5, 2459205 - 29220, 0, t0, h));
    EXPECT_DOUBLE_EQ(2 * h, 2 * 29220);

    // q = 0.1 AU, e = 0.9999: the step rule would need far more points than the cap.
    OrbitalElements comet{};
    comet.e = 0.9999;
    comet.q = 0.1 / (1 - 0.9999);
    comet.n = std::sqrt(gm / std::pow(comet.q, 3));
    ASSERT_TRUE(OrbitSpan(comet, false, 2459205, 0, 0, 0, t0, h));
    points.clear();
    EXPECT_LE(SampleOrbit(gm, 2459205, comet, t0, h, points, maxDistance), kMaxOrbitPoints);
    EXPECT_GT(maxDistance, 1000);  // it still reaches the far end

    // Nothing to sample without a finite positive period or span.
    OrbitalElements bad{};
    bad.n = 0;
    EXPECT_FALSE(OrbitSpan(bad, false, 2459205, 0, 0, 0, t0, h));
    bad.n = NAN;
    EXPECT_FALSE(OrbitSpan(bad, false, 2459205, 0, 0, 0, t0, h));
    points.clear();
    EXPECT_EQ(SampleOrbit(gm, 2459205, circle, 0, INFINITY, points, maxDistance), 0);
    EXPECT_TRUE(points.empty());
}

TEST(SmallBodyPages, StripsHideWhatTheDescriptionLacks)
{
    SmallBodyState s;
    s.jd = 2459205;
    s.r[0] = 2.0;       // 2 AU from the Sun
    s.observer[0] = 1;  // 1 AU from the observer, at opposition
    AsteroidDescription a{};
    a.H = 3.34f;
    a.G = 0.12f;
    StripFields f = AsteroidStripFields(a, s);
    EXPECT_FALSE(Shown(f, 2004));
    EXPECT_FALSE(Shown(f, 2005));
    EXPECT_EQ(Text(f, 2011), "4.85");  // 3.34 + 5 log10(2 x 1), no phase
    EXPECT_EQ(Text(f, 2007), "2.00 a.u.");
    EXPECT_EQ(Text(f, 2009), "1.00 a.u.");
    a.diameter = 939.4f;
    f = AsteroidStripFields(a, s);
    EXPECT_TRUE(Shown(f, 2005));
    EXPECT_EQ(Text(f, 2005), "0\xB0""0'1\"");

    CometDescription c{};
    c.H = 5.5f;
    f = CometStripFields(c, s);
    EXPECT_FALSE(Shown(f, 2012));
    EXPECT_FALSE(Shown(f, 2013));
    EXPECT_EQ(Text(f, 2011), "7.01");
    std::memcpy(c.designation, "1P/1982 U1", 10);
    f = CometStripFields(c, s);
    EXPECT_EQ(Text(f, 2013), "1P/1982 U1");
    EXPECT_TRUE(Shown(f, 2012));
}
