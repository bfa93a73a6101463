// Raster primitives over plain memory: formats, colour conversion and fills.
#include "framework/raster.h"
#include <cstring>

namespace {
// Borrowed, not copied: the table's owner must keep all 65536 bytes alive while it is set, because
// RasterPaletteIndex uses a 5-6-5 value as the index without a bounds check.
const uint8_t* s_paletteTable = nullptr;

// Writes `bytes` bytes of a pattern whose period divides 8 (1, 2, 4 or 8 bytes),
// starting at phase 0 of the pattern.
void FillPattern(uint8_t* p, size_t bytes, uint64_t pattern)
{
    // Whole 8-byte steps first, then 4, 2 and 1 for what is left.
    size_t n8 = bytes / 8;
    for (size_t i = 0; i < n8; ++i)
        std::memcpy(p + i * 8, &pattern, 8);
    p += n8 * 8;
    bytes -= n8 * 8;
    // After the whole steps the pattern is back at phase 0, so its first bytes finish the run: 14
    // bytes are one 8-byte step, then pattern bytes 0 to 5.
    uint8_t tail[8];
    std::memcpy(tail, &pattern, 8);
    std::memcpy(p, tail, bytes);
}
}  // namespace

void SetRasterPaletteTable(const uint8_t* table65536) { s_paletteTable = table65536; }
const uint8_t* GetRasterPaletteTable() { return s_paletteTable; }

int BytesPerPixel(int format)
{
    switch (format) {
    case PixelFormat::Indexed8: return 1;
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565: return 2;
    case PixelFormat::Rgb24: return 3;
    case PixelFormat::Rgb32: return 4;
    default: return 0;
    }
}

uint32_t ColourToPixel(int format, COLORREF colour)
{
    switch (format) {
    // The table is indexed by 5-6-5 values, so the colour is reduced to 16 bits before the lookup.
    case PixelFormat::Indexed8: return RasterPaletteIndex(Rgb565FromColour(colour));
    case PixelFormat::Rgb555: return Rgb555FromColour(colour);
    case PixelFormat::Rgb565: return Rgb565FromColour(colour);
    default: return colour;
    }
}

int PixelDiffers(const uint8_t* row, int offset, int format, uint32_t value)
{
    const uint8_t* p = row + offset;
    switch (format) {
    case PixelFormat::Indexed8: return *p != (value & 0xFF);
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v != (value & 0xFFFF);
    }
    default: {
        // Blue, green, red in memory: read back as 0x00BBGGRR.
        uint32_t c = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        return c != (value & 0xFFFFFF);
    }
    }
}

void FillRaster(const RasterInfo& info, COLORREF colour)
{
    if (!info.pixels || info.width <= 0 || info.height <= 0 || info.pitch == 0)
        return;
    const size_t rowBytes = size_t(info.pitch < 0 ? -info.pitch : info.pitch);
    // Rows are contiguous: the block starts at the top row for a top-down
    // raster and at the bottom row for a bottom-up one.
    uint8_t* block = info.pitch > 0 ? info.pixels : info.pixels + ptrdiff_t(info.height - 1) * info.pitch;
    // Padding is counted in, hence the need for pixels at column 0. With height 3 and pitch -8 the
    // block starts 16 bytes before row 0 and runs for 24.
    const size_t total = rowBytes * size_t(info.height);
    uint64_t pattern;
    switch (info.format) {
    case PixelFormat::Indexed8:
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565: {
        // Multiplying by 257 puts the index in both bytes, 0x12 becoming 0x1212, so an 8-bit fill
        // passes the equal-bytes test below and ends in memset.
        uint32_t v16 = info.format == PixelFormat::Indexed8
                           ? RasterPaletteIndex(Rgb565FromColour(colour)) * 257u
                           : ColourToPixel(info.format, colour);
        if ((v16 & 0xFF) == (v16 >> 8)) {
            std::memset(block, int(v16 & 0xFF), total);
            return;
        }
        // 0xF800 becomes 0xF800F800, then fills 64 bits. All rows are written as one run, so the
        // pitch must be a multiple of the pixel size for each row to start at phase 0.
        uint64_t v32 = v16 | (v16 << 16);
        pattern = v32 | (v32 << 32);
        break;
    }
    case PixelFormat::Rgb32: {
        // Red and blue change places: 0x00112233 becomes 0x00332211, which little-endian memory
        // holds as 11 22 33 00.
        uint64_t v = (colour >> 16 & 0xFF) | (colour & 0xFF00) | ((colour & 0xFF) << 16);
        pattern = v | (v << 32);
        break;
    }
    case PixelFormat::Rgb24: {
        // Period of 3 bytes: restart the pattern on every row.
        const uint8_t bgr[3] = {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)};
        // With 8-byte rows an unbroken run would begin row 1 at 8 % 3 = 2, the red byte.
        for (int y = 0; y < info.height; ++y) {
            uint8_t* row = block + size_t(y) * rowBytes;
            for (size_t i = 0; i < rowBytes; ++i)
                row[i] = bgr[i % 3];
        }
        return;
    }
    default:
        return;
    }
    FillPattern(block, total, pattern);
}

// On a bad size or format m_info keeps its defaults and pixels stays null. FillRaster then does
// nothing, but Pixel and SetPixel must not be called.
RasterBuffer::RasterBuffer(int width, int height, int format, bool bottomUp)
{
    int bpp = BytesPerPixel(format);
    if (width <= 0 || height <= 0 || bpp == 0)
        return;
    // Rounds the bits up to a multiple of 32: five 24-bit pixels take 120 bits, padded to 128, so
    // 16 bytes.
    m_rowBytes = ((width * bpp * 8 + 31) & ~31) / 8;
    m_memory.assign(size_t(m_rowBytes) * size_t(height), 0);
    m_info.width = width;
    m_info.height = height;
    m_info.format = format;
    if (bottomUp) {
        m_info.pitch = -m_rowBytes;
        // Row 0 lies last in memory and the negative pitch steps back from it. The pointer leads
        // into m_memory, so that vector must not be resized afterwards.
        m_info.pixels = m_memory.data() + size_t(height - 1) * size_t(m_rowBytes);
    } else {
        m_info.pitch = m_rowBytes;
        m_info.pixels = m_memory.data();
    }
}

// The coordinates are not checked against the raster. A 32-bit pixel gives only its three colour
// bytes.
uint32_t RasterBuffer::Pixel(int x, int y) const
{
    const uint8_t* p = Row(y) + x * BytesPerPixel(m_info.format);
    switch (m_info.format) {
    case PixelFormat::Indexed8: return *p;
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    default: return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
}

void RasterBuffer::SetPixel(int x, int y, uint32_t value)
{
    uint8_t* p = Row(y) + x * BytesPerPixel(m_info.format);
    switch (m_info.format) {
    case PixelFormat::Indexed8: *p = uint8_t(value); break;
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565: {
        uint16_t v = uint16_t(value);
        std::memcpy(p, &v, 2);
        break;
    }
    // The inverse of Pixel; the fourth byte of a 32-bit pixel keeps its old value.
    default:
        p[0] = uint8_t(value >> 16);
        p[1] = uint8_t(value >> 8);
        p[2] = uint8_t(value);
        break;
    }
}
