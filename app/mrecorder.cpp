// The macro recorder and guided-tour player window.
#include "app/mrecorder.h"
#include "document/cmdtargets.h"
#include "document/history.h"
#include "app/mainfrm.h"
#include "document/mediapaths.h"
#include "document/nx3doc.h"
#include "panels/panelmanager.h"
#include "app/nx3view.h"
#include "framework/byteorder.h"
#include "framework/skyutil.h"
#include "platform/core_atomicfile.h"
#include "platform/doc_filedialog.h"
#include "platform/core_regularfile.h"
#include "res/resids.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

int32_t g_RecorderOpen = 0;
CMRecorderWnd* CMRecorderWnd::s_active = nullptr;
MacroFileWriter g_MacroFileWriter = NXReplaceFile;

namespace {

enum ControlId : UINT {
    kOpenButton = 10, kSaveButton = 11, kCaptionEdit = 12, kProgress = 13, kBar = 14, kAudioCheck = 16,
    kCloseButton = 18, kFramesLabel = 19, kCounter = 20,
};
// While a recording runs, the window looks at the history this often.
constexpr UINT kFollowTimer = 21;
constexpr UINT kFollowPeriodMs = 100;

// The recorder's strip: its controls take the first 640 columns; 62 rows high.
constexpr int kStripControlsWidth = 640, kStripHeight = 62;

void FrameDoneHook()
{
    if (CMRecorderWnd* w = CMRecorderWnd::Active())
        w->FrameDone();
}

// The counter's box (523, 6) - (561, 22) beside the progress bar (446, 6) - (520, 20), in
// the window's coordinates. The recorder's Open button begins at 558: there the counter's
// text ends before it.
constexpr int kCounterLeft = 523, kCounterTop = 6, kCounterRight = 561, kCounterBottom = 22;
constexpr int kProgressLeft = 446, kProgressTop = 6, kProgressBottom = 20, kProgressGap = 3, kProgressMin = 20;

// Shows a counter's text in a box that holds it whole: a text wider than the box (a tour of
// a thousand frames or more) widens the box to the left, over the end of the progress bar.
void ShowCounter(CMRecorderWnd& w, const char* text)
{
    if (!w.m_counter.GetSafeHwnd())
        return;
    int right = kCounterRight;
    if (w.m_openButton.GetSafeHwnd()) {
        CRect open;
        w.m_openButton.GetWindowRect(&open);
        w.ScreenToClient(&open);
        right = std::min(right, int(open.left) - 1);
    }
    int width = 0;
    {
        CClientDC dc(&w.m_counter);
        CFont* font = w.m_counter.GetFont();
        CFont* old = font ? dc.SelectObject(font) : nullptr;
        width = int(dc.GetTextExtent(text, int(std::strlen(text))).cx);
        if (old)
            dc.SelectObject(old);
    }
    // Two columns of margin on each side of the centred text.
    const int left = std::max(kProgressLeft + kProgressMin + kProgressGap, std::min(kCounterLeft, right - width - 4));
    w.m_counter.SetWindowPos(nullptr, left, kCounterTop, right - left, kCounterBottom - kCounterTop,
                             SWP_NOZORDER | SWP_NOACTIVATE);
    if (w.m_progress.GetSafeHwnd())
        w.m_progress.SetWindowPos(nullptr, kProgressLeft, kProgressTop, left - kProgressGap - kProgressLeft,
                                  kProgressBottom - kProgressTop, SWP_NOZORDER | SWP_NOACTIVATE);
    w.m_counter.SetWindowText(text);
}

std::string Cut(std::string s, size_t max)
{
    if (s.size() > max)
        s.resize(max);
    return s;
}

// A name as a message shows it: a very long one is cut, so that the message stays readable.
std::string ShownName(const std::string& name)
{
    constexpr size_t kShown = 120;
    return name.size() > kShown ? name.substr(0, kShown) + "..." : name;
}

std::string CantPlay(const std::string& name, const std::string& why)
{
    return "Can't play " + ShownName(name) + ":\n" + why;
}

// Why the tour file could not be read, from the errno of the read.
std::string ReadFailure(int error, const std::string& path)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return "there is no such file.";
    case EISDIR: return "it is a folder, not a tour.";
    case ENXIO: return "it is not a file but a device or a pipe.";
    case EACCES:
    case EPERM: return "you may not read it.";
    case EFBIG: {
        std::error_code ec;
        const uintmax_t size = std::filesystem::file_size(path, ec);
        return "it is " + (ec ? std::string("larger than 1 MB") : std::to_string(size) + " bytes long") +
               ", more than the " + std::to_string(kTourMaxBytes) + " bytes a tour may have.";
    }
    default: return std::string("it could not be read (") + std::strerror(error) + ").";
    }
}

