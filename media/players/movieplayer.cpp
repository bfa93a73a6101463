/*
 * Plays a movie in a small dialog with buttons and a trackbar. OpenMovieOrTourFile picks a player
 * by file extension; CreatePlayer makes the window and stores the path; OpenMovie loads the movie,
 * and ShowMovie puts it in a view and sizes the window round it. From then on m_position,
 * m_playing and the timer are the shared state: Play seeks to m_position, and the timer copies the
 * view's position back to it and to the trackbar. The movie is a member that the view only
 * borrows, so the view has to let it go before the player is gone.
 */
#include "media/players/movieplayer.h"
#include "document/framelink.h"
#include "platform/doc_document.h"
#include "document/mediapaths.h"
#include "framework/skyutil.h"
#include "platform/doc_filedialog.h"
#include "res/resids.h"

#include <cstring>
#include <strings.h>

namespace {

// A set is one name with four endings: "M_STOP" loads "M_STOPU", "M_STOPD", "M_STOPF" and
// "M_STOPX".
BOOL LoadSet(CMovieButton& b, const char* set)
{
    const CString s(set);
    return b.LoadButtonBitmaps(s + "U", s + "D", s + "F", s + "X");
}

// Measures the "up" picture, and falls back to a fixed size when it did not load, so that the
// layout still works.
int ButtonWidth(CMovieButton& b)
{
    BITMAP bm{};
    return b.m_bitmap.GetSafeHandle() && b.m_bitmap.GetBitmap(&bm) ? bm.bmWidth : 20;
}

int ButtonHeight(CMovieButton& b)
{
    BITMAP bm{};
    return b.m_bitmap.GetSafeHandle() && b.m_bitmap.GetBitmap(&bm) ? bm.bmHeight : 18;
}

}  // namespace

// ---------------------------------------------------------------- shared player

BEGIN_MESSAGE_MAP(CMoviePlayer, CDialog)
    ON_BN_CLICKED(IDC_MOVIE_PLAY, OnPlayPause)
    ON_BN_CLICKED(IDC_MOVIE_STOP, OnStopButton)
    ON_BN_CLICKED(IDC_MOVIE_STEP_BACK, OnStepBack)
    ON_BN_CLICKED(IDC_MOVIE_STEP_FORWARD, OnStepForward)
    ON_MESSAGE(WM_HSCROLL, OnTrackbarScroll)
    ON_WM_TIMER()
    ON_NOTIFY(UN_MEDIA_FINISHED, IDC_MOVIE_VIEW, OnMovieFinished)
    ON_MESSAGE(WM_SYSCOLORCHANGE, OnSysColorChange)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CMoviePlayer::CMoviePlayer(CWnd* parent) : CDialog(IDD_MOVIE_PLAYER, parent)
{
    LoadBitmaps();
}

CMoviePlayer::~CMoviePlayer()
{
    // The view normally went with the window; a player torn down some other way lets
    // its view go here (the movie is a member).
    if (m_view) {
        m_view->ReleaseItem();
        // A view with a window deletes itself when the window goes; one without a window has to be
        // deleted here.
        if (m_view->GetSafeHwnd())
            m_view->DestroyWindow();
        else
            delete m_view;
        m_view = nullptr;
    }
}

void CMoviePlayer::LoadBitmaps()
{
    // Uses the remembered set, so a reload during playback keeps the pause face.
    LoadSet(m_play, m_playSet);
    LoadSet(m_stop, "M_STOP");
    LoadSet(m_stepForward, "M_STEPRIGHT");
    LoadSet(m_stepBack, "M_STEPLEFT");
}

BOOL CMoviePlayer::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_play.Attach(::GetDlgItem(m_hWnd, IDC_MOVIE_PLAY));
    m_stop.Attach(::GetDlgItem(m_hWnd, IDC_MOVIE_STOP));
    m_stepBack.Attach(::GetDlgItem(m_hWnd, IDC_MOVIE_STEP_BACK));
    m_stepForward.Attach(::GetDlgItem(m_hWnd, IDC_MOVIE_STEP_FORWARD));
    m_trackbar.Attach(::GetDlgItem(m_hWnd, IDC_MOVIE_TRACKBAR));
    // SizeToContent takes its size from the pictures, which the constructor has already loaded.
    for (CMovieButton* b : {&m_play, &m_stop, &m_stepBack, &m_stepForward})
        b->SizeToContent();
    return TRUE;
}

void CMoviePlayer::SetMoviePath(const char* path)
{
    m_path = path ? path : "";
    // Before the window exists the path is only stored.
    if (GetSafeHwnd())
        SetWindowText(m_path);
}

