// The lit globe of a body: per-body constants (fallback colours, flattening, rings) and
// the drawer that fills a globe, its rings and the shadows on both into a raster.
//
// The drawer works per pixel: each pixel's line of sight is met with the body's
// ellipsoid and with its ring plane in the body's own frame, so the near half of a
// ring covers the globe and the globe covers the far half, the globe casts its shadow
// on the rings and the rings theirs on the globe, and shadow casters darken the disc.
// The surface colour is the body's colour with a fixed noise pattern (bands of
// latitude on Jupiter and Saturn) until picture textures are loaded.
#pragma once
#include "framework/raster.h"
#include <cstdint>

constexpr int kGlobeBodies = 47;  // Sun, planets and moons (0..45) and the small-body model (46)
constexpr int kMaxGlobeRings = 3;
constexpr int kMaxGlobeCasters = 47;

// The colour of a body's flat disc (0x00BBGGRR).
COLORREF GlobeFallbackColour(int body);
// Polar flattening: 0.0649 for Jupiter, 0.098 for Saturn, 0 for the rest.
double GlobeFlattening(int body);
// Rings drawn as a textured band around the globe: Saturn's C, B and A rings; their
// inner and outer radii in km. Returns the count (0 for other bodies).
int GlobeBandRings(int body, double inner[kMaxGlobeRings], double outer[kMaxGlobeRings]);

// A shadow on the body: a cylinder of one or two radii about an axis (body radii,
// the body's frame). Kind 1 has an umbra (radius[0]) inside a penumbra (radius[1]);
// kind 2 is a penumbra alone (radius[1]).
struct GlobeCaster {
    int kind = 0;
    double radius[2] = {};
    double axis[3] = {};
    double position[3] = {};
};

struct GlobeScene {
    double x = 0, y = 0;            // centre, x right and y down from the raster's top-left corner
    double radius = 0;              // equatorial radius, pixels
    double flattening = 0;          // polar radius = radius x (1 - flattening)
    double orientation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // rows: the body's axes in the screen frame (x right, y down, z away)
    bool phases = false;            // lit from sun; fully lit otherwise
    double sun[3] = {0, 0, 1};      // unit vector towards the Sun, body frame
    COLORREF colour = 0;            // surface colour
    int body = 0;                   // picks the surface pattern
    int ringCount = 0;
    double ringInner[kMaxGlobeRings] = {}, ringOuter[kMaxGlobeRings] = {};  // body radii
    double ringKmPerRadius = 60268;  // the body's radius in km, for the ring profile (Saturn's, in km)
    int casterCount = 0;
    GlobeCaster casters[kMaxGlobeCasters];
};

// A body at (x, y) of the radius in its own colour and shape: fully lit, no rings, no
// casters, the pole along the screen's z axis.
GlobeScene MakeGlobeScene(int body, double x, double y, double radius);

// Draws the scene into a raster of format 1, 2, 4 or 32 (16-bit colours with the 8 x 8
// ordered dither); pixels off the raster are skipped. Returns the number of pixels
// written.
int DrawGlobeScene(const RasterInfo& raster, const GlobeScene& scene);

// Brightness factor (about 0.7..1.2) of a body's surface pattern at a point of the unit
// sphere (body frame, z the north pole): bands of latitude on the gas giants, blotches
// elsewhere, 1 for the Sun.
double GlobeSurfacePattern(int body, const double n[3]);
// Opacity (0..1) of Saturn's rings at a distance from the planet's centre in km, with
// the Cassini division and the Encke gap.
double SaturnRingOpacity(double km);

// The 8 x 8 ordered-dither matrix (0..63), first row 0, 32, 8, 40, 2, 34, 10, 42.
extern const uint8_t kGlobeBayer[8][8];
