#include "tools/lib/milkyway_build.h"
#include "framework/constants.h"

#include "tools/lib/json_min.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

constexpr double kDeg = kDegToRad;
// J2000 equator -> galactic.
constexpr double kGalactic[3][3] = {{-0.0548755604, -0.8734370902, -0.4838350155},
                                    {0.4941094279, -0.4448296300, 0.7469822445},
                                    {-0.8676661490, -0.1980763734, 0.4559837762}};

struct V3 {
    double x, y, z;
};

V3 Unit(const SkyPointDeg& p)
{
    return {std::cos(p.dec * kDeg) * std::cos(p.ra * kDeg), std::cos(p.dec * kDeg) * std::sin(p.ra * kDeg),
            std::sin(p.dec * kDeg)};
}

SkyPointDeg Angles(const V3& v)
{
    double ra = std::atan2(v.y, v.x) / kDeg;
    if (ra < 0)
        ra += 360;
    return {ra, std::asin(std::clamp(v.z, -1.0, 1.0)) / kDeg};
}

double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

double GalacticLongitude(const SkyPointDeg& p)
{
    const V3 e = Unit(p);
    const double x = kGalactic[0][0] * e.x + kGalactic[0][1] * e.y + kGalactic[0][2] * e.z;
    const double y = kGalactic[1][0] * e.x + kGalactic[1][1] * e.y + kGalactic[1][2] * e.z;
    return std::atan2(y, x) / kDeg;
}

double Separation(const SkyPointDeg& a, const SkyPointDeg& b)
{
    return std::acos(std::clamp(Dot(Unit(a), Unit(b)), -1.0, 1.0)) / kDeg;
}

// Drops points closer than the spacing to the last one kept; the ring stays closed.
std::vector<SkyPointDeg> Thin(const std::vector<SkyPointDeg>& ring)
{
    std::vector<SkyPointDeg> out;
    for (size_t i = 0; i + 1 < ring.size(); ++i)
        if (out.empty() || Separation(out.back(), ring[i]) >= kMilkyWayPointSpacing)
            out.push_back(ring[i]);
    out.push_back(out.front());
    return out;
}

// The ring's galactic longitudes unwrapped along it (continuous, increasing when the
// ring runs eastward), and whether it goes once around the sky.
std::vector<double> Unwrapped(const std::vector<SkyPointDeg>& ring)
{
    std::vector<double> l(ring.size());
    l[0] = GalacticLongitude(ring[0]);
    for (size_t i = 1; i < ring.size(); ++i) {
        double d = GalacticLongitude(ring[i]) - GalacticLongitude(ring[i - 1]);
        if (d > 180)
            d -= 360;
        if (d < -180)
            d += 360;
        l[i] = l[i - 1] + d;
    }
    return l;
}

bool GoesAround(const std::vector<SkyPointDeg>& ring)
{
    const std::vector<double> l = Unwrapped(ring);
    return std::fabs(l.back() - l.front()) > 300;
}

// RA and Dec of a galactic place (degrees).
SkyPointDeg FromGalactic(double l, double b)
{
    const V3 g{std::cos(b * kDeg) * std::cos(l * kDeg), std::cos(b * kDeg) * std::sin(l * kDeg), std::sin(b * kDeg)};
    const V3 e{kGalactic[0][0] * g.x + kGalactic[1][0] * g.y + kGalactic[2][0] * g.z,
               kGalactic[0][1] * g.x + kGalactic[1][1] * g.y + kGalactic[2][1] * g.z,
               kGalactic[0][2] * g.x + kGalactic[1][2] * g.y + kGalactic[2][2] * g.z};
    return Angles(e);
}

double GalacticLatitude(const SkyPointDeg& p)
{
    const V3 e = Unit(p);
    return std::asin(std::clamp(kGalactic[2][0] * e.x + kGalactic[2][1] * e.y + kGalactic[2][2] * e.z, -1.0, 1.0)) /
           kDeg;
}

// A place in galactic longitude (unwrapped) and latitude, degrees.
struct LB {
    double l, b;
};

