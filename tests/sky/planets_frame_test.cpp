// A whole frame with the planets layer: the great conjunction of 2020 December 21,
// Jupiter and Saturn 0.1 degree apart, both drawn and labelled.
#include "ephemeris/kosmil32.h"
#include "framework/dibsurface.h"
#include "sky/planets.h"
#include "sky/sky.h"
#include "sky/skyframe.h"
#include "planets_view_fixture.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// x and y must lie inside the raster, as nothing here checks them. Widening y before the multiply
// keeps the row offset out of int arithmetic, and memcpy reads the two bytes without asking for
// alignment.
uint16_t Pixel565(const RasterInfo& r, int x, int y)
{
    uint16_t v;
    std::memcpy(&v, r.pixels + ptrdiff_t(y) * r.pitch + 2 * x, 2);
    return v;
}

}  // namespace

TEST(PlanetsFrame, GreatConjunctionShowsJupiterAndSaturnLabelled)
{
    SkyFrameScope frameScope;
    const int W = 200, H = 150;
    DibSurface surface(7);
    ASSERT_EQ(1, surface.Create(W, H));
    // Pixel565 and the colour checks below understand two-byte 5-6-5 pixels alone, so another
    // format skips the test instead of failing it.
    if (surface.GetPixelFormat() != PixelFormat::Rgb565)
        GTEST_SKIP() << "the display gives no 5-6-5 surface";

    const int32_t jd = 2459205;
    const double fraction = 0.25;  // 18h TT
    double sun[3], sv[3], jp[3], jv[3], sp[3], svv[3];
    PlanetEphemeris(jd, fraction, 11, 2, sun, sv);
    PlanetEphemeris(jd, fraction, 5, 2, jp, jv);
    PlanetEphemeris(jd, fraction, 6, 2, sp, svv);
    // Midway between the two planets.
    double dir[3];
    // The Sun seen from the Earth plus the planet seen from the Sun gives the planet seen from the
    // Earth. Each sum is divided by its length so that the two directions weigh the same;
    // otherwise the farther Saturn would pull the centre towards itself.
    const double lj = std::sqrt((jp[0] + sun[0]) * (jp[0] + sun[0]) + (jp[1] + sun[1]) * (jp[1] + sun[1]) +
                                (jp[2] + sun[2]) * (jp[2] + sun[2]));
    const double ls = std::sqrt((sp[0] + sun[0]) * (sp[0] + sun[0]) + (sp[1] + sun[1]) * (sp[1] + sun[1]) +
                                (sp[2] + sun[2]) * (sp[2] + sun[2]));
    for (int k = 0; k < 3; ++k)
        dir[k] = (jp[k] + sun[k]) / lj + (sp[k] + sun[k]) / ls;

    SkyViewState view = ViewAt(jd, fraction, dir, 0.006, W, H);

    DisplaySettings settings;
    std::memset(&settings, 0, sizeof settings);
    settings.m_limitingMagnitude = 6.0f;
    settings.m_baseLimitingMagnitude = 6.0f;
    settings.m_planetsOn = 1;
    settings.m_starLabels = 1;  // the label texts step runs
    // These are the layer's body indices, one less than the ephemeris codes 5 and 6 above. The
    // other bodies keep option 0 from the memset, which is why exactly two items are expected.
    for (int b : {4, 5}) {
        settings.m_bodyOptions[0][b] = 2;  // discs
        settings.m_bodyOptions[1][b] = 1;  // magnified
        settings.m_bodyMagnification[b] = 4;
        settings.m_bodyOptions[3][b] = 10; // labelled
    }

    T_Sky sky;
    sky.Init();
    SkyItemArray items;
    sky.SetHitList(&items);
    sky.InitScreenParam(1, &sky.GetSearchSpace(), W, H);
    ASSERT_EQ(1, sky.DrawFrame(&surface, &view, &settings));

    ASSERT_EQ(2u, items.size());
    EXPECT_EQ(5, items[0].m_index);  // Saturn, the farther, first
    EXPECT_EQ(4, items[1].m_index);
    RasterInfo r{};
    ASSERT_EQ(1, surface.Lock(0, r));
    int labelled = 0;
    for (const SkyItem& it : items) {
        ASSERT_EQ(1, it.m_visible);
        const BodyRgb c = BodyDiscColour(it.m_index);
        EXPECT_EQ(Rgb565FromColour(RGB(c.r, c.g, c.b)), Pixel565(r, int(it.m_x), int(it.m_y))) << it.m_index;
        if (it.m_label) {
            const PlacedLabel& l = sky.GetScreenLabels().at(uint32_t(it.m_label));
            EXPECT_STREQ(it.m_index == 4 ? "Jupiter" : "Saturn", l.text);
            // Some text pixels drawn within the label's first 40 x 14 pixels.
            int lit = 0;
            // The box is clipped to the surface because a label may start outside it. Black and
            // the body's own disc colour don't count, so neither empty sky nor a disc behind the
            // text can pass for lettering.
            for (int yy = std::max(0, int(l.y)); yy < std::min(H, l.y + 14); ++yy)
                for (int xx = std::max(0, int(l.x)); xx < std::min(W, l.x + 40); ++xx)
                    lit += Pixel565(r, xx, yy) != 0 && Pixel565(r, xx, yy) != Pixel565(r, int(it.m_x), int(it.m_y));
            EXPECT_GT(lit, 5) << l.text;
            ++labelled;
        }
    }
    EXPECT_EQ(2, labelled);
    const double dx = items[0].m_x - items[1].m_x, dy = items[0].m_y - items[1].m_y;
    // 0.1 degree apart, each half of it from the centre: 2 s tan(0.05 / 2 degrees).
    EXPECT_NEAR(2 * view.m_projectionScale * std::tan(0.1 * 3.14159265358979 / 180 / 4), std::hypot(dx, dy), 3.0);

    // The picture, for a look at it: build/tests/planets_conjunction.ppm.
    if (FILE* f = std::fopen((std::string(NX_BUILD_DIR) + "/tests/planets_conjunction.ppm").c_str(), "wb")) {
        // If the file can't be opened, the picture is skipped and the test result is unaffected.
        std::fprintf(f, "P6\n%d %d\n255\n", W, H);
        for (int yy = 0; yy < H; ++yy)
            for (int xx = 0; xx < W; ++xx) {
                const uint16_t v = Pixel565(r, xx, yy);
                // Shifting alone widens the channels, so full white 0xFFFF comes out as 248, 252,
                // 248.
                const unsigned char rgb[3] = {uint8_t((v >> 11) << 3), uint8_t(((v >> 5) & 63) << 2), uint8_t((v & 31) << 3)};
                std::fwrite(rgb, 1, 3, f);
            }
        std::fclose(f);
    }
    // The picture above still reads through r.pixels, so the lock is held until here.
    surface.Unlock();
}
