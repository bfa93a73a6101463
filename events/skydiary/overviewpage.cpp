/*
 * Lays out the page from placeholder controls in its dialog template, whose rectangles give the
 * positions of the diagram, the zoom button and the table. ComputePlanetTable fills m_rows, and
 * DrawTable turns those rows into text at each paint, so the month has to be computed before the
 * table shows its values. The same DrawTable serves screen and printer, told apart by its body
 * argument. The zoom button's check state is shared: OnZoom passes it to the diagram, and
 * DrawScaleMarks reads it to choose the spacing of the marks.
 */
#include "filters/picturewnd.h"
#include "events/skydiary/skydiary.h"
#include "platform/doc_print.h"
#include "res/resids.h"

// The overview page: the night diagram of the month and, below it, the table of the Sun
// and the planets for the 15th.

namespace {

// The three place ids belong to controls that are only measured. IDC_ZOOM is the button created at
// run time, and must match the ON_COMMAND entry for OnZoom to be called.
constexpr int IDC_TABLE_PLACE = 1541;
constexpr int IDC_DIAGRAM_PLACE = 1540;
constexpr int IDC_ZOOM_PLACE = 1002;
constexpr int IDC_ZOOM = 11000;
// Row k of the labels, of kBands and of m_rows belong together, so their order must agree. The
// drawing code divides the height by a literal 6 and the width by a literal 8, which have to
// follow kOverviewRows and kOverviewColumns.
const unsigned kRowLabels[kOverviewRows] = {IDS_OVERVIEW_SUN,  IDS_OVERVIEW_MERCURY, IDS_OVERVIEW_VENUS,
                                            IDS_OVERVIEW_MARS, IDS_OVERVIEW_JUPITER, IDS_OVERVIEW_SATURN};
const unsigned kColumnHeads[kOverviewColumns] = {IDS_RA,
                                                 IDS_DEC,
                                                 IDS_OVERVIEW_CONSTELLATION,
                                                 IDS_OVERVIEW_ELONGATION,
                                                 IDS_OVERVIEW_DISTANCE,
                                                 IDS_OVERVIEW_MAGNITUDE,
                                                 IDS_OVERVIEW_DIAMETER,
                                                 IDS_EPH_PHASE};
const COLORREF kBands[kOverviewRows] = {PALETTERGB(252, 244, 219), PALETTERGB(247, 237, 222), PALETTERGB(253, 249, 239),
                                        PALETTERGB(254, 222, 231), PALETTERGB(246, 226, 225), PALETTERGB(244, 244, 218)};

// Climbs the whole parent chain, because a property page sits inside a sheet and the dialog need
// not be its direct parent. Returns null outside a diary, which callers must check.
CSkyDiaryDialog* DiaryOf(CWnd* page)
{
    for (CWnd* w = page->GetParent(); w; w = w->GetParent())
        if (auto* diary = dynamic_cast<CSkyDiaryDialog*>(w))
            return diary;
    return nullptr;
}

// Leaves the current position at the second point; DrawTable relies on this to continue a frame
// with LineTo.
void Line(CDC* dc, int x0, int y0, int x1, int y1)
{
    dc->MoveTo(x0, y0);
    dc->LineTo(x1, y1);
}

}  // namespace

BEGIN_MESSAGE_MAP(CSkyDiaryOverviewPage, CPropertyPage)
    ON_WM_SHOWWINDOW()
    ON_WM_PAINT()
    ON_COMMAND(IDC_ZOOM, OnZoom)
END_MESSAGE_MAP()

CSkyDiaryOverviewPage::CSkyDiaryOverviewPage() : CPropertyPage(IDD_DIARY_OVERVIEW_PAGE)
{
    m_pFontSmall = NewPointFont(80, "MS Sans Serif");
    // The page owns this bitmap until its destructor. Only the name is set here; the pixels are
    // loaded in OnInitDialog.
    m_pZoomBitmap = new DibFile;
    m_pZoomBitmap->SetName("Media:SkyDiary:Zoom.bmp");
}

CSkyDiaryOverviewPage::~CSkyDiaryOverviewPage()
{
    DeleteFonts({m_pFontSmall});
    delete m_pZoomBitmap;
}

BOOL CSkyDiaryOverviewPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (CWnd* place = GetDlgItem(1540)) {
        CRect r;
        place->GetWindowRect(&r);
        // GetWindowRect gives screen coordinates, while a child window is placed in its parent's
        // client coordinates.
        ScreenToClient(&r);
        m_diagram.CreateIn(this, r);
    }
    if (CWnd* place = GetDlgItem(IDC_ZOOM_PLACE)) {
        CRect r;
        place->GetWindowRect(&r);
        ScreenToClient(&r);
        m_pZoomBitmap->Load();
        m_pZoomButton = new CPictureWnd;
        // Created without WS_VISIBLE, so the button appears only at ShowWindow, once its picture
        // and mode are set.
        if (m_pZoomButton->CreateStyled(IDC_ZOOM, this, r.left, r.top, r.Width(), r.Height(), WS_CHILD)) {
            BmpInfoHeader h{};
            // A DIB stored top-down has a negative height, hence the abs. If the header cannot be
            // read, the button is still shown, without a picture set here.
            if (GetBmpHeader(m_pZoomBitmap->GetPacked(), h))
                m_pZoomButton->SetPicture(m_pZoomBitmap, 0, 0, h.width, std::abs(h.height));
            m_pZoomButton->SetKeyColors(255, 1, CPictureWnd::kButtonText);
            m_pZoomButton->SetToggleMode(true);
            m_pZoomButton->ShowWindow(SW_SHOW);
        } else {
            // A null pointer makes OnZoom and DrawScaleMarks take the unzoomed case.
            delete m_pZoomButton;
            m_pZoomButton = nullptr;
        }
    }
    return TRUE;
}

