// The Milky Way's band: the builder's slices of a band between two edges, wherever the
// source's edge rings start, and the band of the built MILKYWAY.DAT along the galactic
// equator.
#include "framework/skyfigure.h"
#include "support/test_folder.h"
#include "tools/lib/milkyway_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
// The rotation from J2000 equatorial to galactic coordinates (rows: the galactic axes).
constexpr double kToGalactic[3][3] = {{-0.0548755604, -0.8734370902, -0.4838350155},
                                      {0.4941094279, -0.4448296300, 0.7469822445},
                                      {-0.8676661490, -0.1980763734, 0.4559837762}};

struct Galactic {
    double l, b;  // degrees, l in [0, 360)
};

Galactic ToGalactic(double x, double y, double z)
{
    double g[3];
    for (int i = 0; i < 3; ++i)
        g[i] = kToGalactic[i][0] * x + kToGalactic[i][1] * y + kToGalactic[i][2] * z;
    const double n = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    double l = std::atan2(g[1], g[0]) / kDegree;
    if (l < 0)
        l += 360;
    return {l, std::asin(g[2] / n) / kDegree};
}

Galactic ToGalactic(const SkyPointDeg& p)
{
    return ToGalactic(std::cos(p.dec * kDegree) * std::cos(p.ra * kDegree),
                      std::cos(p.dec * kDegree) * std::sin(p.ra * kDegree), std::sin(p.dec * kDegree));
}

// RA and Dec (degrees) of a galactic place.
SkyPointDeg FromGalactic(double l, double b)
{
    const double g[3] = {std::cos(b * kDegree) * std::cos(l * kDegree), std::cos(b * kDegree) * std::sin(l * kDegree),
                         std::sin(b * kDegree)};
    double e[3];
    for (int i = 0; i < 3; ++i)
        e[i] = kToGalactic[0][i] * g[0] + kToGalactic[1][i] * g[1] + kToGalactic[2][i] * g[2];
    double ra = std::atan2(e[1], e[0]) / kDegree;
    return {ra < 0 ? ra + 360 : ra, std::asin(e[2]) / kDegree};
}

double Wrap180(double d)
{
    d = std::fmod(d, 360.0);
    if (d > 180)
        d -= 360;
    if (d <= -180)
        d += 360;
    return d;
}

// Whether a ring (galactic places, closed or not) holds the place: the number of its sides
// that the meridian from the north galactic pole down to the place crosses is odd. The
// rings of the band keep well away from the pole.
bool Holds(const std::vector<Galactic>& ring, double l, double b)
{
    int crossings = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Galactic& p = ring[i];
        const Galactic& q = ring[(i + 1) % ring.size()];
        const double dl = Wrap180(q.l - p.l), x = Wrap180(l - p.l);
        if (dl == 0 || (dl > 0 ? (x < 0 || x >= dl) : (x > 0 || x <= dl)))
            continue;
        if (p.b + (q.b - p.b) * x / dl > b)
            ++crossings;
    }
    return crossings % 2 == 1;
}

// A source file of one level: a band between two edge rings at galactic latitudes +10
// and -10, each a point a degree starting at longitude `start`, running east or west.
std::string BandSource(double start, bool eastward)
{
    std::ostringstream json;
    json.precision(12);
    json << "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"geometry\":"
            "{\"type\":\"MultiPolygon\",\"coordinates\":[[";
    for (int edge = 0; edge < 2; ++edge) {
        json << (edge ? "," : "") << "[";
        for (int k = 0; k <= 360; ++k) {
            const double l = start + (eastward ? k : -k);
            const SkyPointDeg p = k == 360 ? FromGalactic(start, edge ? -10 : 10) : FromGalactic(l, edge ? -10 : 10);
            json << (k ? "," : "") << "[" << p.ra << "," << p.dec << "]";
        }
        json << "]";
    }
    json << "]]}}]}";
    return json.str();
}

// A band source whose north edge (latitude +10) has a hook across the slices' boundary
// at longitude 140.5: it runs east to 141, down to +4, back west to 139.8, down to +2 and
// east again, so that a dark gap from +2 to +4 reaches west past the boundary.
std::string HookedBandSource()
{
    std::vector<std::pair<double, double>> north;
    for (int l = 0; l <= 139; ++l)
        north.push_back({double(l), 10});
    for (auto p : {std::pair{141.0, 10.0}, {141.0, 4.0}, {139.8, 4.0}, {139.8, 2.0}, {142.0, 2.0}, {143.0, 2.0}})
        north.push_back(p);
    for (int l = 144; l < 360; ++l)
        north.push_back({double(l), 10});
    north.push_back(north.front());
    std::ostringstream json;
    json.precision(12);
    json << "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"geometry\":"
            "{\"type\":\"MultiPolygon\",\"coordinates\":[[[";
    for (size_t k = 0; k < north.size(); ++k) {
        const SkyPointDeg p = FromGalactic(north[k].first, north[k].second);
        json << (k ? "," : "") << "[" << p.ra << "," << p.dec << "]";
    }
    json << "],[";
    for (int k = 0; k <= 360; ++k) {
        const SkyPointDeg p = FromGalactic(k % 360, -10);
        json << (k ? "," : "") << "[" << p.ra << "," << p.dec << "]";
    }
    json << "]]]}}]}";
    return json.str();
}

