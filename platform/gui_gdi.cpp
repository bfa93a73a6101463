// Drawing layer: surfaces, drawing objects, device contexts, shapes, regions,
// bitmaps and DIB sections, blits and palettes. Every operation works on the
// pixels of the target surface, so raster operations and 8-bit palette
// surfaces behave alike for every primitive.
#include "platform/gui_internal.h"
#include "platform/winkernel.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QScreen>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define NX_WIDEN_AVX2 1
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <numbers>
#if defined(__linux__)
#include <sched.h>
#endif
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace {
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

template <class T> T* newObject(DWORD type)
{
    T* o = new T;
    o->type = type;
    liveObjects().insert(o);
    return o;
}

void freeObject(NXGdiObject* o)
{
    liveObjects().erase(o);
    delete o;
}

uint32_t formatMask(NXFmt f)
{
    switch (f) {
    case NXFmt::Mono: return 1;
    case NXFmt::Idx8: return 0xFF;
    case NXFmt::Rgb555: return 0x7FFF;
    case NXFmt::Rgb565: return 0xFFFF;
    default: return 0xFFFFFF;
    }
}

uint32_t rop2(int rop, uint32_t d, uint32_t p, uint32_t mask)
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

void plot(NXSurface* s, const Clip& clip, int x, int y, uint32_t pix, int rop)
{
    if (!clip.contains(x, y))
        return;
    if (rop == R2_COPYPEN)
        s->write(x, y, pix);
    else
        s->write(x, y, rop2(rop, s->read(x, y), pix, formatMask(s->fmt)));
}

QRect qrect(int l, int t, int r, int b)
{
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

} // namespace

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

void NXSelectInto(NXDCState& st, NXGdiObject* o)
{
    (void)st;
    if (o)
        o->selected++;
}

namespace {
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
} // namespace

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

HPEN CreatePenIndirect(const LOGPEN* lp)
{
    return lp ? CreatePen((int)lp->lopnStyle, lp->lopnWidth.x, lp->lopnColor) : nullptr;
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

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb)
        return nullptr;
    if (lb->lbStyle == BS_PATTERN)
        return CreatePatternBrush((HBITMAP)lb->lbHatch);
    if (lb->lbStyle == BS_NULL) {
        auto* b = newObject<NXBrushHandle>(OBJ_BRUSH);
        b->style = BS_NULL;
        return b;
    }
    if (lb->lbStyle == BS_HATCHED)
        return CreateHatchBrush((int)lb->lbHatch, lb->lbColor);
    return CreateSolidBrush(lb->lbColor);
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

// ============================================================================
// Bitmaps and DIB sections
// ============================================================================
namespace {
NXBitmapHandle* newBitmap(int w, int h, NXFmt fmt)
{
    auto* b = newObject<NXBitmapHandle>(OBJ_BITMAP);
    b->surf.w = w;
    b->surf.h = h;
    b->surf.fmt = fmt;
    int bpp = fmt == NXFmt::Mono ? 8 : b->surf.bitsPerPixel();
    size_t pitch = (((size_t)w * (size_t)bpp + 31) / 32) * 4;
    b->own.assign(pitch * (size_t)h + 4, 0);
    b->surf.top = b->own.data();
    b->surf.pitch = (ptrdiff_t)pitch;
    if (fmt == NXFmt::Mono) {
        b->mono = true;
        b->surf.colours = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    }
    return b;
}

std::vector<RGBQUAD> screenPalette()
{
    std::vector<RGBQUAD> c;
    auto* pal = static_cast<NXPaletteHandle*>(NXGdi(GetStockObject(DEFAULT_PALETTE)));
    for (auto& e : pal->entries)
        c.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
    c.resize(256, RGBQUAD{0, 0, 0, 0});
    return c;
}

bool validDimensions(long w, long h)
{
    return w > 0 && h > 0 && w <= 32768 && h <= 32768 && (long long)w * h <= (1LL << 28);
}
} // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (planes != 1 || !validDimensions(width, height))
        return nullptr;
    NXFmt fmt;
    switch (bitsPerPixel) {
    case 1: fmt = NXFmt::Mono; break;
    case 8: fmt = NXFmt::Idx8; break;
    case 15: fmt = NXFmt::Rgb555; break;
    case 16: fmt = NXFmt::Rgb565; break;
    case 24: fmt = NXFmt::Bgr24; break;
    case 32: fmt = NXFmt::Bgrx32; break;
    default: return nullptr;
    }
    NXBitmapHandle* b = newBitmap(width, height, fmt);
    if (fmt == NXFmt::Idx8)
        b->surf.colours = screenPalette();
    if (bits)
        SetBitmapBits(b, (DWORD)(((width * (int)bitsPerPixel + 15) / 16) * 2 * height), bits);
    return b;
}

LONG SetBitmapBits(HBITMAP h, DWORD count, const void* bits)
{
    auto* b = NXGdiAs<NXBitmapHandle>(h, OBJ_BITMAP);
    if (!b || !bits)
        return 0;
    int bpp = b->surf.bitsPerPixel();
    size_t rowBytes = (size_t)(((b->surf.w * bpp + 15) / 16) * 2);
    const uint8_t* src = static_cast<const uint8_t*>(bits);
    size_t done = 0;
    for (int y = 0; y < b->surf.h && done + rowBytes <= count; ++y, done += rowBytes) {
        const uint8_t* s = src + done;
        if (b->surf.fmt == NXFmt::Mono) {
            for (int x = 0; x < b->surf.w; ++x)
                b->surf.row(y)[x] = (s[x >> 3] >> (7 - (x & 7))) & 1;
        } else {
            std::memcpy(b->surf.row(y), s, (size_t)b->surf.w * (size_t)(bpp / 8));
        }
    }
    return (LONG)done;
}

LONG GetBitmapBits(HBITMAP h, LONG count, LPVOID bits)
{
    auto* b = NXGdiAs<NXBitmapHandle>(h, OBJ_BITMAP);
    if (!b || !bits || count <= 0)
        return 0;
    int bpp = b->surf.bitsPerPixel();
    size_t rowBytes = (size_t)(((b->surf.w * bpp + 15) / 16) * 2);
    uint8_t* dst = static_cast<uint8_t*>(bits);
    size_t done = 0;
    for (int y = 0; y < b->surf.h && done + rowBytes <= (size_t)count; ++y, done += rowBytes) {
        uint8_t* d = dst + done;
        std::memset(d, 0, rowBytes);
        if (b->surf.fmt == NXFmt::Mono) {
            for (int x = 0; x < b->surf.w; ++x)
                if (b->surf.row(y)[x])
                    d[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
        } else {
            std::memcpy(d, b->surf.row(y), (size_t)b->surf.w * (size_t)(bpp / 8));
        }
    }
    return (LONG)done;
}

namespace {
// Reads the layout of a DIB: format, colour table, masks. FALSE for layouts not handled.
bool dibLayout(const BITMAPINFO* bmi, UINT usage, NXFmt& fmt, std::vector<RGBQUAD>& colours, DWORD masks[3],
               HDC hdc)
{
    if (!bmi)
        return false;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) - 0 || h.biPlanes != 1)
        return false;
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)
        return false;
    const uint8_t* after = reinterpret_cast<const uint8_t*>(bmi) + h.biSize;
    masks[0] = masks[1] = masks[2] = 0;
    switch (h.biBitCount) {
    case 1:
    case 8: {
        if (h.biCompression != BI_RGB)
            return false;
        fmt = h.biBitCount == 1 ? NXFmt::Mono : NXFmt::Idx8;
        size_t maxN = h.biBitCount == 1 ? 2 : 256;
        size_t n = h.biClrUsed ? std::min<size_t>(h.biClrUsed, maxN) : maxN;
        colours.resize(n);
        if (usage == DIB_PAL_COLORS) {
            // Indices into the DC's palette.
            NXDCHandle* dc = NXDc(hdc);
            NXPaletteHandle* pal = dc ? dc->st.palette : nullptr;
            const WORD* idx = reinterpret_cast<const WORD*>(after);
            for (size_t i = 0; i < n; ++i) {
                PALETTEENTRY e{0, 0, 0, 0};
                if (pal && idx[i] < pal->entries.size())
                    e = pal->entries[idx[i]];
                colours[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
            }
        } else {
            std::memcpy(colours.data(), after, n * sizeof(RGBQUAD));
        }
        colours.resize(maxN, RGBQUAD{0, 0, 0, 0});
        return true;
    }
    case 16: {
        if (h.biCompression == BI_BITFIELDS) {
            std::memcpy(masks, after, 3 * sizeof(DWORD));
            if (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F)
                fmt = NXFmt::Rgb565;
            else if (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F)
                fmt = NXFmt::Rgb555;
            else
                return false;
        } else {
            fmt = NXFmt::Rgb555;
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        }
        return true;
    }
    case 24:
        if (h.biCompression != BI_RGB)
            return false;
        fmt = NXFmt::Bgr24;
        return true;
    case 32:
        if (h.biCompression == BI_BITFIELDS) {
            std::memcpy(masks, after, 3 * sizeof(DWORD));
            if (!(masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF))
                return false;
        }
        fmt = NXFmt::Bgrx32;
        return true;
    default: return false;
    }
}

int bitsOf(NXFmt f)
{
    switch (f) {
    case NXFmt::Mono: return 1;
    case NXFmt::Idx8: return 8;
    case NXFmt::Rgb555: case NXFmt::Rgb565: return 16;
    case NXFmt::Bgr24: return 24;
    default: return 32;
    }
}

// A surface over caller memory laid out as a DIB (1-bit DIBs are not wrapped).
bool wrapDib(const BITMAPINFO* bmi, UINT usage, const void* bits, NXSurface& s, HDC hdc)
{
    NXFmt fmt;
    std::vector<RGBQUAD> colours;
    DWORD masks[3];
    if (!bits || !dibLayout(bmi, usage, fmt, colours, masks, hdc) || fmt == NXFmt::Mono)
        return false;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    long w = h.biWidth, ht = h.biHeight < 0 ? -(long)h.biHeight : h.biHeight;
    if (!validDimensions(w, ht))
        return false;
    size_t pitch = (((size_t)w * (size_t)bitsOf(fmt) + 31) / 32) * 4;
    uint8_t* base = static_cast<uint8_t*>(const_cast<void*>(bits));
    s.w = (int)w;
    s.h = (int)ht;
    s.fmt = fmt;
    s.colours = colours;
    if (h.biHeight > 0) {
        s.top = base + pitch * (size_t)(ht - 1);
        s.pitch = -(ptrdiff_t)pitch;
    } else {
        s.top = base;
        s.pitch = (ptrdiff_t)pitch;
    }
    return true;
}
} // namespace

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE, DWORD)
{
    if (bits)
        *bits = nullptr;
    NXFmt fmt;
    std::vector<RGBQUAD> colours;
    DWORD masks[3];
    if (!dibLayout(bmi, usage, fmt, colours, masks, hdc))
        return nullptr;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    long w = h.biWidth, ht = h.biHeight < 0 ? -(long)h.biHeight : h.biHeight;
    if (!validDimensions(w, ht) || fmt == NXFmt::Mono)
        return nullptr;
    auto* b = newObject<NXBitmapHandle>(OBJ_BITMAP);
    size_t pitch = (((size_t)w * (size_t)bitsOf(fmt) + 31) / 32) * 4;
    b->own.assign(pitch * (size_t)ht, 0);
    b->dib = true;
    b->bih = h;
    b->bih.biSize = sizeof(BITMAPINFOHEADER);
    b->bih.biSizeImage = (DWORD)(pitch * (size_t)ht);
    std::memcpy(b->masks, masks, sizeof masks);
    b->surf.w = (int)w;
    b->surf.h = (int)ht;
    b->surf.fmt = fmt;
    b->surf.colours = colours;
    if (h.biHeight > 0) {
        b->surf.top = b->own.data() + pitch * (size_t)(ht - 1);
        b->surf.pitch = -(ptrdiff_t)pitch;
    } else {
        b->surf.top = b->own.data();
        b->surf.pitch = (ptrdiff_t)pitch;
    }
    if (bits)
        *bits = b->own.data();
    return b;
}

UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colours)
{
    NXDCHandle* dc = NXDc(hdc);
    NXBitmapHandle* b = dc ? dc->st.bitmap : nullptr;
    if (!b || !b->dib || !colours || b->surf.fmt != NXFmt::Idx8)
        return 0;
    UINT n = 0;
    for (; n < count && start + n < b->surf.colours.size(); ++n)
        b->surf.colours[start + n] = colours[n];
    return n;
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colours)
{
    NXDCHandle* dc = NXDc(hdc);
    NXBitmapHandle* b = dc ? dc->st.bitmap : nullptr;
    if (!b || !colours || b->surf.fmt != NXFmt::Idx8)
        return 0;
    UINT n = 0;
    for (; n < count && start + n < b->surf.colours.size(); ++n)
        colours[n] = b->surf.colours[start + n];
    return n;
}

// ============================================================================
// Device contexts
// ============================================================================
NXDCHandle* NXDc(HDC h)
{
    if (!h)
        return nullptr;
    auto* d = reinterpret_cast<NXDCHandle*>(h);
    return liveDCs().count(d) ? d : nullptr;
}

namespace {
NXDCHandle* newDC(NXDCHandle::Kind k)
{
    auto* d = new NXDCHandle;
    d->kind = k;
    liveDCs().insert(d);
    NXDCState& st = d->st;
    st.pen = static_cast<NXPenHandle*>(NXGdi(GetStockObject(BLACK_PEN)));
    st.brush = static_cast<NXBrushHandle*>(NXGdi(GetStockObject(WHITE_BRUSH)));
    st.font = static_cast<NXFontHandle*>(NXGdi(GetStockObject(SYSTEM_FONT)));
    st.palette = static_cast<NXPaletteHandle*>(NXGdi(GetStockObject(DEFAULT_PALETTE)));
    if (k == NXDCHandle::Memory)
        st.bitmap = defaultBitmap();
    retainState(st);
    return d;
}

void freeDC(NXDCHandle* d)
{
    NXFreePrintJob(d);
    releaseState(d->st);
    for (auto& s : d->saved)
        releaseState(s);
    liveDCs().erase(d);
    delete d;
}

NXSurface& screenSurface()
{
    static QImage img(1, 1, QImage::Format_RGB32);
    static NXSurface s;
    s.top = img.bits();
    s.pitch = img.bytesPerLine();
    s.w = 1;
    s.h = 1;
    s.fmt = NXFmt::Bgrx32;
    return s;
}
} // namespace

