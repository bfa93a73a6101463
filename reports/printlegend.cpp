/*
 * Draws the frame, border labels, star discs and object symbols of a printed chart and owns the
 * off-screen surface that goes with it. Page positions come from two tables picked by the
 * orientation, so page, chart and labels agree only while the orientation stays the same during a
 * drawing. Disc and symbol sizes are set for 96 dots per inch and scaled to the DC as they are
 * drawn. The border labels already written are remembered for each side to keep new ones from
 * overlapping them, until ResetBorderLabels forgets them.
 */
#include "reports/printlegend.h"
#include "framework/dibsurface.h"
#include "platform/afx.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Disc radii at 96 device units per inch: faintest and brightest magnitude.
constexpr double kSmallestDisc = 1.0;
constexpr double kLargestDisc = 8.0;

// Logical units in a 96th of an inch across: the device's pixels for one, mapped
// through the DC's mapping (a printed page maps tenths of a millimetre).
double DeviceScale(CDC* dc)
{
    // On a 600 dpi printer mapped in tenths of a millimetre, a 96th of an inch is 6.25 pixels and
    // a pixel about 0.423 units, giving a scale of 2.64; the largest disc then has a radius of 21
    // units.
    const int dpi = dc->GetDeviceCaps(LOGPIXELSX);
    const double pixels = dpi > 0 ? dpi / 96.0 : 1.0;
    // Mapping 1000 pixels instead of one keeps the fraction, since DPtoLP gives whole numbers.
    POINT p[2] = {{0, 0}, {1000, 0}};
    dc->DPtoLP(p, 2);
    const double perPixel = std::fabs(p[1].x - p[0].x) / 1000.0;
    return perPixel > 0 ? pixels * perPixel : pixels;
}

// Selects a pen and a brush and puts the previous ones back when it goes.
class PenAndBrush {
public:
    PenAndBrush(CDC* dc, COLORREF colour, bool filled) : m_dc(dc), m_pen(PS_SOLID, 1, colour)
    {
        if (filled)
            m_brush.CreateSolidBrush(colour);
        m_oldPen = dc->SelectObject(&m_pen);
        m_oldBrush = filled ? dc->SelectObject(&m_brush) : static_cast<CBrush*>(dc->SelectStockObject(NULL_BRUSH));
    }
    // Runs before the members are destroyed, so the pen and brush are out of the DC when they are
    // deleted. The DC has to outlive this object.
    ~PenAndBrush()
    {
        m_dc->SelectObject(m_oldPen);
        m_dc->SelectObject(m_oldBrush);
    }
    PenAndBrush(const PenAndBrush&) = delete;
    PenAndBrush& operator=(const PenAndBrush&) = delete;

private:
    CDC* m_dc;
    CPen m_pen;
    CBrush m_brush;
    CPen* m_oldPen = nullptr;
    CBrush* m_oldBrush = nullptr;
};

void Disc(CDC* dc, int x, int y, int r, bool filled)
{
    PenAndBrush tools(dc, RGB(0, 0, 0), filled);
    // Ellipse leaves out the right and bottom edges; the 1 added there keeps the disc centred, so
    // radius 3 covers 7 pixels.
    dc->Ellipse(x - r, y - r, x + r + 1, y + r + 1);
}

// The legend panel (row 0) and the chart frame (row 1): x, y, width, height for
// portrait [0] and landscape [1].
constexpr int kPanel[2][4] = {{4, 4, 3980, 998}, {4, 4, 1197, 2828}};
constexpr int kFrame[2][4] = {{4, 1034, 3980, 4400}, {1232, 4, 4400, 3980}};
constexpr int kFrameInset = 10;
// Room between the frame and the chart for the border labels: the text on top starts 85 units
// above the chart.
constexpr int kFrameMargin = 108;

// The row of the tables; any orientation but 2 counts as portrait.
int Layout(int orientation) { return orientation == 2 ? 1 : 0; }

