// The gravity a moon's orbit about its planet is taken under.
#pragma once
#include "ephemeris/kosmil32.h"

// A moon's planetocentric orbit is the two-body orbit of both masses: a massive moon
// (Charon, the Moon) moves about its planet under the sum of the two GMs (au^3/day^2).
inline double MoonOrbitGravity(int planet, int moon)
{
    return GetPlanetGravity(planet) + GetPlanetGravity(moon);
}
