// The shows of the start-up in the running program (offscreen): the logo at every start,
// then the start screen when the preferences ask for it, each modal over a window of its
// own off the screen, before the main window shows. Skipped without the built media.
#include "document/preferences.h"
#include "media/players/presentation.h"
#include "tests/support/quick_shows.h"
#include "view_fixture.h"
#include <QTimer>
#include <gtest/gtest.h>
#include <chrono>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One show as it began.
struct ShowSeen {
    bool startScreen = false;
    bool frameVisible = false;   // the main window was already shown
    CRect ownerRect;
    std::string ownerTitle;
};
std::vector<ShowSeen> g_shows;

ShowSeen Describe(CDialog* show)
{
    ShowSeen s;
    s.startScreen = dynamic_cast<CStartScreenDialog*>(show) != nullptr;
    if (CWnd* main = AfxGetMainWnd())
        s.frameVisible = main->GetSafeHwnd() && main->IsWindowVisible();
    if (CWnd* owner = show->m_pParentWnd; owner && owner->GetSafeHwnd()) {
        owner->GetWindowRect(&s.ownerRect);
        CString title;
        owner->GetWindowText(title);
        s.ownerTitle = (LPCSTR)title;
    }
    return s;
}

BOOL RecordAndEnd(CDialog* show)
{
    g_shows.push_back(Describe(show));
    return TRUE;
}

// The logo left to play: whether its sound was heard playing while it was up.
HWND g_logo = nullptr;
bool g_heardPlaying = false;
void Sample()
{
    if (!g_logo || !::IsWindow(g_logo))
        return;
    if (auto* logo = dynamic_cast<CPresentationDialog*>(CWnd::FromHandle(g_logo)))
        g_heardPlaying |= logo->IsPlaying() && !logo->IsFinished();
    QTimer::singleShot(20, Sample);
}
BOOL RecordAndPlay(CDialog* show)
{
    g_shows.push_back(Describe(show));
    g_logo = show->GetSafeHwnd();
    QTimer::singleShot(20, Sample);
    return FALSE;
}

class StartUpShows : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        if (!fs::exists(fs::path(NX_BUILD_DIR) / "MEDIA" / "Start" / "Logo.txt"))
            GTEST_SKIP() << "the media have not been built";
        savedIntroduction = g_Preferences.m_introduction;
        g_shows.clear();
        g_logo = nullptr;
        g_heardPlaying = false;
    }
    void TearDown() override
    {
        g_Preferences.m_introduction = savedIntroduction;
        DataTreeFixture::TearDown();
    }
    void Start(const char* prefix)
    {
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree(prefix, d);
    }
    void StartWithIntroduction(int16_t introduction);
    int16_t savedIntroduction = 0;
};

TEST_F(StartUpShows, TheLogoPlaysToItsEndAndThenTheMainWindowShows)
{
    g_Preferences.m_introduction = 0;
    QuickShows::Off play(RecordAndPlay);
    const auto begun = std::chrono::steady_clock::now();
    Start("nx_logo_");
    const auto took = std::chrono::steady_clock::now() - begun;
    ASSERT_EQ(g_shows.size(), 1u) << "the logo alone";
    EXPECT_FALSE(g_shows[0].startScreen);
    EXPECT_FALSE(g_shows[0].frameVisible) << "the main window showed before the logo";
    // It played, heard, until it closed by itself (nothing here clicks or presses a key).
    EXPECT_TRUE(g_heardPlaying);
    EXPECT_GT(took, std::chrono::milliseconds(500));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());
}

// The shows a start with the preference's Introduction flag begins, each ended at once.
void StartUpShows::StartWithIntroduction(int16_t introduction)
{
    g_Preferences.m_introduction = introduction;
    QuickShows::Off record(RecordAndEnd);
    Start(introduction ? "nx_intro_on_" : "nx_intro_off_");
    ASSERT_EQ(g_shows.size(), introduction ? 2u : 1u);
    EXPECT_FALSE(g_shows[0].startScreen);
    if (introduction) {
        EXPECT_TRUE(g_shows[1].startScreen);
    }
    for (const ShowSeen& s : g_shows) {
        // Over a window of their own, off the screen, before the main window shows.
        EXPECT_EQ(s.ownerRect.left, -100);
        EXPECT_EQ(s.ownerRect.top, -100);
        EXPECT_EQ(s.ownerTitle, "Nimbolux 3");
        EXPECT_FALSE(s.frameVisible);
    }
    EXPECT_TRUE(frame->IsWindowVisible());
}

TEST_F(StartUpShows, TheStartScreenFollowsTheLogoWhenTheIntroductionIsOn)
{
    StartWithIntroduction(1);
}

TEST_F(StartUpShows, WithoutTheIntroductionOnlyTheLogoPlays)
{
    StartWithIntroduction(0);
}

}  // namespace