NXSurface* NXDCHandle::surface()
{
    NXSurface& windowSurf = windowSurface;
    switch (kind) {
    case Window: {
        NXWindowHandle* w = (wnd && NXWin(wnd->handle())) ? wnd : nullptr;
        if (!w)
            return nullptr;
        w->ensureBacking();
        windowSurf.top = w->backing.bits();
        windowSurf.pitch = w->backing.bytesPerLine();
        windowSurf.w = w->backing.width();
        windowSurf.h = w->backing.height();
        windowSurf.fmt = NXFmt::Bgrx32;
        return &windowSurf;
    }
    case Memory: return st.bitmap ? &st.bitmap->surf : nullptr;
    case Printer: return NXPrinterSurface(this);
    default: return &screenSurface();
    }
}

QRegion NXDCHandle::visible()
{
    NXSurface* s = surface();
    if (!s)
        return QRegion();
    QRegion r(0, 0, s->w, s->h);
    if (hasPaintClip)
        r &= paintClip;
    if (st.hasClip)
        r &= st.clip;
    return r;
}

void NXDCHandle::touched(const QRect& r)
{
    // During the widget's own paint the whole update area is copied afterwards anyway.
    if (kind != Window || !wnd || !NXWin(wnd->handle()) || !wnd->widget)
        return;
    if (wnd->inPaintEvent) {
        wnd->paintDirty += r;
    } else {
        if (wnd->seeThrough())
            wnd->ownDrawing += r;
        wnd->widget->update(r);
    }
}

HDC NXMakeWindowDC(NXWindowHandle* w)
{
    NXDCHandle* d = newDC(NXDCHandle::Window);
    d->wnd = w;
    d->fromGetDC = true;
    if (w && w->font)
        if (auto* f = NXGdiAs<NXFontHandle>(w->font, OBJ_FONT)) {
            deselect(d->st.font);
            d->st.font = f;
            f->selected++;
        }
    return reinterpret_cast<HDC>(d);
}

HDC GetDC(HWND h)
{
    if (!h)
        return reinterpret_cast<HDC>(newDC(NXDCHandle::Screen));
    NXWindowHandle* w = NXWin(h);
    if (!w)
        return nullptr;
    return NXMakeWindowDC(w);
}

HDC GetWindowDC(HWND h)
{
    return GetDC(h);
}

int ReleaseDC(HWND, HDC hdc)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || d->kind == NXDCHandle::Memory)
        return 0;
    freeDC(d);
    return 1;
}

HWND WindowFromDC(HDC hdc)
{
    NXDCHandle* d = NXDc(hdc);
    return (d && d->kind == NXDCHandle::Window && d->wnd && NXWin(d->wnd->handle())) ? d->wnd->handle() : nullptr;
}

HDC BeginPaint(HWND h, PAINTSTRUCT* ps)
{
    NXWindowHandle* w = NXWin(h);
    if (!w || !ps)
        return nullptr;
    std::memset(ps, 0, sizeof *ps);
    w->ensureBacking();
    QRegion upd = w->invalid & QRect(0, 0, w->backing.width(), w->backing.height());
    bool erase = w->eraseDue;
    w->invalid = QRegion();
    w->eraseDue = false;
    HDC hdc = NXMakeWindowDC(w);
    NXDCHandle* d = NXDc(hdc);
    d->paintClip = upd;
    d->hasPaintClip = true;
    ps->hdc = hdc;
    QRect b = upd.boundingRect();
    ps->rcPaint = upd.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    ps->fErase = TRUE;
    if (erase && !upd.isEmpty()) {
        uint64_t ser = w->serial;
        LRESULT r = SendMessage(h, WM_ERASEBKGND, (WPARAM)hdc, 0);
        if (!NXWin(h) || w->serial != ser)
            return hdc;
        ps->fErase = r ? FALSE : TRUE;
    }
    return hdc;
}

BOOL EndPaint(HWND h, const PAINTSTRUCT* ps)
{
    if (!ps)
        return FALSE;
    NXDCHandle* d = NXDc(ps->hdc);
    if (d && d->kind == NXDCHandle::Window) {
        if (NXWindowHandle* w = NXWin(h))
            if (w->widget && !w->inPaintEvent)
                w->widget->update(d->paintClip.boundingRect());
        freeDC(d);
    }
    return TRUE;
}

HDC CreateCompatibleDC(HDC)
{
    NXEnsureApplication();
    return reinterpret_cast<HDC>(newDC(NXDCHandle::Memory));
}

HDC NXNewDC(NXDCHandle::Kind kind)
{
    NXEnsureApplication();
    return reinterpret_cast<HDC>(newDC(kind));
}

HDC CreateDC(LPCSTR, LPCSTR, LPCSTR, const void*)
{
    NXEnsureApplication();
    return reinterpret_cast<HDC>(newDC(NXDCHandle::Screen));
}

BOOL DeleteDC(HDC hdc)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return FALSE;
    freeDC(d);
    return TRUE;
}

int SaveDC(HDC hdc)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return 0;
    d->saved.push_back(d->st);
    retainState(d->saved.back());
    return (int)d->saved.size();
}

BOOL RestoreDC(HDC hdc, int saved)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return FALSE;
    int n = (int)d->saved.size();
    int idx = saved < 0 ? n + saved : saved - 1;
    if (idx < 0 || idx >= n)
        return FALSE;
    releaseState(d->st);
    d->st = d->saved[(size_t)idx];   // the saved copy's selection counts move to the live state
    for (int i = n - 1; i > idx; --i)
        releaseState(d->saved[(size_t)i]);
    d->saved.resize((size_t)idx);
    return TRUE;
}

void NXSetScreenBitsPerPixel(int bits)
{
    if (bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32)
        g_screenBits = bits;
}

int NXGetScreenBitsPerPixel()
{
    return g_screenBits;
}

int GetDeviceCaps(HDC hdc, int index)
{
    NXDCHandle* d = NXDc(hdc);
    if (d && d->kind == NXDCHandle::Printer)
        return NXPrinterDeviceCaps(d, index);
    NXSurface* s = d ? d->surface() : nullptr;
    int bits = g_screenBits;
    if (d && d->kind == NXDCHandle::Memory && s)
        bits = s->bitsPerPixel();
    QRect scr(0, 0, 1024, 768);
    NXEnsureApplication();
    if (QScreen* q = QGuiApplication::primaryScreen())
        scr = q->geometry();
    switch (index) {
    case DRIVERVERSION: return 0x400;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return (d && d->kind == NXDCHandle::Memory && s) ? s->w : scr.width();
    case VERTRES: return (d && d->kind == NXDCHandle::Memory && s) ? s->h : scr.height();
    case HORZSIZE: return scr.width() * 254 / 960;
    case VERTSIZE: return scr.height() * 254 / 960;
    case BITSPIXEL: return bits == 15 ? 16 : bits;
    case PLANES: return 1;
    case NUMBRUSHES: case NUMPENS: return -1;
    case NUMFONTS: return 0;
    case NUMCOLORS: return bits <= 8 ? 20 : -1;
    case ASPECTX: case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    case SIZEPALETTE: return bits <= 8 ? 256 : 0;
    case NUMRESERVED: return bits <= 8 ? 20 : 0;
    case COLORRES: return bits <= 8 ? 18 : 24;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB | RC_FLOODFILL |
               (bits <= 8 ? RC_PALETTE : 0);
    case PHYSICALWIDTH: case PHYSICALHEIGHT: case PHYSICALOFFSETX: case PHYSICALOFFSETY: return 0;
    default: return 0;
    }
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    NXDCHandle* d = NXDc(hdc);
    NXGdiObject* o = NXGdi(h);
    if (!d || !o || o->orphan)
        return nullptr;
    NXDCState& st = d->st;
    NXGdiObject* old = nullptr;
    switch (o->type) {
    case OBJ_PEN: old = st.pen; st.pen = static_cast<NXPenHandle*>(o); break;
    case OBJ_BRUSH: old = st.brush; st.brush = static_cast<NXBrushHandle*>(o); break;
    case OBJ_FONT: old = st.font; st.font = static_cast<NXFontHandle*>(o); break;
    case OBJ_BITMAP:
        if (d->kind != NXDCHandle::Memory)
            return nullptr;
        old = st.bitmap;
        st.bitmap = static_cast<NXBitmapHandle*>(o);
        break;
    case OBJ_REGION: {
        int r = SelectClipRgn(hdc, reinterpret_cast<HRGN>(static_cast<NXRegionHandle*>(o)));
        return reinterpret_cast<HGDIOBJ>((intptr_t)r);
    }
    default: return nullptr;
    }
    o->selected++;
    // The previous object stays valid for the caller even when it was orphaned.
    if (old) {
        if (old->selected > 0)
            old->selected--;
        if (old->selected == 0 && old->orphan) {
            freeObject(old);
            return nullptr;
        }
    }
    return old;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return nullptr;
    switch (type) {
    case OBJ_PEN: return d->st.pen;
    case OBJ_BRUSH: return d->st.brush;
    case OBJ_FONT: return d->st.font;
    case OBJ_PAL: return d->st.palette;
    case OBJ_BITMAP: return d->st.bitmap;
    default: return nullptr;
    }
}

#define NX_DC_ATTR(Set, Get, type, field)        \
    type Set(HDC hdc, type v)                    \
    {                                            \
        NXDCHandle* d = NXDc(hdc);               \
        if (!d)                                  \
            return (type)0;                      \
        type old = (type)d->st.field;            \
        d->st.field = v;                         \
        return old;                              \
    }                                            \
    type Get(HDC hdc)                            \
    {                                            \
        NXDCHandle* d = NXDc(hdc);               \
        return d ? (type)d->st.field : (type)0;  \
    }

NX_DC_ATTR(SetTextColor, GetTextColor, COLORREF, textColour)
NX_DC_ATTR(SetBkColor, GetBkColor, COLORREF, bkColour)
NX_DC_ATTR(SetTextAlign, GetTextAlign, UINT, textAlign)

namespace {
// Sets the mode `field` of the DC's state when `valid`; returns the previous mode, or 0
// when the DC is unknown or the mode refused.
int swapMode(HDC hdc, int NXDCState::*field, int mode, bool valid)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || !valid)
        return 0;
    int old = d->st.*field;
    d->st.*field = mode;
    return old;
}

int readMode(HDC hdc, int NXDCState::*field)
{
    NXDCHandle* d = NXDc(hdc);
    return d ? d->st.*field : 0;
}
} // namespace

int SetBkMode(HDC hdc, int mode)
{
    return swapMode(hdc, &NXDCState::bkMode, mode, mode == TRANSPARENT || mode == OPAQUE);
}

int GetBkMode(HDC hdc)
{
    return readMode(hdc, &NXDCState::bkMode);
}

int SetROP2(HDC hdc, int rop)
{
    return swapMode(hdc, &NXDCState::rop2, rop, rop >= R2_BLACK && rop <= R2_WHITE);
}

int GetROP2(HDC hdc)
{
    return readMode(hdc, &NXDCState::rop2);
}

int SetPolyFillMode(HDC hdc, int mode)
{
    return swapMode(hdc, &NXDCState::polyFill, mode, mode == ALTERNATE || mode == WINDING);
}

int GetPolyFillMode(HDC hdc)
{
    return readMode(hdc, &NXDCState::polyFill);
}

int SetArcDirection(HDC hdc, int direction)
{
    return swapMode(hdc, &NXDCState::arcDirection, direction,
                    direction == AD_COUNTERCLOCKWISE || direction == AD_CLOCKWISE);
}

int GetArcDirection(HDC hdc)
{
    return readMode(hdc, &NXDCState::arcDirection);
}

int SetStretchBltMode(HDC hdc, int mode)
{
    return swapMode(hdc, &NXDCState::stretchMode, mode, true);
}

// ---- mapping ----------------------------------------------------------------------
bool NXScaled(const NXDCState& st)
{
    return st.vpExt.cx != st.winExt.cx || st.vpExt.cy != st.winExt.cy;
}

namespace {
// (v - from) * num / den + to, rounded to the nearest integer (halves away from zero).
int mapAxis(long long v, long long from, long long num, long long den, long long to)
{
    long long n = (v - from) * num;
    if (den < 0) {
        n = -n;
        den = -den;
    }
    long long q = n >= 0 ? (2 * n + den) / (2 * den) : -((-2 * n + den) / (2 * den));
    return (int)std::clamp<long long>(q + to, INT_MIN / 2, INT_MAX / 2);
}
} // namespace

QPoint NXToDevice(const NXDCState& st, int x, int y)
{
    return QPoint(mapAxis(x, st.winOrg.x, st.vpExt.cx, st.winExt.cx, st.vpOrg.x),
                  mapAxis(y, st.winOrg.y, st.vpExt.cy, st.winExt.cy, st.vpOrg.y));
}

POINT NXToLogical(const NXDCState& st, int x, int y)
{
    return POINT{mapAxis(x, st.vpOrg.x, st.winExt.cx, st.vpExt.cx, st.winOrg.x),
                 mapAxis(y, st.vpOrg.y, st.winExt.cy, st.vpExt.cy, st.winOrg.y)};
}

QRect NXToDeviceRect(const NXDCState& st, int l, int t, int r, int b)
{
    QPoint a = NXToDevice(st, l, t), c = NXToDevice(st, r, b);
    int x0 = std::min(a.x(), c.x()), x1 = std::max(a.x(), c.x());
    int y0 = std::min(a.y(), c.y()), y1 = std::max(a.y(), c.y());
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

int NXLengthToDeviceX(const NXDCState& st, int n)
{
    return std::abs(mapAxis(n, 0, st.vpExt.cx, st.winExt.cx, 0));
}

int NXLengthToDeviceY(const NXDCState& st, int n)
{
    return std::abs(mapAxis(n, 0, st.vpExt.cy, st.winExt.cy, 0));
}

int NXLengthToLogicalX(const NXDCState& st, int n)
{
    return std::abs(mapAxis(n, 0, st.winExt.cx, st.vpExt.cx, 0));
}

int NXLengthToLogicalY(const NXDCState& st, int n)
{
    return std::abs(mapAxis(n, 0, st.winExt.cy, st.vpExt.cy, 0));
}

namespace {
// MM_ISOTROPIC: the viewport extent shrinks on the side whose unit would be the larger,
// so that one logical unit covers as many device pixels across as down.
void fixIsotropic(NXDCState& st)
{
    if (st.mapMode != MM_ISOTROPIC)
        return;
    double sx = std::fabs((double)st.vpExt.cx / st.winExt.cx), sy = std::fabs((double)st.vpExt.cy / st.winExt.cy);
    if (sx < sy) {
        long long v = std::llround(std::fabs((double)st.winExt.cy) * sx);
        st.vpExt.cy = (LONG)(st.vpExt.cy < 0 ? -std::max(1LL, v) : std::max(1LL, v));
    } else if (sy < sx) {
        long long v = std::llround(std::fabs((double)st.winExt.cx) * sy);
        st.vpExt.cx = (LONG)(st.vpExt.cx < 0 ? -std::max(1LL, v) : std::max(1LL, v));
    }
}
} // namespace

int SetMapMode(HDC hdc, int mode)
{
    // The pixel mapping and the two scaling modes; the metric modes are refused (0).
    NXDCHandle* d = NXDc(hdc);
    if (!d || (mode != MM_TEXT && mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC))
        return 0;
    int old = d->st.mapMode;
    d->st.mapMode = mode;
    if (mode == MM_TEXT) {
        d->st.vpExt = SIZE{1, 1};
        d->st.winExt = SIZE{1, 1};
    }
    fixIsotropic(d->st);
    return old;
}

int GetMapMode(HDC hdc)
{
    NXDCHandle* d = NXDc(hdc);
    return d ? d->st.mapMode : 0;
}

namespace {
// Sets the viewport or window extent (member `which`); ignored in MM_TEXT, refused for
// a zero side. The previous extent goes to `old`.
BOOL setExtent(HDC hdc, SIZE NXDCState::*which, int x, int y, SIZE* old)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return FALSE;
    SIZE& e = d->st.*which;
    if (old)
        *old = e;
    if (d->st.mapMode == MM_TEXT)
        return TRUE;
    if (x == 0 || y == 0)
        return FALSE;
    e = SIZE{x, y};
    fixIsotropic(d->st);
    return TRUE;
}

// Reads an origin or an extent (member `which` of the DC state).
template <class T> BOOL readMapping(HDC hdc, T NXDCState::*which, T* out)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || !out)
        return FALSE;
    *out = d->st.*which;
    return TRUE;
}

