// The sky view and the mouse: aiming, zoom rectangles, angle measurement, the cursor
// read-out, picking with its popup, the object marker, the context menu, the N key,
// the clipboard copy and the movie recorder.
#include "framework/constants.h"
#include "app/mainfrm.h"
#include "document/nx3doc.h"
#include "app/nx3view.h"
#include "document/viewdoc.h"
#include "objinfo/objectinfo.h"
#include "framework/fixedproj.h"
#include "res/resids.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The zoom value of a field of view of 90 degrees, about 0.411. Zoom is the constant divided by
// the field in radians, as in OnLButtonUp, so a smaller zoom means a wider field. The literal must
// stay equal to the one there.
constexpr double kZoomOf90Degrees = 0.6457718232379 / kHalfPi;

// Null when there is no main window or it is of another class, so test the result before using it.
CMainFrame* MainFrame()
{
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

// The parts as they read with the seconds at two decimals: seconds that show as 60.00
// belong to the next minute, a minute of 60 to the next hour or degree (the hours wrap at
// `wrap` when it is not 0).
AngleParts CarriedToHundredths(AngleParts p, int wrap)
{
    // The test is made on the rounded hundredths: 59.996 gives 6000 and carries, 59.994 gives 5999
    // and stays. With wrap 24, 23 h 59 m 59.996 s becomes 0 h 0 m 0 s. The sign is a field of its
    // own and is not touched.
    if (std::round(double(p.seconds) * 100) != 6000)
        return p;
    p.seconds = 0;
    if (++p.minutes != 60)
        return p;
    p.minutes = 0;
    if (++p.whole == wrap)
        p.whole = 0;
    return p;
}

// The fallback stands in when the string table has no such id. The result is a temporary, so a
// pointer cast from it is good only until the end of the full expression.
CString LoadText(UINT id, LPCSTR fallback)
{
    CString s;
    if (!s.LoadString(id))
        s = fallback;
    return s;
}

}  // namespace


// ---- Rubber band ------------------------------------------------------------

int RubberBand::ReadModifiers(UINT mouseFlags)
{
    // Shift wins over Ctrl and Alt, and Alt wins over Ctrl. Mouse flags carry no Alt bit, so that
    // key is asked of a service; without the service it counts as up.
    int mode = None;
    if (mouseFlags & MK_SHIFT)
        mode = ZoomIn;
    else if (g_ViewServices.altDown && g_ViewServices.altDown())
        mode = ZoomOut;
    else if (mouseFlags & MK_CONTROL)
        mode = Measure;
    // Without a modifier m_mode keeps its value, so Track and End still know how the band on the
    // screen was drawn.
    if (mode == None)
        return 0;
    m_previousMode = m_mode;
    m_mode = mode;
    return 1;
}

// Nothing is drawn yet: the first Track draws the band and sets m_tracking. FALSE for a press
// without a modifier is what makes OnLButtonDown treat it as a click. The DC is not kept, so the
// caller may release it at once.
BOOL RubberBand::Begin(CPoint point, CDC* dc, const CRect& view, UINT mouseFlags)
{
    if (!dc || !ReadModifiers(mouseFlags))
        return FALSE;
    m_start = m_current = point;
    m_viewWidth = int(view.Width());
    m_viewHeight = int(view.Height());
    return TRUE;
}

