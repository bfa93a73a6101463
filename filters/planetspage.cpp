/*
 * Runs the page that sets display mode, magnification, label, orbit and trail body by body, with
 * column headers acting on all rows and a slider for the magnified bodies. DoDataExchange loads
 * the document's settings into m_rows, and OnInitDialog builds the controls from them. Later
 * changes go the other way: OnCommand and WindowProc adjust the controls, then UpdateData(TRUE)
 * writes everything to the working document and posts the change. m_updating is raised around
 * changes the page makes itself, so that they are not taken for typing or saved one by one.
 */
#include "filters/planetspage.h"
#include "document/nx3doc.h"
#include "filters/picturewnd.h"
#include "filters/rangeslider.h"
#include "res/resids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

enum : int {
    kShowGroup = 1889, kAllLabel = 1768, kFirstPlace = 1014, kFirstRowLabel = 1774, kMagnificationGroup = 1784,
    kSliderPlace = 1785, kScale10a = 1786, kScale10b = 1787, kScale1 = 1788, kExponent4 = 1696, kExponent2 = 1694,
    kPhases = 1661, kAtmosphere = 1659, kRings = 1660, kGuides = 1648, kPoles = 1650, kEquator = 1651,
    kZeroMeridian = 1652, kGrid = 1653, kNumbering = 1654, kFeatures = 1655,
};

// The template's check boxes and the switches they stand for, in exchange order.
using Switch = SettingSwitch;
const Switch kSwitches[10] = {
    {kPhases, &DisplaySettings::m_planetPhases},      {kAtmosphere, &DisplaySettings::m_atmosphereOn},
    {kRings, &DisplaySettings::m_ringsOn},            {kGuides, &DisplaySettings::m_planetGuidesOn},
    {kPoles, &DisplaySettings::m_planetPoles},        {kEquator, &DisplaySettings::m_planetEquator},
    {kZeroMeridian, &DisplaySettings::m_planetZeroMeridian}, {kGrid, &DisplaySettings::m_planetGrid},
    {kNumbering, &DisplaySettings::m_planetNumbering}, {kFeatures, &DisplaySettings::m_planetFeatures},
};

// Faces of the buttons when the pictures of the installation lack their part.
const char* const kHeaderText[8] = {"off", "ic", "dk", "im", "mg", "lb", "or", "tr"};
const char* const kColumnText[7] = {"", "ic", "dk", "im", "lb", "or", "tr"};

// The option column under header q (the magnified checks sit under header 4).
int HeaderColumn(int q) { return q <= 3 ? q : q - 1; }

}  // namespace

// Packs value and availability together: in state and magnified, bit 0 is the check and bit 1 says
// the control is enabled, while a negative magnification marks a disabled edit. For mode 1 with
// magnification 100, state[1] is 3, the other three modes are 2, magnification is -100 and label
// and trail are enabled. Modes above 3 are read as 0.
BodyRow LoadBodyRow(const DisplaySettings& d, int body)
{
    BodyRow row{};
    int mode = d.m_bodyDisplayMode[body];
    if (mode > 3)
        mode = 0;
    const bool shown = mode != 0, sized = mode >= 2;
    for (int q = 0; q < 4; ++q)
        row.state[q] = q == mode ? 3 : 2;
    row.magnification = sized ? d.m_bodyMagnification[body] : -std::abs(int(d.m_bodyMagnification[body]));
    row.magnified = (d.m_bodyMagnified[body] ? 1 : 0) + (sized ? 2 : 0);
    row.state[4] = (d.m_bodyLabel[body] ? 1 : 0) + (shown ? 2 : 0);
    row.state[5] = (d.m_bodyOrbit[body] ? 1 : 0) + 2;
    row.state[6] = (d.m_bodyTrail[body] ? 1 : 0) + (shown ? 2 : 0);
    return row;
}

