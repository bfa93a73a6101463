#include "reports/visibility/visibilitypage.h"
#include "document/preferences.h"
#include "reports/visibility/visibilitydialog.h"
#include "res/resids.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

constexpr int kReadoutTime = 1001, kReadoutSky = 1540, kReadoutDate = 1969, kCursorTitle = 1968;

struct Place {
    bool evening;            // E in the hours 12-23, else M in the hours 0-11
    std::array<int, 3> excluded;   // statuses that refuse the place; 99 fills
};

struct Rule {
    Place first, second;
    int absent;              // 0 top, 1 bottom, -1 none
};

const RisingEventTime& EventTime(NightEvent e, const VisibilityRow& row)
{
    switch (e) {
    case NightEvent::Sunset: return row.sun.set;
    case NightEvent::Sunrise: return row.sun.rise;
    case NightEvent::Dusk: return row.sun.dusk;
    case NightEvent::Dawn: return row.sun.dawn;
    case NightEvent::ObjectSet: return row.object.set;
    case NightEvent::ObjectRise: return row.object.rise;
    default: return row.object.transit;
    }
}

bool IsSunEvent(NightEvent e) { return e == NightEvent::Sunset || e == NightEvent::Sunrise || e == NightEvent::Dusk || e == NightEvent::Dawn; }

double Hours(const RisingEventTime& t) { return t.hour + t.minute / 60.0; }

}  // namespace

int LocalMinutesAt(const CRect& r, int y)
{
    const int mid = (r.top + r.bottom) / 2;
    const float v = float(r.bottom - r.top - 6) / 1440.0f;
    if (v <= 0)
        return 0;
    return y > mid ? int((r.bottom - y - 3) / v + 720) : int((mid - y) / v);
}

NightEventPlace FindNightEvent(NightEvent event, const VisibilityRow& E, const VisibilityRow& M, const CRect& r,
                               bool readout)
{
    const int mid = (r.top + r.bottom) / 2;
    const int h = r.bottom - r.top - 6;
    Rule rule;
    switch (event) {
    case NightEvent::Sunset: rule = {{true, {-1, 1, -2}}, {false, {-1, 1, -2}}, 1}; break;
    case NightEvent::Sunrise: rule = {{false, {-1, 1, 2}}, {true, {-1, 1, 2}}, 0}; break;
    case NightEvent::Dusk:
        rule = readout ? Rule{{true, {-1, 1, -2}}, {false, {-1, 1, -2}}, 1} : Rule{{true, {-1, 1, -2}}, {false, {-1, 1, 99}}, 1};
        break;
    case NightEvent::Dawn: rule = {{false, {-1, 1, 2}}, {true, {-1, 1, 2}}, 0}; break;
    case NightEvent::ObjectSet: rule = {{false, {-1, 1, 99}}, {true, {-1, 1, -2}}, 1}; break;
    case NightEvent::ObjectRise: rule = {{false, {-1, 1, 2}}, {true, {-1, 1, 99}}, 0}; break;
    default: rule = {{true, {1, 99, 99}}, {false, {1, 99, 99}}, -1}; break;
    }
    const bool sun = IsSunEvent(event);
    NightEventPlace out;
    out.y = rule.absent == 0 ? r.top : r.bottom;
    const RisingEventTime& te = EventTime(event, E);
    const RisingEventTime& tm = EventTime(event, M);
    if (!readout && event != NightEvent::Transit && te.hour != kRisingNoEvent && tm.hour != kRisingNoEvent &&
        std::fabs(Hours(te) - Hours(tm)) > 22) {
        out.present = true;
        out.y = mid;
        return out;
    }
    for (const Place& p : {rule.first, rule.second}) {
        const VisibilityRow& row = p.evening ? E : M;
        const RisingEventTime& t = p.evening ? te : tm;
        const int status = sun ? row.sunStatus : row.objectStatus;
        const bool inRange = p.evening ? t.hour >= 12 && t.hour <= 23 : t.hour >= 0 && t.hour <= 11;
        bool excluded = false;
        for (int s : p.excluded)
            excluded |= s == status;
        if (t.hour == kRisingNoEvent || !inRange || excluded)
            continue;
        const double hours = Hours(t);
        out.present = true;
        out.y = p.evening ? int(mid + (24 - hours) * h / 24 + 0.5) : int(mid - h * hours / 24 + 0.5);
        return out;
    }
    return out;
}

