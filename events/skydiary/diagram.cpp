/*
 * Draws a month's sky as a flat chart of right ascension against declination, with the part hidden
 * during the night shaded, constellation figures, the paths of the Sun, Moon and planets, and
 * labels. DrawChart paints these layers in order, for Redraw into a memory bitmap and for
 * PrintDiagram straight onto the printer, and they all place points through MapAngles. OnPaint
 * just copies the bitmap and adds the scales. CreateIn must come first, then the month start,
 * place and phases must be set before Redraw; SetZoom replaces the bitmap, so it needs another
 * Redraw.
 */
#include "events/skydiary/diagram.h"
#include "events/skydiary/diarypicture.h"
#include "framework/codes.h"
#include "framework/constants.h"
#include "platform/core_regularfile.h"
#include "document/mediapaths.h"
#include "document/nx3doc.h"
#include "ephemeris/kosmil32.h"
#include "ephemeris/kosmil32_events.h"
#include "events/skydiary/skydiary.h"
#include "framework/bodyframe.h"
#include "framework/objectnames.h"
#include "framework/vecmath.h"
#include "objinfo/solar/orbitwnd.h"
#include "reports/print/reportdates.h"
#include "res/resids.h"
#include "sky/colourramps.h"
#include "sky/constellations.h"
#include "sky/sky.h"
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Degrees in one radian, 180 / pi.
constexpr double kDegrees = 57.29577951308238;
// The constellations the chart draws: the zodiac and its bright neighbours.
constexpr int kFigures[22] = {0, 3, 4, 6, 8, 11, 13, 15, 20, 30, 37, 38, 45, 48, 58, 59, 61, 65, 71, 72, 77, 85};

// The matrix leads from the J2000 equator (Julian day 2451545) to that of the given date;
// catalogue and ephemeris vectors go through it before they are mapped.
void ReductionMatrix(int32_t day, double fraction, double R[9])
{
    reduction_matrix(0, 3, 2451545, 0.0, day, fraction, nullptr, nullptr, R, nullptr, nullptr, nullptr, nullptr);
}

// A step of a body's path: drawn unless it crosses the 0 h / 24 h edge.
void PathTo(CDC* dc, const CPoint& p, const CPoint* previous, int bw)
{
    // A jump of three quarters of the width is taken as a crossing: at bw = 800, going from x =
    // 790 to 10 is 780, above 600, so the pen moves without drawing.
    if (!previous || std::abs(p.x - previous->x) >= 3 * bw / 4)
        dc->MoveTo(p.x, p.y);
    else
        dc->LineTo(p.x, p.y);
}

}  // namespace

// Reads an uncompressed 24-bit bitmap. Width and height are set before they are checked, so after
// a false return the members may be partly filled and must not be used.
bool DiaryPicture24::Read(const char* path)
{
    FILE* f = NXOpenRegularStream(path, "rb");
    if (!f)
        return false;
    uint8_t header[54];
    bool ok = std::fread(header, 1, sizeof header, f) == sizeof header && header[0] == 'B' && header[1] == 'M';
    // The header numbers are little-endian and not aligned for direct reading, so they are put
    // together byte by byte.
    auto u32 = [&](int at) {
        return uint32_t(header[at]) | uint32_t(header[at + 1]) << 8 | uint32_t(header[at + 2]) << 16 |
               uint32_t(header[at + 3]) << 24;
    };
    if (ok) {
        const uint32_t offset = u32(10);
        width = int(int32_t(u32(18)));
        height = int(int32_t(u32(22)));
        const int bits = header[28] | header[29] << 8;
        // The size limits keep the buffer to about 3 MB whatever the header claims. A negative
        // height, which marks a bitmap stored top row first, is refused too.
        ok = bits == 24 && width > 0 && height > 0 && width <= 1024 && height <= 1024 && offset >= 54;
        if (ok) {
            // Rows are padded to a multiple of 4 bytes: a width of 5 takes 15 bytes, rounded up to
            // 16.
            rows.resize(size_t((width * 3 + 3) / 4 * 4) * size_t(height));
            ok = std::fseek(f, long(offset), SEEK_SET) == 0 && std::fread(rows.data(), 1, rows.size(), f) == rows.size();
        }
    }
    std::fclose(f);
    return ok;
}

