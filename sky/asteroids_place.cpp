#include "sky/asteroids_place.h"
#include "framework/constants.h"
#include "sky/smallbody_file.h"
#include <cmath>

bool PlaceEllipticRecord(int32_t day, double fraction, const SmallBodyElementRecord& r, double position[3],
                         double velocity[3])
{
    const float e = r.e;
    if (!(e >= 0.0f && e < 1.0f))
        return false;
    const double dt = double(day - r.epochDay) + (fraction - r.epochFraction);
    double Md = std::fmod(dt * (kTwoPi / kRecordMotionDays) * double(r.n) + double(r.m0), kTwoPi);
    if (Md < 0.0)
        Md += kTwoPi;
    const float M = float(Md);
    // Start one step of the series beyond M; Newton to single precision.
    float sE = std::sin(M), cE = std::cos(M);
    float E = M + e * sE * (1.0f + e * cE);
    for (int k = 0; k < 12; ++k) {
        sE = std::sin(E);
        cE = std::cos(E);
        const float d = (M + e * sE - E) / (1.0f - e * cE);
        E += d;
        if (std::fabs(d) <= 2e-7f)
            break;
    }
    sE = std::sin(E);
    cE = std::cos(E);
    const float a = r.size, b = std::sqrt(1.0f - e * e);
    const float x = a * (cE - e), y = a * b * sE;
    const float Ed = float(double(r.n) * (kTwoPi / kRecordMotionDays)) / (1.0f - e * cE);
    const float xd = -a * Ed * sE, yd = a * b * Ed * cE;
    for (int k = 0; k < 3; ++k) {
        position[k] = double(x * r.P[k] + y * r.Q[k]);
        velocity[k] = double(xd * r.P[k] + yd * r.Q[k]);
    }
    return true;
}
