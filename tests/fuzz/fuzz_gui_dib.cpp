// Bitmap resources and .bmp contents: packed DIBs of any shape must be refused or read safely.
#include "platform/windows.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HBITMAP b = NXCreateBitmapFromPackedDIB(data, size);
    if (b)
        DeleteObject(b);
    return 0;
}
