// Builds the comet catalogue of the data tree from the planetarium data package's comet
// list (comets.dat, JPL small-body database) and the historic apparitions of the other
// planetarium package's comet list (ssystem_1000comets.ini), with the magnitude terms of
// the minor-planet comet list (cometels.json, unpacked) and of that list:
//   nx_build_comets <comets.dat> <ssystem_1000comets.ini> <cometels.json> <CATALOGS folder> <INDEX folder>
// Writes COM_SPH.DAT, COM_DIDX.DAT, COM_DESC.DAT and FCOMNAM.IDX, with each periodic comet's
// newest element set also moved by integration to the catalogue's epoch (the asteroids'
// kAsteroidCatalogueEpoch), checks the element file and the name index (ranges disjoint and
// covering every set) and prints counts.
#include "tools/lib/smallbody_build.h"
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <string>
#include <thread>

static bool Read(const char* path, std::string& text)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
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
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: nx_build_comets <comets.dat> <ssystem_1000comets.ini> <cometels.json> <CATALOGS> <INDEX>\n");
        return 2;
    }
    std::string json, ini, magnitudes;
    if (!Read(argv[1], json) || !Read(argv[2], ini) || !Read(argv[3], magnitudes)) {
        std::fprintf(stderr, "nx_build_comets: cannot read the sources\n");
        return 1;
    }
    CometFiles files;
    std::string why;
    const int threads = int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    if (!BuildCometFiles(json, ini, files, &why, magnitudes, kAsteroidCatalogueEpoch, threads)) {
        std::fprintf(stderr, "nx_build_comets: %s\n", why.c_str());
        return 1;
    }
    const std::string catalogs = argv[4], index = argv[5];
    if (!Write(catalogs + "/COM_SPH.DAT", files.elements) || !Write(catalogs + "/COM_DIDX.DAT", files.designations) ||
        !Write(catalogs + "/COM_DESC.DAT", files.descriptions) || !Write(index + "/FCOMNAM.IDX", files.nameIndex)) {
        std::fprintf(stderr, "nx_build_comets: cannot write the files\n");
        return 1;
    }
    std::printf("comets: %ld, element sets: %ld (%ld historic apparitions)\n", files.comets, files.sets,
                files.historicSets);
    std::printf("  magnitude terms: %ld from the comet lists, %ld from M1 with K = 10\n", files.slopesListed,
                files.slopesAssumed);
    std::printf("  elliptic %ld, near-parabolic %ld, hyperbolic %ld; set 781: %s\n", files.kindCounts[0],
                files.kindCounts[1], files.kindCounts[2], files.setAt781.c_str());
    std::printf("  periodic comets moved to JD %.1f: %ld\n", kAsteroidCatalogueEpoch, files.movedSets);
    for (const std::string& s : files.notMoved)
        std::printf("  not moved, its orbit could not be followed: %s\n", s.c_str());
    for (const std::string& s : files.unlabelled)
        std::printf("  not moved, its label is another set's: %s\n", s.c_str());
    return 0;
}
