// The moons' orbit diagram draws each orbit as the moon keeps it: under the planet's and
// the moon's mass together, as the MOTION page gives the elements.
#include "ephemeris/kosmil32.h"
#include "objinfo/solar/orbitwnd.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A top-level window the diagram is a child of.
struct Host {
    CWnd wnd;
    Host() { wnd.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, 0, 0, 420, 320, nullptr, nullptr); }
    ~Host()
    {
        if (wnd.GetSafeHwnd())
            wnd.DestroyWindow();
    }
};

struct DrawnOrbit {
    double a = 0, e = 0;   // thousands of km; from the drawn points' nearest and farthest
    bool ok = false;
    std::string why;
};

DrawnOrbit Drawn(int moon, int planet, double jd)
{
    Host host;
    CMoonOrbitWnd w(moon, planet);
    w.m_clock.fixed = true;
    w.m_clock.jd = int32_t(jd);
    w.m_clock.fraction = jd - int32_t(jd);
    DrawnOrbit d;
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
    d.ok = true;
    return d;
}

}  // namespace

// Under Pluto's mass alone Charon (an eighth of it) was drawn on an orbit of 22 thousand km
// with e 0.12, the Moon 1.2 % too wide. The drawn orbit's size and shape, averaged over a
// year of dates, against the published mean elements (Charon 19 596 km, nearly circular;
// the Moon 384 400 km, e 0.0549).
TEST(MoonOrbitDiagram, DrawsTheOrbitOfPlanetAndMoonTogether)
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
        const int n = 12;
        for (int k = 0; k < n; ++k) {
            const DrawnOrbit d = Drawn(c.moon, c.planet, 2461041.5 + 30.5 * k);  // 2026 January 1 on
            ASSERT_TRUE(d.ok) << "no orbit drawn on date " << k << ": " << d.why;
            a += d.a / n;
            e += d.e / n;
        }
        EXPECT_NEAR(a, c.a, c.aTolerance);
        EXPECT_NEAR(e, c.e, c.eTolerance);
    }
}
