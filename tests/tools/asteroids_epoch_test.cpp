// The asteroid catalogue's elements moved by integration from the public list's epoch
// (MJD 59800, 2022 August 9) to the catalogue's one epoch (2027 January 1.0 TT): the
// places they give against the integration of the listed elements themselves, in a
// catalogue built from three rows and in the data tree the build wrote.
#include "asteroids_fixture.h"
#include "ephemeris/kosmil32.h"
#include "sky/asteroids.h"
#include "sky/smallbody_file.h"
#include "sky/smallbody_integration.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace asteroidsfx;

namespace {

constexpr double kArcsec = 3.14159265358979323846 / 180.0 / 3600.0;
constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr int32_t kEpochDay = 2461406;  // JD 2461406.5
constexpr double kEpochFraction = 0.5;

// Ceres, Pallas and Vesta as the public list gives them, with their elements in degrees
// and their places in the catalogue the build writes from the whole list.
struct Listed {
    const char* name;
    int builtIndex;
    double a, e, i, node, peri, m;
};
const Listed kListed[] = {
    {"Ceres", 0, 2.766619044655007, .07863575691875528, 10.58679512153367, 80.2664361119415, 73.53162522557164,
     334.3271698971151},
    {"Pallas", 1, 2.769463340774141, .229986445975499, 34.92714126736759, 172.9179047880803, 310.8426241527283,
     315.0911121671828},
    {"Vesta", 3, 2.361987199696643, .08840189374260063, 7.140782834645754, 103.800809741353, 151.2577798334132,
     61.19229900418838},
};

std::string ListedRows()
{
    return R"js(["     1 Ceres (A801 AA)", "N", "3.33", "0.12", "939.4", "964.4 x 964.2 x 891.8", "0.090", "9.074170", "48", "59800", ".07863575691875528", "2.766619044655007", "2.549063861972717", "10.58679512153367", "80.2664361119415", "73.53162522557164", "334.3271698971151", "4.60184774356845", "1.58611", "MBA"],
["     2 Pallas (A802 FA)", "N", "4.12", "0.11", "513", "568x532x448", "0.155", "7.8132214", "JPL 53", "59800", ".229986445975499", "2.769463340774141", "2.132524309770064", "34.92714126736759", "172.9179047880803", "310.8426241527283", "315.0911121671828", "4.60894614473157", "1.23011", "MBA"],
["     4 Vesta (A807 FA)", "N", "3.20", "0.32", "525.4", "572.6 x 557.2 x 446.4", "0.4228", "5.34212766", "36", "59800", ".08840189374260063", "2.361987199696643", "2.153183058247678", "7.140782834645754", "103.800809741353", "151.2577798334132", "61.19229900418838", "3.63014950781103", "1.14098", "MBA"])js";
}

struct RecordDeleter {
    void operator()(IntegrationRecord* r) const { IntegrationShuts(r); }
};
using RecordPtr = std::unique_ptr<IntegrationRecord, RecordDeleter>;

