/*
 * Checks that RGB stores red lowest and that the getters undo it.
 */
#include "platform/windows.h"
#include <gtest/gtest.h>

TEST(WinTypes, ColourMacrosPackAsBGR)
{
    COLORREF c = RGB(0x12, 0x34, 0x56);
    EXPECT_EQ(c, 0x00563412u);
    EXPECT_EQ(GetRValue(c), 0x12);
    EXPECT_EQ(GetGValue(c), 0x34);
    EXPECT_EQ(GetBValue(c), 0x56);
}
