/*
 * Shows a small globe with a mark at the observer's place in a watched document, and lets the user
 * turn the globe or drag the mark to move the observer. A private document, owned by the view,
 * draws the scene; the watched one is only borrowed. OnDocumentUpdate copies the watched frames,
 * Render draws the globe, sets up the picker and places the mark, and Paint lays mark and labels
 * over the surface. A drag changes only the view's own angles until the button is released, when
 * CommitMark writes them back. Painting also rebuilds the region that HitTest uses, so presses are
 * tested against the mark last drawn.
 */
#include "panels/navview.h"
#include "document/nx3doc.h"
#include "framework/constants.h"
#include "document/viewdoc.h"
#include "ephemeris/kosmil32.h"
#include "framework/codes.h"
#include "framework/fixedproj.h"
#include "framework/skyviewstate.h"
#include "framework/vecmath.h"
#include "globe/globe_picker.h"
#include "panels/panelunits.h"
#include "res/resids.h"
#include "sky/sky.h"

#include <cmath>
#include <cstdio>

namespace {


Matrix3 ToMatrix(const double m[3][3]) { return Matrix3FromArray(&m[0][0]); }

CString LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

}  // namespace

BEGIN_MESSAGE_MAP(NX3NavView, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

NX3NavView::NX3NavView() = default;

NX3NavView::~NX3NavView()
{
    delete m_pPrivate;
}

BOOL NX3NavView::Create(UINT id, CWnd* parent, int x, int y, int width, int height, CNX3Doc* privateDoc)
{
    // The view takes over privateDoc before the window exists, so the destructor deletes it even
    // when creation fails. The caller must not delete it.
    m_pPrivate = privateDoc;
    const LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(230)));
    if (!CWnd::Create(cls, "", WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE, CRect(x, y, x + width, y + height), parent,
                      id))
        return FALSE;
    m_width = width;
    m_height = height;
    m_surface.Create(width, height);
    return TRUE;
}

void NX3NavView::OnSize(UINT, int cx, int cy)
{
    // An empty size leaves the previous surface and dimensions in place, so drawing never works
    // with a surface of no area.
    if (cx <= 0 || cy <= 0)
        return;
    m_width = cx;
    m_height = cy;
    m_surface.Create(cx, cy);
}

double NX3NavView::OwnerRadius() const
{
    if (!m_pWatched)
        return GetPlanetRadius(2);
    int32_t ot = 0, oi = -1;
    m_pWatched->GetPositionOwner(ot, oi);
    // The radius is in kilometres. Body 2 stands in when nothing is watched, when the owner is not
    // a body, or when its radius is not positive.
    return ot == OBJ_BODY && GetPlanetRadius(oi) > 0 ? GetPlanetRadius(oi) : GetPlanetRadius(2);
}

void NX3NavView::AttachDocument(CNX3Doc* watched)
{
    m_pWatched = watched;
    if (!watched)
        return;
    double dist = 0;
    watched->GetPositionValue(m_viewLon, m_viewLat, dist);
    m_positionType = watched->GetPositionType();
    int32_t ot = 0;
    watched->GetPositionOwner(ot, m_ownerIndex);
    // A track-body position holds angles of the orbit frame, while the globe and the mark work in
    // body-fixed angles, so they are converted before either is set.
    if (m_positionType == PositionType::TrackBody)
        OrbitToSurface(m_viewLon, m_viewLat, OwnerRadius() / kAuKm);
    m_markLon = m_viewLon;
    // The mark is kept as a colatitude, the form the picker takes: latitude 30 degrees becomes 60.
    // This must come before the next line, which limits the latitude of the view but must not
    // shift the mark.
    m_markColat = kHalfPiRounded - m_viewLat;
    m_viewLat = std::max(-kMaxViewLat, std::min(kMaxViewLat, m_viewLat));
    // Near a body the globe is viewed from 6.5 radii above the surface. In heliocentric position
    // the viewing distance is six times the observer's own, so an observer at 1 AU is seen from 6
    // AU.
    if (m_positionType != PositionType::Heliocentric)
        m_viewDistance = 6.5 * OwnerRadius() / kAuKm;
    else
        m_viewDistance = 6 * dist;
}

