#include "objinfo/solar/orbitsampling.h"
#include "framework/constants.h"
#include <algorithm>
#include <cmath>

bool OrbitSpan(const OrbitalElements& el, bool nearParabolic, int32_t jd, double fraction, int32_t epochDay,
               double epochFraction, double& t0, double& h)
{
    t0 = fraction;
    h = 0;
    if (nearParabolic) {
        double S = 2 * std::fabs(double(epochDay) - double(jd));
        if (S < 36525)
            S = 36525;
        t0 = double(epochDay) - double(jd) + epochFraction;
        h = S / 2;
    } else if (std::isfinite(el.n) && el.n > 0) {
        h = kPiRounded / el.n;
    }
    return std::isfinite(t0) && std::isfinite(h) && h > 0;
}

int SampleOrbit(double gm, int32_t jd, const OrbitalElements& el, double t0, double h, std::vector<OrbitPoint>& out,
                double& maxDistance)
{
    maxDistance = 0;
    if (!(std::isfinite(t0) && std::isfinite(h) && h > 0) || !(gm > 0))
        return 0;
    const double minStep = 2 * h / kMaxOrbitPoints;
    int count = 0;
    auto add = [&](double t, double& step) {
        double p[3], w[3];
        kepler(2, gm, jd, t, el, p, w);
        out.push_back({p[0], p[1], p[2]});
        ++count;
        const double r = vmod(p);
        if (r > maxDistance)
            maxDistance = r;
        step = 0.1 * r * r * vmod(w) / gm;
        if (!(std::isfinite(step) && step > minStep))
            step = minStep;
    };
    double t = t0 - h, step = 0;
    while (t0 + h > t && count < kMaxOrbitPoints - 1) {
        add(t, step);
        t += step;
    }
    add(std::min(t, t0 + h), step);
    return count;
}
