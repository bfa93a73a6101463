#include "reports/visibility/visibilitytable.h"
#include "reports/print/reportframe.h"
#include "platform/doc_print.h"
#include "reports/visibility/visibilitydialog.h"
#include "res/resids.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255), kRed = RGB(255, 0, 0), kBlack = RGB(0, 0, 0);

std::string Text(UINT id)
{
    CString s;
    s.LoadString(id);
    return (LPCSTR)s;
}

std::string Time(const RisingEventTime& t)
{
    char s[16];
    std::snprintf(s, sizeof s, "%02d:%02d", t.hour, t.minute);
    return s;
}

std::string Azimuth(double a)
{
    int16_t d, m, s;
    rad_to_degree(a, 0, &d, &m, &s);
    char out[24];
    std::snprintf(out, sizeof out, "%03d\xB0%02d'", d, m);
    return out;
}

bool IsType(int type, std::initializer_list<int> types) { return std::find(types.begin(), types.end(), type) != types.end(); }

}  // namespace

std::array<VisibilityTableCell, 16> VisibilityTableLine(const VisibilityRow& row, int t, const char* date)
{
    std::array<VisibilityTableCell, 16> c{};
    const RisingRecord& o = row.object;
    auto set = [&](int k, std::string text, COLORREF colour, bool spans = false) {
        c[size_t(k)].text = std::move(text);
        c[size_t(k)].colour = colour;
        c[size_t(k)].spansNext = spans;
    };
    char s[32];
    set(0, date, kBlue);
    if (row.objectStatus == kRisesAndSets || row.objectStatus == kRisesOnly) {
        set(1, Time(o.rise), kBlue);
        set(2, Azimuth(o.riseAzimuth), kBlack);
    } else if (row.objectStatus == kAboveAllDay) {
        set(1, Text(IDS_ABOVE_HORIZON), kBlack, true);
    }
    if (row.objectStatus == kBelowAllDay) {
        set(3, Text(IDS_BELOW_HORIZON), kBlack, true);
    } else if (HasNoTransit(o)) {
        set(3, Text(IDS_NO_TRANSIT), kBlack, true);
    } else {
        set(3, Time(o.transit), kBlue);
        // Below the horizon with its sign, whole degrees or not: 32 minutes below is -00 deg 32'.
        int16_t d, m, sec;
        rad_to_degree(o.transitAltitude, 0, &d, &m, &sec);
        std::snprintf(s, sizeof s, "%s%02d\xB0%02d'", o.transitAltitude < 0 ? "-" : "", std::abs(d), std::abs(m));
        set(4, s, kRed);
    }
    if (row.objectStatus == kRisesAndSets || row.objectStatus == kSetsOnly) {
        set(5, Time(o.set), kBlue);
        set(6, Azimuth(o.setAzimuth), kBlack);
    } else if (row.objectStatus == kAboveAllDay) {
        set(5, Text(IDS_ABOVE_HORIZON), kBlack, true);
    }
    if (IsType(t, {1, 5, 7})) {
        set(7, "-", kRed);
    } else {
        std::snprintf(s, sizeof s, "%+3.1f", o.magnitude);
        set(7, s, kRed);
    }
    if (IsType(t, {1, 2, 3, 5, 7})) {
        set(8, "-", kRed);
    } else {
        int16_t d, m, sec;
        rad_to_degree(o.diameter, 0, &d, &m, &sec);
        std::snprintf(s, sizeof s, "%02d'%02d\"", m, sec);
        set(8, s, kRed);
    }
    if (IsType(t, {1, 2, 5})) {
        set(9, "-", kRed);
    } else {
        std::snprintf(s, sizeof s, "%5.3f", o.distance);
        set(9, s, kRed);
    }
    if (IsType(t, {1, 2, 3, 4, 5, 7})) {
        set(10, "-", kRed);
    } else {
        std::snprintf(s, sizeof s, "%4.2f", o.phase / 100.0);
        set(10, s, kRed);
    }
    switch (row.sunStatus) {
    case kRisesAndSets:
        set(11, Time(row.sun.rise), kBlue);
        set(12, Time(row.sun.set), kBlue);
        break;
    case kRisesOnly: set(11, Time(row.sun.rise), kBlue); break;
    case kSetsOnly: set(12, Time(row.sun.set), kBlue); break;
    case kBelowAllDay: set(11, Text(IDS_BELOW_HORIZON_ABBR), kBlack, true); break;
    case kAboveAllDay: set(11, Text(IDS_ABOVE_HORIZON_ABBR), kBlack, true); break;
    default: break;
    }
    if (IsType(t, {1, 2, 5})) {
        set(13, "-", kRed);
    } else {
        int16_t d, m, sec;
        rad_to_degree(o.elongation, 0, &d, &m, &sec);
        std::snprintf(s, sizeof s, "%03d\xB0", d);
        set(13, s, kRed);
    }
    if (row.objectStatus != kBelowAllDay) {
        std::snprintf(s, sizeof s, "%4.2f", row.moon.phase / 100.0);
        set(14, s, kBlack);
        int16_t d, m, sec;
        rad_to_degree(o.moonAngle, 0, &d, &m, &sec);
        std::snprintf(s, sizeof s, " %03d\xB0", d);
        set(15, s, kBlack);
        c[15].leftAligned = true;
    }
    return c;
}

