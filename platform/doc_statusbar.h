// A status bar: a row of panes at the bottom of a frame, each with a text and a width.
#pragma once
#include "platform/afx.h"
#include <vector>

#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS 0x0100
#define SBPS_POPOUT 0x0200
#define SBPS_OWNERDRAW 0x1000
#define SBPS_DISABLED 0x04000000
#define SBPS_STRETCH 0x08000000
#define CBRS_BOTTOM 0x8000
#define ID_SEPARATOR 0

class CStatusBar : public CWnd {
public:
    CStatusBar();
    ~CStatusBar() override;
    using CWnd::Create;
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    int GetCount() const { return int(m_panes.size()); }
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    UINT GetPaneStyle(int nIndex) const;
    BOOL SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate = TRUE);
    // The width a text pane needs to show text whole in the bar's font, with its border
    // and margins.
    int TextPaneWidth(LPCSTR text);
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    // Height the frame gives the bar.
    int GetBarHeight() const { return 22; }
    // Panes styled SBPS_OWNERDRAW are drawn here instead of showing their text, at every
    // paint of the bar: itemID is the pane index, rcItem the pane's rectangle
    // (GetItemRect) less its 1-pixel border when it has one, hDC the bar's paint DC
    // (its state is restored afterwards).
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
    struct Pane {
        UINT id;
        UINT style;
        int width;
        CString text;
    };
    std::vector<Pane> m_panes;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};
