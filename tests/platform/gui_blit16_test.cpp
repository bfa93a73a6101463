// The copy of 16-bit surfaces onto 32-bit ones: every 5-6-5 and 5-5-5 value gives the
// colour the layer reads back from the 16-bit surface, on windows and on memory
// bitmaps, at any offset and width, and alike for small copies and large ones.
#include "platform/afx.h"
#include "tests/support/memory_canvas.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A 16-bit (5-6-5 unless asked for 5-5-5) or 32-bit memory bitmap.
struct Dib : MemoryCanvas {
    Dib(int w, int h, int bitCount, bool is565 = true) : MemoryCanvas(w, h, bitCount, is565) {}
};

// The colour of a 16-bit value as GetPixel reports it from the 16-bit surface.
uint32_t Expected(uint16_t v, bool is565)
{
    if (is565)
        return uint32_t(((v >> 11) & 31) << 3) << 16 | uint32_t(((v >> 5) & 63) << 2) << 8 | uint32_t((v & 31) << 3);
    return uint32_t(((v >> 10) & 31) << 3) << 16 | uint32_t(((v >> 5) & 31) << 3) << 8 | uint32_t((v & 31) << 3);
}

}  // namespace

TEST(GuiBlit16, EveryValueReachesAMemoryBitmapAndItsTopByteStays)
{
    for (bool is565 : {true, false}) {
        SCOPED_TRACE(is565 ? "5-6-5" : "5-5-5");
        Dib src(256, 256, 16, is565);
        ASSERT_NE(src.bits, nullptr);
        auto* s = reinterpret_cast<uint16_t*>(src.bits);
        for (uint32_t v = 0; v < 65536; ++v)
            s[v] = uint16_t(v);
        // Whole copy: every value once.
        Dib dst(256, 256, 32);
        ASSERT_NE(dst.bits, nullptr);
        auto* d = dst.bits;
        for (int i = 0; i < 65536; ++i)
            d[i] = 0x5A000000u | 0x123456u;
        ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 256, 256, src.dc, 0, 0, SRCCOPY));
        int wrong = 0;
        for (uint32_t v = 0; v < 65536; ++v)
            wrong += d[v] != (0x5A000000u | Expected(uint16_t(v), is565));
        EXPECT_EQ(wrong, 0);

        // Odd offsets and widths: the pixels around the rectangle are untouched.
        for (int i = 0; i < 65536; ++i)
            d[i] = 0x77000000u;
        const int x = 3, y = 5, w = 13, h = 7, sx = 21, sy = 40;
        ASSERT_TRUE(BitBlt(dst.dc, x, y, w, h, src.dc, sx, sy, SRCCOPY));
        wrong = 0;
        for (int yy = 0; yy < 256; ++yy)
            for (int xx = 0; xx < 256; ++xx) {
                const bool inside = xx >= x && xx < x + w && yy >= y && yy < y + h;
                const uint32_t want =
                    inside ? 0x77000000u | Expected(uint16_t((yy - y + sy) * 256 + (xx - x + sx)), is565) : 0x77000000u;
                wrong += d[yy * 256 + xx] != want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(GuiBlit16, LargeAndSmallCopiesToAWindowShowTheSameColours)
{
    // 1024 x 512 is copied in bands on several threads; the 9 x 3 copy row by row.
    const int W = 1024, H = 512;
    Dib src(W, H, 16);
    ASSERT_NE(src.bits, nullptr);
    auto* s = reinterpret_cast<uint16_t*>(src.bits);
    for (int i = 0; i < W * H; ++i)
        s[i] = uint16_t(i * 2654435761u >> 7);
    LPCSTR cls = AfxRegisterWndClass(0);
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, cls, "blit", WS_POPUP | WS_VISIBLE, 0, 0, W, H, nullptr, nullptr));
    NXPumpMessages(10);
    {
        CClientDC wdc(&wnd);
        ASSERT_TRUE(BitBlt(wdc.GetSafeHdc(), 0, 0, W, H, src.dc, 0, 0, SRCCOPY));
        // The small copy lands shifted over the large one.
        ASSERT_TRUE(BitBlt(wdc.GetSafeHdc(), 100, 200, 9, 3, src.dc, 0, 0, SRCCOPY));
    }
    int ww = 0, wh = 0;
    std::vector<DWORD> img = NXGrabWindow(wnd.m_hWnd, &ww, &wh);
    ASSERT_EQ(ww, W);
    ASSERT_EQ(wh, H);
    int wrong = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool small = x >= 100 && x < 109 && y >= 200 && y < 203;
            const uint16_t v = small ? s[(y - 200) * W + (x - 100)] : s[y * W + x];
            wrong += img[size_t(y) * W + x] != Expected(v, true);
        }
    EXPECT_EQ(wrong, 0);
    wnd.DestroyWindow();
}
