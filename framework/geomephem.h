// The few ephemeris-library services the geometry, calendar and body-frame
// code needs, gathered in one place.
#pragma once
#include <cstdint>

#include "framework/vecmath.h"

// Ephemeris time minus universal time, seconds.
double GeomEtMinusUt(int32_t day, double fraction);
// Sidereal angle of the Earth, radians, at the given time.
double GeomSiderealTime(int32_t day, double fraction);
// Precession matrix from the epoch to the date.
Matrix3 GeomPrecession(int32_t epochDay, double epochFraction, int32_t day, double fraction);
// First satellite number (low word) and count (high word) of a planet 3-8.
int32_t GeomSatelliteIndex(int planet);
// Radius in km of a body (BodyIndex).
double GeomPlanetRadius(int body);
