#include "objinfo/stars/starpages.h"
#include "document/mediapaths.h"
#include "document/nx3doc.h"
#include "ephemeris/kosmil32.h"
#include "framework/skyutil.h"
#include "objinfo/framepaint.h"
#include "objinfo/infofiles.h"
#include "objinfo/objectinfo.h"
#include "panels/controls.h"
#include "res/resids.h"
#include <cmath>
#include <cstdio>

namespace {

constexpr UINT kDistanceMenu = IDR_SPACE_VIEW_DISTANCE;
constexpr UINT ID_DISTANCE_10 = 32861;

CRect ChildRect(CWnd* parent, int id)
{
    CRect r;
    if (CWnd* c = parent->GetDlgItem(id)) {
        c->GetWindowRect(&r);
        parent->ScreenToClient(&r);
    }
    return r;
}

void SetFontOn(CWnd* parent, std::initializer_list<int> ids, CFont* font)
{
    for (int id : ids)
        if (CWnd* c = parent->GetDlgItem(id))
            c->SetFont(font, FALSE);
}

}  // namespace

void CopyInfoFonts(CWnd* page, CFont* fonts[4])
{
    for (CWnd* w = page->GetParent(); w; w = w->GetParent())
        if (auto* dialog = dynamic_cast<CObjectInfoDialog*>(w)) {
            for (int i = 0; i < 4; ++i)
                fonts[i] = dialog->m_fonts[i];
            return;
        }
}

// ---- POSITION IN SPACE ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStarPositionPage, CScaledPropertyPage)
    ON_COMMAND_RANGE(32861, 32863, OnDistance)
    ON_MESSAGE(UM_POPUP_MENU, OnPopupMenu)
    ON_BN_CLICKED(IDC_SPOS_AXES, OnAxes)
    ON_BN_CLICKED(IDC_SPOS_LABELS, OnLabels)
    ON_WM_HSCROLL()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CStarPositionPage::CStarPositionPage(const StarInfoRecord* record) : CScaledPropertyPage(IDD_STAR_SPACE_PAGE), m_pInfo(record)
{
    m_pWnd = new CStarNeighbourhoodWnd(record);
}

CStarPositionPage::~CStarPositionPage()
{
    if (m_pWnd && m_pWnd->GetSafeHwnd())
        m_pWnd->DestroyWindow();
    delete m_pWnd;
}

BOOL CStarPositionPage::OnInitDialog()
{
    CScaledPropertyPage::OnInitDialog();
    CopyInfoFonts(this, m_fonts);
    CreateSpaceWindow(m_pWnd, this, ChildRect(this, IDC_SPOS_WINDOW));
    const CRect field = ChildRect(this, IDC_SPOS_DISTANCE_FIELD);
    m_pDistanceField = new CDropDownField;
    m_pDistanceField->SetMenuId(int(kDistanceMenu));
    m_pDistanceField->CreateStyled(10000, this, field.left, field.top, field.Width(), field.Height(), TRUE);
    m_pDistanceField->SetFieldFont(m_fonts[0]);
    ChooseDistance(StarStartDistance(m_pInfo->parallax));
    m_pDistanceField->ShowWindow(SW_SHOW);
    m_pDistanceField->EnableWindow(TRUE);
    CheckDlgButton(IDC_SPOS_AXES, 1);
    CheckDlgButton(IDC_SPOS_LABELS, 1);
    if (GetDlgItem(IDC_SPOS_DENSITY)) {
        SendDlgItemMessage(IDC_SPOS_DENSITY, TBM_SETRANGE, FALSE, MAKELONG(5, 30));
        SendDlgItemMessage(IDC_SPOS_DENSITY, TBM_SETPOS, TRUE, 5);
        m_pWnd->SetLabelDensity(int(SendDlgItemMessage(IDC_SPOS_DENSITY, TBM_GETPOS)), TRUE);
    }
    CreateHotLinkOver(m_raLink, this, IDC_SPOS_RA_LABEL, "STARS:", 1, m_fonts[0], 36);
    CreateHotLinkOver(m_decLink, this, IDC_SPOS_DEC_LABEL, "STARS:", 2, m_fonts[0], 36);
    if (StarDistanceParsecs(m_pInfo->parallax) > 0)
        CreateHotLinkOver(m_parallaxLink, this, IDC_SPOS_PARALLAX_LABEL, "STARS:", 4, m_fonts[0], 36);
    CreateHotLinkOver(m_axesLink, this, IDC_SPOS_AXES_LABEL, "STARS:", 5, m_fonts[2], 36);
    SetFontOnDescendants(this, m_fonts[0]);
    SetFontOn(this, {IDC_SPOS_CAPTION}, m_fonts[1]);
    SetFontOn(this,
              {IDC_SPOS_RA, IDC_SPOS_PM_RA, IDC_SPOS_DEC, IDC_SPOS_PM_DEC, IDC_SPOS_PARALLAX, IDC_SPOS_DISTANCE,
               IDC_SPOS_RADIAL, IDC_SPOS_VIEW_LABEL, IDC_SPOS_AXES, IDC_SPOS_LABELS},
              m_fonts[2]);
    UpdateFields();
    return TRUE;
}

