// The Galilean moons: Lieske's E5 theory as condensed by Meeus (Astronomical
// Algorithms, 2nd ed., chapter 44, the accurate method), taken without the
// light-time and perspective steps (geometric positions).
#include "ephemeris/moon_theories.h"

#include <cmath>

namespace moon {

namespace {
// The theory's unit of length. Nominally Jupiter's radius of 71398 km, but
// the theory's distances come out 0.027% short of today's JPL ephemerides for
// all four moons alike; 71418 km removes that common scale error.
constexpr double kJupiterRadiusKm = 71418.0;

inline double S(double x) { return std::sin(x); }
inline double C(double x) { return std::cos(x); }
}  // namespace

void GalileanPositions(double jd, double out[4][3])
{
    const double p = kDeg;
    const double t = jd - 2443000.5;
    // Mean longitudes. The epoch values are the theory's; the rates are those
    // of JPL's mean elements (epoch 1997 Jan 16, "Planetary satellite mean
    // orbital parameters"), which rest on a century more of observations and
    // spacecraft data. With the theory's own rates (203.48895579,
    // 101.374724735, 50.317609207, 21.571071177 deg/day) the moons run ahead
    // of or behind today's ephemerides along their orbits, by up to 1400 km
    // (Ganymede, Callisto) in 2050; with these the drift stays under 700 km
    // from 1950 to 2050. The two sets keep the Laplace relation
    // n1 - 3 n2 + 2 n3 = 0 to 1e-7 deg/day.
    const double l1 = 106.07719 * p + 203.4889583 * p * t;
    const double l2 = 175.73161 * p + 101.3747242 * p * t;
    const double l3 = 120.55883 * p + 50.3176072 * p * t;
    const double l4 = 84.44459 * p + 21.5710728 * p * t;
    const double pi1 = 97.0881 * p + 0.16138586 * p * t;
    const double pi2 = 154.8663 * p + 0.04726307 * p * t;
    const double pi3 = 188.184 * p + 0.00712734 * p * t;
    const double pi4 = 335.2868 * p + 0.00184 * p * t;
    const double w1 = 312.3346 * p - 0.13279386 * p * t;
    const double w2 = 100.4411 * p - 0.03263064 * p * t;
    const double w3 = 119.1942 * p - 0.00717703 * p * t;
    const double w4 = 322.6186 * p - 0.00175934 * p * t;
    const double gam = 0.33033 * p * S(163.679 * p + 0.0010512 * p * t) + 0.03439 * p * S(34.486 * p - 0.0161731 * p * t);
    const double phl = 199.6766 * p + 0.1737919 * p * t;
    double psi = 316.5182 * p - 0.00000208 * p * t;
    const double G = 30.23756 * p + 0.0830925701 * p * t + gam;
    const double G1 = 31.97853 * p + 0.0334597339 * p * t;
    const double PI = 13.469942 * p;

    const double s1 = 0.47259 * S(2 * (l1 - l2)) - 0.03478 * S(pi3 - pi4) + 0.01081 * S(l2 - 2 * l3 + pi3) +
                      0.00738 * S(phl) + 0.00713 * S(l2 - 2 * l3 + pi2) - 0.00674 * S(pi1 + pi3 - 2 * PI - 2 * G) +
                      0.00666 * S(l2 - 2 * l3 + pi4) + 0.00445 * S(l1 - pi3) - 0.00354 * S(l1 - l2) -
                      0.00317 * S(2 * psi - 2 * PI) + 0.00265 * S(l1 - pi4) - 0.00186 * S(G) + 0.00162 * S(pi2 - pi3) +
                      0.00158 * S(4 * (l1 - l2)) - 0.00155 * S(l1 - l3) - 0.00138 * S(psi + w3 - 2 * PI - 2 * G) -
                      0.00115 * S(2 * (l1 - 2 * l2 + w2)) + 0.00089 * S(pi2 - pi4) +
                      0.00085 * S(l1 + pi3 - 2 * PI - 2 * G) + 0.00083 * S(w2 - w3) + 0.00053 * S(psi - w2);
    const double s2 =
        1.06476 * S(2 * (l2 - l3)) + 0.04256 * S(l1 - 2 * l2 + pi3) + 0.03581 * S(l2 - pi3) +
        0.02395 * S(l1 - 2 * l2 + pi4) + 0.01984 * S(l2 - pi4) - 0.01778 * S(phl) + 0.01654 * S(l2 - pi2) +
        0.01334 * S(l2 - 2 * l3 + pi2) + 0.01294 * S(pi3 - pi4) - 0.01142 * S(l2 - l3) - 0.01057 * S(G) -
        0.00775 * S(2 * (psi - PI)) + 0.00524 * S(2 * (l1 - l2)) - 0.0046 * S(l1 - l3) +
        0.00316 * S(psi - 2 * G + w3 - 2 * PI) - 0.00203 * S(pi1 + pi3 - 2 * PI - 2 * G) + 0.00146 * S(psi - w3) -
        0.00145 * S(2 * G) + 0.00125 * S(psi - w4) - 0.00115 * S(l1 - 2 * l3 + pi3) - 0.00094 * S(2 * (l2 - w2)) +
        0.00086 * S(2 * (l1 - 2 * l2 + w2)) - 0.00086 * S(5 * G1 - 2 * G + 52.225 * p) - 0.00078 * S(l2 - l4) -
        0.00064 * S(3 * l3 - 7 * l4 + 4 * pi4) + 0.00064 * S(pi1 - pi4) - 0.00063 * S(l1 - 2 * l3 + pi4) +
        0.00058 * S(w3 - w4) + 0.00056 * S(2 * (psi - PI - G)) + 0.00056 * S(2 * (l2 - l4)) +
        0.00055 * S(2 * (l1 - l3)) + 0.00052 * S(3 * l3 - 7 * l4 + pi3 + 3 * pi4) - 0.00043 * S(l1 - pi3) +
        0.00041 * S(5 * (l2 - l3)) + 0.00041 * S(pi4 - PI) + 0.00032 * S(w2 - w3) + 0.00032 * S(2 * (l3 - G - PI));
    const double s3 =
        0.1649 * S(l3 - pi3) + 0.09081 * S(l3 - pi4) - 0.06907 * S(l2 - l3) + 0.03784 * S(pi3 - pi4) +
        0.01846 * S(2 * (l3 - l4)) - 0.0134 * S(G) - 0.01014 * S(2 * (psi - PI)) + 0.00704 * S(l2 - 2 * l3 + pi3) -
        0.0062 * S(l2 - 2 * l3 + pi2) - 0.00541 * S(l3 - l4) + 0.00381 * S(l2 - 2 * l3 + pi4) +
        0.00235 * S(psi - w3) + 0.00198 * S(psi - w4) + 0.00176 * S(phl) + 0.0013 * S(3 * (l3 - l4)) +
        0.00125 * S(l1 - l3) - 0.00119 * S(5 * G1 - 2 * G + 52.225 * p) + 0.00109 * S(l1 - l2) -
        0.001 * S(3 * l3 - 7 * l4 + 4 * pi4) + 0.00091 * S(w3 - w4) + 0.0008 * S(3 * l3 - 7 * l4 + pi3 + 3 * pi4) -
        0.00075 * S(2 * l2 - 3 * l3 + pi3) + 0.00072 * S(pi1 + pi3 - 2 * PI - 2 * G) + 0.00069 * S(pi4 - PI) -
        0.00058 * S(2 * l3 - 3 * l4 + pi4) - 0.00057 * S(l3 - 2 * l4 + pi4) + 0.00056 * S(l3 + pi3 - 2 * PI - 2 * G) -
        0.00052 * S(l2 - 2 * l3 + pi1) - 0.0005 * S(pi2 - pi3) + 0.00048 * S(l3 - 2 * l4 + pi3) -
        0.00045 * S(2 * l2 - 3 * l3 + pi4) - 0.00041 * S(pi2 - pi4) - 0.00038 * S(2 * G) -
        0.00037 * S(pi3 - pi4 + w3 - w4) - 0.00032 * S(3 * l3 - 7 * l4 + 2 * pi3 + 2 * pi4) +
        0.0003 * S(4 * (l3 - l4)) + 0.00029 * S(l3 + pi4 - 2 * PI - 2 * G) - 0.00028 * S(w3 + psi - 2 * PI - 2 * G) +
        0.00026 * S(l3 - PI - G) + 0.00024 * S(l2 - 3 * l3 + 2 * l4) + 0.00021 * S(2 * (l3 - PI - G)) -
        0.00021 * S(l3 - pi2) + 0.00017 * S(2 * (l3 - pi3));
    const double s4 =
        0.84287 * S(l4 - pi4) + 0.03431 * S(pi4 - pi3) - 0.03305 * S(2 * (psi - PI)) - 0.03211 * S(G) -
        0.01862 * S(l4 - pi3) + 0.01186 * S(psi - w4) + 0.00623 * S(l4 + pi4 - 2 * G - 2 * PI) +
        0.00387 * S(2 * (l4 - pi4)) - 0.00284 * S(5 * G1 - 2 * G + 52.225 * p) - 0.00234 * S(2 * (psi - pi4)) -
        0.00223 * S(l3 - l4) - 0.00208 * S(l4 - PI) + 0.00178 * S(psi + w4 - 2 * pi4) + 0.00134 * S(pi4 - PI) +
        0.00125 * S(2 * (l4 - G - PI)) - 0.00117 * S(2 * G) - 0.00112 * S(2 * (l3 - l4)) +
        0.00107 * S(3 * l3 - 7 * l4 + 4 * pi4) + 0.00102 * S(l4 - G - PI) + 0.00096 * S(2 * l4 - psi - w4) +
        0.00087 * S(2 * (psi - w4)) - 0.00085 * S(3 * l3 - 7 * l4 + pi3 + 3 * pi4) + 0.00085 * S(l3 - 2 * l4 + pi4) -
        0.00081 * S(2 * (l4 - psi)) + 0.00071 * S(l4 + pi4 - 2 * PI - 3 * G) + 0.00061 * S(l1 - l4) -
        0.00056 * S(psi - w3) - 0.00054 * S(l3 - 2 * l4 + pi3) + 0.00051 * S(l2 - l4) +
        0.00042 * S(2 * (psi - G - PI)) + 0.00039 * S(2 * (pi4 - w4)) + 0.00036 * S(psi + PI - pi4 - w4) +
        0.00035 * S(2 * G1 - G + 188.37 * p) - 0.00035 * S(l4 - pi4 + 2 * PI - 2 * psi) -
        0.00032 * S(l4 + pi4 - 2 * PI - G) + 0.0003 * S(2 * G1 - 2 * G + 149.15 * p) +
        0.00029 * S(3 * l3 - 7 * l4 + 2 * pi3 + 2 * pi4) + 0.00028 * S(l4 - pi4 + 2 * psi - 2 * PI) -
        0.00028 * S(2 * (l4 - w4)) - 0.00027 * S(pi3 - pi4 + w3 - w4) - 0.00026 * S(5 * G1 - 3 * G + 188.37 * p) +
        0.00025 * S(w4 - w3) - 0.00025 * S(l2 - 3 * l3 + 2 * l4) - 0.00023 * S(3 * (l3 - l4)) +
        0.00021 * S(2 * l4 - 2 * PI - 3 * G) - 0.00021 * S(2 * l3 - 3 * l4 + pi4) + 0.00019 * S(l4 - pi4 - G) -
        0.00019 * S(2 * l4 - pi3 - pi4) - 0.00018 * S(l4 - pi4 + G) - 0.00016 * S(l4 + pi3 - 2 * PI - 2 * G);
    const double S1 = s1 * p, S2 = s2 * p, S3 = s3 * p, S4 = s4 * p;
    double L[4] = {l1 + S1, l2 + S2, l3 + S3, l4 + S4};

    const double B[4] = {
        std::atan(0.0006393 * S(L[0] - w1) + 0.0001825 * S(L[0] - w2) + 0.0000329 * S(L[0] - w3) -
                  0.0000311 * S(L[0] - psi) + 0.0000093 * S(L[0] - w4) +
                  0.0000075 * S(3 * L[0] - 4 * l2 - 1.9927 * S1 + w2) + 0.0000046 * S(L[0] + psi - 2 * PI - 2 * G)),
        std::atan(0.0081004 * S(L[1] - w2) + 0.0004512 * S(L[1] - w3) - 0.0003284 * S(L[1] - psi) +
                  0.0001160 * S(L[1] - w4) + 0.0000272 * S(l1 - 2 * l3 + 1.0146 * S2 + w2) -
                  0.0000144 * S(L[1] - w1) + 0.0000143 * S(L[1] + psi - 2 * PI - 2 * G) +
                  0.0000035 * S(L[1] - psi + G) - 0.0000028 * S(l1 - 2 * l3 + 1.0146 * S2 + w3)),
        std::atan(0.0032402 * S(L[2] - w3) - 0.0016911 * S(L[2] - psi) + 0.0006847 * S(L[2] - w4) -
                  0.0002797 * S(L[2] - w2) + 0.0000321 * S(L[2] + psi - 2 * PI - 2 * G) +
                  0.0000051 * S(L[2] - psi + G) - 0.0000045 * S(L[2] - psi - G) - 0.0000045 * S(L[2] + psi - 2 * PI) +
                  0.0000037 * S(L[2] + psi - 2 * PI - 3 * G) + 0.000003 * S(2 * l2 - 3 * L[2] + 4.03 * S3 + w2) -
                  0.0000021 * S(2 * l2 - 3 * L[2] + 4.03 * S3 + w3)),
        std::atan(-0.0076579 * S(L[3] - psi) + 0.0044134 * S(L[3] - w4) - 0.0005112 * S(L[3] - w3) +
                  0.0000773 * S(L[3] + psi - 2 * PI - 2 * G) + 0.0000104 * S(L[3] - psi + G) -
                  0.0000102 * S(L[3] - psi - G) + 0.0000088 * S(L[3] + psi - 2 * PI - 3 * G) -
                  0.0000038 * S(L[3] + psi - 2 * PI - G)),
    };
    const double R[4] = {
        5.90569 * (1 - 0.0041339 * C(2 * (l1 - l2)) - 0.0000387 * C(l1 - pi3) - 0.0000214 * C(l1 - pi4) +
                   0.000017 * C(l1 - l2) - 0.0000131 * C(4 * (l1 - l2)) + 0.0000106 * C(l1 - l3) -
                   0.0000066 * C(l1 + pi3 - 2 * PI - 2 * G)),
        9.39657 * (1 + 0.0093848 * C(l1 - l2) - 0.0003116 * C(l2 - pi3) - 0.0001744 * C(l2 - pi4) -
                   0.0001442 * C(l2 - pi2) + 0.0000553 * C(l2 - l3) + 0.0000523 * C(l1 - l3) -
                   0.000029 * C(2 * (l1 - l2)) + 0.0000164 * C(2 * (l2 - w2)) + 0.0000107 * C(l1 - 2 * l3 + pi3) -
                   0.0000102 * C(l2 - pi1) - 0.0000091 * C(2 * (l1 - l3))),
        14.98832 * (1 - 0.0014388 * C(l3 - pi3) - 0.0007917 * C(l3 - pi4) + 0.0006342 * C(l2 - l3) -
                    0.0001761 * C(2 * (l3 - l4)) + 0.0000294 * C(l3 - l4) - 0.0000156 * C(3 * (l3 - l4)) +
                    0.0000156 * C(l1 - l3) - 0.0000153 * C(l1 - l2) + 0.000007 * C(2 * l2 - 3 * l3 + pi3) -
                    0.0000051 * C(l3 + pi3 - 2 * PI - 2 * G)),
        26.36273 * (1 - 0.0073546 * C(l4 - pi4) + 0.0001621 * C(l4 - pi3) + 0.0000974 * C(l3 - l4) -
                    0.0000543 * C(l4 + pi4 - 2 * PI - 2 * G) - 0.0000271 * C(2 * (l4 - pi4)) +
                    0.0000182 * C(l4 - PI) + 0.0000177 * C(2 * (l3 - l4)) - 0.0000167 * C(2 * l4 - psi - w4) +
                    0.0000167 * C(psi - w4) - 0.0000155 * C(2 * (l4 - PI - G)) + 0.0000142 * C(2 * (l4 - psi)) +
                    0.0000105 * C(l1 - l4) + 0.0000092 * C(l2 - l4) - 0.0000089 * C(l4 - PI - G) -
                    0.0000062 * C(l4 + pi4 - 2 * PI - 3 * G) + 0.0000048 * C(2 * (l4 - w4))),
    };

    // Precession from the theory's B1950 equinox to the equinox of date.
    const double T0 = (jd - 2433282.423) / 36525.0;
    const double P = (1.3966626 * p + 0.0003088 * p * T0) * T0;
    for (double& l : L) l += P;
    psi += P;
    const double T = (jd - 2415020.0) / 36525.0;
    const double I = 3.120262 * p + 0.0006 * p * T;
    // Jupiter's orbit, mean ecliptic and equinox of date.
    const double Tj = (jd - 2451545.0) / 36525.0;
    const double node = (100.464407 + Tj * (1.0209774 + Tj * (0.00040315 + Tj * 0.000000404))) * p;
    const double incl = (1.303267 + Tj * (-0.0054965 + Tj * (0.00000466 - Tj * 0.000000002))) * p;

    double m[3][3];
    EclipticOfDateToIcrs(jd, m);
    const double sI = S(I), cI = C(I);
    const double sPhi = S(psi - node), cPhi = C(psi - node);
    const double si = S(incl), ci = C(incl);
    const double sO = S(node), cO = C(node);
    for (int k = 0; k < 4; ++k) {
        const double X = R[k] * C(L[k] - psi) * C(B[k]);
        const double Y = R[k] * S(L[k] - psi) * C(B[k]);
        const double Z = R[k] * S(B[k]);
        double a = X;
        double b = Y * cI - Z * sI;
        double c = Y * sI + Z * cI;
        double a2 = a * cPhi - b * sPhi;
        double b2 = a * sPhi + b * cPhi;
        double b3 = b2 * ci - c * si;
        double c3 = b2 * si + c * ci;
        double a4 = a2 * cO - b3 * sO;
        double b4 = a2 * sO + b3 * cO;
        double ecl[3] = {a4 * kJupiterRadiusKm, b4 * kJupiterRadiusKm, c3 * kJupiterRadiusKm};
        Rotate(m, ecl, out[k]);
    }
}

}  // namespace moon
