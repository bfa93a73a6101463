// Raster primitives over plain memory: fills, colour conversion, pixel tests.
#include "framework/raster.h"
#include <gtest/gtest.h>

// Fills small buffers and compares their raw memory, then checks row layout, colour conversion and
// single-pixel comparison on values worked out by hand. Indexed8 results depend on a palette table
// installed through SetRasterPaletteTable, which is state shared between tests. The tests that
// install a local table therefore pass nullptr at their end, before the vector is destroyed.
TEST(RasterMemory, FillCoversEveryByteOfEveryRowInEachFormat)
{
    std::vector<uint8_t> table(65536, 0);
    // The table is indexed by the 16-bit Rgb565 value of a colour, hence 65536 entries.
    table[Rgb565FromColour(RGB(0, 0, 0))] = 0x2A;
    table[Rgb565FromColour(RGB(10, 200, 30))] = 0x51;
    SetRasterPaletteTable(table.data());
    struct Case {
        int format;
        COLORREF colour;
        std::vector<uint8_t> pattern;  // bytes repeating from the start of each row
    } cases[] = {
        {PixelFormat::Indexed8, RGB(0, 0, 0), {0x2A}},
        {PixelFormat::Indexed8, RGB(10, 200, 30), {0x51}},
        {PixelFormat::Rgb565, RGB(255, 128, 8), {0x01, 0xFC}},  // 0xFC01
        {PixelFormat::Rgb555, RGB(255, 128, 8), {0x01, 0x7E}},  // 0x7E01
        {PixelFormat::Rgb32, RGB(1, 2, 3), {3, 2, 1, 0}},
        {PixelFormat::Rgb24, RGB(1, 2, 3), {3, 2, 1}},
    };
    for (const Case& c : cases) {
        // Width 5 in Indexed8 gives rows of 8 bytes, so three padding bytes must be filled too;
        // width 8 has none.
        for (int width : {1, 5, 7, 8}) {
            for (bool bottomUp : {true, false}) {
                RasterBuffer r(width, 3, c.format, bottomUp);
                // 0xEE occurs in none of the patterns, so a byte the fill skips fails the
                // comparison.
                std::fill(r.Memory().begin(), r.Memory().end(), 0xEE);
                FillRaster(r.Info(), c.colour);
                for (size_t i = 0; i < r.Memory().size(); ++i) {
                    // The pattern restarts at each row, which matters for Rgb24, where a row's
                    // length need not be a multiple of 3.
                    size_t inRow = i % size_t(r.RowBytes());
                    ASSERT_EQ(r.Memory()[i], c.pattern[inRow % c.pattern.size()])
                        << "format " << c.format << " width " << width << " byte " << i;
                }
            }
        }
    }
    SetRasterPaletteTable(nullptr);
}

TEST(RasterMemory, RowZeroIsTheTopRow)
{
    RasterBuffer up(5, 4, PixelFormat::Indexed8, true);
    EXPECT_EQ(up.RowBytes(), 8);
    // Bottom-up rows lie in reverse order in memory, so stepping down one row goes back 8 bytes.
    EXPECT_EQ(up.Info().pitch, -8);
    // pixels + (height - 1) * pitch is the first byte of the memory.
    EXPECT_EQ(up.Info().pixels + 3 * up.Info().pitch, up.Memory().data());
    RasterBuffer down(5, 4, PixelFormat::Rgb565, false);
    // Five 2-byte pixels take 10 bytes, padded to 12.
    EXPECT_EQ(down.Info().pitch, 12);
    EXPECT_EQ(down.Info().pixels, down.Memory().data());
    EXPECT_EQ(down.Info().printScaleX, 1);
    EXPECT_EQ(down.Info().printScaleY, 1);
}

TEST(RasterMemory, ColourToPixelAndPixelDiffers)
{
    std::vector<uint8_t> table(65536, 0);
    table[0xFFFF] = 255;
    SetRasterPaletteTable(table.data());
    EXPECT_EQ(ColourToPixel(PixelFormat::Rgb565, RGB(255, 255, 255)), 0xFFFFu);
    EXPECT_EQ(ColourToPixel(PixelFormat::Rgb555, RGB(255, 255, 255)), 0x7FFFu);
    EXPECT_EQ(ColourToPixel(PixelFormat::Indexed8, RGB(255, 255, 255)), 255u);
    EXPECT_EQ(ColourToPixel(PixelFormat::Rgb24, RGB(1, 2, 3)), RGB(1, 2, 3));
    // One unit per channel: 8 >> 3 gives 0x0800 for red and 0x0001 for blue, 4 >> 2 gives 0x0020
    // for green.
    EXPECT_EQ(ColourToPixel(PixelFormat::Rgb565, RGB(8, 4, 8)), 0x0821u);
    const uint8_t row8[] = {7, 9};
    EXPECT_EQ(PixelDiffers(row8, 1, PixelFormat::Indexed8, 9), 0);
    EXPECT_EQ(PixelDiffers(row8, 0, PixelFormat::Indexed8, 9), 1);
    const uint16_t row16[] = {0x1234, 0xFFFF};
    // The second argument is a byte offset, not a pixel index: 2 selects the second 16-bit pixel.
    EXPECT_EQ(PixelDiffers(reinterpret_cast<const uint8_t*>(row16), 2, PixelFormat::Rgb565, 0xFFFF), 0);
    EXPECT_EQ(PixelDiffers(reinterpret_cast<const uint8_t*>(row16), 0, PixelFormat::Rgb555, 0xFFFF), 1);
    const uint8_t row24[] = {0, 0, 0, 3, 2, 1};  // blue, green, red of RGB(1, 2, 3)
    EXPECT_EQ(PixelDiffers(row24, 3, PixelFormat::Rgb24, RGB(1, 2, 3)), 0);
    // Red and blue are swapped here, so a comparison in the wrong byte order would wrongly find a
    // match.
    EXPECT_EQ(PixelDiffers(row24, 3, PixelFormat::Rgb32, RGB(3, 2, 1)), 1);
    SetRasterPaletteTable(nullptr);
}
