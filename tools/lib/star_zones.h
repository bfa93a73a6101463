// The binary star files of the planetarium data package and the triangle zones their
// stars are stored in.
//
// The zones: the 20 faces of an icosahedron, each split into four by the midpoints of
// its sides (pushed out onto the sphere), level after level; zone z of one level has
// the children 4z..4z+3 on the next. A star is stored as two plane coordinates in its
// zone's tangent plane, in a unit that one file uses for all its zones: the largest
// plane coordinate any corner of any zone of that level reaches, divided by the largest
// value the record can hold.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

using ZoneVec = std::array<double, 3>;

class TriangleZoneGrid {
public:
    // The zones of one level, 0..7 (20 x 4^level zones).
    explicit TriangleZoneGrid(int level);

    int Level() const { return m_level; }
    size_t ZoneCount() const { return m_corners.size(); }
    // The three corners of a zone, counter-clockwise seen from outside the sphere.
    const std::array<ZoneVec, 3>& Corners(size_t zone) const { return m_corners[zone]; }
    // The zone's frame: its centre, then east and north in its tangent plane (the
    // poles' axis crossed with the centre, then the centre crossed with that).
    const ZoneVec& Centre(size_t zone) const { return m_centre[zone]; }
    const ZoneVec& Axis0(size_t zone) const { return m_axis0[zone]; }
    const ZoneVec& Axis1(size_t zone) const { return m_axis1[zone]; }
    // The largest tangent-plane coordinate that a corner of any zone reaches.
    double Extent() const { return m_extent; }

    // The unit direction of plane coordinates (x0, x1) given in units of `unit`.
    ZoneVec Direction(size_t zone, double x0, double x1, double unit) const;
    // How far (radians) a unit direction lies outside the zone's triangle: the largest
    // angle by which it passes a side; zero or less inside.
    double Outside(size_t zone, const ZoneVec& dir) const;
    // The smallest of the three barycentric weights of the direction's tangent-plane
    // place in the zone's projected triangle: 1/3 at the centre, 0 on a side.
    double EdgeWeight(size_t zone, const ZoneVec& dir) const;
    // The zone holding a unit direction (a direction on a side may go to either zone).
    size_t ZoneOf(const ZoneVec& dir) const;

private:
    int m_level;
    std::vector<std::array<ZoneVec, 3>> m_corners;
    std::vector<ZoneVec> m_centre, m_axis0, m_axis1;
    double m_extent = 0;
};

// One record of a binary star file.
struct ZoneFileStar {
    uint32_t zone = 0;
    int32_t hip = 0;            // Hipparcos number, 0 none
    uint8_t component = 0;
    int32_t x0 = 0, x1 = 0;     // plane coordinates
    int32_t dx0 = 0, dx1 = 0;   // yearly motion along the two axes, 0.1 mas
    double vmag = 0;
    double bv = 0;
    int spectral = -1;          // line of the spectral type list, -1 none
    double parallax = 0;        // mas, 0 none
};

// A binary star file: a header of eight little-endian uint32 (magic, record type,
// major and minor version, level, magnitude minimum and range in millimagnitudes,
// magnitude steps), the star count of each zone, then the records zone by zone.
// Record type 0: 28 bytes (Hipparcos number 24 bits and component byte, x0, x1 int32,
// B-V and magnitude bytes, spectral type index uint16, dx0, dx1 int32, parallax int32
// in 0.01 mas). Type 1: 10 bytes of bit fields from the low bit: x0 and x1 of 20 bits,
// dx0 and dx1 of 14 bits (all signed), B-V of 7 bits and magnitude of 5 bits.
struct ZoneFile {
    int recordType = 0;
    int level = 0;
    double largestCoordinate = 0;   // what the record's plane coordinates can reach
    std::vector<uint32_t> counts;   // stars per zone
    std::vector<ZoneFileStar> stars;
};
constexpr uint32_t kZoneFileMagic = 0x835F040Au;
// Reads a whole file; false (why) on any header value, count or size that does not hold.
bool ParseZoneFile(const uint8_t* bytes, size_t size, ZoneFile& out, std::string* why);

// A star of a zone file placed by the grid: its J2000 unit direction and its yearly
// proper motion (mas, right ascension times cos dec, and declination).
struct PlacedZoneStar {
    ZoneVec dir{};
    double pmRaCosDec = 0, pmDec = 0;
};
// The plane coordinate unit of a file of the grid's level: the grid's extent over the
// largest coordinate the file's records hold.
double ZoneFileUnit(const TriangleZoneGrid& grid, const ZoneFile& file);
PlacedZoneStar PlaceZoneStar(const TriangleZoneGrid& grid, double unit, const ZoneFileStar& star);

// The checks that a file's stars sit in the zones they are stored in.
struct ZoneFileCheck {
    size_t stars = 0;
    size_t outside = 0;         // stars outside their zone by more than the tolerance
    double worstOutside = 0;    // radians
    double edgeBand = 0;        // share of the stars whose edge weight is below 0.05
};
ZoneFileCheck CheckZoneFile(const TriangleZoneGrid& grid, const ZoneFile& file, double toleranceRadians);
// Share of the stars within the band 0..0.05 of edge weights if they filled their
// triangles evenly: 1 - (1 - 3 x 0.05)^2.
constexpr double kEvenEdgeBand = 1.0 - (1.0 - 0.15) * (1.0 - 0.15);

// The places of a file's Hipparcos stars against known directions by Hipparcos number
// (the first record of a number only): how many were compared, and the median and
// the 90th percentile of their distances in arcseconds.
struct PlaceComparison {
    size_t stars = 0;
    double median = 0, p90 = 0;
};
PlaceComparison CompareHipparcosPlaces(const TriangleZoneGrid& grid, const ZoneFile& file,
                                       const std::unordered_map<int32_t, ZoneVec>& known);
// The proper motions of a file's Hipparcos stars against known ones (mas per year,
// right ascension times cos dec and declination) by Hipparcos number: the median of
// the file's motion along the known one over the known one's size, for motions of at
// least minimumMasPerYear; `stars` receives how many were compared.
double CompareHipparcosMotions(const TriangleZoneGrid& grid, const ZoneFile& file,
                               const std::unordered_map<int32_t, std::array<double, 2>>& known,
                               double minimumMasPerYear, size_t* stars);
// The median size of the proper motions (mas per year) of a file's stars outside
// Hipparcos; 0 when it has none.
double MedianMotionOutsideHipparcos(const TriangleZoneGrid& grid, const ZoneFile& file);
