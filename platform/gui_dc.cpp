// Drawing layer: device contexts, their state, mapping and clipping.
#include "platform/gui_gdi_internal.h"
#include "platform/winkernel.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

using namespace nxgdi;

// ============================================================================
// Device contexts
// ============================================================================
NXDCHandle* NXDc(HDC h)
{
    if (!h)
        return nullptr;
    auto* d = reinterpret_cast<NXDCHandle*>(h);
    // The handle is the object's address, so it is looked up among the live DCs before anything
    // reads through it. A handle that was freed or never issued gives nullptr, which the callers
    // turn into their failure value.
    return liveDCs().count(d) ? d : nullptr;
}

namespace nxgdi {
// Starts a DC on the stock objects, so drawing code finds a pen, brush, font and palette even if
// nothing was ever selected. The selection counts are taken once at the end by retainState, which
// therefore has to follow the last assignment to the state.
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

// Gives back the selection counts held by the live state and by every state still on the save
// stack, since SaveDC took separate counts for each copy. An unmatched SaveDC thus leaves no
// object marked as selected.
void freeDC(NXDCHandle* d)
{
    NXFreePrintJob(d);
    releaseState(d->st);
    for (auto& s : d->saved)
        releaseState(s);
    liveDCs().erase(d);
    delete d;
}

// All screen DCs share this one-pixel image, so drawing to the screen leaves nothing beyond a
// single pixel. Both objects are static because the surface points straight into the image's
// memory.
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
} // namespace nxgdi

