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
    // Start one step of the series beyond M; Newton until the step is small enough that
    // the next one would be below single precision, then carry sine and cosine over the
    // last step to first order (its square is below that precision too).
    float sE = std::sin(M), cE = std::cos(M);
    float E = M + e * sE * (1.0f + e * cE);
    for (int k = 0; k < 12; ++k) {
        sE = std::sin(E);
        cE = std::cos(E);
        const float d = (M + e * sE - E) / (1.0f - e * cE);
        E += d;
        if (std::fabs(d) <= 3e-4f) {
            const float s0 = sE;
            sE += d * cE;
            cE -= d * s0;
            break;
        }
    }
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
