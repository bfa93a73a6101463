// Windows bitmap (.bmp) files read into memory as a packed device-independent bitmap:
// a 40-byte information header, the colour table of 4-byte entries and the pixel rows
// (bottom row first, each padded to 4 bytes) in one handle. Files with the 40-byte
// header or the older 12-byte core header load, with or without the 14-byte file
// header. Every size, colour count and offset is checked against the file: a bitmap
// whose header promises more than the file holds is refused.
#pragma once
#include "framework/fw.h"
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct BmpInfoHeader {
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t imageSize;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t usedColours;
    uint32_t importantColours;
};
#pragma pack(pop)
static_assert(sizeof(BmpInfoHeader) == 40);

// The largest bitmap accepted (pixels).
constexpr int64_t kMaxBmpPixels = 64LL * 1024 * 1024;

// Colours of the table: by the bit count (1: 2, 4: 16, 8: 256, else 0) unless a
// 40-byte header gives a used-colour count.
uint32_t CountBmpColours(const BmpInfoHeader& header);
// Bytes of the colour table in the file: 3 a colour for a core header, else 4.
// The bytes of one pixel row (padded to 4).
uint32_t BmpRowBytes(const BmpInfoHeader& header);

// Reads a bitmap from the bytes of a file; null when they hold no sound bitmap.
FWHandle ReadBmpBytes(const uint8_t* data, size_t size);
// Reads a bitmap file by its (real) path; null (after "Can't open file" when it
// cannot be opened) on failure.
FWHandle ReadBmpFile(const char* path);
// The header of a packed bitmap; false without one.
bool GetBmpHeader(FWHandle packed, BmpInfoHeader& out);

// ---- Packed bitmaps (a header, its colour table and the rows in one block) ----------
// The header may be the 40-byte form or the 12-byte core form (3-byte colour entries).
// The colours of the table (the used-colour count of a 40-byte header when not 0, else
// 2, 16 or 256 for 1, 4 or 8 bits a pixel, else 0); the table's bytes; the rows.
uint32_t PackedDibColorCount(const void* header);
uint32_t PackedDibPaletteSize(const void* header);
const uint8_t* PackedDibBits(const void* header);
int32_t PackedDibWidth(const void* header);
int32_t PackedDibHeight(const void* header);
// Paints the source rectangle of a packed bitmap into the destination rectangle of a
// device context, through the palette when one is given (selected as a background
// palette and put back). A destination of as many device pixels as the source is set
// unscaled with the source counted from the picture's top; any other is stretched with
// the source counted from its bottom row.
// The lines drawn; 0 for no bitmap.
int PackedDibDraw(HDC dc, const RECT* destination, FWHandle dib, const RECT* source, HPALETTE palette);
// A logical palette of the bitmap's colour table; null for no bitmap or one without colours.
HPALETTE PackedDibCreatePalette(FWHandle dib);

// A bitmap file read whole where a picture is read pixel by pixel or drawn through its own
// colour table (hot-spot maps, icon strips, small pictures). The file goes through the
// same checks as every bitmap here; one that does not pass is not read.
class BmpFile {
public:
    explicit BmpFile(const char* path);  // a real path (resolved by the caller)
    ~BmpFile();
    BmpFile(const BmpFile&) = delete;
    BmpFile& operator=(const BmpFile&) = delete;
    // TRUE when the file was read as a bitmap; FALSE leaves nothing held.
    BOOL Read();
    int GetWidth() const;
    int GetHeight() const;
    int GetColorCount() const;
    // The pixel rows, bottom row first, each padded to 4 bytes; null when not read.
    const uint8_t* GetBits() const;
    // Entry index of the colour table as red | green << 8 | blue << 16: 0xFFFF for a
    // bitmap without a table, 0 when not read or for an index outside the table.
    uint32_t GetPaletteColor(int index) const;
    // Byte (x, y) of an 8-bit bitmap, y counted from the top; -1 outside it or for another
    // depth.
    int GetPixel8(int x, int y) const;
    FWHandle GetPacked() const { return m_packed; }

private:
    const uint8_t* Header() const;
    char m_path[300];
    FWHandle m_packed = nullptr;
};

class DibFile {
public:
    DibFile();
    virtual ~DibFile();
    DibFile(const DibFile&) = delete;
    DibFile& operator=(const DibFile&) = delete;

    // The virtual path of the file (at most 255 characters are kept).
    void SetName(const char* name);
    const char* GetName() const { return m_name; }
    // Frees the bitmap, then reads the named file; an empty name is a success with
    // no bitmap. 1 on success, 0 on failure.
    virtual int Load();
    virtual void Free();
    FWHandle GetPacked() const { return m_packed; }
    // The rows of an 8-bit bitmap top-down, width bytes each, in a new handle (its
    // size in outSize); null for other depths ("It's not a 8 bit bitmap").
    FWHandle GetPixels8(long* outSize) const;
    // Takes a packed bitmap (tests, callers that read it themselves).
    void Adopt(FWHandle packed);

private:
    char m_name[256];
    FWHandle m_packed = nullptr;
};
