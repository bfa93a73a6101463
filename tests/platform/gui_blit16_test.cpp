// The copy of 16-bit surfaces onto 32-bit ones: every 5-6-5 and 5-5-5 value gives the
// colour the layer reads back from the 16-bit surface, on windows and on memory
// bitmaps, at any offset and width, and alike for small copies and large ones.
#include "platform/afx.h"
#include "platform/gui_internal.h"
#include "tests/support/gui_testing.h"
#include "tests/support/kernels.h"
#include "tests/support/memory_canvas.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

class GuiBlit16Forms : public ::testing::TestWithParam<NXKernel> {};

TEST_P(GuiBlit16Forms, VectorConversionsEqualThePlainOneForEveryValueWidthAndAlignment)
{
    // Every 16-bit value goes through the vector form in runs of many widths, starting
    // at every alignment of source and destination, and each run's result must be the
    // plain conversion's, pixel for pixel, with the pixels after the run untouched.
    NX_SKIP_UNLESS_KERNEL_RUNS(GetParam());
    ASSERT_TRUE(NXWidenKernelAvailable(GetParam()));
    std::vector<uint16_t> values(65536 + 2048);   // room for the widest run from the last start
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = uint16_t(i * 40503u + 11u);   // odd step: every value once in 65536
    const int widths[] = {1, 2, 3, 5, 7, 8, 9, 13, 15, 16, 17, 23, 31, 32, 33, 47, 63, 64, 65, 1921};
    {
        const NXWidenKernel k = GetParam();
        for (bool is565 : {true, false})
            for (bool opaque : {true, false}) {
                SCOPED_TRACE(::testing::Message() << "kernel " << int(k) << (is565 ? " 5-6-5" : " 5-5-5")
                                                  << (opaque ? " opaque" : " keeping the top byte"));
                int wrong = 0;
                for (int w : widths) {
                    std::vector<uint32_t> plain(size_t(w) + 8), fast(size_t(w) + 8);
                    int at = 0;
                    for (int start = 0; start < 65536; start += w, ++at) {
                        // The source's alignment moves with the start; the destination's is
                        // moved by hand.
                        const int dof = at % 4;
                        const uint8_t* src = reinterpret_cast<const uint8_t*>(values.data() + start);
                        for (size_t i = 0; i < plain.size(); ++i)
                            plain[i] = fast[i] = uint32_t(i * 0x3B000000u) | 0x00A5A5A5u;
                        NXWiden16Row(NXWidenKernel::Plain, src, plain.data() + dof, w, is565, opaque);
                        NXWiden16Row(k, src, fast.data() + dof, w, is565, opaque);
                        wrong += plain != fast;
                    }
                }
                EXPECT_EQ(wrong, 0);
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, GuiBlit16Forms, ::testing::Values(NXKernel::Sse2, NXKernel::Avx2), KernelTestName);

// Copying a window's picture to the screen sets each pixel's top byte: the vector form
// against the plain one, over runs of every width to 21 from every alignment.
class OpaqueRowForms : public ::testing::TestWithParam<NXKernel> {};

TEST_P(OpaqueRowForms, OpaqueRowsEqualThePlainOneAtEveryWidthAndAlignment)
{
    NX_SKIP_UNLESS_KERNEL_RUNS(GetParam());
    std::vector<uint8_t> src(4 * 32);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint8_t(i * 73 + 5);
    int wrong = 0;
    for (int w = 0; w <= 21; ++w)
        for (int from = 0; from < 4; ++from)
            for (int to = 0; to < 4; ++to) {
                std::vector<uint8_t> plain(4 * 32, 0x5A), fast(4 * 32, 0x5A);
                NXOpaqueRow(NXKernel::Plain, src.data() + from, plain.data() + to, w);
                NXOpaqueRow(GetParam(), src.data() + from, fast.data() + to, w);
                wrong += plain != fast;
                for (int i = 0; i < w; ++i)
                    wrong += plain[size_t(to + 4 * i + 3)] != 0xFF;
            }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, OpaqueRowForms, ::testing::Values(NXKernel::Sse2), KernelTestName);

TEST(GuiBlit16, PlainConversionGivesTheColourOfEveryValue)
{
    for (bool is565 : {true, false}) {
        std::vector<uint16_t> values(65536);
        for (uint32_t v = 0; v < 65536; ++v)
            values[v] = uint16_t(v);
        std::vector<uint32_t> out(65536, 0x3C000000u);
        NXWiden16Row(NXWidenKernel::Plain, reinterpret_cast<const uint8_t*>(values.data()), out.data(), 65536, is565, false);
        std::vector<uint32_t> opaque(65536, 0);
        NXWiden16Row(NXWidenKernel::Plain, reinterpret_cast<const uint8_t*>(values.data()), opaque.data(), 65536, is565, true);
        int wrong = 0;
        for (uint32_t v = 0; v < 65536; ++v)
            wrong += out[v] != (0x3C000000u | Expected(uint16_t(v), is565)) ||
                     opaque[v] != (0xFF000000u | Expected(uint16_t(v), is565));
        EXPECT_EQ(wrong, 0) << (is565 ? "5-6-5" : "5-5-5");
    }
}

TEST(GuiBlit16, OddWidthSurfacesWithPaddedRowsCopyWhole)
{
    // 16-bit rows of an odd width end in two bytes of padding, which must not show; the
    // copies land at odd places of a memory bitmap and of a window large enough to be
    // converted in bands on several threads. The colours are those GetPixel reads from
    // the 16-bit surface.
    const int W = 613, H = 433;
    Dib src(W, H, 16);
    ASSERT_NE(src.bits, nullptr);
    const size_t pitch = (size_t(W) * 2 + 3) & ~size_t(3);
    ASSERT_EQ(pitch, size_t(W) * 2 + 2);
    auto* base = reinterpret_cast<uint8_t*>(src.bits);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const uint16_t v = uint16_t((y * W + x) * 40503u);
            std::memcpy(base + y * pitch + 2 * size_t(x), &v, 2);
        }
        base[y * pitch + 2 * size_t(W)] = 0xFF;
        base[y * pitch + 2 * size_t(W) + 1] = 0xFF;
    }
    auto valueAt = [&](int x, int y) {
        uint16_t v;
        std::memcpy(&v, base + y * pitch + 2 * size_t(x), 2);
        return v;
    };

    Dib mem(W + 3, H + 2, 32);
    ASSERT_NE(mem.bits, nullptr);
    for (int i = 0; i < (W + 3) * (H + 2); ++i)
        mem.bits[i] = 0x5A000000u;
    ASSERT_TRUE(BitBlt(mem.dc, 1, 2, W, H, src.dc, 0, 0, SRCCOPY));
    int wrong = 0;
    for (int y = 0; y < H + 2; ++y)
        for (int x = 0; x < W + 3; ++x) {
            const bool inside = x >= 1 && x < W + 1 && y >= 2;
            uint32_t want = 0x5A000000u;
            if (inside) {
                const COLORREF c = GetPixel(src.dc, x - 1, y - 2);
                want |= uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
            }
            wrong += mem.bits[size_t(y) * (W + 3) + x] != want;
        }
    EXPECT_EQ(wrong, 0);

    LPCSTR cls = AfxRegisterWndClass(0);
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, cls, "odd", WS_POPUP | WS_VISIBLE, 0, 0, W + 5, H + 3, nullptr, nullptr));
    NXPumpMessages(10);
    {
        CClientDC wdc(&wnd);
        ASSERT_TRUE(BitBlt(wdc.GetSafeHdc(), 3, 1, W, H, src.dc, 0, 0, SRCCOPY));
    }
    int ww = 0, wh = 0;
    std::vector<DWORD> img = NXGrabWindow(wnd.m_hWnd, &ww, &wh);
    ASSERT_EQ(ww, W + 5);
    ASSERT_EQ(wh, H + 3);
    wrong = 0;
    for (int y = 1; y < H + 1; ++y)
        for (int x = 3; x < W + 3; ++x)
            wrong += img[size_t(y) * ww + x] != Expected(valueAt(x - 3, y - 1), true);
    EXPECT_EQ(wrong, 0);
    wnd.DestroyWindow();
}
