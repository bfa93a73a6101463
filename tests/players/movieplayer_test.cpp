// The movie players: File > Open Movie / Tour's choice by extension and the folder it
// remembers, the window laid out around the movie, play and pause, the end of a movie,
// the trackbar moving a playing movie, stop and steps, and the AVI player's own rules.
#include "framework/skyutil.h"
#include "media/players/movieplayer.h"
#include "platform/doc_filedialog.h"
#include "tests/players/players_fixture.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <iterator>
#include <sys/stat.h>

using namespace playertest;

namespace {

// Drives real player windows through the messages a user's clicks and drags would send, then reads
// back the view's position, the trackbar, the button picture and the message boxes. Time moves
// only by the tests' own Advance calls, and the timer messages are sent by hand, so positions can
// be compared exactly in milliseconds. Two states are checked side by side: whether the player
// counts itself as playing, and whether its view really runs. A test stores its player in the
// shared field before it uses the helpers that click, place or drag, because they reach the window
// through it.
class MoviePlayers : public PlayerTest {
protected:
    // Both movies hold the same eight pictures over 2000 ms, so one step is 250 ms. If the owner
    // window cannot be made, the assertion ends the setup and the test body is skipped.
    void SetUp() override
    {
        PlayerTest::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                    nullptr));
        WriteMovie("movies/orbit.mov", 160, 120, 8);
        WriteMovie("movies/orbit.avi", 160, 120, 8);
    }
    // Runs after a failed setup or a failed assertion too, hence the checks before each close. A
    // test that closes its player itself sets the field to null, so that this code does not read
    // through the old pointer. The player goes before its owner, and the base class cleans up
    // last.
    void TearDown() override
    {
        if (player && ::IsWindow(player->m_hWnd))
            player->SendMessage(WM_CLOSE);
        if (parent.GetSafeHwnd())
            parent.DestroyWindow();
        PlayerTest::TearDown();
    }
    // SendMessage returns only after the handler has run, so a test can check the result on the
    // next line. The control's handle goes in LPARAM, as a real button sends it.
    void Click(UINT id) { player->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(Control(id))); }
    HWND Control(UINT id) const { return ::GetDlgItem(player->m_hWnd, int(id)); }
    // GetWindowRect answers in screen coordinates; they are turned into the player's client
    // coordinates so that the expected places do not depend on where the window stands.
    CRect Place(UINT id) const
    {
        CRect r;
        ::GetWindowRect(Control(id), &r);
        player->ScreenToClient(&r);
        return r;
    }
    // The player's own timer message, which brings the trackbar up to the movie's position.
    void Tick() { player->SendMessage(WM_TIMER, CMoviePlayer::kTimerId); }
    // The view's timer message, by which the end of the movie is noticed. Advancing the time alone
    // does not report the end; a test has to poll after it.
    void Poll() { player->GetView()->SendMessage(WM_TIMER, CTWView::kPollTimer); }
    // SetPos moves the thumb but sends no scroll message, so the message a mouse drag would cause
    // is sent separately. The position travels in a 16-bit half of WPARAM, which is ample for the
    // 2000 ms of these movies.
    void Drag(int ms)
    {
        player->GetTrackbar().SetPos(ms);
        player->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, ms), LPARAM(Control(IDC_MOVIE_TRACKBAR)));
    }
    std::string Path(const char* relative) const { return File(relative).string(); }
    // Drops trailing slashes so that "movies/" and "movies" compare equal; a lone "/" is kept as
    // the root.
    static std::string Folder(std::string f)
    {
        while (f.size() > 1 && f.back() == '/')
            f.pop_back();
        return f;
    }

    CWnd parent;
    // The player a test is working on, or null when there is none to close in TearDown.
    CMoviePlayer* player = nullptr;
};

}  // namespace

