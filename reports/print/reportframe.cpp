/*
 * Builds the date and period fields of the report dialogs and writes the texts they show. Dates
 * have two forms here: SplitDate turns a day number with its fraction into the values ShowDate and
 * ShowEra take, and TypedDateToJulian turns the numbers of ReadDate back, the era being kept apart
 * from a positive year. CReportDateFields::Create has to run before the fields are shown or read,
 * since it makes their windows. The dialog base class turns the key messages of the fields into
 * era commands, a recomputation, a cancel or a focus move, and leaves the first two to the derived
 * dialog.
 */
#include "reports/print/reportframe.h"
#include "document/preferences.h"
#include "ephemeris/kosmil32.h"
#include "panels/controls.h"
#include "platform/doc_menu.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace ReportFrame;

int ReportPeriodDays(int period)
{
    static constexpr int kDays[4] = {366, 90, 30, 10};
    return period >= 0 && period < 4 ? kDays[period] : 0;
}

std::string FormatReportDate(int year, int month, int day, int dateFormat)
{
    // The sign goes before the remainder is taken, as -44 % 100 is -44 in C++; year -44 gives 44.
    // With format 1, 5 March 1987 becomes "05.03.87".
    const int yy = std::abs(year) % 100;
    int a = month, b = day, c = yy;
    if (dateFormat == 1) {
        a = day;
        b = month;
    } else if (dateFormat == 2) {
        a = yy;
        b = month;
        c = day;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%02d", a, b, c);
    return text;
}

std::string FormatReportDateAt(int32_t day, double fraction, int dateFormat)
{
    int16_t y = 0, m = 0, d = 0;
    jd(day, fraction, &y, &m, &d, nullptr, nullptr, nullptr, nullptr);
    return FormatReportDate(y, m, d, dateFormat);
}

int PreferredDateFormat()
{
    const int f = g_Preferences.m_dateFormat;
    return f >= 0 && f <= 2 ? f : 0;
}

int ReportProgressPercent(int j, int n)
{
    // One row or none would divide by zero below, so any row from 0 on counts as finished.
    if (n < 2)
        return j >= 0 ? 100 : 0;
    // Adding 0.5 before the cut to int rounds to the nearest percent: row 20 of 31 is 66.67, so
    // 67.
    const int p = int(double(j) / double(n - 1) * 100.0 + 0.5);
    return p < 0 ? 0 : p > 100 ? 100 : p;
}

std::string FormatReportProgress(int percent)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d %%", percent);
    return text;
}

bool FilterNumberText(std::string& text, bool decimalPoint)
{
    bool changed = false;
    bool point = false;
    // An erased character is replaced by the one after it, so the index moves on only past a kept
    // character. "12a3" loses the "a" at index 2, then "3" is tested at the same index.
    for (size_t i = 0; i < text.size() && i < 9;) {
        const char c = text[i];
        if ((c >= '0' && c <= '9') || (decimalPoint && c == '.' && !point)) {
            point = point || c == '.';
            ++i;
            continue;
        }
        // A second point is dropped as well.
        text.erase(i, 1);
        changed = true;
    }
    return changed;
}

void ShowBadDateMessage()
{
    CString text;
    text.LoadString(kBadDateString);
    AfxMessageBox((LPCSTR)text, MB_OK | MB_ICONEXCLAMATION);
}

void ShowCursorOnce()
{
    // ShowCursor returns the count after the change, and the cursor is visible from 0 up. A count
    // of -1 rises to 0 and stays there; 0 rises to 1 and is put back, so repeated calls don't pile
    // up.
    if (ShowCursor(TRUE) > 0)
        ShowCursor(FALSE);
}

void HideCursorOnce()
{
    // The mirror of ShowCursorOnce: 0 falls to -1 and stays, -1 falls to -2 and is put back. Used
    // as a pair, the two keep the count between -1 and 0.
    if (ShowCursor(FALSE) < -1)
        ShowCursor(TRUE);
}

bool TrackReportPopup(CWnd* owner, UINT menuId, LPARAM point)
{
    if (!menuId || !owner)
        return false;
    HMENU menu = NXLoadMenu(menuId);
    if (!menu)
        return false;
    // The casts to short keep the sign of the coordinates, which are negative on a monitor left of
    // or above the primary one. The call returns once the popup has closed, so the menu can be
    // destroyed right after it.
    if (HMENU popup = GetSubMenu(menu, 0))
        TrackPopupMenu(popup, TPM_RIGHTALIGN, short(LOWORD(point)), short(HIWORD(point)), 0, owner->m_hWnd, nullptr);
    DestroyMenu(menu);
    return true;
}

