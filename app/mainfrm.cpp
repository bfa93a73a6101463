// The main frame window.
#include "document/profilenumbers.h"
#include "panels/panelmanager.h"
#include "platform/core_profilebatch.h"
#include "app/mainfrm.h"
#include "document/frameservices.h"
#include "app/nx3app.h"
#include "document/nx3doc.h"
#include "app/nx3view.h"
#include "document/preferences.h"
#include "objinfo/objectinfo.h"
#include "app/mrecorder.h"
#include "platform/doc_menu.h"
#include "platform/doc_print.h"
#include "document/history.h"
#include "media/hypertext/browsers.h"
#include "res/resids.h"
#ifndef IDC_HELP
#define IDC_HELP MAKEINTRESOURCE(32651)
#endif
#ifndef WM_DISPLAYCHANGE
#define WM_DISPLAYCHANGE 0x007E
#endif
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

const char* const g_MainWndClassName = "NX3WindowClass";

namespace {
// The hypertext windows report to the main frame, their owner; their subsystem answers.
LRESULT ForwardBrowserEvent(WPARAM code, LPARAM lParam)
{
    CHypertextWindows* host = CHypertextWindows::Current();
    return host ? host->OnBrowserEvent(code, lParam) : 0;
}
}  // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CObject)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_SETCURSOR()
    ON_WM_TIMER()
    ON_WM_DROPFILES()
    ON_MESSAGE(UM_OPEN_TOUR, OnOpenTour)
    ON_MESSAGE(UM_INTEGRATION_TERMINATED, OnIntegrationTerminated)
    NX_ENTRY(UM_BROWSER_EVENT, (void)nx_t; NX_RES = ForwardBrowserEvent(NX_WP, NX_LP))
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND_RANGE(ID_PICKED_OBJECT_FIRST, ID_PICKED_OBJECT_FIRST + kMaxPickMenuItems - 1, OnObjectInfo)
    ON_MESSAGE(WM_INITMENU, OnInitMenu)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
    ON_COMMAND(ID_EDIT_UNDO_CMD, OnEditUndo)
    ON_COMMAND(ID_EDIT_REDO_CMD, OnEditRedo)
    ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO_CMD, OnUpdateEditUndo)
    ON_UPDATE_COMMAND_UI(ID_EDIT_REDO_CMD, OnUpdateEditRedo)
    ON_COMMAND(ID_DISPLAY_FILTER_BOX, OnFilterBox)
    ON_COMMAND_RANGE(ID_DISPLAY_PLANETS, ID_DISPLAY_GUIDES, OnDisplayCategory)
    ON_COMMAND_RANGE(ID_DISPLAY_NATURAL_SKY, ID_DISPLAY_MILKY_WAY, OnDisplayCategory)
    ON_COMMAND_RANGE(ID_SURFACE_FEATURE_FIRST, ID_SURFACE_FEATURE_FIRST + 7, OnSurfaceFeature)
    ON_COMMAND_RANGE(ID_FOLLOW_SYSTEM_TIME, ID_FOLLOW_SYSTEM_TIME, OnTimeCommand)
    ON_COMMAND_RANGE(ID_START_FROM_SETTING, ID_START_FROM_SETTING, OnTimeCommand)
    ON_COMMAND_RANGE(ID_RUN_TIMER, ID_STOP_TIMER, OnTimeCommand)
    ON_COMMAND(ID_CHOOSE_LOCATION, OnChooseLocation)
    ON_UPDATE_COMMAND_UI(ID_CHOOSE_LOCATION, OnUpdateChooseLocation)
    ON_COMMAND(ID_RETURN_HOME, OnReturnHome)
    ON_COMMAND(ID_LOCK_AIM, OnLockAim)
    ON_COMMAND(ID_TRACK_SKY, OnTrackSky)
    ON_COMMAND(ID_ROLL_LOCK, OnRollLock)
    ON_UPDATE_COMMAND_UI(ID_ROLL_LOCK, OnUpdateRollLock)
    ON_COMMAND_RANGE(ID_FILE_PREFERENCES, ID_FILE_PREFERENCES, OnFrameDialog)
    ON_COMMAND_RANGE(ID_TOOLS_USER_OBJECTS, ID_TOOLS_USER_OBJECTS, OnFrameDialog)
    ON_COMMAND_RANGE(ID_TOOLS_OBJECTS_FROM_FILE, ID_TOOLS_OBJECTS_FROM_FILE, OnFrameDialog)
    ON_COMMAND_RANGE(ID_EVENTS_CONJUNCTIONS, ID_EVENTS_ECLIPSES, OnFrameDialog)
    ON_COMMAND_RANGE(ID_APP_ABOUT, ID_APP_ABOUT, OnFrameDialog)
    ON_COMMAND_RANGE(ID_FILE_OPEN_MOVIE_TOUR, ID_FILE_OPEN_MOVIE_TOUR, OnFrameDialog)
    ON_UPDATE_COMMAND_UI(ID_EVENTS_CONJUNCTIONS, OnUpdateConjunctions)
    ON_UPDATE_COMMAND_UI(32771, OnLeaveUnchanged)
    ON_UPDATE_COMMAND_UI(ID_FILE_OPEN_MOVIE_TOUR, OnLeaveUnchanged)
    ON_UPDATE_COMMAND_UI(ID_INFO_TOURS, OnLeaveUnchanged)
    ON_COMMAND(ID_INFO_FIND, OnFind)
    ON_COMMAND(ID_INFO_SKY_DIARY, OnSkyDiary)
    ON_COMMAND_RANGE(ID_LECTURE_FIRST, ID_LECTURE_FIRST + 9, OnLecture)
    ON_COMMAND_RANGE(ID_INFO_NEWS, ID_INFO_NEWS, OnBrowser)
    ON_COMMAND_RANGE(ID_INFO_TOURS, ID_INFO_TOURS, OnBrowser)
    ON_COMMAND_RANGE(ID_INFO_DICTIONARY, ID_INFO_PHOTO_GALLERY, OnBrowser)
    ON_COMMAND_RANGE(ID_INFO_RECORD_BREAKERS, ID_INFO_RECORD_BREAKERS, OnBrowser)
    ON_COMMAND_RANGE(ID_HELP_MANUAL, ID_HELP_MANUAL, OnBrowser)
    ON_COMMAND_RANGE(ID_BROWSE_URL, ID_BROWSE_URL, OnBrowser)
    ON_COMMAND(ID_EVENTS_EPHEMERIDES, OnEphemerides)
    ON_COMMAND(ID_EVENTS_REPORTS, OnReports)
    ON_UPDATE_COMMAND_UI_RANGE(ID_EVENTS_EPHEMERIDES, ID_EVENTS_REPORTS, OnUpdateEvents)
    ON_COMMAND(ID_FULL_SCREEN, OnFullScreen)
    ON_COMMAND(ID_ESCAPE, OnEscape)
    ON_COMMAND(ID_WINDOW_HOME, OnHome)
    ON_COMMAND(ID_STATUS_BAR, OnStatusBar)
    ON_UPDATE_COMMAND_UI(ID_STATUS_BAR, OnUpdateStatusBar)
    ON_COMMAND(ID_HELP_BALLOON, OnBalloonHelp)
    ON_UPDATE_COMMAND_UI(ID_HELP_BALLOON, OnUpdateBalloonHelp)
    ON_UPDATE_COMMAND_UI(ID_CURSOR_PANE, OnUpdateEnable)
    ON_COMMAND(1003, OnNoAction)
    ON_COMMAND(32834, OnNoAction)
    ON_COMMAND(ID_MACRO_RECORDER, OnMacroRecorder)