// Moves the viewport or window origin (member `which` of the DC state) to
// (x, y), or by (x, y) when `relative`; the previous origin goes to `old`.
BOOL moveOrigin(HDC hdc, POINT NXDCState::*which, int x, int y, bool relative, POINT* old)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return FALSE;
    POINT& o = d->st.*which;
    if (old)
        *old = o;
    if (relative)
        o = POINT{o.x + x, o.y + y};
    else
        o = POINT{x, y};
    return TRUE;
}
} // namespace

BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old)
{
    return setExtent(hdc, &NXDCState::winExt, x, y, old);
}

BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old)
{
    return setExtent(hdc, &NXDCState::vpExt, x, y, old);
}

BOOL GetWindowExtEx(HDC hdc, SIZE* size)
{
    return readMapping(hdc, &NXDCState::winExt, size);
}

BOOL GetViewportExtEx(HDC hdc, SIZE* size)
{
    return readMapping(hdc, &NXDCState::vpExt, size);
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old)
{
    return moveOrigin(hdc, &NXDCState::vpOrg, x, y, false, old);
}

BOOL GetViewportOrgEx(HDC hdc, POINT* org)
{
    return readMapping(hdc, &NXDCState::vpOrg, org);
}

BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old)
{
    return moveOrigin(hdc, &NXDCState::vpOrg, dx, dy, true, old);
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old)
{
    return moveOrigin(hdc, &NXDCState::winOrg, x, y, false, old);
}

BOOL GetWindowOrgEx(HDC hdc, POINT* org)
{
    return readMapping(hdc, &NXDCState::winOrg, org);
}

BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* old)
{
    return moveOrigin(hdc, &NXDCState::winOrg, dx, dy, true, old);
}

BOOL LPtoDP(HDC hdc, POINT* pts, int count)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || (!pts && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        QPoint q = NXToDevice(d->st, pts[i].x, pts[i].y);
        pts[i] = POINT{q.x(), q.y()};
    }
    return TRUE;
}

BOOL DPtoLP(HDC hdc, POINT* pts, int count)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || (!pts && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i)
        pts[i] = NXToLogical(d->st, pts[i].x, pts[i].y);
    return TRUE;
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return FALSE;
    if (old)
        *old = d->st.brushOrg;
    d->st.brushOrg = POINT{x, y};
    return TRUE;
}

// ============================================================================
// Primitive drawing
// ============================================================================
namespace {
// Resolves a colour (RGB, PALETTEINDEX, PALETTERGB) to RGB through the DC's palette.
COLORREF resolveColour(NXDCHandle* d, COLORREF c)
{
    if ((c >> 24) == 1) {
        NXPaletteHandle* p = d->st.palette;
        WORD i = (WORD)(c & 0xFFFF);
        NXSurface* s = d->surface();
        if (s && (s->fmt == NXFmt::Idx8))
            return c;   // index written as is
        if (p && i < p->entries.size())
            return RGB(p->entries[i].peRed, p->entries[i].peGreen, p->entries[i].peBlue);
        return 0;
    }
    return c & 0xFFFFFF;
}

uint32_t devicePixel(NXDCHandle* d, NXSurface* s, COLORREF c)
{
    return s->fromColour(resolveColour(d, c));
}

const int* penPattern(int style, int& n)
{
    static const int dash[] = {18, 6}, dot[] = {3, 3}, dashdot[] = {9, 6, 3, 6}, dashdotdot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: n = 2; return dash;
    case PS_DOT: n = 2; return dot;
    case PS_DASHDOT: n = 4; return dashdot;
    case PS_DASHDOTDOT: n = 6; return dashdotdot;
    default: n = 0; return nullptr;
    }
}

struct LineState {
    int patPos = 0;   // position in the style pattern
};

// Steps from (x0, y0) to (x1, y1) as thin lines go, calling visit(x, y) at each pixel, the
// last one only when asked.
template <typename Visit>
void stepLine(int x0, int y0, int x1, int y1, bool includeLast, Visit visit)
{
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0, y = y0;
    for (;;) {
        const bool last = x == x1 && y == y1;
        if (last && !includeLast)
            break;
        visit(x, y);
        if (last)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Thin line from (x0,y0) to (x1,y1) in device coordinates, the last point left out.
void thinLine(NXDCHandle* d, NXSurface* s, const Clip& clip, int x0, int y0, int x1, int y1, LineState& ls,
              bool includeLast)
{
    NXPenHandle* pen = d->st.pen;
    uint32_t pix = devicePixel(d, s, pen->colour);
    uint32_t bk = devicePixel(d, s, d->st.bkColour);
    int n = 0;
    const int* pat = penPattern(pen->style, n);
    int total = 0;
    for (int i = 0; i < n; ++i)
        total += pat[i];
    if (!pat && d->st.rop2 == R2_COPYPEN && clip.single() && !NXPlainDrawing() &&
        (s->fmt == NXFmt::Rgb565 || s->fmt == NXFmt::Rgb555)) {
        // A solid line copied into one clip rectangle of a 16-bit surface: each pixel
        // written straight.
        const int l = clip.bound.left(), t = clip.bound.top(), r = clip.bound.right(), b = clip.bound.bottom();
        const uint16_t v = uint16_t(pix);
        stepLine(x0, y0, x1, y1, includeLast, [&](int x, int y) {
            if (x >= l && x <= r && y >= t && y <= b)
                std::memcpy(s->row(y) + 2 * x, &v, 2);
        });
        return;
    }
    stepLine(x0, y0, x1, y1, includeLast, [&](int x, int y) {
        if (!pat) {
            plot(s, clip, x, y, pix, d->st.rop2);
            return;
        }
        int p = ls.patPos % total, seg = 0;
        while (p >= pat[seg]) {
            p -= pat[seg];
            ++seg;
        }
        if ((seg & 1) == 0)
            plot(s, clip, x, y, pix, d->st.rop2);
        else if (d->st.bkMode == OPAQUE)
            plot(s, clip, x, y, bk, d->st.rop2);
        ls.patPos++;
    });
}

// The pen's width in device pixels: width 0 is always one pixel, others scale with the
// mapping along x.
int penWidth(NXDCHandle* d)
{
    NXPenHandle* pen = d->st.pen;
    if (!pen || pen->width <= 1)
        return 1;
    return std::max(1, NXLengthToDeviceX(d->st, pen->width));
}

QPen maskPen(int width)
{
    QPen p(Qt::white);
    p.setWidth(width);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

// Draws the path of points with the DC's pen (device coordinates).
void strokePoints(NXDCHandle* d, const std::vector<QPoint>& pts, bool closed)
{
    NXSurface* s = d->surface();
    NXPenHandle* pen = d->st.pen;
    if (!s || !pen || pen->style == PS_NULL || pts.empty())
        return;
    QRegion vis = d->visible();
    if (vis.isEmpty())
        return;
    QRect box;
    for (const QPoint& p : pts)
        box |= QRect(p, QSize(1, 1));
    int w = penWidth(d);
    box.adjust(-w, -w, w, w);
    if (w <= 1) {
        Clip clip(vis);
        LineState ls;
        size_t n = pts.size();
        for (size_t i = 0; i + 1 < n; ++i)
            thinLine(d, s, clip, pts[i].x(), pts[i].y(), pts[i + 1].x(), pts[i + 1].y(), ls, false);
        if (closed && n > 1)
            thinLine(d, s, clip, pts[n - 1].x(), pts[n - 1].y(), pts[0].x(), pts[0].y(), ls, false);
        if (closed || n == 1) {
            // A closed figure's outline ends where it began (already drawn); a single point draws nothing.
        }
    } else {
        NXDrawMask(d, box, pen->colour, d->st.rop2, [&](QPainter& p) {
            p.setPen(maskPen(w));
            QPolygonF poly;
            for (const QPoint& q : pts)
                poly << QPointF(q.x() + 0.5, q.y() + 0.5);
            if (closed)
                p.drawPolygon(poly);
            else
                p.drawPolyline(poly);
        });
    }
    d->touched(box);
}

bool hasBrush(NXDCHandle* d)
{
    return d->st.brush && d->st.brush->style != BS_NULL;
}

// White where `paint` (device coordinates) covers the box, black elsewhere; no smoothing.
QImage coverageMask(const QRect& box, const std::function<void(QPainter&)>& paint)
{
    QImage mask(box.size(), QImage::Format_RGB32);
    mask.fill(Qt::black);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.translate(-box.topLeft());
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    paint(p);
    return mask;
}

// Fills the coverage of `paint` with a pattern brush, pixel by pixel.
void patternFill(NXDCHandle* d, NXBrushHandle* b, const QRect& deviceBox, int rop,
                 const std::function<void(QPainter&)>& paint)
{
    NXSurface* s = d->surface();
    if (!s || b->pattern.empty())
        return;
    QRegion vis = d->visible() & deviceBox;
    if (vis.isEmpty())
        return;
    QRect box = vis.boundingRect();
    const QImage mask = coverageMask(box, paint);
    uint32_t fm = formatMask(s->fmt);
    for (const QRect& r : vis)
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const QRgb* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y - box.top())) - box.left();
            for (int x = r.left(); x <= r.right(); ++x) {
                if (!(m[x] & 0x00800000))
                    continue;
                uint32_t pix = devicePixel(d, s, b->patternAt(d->st, x, y));
                s->write(x, y, rop == R2_COPYPEN ? pix : rop2(rop, s->read(x, y), pix, fm));
            }
        }
    d->touched(box);
}

// Fills with the DC's brush through a coverage mask.
void fillWithBrush(NXDCHandle* d, const QRect& box, int rop, const std::function<void(QPainter&)>& paint)
{
    if (!hasBrush(d))
        return;
    NXBrushHandle* b = d->st.brush;
    if (b->style == BS_PATTERN) {
        patternFill(d, b, box, rop, paint);
        return;
    }
    if (b->style == BS_HATCHED) {
        // Hatch lines in the brush colour; the gaps take the background colour when opaque.
        if (d->st.bkMode == OPAQUE)
            NXDrawMask(d, box, d->st.bkColour, rop, paint);
        Qt::BrushStyle hs = Qt::HorPattern;
        switch (b->hatch) {
        case HS_VERTICAL: hs = Qt::VerPattern; break;
        case HS_FDIAGONAL: hs = Qt::FDiagPattern; break;
        case HS_BDIAGONAL: hs = Qt::BDiagPattern; break;
        case HS_CROSS: hs = Qt::CrossPattern; break;
        case HS_DIAGCROSS: hs = Qt::DiagCrossPattern; break;
        default: break;
        }
        NXDrawMask(d, box, b->colour, rop, [&](QPainter& p) {
            QImage shape(box.size(), QImage::Format_RGB32);
            shape.fill(Qt::black);
            {
                QPainter sp(&shape);
                sp.translate(-box.topLeft());
                paint(sp);
            }
            QImage hatch(box.size(), QImage::Format_RGB32);
            hatch.fill(Qt::black);
            {
                QPainter hp(&hatch);
                hp.fillRect(QRect(QPoint(0, 0), box.size()), QBrush(Qt::white, hs));
            }
            for (int y = 0; y < box.height(); ++y) {
                QRgb* a = reinterpret_cast<QRgb*>(shape.scanLine(y));
                const QRgb* h = reinterpret_cast<const QRgb*>(hatch.constScanLine(y));
                for (int x = 0; x < box.width(); ++x)
                    a[x] = (qRed(a[x]) && qRed(h[x])) ? 0xFFFFFFFF : 0xFF000000;
            }
            p.save();
            p.resetTransform();
            p.drawImage(0, 0, shape);
            p.restore();
        });
        return;
    }
    NXDrawMask(d, box, b->colour, rop, paint);
}

QPoint dev(NXDCHandle* d, int x, int y)
{
    return NXToDevice(d->st, x, y);
}
} // namespace

namespace {

// Writes `colour` where the mask (its pixel 0, 0 at device point `origin`) is set, within
// the visible region `vis`.
void blitCoverage(NXDCHandle* d, NXSurface* s, const QRegion& vis, const QPoint& origin, const QImage& mask,
                  COLORREF colour, int rop)
{
    uint32_t pix = devicePixel(d, s, colour);
    uint32_t fm = formatMask(s->fmt);
    if (rop == R2_COPYPEN && s->fmt != NXFmt::Bgr24) {
        // Plain copies: one row pointer, no per-pixel format dispatch.
        for (const QRect& r : vis) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const QRgb* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y - origin.y())) - origin.x();
                uint8_t* row = s->row(y);
                if (s->fmt == NXFmt::Bgrx32) {
                    uint32_t* p = reinterpret_cast<uint32_t*>(row);
                    int x = r.left();
#if defined(__SSE2__)
                    // Four pixels at a time: the covered ones take the colour, the pad byte kept.
                    const __m128i bit = _mm_set1_epi32(0x00800000), pad = _mm_set1_epi32(int(0xFF000000u));
                    const __m128i colour4 = _mm_set1_epi32(int(pix));
                    for (; x + 4 <= r.right() + 1; x += 4) {
                        const __m128i sel =
                            _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x)), bit), bit);
                        if (_mm_movemask_epi8(sel) == 0)
                            continue;
                        __m128i* dp = reinterpret_cast<__m128i*>(p + x);
                        const __m128i old = _mm_loadu_si128(dp);
                        const __m128i drawn = _mm_or_si128(_mm_and_si128(old, pad), colour4);
                        _mm_storeu_si128(dp, _mm_or_si128(_mm_and_si128(sel, drawn), _mm_andnot_si128(sel, old)));
                    }
