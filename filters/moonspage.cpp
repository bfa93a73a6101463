/*
 * Runs a filter page that sets how the moons of one planet at a time are displayed. The selector
 * window keeps the settings of all planets in m_rows and shows a scrolling part of one planet's
 * moons; the page adds column headers, a magnification slider and general check boxes.
 * DoDataExchange fills m_rows from the document and on saving writes them to the work document.
 * Clicks in the selector change m_rows and then ask the page to save, while headers and slider
 * reach the selector as messages. The m_updating counter marks changes made by the code itself, so
 * that they are not treated as typing.
 */
#include "filters/moonspage.h"
#include "document/nx3doc.h"
#include "framework/codes.h"
#include "ephemeris/kosmil32.h"
#include "filters/picturewnd.h"
#include "filters/rangeslider.h"
#include "framework/objectnames.h"
#include "panels/controls.h"
#include "panels/fieldedits.h"
#include "res/resids.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

// Index of the planet shown, 0 to 6. It lives outside the page, so a page opened later starts on
// the planet chosen last.
int g_MoonsPlanet = 0;

namespace {

enum : int {
    kShowGroup = 1230, kPlanetLabel = 1767, kPlanetPlace = 1766, kAllLabel = 1768, kSelectorPlace = 1765,
    kPhases = 1661, kGuides = 1648, kPoles = 1650, kEquator = 1651, kZeroMeridian = 1652, kGrid = 1653,
    kNumbering = 1654, kFeatures = 1655, kMagnificationBox = 13000,
    // Button ids are kFirstButton + 8 * column + row, so a column may have at most 8 rows. Column
    // 4, row 3 is 10035, which WindowProc splits again as 35 / 8 = 4 and 35 % 8 = 3. Edits and
    // check boxes simply add the row.
    kFirstButton = 10000, kFirstEdit = 1818, kFirstCheck = 12000,
};

using Switch = SettingSwitch;
// Entry k belongs to the page's m_checks[k]; loading, exchange and saving all walk the table by
// the same index.
const Switch kSwitches[8] = {
    {kPhases, &DisplaySettings::m_moonPhases},       {kGuides, &DisplaySettings::m_moonGuidesOn},
    {kPoles, &DisplaySettings::m_moonPoles},         {kEquator, &DisplaySettings::m_moonEquator},
    {kZeroMeridian, &DisplaySettings::m_moonZeroMeridian}, {kGrid, &DisplaySettings::m_moonGrid},
    {kNumbering, &DisplaySettings::m_moonNumbering}, {kFeatures, &DisplaySettings::m_moonFeatures},
};

// The option column under header q (the magnified checks sit under header 4).
int HeaderColumn(int q) { return q <= 3 ? q : q - 1; }

}  // namespace

// ---- the moons of one planet -------------------------------------------------------------

BOOL CMoonsSelectorWnd::Create(const RECT& rect, CMoonsFilterPage* page, UINT id, CFont* bold, CFont* small, int planet)
{
    // The page is stored first because SetPlanet, at the end, gets the moon count through it.
    m_pPage = page;
    m_pBoldFont = bold;
    m_pSmallFont = small;
    // The window leaves two strips of its background unerased, where the page's
    // "Magnification" box runs down behind it: it shows what lies beneath there.
    if (!CWnd::CreateEx(WS_EX_TRANSPARENT, nullptr, "",
                        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER | WS_VSCROLL | WS_TABSTOP, rect, page, id))
        return FALSE;
    CRect client;
    GetClientRect(&client);
    m_height = client.Height();
    for (int r = 0; r < kRows; ++r) {
        // The client height less 10 is divided into eight rows. With a height of 210 the rows
        // start at 7, 32, 57 and so on, in step with the names drawn by Paint.
        const int y = (m_height - 10) * r / 8 + 7;
        for (int d = 0; d < kColumns; ++d) {
            // Columns 0 to 3 stand at 80, 101, 122 and 143, and columns 4 to 6 at 251, 272 and
            // 293. The gap between them takes the magnification edit and its check box.
            const int x = d <= 3 ? 80 + 21 * d : 167 + 21 * d;
            auto* b = new CPictureWnd;
            b->CreateStyled(kFirstButton + 8 * d + r, this, x, y, 21, 21, WS_CHILD);
            // Columns 0 to 3 are alternatives and are switched by OnButton; the later columns are
            // independent on/off buttons.
            if (d >= 4)
                b->SetToggleMode(true);
            m_buttons[d][r] = b;
        }
        m_edits[r].Create(WS_CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, CRect(174, y, 224, y + 21), this,
                          UINT(kFirstEdit + r));
        // Five digits are enough for 10000, the upper end of the slider's scale.
        m_edits[r].SetLimitText(5);
        if (m_pBoldFont)
            m_edits[r].SendMessage(WM_SETFONT, WPARAM(m_pBoldFont->GetSafeHandle()), FALSE);
        auto* c = new CButton;
        c->Create("", WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, CRect(229, y, 244, y + 21), this, UINT(kFirstCheck + r));
        m_checks[r] = c;
    }
    SetPlanet(planet);
    return TRUE;
}

