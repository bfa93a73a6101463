// The visibility report's table: one line per day with the object's rise, transit and
// set, its brightness and size, the Sun's times and the Moon. The same drawing serves
// the screen's list and the printed pages.
#pragma once
#include "platform/afx.h"
#include "reports/visibility/visibilitycompute.h"
#include <array>
#include <string>

// One cell of a table line: its text and colour; spansNext: the text is centred over
// this cell and the next, and the line between them is not drawn.
struct VisibilityTableCell {
    std::string text;
    COLORREF colour = 0;
    bool spansNext = false;
    bool leftAligned = false;
};

// The sixteen cells of a row for an object type, the date already written.
std::array<VisibilityTableCell, 16> VisibilityTableLine(const VisibilityRow& row, int objectType, const char* date);

// Right edges of the 16 columns: x0 = first + (w0 + 2) a, xk = x(k-1) + (wk + 2) a.
void VisibilityColumnEdges(const int widths[16], int averageWidth, int first, int edges[16]);
