// The DIB-section surface of the sky views.
#include "framework/dibsurface.h"
#include <cstdlib>
#include <cstring>

namespace {
// While this is null, BlitRect copies without selecting a palette into the window's device
// context.
HPALETTE s_blitPalette = nullptr;

// The twenty static colours of the default palette (red, green, blue).
const BYTE kStaticLow[10][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                                {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
// These go to entries 246-255 and the low ten to 0-9. The triples are red first and RGBQUAD is
// blue first, so the code that uses them reads them in reverse.
const BYTE kStaticHigh[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                                 {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};

// The program's palette resource (RCDATA 1): 256 RGB triples. Always the
// program's own, never a localised bundle's.
const BYTE* ProgramPalette()
{
    // A null name gives the module of the running executable.
    HMODULE module = GetModuleHandle(nullptr);
    HRSRC info = FindResource(module, MAKEINTRESOURCE(1), RT_RCDATA);
    // 768 is 256 * 3; a shorter resource is refused because reads are made at fixed offsets into
    // it.
    if (!info || SizeofResource(module, info) < 768)
        return nullptr;
    // The pointer refers to the loaded module's own data, so callers do not free it.
    HGLOBAL data = LoadResource(module, info);
    return data ? static_cast<const BYTE*>(LockResource(data)) : nullptr;
}

// Entries 10-245 of a colour table from the palette resource.
bool FillProgramColours(RGBQUAD* colours)
{
    // Fetched before anything is written, so on failure the table is left as it was.
    const BYTE* pal = ProgramPalette();
    if (!pal)
        return false;
    // Leaves ten entries free at each end for the static colours. Entry 10 comes from bytes 30-32
    // of the resource.
    for (int i = 10; i <= 245; ++i) {
        colours[i].rgbRed = pal[3 * i];
        colours[i].rgbGreen = pal[3 * i + 1];
        colours[i].rgbBlue = pal[3 * i + 2];
        // This byte lies where a PALETTEENTRY keeps its flags; there the value asks Windows to
        // give the colour its own slot instead of matching it to an existing one.
        colours[i].rgbReserved = PC_NOCOLLAPSE;
    }
    return true;
}

int BitsFor(int format)
{
    switch (format) {
    case PixelFormat::Indexed8: return 8;
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565: return 16;
    case PixelFormat::Rgb24: return 24;
    case PixelFormat::Rgb32: return 32;
    // An unknown format gives 0 bits.
    default: return 0;
    }
}

// Header (and bit-field masks) of a bitmap of the format; no colours.
void FillHeader(BITMAPINFO* bmi, int format, int width, int height, DWORD imageSize)
{
    // Clears the full kBitmapInfoBytes, so the buffer passed in must be at least that large.
    std::memset(bmi, 0, kBitmapInfoBytes);
    BITMAPINFOHEADER& h = bmi->bmiHeader;
    h.biSize = 40;
    h.biWidth = width;
    // A positive height makes the bitmap bottom-up, which is why Lock normally hands out a
    // negative pitch.
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = WORD(BitsFor(format));
    h.biCompression = BI_RGB;
    h.biSizeImage = imageSize;
    // Plain BI_RGB at 16 bits means five bits for each colour. The six-bit green has to be
    // described by masks, which take the place of the first three colour entries.
    if (format == PixelFormat::Rgb565) {
        h.biCompression = BI_BITFIELDS;
        const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
        std::memcpy(bmi->bmiColors, masks, sizeof masks);
    }
}
}  // namespace

// The reverse of FillHeader. At 16 bits the compression field alone tells the two layouts apart;
// the masks themselves are not examined.
int FormatFromHeader(const BITMAPINFOHEADER& header)
{
    if (header.biPlanes != 1)
        return PixelFormat::None;
    switch (header.biBitCount) {
    case 8: return PixelFormat::Indexed8;
    case 16:
        if (header.biCompression == BI_RGB)
            return PixelFormat::Rgb555;
        return header.biCompression == BI_BITFIELDS ? PixelFormat::Rgb565 : PixelFormat::None;
    case 24: return PixelFormat::Rgb24;
    case 32: return PixelFormat::Rgb32;
    default: return PixelFormat::None;
    }
}

// Reports the screen's current format, or None when its depth or 16-bit layout is not one of those
// handled. The screen is asked anew at each call, so the answer follows a change of display mode.
int DibSurface::GetDisplayFormat()
{
    HDC screen = ::GetDC(nullptr);
    if (!screen)
        return PixelFormat::None;
    const int planes = GetDeviceCaps(screen, PLANES), bits = GetDeviceCaps(screen, BITSPIXEL);
    int format = PixelFormat::None;
    if (planes == 1) {
        if (bits == 8)
            format = PixelFormat::Indexed8;
        else if (bits == 24)
            format = PixelFormat::Rgb24;
        else if (bits == 32)
            format = PixelFormat::Rgb32;
        else if (bits == 16) {
            // Probe the 16-bit layout: set pure red, green and blue in a 1 x 1
            // bitmap and read the words back.
            HDC dc = CreateCompatibleDC(screen);
            // A device-dependent bitmap keeps its pixels in the display's own layout, so the words
            // read back show that layout.
            HBITMAP bmp = CreateBitmap(1, 1, 1, 16, nullptr);
            if (dc && bmp) {
                HGDIOBJ old = SelectObject(dc, bmp);
                WORD v[3] = {0, 0, 0};
                const COLORREF probes[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
                for (int i = 0; i < 3; ++i) {
                    SetPixel(dc, 0, 0, probes[i]);
                    GetBitmapBits(bmp, 2, &v[i]);
                }
                // Taken out of the device context before both are deleted, since a GDI object
                // should not be deleted while selected.
                SelectObject(dc, old);
                // The top bit of a 5-5-5 word carries no colour, so red is accepted with it clear
                // (0x7C00) or set (0xFC00).
                if ((v[0] == 0x7C00 || v[0] == 0xFC00) && v[1] == 0x03E0 && v[2] == 0x001F)
                    format = PixelFormat::Rgb555;
                else if (v[0] == 0xF800 && v[1] == 0x07E0 && v[2] == 0x001F)
                    format = PixelFormat::Rgb565;
            }
            if (bmp)
                DeleteObject(bmp);
            if (dc)
                DeleteDC(dc);
        }
    }
    ::ReleaseDC(nullptr, screen);
    return format;
}

// The formats are single bits, so allowed can be a mask of several. The display's own format wins
// when permitted; otherwise the first permitted one in the fallback list is taken.
int DibSurface::ChooseFormat(int allowed)
{
    const int display = GetDisplayFormat();
    if (display == PixelFormat::None)
        return PixelFormat::None;
    if (allowed & display)
        return display;
    static const int after555[] = {PixelFormat::Rgb565, PixelFormat::Indexed8, 0};
    static const int after565[] = {PixelFormat::Rgb555, PixelFormat::Indexed8, 0};
    // On a 32-bit display with Rgb565 and Indexed8 allowed, this order gives Rgb565. The 24-bit
    // and 32-bit formats do not stand in for each other. The closing 0 ends the scan.
    static const int afterTrue[] = {PixelFormat::Rgb565, PixelFormat::Rgb555, PixelFormat::Indexed8, 0};
    const int* order = nullptr;
    switch (display) {
    case PixelFormat::Rgb555: order = after555; break;
    case PixelFormat::Rgb565: order = after565; break;
    case PixelFormat::Rgb24:
    case PixelFormat::Rgb32: order = afterTrue; break;
    default: return PixelFormat::None;  // an 8-bit display has no fallback
    }
    for (; *order; ++order)
        if (allowed & *order)
            return *order;
    return PixelFormat::None;
}

DibSurface::DibSurface(int allowedFormats) : RasterSurface(allowedFormats) {}

DibSurface::~DibSurface() { Destroy(); }

// Leaves m_width and m_height alone, because Recreate builds the new bitmap from them. Pointers
// obtained through Lock are invalid after this.
void DibSurface::Destroy()
{
    if (m_hBitmap)
        DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    std::free(m_pBitmapInfo);
    m_pBitmapInfo = nullptr;
}

int16_t DibSurface::IsValid() { return m_hBitmap && m_pBitmapInfo ? 1 : 0; }

// Builds the surface again at its last size, choosing the format afresh, so it can follow a
// changed display. The old pixels are lost.
int DibSurface::Recreate() { return Create(m_width, m_height); }

// Returns 1 with both the bitmap and its header held, or 0 with neither. The previous bitmap is
// destroyed even when the new size is refused.
int DibSurface::Create(int width, int height)
{
    Destroy();
    if (width <= 0 || height <= 0)
        return 0;
    HDC screen = ::GetDC(nullptr);
    if (!screen)
        return 0;
    // Stored before the steps that can fail, so Recreate can try the same size again.
    m_width = width;
    m_height = height;
    const int format = ChooseFormat(m_allowedFormats);
    // Comes from malloc because Destroy releases it with free.
    BITMAPINFO* bmi = format ? static_cast<BITMAPINFO*>(std::malloc(kBitmapInfoBytes)) : nullptr;
    if (!bmi) {
        ::ReleaseDC(nullptr, screen);
        return 0;
    }
    FillHeader(bmi, format, width, height, 0);
    if (format == PixelFormat::Indexed8) {
        // The identity palette: the screen's static colours at both ends, the
        // program's own colours between.
        PALETTEENTRY system[256];
        std::memset(system, 0, sizeof system);
        // All 256 system entries are copied here, and FillProgramColours then overwrites 10-245,
        // so only the two ends keep the system's colours.
        if (GetSystemPaletteEntries(screen, 0, 256, system) == 256) {
            for (int i = 0; i < 256; ++i)
                bmi->bmiColors[i] = {system[i].peBlue, system[i].peGreen, system[i].peRed, 0};
        } else {
            // A screen without a palette: the default static colours.
            for (int i = 0; i < 10; ++i) {
                bmi->bmiColors[i] = {kStaticLow[i][2], kStaticLow[i][1], kStaticLow[i][0], 0};
                bmi->bmiColors[246 + i] = {kStaticHigh[i][2], kStaticHigh[i][1], kStaticHigh[i][0], 0};
            }
        }
        if (!FillProgramColours(bmi->bmiColors)) {
            std::free(bmi);
            ::ReleaseDC(nullptr, screen);
            return 0;
        }
    }
    void* bits = nullptr;
    // The returned bits pointer is not kept; Lock asks the bitmap for it each time.
    m_hBitmap = CreateDIBSection(screen, bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (!m_hBitmap) {
        std::free(bmi);
        return 0;
    }
    // Ownership of the header passes to the object only here; every earlier exit frees it or has
    // none.
    m_pBitmapInfo = bmi;
    return 1;
}

// Gives a memory device context with the bitmap selected. Pair each successful call with ReleaseDC
// before the next one: there is a single slot for the previous object, and GDI lets a bitmap be
// selected into only one device context at a time.
HDC DibSurface::GetDC()
{
    if (!m_hBitmap)
        return nullptr;
    HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    if (!display)
        return nullptr;
    HDC dc = CreateCompatibleDC(display);
    // The display context is needed only as a model for the memory one.
    DeleteDC(display);
    if (!dc)
        return nullptr;
    m_hPrevObject = SelectObject(dc, m_hBitmap);
    return dc;
}

void DibSurface::ReleaseDC(HDC dc)
{
    if (!m_hPrevObject)
        return;
    // The original object goes back first, which frees the bitmap for BlitRect or another GetDC.
    SelectObject(dc, m_hPrevObject);
    DeleteDC(dc);
    m_hPrevObject = nullptr;
}

// Describes the pixels so that row 0 is the top of the picture whichever way the rows are stored.
// Callers step from row to row by adding the signed pitch.
int DibSurface::Lock(int /*flags*/, RasterInfo& out, const POINT* origin)
{
    DIBSECTION ds;
    if (!m_hBitmap || !GetObject(m_hBitmap, sizeof ds, &ds) || !ds.dsBm.bmBits)
        return 0;
    const int bpp = ds.dsBmih.biBitCount;
    // Rounds up to 32 bits: 5 pixels at 24 bits are 120 bits, raised to 128, giving 16 bytes.
    const int rowBytes = ((ds.dsBmih.biWidth * bpp + 31) & ~31) / 8;
    BYTE* bits = static_cast<BYTE*>(ds.dsBm.bmBits);
    out.width = ds.dsBmih.biWidth;
    if (ds.dsBmih.biHeight < 0) {
        out.height = -ds.dsBmih.biHeight;
        out.pitch = rowBytes;
        out.pixels = bits;
    } else {
        out.height = ds.dsBmih.biHeight;
        out.pitch = -rowBytes;
        // The top row is stored last. With 3 rows of 16 bytes, pixels starts at bits + 32 and the
        // pitch of -16 leads back to bits for row 2.
        out.pixels = bits + ptrdiff_t(out.height - 1) * rowBytes;
    }
    // Moves only the pointer; width and height still describe the whole surface, so the caller
    // must keep within what remains. At 24 bits an x of 2 adds 48 / 8 = 6 bytes.
    if (origin)
        out.pixels += ptrdiff_t(out.pitch) * origin->y + ptrdiff_t(bpp) * origin->x / 8;
    out.format = FormatFromHeader(ds.dsBmih);
    // Points into the object's own header, so it is valid only until Destroy or the next Create.
    out.colourTable = m_pBitmapInfo ? reinterpret_cast<uint8_t*>(m_pBitmapInfo->bmiColors) : nullptr;
    out.clearColour = m_clearColour;
    out.printScaleX = 1;
    out.printScaleY = 1;
    return 1;
}

int DibSurface::GetPixelFormat()
{
    DIBSECTION ds;
    if (!m_hBitmap || !GetObject(m_hBitmap, sizeof ds, &ds))
        return PixelFormat::None;
    return FormatFromHeader(ds.dsBmih);
}

void DibSurface::Clear(COLORREF colour)
{
    RasterInfo info;
    if (!Lock(0, info))
        return;
    // Remembered so that later Locks report it as clearColour; a failed Lock leaves the old value.
    m_clearColour = colour;
    FillRaster(info, colour);
    Unlock();
}

// The area is both source and destination, so each part lands in the window at the position it has
// on the surface. Null copies the whole surface.
void DibSurface::Blit(HWND window, const RECT* area)
{
    RECT whole = {0, 0, m_width, m_height};
    const RECT& a = area ? *area : whole;
    BlitRect(window, a, {a.left, a.top});
}

// Copies without scaling: the destination rectangle gives the size, and source only the starting
// corner.
void DibSurface::BlitRect(HWND window, const RECT& destination, POINT source)
{
    if (!m_hBitmap || !window || !IsWindow(window))
        return;
    HDC windowDC = ::GetDC(window);
    if (!windowDC)
        return;
    HDC memDC = CreateCompatibleDC(windowDC);
    if (memDC) {
        HPALETTE oldPalette = nullptr;
        if (s_blitPalette) {
            oldPalette = SelectPalette(windowDC, s_blitPalette, TRUE);
            RealizePalette(windowDC);
        }
        HGDIOBJ old = SelectObject(memDC, m_hBitmap);
        BitBlt(windowDC, destination.left, destination.top, destination.right - destination.left,
               destination.bottom - destination.top, memDC, source.x, source.y, SRCCOPY);
        if (oldPalette)
            SelectPalette(windowDC, oldPalette, TRUE);
        // The bitmap must leave this context, or it could not be selected into another one later.
        SelectObject(memDC, old);
        DeleteDC(memDC);
    }
    ::ReleaseDC(window, windowDC);
}

// Draws the surface while leaving out pixels of the key colour, by sending each horizontal run of
// other pixels as its own one-row bitmap.
int DibSurface::DrawKeyed(HDC dc, COLORREF key, const RECT* destination)
{
    RasterInfo info;
    if (!dc || !Lock(0, info))
        return 0;
    // The rows are sent in the surface's own format (a format chosen anew for
    // the display could differ from the bits being sent).
    const int format = info.format;
    const int bpp = BytesPerPixel(format);
    if (bpp == 0) {
        Unlock();
        return 0;
    }
    // The key is converted once to the surface's pixel form, so the scan compares raw pixels.
    const uint32_t keyValue = ColourToPixel(format, key);
    const int rowBytes = info.width * bpp;
    const RECT dest = destination ? *destination : RECT{0, 0, m_width, m_height};
    BITMAPINFO* bmi = static_cast<BITMAPINFO*>(std::malloc(kBitmapInfoBytes));
    if (!bmi) {
        Unlock();
        return 0;
    }
    // The header describes a single row, as each call below passes only one. The size is padded to
    // 4 bytes: 5 pixels of 3 bytes are 15, raised to 16.
    FillHeader(bmi, format, info.width, 1, DWORD((rowBytes + 3) & ~3));
    if (format == PixelFormat::Indexed8) {
        for (int i = 0; i < 10; ++i) {
            bmi->bmiColors[i] = {kStaticLow[i][2], kStaticLow[i][1], kStaticLow[i][0], 0};
            bmi->bmiColors[246 + i] = {kStaticHigh[i][2], kStaticHigh[i][1], kStaticHigh[i][0], 0};
        }
        if (!FillProgramColours(bmi->bmiColors)) {
            std::free(bmi);
            Unlock();
            return 0;
        }
    }
    // One whole-number factor, taken from the heights alone, serves both directions: a destination
    // 250 high for a surface of 100 gives 2. The right edge of the destination plays no part, and
    // a smaller destination is still drawn at 1.
    int scale = m_height > 0 ? int(float(dest.bottom - dest.top) / float(m_height)) : 1;
    if (scale < 1)
        scale = 1;
    SetStretchBltMode(dc, COLORONCOLOR);
    // Starts at 1 so that a surface made up entirely of the key colour counts as drawn.
    int result = 1;
    for (int j = 0; j < info.height; ++j) {
        const BYTE* row = info.pixels + ptrdiff_t(j) * info.pitch;
        int x = 0;
        while (x < info.width) {
            // Skips key pixels, then measures the run after them. In a row key, key, A, B, key the
            // run starts at 2 with length 2 and is drawn at dest.left + 2 * scale.
            while (x < info.width && !PixelDiffers(row, x * bpp, format, keyValue))
                ++x;
            const int start = x;
            while (x < info.width && PixelDiffers(row, x * bpp, format, keyValue))
                ++x;
            // No run was found, so the rest of the row was key colour.
            if (x == start)
                break;
            const int n = x - start;
            result = StretchDIBits(dc, dest.left + start * scale, dest.top + j * scale, n * scale, scale, start, 0, n,
                                   1, row, bmi, DIB_RGB_COLORS, SRCCOPY) != 0;
            if (!result)
                break;
        }
    }
    std::free(bmi);
    Unlock();
    return result;
}
