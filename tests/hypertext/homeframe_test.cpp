// The Home window's card stack: which page is in front, how clicks and arrows rotate
// the tabs, how the window grows at its bottom edge, and the scrolling lecture list.
#include "document/mediapaths.h"
#include "media/hypertext/homeframe.h"
#include "media/hypertext/homepages.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const char* const kTitles[] = {"News", "Dossier", "Astronomy Lectures", "Using Nimbolux", "Astronomy Tours"};

class HomeFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string folder = std::string(NX_BUILD_DIR) + "/";
        SetProgramFolder(folder.c_str(), folder.size());
        SetCDFolder(folder.c_str(), folder.size());
    }
    void TearDown() override
    {
        if (home && home->GetSafeHwnd())
            home->DestroyWindow();
        NXPumpMessages(0);
    }
    // A Home window of `count` plain pages (the first `count` titles), `selected` in front.
    void Make(int count, int selected, int top = 100, int bottom = 101)
    {
        if (home && home->GetSafeHwnd())
            home->DestroyWindow();
        pages.clear();
        HomeSelectedPage() = selected;
        home = new CHomeFrame(22, 6, 5, 5);
        for (int i = 0; i < count; ++i) {
            pages.push_back(new CWnd);
            home->AddPage(pages.back(), kTitles[i]);
        }
        ASSERT_TRUE(home->CreateHome("Home", WS_POPUP | WS_CAPTION | WS_SYSMENU, CRect(200, top, 201, bottom), nullptr));
    }
    int Front() const
    {
        for (size_t i = 0; i < pages.size(); ++i)
            if (home->GetPageAt(home->GetFrontIndex()) == pages[i])
                return int(i);
        return -1;
    }
    std::vector<std::string> Tabs() const
    {
        std::vector<std::string> t;
        for (int i = 0; i < home->GetPageCount(); ++i)
            t.push_back(home->GetTitleAt(i));
        return t;
    }
    void ClickTab(int position) { home->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 22 * position + 14)); }
    CRect Window() const
    {
        CRect r;
        home->GetWindowRect(&r);
        return r;
    }

    CHomeFrame* home = nullptr;
    std::vector<CWnd*> pages;
};

TEST_F(HomeFrame, TheRememberedPageIsInFrontWithItsTabLowest)
{
    Make(5, 4);
    EXPECT_EQ(Front(), 4);
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"News", "Dossier", "Astronomy Lectures", "Using Nimbolux",
                                                "Astronomy Tours"}));
    EXPECT_TRUE(pages[4]->IsWindowVisible());
    EXPECT_FALSE(pages[0]->IsWindowVisible());
    EXPECT_EQ(HomeSelectedPage(), 4);
    // Its client area holds the five tabs and a page of 164 x 294 with the margins.
    CRect client;
    home->GetClientRect(&client);
    EXPECT_EQ(client.Width(), 6 + 164 + 5);
    EXPECT_EQ(client.Height(), 22 * 5 + 3 + 294 + 5);

    Make(5, 1);
    EXPECT_EQ(Front(), 1);
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"Astronomy Lectures", "Using Nimbolux", "Astronomy Tours", "News",
                                                "Dossier"}));
}

TEST_F(HomeFrame, TabsRotateAndTheRememberedPageFollowsThePage)
{
    Make(5, 4);
    ClickTab(0);   // News, the top tab
    EXPECT_EQ(Front(), 0);
    EXPECT_EQ(HomeSelectedPage(), 0);
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"Dossier", "Astronomy Lectures", "Using Nimbolux",
                                                "Astronomy Tours", "News"}));
    EXPECT_TRUE(pages[0]->IsWindowVisible());
    EXPECT_FALSE(pages[4]->IsWindowVisible());
    home->SendMessage(WM_KEYDOWN, VK_UP);   // the tab above the front one
    EXPECT_EQ(Front(), 4);
    EXPECT_EQ(HomeSelectedPage(), 4);
    home->SendMessage(WM_KEYDOWN, VK_DOWN);   // the top tab
    EXPECT_EQ(Front(), 0);
    ClickTab(4);   // the front tab itself: nothing turns
    EXPECT_EQ(Front(), 0);
    EXPECT_EQ(home->SendMessage(WM_GETDLGCODE), LRESULT(DLGC_WANTARROWS));
}

