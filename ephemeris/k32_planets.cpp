// Positions of the Sun, the planets, Pluto and the Moon. The theories
// (VSOP87 for the planets, ELP 2000-82B for the Moon, the Pluto series) are
// evaluated through libnova; since a full evaluation is slow, every body keeps
// Chebyshev fits of its motion over short segments, built on demand from the
// theory and checked by the tests to stay within 0.01" of it. Velocities are
// the derivatives of the fits. Uranus and Pluto come instead from their
// integrated orbits (k32_outer.cpp); switched off, as the tool that builds
// those orbits does, they come from their series.
#include "ephemeris/k32_internal.h"
#include "ephemeris/kosmil32.h"
#include "ephemeris/moons.h"

#include <libnova/libnova.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace k32 {

// VSOP87 / ELP J2000 ecliptic to the J2000 equator (FK5).
const double kEclipticToEquator[9] = {
    1.0, 0.000000440360, -0.000000190919,
    -0.000000479966, 0.917482137087, -0.397776982902,
    0.0, 0.397776982902, 0.917482137087};

}  // namespace k32

namespace {

using k32::kAuKm;
using k32::kDegToRad;
constexpr double kJ2000 = 2451545.0;
using k32::kPi;
// Terms of the lunar theory smaller than this are left out (the sum of what
// is left out stays below 0.2").
constexpr double kMoonPrecision = 2e-8;
// Times further than this from J2000 (days) are refused.
constexpr double kMaxDays = 6.0e6;

std::mutex g_theoryMutex;
std::atomic<long> g_fitsBuilt{0};
std::atomic<unsigned> g_generation{1};

void Rotate(const double m[9], const double v[3], double out[3])
{
    double r[3];
    for (int i = 0; i < 3; ++i) r[i] = m[i * 3] * v[0] + m[i * 3 + 1] * v[1] + m[i * 3 + 2] * v[2];
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}

void FromHelio(const ln_helio_posn& p, double out[3])
{
    double L = p.L * kDegToRad, B = p.B * kDegToRad;
    double v[3] = {p.R * std::cos(B) * std::cos(L), p.R * std::cos(B) * std::sin(L), p.R * std::sin(B)};
    Rotate(k32::kEclipticToEquator, v, out);
}

// Segment length (days) and number of Chebyshev coefficients of each fitted
// body (codes 1-10).
struct FitShape {
    double length;
    int count;
};
constexpr int kMaxCoeffs = 40;
const FitShape kShapes[11] = {
    {0, 0},      // unused
    {32, 20},    // Mercury
    {128, 22},   // Venus
    {32, 16},    // Earth (the monthly lunar wobble sets the length)
    {128, 16},   // Mars
    {512, 20},   // Jupiter
    {512, 18},   // Saturn
    {1024, 16},  // Uranus
    {1024, 16},  // Neptune
    {2048, 16},  // Pluto
    {32, 36},    // Moon
};

struct Fit {
    unsigned generation = 0;
    double key = 0.0;  // segment number
    double start = 0.0;  // days from J2000
    double c[3][kMaxCoeffs];
};

constexpr int kSlots = 4;
struct BodyCache {
    Fit fits[kSlots];
    int next = 0;
};

void BuildFit(int code, double key, Fit& f)
{
    const FitShape& s = kShapes[code];
    const int n = s.count;
    double values[kMaxCoeffs][3];
    f.start = key * s.length;
    for (int j = 0; j < n; ++j) {
        double x = std::cos(kPi * (j + 0.5) / n);
        double t = f.start + (x + 1.0) * 0.5 * s.length;
        k32::TheoryPosition(code, kJ2000 + t, values[j]);
    }
    for (int k = 0; k < n; ++k) {
        double sum[3] = {0, 0, 0};
        for (int j = 0; j < n; ++j) {
            double w = std::cos(kPi * k * (j + 0.5) / n);
            for (int i = 0; i < 3; ++i) sum[i] += values[j][i] * w;
        }
        for (int i = 0; i < 3; ++i) f.c[i][k] = sum[i] * (k == 0 ? 1.0 : 2.0) / n;
    }
    f.key = key;
    f.generation = g_generation.load(std::memory_order_relaxed);
    g_fitsBuilt.fetch_add(1, std::memory_order_relaxed);
}

// Position and velocity of a fitted body at t days from J2000.
void FittedState(int code, double t, double pos[3], double vel[3])
{
    thread_local BodyCache caches[11];
    const FitShape& s = kShapes[code];
    BodyCache& bc = caches[code];
    double key = std::floor(t / s.length);
    unsigned gen = g_generation.load(std::memory_order_relaxed);
    Fit* fit = nullptr;
    for (Fit& f : bc.fits)
        if (f.generation == gen && f.key == key) {
            fit = &f;
            break;
        }
    if (!fit) {
        fit = &bc.fits[bc.next];
        bc.next = (bc.next + 1) % kSlots;
        BuildFit(code, key, *fit);
    }
    double x = 2.0 * (t - fit->start) / s.length - 1.0;
    if (x < -1.0) x = -1.0;
    if (x > 1.0) x = 1.0;
    // T_k(x) and their derivatives together.
    double p[3] = {fit->c[0][0], fit->c[1][0], fit->c[2][0]};
    double v[3] = {0, 0, 0};
    double t0 = 1.0, t1 = x, d0 = 0.0, d1 = 1.0;
    for (int k = 1; k < s.count; ++k) {
        for (int i = 0; i < 3; ++i) {
            p[i] += fit->c[i][k] * t1;
            v[i] += fit->c[i][k] * d1;
        }
        double t2 = 2.0 * x * t1 - t0;
        double d2 = 2.0 * t1 + 2.0 * x * d1 - d0;
        t0 = t1;
        t1 = t2;
        d0 = d1;
        d1 = d2;
    }
    const double scale = 2.0 / s.length;
    for (int i = 0; i < 3; ++i) {
        pos[i] = p[i];
        vel[i] = v[i] * scale;
    }
}

// Uranus and Pluto straight from their integrated orbits, the others from
// the cached fits of their theories.
void BodyState(int code, double t, double pos[3], double vel[3])
{
    if ((code == 7 || code == 9) && k32::OuterOrbitState(code, t, pos, vel)) return;
    FittedState(code, t, pos, vel);
}

void Zero(double pos[3], double vel[3])
{
    for (int i = 0; i < 3; ++i) {
        if (pos) pos[i] = 0.0;
        if (vel) vel[i] = 0.0;
    }
}

bool AllFinite(const double a[3], const double b[3])
{
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(a[i]) || !std::isfinite(b[i])) return false;
    return true;
}

}  // namespace

