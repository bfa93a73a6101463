// Bitmap files: the Windows and OS/2 headers with and without the file header load
// into the same packed form; a header that promises more than the file holds is
// refused; 8-bit rows come out top-down.
#include "framework/dibfile.h"
#include "platform/windows.h"
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

struct Bmp {
    int width = 3, height = 2, bits = 8;
    bool core = false;        // the 12-byte OS/2 header
    bool fileHeader = true;
    uint32_t colours = 4;     // written in the table (and as the used count)
    int32_t pixelOffsetDelta = 0;
    uint32_t imageSizeField = 0;
    size_t cutPixels = 0;     // bytes missing at the end
};

// Rows bottom-up: row r (from the bottom) holds bytes 10 r + x.
std::vector<uint8_t> Make(const Bmp& m)
{
    std::vector<uint8_t> info;
    if (m.core) {
        Put32(info, 12);
        Put16(info, uint32_t(m.width));
        Put16(info, uint32_t(m.height));
        Put16(info, 1);
        Put16(info, uint32_t(m.bits));
    } else {
        Put32(info, 40);
        Put32(info, uint32_t(m.width));
        Put32(info, uint32_t(m.height));
        Put16(info, 1);
        Put16(info, uint32_t(m.bits));
        Put32(info, 0);
        Put32(info, m.imageSizeField);
        Put32(info, 2835);
        Put32(info, 2835);
        Put32(info, m.colours);
        Put32(info, 0);
    }
    std::vector<uint8_t> table;
    const uint32_t tableColours = m.core ? (m.bits <= 8 ? 1u << m.bits : 0) : m.colours;
    for (uint32_t i = 0; i < tableColours; ++i) {
        table.push_back(uint8_t(i));       // blue
        table.push_back(uint8_t(i * 2));   // green
        table.push_back(uint8_t(i * 3));   // red
        if (!m.core)
            table.push_back(0);
    }
    const size_t row = (size_t(m.bits) * size_t(m.width) + 31) / 32 * 4;
    std::vector<uint8_t> pixels(row * size_t(m.height));
    for (int r = 0; r < m.height; ++r)
        for (size_t x = 0; x < row; ++x)
            pixels[size_t(r) * row + x] = uint8_t(10 * r + int(x));
    pixels.resize(pixels.size() - m.cutPixels);
    std::vector<uint8_t> out;
    if (m.fileHeader) {
        const uint32_t offset = uint32_t(14 + info.size() + table.size() + int64_t(m.pixelOffsetDelta));
        out.push_back('B');
        out.push_back('M');
        Put32(out, uint32_t(14 + info.size() + table.size() + pixels.size()));
        Put32(out, 0);
        Put32(out, offset);
    }
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), table.begin(), table.end());
    if (m.pixelOffsetDelta > 0)
        out.insert(out.end(), size_t(m.pixelOffsetDelta), 0xEE);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

FWHandle Read(const std::vector<uint8_t>& bytes) { return ReadBmpBytes(bytes.data(), bytes.size()); }

}  // namespace

