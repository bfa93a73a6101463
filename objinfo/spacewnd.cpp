/*
 * Draws a turnable 3-D scene of axes, landmarks and one object, and lets the mouse measure
 * distances in it. Points exist in three forms: fixed scene coordinates, view coordinates that
 * Rotate derives from them, and screen pixels that RenderTo records while drawing. The mouse
 * handlers hit-test the pixels, but distances come from the scene coordinates. Render draws into a
 * memory image and copies it to the window, OnPaint only copies it, and DrawMeasurement draws over
 * the copy, so a measurement never enters the image.
 */
#include "objinfo/spacewnd.h"
#include "framework/constants.h"
#include "objinfo/objectinfo.h"
#include "res/resids.h"
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

bool Near(POINT a, double x, double y) { return std::fabs(a.x - x) < 4 && std::fabs(a.y - y) < 4; }

double Distance(const Point3D& a, const Point3D& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

BEGIN_MESSAGE_MAP(CSpacePositionWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CSpacePositionWnd::CSpacePositionWnd()
{
    m_defaultFont.CreateFont(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                             CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, "Arial");
}

CSpacePositionWnd::~CSpacePositionWnd()
{
    // A bitmap or font cannot be deleted while selected into a DC, and the members are destroyed
    // after this body, so the original ones go back first.
    if (m_memDC.GetSafeHdc()) {
        if (m_oldBitmap)
            ::SelectObject(m_memDC.GetSafeHdc(), m_oldBitmap);
        if (m_oldFont)
            ::SelectObject(m_memDC.GetSafeHdc(), m_oldFont);
    }
}

// Keeps the names, positions and view points of a range equally long: surplus positions are
// dropped and missing ones become the origin. The view copy is unrotated until the next Rotate.
void CSpacePositionWnd::SetLandmarks(int r, std::vector<std::string> names, std::vector<Point3D> positions)
{
    if (r < 0 || r >= kRanges)
        return;
    positions.resize(names.size());
    m_landmarkCount[r] = int(names.size());
    m_landmarkNames[r] = std::move(names);
    m_landmarks[r] = positions;
    m_landmarksView[r] = std::move(positions);
    size_t largest = 0;
    for (const auto& l : m_landmarks)
        largest = std::max(largest, l.size());
    // Fresh points have z = 0, which the hit tests read as not drawn yet; RenderTo sets z to 1.
    m_landmarksScreen.assign(largest, Point3D());
}

void CSpacePositionWnd::SetScale(float size, BOOL redraw)
{
    const double h = size / 2.0;
    m_axisEnds[0].Set(-h, 0, 0);
    m_axisEnds[1].Set(h, 0, 0);
    m_axisEnds[2].Set(0, -h, 0);
    m_axisEnds[3].Set(0, h, 0);
    m_axisEnds[4].Set(0, 0, -h);
    m_axisEnds[5].Set(0, 0, h);
    m_viewWidth = m_viewHeight = 1.3 * size;
    // A point h from the origin in the object's direction: with h = 5, right ascension pi/2 and
    // declination 0 give (0, 5, 0). The angles must be set before this call.
    m_direction.Set(h * std::cos(m_objectDec) * std::cos(m_objectRa), h * std::cos(m_objectDec) * std::sin(m_objectRa),
                    h * std::sin(m_objectDec));
    Rotate(0, 0);
    if (redraw)
        Render();
}

// Turns the fixed scene points by the accumulated angles, not the previous view points, so
// rounding errors do not build up. Azimuth acts first, about the polar axis, then elevation about
// the screen's horizontal, which keeps the poles on the vertical midline. Only the current range
// is turned, so after a change of m_range this must run again before Render.
void CSpacePositionWnd::Rotate(double dAzimuth, double dElevation)
{
    m_azimuth += dAzimuth;
    m_elevation += dElevation;
    const Matrix4x4 R = Matrix4x4Multiply(Matrix4x4RotationZ(m_azimuth), Matrix4x4RotationX(m_elevation));
    for (int i = 0; i < 6; ++i)
        m_axisEndsView[i] = TransformPoint(R, m_axisEnds[i]);
    std::vector<Point3D>& view = m_landmarksView[m_range];
    const std::vector<Point3D>& source = m_landmarks[m_range];
    for (size_t i = 0; i < source.size() && i < view.size(); ++i)
        view[i] = TransformPoint(R, source[i]);
    m_originView = TransformPoint(R, m_origin);
    m_directionView = TransformPoint(R, m_direction);
    m_objectPosView = TransformPoint(R, m_objectPos);
}

void CSpacePositionWnd::ShowAxes(BOOL show, BOOL redraw)
{
    if (!show == !m_showAxes)
        return;
    m_showAxes = show;
    if (redraw)
        Render();
}

void CSpacePositionWnd::ShowLabels(BOOL show, BOOL redraw)
{
    if (!show == !m_showLabels)
        return;
    m_showLabels = show;
    if (redraw)
        Render();
}

void CSpacePositionWnd::SetLabelDensity(int density, BOOL redraw)
{
    density = density < 5 ? 5 : density > 30 ? 30 : density;
    if (density == m_labelDensity)
        return;
    m_labelDensity = density;
    if (redraw)
        Render();
}

bool CSpacePositionWnd::LabelsLandmark(int i) const
{
    const int n = std::min(m_landmarkCount[m_range], 25);
    // With 25 landmarks, density 10 labels 5 * 20 / 25 + 5 = 9 and density 30 all 25. With fewer
    // than 5 landmarks the limit does not drop below n, so all are labelled. Multiplying before
    // dividing matters in integers.
    return i < (m_labelDensity - 5) * (n - 5) / 25 + 5;
}

void CSpacePositionWnd::Project(const Point3D& q, int width, int height, double& sx, double& sy, bool& front) const
{
    const Point3D p = TransformPoint(PerspectiveMatrix(m_eyeDistance), q);
    front = p.z != 1.0;
    sx = (width / m_viewWidth) * p.x + width / 2;
    sy = -(height / m_viewHeight) * p.y + height / 2;
}

// Paints in code order without depth sorting, axes first and the object last, and records where
// the marks land. Those pixels refer to this width and height, and the hit tests depend on them.
void CSpacePositionWnd::RenderTo(CDC* dc, int width, int height)
{
    CRect client(0, 0, width, height);
    dc->FillSolidRect(&client, RGB(0, 0, 0));
    CFont* oldFont = dc->SelectObject(m_pFont ? m_pFont : &m_defaultFont);
    dc->SetBkMode(TRANSPARENT);
    double sx, sy;
    bool front;
    if (m_showAxes) {
        CPen pen(PS_SOLID, 1, RGB(150, 150, 255));
        CPen* old = dc->SelectObject(&pen);
        dc->SetTextColor(RGB(150, 150, 255));
        CString h, scp, ncp;
        h.LoadString(IDS_UNIT_H);
        scp.LoadString(IDS_SOUTH_CELESTIAL_POLE);
        ncp.LoadString(IDS_NORTH_CELESTIAL_POLE);
        // Same order as m_axisEnds: -x, +x, -y, +y, -z, +z.
        const CString labels[6] = {"12" + h, "0" + h, "18" + h, "6" + h, scp, ncp};
        for (int a = 0; a < 3; ++a) {
            double x0, y0, x1, y1;
            bool f0, f1;
            Project(m_axisEndsView[2 * a], width, height, x0, y0, f0);
            Project(m_axisEndsView[2 * a + 1], width, height, x1, y1, f1);
            if (!f0 || !f1)
                continue;
            dc->MoveTo(int(x0), int(y0));
            dc->LineTo(int(x1), int(y1));
            dc->TextOut(int(x0), int(y0), labels[2 * a]);
            dc->TextOut(int(x1), int(y1), labels[2 * a + 1]);
        }
        dc->SelectObject(old);
    }
    {
        CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
        CBrush brush(RGB(255, 255, 255));
        CPen* oldPen = dc->SelectObject(&pen);
        CBrush* oldBrush = dc->SelectObject(&brush);
        dc->SetTextColor(RGB(255, 255, 255));
        const std::vector<Point3D>& view = m_landmarksView[m_range];
        for (int i = 0; i < m_landmarkCount[m_range] && i < int(view.size()); ++i) {
            Project(view[size_t(i)], width, height, sx, sy, front);
            if (!front)
                continue;
            if (size_t(i) < m_landmarksScreen.size())
                m_landmarksScreen[size_t(i)].Set(sx, sy, 1.0);
            dc->Ellipse(int(sx) - 1, int(sy) - 1, int(sx) + 1, int(sy) + 1);
            const std::string& name = m_landmarkNames[m_range][size_t(i)];
            // A landmark that is the object itself leaves its name to the object's drawing below,
            // so that it is not written twice.
            if (m_showLabels && LabelsLandmark(i) && !(m_objectPlaced && name == m_objectName))
                dc->TextOut(int(sx), int(sy) - m_lineHeight, name.c_str());
        }
        if (m_objectRa != 0 || m_objectDec != 0) {
            double x0, y0, x1, y1;
            bool f;
            Project(m_originView, width, height, x0, y0, f);
            Project(m_directionView, width, height, x1, y1, f);
            const int ix0 = int(x0), iy0 = int(y0), ix1 = int(x1), iy1 = int(y1);
            int ex = ix1, ey = iy1;
            // Extends the line from the origin through the direction point to a window side: from
            // (100, 100) through (150, 120) in a width of 200 it ends at x = 200, y = 20 * 100 /
            // 50 + 100 = 140. A vertical line goes to the top or bottom instead, which avoids a
            // division by zero.
            if (ix1 != ix0) {
                ex = ix1 > ix0 ? width : 0;
                ey = int((int64_t(iy1 - iy0) * (ex - ix0)) / (ix1 - ix0) + iy0);
            } else if (iy1 != iy0) {
                ey = iy1 > iy0 ? height : 0;
                ex = int((int64_t(ix1 - ix0) * (ey - iy0)) / (iy1 - iy0) + ix0);
            }
            dc->MoveTo(ix0, iy0);
            dc->LineTo(ex, ey);
        }
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
    }
    if (m_objectPlaced) {
        CPen pen(PS_SOLID, 1, RGB(255, 150, 150));
        CBrush brush(RGB(255, 150, 150));
        CPen* oldPen = dc->SelectObject(&pen);
        CBrush* oldBrush = dc->SelectObject(&brush);
        dc->SetTextColor(RGB(255, 50, 50));
        Project(m_objectPosView, width, height, sx, sy, front);
        // Stops short of the eye: at distance 10 an object from z = 8 on is left out, where w =
        // 0.2 would already magnify fivefold.
        if (front && m_objectPosView.z < 0.8 * m_eyeDistance) {
            m_objectScreen.Set(sx, sy, 1.0);
            dc->Ellipse(int(sx) - 2, int(sy) - 2, int(sx) + 2, int(sy) + 2);
            if (m_showLabels)
                dc->TextOut(int(sx), int(sy) - m_lineHeight, m_objectName);
        }
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
    }
    dc->SelectObject(oldFont);
}

void CSpacePositionWnd::Render()
{
    if (!m_memDC.GetSafeHdc() || !GetSafeHwnd())
        return;
    RenderTo(&m_memDC, m_width, m_height);
    CClientDC dc(this);
    dc.BitBlt(0, 0, m_width, m_height, &m_memDC, 0, 0, SRCCOPY);
}

int CSpacePositionWnd::OnCreate(LPCREATESTRUCT cs)
{
    // The position comes before SetScale, which uses its angles, and the landmarks before Rotate,
    // which turns them.
    SetObjectName();
    SetObjectPosition();
    LoadLandmarks();
    SetScale(10.0f, FALSE);
    // Adds 225 and -75 degrees: from zero angles the north end (0, 0, 5) comes to y = 4.83, z =
    // 1.29, upright and tipped toward the eye.
    Rotate(3.9269908169875, -1.3089969389958334);
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    if (!m_pFont) {
        // Font 0 of the information window that owns the page.
        for (CWnd* w = GetParent(); w; w = w->GetParent())
            if (auto* dialog = dynamic_cast<CObjectInfoDialog*>(w)) {
                m_pFont = dialog->m_fonts[0];
                break;
            }
    }
    // Set only here; the message map has no size handler, so the image keeps the size of creation.
    m_width = cs->cx;
    m_height = cs->cy;
    CClientDC dc(this);
    m_memDC.CreateCompatibleDC(&dc);
    // Made from the window's DC because a new memory DC holds a monochrome bitmap, and one
    // compatible with it would be monochrome too.
    m_bitmap.CreateCompatibleBitmap(&dc, m_width, m_height);
    m_oldBitmap = HBITMAP(::SelectObject(m_memDC.GetSafeHdc(), m_bitmap.GetSafeHandle()));
    CFont* font = m_pFont ? m_pFont : &m_defaultFont;
    m_oldFont = HFONT(::SelectObject(m_memDC.GetSafeHdc(), font->GetSafeHandle()));
    TEXTMETRIC tm{};
    m_memDC.GetTextMetrics(&tm);
    m_lineHeight = tm.tmHeight + 2;
    Render();
    return 0;
}

void CSpacePositionWnd::OnPaint()
{
    CPaintDC dc(this);
    if (m_memDC.GetSafeHdc())
        dc.BitBlt(0, 0, m_width, m_height, &m_memDC, 0, 0, SRCCOPY);
}

void CSpacePositionWnd::OnLButtonDown(UINT flags, CPoint point)
{
    if (flags & MK_CONTROL) {
        m_rotating = TRUE;
        m_lastMouse = point;
        SetCapture();
        return;
    }
    auto start = [&](double x, double y, int from) {
        m_measuring = TRUE;
        m_measureStart = m_measureEnd = POINT{int(x), int(y)};
        m_measureFrom = from;
        SetCapture();
        DrawMeasurement();
    };
    // The object is tried before the landmarks, so it wins where they overlap; -1 records it as
    // the start.
    if (m_objectPlaced && m_objectScreen.z > 0 && Near(point, m_objectScreen.x, m_objectScreen.y)) {
        start(m_objectScreen.x, m_objectScreen.y, -1);
        return;
    }
    for (int i = 0; i < m_landmarkCount[m_range] && size_t(i) < m_landmarksScreen.size(); ++i) {
        const Point3D& s = m_landmarksScreen[size_t(i)];
        if (s.z > 0 && Near(point, s.x, s.y)) {
            start(s.x, s.y, i);
            return;
        }
    }
}

void CSpacePositionWnd::OnMouseMove(UINT flags, CPoint point)
{
    // Skips this move when another mouse message is waiting. No turning is lost, because the step
    // is measured from m_lastMouse, which advances only when a step is applied.
    MSG waiting;
    if (::PeekMessage(&waiting, GetSafeHwnd(), WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE))
        return;
    if (m_rotating && (flags & MK_CONTROL) && (flags & MK_LBUTTON)) {
        Rotate((point.x - m_lastMouse.x) * kPiElevenDigits / 200, (point.y - m_lastMouse.y) * kPiElevenDigits / 200);
        m_lastMouse = point;
        Render();
    } else if (m_measuring && (flags & MK_LBUTTON)) {
        m_measureEnd = point;
        DrawMeasurement();
    }
}

void CSpacePositionWnd::OnLButtonUp(UINT, CPoint)
{
    if (m_rotating || m_measuring)
        ReleaseCapture();
    m_rotating = m_measuring = FALSE;
    // The repaint copies the memory image over the measurement, without erasing first, which would
    // flicker.
    Invalidate(FALSE);
}

// Near another mark the end snaps to it and d becomes their distance in scene units, whatever the
// rotation. Otherwise d stays 0 and only the line and the start are drawn.
void CSpacePositionWnd::DrawMeasurement()
{
    if (!GetSafeHwnd())
        return;
    float d = 0;
    std::string target;
    const std::vector<Point3D>& marks = m_landmarks[m_range];
    const std::vector<std::string>& names = m_landmarkNames[m_range];
    const bool fromLandmark = m_measureFrom >= 0 && size_t(m_measureFrom) < marks.size();
    if (m_objectPlaced && m_objectScreen.z > 0 && Near(m_measureEnd, m_objectScreen.x, m_objectScreen.y) &&
        fromLandmark) {
        m_measureEnd = POINT{int(m_objectScreen.x), int(m_objectScreen.y)};
        d = float(Distance(m_objectPos, marks[size_t(m_measureFrom)]));
        target = m_objectName;
    } else {
        for (int i = 0; i < m_landmarkCount[m_range] && size_t(i) < m_landmarksScreen.size(); ++i) {
            const Point3D& s = m_landmarksScreen[size_t(i)];
            if (s.z > 0 && Near(m_measureEnd, s.x, s.y) && i != m_measureFrom) {
                m_measureEnd = POINT{int(s.x), int(s.y)};
                d = float(Distance(marks[size_t(i)], fromLandmark ? marks[size_t(m_measureFrom)] : m_objectPos));
                target = names[size_t(i)];
                break;
            }
        }
    }
    CClientDC dc(this);
    dc.BitBlt(0, 0, m_width, m_height, &m_memDC, 0, 0, SRCCOPY);
    // A new DC fills the gaps of a dotted pen with its white background colour, which makes this
    // black pen visible on black; the line must be drawn before SetBkColor turns the background
    // black.
    CPen dot(PS_DOT, 1, RGB(0, 0, 0));
    CPen* oldPen = dc.SelectObject(&dot);
    dc.MoveTo(m_measureStart.x, m_measureStart.y);
    dc.LineTo(m_measureEnd.x, m_measureEnd.y);
    CPen green(PS_SOLID, 1, RGB(150, 255, 150));
    CBrush greenBrush(RGB(150, 255, 150));
    dc.SelectObject(&green);
    CBrush* oldBrush = dc.SelectObject(&greenBrush);
    CFont* oldFont = dc.SelectObject(m_pFont ? m_pFont : &m_defaultFont);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(0, 0, 0));
    dc.SetTextColor(RGB(150, 255, 150));
    dc.Ellipse(m_measureStart.x - 2, m_measureStart.y - 2, m_measureStart.x + 2, m_measureStart.y + 2);
    const std::string startName = fromLandmark ? names[size_t(m_measureFrom)] : std::string(m_objectName);
    dc.TextOut(m_measureStart.x, m_measureStart.y - m_lineHeight, startName.c_str());
    if (d != 0) {
        dc.Ellipse(m_measureEnd.x - 2, m_measureEnd.y - 2, m_measureEnd.x + 2, m_measureEnd.y + 2);
        dc.TextOut(m_measureEnd.x, m_measureEnd.y - m_lineHeight, target.c_str());
        char text[64];
        if (d >= 1000) {
            m_text.LoadString(IDS_UNIT_KPC);
            std::snprintf(text, sizeof text, "%.2f %s", d / 1000, (LPCSTR)m_text);
        } else {
            m_text.LoadString(IDS_UNIT_PC);
            std::snprintf(text, sizeof text, "%.2f %s", d, (LPCSTR)m_text);
        }
        dc.TextOut(m_measureEnd.x + GetSystemMetrics(SM_CXCURSOR) / 2, m_measureEnd.y, text);
    }
    dc.SelectObject(oldFont);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

BOOL CreateSpaceWindow(CSpacePositionWnd* wnd, CWnd* parent, const RECT& rect)
{
    LPCSTR cls = AfxRegisterWndClass(0, nullptr, HBRUSH(GetStockObject(BLACK_BRUSH)), nullptr);
    // WM_CREATE arrives inside Create, so whatever the subclass's SetObjectName, SetObjectPosition
    // and LoadLandmarks need must be ready before this call.
    return wnd->Create(cls, "", WS_CHILD | WS_VISIBLE, rect, parent, 0);
}
