// Builds the asteroid catalogue of the data tree from the planetarium data package's
// asteroid list (asteroids.dat, JPL small-body database, elements at one epoch):
//   nx_build_asteroids <asteroids.dat> <output folder>
// Writes AST_SPH.DAT, AST_ND.DAT and AST_DESC.DAT with every orbit moved by integration
// to the catalogue's one epoch (kAsteroidCatalogueEpoch), checks the element file with the
// reader's validation (groups recomputed from the stored orbits) and prints the counts.
#include "tools/lib/smallbody_build.h"
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

static bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: nx_build_asteroids <asteroids.dat> <output folder>\n");
        return 2;
    }
    std::error_code ec;
    std::ifstream in;
    if (std::filesystem::is_regular_file(argv[1], ec))
        in.open(argv[1], std::ios::binary);
    if (!in.is_open()) {
        std::fprintf(stderr, "nx_build_asteroids: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    AsteroidFiles files;
    std::string why;
    const int threads = int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    if (!BuildAsteroidFiles(text, files, &why, kAsteroidCatalogueEpoch, threads)) {
        std::fprintf(stderr, "nx_build_asteroids: %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    const std::string dir = argv[2];
    if (!Write(dir + "/AST_SPH.DAT", files.elements) || !Write(dir + "/AST_ND.DAT", files.names) ||
        !Write(dir + "/AST_DESC.DAT", files.descriptions)) {
        std::fprintf(stderr, "nx_build_asteroids: cannot write into %s\n", dir.c_str());
        return 1;
    }
    static const char* const kGroups[13] = {"Earth crossing", "Mars crossing", "Amor", "Apollo", "Aten",
                                            "Cybele", "Griqua", "Hilda", "Hungaria", "Phocaea",
                                            "Trojan", "Kuiper", "others"};
    std::printf("asteroids: %ld, elements at JD %.1f\n", files.count, kAsteroidCatalogueEpoch);
    for (const std::string& s : files.notMoved)
        std::printf("  kept at its listed epoch, its orbit could not be followed: %s\n", s.c_str());
    for (const std::string& s : files.skipped)
        std::printf("  left out, no complete orbit: %s\n", s.c_str());
    for (int g = 0; g < 13; ++g)
        std::printf("  %-15s %ld\n", kGroups[g], files.groupCounts[g]);
    return 0;
}
