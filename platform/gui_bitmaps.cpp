// Drawing layer: device-dependent bitmaps and DIB sections.
#include "platform/gui_gdi_internal.h"
#include "platform/winkernel.h"

#include <algorithm>
#include <cstring>

using namespace nxgdi;

// ============================================================================
// Bitmaps and DIB sections
// ============================================================================
namespace nxgdi {
// Builds a zeroed, top-down bitmap. Idx8 bitmaps leave here without a colour table, so
// CreateBitmap and CreateCompatibleBitmap set one afterwards. Dimensions are not checked here;
// callers run validDimensions first.
NXBitmapHandle* newBitmap(int w, int h, NXFmt fmt)
{
    auto* b = newObject<NXBitmapHandle>(OBJ_BITMAP);
    b->surf.w = w;
    b->surf.h = h;
    b->surf.fmt = fmt;
    // Mono pixels are held one per byte in memory, and only SetBitmapBits and GetBitmapBits deal
    // with the packed form.
    int bpp = fmt == NXFmt::Mono ? 8 : b->surf.bitsPerPixel();
    // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 units, so
    // 16 bytes.
    size_t pitch = (((size_t)w * (size_t)bpp + 31) / 32) * 4;
    b->own.assign(pitch * (size_t)h + 4, 0);
    // Points into the vector's storage, so resizing own later would leave the surface dangling.
    b->surf.top = b->own.data();
    b->surf.pitch = (ptrdiff_t)pitch;
    if (fmt == NXFmt::Mono) {
        b->mono = true;
        b->surf.colours = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    }
    return b;
}

// Copies the stock palette, swapping its red-first entries into blue-first RGBQUADs.
std::vector<RGBQUAD> screenPalette()
{
    std::vector<RGBQUAD> c;
    auto* pal = static_cast<NXPaletteHandle*>(NXGdi(GetStockObject(DEFAULT_PALETTE)));
    for (auto& e : pal->entries)
        c.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
    // Exactly 256 entries, so each possible 8-bit pixel value has a colour.
    c.resize(256, RGBQUAD{0, 0, 0, 0});
    return c;
}

bool validDimensions(long w, long h)
{
    // The area limit of 2^28 pixels keeps even a 32-bit image at 1 GiB, which fits the int and
    // DWORD byte counts used by callers. 32768 x 8192 just passes. The product is taken in 64 bits
    // because long may have only 32.
    return w > 0 && h > 0 && w <= 32768 && h <= 32768 && (long long)w * h <= (1LL << 28);
}
} // namespace nxgdi

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (planes != 1 || !validDimensions(width, height))
        return nullptr;
    NXFmt fmt;
    switch (bitsPerPixel) {
    case 1: fmt = NXFmt::Mono; break;
    case 8: fmt = NXFmt::Idx8; break;
    case 15: fmt = NXFmt::Rgb555; break;
    case 16: fmt = NXFmt::Rgb565; break;
    case 24: fmt = NXFmt::Bgr24; break;
    case 32: fmt = NXFmt::Bgrx32; break;
    default: return nullptr;
    }
    NXBitmapHandle* b = newBitmap(width, height, fmt);
    if (fmt == NXFmt::Idx8)
        b->surf.colours = screenPalette();
    if (bits)
        SetBitmapBits(b, (DWORD)(((width * (int)bitsPerPixel + 15) / 16) * 2 * height), bits);
    return b;
}

// Returns the number of bytes consumed. Only whole rows are taken, so a count ending inside a row
// leaves that row and those after it unchanged.
LONG SetBitmapBits(HBITMAP h, DWORD count, const void* bits)
{
    auto* b = NXGdiAs<NXBitmapHandle>(h, OBJ_BITMAP);
    if (!b || !bits)
        return 0;
    int bpp = b->surf.bitsPerPixel();
    // Caller rows are padded to 2 bytes, surface rows to 4, hence the copy row by row. 3 pixels at
    // 24 bits give (72 + 15) / 16 = 5 words, 10 bytes here against 12 in the surface.
    size_t rowBytes = (size_t)(((b->surf.w * bpp + 15) / 16) * 2);
    const uint8_t* src = static_cast<const uint8_t*>(bits);
    size_t done = 0;
    for (int y = 0; y < b->surf.h && done + rowBytes <= count; ++y, done += rowBytes) {
        const uint8_t* s = src + done;
        if (b->surf.fmt == NXFmt::Mono) {
            // The leftmost pixel is the top bit: x = 10 reads byte 1, shifted right by 5.
            for (int x = 0; x < b->surf.w; ++x)
                b->surf.row(y)[x] = (s[x >> 3] >> (7 - (x & 7))) & 1;
        } else {
            std::memcpy(b->surf.row(y), s, (size_t)b->surf.w * (size_t)(bpp / 8));
        }
    }
    return (LONG)done;
}

