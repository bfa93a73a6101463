#include "reports/visibility/chartpage.h"
#include "reports/print/reportframe.h"
#include "ephemeris/kosmil32.h"
#include "objinfo/framepaint.h"
#include "reports/print/reportdates.h"
#include "reports/visibility/visibilitycompute.h"
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int kChart = 1967, kReadoutDate = 1969;
}

BEGIN_MESSAGE_MAP(CReportChartPage, CPropertyPage)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_SHOWWINDOW()
    ON_MESSAGE(UM_CURSOR_READOUT, OnCursorReadout)
END_MESSAGE_MAP()

CReportChartPage::CReportChartPage(UINT templateId) : CPropertyPage(templateId)
{
    m_cursorPen.CreatePen(PS_SOLID, 1, PALETTERGB(0, 150, 0));
}

BOOL CReportChartPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_dialog = GetParent() ? GetParent()->GetParent() : nullptr;
    m_source = dynamic_cast<ReportChartSource*>(m_dialog);
    if (m_source)
        for (int i = 0; i < 3; ++i)
            m_fonts[i] = m_source->ChartFont(i);
    ReadoutFonts();
    return TRUE;
}

CRect CReportChartPage::ChartRect() const
{
    CRect r(0, 0, 0, 0);
    if (CWnd* chart = GetDlgItem(kChart)) {
        chart->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

bool CReportChartPage::InsideChart(const CRect& r, int x, int y)
{
    return x > r.left + 3 && x < r.right - 3 && y >= r.top + 3 && y <= r.bottom - 3;
}

int CReportChartPage::ReadoutDayOffset(const CRect& r, int x, int period)
{
    static const double kDays[4] = {367.0, 91.0, 31.0, 11.0};
    const int w = r.right - r.left - 6;
    const double p = w / kDays[period >= 0 && period < 4 ? period : 3];
    return p > 0 ? int((x - r.left - 3) / p) : 0;
}

void CReportChartPage::DateAfter(int32_t startJD, double startFraction, int days, int16_t& y, int16_t& m, int16_t& d)
{
    y = m = d = 0;
    jd(startJD, startFraction, &y, &m, &d, nullptr, nullptr, nullptr, nullptr);
    int32_t day;
    double fraction;
    dj(&day, &fraction, y, m, int16_t(d + days), 0, 0, 0.0);
    jd(day, fraction, &y, &m, &d, nullptr, nullptr, nullptr, nullptr);
}

void CReportChartPage::ShowReadoutDate(int days)
{
    if (!m_source)
        return;
    int32_t start;
    double fraction;
    m_source->StartDate(start, fraction);
    int16_t y, m, d;
    DateAfter(start, fraction, days, y, m, d);
    SetDlgItemText(kReadoutDate, FormatReportDate(y, m, d, PreferredDateFormat()).c_str());
}

void CReportChartPage::DrawDateAxis(CDC* dc, const CRect& r)
{
    if (!m_source)
        return;
    int32_t start;
    double fraction;
    m_source->StartDate(start, fraction);
    const int period = m_source->Period();
    const int w = r.right - r.left - 6;
    int16_t y = 0, m = 0, d = 0;
    jd(start, fraction, &y, &m, &d, nullptr, nullptr, nullptr, nullptr);
    dc->SetTextColor(RGB(0, 0, 255));
    auto tick = [&](int x, int span, const char* label, UINT align) {
        dc->MoveTo(x, r.bottom + 2);
        dc->LineTo(x, r.bottom + 11);
        CRect box(x + 1, r.bottom + 3, x + span - 1, r.bottom + 20);
        dc->DrawText(label, &box, align | DT_BOTTOM | DT_SINGLELINE);
    };
    char label[16], month[4];
    if (period == 0) {
        int offset = 1 - d;
        for (int k = 0; k < 13; ++k) {
            if (offset >= 0) {
                MonthAbbreviation(m, month);
                std::snprintf(label, sizeof label, "%s%02d", month, std::abs(int(y)) % 100);
                tick(int(offset * (w / 366.0)) + r.left + 4, w / 12, label, DT_CENTER);
            }
            offset += LastDayOfMonth(m, y);
            if (++m > 12) {
                m = 1;
                y = int16_t(y == -1 ? 1 : y + 1);
            }
        }
        return;
    }
    static const int kStep[4] = {0, 10, 3, 1}, kDivisor[4] = {0, 91, 31, 11};
    const int s = kStep[period], div = kDivisor[period];
    for (int n = 0;; ++n) {
        const int x = r.left + n * s * w / div + 4;
        if (n > 0 && x >= r.right - 2)
            break;
        MonthAbbreviation(m, month);
        std::snprintf(label, sizeof label, "%02d%s", d, month);
        tick(x, s * w / div, label, DT_LEFT);
        int32_t day;
        double f;
        dj(&day, &f, y, m, int16_t(d + s), 0, 0, 0.0);
        jd(day, f, &y, &m, &d, nullptr, nullptr, nullptr, nullptr);
    }
}

void CReportChartPage::DrawCrossHair(CDC* dc, const CRect& r, CPoint p)
{
    dc->MoveTo(r.left + 3, p.y);
    dc->LineTo(p.x, p.y);
    dc->LineTo(p.x, r.bottom - 3);
}

void CReportChartPage::OnPaint()
{
    {
        CPaintDC dc(this);
        if (!m_source || m_source->IsComputing())
            return;
        const CRect r = ChartRect();
        CBrush white(RGB(255, 255, 255));
        CPen black(PS_SOLID, 1, RGB(0, 0, 0));
        CFont* oldFont = dc.SelectObject(m_fonts[2]);
        CBrush* oldBrush = dc.SelectObject(&white);
        CPen* oldPen = dc.SelectObject(&black);
        DrawChart(&dc, r);
        dc.SelectObject(&black);
        DrawSunkenFrame(&dc, CRect(r.left + 3, r.top + 3, r.right - 2, r.bottom - 2));
        dc.SelectObject(oldFont);
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
    }
    POINT p;
    ::GetCursorPos(&p);
    ScreenToClient(&p);
    OnMouseMove(0xFFFF, CPoint(p));
}

void CReportChartPage::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_dialog || CWnd::GetActiveWindow() != m_dialog || !CursorActive())
        return;
    if (m_source && m_source->IsComputing())
        return;
    const CRect r = ChartRect();
    CClientDC dc(this);
    CPen* oldPen = dc.SelectObject(&m_cursorPen);
    dc.SetROP2(R2_XORPEN);
    if (flags != 0xFFFF && m_lastPoint != CPoint(-1000, -1000) && InsideChart(r, m_lastPoint.x, m_lastPoint.y))
        DrawCrossHair(&dc, r, m_lastPoint);
    if (InsideChart(r, point.x, point.y)) {
        if (flags != 0xFFFF)
            SetCapture();
        HideCursorOnce();
        DrawCrossHair(&dc, r, point);
        ShowReadout(r, point.x, point.y);
    } else {
        ShowCursorOnce();
        ClearReadout();
        if (flags != 0xFFFF)
            ::ReleaseCapture();
    }
    dc.SelectObject(oldPen);
    m_lastPoint = point;
}

void CReportChartPage::OnShowWindow(BOOL show, UINT status)
{
    CPropertyPage::OnShowWindow(show, status);
    if (!show && ::GetCapture() == GetSafeHwnd())
        ::ReleaseCapture();
}

LRESULT CReportChartPage::OnCursorReadout(WPARAM state, LPARAM)
{
    if (state == 0)
        ShowCursorOnce();
    return 0;
}
