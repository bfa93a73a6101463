/*
 * Runs scripted multimedia shows in a dialog: a text table lists movies, pictures and sounds row
 * by row, and a play view shows one row at a time. PlayRow loads a row, PlayItem starts it, and
 * the view's finished notification brings PlayNextItem, which moves on. With a button script the
 * rows are grouped under numbered ENTRY rows, each naming the entry that follows it; option
 * buttons jump between entries and a slider seeks over the items. Settings are only recorded
 * before the window exists, and OnInitDialog acts on them, so the setters must run before DoModal
 * or Create. The logo and start screens run modally on the stack, while a lecture is modeless and
 * deletes itself with its window.
 */
#include "media/players/presentation.h"
#include "platform/core_regularfile.h"
#include "document/framelink.h"
#include "document/frameservices.h"
#include "document/mediapaths.h"
#include "document/preferences.h"
#include "mediaobjects/cachedbitmap.h"
#include "mediaobjects/movieitem.h"
#include "mediaobjects/texttable.h"
#include "mediaobjects/wavesound.h"
#include "res/resids.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <strings.h>

namespace {

CString Resolve(const char* virtualPath) { return CString(ResolveMediaPath(virtualPath)); }

void ShowError(const char* text) { AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION); }

// Loads a new item of the class from the virtual path; a load error shows the text.
template <class Item>
Item* LoadItem(const char* virtualPath, const char* error)
{
    // The result is never null: after a failed load the caller still gets the unloaded item, and
    // must release it like any other. PlayRow relies on this when it calls SetLength straight
    // away.
    auto* item = new Item;
    item->SetPath(Resolve(virtualPath));
    if (item->Load() != kMediaOk)
        ShowError(error);
    return item;
}

// Takes the pointer by reference so that it is null afterwards; a second call then does nothing.
// The item is unloaded before the reference is given up, because it may be gone after Release.
void Free(MediaItem*& item)
{
    if (item) {
        item->Unload();
        item->Release();
        item = nullptr;
    }
}

