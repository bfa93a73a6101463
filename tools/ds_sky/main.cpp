// Builds CATALOGS:DS_Sky.txt, the landmarks of the deep-sky space views, from the
// public nebula catalogue (decompressed), its name list and the authored list of
// clouds and associations; checks that the file reads back whole.
//   nx_build_ds_sky <catalogue> <names> <authored list> <output file>
#include "objinfo/deepsky/ds_landmarks.h"
#include "tools/lib/ds_sky_build.h"
#include "tools/lib/spritefile.h"
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {
std::string ReadAll(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "nx_build_ds_sky: cannot read %s\n", path);
        std::exit(1);
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
int Die(const std::string& why)
{
    std::fprintf(stderr, "nx_build_ds_sky: %s\n", why.c_str());
    return 1;
}
// About 650 pc and 6.5 kpc: what the 1 and 10 kpc views show (1.3 x the size across).
constexpr double kNear = 650, kFar = 6500;
constexpr size_t kNearCount = 60, kFarCount = 90;
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        return Die("usage: nx_build_ds_sky <catalogue> <names> <authored list> <output file>");
    const std::string raw = ReadAll(argv[1]);
    std::vector<NebulaSource> sources;
    std::string why;
    if (!DecodeNebulaCatalogue(std::vector<uint8_t>(raw.begin(), raw.end()), sources, &why))
        return Die(why);
    std::vector<DeepSkyLandmarkSource> all = CatalogueLandmarks(sources, ReadNebulaNames(ReadAll(argv[2])));
    const size_t fromCatalogue = all.size();
    if (!ReadAuthoredLandmarks(ReadAll(argv[3]), all, &why))
        return Die(why);
    const std::string text = WriteLandmarkFile(all, kNear, kFar, kNearCount, kFarCount);
    const DeepSkyLandmarkSet check = ReadDeepSkyLandmarks(text.data(), text.size());
    if (check.skipped != 0 || check.range[0].empty() || check.range[1].empty())
        return Die("DS_Sky.txt does not read back whole");
    if (!WriteFileBytes(argv[4], std::vector<uint8_t>(text.begin(), text.end())))
        return Die(std::string("cannot write ") + argv[4]);
    std::printf("landmarks: %zu near, %zu far (from %zu catalogue objects with a distance and %zu authored)\n",
                check.range[0].size(), check.range[1].size(), fromCatalogue, all.size() - fromCatalogue);
    return 0;
}
