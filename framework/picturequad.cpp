#include "framework/picturequad.h"

#include "framework/poly.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Dither {
    uint8_t m[16][16];
    Dither()
    {
        // M(2n) = [[4 M, 4 M + 2], [4 M + 3, 4 M + 1]] from M(1) = [0].
        int size = 1;
        m[0][0] = 0;
        while (size < 16) {
            for (int r = 0; r < size; ++r)
                for (int c = 0; c < size; ++c) {
                    const int v = 4 * m[r][c];
                    m[r][c] = uint8_t(v);
                    m[r][c + size] = uint8_t(v + 2);
                    m[r + size][c] = uint8_t(v + 3);
                    m[r + size][c + size] = uint8_t(v + 1);
                }
            size *= 2;
        }
    }
};

const Dither& DitherTable()
{
    static const Dither d;
    return d;
}

struct RowSpan {
    int32_t left, right;
    int32_t ul, vl, ur, vr;
};

int Sample(const GreyPicture& p, int32_t u, int32_t v, bool bilinear)
{
    auto at = [&](int col, int row) {
        col = std::clamp(col, 0, p.width - 1);
        row = std::clamp(row, 0, p.height - 1);
        return int(p.pixels[size_t(row) * size_t(p.width) + size_t(col)]);
    };
    const int col = u >> 16, row = v >> 16;
    if (!bilinear)
        return at(col, row);
    const int32_t fu = u & 0xFFFF, fv = v & 0xFFFF;
    const int otherCol = fu > 0x7FFF ? col + 1 : col - 1, otherRow = fv > 0x7FFF ? row + 1 : row - 1;
    const int64_t wu = std::abs(fu - 0x8000), wv = std::abs(fv - 0x8000);
    const int64_t top = (at(col, row) * (0x10000 - wu) + at(otherCol, row) * wu) >> 16;
    const int64_t bottom = (at(col, otherRow) * (0x10000 - wu) + at(otherCol, otherRow) * wu) >> 16;
    return int(std::min<int64_t>(255, (top * (0x10000 - wv) + bottom * wv) >> 16));
}

}  // namespace

uint8_t DitherValue(int row, int column)
{
    return DitherTable().m[row & 15][column & 15];
}