// Looks only at bit 0 and drops the magnification's sign, so it accepts rows from LoadBodyRow as
// well as the plain 0 and 1 that DoDataExchange collects. The first checked mode wins; with none
// of the first three checked, mode 3 is stored.
void StoreBodyRow(DisplaySettings& d, int body, const BodyRow& row)
{
    d.m_bodyMagnification[body] = int16_t(std::abs(row.magnification));
    d.m_bodyMagnified[body] = uint8_t(row.magnified & 1);
    d.m_bodyLabel[body] = uint8_t(row.state[4] & 1);
    d.m_bodyOrbit[body] = uint8_t(row.state[5] & 1);
    d.m_bodyTrail[body] = uint8_t(row.state[6] & 1);
    d.m_bodyDisplayMode[body] = (row.state[0] & 1) ? 0 : (row.state[1] & 1) ? 1 : (row.state[2] & 1) ? 2 : 3;
}

// Numbering depends on two checks, guides and grid, the others on guides alone. Controls the page
// does not have are skipped, and the checks themselves are kept while disabled.
void EnableSurfaceGuides(CWnd& page)
{
    const bool guides = page.IsDlgButtonChecked(kGuides) == BST_CHECKED;
    const bool grid = page.IsDlgButtonChecked(kGrid) == BST_CHECKED;
    for (int id : {kPoles, kEquator, kZeroMeridian, kGrid, kFeatures})
        if (CWnd* c = page.GetDlgItem(id))
            c->EnableWindow(guides);
    if (CWnd* c = page.GetDlgItem(kNumbering))
        c->EnableWindow(guides && grid);
}

// Headers 4 to 7 toggle by themselves; 0 to 3 act as a radio group whose checks the page sets. The
// glyph for q = 5 is cut at x = 71, 13 wide. The header keeps a pointer to symbols, which must
// therefore outlive it. The window is created hidden and shown once its face is set.
CPictureWnd* MakeColumnHeader(CWnd* page, int q, const DibFile& symbols, CFont* font, int x, int y, int w, int h)
{
    auto* header = new CPictureWnd;
    header->CreateStyled(CPlanetsFilterPage::kFirstHeader + q, page, x, y, w, h, WS_CHILD);
    if (q >= 4)
        header->SetToggleMode(true);
    BmpInfoHeader sh{};
    const int glyphHeight = GetBmpHeader(symbols.GetPacked(), sh) ? std::abs(sh.height) - 5 : 0;
    if (glyphHeight > 0 && PictureCovers(symbols, 14 * q + 1, 1, 13, glyphHeight)) {
        header->SetPicture(&symbols, 14 * q + 1, 1, 13, glyphHeight);
        header->SetKeyColors(255, 0, CPictureWnd::kButtonText);
    } else {
        header->SetText(kHeaderText[q], 3, CPictureWnd::kButtonText, font, w - 4, 14);
    }
    header->ShowWindow(SW_SHOW);
    return header;
}

// Brings the field into 1 .. 10000: empty or "0" becomes "1", "20000" becomes "10000". Setting the
// text raises EN_CHANGE, so the page calls this with m_updating raised.
void ClampMagnificationText(CWnd& parent, int editId)
{
    BOOL ok = FALSE;
    const UINT v = parent.GetDlgItemInt(editId, &ok, FALSE);
    if (!ok || v == 0)
        parent.SetDlgItemText(editId, "1");
    else if (v > 10000)
        parent.SetDlgItemText(editId, "10000");
}

// The scale is logarithmic, ten steps to each power of ten, rounded to a whole number: 3 gives 2
// (from 1.995), 20 gives 100 and 40 gives 10000.
int CPlanetsFilterPage::SliderMagnification(int v)
{
    return int(std::ceil(std::pow(10.0, v / 10.0) - 0.5));
}

// Inverse of SliderMagnification, to the nearest step only: 500 gives 27, which converts back to
// 501. Taking the absolute value admits the negative numbers of disabled rows, and the minimum of
// 1 keeps zero out of the logarithm.
int CPlanetsFilterPage::SliderValue(int magnification)
{
    return int(std::log10(std::max(1, std::abs(magnification))) * 10 + 0.5);
}

const char* CPlanetsFilterPage::ColumnText(int column)
{
    return column >= 0 && column < kColumns ? kColumnText[column] : "";
}

CPlanetsFilterPage::CPlanetsFilterPage(CNX3Doc* doc)
    : CFilterPage(IDD_FILTER_PLANETS, doc, 0), m_pMagnificationSlider(new CRangeSlider)
{
    m_pMagnificationSlider->SetRange(0, 40, FALSE);
    m_symbols.SetName("Media:Filters:Planets.bmp");
    m_pictures.SetName("Media:Filters:Plan256.bmp");
}