int CMoonsSelectorWnd::Count() const
{
    return m_pPage ? m_pPage->GetMoonCount(m_planet) : 0;
}

void CMoonsSelectorWnd::UpdateHeaders()
{
    if (!m_pPage)
        return;
    const int count = Count();
    for (int q = 0; q < 8; ++q) {
        // A header appears pressed when bit 0 is set for every moon of the planet, and stays up
        // when there are no moons. Header 4 reads the magnified flag, while headers 5 to 7 read
        // state columns 4 to 6.
        bool all = count > 0;
        for (int i = 0; i < count; ++i)
            all = all && ((q == 4 ? m_rows[m_planet][i].magnified : m_rows[m_planet][i].state[HeaderColumn(q)]) & 1);
        if (CPictureWnd* h = m_pPage->GetHeader(q))
            h->SetCheck(all);
    }
}

// Switches the selector to another planet and brings everything that depends on it along: headers,
// picture sheet, rows, scroll bar and slider. Scrolling starts again at the first moon.
void CMoonsSelectorWnd::SetPlanet(int planet)
{
    m_planet = std::clamp(planet, 0, kGroups - 1);
    m_top = 0;
    UpdateHeaders();
    char name[64];
    std::snprintf(name, sizeof name, "Media:Filters:Moons%d.bmp", m_planet);
    m_pictures.SetName(name);
    m_pictures.Load();
    ShowRows();
    const int count = Count();
    if (GetSafeHwnd()) {
        ShowScrollBar(SB_VERT, count > kRows);
        if (count > kRows) {
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            si.nMin = 0;
            // Windows limits the position to nMax - nPage + 1, which makes the last position count
            // - kRows, the same limit as in Scroll. For 16 moons and a page of 8 rows that is 15 -
            // 8 + 1 = 8.
            si.nMax = count - 1;
            si.nPage = kRows;
            si.nPos = m_top;
            SetScrollInfo(SB_VERT, &si, TRUE);
        }
    }
    if (m_pPage && m_pPage->m_pMagnificationSlider->GetSafeHwnd()) {
        // The slider shows the smallest magnification among the magnified moons, and 40, the end
        // of its range, when none is magnified.
        int value = 40;
        for (int i = 0; i < count; ++i)
            if (m_rows[m_planet][i].magnified & 1)
                value = std::min(value, CPlanetsFilterPage::SliderValue(m_rows[m_planet][i].magnification));
        m_pPage->m_pMagnificationSlider->SetValues(0, value, TRUE);
    }
    if (GetSafeHwnd())
        InvalidateRect(CRect(0, 0, 80, m_height), TRUE);
}