void CMoviePlayer::ShowPlayBitmaps(bool pause)
{
    m_playSet = pause ? "M_PAUSE" : "M_PLAY";
    LoadSet(m_play, m_playSet);
    if (m_play.GetSafeHwnd())
        m_play.Invalidate();
}

// Puts the button row one pixel under a movie of w by h, with the trackbar taking what four
// buttons leave. With w = 320 and buttons 20 wide, the trackbar runs from 40 to 280 and the step
// buttons stand at 280 and 300. A movie narrower than four buttons gets a trackbar of width 0.
void CMoviePlayer::LayOut(int w, int h)
{
    const int bw = ButtonWidth(m_play), bh = ButtonHeight(m_play);
    const int y = h + 1;
    m_play.MoveWindow(0, y, bw, bh);
    m_stop.MoveWindow(bw, y, bw, bh);
    m_trackbar.MoveWindow(2 * bw, y, w - 4 * bw > 0 ? w - 4 * bw : 0, bh);
    m_stepBack.MoveWindow(w - 2 * bw, y, bw, bh);
    m_stepForward.MoveWindow(w - bw, y, bw, bh);
    m_trackbar.SetRangeMin(0);
    // The range comes from the view, so the view must exist before LayOut runs; without one the
    // range is empty.
    m_trackbar.SetRangeMax(m_view ? m_view->GetLength() : 0);
}

void CMoviePlayer::ShowMovie()
{
    const int w = m_movie.m_width, h = m_movie.m_height;
    m_view = new CTWView;
    m_view->SetItem(&m_movie, 0, 0);
    if (!m_view->CreateView(IDC_MOVIE_VIEW, this, 0, 0, w, h)) {
        // A view that got no window cannot delete itself, so it lets the movie go and is deleted
        // here. The player then goes on without a view, which is why the other methods test
        // m_view.
        m_view->ReleaseItem();
        delete m_view;
        m_view = nullptr;
    } else {
        m_view->ShowWindow(SW_SHOW);
    }
    const int bh = ButtonHeight(m_play);
    const int frameW = ::GetSystemMetrics(SM_CXDLGFRAME), frameH = ::GetSystemMetrics(SM_CYDLGFRAME);
    // The client area must hold the movie and the button row below it; caption and dialog frames
    // are added on top.
    MoveWindow(0, 0, w + 2 * frameW + 2, bh + h + ::GetSystemMetrics(SM_CYCAPTION) + 2 * frameH);
    CenterWindow();
    LayOut(w, h);
    ShowWindow(SW_SHOW);
    if (m_view)
        m_view->SetFlags(kMediaPollPlayback);
}

// Reports a movie that cannot be opened and closes the player's window. The result is FALSE in
// each case, so OpenMovie can return it directly.
BOOL CMoviePlayer::Refuse()
{
    // The file and the reason follow the message, so that the user learns which file is
    // wrong and what is wrong with it.
    CString text;
    if (!text.LoadString(IDS_CANNOT_OPEN_MOVIE))
        text = "Unable to open Movie";
    if (!m_path.IsEmpty()) {
        text += "\n\n" + m_path;
        if (!m_movie.Refusal().empty())
            text += ("\n\n" + m_movie.Refusal()).c_str();
    }
    AfxMessageBox(text, MB_OK);
    DestroyWindow();
    return FALSE;
}

void CMoviePlayer::StartTimer()
{
    // The value -1 means that no timer runs, so a repeated Play does not start a second one. If
    // SetTimer fails the movie still plays, but the trackbar does not follow it.
    if (m_timer == -1)
        m_timer = SetTimer(kTimerId, 100, nullptr) ? int(kTimerId) : -1;
}

void CMoviePlayer::KillPlayTimer()
{
    if (m_timer != -1 && GetSafeHwnd())
        KillTimer(UINT(m_timer));
    // Reset even when the window is gone, so that StartTimer can work again.
    m_timer = -1;
}

void CMoviePlayer::FollowPosition()
{
    m_position = m_view ? m_view->GetPosition() : 0;
    m_trackbar.SetPos(m_position);
}

void CMoviePlayer::Play()
{
    m_playing = 1;
    if (m_view) {
        // Stepping, dragging or stopping may have set m_position since the last play, so playback
        // starts from there.
        m_view->Seek(m_position);
        m_view->Play();
    }
    ShowPlayBitmaps(true);
    StartTimer();
}

void CMoviePlayer::Pause()
{
    // Cleared before the view stops, so that OnMovieFinished ignores a notice that arrives during
    // the stop.
    m_playing = 0;
    if (m_view)
        m_view->Stop();
    ShowPlayBitmaps(false);
    KillPlayTimer();
}