// A source file of one level from galactic places: the band's two edge rings, a point a
// degree from longitude `start` eastward with the latitudes the functions give, and the
// band's holes (closed rings of galactic places).
template <class North, class South>
std::string WavyBandSource(double start, North north, South south,
                           const std::vector<std::vector<std::pair<double, double>>>& holes = {})
{
    std::ostringstream json;
    json.precision(15);
    json << "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"geometry\":"
            "{\"type\":\"MultiPolygon\",\"coordinates\":[[";
    auto ring = [&](const std::vector<std::pair<double, double>>& places, bool first) {
        json << (first ? "" : ",") << "[";
        for (size_t k = 0; k < places.size(); ++k) {
            const SkyPointDeg p = FromGalactic(places[k].first, places[k].second);
            json << (k ? "," : "") << "[" << p.ra << "," << p.dec << "]";
        }
        json << "]";
    };
    for (int edge = 0; edge < 2; ++edge) {
        std::vector<std::pair<double, double>> places;
        for (int k = 0; k < 360; ++k) {
            const double l = start + k;
            places.push_back({l, edge ? south(l) : north(l)});
        }
        places.push_back(places.front());
        ring(places, edge == 0);
    }
    for (const auto& hole : holes)
        ring(hole, false);
    json << "]]}}]}";
    return json.str();
}

std::vector<MilkyWayRegion> ReadSource(const std::string& text)
{
    const std::string folder = MakeTestFolder("nx_milkyway_");
    EXPECT_FALSE(folder.empty());
    const std::string path = folder + "/mw.json";
    std::ofstream(path) << text;
    std::vector<MilkyWayRegion> regions = ReadMilkyWaySource(path);
    std::error_code ec;
    fs::remove_all(folder, ec);
    return regions;
}

// A ring's galactic longitudes, unwrapped from its first point (the closing point left out).
std::vector<double> Longitudes(const std::vector<SkyPointDeg>& ring)
{
    std::vector<double> l;
    const Galactic first = ToGalactic(ring[0]);
    for (const SkyPointDeg& q : ring)
        l.push_back(first.l + Wrap180(ToGalactic(q).l - first.l));
    l.pop_back();
    return l;
}

}  // namespace

// Where an edge crosses a slice's end, the slice's corner lies on the edge as the source
// draws it (straight between its points), however steeply the edge runs there.
TEST(MilkyWayBuild, ASlicesCornersLieOnTheSlopingEdges)
{
    auto north = [](double l) { return 10 + 4 * std::sin(2 * 3.14159265358979 * l / 7); };
    auto south = [](double l) { return -10 + 3 * std::cos(2 * 3.14159265358979 * l / 9); };
    const double start = 0.3;  // the source's points stand off the slices' ends
    const std::vector<MilkyWayRegion> regions = ReadSource(WavyBandSource(start, north, south));
    ASSERT_EQ(regions.size(), size_t(360 / kMilkyWaySliceDegrees));
    // The edge between its two points round l (the ring's points run from start to
    // start + 359, and the last joins the first).
    auto between = [&](auto edge, double l) {
        l = start + std::fmod(l - start + 720.0, 360.0);
        const double k = std::floor(l - start) + start, next = k + 1 < start + 360 ? k + 1 : start;
        return edge(k) + (edge(next) - edge(k)) * (l - k);
    };
    int corners = 0;
    for (size_t s = 0; s < regions.size(); ++s) {
        const std::vector<double> l = Longitudes(regions[s].ring);
        const double west = *std::min_element(l.begin(), l.end()), east = *std::max_element(l.begin(), l.end());
        for (size_t k = 0; k < l.size(); ++k) {
            if (std::fabs(l[k] - west) > 1e-6 && std::fabs(l[k] - east) > 1e-6)
                continue;
            const Galactic g = ToGalactic(regions[s].ring[k]);
            const double expected = g.b > 0 ? between(north, l[k]) : between(south, l[k]);
            EXPECT_NEAR(g.b, expected, 1e-6) << "slice " << s << " at l " << l[k];
            ++corners;
        }
    }
    EXPECT_EQ(corners, 4 * int(regions.size()));
}

