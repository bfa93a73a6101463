// The palette image blitter.
#include "sky/palsprite.h"
#include "platform/winkernel.h"
#include <cstring>

namespace {
inline uint16_t To565(const uint8_t* c)
{
    return uint16_t(((c[0] & 0xF8) << 8) | ((c[1] << 3) & 0x7E0) | (c[2] >> 3));
}
inline uint16_t To555(const uint8_t* c)
{
    return uint16_t(((c[0] << 7) & 0x7C00) | ((c[1] << 2) & 0x3E0) | (c[2] >> 3));
}
}  // namespace

void PaletteSpriteBlitter::WritePixel(int format, const uint8_t rgb[3], uint8_t* pixel)
{
    uint16_t v;
    switch (format) {
    case PixelFormat::Indexed8: *pixel = RasterPaletteIndex(To565(rgb)); return;
    case PixelFormat::Rgb555: v = To555(rgb); break;
    case PixelFormat::Rgb565: v = To565(rgb); break;
    default: return;
    }
    std::memcpy(pixel, &v, 2);
}

void PaletteSpriteBlitter::BlendPixel(int format, const uint8_t rgb[3], uint8_t* pixel, int opacity,
                                      const uint8_t* palette)
{
    uint8_t target[3];
    switch (format) {
    case PixelFormat::Indexed8:
        if (*pixel == 0 || !palette) {
            WritePixel(format, rgb, pixel);
            return;
        }
        target[0] = palette[*pixel * 4 + 2];
        target[1] = palette[*pixel * 4 + 1];
        target[2] = palette[*pixel * 4];
        break;
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565: {
        uint16_t t;
        std::memcpy(&t, pixel, 2);
        if (t == 0) {
            WritePixel(format, rgb, pixel);
            return;
        }
        if (format == PixelFormat::Rgb565) {
            target[0] = uint8_t(((t >> 11) & 0x1F) * 8);
            target[1] = uint8_t(((t >> 5) & 0x3F) * 4);
        } else {
            target[0] = uint8_t(((t >> 10) & 0x1F) * 8);
            target[1] = uint8_t(((t >> 5) & 0x1F) * 8);
        }
        target[2] = uint8_t((t & 0x1F) * 8);
        break;
    }
    default:
        return;
    }
    const int a = opacity < 0 ? 0 : (opacity > 255 ? 255 : opacity);
    uint8_t mixed[3];
    for (int i = 0; i < 3; ++i)
        mixed[i] = uint8_t((rgb[i] * a + target[i] * (256 - a)) / 256);
    WritePixel(format, mixed, pixel);
}

uint8_t* PaletteSpriteBlitter::ClipImage(const RasterInfo* raster, POINT at, const PaletteImage* image, RECT* visible)
{
    const int W = raster->width, H = raster->height;
    const int left = at.x - image->width / 2, top = at.y - image->height / 2;
    const int right = left + image->width, bottom = top + image->height;
    if (image->width <= 0 || image->height <= 0 || left > W - 1 || right <= 0 || top > H - 1 || bottom <= 0)
        return nullptr;
    visible->left = left < 0 ? -left : 0;
    visible->right = right > W - 1 ? image->width - (right - (W - 1)) : image->width;
    visible->top = top < 0 ? -top : 0;
    visible->bottom = bottom > H - 1 ? image->height - (bottom - (H - 1)) : image->height;
    if (visible->left >= visible->right || visible->top >= visible->bottom)
        return nullptr;
    const int bpp = BytesPerPixel(raster->format);
    return raster->pixels + ptrdiff_t(top + visible->top) * raster->pitch + ptrdiff_t(left + visible->left) * bpp;
}

void PaletteSpriteBlitter::Draw(const RasterInfo* raster, POINT at, PaletteImage* image)
{
    if (!image || !raster || !raster->pixels || !image->banks || !*image->banks)
        return;
    const int format = raster->format;
    if (format != PixelFormat::Indexed8 && format != PixelFormat::Rgb555 && format != PixelFormat::Rgb565)
        return;
    const bool blend = (image->mode & ModeBlend) != 0;
    const int mode = image->mode & 0x7FFF;
    image->mode = int16_t(mode);  // the blend request is taken off the description
    const size_t bankBytes = GlobalSize(*image->banks);
    m_banks = static_cast<const uint8_t*>(GlobalLock(*image->banks));
    if (!m_banks)
        return;
    const int bpp = BytesPerPixel(format);
    if (mode == ModePoint) {
        const size_t colour = size_t(image->frame) * 3 + size_t(image->bank) * 768;
        if (image->frame >= 0 && image->bank >= 0 && colour + 3 <= bankBytes && at.x >= 1 &&
            at.x <= raster->width - 1 && at.y >= 1 && at.y <= raster->height - 1)
            WritePixel(format, m_banks + colour,
                       raster->pixels + ptrdiff_t(at.y) * raster->pitch + ptrdiff_t(at.x) * bpp);
    } else if ((mode == ModeMask || mode == ModeImage) && image->images) {
        const size_t frameBytes = size_t(image->width > 0 ? image->width : 0) * size_t(image->height > 0 ? image->height : 0);
        const size_t frameStart = size_t(image->frame) * frameBytes;
        const size_t bankStart = size_t(image->bank) * 768;
        const size_t imageBytes = GlobalSize(image->images);
        m_images = static_cast<const uint8_t*>(GlobalLock(image->images));
        RECT vis;
        uint8_t* dst = nullptr;
        if (m_images && image->frame >= 0 && image->bank >= 0 && frameStart + frameBytes <= imageBytes &&
            (mode == ModeMask || bankStart + 768 <= bankBytes))
            dst = ClipImage(raster, at, image, &vis);
        if (dst) {
            const uint8_t* src = m_images + frameStart;
            const uint8_t* bank = m_banks + bankStart;
            const uint8_t solid[3] = {uint8_t(image->red), uint8_t(image->green), uint8_t(image->blue)};
            for (int y = vis.top; y < vis.bottom; ++y) {
                const uint8_t* s = src + size_t(y) * size_t(image->width);
                uint8_t* d = dst + ptrdiff_t(y - vis.top) * raster->pitch;
                for (int x = vis.left; x < vis.right; ++x, d += bpp) {
                    const uint8_t c = s[x];
                    if (c == 0)
                        continue;
                    if (mode == ModeMask)
                        WritePixel(format, solid, d);
                    else if (blend)
                        BlendPixel(format, bank + c * 3, d, c, raster->colourTable);
                    else
                        WritePixel(format, bank + c * 3, d);
                }
            }
        }
        if (m_images)
            GlobalUnlock(image->images);
        m_images = nullptr;
    }
    GlobalUnlock(*image->banks);
    m_banks = nullptr;
}