void CMoviePlayer::OnPlayPause()
{
    if (m_playing)
        Pause();
    else
        Play();
}

void CMoviePlayer::OnStopButton()
{
    KillPlayTimer();
    // The view goes to the start before FollowPosition reads it, which brings the trackbar back to
    // 0 as well.
    if (m_view)
        m_view->Seek(0);
    FollowPosition();
    m_playing = 0;
    if (m_view)
        m_view->Stop();
    ShowPlayBitmaps(false);
    m_position = 0;
}

// Only the sign of frames counts: each call moves the view by one step.
void CMoviePlayer::StepBy(int frames)
{
    KillPlayTimer();
    if (m_view) {
        if (frames > 0)
            m_view->StepForward();
        else
            m_view->StepBackward();
    }
    FollowPosition();
    m_playing = 0;
    ShowPlayBitmaps(false);
}

void CMoviePlayer::OnStepBack() { StepBy(-1); }
void CMoviePlayer::OnStepForward() { StepBy(1); }

void CMoviePlayer::Track(UINT code)
{
    KillPlayTimer();
    if (code == TB_ENDTRACK)
        return;
    // The movie keeps playing where it was put; the button offers play again.
    m_position = m_trackbar.GetPos();
    m_playing = 0;
    if (m_view)
        m_view->Seek(m_position);
    ShowPlayBitmaps(false);
}

LRESULT CMoviePlayer::OnTrackbarScroll(WPARAM wParam, LPARAM lParam)
{
    // The trackbar is no scroll bar: it is known by its handle.
    if (lParam && HWND(lParam) == m_trackbar.GetSafeHwnd())
        Track(LOWORD(wParam));
    return 0;
}

void CMoviePlayer::OnTimer(UINT id)
{
    // With no timer running m_timer is -1, so a late tick of the old timer is ignored.
    if (int(id) == m_timer)
        FollowPosition();
}

void CMoviePlayer::OnMovieFinished(NMHDR*, LRESULT*)
{
    // A pause or stop has already set the buttons and the position, and a late notice must not put
    // the position back to 0.
    if (!m_playing)
        return;
    // The next Play starts from the beginning. The trackbar is left where it was.
    m_position = 0;
    m_playing = 0;
    ShowPlayBitmaps(false);
    KillPlayTimer();
}

LRESULT CMoviePlayer::OnSysColorChange(WPARAM wParam, LPARAM lParam)
{
    // The system colours are put into the pictures when they load, so a colour change means
    // loading them again. Windows sends this message to top-level windows only, hence the relay to
    // the trackbar.
    LoadBitmaps();
    if (m_trackbar.GetSafeHwnd())
        m_trackbar.SendMessage(WM_SYSCOLORCHANGE, wParam, lParam);
    return 0;
}

void CMoviePlayer::OnClose()
{
    KillPlayTimer();
    if (m_view) {
        CTWView* view = m_view;
        // Cleared first, so that OnDestroy and the destructor do not touch a view that has deleted
        // itself.
        m_view = nullptr;
        view->DestroyWindow();   // the view deletes itself and lets the movie go
    }
    DestroyWindow();
}

void CMoviePlayer::OnDestroy()
{
    // The view goes with the window (a player closed with its owner); it lets the movie
    // go itself.
    KillPlayTimer();
    m_view = nullptr;
    CDialog::OnDestroy();
}

// ---------------------------------------------------------------- QuickTime player

BOOL QTMoviePlayer::OpenMovie()
{
    if (m_path.IsEmpty()) {
        AfxMessageBox(IDS_FILE_NAME_EMPTY, MB_OK);
        return FALSE;
    }
    m_movie.SetPath(m_path);
    if (m_movie.Load() != kMediaOk)
        return Refuse();
    ShowMovie();
    return TRUE;
}

// ---------------------------------------------------------------- AVI player

BEGIN_MESSAGE_MAP(AVIMoviePlayer, CMoviePlayer)
    ON_MESSAGE(WM_WINDOWPOSCHANGED, OnWindowPosChanged)
END_MESSAGE_MAP()

BOOL AVIMoviePlayer::OpenMovie()
{
    m_movie.SetPath(m_path);
    // An empty path is refused before Load is tried; Refuse then shows its message without a file
    // name or reason.
    if (m_path.IsEmpty() || m_movie.Load() != kMediaOk)
        return Refuse();
    ShowMovie();
    return TRUE;
}

void AVIMoviePlayer::Play()
{
    // A movie at its end starts over.
    if (m_position >= m_trackbar.GetRangeMax())
        m_position = 0;
    CMoviePlayer::Play();
}

void AVIMoviePlayer::StepBy(int frames)
{
    // Pause stops the view first; the shared StepBy does not do that itself.
    if (m_playing)
        Pause();
    CMoviePlayer::StepBy(frames);
}

