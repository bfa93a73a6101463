// Builds the pictures of the planet, Sun, moon and asteroid information windows:
//   nx_build_solar_pictures <data folder>
// writes MEDIA/FILTERS/Plan256.bmp, MEDIA/SKYOBJCT/ICONS/Asteroid.bmp and the pages'
// pictures under MEDIA/ObjInfo.
#include "tools/lib/jpegwriter.h"
#include "tools/lib/solar_pictures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: nx_build_solar_pictures <data folder>\n");
        return 2;
    }
    const std::string root = argv[1];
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
