// The program's one top-level window: the sky view, the status bar, the control
// panels, and the modeless windows of the program.
#pragma once
#include "document/docstate.h"
#include "framework/objectref.h"
#include "document/startupservices.h"
#include "panels/panelmanager.h"
#include "panels/statusbar.h"
#include "platform/doc_document.h"

class CNX3Doc;
class CNX3View;
class CObjectInfoDialog;

struct ReportObjectRecord;

// Commands of the main menu (menu 128) that the frame handles.
enum MainFrameCommand : UINT {
    ID_BROWSE_URL = 1128, ID_RUN_TIMER = 1129, ID_STOP_TIMER = 1130,
    ID_SURFACE_FEATURE_FIRST = 2138,  // 2138-2145
    ID_ESCAPE = 32285, ID_FULL_SCREEN = 32772, ID_FILE_OPEN_MOVIE_TOUR = 32773,
    ID_CHOOSE_LOCATION = 32780, ID_LOCK_AIM = 32785, ID_TRACK_SKY = 32786, ID_INFO_DICTIONARY = 32791,
    ID_INFO_PHOTO_GALLERY = 32792, ID_INFO_TOURS = 32796, ID_EVENTS_CONJUNCTIONS = 32798,
    ID_EVENTS_ECLIPSES = 32799, ID_DISPLAY_FILTER_BOX = 32819, ID_HELP_MANUAL = 32833,
    ID_DISPLAY_PLANETS = 32869, ID_DISPLAY_MOONS = 32870, ID_DISPLAY_ASTEROIDS = 32871,
    ID_DISPLAY_COMETS = 32872, ID_DISPLAY_SPACECRAFT = 32873, ID_DISPLAY_STARS = 32875,
    ID_DISPLAY_DEEP_SKY = 32876, ID_DISPLAY_CONSTELLATIONS = 32877, ID_DISPLAY_GUIDES = 32878,
    ID_RETURN_HOME = 32884, ID_ROLL_LOCK = 32903, ID_TOOLS_USER_OBJECTS = 32913, ID_INFO_FIND = 32914,
    ID_INFO_RECORD_BREAKERS = 32917, ID_EVENTS_EPHEMERIDES = 32918, ID_EVENTS_REPORTS = 32919,
    ID_HELP_BALLOON = 32931, ID_FILE_PREFERENCES = 32943, ID_INFO_NEWS = 32944,
    ID_LECTURE_FIRST = 32980,  // 32980-32989
    ID_WINDOW_HOME = 32998, ID_DISPLAY_NATURAL_SKY = 33020, ID_DISPLAY_MILKY_WAY = 33021,
    ID_START_FROM_SETTING = 33025, ID_TOOLS_OBJECTS_FROM_FILE = 33170, ID_INFO_SKY_DIARY = 33174,
    ID_MACRO_RECORDER = 33195, ID_AIM_LOCK_BUTTON = 37804, ID_TIMER_ITEM = 37957, ID_FOLLOW_SYSTEM_TIME = 37978,
    ID_HELP_CURSOR = 37893, ID_CHOOSE_CONTROL_FIRST = 38094,  // 38094-38099
    ID_EDIT_UNDO_CMD = 57643, ID_EDIT_REDO_CMD = 57644,
    ID_STATUS_BAR = 59393, ID_CURSOR_PANE = 114,
};
// Positions in menu 128 that commands find items by.
constexpr UINT kControlMenuPosition = 3;
constexpr UINT kCenterOnPosition = 8;
constexpr UINT kWindowMenuPosition = 7;
constexpr UINT kWindowHomePosition = 7;
constexpr UINT kHelpMenuPosition = 8;
constexpr UINT kBalloonHelpPosition = 2;

// The time-zone offset in hours a report takes from a longitude (radians).
double ReportZoneHours(double longitude);

// Window messages of the program.
#define UM_OPEN_TOUR 0x467
#define UM_INTEGRATION_TERMINATED 0xBD0