namespace {

// The rectangle of a placeholder control in the dialog's client coordinates, which child windows
// are created in. It stays empty when the dialog has no such control.
CRect PlaceOf(CWnd* dialog, int id)
{
    CRect r(0, 0, 0, 0);
    if (CWnd* place = dialog->GetDlgItem(id)) {
        place->GetWindowRect(&r);
        dialog->ScreenToClient(&r);
    }
    return r;
}

}  // namespace

CMenuChoiceField* CreateReportPeriodField(CWnd* dialog, int period, CFont* font)
{
    const CRect r = PlaceOf(dialog, kPeriodPlace);
    auto* field = new CMenuChoiceField;
    field->SetMenuId(int(kPeriodMenu));
    field->SetFieldFont(font);
    field->CreateStyled(kPeriodField, dialog, r.left, r.top, r.Width(), r.Height(), TRUE);
    field->SetCurrentItem(period);
    field->ShowWindow(SW_SHOW);
    return field;
}

// ---- CReportDateFields ------------------------------------------------------------------

CReportDateFields::CReportDateFields() = default;
CReportDateFields::~CReportDateFields() = default;

void CReportDateFields::Create(CWnd* dialog, int dateFormat, CFont* font)
{
    m_pDialog = dialog;
    const CRect well = PlaceOf(dialog, kDatePlace);
    auto* bevel = new CBevelWell;
    bevel->CreatePlain(0xFFFF, dialog, well.left, well.top, well.Width(), well.Height());
    bevel->ShowWindow(SW_SHOW);
    // Disabled, so that the well takes neither mouse clicks nor the focus from the fields lying on
    // it.
    bevel->EnableWindow(FALSE);

    const int top = well.top + 4, bottom = well.bottom - 2;
    int x = well.left + 5;
    // Both lambdas advance x by the width they used, so the order of the calls below is the order
    // on screen.
    auto edit = [&](CEdit& e, int id, int width, int limit) {
        e.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(x, top, x + width, bottom), dialog, UINT(id));
        e.SetLimitText(UINT(limit));
        x += width;
    };
    auto separator = [&](CStatic& s, int id) {
        s.Create("/", WS_CHILD | WS_VISIBLE, CRect(x, top, x + 10, bottom), dialog, UINT(id));
        x += 10;
    };
    // The fields are created in reading order because Tab follows the order of creation. Each
    // order takes 80 units in all (15 + 10 + 15 + 10 + 30), so the era field starts at the same
    // place in every format.
    switch (dateFormat) {
    case 2:
        edit(m_year, kYearField, 30, 4);
        separator(m_separator1, kFirstSeparator);
        edit(m_month, kMonthField, 15, 2);
        separator(m_separator2, kSecondSeparator);
        edit(m_day, kDayField, 15, 2);
        break;
    case 1:
        edit(m_day, kDayField, 15, 2);
        separator(m_separator1, kFirstSeparator);
        edit(m_month, kMonthField, 15, 2);
        separator(m_separator2, kSecondSeparator);
        edit(m_year, kYearField, 30, 4);
        break;
    default:
        edit(m_month, kMonthField, 15, 2);
        separator(m_separator1, kFirstSeparator);
        edit(m_day, kDayField, 15, 2);
        separator(m_separator2, kSecondSeparator);
        edit(m_year, kYearField, 30, 4);
        break;
    }
    m_era.SetMenuId(int(kEraMenu));
    m_era.SetHotLetters('A', 'B');
    // The limit of 3 holds for typing only; ShowEra can set a longer word through SetWindowText.
    edit(m_era, kEraField, 23, 3);

    auto* arrow = new CDropDownField;
    arrow->SetMenuId(int(kEraMenu));
    arrow->SetFieldFont(font);
    arrow->CreateStyled(kPeriodField, dialog, well.right - 20, well.top + 1, 18, well.Height() - 2, TRUE);
    arrow->ShowWindow(SW_SHOW);
    arrow->EnableWindow(TRUE);

    // A control doesn't copy the font it is given, so the caller has to keep it alive as long as
    // the fields.
    if (font)
        for (CWnd* w : {static_cast<CWnd*>(&m_day), static_cast<CWnd*>(&m_month), static_cast<CWnd*>(&m_year),
                        static_cast<CWnd*>(&m_era), static_cast<CWnd*>(&m_separator1),
                        static_cast<CWnd*>(&m_separator2)})
            w->SendMessage(WM_SETFONT, (WPARAM)font->GetSafeHandle(), 0);
}

