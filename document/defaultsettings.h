// The program's built-in settings: what the build writes as "Default.NX3", and what
// the program starts with when that file cannot be read.
#pragma once
#include <cstdint>
#include <vector>

// A whole current-version settings file.
std::vector<uint8_t> BuiltInDefaultSettings();