void Frame(CDC* dc, int left, int top, int right, int bottom, int width)
{
    // PS_INSIDEFRAME keeps a thick line within the rectangle, so the 10 units of the chart frame
    // are the inset GetChartRect takes off.
    CPen pen(PS_INSIDEFRAME, width, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = static_cast<CBrush*>(dc->SelectStockObject(NULL_BRUSH));
    dc->Rectangle(left, top, right, bottom);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

// Whether [from, to] overlaps a taken span: either end strictly inside one.
bool SpanTaken(const std::vector<std::pair<int, int>>& spans, int from, int to)
{
    for (const auto& [a, b] : spans)
        if ((a < from && from < b) || (a < to && to < b))
            return true;
    return false;
}

}  // namespace

PrintLegend::PrintLegend() { ResetBorderLabels(); }

// Needed before a new page, as spans left from the last one would keep out labels that overlap
// them. The print surface is marked unused too, but its pixels stay.
void PrintLegend::ResetBorderLabels()
{
    m_borderLabels = 0;
    for (auto& spans : m_borderSpans)
        spans.clear();
    m_surfaceUsed = 0;
}

void PrintLegend::GetPageRect(RECT* out) const
{
    if (!out)
        return;
    const int* p = kPanel[Layout(m_orientation)];
    const int* f = kFrame[Layout(m_orientation)];
    *out = RECT{p[0], p[1], f[0] + f[2], f[1] + f[3] + 40};
}

void PrintLegend::GetChartRect(RECT* out) const
{
    if (!out)
        return;
    const int* f = kFrame[Layout(m_orientation)];
    // In portrait the chart runs from (122, 1152) to (3866, 5316).
    const int m = kFrameInset + kFrameMargin;
    *out = RECT{f[0] + m, f[1] + m, f[0] + f[2] - m, f[1] + f[3] - m};
}

int PrintLegend::DrawPage(CDC* dc, int, double)
{
    if (!dc)
        return 0;
    const int* p = kPanel[Layout(m_orientation)];
    const int* f = kFrame[Layout(m_orientation)];
    Frame(dc, p[0], p[1], p[0] + p[2], p[1] + p[3], 4);
    Frame(dc, f[0], f[1], f[0] + f[2], f[1] + f[3], kFrameInset);
    return 1;
}

void PrintLegend::FormatBorderCoordinate(char* out, size_t size, bool isDeclination, double angle)
{
    if (!out || size == 0)
        return;
    out[0] = 0;
    if (!std::isfinite(angle))
        return;
    // The narrowing to float drops the tiny error of the conversion, so that a line at 30 degrees
    // gives exactly 30 and no minutes.
    const float v = isDeclination ? float(angle * 180 / 3.1415926535) : float(angle * 12 / 3.1415926535);
    // The sign is taken from the value and not from its whole part, which loses it below one
    // degree: -0.5 is written as -0 degrees and 30'.
    const float whole = std::trunc(v);
    if (isDeclination)
        std::snprintf(out, size, "%s%d\xB0", v > 0 ? "+" : v < 0 ? "-" : "", int(std::fabs(whole)));
    else
        std::snprintf(out, size, "%dh", int(whole));
    const float f = std::fabs(v - whole);
    if (f != 0) {
        const size_t used = std::strlen(out);
        std::snprintf(out + used, size - used, "%d'", int(std::trunc(f * 60 + 0.5f)));
    }
}

int PrintLegend::DrawBorderCoordinate(CDC* dc, int x, int y, char isDeclination, char side, double angle, double)
{
    if (!dc || side < 0 || side > 3)
        return 1;
    char text[40];
    FormatBorderCoordinate(text, sizeof text, isDeclination != 0, angle);
    const int length = int(std::strlen(text));
    RECT chart;
    GetChartRect(&chart);
    // Positions here count from the page's corner, so the origin is set to 0 first. SaveDC comes
    // after that, which is why RestoreDC alone doesn't bring back the caller's origin and it is
    // set again at the end.
    const CPoint oldOrigin = dc->SetWindowOrg(0, 0);
    const int saved = dc->SaveDC();
    CFont font;
    font.CreateFont(40, 0, 0, 0, side >= 2 ? 700 : 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    dc->SelectObject(&font);
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetTextAlign(TA_CENTER | TA_TOP);
    dc->SetBkMode(TRANSPARENT);
    const CSize extent = dc->GetTextExtent(text, length);
    const int X = chart.left + x, Y = chart.top + y;
    static constexpr int kTick[4][2] = {{-40, 0}, {40, 0}, {0, -40}, {0, 40}};
    static constexpr int kAnchor[4][2] = {{-50, 5}, {50, 5}, {0, -85}, {0, 45}};
    // Labels on the left and right can collide only vertically, those on top and bottom only
    // horizontally. On top, a text 60 wide at X = 500 takes 470 to 530; the same width at 540
    // starts at 510 and is left out, while at 560 it just touches and is drawn.
    const int from = side < 2 ? Y + 5 : X - extent.cx / 2;
    const int to = side < 2 ? Y + 5 + extent.cy : X + extent.cx / 2;
    auto& spans = m_borderSpans[int(side)];
    if (!SpanTaken(spans, from, to)) {
        spans.emplace_back(from, to);
        ++m_borderLabels;
        CPen pen(PS_SOLID, 2, RGB(0, 0, 0));
        dc->SelectObject(&pen);
        dc->MoveTo(X, Y);
        dc->LineTo(X + kTick[int(side)][0], Y + kTick[int(side)][1]);
        dc->TextOut(X + kAnchor[int(side)][0], Y + kAnchor[int(side)][1], text, length);
    }
    dc->RestoreDC(saved);
    dc->SetWindowOrg(oldOrigin);
    return 1;
}

PrintLegend::~PrintLegend() { ReleasePrintSurface(); }

void PrintLegend::SetMagnitudeRange(double brightest, double faintest)
{
    if (!std::isfinite(brightest) || !std::isfinite(faintest))
        return;
    // A smaller magnitude is a brighter star, so the limits may come in either order.
    m_brightest = std::min(brightest, faintest);
    m_faintest = std::max(brightest, faintest);
}

int PrintLegend::StarDiscRadius(double magnitude) const
{
    double w = 1.0;  // a range of one magnitude draws every star alike, at the largest size
    if (m_faintest > m_brightest && std::isfinite(magnitude))
        w = std::clamp((m_faintest - magnitude) / (m_faintest - m_brightest), 0.0, 1.0);
    // In the default range of -1 to 6, magnitude 2.5 has weight 0.5, which gives 4.5 and rounds to
    // 5.
    return int(std::lround(kSmallestDisc + w * (kLargestDisc - kSmallestDisc)));
}

void PrintLegend::DrawStarDisc(CDC* dc, int x, int y, double magnitude, double secondMagnitude, int code)
{
    if (!dc)
        return;
    const double scale = DeviceScale(dc);
    const int r = std::max(1, int(std::lround(StarDiscRadius(magnitude) * scale)));
    switch (code) {
    case 0:
        Disc(dc, x, y, r, true);
        break;
    case 1: {
        Disc(dc, x, y, r, true);
        PenAndBrush tools(dc, RGB(0, 0, 0), true);
        dc->MoveTo(x - 2 * r, y);
        dc->LineTo(x + 2 * r + 1, y);
        break;
    }
    case 2: {
        const int ring = std::max(1, int(std::lround(StarDiscRadius(secondMagnitude) * scale)));
        int inner = r;
        // The gap of 2 keeps the ring visible around the disc: radii of 5 and 6 give a disc of 4.
        // With equal magnitudes the disc fills the ring.
        if (magnitude != secondMagnitude)
            inner = std::max(1, std::min(inner, ring - 2));
        Disc(dc, x, y, inner, true);
        // Drawn without a filling, as a brush would paint over the disc inside.
        Disc(dc, x, y, ring, false);
        break;
    }
    default:
        break;
    }
}

void PrintLegend::DrawSymbol(CDC* dc, int x, int y, COLORREF colour, int code, double size)
{
    if (!dc || !std::isfinite(size) || size <= 0)
        return;
    // Plain marks until the printing subsystem brings the astronomical glyphs.
    const int half = std::max(2, int(std::lround(std::min(size, 100.0) * 3.0 * DeviceScale(dc))));
    const bool circle = (code >= 10 && code <= 21) || (code >= 50 && code <= 63);
    PenAndBrush tools(dc, colour, false);
    if (circle) {
        dc->Ellipse(x - half, y - half, x + half + 1, y + half + 1);
    } else {
        dc->MoveTo(x - half, y);
        // LineTo doesn't draw its end point; the 1 added makes both arms equally long.
        dc->LineTo(x + half + 1, y);
        dc->MoveTo(x, y - half);
        dc->LineTo(x, y + half + 1);
    }
}

int PrintLegend::CreatePrintSurface(int formats, SIZE size)
{
    // The old surface goes first, so a failure below leaves a null pointer, and pointers to the
    // old surface are invalid after any call.
    ReleasePrintSurface();
    if (size.cx <= 0 || size.cy <= 0)
        return 0;
    DibSurface* surface = new (std::nothrow) DibSurface(formats ? formats : int(PixelFormat::Rgb565));
    if (!surface)
        return 0;
    if (!surface->Create(size.cx, size.cy)) {
        delete surface;
        return 0;
    }
    m_pPrintSurface = surface;
    m_surfaceUsed = 0;
    return 1;
}

void PrintLegend::ReleasePrintSurface()
{
    delete m_pPrintSurface;
    // Cleared so that a second release, such as the destructor's, deletes nothing.
    m_pPrintSurface = nullptr;
}