BEGIN_MESSAGE_MAP(CSkyDiaryDiagramWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSkyDiaryDiagramWnd::CSkyDiaryDiagramWnd() : m_background(PALETTERGB(0, 0, 51))
{
    // The negative height asks for characters 11 units high, not counting the internal leading.
    // The font stays selected in m_memDC until the destructor.
    m_pFont = new CFont;
    m_pFont->CreateFont(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                        CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, "Arial");
    m_pPlanetIcons = std::make_unique<OrbitIconStrip>();
    m_pPlanetIcons->Load("Media:Filters:Plan256.bmp");
}

CSkyDiaryDiagramWnd::~CSkyDiaryDiagramWnd()
{
    // GDI does not delete an object still selected into a device context, so the original bitmap
    // and font go back in first; then the bitmap, the context and the font can be freed.
    if (m_hOldBitmap)
        m_memDC.SelectObject(CBitmap::FromHandle(m_hOldBitmap));
    m_bitmap.DeleteObject();
    if (m_hOldFont)
        m_memDC.SelectObject(CFont::FromHandle(m_hOldFont));
    m_memDC.DeleteDC();
    DeleteFonts({m_pFont});
}

BOOL CSkyDiaryDiagramWnd::CreateIn(CWnd* parent, const RECT& rect)
{
    LPCSTR windowClass = AfxRegisterWndClass(0, nullptr, HBRUSH(GetStockObject(BLACK_BRUSH)));
    if (!CWnd::Create(windowClass, "", WS_CHILD | WS_VISIBLE, rect, parent, 0))
        return FALSE;
    GetClientRect(&m_clientRect);
    CClientDC dc(this);
    m_memDC.CreateCompatibleDC(&dc);
    // The handle is kept, not the CFont pointer, because MFC may delete the temporary object
    // SelectObject returns once the program is idle.
    m_hOldFont = static_cast<HFONT>(m_memDC.SelectObject(m_pFont)->GetSafeHandle());
    // This makes the bitmap but draws nothing on it; the chart appears with the first Redraw.
    SetZoom(1);
    return TRUE;
}

// Values other than 2 count as 1, and without a window the call does nothing. At zoom 2 the bitmap
// has twice the client size each way and m_viewRect is the part shown.
void CSkyDiaryDiagramWnd::SetZoom(int zoom)
{
    if (!GetSafeHwnd())
        return;
    CWaitCursor wait;
    m_zoom = zoom == 2 ? 2 : 1;
    // The old bitmap must leave the memory context before it can be deleted; clearing the handle
    // keeps the destructor from restoring it twice.
    if (m_hOldBitmap) {
        m_memDC.SelectObject(CBitmap::FromHandle(m_hOldBitmap));
        m_hOldBitmap = nullptr;
    }
    m_bitmap.DeleteObject();
    const int W = std::max(1, m_clientRect.Width()), H = std::max(1, m_clientRect.Height());
    const int bw = W * m_zoom, bh = H * m_zoom;
    CClientDC dc(this);
    // The bitmap is matched to the window's context, since a new memory context holds a monochrome
    // bitmap and would give a monochrome chart.
    m_bitmap.CreateCompatibleBitmap(&dc, bw, bh);
    m_bitmapRect = CRect(0, 0, bw, bh);
    // The view starts in the middle: with W = 400 and bw = 800 its left edge is at 200.
    m_viewRect = m_zoom == 2 ? CRect(CPoint((bw - W) / 2, (bh - H) / 2), CSize(W, H)) : m_bitmapRect;
    m_hOldBitmap = static_cast<HBITMAP>(m_memDC.SelectObject(&m_bitmap)->GetSafeHandle());
}

// Turns a J2000 vector to the equator of R's date and maps its angles; the length of v does not
// matter for the direction.
CPoint CSkyDiaryDiagramWnd::MapDirection(const double v[3], const double R[9], int bw, int bh)
{
    double w[3], a = 0, d = 0;
    mprod(R, v, w, 3, 3, 1);
    AnglesFromVector(w[0], w[1], w[2], a, d);
    return MapAngles(a, d, bw, bh);
}

// Right ascension grows to the left, 24 h across the width, and the height spans 100 degrees with
// the equator in the middle. With bw = 960 and bh = 500, 6 h lies at x = 720 and +20 degrees at y
// = 150. Declinations beyond 50 degrees either way fall outside the chart.
CPoint CSkyDiaryDiagramWnd::MapAngles(double a, double d, int bw, int bh)
{
    // Angles from -pi to 0 get one turn added, so that they land inside the width.
    if (a < 0)
        a += 2 * kPi;
    return CPoint(int(bw - bw * a * kDegrees / 15 / 24), int((bh / 2) - bh * d * kDegrees / 100));
}

void CSkyDiaryDiagramWnd::Redraw()
{
    if (!GetSafeHwnd())
        return;
    CWaitCursor wait;
    // The parent is invalidated along with this window because it draws scale marks beside it.
    DrawChart(&m_memDC, m_bitmapRect.Width(), m_bitmapRect.Height(), false);
    Invalidate(TRUE);
    if (CWnd* page = GetParent())
        page->Invalidate(TRUE);
}

void CSkyDiaryDiagramWnd::DrawChart(CDC* dc, int bw, int bh, bool printing)
{
    CBrush background(m_background);
    CRect all(0, 0, bw, bh);
    dc->FillRect(&all, &background);
    double R[9];
    // One matrix, for the start of the month, serves the figures and the paths; the shading makes
    // its own for the 15th.
    ReductionMatrix(m_monthStartJd, m_monthStartFraction, R);
    DrawNightShading(dc, bw, bh);
    DrawConstellationFigures(dc, R, bw, bh, printing);
    DrawPathsAndLabels(dc, R, bw, bh, printing);
}

void CSkyDiaryDiagramWnd::OnPaint()
{
    CPaintDC dc(this);
    const int W = m_clientRect.Width(), H = m_clientRect.Height();
    if (m_zoom == 1) {
        // At zoom 1 the bitmap has the size of the client area, so no offset is needed.
        dc.BitBlt(0, 0, W, H, &m_memDC, 0, 0, SRCCOPY);
        DrawAxisLabels(&dc, m_bitmapRect.Width(), m_bitmapRect.Height());
        return;
    }
    // The scale strips first, their labels over them, then the rest, so that the labels
    // show only in the strips.
    const int vx = m_viewRect.left, vy = m_viewRect.top;
    dc.BitBlt(0, 30, 30, H - 30, &m_memDC, vx, vy + 30, SRCCOPY);
    dc.BitBlt(0, 0, W, 30, &m_memDC, vx, vy, SRCCOPY);
    DrawAxisLabels(&dc, m_bitmapRect.Width(), m_bitmapRect.Height());
    // Copied last, this covers whatever the labels drew beyond the 30-pixel strips.
    dc.BitBlt(30, 30, W - 30, H - 30, &m_memDC, vx + 30, vy + 30, SRCCOPY);
}

void CSkyDiaryDiagramWnd::OnLButtonDown(UINT, CPoint point)
{
    if (m_zoom != 2)
        return;
    // With the mouse captured, the drag goes on and the button release arrives even when the
    // pointer leaves the window.
    m_dragging = 1;
    SetCapture();
    m_lastMouse = point;
}

void CSkyDiaryDiagramWnd::OnMouseMove(UINT, CPoint point)
{
    // Only the newest of moves queued behind each other is followed.
    MSG waiting;
    // The range also takes in button messages, so a waiting click makes this move be skipped too.
    // m_lastMouse is left alone then, and the next move handled covers the whole distance.
    if (!m_dragging || ::PeekMessage(&waiting, m_hWnd, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, PM_NOREMOVE))
        return;
    // The view moves against the mouse, so the chart seems to follow the pointer.
    m_viewRect.OffsetRect(m_lastMouse.x - point.x, m_lastMouse.y - point.y);
    const int W = m_clientRect.Width(), H = m_clientRect.Height();
    const int bw = m_bitmapRect.Width(), bh = m_bitmapRect.Height();
    // Each correction rebuilds the rectangle from W or H, so the view keeps its size when it is
    // stopped at an edge of the bitmap.
    if (m_viewRect.left < 0)
        m_viewRect = CRect(0, m_viewRect.top, W, m_viewRect.bottom);
    if (m_viewRect.top < 0)
        m_viewRect = CRect(m_viewRect.left, 0, m_viewRect.right, H);
    if (m_viewRect.right > bw)
        m_viewRect = CRect(bw - W, m_viewRect.top, bw, m_viewRect.bottom);
    if (m_viewRect.bottom > bh)
        m_viewRect = CRect(m_viewRect.left, bh - H, m_viewRect.right, bh);
    m_lastMouse = point;
    Invalidate(FALSE);
    UpdateWindow();
    // The page's scale marks beside the window follow the view.
    if (CWnd* page = GetParent()) {
        CRect window;
        GetWindowRect(&window);
        page->ScreenToClient(&window);
        CRect left(0, 0, window.left, window.bottom), top(0, 0, window.right, window.top);
        page->InvalidateRect(&left, TRUE);
        page->InvalidateRect(&top, TRUE);
        page->UpdateWindow();
    }
}

void CSkyDiaryDiagramWnd::OnLButtonUp(UINT, CPoint)
{
    m_dragging = 0;
    ReleaseCapture();
}

void CSkyDiaryDiagramWnd::FillQuad(CDC* dc, CBrush* brush, CPoint a, CPoint b, CPoint c, CPoint d)
{
    const POINT corners[4] = {a, b, c, d};
    CBrush* old = dc->SelectObject(brush);
    // Without an outline, neighbouring quads join into one even area with no lines between them.
    CPen* oldPen = static_cast<CPen*>(dc->SelectStockObject(NULL_PEN));
    const int oldMode = dc->SetPolyFillMode(ALTERNATE);
    dc->Polygon(corners, 4);
    dc->SetPolyFillMode(oldMode);
    dc->SelectObject(oldPen);
    dc->SelectObject(old);
}

// Shades what stays hidden at the place through the night of the 15th. The horizon is computed at
// the morning and the evening end of the night, and quads are filled from each curve to the bottom
// edge of the chart for northern latitudes or to the top edge for southern ones. Steps across the
// 0 h / 24 h edge are split in two, and a last piece joins the ends of the curves.
void CSkyDiaryDiagramWnd::DrawNightShading(CDC* dc, int bw, int bh)
{
    // 7.5 degrees in radians, half of a 15-degree time zone.
    constexpr double kZoneHalfWidth = 0.1308996938995746;
    CBrush brush(PALETTERGB(0, 102, 102));
    auto fill = [&](CPoint a, CPoint b, CPoint c, CPoint d) { FillQuad(dc, &brush, a, b, c, d); };

    // The 15th of the month, its reduction matrix and the Sun.
    const CalendarParts start = CalendarOf(m_monthStartJd, m_monthStartFraction);
    int32_t day15;
    double fraction15;
    dj(&day15, &fraction15, start.year, start.month, 15, start.hour, start.minute, start.second);
    const CalendarParts t15 = CalendarOf(day15, fraction15);
    double R[9];
    ReductionMatrix(day15, fraction15, R);
    double sun[3], velocity[3], sunDate[3];
    PlanetEphemeris(day15, fraction15, 11, 2, sun, velocity);
    mprod(R, sun, sunDate, 3, 3, 1);
    double as = 0, ds = 0;
    // The Sun's angles at the equator of date: as decides which side of the Sun a curve point lies
    // on, and the mapped point gives the column and height where the shading turns.
    AnglesFromVector(sunDate[0], sunDate[1], sunDate[2], as, ds);
    const CPoint sunPoint = MapAngles(as, ds, bw, bh);
    const int xs = sunPoint.x, ys = sunPoint.y;
    const double latitude = m_latitude, longitude = m_longitude;
    double horizon[9];
    HorizonToPlanetographical(latitude, longitude, horizon, nullptr);

    // The night as a whole at the place: the fixed point number 999.
    VisibilityRequest request{};
    request.reserved0 = 0;
    request.observerBody = 3;
    request.objectClass = 1;
    request.objectNumber = 999;
    request.year = int16_t(t15.year);
    request.month = int16_t(t15.month);
    request.day = int16_t(t15.day);
    request.hour = int16_t(t15.hour);
    request.minute = int16_t(t15.minute);
    request.reserved18 = 1;
    // The zone is the nearest whole hour by longitude: 20 degrees east gives (20 + 7.5) / 15 =
    // 1.83, cut to 1, and 20 degrees west gives -1. Within 7.5 degrees of Greenwich it is 0.
    request.zoneHours = std::fabs(longitude) <= kZoneHalfWidth
                            ? 0.0
                            : sign(1.0, longitude) * std::trunc((std::fabs(longitude) + kZoneHalfWidth) * kDegrees / 15);
    request.latitude = latitude;
    request.longitude = longitude;
    request.height = 0.0;
    request.rightAscension = kPi;
    request.declination = 0.0;
    request.copyNumber = 999;
    request.copy70 = 10;
    request.copyClass = 1;
    request.copy74 = 0;
    request.copyRightAscension = kPi;
    request.copyDeclination = 0.0;
    VisibilityResult result{};
    // From the result just the status and the two limits of the night are used below.
    visibility(request, 0, &result);

    if (result.objectStatus == -1) {  // no dark period: nothing can be seen
        fill(CPoint(0, bh), CPoint(0, 0), CPoint(bw, 0), CPoint(bw, bh));
        return;
    }
    if (result.objectStatus == 1) {  // dark all day: only what never rises is hidden
        if (latitude >= 0) {
            // The lowest declination that rises is the latitude minus 90 degrees: at 70 north that
            // is -20, which for bh = 500 puts the edge at y = 350, and the shade runs from there
            // down.
            const int y1 = int((bh / 2) - (latitude - kHalfPiRounded) * bh * kDegrees / 100);
            fill(CPoint(0, bh), CPoint(0, y1), CPoint(bw, y1), CPoint(bw, bh));
        } else {
            const int y1 = int((bh / 2) - (latitude + kHalfPiRounded) * bh * kDegrees / 100);
            fill(CPoint(0, 0), CPoint(0, y1), CPoint(bw, y1), CPoint(bw, 0));
        }
        return;
    }

    // The horizon at the two ends of the night, 100 points each.
    Matrix3 morningFrame, eveningFrame;
    BodyFrameMatrix(0, 3, result.morningLimit.day, result.morningLimit.fraction, morningFrame);
    BodyFrameMatrix(0, 3, result.eveningLimit.day, result.eveningLimit.fraction, eveningFrame);
    double Ma[100], Md[100], Ea[100], Ed[100];
    // The morning curve takes azimuths 0 to 178.2 degrees and the evening curve 180 to 358.2, in
    // steps of 1.8 at altitude 0; together they cover the horizon, half of it at each end of the
    // night.
    for (int h = 0; h < 100; ++h) {
        FromAzmToRA(0, horizon, &morningFrame.m00, R, h * 1.8 / kDegrees, 0.0, &Ma[h], &Md[h]);
        FromAzmToRA(0, horizon, &eveningFrame.m00, R, (h * 1.8 + 180) / kDegrees, 0.0, &Ea[h], &Ed[h]);
    }
    // On the equator the first point of either curve is a celestial pole, where right ascension
    // has no meaning; the neighbour's value keeps the curve from jumping.
    if (latitude == 0) {
        Ma[0] = Ma[1];
        Ea[0] = Ea[1];
    }
    // Equal signs of the two sines mean that both right ascensions lie on the same side of the Sun
    // within half a turn. With the Sun at 6 h and the reference at 8 h, 10 h passes and 4 h does
    // not.
    auto sunSide = [&](double a, double reference) { return std::sin(as - a) * std::sin(as - reference) >= 0; };
    // The height of the curve's step at the Sun's column.
    auto cornerY = [&](CPoint p, CPoint q, bool eveningNorth) {
        // With the Sun in p's own column the division below would be by zero, so the height of one
        // end of the step is taken.
        if (xs == p.x)
            return eveningNorth ? q.y : p.y;
        return p.y + (q.y - p.y) / (xs - p.x);
    };

    // The evening curve.
    bool once = false;
    // Northern shading covers the steps on the same side of the Sun as point 0, southern shading
    // those on the side of point 99. The flag once lets a single step supply the corner that
    // carries the shade to the Sun's column.
    for (int h = 1; h < 100; ++h) {
        const CPoint p = MapAngles(Ea[h - 1], Ed[h - 1], bw, bh), q = MapAngles(Ea[h], Ed[h], bw, bh);
        // The same three-quarter test as in PathTo tells an ordinary step from one across the
        // chart's edge.
        if (std::abs(q.x - p.x) < 3 * bw / 4) {
            if (latitude > 0) {
                if (sunSide(Ea[h], Ea[0]))
                    fill(p, q, CPoint(q.x, bh), CPoint(p.x, bh));
                else if (!once) {
                    once = true;
                    fill(p, CPoint(xs, cornerY(p, q, true)), CPoint(xs, bh), CPoint(p.x, bh));
                }
            } else if (sunSide(Ea[h], Ea[99])) {
                // Coming from the far side, the first step on this side also gets the corner piece
                // between the Sun's column and q, before its own quad.
                if (!once) {
                    once = true;
                    fill(CPoint(xs, cornerY(p, q, false)), CPoint(xs, 0), CPoint(q.x, 0), q);
                }
                fill(p, CPoint(p.x, 0), CPoint(q.x, 0), q);
            }
        } else if (latitude >= 0) {
            // A step across the edge is drawn as one piece from p to the right edge and one from
            // the left edge to q. As y grows downwards, the test shades it only when q is not
            // above the Sun.
            if (q.y >= ys) {
                fill(p, CPoint(bw, q.y), CPoint(bw, bh), CPoint(p.x, bh));
                fill(CPoint(0, q.y), q, CPoint(q.x, bh), CPoint(0, bh));
            }
        } else if (q.y <= ys) {
            // In the south the pieces swap sides: p runs to the left edge and q is reached from
            // the right.
            fill(p, CPoint(0, q.y), CPoint(0, 0), CPoint(p.x, 0));
            fill(CPoint(bw, p.y), q, CPoint(q.x, 0), CPoint(bw, 0));
        }
    }

    // The morning curve.
    once = false;
    // The references change places here: the northern curve goes by point 99 and the southern one
    // by point 0.
    for (int h = 1; h < 100; ++h) {
        const CPoint p = MapAngles(Ma[h - 1], Md[h - 1], bw, bh), q = MapAngles(Ma[h], Md[h], bw, bh);
        if (std::abs(q.x - p.x) < 3 * bw / 4) {
            if (latitude >= 0) {
                if (sunSide(Ma[h], Ma[99]))
                    fill(p, q, CPoint(q.x, bh), CPoint(p.x, bh));
            } else if (sunSide(Ma[h], Ma[0])) {
                fill(p, q, CPoint(q.x, 0), CPoint(p.x, 0));
            } else if (!once) {
                // In the south the first step beyond the Sun closes the shade with a corner from p
                // to the Sun's column; once keeps later steps from adding more.
                once = true;
                fill(CPoint(xs, cornerY(p, q, false)), CPoint(xs, 0), CPoint(p.x, 0), p);
            }
        } else if (latitude >= 0) {
            if (q.y >= ys) {
                fill(p, CPoint(bw, q.y), CPoint(bw, bh), CPoint(p.x, bh));
                fill(CPoint(0, p.y), q, CPoint(q.x, bh), CPoint(0, bh));
            }
        } else if (q.y <= ys) {
            fill(p, CPoint(0, q.y), CPoint(0, 0), CPoint(p.x, 0));
            fill(CPoint(bw, p.y), q, CPoint(q.x, 0), CPoint(bw, 0));
        }
    }

    // The piece between the two curves (none on the equator).
    if (latitude == 0)
        return;
    // A and B are the ends where the two curves almost meet in azimuth, 178.2 and 180 degrees in
    // the north, 0 and 358.2 in the south. The sky turned between the two limits, so they lie
    // apart on the chart and the gap needs its own quad.
    const CPoint A = latitude > 0 ? MapAngles(Ma[99], Md[99], bw, bh) : MapAngles(Ma[0], Md[0], bw, bh);
    const CPoint B = latitude > 0 ? MapAngles(Ea[0], Ed[0], bw, bh) : MapAngles(Ea[99], Ed[99], bw, bh);
    const int edge = latitude > 0 ? bh : 0;
    // If B is not to the right of A the gap runs over the 0 h / 24 h edge, so one quad goes from A
    // to the right edge and another from the left edge to B.
    if (B.x > A.x) {
        fill(A, B, CPoint(B.x, edge), CPoint(A.x, edge));
    } else {
        fill(A, CPoint(bw, A.y), CPoint(bw, edge), CPoint(A.x, edge));
        fill(B, CPoint(0, B.y), CPoint(0, edge), CPoint(B.x, edge));
    }
}

void CSkyDiaryDiagramWnd::DrawConstellationFigures(CDC* dc, const double R[9], int bw, int bh, bool printing)
{
    T_Sky* sky = GetSky();
    // A sky without a constellation layer, or a layer without loaded patterns, leaves the chart
    // without figures.
    T_Constellations* layer = sky ? sky->GetConstellationsLayer() : nullptr;
    if (!layer || !layer->m_catalogue.HasPatterns())
        return;
    const ConstellationCatalogue& cat = layer->m_catalogue;
    CPen pen(PS_SOLID, 1, RGB(200, 200, 200));
    CBrush brush(RGB(200, 200, 200));
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldText = dc->SetTextColor(printing ? RGB(192, 192, 192) : RGB(255, 255, 255));
    for (int k : kFigures) {
        const ConstellationIndexEntry entry = cat.patternIndex.entry[k];
        // An index entry that points outside the pattern table is passed over, so the reads below
        // stay within it.
        if (entry.count < 0 || size_t(entry.first) + size_t(entry.count) > cat.patterns.size())
            continue;
        for (int i = entry.count - 1; i >= 0; --i) {
            const PatternRecord& record = cat.patterns[size_t(entry.first) + size_t(i)];
            CPoint p[2];
            for (int s = 0; s < 2; ++s) {
                const PatternEnd& end = record.end[s];
                // ApplyProperMotion changes the direction it is given, hence a local copy of the
                // catalogue's value.
                int16_t dir[3] = {end.dir.x, end.dir.y, end.dir.z};
                // Three 16-bit motions are packed into two 32-bit words. The cast to uint16_t
                // stops a negative low half from filling the upper one: -1 and 2 give 0x0002FFFF,
                // where plain widening would set all the bits.
                const int32_t motion[2] = {int32_t(uint16_t(end.motion[0])) | (int32_t(end.motion[1]) << 16),
                                           int32_t(uint16_t(end.motion[2]))};
                ApplyProperMotion(dir, motion);
                // The components are 16-bit fractions of a unit vector, with 32767 standing for 1.
                const double v[3] = {dir[0] / 32767.0, dir[1] / 32767.0, dir[2] / 32767.0};
                p[s] = MapDirection(v, R, bw, bh);
                dc->Ellipse(p[s].x - 1, p[s].y - 1, p[s].x + 1, p[s].y + 1);
            }
            if (std::abs(p[0].x - p[1].x) < 3 * bw / 4) {
                dc->MoveTo(p[0]);
                dc->LineTo(p[1]);
            } else {
                // A line over the edge is drawn twice, each time with one end moved by the full
                // width: at bw = 800, ends at 790 and 20 give 790 to 820 and -10 to 20. On the
                // screen the bitmap cuts off the surplus; in print the white margins cover it.
                const CPoint& a = p[0].x > p[1].x ? p[0] : p[1];
                const CPoint& b = p[0].x > p[1].x ? p[1] : p[0];
                dc->MoveTo(a);
                dc->LineTo(b.x + bw, b.y);
                dc->MoveTo(a.x - bw, a.y);
                dc->LineTo(b);
            }
        }
        if (size_t(k) < cat.info.size()) {
            const ConstellationInfoRecord& info = cat.info[size_t(k)];
            const double v[3] = {info.centre[0] / 32767.0, info.centre[1] / 32767.0, info.centre[2] / 32767.0};
            const CPoint c = MapDirection(v, R, bw, bh);
            // The record's name may fill its field without a closing null, so the copy has one
            // byte more.
            char name[sizeof info.name + 1] = {};
            std::memcpy(name, info.name, sizeof info.name);
            dc->TextOut(c.x, c.y, name, int(std::strlen(name)));
        }
    }
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

// Draws the paths, then the phase pictures, then labels and icons, so that labels can avoid what
// is already placed. Pens, colours and labelAt count bodies from 0 (2 the Earth, 9 the Moon, 10
// the Sun), while PlanetEphemeris counts from 1. The occupied list links the phases with the
// labels.
void CSkyDiaryDiagramWnd::DrawPathsAndLabels(CDC* dc, const double R[9], int bw, int bh, bool printing)
{
    CPen pens[11];
    for (int b = 0; b < 11; ++b)
        pens[b].CreatePen(PS_SOLID, 1, g_BodyLabelColors[b]);
    CPen* oldPen = dc->SelectObject(&pens[10]);
    CPoint labelAt[11];
    double p[3], v[3], earth[3], ev[3];

    // The Sun over a year from the first of the month.
    const CPoint* previous = nullptr;
    CPoint last;
    // 74 points, 5 days apart; the last, at day 365, brings the path back to its start.
    for (int k = 0; k < 366; k += 5) {
        PlanetEphemeris(m_monthStartJd, m_monthStartFraction + k, 11, 0, p, v);
        const CPoint q = MapDirection(p, R, bw, bh);
        PathTo(dc, q, previous, bw);
        // previous points at last, so last may change only after PathTo has used the old point.
        last = q;
        previous = &last;
        // The label sits at day 15. The steps must hit that day exactly, here and for the planets
        // below, or labelAt would not be filled in.
        if (k == 15)
            labelAt[10] = q;
    }

    // The Moon over the month.
    const CalendarParts start = CalendarOf(m_monthStartJd, m_monthStartFraction);
    int32_t d0;
    double f0;
    // The Moon and the planets count their days from the 1st of the month, at the time of day of
    // the month start. The days are added to the fraction, and the day number stays as it is.
    dj(&d0, &f0, start.year, start.month, 1, start.hour, start.minute, start.second);
    dc->SelectObject(&pens[9]);
    previous = nullptr;
    for (int k = 0; k < LastDayOfMonth(start.month, start.year); ++k) {
        PlanetEphemeris(d0, f0 + k, 10, 0, p, v);
        const CPoint q = MapDirection(p, R, bw, bh);
        PathTo(dc, q, previous, bw);
        last = q;
        previous = &last;
    }

    // The Moon's phases as pictures; their places are taken.
    std::vector<CRect> occupied;
    // Without a phase table no pictures are drawn; rows whose phase is not 0 to 3 are skipped, and
    // so are phases whose picture cannot be read.
    for (int i = 0; m_moonPhases && i < kMoonPhaseRows; ++i) {
        const MoonPhaseEntry& phase = m_moonPhases[i];
        if (phase.m_phase < 0 || phase.m_phase > 3)
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "Media:SkyDiary:Moon%d.bmp", phase.m_phase);
        DiaryPicture24 picture;
        if (!picture.Read(ResolveMediaPath(path)))
            continue;
        PlanetEphemeris(phase.m_jd, phase.m_dayFraction, 10, 0, p, v);
        const CPoint c = MapDirection(p, R, bw, bh);
        // The picture is centred on the Moon's place at the instant of the phase.
        const CPoint corner(c.x - picture.width / 2, c.y - picture.height / 2);
        occupied.emplace_back(corner.x, corner.y, corner.x + picture.width, corner.y + picture.height);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const COLORREF colour = picture.Pixel(x, y);
                // Black is the transparent colour of these pictures.
                if (colour == RGB(0, 0, 0))
                    continue;
                // In print one chart unit can span several printer dots, so a rectangle of one
                // unit is filled; SetPixel would set a single dot.
                if (printing)
                    dc->FillSolidRect(corner.x + x, corner.y + y, 1, 1, colour);
                else
                    dc->SetPixel(corner.x + x, corner.y + y, colour);
            }
    }

    // The planets over the month, then every label and icon.
    for (int b : {0, 1, 3, 4, 5}) {
        dc->SelectObject(&pens[b]);
        previous = nullptr;
        for (int k = 0; k <= 30; k += 3) {
            PlanetEphemeris(d0, f0 + k, b + 1, 0, p, v);
            PlanetEphemeris(d0, f0 + k, 3, 0, earth, ev);
            // The planet's direction from the Earth is the difference of two positions; the Sun
            // and Moon vectors above are mapped as they come.
            const double g[3] = {p[0] - earth[0], p[1] - earth[1], p[2] - earth[2]};
            const CPoint q = MapDirection(g, R, bw, bh);
            PathTo(dc, q, previous, bw);
            last = q;
            previous = &last;
            if (k == 15)
                labelAt[b] = q;
        }
    }
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldBack = dc->SetBkColor(m_background);
    for (int b : {0, 1, 3, 4, 5, 10}) {
        char name[64] = "";
        // The name table may have no entry for the body; the general body name is used then.
        if (!GetObjectName(OBJ_BODY, b, name, sizeof name))
            std::snprintf(name, sizeof name, "%s", GetBodyName(b).c_str());
        const COLORREF oldText = dc->SetTextColor(printing ? RGB(255, 255, 255) : g_BodyLabelColors[b]);
        const int x = labelAt[b].x, y = labelAt[b].y;
        CRect box;
        UINT format = DT_SINGLELINE;
        // Four places are tried: below right, above right, below left and above left of the point.
        // The first that touches nothing occupied is taken; if none is free, the last one stands
        // despite the overlap.
        for (int trial = 0; trial < 4; ++trial) {
            const bool above = trial % 2 == 1;
            box = above ? CRect(x, y - 50, x + 200, y) : CRect(x, y, x + 200, y + 50);
            // DT_CALCRECT shrinks the box to the text without drawing. For a text 13 high at y =
            // 300, a trial box from 250 to 300 measured as 250 to 263 moves down by 37 and ends on
            // the point.
            dc->DrawText(name, -1, &box, DT_CALCRECT | DT_SINGLELINE | (above ? DT_BOTTOM : 0));
            if (above)  // measured at the top of its trial box: sit on the label point
                box.OffsetRect(0, y - box.bottom);
            if (trial >= 2) {
                // The left trials put the right edge of the box on the point, then push it back if
                // it starts before the chart does.
                box.OffsetRect(x - box.right, 0);
                if (box.left < 0)
                    box.OffsetRect(-box.left, 0);
            } else if (box.right > bw)
                box.OffsetRect(bw - box.right, 0);
            format = DT_SINGLELINE | (above ? DT_BOTTOM : 0);
            bool free = true;
            for (const CRect& o : occupied) {
                CRect overlap;
                if (overlap.IntersectRect(&o, &box))
                    free = false;
            }
            if (free)
                break;
        }
        // A placed label blocks its space for the labels that follow, so the order of the bodies
        // decides who gets the first choice.
        occupied.push_back(box);
        dc->DrawText(name, -1, &box, format);
        dc->SetTextColor(oldText);
        DrawPlanetIcon(m_pPlanetIcons.get(), b == 10 ? 0 : b + 1, x, y, dc);
    }
    dc->SetBkColor(oldBack);
    dc->SetBkMode(oldMode);
    // The pens are destroyed when the method ends, so the caller's pen has to be selected again
    // before that.
    dc->SelectObject(oldPen);
}

