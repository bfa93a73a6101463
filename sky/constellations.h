// The constellations layer: boundaries, figure lines, pictures and names. Stand-in until
// the layer is written: it keeps the label grid it is given, the frame's draw call with
// its signature, and counts requests for the picture outlines (which come with the
// constellation catalogue); it loads nothing and draws nothing.
#pragma once
#include "sky/skylayer.h"

class T_Constellations : public T_SkyLayer {
public:
    void Init(SearchSpace* space) { m_space = space; m_initialised = 1; }
    void Draw(CDC*, const RasterInfo*, const void*, SearchSpace*) {}
    // Picture outlines come with the constellation catalogue; 0 while none are read.
    int LoadPictureOutlines(const char*, const char*) { ++m_pictureLoads; return 0; }
    SearchSpace* m_space = nullptr;
    int m_initialised = 0;
    int m_pictureLoads = 0;
};