END_MESSAGE_MAP()

namespace {
const UINT kIndicators[5] = {0, 368, 345, 115, 114};

CNX3Doc* ActiveDocument()
{
    return dynamic_cast<CNX3Doc*>(NXGetActiveDocument());
}
}  // namespace

CMainFrame::CMainFrame() = default;

PanelLink* CMainFrame::GetPanelLink() const { return m_pPanelManager; }

CMainFrame::~CMainFrame()
{
    // Only the page this program generated is removed, never another file of that name.
    if (!m_generatedPage.IsEmpty()) {
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path((LPCSTR)m_generatedPage), ec);
    }
    delete m_pPalette;
    delete m_pStatusBar;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style ^= WS_VISIBLE;
    cs.lpszClass = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)GetStockObject(BLACK_BRUSH),
                                       AfxGetApp()->LoadIcon(IDR_MAINFRAME));
    cs.x = -GetSystemMetrics(SM_CXBORDER);
    cs.y = -GetSystemMetrics(SM_CYBORDER);
    cs.cx = GetSystemMetrics(SM_CXSCREEN) + 3 * GetSystemMetrics(SM_CXBORDER);
    cs.cy = GetSystemMetrics(SM_CYSCREEN) + 3 * GetSystemMetrics(SM_CYBORDER);
    return CFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::CreateAppPalette()
{
    CWindowDC dc(nullptr);
    if (dc.GetDeviceCaps(BITSPIXEL) != 8)
        return 1;
    // An 8-bit display gets its identity palette from RCDATA 1 of the program.
    return 1;
}

