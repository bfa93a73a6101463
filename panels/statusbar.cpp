/*
 * Draws two panes of the main window's status bar itself, a moving strip in pane 1 and a clock
 * picture in pane 2, both steered by the numbers in m_states. InitPanes has to run first: until
 * then each state reads as 0 and SetPaneState refuses every index. A changed state is stored and,
 * if asked, repainted at once, which brings control to DrawItem. For pane 1 that draws into a
 * child window laid over the pane, which PlaceAnimationWindow creates and moves as the bar is
 * sized and which repaints itself from the same state.
 */
#include "panels/statusbar.h"
#include "document/sysbitmap.h"
#include "res/resids.h"
#include <algorithm>
#include <cstdio>

namespace {
constexpr int kPaneBorder = 1;     // the sunken edge the bar draws round a pane
constexpr int kPictureMargin = 1;  // the pane's face left either side of the clock picture
}  // namespace

// Redraws here never erase: RDW_ERASE is left out.

BEGIN_MESSAGE_MAP(CMainStatusBar, CStatusBar)
    ON_WM_SIZE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CMainStatusBar::AnimationWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CMainStatusBar::~CMainStatusBar()
{
    // Destroyed while the bar is still whole, because the child's painting reaches back through
    // m_pBar.
    if (m_animation.GetSafeHwnd())
        m_animation.DestroyWindow();
}

int CMainStatusBar::InitPanes(int count)
{
    if (count < 0 || count > 64)
        return 0;
    m_states.assign(size_t(count), 0);
    int layout[7];
    // Only the third and fourth numbers are used, and only if both are positive; otherwise the
    // defaults of 94 and 12 stand.
    if (LoadPaneLayout(IDS_BUSY_PANE_LAYOUT, layout) && layout[2] > 0 && layout[3] > 0) {
        m_stripPeriod = layout[2];
        m_stripHeight = layout[3];
    }
    // The results are not tested here. Code that uses a bitmap checks its handle first and draws
    // without it.
    LoadBitmapWithSysColorsId(&m_strip, 368);
    LoadBitmapWithSysColorsId(&m_clock, 344);
    return 1;
}

int CMainStatusBar::LoadPaneLayout(UINT stringId, int out[7])
{
    CString text;
    if (!text.LoadString(stringId))
        return 0;
    // A string with fewer numbers fills only the first entries of out, so the array may be used
    // only after a result of 1.
    return std::sscanf(text, "%d %d %d %d %d %d %d", &out[0], &out[1], &out[2], &out[3], &out[4], &out[5],
                       &out[6]) == 7
               ? 1
               : 0;
}

void CMainStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    // The pane is widened, not narrowed. The clock bitmap must already be loaded by InitPanes,
    // since without it the needed width is 0 and the requested one stands.
    if (nIndex == 2 && (nStyle & SBPS_OWNERDRAW))
        cxWidth = std::max(cxWidth, ClockPaneWidth());
    CStatusBar::SetPaneInfo(nIndex, nID, nStyle, cxWidth);
}

int CMainStatusBar::ClockPaneWidth() const
{
    if (!m_clock.GetSafeHandle())
        return 0;
    BITMAP bm{};
    if (!::GetObject(m_clock.GetSafeHandle(), sizeof bm, &bm))
        return 0;
    // Border and margin count on both sides: a picture 16 pixels wide needs 16 + 2 * (1 + 1) = 20.
    return bm.bmWidth + 2 * (kPaneBorder + kPictureMargin);
}