UINT SkyStateAt(const VisibilityRow& E, const VisibilityRow& M, const CRect& r, int y)
{
    const int mid = (r.top + r.bottom) / 2;
    const auto sunset = FindNightEvent(NightEvent::Sunset, E, M, r, true);
    const auto sunrise = FindNightEvent(NightEvent::Sunrise, E, M, r, true);
    const auto dusk = FindNightEvent(NightEvent::Dusk, E, M, r, true);
    const auto dawn = FindNightEvent(NightEvent::Dawn, E, M, r, true);
    if ((E.sunStatus == kAboveAllDay || E.sunStatus == kRisesOnly) && y > mid)
        return 3176;
    if (E.sunStatus == kBelowAllDay && y > mid)
        return 3177;
    if ((M.sunStatus == kAboveAllDay || M.sunStatus == kSetsOnly) && y <= mid)
        return 3176;
    if (M.sunStatus == kBelowAllDay && y <= mid)
        return 3177;
    if (sunrise.present && y <= sunrise.y)
        return 3176;
    if (dawn.present && y <= dawn.y)
        return 3178;
    if (dusk.present && y <= dusk.y)
        return 3177;
    if (sunset.present && y <= sunset.y)
        return 3178;
    if (sunset.present)
        return 3176;
    if (dusk.present)
        return 3178;
    if (sunrise.present || dawn.present)
        return 3177;
    return 0;
}

CVisibilityPage::CVisibilityPage() : CReportChartPage(IDD_VISIBILITY_PAGE)
{
    m_green.CreateSolidBrush(PALETTERGB(0, 150, 0));
    m_white.CreateSolidBrush(RGB(255, 255, 255));
    m_grey.CreateSolidBrush(RGB(0x80, 0x80, 0x80));
    m_black.CreateSolidBrush(RGB(0, 0, 0));
    m_whitePen.CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    m_blackPen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    m_greyPen.CreatePen(PS_SOLID, 1, RGB(0x80, 0x80, 0x80));
    m_greenPen.CreatePen(PS_SOLID, 1, PALETTERGB(0, 150, 0));
    m_redPen.CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
}

void CVisibilityPage::ReadoutFonts()
{
    for (int id : {kReadoutDate, kReadoutTime})
        if (CWnd* w = GetDlgItem(id))
            w->SetFont(m_fonts[0], FALSE);
    for (int id : {kReadoutSky, kCursorTitle})
        if (CWnd* w = GetDlgItem(id))
            w->SetFont(m_fonts[1], FALSE);
}

const std::vector<VisibilityRow>* CVisibilityPage::Rows() const
{
    auto* dialog = dynamic_cast<CVisibilityReportDialog*>(m_dialog);
    return dialog ? &dialog->m_rows : nullptr;
}

