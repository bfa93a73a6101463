// Sampling an osculating orbit for the orbit diagrams: points along one period (or,
// for orbits that do not close, a span around the epoch), crowded where the body
// moves fast, never more than kMaxOrbitPoints.
#pragma once
#include "ephemeris/kosmil32.h"
#include <cstdint>
#include <vector>

struct OrbitPoint {
    double x = 0, y = 0, z = 0;
};

// The most points an orbit gets; the step grows to span/kMaxOrbitPoints where the
// step rule would need more.
constexpr int kMaxOrbitPoints = 2000;

// The time span to sample (days, relative to the whole day jd): centre t0, half
// width h. Closed orbits take one period around t0 = fraction; an orbit that does not
// close (nearParabolic) takes at least a century around the epoch: S = 2 |epochDay -
// jd| whole days, at least 36525, centred on (epochDay - jd) + epochFraction.
// false when there is nothing to sample (no finite positive span).
bool OrbitSpan(const OrbitalElements& el, bool nearParabolic, int32_t jd, double fraction, int32_t epochDay,
               double epochFraction, double& t0, double& h);

// Samples the orbit from t0 - h to t0 + h, appending the positions to out (AU);
// maxDistance gets the largest distance from the centre. The step after a point p
// with speed w is 0.1 |p|^2 |w| / gm days (about 0.1 radian of a circular orbit), at
// least 2h / kMaxOrbitPoints; the last point lies at the end of the span. Returns the
// number of points appended.
int SampleOrbit(double gm, int32_t jd, const OrbitalElements& el, double t0, double h, std::vector<OrbitPoint>& out,
                double& maxDistance);
