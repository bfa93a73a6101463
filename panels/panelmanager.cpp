/*
 * Builds and rebuilds the columns of panel windows, keeps one controller per panel behind them and
 * stores the layout in the settings file. The controllers outlive the windows: BuildLayout
 * destroys the columns, makes new ones for the current mode and attaches the same controllers
 * again. LoadLayout has to run before Initialize, since it names the resource that Initialize
 * loads; Initialize has to run before BuildLayout, since it creates the controllers and the window
 * class. Document changes reach the shown panels through UpdatePanels, and commands reach the
 * controllers through OnCmdMsg. The Observer and preview frames are handled apart from the
 * columns.
 */
#include "panels/panelmanager.h"
#include "panels/panelunits.h"
#include "document/framelink.h"
#include "document/nx3doc.h"
#include "document/skyviewlink.h"
#include "ephemeris/kosmil32.h"
#include "framework/calendar.h"
#include "panels/activityui.h"
#include "panels/aimui.h"
#include "panels/locationui.h"
#include "panels/fieldrules.h"
#include "panels/headerui.h"
#include "panels/panelui.h"
#include "panels/panelwnd.h"
#include "panels/timeui.h"
#include "res/resids.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

// The numbers are controller indexes; a panel's window id is its index plus one. The two halves of
// four, 1 to 4 and 5 to 8, are what BuildLayout puts into columns A and B.
const int kPanelList8[8] = {1, 2, 3, 4, 5, 6, 7, 8};
// The list for modes 2 and 5, where one column holds everything: panel 0 at the top stands in for
// the two headers, 1 and 5.
const int kPanelList7[7] = {0, 2, 6, 3, 4, 7, 8};
// The panels whose open entries CommitEdits takes over.
const int kEntryPanels[5] = {2, 3, 4, 6, 8};

// A value other than zero makes Initialize give up at once.
int PanelManager::s_failInitialize = 0;

namespace {

const char kSection[] = "Nimbolux 3";
// A name without a path, so Windows keeps the file in its own directory.
const char kIni[] = "TOLVAR.INI";
LPCSTR g_PanelColumnClassName = nullptr;

// Null while there is no frame, no window or no active view, and then the callers leave the view
// alone.
SkyViewLink* ActiveView(FrameLink* frame)
{
    CFrameWnd* window = frame ? frame->FrameWindow() : nullptr;
    return window && window->GetSafeHwnd() ? SkyViewOf(window->GetActiveView()) : nullptr;
}

}  // namespace

// Gives every value a usable number and returns how many could be read, those out of range
// included. With the defaults 4 2 3 3 3 and limits 0 to 6 for the first two, "4 99 3" gives 4 2 3
// 3 3 and returns 3.
int ParseSettingNumbers(const char* text, long* values, int count, const long* defaults, const long* lo,
                        const long* hi)
{
    int read = 0;
    const char* p = text ? text : "";
    for (int i = 0; i < count; ++i) {
        values[i] = defaults[i];
        // The count stops growing at the first failure, so from then on it is smaller than the
        // index.
        if (read < i)
            continue;   // after the first unreadable number every later one takes its default
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(p, &end, 10);
        // No digits at this place, or a number too large for a long: either ends the reading.
        if (end == p || errno == ERANGE)
            continue;
        p = end;
        ++read;
        // A number out of range still counts as read and is stepped over, so those behind it keep
        // their places.
        if (v >= lo[i] && v <= hi[i])
            values[i] = v;
    }
    return read;
}

// ---- Columns --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(PanelColumnWnd, CWnd)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOVE()
END_MESSAGE_MAP()

PanelWnd* PanelColumnWnd::FindPanel(int windowId) const
{
    // Searches by window id, one more than the panel's index. Null means that the panel does not
    // stand in this column.
    for (PanelWnd* p : m_panels)
        if (p->GetWindowId() == windowId)
            return p;
    return nullptr;
}

void PanelColumnWnd::ShowPanel(int windowId, BOOL show)
{
    PanelWnd* p = FindPanel(windowId);
    if (!p || !p->GetSafeHwnd())
        return;
    const bool visible = p->IsWindowVisible() != 0;
    // SW_SHOWNA shows the panel without activating it, so the focus stays where it was.
    if (show && !visible)
        p->ShowWindow(SW_SHOWNA);
    else if (!show && visible)
        p->ShowWindow(SW_HIDE);
}

// The height for one run of panels; 0 means that it cannot be told, and Relayout then starts no
// new run for want of room. The rectangle is filled for a floating column alone, so it stays empty
// for a docked one, and Relayout relies on that.
int PanelColumnWnd::RoomForPanels(CRect* sky) const
{
    FrameLink* frame = m_pManager ? m_pManager->GetMainFrame() : nullptr;
    if (!frame || !frame->FrameWindow() || !frame->FrameWindow()->GetSafeHwnd())
        return 0;
    if (m_docked) {
        // A docked column stands in the sky view, from its top to its bottom.
        SkyViewLink* view = ActiveView(frame);
        if (!view || !view->GetViewWnd())
            return 0;
        CRect r;
        view->GetViewWnd()->GetClientRect(&r);
        return r.Height();
    }
    // A floating column stands in the sky view's part of the screen: below the menu bar,
    // above the status bar, within its own frame.
    const CRect area = frame->GetSkyArea();
    if (sky)
        *sky = area;
    // The column's own frame takes its share at the top and at the bottom: 600 pixels with an edge
    // of 3 leave 594.
    return area.Height() - 2 * GetSystemMetrics(SM_CYDLGFRAME);
}

