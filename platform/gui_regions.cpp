// Drawing layer: regions and their drawing.
#include "platform/gui_gdi_internal.h"
#include "platform/winkernel.h"

#include <QPainterPath>

#include <algorithm>

using namespace nxgdi;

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
    // A mask past any window's or page's size (points far out, from a damaged file) is not
    // made either: as with one that cannot be made, there are no pixels to find.
    constexpr int64_t kMostMaskPixels = int64_t(1) << 29;
    if (int64_t(box.width()) * box.height() > kMostMaskPixels)
        return QRegion();
    QImage m(box.size(), QImage::Format_Grayscale8);
    // No mask that large can be made (points far out): there are no pixels to find, and
    // none of its rows need to be walked.
    if (m.isNull())
        return QRegion();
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

BOOL PtInRegion(HRGN rgn, int x, int y)
{
    auto* r = NXGdiAs<NXRegionHandle>(rgn, OBJ_REGION);
    return r && r->rgn.contains(QPoint(x, y));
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

