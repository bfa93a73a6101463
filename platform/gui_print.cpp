// Printing: printer DCs over the toolkit's printer (a CUPS printer or a PDF file), the
// print dialog, and the view's print run.
#include "platform/doc_print.h"
#include "platform/core_atomicfile.h"
#include "platform/gui_internal.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

// The choice of a print dialog, from which its printer DCs are made.
struct NXPrinterSettings {
    std::string printerName;   // empty: the desktop's default printer
    std::string outputFile;    // non-empty: a PDF file instead of a printer
    int dpi = 300;
};

namespace {
constexpr double kPdfMarginMm = 5.0;

// Page size and orientation of a DEVMODE, with the margins of a PDF file.
void applyDevMode(QPrinter& p, const DEVMODE& dm, bool pdf)
{
    QPageSize size(dm.dmPaperSize == DMPAPER_LETTER ? QPageSize::Letter : QPageSize::A4);
    if (pdf || (dm.dmFields & DM_PAPERSIZE))
        p.setPageSize(size);
    p.setPageOrientation(dm.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (pdf)
        p.setPageMargins(QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm), QPageLayout::Millimeter);
}

void configure(QPrinter& p, const NXPrinterSettings& s, const DEVMODE& dm)
{
    p.setFullPage(false);
    p.setResolution(s.dpi);
    const bool pdf = !s.outputFile.empty();
    if (pdf) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromLocal8Bit(s.outputFile.c_str()));
    } else {
        p.setOutputFormat(QPrinter::NativeFormat);
        if (!s.printerName.empty())
            p.setPrinterName(QString::fromLocal8Bit(s.printerName.c_str()));
    }
    applyDevMode(p, dm, pdf);
    p.setCopyCount(std::max<int>(1, dm.dmCopies));
}

void defaultDevMode(DEVMODE& dm)
{
    std::memset(&dm, 0, sizeof dm);
    dm.dmSpecVersion = 0x0400;
    dm.dmSize = sizeof(DEVMODE);
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmPaperSize = DMPAPER_A4;
    dm.dmCopies = 1;
}
} // namespace

// ============================================================================
// Printer DCs
// ============================================================================
struct NXPrintJob {
    NXPrintJob() = default;
    NXPrintJob(const NXPrintJob&) = delete;
    NXPrintJob& operator=(const NXPrintJob&) = delete;
    ~NXPrintJob()
    {
        painter.reset();
        file.reset();
        if (!ownsPrinter)
            (void)printer.release();
    }
    std::unique_ptr<QPrinter> printer;
    bool ownsPrinter = true;             // false: the print preview's printer
    NXPrinterSettings settings;
    bool pdf = false;
    // A print to a file is made in memory and replaces the file in one step at EndDoc, so
    // that the file there stays whole until the new one is complete (and stays when the
    // print fails or is stopped).
    struct FileOutput {
        std::string path;
        QBuffer bytes;
        std::unique_ptr<QPdfWriter> writer;   // writes into bytes
        ~FileOutput() { writer.reset(); }
    };
    std::unique_ptr<FileOutput> file;
    int fileError = 0;                   // the errno of the last failed replace of the file
    std::unique_ptr<QPainter> painter;   // open from the first page to EndDoc
    bool docStarted = false;
    bool pageOpen = false;
    int pagesDone = 0;
    QImage page;                         // the page being drawn
    NXSurface surface;

    int dpi() const { return settings.dpi; }
    QPaintDevice* device() const { return file ? static_cast<QPaintDevice*>(file->writer.get()) : printer.get(); }
    QRectF paintInches() const { return printer->pageLayout().paintRect(QPageLayout::Inch); }
    QRectF fullInches() const { return printer->pageLayout().fullRect(QPageLayout::Inch); }
    int px(double inches) const { return (int)std::lround(inches * dpi()); }
};

