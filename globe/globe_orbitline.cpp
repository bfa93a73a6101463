// Lines of the orbit drawer: flat or depth cued, into 8-bit, 5-5-5 and 5-6-5 rasters,
// and the redraw of a traced orbit in front of a body.
#include "globe/globe_orbit.h"
#include "globe/globe_scan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// 8-bit line dither thresholds, taken in turn pixel after pixel.
constexpr int kLineDither[4] = {0, 2, 3, 1};

// Holds the style by reference, so the style must outlive it. The constructor reads through
// style.raster, which both public drawing functions test for null before they build one.
struct Writer {
    const OrbitLineStyle& s;
    int format;
    uint8_t* pixels;
    int32_t pitch;
    // The colour's levels in the raster's 16-bit form (5-5-5 for 8-bit and 5-5-5).
    int red = 0, green = 0, blue = 0;
    uint32_t flat = 0;

    explicit Writer(const OrbitLineStyle& style)
        : s(style), format(style.raster->format), pixels(style.raster->pixels), pitch(style.raster->pitch)
    {
        if (format == PixelFormat::Rgb565) {
            const uint16_t v = Rgb565FromColour(s.colour);
            red = v >> 11, green = (v >> 5) & 63, blue = v & 31;
        } else {
            const uint16_t v = Rgb555FromColour(s.colour);
            red = v >> 10, green = (v >> 5) & 31, blue = v & 31;
        }
        flat = ColourToPixel(format, s.colour);
    }
    // Must hold before any Put. Only shaded 8-bit drawing looks colours up, so a flat 8-bit line
    // passes without the palette tables.
    bool Usable() const
    {
        return pixels && (format == PixelFormat::Rgb565 || format == PixelFormat::Rgb555 ||
                          (format == PixelFormat::Indexed8 && (!s.shaded || (s.palette && s.paletteIndex))));
    }
    bool Inside(int x, int y) const { return x >= s.clip[0] && x <= s.clip[2] && y >= s.clip[1] && y <= s.clip[3]; }
    // Writes without a bounds test, so the caller has to settle clipping first.
    void Put(int x, int y, double f)
    {
        uint8_t* row = pixels + ptrdiff_t(y) * pitch;
        if (!s.shaded) {
            if (format == PixelFormat::Indexed8)
                row[x] = uint8_t(flat);
            else
                reinterpret_cast<uint16_t*>(row)[x] = uint16_t(flat);
            return;
        }
        if (format == PixelFormat::Indexed8) {
            // Levels in quarters: the upper bits are the whole level, the low two the fraction to
            // dither. Red 31 at f = 0.5 gives 62, level 15 and fraction 2, which exceeds
            // thresholds 0 and 1 but not 2 and 3, so half the pixels step up and the average is
            // 15.5.
            const int c[3] = {int(4.0 * f * red), int(4.0 * f * green), int(4.0 * f * blue)};
            // The whole levels as 5-5-5 widened to 5-6-5 for the nearest-index table.
            const int v565 = ((c[0] >> 2) << 11) | ((c[1] >> 2) << 6) | (c[2] >> 2);
            const uint8_t n = s.paletteIndex[v565];
            // The counter lives with the caller, so the pattern runs on from one segment to the
            // next. Without one, each pixel uses threshold 0 and any fraction steps up.
            int counter = s.ditherCounter ? *s.ditherCounter : 0;
            const int t = kLineDither[counter & 3];
            // The bits form the channel mask by which the neighbours table is indexed: 4 red, 2
            // green, 1 blue.
            const int k = ((c[0] & 3) > t ? 4 : 0) | ((c[1] & 3) > t ? 2 : 0) | ((c[2] & 3) > t ? 1 : 0);
            row[x] = s.palette->neighbours[n * 8 + k];
            if (s.ditherCounter)
                *s.ditherCounter = (counter + 1) & 3;
            return;
        }
        const int r = int(f * red + 0.5), g = int(f * green + 0.5), b = int(f * blue + 0.5);
        reinterpret_cast<uint16_t*>(row)[x] =
            uint16_t((format == PixelFormat::Rgb565 ? r << 11 : r << 10) | (g << 5) | b);
    }
};

}  // namespace

