/*
 * Writes discs and small blocks into a raster held in memory. The fills turn a colour into the
 * raster's pixel value once, then hand each pixel to StoreRasterPixel, which does the bounds check
 * and the byte order. Disc rows count upwards and raster rows downwards, so the disc fill flips
 * them just before storing.
 */
#include "globe/globe_disc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void StoreRasterPixel(const RasterInfo& raster, int col, int row, uint32_t value)
{
    if (!raster.pixels || col < 0 || row < 0 || col >= raster.width || row >= raster.height)
        return;
    const int bpp = BytesPerPixel(raster.format);
    uint8_t* p = raster.pixels + ptrdiff_t(row) * raster.pitch + ptrdiff_t(col) * bpp;
    switch (bpp) {
    case 1: *p = uint8_t(value); break;
    case 2: { const uint16_t v = uint16_t(value); std::memcpy(p, &v, 2); break; }
    case 3: p[0] = uint8_t(value >> 16); p[1] = uint8_t(value >> 8); p[2] = uint8_t(value); break;
    // The low and high bytes change places: 0x00112233 is stored as 0x00332211.
    case 4: { const uint32_t v = ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
              std::memcpy(p, &v, 4); break; }
    default: break;
    }
}

void FillClippedDisc(const RasterInfo& raster, double cx, double cy, double r, COLORREF colour)
{
    const int W = raster.width, H = raster.height;
    if (!raster.pixels || W <= 0 || H <= 0 || !(r > 0.0) || !std::isfinite(cx) || !std::isfinite(cy) ||
        !std::isfinite(r) || BytesPerPixel(raster.format) == 0)
        return;
    const uint32_t value = ColourToPixel(raster.format, colour);
    if (r < 1.0) {
        const double col = std::floor(cx + 0.5), row = std::floor((H - 1 - cy) + 0.5);
        if (col >= 0 && row >= 0 && col < W && row < H)
            StoreRasterPixel(raster, int(col), int(row), value);
        return;
    }
    if (cx + r < 0 || cx - r > W - 1 || cy + r < 0 || cy - r > H - 1)
        return;
    const int y0 = int(std::max(0.0, std::ceil(cy - r)));
    const int y1 = int(std::min(double(H - 1), std::floor(cy + r)));
    const double r2 = r * r;
    for (int y = y0; y <= y1; ++y) {
        const double dy = y - cy;
        const double s2 = r2 - dy * dy;
        if (s2 < 0.0)
            continue;
        // Half the disc's width on this row; ceil and floor then keep the pixel centres inside it:
        // cx 10 and s 2.4 give columns 8 to 12.
        const double s = std::sqrt(s2);
        const int x0 = int(std::max(0.0, std::ceil(cx - s)));
        const int x1 = int(std::min(double(W - 1), std::floor(cx + s)));
        const int row = H - 1 - y;
        for (int x = x0; x <= x1; ++x)
            StoreRasterPixel(raster, x, row, value);
    }
}

void FillScreenDisc(const RasterInfo& raster, double x, double y, double r, COLORREF colour)
{
    // A centre at (0.5, 0.5), the middle of the top-left pixel, becomes cx 0 and cy height - 1,
    // which the fill flips back to row 0.
    FillClippedDisc(raster, x - 0.5, (raster.height - 1) - (y - 0.5), r, colour);
}

void DrawBodyDot(const RasterInfo& raster, int x, int y, int width, int height, uint16_t colour565)
{
    uint32_t value;
    switch (raster.format) {
    case PixelFormat::Indexed8: value = RasterPaletteIndex(colour565); break;
    case PixelFormat::Rgb555: value = uint32_t(((colour565 >> 1) & 0x7FE0) | (colour565 & 0x1F)); break;
    case PixelFormat::Rgb565: value = colour565; break;
    default: return;
    }
    // With an even size the extra pixel falls before the middle: width 4 at x 10 covers columns 8
    // to 11.
    for (int row = y - height / 2; row < y - height / 2 + height; ++row)
        for (int col = x - width / 2; col < x - width / 2 + width; ++col)
            StoreRasterPixel(raster, col, row, value);
}
