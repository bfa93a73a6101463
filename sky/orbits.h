// What the Sun and planets layer works out for the globe renderer: the central bodies
// and the shadows that moons and planets cast on one another. The records it hands
// over (orbits, shadows) are the renderer's types, in globe/globe_records.h.
#pragma once
#include "framework/vecmath.h"
#include "globe/globe_records.h"
#include <cstdint>
#include <map>

// The body orbited by body b (BodyIndex; 10 the Sun for the planets), its gravitational
// parameter (AU^3/day^2) and library code of its position (0: the origin, -11: the
// negated Sun from the Earth).
struct CentralBody {
    int body;
    double mu;
    int code;
};
CentralBody CentralBodyOf(int b);

// The conic part of an orbit record from a body's state (AU, AU/day) about its central
// body of parameter mu: semi-latus rectum (km), eccentricity, true anomaly and the
// matrix from the orbit plane to the flipped frame of the view matrix.
void FillOrbitConic(double mu, const double r[3], const double v[3], const Matrix3& viewMatrix, OrbitRecord& out);

// The candidate casters of shadows on body b (up to 6); their count.
int ShadowCandidates(int b, int out[6]);

// Shadow test of a caster on a receiver (heliocentric positions in AU, equator of date;
// radii in km). State 0, 1 umbra, 2 penumbra only; with fill set also the record, whose
// axis and offset are turned into the receiver's frame B (row vector times matrix).
int ShadowTestGeometry(int fill, double casterRadius, double receiverRadius, double sunRadius,
                       const double caster[3], const double receiver[3], const Matrix3& B, ShadowRecord* out);