namespace k32 {

bool TheoryPosition(int code, double jdTT, double pos[3])
{
    // The series are evaluated one at a time: the lunar theory keeps state
    // between calls, and only fits being built come here.
    if (code == 7 || code == 9) {
        double vel[3];
        if (OuterOrbitState(code, jdTT - kJ2000, pos, vel)) return true;
    }
    std::lock_guard<std::mutex> lock(g_theoryMutex);
    ln_helio_posn h;
    switch (code) {
    case 1: ln_get_mercury_helio_coords(jdTT, &h); break;
    case 2: ln_get_venus_helio_coords(jdTT, &h); break;
    case 3: ln_get_earth_helio_coords(jdTT, &h); break;
    case 4: ln_get_mars_helio_coords(jdTT, &h); break;
    case 5: ln_get_jupiter_helio_coords(jdTT, &h); break;
    case 6: ln_get_saturn_helio_coords(jdTT, &h); break;
    case 7: ln_get_uranus_helio_coords(jdTT, &h); break;
    case 8: ln_get_neptune_helio_coords(jdTT, &h); break;
    case 9: ln_get_pluto_helio_coords(jdTT, &h); break;
    case 10: {
        ln_rect_posn m;
        ln_get_lunar_geo_posn(jdTT, &m, kMoonPrecision);
        // The theory's secular terms of the mean longitude, brought to the
        // modern lunar ephemerides (tidal acceleration and mean motion):
        // -(0.040 + 0.395 T + 0.951 T^2)" in longitude, T in centuries.
        double T = (jdTT - kJ2000) / 36525.0;
        double dl = -(0.040 + T * (0.395 + 0.951 * T)) * (kDegToRad / 3600.0);
        double c = std::cos(dl), s = std::sin(dl);
        double v[3] = {(c * m.X - s * m.Y) / kAuKm, (s * m.X + c * m.Y) / kAuKm, m.Z / kAuKm};
        Rotate(kEclipticToEquator, v, pos);
        return true;
    }
    default: return false;
    }
    if (code == 8 || code == 9) {
        // The series follow an older fit of the outer orbits; their drift in
        // longitude against the modern JPL-based ephemerides, measured over
        // 1800-2200 (Neptune) and 1900-2100 (Pluto), is taken out; the
        // correction is held at its end values outside those spans.
        double T = (jdTT - kJ2000) / 36525.0;
        double arcsec;
        if (code == 8) {
            T = std::clamp(T, -2.0, 2.0);
            arcsec = 0.718 + 1.0975 * T;
        } else {
            T = std::clamp(T, -1.0, 1.0);
            arcsec = 0.703 + 1.366 * T;
        }
        double cb = std::cos(h.B * kDegToRad);
        if (cb > 0.1) h.L -= arcsec / 3600.0 / cb;
    }
    FromHelio(h, pos);
    return true;
}

void ClearPositionCaches() { g_generation.fetch_add(1); }

unsigned CacheGeneration() { return g_generation.load(std::memory_order_relaxed); }

long FitsBuilt() { return g_fitsBuilt.load(); }

}  // namespace k32

int PlanetEphemeris(int32_t day, double fraction, int code, int, double pos[3], double vel[3])
{
    double scratchP[3], scratchV[3];
    if (!pos) pos = scratchP;
    if (!vel) vel = scratchV;
    Zero(pos, vel);
    if (!std::isfinite(fraction) || code < 1 || code > 46) {
        K32ReportError(K32_ERR_BAD_ARGUMENT, code);
        return 0;
    }
    double t = (static_cast<double>(day) - kJ2000) + fraction;
    if (!(std::fabs(t) < kMaxDays)) {
        K32ReportError(K32_ERR_BAD_ARGUMENT, code);
        return 0;
    }
    if (code <= 10) {
        BodyState(code, t, pos, vel);
    } else if (code == 11) {
        FittedState(3, t, pos, vel);
        for (int i = 0; i < 3; ++i) {
            pos[i] = -pos[i];
            vel[i] = -vel[i];
        }
    } else {
        int parent = MoonParentCode(code);
        double pp[3], pv[3], mp[3], mv[3];
        if (parent < 1 || parent > 9) return 0;
        BodyState(parent, t, pp, pv);
        if (!MoonPlanetocentric(code, day, fraction, mp, mv)) {
            Zero(pos, vel);
            return 0;
        }
        for (int i = 0; i < 3; ++i) {
            pos[i] = pp[i] + mp[i];
            vel[i] = mv[i];
        }
    }
    if (!AllFinite(pos, vel)) {
        Zero(pos, vel);
        return 0;
    }
    return 1;
}
