// Shows whose main script gives nothing to play: a script that cannot be read (missing,
// empty, a folder, a pipe, only its first bytes read of a large file) ends the logo, the
// start screen and a lecture at once, after its message, rather than leaving a window that
// waits for a click; a logo whose script does not begin with an item ends too. The window
// manager's close ends each show as Escape does, and a modal show whose window goes with
// its owner ends its modal run. A button script whose buttons and pictures would take more
// pixels than any show needs is not used.
#include "document/frameservices.h"
#include "document/preferences.h"
#include "media/players/presentation.h"
#include "mediaobjects/texttable.h"
#include "tests/players/players_fixture.h"
#include "tests/support/quick_shows.h"

#include <QTimer>

#include <sys/stat.h>

#include <functional>

using namespace playertest;
namespace fs = std::filesystem;

namespace {


const char* const kScriptBox = "Error loading main script file";

// Bytes that look like nothing in particular (a fixed sequence, so a failure repeats).
std::string NoiseBytes(size_t n)
{
    std::string out(n, 0);
    uint32_t x = 2463534242u;
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x >> 24);
    }
    return out;
}

class ShowScripts : public ShowsTest {
protected:
    void SetUp() override
    {
        ShowsTest::SetUp();
        WritePicture("MEDIA/Lect/a.pic", 40, 30, 200, 0, 0);
        WritePicture("MEDIA/Lect/buttons.pic", 100, 83, 90, 90, 90);
        WritePicture("MEDIA/Lect/progress.pic", 16 + 1 + 200, 33, 50, 50, 50);
        WriteText("MEDIA/Lect/buttons.txt", "OPTIONS_MEDIA\tMedia:Lect:buttons.pic\n"
                                            "OPTION\t1\t10\t10\t100\t20\t0\t0\n");
    }
    // Puts the main script in place: `make` writes it (or something else) at the path.
    void Place(const std::function<void(const fs::path&)>& make)
    {
        fs::create_directories(File("MEDIA/Lect"));
        make(File("MEDIA/Lect/script.txt"));
    }
    // A show configured as the logo is (flags 7, auto play, the play area only).
    template <class Kind>
    Kind* OpenLogo(const char* script = "Media:Lect:script.txt")
    {
        auto* show = new Kind(script);
        m_shows.push_back(show);
        show->SetWindowRect(0, 0, 640, 480);
        show->SetPlayViewRect(0, 0, 640, 480);
        show->SetAutoPlay();
        show->SetFlags(kShowCloseAtEnd | kShowClickCloses | kShowEscapeCloses);
        show->Create(IDD_PRESENTATION, nullptr);
        return show;
    }
    // A show configured as the start screen is (option buttons, progress, flags 4).
    template <class Kind>
    Kind* OpenStartScreen()
    {
        auto* show = new Kind("Media:Lect:script.txt");
        m_shows.push_back(show);
        show->SetWindowRect(0, 0, 640, 480);
        show->SetPlayViewRect(2, 75, 480, 360);
        show->SetButtonScript("Media:Lect:buttons.txt", TRUE);
        show->SetProgressPicture("Media:Lect:progress.pic", 2, 435, 200, 16);
        show->SetAutoPlay();
        show->SetFlags(kShowEscapeCloses);
        show->Create(IDD_PRESENTATION, nullptr);
        return show;
    }
    CWnd* OpenLecture(const char* title)
    {
        const int rect[4] = {10, 10, 558, 416};
        return CreateLecturePlayer(nullptr, "Media:Lect:script.txt", "Media:Lect:buttons.txt",
                                   "Media:Lect:progress.pic", title, rect);
    }
};

struct Unplayable {
    const char* what;
    std::function<void(const fs::path&)> make;
    bool box;   // "Error loading main script file" is shown first
};

// Main scripts that give a show nothing to play.
const std::vector<Unplayable>& UnplayableScripts()
{
    static const std::vector<Unplayable> rows = {
        {"missing", [](const fs::path&) {}, true},
        {"empty", [](const fs::path& p) { std::ofstream(p, std::ios::binary); }, true},
        {"blank and comment lines only",
         [](const fs::path& p) { std::ofstream(p, std::ios::binary) << "  \n# PICT\tMedia:Lect:a.pic\t500\n\r\n"; },
         true},
        {"a folder", [](const fs::path& p) { fs::create_directories(p); }, true},
        {"a pipe (nothing ever written to it)", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         true},
        // Only the first 65533 bytes of a script are read: items after them are not seen.
        {"items only after the bytes read",
         [](const fs::path& p) {
             std::ofstream(p, std::ios::binary)
                 << std::string(TextTable::kMaxBytes, '\n') << "PICT\tMedia:Lect:a.pic\t500\n";
         },
         true},
        {"noise",
         [](const fs::path& p) { std::ofstream(p, std::ios::binary) << NoiseBytes(4096); }, false},
        // 256 MiB of zero bytes (a sparse file): one row of no keyword, read no further.
        {"large and of zero bytes", [](const fs::path& p) {
             std::ofstream(p, std::ios::binary);
             fs::resize_file(p, uintmax_t(256) << 20);
         },
         false},
        {"a first row that is no item", [](const fs::path& p) {
             std::ofstream(p, std::ios::binary) << "pict\tMedia:Lect:a.pic\t500\nPICT\tMedia:Lect:a.pic\t500\n";
         },
         false},
    };
    return rows;
}

}  // namespace

