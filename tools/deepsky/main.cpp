// Builds the deep-sky catalogue: non_st_float.sph, ns_names.bin, CATALOGS.TAB, the
// nine description files and the outline figures GALAXY.DAT, from the public nebula
// catalogue (decompressed), its name list and outline list, the outlines of the
// Magellanic Clouds and the authored list of radio and X-ray sources; and the
// synthetic pictures of the Messier objects and of the object families.
//   nx_build_deepsky <catalogue> <names> <outlines> <LMC outline> <SMC outline>
//                    <active sources> <catalogue folder> <picture folder>
#include "tools/lib/deepsky_build.h"
#include "tools/lib/deepsky_figures.h"
#include "tools/lib/deepsky_pictures.h"
#include "tools/lib/figure_writer.h"
#include "tools/lib/spritefile.h"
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
    if (argc != 9)
        return Die("usage: nx_build_deepsky <catalogue> <names> <outlines> <LMC outline> <SMC outline> "
                   "<active sources> <catalogue folder> <picture folder>");
    const std::string raw = ReadAll(argv[1]);
    std::vector<NebulaSource> sources;
    std::string why;
    if (!DecodeNebulaCatalogue(std::vector<uint8_t>(raw.begin(), raw.end()), sources, &why))
        return Die(why);
    const auto names = ReadNebulaNames(ReadAll(argv[2]));
    std::vector<ActiveSource> active;
    if (!ReadActiveSources(ReadAll(argv[6]), active, &why))
        return Die(why);
    std::vector<SkyOutline> outlines;
    SkyOutline lmc, smc;
    if (!ReadNebulaOutlines(ReadAll(argv[3]), outlines, &why) || !ReadCloudOutline(ReadAll(argv[4]), lmc, &why) ||
        !ReadCloudOutline(ReadAll(argv[5]), smc, &why))
        return Die(why);
    DeepSkyBuild build;
    if (!BuildDeepSky(sources, names, active, build, &why))
        return Die(why);
    std::vector<DeepSkyPictureFile> pictures;
    std::vector<GalaxyFigureSource> figures;
    std::vector<std::string> outlinesLeft;
    if (!BuildDeepSkyPictures(build, pictures, &why) ||
        !BuildDeepSkyFigures(build, outlines, lmc, smc, figures, &why, &outlinesLeft) ||
        !WriteDeepSkyFiles(build, argv[7], &why))
        return Die(why);
    // The figure file as the layer reads it.
    const std::vector<uint8_t> figureFile = WriteGalaxyFigureFile(figures);
    SkyFigureList check;
    if (!ReadFigureFile(figureFile.data(), figureFile.size(), FigureTag::GalaxyFile, check, &why) ||
        check.size() != figures.size())
        return Die("GALAXY.DAT does not read back: " + why);
    if (!WriteFileBytes(std::string(argv[7]) + "/GALAXY.DAT", figureFile))
        return Die(std::string("cannot write into ") + argv[7]);
    for (const DeepSkyPictureFile& p : pictures)
        if (!WriteFileBytes(std::string(argv[8]) + "/" + p.name, p.jpeg))
            return Die(std::string("cannot write into ") + argv[8]);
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
    std::printf("  outline figures: %zu (the two Magellanic Clouds, %zu bright nebulae from %zu of %zu outlines)\n",
                figures.size(), figures.size() - 2, outlines.size() - outlinesLeft.size(), outlines.size());
    std::string left;
    for (const std::string& d : outlinesLeft)
        left += (left.empty() ? "" : ", ") + (d.empty() ? std::string("(no designation)") : d);
    std::printf("  outlines of no bright nebula in the catalogue: %s\n", left.c_str());
    std::printf("  pictures: %zu (%zu own, the rest families)\n", pictures.size(), pictures.size() - 9);
    return 0;
}