// ---- Track-body angles ------------------------------------------------------------------

void NX3NavView::OrbitFrame(double a[3][3]) const
{
    Vector3 axes[3];
    const DocumentState& d = *m_pWatched;
    FrameFromTwoVectors(Vector3{d.m_ownerOrbitPos[0], d.m_ownerOrbitPos[1], d.m_ownerOrbitPos[2]},
                        Vector3{d.m_ownerOrbitVel[0], d.m_ownerOrbitVel[1], d.m_ownerOrbitVel[2]}, axes);
    // The axes become the rows of the matrix, so multiplying it by a vector gives the vector's
    // components along each axis. SurfaceToOrbit relies on this layout.
    for (int i = 0; i < 3; ++i) {
        a[i][0] = axes[i].x;
        a[i][1] = axes[i].y;
        a[i][2] = axes[i].z;
    }
}

// The orbit frame's angles are turned into a direction of the sky as the document places
// a track-body observer, then into the owner's body-fixed frame as the document places a
// surface observer (planetocentric angles).
void NX3NavView::OrbitToSurface(double& lon, double& lat, double radius)
{
    if (!m_pWatched)
        return;
    const DocumentState& d = *m_pWatched;
    const Vector3 world = DirectionInFrame(Vector3{d.m_ownerOrbitPos[0], d.m_ownerOrbitPos[1], d.m_ownerOrbitPos[2]},
                                           Vector3{d.m_ownerOrbitVel[0], d.m_ownerOrbitVel[1], d.m_ownerOrbitVel[2]},
                                           radius > 0 ? radius : 1, lon, lat);
    const Vector3 date = Matrix3MulVector(ToMatrix(d.m_view.m_reductionMatrix), world);
    const Vector3 body = Matrix3MulVector(ToMatrix(d.m_view.m_bodyFrameMatrix), date);
    AnglesFromVector(body.x, body.y, body.z, lon, lat);
}

void NX3NavView::SurfaceToOrbit(double& lon, double& lat)
{
    if (!m_pWatched)
        return;
    const DocumentState& d = *m_pWatched;
    const Vector3 body = VectorFromAngles(lon, lat);
    // This undoes OrbitToSurface step by step, in reverse order: the body frame first, then the
    // reduction. The transposes serve as inverses because the matrices are rotations. Changing the
    // order in one of the two methods without the other would make the mark jump between reading
    // and committing a position.
    const Vector3 date = Matrix3TransposeMulVector(ToMatrix(d.m_view.m_bodyFrameMatrix), body);
    const Vector3 world = Matrix3TransposeMulVector(ToMatrix(d.m_view.m_reductionMatrix), date);
    double a[3][3];
    OrbitFrame(a);
    const double v[3] = {a[0][0] * world.x + a[0][1] * world.y + a[0][2] * world.z,
                         a[1][0] * world.x + a[1][1] * world.y + a[1][2] * world.z,
                         a[2][0] * world.x + a[2][1] * world.y + a[2][2] * world.z};
    double s[3];
    // The result array holds the longitude in its second element and the latitude in its third.
    psf(v, 0, s);
    lon = s[1];
    lat = s[2];
}

// ---- Following the watched document -------------------------------------------------------

