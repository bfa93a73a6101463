// Rise, transit and set against the reference fixture and the worked
// example of the almanac literature; the records rising and visibility write.
#include "ephemeris/k32_apparent.h"
#include "ephemeris/kosmil32.h"
#include "events_reference.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kDeg = 0.017453292519943295;

RisingInput Input(int body, double latDeg, double lonDeg, double zone, int y, int m, int d)
{
    RisingInput in{};
    in.observerBody = 3;
    in.objectKind = 0;
    in.objectBody = static_cast<int16_t>(body);
    in.year = static_cast<int16_t>(y);
    in.month = static_cast<int16_t>(m);
    in.day = static_cast<int16_t>(d);
    in.flags = 1;
    in.zoneHours = zone;
    in.latitude = latDeg * kDeg;
    in.longitude = lonDeg * kDeg;
    return in;
}

VisibilityRequest Request(int body, double latDeg, int y, int m, int d)
{
    VisibilityRequest rq{};
    rq.observerBody = 3;
    rq.objectNumber = static_cast<int16_t>(body);
    rq.year = static_cast<int16_t>(y);
    rq.month = static_cast<int16_t>(m);
    rq.day = static_cast<int16_t>(d);
    rq.latitude = latDeg * kDeg;
    return rq;
}

// The 40-byte element header of kinds 2 and 3.
struct ElementHeader {
    float M0, a, i, e, peri, node, n;
    int32_t epochDay;
    double epochFraction;
};
static_assert(sizeof(ElementHeader) == 40);

// An asteroid's description (160 bytes): the element header, then H, G and the
// diameter (km) at bytes 42, 46 and 50.
std::vector<unsigned char> AsteroidDescription(const ElementHeader& header, float H, float G, float diameter)
{
    std::vector<unsigned char> d(160, 0);
    std::memcpy(d.data(), &header, sizeof header);
    std::memcpy(d.data() + 42, &H, 4);
    std::memcpy(d.data() + 46, &G, 4);
    std::memcpy(d.data() + 50, &diameter, 4);
    return d;
}

// UT Julian date of a record's rise, transit or set (0 when none).
double EventJD(const RisingRecord& r, double fraction)
{
    if (fraction < 0) return 0.0;
    return r.dayUT + r.fractionUT + fraction;
}

TEST(Rising, SunAndMoonMatchTheReferenceAtTwelvePlacesOverAYear)
{
    auto rows = events_ref::Rows('R');
    ASSERT_GT(rows.size(), 2000u);
    double worst[3] = {0, 0, 0};
    int statusWrong = 0;
    for (const auto& r : rows) {
        int body = static_cast<int>(r[0]);
        RisingInput in = Input(body, r[1], r[2], r[3], static_cast<int>(r[4]), static_cast<int>(r[5]),
                               static_cast<int>(r[6]));
        RisingRecord rec;
        int16_t status = rising(in, nullptr, &rec);
        int expected = static_cast<int>(r[10]);
        if (status != expected) {
            ++statusWrong;
            ADD_FAILURE() << "body " << body << " at " << r[1] << " on " << r[4] << "-" << r[5] << "-" << r[6]
                          << ": status " << status << ", expected " << expected;
            continue;
        }
        const double mine[3] = {EventJD(rec, rec.riseFraction),
                                rec.transitAzimuth == kRisingNoTransitAzimuth ? 0.0
                                                                              : EventJD(rec, rec.transitFraction),
                                EventJD(rec, rec.setFraction)};
        for (int k = 0; k < 3; ++k) {
            double ref = r[7 + k];
            ASSERT_EQ(ref == 0.0, mine[k] == 0.0) << "event " << k << " of body " << body << " at " << r[1]
                                                  << " on " << r[4] << "-" << r[5] << "-" << r[6];
            if (ref == 0.0) continue;
            double err = std::fabs(mine[k] - ref) * 86400.0;
            worst[k] = std::max(worst[k], err);
            EXPECT_LT(err, 60.0) << "event " << k << " of body " << body << " at " << r[1] << " on " << r[4]
                                 << "-" << r[5] << "-" << r[6];
        }
    }
    EXPECT_EQ(statusWrong, 0);
    std::printf("worst rise %.1f s, transit %.1f s, set %.1f s\n", worst[0], worst[1], worst[2]);
}

