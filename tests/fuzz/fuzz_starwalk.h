// What the star fuzzers share: the layer's settings and the walk over every zone.
#pragma once
#include "framework/displaysettings.h"
#include "fuzz_files.h"
#include "sky/skyframe.h"
#include "sky/stars.h"
#include <cstring>
#include <string>

namespace nxfuzz {

// The star reports (a missing or damaged file) are dropped.
inline void QuietStars(const char*) {}

// Every star shown up to `faintLimit`, whatever its class, from `catalogue`.
inline DisplaySettings StarSettings(uint8_t catalogue, uint8_t faintLimit)
{
    DisplaySettings s;
    std::memset(&s, 0, sizeof s);
    s.m_starsOn = 1;
    s.m_starCatalogue = catalogue;
    s.m_starDrawMode = 1;
    s.m_starFaintLimit = faintLimit;
    s.m_starSpectralRange[1] = 127;
    s.m_starLuminosityRange[1] = 7;
    s.m_starUndefinedFlags = 3;
    return s;
}

// A bright-star file with an empty zone index and an empty name list: valid, no stars.
inline void WriteEmptyBrightFiles(const std::string& folder)
{
    const std::vector<uint8_t> index(size_t(kStarIndexSize), 0);
    WriteFile(folder + "ST_RAM_3.DAT", index);
    WriteFile(folder + "NAMES.BIN", nullptr, 0);
}

// Points the layer at the folder's catalogue and the user file, with the settings s,
// and loads it.
inline bool LoadStars(T_Stars& layer, const std::string& folder, const std::string& userFile, DisplaySettings& s)
{
    layer.SetCatalogueFolder(folder);
    layer.SetUserStarFile(userFile);
    layer.SetSettings(&s.m_starsOn);
    return layer.LoadCatalogue() != 0;
}

// Walks every zone (at most `limit` stars), calling visit(record) for each star.
template <class Visit>
int WalkEveryZone(T_Stars& layer, int limit, Visit visit)
{
    int16_t zones[kStarZoneCount];
    for (int16_t& z : zones)
        z = 1;
    StarWalk w;
    StarRecord r;
    Vector3 d;
    int n = 0;
    while (n < limit && layer.NextStar(zones, w, r, d)) {
        visit(r);
        ++n;
    }
    return n;
}

}  // namespace nxfuzz