void NX3NavView::OnDocumentUpdate()
{
    if (!m_pWatched || !m_pPrivate)
        return;
    int32_t ot = 0, oi = -1;
    m_pWatched->GetPositionOwner(ot, oi);
    const int32_t type = m_pWatched->GetPositionType();
    // The globe's viewing distance and the meaning of its angles were fixed by AttachDocument for
    // one owner and position type, so a change of either cannot be handled by redrawing.
    if (oi != m_ownerIndex || type != m_positionType) {
        // The view cannot follow: the Observer panel closes, and opens again rebuilt for
        // the new owner when it can show it.
        if (CWnd* main = AfxGetMainWnd()) {
            main->PostMessage(WM_COMMAND, 37709);
            if (type == PositionType::Heliocentric || ot == OBJ_BODY)
                main->PostMessage(WM_COMMAND, 37709);
        }
        return;
    }
    double lon = 0, lat = 0, dist = 0;
    m_pWatched->GetPositionValue(lon, lat, dist);
    // The frames of the watched view, up to the on-surface flag.
    std::memcpy(m_pPrivate->m_view.m_frameMatrices, m_pWatched->m_view.m_frameMatrices,
                sizeof m_pWatched->m_view.m_frameMatrices);
    m_pPrivate->m_view.m_onBodySurface = 0;
    if (type == PositionType::TrackBody) {
        // The document's own orbit angles are kept for the labels, so that they show its exact
        // values and not ones carried through two conversions. Grabbing the mark clears the flag,
        // since the values then no longer describe it.
        m_showOrbitValues = 1;
        m_orbitLon = lon;
        m_orbitLat = lat;
        OrbitToSurface(lon, lat, OwnerRadius() / kAuKm);
    }
    m_markLon = lon;
    m_markColat = kHalfPiRounded - lat;
    // The heliocentric view scales with the observer's distance and must follow it. For the other
    // types the distance set by AttachDocument stays valid while the owner is the same.
    if (type == PositionType::Heliocentric)
        m_viewDistance = 6 * dist;
    Render();
    // The negative distance makes Paint read the current one from the watched document.
    Paint(m_markPos.x, m_markPos.y, nullptr, -1);
    // The low-memory reminder: the program has no reminder dialog with its "do not show
    // again" box yet, so the text is shown once per run.
    static bool reminded = false;
    if (!reminded && (m_pPrivate->m_view.m_drawFlags & 2)) {
        reminded = true;
        CString text;
        text.LoadString(IDS_NOT_ENOUGH_MEMORY);
        AfxMessageBox(text, MB_OK);
    }
}

void NX3NavView::SetUpPicker()
{
    SkyViewState& v = m_pPrivate->m_view;
    ViewStateScope scope(&v);
    const Matrix3 d = ToMatrix(v.m_directionMatrix);
    Matrix3 frame;
    double radius = 0, distance = 0;
    if (m_positionType == PositionType::Heliocentric) {
        double obliquity = 0;
        nutation(v.m_jd, v.m_dayFraction, nullptr, &obliquity, nullptr, nullptr);
        double e[9];
        EquatorToEcliptical(obliquity, e);
        frame = Matrix3FromArray(e);
        // Dividing by the factor used for the viewing distance gives back the observer's distance
        // from the Sun. The picker thus works on a sphere through the observer: with
        // m_viewDistance at 6 AU, the radius is 1 AU.
        radius = m_viewDistance * kAuKm / 6;
        distance = m_viewDistance * kAuKm;
    } else {
        frame = ToMatrix(v.m_bodyFrameMatrix);
        radius = OwnerRadius();
        // Here m_viewDistance is a height above the surface, while the projection takes the
        // distance from the centre, so the radius is added: 6.5 radii of height become 7.5.
        distance = m_viewDistance * kAuKm + radius;
    }
    // (D F^T)^T = F D^T.
    const Matrix3 m = Matrix3Mul(frame, Matrix3Transpose(d));
    double array[9];
    Matrix3ToArray(m, array);
    // If the projection cannot be set, m_discRadius keeps its earlier value.
    int16_t screenRadius = 0;
    if (GetPickerProjection().SetGlobeProjectionForRadius(radius, distance, array, 2 * v.m_fieldOfView,
                                                          &screenRadius))
        m_discRadius = screenRadius;
}

