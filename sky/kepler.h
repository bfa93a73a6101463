// Conic orbits: Kepler's equation for elliptic, parabolic and hyperbolic orbits, the
// start table of the elliptic solution (PLANDATA:KEPLTABL.DAT), positions from
// elements in a precise (double) and a fast (float, precomputed orbit axes) form, and
// planet positions corrected for light time.
#pragma once
#include <cstddef>
#include "framework/constants.h"
#include <cstdint>

// Starting eccentric anomalies (radians) and the mean-anomaly brackets they serve:
// row 1 + trunc(10 e), columns 0-4 for M below pi, 5-9 from pi on.
extern double g_KeplerStartAnomaly[10];
extern double g_KeplerAnomalyBounds[121];

constexpr size_t kKeplerTableBytes = 1048;

// Reads PLANDATA:KEPLTABL.DAT; 1 when both arrays were read, 0 otherwise (the arrays
// are then left as they were).
int16_t LoadKeplerTable();
// The same from bytes of the file's layout; 0 unless exactly 1048 bytes of anomalies
// within [0, 2 pi], the bounds rising along each of their 11 rows.
int16_t LoadKeplerTableFromBytes(const void* data, size_t size);

#pragma pack(push, 4)
// Osculating elements of the precise form (68 bytes).
struct OrbitElements {
    double size;            // a for ellipses, q for parabolas and hyperbolas (AU)
    double e;
    double i, node, peri;   // radians
    double n;               // radians per day (parabola: rate of Barker's W)
    double m0;              // mean anomaly (or W) at the epoch
    int32_t epochDay;
    double epochFraction;
};
#pragma pack(pop)
static_assert(sizeof(OrbitElements) == 68);

#pragma pack(push, 2)
// The 62-byte element record of the asteroid and comet catalogues, in memory order
// after byte swapping.
struct SmallBodyElementRecord {
    int16_t word;
    uint8_t group;
    uint8_t magnitudeClass;
    float size;             // a, or q when e >= 1 (AU)
    float e;
    float P[3];             // towards the perihelion
    float Q[3];             // 90 degrees ahead in the orbit plane
    float n;                // revolutions per 3 652 500 days (elliptic), per day otherwise
    float m0;
    float diameter;
    int32_t epochDay;
    double epochFraction;
    int16_t slope;          // G x 100
};
#pragma pack(pop)
static_assert(sizeof(SmallBodyElementRecord) == 62);

// The anomaly the solvers above take for the place of true anomaly nu (radians) on an
// orbit of eccentricity e: the mean anomaly E - e sin E in [0, 2 pi) for an ellipse,
// Barker's s + s^3/3 with s = tan(nu / 2) when e is within 1e-10 of 1, e sinh H - H for a
// hyperbola. Each is the orbit's own rate times the time from the perihelion. Not a
// number for a place the orbit never reaches (beyond a hyperbola's asymptotes, or the
// far point of a parabola).
double AnomalyOfTrueAnomaly(double e, double nu);

// Position (AU) and, when withVelocity is nonzero, velocity (AU/day) at a time;
// 1 when the anomaly converged, 0 after 30 steps (the vectors come from the last iterate).
int16_t PositionFromElements(int16_t withVelocity, double mu, int32_t day, double fraction, OrbitElements el,
                             double position[3], double velocity[3]);
// The single-precision form over the record's orbit axes; always writes both vectors.
int16_t PositionFromFastElements(int32_t day, double fraction, SmallBodyElementRecord el, double position[3],
                                 double velocity[3]);

// The body's heliocentric position at the view time less the light time. On entry
// position holds the observer-to-body vector (only its length is used); the velocity
// is heliocentric (the Moon's relative to the Earth); lightTime in days.
void PlanetPositionLightTime(int body, double position[3], double velocity[3], double* lightTime);

constexpr double kLightDaysPerAu = 0.005775518329750644;
