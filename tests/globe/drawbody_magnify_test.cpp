// Magnification: the sky layer's magnified radius and the globe DrawBody draws with it
// are k times the body's true projected radius, to within a pixel.
#include "globe/globe.h"
#include "sky/planets.h"

#include "ephemeris/kosmil32.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace {

// The true projected radius of a sphere of radius R at distance d seen at the screen
// offset (dx, dy) from the centre, in the stereographic projection of scale P.
double TrueRadius(double R, double d, double dx, double dy, double P)
{
    const double rho2 = dx * dx + dy * dy, w = (P * P - rho2) / (P * P + rho2), k = (1 + w) / P;
    const double theta = std::atan2(std::sqrt(dx * k * dx * k + dy * k * dy * k), w), a = std::asin(R / d);
    return (std::sin(theta + a) / (std::cos(theta + a) + 1) - std::sin(theta - a) / (std::cos(theta - a) + 1)) * P / 2;
}

}  // namespace

TEST(DrawBodyMagnified, ThreeTimesTheTrueRadiusWithinAPixel)
{
    const int W = 240, H = 200;
    // Without a sky view the renderer works at a projection scale of 64 x the larger side.
    const double P = 64.0 * W;
    const double R = GetPlanetRadius(3);
    struct Case {
        double x, y, d;
    };
    for (const Case c : {Case{120, 100, R * 1500}, Case{180, 60, R * 1500}, Case{120, 100, R * 800}}) {
        const double r0 = TrueRadius(R, c.d, c.x - W / 2, c.y - H / 2, P);
        const double r3 = T_Planets::MagnifiedRadius(R, c.d, c.x, c.y, 3.0, W, H, P);
        EXPECT_NEAR(3 * r0, r3, 1.0) << c.x << ", " << c.y << " at " << c.d;
        // Drawn with that radius, the globe's middle row is 4 r0 pixels wider than the
        // globe drawn at its true radius (whose rim the renderer draws alike), within a
        // pixel on each side.
        auto width = [&](double radius, int magnification) {
            T_GlobeRenderer g;
            RasterBuffer buf(W, H, PixelFormat::Rgb565);
            const RasterInfo info = buf.Info();
            FillRaster(info, RGB(0, 0, 0));
            const double o[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            EXPECT_EQ(0, g.DrawBody(nullptr, &info, c.x, c.y, c.d, 3, o, 1.0, magnification, nullptr, radius));
            int left = W, right = -1;
            for (int col = 0; col < W; ++col)
                if (buf.Pixel(col, int(c.y)) != 0)
                    left = std::min(left, col), right = std::max(right, col);
            return right - left + 1;
        };
        EXPECT_NEAR(4 * r0, width(r3, 3) - width(r0, 1), 2.0) << c.x << ", " << c.y << " at " << c.d;
    }
}
