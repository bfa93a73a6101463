// Builds the comet catalogue of the data tree from the planetarium data package's comet
// list (comets.dat, JPL small-body database) and the historic apparitions of the other
// planetarium package's comet list (ssystem_1000comets.ini):
//   nx_build_comets <comets.dat> <ssystem_1000comets.ini> <CATALOGS folder> <INDEX folder>
// Writes COM_SPH.DAT, COM_DIDX.DAT, COM_DESC.DAT and FCOMNAM.IDX, checks the element
// file and the name index (ranges disjoint and covering every set) and prints counts.
#include "tools/lib/smallbody_build.h"
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

static bool Read(const char* path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return true;
}

static bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: nx_build_comets <comets.dat> <ssystem_1000comets.ini> <CATALOGS> <INDEX>\n");
        return 2;
    }
    std::string json, ini;
    if (!Read(argv[1], json) || !Read(argv[2], ini)) {
        std::fprintf(stderr, "nx_build_comets: cannot read the sources\n");
        return 1;
    }
    CometFiles files;
    std::string why;
    if (!BuildCometFiles(json, ini, files, &why)) {
        std::fprintf(stderr, "nx_build_comets: %s\n", why.c_str());
        return 1;
    }
    const std::string catalogs = argv[3], index = argv[4];
    if (!Write(catalogs + "/COM_SPH.DAT", files.elements) || !Write(catalogs + "/COM_DIDX.DAT", files.designations) ||
        !Write(catalogs + "/COM_DESC.DAT", files.descriptions) || !Write(index + "/FCOMNAM.IDX", files.nameIndex)) {
        std::fprintf(stderr, "nx_build_comets: cannot write the files\n");
        return 1;
    }
    std::printf("comets: %ld, element sets: %ld (%ld historic apparitions)\n", files.comets, files.sets,
                files.historicSets);
    std::printf("  elliptic %ld, near-parabolic %ld, hyperbolic %ld; set 781: %s\n", files.kindCounts[0],
                files.kindCounts[1], files.kindCounts[2], files.setAt781.c_str());
    return 0;
}