#endif
                    for (; x <= r.right(); ++x)
                        if (m[x] & 0x00800000)
                            p[x] = (p[x] & 0xFF000000u) | pix;
                } else if (s->fmt == NXFmt::Rgb565 || s->fmt == NXFmt::Rgb555) {
                    uint16_t v = (uint16_t)pix;
                    int x = r.left();
#if defined(__SSE2__)
                    // Eight pixels at a time: the covered ones take the colour.
                    const __m128i bit = _mm_set1_epi32(0x00800000);
                    const __m128i colour8 = _mm_set1_epi16(short(v));
                    for (; x + 8 <= r.right() + 1; x += 8) {
                        const __m128i* mp = reinterpret_cast<const __m128i*>(m + x);
                        const __m128i lo = _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(mp), bit), bit);
                        const __m128i hi = _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(mp + 1), bit), bit);
                        const __m128i sel = _mm_packs_epi32(lo, hi);
                        if (_mm_movemask_epi8(sel) == 0)
                            continue;
                        __m128i* dp = reinterpret_cast<__m128i*>(row + 2 * x);
                        const __m128i old = _mm_loadu_si128(dp);
                        _mm_storeu_si128(dp, _mm_or_si128(_mm_and_si128(sel, colour8), _mm_andnot_si128(sel, old)));
                    }
#endif
                    for (; x <= r.right(); ++x)
                        if (m[x] & 0x00800000)
                            std::memcpy(row + 2 * x, &v, 2);
                } else {
                    uint8_t v = (uint8_t)pix;
                    for (int x = r.left(); x <= r.right(); ++x)
                        if (m[x] & 0x00800000)
                            row[x] = v;
                }
            }
        }
        return;
    }
    for (const QRect& r : vis) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const QRgb* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y - origin.y())) - origin.x();
            for (int x = r.left(); x <= r.right(); ++x) {
                if (!(m[x] & 0x00800000))
                    continue;
                if (rop == R2_COPYPEN)
                    s->write(x, y, pix);
                else
                    s->write(x, y, rop2(rop, s->read(x, y), pix, fm));
            }
        }
    }
}

} // namespace

void NXDrawMask(NXDCHandle* d, const QRect& deviceBox, COLORREF colour, int rop,
                const std::function<void(QPainter&)>& paint)
{
    NXSurface* s = d->surface();
    if (!s)
        return;
    QRegion vis = d->visible() & deviceBox;
    if (vis.isEmpty())
        return;
    QRect box = vis.boundingRect();
    blitCoverage(d, s, vis, box.topLeft(), coverageMask(box, paint), colour, rop);
    d->touched(box);
}

void NXDrawMaskImage(NXDCHandle* d, const QRect& deviceBox, COLORREF colour, int rop, const QImage& mask)
{
    NXSurface* s = d->surface();
    if (!s || mask.size() != deviceBox.size())
        return;
    QRegion vis = d->visible() & deviceBox;
    if (vis.isEmpty())
        return;
    blitCoverage(d, s, vis, deviceBox.topLeft(), mask, colour, rop);
    d->touched(vis.boundingRect());
}

std::vector<NXMaskRun> NXMaskRuns(const QImage& mask)
{
    std::vector<NXMaskRun> runs;
    if (mask.format() != QImage::Format_RGB32 && mask.format() != QImage::Format_ARGB32 &&
        mask.format() != QImage::Format_ARGB32_Premultiplied)
        return runs;
    const int w = mask.width(), h = mask.height();
    for (int y = 0; y < h; ++y) {
        const QRgb* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < w;) {
            if (!(m[x] & 0x00800000)) {
                ++x;
                continue;
            }
            const int x0 = x;
            while (x < w && (m[x] & 0x00800000))
                ++x;
            runs.push_back({y, x0, x - 1});
        }
    }
    return runs;
}

QImage NXMaskFromRuns(const QSize& size, const std::vector<NXMaskRun>& runs)
{
    QImage mask(size, QImage::Format_RGB32);
    mask.fill(Qt::black);
    for (const NXMaskRun& r : runs) {
        if (r.y < 0 || r.y >= size.height())
            continue;
        QRgb* m = reinterpret_cast<QRgb*>(mask.scanLine(r.y));
        for (int x = std::max(r.x0, 0); x <= std::min(r.x1, size.width() - 1); ++x)
            m[x] = 0xFFFFFFFFu;
    }
    return mask;
}

void NXDrawMaskRuns(NXDCHandle* d, const QRect& deviceBox, COLORREF colour, const QSize& maskSize,
                    const std::vector<NXMaskRun>& runs)
{
    NXSurface* s = d->surface();
    if (NXPlainDrawing() || d->hasPaintClip || d->st.hasClip || !s || maskSize != deviceBox.size() ||
        !(s->fmt == NXFmt::Bgrx32 || s->fmt == NXFmt::Rgb565 || s->fmt == NXFmt::Rgb555)) {
        if (s && maskSize == deviceBox.size())
            NXDrawMaskImage(d, deviceBox, colour, R2_COPYPEN, NXMaskFromRuns(maskSize, runs));
        return;
    }
    const QRect vis = QRect(0, 0, s->w, s->h) & deviceBox;
    if (vis.isEmpty())
        return;
    const uint32_t pix = devicePixel(d, s, colour);
    const int ox = deviceBox.left(), oy = deviceBox.top();
    for (const NXMaskRun& r : runs) {
        const int y = oy + r.y;
        if (y < vis.top() || y > vis.bottom())
            continue;
        const int x0 = std::max(ox + r.x0, vis.left()), x1 = std::min(ox + r.x1, vis.right());
        if (x0 > x1)
            continue;
        uint8_t* row = s->row(y);
        if (s->fmt == NXFmt::Bgrx32) {
            uint32_t* p = reinterpret_cast<uint32_t*>(row);
            for (int x = x0; x <= x1; ++x)
                p[x] = (p[x] & 0xFF000000u) | pix;
        } else {
            const uint16_t v = uint16_t(pix);
            for (int x = x0; x <= x1; ++x)
                std::memcpy(row + 2 * x, &v, 2);
        }
    }
    d->touched(vis);
}

QImage NXCoverageMask(const QSize& size, const std::function<void(QPainter&)>& paint)
{
    return coverageMask(QRect(QPoint(0, 0), size), paint);
}

void NXFillDeviceRect(NXDCHandle* d, const QRect& rect, COLORREF colour, int rop)
{
    NXSurface* s = d->surface();
    if (!s || rect.isEmpty())
        return;
    QRegion vis = d->visible() & rect;
    if (vis.isEmpty())
        return;
    uint32_t pix = devicePixel(d, s, colour);
    uint32_t fm = formatMask(s->fmt);
    for (const QRect& r : vis)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                s->write(x, y, rop == R2_COPYPEN ? pix : rop2(rop, s->read(x, y), pix, fm));
    d->touched(vis.boundingRect());
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return FALSE;
    if (old)
        *old = d->st.cur;
    d->st.cur = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* pt)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || !pt)
        return FALSE;
    *pt = d->st.cur;
    return TRUE;
}

namespace {
// One thin line of a DC without a clip of either kind: the pixels strokePoints sets, without
// making the visible region, the point list and the clip's copy for each line. False when
// the line needs the general way.
bool thinLineOnWholeSurface(NXDCHandle* d, const QPoint& a, const QPoint& b)
{
    if (NXPlainDrawing() || d->hasPaintClip || d->st.hasClip)
        return false;
    NXSurface* s = d->surface();
    NXPenHandle* pen = d->st.pen;
    if (!s || !pen || pen->style == PS_NULL)
        return true;  // nothing drawn, as strokePoints draws nothing
    if (penWidth(d) > 1)
        return false;
    if (s->w <= 0 || s->h <= 0)
        return true;
    const Clip clip(QRect(0, 0, s->w, s->h));
    LineState ls;
    thinLine(d, s, clip, a.x(), a.y(), b.x(), b.y(), ls, false);
    d->touched((QRect(a, QSize(1, 1)) | QRect(b, QSize(1, 1))).adjusted(-1, -1, 1, 1));
    return true;
}
}  // namespace

BOOL LineTo(HDC hdc, int x, int y)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return FALSE;
    const QPoint from = dev(d, d->st.cur.x, d->st.cur.y), to = dev(d, x, y);
    if (!thinLineOnWholeSurface(d, from, to))
        strokePoints(d, {from, to}, false);
    d->st.cur = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || !pts || count < 2)
        return FALSE;
    std::vector<QPoint> v;
    for (int i = 0; i < count; ++i)
        v.push_back(dev(d, pts[i].x, pts[i].y));
    strokePoints(d, v, false);
    return TRUE;
}

BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD count)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || !pts || count == 0)
        return FALSE;
    std::vector<QPoint> v{dev(d, d->st.cur.x, d->st.cur.y)};
    for (DWORD i = 0; i < count; ++i)
        v.push_back(dev(d, pts[i].x, pts[i].y));
    strokePoints(d, v, false);
    d->st.cur = pts[count - 1];
    return TRUE;
}

namespace {
// Writes a solid colour over the pixels x0..x1 of row y with the raster operation, as a
// fill through a mask does (the pad byte of 32-bit pixels kept).
void writeRun(NXSurface* s, int y, int x0, int x1, uint32_t pix, int rop, uint32_t fm)
{
    uint8_t* row = s->row(y);
    if (rop == R2_COPYPEN && s->fmt == NXFmt::Bgrx32) {
        uint32_t* p = reinterpret_cast<uint32_t*>(row);
        for (int x = x0; x <= x1; ++x)
            p[x] = (p[x] & 0xFF000000u) | pix;
    } else if (rop == R2_COPYPEN && (s->fmt == NXFmt::Rgb565 || s->fmt == NXFmt::Rgb555)) {
        uint16_t* p = reinterpret_cast<uint16_t*>(row) + x0;
        int n = x1 - x0 + 1;
#if defined(__SSE2__)
        // Eight pixels a store.
        const __m128i v = _mm_set1_epi16(short(pix));
        for (; n >= 8; n -= 8, p += 8)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
#endif
        std::fill(p, p + n, uint16_t(pix));
    } else if (rop == R2_COPYPEN && s->fmt == NXFmt::Idx8) {
        std::fill(row + x0, row + x1 + 1, uint8_t(pix));
    } else {
        for (int x = x0; x <= x1; ++x)
            s->write(x, y, rop == R2_COPYPEN ? pix : rop2(rop, s->read(x, y), pix, fm));
    }
}

// Solid fills write runs themselves; patterns, hatches and 1-bit surfaces take the mask.
bool solidRuns(NXDCHandle* d, NXSurface* s)
{
    NXBrushHandle* b = d->st.brush;
    return !NXPlainDrawing() && b && b->style == BS_SOLID && s && s->fmt != NXFmt::Mono;
}

// Fills an area with a solid brush, rectangle by rectangle, row by row: the pixels a mask
// painted with the area's rectangles covers. False where the mask is needed.
bool fillSolidArea(NXDCHandle* d, const QRegion& area, int rop)
{
    NXSurface* s = d->surface();
    if (!solidRuns(d, s))
        return false;
    const QRegion vis = d->visible() & area.boundingRect();
    const uint32_t pix = devicePixel(d, s, d->st.brush->colour);
    const uint32_t fm = formatMask(s->fmt);
    for (const QRect& r : vis & area)
        for (int y = r.top(); y <= r.bottom(); ++y)
            writeRun(s, y, r.left(), r.right(), pix, rop, fm);
    if (!vis.isEmpty())
        d->touched(vis.boundingRect());
    return true;
}

// Fills polygons with a solid brush by spans, the pixels a painted mask would cover;
// false where the mask is needed (patterned and hatched brushes, far-out points).
bool fillPolygonSpans(NXDCHandle* d, const std::vector<QPolygon>& polys, bool winding, const QRect& deviceBox)
{
    if (!hasBrush(d))
        return true;
    NXBrushHandle* b = d->st.brush;
    NXSurface* s = d->surface();
    if (!solidRuns(d, s))
        return false;
    const QRegion vis = d->visible() & deviceBox;
    if (vis.isEmpty())
        return true;
    const QRect box = vis.boundingRect();
    std::vector<NXSpan> spans;
    if (!NXPolygonSpans(polys, winding, box, spans))
        return false;
    const uint32_t pix = devicePixel(d, s, b->colour);
    const uint32_t fm = formatMask(s->fmt);
    const int rop = d->st.rop2;
    for (const QRect& r : vis) {
        auto it = std::lower_bound(spans.begin(), spans.end(), r.top(),
                                   [](const NXSpan& a, int y) { return a.y < y; });
        for (; it != spans.end() && it->y <= r.bottom(); ++it) {
            const int x0 = std::max(it->x, r.left()), x1 = std::min(it->x + it->len - 1, r.right());
            if (x0 > x1)
                continue;
            writeRun(s, it->y, x0, x1, pix, rop, fm);
        }
    }
    d->touched(box);
    return true;
}
} // namespace

BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polygons)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || !pts || !counts || polygons <= 0)
        return FALSE;
    std::vector<QPolygon> outlines;
    QRect box;
    size_t k = 0;
    for (int p = 0; p < polygons; ++p) {
        if (counts[p] < 2) {
            k += (size_t)std::max(0, counts[p]);
            continue;
        }
        QPolygon o;
        for (int i = 0; i < counts[p]; ++i, ++k) {
            QPoint q = dev(d, pts[k].x, pts[k].y);
            o << q;
            box |= QRect(q, QSize(1, 1));
        }
        outlines.push_back(o);
    }
    box.adjust(-1, -1, 1, 1);
    const bool winding = d->st.polyFill == WINDING;
    if (!fillPolygonSpans(d, outlines, winding, box)) {
        QPainterPath path;
        path.setFillRule(winding ? Qt::WindingFill : Qt::OddEvenFill);
        for (const QPolygon& o : outlines) {
            path.addPolygon(QPolygonF(o));
            path.closeSubpath();
        }
        fillWithBrush(d, box, d->st.rop2, [&](QPainter& p) { p.drawPath(path); });
    }
    for (const QPolygon& o : outlines)
        strokePoints(d, std::vector<QPoint>(o.begin(), o.end()), true);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int count)
{
    return PolyPolygon(hdc, pts, &count, 1);
}

namespace {
// Orders the corners of a logical box and moves them to device coordinates.
void toDeviceBox(NXDCHandle* d, int& l, int& t, int& r, int& b)
{
    QRect q = NXToDeviceRect(d->st, l, t, r, b);
    l = q.left();
    t = q.top();
    r = q.right() + 1;
    b = q.bottom() + 1;
}
} // namespace

