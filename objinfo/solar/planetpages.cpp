/*
 * Fills, lays out and paints the dialog pages for planets, the Sun and moons. A constructor loads
 * the pictures or creates the diagram window, OnInitDialog then sets up links, choice fields and
 * fonts on the live controls, and painting adds pictures, frames, ticks and names. The values
 * shown are built from planet records, plus the document's time on the motion pages, and
 * ApplyFields puts them into the controls. A menu choice arrives as a command id; its offset from
 * the first id of its range is stored and decides what is shown next. Pictures are held until the
 * page's destructor unloads and releases them.
 */
#include "objinfo/solar/planetpages.h"
#include "document/nx3doc.h"
#include "ephemeris/kosmil32.h"
#include "framework/constants.h"
#include "framework/objectnames.h"
#include "objinfo/framepaint.h"
#include "objinfo/objectinfo.h"
#include "objinfo/solar/ringsmoons.h"
#include "objinfo/solar/solarstrip.h"
#include "objinfo/stars/starspace.h"
#include "panels/controls.h"
#include "res/resids.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// DT_LEFT is zero, so text drawn with these flags is left-aligned without naming it. DT_VCENTER
// takes effect only together with DT_SINGLELINE.
constexpr UINT kLeftVCentre = DT_SINGLELINE | DT_VCENTER;

// Gives the time of the active document, or noon of 1 January 2000 (Julian day 2451545, fraction
// 0) when there is no active document, so callers can compute positions in either case.
void DocumentTime(int32_t& jd, double& fraction)
{
    jd = 2451545;
    fraction = 0;
    if (CNX3Doc* doc = CObjectInfoDialog::ActiveDoc())
        doc->GetTimeValue(jd, fraction);
}

std::string PictureName(const char* format, int n)
{
    // Both formats used here need at most 46 characters with the longest int, so the 96 bytes hold
    // them; snprintf would cut a longer path short, not overrun.
    char path[96];
    std::snprintf(path, sizeof path, format, n);
    return path;
}

}  // namespace

