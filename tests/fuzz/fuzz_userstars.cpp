// The user's own star file (user_Stars.ctl) from outside, beside an empty bright file:
// loading it, walking every zone, and each user star's designation, description record
// and apparent place must stay inside what was read.
#include "framework/displaysettings.h"
#include "fuzz_files.h"
#include "platform/afx.h"
#include "sky/skyframe.h"
#include "sky/stars.h"
#include <cstring>

namespace {
void Quiet(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = nxfuzz::Folder();
    static const bool made = [&] {
        const std::vector<uint8_t> index(size_t(kStarIndexSize), 0);
        nxfuzz::WriteFile(folder + "ST_RAM_3.DAT", index);
        nxfuzz::WriteFile(folder + "NAMES.BIN", nullptr, 0);
        return true;
    }();
    (void)made;
    T_Stars::s_report = Quiet;
    nxfuzz::WriteFile(folder + "user_Stars.ctl", data, size);
    T_Stars layer;
    layer.SetCatalogueFolder(folder);
    layer.SetUserStarFile(folder + "user_Stars.ctl");
    DisplaySettings s;
    std::memset(&s, 0, sizeof s);
    s.m_starsOn = 1;
    s.m_starCatalogue = 14;
    s.m_starDrawMode = 1;
    s.m_starFaintLimit = 90;  // to magnitude 7: the walk needs no deep file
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
        layer.GetDesignation(r.number, text);
        const uint8_t* info = nullptr;
        layer.GetInfoRecord(r.number, 0, &info);
        double ra, dec;
        layer.GetApparentPosition(r.number, 2451545, 0.0, ra, dec, 0);
        ++n;
    }
    return 0;
}