CPalette* CMainFrame::SetPalette(CPalette* palette)
{
    CPalette* old = m_pPalette;
    m_pPalette = palette;
    return old;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    if (!CreateAppPalette())
        return -1;
    {
        CWindowDC dc(nullptr);
        m_bitsPerPixel = dc.GetDeviceCaps(BITSPIXEL);
    }
    AfxGetApp()->m_pMainWnd = this;
    if (CFrameWnd::OnCreate(lpcs) == -1)
        return -1;
    for (CWnd*& b : m_pBrowsers)
        b = nullptr;

    PlayStartUpShows();

    m_pStatusBar = new CMainStatusBar;
    if (!m_pStatusBar->Create(this, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_pStatusBar->InitPanes(5) || !m_pStatusBar->SetIndicators(kIndicators, 5))
        return -1;
    int busy[7], clock[7];
    if (!m_pStatusBar->LoadPaneLayout(IDS_BUSY_PANE_LAYOUT, busy) || !m_pStatusBar->LoadPaneLayout(IDS_CLOCK_PANE_LAYOUT, clock))
        return -1;
    m_pStatusBar->SetPaneInfo(1, 368, m_pStatusBar->GetPaneStyle(1) | SBPS_OWNERDRAW, busy[2]);
    m_pStatusBar->SetPaneInfo(2, 345, m_pStatusBar->GetPaneStyle(2) | SBPS_OWNERDRAW, clock[2] * clock[1]);
    // The pointer's place in its widest form, north or south (a '+' is wider than a '-'):
    // the pane shows every place whole.
    int placeWidth = 0;
    for (const char sign : {'+', '-'}) {
        const AngleParts widestRa{'+', 88, 88, 88.88f}, widestDec{sign, 88, 88, 88.88f};
        placeWidth = std::max(placeWidth, m_pStatusBar->TextPaneWidth(
                                              CNX3View::PointerPlaceText(widestRa, widestDec).c_str()));
    }
    m_pStatusBar->SetPaneInfo(4, 114, 0, placeWidth);
    m_pStatusBar->SetPaneInfo(3, 115, 0, 100);
    m_pStatusBar->SetPaneText(0, "Ready");

    AttachMainMenu();
    NXAttachAccelerators(m_hWnd, IDR_MAINFRAME);
    m_hHelpCursor = ::LoadCursor(nullptr, IDC_HELP);
    m_hArrowCursor = ::LoadCursor(nullptr, IDC_ARROW);
    RecalcLayout();
    return 0;
}

double CMainFrame::s_startUpShowSeconds = 0.0;

void CMainFrame::PlayStartUpShows()
{
    const auto started = std::chrono::steady_clock::now();
    // The shows run modally over a frame of their own that is never shown: a window
    // manager would pull a window placed off the screen back onto it. With no owner shown,
    // the show's own window is the program's window on the desktop and carries its
    // task-bar entry. The logo takes the splash window's place; the start screen follows
    // when the preferences ask for it.
    auto* owner = new CFrameWnd;
    LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr, AfxGetApp()->LoadIcon(IDR_MAINFRAME));
    if (!owner->CreateEx(0, cls, "Nimbolux 3", WS_OVERLAPPEDWINDOW, -100, -100, 50, 50, nullptr, nullptr)) {
        delete owner;
        owner = nullptr;
    }
    if (CNX3App* app = GetNX3App())
        app->DestroySplash();
    if (g_FrameServices.startUpLogo)
        g_FrameServices.startUpLogo(owner);
    if (g_Preferences.m_introduction && g_FrameServices.startUpScreen)
        g_FrameServices.startUpScreen(owner);
    if (owner)
        owner->DestroyWindow();  // deletes the frame object
    s_startUpShowSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void CMainFrame::RecalcLayout(BOOL)
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    const int top = NXLayoutMenuBar(m_hWnd, client.Width());
    int bottom = client.bottom;
    // A hidden status bar (full screen) leaves its rows to the view.
    if (m_pStatusBar && m_pStatusBar->GetSafeHwnd() && (m_pStatusBar->GetStyle() & WS_VISIBLE)) {
        const int h = m_pStatusBar->GetBarHeight();
        m_pStatusBar->MoveWindow(0, client.bottom - h, client.Width(), h);
        bottom -= h;
    }
    if (CWnd* view = reinterpret_cast<CWnd*>(GetActiveView()))
        if (view->GetSafeHwnd())
            view->MoveWindow(0, top, client.Width(), bottom > top ? bottom - top : 0);
}

