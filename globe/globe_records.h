// What the Sun and planets layer hands the globe renderer: the orbit record of a body
// whose orbit is drawn (the value type of the scene's orbit map) and the shadow store,
// the per-body shadow entries with the map of caster records they point into.
#pragma once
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
    double bodyRadius;             // km: the body's margin (extra samples about it, its gap)
    double centralRadius;          // km: the occluder's radius in a drawing copy
    double nearestDistance;        // written by the from-map drawing: the nearest and the
    double farthestDistance;       // farthest drawn point of the conic from the observer
                                   // in the drawer's scaled units (depth cue)
    double orbitMatrix[9];         // orbit plane -> flipped view frame (rows: the axes)
    double reserved2[18];
    int32_t colour;                // 0x00BBGGRR
    int16_t magnification;         // margin multiplier: the body's magnification
    int16_t occluderMultiplier;    // drawing copy: the occluder's magnification
};

// An orbit to draw in the current frame: the record and its near-body switch, set when
// the body was drawn as a globe over its own orbit, so that later redraws over nearer
// bodies also hide the orbit beyond it.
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
