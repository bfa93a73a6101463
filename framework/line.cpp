// Run-sliced Bresenham lines into the current raster.
#include "framework/line.h"
#include <cassert>
#include <cmath>
#include <cstring>

namespace {
RasterInfo s_raster;
bool s_haveRaster = false;
bool s_wide = false;
bool s_drawable = false;
// Row distance in pixels, not bytes, so it can be added directly to a typed pixel pointer.
ptrdiff_t s_pitchPixels = 0;
uint8_t s_colour8 = 0;
uint16_t s_colour16 = 0;

// Writes a run of n pixels from p, stepping `step` pixels each, and returns
// the pixel after the run.
template <typename Pixel>
inline Pixel* Run(Pixel* p, int n, ptrdiff_t step, Pixel colour)
{
    for (int i = 0; i < n; ++i) {
        *p = colour;
        p += step;
    }
    return p;
}

// Expects y1 <= y2, which DrawRasterLine arranges, so only the x direction can be negative. The
// horizontal and vertical cases must return early, because the general case divides by the smaller
// distance.
template <typename Pixel>
void Draw(int x1, int y1, int x2, int y2, Pixel colour)
{
    Pixel* p = reinterpret_cast<Pixel*>(s_raster.pixels) + ptrdiff_t(y1) * s_pitchPixels + x1;
    const ptrdiff_t down = s_pitchPixels;
    int dx = x2 - x1;
    ptrdiff_t xstep = 1;
    if (dx < 0) {
        xstep = -1;
        dx = -dx;
    }
    const int dy = y2 - y1;
    if (dx == 0) {
        Run(p, dy + 1, down, colour);
        return;
    }
    if (dy == 0) {
        Run(p, dx + 1, xstep, colour);
        return;
    }
    if (dx == dy) {
        Run(p, dx + 1, down + xstep, colour);
        return;
    }
    const bool xMajor = dx > dy;
    const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    // The line becomes minor + 1 runs. For dx = 10, dy = 3: whole is 3, adjUp 2, adjDown 6, and
    // the runs are 2, 3, 4 and 2, which makes the 11 pixels needed.
    const int whole = major / minor;
    const int adjUp = (major % minor) * 2;
    const int adjDown = minor * 2;
    int error = (major % minor) - minor * 2;
    int initial = whole / 2 + 1;
    const int final = initial;
    // When whole is even and nothing remains, two equal end runs would be one pixel too long: dx =
    // 4, dy = 1 needs 2 + 3, not 3 + 3.
    if (adjUp == 0 && (whole & 1) == 0)
        --initial;
    if (whole & 1)
        error += minor;
    // A run goes along the major axis; after it one step along the minor axis.
    const ptrdiff_t along = xMajor ? xstep : down;
    const ptrdiff_t across = xMajor ? down : xstep;
    p = Run(p, initial, along, colour) + across;
    for (int i = 0; i < minor - 1; ++i) {
        int n = whole;
        // The error gathers the remainder of the division; when it turns positive, this run takes
        // one extra pixel.
        if ((error += adjUp) > 0) {
            ++n;
            error -= adjDown;
        }
        p = Run(p, n, along, colour) + across;
    }
    Run(p, final, along, colour);
}

// Cohen-Sutherland outcode against [0, w - 1] x [0, h - 1].
inline int Outcode(double x, double y, int w, int h)
{
    // Bits: 1 left, 2 right, 4 above, 8 below; 0 means inside.
    return (x < 0 ? 1 : 0) | (x > w - 1 ? 2 : 0) | (y < 0 ? 4 : 0) | (y > h - 1 ? 8 : 0);
}
}  // namespace

