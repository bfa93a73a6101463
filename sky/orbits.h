// What the Sun and planets layer prepares for the globe renderer: the orbit record of
// every body whose orbit is drawn (kept in the scene's orbit map under type x 10000 +
// index) and the shadows that moons and planets cast on one another.
#pragma once
#include "framework/vecmath.h"
#include <cstdint>
#include <map>

struct OrbitRecord {
    double observerFromCentre[3];  // view coordinates, km
    double observerFromBody[3];    // view coordinates, km
    double occluderPosition[3];    // set in the drawing copy only (view coordinates, km)
    double centreDistance;         // km
    double orbitRadius;            // km
    double occluderDistance;       // drawing copy only, km
    double semiLatusRectum;        // km
    double eccentricity;
    double trueAnomaly;            // radians, negative on the descending half
    double viewWidth;              // twice the field of view
    double bodyRadius;             // km
    double centralRadius;          // km (the occluder's radius in a drawing copy)
    double nearestDistance;        // km, written by the orbit drawer: the nearest and the
    double farthestDistance;       // farthest drawn point of the conic from the observer
                                   // (both -1 when no part lies in front of the observer)
    double orbitMatrix[9];         // orbit plane -> flipped view frame
    double reserved2[18];
    int32_t colour;                // 0x00BBGGRR
    int16_t magnification;
};

// An orbit to draw in the current frame: the record and its drawn flag. In a drawing
// copy for a redraw in front of a large body the flag word holds that body's
// magnification.
struct OrbitEntry {
    OrbitRecord m_record{};
    int16_t m_drawn = 0;
};

struct BodyShadowEntry {
    int16_t shadowed;     // 1 when a shadow falls on the body this frame
    int16_t found;        // shadows found
    int16_t candidates;   // candidate casters
    int16_t keyBase;      // body x 10
};

struct ShadowRecord {
    int16_t state = 0;          // 0 none, 1 umbra, 2 penumbra only
    double umbraRatio = 0;
    double penumbraRatio = 0;
    double axis[3] = {};        // shadow axis in the receiver's frame
    double offset[3] = {};      // offset of the axis from the centre, receiver radii
};

using ShadowMap = std::map<uint32_t, ShadowRecord>;

constexpr int kSolarBodies = 46;

// The body orbited by body b (BodyIndex; 10 the Sun for the planets), its gravitational
// parameter (AU^3/day^2) and library code of its position (0: the origin, -11: the
// negated Sun from the Earth).
struct CentralBody {
    int body;
    double mu;
    int code;
};
CentralBody CentralBodyOf(int b);

// The candidate casters of shadows on body b (up to 6); their count.
int ShadowCandidates(int b, int out[6]);

// Shadow test of a caster on a receiver (heliocentric positions in AU, equator of date;
// radii in km). State 0, 1 umbra, 2 penumbra only; with fill set also the record, whose
// axis and offset are turned into the receiver's frame B (row vector times matrix).
int ShadowTestGeometry(int fill, double casterRadius, double receiverRadius, double sunRadius,
                       const double caster[3], const double receiver[3], const Matrix3& B, ShadowRecord* out);
