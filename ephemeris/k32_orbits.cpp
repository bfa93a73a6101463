// Two-body motion: state from elements and elements from a state.
#include "ephemeris/k32_internal.h"
#include "ephemeris/kosmil32.h"

#include <cmath>

namespace {

using k32::kPi;
using k32::kTwoPi;
// Splits the two meanings of the first element: up to this eccentricity it is the semi-major axis,
// above it the pericentre distance. kepler and VectorToElements must use the same limit, or
// elements from one would be misread by the other.
constexpr double kNearParabolic = 0.99999;

double Angle0To2Pi(double a)
{
    double r = std::fmod(a, kTwoPi);
    if (r < 0.0) r += kTwoPi;
    // A tiny negative remainder such as -1e-20 plus 2 pi rounds to 2 pi itself, which would fall
    // outside the half-open range.
    if (r >= kTwoPi) r = 0.0;
    return r;
}

// Stumpff functions c2(z), c3(z).
void Stumpff(double z, double* c2, double* c3)
{
    // Near z = 0 both closed forms divide differences of nearly equal numbers, so the power series
    // takes over there. Positive z belongs to ellipses, negative z to hyperbolas.
    if (z > 1e-6) {
        double s = std::sqrt(z);
        *c2 = (1.0 - std::cos(s)) / z;
        *c3 = (s - std::sin(s)) / (s * z);
    } else if (z < -1e-6) {
        double s = std::sqrt(-z);
        *c2 = (1.0 - std::cosh(s)) / z;
        *c3 = (std::sinh(s) - s) / (s * (-z));
    } else {
        *c2 = 0.5 - z / 24.0 + z * z / 720.0;
        *c3 = 1.0 / 6.0 - z / 120.0 + z * z / 5040.0;
    }
}

// Perifocal axes P (to the pericentre) and Q in the frame of the elements.
void Axes(double inc, double node, double peri, double P[3], double Q[3])
{
    double cO = std::cos(node), sO = std::sin(node), ci = std::cos(inc), si = std::sin(inc);
    double cw = std::cos(peri), sw = std::sin(peri);
    P[0] = cO * cw - sO * sw * ci;
    P[1] = sO * cw + cO * sw * ci;
    P[2] = sw * si;
    Q[0] = -cO * sw - sO * cw * ci;
    Q[1] = -sO * sw + cO * cw * ci;
    Q[2] = cw * si;
}

bool Finite(const OrbitalElements& e)
{
    return std::isfinite(e.q) && std::isfinite(e.e) && std::isfinite(e.i) && std::isfinite(e.node) &&
           std::isfinite(e.peri) && std::isfinite(e.n) && std::isfinite(e.M) && std::isfinite(e.epochFraction);
}

}  // namespace

