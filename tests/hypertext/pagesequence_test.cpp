// The page lists of the hypertext books: the line reader under them, the four kinds of
// sequences, and how a shown page becomes the current one.
#include "document/mediapaths.h"
#include "mediaobjects/columnreader.h"
#include "media/hypertext/pagesequence.h"
#include "platform/afx.h"
#include "tests/support/test_folder.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The hook is a plain function with no object behind it, so the texts of shown boxes land in this
// global. SetUp empties it, which lets a test count the boxes of its own run.
std::vector<std::string> g_boxes;
// Answers IDOK at once, so no test waits for a click. A null text is stored as an empty one,
// because a std::string must not be built from a null pointer.
int RecordBox(LPCSTR text, LPCSTR, UINT)
{
    g_boxes.push_back(text ? text : "");
    return IDOK;
}

class PageLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = MakeTestFolder("nx_pagelists_");
        ASSERT_FALSE(base.empty());
        // Both folders point at the test folder, so a virtual path such as
        // MEDIA:ASTDICT:A:APHELION.HTM comes out as a real path below base.
        const std::string folder = base + "/";
        SetProgramFolder(folder.c_str(), folder.size());
        SetCDFolder(folder.c_str(), folder.size());
        g_boxes.clear();
        NXSetMessageBoxTestHook(RecordBox);
    }
    void TearDown() override
    {
        // The hook outlives the fixture object, so it is taken out here; otherwise boxes of later
        // tests would still go to RecordBox.
        NXSetMessageBoxTestHook(nullptr);
        fs::remove_all(base);
    }
    // Writes a file under the test folder (folders made) and gives its path.
    std::string Write(const std::string& name, const std::string& text)
    {
        const fs::path p = fs::path(base) / name;
        fs::create_directories(p.parent_path());
        // Binary mode keeps each "\n" a single byte, as the expected line ends need. The unnamed
        // stream closes at the end of the statement, so the file is complete before a reader opens
        // it.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    std::string base;
};

TEST_F(PageLists, ReaderCountsASectionAndReadsItsLinesWithTheirEnds)
{
    const std::string path = Write("list.dat", "a\n! a comment\n\n  b\n}\nrest\n");
    ColumnTextReader reader(path.c_str(), 0, '!', '}', 1024);
    // The comment and the empty line don't count and '}' ends the section, which leaves "a" and "
    // b". Counting doesn't move the reader: the next read still gives "a".
    EXPECT_EQ(reader.CountLines(true), 2);
    char line[64];
    ASSERT_EQ(reader.ReadLine(line, 63), 1);
    EXPECT_STREQ(line, "a\n");
    ASSERT_EQ(reader.ReadLine(line, 63), 1);
    EXPECT_STREQ(line, "  b\n");
    // The results differ: 1 for a line, -2 for the end of a section, after which reading goes on
    // behind the '}', and -1 for the end of the file.
    EXPECT_EQ(reader.ReadLine(line, 63), -2);
    ASSERT_EQ(reader.ReadLine(line, 63), 1);
    EXPECT_STREQ(line, "rest\n");
    EXPECT_EQ(reader.ReadLine(line, 63), -1);
}

TEST_F(PageLists, ReaderFindsALineWhateverItsCaseAndCountsAnOpenSectionToTheEnd)
{
    const std::string path = Write("list.dat", "one\ntwo\n   subdirs   \nx\t1\ny\t2\n");
    ColumnTextReader reader(path.c_str(), 0, '!', '}', 1024);
    // With true the case must match. The failed search doesn't use up the file, since the next one
    // still finds the line, blanks around it ignored, and leaves the reader just behind it.
    EXPECT_FALSE(reader.FindLine("SubDirs", true));
    EXPECT_TRUE(reader.FindLine("SubDirs", false));
    EXPECT_EQ(reader.CountLines(true), 2);   // no closing '}': to the end of the file
    char line[64];
    ASSERT_EQ(reader.ReadLine(line, 63), 1);
    EXPECT_STREQ(line, "x\t1\n");
}

