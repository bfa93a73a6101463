// Drawing layer: lines, shapes, fills and pixels. Every operation works on the pixels of
// the target surface, so raster operations and 8-bit palette surfaces behave alike for
// every primitive.
#include "platform/gui_gdi_internal.h"
#include "platform/winkernel.h"

#include <QPainterPath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define NX_WIDEN_AVX2 1
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

using namespace nxgdi;

// ============================================================================
// Primitive drawing
// ============================================================================
namespace nxgdi {
// Resolves a colour (RGB, PALETTEINDEX, PALETTERGB) to RGB through the DC's palette.
COLORREF resolveColour(NXDCHandle* d, COLORREF c)
{
    // A high byte of 1 marks a palette index, so 0x01000005 means entry 5. An 8-bit surface gets
    // the value back unresolved; other surfaces get the palette entry's RGB, or black (0) when
    // there is no palette or the index is past its end.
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
    // Dropping the high byte turns a PALETTERGB value such as 0x02102030 into plain 0x102030; no
    // palette lookup takes place for it.
    return c & 0xFFFFFF;
}

// Turns a colour into the pixel value that surface s stores. resolveColour looks at the DC's own
// surface to decide whether an index stays an index, so s has to be that same surface, as it is
// for the callers here.
uint32_t devicePixel(NXDCHandle* d, NXSurface* s, COLORREF c)
{
    return s->fromColour(resolveColour(d, c));
}

// Returns the run lengths of a pen style in pixels, drawn runs and gaps in turn, starting with a
// drawn one, and sets n to their count. PS_DASH repeats every 18 + 6 = 24 pixels. Solid and
// unlisted styles give null with n = 0, which thinLine takes as an unbroken line. The arrays are
// static, so the pointer stays valid after the call.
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

// Carried from one thinLine call to the next so that a dash pattern runs on round the corners of a
// polyline; a fresh one starts at the beginning of the first dash.
struct LineState {
    int patPos = 0;   // position in the style pattern
};

// Steps from (x0, y0) to (x1, y1) as thin lines go, calling visit(x, y) at each pixel, the
// last one only when asked.
template <typename Visit>
void stepLine(int x0, int y0, int x1, int y1, bool includeLast, Visit visit)
{
    // Integer error stepping with dy held negative. From (0, 0) to (3, 1), dx = 3, dy = -1 and err
    // starts at 2; the visits are (0, 0), (1, 0), (2, 1) and, if asked for, (3, 1).
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0, y = y0;
    for (;;) {
        // Tested before the visit, so a line whose two ends are equal visits nothing unless the
        // last point is wanted.
        const bool last = x == x1 && y == y1;
        if (last && !includeLast)
            break;
        visit(x, y);
        if (last)
            break;
        // Doubled once and used by both tests below: the first test changes err, and the second
        // must still judge the old value. When both pass, the step is diagonal.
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
    // The pen is used without a check; both callers return early when it is missing or PS_NULL.
    NXPenHandle* pen = d->st.pen;
    uint32_t pix = devicePixel(d, s, pen->colour);
    uint32_t bk = devicePixel(d, s, d->st.bkColour);
    int n = 0;
    const int* pat = penPattern(pen->style, n);
    int total = 0;
    for (int i = 0; i < n; ++i)
        total += pat[i];
    // The conditions rule out everything that needs plot: gaps, a raster operation that reads the
    // old pixel, and a clip of several rectangles.
    if (!pat && d->st.rop2 == R2_COPYPEN && clip.single() && !NXPlainDrawing() &&
        (s->fmt == NXFmt::Rgb565 || s->fmt == NXFmt::Rgb555)) {
        // A solid line copied into one clip rectangle of a 16-bit surface: each pixel
        // written straight.
        const int l = clip.bound.left(), t = clip.bound.top(), r = clip.bound.right(), b = clip.bound.bottom();
        const uint16_t v = uint16_t(pix);
        // The line is walked over its whole length and pixels outside the bound are dropped one by
        // one. Moving the end points to the clip edge instead could change which pixels a slanted
        // line takes. The bounds are inclusive, as QRect's right() and bottom() are.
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
        // Finds the run that holds the current position. For PS_DASHDOT (9, 6, 3, 6, total 24),
        // position 16 loses 9 and then 6, leaving 1 in run 2; even runs are drawn in the pen
        // colour, odd runs are gaps.
        int p = ls.patPos % total, seg = 0;
        while (p >= pat[seg]) {
            p -= pat[seg];
            ++seg;
        }
        if ((seg & 1) == 0)
            plot(s, clip, x, y, pix, d->st.rop2);
        else if (d->st.bkMode == OPAQUE)
            plot(s, clip, x, y, bk, d->st.rop2);
        // Advances for each visited pixel, including gaps left transparent, so the pattern depends
        // on the distance along the line and not on what was drawn.
        ls.patPos++;
    });
}

// The pen's width in device pixels: width 0 is always one pixel, others scale with the
// mapping along x.
int penWidth(NXDCHandle* d)
{
    // Widths 0 and 1, and a missing pen, skip the mapping and stay one pixel at any scale. The
    // lower limit of 1 keeps a wider pen from vanishing when the mapping shrinks it.
    NXPenHandle* pen = d->st.pen;
    if (!pen || pen->width <= 1)
        return 1;
    return std::max(1, NXLengthToDeviceX(d->st, pen->width));
}

// White, because the masks count white as covered; the real pen colour is applied later when the
// mask is written to the surface.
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
    // Starts as a null rectangle, which the union ignores, so the first point sets it. Each point
    // counts as a 1 x 1 rectangle, and the box then grows by the pen width on each side to hold
    // the stroke.
    QRect box;
    for (const QPoint& p : pts)
        box |= QRect(p, QSize(1, 1));
    int w = penWidth(d);
    box.adjust(-w, -w, w, w);
    if (w <= 1) {
        Clip clip(vis);
        // One state for all the segments, so dashes continue across the corners.
        LineState ls;
        size_t n = pts.size();
        // Each segment leaves out its end point, which the next one draws as its start. Joints are
        // therefore plotted once, which matters for operations such as R2_XORPEN, where a second
        // plot would undo the first. An open line's final point stays undrawn.
        for (size_t i = 0; i + 1 < n; ++i)
            thinLine(d, s, clip, pts[i].x(), pts[i].y(), pts[i + 1].x(), pts[i + 1].y(), ls, false);
        if (closed && n > 1)
            thinLine(d, s, clip, pts[n - 1].x(), pts[n - 1].y(), pts[0].x(), pts[0].y(), ls, false);
        if (closed || n == 1) {
            // A closed figure's outline ends where it began (already drawn); a single point draws nothing.
        }
    } else {
        // A wide stroke is painted as one mask, so places where its segments overlap still get the
        // raster operation once. The half-pixel offset puts the points at pixel centres.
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
    // The painter is shifted so that `paint` can keep using device coordinates while the image
    // starts at the box's corner. The preset white brush and absent pen let a plain drawRect cover
    // exactly its rectangle. With smoothing off, pixels come out fully white or black, and readers
    // need to test just one bit.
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
    // The mask is made for the visible part alone, so a large shape that is mostly clipped costs
    // little.
    QRect box = vis.boundingRect();
    const QImage mask = coverageMask(box, paint);
    uint32_t fm = formatMask(s->fmt);
    for (const QRect& r : vis)
        for (int y = r.top(); y <= r.bottom(); ++y) {
            // The row pointer is moved back by the box's left edge so that m can be indexed with
            // device x: with the box starting at 10, m[10] is the mask's first pixel.
            const QRgb* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y - box.top())) - box.left();
            for (int x = r.left(); x <= r.right(); ++x) {
                // 0x00800000 is the top bit of red, set in white and clear in black.
                if (!(m[x] & 0x00800000))
                    continue;
                // Converted anew for each pixel, because the pattern can give a different colour
                // at each position.
                uint32_t pix = devicePixel(d, s, b->patternAt(d->st, x, y));
                s->write(x, y, rop == R2_COPYPEN ? pix : rop2(rop, s->read(x, y), pix, fm));
            }
        }
    d->touched(box);
}

