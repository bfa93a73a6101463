// The deep-sky catalogue files, shared by the catalogue builder and the deep-sky layer.
//
//  non_st_float.sph  a zone index of 242 entries (int16 first record, int16 count), then
//                    31-byte big-endian records sorted by zone: 968 + 31 n bytes.
//  ns_names.bin      30-byte records: the name (char[26], zero-terminated) and a
//                    big-endian 32-bit value the sky does not interpret.
//  CATALOGS.TAB      text: each class's section line ("OCL", "GCL", ...) followed by one
//                    line per catalogue code, the text written before an object's number.
//  OCL.DAT ...       nine description files of fixed-size big-endian records, record n
//                    at byte n x size; the id's low 16 bits are that record number.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kDeepSkyZoneCount = 242;
constexpr int kDeepSkyIndexSize = kDeepSkyZoneCount * 4;  // 968 bytes
constexpr int kDeepSkyRecordSize = 31;
constexpr int kDeepSkyMaxRecords = 32767;
constexpr int kDeepSkyNameRecordSize = 30;
constexpr int kDeepSkyNameLength = 26;
constexpr int kDeepSkyMaxNames = 127;  // the name number is a signed byte
constexpr int kDeepSkyUserRecordSize = 100;
constexpr int kDeepSkyUserHeaderSize = 4;
constexpr float kDeepSkyNoMagnitude = 9999.0f;    // description files
constexpr uint8_t kDeepSkyNoMagnitudeCode = 255;  // catalogue records
constexpr uint8_t kDeepSkyNoMessier = 255;
constexpr int16_t kDeepSkyNoNgc = -1;
constexpr uint16_t kDeepSkyIcBit = 0x8000;        // in the NGC field: an IC number
constexpr uint16_t kDeepSkyUserNumberBit = 0x8000;  // in a user object's catalogue number
constexpr uint32_t kDeepSkyUserObjectFlag = 0x80000000u;

// Object kinds as the catalogue stores them (record byte 0, id bits 16..23).
enum DeepSkySubtype : uint8_t {
    kDsOpenCluster = 0,
    kDsClusterNebula = 1,  // open cluster with nebulosity
    kDsGlobularCluster = 10,
    kDsEllipticalGalaxy = 20,
    kDsSpiralGalaxy = 21,
    kDsBarredGalaxy = 22,
    kDsIrregularGalaxy = 23,
    kDsPlanetaryNebula = 30,
    kDsBrightNebula = 40,
    kDsDarkNebula = 50,
    kDsRadioSource = 60,
    kDsQuasar = 70,
    kDsBlLac = 71,
    kDsXRaySource = 80,
};

// Display classes: the class switches of the settings block and the symbol frames.
enum DeepSkyClass : int {
    kDcNone = -1,
    kDcOpenCluster = 0,
    kDcGlobularCluster = 1,
    kDcClusterNebula = 2,
    kDcEllipticalGalaxy = 3,
    kDcSpiralGalaxy = 4,
    kDcBarredGalaxy = 5,
    kDcIrregularGalaxy = 6,
    kDcPlanetaryNebula = 7,
    kDcBrightNebula = 8,
    kDcDarkNebula = 9,
    kDcRadioSource = 10,
    kDcXRaySource = 11,
    kDcQuasar = 12,
    kDcBlLac = 13,
    kDcCount = 14,
};
DeepSkyClass DeepSkyClassOf(int subtype);

// Record byte 9.
enum DeepSkyFlag : uint8_t {
    kDsHasOutline = 1,      // an outline figure in GALAXY.DAT
    kDsHasPicture = 2,      // a photograph of its own
    kDsNoPictureDraw = 128, // nothing is drawn for it in picture style
};

// Ids of the outline figures in GALAXY.DAT (figure stream "_GLX"). The file stores an
// id as 16 bits, read and compared as unsigned: 40000 + a record number is beyond a
// signed 16-bit value. The Large and Small Magellanic Clouds are found by their name
// numbers; a bright nebula by its NGC field (IC bit included) or, without one, by
// 40000 + its record number, cut to 16 bits.
constexpr int kDeepSkyLmcNameIndex = 39;
constexpr int kDeepSkySmcNameIndex = 52;
constexpr uint16_t kDeepSkyLmcFigure = 20000;
constexpr uint16_t kDeepSkySmcFigure = 20001;
constexpr uint16_t kDeepSkyNebulaFigureBase = 40000;