void CReportDateFields::ShowEra(int era)
{
    CString word;
    // Before Create there is no window to write to; if the word can't be loaded, the field keeps
    // its text.
    if (!m_era.GetSafeHwnd() || !LoadMenuWord(kEraMenu, era, word))
        return;
    std::string text((LPCSTR)word);
    m_era.SetWindowText(text.substr(0, 5).c_str());
}

void CReportDateFields::ShowDate(int year, int month, int day)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", day);
    m_day.SetWindowText(text);
    std::snprintf(text, sizeof text, "%02d", month);
    m_month.SetWindowText(text);
    std::snprintf(text, sizeof text, "%04d", year);
    m_year.SetWindowText(text);
}

void CReportDateFields::ReadDate(int16_t* year, int16_t* month, int16_t* day) const
{
    auto read = [](const CEdit& e) {
        CString s;
        e.GetWindowText(s);
        return int16_t(std::atoi((LPCSTR)s));
    };
    *year = read(m_year);
    *month = read(m_month);
    *day = read(m_day);
}

CEdit* CReportDateFields::Field(int id)
{
    switch (id) {
    case kDayField: return &m_day;
    case kMonthField: return &m_month;
    case kYearField: return &m_year;
    case kEraField: return &m_era;
    default: return nullptr;
    }
}

void CReportDateFields::SplitDate(int32_t jdDay, double fraction, int* year, int* month, int* day, int* era)
{
    int16_t y = 0, m = 0, d = 0;
    jd(jdDay, fraction, &y, &m, &d, nullptr, nullptr, nullptr, nullptr);
    *era = y <= 0 ? 1 : 0;
    *year = y <= 0 ? -y : y;
    *month = m;
    *day = d;
}

bool CReportDateFields::TypedDateToJulian(int year, int month, int day, int era, int32_t* jdDay, double* fraction)
{
    // Starting at -1 makes a result that dj leaves unwritten count as a failure, just like a
    // negative one. An era other than 0 negates the year, undoing what SplitDate did: 44 with era
    // 1 is passed as -44.
    int32_t d = -1;
    double f = -1;
    dj(&d, &f, int16_t(era ? -year : year), int16_t(month), int16_t(day), 0, 0, 0.0);
    if (d < 0 || f < 0)
        return false;
    *jdDay = d;
    *fraction = f;
    return true;
}

// ---- CReportFieldDialog ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CReportFieldDialog, CPrintableDialog)
    ON_MESSAGE(UM_FIELD_UP, OnFieldUp)
    ON_MESSAGE(UM_FIELD_DOWN, OnFieldDown)
    ON_MESSAGE(UM_FIELD_ENTER, OnFieldEnter)
    ON_MESSAGE(UM_FIELD_ESCAPE, OnFieldEscape)
    ON_MESSAGE(UM_FIELD_PREV, OnFieldPrev)
    ON_MESSAGE(UM_FIELD_NEXT, OnFieldNext)
    ON_MESSAGE(UM_POPUP_MENU, OnPopupMenu)
END_MESSAGE_MAP()

LRESULT CReportFieldDialog::OnFieldUp(WPARAM, LPARAM)
{
    OnEraCommand(ReportFrame::kEraAD);
    return 0;
}

LRESULT CReportFieldDialog::OnFieldDown(WPARAM, LPARAM)
{
    OnEraCommand(ReportFrame::kEraBC);
    return 0;
}

LRESULT CReportFieldDialog::OnFieldEnter(WPARAM, LPARAM)
{
    Compute();
    return 0;
}

LRESULT CReportFieldDialog::OnFieldEscape(WPARAM, LPARAM)
{
    // Posted rather than sent, so that the dialog handles the cancel only after this handler has
    // returned.
    PostMessage(WM_COMMAND, IDCANCEL, 0);
    return 0;
}

LRESULT CReportFieldDialog::OnFieldPrev(WPARAM, LPARAM)
{
    // With a low word of 0 in the last parameter, 1 moves the focus to the previous tab stop and 0
    // to the next one.
    SendMessage(WM_NEXTDLGCTL, 1, 0);
    return 0;
}

LRESULT CReportFieldDialog::OnFieldNext(WPARAM, LPARAM)
{
    SendMessage(WM_NEXTDLGCTL, 0, 0);
    return 0;
}

LRESULT CReportFieldDialog::OnPopupMenu(WPARAM menuId, LPARAM point)
{
    TrackReportPopup(this, UINT(menuId), point);
    return 0;
}