BOOL Rectangle(HDC hdc, int l, int t, int r, int b)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return FALSE;
    toDeviceBox(d, l, t, r, b);
    NXPenHandle* pen = d->st.pen;
    bool nullPen = !pen || pen->style == PS_NULL;
    int w = nullPen ? 0 : penWidth(d);
    if (nullPen) {
        // Without a pen the brush covers one pixel less to the right and below.
        if (hasBrush(d) && !fillSolidArea(d, qrect(l, t, r - 1, b - 1), d->st.rop2))
            fillWithBrush(d, qrect(l, t, r - 1, b - 1), d->st.rop2,
                          [&](QPainter& p) { p.drawRect(qrect(l, t, r - 1, b - 1)); });
        return TRUE;
    }
    int inset = (pen->style == PS_INSIDEFRAME || w <= 1) ? 0 : w / 2;
    QRect outer = qrect(l - inset, t - inset, r + (w > 1 && pen->style != PS_INSIDEFRAME ? (w - 1 - w / 2) : 0),
                        b + (w > 1 && pen->style != PS_INSIDEFRAME ? (w - 1 - w / 2) : 0));
    QRect inner = outer.adjusted(w, w, -w, -w);
    if (hasBrush(d) && inner.isValid() && !fillSolidArea(d, inner, d->st.rop2))
        fillWithBrush(d, inner, d->st.rop2, [&](QPainter& p) { p.drawRect(inner); });
    if (pen->style >= PS_DASH && pen->style <= PS_DASHDOTDOT) {
        strokePoints(d, {QPoint(l, t), QPoint(r - 1, t), QPoint(r - 1, b - 1), QPoint(l, b - 1)}, true);
        return TRUE;
    }
    NXDrawMask(d, outer, pen->colour, d->st.rop2, [&](QPainter& p) {
        QRegion ring = QRegion(outer) - QRegion(inner.isValid() ? inner : QRect());
        for (const QRect& q : ring)
            p.drawRect(q);
    });
    return TRUE;
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int cw, int ch)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return FALSE;
    toDeviceBox(d, l, t, r, b);
    cw = NXLengthToDeviceX(d->st, cw);
    ch = NXLengthToDeviceY(d->st, ch);
    QRectF rf(l + 0.5, t + 0.5, r - l - 1, b - t - 1);
    QRect box = qrect(l, t, r, b).adjusted(-2, -2, 2, 2);
    fillWithBrush(d, box, d->st.rop2, [&](QPainter& p) { p.drawRoundedRect(rf, cw / 2.0, ch / 2.0); });
    NXPenHandle* pen = d->st.pen;
    if (pen && pen->style != PS_NULL)
        NXDrawMask(d, box, pen->colour, d->st.rop2, [&](QPainter& p) {
            p.setPen(maskPen(penWidth(d)));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(rf, cw / 2.0, ch / 2.0);
        });
    return TRUE;
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return FALSE;
    toDeviceBox(d, l, t, r, b);
    NXPenHandle* pen = d->st.pen;
    bool nullPen = !pen || pen->style == PS_NULL;
    QRectF rf = nullPen ? QRectF(l, t, r - l - 1, b - t - 1) : QRectF(l + 0.5, t + 0.5, r - l - 1, b - t - 1);
    int pw = nullPen ? 1 : penWidth(d);
    QRect box = qrect(l, t, r, b).adjusted(-pw, -pw, pw, pw);
    fillWithBrush(d, box, d->st.rop2, [&](QPainter& p) { p.drawEllipse(rf); });
    if (!nullPen)
        NXDrawMask(d, box, pen->colour, d->st.rop2, [&](QPainter& p) {
            QPen qp = maskPen(pw);
            if (pw <= 1)
                qp.setCosmetic(true);
            p.setPen(qp);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(rf);
        });
    return TRUE;
}

namespace {
// Angle (Qt degrees, counter-clockwise from 3 o'clock) of point (x,y) seen from the centre of rect.
double angleOf(const QRectF& r, int x, int y)
{
    double cx = r.center().x(), cy = r.center().y();
    return std::atan2(-(y - cy) * r.width() / std::max(1.0, r.height()), x - cx) * 180.0 / std::numbers::pi;
}

BOOL arcLike(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, bool pie)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return FALSE;
    toDeviceBox(d, l, t, r, b);
    QPoint ps = dev(d, xs, ys), pe = dev(d, xe, ye);
    QRectF rf(l + 0.5, t + 0.5, r - l - 1, b - t - 1);
    double a0 = angleOf(rf, ps.x(), ps.y());
    double a1 = angleOf(rf, pe.x(), pe.y());
    // From the start radial to the end radial in the DC's arc direction (device space);
    // equal radials give the whole ellipse.
    double span = a1 - a0;
    if (d->st.arcDirection == AD_CLOCKWISE) {
        while (span >= 0)
            span -= 360.0;
    } else {
        while (span <= 0)
            span += 360.0;
    }
    int pw = penWidth(d);
    QRect box = qrect(l, t, r, b).adjusted(-3 - pw, -3 - pw, 3 + pw, 3 + pw);
    if (pie)
        fillWithBrush(d, box, d->st.rop2, [&](QPainter& p) { p.drawPie(rf, (int)(a0 * 16), (int)(span * 16)); });
    NXPenHandle* pen = d->st.pen;
    if (pen && pen->style != PS_NULL)
        NXDrawMask(d, box, pen->colour, d->st.rop2, [&](QPainter& p) {
            QPen qp = maskPen(pw);
            p.setPen(qp);
            p.setBrush(Qt::NoBrush);
            if (pie)
                p.drawPie(rf, (int)(a0 * 16), (int)(span * 16));
            else
                p.drawArc(rf, (int)(a0 * 16), (int)(span * 16));
        });
    return TRUE;
}
} // namespace

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return arcLike(hdc, l, t, r, b, xs, ys, xe, ye, false);
}

BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return arcLike(hdc, l, t, r, b, xs, ys, xe, ye, true);
}

int FillRect(HDC hdc, const RECT* rc, HBRUSH hb)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || !rc)
        return 0;
    NXBrushHandle* b = NXGdiAs<NXBrushHandle>(hb, OBJ_BRUSH);
    if (!b) {
        // A system colour index + 1 stands for that colour's brush.
        uintptr_t v = (uintptr_t)hb;
        if (v >= 1 && v <= 25)
            b = static_cast<NXBrushHandle*>(NXGdi(GetSysColorBrush((int)v - 1)));
    }
    if (!b)
        return 0;
    if (b->style == BS_NULL)
        return 1;
    if (rc->right <= rc->left || rc->bottom <= rc->top)
        return 1;
    QRect r = NXToDeviceRect(d->st, rc->left, rc->top, rc->right, rc->bottom);
    if (b->style == BS_HATCHED || b->style == BS_PATTERN) {
        NXBrushHandle* saved = d->st.brush;
        d->st.brush = b;
        fillWithBrush(d, r, R2_COPYPEN, [&](QPainter& p) { p.drawRect(r); });
        d->st.brush = saved;
        return 1;
    }
    NXFillDeviceRect(d, r, b->colour, R2_COPYPEN);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH hb)
{
    NXDCHandle* d = NXDc(hdc);
    NXBrushHandle* b = NXGdiAs<NXBrushHandle>(hb, OBJ_BRUSH);
    if (!d || !rc || !b)
        return 0;
    if (rc->right <= rc->left || rc->bottom <= rc->top)
        return 1;
    RECT sides[4] = {{rc->left, rc->top, rc->right, rc->top + 1},
                     {rc->left, rc->bottom - 1, rc->right, rc->bottom},
                     {rc->left, rc->top, rc->left + 1, rc->bottom},
                     {rc->right - 1, rc->top, rc->right, rc->bottom}};
    for (RECT& s : sides)
        FillRect(hdc, &s, hb);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rc)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || !rc)
        return FALSE;
    if (rc->right > rc->left && rc->bottom > rc->top)
        NXFillDeviceRect(d, NXToDeviceRect(d->st, rc->left, rc->top, rc->right, rc->bottom), 0, R2_NOT);
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rc)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || !rc)
        return FALSE;
    NXSurface* s = d->surface();
    if (!s)
        return FALSE;
    Clip clip(d->visible());
    uint32_t fm = formatMask(s->fmt);
    auto dotAt = [&](int x, int y) {
        if (((x + y) & 1) == 0 && clip.contains(x, y))
            s->write(x, y, rop2(R2_NOT, s->read(x, y), 0, fm));
    };
    QRect dr = NXToDeviceRect(d->st, rc->left, rc->top, rc->right, rc->bottom);
    int l = dr.left(), t = dr.top(), r = dr.right(), b = dr.bottom();
    for (int x = l; x <= r; ++x) {
        dotAt(x, t);
        if (b != t)
            dotAt(x, b);
    }
    for (int y = t + 1; y < b; ++y) {
        dotAt(l, y);
        if (r != l)
            dotAt(r, y);
    }
    d->touched(QRect(QPoint(l, t), QPoint(r, b)));
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF c)
{
    NXDCHandle* d = NXDc(hdc);
    NXSurface* s = d ? d->surface() : nullptr;
    if (!s)
        return CLR_INVALID;
    QPoint p = dev(d, x, y);
    if (!d->visible().contains(p))
        return CLR_INVALID;
    uint32_t v = devicePixel(d, s, c);
    s->write(p.x(), p.y(), v);
    d->touched(QRect(p, QSize(1, 1)));
    return s->toColour(v);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF c)
{
    return SetPixel(hdc, x, y, c) != CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    NXDCHandle* d = NXDc(hdc);
    NXSurface* s = d ? d->surface() : nullptr;
    if (!s)
        return CLR_INVALID;
    QPoint p = dev(d, x, y);
    if (p.x() < 0 || p.y() < 0 || p.x() >= s->w || p.y() >= s->h)
        return CLR_INVALID;
    if (d->st.hasClip && !d->st.clip.contains(p))
        return CLR_INVALID;
    return s->toColour(s->read(p.x(), p.y()));
}

COLORREF GetNearestColor(HDC hdc, COLORREF c)
{
    NXDCHandle* d = NXDc(hdc);
    NXSurface* s = d ? d->surface() : nullptr;
    if (!s)
        return CLR_INVALID;
    return s->toColour(devicePixel(d, s, c));
}

// ============================================================================
// Regions
// ============================================================================
namespace {
NXRegionHandle* newRegion(const QRegion& r)
{
    auto* g = newObject<NXRegionHandle>(OBJ_REGION);
    g->rgn = r;
    return g;
}

int complexity(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

QPolygon toPolygon(const POINT* pts, int count)
{
    QPolygon p;
    for (int i = 0; i < count; ++i)
        p << QPoint(pts[i].x, pts[i].y);
    return p;
}

// The runs of each row, rows with the same runs as the row above joined into one band:
// the banded form a region keeps, built in one pass. `rowRuns(y, runs)` gives the runs of
// row y of the box, left to right, in box coordinates.
template <typename RowRuns>
QRegion bandedRegion(const QRect& box, RowRuns rowRuns)
{
    std::vector<QRect> rects;
    size_t bandStart = 0, bandEnd = 0;  // the last band's rectangles
    std::vector<std::pair<int, int>> runs, previous;
    for (int y = 0; y < box.height(); ++y) {
        runs.clear();
        rowRuns(y, runs);
        if (!runs.empty() && runs == previous && bandEnd > bandStart && rects[bandStart].bottom() == box.top() + y - 1) {
            for (size_t k = bandStart; k < bandEnd; ++k)
                rects[k].setBottom(box.top() + y);
        } else if (!runs.empty()) {
            bandStart = rects.size();
            for (const auto& [a, b] : runs)
                rects.emplace_back(box.left() + a, box.top() + y, b - a, 1);
            bandEnd = rects.size();
        }
        previous.swap(runs);
    }
    QRegion r;
    if (!rects.empty())
        r.setRects(rects.data(), int(rects.size()));
    return r;
}

// Pixels whose centres lie inside the polygon (the rule the fill of Polygon follows).
QRegion polygonRegion(const std::vector<QPolygon>& polys, int mode)
{
    QRect box;
    for (const QPolygon& p : polys)
        box |= p.boundingRect();
    if (box.isEmpty())
        return QRegion();
    box.setSize(box.size().expandedTo(QSize(1, 1)));
    std::vector<NXSpan> spans;
    if (!NXPlainDrawing() && NXPolygonSpans(polys, mode == WINDING, box, spans)) {
        // Spans that touch within a row are one run.
        size_t next = 0;
        return bandedRegion(box, [&](int y, std::vector<std::pair<int, int>>& runs) {
            for (; next < spans.size() && spans[next].y == box.top() + y; ++next) {
                const int a = spans[next].x - box.left(), b = a + spans[next].len;
                if (!runs.empty() && runs.back().second == a)
                    runs.back().second = b;
                else
                    runs.emplace_back(a, b);
            }
        });
    }
    QImage m(box.size(), QImage::Format_Grayscale8);
    m.fill(0);
    {
        QPainter p(&m);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-box.topLeft());
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        QPainterPath path;
        path.setFillRule(mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        for (const QPolygon& q : polys) {
            path.addPolygon(QPolygonF(q));
            path.closeSubpath();
        }
        p.drawPath(path);
    }
    return bandedRegion(box, [&](int y, std::vector<std::pair<int, int>>& runs) {
        const uchar* row = m.constScanLine(y);
        int x = 0;
        const int w = m.width();
        while (x < w) {
            const uchar* hit = static_cast<const uchar*>(std::memchr(row + x, 0xFF, size_t(w - x)));
            if (!hit)
                break;
            x = int(hit - row);
            const int start = x;
            while (x < w && row[x] == 0xFF)
                ++x;
            runs.emplace_back(start, x);
        }
    });
}
} // namespace

HRGN CreateRectRgn(int l, int t, int r, int b)
{
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    return newRegion(r > l && b > t ? QRegion(l, t, r - l, b - t) : QRegion());
}

HRGN CreateRectRgnIndirect(const RECT* rc)
{
    return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int l, int t, int r, int b)
{
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    if (r - l < 1 || b - t < 1)
        return newRegion(QRegion());
    return newRegion(QRegion(l, t, r - l, b - t, QRegion::Ellipse));
}

HRGN CreateEllipticRgnIndirect(const RECT* rc)
{
    return rc ? CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode)
{
    if (!pts || count < 2)
        return nullptr;
    return newRegion(polygonRegion({toPolygon(pts, count)}, fillMode));
}

HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polygons, int fillMode)
{
    if (!pts || !counts || polygons <= 0)
        return nullptr;
    std::vector<QPolygon> polys;
    size_t k = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] <= 0)
            continue;
        polys.push_back(toPolygon(pts + k, counts[i]));
        k += (size_t)counts[i];
    }
    return newRegion(polygonRegion(polys, fillMode));
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode)
{
    auto* d = NXGdiAs<NXRegionHandle>(dst, OBJ_REGION);
    auto* ra = NXGdiAs<NXRegionHandle>(a, OBJ_REGION);
    auto* rb = NXGdiAs<NXRegionHandle>(b, OBJ_REGION);
    if (!d || !ra || (mode != RGN_COPY && !rb))
        return ERROR;
    switch (mode) {
    case RGN_AND: d->rgn = ra->rgn & rb->rgn; break;
    case RGN_OR: d->rgn = ra->rgn | rb->rgn; break;
    case RGN_XOR: d->rgn = ra->rgn ^ rb->rgn; break;
    case RGN_DIFF: d->rgn = ra->rgn - rb->rgn; break;
    case RGN_COPY: d->rgn = ra->rgn; break;
    default: return ERROR;
    }
    return complexity(d->rgn);
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    auto* ra = NXGdiAs<NXRegionHandle>(a, OBJ_REGION);
    auto* rb = NXGdiAs<NXRegionHandle>(b, OBJ_REGION);
    return ra && rb && ra->rgn == rb->rgn;
}