LONG GetBitmapBits(HBITMAP h, LONG count, LPVOID bits)
{
    auto* b = NXGdiAs<NXBitmapHandle>(h, OBJ_BITMAP);
    // A negative count must stop here, since the loop casts it to size_t, where it would become
    // huge.
    if (!b || !bits || count <= 0)
        return 0;
    int bpp = b->surf.bitsPerPixel();
    size_t rowBytes = (size_t)(((b->surf.w * bpp + 15) / 16) * 2);
    uint8_t* dst = static_cast<uint8_t*>(bits);
    size_t done = 0;
    for (int y = 0; y < b->surf.h && done + rowBytes <= (size_t)count; ++y, done += rowBytes) {
        uint8_t* d = dst + done;
        // Clears the padding bytes, and gives the mono branch zero bits to OR into.
        std::memset(d, 0, rowBytes);
        if (b->surf.fmt == NXFmt::Mono) {
            for (int x = 0; x < b->surf.w; ++x)
                if (b->surf.row(y)[x])
                    d[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
        } else {
            std::memcpy(d, b->surf.row(y), (size_t)b->surf.w * (size_t)(bpp / 8));
        }
    }
    return (LONG)done;
}

namespace nxgdi {
// Reads the layout of a DIB: format, colour table, masks. FALSE for layouts not handled.
bool dibLayout(const BITMAPINFO* bmi, UINT usage, NXFmt& fmt, std::vector<RGBQUAD>& colours, DWORD masks[3],
               HDC hdc)
{
    if (!bmi)
        return false;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    // Longer headers are accepted; their extra fields are ignored.
    if (h.biSize < sizeof(BITMAPINFOHEADER) - 0 || h.biPlanes != 1)
        return false;
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)
        return false;
    const uint8_t* after = reinterpret_cast<const uint8_t*>(bmi) + h.biSize;
    masks[0] = masks[1] = masks[2] = 0;
    switch (h.biBitCount) {
    case 1:
    case 4:
    case 8: {
        if (h.biCompression != BI_RGB)
            return false;
        // A 4-bit picture is read as an 8-bit one with 16 colours (wrapDib widens its pixels).
        fmt = h.biBitCount == 1 ? NXFmt::Mono : NXFmt::Idx8;
        const size_t maxN = size_t(1) << h.biBitCount;
        // Zero means a full table, and larger counts are capped: 300 at 8 bits becomes 256.
        size_t n = h.biClrUsed ? std::min<size_t>(h.biClrUsed, maxN) : maxN;
        colours.resize(n);
        if (usage == DIB_PAL_COLORS) {
            // Indices into the DC's palette.
            NXDCHandle* dc = NXDc(hdc);
            NXPaletteHandle* pal = dc ? dc->st.palette : nullptr;
            const WORD* idx = reinterpret_cast<const WORD*>(after);
            for (size_t i = 0; i < n; ++i) {
                PALETTEENTRY e{0, 0, 0, 0};
                // Without a palette, or with an index past its end, the entry stays black.
                if (pal && idx[i] < pal->entries.size())
                    e = pal->entries[idx[i]];
                colours[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
            }
        } else {
            std::memcpy(colours.data(), after, n * sizeof(RGBQUAD));
        }
        // Pixel values beyond a short table read as black. The fixed size of 256 also lets
        // Converter compare two Idx8 tables directly and pass indices through when they match.
        colours.resize(fmt == NXFmt::Idx8 ? 256 : maxN, RGBQUAD{0, 0, 0, 0});
        return true;
    }
    case 16: {
        if (h.biCompression == BI_BITFIELDS) {
            std::memcpy(masks, after, 3 * sizeof(DWORD));
            if (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F)
                fmt = NXFmt::Rgb565;
            else if (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F)
                fmt = NXFmt::Rgb555;
            else
                return false;
        } else {
            // Uncompressed 16-bit pixels are 5-5-5. The masks are filled in as well because
            // CreateDIBSection stores them with the bitmap.
            fmt = NXFmt::Rgb555;
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        }
        return true;
    }
    case 24:
        if (h.biCompression != BI_RGB)
            return false;
        fmt = NXFmt::Bgr24;
        return true;
    case 32:
        if (h.biCompression == BI_BITFIELDS) {
            std::memcpy(masks, after, 3 * sizeof(DWORD));
            if (!(masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF))
                return false;
        }
        fmt = NXFmt::Bgrx32;
        return true;
    default: return false;
    }
}

// Storage bits per pixel, used for row pitches before a surface exists. A 4-bit DIB counts as 8
// here because its format is already Idx8.
int bitsOf(NXFmt f)
{
    switch (f) {
    case NXFmt::Mono: return 1;
    case NXFmt::Idx8: return 8;
    case NXFmt::Rgb555: case NXFmt::Rgb565: return 16;
    case NXFmt::Bgr24: return 24;
    default: return 32;
    }
}

// A surface over caller memory laid out as a DIB (1-bit DIBs are not wrapped). The pixels
// of a 4-bit DIB are read from a copy widened to 8 bits, kept until the next 4-bit DIB is
// wrapped on this thread: such a surface is for reading.
bool wrapDib(const BITMAPINFO* bmi, UINT usage, const void* bits, NXSurface& s, HDC hdc)
{
    NXFmt fmt;
    std::vector<RGBQUAD> colours;
    DWORD masks[3];
    // The order matters: fmt is set only once dibLayout succeeds.
    if (!bits || !dibLayout(bmi, usage, fmt, colours, masks, hdc) || fmt == NXFmt::Mono)
        return false;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    long w = h.biWidth, ht = h.biHeight < 0 ? -(long)h.biHeight : h.biHeight;
    if (!validDimensions(w, ht))
        return false;
    size_t pitch = (((size_t)w * (size_t)bitsOf(fmt) + 31) / 32) * 4;
    // The cast drops const because GetDIBits writes its result through such a surface.
    uint8_t* base = static_cast<uint8_t*>(const_cast<void*>(bits));
    if (h.biBitCount == 4) {
        static thread_local std::vector<uint8_t> widened;
        // The packed rows have their own pitch: 5 pixels take 4 bytes packed and 8 widened.
        const size_t packed = (((size_t)w * 4 + 31) / 32) * 4;
        widened.assign(pitch * (size_t)ht, 0);
        for (long y = 0; y < ht; ++y) {
            const uint8_t* from = base + packed * (size_t)y;
            uint8_t* to = widened.data() + pitch * (size_t)y;
            // The high nibble is the left pixel: 0xA3 gives 10, then 3.
            for (long x = 0; x < w; ++x)
                to[x] = (uint8_t)(x & 1 ? from[x / 2] & 0x0F : from[x / 2] >> 4);
        }
        base = widened.data();
    }
    s.w = (int)w;
    s.h = (int)ht;
    s.fmt = fmt;
    s.colours = colours;
    if (h.biHeight > 0) {
        // A positive height means the bottom row is stored first, so row 0 is the last one in
        // memory and the pitch runs backwards. With 3 rows of 8 bytes, rows 0, 1 and 2 start at
        // offsets 16, 8 and 0.
        s.top = base + pitch * (size_t)(ht - 1);
        s.pitch = -(ptrdiff_t)pitch;
    } else {
        s.top = base;
        s.pitch = (ptrdiff_t)pitch;
    }
    return true;
}
} // namespace nxgdi

// The pixels live in the bitmap's own buffer and the pointer handed out refers to it, so it is
// valid only while the bitmap exists. The section handle and offset are ignored.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE, DWORD)
{
    // Cleared first so that each failure return leaves the caller with null.
    if (bits)
        *bits = nullptr;
    NXFmt fmt;
    std::vector<RGBQUAD> colours;
    DWORD masks[3];
    if (!dibLayout(bmi, usage, fmt, colours, masks, hdc))
        return nullptr;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    long w = h.biWidth, ht = h.biHeight < 0 ? -(long)h.biHeight : h.biHeight;
    // Sections hold 8 bits or more per pixel.
    if (!validDimensions(w, ht) || fmt == NXFmt::Mono || h.biBitCount == 4)
        return nullptr;
    auto* b = newObject<NXBitmapHandle>(OBJ_BITMAP);
    size_t pitch = (((size_t)w * (size_t)bitsOf(fmt) + 31) / 32) * 4;
    b->own.assign(pitch * (size_t)ht, 0);
    b->dib = true;
    b->bih = h;
    // Only the basic header is kept, so its size must not repeat that of a longer one. The sign of
    // biHeight stays, recording the row order.
    b->bih.biSize = sizeof(BITMAPINFOHEADER);
    b->bih.biSizeImage = (DWORD)(pitch * (size_t)ht);
    std::memcpy(b->masks, masks, sizeof masks);
    b->surf.w = (int)w;
    b->surf.h = (int)ht;
    b->surf.fmt = fmt;
    b->surf.colours = colours;
    if (h.biHeight > 0) {
        b->surf.top = b->own.data() + pitch * (size_t)(ht - 1);
        b->surf.pitch = -(ptrdiff_t)pitch;
    } else {
        b->surf.top = b->own.data();
        b->surf.pitch = (ptrdiff_t)pitch;
    }
    if (bits)
        *bits = b->own.data();
    return b;
}

