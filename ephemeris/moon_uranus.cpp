// The five major moons of Uranus: GUST86 (Laskar & Jacobson, Astron.
// Astrophys. 188, 212, 1987). Elements in Uranus' equatorial frame of B1950.
#include "ephemeris/moon_theories.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace moon {

namespace {

inline double S(double x) { return std::sin(x); }
inline double C(double x) { return std::cos(x); }

// Position (km) from the theory's elements: mean motion N (rad/day), mean
// longitude L, K + iH = e exp(i varpi), Q + iP = sin(i/2) exp(i node).
void Rectangular(double N, double L, double K, double H, double Q, double P, double gm, double out[3])
{
    const double n = N / 86400.0;                        // rad/s
    const double A = std::cbrt(gm / (n * n));            // km
    const double phi = std::sqrt(std::max(0.0, 1 - K * K - H * H));
    const double psi = 1 / (1 + phi);
    const double rki = std::sqrt(std::max(0.0, 1 - Q * Q - P * P));
    // Kepler's equation in the eccentric longitude F: F - K sin F + H cos F = L.
    double F = L;
    for (int i = 0; i < 20; ++i) {
        const double f = F - K * S(F) + H * C(F) - L;
        const double fp = 1 - K * C(F) - H * S(F);
        const double dF = f / fp;
        F -= dF;
        if (std::fabs(dF) < 1e-15) break;
    }
    const double sf = S(F), cf = C(F);
    const double rlmf = -K * sf + H * cf;
    const double tx0 = A * (cf - psi * H * rlmf - K);
    const double tx1 = A * (sf + psi * K * rlmf - H);
    out[0] = (1 - 2 * P * P) * tx0 + 2 * P * Q * tx1;
    out[1] = 2 * P * Q * tx0 + (1 - 2 * Q * Q) * tx1;
    out[2] = -2 * P * rki * tx0 + 2 * Q * rki * tx1;
}

}  // namespace

