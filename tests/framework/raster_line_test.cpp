// Line drawer: the run tables of the run-sliced algorithm, end points, formats.
#include "framework/line.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <set>
#include <utility>

namespace {
using Pixels = std::set<std::pair<int, int>>;

Pixels Written(const RasterBuffer& r)
{
    Pixels out;
    for (int y = 0; y < r.Info().height; ++y)
        for (int x = 0; x < r.Info().width; ++x)
            if (r.Pixel(x, y))
                out.insert({x, y});
    return out;
}

Pixels Line(int x1, int y1, int x2, int y2, int w = 40, int h = 30)
{
    RasterBuffer r(w, h, PixelFormat::Rgb565);
    SetLineRaster(r.Info());
    SetLineColour(255, 255, 255);
    DrawRasterLine(x1, y1, x2, y2);
    return Written(r);
}

Pixels Runs(std::initializer_list<std::pair<int, int>> rowSpans)
{
    Pixels p;
    int y = 0;
    for (auto [a, b] : rowSpans) {
        for (int x = a; x <= b; ++x)
            p.insert({x, y});
        ++y;
    }
    return p;
}
}  // namespace

TEST(RasterLine, RunTablesOfTheRunSlicedAlgorithm)
{
    // Runs of 2, 3, 4 and 2 pixels.
    EXPECT_EQ(Line(0, 0, 10, 3), Runs({{0, 1}, {2, 4}, {5, 8}, {9, 10}}));
    // Whole step 4 without remainder: initial run 2, final run 3.
    EXPECT_EQ(Line(0, 0, 8, 2), Runs({{0, 1}, {2, 5}, {6, 8}}));
    // y-major lines are the same runs down the columns.
    Pixels t;
    for (auto [x, y] : Runs({{0, 1}, {2, 4}, {5, 8}, {9, 10}}))
        t.insert({y, x});
    EXPECT_EQ(Line(0, 0, 3, 10), t);
}

TEST(RasterLine, SpecialCasesAndEndPoints)
{
    EXPECT_EQ(Line(5, 5, 5, 5), Pixels({{5, 5}}));
    Pixels diag;
    for (int i = 0; i <= 7; ++i)
        diag.insert({i, i});
    EXPECT_EQ(Line(0, 0, 7, 7), diag);
    EXPECT_EQ(Line(3, 4, 3, 8).size(), 5u);
    EXPECT_EQ(Line(9, 4, 2, 4).size(), 8u);
    // Every line: both ends drawn, one pixel per step of the major axis,
    // 8-connected, and the same pixels in both directions.
    std::srand(7);
    for (int i = 0; i < 400; ++i) {
        int x1 = std::rand() % 40, y1 = std::rand() % 30, x2 = std::rand() % 40, y2 = std::rand() % 30;
        Pixels a = Line(x1, y1, x2, y2), b = Line(x2, y2, x1, y1);
        ASSERT_EQ(a, b) << x1 << "," << y1 << " " << x2 << "," << y2;
        ASSERT_TRUE(a.count({x1, y1}) && a.count({x2, y2}));
        ASSERT_EQ(int(a.size()), std::max(std::abs(x2 - x1), std::abs(y2 - y1)) + 1);
        for (auto [x, y] : a) {
            bool adjacent = false;
            for (auto [u, v] : a)
                adjacent |= (u != x || v != y) && std::abs(u - x) <= 1 && std::abs(v - y) <= 1;
            ASSERT_TRUE(adjacent || a.size() == 1);
        }
    }
}

TEST(RasterLine, ColoursInEachFormat)
{
    std::vector<uint8_t> table(65536, 0);
    const uint16_t v565 = ((200 >> 3) << 11) | (((100 >> 2) << 5) & 0x7FF) | ((50 >> 3) & 0x1F);
    table[v565] = 123;
    SetRasterPaletteTable(table.data());
    struct Case {
        int format;
        uint32_t want;
    } cases[] = {
        {PixelFormat::Rgb565, v565},
        {PixelFormat::Rgb555, (((200 >> 3) << 10) & 0x7FFF) | (((100 >> 3) << 5) & 0x3FF) | (50 >> 3)},
        {PixelFormat::Indexed8, 123},
    };
    for (const Case& c : cases) {
        for (bool bottomUp : {false, true}) {
            RasterBuffer r(9, 9, c.format, bottomUp);
            SetLineRaster(r.Info());
            SetLineColour(200, 100, 50);
            DrawRasterLine(8, 0, 0, 8);
            for (int i = 0; i <= 8; ++i)
                EXPECT_EQ(r.Pixel(8 - i, i), c.want) << c.format;
            EXPECT_EQ(Written(r).size(), 9u);
        }
    }
    SetRasterPaletteTable(nullptr);
}

TEST(RasterLine, ClippedLinesStayInsideTheRaster)
{
    // Lines with ends far outside are cut at the raster's border; nothing is
    // written outside (the guard rows and columns of a larger buffer stay 0).
    const int W = 20, H = 12;
    std::srand(11);
    for (int i = 0; i < 300; ++i) {
        RasterBuffer big(W + 2, H + 2, PixelFormat::Rgb565);
        RasterInfo inner = big.Info();
        inner.width = W;
        inner.height = H;
        inner.pixels = big.Row(1) + 2;
        SetLineRaster(inner);
        SetLineColour(255, 255, 255);
        int x1 = std::rand() % 80 - 30, y1 = std::rand() % 60 - 25, x2 = std::rand() % 80 - 30,
            y2 = std::rand() % 60 - 25;
        DrawClippedRasterLine(x1, y1, x2, y2);
        for (int x = 0; x < W + 2; ++x) {
            ASSERT_EQ(big.Pixel(x, 0), 0u);
            ASSERT_EQ(big.Pixel(x, H + 1), 0u);
        }
        for (int y = 0; y < H + 2; ++y) {
            ASSERT_EQ(big.Pixel(0, y), 0u);
            ASSERT_EQ(big.Pixel(W + 1, y), 0u);
        }
    }
    // A line wholly inside is drawn exactly as DrawRasterLine draws it.
    RasterBuffer r(W, H, PixelFormat::Rgb565);
    SetLineRaster(r.Info());
    SetLineColour(255, 255, 255);
    DrawClippedRasterLine(1, 1, 15, 6);
    EXPECT_EQ(Written(r), Line(1, 1, 15, 6, W, H));
}
