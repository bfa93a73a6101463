// What the asteroid and comet windows show, from the body's heliocentric state and
// description, without any window.
#pragma once
#include "objinfo/infotext.h"
#include "sky/smallbody_file.h"
#include <cstdint>
#include <functional>
#include <string>

// Everything a small-body strip or page is computed from.
struct SmallBodyState {
    int32_t jd = 0;
    double fraction = 0;
    double r[3] = {}, v[3] = {};  // heliocentric, equatorial J2000, AU and AU/day
    double observer[6] = {};      // the observer's heliocentric position and velocity
    // "(Cap)" for an apparent right ascension and declination, "" outside.
    std::function<std::string(double ra, double dec)> constellation;
};

// Visual magnitude by the H, G law at distances r (Sun) and d (observer), AU, and
// phase angle beta (radians).
double HGMagnitude(double H, double G, double r, double d, double beta);

// The asteroid strip (314); the visual diameter row is hidden without a diameter.
StripFields AsteroidStripFields(const AsteroidDescription& desc, const SmallBodyState& s);
// The comet strip (311); the designation row is hidden without one.
StripFields CometStripFields(const CometDescription& desc, const SmallBodyState& s);

// The J2000 ecliptic elements (a or q, e, i, node, pericentre, n, M) of a state.
void EclipticElementsOf(const SmallBodyState& s, double elements[7]);

// The asteroid MOTION page (313).
StripFields AsteroidMotionFields(const AsteroidDescription& desc, const SmallBodyState& s);
// The comet MOTION page (308): perihelion distance first, period only for e < 0.999.
StripFields CometMotionFields(const CometDescription& desc, const SmallBodyState& s);
// The asteroid PHYSICAL DATA page (315), relative to Ceres (939.4 km) or absolute.
StripFields AsteroidPhysicalFields(const AsteroidDescription& desc, int mode);
// Whether an asteroid's description gives the PHYSICAL DATA page (a diameter or an
// albedo).
bool AsteroidHasPhysicalPage(const AsteroidDescription& desc);
