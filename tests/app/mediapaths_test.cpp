// Data folders, the virtual-path resolver and the tooltip table.
#include "document/mediapaths.h"
#include "mediaobjects/texttable.h"
#include "tests/support/test_folder.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <cstring>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Fixture with two throwaway data roots, prog and cd, installed in the process-wide folder
// globals. ToolTips.txt and Start/Loading.pic exist only under prog and OnlyOnCd.txt only under
// cd, so the root in a resolved path shows which lookup found it.
struct Roots : ::testing::Test {
    fs::path base;
    std::string program, cd;
    // These initialisers run when the fixture is constructed, before SetUp replaces the globals,
    // so they hold the values TearDown puts back.
    const std::string savedProgram = g_ProgramFolder, savedCD = g_CDFolder;
    void SetUp() override
    {
        base = MakeTestFolder("nx_media_");
        // Stops SetUp before an empty base turns the paths below into ones relative to the working
        // directory.
        ASSERT_FALSE(base.empty());
        fs::create_directories(base / "prog/MEDIA/Start");
        fs::create_directories(base / "cd/MEDIA");
        // Each stream is a temporary, closed at the end of its statement, so the files are on disk
        // before the first lookup.
        std::ofstream(base / "prog/MEDIA/ToolTips.txt") << "x";
        std::ofstream(base / "prog/MEDIA/Start/Loading.pic") << "x";
        std::ofstream(base / "cd/MEDIA/OnlyOnCd.txt") << "x";
        // The roots end in a slash because the expected paths are formed by plain appending:
        // program + "MEDIA/ToolTips.txt".
        program = (base / "prog").string() + "/";
        cd = (base / "cd").string() + "/";
        SetProgramFolder(program.c_str(), program.size());
        SetCDFolder(cd.c_str(), cd.size());
    }
    void TearDown() override
    {
        SetProgramFolder(savedProgram.c_str(), savedProgram.size());
        SetCDFolder(savedCD.c_str(), savedCD.size());
        fs::remove_all(base);
    }
};

}  // namespace

TEST_F(Roots, ResolvesUnderTheProgramFolderThenTheCdFolder)
{
    EXPECT_EQ(std::string(ResolveMediaPath(":MEDIA:ToolTips.txt")), program + "MEDIA/ToolTips.txt");
    EXPECT_EQ(std::string(ResolveMediaPath("MEDIA:ToolTips.txt")), program + "MEDIA/ToolTips.txt");
    // The name says "Media" while the folder on disk is MEDIA: the match ignores case, and the
    // result carries the spelling on disk.
    EXPECT_EQ(std::string(ResolveMediaPath("Media:Start:Loading.pic")), program + "MEDIA/Start/Loading.pic");
    EXPECT_EQ(std::string(ResolveMediaPath("MEDIA:OnlyOnCd.txt")), cd + "MEDIA/OnlyOnCd.txt");
    // Found nowhere: the CD-folder name.
    EXPECT_EQ(std::string(ResolveMediaPath("PLANDATA:KEPLTABL.DAT")), cd + "PLANDATA/KEPLTABL.DAT");
    // Two leading colons keep one separator after the folder, which names the same place.
    EXPECT_EQ(std::string(ResolveMediaPath("::MEDIA:x.txt")), cd + "MEDIA/x.txt");
    EXPECT_EQ(std::string(ResolveMediaPath("MEDIA\\ToolTips.txt")), program + "MEDIA/ToolTips.txt");
}

TEST_F(Roots, NamesThatClimbOutOfTheRootsOpenNothing)
{
    // A ".." counts as a climb whichever separator surrounds it: colon, backslash or slash.
    // Refusal is an empty string, unlike a name that is merely not found, which still yields a
    // path.
    for (const char* bad : {"MEDIA:..:..:etc:passwd", "..\\secret", "MEDIA/../../x", ":..:x"})
        EXPECT_STREQ(ResolveMediaPath(bad), "") << bad;
    // Two dots inside a longer component are an ordinary name, so a plain search for ".." in the
    // text would refuse too much.
    EXPECT_STRNE(ResolveMediaPath("MEDIA:a..b.txt"), "");
}

