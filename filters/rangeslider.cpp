/*
 * Draws a slider into an off-screen bitmap and turns mouse and keyboard input into a low and a
 * high value. WindowProc hands input on; MouseMoved and KeyDown change the values, call Render and
 * post the result to the parent, while the setters post nothing. WM_PAINT only copies the bitmap,
 * so a change shows once Render has run. Create resets the colours, so SetColors belongs after it,
 * and tick counts come from the range of the moment, so set the range before the ticks.
 */
#include "filters/rangeslider.h"

#include <algorithm>

namespace {
constexpr COLORREF kGrey = 0x808080;
constexpr COLORREF kActiveThumb = 0x80FF80;
}  // namespace

CRangeSlider::CRangeSlider()
{
    m_rangeColor = m_thumbColor = kGrey;
    m_activeThumbColor = kActiveThumb;
    m_trackColor = m_backColor = ::GetSysColor(COLOR_BTNFACE);
    m_lineColor = 0;
}

CRangeSlider::~CRangeSlider()
{
    if (m_hOldBitmap) {
        m_memDC.SelectObject(CGdiObject::FromHandle(m_hOldBitmap));
        m_bitmap.DeleteObject();
        m_memDC.DeleteDC();
    }
    if (GetSafeHwnd())
        DestroyWindow();
}

// The thumbs get what the tick band and groove leave, less 2 pixels: 30 across with two bands of
// 10 makes 8. Room for a thumb at each end leaves 201 - 16 - 1 = 184 pixels of travel from 201, or
// 200 with SLS_ENDMARGINS, where Create adds that room outside the rectangle. MouseMoved divides
// by the length, so it stays at least 1.
void CRangeSlider::Layout(int along, int cross)
{
    m_thumbSize = cross - m_tickBand - m_trackThickness - 2;
    m_trackLength = (m_style & SLS_ENDMARGINS) ? along - 1 : along - 2 * m_thumbSize - 1;
    if (m_trackLength < 1)
        m_trackLength = 1;
}

BOOL CRangeSlider::Create(int style, const RECT& rect, CWnd* parent, int id)
{
    m_id = id;
    m_style = style;
    m_rangeColor = m_thumbColor = kGrey;
    m_activeThumbColor = kActiveThumb;
    m_trackColor = m_backColor = ::GetSysColor(COLOR_BTNFACE);
    m_lineColor = 0;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    const int cross = Vertical() ? w : h, along = Vertical() ? h : w;
    if (style & SLS_TICKS) {
        m_tickBand = cross / 3;
        m_trackThickness = (style & SLS_THINTRACK) ? 1 : cross / 3;
    } else {
        m_tickBand = 0;
        m_trackThickness = (style & SLS_THINTRACK) ? 1 : cross / 2;
    }
    Layout(along, cross);
    CRect r(rect);
    if (style & SLS_ENDMARGINS) {
        if (Vertical())
            r.InflateRect(0, m_thumbSize);
        else
            r.InflateRect(m_thumbSize, 0);
    }
    const BOOL ok = CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_GROUP, r, parent, UINT(id));
    m_width = r.Width();
    m_height = r.Height();
    if (ok && parent) {
        CClientDC dc(parent);
        if (m_memDC.CreateCompatibleDC(&dc) && m_bitmap.CreateCompatibleBitmap(&dc, std::max(1, m_width), std::max(1, m_height))) {
            CGdiObject* old = m_memDC.SelectObject(&m_bitmap);
            m_hOldBitmap = old ? old->GetSafeHandle() : HGDIOBJ(1);
        }
        Render();
    }
    return ok;
}

void CRangeSlider::ClientSize(int& w, int& h) const
{
    w = m_width;
    h = m_height;
    if (GetSafeHwnd()) {
        CRect c;
        GetClientRect(&c);
        w = c.Width();
        h = c.Height();
    }
}

