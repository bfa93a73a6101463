// Rotation elements of the bodies: the direction of the pole and the angle
// of the prime meridian, from which the body-fixed frames are built (the
// program's body frames and the observer vectors given in a body's frame).
#include "ephemeris/k32_internal.h"
#include "ephemeris/kosmil32.h"

#include <cmath>

namespace {
// Scales for constants stored as whole numbers: k16 for angles and rates, k30 for the amplitudes
// of the Moon's series. For example, 308831 * k16 is 4.7124 rad, or 270 degrees.
constexpr double k16 = 1.0 / 65536.0;
constexpr double k30 = 1.0 / 1073741824.0;
using k32::kDegToRadRounded;
using k32::kHalfPiRounded;
using k32::kTwoPiRounded;

// Elements in degrees: a0 = a + aT T, d0 = d + dT T, W = w0 + sign (rate d mod 360).
struct Elements {
    // Zero-based, one less than the body number callers pass.
    int index;  // BodyIndex
    // T is in Julian centuries and d in days from J2000, so rate is degrees per day. A negative
    // rate means the prime meridian angle decreases.
    double a, aT, d, dT, w0, rate;
};

// Searched by index, so the row order is free. Indices 9, 10 and 43 have formulas of their own in
// Rotation, and an index without a row is reported as unknown.
const Elements kTable[] = {
    {0, 281.01, -0.033, 61.45, -0.005, 329.68, 6.1385025},
    {1, 272.76, 0, 67.16, 0, 160.2, -1.4813688},
    {3, 317.681, -0.108, 52.886, -0.061, 176.901, 350.891983},
    {4, 268.05, -0.009, 64.49, 0.003, 284.95, 870.536},
    {5, 40.589, -0.036, 83.537, -0.004, 38.9, 810.7939024},
    {6, 257.311, 0, -15.175, 0, 203.81, -501.1600928},
    {7, 299.36, 0, 43.46, 0, 253.18, 536.3128492},
    {8, 313.02, 0, 9.09, 0, 236.77, -56.3623195},
    {11, 317.68, -0.108, 52.9, -0.061, 35.06, 1128.844585},
    {12, 316.65, -0.108, 53.52, -0.061, 79.41, 285.161897},
    {13, 268.05, -0.009, 64.5, 0.003, 200.39, 203.4889538},
    {14, 268.08, -0.009, 64.51, 0.003, 35.67, 101.3747235},
    {15, 268.2, -0.009, 64.57, 0.003, 44.04, 50.3176081},
    {16, 268.72, -0.009, 64.83, 0.003, 259.73, 21.5710715},
    {17, 268.05, -0.009, 64.49, 0.003, 231.67, 722.631456},
    {26, 268.05, -0.009, 64.49, 0.003, 8.56, 533.70041},
    {27, 268.05, -0.009, 64.49, 0.003, 33.29, 1206.9986602},
    {28, 268.05, -0.009, 64.49, 0.003, 355.09, 1221.2547301},
    {29, 40.66, -0.036, 83.52, -0.004, 337.46, 381.994555},
    {30, 40.66, -0.036, 83.52, -0.004, 2.82, 262.7318996},
    {31, 40.66, -0.036, 83.52, -0.004, 10.45, 190.6979085},
    {32, 40.66, -0.036, 83.52, -0.004, 357.0, 131.5349316},
    {33, 40.38, -0.036, 83.55, -0.004, 235.16, 79.6900478},
    {34, 36.41, -0.036, 83.94, -0.004, 189.64, 22.5769768},
    {36, 318.16, -3.949, 75.03, -1.143, 350.2, 4.5379572},
    {37, 355.0, 0, 68.7, 0, 304.7, 930.833872},
    {38, 257.43, 0, -15.1, 0, 156.22, -142.8356681},
    {39, 257.43, 0, -15.1, 0, 108.05, -86.8688923},
    {40, 257.43, 0, -15.1, 0, 77.74, -41.3514316},
    {41, 257.43, 0, -15.1, 0, 6.77, -26.7394932},
    {42, 257.43, 0, -15.08, 0, 30.7, -254.6906892},
    {45, 313.02, 0, 9.09, 0, 56.77, -56.3623195},
};

// Turn count reduced to its fraction, then to radians.
double Turns(double t) { return (t - std::trunc(t)) * kTwoPiRounded; }

void MoonElements(double t50, double& a0, double& d0, double& w)
{
    // Works in radians throughout. The mean pole is 270 and about 66.53 degrees; sine terms in e1
    // to e4 shift its right ascension and cosine terms its declination.
    double e1 = 13853 * k16 - (221389915 * k16) * t50;
    double e2 = 27707 * k16 - (442779830 * k16) * t50;
    // The large rate is in turns here, so whole turns are dropped before the conversion to
    // radians.
    double e3 = 260384 * k16 + Turns((8.0 * 1081488042 * k16) * t50);
    double e4 = 298656 * k16 + Turns((8.0 * 1108809163 * k16) * t50);
    double e5 = 409487 * k16 + Turns((655342523 * k16) * t50);
    a0 = 308831 * k16 +
         (1311823 * std::sin(e3) - 72675000 * std::sin(e1) - 2248839 * std::sin(e2) - 318585 * std::sin(e4)) * k30;
    d0 = 76102 * k16 +
         (28916329 * std::cos(e1) + 449767 * std::cos(e2) - 524729 * std::cos(e3) + 131182 * std::cos(e4)) * k30;
    // The steady rotation is reduced by fmod before the small periodic terms are added. The sum
    // itself is not brought into 0 to 2pi.
    w = std::fmod(839968.4782428942 * t50, kTwoPiRounded) + 279520 * k16 +
        (66678094 * std::sin(e1) + 2267579 * std::sin(e2) - 1199381 * std::sin(e3) + 299845 * std::sin(e4) +
         468508 * std::sin(e5)) * k30;
}
}  // namespace

