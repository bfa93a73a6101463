#include "reports/visibility/graphpages.h"
#include "framework/constants.h"
#include "reports/visibility/visibilitydialog.h"
#include "res/resids.h"
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kReadoutDate = 1969, kCursorTitle = 1968, kTitle = 1881, kObjectName = 1820;

template <size_t N>
double PickStep(double spread, const double (&thresholds)[N], const double (&steps)[N + 1])
{
    for (size_t i = 0; i < N; ++i)
        if (spread > thresholds[i])
            return steps[i];
    return steps[N];
}

// trunc(value x unit) cut to a multiple of `multiple` (integer division), divided back.
double CutToMultiple(double value, int unit, int multiple)
{
    const int t = int(value * unit);
    return double(t / multiple * multiple) / unit;
}

// The unit and multiple a step of the distance or magnitude axis is cut with.
void StepUnit(double step, int& unit, int& multiple)
{
    if (step >= 1) {
        unit = 1;
        multiple = int(step + 0.5);
    } else if (step >= 0.1 - 1e-6) {
        unit = 10;
        multiple = int(step * 10 + 0.5);
    } else {
        unit = 100;
        multiple = int(step * 100 + 0.5);
    }
}

}  // namespace

GraphAxis ScaleGraphAxis(GraphKind kind, double minimum, double maximum)
{
    GraphAxis a;
    switch (kind) {
    case GraphKind::Elongation:
    case GraphKind::Diameter: {
        const int lo = int(minimum), hi = int(maximum), spread = hi - lo;
        int step;
        if (kind == GraphKind::Elongation) {
            static const double t[12] = {5400, 3600, 2700, 1800, 900, 540, 360, 180, 90, 60, 30, 15};
            static const double s[13] = {2700, 1800, 1200, 900, 600, 300, 180, 120, 60, 30, 20, 10, 5};
            step = int(PickStep(spread, t, s));
        } else {
            static const double t[9] = {900, 540, 360, 180, 90, 60, 45, 30, 15};
            static const double s[10] = {600, 300, 180, 120, 60, 30, 20, 15, 10, 5};
            step = int(PickStep(spread, t, s));
        }
        int start = step * ((lo + hi) / 2 / step - 2);
        const double mid = kind == GraphKind::Elongation ? (lo + hi) / 2.0 : double((lo + hi) / 2);
        if (start + 2.5 * step < mid)
            start += step;
        if (start < 0)
            start = 0;
        if (kind == GraphKind::Elongation && start + 4 * step > 10800)
            start = 10800 - 4 * step;
        a.step = step;
        a.start = start;
        return a;
    }
    case GraphKind::Distance: {
        const float lo = float(minimum), hi = float(maximum);
        const float mid = (lo + hi) / 2, spread = hi - lo;
        static const double t[11] = {45, 30, 15, 6, 3, 1.5, 0.6, 0.3, 0.15, 0.06, 0.03};
        static const double s[12] = {20, 15, 10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.02, 0.01};
        const float step = float(PickStep(spread, t, s));
        int unit, multiple;
        StepUnit(step, unit, multiple);
        float start = float(CutToMultiple(mid - 2 * step, unit, multiple));
        if (start + 2.5f * step < mid)
            start += step;
        if (start < 0)
            start = 0;
        a.step = step;
        a.start = start;
        return a;
    }
    case GraphKind::Magnitude: {
        const float lo = float(minimum), hi = float(maximum);
        const float mid = (lo + hi) / 2, spread = hi - lo;
        static const double t[7] = {9, 6, 3, 1.5, 0.9, 0.6, 0.3};
        static const double s[8] = {5, 3, 2, 1, 0.5, 0.3, 0.2, 0.1};
        const float step = float(PickStep(spread, t, s));
        int unit, multiple;
        StepUnit(step, unit, multiple);
        float start = float(CutToMultiple(mid, unit, multiple)) - 2 * step;
        if (mid < 0 && start + 1.5f * step > mid)
            start -= step;
        if (mid >= 0 && start + 2.5f * step < mid)
            start += step;
        a.step = step;
        a.start = start;
        return a;
    }
    }
    return a;
}

