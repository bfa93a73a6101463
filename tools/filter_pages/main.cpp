// Builds the data of the filter box's pages from the catalogues already in the data tree:
//   nx_build_filter_pages <data folder>
// reads CATALOGS/AST_ND.DAT, CS_BOUN.DAT and CS_PAT.DAT and writes INDEX/fastrds.idx,
// MEDIA/Dialogs/ConstInf/Cs_00.pic .. Cs_87.pic, the pages' button pictures
// (MEDIA/FILTERS/Aster256.bmp, Comet256.bmp, Craft256.bmp, Planets.bmp, Moons0.bmp ..
// Moons6.bmp, MEDIA/SKYOBJCT/ICONS/NonStell.bmp) and the magnitude and spectral scales
// (MEDIA/Dialogs/Magnf_01.PIC, starf_02.PIC).
#include "tools/lib/filter_pages_build.h"
#include "tools/lib/jpegwriter.h"
#include "tools/lib/stars_build.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Prints its own message with the path, so callers just return 1. An empty file counts as read and
// gives an empty vector, and the parsers have to deal with that.
bool Read(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", path.c_str());
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Makes the missing folders above the file first, so the output folders need not exist in the data
// tree beforehand. Like Read, it reports a failure itself.
bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (WriteBytes(path, bytes))
        return true;
    std::fprintf(stderr, "%s: cannot write\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // A wrong call exits with 2, failed work with 1, so a build script can tell them apart.
    if (argc != 2) {
        std::fprintf(stderr, "usage: nx_build_filter_pages <data folder>\n");
        return 2;
    }
    const std::string root = argv[1];
    using namespace filterpages_build;
    std::string why;

    std::vector<uint8_t> names, index;
    if (!Read(root + "/CATALOGS/AST_ND.DAT", names))
        return 1;
    // The index is built wholly in memory and written only on success, so a names file that is
    // refused leaves the existing fastrds.idx alone.
    if (!AsteroidNameIndex(names, index, &why)) {
        std::fprintf(stderr, "fastrds.idx: %s\n", why.c_str());
        return 1;
    }
    if (!Write(root + "/INDEX/fastrds.idx", index))
        return 1;

    std::vector<uint8_t> boundaryBytes, patternBytes;
    if (!Read(root + "/CATALOGS/CS_BOUN.DAT", boundaryBytes) || !Read(root + "/CATALOGS/CS_PAT.DAT", patternBytes))
        return 1;
    // Both indexes start zeroed. Each one belongs with the record vector filled by the same
    // parser, and ConstellationPicture needs both pairs, so both files must parse before the loop
    // below.
    ConstellationIndex88 boundaryIndex{}, patternIndex{};
    std::vector<BoundaryRecord> boundaries;
    std::vector<PatternRecord> patterns;
    // The second parser does not run if the first fails, so why holds the reason from the one that
    // stopped the run.
    if (!ParseBoundaryFile(boundaryBytes.data(), boundaryBytes.size(), boundaryIndex, boundaries, &why) ||
        !ParsePatternFile(patternBytes.data(), patternBytes.size(), patternIndex, patterns, &why)) {
        std::fprintf(stderr, "constellation files: %s\n", why.c_str());
        return 1;
    }
    // The one number c selects the constellation and names its file, so the pictures follow the
    // numbering of the catalogue files. The size passed, 172 x 116, is twice the 86 x 58 units in
    // each direction.
    for (int c = 0; c < kConstellationTotal; ++c) {
        // The page's picture place is 86 x 58 dialog units.
        const solar_pictures::Rgb pic = ConstellationPicture(c, boundaryIndex, boundaries, patternIndex, patterns, 172, 116);
        std::vector<uint8_t> jpeg;
        if (!EncodeJpeg(pic.pixels, pic.width, pic.height, 90, jpeg, &why)) {
            std::fprintf(stderr, "constellation picture %d: %s\n", c, why.c_str());
            return 1;
        }
        char name[64];
        // Two digits with a leading zero: constellation 5 becomes Cs_05.pic. The path starts with
        // a slash because it is appended straight to root.
        std::snprintf(name, sizeof name, "/MEDIA/Dialogs/ConstInf/Cs_%02d.pic", c);
        if (!Write(root + name, jpeg))
            return 1;
    }

    // kind and key go unchanged to DisplayLevelStrip, so each row ties a file name to the strip
    // drawn for it.
    const struct {
        const char* file;
        int kind;
        uint8_t key;
    } strips[] = {{"Aster256.bmp", 0, 245}, {"Comet256.bmp", 1, 245}, {"Craft256.bmp", 2, 0}};
    for (const auto& s : strips)
        if (!Write(root + "/MEDIA/FILTERS/" + s.file, solar_pictures::BmpBytes(DisplayLevelStrip(s.kind, s.key))))
            return 1;
    if (!Write(root + "/MEDIA/FILTERS/Planets.bmp", solar_pictures::BmpBytes(ColumnSymbols())) ||
        !Write(root + "/MEDIA/SKYOBJCT/ICONS/NonStell.bmp", solar_pictures::BmpBytes(DeepSkyClassGlyphs())))
        return 1;
    // g numbers both the strip and its file, so strip 3 is always Moons3.bmp; the range 0 to 6
    // gives seven files.
    for (int g = 0; g < 7; ++g)
        if (!Write(root + "/MEDIA/FILTERS/Moons" + std::to_string(g) + ".bmp", solar_pictures::BmpBytes(MoonOptionStrip(g))))
            return 1;
    // The scales of the Stars and Deep Sky pages fill their places of 108 x 16 and 98 x 16
    // dialog units.
    const struct {
        const char* file;
        // Both scales are drawn while this table is initialised, before either is encoded. Their
        // sizes are twice the dialog units in each direction: 108 x 16 gives 216 x 32, and 98 x 16
        // gives 196 x 32.
        solar_pictures::Rgb pic;
    } scales[] = {{"Magnf_01.PIC", MagnitudeScale(216, 32)}, {"starf_02.PIC", SpectralScale(196, 32)}};
    for (const auto& sc : scales) {
        std::vector<uint8_t> jpeg;
        if (!EncodeJpeg(sc.pic.pixels, sc.pic.width, sc.pic.height, 92, jpeg, &why) ||
            !Write(root + "/MEDIA/Dialogs/" + sc.file, jpeg)) {
            std::fprintf(stderr, "%s: %s\n", sc.file, why.c_str());
            return 1;
        }
    }
    return 0;
}
