// Golden pictures of 5-6-5 rasters: the raster as 0x00RRGGBB (each channel's levels
// widened to 8 bits) compared with tests/golden/<name>.png, the picture written beside
// the build's tests when it differs.
#pragma once
#include "framework/raster.h"
#include "platform/winuser.h"
#include "tests/support/gui_testing.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

inline std::vector<DWORD> Rgb565Picture(const RasterBuffer& buf)
{
    const RasterInfo info = buf.Info();
    std::vector<DWORD> out;
    for (int row = 0; row < info.height; ++row)
        for (int col = 0; col < info.width; ++col) {
            const uint32_t v = buf.Pixel(col, row);
            out.push_back(DWORD((((v >> 8) & 0xF8) << 16) | (((v >> 3) & 0xFC) << 8) | ((v << 3) & 0xF8)));
        }
    return out;
}

// A channel off by more than 8 makes a pixel differ; at most maxDifferentFraction of the
// golden's lit pixels may.
inline void ExpectGolden565(const RasterBuffer& buf, const char* name, double maxDifferentFraction)
{
    const RasterInfo info = buf.Info();
    const std::string golden = std::string(NX_TEST_DATA) + "/../golden/" + name + ".png";
    const std::string actual = std::string(NX_BUILD_DIR) + "/tests/" + name + "_actual.png";
    std::string why;
    EXPECT_TRUE(NXCompareWithGolden(Rgb565Picture(buf), info.width, info.height, golden.c_str(), 8,
                                    maxDifferentFraction, actual.c_str(), &why))
        << why;
}
