/*
 * Shows one page at a time beside a column of tabs that the sheet paints itself. Pages are added
 * before the dialog opens, so that OnInitDialog can create the initial one and take the frame's
 * size from it. Mouse and keyboard input pass through WindowProc to ActivatePage, which creates a
 * page on its first showing, hides the old one and repaints. One index serves the page, caption,
 * tab and created arrays alike, and the created flags decide which pages OK and Cancel reach.
 */
#include "filters/vertsheet.h"

namespace {

// The wait cursor while a page's window is made.
class PageWaitCursor {
public:
    // SetCursor returns the cursor it replaces; the destructor puts that one back on every way out
    // of the scope, the early return in ActivatePage included.
    PageWaitCursor() : m_old(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
    ~PageWaitCursor() { ::SetCursor(m_old); }
    // A copy would restore the old cursor a second time, so copying is ruled out.
    PageWaitCursor(const PageWaitCursor&) = delete;
    PageWaitCursor& operator=(const PageWaitCursor&) = delete;

private:
    HCURSOR m_old;
};

// Draws with whatever pen the DC holds at the call, so the caller selects the pen first. Polyline
// neither reads nor moves the current position, which keeps the strokes independent.
void Line(CDC& dc, std::initializer_list<POINT> points)
{
    dc.Polyline(points.begin(), int(points.size()));
}

}  // namespace

// ---- sheet -----------------------------------------------------------------------------------

CVertPropertySheet::CVertPropertySheet(UINT templateId, CWnd* parent, int x, int y, int tabColumnWidth)
    : CNXDialog(templateId, parent), m_tabColumnX(x), m_tabColumnY(y), m_tabColumnWidth(tabColumnWidth)
{
}

CVertPropertySheet::~CVertPropertySheet()
{
    m_pageCount = 0;
    m_activePage = 0;
    m_frameRight = m_frameBottom = 0;
}

void CVertPropertySheet::AddTabPage(CVertPropertyPage* page, const char* caption, int gap, int height)
{
    // A page beyond the limit is dropped without notice; only an unchanged GetPageCount shows it.
    if (m_pageCount >= kMaxPages)
        return;
    const int i = m_pageCount;
    m_pages[i] = page;
    m_captions[i] = caption ? caption : "";
    // With gap 4 and height 20 for each tab, tab 0 spans 4..24 and tab 1 spans 28..48. The first
    // tab has no predecessor, hence the test for 0.
    m_tabTops[i] = (i == 0 ? 0 : m_tabBottoms[i - 1]) + gap;
    m_tabBottoms[i] = m_tabTops[i] + height;
    ++m_pageCount;
}

void CVertPropertySheet::SetTabFonts(CFont* normal, CFont* bold, BOOL redraw)
{
    m_pNormalFont = normal;
    m_pBoldFont = bold;
    if (redraw && GetSafeHwnd())
        Invalidate(TRUE);
}

CVertPropertyPage* CVertPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < m_pageCount ? m_pages[index] : nullptr;
}

CRect CVertPropertySheet::GetTabRect(int index) const
{
    if (index < 0 || index >= m_pageCount)
        return CRect(0, 0, 0, 0);
    return CRect(m_tabColumnX, m_tabColumnY + m_tabTops[index], m_tabColumnX + m_tabColumnWidth,
                 m_tabColumnY + m_tabBottoms[index]);
}

