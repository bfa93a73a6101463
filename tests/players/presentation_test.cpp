// The presentation players: entries chosen by option buttons and continued by their next
// entry, hovering while paused, the progress button and bar, the item kinds of the main
// script (pictures for a time, sounds, pictures with sounds, movies), how each use
// closes, the start screen's check box, and a lecture opened from the frame's menu
// entry point.
#include "document/frameservices.h"
#include "document/preferences.h"
#include "mediaobjects/cachedbitmap.h"
#include "mediaobjects/movieitem.h"
#include "mediaobjects/texttable.h"
#include "media/players/presentation.h"
#include "mediaobjects/wavesound.h"
#include "tests/players/players_fixture.h"

using namespace playertest;

namespace {

using Show = Recorded<CPresentationDialog>;

class Presentations : public ShowsTest {
protected:
    void SetUp() override
    {
        ShowsTest::SetUp();
        WritePicture("MEDIA/Lect/a.pic", 40, 30, 200, 0, 0);
        WritePicture("MEDIA/Lect/b.pic", 40, 30, 0, 200, 0);
        // Two option cells stacked (normal, current) for each of two options, 100 x 20.
        WritePicture("MEDIA/Lect/buttons.pic", 100, 83, 90, 90, 90);
        // The progress picture: a 16 x 16 button strip of two cells, then the bar's rows.
        WritePicture("MEDIA/Lect/progress.pic", 16 + 1 + 200, 33, 50, 50, 50);
        WriteText("MEDIA/Lect/buttons.txt",
                  "# the options and their cells\n"
                  "OPTIONS_MEDIA\tMedia:Lect:buttons.pic\n"
                  "OPTION\t1\t10\t10\t100\t20\t0\t0\n"
                  "option\t2\t10\t40\t100\t20\t0\t42\n");
    }
    // A show of the script with the option buttons and the progress controls.
    template <class Kind = Show>
    Kind* Open(const std::string& script, bool buttons = true, bool autoPlay = false, int flags = kShowEscapeCloses)
    {
        WriteText("MEDIA/Lect/script.txt", script);
        auto* show = new Kind("Media:Lect:script.txt");
        show->SetWindowRect(0, 0, 558, 416);
        show->SetPlayViewRect(158, 0, 400, 400);
        if (buttons)
            show->SetButtonScript("Media:Lect:buttons.txt", TRUE);
        show->SetProgressPicture("Media:Lect:progress.pic", 158, 400, 200, 16);
        if (autoPlay)
            show->SetAutoPlay();
        show->SetFlags(flags);
        EXPECT_TRUE(show->Create(IDD_PRESENTATION, nullptr));
        m_show = show;
        m_shows.push_back(show);
        return show;
    }
    void Poll() { m_show->GetPlayView()->SendMessage(WM_TIMER, CTWView::kPollTimer); }
    void Press(CWnd* view) { view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3)); }
    void Hover(CWnd* view) { view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3)); }
    int Cell(int option) const { return m_show->GetOption(option)->GetCell(); }
    std::string ItemPath() const
    {
        return m_show->GetCurrentItem() ? std::filesystem::path(m_show->GetCurrentItem()->GetPath()).filename().string()
                                        : std::string();
    }

    CPresentationDialog* m_show = nullptr;   // the last one opened
};

const char* const kTwoEntries = "ENTRY\t1\t0\nPICT\tMedia:Lect:a.pic\t2000\nENTRY\t2\t0\nPICT\tMedia:Lect:b.pic\t2000\n";

}  // namespace

