// The movie recorder (Tools, Movie Recorder, Ctrl+M): a small modeless dialog over the
// sky view that records the capture rectangle of every rendered view frame, with the
// chosen information lines drawn in, as one key frame of an AVI file.
#pragma once
#include "document/skyviewlink.h"
#include "media/players/moviebutton.h"
#include "media/recorder/captureframe.h"
#include "platform/vfw.h"
#include "res/resids.h"
#include <string>

class DibSurface;

// Captions of the eight information lines (loaded by the recorder's constructor).
extern CString g_InfoCaptions[8];
// The folder whose free space is checked before every frame (empty: no check).
extern CString g_MovieDrive;

class CMovieRecorderDialog : public CViewRecorder {
public:
    enum { IDD = IDD_MOVIE_RECORDER };
    enum Result { kOk = 0, kCancelled = 2, kBitmapFailure = 3, kAviFailure = 5 };

    CMovieRecorderDialog();
    ~CMovieRecorderDialog() override;

    void SetInfoOptions(InfoLineOptions* options) override { m_pInfoOptions = options; }
    BOOL CreateRecorder(const RECT& rect, SkyViewLink* view, DibSurface* surface) override;
    void OnViewPaint(CWnd* skyWnd) override;
    void OnViewFrame() override;
    void EraseCaptureFrame(CDC* windowDC, CDC* imageDC) override;
    void DrawCaptureFrame(CWnd* skyWnd) override;

    // Copies the rectangle into the overlay (flag 1) and draws the information lines
    // into it and onto the sky window.
    void GrabFrame(int flag);
    int WriteFrame();
    // The value of information line 0-7 (0 the field of view across the rectangle).
    void FormatInfoValue(int line, CString& out);
    void ShowSizeAndPosition();
    void ShowCounters();

    InfoLineOptions* GetInfoOptions() const { return m_pInfoOptions; }
    int IsRecording() const { return m_recording; }
    int IsPaused() const { return m_paused; }
    int GetFrameRate() const { return m_framesPerSecond; }
    void SetFrameRate(int rate);
    RECT GetCaptureRect() const { return m_captureFrame.GetRect(); }
    void SetCaptureSize(int width, int height);
    int GetFramesWritten() const { return m_framesWritten; }
    const CString& GetFilePath() const { return m_filePath; }
    CaptureFrame& GetCaptureFrame() { return m_captureFrame; }

    afx_msg void OnRecord();
    afx_msg void OnPause();
    afx_msg void OnOneFrame();
    afx_msg void OnStop();
    afx_msg void OnOptions();
    afx_msg void OnClose();
    afx_msg LRESULT OnDrawItemMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    void PostNcDestroy() override;

    CFont m_font;
    CMovieButton m_recordButton, m_pauseButton, m_oneFrameButton, m_stopButton, m_closeButton;
    CaptureFrame m_captureFrame;
    FrameOverlay m_overlay;
    PAVIFILE m_pAviFile = nullptr;
    PAVISTREAM m_pCompressedStream = nullptr;
    PAVISTREAM m_pStream = nullptr;
    void* m_pFrameBits = nullptr;
    HGLOBAL m_hDibHeader = nullptr;
    CString m_filePath;
    CString m_recordingPath;   // the temporary file beside it that takes the frames
    int m_recordingFd = -1;    // that file, held locked while the recording writes it
    DibSurface* m_pSurface = nullptr;
    SkyViewLink* m_pView = nullptr;
    int m_recording = 0;
    int m_paused = 0;
    int m_framesWritten = 0;
    int m_frameBytes = 0;
    InfoLineOptions* m_pInfoOptions = nullptr;
    int m_ready = 0;
    int m_framesPerSecond = 10;

    // Where Save As starts: the last movie's folder, or the user's own folder.
    static std::string MovieSaveFolder();
    // The screen place of the recorder's window of that size: the sky's top-left corner,
    // or right of the panel columns that lie there.
    CPoint PlaceBesidePanels(CSize size) const;

private:
    int AskMovieFile();
    int CreateStream();
    int ChooseCompressionOptions();
    void ReleaseStreams();
    void ReleaseFile();
    void SetIdleState();
    void SetRecordingState();
    void DrawInfoLine(CDC* dc, const char* caption, const char* value, int offset);
    void ShowError(UINT stringId, const char* fallback);
    // Says so when a recording ends before the sky gave it a frame (no file is left).
    void TellIfNothingRecorded();
    void Close();
};

// The file a recording of the movie writes its frames to, beside it: a new file named
// ".recording-<movie's name>-XXXXXX" (six letters or digits), mode 0644 less the umask, held
// locked and marked as a recording's own with an extended attribute from before it has that
// name (made as a save's temporary file is made) for as long as the descriptor stays open
// (the lock ends with the process, however it ends). The descriptor, or -1 with errno set;
// temp takes the file's path.
int OpenRecordingFile(const std::string& movie, std::string& temp);
// Removes from the movie's folder the files that recordings ended before their end (the
// program killed, the machine stopped) left there, whatever movie they were for: only a
// regular file of this user, never a link, named as a recording's file AND carrying the
// mark, that no recording holds now. A file another running recording writes stays; so
// does one that only looks alike, and on a file system without extended attributes nothing
// is removed. The count removed.
int RemoveRecordingLeftovers(const std::string& movie);

// The movie options dialog (the recorder's Options button).
class CMovieOptionsDialog;

// Makes the recorder available to the sky view.
void InstallMovieRecorder();