// The same as Free for pointers of a more specific type, which cannot bind to a MediaItem*&
// parameter.
template <class T>
void FreeObject(T*& object)
{
    if (object) {
        object->Unload();
        object->Release();
        object = nullptr;
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(CPresentationDialog, CPalDialog)
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_DESTROY()
    ON_NOTIFY_RANGE(UN_MEDIA_ENTER, IDC_PLAY_AREA, IDC_PICTURE_BASE + 100, OnMediaNotify)
    ON_NOTIFY_RANGE(UN_MEDIA_BUTTON_DOWN, IDC_PLAY_AREA, IDC_PICTURE_BASE + 100, OnMediaNotify)
    ON_NOTIFY_RANGE(UN_MEDIA_FINISHED, IDC_PLAY_AREA, IDC_PICTURE_BASE + 100, OnMediaNotify)
    ON_NOTIFY_RANGE(UN_SLIDER_CHANGED, IDC_PLAY_AREA, IDC_PICTURE_BASE + 100, OnMediaNotify)
END_MESSAGE_MAP()

CPresentationDialog::CPresentationDialog(UINT templateId, CWnd* parent, const CString& scriptPath)
    : CPalDialog(templateId, parent), m_scriptPath(scriptPath)
{
    // The table is only created here; LoadMainScript fills it once the window exists, so that a
    // load error has a window to appear over.
    m_script = new TextTable;
    InitWaveOutput();
}

CPresentationDialog::~CPresentationDialog()
{
    // OnDestroy has already cleared the view pointers if there was a window, so this only frees
    // what is still held. The sound must be released before TermWaveOutput, which pairs with the
    // constructor's InitWaveOutput and comes last.
    StopItem();
    FreeObject(m_script);
    FreeObject(m_background);
    FreeObject(m_progressPicture);
    FreeObject(m_buttonImage);
    TermWaveOutput();
}

void CPresentationDialog::SetWindowRect(int x, int y, int w, int h)
{
    m_windowX = x;
    m_windowY = y;
    m_windowW = w;
    m_windowH = h;
    // w and h are the client size, so the frame's thickness is added: with an outer size of 646 x
    // 508 around a client of 640 x 480, asking for 640 x 480 moves the window to 646 x 508. Before
    // the window exists the values are just kept, and OnInitDialog passes them in again.
    if (GetSafeHwnd()) {
        CRect outer, client;
        GetWindowRect(&outer);
        GetClientRect(&client);
        MoveWindow(x, y, w + outer.Width() - client.Width(), h + outer.Height() - client.Height());
    }
}

void CPresentationDialog::SetPlayViewRect(int x, int y, int w, int h)
{
    m_viewX = x;
    m_viewY = y;
    m_viewW = w;
    m_viewH = h;
    if (m_pPlayView && m_pPlayView->GetSafeHwnd())
        m_pPlayView->MoveWindow(x, y, w, h);
}

void CPresentationDialog::SetBackgroundImage(const CString& path, int x, int y)
{
    m_backgroundPath = path;
    m_backgroundX = x;
    m_backgroundY = y;
    m_hasBackground = 1;
}

void CPresentationDialog::SetProgressPicture(const CString& path, int x, int y, int w, int h)
{
    m_progressPath = path;
    m_progressX = x;
    m_progressY = y;
    m_progressW = w;
    m_progressH = h;
    m_hasProgress = 1;
}

void CPresentationDialog::SetButtonScript(const CString& path, BOOL notifyOnEnter)
{
    m_buttonScriptPath = path;
    m_notifyOnEnter = notifyOnEnter ? 1 : 0;
    // This flag also changes how the show runs: it starts at entry 1 instead of row 0, and the end
    // of an entry leads to the next entry instead of finishing the show.
    m_hasButtonScript = 1;
}

CTWStripView* CPresentationDialog::GetOption(int n) const
{
    // Uses find rather than the index operator, which would add a null view for an unknown number,
    // and the loops over m_options would then call through it.
    const auto it = m_options.find(n);
    return it == m_options.end() ? nullptr : it->second;
}

BOOL CPresentationDialog::OnInitDialog()
{
    CPalDialog::OnInitDialog();
    // A modal show may be asked to end before it loads and plays anything (tests).
    if (NXEndModalShowAtOnce(this)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // Until the show is made, a close (Escape, the window manager's, while a message box
    // is up) is noted rather than destroying the object.
    m_initialising = 1;
    SetWindowRect(m_windowX, m_windowY, m_windowW, m_windowH);
    SetWindowText(m_title);
    // The empty window is shown and painted before the slow loading starts; the second Invalidate
    // and UpdateWindow below repaint it once the background picture is there.
    ShowWindow(SW_SHOW);
    UpdateWindow();
    if (m_hasBackground)
        m_background = LoadItem<CachedBitmap>(m_backgroundPath, "Error loading background image file");
    CreateExtraControls();
    Invalidate();
    UpdateWindow();
    m_pPlayView = new CTWDualView;
    if (!m_pPlayView->CreateView(IDC_PLAY_AREA, this, m_viewX, m_viewY, m_viewW, m_viewH)) {
        ShowError("Error creating m_pPlayView");
        // A view without a window has nothing to delete it, so it is deleted by hand. The pointer
        // must go back to null, since the rest of the class tests it and runs the show without a
        // view.
        delete m_pPlayView;
        m_pPlayView = nullptr;
    } else {
        m_pPlayView->SetFlags(kMediaPollPlayback | kMediaNotifyDown);
    }
    // The buttons and progress controls must exist before the first row is played: GoToEntry
    // highlights the option buttons, and PlayRow sets the slider using m_optionCount.
    if (m_hasButtonScript)
        LoadButtonScript();
    if (m_hasProgress)
        CreateProgressControls();
    if (!LoadMainScript()) {
        // Nothing to play: the show ends after its message instead of waiting for a click
        // or a key the user cannot guess.
        EndAtOnce();
        // Cleared only after EndAtOnce: CLectureDialog::Close reads it, and with 0 it would
        // destroy the lecture while Create is still running.
        m_initialising = 0;
        return TRUE;
    }
    if (m_hasButtonScript)
        GoToEntry(1);
    else
        PlayRow(0);
    if (!m_hasButtonScript && m_finished && (m_flags & kShowCloseAtEnd)) {
        // The script ends before its first item: the show is over before it began.
        EndAtOnce();
        m_initialising = 0;
        return TRUE;
    }
    // Without auto play the first item is shown but waits for the progress button. If no item was
    // found, m_finished makes this call do nothing.
    if (m_autoPlay)
        PlayItem();
    m_initialising = 0;
    return TRUE;
}

void CPresentationDialog::EndAtOnce()
{
    // Set before anything else so that a later PlayItem returns at once. Close is virtual: a modal
    // show ends its run here, while a lecture still being made is only marked.
    m_finished = 1;
    StopItem();
    Close(IDCANCEL);
}

bool CPresentationDialog::LoadMainScript()
{
    m_script->SetPath(Resolve(m_scriptPath));
    if (m_script->Load() != kMediaOk) {
        ShowError("Error loading main script file");
        m_rowCount = 0;
        return false;
    }
    m_rowCount = m_script->GetRowCount();
    return true;
}

void CPresentationDialog::AddToolTip(CWnd* control)
{
    // The tooltip window is made for the first control that needs it and shared by the later ones.
    // If it cannot be made, the show goes on without tips and the next control tries again.
    if (!m_toolTip) {
        m_toolTip = ::CreateWindowEx(0, TOOLTIPS_CLASS, "", TTS_ALWAYSTIP, 0, 0, 0, 0, m_hWnd, nullptr, nullptr,
                                     nullptr);
        if (!m_toolTip)
            return;
    }
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    // With this flag uId is the control's window handle rather than a number, and the text
    // callback below makes the tooltip ask this dialog for the text each time, which OnNotify
    // answers.
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = m_hWnd;
    ti.uId = UINT_PTR(control->GetSafeHwnd());
    ti.lpszText = LPSTR_TEXTCALLBACK;
    ::SendMessage(m_toolTip, TTM_ADDTOOL, 0, LPARAM(&ti));
}

BOOL CPresentationDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The tips name their tools by window, so they are answered here, not by id.
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->code == TTN_NEEDTEXT) {
        OnToolTipText(header, result);
        return TRUE;
    }
    return CPalDialog::OnNotify(wParam, lParam, result);
}

BOOL CPresentationDialog::PreTranslateMessage(MSG* msg)
{
    // Keeps the key state of a press on a child window, because the notification that follows does
    // not carry it. CStartScreenDialog::OnOptionClicked reads MK_CONTROL from it.
    if ((msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONDBLCLK) && ::IsChild(m_hWnd, msg->hwnd))
        m_pressFlags = UINT(msg->wParam);
    // Mouse messages over the controls go to the controls, so the tooltip learns of them only by
    // being handed a copy here.
    if (m_toolTip && (msg->message == WM_MOUSEMOVE || msg->message == WM_LBUTTONDOWN ||
                      msg->message == WM_LBUTTONUP) && ::IsChild(m_hWnd, msg->hwnd))
        ::SendMessage(m_toolTip, TTM_RELAYEVENT, 0, LPARAM(msg));
    return CPalDialog::PreTranslateMessage(msg);
}

void CPresentationDialog::OnToolTipText(NMHDR* header, LRESULT* result)
{
    auto* tt = reinterpret_cast<TOOLTIPTEXT*>(header);
    // The text starts empty and points at the structure's own buffer, so a control without an id
    // gets no tip.
    tt->szText[0] = 0;
    tt->lpszText = tt->szText;
    // idFrom holds a window handle, as AddToolTip registered it, and is turned back into the
    // control id by which the text is looked up.
    const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom));
    if (id != 0)
        GetToolTipText(id, tt->szText, 0);
    if (result)
        *result = 0;
}

