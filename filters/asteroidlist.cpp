/*
 * Shows rows straight from the raw bytes of a file, decoding a name when its row is drawn or
 * compared. Load calls the derived Reload, which fills m_items and m_count through Assign; Redraw
 * then asks GetItemText for the visible rows, paints them into m_memDC and lets Blit copy the
 * bitmap to the window. Keys, the scroll bar and SetCurSel change m_top and m_selection, mostly
 * through Scroll, which brings m_top back into range before drawing. Create must run before
 * anything can be drawn, but Load, Assign and GetItemText also work without a window.
 */
#include "filters/asteroidlist.h"
#include "filters/filterlists.h"
#include "filters/filterservices.h"
#include "framework/byteorder.h"
#include "document/mediapaths.h"
#include "filters/recordfiles.h"
#include "sky/usercatalog.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <strings.h>

namespace {

// Codes of the scroll requests the list makes for itself.
constexpr int kMoveSelection = 0xFFFF;

bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes)
{
    // Emptied first, so a null or empty path gives false together with an empty block rather than
    // the bytes of an earlier read.
    bytes.clear();
    bool found = false;
    if (path && *path)
        bytes = ::ReadWholeFile(path, found);
    return found;
}

// A name field of at most n bytes as text, ended at its first zero.
CString FieldText(const uint8_t* p, size_t n)
{
    // strnlen stops at n when a name fills its field with no zero after it; the std::string copy
    // then supplies the terminator that CString needs.
    return CString(std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), n)).c_str());
}

}  // namespace

// ---- CVirtualListWnd ---------------------------------------------------------------------------

CVirtualListWnd::~CVirtualListWnd()
{
    // A bitmap or font cannot be properly deleted while a device context holds it, so the original
    // objects go back first. m_hOldBitmap is null until Create has succeeded, and then there is
    // nothing to undo.
    if (m_hOldBitmap) {
        m_memDC.SelectObject(m_hOldBitmap);
        if (m_hOldFont)
            m_memDC.SelectObject(m_hOldFont);
        m_bitmap.DeleteObject();
    }
}

BOOL CVirtualListWnd::Create(const RECT& rect, CWnd* parent, int id, HFONT font)
{
    if (!CWnd::CreateEx(WS_EX_CLIENTEDGE, nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, rect, parent,
                        UINT(id)))
        return FALSE;
    m_id = id;
    m_hFont = font;
    CRect client;
    GetClientRect(&client);
    CClientDC parentDC(parent);
    m_memDC.CreateCompatibleDC(&parentDC);
    // The client area was measured with the vertical bar in place. Its width is added so that the
    // bitmap still covers the window when a short list hides the bar.
    m_bitmapWidth = client.Width() + ::GetSystemMetrics(SM_CXVSCROLL);
    m_bitmapHeight = client.Height();
    m_bitmap.CreateCompatibleBitmap(&parentDC, m_bitmapWidth, m_bitmapHeight);
    m_hOldBitmap = m_memDC.SelectObject(HGDIOBJ(m_bitmap.GetSafeHandle()));
    m_hOldFont = font ? m_memDC.SelectObject(HGDIOBJ(font)) : nullptr;
    CClientDC dc(this);
    HGDIOBJ old = font ? dc.SelectObject(HGDIOBJ(font)) : nullptr;
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    if (old)
        dc.SelectObject(old);
    // The font had to be selected for the metrics to be its own. A client height of 200 with
    // characters 16 high gives 12 rows; a height of zero gives none, which Redraw and the mouse
    // code test for.
    m_visibleRows = tm.tmHeight > 0 ? client.Height() / tm.tmHeight : 0;
    ShowScrollBar(SB_VERT, FALSE);
    Redraw();
    return TRUE;
}