// A tour or macro is text of at most kTourMaxBytes: a file holding a zero byte is refused,
// with the place of the first one, instead of playing what comes before it as the whole
// tour; so are a tour of no frame and one with a caption longer than kTourCaptionMax, which
// the caption box could not show without keeping the program waiting. Empty when the
// frames can be played; else the message that refuses the file.
std::string ReadTourFrames(const std::string& name, const std::string& path, std::vector<std::string>& frames)
{
    frames.clear();
    std::string text;
    bool opened = false;
    if (!NXReadRegularFile(path, text, kTourMaxBytes, &opened)) {
        const int error = errno;
        return CantPlay(name, ReadFailure(opened || error ? error : EIO, path));
    }
    const size_t zero = text.find('\0');
    if (zero != std::string::npos)
        return CantPlay(name, "it holds a zero byte (byte " + std::to_string(zero + 1) + " of " +
                                  std::to_string(text.size()) + "), and a tour is text.");
    frames = SplitFrames(text.c_str(), text.size() + 1);
    if (frames.empty())
        return CantPlay(name, "it holds no frame: the tour is empty.");
    for (size_t i = 0; i < frames.size(); ++i) {
        std::string frame = frames[i], caption;
        if (ExtractCaption(frame, caption) > 0 && caption.size() > kTourCaptionMax) {
            frames.clear();
            return CantPlay(name, "the caption of frame " + std::to_string(i + 1) + " is " +
                                      std::to_string(caption.size()) + " characters long, more than the " +
                                      std::to_string(kTourCaptionMax) + " a caption may have.");
        }
    }
    return std::string();
}

// True when an existing file may not be written by its mode (no write permission at all, or
// none for this user).
bool IsReadOnlyFile(const char* path)
{
    struct stat st;
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path, W_OK) != 0;
}

// A caption as a macro file holds it, between its two double quotes, and as the file gives it
// back: a caption is read without line breaks, so each one is written as a blank; a brace
// would end or open a frame, so it is written as the round bracket it looks most like; a
// caption longer than a tour may hold keeps its first kTourCaptionMax characters; a double
// quote of its own is written twice.
std::string PlainCaption(const std::string& typed, bool cut = true)
{
    std::string plain;
    for (size_t i = 0; i < typed.size(); ++i) {
        const char c = typed[i];
        if (c == '\r' && i + 1 < typed.size() && typed[i + 1] == '\n')
            continue;   // CR LF: one blank, for the LF
        plain += c == '\r' || c == '\n' ? ' ' : c == '{' ? '(' : c == '}' ? ')' : c;
    }
    if (cut && plain.size() > kTourCaptionMax)
        plain.resize(kTourCaptionMax);
    return plain;
}

std::string MacroFileCaption(const std::string& typed)
{
    std::string written;
    for (const char c : PlainCaption(typed)) {
        written += c;
        if (c == '"')
            written += '"';
    }
    return written;
}

// A caption as a message quotes it: its start, on one line.
std::string QuotedCaption(const std::string& caption)
{
    constexpr size_t kShown = 40;
    std::string shown = caption.substr(0, kShown);
    for (char& c : shown)
        if (c == '\r' || c == '\n')
            c = ' ';
    return "\"" + shown + (caption.size() > kShown ? "...\"" : "\"");
}

// What a macro file of `groups` groups cannot keep of these captions as typed, a line for each
// caption; empty when it keeps them all.
std::string CaptionsNotKept(const std::vector<std::string>& captions, int groups)
{
    constexpr int kMostLines = 12;
    std::string said;
    int lines = 0, more = 0;
    const auto say = [&](const std::string& line) {
        if (lines++ < kMostLines)
            said += "- " + line + "\n";
        else
            ++more;
    };
    for (size_t i = 0; i < captions.size(); ++i) {
        const std::string& c = captions[i];
        if (c.empty())
            continue;
        const std::string change = "change " + std::to_string(i + 1);
        if (int(i) >= groups) {
            say("the caption " + QuotedCaption(c) + " was typed for a change that was not made: it is not saved "
                "(make that change first to keep it).");
            continue;
        }
        std::string changed;
        if (c.find_first_of("\r\n") != std::string::npos)
            changed += ", its line breaks as blanks";
        if (c.find_first_of("{}") != std::string::npos)
            changed += ", its braces as round brackets";
        if (!changed.empty())
            say("the caption of " + change + " is saved with" + changed.substr(1) + ".");
        const size_t length = PlainCaption(c, false).size();
        if (length > kTourCaptionMax)
            say("the caption of " + change + " has " + std::to_string(length) + " characters, more than the " +
                std::to_string(kTourCaptionMax) + " a macro may hold: its first " + std::to_string(kTourCaptionMax) +
                " are saved.");
    }
    if (more > 0)
        said += "- and " + std::to_string(more) + " more.\n";
    return said;
}

// OnCreate refused the tour with a message of its own: no second message for the window.
bool g_refusedWithMessage = false;

}  // namespace

std::string SplitTourParams(std::string& text, size_t max)
{
    if (text.empty())
        return std::string();
    const size_t semi = text.find(';');
    std::string field = text.substr(0, semi);
    text.erase(0, semi == std::string::npos ? text.size() : semi + 1);
    for (char& c : field)
        if (c == '\t')
            c = ' ';
    return Cut(field, max);
}

