// The macro recorder and guided-tour player: one strip window that plays a tour file
// frame by frame (a frame is a braced block or one statement, with an optional caption
// in double quotes) under the tour player bar, or records the user's changes as
// command-language groups with captions and writes them to a macro file.
#pragma once
#include "document/command.h"
#include "app/tourbar.h"
#include "platform/afx.h"
#include <cstdint>
#include <string>
#include <vector>

class CMainFrame;
class CNX3Doc;
class CNX3View;
class CCommandHistory;

extern int32_t g_RecorderOpen;  // set while a recorder or tour window exists

// Limits of the tour parameter fields (title and audio flag are cut to them).
constexpr size_t kTourTitleMax = 127;
constexpr size_t kTourAudioMax = 15;
constexpr size_t kTourFileMax = 511;
// A tour named by the program's content (a link, the Home page) is a path of the data
// tree, whose names have at most 255 characters.
constexpr size_t kContentPathMax = 255;
// What a tour or macro file may hold: larger files and longer captions are refused.
constexpr size_t kTourMaxBytes = size_t(1) << 20;
constexpr size_t kTourCaptionMax = 4096;

// Takes the first ';'-ended field off the front of the text (tabs become blanks; a
// field without ';' takes the rest), cut to max characters. An empty text leaves
// the field empty.
std::string SplitTourParams(std::string& text, size_t max);
// Splits tour or macro text (length counts the terminating zero) into frames.
std::vector<std::string> SplitFrames(const char* text, size_t length);
// Takes the caption out of a frame: the text between its first and last double quote
// when the first is not at position 0; the quotes and what lies between leave the
// frame; two quotes together inside it stand for one quote of the caption, and a quote
// alone, carriage returns and line feeds are left out. 0: no caption; 1: a caption; -1: a
// single quote (the frame stays as it is).
int ExtractCaption(std::string& frame, std::string& caption);

// Writes a macro file whole (0, or the errno of the step that failed); the atomic
// replace of the platform, which tests swap for one that fails.
using MacroFileWriter = int (*)(const std::string& path, const void* data, size_t size);
extern MacroFileWriter g_MacroFileWriter;

class CMRecorderWnd : public CWnd {
public:
    // history: recorder mode; file and title: a tour.
    CMRecorderWnd(CNX3Doc* doc, CNX3View* view, CCommandHistory* history, const char* file, const char* title,
                  bool trustedPath);
    ~CMRecorderWnd() override;

    void FrameDone();
    void PlayFrame();
    void StepFrame(int code);
    void StartRecording();
    // While a recording runs (its timer calls this): the counter shows the group being
    // recorded, and a caption typed before a newer group was recorded is stored with its
    // own group; the box keeps the text, and the next typing in it is a caption of its own.
    void FollowRecording();
    void Rewind();
    // The recorder's Open and Save on a named file (the buttons ask for the name).
    BOOL OpenMacroFile(const char* path);
    BOOL SaveMacroFile(const char* path);
    // Close of the tour: ends the running frame with its end work and goes.
    void CloseTour();

    CTourPlayerBar* GetBar() { return m_pBar; }
    CString GetCaptionText() const;
    CString GetCounterText() const;
    int32_t GetFrameCount() const { return m_frameCount; }
    int32_t GetCurrentFrame() const { return m_curFrame; }
    const std::vector<std::string>& GetFrames() const { return m_frames; }
    std::vector<std::string>& Captions() { return m_captions; }
    BOOL IsRecorder() const { return m_isRecorder != 0; }
    CEdit& CaptionEdit() { return m_captionEdit; }

    // The window being shown; null when there is none.
    static CMRecorderWnd* Active() { return s_active; }

    CFont m_lightFont, m_boldFont;
    CNX3View* m_pView;
    CNX3Doc* m_pDoc;
    CCommandHistory* m_pHistory;
    KeyWordTable m_keyWords;
    CommandHandlerTable m_handlers;
    CTourPlayerBar* m_pBar;
    std::vector<std::string> m_frames;
    std::vector<std::string> m_captions;
    CButton m_openButton, m_saveButton, m_closeButton, m_audioCheck;
    CEdit m_captionEdit;
    CProgressCtrl m_progress;
    CStatic m_counter, m_framesLabel;
    CRect m_titleRect{2, 2, 386, 22};
    int32_t m_frameCount = 0;
    int32_t m_curFrame = 0;
    // The group a caption being typed belongs to: the history's current group when the
    // typing began (the first group when none was recorded yet, the next one when the
    // current group's caption was typed before that group was recorded); -1 when nothing
    // typed waits to be stored.
    int32_t m_captionGroup = -1;
    // The history's current group when that typing began: once a newer group is recorded
    // the typing is finished, and the next one is for a group of its own.
    int32_t m_captionBase = -1;
    // The newest group whose caption was typed before the group itself was recorded (-1:
    // none): a caption typed while it is the current group describes the group after it.
    int32_t m_aheadGroup = -1;
    // The caption box's text as the last change left it, while it belongs to
    // m_captionGroup.
    std::string m_typedText;
    // A recording runs: from Record to Stop.
    bool m_following = false;
    int16_t m_isRecorder = 0;
    int16_t m_audio = 0;
    std::string m_fileName;
    std::string m_title;
    bool m_trustedPath = false;
    CMainFrame* m_pFrame = nullptr;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg LRESULT OnSysColorChangeMsg(WPARAM, LPARAM);
    afx_msg void OnOpenMacro();
    afx_msg void OnSaveMacro();
    afx_msg void OnAudio();
    afx_msg void OnCloseButton();
    afx_msg void OnCtrlB() {}
    afx_msg void OnCaptionChange();
    afx_msg void OnTimer(UINT id);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg LRESULT OnPlayerCommand(WPARAM, LPARAM);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    void SetCounter(const char* format, int a, int b);
    // Stores the caption box's text, when the user changed it, as the caption of the
    // group it was typed for (dropped when that group has no caption slot).
    void StoreTypedCaption();
    // The history takes each change as a group of the recording: from Record until the
    // recording is saved or a file is opened (Stop ends the following, not the recording).
    bool TakesGroups() const;
    // Keeps a caption for group index; while the history takes groups the list grows to
    // hold it.
    void KeepCaption(int index, const std::string& text);
    // Stores what was typed for m_captionGroup; the next typing is a caption of its own.
    void PassToNewGroup();
    // The first change in the caption box since the last store: ties the typing to its group.
    void BeginTyping();
    void ShowRecordedGroup();
    // The recorder's strip, a window of its own, keeps its frame on the screen: once the
    // window manager has put its border around the strip, a strip that runs past the
    // screen's right edge gives up the border's width there, keeping its left edge.
    void KeepOnScreen();
    int m_placing = 0;
    static CMRecorderWnd* s_active;
};

// Creates the recorder (history, no parameters) or the tour player (parameters
// "file;title;audio;x;", no history) over the view; null when one exists already or
// it cannot be made. trustedPath: the tour's file was chosen in a file dialog.
CMRecorderWnd* CreateRecorderWindow(CMainFrame* frame, CNX3Doc* doc, CNX3View* view, CCommandHistory* history,
                                    const char* tourParameters, bool trustedPath);