TEST_F(Presentations, AnOptionPlaysItsEntryAndTheShowStopsAtTheEntrysEnd)
{
    Show* show = Open(kTwoEntries);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_EQ(show->GetOptionCount(), 2);
    EXPECT_EQ(show->GetRowCount(), 4);
    EXPECT_EQ(show->GetCurrentEntry(), 1);   // entry 1's first item shown, not playing
    EXPECT_EQ(ItemPath(), "a.pic");
    EXPECT_FALSE(show->IsPlaying());
    EXPECT_EQ(Cell(1), 1);
    EXPECT_EQ(Cell(2), 0);
    EXPECT_TRUE(::IsWindowVisible(show->GetOption(2)->m_hWnd));

    Press(show->GetOption(2));
    EXPECT_EQ(ItemPath(), "b.pic");
    EXPECT_TRUE(show->IsPlaying());
    EXPECT_EQ(show->GetProgressButton()->GetCell(), 1);
    EXPECT_EQ(Cell(1), 0);
    EXPECT_EQ(Cell(2), 1);
    Advance(1900);
    Poll();
    EXPECT_TRUE(show->IsPlaying());
    Advance(200);
    Poll();   // the picture's 2000 ms are over; the entry ends with no next entry
    EXPECT_FALSE(show->IsPlaying());
    EXPECT_TRUE(show->IsFinished());
    EXPECT_EQ(show->GetProgressButton()->GetCell(), 0);
    show->PlayItem();   // a finished show plays nothing more
    EXPECT_FALSE(show->IsPlaying());
}

TEST_F(Presentations, AnEntryGoesOnWithItsNextEntry)
{
    Show* show = Open("ENTRY\t1\t2\nPICT\tMedia:Lect:a.pic\t1000\nENTRY\t2\t0\nPICT\tMedia:Lect:b.pic\t1000\n", true,
                      true);
    EXPECT_TRUE(show->IsPlaying());
    EXPECT_EQ(show->GetNextEntry(), 2);
    Advance(1100);
    Poll();   // the ENTRY row that follows ends entry 1, which goes on with entry 2
    EXPECT_EQ(show->GetCurrentEntry(), 2);
    EXPECT_EQ(ItemPath(), "b.pic");
    EXPECT_TRUE(show->IsPlaying());
    EXPECT_EQ(Cell(2), 1);
    Advance(1100);
    Poll();   // the last row: entry 2 has no next entry
    EXPECT_TRUE(show->IsFinished());
}

TEST_F(Presentations, HoveringOverAnOptionWhilePausedShowsItsEntryWithoutPlaying)
{
    Show* show = Open(kTwoEntries, true, true);
    Press(show->GetProgressButton());   // pause
    EXPECT_FALSE(show->IsPlaying());
    EXPECT_TRUE(show->IsPaused());
    Advance(5000);
    Poll();   // while paused the end of the item is not acted on
    EXPECT_EQ(show->GetCurrentEntry(), 1);
    Hover(show->GetOption(2));
    EXPECT_EQ(show->GetCurrentEntry(), 2);
    EXPECT_EQ(ItemPath(), "b.pic");
    EXPECT_FALSE(show->IsPlaying());
    Press(show->GetProgressButton());   // play
    EXPECT_TRUE(show->IsPlaying());
    EXPECT_FALSE(show->IsPaused());
}

TEST_F(Presentations, TheProgressBarSeeksToAnItemRowAndItsEntry)
{
    for (int i = 1; i <= 6; ++i)
        WritePicture("MEDIA/Lect/p" + std::to_string(i) + ".pic", 8, 8, uint8_t(i * 30), 0, 0);
    std::string script = "ENTRY\t1\t0\n";
    for (int i = 1; i <= 6; ++i) {
        if (i == 4)
            script += "ENTRY\t2\t0\n";
        script += "PICT\tMedia:Lect:p" + std::to_string(i) + ".pic\t1000\n";
    }
    Show* show = Open(script, true, true);
    CTWSliderView* bar = show->GetProgressBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetValue(), 0);
    // The middle of the bar: the fourth item row, the first of entry 2.
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 4));
    EXPECT_EQ(show->GetCurrentRow(), 5);
    EXPECT_EQ(ItemPath(), "p4.pic");
    EXPECT_EQ(show->GetCurrentEntry(), 2);
    EXPECT_EQ(Cell(2), 1);
    EXPECT_EQ(Cell(1), 0);
    EXPECT_TRUE(show->IsPlaying());   // it was playing, so it plays on
    EXPECT_EQ(bar->GetValue(), 3 * 1000 / 6);
    // Back to the start of the bar: row 1 of entry 1.
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 4));
    EXPECT_EQ(show->GetCurrentRow(), 1);
    EXPECT_EQ(show->GetCurrentEntry(), 1);
}

