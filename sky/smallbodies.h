// The small-body layers: asteroids, comets and spacecraft. They share the scene's orbit
// map, its label grid and an orbit-integration context each. Stand-ins until the layers
// are written: they keep those links, the selection they would reload, whether their
// catalogue is wanted, and the frame's calls with their signatures; they read no
// catalogue, add no item to the hit list and draw nothing.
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

// Asteroids and comets each have a catalogue, read while the layer is shown.
class T_CatalogueBodyLayer : public T_SmallBodyLayer {
public:
    int LoadCatalogue() { m_catalogueLoaded = 1; return 0; }
    void FreeCatalogue() { m_catalogueLoaded = 0; }
    void Draw(const RasterInfo*, const void*, SkyItemArray*) {}
    int m_catalogueLoaded = 0;
};

class T_Asteroids : public T_CatalogueBodyLayer {};

class T_Comets : public T_CatalogueBodyLayer {};

class T_SpaceCraft : public T_SmallBodyLayer {
public:
    void ComputePositions(const RasterInfo*, const void*, SkyItemArray*) {}
};
