#include "sky/milkyway.h"

#include "platform/afx.h"

namespace {
std::function<void(const char*)>* s_report = nullptr;
void Report(const char* text)
{
    if (s_report && *s_report)
        (*s_report)(text);
}
}  // namespace

void T_MilkyWay::Init()
{
    m_initialised = 1;
    s_report = &m_report;
    LoadMilkyWayRegions(m_regions, ":CATALOGS:MILKYWAY.DAT", Report);
}

void T_MilkyWay::Draw(const RasterInfo* raster, const SkyViewState* view, CDC* dc)
{
    if (!view || !dc)
        return;
    // On paper, or drawn without a raster, the outlines are smoothed more coarsely.
    const bool paper = dc->GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
    DrawMilkyWayRegions(m_regions, *view, *dc, paper, !raster);
}