// Goes over the table twice: the first pass only adds up the sizes, so that a script over the
// limit is refused before any view is made; the second creates the views. Rows with other keys, or
// numbers outside 1 to 100, are skipped in both.
bool CPresentationDialog::LoadButtonScript()
{
    auto* table = new TextTable;
    table->SetPath(Resolve(m_buttonScriptPath));
    if (table->Load() != kMediaOk) {
        ShowError("Error loading button script file");
        table->Release();
        return false;
    }
    char key[125], field[125];
    // The views the rows ask for, at the sizes they would be made in: all of them together
    // within the limit, or none.
    long long pixels = 0;
    for (int row = 0; row < table->GetRowCount(); ++row) {
        table->GetField(row, 0, key, sizeof key);
        if (strcasecmp(key, "OPTION") != 0 && strcasecmp(key, "PICT") != 0)
            continue;
        const int n = table->GetInt(row, 1);
        if (n < 1 || n > 100)
            continue;
        // Clamping keeps a negative size from lowering the sum and hiding a large one. For
        // example, 100 buttons of 400 x 400 add up to 16,000,000 pixels, just under the 16,777,216
        // of 4096 x 4096.
        const auto side = [&](int field) {
            return std::clamp(table->GetInt(row, field), 0, CTWView::kMaxViewCoordinate);
        };
        pixels += (long long)side(4) * side(5);
        if (pixels > kMaxButtonScriptPixels) {
            ShowError("Error loading button script file: its buttons and pictures ask for more than 4096 x 4096 "
                      "pixels in all");
            table->Release();
            return false;
        }
    }
    std::map<int, CTWStripView*> pictures;
    for (int row = 0; row < table->GetRowCount(); ++row) {
        table->GetField(row, 0, key, sizeof key);
        if (strcasecmp(key, "OPTIONS_MEDIA") == 0) {
            table->GetField(row, 1, field, sizeof field);
            // The picture applies to the rows that follow, since each view is handed m_buttonImage
            // as it is at that moment. An OPTIONS_MEDIA row therefore has to stand above the rows
            // that draw from it.
            FreeObject(m_buttonImage);
            m_buttonImage = LoadItem<CachedBitmap>(field, "Error loading button image file");
            continue;
        }
        const bool option = strcasecmp(key, "OPTION") == 0;
        if (!option && strcasecmp(key, "PICT") != 0)
            continue;
        const int n = table->GetInt(row, 1);
        if (n < 1 || n > 100)
            continue;   // control ids are kept for options 1 .. 100
        auto* view = new CTWStripView(TRUE);
        view->SetItem(m_buttonImage, table->GetInt(row, 6), table->GetInt(row, 7));
        const UINT id = (option ? IDC_OPTION_BASE : IDC_PICTURE_BASE) + UINT(n);
        if (!view->CreateView(id, this, table->GetInt(row, 2), table->GetInt(row, 3), table->GetInt(row, 4),
                              table->GetInt(row, 5))) {
            ShowError(option ? "Error creating buttons" : "Error creating pictures");
            delete view;
            continue;
        }
        if (option) {
            view->SetFlags(m_notifyOnEnter ? kMediaNotifyEnter | kMediaNotifyDown : kMediaNotifyDown);
            // When a number occurs twice the later row wins. The older view is removed through its
            // window, because a view that has one deletes itself with it.
            if (CTWStripView* old = GetOption(n))
                old->DestroyWindow();
            m_options[n] = view;
            ++m_optionCount;
            AddToolTip(view);
        } else {
            if (pictures.count(n))
                pictures[n]->DestroyWindow();
            pictures[n] = view;
        }
    }
    table->Unload();
    table->Release();
    // Views numbered 1 .. the number of options are shown, option 1 as current.
    for (auto& [n, view] : m_options)
        if (n <= m_optionCount) {
            // The test is against the count, not the highest number: options 1, 2 and 5 give a
            // count of 3, so option 5 is not shown here, while a picture numbered 3 is. Numbers
            // should therefore run from 1 without gaps.
            view->SetCell(n == 1 ? 1 : 0);
            view->ShowWindow(SW_SHOW);
        }
    for (auto& [n, view] : pictures)
        if (n <= m_optionCount)
            view->ShowWindow(SW_SHOW);
    return true;
}

