// The page-list reader: comment and blank lines skipped, sections ended by their end
// line and counted without losing the place, lines found by their text, long lines in
// pieces, and a missing file reported without ending the program.
#include "mediaobjects/columnreader.h"
#include "platform/afx.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_boxes;
int RecordBox(LPCSTR text, LPCSTR, UINT)
{
    g_boxes.push_back(text ? text : "");
    return IDOK;
}

std::string WriteList(const char* name, const std::string& text)
{
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace

TEST(ColumnTextReader, ASectionIsCountedThenReadLineByLine)
{
    const std::string path = WriteList("nx_pages_a.dat", "a\n! a comment\n\n   \nb\n}\nafter\n");
    ColumnTextReader r(path.c_str(), 0, '!', '}', 1024);
    ASSERT_TRUE(r.IsOpen());
    EXPECT_EQ(r.CountLines(true), 2);
    char line[64];
    EXPECT_EQ(r.ReadLine(line, 63), 1);
    EXPECT_STREQ(line, "a\n");
    EXPECT_EQ(r.ReadLine(line, 63), 1);
    EXPECT_STREQ(line, "b\n");
    EXPECT_EQ(r.ReadLine(line, 63), -2);
    EXPECT_EQ(r.CountLines(false), 1);
    EXPECT_EQ(r.ReadLine(line, 3), 1);
    EXPECT_STREQ(line, "aft");   // at most len characters
    EXPECT_EQ(r.ReadLine(line, 63), -1);
    std::remove(path.c_str());
}

TEST(ColumnTextReader, FindLineIgnoresCaseWhenAskedAndASectionWithoutItsEndRunsToTheEnd)
{
    const std::string path = WriteList("nx_pages_b.dat", "Title\n   subdirs   \none\ntwo\nthree");
    ColumnTextReader r(path.c_str(), 0, '!', '}', 1024);
    EXPECT_FALSE(r.FindLine("SubDirs", true));
    EXPECT_TRUE(r.FindLine("SubDirs", false));
    EXPECT_EQ(r.CountLines(true), 3);   // no closing line: counted to the end of the file
    char line[64];
    EXPECT_EQ(r.ReadLine(line, 63), 1);
    EXPECT_STREQ(line, "one\n");

    // A line longer than the line size arrives in pieces.
    const std::string longPath = WriteList("nx_pages_c.dat", "abcdefghij\n");
    ColumnTextReader small(longPath.c_str(), 0, '!', '}', 5);
    std::vector<std::string> pieces;
    while (small.ReadLine(line, 63) == 1)
        pieces.push_back(line);
    EXPECT_EQ(pieces, (std::vector<std::string>{"abcd", "efgh", "ij\n"}));
    std::remove(path.c_str());
    std::remove(longPath.c_str());
}

TEST(ColumnTextReader, AMissingListIsReportedAndReadsAsEmpty)
{
    NXMessageBoxTestHook old = NXSetMessageBoxTestHook(RecordBox);
    g_boxes.clear();
    ColumnTextReader r("/nonexistent/prev_next.dat", 0, '!', '}', 1024);
    NXSetMessageBoxTestHook(old);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Can't open file /nonexistent/prev_next.dat");
    EXPECT_FALSE(r.IsOpen());
    char line[8];
    EXPECT_EQ(r.ReadLine(line, 7), -1);
    EXPECT_EQ(r.CountLines(true), 0);
    EXPECT_FALSE(r.FindLine("x", false));
}
