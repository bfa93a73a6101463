// Builds the loading picture of the splash window:
//   nx_build_splash <data folder>
// writes MEDIA/Start/Loading.pic.
#include "tools/lib/jpegwriter.h"
#include "tools/lib/splash.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: nx_build_splash <data folder>\n");
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/MEDIA/Start/Loading.pic";
    std::vector<uint8_t> jpeg;
    std::string why;
    if (!EncodeJpeg(splash::Render(), splash::kSize, splash::kSize, 90, jpeg, &why)) {
        std::fprintf(stderr, "Loading.pic: %s\n", why.c_str());
        return 1;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", path.c_str());
        return 1;
    }
    return 0;
}