// A dark rift of the band that reaches a slice's wanted end moves the end off it: no end
// line runs through the rift (the fill would draw it there), and the slices that reach
// into it cut it out.
TEST(MilkyWayBuild, NoSliceEndRunsThroughARift)
{
    // A rift from 139 to 142 degrees, 2 degrees either side of the equator, across the
    // slices' boundary at 140.
    const std::vector<std::pair<double, double>> rift = {{139, -2}, {140, -2.5}, {141, -2.2}, {142, -2}, {142, 2},
                                                         {141, 2.4}, {140, 2.1}, {139, 2}, {139, -2}};
    auto north = [](double) { return 10.0; };
    auto south = [](double) { return -10.0; };
    const std::vector<MilkyWayRegion> regions = ReadSource(WavyBandSource(0.3, north, south, {rift}));
    ASSERT_EQ(regions.size(), size_t(360 / kMilkyWaySliceDegrees));
    int cutting = 0;
    for (size_t s = 0; s < regions.size(); ++s) {
        const std::vector<double> l = Longitudes(regions[s].ring);
        for (double end : {*std::min_element(l.begin(), l.end()), *std::max_element(l.begin(), l.end())}) {
            const double at = std::fmod(end + 720.0, 360.0);
            EXPECT_TRUE(at < 139.0 || at > 142.0) << "slice " << s << " ends at " << at << ", in the rift";
        }
        cutting += !regions[s].holes.empty();
        std::vector<Galactic> ring;
        for (const SkyPointDeg& q : regions[s].ring)
            ring.push_back(ToGalactic(q));
        if (Holds(ring, 140.5, 0.0)) {
            EXPECT_EQ(regions[s].holes.size(), 1u) << "slice " << s << " holds the rift but does not cut it";
        }
    }
    EXPECT_GE(cutting, 1);
}

