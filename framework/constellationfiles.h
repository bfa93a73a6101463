// The three constellation catalogue files, one format for their reader and their
// builder. All numbers are big-endian in the files.
//
//   CS_BOUN.DAT  boundaries: an index of 88 {uint16 first record, int16 count},
//                then 8-byte records {Q15 direction x, y, z; int16 line number}.
//                Consecutive records of one constellation with the same line
//                number are joined; each constellation's records form closed
//                rings (J2000), at most 100 records (96 for Octans).
//   CS_PAT.DAT   figure lines: the same index, then 28-byte records of two end
//                points, each {Q15 direction at J2000; int16 dx, dy, dz: change of
//                the direction per year in units of 2^-29; int16 unused}.
//   CS_INFO.DAT  88 records of 72 bytes: abbreviation[4], Latin name[40], English name[20]
//                (zero-padded texts), Q15 centre direction (the name's place),
//                int16 unused.
#pragma once
#include "framework/constellationtable.h"
#include "framework/fixedproj.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kConstellationIndexBytes = 4 * kConstellationTotal;  // 352
constexpr size_t kBoundaryRecordBytes = 8;
constexpr size_t kPatternRecordBytes = 28;
constexpr size_t kConstellationInfoBytes = 72;
constexpr size_t kConstellationInfoFileBytes = kConstellationInfoBytes * kConstellationTotal;  // 6336
// Most boundary records of one constellation the lookup's polygon takes; Octans
// gets four points more when it is closed around the pole.
constexpr int kMaxBoundaryPoints = 100;
constexpr int kMaxOctansBoundaryPoints = 96;

struct ConstellationIndexEntry {
    uint16_t first = 0;
    int16_t count = 0;
};

struct BoundaryRecord {
    FixedVector3 dir;  // J2000 unit vector x 32767
    int16_t line;      // records of one line number are joined
};

struct PatternEnd {
    FixedVector3 dir;    // J2000 unit vector x 32767
    int16_t motion[3];   // change of the unit vector per year, units of 2^-29
    int16_t unused;
};

struct PatternRecord {
    PatternEnd end[2];
};

#pragma pack(push, 1)
struct ConstellationInfoRecord {
    char abbreviation[4];
    char name[40];
    char english[20];
    int16_t centre[3];  // Q15 direction
    int16_t unused;
};
#pragma pack(pop)
static_assert(sizeof(ConstellationInfoRecord) == kConstellationInfoBytes);

struct ConstellationIndex88 {
    ConstellationIndexEntry entry[kConstellationTotal];
};

// Readers: false (and why) when the size is wrong, an index entry has a negative
// count or reaches beyond the record block; out is then left empty.
bool ParseBoundaryFile(const uint8_t* bytes, size_t size, ConstellationIndex88& index,
                       std::vector<BoundaryRecord>& out, std::string* why);
bool ParsePatternFile(const uint8_t* bytes, size_t size, ConstellationIndex88& index, std::vector<PatternRecord>& out,
                      std::string* why);
// Exactly 6336 bytes; the centres in machine order, the texts as stored.
bool ParseInfoFile(const uint8_t* bytes, size_t size, std::vector<ConstellationInfoRecord>& out, std::string* why);

// Writers (the builder's), the reverse of the readers.
std::vector<uint8_t> EncodeBoundaryFile(const ConstellationIndex88& index, const std::vector<BoundaryRecord>& records);
std::vector<uint8_t> EncodePatternFile(const ConstellationIndex88& index, const std::vector<PatternRecord>& records);
std::vector<uint8_t> EncodeInfoFile(const std::vector<ConstellationInfoRecord>& records);

// The constellation 0-87 that holds the J2000 direction (right ascension 0..2 pi,
// declination, radians), -1 when none does. Each constellation's boundary records
// are one polygon of straight edges in right ascension and declination (whole
// milliradians, even-odd rule), tried in number order; above 89 degrees of
// declination the answer is Ursa Minor, below -86 Octans; Octans' ring is closed
// around the south pole and the constellations that cross 0h are unwrapped past
// 2 pi. A constellation with more points than its polygon may hold is passed over.
int ConstellationAt(const ConstellationIndex88& index, const std::vector<BoundaryRecord>& records,
                    double rightAscension, double declination);

// The same lookup over polygons built once: each constellation's points in whole
// milliradians and their bounding box, so that a direction is tested only against the
// few polygons whose box holds it. Answers as ConstellationAt does.
class ConstellationLookup {
public:
    ConstellationLookup() = default;
    ConstellationLookup(const ConstellationIndex88& index, const std::vector<BoundaryRecord>& records);
    int At(double rightAscension, double declination) const;
    bool Empty() const { return m_polygons.empty(); }

    struct Point {
        int32_t x, y;
    };

private:
    struct Polygon {
        int constellation;
        bool straddles;
        int32_t minX, maxX, minY, maxY;
        std::vector<Point> points;
    };
    std::vector<Polygon> m_polygons;
};