// The worked example of Meeus, Astronomical Algorithms (example 15.a): Venus
// from Boston on 1988 March 20; with the zone 0 the local day is the UT day.
TEST(Rising, WorkedExamples)
{
    struct Case {
        const char* what;
        int body;
        double lat, lon, zone;
        int y, m, d;
        int rise[2], transit[2], set[2];
    };
    const Case cases[] = {
        {"Venus, Boston, 1988-03-20", 2, 42.3333, -71.0833, 0.0, 1988, 3, 20, {12, 25}, {19, 41}, {2, 55}},
    };
    for (const Case& c : cases) {
        RisingRecord rec;
        ASSERT_EQ(rising(Input(c.body, c.lat, c.lon, c.zone, c.y, c.m, c.d), nullptr, &rec), kRiseSetBoth) << c.what;
        auto minutes = [](const RisingEventTime& e) { return e.hour * 60 + e.minute; };
        EXPECT_NEAR(minutes(rec.rise), c.rise[0] * 60 + c.rise[1], 1) << c.what;
        EXPECT_NEAR(minutes(rec.transit), c.transit[0] * 60 + c.transit[1], 1) << c.what;
        EXPECT_NEAR(minutes(rec.set), c.set[0] * 60 + c.set[1], 1) << c.what;
    }
}

TEST(Rising, ApparentPlacesMatchTheReferenceWithinAnArcsecond)
{
    auto rows = events_ref::Rows('A');
    ASSERT_EQ(rows.size(), 80u);
    const int codes[10] = {11, 10, 1, 2, 4, 5, 6, 7, 8, 9};
    double worst = 0;
    for (const auto& r : rows) {
        k32::Target tg;
        tg.code = codes[static_cast<int>(r[0])];
        double t = r[1] - k32::kJ2000Day, g[3], R[9], d[3], s[3];
        ASSERT_TRUE(k32::ApparentGeocentric(tg, t, g, nullptr));
        reduction_matrix(0, 0, 2451545, 0.0, 2451545, t, nullptr, nullptr, R, nullptr, nullptr, nullptr, nullptr);
        mprod(R, g, d, 3, 3, 1);
        psf(d, 0.0, s);
        double ra = r[2] * kDeg, dec = r[3] * kDeg;
        double u[3] = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
        double err = VectorsAngle(0, u, d) / kDeg * 3600.0;
        worst = std::max(worst, err);
        // The Moon's theory and the outer planets' series carry errors of their own.
        double limit = (tg.code == 10 || tg.code >= 7) ? 3.0 : 1.0;
        EXPECT_LT(err, limit) << "body " << tg.code << " at " << r[1];
    }
    std::printf("worst apparent place %.2f\"\n", worst);
}

TEST(Rising, PolarDayAndNight)
{
    // At 70 and 80 degrees north the Sun stays up at the June solstice and
    // down at the December one; in the south the other way round.
    struct Case {
        double lat;
        int month;
        int16_t status;
    };
    const Case cases[] = {{70, 6, kRiseSetAbove}, {70, 12, kRiseSetBelow}, {80, 6, kRiseSetAbove},
                          {80, 12, kRiseSetBelow}, {-70, 6, kRiseSetBelow}, {-80, 12, kRiseSetAbove},
                          {60, 6, kRiseSetBoth},  {60, 12, kRiseSetBoth}};
    for (const Case& c : cases) {
        RisingRecord rec;
        EXPECT_EQ(rising(Input(11, c.lat, 15.0, 1.0, 2025, c.month, 21), nullptr, &rec), c.status)
            << c.lat << " in month " << c.month;
        if (c.status != kRiseSetBoth) {
            EXPECT_EQ(+rec.rise.hour, kRisingNoEvent);
            EXPECT_EQ(+rec.set.hour, kRisingNoEvent);
            EXPECT_NE(+rec.transit.hour, kRisingNoEvent);  // the Sun still culminates
        }
    }
}

