// Moons followed by mean orbital elements: a Keplerian ellipse whose
// periapsis and node may precess about a reference pole.
//
// Sources of the element sets:
// - JPL Solar System Dynamics, "Planetary satellite mean orbital parameters"
//   (elements referred to the local Laplace plane): Phobos and Deimos (epoch
//   1950 Jan 1.0 TT, solution MAR080), Amalthea and Thebe (epoch 1997 Jan
//   16.0 TT). The mean motion there is the rate of the mean longitude.
// - Osculating-type ellipses referred to the ecliptic and equinox J2000 as
//   published with the Celestia planetarium data (fitted to JPL ephemerides):
//   Metis, Adrastea, the outer Jovian moons, Phoebe, Triton, Nereid. Those
//   ellipses carry osculating periods; the outer Jovian moons and Phoebe move
//   here with their mean periods (JPL's mean elements) instead. For Metis
//   and Adrastea the longitude rate is the IAU synchronous rotation rate; for
//   Nereid the period is its mean period of 360.13619 days (the published
//   ellipse carries an osculating one); Triton's ellipse turns about
//   Neptune's pole (RA 299.36, Dec 43.46) once in 688 years.
// - Charon: a circular orbit in Pluto's equator (IAU 2015 pole) turning with
//   Pluto's IAU rotation (the two bodies keep facing each other). Its radius is
//   the one at which that rate and the library's GMs of Pluto and Charon
//   (869.6 + 105.88 km^3/s^2) make a circle: 19 596.12 km (published 19 596).
//   With 19 591 km the speed fell short of the circular one, and the orbit read
//   back under both masses stood at its apocentre on every date.
#include "ephemeris/moon_theories.h"

#include <cmath>