// Draws the band in XOR, so a second call with the same mode, points and pen removes it. Callers
// must pair the calls and change m_mode or m_current only between the erasing and the next
// drawing.
void RubberBand::Draw(CDC* dc)
{
    CPen pen;
    if (!pen.CreatePen(m_penStyle, m_penWidth, m_penColour))
        return;
    CPen* oldPen = dc->SelectObject(&pen);
    const int oldRop = dc->SetROP2(R2_XORPEN);
    if (m_mode == Measure) {
        dc->MoveTo(m_start);
        dc->LineTo(m_current);
    } else {
        // In a view of 1000 by 500 the ratio is 2. A drag of 100 across and 80 down gives 160 >=
        // 100, so dx becomes 160 and the rectangle 320 by 160; with 30 down, 60 < 100 and dy
        // becomes 50. A view of no height counts as square.
        const double c = m_viewHeight ? double(m_viewWidth) / m_viewHeight : 1.0;
        int dx = std::abs(int(m_start.x - m_current.x)), dy = std::abs(int(m_start.y - m_current.y));
        // The larger drag distance, in the view's proportions, sizes the rectangle.
        if (dy * c >= dx)
            dx = int(dy * c);
        else
            dy = int(dx / c);
        // The start point is the centre, not a corner, which is why OnLButtonUp can aim at it.
        // Measure mode never writes m_lastRect.
        m_lastRect = CRect(m_start.x - dx, m_start.y - dy, m_start.x + dx, m_start.y + dy);
        const CRect& r = m_lastRect;
        // LineTo leaves out its end point, so with a solid pen one pixel wide a corner is not
        // XORed twice, which would make it vanish.
        dc->MoveTo(r.left, r.top);
        dc->LineTo(r.left, r.bottom);
        dc->LineTo(r.right, r.bottom);
        dc->LineTo(r.right, r.top);
        dc->LineTo(r.left, r.top);
        // With a positive length the ticks point into the rectangle for zooming in and out of it
        // for zooming out.
        const int t = m_mode == ZoomIn ? m_tickLength : -m_tickLength;
        const int mx = int((r.left + r.right) / 2), my = int((r.top + r.bottom) / 2);
        dc->MoveTo(r.left, my);
        dc->LineTo(r.left + t, my);
        dc->MoveTo(r.right, my);
        dc->LineTo(r.right - t, my);
        dc->MoveTo(mx, r.top);
        dc->LineTo(mx, r.top + t);
        dc->MoveTo(mx, r.bottom);
        dc->LineTo(mx, r.bottom - t);
    }
    dc->SetROP2(oldRop);
    dc->SelectObject(oldPen);
}

// Moves the band to the new point, or takes it away when the drag is over or no modifier is held.
// TRUE means that something was drawn.
BOOL RubberBand::Track(CPoint point, CDC* dc, BOOL dragging, UINT mouseFlags)
{
    if (!dc)
        return FALSE;
    // Saved before ReadModifiers overwrites m_mode. If Shift gives way to Ctrl during a drag, the
    // old rectangle must be erased as a rectangle, not as a line.
    const int previous = m_mode;
    if (ReadModifiers(mouseFlags) && dragging) {
        if (m_tracking) {
            // Erase as it was drawn: the same mode and points.
            const int now = m_mode;
            m_mode = previous;
            Draw(dc);
            m_mode = now;
        } else {
            m_tracking = TRUE;
        }
        // Only now, after the erasing, which needed the old point.
        m_current = point;
        Draw(dc);
        return TRUE;
    }
    // With the modifier let go, ReadModifiers left m_mode alone, so drawing again at the last
    // points removes the band. End then finds m_tracking clear and returns None: letting go of the
    // key and moving the mouse before the button goes up cancels the zoom.
    if (m_tracking) {
        m_tracking = FALSE;
        Draw(dc);
        return TRUE;
    }
    return FALSE;
}

// Returns None and leaves start and rect as they were when no band is on the screen, for example
// after a press with Shift and no movement. In Measure mode rect is not of this drag, and only the
// mode and start may be used.
int RubberBand::End(CDC* dc, CPoint& start, CRect& rect)
{
    if (!dc || !m_tracking)
        return None;
    Draw(dc);
    m_tracking = FALSE;
    start = m_start;
    rect = m_lastRect;
    return m_mode;
}

// ---- The sky window ---------------------------------------------------------

BEGIN_MESSAGE_MAP(CSkyWnd, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

void CSkyWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    CWnd::OnLButtonDown(nFlags, point);
    if (m_pView)
        m_pView->OnLButtonDown(nFlags, point);
}

// Points go to the view in the client coordinates of this window, which are those of the sky
// image.
void CSkyWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_pView)
        m_pView->OnMouseMove(nFlags, point);
}

void CSkyWnd::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_pView)
        m_pView->OnLButtonUp(nFlags, point);
}

void CSkyWnd::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // Edits open in the panels are committed before the view changes its direction and refreshes
    // the document.
    if (CMainFrame* f = MainFrame())
        if (PanelManager* pm = f->GetPanelManager())
            pm->CommitEdits();
    if (m_pView)
        m_pView->OnLButtonDblClk(nFlags, point);
}

void CSkyWnd::OnRButtonDown(UINT nFlags, CPoint point)
{
    SetFocus();
    // Unlike the other handlers, this one hands over screen coordinates, because the view passes
    // the point straight to the popup menu.
    ClientToScreen(&point);
    if (m_pView)
        m_pView->OnRButtonDown(nFlags, point);
}