void CStarPositionPage::UpdateFields() { ApplyStripFields(this, StarPositionFields(*m_pInfo), m_fonts); }

void CStarPositionPage::ChooseDistance(int position)
{
    m_distance = position < 0 ? 0 : position > 2 ? 2 : position;
    if (m_pDistanceField)
        m_pDistanceField->SetWindowText(InfoMenuItemText(kDistanceMenu, m_distance));
    const float sizes[3] = {10, 100, 1000};
    if (m_pWnd->GetSafeHwnd()) {
        m_pWnd->SetScale(sizes[m_distance], TRUE);
        if (GetDlgItem(IDC_SPOS_DENSITY))
            m_pWnd->SetLabelDensity(int(SendDlgItemMessage(IDC_SPOS_DENSITY, TBM_GETPOS)), TRUE);
    }
}

void CStarPositionPage::OnDistance(UINT id) { ChooseDistance(int(id - ID_DISTANCE_10)); }

LRESULT CStarPositionPage::OnPopupMenu(WPARAM wParam, LPARAM lParam)
{
    TrackInfoMenu(this, UINT(wParam), lParam, m_distance);
    return 0;
}

void CStarPositionPage::OnAxes() { m_pWnd->ShowAxes(IsDlgButtonChecked(IDC_SPOS_AXES) != 0, TRUE); }

void CStarPositionPage::OnLabels() { m_pWnd->ShowLabels(IsDlgButtonChecked(IDC_SPOS_LABELS) != 0, TRUE); }

void CStarPositionPage::OnHScroll(UINT, UINT, CScrollBar*)
{
    if (GetDlgItem(IDC_SPOS_DENSITY))
        m_pWnd->SetLabelDensity(int(SendDlgItemMessage(IDC_SPOS_DENSITY, TBM_GETPOS)), TRUE);
}

void CStarPositionPage::OnPaint()
{
    CPaintDC dc(this);
    DrawSunkenFrame(&dc, ChildRect(this, IDC_SPOS_WINDOW));
}

// ---- COLOR & LUMINOSITY --------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStarColorPage, CColouredStaticsPage)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CStarColorPage::CStarColorPage(const StarInfoRecord* record) : CColouredStaticsPage(IDD_STAR_COLOR_PAGE), m_pInfo(record)
{
    const StarInfoRecord& r = *record;
    const double d = StarDistanceParsecs(r.parallax);
    const BOOL placed = d > 0;
    const std::string apparent = ResolveMediaPath("Media:ObjInfo:Star:stari_01.pic");
    const std::string absolute = ResolveMediaPath("Media:ObjInfo:Star:stari_02.pic");
    const std::string hr = ResolveMediaPath("Media:ObjInfo:Star:stari_03.pic");
    if (r.variability == 255) {
        m_pApparentPicture = new CMagnitudeMarkPicture(apparent.c_str(), 255, r.magnitude / 100.0, 0);
        m_pAbsolutePicture = new COptionalMagnitudeMarkPicture(absolute.c_str(), placed, 255,
                                                               StarAbsoluteMagnitude(r.magnitude, d), 0);
    } else {
        m_pApparentPicture = new CMagnitudeMarkPicture(apparent.c_str(), r.variability, r.rangeLimits[0] / 100.0,
                                                       r.rangeLimits[1] / 100.0);
        m_pAbsolutePicture =
            new COptionalMagnitudeMarkPicture(absolute.c_str(), placed, r.variability,
                                              StarAbsoluteMagnitude(r.rangeLimits[0], d),
                                              StarAbsoluteMagnitude(r.rangeLimits[1], d));
    }
    const int k = StarSpectralCode(r.spectralType);
    m_pHRPicture = new CHRMarkPicture(hr.c_str(), placed, StarAbsoluteMagnitude(r.magnitude, d), StarHRCode(k) + 10);
    m_colours.SetText(1601, 1639, RGB(0, 0, 255));
    SetUbvRowGrounds(m_colours);
    m_brushes[0].CreateSolidBrush(RGB(255, 255, 200));
    m_brushes[1].CreateSolidBrush(RGB(200, 200, 255));
    m_brushes[2].CreateSolidBrush(RGB(255, 255, 255));
    m_verticalFont.CreateFont(-11, 0, 900, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                              CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, "Arial");
}

