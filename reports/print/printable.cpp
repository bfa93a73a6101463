#include "reports/print/printable.h"
#include "document/framelink.h"
#include "platform/doc_document.h"
#include "document/mediapaths.h"
#include "platform/doc_print.h"
#include "res/resids.h"
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct HeaderRect {
    int x, y, w, h;
};
// Where header item i stands: portrait, landscape.
constexpr HeaderRect kPortrait[5] = {
    {31, 31, 470, 360}, {500, 120, 658, 360}, {1158, 120, 658, 360}, {1816, 120, 658, 360}, {2474, 120, 658, 360}};
constexpr HeaderRect kLandscape[5] = {
    {31, 31, 470, 360}, {31, 414, 571, 360}, {602, 414, 571, 360}, {31, 777, 571, 360}, {602, 777, 571, 360}};

// id, caption height, frame inset, text height, colour, format flags.
constexpr PrintItemDescriptor kHeaderItems[5] = {
    {100, 0, 1, 40, 0, 1}, {101, 70, 0, 40, 0, 0}, {102, 70, 0, 40, 0, 0}, {103, 70, 0, 40, 0, 0}, {104, 70, 0, 40, 0, 0}};

constexpr int kMaxHeaderItems = 5;

std::string LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return std::string((LPCSTR)s);
}

std::string PageTextFor(UINT page, UINT last)
{
    return LoadText(IDS_PAGE) + "  " + std::to_string(page) + "/" + std::to_string(last);
}

// The print dialog's DEVMODE orientation, or 0 when there is none.
int ChosenOrientation(CPrintInfo* info)
{
    if (!info || !info->m_pPD)
        return 0;
    const DEVMODE* dm = info->m_pPD->GetDevMode();
    return dm ? dm->dmOrientation : 0;
}

}  // namespace

// ---- CPrintableDialog -----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPrintableDialog, CPalDialog)
BEGIN_MESSAGE_MAP(CPrintableDialog, CPalDialog)
    ON_BN_CLICKED(CPrintableDialog::kPrintButton, OnPrintButton)
END_MESSAGE_MAP()

CPrintableDialog::CPrintableDialog() = default;
CPrintableDialog::CPrintableDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd) : CPalDialog(lpszTemplateName, pParentWnd) {}
CPrintableDialog::CPrintableDialog(UINT nIDTemplate, CWnd* pParentWnd) : CPalDialog(nIDTemplate, pParentWnd) {}
CPrintableDialog::~CPrintableDialog() = default;

BOOL CPrintableDialog::OnInitDialog()
{
    CPalDialog::OnInitDialog();
    m_pPrintView = static_cast<CPrintView*>(RUNTIME_CLASS(CPrintView)->CreateObject());
    m_pPrintView->CreateHidden(this);
    return TRUE;
}

int CPrintableDialog::GetPageCount(int*)
{
    return 1;
}

void CPrintableDialog::OnPrintButton()
{
    if (m_pPrintView)
        m_pPrintView->OnFilePrint();
    // Whatever the print dialog answered, the dialog is drawn afresh.
    Invalidate(TRUE);
}

// ---- CPrintView -----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CPrintView, CObject)
BEGIN_MESSAGE_MAP(CPrintView, CView)
    ON_MESSAGE(WM_MOUSEACTIVATE, OnMouseActivateMessage)
END_MESSAGE_MAP()

CPrintView::CPrintView()
{
    m_pageText = PageTextFor(1, 1);
    m_items.push_back(std::make_unique<PrintBitmapItem>(kHeaderItems[0], ResolveMediaPath("MEDIA:PRINT:PRNICON.BMP")));
}

CPrintView::~CPrintView() = default;

int CPrintView::CreateHidden(CWnd* parent)
{
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CPrintView);
    Create(nullptr, "", WS_CHILD, CRect(0, 0, 1, 1), parent, (UINT)-1, &context);
    return 1;
}

LRESULT CPrintView::OnMouseActivateMessage(WPARAM, LPARAM)
{
    return 1;   // MA_ACTIVATE
}

