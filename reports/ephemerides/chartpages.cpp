/*
 * Turns the rows and orbit events of the dialog's table into two property pages. On the first, a
 * paint derives the scales from the rows, draws axes and path, then hands the cursor position to
 * the mouse handler, which inverts the same scales to turn pixels back into coordinates. So
 * m_scales matches the rows only after a paint, and m_last carries the last cursor position
 * between moves for erasing the cross. The second page sets its captions once and lets owner-drawn
 * lists fetch each entry's text when drawn. Both reach the dialog through a plain pointer, so it
 * must outlive them.
 */
#include "reports/ephemerides/chartpages.h"
#include "framework/codes.h"
#include "objinfo/framepaint.h"
#include "reports/ephemerides/ephemdialog.h"
#include "reports/print/reportdates.h"
#include "res/resids.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kFrame = 1967;
constexpr int kCursorAt = 1968;
constexpr int kDateReadout = 1969;
constexpr int kRaReadout = 1017;
constexpr int kDecReadout = 1010;
// Passed by OnPaint in place of mouse flags to mark a redraw; the MK_ bits of a real mouse move do
// not add up to this value.
constexpr int kRefresh = 0xFFFF;

std::string LoadText(UINT id)
{
    // A failed load leaves the new CString empty, so the caller gets an empty text rather than an
    // error.
    CString s;
    s.LoadString(id);
    return std::string((LPCSTR)s);
}

// Right ascension in minutes of time and declination in arcminutes of a row.
int RowRA(const EphemerisRow& r)
{
    return r.body.rightAscension[0] * 60 + r.body.rightAscension[1];
}
double RowRAExact(const EphemerisRow& r)
{
    return r.body.rightAscension[0] * 60 + r.body.rightAscension[1] + r.body.rightAscension[2] / 60.0;
}
// The parts are simply added, so a southern declination needs its minus sign on both: -5 and -30
// give -330 arcminutes, while -5 and 30 would give -270.
int RowDec(const EphemerisRow& r)
{
    return r.body.declination[0] * 60 + r.body.declination[1];
}
double RowDecExact(const EphemerisRow& r)
{
    return r.body.declination[0] * 60 + r.body.declination[1] + r.body.declination[2] / 60.0;
}

}  // namespace

// The chart is four steps high. For 100 to 500 the range 400 exceeds 360, so the step is 180; the
// middle 300 first gives bottom -180, which then moves up to 0, and the chart spans 0 to 720.
void ChooseDeclinationScale(int mn, int mx, int* step, int* bottom)
{
    // Pairs of range threshold and step, in falling order because the first threshold exceeded
    // wins. A range of 10 or less keeps the step of 5.
    static constexpr int kSteps[][2] = {{9000, 5400}, {5400, 3000}, {3600, 1800}, {1800, 1200}, {900, 600},
                                        {540, 300},   {360, 180},   {180, 120},   {90, 60},     {60, 30},
                                        {30, 20},     {15, 10}};
    const int range = mx - mn;
    int s = 5;
    for (const auto& k : kSteps)
        if (range > k[0]) {
            s = k[1];
            break;
        }
    const int middle = (mn + mx) / 2;
    const double c = (mn + mx) / 2.0;
    // Puts the step multiple next to the middle, on its zero side, two steps above the bottom.
    // Integer division truncates toward zero, hence the separate corrections for positive and
    // negative middles.
    int b = (middle / s) * s - 2 * s;
    if (middle > 0 && c > b + 2.5 * s)
        b += s;
    // Mirror case for southern paths: -500 to -100 has middle -300 and first bottom -540; -540 +
    // 270 lies above -300, so the bottom drops to -720.
    if (middle <= 0 && b + 1.5 * s > c)
        b -= s;
    *step = s;
    *bottom = b;
}

