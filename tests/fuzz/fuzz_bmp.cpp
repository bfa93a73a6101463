// The bitmap-file reader over arbitrary bytes: a bitmap it accepts must hold every
// byte its header promises, and its 8-bit rows must come out whole.
#include "framework/dibfile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FWHandle packed = ReadBmpBytes(data, size);
    if (!packed)
        return 0;
    BmpInfoHeader h;
    if (!GetBmpHeader(packed, h))
        __builtin_trap();
    if (FW_HandleSize(packed) < 40 + size_t(h.usedColours) * 4 + h.imageSize)
        __builtin_trap();
    DibFile dib;
    dib.Adopt(packed);
    if (h.bitCount == 8) {
        long n = 0;
        FWHandle rows = dib.GetPixels8(&n);
        if (!rows || n != long(h.width) * h.height)
            __builtin_trap();
        FW_HandleFree(rows);
    }
    return 0;
}