// Fills with the DC's brush through a coverage mask.
void fillWithBrush(NXDCHandle* d, const QRect& box, int rop, const std::function<void(QPainter&)>& paint)
{
    // The mask routines below take the colour from the DC's selected brush; with no brush or a
    // BS_NULL one the shape keeps its interior untouched.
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
        // Horizontal lines are the starting choice, so HS_HORIZONTAL and any unlisted hatch value
        // end up there through the default case.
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
} // namespace nxgdi

namespace {

// Writes `colour` where the mask (its pixel 0, 0 at device point `origin`) is set, within
// the visible region `vis`.
void blitCoverage(NXDCHandle* d, NXSurface* s, const QRegion& vis, const QPoint& origin, const QImage& mask,
                  COLORREF colour, int rop)
{
    // The mask is read without bounds checks, so `vis` must lie inside the area the mask covers
    // from `origin`. Both callers see to this by intersecting the visible region with the mask's
    // box first.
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
                    // Shared by the vector loop and the scalar loop after it. For pixels 3 to 12
                    // the vector loop takes 3-6 and 7-10, stops at 11 because 11 + 4 exceeds 13,
                    // and the scalar loop finishes 11 and 12.
                    int x = r.left();
#if defined(__SSE2__)
                    // Four pixels at a time: the covered ones take the colour, the pad byte kept.
                    const __m128i bit = _mm_set1_epi32(0x00800000), pad = _mm_set1_epi32(int(0xFF000000u));
                    const __m128i colour4 = _mm_set1_epi32(int(pix));
                    for (; x + 4 <= r.right() + 1; x += 4) {
                        // Each lane becomes all ones where the mask bit is set and all zeros
                        // elsewhere, ready to select between the new and old pixels.
                        const __m128i sel =
                            _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x)), bit), bit);
                        // With no covered pixel in the group, the surface is neither read nor
                        // written.
                        if (_mm_movemask_epi8(sel) == 0)
                            continue;
                        __m128i* dp = reinterpret_cast<__m128i*>(p + x);
                        const __m128i old = _mm_loadu_si128(dp);
                        const __m128i drawn = _mm_or_si128(_mm_and_si128(old, pad), colour4);
                        // Takes `drawn` in the selected lanes and the old value in the others, so
                        // uncovered pixels are written back unchanged.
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
                        // Narrows two sets of four 32-bit lanes to eight 16-bit ones. Signed
                        // saturation keeps -1 as -1 and 0 as 0, so the result is still a clean
                        // select mask, in pixel order.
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
    // The general path for 24-bit surfaces and for raster operations other than a copy; read and
    // write deal with the pixel format.
    for (const QRect& r : vis) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const QRgb* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y - origin.y())) - origin.x();
            for (int x = r.left(); x <= r.right(); ++x) {
                if (!(m[x] & 0x00800000))
                    continue;
                // A copy doesn't depend on the old pixel, so the read is skipped.
                if (rop == R2_COPYPEN)
                    s->write(x, y, pix);
                else
                    s->write(x, y, rop2(rop, s->read(x, y), pix, fm));
            }
        }
    }
}

} // namespace

