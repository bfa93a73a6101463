// The dictionary link index and the blue labels that follow it.
#include "objinfo/hotlink.h"
#include "objinfo/infofiles.h"
#include "document/cmdtargets.h"
#include "document/frameservices.h"
#include "document/mediapaths.h"
#include "tests/support/service_logs.h"
#include "tests/support/test_folder.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

// Follows a dictionary link from its index line to the call that opens a page. LookupRefDic is
// tried first on lines in memory, then on the shipped index and on the installed one, where each
// link must lead to an existing file. The fixture then builds a small data tree and replaces the
// opening services with logged calls, so that FollowRefDicLink and a clicked CHotLinkLabel can be
// watched. The program and CD folders and the services are global state, so they have to be set
// before a link is followed and put back afterwards.
std::vector<std::string> Lines(const char* text) { return SplitInfoTextLines(text); }

TEST(RefDic, LinkLinesBecomeArticleNamesOrHelpPages)
{
    const auto lines = Lines("STARS:\r\nRight Ascension\r\nAndromeda Galaxy (M31)\r\n:OBJINFO\r\n"
                             "A title of forty characters, cut to 27..\r\n"
                             "It's \"Sirius\" <=+> a,b.c-d\r\nSUN:\r\nSun");
    struct Case {
        const char* key;
        // Counts lines from the section's key, which is itself index 0 and no link; the first link
        // is 1.
        int index;
        RefDicLink::Kind kind;
        // The name is cut to 27 characters, then what is not a letter or digit becomes an
        // underscore, one for one. "Andromeda Galaxy (M31)" gets two in a row for the blank and
        // the bracket, and one at the end for the closing bracket.
        const char* entry;
    } cases[] = {
        {"STARS:", 1, RefDicLink::Dictionary, "Right_Ascension"},
        {"STARS:", 2, RefDicLink::Dictionary, "Andromeda_Galaxy__M31_"},
        {"STARS:", 3, RefDicLink::HelpPage, "OBJINFO"},
        {"STARS:", 4, RefDicLink::Dictionary, "A_title_of_forty_characters"},
        {"STARS:", 5, RefDicLink::Dictionary, "It_s__Sirius_______a_b_c_d"},
        // Reading on past the section's end takes the next lines, as the file's readers
        // always have; past the file's end there is nothing.
        {"STARS:", 6, RefDicLink::None, ""},  // "SUN:" holds ':'
        {"SUN:", 1, RefDicLink::Dictionary, "Sun"},
        {"SUN:", 2, RefDicLink::None, ""},
        {"SUN:", 0, RefDicLink::None, ""},
        {"MOONS:", 1, RefDicLink::None, ""},
        {"stars:", 1, RefDicLink::None, ""},
    };
    // Keys are matched with their case, so "stars:" finds nothing, just like a section that does
    // not exist.
    for (const Case& c : cases) {
        const RefDicLink link = LookupRefDic(lines, c.key, c.index);
        EXPECT_EQ(link.kind, c.kind) << c.key << c.index;
        EXPECT_EQ(link.entry, c.entry) << c.key << c.index;
    }
}

TEST(RefDic, LinksThatCouldRunStatementsOrLeaveTheFolderAreRefused)
{
    // Indexes 1 to 8 each break a rule: a semicolon, a help page with a path, a second colon, an
    // empty line, a colon with no name, a slash, a backslash, and bytes outside ASCII.
    const auto lines = Lines("STARS:\nSirius;SET TIME STEP 1\n:../../etc/passwd\n:A:B\n\n:\nA/B\nA\\B\nCaf\xc3\xa9\n"
                             "Right Ascension\n");
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(LookupRefDic(lines, "STARS:", i).kind, RefDicLink::None) << i;
    // Refused lines keep their places. Once the key is found, even the empty line at index 4
    // neither ends the section nor shifts the numbers, so the good article is still at 9.
    EXPECT_EQ(LookupRefDic(lines, "STARS:", 9).kind, RefDicLink::Dictionary);
}

TEST(RefDic, TheSearchStopsAtAnEmptyLine)
{
    // The key is searched from the top and the search gives up at the empty line, so STARS: is not
    // reached although it is there. PLANETS: stands before the gap and works.
    const auto lines = Lines("PLANETS:\nOrbit\n\nSTARS:\nRight Ascension\n");
    EXPECT_EQ(LookupRefDic(lines, "STARS:", 1).kind, RefDicLink::None);
    EXPECT_EQ(LookupRefDic(lines, "PLANETS:", 1).entry, "Orbit");
}