TEST(BmpFiles, HeaderVariantsLoadIntoTheSamePackedForm)
{
    Bmp windows;
    Bmp bare = windows;
    bare.fileHeader = false;
    Bmp gap = windows;
    gap.pixelOffsetDelta = 6;   // the pixels further on than the table's end
    Bmp os2 = windows;
    os2.core = true;
    os2.bits = 4;
    os2.width = 5;
    os2.colours = 16;
    Bmp os2Bare = os2;
    os2Bare.fileHeader = false;
    for (const Bmp& m : {windows, bare, gap, os2, os2Bare}) {
        SCOPED_TRACE(std::to_string(m.core) + " " + std::to_string(m.fileHeader) + " " + std::to_string(m.pixelOffsetDelta));
        FWHandle packed = Read(Make(m));
        ASSERT_NE(packed, nullptr);
        BmpInfoHeader h;
        ASSERT_TRUE(GetBmpHeader(packed, h));
        EXPECT_EQ(h.size, 40u);
        EXPECT_EQ(h.width, m.width);
        EXPECT_EQ(h.height, m.height);
        EXPECT_EQ(h.bitCount, m.bits);
        EXPECT_EQ(h.usedColours, m.colours);
        const uint32_t row = (uint32_t(m.bits) * uint32_t(m.width) + 31) / 32 * 4;
        EXPECT_EQ(h.imageSize, row * uint32_t(m.height));
        ASSERT_EQ(FW_HandleSize(packed), 40 + m.colours * 4 + h.imageSize);
        const auto* p = static_cast<const uint8_t*>(FW_HandleLock(packed));
        // Entry 3 widened to four bytes with a zero fourth; the pixels right after.
        EXPECT_EQ(p[40 + 12], 3);
        EXPECT_EQ(p[40 + 13], 6);
        EXPECT_EQ(p[40 + 14], 9);
        EXPECT_EQ(p[40 + 15], 0);
        EXPECT_EQ(p[40 + m.colours * 4 + row + 1], 11);
        FW_HandleUnlock(packed);
        FW_HandleFree(packed);
    }
}

TEST(BmpFiles, EightBitRowsComeOutTopDownAndOtherDepthsAreRefused)
{
    DibFile dib;
    dib.Adopt(Read(Make(Bmp{})));
    long size = 0;
    FWHandle rows = dib.GetPixels8(&size);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(size, 6);
    const auto* p = static_cast<const uint8_t*>(FW_HandleLock(rows));
    const uint8_t expected[6] = {10, 11, 12, 0, 1, 2};
    EXPECT_EQ(std::memcmp(p, expected, 6), 0);
    FW_HandleUnlock(rows);
    FW_HandleFree(rows);

    // A 24-bit bitmap has no colour table and loads; it has no 8-bit rows.
    Bmp rgb;
    rgb.bits = 24;
    rgb.colours = 0;
    dib.Adopt(Read(Make(rgb)));
    ASSERT_NE(dib.GetPacked(), nullptr);
    std::vector<std::string> boxes;
    static std::vector<std::string>* seen = &boxes;
    NXSetMessageBoxTestHook([](LPCSTR text, LPCSTR, UINT) {
        seen->push_back(text);
        return IDOK;
    });
    EXPECT_EQ(dib.GetPixels8(&size), nullptr);
    NXSetMessageBoxTestHook(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "It's not a 8 bit bitmap");

    // An empty name loads nothing and succeeds; the bitmap before is gone.
    dib.SetName("");
    EXPECT_EQ(dib.Load(), 1);
    EXPECT_EQ(dib.GetPacked(), nullptr);
}

TEST(BmpFiles, DamagedFilesAreRefused)
{
    struct Row {
        const char* what;
        Bmp bmp;
        size_t cut;  // bytes cut off the whole file's end
    };
    Bmp truncated;
    truncated.cutPixels = 1;
    Bmp tooManyColours;
    tooManyColours.colours = 300;
    Bmp moreColoursThanBits;
    moreColoursThanBits.bits = 4;
    moreColoursThanBits.colours = 17;
    Bmp offsetIntoTable;
    offsetIntoTable.pixelOffsetDelta = -8;
    Bmp smallImageSize;
    smallImageSize.imageSizeField = 4;
    Bmp zeroWidth;
    zeroWidth.width = 0;
    Bmp oddDepth;
    oddDepth.bits = 7;
    const Row rows[] = {
        {"pixels cut short", truncated, 0},   {"colour count beyond 256", tooManyColours, 0},
        {"more colours than the depth has", moreColoursThanBits, 0},
        {"pixels inside the colour table", offsetIntoTable, 0}, {"image size below the rows", smallImageSize, 0},
        {"zero width", zeroWidth, 0}, {"depth 7", oddDepth, 0}, {"table cut short", Bmp{}, 20},
    };
    for (const Row& r : rows) {
        std::vector<uint8_t> bytes = Make(r.bmp);
        bytes.resize(bytes.size() - r.cut);
        EXPECT_EQ(Read(bytes), nullptr) << r.what;
    }
    // A header that promises a picture far beyond the file.
    std::vector<uint8_t> bytes = Make(Bmp{});
    bytes[18] = 0xA0;
    bytes[19] = 0x86;
    bytes[20] = 0x01;  // width 100000
    EXPECT_EQ(Read(bytes), nullptr);
    // An unknown header size, and a file too short for any header.
    bytes = Make(Bmp{});
    bytes[14] = 108;
    EXPECT_EQ(Read(bytes), nullptr);
    bytes.resize(20);
    EXPECT_EQ(Read(bytes), nullptr);
    EXPECT_EQ(ReadBmpBytes(nullptr, 0), nullptr);
}