TEST_F(Presentations, ItemKindsAndTheRowsThatEndAShow)
{
    WriteSound("MEDIA/Lect/talk.wav", 1500);
    WriteMovie("MEDIA/Lect/clip.mov", 32, 32, 4);
    // Without a button script the show runs from row 0 to the first row that is no item;
    // keywords are capitals, so a "pict" row ends it.
    Show* show = Open("PSND\tMedia:Lect:a.pic\tMedia:Lect:talk.wav\n"
                      "WAVE\tMedia:Lect:talk.wav\n"
                      "MOOV\tMedia:Lect:clip.mov\n"
                      "MSND\tMedia:Lect:clip.mov\tMedia:Lect:talk.wav\n"
                      "pict\tMedia:Lect:b.pic\t1000\n",
                      false, true, kShowEscapeCloses | kShowCloseAtEnd);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    // A picture with a sound lasts as long as the sound.
    ASSERT_NE(show->GetCurrentSound(), nullptr);
    EXPECT_EQ(show->GetCurrentSound()->GetLength(), 1500);
    EXPECT_EQ(g_CurrentWave, show->GetCurrentSound());
    Advance(1400);
    Poll();
    EXPECT_EQ(show->GetCurrentRow(), 0);
    Advance(200);
    Poll();
    EXPECT_EQ(show->GetCurrentRow(), 1);   // a sound alone
    EXPECT_EQ(show->GetCurrentItem(), nullptr);
    EXPECT_NE(show->GetCurrentSound(), nullptr);
    Advance(1600);
    Poll();
    EXPECT_EQ(show->GetCurrentRow(), 2);   // a movie
    EXPECT_NE(dynamic_cast<QTMovie*>(show->GetCurrentItem()), nullptr);
    EXPECT_EQ(show->GetPlayView()->GetLength(), 1000);
    Advance(1100);
    Poll();
    EXPECT_EQ(show->GetCurrentRow(), 3);   // a movie with a sound: the longer of the two
    EXPECT_EQ(show->GetPlayView()->GetLength(), 1500);
    Advance(1600);
    Poll();
    // The "pict" row ends the show; flag 1 closes only a show whose last row played.
    EXPECT_TRUE(show->IsFinished());
    EXPECT_EQ(show->closed, 0);
    EXPECT_EQ(show->GetCurrentItem(), nullptr);
    EXPECT_EQ(g_CurrentWave, nullptr);
    Show* logo = Open("PICT\tMedia:Lect:a.pic\t500\n", false, true, kShowEscapeCloses | kShowCloseAtEnd);
    Advance(600);
    Poll();
    EXPECT_EQ(logo->closed, IDCANCEL);
    EXPECT_EQ(logo->GetCurrentItem(), nullptr);
}

TEST_F(Presentations, EachFlagClosesTheShowItsOwnWay)
{
    // The logo's flags (7): a click on the play area or on the dialog and Escape close it.
    Show* logo = Open("PICT\tMedia:Lect:a.pic\t3000\n", false, true, 7);
    Press(logo->GetPlayView());
    EXPECT_EQ(logo->closed, IDCANCEL);
    logo->closed = 0;
    logo->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(logo->closed, IDCANCEL);
    logo->closed = 0;
    logo->OnOK();   // Enter needs flag 8
    EXPECT_EQ(logo->closed, 0);
    logo->OnCancel();
    EXPECT_EQ(logo->closed, IDCANCEL);

    // Flag 4 alone: clicks do nothing, Escape closes.
    Show* lecture = Open(kTwoEntries, true, true, kShowEscapeCloses);
    Press(lecture->GetPlayView());
    lecture->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(lecture->closed, 0);
    Show* enter = Open(kTwoEntries, true, true, kShowEnterCloses);
    enter->OnCancel();
    EXPECT_EQ(enter->closed, 0);
    enter->OnOK();
    EXPECT_EQ(enter->closed, IDOK);
}

