// The night diagram's pictures of the Moon's phases: 24-bit bottom-up bitmap files read
// whole.
#pragma once
#include <cstdint>
#include <vector>

struct DiaryPicture24 {
    int width = 0, height = 0;
    std::vector<uint8_t> rows;  // bottom row first, each padded to 4 bytes
    // False when the file is missing or not of that kind (at most 1024 x 1024).
    bool Read(const char* path);
    // Blue, green and red of a pixel, the row counted from the top (as RGB() packs them).
    uint32_t Pixel(int x, int row) const
    {
        const uint8_t* p = &rows[size_t((width * 3 + 3) / 4 * 4) * size_t(height - 1 - row) + size_t(x) * 3];
        return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
    }
};