int OffsetRgn(HRGN rgn, int dx, int dy)
{
    auto* r = NXGdiAs<NXRegionHandle>(rgn, OBJ_REGION);
    if (!r)
        return ERROR;
    r->rgn.translate(dx, dy);
    return complexity(r->rgn);
}

int GetRgnBox(HRGN rgn, RECT* rc)
{
    auto* r = NXGdiAs<NXRegionHandle>(rgn, OBJ_REGION);
    if (!r || !rc)
        return ERROR;
    QRect b = r->rgn.boundingRect();
    *rc = r->rgn.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return complexity(r->rgn);
}

BOOL SetRectRgn(HRGN rgn, int l, int t, int rr, int b)
{
    auto* r = NXGdiAs<NXRegionHandle>(rgn, OBJ_REGION);
    if (!r)
        return FALSE;
    if (l > rr)
        std::swap(l, rr);
    if (t > b)
        std::swap(t, b);
    r->rgn = (rr > l && b > t) ? QRegion(l, t, rr - l, b - t) : QRegion();
    return TRUE;
}

BOOL PtInRegion(HRGN rgn, int x, int y)
{
    auto* r = NXGdiAs<NXRegionHandle>(rgn, OBJ_REGION);
    return r && r->rgn.contains(QPoint(x, y));
}

BOOL RectInRegion(HRGN rgn, const RECT* rc)
{
    auto* r = NXGdiAs<NXRegionHandle>(rgn, OBJ_REGION);
    return r && rc && rc->right > rc->left && rc->bottom > rc->top &&
           r->rgn.intersects(qrect(rc->left, rc->top, rc->right, rc->bottom));
}

namespace {
// A region in logical coordinates moved to device coordinates (each rectangle mapped).
QRegion toDeviceRegion(NXDCHandle* d, const QRegion& r)
{
    if (!NXScaled(d->st)) {
        QPoint o = dev(d, 0, 0);
        return r.translated(o.x(), o.y());
    }
    QRegion out;
    for (const QRect& q : r)
        out += NXToDeviceRect(d->st, q.left(), q.top(), q.right() + 1, q.bottom() + 1);
    return out;
}

// Fills the device-coordinate region q under rop with brush b, or the DC's own brush when b
// is null.
void fillRegion(NXDCHandle* d, const QRegion& q, NXBrushHandle* b, int rop)
{
    NXBrushHandle* saved = d->st.brush;
    if (b)
        d->st.brush = b;
    if (!fillSolidArea(d, q, rop)) {
        fillWithBrush(d, q.boundingRect(), rop, [&](QPainter& p) {
            for (const QRect& x : q)
                p.drawRect(x);
        });
    }
    d->st.brush = saved;
}
} // namespace

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH hb)
{
    NXDCHandle* d = NXDc(hdc);
    auto* r = NXGdiAs<NXRegionHandle>(rgn, OBJ_REGION);
    auto* b = NXGdiAs<NXBrushHandle>(hb, OBJ_BRUSH);
    if (!d || !r || !b)
        return FALSE;
    QRegion q = toDeviceRegion(d, r->rgn);
    if (b->style == BS_NULL || q.isEmpty())
        return TRUE;
    fillRegion(d, q, b, R2_COPYPEN);
    return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN rgn)
{
    NXDCHandle* d = NXDc(hdc);
    auto* r = NXGdiAs<NXRegionHandle>(rgn, OBJ_REGION);
    if (!d || !r)
        return FALSE;
    fillRegion(d, toDeviceRegion(d, r->rgn), nullptr, d->st.rop2);
    return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH hb, int w, int h)
{
    NXDCHandle* d = NXDc(hdc);
    auto* r = NXGdiAs<NXRegionHandle>(rgn, OBJ_REGION);
    auto* b = NXGdiAs<NXBrushHandle>(hb, OBJ_BRUSH);
    if (!d || !r || !b || w < 0 || h < 0)
        return FALSE;
    QRegion q = toDeviceRegion(d, r->rgn);
    // The frame: region minus the region shrunk by (w, h) on every side.
    w = NXLengthToDeviceX(d->st, w);
    h = NXLengthToDeviceY(d->st, h);
    QRegion shrunk = q & q.translated(w, 0) & q.translated(-w, 0) & q.translated(0, h) & q.translated(0, -h);
    fillRegion(d, q - shrunk, b, R2_COPYPEN);
    return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN rgn)
{
    NXDCHandle* d = NXDc(hdc);
    auto* r = NXGdiAs<NXRegionHandle>(rgn, OBJ_REGION);
    if (!d || !r)
        return FALSE;
    QRegion q = toDeviceRegion(d, r->rgn);
    for (const QRect& x : q)
        NXFillDeviceRect(d, x, 0, R2_NOT);
    return TRUE;
}

int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return ERROR;
    auto* r = NXGdiAs<NXRegionHandle>(rgn, OBJ_REGION);
    if (!r) {
        if (mode != RGN_COPY)
            return ERROR;
        d->st.hasClip = false;
        d->st.clip = QRegion();
        return complexity(d->visible());
    }
    // Region coordinates are device coordinates.
    QRegion cur = d->st.hasClip ? d->st.clip : QRegion(0, 0, 0x3FFFFFFF, 0x3FFFFFFF);
    switch (mode) {
    case RGN_AND: d->st.clip = cur & r->rgn; break;
    case RGN_OR: d->st.clip = cur | r->rgn; break;
    case RGN_XOR: d->st.clip = cur ^ r->rgn; break;
    case RGN_DIFF: d->st.clip = cur - r->rgn; break;
    case RGN_COPY: d->st.clip = r->rgn; break;
    default: return ERROR;
    }
    d->st.hasClip = true;
    return complexity(d->visible());
}

int SelectClipRgn(HDC hdc, HRGN rgn)
{
    return ExtSelectClipRgn(hdc, rgn, RGN_COPY);
}

int IntersectClipRect(HDC hdc, int l, int t, int r, int b)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return ERROR;
    QRect q = r > l && b > t ? NXToDeviceRect(d->st, l, t, r, b) : QRect();
    d->st.clip = d->st.hasClip ? (d->st.clip & q) : QRegion(q);
    d->st.hasClip = true;
    return complexity(d->visible());
}

int ExcludeClipRect(HDC hdc, int l, int t, int r, int b)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return ERROR;
    QRect q = r > l && b > t ? NXToDeviceRect(d->st, l, t, r, b) : QRect();
    QRegion cur = d->st.hasClip ? d->st.clip : QRegion(0, 0, 0x3FFFFFFF, 0x3FFFFFFF);
    d->st.clip = cur - q;
    d->st.hasClip = true;
    return complexity(d->visible());
}

int GetClipBox(HDC hdc, RECT* rc)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || !rc)
        return ERROR;
    QRegion v = d->visible();
    QRect b = v.boundingRect();
    POINT p0 = NXToLogical(d->st, b.left(), b.top()), p1 = NXToLogical(d->st, b.right() + 1, b.bottom() + 1);
    *rc = v.isEmpty() ? RECT{0, 0, 0, 0}
                      : RECT{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x), std::max(p0.y, p1.y)};
    return complexity(v);
}

int GetClipRgn(HDC hdc, HRGN rgn)
{
    NXDCHandle* d = NXDc(hdc);
    auto* r = NXGdiAs<NXRegionHandle>(rgn, OBJ_REGION);
    if (!d || !r)
        return -1;
    if (!d->st.hasClip)
        return 0;
    r->rgn = d->st.clip;
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y)
{
    NXDCHandle* d = NXDc(hdc);
    return d && d->visible().contains(dev(d, x, y));
}

BOOL RectVisible(HDC hdc, const RECT* rc)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || !rc || rc->right <= rc->left || rc->bottom <= rc->top)
        return FALSE;
    return d->visible().intersects(NXToDeviceRect(d->st, rc->left, rc->top, rc->right, rc->bottom));
}

// ============================================================================
// Blits
// ============================================================================
namespace {
// Source pixel -> destination pixel value, with the colour rules of mono bitmaps.
struct Converter {
    NXSurface* src;
    NXSurface* dst;
    NXDCHandle* dstDC;
    NXDCHandle* srcDC;
    bool same;
    std::unordered_map<uint32_t, uint32_t> cache;
    uint32_t monoFg = 0, monoBg = 0;
    uint32_t srcBkValue = 0;

    Converter(NXSurface* s, NXSurface* d, NXDCHandle* dd, NXDCHandle* sd) : src(s), dst(d), dstDC(dd), srcDC(sd)
    {
        same = s->fmt == d->fmt && s->fmt != NXFmt::Idx8 && s->fmt != NXFmt::Mono;
        if (s->fmt == NXFmt::Idx8 && d->fmt == NXFmt::Idx8 && s->colours.size() == d->colours.size())
            same = std::memcmp(s->colours.data(), d->colours.data(), s->colours.size() * sizeof(RGBQUAD)) == 0;
        if (s->fmt == NXFmt::Mono && d->fmt != NXFmt::Mono && dd) {
            // Mono source: 0 bits take the text colour, 1 bits the background colour.
            monoFg = d->fromColour(resolveColourPublic(dd, dd->st.textColour));
            monoBg = d->fromColour(resolveColourPublic(dd, dd->st.bkColour));
        }
        if (d->fmt == NXFmt::Mono && s->fmt != NXFmt::Mono && sd)
            srcBkValue = s->fromColour(resolveColourPublic(sd, sd->st.bkColour));
        bool palDst = d->fmt == NXFmt::Idx8 || d->fmt == NXFmt::Mono;
        if (!same && !palDst) {
            if (s->fmt == NXFmt::Idx8) {
                ownLut.resize(256);
                for (uint32_t v = 0; v < 256; ++v)
                    ownLut[v] = d->fromColour(s->toColour(v));
                lut = ownLut.data();
                lutMask = 255;
            } else if (s->fmt == NXFmt::Rgb565 || s->fmt == NXFmt::Rgb555) {
                // The table of a 16-bit source depends only on the two formats: kept.
                static std::vector<uint32_t> tables[2][6];
                std::vector<uint32_t>& t = tables[s->fmt == NXFmt::Rgb565][(int)d->fmt];
                if (t.empty()) {
                    t.resize(65536);
                    for (uint32_t v = 0; v < 65536; ++v)
                        t[v] = d->fromColour(s->toColour(v));
                }
                lut = t.data();   // shared, not copied
                lutMask = 0xFFFF;
            }
        }
        direct = !same && !palDst && (s->fmt == NXFmt::Bgr24 || s->fmt == NXFmt::Bgrx32);
    }
    std::vector<uint32_t> ownLut;
    const uint32_t* lut = nullptr;   // source value -> destination value
    uint32_t lutMask = 0;
    bool direct = false;         // plain arithmetic conversion
    static COLORREF resolveColourPublic(NXDCHandle* d, COLORREF c);
    uint32_t operator()(uint32_t v)
    {
        if (same)
            return v;
        if (src->fmt == NXFmt::Mono && dst->fmt != NXFmt::Mono)
            return v ? monoBg : monoFg;
        if (dst->fmt == NXFmt::Mono && src->fmt != NXFmt::Mono)
            return v == srcBkValue ? 1u : 0u;
        if (lut)
            return lut[v & lutMask];
        if (direct)
            return dst->fromColour(src->toColour(v));
        auto it = cache.find(v);
        if (it != cache.end())
            return it->second;
        uint32_t r = dst->fromColour(src->toColour(v));
        if (cache.size() < 65536)
            cache.emplace(v, r);
        return r;
    }
};

COLORREF Converter::resolveColourPublic(NXDCHandle* d, COLORREF c)
{
    return resolveColour(d, c);
}

// 16-bit pixels to 32-bit pixels: each channel's bits move to the top of its byte and
// the low bits stay zero, as in every other conversion of this layer (5-6-5 0xF800 is
// 0xF80000). Window pixels are opaque; other 32-bit surfaces keep their top byte.
template <bool k565> inline uint32_t widen16(uint32_t v)
{
    if constexpr (k565)
        return ((v & 0xF800u) << 8) | ((v & 0x07E0u) << 5) | ((v & 0x001Fu) << 3);
    else
        return ((v & 0x7C00u) << 9) | ((v & 0x03E0u) << 6) | ((v & 0x001Fu) << 3);
}

template <bool k565, bool kOpaque> void widen16RowPlain(const uint8_t* src, uint32_t* dst, int n)
{
    for (int i = 0; i < n; ++i) {
        uint16_t v;
        std::memcpy(&v, src + 2 * (size_t)i, 2);
        dst[i] = (kOpaque ? 0xFF000000u : (dst[i] & 0xFF000000u)) | widen16<k565>(v);
    }
}

// The vector forms build each pixel from two 16-bit halves, blue-green and red-top,
// interleaved: blue (v << 3) & 0xF8, green shifted to the high byte of the low half,
// red (v >> 8 or v >> 7) & 0xF8 in the high half under the top byte.
#if defined(__SSE2__)
template <bool k565, bool kOpaque> void widen16RowSse2(const uint8_t* src, uint32_t* dst, int n)
{
    const __m128i mb = _mm_set1_epi16(0x00F8);
    const __m128i mg = _mm_set1_epi16(k565 ? int16_t(0xFC00) : int16_t(0xF800));
    const __m128i top16 = _mm_set1_epi16(kOpaque ? int16_t(0xFF00) : 0);
    const __m128i top = _mm_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * (size_t)i));
        const __m128i bg = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(v, 3), mb),
                                        _mm_and_si128(_mm_slli_epi16(v, k565 ? 5 : 6), mg));
        const __m128i ra = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, k565 ? 8 : 7), mb), top16);
        __m128i lo = _mm_unpacklo_epi16(bg, ra);
        __m128i hi = _mm_unpackhi_epi16(bg, ra);
        __m128i* d = reinterpret_cast<__m128i*>(dst + i);
        if constexpr (!kOpaque) {
            lo = _mm_or_si128(lo, _mm_and_si128(_mm_loadu_si128(d), top));
            hi = _mm_or_si128(hi, _mm_and_si128(_mm_loadu_si128(d + 1), top));
        }
        _mm_storeu_si128(d, lo);
        _mm_storeu_si128(d + 1, hi);
    }
    widen16RowPlain<k565, kOpaque>(src + 2 * (size_t)i, dst + i, n - i);
}
#endif

