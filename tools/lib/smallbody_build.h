// Builds the small-body catalogue files (sky/smallbody_file.h) from the planetarium
// data package's small-body lists: JSON documents with a "fields" list and a "data"
// table, one row per body, as the JPL small-body database query answers them.
#pragma once
#include "sky/smallbody_file.h"
#include <cstdint>
#include <string>
#include <vector>

struct AsteroidFiles {
    std::vector<uint8_t> elements;      // AST_SPH.DAT
    std::vector<uint8_t> names;         // AST_ND.DAT
    std::vector<uint8_t> descriptions;  // AST_DESC.DAT
    long count = 0;
    long groupCounts[13] = {};          // by AsteroidGroup, 12 for no group
    std::vector<std::string> skipped;   // listed without a complete orbit or H
};

// Builds the three asteroid files from the text of asteroids.dat. False with the
// reason in *why when the text breaks a rule the readers rely on: a missing field,
// a value that is not a number, an open orbit, H beyond the magnitude class byte,
// a name or designation that does not fit, more than 32767 asteroids.
bool BuildAsteroidFiles(const std::string& json, AsteroidFiles& out, std::string* why);

// Splits "   433 Eros (A898 PA)" into number, name and designation; "(2022 HK5)" has
// neither number nor name.
void SplitAsteroidName(const std::string& full, long& number, std::string& name, std::string& designation);
