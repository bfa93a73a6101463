// Builds the deep-sky catalogue: non_st_float.sph, ns_names.bin, CATALOGS.TAB and the
// nine description files, from the public nebula catalogue (decompressed), its name
// list and the authored list of radio and X-ray sources.
//   nx_build_deepsky <catalogue> <names> <active sources> <output folder>
#include "tools/lib/deepsky_build.h"
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {
std::string ReadAll(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "nx_build_deepsky: cannot read %s\n", path);
        std::exit(1);
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
int Die(const std::string& why)
{
    std::fprintf(stderr, "nx_build_deepsky: %s\n", why.c_str());
    return 1;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        return Die("usage: nx_build_deepsky <catalogue> <names> <active sources> <output folder>");
    const std::string raw = ReadAll(argv[1]);
    std::vector<NebulaSource> sources;
    std::string why;
    if (!DecodeNebulaCatalogue(std::vector<uint8_t>(raw.begin(), raw.end()), sources, &why))
        return Die(why);
    const auto names = ReadNebulaNames(ReadAll(argv[2]));
    std::vector<ActiveSource> active;
    if (!ReadActiveSources(ReadAll(argv[3]), active, &why))
        return Die(why);
    DeepSkyBuild build;
    if (!BuildDeepSky(sources, names, active, build, &why) || !WriteDeepSkyFiles(build, argv[4], &why))
        return Die(why);
    static const char* const kClassNames[kDcCount] = {
        "open clusters", "globular clusters", "clusters with nebulosity", "elliptical galaxies",
        "spiral galaxies", "barred spiral galaxies", "irregular galaxies", "planetary nebulae",
        "bright nebulae", "dark nebulae", "radio sources", "X-ray sources", "quasars", "BL Lac objects"};
    int perClass[kDcCount] = {};
    for (const DeepSkyObject& o : build.objects)
        ++perClass[DeepSkyClassOf(o.record.subtype)];
    std::printf("deep sky: %zu of %zu catalogue objects, %zu names\n", build.objects.size(), sources.size(),
                build.names.size());
    for (int c = 0; c < kDcCount; ++c)
        std::printf("  %-26s %6d\n", kClassNames[c], perClass[c]);
    return 0;
}