CRect CMainFrame::GetSkyArea()
{
    CRect area;
    CWnd* view = reinterpret_cast<CWnd*>(GetActiveView());
    if (view && view->GetSafeHwnd()) {
        view->GetWindowRect(&area);
    } else {
        GetClientRect(&area);
        ClientToScreen(&area);
    }
    // Only the part on the screen: a frame created a border's width past the screen's
    // edges is left there by a desktop without a window manager.
    CRect visible;
    const CRect screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return visible.IntersectRect(&area, &screen) ? visible : area;
}

void CMainFrame::RealizePanelPalette()
{
    if (m_pPanelManager)
        m_pPanelManager->RealizePalette();
}

CPoint CMainFrame::PlaceInSkyArea(CPoint corner, CPoint fallback)
{
    const CRect area = GetSkyArea();
    if (corner.x < area.left || corner.x >= area.right)
        corner.x = fallback.x;
    if (corner.y < area.top || corner.y >= area.bottom)
        corner.y = fallback.y;
    return corner;
}

int CMainFrame::InitAfterCreate()
{
    // Maximised first, once the window system has placed it, so that the panels and the
    // Home window find the sky view where it will stay (a busy window manager may take
    // seconds to frame it; the wait ends as soon as it has).
    const HWND self = m_hWnd;
    ShowWindow(SW_SHOWMAXIMIZED);
    NXWaitForWindowPlacement(self, 5000);
    // Closed while it was being placed, the frame is gone with its window: the start ends.
    if (!::IsWindow(self))
        return 0;
    RecalcLayout();
    m_pPanelManager = new PanelManager(this);
    m_pPanelManager->LoadLayout();
    bool ok = m_pPanelManager->Initialize() != 0;
    if (ok) {
        m_pPanelManager->SetDocument(ActiveDocument());
        ok = m_pPanelManager->BuildLayout() != 0;
    }
    if (!ok) {
        CString text;
        text.LoadString(IDS_PANEL_MANAGER_FAILED);
        AfxMessageBox(text, MB_OK);
        return 0;
    }
    m_panelManagerReady = 1;
    TakeAimTargetMenu();
    ShowWindow(SW_SHOWMAXIMIZED);
    m_pPanelManager->ShowColumns(1);

    // By default the Home window opens at the sky view's top, beside the floating panels.
    const CRect sky = GetSkyArea();
    CPoint home(sky.left, sky.top);
    if (m_pPanelManager->GetFloatingColumnRight(home.x))
        home.x = std::min<int>(std::max<int>(home.x, sky.left), sky.right - 1);
    char def[64], value[256];
    std::snprintf(def, sizeof def, "%d %d %d 1 4", int(int16_t(home.x)), int(int16_t(home.y + 1)),
                  int(int16_t(home.y + 2)));
    GetPrivateProfileString("Nimbolux 3", "Home", def, value, 255, "TOLVAR.INI");
    // Screen coordinates of 16 bits, the open flag and one of the Home window's pages.
    const char* p = value;
    const long left = ProfileNumber(p, -32768, 32767, 0);
    const long top = ProfileNumber(p, -32768, 32767, 0);
    const long bottom = ProfileNumber(p, -32768, 32767, 0);
    const long open = ProfileNumber(p, 0, 1, 0);
    const long page = ProfileNumber(p, 0, 4, 4);
    // A place outside the sky view (over the menu bar, off the screen) is not kept.
    const CPoint corner = PlaceInSkyArea(CPoint(int(left), int(top)), home);
    // The bottom keeps its distance below the top; a bottom above the top is no height.
    m_homeRect = CRect(corner.x, corner.y, corner.x + 1, corner.y + int(std::max(bottom - top, 0L)));
    m_homeOpen = int16_t(open);
    m_homePage = int32_t(page);
    // The Home window comes back when it was open last time, through its command once
    // the main window is up.
    if (open) {
        m_homeOpen = 0;
        PostMessage(WM_COMMAND, ID_WINDOW_HOME);
    }
    return 1;
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_popupListOpen)
        return FALSE;
    if (CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (m_pRecorderWnd && m_pRecorderWnd->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (m_pPanelManager && m_pPanelManager->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return FALSE;
}

BOOL CMainFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DISPLAYCHANGE || message == WM_SYSCOLORCHANGE) {
        CWindowDC dc(nullptr);
        if (dc.GetDeviceCaps(BITSPIXEL) != m_bitsPerPixel) {
            if (message == WM_DISPLAYCHANGE) {
                CString text;
                text.LoadString(IDS_RESTART_FOR_COLORS);
                AfxMessageBox(text, MB_OK);
                PostMessage(WM_COMMAND, ID_APP_EXIT);
            }
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
        if (message == WM_SYSCOLORCHANGE) {
            // Same depth, new system colours: palette, panel bitmaps, recorder, sky.
            CreateAppPalette();
            if (m_pPanelManager)
                m_pPanelManager->ReloadBitmap();
            if (m_pRecorderWnd && m_pRecorderWnd->GetSafeHwnd())
                m_pRecorderWnd->SendMessage(WM_SYSCOLORCHANGE);
            if (CWnd* view = reinterpret_cast<CWnd*>(GetActiveView()))
                if (view->GetSafeHwnd())
                    view->Invalidate(FALSE);
            if (m_pStatusBar && m_pStatusBar->GetSafeHwnd())
                m_pStatusBar->Invalidate();
        }
    }
    return CFrameWnd::OnWndMsg(message, wParam, lParam, pResult);
}

BOOL CMainFrame::OnEraseBkgnd(CDC* pDC)
{
    if (m_panelManagerReady)
        return FALSE;
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, RGB(0, 0, 0));
    return TRUE;
}

