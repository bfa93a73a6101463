#include "events/skydiary/diarypicture.h"
#include "framework/constants.h"
#include "platform/afx.h"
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
