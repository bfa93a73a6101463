// The frame of a report dialog: the period field, the starting-date fields in the
// preferences' date order with the era, the place texts and the fonts the chart
// pages borrow.
#pragma once
#include "platform/afx.h"
#include "platform/afxctrl.h"
#include "panels/fieldedits.h"
#include <cstdint>
#include <string>

class CMenuChoiceField;
class CDropDownField;

constexpr UINT kPeriodMenu = 292;
constexpr UINT kEraMenu = 293;
constexpr UINT kFirstPeriodCommand = 33162;   // 33162-33165: 1 year, 90, 30, 10 days
constexpr UINT kFirstEraCommand = 33166;      // 33166 AD, 33167 BC
constexpr int kPeriodFieldId = 10000;
constexpr int kDayFieldId = 11000, kMonthFieldId = 11001, kYearFieldId = 11002;
constexpr int kEraFieldId = 11100, kFirstSlashId = 11101, kSecondSlashId = 11102;
#define UM_CURSOR_READOUT 0x7E8

// The date fields of a report dialog: day, month and year edits with two "/" statics
// and the era field, inside a sunken well, and the era menu's arrow.
class ReportDateFields {
public:
    // Lays the fields out inside the well over `place` (dialog client coordinates) in
    // the order of the preferences' date format.
    void Create(CWnd* dialog, const CRect& place, int dateFormat, CFont* font);
    // Shows the date of (day, fraction) and its era (through the dialog's era command).
    void Show(CWnd* dialog, int32_t day, double fraction);
    void ShowEra(int era);
    // The typed day, month and year (0 for an empty field).
    void Read(int16_t& day, int16_t& month, int16_t& year) const;

    CNumberEdit m_day{1}, m_month{1}, m_year{1};
    CToggleEdit m_era;
    CStatic m_slash[2];
    bool m_updating = false;
};

// The Julian day and fraction of 0:00 of a typed date (era 1: BC); false when the
// library refuses it (a negative day or fraction).
bool TypedDateToJulian(int16_t day, int16_t month, int16_t year, int era, int32_t& jd, double& fraction);

// "%d° %d' E" / "W" of a longitude (radians; above pi or below 0 is west) and
// "%d° %d' N" / "%d° %d'S" of a latitude.
std::string FormatReportLongitude(double longitude);
std::string FormatReportLatitude(double latitude);

// A message box with a string of the string table.
void ShowReportMessage(UINT id);

// The fonts of a report dialog (bold, text, small), borrowed by its chart pages, and
// what the pages read of the dialog.
class ReportChartSource {
public:
    virtual ~ReportChartSource() = default;
    virtual CFont* ChartFont(int which) = 0;   // 0 bold, 1 text, 2 small
    virtual bool IsComputing() const = 0;
    virtual void StartDate(int32_t& jd, double& fraction) const = 0;
    virtual int Period() const = 0;           // 0 one year, 1 90 days, 2 30 days, 3 10 days
};
