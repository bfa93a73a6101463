// Catalogue byte order: swaps, big-endian readers, the record reader and the
// whole-file loader.
#include "framework/byteorder.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Feeds hand-written big-endian bytes to the swaps and readers and compares the results with host
// values, which assumes a little-endian machine. RecordReader builds on the same conversions, with
// an offset that moves only when a read succeeds and a list of field sizes that tells it which
// bytes to reverse. The file tests write temporary files and load them back. The message box hook
// and the media resolver are shared by the whole process, so the catalogue test sets them and puts
// them back at its end.
TEST(ByteOrder, SwapsReverseBytesAndTwiceRestore)
{
    unsigned char s[2] = {0x12, 0x34};
    SwapShort(s);
    EXPECT_EQ(s[0], 0x34);
    EXPECT_EQ(s[1], 0x12);

    unsigned char l[4] = {1, 2, 3, 4};
    SwapLong(l);
    EXPECT_EQ(std::memcmp(l, "\x04\x03\x02\x01", 4), 0);

    // The IEEE 754 form of 1.0, most significant byte first.
    const unsigned char one[8] = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
    double d;
    std::memcpy(&d, one, 8);
    SwapDouble(&d);
    EXPECT_EQ(d, 1.0);
    SwapDouble(&d);
    EXPECT_EQ(std::memcmp(&d, one, 8), 0);

    uint16_t shorts[3] = {0x0102, 0x0304, 0x0506};
    // A count of 2 on three elements: the third must keep 0x0506, which shows that the swap stops
    // at the count.
    SwapShorts(shorts, 2);
    EXPECT_EQ(shorts[0], 0x0201);
    EXPECT_EQ(shorts[1], 0x0403);
    EXPECT_EQ(shorts[2], 0x0506);
    SwapShorts(shorts, 0);
    EXPECT_EQ(shorts[0], 0x0201);
}

TEST(ByteOrder, SwapLongsIgnoresCountsThatAreNotPositive)
{
    // Read as unsigned, the count 0x8000 would be 32768 and run far past the two-element array; as
    // an int16_t it is negative and nothing is swapped. A count of 1 changes the first value
    // alone.
    struct {
        int16_t count;
        uint32_t first, second;
    } cases[] = {{0, 0x01020304, 0x05060708}, {-1, 0x01020304, 0x05060708},
                 {(int16_t)0x8000, 0x01020304, 0x05060708}, {1, 0x04030201, 0x05060708},
                 {2, 0x04030201, 0x08070605}};
    for (auto& c : cases) {
        uint32_t v[2] = {0x01020304, 0x05060708};
        SwapLongs(v, c.count);
        EXPECT_EQ(v[0], c.first) << c.count;
        EXPECT_EQ(v[1], c.second) << c.count;
    }
}

TEST(ByteOrder, ReadersWorkAtAnyAlignment)
{
    // The aligned start makes every offset below a known misalignment: the 4-byte reads begin at 2
    // and 14 and the double at 6, none a multiple of its own size.
    alignas(8) unsigned char buf[40] = {0};
    const unsigned char be[] = {0xFF, 0x12, 0x34, 0x56, 0x78, 0xC0, 0x09, 0x21, 0xFB,
                                0x54, 0x44, 0x2D, 0x18, 0x3F, 0x80, 0x00, 0x00};
    std::memcpy(buf + 1, be, sizeof be); // odd address
    EXPECT_EQ(ReadByteAt(buf + 1), 0xFF);
    EXPECT_EQ(ReadShortBE(buf + 1), (int16_t)0xFF12);
    EXPECT_EQ(ReadLongBE(buf + 2), 0x12345678);
    // The same four bytes as the line before, taken in host order, so they come out reversed.
    EXPECT_EQ(ReadLongNative(buf + 2), 0x78563412);
    EXPECT_DOUBLE_EQ(ReadDoubleBE(buf + 6), -3.141592653589793);
    EXPECT_EQ(ReadFloatBE(buf + 14), 1.0f);

    // The leading zeros are padding that a reader starting at the wrong place would pick up. From
    // offset 2 the pairs are 00 01, FF FF and 7F FF, which covers the sign and the largest value.
    const unsigned char three[] = {0, 0, 0x00, 0x01, 0xFF, 0xFF, 0x7F, 0xFF};
    int16_t rgb[3];
    ReadShort3BE(three + 2, rgb);
    EXPECT_EQ(rgb[0], 1);
    EXPECT_EQ(rgb[1], -1);
    EXPECT_EQ(rgb[2], 32767);

    // From offset 1, FF FF FF FE is -2 and 00 98 96 80 is 10000000.
    const unsigned char two[] = {0, 0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x98, 0x96, 0x80};
    int32_t radec[2];
    ReadLong2BE(two + 1, radec);
    EXPECT_EQ(radec[0], -2);
    EXPECT_EQ(radec[1], 10000000);

    unsigned char dd[17] = {0};
    const unsigned char d1[] = {0x40, 0x00, 0, 0, 0, 0, 0, 0, 0xBF, 0xE0, 0, 0, 0, 0, 0, 0};
    std::memcpy(dd + 1, d1, 16);
    double v[2];
    ReadDouble2BE(dd + 1, v);
    EXPECT_EQ(v[0], 2.0);
    EXPECT_EQ(v[1], -0.5);
}

