#include "tools/lib/star_zones.h"
#include "framework/constants.h"
#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {
constexpr double kMasToRad = kPi / (180.0 * 3600.0 * 1000.0);

ZoneVec Add(const ZoneVec& a, const ZoneVec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
ZoneVec Scale(const ZoneVec& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double Dot(const ZoneVec& a, const ZoneVec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
ZoneVec Cross(const ZoneVec& a, const ZoneVec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
ZoneVec Unit(const ZoneVec& a) { return Scale(a, 1.0 / std::sqrt(Dot(a, a))); }

using Triangle = std::array<ZoneVec, 3>;

// The twelve corners of the icosahedron: the cyclic permutations of (0, +-1, +-G)
// scaled to unit length, G the golden ratio.
std::array<ZoneVec, 12> IcosahedronCorners()
{
    const double g = 0.5 * (1.0 + std::sqrt(5.0));
    const double b = 1.0 / std::sqrt(1.0 + g * g), a = g * b;
    return {{{a, -b, 0}, {a, b, 0}, {-a, b, 0}, {-a, -b, 0},
             {0, a, -b}, {0, a, b}, {0, -a, b}, {0, -a, -b},
             {-b, 0, a}, {b, 0, a}, {b, 0, -a}, {-b, 0, -a}}};
}

// The faces in the order that numbers the zones of level 0, each counter-clockwise
// seen from outside.
constexpr int kFaces[20][3] = {{1, 0, 10}, {0, 1, 9},  {0, 9, 6},  {9, 8, 6},  {0, 7, 10},
                               {6, 7, 0},  {7, 6, 3},  {6, 8, 3},  {11, 10, 7}, {7, 3, 11},
                               {3, 2, 11}, {2, 3, 8},  {10, 11, 4}, {2, 4, 11}, {5, 4, 2},
                               {2, 8, 5},  {4, 1, 10}, {4, 5, 1},  {5, 9, 1},  {8, 9, 5}};

Triangle Face(int i)
{
    static const std::array<ZoneVec, 12> corners = IcosahedronCorners();
    return {corners[size_t(kFaces[i][0])], corners[size_t(kFaces[i][1])], corners[size_t(kFaces[i][2])]};
}

// Child k (0..3) of a zone: the triangles at the three corners, then the middle one.
Triangle Child(const Triangle& t, int k)
{
    const ZoneVec e0 = Unit(Add(t[1], t[2])), e1 = Unit(Add(t[2], t[0])), e2 = Unit(Add(t[0], t[1]));
    switch (k) {
    case 0:
        return {t[0], e2, e1};
    case 1:
        return {e2, t[1], e0};
    case 2:
        return {e1, e0, t[2]};
    default:
        return {e0, e1, e2};
    }
}

void Subdivide(const Triangle& t, int levelsLeft, std::vector<Triangle>& out)
{
    if (levelsLeft == 0) {
        out.push_back(t);
        return;
    }
    for (int k = 0; k < 4; ++k)
        Subdivide(Child(t, k), levelsLeft - 1, out);
}

double OutsideTriangle(const Triangle& t, const ZoneVec& d)
{
    double worst = -kPi;
    for (int i = 0; i < 3; ++i) {
        const ZoneVec n = Unit(Cross(t[size_t(i)], t[size_t((i + 1) % 3)]));
        worst = std::max(worst, std::asin(std::clamp(-Dot(n, d), -1.0, 1.0)));
    }
    return worst;
}
}  // namespace

TriangleZoneGrid::TriangleZoneGrid(int level) : m_level(std::clamp(level, 0, 7))
{
    m_corners.reserve(size_t(20) << (2 * m_level));
    for (int f = 0; f < 20; ++f)
        Subdivide(Face(f), m_level, m_corners);
    const ZoneVec north = {0, 0, 1};
    for (const Triangle& t : m_corners) {
        const ZoneVec c = Unit(Add(Add(t[0], t[1]), t[2]));
        const ZoneVec a0 = Unit(Cross(north, c));
        const ZoneVec a1 = Cross(c, a0);
        m_centre.push_back(c);
        m_axis0.push_back(a0);
        m_axis1.push_back(a1);
        for (const ZoneVec& k : t)
            m_extent = std::max({m_extent, std::abs(Dot(k, a0)) / Dot(k, c), std::abs(Dot(k, a1)) / Dot(k, c)});
    }
}

ZoneVec TriangleZoneGrid::Direction(size_t zone, double x0, double x1, double unit) const
{
    return Unit(Add(m_centre[zone], Add(Scale(m_axis0[zone], x0 * unit), Scale(m_axis1[zone], x1 * unit))));
}

double TriangleZoneGrid::Outside(size_t zone, const ZoneVec& dir) const
{
    return OutsideTriangle(m_corners[zone], dir);
}

double TriangleZoneGrid::EdgeWeight(size_t zone, const ZoneVec& dir) const
{
    const ZoneVec &c = m_centre[zone], &a0 = m_axis0[zone], &a1 = m_axis1[zone];
    auto plane = [&](const ZoneVec& v) {
        const double along = Dot(v, c);
        return std::array<double, 2>{Dot(v, a0) / along, Dot(v, a1) / along};
    };
    const auto p = plane(dir), q0 = plane(m_corners[zone][0]), q1 = plane(m_corners[zone][1]),
               q2 = plane(m_corners[zone][2]);
    const double det = (q1[0] - q0[0]) * (q2[1] - q0[1]) - (q2[0] - q0[0]) * (q1[1] - q0[1]);
    const double w1 = ((p[0] - q0[0]) * (q2[1] - q0[1]) - (q2[0] - q0[0]) * (p[1] - q0[1])) / det;
    const double w2 = ((q1[0] - q0[0]) * (p[1] - q0[1]) - (p[0] - q0[0]) * (q1[1] - q0[1])) / det;
    return std::min({1.0 - w1 - w2, w1, w2});
}

size_t TriangleZoneGrid::ZoneOf(const ZoneVec& dir) const
{
    // The face and then the child the direction is least outside of.
    auto best = [&](auto triangleOf, int n) {
        int found = 0;
        double least = 10;
        for (int i = 0; i < n; ++i) {
            const double out = OutsideTriangle(triangleOf(i), dir);
            if (out < least) {
                least = out;
                found = i;
            }
        }
        return found;
    };
    size_t zone = size_t(best([](int i) { return Face(i); }, 20));
    Triangle t = Face(int(zone));
    for (int l = 0; l < m_level; ++l) {
        const int k = best([&](int i) { return Child(t, i); }, 4);
        t = Child(t, k);
        zone = 4 * zone + size_t(k);
    }
    return zone;
}

namespace {
uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A signed field of `bits` bits starting at bit `from` of a little-endian record.
int32_t SignedBits(const uint8_t* p, int from, int bits)
{
    uint64_t v = 0;
    for (int i = 0; i < 10; ++i)
        v |= i < 8 ? uint64_t(p[i]) << (8 * i) : 0;
    // The record is 80 bits: take the top 16 separately.
    const unsigned __int128 all = (unsigned __int128)(uint64_t(p[8]) | uint64_t(p[9]) << 8) << 64 | v;
    const uint64_t field = uint64_t(all >> from) & ((uint64_t(1) << bits) - 1);
    const uint64_t sign = uint64_t(1) << (bits - 1);
    return int32_t(int64_t(field ^ sign) - int64_t(sign));
}

uint32_t UnsignedBits(const uint8_t* p, int from, int bits)
{
    const int32_t s = SignedBits(p, from, bits);
    return uint32_t(s) & ((uint32_t(1) << bits) - 1);
}

bool Refuse(std::string* why, const std::string& what)
{
    if (why)
        *why = what;
    return false;
}
}  // namespace

bool ParseZoneFile(const uint8_t* d, size_t size, ZoneFile& out, std::string* why)
{
    out = ZoneFile();
    if (size < 32)
        return Refuse(why, "shorter than its header");
    if (Le32(d) != kZoneFileMagic)
        return Refuse(why, "not a star zone file (magic)");
    const uint32_t type = Le32(d + 4), major = Le32(d + 8), level = Le32(d + 16);
    const uint32_t magMin = Le32(d + 20), magRange = Le32(d + 24), magSteps = Le32(d + 28);
    if (type > 1)
        return Refuse(why, "record type " + std::to_string(type) + " is not known");
    if (major != 0)
        return Refuse(why, "major version " + std::to_string(major) + " is not known");
    if (level > 7)
        return Refuse(why, "level " + std::to_string(level) + " is out of range");
    const int magBits = type == 0 ? 8 : 5;
    if (magSteps == 0 || magSteps > (1u << magBits))
        return Refuse(why, "magnitude steps " + std::to_string(magSteps) + " do not fit the record");
    // Magnitudes are signed millimagnitudes.
    const double vMin = int32_t(magMin) / 1000.0, vRange = int32_t(magRange) / 1000.0;
    if (vRange <= 0 || vRange > 30 || vMin < -30 || vMin > 30)
        return Refuse(why, "magnitude scale out of range");
    const size_t zones = size_t(20) << (2 * level);
    const size_t recordSize = type == 0 ? 28 : 10;
    if (size < 32 + 4 * zones)
        return Refuse(why, "shorter than its zone counts");
    uint64_t total = 0;
    out.counts.resize(zones);
    for (size_t z = 0; z < zones; ++z)
        total += (out.counts[z] = Le32(d + 32 + 4 * z));
    const size_t start = 32 + 4 * zones;
    if (total > (size - start) / recordSize || size != start + recordSize * total)
        return Refuse(why, "size " + std::to_string(size) + " does not match " + std::to_string(total) +
                               " records of " + std::to_string(recordSize) + " bytes");
    out.recordType = int(type);
    out.level = int(level);
    out.largestCoordinate = type == 0 ? 2147483647.0 : 524287.0;
    out.stars.reserve(total);
    const uint8_t* r = d + start;
    for (size_t z = 0; z < zones; ++z)
        for (uint32_t k = 0; k < out.counts[z]; ++k, r += recordSize) {
            ZoneFileStar s;
            s.zone = uint32_t(z);
            uint32_t magCode, bvCode;
            if (type == 0) {
                s.hip = int32_t(Le32(r) & 0xFFFFFF);
                s.component = r[3];
                s.x0 = int32_t(Le32(r + 4));
                s.x1 = int32_t(Le32(r + 8));
                bvCode = r[12];
                magCode = r[13];
                s.spectral = r[14] | r[15] << 8;
                s.dx0 = int32_t(Le32(r + 16));
                s.dx1 = int32_t(Le32(r + 20));
                s.parallax = int32_t(Le32(r + 24)) * 0.01;
                if (s.spectral == 0)
                    s.spectral = -1;
            } else {
                s.x0 = SignedBits(r, 0, 20);
                s.x1 = SignedBits(r, 20, 20);
                s.dx0 = SignedBits(r, 40, 14);
                s.dx1 = SignedBits(r, 54, 14);
                bvCode = UnsignedBits(r, 68, 7);
                magCode = UnsignedBits(r, 75, 5);
            }
            if (magCode > magSteps)
                return Refuse(why, "zone " + std::to_string(z) + " holds a magnitude code beyond the steps");
            s.vmag = (int32_t(magMin) + magCode * double(int32_t(magRange)) / magSteps) / 1000.0;
            s.bv = bvCode * 4.0 / 127.0 - 0.5;
            out.stars.push_back(s);
        }
    return true;
}

double ZoneFileUnit(const TriangleZoneGrid& grid, const ZoneFile& file)
{
    return grid.Extent() / file.largestCoordinate;
}

PlacedZoneStar PlaceZoneStar(const TriangleZoneGrid& grid, double unit, const ZoneFileStar& star)
{
    PlacedZoneStar p;
    const size_t z = star.zone;
    p.dir = grid.Direction(z, star.x0, star.x1, unit);
    // The yearly motion is a step in the zone's tangent plane; seen from the star it is
    // the step's part across the line of sight.
    const ZoneVec step =
        Add(Scale(grid.Axis0(z), star.dx0 * 0.1 * kMasToRad), Scale(grid.Axis1(z), star.dx1 * 0.1 * kMasToRad));
    const double ra = std::atan2(p.dir[1], p.dir[0]);
    const ZoneVec east = {-std::sin(ra), std::cos(ra), 0.0};
    const ZoneVec northAt = Cross(p.dir, east);
    const double along = 1.0 / Dot(p.dir, grid.Centre(z));
    p.pmRaCosDec = Dot(step, east) / kMasToRad / along;
    p.pmDec = Dot(step, northAt) / kMasToRad / along;
    return p;
}

ZoneFileCheck CheckZoneFile(const TriangleZoneGrid& grid, const ZoneFile& file, double tolerance)
{
    ZoneFileCheck c;
    const double unit = ZoneFileUnit(grid, file);
    size_t band = 0;
    for (const ZoneFileStar& s : file.stars) {
        if (s.zone >= grid.ZoneCount()) {
            ++c.outside;
            continue;
        }
        const ZoneVec d = grid.Direction(s.zone, s.x0, s.x1, unit);
        const double out = grid.Outside(s.zone, d);
        c.worstOutside = std::max(c.worstOutside, out);
        if (out > tolerance)
            ++c.outside;
        if (grid.EdgeWeight(s.zone, d) < 0.05)
            ++band;
        ++c.stars;
    }
    c.edgeBand = c.stars ? double(band) / double(c.stars) : 0.0;
    return c;
}

namespace {
double Median(std::vector<double>& v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double ArcsecBetween(const ZoneVec& a, const ZoneVec& b)
{
    const ZoneVec c = Cross(a, b);
    return std::atan2(std::sqrt(Dot(c, c)), Dot(a, b)) * 180.0 / kPi * 3600.0;
}

// Calls take(star, known value) for the first record of each Hipparcos number that
// `known` holds.
template <typename Known, typename Take>
void ForKnownHipparcosStars(const TriangleZoneGrid& grid, const ZoneFile& file, const Known& known, Take take)
{
    std::unordered_set<int32_t> seen;
    for (const ZoneFileStar& s : file.stars) {
        if (s.hip <= 0 || s.zone >= grid.ZoneCount() || !seen.insert(s.hip).second)
            continue;
        auto it = known.find(s.hip);
        if (it != known.end())
            take(s, it->second);
    }
}
}  // namespace

PlaceComparison CompareHipparcosPlaces(const TriangleZoneGrid& grid, const ZoneFile& file,
                                       const std::unordered_map<int32_t, ZoneVec>& known)
{
    const double unit = ZoneFileUnit(grid, file);
    std::vector<double> off;
    ForKnownHipparcosStars(grid, file, known, [&](const ZoneFileStar& s, const ZoneVec& place) {
        off.push_back(ArcsecBetween(grid.Direction(s.zone, s.x0, s.x1, unit), place));
    });
    PlaceComparison c;
    c.stars = off.size();
    if (off.empty())
        return c;
    std::sort(off.begin(), off.end());
    c.median = off[off.size() / 2];
    c.p90 = off[off.size() * 9 / 10];
    return c;
}

double CompareHipparcosMotions(const TriangleZoneGrid& grid, const ZoneFile& file,
                               const std::unordered_map<int32_t, std::array<double, 2>>& known,
                               double minimumMasPerYear, size_t* stars)
{
    const double unit = ZoneFileUnit(grid, file);
    std::vector<double> ratios;
    ForKnownHipparcosStars(grid, file, known, [&](const ZoneFileStar& s, const std::array<double, 2>& motion) {
        const double a = motion[0], d = motion[1], size2 = a * a + d * d;
        if (size2 < minimumMasPerYear * minimumMasPerYear)
            return;
        const PlacedZoneStar p = PlaceZoneStar(grid, unit, s);
        ratios.push_back((p.pmRaCosDec * a + p.pmDec * d) / size2);
    });
    if (stars)
        *stars = ratios.size();
    return Median(ratios);
}

double MedianMotionOutsideHipparcos(const TriangleZoneGrid& grid, const ZoneFile& file)
{
    const double unit = ZoneFileUnit(grid, file);
    std::vector<double> sizes;
    for (const ZoneFileStar& s : file.stars)
        if (s.hip == 0 && s.zone < grid.ZoneCount()) {
            const PlacedZoneStar p = PlaceZoneStar(grid, unit, s);
            sizes.push_back(std::hypot(p.pmRaCosDec, p.pmDec));
        }
    return Median(sizes);
}