double NX3NavView::PrivateZoom(int width, int height)
{
    const double diagonal = std::hypot(double(width), double(height));
    // The zoom is three times the ratio of the window's diagonal to the screen's, so a window one
    // third of the screen in both directions gives 1. An empty window gives 0.
    return width > 0 && height > 0 ? 3 * diagonal / std::hypot(double(kScreenWidth), double(kScreenHeight)) : 0;
}

void NX3NavView::Render()
{
    if (!m_pPrivate || !m_pWatched)
        return;
    int32_t jd = 0;
    double fraction = 0;
    // The time comes from the watched document, but the position is the view's own, so turning the
    // globe never moves the observer.
    m_pWatched->GetTimeValue(jd, fraction);
    m_pPrivate->SetTimeValue(jd, fraction, 1);
    m_pPrivate->SetPositionValue(m_viewLon, m_viewLat, m_viewDistance, 1);
    const int w = m_width > 0 ? m_width : 200, h = m_height > 0 ? m_height : 200;
    // The scene the main view draws with, on the globe's own screen.
    ViewDocRenderFrame(*m_pPrivate, m_surface, m_hitList, w, h, kScreenWidth, kScreenHeight);
    ++m_renders;
    // The picker takes its matrices from the private view, so it is set up after the new time and
    // position are in place and before the mark is projected through it.
    SetUpPicker();
    int16_t x = 0, y = 0;
    m_markHidden = GetPickerProjection().ProjectLonLat(m_markLon, m_markColat, &x, &y) ? 0 : 1;
    // The picker counts from the centre of the window with y upwards, the window from its top left
    // corner with y downwards. In a 200 by 200 window the point (10, 20) becomes (110, 80). The
    // mouse methods apply the reverse when they ask for angles.
    m_markPos = CPoint(x + w / 2, h / 2 - y);
}

int NX3NavView::CountLitPixels()
{
    RasterInfo r;
    if (!m_surface.IsValid() || !m_surface.Lock(0, r) || !r.pixels)
        return 0;
    const int bytes = r.format == PixelFormat::Indexed8 ? 1 : 2;
    int lit = 0;
    for (int y = 0; y < r.height; ++y) {
        // Rows are stepped by the pitch, since a row in memory can be longer than its visible
        // pixels.
        const uint8_t* row = r.pixels + ptrdiff_t(y) * r.pitch;
        for (int x = 0; x < r.width; ++x) {
            bool any = false;
            // A pixel counts once if either of its bytes is not zero, so a 16-bit colour held in
            // only one byte is still found.
            for (int b = 0; b < bytes; ++b)
                any |= row[x * bytes + b] != 0;
            lit += any;
        }
    }
    m_surface.Unlock();
    return lit;
}

// ---- Painting ---------------------------------------------------------------------------

void NX3NavView::OnPaint()
{
    // CPaintDC must be created even though Paint could get a context itself: it validates the
    // update region, without which Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    Paint(m_markPos.x, m_markPos.y, &dc, -1);
}

void NX3NavView::Paint(int x, int y, CDC* dc, double distance)
{
    if (!GetSafeHwnd())
        return;
    CClientDC own(this);
    CDC* target = dc ? dc : &own;
    // The surface goes down first. It wipes the previous mark and labels, which is how a drag can
    // move the mark without rendering the scene again.
    if (m_surface.IsValid())
        m_surface.Blit(m_hWnd);
    DrawMark(target, x, y, m_draggingMark);
    if (distance < 0 && m_pWatched) {
        double lon = 0, lat = 0;
        m_pWatched->GetPositionValue(lon, lat, distance);
    }
    DrawDistanceLabel(target, distance);
    DrawCoordinateLabels(target);
}

