// Text in cells: a text split at '|' whose even cells (the codes) are drawn in an
// alternate font and the odd ones in the main font, each right after the one before.
#pragma once
#include "platform/afx.h"
#include <vector>

// The cells of a text split at '|', empty cells dropped.
std::vector<CString> SplitTextCells(const CString& text);
// Draws the cells single-line and bottom-aligned from x between top and bottom (at most
// to right); returns the x where the last cell ends. A null font keeps the DC's.
int DrawTextCells(CDC* dc, const CString& text, int x, int top, int right, int bottom, CFont* font, CFont* altFont);