TEST(RefDic, TheShippedIndexHasEverySectionTheWindowsAskFor)
{
    std::ifstream in(std::string(NX_TEST_DATA) + "/../../data/objinfo/OIRefDic.txt");
    ASSERT_TRUE(in);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto lines = Lines(text.c_str());
    // One empty line would hide every section below it from the search.
    for (const std::string& l : lines)
        EXPECT_FALSE(l.empty());
    // The number of links each section's label tables use.
    const std::pair<const char*, int> sections[] = {{"PLANETS:", 17}, {"SUN:", 10}, {"MOONS:", 12},
                                                    {"ASTEROIDS:", 13}, {"COMETS:", 12}, {"STARS:", 15}};
    for (const auto& [key, count] : sections)
        for (int i = 1; i <= count; ++i)
            EXPECT_NE(LookupRefDic(lines, key, i).kind, RefDicLink::None) << key << i;
    // Links are found by position, so a line inserted or removed near the top of the section would
    // shift the labels' articles. The name at 3 catches that, where the check for None alone would
    // not.
    EXPECT_EQ(LookupRefDic(lines, "STARS:", 3).entry, "Magnitude");
}

// Every link line of the index the build installed opens a page the data tree holds:
// a dictionary article or a page of the Help Manual.
TEST(RefDic, EveryLinkOfTheInstalledIndexOpensAPage)
{
    const std::string data = std::string(NX_BUILD_DIR) + "/";
    if (!std::filesystem::is_regular_file(data + "CATALOGS/OIRefDic.txt"))
        GTEST_SKIP() << "the data tree is not built";
    // The folders must be set before the index is read, since "Catalogs:" is resolved through
    // them.
    SetProgramFolder(data.c_str(), data.size());
    SetCDFolder(data.c_str(), data.size());
    const auto lines = ReadInfoTextFile("Catalogs:OIRefDic.txt");
    int links = 0;
    std::string key;
    std::set<std::string> keys;
    for (size_t i = 0, index = 0; i < lines.size(); ++i, ++index) {
        // A section key ends with a colon, while a help page line begins with one.
        if (!lines[i].empty() && lines[i].back() == ':') {
            key = lines[i];
            keys.insert(key);
            // The loop's increment follows the continue, so the line after a key gets index 1, as
            // LookupRefDic counts.
            index = 0;
            continue;
        }
        const RefDicLink link = LookupRefDic(lines, key, int(index));
        ASSERT_NE(link.kind, RefDicLink::None) << key << " " << lines[i];
        const std::string page = link.kind == RefDicLink::Dictionary ? DictionaryArticlePath(link.entry)
                                                                      : HelpManualPagePath(link.entry);
        EXPECT_TRUE(std::filesystem::is_regular_file(ResolveMediaPath(page.c_str()))) << key << " " << lines[i];
        ++links;
    }
    SetProgramFolder("", 0);
    SetCDFolder("", 0);
    for (const char* wanted : {"PLANETS:", "SUN:", "MOONS:", "ASTEROIDS:", "COMETS:", "STARS:", "OPEN STAR CLUSTER:",
                               "GLOBULAR STAR CLUSTER:", "GALAXY:", "PLANETARY NEBULA:", "BRIGHT NEBULA:",
                               "DARK NEBULA:", "QSO:", "RADIO S:", "X-RAY:", "FILTERS:"})
        EXPECT_EQ(keys.count(wanted), 1u) << wanted;
    // An index that could not be read gives no lines and would pass the loop unchecked; this
    // minimum makes it fail.
    EXPECT_GT(links, 150);
}

