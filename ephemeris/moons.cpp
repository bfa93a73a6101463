// Positions of the planets' moons relative to their planet.
//
// The series theories (Galilean, Saturnian, Uranian moons) are used from
// AD 1000 to AD 3000. Outside that span each moon continues on the Keplerian
// orbit of its state at the nearer end, so positions stay finite and
// continuous (position and velocity) over any date; the other moons follow
// mean elements everywhere. Velocities of the series theories are central
// differences over a short interval.
#include "ephemeris/moons.h"

#include "ephemeris/moon_theories.h"

#include <cmath>
#include <cstring>

namespace {

using namespace moon;

constexpr double kValidFrom = 2086302.5;   // AD 1000 Jan 1
constexpr double kValidTo = 2816787.5;     // AD 3000 Jan 1
constexpr double kDiffStep = 0.002;        // days

enum System { kNone, kGalilean, kSaturn, kUranus, kElements };

struct Place {
    System system;
    int index;
};

Place Locate(int code)
{
    if (code >= 14 && code <= 17) return {kGalilean, code - 14};
    if (code >= 30 && code <= 37) return {kSaturn, code - 30};
    if (code >= 39 && code <= 43) return {kUranus, code - 39};
    if (code >= 12 && code <= 46) return {kElements, 0};
    return {kNone, 0};
}

// GM of the planet with its moons, km^3/s^2 (for the Keplerian continuation).
double SystemGM(System s)
{
    switch (s) {
    case kGalilean: return 126712764.8;
    case kSaturn: return 37940585.2;
    case kUranus: return 5794548.6;
    default: return 0;
    }
}

int Count(System s)
{
    return s == kGalilean ? 4 : s == kSaturn ? 8 : 5;
}

void Evaluate(System s, double jd, double out[8][3])
{
    switch (s) {
    case kGalilean: GalileanPositions(jd, out); break;
    case kSaturn: SaturnPositions(jd, out); break;
    case kUranus: UranusPositions(jd, out); break;
    default: break;
    }
}

// Position and velocity of all moons of a series system from the theory.
void TheoryStates(System s, double jd, double pos[8][3], double vel[8][3])
{
    double a[8][3], b[8][3];
    Evaluate(s, jd, pos);
    Evaluate(s, jd - kDiffStep, a);
    Evaluate(s, jd + kDiffStep, b);
    for (int j = 0; j < Count(s); ++j)
        for (int k = 0; k < 3; ++k) vel[j][k] = (b[j][k] - a[j][k]) / (2 * kDiffStep);
}

// Two-body propagation of a bound state (km, km/day) by dt days.
void Kepler(double mu, const double r0[3], const double v0[3], double dt, double r[3], double v[3])
{
    const double rr = std::sqrt(r0[0] * r0[0] + r0[1] * r0[1] + r0[2] * r0[2]);
    const double v2 = v0[0] * v0[0] + v0[1] * v0[1] + v0[2] * v0[2];
    const double a = 1.0 / (2.0 / rr - v2 / mu);
    if (!(a > 0) || !std::isfinite(a)) {   // not bound: keep the state (cannot happen for these moons)
        std::memcpy(r, r0, 3 * sizeof(double));
        std::memcpy(v, v0, 3 * sizeof(double));
        return;
    }
    const double n = std::sqrt(mu / (a * a * a));
    const double sig = (r0[0] * v0[0] + r0[1] * v0[1] + r0[2] * v0[2]) / std::sqrt(mu);
    const double sa = std::sqrt(a);
    const double M = std::remainder(n * dt, 2 * kPi);
    double E = M;
    for (int i = 0; i < 50; ++i) {
        const double f = E + sig / sa * (1 - std::cos(E)) - (1 - rr / a) * std::sin(E) - M;
        const double fp = 1 + sig / sa * std::sin(E) - (1 - rr / a) * std::cos(E);
        const double d = f / fp;
        E -= d;
        if (std::fabs(d) < 1e-14) break;
    }
    const double r1 = a + (rr - a) * std::cos(E) + sig * sa * std::sin(E);
    const double F = 1 - a / rr * (1 - std::cos(E));
    const double G = (M + std::sin(E) - E) / n;   // dt reduced to the same revolution
    const double Fd = -std::sqrt(mu * a) / (r1 * rr) * std::sin(E);
    const double Gd = 1 - a / r1 * (1 - std::cos(E));
    for (int k = 0; k < 3; ++k) {
        r[k] = F * r0[k] + G * v0[k];
        v[k] = Fd * r0[k] + Gd * v0[k];
    }
}

struct SystemCache {
    bool valid = false;
    double jd = 0;
    double pos[8][3];
    double vel[8][3];
};
thread_local SystemCache t_cache[4];

const SystemCache& States(System s, double jd)
{
    SystemCache& c = t_cache[s];
    if (c.valid && c.jd == jd) return c;
    if (jd >= kValidFrom && jd <= kValidTo) {
        TheoryStates(s, jd, c.pos, c.vel);
    } else {
        const double edge = jd < kValidFrom ? kValidFrom : kValidTo;
        double p0[8][3], v0[8][3];
        TheoryStates(s, edge, p0, v0);
        const double mu = SystemGM(s) * 86400.0 * 86400.0;
        for (int j = 0; j < Count(s); ++j) Kepler(mu, p0[j], v0[j], jd - edge, c.pos[j], c.vel[j]);
    }
    c.jd = jd;
    c.valid = true;
    return c;
}

}  // namespace

int MoonPlanetocentric(int code, int32_t day, double fraction, double pos[3], double vel[3])
{
    for (int i = 0; i < 3; ++i) pos[i] = vel[i] = 0.0;
    const Place place = Locate(code);
    if (place.system == kNone || !std::isfinite(fraction) || std::fabs(fraction) > 1e7) return 0;
    const double jd = static_cast<double>(day) + fraction;
    double p[3], v[3];
    if (place.system == kElements) {
        if (!ElementsState(code, jd, p, v)) return 0;
    } else {
        const SystemCache& c = States(place.system, jd);
        std::memcpy(p, c.pos[place.index], sizeof p);
        std::memcpy(v, c.vel[place.index], sizeof v);
    }
    for (int k = 0; k < 3; ++k) {
        pos[k] = p[k] / kAuKm;
        vel[k] = v[k] / kAuKm;
        if (!std::isfinite(pos[k]) || !std::isfinite(vel[k])) {
            for (int i = 0; i < 3; ++i) pos[i] = vel[i] = 0.0;
            return 0;
        }
    }
    return 1;
}

int MoonParentCode(int code)
{
    if (code == 12 || code == 13) return 4;
    if (code >= 14 && code <= 29) return 5;
    if (code >= 30 && code <= 38) return 6;
    if (code >= 39 && code <= 43) return 7;
    if (code == 44 || code == 45) return 8;
    if (code == 46) return 9;
    return 0;
}