TEST_F(PageLists, AMissingListIsReportedAndGivesAnEmptySequenceInsteadOfEndingTheProgram)
{
    PageSequence seq((base + "/MEDIA/ASTDICT/prev_next.dat").c_str());
    // An assertion that stops the test, since the next lines index the first box.
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("Can't open file"), std::string::npos);
    EXPECT_NE(g_boxes[0].find("prev_next.dat"), std::string::npos);
    EXPECT_EQ(seq.GetCount(), 0);
    EXPECT_EQ(seq.SetCurrentFromPath("/x/ALBEDO.HTM"), 0);
    EXPECT_EQ(seq.HasPrevious(), 0);
    EXPECT_EQ(seq.HasNext(), 0);
}

TEST_F(PageLists, DictionaryPagesLieInAFolderPerInitialAndAreFoundWhateverTheCase)
{
    // Names run up to '}', and the line behind it is the prefix. Blanks around a name are dropped,
    // and its first letter names the folder: Albedo gives MEDIA:ASTDICT: + A: + ALBEDO.HTM.
    const std::string list =
        Write("MEDIA/ASTDICT/prev_next.dat", "! order\n  absolute  \nAlbedo\nAPHELION\n}\nMEDIA:ASTDICT:\n");
    for (const char* page : {"A/ABSOLUTE.HTM", "A/ALBEDO.HTM", "A/APHELION.HTM"})
        Write(std::string("MEDIA/ASTDICT/") + page, "<HTML></HTML>");
    PageSequence seq(list.c_str());
    ASSERT_EQ(seq.GetCount(), 3);
    EXPECT_EQ(seq.GetPrefix(), "MEDIA:ASTDICT:");
    EXPECT_EQ(seq.VirtualPath(1), "MEDIA:ASTDICT:A:ALBEDO.HTM");
    // No page is current until one is shown, and without a current page there is no neighbour
    // either, although the list has three pages.
    EXPECT_EQ(seq.GetCurrent(), -1);
    EXPECT_EQ(seq.HasPrevious() + seq.HasNext(), 0);

    // A shown page, an anchor behind it or not, in any case.
    EXPECT_EQ(seq.SetCurrentFromPath(("file://" + base + "/MEDIA/ASTDICT/A/albedo.htm#top").c_str()), 1);
    EXPECT_EQ(seq.GetCurrent(), 1);
    EXPECT_EQ(seq.HasPrevious(), 1);
    EXPECT_EQ(seq.HasNext(), 1);
    char path[255];
    // Moves the current page from 1 to 2 and writes the real path of the new page into the buffer.
    EXPECT_GT(seq.GoNext(path, sizeof path), 0);
    EXPECT_EQ(std::string(path), base + "/MEDIA/ASTDICT/A/APHELION.HTM");
    EXPECT_EQ(seq.HasNext(), 0);
    EXPECT_EQ(seq.GoNext(path, sizeof path), 0);   // nothing beyond the last page
    EXPECT_EQ(seq.GetCurrent(), 2);
    // Two steps back, from 2 over 1 to 0; the buffer then holds the first page.
    EXPECT_GT(seq.GoPrevious(path, sizeof path), 0);
    EXPECT_GT(seq.GoPrevious(path, sizeof path), 0);
    EXPECT_EQ(std::string(path), base + "/MEDIA/ASTDICT/A/ABSOLUTE.HTM");
    EXPECT_EQ(seq.HasPrevious(), 0);

    // A path without a separator leaves the page; one outside the list forgets it.
    EXPECT_EQ(seq.SetCurrentFromPath("ALBEDO.HTM"), 0);
    // Still page 0, where the two steps back ended.
    EXPECT_EQ(seq.GetCurrent(), 0);
    EXPECT_EQ(seq.SetCurrentFromPath("/books/START.HTM"), 0);
    EXPECT_EQ(seq.GetCurrent(), -1);
}