// An edge ring as a line of galactic places running eastward over several turns of the
// sky (its points repeated 360 degrees apart), so that it spans any longitude range
// of one turn with room to spare.
std::vector<LB> EastwardTurns(const std::vector<SkyPointDeg>& ring)
{
    std::vector<SkyPointDeg> r = ring;
    std::vector<double> l = Unwrapped(r);
    if (l.back() < l.front()) {
        std::reverse(r.begin(), r.end());
        l = Unwrapped(r);
    }
    const double turn = l.back() - l.front();  // 360 for a ring once around
    std::vector<LB> out;
    for (int k = -2; k <= 2; ++k)
        for (size_t i = 0; i + 1 < r.size(); ++i)  // the closing point is the next turn's first
            out.push_back({l[i] + turn * k, GalacticLatitude(r[i])});
    return out;
}

// Sutherland-Hodgman: the part of a closed polygon (last point not repeated) on one side
// of the line of longitude `at` (keep > 0: east of it, else west of it). Where the polygon
// leaves the side and comes back, the part runs along the line between the two crossings.
std::vector<LB> ClipToLongitude(const std::vector<LB>& polygon, double at, int keep)
{
    std::vector<LB> out;
    auto inside = [&](const LB& p) { return keep > 0 ? p.l >= at : p.l <= at; };
    for (size_t i = 0; i < polygon.size(); ++i) {
        const LB& p = polygon[i];
        const LB& q = polygon[(i + 1) % polygon.size()];
        if (inside(p))
            out.push_back(p);
        if (inside(p) != inside(q) && p.l != q.l)
            out.push_back({at, p.b + (q.b - p.b) * (at - p.l) / (q.l - p.l)});
    }
    return out;
}

// The band between two edge rings from galactic longitude a to b (a < b, degrees): the
// edges as the source draws them, and the lines of longitude a and b between them.
std::vector<SkyPointDeg> BandSlice(const std::vector<SkyPointDeg>& edgeOne, const std::vector<SkyPointDeg>& edgeTwo,
                                   double a, double b)
{
    std::vector<LB> polygon = EastwardTurns(edgeOne);
    const std::vector<LB> two = EastwardTurns(edgeTwo);
    polygon.insert(polygon.end(), two.rbegin(), two.rend());
    polygon = ClipToLongitude(ClipToLongitude(polygon, a, +1), b, -1);
    std::vector<SkyPointDeg> ring;
    for (const LB& p : polygon)
        ring.push_back(FromGalactic(p.l, p.b));
    if (!ring.empty())
        ring.push_back(ring.front());
    return ring;
}

// Whether a ring's galactic longitudes meet the range a..b (degrees, a < b).
bool ReachesInto(const std::vector<SkyPointDeg>& ring, double a, double b)
{
    const std::vector<double> l = Unwrapped(ring);
    const auto [lo, hi] = std::minmax_element(l.begin(), l.end());
    for (int turn = -2; turn <= 2; ++turn)
        if (*lo + 360.0 * turn <= b && *hi + 360.0 * turn >= a)
            return true;
    return false;
}

// How many times a ring crosses the line of galactic longitude l.
int Crossings(const std::vector<SkyPointDeg>& ring, double l)
{
    int n = 0;
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
        auto side = [&](const SkyPointDeg& p) {
            double d = std::fmod(GalacticLongitude(p) - l, 360.0);
            if (d > 180)
                d -= 360;
            if (d <= -180)
                d += 360;
            return d;
        };
        const double a = side(ring[i]), b = side(ring[i + 1]);
        n += std::fabs(a - b) < 180 && (a < 0) != (b < 0);
    }
    return n;
}

// The end of a slice nearest the longitude wanted (within half a slice) where each edge
// crosses the slice's end lines once and no hole reaches them; the longitude wanted when
// there is none.
double CleanSliceEnd(const std::vector<std::vector<SkyPointDeg>>& edges,
                     const std::vector<std::vector<SkyPointDeg>>& holes, double wanted)
{
    auto clean = [&](double l) {
        for (const double at : {l - 0.5, l, l + 0.5})
            for (const auto& edge : edges)
                if (Crossings(edge, at) != 1)
                    return false;
        for (const auto& hole : holes)
            if (ReachesInto(hole, l - 0.5, l + 0.5))
                return false;
        return true;
    };
    for (double d = 0; d < kMilkyWaySliceDegrees / 2; d += 0.5)
        for (const double l : {wanted + d, wanted - d})
            if (clean(l))
                return l;
    return wanted;
}

