// Drawing layer: the drawing objects (pens, brushes, fonts) and their selection.
#include "platform/gui_gdi_internal.h"
#include "platform/winkernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

using namespace nxgdi;

// ============================================================================
// Objects
// ============================================================================
NXGdiObject::~NXGdiObject() = default;

NXGdiObject* NXGdi(HGDIOBJ h)
{
    if (!h)
        return nullptr;
    auto* o = static_cast<NXGdiObject*>(h);
    return liveObjects().count(o) ? o : nullptr;
}

namespace nxgdi {
void deselect(NXGdiObject* o)
{
    if (!o)
        return;
    if (o->selected > 0)
        o->selected--;
    if (o->selected == 0 && o->orphan)
        freeObject(o);
}

void releaseState(NXDCState& st)
{
    deselect(st.pen);
    deselect(st.brush);
    deselect(st.font);
    deselect(st.palette);
    deselect(st.bitmap);
    st.pen = nullptr;
    st.brush = nullptr;
    st.font = nullptr;
    st.palette = nullptr;
    st.bitmap = nullptr;
}

void retainState(NXDCState& st)
{
    for (NXGdiObject* o : {(NXGdiObject*)st.pen, (NXGdiObject*)st.brush, (NXGdiObject*)st.font,
                           (NXGdiObject*)st.palette, (NXGdiObject*)st.bitmap})
        if (o)
            o->selected++;
}

NXGdiObject* makeStock(int index)
{
    switch (index) {
    case WHITE_BRUSH: case LTGRAY_BRUSH: case GRAY_BRUSH: case DKGRAY_BRUSH: case BLACK_BRUSH: case NULL_BRUSH: {
        static const COLORREF c[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                     RGB(64, 64, 64), RGB(0, 0, 0), 0};
        auto* b = newObject<NXBrushHandle>(OBJ_BRUSH);
        b->colour = c[index];
        b->style = index == NULL_BRUSH ? BS_NULL : BS_SOLID;
        return b;
    }
    case WHITE_PEN: case BLACK_PEN: case NULL_PEN: {
        auto* p = newObject<NXPenHandle>(OBJ_PEN);
        p->colour = index == WHITE_PEN ? RGB(255, 255, 255) : 0;
        p->style = index == NULL_PEN ? PS_NULL : PS_SOLID;
        return p;
    }
    case OEM_FIXED_FONT: case ANSI_FIXED_FONT: case ANSI_VAR_FONT: case SYSTEM_FONT: case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT: case DEFAULT_GUI_FONT:
        return NXStockFont(index);
    case DEFAULT_PALETTE: {
        auto* p = newObject<NXPaletteHandle>(OBJ_PAL);
        // The 20 static colours of the system palette.
        static const BYTE sys[20][3] = {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128},
                                        {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192},
                                        {166, 202, 240}, {255, 251, 240}, {160, 160, 164}, {128, 128, 128},
                                        {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255}, {255, 0, 255},
                                        {0, 255, 255}, {255, 255, 255}};
        for (auto& e : sys)
            p->entries.push_back(PALETTEENTRY{e[0], e[1], e[2], 0});
        return p;
    }
    default: return nullptr;
    }
}

NXBitmapHandle* defaultBitmap()
{
    static NXBitmapHandle* b = nullptr;
    if (!b) {
        b = static_cast<NXBitmapHandle*>(
            NXGdi(CreateBitmap(1, 1, 1, 1, nullptr)));
        b->stock = true;
    }
    return b;
}
} // namespace nxgdi

HGDIOBJ GetStockObject(int index)
{
    static std::unordered_map<int, NXGdiObject*> stock;
    auto it = stock.find(index);
    if (it != stock.end())
        return it->second;
    NXGdiObject* o = makeStock(index);
    if (o)
        o->stock = true;
    stock[index] = o;
    return o;
}

