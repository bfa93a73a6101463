// The palette image blitter: points, masks, images, blending and clipping.
#include "sky/palsprite.h"
#include "platform/winkernel.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {
// Owns the two moveable blocks of an image description.
struct ImageFixture {
    HGLOBAL images = nullptr;
    HGLOBAL banks = nullptr;
    PaletteImage img;
    ImageFixture(int w, int h, const std::vector<uint8_t>& indices, const std::vector<uint8_t>& palette)
    {
        images = GlobalAlloc(GMEM_MOVEABLE, indices.size());
        std::memcpy(GlobalLock(images), indices.data(), indices.size());
        GlobalUnlock(images);
        banks = GlobalAlloc(GMEM_MOVEABLE, palette.size());
        std::memcpy(GlobalLock(banks), palette.data(), palette.size());
        GlobalUnlock(banks);
        img.width = int16_t(w);
        img.height = int16_t(h);
        img.images = images;
        img.banks = &banks;
    }
    ~ImageFixture()
    {
        GlobalFree(images);
        GlobalFree(banks);
    }
};

std::vector<uint8_t> Palette()
{
    std::vector<uint8_t> p(768 * 2, 0);
    for (int i = 0; i < 256; ++i) {
        p[i * 3] = uint8_t(i);
        p[i * 3 + 1] = uint8_t(255 - i);
        p[i * 3 + 2] = 40;
        p[768 + i * 3] = 255;  // bank 1: white
        p[768 + i * 3 + 1] = 255;
        p[768 + i * 3 + 2] = 255;
    }
    return p;
}

uint16_t C565(int r, int g, int b) { return uint16_t(((r & 0xF8) << 8) | ((g << 3) & 0x7E0) | (b >> 3)); }
}  // namespace

TEST(PalSprite, PointsSkipColumnAndRowZero)
{
    ImageFixture f(1, 1, {1}, Palette());
    f.img.mode = PaletteSpriteBlitter::ModePoint;
    f.img.frame = 200;  // colour 200 of bank 0
    RasterBuffer r(6, 5, PixelFormat::Rgb565);
    RasterInfo info = r.Info();
    PaletteSpriteBlitter b;
    b.Draw(&info, {0, 2}, &f.img);
    b.Draw(&info, {3, 0}, &f.img);
    b.Draw(&info, {5, 4}, &f.img);
    b.Draw(&info, {6, 4}, &f.img);
    b.Draw(&info, {2, 2}, nullptr);
    EXPECT_EQ(r.Pixel(0, 2), 0u);
    EXPECT_EQ(r.Pixel(3, 0), 0u);
    EXPECT_EQ(r.Pixel(5, 4), C565(200, 55, 40));
    int n = 0;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            n += r.Pixel(x, y) != 0;
    EXPECT_EQ(n, 1);
}