extern const char* const g_MainWndClassName;  // "NX3WindowClass"

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL DestroyWindow() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void RecalcLayout(BOOL bNotify = TRUE) override;

    CPalette* GetPalette() const { return m_pPalette; }
    CPalette* SetPalette(CPalette* palette);
    int CreateAppPalette();
    PanelManager* GetPanelManager() const { return m_pPanelManager; }
    BOOL IsPanelManagerReady() const { return m_panelManagerReady != 0; }
    BOOL IsTourMode() const { return m_tourMode != 0; }
    BOOL IsHomeShown() const { return m_homeOpen != 0; }
    // The sky view's rectangle on the screen (the client area's when there is no view):
    // where the floating panels and the Home window open, below the menu bar.
    CRect GetSkyArea();
    // A remembered top-left corner of a floating window inside the sky area, or `fallback`.
    CPoint PlaceInSkyArea(CPoint corner, CPoint fallback);
    void SetFilterPage(int16_t page) { m_filterPage = page; }
    int InitAfterCreate();
    void SetTourMode(int flag, LPCSTR name);
    void AdvanceBusyIndicator();
    void UpdateBusyIndicator(const ViewingState& state);
    void SetTimeActivityIndicator(int activity);
    CMainStatusBar* GetStatusBar() const { return m_pStatusBar; }
    // Opens the guided-tour player with the tour parameter text.
    void OnStartTour(LPCSTR tourParameters);
    // The page the hypertext windows generated; the frame deletes exactly this file
    // when it goes.
    void SetGeneratedPage(LPCSTR path) { m_generatedPage = path; }
    // Resize requested by the view when its surface failed to follow a size change;
    // served by the idle loop.
    void RequestResize() { m_resizePending = 1; }
    BOOL ServePendingResize();
    // Commands 2000-2049: opens the information of the picked object (or of the pending
    // object) in place of any information dialog that is open.
    afx_msg void OnObjectInfo(UINT id);
    // Which information dialog template shows an object: 0 when none does.
    static UINT ObjectInfoTemplate(int32_t type, int32_t id);
    // The main menu loaded and attached (the timer item made command 1129).
    void AttachMainMenu();
    // The object the Ephemerides and Reports commands act on: the pending object, else
    // the centre-on (or last recorded) object; clear: the pending object is used up.
    void TakeEventObject(int32_t& type, int32_t& id, bool clear);
    ReportObjectRecord FillReportRecord(CNX3Doc* doc, int32_t type, int32_t id);
    // Opens the guided-tour player; fromFileDialog: the tour's file field was chosen by
    // the user in a file dialog and may name any file.
    void OpenTour(LPCSTR tourParameters, bool fromFileDialog);
    // The Aim panel's target list shown as the Control menu's "Center on" submenu; the
    // panel owns it, the frame's menu only lends it a place.
    HMENU m_pAimTargetMenu = nullptr;
    // Takes the Aim panel's target list from the panel manager and puts it in the menu.
    void TakeAimTargetMenu();
    // Puts the target list at its place in a menu (replacing the entry there) or takes
    // it out again before that menu is destroyed.
    void InsertAimTargetMenu(HMENU menu);
    void DetachAimTargetMenu(HMENU menu);
    // Fills the target list for the menu that is about to open.
    void PrepareAimTargetMenu();
    int m_lectureRect[4] = {-1, -1, -1, -1};
    // The object the last OnObjectInfo opened and its dialog template; the dialogs
    // themselves come with their own subsystem.
    ObjectRef m_infoObject;
    int16_t m_infoListIndex = -1;
    UINT m_infoTemplate = 0;

    CPalette* m_pPalette = nullptr;
    CWnd* m_pHomeFrame = nullptr;
    int32_t m_homeCloseByFrame = 1;
    CRect m_homeRect;
    CWnd* m_pLecture = nullptr;
    CObjectInfoDialog* m_pObjectInfoDialog = nullptr;
    CWnd* m_pSkyDiary = nullptr;
    CWnd* m_pFiltersSheet = nullptr;
    CWnd* m_pBrowsers[6] = {};
    int16_t m_filterPage = 0;
    int32_t m_userObjectsPage = 0;
    PanelManager* m_pPanelManager = nullptr;
    CString m_testCommandText;
    CString m_browserURL;
    int32_t m_popupListOpen = 0;
    int32_t m_bitsPerPixel = 0;
    int32_t m_fallbackSize[2] = {-1, -1};
    // Whether the window was maximised before full screen, as leaving it leaves it.
    int16_t m_zoomedBeforeFullScreen = 1;
    int16_t m_resizePending = 0;
    int32_t m_pendingObjectType = 0;
    int32_t m_pendingObjectId = -1;
    int16_t m_helpMode = 0;
    HCURSOR m_hHelpCursor = nullptr;
    HCURSOR m_hArrowCursor = nullptr;
    CWnd* m_pRecorderWnd = nullptr;
    int32_t m_tourMode = 0;
    CMainStatusBar* m_pStatusBar = nullptr;
    int32_t m_panelManagerReady = 0;
    int16_t m_homeOpen = 0;
    int32_t m_homePage = 4;
    PanelLayoutState m_savedLayout{};
    CString m_savedCaption;
    UINT m_timeTimer = 0;
    int32_t m_busyFrame = 0;
    int m_clockPicture = 0;
    CString m_messageText;
    CString m_generatedPage;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    // The logo, then the start screen when the preferences ask for it, each modal.
    void PlayStartUpShows();
