/*
 * Turns the bytes of a BMP file into one normalised memory block and then measures, draws or
 * samples that block. ReadBmpBytes does the checking and the conversion, and both DibFile and
 * BmpFile load through it. The PackedDib functions work from a bare header pointer and have no
 * length to check against, so they depend on a block that is already consistent. Each of the two
 * classes owns at most one handle, frees it before loading another and frees it again on
 * destruction.
 */
#include "framework/dibfile.h"
#include "framework/byteorder.h"
#include "platform/windows.h"
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Fields are put together byte by byte, so they can be read at any alignment.
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Each byte is widened to unsigned before its shift; a top byte of 0x80 or more shifted as an int
// would run into the sign bit.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void Message(const char* text) { MessageBox(nullptr, text, "", MB_OK); }

bool SupportedDepth(uint16_t bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

uint32_t CountBmpColours(const BmpInfoHeader& h)
{
    // A core header has no used-colour field, so only the longer form can override the count that
    // follows from the depth.
    if (h.size != 12 && h.usedColours != 0)
        return h.usedColours;
    switch (h.bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

uint32_t BmpRowBytes(const BmpInfoHeader& h)
{
    // Rounds the row's bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31)
    // / 32 = 4 words, 16 bytes. The product is taken in 64 bits because a large width times 32
    // would overflow 32 bits.
    return uint32_t((uint64_t(h.bitCount) * uint32_t(h.width) + 31) / 32 * 4);
}

// Parses the headers, checks them against the buffer and builds a new block that always has a
// 40-byte header and 4-byte colour entries. Nothing is allocated until every check has passed. The
// caller owns the returned handle.
FWHandle ReadBmpBytes(const uint8_t* data, size_t size)
{
    RecordReader in(data, size);
    // The file header, when there is one: "BM", file size, two reserved words, the
    // offset of the pixels from the start of the file.
    uint8_t fileHeader[14];
    // Zero means that no offset was given, and the pixels are then taken to follow the colour
    // table directly.
    uint32_t pixelOffset = 0;
    if (!in.ReadBytes(fileHeader, sizeof fileHeader))
        return nullptr;
    // Without the "BM" mark the bytes just read already belong to the information header, so
    // reading starts again at 0.
    if (fileHeader[0] == 'B' && fileHeader[1] == 'M')
        pixelOffset = Le32(fileHeader + 10);
    else
        in.Seek(0);
    uint8_t raw[40];
    // The first four bytes give the header's own length, which decides how the rest is laid out.
    if (!in.ReadBytes(raw, 4))
        return nullptr;
    BmpInfoHeader h{};
    h.size = Le32(raw);
    if (h.size == 12) {
        if (!in.ReadBytes(raw + 4, 8))
            return nullptr;
        // Core dimensions are unsigned 16-bit values, so they cannot come out negative as those of
        // the longer header can.
        h.width = Le16(raw + 4);
        h.height = Le16(raw + 6);
        h.planes = Le16(raw + 8);
        h.bitCount = Le16(raw + 10);
    } else if (h.size == 40) {
        if (!in.ReadBytes(raw + 4, 36))
            return nullptr;
        h.width = int32_t(Le32(raw + 4));
        h.height = int32_t(Le32(raw + 8));
        h.planes = Le16(raw + 12);
        h.bitCount = Le16(raw + 14);
        h.compression = Le32(raw + 16);
        h.imageSize = Le32(raw + 20);
        h.xPelsPerMeter = int32_t(Le32(raw + 24));
        h.yPelsPerMeter = int32_t(Le32(raw + 28));
        h.usedColours = Le32(raw + 32);
        h.importantColours = Le32(raw + 36);
    } else {
        return nullptr;
    }
    // Uncompressed bottom-up rows of a known depth, within the size limit.
    if (h.width <= 0 || h.height <= 0 || !SupportedDepth(h.bitCount) || h.compression != 0 ||
        int64_t(h.width) * h.height > kMaxBmpPixels)
        return nullptr;
    const uint32_t colours = CountBmpColours(h);
    // A depth of 8 bits or less cannot address more than 1 << bitCount entries, so a 4-bit file
    // claiming 17 colours is refused. Deeper bitmaps may still carry a table of up to 256.
    if (colours > 256 || (h.bitCount <= 8 && colours > (1u << h.bitCount)))
        return nullptr;
    const uint64_t imageSize = uint64_t(BmpRowBytes(h)) * uint32_t(h.height);
    // A stated size of 0 is accepted, and one larger than needed is replaced by the computed size
    // below. Only a size too small for the rows is refused.
    if (h.imageSize != 0 && h.imageSize < imageSize)
        return nullptr;
    // Remembered now because the next line overwrites the size, and the entry width still depends
    // on the file's own form.
    const bool core = h.size == 12;
    h.size = 40;
    h.imageSize = uint32_t(imageSize);
    if (core) {
        h.usedColours = h.importantColours = colours;
    } else if (h.usedColours == 0) {
        // Writing the count out lets GetPixels8 find the rows from usedColours alone.
        h.usedColours = colours;
    }
    const size_t entry = core ? 3 : 4;
    const size_t tableAt = in.Offset();
    if (!in.Has(colours * entry))
        return nullptr;
    // The earliest place the pixels can start: 14 + 40 bytes of headers and 256 entries of 4 bytes
    // give 54 + 1024 = 1078.
    size_t pixelsAt = tableAt + colours * entry;
    if (pixelOffset != 0) {
        // The pixels may not overlap the headers or the colour table.
        if (pixelOffset < pixelsAt || pixelOffset > size)
            return nullptr;
        pixelsAt = pixelOffset;
    }
    // pixelsAt is at most size by now, so the subtraction cannot wrap around.
    if (imageSize > size - pixelsAt)
        return nullptr;
    FWHandle packed = FW_HandleAlloc(40 + colours * 4 + size_t(imageSize));
    if (!packed)
        return nullptr;
    auto* out = static_cast<uint8_t*>(FW_HandleLock(packed));
    std::memcpy(out, &h, 40);
    const uint8_t* table = data + tableAt;
    for (uint32_t i = 0; i < colours; ++i) {
        // Core entries have three bytes; the fourth is filled with zero so that both forms end up
        // 4 bytes wide.
        std::memcpy(out + 40 + i * 4, table + i * entry, 3);
        out[40 + i * 4 + 3] = core ? 0 : table[i * entry + 3];
    }
    std::memcpy(out + 40 + colours * 4, data + pixelsAt, size_t(imageSize));
    FW_HandleUnlock(packed);
    return packed;
}

// Only a file that cannot be opened brings up the message. An empty or refused file returns null
// silently.
FWHandle ReadBmpFile(const char* path)
{
    if (!path || !*path)
        return nullptr;
    bool found = false;
    const std::vector<uint8_t> bytes = ReadWholeFile(path, found);
    if (!found) {
        Message("Can't open file");
        return nullptr;
    }
    return bytes.empty() ? nullptr : ReadBmpBytes(bytes.data(), bytes.size());
}

bool GetBmpHeader(FWHandle packed, BmpInfoHeader& out)
{
    // The size is tested first because the copy takes a full 40 bytes from the block.
    if (!packed || FW_HandleSize(packed) < sizeof out)
        return false;
    std::memcpy(&out, FW_HandleLock(packed), sizeof out);
    FW_HandleUnlock(packed);
    return true;
}

DibFile::DibFile() { m_name[0] = '\0'; }

// A virtual call made in a destructor runs this class's own Free, not an override in a derived
// class.
DibFile::~DibFile() { Free(); }

// Only stores the name; the bitmap already held stays until Load, Free or Adopt.
void DibFile::SetName(const char* name)
{
    std::strncpy(m_name, name ? name : "", sizeof m_name - 1);
    // strncpy writes no terminator when the source fills the space, so the last byte is set here.
    m_name[sizeof m_name - 1] = '\0';
}

// The old bitmap goes first, so a failed load leaves none held.
int DibFile::Load()
{
    Free();
    if (!m_name[0])
        return 1;
    m_packed = ReadBmpFile(FW_ResolveMediaPath(m_name));
    return m_packed ? 1 : 0;
}

void DibFile::Free()
{
    if (m_packed)
        FW_HandleFree(m_packed);
    // Cleared so that a second Free, or the destructor after it, does not free the handle again.
    m_packed = nullptr;
}

// Takes ownership: from here on the handle is freed by this object.
void DibFile::Adopt(FWHandle packed)
{
    Free();
    m_packed = packed;
}

// Copies the rows into a new handle without padding and in reverse order; the caller frees it.
FWHandle DibFile::GetPixels8(long* outSize) const
{
    BmpInfoHeader h;
    if (!GetBmpHeader(m_packed, h))
        return nullptr;
    if (h.bitCount != 8) {
        Message("It's not a 8 bit bitmap");
        return nullptr;
    }
    const size_t width = size_t(h.width), height = size_t(h.height);
    const size_t stride = h.imageSize / height;
    // usedColours is taken as it stands, with no fallback to the bit count, so an adopted bitmap
    // must state its table size there as ReadBmpBytes does.
    const size_t pixelsAt = 40 + size_t(h.usedColours) * 4;
    if (stride < width || FW_HandleSize(m_packed) < pixelsAt + stride * height)
        return nullptr;
    FWHandle out = FW_HandleAlloc(width * height);
    if (!out)
        return nullptr;
    auto* dst = static_cast<uint8_t*>(FW_HandleLock(out));
    const auto* src = static_cast<const uint8_t*>(FW_HandleLock(m_packed)) + pixelsAt;
    // With width 5 and height 3 the stride is 8: output row 0 comes from source offset 16, the
    // last stored row, and the output is 15 bytes.
    for (size_t y = 0; y < height; ++y)
        std::memcpy(dst + y * width, src + (height - 1 - y) * stride, width);
    FW_HandleUnlock(m_packed);
    FW_HandleUnlock(out);
    if (outSize)
        *outSize = long(width * height);
    return out;
}

// ---- Packed bitmaps -----------------------------------------------------------------------

namespace {

bool CoreHeader(const void* header) { return Le32(static_cast<const uint8_t*>(header)) == 12; }

}  // namespace

// Reads the fields straight from the block, since their positions differ: the bit count is at byte
// 10 of a core header and at byte 14 of the longer one.
uint32_t PackedDibColorCount(const void* header)
{
    const auto* h = static_cast<const uint8_t*>(header);
    const uint16_t bits = CoreHeader(header) ? Le16(h + 10) : Le16(h + 14);
    if (!CoreHeader(header) && Le32(h + 32) != 0)
        return Le32(h + 32);
    return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
}

uint32_t PackedDibPaletteSize(const void* header)
{
    return PackedDibColorCount(header) * (CoreHeader(header) ? 3 : 4);
}

// The rows follow the header and its table: 40 + 256 * 4 = 1064 bytes in for an 8-bit bitmap, or
// 12 + 256 * 3 = 780 with a core header.
const uint8_t* PackedDibBits(const void* header)
{
    return static_cast<const uint8_t*>(header) + Le32(static_cast<const uint8_t*>(header)) + PackedDibPaletteSize(header);
}

int32_t PackedDibWidth(const void* header)
{
    const auto* h = static_cast<const uint8_t*>(header);
    return CoreHeader(header) ? int32_t(Le16(h + 4)) : int32_t(Le32(h + 4));
}

int32_t PackedDibHeight(const void* header)
{
    const auto* h = static_cast<const uint8_t*>(header);
    return CoreHeader(header) ? int32_t(Le16(h + 6)) : int32_t(Le32(h + 8));
}

int PackedDibDraw(HDC dc, const RECT* destination, FWHandle dib, const RECT* source, HPALETTE palette)
{
    if (!dib || !dc || !destination || !source)
        return 0;
    const auto* header = static_cast<const uint8_t*>(FW_HandleLock(dib));
    // The previous palette is kept so that it can be selected back once the rows are drawn.
    HPALETTE oldPalette = palette ? ::SelectPalette(dc, palette, TRUE) : nullptr;
    if (palette)
        ::RealizePalette(dc);
    ::SetStretchBltMode(dc, COLORONCOLOR);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(header);
    const int dw = destination->right - destination->left, dh = destination->bottom - destination->top;
    const int sw = source->right - source->left, sh = source->bottom - source->top;
    // Rows are copied unscaled only when the destination covers as many device pixels as
    // the source has: a page drawn in its own units (printing) is stretched.
    POINT corners[2] = {{destination->left, destination->top}, {destination->right, destination->bottom}};
    ::LPtoDP(dc, corners, 2);
    int lines;
    // SetDIBitsToDevice counts the source y from the bottom row, hence height minus
    // source->bottom: for a picture 100 high and a source from 10 to 30 that is 70.
    if (corners[1].x - corners[0].x == sw && corners[1].y - corners[0].y == sh)
        lines = ::SetDIBitsToDevice(dc, destination->left, destination->top, DWORD(sw), DWORD(sh), source->left,
                                    PackedDibHeight(header) - source->bottom, 0, UINT(PackedDibHeight(header)),
                                    PackedDibBits(header), info, DIB_RGB_COLORS);
    else
        lines = ::StretchDIBits(dc, destination->left, destination->top, dw, dh, source->left, source->top, sw, sh,
                                PackedDibBits(header), info, DIB_RGB_COLORS, SRCCOPY);
    if (palette)
        ::SelectPalette(dc, oldPalette, TRUE);
    FW_HandleUnlock(dib);
    return lines;
}

// The caller owns the palette and deletes it. It holds at most 256 colours, whatever count the
// header gives.
HPALETTE PackedDibCreatePalette(FWHandle dib)
{
    if (!dib)
        return nullptr;
    const auto* header = static_cast<const uint8_t*>(FW_HandleLock(dib));
    const uint32_t colours = std::min<uint32_t>(PackedDibColorCount(header), 256);
    HPALETTE palette = nullptr;
    if (colours) {
        // LOGPALETTE already includes one entry, so the block is one entry larger than needed.
        std::vector<uint8_t> block(sizeof(LOGPALETTE) + colours * sizeof(PALETTEENTRY));
        auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
        log->palVersion = 0x300;
        log->palNumEntries = WORD(colours);
        const size_t entry = CoreHeader(header) ? 3 : 4;
        const uint8_t* table = header + Le32(header);
        for (uint32_t i = 0; i < colours; ++i) {
            // Colour tables store blue first, while the palette entry names its parts.
            log->palPalEntry[i].peBlue = table[i * entry];
            log->palPalEntry[i].peGreen = table[i * entry + 1];
            log->palPalEntry[i].peRed = table[i * entry + 2];
            log->palPalEntry[i].peFlags = 0;
        }
        palette = ::CreatePalette(log);
    }
    FW_HandleUnlock(dib);
    return palette;
}

// ---- BmpFile ------------------------------------------------------------------------------

BmpFile::BmpFile(const char* path)
{
    std::strncpy(m_path, path ? path : "", sizeof m_path - 1);
    m_path[sizeof m_path - 1] = '\0';
}

// Frees the bitmap here; pointers obtained from GetBits are invalid afterwards.
BmpFile::~BmpFile()
{
    if (m_packed)
        FW_HandleFree(m_packed);
}

// Shows no message when the file cannot be opened, unlike ReadBmpFile. A pointer from an earlier
// GetBits does not survive this call.
BOOL BmpFile::Read()
{
    if (m_packed)
        FW_HandleFree(m_packed);
    m_packed = nullptr;
    bool found = false;
    const std::vector<uint8_t> bytes = m_path[0] ? ReadWholeFile(m_path, found) : std::vector<uint8_t>();
    if (!bytes.empty())
        m_packed = ReadBmpBytes(bytes.data(), bytes.size());
    return m_packed ? TRUE : FALSE;
}

const uint8_t* BmpFile::Header() const
{
    // The block stays where it is while the object holds it (handles here do not move).
    if (!m_packed)
        return nullptr;
    const auto* h = static_cast<const uint8_t*>(FW_HandleLock(m_packed));
    FW_HandleUnlock(m_packed);
    return h;
}

// These getters test m_packed first because the PackedDib functions read through the header
// pointer without checking it.
int BmpFile::GetWidth() const { return m_packed ? PackedDibWidth(Header()) : 0; }
int BmpFile::GetHeight() const { return m_packed ? PackedDibHeight(Header()) : 0; }
int BmpFile::GetColorCount() const { return m_packed ? int(PackedDibColorCount(Header())) : 0; }
const uint8_t* BmpFile::GetBits() const { return m_packed ? PackedDibBits(Header()) : nullptr; }

uint32_t BmpFile::GetPaletteColor(int index) const
{
    if (!m_packed)
        return 0;
    const uint8_t* h = Header();
    const int colours = int(PackedDibColorCount(h));
    if (colours == 0)
        return 0xFFFF;
    if (index < 0 || index >= colours)
        return 0;
    // The fixed 40 and 4 hold because every block in m_packed comes from ReadBmpBytes, which
    // converts core headers.
    const uint8_t* e = h + 40 + size_t(index) * 4;
    // The stored order is blue, green, red: bytes 1, 2, 3 give 0x010203, with red in the low byte.
    return uint32_t(e[2]) | uint32_t(e[1]) << 8 | uint32_t(e[0]) << 16;
}

int BmpFile::GetPixel8(int x, int y) const
{
    if (!m_packed)
        return -1;
    const uint8_t* h = Header();
    const int w = PackedDibWidth(h), height = PackedDibHeight(h);
    if (Le16(h + 14) != 8 || x < 0 || y < 0 || x >= w || y >= height)
        return -1;
    const size_t stride = (size_t(w) + 3) / 4 * 4;
    // The rows are stored bottom up, so y is flipped: in a bitmap 5 wide and 3 high, (2, 0) is
    // byte 2 + 2 * 8 = 18.
    return PackedDibBits(h)[size_t(x) + size_t(height - 1 - y) * stride];
}
