#include "events/skydiary/diarypicture.h"
#include "framework/constants.h"
#include "platform/afx.h"
#include "sky/planets.h"
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr COLORREF kLitColour = RGB(225, 225, 210);   // the picture's own Moon
constexpr COLORREF kDarkColour = RGB(26, 26, 24);

}  // namespace

void DrawDiaryMoon(CDC* dc, double x, double y, double r, const DiaryMoonPhase& phase)
{
    if (!dc || !(phase.lit >= 0) || !(r > 0) || !std::isfinite(x) || !std::isfinite(y) || r > 1.0e6)
        return;
    const double lit = std::clamp(phase.lit, 0.0, 1.0);
    CPen darkPen(PS_SOLID, 1, kDarkColour), litPen(PS_SOLID, 1, kLitColour);
    CBrush dark, bright;
    dark.CreateSolidBrush(kDarkColour);
    bright.CreateSolidBrush(kLitColour);
    CPen* oldPen = dc->SelectObject(&darkPen);
    CBrush* oldBrush = dc->SelectObject(&dark);
    const double R = r + 1;
    dc->Ellipse(int(std::lround(x - R)), int(std::lround(y - R)), int(std::lround(x + R)), int(std::lround(y + R)));
    // The lit part: the bright limb from the north point to the south point, then the
    // terminator back. None below half a percent.
    if (lit >= 0.005) {
        const double side = phase.waxing ? 1.0 : -1.0;
        const double terminator = 1 - 2 * lit;
        const int steps = std::clamp(int(r * 2), 16, 256);
        std::vector<POINT> outline;
        outline.reserve(size_t(2 * steps + 2));
        for (int i = 0; i <= steps; ++i) {
            const double a = -kPi / 2 + kPi * i / steps;
            outline.push_back({LONG(std::lround(x + side * r * std::cos(a))), LONG(std::lround(y + r * std::sin(a)))});
        }
        for (int i = steps; i >= 0; --i) {
            const double a = -kPi / 2 + kPi * i / steps;
            outline.push_back(
                {LONG(std::lround(x + side * terminator * r * std::cos(a))), LONG(std::lround(y + r * std::sin(a)))});
        }
        dc->SelectObject(&litPen);
        dc->SelectObject(&bright);
        dc->Polygon(outline.data(), int(outline.size()));
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void DrawDiaryPlanet(CDC* dc, double x, double y, double r, int planet)
{
    if (!dc || planet < 3 || planet > 5 || !(r > 0) || !std::isfinite(x) || !std::isfinite(y) || r > 1.0e6)
        return;
    const BodyRgb c = BodyDiscColour(planet);
    const COLORREF body = RGB(c.r, c.g, c.b);
    // Marks a shade of the body's own colour: darker belts, a paler ring.
    const COLORREF belt = RGB(c.r * 3 / 5, c.g * 3 / 5, c.b * 3 / 5);
    const COLORREF ring = RGB((c.r + 2 * 235) / 3, (c.g + 2 * 225) / 3, (c.b + 2 * 190) / 3);
    auto box = [&](double cx, double cy, double rx, double ry) {
        return CRect(int(std::lround(cx - rx)), int(std::lround(cy - ry)), int(std::lround(cx + rx)),
                     int(std::lround(cy + ry)));
    };
    CPen bodyPen(PS_SOLID, 1, body);
    CBrush bodyBrush;
    bodyBrush.CreateSolidBrush(body);
    CPen* oldPen = dc->SelectObject(&bodyPen);
    CBrush* oldBrush = dc->SelectObject(&bodyBrush);
    const CRect globe = box(x, y, r, r);
    dc->Ellipse(globe.left, globe.top, globe.right, globe.bottom);
    if (planet == 3) {
        // The polar cap: the top of the disc, white.
        CPen capPen(PS_SOLID, 1, RGB(250, 250, 250));
        CBrush cap;
        cap.CreateSolidBrush(RGB(250, 250, 250));
        dc->SelectObject(&capPen);
        dc->SelectObject(&cap);
        const CRect top = box(x, y - 0.8 * r, 0.45 * r, 0.22 * r);
        dc->Ellipse(top.left, top.top, top.right, top.bottom);
        dc->SelectObject(&bodyPen);
        dc->SelectObject(&bodyBrush);
    } else if (planet == 4) {
        // Two belts either side of the equator, as wide as the disc there.
        CPen beltPen(PS_SOLID, 1, belt);
        CBrush beltBrush;
        beltBrush.CreateSolidBrush(belt);
        dc->SelectObject(&beltPen);
        dc->SelectObject(&beltBrush);
        for (double offset : {-0.3, 0.3}) {
            const double cy = y + offset * r;
            const double half = std::sqrt(std::fmax(0.0, 1 - (std::fabs(offset) + 0.1) * (std::fabs(offset) + 0.1))) * r;
            const CRect band = box(x, cy, half, std::fmax(1.0, 0.1 * r));
            dc->Rectangle(band.left, band.top, band.right, band.bottom);
        }
        dc->SelectObject(&bodyPen);
        dc->SelectObject(&bodyBrush);
    } else {
        // The rings: an open ellipse round the globe, its near half over the globe.
        CPen ringPen(PS_SOLID, std::max(1, int(std::lround(0.2 * r))), ring);
        dc->SelectObject(&ringPen);
        dc->SelectStockObject(NULL_BRUSH);
        const CRect outer = box(x, y, 2.25 * r, 0.6 * r);
        dc->Ellipse(outer.left, outer.top, outer.right, outer.bottom);
        // The globe hides the far half of the rings above its centre.
        dc->SelectObject(&bodyPen);
        dc->SelectObject(&bodyBrush);
        const int cy = int(std::lround(y));
        dc->Pie(globe.left, globe.top, globe.right, globe.bottom, globe.right, cy, globe.left, cy);
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}
