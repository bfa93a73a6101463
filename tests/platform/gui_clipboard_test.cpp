// The clipboard: pictures in as bitmaps or packed bitmaps, out again in either form.
#include "platform/afx.h"
#include <gtest/gtest.h>

#include <cstring>

namespace {

// A w x h 32-bit DIB section whose pixel (x, y) is colour(x, y) (0x00RRGGBB).
HBITMAP MakeBitmap(int w, int h, uint32_t (*colour)(int, int), int bpp = 32)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = WORD(bpp);
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = colour(x, y);
            SetPixel(dc, x, y, RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
        }
    SelectObject(dc, old);
    DeleteDC(dc);
    return b;
}

uint32_t Pattern(int x, int y)
{
    return uint32_t(x * 16) << 16 | uint32_t(y * 32) << 8 | 0x40;   // exact in 5-6-5
}

// Pixel (x, y) of a bitmap the clipboard handed out, 0x00RRGGBB.
uint32_t PixelOf(HBITMAP b, int x, int y)
{
    BITMAP bm;
    if (!GetObject(b, sizeof bm, &bm) || !bm.bmBits || bm.bmBitsPixel != 32)
        return 0xFFFFFFFF;
    const auto* row = static_cast<const uint8_t*>(bm.bmBits) + size_t(y) * size_t(bm.bmWidthBytes);
    uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    return v & 0xFFFFFF;
}

}  // namespace

TEST(Clipboard, ABitmapGoesInAndComesBackInBothForms)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));   // already open
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    HBITMAP b = MakeBitmap(7, 5, Pattern, 16);   // a 5-6-5 source is converted too
    ASSERT_NE(SetClipboardData(CF_BITMAP, b), nullptr);
    EXPECT_EQ(GetObjectType(b), 0u);   // the clipboard took it
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);   // only while open

    ASSERT_TRUE(OpenClipboard(nullptr));
    HBITMAP out = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(GetClipboardData(CF_BITMAP), out);   // the same handle until emptied
    BITMAP bm;
    ASSERT_NE(GetObject(out, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 7);
    EXPECT_EQ(bm.bmHeight, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const uint32_t want = Pattern(x, y), got = PixelOf(out, x, y);
            // 5-6-5 keeps the top bits of each channel.
            EXPECT_EQ(got & 0xF8FCF8, want & 0xF8FCF8) << x << "," << y;
        }

    HGLOBAL dib = GetClipboardData(CF_DIB);
    ASSERT_NE(dib, nullptr);
    const auto* packed = static_cast<const uint8_t*>(GlobalLock(dib));
    ASSERT_NE(packed, nullptr);
    BITMAPINFOHEADER h;
    std::memcpy(&h, packed, sizeof h);
    EXPECT_EQ(h.biWidth, 7);
    EXPECT_EQ(h.biHeight, 5);   // bottom-up
    EXPECT_EQ(h.biBitCount, 32);
    ASSERT_GE(GlobalSize(dib), sizeof h + 7 * 5 * 4);
    uint32_t last;   // the last stored row is the top one
    std::memcpy(&last, packed + sizeof h + 4 * 7 * 4 + 4 * 3, 4);
    EXPECT_EQ(last & 0xFFFFFF, PixelOf(out, 3, 0));
    GlobalUnlock(dib);

    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetObjectType(out), 0u);   // handed-out handles go with the contents
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
}

TEST(Clipboard, PackedBitmapsAreCheckedBeforeUse)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // A good 24-bit packed bitmap of 3 x 2 (rows padded to 12 bytes), bottom-up.
    const size_t size = sizeof(BITMAPINFOHEADER) + 12 * 2;
    HGLOBAL good = GlobalAlloc(GMEM_MOVEABLE, size);
    auto* p = static_cast<uint8_t*>(GlobalLock(good));
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = 3;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = 24;
    std::memcpy(p, &h, sizeof h);
    p[sizeof h + 12 + 2] = 0xFF;   // top row, first pixel: red (stored B, G, R)
    GlobalUnlock(good);
    ASSERT_NE(SetClipboardData(CF_DIB, good), nullptr);
    HBITMAP out = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(PixelOf(out, 0, 0), 0xFF0000u);
    EXPECT_EQ(PixelOf(out, 0, 1), 0u);

    // Headers that promise more than the block holds are refused and the old picture stays.
    struct Case {
        const char* what;
        LONG width, height;
        WORD bits;
        size_t blockSize;
    } cases[] = {
        {"pixels past the end", 3, 2, 24, sizeof h + 12},
        {"huge height", 3, 0x7FFFFFFF, 24, sizeof h + 24},
        {"negative width", -3, 2, 24, sizeof h + 24},
        {"odd depth", 3, 2, 7, sizeof h + 24},
        {"colour table missing", 3, 2, 8, sizeof h + 8},
        {"header only half there", 3, 2, 24, 20},
    };
    for (const Case& c : cases) {
        HGLOBAL bad = GlobalAlloc(GMEM_MOVEABLE, c.blockSize);
        auto* q = static_cast<uint8_t*>(GlobalLock(bad));
        BITMAPINFOHEADER b = h;
        b.biWidth = c.width;
        b.biHeight = c.height;
        b.biBitCount = c.bits;
        std::memcpy(q, &b, std::min(sizeof b, c.blockSize));
        GlobalUnlock(bad);
        EXPECT_EQ(SetClipboardData(CF_DIB, bad), nullptr) << c.what;
    }
    EXPECT_EQ(GetClipboardData(CF_BITMAP), out) << "the good picture stays";
    EXPECT_EQ(SetClipboardData(CF_BITMAP, nullptr), nullptr);
    EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
    EmptyClipboard();
    CloseClipboard();
    // Closed: nothing can be set, and the bitmap is still taken.
    HBITMAP lost = MakeBitmap(2, 2, Pattern);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, lost), nullptr);
    EXPECT_EQ(GetObjectType(lost), 0u);
}