TEST_F(MoviePlayers, AQuickTimeMovieOpensLaidOutUnderItsTitleWithoutPlaying)
{
    const std::string path = Path("movies/orbit.mov");
    QTMoviePlayer* qt = CreateQTMoviePlayer(&parent, path.c_str());
    ASSERT_NE(qt, nullptr);
    player = qt;
    ASSERT_TRUE(qt->OpenMovie());
    EXPECT_TRUE(::IsWindowVisible(qt->m_hWnd));
    CString title;
    qt->GetWindowText(title);
    // The title has to be the full path: other tests find a player's window by that title.
    EXPECT_EQ(std::string(title), path);
    CRect client;
    qt->GetClientRect(&client);
    EXPECT_GE(client.Width(), 160);
    EXPECT_GE(client.Height(), 120 + 18);
    ASSERT_NE(qt->GetView(), nullptr);
    CRect view;
    qt->GetView()->GetWindowRect(&view);
    qt->ScreenToClient(&view);
    EXPECT_EQ(view, CRect(0, 0, 160, 120));
    // The row under the movie: buttons of their pictures' size (20 x 18) and the trackbar
    // between them; its range is the movie's length.
    EXPECT_EQ(Place(IDC_MOVIE_PLAY), CRect(0, 121, 20, 139));
    EXPECT_EQ(Place(IDC_MOVIE_STOP), CRect(20, 121, 40, 139));
    // The four buttons take 80 of the 160 pixels, and the trackbar fills the other 80, from 40 to
    // 120.
    EXPECT_EQ(Place(IDC_MOVIE_TRACKBAR), CRect(40, 121, 120, 139));
    EXPECT_EQ(Place(IDC_MOVIE_STEP_BACK), CRect(120, 121, 140, 139));
    EXPECT_EQ(Place(IDC_MOVIE_STEP_FORWARD), CRect(140, 121, 160, 139));
    // The trackbar counts in milliseconds, the same unit as the view's position, so the two can be
    // compared directly.
    EXPECT_EQ(qt->GetTrackbar().GetRangeMax(), 2000);
    EXPECT_FALSE(qt->GetView()->IsPlaying());
    EXPECT_STREQ(qt->GetPlayButtonSet(), "M_PLAY");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MoviePlayers, PlayPauseAndTheEndOfTheMovie)
{
    player = CreateQTMoviePlayer(&parent, Path("movies/orbit.mov").c_str());
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->OpenMovie());
    Click(IDC_MOVIE_PLAY);
    EXPECT_TRUE(player->IsMoviePlaying());
    EXPECT_STREQ(player->GetPlayButtonSet(), "M_PAUSE");
    Advance(500);
    Tick();
    // The trackbar follows only because of the Tick above.
    EXPECT_EQ(player->GetTrackbar().GetPos(), 500);
    Click(IDC_MOVIE_PLAY);   // pause
    EXPECT_FALSE(player->IsMoviePlaying());
    EXPECT_FALSE(player->GetView()->IsPlaying());
    EXPECT_STREQ(player->GetPlayButtonSet(), "M_PLAY");
    // Time that passes during the pause must not count: the next play resumes at 500, not at 1200.
    Advance(700);
    Click(IDC_MOVIE_PLAY);   // on from where it was paused
    EXPECT_EQ(player->GetView()->GetPosition(), 500);
    // 500 + 1600 = 2100, which is 100 ms past the end at 2000.
    Advance(1600);
    Poll();                  // past the end: the view reports it
    EXPECT_FALSE(player->IsMoviePlaying());
    // The kept position is where the next play begins, so the end of the movie has to set it back
    // to 0.
    EXPECT_EQ(player->GetKeptPosition(), 0);
    EXPECT_STREQ(player->GetPlayButtonSet(), "M_PLAY");
    Click(IDC_MOVIE_PLAY);   // plays again from the start
    EXPECT_EQ(player->GetView()->GetPosition(), 0);
    EXPECT_TRUE(player->GetView()->IsPlaying());
}

