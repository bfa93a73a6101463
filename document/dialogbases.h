// Bases of every dialog of the program: the same behaviour in 8-bit palette modes and
// the same pixel layout whatever the system font, since templates are designed for
// dialog base units of 8 x 16.
#pragma once
#include "platform/doc_dialog.h"

// A rectangle of a child (x, y, width, height) scaled back to the 8 x 16 design.
struct ScaledRect {
    int x, y, w, h;
};
ScaledRect ScaleToDesign(int x, int y, int w, int h, int bx, int by);

class CPalDialog : public CDialog {
    DECLARE_DYNAMIC(CPalDialog)
public:
    CPalDialog();
    CPalDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd);
    CPalDialog(UINT nIDTemplate, CWnd* pParentWnd);
    ~CPalDialog() override;
    BOOL OnInitDialog() override;

protected:
    afx_msg void OnSysColorChange();
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    DECLARE_MESSAGE_MAP()
};

class CNXDialog : public CPalDialog {
    DECLARE_DYNAMIC(CNXDialog)
public:
    CNXDialog();
    CNXDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd);
    CNXDialog(UINT nIDTemplate, CWnd* pParentWnd);
    ~CNXDialog() override;
    BOOL OnInitDialog() override;

    int32_t m_designUnitX = 8, m_designUnitY = 16;
    int32_t m_baseUnitX, m_baseUnitY;

protected:
    DECLARE_MESSAGE_MAP()
};

class CScaledPropertySheet : public CPropertySheet {
public:
    CScaledPropertySheet();
    CScaledPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    CScaledPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CScaledPropertySheet() override;
    BOOL OnInitDialog() override;

    int32_t m_designUnitX = 8, m_designUnitY = 16;
    int32_t m_baseUnitX, m_baseUnitY;
};

class CScaledPropertyPage : public CPropertyPage {
public:
    CScaledPropertyPage();
    CScaledPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    CScaledPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption = 0);
    ~CScaledPropertyPage() override;
    BOOL OnInitDialog() override;

    int32_t m_designUnitX = 8, m_designUnitY = 16;
    int32_t m_baseUnitX, m_baseUnitY;
};

// Moves and sizes every direct child of the window back to the 8 x 16 design.
void ScaleChildrenToDesign(CWnd* parent, int bx, int by);