BOOL CSkyWnd::OnEraseBkgnd(CDC*)
{
    // TRUE tells Windows that the background is done. Otherwise it could be filled before OnPaint
    // draws the image over it, which flickers.
    return TRUE;
}

void CSkyWnd::OnPaint()
{
    // Made even without a view: its constructor validates the window, and without that WM_PAINT
    // would keep coming.
    CPaintDC dc(this);
    if (m_pView)
        m_pView->OnDraw(&dc);
}

// ---- Directions -------------------------------------------------------------

Vector3 CNX3View::DirectionAt(CPoint point) const
{
    // Turns a client point into a unit direction of the sky, the reverse of the projection in
    // DrawInfoObjectMarker. Without a document the z axis is returned, so callers still get a
    // vector of length 1.
    CNX3Doc* doc = GetDocument();
    if (!doc)
        return {0, 0, 1};
    const Matrix3 m = Matrix3FromArray(&doc->m_view.m_directionMatrix[0][0]);
    const Vector3 v = UnprojectPoint(point.x, point.y, m_projectionScale, m_halfWidth, m_halfHeight, m);
    return Vector3Normalize(v);
}

// ---- Buttons ----------------------------------------------------------------

void CNX3View::OnLButtonDown(UINT nFlags, CPoint point)
{
    SetFocus();
    CRect bounds;
    m_skyWnd.GetClientRect(&bounds);
    m_zoomLimitReported = FALSE;
    HDC hdc = m_skyWnd.GetSafeHwnd() ? ::GetDC(m_skyWnd.m_hWnd) : nullptr;
    const BOOL dragging = m_pRubberBand->Begin(point, hdc ? CDC::FromHandle(hdc) : nullptr, bounds, nFlags);
    if (hdc)
        ::ReleaseDC(m_skyWnd.m_hWnd, hdc);
    // The starting arm of the angle that OnMouseMove shows. The exact comparison leaves out Ctrl
    // with Shift, which the rubber band takes as a zoom.
    if (nFlags == (MK_LBUTTON | MK_CONTROL))
        m_startDirection = DirectionAt(point);
    if (!dragging) {
        // A single click becomes a pick once the double-click time passed without a
        // second click (the timer; a double click cancels it).
        m_clickPoint = point;
        m_clickFlags = nFlags;
        SetTimer(kPickTimer, GetDoubleClickTime(), nullptr);
    }
}

void CNX3View::OnLButtonDblClk(UINT, CPoint point)
{
    // The first press of the pair started the timer in OnLButtonDown; the second arrives as this
    // message instead. The timer is stopped before the other tests, so a locked view does not pick
    // either.
    KillTimer(kPickTimer);
    CNX3Doc* doc = GetDocument();
    if (!doc)
        return;
    if (!doc->CanChangeDirection()) {
        AfxMessageBox(LoadText(IDS_DIRECTION_LOCKED, "Can't change direction of view"), MB_OK);
        return;
    }
    m_startDirection = DirectionAt(point);
    double lon, lat;
    AnglesFromVector(m_startDirection.x, m_startDirection.y, m_startDirection.z, lon, lat);
    // Index -1 names no object, as in OnRButtonDown, so a centred object is let go before the new
    // direction is set.
    ViewDocSetCenterOn(*doc, 0, -1);
    ViewDocSetDirectionValue(*doc, lon, lat);
    doc->Refresh(nullptr, 0, nullptr);
}

std::string CNX3View::PointerPlaceText(const AngleParts& raParts, const AngleParts& decParts)
{
    const AngleParts ra = CarriedToHundredths(raParts, 24);
    char text[128];
    // A CString cannot go through the variable arguments as an object, hence the casts; the
    // temporaries live until snprintf returns. 5 h 7 m 3.5 s reads "05 07  3.50", the seconds
    // padded to five characters.
    std::snprintf(text, sizeof text, "%s:%.2d %.2d %5.2f, %s: %s", (LPCSTR)LoadText(IDS_RA, "RA"), ra.whole, ra.minutes,
                  double(ra.seconds), (LPCSTR)LoadText(IDS_DEC, "Dec"), SignedAngleText(decParts).c_str());
    return text;
}