CStarColorPage::~CStarColorPage()
{
    for (CMarkPicture* p : std::initializer_list<CMarkPicture*>{m_pApparentPicture, m_pAbsolutePicture, m_pHRPicture}) {
        if (p && p->GetSafeHwnd())
            p->DestroyWindow();
        delete p;
    }
}

BOOL CStarColorPage::OnInitDialog()
{
    CColouredStaticsPage::OnInitDialog();
    CopyInfoFonts(this, m_fonts);
    // The picture places take their pictures' pixel sizes (the magnitude columns 62 x 210,
    // the HR diagram 181 x 209) at any base units, and the scales' labels their places.
    FitScalesToPictures(this);
    for (int id : {1560, 1561, 1562})
        if (CWnd* c = GetDlgItem(id)) {
            const bool diagram = id == 1562;
            c->SetWindowPos(nullptr, 0, 0, (diagram ? 181 : 62) * m_baseUnitX / m_designUnitX,
                            (diagram ? 209 : 210) * m_baseUnitY / m_designUnitY,
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    const int places[3] = {1560, 1561, 1562};
    CMarkPicture* pictures[3] = {m_pApparentPicture, m_pAbsolutePicture, m_pHRPicture};
    for (int i = 0; i < 3; ++i) {
        CRect r = ChildRect(this, places[i]);
        r.DeflateRect(2, 2);
        CreateMarkPicture(pictures[i], this, r);
    }
    CString luminosity;
    luminosity.LoadString(IDS_LUMINOSITY);
    CreateHotLinkOver(m_links[0], this, 1594, "STARS:", 3, m_fonts[1], 36);
    CreateHotLinkOver(m_links[1], this, 1596, "STARS:", 6, m_fonts[1], 37);
    const bool typed = StarSpectralCode(m_pInfo->spectralType) != 255;
    if (typed)
        CreateHotLinkOver(m_links[2], this, 1597, "STARS:", 7, m_fonts[1], 36);
    CreateHotLinkOver(m_links[3], this, 2098, "STARS:", 9, m_fonts[0], 38);
    CreateHotLinkOver(m_links[4], this, 1600, "STARS:", 10, &m_verticalFont, 40, nullptr, luminosity);
    CreateHotLinkOver(m_links[5], this, 1688, "STARS:", 8, m_fonts[0], 36);
    SetFontOnDescendants(this, m_fonts[0]);
    SetFontOn(this, {1595, 1563, 1564, 1565, 1566, 1568, 1570, 1572}, m_fonts[2]);
    ApplyStripFields(this, StarColorFields(*m_pInfo, ReadInfoTextFile("Catalogs:VarTypes.doc")), m_fonts);
    // The three colour rows under "through UBV filters".
    const CRect L = ChildRect(this, 1685), T = ChildRect(this, 1686);
    m_colorBox = CRect(L.left + 5, T.bottom + 10, L.right, T.bottom + 32);
    const int boxH = m_colorBox.bottom - m_colorBox.top;
    const int rows[3][2] = {{1684, 1565}, {1680, 1566}, {1682, 1568}};
    for (int i = 0; i < 3; ++i) {
        CWnd* label = GetDlgItem(rows[i][0]);
        CWnd* value = GetDlgItem(rows[i][1]);
        if (!label || !value)
            continue;
        const int top = m_colorBox.top + i * boxH + 5;
        label->SetWindowPos(nullptr, m_colorBox.left + 10, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        const CRect lr = ChildRect(this, rows[i][0]);
        value->SetWindowPos(nullptr, lr.right, lr.top - 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    PlaceLuminosityLabels(this);
    return TRUE;
}

void CStarColorPage::OnPaint()
{
    CPaintDC dc(this);
    dc.SetBkMode(TRANSPARENT);
    CFont* oldFont = dc.SelectObject(&m_verticalFont);
    CString text;
    text.LoadString(IDS_ABSOLUTE_VISUAL_MAGNITUDE);
    const CRect v = ChildRect(this, 1599);
    dc.TextOut(v.left, v.bottom, text);
    text.LoadString(IDS_RELATIVE_SUN);
    CRect rel = ChildRect(this, 1640);
    dc.DrawText(text, &rel, DT_SINGLELINE | DT_BOTTOM);
    dc.SelectObject(oldFont);
    const CRect R = ChildRect(this, 1562);
    for (int s = 0; s <= 6; ++s) {
        const int y = R.top + s * 209 / 6 + 2;
        dc.MoveTo(R.left, y);
        dc.LineTo(R.left - 4, y);
        const int x = R.left + s * 181 / 7 + 2;
        dc.MoveTo(x, R.bottom);
        dc.LineTo(x, R.bottom + 4);
    }
    for (int s = 0; s <= 4; ++s) {
        const int y = R.top + (R.bottom - R.top - 40) * s / 4 + 20;
        dc.MoveTo(R.right, y);
        dc.LineTo(R.right + 4, y);
    }
    for (int id = 1612; id <= 1616; ++id) {
        const CRect t = ChildRect(this, id);
        const int x = (t.left + t.right) / 2;
        dc.MoveTo(x, t.bottom + 2);
        dc.LineTo(x, t.bottom + 6);
    }
    for (int id : {1560, 1561}) {
        const CRect m = ChildRect(this, id);
        for (int s = -5; s <= 5; ++s) {
            const int y = int(((m.top + m.bottom) / 2 - 2) + s * ((m.bottom - m.top) / 12 + 0.3));
            const int x = id == 1560 ? m.right : m.left;
            dc.MoveTo(x, y);
            dc.LineTo(id == 1560 ? x + 4 : x - 4, y);
        }
    }
    const CRect& b = m_colorBox;
    CBrush* oldBrush = dc.SelectObject(&m_brushes[0]);
    dc.Rectangle(b.left, b.top, b.right, b.bottom);
    dc.SelectObject(&m_brushes[1]);
    dc.Rectangle(b.left, b.bottom, b.right, 2 * b.bottom - b.top);
    dc.SelectObject(&m_brushes[2]);
    dc.Rectangle(b.left, 2 * b.bottom - b.top, b.right, 3 * b.bottom - 2 * b.top);
    dc.SelectObject(oldBrush);
}

// ---- STRUCTURE -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStarStructurePage, CColouredStaticsPage)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CStarStructurePage::CStarStructurePage(const StarInfoRecord* record, std::vector<StarComponent> components)
    : CColouredStaticsPage(IDD_STAR_STRUCTURE_PAGE), m_pInfo(record), m_components(std::move(components))
{
    m_colours.SetText(2090, RGB(255, 0, 0));
    m_colours.SetText(2105, 2107, RGB(255, 0, 0));
    m_colours.SetText(2111, 2113, RGB(255, 0, 0));
}

BOOL CStarStructurePage::OnInitDialog()
{
    CColouredStaticsPage::OnInitDialog();
    CopyInfoFonts(this, m_fonts);
    CreateHotLinkOver(m_angleLink, this, 2081, "STARS:", 11, m_fonts[1], 37);
    CreateHotLinkOver(m_separationLink, this, 2082, "STARS:", 12, m_fonts[1], 36);
    SetFontOnDescendants(this, m_fonts[0]);
    SetFontOn(this, {2080, 2081, 2082, 2091, 2092, 2093, 2094, 2095, 2096}, m_fonts[1]);
    SetFontOn(this, {2089, 2090, 2099, 2100, 2101, 2105, 2106, 2107, 2108, 2109, 2110, 2111, 2112, 2113}, m_fonts[2]);
    UpdateFields();
    return TRUE;
}

void CStarStructurePage::UpdateFields()
{
    int32_t day = 2451545;
    double fraction = 0;
    if (CNX3Doc* doc = CObjectInfoDialog::ActiveDoc())
        doc->GetTimeValue(day, fraction);
    int16_t year = 2000, month = 1, dayOfMonth = 1, hour = 0, minute = 0;
    double dayFraction = 0, second = 0;
    jd(day, fraction, &year, &month, &dayOfMonth, &dayFraction, &hour, &minute, &second);
    m_year = year;
    ApplyStripFields(this, StarStructureFields(m_components, m_year), m_fonts);
    m_maxSeparation = 0;
    for (size_t i = 1; i < m_components.size(); ++i)
        if (i == 1 || m_components[i].separation > m_maxSeparation)
            m_maxSeparation = m_components[i].separation;
    m_scale = StructureScale(m_maxSeparation);
    m_current = CurrentStarComponent(m_components, m_pInfo->hipparcos);
}

void CStarStructurePage::DrawDiagram(CDC* dc, int frameId, bool current)
{
    const CRect R = ChildRect(this, frameId);
    const int W = R.Width();
    DrawSunkenFrame(dc, R);
    CRgn clip;
    clip.CreateRectRgnIndirect(&R);
    dc->SelectClipRgn(&clip);
    // Filled with a brush: the background colour stays the page's, for the scale's value.
    CBrush blackFill(RGB(0, 0, 0));
    dc->FillRect(&R, &blackFill);
    dc->SetBkMode(TRANSPARENT);
    // Each position-angle arc runs clockwise from the companion round to north.
    const int oldDirection = dc->SetArcDirection(AD_CLOCKWISE);
    CFont* oldFont = dc->SelectObject(m_fonts[0]);
    const int cx = (R.left + R.right) / 2, cy = (R.top + R.bottom) / 2;
    const auto points = StructureDiagramPoints(m_components, current, m_year, W, m_scale, cx, cy);
    const std::vector<int> refs = StructureReferences(m_components);
    CPen white(PS_SOLID, 1, RGB(255, 255, 255)), highlight(PS_SOLID, 1, RGB(255, 100, 100));
    CBrush whiteBrush(RGB(255, 255, 255)), highlightBrush(RGB(255, 100, 100));
    CPen* oldPen = dc->SelectObject(&white);
    CBrush* oldBrush = dc->SelectObject(&whiteBrush);
    auto dot = [&](size_t i) {
        const bool mine = int(i) == m_current;
        dc->SelectObject(mine ? &highlight : &white);
        dc->SelectObject(mine ? &highlightBrush : &whiteBrush);
        const auto [x, y] = points[i];
        dc->Ellipse(x - 2, y - 2, x + 2, y + 2);
        dc->SetTextColor(mine ? RGB(255, 50, 50) : RGB(255, 255, 255));
        char letter[2] = {m_components[i].letter ? m_components[i].letter : 'A', 0};
        dc->TextOut(x + 3, y + 3, letter);
    };
    for (size_t i = 1; i < m_components.size(); ++i) {
        const auto [rx, ry] = points[size_t(refs[i])];
        const auto [x, y] = points[i];
        if (current && ComponentSeparationInYear(m_components[i], m_year, false) <= 0)
            continue;
        dc->SelectObject(&white);
        dc->MoveTo(rx, ry);
        dc->LineTo(x, y);
        const double r = std::trunc(m_components[i].separation / 2 * W / m_scale);
        const int ri = std::isfinite(r) ? int(std::min(r, 1e6)) : 0;
        dc->Arc(rx - ri, ry - ri, rx + ri, ry + ri, x, y, rx, ry - ri);
        dot(i);
    }
    CPen north(PS_SOLID, 1, RGB(100, 100, 255));
    dc->SelectObject(&north);
    dc->MoveTo(cx, cy);
    dc->LineTo(cx, R.top);
    CString n;
    n.LoadString(IDS_NORTH_LETTER);
    dc->SetTextColor(RGB(100, 100, 255));
    dc->TextOut(cx + 5, R.top + 5, n.Left(1));
    if (!m_components.empty())
        dot(0);
    dc->SelectClipRgn(nullptr);
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    dc->SelectObject(&black);
    for (int x : {int(R.left), int(R.right)}) {
        dc->MoveTo(x, R.bottom + 3);
        dc->LineTo(x, R.bottom + 20);
    }
    dc->MoveTo(R.left, R.bottom + 15);
    dc->LineTo(R.right, R.bottom + 15);
    dc->MoveTo(R.left + 6, R.bottom + 10);
    dc->LineTo(R.left + 1, R.bottom + 15);
    dc->LineTo(R.left + 7, R.bottom + 21);
    dc->MoveTo(R.right - 6, R.bottom + 10);
    dc->LineTo(R.right - 1, R.bottom + 15);
    dc->LineTo(R.right - 7, R.bottom + 21);
    char scale[32];
    std::snprintf(scale, sizeof scale, "%.1f\"", m_scale);
    dc->SetBkMode(OPAQUE);
    dc->SetTextColor(RGB(0, 0, 0));
    dc->TextOut((R.left + R.right) / 2 - 10, R.bottom + 10, scale);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldFont);
    dc->SetArcDirection(oldDirection);
}

void CStarStructurePage::PaintTo(CDC* dc)
{
    DrawDiagram(dc, 2083, false);
    DrawDiagram(dc, 2084, true);
}

void CStarStructurePage::OnPaint()
{
    CPaintDC dc(this);
    PaintTo(&dc);
}
