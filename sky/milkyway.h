// The Milky Way layer: its regions, read once from CATALOGS:MILKYWAY.DAT, filled in two
// passes behind everything else (the outer, fainter regions first).
#pragma once
#include "sky/milkyway_regions.h"
#include "sky/skylayer.h"
#include <functional>

class T_MilkyWay : public T_SkyLayer {
public:
    void Init();
    void Draw(const RasterInfo* raster, const SkyViewState* view, CDC* dc);
    std::function<void(const char*)> m_report;  // a missing or damaged file, once
    MilkyWayRegions m_regions;
    int m_initialised = 0;
};