void NX3NavView::DrawMark(CDC* dc, int x, int y, int dragging)
{
    // The old region is dropped before the early return, so when no mark is drawn there is nothing
    // left to hit.
    m_hitRegion.DeleteObject();
    if (m_discRadius == 0 || !dc)
        return;
    const double cx = m_width / 2.0, cy = m_height / 2.0;
    CBrush fill(dragging ? RGB(255, 0, 0) : RGB(255, 255, 0));
    if (m_positionType == PositionType::Heliocentric) {
        // Heliocentric: lines from the mark to the centre and the mark's circle.
        const POINT line[4] = {{x - 1, y - 1}, {x + 1, y + 1}, {int(cx) + 1, int(cy) + 1}, {int(cx) - 1, int(cy) - 1}};
        CRgn stick, knob;
        stick.CreatePolygonRgn(line, 4, ALTERNATE);
        const int r = m_knobSize / 2;
        knob.CreateEllipticRgn(x - r, y - r, x + r + 1, y + r + 1);
        m_hitRegion.CreateRectRgn(0, 0, 0, 0);
        // Only the knob can be grabbed here; the line to the centre is drawn but left out of the
        // hit region.
        m_hitRegion.CopyRgn(&knob);
        dc->FillRgn(&stick, &fill);
        dc->FillRgn(&knob, &fill);
        return;
    }
    const double dx = cx - x, dy = cy - y;
    const double d = std::sqrt(dx * dx + dy * dy);
    CRgn stick;
    double ex = x, ey = y;
    if (d > 0) {
        const double ux = dx / d, uy = dy / d;
        // The stick stands upright on the globe, so its drawn length shrinks towards the centre of
        // the disc. With a disc radius of 100 pixels, a mark 50 pixels from the centre gets half
        // the stick's length and one at the edge all of it.
        const double length = m_stickLength * d / m_discRadius;
        ex = x - ux * length;
        ey = y - uy * length;
        const double hw = m_stickWidth / 2.0;
        // The stick is a thin rectangle: its corners lie half the width to either side of the line
        // from the mark to its outer end.
        const POINT quad[4] = {{int(std::lround(x - uy * hw)), int(std::lround(y + ux * hw))},
                               {int(std::lround(x + uy * hw)), int(std::lround(y - ux * hw))},
                               {int(std::lround(ex + uy * hw)), int(std::lround(ey - ux * hw))},
                               {int(std::lround(ex - uy * hw)), int(std::lround(ey + ux * hw))}};
        stick.CreatePolygonRgn(quad, 4, ALTERNATE);
    } else {
        // A mark exactly at the centre has no outward direction and would cause a division by
        // zero. An empty region takes the stick's place, so the combining below still has a valid
        // operand.
        stick.CreateRectRgn(0, 0, 0, 0);
    }
    const int k = m_knobSize;
    const int kx = int(std::lround(ex)), ky = int(std::lround(ey));
    CRgn knob, inner, ring;
    // GDI leaves out the right and bottom edges of the box, so one pixel is added there to keep
    // the circle centred on the knob.
    knob.CreateEllipticRgn(kx - k, ky - k, kx + k + 1, ky + k + 1);
    inner.CreateEllipticRgn(kx - k + 1, ky - k + 1, kx + k, ky + k);
    ring.CreateRectRgn(0, 0, 0, 0);
    // Taking a circle one pixel smaller from the knob leaves its thin outline.
    ring.CombineRgn(&knob, &inner, RGN_DIFF);
    m_hitRegion.CreateRectRgn(0, 0, 0, 0);
    m_hitRegion.CombineRgn(&stick, &knob, RGN_OR);
    // A mark on the far side is covered by the globe. Cutting the disc out of both regions leaves
    // only what stands out beyond the edge, and only that part can be grabbed.
    if (m_markHidden) {
        CRgn disc;
        const int r = m_discRadius;
        disc.CreateEllipticRgn(int(cx) - r, int(cy) - r, int(cx) + r + 1, int(cy) + r + 1);
        m_hitRegion.CombineRgn(&m_hitRegion, &disc, RGN_DIFF);
        ring.CombineRgn(&ring, &disc, RGN_DIFF);
    }
    dc->FillRgn(&m_hitRegion, &fill);
    CBrush green(RGB(0, 150, 0));
    // The outline is filled last, as the hit region includes the whole knob and would paint over
    // it.
    dc->FillRgn(&ring, &green);
}