// The old items go before Reload runs, and the selection and top row are reset after it, so no
// position from the previous source survives. The scroll bar is set up only when there is a
// window.
int CVirtualListWnd::Load(int source)
{
    m_items.clear();
    m_count = 0;
    Reload(source);
    m_selection = -1;
    m_top = 0;
    if (GetSafeHwnd()) {
        m_scrollShown = m_count > m_visibleRows;
        ShowScrollBar(SB_VERT, m_scrollShown);
        if (m_scrollShown) {
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            si.nMin = 0;
            // With a page size set, the bar's highest position is nMax - nPage + 1. For 100 items
            // and 12 rows that is 99 - 12 + 1 = 88, the same limit that Scroll applies to m_top.
            si.nMax = m_count - 1;
            si.nPage = UINT(std::max(m_visibleRows, 0));
            si.nPos = m_top;
            SetScrollInfo(SB_VERT, &si, TRUE);
        }
        SetScrollPos(SB_VERT, m_top, TRUE);
    }
    Redraw();
    return 0;
}

void CVirtualListWnd::SetCurSel(int index)
{
    if (index > m_count - 1)
        return;
    m_selection = index < 0 ? -1 : index;
    // A row already in view needs just a repaint. Any other row is asked for as the top row, and
    // Scroll lowers that near the end of the list so that the last page stays full.
    if (m_selection == -1 || (m_selection >= m_top && m_selection <= m_top + m_visibleRows - 1))
        Redraw();
    else
        Scroll(SB_THUMBPOSITION, m_selection);
}

void CVirtualListWnd::SelectPrefix(CString text)
{
    // The halving below needs the rows in ascending strcmp order of their search forms; on an
    // unsorted list it would land on an unrelated row. That is why user records are sorted before
    // a prefix is looked up.
    const std::string key = SearchForm(text);
    if (m_count <= 0)
        return;
    if (key.empty() || m_count == 1) {
        SetCurSel(0);
        return;
    }
    auto form = [this](int i) {
        CString t;
        GetItemText(i, t);
        return SearchForm(t);
    };
    int lo = 0, hi = m_count - 1;
    // Stops while up to three rows remain, and the loop after it looks at those one by one. A row
    // equal to the key becomes lo, so it stays within the range.
    while (hi - lo > 2) {
        const int mid = (hi + lo) / 2;
        if (std::strcmp(key.c_str(), form(mid).c_str()) < 0)
            hi = mid;
        else
            lo = mid;
    }
    for (int i = lo; i <= hi; ++i) {
        const std::string t = form(i);
        // The first row not below the key wins if it contains the key anywhere; otherwise the row
        // before it is taken. With ADA and CERES, the key B stops at CERES, which has no B, so ADA
        // is selected.
        if (std::strcmp(key.c_str(), t.c_str()) <= 0) {
            if (i == 0)
                SetCurSel(0);
            else
                SetCurSel(t.find(key) != std::string::npos ? i : i - 1);
            return;
        }
    }
    // A lowered hi is a row above the key and would have ended the loop, so this point is reached
    // when hi is still the last row and the key sorts after it.
    SetCurSel(hi);
}

