// The DIB-section surface: formats from the display, locking, clearing,
// device contexts, keyed copies and blits to a window.
#include "framework/dibsurface.h"
#include "framework/line.h"
#include "framework/sprite.h"
#include "platform/afx.h"
#include "tests/support/gui_testing.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {
// Sets the depth the screen reports for one test.
struct ScreenDepth {
    explicit ScreenDepth(int bits) { NXSetScreenBitsPerPixel(bits); }
    // Goes back to a fixed 32 rather than to the depth found before, so two of these must not
    // overlap. Tests that set no depth rely on the 32: on an 8-bit screen a mask of 2 or 4 would
    // give no surface.
    ~ScreenDepth() { NXSetScreenBitsPerPixel(32); }
};

// Asks GDI for the bitmap's own memory, independent of what Lock reports, so the tests can check
// one against the other. The address is the start of the memory, which for these bottom-up bitmaps
// is the bottom row on screen. Gives null when GDI can't describe the handle.
void* Bits(const DibSurface& s)
{
    DIBSECTION ds;
    if (!GetObject(s.GetBitmapHandle(), sizeof ds, &ds))
        return nullptr;
    return ds.dsBm.bmBits;
}

uint16_t To565(COLORREF c) { return Rgb565FromColour(c); }
}  // namespace

TEST(RasterSurface, FormatFollowsTheDisplayAndTheAllowedMask)
{
    // Each bit of the mask allows one format: 1 is 8-bit indexed, 2 is 5-5-5 and 4 is 5-6-5. With
    // all three allowed, a 32-bit screen gets 5-6-5. An 8-bit screen never falls back to a 16-bit
    // format, so mask 6 leaves it with none, while a 16-bit screen accepts 8-bit indexed when that
    // is all the mask allows.
    struct Case {
        int screenBits, mask, want;
    } cases[] = {
        {32, 7, PixelFormat::Rgb565}, {32, 2, PixelFormat::Rgb555}, {32, 1, PixelFormat::Indexed8},
        {32, 8, PixelFormat::None},   {24, 7, PixelFormat::Rgb565}, {8, 7, PixelFormat::Indexed8},
        {8, 6, PixelFormat::None},    {16, 1, PixelFormat::Indexed8},
    };
    for (const Case& c : cases) {
        ScreenDepth depth(c.screenBits);
        DibSurface s(c.mask);
        EXPECT_EQ(s.Create(40, 30), c.want != PixelFormat::None ? 1 : 0) << c.screenBits << " " << c.mask;
        EXPECT_EQ(s.GetPixelFormat(), c.want) << c.screenBits << " " << c.mask;
        EXPECT_EQ(s.IsValid(), c.want != PixelFormat::None ? 1 : 0);
    }
    // A 16-bit screen reports its layout through the probe.
    ScreenDepth depth(16);
    const int probed = DibSurface::GetDisplayFormat();
    // Either layout is accepted because it depends on the display; the surface made below must
    // then match whichever one was found.
    EXPECT_TRUE(probed == PixelFormat::Rgb565 || probed == PixelFormat::Rgb555) << probed;
    DibSurface s(7);
    ASSERT_EQ(s.Create(10, 10), 1);
    EXPECT_EQ(s.GetPixelFormat(), probed);
    // Sizes that are not positive make no surface.
    EXPECT_EQ(s.Create(0, 10), 0);
    // The 10 x 10 surface made just before is gone as well: a refused Create doesn't keep the old
    // one.
    EXPECT_EQ(s.IsValid(), 0);
    EXPECT_EQ(s.Create(10, -1), 0);
}

TEST(RasterSurface, LockPutsRowZeroOnTopAndHonoursTheOrigin)
{
    for (int mask : {1, 2, 4}) {
        DibSurface s(mask);
        ASSERT_EQ(s.Create(5, 3), 1);
        RasterInfo info;
        ASSERT_EQ(s.Lock(0, info), 1);
        const int bpp = BytesPerPixel(info.format);
        // Rows are rounded up to whole 32-bit words. Five pixels take 40 bits at one byte each,
        // which gives 8 bytes, and 80 bits at two bytes each, which gives 12.
        const int rowBytes = ((5 * bpp * 8 + 31) & ~31) / 8;
        EXPECT_EQ(info.width, 5);
        EXPECT_EQ(info.height, 3);
        EXPECT_EQ(info.pitch, -rowBytes);  // a bottom-up bitmap
        // Row 2 is the last of three, so two steps of the negative pitch lead from the top row
        // down to the start of the memory.
        EXPECT_EQ(info.pixels + 2 * info.pitch, static_cast<uint8_t*>(Bits(s)));
        EXPECT_EQ(info.printScaleX, 1);
        EXPECT_EQ(info.printScaleY, 1);
        ASSERT_NE(info.colourTable, nullptr);
        POINT origin = {2, 1};
        RasterInfo at;
        ASSERT_EQ(s.Lock(0, at, &origin), 1);
        // The origin (2, 1) becomes pixel (0, 0) of the locked raster: one pitch down and two
        // pixels to the right.
        EXPECT_EQ(at.pixels, info.pixels + info.pitch + 2 * bpp);
        s.Unlock();
    }
    DibSurface none(7);
    RasterInfo info;
    EXPECT_EQ(none.Lock(0, info), 0);
    EXPECT_EQ(none.GetDC(), nullptr);
    none.ReleaseDC(nullptr);  // nothing kept: nothing happens
}

