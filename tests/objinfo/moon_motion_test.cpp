// A moon's orbit, on its MOTION page and in the moons' orbit diagram, against the published
// mean elements.
#include "ephemeris/kosmil32.h"
#include "objinfo/solar/orbitwnd.h"
#include "objinfo/solar/solarpages.h"
#include "tests/objinfo/host_window.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

double Number(const StripFields& f, int id)
{
    const StripField* field = FindField(f, id);
    double x = -1;
    if (!field || std::sscanf(field->text.c_str(), "%lf", &x) != 1)
        ADD_FAILURE() << "no number in field " << id;
    return x;
}

using Host = HostWindow;

struct Orbit {
    double a = 0, e = 0;   // thousands of km
    std::string why;       // why there is none; empty when there is
};

// The orbit the diagram draws, from its points' nearest and farthest.
Orbit Drawn(int moon, int planet, double jd)
{
    Host host;
    CMoonOrbitWnd w(moon, planet);
    w.m_clock.fixed = true;
    w.m_clock.jd = int32_t(jd);
    w.m_clock.fraction = jd - int32_t(jd);
    Orbit d;
    if (!w.Create(OrbitWindowClass(), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 150), &host.wnd, 0)) {
        d.why = "no window";
        return d;
    }
    const int i = moon - w.FirstMoon();
    if (i < 0 || i >= w.MoonCount()) {
        d.why = "the moon is not in the diagram";
        return d;
    }
    if (w.m_orbitModel[i].size() < 20) {
        d.why = std::to_string(w.m_orbitModel[i].size()) + " points";
        return d;
    }
    double nearest = 1e300, farthest = 0;
    for (const Point3D& p : w.m_orbitModel[i]) {
        const double r = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z) * 149597870.66 / 1000;
        nearest = std::min(nearest, r);
        farthest = std::max(farthest, r);
    }
    d.a = (nearest + farthest) / 2;
    d.e = (farthest - nearest) / (farthest + nearest);
    return d;
}

// A moon's osculating orbit about its planet is the two-body orbit of both masses. Taken
// under the planet's mass alone, Charon (an eighth of Pluto's mass) came out at 22
// thousand km with e 0.121 and the Moon about 1.2 % too far. The orbit's semimajor axis
// and eccentricity, averaged over a year of dates from 2026 January 1, against the
// published mean elements (Charon 19 596 km, nearly circular; the Moon 384 400 km,
// e 0.0549).
void ExpectPublishedOrbits(int dates, const std::function<Orbit(int moon, int planet, double jd)>& orbitOn)
{
    struct Case {
        const char* what;
        int moon, planet;
        double a, aTolerance, e, eTolerance;
    } const cases[] = {
        {"Charon", 45, 8, 19.6, 0.5, 0.0, 0.005},
        {"the Moon", 9, 2, 384.4, 2.0, 0.055, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double a = 0, e = 0;
        for (int k = 0; k < dates; ++k) {
            const Orbit o = orbitOn(c.moon, c.planet, 2461041.5 + 366.0 / dates * k);
            ASSERT_EQ(o.why, "") << "no orbit on date " << k;
            a += o.a / dates;
            e += o.e / dates;
        }
        EXPECT_NEAR(a, c.a, c.aTolerance);
        EXPECT_NEAR(e, c.e, c.eTolerance);
    }
}

}  // namespace

TEST(MoonPages, MotionPageGivesTheOrbitOfPlanetAndMoonTogether)
{
    ExpectPublishedOrbits(24, [](int moon, int planet, double jd) {
        const int32_t day = int32_t(jd);
        const StripFields f = MoonMotionFields(moon, planet, day, jd - day, nullptr);
        return Orbit{Number(f, IDC_MOTION_A), Number(f, IDC_MOTION_E), ""};
    });
}

// Charon's orbit is a circle, so its pericentre is no fixed point to count the mean anomaly
// from; still the anomaly the page shows must go round once in Charon's period of 6.387
// days. It stood at 180.0 on every date when the orbit's speed was short of the circular
// speed under both masses, and wandered at random when the circle's radius fitted them.
// Steps of 0.8 day (45.1 degrees) over a period and a half, in three years far apart.
TEST(MoonPages, CharonsMeanAnomalyGoesRoundInItsPeriod)
{
    constexpr double kPeriod = 6.3872304, kStep = 0.8;
    for (const double start : {2433282.5, 2461041.5, 2488069.5}) {  // 1950, 2026, 2100
        SCOPED_TRACE(start);
        double previous = NAN;
        for (int k = 0; k < 12; ++k) {
            const double jd = start + k * kStep;
            const int32_t day = int32_t(jd);
            const double M = Number(MoonMotionFields(45, 8, day, jd - day, nullptr), IDC_MOTION_M);
            if (k > 0) {
                const double advance = std::remainder(M - previous - 360 * kStep / kPeriod, 360.0);
                EXPECT_NEAR(advance, 0, 0.3) << "from " << previous << " to " << M << " on step " << k;
            }
            previous = M;
        }
    }
}

TEST(MoonOrbitDiagram, DrawsTheOrbitOfPlanetAndMoonTogether)
{
    ExpectPublishedOrbits(12, Drawn);
}