// Paints a shape given in device coordinates in one colour. The mask spans the bounding box of the
// visible part of deviceBox, and its corner is passed on as the origin so that mask and surface
// line up. Nothing is painted or reported as touched when no part is visible.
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

// Like NXDrawMask but with a finished mask, whose pixel (0, 0) belongs at deviceBox's corner even
// if that corner is clipped away. A mask of another size is refused without drawing, since the
// rows are indexed by position in the box.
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

// Lists the covered stretches of a mask, top to bottom and left to right, with both ends included.
// A row with pixels 2, 3, 4 and 7 set gives {y, 2, 4} and {y, 7, 7}. Formats other than the three
// 32-bit ones give an empty list, because the rows are read as QRgb.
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

// The reverse of NXMaskRuns. Rows outside the image are skipped and run ends are cut to its width,
// so runs made for a larger mask can't write past the image.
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

// Copies a colour over a mask held as runs. Without a clip, and on 32-bit or 16-bit surfaces, the
// runs go straight to the rows; otherwise the mask is rebuilt and NXDrawMaskImage does the work.
// Both ways use R2_COPYPEN and draw nothing when the sizes differ.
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
    // With no clip of either kind, the drawable area is one rectangle, so trimming each run
    // against it is enough.
    const QRect vis = QRect(0, 0, s->w, s->h) & deviceBox;
    if (vis.isEmpty())
        return;
    const uint32_t pix = devicePixel(d, s, colour);
    const int ox = deviceBox.left(), oy = deviceBox.top();
    for (const NXMaskRun& r : runs) {
        const int y = oy + r.y;
        if (y < vis.top() || y > vis.bottom())
            continue;
        // Runs are relative to the box. With the box at 10 and a visible left edge of 12, run 0 to
        // 5 becomes 10 to 15 and is trimmed to 12 to 15.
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

// Fills a rectangle already in device coordinates through the surface's read and write, with no
// mask. The colour is still converted for operations that ignore it, such as the R2_NOT that
// InvertRect passes with colour 0.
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
    // Stored before the position changes, so the caller gets the previous point. Both are logical
    // coordinates; LineTo maps the position at the time it draws.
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
    // Returning false hands the line to strokePoints; returning true means it is finished, even if
    // nothing had to be drawn.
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
    // The whole surface as a single rectangle, which also lets thinLine use its direct 16-bit
    // path.
    const Clip clip(QRect(0, 0, s->w, s->h));
    LineState ls;
    thinLine(d, s, clip, a.x(), a.y(), b.x(), b.y(), ls, false);
    // The same area strokePoints reports for a one-pixel line: both end points widened by one
    // pixel on each side.
    d->touched((QRect(a, QSize(1, 1)) | QRect(b, QSize(1, 1))).adjusted(-1, -1, 1, 1));
    return true;
}
}  // namespace

