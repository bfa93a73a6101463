// The sky view: window, layout, rendering and the animation step.
#include "app/nx3view.h"
#include "platform/core_regularfile.h"
#include "sky/smallbody_integration.h"
#include "app/mainfrm.h"
#include "document/frameservices.h"
#include "app/nx3app.h"
#include "document/nx3doc.h"
#include "document/viewdoc.h"
#include "framework/codes.h"
#include "framework/fixedproj.h"
#include "sky/skylayer.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <ctime>
#include <cstring>
#include <cstdlib>

// Keeps a child sky window filled with the rendered sky and moves the document's time and view
// while activities run. Control usually starts with a document refresh: OnUpdate has RenderSky
// draw into m_surface, copies that surface to m_skyWnd, then lets the movie recorder take the
// frame. OnSize divides the client area between the panel columns and the sky, and sizes the
// surface to what the sky was left. AnimateStep goes through OnTimer, which steps the document and
// asks it for a refresh. Layout and updates wait until the main frame reports its panel manager
// ready.
IMPLEMENT_DYNCREATE(CNX3View, CObject)
BEGIN_MESSAGE_MAP(CNX3View, CView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_RBUTTONDOWN()
    ON_WM_KEYDOWN()
    ON_MESSAGE(UM_POPUP_MENU, OnPickObjects)
    ON_MESSAGE(UM_RECORDING_ENDED, OnMovieRecorderClosed)
    ON_COMMAND(ID_WINDOW_PANELS, OnPanels)
    ON_COMMAND(ID_CENTER_ON_SUN, OnCenterOnSun)
    ON_COMMAND_RANGE(ID_CENTER_ON_MERCURY, ID_CENTER_ON_MOON, OnCenterOnBody)
    ON_COMMAND(ID_TOOLS_MOVIE_RECORDER, OnMovieRecorder)
    ON_COMMAND(ID_EDIT_COPY_SKY, OnCopySkyWindow)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY_SKY, OnUpdateCopySkyWindow)
    ON_COMMAND(ID_FILE_PRINT, PrintSkyView)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrintDirect)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
    ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
END_MESSAGE_MAP()

namespace {

// The cast gives null both when there is no main window yet and when it is of another class, so
// callers test the result.
CMainFrame* MainFrame()
{
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

// A null pointer or an object without a window is skipped, so the layout can pass columns that
// were never created. Stacking order and activation stay as they are.
void Place(CWnd* w, int x, int y, int cx, int cy)
{
    if (w && w->GetSafeHwnd())
        w->SetWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

CNX3View::CNX3View()
{
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    // Half the diagonal of the whole screen in pixels: 1920 x 1080 gives about 1101.5.
    // FormatFieldOfView falls back on it when the document has no positive half diagonal of its
    // own.
    m_screenHalfDiagonal = std::sqrt(double(cx) * cx + double(cy) * cy) / 2;
    m_pPicked = new ObjectRefArray;
    m_pRubberBand = new RubberBand;
    m_lastRefreshTick = GetTickCount();
    // The sky window is a member and reaches its view through this pointer, so it must be set
    // before the window is created in OnCreate.
    m_skyWnd.m_pView = this;
}

CNX3View::~CNX3View()
{
    // The document must drop the view from its list before the members are freed, or a later
    // refresh could reach a destroyed view.
    if (CDocument* doc = CView::GetDocument())
        doc->RemoveView(this);
    delete m_pPicked;
    delete m_pRubberBand;
    delete m_pPrintSetup;
}

CNX3Doc* CNX3View::GetDocument() const
{
    // Null when no document is attached or when it is not a CNX3Doc; the handlers below test for
    // this.
    return dynamic_cast<CNX3Doc*>(CView::GetDocument());
}

T_Sky* CNX3View::Scene()
{
    return GetSkyScene();
}

BOOL CNX3View::PreCreateWindow(CREATESTRUCT& cs)
{
    // Keeps painting of the view out of the area its child windows cover.
    cs.style |= WS_CLIPCHILDREN;
    // Windows sends double-click messages only to a class with CS_DBLCLKS; without it the second
    // press would arrive as another button-down.
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, nullptr, (HBRUSH)GetStockObject(BLACK_BRUSH), nullptr);
    return CView::PreCreateWindow(cs);
}

int CNX3View::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    // Movies are compressed with Video 1, every frame a key frame, until the user
    // chooses otherwise.
    g_AviCompressOptions = {};
    g_AviCompressOptions.fccHandler = mmioFOURCC('M', 'S', 'V', 'C');
    g_AviCompressOptions.dwFlags = AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_VALID;
    // All bits set asks the compressor for its default quality.
    g_AviCompressOptions.dwQuality = DWORD(-1);
    g_AviCompressOptions.dwKeyFrameEvery = 1;
    if (g_ViewServices.registerCaptureGripClass)
        g_ViewServices.registerCaptureGripClass();
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, nullptr, (HBRUSH)GetStockObject(BLACK_BRUSH), nullptr);
    // The 10 x 10 size is provisional, and the window is created without WS_VISIBLE:
    // LayoutSkyWindow places and shows it later. Returning -1 makes the creation of the view
    // itself fail.
    if (!m_skyWnd.CreateEx(0, cls, "", WS_CHILD, 0, 0, 10, 10, m_hWnd, (HMENU)(UINT_PTR)20))
        return -1;
    return 0;
}