TEST(BmpFiles, TheTourBarPicturesLoadFromTheirFile)
{
    const std::string path = std::string(NX_TEST_DATA) + "/../../res/bitmaps/769.bmp";
    FWHandle packed = ReadBmpFile(path.c_str());
    ASSERT_NE(packed, nullptr);
    BmpInfoHeader h;
    ASSERT_TRUE(GetBmpHeader(packed, h));
    EXPECT_EQ(h.width, 114);
    EXPECT_EQ(h.height, 57);
    EXPECT_EQ(h.bitCount, 8);
    FW_HandleFree(packed);
}

namespace {

std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = (std::filesystem::temp_directory_path() / ("nx_bmpfile_" + name + ".bmp")).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

}  // namespace

// A bitmap read whole for its pixels and colours: what each kind of file gives, through
// the same checks as every bitmap.
TEST(BmpFiles, ABitmapReadWholeGivesItsPixelsAndColours)
{
    Bmp eight;  // 3 x 2, four colours
    Bmp noOffset = eight;
    noOffset.pixelOffsetDelta = -(14 + 40 + 4 * 4);  // the file header's offset field is 0
    Bmp rgb;
    rgb.bits = 24;
    rgb.colours = 0;
    Bmp damaged = eight;
    damaged.cutPixels = 3;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;  // empty: no file
        BOOL read;
        int width, colours;
        uint32_t colour2;  // GetPaletteColor(2)
        int pixel;         // GetPixel8(1, 0): row 1 from the bottom
    } cases[] = {
        {"eight", Make(eight), TRUE, 3, 4, 6 | 4 << 8 | 2 << 16, 11},
        {"nooffset", Make(noOffset), TRUE, 3, 4, 6 | 4 << 8 | 2 << 16, 11},
        {"rgb", Make(rgb), TRUE, 3, 0, 0xFFFF, -1},
        {"damaged", Make(damaged), FALSE, 0, 0, 0, -1},
        {"missing", {}, FALSE, 0, 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.bytes.empty() ? "/nonexistent/nx.bmp" : WriteTemp(c.name, c.bytes);
        BmpFile bmp(path.c_str());
        EXPECT_EQ(bmp.GetWidth(), 0) << "nothing before Read";
        EXPECT_EQ(bmp.Read(), c.read);
        EXPECT_EQ(bmp.GetWidth(), c.width);
        EXPECT_EQ(bmp.GetHeight(), c.read ? 2 : 0);
        EXPECT_EQ(bmp.GetColorCount(), c.colours);
        EXPECT_EQ(bmp.GetPaletteColor(2), c.colour2);
        EXPECT_EQ(bmp.GetPixel8(1, 0), c.pixel);
        EXPECT_EQ(bmp.GetBits() != nullptr, bool(c.read));
        if (c.colours) {
            EXPECT_EQ(bmp.GetBits()[0], 0) << "the bottom row first";
            EXPECT_EQ(bmp.GetPaletteColor(4), 0u) << "beyond the table";
            EXPECT_EQ(bmp.GetPaletteColor(-1), 0u);
            EXPECT_EQ(bmp.GetPixel8(3, 0), -1);
        }
        if (!c.bytes.empty())
            std::filesystem::remove(path);
    }
}