// The disc is centred on (cx, cy) and the name stands below it. The pen, brush and font are put
// back at the end, but the text colour and the transparent background mode stay set in dc.
void DrawSizeDisc(CDC* dc, CFont* font, int cx, int cy, int radius, const char* name)
{
    CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
    CBrush brush(PALETTERGB(128, 128, 128));
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    dc->Ellipse(cx - radius, cy - radius, cx + radius, cy + radius);
    // A null font leaves the font already in dc, and nothing is restored for it later. The metrics
    // are read after the selection because the text box depends on the height of this font.
    CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    dc->SetTextColor(PALETTERGB(250, 247, 166));
    dc->SetBkMode(TRANSPARENT);
    // The box is 200 wide and two text heights tall, starting at the disc's lower edge. With cy
    // 139, radius 30 and a text height of 13 it runs from y 169 to 195, the name centred in it.
    CRect r(cx - 100, cy + radius, cx + 100, cy + radius + 2 * tm.tmHeight);
    dc->DrawText(name, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (font)
        dc->SelectObject(oldFont);
    // GDI objects must leave the dc before they are destroyed, and pen and brush are destroyed
    // when this function returns.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

// ------------------------------------------------------------------ planet --

CPlanetMotionPage::CPlanetMotionPage(int body)
    : COrbitMotionPage(IDD_PLANET_MOTION_PAGE, new CPlanetOrbitWnd(body), PlanetRangeItem(body)), m_objectId(body)
{
}

// Each row of the table joins one label control to an entry of the "PLANETS:" group, with entries
// 4 to 12 in order. Only the last label takes font 2; the others take font 0.
void CPlanetMotionPage::AddLinks()
{
    static constexpr struct {
        int label, index, font;
        UINT format;
    } kLinks[] = {{2099, 4, 0, kLeftVCentre},    {2100, 5, 0, DT_SINGLELINE}, {1869, 6, 0, DT_SINGLELINE},
                  {2101, 7, 0, kLeftVCentre},    {2102, 8, 0, kLeftVCentre},  {2103, 9, 0, kLeftVCentre},
                  {2104, 10, 0, kLeftVCentre},   {2105, 11, 0, kLeftVCentre}, {2106, 12, 2, DT_SINGLELINE}};
    for (const auto& l : kLinks)
        AddLink(l.label, "PLANETS:", l.index, l.font, l.format);
}

// The document's time is read anew on each call, so calling this again after the clock has moved
// is enough to bring the elements up to date.
void CPlanetMotionPage::UpdateOrbitFields()
{
    int32_t jd = 0;
    double fraction = 0;
    DocumentTime(jd, fraction);
    ApplyFields(PlanetMotionFields(m_objectId, jd, fraction, InfoRecord(m_objectId)));
}

BEGIN_MESSAGE_MAP(CPlanetPhysicalPage, CInfoPage)
    ON_WM_PAINT()
    ON_COMMAND_RANGE(33175, 33176, OnValueMode)
END_MESSAGE_MAP()

CPlanetPhysicalPage::CPlanetPhysicalPage(int body) : CInfoPage(IDD_PLANET_PHYSICAL_PAGE), m_objectId(body)
{
    m_pPicture = LoadPicture(PictureName("Media:ObjInfo:Planets:Plnt_2_%d.pic", body).c_str());
}

CPlanetPhysicalPage::~CPlanetPhysicalPage()
{
    // Unload works through the pointer, so it has to precede Release, which gives up the page's
    // hold on the picture.
    m_pPicture->Unload();
    m_pPicture->Release();
}

// The base class comes first, before the page looks up or changes its controls. Returning TRUE
// lets Windows give the focus to the first control that can take it.
BOOL CPlanetPhysicalPage::OnInitDialog()
{
    CInfoPage::OnInitDialog();
    m_pModeField = MakeChoiceField(300, 2024, m_valueMode);
    AddLink(2107, "PLANETS:", 13, 0, kLeftVCentre);
    AddLink(2109, "PLANETS:", 14, 0, kLeftVCentre);
    AddLink(2111, "PLANETS:", 15, 0, kLeftVCentre);
    AddLink(2064, "PLANETS:", 16, 0, kLeftVCentre);
    AddLink(2184, "PLANETS:", 17, 0, kLeftVCentre);
    UpdateFields();
    SetFonts(2, {2032, 2034, 2062, 2063, 2036, 2038, 2044, 2027, 2033, 2045, 2037, 2043, 2040, 2041, 2017, 2019, 2020,
                 2021, 2022, 2018});
    return TRUE;
}

// Both modes go through here: the planet's record and the Earth's (body 2) are handed over
// together with the mode. If either record is absent, the controls keep what they show.
void CPlanetPhysicalPage::UpdateFields()
{
    const PlanetInfoRecord* P = InfoRecord(m_objectId);
    const PlanetInfoRecord* E = InfoRecord(2);
    if (!P || !E)
        return;  // the planets layer has said once that the file cannot be read
    // These extra lines are optional: when they cannot be read a null pointer is passed and the
    // remaining fields are still filled.
    PlanetInfo2Block lines;
    const bool haveLines = ReadPlanetInfo2(m_objectId, lines);
    ApplyFields(PlanetPhysicalFields(m_valueMode, *P, *E, haveLines ? &lines : nullptr));
}

// The message map admits only 33175 and 33176, which become modes 0 and 1. The mode is stored
// before UpdateFields, which reads it.
void CPlanetPhysicalPage::OnValueMode(UINT id)
{
    m_valueMode = int(id) - 33175;
    if (m_pModeField)
        m_pModeField->SetCurrentItem(m_valueMode);
    UpdateFields();
}

void CPlanetPhysicalPage::OnPaint()
{
    CPaintDC dc(this);
    DrawPictureBeside(&dc, m_pPicture, 2024, nullptr);
}

BEGIN_MESSAGE_MAP(CPlanetRingsMoonsPage, CInfoPage)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CPlanetRingsMoonsPage::CPlanetRingsMoonsPage(int body) : CInfoPage(IDD_PLANET_RINGS_PAGE), m_objectId(body)
{
    m_pPicture = LoadPicture(PictureName("Media:ObjInfo:Planets:Plnt_3_%d.pic", body).c_str());
}

CPlanetRingsMoonsPage::~CPlanetRingsMoonsPage()
{
    m_pPicture->Unload();
    m_pPicture->Release();
}

// Places names in picture coordinates, without drawing. Widths are measured in dc, so the caller
// must select the font first; another font at drawing time would make the boxes wrong.
std::vector<CPlanetRingsMoonsPage::Label> CPlanetRingsMoonsPage::Labels(int body, CDC* dc)
{
    using namespace rings_moons;
    std::vector<Label> out;
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    // If the metrics cannot be read tm stays zero; a height of at least 1 still keeps the rows
    // apart.
    const int lineHeight = std::max<int>(tm.tmHeight, 1);
    constexpr int kGap = 4;  // between names of one row
    auto centredAt = [&](const std::string& text, int x, int top) {
        const CSize size = dc->GetTextExtent(text.c_str());
        // Centres the text on x, then shifts it to stay between x 22 and 738 of the picture. A
        // text 50 wide at x 30 would start at 5 and is moved to 22. The inner max keeps the upper
        // bound from falling below the lower one, which std::clamp requires, when a text is too
        // wide for the span.
        int left = x - size.cx / 2;
        left = std::clamp(left, kLimb + 2, std::max(kLimb + 2, kWidth - 2 - int(size.cx)));
        return CRect(left, top, left + size.cx, top + lineHeight);
    };
    const Family moons = MoonsOf(body);
    // One right end per row is enough because the moons come nearest first, so a later name has
    // only the last one in its row to keep clear of.
    std::vector<int> rowEnds;  // the right end of the last name of each row
    for (int k = 0; k < moons.count; ++k) {
        // The scale is logarithmic: 5.9 radii gives 20 + 122.7 * ln 5.9, about 237.8, cut to 237.
        const int x = int(X(moons.moons[k].radii));
        Label l{SolarBodyName(moons.moons[k].body), {}, true, x};
        size_t row = 0;
        // Tries the rows from the top and stops where the name starts at least kGap after the
        // previous one, or where a further row would pass kNamesBottom. At a line height of 13 the
        // sixth row spans y 267 to 280 and another would end at 293, beyond 288, so a name that
        // gets this far stays in the sixth even if it touches its neighbour.
        while (row < rowEnds.size()) {
            const CRect box = centredAt(l.text, x, kLeaderBottom + 2 + int(row) * lineHeight);
            if (box.left >= rowEnds[row] + kGap || box.bottom + lineHeight > kNamesBottom)
                break;
            ++row;
        }
        // No used row had room, so a new one is opened. Its entry is only a placeholder until the
        // name's real right end is stored below.
        if (row == rowEnds.size())
            rowEnds.push_back(std::numeric_limits<int>::min() / 2);
        l.box = centredAt(l.text, x, kLeaderBottom + 2 + int(row) * lineHeight);
        rowEnds[row] = l.box.right;
        out.push_back(l);
    }
    // The figures pass through the same limits as the names: "1" belongs to x 20 but starts no
    // further left than 22, a little to the right of its tick.
    for (double t : kTicks) {
        char figure[16];
        std::snprintf(figure, sizeof figure, "%.0f", t);
        out.push_back({figure, centredAt(figure, int(X(t)), kTickBottom + 1), false, int(X(t))});
    }
    const std::string unit = "planet radii";
    const CSize size = dc->GetTextExtent(unit.c_str());
    // The unit is right-aligned to the end of the axis instead of being centred, so its anchor is
    // that end.
    const CRect unitBox(kAxisEnd - size.cx, kTickBottom + 1, kAxisEnd, kTickBottom + 1 + lineHeight);
    out.push_back({unit, unitBox, false, kAxisEnd});
    return out;
}

void CPlanetRingsMoonsPage::OnPaint()
{
    CPaintDC dc(this);
    const int w = m_pPicture->GetWidth(), h = m_pPicture->GetHeight();
    m_pPicture->Draw(&dc, kPictureX, kPictureY, w, h, 0, 0);
    DrawSunkenFrame(&dc, CRect(kPictureX, kPictureY, kPictureX + w, kPictureY + h));
    // The label positions are fixed for a picture of 740 by 330; with any other size the picture
    // and frame are shown without names.
    if (w != rings_moons::kWidth || h != rings_moons::kHeight)
        return;  // not the picture the names are placed for
    // The font has to be in dc before Labels is called, since the boxes are measured with it, and
    // it stays selected while the texts are drawn.
    CFont* oldFont = m_pageFonts[0] ? dc.SelectObject(m_pageFonts[0]) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(225, 225, 240));
    CPen leader(PS_SOLID, 1, RGB(120, 120, 160));
    CPen* oldPen = dc.SelectObject(&leader);
    for (Label& l : Labels(m_objectId, &dc)) {
        // From picture to page coordinates. The anchor is not moved here, so the leader line adds
        // kPictureX itself.
        l.box.OffsetRect(kPictureX, kPictureY);
        // A name in a lower row: its leader line reaches down to it.
        const int leaderEnd = kPictureY + rings_moons::kLeaderBottom;
        // First-row names begin exactly 2 below the leader's end and need no extension. Names in
        // lower rows get a line from that end down to the top of their box.
        if (l.moon && l.box.top > leaderEnd + 2) {
            dc.MoveTo(kPictureX + l.anchor, leaderEnd);
            dc.LineTo(kPictureX + l.anchor, l.box.top);
        }
        dc.DrawText(l.text.c_str(), -1, &l.box, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // Takes the leader pen out of dc before its destructor runs.
    dc.SelectObject(oldPen);
    if (oldFont)
        dc.SelectObject(oldFont);
}

// --------------------------------------------------------------------- Sun --

BEGIN_MESSAGE_MAP(CSunPositionPage, CInfoPage)
    ON_WM_PAINT()
    ON_WM_HSCROLL()
    ON_BN_CLICKED(1541, OnShowAxes)
    ON_BN_CLICKED(1542, OnShowLabels)
    ON_COMMAND_RANGE(32861, 32863, OnDistanceChoice)
    ON_MESSAGE(UM_POPUP_MENU, OnPopupMenu)
END_MESSAGE_MAP()

// The neighbourhood window of a null star record shows the Sun.
CSunPositionPage::CSunPositionPage() : CInfoPage(IDD_SUN_SPACE_PAGE), m_pSpaceWnd(new CStarNeighbourhoodWnd(nullptr)) {}

CSunPositionPage::~CSunPositionPage()
{
    // The page owns the window object. A window that still exists is destroyed while the object is
    // complete; the handle is null if it was never created or is already gone.
    if (m_pSpaceWnd->GetSafeHwnd())
        m_pSpaceWnd->DestroyWindow();
    delete m_pSpaceWnd;
}

BOOL CSunPositionPage::OnInitDialog()
{
    CInfoPage::OnInitDialog();
    // The order matters: ChooseDistance writes to the distance field and scales the space window,
    // and it skips whichever does not exist yet, so both are created before the first call.
    CreateSpaceWindow(m_pSpaceWnd, this, ControlRect(1540));
    const CRect field = ControlRect(1011);
    m_pDistanceField = new CDropDownField;
    m_pDistanceField->SetMenuId(IDR_SPACE_VIEW_DISTANCE);
    m_pDistanceField->CreateStyled(10000, this, field.left, field.top, field.Width(), field.Height(), TRUE);
    m_pDistanceField->SetFieldFont(m_pageFonts[0]);
    ChooseDistance(0);
    m_pDistanceField->ShowWindow(SW_SHOW);
    m_pDistanceField->EnableWindow(TRUE);
    // CheckDlgButton sends no click notification, so ticking the boxes here does not run
    // OnShowAxes or OnShowLabels.
    CheckDlgButton(1541, 1);
    CheckDlgButton(1542, 1);
    if (GetDlgItem(1543)) {
        // The slider runs from 5 to 30 and starts at 5. Its position is read back so that the
        // window gets what the control really holds.
        SendDlgItemMessage(1543, TBM_SETRANGE, FALSE, MAKELONG(5, 30));
        SendDlgItemMessage(1543, TBM_SETPOS, TRUE, 5);
        m_pSpaceWnd->SetLabelDensity(int(SendDlgItemMessage(1543, TBM_GETPOS)), TRUE);
    }
    AddLink(2097, "SUN:", 4, 2, kLeftVCentre);
    AddLink(1975, "SUN:", 9, 2, kLeftVCentre);
    SetFonts(2, {1593, 1541, 1542, 1883, 1885, 1887, 1889, 1893, 1974});
    return TRUE;
}

void CSunPositionPage::ChooseDistance(int position)
{
    // Out-of-range positions are pulled to the nearest end, -1 to 0 and 7 to 2, so the index into
    // kSizes is always valid.
    m_distanceItem = position < 0 ? 0 : position > 2 ? 2 : position;
    if (m_pDistanceField)
        m_pDistanceField->SetWindowText(InfoMenuItemText(IDR_SPACE_VIEW_DISTANCE, m_distanceItem));
    static constexpr float kSizes[3] = {10, 100, 1000};
    if (m_pSpaceWnd->GetSafeHwnd()) {
        // Position 1, for example, gives a scale of 100. The label density is handed over again
        // after each change of scale, taken from the slider if the page has one.
        m_pSpaceWnd->SetScale(kSizes[m_distanceItem], TRUE);
        if (GetDlgItem(1543))
            m_pSpaceWnd->SetLabelDensity(int(SendDlgItemMessage(1543, TBM_GETPOS)), TRUE);
    }
}

void CSunPositionPage::OnDistanceChoice(UINT id) { ChooseDistance(int(id) - 32861); }

LRESULT CSunPositionPage::OnPopupMenu(WPARAM wParam, LPARAM lParam)
{
    // A zero wParam names no menu and opens nothing; the current choice goes along when a menu is
    // opened.
    if (wParam)
        TrackInfoMenu(this, UINT(wParam), lParam, m_distanceItem);
    return 0;
}

void CSunPositionPage::OnShowAxes() { m_pSpaceWnd->ShowAxes(IsDlgButtonChecked(1541) != 0, TRUE); }

void CSunPositionPage::OnShowLabels() { m_pSpaceWnd->ShowLabels(IsDlgButtonChecked(1542) != 0, TRUE); }

// The message's own position is meaningful only while the thumb is dragged or released, so the
// slider is asked instead; this also covers arrow keys and clicks on the track.
void CSunPositionPage::OnHScroll(UINT, UINT, CScrollBar*)
{
    if (GetDlgItem(1543))
        m_pSpaceWnd->SetLabelDensity(int(SendDlgItemMessage(1543, TBM_GETPOS)), TRUE);
}

void CSunPositionPage::OnPaint()
{
    CPaintDC dc(this);
    DrawSunkenFrame(&dc, ControlRect(1540));
}

BEGIN_MESSAGE_MAP(CSunColorPage, CInfoPage)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CSunColorPage::CSunColorPage() : CInfoPage(IDD_SUN_COLOR_PAGE)
{
    m_colours.SetText(1601, 1639, RGB(0, 0, 255));  // the scales
    // An escapement of 900 tenths of a degree turns the text to run upwards. Rotation needs a
    // scalable font, hence the preference for TrueType.
    m_verticalFont.CreateFont(11, 0, 900, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                              CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, "Arial");
    m_pMagPicture1 = LoadPicture("Media:ObjInfo:Sun:SunMag1.pic");
    m_pMagPicture2 = LoadPicture("Media:ObjInfo:Sun:SunMag2.pic");
    m_pDiagramPicture = LoadPicture("Media:ObjInfo:Sun:Sun2DPlt.pic");
}

CSunColorPage::~CSunColorPage()
{
    for (CachedBitmap* p : {m_pMagPicture1, m_pMagPicture2, m_pDiagramPicture}) {
        p->Unload();
        p->Release();
    }
}

BOOL CSunColorPage::OnInitDialog()
{
    CInfoPage::OnInitDialog();
    for (int id : {1560, 1561, 1562})
        if (CWnd* frame = GetDlgItem(id)) {
            // The frame is resized by the ratio of the actual to the design dialog unit: a width
            // of 200 with units 7 and 6 becomes about 233. It is hidden, not destroyed, because
            // OnPaint still takes the picture's place from its rectangle.
            CRect r = ControlRect(id);
            // The frame is a place: the page paints it black with its picture inside
            // (a black rectangle control of its own would cover the picture).
            frame->SetWindowPos(nullptr, 0, 0, r.Width() * m_baseUnitX / m_designUnitX,
                                r.Height() * m_baseUnitY / m_designUnitY,
                                SWP_NOMOVE | SWP_NOZORDER | SWP_HIDEWINDOW);
        }
    SetFonts(1, {1594, 1595, 1596, 1597});
    SetFonts(2, {1563, 1564, 1570, 1572});
    AddLink(1594, "SUN:", 3, 1, kLeftVCentre);
    AddLink(1596, "SUN:", 5, 1, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    AddLink(1597, "SUN:", 6, 1, kLeftVCentre);
    AddLink(2098, "SUN:", 7, 0, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    // The luminosity scale's caption, written upwards beside the diagram.
    CString luminosity;
    luminosity.LoadString(IDS_LUMINOSITY);
    AddLink(1600, "SUN:", 8, 0, DT_SINGLELINE | DT_BOTTOM, &m_verticalFont, luminosity);
    AddLink(2173, "SUN:", 10, 2, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    return TRUE;
}

void CSunColorPage::OnPaint()
{
    CPaintDC dc(this);
    // Declared after dc, so it is destroyed before dc is.
    MainPaletteScope paletteScope(&dc);
    dc.SetBkMode(TRANSPARENT);
    CFont* oldFont = dc.SelectObject(&m_verticalFont);
    CString text;
    const CRect left = ControlRect(1599);
    text.LoadString(IDS_ABSOLUTE_VISUAL_MAGNITUDE);
    // With the rotated font the text starts at the control's lower left corner and climbs from
    // there.
    dc.TextOut(left.left, left.bottom, text);
    text.LoadString(IDS_RELATIVE_SUN);
    CRect right = ControlRect(1640);
    dc.DrawText(text, -1, &right, DT_SINGLELINE | DT_BOTTOM);
    const CRect d = ControlRect(1562);
    auto line = [&dc](int x0, int y0, int x1, int y1) {
        dc.MoveTo(x0, y0);
        dc.LineTo(x1, y1);
    };
    // Seven ticks divide 209 pixels into six steps. Multiplying before dividing spreads the
    // rounding: the last tick lands at 209, whereas steps of 209 / 6 = 34 would end at 204.
    for (int i = 0; i <= 6; ++i)
        line(d.left, d.top + 2 + 209 * i / 6, d.left - 4, d.top + 2 + 209 * i / 6);
    for (int i = 0; i <= 6; ++i)
        line(d.left + 2 + 181 * i / 7, d.bottom, d.left + 2 + 181 * i / 7, d.bottom + 4);
    // Five ticks, the outer two 20 pixels inside the diagram's ends. In a height of 240 they lie
    // at 20, 70, 120, 170 and 220.
    for (int i = 0; i <= 4; ++i)
        line(d.right, d.top + 20 + (d.bottom - d.top - 40) * i / 4, d.right + 4, d.top + 20 + (d.bottom - d.top - 40) * i / 4);
    // These ticks have no spacing of their own: each stands above the middle of its label control,
    // so moving a label moves its tick.
    for (int id = 1612; id <= 1616; ++id) {
        const CRect t = ControlRect(id);
        line((t.left + t.right) / 2, d.bottom + 2, (t.left + t.right) / 2, d.bottom + 6);
    }
    for (int id : {1560, 1561}) {
        const CRect f = ControlRect(id);
        // Eleven ticks about a point 2 above the middle, a twelfth of the height plus 0.3 apart.
        // For a frame from 0 to 120 the step is 10.3, and the outermost ticks fall at 6 and 109
        // after truncation.
        for (int i = -5; i <= 5; ++i) {
            const int y = int(std::trunc((f.top + f.bottom) / 2 - 2 + i * ((f.bottom - f.top) / 12.0 + 0.3)));
            if (id == 1560)
                line(f.right, y, f.right + 4, y);
            else
                line(f.left, y, f.left - 4, y);
        }
    }
    // An arrow below the label, pointing right. The last LineTo continues from the tip where the
    // upper barb ended; as LineTo leaves out its end point, going to 6 left and 6 down draws a
    // lower barb that mirrors the upper one.
    const CRect e = ControlRect(2173);
    line(e.left, e.bottom + 5, e.right, e.bottom + 5);
    line(e.right - 5, e.bottom, e.right, e.bottom + 5);
    dc.LineTo(e.right - 6, e.bottom + 11);
    const struct {
        int id;
        CachedBitmap* picture;
    } pictures[] = {{1560, m_pMagPicture1}, {1561, m_pMagPicture2}, {1562, m_pDiagramPicture}};
    // The pictures follow the ticks, so the black fill covers whatever part of a tick reaches into
    // a frame. The 3-pixel inset leaves a black margin outside the sunken edge.
    for (const auto& p : pictures) {
        CRect r = ControlRect(p.id);
        dc.FillSolidRect(&r, RGB(0, 0, 0));
        r.DeflateRect(3, 3);
        p.picture->Draw(&dc, r.left, r.top, p.picture->GetWidth(), p.picture->GetHeight(), 0, 0);
        DrawSunkenFrame(&dc, r);
    }
    dc.SelectObject(oldFont);
}

BEGIN_MESSAGE_MAP(CSunPhysicalPage, CInfoPage)
    ON_WM_PAINT()
    ON_COMMAND_RANGE(33175, 33176, OnValueMode)
END_MESSAGE_MAP()

CSunPhysicalPage::CSunPhysicalPage() : CInfoPage(IDD_SUN_PHYSICAL_PAGE) { m_pPicture = LoadPicture("Media:ObjInfo:Sun:SunData.pic"); }

CSunPhysicalPage::~CSunPhysicalPage()
{
    m_pPicture->Unload();
    m_pPicture->Release();
}

BOOL CSunPhysicalPage::OnInitDialog()
{
    CInfoPage::OnInitDialog();
    m_pModeField = MakeChoiceField(300, 2024, m_valueMode);
    AddLink(1551, "SUN:", 8, 0, kLeftVCentre);
    SetFonts(2, {2027, 2032, 2033, 2034, 2174, 2177, 2178, 2179, 2046, 2062, 2063, 2048});
    UpdateFields();
    return TRUE;
}

// Body 10 is the Sun and body 2 the Earth, its measure for relative values. Nothing is changed
// unless both records are there.
void CSunPhysicalPage::UpdateFields()
{
    const PlanetInfoRecord* S = InfoRecord(10);
    const PlanetInfoRecord* E = InfoRecord(2);
    if (S && E)
        ApplyFields(SunPhysicalFields(m_valueMode, *S, *E));
}

void CSunPhysicalPage::OnValueMode(UINT id)
{
    m_valueMode = int(id) - 33175;
    if (m_pModeField)
        m_pModeField->SetCurrentItem(m_valueMode);
    UpdateFields();
}

void CSunPhysicalPage::OnPaint()
{
    CPaintDC dc(this);
    DrawPictureBeside(&dc, m_pPicture, 2024, nullptr);
}

// ------------------------------------------------------------------- moons --

BEGIN_MESSAGE_MAP(CMoonMotionPage, CInfoPage)
    ON_WM_PAINT()
    ON_BN_CLICKED(IDC_MOTION_LABELS, OnShowLabels)
    ON_COMMAND_RANGE(33178, 33180, OnDistanceChoice)
END_MESSAGE_MAP()

CMoonMotionPage::CMoonMotionPage(int moon, int planet)
    : CInfoPage(IDD_MOON_MOTION_PAGE), m_pOrbitWnd(new CMoonOrbitWnd(moon, planet)), m_moonIndex(moon), m_planetIndex(planet)
{
}

CMoonMotionPage::~CMoonMotionPage() { delete m_pOrbitWnd; }

BOOL CMoonMotionPage::OnInitDialog()
{
    CInfoPage::OnInitDialog();
    CreateOverControl(m_pOrbitWnd, this, IDC_MOTION_FRAME);
    // The largest distance of this moon is converted to planet radii to choose the starting view:
    // 0.01 au with a planet radius of 0.0005 au gives 20. An unknown moon or a planet without a
    // radius counts as 0, which also avoids the division by zero.
    const int ordinal = MoonOrdinal(m_moonIndex, m_planetIndex);
    const double radiusAu = GetPlanetRadius(m_planetIndex) / kAuKm;
    const double d = ordinal >= 0 && ordinal < CMoonOrbitWnd::kMaxMoons && radiusAu > 0
                         ? float(m_pOrbitWnd->m_maxDistance[ordinal] / radiusAu)
                         : 0;
    m_distanceItem = MoonDistanceItem(d);
    static constexpr int kRadii[3] = {50, 250, 1000};
    if (m_pOrbitWnd->GetSafeHwnd())
        m_pOrbitWnd->SetViewDistance(kRadii[m_distanceItem], TRUE);
    // Made after the starting item is known, so the field and the diagram agree from the
    // beginning.
    m_pDistanceField = MakeChoiceField(301, IDC_MOTION_RANGE_PLACE, m_distanceItem);
    static constexpr struct {
        int label, index;
        UINT format;
    } kLinks[] = {{2099, 4, kLeftVCentre}, {2100, 5, DT_SINGLELINE}, {1869, 6, DT_SINGLELINE},
                  {2101, 7, kLeftVCentre}, {2102, 8, kLeftVCentre},  {2103, 9, kLeftVCentre},
                  {2104, 10, kLeftVCentre}};
    for (const auto& l : kLinks)
        AddLink(l.label, "MOONS:", l.index, 0, l.format);
    SetFonts(2, {1542, 1011, 1987, 1988, 1991, 1992, 1994, 1995, 1996, 1997, 1998, 1999, 2000, 2002});
    SetFonts(1, {2078, 2033});
    SetFonts(3, {1989, 1990});
    CheckDlgButton(IDC_MOTION_LABELS, 1);
    UpdateOrbitFields();
    return TRUE;
}

void CMoonMotionPage::UpdateOrbitFields()
{
    int32_t jd = 0;
    double fraction = 0;
    DocumentTime(jd, fraction);
    ApplyFields(MoonMotionFields(m_moonIndex, m_planetIndex, jd, fraction, InfoRecord(m_moonIndex)));
}

// Brings texts and diagram to the document's current time. The diagram is left out while its
// window does not exist, as the texts do not depend on it.
void CMoonMotionPage::Refresh()
{
    UpdateOrbitFields();
    if (m_pOrbitWnd->GetSafeHwnd())
        m_pOrbitWnd->UpdatePositions();
}

void CMoonMotionPage::OnPaint()
{
    CPaintDC dc(this);
    DrawSunkenFrame(&dc, ControlRect(IDC_MOTION_FRAME));
}

void CMoonMotionPage::OnShowLabels()
{
    m_pOrbitWnd->SetShowLabels(IsDlgButtonChecked(IDC_MOTION_LABELS) ? TRUE : FALSE, TRUE);
}

void CMoonMotionPage::OnDistanceChoice(UINT id)
{
    // The same steps as in OnInitDialog; the two tables must agree, or choosing the item already
    // shown would change the view. Command 33179 gives item 1 and a distance of 250.
    static constexpr int kRadii[3] = {50, 250, 1000};
    m_distanceItem = int(id) - 33178;
    if (m_pDistanceField)
        m_pDistanceField->SetCurrentItem(m_distanceItem);
    m_pOrbitWnd->SetViewDistance(kRadii[m_distanceItem], TRUE);
}

BEGIN_MESSAGE_MAP(CMoonPhysicalPage, CInfoPage)
    ON_WM_PAINT()
    ON_COMMAND_RANGE(33175, 33176, OnValueMode)
END_MESSAGE_MAP()

CMoonPhysicalPage::CMoonPhysicalPage(int moon, int planet) : CInfoPage(IDD_MOON_PHYSICAL_PAGE), m_moonIndex(moon), m_planetIndex(planet)
{
    m_nameFont.CreateFont(13, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                          PROOF_QUALITY, DEFAULT_PITCH, "Arial");
    // The call also sets m_pictureKind, which OnPaint later uses to decide whether a size disc
    // belongs on this picture and at what scale.
    m_pPicture = LoadPicture(MoonPicture(moon, &m_pictureKind).c_str());
}

CMoonPhysicalPage::~CMoonPhysicalPage()
{
    m_pPicture->Unload();
    m_pPicture->Release();
}

BOOL CMoonPhysicalPage::OnInitDialog()
{
    CInfoPage::OnInitDialog();
    m_pModeField = MakeChoiceField(300, 2024, m_valueMode);
    AddLink(2109, "MOONS:", 11, 0, kLeftVCentre);
    AddLink(2111, "MOONS:", 12, 0, kLeftVCentre);
    // Must be taken before the first UpdateFields, which may widen the control; afterwards the
    // template's narrow width could no longer be read from it.
    m_massPlace = ControlRect(2194);
    UpdateFields();
    SetFonts(2, {2032, 2034, 2062, 2063, 2038, 2027, 2194, 2035, 2036, 2037, 2040, 2041, 2017});
    return TRUE;
}

// Needs the records of this moon, the Moon (9), its planet and the Earth (2); without one of them
// the texts stay, but the mass is still placed. The placing follows ApplyFields because it depends
// on whether the power of ten is shown.
void CMoonPhysicalPage::UpdateFields()
{
    const PlanetInfoRecord* m = InfoRecord(m_moonIndex);
    const PlanetInfoRecord* lunar = InfoRecord(9);
    const PlanetInfoRecord* planet = InfoRecord(m_planetIndex);
    const PlanetInfoRecord* earth = InfoRecord(2);
    if (m && lunar && planet && earth)
        ApplyFields(MoonPhysicalFields(m_valueMode, m_moonIndex, *m, *lunar, *planet, *earth));
    // A mass without its power of ten stands in the column of the other values.
    CWnd* mass = GetDlgItem(2194);
    CWnd* power = GetDlgItem(2035);
    if (mass && power && !m_massPlace.IsRectEmpty()) {
        // Starting from the saved place, not from the current one, lets the mass return to its
        // narrow width when a later mode shows the power again.
        CRect r = m_massPlace;
        const CRect column = ControlRect(2027);
        // The style bit tells whether this control itself is shown. IsWindowVisible would also be
        // false while the dialog is still hidden, as it can be during OnInitDialog.
        if (!(power->GetStyle() & WS_VISIBLE) && !column.IsRectEmpty())
            r.right = column.right;
        mass->SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CMoonPhysicalPage::OnValueMode(UINT id)
{
    m_valueMode = int(id) - 33175;
    if (m_pModeField)
        m_pModeField->SetCurrentItem(m_valueMode);
    UpdateFields();
}

void CMoonPhysicalPage::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    // Also returns the picture's rectangle in r, from which the centre of the disc is measured.
    DrawPictureBeside(&dc, m_pPicture, 2024, &r);
    if (m_pictureKind == 0)
        return;
    const double R = GetPlanetRadius(m_moonIndex);
    const std::string name = SolarBodyName(m_moonIndex);
    // The two comparison pictures have different scales and centres. Kind 1 takes 37 pixels per
    // 500 units of radius, so 250 gives 18.5 + 1, cut to 19; the other takes 20 per 100, so 100
    // gives 21. The added 1 keeps even a tiny moon visible.
    if (m_pictureKind == 1)
        DrawSizeDisc(&dc, &m_nameFont, r.left + 139, r.top + 139, int(std::trunc(R * 37 / 500 + 1)), name.c_str());
    else
        DrawSizeDisc(&dc, &m_nameFont, r.left + 141, r.top + 130, int(std::trunc(R * 20 / 100 + 1)), name.c_str());
}
