#include "reports/printlegend.h"
#include "framework/dibsurface.h"
#include "platform/afx.h"
#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Disc radii at 96 device units per inch: faintest and brightest magnitude.
constexpr double kSmallestDisc = 1.0;
constexpr double kLargestDisc = 8.0;

double DeviceScale(CDC* dc)
{
    const int dpi = dc->GetDeviceCaps(LOGPIXELSX);
    return dpi > 0 ? dpi / 96.0 : 1.0;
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
    dc->Ellipse(x - r, y - r, x + r + 1, y + r + 1);
}

}  // namespace

PrintLegend::PrintLegend() { ResetBorderLabels(); }

PrintLegend::~PrintLegend() { ReleasePrintSurface(); }

void PrintLegend::SetMagnitudeRange(double brightest, double faintest)
{
    if (!std::isfinite(brightest) || !std::isfinite(faintest))
        return;
    m_brightest = std::min(brightest, faintest);
    m_faintest = std::max(brightest, faintest);
}

int PrintLegend::StarDiscRadius(double magnitude) const
{
    double w = 1.0;  // a range of one magnitude draws every star alike, at the largest size
    if (m_faintest > m_brightest && std::isfinite(magnitude))
        w = std::clamp((m_faintest - magnitude) / (m_faintest - m_brightest), 0.0, 1.0);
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
        if (magnitude != secondMagnitude)
            inner = std::max(1, std::min(inner, ring - 2));
        Disc(dc, x, y, inner, true);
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
        dc->LineTo(x + half + 1, y);
        dc->MoveTo(x, y - half);
        dc->LineTo(x, y + half + 1);
    }
}

int PrintLegend::CreatePrintSurface(int formats, SIZE size)
{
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
    m_pPrintSurface = nullptr;
}
