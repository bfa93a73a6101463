/*
 * Runs a window of pages under a stack of tab strips, and a button painted from a picture. Pages
 * are handed over first, then the window is created, which makes the child windows and fixes the
 * smallest size. Mouse and key messages end in one selection routine that rotates the page and
 * title arrays together, so the chosen page comes last and its tab lies directly on the page area.
 * The number of the chosen page is kept outside the window, in the main frame when there is one,
 * while drawing and hit testing share one measured page area.
 */
#include "media/hypertext/homeframe.h"
#include "mediaobjects/cachedbitmap.h"
#include "document/framelink.h"
#include <algorithm>
#include <cstring>

namespace {
int g_homeSelectedPageFallback = 4;

FrameLink* Frame() { return MainFrameLink(); }
}  // namespace

// Returns a reference, so callers change the stored value through it. The number counts pages in
// the order AddPage received them, not in the rotated order of m_pages.
int& HomeSelectedPage()
{
    if (FrameLink* f = Frame())
        return f->HomePage();
    return g_homeSelectedPageFallback;
}

// ---------------------------------------------------------------------------
// CHomeFrame
// ---------------------------------------------------------------------------

CHomeFrame::CHomeFrame(int tabHeight, int leftMargin, int rightMargin, int bottomMargin)
    : m_tabHeight(tabHeight), m_leftMargin(leftMargin), m_rightMargin(rightMargin), m_bottomMargin(bottomMargin)
{
}

// The frame owns its pages, title copies and both fonts, so the two fonts must be separate objects
// from new.
CHomeFrame::~CHomeFrame()
{
    for (int i = 0; i < m_pageCount; ++i) {
        delete m_pages[i];
        delete[] m_titles[i];
    }
    delete m_pNormalFont;
    delete m_pSelectedFont;
}

// Takes ownership of the page only when it returns true; after false the caller still holds it.
// Call it before CreateHome, the only place where the pages get windows and the tab rows are
// counted into the layout. The title is copied, and null becomes an empty one.
bool CHomeFrame::AddPage(CWnd* page, const char* title)
{
    if (m_pageCount >= kMaxPages || !page)
        return false;
    const char* t = title ? title : "";
    m_titles[m_pageCount] = new char[std::strlen(t) + 1];
    std::strcpy(m_titles[m_pageCount], t);
    m_pages[m_pageCount++] = page;
    return true;
}

// Takes over both fonts. A font passed in again is recognised by its pointer and kept. Paint uses
// them only when both are set.
void CHomeFrame::SetFonts(CFont* normal, CFont* selected, BOOL repaint)
{
    if (m_pNormalFont != normal)
        delete m_pNormalFont;
    if (m_pSelectedFont != selected)
        delete m_pSelectedFont;
    m_pNormalFont = normal;
    m_pSelectedFont = selected;
    if (repaint && GetSafeHwnd())
        Invalidate(TRUE);
}

// Only the left, top and bottom of rect count: the width follows from the page width, margins and
// frame.
BOOL CHomeFrame::CreateHome(const char* title, DWORD style, const RECT& rect, CWnd* parent)
{
    const int requestedBottom = rect.bottom;
    // Created hidden at a provisional 100 by 100, just to measure how much the border and caption
    // add around the client area.
    if (!CreateEx(0, nullptr, title, style & ~WS_VISIBLE, rect.left, rect.top, 100, 100,
                  parent ? parent->GetSafeHwnd() : nullptr, nullptr))
        return FALSE;
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    const int dx = window.Width() - client.Width();
    const int dy = window.Height() - client.Height();
    CRect last(0, 0, 0, 0);
    for (int i = 0; i < m_pageCount; ++i) {
        // Every page gets the same rectangle below all the tab rows: with 5 pages and a tab height
        // of 20 it starts at 103.
        const int top = m_tabHeight * m_pageCount + 3;
        last = CRect(m_leftMargin, top, m_leftMargin + kPageWidth, top + kPageHeight);
        m_pages[i]->Create(nullptr, "", WS_CHILD, last, this, 0);
    }
    SizeWindow(last.right + m_rightMargin + dx, last.bottom + m_bottomMargin + dy);
    // The front page is the last slot. SelectPage computes from this index, so it must be set
    // first.
    m_frontIndex = m_pageCount - 1;
    GetWindowRect(&window);
    GetClientRect(&client);
    // The natural client size becomes the lower limit for later resizing. It is stored only after
    // SizeWindow, as KeepPagesInside does nothing while the minimum height is not positive.
    m_minHeight = client.Height();
    m_minWidth = client.Width();
    int& selected = HomeSelectedPage();
    const int keep = selected;
    if (m_pageCount > 0)
        SelectPage(std::clamp(keep, 0, m_pageCount - 1), TRUE);
    // SelectPage shifts the stored number relative to the front slot, which is wrong for this
    // first call: with 5 pages and 2 stored it would leave 2 + 2 - 4 = 0. The remembered number is
    // therefore put back.
    selected = keep;
    // Shown beside the main window without taking the keyboard from it.
    ShowWindow(SW_SHOWNA);
    // A remembered bottom edge lower than the natural one, once the frame is known.
    GetWindowRect(&window);
    if (requestedBottom > window.bottom)
        ResizeBottomTo(requestedBottom);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
    return TRUE;
}

