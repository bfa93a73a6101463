/*
 * Shows a scrolling, single-selection text list that holds no rows of its own: text, item data and
 * prefix lookup come from a source object by row number while the list keeps just the count, the
 * selection and the top row. Size and font changes go through Measure, whose row height and row
 * counts drive painting, hit testing and paging. Mouse and key input move the selection and top
 * row, invalidate the window and post a notification to the parent. SetSource comes first; without
 * rows the queries return 0 and painting just clears the window.
 */
#include "panels/virtuallist.h"
#include <algorithm>
#include <cstring>

// WM_GETDLGCODE and WM_SETFONT are missing here because OnWndMsg answers them before CWnd looks at
// this map.
BEGIN_MESSAGE_MAP(CVirtualList, CWnd)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_VSCROLL()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CVirtualList::SetSource(VirtualListSource* source, int row)
{
    m_source = source;
    // The count is sampled here and not asked for again while painting or scrolling, so a source
    // whose length changes has to be set again. A negative count is taken as empty.
    m_count = source ? std::max(0, source->GetCount()) : 0;
    m_selection = row >= 0 && row < m_count ? row : 0;
    m_top = m_selection < m_top + m_fullRows ? 0 : m_selection;
    UpdateScrollBar();
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void CVirtualList::SetCurSel(int row)
{
    if (row < 0 || row >= m_count)
        return;
    // Selecting from code posts no SelectionChanged; that is left to mouse and key input.
    m_selection = row;
    FollowSelection();
    UpdateScrollPos();
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void CVirtualList::FollowSelection()
{
    // Scrolls by the least amount that shows the selection in full. With 6 full rows and top 0,
    // selecting row 8 gives top 8 - 6 + 1 = 3, so rows 3 to 8 show.
    if (m_selection < m_top)
        m_top = m_selection;
    else if (m_selection >= m_top + m_fullRows)
        m_top = std::max(0, m_selection - m_fullRows + 1);
}

int CVirtualList::GetTextLength(int row)
{
    if (!HasRows() || row < 0 || row >= m_count)
        return 0;
    return m_source->GetText(nullptr, 0, row);
}

int CVirtualList::GetText(int row, char* buffer)
{
    if (!HasRows() || row < 0 || row >= m_count || !buffer)
        return 0;
    // The buffer must hold at least 4096 bytes, as that is the size promised to the source.
    return m_source->GetText(buffer, 4096, row);
}

void CVirtualList::GetTextString(int row, CString& out)
{
    // Zeroed so that a row GetText rejects yields an empty string.
    char buffer[4096] = {};
    GetText(row, buffer);
    out = buffer;
}

int CVirtualList::GetItemData(int row, void* out, int size)
{
    if (!HasRows() || row < 0 || row >= m_count)
        return 0;
    return m_source->GetItemData(out, size, row);
}

int CVirtualList::SelectPrefix(const char* text)
{
    if (!HasRows())
        return 0;
    int row = m_source->FindPrefix(text);
    // Any result outside the list is pulled to the nearest end, so a negative one selects row 0.
    // HasRows has to be checked first, since clamp needs a upper bound not below 0.
    row = std::clamp(row, 0, m_count - 1);
    SetCurSel(row);
    return row;
}

void CVirtualList::Measure(int cy)
{
    CClientDC dc(this);
    HGDIOBJ old = m_font ? ::SelectObject(dc.GetSafeHdc(), m_font) : nullptr;
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    if (old)
        ::SelectObject(dc.GetSafeHdc(), old);
    // The fallbacks keep the divisions below, and those in the mouse handlers, away from zero.
    m_rowHeight = tm.tmHeight > 0 ? tm.tmHeight : 10;
    m_charWidth = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 6;
    // Rounded up to count a partly visible last row, while m_fullRows is rounded down. A height of
    // 100 with 16-pixel rows gives 7 visible and 6 full.
    m_visibleRows = (cy + m_rowHeight - 1) / m_rowHeight;
    m_fullRows = cy / m_rowHeight;
    UpdateScrollBar();
}

void CVirtualList::OnSize(UINT, int, int cy) { Measure(cy); }

void CVirtualList::UpdateScrollBar()
{
    if (!GetSafeHwnd())
        return;
    if (m_count > 0 && m_count >= m_visibleRows) {
        ShowScrollBar(SB_VERT, TRUE);
        // With the page set to the full rows, the thumb stops at m_count - m_fullRows, the same
        // limit OnVScroll uses: 100 rows with 6 full end at top row 94.
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, m_count - 1, UINT(std::max(0, m_fullRows)), m_top, 0};
        if (!SetScrollInfo(SB_VERT, &si, TRUE))
            SetScrollRange(SB_VERT, 0, m_count - 1, TRUE);
    } else {
        ShowScrollBar(SB_VERT, FALSE);
    }
}

void CVirtualList::UpdateScrollPos()
{
    if (GetSafeHwnd() && m_count >= m_fullRows)
        SetScrollPos(SB_VERT, m_top, TRUE);
}

void CVirtualList::Notify(int code)
{
    // Posted, not sent, so the parent reacts after the current input handler has finished.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), LPARAM(m_hWnd));
}

void CVirtualList::DrawFocus(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    int row = 0;
    if (HasRows()) {
        if (m_selection < m_top || m_selection >= m_top + m_visibleRows)
            return;
        row = m_selection - m_top;
    }
    const CRect r(0, row * m_rowHeight, client.right, (row + 1) * m_rowHeight);
    // DrawFocusRect is an XOR: a second call on the same rectangle erases it, which is how
    // OnKillFocus removes what OnSetFocus drew.
    dc->DrawFocusRect(&r);
}

void CVirtualList::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT), back = GetSysColor(COLOR_WINDOW);
    if (!HasRows()) {
        dc.FillSolidRect(&client, back);
        return;
    }
    HGDIOBJ old = m_font ? ::SelectObject(dc.GetSafeHdc(), m_font) : nullptr;
    for (int i = 0; i < m_visibleRows; ++i) {
        const int row = m_top + i;
        const CRect r(0, i * m_rowHeight, client.right, (i + 1) * m_rowHeight);
        if (row >= m_count) {
            dc.FillSolidRect(&r, back);
            continue;
        }
        char buffer[256] = {};
        m_source->GetText(buffer, sizeof buffer, row);
        // Guarantees an end for strlen when the text fills the buffer.
        buffer[255] = 0;
        const bool selected = row == m_selection;
        dc.SetTextColor(selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        dc.SetBkColor(selected ? GetSysColor(COLOR_HIGHLIGHT) : back);
        // ETO_OPAQUE fills the whole row with the background colour, which also wipes any old
        // focus rectangle before DrawFocus runs.
        dc.ExtTextOut(m_charWidth / 2, r.top, ETO_CLIPPED | ETO_OPAQUE, &r, buffer, UINT(std::strlen(buffer)), nullptr);
    }
    if (old)
        ::SelectObject(dc.GetSafeHdc(), old);
    if (GetFocus() == this)
        DrawFocus(&dc);
}