// A filled shape of straight patches along a closed ring.
FigureItemSource RingShape(const std::vector<SkyPointDeg>& ring, double grey, const SkyPointDeg& reference)
{
    FigureItemSource shape;
    shape.flags = kShapeFilled;
    shape.grey = grey;
    shape.reference[0] = reference.ra;
    shape.reference[1] = reference.dec;
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
        FigurePatchSource p;
        p.point[0][0] = ring[i].ra;
        p.point[0][1] = ring[i].dec;
        p.point[3][0] = ring[i + 1].ra;
        p.point[3][1] = ring[i + 1].dec;
        shape.patches.push_back(p);
    }
    if (shape.patches.size() > 32767)
        throw std::runtime_error("a Milky Way region with more than 32767 patches");
    return shape;
}

}  // namespace

std::vector<MilkyWayRegion> ReadMilkyWaySource(const std::string& mwJson)
{
    const JsonValue doc = ParseJsonFile(mwJson);
    std::vector<MilkyWayRegion> regions;
    int level = 0;
    for (const JsonValue& f : doc["features"].AsArray()) {
        const double grey = level == 0 ? 0.6 : 0.5;
        ++level;
        std::vector<std::vector<SkyPointDeg>> rings;
        for (const JsonValue& polygon : f["geometry"]["coordinates"].AsArray())
            for (const JsonValue& ringJson : polygon.AsArray()) {
                std::vector<SkyPointDeg> ring;
                for (const JsonValue& p : ringJson.AsArray()) {
                    const auto& xy = p.AsArray();
                    if (xy.size() < 2)
                        throw std::runtime_error("mw: point without two coordinates");
                    double ra = std::fmod(xy[0].AsNumber(), 360.0);
                    ring.push_back({ra < 0 ? ra + 360 : ra, xy[1].AsNumber()});
                }
                if (ring.size() < 4 || ring.front().ra != ring.back().ra || ring.front().dec != ring.back().dec)
                    throw std::runtime_error("mw: a ring is not closed");
                rings.push_back(Thin(ring));
            }
        if (rings.empty())
            throw std::runtime_error("mw: a level without rings");
        std::vector<std::vector<SkyPointDeg>> edges;
        for (auto& ring : rings)
            if (GoesAround(ring))
                edges.push_back(ring);
        if (!edges.empty()) {
            if (edges.size() != 2)
                throw std::runtime_error("mw: a band level without exactly two edges");
            // Slices between the two edges; the smaller rings of the band level are its holes.
            std::vector<std::vector<SkyPointDeg>> holes;
            for (auto& ring : rings)
                if (!GoesAround(ring))
                    holes.push_back(ring);
            // Each slice ends where both edges cross its end line once and no hole reaches:
            // the ends run straight from edge to edge through the band, never through a dark
            // gap that an edge goes round or a hole (where the fill would draw the end line).
            std::vector<double> ends;
            for (double a = -180; a < 180; a += kMilkyWaySliceDegrees)
                ends.push_back(CleanSliceEnd(edges, holes, a));
            ends.push_back(ends.front() + 360);
            for (size_t k = 0; k + 1 < ends.size(); ++k) {
                // Neighbouring slices overlap by a degree, so that no seam shows between them.
                const double a = ends[k] - 0.5, b = ends[k + 1] + 0.5;
                MilkyWayRegion r;
                r.grey = grey;
                r.ring = BandSlice(edges[0], edges[1], a, b);
                if (r.ring.size() < 4)
                    throw std::runtime_error("mw: a slice of the band without both edges");
                for (const auto& hole : holes)
                    if (ReachesInto(hole, a, b))
                        r.holes.push_back(hole);
                regions.push_back(std::move(r));
            }
            continue;
        }
        for (auto& ring : rings)
            regions.push_back({ring, {}, grey});
    }
    if (regions.empty() || regions.size() > 255)
        throw std::runtime_error("mw: region count outside 1..255");
    return regions;
}