void CRangeSlider::SetMin(int value, BOOL redraw)
{
    m_min = value;
    // SetMax and SetRange raise the maximum to meet the minimum; here a minimum that is too high
    // is lowered instead. On 0 to 100, SetMin(120) gives 100 to 100 with both thumbs at 100.
    if (m_min > m_max)
        m_min = m_max;
    if (m_low < m_min)
        m_low = m_min;
    if (m_high < m_low)
        m_high = m_low;
    if (redraw)
        Render();
}

void CRangeSlider::SetMax(int value, BOOL redraw)
{
    m_max = value;
    KeepValuesInRange(redraw);
}

void CRangeSlider::SetRange(int min, int max, BOOL redraw)
{
    m_min = min;
    m_max = max;
    KeepValuesInRange(redraw);
}

void CRangeSlider::SetValues(int low, int high, BOOL redraw)
{
    m_low = low;
    m_high = high;
    KeepValuesInRange(redraw);
}

void CRangeSlider::KeepValuesInRange(BOOL redraw)
{
    if (m_max < m_min)
        m_max = m_min;
    if (m_low < m_min)
        m_low = m_min;
    if (m_high > m_max)
        m_high = m_max;
    // When the two cross, the low value gives way: SetValues(80, 40) on 0 to 100 ends as 40 and
    // 40.
    if (m_low > m_high)
        m_low = m_high;
    if (redraw)
        Render();
}

int CRangeSlider::GetTickValue(unsigned i) const
{
    if (i >= m_tickCount)
        return -1;
    return m_min + m_tickOffset + int(i * m_tickSpacing);
}

void CRangeSlider::SetTickStart(int value, BOOL redraw)
{
    // Kept relative to m_min, so a later SetMin shifts the ticks, but their count stays until a
    // tick setter runs again. On 0 to 100 with a spacing of 20, a start of 10 gives 90 / 20 + 1 =
    // 5 ticks.
    m_tickOffset = value - m_min;
    if (m_tickSpacing)
        m_tickCount = unsigned(m_max - value) / m_tickSpacing + 1;
    if (redraw)
        Render();
}

void CRangeSlider::SetTickSpacing(unsigned spacing, BOOL redraw)
{
    // A spacing of 0 would divide by zero: it is ignored.
    if (spacing) {
        m_tickSpacing = spacing;
        m_tickCount = unsigned(m_max - m_min - m_tickOffset) / spacing + 1;
    }
    if (redraw)
        Render();
}

void CRangeSlider::SetColors(COLORREF range, COLORREF track, COLORREF thumb, COLORREF back, COLORREF line, BOOL redraw)
{
    m_rangeColor = range;
    m_trackColor = track;
    m_thumbColor = thumb;
    m_backColor = back;
    m_lineColor = line;
    if (redraw)
        Render();
}

void CRangeSlider::SetBands(int tickBand, int trackThickness, BOOL redraw)
{
    m_tickBand = tickBand;
    m_trackThickness = trackThickness;
    int w = 0, h = 0;
    ClientSize(w, h);
    const int cross = Vertical() ? w : h, along = Vertical() ? h : w;
    if ((m_style & SLS_ENDMARGINS) && GetSafeHwnd()) {
        const int oldThumb = m_thumbSize;
        const int newThumb = cross - m_tickBand - m_trackThickness - 2;
        // Widening both ends by the change in thumb size keeps min and max at the same places on
        // the screen: a thumb growing from 8 to 10 adds 2 pixels at each end and leaves the track
        // length unchanged.
        const int d = newThumb - oldThumb;
        CRect r;
        GetWindowRect(&r);
        if (CWnd* parent = GetParent())
            parent->ScreenToClient(&r);
        if (Vertical())
            r.InflateRect(0, d);
        else
            r.InflateRect(d, 0);
        MoveWindow(&r, FALSE);
        m_width = r.Width();
        m_height = r.Height();
        m_thumbSize = newThumb;
        m_trackLength = (Vertical() ? m_height : m_width) - 2 * m_thumbSize - 1;
        if (m_trackLength < 1)
            m_trackLength = 1;
        if (m_hOldBitmap) {
            // The new picture takes the screen's format, as the first one did: a memory DC
            // holding no picture of its own is monochrome.
            m_memDC.SelectObject(CGdiObject::FromHandle(m_hOldBitmap));
            m_bitmap.DeleteObject();
            CClientDC screen(this);
            m_bitmap.CreateCompatibleBitmap(&screen, std::max(1, m_width), std::max(1, m_height));
            m_memDC.SelectObject(&m_bitmap);
        }
        Render();
    } else {
        Layout(along, cross);
    }
    if (redraw)
        Render();
}