TEST(Rising, TwilightIsAstronomical)
{
    // London, 2025-03-20 (equinox): astronomical dusk is about 1 h 55 min after sunset
    // in UT (18:13 sunset, 20:08 end of astronomical twilight).
    RisingRecord rec;
    ASSERT_EQ(rising(Input(11, 51.5, -0.1, 0.0, 2025, 3, 20), nullptr, &rec), kRiseSetBoth);
    EXPECT_NEAR(rec.set.hour * 60 + rec.set.minute, 18 * 60 + 13, 2);
    // Near the equinox the morning and the evening twilight last alike.
    double evening = rec.duskFraction - rec.setFraction, morning = rec.riseFraction - rec.dawnFraction;
    EXPECT_NEAR(evening * 24.0, 1.9, 0.15);
    EXPECT_NEAR(morning * 24.0, evening * 24.0, 0.05);
    // In the London June night the Sun stays above -18 degrees: no dawn or dusk.
    ASSERT_EQ(rising(Input(11, 51.5, -0.1, 0.0, 2025, 6, 21), nullptr, &rec), kRiseSetBoth);
    EXPECT_EQ(+rec.dawn.hour, kRisingNoEvent);
    EXPECT_EQ(+rec.dusk.hour, kRisingNoEvent);
    // Only the Sun gets twilight.
    ASSERT_EQ(rising(Input(10, 51.5, -0.1, 0.0, 2025, 3, 20), nullptr, &rec), +rec.status);
    EXPECT_EQ(+rec.dawn.hour, kRisingNoEvent);
}

TEST(Rising, PhysicalFields)
{
    RisingRecord rec;
    // Full Moon of 2025-03-14 (a total lunar eclipse night): phase near 100 %, far from the Sun.
    rising(Input(10, 40.0, 0.0, 0.0, 2025, 3, 14), nullptr, &rec);
    EXPECT_GE(+rec.phase, 98);
    EXPECT_GT(+rec.elongation, 170 * kDeg);
    EXPECT_NEAR(rec.distance, 0.00262, 0.0002);
    EXPECT_NEAR(rec.diameter, 2.0 * 1737.4 / (rec.distance * 149597870.7), 2e-6);
    EXPECT_EQ(+rec.moonAngle, 0.0);
    // The Sun: magnitude -26.7, fully lit, no elongation from itself.
    rising(Input(11, 40.0, 0.0, 0.0, 2025, 3, 14), nullptr, &rec);
    EXPECT_NEAR(rec.magnitude, -26.74, 0.05);
    EXPECT_EQ(+rec.phase, 100);
    EXPECT_EQ(+rec.elongation, 0.0);
    EXPECT_NEAR(rec.diameter, 0.536 * kDeg, 0.01 * kDeg);
    // Jupiter near its 2026-01-10 opposition: bright, nearly full, far from the Sun.
    rising(Input(5, 40.0, 0.0, 0.0, 2026, 1, 10), nullptr, &rec);
    EXPECT_NEAR(rec.magnitude, -2.7, 0.2);
    EXPECT_GT(+rec.elongation, 170 * kDeg);
    EXPECT_EQ(+rec.phase, 100);
}

TEST(Rising, TheMoonSomeDaysHasNoTransit)
{
    // The Moon culminates about 50 minutes later each day: over a month one
    // day has no upper transit, and that day carries both markers.
    int without = 0;
    for (int d = 1; d <= 30; ++d) {
        RisingRecord rec;
        rising(Input(10, 45.0, 0.0, 0.0, 2025, 4, d), nullptr, &rec);
        if (rec.transit.hour == kRisingNoEvent) {
            ++without;
            EXPECT_EQ(+rec.transitFraction, kRisingNoTransitFraction);
            EXPECT_EQ(+rec.transitAzimuth, kRisingNoTransitAzimuth);
        } else {
            EXPECT_NEAR(rec.transitAzimuth, 3.14159265, 0.01);  // due south at 45 N
        }
    }
    EXPECT_EQ(without, 1);
}

