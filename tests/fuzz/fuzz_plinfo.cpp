// The planets' table CATALOGS:PL_INFO.DAT from outside: loaded by a new scene, its
// names read, and a frame drawn with every body shown as a labelled disc.
#include "../sky/planets_view_fixture.h"
#include "fuzz_files.h"
#include "fuzz_frame.h"
#include "sky/planets.h"
#include <cstring>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        std::filesystem::create_directories(nxfuzz::Folder() + "CATALOGS");
        nxfuzz::UseMediaRoot(nxfuzz::Folder());
        return true;
    }();
    (void)ready;
    nxfuzz::WriteFile(nxfuzz::Folder() + "CATALOGS/PL_INFO.DAT", data, size);

    SkyFrameScope frameScope;
    T_Sky sky;
    sky.Init();
    T_Planets* planets = sky.GetPlanetsLayer();
    if (!planets)
        return 0;
    size_t total = 0;
    for (int b = -1; b <= kSolarBodies; ++b)
        total += std::strlen(planets->BodyName(b));
    (void)total;

    DisplaySettings settings;
    std::memset(&settings, 0, sizeof settings);
    settings.m_limitingMagnitude = 6.0f;
    settings.m_baseLimitingMagnitude = 6.0f;
    settings.m_planetsOn = 1;
    settings.m_starLabels = 1;
    for (int b = 0; b < kSolarBodies; ++b) {
        settings.m_bodyOptions[0][b] = 2;  // discs
        settings.m_bodyOptions[1][b] = 1;  // magnified
        settings.m_bodyMagnification[b] = 4;
        settings.m_bodyOptions[3][b] = 10;  // labelled
    }
    // Towards Jupiter on 2020 December 21 (Saturn beside it), and a wide field.
    const double towards[3] = {0.2, -0.9, -0.4};
    SkyViewState narrow = ViewAt(2459205, 0.25, towards, 0.05, nxfuzz::kFrameWidth, nxfuzz::kFrameHeight);
    nxfuzz::DrawSmallFrame(sky, narrow, settings);
    SkyViewState wide = ViewAt(2459205, 0.25, towards, 2.5, nxfuzz::kFrameWidth, nxfuzz::kFrameHeight);
    nxfuzz::DrawSmallFrame(sky, wide, settings);
    return 0;
}