#if defined(NX_WIDEN_AVX2)
template <bool k565, bool kOpaque> __attribute__((target("avx2"))) void widen16RowAvx2(const uint8_t* src, uint32_t* dst, int n)
{
    const __m256i mb = _mm256_set1_epi16(0x00F8);
    const __m256i mg = _mm256_set1_epi16(k565 ? int16_t(0xFC00) : int16_t(0xF800));
    const __m256i top16 = _mm256_set1_epi16(kOpaque ? int16_t(0xFF00) : 0);
    const __m256i top = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * (size_t)i));
        const __m256i bg = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(v, 3), mb),
                                           _mm256_and_si256(_mm256_slli_epi16(v, k565 ? 5 : 6), mg));
        const __m256i ra = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(v, k565 ? 8 : 7), mb), top16);
        // The interleave works within each 128-bit lane: pixels 0-3 and 8-11, 4-7 and 12-15.
        const __m256i a = _mm256_unpacklo_epi16(bg, ra);
        const __m256i b = _mm256_unpackhi_epi16(bg, ra);
        __m256i lo = _mm256_permute2x128_si256(a, b, 0x20);
        __m256i hi = _mm256_permute2x128_si256(a, b, 0x31);
        __m256i* d = reinterpret_cast<__m256i*>(dst + i);
        if constexpr (!kOpaque) {
            lo = _mm256_or_si256(lo, _mm256_and_si256(_mm256_loadu_si256(d), top));
            hi = _mm256_or_si256(hi, _mm256_and_si256(_mm256_loadu_si256(d + 1), top));
        }
        _mm256_storeu_si256(d, lo);
        _mm256_storeu_si256(d + 1, hi);
    }
    widen16RowPlain<k565, kOpaque>(src + 2 * (size_t)i, dst + i, n - i);
}
#endif

using WidenRow = void (*)(const uint8_t*, uint32_t*, int);

template <bool k565, bool kOpaque> WidenRow widenKernel(NXWidenKernel k)
{
    switch (k) {
#if defined(__SSE2__)
    case NXWidenKernel::Sse2: return widen16RowSse2<k565, kOpaque>;
#endif
#if defined(NX_WIDEN_AVX2)
    case NXWidenKernel::Avx2: return widen16RowAvx2<k565, kOpaque>;
#endif
    default: return widen16RowPlain<k565, kOpaque>;
    }
}

WidenRow widenKernel(NXWidenKernel k, bool is565, bool opaque)
{
    if (is565)
        return opaque ? widenKernel<true, true>(k) : widenKernel<true, false>(k);
    return opaque ? widenKernel<false, true>(k) : widenKernel<false, false>(k);
}

NXWidenKernel bestWidenKernel()
{
    static const NXWidenKernel best = [] {
        for (NXWidenKernel k : {NXWidenKernel::Avx2, NXWidenKernel::Sse2})
            if (NXWidenKernelAvailable(k))
                return k;
        return NXWidenKernel::Plain;
    }();
    return best;
}

// A few helper threads, made on first use, that convert bands of rows of a large copy
// together with the caller. Each band is a fixed range of rows and is taken by whichever
// thread comes first, so the result never depends on the scheduling, and a copy never
// waits for a helper that has not woken up: the caller then converts the bands itself.
class RowBands {
public:
    static RowBands& instance()
    {
        static RowBands* const pool = new RowBands;   // lives until the process ends
        return *pool;
    }

    // Runs job(band) for band 0..bands-1.
    void run(int bands, const std::function<void(int)>& job)
    {
        std::unique_lock<std::mutex> busy(m_runLock, std::try_to_lock);
        if (!busy.owns_lock() || m_threads.empty()) {
            for (int b = 0; b < bands; ++b)
                job(b);
            return;
        }
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_job = &job;
            m_bands = bands;
            m_next = 0;
            ++m_generation;
        }
        m_start.notify_all();
        work(job, bands);
        std::unique_lock<std::mutex> g(m_lock);
        m_job = nullptr;   // helpers that wake from now on find nothing to do
        m_done.wait(g, [&] { return m_active == 0; });
    }

private:
    RowBands()
    {
        // Only the cores the process may run on count: helpers sharing the caller's one
        // core would cost switches and gain nothing.
        unsigned cores = std::thread::hardware_concurrency();
#if defined(__linux__)
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
            cores = unsigned(CPU_COUNT(&allowed));
#endif
        const int n = cores >= 8 ? 3 : cores >= 4 ? 1 : 0;
        for (int i = 0; i < n; ++i)
            m_threads.emplace_back([this] { loop(); });
        for (std::thread& t : m_threads)
            t.detach();
    }
    void work(const std::function<void(int)>& job, int bands)
    {
        for (int b; (b = m_next.fetch_add(1)) < bands;)
            job(b);
    }
    void loop()
    {
        uint64_t seen = 0;
        for (;;) {
            const std::function<void(int)>* job;
            int bands;
            {
                std::unique_lock<std::mutex> g(m_lock);
                m_start.wait(g, [&] { return m_generation != seen; });
                seen = m_generation;
                job = m_job;
                bands = m_bands;
                if (!job)
                    continue;
                ++m_active;
            }
            work(*job, bands);
            std::lock_guard<std::mutex> g(m_lock);
            if (--m_active == 0)
                m_done.notify_one();
        }
    }

    std::vector<std::thread> m_threads;
    std::mutex m_runLock, m_lock;
    std::condition_variable m_start, m_done;
    const std::function<void(int)>* m_job = nullptr;
    int m_bands = 0;
    std::atomic<int> m_next{0};
    uint64_t m_generation = 0;
    int m_active = 0;
};

// Copies the visible part of a 16-bit surface placed at (ox, oy) of a 32-bit surface.
void widen16Region(const QRegion& vis, const NXSurface& src, const NXSurface& dst, int ox, int oy, bool opaque)
{
    const WidenRow widen = widenKernel(bestWidenKernel(), src.fmt == NXFmt::Rgb565, opaque);
    auto rows = [&](const QRect& r, int first, int last) {
        for (int yy = first; yy < last; ++yy) {
            const uint8_t* sp = src.row(yy - oy) + 2 * (size_t)(r.left() - ox);
            uint32_t* dp = reinterpret_cast<uint32_t*>(dst.row(yy)) + r.left();
            widen(sp, dp, r.width());
        }
    };
    for (const QRect& r0 : vis) {
        const QRect r = r0 & QRect(ox, oy, src.w, src.h);
        if (r.isEmpty())
            continue;
        // Small copies are not worth waking the helpers for.
        if ((long long)r.width() * r.height() < 256 * 1024) {
            rows(r, r.top(), r.bottom() + 1);
            continue;
        }
        constexpr int kBands = 16;
        RowBands::instance().run(kBands, [&](int band) {
            const int h = r.height();
            rows(r, r.top() + (int)((long long)h * band / kBands), r.top() + (int)((long long)h * (band + 1) / kBands));
        });
    }
}

// Applies a ternary raster operation to destination pixels (D), source (S) and pattern (P).
uint32_t rop3(DWORD rop, uint32_t d, uint32_t s, uint32_t p, uint32_t mask)
{
    switch (rop) {
    case SRCCOPY: return s & mask;
    case SRCPAINT: return (d | s) & mask;
    case SRCAND: return (d & s) & mask;
    case SRCINVERT: return (d ^ s) & mask;
    case SRCERASE: return (s & ~d) & mask;
    case NOTSRCCOPY: return ~s & mask;
    case NOTSRCERASE: return ~(d | s) & mask;
    case MERGECOPY: return (p & s) & mask;
    case MERGEPAINT: return (~s | d) & mask;
    case PATCOPY: return p & mask;
    case PATPAINT: return (p | ~s | d) & mask;
    case PATINVERT: return (p ^ d) & mask;
    case DSTINVERT: return ~d & mask;
    case BLACKNESS: return 0;
    case WHITENESS: return mask;
    default: {
        // General form: bit i of the rop code's third byte gives the result for (P,S,D) = i.
        uint32_t code = (rop >> 16) & 0xFF, r = 0;
        for (int b = 0; b < 32; ++b) {
            uint32_t bit = 1u << b;
            if (!(mask & bit))
                continue;
            int idx = ((p & bit) ? 4 : 0) | ((s & bit) ? 2 : 0) | ((d & bit) ? 1 : 0);
            if (code & (1u << idx))
                r |= bit;
        }
        return r;
    }
    }
}

bool ropUsesSource(DWORD rop)
{
    uint32_t c = (rop >> 16) & 0xFF;
    return ((c >> 2) & 0x33) != (c & 0x33);
}

// Source-to-destination copy with scaling (nearest pixel) and mirroring.
BOOL blit(NXDCHandle* d, int x, int y, int w, int h, NXSurface* src, NXDCHandle* sd, int sx, int sy, int sw, int sh,
          DWORD rop)
{
    NXSurface* dst = d->surface();
    if (!dst)
        return FALSE;
    if (w == 0 || h == 0)
        return TRUE;
    // Normalise mirrored extents.
    bool flipX = (w < 0) != (sw < 0), flipY = (h < 0) != (sh < 0);
    if (w < 0) {
        x += w + 1;
        w = -w;
    }
    if (h < 0) {
        y += h + 1;
        h = -h;
    }
    if (sw < 0) {
        sx += sw + 1;
        sw = -sw;
    }
    if (sh < 0) {
        sy += sh + 1;
        sh = -sh;
    }
    QRegion vis = d->visible() & QRect(x, y, w, h);
    if (vis.isEmpty())
        return TRUE;
    uint32_t mask = formatMask(dst->fmt);
    uint32_t pat = 0;
    NXBrushHandle* patBrush = nullptr;   // a pattern: one brush pixel for each destination pixel
    if (d->st.brush && d->st.brush->style == BS_PATTERN && !d->st.brush->pattern.empty())
        patBrush = d->st.brush;
    else if (d->st.brush && d->st.brush->style != BS_NULL)
        pat = devicePixel(d, dst, d->st.brush->colour);
    bool useSrc = src && ropUsesSource(rop);
    if (useSrc && rop == SRCCOPY && w == sw && h == sh && !flipX && !flipY && dst->fmt == NXFmt::Bgrx32 &&
        (src->fmt == NXFmt::Rgb565 || src->fmt == NXFmt::Rgb555)) {
        // The frame copy of a 16-bit surface to a window: converted by arithmetic,
        // straight into the destination rows.
        widen16Region(vis, *src, *dst, x - sx, y - sy, d->kind == NXDCHandle::Window);
        d->touched(vis.boundingRect());
        return TRUE;
    }
    Converter conv(src ? src : dst, dst, d, sd);
    for (const QRect& r : vis) {
        for (int yy = r.top(); yy <= r.bottom(); ++yy) {
            int ry = yy - y;
            int syy = 0;
            if (useSrc) {
                ry = flipY ? h - 1 - ry : ry;
                syy = sy + (int)((long long)ry * sh / h);
                if (syy < 0 || syy >= src->h)
                    continue;
            }
            for (int xx = r.left(); xx <= r.right(); ++xx) {
                uint32_t sv = 0;
                if (useSrc) {
                    int rx = xx - x;
                    rx = flipX ? w - 1 - rx : rx;
                    int sxx = sx + (int)((long long)rx * sw / w);
                    if (sxx < 0 || sxx >= src->w)
                        continue;
                    sv = conv(src->read(sxx, syy));
                }
                if (patBrush)
                    pat = devicePixel(d, dst, patBrush->patternAt(d->st, xx, yy));
                if (rop == SRCCOPY)
                    dst->write(xx, yy, sv);
                else
                    dst->write(xx, yy, rop3(rop, dst->read(xx, yy), sv, pat, mask));
            }
        }
    }
    d->touched(vis.boundingRect());
    return TRUE;
}

// Copies for whole rows of one format (the common SRCCOPY case without scaling).
bool fastCopy(NXDCHandle* d, int x, int y, int w, int h, NXSurface* src, int sx, int sy)
{
    NXSurface* dst = d->surface();
    if (!dst || src->fmt != dst->fmt || src->fmt == NXFmt::Idx8 || src->fmt == NXFmt::Mono || w <= 0 || h <= 0)
        return false;
    QRegion vis = d->visible() & QRect(x, y, w, h) & QRect(x - sx, y - sy, src->w, src->h);
    int bpp = src->bitsPerPixel() / 8;
    bool overlap = src->top == dst->top;
    for (const QRect& r : vis) {
        if (overlap) {
            // Same surface: go in the direction that does not overwrite unread pixels.
            bool down = (y - sy) <= 0;
            for (int i = 0; i < r.height(); ++i) {
                int yy = down ? r.top() + i : r.bottom() - i;
                std::memmove(dst->row(yy) + (size_t)r.left() * bpp, src->row(yy - y + sy) + (size_t)(r.left() - x + sx) * bpp,
                             (size_t)r.width() * bpp);
            }
        } else {
            for (int yy = r.top(); yy <= r.bottom(); ++yy)
                std::memcpy(dst->row(yy) + (size_t)r.left() * bpp, src->row(yy - y + sy) + (size_t)(r.left() - x + sx) * bpp,
                            (size_t)r.width() * bpp);
        }
        if (dst->fmt == NXFmt::Bgrx32 && d->kind == NXDCHandle::Window) {
            for (int yy = r.top(); yy <= r.bottom(); ++yy) {
                uint8_t* row = dst->row(yy);
                for (int xx = r.left(); xx <= r.right(); ++xx)
                    row[4 * xx + 3] = 0xFF;
            }
        }
    }
    d->touched(vis.boundingRect());
    return true;
}

// Surfaces used as a blit source from a DC; window backings are snapshotted when
// they are both source and destination of a scaling copy.
NXSurface* sourceSurface(NXDCHandle* s)
{
    return s ? s->surface() : nullptr;
}
} // namespace

bool NXWidenKernelAvailable(NXWidenKernel k)
{
    switch (k) {
    case NXWidenKernel::Plain: return true;
#if defined(__SSE2__)
    case NXWidenKernel::Sse2: return true;
#endif
#if defined(NX_WIDEN_AVX2)
    case NXWidenKernel::Avx2: return NXKernelRuns(NXKernel::Avx2);
#endif
    default: return false;
    }
}

