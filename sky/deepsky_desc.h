// Deep-sky description records: the missing-value marks of each class, the record a
// user's own object reads as, and the designation of a record ("Orion Nebula",
// "M 31", "NGC 869", "LDN 1630"). Records here are in native order.
#pragma once
#include "sky/deepsky_file.h"
#include <cstddef>
#include <cstdint>
#include <string>

// Fills a native record of the class with the marks of fields not given: mostly 9999
// in magnitudes, colours and velocities, 255 in one-byte codes, -1 in numbers, sizes,
// distances and fluxes, empty texts; the galaxy's B-V, the globular's intrinsic B-V
// and the dark nebula's area are missing at -1. The rest of the buffer is zero.
void FillDeepSkyMissingMarks(DeepSkyDescClass c, uint8_t* record, size_t size);

// The values a user's deep-sky object (a 100-byte entry of user_DeepSky.ctl) supplies.
struct DeepSkyUserValues {
    std::string name;
    int32_t id = 0;
    uint8_t subtype = 0;
    uint8_t positionAngle = 0;
    double magnitude = 9999;
    double major = -1, minor = -1;  // arc minutes
    double distance = -1;
    double rightAscension = 0, declination = 0;  // J2000, radians
};
// Reads one 100-byte entry (the doubles in machine order, as the user catalogue
// writes them); the name is cut at 35 characters.
DeepSkyUserValues ReadDeepSkyUserEntry(const uint8_t* entry);
// The native description record of the class for a user object: the marks, then the
// user's values and the name cut to the field less one.
void MakeUserDeepSkyDescription(DeepSkyDescClass c, const DeepSkyUserValues& user, uint8_t* record, size_t size);

// Native-order field access within a record buffer; the offsets come from the layouts.
float DescFloat(const uint8_t* record, int offset);
int16_t DescShort(const uint8_t* record, int offset);
void PutDescFloat(uint8_t* record, int offset, float v);
void PutDescShort(uint8_t* record, int offset, int16_t v);
// A text field of n bytes as a string, never reading past the field.
std::string DescText(const uint8_t* record, int offset, int n);
// Copies text into a field of n bytes, cut at n - 1 and zero-filled.
void PutDescText(uint8_t* record, int offset, int n, const std::string& text);

// The designation of a native record of the class with subtype: its name; else "M %d";
// else the catalogue line of its code in CATALOGS.TAB followed directly by the number
// and suffix (or the designation text); "XRS" for an X-ray source without a name.
std::string DeepSkyDesignation(int subtype, const uint8_t* record, const char* table, size_t tableSize);