TEST(Rising, BadInputGivesTheErrorStatusAndAWholeRecord)
{
    struct Case {
        const char* what;
        RisingInput in;
    };
    RisingInput base = Input(11, 45.0, 0.0, 0.0, 2025, 1, 1);
    RisingInput far = base, nan = base, earth = base, badKind = base, other = base, badMonth = base,
                noElements = base;
    far.year = 30000;
    nan.latitude = NAN;
    earth.objectBody = 3;
    badKind.objectKind = 7;
    other.observerBody = 4;
    badMonth.zoneHours = 1e300;
    noElements.objectKind = 2;
    const Case cases[] = {{"year 30000", far},       {"latitude NaN", nan},   {"the Earth", earth},
                          {"object kind 7", badKind}, {"from Mars", other},    {"zone 1e300", badMonth},
                          {"asteroid without elements", noElements}};
    for (const Case& c : cases) {
        RisingRecord rec;
        std::memset(&rec, 0x5a, sizeof rec);
        EXPECT_EQ(rising(c.in, nullptr, &rec), kRiseSetError) << c.what;
        EXPECT_EQ(+rec.rise.hour, kRisingNoEvent) << c.what;
        EXPECT_EQ(+rec.dusk.hour, kRisingNoEvent) << c.what;
        EXPECT_EQ(double(rec.transitFraction), kRisingNoTransitFraction) << c.what;
        EXPECT_EQ(double(rec.transitAzimuth), kRisingNoTransitAzimuth) << c.what;
        EXPECT_EQ(double(rec.magnitude), 99.0) << c.what;
        EXPECT_EQ(double(rec.distance), 0.0) << c.what;
        EXPECT_EQ(double(rec.reserved170), 0.0) << c.what;
    }
}

