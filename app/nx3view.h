// The sky view: the window the sky is drawn in. It owns the off-screen surface the
// scene renders each frame into and a borderless child window that shows it, places
// that window between the docked panel columns and under the tour strip, renders on
// every document update, applies one step of every running activity from the idle
// loop, and turns the mouse into aiming, zooming, measuring and picking.
#pragma once
#include "framework/objectref.h"
#include "framework/dibsurface.h"
#include "platform/doc_document.h"
#include "sky/sky.h"
#include "panels/panelmanager.h"  // the panel columns beside the sky
#include "platform/doc_dialog.h"
#include "platform/vfw.h"
#include "document/docstate.h"
#include "document/skyviewlink.h"
#include <string>
#include <vector>

class CNX3Doc;
class CNX3View;
class T_Sky;

#define UM_POPUP_MENU 0x4C8       // WM_USER + 200: a single click waits to be picked

// Commands of the view.
#define ID_WINDOW_PANELS 32975
#define ID_CENTER_ON_SUN 32886
#define ID_CENTER_ON_MERCURY 32887
#define ID_CENTER_ON_MOON 32896
#define ID_TOOLS_MOVIE_RECORDER 32790
#define ID_EDIT_COPY_SKY 57634
#define ID_FILE_PRINT_SETUP 57606
#define ID_FILE_PRINT 57607
#define ID_FILE_PRINT_DIRECT 57608
#define ID_FILE_PRINT_PREVIEW 57609

// The drag figure of the sky view, drawn with an exclusive-or pen over the sky window: with
// Shift a rectangle of the view's proportions centred where the drag began, ticks pointing
// in (zoom in); with Alt the same with ticks pointing out (zoom out); with Ctrl a line from
// the start point (measure).
class RubberBand {
public:
    enum Mode { None = 0, ZoomIn = 16, Measure = 17, ZoomOut = 18 };
    RubberBand() = default;
    RubberBand(COLORREF colour, int width, int style, int tickLength)
        : m_penColour(colour), m_penWidth(width), m_penStyle(style), m_tickLength(tickLength)
    {
    }
    virtual ~RubberBand() = default;
    // Reads the modifier keys (Shift and Ctrl from the mouse message's flags, Alt from the
    // keyboard): Shift 16, else Alt 18, else Ctrl 17. With none held returns 0 and changes
    // nothing; otherwise the mode takes the new value and 1 is returned.
    int ReadModifiers(UINT mouseFlags);
    // Starts a drag at the point in a view of the rectangle's size: false without a device
    // context or without a modifier. Nothing is drawn yet.
    BOOL Begin(CPoint point, CDC* dc, const CRect& view, UINT mouseFlags);
    // Follows the pointer: draws the figure while a modifier is held and the button drags,
    // erases it otherwise; true when it drew or erased.
    BOOL Track(CPoint point, CDC* dc, BOOL dragging, UINT mouseFlags);
    // Erases the figure: the drag's mode (0 without a device context or a figure on the
    // screen), its start point and the last rectangle.
    int End(CDC* dc, CPoint& start, CRect& rect);
    void GetSize(int16_t& width, int16_t& height) const
    {
        width = int16_t(m_lastRect.Width());
        height = int16_t(m_lastRect.Height());
    }
    BOOL IsTracking() const { return m_tracking; }
    void SetTracking(BOOL tracking) { m_tracking = tracking; }
    int GetMode() const { return m_mode; }
    const CRect& GetLastRect() const { return m_lastRect; }

private:
    void Draw(CDC* dc);

    CRect m_lastRect;
    CPoint m_start, m_current;
    BOOL m_tracking = FALSE;
    COLORREF m_penColour = RGB(255, 255, 255);
    int m_penWidth = 1;
    int m_penStyle = PS_SOLID;
    int m_mode = None;
    int m_tickLength = 15;
    int m_previousMode = None;
    int m_viewWidth = 0, m_viewHeight = 0;
};

// The borderless child window that shows the sky; its mouse goes to the view.
class CSkyWnd : public CWnd {
public:
    CNX3View* m_pView = nullptr;

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

class CNX3View : public CView, public SkyViewLink {
    DECLARE_DYNCREATE(CNX3View)
public:
    CNX3View();
    ~CNX3View() override;
    CNX3Doc* GetDocument() const override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitialUpdate() override {}
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;

    // Printing the sky as a chart (viewprint.cpp): one page, the legend's layout
    // mapped onto the printer's printable area, the chart drawn by the scene's paper
    // paths.
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    // Fills the print legend's boxes, magnitude range and symbol states from the document.
    void DrawPrintCaption();
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    // File, Print: the print dialog, then the chart.
    virtual void PrintSkyView();
    // File, Print Setup: the printer's orientation and paper kept for the next prints.
    afx_msg void OnFilePrintSetup();
    afx_msg void OnFilePrintDirect();
    // The window extent that fits a page of w x h logical units onto a device of
    // deviceWidth x deviceHeight pixels, keeping the device's aspect ratio.
    static CSize PrintWindowExtent(int w, int h, int deviceWidth, int deviceHeight);
    // The magnitudes of the printed star scale: the settings' brightest and faintest
    // star limits, the faintest no fainter than the zoom allows.
    static void PrintMagnitudeRange(const DisplaySettings& settings, double zoom, double& brightest,
                                    double& faintest);

