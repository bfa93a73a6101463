// CATALOGS:PL_INFO.DAT: 46 big-endian records of 68 bytes, one per body in body order,
// built from the readable table data/planets/pl_info.tsv.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plinfo {

constexpr int kBodies = 46;
constexpr int kRecordBytes = 68;

struct Body {
    int index = 0;
    std::string name;          // at most 9 characters
    double sidereal = 0, rotation = 0;
    int tilt[3] = {};          // degrees, arcminutes, arcseconds
    int central = 0;           // body orbited (10 the Sun, -1 none), stored at byte 26
    double massRatio = 0, albedo = 0, density = 0, diameter = 0, f44 = 0, f48 = 0, gravity = 0, synodic = 0;
    double semiMajorAxis = 0, eccentricity = 0;  // bytes 60 and 64
};

// Parses the table (comment lines start with '#', one header line); checks 46 bodies in
// order, names of 1-9 characters, finite numbers, 16-bit integers.
bool ParseTable(const std::string& text, std::vector<Body>& out, std::string* why);
bool ReadTable(const char* path, std::vector<Body>& out, std::string* why);
// The file's 46 x 68 bytes. Byte 0: the body index (int16).
std::vector<uint8_t> Encode(const std::vector<Body>& bodies);

}  // namespace plinfo
