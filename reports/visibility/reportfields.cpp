#include "reports/visibility/reportfields.h"
#include "ephemeris/kosmil32.h"
#include "panels/controls.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>

void ReportDateFields::Create(CWnd* dialog, const CRect& place, int dateFormat, CFont* font)
{
    auto* well = new CBevelWell;
    well->CreatePlain(0xFFFF, dialog, place.left, place.top, place.Width(), place.Height());
    well->ShowWindow(SW_SHOW);
    well->EnableWindow(FALSE);
    const int top = place.top + 4, bottom = place.bottom - 2;
    int x = place.left + 5;
    auto edit = [&](CEdit& e, int id, int width, int limit) {
        e.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(x, top, x + width, bottom), dialog, UINT(id));
        e.SetLimitText(UINT(limit));
        e.SetFont(font, FALSE);
        x += width;
    };
    auto slash = [&](int i) {
        m_slash[i].Create("/", WS_CHILD | WS_VISIBLE, CRect(x, top, x + 10, bottom), dialog,
                          UINT(i ? kSecondSlashId : kFirstSlashId));
        m_slash[i].SetFont(font, FALSE);
        x += 10;
    };
    if (dateFormat == 0) {
        edit(m_month, kMonthFieldId, 15, 2), slash(0), edit(m_day, kDayFieldId, 15, 2), slash(1);
        edit(m_year, kYearFieldId, 30, 4);
    } else if (dateFormat == 2) {
        edit(m_year, kYearFieldId, 30, 4), slash(0), edit(m_month, kMonthFieldId, 15, 2), slash(1);
        edit(m_day, kDayFieldId, 15, 2);
    } else {
        edit(m_day, kDayFieldId, 15, 2), slash(0), edit(m_month, kMonthFieldId, 15, 2), slash(1);
        edit(m_year, kYearFieldId, 30, 4);
    }
    m_era.SetMenuId(int(kEraMenu));
    m_era.SetHotLetters('A', 'B');
    edit(m_era, kEraFieldId, 23, 3);
    auto* arrow = new CDropDownField;
    arrow->SetMenuId(int(kEraMenu));
    arrow->CreateStyled(kPeriodFieldId, dialog, place.right - 20, place.top + 1, 18, place.Height() - 2, TRUE);
    arrow->ShowWindow(SW_SHOW);
    arrow->EnableWindow(TRUE);
}

void ReportDateFields::Show(CWnd* dialog, int32_t day, double fraction)
{
    m_updating = true;
    int16_t y = 0, m = 0, d = 0;
    jd(day, fraction, &y, &m, &d, nullptr, nullptr, nullptr, nullptr);
    int year = y;
    if (year <= 0) {
        year = -year;
        dialog->SendMessage(WM_COMMAND, kFirstEraCommand + 1, 0);
    } else {
        dialog->SendMessage(WM_COMMAND, kFirstEraCommand, 0);
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02d", d);
    m_day.SetWindowText(text);
    std::snprintf(text, sizeof text, "%02d", m);
    m_month.SetWindowText(text);
    std::snprintf(text, sizeof text, "%04d", year);
    m_year.SetWindowText(text);
    m_updating = false;
}

void ReportDateFields::ShowEra(int era)
{
    if (m_era.GetSafeHwnd()) {
        CString word;
        LoadMenuWord(kEraMenu, era, word);
        m_era.SetWindowText(CString(word).Left(5));
    }
}

void ReportDateFields::Read(int16_t& day, int16_t& month, int16_t& year) const
{
    auto value = [](const CEdit& e) {
        CString text;
        e.GetWindowText(text);
        return int16_t(std::atoi(text));
    };
    day = value(m_day);
    month = value(m_month);
    year = value(m_year);
}

bool TypedDateToJulian(int16_t day, int16_t month, int16_t year, int era, int32_t& jdOut, double& fraction)
{
    const int16_t y = era ? int16_t(-year) : year;
    dj(&jdOut, &fraction, y, month, day, 0, 0, 0.0);
    return jdOut >= 0 && fraction >= 0;
}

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
    constexpr double kPi = 3.14159265359, kTwoPi = 6.28318530718;
    if (lon >= 0 && lon <= kPi)
        return Angle(lon, 71, "%d\xB0 %d' %s");
    return Angle(lon > kPi ? kTwoPi - lon : -lon, 72, "%d\xB0 %d' %s");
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
