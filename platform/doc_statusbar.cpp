/*
 * Keeps a row of panes in m_panes and paints them across the bar. SetIndicators builds the row,
 * and SetPaneInfo and SetPaneText then change single panes by index, so the row has to exist
 * before they have any effect. Setters only store values and invalidate the window; the drawing
 * happens later in OnPaint, which asks GetItemRect for each pane's place. Rectangles are worked
 * out afresh from the client size and the pane widths, so no stored layout has to be kept in step.
 */
#include "platform/doc_statusbar.h"

#include <cstring>

namespace {
constexpr int kTextMargin = 3;   // between a pane's edge and its text, each side
}

BEGIN_MESSAGE_MAP(CStatusBar, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CStatusBar::CStatusBar() = default;
CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // The width of 100 is only the size at creation; pane 0 takes up whatever width the client
    // area has when GetItemRect runs.
    CRect rect(0, 0, 100, GetBarHeight());
    // CBRS_BOTTOM is a bar placement flag, not a window style, so it is masked out before the
    // style reaches the window.
    return CWnd::Create(nullptr, "", (dwStyle & ~CBRS_BOTTOM) | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    if (nIDCount < 0)
        return FALSE;
    // Replaces the whole row, so earlier texts, styles and widths are lost. Each pane starts 80
    // pixels wide.
    m_panes.assign(size_t(nIDCount), Pane{0, SBPS_NORMAL, 80, CString()});
    for (int i = 0; i < nIDCount; ++i) {
        // A null array still makes nIDCount panes; they get id 0, which is ID_SEPARATOR, and so
        // stay without text.
        m_panes[i].id = lpIDArray ? lpIDArray[i] : 0;
        if (m_panes[i].id != ID_SEPARATOR)
            m_panes[i].text.LoadString(m_panes[i].id);
    }
    if (!m_panes.empty())
        m_panes[0].style = SBPS_NOBORDERS | SBPS_STRETCH;
    return TRUE;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    m_panes[nIndex].id = nID;
    m_panes[nIndex].style = nStyle;
    m_panes[nIndex].width = cxWidth;
    if (GetSafeHwnd())
        Invalidate();
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    // An index out of range gives 0, the same value as SBPS_NORMAL, so the result alone does not
    // prove that the pane exists.
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[nIndex].style : 0;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    const CString text = lpszNewText ? lpszNewText : "";
    if (m_panes[nIndex].text == text)
        return TRUE;   // the sky's render sets its panes every frame: paint only a change
    m_panes[nIndex].text = text;
    if (bUpdate && GetSafeHwnd())
        Invalidate();
    return TRUE;
}

int CStatusBar::TextPaneWidth(LPCSTR text)
{
    // Measuring needs the window's DC, so the result is 0 until the bar has been created. Text 40
    // pixels wide gives 40 + 2 * 3 = 46.
    if (!text || !GetSafeHwnd())
        return 0;
    CClientDC dc(this);
    return dc.GetTextExtent(text, int(std::strlen(text))).cx + 2 * kTextMargin;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[nIndex].id : 0;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    CRect client;
    GetClientRect(&client);
    // Fixed panes sit at the right; the stretching first pane takes the rest.
    int right = client.right - 2;
    // Walks from the last pane leftwards, with 2 pixels between panes. With a client 300 wide and
    // panes 1 and 2 of widths 80 and 60, pane 2 spans 238 to 298, pane 1 spans 156 to 236 and pane
    // 0 gets 2 to 154. Pane 0 stretches because of its index; its own width is not read.
    for (int i = GetCount() - 1; i >= 0; --i) {
        const int left = i == 0 ? 2 : right - m_panes[i].width;
        if (i == nIndex) {
            *lpRect = CRect(left, 2, right, client.bottom - 1);
            return;
        }
        right = left - 2;
    }
    *lpRect = CRect(0, 0, 0, 0);
}

void CStatusBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    // Draw3dRect changes the DC's background colour through FillSolidRect; transparent mode keeps
    // that colour from showing behind the text.
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < GetCount(); ++i) {
        CRect r;
        GetItemRect(i, &r);
        if (!(m_panes[i].style & SBPS_NOBORDERS))
            dc.Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        if (m_panes[i].style & SBPS_OWNERDRAW) {
            DRAWITEMSTRUCT dis{};
            dis.CtlID = (UINT)GetDlgCtrlID();
            dis.itemID = (UINT)i;
            dis.itemAction = ODA_DRAWENTIRE;
            dis.hwndItem = m_hWnd;
            dis.hDC = dc.GetSafeHdc();
            dis.rcItem = r;
            if (!(m_panes[i].style & SBPS_NOBORDERS))
                ::InflateRect(&dis.rcItem, -1, -1);
            // DrawItem may select objects or change colours and modes; restoring the DC keeps that
            // from reaching the panes drawn after it.
            const int saved = dc.SaveDC();
            DrawItem(&dis);
            dc.RestoreDC(saved);
            continue;
        }
        CRect t = r;
        t.DeflateRect(kTextMargin, 1);
        dc.DrawText(m_panes[i].text, -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
}

void CStatusBar::DrawItem(LPDRAWITEMSTRUCT) {}