void CMainFrame::OnSize(UINT nType, int cx, int cy)
{
    CFrameWnd::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED && cx > 0 && cy > 0) {
        // The last good size is what a pending resize goes back to.
        CRect r;
        GetWindowRect(&r);
        m_fallbackSize[0] = r.Width();
        m_fallbackSize[1] = r.Height();
    }
    RecalcLayout();
}

BOOL CMainFrame::ServePendingResize()
{
    if (!m_resizePending)
        return FALSE;
    // A maximised window keeps the size the desktop gives it.
    if (m_fallbackSize[0] > 0 && m_fallbackSize[1] > 0 && !IsZoomed())
        SetWindowPos(nullptr, 0, 0, m_fallbackSize[0], m_fallbackSize[1], SWP_NOZORDER | SWP_NOMOVE);
    Invalidate(TRUE);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    m_resizePending = 0;
    return TRUE;
}

BOOL CMainFrame::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_helpMode) {
        ::SetCursor(m_hHelpCursor);
        return TRUE;
    }
    return CFrameWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CMainFrame::SetTimeActivityIndicator(int activity)
{
    if (m_timeTimer)
        KillTimer(1);
    m_timeTimer = 0;
    m_clockPicture = 0;
    if (m_pStatusBar)
        m_pStatusBar->SetPaneState(2, 0, TRUE);
    if (activity == 5 || activity == 6) {
        m_clockPicture = 1;
        if (m_pStatusBar)
            m_pStatusBar->SetPaneState(2, 1, TRUE);
        if (GetSafeHwnd())
            m_timeTimer = SetTimer(1, 1000, nullptr) ? 1 : 0;
    }
}

