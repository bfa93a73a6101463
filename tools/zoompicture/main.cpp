// Draws the picture of the location dialogs' zoom toggle:
//   nx_build_zoom_picture <data folder>
// writes MEDIA/Dialogs/Zoom.bmp, an 8-bit picture of a magnifying glass with a plus sign
// in its lens. Palette index 255 is the transparent background the button's face shows
// through.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 76, kHeight = 21;
constexpr uint8_t kKey = 255, kRim = 1, kGlass = 2, kHandle = 3, kPlus = 4;

void Put16(std::vector<uint8_t>& f, size_t at, uint16_t v)
{
    f[at] = uint8_t(v), f[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        f[at + size_t(i)] = uint8_t(v >> (8 * i));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: nx_build_zoom_picture <data folder>\n");
        return 2;
    }
    uint8_t palette[256][4] = {};   // blue, green, red, 0
    const uint8_t colours[5][3] = {{0, 0, 0}, {40, 40, 40}, {235, 215, 170}, {30, 60, 110}, {20, 20, 160}};
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 3; ++c)
            palette[i][c] = colours[i][c];
    palette[kKey][0] = 192, palette[kKey][1] = 192, palette[kKey][2] = 192;

    // Rows top-down while drawing; the file stores them bottom-up.
    std::vector<uint8_t> image(size_t(kWidth) * kHeight, kKey);
    auto put = [&](int x, int y, uint8_t c) {
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight)
            image[size_t(y) * kWidth + size_t(x)] = c;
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

    const int stride = (kWidth + 3) & ~3;
    std::vector<uint8_t> pixels(size_t(stride) * kHeight, kKey);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[size_t(kHeight - 1 - y) * stride + size_t(x)] = image[size_t(y) * kWidth + size_t(x)];
    const uint32_t offset = 14 + 40 + 256 * 4;
    std::vector<uint8_t> f(offset + pixels.size(), 0);
    f[0] = 'B', f[1] = 'M';
    Put32(f, 2, uint32_t(f.size()));
    Put32(f, 10, offset);
    Put32(f, 14, 40);
    Put32(f, 18, kWidth);
    Put32(f, 22, kHeight);
    Put16(f, 26, 1);
    Put16(f, 28, 8);
    Put32(f, 34, uint32_t(pixels.size()));
    Put32(f, 46, 256);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 4; ++c)
            f[54 + size_t(i) * 4 + size_t(c)] = palette[i][c];
    std::copy(pixels.begin(), pixels.end(), f.begin() + offset);
    const std::string path = std::string(argv[1]) + "/MEDIA/Dialogs/Zoom.bmp";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", path.c_str());
        return 1;
    }
    return 0;
}