std::string GraphAxisLabel(GraphKind kind, double value, double step)
{
    char s[32];
    switch (kind) {
    case GraphKind::Elongation: {
        const int v = int(value);
        if (step >= 60)
            std::snprintf(s, sizeof s, "%d\xB0", v / 60);
        else
            std::snprintf(s, sizeof s, "%d\xB0 %02d'", v / 60, v % 60);
        break;
    }
    case GraphKind::Distance: std::snprintf(s, sizeof s, step >= 0.1 - 1e-6 ? "%.1f" : "%.2f", float(value)); break;
    case GraphKind::Magnitude:
        if (step >= 1)
            std::snprintf(s, sizeof s, "%+d", int(value));
        else
            std::snprintf(s, sizeof s, "%+.1f", float(value));
        break;
    case GraphKind::Diameter: {
        const int v = int(value);
        if (step >= 60)
            std::snprintf(s, sizeof s, "%d'", v / 60);
        else
            std::snprintf(s, sizeof s, "%d' %02d\"", v / 60, v % 60);
        break;
    }
    }
    return s;
}

double GraphRangeValue(GraphKind kind, const RisingRecord& o)
{
    int16_t d = 0, m = 0, s = 0;
    switch (kind) {
    case GraphKind::Elongation:
        rad_to_degree(o.elongation, 0, &d, &m, &s);
        return 60.0 * d + m;
    case GraphKind::Distance: return o.distance;
    case GraphKind::Magnitude: return float(o.magnitude);
    case GraphKind::Diameter:
        rad_to_degree(o.diameter, 0, &d, &m, &s);
        return 60.0 * m + s;
    }
    return 0;
}

double GraphCurveValue(GraphKind kind, const RisingRecord& o)
{
    if (kind == GraphKind::Diameter)
        return o.diameter * 180 * 3600 / kPiRounded;
    return GraphRangeValue(kind, o);
}

bool GraphHasNoData(GraphKind kind, int t)
{
    switch (kind) {
    case GraphKind::Elongation:
    case GraphKind::Distance: return t == 1 || t == 2 || t == 5;
    case GraphKind::Magnitude: return t == 1 || t == 5 || t == 7;
    case GraphKind::Diameter: return t == 1 || t == 2 || t == 3 || t == 5 || t == 7;
    }
    return true;
}

std::vector<double> GraphCurveValues(GraphKind kind, const std::vector<VisibilityRow>& rows)
{
    const size_t n = rows.size();
    std::vector<double> own(n), out(n);
    for (size_t i = 0; i < n; ++i)
        own[i] = GraphCurveValue(kind, rows[i].object);
    for (size_t i = 0; i < n; ++i) {
        const bool marked = HasNoTransit(rows[i].object, 1e-5);
        out[i] = marked && i > 0 && i + 1 < n ? (own[i - 1] + own[i + 1]) / 2 : own[i];
    }
    return out;
}

// ---- the pages --------------------------------------------------------------------------

CReportGraphPage::CReportGraphPage(GraphKind kind, UINT templateId) : CReportChartPage(templateId), m_kind(kind)
{
    m_background.CreateSolidBrush(RGB(255, 255, 255));
    m_framePen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    m_curvePen.CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
}

int CReportGraphPage::ValueControl() const
{
    switch (m_kind) {
    case GraphKind::Elongation: return 1970;
    case GraphKind::Distance: return 1011;
    case GraphKind::Magnitude: return 1866;
    default: return 1865;
    }
}

BOOL CReportGraphPage::OnInitDialog()
{
    CReportChartPage::OnInitDialog();
    if ((m_kind == GraphKind::Elongation || m_kind == GraphKind::Distance) && m_dialog) {
        char name[100] = "";
        m_dialog->GetDlgItemText(kObjectName, name, sizeof name);
        CString format, title;
        format.LoadString(m_kind == GraphKind::Elongation ? IDS_ELONGATION_GRAPH_FORMAT : IDS_DISTANCE_GRAPH_FORMAT);
        title.Format(format, name);
        SetDlgItemText(kTitle, title);
    }
    return TRUE;
}

void CReportGraphPage::ReadoutFonts()
{
    for (int id : {kReadoutDate, ValueControl()})
        if (CWnd* w = GetDlgItem(id))
            w->SetFont(m_fonts[0], FALSE);
    if (CWnd* w = GetDlgItem(kCursorTitle))
        w->SetFont(m_fonts[1], FALSE);
}

int CReportGraphPage::ObjectType() const
{
    auto* dialog = dynamic_cast<CVisibilityReportDialog*>(m_dialog);
    return dialog ? dialog->m_objectType : 0;
}