TEST_F(PageLists, AListOfOnePageHasNeitherNeighbour)
{
    const std::string list = Write("MEDIA/RB/prev_next.dat", "ONLY\n}\nMEDIA:RB:\n");
    FlatPageSequence seq(list.c_str());
    EXPECT_EQ(seq.VirtualPath(0), "MEDIA:RB:ONLY.HTM");
    // Backslashes separate folders too, and the page is found although this path doesn't lie under
    // the test folder.
    EXPECT_EQ(seq.SetCurrentFromPath("C:\\BOOKS\\RB\\ONLY.HTM"), 1);
    EXPECT_EQ(seq.HasPrevious(), 0);
    EXPECT_EQ(seq.HasNext(), 0);
}

TEST_F(PageLists, GalleryPagesOfTheSameNameAreToldApartByTheirFolder)
{
    // The number behind a folder is the index of its first page: PLANETS holds pages 0 and 1,
    // MOONS starts at 2. MOON therefore stands in the list twice, at 0 and at 2.
    const std::string list = Write("MEDIA/PHOTOGAL/prev_next.dat",
                                   "MOON\nMARS\nMOON\n}\nMEDIA:PHOTOGAL:\nSubDirs\nPLANETS:\t0\nMOONS:\t2\n}\n");
    SubDirPageSequence seq(list.c_str());
    ASSERT_EQ(seq.GetSubDirs().size(), 2u);
    EXPECT_EQ(seq.VirtualPath(1), "MEDIA:PHOTOGAL:PLANETS:MARS.HTM");
    EXPECT_EQ(seq.VirtualPath(2), "MEDIA:PHOTOGAL:MOONS:MOON.HTM");
    EXPECT_EQ(seq.SetCurrentFromPath((base + "/MEDIA/PHOTOGAL/MOONS/MOON.HTM").c_str()), 1);
    // A search by name alone would stop at page 0.
    EXPECT_EQ(seq.GetCurrent(), 2);
    EXPECT_EQ(seq.SetCurrentFromPath((base + "/MEDIA/PHOTOGAL/planets/moon.htm").c_str()), 1);
    EXPECT_EQ(seq.GetCurrent(), 0);
    EXPECT_EQ(seq.SetCurrentFromPath((base + "/MEDIA/PHOTOGAL/OTHER/MOON.HTM").c_str()), 0);
}

TEST_F(PageLists, ManualPagesKeepTheirPlaceAcrossTheirOwnFilesOnly)
{
    // The first name of a line is the page, those behind it are its aliases. The nameless folder
    // is the manual's own and starts at page 0; BASICS takes over from page 1.
    const std::string list = Write("MEDIA/HELP_MANUAL/prev_next.dat",
                                   "CONTENT|CTN|\nSTART\nTIME|TIME_MORE|MORE2|\n}\nMEDIA:HELP_MANUAL:\n"
                                   "SubDirs\n\t0\nBASICS:\t1\n}\n");
    ManualPageSequence seq(list.c_str());
    ASSERT_EQ(seq.GetCount(), 3);
    EXPECT_EQ(seq.GetName(2), "TIME");
    EXPECT_TRUE(seq.HasAliases(2));
    EXPECT_FALSE(seq.HasAliases(1));
    const std::string basics = base + "/MEDIA/HELP_MANUAL/BASICS/";
    EXPECT_EQ(seq.SetCurrentFromPath((basics + "TIME.HTM").c_str()), 1);
    // Accepted only because TIME is the current page. Once START is current, the alias TIME_MORE
    // counts as a page outside the list and the current page is lost.
    EXPECT_EQ(seq.SetCurrentFromPath((basics + "more2.htm").c_str()), 1);   // an alias of the page shown
    EXPECT_EQ(seq.GetCurrent(), 2);
    EXPECT_EQ(seq.SetCurrentFromPath((basics + "START.HTM").c_str()), 1);
    EXPECT_EQ(seq.SetCurrentFromPath((basics + "TIME_MORE.HTM").c_str()), 0);   // another page's alias
    EXPECT_EQ(seq.GetCurrent(), -1);
    // A page of the manual's own folder, and the path of the next one.
    EXPECT_EQ(seq.SetCurrentFromPath((base + "/MEDIA/HELP_MANUAL/CONTENT.HTM").c_str()), 1);
    EXPECT_EQ(seq.VirtualPath(1), "MEDIA:HELP_MANUAL:BASICS:START.HTM");
}

}  // namespace