CPlanetsFilterPage::~CPlanetsFilterPage()
{
    for (CButton* c : m_magnifiedChecks)
        delete c;
    // The slider is made in the constructor, so it has to be freed here even if the dialog was
    // never opened.
    delete m_pMagnificationSlider;
}

BOOL CPlanetsFilterPage::OnInitDialog()
{
    CFilterPage::OnInitDialog();

    // Column headers.
    m_symbols.Load();
    for (int q = 0; q < 8; ++q) {
        const CRect r = ChildRect(kFirstPlace + q);
        m_headers[q] = MakeColumnHeader(this, q, m_symbols, m_pSmallFont, r.left, r.top, r.Width(), r.Height());
    }

    // The option buttons, one row per body.
    m_pictures.Load();
    for (int q = 0; q < kColumns; ++q) {
        // Place 4 belongs to the magnified checks, so columns 4 to 6 use places 5 to 7.
        const CRect place = ChildRect(q <= 3 ? kFirstPlace + q : kFirstPlace + 1 + q);
        for (int r = 0; r < kRows; ++r) {
            const int y = ChildRect(kFirstRowLabel + r).top;
            auto* b = new CPictureWnd;
            // OnCommand recovers column and row from this id by dividing by ten, so a column can
            // have at most ten rows. The place's width serves as the height too, which makes the
            // buttons square.
            b->CreateStyled(kFirstButton + 10 * q + r, this, place.left, y, place.Width(), place.Width(), WS_CHILD);
            if (q >= 1) {
                // The picture is a grid of cells 19 by 18 pixels without a column for "off":
                // column 2, row 3 starts at (21, 56).
                const int sx = 19 * (q - 1) + 2, sy = 18 * r + 2;
                if (PictureCovers(m_pictures, sx, sy, 18, 17)) {
                    b->SetPicture(&m_pictures, sx, sy, 18, 17);
                    b->SetKeyColors(255, 1, CPictureWnd::kButtonText);
                } else {
                    b->SetText(kColumnText[q], 2, CPictureWnd::kButtonText, m_pSmallFont, place.Width() - 4, 14);
                }
            }
            if (q >= 4)
                b->SetToggleMode(true);
            b->EnableWindow(m_rows[r].state[q] > 1);
            b->SetCheck((m_rows[r].state[q] & 1) != 0);
            if (!(q == 5 && r == 0))   // the Sun has no orbit
                b->ShowWindow(SW_SHOW);
            m_optionButtons[q][r] = b;
        }
    }

    // Magnified checks and magnification edits.
    const CRect magnifiedPlace = ChildRect(kFirstPlace + 4);
    const CRect group = ChildRect(kMagnificationGroup);
    for (int r = 0; r < kRows; ++r) {
        const int y = ChildRect(kFirstRowLabel + r).top;
        auto* c = new CButton;
        c->Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                  CRect(magnifiedPlace.left + 5, y, magnifiedPlace.left + 20, y + 21), this, UINT(kFirstMagnified + r));
        c->EnableWindow(m_rows[r].magnified > 1);
        c->SetCheck((m_rows[r].magnified & 1) ? BST_CHECKED : BST_UNCHECKED);
        m_magnifiedChecks[r] = c;

        // The template's edit gives way to a digits-only field at the row.
        if (CWnd* old = GetDlgItem(kFirstEdit + r))
            old->DestroyWindow();
        CNumberEdit& e = m_magnificationEdits[r];
        e.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                 CRect(group.left + 5, y, group.left + 65, y + 21), this, UINT(kFirstEdit + r));
        e.SetLimitText(5);
        e.EnableWindow(m_rows[r].magnification >= 0);
        // Filling the field raises EN_CHANGE, which would otherwise count as an edit by the user.
        ++m_updating;
        SetDlgItemInt(kFirstEdit + r, UINT(std::abs(m_rows[r].magnification)), FALSE);
        --m_updating;
    }

    // The magnification slider: 1, 100 and 10000 times.
    const CRect sliderPlace = ChildRect(kSliderPlace);
    m_pMagnificationSlider->Create(SLS_THINTRACK | SLS_TICKS | SLS_NOLOWTHUMB | SLS_ENDMARGINS | SLS_VERTICAL, sliderPlace,
                                   this, kSliderId);
    m_pMagnificationSlider->SetStep(2);
    m_pMagnificationSlider->SetTickSpacing(20, FALSE);
    m_pMagnificationSlider->SetBands(4, 1, FALSE);
    // The slider starts at the smallest magnification among the checked bodies: with 100 and 1000
    // checked it stands at 20. With none checked it stays at the top, 40.
    int value = 40;
    for (int r = 0; r < kRows; ++r)
        if (m_rows[r].magnified & 1)
            value = std::min(value, SliderValue(m_rows[r].magnification));
    m_pMagnificationSlider->SetValues(0, value, FALSE);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    m_pMagnificationSlider->SetColors(0x808080, face, 0x808080, face, m_scaleColor, TRUE);

    EnableSurfaceGuides(*this);
    UpdateHeaders();

    for (int id : {kMagnificationGroup, kExponent4, kExponent2})
        if (CWnd* c = GetDlgItem(id))
            c->SendMessage(WM_SETFONT, WPARAM(m_pSmallFont ? m_pSmallFont->GetSafeHandle() : nullptr), FALSE);
    std::vector<int> bold = {kShowGroup, kAllLabel, kPhases, kGuides, kPoles, kEquator, kZeroMeridian, kGrid,
                             kNumbering, kFeatures, kScale10a, kScale10b, kScale1, kAtmosphere, kRings};
    for (int r = 0; r < kRows; ++r) {
        bold.push_back(kFirstRowLabel + r);
        bold.push_back(kFirstEdit + r);
    }
    for (int id : bold)
        if (CWnd* c = GetDlgItem(id))
            c->SendMessage(WM_SETFONT, WPARAM(m_pBoldFont ? m_pBoldFont->GetSafeHandle() : nullptr), FALSE);
    // Set last: until now OnCommand must not save, because the controls were incomplete and would
    // have overwritten the settings.
    m_initialised = 1;
    return TRUE;
}

