// Drawing layer: packed DIBs and bitmap resources.
#include "platform/gui_gdi_internal.h"
#include "platform/winkernel.h"

#include <cstring>

using namespace nxgdi;

// ============================================================================
// Packed DIBs and bitmap resources
// ============================================================================
namespace {
// Scales the field that mask selects to 0..255, rounded. For v 0x4000 and mask 0x7C00 the shift is
// 10, max is 31 and the field is 16, so the result is (16 * 255 + 15) / 31 = 132.
uint32_t maskChannel(uint32_t v, uint32_t mask)
{
    // An empty mask has no set bit to end the loop below.
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    uint32_t max = mask >> shift;
    // 64 bits, since a wide field times 255 overflows 32.
    return (uint32_t)((((uint64_t)((v & mask) >> shift)) * 255 + max / 2) / max);
}
} // namespace

// Walks the block in its order of header, masks, colour table and rows, with off marking the next
// part, and checks each against size before reading it. The caller owns the resulting bitmap.
HBITMAP NXCreateBitmapFromPackedDIB(const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (!p || size < sizeof(BITMAPINFOHEADER))
        return nullptr;
    BITMAPINFOHEADER h;
    std::memcpy(&h, p, sizeof h);
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size || h.biPlanes != 1)
        return nullptr;
    // A negative height marks rows stored top-down; the size itself is positive.
    long w = h.biWidth, ht = h.biHeight < 0 ? -(long)h.biHeight : h.biHeight;
    if (!validDimensions(w, ht))
        return nullptr;
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return nullptr;
    bool fields = h.biCompression == BI_BITFIELDS;
    if (!(h.biCompression == BI_RGB || (fields && (bpp == 16 || bpp == 32))))
        return nullptr;
    size_t off = h.biSize;
    uint32_t masks[3] = {0, 0, 0};
    if (bpp == 16 && !fields) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    if (bpp == 32 && !fields) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    if (fields) {
        // Masks follow a plain header; larger headers carry them inside.
        size_t at = h.biSize >= 52 ? sizeof(BITMAPINFOHEADER) : h.biSize;
        if (at + 12 > size)
            return nullptr;
        std::memcpy(masks, p + at, 12);
        // Masks behind a 40-byte header move the next part from 40 to 52.
        if (h.biSize < 52)
            off += 12;
    }
    size_t nColours = 0;
    if (bpp <= 8) {
        size_t maxN = (size_t)1 << bpp;
        if (h.biClrUsed > maxN)
            return nullptr;
        // A count of zero means a full table, 16 entries at 4 bits.
        nColours = h.biClrUsed ? h.biClrUsed : maxN;
    }
    if (off + nColours * 4 > size)
        return nullptr;
    std::vector<RGBQUAD> table(nColours);
    if (nColours)
        std::memcpy(table.data(), p + off, nColours * 4);
    off += nColours * 4;
    // Rows are padded to 4 bytes: 10 pixels at 24 bits take 30 bytes and a pitch of 32.
    size_t pitch = (((size_t)w * (size_t)bpp + 31) / 32) * 4;
    // The check above keeps off within size, so the subtraction cannot wrap.
    if (pitch * (size_t)ht > size - off)
        return nullptr;
    HBITMAP hb = CreateCompatibleBitmap(nullptr, (int)w, (int)ht);
    auto* b = NXGdiAs<NXBitmapHandle>(hb, OBJ_BITMAP);
    if (!b)
        return nullptr;
    for (long y = 0; y < ht; ++y) {
        // Bottom-up images store their last row first.
        const uint8_t* row = p + off + pitch * (size_t)(h.biHeight > 0 ? ht - 1 - y : y);
        for (long x = 0; x < w; ++x) {
            COLORREF c = 0;
            switch (bpp) {
            case 1:
            case 4:
            case 8: {
                size_t bit = (size_t)x * (size_t)bpp;
                // The leftmost pixel sits in the highest bits: at 4 bits, x 3 starts at bit 12,
                // which is the low half of byte 1.
                uint32_t idx = (row[bit / 8] >> (8 - bpp - (int)(bit % 8))) & ((1u << bpp) - 1);
                // An index past a short table stays black.
                if (idx < nColours)
                    c = RGB(table[idx].rgbRed, table[idx].rgbGreen, table[idx].rgbBlue);
                break;
            }
            case 16: {
                uint32_t v = (uint32_t)row[2 * x] | ((uint32_t)row[2 * x + 1] << 8);
                c = RGB(maskChannel(v, masks[0]), maskChannel(v, masks[1]), maskChannel(v, masks[2]));
                break;
            }
            // Bytes are stored blue, green, red.
            case 24: c = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
            default: {
                uint32_t v;
                std::memcpy(&v, row + 4 * x, 4);
                c = RGB(maskChannel(v, masks[0]), maskChannel(v, masks[1]), maskChannel(v, masks[2]));
                break;
            }
            }
            b->surf.write((int)x, (int)y, b->surf.fromColour(c));
        }
    }
    return hb;
}

// A bitmap resource holds a packed DIB, so it goes straight to the decoder; a missing resource
// gives null.
HBITMAP LoadBitmap(HINSTANCE inst, LPCSTR name)
{
    HRSRC r = FindResource(inst, name, RT_BITMAP);
    if (!r)
        return nullptr;
    HGLOBAL g = LoadResource(inst, r);
    const void* data = g ? LockResource(g) : nullptr;
    DWORD size = SizeofResource(inst, r);
    return data ? NXCreateBitmapFromPackedDIB(data, size) : nullptr;
}
