// Star description files: the field-list converter, the description records with
// their extension entries, and the multiple-star blocks.
#include "sky/stardesc.h"
#include "framework/byteorder.h"
#include "sky/stars_file.h"
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>
#include "tests/support/test_folder.h"

namespace {

void PutBig(std::vector<uint8_t>& out, uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class StarDescriptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = MakeTestFolder("nx_stardesc_");
        ASSERT_FALSE(folder.empty());
        folder += "/";
        // Two base records: star 0 with an extension (BSC, HD, name), star 1 without.
        std::vector<uint8_t> base, add;
        PutBig(base, 2, 4);
        auto record = [&](uint8_t flags, int32_t hip, int16_t mag, int32_t extension) {
            base.push_back(flags);
            PutBig(base, uint32_t(hip), 4);
            base.push_back(0);
            PutBig(base, uint16_t(mag), 2);
            double ra = 1.5, dec = -0.25;
            uint64_t u;
            std::memcpy(&u, &ra, 8);
            PutBig(base, u, 8);
            std::memcpy(&u, &dec, 8);
            PutBig(base, u, 8);
            for (int i = 0; i < 3; ++i)
                PutBig(base, 0, 4);
            for (int i = 0; i < 3; ++i)
                PutBig(base, 1234, 2);
            PutBig(base, uint32_t(extension), 4);
        };
        record(1 | 4 | 16, 32349, -146, 0);
        record(1, 99, 650, -1);
        PutBig(add, (1 << 7) | (1 << 8) | (1 << 11), 2);
        PutBig(add, 2491, 2);
        PutBig(add, 48915, 4);
        std::string name = "Sirius";
        name.resize(26, '\0');
        add.insert(add.end(), name.begin(), name.end());
        Write(folder + "st_desc.bas", base);
        Write(folder + "st_desc.add", add);
        WriteBlocks({{2, 50}, {5, 125}, {4, 100}}, {2, 5, 4});
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Multiple-star blocks: per block its stated component count (byte 6) and its
    // length in the index.
    void WriteBlocks(const std::vector<std::pair<int, int>>& blocks, const std::vector<int>&)
    {
        std::vector<uint8_t> dms;
        PutBig(dms, blocks.size(), 4);
        size_t offset = 4 + 6 * blocks.size();
        std::vector<uint8_t> data;
        for (auto [components, length] : blocks) {
            PutBig(dms, offset + data.size(), 4);
            PutBig(dms, uint16_t(length), 2);
            for (int i = 0; i < length; ++i) {
                uint8_t b = uint8_t(i % kMultipleStarComponentSize == 6 ? components : 0);
                if (i % kMultipleStarComponentSize == 0)
                    b = 0;
                if (i % kMultipleStarComponentSize == 1)
                    b = uint8_t(i / kMultipleStarComponentSize + 1);  // component number, big-endian int16
                data.push_back(b);
            }
        }
        dms.insert(dms.end(), data.begin(), data.end());
        Write(folder + "st_desc.dms", dms);
    }

    std::string folder;
};

TEST(FieldConversion, ListsSwapOnlyTwoFourAndEightByteFields)
{
    uint8_t r[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const int16_t list[] = {1, 2, -4, 4, 1};
    ASSERT_TRUE(ConvertRecordFields(r, sizeof r, list, 5));
    const uint8_t want[12] = {1, 3, 2, 4, 5, 6, 7, 11, 10, 9, 8, 12};
    EXPECT_EQ(0, std::memcmp(r, want, 12));
    EXPECT_EQ(FieldListSize(list, 5), 12u);
    // A star record round trip: the 42-byte form and its 32- and 26-byte prefixes.
    StarRecord s;
    std::memset(&s, 0, sizeof s);
    s.number = 123456;
    s.flags = kStarHasHip | kStarHd;
    s.hip = 32349;
    s.magClass = 5;
    s.dir[0] = -6000;
    s.dir[2] = 32000;
    s.motion[1] = -300;
    s.parallax = 3792;
    s.spectral = 21;
    s.luminosity = 5;
    s.hd = 48915;
    s.bsc = 2491;
    s.fk5 = -1;
    s.bayer[0] = 0;
    s.bayer[3] = 19;
    s.nameIndex = 7;
    uint8_t bytes[42];
    EncodeStarRecord(s, 42, bytes);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[3], 0x40);  // 123456 = 0x0001E240, big-endian
    EXPECT_EQ(bytes[36], 0);    // designation bytes are never swapped
    EXPECT_EQ(bytes[39], 19);
    StarRecord back;
    DecodeStarRecord(bytes, 42, back);
    EXPECT_EQ(0, std::memcmp(&back, &s, sizeof s));
    DecodeStarRecord(bytes, 32, back);
    EXPECT_EQ(+back.hd, 48915);
    EXPECT_EQ(+back.bsc, -1);
    EXPECT_EQ(+back.nameIndex, -1);
    DecodeStarRecord(bytes, 26, back);
    EXPECT_EQ(+back.spectral, 255);
    EXPECT_EQ(+back.hd, -1);
    EXPECT_EQ(+back.bayer[3], 255);
    // A Tycho designation is two int16 fields.
    s.flags = kStarTycho;
    s.tycho[0] = 4771;
    s.tycho[1] = 1188;
    EncodeStarRecord(s, 26, bytes);
    EXPECT_EQ(bytes[5], 4771 >> 8);
    DecodeStarRecord(bytes, 26, back);
    EXPECT_EQ(+back.tycho[0], 4771);
    EXPECT_EQ(+back.tycho[1], 1188);
}

TEST_F(StarDescriptions, RecordsWithAndWithoutExtension)
{
    T_StarDescReader reader(folder.c_str());
    EXPECT_EQ(reader.RecordCount(), 2);
    const uint8_t* r = reader.ReadRecord(0);
    ASSERT_NE(r, nullptr);
    int32_t hip;
    std::memcpy(&hip, r + 1, 4);
    EXPECT_EQ(hip, 32349);
    int16_t mag, bsc;
    std::memcpy(&mag, r + 6, 2);
    EXPECT_EQ(mag, -146);
    double ra;
    std::memcpy(&ra, r + 8, 8);
    EXPECT_EQ(ra, 1.5);
    std::memcpy(&bsc, r + 84, 2);
    EXPECT_EQ(bsc, 2491);
    EXPECT_STREQ(reinterpret_cast<const char*>(r + 96), "Sirius");
    char text[32];
    EXPECT_EQ(reader.FormatCatalogueNumber(text, sizeof text, 16), 16);
    EXPECT_STREQ(text, "48915");
    EXPECT_EQ(reader.FormatCatalogueNumber(text, sizeof text, 8), 0);  // no FK5 flag
    // Star 1: the template's extension.
    r = reader.ReadRecord(1);
    ASSERT_NE(r, nullptr);
    int16_t v;
    std::memcpy(&v, r + 46, 2);
    EXPECT_EQ(v, -1);
    float f;
    std::memcpy(&f, r + 62, 4);
    EXPECT_EQ(f, -1.0f);
    EXPECT_EQ(r[84], 0xFF);
    EXPECT_EQ(r[96], 0);
    // Asking again reads nothing; ReadFirst and ReadNext walk the file.
    const int reads = reader.FileReads();
    reader.ReadRecord(1);
    EXPECT_EQ(reader.FileReads(), reads);
    EXPECT_NE(reader.ReadFirst(), nullptr);
    EXPECT_NE(reader.ReadNext(), nullptr);
    EXPECT_EQ(reader.ReadNext(), nullptr);
    EXPECT_EQ(reader.ReadRecord(2), nullptr);
    EXPECT_EQ(reader.ReadRecord(-1), nullptr);
}

TEST_F(StarDescriptions, ShortReadsAnswerFailure)
{
    // The count claims three records, the file holds two; the extension file is cut.
    std::filesystem::resize_file(folder + "st_desc.add", 10);
    std::fstream f(folder + "st_desc.bas", std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(3);
    f.put(3);
    f.close();
    T_StarDescReader reader(folder.c_str());
    EXPECT_EQ(reader.ReadRecord(2), nullptr);
    EXPECT_EQ(reader.ReadRecord(0), nullptr);  // its extension entry is cut short
    EXPECT_NE(reader.ReadRecord(1), nullptr);
    // Missing files: counts 0, every request null.
    T_StarDescReader none((folder + "nowhere/").c_str());
    EXPECT_EQ(none.RecordCount(), 0);
    EXPECT_EQ(none.ReadRecord(0), nullptr);
    EXPECT_EQ(none.ReadMultipleStarBlock(1), nullptr);
}

TEST_F(StarDescriptions, MultipleStarBlocks)
{
    T_StarDescReader reader(folder.c_str());
    EXPECT_EQ(reader.BlockCount(), 3);
    const uint8_t* b = reader.ReadMultipleStarBlock(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reader.MultipleStarComponents(), 2);
    int16_t second;
    std::memcpy(&second, b + 25, 2);
    EXPECT_EQ(second, 2);
    const int reads = reader.FileReads();
    reader.ReadMultipleStarBlock(1);
    EXPECT_EQ(reader.FileReads(), reads);
    // Longer than the 100-byte buffer, or more than four components: refused.
    EXPECT_EQ(reader.ReadMultipleStarBlock(2), nullptr);
    EXPECT_NE(reader.ReadMultipleStarBlock(3), nullptr);
    EXPECT_EQ(reader.MultipleStarComponents(), 4);
    WriteBlocks({{5, 100}, {3, 50}}, {});
    T_StarDescReader second_reader(folder.c_str());
    EXPECT_EQ(second_reader.ReadMultipleStarBlock(1), nullptr);  // 5 components claimed
    EXPECT_EQ(second_reader.ReadMultipleStarBlock(2), nullptr);  // 3 components in 50 bytes
    EXPECT_EQ(second_reader.ReadMultipleStarBlock(0), nullptr);
    EXPECT_EQ(second_reader.ReadMultipleStarBlock(3), nullptr);
}

}  // namespace
