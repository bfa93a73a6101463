// The triangle zones of the binary star files and the files themselves: the zones
// tile the sphere and nest level in level, plane coordinates place a star where they
// say, the two record layouts decode field by field, a broken file is refused, and
// the checks of the builder see stars outside their zone or squeezed towards the
// zone centres.
#include "tools/lib/star_zones.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <limits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kArcsec = kPi / 180.0 / 3600.0;

double Dot(const ZoneVec& a, const ZoneVec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
ZoneVec Cross(const ZoneVec& a, const ZoneVec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double ArcsecBetween(const ZoneVec& a, const ZoneVec& b)
{
    const ZoneVec c = Cross(a, b);
    return std::atan2(std::sqrt(Dot(c, c)), Dot(a, b)) / kArcsec;
}

// Area of a spherical triangle (L'Huilier through the vector form).
double Area(const std::array<ZoneVec, 3>& t)
{
    const double num = Dot(t[0], Cross(t[1], t[2]));
    const double den = 1 + Dot(t[0], t[1]) + Dot(t[1], t[2]) + Dot(t[2], t[0]);
    return 2 * std::atan2(std::abs(num), den);
}

// A direction inside a zone at barycentric weights (w0, w1, w2) of its corners.
ZoneVec Inside(const TriangleZoneGrid& g, size_t zone, double w0, double w1)
{
    const auto& c = g.Corners(zone);
    const double w2 = 1 - w0 - w1;
    ZoneVec v{};
    for (int k = 0; k < 3; ++k)
        v[size_t(k)] = w0 * c[0][size_t(k)] + w1 * c[1][size_t(k)] + w2 * c[2][size_t(k)];
    const double n = std::sqrt(Dot(v, v));
    return {v[0] / n, v[1] / n, v[2] / n};
}

// Plane coordinates of a direction in a zone, in the given unit.
void PlaneOf(const TriangleZoneGrid& g, size_t zone, const ZoneVec& d, double unit, double& x0, double& x1)
{
    const double along = Dot(d, g.Centre(zone));
    x0 = Dot(d, g.Axis0(zone)) / along / unit;
    x1 = Dot(d, g.Axis1(zone)) / along / unit;
}

TEST(TriangleZones, TileTheSphereAndNest)
{
    for (int level = 0; level <= 3; ++level) {
        SCOPED_TRACE(level);
        const TriangleZoneGrid g(level);
        ASSERT_EQ(g.ZoneCount(), size_t(20) << (2 * level));
        double area = 0;
        for (size_t z = 0; z < g.ZoneCount(); ++z) {
            const auto& c = g.Corners(z);
            // Counter-clockwise seen from outside, unit corners, a proper frame.
            ASSERT_GT(Dot(c[0], Cross(c[1], c[2])), 0) << z;
            for (const ZoneVec& k : c)
                ASSERT_NEAR(Dot(k, k), 1.0, 1e-12);
            EXPECT_NEAR(Dot(g.Axis0(z), g.Axis0(z)), 1.0, 1e-12);
            EXPECT_NEAR(Dot(g.Axis0(z), g.Centre(z)), 0.0, 1e-12);
            EXPECT_NEAR(Dot(g.Axis1(z), g.Centre(z)), 0.0, 1e-12);
            EXPECT_NEAR(g.Axis0(z)[2], 0.0, 1e-12) << "the first axis points east";
            EXPECT_GE(g.Axis1(z)[2], 0.0) << "the second axis points north";
            area += Area(c);
            EXPECT_EQ(g.ZoneOf(g.Centre(z)), z);
            EXPECT_LT(g.Outside(z, g.Centre(z)), 0);
            EXPECT_NEAR(g.EdgeWeight(z, g.Centre(z)), 1.0 / 3.0, 0.02);
        }
        EXPECT_NEAR(area, 4 * kPi, 1e-9);
        // The largest corner coordinate halves with each level from 3 - sqrt 5.
        EXPECT_NEAR(g.Extent(), (3 - std::sqrt(5.0)) / double(1 << level), 1e-12);
        if (level == 0)
            continue;
        // Zone 4z + k lies inside zone z of the level above, and so does its centre.
        const TriangleZoneGrid up(level - 1);
        for (size_t z = 0; z < g.ZoneCount(); ++z) {
            for (const ZoneVec& k : g.Corners(z))
                ASSERT_LT(up.Outside(z / 4, k), 1e-12) << z;
            ASSERT_EQ(up.ZoneOf(g.Centre(z)), z / 4);
        }
    }
}

TEST(TriangleZones, FirstZonesAndUnitsOfTheFiles)
{
    // Zone 0 of level 0 is the face of the corners (a, b, 0), (a, -b, 0), (b, 0, -a);
    // the files' units: 37.57 mas for the 10-byte records of level 3.
    const TriangleZoneGrid g0(0);
    const double gold = 0.5 * (1 + std::sqrt(5.0)), b = 1 / std::sqrt(1 + gold * gold), a = gold * b;
    const ZoneVec expected[3] = {{a, b, 0}, {a, -b, 0}, {b, 0, -a}};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(g0.Corners(0)[size_t(k)][size_t(i)], expected[k][size_t(i)], 1e-15);
    ZoneFile tenByte;
    tenByte.largestCoordinate = 524287.0;
    EXPECT_NEAR(ZoneFileUnit(TriangleZoneGrid(3), tenByte) / kArcsec * 1000.0, 37.568, 0.001);
}

TEST(TriangleZones, PlaneCoordinatesPlaceTheStar)
{
    const TriangleZoneGrid g(2);
    const double unit = g.Extent() / 2147483647.0;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < 2000; ++i) {
        const size_t z = size_t(rng() % g.ZoneCount());
        double w0 = u(rng), w1 = u(rng);
        if (w0 + w1 > 1) {
            w0 = 1 - w0;
            w1 = 1 - w1;
        }
        const ZoneVec d = Inside(g, z, w0, w1);
        double x0, x1;
        PlaneOf(g, z, d, unit, x0, x1);
        // Inside the zone the coordinates never pass the largest value.
        ASSERT_LE(std::abs(x0), 2147483647.0);
        ASSERT_LE(std::abs(x1), 2147483647.0);
        ASSERT_LT(ArcsecBetween(g.Direction(z, std::round(x0), std::round(x1), unit), d), 1e-3);
        ASSERT_LE(g.Outside(z, d), 1e-12);
        ASSERT_EQ(g.ZoneOf(d), z);
    }
}

// Little-endian writers of the files' parts.
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

struct HeaderFields {
    uint32_t type = 0, major = 0, level = 0;
    int32_t magMin = -2000, magRange = 12800, magSteps = 256;
};

std::vector<uint8_t> Header(const HeaderFields& f, const std::vector<uint32_t>& counts)
{
    std::vector<uint8_t> b;
    for (uint32_t v : {kZoneFileMagic, f.type, f.major, 8u, f.level, uint32_t(f.magMin), uint32_t(f.magRange),
                       uint32_t(f.magSteps)})
        Put32(b, v);
    for (uint32_t c : counts)
        Put32(b, c);
    return b;
}

void Record28(std::vector<uint8_t>& b, int32_t hip, uint8_t component, int32_t x0, int32_t x1, uint8_t bv,
              uint8_t mag, uint16_t sp, int32_t dx0, int32_t dx1, int32_t plx)
{
    Put32(b, uint32_t(hip) | uint32_t(component) << 24);
    Put32(b, uint32_t(x0));
    Put32(b, uint32_t(x1));
    b.push_back(bv);
    b.push_back(mag);
    b.push_back(uint8_t(sp));
    b.push_back(uint8_t(sp >> 8));
    Put32(b, uint32_t(dx0));
    Put32(b, uint32_t(dx1));
    Put32(b, uint32_t(plx));
}

// The 10-byte record: x0, x1 (20 bits), dx0, dx1 (14 bits), B-V (7), magnitude (5),
// packed from the lowest bit.
void Record10(std::vector<uint8_t>& b, int32_t x0, int32_t x1, int32_t dx0, int32_t dx1, uint32_t bv, uint32_t mag)
{
    unsigned __int128 v = 0;
    int at = 0;
    auto put = [&](uint64_t field, int bits) {
        v |= (unsigned __int128)(field & ((uint64_t(1) << bits) - 1)) << at;
        at += bits;
    };
    put(uint64_t(int64_t(x0)), 20);
    put(uint64_t(int64_t(x1)), 20);
    put(uint64_t(int64_t(dx0)), 14);
    put(uint64_t(int64_t(dx1)), 14);
    put(bv, 7);
    put(mag, 5);
    for (int i = 0; i < 10; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

TEST(ZoneFiles, TwentyEightByteRecordsDecode)
{
    std::vector<uint32_t> counts(20, 0);
    counts[0] = 1;
    counts[19] = 1;
    std::vector<uint8_t> b = Header({}, counts);
    Record28(b, 32349, 0, -123456789, 2000000000, 20, 56, 17, -5460, -12230, 37921);
    Record28(b, 0xABCDEF, 3, 1, -1, 127, 255, 0, 0, 0, -5);
    ZoneFile f;
    std::string why;
    ASSERT_TRUE(ParseZoneFile(b.data(), b.size(), f, &why)) << why;
    ASSERT_EQ(f.stars.size(), 2u);
    EXPECT_EQ(f.level, 0);
    EXPECT_EQ(f.largestCoordinate, 2147483647.0);
    const ZoneFileStar& s = f.stars[0];
    EXPECT_EQ(s.zone, 0u);
    EXPECT_EQ(s.hip, 32349);
    EXPECT_EQ(s.x0, -123456789);
    EXPECT_EQ(s.x1, 2000000000);
    EXPECT_EQ(s.dx0, -5460);
    EXPECT_EQ(s.dx1, -12230);
    EXPECT_NEAR(s.parallax, 379.21, 1e-9);
    EXPECT_EQ(s.spectral, 17);
    EXPECT_NEAR(s.vmag, (-2000 + 56 * 12800.0 / 256) / 1000, 1e-12);  // 0.8
    EXPECT_NEAR(s.bv, 20 * 4.0 / 127 - 0.5, 1e-12);
    const ZoneFileStar& t = f.stars[1];
    EXPECT_EQ(t.zone, 19u);
    EXPECT_EQ(t.hip, 0xABCDEF);
    EXPECT_EQ(+t.component, 3);
    EXPECT_EQ(t.spectral, -1);  // line 0 of the spectral list is empty
    EXPECT_NEAR(t.vmag, 10.75, 1e-12);
    EXPECT_NEAR(t.bv, 3.5, 1e-12);
}

TEST(ZoneFiles, TenByteRecordsDecodeWithTheirSigns)
{
    HeaderFields fields;
    fields.type = 1;
    fields.level = 1;
    fields.magMin = 9000;
    fields.magRange = 1500;
    fields.magSteps = 30;
    std::vector<uint32_t> counts(80, 0);
    counts[5] = 2;
    counts[79] = 1;
    std::vector<uint8_t> b = Header(fields, counts);
    struct R {
        int32_t x0, x1, dx0, dx1;
        uint32_t bv, mag;
    } rows[] = {{524287, -524288, 8191, -8192, 127, 30}, {-1, 1, -1, 1, 0, 0}, {123456, -98765, 4321, -1234, 64, 17}};
    for (const R& r : rows)
        Record10(b, r.x0, r.x1, r.dx0, r.dx1, r.bv, r.mag);
    ZoneFile f;
    std::string why;
    ASSERT_TRUE(ParseZoneFile(b.data(), b.size(), f, &why)) << why;
    ASSERT_EQ(f.stars.size(), 3u);
    EXPECT_EQ(f.largestCoordinate, 524287.0);
    const uint32_t zones[] = {5, 5, 79};
    for (size_t i = 0; i < 3; ++i) {
        const ZoneFileStar& s = f.stars[i];
        EXPECT_EQ(s.zone, zones[i]);
        EXPECT_EQ(s.hip, 0);
        EXPECT_EQ(s.x0, rows[i].x0) << i;
        EXPECT_EQ(s.x1, rows[i].x1) << i;
        EXPECT_EQ(s.dx0, rows[i].dx0) << i;
        EXPECT_EQ(s.dx1, rows[i].dx1) << i;
        EXPECT_NEAR(s.bv, rows[i].bv * 4.0 / 127 - 0.5, 1e-12) << i;
        EXPECT_NEAR(s.vmag, 9.0 + rows[i].mag * 0.05, 1e-12) << i;
        EXPECT_EQ(s.parallax, 0.0);
    }
}

TEST(ZoneFiles, BrokenFilesAreRefused)
{
    std::vector<uint32_t> counts(20, 0);
    counts[3] = 2;
    const std::vector<uint8_t> good = [&] {
        std::vector<uint8_t> b = Header({}, counts);
        Record28(b, 1, 0, 0, 0, 0, 10, 0, 0, 0, 0);
        Record28(b, 2, 0, 0, 0, 0, 20, 0, 0, 0, 0);
        return b;
    }();
    ZoneFile f;
    std::string why;
    ASSERT_TRUE(ParseZoneFile(good.data(), good.size(), f, &why)) << why;
    auto set32 = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
        return b;
    };
    auto longer = good;
    longer.push_back(0);
    HeaderFields few;
    few.magSteps = 15;  // the second star's code 20 passes the steps
    auto fewSteps = Header(few, counts);
    fewSteps.insert(fewSteps.end(), good.begin() + 32 + 80, good.end());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 31)},
        {"magic", set32(good, 0, 0x0A045F83u)},
        {"record type 2", set32(good, 4, 2)},
        {"major version 1", set32(good, 8, 1)},
        {"level 8", set32(good, 16, 8)},
        {"level far out", set32(good, 16, 0x40000000u)},
        {"no magnitude steps", set32(good, 28, 0)},
        {"more steps than the byte holds", set32(good, 28, 257)},
        {"magnitude range zero", set32(good, 24, 0)},
        {"zone counts cut", std::vector<uint8_t>(good.begin(), good.begin() + 32 + 79)},
        {"a record short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"a byte too many", longer},
        {"a count one too high", set32(good, 32 + 4 * 3, 3)},
        {"counts that add up to the records only modulo 2^32", set32(set32(good, 32 + 4 * 3, 0xFFFFFFFFu), 32 + 4 * 4, 3)},
        {"magnitude code beyond the steps", fewSteps},
    };
    for (const Case& c : cases) {
        ZoneFile out;
        std::string reason;
        EXPECT_FALSE(ParseZoneFile(c.bytes.data(), c.bytes.size(), out, &reason)) << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
    }
}

