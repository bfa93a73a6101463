// The print dialog and the print info of a view's print run (CView::OnFilePrint).
//
// Printing goes through the desktop's printing system: a CUPS printer the desktop knows,
// or a PDF file. The print dialog is the toolkit's; a printer DC draws each page on a
// raster at the dialog's resolution (300 pixels per inch unless set) covering the
// printable area, with the same pixel rules as the screen (no anti-aliasing, exclusive
// right and bottom edges), and hands the page to the printer at EndPage.
// A PDF file gets A4 or Letter paper from the DEVMODE (A4 by default) with margins of
// 5 mm on every side, which stand for a printer's unprintable edge.
#pragma once
#include "platform/afx.h"
#include <vector>

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_RETURNDC 0x00000100
#define PD_RETURNDEFAULT 0x00000400
#define PD_USEDEVMODECOPIES 0x00040000
#define PD_HIDEPRINTTOFILE 0x00100000

struct PRINTDLG {
    DWORD lStructSize = sizeof(PRINTDLG);
    HWND hwndOwner = nullptr;
    HGLOBAL hDevMode = nullptr;   // a DEVMODE block (GlobalLock to read it)
    HGLOBAL hDevNames = nullptr;
    HDC hDC = nullptr;            // the printer DC after a successful DoModal
    DWORD Flags = 0;
    WORD nFromPage = 0;
    WORD nToPage = 0;
    WORD nMinPage = 0;
    WORD nMaxPage = 0;
    WORD nCopies = 1;
};

struct NXPrinterSettings;

class CPrintDialog {
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                          PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    virtual ~CPrintDialog();   // frees the DEVMODE block; the printer DC belongs to its taker
    CPrintDialog(const CPrintDialog&) = delete;
    CPrintDialog& operator=(const CPrintDialog&) = delete;

    // IDOK: m_pd.hDC holds a new printer DC made from the choice (a DC made before is
    // deleted), the DEVMODE block the chosen orientation and paper. IDCANCEL otherwise.
    virtual int DoModal();
    DEVMODE* GetDevMode() const;   // the DEVMODE block, locked
    // A printer DC for the current choice without showing the dialog (m_pd.hDC too).
    HDC CreatePrinterDC();
    int GetFromPage() const { return (m_pd.Flags & PD_PAGENUMS) ? m_pd.nFromPage : -1; }
    int GetToPage() const { return (m_pd.Flags & PD_PAGENUMS) ? m_pd.nToPage : -1; }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }

    // The choice a hook (or the code) can make: a PDF file to write instead of a printer,
    // a printer by its name, and the raster resolution of the pages.
    void NXSetOutputFile(LPCSTR path);
    void NXSetResolution(int dotsPerInch);   // 36 to 1200
    const NXPrinterSettings* NXSettings() const { return m_nx; }

    PRINTDLG m_pd;

private:
    BOOL m_bPrintSetupOnly;
    CWnd* m_pParentWnd;
    NXPrinterSettings* m_nx;
};

// Tests answer print dialogs with a hook: it gets the dialog (whose choice it may set,
// e.g. NXSetOutputFile and the DEVMODE's orientation) and returns IDOK or IDCANCEL.
typedef int (*NXPrintDialogHook)(CPrintDialog* dialog);
NXPrintDialogHook NXSetPrintDialogHook(NXPrintDialogHook hook);

// What a view's print run knows about the pages. It owns its print dialog and, at the
// end, the printer DC the dialog made.
struct CPrintInfo {
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = (WORD)nMinPage; }
    void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = (WORD)nMaxPage; }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
    UINT GetFromPage() const;   // the chosen range, else the minimum page
    UINT GetToPage() const;     // the chosen range, else the maximum page

    CPrintDialog* m_pPD;
    BOOL m_bDirect = FALSE;            // TRUE: no dialog, the current choice prints
    BOOL m_bPreview = FALSE;           // TRUE: the pages go to the print preview
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 0;
    CString m_strPageDesc;
    LPVOID m_lpUserData = nullptr;
    CRect m_rectDraw;                  // the page in logical units, set before OnPrint
};

// The print preview (CView::OnFilePrintPreview): the toolkit's preview dialog, modal, over
// the printer choice of the print setup. Its pages are drawn by the view's own print run
// (OnBeginPrinting, OnPrepareDC and OnPrint for each page, OnEndPrinting) on a printer DC
// over the preview's printer, whenever the preview needs them (at the start, and after the
// user turns the paper); its Print button prints through the same run. One preview runs at
// a time; while it runs, closing its frame ends the preview (CFrameWnd::OnClose).
struct NXPrintPreview;
// Tests answer the preview with a hook: it runs while the preview is shown (its pages drawn)
// and may read them; the preview ends when the hook returns.
typedef void (*NXPrintPreviewHook)(NXPrintPreview* preview);
NXPrintPreviewHook NXSetPrintPreviewHook(NXPrintPreviewHook hook);
// TRUE while a preview of a view of the frame is shown.
BOOL NXInPrintPreview(const CWnd* frame);
// Ends the preview of a view of the frame; FALSE when there is none.
BOOL NXEndPrintPreview(const CWnd* frame);
// The preview's pages and page n (from 0) as the preview shows it, fitted into its window,
// as 0x00RRGGBB pixels row by row (the paper only, without the background around it).
int NXPrintPreviewPageCount(NXPrintPreview* preview);
BOOL NXRenderPrintPreviewPage(NXPrintPreview* preview, int page, std::vector<DWORD>& pixels, int& width, int& height);