// The sign is printed from its own field, so an angle between 0 and -1 degree keeps its minus.
// Wrap 0 lets the degrees run on: 359 59 59.996 reads as 360. The degree sign is one byte, so the
// text is not UTF-8.
std::string CNX3View::SignedAngleText(const AngleParts& angle)
{
    const AngleParts a = CarriedToHundredths(angle, 0);
    char text[64];
    std::snprintf(text, sizeof text, "%c%.2d\xB0 %.2d' %5.2f", a.sign, a.whole, a.minutes, double(a.seconds));
    return text;
}

// The direction is returned so that OnMouseMove can measure with it without unprojecting the point
// again.
Vector3 CNX3View::ShowPointerPlace(CPoint point)
{
    const Vector3 here = DirectionAt(point);
    double lon, lat;
    AnglesFromVector(here.x, here.y, here.z, lon, lat);
    AngleParts ra, dec;
    SplitAngle(lon, ra, 3);
    SplitAngle(lat, dec, 2);
    SetPane(4, PointerPlaceText(ra, dec).c_str());
    return here;
}

// Reads the pointer itself instead of waiting for a mouse message, for when the sky moves under a
// pointer at rest.
void CNX3View::ShowPlaceUnderStillPointer()
{
    if (!m_skyWnd.GetSafeHwnd())
        return;
    POINT pointer;
    // A pointer elsewhere, or over a window that covers the sky, leaves the pane as it is.
    if (!::GetCursorPos(&pointer) || ::WindowFromPoint(pointer) != m_skyWnd.m_hWnd)
        return;
    ::ScreenToClient(m_skyWnd.m_hWnd, &pointer);
    ShowPointerPlace(CPoint(pointer.x, pointer.y));
}

void CNX3View::OnMouseMove(UINT nFlags, CPoint point)
{
    CNX3Doc* doc = GetDocument();
    if (!doc)
        return;
    const Vector3 here = ShowPointerPlace(point);

    BOOL drag = (nFlags & MK_LBUTTON) != 0;
    const bool ctrlDrag = nFlags == (MK_LBUTTON | MK_CONTROL);
    const double zoom = doc->GetZoomValue();
    // Angles are measured only in a field of at most 90 degrees. Clearing drag makes Track remove
    // a line already drawn and draw no new one.
    if (ctrlDrag && zoom < kZoomOf90Degrees) {
        drag = FALSE;
        if (!m_zoomLimitReported) {  // once per drag
            // Set before the box opens, since its message loop may handle further mouse moves,
            // which would open another box.
            m_zoomLimitReported = TRUE;
            AfxMessageBox(LoadText(IDS_ZOOM_OVER_LIMIT, "Zoom greater limit"), MB_OK);
        }
    }
    HDC hdc = m_skyWnd.GetSafeHwnd() ? ::GetDC(m_skyWnd.m_hWnd) : nullptr;
    m_pRubberBand->Track(point, hdc ? CDC::FromHandle(hdc) : nullptr, drag, nFlags);
    if (hdc)
        ::ReleaseDC(m_skyWnd.m_hWnd, hdc);

    CString pane;
    if (ctrlDrag && zoom > kZoomOf90Degrees) {
        const double length = std::sqrt(Vector3Dot(here, here));
        // Rounding can push the cosine of two equal directions just above 1, where acos gives NaN,
        // hence the clamp. A cosine of 0.5 gives 60 degrees; a vector of no length counts as angle
        // 0. m_startDirection must be of unit length, as DirectionAt returns it.
        const double c = length > 0 ? std::clamp(Vector3Dot(here, m_startDirection) / length, -1.0, 1.0) : 1.0;
        AngleParts a;
        SplitAngle(std::acos(c), a, 0);
        pane = SignedAngleText(a).c_str();
    } else {
        FormatFieldOfView(pane, doc->m_view.m_screenSize[0], doc->m_view.m_screenSize[1], TRUE);
    }
    SetPane(3, pane);
}

