#include "platform/doc_dialog.h"
#include <QCoreApplication>
#include <QEventLoop>

namespace {
int g_baseX = 8, g_baseY = 16;

// Runs the user interface until flag becomes false.
void RunModal(const BOOL& running)
{
    while (running)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
}  // namespace

LONG NXGetDialogBaseUnits() { return MAKELONG(g_baseX, g_baseY); }
void NXSetDialogBaseUnits(int x, int y)
{
    g_baseX = x;
    g_baseY = y;
}

IMPLEMENT_DYNAMIC(CDialog, CObject)

CDialog::CDialog() = default;
CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd) : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {}
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}
CDialog::~CDialog()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CDialog::CreateDialogWindow(CWnd* pParentWnd, BOOL bChild)
{
    const DWORD style = bChild ? (WS_CHILD | WS_VISIBLE) : (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
    HWND parent = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    if (!CWnd::CreateEx(0, nullptr, "", style, 0, 0, m_defaultSize.cx, m_defaultSize.cy, parent, nullptr))
        return FALSE;
    if (!bChild)
        CenterWindow(pParentWnd);
    SendMessage(WM_INITDIALOG, 0, 0);
    return TRUE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    return CreateDialogWindow(pParentWnd ? pParentWnd : m_pParentWnd, FALSE);
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
    m_lpszTemplateName = lpszTemplateName;
    return CreateDialogWindow(pParentWnd ? pParentWnd : m_pParentWnd, FALSE);
}

INT_PTR CDialog::DoModal()
{
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    if (parent && parent->GetSafeHwnd())
        parent->EnableWindow(FALSE);
    m_nModalResult = -1;
    m_bInModal = TRUE;
    if (!CreateDialogWindow(parent, FALSE)) {
        m_bInModal = FALSE;
        if (parent && parent->GetSafeHwnd())
            parent->EnableWindow(TRUE);
        return -1;
    }
    RunModal(m_bInModal);
    if (parent && parent->GetSafeHwnd())
        parent->EnableWindow(TRUE);
    if (GetSafeHwnd())
        DestroyWindow();
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    if (m_bInModal)
        m_bInModal = FALSE;
    else if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CDialog::OnInitDialog() { return TRUE; }
void CDialog::OnOK() { EndDialog(IDOK); }
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (nCode == CN_COMMAND && nID == IDOK) {
        OnOK();
        return TRUE;
    }
    if (nCode == CN_COMMAND && nID == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_INITDIALOG) {
        const BOOL r = OnInitDialog();
        if (pResult)
            *pResult = r;
        return TRUE;
    }
    if (message == WM_CLOSE) {
        OnCancel();
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate)
{
    if (nIDCaption)
        m_strCaption.LoadString(nIDCaption);
}

CPropertyPage::CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption) : CDialog(lpszTemplateName)
{
    if (nIDCaption)
        m_strCaption.LoadString(nIDCaption);
}

IMPLEMENT_DYNAMIC(CPropertySheet, CObject)

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_pParentWnd(pParentWnd), m_nActive(int(iSelectPage))
{
    m_strCaption.LoadString(nIDCaption);
}

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_strCaption(pszCaption), m_pParentWnd(pParentWnd), m_nActive(int(iSelectPage))
{
}

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return FALSE;
    if (CPropertyPage* old = GetActivePage())
        if (old->GetSafeHwnd())
            old->ShowWindow(SW_HIDE);
    m_nActive = nPage;
    CPropertyPage* page = GetActivePage();
    if (GetSafeHwnd() && !page->GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        page->m_defaultSize = CSize(client.Width(), client.Height() - m_tabHeight);
        page->CDialog::Create(page->m_nIDTemplate, this);
        page->MoveWindow(0, m_tabHeight, client.Width(), client.Height() - m_tabHeight);
    }
    if (page->GetSafeHwnd())
        page->ShowWindow(SW_SHOW);
    page->OnSetActive();
    return TRUE;
}

BOOL CPropertySheet::OnInitDialog()
{
    if (m_nActive >= GetPageCount())
        m_nActive = 0;
    return GetPageCount() ? SetActivePage(m_nActive) : TRUE;
}

INT_PTR CPropertySheet::DoModal()
{
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    if (!CreateEx(0, nullptr, m_strCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 400, 300,
                  parent ? parent->GetSafeHwnd() : nullptr, nullptr))
        return -1;
    CenterWindow(parent);
    OnInitDialog();
    m_nModalResult = -1;
    BOOL running = TRUE;
    m_nModalResult = 0;
    while (running && m_nModalResult == 0 && GetSafeHwnd())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (GetSafeHwnd())
        DestroyWindow();
    return m_nModalResult;
}

void CPropertySheet::EndDialog(int nResult)
{
    m_nModalResult = nResult;
}