void CVirtualList::OnLButtonDown(UINT, CPoint point)
{
    if (!HasRows())
        return;
    SetFocus();
    // A click below the last row selects the last row, whereas a double click there is ignored.
    const int row = std::min(int(point.y / m_rowHeight) + m_top, m_count - 1);
    if (row == m_selection)
        return;
    m_selection = row;
    if (row >= m_top + m_fullRows)
        ++m_top;   // a partly visible last row: scroll by one
    UpdateScrollPos();
    Invalidate(TRUE);
    Notify(SelectionChanged);
}

void CVirtualList::OnLButtonDblClk(UINT, CPoint point)
{
    if (HasRows() && int(point.y / m_rowHeight) + m_top < m_count)
        Notify(DoubleClicked);
}

void CVirtualList::OnKeyDown(UINT key, UINT, UINT)
{
    // The codes from VK_PRIOR to VK_DOWN are contiguous, so the default case below can only be
    // Right or Down.
    if (key < VK_PRIOR || key > VK_DOWN)
        return;
    const int last = m_count - 1;
    switch (key) {
    case VK_PRIOR:
        if (m_selection > 0) {
            // Paging moves one row less than is visible, keeping a row of context: 7 visible rows
            // give steps of 6.
            m_selection = std::max(0, m_selection - (m_visibleRows - 1));
            if (m_selection < m_top)
                m_top = m_selection;
        }
        break;
    case VK_NEXT:
        if (m_selection < last) {
            m_selection = std::min(last, m_selection + (m_visibleRows - 1));
            if (m_selection >= m_top + m_fullRows)
                m_top = std::max(0, m_selection - m_fullRows + 1);
        }
        break;
    case VK_END:
        if (m_selection < last) {
            m_selection = last;
            if (m_selection >= m_top + m_fullRows)
                m_top = std::max(0, m_selection - m_fullRows + 1);
        }
        break;
    case VK_HOME:
        m_selection = m_top = 0;
        break;
    case VK_UP:
    case VK_LEFT:
        if (m_selection > 0) {
            --m_selection;
            FollowSelection();
        }
        break;
    default:   // Down, Right
        if (m_selection < last) {
            ++m_selection;
            FollowSelection();
        }
        break;
    }
    UpdateScrollPos();
    if (GetSafeHwnd())
        Invalidate(TRUE);
    // Posted even when the selection was already at the end and did not move, unlike a mouse click
    // on the selected row.
    Notify(SelectionChanged);
}

void CVirtualList::OnChar(UINT ch, UINT, UINT)
{
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_VKEYTOITEM, WPARAM(ch), LPARAM(m_hWnd));
}

void CVirtualList::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    const int lastTop = std::max(0, m_count - m_fullRows);
    const int before = m_top;
    switch (code) {
    case SB_LINEUP: if (m_top > 0) --m_top; break;
    case SB_LINEDOWN: if (m_top < lastTop) ++m_top; break;
    case SB_PAGEUP: if (m_top > 0) m_top = std::max(0, m_top - (m_visibleRows - 1)); break;
    case SB_PAGEDOWN: if (m_top < lastTop) m_top = std::min(lastTop, m_top + (m_visibleRows - 1)); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: m_top = int(pos); break;
    default: break;
    }
    // Codes above SB_THUMBTRACK, such as SB_ENDSCROLL, refresh the thumb and rows even if the top
    // row is unchanged. Scrolling leaves the selection alone, so it may be out of view.
    if (m_top != before || code > SB_THUMBTRACK) {
        UpdateScrollPos();
        Invalidate(TRUE);
    }
}

void CVirtualList::OnSetFocus(CWnd*)
{
    CClientDC dc(this);
    DrawFocus(&dc);
}

void CVirtualList::OnKillFocus(CWnd*)
{
    CClientDC dc(this);
    DrawFocus(&dc);
}

BOOL CVirtualList::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Without this answer a dialog would use the arrow keys to move between its controls.
    if (message == WM_GETDLGCODE) {
        if (result)
            *result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return TRUE;
    }
    if (message == WM_SETFONT) {
        // Only the handle is kept and it is not deleted here, so the sender must keep the font
        // alive while the list uses it.
        m_font = HFONT(wParam);
        if (GetSafeHwnd()) {
            CRect r;
            GetClientRect(&r);
            Measure(r.Height());
            if (LOWORD(lParam))
                Invalidate(TRUE);
        }
        if (result)
            *result = 0;
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}