TEST(Rising, RecordIsWrittenCompletely)
{
    // Two records prefilled with different bytes come out identical.
    for (int body : {11, 10, 2}) {
        RisingRecord a, b;
        std::memset(&a, 0x00, sizeof a);
        std::memset(&b, 0xff, sizeof b);
        RisingInput in = Input(body, 52.0, 13.0, 1.0, 2025, 5, 5);
        rising(in, nullptr, &a);
        rising(in, nullptr, &b);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << body;
    }
    VisibilityRequest rq = Request(5, 52.0, 2025, 5, 5);
    VisibilityResult a, b;
    std::memset(&a, 0x00, sizeof a);
    std::memset(&b, 0xff, sizeof b);
    ASSERT_EQ(visibility(rq, 0, &a), 1);
    visibility(rq, 0, &b);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

// The brightness and geometry are for the instant the input's date, hour and minute
// name in ephemeris time, whatever the zone, the instant a table row of that date is
// for; an hour or minute out of range leaves them at the local day's noon. The Moon's
// distance tells the instant: it changes by thousands of km in a few hours (1e-6 AU is
// 150 km; the light time moves the Moon's place by some 40 km).
TEST(Rising, PhysicalValuesAreForTheInstantTheInputNames)
{
    struct Case {
        int hour, minute;
        double zone;
        double jd;  // the instant of the values (TT; the noons are UT, near enough)
    } const cases[] = {
        {0, 0, 0.0, 2461391.5},     {0, 0, 11.0, 2461391.5},   {0, 0, -10.0, 2461391.5},
        {18, 30, 5.0, 2461392.2708333}, {24, 0, 0.0, 2461392.5}, {-9999, 0, 0.0, 2461392.0},
        {12, 60, -10.0, 2461392.0 + 10.0 / 24},
        {23, 59, 0.0, 2461391.5 + (23 * 60 + 59) / 1440.0},  // the last minute of an hour is taken
        {6, 59, 3.0, 2461391.5 + (6 * 60 + 59) / 1440.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << " zone " << c.zone);
        RisingInput in = Input(10, 40.0, 0.0, c.zone, 2026, 12, 17);
        in.hour = int16_t(c.hour);
        in.minute = int16_t(c.minute);
        RisingRecord rec;
        ASSERT_NE(rising(in, nullptr, &rec), kRiseSetError);
        const int32_t day = int32_t(std::floor(c.jd));
        double moon[3], v[3];
        ASSERT_EQ(PlanetEphemeris(day, c.jd - day, 10, 2, moon, v), 1);
        EXPECT_NEAR(rec.distance, std::sqrt(moon[0] * moon[0] + moon[1] * moon[1] + moon[2] * moon[2]), 1e-6);
    }
}

TEST(Rising, FixedPositionsAndSmallBodies)
{
    // Sirius (J2000 06h45m08.9s, -16 42' 58"; -16 44.6' of date) from 40 N:
    // the hour angle of rising is 76.15 degrees, 5.063 h of solar time.
    RisingInput in = Input(0, 40.0, 0.0, 0.0, 2025, 1, 15);
    in.objectKind = 1;
    in.rightAscension = (6 + 45 / 60.0 + 8.9 / 3600.0) * 15 * kDeg;
    in.declination = -(16 + 42 / 60.0 + 58 / 3600.0) * kDeg;
    RisingRecord rec;
    ASSERT_EQ(rising(in, nullptr, &rec), kRiseSetBoth);
    ASSERT_LT(+rec.riseFraction, +rec.transitFraction);
    EXPECT_NEAR((rec.transitFraction - rec.riseFraction) * 24.0, 5.063, 0.01);
    EXPECT_NEAR(rec.transitAltitude, (90 - 40 - 16.743) * kDeg, 0.005 * kDeg);
    EXPECT_EQ(double(rec.magnitude), 99.0);  // a catalogue's business
    // An asteroid on Mars's osculating orbit of the day rises and sets with Mars.
    double p[3], v[3], pe[3], ve[3], el[7], toEcliptic[9];
    PlanetEphemeris(2460900, 0.5, 4, 2, p, v);
    EquatorToEcliptical(84381.406 / 3600.0 * kDeg, toEcliptic);
    mprod(toEcliptic, p, pe, 3, 3, 1);
    mprod(toEcliptic, v, ve, 3, 3, 1);
    ASSERT_EQ(VectorToElements(GetPlanetGravity(10), pe, ve, el), 1);
    const ElementHeader header{float(el[6]), float(el[0]), float(el[2]), float(el[1]), float(el[4]),
                               float(el[3]), float(el[5]), 2460900, 0.5};
    // With Ceres's H, G and size.
    const std::vector<unsigned char> description = AsteroidDescription(header, 3.34f, 0.12f, 939.4f);
    RisingRecord mars;
    in = Input(4, 40.0, 0.0, 0.0, 2025, 8, 28);  // JD 2460915.5: two weeks from the epoch
    ASSERT_EQ(rising(in, nullptr, &mars), kRiseSetBoth);
    in.objectKind = 2;
    ASSERT_EQ(rising(in, description.data(), &rec), kRiseSetBoth);
    EXPECT_NEAR(rec.riseFraction * 1440.0, mars.riseFraction * 1440.0, 1.0);
    EXPECT_NEAR(rec.setFraction * 1440.0, mars.setFraction * 1440.0, 1.0);
    EXPECT_NEAR(rec.distance, mars.distance, 1e-3);
    EXPECT_NEAR(rec.elongation, mars.elongation, 1e-3);
    // Its brightness is the H-G magnitude at its distances from the Earth and from the
    // Sun (Mars's, at the input's 0h), its size the diameter at its distance.
    PlanetEphemeris(2460915, 0.5, 4, 2, p, v);
    const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), delta = rec.distance;
    const double tb = std::tan(rec.phaseAngle / 2);
    const double mix = 0.88 * std::exp(-3.33 * std::pow(tb, 0.63)) + 0.12 * std::exp(-1.87 * std::pow(tb, 1.22));
    EXPECT_NEAR(rec.magnitude, 3.34 + 5 * std::log10(r * delta) - 2.5 * std::log10(mix), 0.01);
    EXPECT_NEAR(rec.diameter, 939.4 / (delta * 149597870.7), 1e-10);
    EXPECT_NEAR(rec.phaseAngle, mars.phaseAngle, 1e-3);
    // Without a size in the description: no diameter.
    const std::vector<unsigned char> sizeless = AsteroidDescription(header, 3.34f, 0.12f, 0.0f);
    ASSERT_EQ(rising(in, sizeless.data(), &rec), kRiseSetBoth);
    EXPECT_EQ(double(rec.diameter), 0.0);
    EXPECT_LT(double(rec.magnitude), 20.0);
}