BOOL DeleteObject(HGDIOBJ h)
{
    NXGdiObject* o = NXGdi(h);
    if (!o)
        return FALSE;
    if (o->stock)
        return TRUE;
    if (o->selected > 0) {
        // Still selected into a DC: the handle stays usable there and is freed when deselected.
        o->orphan = true;
        return FALSE;
    }
    freeObject(o);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ h)
{
    if (NXGdiObject* o = NXGdi(h))
        return o->type;
    if (NXDCHandle* d = NXDc((HDC)h))
        return d->kind == NXDCHandle::Memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

int GetObject(HGDIOBJ h, int size, LPVOID out)
{
    NXGdiObject* o = NXGdi(h);
    if (!o)
        return 0;
    switch (o->type) {
    case OBJ_PEN: {
        if (!out)
            return sizeof(LOGPEN);
        if (size < (int)sizeof(LOGPEN))
            return 0;
        auto* p = static_cast<NXPenHandle*>(o);
        LOGPEN lp{(UINT)p->style, POINT{p->width, 0}, p->colour};
        std::memcpy(out, &lp, sizeof lp);
        return sizeof lp;
    }
    case OBJ_BRUSH: {
        if (!out)
            return sizeof(LOGBRUSH);
        if (size < (int)sizeof(LOGBRUSH))
            return 0;
        auto* b = static_cast<NXBrushHandle*>(o);
        LOGBRUSH lb{(UINT)b->style, b->colour, b->hatch};
        std::memcpy(out, &lb, sizeof lb);
        return sizeof lb;
    }
    case OBJ_FONT: {
        if (!out)
            return sizeof(LOGFONT);
        int n = std::min<int>(size, (int)sizeof(LOGFONT));
        if (n <= 0)
            return 0;
        std::memcpy(out, &static_cast<NXFontHandle*>(o)->lf, (size_t)n);
        return n;
    }
    case OBJ_PAL: {
        if (!out)
            return sizeof(WORD);
        if (size < (int)sizeof(WORD))
            return 0;
        WORD n = (WORD)static_cast<NXPaletteHandle*>(o)->entries.size();
        std::memcpy(out, &n, sizeof n);
        return sizeof n;
    }
    case OBJ_BITMAP: {
        auto* b = static_cast<NXBitmapHandle*>(o);
        if (!out)
            return b->dib ? sizeof(DIBSECTION) : sizeof(BITMAP);
        if (size < (int)sizeof(BITMAP))
            return 0;
        BITMAP bm{};
        bm.bmType = 0;
        bm.bmWidth = b->surf.w;
        bm.bmHeight = b->surf.h;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = (WORD)b->surf.bitsPerPixel();
        if (b->dib) {
            bm.bmWidthBytes = (LONG)std::abs(b->surf.pitch);
            bm.bmBits = b->surf.pitch < 0 ? b->surf.row(b->surf.h - 1) : b->surf.top;
        } else {
            // Device-dependent rows are word aligned.
            bm.bmWidthBytes = ((b->surf.w * bm.bmBitsPixel + 15) / 16) * 2;
            bm.bmBits = nullptr;
        }
        if (b->dib && size >= (int)sizeof(DIBSECTION)) {
            DIBSECTION ds{};
            ds.dsBm = bm;
            ds.dsBmih = b->bih;
            std::memcpy(ds.dsBitfields, b->masks, sizeof ds.dsBitfields);
            std::memcpy(out, &ds, sizeof ds);
            return sizeof ds;
        }
        std::memcpy(out, &bm, sizeof bm);
        return sizeof bm;
    }
    default: return 0;
    }
}

HPEN CreatePen(int style, int width, COLORREF colour)
{
    auto* p = newObject<NXPenHandle>(OBJ_PEN);
    p->style = style & PS_STYLE_MASK;
    if (p->style > PS_INSIDEFRAME)
        p->style = PS_SOLID;
    p->width = std::max(1, std::min(width, 1000));
    if (p->width > 1 && p->style >= PS_DASH && p->style <= PS_DASHDOTDOT)
        p->style = PS_SOLID;   // wide pens are solid
    p->colour = colour;
    return reinterpret_cast<HPEN>(static_cast<NXPenHandle*>(p));
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    auto* b = newObject<NXBrushHandle>(OBJ_BRUSH);
    b->colour = colour;
    return b;
}

HBRUSH CreateHatchBrush(int hatch, COLORREF colour)
{
    auto* b = newObject<NXBrushHandle>(OBJ_BRUSH);
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->colour = colour;
    return b;
}

COLORREF NXBrushHandle::patternAt(const NXDCState& st, int x, int y) const
{
    int px = (x - st.brushOrg.x) % patW, py = (y - st.brushOrg.y) % patH;
    px += px < 0 ? patW : 0;
    py += py < 0 ? patH : 0;
    COLORREF c = pattern[(size_t)py * (size_t)patW + (size_t)px];
    return patMono ? (c ? st.bkColour : st.textColour) : c;
}

HBRUSH CreatePatternBrush(HBITMAP hbm)
{
    auto* bmp = NXGdiAs<NXBitmapHandle>(hbm, OBJ_BITMAP);
    if (!bmp || bmp->surf.w <= 0 || bmp->surf.h <= 0 || bmp->surf.w > 1024 || bmp->surf.h > 1024)
        return nullptr;
    auto* b = newObject<NXBrushHandle>(OBJ_BRUSH);
    b->style = BS_PATTERN;
    b->patW = bmp->surf.w;
    b->patH = bmp->surf.h;
    b->patMono = bmp->surf.fmt == NXFmt::Mono;
    b->pattern.resize((size_t)b->patW * (size_t)b->patH);
    for (int y = 0; y < b->patH; ++y)
        for (int x = 0; x < b->patW; ++x) {
            uint32_t v = bmp->surf.read(x, y);
            b->pattern[(size_t)y * (size_t)b->patW + (size_t)x] = b->patMono ? (v ? 1 : 0) : bmp->surf.toColour(v);
        }
    b->colour = b->patMono ? 0 : b->pattern[0];
    return b;
}

HFONT CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf)
        return nullptr;
    NXEnsureApplication();
    auto* f = newObject<NXFontHandle>(OBJ_FONT);
    f->lf = *lf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    NXInitFont(f);
    return f;
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCSTR face)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = (BYTE)italic;
    lf.lfUnderline = (BYTE)underline;
    lf.lfStrikeOut = (BYTE)strikeOut;
    lf.lfCharSet = (BYTE)charSet;
    lf.lfOutPrecision = (BYTE)outPrecision;
    lf.lfClipPrecision = (BYTE)clipPrecision;
    lf.lfQuality = (BYTE)quality;
    lf.lfPitchAndFamily = (BYTE)pitchAndFamily;
    if (face)
        std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", face);
    return CreateFontIndirect(&lf);
}
