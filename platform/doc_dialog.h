// Dialogs, property sheets and property pages of the class library.
#pragma once
#include "platform/afx.h"
#include <vector>

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    using CWnd::Create;
    // Modeless creation on the template.
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    // Runs the dialog until EndDialog; returns its result (-1 when it cannot be created).
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    UINT m_nIDHelp = 0;
    LPCSTR m_lpszTemplateName = nullptr;
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;
    int m_nModalResult = -1;
    BOOL m_bInModal = FALSE;
    // Size of a dialog whose template gives none (pixels at base units 8 x 16).
    CSize m_defaultSize{320, 240};

protected:
    BOOL CreateDialogWindow(CWnd* pParentWnd, BOOL bChild);
};

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage() = default;
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption = 0);
    virtual BOOL OnSetActive() { return TRUE; }
    virtual BOOL OnKillActive() { return TRUE; }
    CString m_strCaption;
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet() = default;
    CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    void AddPage(CPropertyPage* pPage) { m_pages.push_back(pPage); }
    int GetPageCount() const { return int(m_pages.size()); }
    CPropertyPage* GetPage(int i) const { return i >= 0 && i < GetPageCount() ? m_pages[i] : nullptr; }
    CPropertyPage* GetActivePage() const { return GetPage(m_nActive); }
    int GetActiveIndex() const { return m_nActive; }
    BOOL SetActivePage(int nPage);
    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();
    void EndDialog(int nResult);

    CString m_strCaption;
    CWnd* m_pParentWnd = nullptr;
    int m_nActive = 0;
    int m_nModalResult = -1;
    // Height of the tab strip above the pages.
    int m_tabHeight = 24;

protected:
    std::vector<CPropertyPage*> m_pages;
};

// Dialog base units of the system font (low word x, high word y).
LONG NXGetDialogBaseUnits();
void NXSetDialogBaseUnits(int x, int y);  // tests
