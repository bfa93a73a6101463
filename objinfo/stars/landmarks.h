// The landmark stars of the star neighbourhood window, "CATALOGS:stars.txt": three
// groups (the stars shown at 10, 100 and 1000 parsecs), each a count line and then that
// many lines of tab-separated fields: id, right ascension (degrees), declination
// (degrees), distance (parsecs), a number not used, and the name (up to the next tab).
// A run of tabs is one separator.
#pragma once
#include <string>
#include <vector>

struct Landmark {
    std::string name;
    double ra = 0, dec = 0;  // degrees
    double distance = 0;     // parsecs
};

struct LandmarkGroups {
    std::vector<Landmark> group[3];
};

// Most landmarks a group keeps.
constexpr size_t kMaxLandmarksPerGroup = 2000;

// A missing or unreadable count line leaves that group and the following ones empty;
// a group takes the lines its count names (as far as the file goes), skips those that
// do not hold six fields with finite numbers, and keeps at most kMaxLandmarksPerGroup.
LandmarkGroups ParseLandmarkGroups(const std::vector<std::string>& lines);
