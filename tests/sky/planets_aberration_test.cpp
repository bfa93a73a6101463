// Where the planets layer draws the Sun, planets, the Moon and planets' moons, against
// apparent places worked out with ERFA: the body's geometric heliocentric place (the
// ephemeris library's) taken back by the light time until it settles, seen from the
// observer, then ERFA's aberration of the observer's barycentric velocity (ERFA's own
// Earth, with the Earth's rotation at the observer's town). Each view is centred on
// that reference place at a very high zoom (about 14 pixels per arc second), so the
// body's pixel tells how far from it the layer draws the body.
#include "sky/planets.h"
#include "ephemeris/kosmil32.h"
#include "framework/fixedproj.h"
#include "sky/kepler.h"
#include "sky/sky.h"
#include "sky/stars.h"
#include "sky/stars_place.h"
#include "planets_view_fixture.h"
#include "tests/support/apparent_place.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

namespace {

constexpr double kArcsec = ERFA_DAS2R;
constexpr double kKmPerAu = ERFA_DAU / 1000;

using apparent::ObserverState;
using apparent::ViewScope;

// Every body shown as a disc.
struct Block {
    uint8_t bytes[412] = {};
    Block()
    {
        const int16_t on = 1;
        std::memcpy(bytes, &on, 2);
        std::memcpy(bytes + 2, &on, 2);
        for (int b = 0; b < 46; ++b) {
            std::memcpy(bytes + 4 + 2 * b, &on, 2);
            bytes[96 + b] = 2;
        }
    }
};

// A town (degrees, east positive) or, with lat = 99, a point 36,000 km from the
// Earth's centre in the direction of J2000 (1, 1, 0), moving at 3.07 km/s towards
// (-1, 1, 0) around it.
struct Observer {
    const char* name;
    double latDeg, lonDeg;
};
constexpr double kInSpace = 99;

struct Moment {
    int year, month, day, hour, minute;  // TT
};

ObserverState StateOf(const Observer& o, int32_t jd, double fraction)
{
    double geo[3], geoV[3];  // the observer from the Earth's centre, GCRS, AU and AU/day
    if (o.latDeg == kInSpace) {
        const double r = 36000.0 / kKmPerAu, w = 3.07 * 86400.0 / kKmPerAu;
        const double h = std::sqrt(0.5);
        geo[0] = r * h, geo[1] = r * h, geo[2] = 0;
        geoV[0] = -w * h, geoV[1] = w * h, geoV[2] = 0;
    } else {
        apparent::TownOffset(jd, fraction, o.latDeg, o.lonDeg, geo, geoV);
    }
    return apparent::StateAt(jd, fraction, geo, geoV);
}

// The apparent direction (unit, J2000) of the body from the observer.
void Reference(int body, int32_t jd, double fraction, const ObserverState& o, double out[3])
{
    apparent::Apparent(body, jd, fraction, o, out);
}

const SkyItem* Find(const SkyItemArray& items, int b)
{
    for (const SkyItem& i : items)
        if (i.m_type == 6 && i.m_index == b)
            return &i;
    return nullptr;
}

int32_t Day(const Moment& m, double& fraction)
{
    double d1, d2;
    EXPECT_EQ(eraCal2jd(m.year, m.month, m.day, &d1, &d2), 0);
    const double jd = d1 + d2 + (m.hour + m.minute / 60.0) / 24.0;
    const int32_t day = int32_t(std::floor(jd));
    fraction = jd - day;
    return day;
}

// A 400 x 400 view of the given diagonal field centred on dir, the observer's state set.
SkyViewState ViewOn(int32_t jd, double fraction, const double dir[3], const ObserverState& o, double fov)
{
    SkyViewState v = ViewAt(jd, fraction, dir, fov, 400, 400);
    std::memcpy(v.m_observerState, o.state, sizeof o.state);
    return v;
}

}  // namespace