// Places a square button of side h at x and the slider one pixel to its right, both drawn from one
// picture. The start screen's values (x 2, w 464, h 16) put the button at 2 and a 464 pixel slider
// at 19. w is the slider's width alone, not that of the whole row.
bool CPresentationDialog::CreateProgressControls()
{
    m_progressPicture = LoadItem<CachedBitmap>(m_progressPath, "Error loading Progress pict");
    const int x = m_progressX, y = m_progressY, w = m_progressW, h = m_progressH;
    m_progressButton = new CTWStripView(TRUE);
    m_progressButton->SetItem(m_progressPicture, 0, 0);
    if (!m_progressButton->CreateView(IDC_PROGRESS_BUTTON, this, x, y, h, h)) {
        ShowError("Error loading Progress button");
        delete m_progressButton;
        m_progressButton = nullptr;
        return false;
    }
    m_progressButton->SetFlags(kMediaNotifyDown);
    m_progressBar = new CTWSliderView;
    m_progressBar->SetItem(m_progressPicture, h + 1, 0);
    if (!m_progressBar->CreateView(IDC_PROGRESS_BAR, this, x + h + 1, y, w, h)) {
        ShowError("Error loading Progress bar");
        delete m_progressBar;
        m_progressBar = nullptr;
        return false;
    }
    m_progressButton->ShowWindow(SW_SHOW);
    m_progressBar->ShowWindow(SW_SHOW);
    return true;
}

bool CPresentationDialog::IsEntryRow(int row) const
{
    char key[125];
    m_script->GetField(row, 0, key, sizeof key);
    return strcasecmp(key, "ENTRY") == 0;
}

// Cell 1 is shown while an item plays and cell 0 otherwise. Does nothing in a show without
// progress controls.
void CPresentationDialog::SetProgressCell(int cell)
{
    if (m_progressButton) {
        m_progressButton->SetCell(cell);
        m_progressButton->Invalidate();
    }
}

