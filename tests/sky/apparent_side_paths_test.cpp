// What the planets layer works out besides the bodies' own pixels agrees with where it
// draws them, the apparent places: the orbit line through a moon at a very high zoom,
// the object under the centre of the view, and the Sun and the Moon of a solar eclipse
// (how far apart they stand decides how dark the sky turns). The references are worked
// out here: the body's geometric heliocentric place (the ephemeris library's) taken
// back by the light time until it settles, seen from the observer, then ERFA's
// aberration of the observer's barycentric velocity.
#include "sky/planets.h"
#include "ephemeris/kosmil32.h"
#include "framework/codes.h"
#include "framework/fixedproj.h"
#include "framework/raster.h"
#include "globe/globe.h"
#include "sky/sky.h"
#include "sky/solarsystem.h"
#include "planets_view_fixture.h"
#include "tests/support/apparent_place.h"
#include "tests/support/orbit_line_pixels.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr double kArcsec = ERFA_DAS2R;

using apparent::ObserverState;
using apparent::ViewScope;

// The planets block: every body shown as a disc; orbit switches off.
struct Block {
    uint8_t bytes[412] = {};
    Block()
    {
        Set16(0, 1);
        Set16(2, 1);
        for (int b = 0; b < 46; ++b) {
            Set16(4 + 2 * b, 1);
            bytes[96 + b] = 2;
        }
    }
    void Set16(size_t at, int16_t v) { std::memcpy(bytes + at, &v, 2); }
    void ShowOrbit(int b) { bytes[188 + b] = 1; }
    void Hide(int b) { bytes[96 + b] = BodyDisplayMode::Off; }
};

// The observer: with a town (degrees, east positive) there, through ERFA's rotation of
// the Earth; without one, at the Earth's centre.
ObserverState StateOf(int32_t jd, double fraction, const double* latLonDeg = nullptr)
{
    double geo[3] = {0, 0, 0}, geoV[3] = {0, 0, 0};
    if (latLonDeg)
        apparent::TownOffset(jd, fraction, latLonDeg[0], latLonDeg[1], geo, geoV);
    return apparent::StateAt(jd, fraction, geo, geoV);
}

using apparent::Apparent;
using apparent::Heliocentric;
using apparent::LightTimePlace;

int32_t Day(int year, int month, int day, double hours, double& fraction)
{
    double d1, d2;
    EXPECT_EQ(eraCal2jd(year, month, day, &d1, &d2), 0);
    const double jd = d1 + d2 + hours / 24.0;
    const int32_t whole = int32_t(std::floor(jd));
    fraction = jd - whole;
    return whole;
}

// A 400 x 400 view of the given diagonal field centred on dir, the observer's state set.
SkyViewState ViewOn(int32_t jd, double fraction, const double dir[3], const ObserverState& o, double fov)
{
    SkyViewState v = ViewAt(jd, fraction, dir, fov, 400, 400);
    std::memcpy(v.m_observerState, o.state, sizeof o.state);
    return v;
}

const SkyItem* Find(const SkyItemArray& items, int b)
{
    for (const SkyItem& i : items)
        if (i.m_type == 6 && i.m_index == b)
            return &i;
    return nullptr;
}

}  // namespace