BOOL LineTo(HDC hdc, int x, int y)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return FALSE;
    // Both ends go through the mapping in force now, so a mapping change since the last MoveToEx
    // also moves the start point.
    const QPoint from = dev(d, d->st.cur.x, d->st.cur.y), to = dev(d, x, y);
    if (!thinLineOnWholeSurface(d, from, to))
        strokePoints(d, {from, to}, false);
    // Kept in logical units and updated even if nothing was visible. The pixel at this point was
    // left out, and the next LineTo draws it as its first.
    d->st.cur = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || !pts || count < 2)
        return FALSE;
    // Collected in one list and stroked in one go, so dashes run on across the points. The current
    // position is neither used nor changed.
    std::vector<QPoint> v;
    for (int i = 0; i < count; ++i)
        v.push_back(dev(d, pts[i].x, pts[i].y));
    strokePoints(d, v, false);
    return TRUE;
}

namespace nxgdi {
// Writes a solid colour over the pixels x0..x1 of row y with the raster operation, as a
// fill through a mask does (the pad byte of 32-bit pixels kept).
void writeRun(NXSurface* s, int y, int x0, int x1, uint32_t pix, int rop, uint32_t fm)
{
    // Both ends are included and nothing is checked against the surface, so callers must clip the
    // run beforehand.
    uint8_t* row = s->row(y);
    if (rop == R2_COPYPEN && s->fmt == NXFmt::Bgrx32) {
        uint32_t* p = reinterpret_cast<uint32_t*>(row);
        for (int x = x0; x <= x1; ++x)
            p[x] = (p[x] & 0xFF000000u) | pix;
    } else if (rop == R2_COPYPEN && (s->fmt == NXFmt::Rgb565 || s->fmt == NXFmt::Rgb555)) {
        uint16_t* p = reinterpret_cast<uint16_t*>(row) + x0;
        // Counts the pixels still to write. A run of 20 takes two stores of eight and leaves 4 for
        // std::fill, which writes the entire run when SSE2 is absent.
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
    // True means no mask is needed, which includes the case where the area is fully clipped;
    // callers fall back to fillWithBrush on false.
    NXSurface* s = d->surface();
    if (!solidRuns(d, s))
        return false;
    const QRegion vis = d->visible() & area.boundingRect();
    const uint32_t pix = devicePixel(d, s, d->st.brush->colour);
    const uint32_t fm = formatMask(s->fmt);
    // The first clip used the area's bounding box; this second intersection keeps to the area's
    // real shape. A region's rectangles don't overlap, so each pixel gets the raster operation
    // once.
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
    // Nothing to fill counts as done, so the caller doesn't go on to build a mask for it.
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
    // Fails before anything has been written, so the caller can still draw the whole shape through
    // a mask.
    if (!NXPolygonSpans(polys, winding, box, spans))
        return false;
    const uint32_t pix = devicePixel(d, s, b->colour);
    const uint32_t fm = formatMask(s->fmt);
    const int rop = d->st.rop2;
    for (const QRect& r : vis) {
        // Jumps to the first span at or below the rectangle's top row, which relies on the spans
        // being ordered by y. The search starts again for each visible rectangle, as one span may
        // cross several of them.
        auto it = std::lower_bound(spans.begin(), spans.end(), r.top(),
                                   [](const NXSpan& a, int y) { return a.y < y; });
        for (; it != spans.end() && it->y <= r.bottom(); ++it) {
            // A span at x = 5 with length 4 covers 5 to 8, hence the - 1; with the rectangle
            // starting at 6 it is cut to 6 to 8.
            const int x0 = std::max(it->x, r.left()), x1 = std::min(it->x + it->len - 1, r.right());
            if (x0 > x1)
                continue;
            writeRun(s, it->y, x0, x1, pix, rop, fm);
        }
    }
    d->touched(box);
    return true;
}
} // namespace nxgdi

BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polygons)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || !pts || !counts || polygons <= 0)
        return FALSE;
    std::vector<QPolygon> outlines;
    QRect box;
    // Index into the single point array that all the polygons share.
    size_t k = 0;
    for (int p = 0; p < polygons; ++p) {
        // A polygon with fewer than two points is left out, but its points must still be stepped
        // over. With counts 3, 1, 4 the third polygon starts at point 4. Negative counts step over
        // nothing.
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
    // Filled before the outlines are stroked, so the pen ends up on top. In the fallback all
    // outlines go into one path, because the fill rule has to see them together to leave holes
    // where they overlap.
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
    // Passes the address of its own parameter as a list with one count. A count below 2 still
    // returns TRUE, with no outline drawn.
    return PolyPolygon(hdc, pts, &count, 1);
}