std::vector<std::string> SplitFrames(const char* text, size_t length)
{
    std::vector<char*> blocks;
    if (text && length > 1 && length < size_t(INT32_MAX))
        SplitStatementsInto(text, int(length), blocks);
    std::vector<std::string> frames;
    frames.reserve(blocks.size());
    for (char* b : blocks) {
        frames.emplace_back(b);
        FW_BlockFree(b);
    }
    return frames;
}

int ExtractCaption(std::string& frame, std::string& caption)
{
    caption.clear();
    const size_t start = frame.find('"');
    if (start == std::string::npos || start == 0)
        return 0;
    const size_t end = frame.rfind('"');
    if (end == start)
        return -1;
    // Two double quotes together stand for one in the caption (the recorder writes a
    // caption's own quotes so); a quote alone, a carriage return and a line feed are left out.
    for (size_t i = start + 1; i < end; ++i) {
        if (frame[i] == '"') {
            if (i + 1 < end && frame[i + 1] == '"')
                caption += frame[++i];
        } else if (frame[i] != '\r' && frame[i] != '\n') {
            caption += frame[i];
        }
    }
    frame.erase(start, end - start + 1);
    return 1;
}

// ---- the window ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMRecorderWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_SYSCOLORCHANGE, OnSysColorChangeMsg)
    ON_COMMAND(kOpenButton, OnOpenMacro)
    ON_COMMAND(kSaveButton, OnSaveMacro)
    ON_COMMAND(kAudioCheck, OnAudio)
    ON_COMMAND(kCloseButton, OnCloseButton)
    ON_COMMAND(33284, OnCtrlB)
    ON_EN_CHANGE(kCaptionEdit, OnCaptionChange)
    ON_WM_TIMER()
    ON_WM_MOVE()
    ON_WM_SIZE()
    ON_MESSAGE(UM_POPUP_LIST_RESULT, OnPlayerCommand)
END_MESSAGE_MAP()

CMRecorderWnd::CMRecorderWnd(CNX3Doc* doc, CNX3View* view, CCommandHistory* history, const char* file,
                             const char* title, bool trustedPath)
    : m_pView(view), m_pDoc(doc), m_pHistory(history), m_pBar(new CTourPlayerBar),
      m_fileName(file ? file : ""), m_title(title ? title : ""), m_trustedPath(trustedPath)
{
    KeyWordTable::Init();
    CommandHandlerTable::Init();
    if (history)
        m_isRecorder = 1;
    s_active = this;
    g_CommandLanguageServices.frameDone = FrameDoneHook;
}

CMRecorderWnd::~CMRecorderWnd()
{
    if (s_active == this) {
        s_active = nullptr;
        g_CommandLanguageServices.frameDone = nullptr;
    }
    delete m_pBar;
}

void CMRecorderWnd::SetCounter(const char* format, int a, int b)
{
    char text[32];
    std::snprintf(text, sizeof text, format, a, b);
    ShowCounter(*this, text);
}

CString CMRecorderWnd::GetCaptionText() const
{
    CString s;
    if (m_captionEdit.GetSafeHwnd())
        m_captionEdit.GetWindowText(s);
    return s;
}

CString CMRecorderWnd::GetCounterText() const
{
    CString s;
    if (m_counter.GetSafeHwnd())
        m_counter.GetWindowText(s);
    return s;
}

int CMRecorderWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    m_pBar->SetPreviousButton(0);
    m_pBar->SetRecorderMode(m_isRecorder);
    if (!m_pBar->CreateBar(this, CRect(395, 30, 530, 50), kBar))
        return -1;
    const bool recorder = m_isRecorder != 0;
    if (recorder) {
        m_openButton.Create("Open", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(558, 3, 599, 24), this, kOpenButton);
        m_saveButton.Create("Save", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(600, 3, 638, 24), this, kSaveButton);
        m_captionEdit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL | ES_AUTOVSCROLL | ES_WANTRETURN,
                             CRect(3, 24, 386, 58), this, kCaptionEdit);
        m_title = "Macro Recorder";
    } else {
        CString close, audio;
        close.LoadString(IDS_CLOSE);
        audio.LoadString(IDS_AUDIO_COMMENTARY);
        m_closeButton.Create(close, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(562, 3, 636, 27), this,
                             kCloseButton);
        if (m_audio) {
            m_audioCheck.Create(audio, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(528, 33, 640, 49), this,
                                kAudioCheck);
            m_audioCheck.SetCheck(1);
        }
        m_captionEdit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL,
                             CRect(3, 2, 386, 58), this, kCaptionEdit);
        m_captionEdit.SetModify(FALSE);
        g_TourRunning = 1;
    }
    CString frames;
    frames.LoadString(IDS_FRAMES);
    m_framesLabel.Create(frames, WS_CHILD | WS_VISIBLE | SS_CENTER, CRect(391, 4, 443, 22), this, kFramesLabel);
    m_progress.Create(WS_CHILD | WS_VISIBLE, CRect(kProgressLeft, kProgressTop, 520, kProgressBottom), this, kProgress);
    m_counter.Create("00:00", WS_CHILD | WS_VISIBLE | SS_CENTER,
                     CRect(kCounterLeft, kCounterTop, kCounterRight, kCounterBottom), this, kCounter);
    const BOOL light = m_lightFont.CreateFont(-8, 0, 0, 0, FW_LIGHT, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                              CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, 0x20, "MS Sans Serif");
    const BOOL bold = m_boldFont.CreateFont(-10, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                            CLIP_DEFAULT_PRECIS, PROOF_QUALITY, 0x20, "MS Sans Serif");
    if (light && bold) {
        for (CWnd* w : {static_cast<CWnd*>(&m_captionEdit), static_cast<CWnd*>(&m_counter),
                        static_cast<CWnd*>(&m_framesLabel), static_cast<CWnd*>(&m_audioCheck)})
            if (w->GetSafeHwnd())
                w->SetFont(&m_lightFont);
        if (m_closeButton.GetSafeHwnd())
            m_closeButton.SetFont(&m_boldFont);
    } else {
        m_lightFont.DeleteObject();
        m_boldFont.DeleteObject();
    }
    ShowCounter(*this, "00:00");
    if (!recorder) {
        // A tour's file is a content path, confined to the data tree, unless the user
        // chose it in a file dialog.
        std::string refused;
        const size_t longest = m_trustedPath ? kTourFileMax : kContentPathMax;
        if (m_fileName.size() > longest) {
            refused = CantPlay(m_fileName, "its name is " + std::to_string(m_fileName.size()) +
                                               " characters long, more than the " + std::to_string(longest) +
                                               (m_trustedPath ? " a tour's name may have."
                                                              : " a path of the program's data may have."));
        } else if (m_fileName.empty()) {
            refused = "Can't play the tour: it names no file.";
        } else if (!m_trustedPath && !IsContainedVirtualPath(m_fileName.c_str())) {
            refused = CantPlay(m_fileName, "its path leads outside the program's data.");
        } else {
            const std::string path = m_trustedPath ? m_fileName : std::string(ResolveMediaPath(m_fileName.c_str()));
            refused = ReadTourFrames(m_fileName, path, m_frames);
            m_frameCount = int32_t(m_frames.size());
        }
        if (!refused.empty()) {
            AfxMessageBox(refused.c_str(), MB_OK | MB_ICONEXCLAMATION);
            g_refusedWithMessage = true;
            return -1;
        }
    }
    return 0;
}

BOOL CMRecorderWnd::OnEraseBkgnd(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
    CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = static_cast<CBrush*>(dc->SelectStockObject(NULL_BRUSH));
    dc->Rectangle(&r);
    if (m_isRecorder) {
        dc->FillSolidRect(&m_titleRect, ::GetSysColor(COLOR_ACTIVECAPTION));
        dc->Rectangle(&m_titleRect);
        CFont* oldFont = m_boldFont.GetSafeHandle() ? dc->SelectObject(&m_boldFont) : nullptr;
        dc->SetTextColor(::GetSysColor(COLOR_CAPTIONTEXT));
        dc->SetBkColor(::GetSysColor(COLOR_ACTIVECAPTION));
        dc->TextOut(m_titleRect.left + 2, m_titleRect.top + 2, m_title.c_str(), int(m_title.size()));
        if (oldFont)
            dc->SelectObject(oldFont);
    }
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    return TRUE;
}

LRESULT CMRecorderWnd::OnSysColorChangeMsg(WPARAM, LPARAM)
{
    if (m_pBar && m_pBar->GetSafeHwnd())
        m_pBar->SendMessage(WM_SYSCOLORCHANGE);
    Invalidate(TRUE);
    return 0;
}

void CMRecorderWnd::FrameDone()
{
    if (m_pBar)
        m_pBar->FrameDone();
}

void CMRecorderWnd::PlayFrame()
{
    if (m_curFrame < 0 || m_curFrame >= int32_t(m_frames.size())) {
        // No frame to play (an empty tour): an empty caption and an idle bar.
        if (m_captionEdit.GetSafeHwnd())
            m_captionEdit.SetWindowText("");
        FrameDone();
        return;
    }
    std::string frame = m_frames[size_t(m_curFrame)];
    std::string caption;
    if (ExtractCaption(frame, caption) < 0)
        AfxMessageBox("Found unclose text!!", MB_OK);
    if (m_captionEdit.GetSafeHwnd()) {
        m_captionEdit.SetWindowText(caption.c_str());
        m_captionEdit.Invalidate(TRUE);
        m_captionEdit.UpdateWindow();
    }
    g_FastForwardSticky = 0;
    if (m_isRecorder && m_pHistory)
        m_pHistory->m_suspended = 1;
    ExecuteString(m_pDoc, frame.c_str());
    if (m_isRecorder && m_pHistory)
        m_pHistory->m_suspended = 0;
    if (!IsBlockRunning())
        FrameDone();
}

