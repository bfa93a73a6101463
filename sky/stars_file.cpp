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
    int64_t covered = 0, expectedFirst = 0;
    for (int z = 0; z < kStarZoneCount; ++z) {
        if (index[z].first != expectedFirst)
            return fail("zones do not follow one another at zone " + std::to_string(z));
        expectedFirst += index[z].count;
        covered += index[z].count;
        int lastClass = -1;
        for (int k = 0; k < index[z].count; ++k) {
            StarRecord r;
            DecodeStarRecord(bytes + kStarIndexSize + size_t(index[z].first + k) * size_t(recordSize), recordSize, r);
            double a, d;
            StarRecordAngles(r, a, d);
            if (SkyZoneOf(a, d) != z)
                return fail("star " + std::to_string(r.number) + " lies outside zone " + std::to_string(z));
            if (r.magClass < lastClass)
                return fail("zone " + std::to_string(z) + " is not ordered bright to faint");
            lastClass = r.magClass;
            if (recordSize == kStarRecordSize && (r.nameIndex < -1 || r.nameIndex >= nameCount))
                return fail("name index out of range for star " + std::to_string(r.number));
        }
    }
    if (covered != n)
        return fail("records not covered by the zone index");
    if (records)
        *records = n;
    return true;
}
