// Draws the picture of the location dialogs' zoom toggle:
//   nx_build_zoom_picture <data folder>
// writes MEDIA/Dialogs/Zoom.bmp, an 8-bit picture of a magnifying glass with a plus sign
// in its lens. Palette index 255 is the transparent background the button's face shows
// through.
#include "tools/lib/solar_pictures.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 76, kHeight = 21;
constexpr uint8_t kKey = 255, kRim = 1, kGlass = 2, kHandle = 3, kPlus = 4;

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: nx_build_zoom_picture <data folder>\n");
        return 2;
    }
    solar_pictures::Indexed picture;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.pixels.assign(size_t(kWidth) * kHeight, kKey);
    const uint32_t colours[5] = {0x000000, 0x282828, 0xAAD7EB, 0x6E3C1E, 0xA01414};   // 0x00RRGGBB
    for (int i = 0; i < 5; ++i)
        picture.palette[i] = colours[i];
    picture.palette[kKey] = 0xC0C0C0;
    auto put = [&](int x, int y, uint8_t c) {
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight)
            picture.pixels[size_t(y) * kWidth + size_t(x)] = c;
    };
    const double cx = kWidth / 2.0 - 4, cy = 8.5, r = 6.5;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d <= r - 1.5)
                put(x, y, kGlass);
            else if (d <= r)
                put(x, y, kRim);
        }
    for (int i = 0; i < 6; ++i)   // the handle, down to the right
        for (int w = 0; w < 3; ++w)
            put(int(cx + 4 + i + w), int(cy + 5 + i), kHandle);
    for (int i = -3; i <= 3; ++i) {   // the plus sign
        put(int(cx) + i, int(cy), kPlus);
        put(int(cx), int(cy) + i, kPlus);
    }
    const std::vector<uint8_t> bytes = solar_pictures::BmpBytes(picture);
    const std::string path = std::string(argv[1]) + "/MEDIA/Dialogs/Zoom.bmp";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", path.c_str());
        return 1;
    }
    return 0;
}