void NX3NavView::FormatThousands(uint32_t value, CString& out)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", value);
    std::string s;
    const int n = int(std::strlen(digits));
    for (int i = 0; i < n; ++i) {
        // A comma goes in wherever the number of digits still to come is a multiple of three:
        // 1234567 has six left after the first digit and three after the fourth, giving 1,234,567.
        if (i > 0 && (n - i) % 3 == 0)
            s += ',';
        s += digits[i];
    }
    out = s.c_str();
}

void NX3NavView::FormatDistance(double au, int32_t positionType, CString& out)
{
    const double k = au * kAuKm;
    CString number;
    char text[64];
    if (positionType == PositionType::Surface) {
        if (!(k + 0.5 < 4294967)) {
            std::snprintf(text, sizeof text, "???????? %s", (LPCSTR)LoadText(IDS_UNIT_M));
            out = text;
            return;
        }
        FormatThousands(uint32_t(std::lround(k * 1000)), number);
        out = number + " " + LoadText(IDS_UNIT_M);
    } else if (positionType == PositionType::Heliocentric) {
        std::snprintf(text, sizeof text, "%.1f %s", au, (LPCSTR)LoadText(IDS_UNIT_AU));
        out = text;
    } else {
        // The negated comparison also catches a NaN, which fails every comparison, along with
        // distances too large for the 32-bit number formatted below.
        if (!(k + 0.5 < 4294967295.0)) {
            std::snprintf(text, sizeof text, "???????? %s", (LPCSTR)LoadText(IDS_UNIT_KM));
            out = text;
            return;
        }
        FormatThousands(uint32_t(std::llround(k)), number);
        out = number + " " + LoadText(IDS_UNIT_KM);
    }
}

void NX3NavView::DrawDistanceLabel(CDC* dc, double distance)
{
    if (!m_pFont || !dc)
        return;
    CString text;
    FormatDistance(distance, m_positionType, text);
    CFont* old = dc->SelectObject(m_pFont);
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(255, 255, 0));
    const UINT align = dc->SetTextAlign(TA_LEFT | TA_BOTTOM);
    const int h = tm.tmAscent + tm.tmDescent;
    // With bottom alignment, the text ends half a line above the lower edge of the window.
    dc->TextOut(tm.tmAveCharWidth, m_height - h / 2, text);
    // The alignment and font are put back because the context can belong to the caller, and the
    // coordinate labels are drawn on it next.
    dc->SetTextAlign(align);
    dc->SelectObject(old);
}

