// What the visibility report adds to the report dialogs' shared frame: the place
// texts of its header and the interface its chart pages read the dialog through.
#pragma once
#include "platform/afx.h"
#include <cstdint>
#include <string>

#define UM_CURSOR_READOUT 0x7E8

// "%d° %d' E" / "W" of a longitude (radians; above pi or below 0 is west) and
// "%d° %d' N" / "%d° %d'S" of a latitude.
std::string FormatReportLongitude(double longitude);
std::string FormatReportLatitude(double latitude);

// A message box with a string of the string table.
void ShowReportMessage(UINT id);

// What a chart page reads of its report dialog: the fonts it borrows, whether the
// dialog is computing, the starting date and the period.
class ReportChartSource {
public:
    virtual ~ReportChartSource() = default;
    virtual CFont* ChartFont(int which) = 0;   // 0 bold, 1 text, 2 small
    virtual bool IsComputing() const = 0;
    virtual void StartDate(int32_t& jd, double& fraction) const = 0;
    virtual int Period() const = 0;           // 0 one year, 1 90 days, 2 30 days, 3 10 days
};
