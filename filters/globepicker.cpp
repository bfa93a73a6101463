#include "filters/globepicker.h"
#include "document/nx3doc.h"
#include "document/viewdoc.h"
#include "framework/constants.h"
#include "ephemeris/kosmil32.h"
#include "filters/chooseloc.h"
#include "filters/mappanel.h"
#include "framework/skyviewstate.h"
#include "framework/vecmath.h"
#include "globe/globe_picker.h"
#include "panels/panelunits.h"
#include "sky/sky.h"

#include <cmath>

double GlobeScreenDiagonal() { return std::hypot(double(kGlobeScreenWidth), double(kGlobeScreenHeight)); }

int16_t SetupGlobeProjection(CNX3Doc& doc, SkyViewState& view, int w, int h)
{
    return ViewDocSetupProjection(doc, view, w, h, kGlobeScreenWidth, kGlobeScreenHeight);
}

BEGIN_MESSAGE_MAP(CLocationGlobeView, CView)
    ON_WM_SIZE()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_ERASEBKGND()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CLocationGlobeView::~CLocationGlobeView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

CNX3Doc* CLocationGlobeView::Doc() const { return static_cast<CNX3Doc*>(m_pDocument); }

BOOL CLocationGlobeView::Create(CWnd* dialog, const CRect& r, CNX3Doc* doc, LocationPickerHost* host, CMapPanel* panel)
{
    m_pHost = host;
    m_pPanel = panel;
    if (doc) {
        doc->GetPositionValue(m_longitude, m_latitude, m_distance);
        doc->AddView(this);
    }
    const LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS);
    if (!CWnd::Create(cls, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, r, dialog, 0xFFFF))
        return FALSE;
    m_width = r.Width();
    m_height = r.Height();
    m_surface.Create(m_width, m_height);
    return TRUE;
}

void CLocationGlobeView::OnDestroy()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    CView::OnDestroy();
}

void CLocationGlobeView::OnSize(UINT, int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return;
    m_width = cx;
    m_height = cy;
    m_surface.Create(cx, cy);
}

// A click in the view activates no frame.
LRESULT CLocationGlobeView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEACTIVATE)
        return 1;   // MA_ACTIVATE
    return CView::WindowProc(message, wParam, lParam);
}

void CLocationGlobeView::Render()
{
    CNX3Doc* doc = Doc();
    if (!doc || m_width <= 0 || m_height <= 0)
        return;
    CWaitCursor wait;
    ViewStateScope scope(&doc->m_view);
    doc->SetPositionValue(m_longitude, m_latitude, m_distance, 1);
    // As the views draw a document, on the globe's own screen.
    ViewDocRenderFrame(*doc, m_surface, m_hits, m_width, m_height, kGlobeScreenWidth, kGlobeScreenHeight);
    ++m_renders;
}

void CLocationGlobeView::DrawCrossHair(CDC* dc)
{
    CPen pen(PS_SOLID, 1, RGB(255, 255, 0));
    CPen* old = dc->SelectObject(&pen);
    const int x = m_width / 2, y = m_height / 2;
    dc->MoveTo(x - 15, y);
    dc->LineTo(x + 16, y);
    dc->MoveTo(x, y - 15);
    dc->LineTo(x, y + 16);
    dc->SelectObject(old);
}

void CLocationGlobeView::OnDraw(CDC* dc)
{
    if (m_surface.IsValid())
        m_surface.Blit(m_hWnd);
    DrawCrossHair(dc);
}

void CLocationGlobeView::WritePlaceToDialog()
{
    if (!m_pHost)
        return;
    LocationFields& place = m_pHost->PickerLocation();
    place.SetPlace(m_longitude, m_latitude);
    // A place picked (not one found by name, nor the panel's own redraws) has no height.
    if (!m_pHost->PickerBusy())
        place.height = 0;
    m_pHost->ShowPickedLocation();
}

void CLocationGlobeView::OnUpdate(CView*, LPARAM, CObject*)
{
    if (CNX3Doc* doc = Doc())
        doc->GetPositionValue(m_longitude, m_latitude, m_distance);
    WritePlaceToDialog();
    Render();
    if (GetSafeHwnd()) {
        CClientDC dc(this);
        OnDraw(&dc);
        Invalidate(FALSE);
    }
}

bool CLocationGlobeView::PlaceAt(CPoint point, double& lon, double& lat)
{
    CNX3Doc* doc = Doc();
    if (!doc || m_width <= 0 || m_height <= 0)
        return false;
    SkyViewState& v = doc->m_view;
    ViewStateScope scope(&v);
    SetupGlobeProjection(*doc, v, m_width, m_height);
    // The globe as the renderer draws it: the Earth's frame seen along the view direction.
    const Matrix3 frame = Matrix3FromArray(&v.m_bodyFrameMatrix[0][0]);
    const Matrix3 direction = Matrix3FromArray(&v.m_directionMatrix[0][0]);
    double array[9];
    Matrix3ToArray(Matrix3Mul(frame, Matrix3Transpose(direction)), array);
    const double radius = GetPlanetRadius(2);
    int16_t screenRadius = 0;
    PickerProjection& picker = GetPickerProjection();
    if (!picker.SetGlobeProjectionForRadius(radius, radius + m_distance * kAuKm, array, 2 * v.m_fieldOfView,
                                            &screenRadius))
        return false;
    double l = 0, coLatitude = 0;
    if (!picker.ScreenToLonLat(int16_t(point.x - m_width / 2), int16_t(m_height / 2 - point.y), &l, &coLatitude))
        return false;
    lon = l;
    lat = kHalfPiRounded - coLatitude;
    return true;
}

bool CLocationGlobeView::Pick(CPoint point)
{
    double lon = 0, lat = 0;
    if (!PlaceAt(point, lon, lat))
        return false;   // off the Earth: the place stays
    m_longitude = lon;
    m_latitude = lat;
    Render();
    if (GetSafeHwnd()) {
        CClientDC dc(this);
        OnDraw(&dc);
    }
    WritePlaceToDialog();
    if (m_pPanel)
        m_pPanel->RefreshNavigation();
    return true;
}

void CLocationGlobeView::OnLButtonDblClk(UINT, CPoint point) { Pick(point); }
