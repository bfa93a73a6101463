// What DrawBody draws over a globe after its faces: the grid with its numbers, the
// equator and zero meridian, the pole marks, and on a close-up Venus, Earth, Mars or
// Moon the surface features.
#pragma once
#include "globe/globe_draw.h"

class CDC;

struct GlobeOverlayRequest {
    int body = 0;
    bool grid = false, numbers = false, equator = false, zeroMeridian = false, poles = false;
    double lonStep = 0, latStep = 0;
    unsigned featureMask = 0;  // bit k: feature class k
    bool closeUp = false;      // drawn large enough for surface features
    GlobeFeatureProjector view;
};

// The grid colour of a body (5-6-5): light grey, bluish on Mercury and the Moon.
uint16_t GlobeGridColour565(int body);

// Sets the mesh drawer up for the overlays: it records its projection, and the marks
// of poles turned away are drawn before the faces so the globe covers them. False when
// nothing is to be drawn over this mesh.
bool PrepareGlobeOverlays(GlobeDrawState& st, const RasterInfo& raster, const TileMesh& mesh,
                          const GlobeTransform& top, const GlobeOverlayRequest& request, MeshDrawParams& params);

// Draws the overlays after the faces: 0 done; 2 no room for the feature file within the
// budget; 4 the feature file failed (reported once; later frames draw without features).
int DrawGlobeOverlays(CDC* dc, GlobeDrawState& st, const RasterInfo& raster, const TileMesh& mesh,
                      const GlobeTransform& top, const GlobeOverlayRequest& request);
