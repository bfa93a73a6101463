// Text tables: which lines are rows (blank lines, comment lines, TABs and '#' inside a
// row), fields with their spaces and buffer sizes, the 65533-byte limit, and the lookup
// by two keys with its halving walk and its linear scan.
#include "mediaobjects/texttable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::string Field(const TextTable& t, int row, int field, int size = 256)
{
    char buffer[256];
    std::memset(buffer, 'Z', sizeof buffer);
    t.GetField(row, field, buffer, size);
    return buffer;
}

std::string Lookup(const TextTable& t, int key1, int key2)
{
    char out[64] = "unchanged";
    t.LookupByTwoKeys(key1, 0, key2, 1, out, sizeof out, 2);
    return out;
}

}  // namespace

TEST(TextTable, RowsStartAtLinesThatAreNeitherBlankNorComments)
{
    TextTable t;
    ASSERT_EQ(t.Parse("  # a comment after spaces\r\n"
                      "\tx\n"
                      "a # b\r"
                      "\n"
                      "   \n"
                      "#\tcomment\n"
                      " indented\tsecond\n"
                      "last line without an end"),
              kMediaOk);
    ASSERT_EQ(t.GetRowCount(), 4);
    EXPECT_EQ(Field(t, 0, 0), "");   // a line that begins with TAB: field 0 is empty
    EXPECT_EQ(Field(t, 0, 1), "x");
    EXPECT_EQ(Field(t, 1, 0), "a # b");   // '#' inside a row is text
    EXPECT_EQ(Field(t, 2, 0), "indented");   // a row starts at its first byte that is not a space
    EXPECT_EQ(Field(t, 2, 1), "second");
    EXPECT_EQ(Field(t, 3, 0), "last line without an end");
    EXPECT_EQ(Field(t, 3, 1), "");    // fewer fields
    EXPECT_EQ(Field(t, 4, 0), "");    // no such row
    EXPECT_EQ(Field(t, -1, 0), "");
    EXPECT_EQ(t.GetInt(2, 1), 0);

    // Only blank and comment lines: no rows, and the table stays empty.
    EXPECT_EQ(t.Parse("\n  \n# one\n   # two\n"), kMediaNoRows);
    EXPECT_EQ(t.GetRowCount(), 0);
    EXPECT_EQ(Field(t, 0, 0), "");
}

TEST(TextTable, FieldsLoseTheirSpacesAndFitTheBuffer)
{
    TextTable t;
    ASSERT_EQ(t.Parse("  word  \tabcdefgh\t 42 \t-7x\n"), kMediaOk);
    EXPECT_EQ(Field(t, 0, 0), "word");
    EXPECT_EQ(Field(t, 0, 1, 5), "abcd");
    EXPECT_EQ(Field(t, 0, 1, 1), "");
    EXPECT_EQ(t.GetInt(0, 2), 42);
    EXPECT_EQ(t.GetLong(0, 3), -7);
    EXPECT_EQ(t.GetField(size_t(0), size_t(1)), "abcdefgh");
}

TEST(TextTable, FilesAreReadUpTo65533BytesAndMissingFilesAreReported)
{
    TextTable t;
    t.SetPath("/nonexistent/nx_table.txt");
    EXPECT_EQ(t.Load(), kMediaFileNotOpened);
    t.SetPath("");
    EXPECT_EQ(t.Load(), kMediaOk);   // nothing to load
    EXPECT_EQ(t.GetRowCount(), 0);

    // 70000 bytes: a row of 65530 'a', then a row that starts past the limit.
    const std::string path = ::testing::TempDir() + "nx_big_table.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << std::string(65530, 'a') << "\nbc" << std::string(70000 - 65533, 'z');
    }
    t.SetPath(path.c_str());
    ASSERT_EQ(t.Load(), kMediaOk);
    ASSERT_EQ(t.GetRowCount(), 2);
    EXPECT_EQ(t.GetField(size_t(1), size_t(0)), "bc");   // the bytes after 65533 are not read
    EXPECT_EQ(t.GetField(size_t(0), size_t(0)).size(), 65530u);
    std::remove(path.c_str());
}

TEST(TextTable, LookupByTwoKeysFindsRowsByHalvingAndByScanningARun)
{
    TextTable t;
    ASSERT_EQ(t.Parse("1\t0\tone\n2\t0\ttwo\n2\t1\ttwo-one\n5\t0\tfive\n"), kMediaOk);
    const struct {
        int key1, key2;
        const char* result;
    } cases[] = {
        {2, 1, "two-one"},   // found by the scan of the run of 2
        {2, 0, "two"}, {1, 0, "one"}, {5, 0, "five"},
        {3, 0, ""}, {0, 0, ""}, {6, 0, ""}, {2, 7, ""}, {5, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lookup(t, c.key1, c.key2), c.result) << c.key1 << "," << c.key2;

    // Longer tables, every row found; an unsorted one ends without an answer.
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += std::to_string(i * 3) + "\t" + std::to_string(i % 2) + "\tr" + std::to_string(i) + "\n";
    ASSERT_EQ(t.Parse(text), kMediaOk);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(Lookup(t, i * 3, i % 2), "r" + std::to_string(i));
    EXPECT_EQ(Lookup(t, 301, 0), "");
    ASSERT_EQ(t.Parse("9\t0\ta\n1\t0\tb\n7\t0\tc\n3\t0\td\n"), kMediaOk);
    EXPECT_EQ(Lookup(t, 4, 0), "");
}
