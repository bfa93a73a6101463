// Directions and rates of the bodies for the conjunction search.
// Conventions: kosmil32_events.h.
#include "ephemeris/k32_apparent.h"
#include "ephemeris/k32_internal.h"
#include "ephemeris/kosmil32.h"

#include <cstring>

using namespace k32;

namespace {

constexpr double kTwo30 = 1073741824.0;

// Heliocentric equatorial position and velocity of a library body.
bool Helio(int code, double t, double p[3], double v[3])
{
    if (PlanetEphemeris(static_cast<int32_t>(kJ2000Day), t, code, 2, p, v) != 1) return false;
    if (code == 11) {
        for (int i = 0; i < 3; ++i) p[i] = v[i] = 0.0;
    } else if (code == 10 || code >= 12) {
        // The Moon is given from the Earth; the other moons' velocities about their planet.
        double pp[3], pv[3];
        int parent = code == 10 ? 3 : 0;
        if (code >= 12) {
            for (int k = 3; k <= 9 && !parent; ++k) {
                int32_t s = GetSatelliteIndex(k - 1);
                int first = s & 0xffff, count = s >> 16;
                if (code >= first && code < first + count) parent = k;
            }
            if (!parent) return false;
        }
        if (PlanetEphemeris(static_cast<int32_t>(kJ2000Day), t, parent, 2, pp, pv) != 1) return false;
        for (int i = 0; i < 3; ++i) {
            if (code == 10) p[i] += pp[i];
            v[i] += pv[i];
        }
    }
    return true;
}

// Equatorial J2000 to ecliptic J2000 (the transpose of the theories' rotation).
void EqToEcl(const double e[3], double out[3])
{
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = kEclipticToEquator[i] * e[0] + kEclipticToEquator[3 + i] * e[1] + kEclipticToEquator[6 + i] * e[2];
    std::memcpy(out, r, sizeof r);
}

// A body's axes as columns in the equator of the date (TT t, days from
// J2000), from its rotation elements precessed from their epoch to the date,
// as the program's body frames are built. false for a body without them.
bool BodyAxesOfDate(int code, double t, double B[9])
{
    int32_t day = static_cast<int32_t>(kJ2000Day);
    double fraction = t;
    adjust_JD(&day, &fraction);
    double axes[9], P[9];
    if (GetBodyAxes(code, day, fraction, axes) != 1) return false;
    const bool b1950 = code == 10 || code == 11;
    precession(b1950 ? 2433282 : 2451545, b1950 ? 0.5 : 0.0, day, fraction, P, nullptr);
    mprod(P, axes, B, 3, 3, 3);
    return true;
}

// An observer vector o given in a body's frame at TT t, and its rate from
// the body's rotation, in the ecliptic J2000 frame. The Earth's frame is the
// true equator of the date turned by the sidereal angle; the others come
// from their rotation elements (their rate from the frame a minute either
// side). false for a body without a frame.
bool FromBodyFrame(int code, double t, const double o[3], double out[3], double rate[3])
{
    double R[9], gast, dT = ET_UT(static_cast<int32_t>(kJ2000Day), t) / 86400.0;
    FastDateFrame(t, dT, R, &gast);
    double d[3], dv[3];
    if (code == 3) {
        const double c = std::cos(gast), s = std::sin(gast), w = kTwoPi * 1.00273781191135448;
        d[0] = c * o[0] - s * o[1];
        d[1] = s * o[0] + c * o[1];
        d[2] = o[2];
        dv[0] = -w * d[1];
        dv[1] = w * d[0];
        dv[2] = 0.0;
    } else {
        constexpr double h = 1.0 / 1440.0;
        double B[9], Ba[9], Bb[9], da[3], db[3];
        if (!BodyAxesOfDate(code, t, B) || !BodyAxesOfDate(code, t - h, Ba) || !BodyAxesOfDate(code, t + h, Bb))
            return false;
        mprod(B, o, d, 3, 3, 1);
        mprod(Ba, o, da, 3, 3, 1);
        mprod(Bb, o, db, 3, 3, 1);
        for (int i = 0; i < 3; ++i) dv[i] = (db[i] - da[i]) / (2 * h);
    }
    double Rt[9], e[3], ev[3];
    mtrans(R, Rt, 3, 3);
    mprod(Rt, d, e, 3, 3, 1);
    mprod(Rt, dv, ev, 3, 3, 1);
    EqToEcl(e, out);
    EqToEcl(ev, rate);
    return true;
}

}  // namespace