// A file of the grid's level whose stars are spread evenly over their zones, the
// places shrunk towards the zone centre by `shrink` and the first star pushed
// `pushArcsec` out of its zone across its first side.
ZoneFile EvenFile(const TriangleZoneGrid& g, int perZone, double shrink, double pushArcsec)
{
    ZoneFile f;
    f.level = g.Level();
    f.largestCoordinate = 2147483647.0;
    const double unit = ZoneFileUnit(g, f);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    f.counts.assign(g.ZoneCount(), uint32_t(perZone));
    for (size_t z = 0; z < g.ZoneCount(); ++z)
        for (int i = 0; i < perZone; ++i) {
            double w0 = u(rng), w1 = u(rng);
            if (w0 + w1 > 1) {
                w0 = 1 - w0;
                w1 = 1 - w1;
            }
            w0 = 1.0 / 3 + shrink * (w0 - 1.0 / 3);
            w1 = 1.0 / 3 + shrink * (w1 - 1.0 / 3);
            double x0, x1;
            PlaneOf(g, z, Inside(g, z, w0, w1), unit, x0, x1);
            ZoneFileStar s;
            s.zone = uint32_t(z);
            s.x0 = int32_t(std::lround(x0));
            s.x1 = int32_t(std::lround(x1));
            f.stars.push_back(s);
        }
    if (pushArcsec > 0) {
        // Just past the middle of side c0-c1 of zone 0.
        const auto& c = g.Corners(0);
        ZoneVec mid{}, normal = Cross(c[0], c[1]);
        const double nn = std::sqrt(Dot(normal, normal));
        for (int k = 0; k < 3; ++k)
            mid[size_t(k)] = 0.5 * (c[0][size_t(k)] + c[1][size_t(k)]) - pushArcsec * kArcsec * normal[size_t(k)] / nn;
        double x0, x1;
        PlaneOf(g, 0, mid, unit, x0, x1);
        f.stars[0].x0 = int32_t(std::lround(x0));
        f.stars[0].x1 = int32_t(std::lround(x1));
    }
    return f;
}