    CWnd* GetViewWnd() override { return this; }
    // The window the sky is drawn in.
    CWnd* GetSkyWnd() override { return &m_skyWnd; }
    DibSurface& GetSurface() override { return m_surface; }
    // Moves the recorder's capture rectangle on the screen: the old outline erased from
    // the image, the new one drawn.
    void DrawCaptureFrame() override;
    CViewRecorder* GetMovieRecorder() const { return m_pMovieRecorder; }
    // One step of every running activity; always 0.
    int AnimateStep(long count);
    void RenderSky();
    void LayoutSkyWindow(int& cx, int& cy);
    void FormatFieldOfView(CString& out, int width, int height, BOOL wholeView);
    // The status bar's text of the place under the pointer ("RA:05 35 17.30, Dec: -05° 23' 28.00");
    // seconds that would show as 60.00 carry into the minute.
    static std::string PointerPlaceText(const AngleParts& ra, const AngleParts& dec);
    // A signed angle in degrees, minutes and seconds ("+12° 05' 30.25"), carried the same
    // way: the declination above, and the angle a Ctrl-drag spans.
    static std::string SignedAngleText(const AngleParts& angle);
    // Shows the place under a point of the sky window in the status bar; its direction.
    Vector3 ShowPointerPlace(CPoint point);
    // The sky turns under a pointer that stays still (Find, a tour, the clock): the place
    // under it now, when it is over the sky window.
    void ShowPlaceUnderStillPointer();
    // The field of view across a rectangle of the sky window, width x height.
    void FormatFieldOfView(CString& out, const RECT& area) override;
    void StepClockPacedTime();
    void SetLeftPanelColumn(PanelColumnWnd* column) override { m_pLeftColumn = column; }
    void SetRightPanelColumn(PanelColumnWnd* column) override { m_pRightColumn = column; }
    // The layout of OnSize for the present client area.
    void LayOutAgain() override;
    HDC GetSkyDC() { return m_surface.GetDC(); }
    void ReleaseSkyDC(HDC dc) { m_surface.ReleaseDC(dc); }
    void DrawInfoObjectMarker() override;
    void DrawMarker(int x, int y);
    void EraseInfoObjectMarker() override;
    // Entry i of the last click's objects; 0 when there is no such entry.
    BOOL GetPickedObject(int index, ObjectRef& out) const;
    const ObjectRefArray& GetPickedObjects() const override { return *m_pPicked; }
    void ClearPickedObjects() override
    {
        if (m_pPicked)
            m_pPicked->RemoveAll();
    }
    void AddPickedObject(const ObjectRef& object) override
    {
        ObjectRef entry = object;
        if (m_pPicked)
            m_pPicked->Add(entry);
    }
    const SkyItemArray& GetHitList() const override { return m_hitList; }
    // The direction (unit vector) under a point of the sky window.
    Vector3 DirectionAt(CPoint point) const;

    // Handlers (public so that the sky window forwards to them).
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint screenPoint);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg LRESULT OnPickObjects(WPARAM wParam, LPARAM lParam);
    afx_msg void OnCopySkyWindow();
    afx_msg void OnUpdateCopySkyWindow(CCmdUI* pCmdUI);
    afx_msg void OnMovieRecorder();
    afx_msg LRESULT OnMovieRecorderClosed(WPARAM, LPARAM);
    void DeleteMovieRecorder();
    void RestoreFrameAfterRecording();
    afx_msg void OnTimer(UINT nIDEvent);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPanels();
    afx_msg void OnCenterOnBody(UINT nID);
    afx_msg void OnCenterOnSun();

    // Timer of the single-click pick (runs for the double-click time).
    static constexpr UINT kPickTimer = 4001;

    int32_t m_halfWidth = 0, m_halfHeight = 0;
    ObjectRefArray* m_pPicked = nullptr;
    DibSurface m_surface{7};
    CSkyWnd m_skyWnd;
    PanelColumnWnd* m_pLeftColumn = nullptr;
    PanelColumnWnd* m_pRightColumn = nullptr;
    double m_screenHalfDiagonal = 0;
    double m_projectionScale = 1;
    double m_fixedUnit = 32767;
    RubberBand* m_pRubberBand = nullptr;
    DWORD m_lastRefreshTick = 0;
    CViewRecorder* m_pMovieRecorder = nullptr;
    Vector3 m_startDirection = {0, 0, 1};
    CString m_message;
    int32_t m_lastClockSeconds = 0;
    int32_t m_clockCarrySeconds = 0;  // seconds of real time not yet applied
    int32_t m_markerX = 0, m_markerY = 0;
    SkyItemArray m_hitList;
    // A pending single click (point and flags) while the pick timer runs.
    CPoint m_clickPoint;
    UINT m_clickFlags = 0;
    // "Zoom greater limit" was shown during the current Ctrl drag.
    BOOL m_zoomLimitReported = FALSE;
    // Frames rendered (diagnostics and tests).
    int m_renders = 0;
    // The printer choice of Print Setup (orientation, paper), given to each print.
    DEVMODE* m_pPrintSetup = nullptr;
    // The place and target names of the last printed legend.
    std::string m_placeName, m_targetName;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    T_Sky* Scene();
    void SetPane(int pane, LPCSTR text);
    void ShowMessage(UINT stringId, LPCSTR fallback);
};

