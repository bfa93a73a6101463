// Builder of MILKYWAY.DAT from the Milky Way outlines of d3-celestial (five
// brightness levels of closed rings). The faintest level is the band around the
// sky, given as its two edges: it is cut into slices of galactic longitude, each a
// closed region from which the holes of the band that reach into its longitudes are
// cut out (a group of kind 1: the slice, then its holes). The faintest level fills in the
// outer pass (grey 0.6), the four brighter ones in the inner pass (grey 0.5).
#pragma once
#include "tools/lib/constellations_build.h"
#include "tools/lib/figure_writer.h"
#include <string>
#include <vector>

struct MilkyWayRegion {
    std::vector<SkyPointDeg> ring;  // closed
    std::vector<std::vector<SkyPointDeg>> holes;  // closed rings cut out of it
    double grey = 0.5;
};

// Galactic longitude width of the band's slices, and the least spacing kept between
// outline points (degrees).
constexpr double kMilkyWaySliceDegrees = 20.0;
constexpr double kMilkyWayPointSpacing = 0.6;

// Throws std::runtime_error on a source that breaks the expected shape (a level
// without rings, a band level without exactly two edges, more than 255 regions).
std::vector<MilkyWayRegion> ReadMilkyWaySource(const std::string& mwJson);
// The file bytes: one region per entry, each one filled shape of straight patches, or
// a cut-out group of such shapes when the region has holes.
std::vector<uint8_t> WriteMilkyWayFile(const std::vector<MilkyWayRegion>& regions);
