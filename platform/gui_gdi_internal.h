// The drawing layer's shared helpers: the live object and DC lists, raster operations,
// the clip test and the helpers one part of the layer lends another.
#pragma once
#include "platform/gui_internal.h"

#include <QPainter>
#include <QRect>
#include <QRegion>

#include <functional>
#include <unordered_set>
#include <vector>

namespace nxgdi {

extern int g_screenBits;

std::unordered_set<NXGdiObject*>& liveObjects();
std::unordered_set<NXDCHandle*>& liveDCs();

template <class T> T* newObject(DWORD type)
{
    T* o = new T;
    o->type = type;
    liveObjects().insert(o);
    return o;
}

void freeObject(NXGdiObject* o);

// A device context lets go of `old` (it selected another object of its kind): one selection
// fewer; an object deleted while selected is freed with its last selection, and null is
// what the caller gets back. Returns the object to hand back.
template <class T> T* releaseSelection(T* old)
{
    if (!old)
        return nullptr;
    if (old->selected > 0)
        old->selected--;
    if (old->selected == 0 && old->orphan) {
        freeObject(old);
        return nullptr;
    }
    return old;
}

inline uint32_t formatMask(NXFmt f)
{
    switch (f) {
    case NXFmt::Mono: return 1;
    case NXFmt::Idx8: return 0xFF;
    case NXFmt::Rgb555: return 0x7FFF;
    case NXFmt::Rgb565: return 0xFFFF;
    default: return 0xFFFFFF;
    }
}

inline uint32_t rop2(int rop, uint32_t d, uint32_t p, uint32_t mask)
{
    uint32_t r;
    switch (rop) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(d | p); break;
    case R2_MASKNOTPEN: r = d & ~p; break;
    case R2_NOTCOPYPEN: r = ~p; break;
    case R2_MASKPENNOT: r = p & ~d; break;
    case R2_NOT: r = ~d; break;
    case R2_XORPEN: r = d ^ p; break;
    case R2_NOTMASKPEN: r = ~(d & p); break;
    case R2_MASKPEN: r = d & p; break;
    case R2_NOTXORPEN: r = ~(d ^ p); break;
    case R2_NOP: r = d; break;
    case R2_MERGENOTPEN: r = d | ~p; break;
    case R2_MERGEPENNOT: r = p | ~d; break;
    case R2_MERGEPEN: r = d | p; break;
    case R2_WHITE: r = 0xFFFFFFFF; break;
    default: r = p; break;
    }
    return r & mask;
}

// The visible area of a DC as rectangles, with a fast test.
struct Clip {
    std::vector<QRect> rects;   // empty when the bound is the whole clip
    QRect bound;
    explicit Clip(const QRect& r) : bound(r) {}
    explicit Clip(const QRegion& r) : bound(r.boundingRect())
    {
        if (r.rectCount() > 1)
            for (const QRect& q : r)
                rects.push_back(q);
    }
    bool single() const { return rects.empty(); }
    bool contains(int x, int y) const
    {
        if (!bound.contains(x, y))
            return false;
        if (rects.empty())
            return true;
        for (const QRect& q : rects)
            if (q.contains(x, y))
                return true;
        return false;
    }
};

inline void plot(NXSurface* s, const Clip& clip, int x, int y, uint32_t pix, int rop)
{
    if (!clip.contains(x, y))
        return;
    if (rop == R2_COPYPEN)
        s->write(x, y, pix);
    else
        s->write(x, y, rop2(rop, s->read(x, y), pix, formatMask(s->fmt)));
}

inline QRect qrect(int l, int t, int r, int b)
{
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

// Drawing objects (gui_gdiobjects.cpp).
void deselect(NXGdiObject* o);
void releaseState(NXDCState& st);
void retainState(NXDCState& st);
NXBitmapHandle* defaultBitmap();

// Bitmaps (gui_bitmaps.cpp).
NXBitmapHandle* newBitmap(int w, int h, NXFmt fmt);
std::vector<RGBQUAD> screenPalette();
bool validDimensions(long w, long h);
// A surface over caller memory laid out as a DIB (1-bit DIBs are not wrapped).
bool wrapDib(const BITMAPINFO* bmi, UINT usage, const void* bits, NXSurface& s, HDC hdc);

// Device contexts (gui_dc.cpp).
void freeDC(NXDCHandle* d);

// Primitive drawing (gui_gdi.cpp).
// Resolves a colour (RGB, PALETTEINDEX, PALETTERGB) to RGB through the DC's palette.
COLORREF resolveColour(NXDCHandle* d, COLORREF c);
uint32_t devicePixel(NXDCHandle* d, NXSurface* s, COLORREF c);
// Fills with the DC's brush through a coverage mask.
void fillWithBrush(NXDCHandle* d, const QRect& box, int rop, const std::function<void(QPainter&)>& paint);
QPoint dev(NXDCHandle* d, int x, int y);
// Fills an area with the DC's solid brush; false where the mask is needed.
bool fillSolidArea(NXDCHandle* d, const QRegion& area, int rop);

} // namespace nxgdi