// A moon at its greatest elongation from its planet, its orbit shown, at about nine
// pixels an arc second: the orbit line runs through the moon's apparent place, where the
// moon is drawn. There the orbit runs across the direction the aberration moves the
// moon, so an orbit left at the moon's geometric place would pass many arc seconds
// beside it.
TEST(ApparentSidePaths, TheOrbitLineRunsThroughTheMoonAtHighZoom)
{
    const struct {
        const char* what;
        int body, planet;
        int year, month, day;   // the search for the elongation starts here (TT)
        bool east;              // the elongation east of the planet, else west
    } rows[] = {
        {"Titan east of Saturn", 34, 5, 2045, 11, 20, true},
        {"Titan west of Saturn", 34, 5, 2045, 11, 20, false},
        {"Titan east of Saturn at its opposition of 2021", 34, 5, 2021, 8, 2, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The moment of the elongation, to the hour, within one orbit (16 days).
        double fraction0;
        const int32_t jd0 = Day(row.year, row.month, row.day, 0, fraction0);
        double best = -1, bestT = 0;
        for (int h = 0; h < 16 * 24; ++h) {
            const double t = fraction0 + h / 24.0;
            const ObserverState o = StateOf(jd0, t);
            double m[3], p[3];
            LightTimePlace(row.body, jd0, t, o, m);
            LightTimePlace(row.planet, jd0, t, o, p);
            // East: the moon's right ascension beyond the planet's.
            const double side = std::remainder(std::atan2(m[1], m[0]) - std::atan2(p[1], p[0]), 2 * ERFA_DPI);
            const double apart = eraSepp(m, p);
            if ((side > 0) == row.east && apart > best) {
                best = apart;
                bestT = t;
            }
        }
        ASSERT_GT(best, 0);
        const int32_t jd = jd0 + int32_t(std::floor(bestT));
        const double fraction = bestT - std::floor(bestT);
        const ObserverState o = StateOf(jd, fraction);
        double ref[3];
        Apparent(row.body, jd, fraction, o, ref);

        // How far beside the apparent place a line through the geometric place runs: the
        // aberration's part across the orbit's direction on the sky.
        double g[3], gr, gu[3], m1[3], m2[3], p1[3], p2[3];
        LightTimePlace(row.body, jd, fraction, o, g);
        eraPn(g, &gr, gu);
        Heliocentric(row.body, jd, fraction - 0.01, m1);
        Heliocentric(row.body, jd, fraction + 0.01, m2);
        Heliocentric(row.planet, jd, fraction - 0.01, p1);
        Heliocentric(row.planet, jd, fraction + 0.01, p2);
        double along[3], shift[3];
        for (int k = 0; k < 3; ++k) {
            along[k] = (m2[k] - p2[k]) - (m1[k] - p1[k]);
            shift[k] = ref[k] - gu[k];
        }
        double across[3], acrossUnit[3], len;
        eraPxp(ref, along, across);  // perpendicular to the orbit's direction, on the sky
        eraPn(across, &len, acrossUnit);
        const double beside = std::fabs(eraPdp(shift, acrossUnit)) / kArcsec;
        ASSERT_GT(beside, 10.0) << "the aberration moves the moon along its orbit here";

        SkyViewState view = ViewOn(jd, fraction, ref, o, 3e-4);
        ViewScope scope(&view);
        OrbitMap orbits;
        T_Planets layer;
        layer.m_orbitMap = &orbits;
        Block block;
        block.ShowOrbit(row.body);
        RasterBuffer raster(400, 400, PixelFormat::Rgb565);
        const RasterInfo info = raster.Info();
        SkyItemArray items;
        layer.ComputePositions(&info, block.bytes, &items);
        const SkyItem* moon = Find(items, row.body);
        ASSERT_NE(moon, nullptr);
        const double scale = PixelsPerArcsec(view);
        ASSERT_GT(scale, 4.0);
        EXPECT_LT(std::hypot(moon->m_x - 200.0, moon->m_y - 200.0) / scale, 0.5) << "the moon stands at its apparent place";

        const auto [lit, nearest] = DrawOrbitLines(raster, info, orbits, moon->m_x, moon->m_y);
        ASSERT_GT(lit, 100) << "the orbit crosses the view";
        EXPECT_LT(nearest / scale, 1.0) << "arc seconds from the moon to its orbit line (" << beside
                                        << "\" if the orbit were not moved with it)";
    }
}

// At a very high zoom a small moon is the object under the centre of a view centred on
// its apparent place, many arc seconds from where it would stand without aberration.
TEST(ApparentSidePaths, TheMoonAtTheCentreIsTheObjectUnderIt)
{
    const struct {
        const char* what;
        int body;
        int year, month, day;
        double hours;
    } rows[] = {
        {"Io", 13, 2020, 12, 21, 17},
        {"Europa", 14, 2022, 9, 26, 0},
        {"Titan", 34, 2045, 11, 20, 20},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        double fraction;
        const int32_t jd = Day(row.year, row.month, row.day, row.hours, fraction);
        const ObserverState o = StateOf(jd, fraction);
        double ref[3], g[3], gr, gu[3];
        Apparent(row.body, jd, fraction, o, ref);
        LightTimePlace(row.body, jd, fraction, o, g);
        eraPn(g, &gr, gu);
        SkyViewState view = ViewOn(jd, fraction, ref, o, 1e-4);
        ViewScope scope(&view);
        const double scale = PixelsPerArcsec(view);
        // Without aberration the moon would stand beyond the reach of the centre.
        ASSERT_GT(eraSepp(ref, gu) / kArcsec * scale, 8.0);
        T_Planets layer;
        Block block;
        RasterBuffer raster(400, 400, PixelFormat::Rgb565);
        const RasterInfo info = raster.Info();
        SkyItemArray items;
        layer.ComputePositions(&info, block.bytes, &items);
        view.m_frameObjectRef[0] = 0;
        view.m_frameObjectRef[1] = -1;
        for (SkyItem& item : items)
            layer.DrawItem(nullptr, &item, &info, block.bytes, 0);
        EXPECT_EQ(view.m_frameObjectRef[0], 6);
        EXPECT_EQ(view.m_frameObjectRef[1], row.body);
    }
}

// A total solar eclipse seen from a town near the central line: the Sun and the Moon
// stand as far apart for the layer as the apparent places put them, from the greatest
// eclipse to the partial phases, and the Moon covers the Sun (the value that darkens
// the sky is positive, and as small as the separation's square sine). The value stands
// as well when the Sun or the Moon is not drawn: the sky still darkens.
TEST(ApparentSidePaths, TheEclipsedSunAndMoonAreAsFarApartAsTheirApparentPlaces)
{
    const struct {
        const char* what;
        double latLon[2];
        int year, month, day;
        double fromHours;   // the search for the greatest eclipse starts here (TT)
        double minutesAfter;  // the moment taken, after the greatest eclipse
        int hidden = -1;      // a body whose display mode is off
    } rows[] = {
        {"2024 April 8 from Nazas, at the greatest eclipse", {25.29, -104.12}, 2024, 4, 8, 17.5, 0},
        {"2024 April 8 from Nazas, 40 minutes after", {25.29, -104.12}, 2024, 4, 8, 17.5, 40},
        {"2024 April 8 from Nazas, 30 minutes before", {25.29, -104.12}, 2024, 4, 8, 17.5, -30},
        {"2017 August 21 from Hopkinsville, at the greatest eclipse", {36.97, -87.67}, 2017, 8, 21, 17.6, 0},
        {"2017 August 21 from Hopkinsville, the Sun's display off", {36.97, -87.67}, 2017, 8, 21, 17.6, 0, 10},
        {"2017 August 21 from Hopkinsville, the Moon's display off", {36.97, -87.67}, 2017, 8, 21, 17.6, 0, 9},
        {"2024 April 8 from Nazas, 40 minutes after, the Moon's display off", {25.29, -104.12}, 2024, 4, 8, 17.5, 40, 9},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        double f0;
        const int32_t jd0 = Day(row.year, row.month, row.day, row.fromHours, f0);
        double least = 1e9, leastT = 0;
        for (int m = 0; m < 180; ++m) {
            const double t = f0 + m / 1440.0;
            const ObserverState o = StateOf(jd0, t, row.latLon);
            double s[3], mo[3];
            Apparent(10, jd0, t, o, s);
            Apparent(9, jd0, t, o, mo);
            if (eraSepp(s, mo) < least) {
                least = eraSepp(s, mo);
                leastT = t;
            }
        }
        ASSERT_LT(least / kArcsec, 60.0) << "a central eclipse from the town";
        const double t = leastT + row.minutesAfter / 1440.0;
        const int32_t jd = jd0 + int32_t(std::floor(t));
        const double fraction = t - std::floor(t);
        const ObserverState o = StateOf(jd, fraction, row.latLon);
        double sun[3], moon[3];
        Apparent(10, jd, fraction, o, sun);
        Apparent(9, jd, fraction, o, moon);
        const double apart = eraSepp(sun, moon);

        SkyViewState view = ViewOn(jd, fraction, sun, o, 0.05);
        ViewScope scope(&view);
        T_Planets layer;
        Block block;
        if (row.hidden >= 0)
            block.Hide(row.hidden);
        SkyItemArray items;
        layer.ComputePositions(nullptr, block.bytes, &items);
        ASSERT_EQ(Find(items, row.hidden), nullptr);
        const double e = layer.m_sunEclipseFactor;
        EXPECT_GT(e, 0.0) << "the Moon looks larger than the Sun";
        // A tenth of an arc second: a Moon left at its geometric place, where its light
        // time and the aberration nearly cancel, would still stand half a second off.
        EXPECT_NEAR(std::asin(std::sqrt(std::fabs(e))) / kArcsec, apart / kArcsec, 0.1)
            << "arc seconds between the Sun and the Moon";
    }
}