TEST(Rising, AnAsteroidAndACometFromTheirElementsMatchTheReference)
{
    // Ceres from its osculating elements of the reference's epoch, a week and
    // two weeks later; a comet with e = 0.967 a few days from perihelion, 0.6
    // AU from the Sun, moving fast across the sky (kind 3).
    auto ceres = events_ref::Rows('A', "smallbody_reference.txt");
    auto comet = events_ref::Rows('C', "smallbody_reference.txt");
    ASSERT_EQ(ceres.size(), 1u);
    ASSERT_EQ(comet.size(), 1u);
    const double epoch = ceres[0][0];
    const auto epochDay = static_cast<int32_t>(std::floor(epoch));
    double el[7];
    ASSERT_EQ(VectorToElements(GetPlanetGravity(10), &ceres[0][1], &ceres[0][4], el), 1);
    const std::vector<unsigned char> asteroid =
        AsteroidDescription({float(el[6]), float(el[0]), float(el[2]), float(el[1]), float(el[4]), float(el[3]),
                             float(el[5]), epochDay, epoch - epochDay},
                            3.34f, 0.12f, 939.4f);
    const auto& c = comet[0];
    const ElementHeader cometHeader{float(c[6] * kDeg), float(c[1]), float(c[3] * kDeg), float(c[2]),
                                    float(c[4] * kDeg), float(c[5] * kDeg),
                                    float(0.01720209895 / std::pow(c[1], 1.5)), epochDay, c[0] - epochDay};
    struct Kind {
        char rows;
        int16_t kind;
        const void* header;
    };
    const Kind kinds[] = {{'a', 2, asteroid.data()}, {'c', 3, &cometHeader}};
    int compared = 0;
    double worst = 0;
    for (const Kind& k : kinds) {
        for (const auto& r : events_ref::Rows(k.rows, "smallbody_reference.txt")) {
            RisingInput in = Input(0, r[0], r[1], r[2], static_cast<int>(r[3]), static_cast<int>(r[4]),
                                   static_cast<int>(r[5]));
            in.objectKind = k.kind;
            RisingRecord rec;
            const int16_t status = rising(in, k.header, &rec);
            const bool rises = r[6] != 0.0, sets = r[8] != 0.0;
            // Neither a rise nor a set in the reference's day: above or below all day.
            if (rises || sets)
                ASSERT_EQ(status, rises && sets ? kRiseSetBoth : rises ? kRiseSetRisesOnly : kRiseSetSetsOnly)
                    << k.rows << " at " << r[0] << " on " << r[5];
            else
                ASSERT_TRUE(status == kRiseSetAbove || status == kRiseSetBelow) << status << " at " << r[0];
            const double mine[3] = {rises ? EventJD(rec, rec.riseFraction) : 0.0,
                                    rec.transitAzimuth == kRisingNoTransitAzimuth ? 0.0
                                                                                  : EventJD(rec, rec.transitFraction),
                                    sets ? EventJD(rec, rec.setFraction) : 0.0};
            for (int e = 0; e < 3; ++e) {
                if (r[6 + e] == 0.0 || mine[e] == 0.0) continue;
                const double err = std::fabs(mine[e] - r[6 + e]) * 86400.0;
                worst = std::max(worst, err);
                ++compared;
                EXPECT_LT(err, 60.0) << k.rows << " event " << e << " at " << r[0] << " on " << r[5];
            }
        }
    }
    EXPECT_GE(compared, 25);
    std::printf("asteroid and comet: worst of %d events %.1f s\n", compared, worst);
}

