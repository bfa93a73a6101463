// Internals of the ephemeris library shared between its source files and its
// tests. Not for the rest of the program.
#pragma once
#include <cstdint>

namespace k32 {

// Direct evaluation of the planetary theory (no cache): position in AU,
// equatorial J2000, at a Julian date in ephemeris time. code 1-9 heliocentric
// (3 the Earth), 10 the Moon from the Earth. false for another code.
bool TheoryPosition(int code, double jdTT, double pos[3]);

// Drops every cached fit.
void ClearPositionCaches();

// Number of fits built since the start (for tests of the cache).
long FitsBuilt();

// Rotation from the J2000 ecliptic of the theories to the J2000 equator.
extern const double kEclipticToEquator[9];

}  // namespace k32
