// Painting polygons and regions through GDI, outlines through the line drawer,
// and the horizon polygon's fill.
#include "framework/line.h"
#include "framework/poly.h"
#include "framework/rastersurface.h"
#include "platform/afxwin.h"
#include "platform/windows.h"
#include <algorithm>
#include <cmath>

void PolyShowMessage(const char* text) { AfxMessageBox(text, MB_OK); }

namespace {
// A device context for painting: the one given, else the target surface's
// own (released again when done).
struct PaintDC {
    HDC dc = nullptr;
    RasterSurface* owner = nullptr;
    PaintDC(HDC given, RasterSurface* target)
    {
        if (given) {
            dc = given;
        } else if (target) {
            dc = target->GetDC();
            owner = dc ? target : nullptr;
        }
    }
    ~PaintDC()
    {
        if (owner)
            owner->ReleaseDC(dc);
    }
};

// Fills with a solid brush under a null pen, restoring the DC's objects.
struct SolidNoPen {
    HDC dc;
    HBRUSH brush;
    HPEN pen;
    HGDIOBJ oldBrush, oldPen;
    SolidNoPen(HDC d, COLORREF colour) : dc(d)
    {
        brush = CreateSolidBrush(colour);
        pen = CreatePen(PS_NULL, 0, colour);
        oldBrush = SelectObject(dc, brush);
        oldPen = SelectObject(dc, pen);
    }
    ~SolidNoPen()
    {
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
    }
};

void PaintRectangle(HDC dc, RasterSurface* target, const RgbColour16& c, int left, int top, int right, int bottom)
{
    PaintDC p(dc, target);
    if (!p.dc)
        return;
    SolidNoPen fill(p.dc, PALETTERGB(c.red & 0xFF, c.green & 0xFF, c.blue & 0xFF));
    Rectangle(p.dc, left, top, right, bottom);
}

// Segment clipping to the drawing rectangle; the last inner column and row
// are right - 1 and bottom - 1. Fields of view wider than 0.37 degrees clip
// in 16.16 fixed point, narrower ones in doubles.
int ClipSegment(POINT& a, POINT& b, int left, int top, int right, int bottom, double fov)
{
    const int r = right - 1, btm = bottom - 1;
    const int minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    const int minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
    if (maxX <= left || minX >= r || maxY <= top || minY >= btm)
        return 0;
    if (maxX < r && minX > left && maxY < btm && minY > top)
        return 1;
    const bool exact = fov <= 0.6457718232379 * 0.01;
    // Moves the end with the larger (or smaller) coordinate onto an edge.
    auto stage = [&](bool onX, bool reject) -> bool {
        const POINT a0 = a, b0 = b;
        const LONG ca = onX ? a0.x : a0.y, cb = onX ? b0.x : b0.y;
        if (ca == cb)
            return true;
        const int hi = onX ? r : btm, lo = onX ? left : top;
        for (int edge : {hi, lo}) {
            POINT* moved;
            if (edge == hi)
                moved = ca > cb ? &a : &b;  // equal values: the first point counts as the smaller
            else
                moved = ca <= cb ? &a : &b;
            const LONG oa = onX ? a0.y : a0.x, ob = onX ? b0.y : b0.x;
            LONG other;
            if (exact) {
                // Differences of far-off points do not fit a LONG: work them out wider.
                double t = (double(edge) - ca) / (double(cb) - ca);
                if (!(t > 0.0 && t < 1.0))
                    continue;
                other = LONG(oa + t * (double(ob) - oa));
            } else {
                int64_t t = ((int64_t(edge) - ca) * 65536) / (int64_t(cb) - ca);
                if (!(t > 0 && t < 0xFFFF))
                    continue;
                other = LONG(oa + (((int64_t(ob) - oa) * t) >> 16));
            }
            if (onX) {
                moved->x = edge;
                moved->y = other;
            } else {
                moved->x = other;
                moved->y = edge;
            }
            if (reject) {
                auto out = [&](LONG y) { return exact ? (y < top || y > btm) : (y <= top || y >= btm); };
                if (out(a.y) && out(b.y))
                    return false;
            }
        }
        return true;
    };
    if (!stage(true, true))
        return 0;
    stage(false, false);
    return 1;
}
}  // namespace

void NXPoly::PaintPolygon(HDC dc, RasterSurface* target)
{
    if ((!dc && !target) || !m_paintPoints || m_paintCount <= 0)
        return;
    PaintDC p(dc, target);
    if (!p.dc)
        return;
    // Each component a little brighter, held at 255 (a sum taken modulo 256
    // would turn near-white fills almost black).
    auto up = [](uint16_t c) { return std::min((c & 0xFF) + 8, 255); };
    const COLORREF colour = PALETTERGB(up(m_colour.red), up(m_colour.green), up(m_colour.blue));
    SolidNoPen fill(p.dc, colour);
    Polygon(p.dc, m_paintPoints, m_paintCount);
}

void NXPoly::Fill(RasterSurface* target, HDC dc, int left, int top, int right, int bottom)
{
    if (!ClipToRect(left, top, right, bottom))
        return;
    if (m_clipFlags) {
        m_paintPoints = ClipOutputPoints();
        m_paintCount = m_count;
    } else {
        if (!ReserveTemp(m_count))
            return;
        if (!m_temp) {
            ReportPolyProblemOnce("Invalid Temp storage ");
            return;
        }
        for (int i = 0; i < m_count; ++i)
            m_temp[i] = {LONG(m_vertices[i].x), LONG(m_vertices[i].y)};
        m_paintPoints = m_temp;
        m_paintCount = m_count;
    }
    PaintPolygon(dc, target);
}

