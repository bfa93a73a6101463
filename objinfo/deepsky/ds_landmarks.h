// The landmarks of the deep-sky space views, CATALOGS:DS_Sky.txt: two sections, range 0
// (the 1 kpc view) and range 1 (the 10 kpc view), each a line with the count n, then n
// lines "hours minutes degrees arcminutes kiloparsecs name":
//   5 35.3 -5 23 0.41 Orion Nebula
// right ascension (hours + minutes / 60) x 15 degrees; declination degrees + arcminutes
// / 60 with the minutes added as written (-5 23 is -4° 37'); the name is what follows
// the fifth blank, trailing blanks cut.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

constexpr int kDeepSkyLandmarkRanges = 2;
// Landmarks kept of one section at most; a larger count is read but not kept.
constexpr int kMaxDeepSkyLandmarks = 4000;

struct DeepSkyLandmark {
    std::string name;
    double ra = 0, dec = 0;     // degrees
    double distance = 0;        // parsecs
    double position[3] = {};    // parsecs, equatorial J2000
};

struct DeepSkyLandmarkSet {
    std::vector<DeepSkyLandmark> range[kDeepSkyLandmarkRanges];
    int skipped = 0;            // lines or counts that did not read
};

// Reads one landmark line; false when its five numbers do not read.
bool ParseDeepSkyLandmarkLine(const std::string& line, DeepSkyLandmark& out);
// Reads the whole text; lines that do not read are skipped and counted, a count
// beyond kMaxDeepSkyLandmarks keeps the first kMaxDeepSkyLandmarks, a missing or negative count
// ends the section. Lines end LF or CR LF.
DeepSkyLandmarkSet ReadDeepSkyLandmarks(const char* text, size_t size);
