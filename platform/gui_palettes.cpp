// Drawing layer: logical palettes and their realisation.
#include "platform/gui_gdi_internal.h"
#include "platform/winkernel.h"

using namespace nxgdi;

// ============================================================================
// Palettes
// ============================================================================
HPALETTE CreatePalette(const LOGPALETTE* lp)
{
    if (!lp || lp->palNumEntries == 0 || lp->palNumEntries > 1024)
        return nullptr;
    auto* p = newObject<NXPaletteHandle>(OBJ_PAL);
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return p;
}

HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL)
{
    NXDCHandle* d = NXDc(hdc);
    auto* p = NXGdiAs<NXPaletteHandle>(pal, OBJ_PAL);
    if (!d || !p || p->orphan)
        return nullptr;
    NXPaletteHandle* old = d->st.palette;
    p->selected++;
    d->st.palette = p;
    return releaseSelection(old);
}

UINT RealizePalette(HDC hdc)
{
    NXDCHandle* d = NXDc(hdc);
    return (d && d->st.palette) ? (UINT)d->st.palette->entries.size() : 0;
}

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out)
{
    auto* p = NXGdiAs<NXPaletteHandle>(pal, OBJ_PAL);
    if (!p)
        return 0;
    if (!out)
        return (UINT)p->entries.size();
    UINT n = 0;
    for (; n < count && start + n < p->entries.size(); ++n)
        out[n] = p->entries[start + n];
    return n;
}

UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in)
{
    auto* p = NXGdiAs<NXPaletteHandle>(pal, OBJ_PAL);
    if (!p || !in || p->stock)
        return 0;
    UINT n = 0;
    for (; n < count && start + n < p->entries.size(); ++n)
        p->entries[start + n] = in[n];
    return n;
}

BOOL AnimatePalette(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in)
{
    return SetPaletteEntries(pal, start, count, in) > 0;
}

UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF c)
{
    auto* p = NXGdiAs<NXPaletteHandle>(pal, OBJ_PAL);
    if (!p || p->entries.empty())
        return CLR_INVALID;
    UINT best = 0;
    long bestD = 0x7FFFFFFF;
    for (size_t i = 0; i < p->entries.size(); ++i) {
        long dr = (long)p->entries[i].peRed - GetRValue(c);
        long dg = (long)p->entries[i].peGreen - GetGValue(c);
        long db = (long)p->entries[i].peBlue - GetBValue(c);
        long d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = (UINT)i;
        }
    }
    return best;
}

UINT GetSystemPaletteEntries(HDC, UINT start, UINT count, PALETTEENTRY* out)
{
    auto* p = static_cast<NXPaletteHandle*>(NXGdi(GetStockObject(DEFAULT_PALETTE)));
    if (g_screenBits > 8)
        return 0;
    std::vector<PALETTEENTRY> sys(256, PALETTEENTRY{0, 0, 0, 0});
    for (size_t i = 0; i < 10; ++i) {
        sys[i] = p->entries[i];
        sys[246 + i] = p->entries[10 + i];
    }
    if (!out)
        return 256;
    UINT n = 0;
    for (; n < count && start + n < 256; ++n)
        out[n] = sys[start + n];
    return n;
}

void NXFreeDCForTest(HDC h)
{
    if (NXDCHandle* d = NXDc(h))
        freeDC(d);
}
