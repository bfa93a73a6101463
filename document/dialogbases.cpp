/*
 * Gives dialogs, property sheets and property pages the pixel layout of an 8 x 16 base unit
 * design, and passes colour and palette changes on to their controls. Each class reads the base
 * units in its constructors and uses them in OnInitDialog, after the base class call, when the
 * child windows exist. ScaleToDesign does the arithmetic for dialogs, pages and their children;
 * the sheet has its own, because its tab strip must not be scaled.
 */
#include "document/dialogbases.h"
#include "document/framelink.h"

#ifndef ON_WM_SYSCOLORCHANGE
#define ON_WM_SYSCOLORCHANGE() NX_ENTRY(WM_SYSCOLORCHANGE, NX_THIS->OnSysColorChange())
#endif

// With base units of 10 x 20, a child at (100, 100) of 50 x 40 comes back to (80, 80) of 40 x 32.
// The divisions are whole-number ones, so fractions of a pixel are dropped.
ScaledRect ScaleToDesign(int x, int y, int w, int h, int bx, int by)
{
    // Units of zero or less would divide by zero or mirror the layout, so the rectangle is
    // returned as it came.
    if (bx <= 0 || by <= 0)
        return {x, y, w, h};
    return {x * 8 / bx, y * 16 / by, w * 8 / bx, h * 16 / by};
}

void ScaleChildrenToDesign(CWnd* parent, int bx, int by)
{
    if (bx == 8 && by == 16)
        return;
    // Only direct children are visited. GetWindowRect answers in screen coordinates, while
    // MoveWindow wants those of the parent's client area, hence the conversion between them.
    for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        CRect r;
        child->GetWindowRect(&r);
        parent->ScreenToClient(&r);
        const ScaledRect s = ScaleToDesign(r.left, r.top, r.Width(), r.Height(), bx, by);
        child->MoveWindow(s.x, s.y, s.w, s.h, TRUE);
    }
}

namespace {
void BaseUnits(int32_t& x, int32_t& y)
{
    // The low word holds the horizontal unit, the high word the vertical one.
    const LONG units = NXGetDialogBaseUnits();
    x = LOWORD(units);
    y = HIWORD(units);
}
}  // namespace

// ---------------------------------------------------------------- CPalDialog
IMPLEMENT_DYNAMIC(CPalDialog, CDialog)
BEGIN_MESSAGE_MAP(CPalDialog, CDialog)
    ON_WM_SYSCOLORCHANGE()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_PALETTECHANGED()
END_MESSAGE_MAP()

CPalDialog::CPalDialog() = default;
CPalDialog::CPalDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd) : CDialog(lpszTemplateName, pParentWnd) {}
CPalDialog::CPalDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}
CPalDialog::~CPalDialog() = default;

BOOL CPalDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}

void CPalDialog::OnSysColorChange()
{
    // Windows sends this message to top-level windows only, so the controls inside learn of new
    // colours from here.
    SendMessageToDescendants(WM_SYSCOLORCHANGE, 0, 0, TRUE);
}

BOOL CPalDialog::OnQueryNewPalette()
{
    CClientDC dc(this);
    if (!(dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE))
        return FALSE;
    // The main frame's palette, or the default palette before there is a main window.
    auto* frame = MainFrameLink();
    CPalette* pal = frame ? frame->GetPalette() : nullptr;
    // The stock palette serves only when there is no frame at all; a frame without a palette skips
    // the realizing but still gets the redraw below.
    if (!pal && !frame)
        pal = CPalette::FromHandle((HPALETTE)::GetStockObject(DEFAULT_PALETTE));
    if (pal) {
        // The old palette goes back into the device context before dc is released at the end of
        // the function.
        CPalette* old = dc.SelectPalette(pal, FALSE);
        dc.RealizePalette();
        if (old)
            dc.SelectPalette(old, FALSE);
    }
    if (frame)
        frame->RealizePanelPalette();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return TRUE;
}