// Writes the scales over the painted window, not into the bitmap, so they stay at its edges while
// the chart is dragged beneath. The opaque background keeps the figures readable. The positions
// must follow the same scale as MapAngles.
void CSkyDiaryDiagramWnd::DrawAxisLabels(CDC* dc, int bw, int bh)
{
    CFont* oldFont = dc->SelectObject(m_pFont);
    const COLORREF oldText = dc->SetTextColor(RGB(255, 0, 0));
    const int oldMode = dc->SetBkMode(OPAQUE);
    const COLORREF oldBack = dc->SetBkColor(m_background);
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    const int lh = tm.tmHeight + 2;
    char text[16];
    auto declination = [&](int degrees, int y) {
        std::snprintf(text, sizeof text, "%+d\xB0", degrees);
        CRect box(0, y - lh, 30, y + lh);
        dc->DrawText(text, -1, &box, DT_VCENTER | DT_SINGLELINE);
    };
    auto hours = [&](int h, int x) {
        std::snprintf(text, sizeof text, "%d%s", h, DiaryString(IDS_UNIT_H).c_str());
        CRect box(x - 15, 0, x + 15, lh);
        dc->DrawText(text, -1, &box, DT_CENTER | DT_SINGLELINE);
    };
    if (m_zoom == 2) {
        // Positions are taken on the whole bitmap and moved by the view: with bh = 1000 and the
        // view's top at 250, +20 degrees (j = 2) is at 300 on the bitmap and at 50 in the window.
        for (int j = 0; j <= 8; ++j)
            declination(40 - 10 * j, (j + 1) * bh / 10 - m_viewRect.top);
        for (int j = 1; j <= 11; ++j)
            hours(24 - 2 * j, j * bw / 12 - m_viewRect.left);
    } else {
        // At zoom 1 the labels are half as dense; +40 degrees lies at a tenth of the height, as in
        // MapAngles.
        for (int i = 0; i < 5; ++i)
            declination(40 - 20 * i, i * bh / 5 + bh / 10);
        for (int i = 1; i <= 5; ++i)
            hours(24 - 4 * i, i * bw / 6);
    }
    dc->SetBkColor(oldBack);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SelectObject(oldFont);
}

