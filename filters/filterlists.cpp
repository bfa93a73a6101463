/*
 * Turns the bytes of catalogue files, already loaded by the caller, into names, ids and mission
 * phases. Small readers at the top decode big-endian and little-endian fields, and the list
 * functions step through fixed-size records with them. A spacecraft's phases take two files: its
 * name gives a row in the descriptions, that row gives a key, and the key finds the first record
 * in the phase file. Nothing is kept between calls, and a craft or name that is not found gives an
 * empty list, false or -1.
 */
#include "filters/filterlists.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// The 16 bits are joined unsigned and then read as signed, so the bytes FF FE give -2.
int16_t Be16(const uint8_t* p) { return int16_t(uint16_t(p[0] << 8 | p[1])); }
int32_t Be32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}
// The eight bytes are gathered into an integer, first byte highest, and its bit pattern is copied
// unchanged into the double.
double Be64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | p[i];
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}
// Takes the bytes as they lie in memory, so it relies on a little-endian host. The copy is needed
// because record offsets do not respect the alignment of T.
template <class T>
T Le(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

bool SameName(const std::string& a, const char* b) { return b && strcasecmp(a.c_str(), b) == 0; }

}  // namespace

std::string FilterFieldText(const uint8_t* p, size_t n)
{
    return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), n));
}

// Division drops a partial last record: with 136-byte records a 276-byte file holds (276 - 4) /
// 136 = 2, a 275-byte file 1. The size test comes first because the subtraction is unsigned and
// would wrap.
size_t UserRecordCount(size_t fileSize, size_t recordSize)
{
    return recordSize && fileSize > kUserCatalogueHeader ? (fileSize - kUserCatalogueHeader) / recordSize : 0;
}

std::vector<UserRecordRow> ReadUserRecords(const std::vector<uint8_t>& file, const UserRecordLayout& layout)
{
    std::vector<UserRecordRow> rows;
    // A layout whose name or id would reach past its own record gives no rows, as the reads below
    // trust these offsets.
    if (layout.recordSize < layout.nameLength || layout.recordSize < layout.idOffset + 4)
        return rows;
    const size_t count = UserRecordCount(file.size(), layout.recordSize);
    rows.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = file.data() + kUserCatalogueHeader + i * layout.recordSize;
        rows.push_back({FilterFieldText(r, layout.nameLength), Le<int32_t>(r + layout.idOffset)});
    }
    return rows;
}

// On a miss `id` keeps the caller's value.
bool FindUserRecord(const std::vector<uint8_t>& file, const UserRecordLayout& layout, const char* name, int32_t& id)
{
    for (const UserRecordRow& row : ReadUserRecords(file, layout))
        if (SameName(row.name, name)) {
            id = row.id;
            return true;
        }
    return false;
}

std::vector<CometIndexRow> ReadCometIndex(const std::vector<uint8_t>& file)
{
    std::vector<CometIndexRow> rows;
    rows.reserve(file.size() / kCometIndexRecord);
    for (size_t at = 0; at + kCometIndexRecord <= file.size(); at += kCometIndexRecord) {
        const uint8_t* r = file.data() + at;
        rows.push_back({FilterFieldText(r, 48), Be16(r + 48), Be16(r + 50)});
    }
    return rows;
}

std::vector<std::string> ReadSpacecraftNames(const std::vector<uint8_t>& desc)
{
    std::vector<std::string> names;
    for (size_t at = 0; at + kSpacecraftDescRecord <= desc.size(); at += kSpacecraftDescRecord)
        names.push_back(FilterFieldText(desc.data() + at, 82));
    return names;
}

int FindSpacecraft(const std::vector<uint8_t>& desc, const char* name)
{
    int row = 0;
    for (size_t at = 0; at + kSpacecraftDescRecord <= desc.size(); at += kSpacecraftDescRecord, ++row)
        if (SameName(FilterFieldText(desc.data() + at, 82), name))
            return row;
    return -1;
}

void SplitJulianDate(double date, int32_t& day, double& fraction)
{
    // The limit also keeps the day inside int32_t, whose largest value is about 2.1 billion.
    if (!std::isfinite(date) || std::fabs(date) > 1e9) {
        day = 0;
        fraction = 0;
        return;
    }
    // Floor, not truncation, keeps the fraction from going negative: 2451545.25 gives 2451545 and
    // 0.25, while -0.25 gives -1 and 0.75.
    const double whole = std::floor(date);
    day = int32_t(whole);
    fraction = date - whole;
}

std::vector<MissionPhase> ReadMissionPhases(const std::vector<uint8_t>& desc, const std::vector<uint8_t>& phases,
                                            const char* name, size_t limit)
{
    std::vector<MissionPhase> out;
    const int row = FindSpacecraft(desc, name);
    if (row < 0)
        return out;
    // The row came from a whole record, so its key lies inside the file. A negative key means no
    // phases.
    const int key = Be16(desc.data() + size_t(row) * kSpacecraftDescRecord + 82);
    if (key < 0)
        return out;
    // When no record has the key, `at` stops beyond the last whole record and the loop below adds
    // nothing.
    size_t at = 0;
    while (at + kSpacecraftPhaseRecord <= phases.size() && Be16(phases.data() + at + 82) != key)
        at += kSpacecraftPhaseRecord;
    // The chain of phases ends where a record says none follows, or at the file's end.
    for (bool first = true; out.size() < limit && at + kSpacecraftPhaseRecord <= phases.size();
         first = false, at += kSpacecraftPhaseRecord) {
        const uint8_t* r = phases.data() + at;
        MissionPhase p;
        p.name = FilterFieldText(r, 82);
        // Only the first phase may give its start as a separate day and fraction; later ones use
        // the date at 138.
        if (first && Be16(r + 116) == 3) {
            p.startDay = Be32(r + 202);
            p.startFraction = Be64(r + 206);
        } else {
            SplitJulianDate(Be64(r + 138), p.startDay, p.startFraction);
        }
        SplitJulianDate(Be64(r + 146), p.endDay, p.endFraction);
        out.push_back(std::move(p));
        // Tested after the phase is stored, so the record that ends the chain is included.
        if (Be16(r + 114) == 0)
            break;
    }
    return out;
}

bool ReadUserMission(const std::vector<uint8_t>& user, const char* name, MissionPhase& out)
{
    const size_t size = kUserSpacecraftRecords.recordSize;
    const size_t count = UserRecordCount(user.size(), size);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = user.data() + kUserCatalogueHeader + i * size;
        const std::string craft = FilterFieldText(r, kUserSpacecraftRecords.nameLength);
        if (!SameName(craft, name))
            continue;
        MissionPhase p;
        p.name = craft;
        if (Le<int32_t>(r + 134) == 2) {
            p.startDay = Le<int32_t>(r + 138);
            p.startFraction = Le<double>(r + 222);
        } else {
            SplitJulianDate(Le<double>(r + 142), p.startDay, p.startFraction);
        }
        SplitJulianDate(Le<double>(r + 150), p.endDay, p.endFraction);
        // `out` is written only once a record matches, so a false result leaves it untouched.
        out = std::move(p);
        return true;
    }
    return false;
}