void CMoonsSelectorWnd::ShowRows()
{
    if (!GetSafeHwnd())
        return;
    const int count = Count();
    // Setting the edits' text below sends EN_CHANGE; while the counter is raised it is not taken
    // for something the user typed.
    ++m_updating;
    for (int r = 0; r < kRows; ++r) {
        const int i = r + m_top;
        const bool shown = i < count;
        for (int d = 0; d < kColumns; ++d) {
            CPictureWnd* b = m_buttons[d][r];
            if (!shown) {
                b->ShowWindow(SW_HIDE);
                continue;
            }
            if (d >= 1) {
                // The sheet has one cell per column and moon, 19 pixels apart across and 18 down.
                // Column 1 of moon 3 starts at x = 2, y = 56. When the sheet does not cover the
                // cell, a text stands in for the picture.
                const int sx = 19 * d - 17, sy = 18 * i + 2;
                if (PictureCovers(m_pictures, sx, sy, 18, 17)) {
                    b->SetPicture(&m_pictures, sx, sy, 18, 17);
                    b->SetKeyColors(255, 1, CPictureWnd::kButtonText);
                } else {
                    b->SetText(CPlanetsFilterPage::ColumnText(d), 2, CPictureWnd::kButtonText, m_pSmallFont, 17, 14);
                }
            }
            // Bit 0 of a state means pressed and the added 2 means enabled: 3 is pressed and
            // usable, 1 pressed but greyed, 2 usable and up, 0 neither.
            const int state = m_rows[m_planet][i].state[d];
            b->SetCheck((state & 1) != 0);
            b->EnableWindow(state >= 2);
            b->ShowWindow(SW_SHOW);
        }
        const int magnification = shown ? m_rows[m_planet][i].magnification : 0;
        // The edit is enabled or disabled before its text is set, because the EN_CHANGE handler
        // takes the sign from the enabled state. For -500 the edit is greyed and shows 500, and
        // the handler stores -500 again; in the other order the sign could flip.
        m_edits[r].EnableWindow(magnification > 0);
        SetDlgItemInt(kFirstEdit + r, UINT(std::abs(magnification)), FALSE);
        m_edits[r].ShowWindow(shown ? SW_SHOW : SW_HIDE);
        const int magnified = shown ? m_rows[m_planet][i].magnified : 0;
        // Both branches come to bit 0 of the flag, so a tick is still shown when the box is
        // greyed.
        m_checks[r]->SetCheck((magnified < 2 ? magnified : magnified - 2) ? BST_CHECKED : BST_UNCHECKED);
        m_checks[r]->EnableWindow(magnified >= 2);
        m_checks[r]->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    }
    --m_updating;
    Invalidate(TRUE);
}

// Puts one moon into one of the four exclusive display modes, in m_rows only. Values that do not
// apply in the mode are greyed, not lost: going from mode 2 to mode 1 turns magnification 500 into
// -500 and magnified 3 into 1, and going back restores both.
void CMoonsSelectorWnd::SetMode(int column, int moon)
{
    int* s = m_rows[m_planet][moon].state;
    int& magnification = m_rows[m_planet][moon].magnification;
    int& magnified = m_rows[m_planet][moon].magnified;
    for (int c = 0; c < 4; ++c)
        s[c] = c == column ? 3 : 2;
    const bool sized = column >= 2, shown = column != 0;
    magnification = sized ? std::abs(magnification) : -std::abs(magnification);
    magnified = (magnified & 1) + (sized ? 2 : 0);
    // Mode 0 greys columns 4 and 6; column 5 stays as it is in every mode.
    for (int c : {4, 6})
        s[c] = (s[c] & 1) + (shown ? 2 : 0);
}

// Applies to a row's controls the same rules that SetMode applies to the data. The two must agree,
// or the controls would change state at the next ShowRows.
void CMoonsSelectorWnd::EnableRow(int row, int mode)
{
    const bool sized = mode >= 2, shown = mode != 0;
    m_edits[row].EnableWindow(sized);
    m_checks[row]->EnableWindow(sized);
    m_buttons[4][row]->EnableWindow(shown);
    m_buttons[6][row]->EnableWindow(shown);
}

void CMoonsSelectorWnd::OnButton(int column, int row)
{
    const int i = row + m_top;
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows || i >= Count())
        return;
    // The 2 marks the button as enabled, which it was, since it could be clicked. For columns 0 to
    // 3 SetMode below sets the whole group again.
    m_rows[m_planet][i].state[column] = (m_buttons[column][row]->GetCheck() ? 1 : 0) + 2;
    if (column <= 3) {
        for (int c = 0; c < 4; ++c)
            m_buttons[c][row]->SetCheck(c == column);
        EnableRow(row, column);
        SetMode(column, i);
    }
    UpdateHeaders();
    if (!m_updating && m_pPage)
        m_pPage->UpdateData(TRUE);
}