namespace moon {

namespace {

enum Frame { kLaplace, kEclipticJ2000 };

struct ElementSet {
    int code;
    Frame frame;
    double epoch;     // JD (TT)
    double a;         // km
    double e;
    double w;         // argument of periapsis, deg
    double M;         // mean anomaly at epoch, deg
    double i;         // deg
    double node;      // deg
    double rate;      // deg/day: rate of the mean longitude
    double pw;        // periapsis precession period, years (0 none)
    double pnode;     // node precession period, years (0 none)
    double ra, dec;   // reference pole (kLaplace), deg
};

// clang-format off
const ElementSet kSets[] = {
    // code frame        epoch        a           e         w          M          i          node       rate            Pw       Pnode    RA       Dec
    {12, kLaplace, 2433282.5, 9376.0, 0.0151, 150.057, 91.059, 1.075, 207.784, 1128.8447569, 1.1316, 2.2617, 317.671, 52.893},    // Phobos
    {13, kLaplace, 2433282.5, 23458.0, 0.0002, 260.729, 325.329, 1.788, 24.525, 285.1618790, 27.3703, 54.5367, 316.657, 53.529},  // Deimos
    {18, kLaplace, 2450464.5, 181400.0, 0.0032, 155.873, 185.194, 0.380, 108.946, 722.6317143, 0.196, 0.393, 268.057, 64.495},    // Amalthea
    {27, kLaplace, 2450464.5, 221900.0, 0.0176, 234.269, 135.956, 1.080, 235.694, 533.7002568, 0.398, 0.797, 268.057, 64.495},    // Thebe
    {29, kEclipticJ2000, 2451547.5, 127960.0, 0.0002, 3.698191, 356.055993, 2.2234, 337.566894, 1221.2547301, 0, 0, 0, 0},        // Metis
    {28, kEclipticJ2000, 2450600.5, 128980.0, 0.0015, 344.990296, 359.173664, 2.208538, 338.099050, 1206.9986602, 0, 0, 0, 0},   // Adrastea
    {26, kEclipticJ2000, 2451897.5, 11117369.619, 0.167795, 267.436108, 42.721837, 27.358545, 216.674923, 360.0 / 240.92, 0, 0, 0, 0},  // Leda
    {19, kEclipticJ2000, 2451897.5, 11528068.498, 0.141416, 330.084672, 215.283717, 30.505140, 63.928151, 360.0 / 250.56, 0, 0, 0, 0},  // Himalia
    {23, kEclipticJ2000, 2451897.5, 11641088.737, 0.135788, 53.302995, 94.313415, 27.240958, 7.893922, 360.0 / 259.20, 0, 0, 0, 0},     // Lysithea
    {20, kEclipticJ2000, 2451897.5, 11692505.842, 0.222365, 137.161578, 111.055085, 29.549339, 110.859326, 360.0 / 259.64, 0, 0, 0, 0}, // Elara
    {25, kEclipticJ2000, 2451897.5, 20406037.885, 0.360360, 74.503950, 115.031931, 149.967085, 14.707108, 360.0 / 629.77, 0, 0, 0, 0},  // Ananke
    {24, kEclipticJ2000, 2451897.5, 22898250.584, 0.229726, 22.592350, 59.718480, 165.107057, 124.360040, 360.0 / 734.17, 0, 0, 0, 0},  // Carme
    {21, kEclipticJ2000, 2451897.5, 23421597.993, 0.386853, 172.852154, 91.955945, 140.278187, 322.751488, 360.0 / 743.63, 0, 0, 0, 0}, // Pasiphae
    {22, kEclipticJ2000, 2451897.5, 23174323.848, 0.217313, 346.793901, 342.285462, 153.871116, 313.636136, 360.0 / 758.90, 0, 0, 0, 0}, // Sinope
    {38, kEclipticJ2000, 2453167.5, 12917060.944, 0.152921, 2.526169, 31.167678, 173.212514, 263.558611, 360.0 / 550.48, 0, 0, 0, 0},   // Phoebe
    {44, kEclipticJ2000, 2447763.5, 354759.0, 0.000016, 278.113474, 349.996104, 130.909204, 213.174202, 360.0 / 5.8768541, 0, 688.0, 299.36, 43.46},    // Triton
    {45, kEclipticJ2000, 2447763.5, 5506217.008, 0.753882, 296.451886, 36.055860, 5.055101, 319.892917, 360.0 / 360.13619, 0, 0, 0, 0},   // Nereid
    {46, kLaplace, 2451545.0, 19596.120078, 0.0, 0.0, 302.695, 0.0, 0.0, 56.3625225, 0, 0, 132.993, -6.163},                                     // Charon
};
// clang-format on

constexpr double kObliquityJ2000 = 84381.406 / 3600.0 * kDeg;

// Rodrigues rotation of v about the unit axis u by angle th.
void RotateAbout(const double u[3], double th, double v[3])
{
    const double c = std::cos(th), s = std::sin(th);
    const double dot = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    const double cr[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    for (int k = 0; k < 3; ++k) v[k] = v[k] * c + cr[k] * s + u[k] * dot * (1 - c);
}

}  // namespace

bool ElementsState(int code, double jd, double pos[3], double vel[3])
{
    const ElementSet* s = nullptr;
    for (const ElementSet& set : kSets)
        if (set.code == code) s = &set;
    if (!s) return false;
    const double dt = jd - s->epoch;
    const double years = dt / 365.25;
    const bool laplace = s->frame == kLaplace;
    const double wRate = laplace && s->pw != 0 ? 360.0 / s->pw : 0.0;         // deg/year
    const double nodeRate = laplace && s->pnode != 0 ? -360.0 / s->pnode : 0.0;
    const double w = (s->w + wRate * years) * kDeg;
    const double node = (s->node + nodeRate * years) * kDeg;
    // The tabulated rate is that of the mean longitude; the anomaly moves slower
    // by the precession of the periapsis longitude.
    const double mRate = s->rate - (wRate + nodeRate) / 365.25;    // deg/day
    // An ellipse turned about the pole (below) keeps its longitude along the
    // orbit: the anomaly moves on with the turn.
    const double turn = !laplace && s->pnode != 0 ? 360.0 / s->pnode * years : 0.0;   // deg
    const double M = std::remainder(s->M * kDeg + std::fmod(mRate * dt + turn, 360.0) * kDeg, 2 * kPi);
    const double e = s->e, a = s->a, inc = s->i * kDeg;
    double E = M + e * std::sin(M);
    for (int k = 0; k < 30; ++k) {
        const double dE = (E - e * std::sin(E) - M) / (1 - e * std::cos(E));
        E -= dE;
        if (std::fabs(dE) < 1e-14) break;
    }
    const double cE = std::cos(E), sE = std::sin(E);
    const double q = std::sqrt(1 - e * e);
    const double n = mRate * kDeg;                                 // rad/day
    const double xo = a * (cE - e), yo = a * q * sE;
    const double rdot = a * n / (1 - e * cE);
    const double vxo = -rdot * sE, vyo = rdot * q * cE;
    // Orbit plane to reference plane.
    const double cw = std::cos(w), sw = std::sin(w), cn = std::cos(node), sn = std::sin(node);
    const double ci = std::cos(inc), si = std::sin(inc);
    const double P[3] = {cn * cw - sn * sw * ci, sn * cw + cn * sw * ci, sw * si};
    const double Q[3] = {-cn * sw - sn * cw * ci, -sn * sw + cn * cw * ci, cw * si};
    double r[3], v[3];
    for (int k = 0; k < 3; ++k) {
        r[k] = P[k] * xo + Q[k] * yo;
        v[k] = P[k] * vxo + Q[k] * vyo;
    }
    // The precessing ellipse carries the moon along: the periapsis turns about
    // the orbit's normal, the node about the reference pole.
    const double wdot = wRate * kDeg / 365.25, ndot = nodeRate * kDeg / 365.25;   // rad/day
    const double hN[3] = {P[1] * Q[2] - P[2] * Q[1], P[2] * Q[0] - P[0] * Q[2], P[0] * Q[1] - P[1] * Q[0]};
    v[0] += wdot * (hN[1] * r[2] - hN[2] * r[1]) - ndot * r[1];
    v[1] += wdot * (hN[2] * r[0] - hN[0] * r[2]) + ndot * r[0];
    v[2] += wdot * (hN[0] * r[1] - hN[1] * r[0]);
    // Reference plane to the ICRS.
    double X[3], Y[3], Z[3];
    if (s->frame == kLaplace) {
        const double ra = s->ra * kDeg, dec = s->dec * kDeg;
        X[0] = -std::sin(ra), X[1] = std::cos(ra), X[2] = 0;
        Z[0] = std::cos(dec) * std::cos(ra), Z[1] = std::cos(dec) * std::sin(ra), Z[2] = std::sin(dec);
    } else {
        X[0] = 1, X[1] = 0, X[2] = 0;
        Z[0] = 0, Z[1] = -std::sin(kObliquityJ2000), Z[2] = std::cos(kObliquityJ2000);
    }
    Y[0] = Z[1] * X[2] - Z[2] * X[1];
    Y[1] = Z[2] * X[0] - Z[0] * X[2];
    Y[2] = Z[0] * X[1] - Z[1] * X[0];
    for (int k = 0; k < 3; ++k) {
        pos[k] = X[k] * r[0] + Y[k] * r[1] + Z[k] * r[2];
        vel[k] = X[k] * v[0] + Y[k] * v[1] + Z[k] * v[2];
    }
    if (!laplace && s->pnode != 0) {
        // The whole ellipse turns about the planet's pole (nodal precession).
        const double ra = s->ra * kDeg, dec = s->dec * kDeg;
        const double u[3] = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
        const double th = turn * kDeg;
        RotateAbout(u, th, pos);
        RotateAbout(u, th, vel);
        const double rate = 360.0 / s->pnode / 365.25 * kDeg;   // rad/day
        vel[0] += rate * (u[1] * pos[2] - u[2] * pos[1]);
        vel[1] += rate * (u[2] * pos[0] - u[0] * pos[2]);
        vel[2] += rate * (u[0] * pos[1] - u[1] * pos[0]);
    }
    return true;
}

}  // namespace moon
