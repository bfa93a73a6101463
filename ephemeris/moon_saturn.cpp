// The eight major moons of Saturn: Dourneau's theory (Mimas to Rhea, Titan)
// and Harper & Taylor's Iapetus as condensed by Meeus (Astronomical
// Algorithms, 2nd ed., chapter 46), and Taylor's Hyperion in the fuller form
// of the Explanatory Supplement (1992); geometric positions. The theory works in
// the ecliptic and equinox of B1950.
#include "ephemeris/moon_theories.h"

#include <algorithm>
#include <cmath>

namespace moon {

namespace {

// The theory's unit of length. Nominally Saturn's radius of 60330 km; the
// moons' distances come out 0.12% short of today's JPL ephemerides with it,
// so the unit is taken as 60400 km.
constexpr double kSaturnRadiusKm = 60400.0;
// Titan's distance is held to its mean semi-major axis in JPL's mean elements,
// 1221865 km: with the common unit the theory's 20.216193 radii fall 800 km
// (0.07%) short, a steady error of 0.13" as seen from the Earth.
constexpr double kTitanScale = 1221865.0 / (20.216193 * kSaturnRadiusKm);
constexpr double d = kDeg;

inline double S(double x) { return std::sin(x); }
inline double C(double x) { return std::cos(x); }

struct Orbit {
    double lambda, r, gamma, omega;   // longitude, radius (Saturn radii), inclination, node
};

struct Args {
    double jde;
    double t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11;
    double W0, W1, W2, W3, W4, W5, W6, W7, W8;
    double s1, c1, s2, c2, e1;
    explicit Args(double jd) : jde(jd)
    {
        t1 = jde - 2411093.0;
        t2 = t1 / 365.25;
        t3 = (jde - 2433282.423) / 365.25 + 1950.0;
        t4 = jde - 2411368.0;
        t5 = t4 / 365.25;
        t6 = jde - 2415020.0;
        t7 = t6 / 36525.0;
        t8 = t6 / 365.25;
        t9 = (jde - 2442000.5) / 365.25;
        t10 = jde - 2409786.0;
        t11 = t10 / 36525.0;
        W0 = 5.095 * d * (t3 - 1866.39);
        W1 = 74.4 * d + 32.39 * d * t2;
        W2 = 134.3 * d + 92.62 * d * t2;
        W3 = 42.0 * d - 0.5118 * d * t5;
        W4 = 276.59 * d + 0.5118 * d * t5;
        W5 = 267.2635 * d + 1222.1136 * d * t7;
        W6 = 175.4762 * d + 1221.5515 * d * t7;
        W7 = 2.4891 * d + 0.002435 * d * t7;
        W8 = 113.35 * d - 0.2597 * d * t7;
        s1 = S(28.0817 * d);
        c1 = C(28.0817 * d);
        s2 = S(168.8112 * d);
        c2 = C(168.8112 * d);
        e1 = 0.05589 - 0.000346 * t7;
    }

    // Longitude, radius and orientation from elements referred to the ecliptic.
    Orbit Sub(double lam1, double peri, double e, double a, double node, double inc) const
    {
        const double M = lam1 - peri;
        const double e2 = e * e, e3 = e2 * e, e4 = e2 * e2, e5 = e3 * e2;
        const double Cc = (2 * e - 0.25 * e3 + 0.0520833333 * e5) * S(M) + (1.25 * e2 - 0.458333333 * e4) * S(2 * M) +
                          (1.083333333 * e3 - 0.671875 * e5) * S(3 * M) + 1.072917 * e4 * S(4 * M) +
                          1.142708 * e5 * S(5 * M);
        Orbit o;
        o.r = a * (1 - e2) / (1 + e * C(M + Cc));
        const double g = node - 168.8112 * d;
        const double a1 = S(inc) * S(g);
        const double a2 = c1 * S(inc) * C(g) - s1 * C(inc);
        o.gamma = std::asin(std::min(1.0, std::hypot(a1, a2)));
        const double u = std::atan2(a1, a2);
        o.omega = 168.8112 * d + u;
        const double h = c1 * S(inc) - s1 * C(inc) * C(g);
        const double psi = std::atan2(s1 * S(g), h);
        o.lambda = lam1 + Cc + u - g - psi;
        return o;
    }