void CMainFrame::OnTimer(UINT nIDEvent)
{
    if (nIDEvent == 1 && m_timeTimer && m_pStatusBar) {
        m_clockPicture ^= 1;
        m_pStatusBar->SetPaneState(2, m_clockPicture, TRUE);
    }
    CFrameWnd::OnTimer(nIDEvent);
}

void CMainFrame::UpdateBusyIndicator(const ViewingState& state)
{
    const DisplaySettings& d = state.m_display;
    const bool busy =
        (d.m_spacecraftOn && d.m_spacecraftPreciseOrbit && d.m_selectedSpacecraft.m_index != -1) ||
        (d.m_cometsOn && d.m_showSelectedComet && d.m_cometPreciseOrbit && d.m_selectedComet.m_index != -1) ||
        (d.m_asteroidsOn && d.m_showSelectedAsteroid && d.m_asteroidPreciseOrbit && d.m_selectedAsteroid.m_index != -1);
    if (m_pStatusBar)
        m_pStatusBar->SetPaneState(1, busy ? 1 : 0, TRUE);
}

void CMainFrame::AdvanceBusyIndicator()
{
    if (!m_pStatusBar)
        return;
    if (++m_busyFrame > m_pStatusBar->GetAnimationFrames())
        m_busyFrame = 1;
    m_pStatusBar->SetPaneState(1, m_busyFrame, TRUE);
}

void CMainFrame::SetTourMode(int flag, LPCSTR name)
{
    if (flag == SW_HIDE) {
        m_tourMode = 1;
        if (m_pPanelManager) {
            m_pPanelManager->GetLayoutState(m_savedLayout);
            PanelLayoutState hidden = m_savedLayout;
            hidden.m_sectionMask = 0;
            hidden.m_alignment = 2;
            hidden.m_largePanels[0] = hidden.m_largePanels[1] = hidden.m_largePanels[2] = 0;
            m_pPanelManager->SetLayoutState(hidden);
        }
        GetWindowText(m_savedCaption);
        if (name)
            SetWindowText(m_savedCaption + " - " + name);
    } else {
        m_tourMode = 0;
        SetWindowText(m_savedCaption);
        if (CWnd* view = reinterpret_cast<CWnd*>(GetActiveView()))
            if (view->GetSafeHwnd())
                view->Invalidate(TRUE);
        if (m_pPanelManager)
            m_pPanelManager->SetLayoutState(m_savedLayout);
    }
    for (CWnd* w : {m_pHomeFrame, m_pLecture, static_cast<CWnd*>(m_pObjectInfoDialog)})
        if (w && w->GetSafeHwnd())
            w->ShowWindow(flag);
    if (g_FrameServices.showBrowserWindows)
        g_FrameServices.showBrowserWindows(flag);
    // The view makes room for the tour strip, or takes it back.
    if (CWnd* view = reinterpret_cast<CWnd*>(GetActiveView()))
        if (view->GetSafeHwnd()) {
            CRect r;
            view->GetClientRect(&r);
            view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.Width(), r.Height()));
        }
}