// Ends the band first, so it leaves the screen even if nothing follows. Only the two zoom modes go
// on from there; a measurement changes nothing in the document.
void CNX3View::OnLButtonUp(UINT, CPoint)
{
    CPoint start;
    CRect rect;
    HDC hdc = m_skyWnd.GetSafeHwnd() ? ::GetDC(m_skyWnd.m_hWnd) : nullptr;
    const int mode = m_pRubberBand->End(hdc ? CDC::FromHandle(hdc) : nullptr, start, rect);
    if (hdc)
        ::ReleaseDC(m_skyWnd.m_hWnd, hdc);
    m_zoomLimitReported = FALSE;
    CNX3Doc* doc = GetDocument();
    if (!doc || (mode != RubberBand::ZoomIn && mode != RubberBand::ZoomOut))
        return;
    const double d = std::sqrt(double(rect.Width()) * rect.Width() + double(rect.Height()) * rect.Height()) / 2;
    const double D = doc->m_view.m_halfDiagonal;
    const double fov = doc->m_view.m_fieldOfView;
    // Written as a negated comparison so that NaN is turned away too.
    if (!(d > 0) || !(D > 0))
        return;  // an empty rectangle gives no field of view
    // The tangent of half the field goes with half the diagonal. For 60 degrees and a rectangle
    // half the view's size, t is 0.577: zooming in gives 2 * atan(0.289), about 32 degrees, and
    // zooming out 2 * atan(1.155), about 98. The arctangent keeps the new field below 180 degrees.
    const double t = std::tan(fov / 2);
    const double newFov = mode == RubberBand::ZoomIn ? 2 * std::atan(t * d / D) : 2 * std::atan(t / d * D);
    doc->SetZoomValue(0.6457718232379 / newFov);
    if (doc->CanChangeDirection()) {
        // The start point belongs to the frame the band was drawn on, so its direction is read
        // before Refresh.
        m_startDirection = DirectionAt(start);
        double lon, lat;
        AnglesFromVector(m_startDirection.x, m_startDirection.y, m_startDirection.z, lon, lat);
        ViewDocSetCenterOn(*doc, 0, -1);
        ViewDocSetDirectionValue(*doc, lon, lat);
    } else {
        // A locked direction refuses only the aiming; the new zoom stays and is shown by the
        // Refresh below.
        AfxMessageBox(LoadText(IDS_DIRECTION_LOCKED, "Can't change direction of view"), MB_OK);
    }
    doc->Refresh(nullptr, 0, nullptr);
}

// ---- Picking ----------------------------------------------------------------

LRESULT CNX3View::OnPickObjects(WPARAM, LPARAM lParam)
{
    // Emptied before anything can fail, so GetPickedObject never offers the result of an earlier
    // click.
    m_pPicked->RemoveAll();
    CNX3Doc* doc = GetDocument();
    T_Sky* sky = Scene();
    if (!doc || !sky)
        return 0;
    // The casts to short bring back the sign: LOWORD turns -5 into 65531.
    const CPoint point(short(LOWORD(lParam)), short(HIWORD(lParam)));
    CPoint screen = point;
    if (m_skyWnd.GetSafeHwnd())
        m_skyWnd.ClientToScreen(&screen);
    sky->SetHitList(&m_hitList);
    sky->SetDisplaySettings(&doc->GetDisplaySettings());
    std::vector<SkyPick> picks;
    sky->PickObjects(POINT{point.x, point.y}, picks, &doc->m_view);
    for (const SkyPick& p : picks) {
        // The list keeps the order of picks, so the i of a menu command is also the index for
        // GetPickedObject. It takes in the picks beyond kMaxPickMenuItems too, though the menu
        // does not show them.
        ObjectRef ref(p.m_name.c_str(), p.m_type, p.m_id);
        m_pPicked->Add(ref);
    }
    if (picks.empty())
        return 0;
    DrawMarker(point.x, point.y);
    std::vector<ViewMenuItem> items;
    const int n = std::min<int>(int(picks.size()), kMaxPickMenuItems);
    for (int i = 0; i < n; ++i)
        items.push_back({UINT(ID_PICKED_OBJECT_FIRST + i), picks[size_t(i)].m_name});
    const UINT chosen = g_ViewServices.trackViewMenu(items, CPoint(screen.x + 20, screen.y + 20), MainFrame());
    EraseInfoObjectMarker();
    // Posted, not sent: the command runs after this handler has returned, with m_pPicked still
    // filled.
    if (chosen)
        if (CMainFrame* f = MainFrame())
            f->PostMessage(WM_COMMAND, chosen);
    return 0;
}

BOOL CNX3View::GetPickedObject(int index, ObjectRef& out) const
{
    // On FALSE, `out` is left untouched.
    if (index < 0 || index >= m_pPicked->GetSize())
        return FALSE;
    out = m_pPicked->GetAt(index);
    return TRUE;
}

