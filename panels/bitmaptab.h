// A picture button with three looks taken from three rows of one bitmap: normal (0),
// selected (1) and disabled (2). A click on a normal tab selects it and passes the click
// on to the parent, which decides what the tab does and returns the other tabs to normal.
#pragma once
#include "platform/afx.h"

class CBitmapTab : public CWnd {
public:
    enum State { Normal = 0, Selected = 1, Disabled = 2 };
    void SetBitmap(CBitmap* bitmap, int x, int y, int state, int repaintPending)
    {
        m_pBitmap = bitmap;
        m_x = x;
        m_y = y;
        m_state = state;
        m_repaintPending = repaintPending;
    }
    void Select() { SetState(Selected); }
    void SetNormal() { SetState(Normal); }
    void Disable() { SetState(Disabled); }
    // Returns this tab to normal when it is selected and is not the clicked one.
    void Deselect(CWnd* clicked);
    int GetState() const { return m_state; }
    // The bitmap rectangle the current look comes from, for a tab of the given size.
    CRect SourceRect(int w, int h) const { return CRect(m_x, m_y + m_state * h, m_x + w, m_y + (m_state + 1) * h); }

protected:
    void SetState(int state);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int m_state = Normal;
    int m_repaintPending = 0;
    CBitmap* m_pBitmap = nullptr;
    int m_x = 0, m_y = 0;
};
