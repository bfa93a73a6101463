// Builds the planet data of the data tree:
//   nx_build_planets <data folder> <pl_info.tsv>
// writes PLANDATA/KEPLTABL.DAT, CATALOGS/PL_INFO.DAT and the Sun and corona pictures
// MEDIA/SKYOBJCT/IMAGES/SUN/11.00 .. 11.10, checking each against the readers' limits.
#include "tools/lib/planets_info.h"
#include "tools/lib/planets_kepler.h"
#include "tools/lib/planets_sun.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {
// Builds three kinds of planet data in a fixed order: the Kepler table, the planet catalogue, then
// the Sun pictures. Each step makes its bytes in memory through a library call, and Write puts
// them on disk in one go. The first failure prints its reason and ends the run with exit code 1,
// so files written by earlier steps stay in place. The target folders must exist already, because
// opening an output stream does not create them.
bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", path.c_str());
        return false;
    }
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: nx_build_planets <data folder> <pl_info.tsv>\n");
        return 2;
    }
    const std::string root = argv[1];
    const auto table = kepltabl::Build();
    std::string why;
    // Checked before encoding, so a table that breaks a limit leaves the existing file untouched.
    if (!kepltabl::Check(table, &why)) {
        std::fprintf(stderr, "Kepler table: %s\n", why.c_str());
        return 1;
    }
    if (!Write(root + "/PLANDATA/KEPLTABL.DAT", kepltabl::Encode(table)))
        return 1;

    std::vector<plinfo::Body> bodies;
    if (!plinfo::ReadTable(argv[2], bodies, &why)) {
        std::fprintf(stderr, "%s: %s\n", argv[2], why.c_str());
        return 1;
    }
    if (!Write(root + "/CATALOGS/PL_INFO.DAT", plinfo::Encode(bodies)))
        return 1;

    for (int n = 0; n <= 10; ++n) {
        char name[16];
        // Two digits with a leading zero: n = 3 gives 11.03.
        std::snprintf(name, sizeof name, "11.%02d", n);
        std::vector<uint8_t> jpeg;
        if (!sunpic::Build(n, jpeg, &why)) {
            std::fprintf(stderr, "Sun picture %d: %s\n", n, why.c_str());
            return 1;
        }
        if (!Write(root + "/MEDIA/SKYOBJCT/IMAGES/SUN/" + name, jpeg))
            return 1;
    }
    return 0;
}
