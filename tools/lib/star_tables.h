// Tables the star catalogue builder writes beside the star files: the variability
// types (one table gives both the type index stored in a star's description and the
// lines of "VarTypes.doc"), the variable-star entries of gcvs_hip_part.dat, and the
// landmark stars of the information windows' neighbourhood view ("stars.txt").
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct StarSource;

// The index of a variability type ("EA", "SRB", "DCEP" ...; anything after ':', '/',
// '|', '+' or '(' is dropped), 255 when the table has none.
uint8_t VariabilityTypeIndex(const std::string& type);
// Line n describes type n.
std::string VariabilityTypesText();
size_t VariabilityTypeCount();

// One line of gcvs_hip_part.dat (tab-separated: Hipparcos number, designation, type,
// brightest magnitude, a flag, faintest magnitude or amplitude, ..., band, ...).
struct VariableEntry {
    int32_t hip = -1;
    uint8_t code = 255;      // 0 range in V, 1 in another band
    uint8_t type = 255;      // index of the type table
    double brightest = 9999, faintest = 9999;  // magnitudes; 9999 unknown
};
// False for a comment, an empty line or a line without a number and a type. The
// flag 1 rows give the amplitude in the faint column (their values are small), the
// others a magnitude.
bool ParseVariableLine(const std::string& line, VariableEntry& out);

// "stars.txt": three groups of named stars with a parallax, those within 6.5, 65 and
// 650 parsecs, brightest first, at most perGroup each: a count line, then lines of
// Hipparcos number, right ascension and declination (degrees), distance (parsecs), V and
// the name, tab-separated.
std::string BuildLandmarkFile(const std::vector<StarSource>& stars, size_t perGroup = 250);