namespace {
NXPrintJob* jobOf(HDC hdc)
{
    NXDCHandle* d = NXDc(hdc);
    return (d && d->kind == NXDCHandle::Printer) ? d->print : nullptr;
}

// A print of the job's own printer into a PDF file goes to memory first (see FileOutput);
// false when that cannot be set up.
bool openFileOutput(NXPrintJob& j)
{
    j.fileError = 0;
    if (!j.ownsPrinter || j.printer->outputFormat() != QPrinter::PdfFormat || j.printer->outputFileName().isEmpty())
        return true;
    auto out = std::make_unique<NXPrintJob::FileOutput>();
    out->path = j.printer->outputFileName().toLocal8Bit().constData();
    if (!out->bytes.open(QIODevice::WriteOnly))
        return false;
    out->writer = std::make_unique<QPdfWriter>(&out->bytes);
    out->writer->setResolution(j.printer->resolution());
    out->writer->setPageLayout(j.printer->pageLayout());
    out->writer->setTitle(j.printer->docName());
    out->writer->setCreator(j.printer->creator());
    j.file = std::move(out);
    return true;
}

HDC makePrinterDC(const NXPrinterSettings& s, const DEVMODE& dm)
{
    NXEnsureApplication();
    auto job = std::make_unique<NXPrintJob>();
    job->settings = s;
    job->pdf = !s.outputFile.empty();
    job->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    configure(*job->printer, s, dm);
    if (!job->pdf && !job->printer->isValid())
        return nullptr;
    HDC h = NXNewDC(NXDCHandle::Printer);
    NXDc(h)->print = job.release();
    return h;
}

// A printer DC over a printer that stays its owner's (the print preview's), at the
// printer's own resolution.
HDC makePrinterDCOver(QPrinter* printer)
{
    auto job = std::make_unique<NXPrintJob>();
    job->printer.reset(printer);
    job->ownsPrinter = false;
    job->settings.dpi = std::clamp(printer->resolution(), 36, 1200);
    job->pdf = printer->outputFormat() == QPrinter::PdfFormat;
    HDC h = NXNewDC(NXDCHandle::Printer);
    NXDc(h)->print = job.release();
    return h;
}
} // namespace

NXSurface* NXPrinterSurface(NXDCHandle* d)
{
    NXPrintJob* j = d->print;
    return (j && j->pageOpen) ? &j->surface : nullptr;
}

void NXFreePrintJob(NXDCHandle* d)
{
    NXPrintJob* j = d->print;
    d->print = nullptr;
    if (j && j->painter && j->painter->isActive() && !j->file)
        j->printer->abort();
    delete j;
}

int NXPrinterDeviceCaps(NXDCHandle* d, int index)
{
    NXPrintJob* j = d->print;
    if (!j)
        return 0;
    const QRectF paint = j->paintInches(), full = j->fullInches();
    switch (index) {
    case DRIVERVERSION: return 0x400;
    case TECHNOLOGY: return DT_RASPRINTER;
    case HORZRES: return j->px(paint.width());
    case VERTRES: return j->px(paint.height());
    case HORZSIZE: return (int)std::lround(paint.width() * 25.4);
    case VERTSIZE: return (int)std::lround(paint.height() * 25.4);
    case LOGPIXELSX: case LOGPIXELSY: return j->dpi();
    case PHYSICALWIDTH: return j->px(full.width());
    case PHYSICALHEIGHT: return j->px(full.height());
    case PHYSICALOFFSETX: return j->px(paint.left());
    case PHYSICALOFFSETY: return j->px(paint.top());
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMBRUSHES: case NUMPENS: case NUMCOLORS: return -1;
    case ASPECTX: case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case COLORRES: return 24;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    default: return 0;
    }
}

int StartDoc(HDC hdc, const DOCINFO* di)
{
    NXPrintJob* j = jobOf(hdc);
    if (!j || j->docStarted)
        return SP_ERROR;
    if (di && di->lpszDocName)
        j->printer->setDocName(QString::fromLocal8Bit(di->lpszDocName));
    if (di && di->lpszOutput && *di->lpszOutput) {
        j->printer->setOutputFormat(QPrinter::PdfFormat);
        j->printer->setOutputFileName(QString::fromLocal8Bit(di->lpszOutput));
        j->pdf = true;
    }
    // The toolkit's job opens with the first page, so that the page set by ResetDC
    // after StartDoc is the first page's.
    j->docStarted = true;
    j->pagesDone = 0;
    return 1;
}

