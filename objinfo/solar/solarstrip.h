// What the planet and Sun strips show, computed from the time and the observer:
// control id -> text, without any window.
#pragma once
#include "objinfo/infotext.h"
#include <cstdint>
#include <functional>

// Strip controls of the planet (302) and Sun (363) templates beyond the common ones.
enum SolarStripControl : int {
    IDC_SOLAR_DIAMETER = 2005,
    IDC_SOLAR_SUN_LABEL = 2006,
    IDC_SOLAR_SUN_DISTANCE = 2007,      // planet: from the Sun; Sun: from the Earth
    IDC_SOLAR_OBSERVER_DISTANCE = 2009,
    IDC_SOLAR_MAG_LABEL = 2010,
    IDC_SOLAR_MAG = 2011,
};

struct SolarStripInput {
    int32_t jd = 0;
    double fraction = 0;
    double observer[6] = {};  // heliocentric position (AU) and velocity (AU/day), J2000 equator
    int32_t ownerBody = -1;   // the body (BodyIndex) that carries the observer, or -1
    // "(Cap)" for an apparent right ascension and declination (radians), "" outside.
    std::function<std::string(double ra, double dec)> constellation;
};

// The apparent place the strip shows (radians, true equator and equinox of the date).
struct ApparentPlace {
    double ra = 0, dec = 0;
};

// The rows 1019 (RA), 1020 (Dec) and 2075 (constellation) of a direction of the true
// equator of the date; place (may be null) gets its angles.
void AddApparentPlace(StripFields& f, const double towardBody[3],
                      const std::function<std::string(double, double)>& constellation, ApparentPlace* place);
// A J2000 equatorial vector into the true equator and equinox of the date.
void J2000ToDate(int32_t jd, double fraction, const double v[3], double out[3]);

// The strip of planet bodyIndex 0-8 (Mercury to Pluto); place (may be null) gets its
// apparent place.
StripFields PlanetStripFields(int bodyIndex, const SolarStripInput& in, ApparentPlace* place = nullptr);
// The Sun's strip.
StripFields SunStripFields(const SolarStripInput& in, ApparentPlace* place = nullptr);
// The strip of a moon (BodyIndex 9 or 11-45) of planet (2-8): its distance from the
// planet under the label "Distance from <planet>:".
StripFields MoonStripFields(int moon, int planet, const SolarStripInput& in, ApparentPlace* place = nullptr);

// The name of a Sun, planet or moon (BodyIndex): the registered name source's, else the
// active scene's planets layer's (its record or the built-in name).
std::string SolarBodyName(int body);