// The stored colour is not converted again, so SetLineColour must be called after a change of
// format.
void SetLineRaster(RasterInfo info)
{
    s_raster = info;
    s_haveRaster = info.pixels != nullptr;
    if (info.format == PixelFormat::Indexed8) {
        s_wide = false;
        s_pitchPixels = info.pitch;
    } else if (info.format == PixelFormat::Rgb555 || info.format == PixelFormat::Rgb565) {
        s_wide = true;
        s_pitchPixels = info.pitch / 2;
    }
    // An unsupported format leaves the pixel width and pitch of the previous raster in place; this
    // flag keeps them from being used.
    s_drawable = s_haveRaster && (info.format == PixelFormat::Indexed8 || info.format == PixelFormat::Rgb555 ||
                                  info.format == PixelFormat::Rgb565);
}

void SetLineColour(int red, int green, int blue)
{
    if (!s_haveRaster)
        return;
    const unsigned r = unsigned(red) & 0xFF, g = unsigned(green) & 0xFF, b = unsigned(blue) & 0xFF;
    // Built for every format, because the palette lookup for 8-bit rasters takes a 5-6-5 value as
    // its key.
    const uint16_t v565 = uint16_t(((r >> 3) << 11) | (((g >> 2) << 5) & 0x7FF) | ((b >> 3) & 0x1F));
    switch (s_raster.format) {
    case PixelFormat::Indexed8: s_colour8 = RasterPaletteIndex(v565); break;
    case PixelFormat::Rgb555:
        s_colour16 = uint16_t((((r >> 3) << 10) & 0x7FFF) | (((g >> 3) << 5) & 0x3FF) | ((b >> 3) & 0x1F));
        break;
    case PixelFormat::Rgb565: s_colour16 = v565; break;
    default: break;
    }
}

void DrawRasterLine(int x1, int y1, int x2, int y2)
{
    assert(!s_drawable || (x1 >= 0 && x1 < s_raster.width && x2 >= 0 && x2 < s_raster.width && y1 >= 0 &&
                           y1 < s_raster.height && y2 >= 0 && y2 < s_raster.height));
    if (!s_drawable)
        return;
    // Drawing always runs down the raster, so a line covers the same pixels whichever end is given
    // first.
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (s_wide)
        Draw<uint16_t>(x1, y1, x2, y2, s_colour16);
    else
        Draw<uint8_t>(x1, y1, x2, y2, s_colour8);
}

void DrawClippedRasterLine(int x1, int y1, int x2, int y2)
{
    if (!s_drawable)
        return;
    const int w = s_raster.width, h = s_raster.height;
    double ax = x1, ay = y1, bx = x2, by = y2;
    int ca = Outcode(ax, ay, w, h), cb = Outcode(bx, by, w, h);
    while (ca | cb) {
        // Both ends lie beyond the same edge, so nothing is visible. This also keeps the divisors
        // below from being zero: a line parallel to the edge being cut would have both ends
        // outside it.
        if (ca & cb)
            return;
        // Each pass moves one outside end onto an edge. In a 100 x 100 raster, (-50, 0) to (50,
        // 100) becomes (0, 50) to (49, 99).
        int c = ca ? ca : cb;
        double x, y;
        if (c & 8) {
            x = ax + (bx - ax) * (h - 1 - ay) / (by - ay);
            y = h - 1;
        } else if (c & 4) {
            x = ax + (bx - ax) * (0 - ay) / (by - ay);
            y = 0;
        } else if (c & 2) {
            y = ay + (by - ay) * (w - 1 - ax) / (bx - ax);
            x = w - 1;
        } else {
            y = ay + (by - ay) * (0 - ax) / (bx - ax);
            x = 0;
        }
        if (c == ca) {
            ax = x;
            ay = y;
            ca = Outcode(ax, ay, w, h);
        } else {
            bx = x;
            by = y;
            cb = Outcode(bx, by, w, h);
        }
    }
    // Clipped ends lie between 0 and the last whole column or row, so rounding cannot push them
    // outside.
    DrawRasterLine(int(std::lround(ax)), int(std::lround(ay)), int(std::lround(bx)), int(std::lround(by)));
}