void CMoonsSelectorWnd::OnCheck(int row)
{
    const int i = row + m_top;
    if (row < 0 || row >= kRows || i >= Count())
        return;
    m_rows[m_planet][i].magnified = (m_checks[row]->GetCheck() == BST_CHECKED ? 1 : 0) + 2;
    UpdateHeaders();
    if (m_pPage) {
        // The slider's scale turns grey, because the slider may no longer match the moons that are
        // now ticked.
        m_pPage->PostMessage(UM_MOONS_MAGNIFICATION_EDITED, 0, 0);
        if (!m_updating)
            m_pPage->UpdateData(TRUE);
    }
}

// Applies a header to the whole planet. Headers 5 to 7 set columns 4 to 6, header 4 the magnified
// flag, and headers 0 to 3 the mode; other numbers change no setting.
void CMoonsSelectorWnd::SetColumn(int header, int value)
{
    ++m_updating;
    const int count = Count();
    if (header >= 5 && header <= 7) {
        const int column = header - 1;
        for (int r = 0; r < kRows; ++r)
            m_buttons[column][r]->SetCheck(value != 0);
        // The loop covers all kSlots entries, including moons scrolled out of view and unused
        // slots, which DoDataExchange does not store. The enabled part is kept: 3 switched off
        // becomes 2, and 0 switched on becomes 1.
        for (int i = 0; i < kSlots; ++i) {
            int& s = m_rows[m_planet][i].state[column];
            s = (value ? 1 : 0) + (s >= 2 ? 2 : 0);
        }
    } else if (header == 4) {
        for (int r = 0; r < kRows; ++r)
            m_checks[r]->SetCheck(value ? BST_CHECKED : BST_UNCHECKED);
        for (int i = 0; i < kSlots; ++i) {
            int& s = m_rows[m_planet][i].magnified;
            s = (value ? 1 : 0) + (s >= 2 ? 2 : 0);
        }
    } else if (header >= 0 && header <= 3) {
        // Every moon of the planet, also those scrolled out of view.
        for (int i = 0; i < kSlots; ++i)
            SetMode(header, i);
        // Controls exist only for rows in view, so this loop stops at the last visible moon while
        // the data loop covers them all.
        for (int r = 0; r < kRows && r + m_top < count; ++r)
            EnableRow(r, header);
    }
    ShowRows();
    UpdateHeaders();
    --m_updating;
}

// Gives every ticked moon the slider's magnification. This changes m_rows and the visible edits
// only; the page writes to the work document when the slider is released.
void CMoonsSelectorWnd::SliderMoved(LPARAM values)
{
    ++m_updating;
    // The high word is the value of the second thumb; the first is not used here.
    const int m = CPlanetsFilterPage::SliderMagnification(HIWORD(values));
    for (int r = 0; r < kRows; ++r)
        if (r + m_top < Count() && m_checks[r]->GetCheck() == BST_CHECKED)
            SetDlgItemInt(kFirstEdit + r, UINT(m), FALSE);
    // Moons outside the view have no edit to update, so the values are set here for the whole
    // planet. A negative sign, which marks a greyed value, is kept.
    for (int i = 0; i < Count(); ++i)
        if (m_rows[m_planet][i].magnified & 1)
            m_rows[m_planet][i].magnification = m_rows[m_planet][i].magnification < 0 ? -m : m;
    --m_updating;
}

// Finishes typing in an edit, on Enter or when the focus leaves it. A text changed by the clamping
// comes back as EN_CHANGE and so reaches m_rows before the page saves them.
void CMoonsSelectorWnd::CommitEdit(int row)
{
    if (!m_editChanged || row < 0 || row >= kRows)
        return;
    ++m_updating;
    ClampMagnificationText(*this, kFirstEdit + row);
    --m_updating;
    if (m_pPage)
        m_pPage->UpdateData(TRUE);
    // With the flag cleared, the focus loss that follows an Enter does not save a second time.
    m_editChanged = 0;
}