double OrbitIntensity(const OrbitLineStyle& s, double distance)
{
    // Brightness falls linearly with distance, down to a quarter. With farthest 10, width 8 and
    // offset 0, distance 2 gives 1, distance 6 gives 0.625 and distance 10 gives 0.25. A width of
    // zero or less, or a result that is not finite, means full brightness.
    const double q = s.width > 0.0 ? (s.farthest - distance) / s.width + s.offset : 1.0;
    const double f = 0.25 + 0.75 * q;
    return std::isfinite(f) ? std::clamp(f, 0.25, 1.0) : 1.0;
}

namespace {

// The pixels of a line from (x0, y0) to (x1, y1), both ends included: plot(x, y, i)
// with i counting the steps along the major axis.
template <class Plot>
inline void Walk(int x0, int y0, int x1, int y1, Plot plot)
{
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    const int steps = std::max(dx, dy);
    // err is kept doubled to stay in integers. A tie keeps the old row or column: (0,0) to (4,2)
    // plots (0,0), (1,0), (2,1), (3,1), (4,2).
    int x = x0, y = y0, err = 0;
    for (int i = 0; i <= steps; ++i) {
        plot(x, y, i);
        if (dx >= dy) {
            x += sx;
            err += 2 * dy;
            if (err > dx) {
                y += sy;
                err -= 2 * dx;
            }
        } else {
            y += sy;
            err += 2 * dx;
            if (err > dy) {
                x += sx;
                err -= 2 * dy;
            }
        }
    }
}

void Segment(Writer& w, const OrbitLineStyle& s, int x0, int y0, int x1, int y1, double d0, double d1)
{
    double f0 = s.shaded ? OrbitIntensity(s, d0) : 1.0, f1 = s.shaded ? OrbitIntensity(s, d1) : 1.0;
    // From the end lower on the screen (the smaller row counted from the bottom).
    if (y1 > y0) {
        // Walk resolves ties by direction, so a fixed starting end makes a segment cover the same
        // pixels whichever way it is given. The intensities must change places with their ends.
        std::swap(x0, x1);
        std::swap(y0, y1);
        std::swap(f0, f1);
    }
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    // A segment of a single pixel has no steps to divide by and takes f0.
    const double df = steps ? (f1 - f0) / steps : 0.0;
    // The walk never leaves the rectangle spanned by its ends, so two ends inside the clip spare
    // the test per pixel. Otherwise pixels are tested one by one, which keeps the line's slope and
    // shading unchanged at the clip edge.
    const bool whole = w.Inside(x0, y0) && w.Inside(x1, y1);
    if (s.shaded && w.format != PixelFormat::Indexed8) {
        // 16-bit shading in 16.16 fixed point: level x f + 0.5, truncated.
        const int32_t F0 = int32_t(std::lround(f0 * 65536.0)), dF = int32_t(std::lround(df * 65536.0));
        const int shift = w.format == PixelFormat::Rgb565 ? 11 : 10;
        const int red = w.red, green = w.green, blue = w.blue;
        uint8_t* const pixels = w.pixels;
        const int32_t pitch = w.pitch;
        Walk(x0, y0, x1, y1, [&](int x, int y, int i) {
            if (!whole && !w.Inside(x, y))
                return;
            const int32_t f = F0 + dF * i;
            // For example, level 31 at a quarter (f = 16384) is 7.75 and becomes 8.
            const int r = (red * f + 32768) >> 16, g = (green * f + 32768) >> 16, b = (blue * f + 32768) >> 16;
            reinterpret_cast<uint16_t*>(pixels + ptrdiff_t(y) * pitch)[x] = uint16_t((r << shift) | (g << 5) | b);
        });
        return;
    }
    // Left for this path are flat lines and shaded 8-bit ones. Clipped pixels do not advance the
    // dither counter.
    Walk(x0, y0, x1, y1, [&](int x, int y, int i) {
        if (whole || w.Inside(x, y))
            w.Put(x, y, f0 + df * i);
    });
}

}  // namespace