// Gives each test its own folder with a three-line index, and records what would be opened instead
// of opening it.
class HotLinkFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = MakeTestFolder("nx_hotlink_");
        ASSERT_FALSE(root.empty());
        std::filesystem::create_directories(root + "/CATALOGS");
        // Index 1 is an article, 2 a help page and 3 is refused for its semicolon. The stream is a
        // temporary, so the file is closed and complete when the statement ends.
        std::ofstream(root + "/CATALOGS/OIRefDic.txt") << "STARS:\r\nAndromeda Galaxy (M31)\r\n:OBJINFO\r\nA;B\r\n";
        const std::string base = root + "/";
        SetProgramFolder(base.c_str(), base.size());
        SetCDFolder(base.c_str(), base.size());
        // The logs are global and may hold calls of earlier tests; the sizes checked below count
        // from zero.
        g_CommandServiceLog.clear();
        g_FrameServiceLog.clear();
        // The dictionary and the browser as logged calls, whatever a program started
        // before put in their place.
        savedShowDictionary = g_CommandServices.showDictionary;
        savedShowBrowser = g_FrameServices.showBrowser;
        // The service is a plain function pointer, so the lambda can capture nothing and has to
        // write to a global log.
        g_CommandServices.showDictionary = [](const char* file) {
            g_CommandServiceLog.push_back(std::string("ShowDictionary(") + file + ")");
        };
        g_FrameServices.showBrowser = [](int which, const char* url) {
            g_FrameServiceLog.push_back("ShowBrowser(" + std::to_string(which) + "," + (url ? url : "") + ")");
        };
    }
    void TearDown() override
    {
        g_FrameServices.showBrowser = savedShowBrowser;
        g_CommandServices.showDictionary = savedShowDictionary;
        SetProgramFolder("", 0);
        SetCDFolder("", 0);
        std::filesystem::remove_all(root);
    }
    std::string root;
    void (*savedShowDictionary)(const char*) = nullptr;
    void (*savedShowBrowser)(int, const char*) = nullptr;
};

TEST_F(HotLinkFiles, ArticlesOpenTheDictionaryAndPagesTheHelpManual)
{
    // SetUp makes no article page, yet the link counts as followed: success means the call was
    // made, not that the page exists.
    ASSERT_TRUE(FollowRefDicLink("STARS:", 1));
    ASSERT_EQ(g_CommandServiceLog.size(), 1u);
    EXPECT_NE(g_CommandServiceLog[0].find("ShowDictionary(" + root), std::string::npos);
    // Articles are filed under their first letter, here A.
    EXPECT_NE(g_CommandServiceLog[0].find("AstDict/A/Andromeda_Galaxy__M31_.htm)"), std::string::npos);
    ASSERT_TRUE(FollowRefDicLink("STARS:", 2));
    ASSERT_EQ(g_FrameServiceLog.size(), 1u);
    EXPECT_NE(g_FrameServiceLog[0].find("ShowBrowser(5,file://" + root), std::string::npos);
    EXPECT_NE(g_FrameServiceLog[0].find("HELP_MANUAL/OBJINFO.HTM)"), std::string::npos);
    EXPECT_FALSE(FollowRefDicLink("STARS:", 3));
    EXPECT_FALSE(FollowRefDicLink("SUN:", 1));
    // The refused link and the absent section added no call, so the total stays at one article and
    // one help page.
    EXPECT_EQ(g_CommandServiceLog.size() + g_FrameServiceLog.size(), 2u);
    std::filesystem::remove(root + "/CATALOGS/OIRefDic.txt");
    // The same link worked above. It fails once the index is gone, so the file is read again for
    // each link and not kept in memory.
    EXPECT_FALSE(FollowRefDicLink("STARS:", 1));
}

TEST_F(HotLinkFiles, AClickFollowsOnlyWhenReleasedOnTheLabel)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    CHotLinkLabel link;
    // The label is 50 wide and 20 high. The mouse points below are relative to its own corner, so
    // (5, 5) is inside and x = 80 is outside.
    ASSERT_TRUE(link.Create("STARS:", 1, "RA:", &parent, CRect(10, 10, 60, 30), nullptr, nullptr, 36, 0xFFFF));
    link.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_TRUE(link.m_pressed);
    link.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(80, 5));  // moved off the label
    EXPECT_FALSE(link.m_pressed);
    // Letting go outside cancels the click: the press is forgotten and nothing opens.
    EXPECT_TRUE(g_CommandServiceLog.empty());
    link.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    link.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(6, 6));
    // Press and release may differ by a few pixels as long as both are on the label, and one click
    // makes exactly one call.
    EXPECT_EQ(g_CommandServiceLog.size(), 1u);
    // The label is a child of the parent window, so it is destroyed first, while its parent still
    // exists.
    link.DestroyWindow();
    parent.DestroyWindow();
}

}  // namespace
