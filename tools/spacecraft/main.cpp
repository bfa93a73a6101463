// Writes Catalogs:UO_Desc.dat and UOO_Desc.dat from the authored mission list.
//   nx_build_spacecraft <missions.txt> <output folder>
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
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <missions.txt> <output folder>\n", argv[0]);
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
    if (!ParseSpacecraftMissions(text.str(), missions, &why) || !BuildSpacecraftFiles(missions, files, &why)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], why.c_str());
        return 1;
    }
    const std::string folder = argv[2];
    if (!Write(folder + "/UO_Desc.dat", files.missions) || !Write(folder + "/UOO_Desc.dat", files.segments)) {
        std::fprintf(stderr, "cannot write into %s\n", argv[2]);
        return 1;
    }
    std::printf("spacecraft: %zu craft, %zu segments\n", missions.size(), files.decoded.size());
    return 0;
}