// Makes the window of a page and places it; the index must already be checked, and setting
// m_pageCreated is left to the caller.
bool CVertPropertySheet::CreatePage(int index)
{
    CVertPropertyPage* page = m_pages[index];
    if (!page || !page->CreatePage(this))
        return false;
    // The 5 pixels leave room for the frame line and its two-pixel bevel. SWP_NOSIZE keeps the
    // size from the page's own template.
    page->SetWindowPos(nullptr, m_tabColumnX + m_tabColumnWidth + 5, m_tabColumnY + 5, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

BOOL CVertPropertySheet::OnInitDialog()
{
    CNXDialog::OnInitDialog();
    // Child windows are destroyed with their parent, so a sheet opened again has to create its
    // pages anew.
    for (int& created : m_pageCreated)
        created = 0;
    if (m_initialPage < 0 || m_initialPage >= m_pageCount)
        m_initialPage = 0;
    if (m_pageCount > 0 && CreatePage(m_initialPage)) {
        m_pageCreated[m_initialPage] = 1;
        CVertPropertyPage* page = m_pages[m_initialPage];
        page->ShowWindow(SW_SHOW);
        m_activePage = m_initialPage;
        CRect r;
        page->GetWindowRect(&r);
        ScreenToClient(&r);
        // The 10 is a 5-pixel margin on both sides. With x 10, tab width 80 and a page 300 wide,
        // the page spans 95..395 and the frame 90..400. Only the initial page is measured, and the
        // frame keeps that size for the others.
        m_frameRight = m_tabColumnX + m_tabColumnWidth + r.Width() + 10;
        m_frameBottom = m_tabColumnY + r.Height() + 10;
    }
    // Posted rather than called, so that OnFirstActivate runs from the message loop after this
    // function has returned.
    PostMessage(kFirstActivate, 0, 0);
    return TRUE;
}

void CVertPropertySheet::ActivatePage(int index, BOOL redraw)
{
    if (index < 0 || index >= m_pageCount)
        return;
    bool createdNow = false;
    {
        PageWaitCursor wait;
        if (!m_pageCreated[index]) {
            // The new page is created before the old one is hidden, so a failure leaves the sheet
            // as it was.
            if (!CreatePage(index))
                return;
            createdNow = true;
        }
        if (CVertPropertyPage* active = GetPage(m_activePage))
            if (active->GetSafeHwnd())
                active->ShowWindow(SW_HIDE);
        m_pages[index]->ShowWindow(SW_SHOW);
        m_activePage = index;
        // Paints the sheet and then the page at once, so that the new page is visible before a
        // possibly slow OnFirstActivate.
        if (redraw) {
            Invalidate(TRUE);
            UpdateWindow();
            m_pages[index]->UpdateWindow();
        }
    }
    // Runs once for a page, since the flag set below stops a second creation. Until
    // OnFirstActivate returns, IsPageCreated still answers false for this page; the initial page
    // has its flag set earlier, in OnInitDialog.
    if (createdNow) {
        PageWaitCursor wait;
        m_pages[index]->OnFirstActivate();
        m_pageCreated[index] = 1;
    }
}

void CVertPropertySheet::OnOK()
{
    // A page that was never shown has no controls to read, so it is passed over.
    for (int i = 0; i < m_pageCount; ++i)
        if (m_pageCreated[i] && m_pages[i])
            m_pages[i]->UpdateData(TRUE);
    CNXDialog::OnOK();
}

void CVertPropertySheet::OnCancel()
{
    // Created pages are told first, then the sheet's own hook, and the base class comes last.
    for (int i = 0; i < m_pageCount; ++i)
        if (m_pageCreated[i] && m_pages[i])
            m_pages[i]->OnSheetCancel();
    OnSheetCancel();
    CNXDialog::OnCancel();
}

void CVertPropertySheet::ButtonDown(CPoint p)
{
    const int x = m_tabColumnX, y = m_tabColumnY, w = m_tabColumnWidth;
    for (int i = 0; i < m_pageCount; ++i) {
        // The comparisons are strict, so edge pixels belong to no tab: with x 10 and width 80,
        // only 11..89 hits.
        if (x < p.x && p.x < x + w && m_tabTops[i] + y < p.y && p.y < m_tabBottoms[i] + y) {
            if (i != m_activePage)
                ActivatePage(i, TRUE);
            // Takes the focus even when the tab was already active, so that the arrow keys reach
            // KeyDown.
            SetFocus();
            return;
        }
    }
}

void CVertPropertySheet::KeyDown(UINT key)
{
    if (m_pageCount <= 0)
        return;
    switch (key) {
    case VK_END: ActivatePage(m_pageCount - 1, TRUE); break;
    case VK_HOME: ActivatePage(0, TRUE); break;
    case VK_UP:
        if (m_activePage > 0)
            ActivatePage(m_activePage - 1, TRUE);
        break;
    case VK_DOWN:
        if (m_activePage < m_pageCount - 1)
            ActivatePage(m_activePage + 1, TRUE);
        break;
    // Other keys leave before SetFocus and change nothing. Up and Down stop at the ends without
    // wrapping.
    default: return;
    }
    SetFocus();
}

void CVertPropertySheet::PaintTabs(CDC& dc)
{
    const int x = m_tabColumnX, y = m_tabColumnY, w = m_tabColumnWidth;
    const int R = m_frameRight, B = m_frameBottom;
    CPen frame(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWFRAME));
    CPen light(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CPen face(PS_SOLID, 1, ::GetSysColor(COLOR_BTNFACE));
    // The first SelectObject yields the DC's own pen, kept for the end: the local pens must not be
    // selected when they are destroyed.
    CPen* oldPen = dc.SelectObject(&frame);
    CFont* oldFont = nullptr;
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    const bool fonts = m_pNormalFont && m_pBoldFont;

    // 1. Tab outlines and captions.
    for (int i = 0; i < m_pageCount; ++i) {
        const int t = m_tabTops[i] + y, b = m_tabBottoms[i] + y;
        dc.SelectObject(&frame);
        // Open on the right, with the left corners cut by 3 pixels: for x 10, width 80, t 20, b 50
        // it runs (90,20), (13,20), (10,23), (10,47), (13,50), (90,50).
        Line(dc, {{x + w, t}, {x + 3, t}, {x, t + 3}, {x, b - 3}, {x + 3, b}, {x + w, b}});
        if (fonts) {
            CFont* f = dc.SelectObject(i == m_activePage ? m_pBoldFont : m_pNormalFont);
            // Only the first selection returns the DC's original font; later ones return a tab
            // font.
            if (!oldFont)
                oldFont = f;
        }
        CRect text(x + 6, t + 3, x + w - 3, b - 3);
        dc.DrawText(m_captions[i], &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (m_hasFocus && i == m_activePage)
            dc.DrawFocusRect(&text);
    }
    if (m_pageCount > 0) {
        const int ta = m_tabTops[m_activePage] + y, ba = m_tabBottoms[m_activePage] + y;
        // 2. The frame's sides in button face first.
        dc.SelectObject(&face);
        Line(dc, {{x + w, y}, {R, y}, {R, B}, {x + w, B}});
        // 3. Tab bevels.
        for (int i = 0; i < m_pageCount; ++i) {
            const int t = m_tabTops[i] + y, b = m_tabBottoms[i] + y;
            if (i == m_activePage) {
                dc.SelectObject(&light);
                // The active tab's bevel runs past x + w to meet the page's bevel, while the other
                // tabs stop short of the frame line.
                Line(dc, {{x + w + 1, t + 1}, {x + 3, t + 1}, {x + 1, t + 3}, {x + 1, b - 3}});
                Line(dc, {{x + w + 2, t + 2}, {x + 4, t + 2}, {x + 2, t + 4}, {x + 2, b - 4}});
                dc.SelectObject(&shadow);
                Line(dc, {{x + 1, b - 3}, {x + 3, b - 1}, {x + w + 2, b - 1}});
                Line(dc, {{x + 2, b - 4}, {x + 4, b - 2}, {x + w + 3, b - 2}});
            } else {
                dc.SelectObject(&light);
                Line(dc, {{x + w - 1, t + 1}, {x + 3, t + 1}, {x + 1, t + 3}, {x + 1, b - 3}});
                dc.SelectObject(&shadow);
                Line(dc, {{x + 1, b - 3}, {x + 3, b - 1}, {x + w, b - 1}});
            }
        }
        // 4. The page frame, open where the active tab joins it.
        dc.SelectObject(&frame);
        // Starts at the active tab's top, goes round the page and ends at its bottom, leaving the
        // left side between them undrawn so that tab and page look like one surface.
        Line(dc, {{x + w, ta}, {x + w, y}, {R, y}, {R, B}, {x + w, B}, {x + w, ba - 1}});
        // 5. Its bevel.
        dc.SelectObject(&light);
        Line(dc, {{x + w + 1, ta + 1}, {x + w + 1, y + 1}, {R, y + 1}});
        Line(dc, {{x + w + 1, ba}, {x + w + 1, B}});
        Line(dc, {{x + w + 2, ta + 2}, {x + w + 2, y + 2}, {R - 1, y + 2}});
        Line(dc, {{x + w + 2, ba - 1}, {x + w + 2, B - 1}});
        dc.SelectObject(&shadow);
        Line(dc, {{x + w + 1, B - 1}, {R - 1, B - 1}, {R - 1, y}});
        Line(dc, {{x + w + 2, B - 2}, {R - 2, B - 2}, {R - 2, y + 1}});
    }
    // 6. Put the DC back.
    dc.SelectObject(oldPen);
    if (oldFont)
        dc.SelectObject(oldFont);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColor);
}

LRESULT CVertPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        // CPaintDC calls BeginPaint, which clears the update region; without it WM_PAINT would
        // keep coming.
        CPaintDC dc(this);
        PaintTabs(dc);
        return 0;
    }
    // The casts to short keep the sign: 0xFFFB becomes -5, not 65531.
    case WM_LBUTTONDOWN: ButtonDown(CPoint(short(LOWORD(lParam)), short(HIWORD(lParam)))); return 0;
    case WM_KEYDOWN: KeyDown(UINT(wParam)); return 0;
    // Without this answer the dialog's keyboard handling would use the arrows to move between
    // controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    // Handled here because the default dialog procedure would pass the focus on to a child
    // control. The repaint draws the focus rectangle on the active tab.
    case WM_SETFOCUS:
        m_hasFocus = 1;
        Invalidate(TRUE);
        return 0;
    case WM_KILLFOCUS:
        m_hasFocus = 0;
        Invalidate(TRUE);
        return 0;
    case kFirstActivate:
        if (CVertPropertyPage* page = GetPage(m_activePage)) {
            if (page->GetSafeHwnd())
                page->UpdateWindow();
            page->OnFirstActivate();
        }
        return 0;
    default: break;
    }
    return CNXDialog::WindowProc(message, wParam, lParam);
}

// ---- page ------------------------------------------------------------------------------------

CVertPropertyPage::CVertPropertyPage(UINT templateId) : CNXDialog(), m_templateId(templateId) {}

BOOL CVertPropertyPage::OnInitDialog()
{
    CNXDialog::OnInitDialog();
    // Makes IDOK the default, so Enter in a page arrives at its own empty OnOK.
    SendMessage(DM_SETDEFID, IDOK, 0);
    return TRUE;
}