int CMainStatusBar::SetPaneState(int pane, int value, BOOL redraw)
{
    // The pane index is checked: a pane the bar does not have has no state to change.
    if (pane < 0 || pane >= int(m_states.size()))
        return 0;
    const int old = m_states[size_t(pane)];
    if (old == value)
        return old;
    m_states[size_t(pane)] = value;
    // Only the low 16 bits of redraw count. The bar may have fewer panes than there are states, so
    // the index is checked against GetCount before a rectangle is asked for.
    if ((redraw & 0xFFFF) && GetSafeHwnd() && pane < GetCount()) {
        CRect r;
        GetItemRect(pane, &r);
        // RDW_UPDATENOW paints before returning, so the strip advances even while the caller is
        // busy and no messages are being handled.
        RedrawWindow(&r, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    return old;
}

void CMainStatusBar::PlaceAnimationWindow()
{
    if (GetCount() < 2)
        return;
    CRect r;
    GetItemRect(1, &r);
    // One pixel more on each side, so that the window covers the pane's sunken edge too.
    r.InflateRect(1, 1);
    if (m_animation.GetSafeHwnd()) {
        m_animation.MoveWindow(&r, TRUE);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return;
    }
    // With no room yet, creation waits for a later sizing. The window is made hidden; DrawItem
    // shows it when the state leaves 0.
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    static LPCSTR cls = AfxRegisterWndClass(0, nullptr, HBRUSH(GetStockObject(BLACK_BRUSH)), nullptr);
    m_animation.m_pBar = this;
    m_animation.Create(cls, "", WS_CHILD | WS_CLIPSIBLINGS, r, this, 1010);
}

void CMainStatusBar::OnSize(UINT type, int, int)
{
    if (type != SIZE_RESTORED)
        return;
    PlaceAnimationWindow();
}

void CMainStatusBar::DrawStrip(CDC* dc, int w, int h)
{
    // The black fill shows wherever the strip does not reach, and is all there is without a
    // bitmap.
    dc->FillSolidRect(0, 0, w, h, RGB(0, 0, 0));
    if (!m_strip.GetSafeHandle())
        return;
    CDC mem;
    if (!mem.CreateCompatibleDC(dc))
        return;
    CBitmap* old = mem.SelectObject(&m_strip);
    // The source start moves left as the state grows, so the picture travels right: with a period
    // of 94, state 1 copies from x = 93 and state 94 from x = 0.
    dc->BitBlt(0, 0, w, h, &mem, StripSourceX(GetPaneState(1)), 0, SRCCOPY);
    mem.SelectObject(old);
}

void CMainStatusBar::AnimationWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    // Serves repaints that do not come from a change of state, such as when the window is
    // uncovered.
    if (m_pBar && m_pBar->GetPaneState(1) > 0)
        m_pBar->DrawStrip(&dc, r.Width(), r.Height());
    else
        dc.FillSolidRect(&r, RGB(0, 0, 0));
}

void CMainStatusBar::DrawItem(LPDRAWITEMSTRUCT item)
{
    CDC* dc = CDC::FromHandle(item->hDC);
    const CRect r(item->rcItem);
    const int state = GetPaneState(int(item->itemID));
    if (item->itemID == 2) {
        // State 0 draws nothing, which leaves the pane's own face visible.
        if (state == 0 || !m_clock.GetSafeHandle())
            return;
        BITMAP bm{};
        m_clock.GetBitmap(&bm);
        CDC mem;
        if (!mem.CreateCompatibleDC(dc))
            return;
        CBitmap* old = mem.SelectObject(&m_clock);
        // The picture stays inside the pane it is drawn for, whatever the bar's height:
        // the off phase repaints only that pane.
        const int saved = dc->SaveDC();
        dc->IntersectClipRect(&r);
        // Centred by half the difference. A picture taller than the pane gets a negative offset,
        // so it loses about as much at the top as at the bottom: 16 in 14 starts at -1.
        dc->BitBlt(r.left + ((r.Width() - bm.bmWidth) >> 1), r.top + ((r.Height() - bm.bmHeight) >> 1), bm.bmWidth,
                   bm.bmHeight, &mem, 0, 0, SRCCOPY);
        dc->RestoreDC(saved);
        mem.SelectObject(old);
        return;
    }
    if (item->itemID != 1)
        return;
    if (state != 0) {
        if (!m_animation.GetSafeHwnd())
            return;
        if (!m_animation.IsWindowVisible())
            m_animation.ShowWindow(SW_SHOW);
        // Drawn straight into the child window instead of invalidating it, so each step is visible
        // at once.
        CClientDC adc(&m_animation);
        CRect a;
        m_animation.GetClientRect(&a);
        DrawStrip(&adc, a.Width(), a.Height());
        return;
    }
    // The child window has to be hidden first, or it would cover the caption drawn on the pane
    // beneath it.
    if (m_animation.GetSafeHwnd() && m_animation.IsWindowVisible())
        m_animation.ShowWindow(SW_HIDE);
    CString caption;
    caption.LoadString(IDS_INTEGRATOR_PANE);
    const CSize size = dc->GetTextExtent(caption);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    dc->DrawState(CPoint(r.left + (r.Width() - size.cx) / 2, r.top + (r.Height() - size.cy) / 2), size, caption,
                  DST_TEXT | DSS_DISABLED, TRUE, 0, static_cast<CBrush*>(nullptr));
    dc->SetBkMode(oldMode);
}