public:
    // How long the start-up shows (logo, start screen) kept the program, in seconds.
    static double s_startUpShowSeconds;
protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDropFiles(HDROP hDropInfo);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnTimer(UINT nIDEvent);
    afx_msg LRESULT OnOpenTour(WPARAM, LPARAM);
    afx_msg LRESULT OnIntegrationTerminated(WPARAM, LPARAM);
    afx_msg void OnAppExit();
    afx_msg void OnFileSave();
    afx_msg void OnFileSaveAs();
    afx_msg void OnEditUndo();
    afx_msg void OnEditRedo();
    afx_msg void OnUpdateEditUndo(CCmdUI* ui);
    afx_msg void OnUpdateEditRedo(CCmdUI* ui);
    afx_msg void OnDisplayCategory(UINT id);
    afx_msg void OnFilterBox();
    afx_msg void OnSurfaceFeature(UINT id);
    afx_msg void OnTimeCommand(UINT id);
    afx_msg void OnChooseLocation();
    afx_msg void OnUpdateChooseLocation(CCmdUI* ui);
    afx_msg void OnReturnHome();
    afx_msg void OnLockAim();
    afx_msg void OnTrackSky();
    afx_msg void OnRollLock();
    afx_msg void OnUpdateRollLock(CCmdUI* ui);
    afx_msg void OnFrameDialog(UINT id);
    afx_msg void OnUpdateConjunctions(CCmdUI* ui);
    afx_msg void OnLeaveUnchanged(CCmdUI* ui);
    afx_msg void OnFind();
    afx_msg void OnSkyDiary();
    afx_msg void OnLecture(UINT id);
    afx_msg void OnBrowser(UINT id);
    afx_msg void OnUpdateEvents(CCmdUI* ui);
    afx_msg void OnEphemerides();
    afx_msg void OnReports();
    afx_msg void OnFullScreen();
    afx_msg void OnEscape();
    afx_msg void OnHome();
    afx_msg void OnStatusBar();
    afx_msg void OnUpdateStatusBar(CCmdUI* ui);
    afx_msg void OnBalloonHelp();
    afx_msg void OnUpdateBalloonHelp(CCmdUI* ui);
    afx_msg void OnUpdateEnable(CCmdUI* ui);
    afx_msg void OnNoAction();
    afx_msg void OnMacroRecorder();
    afx_msg LRESULT OnInitMenu(WPARAM, LPARAM);
    void ShowStringMessage(UINT id);
    DECLARE_MESSAGE_MAP()
};
