// What the document asks of the sky scene and its layers while it recomputes the
// derived state (positions of followed small bodies, apparent places of stars and
// deep-sky objects, constellation centres, settings binding). While no scene is
// connected these are defaults that fail or do nothing; the scene installs its own.
#pragma once
#include <cstdint>

struct DisplaySettings;
struct SkyViewState;

struct SceneHooks {
    // The scene reads the display settings of the document being drawn.
    void (*bindSettings)(const DisplaySettings& settings);
    // The observer now stands on (type, index).
    void (*setPositionOwner)(int32_t type, int32_t index);
    // The markers layer draws the horizon of this body (type 6 owners).
    void (*setMarkersBody)(int32_t bodyIndex);
    // Heliocentric position and velocity of a comet (3), asteroid (4) or spacecraft (7)
    // at a time; 0 when the layer cannot compute it.
    int (*integratePosition)(int32_t type, int32_t index, int32_t jd, double fraction, double pos[3],
                             double vel[3]);
    // Apparent place of a deep-sky object (1) or a star (2) as right ascension and
    // declination of the true equator of the given time (the frame of the direction
    // angles); 0 when unknown.
    int (*apparentPosition)(int32_t type, int32_t index, int32_t jd, double fraction, double angles[2]);
    // Unit vector (J2000) of a constellation's centre; 0 when unknown.
    int (*constellationCentre)(int32_t index, double v[3]);
    // A followed small body limits the time step (type 3, 4 or 7): it may also move the
    // time onto the end of the interval its elements hold for, and stop the clock there
    // (activity 0).
    void (*limitTimeStep)(int32_t type, const DisplaySettings& settings, int32_t& jd, double& fraction,
                          double& step, int16_t& activity);
};
extern SceneHooks g_SceneHooks;
// The scene's surface-body code: the planet the observer stands on, or -1.
extern int32_t g_SurfaceBody;

// Position of a place on a body (library code = BodyIndex + 1) in the body's frame, AU:
// planetographic latitude, east longitude, height in km.
void SurfaceOffset(int bodyCode, double latitude, double longitude, double heightKm, double out[3]);

// Screen geometry of a frame: the projection scale follows the screen, not the window.
// screenCx, screenCy: the screen size in pixels (GetSystemMetrics when 0).
void SetupProjectionState(SkyViewState& s, int clientCx, int clientCy, int screenCx = 0, int screenCy = 0);

// Gravity body (BodyIndex) whose GM defines the orbit plane of an owner.
int OrbitPlaneGravityBody(int32_t ownerType, int32_t ownerIndex);