// For 300 to 410 the range 110 gives step 30 and 6 intervals. The middle 355 first yields a start
// of 240, and since 355 exceeds 240 + 105 the start moves to 270, so the chart covers 270 to 450.
void ChooseRightAscensionScale(int mn, int mx, int* step, int* intervals, int* left)
{
    // Each entry holds range threshold, step and interval count, largest threshold first. The
    // widest choice, 12 intervals of 120, is exactly the 1440 minutes of a full day.
    static constexpr int kSteps[][3] = {{660, 120, 12}, {300, 60, 12}, {150, 60, 6}, {100, 30, 6},
                                        {50, 20, 6},    {25, 10, 6}};
    const int range = mx - mn;
    int s = 5, n = 6;
    for (const auto& k : kSteps)
        if (range > k[0]) {
            s = k[1];
            n = k[2];
            break;
        }
    int l = ((mn + mx) / 2 / s) * s - (n / 2) * s;
    if ((mn + mx) / 2.0 > l + (n / 2 + 0.5) * s)
        l += s;
    // The two clamps keep the chart within 0 to 1440. They cannot conflict, because no entry of
    // the table spans more than 1440 minutes.
    if (l < 0)
        l = 0;
    if (l + n * s > 1440)
        l = 1440 - n * s;
    *step = s;
    *intervals = n;
    *left = l;
}

// Unwraps the path by adding or removing whole days, then picks a shift only if the path crosses
// 0h. For 1430 followed by 5 the second value becomes 1445, and the result is 600; ShiftedRA then
// maps the two to 830 and 845, side by side.
int RightAscensionShift(const int* ra, int count)
{
    if (count <= 0)
        return 0;
    int o = 0, p = ra[0], mn = ra[0], mx = ra[0];
    for (int i = 1; i < count; ++i) {
        int v = ra[i] + o;
        // A jump of more than 1080 minutes, three quarters of a day, between neighbouring rows is
        // taken as a passage through 0h. The offset stays in force for the rows that follow.
        if (v < p - 1080) {
            o += 1440;
            v += 1440;
        }
        if (v > p + 1080) {
            o -= 1440;
            v -= 1440;
        }
        mn = std::min(mn, v);
        mx = std::max(mx, v);
        p = v;
    }
    // A path that spans a full day or more gets no shift, since no choice of origin would keep it
    // in one piece.
    if ((mx > 1440 && mx < mn + 1440) || (mn < 0 && mn > mx - 1440)) {
        mx = mx % 1440;
        if (mn < 0)
            mn = 1440 - (mn % 1440);
        // Rounded down to a multiple of 120 minutes, which keeps the shifted axis labels on round
        // values.
        return ((mx + mn) / 2 / 120) * 120;
    }
    return 0;
}

std::string DeclinationLabel(int v, int step)
{
    char text[32];
    // Steps from 60 upward are all whole degrees and the bottom is a multiple of the step, so
    // dropping the minutes loses nothing.
    if (step >= 60)
        std::snprintf(text, sizeof text, "%+d\xB0", v / 60);
    else
        std::snprintf(text, sizeof text, "%+d\xB0 %02d'", v / 60, std::abs(v % 60));
    // -30 / 60 is 0 and prints as "+0", so the sign is overwritten to give "-0° 30'". The "%+d"
    // format guarantees that text[0] is a sign.
    if (v < 0 && v / 60 == 0)
        text[0] = '-';
    return text;
}

std::string DeclinationReadout(int v)
{
    char text[32];
    // The minus is added by hand only when the degrees truncate to 0: -45 gives "-0° 45'", while
    // -90 already prints as "-1° 30'".
    std::snprintf(text, sizeof text, "%s%d\xB0 %02d'", v < 0 && v / 60 == 0 ? "-" : "", v / 60, std::abs(v % 60));
    return text;
}

// ---- CMotionDiagramPage ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMotionDiagramPage, CPropertyPage)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_SHOWWINDOW()
    ON_MESSAGE(UM_CURSOR_READOUT, OnCursorReadout)
END_MESSAGE_MAP()

CMotionDiagramPage::CMotionDiagramPage(CEphemeridesDialog* dialog) : CPropertyPage(kTemplate), m_pDialog(dialog)
{
    m_whiteBrush.CreateSolidBrush(RGB(255, 255, 255));
    m_blackPen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    m_redPen.CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    m_greenPen.CreatePen(PS_SOLID, 1, RGB(0, 150, 0));
}

CMotionDiagramPage::~CMotionDiagramPage() = default;