int CPrintView::AddInfoBox(const char* title, const char* text)
{
    if ((int)m_items.size() >= kMaxHeaderItems)
        return 0;
    auto box = std::make_unique<PrintTextBox>(kHeaderItems[m_items.size()], title ? title : "", text ? text : "", 0);
    box->SetRamps(PrintPanel::kGreyRamp, 16, PrintPanel::kRedRamp, 5);
    m_items.push_back(std::move(box));
    return 1;
}

int CPrintView::SetInfoBoxText(const char* title, const char* text)
{
    const std::string wanted = title ? title : "";
    for (size_t i = 1; i < m_items.size(); ++i) {
        if (m_items[i]->Caption() != wanted)
            continue;
        static_cast<PrintTextBox*>(m_items[i].get())->SetText(text ? text : "");
        return 1;
    }
    return 0;
}

void CPrintView::SetPageTitle(const char* text)
{
    m_pageTitle = text ? text : "";
}

CPrintableDialog* CPrintView::Dialog() const
{
    return dynamic_cast<CPrintableDialog*>(GetParent());
}

BOOL CPrintView::OnPreparePrinting(CPrintInfo* pInfo)
{
    return DoPreparePrinting(pInfo);
}

void CPrintView::OnBeginPrinting(CDC*, CPrintInfo* pInfo)
{
    if (ChosenOrientation(pInfo) == DMORIENT_LANDSCAPE) {
        m_orientation = 2;
        m_bodyWidth = (kPageHeight - (31 + 470)) / 2;
        m_bodyHeight = kPageWidth;
    } else {
        m_orientation = 1;
        m_bodyWidth = kPageWidth;
        m_bodyHeight = kPageHeight - (31 + 360);
    }
    int body[2] = {m_bodyWidth, m_bodyHeight};
    CPrintableDialog* dialog = Dialog();
    const int pages = dialog ? dialog->GetPageCount(body) : 1;
    pInfo->SetMaxPage((UINT)(pages < 1 ? 1 : pages));
    pInfo->m_nCurPage = 1;
}

void CPrintView::OnEndPrinting(CDC*, CPrintInfo*) {}

void CPrintView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    CView::OnPrepareDC(pDC, pInfo);
    if (!pInfo)
        return;
    // The sheet is always portrait: the body's layout, not the paper, turns.
    if (const DEVMODE* dm = pInfo->m_pPD ? pInfo->m_pPD->GetDevMode() : nullptr) {
        std::vector<uint8_t> copy(sizeof(DEVMODE) + dm->dmDriverExtra);
        std::memcpy(copy.data(), dm, copy.size());
        reinterpret_cast<DEVMODE*>(copy.data())->dmOrientation = DMORIENT_PORTRAIT;
        pDC->ResetDC(reinterpret_cast<DEVMODE*>(copy.data()));
    }
    const int h = pDC->GetDeviceCaps(HORZRES);
    const int v = pDC->GetDeviceCaps(VERTRES);
    if (h <= 0 || v <= 0)
        return;
    pDC->SetMapMode(MM_ANISOTROPIC);
    if ((double)v / kPageHeight >= (double)h / kPageWidth)
        pDC->SetWindowExt(kPageWidth, (int)(kPageWidth * (double)v / h + 0.5));
    else
        pDC->SetWindowExt((int)(kPageHeight * (double)h / v + 0.5), kPageHeight);
    pDC->SetViewportExt(h, v);
}

void CPrintView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    CPalette* oldPalette = nullptr;
    auto* frame = MainFrameLink();
    if (frame && frame->GetPalette()) {
        oldPalette = pDC->SelectPalette(frame->GetPalette(), FALSE);
        pDC->RealizePalette();
    }
    m_pageText = PageTextFor(pInfo->m_nCurPage, pInfo->GetMaxPage());
    OnDraw(pDC);

    CPoint origin = m_orientation == 2 ? CPoint(pInfo->m_nCurPage % 2 ? 501 : 2949, 0) : CPoint(31 + 50, 31 + 360 + 28);
    const CPoint previous = pDC->SetWindowOrg(-origin.x, -origin.y);
    int body[2] = {m_bodyWidth, m_bodyHeight};
    if (CPrintableDialog* dialog = Dialog())
        dialog->PrintPage(pDC, pInfo, body);
    pDC->SetWindowOrg(previous.x, previous.y);
    if (oldPalette)
        pDC->SelectPalette(oldPalette, FALSE);
}