// A symbolic link in the data tree is followed only while it stays inside the data roots: a
// link to a file or folder outside both is refused as a ".." is, however the name is spelled;
// links within a root, from one root into the other, into another data tree of the program
// (a folder holding MEDIA), and a root that is itself a link are followed.
TEST_F(Roots, LinksThatLeadOutOfTheRootsOpenNothing)
{
    fs::create_directories(base / "outside");
    std::ofstream(base / "outside/secret.txt") << "x";
    fs::create_symlink(base / "outside/secret.txt", base / "prog/MEDIA/Secret.txt");
    fs::create_symlink(base / "outside", base / "prog/MEDIA/Out");
    // A relative target is read from the folder holding the link: cd/MEDIA/../../outside is
    // base/outside.
    fs::create_symlink("../../outside", base / "cd/MEDIA/Up");
    // The target does not exist, so a check that looks only at existing files would miss that this
    // link leads outside.
    fs::create_symlink(base / "outside/none.txt", base / "cd/MEDIA/Dangling.txt");
    fs::create_symlink("Start/Loading.pic", base / "prog/MEDIA/Inner.pic");
    fs::create_symlink(base / "cd/MEDIA/OnlyOnCd.txt", base / "prog/MEDIA/ToCd.txt");
    fs::create_symlink(base / "cd", base / "cdlink");
    fs::create_directories(base / "shared/MEDIA/Icons");
    std::ofstream(base / "shared/MEDIA/Icons/a.bmp") << "x";
    std::ofstream(base / "shared/Default.NX3") << "x";
    fs::create_symlink(base / "shared/MEDIA/Icons", base / "prog/MEDIA/Icons");
    fs::create_symlink(base / "shared/Default.NX3", base / "prog/MEDIA/Shared.NX3");
    struct Case {
        const char* name;
        // True means a non-empty path comes back, not that a file is there: NotThere.txt counts as
        // opening, while Up:new.txt is refused although nothing exists at its end.
        bool opens;
    } cases[] = {
        {"MEDIA:Secret.txt", false},     {"media:secret.TXT", false},
        {"MEDIA:Out:secret.txt", false}, {"MEDIA:OUT:Secret.txt", false},
        {"MEDIA:Up:new.txt", false},     {"MEDIA:Up:secret.txt", false},
        {"MEDIA:Out", false},            {"MEDIA:Dangling.txt", false},
        {"MEDIA:Inner.pic", true},       {"MEDIA:ToCd.txt", true},
        {"MEDIA:Icons:a.bmp", true},     {"MEDIA:Shared.NX3", true},
        {"MEDIA:ToolTips.txt", true},    {"MEDIA:NotThere.txt", true},
    };
    // The whole table runs twice, with the CD root given directly and then through a link to it.
    for (const std::string& second : {cd, (base / "cdlink").string() + "/"}) {
        SetCDFolder(second.c_str(), second.size());
        for (const Case& c : cases)
            EXPECT_EQ(std::string(ResolveMediaPath(c.name)).empty(), !c.opens) << c.name << " from " << second;
        // The answer starts with the root as it was set, so with cdlink the link's name stays in
        // the path instead of its target.
        EXPECT_EQ(std::string(ResolveMediaPath("MEDIA:OnlyOnCd.txt")), second + "MEDIA/OnlyOnCd.txt");
    }
}

TEST(MediaPaths, FolderOfTheModuleName)
{
    // The length includes the last separator: "/usr/bin/" is 9 characters, and "C:\PROG\" below is
    // 8.
    EXPECT_EQ(FolderLength("/usr/bin/nimbolux"), 9u);
    EXPECT_EQ(FolderLength("C:\\PROG\\NX3.EXE"), 8u);
    EXPECT_EQ(FolderLength("/nimbolux"), 0u);  // only separator at position 0
    EXPECT_EQ(FolderLength("nimbolux"), 0u);
}