TEST_F(ShowScripts, TheLogoEndsAtOnceWhenItsScriptGivesNothingToPlay)
{
    for (const Unplayable& row : UnplayableScripts()) {
        SCOPED_TRACE(row.what);
        fs::remove_all(File("MEDIA/Lect/script.txt"));
        Place(row.make);
        Boxes().clear();
        auto* logo = OpenLogo<Recorded<CPresentationDialog>>();
        EXPECT_EQ(logo->closed, IDCANCEL);
        EXPECT_EQ(Boxes(), row.box ? std::vector<std::string>{kScriptBox} : std::vector<std::string>{});
        EXPECT_FALSE(logo->IsPlaying());
        EXPECT_EQ(logo->GetCurrentItem(), nullptr);
    }
    // A script that begins with an item plays it and stays.
    WriteText("MEDIA/Lect/script.txt", "# the logo\nPICT\tMedia:Lect:a.pic\t500\n");
    Boxes().clear();
    auto* logo = OpenLogo<Recorded<CPresentationDialog>>();
    EXPECT_EQ(logo->closed, 0);
    EXPECT_TRUE(logo->IsPlaying());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ShowScripts, TheStartScreenAndALectureEndAtOnceWhenTheirScriptCannotBeRead)
{
    for (const Unplayable& row : UnplayableScripts()) {
        if (!row.box)
            continue;   // read, but with no entry 1: "The entry does not exist", and it stays
        SCOPED_TRACE(row.what);
        fs::remove_all(File("MEDIA/Lect/script.txt"));
        Place(row.make);

        // The start screen ends as if left, but the check box is not saved: no one chose.
        Boxes().clear();
        g_Preferences.m_introduction = 1;
        auto* start = OpenStartScreen<Recorded<CStartScreenDialog>>();
        EXPECT_EQ(start->closed, IDCANCEL);
        EXPECT_EQ(Boxes(), std::vector<std::string>{kScriptBox});
        EXPECT_FALSE(start->IsPlaying());
        char saved[8] = "";
        ::GetPrivateProfileString("Nimbolux 3", "Introduction", "none", saved, sizeof saved, "TOLVAR.INI");
        EXPECT_STREQ(saved, "none");

        // The lecture is made and gone again: no window, nothing for the frame to keep.
        Boxes().clear();
        EXPECT_EQ(OpenLecture("A lecture that cannot be read"), nullptr);
        EXPECT_EQ(Boxes(), std::vector<std::string>{kScriptBox});
        EXPECT_EQ(::FindWindow(nullptr, "A lecture that cannot be read"), nullptr);
    }
    // A readable lecture opens and plays.
    WriteText("MEDIA/Lect/script.txt", "ENTRY\t1\t0\nPICT\tMedia:Lect:a.pic\t500\n");
    Boxes().clear();
    CWnd* lecture = OpenLecture("A lecture");
    ASSERT_NE(lecture, nullptr);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(static_cast<CPresentationDialog*>(lecture)->IsPlaying());
    lecture->DestroyWindow();
}