TEST_F(Presentations, TheStartScreenSavesItsCheckBoxWhenLeftAndStaysOpenOnEnter)
{
    using Start = Recorded<CStartScreenDialog>;
    g_Preferences.m_introduction = 1;
    Start* start = Open<Start>(kTwoEntries, true, true, kShowEscapeCloses);
    CButton* check = static_cast<CButton*>(start->GetDlgItem(IDC_INTRO_CHECK));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->GetCheck(), BST_CHECKED);
    CString text;
    start->GetDlgItem(IDCANCEL)->GetWindowText(text);
    EXPECT_EQ(std::string(text), "Main program");

    check->SetCheck(BST_UNCHECKED);
    start->OnOK();   // saved, and the start screen stays
    EXPECT_EQ(start->closed, 0);
    EXPECT_EQ(g_Preferences.m_introduction, 0);
    char saved[8] = "";
    ::GetPrivateProfileString("Nimbolux 3", "Introduction", "", saved, sizeof saved, "TOLVAR.INI");
    EXPECT_STREQ(saved, "0");

    check->SetCheck(BST_CHECKED);
    start->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);   // "Main program"
    EXPECT_EQ(start->closed, IDCANCEL);
    EXPECT_EQ(g_Preferences.m_introduction, 1);
    ::GetPrivateProfileString("Nimbolux 3", "Introduction", "", saved, sizeof saved, "TOLVAR.INI");
    EXPECT_STREQ(saved, "1");
}

TEST_F(Presentations, ALectureOpensFromTheFramesEntryPointAndEscapeEndsIt)
{
    WritePicture("MEDIA/Lectures/Lect3/a.pic", 40, 30, 200, 0, 0);
    WriteText("MEDIA/Lectures/Lect3/Script.txt", "ENTRY\t1\t0\nPICT\tMedia:Lectures:Lect3:a.pic\t2000\n");
    WriteText("MEDIA/Lectures/Lect_3.txt", "OPTIONS_MEDIA\tMedia:Lect:buttons.pic\nOPTION\t1\t4\t4\t100\t20\t0\t0\n");
    std::filesystem::copy_file(File("MEDIA/Lect/progress.pic"), File("MEDIA/Lectures/Fwm_cntr.pic"));
    const int rect[4] = {30, 40, 558, 416};
    CWnd* w = CreateLecturePlayer(nullptr, "Media:Lectures:Lect3:Script.txt", "Media:Lectures:Lect_3.txt",
                                  "Media:Lectures:Fwm_cntr.pic", "Astronomy Lectures: The Rocky Planets", rect);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    auto* lecture = dynamic_cast<CPresentationDialog*>(w);
    ASSERT_NE(lecture, nullptr);
    CString title;
    w->GetWindowText(title);
    EXPECT_EQ(std::string(title), "Astronomy Lectures: The Rocky Planets");
    CRect client;
    w->GetClientRect(&client);
    EXPECT_EQ(client.Width(), 558);
    EXPECT_EQ(client.Height(), 416);
    EXPECT_TRUE(lecture->IsPlaying());   // lectures play at once
    const HWND h = w->m_hWnd;
    w->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_FALSE(::IsWindow(h));   // gone, and the lecture deleted itself
    EXPECT_EQ(g_CurrentWave, nullptr);
}

TEST_F(Presentations, MissingScriptsAndPicturesAreReported)
{
    Show* show = Open("PICT\tMedia:Lect:nothing.pic\t1000\nENTRY\t9\t0\n", true, false);
    EXPECT_TRUE(HasBox("Error loading PICT item") || HasBox("The entry does not exist"));
    Boxes().clear();
    show->GoToEntry(9);
    EXPECT_TRUE(Boxes().empty());
    show->GoToEntry(5);
    EXPECT_TRUE(HasBox("The entry does not exist"));
    Boxes().clear();
    auto* empty = new Show("Media:Lect:none.txt");
    ASSERT_TRUE(empty->Create(IDD_PRESENTATION, nullptr));
    EXPECT_TRUE(HasBox("Error loading main script file"));
    empty->DestroyWindow();
    delete empty;
}