// With 0 to 100, a track of 200 and a thumb of 8, value 25 lands at 50 + 8 = 58. A vertical slider
// counts from the bottom, so a height of 217 gives y = 158. When min equals max, the result is the
// min end.
int CRangeSlider::ValueToPixel(int v) const
{
    const int span = m_max - m_min;
    const int p = (span ? (v - m_min) * m_trackLength / span : 0) + m_thumbSize;
    if (!Vertical())
        return p;
    int w = 0, h = 0;
    ClientSize(w, h);
    return h - p - 1;
}

// Redraws the whole picture from the current state, and does nothing before Create has made the
// bitmap. It also records the thumbs' hit rectangles, so ButtonDown tests against the last picture
// drawn.
void CRangeSlider::Render()
{
    if (!m_hOldBitmap)
        return;
    int w = 0, h = 0;
    ClientSize(w, h);
    const bool vertical = Vertical();
    const bool flipped = (m_style & SLS_FLIPPED) != 0;
    const int cross = vertical ? w : h;
    // A point given along the track and across it.
    auto pt = [vertical](int along, int across) { return vertical ? CPoint(across, along) : CPoint(along, across); };
    auto box = [&](int a0, int c0, int a1, int c1) {
        CPoint p0 = pt(a0, c0), p1 = pt(a1, c1);
        return CRect(std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x), std::max(p0.y, p1.y));
    };
    CDC& dc = m_memDC;
    CBrush back(m_backColor);
    dc.FillRect(CRect(0, 0, w, h), &back);

    // With 30 pixels across and two bands of 10, the groove covers 10 to 20 in both arrangements.
    // The thumbs point at it from below, with apex 20 and base 28, or when flipped from above,
    // with apex 9 and base 1.
    const int grooveTop = flipped ? cross - m_tickBand - m_trackThickness : m_tickBand;
    const int grooveBottom = grooveTop + m_trackThickness;
    const int start = ValueToPixel(m_min), end = ValueToPixel(m_max);
    CPen line(PS_SOLID, 1, m_lineColor);
    CPen* oldPen = dc.SelectObject(&line);
    CBrush groove(m_trackColor);
    CBrush* oldBrush = dc.SelectObject(&groove);
    {
        CRect g = box(std::min(start, end), grooveTop, std::max(start, end) + 1, grooveBottom);
        dc.Rectangle(g.left, g.top, g.right, g.bottom);
    }
    {
        const int a = ValueToPixel(m_low), b = ValueToPixel(m_high);
        CRect r = box(std::min(a, b), grooveTop, std::max(a, b) + 1, grooveBottom);
        CBrush range(m_rangeColor);
        dc.FillRect(r, &range);
    }
    auto thumb = [&](int value, bool dragged, RECT& hit) {
        const int p = ValueToPixel(value);
        int apex, base;
        if (flipped) {
            apex = m_thumbSize + 1;
            base = 1;
        } else {
            apex = cross - 2 - m_thumbSize;
            base = cross - 2;
        }
        CBrush fill(dragged ? m_activeThumbColor : m_thumbColor);
        CBrush* ob = dc.SelectObject(&fill);
        const POINT tri[3] = {pt(p, apex), pt(p - m_thumbSize, base), pt(p + m_thumbSize, base)};
        dc.Polygon(tri, 3);
        dc.SelectObject(ob);
        const CRect r = box(p - m_thumbSize, std::min(apex, base), p + m_thumbSize, std::max(apex, base));
        hit = r;
    };
    // With right below left, no point hits the rectangle, so a hidden thumb cannot be grabbed.
    m_lowThumbRect = RECT{0, 0, -1, -1};
    m_highThumbRect = RECT{0, 0, -1, -1};
    if (!(m_style & SLS_NOLOWTHUMB))
        thumb(m_low, m_dragThumb == 1, m_lowThumbRect);
    if (!(m_style & SLS_NOHIGHTHUMB))
        thumb(m_high, m_dragThumb == 2, m_highThumbRect);
    if ((m_style & SLS_TICKS) && m_tickCount >= 2) {
        for (unsigned i = 0; i < m_tickCount; ++i) {
            const int p = ValueToPixel(GetTickValue(i));
            const CPoint a = flipped ? pt(p, cross - 1) : pt(p, 0);
            const CPoint b = flipped ? pt(p, cross - m_tickBand - 1) : pt(p, m_tickBand);
            dc.MoveTo(a);
            dc.LineTo(b);
        }
    }
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    if (m_hasFocus) {
        CRect c(0, 0, w, h);
        dc.DrawFocusRect(&c);
    }
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CRangeSlider::Notify(UINT message, bool withValues)
{
    CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
    if (!parent)
        return;
    // Each value keeps its low 16 bits: 20 and 80 travel as 0x00500014, and a negative one has to
    // be read back as a signed 16-bit number.
    const LPARAM values = withValues ? LPARAM(MAKELONG(uint16_t(m_low), uint16_t(m_high))) : 0;
    parent->PostMessage(message, WPARAM(m_id), values);
}