// Reads from m_pDoc but writes to m_pWorkDoc. Loading fills m_rows without touching the row
// controls, which OnInitDialog sets up from it; only the ten check boxes are refreshed here.
void CPlanetsFilterPage::DoDataExchange(CDataExchange* pDX)
{
    CFilterPage::DoDataExchange(pDX);
    const bool saving = pDX->m_bSaveAndValidate;
    if (!saving && m_pDoc) {
        const DisplaySettings& d = m_pDoc->GetDisplaySettings();
        for (int i = 0; i < 10; ++i)
            m_checks[i] = d.*kSwitches[i].field ? 1 : 0;
        for (int r = 0; r < kRows; ++r)
            m_rows[r] = LoadBodyRow(d, RowBody(r));
    }
    for (int i = 0; i < 10; ++i)
        DDX_Check(pDX, kSwitches[i].id, m_checks[i]);
    if (!saving || !m_pWorkDoc)
        return;
    // From here on the rows hold plain 0 or 1: the enabled bit is gone, and only StoreBodyRow may
    // rely on them.
    for (int q = 0; q < kColumns; ++q)
        for (int r = 0; r < kRows; ++r)
            if (m_optionButtons[q][r])
                m_rows[r].state[q] = m_optionButtons[q][r]->GetCheck() ? 1 : 0;
    for (int r = 0; r < kRows; ++r) {
        m_rows[r].magnification = int(GetDlgItemInt(kFirstEdit + r, nullptr, FALSE));
        if (m_magnifiedChecks[r])
            m_rows[r].magnified = m_magnifiedChecks[r]->GetCheck() == BST_CHECKED ? 1 : 0;
    }
    DisplaySettings& d = m_pWorkDoc->GetDisplaySettings();
    for (int i = 0; i < 10; ++i)
        d.*kSwitches[i].field = int16_t(m_checks[i]);
    for (int r = 0; r < kRows; ++r)
        StoreBodyRow(d, RowBody(r), m_rows[r]);
    PostChanged();
}