namespace {
// Orders the corners of a logical box and moves them to device coordinates.
void toDeviceBox(NXDCHandle* d, int& l, int& t, int& r, int& b)
{
    // QRect's right() and bottom() name the last pixel inside, so adding 1 gives exclusive edges:
    // a box over pixels 10 to 19 comes back as l = 10, r = 20. The arguments are overwritten in
    // place.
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
    // A wide pen is centred on the edge, so the outer box grows by about half its width: a 5-pixel
    // pen adds 2 on the left and 5 - 1 - 2 = 2 on the right, a 4-pixel pen adds 2 and 1.
    // PS_INSIDEFRAME and one-pixel pens add nothing.
    int inset = (pen->style == PS_INSIDEFRAME || w <= 1) ? 0 : w / 2;
    QRect outer = qrect(l - inset, t - inset, r + (w > 1 && pen->style != PS_INSIDEFRAME ? (w - 1 - w / 2) : 0),
                        b + (w > 1 && pen->style != PS_INSIDEFRAME ? (w - 1 - w / 2) : 0));
    // What the frame leaves for the brush. In a box smaller than two pen widths this becomes
    // invalid; the brush is then skipped and the frame covers the entire outer box.
    QRect inner = outer.adjusted(w, w, -w, -w);
    if (hasBrush(d) && inner.isValid() && !fillSolidArea(d, inner, d->st.rop2))
        fillWithBrush(d, inner, d->st.rop2, [&](QPainter& p) { p.drawRect(inner); });
    // Broken styles need the line stepper for their gaps, so the outline follows the corner
    // pixels, the last of which are r - 1 and b - 1.
    if (pen->style >= PS_DASH && pen->style <= PS_DASHDOTDOT) {
        strokePoints(d, {QPoint(l, t), QPoint(r - 1, t), QPoint(r - 1, b - 1), QPoint(l, b - 1)}, true);
        return TRUE;
    }
    // The frame is the outer box minus the inner one, so it shares no pixel with the brush area
    // and its corners are covered once. Operations that combine with the old pixel therefore apply
    // once everywhere.
    NXDrawMask(d, outer, pen->colour, d->st.rop2, [&](QPainter& p) {
        QRegion ring = QRegion(outer) - QRegion(inner.isValid() ? inner : QRect());
        for (const QRect& q : ring)
            p.drawRect(q);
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
    // With a pen the curve runs through pixel centres: l = 10 and r = 20 give 10.5 to 19.5,
    // touching pixels 10 and 19. Without one the shape spans 10 to 19 as plain edges, one pixel
    // less to the right and below, as in Rectangle.
    QRectF rf = nullPen ? QRectF(l, t, r - l - 1, b - t - 1) : QRectF(l + 0.5, t + 0.5, r - l - 1, b - t - 1);
    int pw = nullPen ? 1 : penWidth(d);
    QRect box = qrect(l, t, r, b).adjusted(-pw, -pw, pw, pw);
    // The interior goes first so that the outline, drawn from the same rectangle, lies over its
    // rim.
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
    // Device y grows downwards, hence the minus sign. Scaling by width over height treats the
    // ellipse as a circle: in a box 200 wide and 100 high centred on (100, 50), the point (150,
    // 25) gives atan2(50, 50), or 45 degrees. The lower limit of 1 avoids dividing by a zero
    // height.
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
    // Clockwise sweeps are negative in Qt's angles. From 90 to 0 degrees the difference is -90,
    // which clockwise keeps and counter-clockwise turns into 270. Equal angles fail the strict
    // test, so they move on to a full -360 or 360.
    if (d->st.arcDirection == AD_CLOCKWISE) {
        while (span >= 0)
            span -= 360.0;
    } else {
        while (span <= 0)
            span += 360.0;
    }
    int pw = penWidth(d);
    // Leaves room for the pen plus three spare pixels, since the mask is cut off at this box.
    QRect box = qrect(l, t, r, b).adjusted(-3 - pw, -3 - pw, 3 + pw, 3 + pw);
    // Qt takes angles in sixteenths of a degree, so 90 degrees is passed as 1440.
    if (pie)
        fillWithBrush(d, box, d->st.rop2, [&](QPainter& p) { p.drawPie(rf, (int)(a0 * 16), (int)(span * 16)); });
    NXPenHandle* pen = d->st.pen;
    if (pen && pen->style != PS_NULL)
        NXDrawMask(d, box, pen->colour, d->st.rop2, [&](QPainter& p) {
            QPen qp = maskPen(pw);
            p.setPen(qp);
            p.setBrush(Qt::NoBrush);
            // A pie's outline includes the two radii, while an arc is the curve alone.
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
    // Gives null when the handle isn't a brush, which leads to the system colour test below.
    NXBrushHandle* b = NXGdiAs<NXBrushHandle>(hb, OBJ_BRUSH);
    if (!b) {
        // A system colour index + 1 stands for that colour's brush.
        uintptr_t v = (uintptr_t)hb;
        // A handle value of 6 stands for system colour 5; the accepted values 1 to 25 cover
        // colours 0 to 24.
        if (v >= 1 && v <= 25)
            b = static_cast<NXBrushHandle*>(NXGdi(GetSysColorBrush((int)v - 1)));
    }
    if (!b)
        return 0;
    if (b->style == BS_NULL)
        return 1;
    // An empty or reversed rectangle counts as success and draws nothing; the corners aren't put
    // in order as toDeviceBox does.
    if (rc->right <= rc->left || rc->bottom <= rc->top)
        return 1;
    QRect r = NXToDeviceRect(d->st, rc->left, rc->top, rc->right, rc->bottom);
    if (b->style == BS_HATCHED || b->style == BS_PATTERN) {
        // fillWithBrush works from the DC's selected brush, so the given one is put in its place
        // for the call. The old pointer must go back before returning, or the DC would stay on the
        // caller's brush.
        NXBrushHandle* saved = d->st.brush;
        d->st.brush = b;
        fillWithBrush(d, r, R2_COPYPEN, [&](QPainter& p) { p.drawRect(r); });
        d->st.brush = saved;
        return 1;
    }
    // R2_COPYPEN is passed outright, so the DC's own raster operation has no effect on FillRect.
    NXFillDeviceRect(d, r, b->colour, R2_COPYPEN);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH hb)
{
    NXDCHandle* d = NXDc(hdc);
    // The handle must be a real brush here; the system colour numbers that FillRect accepts are
    // turned away with 0.
    NXBrushHandle* b = NXGdiAs<NXBrushHandle>(hb, OBJ_BRUSH);
    if (!d || !rc || !b)
        return 0;
    if (rc->right <= rc->left || rc->bottom <= rc->top)
        return 1;
    // Four strips inside the rectangle, one logical unit thick before mapping. They overlap at the
    // corners, which does no harm because FillRect copies its colour instead of combining it.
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
    // R2_NOT ignores the colour, so 0 is just a filler. Inverting the same rectangle a second time
    // brings the old pixels back.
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
        // Inverts every other pixel, chosen from device coordinates and not from the rectangle's
        // corner. A second call with the same rectangle hits the same pixels and so removes the
        // frame.
        if (((x + y) & 1) == 0 && clip.contains(x, y))
            s->write(x, y, rop2(R2_NOT, s->read(x, y), 0, fm));
    };
    QRect dr = NXToDeviceRect(d->st, rc->left, rc->top, rc->right, rc->bottom);
    int l = dr.left(), t = dr.top(), r = dr.right(), b = dr.bottom();
    for (int x = l; x <= r; ++x) {
        dotAt(x, t);
        // In a frame one pixel high the top and bottom rows are the same, and a second inversion
        // would cancel the first; the test on r and l below does the same for one pixel of width.
        if (b != t)
            dotAt(x, b);
    }
    // Starts below the top row and stops above the bottom one, as the corners have already been
    // inverted.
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
    // A point outside the visible region writes nothing and reports CLR_INVALID, which SetPixelV
    // turns into FALSE.
    if (!d->visible().contains(p))
        return CLR_INVALID;
    uint32_t v = devicePixel(d, s, c);
    s->write(p.x(), p.y(), v);
    d->touched(QRect(p, QSize(1, 1)));
    // Converted back from the stored pixel value, so the result shows what the format could hold:
    // on a 16-bit surface it may differ from the colour asked for.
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
    // Has to come before the read, since the mapped point can lie anywhere, including at negative
    // coordinates.
    if (p.x() < 0 || p.y() < 0 || p.x() >= s->w || p.y() >= s->h)
        return CLR_INVALID;
    if (d->st.hasClip && !d->st.clip.contains(p))
        return CLR_INVALID;
    return s->toColour(s->read(p.x(), p.y()));
}
