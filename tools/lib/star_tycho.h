// The Tycho-2 catalogue as the star builder reads it, and the Tycho numbers it gives to
// the built stars: a Hipparcos star takes the number of the Tycho-2 entry that carries
// its Hipparcos number, any other star that of the nearest entry no Hipparcos star took,
// at its place and of its brightness.
#pragma once
#include "tools/lib/stars_build.h"
#include <cstdint>
#include <string>
#include <vector>

// One entry of the main catalogue (lines of 206 characters) or of its first supplement
// (lines of 122 characters).
struct TychoEntry {
    TychoDesignation number;
    int32_t hip = -1;        // Hipparcos number, -1 none
    double ra = 0, dec = 0;  // J2000, radians
    double vmag = 99;        // Johnson V estimated from BT and VT (or VT, BT, Hp alone)
};

constexpr size_t kTychoMainLineLength = 206, kTychoSupplementLineLength = 122;

// Reads one line of either file (told apart by its length); false with why for any
// other line or a field out of its range.
bool ParseTychoLine(const std::string& line, TychoEntry& out, std::string* why);

// How the stars were numbered.
struct TychoMatchCounts {
    size_t byHipparcos = 0;      // Hipparcos stars numbered through their Hipparcos number
    size_t hipparcosMissing = 0; // Hipparcos stars that no entry names
    size_t byPlace = 0;          // other stars numbered by place and brightness
    size_t placeMissing = 0;     // other stars without an entry near enough
    double medianPlaceArcsec = 0, p90PlaceArcsec = 0;  // distances of the pairs by place
};

// Entries within this distance and magnitude of a star without a Hipparcos number are
// the same star; the nearest one wins, each entry goes to one star at most. An entry
// within kTychoSamePlaceArcsec is the star whatever its magnitude: the faint stars'
// places are Tycho-2's own, while a few of their magnitudes differ from it by 3.
constexpr double kTychoMatchArcsec = 3.0, kTychoMatchMagnitude = 1.0, kTychoSamePlaceArcsec = 0.1;

// Gives each star its Tycho number (StarSource::tycho) from the entries, or none.
TychoMatchCounts AssignTychoNumbers(std::vector<StarSource>& stars, const std::vector<TychoEntry>& entries);
