// The small-body layers: asteroids, comets and spacecraft. They share the scene's orbit
// map, its label grid and an orbit-integration context each. The asteroid and comet
// layers have headers of their own (sky/asteroids.h, sky/comets.h), and so has the
// spacecraft layer (sky/spacecraft.h).
#pragma once
#include "sky/skylayer.h"

class T_SmallBodyLayer : public T_SkyLayer {
public:
    void Init(OrbitMap* orbits, SearchSpace* space, void* integration)
    {
        m_orbits = orbits;
        m_space = space;
        m_integration = integration;
        m_initialised = 1;
    }
    // The object loaded into the integration context is reloaded on the next request.
    void ForgetSelection() { m_loadedId = -1; m_loadedCompanion = -1; }
    OrbitMap* m_orbits = nullptr;
    SearchSpace* m_space = nullptr;
    void* m_integration = nullptr;
    int32_t m_loadedId = -1;
    int32_t m_loadedCompanion = -1;
    int m_initialised = 0;
};

struct IntegrationRecord;

// An asteroid or comet layer whose selected body can be followed by integration: the
// record it was handed and which body is held (its description read) and which is
// integrated.
class T_IntegratedSmallBodyLayer : public T_SmallBodyLayer {
public:
    // Keeps the links, marks the integration record for a restart and forgets the
    // held and integrated bodies.
    void Init(OrbitMap* orbits, SearchSpace* space, void* integration);
    // The next request reads the description again and restarts the integration.
    void ForgetSelection();

protected:
    IntegrationRecord* Record() const { return static_cast<IntegrationRecord*>(m_integration); }

    int32_t m_heldId = -1;
    int32_t m_integratedId = -1;
};

class T_Asteroids;
class T_Comets;
