// Internal interface of the moon theories: positions in km relative to the
// planet's centre, equatorial J2000 (ICRS) frame, time as Julian day (TT).
#pragma once

#include "ephemeris/k32_internal.h"

namespace moon {

using k32::kPi;
constexpr double kDeg = kPi / 180.0;
using k32::kAuKm;

// Io, Europa, Ganymede, Callisto (Lieske's E5 theory in Meeus' form).
void GalileanPositions(double jd, double out[4][3]);
// Mimas .. Iapetus (Dourneau's and Harper & Taylor's theories in Meeus' form).
void SaturnPositions(double jd, double out[8][3]);
// Ariel, Umbriel, Titania, Oberon, Miranda (GUST86, Laskar & Jacobson).
void UranusPositions(double jd, double out[5][3]);
// Precessing or fixed mean elements of the other moons, by library code;
// false for a code without an element set. km and km/day.
bool ElementsState(int code, double jd, double pos[3], double vel[3]);

// Frame rotations into the ICRS: v_icrs = m * v.
void EclipticOfDateToIcrs(double jd, double m[3][3]);
void B1950EquatorToIcrs(double m[3][3]);
void B1950EclipticToIcrs(double m[3][3]);
void Rotate(const double m[3][3], const double in[3], double out[3]);

}  // namespace moon