TEST_F(ShowScripts, TheWindowManagersCloseEndsEachShowAsEscapeDoes)
{
    WriteText("MEDIA/Lect/script.txt", "ENTRY\t1\t0\nPICT\tMedia:Lect:a.pic\t60000\n");
    // What the platform does with the window manager's close: the system command.
    auto closeByWindowManager = [](CWnd* w) { w->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); };

    WriteText("MEDIA/Lect/logo.txt", "PICT\tMedia:Lect:a.pic\t60000\n");
    auto* logo = OpenLogo<Recorded<CPresentationDialog>>("Media:Lect:logo.txt");
    ASSERT_TRUE(logo->IsPlaying());
    closeByWindowManager(logo);
    EXPECT_EQ(logo->closed, IDCANCEL);
    EXPECT_EQ(logo->GetCurrentItem(), nullptr);   // stopped, as by Escape

    // The start screen saves its check box, as "Main program" and Escape do.
    g_Preferences.m_introduction = 1;
    auto* start = OpenStartScreen<Recorded<CStartScreenDialog>>();
    ASSERT_EQ(start->closed, 0);
    static_cast<CButton*>(start->GetDlgItem(IDC_INTRO_CHECK))->SetCheck(BST_UNCHECKED);
    closeByWindowManager(start);
    EXPECT_EQ(start->closed, IDCANCEL);
    EXPECT_EQ(g_Preferences.m_introduction, 0);
    char saved[8] = "";
    ::GetPrivateProfileString("Nimbolux 3", "Introduction", "", saved, sizeof saved, "TOLVAR.INI");
    EXPECT_STREQ(saved, "0");

    // A show that Escape does not close is not closed by the window manager either.
    auto* enterOnly = OpenLogo<Recorded<CPresentationDialog>>("Media:Lect:logo.txt");
    enterOnly->SetFlags(kShowEnterCloses);
    closeByWindowManager(enterOnly);
    EXPECT_EQ(enterOnly->closed, 0);

    // The lecture goes, and deletes itself.
    CWnd* lecture = OpenLecture("A lecture");
    ASSERT_NE(lecture, nullptr);
    const HWND h = lecture->m_hWnd;
    closeByWindowManager(lecture);
    EXPECT_FALSE(::IsWindow(h));
}

TEST_F(ShowScripts, AModalShowWhoseOwnerGoesEndsItsRun)
{
    QuickShows::Off play;   // the show plays until something ends it
    WriteText("MEDIA/Lect/script.txt", "PICT\tMedia:Lect:a.pic\t60000\n");
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, -100, -100, 50, 50,
                               nullptr, nullptr));
    CPresentationDialog logo(IDD_PRESENTATION, &owner, "Media:Lect:script.txt");
    logo.SetAutoPlay();
    logo.SetFlags(kShowCloseAtEnd | kShowClickCloses | kShowEscapeCloses);
    bool playing = false;
    QObject scope;   // the timers go with the test
    // The owner goes while the show plays, and takes the show's window along.
    QTimer::singleShot(50, &scope, [&] {
        playing = logo.IsPlaying();
        owner.DestroyWindow();
    });
    // Should the run not end, it is ended from here, as a failure.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &scope, [&] { logo.EndDialog(IDABORT); });
    watchdog.start(10000);
    EXPECT_EQ(logo.DoModal(), IDCANCEL);
    EXPECT_TRUE(playing);
    EXPECT_FALSE(::IsWindow(logo.m_hWnd));
}

void NXSetEventModifiers(int qtModifiers);   // the platform's modifier keys, for tests

namespace {
std::vector<std::string> g_pages;
void RecordPage(int which, const char* url) { g_pages.push_back(std::to_string(which) + " " + url); }
}  // namespace

TEST_F(ShowScripts, TheStartScreensHelpPagesAreLookedUpInTheBytesTheTooltipTableReads)
{
    WriteText("MEDIA/Lect/script.txt", "ENTRY\t1\t0\nPICT\tMedia:Lect:a.pic\t60000\n");
    auto* start = OpenStartScreen<Recorded<CStartScreenDialog>>();
    ASSERT_NE(start->GetOption(1), nullptr);
    void (*old)(int, const char*) = g_FrameServices.showBrowser;
    g_FrameServices.showBrowser = RecordPage;
    auto ctrlClick = [&] {
        g_pages.clear();
        NXSetEventModifiers(0x04000000);   // Ctrl held
        start->GetOption(1)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        NXSetEventModifiers(0);
        return g_pages.size();
    };
    const std::string row = "10005\tWelcome\t0\tstart.htm\n";
    WriteText("MEDIA/Tooltips.txt", std::string(TextTable::kMaxBytes - row.size(), '\n') + row);
    EXPECT_EQ(ctrlClick(), 1u);   // the row ends within the bytes read
    WriteText("MEDIA/Tooltips.txt", std::string(TextTable::kMaxBytes, '\n') + row);
    EXPECT_EQ(ctrlClick(), 0u);   // it begins after them
    fs::remove(File("MEDIA/Tooltips.txt"));
    ASSERT_EQ(::mkfifo(File("MEDIA/Tooltips.txt").c_str(), 0600), 0);
    EXPECT_EQ(ctrlClick(), 0u);   // a pipe is not read (nor waited on)
    g_FrameServices.showBrowser = old;
}

