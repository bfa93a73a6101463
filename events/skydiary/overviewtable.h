// The overview table of the Sky Diary: the Sun, Mercury, Venus, Mars, Jupiter and
// Saturn on the 15th of the month at 0 h, and the texts of its cells.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct OverviewRow {
    double rightAscension = 0;  // radians
    double declination = 0;
    double elongation = 0;      // degrees from the Sun
    double distance = 0;        // AU from the Earth
    double magnitude = 0;
    double diameter = 0;        // radians
    double phase = 0;           // illuminated fraction
    std::string constellation;
};
constexpr int kOverviewRows = 6;
constexpr int kOverviewColumns = 8;
// BodyIndex of each row.
constexpr int kOverviewBodies[kOverviewRows] = {10, 0, 1, 3, 4, 5};

// The rows for the month that starts at that Julian day; constellationAt answers -1
// where none holds a direction, constellationName the name of a number.
void ComputeOverviewTable(int32_t monthStartJd, double monthStartFraction,
                          const std::function<int(double, double)>& constellationAt,
                          const std::function<std::string(int)>& constellationName, OverviewRow rows[kOverviewRows]);
// The text of a cell: columns RA, Dec, constellation, elongation, distance, magnitude,
// diameter, phase.
std::string OverviewCell(const OverviewRow& row, int column);
