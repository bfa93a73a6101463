// Writers of the star files, the proper names and the star descriptions, shared by
// the star catalogue builder and the tests.
#pragma once
#include "sky/stars_file.h"
#include "sky/stars_orbits.h"
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

// A Tycho number: region, running number within the region, component.
struct TychoDesignation {
    int16_t region = -1, number = -1;
    uint8_t component = 0;
    bool Known() const { return region > 0 && number > 0; }
};

// One star as the builder collects it from the sources.
struct StarSource {
    int32_t hip = -1;           // Hipparcos number, -1 none
    int32_t hd = -1;            // HD number, -1 none
    int16_t hr = -1;            // BSC (HR) number, -1 none
    int16_t fk5 = -1;           // FK5 number, -1 none
    TychoDesignation tycho;     // Tycho-2 number, none when not Known()
    double ra = 0, dec = 0;     // J2000, radians
    double pmRaCosDec = 0;      // proper motion, mas per year (right ascension times cos dec)
    double pmDec = 0;           // mas per year
    double parallax = 0;        // mas (0 unknown)
    double vmag = 0;
    double bv = 9999;           // B-V, 9999 unknown
    std::string spectrum;       // spectral type text
    int kind = 0;               // 0 single, 1 multiple, 2 variable
    int16_t multiple = -1;      // multiple-star block (1-based), -1 none
    uint8_t variability = 255;  // 0 range in V, 1 in another band, 255 not variable
    uint8_t variabilityType = 255;  // row of the variability type table, 255 none
    double rangeBright = 9999, rangeFaint = 9999;  // a variable's range, 9999 unknown
    uint8_t bayer[4] = {255, 255, 255, 255};
    std::string name;           // proper name, empty none
};

// Codes of a spectral type text: 10 x letter of "OBAFGKMSRNC" + subclass digit, and
// the luminosity class 0..7 (Ia, Ib, II, ... VII); 255 when the text has none.
uint8_t SpectralClassCode(const std::string& text);
uint8_t LuminosityClassCode(const std::string& text);
// Magnitude class (V + 2) x 10, rounded, within 0..255.
uint8_t MagnitudeClass(double v);
// Constellation number 0..87 of an abbreviation ("CMa"), -1 unknown.
int ConstellationNumber(const std::string& abbreviation);
// Bayer/Flamsteed bytes from the parts of a designation: letter (Greek 0..23, a Latin
// letter as its character code + 100, -1 none), superscript digit, Flamsteed number
// (0 none), constellation 0..87.
void MakeBayerBytes(int greek, int superscript, int flamsteed, int constellation, uint8_t out[4]);

// The record of a star (number and name index given).
StarRecord MakeStarRecord(const StarSource& s, int32_t number, int16_t nameIndex);

// The four star files and the order of the stars in them.
struct StarFiles {
    std::vector<const StarSource*> bright, hip, hd, tycho;  // file order (zone, bright to faint)
};
// Splits the stars: bright (V class <= 90 and every BSC or FK5 star), the other
// Hipparcos stars, the other HD stars, the rest; each sorted by zone and brightness.
StarFiles PartitionStars(const std::vector<StarSource>& stars);

// The bytes of one star file of the given record size; stars numbered from firstNumber
// in file order; nameIndex[i] is the name record of stars[i] (-1 none). Fails (false,
// why) when a zone holds more than 32767 stars.
bool BuildStarFile(const std::vector<const StarSource*>& stars, int recordSize, int32_t firstNumber,
                   const std::vector<int16_t>& nameIndex, std::vector<uint8_t>& out, std::string* why);

// The four star files built from the split stars: their names, record sizes and bytes in
// file order, the proper names by name record, and every star in number order.
struct BuiltStarFiles {
    struct File {
        const char* name;
        int recordSize;
        std::vector<uint8_t> bytes;
    };
    std::vector<File> files;
    std::vector<std::string> names;
    std::vector<const StarSource*> ordered;
};
// Numbers the stars in file order and names the bright ones in the same order. Fails
// (false, why) when a file cannot be built or there are more than 32767 proper names;
// what was built until then stays in out.
bool BuildStarFiles(const StarFiles& files, BuiltStarFiles& out, std::string* why);

