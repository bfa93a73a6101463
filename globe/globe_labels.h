// Labels on a globe: one bit per raster pixel says which pixels a label or an icon has
// taken, so no two labels overlap; the grid numbers ("30°W" above "15°N") at the
// crossings the grid drawing recorded.
#pragma once
#include "framework/raster.h"
#include "globe/globe_grid.h"

#include <cstdint>
#include <string>
#include <vector>

class CDC;

// Anchors: where (x, y) lies on a label's rectangle.
enum class LabelAnchor : uint8_t {
    Centre = 0,
    BottomLeft = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomRight = 4,
    LeftMiddle = 5,
};

class LabelMask {
public:
    // Sizes the mask for the raster (rows of (width + 7) / 8 bytes) and clears it; the
    // storage only grows. False when there is no room for it.
    bool Prepare(int width, int height);
    // Takes the rectangle of width x height with (x, y) (rows downwards) at the anchor:
    // true when it lay inside the raster and every pixel was free. An anchor above 5 is
    // refused; an empty rectangle is accepted and takes nothing.
    bool Reserve(int x, int y, int width, int height, uint8_t anchor);
    bool Taken(int x, int y) const;
    // Takes every pixel of the rectangle (left, top, width, height) that lies in the
    // raster, whether or not it was free.
    void Mark(int left, int top, int width, int height);
    int Pitch() const { return m_pitch; }
    void Free() { m_bits = {}; m_pitch = m_width = m_height = 0; }

private:
    std::vector<uint8_t> m_bits;
    int m_pitch = 0, m_width = 0, m_height = 0;
};

// "180°E", "170°W", "0°E" ... (the degree sign as byte 176); east longitude in whole
// degrees, written in a body's longitude convention (framework/bodylongitude.h).
std::string GridLongitudeText(int lonDeg, int convention);
// "0°N" at the equator, "45°S" ...; colatitude in whole degrees.
std::string GridLatitudeText(int colatDeg);

// Draws the numbers of the recorded crossings with the device context of the raster in
// the grid colour (5-6-5), each box taken in the mask (a crossing whose box is taken or
// leaves the raster gets no numbers). 1 when done (also without a device context, which
// draws nothing), 0 when the font cannot be made.
int DrawGridNumbers(CDC* dc, const RasterInfo& raster, const GridCrossings& crossings, int convention,
                    uint16_t gridColour565, LabelMask& mask);