// Loads the row and puts it in the view without starting it; callers follow with PlayItem. A row
// whose key is no media key ends the current entry, which may lead on to another entry from inside
// this call, so m_currentRow can differ from row on return.
void CPresentationDialog::PlayRow(int row)
{
    m_currentRow = row;
    // The old items must go before new ones are loaded: the assignments below would otherwise lose
    // the only pointers to them.
    StopItem();
    char key[125], a[125], b[125];
    m_script->GetField(row, 0, key, sizeof key);
    m_script->GetField(row, 1, a, sizeof a);
    m_script->GetField(row, 2, b, sizeof b);
    // Media keys must match in upper case exactly, unlike ENTRY in IsEntryRow, so a row keyed
    // "moov" counts as the end of the entry.
    if (std::strcmp(key, "MOOV") == 0) {
        m_item = LoadItem<QTMovie>(a, "Error loading MOOV item");
    } else if (std::strcmp(key, "MSND") == 0) {
        m_item = LoadItem<QTMovie>(a, "Error loading MSND movie item");
        m_sound = LoadItem<WaveSound>(b, "Error loading MSND sound item");
    } else if (std::strcmp(key, "PICT") == 0) {
        m_item = LoadItem<CachedBitmap>(a, "Error loading PICT item");
        // A picture has no running time of its own, so the third field of the row supplies its
        // length.
        m_item->SetLength(int(m_script->GetLong(row, 2)));
    } else if (std::strcmp(key, "WAVE") == 0) {
        m_sound = LoadItem<WaveSound>(a, "Error loading WAVE item");
    } else if (std::strcmp(key, "PSND") == 0) {
        m_item = LoadItem<CachedBitmap>(a, "Error loading PSND pict item");
        m_item->SetLength(0);
        m_sound = LoadItem<WaveSound>(b, "Error loading PSND sound item");
    } else {
        // The end of an entry.
        if (!m_hasButtonScript) {
            m_finished = 1;
        } else if (m_nextEntry != 0) {
            ContinueWithEntry(m_nextEntry);
        } else {
            m_finished = 1;
            SetProgressCell(0);
        }
        return;
    }
    if (m_pPlayView) {
        // Both are set for every row, null included: a WAVE row has no main item, and a MOOV or
        // PICT row has no sound, which clears the one left from the row before.
        m_pPlayView->SetSecondItem(m_sound);
        m_pPlayView->SetItem(m_item, 0, 0);
        m_pPlayView->ShowWindow(SW_SHOW);
        m_pPlayView->Invalidate();
        m_pPlayView->UpdateWindow();
    }
    if (m_progressBar) {
        // The slider runs from 0 to 1000 over the items, leaving ENTRY rows out. With an ENTRY
        // row, five items, another ENTRY row and five items, row 7 has 5 items before it, giving 5
        // * 1000 / 10 = 500.
        int before = 0;
        for (int r = 0; r < m_currentRow; ++r)
            if (!IsEntryRow(r))
                ++before;
        // Counts one ENTRY row for each option button, so the script needs as many entries as
        // there are options for the positions to fit. OnProgressBar uses the same number, and the
        // two must stay in step.
        const int items = m_rowCount - m_optionCount;
        m_progressBar->SetCell(items > 0 ? before * 1000 / items : 0);
        m_progressBar->Invalidate();
        m_progressBar->UpdateWindow();
    }
    m_finished = 0;
}

void CPresentationDialog::ContinueWithEntry(int n)
{
    if (m_chaining) {
        m_pendingEntry = n;   // the loop below goes on with it
        return;
    }
    // Entries that end before an item hand on to their next entry one after the other here,
    // not each inside the last; an entry met a second time on the way shows that they only
    // lead to each other, and the show is finished.
    m_chaining = 1;
    std::set<int> passed;
    // Each GoToEntry either reaches an item, leaving m_pendingEntry at 0 and ending the loop, or
    // comes back through PlayRow with the next number. If empty entries 1 and 2 name each other
    // and the call comes from entry 1, the loop visits 2, then 1, then meets 2 again and stops
    // with n not 0.
    while (n != 0 && passed.insert(n).second) {
        m_pendingEntry = 0;
        GoToEntry(n);
        n = m_pendingEntry;
    }
    m_chaining = 0;
    if (n != 0) {
        m_pendingEntry = 0;
        m_finished = 1;
        SetProgressCell(0);
    }
}

// Makes entry n current and loads its first item without starting it. The second field of an ENTRY
// row is its number and the third the entry to follow, 0 for none. If a number occurs twice, the
// first row is used.
void CPresentationDialog::GoToEntry(int n)
{
    int row = -1;
    for (int r = 0; r < m_rowCount && row < 0; ++r)
        if (IsEntryRow(r) && m_script->GetInt(r, 1) == n)
            row = r;
    if (row < 0) {
        ShowError("The entry does not exist");
        // The show cannot go on: it is finished and stops, rather than asking for the
        // entry again at its next step.
        m_finished = 1;
        PauseItem();
        return;
    }
    const int previous = m_currentEntry;
    m_currentEntry = n;
    m_nextEntry = m_script->GetInt(row, 2);
    // While seeking, only the entry's state is wanted: OnProgressBar plays the row it is after
    // itself, and loading the entry's first item here would be wasted.
    if (!m_seeking)
        PlayRow(row + 1);
    if (m_hasButtonScript) {
        // Turns the old button off and the new one on. If both are the same number it ends up on,
        // and numbers without a button, such as 0, are passed over.
        for (const int k : {previous, n})
            if (CTWStripView* v = GetOption(k)) {
                v->SetCell(k == n ? 1 : 0);
                v->Invalidate();
                v->UpdateWindow();
            }
    }
}

void CPresentationDialog::PlayItem()
{
    // Lets callers follow PlayRow or GoToEntry with PlayItem without checking whether an item was
    // found.
    if (m_finished)
        return;
    if (m_pPlayView)
        m_pPlayView->Play();
    m_playing = 1;
    SetProgressCell(1);
    m_paused = 0;
}