void CSkyDiaryOverviewPage::OnZoom()
{
    m_diagram.SetZoom(m_pZoomButton && m_pZoomButton->GetCheck() ? 2 : 1);
    m_diagram.Redraw();
}

// Draws the marks just outside the diagram's placeholder, above its top edge and left of its left
// edge, in page coordinates.
void CSkyDiaryOverviewPage::DrawScaleMarks(CDC* dc)
{
    CWnd* place = GetDlgItem(IDC_DIAGRAM_PLACE);
    if (!place)
        return;
    CRect D;
    place->GetWindowRect(&D);
    ScreenToClient(&D);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* oldPen = dc->SelectObject(&red);
    if (m_pZoomButton && m_pZoomButton->GetCheck()) {
        const int bw = m_diagram.GetBitmapRect().Width(), bh = m_diagram.GetBitmapRect().Height();
        const int vx = m_diagram.GetViewRect().left, vy = m_diagram.GetViewRect().top;
        for (int d = 0; d <= 49; ++d) {
            // Marks are spaced over the whole zoomed bitmap, then shifted by the scroll position.
            // With bw = 961, d = 12 and vx = 100, the mark falls at 240 - 100 = 140 pixels from
            // D.left. Those outside the visible part are skipped.
            const int x = D.left + (bw - 1) * d / 48 - vx;
            if (x >= D.left && x < D.right)
                Line(dc, x, D.top - (d % 2 ? 3 : 5), x, D.top);
        }
        for (int k = 0; k <= 21; ++k) {
            const int y = D.top + (bh - 1) * k / 20 - vy;
            if (y >= D.top && y < D.bottom)
                Line(dc, D.left - (k % 2 ? 3 : 5), y, D.left, y);
        }
    } else {
        for (int b = 0; b <= 24; ++b) {
            const int x = (D.Width() - 1) * b / 24 + D.left;
            Line(dc, x, D.top - (b % 2 ? 3 : 5), x, D.top);
        }
        for (int a = 0; a <= 10; ++a) {
            const int y = (D.Height() - 1) * a / 10 + D.top;
            // Here the odd marks are the long ones, so the end marks 0 and 10 are short.
            Line(dc, D.left - (a % 2 ? 5 : 3), y, D.left, y);
        }
    }
    // The red pen is destroyed on return, and GDI must not lose a pen that is still selected.
    dc->SelectObject(oldPen);
}

void CSkyDiaryOverviewPage::ComputePlanetTable(int32_t monthStartJd, double monthStartFraction)
{
    m_monthStartJd = monthStartJd;
    m_monthStartFraction = monthStartFraction;
    CSkyDiaryDialog* diary = DiaryOf(this);
    // Without a diary above the page, the table is computed with a default context.
    const DiaryDetailContext c = diary ? diary->DetailContext() : DiaryDetailContext{};
    ComputeOverviewTable(monthStartJd, monthStartFraction, c.constellationAt, c.constellationName, m_rows);
}

void CSkyDiaryOverviewPage::OnPaint()
{
    CPaintDC dc(this);
    DrawTable(&dc, nullptr);
}