int StartPage(HDC hdc)
{
    NXPrintJob* j = jobOf(hdc);
    if (!j || !j->docStarted || j->pageOpen)
        return SP_ERROR;
    if (!j->painter) {
        if (!openFileOutput(*j))
            return SP_ERROR;
        j->painter = std::make_unique<QPainter>();
        if (!j->painter->begin(j->device())) {
            j->painter.reset();
            j->file.reset();
            return SP_ERROR;
        }
    } else if (j->file) {
        // A page set up between pages (ResetDC) is the next page's.
        j->file->writer->setPageLayout(j->printer->pageLayout());
        if (!j->file->writer->newPage())
            return SP_ERROR;
    } else if (!j->printer->newPage()) {
        return SP_ERROR;
    }
    const QRectF paint = j->paintInches();
    const int w = std::clamp(j->px(paint.width()), 1, 20000), h = std::clamp(j->px(paint.height()), 1, 20000);
    j->page = QImage(w, h, QImage::Format_RGB32);
    if (j->page.isNull())
        return SP_ERROR;
    j->page.fill(Qt::white);
    NXSurface& s = j->surface;
    s.top = j->page.bits();
    s.pitch = j->page.bytesPerLine();
    s.w = w;
    s.h = h;
    s.fmt = NXFmt::Bgrx32;
    j->pageOpen = true;
    return 1;
}

int EndPage(HDC hdc)
{
    NXPrintJob* j = jobOf(hdc);
    if (!j || !j->pageOpen)
        return SP_ERROR;
    // The raster covers the printable area, whose top-left is the painter's origin.
    const QRectF target(0, 0, j->device()->width(), j->device()->height());
    j->painter->drawImage(target, j->page);
    j->page = QImage();
    j->surface = NXSurface();
    j->pageOpen = false;
    j->pagesDone++;
    return 1;
}

int EndDoc(HDC hdc)
{
    NXPrintJob* j = jobOf(hdc);
    if (!j || !j->docStarted)
        return SP_ERROR;
    if (j->pageOpen)
        EndPage(hdc);
    bool ok = true;
    if (j->painter)
        ok = j->painter->end();
    j->painter.reset();
    j->docStarted = false;
    if (j->file) {
        const std::unique_ptr<NXPrintJob::FileOutput> out = std::move(j->file);
        out->writer.reset();
        const QByteArray& bytes = out->bytes.data();
        j->fileError = ok ? NXReplaceFile(out->path, bytes.constData(), size_t(bytes.size())) : EIO;
        ok = j->fileError == 0;
    }
    return ok ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc)
{
    NXPrintJob* j = jobOf(hdc);
    if (!j)
        return SP_ERROR;
    if (j->painter && j->painter->isActive() && !j->file)
        j->printer->abort();
    j->painter.reset();
    if (j->file)
        j->fileError = ECANCELED;   // the file there stays as it was
    j->file.reset();
    j->page = QImage();
    j->surface = NXSurface();
    j->pageOpen = false;
    j->docStarted = false;
    return 1;
}

HDC ResetDC(HDC hdc, const DEVMODE* dm)
{
    NXPrintJob* j = jobOf(hdc);
    if (!j || !dm || j->pageOpen)
        return nullptr;
    applyDevMode(*j->printer, *dm, j->pdf);
    return hdc;
}

// ============================================================================
// Print dialog
// ============================================================================
namespace {
NXPrintDialogHook g_printHook = nullptr;
}

NXPrintDialogHook NXSetPrintDialogHook(NXPrintDialogHook hook)
{
    NXPrintDialogHook old = g_printHook;
    g_printHook = hook;
    return old;
}

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : m_bPrintSetupOnly(bPrintSetupOnly), m_pParentWnd(pParentWnd), m_nx(new NXPrinterSettings)
{
    m_pd.Flags = dwFlags | PD_RETURNDC;
    m_pd.hwndOwner = NXSafeHwnd(pParentWnd);
    m_pd.nMinPage = 1;
    m_pd.nMaxPage = 0xFFFF;
    m_pd.hDevMode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODE));
    if (auto* dm = static_cast<DEVMODE*>(GlobalLock(m_pd.hDevMode))) {
        defaultDevMode(*dm);
        GlobalUnlock(m_pd.hDevMode);
    }
}

CPrintDialog::~CPrintDialog()
{
    if (m_pd.hDevMode)
        GlobalFree(m_pd.hDevMode);
    delete m_nx;
}

