// The spacecraft catalogue files: Catalogs:UO_Desc.dat (one 84-byte record per
// spacecraft: its name and mission number) and Catalogs:UOO_Desc.dat (the
// 290-byte trajectory segments of every mission, consecutive per mission, all
// numbers big-endian), and the 314-byte native description the spacecraft layer
// holds a spacecraft in (the user spacecraft file stores that form unchanged).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kSpacecraftMissionRecordSize = 84;
constexpr size_t kTrajectorySegmentRecordSize = 290;
constexpr size_t kSpacecraftDescriptionSize = 314;
// A mission has at most this many segments (other readers of the file keep the limit).
constexpr int kMaxSegmentsPerMission = 15;

// Trajectory kinds (the integration kinds of the ephemeris library).
constexpr int16_t kTrajectoryAboutPlanet = 6;
constexpr int16_t kTrajectoryAboutSun = 7;

// Equinox Julian dates of the three equinox codes.
constexpr int32_t kEquinoxB1950Day = 2433282, kEquinox1975Day = 2442413, kEquinoxJ2000Day = 2451545;

// One decoded record of UOO_Desc.dat (machine order).
struct TrajectorySegment {
    char name[80] = {};
    int16_t kind = kTrajectoryAboutSun;
    int16_t mission = 0;
    int16_t hasPrevious = 0, hasNext = 0;
    int16_t centralBody = 0;     // 0 the Sun, else BodyIndex + 1
    int16_t basePlane = 0;       // 0 ecliptic, 1 equator of the equinox, 2 equator of the central body
    int16_t distanceCode = 0;    // 1: the distance element is the pericentre distance
    int16_t anomalyCode = 1;     // 0 time of pericentre, 1 mean anomaly, 2 true anomaly (in the angle unit), 3 time of node passage
    int16_t distanceUnit = 0;
    int16_t angleUnit = 0;       // 0 degrees
    int16_t furtherCode = 0;
    double equinox = 2451545.0;  // Julian date
    double validFrom = 0, validTo = 0;
    double distance = 0, e = 0, i = 0, node = 0, peri = 0, anomaly = 0;
    int32_t epochDay = 0;
    double epochFraction = 0;
    int16_t optionF = 0;
    double optionG = 0, optionH = 0, further232 = 0;
    int16_t optionA = 0, optionC = 0, optionD = 0, optionE = 0, optionI = 0;
    double optionJ = 0;
    int16_t optionK = 0;
    double further260 = 0;
    int16_t perturbers[11] = {};
};

#pragma pack(push, 1)
// The layer's form of a spacecraft (native byte order, 314 bytes).
struct SpacecraftDescription {
    char name[100];
    int32_t id;             // mission number, or the user id without the user flag
    int16_t kind;           // 6 or 7
    int32_t basePlane;      // 106
    int32_t equinoxCode;    // 110: 0 B1950, 1 JD 2442413.478429, 2 J2000
    int32_t distanceCode;   // 114
    int32_t anomalyCode;    // 118
    int32_t distanceUnit;   // 122
    int32_t angleUnit;      // 126
    int32_t furtherCode;    // 130
    int32_t centralBody;    // 134: BodyIndex, 10 the Sun
    int32_t epochDay;       // 138
    double validFrom;       // 142
    double validTo;         // 150
    double distance;        // 158 (AU)
    double i;               // 166
    double e;               // 174
    double node;            // 182
    double anomaly;         // 190: by anomalyCode: a mean or true anomaly at the epoch, or a time of pericentre or node passage
    double peri;            // 198
    double magnitudeClass;  // 206
    double further214;      // 214
    double epochFraction;   // 222
    uint8_t unused230[4];
    int16_t hasPrevious;    // 234
    int16_t hasNext;        // 236
    int16_t optionF;        // 238
    double optionG;         // 240
    double optionH;         // 248
    double further256;      // 256
    int16_t optionA, optionC, optionD, optionE, optionI;  // 264
    double optionJ;         // 274
    int16_t optionK;        // 282
    double further284;      // 284
    int16_t perturbers[11]; // 292
};
#pragma pack(pop)
static_assert(sizeof(SpacecraftDescription) == kSpacecraftDescriptionSize);
static_assert(offsetof(SpacecraftDescription, id) == 100);
static_assert(offsetof(SpacecraftDescription, basePlane) == 106);
static_assert(offsetof(SpacecraftDescription, centralBody) == 134);
static_assert(offsetof(SpacecraftDescription, validFrom) == 142);
static_assert(offsetof(SpacecraftDescription, magnitudeClass) == 206);
static_assert(offsetof(SpacecraftDescription, epochFraction) == 222);
static_assert(offsetof(SpacecraftDescription, hasPrevious) == 234);
static_assert(offsetof(SpacecraftDescription, optionG) == 240);
static_assert(offsetof(SpacecraftDescription, optionA) == 264);
static_assert(offsetof(SpacecraftDescription, optionJ) == 274);
static_assert(offsetof(SpacecraftDescription, optionK) == 282);
static_assert(offsetof(SpacecraftDescription, perturbers) == 292);

// The mission number of a UO_Desc.dat record (negative: no trajectory).
int16_t MissionOfRecord(const uint8_t raw[kSpacecraftMissionRecordSize]);
// A UO_Desc.dat record: the name (cut to 81 characters, NUL-filled) and the mission.
void EncodeMissionRecord(const char* name, int16_t mission, uint8_t raw[kSpacecraftMissionRecordSize]);

// The mission number of a UOO_Desc.dat record.
int16_t MissionOfSegment(const uint8_t raw[kTrajectorySegmentRecordSize]);
void DecodeTrajectorySegment(const uint8_t raw[kTrajectorySegmentRecordSize], TrajectorySegment& out);
void EncodeTrajectorySegment(const TrajectorySegment& s, uint8_t raw[kTrajectorySegmentRecordSize]);

// The equinox code of an equinox Julian date (its integer part 2433282, 2442413 or
// 2451545), -1 for any other.
int32_t EquinoxCodeOf(double equinoxJd);
// The equinox Julian date of a code; false for an unknown code.
bool EquinoxOfCode(int32_t code, double& jd);

// A built-in spacecraft's description from its segment: the name (always
// terminated), the mission number as id, the central body as BodyIndex (10 the
// Sun), magnitude class 0.
void DescriptionFromSegment(const TrajectorySegment& s, SpacecraftDescription& out);