// ---- Marker -----------------------------------------------------------------

void CNX3View::DrawInfoObjectMarker()
{
    CMainFrame* frame = MainFrame();
    CNX3Doc* doc = GetDocument();
    auto* dialog = frame ? dynamic_cast<CObjectInfoDialog*>(frame->m_pObjectInfoDialog) : nullptr;
    if (!dialog || !doc)
        return;
    double a = 0, b = 0;
    const int16_t r = dialog->GetRaDec(a, b);
    if (r == 0)
        return;
    // Result 1 means that a and b are angles and need projecting; other results but 0 are taken as
    // window coordinates. A direction that cannot be projected gets no marker.
    if (r == 1) {
        Vector3 v = VectorFromAngles(a, b);
        ProjPointD p;
        const Matrix3 m = Matrix3FromArray(&doc->m_view.m_viewMatrix[0][0]);
        if (!ProjectDirection(v, m, doc->m_view, p))
            return;
        a = p.x;
        b = p.y;
    }
    // Converting NaN or a value beyond the range of int is undefined, so these are kept out. The
    // bound also leaves room for the offsets DrawMarker adds.
    if (std::isfinite(a) && std::isfinite(b) && std::fabs(a) < 1e6 && std::fabs(b) < 1e6)
        DrawMarker(int(a), int(b));
}

// Draws on the window only, never on m_surface, which is why the marker can be erased by copying
// the surface back. The old one goes first, so one at most is shown.
void CNX3View::DrawMarker(int x, int y)
{
    EraseInfoObjectMarker();
    CNX3Doc* doc = GetDocument();
    if (!m_skyWnd.GetSafeHwnd())
        return;
    const int r = doc ? doc->m_view.m_pickRadius : 8;
    HDC hdc = ::GetDC(m_skyWnd.m_hWnd);
    if (!hdc)
        return;
    CDC* dc = CDC::FromHandle(hdc);
    CBrush brush(RGB(255, 0, 0));
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    // Both arrows touch the square with their tips. At y = 100 and r = 8 the upper one spans 84 to
    // 92 and the lower one 108 to 117.
    const POINT up[8] = {{x, y - r},         {x - 4, y - r - 4}, {x - 2, y - r - 4}, {x - 2, y - r - 8},
                         {x + 2, y - r - 8}, {x + 2, y - r - 4}, {x + 4, y - r - 4}, {x, y - r}};
    const POINT down[8] = {{x, y + r},         {x - 5, y + r + 5}, {x - 2, y + r + 5}, {x - 2, y + r + 9},
                           {x + 2, y + r + 9}, {x + 2, y + r + 5}, {x + 5, y + r + 5}, {x, y + r}};
    for (const POINT* arrow : {up, down}) {
        CRgn region;
        if (region.CreatePolygonRgn(arrow, 8, ALTERNATE))
            dc->FillRgn(&region, &brush);
    }
    dc->MoveTo(x - r, y + r);
    dc->LineTo(x - r, y - r);
    dc->LineTo(x + r, y - r);
    dc->LineTo(x + r, y + r);
    dc->LineTo(x - r, y + r);
    dc->SelectObject(oldPen);
    ::ReleaseDC(m_skyWnd.m_hWnd, hdc);
    m_markerX = x;
    m_markerY = y;
}

void CNX3View::EraseInfoObjectMarker()
{
    if (!m_skyWnd.GetSafeHwnd())
        return;
    CNX3Doc* doc = GetDocument();
    // The margin must cover the longer arrow, which reaches r + 9, plus one because the right and
    // bottom edges are exclusive. The radius must come from the same source as in DrawMarker,
    // including the 8 used without a document. Changing the arrows means checking this number.
    const int r = (doc ? doc->m_view.m_pickRadius : 8) + 10;
    const RECT dst = {m_markerX - r, m_markerY - r, m_markerX + r, m_markerY + r};
    m_surface.BlitRect(m_skyWnd.m_hWnd, dst, POINT{m_markerX - r, m_markerY - r});
}

// ---- Context menu and keys --------------------------------------------------