const std::vector<VisibilityRow>* CReportGraphPage::Rows() const
{
    auto* dialog = dynamic_cast<CVisibilityReportDialog*>(m_dialog);
    return dialog ? &dialog->m_rows : nullptr;
}

bool CReportGraphPage::CursorActive() const { return !GraphHasNoData(m_kind, ObjectType()); }

void CReportGraphPage::DrawChart(CDC* dc, const CRect& r)
{
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    const int W = R - L - 6, H = B - T - 5;
    CPen* oldPen = dc->SelectObject(&m_framePen);
    CBrush* oldBrush = dc->SelectObject(&m_background);
    if (GraphHasNoData(m_kind, ObjectType())) {
        dc->Rectangle(L, T, R, B);
        dc->SetBkMode(TRANSPARENT);
        CFont* old = dc->SelectObject(m_fonts[0]);
        CString text;
        text.LoadString(IDS_NOT_AVAILABLE);
        CRect box(r);
        dc->DrawText(text, &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        dc->SelectObject(old);
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
        return;
    }
    for (int i = 0; i <= 20; ++i) {
        const int y = int(T + 2 + i * H / 20.0 + 0.5);
        dc->MoveTo(i % 5 == 0 ? L - 10 : L - 5, y);
        dc->LineTo(L, y);
    }
    const std::vector<VisibilityRow>* rows = Rows();
    if (rows && !rows->empty()) {
        double lo = GraphRangeValue(m_kind, rows->front().object), hi = lo;
        for (const VisibilityRow& row : *rows) {
            const double v = GraphRangeValue(m_kind, row.object);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        m_axis = ScaleGraphAxis(m_kind, lo, hi);
    }
    dc->SetTextColor(RGB(255, 0, 0));
    for (int k = 0; k < 5; ++k) {
        const int dk = k * (B - T - 6) / 4;
        const double value = m_kind == GraphKind::Magnitude ? m_axis.start + k * m_axis.step
                                                            : m_axis.start + (4 - k) * m_axis.step;
        CRect box(0, T + dk - 7, L - 15, T + dk + 13);
        dc->DrawText(GraphAxisLabel(m_kind, value, m_axis.step).c_str(), &box, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    }
    DrawDateAxis(dc, r);
    dc->Rectangle(L, T, R, B);
    if (rows && rows->size() > 1 && m_axis.step > 0) {
        dc->SelectObject(&m_curvePen);
        const auto values = GraphCurveValues(m_kind, *rows);
        const int n = int(rows->size());
        const int period = m_source ? m_source->Period() : 3;
        const int divisor = period == 3 ? n - 1 : n;
        auto point = [&](int i) {
            const int x = L + 4 + i * W / divisor;
            const double offset = (values[size_t(i)] - m_axis.start) * H / (4 * m_axis.step);
            const int y = m_kind == GraphKind::Magnitude ? int(T + 2 + offset) : int(B - 3 - offset);
            return CPoint(x, y);
        };
        dc->MoveTo(point(0));
        for (int i = 1; i < n; ++i)
            dc->LineTo(point(i));
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void CReportGraphPage::ShowReadout(const CRect& r, int x, int y)
{
    const int period = m_source ? m_source->Period() : 3;
    ShowReadoutDate(ReadoutDayOffset(r, x, period));
    const int T = r.top, B = r.bottom, H = B - T - 5;
    const double step = m_axis.step, start = m_axis.start;
    char text[48] = "";
    switch (m_kind) {
    case GraphKind::Elongation: {
        const int v = int((B - 3 - y) * 4 * step / H + start + 0.5);
        std::snprintf(text, sizeof text, "%d\xB0 %02d'", v / 60, v % 60);
        break;
    }
    case GraphKind::Distance: {
        CString au;
        au.LoadString(IDS_UNIT_AU);
        std::snprintf(text, sizeof text, "%.3f %s", (B - 3 - y) * 4 * step / H + start, (LPCSTR)au);
        break;
    }
    case GraphKind::Magnitude: std::snprintf(text, sizeof text, "%+.2f", (y - T - 2) * 4 * step / H + start); break;
    case GraphKind::Diameter: {
        const int v = int((B - 3 - y) * 4 * step / H + start);
        std::snprintf(text, sizeof text, "%d' %02d\"", v / 60, v % 60);
        break;
    }
    }
    SetDlgItemText(ValueControl(), text);
}

void CReportGraphPage::ClearReadout()
{
    SetDlgItemText(kReadoutDate, "");
    SetDlgItemText(ValueControl(), "");
}