// Stops playback but keeps the items loaded, so PlayItem can start them again. It does not set
// m_paused; only the progress button's handler does that, to mark a pause the user asked for.
void CPresentationDialog::PauseItem()
{
    if (m_pPlayView)
        m_pPlayView->Stop();
    m_playing = 0;
    SetProgressCell(0);
}

// The view must stop and let go of its items before they are freed. It runs before each new row
// and on the ways out of the show, and can be repeated, since the pointers are null afterwards.
void CPresentationDialog::StopItem()
{
    PauseItem();
    if (m_pPlayView)
        m_pPlayView->ReleaseItem();
    Free(m_item);
    // Free needs a MediaItem pointer it can clear, so the sound passes through a local of that
    // type and the member is cleared separately.
    MediaItem* sound = m_sound;
    m_sound = nullptr;
    Free(sound);
}

// Runs when the view reports that the current item has finished. The end of an entry inside the
// script is met by PlayRow on the following row; only the script's last row has none after it, so
// its next entry is followed here.
void CPresentationDialog::PlayNextItem()
{
    m_playing = 0;
    const bool last = m_currentRow >= m_rowCount - 1;
    if (m_hasButtonScript) {
        if (last) {
            if (m_nextEntry != 0) {
                GoToEntry(m_nextEntry);
                PlayItem();
            } else {
                SetProgressCell(0);
                m_finished = 1;
            }
        } else {
            PlayRow(m_currentRow + 1);
            PlayItem();
        }
        return;
    }
    if (last) {
        m_finished = 1;
        if (m_flags & kShowCloseAtEnd) {
            StopItem();
            Close(IDCANCEL);
        }
        return;
    }
    PlayRow(m_currentRow + 1);
    PlayItem();
}

// Turns a slider position back into an item, the reverse of the sum in PlayRow. With 10 items, 500
// gives target 5, the sixth item; 1000 would give 10 and is clamped to 9. With fewer than two
// items there is nowhere to seek.
void CPresentationDialog::OnProgressBar(int value)
{
    const int k = m_rowCount - m_optionCount;
    if (k <= 1)
        return;
    const int target = std::clamp(value * k / 1000, 0, k - 1);
    // Noted now because PlayRow stops the item and clears m_playing.
    const int wasPlaying = m_playing;
    int i = -1;
    for (int r = 0, count = -1; r < m_rowCount; ++r) {
        if (!IsEntryRow(r) && ++count == target) {
            i = r;
            break;
        }
    }
    if (i < 0)
        return;
    // Walks back to the ENTRY row the item belongs to, so that the highlighted button and
    // m_nextEntry fit the new place; otherwise the show would go on from the entry it was in
    // before.
    for (int e = i; e >= 0; --e)
        if (IsEntryRow(e)) {
            m_seeking = 1;
            const int n = m_script->GetInt(e, 1);
            if (n != m_currentEntry)
                GoToEntry(n);
            m_seeking = 0;
            break;
        }
    PlayRow(i);
    if (wasPlaying)
        PlayItem();
}

void CPresentationDialog::OnOptionClicked(UINT id)
{
    GoToEntry(int(id) - int(IDC_OPTION_BASE));
    PlayItem();
}

void CPresentationDialog::OnMediaNotify(UINT id, NMHDR* header, LRESULT* result)
{
    if (result)
        *result = 0;
    if (!header)
        return;
    const UINT code = header->code;
    // Matches the numbers 1 to 100 that LoadButtonScript accepts.
    const bool isOption = id > IDC_OPTION_BASE && id <= IDC_OPTION_BASE + 100;
    if (id == IDC_PLAY_AREA && code == UN_MEDIA_FINISHED) {
        // A finish that arrives after the user paused must not move the show on.
        if (!m_paused)
            PlayNextItem();
    } else if (id == IDC_PLAY_AREA && code == UN_MEDIA_BUTTON_DOWN) {
        if (m_flags & kShowClickCloses) {
            StopItem();
            Close(IDCANCEL);
        }
    } else if (id == IDC_PROGRESS_BUTTON && code == UN_MEDIA_BUTTON_DOWN) {
        if (!m_playing) {
            PlayItem();
        } else {
            PauseItem();
            m_paused = 1;
        }
    } else if (id == IDC_PROGRESS_BAR && code == UN_SLIDER_CHANGED) {
        OnProgressBar(reinterpret_cast<NMSLIDERVALUE*>(header)->value);
    } else if (isOption && code == UN_MEDIA_ENTER) {
        // Pointing at a button previews its entry, loading the first item without starting it, and
        // only while nothing plays, so crossing the buttons does not interrupt a running item.
        if (!m_playing)
            GoToEntry(int(id) - int(IDC_OPTION_BASE));
    } else if (isOption && code == UN_MEDIA_BUTTON_DOWN) {
        OnOptionClicked(id);
    }
}