TEST(RasterSurface, EightBitSurfaceCarriesTheIdentityPalette)
{
    DibSurface s(1);
    ASSERT_EQ(s.Create(8, 8), 1);
    const RGBQUAD* colours = s.GetBitmapInfo()->bmiColors;
    HRSRC res = FindResource(GetModuleHandle(nullptr), MAKEINTRESOURCE(1), RT_RCDATA);
    ASSERT_NE(res, nullptr);
    const BYTE* pal = static_cast<const BYTE*>(LockResource(LoadResource(GetModuleHandle(nullptr), res)));
    // The resource holds three bytes per colour, in the order red, green, blue. Only entries 10 to
    // 245 come from it unchanged; the ten at each end belong to the static colours checked below.
    for (int i = 10; i <= 245; ++i) {
        EXPECT_EQ(colours[i].rgbRed, pal[3 * i]);
        EXPECT_EQ(colours[i].rgbGreen, pal[3 * i + 1]);
        EXPECT_EQ(colours[i].rgbBlue, pal[3 * i + 2]);
        EXPECT_EQ(colours[i].rgbReserved, PC_NOCOLLAPSE);
    }
    // The static colours at both ends: black first, white last, on an 8-bit
    // screen (system palette) and on a true-colour one (default colours).
    for (int bits : {8, 32}) {
        ScreenDepth depth(bits);
        DibSurface t(1);
        ASSERT_EQ(t.Create(4, 4), 1);
        const RGBQUAD* c = t.GetBitmapInfo()->bmiColors;
        // The OR is 0 only if all three components are 0; the AND in the next check is 255 only if
        // all three are 255.
        EXPECT_EQ(c[0].rgbRed | c[0].rgbGreen | c[0].rgbBlue, 0) << bits;
        EXPECT_EQ(c[255].rgbRed & c[255].rgbGreen & c[255].rgbBlue, 255) << bits;
    }
}

TEST(RasterSurface, ClearFillsEveryByteOfEveryRow)
{
    std::vector<uint8_t> table(65536, 0);
    // Only black maps to a non-zero index, so finding 0x11 in the bitmap proves that the clear
    // went through this table.
    table[To565(RGB(0, 0, 0))] = 0x11;
    SetRasterPaletteTable(table.data());
    {
        DibSurface s(1);
        ASSERT_EQ(s.Create(5, 3), 1);  // rows of 8 bytes: 3 bytes of padding each
        // Fills all three rows with another value first, so that a padding byte the clear skipped
        // would show up.
        std::memset(Bits(s), 0xEE, 24);
        s.Clear(RGB(0, 0, 0));
        const uint8_t* b = static_cast<const uint8_t*>(Bits(s));
        for (int i = 0; i < 24; ++i)
            EXPECT_EQ(b[i], 0x11) << i;
        RasterInfo info;
        s.Lock(0, info);
        EXPECT_EQ(info.clearColour, RGB(0, 0, 0));
    }
    {
        DibSurface s(4);
        ASSERT_EQ(s.Create(3, 2), 1);  // rows of 8 bytes: one padding pixel
        s.Clear(RGB(255, 0, 8));
        const uint16_t* w = static_cast<const uint16_t*>(Bits(s));
        // Two rows of four pixels, padding included. Red 255 gives 0xF800 and blue 8 gives 8 >> 3
        // = 1, together 0xF801.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(w[i], 0xF801) << i;
    }
    SetRasterPaletteTable(nullptr);
}