void NXPoly::DrawOutline(RasterSurface* target, HDC dc, int left, int top, int right, int bottom)
{
    m_outlineDC = dc;
    const bool gdi = (dc && GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER) || !target;
    if (gdi && !dc)
        return;
    for (int k = 0; k + 1 < m_count; ++k) {
        const PolyVertex &v0 = m_vertices[k], &v1 = m_vertices[k + 1];
        if (!v0.visible && !v1.visible)
            continue;
        POINT a = {LONG(v0.x), LONG(v0.y)}, b = {LONG(v1.x), LONG(v1.y)};
        if (!ClipSegment(a, b, left, top, right, bottom, 0.1))
            continue;
        if (gdi) {
            ::MoveToEx(dc, a.x, a.y, nullptr);
            ::LineTo(dc, b.x, b.y);
        } else {
            // The rectangle clip keeps the points on the raster; the raster
            // clip guards what a rectangle larger than the raster would leave.
            DrawClippedRasterLine(a.x, a.y, b.x, b.y);
        }
    }
}

void NXPoly::MakeRegion(RegionHolder& holder)
{
    if (m_count <= 0 || !ReserveTemp(m_count))
        return;
    for (int i = 0; i < m_count; ++i)
        m_temp[i] = {LONG(m_vertices[i].x), LONG(m_vertices[i].y)};
    HRGN rgn = CreatePolygonRgn(m_temp, m_count, WINDING);
    if (rgn) {
        holder.Attach(rgn);
        // The region is made here for the holder alone: it owns it, so a combine, a fill or
        // the holder's end deletes it (regions were left behind at every figure drawn).
        holder.SetOwned(1);
    }
}

void HorizonPolygon::FillOutside(CDC* cdc, RasterSurface* target, int left, int top, int right, int bottom, int flags)
{
    FillOutside(cdc ? cdc->GetSafeHdc() : nullptr, target, left, top, right, bottom, flags);
}

void HorizonPolygon::FillOutside(HDC dc, RasterSurface* target, int left, int top, int right, int bottom, int flags)
{
    const bool outside = (flags & OutsideMode) != 0, region = (flags & RegionMode) != 0;
    SetStartRect(left, top, right, bottom);
    EdgeRing ring;
    const double xs[4] = {double(left), double(left), double(right), double(right)};
    const double ys[4] = {double(top), double(bottom), double(bottom), double(top)};
    ring.Build(xs, ys, 4);
    const int n = m_vertices ? ring.CountCrossings(m_vertices, m_count) : 0;
    if (n == 0 && !region) {
        if (!outside)
            PaintRectangle(dc, target, m_colour, left, top, right, bottom);
        return;
    }
    if (n == 2) {
        if (!CollectPoints())
            return;
        ring.CloseAlongBorder(m_temp, &m_paintCount, 0);
        m_paintPoints = m_temp;
        PaintPolygon(dc, target);
        return;
    }
    if (n > 2 && !region && !HasVisibleInside(left, top, right, bottom)) {
        if (!outside)
            PaintRectangle(dc, target, m_colour, left, top, right, bottom);
        return;
    }
    if (!outside) {
        Fill(target, dc, left, top, right, bottom);
        return;
    }
    RegionHolder area;
    area.Attach(CreateRectRgn(left, top, right, bottom));
    area.SetOwned(1);
    if (ClipToRect(left, top, right, bottom)) {
        RegionHolder shape;
        MakeRegion(shape);
        shape.SetOwned(1);
        area.Combine(shape, 1);
    }
    area.FillAndDelete(int32_t(m_colour.red | (uint32_t(m_colour.green) << 16)), m_colour.blue, dc, target);
}

// ---------------------------------------------------------------- RegionHolder

void RegionHolder::Attach(HRGN region)
{
    m_region = region;
    m_owned = 0;
}

HRGN RegionHolder::Detach()
{
    HRGN r = m_region;
    m_region = nullptr;
    m_owned = 0;
    return r;
}

void RegionHolder::Delete()
{
    if (m_region && m_owned)
        DeleteObject(m_region);
    m_region = nullptr;
}

void RegionHolder::Combine(RegionHolder& other, int mode)
{
    if (mode != 0 && mode != 1)
        return;
    const bool otherOwned = other.Owned() != 0;
    HRGN rgn = other.Detach();
    if (!rgn)
        return;
    if (!m_region) {
        if (mode == 0) {
            m_region = rgn;
            m_owned = otherOwned;
            return;
        }
    } else {
        CombineRgn(m_region, m_region, rgn, mode == 0 ? RGN_OR : RGN_DIFF);
    }
    if (otherOwned)
        DeleteObject(rgn);
}

void RegionHolder::FillAndDelete(int32_t redGreen, int32_t blue, HDC dc, RasterSurface* target)
{
    if (m_region) {
        PaintDC p(dc, target);
        if (p.dc) {
            HBRUSH brush = CreateSolidBrush(RGB(redGreen & 0xFF, (uint32_t(redGreen) >> 16) & 0xFF, blue & 0xFF));
            HPEN pen = CreatePen(PS_NULL, 0, 0);
            HGDIOBJ oldPen = SelectObject(p.dc, pen);
            FillRgn(p.dc, m_region, brush);
            SelectObject(p.dc, oldPen);
            DeleteObject(pen);
            DeleteObject(brush);
        }
    }
    Delete();
}
