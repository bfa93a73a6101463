// The program's one top-level window: the sky view, the status bar, the control
// panels, and the modeless windows of the program.
#pragma once
#include "app/docstate.h"
#include "framework/objectref.h"
#include "app/standins.h"
#include "platform/doc_document.h"

class CNX3Doc;
class CNX3View;
class CObjectInfoDialog;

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
    DECLARE_MESSAGE_MAP()
};