TEST(ZoneFiles, ChecksSeeStarsOutsideOrSqueezed)
{
    const TriangleZoneGrid g(2);
    const double tolerance = 0.01 * kArcsec;
    struct Case {
        const char* what;
        double shrink, pushArcsec;
        size_t outside;
        bool even;
    } cases[] = {
        {"evenly spread", 1.0, 0.0, 0, true},
        {"one star 0.5\" outside", 1.0, 0.5, 1, true},
        {"squeezed to 90 %", 0.9, 0.0, 0, false},
    };
    for (const Case& c : cases) {
        const ZoneFile f = EvenFile(g, 60, c.shrink, c.pushArcsec);
        const ZoneFileCheck check = CheckZoneFile(g, f, tolerance);
        EXPECT_EQ(check.stars, f.stars.size()) << c.what;
        EXPECT_EQ(check.outside, c.outside) << c.what;
        EXPECT_EQ(std::abs(check.edgeBand - kEvenEdgeBand) < 0.05, c.even) << c.what << " " << check.edgeBand;
        if (c.pushArcsec > 0) {
            EXPECT_NEAR(check.worstOutside / kArcsec, c.pushArcsec, 0.05) << c.what;
        }
    }
    // Stars read with twice the unit land outside: the three quarters beyond half way
    // to a side.
    ZoneFile doubled = EvenFile(g, 60, 1.0, 0.0);
    auto twice = [](auto v) {
        using T = decltype(v);
        return T(std::clamp<int64_t>(int64_t(v) * 2, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    };
    for (ZoneFileStar& s : doubled.stars) {
        s.x0 = twice(s.x0);
        s.x1 = twice(s.x1);
    }
    const double spilled = double(CheckZoneFile(g, doubled, tolerance).outside) / double(doubled.stars.size());
    EXPECT_NEAR(spilled, 0.75, 0.03);
}

TEST(ZoneFiles, HipparcosStarsComparedWithKnownPlacesAndMotions)
{
    const TriangleZoneGrid g(1);
    ZoneFile f = EvenFile(g, 5, 1.0, 0.0);
    const double unit = ZoneFileUnit(g, f);
    // Every star at its zone's centre, numbered, with a motion.
    std::unordered_map<int32_t, ZoneVec> places;
    std::unordered_map<int32_t, std::array<double, 2>> motions;
    int32_t hip = 1;
    for (ZoneFileStar& s : f.stars) {
        const ZoneVec d = g.Centre(s.zone);
        s.x0 = s.x1 = 0;
        s.hip = hip;
        s.dx0 = 1000 * (hip % 3);  // 100 mas a year east for some
        s.dx1 = -500;              // 50 mas a year south
        // Known places 0.3" north of the file's; the second record of a number is not
        // compared.
        const ZoneVec& n = g.Axis1(s.zone);
        places[hip] = {d[0] + 0.3 * kArcsec * n[0], d[1] + 0.3 * kArcsec * n[1], d[2] + 0.3 * kArcsec * n[2]};
        motions[hip] = {100.0 * (hip % 3), -50.0};
        ++hip;
    }
    f.stars[1].hip = f.stars[0].hip;
    const PlaceComparison c = CompareHipparcosPlaces(g, f, places);
    EXPECT_EQ(c.stars, f.stars.size() - 1);
    EXPECT_NEAR(c.median, 0.3, 1e-3);
    EXPECT_NEAR(c.p90, 0.3, 1e-3);
    size_t compared = 0;
    EXPECT_NEAR(CompareHipparcosMotions(g, f, motions, 10.0, &compared), 1.0, 1e-9);
    EXPECT_EQ(compared, f.stars.size() - 1);
    // At the zone centre the two axes are east and north.
    const PlacedZoneStar p = PlaceZoneStar(g, unit, f.stars[3]);  // number 4
    EXPECT_NEAR(p.pmRaCosDec, 100.0, 1e-9);
    EXPECT_NEAR(p.pmDec, -50.0, 1e-9);
    // Motions ten times as large are seen.
    for (auto& [h, m] : motions)
        m = {m[0] * 10, m[1] * 10};
    EXPECT_NEAR(CompareHipparcosMotions(g, f, motions, 10.0, &compared), 0.1, 1e-9);
    // Stars outside Hipparcos: their median motion.
    for (ZoneFileStar& s : f.stars)
        s.hip = 0;
    EXPECT_NEAR(MedianMotionOutsideHipparcos(g, f), std::hypot(100.0, 50.0), 1e-6);
}

TEST(ZoneFiles, MotionAwayFromTheCentreIsSeenAcrossTheSky)
{
    // A star away from its zone centre: a step in the tangent plane is a smaller step
    // on the sky, by the cosine of the distance from the centre (and its square
    // across it).
    const TriangleZoneGrid g(0);
    ZoneFile f;
    f.largestCoordinate = 2147483647.0;
    const double unit = ZoneFileUnit(g, f);
    ZoneFileStar s;
    s.zone = 4;
    s.x0 = 0;
    s.x1 = int32_t(0.3 / unit);  // 0.3 of a radian north in the plane
    s.dx0 = 1000;                // 100 mas a year along the first axis
    const PlacedZoneStar p = PlaceZoneStar(g, unit, s);
    const double cosine = 1 / std::sqrt(1 + 0.3 * 0.3);
    EXPECT_NEAR(std::hypot(p.pmRaCosDec, p.pmDec), 100.0 * cosine, 1e-6);
    s.dx0 = 0;
    s.dx1 = 1000;
    const PlacedZoneStar q = PlaceZoneStar(g, unit, s);
    EXPECT_NEAR(std::hypot(q.pmRaCosDec, q.pmDec), 100.0 * cosine * cosine, 1e-6);
}

}  // namespace
