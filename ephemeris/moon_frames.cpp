// Frame rotations used by the moon theories.
#include "ephemeris/moon_theories.h"

#include <erfa.h>

#include <cmath>
#include <limits>

namespace moon {

namespace {
constexpr double kB1950 = 2433282.4235;   // Besselian epoch 1950.0, JD

void Transpose(const double in[3][3], double out[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = in[j][i];
}

struct Fixed {
    double eq1950[3][3];
    double ecl1950[3][3];
    Fixed()
    {
        double p[3][3];
        eraPmat76(2400000.5, kB1950 - 2400000.5, p);   // J2000 -> mean equator B1950
        Transpose(p, eq1950);
        // B1950 mean obliquity (IAU 1976): 23 26' 44.836"
        double eps = (23.0 + 26.0 / 60.0 + 44.836 / 3600.0) * kDeg;
        double c = std::cos(eps), s = std::sin(eps);
        double rx[3][3] = {{1, 0, 0}, {0, c, -s}, {0, s, c}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double sum = 0;
                for (int k = 0; k < 3; ++k) sum += eq1950[i][k] * rx[k][j];
                ecl1950[i][j] = sum;
            }
    }
};
const Fixed& fixed()
{
    static const Fixed f;
    return f;
}
}  // namespace

void EclipticOfDateToIcrs(double jd, double m[3][3])
{
    // The ecliptic moves by 1.4e-6 arcseconds in 0.01 day: a matrix is good
    // for the three close times a velocity needs.
    thread_local double cachedJd = std::numeric_limits<double>::quiet_NaN();
    thread_local double cached[3][3];
    if (!(std::fabs(jd - cachedJd) < 0.01)) {
        double rm[3][3];
        eraEcm06(2400000.5, jd - 2400000.5, rm);   // ICRS -> ecliptic of date
        Transpose(rm, cached);
        cachedJd = jd;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = cached[i][j];
}

void B1950EquatorToIcrs(double m[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = fixed().eq1950[i][j];
}

void B1950EclipticToIcrs(double m[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = fixed().ecl1950[i][j];
}

void Rotate(const double m[3][3], const double in[3], double out[3])
{
    double r[3];
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}

}  // namespace moon
