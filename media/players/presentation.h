// The presentation players: scripted shows of pictures, movies and sounds that play one
// after another in a play area, grouped into numbered entries. An optional button script
// puts option buttons (one per entry) and pictures around the play area; an optional
// progress control shows and sets how far the show has come. One dialog plays them all;
// the logo, the start screen and the lectures configure it with setters before it runs.
//
// Main script rows (TAB-separated, virtual paths):
//   ENTRY n next   start of entry n; at its end go on with entry next (0: stop)
//   MOOV movie     PICT picture ms     WAVE sound
//   MSND movie sound                   PSND picture sound
// Button script rows: OPTIONS_MEDIA picture; OPTION n x y w h srcX srcY; PICT n x y w h
// srcX srcY.
#pragma once
#include "document/dialogbases.h"
#include "mediaobjects/mediaview.h"
#include "platform/afx.h"
#include "res/resids.h"

#include <map>

class TextTable;
class WaveSound;
class CachedBitmap;
class FrameLink;

enum : UINT {
    IDD_PRESENTATION = IDD_EMPTY_BOX,  // every control is made at run time
    IDC_PLAY_AREA = 10000,
    IDC_PROGRESS_BUTTON = 10002,
    IDC_PROGRESS_BAR = 10003,
    IDC_OPTION_BASE = 10004,    // option n: 10004 + n
    IDC_PICTURE_BASE = 10100,   // picture n: 10100 + n
    IDC_INTRO_CHECK = 11000,
};

// Behaviour flags.
enum : int {
    kShowCloseAtEnd = 1,     // close when the script ends (without a button script)
    kShowClickCloses = 2,    // a click on the dialog or the play area closes it
    kShowEscapeCloses = 4,   // Escape (Cancel) closes it
    kShowEnterCloses = 8,    // Enter (OK) closes it
};

class CPresentationDialog : public CPalDialog {
public:
    // The pixels the buttons and pictures of a button script may cover in all (each view
    // keeps an image of its size): far more than any show's window holds. A script that asks
    // for more is not used, as one that cannot be read is not.
    static constexpr long long kMaxButtonScriptPixels = 4096LL * 4096LL;

    CPresentationDialog(UINT templateId, CWnd* parent, const CString& scriptPath);
    ~CPresentationDialog() override;

    void SetTitle(const CString& title) { m_title = title; }
    void SetWindowRect(int x, int y, int w, int h);
    void SetPlayViewRect(int x, int y, int w, int h);
    void SetAutoPlay() { m_autoPlay = 1; }
    void SetFlags(int flags) { m_flags = flags; }
    void SetBackgroundColor(COLORREF colour) { m_backgroundColor = colour; }
    void SetBackgroundImage(const CString& path, int x, int y);
    void SetProgressPicture(const CString& path, int x, int y, int w, int h);
    void SetButtonScript(const CString& path, BOOL notifyOnEnter);

    void GoToEntry(int n);
    void PlayRow(int row);
    void PlayNextItem();
    void PlayItem();
    void PauseItem();
    void StopItem();

    // State, for the frame and for tests.
    int GetCurrentRow() const { return m_currentRow; }
    int GetCurrentEntry() const { return m_currentEntry; }
    int GetNextEntry() const { return m_nextEntry; }
    int GetRowCount() const { return m_rowCount; }
    int GetOptionCount() const { return m_optionCount; }
    bool IsPlaying() const { return m_playing != 0; }
    bool IsFinished() const { return m_finished != 0; }
    bool IsPaused() const { return m_paused != 0; }
    MediaItem* GetCurrentItem() const { return m_item; }
    WaveSound* GetCurrentSound() const { return m_sound; }
    CTWDualView* GetPlayView() const { return m_pPlayView; }
    CTWStripView* GetProgressButton() const { return m_progressButton; }
    CTWSliderView* GetProgressBar() const { return m_progressBar; }
    CTWStripView* GetOption(int n) const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // Ends the show's window with the result (modal: the dialog's end).
    virtual void Close(int result);
    // Ends a show that has nothing to play as it opens: its script could not be read, or a
    // show that closes at its end has no item to begin with.
    void EndAtOnce();

    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnDestroy();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMediaNotify(UINT id, NMHDR* header, LRESULT* result);
    void OnToolTipText(NMHDR* header, LRESULT* result);
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    DECLARE_MESSAGE_MAP()

