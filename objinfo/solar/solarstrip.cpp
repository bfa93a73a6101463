#include "objinfo/solar/solarstrip.h"
#include "framework/codes.h"
#include "framework/constants.h"
#include "ephemeris/kosmil32.h"
#include "framework/calendar.h"
#include "framework/objectnames.h"
#include "framework/vecmath.h"
#include "res/resids.h"
#include "sky/planets.h"
#include "platform/afx.h"
#include <cmath>
#include <cstdio>

namespace {

constexpr double kLightDaysPerAu = 0.005775518329750644;

std::string Magnitude(double m)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", float(m));
    return text;
}

void ToDate(const SolarStripInput& in, const double v[3], double out[3]) { J2000ToDate(in.jd, in.fraction, v, out); }

void AddPlace(StripFields& f, const double e[3], const SolarStripInput& in, ApparentPlace* place)
{
    AddApparentPlace(f, e, in.constellation, place);
}

// Where the observer sees a body whose light left it at d (from the observer, J2000):
// turned by the aberration of the observer's motion, as the sky draws it. The body
// carrying the observer shares its motion and is left as it is.
void Aberrated(const SolarStripInput& in, int body, double d[3])
{
    if (body != in.ownerBody)
        AberrateForObserver(d, in.observer + 3);
}

// The angle a sphere of the radius fills seen from the distance (both in AU): the cone
// of the lines that touch it, 2 asin(R/d); half the sky, 180 degrees, from its surface or
// from inside it.
double VisualDiameter(double radius, double distance)
{
    if (!(distance > radius))
        return kPi;
    return 2 * std::asin(radius / distance);
}

}  // namespace

void AddApparentPlace(StripFields& f, const double e[3], const std::function<std::string(double, double)>& constellation,
                      ApparentPlace* place)
{
    double ra = 0, dec = 0;
    AnglesFromVector(e[0], e[1], e[2], ra, dec);
    f.push_back({1019, FormatRightAscension(ra)});
    f.push_back({1020, FormatDeclination(dec)});
    f.push_back({2075, constellation ? constellation(ra, dec) : std::string()});
    if (place)
        *place = {ra, dec};
}

void J2000ToDate(int32_t jd, double fraction, const double v[3], double out[3])
{
    double R[9];
    reduction_matrix(0, 3, 2451545, 0.0, jd, fraction, nullptr, nullptr, R, nullptr, nullptr, nullptr, nullptr);
    mprod(R, v, out, 3, 3, 1);
}

StripFields PlanetStripFields(int n, const SolarStripInput& in, ApparentPlace* place)
{
    StripFields f;
    const double* o = in.observer;
    double r[3], v[3], d[3];
    PlanetEphemeris(in.jd, in.fraction, n + 1, 2, r, v);
    for (int k = 0; k < 3; ++k)
        d[k] = r[k] - o[k];
    const double distance = vmod(d), sunDistance = vmod(r);
    f.push_back({IDC_SOLAR_OBSERVER_DISTANCE, FormatDistance(distance)});
    f.push_back({IDC_SOLAR_SUN_DISTANCE, FormatDistance(sunDistance)});
    f.push_back({IDC_SOLAR_DIAMETER, FormatDiameter(VisualDiameter(GetPlanetRadius(n) / kAuKm, distance))});
    // The library's magnitude law wants its own frame (J2000 equator): Saturn's rings
    // are placed in it.
    f.push_back({IDC_SOLAR_MAG, Magnitude(star_magnitude(n + 1, d, distance, r, sunDistance, nullptr, nullptr))});
    // The planet where it was when the light left it; the one carrying the observer
    // shares the observer's motion and is seen where it is now, with no aberration.
    const double lightTime = n == in.ownerBody ? 0.0 : distance * kLightDaysPerAu;
    PlanetEphemeris(in.jd, in.fraction - lightTime, n + 1, 2, r, v);
    for (int k = 0; k < 3; ++k)
        d[k] = r[k] - o[k];
    Aberrated(in, n, d);
    double e[3];
    ToDate(in, d, e);
    AddPlace(f, e, in, place);
    return f;
}

