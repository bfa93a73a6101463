// Star files from outside: the bright-star file, a deep file, the names and the
// description files are all taken from the input; loading, walking every zone, the
// queries and the description reads must stay inside what was read.
#include "framework/displaysettings.h"
#include "platform/afx.h"
#include "sky/skyframe.h"
#include "sky/stars.h"
#include "fuzz_files.h"
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
void Quiet(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = fuzzfiles::Folder("nx_fuzz_stars_");
    T_Stars::s_report = Quiet;
    // The input is cut into five parts by its first five bytes (relative sizes).
    static const char* const kFiles[] = {"ST_RAM_3.DAT", "ST_HIP.SPH", "NAMES.BIN", "st_desc.bas", "st_desc.add"};
    if (!fuzzfiles::SplitInput(data, size, folder, kFiles, 5))
        return 0;
    fuzzfiles::WriteFile(folder + "ST_HD.SPH", nullptr, 0);
    fuzzfiles::WriteFile(folder + "ST_SPH_3.DAT", nullptr, 0);
    fuzzfiles::WriteFile(folder + "st_desc.dms", data, size < 64 ? size : 64);

    T_Stars layer;
    layer.SetCatalogueFolder(folder);
    layer.SetUserStarFile(folder + "none.ctl");
    DisplaySettings s;
    std::memset(&s, 0, sizeof s);
    s.m_starCatalogue = 2;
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
    while (layer.NextStar(zones, w, r, d) && n < 2000) {
        CString text;
        layer.GetFullDesignation(r, text);
        layer.GetDesignation(r.number, text);
        double ra, dec;
        layer.GetApparentPosition(r.number, 2451545, 0.0, ra, dec, 0);
        ++n;
    }
    if (T_StarDescReader* desc = layer.DescReader()) {
        for (const uint8_t* rec = desc->ReadFirst(); rec && n < 4000; rec = desc->ReadNext())
            ++n;
        for (int k = 0; k < 4; ++k)
            desc->ReadMultipleStarBlock(k);
    }
    return 0;
}