TEST(RasterSurface, GdiAndRasterDrawingMeetInTheSamePixels)
{
    DibSurface s(4);
    ASSERT_EQ(s.Create(20, 10), 1);
    s.Clear(RGB(0, 0, 0));
    HDC dc = s.GetDC();
    ASSERT_NE(dc, nullptr);
    SetPixel(dc, 3, 2, RGB(255, 255, 255));
    s.ReleaseDC(dc);
    RasterInfo info;
    ASSERT_EQ(s.Lock(0, info), 1);
    uint16_t v;
    std::memcpy(&v, info.pixels + 2 * info.pitch + 3 * 2, 2);
    EXPECT_EQ(v, 0xFFFF);
    std::memcpy(info.pixels + 5 * info.pitch + 7 * 2, "\x1F\x00", 2);  // pure blue
    dc = s.GetDC();
    // GetPixel returns blue in the high byte. The mask keeps the top 5, 6 and 5 bits of the
    // components, so the check doesn't depend on how the missing low bits are filled in.
    EXPECT_EQ(GetPixel(dc, 7, 5) & 0xF8FCF8, 0xF80000u);  // 5 bits of blue, widened
    s.ReleaseDC(dc);
}

TEST(RasterSurface, DrawKeyedAtTwiceTheSizeKeepsKeyPixels)
{
    DibSurface s(4);
    ASSERT_EQ(s.Create(4, 3), 1);
    s.Clear(RGB(255, 255, 255));  // the key colour everywhere ...
    RasterInfo info;
    ASSERT_EQ(s.Lock(0, info), 1);
    auto put = [&](int x, int y, uint16_t v) { std::memcpy(info.pixels + y * info.pitch + x * 2, &v, 2); };
    put(0, 0, To565(RGB(255, 0, 0)));  // ... but for three pixels; row 1 stays all key
    put(1, 0, To565(RGB(0, 0, 255)));
    put(3, 2, To565(RGB(0, 255, 0)));
    // Target: a 32-bit bitmap of 8 x 6 filled with a sentinel colour.
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = 40;
    bmi.bmiHeader.biWidth = 8;
    // A negative height makes the target top-down, so px[y * 8 + x] is the pixel at row y on
    // screen, unlike in the surface's own memory.
    bmi.bmiHeader.biHeight = -6;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(target, nullptr);
    uint32_t* px = static_cast<uint32_t*>(bits);
    for (int i = 0; i < 48; ++i)
        px[i] = 0x00123456;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    RECT dest = {0, 0, 8, 6};
    EXPECT_EQ(s.DrawKeyed(dc, RGB(255, 255, 255), &dest), 1);
    SelectObject(dc, old);
    // GDI may still hold drawing calls in a batch; they must be finished before the bitmap's
    // memory is read directly.
    GdiFlush();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            uint32_t want = 0x00123456;
            // Halving x and y leads back to the source pixel. The green one at (3, 2) covers
            // columns 6 and 7 of rows 4 and 5. Wherever the source held the key colour, the
            // sentinel must survive.
            if (y / 2 == 0 && x / 2 == 0)
                want = 0x00FF0000;
            else if (y / 2 == 0 && x / 2 == 1)
                want = 0x000000FF;
            else if (y / 2 == 2 && x / 2 == 3)
                want = 0x0000FF00;
            // 5-6-5 colours widen to their top bits.
            EXPECT_EQ(px[y * 8 + x] & 0xF8FCF8, want & 0xF8FCF8) << x << "," << y;
        }
    DeleteDC(dc);
    DeleteObject(target);
}

namespace {
class BlitTarget : public CWnd {};
}  // namespace