    // An option was clicked (id 10005 .. 10104).
    virtual void OnOptionClicked(UINT id);
    // Controls of a subclass, made after the background and before the play area.
    virtual void CreateExtraControls() {}

    bool LoadButtonScript();
    bool CreateProgressControls();
    bool LoadMainScript();
    bool IsEntryRow(int row) const;
    // At the end of an entry that has a next entry n: goes on with it.
    void ContinueWithEntry(int n);
    void SetProgressCell(int cell);
    void OnProgressBar(int value);
    void AddToolTip(CWnd* control);

    TextTable* m_script = nullptr;
    CString m_scriptPath;
    CString m_buttonScriptPath;
    CTWDualView* m_pPlayView = nullptr;
    MediaItem* m_item = nullptr;
    WaveSound* m_sound = nullptr;
    int m_windowX = 0, m_windowY = 0, m_windowW = 400, m_windowH = 400;
    int m_viewX = 0, m_viewY = 0, m_viewW = 400, m_viewH = 400;
    CString m_title;
    CTWStripView* m_progressButton = nullptr;
    CTWSliderView* m_progressBar = nullptr;
    CachedBitmap* m_progressPicture = nullptr;
    CString m_progressPath, m_backgroundPath;
    int m_progressX = 0, m_progressY = 0, m_progressW = 0, m_progressH = 0;
    CachedBitmap* m_background = nullptr;
    int m_backgroundX = 0, m_backgroundY = 0;
    CachedBitmap* m_buttonImage = nullptr;
    int m_autoPlay = 0;
    int m_hasBackground = 0, m_hasButtonScript = 0, m_hasProgress = 0;
    int m_notifyOnEnter = 0;
    int m_flags = kShowEscapeCloses;
    COLORREF m_backgroundColor = 0;
    int m_optionCount = 0;
    int m_rowCount = 0;
    int m_nextEntry = 0;
    int m_currentRow = 0;
    int m_playing = 0, m_finished = 0, m_paused = 0, m_seeking = 0;
    int m_currentEntry = 0;
    int m_initialising = 0;   // inside OnInitDialog
    int m_chaining = 0;       // inside ContinueWithEntry
    int m_pendingEntry = 0;   // the next entry an entry ended in the chain asks for
    std::map<int, CTWStripView*> m_options;   // option views by number
    HWND m_toolTip = nullptr;
    // The key flags (MK_CONTROL ...) of the last left press on a control of the dialog, as
    // the press had them: the option it presses is told of it while the press is handled.
    UINT m_pressFlags = 0;
};

// The start screen: a check box that says whether it plays at start-up and a "Main
// program" button; Ctrl with a click on an option opens the option's help page.
class CStartScreenDialog : public CPresentationDialog {
public:
    CStartScreenDialog(UINT templateId, CWnd* parent, const CString& scriptPath)
        : CPresentationDialog(templateId, parent, scriptPath) {}
    ~CStartScreenDialog() override;

protected:
    void CreateExtraControls() override;
    void OnOK() override;
    void OnCancel() override;
    void OnOptionClicked(UINT id) override;
    void SaveIntroduction();

    CButton* m_check = nullptr;
    CButton* m_mainProgram = nullptr;
};

// A lecture: modeless; Escape always closes it; it lets the frame know when it goes.
class CLectureDialog : public CPresentationDialog {
public:
    CLectureDialog(UINT templateId, CWnd* parent, const CString& scriptPath)
        : CPresentationDialog(templateId, parent, scriptPath) {}
    // The lecture ended while its window was being made (its script could not be read):
    // whoever made it destroys it then.
    bool EndedWhileMade() const { return m_endedWhileMade != 0; }

protected:
    void OnCancel() override;
    void Close(int result) override;
    void PostNcDestroy() override;

    int m_endedWhileMade = 0;
};

// Entry points. The logo (modal, closes by itself at its end), the start screen (modal;
// IDOK or IDCANCEL) and a lecture (modeless; the window, or null: also when its script
// could not be read). A show whose script cannot be read ends at once, after its message.
int RunLogoScreen(CWnd* parent);
int RunStartScreen(CWnd* parent);
CWnd* CreateLecturePlayer(FrameLink* frame, const char* script, const char* buttons, const char* progress,
                          const char* title, const int rect[4]);
