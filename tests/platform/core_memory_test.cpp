#include "platform/windows.h"
#include <cstring>
#include <gtest/gtest.h>

TEST(CoreGlobalMemory, MoveableBlocksLockUnlockAndZeroFill)
{
    HGLOBAL h = GlobalAlloc(GHND, 100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 100u);
    BYTE* p = (BYTE*)GlobalLock(h);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(p[i], 0) << i;
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
    EXPECT_EQ(GlobalHandle(p), h);  // handle from the locked pointer
    std::memset(p, 0x5A, 100);
    EXPECT_FALSE(GlobalUnlock(h));

    // Growing keeps the contents and zero-fills the new part; the handle stays.
    HGLOBAL h2 = GlobalReAlloc(h, 100000, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_EQ(h2, h);
    EXPECT_EQ(GlobalSize(h), 100000u);
    p = (BYTE*)GlobalLock(h);
    EXPECT_EQ(p[0], 0x5A);
    EXPECT_EQ(p[99], 0x5A);
    EXPECT_EQ(p[100], 0);
    EXPECT_EQ(p[99999], 0);
    GlobalUnlock(h);

    // A request that cannot be met fails and leaves the block as it was.
    EXPECT_EQ(GlobalReAlloc(h, (SIZE_T)1 << 40, GMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GlobalSize(h), 100000u);
    p = (BYTE*)GlobalLock(h);
    EXPECT_EQ(p[50], 0x5A);
    GlobalUnlock(h);

    // A locked moveable block does not move unless the caller allows it.
    GlobalLock(h);
    EXPECT_EQ(GlobalReAlloc(h, 400000, 0), nullptr);
    GlobalUnlock(h);

    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalLock(h), nullptr);  // freed handles are refused
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalFree(h), h);
}

TEST(CoreGlobalMemory, FixedBlocksAreTheirOwnAddress)
{
    HGLOBAL h = GlobalAlloc(GPTR, 16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalLock(h), h);
    EXPECT_EQ(GlobalHandle(h), h);
    EXPECT_EQ(((BYTE*)h)[15], 0);
    GlobalUnlock(h);
    std::memcpy(h, "fixed", 6);
    HGLOBAL g = GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ((const char*)GlobalLock(g), "fixed");
    GlobalUnlock(g);
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, (SIZE_T)0x80000000u), nullptr);  // over 2 GB
    EXPECT_EQ(GlobalFree(g), nullptr);
    EXPECT_EQ(GlobalHandle((const BYTE*)&g), nullptr);  // not a block
}