// R covers the grid alone: headings go above it and row labels to its left. A null body means the
// screen; otherwise body is the print area that the dialog's client width is scaled to.
void CSkyDiaryOverviewPage::DrawTable(CDC* dc, const SIZE* body)
{
    CRect R(0, 0, 0, 0);
    if (CWnd* place = GetDlgItem(IDC_TABLE_PLACE)) {
        place->GetWindowRect(&R);
        ScreenToClient(&R);
    }
    CFont printFont;
    CFont* oldFont = nullptr;
    const bool printing = body != nullptr;
    int labelLeft = 5;
    if (printing) {
        CRect client(0, 0, 0, 0);
        if (CSkyDiaryDialog* diary = DiaryOf(this))
            diary->GetClientRect(&client);
        // One factor serves both directions, keeping the proportions: a client width of 800
        // printed on 3200 gives f = 4, so R.left = 10 becomes 40.
        const float f = client.Width() > 0 ? float(body->cx) / float(client.Width()) : 1.0f;
        R = CRect(int(R.left * f), int(R.top * f), int(R.right * f), int(R.bottom * f));
        R.OffsetRect(0, R.Height() / 2);
        // CreatePointFont takes tenths of a point, so f = 4 gives 320, a 32-point font.
        printFont.CreatePointFont(int(f * 80), "MS Sans Serif");
        oldFont = dc->SelectObject(&printFont);
        dc->SetTextColor(RGB(0, 0, 0));
        labelLeft = int(5 * f);
    } else
        oldFont = dc->SelectObject(m_pFontSmall);
    const int W = R.Width(), H = R.Height();
    // R stays empty when the placeholder is missing. The font must be put back first, since
    // printFont is destroyed on return.
    if (W <= 0 || H <= 0) {
        dc->SelectObject(oldFont);
        return;
    }

    CPen grey(PS_SOLID, 1, RGB(119, 119, 119));
    CPen* oldPen = dc->SelectObject(&grey);
    CBrush* oldBrush = nullptr;
    for (int k = 0; k < kOverviewRows; ++k) {
        CBrush band(kBands[k]);
        CBrush* previous = dc->SelectObject(&band);
        if (!oldBrush)
            oldBrush = previous;
        // Multiplying before dividing keeps rounding from adding up: H = 100 puts the edges at 0,
        // 16, 33, 50, 66, 83 and 100, and neighbouring bands share an edge.
        dc->Rectangle(R.left, R.top + H * k / 6, R.right, R.top + H * (k + 1) / 6);
        // The band brush dies at the end of each pass, so it has to be deselected here.
        dc->SelectObject(previous);
    }
    for (int j = 1; j <= 7; ++j) {
        // Two grey lines, one pixel either side of the column boundary, leave a strip of band
        // colour between them.
        Line(dc, R.left + W * j / 8 - 1, R.top, R.left + W * j / 8 - 1, R.bottom);
        Line(dc, R.left + W * j / 8 + 1, R.top, R.left + W * j / 8 + 1, R.bottom);
    }
    CPen light(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)), shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)),
        black(PS_SOLID, 1, RGB(0, 0, 0));
    dc->SelectObject(&light);
    // Highlight at the bottom and right with shadow at the left and top gives a sunken edge two
    // pixels wide; the black frame then goes inside it.
    Line(dc, R.left, R.bottom, R.right, R.bottom);
    dc->LineTo(R.right, R.top);
    Line(dc, R.left + 1, R.bottom - 1, R.right - 1, R.bottom - 1);
    dc->LineTo(R.right - 1, R.top + 1);
    dc->SelectObject(&shadow);
    Line(dc, R.left, R.bottom, R.left, R.top);
    dc->LineTo(R.right, R.top);
    Line(dc, R.left + 1, R.bottom - 1, R.left + 1, R.top + 1);
    dc->LineTo(R.right - 1, R.top + 1);
    dc->SelectObject(&black);
    Line(dc, R.left + 2, R.bottom - 2, R.right - 2, R.bottom - 2);
    dc->LineTo(R.right - 2, R.top + 2);
    dc->LineTo(R.left + 2, R.top + 2);
    dc->LineTo(R.left + 2, R.bottom - 2);

    for (int i = 0; i < kOverviewColumns; ++i) {
        // With W = 400, column 2 runs from R.left + 101 to R.left + 149.
        const int left = R.left + W * i / 8 + 1, right = R.left + W * (i + 1) / 8 - 1;
        Line(dc, left, R.top - 2, left, R.top - H / 6);
        dc->LineTo(right, R.top - H / 6);
        dc->LineTo(right, R.top - 1);
        CRect head(left, R.top - H / 6, right, R.top - 2);
        const std::string text = DiaryString(kColumnHeads[i]);
        dc->DrawText(text.c_str(), int(text.size()), &head, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    for (int k = 0; k < kOverviewRows; ++k) {
        CRect label(labelLeft, R.top + H * k / 6, R.left, R.top + H * (k + 1) / 6);
        const std::string text = DiaryString(kRowLabels[k]);
        dc->DrawText(text.c_str(), int(text.size()), &label, DT_VCENTER | DT_SINGLELINE);
    }
    // Transparent mode lets the band colours show behind the cell text.
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    for (int k = 0; k < kOverviewRows; ++k)
        for (int i = 0; i < kOverviewColumns; ++i) {
            const int from = R.left + W * i / 8 + 1, to = i < 2 ? R.left + W * (i + 1) / 8 - 1 : R.left + W * (i + 1) / 8 + 1;
            CRect cell(from, R.top + H * k / 6, to, R.top + H * (k + 1) / 6);
            const std::string text = OverviewCell(m_rows[k], i);
            dc->DrawText(text.c_str(), int(text.size()), &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldPen);
    if (oldBrush)
        dc->SelectObject(oldBrush);
    dc->SelectObject(oldFont);
    // The marks are placed from unscaled window positions, so they would not fit the printed
    // table.
    if (!printing)
        DrawScaleMarks(dc);
}

// Called for hiding as well as showing; only showing touches the button, and a page outside a
// diary leaves it alone.
void CSkyDiaryOverviewPage::OnShowWindow(BOOL show, UINT status)
{
    CPropertyPage::OnShowWindow(show, status);
    if (!show)
        return;
    // The overview has no event to apply.
    if (CSkyDiaryDialog* diary = DiaryOf(this))
        if (CWnd* apply = diary->GetDlgItem(3))
            apply->EnableWindow(FALSE);
}