TEST_F(MoviePlayers, TheTrackbarMovesAPlayingMovieAndStopAndStepsHoldIt)
{
    player = CreateQTMoviePlayer(&parent, Path("movies/orbit.mov").c_str());
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->OpenMovie());
    Click(IDC_MOVIE_PLAY);
    Advance(300);
    // For a QuickTime movie the player and its view part ways here: the view jumps to 1250 and
    // runs on, while the player no longer counts itself as playing. Code that asks for the state
    // has to choose the right one of the two.
    Drag(1250);
    EXPECT_EQ(player->GetView()->GetPosition(), 1250);
    EXPECT_TRUE(player->GetView()->IsPlaying());   // the movie goes on playing
    EXPECT_FALSE(player->IsMoviePlaying());        // and the button offers play
    EXPECT_STREQ(player->GetPlayButtonSet(), "M_PLAY");
    // The end of the drag is what stores the kept position, here 1250.
    player->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), LPARAM(Control(IDC_MOVIE_TRACKBAR)));
    EXPECT_EQ(player->GetKeptPosition(), 1250);

    Click(IDC_MOVIE_STOP);
    EXPECT_FALSE(player->GetView()->IsPlaying());
    EXPECT_EQ(player->GetView()->GetPosition(), 0);
    EXPECT_EQ(player->GetTrackbar().GetPos(), 0);
    EXPECT_EQ(player->GetKeptPosition(), 0);

    // From 0, two steps of 250 ms give 500, and one step back gives 250.
    Click(IDC_MOVIE_STEP_FORWARD);
    Click(IDC_MOVIE_STEP_FORWARD);
    EXPECT_EQ(player->GetView()->GetPosition(), 500);
    EXPECT_EQ(player->GetTrackbar().GetPos(), 500);
    Click(IDC_MOVIE_STEP_BACK);
    EXPECT_EQ(player->GetTrackbar().GetPos(), 250);
    EXPECT_FALSE(player->IsMoviePlaying());
}

// Where the AVI player differs from the QuickTime one: a drag halts the view as well, and Play at
// the very end rewinds to 0 first.
TEST_F(MoviePlayers, TheAviPlayerStartsOverAtTheEndAndPausesToStepOrDrag)
{
    AVIMoviePlayer* avi = CreateAVIMoviePlayer(&parent, Path("movies/orbit.avi").c_str());
    ASSERT_NE(avi, nullptr);
    player = avi;
    ASSERT_TRUE(avi->OpenMovie());
    Drag(2000);   // the trackbar at its end
    Click(IDC_MOVIE_PLAY);
    EXPECT_EQ(avi->GetView()->GetPosition(), 0);
    EXPECT_TRUE(avi->IsMoviePlaying());
    Advance(400);
    Drag(1000);   // dragging pauses a playing movie first
    EXPECT_FALSE(avi->IsMoviePlaying());
    EXPECT_FALSE(avi->GetView()->IsPlaying());
    EXPECT_EQ(avi->GetView()->GetPosition(), 1000);
    // Started again so that the step meets a playing movie; the step must pause both the player
    // and its view.
    Click(IDC_MOVIE_PLAY);
    Click(IDC_MOVIE_STEP_FORWARD);
    EXPECT_FALSE(avi->IsMoviePlaying());
    EXPECT_FALSE(avi->GetView()->IsPlaying());
}