// The band is cut into slices of 20 degrees of galactic longitude (a degree of overlap);
// each slice holds both edges over all its longitudes, also the slice across the place
// where the source's rings begin and end.
TEST(MilkyWayBuild, EverySliceOfTheBandHoldsBothEdgesWhereverTheRingsStart)
{
    const struct {
        double start;  // galactic longitude of the rings' first point
        bool eastward;
    } cases[] = {
        {180.2, true},   // just past the longitude where the slices begin, as in the pinned source
        {180.0, true},   // on it
        {190.0, true},   // inside a slice
        {95.0, true},
        {190.0, false},  // rings running west
    };
    const std::string folder = MakeTestFolder("nx_milkyway_");
    ASSERT_FALSE(folder.empty());
    for (const auto& c : cases) {
        const std::string path = folder + "/mw.json";
        std::ofstream(path) << BandSource(c.start, c.eastward);
        const std::vector<MilkyWayRegion> regions = ReadMilkyWaySource(path);
        ASSERT_EQ(regions.size(), size_t(360 / kMilkyWaySliceDegrees)) << c.start;
        for (size_t s = 0; s < regions.size(); ++s) {
            const double from = -180 + kMilkyWaySliceDegrees * double(s);  // the slice's first longitude
            int north = 0, south = 0;
            double least = 1e9, most = -1e9;
            for (const SkyPointDeg& p : regions[s].ring) {
                const Galactic g = ToGalactic(p);
                const double x = Wrap180(g.l - from - kMilkyWaySliceDegrees / 2) + kMilkyWaySliceDegrees / 2;
                least = std::min(least, x);
                most = std::max(most, x);
                (g.b > 0 ? north : south)++;
            }
            const std::string where = "start " + std::to_string(c.start) + (c.eastward ? " east" : " west") +
                                      ", slice from " + std::to_string(from);
            EXPECT_GE(north, 20) << where;
            EXPECT_GE(south, 20) << where;
            EXPECT_LE(least, 1.0) << where;  // the source's points lie a degree apart
            EXPECT_GE(most, kMilkyWaySliceDegrees - 1.0) << where;
            EXPECT_GE(least, -0.6) << where;
            EXPECT_LE(most, kMilkyWaySliceDegrees + 0.6) << where;
        }
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// A slice holds the band as the source's edges draw it up to the slice's ends: where an
// edge crosses a slice's end and comes back, the slice runs along its end, never across
// the gap the edge goes round.
TEST(MilkyWayBuild, AnEdgeThatCrossesASlicesEndIsFollowedNotCutAcross)
{
    const std::string folder = MakeTestFolder("nx_milkyway_");
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/mw.json";
    std::ofstream(path) << HookedBandSource();
    const std::vector<MilkyWayRegion> regions = ReadMilkyWaySource(path);
    std::error_code ec;
    fs::remove_all(folder, ec);
    ASSERT_EQ(regions.size(), size_t(360 / kMilkyWaySliceDegrees));
    const struct {
        double l, b;
        bool band;
    } places[] = {
        {140.2, 3.0, false},  // the gap, each side of the slices' boundary
        {140.8, 3.0, false},  {139.9, 3.0, false}, {141.5, 3.0, false},
        {140.2, 7.0, true},   // the band above and below the gap
        {140.8, 7.0, true},   {140.2, 1.0, true},  {140.8, -5.0, true},
        {139.0, 9.0, true},   {142.5, 1.5, true},
        {142.5, 5.0, false},  // beyond the hook, north of the edge
    };
    // Each slice's ends run straight from edge to edge: two of its points on each end line
    // (more would draw the end line through the gap the edge goes round).
    for (size_t k = 0; k < regions.size(); ++k) {
        std::vector<double> l;
        const Galactic first = ToGalactic(regions[k].ring[0]);
        for (const SkyPointDeg& q : regions[k].ring)
            l.push_back(first.l + Wrap180(ToGalactic(q).l - first.l));
        l.pop_back();  // the closing point
        const double west = *std::min_element(l.begin(), l.end()), east = *std::max_element(l.begin(), l.end());
        auto on = [&](double end) { return std::count_if(l.begin(), l.end(), [&](double x) { return std::fabs(x - end) < 1e-6; }); };
        EXPECT_EQ(on(west), 2) << "slice " << k << " from " << west;
        EXPECT_EQ(on(east), 2) << "slice " << k << " to " << east;
    }
    for (const auto& p : places) {
        int holding = 0;
        for (const MilkyWayRegion& r : regions) {
            std::vector<Galactic> ring;
            for (const SkyPointDeg& q : r.ring)
                ring.push_back(ToGalactic(q));
            holding += Holds(ring, p.l, p.b);
        }
        EXPECT_EQ(holding > 0, p.band) << "l " << p.l << ", b " << p.b << ": " << holding << " slices";
    }
}

// The built band: every slice has area, and at every galactic longitude, 0 to 360 degrees,
// the band covers some latitude near the equator: no gap runs across it.
TEST(MilkyWayData, TheBuiltBandIsUnbrokenAlongTheGalacticEquator)
{
    const std::string path = std::string(NX_BUILD_DIR) + "/CATALOGS/MILKYWAY.DAT";
    std::ifstream f(path, std::ios::binary);
    if (!f)
        GTEST_SKIP() << "MILKYWAY.DAT has not been built";
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    SkyFigureList regions;
    std::string why;
    ASSERT_TRUE(ReadMilkyWayFile(bytes.data(), bytes.size(), regions, &why)) << why;

    // The band's slices: the regions filled in the outer pass (their rings; the holes cut
    // out of them are the band's own dark clouds).
    struct Slice {
        std::vector<Galactic> ring;
    };
    auto placesOf = [](const FigureShape& shape) {
        std::vector<Galactic> ring;
        for (const FixedPatch& p : shape.m_patches)
            ring.push_back(ToGalactic(p.corner[0].x, p.corner[0].y, p.corner[0].z));
        return ring;
    };
    std::vector<Slice> slices;
    for (const auto& region : regions) {
        const auto* set = dynamic_cast<const FigureSet*>(region.get());
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->m_children.size(), 1u);
        const SkyFigure* item = set->m_children[0].get();
        const auto* group = dynamic_cast<const FigureGroup*>(item);
        const auto* shape = dynamic_cast<const FigureShape*>(group ? group->m_children[0].get() : item);
        ASSERT_NE(shape, nullptr);
        if (!shape->InPass(FigurePass::Outer))
            continue;
        slices.push_back({placesOf(*shape)});
    }
    ASSERT_EQ(slices.size(), size_t(360 / kMilkyWaySliceDegrees));

    // Samples every half degree (off the slices' ends) within 40 degrees of the equator.
    std::vector<int> sliceSamples(slices.size(), 0);
    std::vector<double> gaps;
    for (double l = 0.25; l < 360; l += 0.5) {
        bool covered = false;
        for (double b = -40; b <= 40; b += 0.5)
            for (size_t s = 0; s < slices.size(); ++s)
                if (Holds(slices[s].ring, l, b)) {
                    ++sliceSamples[s];
                    covered = true;
                }
        if (!covered)
            gaps.push_back(l);
    }
    for (size_t s = 0; s < slices.size(); ++s)
        EXPECT_GE(sliceSamples[s], 100) << "slice " << s << " (" << slices[s].ring.size() << " points) has no area";
    EXPECT_TRUE(gaps.empty()) << gaps.size() << " longitudes without the band, the first at " << gaps.front();
}