void AVIMoviePlayer::Track(UINT code)
{
    // Unlike in the shared player, dragging stops the movie, which then waits at the chosen place
    // until play is pressed. Further scroll codes of the same drag find it paused and only seek.
    if (m_playing)
        Pause();
    if (code == TB_ENDTRACK)
        return;
    m_position = m_trackbar.GetPos();
    if (m_view)
        m_view->Seek(m_position);
}

LRESULT AVIMoviePlayer::OnWindowPosChanged(WPARAM wParam, LPARAM lParam)
{
    // The default handling comes first, so the views are redrawn after the move or resize has been
    // dealt with.
    const LRESULT r = Default();
    (void)wParam;
    (void)lParam;
    // The sky under the player is drawn again.
    if (CDocument* doc = NXGetActiveDocument())
        doc->UpdateAllViews(nullptr);
    return r;
}

// ---------------------------------------------------------------- opening

namespace {

// Makes a player of the given class with its dialog window, or shows the matching message and
// returns null. A player whose window could not be made is deleted here.
template <class Player>
Player* CreatePlayer(CWnd* parent, const char* path, const char* createError, const char* initError)
{
    auto* p = new (std::nothrow) Player(parent);
    if (!p) {
        AfxMessageBox(createError, MB_OK);
        return nullptr;
    }
    if (!p->Create(IDD_MOVIE_PLAYER, parent)) {
        AfxMessageBox(initError, MB_OK);
        delete p;
        return nullptr;
    }
    // Set after Create, so that the path also becomes the window's caption.
    p->SetMoviePath(path);
    return p;
}

}  // namespace

QTMoviePlayer* CreateQTMoviePlayer(CWnd* parent, const char* path)
{
    return CreatePlayer<QTMoviePlayer>(parent, path, "Cannot create QTMoviePlayer", "Cannot initialize QTMoviePlayer");
}

AVIMoviePlayer* CreateAVIMoviePlayer(CWnd* parent, const char* path)
{
    return CreatePlayer<AVIMoviePlayer>(parent, path, "Cannot create AVIMoviePlayer",
                                        "Cannot initialize AVIMoviePlayer");
}

void OpenMovieOrTourFile(FrameLink* frame, const char* path)
{
    if (!path)
        return;
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '/');
    // A dot counts only after the last '/': "/tours.d/film" has no extension and ends in the
    // bad-extension message. Upper and lower case are treated alike.
    const char* ext = dot && (!slash || dot > slash) ? dot + 1 : "";
    if (strcasecmp(ext, "AVI") == 0) {
        // The result of OpenMovie is not needed, as it has already told the user about a failure.
        if (AVIMoviePlayer* p = CreateAVIMoviePlayer(FrameWindowOf(frame), path))
            p->OpenMovie();
    } else if (strcasecmp(ext, "MOV") == 0) {
        if (QTMoviePlayer* p = CreateQTMoviePlayer(FrameWindowOf(frame), path))
            p->OpenMovie();
    } else if (strcasecmp(ext, "GTR") == 0) {
        // The file was chosen by the user, so the tour player reads it where it lies. Its
        // path travels in the tour's parameter text, whose fields each end with ';': a
        // name that holds one (an entity such as "&amp;" does) would be cut there.
        if (std::strchr(path, ';'))
            AfxMessageBox(CString("Cannot open the tour\n\n") + path +
                              "\n\nIts name holds a ';', which a tour's file name cannot hold. Rename the file "
                              "without it.",
                          MB_OK);
        else if (frame)
            frame->OpenTour(CString(path) + ";NimboluxPlayer;0;1;", true);
    } else {
        AfxMessageBox(IDS_BAD_FILE_EXTENSION, MB_OK);
    }
    // OpenMovieOrTour reads the folder back into 256 bytes, so a longer path is not remembered.
    // The store happens whether or not the file could be opened.
    if (std::strlen(path) <= 255)
        SetMovieFolder(path);
}

void OpenMovieOrTour(FrameLink* frame)
{
    CString filter;
    filter.LoadString(IDS_MOVIE_FILE_FILTER);
    // The folder of the last movie or tour, or before the first the data tree's tours.
    char folder[256] = "";
    GetStoredMovieFolder(folder, sizeof folder);
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, FrameWindowOf(frame));
    dialog.m_strInitialDir = folder[0] ? folder : ResolveMediaPath("MEDIA:Tours");
    // Cancelling leaves the remembered folder as it was.
    if (dialog.DoModal() != IDOK)
        return;
    CWaitCursor wait;
    OpenMovieOrTourFile(frame, dialog.GetPathName());
}
