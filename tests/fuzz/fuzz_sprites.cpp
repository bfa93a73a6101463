// Sprite files from outside: the reader must refuse or accept them safely,
// and every frame of an accepted file must draw inside the raster only.
#include "framework/sprite.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SpriteSet set;
    if (!set.Parse(data, size))
        return 0;
    static uint16_t ramp[256 * 2];
    for (int i = 0; i < 512; ++i)
        ramp[i] = uint16_t(i * 37 + 1);
    static const int formats[] = {PixelFormat::Indexed8, PixelFormat::Rgb555, PixelFormat::Rgb565};
    for (int format : formats) {
        RasterBuffer r(23, 17, format);
        SetSpriteRaster(r.Info());
        SetSpriteColour(200, 100, 50);
        SpriteDescriptor d;
        d.ramps = ramp;
        d.sizeMode = 2;
        for (int f = 0; f < set.FrameCount(); ++f) {
            d.frame = int16_t(f);
            for (int y = -20; y <= 40; y += 7)
                for (int x = -20; x <= 45; x += 6) {
                    set.Draw(x, y, d);
                    set.DrawSolid(x, y, f);
                }
        }
        // Nothing may land in the last row or column.
        for (int x = 0; x < 23; ++x)
            if (r.Pixel(x, 16))
                std::abort();
        for (int y = 0; y < 17; ++y)
            if (r.Pixel(22, y))
                std::abort();
    }
    return 0;
}