void NX3NavView::DrawCoordinateLabels(CDC* dc)
{
    if (!m_pFont || !m_pWatched || !dc)
        return;
    char lonText[32], latText[32];
    if (m_positionType == PositionType::Surface || m_positionType == PositionType::TrackSurface) {
        double lon = m_markLon, lat = kHalfPiRounded - m_markColat;
        // The longitude is brought into the range from 0 up to a full turn, so -90 degrees becomes
        // 270. The conventions below count on it not being negative.
        lon -= std::floor(lon / (2 * kPiRounded)) * 2 * kPiRounded;
        lat -= std::floor((lat + kPiRounded) / (2 * kPiRounded)) * 2 * kPiRounded;
        int lonDeg = int(std::lround(lon / kPiRounded * 180)), latDeg = int(std::lround(lat / kPiRounded * 180));
        UINT letter = 804;
        switch (BodyLongitudeConvention(m_ownerIndex)) {
        case kLongitudeEastWest:
            // Longitudes run eastwards up to here. Those beyond 180 degrees are shown from the
            // other side, so 270 becomes 90 with the western letter.
            if (lonDeg > 180) {
                lonDeg = 360 - lonDeg;
                letter = 803;
            }
            break;
        case kLongitudeEast: break;
        case kLongitudeWest:
            // In this convention the longitude is counted westwards all the way round, so 90
            // degrees east reads 270.
            lonDeg = 360 - lonDeg;
            letter = 803;
            break;
        }
        // The loaded strings are temporaries that live until the end of the statement, so their
        // pointers stay valid throughout the call.
        std::snprintf(lonText, sizeof lonText, "%d%s%s", lonDeg, (LPCSTR)LoadText(IDS_DEGREE_MARK), (LPCSTR)LoadText(letter));
        std::snprintf(latText, sizeof latText, "%d%s%s", latDeg < 0 ? -latDeg : latDeg, (LPCSTR)LoadText(IDS_DEGREE_MARK),
                      (LPCSTR)LoadText(latDeg < 0 ? IDS_SOUTH_MARK : IDS_NORTH_MARK));
    } else {
        double lon = m_markLon, lat = kHalfPiRounded - m_markColat;
        if (m_positionType == PositionType::TrackBody) {
            if (m_showOrbitValues) {
                lon = m_orbitLon;
                lat = m_orbitLat;
            } else {
                // During and after a drag the label follows the mark, so its body-fixed angles are
                // converted back to the orbit frame.
                SurfaceToOrbit(lon, lat);
            }
        }
        lon -= std::floor(lon / (2 * kPiRounded)) * 2 * kPiRounded;
        // Minutes are cut off, not rounded: 123.76 degrees are 7425.6 minutes, shown as 123
        // degrees 45. The remainder keeps a value that reaches the full turn of 21600 minutes from
        // reading 360 degrees.
        const int lonMin = int(lon / kPiRounded * 180 * 60) % 21600;
        // The latitude is split without its sign, which is printed separately. Half a degree south
        // has 0 whole degrees and would otherwise lose its minus.
        const int latMin = int(std::fabs(lat) / kPiRounded * 180 * 60);
        std::snprintf(lonText, sizeof lonText, "%03d\xB0 %02d'", lonMin / 60, lonMin % 60);
        std::snprintf(latText, sizeof latText, "%c%02d\xB0 %02d'", lat < 0 ? '-' : '+', latMin / 60, latMin % 60);
    }
    CFont* old = dc->SelectObject(m_pFont);
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(255, 255, 0));
    const UINT align = dc->SetTextAlign(TA_RIGHT | TA_TOP);
    const int h = tm.tmAscent + tm.tmDescent;
    dc->TextOut(m_width - tm.tmAveCharWidth, h / 2, lonText);
    dc->TextOut(m_width - tm.tmAveCharWidth, h / 2 + h, latText);
    dc->SetTextAlign(align);
    dc->SelectObject(old);
}

// ---- Mouse ------------------------------------------------------------------------------

int NX3NavView::HitTest(CPoint p) const
{
    return m_hitRegion.GetSafeHandle() && m_hitRegion.PtInRegion(p) ? 1 : 0;
}

void NX3NavView::ButtonDown(CPoint point)
{
    const int hit = HitTest(point);
    if (hit)
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    // A second press during a drag changes nothing, so the drag keeps its kind and starting point.
    if (m_buttonDown)
        return;
    m_draggingMark = hit;
    m_buttonDown = 1;
    m_lastMouse = point;
    // With the mouse captured, moves and the release still arrive when the cursor leaves this
    // small window.
    if (GetSafeHwnd())
        SetCapture();
    if (hit) {
        m_showOrbitValues = 0;
        // The drag starts from the mark's present place, so a release without any move has a valid
        // point to use.
        m_dragPos = m_markPos;
        Paint(m_markPos.x, m_markPos.y, nullptr, -1);
    }
}

void NX3NavView::OnMouseMove(UINT, CPoint point)
{
    MSG waiting;
    // If a newer mouse message is already queued, this one is skipped, since each step of turning
    // the globe renders a frame. Nothing is lost when a later move is handled: m_lastMouse is
    // unchanged, so that move covers the whole distance.
    if (::PeekMessage(&waiting, m_hWnd, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE))
        return;
    MouseMoved(point);
}

