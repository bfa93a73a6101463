#include "sky/constellations.h"

#include "framework/constellationfiles.h"
#include "framework/settingsblocks.h"
#include "platform/afx.h"
#include "sky/skyframe.h"
#include <cstring>
#include <set>
#include <string>

namespace {
T_Constellations* s_reporting = nullptr;

// Each text once for the whole run; the layer's reporter (the scene's frame messages)
// shows it after the frame.
void ReportOnce(const char* text)
{
    static std::set<std::string> said;
    if (!s_reporting || !said.insert(text).second)
        return;
    if (s_reporting->m_report)
        s_reporting->m_report(text);
}
}  // namespace

void T_Constellations::Init(SearchSpace* space)
{
    m_space = space;
    m_initialised = 1;
    s_reporting = this;
    LoadConstellationCatalogue(m_catalogue, ReportOnce);
    if (space && m_catalogue.HasInfo()) {
        space->labelSource = m_catalogue.info.data();
        space->labelSourceCount = kConstellationTotal;
    }
}

int T_Constellations::LoadPictureOutlines(const char*, const char*)
{
    ++m_pictureLoads;
    s_reporting = this;
    LoadConstellationPictureSet(m_pictures, ReportOnce);
    m_childCount = int16_t(m_pictures.figures.size());
    return m_childCount;
}

void T_Constellations::Draw(CDC* dc, const RasterInfo* raster, const void* block, SearchSpace* labels)
{
    const ConstellationsBlock* s = SettingsBlockView<ConstellationsBlock>(block);
    if (!s || !g_pSkyViewState)
        return;
    s_reporting = this;
    ConstellationDrawRequest r;
    r.view = g_pSkyViewState;
    r.dc = dc;
    r.raster = raster;
    r.printing = dc && dc->GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
    r.monochrome = r.printing && dc->GetDeviceCaps(NUMCOLORS) <= 2;
    r.switches = s->m_constellationOn;
    r.options = s->m_constellationOptions;
    r.labels = labels;
    r.yearsSinceJ2000 = g_YearsSinceJ2000;
    r.pictures = &m_pictures;
    r.report = ReportOnce;
    m_lastCounts = DrawConstellationCatalogue(m_catalogue, r);
}

int T_Constellations::GetInfoRecord(int index, int, void* destination) const
{
    if (!destination || !m_catalogue.HasInfo() || index < 0 || index >= kConstellationTotal)
        return 0;
    std::memcpy(destination, &m_catalogue.info[size_t(index)], sizeof(ConstellationInfoRecord));
    return 1;
}

int T_Constellations::ConstellationAt(double rightAscension, double declination) const
{
    if (!m_catalogue.HasBoundaries())
        return -1;
    if (m_lookup.Empty())
        m_lookup = ConstellationLookup(m_catalogue.boundaryIndex, m_catalogue.boundaries);
    return m_lookup.At(rightAscension, declination);
}

long T_Constellations::FreePictures(int, long)
{
    return m_pictures.FreePictures();
}