void CMRecorderWnd::StepFrame(int code)
{
    if (!m_isRecorder) {
        if (m_progress.GetSafeHwnd())
            m_progress.SetPos(m_curFrame + 1);
        SetCounter("%2d : %2d", m_curFrame + 1, m_frameCount);
        PlayFrame();
        return;
    }
    if (!m_pHistory)
        return;
    StoreTypedCaption();
    int can = 0;
    if (code == kPlayerPrevious) {
        m_pHistory->CanUndo(&can);
        if (can)
            m_pHistory->Undo(m_pDoc);
    } else {
        m_pHistory->CanRedo(&can);
        if (can)
            m_pHistory->Redo(m_pDoc);
    }
    m_curFrame = m_pHistory->GetCurrent();
    if (m_progress.GetSafeHwnd())
        m_progress.SetPos(m_curFrame + 1);
    SetCounter("%2d : %2d", m_curFrame + 1, m_frameCount);
    const std::string shown =
        m_curFrame >= 0 && size_t(m_curFrame) < m_captions.size() ? m_captions[size_t(m_curFrame)] : std::string();
    if (m_captionEdit.GetSafeHwnd()) {
        m_captionEdit.SetWindowText(shown.c_str());
        m_captionEdit.SetModify(FALSE);
    }
    m_captionGroup = -1;
    // What is typed next edits the caption of the group shown.
    m_aheadGroup = -1;
}

void CMRecorderWnd::OnMove(int x, int y)
{
    CWnd::OnMove(x, y);
    KeepOnScreen();
}

void CMRecorderWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    KeepOnScreen();
}

