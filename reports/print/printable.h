// Report dialogs that print what they show. A printable dialog owns a hidden print
// view; its Print button runs the view's print run, which draws the same header on
// every page (frame, grey band, the program's picture block, up to four info boxes,
// the page number, the title and the notice line) and hands the body below it to the
// dialog's PrintPage.
#pragma once
#include "document/dialogbases.h"
#include "legend/printitems.h"
#include <string>

class CPrintView;

class CPrintableDialog : public CPalDialog {
    DECLARE_DYNAMIC(CPrintableDialog)
public:
    CPrintableDialog();
    CPrintableDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd);
    CPrintableDialog(UINT nIDTemplate, CWnd* pParentWnd);
    ~CPrintableDialog() override;

    // Derived dialogs call this first, then AddInfoBox and SetPageTitle on the view.
    BOOL OnInitDialog() override;

    // One page of the body, after the header. The window origin is the body's
    // top-left corner; body[0] and body[1] are its width and height in logical units
    // and info->m_nCurPage is the 1-based page number. The result is ignored.
    virtual int PrintPage(CDC* dc, CPrintInfo* info, int* body) = 0;
    // The number of pages for a body of that size; asked once a print run.
    virtual int GetPageCount(int* body);

    CPrintView* GetPrintView() const { return m_pPrintView; }

    // The Print button's control id.
    static constexpr UINT kPrintButton = 2172;

protected:
    afx_msg void OnPrintButton();
    DECLARE_MESSAGE_MAP()

    // A child window of the dialog: destroyed with it, and the view deletes itself.
    CPrintView* m_pPrintView = nullptr;
};

class CPrintView : public CView {
    DECLARE_DYNCREATE(CPrintView)
public:
    CPrintView();
    ~CPrintView() override;

    // Creates the view as an invisible child of the dialog. Returns 1.
    int CreateHidden(CWnd* parent);
    // Adds an info box (at most four); 0 when the header is full.
    int AddInfoBox(const char* title, const char* text);
    // Replaces the text of the first box with exactly that caption; 0 when none has it.
    int SetInfoBoxText(const char* title, const char* text);
    void SetPageTitle(const char* text);

    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnDraw(CDC* pDC) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

    // The logical page every printed page is laid out on.
    static constexpr int kPageWidth = 3980;
    static constexpr int kPageHeight = 5398;

    int Orientation() const { return m_orientation; }
    const std::string& PageText() const { return m_pageText; }
    const std::string& PageTitle() const { return m_pageTitle; }
    const PrintItemArray& HeaderItems() const { return m_items; }

protected:
    afx_msg LRESULT OnMouseActivateMessage(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    CPrintableDialog* Dialog() const;

    int m_bodyWidth = 0;
    int m_bodyHeight = 0;
    int m_orientation = 1;   // 1 portrait, 2 landscape
    std::string m_pageText;
    std::string m_pageTitle;
    PrintItemArray m_items;  // 0: the picture block; 1-4: the info boxes
};