// k is a slot in the current rotated order, counted from the top tab, and not the page's original
// number. Out of range values are ignored, which also covers a frame without pages.
void CHomeFrame::SelectPage(int k, BOOL repaint)
{
    if (k < 0 || k >= m_pageCount)
        return;
    int& selected = HomeSelectedPage();
    // Turns the step between slots into a step between original numbers. With 5 pages and page 1
    // in front, slot 0 gives 1 + 0 - 4 = -3, then + 5 = 2, the page after it.
    selected += k - m_frontIndex;
    if (selected < 0)
        selected += m_pageCount;
    // Hiding comes before showing, so that choosing the front page again leaves it visible.
    if (m_pages[m_frontIndex]->GetSafeHwnd())
        m_pages[m_frontIndex]->ShowWindow(SW_HIDE);
    if (m_pages[k]->GetSafeHwnd())
        m_pages[k]->ShowWindow(SW_SHOW);
    CWnd* pages[kMaxPages];
    char* titles[kMaxPages];
    for (int i = 0; i < m_pageCount; ++i) {
        // Rotates so that slot k lands last: order 0 1 2 3 4 with k = 1 becomes 2 3 4 0 1.
        // Temporary arrays are needed because the sources would be overwritten during the copy.
        pages[i] = m_pages[(i + k + 1) % m_pageCount];
        titles[i] = m_titles[(i + k + 1) % m_pageCount];
    }
    std::copy(pages, pages + m_pageCount, m_pages);
    std::copy(titles, titles + m_pageCount, m_titles);
    if (repaint && GetSafeHwnd())
        Invalidate(TRUE);
}

// Hidden pages are stretched too, so all keep the same rectangle and a page switch needs no new
// layout.
void CHomeFrame::StretchPages()
{
    CRect client;
    GetClientRect(&client);
    for (int i = 0; i < m_pageCount; ++i)
        if (m_pages[i]->GetSafeHwnd()) {
            CRect r;
            m_pages[i]->GetWindowRect(&r);
            ScreenToClient(&r);
            r.bottom = client.bottom - m_bottomMargin;
            m_pages[i]->MoveWindow(&r);
        }
}

