// The sunken frame drawn around the pictures and 3-D windows of the information pages.
#pragma once
#include "platform/afx.h"

// Draws around r (r itself is not touched): a black 1-pixel border directly outside
// it, and two rings outside that, light (button highlight) along the bottom and right,
// dark (button shadow) along the left and top.
void DrawSunkenFrame(CDC* dc, const RECT& r);