std::vector<uint8_t> WriteMilkyWayFile(const std::vector<MilkyWayRegion>& regions)
{
    if (regions.size() > 255)
        throw std::runtime_error("more than 255 Milky Way regions");
    std::vector<std::vector<uint8_t>> items;
    std::vector<std::array<double, 8>> quads;
    for (const MilkyWayRegion& r : regions) {
        // Centre and radius of the region; its quad is four points at that radius.
        V3 c{0, 0, 0};
        for (size_t i = 0; i + 1 < r.ring.size(); ++i) {
            const V3 u = Unit(r.ring[i]);
            c = {c.x + u.x, c.y + u.y, c.z + u.z};
        }
        const double len = std::sqrt(Dot(c, c));
        if (!(len > 1e-9))
            throw std::runtime_error("a Milky Way region without a centre");
        c = {c.x / len, c.y / len, c.z / len};
        double radius = 0;
        for (const SkyPointDeg& p : r.ring)
            radius = std::max(radius, std::acos(std::clamp(Dot(Unit(p), c), -1.0, 1.0)));
        radius = std::min(radius * 1.02, kPi / 2);
        // Two directions across the centre.
        V3 e1 = std::fabs(c.z) < 0.9 ? V3{-c.y, c.x, 0} : V3{1, 0, 0};
        const double d = Dot(e1, c);
        e1 = {e1.x - d * c.x, e1.y - d * c.y, e1.z - d * c.z};
        const double l1 = std::sqrt(Dot(e1, e1));
        e1 = {e1.x / l1, e1.y / l1, e1.z / l1};
        const V3 e2{c.y * e1.z - c.z * e1.y, c.z * e1.x - c.x * e1.z, c.x * e1.y - c.y * e1.x};
        std::array<double, 8> q{};
        for (int k = 0; k < 4; ++k) {
            const double a = k * kPi / 2;
            const V3 side{std::cos(a) * e1.x + std::sin(a) * e2.x, std::cos(a) * e1.y + std::sin(a) * e2.y,
                          std::cos(a) * e1.z + std::sin(a) * e2.z};
            const V3 p{std::cos(radius) * c.x + std::sin(radius) * side.x,
                       std::cos(radius) * c.y + std::sin(radius) * side.y,
                       std::cos(radius) * c.z + std::sin(radius) * side.z};
            const SkyPointDeg pa = Angles(p);
            q[size_t(2 * k)] = pa.ra;
            q[size_t(2 * k + 1)] = pa.dec;
        }
        quads.push_back(q);
        const SkyPointDeg ca = Angles(c);
        FigureItemSource shape = RingShape(r.ring, r.grey, ca);
        if (!r.holes.empty()) {
            // The holes take the region's grey, so that they are cut in the pass that fills it.
            FigureItemSource group;
            group.group = true;
            group.kind = 1;
            group.children.push_back(std::move(shape));
            for (const auto& hole : r.holes)
                group.children.push_back(RingShape(hole, r.grey, ca));
            shape = std::move(group);
        }
        std::vector<uint8_t> bytes;
        AppendFigureItem(bytes, shape);
        items.push_back(std::move(bytes));
    }
    std::vector<uint8_t> out;
    out.push_back(uint8_t(regions.size()));
    size_t offset = 1 + kMilkyWayIndexEntryBytes * regions.size();
    for (size_t i = 0; i < regions.size(); ++i) {
        out.push_back(1);
        for (int b = 3; b >= 0; --b)
            out.push_back(uint8_t(offset >> (8 * b)));
        for (double v : quads[i]) {
            uint64_t bits;
            std::memcpy(&bits, &v, 8);
            for (int b = 7; b >= 0; --b)
                out.push_back(uint8_t(bits >> (8 * b)));
        }
        offset += items[i].size();
    }
    for (const auto& item : items)
        out.insert(out.end(), item.begin(), item.end());
    return out;
}