// Places the shown panels from top to bottom by their present window sizes, then gives the column
// the size they need. The controls have to be built and the section bits set before this. While
// placing, right is the right edge of the panels so far, and width and height are those of the
// column, with its frame when it floats.
void PanelColumnWnd::Relayout()
{
    const int mode = m_pManager ? m_pManager->GetAlignment() : 2;
    const int cx = GetSystemMetrics(SM_CXDLGFRAME), cy = GetSystemMetrics(SM_CYDLGFRAME);
    CRect sky;
    // On a screen too low for the panels one above the other, the panel that would reach
    // past the room there starts a run of its own beside the others, as the "Activities"
    // half does in mode 1: every control stays on the screen, none under the menu bar.
    const int room = RoomForPanels(&sky);
    int width = 0, height = 0, x = 0, y = 0, right = 0;
    bool wrapped = false;
    for (PanelWnd* p : m_panels) {
        const int index = p->GetWindowId() - 1;
        // Stands before the test for hidden sections, so the second half starts beside the first
        // even when its header, window 6, is not shown.
        if (mode == 1 && p->GetWindowId() == 6) {
            // The "Activities" half starts a second column beside the first (beside the
            // first half's last run when it took more than one).
            if (wrapped) {
                x = right + cx;
            } else {
                // The width holds one panel and two frame edges. With panels of 200 and an edge of
                // 3 it is 206; the second half starts at 203, and the new width of 409 holds two
                // panels and three edges.
                x = width - cx;
                width = 2 * width - cx;
            }
            y = 0;
        }
        if (m_pManager && !m_pManager->IsSectionShown(index))
            continue;
        CRect r;
        p->GetWindowRect(&r);
        const int w = r.Width(), h = r.Height();
        // Testing y > 0 leaves a panel that is taller than the room at the top of its run, where a
        // new run would not help. With room for 594, panels of 300 and 250 fit, and a third of 200
        // would reach 750, so it starts at the top of the next run.
        if (room > 0 && y > 0 && y + h > room) {
            x = m_docked ? right : right + cx;
            y = 0;
            wrapped = true;
        }
        p->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (w > width)
            width = m_docked ? w : w + 2 * cx;
        right = std::max(right, x + w);
        // Panels beside the first run widen the column by their right edge, not by their own
        // width.
        if (x > 0)
            width = std::max(width, m_docked ? right : right + 2 * cx);
        y += h;
        if (y > height)
            height = m_docked ? y : y + 2 * cy;
    }
    // The docked modes stretch the column to the height of the view, so no gap is left below the
    // last panel.
    if (mode >= 3 && mode <= 5 && m_pManager) {
        if (SkyViewLink* view = ActiveView(m_pManager->GetMainFrame())) {
            CRect r;
            view->GetViewWnd()->GetClientRect(&r);
            if (height < r.Height())
                height = r.Height();
        }
    }
    m_width = width;
    m_height = height;
    UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    CRect at(0, 0, 0, 0);
    if (!m_docked && !sky.IsRectEmpty() && GetSafeHwnd()) {
        // A floating column that grew past the sky's bottom or right edge moves back in,
        // never above the sky's top (the menu bar) or left of its left edge.
        GetWindowRect(&at);
        // The upper limit is applied first and the lower one last, so a column larger than the sky
        // lines up with its top and left edges. With a sky from 0 to 800, a column 200 wide at 700
        // moves to 600.
        const int left = std::max<int>(sky.left, std::min<int>(at.left, sky.right - width));
        const int top = std::max<int>(sky.top, std::min<int>(at.top, sky.bottom - height));
        if (left != at.left || top != at.top) {
            at.OffsetRect(left - at.left, top - at.top);
            flags &= ~UINT(SWP_NOMOVE);
        }
    }
    // Until SWP_NOMOVE has been cleared above, the place passed here is ignored and the column
    // stays where it is.
    SetWindowPos(nullptr, at.left, at.top, width, height, flags);
}

void PanelColumnWnd::BeginDrag(CPoint screenPoint)
{
    // A docked column's place belongs to the view, so it cannot be dragged.
    if (m_docked)
        return;
    CRect r;
    GetWindowRect(&r);
    // The distance from the window's corner to the pointer is kept, so the column does not jump
    // under the pointer on the first move.
    m_dragOffset = CPoint(screenPoint.x - r.left, screenPoint.y - r.top);
    m_dragging = true;
    // With the capture, moves and the button's release arrive even when the pointer leaves the
    // column.
    SetCapture();
}

