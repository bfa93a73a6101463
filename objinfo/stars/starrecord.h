// The star information record as the stars layer hands it out (122 bytes in machine
// order), read field by field.
#pragma once
#include <cstdint>
#include <string>

constexpr int kStarInfoRecordBytes = 122;

// Catalogue flags.
enum : uint8_t {
    kStarInHipparcos = 1,
    kStarInTycho = 2,
    kStarInBsc = 4,
    kStarInFk5 = 8,
    kStarInHd = 16,
};

struct TychoNumber {
    int16_t region = -1, number = -1;
    uint8_t component = 0;
};

struct StarInfoRecord {
    uint8_t catalogues = 0;       // 0 for the user's own stars
    int32_t hipparcos = -1;       // with kStarInHipparcos
    TychoNumber tycho;            // the Tycho number, with or without a Hipparcos number
    int16_t magnitude = 0;        // V, hundredths
    double ra = 0, dec = 0;       // J2000, radians
    float pmRa = 0, pmDec = 0;    // radians per year
    float parallax = 0;           // radians
    int16_t colorIndex = 9999;    // B-V, hundredths
    int16_t rangeLimits[2] = {9999, 9999};
    int16_t multipleStar = -1;    // 1-based block number, -1 none
    uint8_t variability = 255;
    uint8_t variabilityType = 255;
    std::string spectralType;
    int16_t bsc = -1;
    int32_t hd = -1;
    int16_t fk5 = -1;
    uint8_t bayer = 255;          // 0-23 Greek letter, 101-254 Latin letter + 100
    uint8_t superscript = 255;    // low four bits the number, high four the component (1 "A")
    uint8_t flamsteed = 255;
    uint8_t constellation = 255;  // 0-87
    std::string name;
};

// The fields of a 122-byte record; texts end at their first zero byte or their width.
StarInfoRecord ReadStarInfoRecord(const uint8_t* bytes);