// Draws the chart anew in the bitmap's coordinates and lets the mapping of the device context
// enlarge it to the page. The extents take effect only if the caller has set an isotropic or
// anisotropic mapping mode. Origin and extents are put back at the end.
void CSkyDiaryDiagramWnd::PrintDiagram(CDC* dc, const SIZE*)
{
    const int bw = m_bitmapRect.Width(), bh = m_bitmapRect.Height();
    if (bw <= 0 || bh <= 0)
        return;
    const double Hr = dc->GetDeviceCaps(HORZRES), Vr = dc->GetDeviceCaps(VERTRES);
    // Eight percent more than the chart leaves room for the scales.
    const int pw = int(bw * 1.08 + 0.5), ph = int(bh * 1.08 + 0.5);
    // The tighter direction sets one scale for both axes. A 1000 by 500 chart needs 1080 by 540;
    // on a page of 2160 by 3000 dots the width decides, the extent becomes 1080 by 1500, and a
    // unit is 2 dots each way.
    CSize extent = Vr / ph >= Hr / pw ? CSize(pw, int(pw / Hr * Vr + 0.5)) : CSize(int(ph / Vr * Hr + 0.5), ph);
    const CPoint origin = dc->GetWindowOrg();
    const CSize oldWindow = dc->GetWindowExt();
    const CSize oldViewport = dc->SetViewportExt(int(Hr), int(Vr));
    dc->SetWindowExt(extent);
    // The caller's origin is converted to the new units, then moved by a thirtieth of the width
    // for the margin. An origin of 500 in an extent of 1000 becomes 540 in one of 1080, less 33.
    // The lower bound of 1 avoids a division by zero.
    dc->SetWindowOrg(int(double(origin.x) * extent.cx / std::max(1L, long(oldWindow.cx))) - bw / 30,
                     int(double(origin.y) * extent.cy / std::max(1L, long(oldWindow.cy))) - bw / 30);
    DrawChart(dc, bw, bh, true);

    // The white margins, then the hour and declination scales in black.
    const int m = bw / 30;
    CBrush white(RGB(255, 255, 255));
    // The margins are painted after the chart because lines and labels that cross its edges are
    // not clipped here; the scales then go on top of them.
    for (const CRect& r : {CRect(-m, 2 - m, bw + m, 0), CRect(-2 * m, 2 - m, 0, bh), CRect(-m, bh, bw + m, bh + m),
                           CRect(bw, 2 - m, bw + m, bh + m)})
        dc->FillRect(&r, &white);
    const COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    char text[16];
    // Hour 24 is at the left edge and 0 at the right. Even hours get the longer mark and a number;
    // negative y lies above the chart.
    for (int M = 0; M <= 24; ++M) {
        const int x = int(float(bw) / 24 * M);
        dc->MoveTo(x, 0);
        dc->LineTo(x, M % 2 ? -bh / 30 : -bh / 25);
        if (M % 2 == 0) {
            std::snprintf(text, sizeof text, "%d%s", 24 - M, DiaryString(IDS_UNIT_H).c_str());
            CRect box(x - 3 * tm.tmAveCharWidth, -bh / 25 - tm.tmHeight, x + 3 * tm.tmAveCharWidth, -bh / 25);
            dc->DrawText(text, -1, &box, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
        }
    }
    // Marks 10 degrees apart from +50 at the top to -50 at the bottom. The odd ones are longer and
    // numbered, from 40 at M = 1 to -40 at M = 9.
    for (int M = 0; M <= 10; ++M) {
        const int y = bh * M / 10;
        dc->MoveTo(0, y);
        dc->LineTo(M % 2 ? -bh / 20 : -bh / 30, y);
        if (M % 2) {
            std::snprintf(text, sizeof text, "%d\xB0", 50 - 10 * M);
            CRect box(-bh / 20 - 3 * tm.tmAveCharWidth, y - tm.tmHeight, -bh / 20, y + tm.tmHeight);
            dc->DrawText(text, -1, &box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        }
    }
    dc->SetTextColor(oldText);
    dc->SetWindowOrg(origin);
    dc->SetWindowExt(oldWindow);
    dc->SetViewportExt(oldViewport);
}