void NXWiden16Row(NXWidenKernel k, const uint8_t* src, uint32_t* dst, int n, bool is565, bool opaque)
{
    widenKernel(NXWidenKernelAvailable(k) ? k : NXWidenKernel::Plain, is565, opaque)(src, dst, n);
}


namespace {
// A logical box given by a corner and signed extents, moved to device coordinates (the
// signs, which mirror a stretch, are kept).
void toDeviceExtent(const NXDCState& st, int& x, int& y, int& w, int& h)
{
    QPoint a = NXToDevice(st, x, y), b = NXToDevice(st, x + w, y + h);
    x = a.x();
    y = a.y();
    w = b.x() - a.x();
    h = b.y() - a.y();
}

// Copies a device box of the source DC to a device box of the destination, scaling when
// their sizes differ; a copy within one surface works from a snapshot.
BOOL blitDevice(NXDCHandle* d, int x, int y, int w, int h, NXDCHandle* s, int sx, int sy, int sw, int sh, DWORD rop)
{
    NXSurface* src = sourceSurface(s);
    if (rop == SRCCOPY && src && w == sw && h == sh) {
        NXSurface copy = *src;
        if (fastCopy(d, x, y, w, h, &copy, sx, sy))
            return TRUE;
    }
    if (src && s == d) {
        NXSurface snap = *src;
        std::vector<uint8_t> buf((size_t)std::abs(src->pitch) * (size_t)src->h);
        for (int yy = 0; yy < src->h; ++yy)
            std::memcpy(buf.data() + (size_t)yy * std::abs(src->pitch), src->row(yy), (size_t)std::abs(src->pitch));
        snap.top = buf.data();
        snap.pitch = std::abs(src->pitch);
        return blit(d, x, y, w, h, &snap, s, sx, sy, sw, sh, rop);
    }
    return blit(d, x, y, w, h, src, s, sx, sy, sw, sh, rop);
}
} // namespace

BOOL BitBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, DWORD rop)
{
    NXDCHandle* d = NXDc(hdst);
    if (!d)
        return FALSE;
    NXDCHandle* s = NXDc(hsrc);
    if (ropUsesSource(rop) && !s)
        return FALSE;
    int sw = w, sh = h;
    toDeviceExtent(d->st, x, y, w, h);
    if (s)
        toDeviceExtent(s->st, sx, sy, sw, sh);
    return blitDevice(d, x, y, w, h, s, sx, sy, sw, sh, rop);
}

BOOL StretchBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, DWORD rop)
{
    NXDCHandle* d = NXDc(hdst);
    if (!d)
        return FALSE;
    NXDCHandle* s = NXDc(hsrc);
    if (ropUsesSource(rop) && (!s || sw == 0 || sh == 0))
        return FALSE;
    toDeviceExtent(d->st, x, y, w, h);
    if (s)
        toDeviceExtent(s->st, sx, sy, sw, sh);
    return blitDevice(d, x, y, w, h, s, sx, sy, sw, sh, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return FALSE;
    if (ropUsesSource(rop))
        return FALSE;
    toDeviceExtent(d->st, x, y, w, h);
    return blit(d, x, y, w, h, nullptr, nullptr, 0, 0, w, h, rop);
}

int StretchDIBits(HDC hdc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* bmi, UINT usage, DWORD rop)
{
    NXDCHandle* d = NXDc(hdc);
    NXSurface src;
    if (!d || !wrapDib(bmi, usage, bits, src, hdc))
        return 0;
    // Source rectangles of bottom-up DIBs are measured from the bottom row.
    int top = bmi->bmiHeader.biHeight > 0 ? src.h - (sy + sh) : sy;
    if (sh < 0 && bmi->bmiHeader.biHeight > 0)
        top = src.h - sy;
    int lines = std::abs(h);
    toDeviceExtent(d->st, x, y, w, h);
    if (!blit(d, x, y, w, h, &src, nullptr, sx, top, sw, sh, rop))
        return 0;
    return lines;
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT startScan, UINT scanLines,
                      const void* bits, const BITMAPINFO* bmi, UINT usage)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || !bmi || !bits)
        return 0;
    const BITMAPINFOHEADER& bh = bmi->bmiHeader;
    long fullH = bh.biHeight < 0 ? -(long)bh.biHeight : bh.biHeight;
    if (startScan != 0 || scanLines < (UINT)std::min<long>(fullH, 0x7FFFFFFF)) {
        // Banded calls: only whole-image calls are used by the program.
        if (startScan >= (UINT)fullH)
            return 0;
    }
    NXSurface src;
    if (!wrapDib(bmi, usage, bits, src, hdc))
        return 0;
    int top = bh.biHeight > 0 ? src.h - (sy + (int)h) : sy;
    // The destination corner is logical; the extents are device pixels.
    QPoint o = dev(d, x, y);
    if (!blit(d, o.x(), o.y(), (int)w, (int)h, &src, nullptr, sx, top, (int)w, (int)h, SRCCOPY))
        return 0;
    return (int)scanLines;
}

int GetDIBits(HDC hdc, HBITMAP hb, UINT start, UINT lines, LPVOID bits, BITMAPINFO* bmi, UINT usage)
{
    auto* b = NXGdiAs<NXBitmapHandle>(hb, OBJ_BITMAP);
    if (!b || !bmi)
        return 0;
    BITMAPINFOHEADER& h = bmi->bmiHeader;
    if (h.biBitCount == 0) {
        // Fill in the bitmap's own layout.
        h.biWidth = b->surf.w;
        h.biHeight = b->surf.h;
        h.biPlanes = 1;
        h.biBitCount = (WORD)b->surf.bitsPerPixel();
        h.biCompression = BI_RGB;
        h.biSizeImage = (DWORD)((((size_t)b->surf.w * h.biBitCount + 31) / 32) * 4 * (size_t)b->surf.h);
        return b->surf.h;
    }
    if (!bits)
        return b->surf.h;
    NXSurface dst;
    h.biWidth = b->surf.w;
    if (!wrapDib(bmi, usage, bits, dst, hdc) || dst.w != b->surf.w)
        return 0;
    HDC mem = CreateCompatibleDC(nullptr);
    NXDCHandle* md = NXDc(mem);
    // Copy rows [start, start+lines) counted from the bottom of a bottom-up DIB.
    NXBitmapHandle tmp;
    tmp.surf = dst;
    releaseState(md->st);
    md->st.bitmap = &tmp;
    int copied = 0;
    for (UINT i = 0; i < lines; ++i) {
        int dibRow = (int)(start + i);
        if (dibRow >= dst.h)
            break;
        int imgRow = h.biHeight > 0 ? dst.h - 1 - dibRow : dibRow;
        if (imgRow < 0 || imgRow >= b->surf.h)
            continue;
        Converter conv(&b->surf, &dst, md, nullptr);
        for (int x = 0; x < dst.w; ++x)
            dst.write(x, imgRow, conv(b->surf.read(x, imgRow)));
        ++copied;
    }
    md->st.bitmap = nullptr;
    DeleteDC(mem);
    return copied;
}

int SetDIBits(HDC hdc, HBITMAP hb, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage)
{
    auto* b = NXGdiAs<NXBitmapHandle>(hb, OBJ_BITMAP);
    NXSurface src;
    if (!b || !wrapDib(bmi, usage, bits, src, hdc) || src.w != b->surf.w)
        return 0;
    HDC mem = CreateCompatibleDC(nullptr);
    NXDCHandle* md = NXDc(mem);
    int copied = 0;
    for (UINT i = 0; i < lines; ++i) {
        int dibRow = (int)(start + i);
        if (dibRow >= src.h)
            break;
        int imgRow = bmi->bmiHeader.biHeight > 0 ? src.h - 1 - dibRow : dibRow;
        if (imgRow < 0 || imgRow >= b->surf.h)
            continue;
        Converter conv(&src, &b->surf, md, nullptr);
        for (int x = 0; x < src.w; ++x)
            b->surf.write(x, imgRow, conv(src.read(x, imgRow)));
        ++copied;
    }
    DeleteDC(mem);
    return copied;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* bmih, DWORD init, const void* bits, const BITMAPINFO* bmi,
                       UINT usage)
{
    if (!bmih)
        return nullptr;
    long w = bmih->biWidth, h = bmih->biHeight < 0 ? -(long)bmih->biHeight : bmih->biHeight;
    if (!validDimensions(w, h))
        return nullptr;
    HBITMAP b = CreateCompatibleBitmap(hdc, (int)w, (int)h);
    if (b && (init & CBM_INIT) && bits && bmi)
        SetDIBits(hdc, b, 0, (UINT)h, bits, bmi, usage);
    return b;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    NXDCHandle* d = NXDc(hdc);
    if (!validDimensions(width, height))
        return nullptr;
    NXFmt fmt;
    std::vector<RGBQUAD> colours;
    if (d && d->kind == NXDCHandle::Memory && d->st.bitmap) {
        fmt = d->st.bitmap->surf.fmt;
        colours = d->st.bitmap->surf.colours;
    } else {
        switch (g_screenBits) {
        case 8: fmt = NXFmt::Idx8; break;
        case 15: fmt = NXFmt::Rgb555; break;
        case 16: fmt = NXFmt::Rgb565; break;
        case 24: fmt = NXFmt::Bgr24; break;
        default: fmt = NXFmt::Bgrx32; break;
        }
        if (fmt == NXFmt::Idx8) {
            colours = screenPalette();
            if (d && d->st.palette) {
                for (size_t i = 0; i < d->st.palette->entries.size() && i < 256; ++i) {
                    const PALETTEENTRY& e = d->st.palette->entries[i];
                    colours[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
                }
            }
        }
    }
    NXBitmapHandle* b = newBitmap(width, height, fmt);
    if (fmt == NXFmt::Idx8)
        b->surf.colours = colours;
    return b;
}

BOOL GdiFlush()
{
    return TRUE;
}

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
    if (old) {
        if (old->selected > 0)
            old->selected--;
        if (old->selected == 0 && old->orphan) {
            freeObject(old);
            return nullptr;
        }
    }
    return old;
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

BOOL ResizePalette(HPALETTE pal, UINT count)
{
    auto* p = NXGdiAs<NXPaletteHandle>(pal, OBJ_PAL);
    if (!p || p->stock || count == 0 || count > 1024)
        return FALSE;
    p->entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
    return TRUE;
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

UINT GetSystemPaletteUse(HDC)
{
    return SYSPAL_STATIC;
}

UINT SetSystemPaletteUse(HDC, UINT)
{
    return SYSPAL_STATIC;
}

void NXFreeDCForTest(HDC h)
{
    if (NXDCHandle* d = NXDc(h))
        freeDC(d);
}

// ============================================================================
// Packed DIBs and bitmap resources
// ============================================================================
namespace {
uint32_t maskChannel(uint32_t v, uint32_t mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    uint32_t max = mask >> shift;
    return (uint32_t)((((uint64_t)((v & mask) >> shift)) * 255 + max / 2) / max);
}
} // namespace

HBITMAP NXCreateBitmapFromPackedDIB(const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (!p || size < sizeof(BITMAPINFOHEADER))
        return nullptr;
    BITMAPINFOHEADER h;
    std::memcpy(&h, p, sizeof h);
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size || h.biPlanes != 1)
        return nullptr;
    long w = h.biWidth, ht = h.biHeight < 0 ? -(long)h.biHeight : h.biHeight;
    if (!validDimensions(w, ht))
        return nullptr;
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return nullptr;
    bool fields = h.biCompression == BI_BITFIELDS;
    if (!(h.biCompression == BI_RGB || (fields && (bpp == 16 || bpp == 32))))
        return nullptr;
    size_t off = h.biSize;
    uint32_t masks[3] = {0, 0, 0};
    if (bpp == 16 && !fields) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    if (bpp == 32 && !fields) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    if (fields) {
        // Masks follow a plain header; larger headers carry them inside.
        size_t at = h.biSize >= 52 ? sizeof(BITMAPINFOHEADER) : h.biSize;
        if (at + 12 > size)
            return nullptr;
        std::memcpy(masks, p + at, 12);
        if (h.biSize < 52)
            off += 12;
    }
    size_t nColours = 0;
    if (bpp <= 8) {
        size_t maxN = (size_t)1 << bpp;
        if (h.biClrUsed > maxN)
            return nullptr;
        nColours = h.biClrUsed ? h.biClrUsed : maxN;
    }
    if (off + nColours * 4 > size)
        return nullptr;
    std::vector<RGBQUAD> table(nColours);
    if (nColours)
        std::memcpy(table.data(), p + off, nColours * 4);
    off += nColours * 4;
    size_t pitch = (((size_t)w * (size_t)bpp + 31) / 32) * 4;
    if (pitch * (size_t)ht > size - off)
        return nullptr;
    HBITMAP hb = CreateCompatibleBitmap(nullptr, (int)w, (int)ht);
    auto* b = NXGdiAs<NXBitmapHandle>(hb, OBJ_BITMAP);
    if (!b)
        return nullptr;
    for (long y = 0; y < ht; ++y) {
        const uint8_t* row = p + off + pitch * (size_t)(h.biHeight > 0 ? ht - 1 - y : y);
        for (long x = 0; x < w; ++x) {
            COLORREF c = 0;
            switch (bpp) {
            case 1:
            case 4:
            case 8: {
                size_t bit = (size_t)x * (size_t)bpp;
                uint32_t idx = (row[bit / 8] >> (8 - bpp - (int)(bit % 8))) & ((1u << bpp) - 1);
                if (idx < nColours)
                    c = RGB(table[idx].rgbRed, table[idx].rgbGreen, table[idx].rgbBlue);
                break;
            }
            case 16: {
                uint32_t v = (uint32_t)row[2 * x] | ((uint32_t)row[2 * x + 1] << 8);
                c = RGB(maskChannel(v, masks[0]), maskChannel(v, masks[1]), maskChannel(v, masks[2]));
                break;
            }
            case 24: c = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
            default: {
                uint32_t v;
                std::memcpy(&v, row + 4 * x, 4);
                c = RGB(maskChannel(v, masks[0]), maskChannel(v, masks[1]), maskChannel(v, masks[2]));
                break;
            }
            }
            b->surf.write((int)x, (int)y, b->surf.fromColour(c));
        }
    }
    return hb;
}

HBITMAP LoadBitmap(HINSTANCE inst, LPCSTR name)
{
    HRSRC r = FindResource(inst, name, RT_BITMAP);
    if (!r)
        return nullptr;
    HGLOBAL g = LoadResource(inst, r);
    const void* data = g ? LockResource(g) : nullptr;
    DWORD size = SizeofResource(inst, r);
    return data ? NXCreateBitmapFromPackedDIB(data, size) : nullptr;
}
