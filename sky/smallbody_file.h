// The small-body catalogue files, shared by the asteroid and comet layers and by the
// builders that write them. Every file is a plain run of big-endian records of one
// size; the record count is the file length divided by the record size and must stay
// at or below 32767 (the catalogues index their records with 16-bit words).
//
//   CATALOGS:AST_SPH.DAT   62-byte SmallBodyElementRecord per asteroid (sky/kepler.h)
//   CATALOGS:AST_ND.DAT    30-byte AsteroidNameRecord per asteroid, same index
//   CATALOGS:AST_DESC.DAT  160-byte AsteroidDescription per asteroid, same index
//   CATALOGS:COM_SPH.DAT   62-byte SmallBodyElementRecord per comet element set
//   INDEX:FCOMNAM.IDX      52-byte CometNameEntry per comet: its range of element sets
//   CATALOGS:COM_DIDX.DAT  16-byte designation per element set
//   CATALOGS:COM_DESC.DAT  213-byte CometDescription per element set
//
// Units: angles in radians, distances in AU, times as a Julian day number plus a day
// fraction (ephemeris time). The element record's vectors P and Q are equatorial
// J2000; the descriptions' elements are ecliptic J2000.
#pragma once
#include "sky/kepler.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kSmallBodyRecordSize = 62;
constexpr size_t kAsteroidNameRecordSize = 30;
constexpr size_t kAsteroidDescriptionSize = 160;
constexpr size_t kCometNameEntrySize = 52;
constexpr size_t kCometDesignationSize = 16;
constexpr size_t kCometDescriptionSize = 213;
// The most records a small-body file may hold.
constexpr size_t kSmallBodyMaxRecords = 32767;

// Revolutions per 10 000 Julian years: the unit of an elliptic record's mean motion.
constexpr double kRecordMotionDays = 3652500.0;
// The Gaussian gravitational constant (AU^1.5 per day).
constexpr double kGaussK = 0.01720209895;

// Orbit groups of the asteroids (byte 2 of an asteroid's element record).
enum AsteroidGroup : uint8_t {
    kAsteroidEarthCrossing = 0,
    kAsteroidMarsCrossing = 1,
    kAsteroidAmor = 2,
    kAsteroidApollo = 3,
    kAsteroidAten = 4,
    kAsteroidCybele = 5,
    kAsteroidGriqua = 6,
    kAsteroidHilda = 7,
    kAsteroidHungaria = 8,
    kAsteroidPhocaea = 9,
    kAsteroidTrojan = 10,
    kAsteroidKuiper = 11,
    kAsteroidOthers = 12,    // the switch that governs records without a group
    kAsteroidNoGroup = 255,  // as stored
};
constexpr int kAsteroidGroupSwitches = 15;

// Orbit kinds of the comets (byte 2 of a comet's element record).
enum CometOrbitKind : uint8_t {
    kCometElliptic = 0,
    kCometNearParabolic = 1,
    kCometHyperbolic = 2,
};

// Magnitude class byte of an element record: H = (class - 20) / 10.
inline double MagnitudeFromClass(uint8_t c) { return (double(c) - 20.0) * 0.1; }

#pragma pack(push, 1)
// Name of an asteroid (AST_ND.DAT).
struct AsteroidNameRecord {
    int16_t number;          // catalogue number, 0 when unnumbered (or above 32767)
    char name[18];           // NUL-terminated, empty when unnamed
    char designation[10];    // NUL-terminated provisional designation
};

// Full description of an asteroid (AST_DESC.DAT), ecliptic J2000 elements.
struct AsteroidDescription {
    float m0;                // mean anomaly at the epoch
    float size;              // a, or q when e >= 1 (AU)
    float i;
    float e;
    float peri;              // argument of perihelion
    float node;              // longitude of the ascending node
    float n;                 // mean motion, radians per day
    int32_t epochDay;
    double epochFraction;
    int16_t word;            // catalogue number (low 16 bits), 0 unnumbered
    float H;                 // absolute magnitude
    float G;                 // slope parameter
    float diameter;          // km, 0 or less unknown
    uint8_t group;           // AsteroidGroup, 255 none
    uint8_t flags;           // 1 near-Earth object
    uint8_t pad56[2];
    float rotation;          // rotation period in hours, 9999 unknown
    float moid;              // least distance between its orbit and the Earth's (AU), 9999 unknown
    float albedo;            // below 0 unknown
    uint8_t raw70[8];
    char name[28];           // NUL-terminated
    int32_t further106;      // -1
    uint8_t raw110[50];
};

