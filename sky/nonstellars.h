// The deep-sky layer: clusters, galaxies and nebulae of the deep-sky catalogue, filtered
// by the deep-sky block of the display settings. Stand-in until the layer is written:
// it keeps the zone table and label grid it is given and the frame's draw call with its
// signature; it reads no catalogue and draws nothing.
#pragma once
#include "sky/skylayer.h"

class T_NonStellars : public T_SkyLayer {
public:
    void Init(const int16_t* zones, SearchSpace* space) { m_zoneTable = zones; m_space = space; m_initialised = 1; }
    void Draw(CDC*, const RasterInfo*, const void*) {}
    SearchSpace* m_space = nullptr;
    int m_initialised = 0;
};
