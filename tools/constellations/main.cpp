// nx_build_constellations <d3-celestial data folder> <western sky culture folder> <CATALOGS folder>
// Writes CS_BOUN.DAT, CS_PAT.DAT and CS_INFO.DAT into the CATALOGS folder, placing the
// figure lines' stars from the star files already built there.
#include "tools/lib/constellations_build.h"
#include "tools/lib/stars_build.h"
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: nx_build_constellations <d3-celestial data> <sky culture> <CATALOGS folder>\n");
        return 2;
    }
    const std::string celestial = argv[1], culture = argv[2], catalogs = argv[3];
    try {
        std::vector<ConstellationSource> sources = EmptyConstellationSources();
        ReadBoundarySource(celestial + "/constellations.bounds.json", sources);
        ReadNameSource(celestial + "/constellations.json", sources);
        ReadLineSource(culture + "/constellationship.fab", sources);
        const BuiltConstellationFiles files = BuildConstellationFiles(sources, ReadHipparcosPlaces(catalogs));
        std::string why;
        if (!ValidateConstellationFiles(files, &why)) {
            std::fprintf(stderr, "nx_build_constellations: %s\n", why.c_str());
            return 1;
        }
        if (!WriteBytes(catalogs + "/CS_BOUN.DAT", files.boundaries) ||
            !WriteBytes(catalogs + "/CS_PAT.DAT", files.patterns) || !WriteBytes(catalogs + "/CS_INFO.DAT", files.info)) {
            std::fprintf(stderr, "nx_build_constellations: cannot write into %s\n", catalogs.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nx_build_constellations: %s\n", e.what());
        return 1;
    }
    return 0;
}