TEST(PlanetsAberration, BodiesAreDrawnAtTheirApparentPlaces)
{
    const Observer kLondon{"London", 51.5074, -0.1278}, kSydney{"Sydney", -33.8688, 151.2093},
        kTokyo{"Tokyo", 35.6762, 139.6503}, kSantiago{"Santiago", -33.45, -70.67},
        kNairobi{"Nairobi", -1.2864, 36.8172}, kSpace{"36,000 km from the Earth", kInSpace, 0};
    const struct {
        const char* name;
        int body;
        Observer observer;
        Moment moment;
    } cases[] = {
        {"Sun", 10, kNairobi, {1959, 3, 21, 9, 0}},
        {"Sun in July", 10, kLondon, {2026, 7, 4, 12, 0}},
        {"Mercury", 0, kTokyo, {2087, 8, 10, 3, 0}},
        {"Jupiter", 4, kSydney, {2030, 6, 13, 12, 0}},
        {"Moon from the ground", 9, kLondon, {2032, 5, 22, 2, 27}},
        {"Moon from 36,000 km", 9, kSpace, {2001, 1, 1, 0, 0}},
        {"Io", 13, kSantiago, {1979, 3, 5, 3, 0}},
        {"Titan", 34, kNairobi, {2045, 11, 20, 20, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " from " + c.observer.name);
        double fraction;
        const int32_t jd = Day(c.moment, fraction);
        const ObserverState o = StateOf(c.observer, jd, fraction);
        double ref[3];
        Reference(c.body, jd, fraction, o, ref);
        SkyViewState view = ViewOn(jd, fraction, ref, o, 1e-4);
        ViewScope scope(&view);
        T_Planets layer;
        Block block;
        SkyItemArray items;
        layer.ComputePositions(nullptr, block.bytes, &items);
        const SkyItem* item = Find(items, c.body);
        ASSERT_NE(item, nullptr);
        const double off = std::hypot(item->m_x - 200.0, item->m_y - 200.0) / PixelsPerArcsec(view);
        EXPECT_LT(off, 1.0) << "arc seconds from the apparent place";
        // The place the item carries (its picks, trails, labels) is the drawn one.
        double lon = 0, lat = 0;
        eraC2s(ref, &lon, &lat);
        EXPECT_LT(eraSeps(eraAnp(lon), lat, item->m_lon, item->m_lat) / kArcsec, 1.0);
    }
}

// The aberration of the body carrying the observer is the observer's own motion: that
// body (the Earth under an observer in orbit) is left where it is, light time and all.
TEST(PlanetsAberration, TheObserversOwnBodyIsNotMoved)
{
    const Observer kSpace{"36,000 km from the Earth", kInSpace, 0};
    double fraction;
    const int32_t jd = Day({2001, 1, 1, 0, 0}, fraction);
    const ObserverState o = StateOf(kSpace, jd, fraction);
    double earth[3], v[3], toEarth[3];
    PlanetEphemeris(jd, fraction, 3, 2, earth, v);
    for (int k = 0; k < 3; ++k)
        toEarth[k] = earth[k] - o.state[k];
    SkyViewState view = ViewOn(jd, fraction, toEarth, o, 1e-3);
    ViewScope scope(&view);
    T_Planets layer;
    Block block;
    SkyItemArray items;
    layer.ComputePositions(nullptr, block.bytes, &items);
    const SkyItem* item = Find(items, 2);
    ASSERT_NE(item, nullptr);
    EXPECT_LT(std::hypot(item->m_x - 200.0, item->m_y - 200.0) / PixelsPerArcsec(view), 0.2);
}

// A planet beside a star: the star layer's place of a star (a catalogue direction
// without motion) and Jupiter's place are drawn as far apart as ERFA puts them.
TEST(PlanetsAberration, APlanetAndAStarAreDrawnAtTheirTrueSeparation)
{
    const Observer kSydney{"Sydney", -33.8688, 151.2093};
    double fraction;
    const int32_t jd = Day({2030, 6, 13, 12, 0}, fraction);
    ObserverState o = StateOf(kSydney, jd, fraction);
    double jupiter[3];
    Reference(4, jd, fraction, o, jupiter);
    // A star about 15" north and 20" east of Jupiter, as the catalogue stores it.
    double ra, dec;
    eraC2s(jupiter, &ra, &dec);
    double starDir[3];
    eraS2c(ra + 20 * kArcsec / std::cos(dec), dec + 15 * kArcsec, starDir);
    StarRecord star{};
    for (int k = 0; k < 3; ++k)
        star.dir[k] = int16_t(std::lround(starDir[k] * 32767));
    double catalogue[3] = {star.dir[0] / 32767.0, star.dir[1] / 32767.0, star.dir[2] / 32767.0}, unit[3], starRef[3];
    double length;
    eraPn(catalogue, &length, unit);
    const double v2 = eraPdp(o.velocity, o.velocity);
    eraAb(unit, o.velocity, o.sunDistance, std::sqrt(1 - v2), starRef);

    SkyViewState view = ViewOn(jd, fraction, jupiter, o, 2.5e-4);
    ViewScope scope(&view);
    T_Planets layer;
    Block block;
    SkyItemArray items;
    layer.ComputePositions(nullptr, block.bytes, &items);
    const SkyItem* item = Find(items, 4);
    ASSERT_NE(item, nullptr);
    star_place::Frame frame;
    frame.observer = view.m_observerState;
    frame.aberration = T_Stars::FrameAberration();
    frame.view = Matrix3FromArray(&view.m_viewMatrix[0][0]);
    frame.state = &view;
    int sx = 0, sy = 0;
    ASSERT_TRUE(star_place::PlaceOne(star, frame, sx, sy));
    // The true separation on this view: both reference places projected.
    const Matrix3 V = frame.view;
    Vector3 a{jupiter[0], jupiter[1], jupiter[2]}, b{starRef[0], starRef[1], starRef[2]};
    ProjPointD pa{0, 0}, pb{0, 0};
    ASSERT_TRUE(ProjectDirection(a, V, view, pa));
    ASSERT_TRUE(ProjectDirection(b, V, view, pb));
    const double scale = PixelsPerArcsec(view);
    const double dx = (sx - item->m_x) - (pb.x - pa.x), dy = (sy - item->m_y) - (pb.y - pa.y);
    EXPECT_GT(std::hypot(pb.x - pa.x, pb.y - pa.y) / scale, 10.0);  // the stored direction is rounded
    EXPECT_LT(std::hypot(dx, dy) / scale, 1.0) << "arc seconds between the drawn and the true separation";
}

TEST(PlanetsAberration, AberrationOfAnObserver)
{
    // The Earth's speed turns a direction at right angles to it by about 20.5", one along
    // it not at all; the length stays; a speed of light or more changes nothing.
    const double w[3] = {0.0172, 0, 0};  // AU/day, about 29.8 km/s
    double across[3] = {0, 3.0, 0}, along[3] = {2.0, 0, 0}, zero[3] = {0, 0, 0};
    AberrateForObserver(across, w);
    AberrateForObserver(along, w);
    AberrateForObserver(zero, w);
    EXPECT_NEAR(std::atan2(across[0], across[1]) / kArcsec, 20.49, 0.02);
    EXPECT_NEAR(eraPm(across), 3.0, 1e-12);
    EXPECT_NEAR(along[0], 2.0, 1e-12);
    EXPECT_EQ(along[1], 0.0);
    EXPECT_EQ(zero[0], 0.0);
    double fast[3] = {0, 1, 0};
    const double light[3] = {200.0, 0, 0};
    AberrateForObserver(fast, light);
    EXPECT_EQ(fast[0], 0.0);
    EXPECT_EQ(fast[1], 1.0);
}