void CPalDialog::OnPaletteChanged(CWnd* pFocusWnd)
{
    // Realizing a palette sends this message out again, so a change caused by this dialog, its
    // children or the main window is ignored; answering it could go round without end.
    if (pFocusWnd == this || (pFocusWnd && IsChild(pFocusWnd)) || pFocusWnd == AfxGetMainWnd())
        return;
    OnQueryNewPalette();
}

// ---------------------------------------------------------------- CNXDialog
IMPLEMENT_DYNAMIC(CNXDialog, CPalDialog)
BEGIN_MESSAGE_MAP(CNXDialog, CPalDialog)
END_MESSAGE_MAP()

CNXDialog::CNXDialog() { BaseUnits(m_baseUnitX, m_baseUnitY); }
CNXDialog::CNXDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd) : CPalDialog(lpszTemplateName, pParentWnd)
{
    BaseUnits(m_baseUnitX, m_baseUnitY);
}
CNXDialog::CNXDialog(UINT nIDTemplate, CWnd* pParentWnd) : CPalDialog(nIDTemplate, pParentWnd)
{
    BaseUnits(m_baseUnitX, m_baseUnitY);
}
CNXDialog::~CNXDialog() = default;

BOOL CNXDialog::OnInitDialog()
{
    CPalDialog::OnInitDialog();
    ScaleChildrenToDesign(this, m_baseUnitX, m_baseUnitY);
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    const ScaledRect s = ScaleToDesign(0, 0, client.Width(), client.Height(), m_baseUnitX, m_baseUnitY);
    // Borders and caption are not scaled: only the client size is, and the difference between
    // window and client is added back. A client of 400 x 300 at units 10 x 20 becomes 320 x 240
    // plus that difference.
    SetWindowPos(nullptr, 0, 0, s.w + window.Width() - client.Width(), s.h + window.Height() - client.Height(),
                 SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

// ---------------------------------------------------------------- sheets and pages
CScaledPropertySheet::CScaledPropertySheet() { BaseUnits(m_baseUnitX, m_baseUnitY); }
CScaledPropertySheet::CScaledPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage)
{
    BaseUnits(m_baseUnitX, m_baseUnitY);
}
CScaledPropertySheet::CScaledPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage)
{
    BaseUnits(m_baseUnitX, m_baseUnitY);
}
CScaledPropertySheet::~CScaledPropertySheet() = default;

BOOL CScaledPropertySheet::OnInitDialog()
{
    CPropertySheet::OnInitDialog();
    // The tab strip above the active page keeps its height.
    int top = m_tabHeight;
    // The top of the active page, in the sheet's client coordinates, is the height of the strip;
    // m_tabHeight stands in while no page has a window.
    if (CPropertyPage* page = GetActivePage(); page && page->GetSafeHwnd()) {
        CRect r;
        page->GetWindowRect(&r);
        ScreenToClient(&r);
        top = r.top;
    }
    CRect window;
    GetWindowRect(&window);
    // With units 10 x 20, a window 500 x 440 and a top of 40, the new size is 400 wide and 400 *
    // 16 / 20 + 40 = 360 high.
    if (m_baseUnitX > 0 && m_baseUnitY > 0)
        SetWindowPos(nullptr, 0, 0, window.Width() * 8 / m_baseUnitX,
                     (window.Height() - top) * 16 / m_baseUnitY + top, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

CScaledPropertyPage::CScaledPropertyPage() { BaseUnits(m_baseUnitX, m_baseUnitY); }
CScaledPropertyPage::CScaledPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage(nIDTemplate, nIDCaption)
{
    BaseUnits(m_baseUnitX, m_baseUnitY);
}
CScaledPropertyPage::CScaledPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption)
    : CPropertyPage(lpszTemplateName, nIDCaption)
{
    BaseUnits(m_baseUnitX, m_baseUnitY);
}
CScaledPropertyPage::~CScaledPropertyPage() = default;

BOOL CScaledPropertyPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // Only the controls are scaled here, not the page window itself.
    ScaleChildrenToDesign(this, m_baseUnitX, m_baseUnitY);
    return TRUE;
}
