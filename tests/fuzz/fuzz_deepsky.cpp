// Deep-sky files from outside: the catalogue, the names, the catalogue table, a
// description file and the user objects are all taken from the input; loading, walking
// every zone with every class shown, designations of the objects walked and of ids
// taken from the input, and table lookups must stay inside what was read.
#include "framework/displaysettings.h"
#include "framework/settingsblocks.h"
#include "platform/afx.h"
#include "sky/nonstellars.h"
#include "sky/skyframe.h"
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
void Quiet(const char*) {}

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = "/tmp/nx_fuzz_deepsky_" + std::to_string(::getpid()) + "/";
    static bool made = (std::system(("mkdir -p " + folder).c_str()), true);
    (void)made;
    DeepSkyCatalogue::s_report = Quiet;
    static const char* const kFiles[] = {"non_st_float.sph", "ns_names.bin", "CATALOGS.TAB", "GAL.DAT", "user.ctl"};
    if (size < 5)
        return 0;
    const uint8_t* p = data + 5;
    size_t left = size - 5;
    unsigned total = 0;
    for (int i = 0; i < 5; ++i)
        total += data[i] + 1u;
    for (int i = 0; i < 5; ++i) {
        size_t n = i == 4 ? left : left * (data[i] + 1u) / total;
        if (n > left)
            n = left;
        // The catalogue gets a readable index more often when the input is long enough.
        WriteFile(folder + kFiles[i], p, n);
        p += n;
        left -= n;
    }
    T_NonStellars layer;
    layer.Catalogue().SetFolder(folder);
    layer.Catalogue().SetUserFile(folder + "user.ctl");
    layer.LoadCatalogue();
    DeepSkyBlock s{};
    s.m_deepSkyOn = 1;
    s.m_deepSkyLabels = kDsLabelNames;
    for (int i = 0; i < 3; ++i)
        s.m_deepSkyGroupStyle[i] = kDsGroupShown | kDsGroupOutline;
    s.m_activeSourcesOn = 1;
    for (int i = 0; i < 16; ++i)
        s.m_deepSkyClassOn[i] = 1;
    s.m_deepSkyMagnitudeRange[0] = 0;
    s.m_deepSkyMagnitudeRange[1] = 255;
    s.m_deepSkyLabelLimit = 255;
    s.m_deepSkyUndefinedMagnitude = 1;
    DeepSkyWalk walk;
    DeepSkyShown o;
    int n = 0;
    std::string d;
    while (layer.NextObject(nullptr, s, walk, o) && n++ < 2000) {
        layer.Catalogue().GetDesignation(o.id, d);
        (void)layer.Catalogue().Name(o.record.nameIndex);
    }
    // Ids from the input itself.
    for (size_t i = 0; i + 4 <= size && i < 64; i += 4) {
        int32_t id;
        std::memcpy(&id, data + i, 4);
        layer.Catalogue().GetDesignation(id, d);
    }
    const std::string& t = layer.Catalogue().Table();
    for (const char* section : {"OCL", "GAL", "PLN", "QSO", ""})
        for (int code = -1; code < 6; ++code) {
            CatalogueTableLine(t.data(), t.size(), section, code, d);
            CatalogueTableLineBySubstring(t.data(), t.size(), section, code, d);
        }
    return 0;
}
