// Builder of the constellation files (CS_BOUN.DAT, CS_PAT.DAT, CS_INFO.DAT) from the
// public sources: IAU boundaries and names (d3-celestial), figure lines as pairs of
// Hipparcos stars (the western sky culture) placed with the star files' own
// positions and proper motions.
#pragma once
#include "framework/constellationfiles.h"
#include <map>
#include <string>
#include <utility>
#include <vector>

struct SkyPointDeg {
    double ra = 0, dec = 0;  // J2000 degrees, right ascension 0..360
};

struct ConstellationSource {
    std::string name, english;  // the Latin name, the English one
    std::vector<std::vector<SkyPointDeg>> rings;  // closed: the last point repeats the first
    std::vector<std::pair<int, int>> lines;      // Hipparcos numbers of the end points
};

// The 88 constellations in number order. Each reader throws std::runtime_error
// naming what is wrong (an unknown abbreviation, an open ring, an odd star list).
std::vector<ConstellationSource> EmptyConstellationSources();
void ReadBoundarySource(const std::string& boundsJson, std::vector<ConstellationSource>& out);
void ReadNameSource(const std::string& namesJson, std::vector<ConstellationSource>& out);
void ReadLineSource(const std::string& fabFile, std::vector<ConstellationSource>& out);

// The position and motion of a star by Hipparcos number, as its star record holds them.
using HipparcosPlaces = std::map<int32_t, PatternEnd>;
// The Hipparcos stars of the 42- and 32-byte star files in a folder.
HipparcosPlaces ReadHipparcosPlaces(const std::string& catalogFolder);

// Longest boundary edge the builder leaves; longer ones get points in between
// (straight in right ascension and declination) while the point limit holds.
constexpr double kBoundaryEdgeDegrees = 3.0;

struct BuiltConstellationFiles {
    std::vector<uint8_t> boundaries, patterns, info;
};
// Throws std::runtime_error when a rule is broken: a constellation without a boundary
// or beyond the point limit, a ring that is not closed, a ring that crosses 0h where
// the lookup does not expect it, a line star missing from the star places, more than
// 65535 records.
BuiltConstellationFiles BuildConstellationFiles(const std::vector<ConstellationSource>& sources,
                                                const HipparcosPlaces& stars);

// Checks built files against the rules their readers rely on: sizes, 88 index entries
// within the records, every boundary line closed (its first and last record equal),
// the point limits, the Octans ring's closing edge at 0h, the abbreviations of the
// numbering table in the information records. False and why on the first fault.
bool ValidateConstellationFiles(const BuiltConstellationFiles& files, std::string* why);
