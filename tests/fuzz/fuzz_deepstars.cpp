// The deep star files from outside: ST_HD.SPH and ST_SPH_3.DAT are taken from the input
// (beside an empty bright file and name list); walking every zone with every catalogue
// on, and the searches near a point, must stay inside what was read.
#include "framework/displaysettings.h"
#include "framework/objectref.h"
#include "fuzz_files.h"
#include "platform/afx.h"
#include "sky/skyframe.h"
#include "sky/stars.h"
#include <cstdint>
#include <cstring>
#include <string>

namespace {
void Quiet(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = nxfuzz::Folder();
    static const bool made = [&] {
        // A bright file with an empty zone index and an empty name list: valid, no stars.
        const std::vector<uint8_t> index(size_t(kStarIndexSize), 0);
        nxfuzz::WriteFile(folder + "ST_RAM_3.DAT", index);
        nxfuzz::WriteFile(folder + "NAMES.BIN", nullptr, 0);
        nxfuzz::WriteFile(folder + "ST_HIP.SPH", index);
        return true;
    }();
    (void)made;
    T_Stars::s_report = Quiet;
    const auto files = nxfuzz::SplitFiles(data, size, 2);
    nxfuzz::WriteFile(folder + "ST_HD.SPH", files[0]);
    nxfuzz::WriteFile(folder + "ST_SPH_3.DAT", files[1]);

    T_Stars layer;
    layer.SetCatalogueFolder(folder);
    layer.SetUserStarFile(folder + "none.ctl");
    DisplaySettings s;
    std::memset(&s, 0, sizeof s);
    s.m_starsOn = 1;
    s.m_starCatalogue = 14;  // every file
    s.m_starDrawMode = 1;
    s.m_starFaintLimit = 254;
    s.m_starSpectralRange[1] = 127;
    s.m_starLuminosityRange[1] = 7;
    s.m_starUndefinedFlags = 3;
    layer.SetSettings(&s.m_starsOn);
    if (!layer.LoadCatalogue())
        return 0;
    int16_t zones[kStarZoneCount];
    for (int16_t& z : zones)
        z = 1;
    StarWalk w;
    StarRecord r;
    Vector3 d;
    int n = 0;
    while (layer.NextStar(zones, w, r, d) && n < 4000) {
        CString text;
        layer.GetFullDesignation(r, text);
        ++n;
    }
    ObjectRefArray found;
    layer.FindNear(1.0, 0.2, &found, 0.3);
    layer.FindNear(4.0, -1.2, &found, 0.3);
    return 0;
}