    Orbit Mimas() const
    {
        const double L = 127.64 * d + 381.994497 * d * t1 - 43.57 * d * S(W0) - 0.72 * d * S(3 * W0) -
                         0.02144 * d * S(5 * W0);
        const double p = 106.1 * d + 365.549 * d * t2;
        const double M = L - p;
        const double Cc = 2.18287 * d * S(M) + 0.025988 * d * S(2 * M) + 0.00043 * d * S(3 * M);
        return {L + Cc, 3.06879 / (1 + 0.01905 * C(M + Cc)), 1.563 * d, 54.5 * d - 365.072 * d * t2};
    }
    Orbit Enceladus() const
    {
        const double L = 200.317 * d + 262.7319002 * d * t1 + 0.25667 * d * S(W1) + 0.20883 * d * S(W2);
        const double p = 309.107 * d + 123.44121 * d * t2;
        const double M = L - p;
        const double Cc = 0.55577 * d * S(M) + 0.00168 * d * S(2 * M);
        return {L + Cc, 3.94118 / (1 + 0.00485 * C(M + Cc)), 0.0262 * d, 348.0 * d - 151.95 * d * t2};
    }
    Orbit Tethys() const
    {
        const double lam = 285.306 * d + 190.69791226 * d * t1 + 2.063 * d * S(W0) + 0.03409 * d * S(3 * W0) +
                           0.001015 * d * S(5 * W0);
        return {lam, 4.880998, 1.0976 * d, 111.33 * d - 72.2441 * d * t2};
    }
    Orbit Dione() const
    {
        const double L = 254.712 * d + 131.53493193 * d * t1 - 0.0215 * d * S(W1) - 0.01733 * d * S(W2);
        const double p = 174.8 * d + 30.82 * d * t2;
        const double M = L - p;
        const double Cc = 0.24717 * d * S(M) + 0.00033 * d * S(2 * M);
        return {L + Cc, 6.24871 / (1 + 0.002157 * C(M + Cc)), 0.0139 * d, 232.0 * d - 30.27 * d * t2};
    }
    Orbit Rhea() const
    {
        const double p1 = 342.7 * d + 10.057 * d * t2;
        const double a1 = 0.000265 * S(p1) + 0.001 * S(W4);
        const double a2 = 0.000265 * C(p1) + 0.001 * C(W4);
        const double e = std::hypot(a1, a2);
        const double p = std::atan2(a1, a2);
        const double N = 345.0 * d - 10.057 * d * t2;
        const double lam1 = 359.244 * d + 79.6900472 * d * t1 + 0.086754 * d * S(N);
        const double i = 28.0362 * d + 0.346898 * d * C(N) + 0.0193 * d * C(W3);
        const double node = 168.8034 * d + 0.736936 * d * S(N) + 0.041 * d * S(W3);
        return Sub(lam1, p, e, 8.725924, node, i);
    }
    Orbit Titan() const
    {
        const double L = 261.1582 * d + 22.57697855 * d * t4 + 0.074025 * d * S(W3);
        const double i1 = 27.45141 * d + 0.295999 * d * C(W3);
        const double node1 = 168.66925 * d + 0.628808 * d * S(W3);
        const double a1 = S(W7) * S(node1 - W8);
        const double a2 = C(W7) * S(i1) - S(W7) * C(i1) * C(node1 - W8);
        const double g0 = 102.8623 * d;
        const double psi = std::atan2(a1, a2);
        const double s = std::hypot(a1, a2);
        double g = W4 - node1 - psi;
        double peri = 0;
        for (int k = 0; k < 3; ++k) {
            peri = W4 + 0.37515 * d * (S(2 * g) - S(2 * g0));
            g = peri - node1 - psi;
        }
        const double e1p = 0.029092 + 0.00019048 * (C(2 * g) - C(2 * g0));
        const double q = 2 * (W5 - peri);
        const double b1 = S(i1) * S(node1 - W8);
        const double b2 = C(W7) * S(i1) * C(node1 - W8) - S(W7) * C(i1);
        const double theta = std::atan2(b1, b2) + W8;
        const double e = e1p + 0.002778797 * e1p * C(q);
        const double p = peri + 0.159215 * d * S(q);
        const double u = 2 * W5 - 2 * theta + psi;
        const double h = 0.9375 * e1p * e1p * S(q) + 0.1875 * s * s * S(2 * (W5 - theta));
        const double lam1 = L - 0.254744 * d * (e1 * S(W6) + 0.75 * e1 * e1 * S(2 * W6) + h);
        const double i = i1 + 0.031843 * d * s * C(u);
        const double node = node1 + 0.031843 * d * s * S(u) / S(i1);
        return Sub(lam1, p, e, 20.216193, node, i);
    }
    // Hyperion: Taylor's theory in the form of the Explanatory Supplement to
    // the Astronomical Almanac (1992): mean elements on the B1950 ecliptic
    // with the long-period terms of Titan's perturbation.
    Orbit Hyperion() const
    {
        const double dd = t6;                                        // days from 1900 Jan 0.5
        const double T = (jde - 2433282.42345905) / 365.2422 + 50.0;  // Besselian years from 1900
        const double tau = 93.13 * d + 0.562039 * d * dd;
        const double zeta = 148.72 * d - 19.184 * d * T;
        const double th0 = 105.31 * d - 2.392 * d * T;
        const double th1 = 38.73 * d - 0.5353 * d * T;
        const double th2 = 13.0 * d + 24.44 * d * T;
        const double th3 = 31.9 * d + 61.7524 * d * T;
        const double th4 = 8.0 * d + 24.44 * d * T;
        const double th5 = 176.0 * d + 12.22 * d * T;
        const double a = (0.0099040 - 0.00003422 * C(tau)) * kAuKm / kSaturnRadiusKm;
        const double e = 0.10441 + 0.02321 * C(zeta) - 0.00401 * C(tau) - 0.00110 * C(2 * zeta) +
                         0.00013 * C(th3) + 0.00009 * C(zeta - tau);
        // Saturn's equator on the B1950 ecliptic: inclination 28.06, node 168.83 deg.
        const double ie = 28.06 * d, ne = 168.83 * d;
        const double i = ie + (-0.747 + 0.62 * C(th0) + 0.315 * C(th1) - 0.018 * C(th2)) * d;
        const double node = ne + (-0.061 + 0.62 * S(th0) + 0.315 * S(th1) - 0.018 * S(th2)) * d / S(ie - 0.747 * d);
        const double peri = (69.993 - 18.6702 * T - 13.36 * S(zeta) + 2.16 * S(2 * zeta) - 0.47 * S(tau) +
                             0.1507 * S(th0) + 0.07 * S(th3)) * d;
        const double lam = (176.7481 + 16.9199514 * dd + 9.089 * S(tau) + 0.211 * S(zeta + tau) +
                            0.192 * S(zeta - tau) + 0.1507 * S(th0) - 0.091 * S(zeta) + 0.017 * S(th4) -
                            0.014 * S(3 * tau) - 0.013 * S(th5) + 0.007 * S(2 * tau)) * d;
        return Sub(lam, peri, e, a, node, i);
    }
    Orbit Iapetus() const
    {
        const double L = 261.1582 * d + 22.57697855 * d * t4;
        const double peri1 = 91.796 * d + 0.562 * d * t7;
        const double psi = 4.367 * d - 0.195 * d * t7;
        const double theta = 146.819 * d - 3.198 * d * t7;
        const double phi = 60.47 * d + 1.521 * d * t7;
        const double PHI = 205.055 * d - 2.091 * d * t7;
        const double e1p = 0.028298 + 0.001156 * t11;
        const double peri0 = 352.91 * d + 11.71 * d * t11;
        const double mu = 76.3852 * d + 4.53795125 * d * t10;
        const double i1 = (18.4602 + t11 * (-0.9518 + t11 * (-0.072 + t11 * 0.0054))) * d;
        const double node1 = (143.198 + t11 * (-3.919 + t11 * (0.116 + t11 * 0.008))) * d;
        const double l = mu - peri0;
        const double g = peri0 - node1 - psi;
        const double g1 = peri0 - node1 - phi;
        const double ls = W5 - peri1;
        const double gs = peri1 - theta;
        const double lT = L - W4;
        const double gT = W4 - PHI;
        const double u1 = 2 * (l + g - ls - gs);
        const double u2 = l + g1 - lT - gT;
        const double u3 = l + 2 * (g - ls - gs);
        const double u4 = lT + gT - g1;
        const double u5 = 2 * (ls + gs);
        const double a = 58.935028 + 0.004638 * C(u1) + 0.058222 * C(u2);
        const double e = e1p - 0.0014097 * C(g1 - gT) + 0.0003733 * C(u5 - 2 * g) + 0.000118 * C(u3) +
                         0.0002408 * C(l) + 0.0002849 * C(l + u2) + 0.000619 * C(u4);
        const double w = 0.08077 * d * S(g1 - gT) + 0.02139 * d * S(u5 - 2 * g) - 0.00676 * d * S(u3) +
                         0.0138 * d * S(l) + 0.01632 * d * S(l + u2) + 0.03547 * d * S(u4);
        const double p = peri0 + w / e1p;
        const double lam1 = mu - 0.04299 * d * S(u2) - 0.00789 * d * S(u1) - 0.06312 * d * S(ls) -
                            0.00295 * d * S(2 * ls) - 0.02231 * d * S(u5) + 0.0065 * d * S(u5 + psi);
        const double i = i1 + 0.04204 * d * C(u5 + psi) + 0.00235 * d * C(l + g1 + lT + gT + phi) +
                         0.0036 * d * C(u2 + phi);
        const double w1 = 0.04204 * d * S(u5 + psi) + 0.00235 * d * S(l + g1 + lT + gT + phi) +
                          0.00358 * d * S(u2 + phi);
        const double node = node1 + w1 / S(i1);
        return Sub(lam1, p, e, a, node, i);
    }
};

}  // namespace

void SaturnPositions(double jd, double out[8][3])
{
    const Args q(jd);
    const Orbit orbits[8] = {q.Mimas(), q.Enceladus(), q.Tethys(), q.Dione(),
                             q.Rhea(),  q.Titan(),     q.Hyperion(), q.Iapetus()};
    double m[3][3];
    B1950EclipticToIcrs(m);
    for (int j = 0; j < 8; ++j) {
        const Orbit& o = orbits[j];
        const double u = o.lambda - o.omega;
        const double w = o.omega - 168.8112 * d;
        const double X = o.r * (C(u) * C(w) - S(u) * C(o.gamma) * S(w));
        const double Y = o.r * (S(u) * C(w) * C(o.gamma) + C(u) * S(w));
        const double Z = o.r * S(u) * S(o.gamma);
        // Saturn's equator (B1950) to the B1950 ecliptic.
        const double a = X;
        const double b = q.c1 * Y - q.s1 * Z;
        const double c = q.s1 * Y + q.c1 * Z;
        const double a2 = q.c2 * a - q.s2 * b;
        const double b2 = q.s2 * a + q.c2 * b;
        const double unit = j == 5 ? kSaturnRadiusKm * kTitanScale : kSaturnRadiusKm;
        double ecl[3] = {a2 * unit, b2 * unit, c * unit};
        Rotate(m, ecl, out[j]);
    }
}

}  // namespace moon
