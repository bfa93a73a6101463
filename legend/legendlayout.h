// Where the printed chart's legend puts its parts, in tenths of a millimetre: row 0
// the legend panel, row 1 the chart frame, rows 2..14 the legend's items in order,
// each for a portrait (orientation 1) and a landscape (2) page.
#pragma once

struct LegendRect {
    int x, y, width, height;
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
};

constexpr int kLegendLayoutRows = 15;

// The row for the orientation (anything but 2 is portrait); a row outside the
// table gives an empty rectangle.
const LegendRect& LegendLayoutRow(int row, int orientation);
