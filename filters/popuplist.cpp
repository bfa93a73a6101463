#include "filters/popuplist.h"
#include "document/framelink.h"

#include <algorithm>

namespace {

void SetListOpen(int open)
{
    if (auto* frame = MainFrameLink())
        frame->SetPopupListOpen(open);
}

// Posted to the list when its frame has lost the activation: the list closes quietly.
constexpr UINT kCloseQuietly = WM_APP + 0x122;

// The list's frame: the list closes when another window becomes active, as when the user
// clicks a window the list's capture does not see (another window of the program behind a
// modal dialog, or another program's). The activation it gained first is waited for.
class CPopupListFrame : public CFrameWnd {
public:
    void SetList(HWND list) { m_list = list; }

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (message == WM_ACTIVATE) {
            if (LOWORD(wParam) != WA_INACTIVE)
                m_wasActive = true;
            else if (m_wasActive && m_list && ::IsWindow(m_list))
                ::PostMessage(m_list, kCloseQuietly, 0, 0);
        }
        return CFrameWnd::OnWndMsg(message, wParam, lParam, result);
    }

private:
    HWND m_list = nullptr;
    bool m_wasActive = false;
};

// The field a list drops from: the owner's child whose bottom right corner is the list's top
// right corner (the well the list opens under); empty when there is none.
CRect FieldAbove(CWnd* owner, const RECT& list)
{
    CRect field(list.right, list.top, list.right, list.top);
    if (!owner || !owner->GetSafeHwnd())
        return field;
    for (CWnd* child = owner->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        CRect r;
        child->GetWindowRect(&r);
        if (r.bottom == list.top && r.right == list.right && r.Height() > field.Height())
            field = r;
    }
    return field;
}

// Places a list of its size whole on the screen: below its field where it fits, else above
// the field when there is more room there; then moved in from the screen's edges.
void FitOnScreen(RECT* rect, const CRect& field)
{
    const int w = rect->right - rect->left, h = rect->bottom - rect->top;
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    int x = rect->left, y = rect->top;
    if (y + h > screenH && field.top > screenH - y)
        y = field.top - h;
    x = std::max(0, std::min(x, screenW - w));
    y = std::max(0, std::min(y, screenH - h));
    *rect = {x, y, x + w, y + h};
}

}  // namespace

float TimeZoneTable(int row)
{
    static const float kHours[kTimeZoneRows] = {
        -12, -11, -10, -9, -8, -7, -7, -6, -6, -6, -5, -5, -5, -4, -4, -3.5f, -3, -3, -2, -1, 0, 0, 1, 1, 1, 1,
        2, 2, 2, 2, 2, 3, 3, 3.5f, 4, 4.5f, 5, 5.5f, 6, 7, 8, 8, 9, 9.5f, 9.5f, 10, 10, 10, 10, 11, 12, 12};
    return row >= 0 && row < kTimeZoneRows ? kHours[row] : 0.0f;
}

CPopupListWnd* CPopupListWnd::s_pOpen = nullptr;

BOOL CPopupListWnd::Create(CWnd* owner, RECT* rect)
{
    m_pOwner = owner;
    auto* frame = new CPopupListFrame;
    m_pFrame = frame;
    // Made hidden and shown once it has its size: the rectangle is the frame's outside, its
    // border included.
    if (!m_pFrame->Create(nullptr, "", WS_POPUP | WS_BORDER, *rect, owner)) {
        delete m_pFrame;
        m_pFrame = nullptr;
        return FALSE;
    }
    m_pFrame->MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    CRect client;
    m_pFrame->GetClientRect(&client);
    if (!CListBox::Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, client, m_pFrame, 0xFFFF)) {
        m_pFrame->DestroyWindow();
        m_pFrame = nullptr;
        return FALSE;
    }
    SendMessage(WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), 0);
    // The list keeps whole rows: the frame follows the height it took.
    const int row = GetItemHeight(0);
    if (row > 0 && client.Height() > row) {
        const int whole = client.Height() / row * row;
        rect->bottom -= client.Height() - whole;
        m_pFrame->MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        MoveWindow(0, 0, client.Width(), whole);
    }
    // Whole on the screen, beside the field it drops from.
    FitOnScreen(rect, FieldAbove(owner, *rect));
    m_pFrame->MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    // The list takes the keys: its frame becomes the active window, as the focus moving to
    // a window of another frame makes it.
    frame->SetList(m_hWnd);
    m_pFrame->ShowWindow(SW_SHOW);
    m_pFrame->SetActiveWindow();
    SetFocus();
    ::SetCapture(m_hWnd);
    s_pOpen = this;
    SetListOpen(1);
    return TRUE;
}