StripFields SunStripFields(const SolarStripInput& in, ApparentPlace* place)
{
    StripFields f;
    const double* o = in.observer;
    const double* w = in.observer + 3;
    const double observerDistance = vmod(o);
    f.push_back({IDC_SOLAR_OBSERVER_DISTANCE, FormatDistance(observerDistance)});
    double pos[3], vel[3];
    PlanetEphemeris(in.jd, in.fraction, 11, 2, pos, vel);
    f.push_back({IDC_SOLAR_SUN_DISTANCE, FormatDistance(vmod(pos))});
    f.push_back({IDC_SOLAR_DIAMETER, FormatDiameter(VisualDiameter(GetPlanetRadius(10) / kAuKm, observerDistance))});
    const double unused[3] = {0, 0, 0};
    f.push_back({IDC_SOLAR_MAG, Magnitude(star_magnitude(11, o, observerDistance, unused, 1.0, nullptr, nullptr))});
    double p[3], pv[3];
    ToDate(in, o, p);
    ToDate(in, w, pv);
    ApplyLightTime(p, pv);
    const double towardSun[3] = {-p[0], -p[1], -p[2]};
    AddPlace(f, towardSun, in, place);
    return f;
}

namespace {
// The moon's heliocentric position at a time (the Moon's is geocentric in the library).
void MoonHeliocentric(int moon, int32_t jd, double fraction, double out[3])
{
    double v[3];
    PlanetEphemeris(jd, fraction, moon + 1, 2, out, v);
    if (moon == 9) {
        double s[3], sv[3];
        PlanetEphemeris(jd, fraction, 11, 2, s, sv);
        for (int k = 0; k < 3; ++k)
            out[k] -= s[k];
    }
}
}  // namespace

StripFields MoonStripFields(int moon, int planet, const SolarStripInput& in, ApparentPlace* place)
{
    StripFields f;
    const double* o = in.observer;
    double P[3], M[3], v[3];
    if (planet == 2) {
        double s[3];
        PlanetEphemeris(in.jd, in.fraction, 11, 2, s, v);
        for (int k = 0; k < 3; ++k)
            P[k] = -s[k];
    } else {
        PlanetEphemeris(in.jd, in.fraction, planet + 1, 2, P, v);
    }
    MoonHeliocentric(moon, in.jd, in.fraction, M);
    double d[3], fromPlanet[3];
    for (int k = 0; k < 3; ++k) {
        d[k] = M[k] - o[k];
        fromPlanet[k] = M[k] - P[k];
    }
    const double distance = vmod(d);
    CString from;
    from.LoadString(IDS_DISTANCE_FROM);
    f.push_back({IDC_SOLAR_SUN_LABEL, std::string((LPCSTR)from) + " " + SolarBodyName(planet) + ":"});
    f.push_back({IDC_SOLAR_OBSERVER_DISTANCE, FormatDistance(distance)});
    f.push_back({IDC_SOLAR_SUN_DISTANCE, FormatDistance(vmod(fromPlanet))});
    f.push_back({IDC_SOLAR_DIAMETER, FormatDiameter(VisualDiameter(GetPlanetRadius(moon) / kAuKm, distance))});
    f.push_back({IDC_SOLAR_MAG, Magnitude(star_magnitude(moon + 1, d, distance, M, vmod(M), nullptr, nullptr))});
    MoonHeliocentric(moon, in.jd, in.fraction - (moon == in.ownerBody ? 0.0 : distance * kLightDaysPerAu), M);
    for (int k = 0; k < 3; ++k)
        d[k] = M[k] - o[k];
    Aberrated(in, moon, d);
    double e[3];
    ToDate(in, d, e);
    AddPlace(f, e, in, place);
    return f;
}

std::string SolarBodyName(int body)
{
    char name[64] = "";
    GetObjectName(OBJ_BODY, body, name, sizeof name);
    if (name[0])
        return name;
    // Without a document the layer's built-in names serve.
    static T_Planets builtIn;
    return builtIn.BodyName(body);
}