void CRangeSlider::ButtonDown(CPoint p)
{
    int w = 0, h = 0;
    ClientSize(w, h);
    auto hit = [&](const RECT& r) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; };
    // Thumbs can overlap, and the half clicked decides which is tried first. With both at the left
    // end of a horizontal slider the high one is taken, since the low one could not move right
    // past it.
    const bool firstHalf = Vertical() ? p.y < h / 2 : p.x < w / 2;
    const bool lowShown = !(m_style & SLS_NOLOWTHUMB), highShown = !(m_style & SLS_NOHIGHTHUMB);
    int which = 0;
    if (firstHalf) {
        if (highShown && hit(m_highThumbRect))
            which = 2;
        else if (lowShown && hit(m_lowThumbRect))
            which = 1;
    } else {
        if (lowShown && hit(m_lowThumbRect))
            which = 1;
        else if (highShown && hit(m_highThumbRect))
            which = 2;
    }
    if (which) {
        m_dragThumb = which;
        if (GetSafeHwnd())
            SetCapture();
    }
    if (GetSafeHwnd() && ::GetFocus() != m_hWnd)
        SetFocus();
    Render();
}

void CRangeSlider::MouseMoved(CPoint p)
{
    if (!m_dragThumb)
        return;
    int w = 0, h = 0;
    ClientSize(w, h);
    // On 0 to 100 with a thumb of 8 and a track of 200, x = 62 gives 54 * 100 / 200 = 27, and a
    // step of 5 makes that 25. Steps count from 0, not from m_min. Clamping comes last, so range
    // ends that are no multiple of the step can still be reached.
    const int along = Vertical() ? h - m_thumbSize - p.y : p.x - m_thumbSize;
    int v = along * (m_max - m_min) / m_trackLength + m_min;
    // Whole steps; a negative value is below min and is clamped just after.
    if (v > 0)
        v = int(unsigned(v) / m_step * m_step);
    if (m_dragThumb == 1)
        m_low = std::clamp(v, m_min, std::max(m_min, m_high));
    else
        m_high = std::clamp(v, std::min(m_low, m_max), m_max);
    Render();
    Notify(UM_SLIDER_MOVED, true);
}