// NAMES.BIN: 26-byte zero-padded names.
constexpr int kStarNameSize = 26;
std::vector<uint8_t> BuildNamesFile(const std::vector<std::string>& names);

// One line of the double-star list: a Hipparcos star, the designation of its system,
// and the year, position angle (degrees) and separation (arcseconds) of the system's
// last measure, of a pair the line does not name; a separation of 999.9 or more, or a
// negative value, is unknown.
struct DoubleStarEntry {
    int32_t hip = -1;
    std::string system;
    int year = -1;
    double positionAngle = -1, separation = -1;
};

// A component of a multiple star: Hipparcos number (-1 none), letter and the letter
// of its reference component, position angle (degrees) and separation (arcseconds)
// at 1991.25 and their yearly changes (9999: none).
struct StarComponent {
    int32_t hip = -1;
    char letter = 'A', reference = 'A';
    double positionAngle = 0, separation = 0;
    double angleChange = 9999, separationChange = 9999;
};
constexpr int kMaxStarComponents = 4;
struct MultipleStar {
    std::vector<StarComponent> components;  // the primary first; at most four
};

// Position angle (degrees, 0..360, from north through east) and separation
// (arcseconds) of the second direction seen from the first (radians).
void PositionAngleAndSeparation(double ra1, double dec1, double ra2, double dec2, double& angle, double& separation);

// The published orbits of fast binaries (VisualOrbit, PublishedOrbits, OrbitMeasure).

// The year at which an orbiting companion's yearly changes bring it to its place: the
// structure page moves a companion linearly from 1991.25, so over a curved orbit the
// changes are the mean ones from 1991.25 to this year.
constexpr double kOrbitChangeYear = 2027.0;

// The multiple stars of the double-star list: the Hipparcos stars of one system are
// its components, brightest first (A, B, C, D), measured from A at 1991.25 from their
// positions and proper motions. The list's own measure of a star names no companion
// (it is the last measure of any pair of the system, not that of the star's companion),
// so it is not used: a star with a published orbit gets its companion from the orbit as
// B (its other Hipparcos components following), and a system with one Hipparcos star
// and no orbit gets no block. Every listed star is marked multiple (kind 1, kept for a
// variable) and the members of a block get its number. stars is keyed by Hipparcos
// number; orbits defaults to the published ones.
std::vector<MultipleStar> MakeMultipleStars(const std::vector<DoubleStarEntry>& entries,
                                            std::map<int, StarSource>& stars);
std::vector<MultipleStar> MakeMultipleStars(const std::vector<DoubleStarEntry>& entries,
                                            std::map<int, StarSource>& stars, const std::vector<VisualOrbit>& orbits);

// st_desc.dms: the block count, an index of (offset, length) and the blocks of
// 25-byte components. Fails (false, why) on a block of more than four components or
// more than 32767 blocks.
bool BuildMultipleStarFile(const std::vector<MultipleStar>& blocks, std::vector<uint8_t>& out, std::string* why);

// st_desc.bas, st_desc.add and st_desc.dms for the stars in number order.
struct StarDescFiles {
    std::vector<uint8_t> base, add, dms;
};
StarDescFiles BuildStarDescriptions(const std::vector<const StarSource*>& stars,
                                    const std::vector<MultipleStar>& multiples = {});

// Stars by place, for finding a star that another source lists again.
class StarPlaces {
public:
    explicit StarPlaces(double radiusArcsec);
    void Add(double ra, double dec, double vmag);
    // Whether a star added lies within the radius of (ra, dec) and, when
    // magnitudeDifference is not negative, has a V within that of vmag.
    bool Near(double ra, double dec, double vmag = 0, double magnitudeDifference = -1) const;
    size_t Size() const { return m_count; }

private:
    struct Place {
        double x, y, z, vmag;
    };
    int64_t Cell(double v) const;
    static uint64_t Key(int64_t i, int64_t j, int64_t k);
    double m_cell, m_cosRadius;
    size_t m_count = 0;
    std::unordered_map<uint64_t, std::vector<Place>> m_cells;
};

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
