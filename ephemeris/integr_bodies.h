// Perturbing bodies of the orbit integration: masses and positions.
#pragma once
#include <cstdint>

// GM of a body by BodyIndex (0-8 planets with their moons, 9 the Moon, 10 the
// Sun), AU^3/day^2; 0 for any other index.
double IntegrationBodyGM(int bodyIndex);

// Heliocentric position (AU, equatorial J2000) of a body by BodyIndex 0-10,
// interpolated from a per-thread cache of ephemeris states on a fixed grid
// of dates. Returns false when the ephemeris fails.
bool IntegrationBodyHelio(int bodyIndex, int32_t day, double fraction, double pos[3]);

// Drops the cached states of this thread.
void IntegrationClearBodyCache();