// Solves for the place in the orbit plane, x towards the pericentre and y 90 degrees ahead, then
// turns it into the elements' frame with P and Q. Returns 1, or 0 with pos and vel all zero.
int kepler(int, double gm, int32_t day, double fraction, OrbitalElements el, double pos[3], double vel[3])
{
    for (int i = 0; i < 3; ++i) pos[i] = vel[i] = 0.0;
    // Written as !(x > 0) so that NaN is refused too.
    if (!(gm > 0.0) || !std::isfinite(gm) || !std::isfinite(fraction) || !Finite(el) || !(el.q > 0.0) ||
        el.e < 0.0)
        return 0;
    // Whole days and fractions are subtracted separately, so the large day numbers don't cost the
    // fraction its last digits.
    double dt = (static_cast<double>(day) - el.epochDay) + (fraction - el.epochFraction);
    double P[3], Q[3];
    Axes(el.i, el.node, el.peri, P, Q);
    double x, y, vx, vy;
    if (el.e <= kNearParabolic) {
        double a = el.q, e = el.e;
        // A positive n sets only the timing along the orbit; the speeds below come from gm.
        double n = (el.n > 0.0) ? el.n : std::sqrt(gm / (a * a * a));
        double M = std::remainder(el.M + n * dt, kTwoPi);
        // For eccentric orbits M is a poor first guess near the pericentre, where 1 - e cos E is
        // small and Newton overshoots; starting from pi on M's side avoids that.
        double E = (e < 0.8) ? M : (M >= 0 ? kPi : -kPi);
        for (int it = 0; it < 60; ++it) {
            double f = E - e * std::sin(E) - M;
            double d = f / (1.0 - e * std::cos(E));
            if (d > 1.0) d = 1.0;
            if (d < -1.0) d = -1.0;
            E -= d;
            if (std::fabs(d) < 1e-15) break;
        }
        double cE = std::cos(E), sE = std::sin(E), b = a * std::sqrt(1.0 - e * e);
        double r = a * (1.0 - e * cE);
        x = a * (cE - e);
        y = b * sE;
        double rate = std::sqrt(gm / a) / r;
        vx = -a * sE * rate;
        vy = b * cE * rate;
    } else {
        // Near-parabolic, parabolic and hyperbolic orbits: universal variable
        // from the pericentre.
        double q = el.q, e = el.e;
        double n = (el.n > 0.0) ? el.n : std::sqrt(gm / (q * q * q));
        // In this branch M is n times the time since the pericentre, so dividing by the same n
        // gives days back, negative before the passage.
        double tp = dt + el.M / n;  // time since the pericentre passage
        double alpha = (1.0 - e) / q;  // 1/a
        double v0 = std::sqrt(gm * (1.0 + e) / q);
        double sg = std::sqrt(gm);
        // Start from the parabolic solution (Barker), then Newton.
        double W = 3.0 * std::sqrt(gm / (2.0 * q * q * q)) * tp;
        // Solves D^3 + 3D = W in closed form. For W = 4, Y = cbrt(2 + sqrt(5)) = 1.618 and D =
        // 1.618 - 0.618 = 1, a true anomaly of 90 degrees.
        double Y = std::cbrt(W / 2.0 + std::sqrt(W * W / 4.0 + 1.0));
        double D = Y - 1.0 / Y;  // tan(nu / 2)
        double chi = std::sqrt(2.0 * q) * D;
        double c2 = 0.5, c3 = 1.0 / 6.0;
        for (int it = 0; it < 100; ++it) {
            double z = alpha * chi * chi;
            Stumpff(z, &c2, &c3);
            double chi2 = chi * chi;
            // r0 = q, radial velocity zero at the pericentre.
            double t = (chi2 * chi * c3 + q * chi * (1.0 - z * c3)) / sg;
            double r = chi2 * c2 + q * (1.0 - z * c2);
            // The derivative of t with respect to chi is r / sg, hence this Newton step.
            double d = (t - tp) * sg / r;
            if (!std::isfinite(d)) break;
            chi -= d;
            if (std::fabs(d) <= 1e-14 * (1.0 + std::fabs(chi))) break;
        }
        // c2 and c3 still belong to the chi before the last step, so they are computed again.
        double z = alpha * chi * chi;
        Stumpff(z, &c2, &c3);
        double chi2 = chi * chi;
        double r = chi2 * c2 + q * (1.0 - z * c2);
        // Lagrange coefficients from the pericentre, where position is (q, 0) and velocity (0,
        // v0); hence x needs only f and y only g.
        double f = 1.0 - chi2 / q * c2;
        double g = tp - chi2 * chi / sg * c3;
        double fd = sg / (r * q) * chi * (z * c3 - 1.0);
        double gd = 1.0 - chi2 / r * c2;
        x = f * q;
        y = g * v0;
        vx = fd * q;
        vy = gd * v0;
    }
    for (int i = 0; i < 3; ++i) {
        pos[i] = x * P[i] + y * Q[i];
        vel[i] = vx * P[i] + vy * Q[i];
    }
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(pos[i]) || !std::isfinite(vel[i])) {
            for (int j = 0; j < 3; ++j) pos[j] = vel[j] = 0.0;
            return 0;
        }
    return 1;
}

