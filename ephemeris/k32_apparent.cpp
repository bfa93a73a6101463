// Apparent geocentric places for the event routines.
#include "ephemeris/k32_apparent.h"

#include "ephemeris/k32_internal.h"
#include "ephemeris/kosmil32.h"

#include <erfa.h>

#include <algorithm>
#include <cstring>

namespace k32 {

namespace {

// Turns a target (a planet, the Moon, the Sun, a star direction, orbital elements or a fixed
// point) into the place seen from the Earth's centre. ApparentGeocentric takes the Earth's state,
// gets the body through TargetState, corrects for light time and hands the vector to Aberrate.
// Times are days from kJ2000Day. The brightness, date frame and interpolation routines stand apart
// from that path and keep no state.
bool Helio(const Target& tg, double t, double p[3])
{
    double v[3];
    return TargetState(tg, t, p, v);
}

}  // namespace

// Results are heliocentric. Kind 1, a bare direction, has no such position and returns false;
// ApparentGeocentric deals with it itself.
bool TargetState(const Target& tg, double t, double p[3], double v[3])
{
    if (tg.kind == 0) return PlanetEphemeris(static_cast<int32_t>(kJ2000Day), t, tg.code, 2, p, v) == 1;
    if (tg.kind == 3) {
        for (int i = 0; i < 3; ++i) {
            p[i] = tg.helio[i];
            v[i] = 0.0;
        }
        return true;
    }
    if (tg.kind != 2) return false;
    OrbitalElements el{tg.el[0], tg.el[1], tg.el[2], tg.el[3], tg.el[4], tg.el[5], tg.el[6], tg.epochDay,
                       tg.epochFraction};
    double e[3], ev[3];
    if (kepler(2, GetPlanetGravity(10), static_cast<int32_t>(kJ2000Day), t, el, e, ev) != 1) return false;
    // The orbit comes out in the ecliptic frame, while the Earth's vector it is later subtracted
    // from is equatorial.
    mprod(kEclipticToEquator, e, p, 3, 3, 1);
    mprod(kEclipticToEquator, ev, v, 3, 3, 1);
    return true;
}

// The 40-byte element header of a catalogue description (kinds 2 and 3).
bool TargetFromElements(const void* data, Target* tg)
{
    if (!data) return false;
    // Copied bytewise, as the block need not be aligned: seven floats, the epoch day at offset 28,
    // its fraction at 32.
    float f[7];
    std::memcpy(f, data, sizeof f);
    int32_t epochDay;
    double epochFraction;
    std::memcpy(&epochDay, static_cast<const char*>(data) + 28, 4);
    std::memcpy(&epochFraction, static_cast<const char*>(data) + 32, 8);
    // a or q, e, i, node, peri, n, M, as the library's elements take them.
    double q = f[1], e = f[3];
    // Close to a parabola the perihelion distance replaces a: e = 0.999995 and a = 200000 give q =
    // 1.
    if (e > 0.99999 && e < 1.0) q = q * (1.0 - e);  // the catalogue gives a below e = 1
    const double el[7] = {q, e, f[2], f[5], f[4], f[6], f[0]};
    for (double x : el)
        if (!std::isfinite(x)) return false;
    if (!std::isfinite(epochFraction) || !(q > 0) || e < 0) return false;
    // Comets also become kind 2; kind 3 of a Target is a fixed point. The target is written only
    // after all checks, so a refusal leaves it unchanged.
    tg->kind = 2;
    std::copy(el, el + 7, tg->el);
    tg->epochDay = epochDay;
    tg->epochFraction = epochFraction;
    return true;
}

// Returns the brighter of total and nuclear magnitude. H = 6, K = 10, delta = 1, r = 10 give 16; a
// nucleus of 10 gives 15, which wins.
double CometMagnitude(double H, double K, double nucleusH, double delta, double r)
{
    // A slope that is zero, negative or NaN is replaced by 5, the plain inverse-square law.
    const double slope = K > 0.0 ? K : 5.0;
    const double total = H + 5.0 * std::log10(delta) + slope * std::log10(r);
    if (!(nucleusH > 0.0 && nucleusH < 90.0))  // unknown, not a number, or a record's bytes left 0
        return total;
    return std::min(total, nucleusH + 5.0 * std::log10(delta * r));
}

void SmallBodyBrightness(int kind, const void* description, double delta, double r, double phaseAngle,
                         double* magnitude, double* diameter)
{
    const auto* bytes = static_cast<const unsigned char*>(description);
    auto f32 = [bytes](int offset) {
        float f;
        std::memcpy(&f, bytes + offset, 4);
        return static_cast<double>(f);
    };
    // 99 stands for an unknown magnitude and 0 for an unknown size; other kinds and non-finite
    // results end up with these.
    double m = 99.0, size = 0.0;
    if (kind == 2) {
        const double H = f32(42), G = f32(46), D = f32(50);
        const double tb = std::tan(0.5 * phaseAngle);
        const double phi1 = std::exp(-3.33 * SafePow(tb, 0.63)), phi2 = std::exp(-1.87 * SafePow(tb, 1.22));
        const double mix = (1.0 - G) * phi1 + G * phi2;
        if (mix > 0) m = H + 5.0 * std::log10(r * delta) - 2.5 * std::log10(mix);
        // Kilometres over kilometres: the apparent diameter as a small angle in radians.
        size = D / (delta * kAuKm);
    } else if (kind == 3) {
        m = CometMagnitude(f32(kCometDescriptionH), f32(kCometDescriptionK), f32(kCometDescriptionNucleusH), delta, r);
    }
    if (magnitude) *magnitude = std::isfinite(m) ? m : 99.0;
    if (diameter) *diameter = std::isfinite(size) && size > 0 ? size : 0.0;
}

bool ApparentGeocentric(const Target& tg, double t, double out[3], double helio[3])
{
    double E[3], Ev[3], g[3];
    if (!std::isfinite(t) || std::fabs(t) > kMaxEventDays) return false;
    if (PlanetEphemeris(static_cast<int32_t>(kJ2000Day), t, 3, 2, E, Ev) != 1) return false;
    double dist;
    if (tg.kind == 1) {
        double c = std::cos(tg.dec);
        g[0] = c * std::cos(tg.ra);
        g[1] = c * std::sin(tg.ra);
        g[2] = std::sin(tg.dec);
        // So far away that the Earth's own position no longer matters; only the direction counts.
        dist = 1e9;
        for (int i = 0; i < 3; ++i) g[i] *= dist;
        if (helio)
            for (int i = 0; i < 3; ++i) helio[i] = g[i];
    } else if (tg.kind == 0 && (tg.code == 10 || tg.code == 11)) {
        double v[3];
        if (tg.code == 11) {
            for (int i = 0; i < 3; ++i) g[i] = -E[i];
        } else {
            if (PlanetEphemeris(static_cast<int32_t>(kJ2000Day), t, 10, 2, g, v) != 1) return false;
            double tau = vmod(g, 3) / kLightAuPerDay;
            // The Moon where it was when the light left it, from where the
            // Earth is now (heliocentric motion of both).
            for (int i = 0; i < 3; ++i) g[i] -= (v[i] + Ev[i]) * tau;
        }
        dist = vmod(g, 3);
        if (helio)
            for (int i = 0; i < 3; ++i) helio[i] = (tg.code == 11) ? 0.0 : E[i] + g[i];
    } else {
        double p[3];
        if (!Helio(tg, t, p)) return false;
        // The Earth stays at time t while the body is taken back by the light time, always counted
        // from t. The second pass refines tau with the corrected distance; at 5 AU it is about
        // 0.029 days.
        for (int it = 0; it < 2; ++it) {
            for (int i = 0; i < 3; ++i) g[i] = p[i] - E[i];
            double tau = vmod(g, 3) / kLightAuPerDay;
            if (!Helio(tg, t - tau, p)) return false;
        }
        for (int i = 0; i < 3; ++i) g[i] = p[i] - E[i];
        dist = vmod(g, 3);
        if (helio)
            for (int i = 0; i < 3; ++i) helio[i] = p[i];
    }
    if (!(dist > 0.0) || !std::isfinite(dist)) return false;
    Aberrate(g, E, Ev, out);
    return true;
}

// Turns the direction and keeps the length. g must not be zero, since it is divided by its length;
// ApparentGeocentric checks that first.
void Aberrate(const double g[3], const double E[3], const double Ev[3], double out[3])
{
    double dist = vmod(g, 3);
    double u[3] = {g[0] / dist, g[1] / dist, g[2] / dist}, beta[3], app[3];
    for (int i = 0; i < 3; ++i) beta[i] = Ev[i] / kLightAuPerDay;
    double v2 = beta[0] * beta[0] + beta[1] * beta[1] + beta[2] * beta[2];
    eraAb(u, beta, vmod(E, 3), std::sqrt(1.0 - v2), app);
    for (int i = 0; i < 3; ++i) out[i] = app[i] * dist;
}

void FastDateFrame(double t, double dT, double R[9], double* gast)
{
    // One evaluation of the nutation serves the matrix and the equation of
    // the equinoxes.
    double dpsi, deps, epsa, rb[3][3], rp[3][3], rbp[3][3], rn[3][3], m[3][3];
    eraNut00b(kJ2000Day, t, &dpsi, &deps);
    eraPn00(kJ2000Day, t, dpsi, deps, &epsa, rb, rp, rbp, rn, m);
    for (int i = 0; i < 9; ++i) R[i] = m[i / 3][i % 3];
    // t - dT takes the dynamical time back to universal time for the Earth's rotation, so dT is in
    // days. The equation of the equinoxes makes mean sidereal time apparent.
    if (gast) *gast = eraAnp(eraGmst00(kJ2000Day, t - dT, kJ2000Day, t) + eraEe00(kJ2000Day, t, epsa, dpsi));
}

// Lagrange interpolation through all n samples. The times must differ from one another, or a
// weight divides by zero; halfway between two samples both weigh 0.5.
void Interpolate(int n, const double* t, const double (*v)[3], double x, double out[3])
{
    out[0] = out[1] = out[2] = 0.0;
    for (int i = 0; i < n; ++i) {
        double w = 1.0;
        for (int j = 0; j < n; ++j)
            if (j != i) w *= (x - t[j]) / (t[i] - t[j]);
        for (int k = 0; k < 3; ++k) out[k] += w * v[i][k];
    }
}

}  // namespace k32