void CMainFrame::OnStartTour(LPCSTR tourParameters)
{
    OpenTour(tourParameters, false);
}

void CMainFrame::OpenTour(LPCSTR tourParameters, bool fromFileDialog)
{
    m_testCommandText = tourParameters ? tourParameters : "";
    if (!tourParameters || m_pRecorderWnd)
        return;
    CNX3Doc* doc = ActiveDocument();
    auto* view = dynamic_cast<CNX3View*>(GetActiveView());
    if (!doc || !view)
        return;
    m_pRecorderWnd = CreateRecorderWindow(this, doc, view, nullptr, tourParameters, fromFileDialog);
    if (m_pRecorderWnd) {
        if (CCommandHistory* h = doc->GetHistory())
            h->m_recording = 0;
        CRect r;
        view->GetClientRect(&r);
        view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.Width(), r.Height()));
        m_pRecorderWnd->ShowWindow(SW_SHOW);
        m_pRecorderWnd->UpdateWindow();
    }
}

LRESULT CMainFrame::OnOpenTour(WPARAM, LPARAM lParam)
{
    OnStartTour(reinterpret_cast<LPCSTR>(lParam));
    return 0;
}

LRESULT CMainFrame::OnIntegrationTerminated(WPARAM, LPARAM)
{
    if (CNX3Doc* doc = ActiveDocument())
        doc->Refresh(nullptr, 0, nullptr);
    CString text;
    text.LoadString(IDS_INTEGRATION_TERMINATED);
    AfxMessageBox(text, MB_OK);
    return 0;
}

void CMainFrame::OnClose()
{
    // While a modal dialog or message box runs the frame is disabled, and it stays: the
    // code that runs the dialog goes on with the frame after the dialog ends, whatever
    // asked for the close meanwhile.
    if (!IsWindowEnabled())
        return;
    // During the print preview the close only ends the preview: the windows stay and the
    // Home window's place is not written.
    if (NXInPrintPreview(this)) {
        CFrameWnd::OnClose();
        return;
    }
    // The Home window's place is on disk before the question: what another copy writes
    // while it waits is kept.
    if (m_pHomeFrame && m_pHomeFrame->GetSafeHwnd())
        m_pHomeFrame->GetWindowRect(&m_homeRect);
    char text[128];
    std::snprintf(text, sizeof text, "%d %d %d %d %d", int(m_homeRect.left), int(m_homeRect.top),
                  int(m_homeRect.bottom), int(m_homeOpen), int(m_homePage));
    WritePrivateProfileString("Nimbolux 3", "Home", text, "TOLVAR.INI");
    // A modified document is offered for saving before anything goes: Cancel leaves every
    // window, the panels and the view as they were.
    if (CNX3Doc* doc = ActiveDocument())
        if (!doc->SaveModified())
            return;
    {
        NXProfileBatch settingsWrittenOnce;   // the windows closing below save their keys together
        for (CWnd** w : {&m_pLecture, &m_pSkyDiary}) {
            if (*w && (*w)->GetSafeHwnd())
                (*w)->DestroyWindow();
            *w = nullptr;
        }
        if (m_pObjectInfoDialog && m_pObjectInfoDialog->GetSafeHwnd())
            m_pObjectInfoDialog->DestroyWindow();
        m_pObjectInfoDialog = nullptr;
        if (m_pHomeFrame && m_pHomeFrame->GetSafeHwnd())
            m_pHomeFrame->DestroyWindow();
        m_pHomeFrame = nullptr;
    }
    m_panelManagerReady = 0;
    NXProfileBatch panelKeysWrittenOnce;   // the panels save their keys as the frame goes
    CFrameWnd::OnClose();
}

