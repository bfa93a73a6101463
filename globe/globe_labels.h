// Labels on a globe: one bit per raster pixel says which pixels a label or an icon has
// taken, so no two labels overlap; the grid numbers ("30°W" above "15°N") at the
// crossings the grid drawing recorded.
#pragma once
#include "framework/raster.h"
#include "globe/globe_grid.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <string>
#include <unordered_map>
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

// Label text as the device context draws it. A line is drawn once through the context
// into a scratch bitmap and kept as the pixels it sets around its reference point; when the context draws into the raster's own pixels (a memory DC over the same
// DIB section, unclipped and unmapped, 5-6-5 or 5-5-5) those runs are copied straight into
// the raster, which gives the very pixels TextOut would. Any other context draws through
// TextOut with the font it has selected, which must be the cache's.
class LabelTextCache {
public:
    LabelTextCache() = default;
    LabelTextCache(const LabelTextCache&) = delete;
    LabelTextCache& operator=(const LabelTextCache&) = delete;
    ~LabelTextCache();

    // The font of the lines: Arial of the height (CreateFont's, in device pixels) and
    // pitch; lines of another font are forgotten.
    void SetFont(int height, uint8_t pitch);
    // The font itself (made at the first call; null when it cannot be made): the context
    // must have it selected while lines are drawn.
    HFONT Font();
    // Binds the frame's context and raster; true when lines are copied into the raster.
    // Without `direct` every line goes through TextOut.
    bool Begin(CDC* dc, const RasterInfo& raster, bool direct = true);
    // Draws the line with its reference point at device (x, y), aligned by `align`
    // (TA_LEFT with TA_TOP or TA_BOTTOM), in the colour; the context's alignment and text
    // colour may be left changed.
    void Draw(int x, int y, unsigned align, const std::string& text, uint32_t colour);

    // The line's size as the bound context measures it (kept with the lines); false when
    // it cannot be measured.
    bool Measure(const std::string& text, int& cx, int& cy);

    // Whether text drawn through the context lands one to one in the raster's pixels.
    static bool SharesPixels(CDC* dc, const RasterInfo& raster);
    // The lines kept (both alignments).
    size_t Lines() const { return m_lines[0].size() + m_lines[1].size(); }

private:
    // The box of the pixels a line sets, from its reference point, and a byte a pixel
    // (0xFF set, 0 not), rows top first.
    struct Line {
        int16_t left = 0, top = 0, width = 0, height = 0;
        std::vector<uint8_t> mask;
    };
    const Line* Capture(int bottom, const std::string& text);
    void Forget();

    std::unordered_map<std::string, Line> m_lines[2];  // top, bottom aligned
    std::unordered_map<std::string, uint32_t> m_extents;  // width << 16 | height
    int m_height = 0;
    uint8_t m_pitch = 0;
    HFONT m_font = nullptr;
    CDC* m_dc = nullptr;
    RasterInfo m_raster;
    bool m_direct = false;
    // The scratch bitmap lines are captured in: 32 bits a pixel, top row first.
    HDC m_scratchDc = nullptr;
    HBITMAP m_scratchBitmap = nullptr;
    HGDIOBJ m_scratchOld = nullptr, m_scratchOldFont = nullptr;
    uint32_t* m_scratchBits = nullptr;
    int m_scratchW = 0, m_scratchH = 0;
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
// The lines go through the cache when there is one (the renderer keeps one a frame to
// the next).
int DrawGridNumbers(CDC* dc, const RasterInfo& raster, const GridCrossings& crossings, int convention,
                    uint16_t gridColour565, LabelMask& mask, LabelTextCache* text = nullptr);
