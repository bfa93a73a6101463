// Flat fills of the globe renderer: the clipped disc a body is drawn as when it cannot
// be drawn as a globe, and the small dot of a body too small to draw.
#pragma once
#include "framework/raster.h"
#include <cstdint>

// Writes a pixel value (ColourToPixel of the raster's format) at column col of the
// row counted downwards from the top; nothing off the raster or for an unknown format.
void StoreRasterPixel(const RasterInfo& raster, int col, int row, uint32_t value);

// A disc of one colour about (cx, cy), where x counts columns and y counts rows
// upwards from the bottom row, pixel centres at whole numbers; a pixel is filled when
// its centre lies within r of the centre, so a disc cut by the raster's edges or
// corners, or whose centre lies off the raster, is exactly its visible part. Any
// raster height is served (no fixed row tables). A radius below 1 fills the pixel
// under the centre, which a disc of that size about a point between pixel centres
// would miss. Formats 1, 2, 4, 8 and 32.
void FillClippedDisc(const RasterInfo& raster, double cx, double cy, double r, COLORREF colour);

// The same with a centre in screen terms: x to the right and y downwards from the
// raster's top-left corner, pixel (col, row) covering [col, col + 1) x [row, row + 1).
void FillScreenDisc(const RasterInfo& raster, double x, double y, double r, COLORREF colour);

// A width x height block of the 5-6-5 colour with pixel (x, y) (y downwards) at its
// middle, clipped to the raster, so a dot at the edge keeps the part that is on it.
// Formats 1, 2 and 4; others draw nothing.
void DrawBodyDot(const RasterInfo& raster, int x, int y, int width, int height, uint16_t colour565);