TEST_F(MoviePlayers, FilesThatCannotPlayAreReported)
{
    // A movie file that cannot be played, AVI or QuickTime: no player is left, and the
    // message names the file and says why.
    const auto bytes = [&](const char* relative) {
        std::ifstream in(File(relative), std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // Writes the first `keep` bytes of a movie as a new file. The assertion makes sure that
    // something is really cut off; when it fails it leaves only this lambda, not the test.
    const auto cut = [&](const char* from, const char* to, size_t keep) {
        std::vector<uint8_t> b = bytes(from);
        ASSERT_LT(keep, b.size());
        b.resize(keep);
        WriteBytes(File(to), b);
    };
    const size_t aviSize = bytes("movies/orbit.avi").size(), movSize = bytes("movies/orbit.mov").size();
    {
        // The pictures' compression renamed to one no codec knows.
        std::vector<uint8_t> movie = bytes("movies/orbit.avi");
        const std::string known = "MJPG";
        // Looks for the four letters in either case at every offset. Replacing them with four
        // others keeps the file's length and its chunk sizes right, so only the compression is
        // wrong. The test `i + 4 <= size` keeps the comparison inside the buffer.
        for (size_t i = 0; i + 4 <= movie.size(); ++i)
            if (std::equal(known.begin(), known.end(), movie.begin() + long(i), [](char a, uint8_t b) {
                    return std::toupper((unsigned char)a) == std::toupper(b);
                }))
                std::memcpy(&movie[i], "QQQQ", 4);
        WriteBytes(File("movies/unknown.avi"), movie);
    }
    cut("movies/orbit.avi", "movies/half.avi", aviSize / 2);
    cut("movies/orbit.mov", "movies/head.mov", 40);
    cut("movies/orbit.mov", "movies/half.mov", movSize / 2);
    cut("movies/orbit.mov", "movies/most.mov", movSize - movSize / 8);
    cut("movies/orbit.mov", "movies/all_but_one.mov", movSize - 1);
    // For each extension: a text file, a folder, a pipe and a link to an endless device. Opening a
    // pipe that has no writer can block, and reading /dev/zero never comes to an end, so the
    // player has to refuse these by their kind before it reads them.
    for (const std::string ext : {".avi", ".mov"}) {
        WriteText("movies/broken" + ext, "not a movie");
        std::filesystem::create_directory(File("movies/folder" + ext));
        ASSERT_EQ(::mkfifo(File("movies/pipe" + ext).c_str(), 0600), 0);
        std::filesystem::create_symlink("/dev/zero", File("movies/zero" + ext));
    }
    const char* const notAMovie = "The file is not a movie of a kind the program reads, or it is damaged or cut short.";
    // Each reason is looked for as a part of the message. "damaged or cut short" also occurs in
    // the general text above, so the rows of cut movies accept that message too.
    const struct {
        const char* file;
        const char* reason;
    } refused[] = {
        {"movies/broken.avi", notAMovie},
        {"movies/half.avi", "damaged or cut short"},
        {"movies/unknown.avi", "their compression is unknown"},
        {"movies/folder.avi", "it is not a regular file"},
        {"movies/pipe.avi", "it is not a regular file"},
        {"movies/zero.avi", "it is not a regular file"},
        {"movies/missing.avi", "The file does not exist."},
        {"movies/broken.mov", notAMovie},
        {"movies/head.mov", "damaged or cut short"},
        {"movies/half.mov", "damaged or cut short"},
        {"movies/most.mov", "damaged or cut short"},
        {"movies/all_but_one.mov", "damaged or cut short"},
        {"movies/folder.mov", "it is not a regular file"},
        {"movies/pipe.mov", "it is not a regular file"},
        {"movies/zero.mov", "it is not a regular file"},
        {"movies/missing.mov", "The file does not exist."},
    };
    for (const auto& c : refused) {
        const std::string path = Path(c.file);
        SCOPED_TRACE(path);
        // The boxes add up from row to row; without this the count of exactly one below would fail
        // from the second row on.
        Boxes().clear();
        const auto t0 = std::chrono::steady_clock::now();
        OpenMovieOrTourFile(nullptr, path.c_str());   // File > Open Movie / Tour's path
        // A generous limit that shows the call did not wait on a pipe or read on through an
        // endless device.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
        EXPECT_EQ(::FindWindow(nullptr, path.c_str()), nullptr);   // no empty player is left
        ASSERT_EQ(Boxes().size(), 1u);
        // rfind with position 0 tests whether the message starts with this text: the heading, then
        // the path, then the reason after a blank line.
        EXPECT_EQ(Boxes()[0].rfind("Unable to open Movie\n\n" + path + "\n\n", 0), 0u) << Boxes()[0];
        EXPECT_NE(Boxes()[0].find(c.reason), std::string::npos) << Boxes()[0];
    }

    // An empty name is reported as such.
    QTMoviePlayer* unnamed = CreateQTMoviePlayer(&parent, "");
    // Creating a player with an empty name still succeeds; the failure comes from OpenMovie. The
    // window is closed here because the fixture's field does not hold it.
    ASSERT_NE(unnamed, nullptr);
    EXPECT_FALSE(unnamed->OpenMovie());
    EXPECT_TRUE(HasBox("File name is empty"));
    unnamed->SendMessage(WM_CLOSE);
}

TEST_F(MoviePlayers, OpeningAFileChoosesByExtensionAndRemembersItsFolder)
{
    // Any case of MOV opens a QuickTime player titled with the full path.
    const std::string upper = Path("movies/ORBIT2.MOV");
    std::filesystem::copy_file(File("movies/orbit.mov"), upper);
    OpenMovieOrTourFile(nullptr, upper.c_str());
    HWND shown = ::FindWindow(nullptr, upper.c_str());
    ASSERT_NE(shown, nullptr);
    // FromHandlePermanent gives only an object already attached to the window, not a temporary
    // wrapper, so the cast tells which player class was made. A null result passes through both
    // casts and is caught by the assertion.
    player = dynamic_cast<CMoviePlayer*>(CWnd::FromHandlePermanent(shown));
    ASSERT_NE(dynamic_cast<QTMoviePlayer*>(player), nullptr);
    char folder[512] = "";
    GetMovieFolder(folder, sizeof folder);
    EXPECT_EQ(Folder(folder), File("movies").string());
    player->SendMessage(WM_CLOSE);
    player = nullptr;

    // Another extension is refused, and its folder is still remembered.
    std::filesystem::create_directories(File("other"));
    // The folder exists but the clip does not: the extension alone is enough for the refusal.
    OpenMovieOrTourFile(nullptr, Path("other/clip.mpg").c_str());
    EXPECT_TRUE(HasBox("Error in File Extension"));
    GetMovieFolder(folder, sizeof folder);
    EXPECT_EQ(Folder(folder), File("other").string());
}

namespace {
// At namespace scope because the dialog hooks are plain functions or lambdas without captures, and
// have no other place to leave what they saw.
CString g_initialDir, g_filter;
std::string g_answer;
// Stands in for a user who picks g_answer and presses OK, after noting how the dialog was set up.
// g_answer has to be set before the dialog opens.
int AnswerFileDialog(CFileDialog* d)
{
    g_initialDir = d->m_strInitialDir;
    g_filter = d->m_strFilter;
    d->m_strPath = g_answer.c_str();
    return IDOK;
}
}  // namespace

TEST_F(MoviePlayers, BeforeAnyMovieOrTourTheOpenCommandStartsInTheTours)
{
    // Nothing opened yet: the data's tours, not the program's folder.
    std::filesystem::create_directories(File("MEDIA/Tours"));
    // Cancelling means that no file is opened; only the starting folder is of interest.
    NXFileDialogHook old = NXSetFileDialogHook([](CFileDialog* d) {
        g_initialDir = d->m_strInitialDir;
        return IDCANCEL;
    });
    OpenMovieOrTour(nullptr);
    EXPECT_EQ(Folder(std::string(g_initialDir)), File("MEDIA/Tours").string());
    // A remembered folder that is gone counts as none.
    SetMovieFolder(Path("gone/orbit.mov").c_str());
    // SetMovieFolder is given a file's path, and the folder is taken from it. "gone" was not
    // created, so the start falls back to the tours.
    OpenMovieOrTour(nullptr);
    NXSetFileDialogHook(old);
    EXPECT_EQ(Folder(std::string(g_initialDir)), File("MEDIA/Tours").string());
}

TEST_F(MoviePlayers, TheOpenCommandStartsInTheRememberedFolderWithTheMovieAndTourTypes)
{
    SetMovieFolder(Path("movies/orbit.mov").c_str());
    g_answer = Path("movies/orbit.mov");
    NXFileDialogHook old = NXSetFileDialogHook(AnswerFileDialog);
    OpenMovieOrTour(nullptr);
    // The old hook is put back before the assertions, which could otherwise leave the test with
    // this one still set.
    NXSetFileDialogHook(old);
    EXPECT_EQ(Folder(std::string(g_initialDir)), File("movies").string());
    EXPECT_NE(std::string(g_filter).find("*.AVI;*.MOV;*.GTR"), std::string::npos);
    HWND shown = ::FindWindow(nullptr, g_answer.c_str());
    ASSERT_NE(shown, nullptr);
    player = dynamic_cast<CMoviePlayer*>(CWnd::FromHandlePermanent(shown));
    ASSERT_NE(player, nullptr);
}

TEST_F(MoviePlayers, APlayerClosesWithItsOwnerWhilePlaying)
{
    QTMoviePlayer* qt = CreateQTMoviePlayer(&parent, Path("movies/orbit.mov").c_str());
    ASSERT_NE(qt, nullptr);
    ASSERT_TRUE(qt->OpenMovie());
    // The handle is copied because the player object must not be used once its owner is destroyed.
    // The fixture's field stays null here, so TearDown does not touch the player either.
    const HWND h = qt->m_hWnd;
    qt->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MOVIE_PLAY, BN_CLICKED), LPARAM(::GetDlgItem(h, IDC_MOVIE_PLAY)));
    EXPECT_TRUE(qt->IsMoviePlaying());
    parent.DestroyWindow();   // the player, its view and its movie go with it
    EXPECT_FALSE(::IsWindow(h));
}