void UranusPositions(double jd, double out[5][3])
{
    const double t = jd - 2444239.5;
    const double tc = t / 365.25;
    const double twoPi = 2 * kPi;
    const double N1 = std::fmod(4.445190550 * t - 0.238051, twoPi);
    const double N2 = std::fmod(2.492952519 * t + 3.098046, twoPi);
    const double N3 = std::fmod(1.516148111 * t + 2.285402, twoPi);
    const double N4 = std::fmod(0.721718509 * t + 0.856359, twoPi);
    const double N5 = std::fmod(0.466692120 * t - 0.915592, twoPi);
    const double E1 = 20.082 * kDeg * tc + 0.611392;
    const double E2 = 6.217 * kDeg * tc + 2.408974;
    const double E3 = 2.865 * kDeg * tc + 2.067774;
    const double E4 = 2.078 * kDeg * tc + 0.735131;
    const double E5 = 0.386 * kDeg * tc + 0.426767;
    const double I1 = -20.309 * kDeg * tc + 5.702313;
    const double I2 = -6.288 * kDeg * tc + 0.395757;
    const double I3 = -2.836 * kDeg * tc + 0.589326;
    const double I4 = -1.843 * kDeg * tc + 1.746237;
    const double I5 = -0.259 * kDeg * tc + 4.206896;
    const double GM[5] = {4.4, 86.1, 84.0, 230.0, 200.0};   // Miranda, Ariel, Umbriel, Titania, Oberon
    const double GMU = 5794554.5 - (GM[0] + GM[1] + GM[2] + GM[3] + GM[4]);

    // Sum a*cos(arg) and a*sin(arg) over a list of terms for K + iH or Q + iP.
    auto kh = [](std::initializer_list<std::pair<double, double>> terms, double& k, double& h) {
        k = h = 0;
        for (const auto& [a, arg] : terms) {
            k += a * C(arg);
            h += a * S(arg);
        }
        k *= 1e-6;
        h *= 1e-6;
    };
    double pos[5][3];
    double N, L, K, H, Q, P;

    // Miranda
    N = (4443522.67 - 34.92 * C(N1 - 3 * N2 + 2 * N3) + 8.47 * C(2 * N1 - 6 * N2 + 4 * N3) +
         1.31 * C(3 * N1 - 9 * N2 + 6 * N3) - 52.28 * C(N1 - N2) - 136.65 * C(2 * N1 - 2 * N2)) * 1e-6;
    L = (-238051.58 + 4445190.55 * t + 25472.17 * S(N1 - 3 * N2 + 2 * N3) - 3088.31 * S(2 * N1 - 6 * N2 + 4 * N3) -
         318.10 * S(3 * N1 - 9 * N2 + 6 * N3) - 37.49 * S(4 * N1 - 12 * N2 + 8 * N3) - 57.85 * S(N1 - N2) -
         62.32 * S(2 * N1 - 2 * N2) - 27.95 * S(3 * N1 - 3 * N2)) * 1e-6;
    kh({{1312.38, E1}, {71.81, E2}, {69.77, E3}, {6.75, E4}, {6.27, E5}, {-123.31, -N1 + 2 * N2},
        {39.52, -2 * N1 + 3 * N2}, {194.10, N1}}, K, H);
    kh({{37871.71, I1}, {27.01, I2}, {30.76, I3}, {12.18, I4}, {5.37, I5}}, Q, P);
    Rectangular(N, L, K, H, Q, P, GMU + GM[0], pos[4]);

    // Ariel
    N = (2492542.57 + 2.55 * C(N1 - 3 * N2 + 2 * N3) - 42.16 * C(N2 - N3) - 102.56 * C(2 * N2 - 2 * N3)) * 1e-6;
    L = (3098046.41 + 2492952.52 * t - 1860.50 * S(N1 - 3 * N2 + 2 * N3) + 219.99 * S(2 * N1 - 6 * N2 + 4 * N3) +
         23.10 * S(3 * N1 - 9 * N2 + 6 * N3) + 4.30 * S(4 * N1 - 12 * N2 + 8 * N3) - 90.11 * S(N2 - N3) -
         91.07 * S(2 * (N2 - N3)) - 42.75 * S(3 * (N2 - N3)) - 16.49 * S(2 * (N2 - N4))) * 1e-6;
    kh({{-3.35, E1}, {1187.63, E2}, {861.59, E3}, {71.50, E4}, {55.59, E5}, {-84.60, -N2 + 2 * N3},
        {91.81, -2 * N2 + 3 * N3}, {20.03, -N2 + 2 * N4}, {89.77, N2}}, K, H);
    kh({{-121.75, I1}, {358.25, I2}, {290.08, I3}, {97.78, I4}, {33.97, I5}}, Q, P);
    Rectangular(N, L, K, H, Q, P, GMU + GM[1], pos[0]);

    // Umbriel
    N = (1515954.90 + 9.74 * C(N3 - 2 * N4 + E3) - 106.00 * C(N2 - N3) + 54.16 * C(2 * (N2 - N3)) -
         23.59 * C(N3 - N4) - 70.70 * C(2 * (N3 - N4)) - 36.28 * C(3 * (N3 - N4))) * 1e-6;
    L = (2285401.69 + 1516148.11 * t + 660.57 * S(N1 - 3 * N2 + 2 * N3) - 76.51 * S(2 * N1 - 6 * N2 + 4 * N3) -
         8.96 * S(3 * N1 - 9 * N2 + 6 * N3) - 2.53 * S(4 * N1 - 12 * N2 + 8 * N3) - 52.91 * S(N3 - 4 * N4 + 3 * N5) -
         7.34 * S(N3 - 2 * N4 + E5) - 1.83 * S(N3 - 2 * N4 + E4) + 147.91 * S(N3 - 2 * N4 + E3) -
         7.77 * S(N3 - 2 * N4 + E2) + 97.76 * S(N2 - N3) + 73.13 * S(2 * (N2 - N3)) + 34.71 * S(3 * (N2 - N3)) +
         18.89 * S(4 * (N2 - N3)) - 67.89 * S(N3 - N4) - 82.86 * S(2 * (N3 - N4)) - 33.81 * S(3 * (N3 - N4)) -
         15.79 * S(4 * (N3 - N4)) - 10.21 * S(N3 - N5) - 17.08 * S(2 * (N3 - N5))) * 1e-6;
    kh({{-0.21, E1}, {-227.95, E2}, {3904.69, E3}, {309.17, E4}, {221.92, E5}, {29.34, N2}, {26.20, N3},
        {51.19, -N2 + 2 * N3}, {-103.86, -2 * N2 + 3 * N3}, {-27.16, -3 * N2 + 4 * N3}, {-16.22, N4},
        {549.23, -N3 + 2 * N4}, {34.70, -2 * N3 + 3 * N4}, {12.81, -3 * N3 + 4 * N4}, {21.81, -N3 + 2 * N5},
        {46.25, N3}}, K, H);
    kh({{-10.86, I1}, {-81.51, I2}, {1113.36, I3}, {350.14, I4}, {106.50, I5}}, Q, P);
    Rectangular(N, L, K, H, Q, P, GMU + GM[2], pos[1]);

    // Titania
    N = (721663.16 - 2.64 * C(N3 - 2 * N4 + E3) - 2.16 * C(2 * N4 - 3 * N5 + E5) + 6.45 * C(2 * N4 - 3 * N5 + E4) -
         1.11 * C(2 * N4 - 3 * N5 + E3) - 62.23 * C(N2 - N4) - 56.13 * C(N3 - N4) - 39.94 * C(N4 - N5) -
         91.85 * C(2 * (N4 - N5)) - 58.31 * C(3 * (N4 - N5)) - 38.60 * C(4 * (N4 - N5)) - 26.18 * C(5 * (N4 - N5)) -
         18.06 * C(6 * (N4 - N5))) * 1e-6;
    L = (856358.79 + 721718.51 * t + 20.61 * S(N3 - 4 * N4 + 3 * N5) - 2.07 * S(N3 - 2 * N4 + E5) -
         2.88 * S(N3 - 2 * N4 + E4) - 40.79 * S(N3 - 2 * N4 + E3) + 2.11 * S(N3 - 2 * N4 + E2) -
         51.83 * S(2 * N4 - 3 * N5 + E5) + 159.87 * S(2 * N4 - 3 * N5 + E4) - 35.05 * S(2 * N4 - 3 * N5 + E3) -
         1.56 * S(3 * N4 - 4 * N5 + E5) + 40.54 * S(N2 - N4) + 46.17 * S(N3 - N4) - 317.76 * S(N4 - N5) -
         305.59 * S(2 * (N4 - N5)) - 148.36 * S(3 * (N4 - N5)) - 82.92 * S(4 * (N4 - N5)) -
         49.98 * S(5 * (N4 - N5)) - 31.56 * S(6 * (N4 - N5)) - 20.56 * S(7 * (N4 - N5)) -
         13.69 * S(8 * (N4 - N5))) * 1e-6;
    kh({{-0.02, E1}, {-1.29, E2}, {-324.51, E3}, {932.81, E4}, {1120.89, E5}, {33.86, N2}, {17.46, N4},
        {16.58, -N2 + 2 * N4}, {28.89, N3}, {-35.86, -N3 + 2 * N4}, {-17.86, N4}, {-32.10, N5},
        {-177.83, -N4 + 2 * N5}, {793.43, -2 * N4 + 3 * N5}, {99.48, -3 * N4 + 4 * N5}, {44.83, -4 * N4 + 5 * N5},
        {25.13, -5 * N4 + 6 * N5}, {15.43, -6 * N4 + 7 * N5}}, K, H);
    kh({{-1.43, I1}, {-1.06, I2}, {-140.13, I3}, {685.72, I4}, {378.32, I5}}, Q, P);
    Rectangular(N, L, K, H, Q, P, GMU + GM[3], pos[2]);

    // Oberon
    N = (466580.54 + 2.08 * C(2 * N4 - 3 * N5 + E5) - 6.22 * C(2 * N4 - 3 * N5 + E4) + 1.07 * C(2 * N4 - 3 * N5 + E3) -
         43.10 * C(N2 - N5) - 38.94 * C(N3 - N5) - 80.11 * C(N4 - N5) + 59.06 * C(2 * (N4 - N5)) +
         37.49 * C(3 * (N4 - N5)) + 24.82 * C(4 * (N4 - N5)) + 16.84 * C(5 * (N4 - N5))) * 1e-6;
    L = (-915591.80 + 466692.12 * t - 7.82 * S(N3 - 4 * N4 + 3 * N5) + 51.29 * S(2 * N4 - 3 * N5 + E5) -
         158.24 * S(2 * N4 - 3 * N5 + E4) + 34.51 * S(2 * N4 - 3 * N5 + E3) + 47.51 * S(N2 - N5) +
         38.96 * S(N3 - N5) + 359.73 * S(N4 - N5) + 282.78 * S(2 * (N4 - N5)) + 138.60 * S(3 * (N4 - N5)) +
         78.03 * S(4 * (N4 - N5)) + 47.29 * S(5 * (N4 - N5)) + 30.00 * S(6 * (N4 - N5)) +
         19.62 * S(7 * (N4 - N5)) + 13.11 * S(8 * (N4 - N5))) * 1e-6;
    kh({{0.0, E1}, {-0.35, E2}, {74.53, E3}, {-758.68, E4}, {1397.34, E5}, {39.00, N2}, {17.66, -N2 + 2 * N5},
        {32.42, N3}, {79.75, N4}, {75.66, N5}, {134.04, -N4 + 2 * N5}, {-987.26, -2 * N4 + 3 * N5},
        {-126.09, -3 * N4 + 4 * N5}, {-57.42, -4 * N4 + 5 * N5}, {-32.41, -5 * N4 + 6 * N5},
        {-19.99, -6 * N4 + 7 * N5}, {-12.94, -7 * N4 + 8 * N5}}, K, H);
    kh({{-0.44, I1}, {-0.31, I2}, {36.89, I3}, {-596.33, I4}, {451.69, I5}}, Q, P);
    Rectangular(N, L, K, H, Q, P, GMU + GM[4], pos[3]);

    // Uranus' equator (B1950) to the B1950 equator, then to the ICRS.
    const double a0 = 76.6067 * kDeg, d0 = 15.0322 * kDeg;
    const double sa = S(a0), ca = C(a0), sd = S(d0), cd = C(d0);
    double m[3][3];
    B1950EquatorToIcrs(m);
    for (int k = 0; k < 5; ++k) {
        const double x = pos[k][0], y = pos[k][1], z = pos[k][2];
        double eq[3] = {sa * x + ca * sd * y + ca * cd * z, -ca * x + sa * sd * y + sa * cd * z, -cd * y + sd * z};
        Rotate(m, eq, out[k]);
    }
}

}  // namespace moon
