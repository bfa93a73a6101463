// Positions of the planets' moons relative to their planet.
//
// Theories (code: moons) and the accuracy measured against a JPL-based
// reference (Swiss Ephemeris moon files) on 301 dates from 1950 to 2050, as
// the largest error of the planet-relative direction seen from the Earth, or
// for mean-element moons as a fraction of the orbit's size:
//   14-17 Io..Callisto   Lieske E5 in Meeus' form, JPL  0.08" 0.29" 0.28" 0.38"
//                        mean-element rates
//   30-37 Mimas..Iapetus Dourneau, Harper & Taylor     0.08"-0.31", Titan
//                        (Meeus; Hyperion: Expl.       0.48", Iapetus 1.7",
//                        Suppl. 1992)                  Hyperion 3.5"
//   39-43 Ariel..Miranda GUST86                        0.12" or better
//   44 Triton            precessing ellipse            0.01"
//   12-13, 45-46 Phobos, Deimos, Nereid, Charon: mean elements, 3.7%, 0.6%,
//                        6.1%, 2.7% of the orbit
//   18-29, 38 the small Jovian moons and Phoebe: mean elements, not checked
//                        (no reference available) except Himalia: 8% of its
//                        orbit in 2010.
// The series theories hold from AD 1000 to AD 3000; outside, each moon goes
// on along the Keplerian orbit of its state at the nearer end (finite and
// continuous for any date).
#pragma once
#include <cstdint>

// code 12-46 (BodyIndex + 1). Position and velocity of the moon relative to its
// planet, equatorial J2000, AU and AU/day. Returns 1, or 0 for an unknown code
// or a time that is not finite.
int MoonPlanetocentric(int code, int32_t day, double fraction, double pos[3], double vel[3]);

// Library code of the planet a moon (code 12-46) circles: 4 Mars, 5 Jupiter,
// 6 Saturn, 7 Uranus, 8 Neptune, 9 Pluto; 0 for any other code.
int MoonParentCode(int code);