TEST_F(HomeFrame, UpDoesNothingWithASinglePage)
{
    Make(1, 0);
    home->SendMessage(WM_KEYDOWN, VK_UP);
    EXPECT_EQ(Front(), 0);
    EXPECT_EQ(HomeSelectedPage(), 0);
    EXPECT_TRUE(pages[0]->IsWindowVisible());
}

TEST_F(HomeFrame, TheWindowGrowsDownwardButNeverBelowItsNaturalHeight)
{
    Make(5, 4, 100, 150);   // a remembered bottom above the natural one is ignored
    const int natural = Window().Height();
    EXPECT_EQ(natural, home->GetMinHeight());

    Make(5, 4, 100, 100 + natural + 60);
    EXPECT_EQ(Window().Height(), natural + 60);
    CRect page, client;
    pages[4]->GetWindowRect(&page);
    home->ScreenToClient(&page);
    home->GetClientRect(&client);
    EXPECT_EQ(page.bottom, client.bottom - 5);

    // Dragging the bottom margin up stops at the natural height.
    home->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, client.bottom - 2));
    home->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 40));
    home->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 40));
    EXPECT_EQ(Window().Height(), natural);
    EXPECT_EQ(Window().Width(), page.Width() + 11 + (Window().Width() - client.Width()));
}

TEST_F(HomeFrame, TheLectureListScrollsByPixelsAndPagesUntilItAllFits)
{
    HomeSelectedPage() = 0;
    home = new CHomeFrame(22, 6, 5, 5);
    auto* story = new CHomeStoryPage;
    pages.push_back(story);
    home->AddPage(story, kTitles[2]);
    ASSERT_TRUE(home->CreateHome("Home", WS_POPUP | WS_CAPTION | WS_SYSMENU, CRect(200, 100, 201, 101), nullptr));
    ASSERT_EQ(story->GetButtonCount(), 10);
    CScrollBar* bar = story->GetScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsWindowVisible());
    auto buttonTop = [&](int a) {
        CRect r;
        story->GetButton(a)->GetWindowRect(&r);
        story->ScreenToClient(&r);
        return int(r.top);
    };
    struct Step {
        UINT code;
        int position;
    };
    // 326 pixels of buttons in a page of 294: the list moves by at most 32.
    for (const Step& s : {Step{SB_PAGEDOWN, 31}, Step{SB_LINEDOWN, 31}, Step{SB_LINEUP, 30}, Step{SB_PAGEUP, 0},
                          Step{SB_LINEUP, 0}, Step{SB_LINEDOWN, 1}, Step{SB_BOTTOM, 31}, Step{SB_TOP, 0}}) {
        story->SendMessage(WM_VSCROLL, MAKEWPARAM(s.code, 0), reinterpret_cast<LPARAM>(bar->GetSafeHwnd()));
        EXPECT_EQ(story->GetScrollPosition(), s.position) << s.code;
        EXPECT_EQ(buttonTop(9), 32 * 9 + 7 - s.position) << s.code;
    }
    story->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), reinterpret_cast<LPARAM>(bar->GetSafeHwnd()));
    // Stretched to show every button, the bar goes and the list is back at the top.
    const CRect w = Window();
    home->ResizeBottomTo(w.bottom + 40);
    EXPECT_FALSE(bar->IsWindowVisible());
    EXPECT_EQ(story->GetScrollPosition(), 0);
    EXPECT_EQ(buttonTop(0), 7);
}

}  // namespace
