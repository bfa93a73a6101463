// kosmil32: the ephemeris library. Times are a whole Julian day (int32) plus a
// day fraction (double) in ephemeris time; vectors are 3 doubles, matrices 9
// doubles by rows; AU, AU/day, radians; equatorial J2000 frame.
#pragma once
#include <cstdint>

// Position and velocity of a body. code = BodyIndex + 1: 1-9 heliocentric
// planets, 10 the Moon from the Earth, 11 the Sun from the Earth, 12-46 the
// moons (heliocentric position, velocity about the planet). Returns 1, or 0
// with zero vectors on failure.
int PlanetEphemeris(int32_t day, double fraction, int code, int mode, double pos[3], double vel[3]);

#include "ephemeris/kosmil32_integr.h"