void CMRecorderWnd::KeepOnScreen()
{
    if (m_placing || !GetSafeHwnd() || (GetStyle() & WS_CHILD) || !IsWindowVisible())
        return;
    CRect outer;
    GetWindowRect(&outer);
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    if (screenW <= 0 || screenH <= 0)
        return;
    if (outer.left >= 0 && outer.top >= 0 && outer.right <= screenW && outer.bottom <= screenH)
        return;
    int w = std::min(int(outer.Width()), screenW);
    const int h = std::min(int(outer.Height()), screenH);
    int x = std::clamp(int(outer.left), 0, screenW - w);
    const int y = std::clamp(int(outer.top), 0, screenH - h);
    // A strip that runs past the screen's right edge ends there instead, where it keeps its
    // controls whole: moved left, it would lie over what is beside it.
    CRect client;
    GetClientRect(&client);
    const int frameWidth = int(outer.Width() - client.Width());
    if (outer.left >= 0 && outer.right > screenW && screenW - int(outer.left) >= kStripControlsWidth + frameWidth) {
        x = int(outer.left);
        w = screenW - x;
    }
    ++m_placing;
    SetWindowPos(nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    --m_placing;
}

void CMRecorderWnd::OnCaptionChange()
{
    // Only the recorder's own box is typed in; the first change since the last store
    // ties the text to the group that is current now.
    if (!m_isRecorder || !m_pHistory || !m_captionEdit.GetModify())
        return;
    if (TakesGroups() && m_captionGroup >= 0 && m_pHistory->GetCurrent() > m_captionBase) {
        // A group was recorded since the typing began and the window has not seen it
        // yet: the text as it stood before this change is the caption typed then.
        KeepCaption(m_captionGroup, m_typedText);
        m_captionGroup = -1;
    }
    if (m_captionGroup < 0)
        BeginTyping();
    m_typedText = std::string(GetCaptionText());
}

void CMRecorderWnd::BeginTyping()
{
    const int current = m_pHistory->GetCurrent();
    int group = std::max(current, 0);
    // The current group was given its caption before it was recorded: a caption typed now
    // describes the group recorded next, and never takes the place of that one.
    if (TakesGroups() && group == m_aheadGroup && current >= group)
        group = current + 1;
    m_captionGroup = group;
    m_captionBase = current;
    if (TakesGroups() && group > current)
        m_aheadGroup = group;
}

void CMRecorderWnd::OnTimer(UINT id)
{
    if (id == kFollowTimer)
        FollowRecording();
    CWnd::OnTimer(id);
}

void CMRecorderWnd::KeepCaption(int index, const std::string& text)
{
    if (index < 0)
        return;
    // While the history takes groups (from Record until the recording is saved) the list
    // grows to hold it, also for a group not recorded yet, which a later change takes; Save
    // says so of one still not recorded then. The caption is kept whole: what a file cannot
    // keep of it is said when it is saved.
    if (TakesGroups() && size_t(index) >= m_captions.size())
        m_captions.resize(size_t(index) + 1);
    if (size_t(index) < m_captions.size())
        m_captions[size_t(index)] = text;
}

bool CMRecorderWnd::TakesGroups() const
{
    return m_following || (m_pHistory && m_pHistory->m_recording);
}

void CMRecorderWnd::StoreTypedCaption()
{
    if (!m_pHistory || !m_captionEdit.GetSafeHwnd() || !m_captionEdit.GetModify())
        return;
    const int index = m_captionGroup >= 0 ? m_captionGroup : m_pHistory->GetCurrent();
    KeepCaption(index, std::string(GetCaptionText()));
    m_captionEdit.SetModify(FALSE);
    m_captionGroup = -1;
}

void CMRecorderWnd::PassToNewGroup()
{
    KeepCaption(m_captionGroup, std::string(GetCaptionText()));
    m_captionGroup = -1;
    // The box keeps showing the text, now stored; the next change in it begins a caption
    // of its own (BeginTyping).
    m_captionEdit.SetModify(FALSE);
}

void CMRecorderWnd::ShowRecordedGroup()
{
    if (!m_pHistory)
        return;
    // The group being recorded is the newest one, the first before anything is recorded.
    const int group = std::max(m_pHistory->GetCurrent(), 0) + 1;
    const int count = std::max(m_pHistory->GetTop(), group);
    // The timer asks often: the counter is set only when it changes.
    char text[32];
    std::snprintf(text, sizeof text, "%2d : %2d", group, count);
    if (GetCounterText() != text)
        ShowCounter(*this, text);
}

void CMRecorderWnd::FollowRecording()
{
    if (!m_following || !m_pHistory)
        return;
    if (m_captionGroup >= 0 && m_pHistory->GetCurrent() > m_captionBase && m_captionEdit.GetSafeHwnd() &&
        m_captionEdit.GetModify())
        PassToNewGroup();
    ShowRecordedGroup();
}

void CMRecorderWnd::StartRecording()
{
    if (!m_pHistory)
        return;
    m_pHistory->Clear();
    m_pHistory->m_recording = 1;
    m_isRecorder = 1;
    m_captions.clear();
    // Text typed before Record describes what is recorded first.
    m_captionGroup = m_captionEdit.GetSafeHwnd() && m_captionEdit.GetModify() ? 0 : -1;
    m_captionBase = -1;
    m_aheadGroup = m_captionGroup;
    m_following = true;
    if (GetSafeHwnd())
        SetTimer(kFollowTimer, kFollowPeriodMs, nullptr);
    ShowRecordedGroup();
}

void CMRecorderWnd::Rewind()
{
    FreeLoadedPicture();
    m_curFrame = 0;
    if (m_progress.GetSafeHwnd())
        m_progress.SetPos(0);
    SetCounter("%2d : %2d", 0, m_frameCount);
    m_pBar->SetFrame(m_frameCount, 0);
    PlayFrame();
    m_curFrame = 1;
    if (m_progress.GetSafeHwnd())
        m_progress.SetPos(1);
    SetCounter("%2d : %2d", 1, m_frameCount);
    m_pBar->SetFrame(m_frameCount, 1);
    if (!IsBlockRunning())
        FrameDone();
}

LRESULT CMRecorderWnd::OnPlayerCommand(WPARAM wParam, LPARAM lParam)
{
    if (wParam != 0)
        return 0;
    switch (int(lParam)) {
    case kPlayerStop:
        if (m_isRecorder && m_pHistory) {
            // A caption typed for a group that is no longer the newest is stored first.
            FollowRecording();
            m_following = false;
            if (GetSafeHwnd())
                KillTimer(kFollowTimer);
            m_frameCount = m_pHistory->GetTop();
            m_curFrame = m_frameCount - 1;
            m_pBar->SetFrame(m_frameCount, m_curFrame + 1);
            if (m_progress.GetSafeHwnd()) {
                m_progress.SetRange(1, short(m_frameCount > 32767 ? 32767 : m_frameCount));
                m_progress.SetPos(m_curFrame + 1);
            }
            SetCounter("%2d : %2d", m_curFrame + 1, m_frameCount);
            // One caption a group; a caption typed for a change not made yet stays for it.
            if (m_captions.size() < size_t(m_frameCount > 0 ? m_frameCount : 0))
                m_captions.resize(size_t(m_frameCount));
            // What was typed while recording is kept with its group; a caption typed for
            // a change not made yet waits for that change (the recording takes changes
            // after Stop until it is saved).
            if (m_captionGroup < m_frameCount)
                StoreTypedCaption();
        } else {
            g_FastForward = 1;
            g_FastForwardSticky = 1;
            // The running frame ends here, with the end work of its motion and block (a
            // step reversed for undoing and the absolute mode come back, the view is drawn
            // once); the bar then takes the frame as finished.
            if (IsBlockRunning() || IsMotionActive())
                FinishCommands();
        }
        break;
    case kPlayerPlay:
        // The bar's timer waits for the commentary before each frame; the window does
        // not hold the program while it plays.
        g_FastForward = 0;
        break;
    case kPlayerNext:
        StepFrame(kPlayerNext);
        m_curFrame += 1;
        break;
    case kPlayerPrevious:
        m_curFrame -= 1;
        StepFrame(kPlayerPrevious);
        break;
    case kPlayerRecord:
        StartRecording();
        break;
    case kPlayerRewind:
        Rewind();
        break;
    default:
        break;
    }
    return 0;
}

BOOL CMRecorderWnd::SaveMacroFile(const char* path)
{
    StoreTypedCaption();
    if (m_captions.empty() || !m_pHistory || !path || !*path)
        return FALSE;
    // A file the user made read-only keeps its contents, as the settings' Save keeps one,
    // although the replacing rename would be allowed; the recording stays for another Save.
    if (IsReadOnlyFile(path)) {
        AfxMessageBox((std::string("Cannot save ") + path +
                       ":\nthe file is read-only. Save the macro under another name.\nThe file there was left as it was.")
                          .c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // What the file cannot keep of the captions as typed is said before anything is saved;
    // the user may go back to the recording instead.
    const std::string notKept = CaptionsNotKept(m_captions, m_pHistory->GetTop());
    if (!notKept.empty() &&
        AfxMessageBox(("Not every caption can be saved as it was typed:\n\n" + notKept +
                       "\nOK saves the macro so. Cancel saves nothing and keeps the recording as it is.")
                          .c_str(),
                      MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return FALSE;
    const int16_t wasRecording = m_pHistory->m_recording;
    m_pHistory->m_recording = 0;
    std::string out;
    for (int i = 0; i < m_pHistory->GetTop(); ++i) {
        const char* group = m_pHistory->GetAt(i);
        const std::string caption =
            MacroFileCaption(size_t(i) < m_captions.size() ? m_captions[size_t(i)] : std::string());
        for (const char* p = group ? group : ""; *p; ++p) {
            out += *p;
            if (*p == '{' && !caption.empty())
                out += "\r\n\"" + caption + "\"\r\n";
        }
    }
    if (const int error = g_MacroFileWriter(path, out.data(), out.size())) {
        // Said as a settings file's save says it; the recording stays as it was (no group
        // dropped meanwhile), so that Save can be tried again.
        m_pHistory->m_recording = wasRecording;
        CFileException e(CFileException::ErrnoToException(error), error, path);
        if (m_pDoc)
            m_pDoc->ReportSaveLoadException(path, &e, TRUE, 0);
        return FALSE;
    }
    m_isRecorder = 0;
    return TRUE;
}

BOOL CMRecorderWnd::OpenMacroFile(const char* path)
{
    if (!path || !*path)
        return FALSE;
    std::vector<std::string> frames;
    const std::string refused = ReadTourFrames(path, path, frames);
    if (!refused.empty()) {
        // The recording, or the tour already open, stays as it was.
        AfxMessageBox(refused.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (m_pHistory)
        m_pHistory->m_recording = 0;
    m_isRecorder = 0;
    m_frames = std::move(frames);
    m_frameCount = int32_t(m_frames.size());
    m_curFrame = 0;
    if (m_progress.GetSafeHwnd())
        m_progress.SetPos(1);
    SetReplayDirection(1);
    PlayFrame();
    m_curFrame = 1;
    m_pBar->SetFrame(m_frameCount, m_curFrame);
    if (!IsBlockRunning())
        FrameDone();
    if (m_progress.GetSafeHwnd())
        m_progress.SetRange(short(m_curFrame), short(m_frameCount > 32767 ? 32767 : m_frameCount));
    SetCounter("%2d : %2d", m_curFrame, m_frameCount);
    return TRUE;
}

void CMRecorderWnd::OnSaveMacro()
{
    // A caption typed since the last step or Stop is the current group's.
    StoreTypedCaption();
    if (m_captions.empty())
        return;
    const int16_t wasRecording = m_pHistory ? m_pHistory->m_recording : 0;
    if (m_pHistory)
        m_pHistory->m_recording = 0;
    CFileDialog dialog(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
    const bool saved = dialog.DoModal() == IDOK && SaveMacroFile(dialog.GetPathName());
    // Nothing saved (the dialog cancelled, the file not written): the recording is kept
    // whole for another Save.
    if (!saved && m_pHistory)
        m_pHistory->m_recording = wasRecording;
}

void CMRecorderWnd::OnOpenMacro()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
    if (dialog.DoModal() == IDOK)
        OpenMacroFile(dialog.GetPathName());
}

void CMRecorderWnd::OnAudio()
{
    if (m_audio && m_audioCheck.GetSafeHwnd())
        g_CommentaryOff = m_audioCheck.GetCheck() ? 0 : 1;
}

void CMRecorderWnd::CloseTour()
{
    if (g_CommentaryWave && g_CommentaryWave->IsPlaying()) {
        g_CommentaryWave->Stop();
        g_FastForward = 1;
    }
    if (m_pBar)
        m_pBar->StopAutoPlay();
    // The running block or motion ends with its end work, so that the absolute mode
    // and a step the motion reversed are restored.
    g_CommandLanguageServices.frameDone = nullptr;
    FinishCommands();
    g_TourRunning = 0;
    DestroyWindow();
}

void CMRecorderWnd::OnCloseButton()
{
    CloseTour();
}

void CMRecorderWnd::PostNcDestroy()
{
    g_RecorderOpen = 0;
    FreeLoadedPicture();
    if (m_pFrame) {
        if (!m_isRecorder && !m_pHistory)
            m_pFrame->SetTourMode(SW_SHOW, nullptr);
        if (m_pFrame->m_pRecorderWnd == this)
            m_pFrame->m_pRecorderWnd = nullptr;
    }
    if (!m_pHistory)
        g_TourRunning = 0;
    delete this;
}

namespace {

// Where the recorder's strip, a window of its own, is shown (screen coordinates): across the
// top of the sky, below the main window's title and menu bars, and between the floating
// columns of panels that lie over the sky's top, so that all of these stay within the
// mouse's reach. The strip is as wide as the sky left free there, and never narrower than
// its controls (the window keeps itself on the screen).
CRect RecorderStripPlace(CMainFrame* frame, CNX3View* view)
{
    CRect sky;
    CWnd* skyWnd = view->GetSkyWnd();
    if (skyWnd && skyWnd->GetSafeHwnd() && skyWnd->IsWindowVisible())
        skyWnd->GetWindowRect(&sky);
    else
        view->GetWindowRect(&sky);
    int left = int(sky.left), right = int(sky.right);
    const int top = int(sky.top);
    std::vector<CRect> columns;
    if (PanelManager* panels = frame ? frame->GetPanelManager() : nullptr) {
        for (PanelColumnWnd* c : {panels->GetSingleColumn(), panels->GetColumnA(), panels->GetColumnB()}) {
            CRect r;
            if (c && c->GetSafeHwnd() && c->IsFloating() && c->IsWindowVisible()) {
                c->GetWindowRect(&r);
                if (r.top < top + kStripHeight && r.bottom > top && r.right > left && r.left < right)
                    columns.push_back(r);
            }
        }
    }
    std::sort(columns.begin(), columns.end(), [](const CRect& a, const CRect& b) { return a.left < b.left; });
    for (const CRect& c : columns) {
        if (c.left <= left)
            left = std::max(left, int(c.right));   // a column at the sky's left: the strip begins beside it
        else
            right = std::min(right, int(c.left));  // one further right: the strip ends before it
    }
    const int width = std::max(right - left, kStripControlsWidth);
    return CRect(left, top, left + width, top + kStripHeight);
}

}  // namespace

CMRecorderWnd* CreateRecorderWindow(CMainFrame* frame, CNX3Doc* doc, CNX3View* view, CCommandHistory* history,
                                    const char* tourParameters, bool trustedPath)
{
    if (!view || !view->GetSafeHwnd() || (!history && !tourParameters))
        return nullptr;
    CRect viewRect;
    view->GetClientRect(&viewRect);
    std::string file, title, audio;
    if (tourParameters) {
        std::string rest(tourParameters);
        // The file is taken whole: a name too long for a tour is refused, not cut.
        file = SplitTourParams(rest, std::string::npos);
        title = SplitTourParams(rest, kTourTitleMax);
        audio = SplitTourParams(rest, kTourAudioMax);
    }
    if (g_RecorderOpen)
        return nullptr;
    g_RecorderOpen = 1;
    const bool tour = !history;
    auto* w = new CMRecorderWnd(doc, view, history, file.c_str(), title.c_str(), trustedPath);
    w->m_pFrame = frame;
    if (tour && frame)
        frame->SetTourMode(SW_HIDE, title.c_str());
    w->m_audio = int16_t(std::atoi(audio.c_str()));
    g_CommentaryOff = 0;
    LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
    BOOL made;
    if (tour) {
        made = w->CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER,
                           CRect(0, 0, viewRect.Width(), 62), view, 0);
    } else {
        made = w->CreateEx(0, cls, "", WS_POPUP | WS_BORDER, RecorderStripPlace(frame, view), frame, 0);
    }
    const bool told = g_refusedWithMessage;
    g_refusedWithMessage = false;
    if (!made) {
        // A window whose creation failed on the way (OnCreate refused) has gone through
        // PostNcDestroy, which deleted it and cleared g_RecorderOpen; one that was never
        // made is cleaned up here.
        if (g_RecorderOpen) {
            g_RecorderOpen = 0;
            if (tour && frame)
                frame->SetTourMode(SW_SHOW, nullptr);
            if (tour)
                g_TourRunning = 0;
            delete w;
        }
        if (!told)
            AfxMessageBox("Cannot initialize MRecorder window", MB_OK);
        return nullptr;
    }
    if (!tour)
        return w;
    g_MotionPeriod = 10;
    w->m_curFrame = 0;
    w->m_progress.SetPos(0);
    SetReplayDirection(1);
    w->m_progress.SetRange(0, short(w->m_frameCount > 32767 ? 32767 : w->m_frameCount));
    char counter[32];
    std::snprintf(counter, sizeof counter, "%2d:%2d", w->m_curFrame, w->m_frameCount);
    ShowCounter(*w, counter);
    w->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    w->m_pBar->SetFrame(w->m_frameCount, 0);
    w->PlayFrame();
    w->m_curFrame = w->m_frameCount > 0 ? 1 : 0;
    w->m_progress.SetPos(w->m_curFrame);
    std::snprintf(counter, sizeof counter, "%2d:%2d",
                  w->m_curFrame > w->m_frameCount ? w->m_curFrame - 1 : w->m_curFrame, w->m_frameCount);
    ShowCounter(*w, counter);
    w->m_pBar->SetFrame(w->m_frameCount, w->m_curFrame);
    if (!IsBlockRunning())
        w->FrameDone();
    return w;
}