int32_t ToFract(double x)
{
    if (std::isnan(x)) return 0;
    double y = std::round(x * kTwo30);  // halves away from zero
    if (y >= 2147483647.0) return INT32_MAX;
    if (y <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(y);
}

int32_t MultiplyFract(int32_t a, int32_t b)
{
    int64_t p = static_cast<int64_t>(a) * b;
    int64_t half = int64_t{1} << 29;
    int64_t q = p >= 0 ? (p + half) >> 30 : -((-p + half) >> 30);
    if (q > INT32_MAX) return INT32_MAX;
    if (q < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(q);
}

int GetConjunctionPlanetCoords(int16_t ownerNumber, int16_t ownerCode, int16_t bodyFrameFlag,
                               const int16_t selected[11], const double observerVector[3], double jdET,
                               ConjunctionObserver* observer, ConjunctionCoords coords[11])
{
    if (coords) std::memset(coords, 0, sizeof(ConjunctionCoords) * 11);
    if (observer) std::memset(observer, 0, sizeof *observer);
    if (!coords || !observer || !selected || !observerVector) return 0;
    const double t = jdET - kJ2000Day;
    if (!std::isfinite(t) || std::fabs(t) > kMaxEventDays) return 0;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(observerVector[i])) return 0;
    // The observer's heliocentric ecliptic position and velocity.
    double op[3] = {0, 0, 0}, ov[3] = {0, 0, 0};
    if (ownerCode == 0 || ownerCode == 1) {
        if (ownerNumber < 1 || ownerNumber > 46 || ownerNumber == 11) return 0;
        double p[3], v[3];
        if (!Helio(ownerNumber, t, p, v)) return 0;
        double local[3], localV[3] = {0, 0, 0};
        if (bodyFrameFlag && !FromBodyFrame(ownerNumber, t, observerVector, local, localV)) return 0;
        if (!bodyFrameFlag) std::memcpy(local, observerVector, sizeof local);
        EqToEcl(p, op);
        EqToEcl(v, ov);
        for (int i = 0; i < 3; ++i) {
            op[i] += local[i];
            ov[i] += localV[i];
        }
    } else {
        std::memcpy(op, observerVector, sizeof op);
    }
    for (int k = 0; k < 11; ++k) {
        if (!selected[k]) continue;
        // The body where it was when the light that reaches the observer at t left it,
        // with the light time over its geometric distance (a second pass would move a
        // planet's instants by well under a second).
        double p[3], v[3], pe[3], ve[3], d[3], dv[3];
        double tau = 0.0;
        for (int pass = 0; pass < 2; ++pass) {
            if (!Helio(k + 1, t - tau, p, v)) {
                std::memset(coords, 0, sizeof(ConjunctionCoords) * 11);
                return 0;
            }
            EqToEcl(p, pe);
            EqToEcl(v, ve);
            for (int i = 0; i < 3; ++i) d[i] = pe[i] - op[i];
            tau = vmod(d, 3) / kLightAuPerDay;
        }
        // The rate of the retarded vector: the light time itself changes with the distance.
        const double r = vmod(d, 3);
        double closing = 0.0;
        for (int i = 0; i < 3; ++i) closing += r > 0 ? d[i] / r * (ve[i] - ov[i]) : 0.0;
        const double stretch = 1.0 - closing / kLightAuPerDay;
        for (int i = 0; i < 3; ++i) dv[i] = ve[i] * stretch - ov[i];
        ConjunctionCoords& c = coords[k];
        for (int i = 0; i < 3; ++i) {
            c.p[i] = pe[i];
            c.u[i] = r > 0 ? ToFract(d[i] / r) : 0;
            c.v[i] = r > 0 ? ToFract(dv[i] / r) : 0;
        }
    }
    std::memcpy(observer->position, op, sizeof op);
    // The record is packed: its fields are normalised through locals, never addressed.
    int32_t day = static_cast<int32_t>(kJ2000Day);
    double fraction = t;
    adjust_JD(&day, &fraction);
    observer->day = day;
    observer->fraction = fraction;
    return 1;
}
