/*
 * Turns sprite frames into lists of horizontal pixel runs and fills those runs into rasters. Build
 * draws each frame alone into a scratch raster, scans it row by row and appends what it finds to
 * one run array shared by the frames; a frame keeps its slice of that array and a bounding box.
 * Draw needs only this data, so Build has to succeed first: until then its frame index test turns
 * every call away.
 */
#include "sky/deepsky_symbols.h"
#include "framework/sprite.h"
#include <algorithm>
#include <cstring>

bool DeepSkySymbolRuns::Build(SpriteSet& set)
{
    m_runs.clear();
    m_frames.clear();
    const int count = set.FrameCount();
    if (count <= 0)
        return false;
    // The frame drawn at the middle of a raster with a margin all round.
    const int w = set.Width() + 4, h = set.Height() + 4, cx = w / 2, cy = h / 2;
    RasterBuffer scratch(w, h, PixelFormat::Rgb565);
    SetSpriteRaster(scratch.Info());
    // White packs to a nonzero value, which the scan needs: it takes zero as empty and anything
    // else as drawn.
    SetSpriteColour(255, 255, 255);
    for (int f = 0; f < count; ++f) {
        FillRaster(scratch.Info(), 0);
        set.DrawSolid(cx, cy, f);
        Frame frame;
        frame.first = uint32_t(m_runs.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w;) {
                if (scratch.Pixel(x, y) == 0) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < w && scratch.Pixel(end, y) != 0)
                    ++end;
                // A sprite 16 wide gives w = 20 and cx = 10, so solid pixels 7 to 9 become dx =
                // -3, length = 3, and the run ends at -1.
                const Run r{int16_t(y - cy), int16_t(x - cx), int16_t(end - x)};
                m_runs.push_back(r);
                // While count is still 0 the first run sets the box instead of being merged with
                // its defaults. Rows come top down, so minY is set once and maxY just follows the
                // latest run.
                frame.minX = frame.count ? std::min<int16_t>(frame.minX, r.dx) : r.dx;
                frame.maxX = frame.count ? std::max<int16_t>(frame.maxX, int16_t(r.dx + r.length - 1))
                                         : int16_t(r.dx + r.length - 1);
                frame.minY = frame.count ? frame.minY : r.dy;
                frame.maxY = r.dy;
                ++frame.count;
                x = end;
            }
        m_frames.push_back(frame);
    }
    return true;
}

namespace {

template <class Pixel>
void Fill(uint8_t* row, int from, int to, Pixel value)
{
    for (int i = from; i < to; ++i)
        std::memcpy(row + size_t(i) * sizeof(Pixel), &value, sizeof(Pixel));
}

}  // namespace

void DeepSkySymbolRuns::Draw(const RasterInfo& raster, int x, int y, int frame, uint16_t colour) const
{
    if (frame < 0 || frame >= int(m_frames.size()) || !raster.pixels)
        return;
    const bool wide = raster.format == PixelFormat::Rgb565 || raster.format == PixelFormat::Rgb555;
    if (!wide && raster.format != PixelFormat::Indexed8)
        return;
    const Frame& f = m_frames[size_t(frame)];
    if (f.count == 0)
        return;
    // As the sprite drawer clips: columns 0 .. width - 2, rows 0 .. height - 2.
    const int right = raster.width - 1, bottom = raster.height - 1;
    if (x + f.maxX < 0 || x + f.minX >= right || y + f.maxY < 0 || y + f.minY >= bottom)
        return;
    // When the whole box fits, the runs need no clipping of their own.
    const bool inside = x + f.minX >= 0 && x + f.maxX < right && y + f.minY >= 0 && y + f.maxY < bottom;
    const Run* run = m_runs.data() + f.first;
    const Run* const end = run + f.count;
    uint8_t* const pixels = raster.pixels;
    const ptrdiff_t pitch = raster.pitch;
    for (; run != end; ++run) {
        const int py = y + run->dy;
        int from = x + run->dx, to = from + run->length;
        if (!inside) {
            if (py < 0 || py >= bottom)
                continue;
            from = std::max(from, 0);
            to = std::min(to, right);
            if (from >= to)
                continue;
        }
        uint8_t* row = pixels + ptrdiff_t(py) * pitch;
        if (wide)
            Fill<uint16_t>(row, from, to, colour);
        else
            Fill<uint8_t>(row, from, to, uint8_t(colour));
    }
}