BOOL CMainFrame::DestroyWindow()
{
    // The hypertext windows it owns go first, quietly, with the window that answers for them.
    CHypertextWindows::Shutdown();
    // The recorder or tour window goes first, while the panels it restores are there.
    if (m_pRecorderWnd && m_pRecorderWnd->GetSafeHwnd())
        m_pRecorderWnd->DestroyWindow();
    m_pRecorderWnd = nullptr;
    if (m_pPanelManager) {
        // The target list goes with the panels: the menu gives its place back first.
        DetachAimTargetMenu(NXGetFrameMenu(m_hWnd));
        m_pAimTargetMenu = nullptr;
        if (m_tourMode)
            m_pPanelManager->SetLayoutState(m_savedLayout);
        m_pPanelManager->SaveColumnPositions();
        CNX3Doc* doc = m_pPanelManager->m_pDocument;
        delete m_pPanelManager;
        m_pPanelManager = nullptr;
        if (doc)
            doc->SetPanelManager(nullptr);
    }
    return CFrameWnd::DestroyWindow();
}

void CMainFrame::OnAppExit()
{
    PostMessage(WM_CLOSE);
}

void CMainFrame::OnFileSave()
{
    if (CNX3Doc* doc = ActiveDocument())
        doc->DoFileSave();
}

// ---- Object information -------------------------------------------------------

UINT CMainFrame::ObjectInfoTemplate(int32_t type, int32_t id) { return ObjectInfoDialogTemplate(type, id); }

void CMainFrame::OnObjectInfo(UINT id)
{
    if (m_pObjectInfoDialog) {
        m_pObjectInfoDialog->SaveStateAndClose();
        m_pObjectInfoDialog = nullptr;
    }
    const int index = int(id) - ID_PICKED_OBJECT_FIRST;
    ObjectRef object;
    if (m_pendingObjectType != OBJ_NONE) {
        object = ObjectRef("", int16_t(m_pendingObjectType), m_pendingObjectId);
        m_pendingObjectType = OBJ_NONE;
        m_pendingObjectId = -1;
    } else {
        // The picked list of the active view; an index past its end opens nothing.
        auto* view = dynamic_cast<CNX3View*>(GetActiveView());
        if (!view || !view->GetPickedObject(index, object))
            return;
    }
    const UINT dialogTemplate = ObjectInfoTemplate(object.m_type, object.m_id);
    if (!dialogTemplate)
        return;
    m_infoObject = object;
    m_infoListIndex = int16_t(index);
    m_infoTemplate = dialogTemplate;
    CObjectInfoDialog* dialog = NewObjectInfoDialog(object.m_type, object.m_id, this);
    if (!dialog)
        return;
    m_pObjectInfoDialog = dialog;
    dialog->SetObject(int16_t(index), object.m_id, 0);
    if (!dialog->Create(dialogTemplate, this)) {
        m_pObjectInfoDialog = nullptr;
        delete dialog;
        return;
    }
    dialog->ShowWindow(SW_SHOW);
}

// A settings file dropped on the window opens as if chosen with File / Open Settings;
// of several files the first is taken, as one document is open at a time.
void CMainFrame::OnDropFiles(HDROP hDropInfo)
{
    char path[MAX_PATH];
    const UINT count = DragQueryFile(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    const bool named = count > 0 && DragQueryFile(hDropInfo, 0, path, sizeof path) > 0;
    DragFinish(hDropInfo);
    if (!named)
        return;
    ::SetForegroundWindow(m_hWnd);
    if (auto* app = dynamic_cast<CDocWinApp*>(AfxGetApp()))
        app->OpenDocumentFile(path);
}
