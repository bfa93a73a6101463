// One-pixel lines written straight into the current locked raster.
#pragma once
#include "framework/raster.h"

// Makes a locked raster current for the line drawer (formats 1, 2 and 4 are
// drawn; others draw nothing).
void SetLineRaster(RasterInfo info);
// Sets the line colour in the current raster's format (nothing without one).
void SetLineColour(int red, int green, int blue);
// Draws the line from (x1, y1) to (x2, y2), both ends included. Every point
// must lie inside the raster: callers clip first (checked in debug builds).
void DrawRasterLine(int x1, int y1, int x2, int y2);
// Clips the line to the current raster, then draws what is left. For callers
// whose end points may lie outside the raster.
void DrawClippedRasterLine(int x1, int y1, int x2, int y2);
