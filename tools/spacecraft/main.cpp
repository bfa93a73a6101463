// Writes Catalogs:UO_Desc.dat and UOO_Desc.dat from the authored mission list; the
// asteroids met are placed from the small-body list.
//   nx_build_spacecraft <missions.txt> <output folder> [<asteroid list>]
#include "tools/lib/spacecraft_build.h"
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {
bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s <missions.txt> <output folder> [<asteroid list>]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<SpacecraftMission> missions;
    SpacecraftFiles files;
    std::string why;
    if (!ParseSpacecraftMissions(text.str(), missions, &why)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], why.c_str());
        return 1;
    }
    if (argc == 4) {
        std::ifstream list(argv[3], std::ios::binary);
        std::stringstream json;
        json << list.rdbuf();
        if (!list || !PlaceAsteroidEncounters(missions, json.str(), &why)) {
            std::fprintf(stderr, "%s: %s\n", argv[3], why.c_str());
            return 1;
        }
    }
    std::vector<std::string> flybys;
    if (!BuildSpacecraftFiles(missions, files, &why, &flybys)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], why.c_str());
        return 1;
    }
    for (const std::string& line : flybys)
        std::printf("  %s\n", line.c_str());
    const std::string folder = argv[2];
    if (!Write(folder + "/UO_Desc.dat", files.missions) || !Write(folder + "/UOO_Desc.dat", files.segments)) {
        std::fprintf(stderr, "cannot write into %s\n", argv[2]);
        return 1;
    }
    std::printf("spacecraft: %zu craft, %zu segments\n", missions.size(), files.decoded.size());
    return 0;
}