// A catalogue record in native order, byte for byte as in the file.
#pragma pack(push, 1)
struct DeepSkyRecord {
    uint8_t subtype;     // DeepSkySubtype
    int16_t number;      // record number in the class's description file
    int16_t ngc;         // NGC number, kDeepSkyIcBit set for IC; -1 none
    char suffix;         // letter after the NGC/IC number, 0 none
    uint8_t messier;     // 255 none
    int8_t nameIndex;    // record in ns_names.bin, -1 none
    uint8_t magnitude;   // (V + 2) x 10; 255 unknown
    uint8_t flags;       // DeepSkyFlag
    float major;         // diameters, radians; negative unknown
    float minor;         // negative: read as the major one
    uint8_t positionAngle;  // of the major axis, degrees
    float dir[3];        // J2000 equatorial unit vector
};
#pragma pack(pop)
static_assert(sizeof(DeepSkyRecord) == kDeepSkyRecordSize);

// The picture files of MEDIA:SKYOBJCT:IMAGES:NONSTELL: a record's own picture
// ("NGC1976.pic", "IC0434.pic", or "LBN07.pic" of the record number for a bright nebula
// without an NGC or IC number; empty when it can have none), and the family picture of
// a subtype ("FAM_SGAL.PIC" ..., "FAMILY.PIC" for the dark nebulae and the radio, X-ray
// and quasar classes; empty for an unknown subtype).
std::string DeepSkyOwnPictureName(const DeepSkyRecord& r);
const char* DeepSkyFamilyPictureName(int subtype);

// The figure a bright nebula's outline is drawn from.
inline uint16_t DeepSkyNebulaFigureId(const DeepSkyRecord& r)
{
    return r.ngc != kDeepSkyNoNgc ? uint16_t(r.ngc) : uint16_t(kDeepSkyNebulaFigureBase + uint16_t(r.number));
}

struct DeepSkyZoneEntry {
    int16_t first;
    int16_t count;
};

void DecodeDeepSkyRecord(const uint8_t* bytes, DeepSkyRecord& out);
void EncodeDeepSkyRecord(const DeepSkyRecord& record, uint8_t* out);

// Reads a big-endian zone index: every entry within recordCount records and the zones
// in order without overlap. False otherwise.
bool ParseDeepSkyZoneIndex(const uint8_t* bytes, size_t size, int recordCount,
                           DeepSkyZoneEntry out[kDeepSkyZoneCount]);

// Checks a whole catalogue file: the size (968 + 31 n, n <= 32767), the index, each
// record's zone against its direction, known subtypes, name numbers below nameCount
// and record numbers below the record count of the class file (classCounts by
// DeepSkyDescClass, null: not checked).
bool ValidateDeepSkyFile(const uint8_t* bytes, size_t size, int nameCount, const int* classCounts, int* records,
                         std::string* why);

// ---------------------------------------------------------------- description files
enum DeepSkyDescClass : int {
    kDdNone = -1,
    kDdOpenCluster = 0,
    kDdGlobularCluster,
    kDdGalaxy,
    kDdPlanetary,
    kDdBrightNebula,
    kDdDarkNebula,
    kDdRadioSource,
    kDdQuasar,
    kDdXRaySource,
    kDdCount,
};
DeepSkyDescClass DeepSkyDescClassOf(int subtype);

// Where a class's description record keeps the fields the sky reads; -1 where the
// class has none.
struct DeepSkyDescLayout {
    const char* file;         // "OCL.DAT"
    const char* section;      // of CATALOGS.TAB; null: none
    int size;                 // record bytes
    int code;                 // uint8 catalogue code
    int number;               // int16 number
    int suffix;               // char
    int messier;              // uint8
    int text;                 // designation text (planetaries of code kPkCode, radio sources, quasars)
    int textSize;
    int ra, dec;              // float32 radians, J2000
    int magnitude;            // float32
    int name;                 // char[nameSize]
    int nameSize;
    void (*convert)(void* record);  // big-endian to native; its own inverse
};
const DeepSkyDescLayout& DeepSkyDescLayoutOf(DeepSkyDescClass c);
constexpr int kDeepSkyDescMaxSize = 100;
constexpr int kPlanetaryTextCode = 4;  // a planetary of this code is designated by its text

// ---------------------------------------------------------------- CATALOGS.TAB
// The line of catalogue code `code` in section `section`: the section is the first line
// equal to its name (a trailing CR dropped), the code counts the lines after it. False
// (out empty) without the section or with too few lines.
bool CatalogueTableLine(const char* text, size_t size, const char* section, int code, std::string& out);
// The same lookup as an old reader makes it: the section at the first place its name
// occurs anywhere in the text. The builder checks that both readers agree.
bool CatalogueTableLineBySubstring(const char* text, size_t size, const char* section, int code,
                                   std::string& out);