DEVMODE* CPrintDialog::GetDevMode() const
{
    return m_pd.hDevMode ? static_cast<DEVMODE*>(GlobalLock(m_pd.hDevMode)) : nullptr;
}

void CPrintDialog::NXSetOutputFile(LPCSTR path)
{
    m_nx->outputFile = path ? path : "";
}

void CPrintDialog::NXSetResolution(int dotsPerInch)
{
    m_nx->dpi = std::clamp(dotsPerInch, 36, 1200);
}

HDC CPrintDialog::CreatePrinterDC()
{
    if (m_pd.hDC) {
        ::DeleteDC(m_pd.hDC);
        m_pd.hDC = nullptr;
    }
    DEVMODE dm;
    defaultDevMode(dm);
    if (const DEVMODE* cur = GetDevMode()) {
        dm = *cur;
        GlobalUnlock(m_pd.hDevMode);
    }
    m_pd.hDC = makePrinterDC(*m_nx, dm);
    return m_pd.hDC;
}

int CPrintDialog::DoModal()
{
    int r;
    if (g_printHook) {
        r = g_printHook(this);
    } else {
        NXEnsureApplication();
        QPrinter printer(QPrinter::HighResolution);
        DEVMODE dm;
        defaultDevMode(dm);
        if (const DEVMODE* cur = GetDevMode()) {
            dm = *cur;
            GlobalUnlock(m_pd.hDevMode);
        }
        configure(printer, *m_nx, dm);
        QPrintDialog dialog(&printer);
        dialog.setMinMax(m_pd.nMinPage, std::max(m_pd.nMinPage, m_pd.nMaxPage));
        QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile |
                                                            QAbstractPrintDialog::PrintShowPageSize;
        if (!(m_pd.Flags & PD_NOPAGENUMS))
            options |= QAbstractPrintDialog::PrintPageRange;
        if (!(m_pd.Flags & PD_NOSELECTION))
            options |= QAbstractPrintDialog::PrintSelection;
        dialog.setOptions(options);
        r = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
        if (r == IDOK) {
            m_nx->outputFile = printer.outputFormat() == QPrinter::PdfFormat
                                   ? std::string(printer.outputFileName().toLocal8Bit().constData())
                                   : std::string();
            m_nx->printerName = printer.printerName().toLocal8Bit().constData();
            m_pd.Flags &= ~(DWORD)(PD_PAGENUMS | PD_SELECTION);
            if (printer.printRange() == QPrinter::PageRange) {
                m_pd.Flags |= PD_PAGENUMS;
                m_pd.nFromPage = (WORD)printer.fromPage();
                m_pd.nToPage = (WORD)printer.toPage();
            } else if (printer.printRange() == QPrinter::Selection) {
                m_pd.Flags |= PD_SELECTION;
            }
            if (DEVMODE* out = GetDevMode()) {
                out->dmOrientation = printer.pageLayout().orientation() == QPageLayout::Landscape
                                         ? DMORIENT_LANDSCAPE
                                         : DMORIENT_PORTRAIT;
                const QPageSize::PageSizeId id = printer.pageLayout().pageSize().id();
                if (id == QPageSize::Letter || id == QPageSize::A4) {
                    out->dmPaperSize = id == QPageSize::Letter ? DMPAPER_LETTER : DMPAPER_A4;
                    out->dmFields |= DM_PAPERSIZE;
                }
                out->dmCopies = (short)std::clamp(printer.copyCount(), 1, 999);
                GlobalUnlock(m_pd.hDevMode);
            }
        }
    }
    if (r != IDOK)
        return IDCANCEL;
    if (m_bPrintSetupOnly)
        return IDOK;
    return CreatePrinterDC() ? IDOK : IDCANCEL;
}

// ============================================================================
// Print info and the view's print run
// ============================================================================
CPrintInfo::CPrintInfo()
    : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION))
{
}

CPrintInfo::~CPrintInfo()
{
    if (m_pPD->m_pd.hDC)
        ::DeleteDC(m_pPD->m_pd.hDC);
    delete m_pPD;
}

UINT CPrintInfo::GetFromPage() const
{
    return m_pPD->PrintRange() ? m_pPD->m_pd.nFromPage : GetMinPage();
}

UINT CPrintInfo::GetToPage() const
{
    return m_pPD->PrintRange() ? m_pPD->m_pd.nToPage : GetMaxPage();
}