BOOL CMotionDiagramPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // WM_SETFONT hands over no ownership: the fonts stay the dialog's and must live as long as
    // these controls use them.
    for (int id : {kDateReadout, kRaReadout, kDecReadout})
        if (CWnd* w = GetDlgItem(id))
            w->SendMessage(WM_SETFONT, (WPARAM)m_pDialog->m_boldFont.GetSafeHandle(), 0);
    if (CWnd* w = GetDlgItem(kCursorAt))
        w->SendMessage(WM_SETFONT, (WPARAM)m_pDialog->m_textFont.GetSafeHandle(), 0);
    return TRUE;
}

// Gives the chart's rectangle in the page's client coordinates, the system that both drawing and
// mouse positions use; it is empty if the control does not exist.
CRect CMotionDiagramPage::Frame() const
{
    CRect r(0, 0, 0, 0);
    if (CWnd* f = GetDlgItem(kFrame)) {
        f->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

void CMotionDiagramPage::ComputeScales()
{
    const auto& rows = m_pDialog->Table().Rows();
    // With no rows the previous scales stay as they are, and the accesses to rows[0] and ra[0]
    // below are avoided.
    if (rows.empty())
        return;
    int mn = RowDec(rows[0]), mx = mn;
    for (const EphemerisRow& r : rows) {
        mn = std::min(mn, RowDec(r));
        mx = std::max(mx, RowDec(r));
    }
    ChooseDeclinationScale(mn, mx, &m_scales.decStep, &m_scales.decBottom);
    std::vector<int> ra;
    ra.reserve(rows.size());
    for (const EphemerisRow& r : rows)
        ra.push_back(RowRA(r));
    // Must be set before the loop below, because ShiftedRA reads m_scales.raShift; with an old
    // shift the limits would belong to another axis.
    m_scales.raShift = RightAscensionShift(ra.data(), int(ra.size()));
    int rmn = int(ShiftedRA(ra[0])), rmx = rmn;
    for (int v : ra) {
        rmn = std::min(rmn, int(ShiftedRA(v)));
        rmx = std::max(rmx, int(ShiftedRA(v)));
    }
    ChooseRightAscensionScale(rmn, rmx, &m_scales.raStep, &m_scales.raIntervals, &m_scales.raLeft);
}

// Moves the origin of right ascension to raShift and wraps what lies before it to the end of the
// day: with shift 600, 1430 becomes 830 and 5 becomes 845.
double CMotionDiagramPage::ShiftedRA(double v) const
{
    const int shift = m_scales.raShift;
    if (shift == 0)
        return v;
    return v >= shift ? v - shift : v + 1440 - shift;
}

// Needs scales already computed and i within the rows. Right ascension grows to the left, so
// raLeft is the value at the right edge. With a width of 606 and 6 intervals of 10 minutes, one
// minute is 10 pixels, and a row 12 minutes above raLeft lies 120 pixels left of that edge. Unlike
// the scales, the place includes the seconds.
CPoint CMotionDiagramPage::PointOfRow(int i) const
{
    const CRect f = Frame();
    const EphemerisRow& r = m_pDialog->Table().Rows()[size_t(i)];
    const MotionDiagramScales& s = m_scales;
    const int x = int((f.right - 3) - (ShiftedRA(RowRAExact(r)) - s.raLeft) * (f.Width() - 6) /
                                          double(s.raIntervals * s.raStep));
    const int y = int((f.bottom - 3) - (RowDecExact(r) - s.decBottom) * (f.Height() - 5) / double(4 * s.decStep));
    return CPoint(x, y);
}

void CMotionDiagramPage::OnPaint()
{
    // Constructed before the early return, since BeginPaint validates the update region; without
    // it Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (m_pDialog->IsComputing() || m_pDialog->Table().Rows().empty())
        return;
    ComputeScales();
    const CRect f = Frame();
    const int W = f.Width(), H = f.Height();
    const MotionDiagramScales& s = m_scales;
    CFont* oldFont = dc.SelectObject(&m_pDialog->m_smallFont);
    CPen* oldPen = dc.SelectObject(&m_blackPen);
    CBrush* oldBrush = dc.SelectObject(&m_whiteBrush);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc.SetTextColor(RGB(0, 0, 255));

    // Twenty divisions with every fifth tick long, so the five long ticks fall at the declination
    // labels, one per step.
    for (int i = 0; i <= 20; ++i) {
        const int y = int(f.top + 2 + (H - 5) * i / 20.0 + 0.5);
        dc.MoveTo(f.left - (i % 5 == 0 ? 10 : 5), y);
        dc.LineTo(f.left, y);
    }
    for (int k = 0; k <= 4; ++k) {
        // Labels run from the top down, so k = 0 carries the highest value, four steps above the
        // bottom.
        const int v = s.decBottom + (4 - k) * s.decStep;
        const int y = f.top + ((H - 6) * k) / 4;
        CRect r(0, y - 7, f.left - 15, y + 13);
        dc.DrawText(DeclinationLabel(v, s.decStep).c_str(), -1, &r, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    }
    dc.MoveTo(f.left + 4, f.bottom + 20);
    dc.LineTo(f.left + 4, f.bottom + 2);
    dc.LineTo(f.right - 3, f.bottom + 2);
    dc.LineTo(f.right - 3, f.bottom + 20);
    const int n = s.raIntervals;
    for (int i = 0; i < n; ++i) {
        const int x = f.left + 4 + i * (W - 6) / n;
        dc.MoveTo(x, f.bottom + 2);
        dc.LineTo(x, f.bottom + 11);
        // Labels also run against the axis: the leftmost has the largest value. Adding the shift
        // restores true right ascension: with raLeft 820, step 5, 6 intervals and shift 600, the
        // first sum is 1450, which wraps to 10 and is labelled as 0 hours 10 minutes.
        int v = s.raLeft + (n - i) * s.raStep + s.raShift;
        if (v >= 1440)
            v -= 1440;
        char text[32];
        if (s.raStep >= 60)
            std::snprintf(text, sizeof text, "%d%s", v / 60, LoadText(IDS_UNIT_H).c_str());
        else
            std::snprintf(text, sizeof text, "%d%s %d%s", v / 60, LoadText(IDS_UNIT_H).c_str(), std::abs(v % 60),
                          LoadText(IDS_UNIT_M).c_str());
        CRect r(x + 1, f.bottom + 3, x + (W - 6) / n - 1, f.bottom + 20);
        dc.DrawText(text, -1, &r, DT_SINGLELINE | DT_BOTTOM | DT_LEFT);
    }
    // Also fills the inside with the white brush, so the path has to be drawn after it.
    dc.Rectangle(&f);

    dc.SelectObject(&m_redPen);
    const int count = int(m_pDialog->Table().Rows().size());
    for (int i = 0; i + 1 < count; ++i) {
        const CPoint a = PointOfRow(i), b = PointOfRow(i + 1);
        // Neighbours three quarters of the width or more apart lie on opposite edges of a wrapped
        // axis; joining them would draw a line right across the chart.
        if (std::abs(a.x - b.x) < (3 * W) / 4) {
            dc.MoveTo(a);
            dc.LineTo(b);
        }
    }
    const CRect sunken(f.left + 3, f.top + 3, f.right - 2, f.bottom - 2);
    DrawSunkenFrame(&dc, sunken);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldFont);

    // Puts the cross and read-outs back at the current cursor position, as the fill above has
    // painted over them and no mouse move need follow.
    if (!m_pDialog->IsComputing()) {
        POINT p;
        ::GetCursorPos(&p);
        ScreenToClient(&p);
        OnMouseMove(kRefresh, CPoint(p));
    }
}

void CMotionDiagramPage::OnMouseMove(UINT flags, CPoint point)
{
    if (CWnd::GetActiveWindow() != m_pDialog || m_pDialog->IsComputing() || m_pDialog->Table().Rows().empty())
        return;
    const bool refresh = flags == kRefresh;
    const CRect f = Frame();
    const MotionDiagramScales& s = m_scales;
    CClientDC dc(this);
    CPen* oldPen = dc.SelectObject(&m_greenPen);
    // XOR drawing lets a second pass over the same lines restore the picture, so the cross can
    // move without repainting the path.
    const int oldRop = dc.SetROP2(R2_XORPEN);
    auto cross = [&](CPoint p) {
        dc.MoveTo(f.left + 3, p.y);
        dc.LineTo(p.x, p.y);
        dc.LineTo(p.x, f.bottom - 3);
    };
    // Erases the previous cross. The bounds match those for drawing one, because m_last is also
    // stored for points outside, where no cross exists. A refresh skips this: where the repaint
    // has covered the old cross, another XOR would draw it again.
    if (!refresh && m_last.x != -1000 && m_last.y != -1000 && f.left + 3 < m_last.x && m_last.x < f.right - 3 &&
        f.top + 3 <= m_last.y && m_last.y <= f.bottom - 3)
        cross(m_last);
    if (point.x <= f.left + 3 || point.y < f.top + 3 || point.x >= f.right - 3 || point.y > f.bottom - 3) {
        ShowCursorOnce();
        for (int id : {kRaReadout, kDecReadout, kDateReadout})
            SetDlgItemText(id, "");
        if (!refresh)
            ::ReleaseCapture();
    } else {
        // Capture keeps the moves coming after the mouse leaves the page, so that the branch above
        // can clear the read-outs, show the cursor and let go of the mouse.
        if (!refresh)
            SetCapture();
        HideCursorOnce();
        cross(point);
        // Inverse of the y formula in PointOfRow. With a height of 405 and step 60, 400 pixels
        // cover 240 arcminutes, so 100 pixels above the base line is 60 above decBottom.
        const double d = (f.bottom - point.y - 3) / ((f.Height() - 5) / double(4 * s.decStep));
        const int v = int(round_double(d + s.decBottom));
        SetDlgItemText(kDecReadout, DeclinationReadout(v).c_str());
        int ra = int((f.right - point.x - 3) / ((f.Width() - 6) / double(s.raIntervals * s.raStep)) + s.raLeft + 0.5);
        // Back from the shifted axis to true right ascension, which both the read-out and the
        // comparison with the rows below rely on.
        if (s.raShift != 0) {
            ra += s.raShift;
            if (ra >= 1440)
                ra -= 1440;
        }
        char text[32];
        std::snprintf(text, sizeof text, "%d%s %02d%s", ra / 60, LoadText(IDS_UNIT_H).c_str(), std::abs(ra % 60),
                      LoadText(IDS_UNIT_M).c_str());
        SetDlgItemText(kRaReadout, text);

        // The row whose place lies under the cursor.
        const auto& rows = m_pDialog->Table().Rows();
        const int count = int(rows.size());
        // Sets how far below (lo) and above (hi) row i's value the cursor may lie, from the gaps
        // to its neighbours. The gap to the previous row goes to the side where that row lies, the
        // gap to the next row to the other. For 100, 110, 126 with halving, the middle row gets lo
        // 5 and hi 8.
        auto windows = [count](auto value, int i, double minimum, double limit, bool halve, double* lo, double* hi) {
            const double div = halve ? 2.0 : 1.0;
            if (count < 2) {
                *lo = *hi = minimum;
            } else if (i == 0) {
                const double b = value(1) - value(0);
                if (b > 0) {
                    *lo = minimum;
                    *hi = std::fabs(b) / div;
                } else {
                    *hi = minimum;
                    *lo = std::fabs(b) / div;
                }
            } else if (i == count - 1) {
                const double c = value(i - 1) - value(i);
                if (c >= 0) {
                    *hi = std::fabs(c) / div;
                    *lo = minimum;
                } else {
                    *lo = std::fabs(c) / div;
                    *hi = minimum;
                }
            } else {
                const double c = value(i - 1) - value(i);
                const double next = std::fabs(double(value(i + 1) - value(i))) / div;
                if (c >= 0) {
                    *hi = std::fabs(c) / div;
                    *lo = next;
                } else {
                    *lo = std::fabs(c) / div;
                    *hi = next;
                }
            }
            for (double* w : {lo, hi}) {
                if (*w < minimum)
                    *w = minimum;
                // A gap over the limit is a jump, not a reach, and shrinks to the minimum. For
                // rows at 1430 and 5 half the gap is 712.5, far above the limit of 11.25 for 6
                // intervals of 5 minutes.
                if (*w > limit)
                    *w = minimum;
            }
        };
        auto raOf = [&rows](int i) { return double(RowRA(rows[size_t(i)])); };
        auto decOf = [&rows](int i) { return double(RowDec(rows[size_t(i)])); };
        std::string date;
        // The first row that fits in both coordinates ends the search, so the earlier date wins
        // where the path crosses itself or windows overlap.
        for (int i = 0; i < count && date.empty(); ++i) {
            double wl, wh;
            // The limit is three eighths of the axis, applied to halved gaps, and so matches the
            // three-quarter width at which OnPaint breaks the path.
            windows(raOf, i, s.raStep / 10.0, (3.0 * s.raStep * s.raIntervals) / 8, true, &wl, &wh);
            if (!(raOf(i) - wl < ra && ra < raOf(i) + wh))
                continue;
            double dl, dh;
            // Declination does not wrap, so its limit is out of reach; the gaps are used whole,
            // which makes this window wider than the one in right ascension.
            windows(decOf, i, s.decStep / 10.0, 1e300, false, &dl, &dh);
            // Row i is dated i days after the start of the table, so this relies on rows one day
            // apart.
            if (decOf(i) - dl < v && v < decOf(i) + dh)
                date = FormatReportDateAt(m_pDialog->Table().StartJD(), m_pDialog->Table().StartFraction() + i,
                                          PreferredDateFormat());
        }
        SetDlgItemText(kDateReadout, date.c_str());
    }
    dc.SetROP2(oldRop);
    dc.SelectObject(oldPen);
    // Stored on a refresh and outside the frame too, so the next move knows whether there is a
    // cross to erase.
    m_last = point;
}

void CMotionDiagramPage::OnShowWindow(BOOL show, UINT)
{
    // A page hidden while it holds the capture would go on receiving the mouse input meant for the
    // page that replaces it.
    if (!show && ::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

LRESULT CMotionDiagramPage::OnCursorReadout(WPARAM state, LPARAM)
{
    if (state == 0)
        ShowCursorOnce();
    return 0;
}

// ---- ORBIT POINTS --------------------------------------------------------------------------

namespace {

// Mercury, Venus and the moons of the planets.
bool InnerBody(const CEphemeridesDialog& d)
{
    return d.ObjectType() == OBJ_BODY && (d.ObjectIndex() <= 1 || d.ObjectIndex() >= 11);
}

}  // namespace

std::string OrbitEventDateText(const CEphemeridesDialog& dialog, int group, int index)
{
    const auto& events = dialog.Table().Events(group);
    if (index < 0 || size_t(index) >= events.size())
        return "";
    int16_t y = 0, m = 0, d = 0;
    const int32_t day = dialog.Table().StartJD();
    // An event's offset is in days from the start of the table; jd() turns the sum into a calendar
    // date.
    const double fraction = dialog.Table().StartFraction() + events[size_t(index)].offset;
    jd(day, fraction, &y, &m, &d, nullptr, nullptr, nullptr, nullptr);
    // 1 January 4713 BC, the first day of the Julian day count, marks an undefined event in groups
    // 1 and 2; group 3 would print it as a date.
    if (group <= 2 && y == -4713 && m == 1 && d == 1)
        return "not defined";
    // Room for three letters and the terminator. A month outside 1 to 12 leaves the name empty.
    char month[4] = "";
    if (m >= 1 && m <= 12)
        MonthAbbreviation(m, month);
    char text[32];
    std::snprintf(text, sizeof text, "%02d %s %04d", d, month, y);
    return text;
}

std::string OrbitEventValueText(const CEphemeridesDialog& dialog, int group, int index)
{
    const auto& events = dialog.Table().Events(group);
    if (index < 0 || size_t(index) >= events.size())
        return "";
    const double value = events[size_t(index)].value;
    char text[32];
    // Tested first, so comets show a plain number in all three groups and the sign rules below
    // apply only to groups 1 and 2 of other objects.
    if (group == 3 || dialog.ObjectType() == OBJ_COMET) {
        std::snprintf(text, sizeof text, "%.4f", value);
        return text;
    }
    if (InnerBody(dialog)) {
        if (group == 1)
            return LoadText(value >= 0 ? IDS_CHART_SUPERIOR : IDS_CHART_INFERIOR);
        // The sign selects west or east and the size is rounded to whole degrees: -27.8 becomes
        // int(-28.3) = -28 and shows 28 with the east letter.
        if (value >= 0)
            std::snprintf(text, sizeof text, "%d\xB0%s.", int(value + 0.5), LoadText(IDS_WEST_LETTER).c_str());
        else
            std::snprintf(text, sizeof text, "%d\xB0%s.", std::abs(int(value - 0.5)), LoadText(IDS_EAST_LETTER).c_str());
        return text;
    }
    if (group == 1)
        return LoadText(value >= 0 ? IDS_CHART_CONJUNCTION : IDS_CHART_OPPOSITION);
    // Only the sign counts here; the size of the value is not shown.
    return LoadText(value >= 0 ? IDS_WEST_LETTER : IDS_EAST_LETTER) + ".";
}

void COrbitEventListBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // Windows passes item -1 when an empty list has only its focus to draw; as an int it is
    // negative and is skipped.
    if (!dis || int(dis->itemID) < 0 || !m_pDialog)
        return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    CFont font;
    font.CreatePointFont(100, "Arial bold");
    CPen pen(PS_SOLID, 1, RGB(128, 128, 128));
    CFont* oldFont = dc->SelectObject(&font);
    CPen* oldPen = dc->SelectObject(&pen);
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->SetTextColor(RGB(0, 0, 0));
    const RECT& item = dis->rcItem;
    CRect dateCell(item.left, item.top, item.left + 15 * tm.tmAveCharWidth - 1, item.bottom);
    CRect valueCell(dateCell.right + 2, item.top, item.right, item.bottom);
    const int i = int(dis->itemID);
    // The text comes from the table, not from the list's own strings, so item order must follow
    // event order; an item beyond the events is drawn blank.
    dc->DrawText(OrbitEventDateText(*m_pDialog, m_group, i).c_str(), -1, &dateCell,
                 DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    dc->DrawText(OrbitEventValueText(*m_pDialog, m_group, i).c_str(), -1, &valueCell,
                 DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    // The DC belongs to the caller, and the local font and pen are deleted on return, so neither
    // may stay selected.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldFont);
}

BEGIN_MESSAGE_MAP(COrbitPointsPage, CPropertyPage)
    ON_WM_PAINT()
END_MESSAGE_MAP()

COrbitPointsPage::COrbitPointsPage(CEphemeridesDialog* dialog) : CPropertyPage(kTemplate), m_pDialog(dialog)
{
    for (int g = 0; g < 3; ++g) {
        m_lists[g].m_pDialog = dialog;
        // Groups count from 1 and the array from 0, the same offset that List() uses.
        m_lists[g].m_group = g + 1;
    }
}

void COrbitPointsPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    // The first exchange subclasses the controls, which is what routes their drawing to
    // COrbitEventListBox::DrawItem.
    DDX_Control(pDX, 1838, m_lists[0]);
    DDX_Control(pDX, 1839, m_lists[1]);
    DDX_Control(pDX, 1840, m_lists[2]);
}

BOOL COrbitPointsPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    const std::string date = LoadText(IDS_CHART_DATE), distance = LoadText(IDS_CHART_DISTANCE);
    struct Captions {
        UINT groups[3];
        std::string columns[6];
    } c;
    // These cases must agree with those in OrbitEventValueText, or a column heading would not
    // describe the values beneath it.
    if (InnerBody(*m_pDialog))
        c = {{3206, 3207, 3208}, {date, LoadText(IDS_CHART_KIND), date, LoadText(IDS_EPH_ANGLE), date, distance}};
    else if (m_pDialog->ObjectType() == OBJ_COMET)
        c = {{3212, 3213, 3208}, {date, distance, date, distance, date, distance}};
    else  // the outer planets, the Moon, asteroids, spacecraft and the Sun
        c = {{3206, 3214, 3208}, {date, LoadText(IDS_CHART_KIND), date, LoadText(IDS_CHART_SIDE), date, distance}};
    // Both caption loops count up from a first control id, so the ids of the group titles and of
    // the column headings must stay consecutive.
    for (int g = 0; g < 3; ++g)
        SetDlgItemText(1971 + g, LoadText(c.groups[g]).c_str());
    for (int k = 0; k < 6; ++k)
        SetDlgItemText(1974 + k, c.columns[k].c_str());
    for (int id : {1971, 1972, 1973, 1838, 1839, 1840})
        if (CWnd* w = GetDlgItem(id))
            w->SendMessage(WM_SETFONT, (WPARAM)m_pDialog->m_boldFont.GetSafeHandle(), 0);
    return TRUE;
}

void COrbitPointsPage::OnPaint()
{
    // Does nothing but validate the update region; the lists and captions are child windows that
    // paint themselves.
    CPaintDC dc(this);
}
