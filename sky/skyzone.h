// Sky zones: the star and deep-sky catalogues are cut into 242 zones of the J2000
// equator so that a frame visits only the zones the view can show. Zones 0..239
// are 24 right-ascension sectors of 15 degrees times 10 declination bands of 15
// degrees from -75 to +75 degrees (zone = 10 x sector + band); 240 is the south cap
// (below -75 degrees), 241 the north cap (above +75 degrees).
//
// Header-only, so that the catalogue builders share the rule with the program.
#pragma once
#include <cmath>
#include "framework/constants.h"
#include <cstdint>

constexpr int kSkyZoneCount = 242;
constexpr int kSouthCapZone = 240;
constexpr int kNorthCapZone = 241;

// The zone of a direction (right ascension and declination in radians). The right
// ascension is first reduced into 0 .. 2 pi. A declination of exactly +75 degrees
// belongs to the top band (9) of its sector, as -75 degrees belongs to band 0.
inline int SkyZoneOf(double rightAscension, double declination)
{
    double a = std::fmod(rightAscension, 2.0 * kPi);
    if (a < 0.0)
        a += 2.0 * kPi;
    if (!(a < 2.0 * kPi))  // rounding of a tiny negative value, or not a number
        a = 0.0;
    const double d = declination / kDegToRad;
    if (d > 75.0)
        return kNorthCapZone;
    if (d < -75.0)
        return kSouthCapZone;
    int sector = static_cast<int>(a / (15.0 * kDegToRad));
    if (sector > 23)
        sector = 23;
    int band = static_cast<int>((d + 75.0) / 15.0);
    if (band > 9)
        band = 9;  // exactly +75 degrees
    if (band < 0)
        band = 0;  // not a number
    return 10 * sector + band;
}

// Marks, in a table of kSkyZoneCount flags, the zones of the five probes of a search
// around a direction with a radius (radians): the point, and the point moved by the
// radius in right ascension and in declination either way.
inline void MarkSkyZonesAround(double rightAscension, double declination, double radius, int16_t* flags)
{
    flags[SkyZoneOf(rightAscension, declination)] = 1;
    flags[SkyZoneOf(rightAscension + radius, declination)] = 1;
    flags[SkyZoneOf(rightAscension - radius, declination)] = 1;
    flags[SkyZoneOf(rightAscension, declination + radius)] = 1;
    flags[SkyZoneOf(rightAscension, declination - radius)] = 1;
}
