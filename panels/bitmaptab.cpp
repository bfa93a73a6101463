/*
 * Keeps a tab's look in one state number, which SetState stores and paints at once if the window
 * exists, and OnPaint turns into a bitmap row.
 */
#include "panels/bitmaptab.h"

BEGIN_MESSAGE_MAP(CBitmapTab, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CBitmapTab::SetState(int state)
{
    m_state = state;
    m_repaintPending = 1;
    if (GetSafeHwnd()) {
        Invalidate(TRUE);
        UpdateWindow();
    }
}

void CBitmapTab::Deselect(CWnd* clicked)
{
    if (m_state == Selected && (!clicked || clicked->GetDlgCtrlID() != GetDlgCtrlID()))
        SetNormal();
}

void CBitmapTab::OnPaint()
{
    CPaintDC dc(this);
    if (!m_pBitmap || !m_pBitmap->GetSafeHandle())
        return;
    CRect r;
    GetClientRect(&r);
    CDC mem;
    if (!mem.CreateCompatibleDC(&dc))
        return;
    CBitmap* old = mem.SelectObject(m_pBitmap);
    // With m_y 40 and a height of 20, Selected copies from y = 60.
    const CRect src = SourceRect(r.Width(), r.Height());
    dc.BitBlt(0, 0, r.Width(), r.Height(), &mem, src.left, src.top, SRCCOPY);
    // A bitmap can be selected into only one device context at a time, so release it.
    mem.SelectObject(old);
    m_repaintPending = 0;
}

void CBitmapTab::OnLButtonDown(UINT flags, CPoint point)
{
    Default();
    ClientToScreen(&point);
    CWnd* parent = GetParent();
    if (parent)
        parent->ScreenToClient(&point);
    if (m_state == Selected || m_state == Disabled)
        return;
    // Paints the selected look before the parent's handler runs, since SendMessage waits for it.
    Select();
    if (parent)
        parent->SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
}
