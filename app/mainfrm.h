// The program's one top-level window: the sky view, the status bar, the control
// panels, and the modeless windows of the program.
#pragma once
#include "document/docstate.h"
#include "document/framelink.h"
#include "framework/objectref.h"
#include "document/startupservices.h"
#include "panels/panelmanager.h"
#include "panels/statusbar.h"
#include "platform/doc_document.h"

class CNX3Doc;
class CNX3View;
class CObjectInfoDialog;

struct ReportObjectRecord;

// Positions in menu 128 that commands find items by.
constexpr UINT kControlMenuPosition = 3;
constexpr UINT kCenterOnPosition = 8;
constexpr UINT kWindowMenuPosition = 7;
constexpr UINT kWindowHomePosition = 7;
constexpr UINT kHelpMenuPosition = 8;
constexpr UINT kBalloonHelpPosition = 2;

// The time-zone offset in hours a report takes from a longitude (radians).
double ReportZoneHours(double longitude);

extern const char* const g_MainWndClassName;  // "NX3WindowClass"

class CMainFrame : public CFrameWnd, public FrameLink {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL DestroyWindow() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void RecalcLayout(BOOL bNotify = TRUE) override;

    CFrameWnd* FrameWindow() override { return this; }
    CPalette* GetPalette() const override { return m_pPalette; }
    CPalette* SetPalette(CPalette* palette);
    int CreateAppPalette();
    PanelManager* GetPanelManager() const override { return m_pPanelManager; }
    PanelLink* GetPanelLink() const override;
    BOOL IsPanelManagerReady() const override { return m_panelManagerReady != 0; }
    void RealizePanelPalette() override;
    BOOL IsTourMode() const override { return m_tourMode != 0; }
    BOOL IsHomeShown() const override { return m_homeOpen != 0; }
    CRect GetSkyArea() override;
    CPoint PlaceInSkyArea(CPoint corner, CPoint fallback) override;
    int16_t FilterPage() const override { return m_filterPage; }
    void SetFilterPage(int16_t page) override { m_filterPage = page; }
    int InitAfterCreate();
    void SetTourMode(int flag, LPCSTR name) override;
    void AdvanceBusyIndicator() override;
    void UpdateBusyIndicator(const ViewingState& state) override;
    void SetTimeActivityIndicator(int activity) override;
    CMainStatusBar* GetStatusBar() const override { return m_pStatusBar; }
    // Opens the guided-tour player with the tour parameter text.
    void OnStartTour(LPCSTR tourParameters);
    void SetGeneratedPage(LPCSTR path) override { m_generatedPage = path; }
    // Resize requested by the view when its surface failed to follow a size change;
    // served by the idle loop.
    void RequestResize() { m_resizePending = 1; }
    BOOL ServePendingResize();
    afx_msg void OnObjectInfo(UINT id) override;
    // Which information dialog template shows an object: 0 when none does.
    static UINT ObjectInfoTemplate(int32_t type, int32_t id);
    // The main menu loaded and attached (the timer item made command 1129).
    void AttachMainMenu();
    // The object the Ephemerides and Reports commands act on: the pending object, else
    // the centre-on (or last recorded) object; clear: the pending object is used up.
    void TakeEventObject(int32_t& type, int32_t& id, bool clear);
    ReportObjectRecord FillReportRecord(CNX3Doc* doc, int32_t type, int32_t id) override;
    void OpenTour(LPCSTR tourParameters, bool fromFileDialog) override;
    // Takes the Aim panel's target list from the panel manager and puts it in the menu.
    void TakeAimTargetMenu();
    // Puts the target list at its place in a menu (replacing the entry there) or takes
    // it out again before that menu is destroyed.
    void InsertAimTargetMenu(HMENU menu);
    void DetachAimTargetMenu(HMENU menu);
    // Fills the target list for the menu that is about to open.
    void PrepareAimTargetMenu();

    int16_t HelpMode() const override { return m_helpMode; }
    void SetHelpMode(int16_t mode) override { m_helpMode = mode; }
    HCURSOR HelpCursor() const override { return m_hHelpCursor; }
    HCURSOR ArrowCursor() const override { return m_hArrowCursor; }
    CWnd* SkyDiary() const override { return m_pSkyDiary; }
    void SetSkyDiary(CWnd* window) override { m_pSkyDiary = window; }
    CWnd* FiltersSheet() const override { return m_pFiltersSheet; }
    void SetFiltersSheet(CWnd* window) override { m_pFiltersSheet = window; }
    CWnd* Lecture() const override { return m_pLecture; }
    void SetLecture(CWnd* window) override { m_pLecture = window; }
    CWnd* RecorderWindow() const override { return m_pRecorderWnd; }
    void SetRecorderWindow(CWnd* window) override { m_pRecorderWnd = window; }
    CObjectInfoDialog* ObjectInfoDialog() const override { return m_pObjectInfoDialog; }
    void SetObjectInfoDialog(CObjectInfoDialog* dialog) override { m_pObjectInfoDialog = dialog; }
    CWnd* HomeFrame() const override { return m_pHomeFrame; }
    void SetHomeFrame(CWnd* window) override { m_pHomeFrame = window; }
    int32_t& HomePage() override { return m_homePage; }
    CRect HomeRect() const override { return m_homeRect; }
    void SetHomeRect(const CRect& rect) override { m_homeRect = rect; }
    void SetHomeCloseByFrame(int32_t byFrame) override { m_homeCloseByFrame = byFrame; }
    int32_t& UserObjectsPage() override { return m_userObjectsPage; }
    void SetPopupListOpen(int32_t open) override { m_popupListOpen = open; }
    CString& BrowserURL() override { return m_browserURL; }
    void SetPendingObject(int32_t type, int32_t id) override
    {
        m_pendingObjectType = type;
        m_pendingObjectId = id;
    }

private:
    // The shell's own classes work on the frame's state directly.
    friend class CNX3App;
    friend class CNX3View;
    friend class CMRecorderWnd;
    // The tests reach it through tests/support/mainframe_probe.h.
    friend struct MainFrameProbe;

    // The Aim panel's target list shown as the Control menu's "Center on" submenu; the
    // panel owns it, the frame's menu only lends it a place.
    HMENU m_pAimTargetMenu = nullptr;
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