void CPresentationDialog::OnLButtonDown(UINT, CPoint)
{
    // Handles clicks on the bare dialog; a click on the play view arrives as a notification and is
    // treated the same way in OnMediaNotify.
    if (m_flags & kShowClickCloses) {
        StopItem();
        Close(IDCANCEL);
    }
}

void CPresentationDialog::OnOK()
{
    // Without the flag the key is swallowed: the base class is not called, so the dialog stays
    // open.
    if (m_flags & kShowEnterCloses) {
        StopItem();
        Close(IDOK);
    }
}

void CPresentationDialog::OnCancel()
{
    if (m_flags & kShowEscapeCloses) {
        StopItem();
        Close(IDCANCEL);
    }
}

void CPresentationDialog::Close(int result) { EndDialog(result); }

void CPresentationDialog::OnDestroy()
{
    // A modal show whose window goes without being ended (its owner went, and took it
    // along) ends its modal run here, as Escape would: otherwise the run would wait on
    // with no window left.
    if (m_bInModal)
        EndDialog(IDCANCEL);
    // The views go with the window (each deletes itself); the items go first.
    StopItem();
    // The child windows are destroyed after this handler, so these pointers are about to dangle.
    // The destructor calls StopItem again, which must not reach the views.
    m_pPlayView = nullptr;
    m_progressButton = nullptr;
    m_progressBar = nullptr;
    m_options.clear();
    if (m_toolTip)
        ::DestroyWindow(m_toolTip);
    m_toolTip = nullptr;
    CPalDialog::OnDestroy();
}

BOOL CPresentationDialog::OnEraseBkgnd(CDC* dc)
{
    // A background that failed to load still leaves an object here, hence the second test; the
    // plain colour is used then.
    if (m_background && m_background->IsLoaded()) {
        m_background->Draw(dc, m_backgroundX, m_backgroundY, m_background->GetWidth(), m_background->GetHeight(), 0,
                           0);
        return TRUE;
    }
    CRect client;
    GetClientRect(&client);
    CBrush brush;
    brush.CreateSolidBrush(m_backgroundColor);
    CBrush* old = dc->SelectObject(&brush);
    dc->Rectangle(&client);
    // The brush must be out of the device context before it is destroyed at the end of the
    // function.
    dc->SelectObject(old);
    return TRUE;
}

// ---------------------------------------------------------------- start screen

CStartScreenDialog::~CStartScreenDialog()
{
    // These buttons, unlike the views, do not delete themselves with their windows.
    delete m_check;
    delete m_mainProgram;
}

void CStartScreenDialog::CreateExtraControls()
{
    m_check = new CButton;
    m_check->Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, CRect(31, 459, 44, 472), this,
                    IDC_INTRO_CHECK);
    m_check->SetCheck(g_Preferences.m_introduction ? BST_CHECKED : BST_UNCHECKED);
    CString text;
    text.LoadString(IDS_MAIN_PROGRAM);
    // Its id is IDCANCEL, so pressing it takes the same way as Escape: OnCancel saves the check
    // box and then closes.
    m_mainProgram = new CButton;
    m_mainProgram->Create(text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, CRect(487, 433, 631, 455), this,
                          IDCANCEL);
}

void CStartScreenDialog::SaveIntroduction()
{
    // If the check box was never made, the preference keeps its value and is written out
    // unchanged.
    if (m_check && m_check->GetSafeHwnd())
        g_Preferences.m_introduction = int16_t(m_check->GetCheck() == BST_CHECKED ? 1 : 0);
    char value[16];
    std::snprintf(value, sizeof value, "%d", int(g_Preferences.m_introduction));
    ::WritePrivateProfileString("Nimbolux 3", "Introduction", value, "TOLVAR.INI");
}

void CStartScreenDialog::OnOK()
{
    // Saved before the base class decides about closing. With the flags RunStartScreen sets, Enter
    // saves the choice but leaves the screen open.
    SaveIntroduction();
    CPresentationDialog::OnOK();
}

void CStartScreenDialog::OnCancel()
{
    SaveIntroduction();
    CPresentationDialog::OnCancel();
}