void CHomeFrame::SizeWindow(int width, int height)
{
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Whether the window system counts the frame in that size or not, the outer size
    // ends as asked.
    CRect r;
    GetWindowRect(&r);
    // Corrects by the observed error: if 400 was asked and 408 came out, it asks for 392.
    if (r.Width() != width || r.Height() != height)
        SetWindowPos(nullptr, 0, 0, 2 * width - r.Width(), 2 * height - r.Height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CHomeFrame::GetMinHeight() const
{
    // Kept as a client height: the frame around it may change once the window shows.
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    return m_minHeight + window.Height() - client.Height();
}

// y is a screen coordinate. The top edge stays put and the height never goes below GetMinHeight.
void CHomeFrame::ResizeBottomTo(int y)
{
    CRect window;
    GetWindowRect(&window);
    const int height = std::max(y - int(window.top), GetMinHeight());
    SizeWindow(window.Width(), height);
    StretchPages();
    Invalidate(TRUE);
}

void CHomeFrame::KeepPagesInside()
{
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // SizeWindow sends WM_SIZE, which leads back here; the nested call ends at this test once the
    // client area is large enough.
    if (m_minHeight <= 0 || (client.Width() >= m_minWidth && client.Height() >= m_minHeight))
        return;
    SizeWindow(window.Width() + std::max(0, m_minWidth - client.Width()),
               window.Height() + std::max(0, m_minHeight - client.Height()));
    StretchPages();
}

void CHomeFrame::PageArea(int& left, int& right, int& bottom) const
{
    left = m_leftMargin;
    right = m_leftMargin + kPageWidth;
    bottom = m_tabHeight * m_pageCount + 3 + kPageHeight;
    // Measures a real page when there is one, since stretching moves the bottom away from its
    // natural place. Slot 0 serves because all pages share one rectangle.
    if (m_pageCount > 0 && m_pages[0]->GetSafeHwnd()) {
        CRect r;
        m_pages[0]->GetWindowRect(&r);
        ScreenToClient(&r);
        left = r.left;
        right = r.right;
        bottom = r.bottom;
    }
}

void CHomeFrame::Paint(CDC* dc)
{
    const int h = m_tabHeight, n = m_pageCount;
    int L, R, B;
    PageArea(L, R, B);
    CPen frame(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWFRAME));
    CPen light(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CPen* old = dc->SelectObject(&frame);
    dc->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    dc->SetBkMode(TRANSPARENT);
    auto line = [dc](std::initializer_list<POINT> pts) { dc->Polyline(pts.begin(), int(pts.size())); };
    for (int i = 0; i < n; ++i) {
        const bool front = i == m_frontIndex;
        dc->SelectObject(&frame);
        // Polyline leaves out its last point, so the right side is given one pixel more than the
        // left to end on the same row.
        line({{L - 3, h * (i + 1) + 6}, {L - 3, h * i + 6}, {L, h * i + 3}, {R - 1, h * i + 3}, {R + 2, h * i + 6},
              {R + 2, h * (i + 1) + 7}});
        CRect text(L + 10, h * i + 6, R - 11, h * i + h);
        CFont* oldFont = nullptr;
        if (m_pNormalFont && m_pSelectedFont)
            oldFont = dc->SelectObject(front ? m_pSelectedFont : m_pNormalFont);
        dc->DrawText(m_titles[i], -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        if (oldFont)
            dc->SelectObject(oldFont);
        if (front && m_hasFocus) {
            CRect focus = text;
            focus.InflateRect(5, 0);
            dc->DrawFocusRect(&focus);
        }
        dc->SelectObject(&light);
        line({{L - 2, h * (i + 1) + 4}, {L - 2, h * i + 7}, {L + 1, h * i + 4}, {R - 2, h * i + 4}});
        dc->SelectObject(&shadow);
        line({{R - 2, h * i + 4}, {R + 1, h * i + 7}, {R + 1, h * (i + 1) + 5}});
        if (front) {
            dc->SelectObject(&light);
            line({{L - 1, h * (i + 1) + 3}, {L - 1, h * i + 8}, {L + 2, h * i + 5}, {R - 3, h * i + 5}});
            dc->SelectObject(&shadow);
            line({{R - 3, h * i + 5}, {R, h * i + 8}, {R, h * (i + 1) + 4}});
        }
    }
    dc->SelectObject(&frame);
    line({{L - 3, h * n + 3}, {L - 3, B + 2}, {R + 2, B + 2}, {R + 2, h * n + 3}});
    dc->SelectObject(&light);
    line({{L - 2, h * n + 3}, {L - 2, B + 2}});
    line({{L - 1, h * n + 3}, {L - 1, B + 1}});
    dc->SelectObject(&shadow);
    line({{L - 2, B + 1}, {R + 1, B + 1}, {R + 1, h * n + 3}});
    line({{L - 1, B}, {R, B}, {R, h * n + 3}});
    // The local pens are destroyed on return, so none may remain selected in the device context.
    dc->SelectObject(old);
}

void CHomeFrame::OnLeftDown(CPoint point)
{
    int L, R, B;
    PageArea(L, R, B);
    const int h = m_tabHeight;
    for (int i = 0; i < m_pageCount; ++i)
        if (point.y > h * i + 3 && point.y < h * (i + 1) + 3 && point.x > L - 3 && point.x < R + 3) {
            if (i != m_frontIndex)
                SelectPage(i, TRUE);
            SetFocus();
            return;
        }
    // The bottom margin is the edge that makes the window taller.
    CRect client;
    GetClientRect(&client);
    if (point.y >= client.bottom - m_bottomMargin) {
        m_resizing = 1;
        CPoint screen = point;
        ClientToScreen(&screen);
        m_dragStart = screen;
        SetCapture();
        ::SetCursor(::LoadCursor(nullptr, IDC_SIZENS));
    }
}

// The front tab is the lowest, so Up takes the one just above it, the previous page, and Down
// wraps to the top slot, the next page. In order 3 4 0 1 2, Up shows page 1 and Down page 3.
void CHomeFrame::OnKey(UINT key)
{
    if (key == VK_UP && m_frontIndex != 0)
        SelectPage(m_frontIndex - 1, TRUE);
    else if (key == VK_DOWN && m_pageCount > 0)
        SelectPage(0, TRUE);
}

void CHomeFrame::OnCloseHome()
{
    if (FrameLink* f = Frame()) {
        f->SetHomeCloseByFrame(0);
        CRect rect = f->HomeRect();
        GetWindowRect(&rect);
        f->SetHomeRect(rect);
        // The frame forgets this window now: it is gone before the command arrives.
        if (f->HomeFrame() == this)
            f->SetHomeFrame(nullptr);
        // Posted rather than sent, so the command is handled after DestroyWindow below has run.
        f->FrameWindow()->PostMessage(WM_COMMAND, ID_WINDOW_HOME);
    }
    DestroyWindow();
}

LRESULT CHomeFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        CDC* dc = BeginPaint(&ps);
        Paint(dc);
        EndPaint(&ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        OnLeftDown(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_MOUSEMOVE: {
        CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        CRect client;
        GetClientRect(&client);
        m_overBottomEdge = point.y >= client.bottom - m_bottomMargin ? 1 : 0;
        if (m_resizing) {
            // ResizeBottomTo wants screen coordinates. The mouse is captured during the drag, so
            // points outside the window arrive here as well.
            ClientToScreen(&point);
            ResizeBottomTo(point.y);
        }
        if (m_resizing || m_overBottomEdge)
            ::SetCursor(::LoadCursor(nullptr, IDC_SIZENS));
        return 0;
    }
    case WM_LBUTTONUP:
        if (m_resizing) {
            m_resizing = 0;
            ReleaseCapture();
            CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            ClientToScreen(&point);
            ResizeBottomTo(point.y);
        }
        return 0;
    case WM_SETCURSOR:
        if (FrameLink* f = Frame())
            if (f->HelpMode() && f->HelpCursor()) {
                ::SetCursor(f->HelpCursor());
                return TRUE;
            }
        break;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN: OnKey(UINT(wParam)); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        m_hasFocus = message == WM_SETFOCUS ? 1 : 0;
        CRect band;
        GetClientRect(&band);
        band.bottom = m_tabHeight * m_pageCount + 3;
        // Losing the focus erases the tab band to remove the focus rectangle; gaining it only adds
        // one, so no erase is needed.
        InvalidateRect(&band, message == WM_KILLFOCUS);
        return 0;
    }
    case WM_CLOSE: OnCloseHome(); return 0;
    case WM_SYSCOLORCHANGE: Invalidate(TRUE); break;
    case WM_SIZE:
        // A minimized window has almost no client area and would otherwise be forced back to the
        // minimum size.
        if (wParam != SIZE_MINIMIZED)
            KeepPagesInside();
        break;
    default: break;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

// MFC's base version deletes the object, so the frame must be made with new and not be used once
// DestroyWindow returns.
void CHomeFrame::PostNcDestroy() { CFrameWnd::PostNcDestroy(); }

// ---------------------------------------------------------------------------
// CPictureButton
// ---------------------------------------------------------------------------

BOOL CPictureButton::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CButton::Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, parent, id);
}

// The rectangles are copied but the picture is kept by pointer, so it must stay alive while the
// button can be drawn. Nothing is repainted here.
void CPictureButton::SetImages(CachedBitmap* picture, const RECT& normal, const RECT& pressed, const RECT& focus,
                               const RECT& disabled)
{
    m_pPicture = picture;
    m_normalRect = normal;
    m_pressedRect = pressed;
    m_focusRect = focus;
    m_disabledRect = disabled;
}

void CPictureButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (!m_pPicture || !item)
        return;
    // The order decides when states combine: pressed wins over disabled, and disabled over focus.
    // Only the left and top of the chosen rectangle are used, as the offset into the picture.
    const RECT& source = (item->itemState & ODS_SELECTED)   ? m_pressedRect
                         : (item->itemState & ODS_DISABLED) ? m_disabledRect
                         : (item->itemState & ODS_FOCUS)    ? m_focusRect
                                                            : m_normalRect;
    CDC* dc = CDC::FromHandle(item->hDC);
    m_pPicture->Draw(dc, 0, 0, m_pPicture->GetWidth(), m_pPicture->GetHeight(), source.left, source.top);
}

LRESULT CPictureButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without SWP_NOZORDER, the null first argument means the top of the z-order, so moving the
    // mouse over the button raises the linked window without activating it.
    if (message == WM_MOUSEMOVE && m_raiseLinked && m_pLinkedWnd && m_pLinkedWnd->GetSafeHwnd())
        m_pLinkedWnd->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return CButton::WindowProc(message, wParam, lParam);
}
