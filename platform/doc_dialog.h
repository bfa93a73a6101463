// Dialogs, data exchange with their controls, property sheets and property pages of the
// class library.
#pragma once
#include "platform/afx.h"
#include <vector>

class CDataExchange;
struct NXDlgTemplate;

// Posted by CDialog::PostAfterInit (private to the class library's dialogs).
#define WM_NXAFTERINIT 0x036F

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    using CWnd::Create;
    // Modeless creation on the template (shown when the template has WS_VISIBLE).
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    // Runs the dialog until EndDialog; returns its result (-1 when it cannot be created:
    // no such template, a damaged one, or a control of an unknown class).
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);
    virtual BOOL OnInitDialog();   // fills the controls (UpdateData(FALSE))
    virtual void OnOK();           // UpdateData(TRUE), then EndDialog(IDOK) when it succeeded
    virtual void OnCancel();
    // Moves data between members and controls; FALSE when a value was refused (the user has
    // been told and the control has the focus).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    BOOL IsDialogMessage(LPMSG lpMsg) { return ::IsDialogMessage(m_hWnd, lpMsg); }
    void MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The dialog's own answers to what its message map leaves: WM_INITDIALOG, WM_CLOSE
    // (as Cancel), DM_GETDEFID / DM_SETDEFID and WM_NEXTDLGCTL.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDHelp = 0;
    LPCSTR m_lpszTemplateName = nullptr;
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;
    int m_nModalResult = -1;
    BOOL m_bInModal = FALSE;
    // Size of a dialog without a template (pixels).
    CSize m_defaultSize{320, 240};

    // Test seam: the program's dialogs call it with themselves once they are initialised
    // (see RunAfterInit and PostAfterInit), so that a test can drive a modal dialog from
    // inside. Never set by the program: then nothing is called and nothing is posted.
    static void (*s_pfnAfterInit)(CDialog* dialog);

protected:
    // Calls s_pfnAfterInit with this dialog now; nothing when it is not set.
    void RunAfterInit();
    // Calls s_pfnAfterInit with this dialog once the messages already queued for it have
    // been handled (a posted WM_NXAFTERINIT that DefWindowProc answers); nothing is
    // posted when it is not set.
    void PostAfterInit();
    // Makes the window and its controls from the template (or an empty window when the
    // dialog names none), sends WM_INITDIALOG and gives the first control the focus.
    BOOL CreateDialogWindow(CWnd* pParentWnd, BOOL bChild, DWORD addExStyle = 0);
    LPCSTR TemplateName() const;
    HFONT m_hDialogFont = nullptr;
    UINT m_nDefID = 0;
};

// Shows that play by themselves in a modal dialog (the start-up logo and start screen) ask
// NXEndModalShowAtOnce once their window is made, before they load and play: TRUE means
// the show ends there and then. Tests install a hook that says so, so that starting the
// program never waits for a show; without a hook every show plays.
typedef BOOL (*NXModalShowHook)(CDialog* show);
NXModalShowHook NXSetModalShowHook(NXModalShowHook hook);
BOOL NXEndModalShowAtOnce(CDialog* show);

// ---- data exchange ---------------------------------------------------------------------------
// A refused value throws a CUserException (as a pointer); UpdateData catches it.
class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    // The control the following value comes from (for Fail); returns its window.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Gives the last prepared control the focus (an edit gets its text selected) and throws.
    [[noreturn]] void Fail();

    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

// Edits: the text as a number; a text that is not one is refused with "Please enter an
// integer." / "Please enter a number.". Floats show 6 significant digits, doubles 15.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, short& value);
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The index of the checked button of the radio group starting at nIDC (-1: none).
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// Attaches the control's window to a control object once (the first exchange).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// Range checks, only while saving: "Please enter an integer between m and n." and so on.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal);
void DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars);

// ---- property sheets ---------------------------------------------------------------------------
class CPropertySheet;

// A page is a child dialog of its sheet. OnOK / OnCancel only tell the page that the sheet
// closes; OnKillActive checks the page's data (UpdateData(TRUE)) before another page or OK.
class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage() = default;
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption = 0);
    virtual BOOL OnSetActive() { return TRUE; }
    virtual BOOL OnKillActive() { return UpdateData(TRUE); }
    void OnOK() override {}
    void OnCancel() override {}
    // The sheet moves keyboard navigation across all its pages.
    BOOL PreTranslateMessage(MSG*) override { return FALSE; }
    CString m_strCaption;
    BOOL m_bModified = FALSE;
    CPropertySheet* m_pSheet = nullptr;

protected:
    friend class CPropertySheet;
    BOOL CreatePage(CPropertySheet* sheet);
};

// A tab strip above the pages. Modal sheets (DoModal) have OK and Cancel buttons under the
// pages; a sheet made with Create has none. A child sheet (WS_CHILD) leaves the keyboard to
// the dialog it sits in. A start page beyond the page count starts on the first page.
class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet() = default;
    CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;
    void AddPage(CPropertyPage* pPage);
    int GetPageCount() const { return int(m_pages.size()); }
    CPropertyPage* GetPage(int i) const { return i >= 0 && i < GetPageCount() ? m_pages[i] : nullptr; }
    CPropertyPage* GetActivePage() const { return GetPage(m_nActive); }
    int GetActiveIndex() const { return m_nActive; }
    int GetPageIndex(CPropertyPage* pPage) const;
    // Shows page nPage; FALSE for a page that does not exist or when the current page refuses
    // to be left (OnKillActive).
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }
    virtual INT_PTR DoModal();
    // Modeless sheet; dwStyle (DWORD)-1 means a visible popup with a caption.
    virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = (DWORD)-1, DWORD dwExStyle = 0);
    virtual BOOL OnInitDialog();
    void EndDialog(int nResult);
    void SetTitle(LPCSTR lpszText);
    CWnd* GetTabControl() const { return GetDlgItem(kTabId); }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CString m_strCaption;
    CWnd* m_pParentWnd = nullptr;
    int m_nActive = 0;
    int m_nModalResult = -1;
    BOOL m_bModeless = FALSE;
    // Height of the tab strip above the pages.
    int m_tabHeight = 24;
    static constexpr int kTabId = 0x3020;

protected:
    BOOL CreateSheetWindow(CWnd* pParentWnd, DWORD style, DWORD exStyle, BOOL withButtons);
    CSize PageSize() const;
    std::vector<CPropertyPage*> m_pages;
    BOOL m_bInModal = FALSE;
};

// Dialog base units of the dialog font (low word x, high word y).
LONG NXGetDialogBaseUnits();
void NXSetDialogBaseUnits(int x, int y);  // tests
// The template of a dialog from the resources (the resource handle first, then the
// program's own); false when it is missing or damaged.
bool NXFindDialogTemplate(LPCSTR name, NXDlgTemplate& out, std::string* error = nullptr);
// Creates the template's controls in dialog hDlg and gives them the font.
BOOL NXCreateDialogControls(HWND hDlg, const NXDlgTemplate& t, HFONT font);
// The template's font (DS_SETFONT), or NULL.
HFONT NXCreateDialogFont(const NXDlgTemplate& t);
