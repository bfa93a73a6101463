// The deep-sky symbols drawn as pixel runs set exactly the pixels the sprite drawer
// sets for every frame of the built symbol set, inside the raster and across each of
// its edges, on 16-bit and 8-bit rasters.
#include "framework/raster.h"
#include "framework/sprite.h"
#include "sky/deepsky_symbols.h"
#include "tests/support/sky_view.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(DeepSkySymbolRuns, SetTheSamePixelsAsTheSpriteDrawer)
{
    auto symbols = skyview::LoadIcons(NX_BUILD_DIR, "NSSPRITE.DAT");
    if (!symbols)
        GTEST_SKIP() << "sprite files not built";
    DeepSkySymbolRuns runs;
    ASSERT_TRUE(runs.Build(*symbols));
    ASSERT_EQ(runs.FrameCount(), symbols->FrameCount());
    // A palette table that maps every colour to index 7, for the 8-bit raster.
    const std::vector<uint8_t> palette(65536, 7);
    const uint8_t* savedPalette = GetRasterPaletteTable();
    SetRasterPaletteTable(palette.data());
    const int w = 40, h = 30;
    // Inside, on and beyond each edge (the drawer leaves the last column and row).
    const int places[][2] = {{20, 15}, {0, 15},  {-3, 15}, {w - 1, 15}, {w - 2, 15}, {w + 2, 15},
                             {20, 0},  {20, -4}, {20, h - 1}, {20, h - 2}, {20, h + 3}, {-2, -2}, {w, h}};
    for (int format : {int(PixelFormat::Rgb565), int(PixelFormat::Indexed8)}) {
        RasterBuffer plain(w, h, format), fast(w, h, format);
        for (int frame = 0; frame < symbols->FrameCount(); ++frame)
            for (const auto& p : places) {
                FillRaster(plain.Info(), 0);
                FillRaster(fast.Info(), 0);
                SetSpriteRaster(plain.Info());
                const uint16_t colour = SetSpriteColour(255, 102, 0);
                symbols->DrawSolid(p[0], p[1], frame);
                runs.Draw(fast.Info(), p[0], p[1], frame, colour);
                int lit = 0, differ = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        lit += plain.Pixel(x, y) != 0;
                        differ += plain.Pixel(x, y) != fast.Pixel(x, y);
                    }
                EXPECT_EQ(differ, 0) << "format " << format << ", frame " << frame << " at " << p[0] << ", " << p[1];
                if (p[0] == 20 && p[1] == 15) {
                    EXPECT_GT(lit, 0) << "frame " << frame << " draws something";
                }
            }
    }
    SetRasterPaletteTable(savedPalette);
}

}  // namespace
