// The guides layer: the horizon and the grids, poles, equators and meridians of the
// horizon, ecliptic, equatorial and galactic systems. Stand-in until the layer is
// written: it keeps the label grid it is given, the body whose horizon it is to draw (the
// document tells it whenever the observer's owner becomes a solar-system body) and the
// frame's two calls (the guides and the horizon, drawn before or after the bodies) with
// their signatures; it counts the horizon requests and draws nothing.
#pragma once
#include "sky/skylayer.h"

class T_Markers : public T_SkyLayer {
public:
    void Init(SearchSpace* space) { m_space = space; m_initialised = 1; }
    void Draw(CDC*, const void*, int, const RasterInfo*) {}
    void DrawHorizon(CDC*, const RasterInfo*, const void*) { ++m_horizonDraws; }
    void SetHorizonBody(int32_t body) { m_horizonBody = body; }
    int32_t m_horizonBody = -1;  // body index; -1 until the document names one
    SearchSpace* m_space = nullptr;
    int m_initialised = 0;
    int m_horizonDraws = 0;
};
