// Draws the picture of the printed chart's icon block:
//   nx_build_printicon <data folder>
// writes MEDIA/PRINT/PRNICON.BMP, an 8-bit picture of a night sky that darkens
// upwards with a scatter of stars, over which the legend writes the program's name.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 468, kHeight = 358;  // the icon block's content, one pixel a unit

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
        std::fprintf(stderr, "usage: nx_build_printicon <data folder>\n");
        return 2;
    }
    // Palette: 0..191 a ramp from black-blue to a deep evening blue, 192..255 greys
    // up to white for the stars.
    uint8_t palette[256][4] = {};
    for (int i = 0; i < 192; ++i) {
        const double t = i / 191.0;
        palette[i][0] = uint8_t(40 + 120 * t);  // blue
        palette[i][1] = uint8_t(8 + 40 * t);    // green
        palette[i][2] = uint8_t(4 + 16 * t);    // red
    }
    for (int i = 192; i < 256; ++i) {
        const uint8_t g = uint8_t(128 + (i - 192) * 2);
        palette[i][0] = palette[i][1] = palette[i][2] = g;
    }
    const int stride = (kWidth + 3) & ~3;
    std::vector<uint8_t> pixels(size_t(stride) * kHeight, 0);
    for (int y = 0; y < kHeight; ++y)  // rows bottom-up: the sky lightens towards the bottom
        for (int x = 0; x < kWidth; ++x)
            pixels[size_t(y) * stride + x] = uint8_t(191 * (kHeight - 1 - y) / (kHeight - 1));
    uint32_t seed = 20261215;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 260; ++i) {
        const int x = int(next() % kWidth), y = int(next() % kHeight);
        const int level = 192 + int(next() % 64);
        pixels[size_t(y) * stride + x] = uint8_t(level);
        if (level > 245 && x + 1 < kWidth && y + 1 < kHeight) {
            pixels[size_t(y) * stride + x + 1] = uint8_t(level - 20);
            pixels[size_t(y + 1) * stride + x] = uint8_t(level - 20);
        }
    }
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
    const std::string path = std::string(argv[1]) + "/MEDIA/PRINT/PRNICON.BMP";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", path.c_str());
        return 1;
    }
    return 0;
}