double Angle(const double a[3], const double b[3])
{
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    return std::atan2(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

// Seen from the Earth's centre: the angle between two heliocentric places (arcseconds).
double ArcsecondsApart(const double p[3], const double q[3], int32_t day, double fraction)
{
    double earth[3], ev[3];
    PlanetEphemeris(day, fraction, 3, 2, earth, ev);
    const double a[3] = {p[0] - earth[0], p[1] - earth[1], p[2] - earth[2]};
    const double b[3] = {q[0] - earth[0], q[1] - earth[1], q[2] - earth[2]};
    return Angle(a, b) / kArcsec;
}

// The program's precise orbit started from elements (ecliptic J2000).
RecordPtr PreciseOrbit(const OrbitElements& el, const Matrix3& eclToEqu)
{
    RecordPtr rec(InitIntegration());
    EXPECT_EQ(StartSmallBodyIntegration(rec.get(), kIntegrationAsteroid, el, eclToEqu), 1);
    return rec;
}

// The precise orbit of the listed elements: the reference the moved elements answer to.
RecordPtr ListedOrbit(const Listed& l, const Matrix3& eclToEqu)
{
    OrbitElements el{};
    el.size = l.a;
    el.e = l.e;
    el.i = l.i * kDeg;
    el.node = l.node * kDeg;
    el.peri = l.peri * kDeg;
    el.n = kGaussK / (l.a * std::sqrt(l.a));
    el.m0 = l.m * kDeg;
    el.epochDay = 2459800;
    el.epochFraction = 0.5;
    return PreciseOrbit(el, eclToEqu);
}

RecordPtr DescribedOrbit(const AsteroidDescription& d, const Matrix3& eclToEqu)
{
    return PreciseOrbit(
        OrbitElementsFromDescription(d.size, d.e, d.i, d.node, d.peri, d.n, d.m0, d.epochDay, d.epochFraction),
        eclToEqu);
}

void At(IntegrationRecord* rec, double jd, double p[3])
{
    double v[3];
    const int32_t day = int32_t(std::floor(jd));
    ASSERT_EQ(IntegrateSmallBodyTo(rec, day, jd - day, p, v), 1);
}

// Days from the epoch and how far the catalogue's own two-body place may lie from the
// integrated one there (arcseconds; measured: within 0.1" at the epoch and on 2026
// December 18, 0.8" a month out, 5.4" three months out, for Ceres). The planets' pull
// takes a two-body orbit away from the integrated one as the square of the time: a
// year out Ceres is 98" off, Pallas 47", Vesta 40"; only the precise orbit holds there.
struct Span {
    double days, tolerance;
};
const Span kSpans[] = {{0, 0.5}, {-14, 1.0}, {30, 2.0}, {-30, 2.0}, {90, 10.0}, {-90, 10.0}};

// Round the epoch, the catalogue record's two-body place (what the sky draws) and the
// layer's precise orbit started from the body's description lie on the listed elements'
// integrated orbit, each within the span's tolerance or the floor given (arcseconds).
void ExpectOnTheListedOrbit(T_Asteroids& layer, int32_t index, IntegrationRecord* listed, double recordFloor = 0.0,
                            double describedFloor = 0.0)
{
    const SmallBodyElementRecord& rec = layer.Elements()[size_t(index)];
    for (const Span& s : kSpans) {
        SCOPED_TRACE(s.days);
        const double jd = kEpochDay + kEpochFraction + s.days;
        const int32_t day = int32_t(std::floor(jd));
        double truth[3], fast[3], described[3], v[3];
        At(listed, jd, truth);
        PositionFromFastElements(day, jd - day, rec, fast, v);
        ASSERT_EQ(layer.IntegratePosition(index, day, jd - day, described, v), 1);
        EXPECT_LT(ArcsecondsApart(fast, truth, day, jd - day), std::max(s.tolerance, recordFloor));
        EXPECT_LT(ArcsecondsApart(described, truth, day, jd - day), std::max(s.tolerance, describedFloor));
    }
}

// A catalogue of the three built with its elements moved to the epoch: every record
// holds the epoch, the two-body places the sky and the information windows take from it
// lie on the listed elements' integrated orbit round the epoch (2026 December 18 among
// them), and the precise orbit started from the catalogue follows that orbit a year on
// and a year back.
TEST(AsteroidEpoch, MovedElementsLieOnTheIntegratedOrbitOfTheListedOnes)
{
    CatalogueScope cat(ListedRows(), kAsteroidCatalogueEpoch);
    ASSERT_TRUE(cat.ok) << cat.error;
    EXPECT_TRUE(cat.files.notMoved.empty());
    T_Asteroids layer;
    ASSERT_EQ(layer.LoadCatalogue(), 1);
    ASSERT_EQ(layer.Count(), std::size(kListed));
    for (size_t k = 0; k < std::size(kListed); ++k) {
        const Listed& l = kListed[k];
        SCOPED_TRACE(l.name);
        AsteroidDescription d;
        ASSERT_EQ(layer.GetDescription(int32_t(k), &d), 1);
        const SmallBodyElementRecord& rec = layer.Elements()[k];
        EXPECT_EQ(+d.epochDay, kEpochDay);
        EXPECT_EQ(+d.epochFraction, kEpochFraction);
        EXPECT_EQ(+rec.epochDay, kEpochDay);
        EXPECT_EQ(+rec.epochFraction, kEpochFraction);
        RecordPtr listed = ListedOrbit(l, layer.m_eclToEqu);
        ExpectOnTheListedOrbit(layer, int32_t(k), listed.get());
        RecordPtr precise = DescribedOrbit(d, layer.m_eclToEqu);
        for (const double days : {365.0, -365.0}) {
            const double jd = kEpochDay + kEpochFraction + days;
            const int32_t day = int32_t(std::floor(jd));
            double truth[3], p[3];
            At(listed.get(), jd, truth);
            At(precise.get(), jd, p);
            EXPECT_LT(ArcsecondsApart(p, truth, day, jd - day), 10.0) << days << " days";
        }
    }
}

// Bodies on orbits within a hair of a parabola, as the list would give them: one listed
// beyond e = 0.99999 (a 37 500 AU, q 0.3 AU), falling in from 29 AU, lands on the
// integrated orbit of its listed elements (its osculating orbit at the epoch: e 0.99987,
// a 2 220 AU); one listed at e = 0.99999 whose osculating orbit at the epoch is within
// 1e-5 of a parabola (e 0.999992) keeps its listed elements and epoch and is named as not
// moved. The catalogue keeps single-precision elements: on a 2 200-AU orbit the last bit
// of the mean anomaly is about a day of motion, and the record's float solution adds more
// (measured: the precise orbit started from the description within 2.2" of the listed
// elements' one over the spans, the record's place within 19").
struct NearParabolic {
    Listed listed;
    bool moved;
};
const NearParabolic kNearParabolic[] = {
    {{"2090 AA", 0, 37500.0, 0.999992, 10.0, 20.0, 30.0, -0.0006}, true},
    {{"2090 AB", 1, 500.0, 0.99999, 10.0, 20.0, 30.0, 0.01}, false},
};

std::string Row(const Listed& l)
{
    char row[512];
    std::snprintf(row, sizeof row,
                  R"js(["       (%s)", "N", "15.0", null, null, null, null, null, "1", "59800", "%.17g", "%.17g", "%.17g", "%.17g", "%.17g", "%.17g", "%.17g", null, null, "COM"])js",
                  l.name, l.e, l.a, l.a * (1.0 - l.e), l.i, l.node, l.peri, l.m);
    return row;
}

TEST(AsteroidEpoch, NearParabolicOrbitsAreMovedOntoTheIntegratedOrbitOrKept)
{
    std::string rows;
    std::vector<std::string> kept;
    for (const NearParabolic& b : kNearParabolic) {
        rows += (rows.empty() ? "" : ",\n") + Row(b.listed);
        if (!b.moved)
            kept.push_back(std::string("(") + b.listed.name + ")");
    }
    CatalogueScope cat(rows, kAsteroidCatalogueEpoch);
    ASSERT_TRUE(cat.ok) << cat.error;
    EXPECT_EQ(cat.files.notMoved, kept);
    T_Asteroids layer;
    ASSERT_EQ(layer.LoadCatalogue(), 1);
    ASSERT_EQ(layer.Count(), std::size(kNearParabolic));
    for (const NearParabolic& b : kNearParabolic) {
        const Listed& l = b.listed;
        SCOPED_TRACE(l.name);
        AsteroidDescription d;
        ASSERT_EQ(layer.GetDescription(l.builtIndex, &d), 1);
        const SmallBodyElementRecord& rec = layer.Elements()[size_t(l.builtIndex)];
        if (!b.moved) {
            EXPECT_EQ(+d.epochDay, 2459800);
            EXPECT_EQ(+rec.epochDay, 2459800);
            EXPECT_EQ(d.e, float(l.e));
            EXPECT_EQ(d.size, float(l.a));
            EXPECT_EQ(d.m0, float(l.m * kDeg));
            continue;
        }
        EXPECT_EQ(+d.epochDay, kEpochDay);
        EXPECT_EQ(+rec.epochDay, kEpochDay);
        RecordPtr listed = ListedOrbit(l, layer.m_eclToEqu);
        ExpectOnTheListedOrbit(layer, l.builtIndex, listed.get(), 60.0, 5.0);
    }
}

// The moved elements do not depend on how many threads moved them, and a list without
// an epoch keeps its own.
TEST(AsteroidEpoch, ThreadsGiveTheSameBytesAndNoEpochKeepsTheListedOne)
{
    AsteroidFiles one, four, kept;
    std::string why;
    ASSERT_TRUE(BuildAsteroidFiles(Document(ListedRows()), one, &why, kAsteroidCatalogueEpoch, 1)) << why;
    ASSERT_TRUE(BuildAsteroidFiles(Document(ListedRows()), four, &why, kAsteroidCatalogueEpoch, 4)) << why;
    EXPECT_EQ(one.elements, four.elements);
    EXPECT_EQ(one.descriptions, four.descriptions);
    ASSERT_TRUE(BuildAsteroidFiles(Document(ListedRows()), kept, &why)) << why;
    ASSERT_EQ(kept.descriptions.size(), 3 * kAsteroidDescriptionSize);
    AsteroidDescription d;
    DecodeAsteroidDescription(kept.descriptions.data(), d);
    EXPECT_EQ(+d.epochDay, 2459800);
    EXPECT_NE(one.descriptions, kept.descriptions);
}

// The data tree's catalogue: its elements stand at the one epoch, and Ceres, Pallas and
// Vesta are placed on the listed elements' integrated orbits on 2026 December 18 and,
// with the precise orbit, a year after the epoch.
TEST(AsteroidEpoch, TheBuiltCatalogueStandsAtTheEpoch)
{
    const std::filesystem::path dir = std::filesystem::path(NX_BUILD_DIR) / "CATALOGS";
    auto read = [&](const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::vector<uint8_t> descriptions = read("AST_DESC.DAT"), elements = read("AST_SPH.DAT");
    if (descriptions.empty() || elements.empty())
        GTEST_SKIP() << "the asteroid catalogue has not been built";
    const size_t count = descriptions.size() / kAsteroidDescriptionSize;
    ASSERT_EQ(elements.size() / kSmallBodyRecordSize, count);
    ASSERT_GT(count, 7000u);
    // Every record at the epoch but the few whose orbits the integration cannot follow.
    size_t atEpoch = 0;
    for (size_t k = 0; k < count; ++k) {
        AsteroidDescription d;
        SmallBodyElementRecord r;
        DecodeAsteroidDescription(descriptions.data() + k * kAsteroidDescriptionSize, d);
        DecodeSmallBodyRecord(elements.data() + k * kSmallBodyRecordSize, r);
        EXPECT_EQ(+d.epochDay, +r.epochDay) << k;
        atEpoch += d.epochDay == kEpochDay && d.epochFraction == kEpochFraction && r.epochDay == kEpochDay &&
                   r.epochFraction == kEpochFraction;
    }
    EXPECT_GE(atEpoch + 5, count);

    const T_Asteroids frame;  // the ecliptic-to-equator turn the layers use
    const double dec18 = 2461392.5;  // 2026 December 18, 0h TT
    for (const Listed& l : kListed) {
        SCOPED_TRACE(l.name);
        AsteroidDescription d;
        DecodeAsteroidDescription(descriptions.data() + size_t(l.builtIndex) * kAsteroidDescriptionSize, d);
        ASSERT_NE(std::string(d.name).find(l.name), std::string::npos) << d.name;
        ASSERT_EQ(+d.epochDay, kEpochDay);
        RecordPtr listed = ListedOrbit(l, frame.m_eclToEqu);
        double truth[3], p[3], v[3];
        At(listed.get(), dec18, truth);
        const OrbitElements el =
            OrbitElementsFromDescription(d.size, d.e, d.i, d.node, d.peri, d.n, d.m0, d.epochDay, d.epochFraction);
        PositionFromEclipticElements(el, frame.m_eclToEqu, 2461392, 0.5, p, v);
        EXPECT_LT(ArcsecondsApart(p, truth, 2461392, 0.5), 1.0);
        RecordPtr precise = DescribedOrbit(d, frame.m_eclToEqu);
        const double later = kEpochDay + kEpochFraction + 365;
        At(listed.get(), later, truth);
        At(precise.get(), later, p);
        EXPECT_LT(ArcsecondsApart(p, truth, int32_t(later), later - int32_t(later)), 10.0);
    }
}

}  // namespace
