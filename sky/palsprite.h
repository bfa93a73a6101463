// Small 8-bit palette images (point marks, masks, glow images) centred on a
// screen point and drawn into a locked raster, optionally blended.
#pragma once
#include "framework/raster.h"
#include "platform/wintypes.h"

// What one draw shows.
struct PaletteImage {
    int16_t width = 0;
    int16_t height = 0;
    HGLOBAL images = nullptr;    // width x height index bytes per frame, frame after frame
    int16_t frame = 0;
    HGLOBAL* banks = nullptr;    // handle of the palette banks: 256 RGB triples (768 bytes) each
    int16_t bank = 0;
    int16_t mode = 0;            // 0 point, 1 mask, 2 image; bit 15 with mode 2 blends
    int16_t red = 0, green = 0, blue = 0;  // solid colour of a mask
};

class PaletteSpriteBlitter {
public:
    enum { ModePoint = 0, ModeMask = 1, ModeImage = 2, ModeBlend = 0x8000 };

    // Draws the image (or point) centred on (x, y); nothing for a null image.
    // The blocks' sizes, when known (GlobalSize), bound what is read.
    void Draw(const RasterInfo* raster, POINT at, PaletteImage* image);
    // Writes an RGB colour into a pixel of the format.
    static void WritePixel(int format, const uint8_t rgb[3], uint8_t* pixel);
    // Mixes an RGB colour into a pixel with opacity 0..255 (a 0 pixel takes
    // the colour as it is). `palette` (RGBQUADs) expands 8-bit targets.
    static void BlendPixel(int format, const uint8_t rgb[3], uint8_t* pixel, int opacity,
                           const uint8_t* palette = nullptr);
    // The visible part of the image (columns and rows of the image, right and
    // bottom exclusive) and the raster address of its first pixel; null when
    // nothing shows.
    static uint8_t* ClipImage(const RasterInfo* raster, POINT at, const PaletteImage* image, RECT* visible);

private:
    const uint8_t* m_banks = nullptr;
    const uint8_t* m_images = nullptr;
};