// Moves the first visible moon, kept between 0 and maxTop. Page down goes straight to the end, and
// page up falls into the default branch and returns to the start.
void CMoonsSelectorWnd::Scroll(int code, int position)
{
    const int maxTop = std::max(0, Count() - kRows);
    switch (code) {
    case SB_LINEUP:
        if (m_top > 0)
            --m_top;
        break;
    case SB_LINEDOWN:
        if (m_top < maxTop)
            ++m_top;
        break;
    case SB_PAGEDOWN:
    case SB_BOTTOM: m_top = maxTop; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: m_top = std::clamp(position, 0, maxTop); break;
    // This notification ends each scroll and needs its own case: the default branch would send the
    // list back to the top.
    case SB_ENDSCROLL: break;
    default: m_top = 0; break;
    }
    if (GetSafeHwnd())
        SetScrollPos(SB_VERT, m_top, TRUE);
    ShowRows();
}

void CMoonsSelectorWnd::Paint(CDC& dc)
{
    if (!m_pPage)
        return;
    CFont* old = m_pBoldFont ? dc.SelectObject(m_pBoldFont) : nullptr;
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    for (int i = m_top; i < Count(); ++i) {
        // Uses the same eighths of the height as Create. With a height of 210 the first visible
        // name spans 5 to 30 and the next 30 to 55, beside buttons that start at 7 and 32.
        const int top = (i - m_top) * (m_height - 10) / 8 + 5, bottom = (i - m_top + 1) * (m_height - 10) / 8 + 5;
        if (bottom > m_height - 5)
            break;
        CRect r(5, top, 80, bottom);
        const std::string& name = m_pPage->GetMoonName(m_planet, i);
        dc.DrawText(name.c_str(), int(name.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
    if (old)
        dc.SelectObject(old);
}

LRESULT CMoonsSelectorWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id >= kFirstButton && id < kFirstButton + 8 * kColumns) {
            OnButton((id - kFirstButton) / 8, (id - kFirstButton) % 8);
        } else if (id >= kFirstCheck && id < kFirstCheck + kRows) {
            OnCheck(id - kFirstCheck);
        } else if (id >= kFirstEdit && id < kFirstEdit + kRows) {
            const int r = id - kFirstEdit, i = r + m_top;
            if (code == EN_CHANGE && i < Count()) {
                const int v = int(GetDlgItemInt(id, nullptr, FALSE));
                // The value is stored even while m_updating is raised, so changes made by the
                // slider or the clamping arrive too. Text in a disabled edit is stored as
                // negative.
                m_rows[m_planet][i].magnification = m_edits[r].IsWindowEnabled() ? v : -v;
                if (!m_updating) {
                    m_editChanged = 1;
                    // Typing a value for a ticked moon greys the slider's scale, since the slider
                    // no longer stands for that value.
                    if (m_checks[r]->GetCheck() == BST_CHECKED && m_pPage)
                        m_pPage->PostMessage(UM_MOONS_MAGNIFICATION_EDITED, 0, 0);
                }
            } else if (code == EN_KILLFOCUS) {
                CommitEdit(r);
            }
        }
        return 0;
    }
    case UM_FIELD_ENTER:
        if (int(wParam) >= kFirstEdit && int(wParam) < kFirstEdit + kRows)
            CommitEdit(int(wParam) - kFirstEdit);
        return 0;
    case UM_FIELD_ESCAPE:
        // The page passes this cancel on to the sheet in its OnCommand.
        if (m_pPage)
            m_pPage->PostMessage(WM_COMMAND, IDCANCEL, 0);
        return 0;
    case WM_VSCROLL: Scroll(LOWORD(wParam), short(HIWORD(wParam))); return 0;
    case UM_MOONS_SET_COLUMN: SetColumn(int(wParam), int(lParam)); return 0;
    case UM_MOONS_SLIDER_MOVED: SliderMoved(lParam); return 0;
    case WM_ERASEBKGND: {
        CDC* dc = CDC::FromHandle(HDC(wParam));
        CRect r;
        GetClientRect(&r);
        CBrush face(::GetSysColor(COLOR_BTNFACE));
        // The strips left out are client columns 167 to 169 and 245 to 249. Returning 1 tells
        // Windows that the background is done, so they keep what lies beneath.
        for (const CRect& part : {CRect(0, 0, 167, r.bottom), CRect(170, 0, 245, r.bottom), CRect(250, 0, r.right, r.bottom)})
            dc->FillRect(part, &face);
        return 1;
    }
    case WM_PAINT: {
        CPaintDC dc(this);
        Paint(dc);
        return 0;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the page ------------------------------------------------------------------------------

int CMoonsFilterPage::MoonBody(int group, int moon)
{
    // Turns a planet group and a moon's place in it into a body number, or -1 where there is none.
    // Group 2 covers bodies 13 to 28 and group 3 bodies 29 to 37, so moon 8 of group 3 is 37.
    if (moon < 0)
        return -1;
    switch (group) {
    case 0: return moon == 0 ? 9 : -1;
    case 1: return moon <= 1 ? 11 + moon : -1;
    case 2: return moon < 16 ? 13 + moon : -1;
    case 3: return moon <= 8 ? 29 + moon : -1;
    case 4: return moon <= 4 ? 38 + moon : -1;
    case 5: return moon <= 1 ? 43 + moon : -1;
    case 6: return moon == 0 ? 45 : -1;
    default: return -1;
    }
}

CMoonsFilterPage::CMoonsFilterPage(CNX3Doc* doc)
    : CFilterPage(IDD_FILTER_MOONS, doc, 1), m_pSelector(new CMoonsSelectorWnd), m_pMagnificationBox(new CButton),
      m_pMagnificationSlider(new CRangeSlider)
{
    m_pMagnificationSlider->SetRange(0, 40, FALSE);
    m_symbols.SetName("Media:Filters:Planets.bmp");
    for (int g = 0; g < 7; ++g) {
        // The library's count, kept to the moons the display settings have room for.
        const int32_t satellites = GetSatelliteIndex(g + 2);
        // The count is in the high word. A count of 18 is cut to 16, and the loop below lowers it
        // further until the last moon has a body number: for group 6 it ends at 1.
        int count = std::min(int(uint32_t(satellites) >> 16), 16);
        while (count > 0 && MoonBody(g, count - 1) < 0)
            --count;
        m_counts[g] = count;
        for (int m = 0; m < count; ++m) {
            // The buffer starts zeroed, so a lookup that writes nothing leaves an empty name.
            char name[64] = {};
            GetObjectName(OBJ_BODY, MoonBody(g, m), name, sizeof name);
            m_names[g][m] = name;
        }
    }
}

CMoonsFilterPage::~CMoonsFilterPage()
{
    if (m_pSelector->GetSafeHwnd())
        m_pSelector->DestroyWindow();
    delete m_pSelector;
    delete m_pMagnificationSlider;
    delete m_pMagnificationBox;
}

BOOL CMoonsFilterPage::OnInitDialog()
{
    CFilterPage::OnInitDialog();
    m_pPlanetField = MakeChoiceField(kPlanetPlace, 243, m_pBoldFont, g_MoonsPlanet);
    const int S = ChildRect(kShowGroup).top;
    const CRect place = ChildRect(kSelectorPlace);
    // The magnification box, its slider and scale stand over the selector's edit column:
    // they are placed from the selector's left edge L as the selector's own columns are.
    const int L = place.left;
    m_showTop = S;
    m_selectorLeft = L;
    // The slider must exist before the selector is created further down, because the selector's
    // SetPlanet sets its value.
    m_pMagnificationSlider->Create(SLS_THINTRACK | SLS_TICKS | SLS_NOLOWTHUMB | SLS_ENDMARGINS | SLS_VERTICAL,
                                   CRect(L + 200, S + 31, L + 214, S + 72), this, kSliderId);
    m_pMagnificationSlider->SetStep(2);
    m_pMagnificationSlider->SetTickSpacing(20, FALSE);
    m_pMagnificationSlider->SetBands(4, 1, FALSE);
    m_pMagnificationSlider->SetValues(0, 0, FALSE);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    m_pMagnificationSlider->SetColors(0x808080, face, 0x808080, face, m_scaleColor, TRUE);
    CString caption;
    if (!caption.LoadString(IDS_MAGNIFICATION))
        caption = "Magnification";
    m_pMagnificationBox->Create(caption, WS_CHILD | WS_VISIBLE | BS_GROUPBOX,
                                CRect(L + 170, S + 9, L + 252, place.bottom + 2), this, kMagnificationBox);
    // The box frames the slider from beneath it: over it, its face would shade the slider.
    ::SetWindowPos(m_pMagnificationBox->GetSafeHwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    m_symbols.Load();
    for (int q = 0; q < 8; ++q) {
        // Each x is one more than the matching button column in the selector (80, 101, up to 293),
        // which makes up for the selector's one-pixel border. Header 4 stands over the magnified
        // check boxes.
        const int x = q < 4 ? L + 81 + 21 * q : q == 4 ? L + 225 : L + 147 + 21 * q;
        m_headers[q] = MakeColumnHeader(this, q, m_symbols, m_pSmallFont, x, S + 22, 21, 55);
    }
    // Comes after the headers and the slider, since creating the selector also shows the planet,
    // presses the headers and sets the slider. The rows must have been loaded by then.
    m_pSelector->Create(place, this, kSelectorId, m_pBoldFont, m_pSmallFont, g_MoonsPlanet);
    EnableSurfaceGuides(*this);
    for (int id : {kShowGroup, kPlanetLabel, kAllLabel, kPhases, kGuides, kPoles, kEquator, kZeroMeridian, kGrid,
                   kNumbering, kFeatures})
        if (CWnd* c = GetDlgItem(id))
            c->SendMessage(WM_SETFONT, WPARAM(m_pBoldFont ? m_pBoldFont->GetSafeHandle() : nullptr), FALSE);
    m_pMagnificationBox->SendMessage(WM_SETFONT, WPARAM(m_pSmallFont ? m_pSmallFont->GetSafeHandle() : nullptr), FALSE);
    // Until this is set, commands sent while the controls are being built do not save anything.
    m_initialised = 1;
    return TRUE;
}

void CMoonsFilterPage::SetScaleColor(COLORREF colour)
{
    // Repeated messages with the same colour end here and cause no redrawing.
    if (m_scaleColor == colour)
        return;
    m_scaleColor = colour;
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    m_pMagnificationSlider->SetColors(0x808080, face, 0x808080, face, m_scaleColor, TRUE);
    // Only the labels left of the slider are redrawn; WM_PAINT draws them in the new colour.
    InvalidateRect(CRect(m_selectorLeft + 175, m_showTop + 20, m_selectorLeft + 200, m_showTop + 80), TRUE);
}

// Loads from m_pDoc but saves to m_pWorkDoc, so edits on the page go into the work document.
void CMoonsFilterPage::DoDataExchange(CDataExchange* pDX)
{
    CFilterPage::DoDataExchange(pDX);
    const bool saving = pDX->m_bSaveAndValidate;
    CMoonsSelectorWnd& s = *m_pSelector;
    if (!saving && m_pDoc) {
        const DisplaySettings& d = m_pDoc->GetDisplaySettings();
        for (int k = 0; k < 8; ++k)
            m_checks[k] = d.*kSwitches[k].field ? 1 : 0;
        for (int g = 0; g < 7; ++g) {
            // Loading fills m_rows without touching the selector's controls; they follow at the
            // next SetPlanet or ShowRows.
            for (int m = 0; m < m_counts[g]; ++m)
                s.m_rows[g][m] = LoadBodyRow(d, MoonBody(g, m));
        }
    }
    // This exchange works both ways and must stay between loading and saving: it shows the values
    // just loaded, or reads the boxes before they are stored below.
    for (int k = 0; k < 8; ++k)
        DDX_Check(pDX, kSwitches[k].id, m_checks[k]);
    if (!saving || !m_pWorkDoc)
        return;
    DisplaySettings& d = m_pWorkDoc->GetDisplaySettings();
    for (int k = 0; k < 8; ++k)
        d.*kSwitches[k].field = int16_t(m_checks[k]);
    // Stores the moons of all seven groups, not just those of the planet shown, since the rows of
    // the other planets may have been changed earlier.
    for (int g = 0; g < 7; ++g)
        for (int m = 0; m < m_counts[g]; ++m)
            StoreBodyRow(d, MoonBody(g, m), s.m_rows[g][m]);
    PostChanged();
}

BOOL CMoonsFilterPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (id == IDCANCEL) {
        PostCancelToSheet();
        return TRUE;
    }
    if (id >= int(kFirstPlanetItem) && id < int(kFirstPlanetItem) + 7) {
        g_MoonsPlanet = id - int(kFirstPlanetItem);
        if (m_pPlanetField)
            m_pPlanetField->SetCurrentItem(g_MoonsPlanet);
        // Choosing a planet changes the view but no setting, so this branch returns without
        // saving.
        m_pSelector->SetPlanet(g_MoonsPlanet);
        return CFilterPage::OnCommand(wParam, lParam);
    }
    if (id == kGuides || id == kGrid) {
        EnableSurfaceGuides(*this);
    } else if (id == kFeatures) {
        // Body 9 is the only moon of group 0. Its feature byte is set here to 12 or 0, in addition
        // to the general switch that UpdateData stores below.
        if (m_pWorkDoc)
            m_pWorkDoc->GetDisplaySettings().m_bodyFeatures[9] = IsDlgButtonChecked(kFeatures) == BST_CHECKED ? 12 : 0;
    } else if (id >= kFirstHeader && id < kFirstHeader + 4) {
        const int q = id - kFirstHeader;
        // A mode header that is already pressed means that every moon has this mode, so nothing
        // has to be done.
        if (m_headers[q]->GetCheck())
            return TRUE;
        for (int k = 0; k < 4; ++k)
            m_headers[k]->SetCheck(k == q);
        m_pSelector->SendMessage(UM_MOONS_SET_COLUMN, WPARAM(q), 1);
    } else if (id >= kFirstHeader + 4 && id < kFirstHeader + 8) {
        // Headers 4 to 7 are on/off, and the state they show when the command arrives becomes the
        // value for the whole column.
        m_pSelector->SendMessage(UM_MOONS_SET_COLUMN, WPARAM(id - kFirstHeader), m_headers[id - kFirstHeader]->GetCheck() ? 1 : 0);
    }
    if (m_initialised)
        UpdateData(TRUE);
    return CFilterPage::OnCommand(wParam, lParam);
}

LRESULT CMoonsFilterPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case UM_SLIDER_MOVED:
        // Once the slider is moved it sets the magnification again, so its scale returns from grey
        // to black.
        SetScaleColor(0);
        m_pSelector->SendMessage(UM_MOONS_SLIDER_MOVED, wParam, lParam);
        return 0;
    // Saving waits for the release, so a drag does not write to the work document at each step.
    case UM_SLIDER_RELEASED: UpdateData(TRUE); return 0;
    case UM_MOONS_MAGNIFICATION_EDITED: SetScaleColor(CPlanetsFilterPage::kGreyScale); return 0;
    case WM_PAINT: {
        // The slider's scale: 10^4, 10^2 and 1.
        CPaintDC dc(this);
        const int S = m_showTop, L = m_selectorLeft;
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        const COLORREF oldColour = dc.SetTextColor(m_scaleColor);
        CFont* old = m_pBoldFont ? dc.SelectObject(m_pBoldFont) : nullptr;
        dc.TextOut(L + 178, S + 27, "10", 2);
        dc.TextOut(L + 178, S + 45, "10", 2);
        dc.TextOut(L + 183, S + 62, "1", 1);
        if (m_pSmallFont)
            dc.SelectObject(m_pSmallFont);
        // The exponents are drawn in the small font, five pixels above their tens: 22 against 27
        // and 40 against 45.
        dc.TextOut(L + 193, S + 22, "4", 1);
        dc.TextOut(L + 193, S + 40, "2", 1);
        if (old)
            dc.SelectObject(old);
        dc.SetTextColor(oldColour);
        dc.SetBkMode(oldMode);
        return 0;
    }
    default: break;
    }
    return CFilterPage::WindowProc(message, wParam, lParam);
}
