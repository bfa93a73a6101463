// The numbering of the 88 constellations, shared by the catalogue files, the star
// records' constellation byte, the display settings' per-constellation switches and
// the name strings: 0-87 in the alphabetical order of the Latin names (Andromeda 0
// ... Vulpecula 87). This is the one table of that order.
#pragma once
#include <cstdint>

constexpr int kConstellationTotal = 88;

// Constellations the lookup and the catalogue builder treat specially.
enum class ConstellationIndex : int16_t {
    Andromeda = 0,
    Cassiopeia = 17,
    Cepheus = 19,
    Cetus = 20,
    Octans = 57,      // holds the south celestial pole
    Orion = 59,
    Pegasus = 61,
    Phoenix = 63,
    Pisces = 65,
    Sculptor = 73,
    Serpens = 75,     // two separate parts
    Tucana = 81,
    UrsaMinor = 83,   // holds the north celestial pole
};

struct ConstellationName {
    const char* abbreviation;  // three letters ("CMa")
    const char* latin;         // "Canis Major"
};

// Constellation i's abbreviation and Latin name, i in 0..87.
extern const ConstellationName kConstellationNames[kConstellationTotal];

// The number of an abbreviation (exact case, "CMa"), -1 when there is none.
int ConstellationFromAbbreviation(const char* abbreviation);

// The constellations whose boundary crosses right ascension 0h (besides the two
// polar ones): their boundaries are unwrapped past 2 pi by the lookup.
bool ConstellationStraddlesZeroHours(int index);
