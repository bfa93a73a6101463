// A modal sheet of up to 20 pages with a column of tabs painted along its left side, one
// above the other. The pages are ordinary modeless child dialogs, created the first time
// they are shown and placed right of the tabs inside a bevelled frame the sheet draws.
// The caller owns the pages and the tab fonts and deletes them after the sheet closed.
#pragma once
#include "document/dialogbases.h"

class CVertPropertyPage;

class CVertPropertySheet : public CNXDialog {
public:
    static constexpr int kMaxPages = 20;
    // Posted by the sheet to itself once it is open: the initial page's first activation.
    static constexpr UINT kFirstActivate = WM_USER + 400;

    CVertPropertySheet(UINT templateId, CWnd* parent, int x, int y, int tabColumnWidth);
    ~CVertPropertySheet() override;

    // Appends a page and its tab: tab 0 spans gap .. gap + height, tab i the same below the
    // bottom of tab i - 1 (relative to the top of the tab column). At most 20 pages.
    void AddTabPage(CVertPropertyPage* page, const char* caption, int gap, int height);
    // Both fonts are needed: with one missing every caption takes the DC's current font.
    void SetTabFonts(CFont* normal, CFont* bold, BOOL redraw);
    void SetInitialPage(int index) { m_initialPage = index; }
    int GetPageCount() const { return m_pageCount; }
    int GetActiveIndex() const { return m_activePage; }
    CVertPropertyPage* GetPage(int index) const;
    void ActivatePage(int index, BOOL redraw);
    bool IsPageCreated(int index) const { return index >= 0 && index < m_pageCount && m_pageCreated[index]; }
    // The tab's rectangle in client pixels (tests and the filter box's check boxes).
    CRect GetTabRect(int index) const;

    virtual void OnSheetCancel() {}

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // Input, public so that tests can drive it (client pixels).
    void ButtonDown(CPoint p);
    void KeyDown(UINT key);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Paints the tabs and the page frame.
    void PaintTabs(CDC& dc);

    int m_tabColumnX, m_tabColumnY, m_tabColumnWidth;
    int m_frameRight = 0, m_frameBottom = 0;
    int m_pageCount = 0;
    int m_initialPage = 0;
    CVertPropertyPage* m_pages[kMaxPages] = {};
    CString m_captions[kMaxPages];
    int m_tabTops[kMaxPages] = {};
    int m_tabBottoms[kMaxPages] = {};
    CFont* m_pNormalFont = nullptr;
    CFont* m_pBoldFont = nullptr;
    int m_activePage = 0;
    int m_hasFocus = 0;
    int m_pageCreated[kMaxPages] = {};

private:
    bool CreatePage(int index);
};

class CVertPropertyPage : public CNXDialog {
public:
    explicit CVertPropertyPage(UINT templateId);

    BOOL CreatePage(CWnd* parent) { return CDialog::Create(m_templateId, parent); }
    BOOL OnInitDialog() override;
    // Esc inside a page is the page's business; the sheet's Cancel calls OnSheetCancel.
    void OnCancel() override {}
    // Enter inside a page never closes the sheet.
    void OnOK() override {}
    virtual void OnSheetCancel() {}
    virtual void OnFirstActivate() {}
    // The sheet the page lives in (its parent).

    UINT m_templateId;
};
