#include "tools/lib/splash.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace splash {

namespace {

// 5 x 7 capitals for the name; one row a byte, bit 4 the leftmost column.
struct Glyph {
    char c;
    uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
};

const Glyph* Find(char c)
{
    for (const Glyph& g : kGlyphs)
        if (g.c == c)
            return &g;
    return nullptr;
}

void Put(std::vector<uint8_t>& rgb, int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    if (x < 0 || y < 0 || x >= kSize || y >= kSize)
        return;
    uint8_t* p = &rgb[(size_t(y) * kSize + size_t(x)) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

// Text in capitals, each glyph pixel a scale x scale block, centred on cx.
void DrawText(std::vector<uint8_t>& rgb, const char* text, int cx, int top, int scale)
{
    const int n = int(std::strlen(text));
    const int width = (n * 6 - 1) * scale;
    int x = cx - width / 2;
    for (const char* c = text; *c; ++c, x += 6 * scale) {
        const Glyph* g = Find(*c);
        if (!g)
            continue;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g->rows[row] & (0x10 >> col))
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            Put(rgb, x + col * scale + dx, top + row * scale + dy, 235, 228, 200);
    }
}

}  // namespace

std::vector<uint8_t> Render()
{
    std::vector<uint8_t> rgb(size_t(kSize) * kSize * 3);
    const int horizon = 232;
    // Twilight: deep blue overhead, a warm glow at the horizon, dark ground below.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (y >= horizon + int(6 * std::sin(x * 0.031) + 4 * std::sin(x * 0.087))) {
                Put(rgb, x, y, 8, 10, 12);
                continue;
            }
            const double t = double(y) / horizon;
            const double glow = std::pow(t, 6.0);
            Put(rgb, x, y, uint8_t(4 + 150 * glow), uint8_t(8 + 70 * glow), uint8_t(30 + 60 * t - 40 * glow));
        }
    // Stars from a fixed linear congruential sequence: the same picture every build.
    uint32_t seed = 20261214u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < 260; ++i) {
        const int x = int(next() % kSize);
        const int y = int(next() % (horizon - 40));
        const int level = 90 + int(next() % 166) - y / 3;
        const uint8_t v = uint8_t(std::clamp(level, 40, 255));
        Put(rgb, x, y, v, v, uint8_t(std::min(255, v + 10)));
        if (level > 230) {  // the brightest get a small cross
            for (int d = -1; d <= 1; d += 2) {
                Put(rgb, x + d, y, v / 2, v / 2, v / 2);
                Put(rgb, x, y + d, v / 2, v / 2, v / 2);
            }
        }
    }
    DrawText(rgb, "NIMBOLUX 3", kSize / 2, 110, 4);
    return rgb;
}

}  // namespace splash