void CVirtualListWnd::Redraw()
{
    if (!m_hOldBitmap || !GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    m_memDC.FillSolidRect(0, 0, m_bitmapWidth, m_bitmapHeight, ::GetSysColor(COLOR_WINDOW));
    if (!m_items.empty() && m_visibleRows > 0) {
        const bool enabled = IsWindowEnabled() != FALSE;
        // Dividing the height by the row count spreads the leftover pixels: 200 pixels with
        // characters 30 high give 6 rows of 33. The mouse code divides in the same way, so clicks
        // match the drawn rows.
        const int rowHeight = client.Height() / m_visibleRows;
        m_memDC.SetBkMode(TRANSPARENT);
        for (int i = 0; i < m_visibleRows; ++i) {
            CRect row(0, rowHeight * i, client.Width(), rowHeight * (i + 1));
            COLORREF text = enabled ? ::GetSysColor(COLOR_WINDOWTEXT) : ::GetSysColor(COLOR_GRAYTEXT);
            if (m_top + i == m_selection) {
                m_memDC.FillSolidRect(&row, ::GetSysColor(COLOR_HIGHLIGHT));
                if (m_hasFocus)
                    m_memDC.DrawFocusRect(&row);
                text = enabled ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : ::GetSysColor(COLOR_GRAYTEXT);
            }
            CString s;
            GetItemText(m_top + i, s);
            m_memDC.SetTextColor(text);
            CRect t = row;
            t.left += 5;
            m_memDC.DrawText(s, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    // Copied to the window at once instead of waiting for a paint message; WM_PAINT later repeats
    // the copy from the same bitmap.
    CClientDC dc(this);
    Blit(&dc);
}

void CVirtualListWnd::Blit(CDC* dc)
{
    if (!m_hOldBitmap)
        return;
    const int width = m_count <= m_visibleRows ? m_bitmapWidth : m_bitmapWidth - ::GetSystemMetrics(SM_CXVSCROLL);
    dc->BitBlt(0, 0, width, m_bitmapHeight, &m_memDC, 0, 0, SRCCOPY);
}

void CVirtualListWnd::Scroll(int code, int position)
{
    // Moves the view by the least amount that shows the selection. With 12 rows from top 0,
    // selecting row 12 gives top 12 - 12 + 1 = 1.
    auto follow = [this] {
        if (m_selection < 0)
            return;
        if (m_selection < m_top)
            m_top = m_selection;
        else if (m_selection > m_top + m_visibleRows - 1)
            m_top = m_selection - m_visibleRows + 1;
    };
    switch (code) {
    case SB_LINEUP:
        if (position == kMoveSelection) {
            if (m_count > 0)
                m_selection = m_selection < 0 ? 0 : std::max(0, m_selection - 1);
            follow();
        } else {
            --m_top;
        }
        break;
    case SB_LINEDOWN:
        if (position == kMoveSelection) {
            if (m_count > 0)
                m_selection = m_selection < 0 ? 0 : std::min(m_count - 1, m_selection + 1);
            follow();
        } else {
            ++m_top;
        }
        break;
    case SB_PAGEUP: m_top -= m_visibleRows; break;
    case SB_PAGEDOWN: m_top += m_visibleRows; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: m_top = position; break;
    case SB_TOP: m_top = 0; break;
    case SB_BOTTOM: m_top = m_count - m_visibleRows; break;
    default: break;
    }
    // The cases above may leave m_top out of range, and this one clamp corrects them all. For a
    // list shorter than the window the upper limit is negative, and the outer max turns it into 0.
    m_top = std::max(0, std::min(m_top, m_count - m_visibleRows));
    Redraw();
    if (GetSafeHwnd())
        SetScrollPos(SB_VERT, m_top, TRUE);
}

// The code goes in the high word and the control id in the low word, as with a standard control.
// Posting lets the handler finish before the parent reads the selection.
void CVirtualListWnd::Notify(int code)
{
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, WPARAM((code << 16) | (m_id & 0xFFFF)), LPARAM(m_hWnd));
}

LRESULT CVirtualListWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        CPaintDC dc(this);
        Blit(&dc);
        return 0;
    }
    // Claims the background as erased, because Blit covers it; erasing first would make the list
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_VSCROLL: Scroll(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_PRIOR: Scroll(SB_PAGEUP, 0); break;
        case VK_NEXT: Scroll(SB_PAGEDOWN, 0); break;
        case VK_END: Scroll(SB_BOTTOM, 0); break;
        case VK_HOME: Scroll(SB_TOP, 0); break;
        case VK_UP: Scroll(SB_LINEUP, kMoveSelection); break;
        case VK_DOWN: Scroll(SB_LINEDOWN, kMoveSelection); break;
        default: break;
        }
        Notify(LBN_SELCHANGE);
        return 0;
    // Without this reply the dialog would use the arrow keys to move the focus and would not hand
    // typed characters to the list.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_CHAR:
        if (CWnd* parent = GetParent())
            parent->PostMessage(WM_VKEYTOITEM, wParam, LPARAM(m_hWnd));
        return 0;
    case WM_LBUTTONDOWN: {
        if (!IsWindowEnabled() || m_count <= 0 || m_visibleRows <= 0)
            return 0;
        SetFocus();
        CRect client;
        GetClientRect(&client);
        const int rowHeight = std::max(1, client.Height() / m_visibleRows);
        // With rows 16 high and top row 5, a click at y = 40 gives 40 / 16 + 5 = 7. A click below
        // the last item clears the selection.
        const int item = short(HIWORD(lParam)) / rowHeight + m_top;
        m_selection = item < m_count ? item : -1;
        Redraw();
        Notify(LBN_SELCHANGE);
        return 0;
    }
    case WM_LBUTTONDBLCLK: Notify(LBN_DBLCLK); return 0;
    case WM_SETFOCUS: m_hasFocus = true; Redraw(); break;
    case WM_KILLFOCUS: m_hasFocus = false; Redraw(); break;
    case WM_ENABLE:
    case WM_SYSCOLORCHANGE: Redraw(); break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- CAsteroidListWnd ----------------------------------------------------------------------------

CString CAsteroidListWnd::UserFilePath()
{
    return CString(UserCatalogFilePath("user_Asteroids.ctl").c_str());
}

void CAsteroidListWnd::Reload(int source)
{
    std::vector<uint8_t> bytes;
    if (source == 1) {
        // A missing or unreadable user file is an empty list, reported to nobody.
        ReadWholeFile(UserFilePath(), bytes);
        Assign(1, std::move(bytes));
        return;
    }
    const char* path = ResolveMediaPath("Index:fastrds.idx");
    if (!ReadWholeFile(path, bytes)) {
        // The list is made empty before the failure is reported, so whatever the report sets off
        // finds no stale rows. The indexMissing hook, when set, replaces the message box.
        Assign(0, {});
        if (g_FilterServices.indexMissing)
            g_FilterServices.indexMissing("Index:fastrds.idx");
        else
            AfxMessageBox(CString("Cannot open the file Index:fastrds.idx."), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    Assign(0, std::move(bytes));
}

void CAsteroidListWnd::Assign(int source, std::vector<uint8_t> bytes)
{
    // The source fixes the record layout, so it must be stored with the bytes: GetItemText,
    // CatalogueIndex and SortUserRecords all go by it. An incomplete index record at the end is
    // not counted; 50 bytes make 2 records.
    m_source = source;
    m_items = std::move(bytes);
    // The user file's records follow its header: only whole ones count.
    const size_t count = source == 1 ? UserRecordCount(m_items.size(), kUserRecord) : m_items.size() / kIndexRecord;
    m_count = int(std::min<size_t>(count, 0x7FFFFFFF));
}

void CAsteroidListWnd::GetItemText(int index, CString& text)
{
    text = "";
    if (index < 0 || index >= m_count || m_items.empty())
        return;
    if (m_source == 1) {
        // User row 2 starts at 4 + 136 * 2 = 276, its name first. An index row has its name after
        // the two-byte number, so row 2 reads from 20 * 2 + 2 = 42.
        const size_t at = kUserHeader + kUserRecord * size_t(index);
        if (at + 16 <= m_items.size())
            text = FieldText(m_items.data() + at, 16);
    } else {
        const size_t at = kIndexRecord * size_t(index) + 2;
        if (at + 18 <= m_items.size())
            text = FieldText(m_items.data() + at, 18);
    }
}

int CAsteroidListWnd::CatalogueIndex(int index) const
{
    if (m_source != 0 || index < 0 || index >= m_count)
        return -1;
    const uint8_t* p = m_items.data() + kIndexRecord * size_t(index);
    // Joined high byte first whatever the machine's own order, then taken as signed: the bytes 01
    // 02 give 258, and FF FE give -2.
    return int(int16_t(uint16_t(p[0] << 8 | p[1])));
}

void CAsteroidListWnd::SortUserRecords()
{
    if (m_source != 1 || m_count < 2)
        return;
    // Whole records are moved, so the id and the other data stay with their name. Row numbers then
    // no longer follow the file, which is why a saved row is looked up there by name.
    std::vector<std::vector<uint8_t>> records;
    for (int i = 0; i < m_count; ++i) {
        const uint8_t* p = m_items.data() + kUserHeader + kUserRecord * size_t(i);
        records.emplace_back(p, p + kUserRecord);
    }
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        // One byte longer than the name field and zeroed, so a name of the full 16 bytes is still
        // terminated for strcasecmp. The stable sort keeps equal names in file order.
        char x[17] = {}, y[17] = {};
        std::memcpy(x, a.data(), 16);
        std::memcpy(y, b.data(), 16);
        return strcasecmp(x, y) < 0;
    });
    for (int i = 0; i < m_count; ++i)
        std::memcpy(m_items.data() + kUserHeader + kUserRecord * size_t(i), records[size_t(i)].data(), kUserRecord);
}
