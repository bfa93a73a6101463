// Deep-sky files from outside: the catalogue, the names, the catalogue table, a
// description file and the user objects are all taken from the input; loading, walking
// every zone with every class shown, designations of the objects walked and of ids
// taken from the input, and table lookups must stay inside what was read.
#include "framework/displaysettings.h"
#include "framework/settingsblocks.h"
#include "platform/afx.h"
#include "sky/nonstellars.h"
#include "sky/skyframe.h"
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
    const std::string& folder = nxfuzz::Folder();
    DeepSkyCatalogue::s_report = Quiet;
    static const char* const kFiles[] = {"non_st_float.sph", "ns_names.bin", "CATALOGS.TAB", "GAL.DAT", "user.ctl"};
    const auto files = nxfuzz::SplitFiles(data, size, 5);
    for (int i = 0; i < 5; ++i)
        nxfuzz::WriteFile(folder + kFiles[i], files[size_t(i)]);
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