// The packed-bitmap helpers: sizes of both header forms, a palette of the table, and a
// bitmap painted unscaled (source counted from the top) or stretched.
TEST(BmpFiles, PackedBitmapsPaintTheirRowsAndMakeTheirPalette)
{
    Bmp core;
    core.core = true;
    core.bits = 4;
    core.fileHeader = false;
    const std::vector<uint8_t> coreBytes = Make(core);
    EXPECT_EQ(PackedDibWidth(coreBytes.data()), 3);
    EXPECT_EQ(PackedDibHeight(coreBytes.data()), 2);
    EXPECT_EQ(PackedDibColorCount(coreBytes.data()), 16u);
    EXPECT_EQ(PackedDibPaletteSize(coreBytes.data()), 48u);
    EXPECT_EQ(PackedDibBits(coreBytes.data()), coreBytes.data() + 12 + 48);

    // 100 x 200, 8 bits, 200 colours: row r (from the bottom) in colour r, colour r = (r, 255 - r, 7).
    std::vector<uint8_t> dib;
    Put32(dib, 40), Put32(dib, 100), Put32(dib, 200), Put16(dib, 1), Put16(dib, 8);
    Put32(dib, 0), Put32(dib, 0), Put32(dib, 0), Put32(dib, 0), Put32(dib, 200), Put32(dib, 0);
    for (int r = 0; r < 200; ++r)
        dib.insert(dib.end(), {7, uint8_t(255 - r), uint8_t(r), 0});
    for (int r = 0; r < 200; ++r)
        dib.insert(dib.end(), 100, uint8_t(r));
    FWHandle packed = Read(dib);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(PackedDibDraw(nullptr, nullptr, nullptr, nullptr, nullptr), 0);

    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 100, 60);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    const RECT destination{0, 0, 100, 50}, source{0, 10, 100, 60};
    EXPECT_GT(PackedDibDraw(dc, &destination, packed, &source, nullptr), 0);
    EXPECT_EQ(::GetPixel(dc, 5, 0), RGB(189, 255 - 189, 7));
    EXPECT_EQ(::GetPixel(dc, 50, 49), RGB(140, 255 - 140, 7));
    // Stretched: the whole picture into 100 x 20 lines, the top row of the picture on top.
    const RECT small{0, 0, 100, 20}, whole{0, 0, 100, 200};
    EXPECT_GT(PackedDibDraw(dc, &small, packed, &whole, nullptr), 0);
    EXPECT_GT(GetRValue(::GetPixel(dc, 5, 0)), 180);
    EXPECT_LT(GetRValue(::GetPixel(dc, 5, 19)), 20);

    HPALETTE palette = PackedDibCreatePalette(packed);
    ASSERT_NE(palette, nullptr);
    PALETTEENTRY e[200];
    ASSERT_EQ(::GetPaletteEntries(palette, 0, 200, e), 200u);
    EXPECT_EQ(e[150].peRed, 150);
    EXPECT_EQ(e[150].peGreen, 105);
    EXPECT_EQ(e[150].peBlue, 7);
    // Painting through it puts the DC's palette back.
    HPALETTE before = static_cast<HPALETTE>(::GetCurrentObject(dc, OBJ_PAL));
    PackedDibDraw(dc, &destination, packed, &source, palette);
    EXPECT_EQ(::GetCurrentObject(dc, OBJ_PAL), before);
    ::DeleteObject(palette);
    Bmp rgb;
    rgb.bits = 24;
    rgb.colours = 0;
    FWHandle noTable = Read(Make(rgb));
    EXPECT_EQ(PackedDibCreatePalette(noTable), nullptr);
    EXPECT_EQ(PackedDibCreatePalette(nullptr), nullptr);
    FW_HandleFree(noTable);

    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    FW_HandleFree(packed);
}