TEST(MediaPaths, CdPathGetsItsSeparator)
{
    // A slash or backslash already at the end is kept; otherwise a forward slash is added, even to
    // a path written with backslashes.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"D:", "D:/"}, {"D:\\DATA", "D:\\DATA/"}, {"/data/", "/data/"}, {"/data\\", "/data\\"}, {"/mnt/cd", "/mnt/cd/"}};
    for (const Case& c : cases) {
        char buf[256];
        std::snprintf(buf, sizeof buf, "%s", c.in);
        NormaliseFolder(buf, sizeof buf);
        EXPECT_STREQ(buf, c.out);
    }
    // A full field keeps its value rather than overflowing.
    char full[256];
    // 254 characters and the terminator fill the stated size of 255, so one more separator would
    // not fit.
    std::memset(full, 'a', 254);
    full[254] = 0;
    NormaliseFolder(full, 255);
    EXPECT_EQ(std::strlen(full), 254u);
}

TEST(MediaPaths, FileUrl)
{
    char buf[128] = "C:\\PROG\\MEDIA\\HELP_MANUAL\\A.HTM";
    MakeFileUrl(buf);
    EXPECT_STREQ(buf, "file://C:/PROG/MEDIA/HELP_MANUAL/A.HTM");
    char unix[128] = "/opt/nx/MEDIA/HELP_MANUAL/a b.htm";
    MakeFileUrl(unix);
    EXPECT_STREQ(unix, "file:///opt/nx/MEDIA/HELP_MANUAL/a b.htm");
}

TEST(MediaPaths, TooltipAndHelpLookups)
{
    TextTable table;
    table.Parse("# control\ttip\tvariant\tpage\n"
                "\n"
                "100\t  Zoom in  \t0\tzoom.htm\n"
                "100\tZoom by ten\t10\t\n"
                "200\tTime\t0\ttime.htm\r\n"
                "300\t" + std::string(120, 'x') + "\t0\tlong.htm\n");
    // Checked before the global is changed, since a failed ASSERT returns at once and would skip
    // the restore at the end. The comment line and the blank line do not count as rows.
    ASSERT_EQ(table.RowCount(), 4u);
    TextTable* saved = g_pToolTipTable;
    g_pToolTipTable = &table;
    char buf[128];
    GetToolTipText(100, buf, 0);
    EXPECT_STREQ(buf, "Zoom in");
    GetToolTipText(100, buf, 10);
    EXPECT_STREQ(buf, "Zoom by ten");
    // Control 200 has a row for variant 0 only; asking for variant 10 gives an empty text and does
    // not fall back to it.
    GetToolTipText(200, buf, 10);
    EXPECT_STREQ(buf, "");
    GetToolTipText(999, buf, 0);
    EXPECT_STREQ(buf, "");
    GetToolTipText(300, buf, 0);
    // The 120-character tip is cut to 79 although the buffer holds 128, so the limit is the
    // lookup's own.
    EXPECT_EQ(std::strlen(buf), 79u);
    GetHelpTopicPath(200, buf, 0);
    // This row ends in CR LF, and the carriage return must not end up in the page name.
    EXPECT_STREQ(buf, "MEDIA:HELP_MANUAL:time.htm");
    // An empty page gives an empty path, not the bare folder prefix.
    GetHelpTopicPath(100, buf, 10);  // empty page field
    EXPECT_STREQ(buf, "");
    g_pToolTipTable = nullptr;
    GetToolTipText(100, buf, 0);
    EXPECT_STREQ(buf, "");
    // The table is a local, so the global must stop pointing at it before the test returns.
    g_pToolTipTable = saved;
}