void CNX3View::OnDestroy()
{
    // The timer and the recorder go while the view's window still exists, before the base class
    // handles the destruction.
    KillTimer(kPickTimer);
    DeleteMovieRecorder();
    CView::OnDestroy();
}

BOOL CNX3View::OnEraseBkgnd(CDC*)
{
    return TRUE;  // the sky window covers the view
}

void CNX3View::SetPane(int pane, LPCSTR text)
{
    if (CMainFrame* f = MainFrame())
        if (CMainStatusBar* bar = f->GetStatusBar())
            if (bar->GetSafeHwnd())
                bar->SetPaneText(pane, text);
}

void CNX3View::ShowMessage(UINT stringId, LPCSTR fallback)
{
    if (!m_message.LoadString(stringId))
        m_message = fallback;
    AfxMessageBox(m_message, MB_OK);
}

// ---- Size and layout -------------------------------------------------------

void CNX3View::LayOutAgain()
{
    CRect r;
    GetClientRect(&r);
    // Runs the size handler with the present client size, for changes of layout that bring no
    // WM_SIZE of their own.
    OnSize(0, r.Width(), r.Height());
}

void CNX3View::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    CMainFrame* frame = MainFrame();
    CNX3Doc* doc = GetDocument();
    // Before the panels are ready no layout is possible, so only a 200 x 200 capture rectangle is
    // set around the middle. For a client area of 800 x 600 it runs from (300, 200) to (500, 400).
    if (!frame || !frame->IsPanelManagerReady()) {
        if (doc) {
            const RECT r = {cx / 2 - 100, cy / 2 - 100, cx / 2 + 100, cy / 2 + 100};
            doc->SetCaptureRect(r);
        }
        return;
    }
    // Both arguments are passed by reference and come back as the size left for the sky.
    // Everything below, from the surface to the document's screen size, must use these reduced
    // values and not the size of the view.
    LayoutSkyWindow(cx, cy);
    // A zero width, as when the columns cover the whole view, leaves the previous surface in
    // place. If the surface cannot be created, the frame is asked for another resize.
    if (m_skyWnd.GetSafeHwnd() && cx > 0 && cy > 0) {
        if (!m_surface.Create(cx, cy))
            frame->RequestResize();
    }
    if (!doc)
        return;
    SkyViewState& v = doc->m_view;
    v.m_viewCenter[0] = v.m_viewCenter[1] = 0;
    v.m_screenSize[0] = cx;
    v.m_screenSize[1] = cy;
    m_halfWidth = cx >> 1;
    m_halfHeight = cy >> 1;
    v.m_halfDiagonal = std::sqrt(double(m_halfWidth) * m_halfWidth + double(m_halfHeight) * m_halfHeight);
    if (doc->m_loaded && m_skyWnd.GetSafeHwnd())
        doc->Refresh(nullptr, 0, nullptr);
}

