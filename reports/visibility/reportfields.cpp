#include "reports/visibility/reportfields.h"
#include "framework/constants.h"
#include "ephemeris/kosmil32.h"
#include <cmath>
#include <cstdio>

namespace {

std::string Angle(double a, UINT hemisphere, const char* format)
{
    int16_t d = 0, m = 0, s = 0;
    rad_to_degree(a, 0, &d, &m, &s);
    CString h;
    h.LoadString(hemisphere);
    char text[64];
    std::snprintf(text, sizeof text, format, d, m, (LPCSTR)h);
    return text;
}

}  // namespace

std::string FormatReportLongitude(double lon)
{
    if (lon >= 0 && lon <= kPiElevenDigits)
        return Angle(lon, 71, "%d\xB0 %d' %s");
    return Angle(lon > kPiElevenDigits ? 2 * kPiElevenDigits - lon : -lon, 72, "%d\xB0 %d' %s");
}

std::string FormatReportLatitude(double lat)
{
    if (lat >= 0)
        return Angle(lat, 69, "%d\xB0 %d' %s");
    return Angle(-lat, 70, "%d\xB0 %d'%s");
}

void ShowReportMessage(UINT id)
{
    CString text;
    text.LoadString(id);
    AfxMessageBox(text, MB_OK);
}
