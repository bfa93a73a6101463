// The hypertext windows and the Home window in the running program: the menu commands
// open the books, the Home pages' buttons reach their content, and links start tours,
// load settings and run the chosen topic of a keyword popup.
#include "media/hypertext/browsers.h"
#include "media/hypertext/homeframe.h"
#include "media/hypertext/homepages.h"
#include "media/hypertext/joins.h"
#include "tests/support/hypertext_join_log.h"
#include "media/hypertext/reminder.h"
#include "document/frameservices.h"
#include "tests/app/view_fixture.h"
#include "tests/support/mainframe_probe.h"
#include "document/command.h"
#include "tests/support/service_logs.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>

namespace {

INT_PTR QuietReminder(CReminderDialog&) { return IDOK; }
std::string g_topicCommand;
std::string TopicCommand(UINT) { return g_topicCommand; }

class Hypertext : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        g_HypertextJoins.runReminder = QuietReminder;
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree("nx_hypertext_", d);
        host = CHypertextWindows::Get();
        ASSERT_NE(host, nullptr);
    }
    void Command(UINT id)
    {
        frame->SendMessage(WM_COMMAND, id);
        NXPumpMessages(20);
    }
    bool Shows(int kind, const char* text)
    {
        CTWWebBrowser* b = host->GetBrowser(kind);
        return b && b->GetPageText().find(text) != std::string::npos;
    }
    CHomePage* Page(int index)
    {
        auto* home = dynamic_cast<CHomeFrame*>(frame->HomeFrame());
        const char* titles[] = {"News", "Dossier", "Astronomy Lectures", "Using Nimbolux", "Astronomy Tours"};
        for (int i = 0; home && i < home->GetPageCount(); ++i)
            if (std::string(home->GetTitleAt(i)) == titles[index])
                return dynamic_cast<CHomePage*>(home->GetPageAt(i));
        return nullptr;
    }
    void Press(CHomePage* page, UINT id)
    {
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                          reinterpret_cast<LPARAM>(page->GetDlgItem(int(id))->GetSafeHwnd()));
        NXPumpMessages(20);
    }
    CHypertextWindows* host = nullptr;
};

TEST_F(Hypertext, TheInformationAndHelpMenusOpenTheBooks)
{
    struct Case {
        UINT command;
        int kind;
        const char* text;
    };
    for (const Case& c : {Case{32791, kBrowserDictionary, "Absolute Magnitude"},
                          Case{32792, kBrowserPhotoGallery, "The planets"},
                          Case{32796, kBrowserTours, "Welcome to the Astronomy Tours"},
                          Case{32917, kBrowserRecordBreakers, "The biggest planet"},
                          Case{32944, kBrowserInternet, "Nimbolux News"},
                          Case{32833, kBrowserHelpManual, "Nimbolux 3 Help Manual"}}) {
        Command(c.command);
        EXPECT_TRUE(Shows(c.kind, c.text)) << c.command;
    }
}

TEST_F(Hypertext, TheHomeWindowOpensAtStartAndItsButtonsReachTheirContent)
{
    ASSERT_NE(frame->HomeFrame(), nullptr);
    EXPECT_TRUE(frame->IsHomeShown());
    ASSERT_NE(Page(1), nullptr);
    Press(Page(1), 10001);   // Dossier: the dictionary
    EXPECT_TRUE(Shows(kBrowserDictionary, "Absolute Magnitude"));
    Press(Page(4), 10002);   // Astronomy Tours: The Planets
    EXPECT_TRUE(Shows(kBrowserTours, "Five planets"));
    Press(Page(0), 10003);   // News: objects
    EXPECT_TRUE(Shows(kBrowserInternet, "Objects News"));
    WritePrivateProfileString("Nimbolux 3", "UpdatePage", "http://example.org/update.htm", "TOLVAR.INI");
    Press(Page(0), 10005);
    EXPECT_TRUE(Shows(kBrowserInternet, "http://example.org/update.htm"));
    Press(Page(3), 10001);   // Using Nimbolux: customizing
    EXPECT_TRUE(Shows(kBrowserHelpManual, "Customizing Nimbolux"));
    // The lecture player and the start screen are the players' (tests/players); here
    // recorders take their places.
    g_FrameServiceLog.clear();
    auto* const lecturePlayer = g_FrameServices.createLecturePlayer;
    g_FrameServices.createLecturePlayer = [](FrameLink*, const char* script, const char*, const char*, const char*,
                                  const int*) -> CWnd* {
        g_FrameServiceLog.push_back(std::string("CreateLecturePlayer(") + script + ")");
        return nullptr;
    };
    Press(Page(2), 10003);   // the fourth lecture
    g_FrameServices.createLecturePlayer = lecturePlayer;
    ASSERT_EQ(g_FrameServiceLog.size(), 1u);
    EXPECT_NE(g_FrameServiceLog[0].find("Lect4:Script.txt"), std::string::npos) << g_FrameServiceLog[0];
    g_HypertextJoinLog.clear();
    auto* const startScreen = g_HypertextJoins.runStartScreen;
    g_HypertextJoins.runStartScreen = [](CWnd*) { g_HypertextJoinLog.push_back("RunStartScreen()"); };
    Press(Page(3), 10000);
    g_HypertextJoins.runStartScreen = startScreen;
    EXPECT_EQ(g_HypertextJoinLog, std::vector<std::string>{"RunStartScreen()"});
    Press(Page(3), 10004);   // the Location panel's tour
    EXPECT_STREQ(MainFrameProbe::TestCommandText(frame), "MEDIA:GTOURS:Panels:Locat.gtr; Location panel;0;1;");

    // Closed by its own close box: the frame forgets it and unchecks Window/Home.
    frame->HomeFrame()->SendMessage(WM_CLOSE);
    NXPumpMessages(20);
    EXPECT_EQ(frame->HomeFrame(), nullptr);
    EXPECT_FALSE(frame->IsHomeShown());
    Command(32998);
    EXPECT_NE(frame->HomeFrame(), nullptr);
    EXPECT_TRUE(frame->IsHomeShown());
}

