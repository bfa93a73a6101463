// The Milky Way layer: the band of the galaxy drawn as a picture behind everything
// else. Stand-in until the layer is written: it keeps the set-up call and the frame's
// draw call with their signatures, and draws nothing.
#pragma once
#include "sky/skylayer.h"

class T_MilkyWay : public T_SkyLayer {
public:
    void Init() { m_initialised = 1; }
    void Draw(const RasterInfo*, const SkyViewState*, CDC*) {}
    int m_initialised = 0;
};