void DrawPictureQuad(const GreyPicture& picture, const RasterInfo& raster, const POINT corners[4], const void* ramp,
                     int shift)
{
    if (!picture.pixels || picture.width < 3 || picture.height < 3 || !raster.pixels || !ramp)
        return;
    if (shift < 0 || shift > 8)
        shift = 0;
    const int bpp = BytesPerPixel(raster.format);
    if (bpp != 1 && bpp != 2)
        return;
    const int W = raster.width, H = raster.height;
    int x[3 * kMaxIntClipPoints], y[3 * kMaxIntClipPoints], u[3 * kMaxIntClipPoints], v[3 * kMaxIntClipPoints];
    const int32_t wu = (picture.width - 2) << 16, hv = (picture.height - 2) << 16;
    const int32_t tu[4] = {0xFFFF, wu, wu, 0xFFFF}, tv[4] = {0xFFFF, 0xFFFF, hv, hv};
    int n = 4;
    for (int k = 0; k < 3 * n; ++k) {
        x[k] = corners[k % 4].x;
        y[k] = corners[k % 4].y;
        u[k] = tu[k % 4];
        v[k] = tv[k % 4];
    }
    auto extent = [&](int& minX, int& maxX, int& minY, int& maxY) {
        minX = maxX = x[0];
        minY = maxY = y[0];
        for (int k = 1; k < n; ++k) {
            minX = std::min(minX, x[k]);
            maxX = std::max(maxX, x[k]);
            minY = std::min(minY, y[k]);
            maxY = std::max(maxY, y[k]);
        }
    };
    int minX, maxX, minY, maxY;
    extent(minX, maxX, minY, maxY);
    if (maxX < 1 || minX >= W - 1 || maxY <= 0 || minY >= H - 1)
        return;
    if (maxX > W - 1)
        n = ClipQuadRight(x, y, u, v, W - 1, n);
    if (n > 0 && minX < 0)
        n = ClipQuadLeft(x, y, u, v, 1, n);
    if (n < 3)
        return;
    extent(minX, maxX, minY, maxY);
    if (maxY < 1 || minY >= H - 1)
        return;
    if (minY < 0)
        n = ClipQuadTop(x, y, u, v, 1, n);
    if (n > 0 && maxY > H - 1)
        n = ClipQuadBottom(x, y, u, v, H - 1, n);
    if (n < 3)
        return;
    extent(minX, maxX, minY, maxY);
    int top = 0;
    for (int k = 1; k < n; ++k)
        if (y[k] < y[top])
            top = k;
    const int rows = maxY - minY;
    if (rows < 1)
        return;
    // Row tables as tall as the raster.
    static std::vector<RowSpan> table;
    table.assign(size_t(std::max(rows, 1)), RowSpan{0, -1, 0, 0, 0, 0});
    for (int side = 0; side < 2; ++side) {
        const int dir = side == 0 ? -1 : 1;
        int i = top, row = y[top], guard = 0;
        while (row < maxY && guard++ <= n) {
            const int j = ((i + dir) % n + n) % n;
            const int dy = y[j] - y[i];
            if (dy < 0)
                break;
            if (dy > 0) {
                int64_t fx = int64_t(x[i]) * 65536 + (side == 0 ? -0x8000 : 0x8000);
                const int64_t sx = (int64_t(x[j] - x[i]) << 16) / dy;
                int32_t fu = u[i], fv = v[i];
                const int32_t su = (u[j] - u[i]) / dy, sv = (v[j] - v[i]) / dy;
                for (int r = 0; r < dy && row + r < maxY; ++r) {
                    RowSpan& span = table[size_t(row + r - minY)];
                    if (side == 0) {
                        span.left = int32_t(fx >> 16);
                        span.ul = fu;
                        span.vl = fv;
                    } else {
                        span.right = int32_t(fx >> 16);
                        span.ur = fu;
                        span.vr = fv;
                    }
                    fx += sx;
                    fu += su;
                    fv += sv;
                }
            }
            row += dy;
            i = j;
        }
    }
    const auto* ramp8 = static_cast<const uint8_t*>(ramp);
    const auto* ramp16 = static_cast<const uint16_t*>(ramp);
    for (int r = 0; r < rows; ++r) {
        const RowSpan& span = table[size_t(r)];
        const int width = span.right - span.left;
        if (width == 0)
            continue;
        if (width < 0)
            break;
        const int py = minY + r;
        if (py < 0 || py >= H)
            continue;
        const int32_t du = (span.ur - span.ul) / width, dv = (span.vr - span.vl) / width;
        const bool bilinear = std::abs(du) < 20000 || std::abs(dv) < 20000;
        int32_t su = span.ul, sv = span.vl;
        uint8_t* line = raster.pixels + ptrdiff_t(py) * raster.pitch;
        for (int px = span.left + 1; px <= span.right; ++px, su += du, sv += dv) {
            if (px < 0 || px >= W)
                continue;
            const int h = Sample(picture, su, sv, bilinear);
            if (h < 7)
                continue;
            const int D = DitherValue(py, px);
            if (bpp == 1) {
                uint8_t& t = line[px];
                const int d = D >> (t ? 3 : 1);
                if (d > h && t)
                    continue;
                t = ramp8[std::min(h + d, 255)];
            } else {
                uint16_t t;
                std::memcpy(&t, line + 2 * px, 2);
                const int d = D >> ((7 - ((t & 0x1F) >> 2)) >> 1);
                if (d > h && t)
                    continue;
                const uint16_t out = ramp16[std::min((h + d) >> shift, 255)];
                std::memcpy(line + 2 * px, &out, 2);
            }
        }
    }
}

void DrawPictureCentred(const GreyPicture& picture, const RasterInfo& raster, int x, int y, double xScale,
                        double yScale, double angle, const void* ramp, int shift)
{
    auto half = [](double v) {
        const double f = std::floor(v);
        return int(v - f > 0.5 ? f + 1 : f);  // a fraction of exactly 0.5 rounds down
    };
    const int hx = half(picture.width / 2.0 * xScale), hy = half(picture.height / 2.0 * yScale);
    const int px[4] = {x - hx, x + hx, x + hx, x - hx}, py[4] = {y - hy, y - hy, y + hy, y + hy};
    const double s = std::sin(angle), c = std::cos(angle);
    POINT corners[4];
    for (int k = 0; k < 4; ++k) {
        corners[k].x = LONG(x + std::trunc(s * (py[k] - y) + c * (px[k] - x)));
        corners[k].y = LONG(y + std::trunc(c * (py[k] - y) + s * (x - px[k])));
    }
    DrawPictureQuad(picture, raster, corners, ramp, shift);
}