// Finds the pixels the DC draws on. A window DC without its window, or a memory DC without a
// bitmap, has none, so callers must expect nullptr.
NXSurface* NXDCHandle::surface()
{
    NXSurface& windowSurf = windowSurface;
    switch (kind) {
    case Window: {
        NXWindowHandle* w = (wnd && NXWin(wnd->handle())) ? wnd : nullptr;
        if (!w)
            return nullptr;
        w->ensureBacking();
        // The descriptor is refilled on each call because the backing image can be replaced
        // between calls, and its address and pitch change with it. Ask for the surface again after
        // anything that may resize the window.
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

// Intersects the surface bounds with both clips, in device pixels. The paint clip lies outside the
// saved state, so neither RestoreDC nor a new clip region can widen drawing past the area that
// BeginPaint handed out.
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
    // Inside a paint event the area is only noted. Outside one, Qt's update() queues a repaint
    // that copies the backing later, so nothing appears on the widget at the moment of drawing.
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
    // The window's own font replaces the stock font chosen by newDC. The swap is done by hand, so
    // the count must drop on the old font and rise on the new one, or freeDC would release a
    // selection that was never counted.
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
    // A null window means the whole screen, while a handle that names no window fails. Each
    // successful call makes a new DC with default state, so each needs its own ReleaseDC.
    if (!h)
        return reinterpret_cast<HDC>(newDC(NXDCHandle::Screen));
    NXWindowHandle* w = NXWin(h);
    if (!w)
        return nullptr;
    return NXMakeWindowDC(w);
}

HDC GetWindowDC(HWND h)
{
    // The DC has the same origin and surface as one from GetDC; no separate frame area is
    // addressed.
    return GetDC(h);
}

int ReleaseDC(HWND, HDC hdc)
{
    NXDCHandle* d = NXDc(hdc);
    // Memory DCs are refused here and have to go through DeleteDC. The window argument plays no
    // part, as the DC knows its own window.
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
    // The update region is cut to the backing image, so invalid areas outside the current window
    // size are dropped.
    QRegion upd = w->invalid & QRect(0, 0, w->backing.width(), w->backing.height());
    bool erase = w->eraseDue;
    // Both marks are cleared before WM_ERASEBKGND is sent. Anything the handler invalidates is
    // then kept for the next paint instead of being wiped here.
    w->invalid = QRegion();
    w->eraseDue = false;
    HDC hdc = NXMakeWindowDC(w);
    NXDCHandle* d = NXDc(hdc);
    d->paintClip = upd;
    d->hasPaintClip = true;
    ps->hdc = hdc;
    QRect b = upd.boundingRect();
    // QRect's right and bottom are the last pixels inside, RECT's are one past them. An update 10
    // pixels wide at 0 has right() 9 and becomes a RECT with right 10.
    ps->rcPaint = upd.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    ps->fErase = TRUE;
    if (erase && !upd.isEmpty()) {
        // The erase handler may destroy the window, and its handle may then name another one. The
        // serial taken before the call tells the two apart, and in either case the remaining step
        // is skipped.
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
    // The DC is freed even when the window has gone in the meantime, so each BeginPaint needs its
    // EndPaint or the DC stays in the live set. Outside a Qt paint event the painted area must
    // also be queued for copying to the widget.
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
    // The reference DC is ignored. The new DC's size and depth come from whichever bitmap is
    // selected into it, at first the default one.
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
    // The driver, device and settings are not looked at; the result is a plain screen DC.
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
    // The copy takes its own selection counts, so an object stays marked as selected while any
    // saved state still refers to it. The result is the new depth, 1 for the first save, and can
    // be passed to RestoreDC.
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
    // Positive numbers are absolute levels and negative ones count back from the newest. With
    // three saves, 3 and -1 both give index 2, while 1 and -3 give index 0; 0 gives -1 and is
    // refused.
    int idx = saved < 0 ? n + saved : saved - 1;
    if (idx < 0 || idx >= n)
        return FALSE;
    releaseState(d->st);
    d->st = d->saved[(size_t)idx];   // the saved copy's selection counts move to the live state
    // States newer than the restored one are discarded, so their counts must be released, but not
    // those of the restored copy, which the live state now owns. Restoring level 2 of 3 releases
    // the third and leaves one on the stack.
    for (int i = n - 1; i > idx; --i)
        releaseState(d->saved[(size_t)i]);
    d->saved.resize((size_t)idx);
    return TRUE;
}

void NXSetScreenBitsPerPixel(int bits)
{
    // Any other depth is ignored and the previous setting stays.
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
    // An unknown or null DC is not an error here: it is answered with the values of the screen.
    NXSurface* s = d ? d->surface() : nullptr;
    int bits = g_screenBits;
    // Only a memory DC reports the depth of its own bitmap; window and screen DCs report the
    // configured screen depth, whatever format the backing has.
    if (d && d->kind == NXDCHandle::Memory && s)
        bits = s->bitsPerPixel();
    // This size stands in when Qt reports no primary screen. The application object has to exist
    // before the screen is asked for.
    QRect scr(0, 0, 1024, 768);
    NXEnsureApplication();
    if (QScreen* q = QGuiApplication::primaryScreen())
        scr = q->geometry();
    switch (index) {
    case DRIVERVERSION: return 0x400;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return (d && d->kind == NXDCHandle::Memory && s) ? s->w : scr.width();
    case VERTRES: return (d && d->kind == NXDCHandle::Memory && s) ? s->h : scr.height();
    // Millimetres at 96 pixels per inch, with 25.4 / 96 written as 254 / 960 to stay in integers:
    // 1920 pixels give 508 mm. It has to agree with the 96 returned for LOGPIXELSX and LOGPIXELSY.
    case HORZSIZE: return scr.width() * 254 / 960;
    case VERTSIZE: return scr.height() * 254 / 960;
    // A 15-bit surface is announced as 16, since its pixels take two bytes.
    case BITSPIXEL: return bits == 15 ? 16 : bits;
    case PLANES: return 1;
    case NUMBRUSHES: case NUMPENS: return -1;
    case NUMFONTS: return 0;
    case NUMCOLORS: return bits <= 8 ? 20 : -1;
    case ASPECTX: case ASPECTY: return 36;
    // The diagonal of the 36 by 36 pixel aspect: the square root of 2592 is about 50.9.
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
        // Bitmaps can be selected only into memory DCs, because the other kinds draw on a surface
        // of their own.
        if (d->kind != NXDCHandle::Memory)
            return nullptr;
        old = st.bitmap;
        st.bitmap = static_cast<NXBitmapHandle*>(o);
        break;
    case OBJ_REGION: {
        // A region becomes the clip instead of a selected object. The value returned is the result
        // code of SelectClipRgn cast to a handle, so it must not be selected back or deleted.
        int r = SelectClipRgn(hdc, reinterpret_cast<HRGN>(static_cast<NXRegionHandle*>(o)));
        return reinterpret_cast<HGDIOBJ>((intptr_t)r);
    }
    default: return nullptr;
    }
    // The new object is counted before the old one is released. Reselecting the current pen
    // therefore takes its count from 1 to 2 and back to 1, without passing through 0.
    o->selected++;
    return releaseSelection(old);
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return nullptr;
    // The object returned is still selected and its count is unchanged, so the caller does not own
    // it.
    switch (type) {
    case OBJ_PEN: return d->st.pen;
    case OBJ_BRUSH: return d->st.brush;
    case OBJ_FONT: return d->st.font;
    case OBJ_PAL: return d->st.palette;
    case OBJ_BITMAP: return d->st.bitmap;
    default: return nullptr;
    }
}

// Defines a setter and getter pair for one state field. Values are stored unchecked, and an
// unknown DC yields 0, which for a colour cannot be told from black.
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
    // The valid codes run from 1 to 16, so a result of 0 can only mean failure.
    return swapMode(hdc, &NXDCState::rop2, rop, rop >= R2_BLACK && rop <= R2_WHITE);
}

int SetPolyFillMode(HDC hdc, int mode)
{
    return swapMode(hdc, &NXDCState::polyFill, mode, mode == ALTERNATE || mode == WINDING);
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
    // Every value is accepted, unlike in the other mode setters.
    return swapMode(hdc, &NXDCState::stretchMode, mode, true);
}

// ---- mapping ----------------------------------------------------------------------
bool NXScaled(const NXDCState& st)
{
    // Compares the extents side by side and ignores the origins, so a pure shift is not scaling.
    // An axis flip, such as -1 against 1, does count.
    return st.vpExt.cx != st.winExt.cx || st.vpExt.cy != st.winExt.cy;
}

namespace {
// (v - from) * num / den + to, rounded to the nearest integer (halves away from zero).
int mapAxis(long long v, long long from, long long num, long long den, long long to)
{
    // The product is formed in 64 bits because two int-sized factors can exceed 32. The divisor
    // must not be zero, which setExtent and fixIsotropic ensure for the extents.
    long long n = (v - from) * num;
    if (den < 0) {
        n = -n;
        den = -den;
    }
    // Integer division truncates towards zero, so the negative side is rounded as a positive
    // number and negated. With den 2, n = 5 gives 12 / 4 = 3 and n = -5 gives -3.
    long long q = n >= 0 ? (2 * n + den) / (2 * den) : -((-2 * n + den) / (2 * den));
    // Clamping to half the int range keeps later differences, such as a rectangle's width, from
    // overflowing.
    return (int)std::clamp<long long>(q + to, INT_MIN / 2, INT_MAX / 2);
}
} // namespace

QPoint NXToDevice(const NXDCState& st, int x, int y)
{
    // With window origin 50 and extent 200, viewport origin 10 and extent 100, x = 150 becomes 100
    // * 100 / 200 + 10 = 60.
    return QPoint(mapAxis(x, st.winOrg.x, st.vpExt.cx, st.winExt.cx, st.vpOrg.x),
                  mapAxis(y, st.winOrg.y, st.vpExt.cy, st.winExt.cy, st.vpOrg.y));
}

POINT NXToLogical(const NXDCState& st, int x, int y)
{
    // The same formula with window and viewport exchanged. Rounding makes the round trip inexact
    // when scaling down: at half size, logical 101 maps to device 51 and comes back as 102.
    return POINT{mapAxis(x, st.vpOrg.x, st.winExt.cx, st.vpExt.cx, st.winOrg.x),
                 mapAxis(y, st.vpOrg.y, st.winExt.cy, st.vpExt.cy, st.winOrg.y)};
}

QRect NXToDeviceRect(const NXDCState& st, int l, int t, int r, int b)
{
    QPoint a = NXToDevice(st, l, t), c = NXToDevice(st, r, b);
    // A negative extent can swap the corners, so they are put in order first. QRect takes
    // inclusive corners, hence the -1: edges 0 and 10 give pixels 0 to 9, and equal edges give an
    // empty rectangle.
    int x0 = std::min(a.x(), c.x()), x1 = std::max(a.x(), c.x());
    int y0 = std::min(a.y(), c.y()), y1 = std::max(a.y(), c.y());
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

int NXLengthToDeviceX(const NXDCState& st, int n)
{
    // With both origins at 0 only the scale applies, and the sign of a flipped axis is dropped. A
    // short length can round down to 0.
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
    // For a 100 by 100 window and a 200 by 100 viewport the scales are 2 and 1, so the viewport
    // width shrinks to 100. The sign is kept to preserve a flipped axis, and the minimum of 1
    // keeps the extent usable as a divisor.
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
    // Only the extents are reset; the origins keep their values in every mode.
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
    // The previous extent is reported even if the new one is then ignored or refused.
    if (old)
        *old = e;
    if (d->st.mapMode == MM_TEXT)
        return TRUE;
    if (x == 0 || y == 0)
        return FALSE;
    e = SIZE{x, y};
    // In isotropic mode the shrunk viewport overwrites the requested one, so the window extent
    // should be set first. From a 1 by 1 window, asking for a 200 by 100 viewport stores 100 by
    // 100, and a later 200 by 100 window cuts that to 100 by 50.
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

// Moves the viewport or window origin (member `which` of the DC state) to (x, y); the
// previous origin goes to `old`.
BOOL moveOrigin(HDC hdc, POINT NXDCState::*which, int x, int y, POINT* old)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return FALSE;
    POINT& o = d->st.*which;
    if (old)
        *old = o;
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
    return moveOrigin(hdc, &NXDCState::vpOrg, x, y, old);
}

BOOL GetViewportOrgEx(HDC hdc, POINT* org)
{
    return readMapping(hdc, &NXDCState::vpOrg, org);
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old)
{
    return moveOrigin(hdc, &NXDCState::winOrg, x, y, old);
}

BOOL GetWindowOrgEx(HDC hdc, POINT* org)
{
    return readMapping(hdc, &NXDCState::winOrg, org);
}

BOOL LPtoDP(HDC hdc, POINT* pts, int count)
{
    NXDCHandle* d = NXDc(hdc);
    // A null array is accepted as long as there is nothing to convert.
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
    // The origin is stored as given, without going through the mapping, and is saved and restored
    // with the rest of the state.
    if (old)
        *old = d->st.brushOrg;
    d->st.brushOrg = POINT{x, y};
    return TRUE;
}
