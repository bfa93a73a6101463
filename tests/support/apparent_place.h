// Apparent places worked out for the sky tests' references, apart from the program's own
// reductions: a body's geometric heliocentric place taken back by the light time until it
// settles, seen from the observer, then ERFA's aberration of the observer's barycentric
// velocity. The observer stands at the Earth's centre or offset from it (a town through
// ERFA's rotation of the Earth, or a point in space).
#pragma once
#include "ephemeris/kosmil32.h"
#include "sky/sky.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>

namespace apparent {

// The view the layers draw into, set for the life of the scope.
struct ViewScope {
    SkyViewState* saved = g_pSkyViewState;
    explicit ViewScope(SkyViewState* v) { g_pSkyViewState = v; }
    ~ViewScope() { g_pSkyViewState = saved; }
};

// The observer's state for the program (heliocentric, the ephemeris library's Earth) and
// for the references (ERFA's barycentric velocity, the distance from the Sun).
struct ObserverState {
    double state[6];      // AU, AU/day
    double velocity[3];   // over the speed of light
    double sunDistance;   // AU
};

// The observer at geo (AU) moving at geoV (AU/day) from the Earth's centre, GCRS.
inline ObserverState StateAt(int32_t jd, double fraction, const double geo[3], const double geoV[3])
{
    ObserverState s{};
    double earth[3], earthV[3];
    PlanetEphemeris(jd, fraction, 3, 2, earth, earthV);
    double pvh[2][3], pvb[2][3];
    eraEpv00(jd, fraction, pvh, pvb);
    for (int k = 0; k < 3; ++k) {
        s.state[k] = earth[k] + geo[k];
        s.state[3 + k] = earthV[k] + geoV[k];
        s.velocity[k] = (pvb[1][k] + geoV[k]) / ERFA_DC;
    }
    s.sunDistance = eraPm(s.state);
    return s;
}

// The observer at the Earth's centre.
inline ObserverState EarthCentre(int32_t jd, double fraction)
{
    const double zero[3] = {0, 0, 0};
    return StateAt(jd, fraction, zero, zero);
}

// A town (degrees, east positive) from the Earth's centre, GCRS (AU, AU/day), through
// ERFA's UTC of the moment (TT) and its rotation of the Earth.
inline void TownOffset(int32_t jd, double fraction, double latDeg, double lonDeg, double geo[3], double geoV[3])
{
    constexpr double kDeg = ERFA_DPI / 180;
    double pvh[2][3], pvb[2][3];
    eraEpv00(jd, fraction, pvh, pvb);
    double tai1, tai2, utc1, utc2, eo;
    eraTttai(jd, fraction, &tai1, &tai2);
    eraTaiutc(tai1, tai2, &utc1, &utc2);
    eraASTROM astrom;
    EXPECT_GE(eraApco13(utc1, utc2, 0.0, lonDeg * kDeg, latDeg * kDeg, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.55, &astrom,
                        &eo),
              0);
    for (int k = 0; k < 3; ++k) {
        geo[k] = astrom.eb[k] - pvb[0][k];
        geoV[k] = astrom.v[k] * ERFA_DC - pvb[1][k];
    }
}

// The body's geometric heliocentric place (AU, J2000) from the ephemeris library
// (BodyIndex: 9 the Moon, 10 the Sun).
inline void Heliocentric(int body, int32_t jd, double fraction, double p[3])
{
    double v[3], sun[3], sunV[3];
    if (body == 10) {
        p[0] = p[1] = p[2] = 0;
        return;
    }
    PlanetEphemeris(jd, fraction, body + 1, 2, p, v);
    if (body == 9) {  // the library's Moon is geocentric
        PlanetEphemeris(jd, fraction, 11, 2, sun, sunV);
        for (int k = 0; k < 3; ++k)
            p[k] -= sun[k];
    }
}

// The body from the observer where it was when its light left it (AU, J2000), with
// place(fraction, p) its heliocentric place at the day's fraction (false where it has
// none); false where it had none.
template <class Place>
bool LightTimePlace(Place place, double fraction, const ObserverState& o, double d[3])
{
    double p[3], tau = 0;
    for (int it = 0; it < 6; ++it) {
        if (!place(fraction - tau, p))
            return false;
        for (int k = 0; k < 3; ++k)
            d[k] = p[k] - o.state[k];
        tau = eraPm(d) / ERFA_DC;
    }
    return true;
}

// The same for a body of the ephemeris library.
inline void LightTimePlace(int body, int32_t jd, double fraction, const ObserverState& o, double d[3])
{
    LightTimePlace(
        [&](double f, double p[3]) {
            Heliocentric(body, jd, f, p);
            return true;
        },
        fraction, o, d);
}

// The apparent direction (unit, J2000) of what stands at d from the observer, and where
// natural is given, the direction without the aberration.
inline void Aberrate(const double d[3], const ObserverState& o, double out[3], double natural[3] = nullptr)
{
    double r, n[3], at[3] = {d[0], d[1], d[2]}, velocity[3] = {o.velocity[0], o.velocity[1], o.velocity[2]};
    eraPn(at, &r, n);
    eraAb(n, velocity, o.sunDistance, std::sqrt(1 - eraPdp(velocity, velocity)), out);
    if (natural)
        for (int k = 0; k < 3; ++k)
            natural[k] = n[k];
}

// The apparent direction (unit, J2000) of a body of the ephemeris library.
inline void Apparent(int body, int32_t jd, double fraction, const ObserverState& o, double out[3])
{
    double d[3];
    LightTimePlace(body, jd, fraction, o, d);
    Aberrate(d, o, out);
}

}  // namespace apparent
