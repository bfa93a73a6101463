// Raster primitives shared by every software drawer of the sky: pixel formats,
// the locked-raster record, colour conversion and fills over plain memory.
#pragma once
#include "platform/wintypes.h"
#include <cstdint>
#include <vector>

// Pixel formats of a raster. The same numbers serve as bits of an
// allowed-format mask (the sky views allow 7: 8-bit, 5-5-5 and 5-6-5).
struct PixelFormat {
    enum : int {
        None = 0,      // display or bitmap format not recognised
        Indexed8 = 1,  // 8-bit index into the 256-entry palette
        Rgb555 = 2,    // 16 bits: red 10-14, green 5-9, blue 0-4
        Rgb565 = 4,    // 16 bits: red 11-15, green 5-10, blue 0-4
        Rgb24 = 8,     // 3 bytes: blue, green, red
        Rgb32 = 32,    // 4 bytes: blue, green, red, unused
    };
};

// What a locked surface hands to the rasterisers. Row 0 is always the top row:
// pixels + y * pitch addresses row y (pitch is negative for a bottom-up bitmap).
struct RasterInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;                 // signed byte step to the row below on screen
    int32_t format = PixelFormat::None;
    uint8_t* colourTable = nullptr;    // 256 RGBQUAD entries (blue, green, red, 0)
    uint8_t* pixels = nullptr;         // pixel at the lock origin
    int32_t reserved = 0;
    COLORREF clearColour = 0;          // colour of the last Clear
    int32_t printScaleX = 1;           // 1 on screen surfaces; the chart's print scale
    int32_t printScaleY = 1;
};

// Bytes of one pixel of a format (0 for an unknown format).
int BytesPerPixel(int format);

// 5-6-5 and 5-5-5 values of a COLORREF (0x00BBGGRR).
inline uint16_t Rgb565FromColour(COLORREF c)
{
    unsigned r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return uint16_t(((r << 8) & 0xF800) | ((g << 3) & 0x07E0) | ((b >> 3) & 0x1F));
}
inline uint16_t Rgb555FromColour(COLORREF c)
{
    unsigned r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return uint16_t(((r << 7) & 0x7C00) | ((g << 2) & 0x03E0) | ((b >> 3) & 0x1F));
}

// The 64K table that maps a 5-6-5 colour to the nearest index of the drawing
// palette. The palette-table builder hands it over once it is filled; without a
// table every colour maps to index 0.
void SetRasterPaletteTable(const uint8_t* table65536);
const uint8_t* GetRasterPaletteTable();
inline uint8_t RasterPaletteIndex(uint16_t rgb565)
{
    const uint8_t* t = GetRasterPaletteTable();
    return t ? t[rgb565] : 0;
}

// Pixel value of a colour in a format: palette index for 8-bit, 5-5-5 or 5-6-5
// values; 24- and 32-bit formats keep the COLORREF as it is.
uint32_t ColourToPixel(int format, COLORREF colour);

// 1 when the pixel at byte offset `offset` of `row` is not `value` (a value of
// ColourToPixel; 24- and 32-bit pixels are read back as a COLORREF).
int PixelDiffers(const uint8_t* row, int offset, int format, uint32_t value);

// Fills every row of the raster over |pitch| bytes (row padding included)
// with the colour; the raster's pixels must point at row 0, column 0.
void FillRaster(const RasterInfo& info, COLORREF colour);

// A raster over plain memory, top-down or bottom-up, with rows padded to 4
// bytes as a bitmap's are. Used where no window surface is wanted (tests,
// benchmarks, tools).
class RasterBuffer {
public:
    RasterBuffer(int width, int height, int format, bool bottomUp = true);
    RasterInfo Info() const { return m_info; }
    uint8_t* Row(int y) const { return m_info.pixels + y * m_info.pitch; }
    uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t value);
    int RowBytes() const { return m_rowBytes; }
    const std::vector<uint8_t>& Memory() const { return m_memory; }
    std::vector<uint8_t>& Memory() { return m_memory; }

private:
    std::vector<uint8_t> m_memory;
    RasterInfo m_info;
    int m_rowBytes = 0;
};