TEST(RecordReaderTest, ReadsPastTheEndAreRefusedAndMoveNothing)
{
    // Seven bytes: a short and a long use six, leaving one, too few for anything but ReadByte.
    const unsigned char data[] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0xAA};
    RecordReader r(data, sizeof data);
    int16_t s;
    int32_t l;
    uint8_t b;
    double d;
    EXPECT_TRUE(r.ReadShortBE(s));
    EXPECT_EQ(s, 1);
    EXPECT_TRUE(r.ReadLongBE(l));
    EXPECT_EQ(l, 2);
    EXPECT_EQ(r.Offset(), 6u);
    EXPECT_FALSE(r.ReadShortBE(s));
    EXPECT_FALSE(r.ReadLongBE(l));
    EXPECT_FALSE(r.ReadDoubleBE(d));
    int16_t three[3];
    EXPECT_FALSE(r.ReadShort3BE(three));
    EXPECT_EQ(r.Offset(), 6u);
    // The refused reads left the offset at 6, so the last byte can still be had.
    EXPECT_TRUE(r.ReadByte(b));
    EXPECT_EQ(b, 0xAA);
    EXPECT_FALSE(r.ReadByte(b));
    EXPECT_FALSE(r.Skip(1));
    // Standing exactly at the end is allowed, as 7 is the size; one further is not.
    EXPECT_TRUE(r.Seek(7));
    EXPECT_FALSE(r.Seek(8));
    // Added to the offset 7, SIZE_MAX would wrap to 6 and look like a valid place.
    EXPECT_FALSE(r.Skip(SIZE_MAX)); // no wrap-around

    RecordReader empty(nullptr, 100); // no data means no bytes
    EXPECT_EQ(empty.Size(), 0u);
    EXPECT_FALSE(empty.ReadByte(b));
}

// A catalogue record: int16 id, float magnitude, 5-character name, a double.
struct TestRecord {
    // Plain bytes, because a struct with the real field types would get padding after the int16
    // and no longer match the 19 bytes in the file.
    unsigned char bytes[19];
};
// Sizes in file order, 2 + 4 + 5 + 8 = 19. The 5 is no number size, so those bytes are copied
// unreversed.
const int16_t kFields[] = {2, 4, 5, 8};