namespace {
bool Rotation(int body, int32_t day, double fraction, double& a0, double& d0, double& w)
{
    const double d = (day - 2451545.0) + fraction;
    const double T = d / 36525.0;
    // Time from JD 2433282.5 in units of 3652500 days, a hundred Julian centuries. The series for
    // indices 9 and 10 use it, the others d and T.
    const double t50 = ((day - 2433282.0) + (fraction - 0.5)) * 2.737850787132101e-7;
    const int index = body - 1;
    // Defaults for an unknown body: a pole at declination 90 degrees and no rotation. They reach
    // the caller along with the false result.
    a0 = 0.0;
    d0 = kHalfPiRounded;
    w = 0.0;
    if (index == 9) {
        MoonElements(t50, a0, d0, w);
        return true;
    }
    if (index == 10) {
        // A fixed pole, at about 286.0 and 63.8 degrees; the meridian turns by about 14.18 degrees
        // per day.
        a0 = 327132 * k16;
        d0 = 72975 * k16;
        w = 275545 * k16 + std::fmod(904229.2720399243 * t50, kTwoPiRounded);
        return true;
    }
    if (index == 43) {  // Triton
        double n = (177.85 + 52.316 * T) * kDegToRadRounded;
        a0 = (299.36 - 32.35 * std::sin(n)) * kDegToRadRounded;
        d0 = (41.17 + 22.55 * std::cos(n)) * kDegToRadRounded;
        // The rotation is subtracted because the spin is retrograde. The sine of n enters here as
        // well, since the shifting pole moves the point from which the angle is counted.
        w = (296.53 - std::fmod(61.2572637 * d, 360.0) + 22.25 * std::sin(n)) * kDegToRadRounded;
        return true;
    }
    for (const Elements& e : kTable) {
        if (e.index != index) continue;
        double turn = e.rate * d;
        // Small quadratic terms for a changing spin: after 10000 days this one adds about 0.066
        // degree. They join the turn before it is reduced.
        if (index == 11) turn += 6.644e-10 * d * d;  // Phobos
        if (index == 12) turn -= 3.9e-11 * d * d;    // Deimos
        a0 = (e.a + e.aT * T) * kDegToRadRounded;
        d0 = (e.d + e.dT * T) * kDegToRadRounded;
        // fmod keeps the sign. For index 1 at d = 1000 the turn is -1481.3688, reduced to
        // -41.3688, and the angle is 160.2 - 41.3688 = 118.8312 degrees. Other dates can give a
        // negative angle.
        w = (e.w0 + std::fmod(turn, 360.0)) * kDegToRadRounded;
        return true;
    }
    return false;
}
}  // namespace

// Each output pointer may be null. For an unknown body the result is 0, but the defaults are still
// written.
int GetBodyRotation(int body, int32_t day, double fraction, double* a0, double* d0, double* w)
{
    double a, d, m;
    const bool known = Rotation(body, day, fraction, a, d, m);
    if (a0) *a0 = a;
    if (d0) *d0 = d;
    if (w) *w = m;
    return known ? 1 : 0;
}

// Returns the same flag as GetBodyRotation and fills the matrix in either case, so the caller must
// check the flag.
int GetBodyAxes(int body, int32_t day, double fraction, double out[9])
{
    double a0, d0, w;
    const int known = GetBodyRotation(body, day, fraction, &a0, &d0, &w);
    const double ca = std::cos(a0), sa = std::sin(a0), cd = std::cos(d0), sd = std::sin(d0);
    const double cw = std::cos(w), sw = std::sin(w);
    // With w = 0 this is (-sin a0, cos a0, 0), the point where the body's equator crosses the
    // reference equator; w turns it about the pole.
    const double meridian[3] = {-cw * sa - sw * sd * ca, cw * ca - sw * sd * sa, sw * cd};
    // The pole crossed with the meridian axis, which makes the three axes right-handed.
    const double third[3] = {sw * sa - cw * sd * ca, -sw * ca - cw * sd * sa, cw * cd};
    const double pole[3] = {ca * cd, sa * cd, sd};
    for (int i = 0; i < 3; ++i) {
        // The axes are the columns, so the matrix times a body-fixed vector gives the vector in
        // the reference frame; its transpose goes the other way.
        out[3 * i] = meridian[i];
        out[3 * i + 1] = third[i];
        out[3 * i + 2] = pole[i];
    }
    return known;
}