void CVisibilityPage::DrawChart(CDC* dc, const CRect& r)
{
    const int left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    const int mid = (top + bottom) / 2, h = bottom - top - 6;
    // Hour ticks and labels.
    for (int t = 0; t <= 24; ++t) {
        const int y = top + int(t * h / 24.0 + 0.5) + 3;
        dc->MoveTo(t % 6 == 0 ? left - 10 : left - 5, y);
        dc->LineTo(left, y);
    }
    const bool twelve = g_Preferences.m_timeFormat == 1;
    CString am, pm;
    am.LoadString(IDS_AM);
    pm.LoadString(IDS_PM);
    const int ys[5] = {top, top + h / 4, top + (2 * (bottom - top) - 12) / 4, top + h * 3 / 4,
                       top + (4 * (bottom - top) - 24) / 4};
    const char* hours24[5] = {"12:00", "06:00", "00:00", "18:00", "12:00"};
    const char* hours12[5] = {"12:00", "6:00", "12:00", "6:00", "12:00"};
    const bool isPm[5] = {true, false, false, true, true};
    dc->SetTextColor(RGB(0, 0, 255));
    for (int k = 0; k < 5; ++k) {
        CString label = hours24[k];
        if (twelve)
            label.Format("%s %s", hours12[k], isPm[k] ? (LPCSTR)pm : (LPCSTR)am);
        CRect box(0, ys[k] - 7, left - 12, ys[k] + 13);
        dc->DrawText(label, &box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    DrawDateAxis(dc, r);
    dc->Rectangle(left, top, right, bottom);

    const std::vector<VisibilityRow>* rows = Rows();
    const int n = rows ? int(rows->size()) : 0;
    const int w = right - left - 6;
    auto fill = [&](CBrush& brush, CPen& pen, int x1, int y1, int x2, int y2) {
        CBrush* ob = dc->SelectObject(&brush);
        CPen* op = dc->SelectObject(&pen);
        dc->Rectangle(x1, y1, x2, y2);
        dc->SelectObject(ob);
        dc->SelectObject(op);
    };
    for (int i = 1; i < n; ++i) {
        const VisibilityRow& E = (*rows)[size_t(i - 1)];
        const VisibilityRow& M = (*rows)[size_t(i)];
        const int x1 = left + (i - 1) * w / (n - 1) + 3, x2 = left + i * w / (n - 1) + 4;
        auto find = [&](NightEvent e) { return FindNightEvent(e, E, M, r, false); };
        const auto sunset = find(NightEvent::Sunset), sunrise = find(NightEvent::Sunrise);
        const auto dusk = find(NightEvent::Dusk), dawn = find(NightEvent::Dawn);
        const auto set = find(NightEvent::ObjectSet), rise = find(NightEvent::ObjectRise);
        const auto transit = find(NightEvent::Transit);
        if (sunrise.y < sunset.y)
            fill(m_grey, m_greyPen, x1, sunrise.y + 1, x2, sunset.y + 1);
        if ((dawn.present || dusk.present) && dawn.y < dusk.y)
            fill(m_black, m_blackPen, x1, dawn.y + 1, x2, dusk.y + 1);
        if (E.sunStatus == kAboveAllDay || E.sunStatus == kRisesOnly)
            fill(m_white, m_whitePen, x1, mid, x2, bottom);
        if (M.sunStatus == kAboveAllDay || M.sunStatus == kSetsOnly)
            fill(m_white, m_whitePen, x1, top, x2, mid);
        if (E.sunStatus == kBelowAllDay)
            fill(m_black, m_blackPen, x1, mid, x2, bottom);
        if (M.sunStatus == kBelowAllDay)
            fill(m_black, m_blackPen, x1, top, x2, mid);
        if (transit.present && !HasNoTransit(E.object)) {
            CPen* op = dc->SelectObject(&m_redPen);
            dc->MoveTo(x1, transit.y);
            dc->LineTo(x2, transit.y);
            dc->SelectObject(op);
        }
        if (rise.present && set.present) {
            if (rise.y < set.y) {
                fill(m_green, m_greenPen, x1, rise.y + 1, x2, set.y + 1);
            } else {
                fill(m_green, m_greenPen, x1, top, x2, set.y + 1);
                fill(m_green, m_greenPen, x1, rise.y + 1, x2, bottom);
            }
        } else if (rise.present) {
            fill(m_green, m_greenPen, x1, rise.y + 1, x2, bottom);
        } else if (set.present) {
            fill(m_green, m_greenPen, x1, top, x2, set.y + 1);
        } else if (E.objectStatus != kAboveAllDay && M.objectStatus != kAboveAllDay &&
                   (E.objectStatus == kBelowAllDay || M.objectStatus == kBelowAllDay)) {
            fill(m_green, m_greenPen, x1, top, x2, bottom);
        }
    }

    // The legend above the chart.
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkMode(TRANSPARENT);
    struct Key {
        CBrush* brush;
        int box, text;
        UINT string;
    } const keys[3] = {{&m_green, 20, 40, 3172}, {&m_white, 170, 190, 3173}, {&m_grey, 300, 320, 3174}};
    for (const Key& k : keys) {
        CBrush* ob = dc->SelectObject(k.brush);
        dc->Rectangle(left + k.box, top - 20, left + k.box + 15, top - 5);
        dc->SelectObject(ob);
        CString text;
        text.LoadString(k.string);
        dc->TextOut(left + k.text, top - 20, text);
    }
    CString transitText;
    transitText.LoadString(IDS_TRANSIT);
    dc->TextOut(left + 410, top - 20, transitText);
    CPen* op = dc->SelectObject(&m_redPen);
    dc->MoveTo(left + 375, top - 14);
    dc->LineTo(left + 410, top - 14);
    dc->SelectObject(op);
}

void CVisibilityPage::ShowReadout(const CRect& r, int x, int y)
{
    const std::vector<VisibilityRow>* rows = Rows();
    const int mid = (r.top + r.bottom) / 2;
    const int period = m_source ? m_source->Period() : 3;
    const int k = ReadoutDayOffset(r, x, period);
    ShowReadoutDate(k + (y <= mid ? 1 : 0));
    const int minutes = LocalMinutesAt(r, y);
    char text[32];
    if (g_Preferences.m_timeFormat == 1) {
        int hour = minutes / 60;
        CString half;
        half.LoadString(hour > 11 ? IDS_PM : IDS_AM);
        if (hour > 11)
            hour -= 12;
        std::snprintf(text, sizeof text, "%02d:%02d %s", hour == 0 ? 12 : hour, minutes % 60, (LPCSTR)half);
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
    }
    SetDlgItemText(kReadoutTime, text);
    CString sky;
    if (rows && !rows->empty()) {
        const int last = int(rows->size()) - 1;
        const int e = std::max(0, std::min(k, last));
        const int m = e < last ? e + 1 : e;
        if (UINT id = SkyStateAt((*rows)[size_t(e)], (*rows)[size_t(m)], r, y))
            sky.LoadString(id);
    }
    SetDlgItemText(kReadoutSky, sky);
}

void CVisibilityPage::ClearReadout()
{
    for (int id : {kReadoutDate, kReadoutTime, kReadoutSky})
        SetDlgItemText(id, "");
}