TEST_F(Hypertext, LinksStartToursLoadSettingsAndRunTheChosenTopic)
{
    Command(32796);
    CTWWebBrowser* tours = host->GetBrowser(kBrowserTours);
    ASSERT_NE(tours, nullptr);
    tours->FollowLink("gtour:MEDIA:Tours:Winter.gtr;The winter sky;0;1;");
    NXPumpMessages(20);
    EXPECT_STREQ(MainFrameProbe::TestCommandText(frame), "MEDIA:Tours:Winter.gtr;The winter sky;0;1;");
    MainFrameProbe::TestCommandText(frame) = "";
    if (frame->RecorderWindow() && frame->RecorderWindow()->GetSafeHwnd())
        frame->RecorderWindow()->DestroyWindow();
    NXPumpMessages(20);

    // A load link runs its one statement; one that would run more runs nothing.
    tours->FollowLink("load:MEDIA:Tours:Solar.nx3;%20QUIT");
    EXPECT_EQ(std::string(doc->GetPathName()).find("Solar.nx3"), std::string::npos);
    tours->FollowLink("LOAD:MEDIA:Tours:Solar.nx3");
    EXPECT_NE(std::string(doc->GetPathName()).find("Solar.nx3"), std::string::npos) << doc->GetPathName();

    // The keyword popup's choice runs its topic's statements.
    g_topicCommand = "LOAD SETTINGS MEDIA:Tours:Winter.nx3;";
    auto* saved = g_HypertextJoins.linkPopupCommand;
    g_HypertextJoins.linkPopupCommand = TopicCommand;
    EXPECT_EQ(host->SendMessage(UM_BROWSER_EVENT, BrowserEventMenuCommand, 5), 1);
    g_HypertextJoins.linkPopupCommand = saved;
    EXPECT_NE(std::string(doc->GetPathName()).find("Winter.nx3"), std::string::npos) << doc->GetPathName();
}

// A link is the user's own action: it runs forwards even right after Edit › Undo, which
// leaves the replay direction backwards for the history. Both the load link and the
// keyword popup's topic load their settings, and the direction is the history's again
// afterwards.
TEST_F(Hypertext, LinksRunForwardsAfterAnUndo)
{
    Command(32796);
    CTWWebBrowser* tours = host->GetBrowser(kBrowserTours);
    ASSERT_NE(tours, nullptr);
    const struct {
        const char* name;
        std::function<void()> follow;
        const char* file;
    } links[] = {
        {"load link", [&] { tours->FollowLink("load:MEDIA:Tours:Solar.nx3"); }, "Solar.nx3"},
        {"topic of a keyword popup",
         [&] {
             g_topicCommand = "LOAD SETTINGS MEDIA:Tours:Winter.nx3;";
             auto* saved = g_HypertextJoins.linkPopupCommand;
             g_HypertextJoins.linkPopupCommand = TopicCommand;
             host->SendMessage(UM_BROWSER_EVENT, BrowserEventMenuCommand, 5);
             g_HypertextJoins.linkPopupCommand = saved;
         },
         "Winter.nx3"},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        doc->SetZoomValue(doc->GetZoomValue() * 2);
        doc->Refresh(nullptr, 0, nullptr);
        Command(57643);
        ASSERT_EQ(GetReplayDirection(), -1);
        link.follow();
        NXPumpMessages(20);
        EXPECT_NE(std::string(doc->GetPathName()).find(link.file), std::string::npos) << doc->GetPathName();
        EXPECT_EQ(GetReplayDirection(), -1);
    }
}

// A tour started from a page of the Astronomy Tours hides every open book, so that none
// stands over the tour; its end shows them again.
TEST_F(Hypertext, ATourHidesTheOpenBooksUntilItEnds)
{
    Command(32791);
    Command(32796);
    CTWWebBrowser* tours = host->GetBrowser(kBrowserTours);
    CTWWebBrowser* dictionary = host->GetBrowser(kBrowserDictionary);
    ASSERT_TRUE(tours && dictionary);
    auto shown = [](CTWWebBrowser* b) { return b->GetWBWindow() && b->GetWBWindow()->IsWindowVisible(); };
    ASSERT_TRUE(shown(tours) && shown(dictionary));
    ASSERT_EQ(host->GetBrowser(kBrowserHelpManual), nullptr);

    tours->FollowLink("gtour:MEDIA:Tours:Winter.gtr;The winter sky;0;1;");
    NXPumpMessages(20);
    ASSERT_NE(frame->RecorderWindow(), nullptr);
    ASSERT_TRUE(frame->IsTourMode());
    EXPECT_FALSE(shown(tours));
    EXPECT_FALSE(shown(dictionary));
    EXPECT_TRUE(frame->RecorderWindow()->IsWindowVisible());

    frame->RecorderWindow()->DestroyWindow();
    NXPumpMessages(20);
    EXPECT_FALSE(frame->IsTourMode());
    EXPECT_TRUE(shown(tours));
    EXPECT_TRUE(shown(dictionary));
    EXPECT_EQ(host->GetBrowser(kBrowserHelpManual), nullptr) << "the end of a tour opens no book";
}

}  // namespace