void CRangeSlider::ButtonUp()
{
    if (!m_dragThumb)
        return;
    Notify(UM_SLIDER_RELEASED, true);
    m_dragThumb = 0;
    Render();
    if (GetSafeHwnd() && CWnd::GetCapture() == this)
        ::ReleaseCapture();
}

void CRangeSlider::KeyDown(UINT key, bool shift)
{
    // With both thumbs shown, Shift selects the high one. The low thumb's End and the high thumb's
    // Home go to the other thumb. Unlike a drag, a key does not round to whole steps: 7 with a
    // step of 5 becomes 12.
    bool moveHigh;
    if (m_style & SLS_NOHIGHTHUMB)
        moveHigh = false;
    else if (m_style & SLS_NOLOWTHUMB)
        moveHigh = true;
    else
        moveHigh = shift;
    int& v = moveHigh ? m_high : m_low;
    const int step = int(m_step);
    switch (key) {
    case VK_RIGHT:
    case VK_UP: v += step; break;
    case VK_LEFT:
    case VK_DOWN: v -= step; break;
    case VK_PRIOR: v += step * m_pageSteps; break;
    case VK_NEXT: v -= step * m_pageSteps; break;
    case VK_HOME: v = moveHigh ? m_low : m_min; break;
    case VK_END: v = moveHigh ? m_max : m_high; break;
    default: return;
    }
    if (m_low < m_min)
        m_low = m_min;
    if (m_high > m_max)
        m_high = m_max;
    if (shift || (m_style & SLS_NOLOWTHUMB)) {
        if (m_high < m_low)
            m_high = m_low;
    } else if (m_low > m_high) {
        m_low = m_high;
    }
    Render();
    Notify(UM_SLIDER_MOVED, true);
    Notify(UM_SLIDER_RELEASED, true);
}

LRESULT CRangeSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_PAINT: {
        // Built even when there is no bitmap: CPaintDC validates the window, and without that
        // WM_PAINT would keep coming.
        CPaintDC dc(this);
        if (m_hOldBitmap) {
            int w = 0, h = 0;
            ClientSize(w, h);
            dc.BitBlt(0, 0, w, h, &m_memDC, 0, 0, SRCCOPY);
        }
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    // The coordinates are signed because a captured pointer can be left of or above the window. A
    // double click counts as a press, so a quick second press still starts a drag.
    case WM_LBUTTONDBLCLK: ButtonDown(CPoint(short(LOWORD(lParam)), short(HIWORD(lParam)))); return 0;
    case WM_MOUSEMOVE: MouseMoved(CPoint(short(LOWORD(lParam)), short(HIWORD(lParam)))); return 0;
    case WM_LBUTTONUP: ButtonUp(); return 0;
    case WM_KEYDOWN: KeyDown(UINT(wParam), (::GetKeyState(VK_SHIFT) & 0x8000) != 0); return 0;
    case WM_SETFOCUS:
        if (!m_hasFocus) {
            m_hasFocus = 1;
            Render();
            Notify(UM_SLIDER_SETFOCUS, false);
        }
        return 0;
    case WM_KILLFOCUS:
        m_hasFocus = 0;
        Render();
        Notify(UM_SLIDER_KILLFOCUS, false);
        return 0;
    case WM_SYSCOLORCHANGE:
        m_backColor = m_trackColor = ::GetSysColor(COLOR_BTNFACE);
        Render();
        return 0;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// The setters post nothing, so the sliders cannot set each other off in a loop. After the range
// moved to 20 and 60, a limit of 80 becomes 60 and one of 10 becomes 20. A limit moved to 75 goes
// back to 60.
void CoupleLimitSlider(CRangeSlider& range, CRangeSlider& limit, bool rangeMoved, int low, int high)
{
    if (rangeMoved) {
        int ll = 0, lh = 0;
        limit.GetValues(ll, lh);
        limit.SetValues(low, std::clamp(lh, low, high), TRUE);
        return;
    }
    int rl = 0, rh = 0;
    range.GetValues(rl, rh);
    if (high > rh)
        limit.SetValues(low, rh, TRUE);
}
