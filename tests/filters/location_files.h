// Names and positions files of a location set, made in memory for the tests.
#pragma once
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace findtest {

// In a positions record the three floats come first, four bytes each, then the texts, each closed
// by a zero byte; no count of the texts is stored.
struct Place {
    float lat, lon, value;
    std::vector<std::string> texts;
};

// Low byte first; bits above the sixteenth are dropped, so 0x1234 gives the bytes 34 12.
inline void Put16(std::vector<uint8_t>& b, unsigned v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline void PutFloat(std::vector<uint8_t>& b, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    Put32(b, u);
}

// The names in the order given (the caller sorts them).
inline std::vector<uint8_t> NamesFile(const std::vector<std::string>& names, unsigned recordSize)
{
    std::vector<uint8_t> b;
    Put16(b, unsigned(names.size()));
    Put16(b, recordSize);
    for (const auto& n : names) {
        std::vector<uint8_t> record(recordSize, 0);
        // The last byte stays zero to end the name, so recordSize must be at least 1: with 4,
        // "Paris" is cut to "Par" and a zero.
        std::memcpy(record.data(), n.data(), std::min<size_t>(n.size(), recordSize - 1));
        b.insert(b.end(), record.begin(), record.end());
    }
    return b;
}

inline std::vector<uint8_t> PositionsFile(unsigned kind, const std::vector<Place>& places)
{
    std::vector<std::vector<uint8_t>> records;
    for (const auto& p : places) {
        std::vector<uint8_t> r;
        PutFloat(r, p.lat);
        PutFloat(r, p.lon);
        PutFloat(r, p.value);
        for (const auto& t : p.texts) {
            r.insert(r.end(), t.begin(), t.end());
            r.push_back(0);
        }
        records.push_back(r);
    }
    std::vector<uint8_t> b;
    Put16(b, kind);
    Put16(b, 0);
    Put16(b, unsigned(places.size()));
    // Offsets count from the start of the file, past the 6-byte header and a 6-byte entry per
    // place: with two places the first record is at 18 and, if it takes 20 bytes, the second at
    // 38.
    uint32_t offset = uint32_t(6 + 6 * places.size());
    for (const auto& r : records) {
        Put32(b, offset);
        Put16(b, unsigned(r.size()));
        offset += uint32_t(r.size());
    }
    for (const auto& r : records)
        b.insert(b.end(), r.begin(), r.end());
    return b;
}

}  // namespace findtest