void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo)
{
    if (pInfo && pInfo->GetMaxPage() == 0xFFFF && pInfo->m_nCurPage != 1)
        pInfo->m_bContinuePrinting = FALSE;
}

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo)
{
    return DoPreparePrinting(pInfo);
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrint(CDC* pDC, CPrintInfo*)
{
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    if (!pInfo)
        return FALSE;
    CPrintDialog* pd = pInfo->m_pPD;
    if (pInfo->m_bPreview)
        return TRUE;   // the preview makes its own printer DC
    if (pInfo->m_bDirect)
        return pd->CreatePrinterDC() != nullptr;
    pd->m_pd.hwndOwner = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    return pd->DoModal() == IDOK && pd->m_pd.hDC != nullptr;
}

BOOL CView::NXPrintPages(CDC* pDC, CPrintInfo* pInfo)
{
    OnBeginPrinting(pDC, pInfo);
    bool failed = false;
    const UINT last = pInfo->GetToPage();
    for (UINT page = pInfo->GetFromPage(); page <= last && pInfo->m_bContinuePrinting; ++page) {
        pInfo->m_nCurPage = page;
        OnPrepareDC(pDC, pInfo);
        if (!pInfo->m_bContinuePrinting)
            break;
        if (pDC->StartPage() == SP_ERROR) {
            failed = true;
            break;
        }
        CRect r(0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
        pDC->DPtoLP(&r);
        pInfo->m_rectDraw = r;
        OnPrint(pDC, pInfo);
        if (pDC->EndPage() == SP_ERROR) {
            failed = true;
            break;
        }
        if (page == 0xFFFF)
            break;
    }
    OnEndPrinting(pDC, pInfo);
    return failed ? FALSE : TRUE;
}

namespace {
// The document name of a view's print run.
void printTitle(const CView* view, char (&title)[256])
{
    title[0] = 0;
    if (view->GetDocument() == nullptr && view->m_hWnd)
        ::GetWindowText(view->m_hWnd, title, (int)sizeof title);
    if (!title[0])
        std::strcpy(title, "Nimbolux");
}
} // namespace

namespace {
// After a print into a file that could not be written: says so (the file there, if any,
// was left as it was).
void tellFileNotWritten(HDC hdc)
{
    const NXPrintJob* j = jobOf(hdc);
    if (!j || !j->fileError)
        return;
    const std::string path = j->printer->outputFileName().toLocal8Bit().constData();
    const std::string why = j->fileError == ECANCELED ? "the printout was not completed" : std::strerror(j->fileError);
    const std::string text = "The printout could not be written to " + path + ":\n" + why +
                             ".\n\nA file of that name was left as it was.";
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
}
} // namespace

void CView::OnFilePrint()
{
    CPrintInfo info;
    if (!OnPreparePrinting(&info) || !info.m_pPD->m_pd.hDC)
        return;
    CDC dc;
    dc.Attach(info.m_pPD->m_pd.hDC);
    dc.m_bPrinting = TRUE;
    char title[256];
    printTitle(this, title);
    DOCINFO di{sizeof(DOCINFO), title, nullptr, nullptr, 0};
    if (dc.StartDoc(&di) == SP_ERROR) {
        dc.Detach();
        return;
    }
    if (NXPrintPages(&dc, &info)) {
        if (dc.EndDoc() == SP_ERROR)
            tellFileNotWritten(dc.m_hDC);
    } else {
        dc.AbortDoc();
        tellFileNotWritten(dc.m_hDC);
    }
    dc.Detach();   // the print info deletes the printer DC
}

// ============================================================================
// Print preview
// ============================================================================
struct NXPrintPreview {
    QPrintPreviewDialog* dialog = nullptr;
    HWND frame = nullptr;
    bool shown = false;
};

namespace {
NXPrintPreviewHook g_previewHook = nullptr;
NXPrintPreview* g_preview = nullptr;

NXPrintPreview* previewOf(const CWnd* frame)
{
    return (g_preview && frame && frame->m_hWnd && g_preview->frame == frame->m_hWnd && g_preview->shown) ? g_preview
                                                                                                     : nullptr;
}

QPrintPreviewWidget* previewWidget(NXPrintPreview* preview)
{
    return preview && preview->dialog ? preview->dialog->findChild<QPrintPreviewWidget*>() : nullptr;
}
} // namespace

NXPrintPreviewHook NXSetPrintPreviewHook(NXPrintPreviewHook hook)
{
    NXPrintPreviewHook old = g_previewHook;
    g_previewHook = hook;
    return old;
}

BOOL NXInPrintPreview(const CWnd* frame)
{
    return previewOf(frame) ? TRUE : FALSE;
}

BOOL NXEndPrintPreview(const CWnd* frame)
{
    NXPrintPreview* preview = previewOf(frame);
    if (!preview)
        return FALSE;
    preview->shown = false;
    preview->dialog->reject();
    return TRUE;
}

int NXPrintPreviewPageCount(NXPrintPreview* preview)
{
    QPrintPreviewWidget* w = previewWidget(preview);
    return w ? w->pageCount() : 0;
}

BOOL NXRenderPrintPreviewPage(NXPrintPreview* preview, int page, std::vector<DWORD>& pixels, int& width, int& height)
{
    QPrintPreviewWidget* w = previewWidget(preview);
    width = height = 0;
    pixels.clear();
    if (!w || page < 0 || page >= w->pageCount())
        return FALSE;
    w->setViewMode(QPrintPreviewWidget::SinglePageView);
    w->setCurrentPage(page + 1);
    w->fitInView();
    QCoreApplication::processEvents();
    const QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The paper is the white area in the middle of the preview's background.
    int left = shot.width(), top = shot.height(), right = -1, bottom = -1;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0xFFFFFF) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < left || bottom < top)
        return FALSE;
    width = right - left + 1;
    height = bottom - top + 1;
    pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(top + y));
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = DWORD(row[left + x] & 0xFFFFFF);
    }
    return TRUE;
}

