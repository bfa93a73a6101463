// The Content button of every book window, pressed after a step away from the page the
// window opened on, over a data tree that holds, as a build folder does, an unrelated
// "media" folder beside its "MEDIA": the button leads to the book's content page.
#include "document/frameservices.h"
#include "document/mediapaths.h"
#include "media/hypertext/browsers.h"
#include "media/hypertext/joins.h"
#include "tests/support/gui_testing.h"
#include "tests/support/test_folder.h"
#include "webbrowser/wbnx.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> g_contentBoxes;
int RecordContentBox(const char* text)
{
    g_contentBoxes.push_back(text ? text : "");
    return IDOK;
}
int RecordContentSystemBox(LPCSTR text, LPCSTR, UINT) { return RecordContentBox(text); }

class ContentButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedProgram = g_ProgramFolder;
        savedCD = g_CDFolder;
        tmp = MakeTestFolder("nx_content_");
        ASSERT_FALSE(tmp.empty());
        // The books of the build's tree under a folder spelled in capitals, and beside them
        // a "media" that is no part of the data: a name spelled in other capitals than the
        // page's own leaves the data folders, or leads into that other folder.
        root = tmp + "/NxData/";
        fs::create_directories(root + "media/hypertext");
        fs::create_directory_symlink(std::string(NX_BUILD_DIR) + "/MEDIA", root + "MEDIA");
        SetProgramFolder(root.c_str(), root.size());
        SetCDFolder(root.c_str(), root.size());
        g_contentBoxes.clear();
        g_HypertextJoins.messageBox = RecordContentBox;
        NXSetMessageBoxTestHook(RecordContentSystemBox);
        InstallHypertext();
        host = CHypertextWindows::Get();
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override
    {
        CHypertextWindows::Shutdown();
        NXPumpMessages(0);
        NXSetMessageBoxTestHook(nullptr);
        SetProgramFolder(savedProgram.c_str(), savedProgram.size());
        SetCDFolder(savedCD.c_str(), savedCD.size());
        fs::remove_all(tmp);
    }
    static std::string PageURL(const char* virtualPath) { return std::string("file://") + ResolveMediaPath(virtualPath); }
    static void Click(CTWWebBrowser* b, UINT id)
    {
        CWnd* button = b->GetWBWindow()->GetDlgItem(int(id));
        ASSERT_NE(button, nullptr);
        b->GetWBWindow()->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
    }
    static bool Shows(CTWWebBrowser* b, const char* text) { return b->GetPageText().find(text) != std::string::npos; }

    std::string tmp, root, savedProgram, savedCD;
    CHypertextWindows* host = nullptr;
};

TEST_F(ContentButton, EveryBookWindowsContentButtonShowsItsContentPage)
{
    struct Case {
        const char* book;
        int which;           // as the menus open it, on its own start page
        int kind;
        const char* away;    // a link of the start page, "" for none
        std::string content; // the page Content shows
        const char* text;    // a text of that page
    };
    const std::vector<Case> cases = {
        {"Help Manual", 5, kBrowserHelpManual, "OTHER/Custom.htm", PageURL("MEDIA:HELP_MANUAL:CTN.HTM"), "All pages"},
        {"Record Breakers", 4, kBrowserRecordBreakers, "BIGGEST_PLANET.HTM", PageURL("MEDIA:RECORD_BREAKERS:CTN.HTM"),
         "Contents"},
        {"Dictionary", 2, kBrowserDictionary, "A/ABSOLUTE_MAGNITUDE.HTM", PageURL("MEDIA:ASTDICT:START.HTM"),
         "Absolute Magnitude"},
        {"Photo Gallery", 3, kBrowserPhotoGallery, "PLANETS/SATURN.HTM", PageURL("MEDIA:PHOTOGAL:START.htm"),
         "The planets"},
        {"Tours", 1, kBrowserTours, "THE_PLANETS.HTM", PageURL("MEDIA:GUIDED_TOURS:THE_ESSENTIALS.HTM"),
         "Astronomy Tours"},
        // The Internet Browser's button is its Home: it opens on the News instead.
        {"Internet Browser", 0, kBrowserInternet, "", WebSiteURL("/nxhome.htm"), "Nimbolux on the Web"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.book);
        g_FrameServices.showBrowser(c.which, nullptr);
        CTWWebBrowser* b = host->GetBrowser(c.kind);
        ASSERT_NE(b, nullptr);
        if (c.away[0]) {
            ASSERT_TRUE(b->FollowLink(c.away));
        }
        ASSERT_FALSE(Shows(b, "Page not found")) << b->GetPageText();
        ASSERT_NE((LPCSTR)b->GetCurrentURL(), c.content);

        Click(b, ID_WB_CONTENT);
        EXPECT_EQ((LPCSTR)b->GetCurrentURL(), c.content) << "home " << (LPCSTR)b->GetHomePage();
        EXPECT_TRUE(Shows(b, c.text)) << b->GetPageText();
        // And once more from the content page itself.
        Click(b, ID_WB_CONTENT);
        EXPECT_EQ((LPCSTR)b->GetCurrentURL(), c.content);
    }
    EXPECT_TRUE(g_contentBoxes.empty()) << g_contentBoxes.front();
}

// A content page named in any capitals, behind a link in any capitals, gives the button the
// folder as the link spells it; the folder's content list is found whatever its own capitals.
TEST_F(ContentButton, AContentPageInOtherCapitalsKeepsItsFolderAsSpelled)
{
    g_FrameServices.showBrowser(4, nullptr);
    CTWWebBrowser* b = host->GetBrowser(kBrowserRecordBreakers);
    ASSERT_NE(b, nullptr);
    const std::string folder = std::string("file://") + root + "MEDIA/RECORD_BREAKERS/";
    for (const char* name : {"content.htm", "Content.Htm#top", "CONTENT.HTM?x"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(b->Navigate((folder + name).c_str()));
        EXPECT_EQ((LPCSTR)b->GetHomePage(), folder + "ctn.htm");
        Click(b, ID_WB_CONTENT);
        EXPECT_EQ((LPCSTR)b->GetCurrentURL(), PageURL("MEDIA:RECORD_BREAKERS:CTN.HTM"));
    }
}

}  // namespace
