#include "sky/stars_file.h"
#include "framework/constants.h"
#include "sky/skyzone.h"
#include "sky/stardesc.h"
#include <cmath>
#include <cstring>

static_assert(kStarZoneCount == kSkyZoneCount);

namespace {
int32_t BigInt32(const uint8_t* p)
{
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}
int16_t BigInt16(const uint8_t* p)
{
    return static_cast<int16_t>((p[0] << 8) | p[1]);
}
}  // namespace

bool ParseStarZoneIndex(const uint8_t* bytes, size_t size, int64_t recordCount, StarZoneEntry out[kStarZoneCount])
{
    if (!bytes || size < size_t(kStarIndexSize))
        return false;
    for (int z = 0; z < kStarZoneCount; ++z) {
        const int32_t first = BigInt32(bytes + 6 * z);
        const int16_t count = BigInt16(bytes + 6 * z + 4);
        if (first < 0 || count < 0 || int64_t(first) + count > recordCount)
            return false;
        out[z] = {first, count};
    }
    return true;
}

void DecodeStarRecord(const uint8_t* bytes, int recordSize, StarRecord& out)
{
    uint8_t raw[kStarRecordSize];
    std::memcpy(raw, bytes, size_t(recordSize));
    if (recordSize == kStarRecordSize)
        ConvertStarRecord42(raw);
    else if (recordSize == kStarHipRecordSize)
        ConvertStarRecord32(raw);
    else
        ConvertStarRecord26(raw);
    if (recordSize < kStarRecordSize) {
        if (recordSize < kStarHipRecordSize) {
            raw[26] = 255;
            raw[27] = 255;
            std::memset(raw + 28, 0xFF, 4);  // HD -1
        }
        std::memset(raw + 32, 0xFF, 10);  // BSC, FK5, Bayer/Flamsteed, name index
    }
    std::memcpy(&out, raw, sizeof out);
}

void EncodeStarRecord(const StarRecord& record, int recordSize, uint8_t* out)
{
    uint8_t raw[kStarRecordSize];
    std::memcpy(raw, &record, sizeof raw);
    // Conversion is its own inverse; the flag byte it reads is never swapped.
    ConvertStarRecord42(raw);
    std::memcpy(out, raw, size_t(recordSize));
}

void StarRecordAngles(const StarRecord& r, double& rightAscension, double& declination)
{
    const double x = r.dir[0], y = r.dir[1], z = r.dir[2];
    rightAscension = std::atan2(y, x);
    if (rightAscension < 0)
        rightAscension += kTwoPi;
    declination = std::atan2(z, std::sqrt(x * x + y * y));
}

bool CheckStarZoneCoverage(const StarZoneEntry index[kStarZoneCount], int64_t recordCount, std::string* why)
{
    int64_t expectedFirst = 0;
    for (int z = 0; z < kStarZoneCount; ++z) {
        if (index[z].first != expectedFirst) {
            if (why)
                *why = "zones do not follow one another at zone " + std::to_string(z);
            return false;
        }
        expectedFirst += index[z].count;
    }
    if (expectedFirst != recordCount) {
        if (why)
            *why = "records not covered by the zone index";
        return false;
    }
    return true;
}

bool CheckStarZone(const StarRecord* records, int count, int zone, std::string* why)
{
    int lastClass = -1;
    for (int k = 0; k < count; ++k) {
        const StarRecord& r = records[k];
        double a, d;
        StarRecordAngles(r, a, d);
        if (SkyZoneOf(a, d) != zone) {
            if (why)
                *why = "star " + std::to_string(r.number) + " lies outside zone " + std::to_string(zone);
            return false;
        }
        if (r.magClass < lastClass) {
            if (why)
                *why = "zone " + std::to_string(zone) + " is not ordered bright to faint";
            return false;
        }
        lastClass = r.magClass;
    }
    return true;
}

int SalvageStarFile(const uint8_t* bytes, size_t size, int recordSize, std::vector<StarRecord>& records,
                    StarZoneEntry index[kStarZoneCount], std::string* why)
{
    records.clear();
    std::memset(index, 0, sizeof(StarZoneEntry) * kStarZoneCount);
    std::string first;
    auto note = [&](const std::string& text) {
        if (first.empty())
            first = text;
    };
    if (!bytes || size < size_t(kStarIndexSize) ||
        (recordSize != kStarRecordSize && recordSize != kStarHipRecordSize && recordSize != kStarTychoRecordSize)) {
        if (why)
            *why = "shorter than the zone index";
        return kStarZoneCount;
    }
    if ((size - kStarIndexSize) % size_t(recordSize) != 0)
        note("not a whole number of records");
    const size_t n = (size - kStarIndexSize) / size_t(recordSize);
    records.resize(n);
    for (size_t i = 0; i < n; ++i)
        DecodeStarRecord(bytes + kStarIndexSize + i * size_t(recordSize), recordSize, records[i]);
    int dropped = 0;
    for (int z = 0; z < kStarZoneCount; ++z) {
        const int32_t firstRecord = BigInt32(bytes + 6 * z);
        const int16_t count = BigInt16(bytes + 6 * z + 4);
        std::string zoneWhy;
        if (firstRecord < 0 || count < 0 || int64_t(firstRecord) + count > int64_t(n))
            zoneWhy = "zone index out of range at zone " + std::to_string(z);
        else
            index[z] = {firstRecord, count};
        if (!zoneWhy.empty()) {
            note(zoneWhy);
            ++dropped;
        }
    }
    if (why)
        *why = first;
    return dropped;
}

bool ValidateStarFile(const uint8_t* bytes, size_t size, int recordSize, int nameCount, int64_t* records,
                      std::string* why)
{
    auto fail = [&](const std::string& text) {
        if (why)
            *why = text;
        return false;
    };
    if (recordSize != kStarRecordSize && recordSize != kStarHipRecordSize && recordSize != kStarTychoRecordSize)
        return fail("unknown record size");
    if (size < size_t(kStarIndexSize))
        return fail("shorter than the zone index");
    if ((size - kStarIndexSize) % size_t(recordSize) != 0)
        return fail("not a whole number of records");
    const int64_t n = int64_t((size - kStarIndexSize) / size_t(recordSize));
    StarZoneEntry index[kStarZoneCount];
    if (!ParseStarZoneIndex(bytes, size, n, index))
        return fail("zone index out of range");
    std::string text;
    if (!CheckStarZoneCoverage(index, n, &text))
        return fail(text);
    std::vector<StarRecord> zone;
    for (int z = 0; z < kStarZoneCount; ++z) {
        zone.resize(size_t(index[z].count));
        for (int k = 0; k < index[z].count; ++k)
            DecodeStarRecord(bytes + kStarIndexSize + size_t(index[z].first + k) * size_t(recordSize), recordSize,
                             zone[size_t(k)]);
        if (!CheckStarZone(zone.data(), index[z].count, z, &text))
            return fail(text);
        if (recordSize == kStarRecordSize)
            for (const StarRecord& r : zone)
                if (r.nameIndex < -1 || r.nameIndex >= nameCount)
                    return fail("name index out of range for star " + std::to_string(r.number));
    }
    if (records)
        *records = n;
    return true;
}