void CStartScreenDialog::OnOptionClicked(UINT id)
{
    // Ctrl as the press had it: the key may be let go before the press is handled.
    const bool ctrl = (m_pressFlags & MK_CONTROL) != 0 || ::GetKeyState(VK_CONTROL) < 0;
    // Used up by this press, so that an old Ctrl state cannot turn a later click into a help
    // request.
    m_pressFlags = 0;
    if (!ctrl) {
        CPresentationDialog::OnOptionClicked(id);
        return;
    }
    // Ctrl and a click: the option's help page (the fourth field of its tooltip row).
    PauseItem();
    // The same bytes of the file the application's tooltip table reads: its first
    // TextTable::kMaxBytes.
    std::string text;
    if (std::FILE* f = NXOpenRegularStream(std::string(Resolve("MEDIA:Tooltips.txt")), "rb")) {
        text.resize(TextTable::kMaxBytes);
        // Shrinks the text to the bytes actually read. If the file cannot be opened the text stays
        // empty, and the click does nothing more than pause.
        text.resize(std::fread(text.data(), 1, text.size(), f));
        std::fclose(f);
    }
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t s = line.find_first_not_of(" \t\r\n");
        if (s == std::string::npos)
            continue;
        const size_t e = line.find_last_not_of(" \t\r\n");
        line = line.substr(s, e - s + 1);
        // The row is found by the number it begins with, compared with the control id rather than
        // the option number.
        if (std::atoi(line.c_str()) != int(id))
            continue;
        std::vector<std::string> tokens;
        std::stringstream ss(line);
        std::string token;
        // Empty fields are dropped, so several tabs in a row count as one separator: a number, two
        // tabs and a text give two fields, not three.
        while (std::getline(ss, token, '\t'))
            if (!token.empty())
                tokens.push_back(token);
        if (tokens.size() < 4)
            return;
        char url[300];
        std::snprintf(url, sizeof url, "%s", Resolve(("MEDIA:HELP_MANUAL:" + tokens[3]).c_str()).GetString());
        MakeFileUrl(url);
        g_FrameServices.showBrowser(5, url);
        return;
    }
}

// ---------------------------------------------------------------- lecture

void CLectureDialog::OnCancel()
{
    Close(IDCANCEL);   // whatever the flags
}

void CLectureDialog::Close(int)
{
    // While its window is being made the lecture cannot destroy itself (Create would then
    // answer for an object already deleted): it is marked, and its maker destroys it.
    if (m_initialising)
        m_endedWhileMade = 1;
    else
        DestroyWindow();
}

void CLectureDialog::PostNcDestroy()
{
    // The frame's pointer is cleared only if it still names this lecture, so one that has taken
    // its place is left alone. Deleting itself here means a lecture must be made with new.
    if (auto* frame = MainFrameLink())
        if (frame->Lecture() == this)
            frame->SetLecture(nullptr);
    delete this;
}

// ---------------------------------------------------------------- entry points

int RunLogoScreen(CWnd* parent)
{
    CPresentationDialog logo(IDD_PRESENTATION, parent, "Media:Start:Logo.txt");
    // Centres the 640 x 480 client area: on a 1024 x 768 screen it is asked for at 192, 144.
    const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    logo.SetWindowRect((sw - 640) / 2, (sh - 480) / 2, 640, 480);
    logo.SetPlayViewRect(0, 0, 640, 480);
    logo.SetAutoPlay();
    logo.SetFlags(kShowCloseAtEnd | kShowClickCloses | kShowEscapeCloses);
    return int(logo.DoModal());
}

int RunStartScreen(CWnd* parent)
{
    CStartScreenDialog start(IDD_PRESENTATION, parent, "Media:Start:Start.txt");
    const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    start.SetBackgroundImage("Media:Start:Main_11.pic", 0, 0);
    start.SetWindowRect((sw - 640) / 2, (sh - 480) / 2, 640, 480);
    // The view ends at 75 + 360 = 435, exactly where the progress controls begin.
    start.SetPlayViewRect(2, 75, 480, 360);
    start.SetButtonScript("Media:Start:StartBut.txt", TRUE);
    start.SetProgressPicture("Media:Start:Fwm_cntr.pic", 2, 435, 464, 16);
    start.SetAutoPlay();
    start.SetFlags(kShowEscapeCloses);
    return int(start.DoModal());
}

CWnd* CreateLecturePlayer(FrameLink* frame, const char* script, const char* buttons, const char* progress,
                          const char* title, const int rect[4])
{
    auto* lecture = new CLectureDialog(IDD_PRESENTATION, FrameWindowOf(frame), script);
    lecture->SetTitle(title);
    lecture->SetBackgroundColor(RGB(189, 189, 189));
    // A width or height of 0 or less takes the default, which just holds the view at 158 + 400 =
    // 558 across and 400 plus the 16 pixel progress row down.
    lecture->SetWindowRect(rect[0], rect[1], rect[2] > 0 ? rect[2] : 558, rect[3] > 0 ? rect[3] : 416);
    lecture->SetPlayViewRect(158, 0, 400, 400);
    lecture->SetButtonScript(buttons, TRUE);
    lecture->SetProgressPicture(progress, 158, 400, 384, 16);
    lecture->SetAutoPlay();
    lecture->SetFlags(kShowEscapeCloses);
    // Create runs OnInitDialog before it returns, so the first item is already loaded, and usually
    // playing, by the next line. The caller gets a pointer it must not delete, since the lecture
    // goes with its window.
    if (!lecture->Create(IDD_PRESENTATION, FrameWindowOf(frame))) {
        delete lecture;
        return nullptr;
    }
    if (lecture->EndedWhileMade()) {
        lecture->DestroyWindow();   // the lecture deletes itself
        return nullptr;
    }
    return lecture;
}
