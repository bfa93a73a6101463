// The star files: a zone index of 242 entries (int32 first record, int16 count) and
// then big-endian star records of 42, 32 or 26 bytes, bright to faint within a zone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kStarZoneCount = 242;
constexpr int kStarIndexSize = kStarZoneCount * 6;  // 1452 bytes
constexpr int kStarRecordSize = 42;
constexpr int kStarHipRecordSize = 32;
constexpr int kStarTychoRecordSize = 26;

// Flag bits of a star record (byte 4).
enum StarFlag : uint8_t {
    kStarHasHip = 1,       // bytes 5..8 hold the Hipparcos number (else a Tycho designation)
    kStarTycho = 2,
    kStarBsc = 4,
    kStarFk5 = 8,
    kStarHd = 16,
    kStarBayer = 64,
};

// A star record in native order, laid out byte for byte as in the files.
#pragma pack(push, 1)
struct StarRecord {
    int32_t number;          // the star's id within the layer (its description record)
    uint8_t flags;
    union {
        int32_t hip;
        int16_t tycho[2];    // Tycho region and number
    };
    uint8_t tycho3;
    uint8_t magClass;        // (V + 2) x 10
    int16_t dir[3];          // J2000 unit vector x 32767
    int16_t motion[3];       // change of the unit vector per year, units of 2^-29
    int16_t parallax;        // units of 4.848136811095e-10 rad
    uint8_t kind;            // 0 single, 1 multiple, 2 variable
    uint8_t spectral;        // 10 x letter of "OBAFGKMSRNC" + digit; 255 none
    uint8_t luminosity;      // 0..7; 255 none
    int32_t hd;
    int16_t bsc;
    int16_t fk5;
    uint8_t bayer[4];        // letter, superscript/component, Flamsteed, constellation
    int16_t nameIndex;       // record in NAMES.BIN; -1 none
};
#pragma pack(pop)
static_assert(sizeof(StarRecord) == kStarRecordSize);

struct StarZoneEntry {
    int32_t first;
    int16_t count;
};

// Reads a big-endian zone index (1452 bytes). Every entry must lie within
// recordCount records and hold at most 32767 records; false otherwise.
bool ParseStarZoneIndex(const uint8_t* bytes, size_t size, int64_t recordCount, StarZoneEntry out[kStarZoneCount]);

// Turns a big-endian record of recordSize bytes (42, 32 or 26) into a complete native
// record; the fields the short forms lack get their "none" values.
void DecodeStarRecord(const uint8_t* bytes, int recordSize, StarRecord& out);
// The reverse: writes the first recordSize bytes of the record big-endian.
void EncodeStarRecord(const StarRecord& record, int recordSize, uint8_t* out);

// Checks a whole star file: the index, the size (a whole number of records), the zone
// of every record against its direction, the bright-to-faint order within a zone and
// name indexes below nameCount (42-byte files). Also answers the number of records.
bool ValidateStarFile(const uint8_t* bytes, size_t size, int recordSize, int nameCount, int64_t* records,
                      std::string* why);

// Reads what can be used of a star file that may be damaged. A zone is kept when its
// index entry lies within the file's whole records; any other zone is left empty
// (count 0). records receives every whole record, index the zones kept. Returns the number of zones left empty; why
// receives what was first found wrong, and is empty exactly when the file is sound.
int SalvageStarFile(const uint8_t* bytes, size_t size, int recordSize, std::vector<StarRecord>& records,
                    StarZoneEntry index[kStarZoneCount], std::string* why);

// True when the zones follow one another from record 0 and cover all recordCount
// records; why says where they do not.
bool CheckStarZoneCoverage(const StarZoneEntry index[kStarZoneCount], int64_t recordCount, std::string* why);

// True when the records of a zone lie in it, bright to faint; why names the first that
// does not.
bool CheckStarZone(const StarRecord* records, int count, int zone, std::string* why);

// The record's J2000 right ascension and declination (radians) from its direction.
void StarRecordAngles(const StarRecord& record, double& rightAscension, double& declination);
