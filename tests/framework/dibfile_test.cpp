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
