// The ephemeris-library services of the geometry, calendar and body-frame code.
#include "framework/geomephem.h"

#include "ephemeris/kosmil32.h"

double GeomEtMinusUt(int32_t day, double fraction) { return ET_UT(day, fraction); }

double GeomSiderealTime(int32_t day, double fraction) { return siderial_time(1, day, fraction); }

// The library writes nine doubles into a plain array, so the result goes through a local buffer
// that Matrix3FromArray converts. Day and fraction travel separately, which keeps precision a
// single sum would lose.
Matrix3 GeomPrecession(int32_t epochDay, double epochFraction, int32_t day, double fraction)
{
    double m[9];
    precession(epochDay, epochFraction, day, fraction, m, nullptr);
    return Matrix3FromArray(m);
}

int32_t GeomSatelliteIndex(int planet) { return GetSatelliteIndex(planet); }

double GeomPlanetRadius(int body) { return GetPlanetRadius(body); }
