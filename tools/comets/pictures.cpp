// Writes the comet pictures: COMET.JPG (the tail) and COMET_HEAD.JPG (the head), grey
// JPEG streams of our own artwork (tools/lib/smallbody_build.h).
//   nx_build_comet_pictures <MEDIA/SKYOBJCT/IMAGES/COMET folder>
#include "tools/lib/jpegwriter.h"
#include "tools/lib/smallbody_build.h"
#include <cstdio>
#include <string>

namespace {

bool Write(const std::string& path, const GreyImage& image)
{
    std::vector<uint8_t> jpeg;
    std::string why;
    if (!EncodeGreyJpeg(image.pixels, image.width, image.height, 90, jpeg, &why)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), why.c_str());
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "%s: cannot write\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(jpeg.data(), 1, jpeg.size(), f) == jpeg.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <comet picture folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    if (!Write(folder + "/COMET.JPG", CometTailImage()) || !Write(folder + "/COMET_HEAD.JPG", CometHeadImage()))
        return 1;
    return 0;
}
