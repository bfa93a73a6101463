#include "ephemeris/moons.h"

int MoonPlanetocentric(int, int32_t, double, double pos[3], double vel[3])
{
    for (int i = 0; i < 3; ++i) pos[i] = vel[i] = 0.0;
    return 0;
}

int MoonParentCode(int code)
{
    if (code == 12 || code == 13) return 4;
    if (code >= 14 && code <= 29) return 5;
    if (code >= 30 && code <= 38) return 6;
    if (code >= 39 && code <= 43) return 7;
    if (code == 44 || code == 45) return 8;
    if (code == 46) return 9;
    return 0;
}