void CNX3View::OnRButtonDown(UINT, CPoint screenPoint)
{
    CNX3Doc* doc = GetDocument();
    if (!doc)
        return;
    const DisplaySettings& s = doc->GetDisplaySettings();
    const bool planets = s.m_planetGuidesOn != 0 && s.m_planetFeatures != 0;
    const bool moon = s.m_moonGuidesOn != 0 && s.m_moonFeatures != 0;
    std::vector<ViewMenuItem> m;
    m.push_back({ID_DISPLAY_FILTER_BOX, (LPCSTR)LoadText(IDS_FILTER_BOX, "Filter Box")});
    m.push_back({ID_INFO_FIND, (LPCSTR)LoadText(IDS_FIND, "Find")});
    m.push_back({0, ""});
    m.push_back({0, (LPCSTR)LoadText(IDS_FEATURES, "Features")});
    struct Sub {
        UINT name;
        const char* fallback;
        UINT second;
        const char* secondFallback;
        // The command of the body's "Sites" item; the second item takes first + 1. The rows
        // therefore step by two: Mars has offsets 4 and 5, the Moon 6 and 7.
        UINT first;
        bool enabled;
    } subs[] = {
        {IDS_VENUS, "Venus", IDS_LANDING_SITES, "Landing sites", ID_SURFACE_FEATURE_FIRST, planets},
        {IDS_EARTH, "Earth", IDS_OBSERVATORIES, "Observatories", ID_SURFACE_FEATURE_FIRST + 2, planets},
        {IDS_MARS, "Mars", IDS_LANDING_SITES, "Landing sites", ID_SURFACE_FEATURE_FIRST + 4, planets},
        {IDS_MOON, "Moon", IDS_LANDING_SITES, "Landing sites", ID_SURFACE_FEATURE_FIRST + 6, moon},
    };
    for (const Sub& sub : subs) {
        m.push_back({0, (LPCSTR)LoadText(sub.name, sub.fallback), 1, sub.enabled});
        m.push_back({sub.first, (LPCSTR)LoadText(IDS_SITES, "Sites"), 2, sub.enabled});
        m.push_back({sub.first + 1, (LPCSTR)LoadText(sub.second, sub.secondFallback), 2, sub.enabled});
    }
    int32_t type = 0, index = -1;
    doc->GetCenterOrFrameObject(type, index);
    // Only a star or a body in the centre adds event commands; for other types the menu ends after
    // the features.
    if (type != OBJ_NONE && index != -1) {
        if (type == OBJ_STAR) {
            m.push_back({0, ""});
            m.push_back({ID_EVENTS_REPORTS, (LPCSTR)LoadText(IDS_REPORTS_ITEM, "Reports")});
        } else if (type == OBJ_BODY) {
            m.push_back({0, ""});
            m.push_back({ID_EVENTS_EPHEMERIDES, (LPCSTR)LoadText(IDS_EPHEMERIDES_ITEM, "Ephemerides")});
            m.push_back({ID_EVENTS_REPORTS, (LPCSTR)LoadText(IDS_REPORTS_ITEM, "Reports")});
        }
    }
    const UINT chosen = g_ViewServices.trackViewMenu(m, screenPoint, MainFrame());
    if (chosen)
        if (CMainFrame* f = MainFrame())
            f->PostMessage(WM_COMMAND, chosen);
}

void CNX3View::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // The virtual key code of a letter is its capital, so this matches with and without Shift.
    if (nChar == 'N')
        if (CNX3Doc* doc = GetDocument()) {
            int16_t& option = doc->GetDisplaySettings().m_constellationOptions[2];
            // Switches between 10 and 11; a different value becomes 10 first. The reference writes
            // straight into the document's settings.
            option = option == 10 ? 11 : 10;
            doc->Refresh(nullptr, 0, nullptr);
        }
    CView::OnKeyDown(nChar, nRepCnt, nFlags);
}

// ---- Clipboard --------------------------------------------------------------

void CNX3View::OnUpdateCopySkyWindow(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_surface.GetBitmapHandle() != nullptr);
}