// Fills el with a or q, e, inclination, node, argument of pericentre, n and M, in that order,
// angles in radians. Any failure returns 0 and leaves all seven zero.
int VectorToElements(double gm, const double r[3], const double v[3], double el[7])
{
    for (int i = 0; i < 7; ++i) el[i] = 0.0;
    if (!(gm > 0.0) || !std::isfinite(gm) || !r || !v) return 0;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(r[i]) || !std::isfinite(v[i])) return 0;
    double rr = vmod(r, 3), vv2 = svprod(v, v, 3);
    if (!(rr > 0.0)) return 0;
    double h[3];
    vprod(r, v, h);
    double hh = vmod(h, 3);
    if (!(hh > 0.0)) return 0;  // radial motion: no orbit plane
    double rv = svprod(r, v, 3);
    double ev[3];
    // The eccentricity vector: it points to the pericentre and its length is e.
    for (int i = 0; i < 3; ++i) ev[i] = ((vv2 - gm / rr) * r[i] - rv * v[i]) / gm;
    double e = vmod(ev, 3);
    // atan2 stays accurate near 0 and 180 degrees, where an arc cosine would lose digits.
    double inc = std::atan2(std::hypot(h[0], h[1]), h[2]);
    double node = 0.0;
    double nodeVec[3] = {1.0, 0.0, 0.0};
    // An orbit in the reference plane has no node; the x axis then stands in, with node = 0.
    if (std::hypot(h[0], h[1]) > 1e-14 * hh) {
        node = Angle0To2Pi(std::atan2(h[0], -h[1]));
        nodeVec[0] = std::cos(node);
        nodeVec[1] = std::sin(node);
    }
    // Directions in the orbit plane: m = h x nodeVec (90 degrees ahead of the node).
    double hu[3] = {h[0] / hh, h[1] / hh, h[2] / hh}, m[3];
    vprod(hu, nodeVec, m);
    double u = std::atan2(svprod(r, m, 3), svprod(r, nodeVec, 3));  // argument of latitude
    double peri = 0.0, nu = u;
    // A circular orbit has no pericentre, so peri stays 0 and the anomaly counts from the node.
    if (e > 1e-12) {
        peri = std::atan2(svprod(ev, m, 3), svprod(ev, nodeVec, 3));
        nu = u - peri;
    }
    peri = Angle0To2Pi(peri);
    double p = hh * hh / gm;
    double q = p / (1.0 + e);
    double a0, n, M;
    if (e <= kNearParabolic) {
        double a = 1.0 / (2.0 / rr - vv2 / gm);
        n = std::sqrt(gm / (a * a * a));
        // The common divisor 1 + e cos(nu) of sin E and cos E is positive, so atan2 can do without
        // it.
        double E = std::atan2(std::sqrt(1.0 - e * e) * std::sin(nu), e + std::cos(nu));
        M = Angle0To2Pi(E - e * std::sin(E));
        a0 = a;
    } else {
        // Time since the pericentre through the universal variable.
        n = std::sqrt(gm / (q * q * q));
        double alpha = (1.0 - e) / q;
        // Reduced to within pi of the pericentre, so the sign of D tells before from after.
        double D = std::tan(0.5 * std::remainder(nu, kTwoPi));
        double tp;
        // So close to a parabola 1 / alpha blows up, so Barker's equation gives the time directly.
        if (std::fabs(e - 1.0) < 1e-12) {
            tp = std::sqrt(2.0 * q * q * q / gm) * (D + D * D * D / 3.0);
        } else if (e > 1.0) {
            double H = 2.0 * std::atanh(std::sqrt((e - 1.0) / (e + 1.0)) * D);
            double ah = -1.0 / alpha;  // |a|
            tp = std::sqrt(ah * ah * ah / gm) * (e * std::sinh(H) - H);
        } else {
            double E = 2.0 * std::atan(std::sqrt((1.0 - e) / (1.0 + e)) * D);
            double a = 1.0 / alpha;
            tp = std::sqrt(a * a * a / gm) * (E - e * std::sin(E));
        }
        // Not wrapped to one turn, unlike the elliptic case: kepler needs the full signed time
        // back from it.
        M = n * tp;
        a0 = q;
    }
    el[0] = a0;
    el[1] = e;
    el[2] = inc;
    el[3] = node;
    el[4] = peri;
    el[5] = n;
    el[6] = M;
    for (int i = 0; i < 7; ++i)
        if (!std::isfinite(el[i])) {
            for (int j = 0; j < 7; ++j) el[j] = 0.0;
            return 0;
        }
    return 1;
}

// Sets seven fields only. epochDay and epochFraction, which kepler also reads, are left for the
// caller to set to the time of the state.
int VectorToElements(double gm, const double r[3], const double v[3], OrbitalElements* out)
{
    if (!out) return 0;
    double el[7];
    int ok = VectorToElements(gm, r, v, el);
    out->q = el[0];
    out->e = el[1];
    out->i = el[2];
    out->node = el[3];
    out->peri = el[4];
    out->n = el[5];
    out->M = el[6];
    return ok;
}