TEST(RecordReaderTest, RecordsAreConvertedFieldByFieldAndRefusedPastTheEnd)
{
    unsigned char file[2 * 19 + 7];
    unsigned char* p = file;
    for (int i = 0; i < 2; ++i) {
        // The id is 5 for the first record and 6 for the second; 40 A0 00 00 is 5.0f and 3F F0
        // with six zeros is 1.0.
        const unsigned char rec[19] = {0x00, (unsigned char)(5 + i), 0x40, 0xA0, 0x00, 0x00, 'V', 'e', 'g',
                                       'a', 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
        std::memcpy(p, rec, 19);
        p += 19;
    }
    std::memset(p, 0x77, 7); // a cut-off third record
    RecordReader r(file, sizeof file);

    TestRecord rec;
    ASSERT_TRUE(r.ReadRecord(&rec, sizeof rec.bytes, kFields, 4));
    int16_t id;
    float mag;
    double dbl;
    // Copied out with memcpy, since the float at 2 and the double at 11 are not aligned for direct
    // access.
    std::memcpy(&id, rec.bytes, 2);
    std::memcpy(&mag, rec.bytes + 2, 4);
    std::memcpy(&dbl, rec.bytes + 11, 8);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(mag, 5.0f);
    EXPECT_STREQ((const char*)rec.bytes + 6, "Vega"); // texts stay as they are
    EXPECT_EQ(dbl, 1.0);

    ASSERT_TRUE(r.ReadRecord(&rec, sizeof rec.bytes, kFields, 4));
    std::memcpy(&id, rec.bytes, 2);
    EXPECT_EQ(id, 6);

    // A known filling, so that even a partial copy by the refused read would show.
    std::memset(&rec, 0x11, sizeof rec);
    EXPECT_FALSE(r.ReadRecord(&rec, sizeof rec.bytes, kFields, 4));
    // Two records of 19 bytes; the refused third did not move it.
    EXPECT_EQ(r.Offset(), 38u);
    EXPECT_EQ(rec.bytes[0], 0x11); // nothing copied

    // Records by number.
    EXPECT_TRUE(r.ReadRecordAt(1, &rec, sizeof rec.bytes, kFields, 4));
    // Reading by number leaves the sequential position alone, whether it succeeds or is refused.
    EXPECT_EQ(r.Offset(), 38u);
    // Record 2 would take bytes 38 to 56, but the file ends after 45.
    EXPECT_FALSE(r.ReadRecordAt(2, &rec, sizeof rec.bytes, kFields, 4));
    // This number times 19 overflows size_t, so the bounds check must not rely on the plain
    // product.
    EXPECT_FALSE(r.ReadRecordAt(SIZE_MAX / 2, &rec, sizeof rec.bytes, kFields, 4));
    EXPECT_FALSE(r.ReadRecordAt(0, &rec, 0, nullptr, 0));
    EXPECT_EQ(r.Offset(), 38u);

    // A field list larger than the record is refused.
    const int16_t tooLong[] = {8, 8, 8};
    // Back at the start there are 45 bytes to read, so the refusal can only come from the list,
    // whose 24 bytes exceed the 19 of the record.
    r.Seek(0);
    EXPECT_FALSE(r.ReadRecord(&rec, sizeof rec.bytes, tooLong, 3));
    EXPECT_EQ(r.Offset(), 0u);
}

TEST(RecordReaderTest, ConvertRecordFieldsByFieldSizeList)
{
    unsigned char rec[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // A negative size stands for that many bytes left as they are, and counts by its absolute
    // value: 2 + 3 + 1 + 4 + 3 = 13.
    const int16_t list[] = {2, -3, 1, 4, 3};
    EXPECT_EQ(FieldListSize(list, 5), 13u);
    EXPECT_FALSE(ConvertRecordFields(rec, sizeof rec, list, 5));
    // The size is checked before any swapping, so a list one byte too long leaves even its first
    // field untouched.
    EXPECT_EQ(rec[0], 1);
    EXPECT_TRUE(ConvertRecordFields(rec, sizeof rec, list, 4));
    // Four fields cover 10 bytes: 1 2 is reversed, 3 4 5 and 6 stay, 7 8 9 10 is reversed, and 11
    // 12 lie beyond the list.
    const unsigned char want[12] = {2, 1, 3, 4, 5, 6, 10, 9, 8, 7, 11, 12};
    EXPECT_EQ(std::memcmp(rec, want, 12), 0);
    EXPECT_FALSE(ConvertRecordFields(rec, sizeof rec, list, -1));
}

// mkstemp writes the final name into the string's own buffer. The checks are EXPECT because ASSERT
// cannot be used in a function that returns a value. The caller removes the file.
std::string WriteTemp(const std::string& bytes)
{
    std::string path = ::testing::TempDir() + "catXXXXXX";
    int fd = ::mkstemp(path.data());
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
    ::close(fd);
    return path;
}

std::vector<std::string> g_boxes;
// Stands in for the message box: it keeps the text in g_boxes, insists on a box with an OK button
// alone, and answers at once so that no test waits for a user.
int RecordBox(LPCSTR text, LPCSTR, UINT type)
{
    g_boxes.push_back(text);
    EXPECT_EQ(type & MB_TYPEMASK, (UINT)MB_OK);
    return IDOK;
}

TEST(CatalogFile, LoadsTheWholeFileThroughTheMediaResolver)
{
    g_boxes.clear();
    NXMessageBoxTestHook old = NXSetMessageBoxTestHook(RecordBox);
    // The length is given because the first byte is zero and would otherwise end the string.
    std::string bytes("\x00\x01\x02\xFF", 4);
    // Static, since the resolver lambda captures nothing and the pointer it returns must stay
    // valid after it returns.
    static std::string path;
    path = WriteTemp(bytes);
    FW_SetMediaResolver([](const char* v) -> const char* {
        return std::strcmp(v, "CATALOGS:TEST.DAT") == 0 ? path.c_str() : v;
    });
    // An impossible size, so that both the 4 and the later 0 are known to have been written by the
    // loader.
    long size = -5;
    FWHandle h = LoadCatalogFile("CATALOGS:TEST.DAT", &size);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(std::memcmp(FW_HandleLock(h), bytes.data(), 4), 0);
    FW_HandleUnlock(h);
    FW_HandleFree(h);

    size = -5;
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(LoadCatalogFile("CATALOGS:MISSING.DAT", &size), nullptr);
    EXPECT_EQ(size, 0);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Catalog\nFile not found");

    // An empty file is a whole file too.
    static std::string emptyPath;
    // An empty file gives a handle with size 0 and a missing one gives null, so callers must tell
    // failure by the handle and not by the size.
    emptyPath = WriteTemp("");
    FW_SetMediaResolver([](const char*) -> const char* { return emptyPath.c_str(); });
    h = LoadCatalogFile("CATALOGS:EMPTY.DAT", &size);
    EXPECT_NE(h, nullptr);
    EXPECT_EQ(size, 0);
    FW_HandleFree(h);
    ::unlink(emptyPath.c_str());
    // Still the one box from the missing file; the empty file raised none.
    EXPECT_EQ(g_boxes.size(), 1u);

    NXSetMessageBoxTestHook(old);
    FW_SetMediaResolver(nullptr);
    ::unlink(path.c_str());
}



// Whole files named by outside input: only regular files are read, whatever stands under
// the name, and nothing waits on a pipe.
TEST(WholeFile, OnlyARegularFileIsReadAndNothingElseIsOpened)
{
    // A writable array, because mkdtemp replaces the X letters in place.
    char folder[] = "/tmp/nx_wholefile_XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string dir = folder;
    const std::string file = dir + "/data.bin", pipe = dir + "/pipe.bin", sub = dir + "/folder.bin";
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite("\x01\x02\x03", 1, 3, f);
        std::fclose(f);
    }
    // Nobody writes to this pipe, so a plain blocking open for reading would hang the test. In the
    // same way /dev/zero has no end, and reading it whole would never finish.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    struct Case {
        std::string path;
        bool found;
        size_t size;
    } cases[] = {
        {file, true, 3}, {pipe, false, 0}, {sub, false, 0}, {"/dev/zero", false, 0}, {dir + "/none", false, 0},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so a call that leaves it unset fails.
        bool found = !c.found;
        const std::vector<uint8_t> bytes = ReadWholeFile(c.path, found);
        EXPECT_EQ(found, c.found) << c.path;
        EXPECT_EQ(bytes.size(), c.size) << c.path;
        EXPECT_EQ(FW_FileOpen(c.path.c_str(), 0) != FW_INVALID_FILE, c.found) << c.path;
    }
    // The entries go first because rmdir removes only empty folders.
    std::remove(file.c_str());
    std::remove(pipe.c_str());
    ::rmdir(sub.c_str());
    ::rmdir(dir.c_str());
}

}  // namespace