void CNX3View::OnCopySkyWindow()
{
    if (!m_surface.GetBitmapHandle() || m_surface.GetWidth() <= 0 || m_surface.GetHeight() <= 0)
        return;
    // A copy of the surface in the screen's depth, owned by the clipboard.
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_surface.GetWidth();
    info.bmiHeader.biHeight = m_surface.GetHeight();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // From here on the DC must reach ReleaseSkyDC, also when the copy fails.
    HDC source = GetSkyDC();
    if (!source)
        return;
    HDC memory = CreateCompatibleDC(source);
    void* bits = nullptr;
    HBITMAP copy = memory ? CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (copy) {
        HGDIOBJ old = SelectObject(memory, copy);
        BitBlt(memory, 0, 0, m_surface.GetWidth(), m_surface.GetHeight(), source, 0, 0, SRCCOPY);
        // A bitmap still selected in a DC cannot be used freely elsewhere, so it is taken out
        // before the clipboard gets it.
        SelectObject(memory, old);
        g_ViewServices.putClipboardBitmap(copy);  // the clipboard owns the bitmap now
    }
    if (memory)
        DeleteDC(memory);
    ReleaseSkyDC(source);
}

// ---- Movie recorder ---------------------------------------------------------

void CNX3View::OnMovieRecorder()
{
    if (!g_ViewServices.newMovieRecorder)
        return;
    CMainFrame* frame = MainFrame();
    // The frame gives the sky all the screen while the recorder is open.
    if (frame && frame->GetSafeHwnd()) {
        frame->ModifyStyle(WS_BORDER | WS_SYSMENU, 0);
        frame->ShowWindow(SW_SHOWMAXIMIZED);
    }
    // The previous recorder goes before a new one is made, so two never exist at once.
    DeleteMovieRecorder();
    CNX3Doc* doc = GetDocument();
    m_pMovieRecorder = g_ViewServices.newMovieRecorder();
    if (!m_pMovieRecorder)
        return;
    RECT rect = {0, 0, 0, 0};
    if (doc) {
        m_pMovieRecorder->SetInfoOptions(doc->GetInfoLineOptions());
        doc->GetCaptureRect(rect);
    }
    // On failure the recorder is dropped and the frame gets its border back, as after a normal
    // close.
    if (!m_pMovieRecorder->CreateRecorder(rect, this, &m_surface)) {
        DeleteMovieRecorder();
        RestoreFrameAfterRecording();
    }
}

LRESULT CNX3View::OnMovieRecorderClosed(WPARAM, LPARAM lParam)
{
    // A recorder names itself; the message of one already replaced changes nothing.
    if (lParam && (!m_pMovieRecorder || lParam != m_pMovieRecorder->m_closeToken))
        return 0;
    DeleteMovieRecorder();
    RestoreFrameAfterRecording();
    // The capture rectangle and its lines were drawn over the sky window only: the sky
    // image takes them away.
    if (m_skyWnd.GetSafeHwnd()) {
        // UpdateWindow paints at once instead of waiting for the message queue.
        m_skyWnd.Invalidate(FALSE);
        m_skyWnd.UpdateWindow();
    }
    return 0;
}

// The member is cleared before DestroyWindow, which sends messages at once: code they reach, such
// as DrawCaptureFrame, then finds no recorder. The object is deleted here, so its class must not
// delete itself when its window goes.
void CNX3View::DeleteMovieRecorder()
{
    CViewRecorder* recorder = m_pMovieRecorder;
    m_pMovieRecorder = nullptr;
    if (recorder && recorder->GetSafeHwnd())
        recorder->DestroyWindow();
    delete recorder;
}

void CNX3View::RestoreFrameAfterRecording()
{
    CMainFrame* frame = MainFrame();
    if (!frame || !frame->GetSafeHwnd())
        return;
    // The border returns only once the panel manager is ready; the frame is shown in either case.
    if (frame->IsPanelManagerReady()) {
        frame->ModifyStyle(0, WS_BORDER | WS_SYSMENU);
        frame->ShowWindow(SW_SHOWMAXIMIZED);
    }
    frame->ShowWindow(SW_SHOW);
}

// The old frame is wiped with the sky image from m_surface before the new one is drawn.
void CNX3View::DrawCaptureFrame()
{
    if (!m_pMovieRecorder || !m_pMovieRecorder->GetSafeHwnd() || !m_skyWnd.GetSafeHwnd())
        return;
    CClientDC window(&m_skyWnd);
    HDC image = m_surface.GetDC();
    CDC imageDC;
    imageDC.Attach(image);
    m_pMovieRecorder->EraseCaptureFrame(&window, &imageDC);
    // Without the Detach, the destructor of imageDC would delete a DC that belongs to the surface
    // and has to go back through ReleaseDC.
    imageDC.Detach();
    m_surface.ReleaseDC(image);
    m_pMovieRecorder->DrawCaptureFrame(&m_skyWnd);
}
