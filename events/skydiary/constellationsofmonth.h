// The constellations of the month: the candidates of the constellations file whose
// every tested boundary point is up in the night at the observer's place on the 5th and
// on the 25th of the month.
#pragma once
#include "events/skydiary/diarydetails.h"
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A constellation's name and its boundary vertices (J2000 right ascension and
// declination, radians); false for a number the scene does not know.
using ConstellationBoundaryLookup =
    std::function<bool(int number, std::string& name, std::vector<std::pair<double, double>>& vertices)>;

struct ConstellationsOfMonthRequest {
    std::string path;          // the candidates: three-character constellation numbers
    int16_t year = 0, month = 0;
    DiaryDetailContext place;  // latitude, longitude
    double utcOffset = 0;      // days, added to the times of the visibility query
    ConstellationBoundaryLookup boundary;
    std::function<void(const char* format, int percent)> progress;  // null while printing
    std::function<void(const std::string&)> onName;                  // each listed name
};

// Runs the test over the candidates; returns the names listed, in file order.
std::vector<std::string> FindConstellationsOfMonth(const ConstellationsOfMonthRequest& request);

// This test's "up in the night": above the horizon at meridian passage, and rising
// before the end or setting after the start of the night (or never setting, or in a
// polar night).
bool PointUpAtNight(const VisibilityResult& r, double utcOffset);
