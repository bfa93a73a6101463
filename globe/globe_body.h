// Per-body constants of the globe renderer (fallback colours, flattening, rings), the
// shadow casters it reads, and the surface patterns of the built-in pictures.
#pragma once
#include "framework/raster.h"
#include <cstdint>

constexpr int kGlobeBodies = 47;  // Sun, planets and moons (0..45) and the small-body model (46)
constexpr int kMaxGlobeCasters = 47;

// The colour of a body's flat disc (0x00BBGGRR).
COLORREF GlobeFallbackColour(int body);
// Polar flattening: 0.0649 for Jupiter, 0.098 for Saturn, 0 for the rest.
double GlobeFlattening(int body);

// A shadow on the body: a cylinder of one or two radii about an axis (body radii,
// the body's frame). Kind 1 has an umbra (radius[0]) inside a penumbra (radius[1]);
// kind 2 is a penumbra alone (radius[1]).
struct GlobeCaster {
    int kind = 0;
    double radius[2] = {};
    double axis[3] = {};
    double position[3] = {};
};

// Brightness factor (about 0.7..1.2) of a body's surface pattern at a point of the unit
// sphere (body frame, z the north pole): bands of latitude on the gas giants, blotches
// elsewhere, 1 for the Sun.
double GlobeSurfacePattern(int body, const double n[3]);
// Opacity (0..1) of Saturn's rings at a distance from the planet's centre in km, with
// the Cassini division and the Encke gap.
double SaturnRingOpacity(double km);
