// The lists the filter box's pages read from files, taken from the files' bytes: the
// user catalogues of asteroids, comets and spacecraft, the comet name index, and the
// spacecraft descriptions with their mission phases. Every record is read only when it
// lies whole inside the file; a partial last record is not one.
//
//   user catalogue (user_*.ctl): a 4-byte header, then records of a fixed size, each with
//       its name (ended by a zero or by the field's end) at 0 and a little-endian int32
//       id further on.
//   Index:fcomnam.idx: 52-byte records: char[48] name, big-endian int16 first and last
//       element set of the comet.
//   Catalogs:UO_Desc.dat: 84-byte records: char[82] name, big-endian int16 key of the
//       craft's first phase.
//   Catalogs:UOO_Desc.dat: 290-byte records, big-endian: char[82] name, int16 key at 82,
//       int16 "another phase follows" at 114, int16 start kind at 116 (3: the start is the
//       day at 202 and the fraction at 206), f64 start date at 138, f64 end date at 146.
//   user spacecraft records (314 bytes, little-endian): name at 0 (100), id at 100, int32
//       start kind at 134 (2: the day at 138 and the fraction at 222), f64 start date at
//       142, f64 end date at 150.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A name field of at most n bytes, ended at its first zero.
std::string FilterFieldText(const uint8_t* p, size_t n);

// ---- user catalogues ---------------------------------------------------------------------
constexpr size_t kUserCatalogueHeader = 4;
struct UserRecordLayout {
    size_t recordSize, nameLength, idOffset;
};
constexpr UserRecordLayout kUserAsteroidRecords{136, 16, 16};
constexpr UserRecordLayout kUserCometRecords{144, 16, 16};
constexpr UserRecordLayout kUserSpacecraftRecords{314, 100, 100};

// The number of whole records after the header.
size_t UserRecordCount(size_t fileSize, size_t recordSize);

struct UserRecordRow {
    std::string name;
    int32_t id = 0;
};
std::vector<UserRecordRow> ReadUserRecords(const std::vector<uint8_t>& file, const UserRecordLayout& layout);
// The id of the first record named `name` (case ignored); false when there is none.
bool FindUserRecord(const std::vector<uint8_t>& file, const UserRecordLayout& layout, const char* name, int32_t& id);

// ---- comets ------------------------------------------------------------------------------
constexpr size_t kCometIndexRecord = 52;
struct CometIndexRow {
    std::string name;
    int first = 0, last = 0;
};
std::vector<CometIndexRow> ReadCometIndex(const std::vector<uint8_t>& file);

// ---- spacecraft --------------------------------------------------------------------------
constexpr size_t kSpacecraftDescRecord = 84, kSpacecraftPhaseRecord = 290;
std::vector<std::string> ReadSpacecraftNames(const std::vector<uint8_t>& desc);
// The row of the craft named `name` (case ignored), -1 when there is none.
int FindSpacecraft(const std::vector<uint8_t>& desc, const char* name);

struct MissionPhase {
    std::string name;
    int32_t startDay = 0, endDay = 0;
    double startFraction = 0, endFraction = 0;
};
// The phases of the craft named `name`: from its first phase (its key) along the chain,
// at most `limit` of them.
std::vector<MissionPhase> ReadMissionPhases(const std::vector<uint8_t>& desc, const std::vector<uint8_t>& phases,
                                            const char* name, size_t limit);
// The one phase of a user craft named `name`; false when there is none.
bool ReadUserMission(const std::vector<uint8_t>& user, const char* name, MissionPhase& out);

// A Julian date split into its day number and fraction; 0 and 0 for a value that is not
// one (not finite, beyond a billion days).
void SplitJulianDate(double date, int32_t& day, double& fraction);
