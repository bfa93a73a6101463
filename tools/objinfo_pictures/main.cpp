// Builds the scale pictures of the star information window:
//   nx_build_objinfo_pictures <data folder>
// writes MEDIA/ObjInfo/Star/stari_01.pic (apparent magnitudes), stari_02.pic (absolute
// magnitudes) and stari_03.pic (the HR diagram).
#include "tools/lib/jpegwriter.h"
#include "tools/lib/star_pictures.h"
#include "tools/lib/stars_build.h"
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: nx_build_objinfo_pictures <data folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/MEDIA/ObjInfo/Star/";
    using namespace starpictures;
    const struct {
        const char* name;
        std::vector<uint8_t> rgb;
        int w, h;
    } pictures[] = {{"stari_01.pic", MagnitudeScale(false), kScaleWidth, kScaleHeight},
                    {"stari_02.pic", MagnitudeScale(true), kScaleWidth, kScaleHeight},
                    {"stari_03.pic", HRDiagram(), kHRWidth, kHRHeight}};
    for (const auto& p : pictures) {
        std::vector<uint8_t> jpeg;
        std::string why;
        if (!EncodeJpeg(p.rgb, p.w, p.h, 92, jpeg, &why) || !WriteBytes(folder + p.name, jpeg)) {
            std::fprintf(stderr, "%s: %s\n", p.name, why.empty() ? "cannot write" : why.c_str());
            return 1;
        }
    }
    return 0;
}