void CNX3View::LayoutSkyWindow(int& cx, int& cy)
{
    CMainFrame* frame = MainFrame();
    PanelManager* pm = frame ? frame->GetPanelManager() : nullptr;
    // With no height, no panel manager or no sky window nothing is moved, and the caller keeps its
    // full size.
    if (!pm || cy == 0 || !m_skyWnd.GetSafeHwnd())
        return;
    const int a = pm->GetAlignment();
    int t = 0;
    if (frame->IsTourMode()) {
        Place(&m_skyWnd, 0, 62, cx, cy - 62);
        t = 62;
        Place(frame->m_pRecorderWnd, 0, 0, cx, 62);
    }
    // A missing column counts as zero width, so the arithmetic below also holds with one column or
    // none.
    const int wL = m_pLeftColumn ? m_pLeftColumn->GetColumnWidth() : 0;
    const int wR = m_pRightColumn ? m_pRightColumn->GetColumnWidth() : 0;
    const int w = wL + wR;
    bool hidden = false;
    CRect sky;
    m_skyWnd.GetClientRect(&sky);
    switch (a) {
    case 6:
        // The rectangle was read after the tour placement above. In tour mode the sky is therefore
        // already 62 shorter than cy, the test succeeds, and cy is reduced for the caller as well.
        if (sky.Width() != cx || sky.Height() != cy) {
            cy -= t;
            Place(&m_skyWnd, 0, t, cx, cy);
        }
        break;
    case 5:
        Place(m_pLeftColumn, 0, 0, wL, cy);
        // When the column takes the full width, the sky window is kept one pixel wide and hidden,
        // and cx = 0 tells OnSize not to create a surface.
        if (wL >= cx) {
            Place(&m_skyWnd, wL, 0, 1, cy);
            hidden = true;
            cx = 0;
        } else {
            cx -= wL;
            Place(&m_skyWnd, wL, 0, cx, cy);
        }
        break;
    case 4:
        if (m_pLeftColumn && m_pLeftColumn->GetSafeHwnd())
            m_pLeftColumn->SetWindowPos(nullptr, 0, 0, wL, cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
        // Both columns stand at the left with the sky after them: widths 200 and 150 in a view of
        // 1000 put the right column at 200 and the sky at 350, 650 wide.
        Place(m_pRightColumn, wL, 0, wR, cy);
        if (w >= cx) {
            Place(&m_skyWnd, w, 0, 1, cy);
            hidden = true;
            cx = 0;
        } else {
            Place(&m_skyWnd, w, 0, cx - w, cy);
            cx -= w;
        }
        break;
    case 3:
        if (w >= cx) {
            if (m_pRightColumn && m_pRightColumn->GetSafeHwnd())
                m_pRightColumn->SetWindowPos(nullptr, wL, 0, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
            Place(&m_skyWnd, wL, 0, 1, cy);
            hidden = true;
            cx = 0;
        } else {
            // The sky lies between the columns: with widths 200 and 150 in a view of 1000, the
            // right column moves to 850 and the sky covers 200 to 850, so cx becomes 650.
            if (m_pRightColumn && m_pRightColumn->GetSafeHwnd())
                m_pRightColumn->SetWindowPos(nullptr, cx - wR, 0, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
            Place(&m_skyWnd, wL, 0, cx - w, cy);
            cx -= w;
        }
        // The moves above left the sizes alone; here both columns get the full height without
        // being moved.
        for (PanelColumnWnd* c : {m_pRightColumn, m_pLeftColumn}) {
            if (c && c->GetSafeHwnd())
                c->SetWindowPos(nullptr, 0, 0, c->GetColumnWidth(), cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
        }
        break;
    default:
        cy -= t;
        Place(&m_skyWnd, 0, t, cx, cy);
        break;
    }
    if (hidden)
        m_skyWnd.ShowWindow(SW_HIDE);
    else if (!m_skyWnd.IsWindowVisible())
        m_skyWnd.ShowWindow(SW_SHOW);
}

// ---- Rendering --------------------------------------------------------------

namespace {
// With NX_STARTUP_TIME set, the program says on its error output when the first sky
// frame has been copied to the window (its flush to the display follows at once): the
// seconds since the process started, how many of them the start-up shows took, and the
// wall-clock time, for timing the start-up.
void ReportFirstFrame()
{
    // Starts out true when the variable is not set, so the function then returns at once on every
    // frame.
    static bool reported = std::getenv("NX_STARTUP_TIME") == nullptr;   // read once, not every frame
    if (reported)
        return;
    reported = true;
    double sinceStart = -1.0;
    if (FILE* f = NXOpenRegularStream("/proc/self/stat", "r")) {
        char line[1024] = "";
        const size_t n = std::fread(line, 1, sizeof line - 1, f);
        std::fclose(f);
        // The command name stands in parentheses and may itself hold spaces or parentheses, so
        // counting starts at the last one, which ends field 2. Each space begins the next field,
        // and the loop leaves p on the first character of field 22.
        line[n] = 0;
        // Field 22 (start time, in clock ticks since boot) counted after the command name.
        const char* p = std::strrchr(line, ')');
        unsigned long long start = 0;
        for (int field = 2; p && *p && field < 22; ++p)
            if (*p == ' ')
                ++field;
        timespec boot{};
        // The start time counts clock ticks since boot, so it is divided by the tick rate and
        // taken from the boot clock. If any part fails, sinceStart stays at -1.
        if (p && std::sscanf(p, "%llu", &start) == 1 && clock_gettime(CLOCK_BOOTTIME, &boot) == 0)
            sinceStart = double(boot.tv_sec) + 1e-9 * double(boot.tv_nsec) - double(start) / double(sysconf(_SC_CLK_TCK));
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "nimbolux: first sky frame at %.3f s after the start, %.3f s of it in the start-up shows (clock %lld.%06ld)\n",
                 sinceStart, CMainFrame::s_startUpShowSeconds, (long long)now.tv_sec, long(now.tv_nsec / 1000));
}
}  // namespace

void CNX3View::OnUpdate(CView*, LPARAM, CObject*)
{
    CMainFrame* frame = MainFrame();
    if (!frame || !frame->IsPanelManagerReady())
        return;
    RenderSky();
    if (!m_skyWnd.GetSafeHwnd())
        return;
    m_surface.Blit(m_skyWnd.m_hWnd);
    ReportFirstFrame();
    DrawInfoObjectMarker();
    if (m_pMovieRecorder && m_pMovieRecorder->GetSafeHwnd())
        m_pMovieRecorder->OnViewPaint(&m_skyWnd);
    // What the layers had to report during the frame, once each, now that the frame
    // is finished (never from inside the drawing).
    if (T_Sky* sky = Scene())
        for (const std::string& text : sky->TakeFrameMessages())
            AfxMessageBox(text.c_str(), MB_OK);
    // The recorder is tested again because the message boxes above dispatch messages, and its
    // window may have gone in the meantime.
    if (m_pMovieRecorder && m_pMovieRecorder->GetSafeHwnd())
        m_pMovieRecorder->OnViewFrame();
}

// The work of one frame on a long orbit integration of the selected asteroid or comet.
static constexpr double kIntegrationSliceSeconds = 0.05;

void CNX3View::RenderSky()
{
    CNX3Doc* doc = GetDocument();
    T_Sky* sky = Scene();
    if (!doc || !sky || !m_skyWnd.GetSafeHwnd())
        return;
    if (!doc->m_pSky)
        doc->m_pSky = sky;
    CRect client;
    m_skyWnd.GetClientRect(&client);
    SkyViewState& v = doc->m_view;
    // The projection is set up first, since the cached scale values, the field-of-view text and
    // the drawing below all read the state it fills in.
    sky->SetSurfaceBody(ViewDocSetupProjection(*doc, v, client.Width(), client.Height()));
    m_fixedUnit = double(v.m_fixedUnit);
    m_projectionScale = v.m_projectionScale;
    CString fov;
    FormatFieldOfView(fov, v.m_screenSize[0], v.m_screenSize[1], TRUE);
    SetPane(3, fov);
    ShowPlaceUnderStillPointer();
    sky->BindSettings(&doc->GetDisplaySettings());
    sky->SetHitList(&m_hitList);
    {
        // A long orbit integration goes on over the next idle passes (AnimateStep).
        SmallBodyIntegrationSlice slice(kIntegrationSliceSeconds);
        sky->DrawFrame(&m_surface, &v, &doc->GetDisplaySettings());
    }
    // AnimateStep compares this count to learn whether a step has already drawn a frame.
    ++m_renders;
}

void CNX3View::OnDraw(CDC*)
{
    if (!m_skyWnd.GetSafeHwnd())
        return;
    // Repainting copies the last rendered surface and draws no new sky; that happens in OnUpdate.
    m_surface.Blit(m_skyWnd.m_hWnd);
    DrawInfoObjectMarker();
    if (m_pMovieRecorder && m_pMovieRecorder->GetSafeHwnd())
        m_pMovieRecorder->OnViewPaint(&m_skyWnd);
}

namespace {
// Writes only the largest unit that is not zero, so an angle of 5 degrees 20 minutes appears as 05
// with the degree sign, and one below a degree as minutes or seconds. A zero angle adds nothing.
void AppendAngle(CString& out, double angle)
{
    AngleParts p;
    SplitAngle(angle, p, 0);
    char text[32] = "";
    if (p.whole >= 1)
        std::snprintf(text, sizeof text, "%.2d\xB0", p.whole);
    else if (p.minutes > 0)
        std::snprintf(text, sizeof text, "%.2d'", p.minutes);
    else if (p.seconds > 0)
        std::snprintf(text, sizeof text, "%5.2f\"", double(p.seconds));
    out += text;
}
}  // namespace

void CNX3View::FormatFieldOfView(CString& out, int width, int height, BOOL wholeView)
{
    CNX3Doc* doc = GetDocument();
    out.Empty();
    if (!doc)
        return;
    if (!wholeView) {
        // The right and bottom edges are taken from left and top plus the size, so an odd width
        // keeps its value: 101 starts 50 left of the middle and ends 51 right of it.
        const CRect centred(m_halfWidth - width / 2, m_halfHeight - height / 2, m_halfWidth - width / 2 + width,
                            m_halfHeight - height / 2 + height);
        FormatFieldOfView(out, centred);
        return;
    }
    const SkyViewState& v = doc->m_view;
    const double t = std::tan(v.m_fieldOfView / 2);
    const double S = v.m_halfScreenDiagonal > 0 ? v.m_halfScreenDiagonal : m_screenHalfDiagonal;
    // Distance from the centre grows with the tangent of half the angle, so the arctangent is
    // doubled once for that and once for the two sides. With m_fieldOfView at 60 degrees and width
    // / 2 equal to half of S, this is 4 * atan(0.289), about 64 degrees.
    AppendAngle(out, 4 * std::atan(t * (width / 2.0) / S));
    out += " x ";
    AppendAngle(out, 4 * std::atan(t * (height / 2.0) / S));
}

void CNX3View::FormatFieldOfView(CString& out, const RECT& area)
{
    out.Empty();
    if (!GetDocument())
        return;
    // The sky seen across the rectangle: between the middles of its left and right edges,
    // and of its top and bottom edges, each through the view's projection.
    const int midX = (area.left + area.right) / 2, midY = (area.top + area.bottom) / 2;
    auto across = [&](CPoint a, CPoint b) {
        const double cosine = Vector3Dot(DirectionAt(a), DirectionAt(b));
        // Rounding can push the cosine of two nearly equal directions just past 1, where acos
        // would give NaN.
        return std::acos(std::clamp(cosine, -1.0, 1.0));
    };
    AppendAngle(out, across(CPoint(area.left, midY), CPoint(area.right, midY)));
    out += " x ";
    AppendAngle(out, across(CPoint(midX, area.top), CPoint(midX, area.bottom)));
}

// ---- Animation --------------------------------------------------------------

int CNX3View::AnimateStep(long)
{
    const long renders = long(m_renders);
    OnTimer(0);
    // An orbit integration cut short by the last frame carries on, unless a frame was
    // drawn meanwhile.
    if (SmallBodyIntegrationPending() && long(m_renders) == renders)
        OnUpdate(nullptr, 0, nullptr);
    return 0;
}

void CNX3View::OnTimer(UINT nIDEvent)
{
    if (nIDEvent == kPickTimer) {
        // The double-click time passed without a second click: pick.
        KillTimer(kPickTimer);
        PostMessage(UM_POPUP_MENU, m_clickFlags, MAKELPARAM(m_clickPoint.x, m_clickPoint.y));
        return;
    }
    CNX3Doc* doc = GetDocument();
    if (!doc)
        return;
    const int16_t time = doc->GetTimeActivity(), direction = doc->GetDirectionActivity(),
                  position = doc->GetPositionActivity(), distance = doc->GetDistanceActivity(),
                  roll = doc->GetRollActivity(), zoom = doc->GetZoomActivity();
    switch (time) {
    case 1: ViewDocStep(*doc, ViewStep::TimeForward); break;
    case -1: ViewDocStep(*doc, ViewStep::TimeBackward); break;
    case 5: doc->SetTimeToNow(); break;
    case 6: StepClockPacedTime(); break;
    default: break;
    }
    switch (direction) {
    case 1: ViewDocStep(*doc, ViewStep::DirectionRight); break;
    case -1: ViewDocStep(*doc, ViewStep::DirectionLeft); break;
    case 2: ViewDocStep(*doc, ViewStep::DirectionUp); break;
    case -2: ViewDocStep(*doc, ViewStep::DirectionDown); break;
    default: break;
    }
    switch (position) {
    case 1: ViewDocStep(*doc, ViewStep::PositionRight); break;
    case -1: ViewDocStep(*doc, ViewStep::PositionLeft); break;
    case 2: ViewDocStep(*doc, ViewStep::PositionUp); break;
    case -2: ViewDocStep(*doc, ViewStep::PositionDown); break;
    default: break;
    }
    if (distance == -2)
        ViewDocStep(*doc, ViewStep::DistanceUp);
    else if (distance == 2)
        ViewDocStep(*doc, ViewStep::DistanceDown);
    if (roll == -1)
        ViewDocStep(*doc, ViewStep::RollLeft);
    else if (roll == 1)
        ViewDocStep(*doc, ViewStep::RollRight);
    if (zoom == -2)
        ViewDocStep(*doc, ViewStep::ZoomDown);
    else if (zoom == 2)
        ViewDocStep(*doc, ViewStep::ZoomUp);

    // Time modes 5 and 6 decide for themselves when to redraw, so without any other motion the
    // refresh at the end is skipped. The same test catches the case where nothing is running.
    const bool timeOnly = (time == 0 || time == 5 || time == 6) && direction == 0 && position == 0 &&
                          distance == 0 && roll == 0 && zoom == 0;
    if (timeOnly) {
        if (time == 5) {
            const DWORD now = GetTickCount();
            // Mode 5 sets the time on each pass but redraws only after the document's interval.
            // The unsigned difference stays right when the tick count wraps to zero.
            if (now - m_lastRefreshTick > DWORD(doc->m_realTimeRefreshMs)) {
                doc->Refresh(nullptr, 0, nullptr);
                m_lastRefreshTick = now;
            }
        }
        return;
    }
    // One refresh serves all the steps above, so simultaneous motions appear in the same frame.
    doc->Refresh(nullptr, 0, nullptr);
}

void CNX3View::StepClockPacedTime()
{
    CNX3Doc* doc = GetDocument();
    if (!doc)
        return;
    const int32_t s = g_ViewServices.clockSeconds();
    if (m_lastClockSeconds == 0) {
        // The first call only notes the clock. Midnight is stored as 86400 because 0 is taken, and
        // the remainder below turns it back into 0.
        m_lastClockSeconds = s == 0 ? 86400 : s;  // 0 stands for "not started"
        return;
    }
    // Handles the change of day: from 86390 to 75 the difference is -86315, and adding 86400 gives
    // the 85 seconds that passed.
    int32_t diff = s - (m_lastClockSeconds % 86400);
    if (diff < 0)
        diff += 86400;  // the UTC day wrapped
    if (diff <= 60)
        return;
    const int32_t minutes = diff / 60;
    // Whole minutes go to the document; the seconds beyond them stay for the next step.
    int32_t jd;
    double fraction;
    doc->GetTimeValue(jd, fraction);
    doc->SetTimeValue(jd, fraction + minutes / 1440.0, 1);
    doc->Refresh(nullptr, 0, nullptr);
    // With 1000 stored and the clock at 1130, the difference is 130: two minutes go to the
    // document and 1120 is stored, so the other 10 seconds count next time. A result of 0 becomes
    // 86400 to stay distinct from "not started".
    int32_t last = s - diff % 60;
    if (last <= 0)
        last += 86400;
    m_lastClockSeconds = last;
}

// ---- Panels and centring ----------------------------------------------------

void CNX3View::OnPanels()
{
    CMainFrame* frame = MainFrame();
    PanelManager* pm = frame ? frame->GetPanelManager() : nullptr;
    if (!pm)
        return;
    PanelLayoutState s;
    pm->GetLayoutState(s);
    // Alignment 6 shows the sky without columns. Hiding the panels saves the current alignment in
    // the frame, and the next call restores it, or takes 3 if none was saved.
    if (s.m_alignment == 6) {
        s.m_alignment = frame->m_savedLayout.m_alignment ? frame->m_savedLayout.m_alignment : 3;
        pm->SetLayoutState(s);
        pm->ShowColumns(1);
    } else {
        pm->ShowColumns(0);
        frame->m_savedLayout.m_alignment = s.m_alignment;
        s.m_alignment = 6;
        pm->SetLayoutState(s);
    }
    CRect r;
    GetClientRect(&r);
    // The view's own size has not changed, so the new division between columns and sky must be
    // asked for here.
    OnSize(0, r.Width(), r.Height());
    pm->UpdatePanels();
}

void CNX3View::OnCenterOnBody(UINT nID)
{
    if (CNX3Doc* doc = GetDocument()) {
        // The body number is the command's offset from the Mercury command, so Mercury is 0 and
        // the command values must stay consecutive in the order of the bodies. The Sun has its own
        // handler, which passes 10.
        ViewDocSetCenterOn(*doc, 6, int32_t(nID) - ID_CENTER_ON_MERCURY);
        doc->Refresh(nullptr, 0, nullptr);
    }
}

void CNX3View::OnCenterOnSun()
{
    if (CNX3Doc* doc = GetDocument()) {
        ViewDocSetCenterOn(*doc, 6, 10);
        doc->Refresh(nullptr, 0, nullptr);
    }
}
