// nx_build_milkyway <d3-celestial data folder> <CATALOGS folder>: writes MILKYWAY.DAT.
#include "framework/skyfigure.h"
#include "tools/lib/milkyway_build.h"
#include "tools/lib/stars_build.h"
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: nx_build_milkyway <d3-celestial data> <CATALOGS folder>\n");
        return 2;
    }
    try {
        const std::vector<uint8_t> bytes = WriteMilkyWayFile(ReadMilkyWaySource(std::string(argv[1]) + "/mw.json"));
        SkyFigureList check;
        std::string why;
        if (!ReadMilkyWayFile(bytes.data(), bytes.size(), check, &why)) {
            std::fprintf(stderr, "nx_build_milkyway: the file written does not read back: %s\n", why.c_str());
            return 1;
        }
        if (!WriteBytes(std::string(argv[2]) + "/MILKYWAY.DAT", bytes)) {
            std::fprintf(stderr, "nx_build_milkyway: cannot write into %s\n", argv[2]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nx_build_milkyway: %s\n", e.what());
        return 1;
    }
    return 0;
}