void CPopupListWnd::Close()
{
    ::ReleaseCapture();
    CFrameWnd* frame = m_pFrame;
    m_pFrame = nullptr;
    if (frame && frame->GetSafeHwnd())
        frame->DestroyWindow();   // destroys the list, which deletes itself
}

void CPopupListWnd::PostNcDestroy()
{
    if (s_pOpen == this)
        s_pOpen = nullptr;
    SetListOpen(0);
    delete this;
}

void CPopupListWnd::Report(int row)
{
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        m_pOwner->PostMessage(UM_POPUP_LIST_RESULT, WPARAM(row), 0);
}

int CPopupListWnd::RowAt(CPoint point)
{
    const int n = GetCount();
    for (int i = GetTopIndex(); i >= 0 && i < n; ++i) {
        CRect r;
        if (GetItemRect(i, &r) == LB_ERR)
            break;
        if (r.PtInRect(point))
            return i;
        if (r.top > point.y)
            break;
    }
    return -1;
}

int CPopupListWnd::ChosenRow() { return m_userMoved ? GetCurSel() : m_ownerRow; }

namespace {

// Keys that move the selection of a list; Enter and Escape answer, the shift keys move nothing.
bool MovesTheSelection(WPARAM key)
{
    return key != VK_RETURN && key != VK_ESCAPE && key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU;
}

}  // namespace

BOOL CPopupListWnd::PreTranslateMessage(MSG* pMsg)
{
    // Keys reach the list here before it moves its selection itself.
    if (pMsg && pMsg->hwnd == m_hWnd && pMsg->message == WM_KEYDOWN && MovesTheSelection(pMsg->wParam))
        m_userMoved = true;
    return CListBox::PreTranslateMessage(pMsg);
}

BOOL CPopupListWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case kCloseQuietly:
        Close();   // another window became active: nothing is reported
        return TRUE;
    case WM_GETDLGCODE:
        if (result)
            *result = DLGC_WANTALLKEYS;
        return TRUE;
    case LB_SETCURSEL:
        // The list box's own procedure sets it after this; a row out of range selects none.
        m_ownerRow = int(wParam) >= 0 && int(wParam) < GetCount() ? int(wParam) : -1;
        break;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
            Report(wParam == VK_RETURN ? ChosenRow() : -1);
            Close();
            return TRUE;
        }
        if (MovesTheSelection(wParam))
            m_userMoved = true;
        break;
    case WM_MOUSEMOVE: {
        // The selection follows the mouse over the rows.
        const CPoint p(short(LOWORD(lParam)), short(HIWORD(lParam)));
        const int row = RowAt(p);
        if (row >= 0) {
            m_userMoved = true;
            if (row != GetCurSel())
                SetCurSel(row);
        }
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        const CPoint p(short(LOWORD(lParam)), short(HIWORD(lParam)));
        CRect client, window;
        GetClientRect(&client);
        GetWindowRect(&window);
        CPoint screen = p;
        ClientToScreen(&screen);
        if (client.PtInRect(p)) {
            const int row = RowAt(p);
            if (row >= 0) {
                m_userMoved = true;
                SetCurSel(row);
            }
            Report(ChosenRow());
            Close();
            return TRUE;
        }
        if (!window.PtInRect(screen)) {
            Close();   // a click outside: nothing is reported
            return TRUE;
        }
        break;   // the scroll bar scrolls; the list stays open
    }
    default:
        break;
    }
    return CListBox::OnWndMsg(message, wParam, lParam, result);
}
