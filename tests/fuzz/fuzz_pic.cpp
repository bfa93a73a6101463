// The .pic loader over arbitrary bytes.
#include "framework/picture.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (JpegSetQuiet(true), true);
    (void)quiet;
    ColorTable16 grey;
    BuildGreyRamp(&grey);
    PicImage image;
    LoadPicImageFromBytes(data, size, &image, size & 1 ? &grey : nullptr);
    if (image.handle)
        FW_HandleFree(image.handle);
    if (JpegUseCount() != 0)
        __builtin_trap();
    return 0;
}
