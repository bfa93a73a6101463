// Internals of the ephemeris library shared between its source files and its
// tests. Not for the rest of the program.
#pragma once
#include <cstdint>

struct IntegrationRecord;

namespace k32 {

// The numbers of the library, defined once. The library sits below the
// program's framework, so it keeps its own; its astronomical unit is the
// theories' 149597870.7 km.
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kAuKm = 149597870.7;  // kilometres in one astronomical unit
// The rounded angles of the program's body frames, which the rotation
// elements are computed with so that both agree to the last bit.
constexpr double kPiRounded = 3.14159265358979;
constexpr double kTwoPiRounded = 2.0 * kPiRounded;      // 6.28318530717958
constexpr double kHalfPiRounded = kPiRounded / 2.0;     // 1.570796326794895
constexpr double kDegToRadRounded = kPiRounded / 180.0;  // 0.017453292519943278

// Direct evaluation of the planetary theory (no cache): position in AU,
// equatorial J2000, at a Julian date in ephemeris time. code 1-9 heliocentric
// (3 the Earth), 10 the Moon from the Earth. false for another code. Uranus
// and Pluto come from their integrated orbits while those are switched on.
bool TheoryPosition(int code, double jdTT, double pos[3]);

// Drops every cached fit.
void ClearPositionCaches();
// Changes whenever the caches are dropped: what is kept from the positions
// elsewhere is kept for one value of it.
unsigned CacheGeneration();

// Number of fits built since the start (for tests of the cache).
long FitsBuilt();

// The eclipse search's outline of the Moon: geocentric ecliptic longitude,
// latitude (radians) and distance (AU) in the mean ecliptic and equinox of
// the date at TT tTT (days from J2000), from its leading terms and, with
// withFitted, the fitted terms of moon_outline_terms.inc (false for the tool
// that fits them).
void MoonOutline(double tTT, bool withFitted, double out[3]);

// The Moon as the eclipse search carries it over the half day around a
// syzygy centred at TT centreTT (days from J2000): geocentric, geometric, AU,
// equatorial J2000, at TT t within 0.3 day of the centre. false out of range.
bool EclipseTrackMoon(double centreTT, double t, double pos[3]);

// Rotation from the J2000 ecliptic of the theories to the J2000 equator.
extern const double kEclipticToEquator[9];

}  // namespace k32

namespace k32 {

// Uranus (code 7) and Pluto (code 9) from their integrated orbits: position
// (AU) and velocity (AU/day), equatorial J2000, heliocentric, at t days from
// J2000 (TT). false for another code, when the orbits are switched off, or
// when the built-in table is empty.
bool OuterOrbitState(int code, double t, double pos[3], double vel[3]);

// Switches the integrated orbits on (the default) or off; off, codes 7 and 9
// come from their analytical series. For the tool that builds the table.
void SetOuterOrbitsEnabled(bool on);

// How Uranus and Pluto are integrated: the GM the body orbits (the Sun with
// the inner planets and the Moon, plus the body's own), AU^3/day^2, and the
// pulling giants by BodyIndex (-1 for none). false for another code.
struct OuterOrbitModel {
    double mu;
    int perturbers[4];
};
bool GetOuterOrbitModel(int code, OuterOrbitModel* model);

// A record (free it with IntegrationShuts) that integrates the body under
// that model from a state at J2000 (AU, AU/day), as the table was made;
// null for another code or an unusable state.
IntegrationRecord* NewOuterOrbitIntegration(int code, const double state[6]);

// The span of the built-in table (days from J2000), its segment length and
// the state at J2000 (AU, AU/day) its integration started from.
bool OuterOrbitSpan(int code, double* first, double* last, double* segment, double start[6]);

}  // namespace k32
