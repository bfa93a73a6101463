// Positions of the planets' moons relative to their planet.
#pragma once
#include <cstdint>

// code 12-46 (BodyIndex + 1). Position and velocity of the moon relative to its
// planet, equatorial J2000, AU and AU/day. Returns 1, or 0 for an unknown code
// or a time that is not finite.
int MoonPlanetocentric(int code, int32_t day, double fraction, double pos[3], double vel[3]);

// Library code of the planet a moon (code 12-46) circles: 4 Mars, 5 Jupiter,
// 6 Saturn, 7 Uranus, 8 Neptune, 9 Pluto; 0 for any other code.
int MoonParentCode(int code);
