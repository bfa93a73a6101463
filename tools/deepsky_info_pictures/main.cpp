// Writes the scale pictures and pictograms of the deep-sky information pages into
// MEDIA/ObjInfo/DeepSky of the data tree.
//   nx_build_deepsky_info_pictures <folder>
#include "tools/lib/deepsky_info_pictures.h"
#include "tools/lib/jpegwriter.h"
#include "tools/lib/spritefile.h"
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: nx_build_deepsky_info_pictures <folder>\n");
        return 1;
    }
    int written = 0;
    for (const InfoPicture& p : DeepSkyInfoPictures()) {
        std::vector<uint8_t> jpeg;
        std::string why;
        if (!EncodeJpeg(p.rgb, p.width, p.height, 92, jpeg, &why) ||
            !WriteFileBytes(std::string(argv[1]) + "/" + p.name, jpeg)) {
            std::fprintf(stderr, "nx_build_deepsky_info_pictures: %s %s\n", p.name.c_str(), why.c_str());
            return 1;
        }
        ++written;
    }
    std::printf("deep-sky information pictures: %d\n", written);
    return 0;
}
