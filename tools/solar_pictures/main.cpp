// Builds the pictures of the planet, Sun, moon and asteroid information windows:
//   nx_build_solar_pictures <data folder> [<PL_INFO2.TXT source>]
// writes MEDIA/FILTERS/Plan256.bmp, MEDIA/SKYOBJCT/ICONS/Asteroid.bmp and the pages'
// pictures under MEDIA/ObjInfo; with the authored magnetic data (UTF-8) also
// CATALOGS/PL_INFO2.TXT, in the program's Windows-1252 text.
#include "platform/core_cp1252.h"
#include "tools/lib/jpegwriter.h"
#include "tools/lib/solar_pictures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {
bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        std::fprintf(stderr, "%s: cannot write\n", path.c_str());
    return bool(out);
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: nx_build_solar_pictures <data folder> [<PL_INFO2.TXT source>]\n");
        return 2;
    }
    const std::string root = argv[1];
    if (argc == 3) {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read\n", argv[2]);
            return 1;
        }
        const std::string utf8((std::istreambuf_iterator<char>(in)), {});
        std::string text, why;
        if (!NXUtf8To1252(utf8, text, why)) {
            std::fprintf(stderr, "%s: %s\n", argv[2], why.c_str());
            return 1;
        }
        if (!Write(root + "/CATALOGS/PL_INFO2.TXT", std::vector<uint8_t>(text.begin(), text.end())))
            return 1;
    }
    using namespace solar_pictures;
    if (!Write(root + "/MEDIA/FILTERS/Plan256.bmp", BmpBytes(IconStrip())) ||
        !Write(root + "/MEDIA/SKYOBJCT/ICONS/Asteroid.bmp", BmpBytes(GlyphStrip())))
        return 1;
    for (const auto& [name, picture] : PagePictures()) {
        std::vector<uint8_t> jpeg;
        std::string why;
        if (!EncodeJpeg(picture.pixels, picture.width, picture.height, 90, jpeg, &why)) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
            return 1;
        }
        if (!Write(root + "/MEDIA/ObjInfo/" + name, jpeg))
            return 1;
    }
    return 0;
}