void CView::OnFilePrintPreview()
{
    if (g_preview)
        return;
    CPrintInfo info;
    info.m_bPreview = TRUE;
    if (!OnPreparePrinting(&info))
        return;
    NXEnsureApplication();
    CPrintDialog* pd = info.m_pPD;
    DEVMODE dm;
    defaultDevMode(dm);
    if (const DEVMODE* cur = pd->GetDevMode()) {
        dm = *cur;
        GlobalUnlock(pd->m_pd.hDevMode);
    }
    QPrinter printer(QPrinter::HighResolution);
    configure(printer, *pd->NXSettings(), dm);
    if (!printer.isValid() || printer.outputFormat() == QPrinter::PdfFormat) {
        // No printer: the preview shows the pages as a PDF file would have them.
        printer.setOutputFormat(QPrinter::PdfFormat);
        applyDevMode(printer, dm, true);
    }
    HWND frameHwnd = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    NXWindowHandle* owner = NXWin(frameHwnd);
    QPrintPreviewDialog dialog(&printer, owner ? owner->widget : nullptr);
    dialog.setWindowTitle(QStringLiteral("Print Preview"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [this, &info](QPrinter* target) {
        // The preview's paper and the print setup's orientation go together.
        if (DEVMODE* d = info.m_pPD->GetDevMode()) {
            d->dmOrientation = target->pageLayout().orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE
                                                                                            : DMORIENT_PORTRAIT;
            GlobalUnlock(info.m_pPD->m_pd.hDevMode);
        }
        info.m_bContinuePrinting = TRUE;
        CDC dc;
        dc.Attach(makePrinterDCOver(target));
        dc.m_bPrinting = TRUE;
        char title[256];
        printTitle(this, title);
        DOCINFO di{sizeof(DOCINFO), title, nullptr, nullptr, 0};
        if (dc.StartDoc(&di) != SP_ERROR) {
            if (NXPrintPages(&dc, &info))
                dc.EndDoc();
            else
                dc.AbortDoc();
        }
        ::DeleteDC(dc.Detach());
    });
    NXPrintPreview preview;
    preview.dialog = &dialog;
    preview.frame = frameHwnd;
    preview.shown = true;
    g_preview = &preview;
    if (g_previewHook) {
        dialog.resize(800, 1000);
        dialog.show();
        QCoreApplication::processEvents();
        g_previewHook(&preview);
        if (preview.shown)
            dialog.reject();
    } else {
        dialog.exec();
    }
    preview.shown = false;
    g_preview = nullptr;
}
