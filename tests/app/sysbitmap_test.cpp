#include "document/sysbitmap.h"
#include <gtest/gtest.h>

TEST(SysColorBitmaps, FixedColoursTakeTheSystemColours)
{
    RGBQUAD table[4] = {};
    table[0] = RGBQUAD{255, 0, 255, 0};   // blue, green, red: (255, 0, 255) magenta
    table[1] = RGBQUAD{0, 0, 1, 0};       // (1, 0, 0): not a fixed colour
    table[2] = RGBQUAD{192, 192, 192, 0};
    table[3] = RGBQUAD{0, 0, 0, 0};
    ReplaceWithSysColors(table, 4);
    auto is = [](const RGBQUAD& q, COLORREF c) {
        return q.rgbRed == GetRValue(c) && q.rgbGreen == GetGValue(c) && q.rgbBlue == GetBValue(c);
    };
    EXPECT_TRUE(is(table[0], GetSysColor(COLOR_WINDOW)));
    EXPECT_EQ(table[1].rgbRed, 1);
    EXPECT_EQ(table[1].rgbGreen, 0);
    EXPECT_TRUE(is(table[2], GetSysColor(COLOR_BTNFACE)));
    EXPECT_TRUE(is(table[3], GetSysColor(COLOR_BTNTEXT)));
}

TEST(SysColorBitmaps, AMissingResourceLeavesNoBitmap)
{
    CBitmap bitmap;
    EXPECT_EQ(LoadBitmapWithSysColorsId(&bitmap, 31999), 0);
    EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
}
