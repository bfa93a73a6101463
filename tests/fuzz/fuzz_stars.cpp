// Star files from outside: the bright-star file, the Hipparcos file, the names, the
// description files are all taken from the input; loading, walking every zone, the
// queries and the description reads must stay inside what was read.
#include "fuzz_starwalk.h"
#include "platform/afx.h"

// The input's files, in the order of SplitFiles (the seed maker writes them so).
const char* const kStarsFuzzFiles[] = {"ST_RAM_3.DAT", "ST_HIP.SPH",  "NAMES.BIN",
                                       "st_desc.bas",  "st_desc.add", "st_desc.dms"};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = nxfuzz::Folder();
    T_Stars::s_report = nxfuzz::QuietStars;
    const auto files = nxfuzz::SplitFiles(data, size, 6);
    for (int i = 0; i < 6; ++i)
        nxfuzz::WriteFile(folder + kStarsFuzzFiles[i], files[size_t(i)]);
    nxfuzz::WriteFile(folder + "ST_HD.SPH", nullptr, 0);
    nxfuzz::WriteFile(folder + "ST_SPH_3.DAT", nullptr, 0);

    T_Stars layer;
    DisplaySettings s = nxfuzz::StarSettings(2, 254);
    s.m_starsOn = 0;
    if (!nxfuzz::LoadStars(layer, folder, folder + "none.ctl", s))
        return 0;
    int n = nxfuzz::WalkEveryZone(layer, 2000, [&](const StarRecord& r) {
        CString text;
        layer.GetFullDesignation(r, text);
        layer.GetDesignation(r.number, text);
        double ra, dec;
        layer.GetApparentPosition(r.number, 2451545, 0.0, ra, dec, 0);
    });
    if (T_StarDescReader* desc = layer.DescReader()) {
        for (const uint8_t* rec = desc->ReadFirst(); rec && n < 4000; rec = desc->ReadNext())
            ++n;
        for (int k = 0; k < 4; ++k)
            desc->ReadMultipleStarBlock(k);
    }
    return 0;
}