TEST(PalSprite, ClipsMasksAndImagesWithIndexZeroTransparent)
{
    // A 5 x 3 image; index 0 in the middle column.
    std::vector<uint8_t> idx = {1, 2, 0, 4, 5, 6, 7, 0, 9, 10, 11, 12, 0, 14, 15};
    ImageFixture f(5, 3, idx, Palette());
    PaletteSpriteBlitter b;
    for (int format : {int(PixelFormat::Rgb565), int(PixelFormat::Rgb555)}) {
        // Centred at x = -2: left = -4, so only image column 4 shows, at x = 0.
        RasterBuffer r(8, 6, format);
        RasterInfo info = r.Info();
        f.img.mode = PaletteSpriteBlitter::ModeImage;
        b.Draw(&info, {-2, 2}, &f.img);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                uint32_t want = 0;
                if (x == 0 && y >= 1 && y <= 3) {
                    uint8_t c = idx[(y - 1) * 5 + 4];
                    uint8_t rgb[3] = {c, uint8_t(255 - c), 40};
                    uint8_t px[2];
                    PaletteSpriteBlitter::WritePixel(format, rgb, px);
                    uint16_t v;
                    std::memcpy(&v, px, 2);
                    want = v;
                }
                EXPECT_EQ(r.Pixel(x, y), want) << x << "," << y;
            }
        // A mask in the middle: solid colour wherever the index is not 0.
        RasterBuffer m(8, 6, format);
        info = m.Info();
        f.img.mode = PaletteSpriteBlitter::ModeMask;
        f.img.red = 255;
        f.img.green = 0;
        f.img.blue = 0;
        b.Draw(&info, {4, 2}, &f.img);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(m.Pixel(2 + x, 1 + y) != 0, idx[y * 5 + x] != 0);
        // The last column and row of the raster are never written.
        RasterBuffer e(8, 6, format);
        info = e.Info();
        b.Draw(&info, {7, 5}, &f.img);
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(e.Pixel(x, 5), 0u);
        for (int y = 0; y < 6; ++y)
            EXPECT_EQ(e.Pixel(7, y), 0u);
        EXPECT_NE(e.Pixel(5, 4), 0u);
    }
    // A frame beyond the image block draws nothing.
    RasterBuffer r(8, 6, PixelFormat::Rgb565);
    RasterInfo info = r.Info();
    f.img.mode = PaletteSpriteBlitter::ModeImage;
    f.img.frame = 1;
    b.Draw(&info, {4, 2}, &f.img);
    for (uint8_t v : r.Memory())
        EXPECT_EQ(v, 0);
}

TEST(PalSprite, BlendsWithOpacityOfTheIndex)
{
    // Over black (0) the source colour is written as it is.
    uint8_t white[3] = {255, 255, 255};
    uint16_t px = 0;
    PaletteSpriteBlitter::BlendPixel(PixelFormat::Rgb565, white, reinterpret_cast<uint8_t*>(&px), 10);
    EXPECT_EQ(px, 0xFFFF);
    // Otherwise each channel is (source a + target (256 - a)) / 256 with the
    // target widened to 8 bits.
    px = C565(64, 128, 32);
    PaletteSpriteBlitter::BlendPixel(PixelFormat::Rgb565, white, reinterpret_cast<uint8_t*>(&px), 128);
    EXPECT_EQ(px, C565((255 * 128 + 64 * 128) / 256, (255 * 128 + 128 * 128) / 256, (255 * 128 + 32 * 128) / 256));
    // In an image with the blend request, index c blends with opacity c, and
    // the request is taken off the description.
    ImageFixture f(1, 1, {200}, Palette());
    f.img.mode = int16_t(PaletteSpriteBlitter::ModeImage | PaletteSpriteBlitter::ModeBlend);
    f.img.bank = 1;
    RasterBuffer r(4, 4, PixelFormat::Rgb555);
    const uint16_t grey = uint16_t((8 << 10) | (8 << 5) | 8);  // 64, 64, 64
    r.SetPixel(1, 1, grey);
    RasterInfo info = r.Info();
    PaletteSpriteBlitter b;
    b.Draw(&info, {1, 1}, &f.img);
    const int ch = (255 * 200 + 64 * 56) / 256;
    EXPECT_EQ(r.Pixel(1, 1), uint32_t(((ch << 7) & 0x7C00) | ((ch << 2) & 0x3E0) | (ch >> 3)));
    EXPECT_EQ(f.img.mode, PaletteSpriteBlitter::ModeImage);
}

TEST(PalSprite, EightBitTargetsGoThroughThePalette)
{
    std::vector<uint8_t> table(65536, 0);
    table[C565(200, 55, 40)] = 33;
    SetRasterPaletteTable(table.data());
    ImageFixture f(1, 1, {1}, Palette());
    f.img.mode = PaletteSpriteBlitter::ModePoint;
    f.img.frame = 200;
    RasterBuffer r(4, 4, PixelFormat::Indexed8);
    RasterInfo info = r.Info();
    PaletteSpriteBlitter b;
    b.Draw(&info, {2, 2}, &f.img);
    EXPECT_EQ(r.Pixel(2, 2), 33u);
    SetRasterPaletteTable(nullptr);
}

