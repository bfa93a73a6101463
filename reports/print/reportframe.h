// The frame the report dialogs share (the Ephemerides dialog and the Visibility report):
// a period field over the period menu, day, month and year fields in the preferences'
// date order inside a sunken well with an era field and its drop-down arrow, the date
// texts of the tables and read-outs, the progress text and the cursor helpers of the
// chart pages.
#pragma once
#include "platform/afx.h"
#include "panels/fieldedits.h"
#include "reports/print/printable.h"
#include "res/resids.h"
#include <cstdint>
#include <string>

class CMenuChoiceField;

namespace ReportFrame {
// Control ids of the frame: template placeholders and the fields made at run time.
constexpr int kPeriodPlace = 1827;     // hidden static: the period field's rectangle
constexpr int kDatePlace = 1000;       // hidden combo box: the date well's rectangle
constexpr int kProgressBar = 1829;
constexpr int kProgressText = 1830;
constexpr int kInfoButton = 1832;
constexpr int kPeriodField = 10000;    // the era arrow has the same id
constexpr int kDayField = 11000;
constexpr int kMonthField = 11001;
constexpr int kYearField = 11002;
constexpr int kEraField = 11100;
constexpr int kFirstSeparator = 11101;
constexpr int kSecondSeparator = 11102;
// Menus and their commands.
constexpr UINT kPeriodMenu = IDR_REPORT_PERIOD;      // "1 year", "90 days", "30 days", "10 days"
constexpr UINT kEraMenu = IDR_YEAR_ERA;         // "AD", "BC"
constexpr UINT kEpochMenu = IDR_EPHEMERIS_EPOCH;       // "J2000.0", "Apparent"
constexpr UINT kFirstPeriodCommand = 33162;
constexpr UINT kLastPeriodCommand = 33165;
constexpr UINT kEraAD = 33166;
constexpr UINT kEraBC = 33167;
// Strings.
constexpr UINT kBadDateString = IDS_BAD_REPORT_DATE;
}  // namespace ReportFrame

// Report periods by their menu position.
enum class ReportPeriod : int { Year = 0, Days90 = 1, Days30 = 2, Days10 = 3 };

// The days a period covers (366, 90, 30, 10); 0 for a position outside the menu.
int ReportPeriodDays(int period);

// "%02d.%02d.%02d" in the date order (0 month.day.year, 1 day.month.year, 2
// year.month.day) with the last two digits of the year.
std::string FormatReportDate(int year, int month, int day, int dateFormat);
// The same for the calendar date of a Julian date.
std::string FormatReportDateAt(int32_t day, double fraction, int dateFormat);
// The date format of the preferences, 0 to 2 (anything else reads as 0).
int PreferredDateFormat();

// The progress of row j of rows 0..n-1 in percent: (j / (n - 1)) x 100 rounded,
// clamped to 0..100; rows before 0 show 0.
int ReportProgressPercent(int j, int n);
// "%d %%".
std::string FormatReportProgress(int percent);

// Takes out of a typed number what does not belong there, within its first nine
// characters: everything but digits, and a decimal point after the first when one is
// allowed. True when something was taken out.
bool FilterNumberText(std::string& text, bool decimalPoint);

// The message box of a typed date that has no Julian day.
void ShowBadDateMessage();
// Makes the mouse cursor visible once: ShowCursor(TRUE), taken back when the count
// is then above 0.
void ShowCursorOnce();
// Hides it once: ShowCursor(FALSE), taken back when the count is then below -1.
void HideCursorOnce();

// Tracks submenu 0 of the menu right-aligned at a screen point (x low word, y high
// word) with its commands going to the window. False when the menu id is 0 or the
// menu does not load.
bool TrackReportPopup(CWnd* owner, UINT menuId, LPARAM point);

// The period field over the placeholder's rectangle, showing the period's item.
CMenuChoiceField* CreateReportPeriodField(CWnd* dialog, int period, CFont* font);

// The date fields of a report dialog. Made by Create in the well over the date
// placeholder; the fields, the era field and the separators are owned here, the well
// and the era arrow delete themselves with their windows.
class CReportDateFields {
public:
    CReportDateFields();
    ~CReportDateFields();
    CReportDateFields(const CReportDateFields&) = delete;
    CReportDateFields& operator=(const CReportDateFields&) = delete;

    // Lays the fields out in the well by the date format and gives them the font.
    void Create(CWnd* dialog, int dateFormat, CFont* font);
    // Shows era 0 (AD) or 1 (BC): the menu's item text, at most 5 characters.
    void ShowEra(int era);
    // Writes "%02d" day, "%02d" month and "%04d" year into the fields.
    void ShowDate(int year, int month, int day);
    // Reads the three numbers (a field that holds none reads 0).
    void ReadDate(int16_t* year, int16_t* month, int16_t* day) const;

    // Converts the date of day number and fraction for the fields: the year made
    // positive, and the era (1 for year 0 and before, else 0).
    static void SplitDate(int32_t jdDay, double fraction, int* year, int* month, int* day, int* era);
    // Julian day of 0:00 of a typed date; false (outputs untouched) when it has none
    // or comes before the first Julian day.
    static bool TypedDateToJulian(int year, int month, int day, int era, int32_t* jdDay, double* fraction);

    CEdit* Field(int id);

private:
    CWnd* m_pDialog = nullptr;
    CNumberEdit m_day{1}, m_month{1}, m_year{1};
    CToggleEdit m_era;
    CStatic m_separator1, m_separator2;
};

// A report dialog with the frame's fields: their keys and the popup menus they ask for.
// Up and Down choose the era, Enter computes, Escape cancels, Tab and Shift+Tab move on.
class CReportFieldDialog : public CPrintableDialog {
public:
    using CPrintableDialog::CPrintableDialog;
    // Recomputes what the dialog shows when something changed since the last time.
    virtual void Compute() = 0;

protected:
    // Era AD (ReportFrame::kEraAD) or BC (kEraBC).
    virtual void OnEraCommand(UINT id) = 0;
    afx_msg LRESULT OnFieldUp(WPARAM, LPARAM);
    afx_msg LRESULT OnFieldDown(WPARAM, LPARAM);
    afx_msg LRESULT OnFieldEnter(WPARAM, LPARAM);
    afx_msg LRESULT OnFieldEscape(WPARAM, LPARAM);
    afx_msg LRESULT OnFieldPrev(WPARAM, LPARAM);
    afx_msg LRESULT OnFieldNext(WPARAM, LPARAM);
    afx_msg LRESULT OnPopupMenu(WPARAM menuId, LPARAM point);
    DECLARE_MESSAGE_MAP()
};

// The property sheet of a report dialog's chart pages: no caption, a child of the dialog,
// whose initialisation answers TRUE whatever its first page answers.
class CReportSheet : public CPropertySheet {
public:
    explicit CReportSheet(CWnd* parent) : CPropertySheet("", parent, 0) {}
    BOOL OnInitDialog() override
    {
        CPropertySheet::OnInitDialog();
        return TRUE;
    }
};
