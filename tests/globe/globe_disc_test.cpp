// The flat disc and the body dot, against an exact pixel-centre rule.
#include "globe/globe_disc.h"

#include <gtest/gtest.h>

namespace {

// Pixels of the colour value in a 5-6-5 raster whose pixel-centre rule differs from the
// drawing: returns the count of wrong pixels.
int WrongPixels(const RasterBuffer& buf, double cx, double cy, double r, uint32_t value)
{
    const RasterInfo info = buf.Info();
    int wrong = 0;
    for (int row = 0; row < info.height; ++row)
        for (int col = 0; col < info.width; ++col) {
            const double dx = col - cx, dy = (info.height - 1 - row) - cy;
            const bool inside = r < 1.0 ? false : dx * dx + dy * dy <= r * r;
            if (inside != (buf.Pixel(col, row) == value))
                ++wrong;
        }
    return wrong;
}

}  // namespace

TEST(GlobeDisc, MatchesThePixelCentreRuleWhereverTheCentreLies)
{
    struct Case {
        const char* what;
        double cx, cy, r;
    };
    // 40 x 30 raster: W1 = 39, H1 = 29.
    const Case cases[] = {
        {"inside", 20.3, 14.6, 9.2},
        {"cut by the left edge", 2.5, 15.0, 8.0},
        {"cut by the top and right", 37.0, 27.5, 6.4},
        {"centre left of the raster", -5.0, 10.0, 12.0},
        {"centre beyond the bottom-left corner", -4.0, -3.0, 14.0},
        {"centre beyond the top-right corner", 45.0, 34.0, 11.0},
        {"covering the whole raster", 20.0, 15.0, 200.0},
        {"touching the raster by one row", 20.0, -5.0, 5.0},
        {"missing the raster", -10.0, 15.0, 9.0},
        {"exactly one pixel", 10.0, 10.0, 1.0},
    };
    for (const Case& c : cases) {
        RasterBuffer buf(40, 30, PixelFormat::Rgb565);
        FillRaster(buf.Info(), RGB(0, 0, 0));
        FillClippedDisc(buf.Info(), c.cx, c.cy, c.r, RGB(255, 255, 255));
        EXPECT_EQ(0, WrongPixels(buf, c.cx, c.cy, c.r, 0xFFFF)) << c.what;
    }
}

TEST(GlobeDisc, ServesRastersTallerThanOldRowTables)
{
    RasterBuffer buf(8, 1700, PixelFormat::Rgb555);
    FillRaster(buf.Info(), RGB(0, 0, 0));
    FillClippedDisc(buf.Info(), 3.0, 1650.0, 40.0, RGB(255, 255, 255));
    EXPECT_EQ(0, WrongPixels(buf, 3.0, 1650.0, 40.0, 0x7FFF));
    EXPECT_EQ(0x7FFFu, buf.Pixel(3, 1699 - 1690));  // a row above 1600
}

TEST(GlobeDisc, TinyDiscLightsThePixelUnderItsCentre)
{
    RasterBuffer buf(10, 10, PixelFormat::Rgb565);
    FillRaster(buf.Info(), RGB(0, 0, 0));
    FillScreenDisc(buf.Info(), 4.9, 7.1, 0.3, RGB(255, 255, 255));
    int lit = 0;
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 10; ++col)
            lit += buf.Pixel(col, row) == 0xFFFF;
    EXPECT_EQ(1, lit);
    EXPECT_EQ(0xFFFFu, buf.Pixel(4, 7));
    // Off the raster: nothing.
    FillScreenDisc(buf.Info(), -0.5, 3.0, 0.3, RGB(255, 0, 0));
    EXPECT_EQ(0u, buf.Pixel(0, 3));
}

TEST(GlobeDisc, DotKeepsThePartOnTheRaster)
{
    struct Case {
        int x;
        int columns;  // lit columns
    };
    const int W = 12;
    const Case cases[] = {{0, 2}, {1, 3}, {W - 2, 3}, {W - 1, 2}, {-2, 0}};
    for (const Case& c : cases) {
        RasterBuffer buf(W, 8, PixelFormat::Rgb565);
        FillRaster(buf.Info(), RGB(0, 0, 0));
        DrawBodyDot(buf.Info(), c.x, 4, 3, 3, 0xFFE0);
        int lit = 0;
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < W; ++col)
                if (buf.Pixel(col, row) == 0xFFE0) {
                    ++lit;
                    EXPECT_LE(std::abs(col - c.x), 1);
                    EXPECT_LE(std::abs(row - 4), 1);
                }
        EXPECT_EQ(3 * c.columns, lit) << "x = " << c.x;
    }
    // 5-5-5: 0xFFE0 becomes the 5-5-5 yellow.
    RasterBuffer b555(6, 6, PixelFormat::Rgb555);
    FillRaster(b555.Info(), RGB(0, 0, 0));
    DrawBodyDot(b555.Info(), 2, 2, 3, 3, 0xFFE0);
    EXPECT_EQ(0x7FE0u, b555.Pixel(2, 2));
}
