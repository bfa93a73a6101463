// Spacecraft files from outside: the craft records (UO_Desc.dat), the trajectory
// segments (UOO_Desc.dat) and a user spacecraft file are all taken from the input;
// description reads for any id and segment, placing, the frame step and the segment
// stepping must stay inside what was read.
#include "framework/displaysettings.h"
#include "framework/fw.h"
#include "ephemeris/kosmil32_integr.h"
#include "fuzz_files.h"
#include "fuzz_frame.h"
#include "sky/sky.h"
#include "sky/smallbody_integration.h"
#include "sky/spacecraft.h"
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two bytes pick the craft, the segment and the switches; the rest holds the files.
    if (size < 2)
        return 0;
    const uint8_t pick = data[0], segment = data[1];
    const auto files = nxfuzz::SplitFiles(data + 2, size - 2, 3);
    const std::string& folder = nxfuzz::Folder();
    static bool made = (std::filesystem::create_directories(folder + "Catalogs"), true);
    (void)made;
    nxfuzz::MediaRoot() = folder;
    nxfuzz::WriteFile(folder + "Catalogs/UO_Desc.dat", files[0]);
    nxfuzz::WriteFile(folder + "Catalogs/UOO_Desc.dat", files[1]);
    nxfuzz::WriteFile(folder + "user_Spacecraft.ctl", files[2]);
    FW_SetMediaResolver(&nxfuzz::ResolveIntoMediaRoot);

    SkyViewState view{};
    view.m_jd = 2447000;
    view.m_observerState[0] = 1.0;
    const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(view.m_viewMatrix, m, sizeof m);
    view.m_fieldOfView = 3.0;
    view.m_cosFieldOfView = -1.0;
    view.m_fixedUnit = 32767;
    view.m_projectionScale = 100.0;
    view.m_screenSize[0] = 64;
    view.m_screenSize[1] = 64;
    SkyViewState* saved = g_pSkyViewState;
    g_pSkyViewState = &view;
    RasterInfo raster;
    raster.width = raster.height = 64;

    DisplaySettings s{};
    s.m_spacecraftOn = 1;
    s.m_selectedSpacecraft.SetCatalogueIndex(int16_t(pick % 8) - 1);
    s.m_selectedSpacecraftIndex = int16_t(segment % 20) - 1;
    s.m_selectedSpacecraftMode = 1 + segment % 3;
    s.m_selectedSpacecraftOrbit = 1;
    s.m_selectedSpacecraftPath = 1;
    s.m_spacecraftPreciseOrbit = pick >> 7;
    SpacecraftBlock& block = *const_cast<SpacecraftBlock*>(SettingsBlockView<SpacecraftBlock>(&s.m_spacecraftOn));
    IntegrationRecord* record = InitIntegration();
    OrbitMap orbits;
    SkyItemArray items;
    {
        T_SpaceCraft craft;
        craft.Init(&orbits, nullptr, record);
        craft.SetUserFile(folder + "user_Spacecraft.ctl");
        T_SpaceCraft::s_showMessage = nullptr;
        {
            // A frame's share of a long precise orbit, as the view gives it.
            SmallBodyIntegrationSlice slice(0.05);
            craft.ComputePositions(&raster, &s.m_spacecraftOn, &items);
        }
        for (SkyItem& item : items)
            craft.DrawItem(nullptr, &item, &raster, &s.m_spacecraftOn);
        SpacecraftDescription d;
        for (int32_t id : {-1, 0, 1, 7, 1000, 40000, int32_t(USER_OBJECT_FLAG | 3u)})
            craft.GetDescription(id, &d);
        int32_t jd = 2447000;
        double fraction = 0.5, step = 1.0;
        int16_t activity = 1;
        craft.LimitTimeStep(block, &jd, &fraction, &step, &activity);
        activity = -1;
        craft.LimitTimeStep(block, &jd, &fraction, &step, &activity);
        char name[100];
        craft.GetCurrentName(name);
    }
    IntegrationShuts(record);
    g_pSkyViewState = saved;
    FW_SetMediaResolver(nullptr);
    return 0;
}