// A header is checked only when its whole column is; a control that does not exist counts as
// unchecked. The hidden orbit button of row 0 is passed over, since the user could never check it
// and the header would stay off.
void CPlanetsFilterPage::UpdateHeaders()
{
    for (int q = 0; q < 8; ++q) {
        if (!m_headers[q])
            continue;
        bool all = true;
        for (int r = 0; r < kRows; ++r) {
            if (q == 4) {
                all = all && m_magnifiedChecks[r] && m_magnifiedChecks[r]->GetCheck() == BST_CHECKED;
            } else {
                const int column = HeaderColumn(q);
                const bool sunOrbit = column == 5 && r == 0;
                all = all && (sunOrbit || (m_optionButtons[column][r] && m_optionButtons[column][r]->GetCheck()));
            }
        }
        m_headers[q]->SetCheck(all);
    }
}

// Black tells that the slider made the last change to the magnifications, grey that a magnified
// body's number or a magnified check was changed by hand. The labels take the colour in
// WM_CTLCOLORSTATIC, so they have to be repainted.
void CPlanetsFilterPage::SetScaleColor(COLORREF colour)
{
    if (m_scaleColor == colour)
        return;
    m_scaleColor = colour;
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    m_pMagnificationSlider->SetColors(0x808080, face, 0x808080, face, m_scaleColor, TRUE);
    for (int id : {kScale10a, kScale10b, kScale1, kExponent4, kExponent2})
        if (CWnd* c = GetDlgItem(id))
            c->Invalidate(TRUE);
}

// Makes the four mode buttons of a row exclusive and enables what the mode allows: mode 1 gives
// label and trail but no magnification, mode 0 none of them. The orbit button, column 5, is left
// alone because it is available in every mode.
void CPlanetsFilterPage::SelectMode(int row, int column)
{
    for (int q = 0; q < 4; ++q)
        if (m_optionButtons[q][row])
            m_optionButtons[q][row]->SetCheck(q == column);
    const bool sized = column >= 2, shown = column != 0;
    m_magnificationEdits[row].EnableWindow(sized);
    if (m_magnifiedChecks[row])
        m_magnifiedChecks[row]->EnableWindow(sized);
    for (int q : {4, 6})
        if (m_optionButtons[q][row])
            m_optionButtons[q][row]->EnableWindow(shown);
}

// These values are not part of BodyRow, so StoreBodyRow does not carry them and they are written
// directly. OnCommand's UpdateData afterwards posts the change.
void CPlanetsFilterPage::WriteFeatures()
{
    if (!m_pWorkDoc)
        return;
    const bool on = IsDlgButtonChecked(kFeatures) == BST_CHECKED;
    DisplaySettings& d = m_pWorkDoc->GetDisplaySettings();
    d.m_bodyFeatures[1] = on ? 12 : 0;   // Venus
    d.m_bodyFeatures[2] = on ? 3 : 0;    // the Earth: cities and observatories
    d.m_bodyFeatures[3] = on ? 12 : 0;   // Mars
}

// Clamps before saving, so that an empty or too large number never reaches the settings from here.
// Clearing m_editChanged keeps the loss of focus after Enter from saving the same number again.
void CPlanetsFilterPage::CommitEdit(int row)
{
    if (!m_editChanged || row < 0 || row >= kRows)
        return;
    ++m_updating;
    ClampMagnificationText(*this, kFirstEdit + row);
    --m_updating;
    UpdateData(TRUE);
    m_editChanged = 0;
}