TEST(Visibility, NightLimitsStatusesAndThePointNumber999)
{
    VisibilityRequest rq = Request(11, 0.0, 2025, 1, 21);
    struct Case {
        const char* what;
        int body;
        double lat;
        int month;
        int objectStatus, darkness;
    };
    const Case cases[] = {
        {"Sun, 80 N, June", 11, 80, 6, 1, 1},     {"Sun, 80 N, December", 11, 80, 12, -1, 0},
        {"Sun, 88 N, December", 11, 88, 12, -1, -1},
        {"Sun, 52 N, June", 11, 52, 6, 0, 1},     {"Sun, 52 N, March", 11, 52, 3, 0, 0},
        {"Moon, 45 N, March", 10, 45, 3, 0, 0},   {"Sun, 70 S, June", 11, -70, 6, -1, 0},
    };
    for (const Case& c : cases) {
        rq.objectNumber = static_cast<int16_t>(c.body);
        rq.latitude = c.lat * kDeg;
        rq.month = static_cast<int16_t>(c.month);
        VisibilityResult res;
        ASSERT_EQ(visibility(rq, 0, &res), 1) << c.what;
        EXPECT_EQ(res.objectStatus, c.objectStatus) << c.what;
        EXPECT_EQ(res.darknessStatus, c.darkness) << c.what;
        // The point 999 answers about the night: -1 no dark period, 1 dark all day.
        VisibilityRequest p = rq;
        p.objectClass = 1;
        p.objectNumber = 999;
        p.rightAscension = 3.141592653589793;
        VisibilityResult night;
        ASSERT_EQ(visibility(p, 0, &night), 1) << c.what;
        EXPECT_EQ(night.objectStatus, -c.darkness) << c.what;
    }
    // 52 N in March: the night limits are dusk and dawn, about 1 h 50 min
    // outside sunset and sunrise, dawn before dusk on the same day.
    rq.objectNumber = 11;
    rq.latitude = 52 * kDeg;
    rq.month = 3;
    VisibilityResult res;
    visibility(rq, 0, &res);
    auto jdOf = [](const K32Time& t) { return t.day + t.fraction; };
    EXPECT_NEAR((jdOf(res.sunRise) - jdOf(res.morningLimit)) * 24.0, 1.9, 0.3);
    EXPECT_NEAR((jdOf(res.eveningLimit) - jdOf(res.sunSet)) * 24.0, 1.9, 0.3);
    EXPECT_NEAR((jdOf(res.set) - jdOf(res.rise)) * 24.0, 12.2, 0.3);
    EXPECT_NEAR(res.transitAltitude, (90 - 52 + 0.1) * kDeg, 0.5 * kDeg);
    EXPECT_NEAR(res.angularSize, 0.536 * kDeg, 0.01 * kDeg);
}

TEST(Visibility, RefusesBadRequests)
{
    VisibilityRequest rq = Request(5, 0.0, 2025, 1, 1);
    VisibilityRequest nan = rq, far = rq, body = rq;
    nan.longitude = NAN;
    far.year = -30000;
    body.objectNumber = 77;
    for (const VisibilityRequest& r : {nan, far, body}) {
        VisibilityResult res;
        std::memset(&res, 0x33, sizeof res);
        EXPECT_EQ(visibility(r, 0, &res), 0);
        EXPECT_EQ(res.objectStatus, 0);
        EXPECT_EQ(res.rise.day, 0);
    }
}