void CPrintView::OnDraw(CDC* pDC)
{
    // Outer frame.
    {
        CPen pen(PS_INSIDEFRAME, 4, RGB(0, 0, 0));
        CPen* oldPen = pDC->SelectObject(&pen);
        CGdiObject* oldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
        pDC->Rectangle(4, 4, 3980, 419);
        pDC->SelectObject(oldBrush);
        pDC->SelectObject(oldPen);
    }
    // Header band and its shadow strips.
    DrawFilledRect(pDC, PS_INSIDEFRAME, PALETTERGB(0xCB, 0xCB, 0xCB), 501, 31, 3952, 391);
    const COLORREF shadow = PALETTERGB(0x77, 0x77, 0x77);
    DrawFilledRect(pDC, PS_INSIDEFRAME, shadow, 25, 25, 31, 397);
    DrawFilledRect(pDC, PS_INSIDEFRAME, shadow, 31, 25, 3952, 31);
    DrawFilledRect(pDC, PS_INSIDEFRAME, shadow, 13, 409, 3976, 415);
    DrawFilledRect(pDC, PS_INSIDEFRAME, shadow, 3970, 14, 3976, 415);
    DrawFilledRect(pDC, PS_INSIDEFRAME, shadow, 3552, 25, 3558, 125);
    // Grey frame.
    {
        CPen pen(PS_INSIDEFRAME, 12, PALETTERGB(0xCC, 0xCC, 0xCC));
        CPen* oldPen = pDC->SelectObject(&pen);
        CGdiObject* oldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
        pDC->Rectangle(14, 14, 3970, 409);
        pDC->SelectObject(oldBrush);
        pDC->SelectObject(oldPen);
    }
    {
        CPen pen(PS_INSIDEFRAME, 6, PALETTERGB(0xFF, 0xFF, 0xFF));
        CPen* oldPen = pDC->SelectObject(&pen);
        pDC->MoveTo(3552, 125);
        pDC->LineTo(3952, 125);
        pDC->SelectObject(oldPen);
    }
    CFont* oldFont = nullptr;
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = pDC->SetTextColor(RGB(0, 0, 0));
    // Page number box.
    {
        CFont font;
        font.CreateFont(60, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
        oldFont = pDC->SelectObject(&font);
        CRect r(3552, 25, 3952, 125);
        pDC->DrawText(m_pageText.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        pDC->SelectObject(oldFont);
    }
    // Title.
    if (!m_pageTitle.empty()) {
        CFont font;
        font.CreateFont(80, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
        oldFont = pDC->SelectObject(&font);
        CRect r(561, 31, 3980, 120);
        pDC->DrawText(m_pageTitle.c_str(), -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        pDC->SelectObject(oldFont);
    }
    // Header items: the picture block and the info boxes.
    const HeaderRect* table = m_orientation == 2 ? kLandscape : kPortrait;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const HeaderRect& r = table[i];
        m_items[i]->SetOrientation(m_orientation);
        m_items[i]->SetRect(r.x, r.y, r.w, r.h);
    }
    for (auto& item : m_items)
        item->Draw(pDC, 1.0);
    // The red strip runs on from under the last box's caption to the band's end.
    const size_t last = m_items.size() - 1;
    const int left = last == 0 ? 501 : kPortrait[last].x + kPortrait[last].w;
    RECT strip{left, 176, 3952, 178};
    DrawColourSegments(pDC, &strip, PrintPanel::kRedRamp, 5);
    // Notice line. The body below is written from its left edge: the text alignment goes
    // back to what it was.
    {
        const UINT oldAlign = pDC->GetTextAlign();
        CFont font;
        SelectArialText(pDC, font, 40, FW_NORMAL, TA_RIGHT | TA_BOTTOM);
        const std::string notice = LoadText(IDS_PRINTED_WITH);
        pDC->TextOut(3952, 391, notice.c_str(), (int)notice.size());
        pDC->SelectStockObject(SYSTEM_FONT);
        pDC->SetTextAlign(oldAlign);
    }
    pDC->SetTextColor(oldColour);
    pDC->SetBkMode(oldMode);
}