// A movie with a sound track: the track decodes sample for sample, plays on the wave
// output while the movie plays at its own rate, from the time it plays at, and stops
// with a pause and at the end; a movie without one opens no output.
TEST_F(MoviePlayers, AMoviesSoundTrackPlaysWithItsPictures)
{
    MovieSound sound;
    sound.rate = 8000;
    // The values run from -10000 to 9999, within 16 bits, and each differs from its neighbour
    // (-10000, -9963, ...), so a lost or shifted sample shows up in the comparison.
    for (int i = 0; i < 16000; ++i)   // two seconds, as long as the pictures
        sound.samples.push_back(int16_t((i * 37) % 20000 - 10000));
    for (const char* name : {"movies/spoken.mov", "movies/spoken.avi"}) {
        SCOPED_TRACE(name);
        WriteMovie(name, 160, 120, 8, &sound);
        // The last letter tells the two apart: "mov" ends in v, "avi" in i.
        if (std::string(name).back() == 'v')
            player = CreateQTMoviePlayer(&parent, Path(name).c_str());
        else
            player = CreateAVIMoviePlayer(&parent, Path(name).c_str());
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(player->OpenMovie());
        PCMWAVEFORMAT format{};
        const int16_t* samples = nullptr;
        size_t count = 0;
        ASSERT_EQ(QTGetMovieSound(player->GetMovie().GetMovie(), &format, &samples, &count), 0);
        EXPECT_EQ(format.wf.nSamplesPerSec, 8000u);
        EXPECT_EQ(format.wf.nChannels, 1);
        EXPECT_EQ(format.wBitsPerSample, 16);
        ASSERT_EQ(count, sound.samples.size());
        EXPECT_TRUE(std::equal(samples, samples + count, sound.samples.begin()));

        HMOVIECONTROLLER controller = player->GetMovie().GetController();
        // Asks for the device on each call, because the controller has one only while sound plays.
        // -1 means no device or a failed query, which keeps it apart from 0 bytes played.
        auto playedBytes = [&] {
            MMTIME t{};
            t.wType = TIME_BYTES;
            HWAVEOUT device = QTMCGetSoundDevice(controller);
            return device && waveOutGetPosition(device, &t, sizeof t) == MMSYSERR_NOERROR ? int(t.u.cb) : -1;
        };
        EXPECT_EQ(QTMCGetSoundDevice(controller), nullptr);
        Click(IDC_MOVIE_PLAY);
        ASSERT_NE(QTMCGetSoundDevice(controller), nullptr);
        EXPECT_EQ(NXWaveOutOpenCount(), 1);
        Advance(500);
        EXPECT_EQ(playedBytes(), 500 * 16);   // 8000 two-byte samples a second
        Click(IDC_MOVIE_PLAY);                // pause: the sound stops with the pictures
        EXPECT_EQ(QTMCGetSoundDevice(controller), nullptr);
        EXPECT_EQ(NXWaveOutOpenCount(), 0);
        Drag(1500);
        Click(IDC_MOVIE_PLAY);                // from 1.5 s: half a second of sound is left
        Advance(400);
        // The count starts from 0 again, since the pause closed the first output and Play opened a
        // new one.
        EXPECT_EQ(playedBytes(), 400 * 16);
        Advance(300);
        // 700 ms have passed since Play, but only 500 ms of sound were left after 1.5 s, so the
        // count stays at 8000 bytes.
        EXPECT_EQ(playedBytes(), 500 * 16);
        Poll();                               // past the end: the output is let go
        EXPECT_FALSE(player->IsMoviePlaying());
        EXPECT_EQ(NXWaveOutOpenCount(), 0);
        player->SendMessage(WM_CLOSE);
        player = nullptr;
    }
    player = CreateQTMoviePlayer(&parent, Path("movies/orbit.mov").c_str());
    ASSERT_TRUE(player->OpenMovie());
    // A movie without a sound track answers with an error code, and the null pointers show that
    // the question can be asked without taking the data.
    EXPECT_NE(QTGetMovieSound(player->GetMovie().GetMovie(), nullptr, nullptr, nullptr), 0);
    Click(IDC_MOVIE_PLAY);
    EXPECT_EQ(QTMCGetSoundDevice(player->GetMovie().GetController()), nullptr);
    EXPECT_EQ(NXWaveOutOpenCount(), 0);
}
