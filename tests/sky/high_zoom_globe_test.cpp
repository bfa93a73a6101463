// A planet or moon at the highest zooms, where the view's projection scale is far beyond
// the renderer's fixed-point range: its globe is still drawn, textured, in its place and
// of its radius, down to the few pixels at which a moon stands beside its planet.
#include "ephemeris/kosmil32.h"
#include "framework/constants.h"
#include "framework/raster.h"
#include "framework/skyviewstate.h"
#include "globe/globe.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

TEST(HighZoomGlobe, APlanetOrMoonIsDrawnAtZooms3000And9999)
{
    struct Case {
        const char* what;
        int body;       // BodyIndex
        double zoom;
        double radius;  // pixels
    };
    const Case cases[] = {
        {"Io, zoom 9999", 13, 9999, 49.0},  {"Io, zoom 3000", 13, 3000, 14.7},
        {"Mars, zoom 9999", 3, 9999, 40.0}, {"Mars, zoom 3000", 3, 3000, 6.0},
    };
    constexpr int W = 200, H = 150;
    const double d = 0.5 * std::hypot(1920.0, 1080.0);
    SkyViewState* const saved = g_pSkyViewState;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkyViewState view{};
        view.m_fieldOfView = kDefaultFieldOfView / c.zoom;
        view.m_projectionScale = d / std::tan(view.m_fieldOfView / 2);
        g_pSkyViewState = &view;
        T_GlobeRenderer g;
        RasterBuffer r(W, H, PixelFormat::Rgb565);
        const RasterInfo info = r.Info();
        const double x = 120.25, y = 70.5;
        // The distance at which the body has that radius in this view.
        const double km = GetPlanetRadius(c.body) * view.m_projectionScale / (2.0 * c.radius);
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        EXPECT_EQ(0, g.DrawBody(nullptr, &info, x, y, km, c.body, identity, 2.0 * view.m_fieldOfView, 1, nullptr,
                                c.radius));
        int lit = 0;
        double reach = 0, mx = 0, my = 0;
        std::set<uint32_t> colours;
        for (int j = 0; j < H; ++j)
            for (int i = 0; i < W; ++i)
                if (const uint32_t p = r.Pixel(i, j)) {
                    ++lit;
                    mx += i + 0.5, my += j + 0.5;
                    reach = std::max(reach, std::hypot(i + 0.5 - x, j + 0.5 - y));
                    colours.insert(p);
                }
        // The disc filled, nothing beyond it, centred on its point, textured.
        EXPECT_GT(lit, 0.8 * kPi * c.radius * c.radius);
        EXPECT_LE(reach, c.radius + 1.5);
        if (lit) {
            EXPECT_NEAR(x, mx / lit, 1.0);
            EXPECT_NEAR(y, my / lit, 1.0);
        }
        EXPECT_GT(colours.size(), 3u);
    }
    g_pSkyViewState = saved;
}