void NXSetEventModifiers(int qtModifiers);   // the platform's modifier keys, for tests
bool NXPreTranslate(MSG& m);                // the message loop's offer before dispatching

namespace {
std::vector<std::string> g_browsers;
void RecordBrowser(int which, const char* url) { g_browsers.push_back(std::to_string(which) + " " + url); }
}  // namespace

TEST_F(Presentations, CtrlAndAClickOnAStartScreenOptionOpensItsHelpPage)
{
    using Start = Recorded<CStartScreenDialog>;
    WriteText("MEDIA/Tooltips.txt", "  10005\tWelcome\t0\tstart.htm  \n10006\t\tThe night sky\t0\tnight.htm\n");
    WriteText("MEDIA/HELP_MANUAL/start.htm", "<html></html>");
    WriteText("MEDIA/HELP_MANUAL/night.htm", "<html></html>");
    Start* start = Open<Start>(kTwoEntries, true, false, kShowEscapeCloses);
    void (*old)(int, const char*) = g_FrameServices.showBrowser;
    g_FrameServices.showBrowser = RecordBrowser;
    g_browsers.clear();
    NXSetEventModifiers(0x04000000);   // Ctrl held
    Press(start->GetOption(1));
    Press(start->GetOption(2));   // empty fields do not count: its fourth token is the page
    NXSetEventModifiers(0);
    // Ctrl let go before the press is handled: the press, as the message loop hands it over
    // (offered to the dialog first), still says Ctrl was held.
    MSG press{start->GetOption(1)->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(3, 3), 0, {0, 0}};
    if (!NXPreTranslate(press))
        ::DispatchMessage(&press);
    Press(start->GetOption(2));   // without Ctrl: the entry plays
    g_FrameServices.showBrowser = old;
    ASSERT_EQ(g_browsers.size(), 3u);
    EXPECT_EQ(g_browsers[0], "5 file://" + File("MEDIA/HELP_MANUAL/start.htm").string());
    EXPECT_EQ(g_browsers[1], "5 file://" + File("MEDIA/HELP_MANUAL/night.htm").string());
    EXPECT_EQ(g_browsers[2], "5 file://" + File("MEDIA/HELP_MANUAL/start.htm").string());
    EXPECT_EQ(start->GetCurrentEntry(), 2);
    EXPECT_TRUE(start->IsPlaying());
}

TEST_F(Presentations, OptionsTakeTheirTipsFromTheApplicationsTooltipTable)
{
    TextTable table;
    ASSERT_EQ(table.Parse("10005\tThe first topic\t0\ta.htm\n10006\tThe second topic\t0\tb.htm\n"), kMediaOk);
    TextTable* saved = g_pToolTipTable;
    g_pToolTipTable = &table;
    Show* show = Open(kTwoEntries);
    auto ask = [&](HWND tool) {
        TOOLTIPTEXT ttt{};
        ttt.hdr.hwndFrom = nullptr;
        ttt.hdr.idFrom = UINT_PTR(tool);
        ttt.hdr.code = TTN_NEEDTEXT;
        ttt.lpszText = LPSTR_TEXTCALLBACK;
        show->SendMessage(WM_NOTIFY, 0, LPARAM(&ttt));
        return std::string(ttt.lpszText == ttt.szText ? ttt.szText : "?");
    };
    EXPECT_EQ(ask(show->GetOption(2)->m_hWnd), "The second topic");
    EXPECT_EQ(ask(show->GetOption(1)->m_hWnd), "The first topic");
    EXPECT_EQ(ask(show->GetPlayView()->m_hWnd), "");   // no row for the play area
    g_pToolTipTable = saved;
}
