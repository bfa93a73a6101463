#include "objinfo/small/smallinfo.h"
#include "ephemeris/kosmil32.h"
#include "objinfo/solar/pagetext.h"
#include "framework/constants.h"
#include "framework/calendar.h"
#include "objinfo/solar/solarpages.h"
#include "objinfo/solar/solarstrip.h"
#include "sky/comets.h"
#include "platform/afx.h"
#include "res/resids.h"
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Distances, then the apparent place with the light time, common to both strips.
void Place(StripFields& f, const SmallBodyState& s, double d[3], double& distance, double& sunDistance)
{
    double dv[3];
    for (int k = 0; k < 3; ++k) {
        d[k] = s.r[k] - s.observer[k];
        dv[k] = s.v[k] - s.observer[3 + k];
    }
    distance = vmod(d);
    sunDistance = vmod(s.r);
    f.push_back({2009, FormatDistance(distance)});
    f.push_back({2007, FormatDistance(sunDistance)});
    double p[3], pv[3];
    J2000ToDate(s.jd, s.fraction, d, p);
    J2000ToDate(s.jd, s.fraction, dv, pv);
    ApplyLightTime(p, pv);
    AddApparentPlace(f, p, s.constellation, nullptr);
}

}  // namespace

double HGMagnitude(double H, double G, double r, double d, double beta)
{
    const double t = std::tan(beta / 2);
    const double F1 = std::exp(-3.33 * SafePow(t, 0.63));
    const double F2 = std::exp(-1.87 * SafePow(t, 1.22));
    return H + 5 * std::log10(r * d) - 2.5 * std::log10((1 - G) * F1 + G * F2);
}

StripFields AsteroidStripFields(const AsteroidDescription& desc, const SmallBodyState& s)
{
    StripFields f;
    double d[3], distance = 0, sunDistance = 0;
    Place(f, s, d, distance, sunDistance);
    const double beta = float(VectorsAngle(0, d, s.r));
    f.push_back({2011, Fmt("%.2f", HGMagnitude(desc.H, desc.G, sunDistance, distance, beta))});
    if (desc.diameter > 0)
        f.push_back({2005, FormatDiameter(std::atan(desc.diameter / kAuKm / distance))});
    else
        Hide(f, {2004, 2005});
    return f;
}

StripFields CometStripFields(const CometDescription& desc, const SmallBodyState& s)
{
    StripFields f;
    double d[3], distance = 0, sunDistance = 0;
    Place(f, s, d, distance, sunDistance);
    f.push_back({2011, Fmt("%.2f", double(float(CometMagnitudeOf(CometBrightnessOfDescription(desc), distance,
                                                                  sunDistance))))});
    const size_t n = strnlen(desc.designation, sizeof desc.designation);
    if (n > 0)
        f.push_back({2013, std::string(desc.designation, n)});
    else
        Hide(f, {2012, 2013});
    return f;
}

void EclipticElementsOf(const SmallBodyState& s, double elements[7])
{
    // The rows of the J2000 equator-to-ecliptic rotation.
    double Q[9], rp[3], vp[3];
    double obliquity = 0;
    nutation(2451545, 0.0, nullptr, &obliquity, nullptr, nullptr);
    EquatorToEcliptical(obliquity, Q);
    mprod(Q, s.r, rp, 3, 3, 1);
    mprod(Q, s.v, vp, 3, 3, 1);
    VectorToElements(GetPlanetGravity(10), rp, vp, elements);
}

namespace {
// The elements come back from the single-precision description a hair off what was
// typed: an angle typed in whole minutes is taken to its nearest second before it is cut
// to the minute shown, so that 40 degrees does not read 39 deg 59'.
double NearestSecond(double angle)
{
    const double second = kPi / 648000;
    const double a = std::round(angle / second) * second;
    return a >= kTwoPi ? a - kTwoPi : a;
}

void AngleRows(StripFields& f, const double el[7])
{
    f.push_back({1995, Fmt("%.3f", el[1])});
    f.push_back({1996, FormatDegreesMinutes(NearestSecond(el[3]))});
    f.push_back({1997, FormatDegreesMinutes(NearestSecond(el[4]))});
    f.push_back({1998, FormatDegreesMinutes(NearestSecond(el[2]))});
    f.push_back({1999, Fmt("%.1f\xB0", el[6] * 180 / kPiRounded)});
}
}  // namespace

StripFields AsteroidMotionFields(const AsteroidDescription& desc, const SmallBodyState& s)
{
    StripFields f;
    double el[7] = {};
    EclipticElementsOf(s, el);
    f.push_back({1994, Fmt("%.3f %s", el[0], Res(IDS_UNIT_AU_DOTTED).c_str())});
    AngleRows(f, el);
    f.push_back({2002, Fmt("%.2f", double(desc.H))});
    if (desc.e < 1.0 && el[5] > 0)
        f.push_back({2000, Fmt("%.1f %s", 2 * kPiRounded / el[5] / 365, Res(IDS_YEARS).c_str())});
    else
        Hide(f, {1835, 2007, 2000});
    if (desc.group <= 11)
        f.push_back({2003, Res(IDS_ASTEROID_GROUP_FIRST + desc.group)});
    else
        Hide(f, {1867, 2065, 2003});
    return f;
}

StripFields CometMotionFields(const CometDescription& desc, const SmallBodyState& s)
{
    StripFields f;
    double el[7] = {};
    EclipticElementsOf(s, el);
    const double q = el[1] > 0.99999 ? el[0] : (1 - el[1]) * el[0];
    f.push_back({2006, Fmt("%.3f %s", q, Res(IDS_UNIT_AU_DOTTED).c_str())});
    AngleRows(f, el);
    f.push_back({2002, Fmt("%.2f", double(desc.H))});
    if (el[1] < 0.999 && el[5] > 0) {
        const double P = 2 * kPiRounded / el[5] / 365;
        f.push_back({2000, Fmt(P < 100 ? "%.1f %s" : "%.0f %s", P, Res(IDS_YEARS).c_str())});
    } else {
        Hide(f, {1835, 2007, 2000, 2104});
    }
    return f;
}

bool AsteroidHasPhysicalPage(const AsteroidDescription& desc) { return desc.diameter > 0 || desc.albedo >= 0; }

// Ceres's diameter as the asteroid catalogue gives it (km): the unit of the relative
// diameter, so that Ceres reads 1.00 against itself.
constexpr double kCeresDiameterKm = 939.4;

StripFields AsteroidPhysicalFields(const AsteroidDescription& desc, int mode)
{
    StripFields f;
    const bool absolute = mode == kAbsoluteValues;
    if (desc.diameter > 0) {
        f.push_back({2032, Fmt("%.1f", double(desc.diameter)), absolute});
        f.push_back({2046, std::string(), absolute});
        f.push_back({2027, Fmt("%.2f", desc.diameter / kCeresDiameterKm), !absolute});
        f.push_back({2028, std::string(), !absolute});
    } else {
        Hide(f, {1865, 2027, 2032, 2126, 2028, 2046});
    }
    if (desc.albedo >= 0)
        f.push_back({2041, Fmt("%.2f", double(desc.albedo))});
    else
        Hide(f, {2111, 2127, 2041, 2055});
    return f;
}