// One comet of FCOMNAM.IDX and the element sets that belong to it.
struct CometNameEntry {
    char name[48];           // NUL-terminated
    int16_t first;           // first element set
    int16_t last;            // last element set (inclusive)
};

// Full description of a comet element set (COM_DESC.DAT), ecliptic J2000 elements.
struct CometDescription {
    float m0;
    float size;              // a, or q when e >= 1 (AU)
    float i;
    float e;
    float peri;
    float node;
    float n;                 // radians per day
    int32_t epochDay;
    double epochFraction;
    char name[30];
    int16_t word;            // catalogue word of the element record, -1 for a user comet
    uint8_t raw72[2];
    uint8_t kind;            // CometOrbitKind
    float q;                 // 75: perihelion distance (AU)
    double perihelionDay;    // 79: time of perihelion, Julian date
    float period;            // 87: years, 0 when not elliptic
    float M1;                // 91: total magnitude parameter, 99 unknown
    float M2;                // 95: nuclear magnitude parameter (the bare nucleus's H), 99 unknown
    float diameter;          // 99: km, 0 unknown
    float albedo;            // 103: below 0 unknown
    uint8_t raw107[3];
    uint8_t raw110;
    uint8_t raw111[73];
    char designation[16];    // 184
    uint8_t raw200;
    float K;                 // 201: slope of the magnitude law (sky/comets.h), 0 none
    float further205;
    float H;                 // 209: absolute magnitude
};
#pragma pack(pop)
static_assert(sizeof(AsteroidNameRecord) == kAsteroidNameRecordSize);
static_assert(sizeof(AsteroidDescription) == kAsteroidDescriptionSize);
static_assert(offsetof(AsteroidDescription, word) == 40);
static_assert(offsetof(AsteroidDescription, H) == 42);
static_assert(offsetof(AsteroidDescription, group) == 54);
static_assert(offsetof(AsteroidDescription, rotation) == 58);
static_assert(offsetof(AsteroidDescription, albedo) == 66);
static_assert(offsetof(AsteroidDescription, name) == 78);
static_assert(offsetof(AsteroidDescription, further106) == 106);
static_assert(sizeof(CometNameEntry) == kCometNameEntrySize);
static_assert(sizeof(CometDescription) == kCometDescriptionSize);
static_assert(offsetof(CometDescription, name) == 40);
static_assert(offsetof(CometDescription, word) == 70);
static_assert(offsetof(CometDescription, raw110) == 110);
static_assert(offsetof(CometDescription, designation) == 184);
static_assert(offsetof(CometDescription, H) == 209);

// ------------------------------------------------------------------ records
// Each Decode reads one big-endian record from bytes (which must hold the record's
// size) into native form; each Encode writes it back. Text fields are copied as they
// are and always end in a NUL after decoding.
void DecodeSmallBodyRecord(const uint8_t* bytes, SmallBodyElementRecord& out);
void EncodeSmallBodyRecord(const SmallBodyElementRecord& r, uint8_t* out);
void DecodeAsteroidName(const uint8_t* bytes, AsteroidNameRecord& out);
void EncodeAsteroidName(const AsteroidNameRecord& r, uint8_t* out);
void DecodeAsteroidDescription(const uint8_t* bytes, AsteroidDescription& out);
void EncodeAsteroidDescription(const AsteroidDescription& r, uint8_t* out);
void DecodeCometNameEntry(const uint8_t* bytes, CometNameEntry& out);
void EncodeCometNameEntry(const CometNameEntry& r, uint8_t* out);
void DecodeCometDescription(const uint8_t* bytes, CometDescription& out);
void EncodeCometDescription(const CometDescription& r, uint8_t* out);

// Number of whole records of recordSize in a file of size bytes; -1 when the size is
// not a whole number of records or the count is above kSmallBodyMaxRecords.
long SmallBodyRecordCount(size_t size, size_t recordSize);
// Whether an element record can be an orbit: every number finite and in its range (a
// positive size, eccentricity 0 to 1000, unit axes, a non-negative motion and diameter,
// an epoch inside the program's time range).
bool SmallBodyRecordIsSound(const SmallBodyElementRecord& r);