TEST(RasterSurface, BlitShowsThePixelsInTheWindow)
{
    BlitTarget w;
    // The black background makes the blue check further down meaningful: a window that was never
    // blitted to would have no blue in it.
    LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(BLACK_BRUSH));
    // A plain popup has no caption or border, so the client area is the full 64 x 48 that the grab
    // expects.
    ASSERT_TRUE(w.CreateEx(0, cls, "sky", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr, nullptr));
    NXPumpMessages(20);
    DibSurface s(7);
    ASSERT_EQ(s.Create(64, 48), 1);
    s.Clear(RGB(0, 0, 64));
    RasterInfo info;
    ASSERT_EQ(s.Lock(0, info), 1);
    // The raster has to be set before the colour, since SetSpriteColour packs the colour for the
    // format of the current raster.
    SetSpriteRaster(info);
    SetSpriteColour(255, 255, 255);
    const uint8_t dot[] = {1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 1, 0, 0, 0, 17, 0, 0, 0, 0,
                           0x01, 0, 0, 8, 0x02, 0, 0, 1, 0xFF, 0, 0, 0, 0, 0, 0, 0};
    SpriteSet set;
    ASSERT_EQ(set.Parse(dot, sizeof dot), 1) << set.ParseError();
    set.DrawSolid(10, 20, 0);  // a 2 x 2 box: its one pixel lands at (9, 19)
    s.Unlock();
    s.Blit(w.m_hWnd);
    int width = 0, height = 0;
    std::vector<DWORD> img = NXGrabWindow(w.m_hWnd, &width, &height);
    ASSERT_EQ(width, 64);
    ASSERT_EQ(height, 48);
    EXPECT_EQ(img[19 * 64 + 9] & 0xF8FCF8, 0xF8FCF8u);
    // Background pixels are compared with each other instead of with a fixed value, because 64
    // passes through the surface's format before it reaches the screen.
    EXPECT_EQ(img[20 * 64 + 10] & 0xFFFFFF, img[5 * 64 + 5] & 0xFFFFFF);
    EXPECT_EQ(img[5 * 64 + 5] & 0xFFFFFF, img[40 * 64 + 60] & 0xFFFFFF);
    EXPECT_NE(img[5 * 64 + 5] & 0x0000FF, 0u);  // the dark blue of the clear
    // BlitRect copies from a source point to a destination rectangle.
    s.BlitRect(w.m_hWnd, RECT{0, 0, 3, 3}, POINT{9, 19});
    // The source point (9, 19) now lies at the window's corner, so the white dot shows at (0, 0),
    // and (1, 1) shows source pixel (10, 20), which is background.
    img = NXGrabWindow(w.m_hWnd, &width, &height);
    EXPECT_EQ(img[0] & 0xF8FCF8, 0xF8FCF8u);
    EXPECT_EQ(img[1 * 64 + 1] & 0xFFFFFF, img[5 * 64 + 5] & 0xFFFFFF);
    w.DestroyWindow();
}

// Sprites and lines land in the surface's own pixels in each of the three
// formats the sky views may get.
TEST(RasterSurface, SpritesAndLinesDrawIntoEveryViewFormat)
{
    std::vector<uint8_t> table(65536, 0);
    table[Rgb565FromColour(RGB(255, 255, 255))] = 255;
    table[Rgb565FromColour(RGB(0, 0, 0))] = 0;
    SetRasterPaletteTable(table.data());
    const uint8_t dot[] = {1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 1, 0, 0, 0, 17, 0, 0, 0, 0,
                           0x01, 0, 0, 8, 0x02, 0, 0, 1, 0xFF, 0, 0, 0, 0, 0, 0, 0};
    SpriteSet set;
    ASSERT_EQ(set.Parse(dot, sizeof dot), 1);
    struct Case {
        int mask;
        // White as stored in each format: the index the table above gives for it, 15 set bits in
        // 5-5-5 and 16 in 5-6-5.
        uint32_t white;
    } cases[] = {{1, 255}, {2, 0x7FFF}, {4, 0xFFFF}};
    for (const Case& c : cases) {
        DibSurface s(c.mask);
        ASSERT_EQ(s.Create(16, 12), 1);
        // The masks used here are single bits, equal to the format values themselves, so each case
        // yields exactly the format it asks for.
        ASSERT_EQ(s.GetPixelFormat(), c.mask);
        s.Clear(RGB(0, 0, 0));
        RasterInfo info;
        ASSERT_EQ(s.Lock(0, info), 1);
        SetSpriteRaster(info);
        SetSpriteColour(255, 255, 255);
        set.DrawSolid(5, 5, 0);  // pixel (4, 4)
        // Lines keep their own raster and colour apart from the sprites', so both pairs are set
        // again for each surface.
        SetLineRaster(info);
        SetLineColour(255, 255, 255);
        DrawRasterLine(0, 11, 15, 11);
        // Reads a pixel through the negative pitch; 16-bit values are put together low byte first.
        auto at = [&](int x, int y) {
            const uint8_t* p = info.pixels + y * info.pitch + x * BytesPerPixel(info.format);
            return info.format == PixelFormat::Indexed8 ? uint32_t(*p) : uint32_t(p[0] | (p[1] << 8));
        };
        EXPECT_EQ(at(4, 4), c.white) << c.mask;
        EXPECT_EQ(at(5, 5), 0u) << c.mask;
        EXPECT_EQ(at(0, 11), c.white) << c.mask;
        // Both ends of the line are painted, the last column included.
        EXPECT_EQ(at(15, 11), c.white) << c.mask;
        // Row 11 is the bottom row on screen: the first row of the bitmap's memory.
        EXPECT_EQ(info.pixels + 11 * info.pitch, static_cast<uint8_t*>(Bits(s)));
        s.Unlock();
    }
    SetRasterPaletteTable(nullptr);
}