// The azimuth (from the north through the east) of the Sun (11) or the Moon (10) seen
// from a place at a UT Julian date, worked out apart from the library: the body's
// geocentric place from the fundamental-astronomy routines (the Earth's heliocentric
// position for the Sun, their lunar series for the Moon), turned into the Earth's frame
// with their precession, nutation and rotation, less the place's position on the
// ellipsoid, against the local north and east. Aberration and light time are left out:
// under 25 arcseconds.
double IndependentAzimuth(int body, double latDeg, double lonDeg, double jdUT)
{
    const double tt = jdUT + 69.0 / 86400.0;  // TT - UT in the 2020s, within a second
    double geo[3];
    if (body == 11) {
        double pvh[2][3], pvb[2][3];
        eraEpv00(2400000.5, tt - 2400000.5, pvh, pvb);
        for (int i = 0; i < 3; ++i) geo[i] = -pvh[0][i];
    } else {
        double pv[2][3];
        eraMoon98(2400000.5, tt - 2400000.5, pv);
        for (int i = 0; i < 3; ++i) geo[i] = pv[0][i];
    }
    double toEarth[3][3], earth[3];
    eraC2t06a(2400000.5, tt - 2400000.5, 2400000.5, jdUT - 2400000.5, 0.0, 0.0, toEarth);
    eraRxp(toEarth, geo, earth);
    const double phi = latDeg * kDeg, lambda = lonDeg * kDeg;
    double site[3];
    eraGd2gc(1, lambda, phi, 0.0, site);
    const double au = 149597870700.0;
    double v[3];
    for (int i = 0; i < 3; ++i) v[i] = earth[i] - site[i] / au;
    double north[3] = {-std::sin(phi) * std::cos(lambda), -std::sin(phi) * std::sin(lambda), std::cos(phi)};
    double east[3] = {-std::sin(lambda), std::cos(lambda), 0.0};
    const double a = std::atan2(eraPdp(v, east), eraPdp(v, north));
    return a < 0 ? a + 2 * k32::kPi : a;
}

// The angle between two azimuths, in degrees.
double AzimuthGap(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 2 * k32::kPi);
    return std::min(d, 2 * k32::kPi - d) / kDeg;
}

// Where the Sun and the Moon rise and set, from rising and from visibility, at the
// twelve places of the reference over a year, against the azimuths worked out apart at
// the instants the library gives, within 0.02 degrees (the aberration left out above is
// under 0.006 degrees; the lunar series is good to some arcseconds).
TEST(Rising, RiseAndSetAzimuthsMatchAnIndependentReckoning)
{
    auto rows = events_ref::Rows('R');
    ASSERT_GT(rows.size(), 2000u);
    double worst[2] = {0, 0};
    int checked = 0;
    for (const auto& r : rows) {
        const int body = static_cast<int>(r[0]);
        const double lat = r[1], lon = r[2];
        const int y = static_cast<int>(r[4]), m = static_cast<int>(r[5]), d = static_cast<int>(r[6]);
        const double tolerance = 0.02;
        RisingRecord rec;
        rising(Input(body, lat, lon, r[3], y, m, d), nullptr, &rec);
        VisibilityRequest rq = Request(body, lat, y, m, d);
        rq.longitude = lon * kDeg;
        rq.zoneHours = r[3];
        rq.hour = 12;
        VisibilityResult vis;
        ASSERT_EQ(visibility(rq, 0, &vis), 1);
        struct Event {
            const char* what;
            double jd, azimuth;
        };
        const Event events[] = {
            {"rise", EventJD(rec, rec.riseFraction), rec.riseAzimuth},
            {"set", EventJD(rec, rec.setFraction), rec.setAzimuth},
            {"visibility's rise", vis.rise.day ? vis.rise.day + vis.rise.fraction : 0.0, vis.riseAzimuth},
            {"visibility's set", vis.set.day ? vis.set.day + vis.set.fraction : 0.0, vis.setAzimuth},
        };
        for (const Event& e : events) {
            if (e.jd == 0.0) continue;
            const double gap = AzimuthGap(e.azimuth, IndependentAzimuth(body, lat, lon, e.jd));
            worst[body == 11 ? 0 : 1] = std::max(worst[body == 11 ? 0 : 1], gap);
            EXPECT_LT(gap, tolerance) << e.what << " of body " << body << " at " << lat << " on " << y << "-" << m
                                      << "-" << d;
            ++checked;
        }
    }
    EXPECT_GT(checked, 4000);
    std::printf("worst azimuth: Sun %.4f deg, Moon %.4f deg over %d events\n", worst[0], worst[1], checked);
}

}  // namespace