void VisibilityColumnEdges(const int widths[16], int a, int first, int edges[16])
{
    int x = first;
    for (int k = 0; k < 16; ++k) {
        x += (widths[k] + 2) * a;
        edges[k] = x;
    }
}

// ---- the dialog's table -----------------------------------------------------------------

void CVisibilityReportDialog::CreateTableFont(CFont& font, float scale) const
{
    const int b = LOWORD(::GetDialogBaseUnits());
    const int height = int(-11.0 * scale * b / 8.0 - 0.5);
    font.CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, DEFAULT_PITCH, "Arial");
}

void CVisibilityReportDialog::DrawTable(CDC* dc, float scale)
{
    if (!m_list.GetSafeHwnd())
        return;
    CFont font;
    CreateTableFont(font, scale);
    CFont* oldFont = dc->SelectObject(&font);
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    const int h = int(tm.tmHeight * 2.5);
    CRect list;
    m_list.GetWindowRect(&list);
    ScreenToClient(&list);
    if (dc->IsPrinting())
        list = CRect(0, h, list.Width(), h + list.Height());
    const int y0 = list.top - h, y2 = list.top, ym = y0 + h / 2;
    int x[16];
    VisibilityColumnEdges(m_columnWidths, tm.tmAveCharWidth, list.left + 2, x);
    const int right = x[15] - 1;

    auto line = [&](int ax, int ay, int bx, int by) {
        dc->MoveTo(ax, ay);
        dc->LineTo(bx, by);
    };
    dc->MoveTo(list.left, y2);
    dc->LineTo(list.left, y0);
    dc->LineTo(right, y0);
    dc->LineTo(right, y2);
    for (int k : {0, 6, 10, 13}) {
        line(x[k] - 1, y0, x[k] - 1, y2);
        line(x[k] + 1, y0, x[k] + 1, y2);
    }
    for (int k : {2, 4, 7, 8, 9})
        line(x[k] - 1, y0, x[k] - 1, y2);
    for (int k : {1, 3, 5, 11, 12, 14})
        line(x[k] - 1, ym, x[k] - 1, y2);
    line(x[0] + 1, ym, x[6], ym);
    line(x[10], ym, right, ym);

    dc->SetBkMode(TRANSPARENT);
    const UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // Cell k spans from the edge before it to its own; lines 0 upper, 1 lower, 2 both.
    auto text = [&](const std::string& s, int from, int to, int lines, COLORREF colour) {
        const int left = from == 0 ? list.left : x[from - 1];
        const int top = lines == 1 ? ym : y0, bottom = lines == 0 ? ym : y2;
        CRect r(left, top, to == 0 ? x[0] - 1 : x[to], bottom);
        dc->SetTextColor(colour);
        dc->DrawText(s.c_str(), &r, centred);
    };
    const COLORREF blue = RGB(0, 0, 255), red = RGB(255, 0, 0), black = 0;
    const bool russian = Text(IDS_DIARY_LANGUAGE) == "Russian";
    text(Text(IDS_EPH_DATE), 0, 0, 2, red);
    text(Text(IDS_RISE_HEADING), 1, 2, 0, black);
    text(Text(IDS_TRANSIT_HEADING), 3, 4, 0, black);
    text(Text(IDS_SET_HEADING), 5, 6, 0, black);
    text(Text(IDS_EPH_MAG), 7, 7, 2, red);
    text(Text(IDS_EPH_DIAM), 8, 8, 2, red);
    text(Text(IDS_DIST_HEADING), 9, 9, 0, red);
    text("(" + Text(IDS_UNIT_AU_DOTTED) + ")", 9, 9, 1, red);
    text(Text(IDS_OVERVIEW_SUN), 11, 13, 0, black);
    text(Text(IDS_EPH_MOON), 14, 15, 0, black);
    for (int k : {1, 3, 5})
        text(Text(IDS_TIME_COLUMN), k, k, 1, blue);
    for (int k : {2, 6})
        text(Text(IDS_AZM_ABBR), k, k, 1, black);
    text(Text(russian ? IDS_HEIGHT : IDS_ALT_ABBR), 4, 4, 1, red);
    text(Text(IDS_EPH_PHASE), 10, 10, 2, red);
    text(Text(IDS_RISE_COLUMN), 11, 11, 1, blue);
    text(Text(IDS_SET_COLUMN), 12, 12, 1, blue);
    text(Text(IDS_EPH_ELONG), 13, 13, 1, red);
    text(Text(IDS_EPH_PHA), 14, 14, 1, black);
    text(Text(IDS_EPH_ANG), 15, 15, 1, black);
    dc->SelectObject(oldFont);
}

void CVisibilityListBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    auto* dialog = dynamic_cast<CVisibilityReportDialog*>(GetParent());
    if (!dialog || !dis || !dis->hDC)
        return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    CFont font;
    dialog->CreateTableFont(font, m_scale);
    CPen dark(PS_SOLID, 1, RGB(0x40, 0x40, 0x40)), grey(PS_SOLID, 1, RGB(0x80, 0x80, 0x80));
    CFont* oldFont = dc->SelectObject(&font);
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    const CRect item(dis->rcItem);
    int x[16];
    VisibilityColumnEdges(dialog->m_columnWidths, tm.tmAveCharWidth, item.left, x);

    CBrush window(::GetSysColor(COLOR_WINDOW));
    CBrush* oldBrush = dc->SelectObject(&window);
    dc->Rectangle(item.left, item.top, x[15] - 1, item.bottom);
    dc->SelectObject(oldBrush);

    const size_t index = size_t(dis->itemData);
    if (int(dis->itemID) >= 0 && index < dialog->m_rows.size()) {
        int16_t y, m, d;
        ReportDayDate(dialog->m_startJD, dialog->m_startFraction, int(index), y, m, d);
        const std::string date = FormatReportDate(y, m, d, PreferredDateFormat());
        const auto cells = VisibilityTableLine(dialog->m_rows[index], dialog->m_objectType, date.c_str());
        dc->SetBkMode(TRANSPARENT);
        for (int k = 0; k < 16; ++k) {
            const VisibilityTableCell& c = cells[size_t(k)];
            if (c.text.empty())
                continue;
            const int left = k == 0 ? item.left : x[k - 1];
            const int right = c.spansNext && k < 15 ? x[k + 1] : x[k];
            CRect r(left, item.top, right, item.bottom);
            dc->SetTextColor(c.colour);
            dc->DrawText(c.text.c_str(), &r, (c.leftAligned ? DT_LEFT : DT_CENTER) | DT_VCENTER | DT_SINGLELINE);
        }
        CPen* oldPen = dc->SelectObject(&dark);
        for (int k = 0; k < 15; ++k) {
            if (cells[size_t(k)].spansNext)
                continue;
            const bool darkLine = k == 0 || k == 2 || k == 4 || k == 6 || k == 7 || k == 8 || k == 9 || k == 10 || k == 13;
            dc->SelectObject(darkLine ? &dark : &grey);
            dc->MoveTo(x[k] - 1, item.top);
            dc->LineTo(x[k] - 1, item.bottom - 1);
            if (k == 0 || k == 6 || k == 10 || k == 13) {
                dc->MoveTo(x[k] + 1, item.top);
                dc->LineTo(x[k] + 1, item.bottom - 1);
            }
        }
        dc->SelectObject(oldPen);
    }
    dc->SelectObject(oldFont);
}

int CVisibilityReportDialog::GetPageCount(int* body)
{
    CRect client;
    m_list.GetClientRect(&client);
    if (client.Width() <= 0)
        return 1;
    const float s = float(body[0]) / float(client.Width());
    const int rh = int(client.Height() / 4.0f * s);
    const int usable = body[1] - 2 * rh;
    if (rh <= 0 || usable <= 0)
        return 1;
    const int total = int(m_rows.size()) * rh;
    const int pages = total / usable + (total % usable ? 1 : 0);
    return std::max(pages, 1);
}

int CVisibilityReportDialog::PrintPage(CDC* dc, CPrintInfo* info, int* body)
{
    if (info->m_nCurPage == 1)
        m_list.m_firstPrintRow = 0;
    CRect client;
    m_list.GetClientRect(&client);
    if (client.Width() <= 0)
        return 0;
    m_list.m_scale = float(body[0]) / float(client.Width());
    const int rh = int(client.Height() / 4.0f * m_list.m_scale);
    if (rh <= 0) {
        m_list.m_scale = 1.0f;
        return 0;
    }
    const int perPage = body[1] / rh;
    DrawTable(dc, m_list.m_scale);
    const int first = m_list.m_firstPrintRow;
    const int n = std::max(0, std::min(perPage - 2, int(m_rows.size()) - first));
    for (int i = first; i < first + n; ++i) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_LISTBOX;
        dis.hDC = dc->GetSafeHdc();
        dis.itemID = UINT(i);
        dis.itemData = ULONG_PTR(i);
        dis.rcItem.left = 0;
        dis.rcItem.right = int(client.Width() * m_list.m_scale);
        dis.rcItem.top = 2 * rh + (i - first) * rh;
        dis.rcItem.bottom = dis.rcItem.top + rh;
        m_list.DrawItem(&dis);
    }
    m_list.m_firstPrintRow += n;
    m_list.m_scale = 1.0f;
    return 0;
}