void DrawOrbitSegment(const OrbitLineStyle& s, int x0, int y0, int x1, int y1, double d0, double d1)
{
    if (!s.raster)
        return;
    Writer w(s);
    if (w.Usable())
        Segment(w, s, x0, y0, x1, y1, d0, d1);
}

void DrawOrbitPolyline(const OrbitLineStyle& s, int n, const int32_t* x, const int32_t* y, const double* d)
{
    if (!s.raster || n < 2)
        return;
    Writer w(s);
    if (!w.Usable())
        return;
    // One Writer serves the whole line, so the colour is converted once. Without distances, both
    // ends count as distance 0.
    for (int k = 0; k + 1 < n; ++k)
        Segment(w, s, x[k], y[k], x[k + 1], y[k + 1], d ? d[k] : 0.0, d ? d[k + 1] : 0.0);
}

bool OrbitTraceMeets(const OrbitTrace& t, const int box[4])
{
    // Box edges are inclusive: boxes that share just an edge row or column meet.
    return t.valid && t.box[0] <= box[2] && t.box[2] >= box[0] && t.box[1] <= box[3] && t.box[3] >= box[1];
}

int RedrawOrbitTrace(const OrbitTrace& trace, const OrbitLineStyle& style, double limit)
{
    if (!trace.valid || trace.points.size() < 2)
        return 0;
    const int L = style.clip[0], T = style.clip[1], R = style.clip[2], B = style.clip[3];
    if (L > R || T > B)
        return 0;
    int drawn = 0;
    const size_t n = trace.points.size();
    // Each block of 16 points has one box. A block also owns the segment to the next block's first
    // point, so skipping it is right only if its box covers that point too.
    for (size_t block = 0; block * 16 < n; ++block) {
        const int32_t* box = &trace.boxes[block * 4];
        if (box[2] < L || box[0] > R || box[3] < T || box[1] > B)
            continue;
        // With 40 points the blocks start segments 0 to 15, 16 to 31 and 32 to 38; the last point
        // starts none.
        const size_t end = std::min(n - 1, block * 16 + 16);
        for (size_t k = block * 16; k < end; ++k) {
            const OrbitTracePoint& a = trace.points[k];
            // The flag on a point concerns the segment to its successor; unset, it leaves a gap.
            if (!a.joined)
                continue;
            const OrbitTracePoint& b = trace.points[k + 1];
            if (std::max(a.x, b.x) < L || std::min(a.x, b.x) > R || std::max(a.y, b.y) < T ||
                std::min(a.y, b.y) > B)
                continue;
            // A point exactly at the limit counts as beyond it, and a segment with both ends
            // beyond is not drawn.
            const bool an = a.distance < limit, bn = b.distance < limit;
            if (an && bn) {
                DrawOrbitSegment(style, a.x, a.y, b.x, b.y, a.distance, b.distance);
                ++drawn;
            } else if (an != bn) {
                // The segment reaches the limit: the near part up to where it does.
                const OrbitTracePoint& p = an ? a : b;
                const OrbitTracePoint& q = an ? b : a;
                // Here p is nearer than the limit and q is not, so the divisor is positive and t
                // lies above 0 and at most 1. Distances 100 and 300 with limit 150 give t = 0.25,
                // so x from 10 to 30 is cut at 15.
                const double t = (limit - p.distance) / (q.distance - p.distance);
                const int ex = int(std::lround(p.x + t * (q.x - p.x)));
                const int ey = int(std::lround(p.y + t * (q.y - p.y)));
                // The cut end is shaded for the limit itself, not for the distance of the hidden
                // point.
                DrawOrbitSegment(style, p.x, p.y, ex, ey, p.distance, limit);
                ++drawn;
            }
        }
    }
    return drawn;
}