void PanelColumnWnd::OnMouseMove(UINT, CPoint point)
{
    // If another window has taken the capture, the column stays put although no release was seen.
    if (!m_dragging || GetCapture() != this)
        return;
    // The point is relative to the column, which itself moves; the screen position is needed for a
    // top-level window.
    ClientToScreen(&point);
    SetWindowPos(nullptr, point.x - m_dragOffset.x, point.y - m_dragOffset.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PanelColumnWnd::OnLButtonUp(UINT, CPoint)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    if (GetCapture() == this)
        ReleaseCapture();
}

// Comes for every move, by dragging or by Relayout. A column still being created is not yet in the
// manager's members, so its first placing is not recorded.
void PanelColumnWnd::OnMove(int, int)
{
    if (m_pManager)
        m_pManager->SaveColumnPositions();
}

// Takes some messages before the message map sees them. Returning TRUE ends the handling, and
// whatever is not taken here goes on to CWnd.
BOOL PanelColumnWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The command that asks a column to lay out its panels again, for instance after one has
    // changed its size.
    if (message == WM_COMMAND && LOWORD(wParam) == 38400) {
        Relayout();
        return TRUE;
    }
    if (message == WM_SYSCHAR) {
        // Alt with a letter is passed to the top-level window, so the main menu still answers
        // while a panel has the focus. The test against this column keeps the message from coming
        // back to it without end.
        if (CWnd* top = GetTopLevelParent())
            if (top != this)
                top->SendMessage(WM_SYSCHAR, wParam, lParam);
        return TRUE;
    }
    if (message == WM_SYSCOMMAND && !m_docked && OnColumnSysCommand(UINT(wParam), lParam)) {
        if (result)
            *result = 0;
        return TRUE;
    }
    if (message == WM_QUERYNEWPALETTE) {
        const LRESULT answer = OnQueryNewPalette();
        if (result)
            *result = answer;
        return TRUE;
    }
    if (message == WM_SETCURSOR) {
        auto* frame = m_pManager ? m_pManager->GetMainFrame() : nullptr;
        // In help mode the cursor is set here, and TRUE keeps Windows from replacing it with that
        // of the window below.
        if (frame && frame->HelpMode()) {
            ::SetCursor(frame->HelpCursor());
            if (result)
                *result = TRUE;
            return TRUE;
        }
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

bool PanelColumnWnd::OnColumnSysCommand(UINT id, LPARAM lParam)
{
    // The main window: the column's owner (a floating column is a top-level window).
    FrameLink* frame = m_pManager ? m_pManager->GetMainFrame() : nullptr;
    CWnd* main = frame ? frame->FrameWindow() : nullptr;
    if (!main || main == this || !main->GetSafeHwnd())
        return false;
    // Windows uses the low four bits of the command for itself, so they are masked off before
    // comparing.
    const UINT command = id & 0xFFF0;
    if ((command == SC_NEXTWINDOW || command == SC_PREVWINDOW) && LOWORD(lParam) == VK_F6) {
        main->SetFocus();
        return true;
    }
    // A close request over the column is the program's: the column never closes itself
    // (its panels and the manager's record of it would go with it); it goes to the main
    // window as Alt+F4 does. So does the keyboard menu (Alt, F10) of the main window.
    if (command == SC_CLOSE || (command == SC_KEYMENU && lParam != 0)) {
        // The handles are kept because the message below can destroy the column and its object
        // with it. After the call no member may be touched until IsWindow has confirmed the
        // column.
        const HWND column = GetSafeHwnd();
        CWnd* focus = GetFocus();
        const HWND focusHwnd = focus ? focus->GetSafeHwnd() : nullptr;
        main->SetActiveWindow();
        main->SendMessage(WM_SYSCOMMAND, id, lParam);
        // The column and the focused window may be gone by now (the program closing).
        if (::IsWindow(column)) {
            SetActiveWindow();
            if (focusHwnd && ::IsWindow(focusHwnd))
                ::SetFocus(focusHwnd);
        }
        return true;
    }
    return false;
}

LRESULT PanelColumnWnd::OnQueryNewPalette()
{
    FrameLink* frame = m_pManager ? m_pManager->GetMainFrame() : nullptr;
    CPalette* palette = frame ? frame->GetPalette() : nullptr;
    if (!palette)
        return 0;
    CClientDC dc(this);
    // FALSE asks for the palette as a foreground one. If realizing it changed system entries,
    // pixels already drawn may show wrong colours, so the panels and the view are drawn anew.
    CPalette* old = dc.SelectPalette(palette, FALSE);
    if (dc.RealizePalette() > 0) {
        m_pManager->RedrawPanels();
        if (CView* view = frame->FrameWindow()->GetActiveView())
            view->Invalidate(TRUE);
    }
    if (old)
        dc.SelectPalette(old, FALSE);
    return 1;
}

// ---- Frames ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(PanelFrameWnd, CMiniFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

int PanelFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    // The manager learns of the frame after the base class has succeeded, but still inside the
    // window's creation, so its pointer is set before Create returns in OpenFrame.
    if (CMiniFrameWnd::OnCreate(cs) == -1)
        return -1;
    if (m_pManager)
        m_pManager->RegisterFrame(this);
    return 0;
}

BOOL PanelFrameWnd::DestroyWindow()
{
    // The place has to be read while the window still exists; OnFrameClosed stores it later, when
    // the window is gone.
    CRect r;
    GetWindowRect(&r);
    m_lastPosition = r.TopLeft();
    return CMiniFrameWnd::DestroyWindow();
}

// The last call a frame gets. OnFrameClosed deletes this object, so nothing may follow it here.
void PanelFrameWnd::PostNcDestroy()
{
    // The manager deletes the frame object.
    if (m_pManager)
        m_pManager->OnFrameClosed(m_panelId);
    else
        delete this;
}

// ---- Manager --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(PanelManager, CCmdTarget)
    ON_COMMAND(37709, OnObserver)
    ON_COMMAND(38032, OnMotionPreview)
    ON_COMMAND_RANGE(37828, 37833, OnAlignment)
    ON_UPDATE_COMMAND_UI_RANGE(38912, 38914, OnUpdateAlignment)
    ON_COMMAND_RANGE(34200, 34203, OnKeyCommand)
    ON_COMMAND_RANGE(32840, 32841, OnKeyCommand)
END_MESSAGE_MAP()

PanelManager::PanelManager(FrameLink* frame) : m_pFrame(frame) {}

PanelManager::~PanelManager()
{
    // The windows go before the controllers attached to them.
    DestroyColumns();
    // Closing a frame runs OnFrameClosed, which records its place, can update a controller and
    // clears the member. So it comes before the controllers are deleted and the settings are
    // written. The loop works on copies of the pointers and does not use one again after its
    // window is destroyed.
    for (PanelFrameWnd* f : {m_pObserverFrame, m_pPreviewFrame})
        if (f && f->GetSafeHwnd())
            f->DestroyWindow();
    for (PanelUI*& c : m_controllers) {
        delete c;
        c = nullptr;
    }
    if (m_pDocument)
        m_pDocument->SetPanelManager(nullptr);
    CString alignment, position, sections;
    FormatSettings(alignment, position, sections);
    WritePrivateProfileString(kSection, "Alignment", alignment, kIni);
    WritePrivateProfileString(kSection, "Position", position, kIni);
    WritePrivateProfileString(kSection, "Sections", sections, kIni);
    if (g_PanelToolTip) {
        if (g_PanelToolTip->GetSafeHwnd())
            g_PanelToolTip->DestroyWindow();
        delete g_PanelToolTip;
        g_PanelToolTip = nullptr;
    }
}

// The order of the numbers is the one LoadLayout reads, so both change together. Slots 0 to 2 of
// the positions belong to columns A, B and the single one, 3 to the Observer frame and 4 to the
// preview.
void PanelManager::FormatSettings(CString& alignment, CString& position, CString& sections) const
{
    alignment.Format("%d %d %d %d %d", int(m_savedAlignment), int(m_alignment), int(m_dockStates[0]),
                     int(m_dockStates[1]), int(m_dockStates[2]));
    position.Format("%ld %ld %ld %ld %ld %ld %ld %ld %ld %ld", long(m_positions[0][0]), long(m_positions[0][1]),
                    long(m_positions[1][0]), long(m_positions[1][1]), long(m_positions[2][0]),
                    long(m_positions[2][1]), long(m_positions[3][0]), long(m_positions[3][1]),
                    long(m_positions[4][0]), long(m_positions[4][1]));
    sections.Format("%ld %ld %ld %ld", long(m_sectionMask), long(m_aimExpanded), long(m_locationExpanded),
                    long(m_controlExpanded));
}

// Reads the three settings lines and names the layout resource; no window is made here. The frame
// should already have its window, or the default places are reckoned from 0, 0.
void PanelManager::LoadLayout()
{
    char text[256];
    // "Alignment": saved mode, mode, dock states of A, B and the single column. Every number
    // is checked: a missing or out-of-range one takes its default, so the start never stops
    // on the settings. One number alone (as older settings wrote it) is the mode.
    {
        GetPrivateProfileString(kSection, "Alignment", "4 2 3 3 3", text, sizeof text, kIni);
        static const long def[5] = {4, 2, 3, 3, 3}, lo[5] = {0, 0, 1, 1, 1}, hi[5] = {6, 6, 3, 3, 3};
        long v[5];
        const int read = ParseSettingNumbers(text, v, 5, def, lo, hi);
        // "5" alone gives mode 5 with the saved mode at its default, 4. Read in the normal order,
        // the 5 would have become the saved mode.
        if (read == 1) {
            const long mode = std::strtol(text, nullptr, 10);
            v[0] = def[0];
            v[1] = mode >= lo[1] && mode <= hi[1] ? mode : def[1];
        }
        m_savedAlignment = int32_t(v[0]);
        m_alignment = int32_t(v[1]);
        if (m_alignment == kHiddenPanelsMode && m_savedAlignment == kHiddenPanelsMode)
            m_alignment = 2;   // nothing to return to: the default layout
        for (int i = 0; i < 3; ++i)
            m_dockStates[i] = int32_t(v[2 + i]);
    }
    {
        // The columns open at the sky view's top-left corner, below the menu bar.
        long l = 0, t = 0;
        if (m_pFrame && m_pFrame->FrameWindow()->GetSafeHwnd()) {
            const CRect sky = m_pFrame->GetSkyArea();
            l = sky.left;
            t = sky.top;
        }
        char def[128];
        // The same defaults are given twice: as text for a missing entry and as numbers for an
        // entry that is damaged. Column B starts 200 pixels to the right of A.
        std::snprintf(def, sizeof def, "%d %d %d %d %d %d %d %d %d %d", int(l), int(t), int(l + 200), int(t), int(l),
                      int(t), 100, 100, 120, 120);
        GetPrivateProfileString(kSection, "Position", def, text, sizeof text, kIni);
        const long defs[10] = {l, t, l + 200, t, l, t, 100, 100, 120, 120};
        long lo[10], hi[10], v[10];
        for (int i = 0; i < 10; ++i) {
            // Places may be negative, as on a screen to the left of the main one; a number beyond
            // 16 bits takes its default.
            lo[i] = -32768;
            hi[i] = 32767;
        }
        ParseSettingNumbers(text, v, 10, defs, lo, hi);
        for (int i = 0; i < 5; ++i) {
            m_positions[i][0] = int32_t(v[2 * i]);
            m_positions[i][1] = int32_t(v[2 * i + 1]);
        }
    }
    {
        GetPrivateProfileString(kSection, "Sections", "127 0 0 0", text, sizeof text, kIni);
        // Bit i stands for panel i, so 127 shows panels 0 to 6 and hides 7 and 8. The limit 0x7FF
        // admits eleven such bits.
        static const long def[4] = {127, 0, 0, 0}, lo[4] = {0, 0, 0, 0}, hi[4] = {0x7FF, 1, 1, 1};
        long v[4];
        ParseSettingNumbers(text, v, 4, def, lo, hi);
        m_sectionMask = int32_t(v[0]);
        m_aimExpanded = int32_t(v[1]);
        m_locationExpanded = int32_t(v[2]);
        m_controlExpanded = int32_t(v[3]);
    }
    m_resources.SetResourceId(panel_layout::kLayoutResourceId);
}

// Returns 0 as soon as a step fails. The controllers exist before the menus are built, so after a
// failure there they are already in place and the destructor deletes them.
int PanelManager::Initialize()
{
    if (s_failInitialize)
        return 0;
    m_menus.Initialize();
    // The class is registered once and its name kept for later calls. A system colour used as a
    // background brush is given as its number plus one.
    if (!g_PanelColumnClassName)
        g_PanelColumnClassName = AfxRegisterWndClass(0, nullptr, HBRUSH(intptr_t(COLOR_BTNFACE + 1)), nullptr);
    if (!m_resources.Load())
        return 0;
    for (int i = 0; i < kPanelCount; ++i)
        m_controllers[i] = CreatePanelController(this, i);
    LinkCombinedHeader();
    if (!m_menus.BuildSolarSystemMenu())
        return 0;
    return m_menus.LoadObjectMenuFile();
}

// Takes over the new controller and deletes the old one. The window is noted before the delete,
// because the old controller is what leads to it, and is then handed to the new one, which gets
// its document first.
void PanelManager::ReplacePanelUI(int index, PanelUI* ui)
{
    if (index < 0 || index >= kPanelCount)
        return;
    PanelUI* old = m_controllers[index];
    PanelWnd* wnd = old ? old->GetPanelWnd() : nullptr;
    delete old;
    m_controllers[index] = ui;
    if (ui) {
        ui->SetDocument(m_pDocument);
        if (wnd)
            ui->AttachWindow(wnd);
    }
    // The combined header may still point to the controller just deleted.
    LinkCombinedHeader();
}

void PanelManager::LinkCombinedHeader()
{
    // The combined header hands its work to the two headers; it never keeps one that is gone.
    if (auto* combined = dynamic_cast<NXDblHdrUI*>(m_controllers[kPanelCombinedHeader])) {
        // A controller of another class gives null here, which clears the link.
        combined->SetCondHdr(dynamic_cast<NXCondHdrUI*>(m_controllers[kPanelSettingsHeader]));
        combined->SetVarHdr(dynamic_cast<NXVarHdrUI*>(m_controllers[kPanelActivitiesHeader]));
    }
}

void PanelManager::SetDocument(CNX3Doc* doc)
{
    // The former document is told that it has no panels any more, unless the same one is being set
    // again. A null document is passed on to the controllers too.
    if (m_pDocument && m_pDocument != doc)
        m_pDocument->SetPanelManager(nullptr);
    m_pDocument = doc;
    if (doc)
        doc->SetPanelManager(this);
    for (PanelUI* c : m_controllers)
        if (c)
            c->SetDocument(doc);
}

void PanelManager::TellViewColumns(PanelColumnWnd* left, PanelColumnWnd* right)
{
    if (SkyViewLink* view = ActiveView(m_pFrame)) {
        view->SetLeftPanelColumn(left);
        view->SetRightPanelColumn(right);
    }
}

void PanelManager::DestroyColumns()
{
    // The view is told first, so it holds no pointer to a column while the columns are being
    // destroyed.
    TellViewColumns(nullptr, nullptr);
    // The loop goes over the addresses of the members, so each can be cleared once its column is
    // gone.
    for (PanelColumnWnd** c : {&m_pColumnA, &m_pColumnB, &m_pSingleColumn}) {
        if (*c) {
            if ((*c)->GetSafeHwnd())
                (*c)->DestroyWindow();   // the object goes with its window
            else
                delete *c;
            *c = nullptr;
        }
    }
}

void PanelManager::ClampPosition(int which)
{
    if (!m_pFrame || !m_pFrame->FrameWindow()->GetSafeHwnd())
        return;
    // A column's corner outside the sky view (over the menu bar, off the screen) goes
    // back to the view's top-left corner.
    const CRect sky = m_pFrame->GetSkyArea();
    const CPoint corner = m_pFrame->PlaceInSkyArea(GetPosition(which), sky.TopLeft());
    m_positions[which][0] = int32_t(corner.x);
    m_positions[which][1] = int32_t(corner.y);
}

bool PanelManager::GetFloatingColumnRight(int& right) const
{
    // Looks at the single column first, then at A; column B is not considered. The argument is
    // written just when the result is true.
    for (PanelColumnWnd* c : {m_pSingleColumn, m_pColumnA})
        if (c && c->GetSafeHwnd() && c->IsFloating()) {
            CRect r;
            c->GetWindowRect(&r);
            right = r.right;
            return true;
        }
    return false;
}

// Modes: 0 two floating columns, 1 and 2 one floating column with eight or seven panels, 3 and 4
// two docked ones, 5 one docked. The new columns are not yet visible; the callers show them. On a
// failure 0 comes back and the columns already made stay until DestroyColumns runs again.
int PanelManager::BuildLayout()
{
    DestroyColumns();
    if (g_PanelToolTip) {
        if (g_PanelToolTip->GetSafeHwnd())
            g_PanelToolTip->DestroyWindow();
        delete g_PanelToolTip;
        g_PanelToolTip = nullptr;
    }
    if (m_pFrame && m_pFrame->FrameWindow()->GetSafeHwnd()) {
        g_PanelToolTip = new CToolTipCtrl;
        if (g_PanelToolTip->Create(m_pFrame->FrameWindow(), 0))
            g_PanelToolTip->Activate(FALSE);
    }
    // In the hidden mode the layout to return to is built all the same, and ShowColumns refuses to
    // show it.
    const int mode = m_alignment == kHiddenPanelsMode ? m_savedAlignment : m_alignment;
    switch (mode) {
    case 0:
        // The saved place may lie outside the present sky view, so it is corrected before the
        // window is created there.
        ClampPosition(0);
        ClampPosition(1);
        if (!(m_pColumnA = CreateFloatingColumn(kPanelList8, 0, 4, GetPosition(0))))
            return 0;
        m_dockStates[0] = 3;
        if (!(m_pColumnB = CreateFloatingColumn(kPanelList8, 4, 4, GetPosition(1))))
            return 0;
        m_dockStates[1] = 3;
        break;
    case 1:
    case 2:
        ClampPosition(2);
        if (!(m_pSingleColumn = mode == 1 ? CreateFloatingColumn(kPanelList8, 0, 8, GetPosition(2))
                                          : CreateFloatingColumn(kPanelList7, 0, 7, GetPosition(2))))
            return 0;
        m_dockStates[2] = 3;
        break;
    case 3:
    case 4:
        if (!(m_pColumnA = CreateDockedColumn(kPanelList8, 0, 4)))
            return 0;
        m_pColumnA->SetDockState(1);
        m_dockStates[0] = 1;
        if (!(m_pColumnB = CreateDockedColumn(kPanelList8, 4, 4)))
            return 0;
        m_pColumnB->SetDockState(2);
        m_dockStates[1] = 2;
        // The view gets both columns at once, when they exist and have their panels.
        TellViewColumns(m_pColumnA, m_pColumnB);
        break;
    case 5:
        if (!(m_pSingleColumn = CreateDockedColumn(kPanelList7, 0, 7)))
            return 0;
        m_pSingleColumn->SetDockState(1);
        m_dockStates[2] = 1;
        TellViewColumns(m_pSingleColumn, nullptr);
        break;
    default:
        return 0;
    }
    // The list has to be the one the columns were filled from above, or controls would be built
    // for panels without a window.
    if (mode == 2 || mode == 5)
        ShowSections(kPanelList7, 7);
    else
        ShowSections(kPanelList8, 8);
    // Relayout reads the section bits and the sizes of the panel windows, so it comes after
    // ShowSections.
    RelayoutColumns();
    return 1;
}

PanelColumnWnd* PanelManager::CreateFloatingColumn(const int* list, int first, int count, CPoint position)
{
    auto* column = new PanelColumnWnd(this);
    HWND owner = m_pFrame ? m_pFrame->FrameWindow()->GetSafeHwnd() : nullptr;
    // An owned popup stays above the main window and is hidden when that is minimized. The 10 by
    // 10 pixels are provisional; Relayout gives the real size.
    if (!column->CreateEx(WS_EX_DLGMODALFRAME, g_PanelColumnClassName, "", WS_POPUP | WS_CLIPCHILDREN, position.x,
                          position.y, 10, 10, owner, nullptr)) {
        delete column;
        return nullptr;
    }
    if (!FillColumn(list, first, count, column)) {
        // Once the window exists, destroying it frees the object as well, so there is no delete
        // here.
        column->DestroyWindow();
        return nullptr;
    }
    column->SetDocked(0);
    column->SetDockState(3);
    return column;
}

PanelColumnWnd* PanelManager::CreateDockedColumn(const int* list, int first, int count)
{
    // A docked column is a child of the view's window, so without an active view there is nowhere
    // to put it.
    SkyViewLink* view = ActiveView(m_pFrame);
    if (!view)
        return nullptr;
    auto* column = new PanelColumnWnd(this);
    // The id follows from the first panel: column A starts with panel 1 and gets 20, while column
    // B with 5 and the single column with 0 get 10.
    const UINT id = list[first] >= 1 && list[first] <= 4 ? 20 : 10;
    if (!column->Create(g_PanelColumnClassName, "", WS_CHILD, CRect(0, 0, 10, 10), view->GetViewWnd(), id)) {
        delete column;
        return nullptr;
    }
    if (!FillColumn(list, first, count, column)) {
        column->DestroyWindow();
        return nullptr;
    }
    column->SetDocked(1);
    return column;
}

// Creates a window for each list entry from first on and attaches the controller of the same
// index. A missing controller leaves the panel window without one. The first window that cannot be
// created ends the work with 0, and the caller destroys the column.
int PanelManager::FillColumn(const int* list, int first, int count, PanelColumnWnd* column)
{
    for (int i = first; i < first + count; ++i) {
        const int index = list[i];
        auto* panel = new PanelWnd;
        if (!panel->Create(column, index + 1, &m_resources)) {
            delete panel;
            return 0;
        }
        column->AddPanel(panel);
        if (m_controllers[index])
            m_controllers[index]->AttachWindow(panel);
    }
    return 1;
}

void PanelManager::ShowColumns(int show)
{
    // In the hidden mode neither showing nor hiding does anything, so columns have to be hidden
    // before that mode is set.
    if (m_alignment == kHiddenPanelsMode)
        return;
    for (PanelColumnWnd* c : {m_pColumnA, m_pColumnB, m_pSingleColumn})
        if (c && c->GetSafeHwnd())
            c->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Runs on every move of a column. For a docked one just the dock state is noted, so the place
// where it last floated is kept for when it floats again.
void PanelManager::SaveColumnPositions()
{
    PanelColumnWnd* columns[3] = {m_pColumnA, m_pColumnB, m_pSingleColumn};
    for (int i = 0; i < 3; ++i) {
        PanelColumnWnd* c = columns[i];
        if (!c || !c->GetSafeHwnd())
            continue;
        if (c->IsFloating()) {
            CRect r;
            c->GetWindowRect(&r);
            m_positions[i][0] = int32_t(r.left);
            m_positions[i][1] = int32_t(r.top);
            m_dockStates[i] = 3;
        } else {
            m_dockStates[i] = i == 1 ? 2 : 1;
        }
    }
}

// Remembers one mode, not a stack: a second call overwrites the first. The columns are left as
// they are until BuildLayout runs.
void PanelManager::PushAlignment(int mode)
{
    m_savedAlignment = m_alignment;
    m_alignment = mode;
}

// Panels above 4 belong to B and the others to A when those columns exist, otherwise to the single
// one. Panel 0 stands in no two-column layout; it is sent to A, where FindPanel does not find it
// and nothing happens.
PanelColumnWnd* PanelManager::ColumnOf(int index) const
{
    if (index > 4 && m_pColumnB)
        return m_pColumnB;
    if (index <= 4 && m_pColumnA)
        return m_pColumnA;
    return m_pSingleColumn;
}

// Sets the panel's bit, for index 4 the value 16, and shows or hides its window if there is one.
// The other panels do not close up until Relayout, which ToggleSection calls itself.
void PanelManager::SetSectionShown(int index, BOOL show)
{
    if (index < 0 || index >= kPanelCount)
        return;
    if (show)
        m_sectionMask |= 1 << index;
    else
        m_sectionMask &= ~(1 << index);
    if (PanelColumnWnd* c = ColumnOf(index))
        c->ShowPanel(index + 1, show);
}

void PanelManager::ToggleSection(int index)
{
    if (index < 0 || index >= kPanelCount)
        return;
    m_sectionMask ^= 1 << index;
    if (PanelColumnWnd* c = ColumnOf(index)) {
        // Shown or hidden first, then laid out, so the other panels move to their new places
        // before the column is redrawn.
        c->ShowPanel(index + 1, IsSectionShown(index));
        c->Relayout();
        c->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    // UpdatePanels passes over hidden panels, so one that has just been shown may hold old values.
    if (m_controllers[index])
        m_controllers[index]->UpdateFromDocument();
}

void PanelManager::ShowSections(const int* list, int count)
{
    CWaitCursor wait;
    // The tracking flag is off while the controls are built and filled, and its former value is
    // put back at the end, whatever it was.
    const int32_t tracking = g_PanelEditTracking;
    g_PanelEditTracking = 0;
    for (int i = 0; i < count; ++i)
        if (PanelUI* c = m_controllers[list[i]])
            c->BuildControls();
    // The bits stay as they are; this brings the new windows into line with them, after all
    // controls have been built.
    for (int i = 0; i < count; ++i)
        SetSectionShown(list[i], IsSectionShown(list[i]));
    g_PanelEditTracking = tracking;
}

void PanelManager::RelayoutColumns()
{
    for (PanelColumnWnd* c : {m_pColumnA, m_pColumnB, m_pSingleColumn})
        if (c && c->GetSafeHwnd())
            c->Relayout();
}

void PanelManager::GetLayoutState(PanelLayoutState& s) const
{
    // Covers the three columns; the places of the Observer and preview frames are not part of this
    // state.
    for (int i = 0; i < 3; ++i) {
        s.m_columnPos[i][0] = m_positions[i][0];
        s.m_columnPos[i][1] = m_positions[i][1];
    }
    s.m_sectionMask = m_sectionMask;
    s.m_alignment = m_alignment;
    s.m_largePanels[0] = m_aimExpanded;
    s.m_largePanels[1] = m_locationExpanded;
    s.m_largePanels[2] = m_controlExpanded;
}

void PanelManager::ReLayoutView()
{
    if (SkyViewLink* view = ActiveView(m_pFrame))
        view->LayOutAgain();
}

void PanelManager::SetLayoutState(const PanelLayoutState& s)
{
    for (int i = 0; i < 3; ++i) {
        m_positions[i][0] = s.m_columnPos[i][0];
        m_positions[i][1] = s.m_columnPos[i][1];
    }
    m_sectionMask = s.m_sectionMask;
    // A mode outside the known range becomes 2, one floating column. The other numbers are taken
    // as they come.
    m_alignment = s.m_alignment >= 0 && s.m_alignment <= kHiddenPanelsMode ? s.m_alignment : 2;
    m_aimExpanded = s.m_largePanels[0];
    m_locationExpanded = s.m_largePanels[1];
    m_controlExpanded = s.m_largePanels[2];
    // Before the program is ready the values are just stored, and the next BuildLayout uses them.
    if (!m_pFrame || !m_pFrame->FrameWindow()->GetSafeHwnd() || !m_pFrame->IsPanelManagerReady() ||
        !ActiveView(m_pFrame))
        return;
    ShowColumns(0);
    BuildLayout();
    UpdatePanels();
    ShowColumns(1);
    ReLayoutView();
}

// Panels that are hidden, or not in the current mode's list, are passed over to save work. The
// preview is updated whenever its frame is open, even with the panels hidden; the Observer panel
// has its own call, UpdateObserverPanel.
void PanelManager::UpdatePanels()
{
    ++m_updates;
    if (m_alignment != kHiddenPanelsMode) {
        const bool seven = m_alignment == 2 || m_alignment == 5;
        const int* list = seven ? kPanelList7 : kPanelList8;
        const int count = seven ? 7 : 8;
        for (int i = 0; i < count; ++i)
            if (m_controllers[list[i]] && IsSectionShown(list[i]))
                m_controllers[list[i]]->UpdateFromDocument();
    }
    if (m_pPreviewFrame && m_controllers[kPanelPreview])
        m_controllers[kPanelPreview]->UpdateFromDocument();
}

void PanelManager::UpdateObserverPanel()
{
    if (m_pObserverFrame && m_controllers[kPanelObserver])
        m_controllers[kPanelObserver]->UpdateFromDocument();
}

// Hidden panels are left out. The flag is set even when there was nothing to take over.
void PanelManager::CommitEdits()
{
    for (int index : kEntryPanels)
        if (IsSectionShown(index) && m_controllers[index])
            m_controllers[index]->CommitEdits();
    g_PanelEditsCommitted = 1;
}

// The controllers are asked in the order of their indexes, and the first that handles the command
// ends the search. The manager's own message map comes last, so a controller can answer a command
// before it.
BOOL PanelManager::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    for (PanelUI* c : m_controllers)
        if (c && c->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void PanelManager::RegisterFrame(PanelFrameWnd* frame)
{
    if (frame->GetPanelId() == kObserverPanelId)
        m_pObserverFrame = frame;
    else if (frame->GetPanelId() == kPreviewPanelId)
        m_pPreviewFrame = frame;
}

void PanelManager::OnFrameClosed(int panelId)
{
    // A reference to the member, so clearing it below clears the manager's record of the frame.
    PanelFrameWnd*& frame = panelId == kObserverPanelId ? m_pObserverFrame : m_pPreviewFrame;
    if (!frame)
        return;
    const CPoint last = frame->GetLastPosition();
    const int slot = panelId == kObserverPanelId ? 3 : 4;
    m_positions[slot][0] = int32_t(last.x);
    m_positions[slot][1] = int32_t(last.y);
    // Deleted and cleared before the updates that follow, so they already find the frame closed.
    delete frame;
    frame = nullptr;
    if (panelId == kObserverPanelId) {
        if (m_pFrame && m_pFrame->IsPanelManagerReady() && m_pDocument)
            m_pDocument->Refresh(nullptr, 0, nullptr);
    } else if (m_controllers[kPanelTrackAim]) {
        m_controllers[kPanelTrackAim]->UpdateFromDocument();
    }
}

// Opens the frame, or closes it when it is open, so one command does both. Closing ends in
// OnFrameClosed, which stores the place for the next opening.
void PanelManager::OpenFrame(int panelId)
{
    PanelFrameWnd* open = panelId == kObserverPanelId ? m_pObserverFrame : m_pPreviewFrame;
    if (open) {
        open->DestroyWindow();
        return;
    }
    CString caption;
    caption.LoadString(panelId == kObserverPanelId ? IDS_OBSERVER : IDS_ILLUSTRATION);
    const int slot = panelId == kObserverPanelId ? 3 : 4;
    auto* frame = new PanelFrameWnd(this, panelId);
    // The rectangle has a place but no size; the size is known once the panel has built its
    // controls.
    const CRect rect(m_positions[slot][0], m_positions[slot][1], m_positions[slot][0], m_positions[slot][1]);
    // The mini frame's own Create (the frame classes' overloads would also take these).
    BOOL (CMiniFrameWnd::*create)(LPCSTR, LPCSTR, DWORD, const RECT&, CWnd*, UINT) = &CMiniFrameWnd::Create;
    if (!(frame->*create)(nullptr, caption, WS_POPUP | WS_CAPTION | WS_SYSMENU | MFS_SYNCACTIVE, rect,
                          FrameWindowOf(m_pFrame), 0)) {
        delete frame;
        return;
    }
    auto* panel = new PanelWnd;
    if (!panel->Create(frame, panelId, &m_resources)) {
        delete panel;
        // Destroying the window ends in OnFrameClosed, which deletes the frame, so there is no
        // delete here as there is above.
        frame->DestroyWindow();
        return;
    }
    if (PanelUI* c = m_controllers[panelId == kObserverPanelId ? kPanelLocation : kPanelTrackAim])
        c->UpdateFromDocument();
    panel->ShowWindow(SW_SHOW);
    if (PanelUI* c = m_controllers[panelId == kObserverPanelId ? kPanelObserver : kPanelPreview]) {
        // The window is attached first, because BuildControls of the Observer panel does nothing
        // without one.
        c->AttachWindow(panel);
        c->BuildControls();
    }
    // The frame's client area is the panel window's outer size.
    CRect r;
    panel->GetWindowRect(&r);
    frame->CalcWindowRect(&r, CWnd::adjustOutside);
    frame->SetWindowPos(nullptr, 0, 0, r.Width(), r.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    frame->ShowWindow(SW_SHOW);
}

void PanelManager::OnObserver()
{
    CWaitCursor wait;
    OpenFrame(kObserverPanelId);
}

void PanelManager::OnMotionPreview() { OpenFrame(kPreviewPanelId); }

void PanelManager::OnAlignment(UINT id)
{
    // The commands 37828 to 37833 stand for modes 0 to 5, so the hidden mode cannot be chosen
    // here.
    const int mode = int(id) - 37828;
    if (mode == m_alignment)
        return;
    // Set before ShowColumns, which does nothing while the hidden mode is in force; this way a
    // choice made from there takes effect.
    m_alignment = mode;
    ShowColumns(0);
    BuildLayout();
    UpdatePanels();
    ReLayoutView();
    ShowColumns(1);
}

// The items 38912 to 38914 stand for modes 0 to 2; in any other mode none of them is checked.
void PanelManager::OnUpdateAlignment(CCmdUI* ui) { ui->SetCheck(int(ui->m_nID) - 38912 == m_alignment); }

void PanelManager::OnKeyCommand(UINT id)
{
    if (auto* control = dynamic_cast<NXActivityUI*>(m_controllers[kPanelControl]))
        control->OnKeyCommand(id);
}

void PanelManager::UpdateHomeButton()
{
    if (auto* settings = dynamic_cast<NXCondHdrUI*>(m_controllers[kPanelSettingsHeader]))
        settings->UpdateHomeButton();
}

// ---- Services ---------------------------------------------------------------------------

void PanelManager::FormatSignificant(const double* value, int16_t digits, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    // A null value is formatted as 0. A text too long for the buffer is cut, and the terminating
    // zero always fits.
    const std::string text = fieldrules::FormatSignificant(value ? *value : 0.0, digits);
    std::snprintf(buffer, size, "%s", text.c_str());
}

void PanelManager::GetDistanceUnitRange(int16_t& first, int16_t& last) const
{
    // Without a document the arguments stay untouched, so the caller has to give them starting
    // values.
    if (m_pDocument)
        ::GetDistanceUnitRange(m_pDocument->GetPositionType(), first, last);
}

// Keeps the document's unit while the distance reads between 1 and 99999 in it. Otherwise it tries
// the units from the last to the first and stores the first that fits in the document. If the
// present unit shows 0.4 and another shows 400, the other is taken.
void PanelManager::ChooseDistanceUnit(double distance, int16_t& unit)
{
    if (!m_pDocument)
        return;
    const int16_t u = m_pDocument->GetDistanceUnit();
    unit = u;
    int16_t first = 0, last = 4;
    GetDistanceUnitRange(first, last);
    auto fits = [distance](int v) {
        const double d = distance * fieldrules::DistanceUnitFactor(v);
        return d >= 1 && d <= 99999;
    };
    if (u >= first && u <= last && fits(u))
        return;
    for (int v = last; v >= first; --v)
        if (fits(v)) {
            m_pDocument->SetDistanceUnit(int16_t(v));
            unit = int16_t(v);
            return;
        }
    // Nothing fits, as with a distance of 0: the caller gets the first unit, but the document's
    // own stays unchanged.
    unit = first;
}

int PanelManager::IsOnBodySurface() const { return ::IsOnBodySurface(m_pDocument); }

int PanelManager::GetEarliestYear()
{
    int16_t year = -4713;
    // Converts day 0 of the Julian day count and asks for the year alone.
    jd(0, 0.0, &year, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return year;
}

void PanelManager::GetLocalTimeText(CString& time, CString& date)
{
    // The last argument chooses the time: 2 for local time here, 1 for universal time in the next
    // method.
    if (auto* t = dynamic_cast<NXTimeUI*>(m_controllers[kPanelTime]))
        t->FormatTime(time, date, 2);
}

void PanelManager::GetUniversalTimeText(CString& time, CString& date)
{
    if (auto* t = dynamic_cast<NXTimeUI*>(m_controllers[kPanelTime]))
        t->FormatTime(time, date, 1);
}

void PanelManager::GetLocationFeatureText(CString& text)
{
    PanelUI* location = m_controllers[kPanelLocation];
    // Reads what the location panel's control shows at the moment. Without a window the text stays
    // as the caller passed it, while the methods below empty theirs first.
    if (PanelWnd* wnd = location ? location->GetPanelWnd() : nullptr)
        wnd->GetControlString(37730, text);
}

void PanelManager::GetAimTargetText(CString& out)
{
    out.Empty();
    if (auto* aim = dynamic_cast<NXViewUI*>(m_controllers[kPanelAim]))
        aim->GetTargetText(out);
}

void PanelManager::GetLocationOwnerText(CString& out)
{
    out.Empty();
    if (auto* location = dynamic_cast<NXLocationUI*>(m_controllers[kPanelLocation]))
        location->GetOwnerText(out);
}

void PanelManager::GetLocationDistanceText(CString& out)
{
    out.Empty();
    if (auto* location = dynamic_cast<NXLocationUI*>(m_controllers[kPanelLocation]))
        location->GetDistanceText(out);
}

void PanelManager::GetLocationCoordinatesText(CString& out)
{
    out.Empty();
    if (auto* location = dynamic_cast<NXLocationUI*>(m_controllers[kPanelLocation]))
        location->GetCoordinatesText(out);
}

void PanelManager::ActivateColumns()
{
    // With two columns both are activated in turn, and the later one, B, ends up with the focus.
    for (PanelColumnWnd* c : {m_pColumnA, m_pColumnB, m_pSingleColumn})
        if (c && c->GetSafeHwnd()) {
            c->SetActiveWindow();
            c->SetFocus();
        }
}

void PanelManager::RedrawPanels()
{
    // RDW_UPDATENOW has the windows and their children painted before this returns, which the
    // palette change needs.
    for (CWnd* w : {static_cast<CWnd*>(m_pColumnA), static_cast<CWnd*>(m_pColumnB),
                    static_cast<CWnd*>(m_pSingleColumn), static_cast<CWnd*>(m_pObserverFrame),
                    static_cast<CWnd*>(m_pPreviewFrame)})
        if (w && w->GetSafeHwnd())
            w->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void PanelManager::ReloadBitmap()
{
    // The new picture has to be loaded before the redraw, or the panels would be painted with the
    // old one.
    m_resources.LoadBitmap();
    RedrawPanels();
}

CMenu* PanelManager::GetAimTargetMenu()
{
    PanelUI* aim = m_controllers[kPanelAim];
    return aim ? aim->GetPopupMenu(IDR_AIM_TARGET) : nullptr;
}