void NX3NavView::MouseMoved(CPoint point)
{
    if (HitTest(point))
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    if (m_buttonDown) {
        if (!m_draggingMark) {
            // A drag of 250 pixels turns the globe by 180 degrees, so 25 pixels give 18. The
            // longitude falls as the cursor moves right, which makes the surface follow the
            // cursor.
            m_viewLon -= (point.x - m_lastMouse.x) * kPiRounded / 250;
            m_viewLat += (point.y - m_lastMouse.y) * kPiRounded / 250;
            m_viewLat = std::max(-kMaxViewLat, std::min(kMaxViewLat, m_viewLat));
            Render();
            Paint(m_markPos.x, m_markPos.y, nullptr, -1);
        } else {
            const double cx = m_width / 2.0, cy = m_height / 2.0;
            double px = point.x, py = point.y;
            if (m_positionType != PositionType::Heliocentric && (px != cx || py != cy) && m_discRadius > 0) {
                // The knob stays under the cursor: the mark's foot is nearer the centre.
                const double f = double(m_discRadius) / (m_discRadius + m_stickLength);
                px = cx + (px - cx) * f;
                py = cy + (py - cy) * f;
            }
            const CPoint p(int(std::lround(px)), int(std::lround(py)));
            const double ddx = p.x - cx, ddy = p.y - cy;
            // Outside the disc there is no surface to stand on, so the mark stays at its last
            // valid point while the cursor wanders.
            if (std::sqrt(ddx * ddx + ddy * ddy) <= m_discRadius) {
                m_dragPos = p;
                m_markHidden = 0;
            }
            double lon = 0, colat = 0;
            if (GetPickerProjection().ScreenToLonLat(int16_t(m_dragPos.x - m_width / 2),
                                                     int16_t(m_height / 2 - m_dragPos.y), &lon, &colat)) {
                m_markLon = lon;
                m_markColat = colat;
            }
            // Only the picture changes here; the watched document is not touched until ButtonUp.
            Paint(m_dragPos.x, m_dragPos.y, nullptr, -1);
        }
    }
    m_lastMouse = point;
}

void NX3NavView::ButtonUp(CPoint point)
{
    if (HitTest(point))
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    if (!m_buttonDown)
        return;
    m_buttonDown = 0;
    if (GetSafeHwnd() && GetCapture() == this)
        ReleaseCapture();
    // Turning the globe ends here, as it alters only the view and has nothing to commit.
    if (!m_draggingMark)
        return;
    m_markPos = m_dragPos;
    m_markHidden = 0;
    m_draggingMark = 0;
    double lon = 0, colat = 0;
    // If the point has no place on the globe, the last angles found during the drag are kept and
    // committed.
    if (GetPickerProjection().ScreenToLonLat(int16_t(m_dragPos.x - m_width / 2), int16_t(m_height / 2 - m_dragPos.y),
                                             &lon, &colat)) {
        m_markLon = lon;
        m_markColat = colat;
    }
    Paint(m_markPos.x, m_markPos.y, nullptr, -1);
    CommitMark();
}

void NX3NavView::CommitMark()
{
    if (!m_pWatched)
        return;
    double lon = 0, lat = 0, dist = 0;
    // The position is read first only to keep its distance; both angles are replaced by the mark's
    // before it is written back.
    m_pWatched->GetPositionValue(lon, lat, dist);
    lon = m_markLon;
    lat = kHalfPiRounded - m_markColat;
    // The document holds orbit angles in track-body position, so the mark's body-fixed ones are
    // converted, the reverse of what OnDocumentUpdate does.
    if (m_positionType == PositionType::TrackBody)
        SurfaceToOrbit(lon, lat);
    m_pWatched->SetPositionValue(lon, lat, dist, 1);
    int32_t ot = 0, oi = -1;
    m_pWatched->GetPositionOwner(ot, oi);
    // The time zone is set only when the owner is body 2, after the new position is stored and
    // before the refresh.
    if (ot == OBJ_BODY && oi == 2)
        m_pWatched->SetTimeZone(1);
    m_pWatched->Refresh(nullptr, 0, nullptr);
}
