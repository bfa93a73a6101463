// Until the ephemeris library offers these services they are computed here
// from the standard long-term formulas.
#include "framework/geomephem.h"

#include <cmath>

namespace {
constexpr double kDeg = 0.017453292519943295;
constexpr double kArcsec = kDeg / 3600.0;
}  // namespace

double GeomEtMinusUt(int32_t day, double fraction)
{
    double u = ((day + fraction - 2451545.0) / 365.25 + 2000.0 - 1820.0) / 100.0;
    return -20.0 + 32.0 * u * u;
}

double GeomSiderealTime(int32_t day, double fraction)
{
    double d = (day - 2451545.0) + fraction;
    double deg = std::fmod(280.46061837 + 360.98564736629 * d, 360.0);
    if (deg < 0.0) deg += 360.0;
    return deg * kDeg;
}

Matrix3 GeomPrecession(int32_t epochDay, double epochFraction, int32_t day, double fraction)
{
    // IAU 1976 precession angles between two epochs.
    double T = ((epochDay - 2451545.0) + epochFraction) / 36525.0;
    double t = ((day - epochDay) + (fraction - epochFraction)) / 36525.0;
    double zeta = ((2306.2181 + 1.39656 * T - 0.000139 * T * T) * t + (0.30188 - 0.000344 * T) * t * t +
                   0.017998 * t * t * t) * kArcsec;
    double z = ((2306.2181 + 1.39656 * T - 0.000139 * T * T) * t + (1.09468 + 0.000066 * T) * t * t +
                0.018203 * t * t * t) * kArcsec;
    double theta = ((2004.3109 - 0.85330 * T - 0.000217 * T * T) * t - (0.42665 + 0.000217 * T) * t * t -
                    0.041833 * t * t * t) * kArcsec;
    // P = Rz(-z) Ry(theta) Rz(-zeta) in the frame-turning convention.
    return Matrix3Mul(Matrix3Mul(Matrix3RotationZ(-z), Matrix3RotationY(theta)), Matrix3RotationZ(-zeta));
}

int32_t GeomSatelliteIndex(int planet)
{
    switch (planet) {
    case 3: return (2 << 16) | 12;   // Phobos, Deimos
    case 4: return (16 << 16) | 14;  // Io ... Metis and the outer moons
    case 5: return (9 << 16) | 30;   // Mimas ... Phoebe
    case 6: return (5 << 16) | 39;   // Ariel ... Miranda
    case 7: return (2 << 16) | 44;   // Triton, Nereid
    case 8: return (1 << 16) | 46;   // Charon
    default: return 0;
    }
}

double GeomPlanetRadius(int body)
{
    static const double radius[11] = {2439.7, 6051.8, 6378.14, 3396.19, 71492.0, 60268.0,
                                      25559.0, 24764.0, 1188.3, 1737.4, 696000.0};
    if (body >= 0 && body < 11) return radius[body];
    return 100.0;
}
