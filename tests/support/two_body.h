// A two-body solution of the tests' own, independent of the program's orbit code: the place
// on an ellipse, a parabola or a hyperbola from the elements as a user types them, with the
// ninth element a time of pericentre, a mean anomaly, a true anomaly or a time of the
// ascending node.
#pragma once

#include <cmath>
#include <cstring>

namespace two_body {

inline constexpr double kHalfTurn = 3.14159265358979323846;
inline constexpr double kDeg = kHalfTurn / 180.0;
inline constexpr double kArcsec = kDeg / 3600.0;

// The ninth element, coded as the user files store it.
enum Element9 { kPericentreTime = 0, kMeanAnomaly = 1, kTrueAnomaly = 2, kNodeTime = 3 };

// One orbit about a central body of gravitational parameter mu (AU^3 / day^2).
struct Elements {
    double mu;
    double q, e;                 // the pericentre distance (AU), the eccentricity
    double i, node, peri;        // degrees
    int element9;                // an Element9
    double value;                // the ninth element: an angle in degrees, or a Julian date
    int basePlane;               // 0 the ecliptic, 1 the equator (of J2000)
    double epoch;                // the Julian date an anomaly holds at
};

// The mean motion (for e = 1 the rate of Barker's equation) the elements imply.
inline double Rate(const Elements& o)
{
    const double q = o.q;
    if (o.e == 1.0)
        return std::sqrt(o.mu / (2 * q * q * q));
    const double a = std::fabs(q / (1 - o.e));
    return std::sqrt(o.mu / (a * a * a));
}

// The days from the pericentre to the place of true anomaly nu (radians).
inline double DaysFromPericentre(const Elements& o, double nu)
{
    const double e = o.e, h = std::tan(nu / 2);
    double m;
    if (e < 1) {
        const double E = 2 * std::atan(std::sqrt((1 - e) / (1 + e)) * h);
        m = E - e * std::sin(E);
    } else if (e == 1) {
        m = h + h * h * h / 3;
    } else {
        const double F = 2 * std::atanh(std::sqrt((e - 1) / (e + 1)) * h);
        m = e * std::sinh(F) - F;
    }
    return m / Rate(o);
}

// The time of pericentre the typed elements name.
inline double PericentreTime(const Elements& o)
{
    switch (o.element9) {
    case kPericentreTime: return o.value;
    case kMeanAnomaly: return o.epoch - o.value * kDeg / Rate(o);
    case kTrueAnomaly: return o.epoch - DaysFromPericentre(o, o.value * kDeg);
    default: return o.value - DaysFromPericentre(o, -o.peri * kDeg);  // the node passage
    }
}

// A root of the increasing function f between a and b, by halving.
template <class F>
double Root(F f, double a, double b)
{
    for (int k = 0; k < 200; ++k) {
        const double m = 0.5 * (a + b);
        (f(m) < 0 ? a : b) = m;
    }
    return 0.5 * (a + b);
}

// The place (AU) relative to the central body at the Julian date t, J2000 equator.
inline void Place(const Elements& o, double t, double out[3])
{
    const double e = o.e, q = o.q;
    const double m = Rate(o) * (t - PericentreTime(o));
    double nu, r;
    if (e < 1) {
        const double M = std::remainder(m, 2 * kHalfTurn);
        const double E = Root([&](double x) { return x - e * std::sin(x) - M; }, -kHalfTurn, kHalfTurn);
        r = q / (1 - e) * (1 - e * std::cos(E));
        nu = 2 * std::atan2(std::sqrt(1 + e) * std::sin(E / 2), std::sqrt(1 - e) * std::cos(E / 2));
    } else if (e == 1) {
        // Barker's equation in closed form.
        const double w = 1.5 * m;
        const double y = std::cbrt(w + std::sqrt(w * w + 1));
        const double s = y - 1 / y;
        nu = 2 * std::atan(s);
        r = q * (1 + s * s);
    } else {
        const double F = Root([&](double x) { return e * std::sinh(x) - x - m; }, -60, 60);
        r = q / (e - 1) * (e * std::cosh(F) - 1);
        nu = 2 * std::atan(std::sqrt((e + 1) / (e - 1)) * std::tanh(F / 2));
    }
    const double u = nu + o.peri * kDeg, W = o.node * kDeg, I = o.i * kDeg;
    const double p[3] = {r * (std::cos(W) * std::cos(u) - std::sin(W) * std::sin(u) * std::cos(I)),
                         r * (std::sin(W) * std::cos(u) + std::cos(W) * std::sin(u) * std::cos(I)),
                         r * std::sin(u) * std::sin(I)};
    if (o.basePlane == 1) {
        std::memcpy(out, p, sizeof p);
        return;
    }
    const double eps = 84381.406 * kArcsec;  // the J2000 obliquity
    out[0] = p[0];
    out[1] = std::cos(eps) * p[1] - std::sin(eps) * p[2];
    out[2] = std::sin(eps) * p[1] + std::cos(eps) * p[2];
}

// The angle (radians) between two directions.
inline double Angle(const double a[3], const double b[3])
{
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    return std::atan2(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

}  // namespace two_body
