// Drawing layer: the pixel surfaces every drawing operation works on.
#include "platform/gui_gdi_internal.h"
#include "platform/winkernel.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

using namespace nxgdi;

namespace nxgdi {
int g_screenBits = 32;

std::unordered_set<NXGdiObject*>& liveObjects()
{
    static std::unordered_set<NXGdiObject*> s;
    return s;
}
std::unordered_set<NXDCHandle*>& liveDCs()
{
    static std::unordered_set<NXDCHandle*> s;
    return s;
}

void freeObject(NXGdiObject* o)
{
    liveObjects().erase(o);
    delete o;
}
} // namespace nxgdi

// ============================================================================
// Surfaces
// ============================================================================
int NXSurface::bitsPerPixel() const
{
    switch (fmt) {
    case NXFmt::Mono: return 1;
    case NXFmt::Idx8: return 8;
    case NXFmt::Rgb555: case NXFmt::Rgb565: return 16;
    case NXFmt::Bgr24: return 24;
    default: return 32;
    }
}

uint32_t NXSurface::read(int x, int y) const
{
    const uint8_t* r = row(y);
    switch (fmt) {
    case NXFmt::Mono:
    case NXFmt::Idx8: return r[x];
    case NXFmt::Rgb555:
    case NXFmt::Rgb565: {
        uint16_t v;
        std::memcpy(&v, r + 2 * x, 2);
        return v;
    }
    case NXFmt::Bgr24: {
        const uint8_t* p = r + 3 * x;
        return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16);
    }
    default: {
        uint32_t v;
        std::memcpy(&v, r + 4 * x, 4);
        return v & 0xFFFFFF;
    }
    }
}

void NXSurface::write(int x, int y, uint32_t v) const
{
    uint8_t* r = row(y);
    switch (fmt) {
    case NXFmt::Mono: r[x] = (uint8_t)(v & 1); break;
    case NXFmt::Idx8: r[x] = (uint8_t)v; break;
    case NXFmt::Rgb555:
    case NXFmt::Rgb565: {
        uint16_t s = (uint16_t)v;
        std::memcpy(r + 2 * x, &s, 2);
        break;
    }
    case NXFmt::Bgr24: {
        uint8_t* p = r + 3 * x;
        p[0] = (uint8_t)v;
        p[1] = (uint8_t)(v >> 8);
        p[2] = (uint8_t)(v >> 16);
        break;
    }
    default: {
        uint32_t o;
        std::memcpy(&o, r + 4 * x, 4);
        uint32_t s = (v & 0xFFFFFF) | (o & 0xFF000000);
        std::memcpy(r + 4 * x, &s, 4);
        break;
    }
    }
}

COLORREF NXSurface::toColour(uint32_t v) const
{
    switch (fmt) {
    case NXFmt::Mono:
    case NXFmt::Idx8: {
        if (v >= colours.size())
            return 0;
        const RGBQUAD& q = colours[v];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    case NXFmt::Rgb555: return RGB(((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3);
    case NXFmt::Rgb565: return RGB(((v >> 11) & 31) << 3, ((v >> 5) & 63) << 2, (v & 31) << 3);
    default: return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
    }
}

int NXSurface::nearestIndex(COLORREF c) const
{
    int best = 0;
    long bestD = 0x7FFFFFFF;
    for (size_t i = 0; i < colours.size(); ++i) {
        long dr = (long)colours[i].rgbRed - GetRValue(c);
        long dg = (long)colours[i].rgbGreen - GetGValue(c);
        long db = (long)colours[i].rgbBlue - GetBValue(c);
        long d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = (int)i;
            if (d == 0)
                break;
        }
    }
    return best;
}

uint32_t NXSurface::fromColour(COLORREF c) const
{
    if ((c >> 24) == 1 && (fmt == NXFmt::Idx8 || fmt == NXFmt::Mono))
        return std::min<uint32_t>(c & 0xFFFF, (uint32_t)colours.size() - 1) & formatMask(fmt);
    uint32_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    switch (fmt) {
    case NXFmt::Mono:
    case NXFmt::Idx8: return (uint32_t)nearestIndex(c);
    case NXFmt::Rgb555: return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case NXFmt::Rgb565: return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    default: return (r << 16) | (g << 8) | b;
    }
}
