// Apparent geocentric places and small numeric helpers shared by the
// rising, visibility and eclipse routines of the ephemeris library.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

#include "ephemeris/k32_internal.h"

namespace k32 {

constexpr double kJ2000Day = 2451545.0;
constexpr double kLightAuPerDay = 173.1446326846693;
// Times further than this from J2000 (days) are out of range.
constexpr double kMaxEventDays = 6.0e6;

// What to place: a library body, a fixed J2000 direction, elements (ecliptic
// J2000) or a fixed heliocentric position.
struct Target {
    int kind = 0;  // 0 body code, 1 fixed, 2 elements, 3 fixed heliocentric position
    int code = 0;
    double ra = 0, dec = 0;
    double el[7] = {};  // a or q, e, i, node, peri, n, M
    int32_t epochDay = 0;
    double epochFraction = 0;
    double helio[3] = {};
};

// Geocentric place of the target at t (days from J2000, TT), J2000 axes:
// geometric position corrected for light time (AU, length = true distance;
// a fixed direction has length 1e9), then its direction displaced by the
// annual aberration. helio (may be null) gets the body's heliocentric
// position at the time the light left it (zero for the Sun, a fixed
// direction: the geocentric vector). false on failure.
bool ApparentGeocentric(const Target& target, double t, double out[3], double helio[3]);

// Heliocentric position (AU) and velocity (AU/day), J2000 axes, of a target
// of kind 0 (as PlanetEphemeris gives it), 2 or 3 at TT t (days from J2000).
bool TargetState(const Target& target, double t, double p[3], double v[3]);

// A target of kind 2 from the 40-byte element header of a catalogue
// description (asteroids and comets): float32 M0, a (q when e >= 1), i, e,
// argument of perihelion, node, mean motion (rad/day), int32 epoch day,
// double epoch fraction; ecliptic J2000. false when data is null or the
// elements are not usable.
bool TargetFromElements(const void* data, Target* target);

// The magnitude of a comet delta (AU) from the observer and r (AU) from the Sun: its
// total magnitude H + 5 log10(delta) + K log10(r), K its own activity slope (5, the
// plain inverse squares, when K is not above 0), but never fainter than its bare
// nucleus, nucleusH + 5 log10(delta x r), when that is known (above 0 and below 90: a
// description whose bytes were left 0 has none). Far from the Sun a comet's coma is gone
// and only the nucleus is seen.
double CometMagnitude(double H, double K, double nucleusH, double delta, double r);

// Where a comet description (native order) keeps the terms of CometMagnitude: the float32
// H at byte 209, K at 201 (0: none given) and the nucleus's H at 95 (99: unknown).
constexpr int kCometDescriptionH = 209, kCometDescriptionK = 201, kCometDescriptionNucleusH = 95;

// The brightness and apparent size of an asteroid (kind 2) or a comet (kind 3) seen at
// distance delta (AU) from the observer and r (AU) from the Sun under the phase angle
// (radians), from its catalogue description: the asteroid's float32 H at byte 42, G at
// 46 and diameter (km) at 50 (the H-G magnitude; the diameter D / delta, 0 when D is not
// above 0), the comet's CometMagnitude from the terms its description keeps (diameter 0).
// The description holds at least 54 (asteroid) or 213 (comet) bytes. A magnitude that is
// not finite becomes 99 and a diameter 0.
void SmallBodyBrightness(int kind, const void* description, double delta, double r, double phaseAngle,
                         double* magnitude, double* diameter);

// Displaces the direction of the geocentric vector g by the annual
// aberration of an observer moving with the Earth's heliocentric velocity Ev
// (AU/day) at the heliocentric position E; out keeps g's length.
void Aberrate(const double g[3], const double E[3], const double Ev[3], double out[3]);

// J2000 to the true equator and equinox of the date (IAU 2000B nutation,
// within a few milliarcseconds of the library's 2006/2000A and many times
// cheaper) at TT t, and, when gast is not null, the Greenwich apparent
// sidereal angle at UT t - dT. Both in days from J2000.
void FastDateFrame(double t, double dT, double R[9], double* gast);

// Polynomial through n points (t[i], v[i]) of 3-vectors, at x (Lagrange).
void Interpolate(int n, const double* t, const double (*v)[3], double x, double out[3]);

// Brent's zero of f on [a, b] with f(a) = fa, f(b) = fb of opposite signs,
// to within tol (after the classic zeroin); a when f stops being finite.
template <class T, class F> T BrentZero(F&& f, T a, T b, T fa, T fb, T tol, int maxSteps = 100)
{
    const T eps = std::numeric_limits<T>::epsilon();
    auto abs = [](T x) { return x < 0 ? -x : x; };
    T c = a, fc = fa, d = b - a, e = d;
    for (int it = 0; it < maxSteps; ++it) {
        if ((fb > 0) == (fc > 0)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        if (abs(fc) < abs(fb)) {
            a = b; b = c; c = a;
            fa = fb; fb = fc; fc = fa;
        }
        T tol1 = 2 * eps * abs(b) + T(0.5) * tol, xm = T(0.5) * (c - b);
        if (abs(xm) <= tol1 || fb == 0) return b;
        if (abs(e) >= tol1 && abs(fa) > abs(fb)) {
            T s = fb / fa, p, q;
            if (a == c) {
                p = 2 * xm * s;
                q = 1 - s;
            } else {
                T qq = fa / fc, r = fb / fc;
                p = s * (2 * xm * qq * (qq - r) - (b - a) * (r - 1));
                q = (qq - 1) * (r - 1) * (s - 1);
            }
            if (p > 0) q = -q;
            p = abs(p);
            if (2 * p < 3 * xm * q - abs(tol1 * q) && 2 * p < abs(e * q)) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        b += (abs(d) > tol1) ? d : (xm > 0 ? tol1 : -tol1);
        fb = f(b);
        if (!std::isfinite(static_cast<double>(fb))) return a;
    }
    return b;
}

// A minimum of f in [a, b] (golden section with parabolic steps), to tol.
template <class F> double BrentMinimum(F&& f, double a, double b, double tol)
{
    const double g = 0.3819660112501051;
    double x = a + g * (b - a), w = x, v = x, fx = f(x), fw = fx, fv = fx, d = 0, e = 0;
    for (int it = 0; it < 100; ++it) {
        double m = 0.5 * (a + b), tol1 = tol + 1e-16 * std::fabs(x), tol2 = 2 * tol1;
        if (std::fabs(x - m) <= tol2 - 0.5 * (b - a)) break;
        bool golden = true;
        if (std::fabs(e) > tol1) {
            double r = (x - w) * (fx - fv), q = (x - v) * (fx - fw), p = (x - v) * q - (x - w) * r;
            q = 2 * (q - r);
            if (q > 0) p = -p;
            q = std::fabs(q);
            if (std::fabs(p) < std::fabs(0.5 * q * e) && p > q * (a - x) && p < q * (b - x)) {
                e = d;
                d = p / q;
                double u = x + d;
                if (u - a < tol2 || b - u < tol2) d = (x < m) ? tol1 : -tol1;
                golden = false;
            }
        }
        if (golden) {
            e = (x < m) ? b - x : a - x;
            d = g * e;
        }
        double u = x + (std::fabs(d) >= tol1 ? d : (d > 0 ? tol1 : -tol1));
        double fu = f(u);
        if (fu <= fx) {
            if (u < x) b = x; else a = x;
            v = w; fv = fw; w = x; fw = fx; x = u; fx = fu;
        } else {
            if (u < x) a = u; else b = u;
            if (fu <= fw || w == x) {
                v = w; fv = fw; w = u; fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u; fv = fu;
            }
        }
    }
    return x;
}

}  // namespace k32