// ----------------------------------------------------------------- elements
// Ecliptic J2000 osculating elements of a small body.
struct SmallBodyElements {
    double q;                // perihelion distance (AU)
    double e;
    double i, node, peri;    // radians
    double m0;               // mean anomaly at the epoch (radians; elliptic orbits)
    double perihelionTime;   // Julian date of perihelion (used for e >= 1)
    int32_t epochDay;
    double epochFraction;
};

// The element record of a body (magnitude class, group or kind, word, diameter and
// slope are left 0 for the caller): the orbit axes P, Q turned to the J2000 equator,
// the distance element (a for e < 1, q otherwise), the mean motion (revolutions per
// 3 652 500 days for e < 1; per day otherwise: the rate of Barker's W for a parabola
// and of the hyperbolic mean anomaly for a hyperbola) and its anomaly at the epoch.
SmallBodyElementRecord ElementRecordFromElements(const SmallBodyElements& el);

// The same elements in the form PositionFromElements takes (ecliptic frame).
OrbitElements OrbitElementsFromDescription(float size, float e, float i, float node, float peri, float n,
                                           float m0, int32_t epochDay, double epochFraction);

// The orbit group of an asteroid from its semi-major axis (AU), eccentricity and
// inclination (radians).
AsteroidGroup ClassifyAsteroid(double a, double e, double inclination);
// The group of an element record, from its stored (single-precision) orbit; the
// builder writes this and the validator checks it.
AsteroidGroup GroupOfRecord(const SmallBodyElementRecord& r);

// The orbit kind of a comet's element record: hyperbolic for e > 1, elliptic for a
// period under 200 years, near-parabolic otherwise (long periods and e = 1).
CometOrbitKind CometKindOfRecord(const SmallBodyElementRecord& r);

// Checks a whole element file (AST_SPH.DAT or COM_SPH.DAT): whole records, at most
// 32767 of them, finite values, 0 <= e, a positive distance element and mean motion,
// unit orbit axes at right angles, and group bytes in range (asteroids: 0-11 or 255,
// each equal to GroupOfRecord; comets: CometKindOfRecord). Answers
// the count in *records; false with the reason in *why.
bool ValidateSmallBodyFile(const uint8_t* bytes, size_t size, bool comets, long* records, std::string* why);
// Checks FCOMNAM.IDX against the number of element sets: every range inside
// 0..sets-1 with first <= last, the ranges disjoint and together covering all sets,
// every name terminated.
bool ValidateCometNameIndex(const uint8_t* bytes, size_t size, long sets, std::string* why);

// ------------------------------------------------------------ reading files
// Reads a whole catalogue file named by its virtual path; false when it is missing or
// unreadable.
bool ReadCatalogueBytes(const char* virtualPath, std::vector<uint8_t>& bytes);
// Reads record index of recordSize bytes: 1 when the whole record was read, 0 for a
// short file, -1 when the file cannot be opened.
int ReadCatalogueRecord(const char* virtualPath, size_t index, size_t recordSize, uint8_t* out);
// Reports a catalogue problem the first time the flag is clear, so that a missing or
// damaged file is told once: through g_SkySceneServices.catalogueProblem (sky/sky.h) when it is set (the program
// shows the text after the frame, as a frame never stops for a message box), else on the
// error stream.
void ReportCatalogueProblemOnce(const char* what, bool& reported);
// The number of whole records of recordSize in a catalogue file named by its virtual
// path, without reading it; -1 when it is missing, not a regular file or not a whole
// number of records.
long CatalogueFileRecords(const char* virtualPath, size_t recordSize);
// The files of one catalogue that hold one record per body, in the same order: each its
// name and its record count (-1: not counted, left out of the comparison).
struct CatalogueFileCount {
    const char* name;
    long records;
};
// Empty when the counted files agree. Else the text that says which files were cut (or
// grew): those whose count differs from the count most of the files hold, each with its
// count and that count ("'AST_SPH.DAT'\nFile damaged: 3549 records, where the other
// files of the catalogue hold 7098"); every file when no count is held by most.
std::string CatalogueCountsDisagree(const CatalogueFileCount* files, size_t count);
// Reads a whole element file (AST_SPH.DAT, COM_SPH.DAT) through the bounds-checked
// cursor into native records; false, reported once with the file's name, when it is
// missing, not a whole number of records, longer than 32767 records or holds a record
// that is no orbit (SmallBodyRecordIsSound).
bool LoadElementRecords(const char* virtualPath, const char* fileName, std::vector<SmallBodyElementRecord>& out,
                        bool& reported);
