// The movie players: small modeless windows above the sky that play an AVI or QuickTime
// movie with a row of controls under the picture (play/pause, stop, a position trackbar,
// step back, step forward), and File > Open Movie / Tour, which opens a movie in one or
// hands a tour to the frame's tour player.
//
// Both players show the movie through the program's movie services in a media view.
// The AVI player keeps its own control behaviour (play at the end starts over, stepping
// and dragging pause a playing movie first, moving the window redraws the sky) but has
// no video device of its own: AVI files decode through the same services as QuickTime.
#pragma once
#include "mediaobjects/mediaview.h"
#include "mediaobjects/movieitem.h"
#include "media/players/moviebutton.h"
#include "platform/afx.h"
#include "res/resids.h"
#include "platform/doc_dialog.h"

class FrameLink;

// Controls of the players' template (IDD_MOVIE_PLAYER).
enum : UINT {
    IDC_MOVIE_PLAY = 2031,
    IDC_MOVIE_STOP = 1002,
    IDC_MOVIE_STEP_BACK = 1014,
    IDC_MOVIE_STEP_FORWARD = 1004,
    IDC_MOVIE_TRACKBAR = 2032,
    IDC_MOVIE_VIEW = 7999,
};

// The controls and behaviour both players share.
class CMoviePlayer : public CDialog {
public:
    explicit CMoviePlayer(CWnd* parent);
    ~CMoviePlayer() override;

    // Stores the path and makes it the window's title.
    void SetMoviePath(const char* path);
    // Loads, sizes, lays out and shows the movie; FALSE when there is nothing to show.
    virtual BOOL OpenMovie() = 0;

    BOOL IsMoviePlaying() const { return m_playing; }
    int GetKeptPosition() const { return m_position; }
    CTWView* GetView() const { return m_view; }
    QTMovie& GetMovie() { return m_movie; }
    CSliderCtrl& GetTrackbar() { return m_trackbar; }
    // The bitmap set the play button shows: "M_PLAY" or "M_PAUSE".
    const char* GetPlayButtonSet() const { return m_playSet; }

    static constexpr UINT kTimerId = 1;

protected:
    BOOL OnInitDialog() override;
    void PostNcDestroy() override { delete this; }
    void OnOK() override {}
    void OnCancel() override { OnClose(); }

    afx_msg void OnPlayPause();
    afx_msg void OnStopButton();
    afx_msg void OnStepBack();
    afx_msg void OnStepForward();
    afx_msg LRESULT OnTrackbarScroll(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT id);
    afx_msg void OnMovieFinished(NMHDR*, LRESULT*);
    afx_msg LRESULT OnSysColorChange(WPARAM, LPARAM);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    virtual void Play();
    virtual void Pause();
    virtual void StepBy(int frames);
    virtual void Track(UINT code);

    // Makes the view for the loaded movie, sizes the window to the movie and shows it.
    void ShowMovie();
    // A movie that cannot be opened: "Unable to open Movie" with the file and the reason,
    // then the player goes. FALSE, for OpenMovie to return.
    BOOL Refuse();
    void LoadBitmaps();
    void ShowPlayBitmaps(bool pause);
    void LayOut(int w, int h);
    void StartTimer();
    void KillPlayTimer();
    void FollowPosition();

    CMovieButton m_play, m_stop, m_stepForward, m_stepBack;
    CSliderCtrl m_trackbar;
    CString m_path;
    int m_playing = 0;
    CTWView* m_view = nullptr;
    QTMovie m_movie;
    int m_position = 0;
    int m_timer = -1;
    const char* m_playSet = "M_PLAY";
};

class QTMoviePlayer : public CMoviePlayer {
public:
    explicit QTMoviePlayer(CWnd* parent) : CMoviePlayer(parent) {}
    BOOL OpenMovie() override;
};

class AVIMoviePlayer : public CMoviePlayer {
public:
    explicit AVIMoviePlayer(CWnd* parent) : CMoviePlayer(parent) {}
    BOOL OpenMovie() override;

protected:
    afx_msg LRESULT OnWindowPosChanged(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
    void Play() override;
    void StepBy(int frames) override;
    void Track(UINT code) override;
};

// A player window for the movie file, or null after a message. Its OpenMovie refuses a
// file that cannot be loaded with a message that names the file and the reason, and the
// window goes.
QTMoviePlayer* CreateQTMoviePlayer(CWnd* parent, const char* path);
AVIMoviePlayer* CreateAVIMoviePlayer(CWnd* parent, const char* path);
// Opens the movie file in the player its extension calls for (AVI, MOV); a tour (GTR)
// goes to the frame's tour player, unless its name holds a ';' (which its parameter text
// cannot carry): that is refused with the reason; any other extension shows "Error in File
// Extension". The file's folder becomes the next Open's initial folder.
void OpenMovieOrTourFile(FrameLink* frame, const char* path);
// File > Open Movie / Tour: the file chooser, then OpenMovieOrTourFile.
void OpenMovieOrTour(FrameLink* frame);
