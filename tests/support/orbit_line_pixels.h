// The orbit lines a sky layer left in its orbit map, drawn into the raster of the view: how
// many pixels they light and how far the nearest lies from a point (pixels).
#pragma once
#include "framework/raster.h"
#include "globe/globe.h"
#include "sky/solarsystem.h"

#include <algorithm>
#include <cmath>

struct OrbitLinePixels {
    int lit = 0;
    double nearest = 1e9;  // from the point to the nearest lit pixel's centre
};

inline OrbitLinePixels DrawOrbitLines(const RasterBuffer& raster, const RasterInfo& info, OrbitMap& orbits, double x,
                                      double y)
{
    delete g_GlobeRenderer;
    g_GlobeRenderer = new T_GlobeRenderer;
    DrawOrbitMap(nullptr, info, orbits);
    OrbitLinePixels drawn;
    for (int py = 0; py < info.height; ++py)
        for (int px = 0; px < info.width; ++px)
            if (raster.Pixel(px, py) != 0) {
                ++drawn.lit;
                drawn.nearest = std::min(drawn.nearest, std::hypot(px + 0.5 - x, py + 0.5 - y));
            }
    return drawn;
}