BOOL CPlanetsFilterPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (OnOkOrCancel(id))
        return TRUE;
    if (id >= kFirstEdit && id < kFirstEdit + kRows) {
        const int row = id - kFirstEdit;
        // Typing only marks the field as changed; half-typed numbers are not saved. This branch
        // returns before the UpdateData below, leaving the save to CommitEdit.
        if (code == EN_CHANGE && !m_updating) {
            if (m_magnifiedChecks[row] && m_magnifiedChecks[row]->GetCheck() == BST_CHECKED)
                SetScaleColor(kGreyScale);
            m_editChanged = 1;
        } else if (code == EN_KILLFOCUS) {
            CommitEdit(row);
        }
        return CFilterPage::OnCommand(wParam, lParam);
    }
    if (id == kGuides || id == kGrid) {
        EnableSurfaceGuides(*this);
    } else if (id == kFeatures) {
        WriteFeatures();
    } else if (id >= kFirstHeader && id < kFirstHeader + 4) {
        const int q = id - kFirstHeader;
        // These headers do not toggle, so a check found here was there before the click: all rows
        // have this mode already.
        if (m_headers[q]->GetCheck())
            return TRUE;
        for (int k = 0; k < 4; ++k)
            m_headers[k]->SetCheck(k == q);
        // Each simulated click runs SelectMode for its row. Raising m_updating holds back their
        // saves, so the whole column is stored once, at the end of the outer call.
        ++m_updating;
        for (int r = 0; r < kRows; ++r)
            SendMessage(WM_COMMAND, MAKEWPARAM(kFirstButton + 10 * q + r, BN_CLICKED), 0);
        --m_updating;
    } else if (id == kFirstHeader + 4) {
        // The header has already toggled itself, so its check is the new value for all rows,
        // including those whose check is disabled.
        const bool on = m_headers[4]->GetCheck();
        for (CButton* c : m_magnifiedChecks)
            if (c)
                c->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
    } else if (id > kFirstHeader + 4 && id < kFirstHeader + 8) {
        const int column = id - kFirstHeader - 1;
        const bool on = m_headers[id - kFirstHeader]->GetCheck();
        for (int r = 0; r < kRows; ++r)
            if (m_optionButtons[column][r])
                m_optionButtons[column][r]->SetCheck(on);
    } else if (id >= kFirstButton && id < kFirstButton + 10 * kColumns) {
        // An offset of 52 from kFirstButton is column 5, row 2.
        const int q = (id - kFirstButton) / 10, r = (id - kFirstButton) % 10;
        if (q <= 3)
            SelectMode(r, q);
        UpdateHeaders();
    } else if (id >= kFirstMagnified && id < kFirstMagnified + kRows) {
        UpdateHeaders();
        SetScaleColor(kGreyScale);
    }
    if (m_initialised && !m_updating)
        UpdateData(TRUE);
    return CFilterPage::OnCommand(wParam, lParam);
}

LRESULT CPlanetsFilterPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case UM_SLIDER_MOVED: {
        SetScaleColor(0);
        const int m = SliderMagnification(HIWORD(lParam));
        // Writing the fields raises EN_CHANGE; without the guard that would turn the scale grey
        // again and mark an edit as pending. While the slider moves only the texts change, and the
        // save waits for its release.
        ++m_updating;
        for (int r = 0; r < kRows; ++r)
            if (m_magnifiedChecks[r] && m_magnifiedChecks[r]->GetCheck() == BST_CHECKED)
                SetDlgItemInt(kFirstEdit + r, UINT(m), FALSE);
        --m_updating;
        return 0;
    }
    case UM_SLIDER_RELEASED:
        SetScaleColor(0);
        UpdateData(TRUE);
        return 0;
    case UM_FIELD_ENTER:
        if (int(wParam) >= kFirstEdit && int(wParam) < kFirstEdit + kRows)
            CommitEdit(int(wParam) - kFirstEdit);
        return 0;
    case UM_FIELD_ESCAPE: PostCancelToSheet(); return 0;
    case UM_FIELD_PREV:
    case UM_FIELD_NEXT: SendMessage(WM_NEXTDLGCTL, message == UM_FIELD_PREV ? 1 : 0, 0); return 0;
    case WM_CTLCOLORSTATIC: {
        const int id = ::GetDlgCtrlID(HWND(lParam));
        // Only the five scale labels follow the slider's colour. The brush returned paints their
        // background; other static controls go on to the base class.
        if (id == kScale10a || id == kScale10b || id == kScale1 || id == kExponent4 || id == kExponent2) {
            ::SetTextColor(HDC(wParam), m_scaleColor);
            ::SetBkMode(HDC(wParam), TRANSPARENT);
            return LRESULT(::GetSysColorBrush(COLOR_BTNFACE));
        }
        break;
    }
    default: break;
    }
    return CFilterPage::WindowProc(message, wParam, lParam);
}