// Entries that end without an item and go on with each other (or with themselves) never
// reach an item: the show is finished rather than going round them for ever.
TEST_F(ShowScripts, EntriesThatOnlyLeadToEachOtherFinishTheShow)
{
    const struct {
        const char* what;
        std::string script;
        bool plays;
    } rows[] = {
        {"an entry that goes on with itself", "ENTRY\t1\t1\n", false},
        {"two entries that go on with each other", "ENTRY\t1\t2\nENTRY\t2\t1\n", false},
        {"a long ring of empty entries",
         [] {
             std::string s;
             for (int n = 1; n <= 2000; ++n)
                 s += "ENTRY\t" + std::to_string(n) + "\t" + std::to_string(n % 2000 + 1) + "\n";
             return s;
         }(),
         false},
        {"empty entries that lead to an item", "ENTRY\t1\t2\nENTRY\t2\t3\nENTRY\t3\t0\nPICT\tMedia:Lect:a.pic\t500\n",
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        WriteText("MEDIA/Lect/script.txt", row.script);
        Boxes().clear();
        auto* start = OpenStartScreen<Recorded<CStartScreenDialog>>();
        EXPECT_TRUE(Boxes().empty()) << Boxes().front();
        EXPECT_EQ(start->closed, 0);   // it stays, with its options and "Main program"
        EXPECT_EQ(start->IsPlaying(), row.plays);
        EXPECT_EQ(start->IsFinished(), !row.plays);
        if (row.plays) {
            EXPECT_EQ(start->GetCurrentEntry(), 3);
            EXPECT_NE(start->GetCurrentItem(), nullptr);
        }
    }
    // A looping entry with an item plays it again at its end.
    WriteText("MEDIA/Lect/script.txt", "ENTRY\t1\t1\nPICT\tMedia:Lect:a.pic\t500\nENTRY\t2\t0\n");
    auto* loop = OpenStartScreen<Recorded<CStartScreenDialog>>();
    ASSERT_TRUE(loop->IsPlaying());
    for (int round = 0; round < 3; ++round) {
        Advance(600);
        loop->GetPlayView()->SendMessage(WM_TIMER, CTWView::kPollTimer);
        EXPECT_TRUE(loop->IsPlaying()) << round;
        EXPECT_EQ(loop->GetCurrentRow(), 1) << round;
    }
}

// An entry that goes on with an entry the script does not have: the message comes once,
// not again at each later step of the play area, and the show goes no further: the start
// screen waits for Escape or "Main program", the lecture stays open, stopped (the logo,
// which plays no entries, ends at once at the ENTRY row).
TEST_F(ShowScripts, AMissingNextEntryIsReportedOnceAndTheShowStops)
{
    const std::vector<std::string> once{"The entry does not exist"};
    WriteText("MEDIA/Lect/script.txt", "ENTRY\t1\t2\n");

    auto* logo = OpenLogo<Recorded<CPresentationDialog>>();
    NXPumpMessages(600);
    EXPECT_EQ(logo->closed, IDCANCEL);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();

    Boxes().clear();
    auto* start = OpenStartScreen<Recorded<CStartScreenDialog>>();
    NXPumpMessages(600);   // several of the play area's polls
    EXPECT_EQ(Boxes(), once);
    EXPECT_EQ(start->closed, 0);   // it waits for Escape or "Main program"
    EXPECT_TRUE(start->IsFinished());
    EXPECT_FALSE(start->IsPlaying());
    start->OnCancel();
    EXPECT_EQ(start->closed, IDCANCEL);

    Boxes().clear();
    CWnd* lecture = OpenLecture("A lecture with a missing entry");
    ASSERT_NE(lecture, nullptr);
    const HWND h = lecture->m_hWnd;
    NXPumpMessages(600);
    EXPECT_EQ(Boxes(), once);
    ASSERT_TRUE(::IsWindow(h));   // it stays open, stopped
    EXPECT_FALSE(static_cast<CPresentationDialog*>(lecture)->IsPlaying());
    lecture->DestroyWindow();

    // An option whose entry is missing reports it once and stops what played; another
    // option plays again.
    WriteText("MEDIA/Lect/buttons.txt", "OPTIONS_MEDIA\tMedia:Lect:buttons.pic\n"
                                        "OPTION\t1\t10\t10\t100\t20\t0\t0\n"
                                        "OPTION\t2\t10\t40\t100\t20\t0\t42\n");
    WriteText("MEDIA/Lect/script.txt", "ENTRY\t1\t0\nPICT\tMedia:Lect:a.pic\t60000\n");
    Boxes().clear();
    auto* options = OpenStartScreen<Recorded<CStartScreenDialog>>();
    ASSERT_TRUE(options->IsPlaying());
    ASSERT_NE(options->GetOption(2), nullptr);
    options->GetOption(2)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    NXPumpMessages(300);
    EXPECT_EQ(Boxes(), once);
    EXPECT_FALSE(options->IsPlaying());
    EXPECT_TRUE(options->IsFinished());
    options->GetOption(1)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_TRUE(options->IsPlaying());
    EXPECT_EQ(Boxes(), once);
}

// The buttons and pictures of a button script keep an image of their size each: a script
// whose views would cover more than kMaxButtonScriptPixels in all is not used (its message,
// then the show goes on without them, as with a button script that cannot be read), however
// its sizes reach that (one view, several, a tall narrow one, sizes of +-2147483647). What a
// real show asks for and exactly the limit are used, rows that make no view (a number past
// 100) do not count, and a size below 0 makes an empty view.
TEST_F(ShowScripts, AButtonScriptWhoseViewsAskForTooManyPixelsIsNotUsed)
{
    const std::string kMax = "2147483647", kMin = "-2147483647";
    const std::string media = "OPTIONS_MEDIA\tMedia:Lect:buttons.pic\n";
    auto row = [](const std::string& kind, const std::string& n, const std::string& x, const std::string& y,
                  const std::string& w, const std::string& h) {
        return kind + "\t" + n + "\t" + x + "\t" + y + "\t" + w + "\t" + h + "\t0\t0\n";
    };
    struct Case {
        const char* what;
        std::string buttons;
        bool used;
        int options;   // made when used
    };
    const Case cases[] = {
        {"one option of 5000 x 5000", media + row("OPTION", "1", "0", "0", "5000", "5000"), false, 0},
        {"two options within the limit each, past it together",
         media + row("OPTION", "1", "0", "0", "3000", "3000") + row("OPTION", "2", "0", "0", "3000", "3000"), false,
         0},
        {"an option and a picture past it together",
         media + row("OPTION", "1", "0", "0", "4096", "2048") + row("PICT", "1", "0", "0", "4096", "2049"), false, 0},
        {"the same option twice past it together",
         media + row("OPTION", "1", "0", "0", "4096", "3000") + row("OPTION", "1", "0", "0", "4096", "3000"), false,
         0},
        {"a tall narrow picture of 33 M pixels", media + row("PICT", "1", "0", "0", "1024", "32767"), false, 0},
        {"sizes of 2147483647",
         media + row("OPTION", "1", kMin, kMin, kMax, kMax) + row("PICT", "1", kMax, kMax, kMax, kMax), false, 0},
        {"the start screen's own", media + row("OPTION", "1", "490", "90", "140", "36") +
                                       row("OPTION", "2", "490", "134", "140", "36") +
                                       row("OPTION", "3", "490", "178", "140", "36"),
         true, 3},
        {"one option of exactly 4096 x 4096", media + row("OPTION", "1", "0", "0", "4096", "4096"), true, 1},
        {"sizes past the limit on rows that make no view",
         media + row("OPTION", "0", "0", "0", kMax, kMax) + row("PICT", "101", "0", "0", kMax, kMax) +
             row("OPTION", "1", "10", "10", "100", "20"),
         true, 1},
        {"sizes below 0", media + row("OPTION", "1", "0", "0", kMin, kMin) + row("OPTION", "2", "0", "0", "-1", kMax),
         true, 2},
    };
    WriteText("MEDIA/Lect/script.txt", "ENTRY\t1\t0\nPICT\tMedia:Lect:a.pic\t60000\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText("MEDIA/Lect/buttons.txt", c.buttons);
        Boxes().clear();
        auto* start = OpenStartScreen<Recorded<CStartScreenDialog>>();
        // Stops at the first case that is wrong: a view past the limit may be made next.
        if (c.used) {
            ASSERT_TRUE(Boxes().empty()) << Boxes().front();
            EXPECT_EQ(start->GetOptionCount(), c.options);
            for (int n = 1; n <= c.options; ++n)
                EXPECT_NE(start->GetOption(n), nullptr) << n;
        } else {
            ASSERT_EQ(Boxes(), std::vector<std::string>{"Error loading button script file: its buttons and pictures "
                                                        "ask for more than 4096 x 4096 pixels in all"});
            EXPECT_EQ(start->GetOptionCount(), 0);
            EXPECT_EQ(start->GetOption(1), nullptr);
        }
        // The show plays its first entry either way.
        EXPECT_EQ(start->closed, 0);
        EXPECT_EQ(start->GetCurrentEntry(), 1);
        EXPECT_TRUE(start->IsPlaying());
        start->DestroyWindow();
    }
}
