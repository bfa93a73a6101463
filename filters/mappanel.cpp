/*
 * Builds a large globe of the Earth and a small navigation globe inside a dialog and keeps both in
 * step with the place the dialog holds. Create copies the active document into two private ones,
 * makes the views and then the controls, so it has to run before the other calls do anything
 * useful. Control notifications enter through OnCommand, change the options or the globe document,
 * and end in a refresh. The large globe is refreshed first, because the navigation view takes its
 * place from the globe document. The dialog is reached through the host, whose location and busy
 * flag the handlers share.
 */
#include "filters/mappanel.h"
#include "document/nx3doc.h"
#include "document/recompute.h"
#include "filters/filterservices.h"
#include "framework/constants.h"
#include "ephemeris/kosmil32.h"
#include "filters/chooseloc.h"
#include "filters/findlocation.h"
#include "filters/globepicker.h"
#include "filters/picturewnd.h"
#include "framework/codes.h"
#include "framework/skyviewstate.h"
#include "panels/navview.h"
#include "sky/sky.h"
#include "panels/panelunits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kEarth = 2;
constexpr UINT kCitiesText = 3142, kObservatoriesText = 3143, kGridText = 3144, kFindWidthText = 3256;
constexpr UINT kButtonSetFocus = 6;   // a button's notification that it took the focus

CString LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// Sets one of the panel's flags for the life of a handler.
struct BusyScope {
    // The flag is set to 1 and cleared to 0, not counted, so one scope at a time may hold it.
    int& flag;
    explicit BusyScope(int& f) : flag(f) { flag = 1; }
    ~BusyScope() { flag = 0; }
};

}  // namespace

CMapPanel::CMapPanel(LocationPickerHost* host, Kind kind, const int options[3]) : m_pHost(host), m_kind(kind)
{
    // Options are reduced to 0 or 1 because ApplyGrid copies the value itself into the display
    // settings.
    for (int i = 0; i < 3; ++i)
        m_options[i] = options[i] ? 1 : 0;
}

CMapPanel::~CMapPanel()
{
    // The views go with their windows (the navigation view with its document); one still
    // standing lets go of the globe document first.
    if (CLocationGlobeView* view = GetGlobeView())
        view->DestroyWindow();
    // The navigation view is attached to the globe document. It is destroyed here, in the
    // destructor's body, because m_pGlobeDoc is released as a member only after the body has run.
    if (NX3NavView* nav = GetNavView())
        nav->DestroyWindow();
    m_zoomPicture.Free();
}

// The stored window handle is tested instead of the pointer: the view object goes with its window,
// so m_pView may point to a deleted object once the window is gone.
CLocationGlobeView* CMapPanel::GetGlobeView() const { return ::IsWindow(m_hView) ? m_pView : nullptr; }

NX3NavView* CMapPanel::GetNavView() const { return ::IsWindow(m_hNav) ? m_pNav : nullptr; }

CNX3Doc* CMapPanel::GetNavDocument() const
{
    NX3NavView* nav = GetNavView();
    return nav ? nav->GetPrivateDocument() : nullptr;
}

void CMapPanel::SetUpDocument(CNX3Doc& doc, CNX3Doc& active, const CRect& r, bool globe)
{
    // The copy comes first because the settings below replace parts of it: the observer is tied to
    // the Earth's surface, looks at the Earth and has a locked direction and roll.
    doc.CopyViewingState(active);
    doc.SetPositionType(PositionType::TrackSurface, 1);
    doc.SetPositionOwner(OBJ_BODY, kEarth, 1);
    doc.SetCenterOn(OBJ_BODY, kEarth);
    doc.SetDirectionType(DirectionType::Locked);
    // The globe and the navigation view are each reckoned on a screen of their own (see
    // kGlobeScreenWidth and NX3NavView::kScreenWidth), so that they show the same picture
    // on every screen.
    const double diagonal = std::hypot(double(r.Width()), double(r.Height()));
    // A globe rectangle of 300 by 400 has a diagonal of 500, which gives a zoom of 1000 /
    // GlobeScreenDiagonal(). An empty rectangle gives 0, and the zoom copied from the active
    // document then stays.
    const double zoom = globe ? (diagonal > 0 ? 2 * diagonal / GlobeScreenDiagonal() : 0)
                              : NX3NavView::PrivateZoom(r.Width(), r.Height());
    if (zoom > 0)
        doc.SetZoomValue(zoom);
    int32_t jd = 0;
    double fraction = 0;
    active.GetTimeValue(jd, fraction);
    doc.SetTimeValue(jd, fraction, 1);
    doc.SetRollRefPlane(BasePlane::ObjectEquator);
    doc.SetRollAngle(0);
    doc.SetRollLock(1);
    const LocationFields& place = m_pHost->PickerLocation();
    // The two observers differ in distance: the globe starts zoomed out at kGlobeFarDistance, the
    // navigation view at one Earth radius converted to au.
    doc.SetPositionValue(place.longitude, place.latitude,
                         globe ? kGlobeFarDistance : GetPlanetRadius(kEarth) / kAuKm, 1);

    // The copied display settings are stripped to a bare Earth: other kinds of object go off,
    // every body's mode is cleared, and then the Earth's alone is set again. The loop must
    // therefore run before the Earth's own lines.
    DisplaySettings& d = doc.GetDisplaySettings();
    d.m_milkyWayOn = d.m_constellationsOn = d.m_deepSkyOn = d.m_activeSourcesOn = d.m_starsOn = 0;
    d.m_guidesOn = d.m_cometsOn = d.m_asteroidsOn = d.m_spacecraftOn = d.m_moonsOn = 0;
    d.m_planetsOn = 1;
    for (int b = 0; b < kBodyCount; ++b)
        d.m_bodyDisplayMode[b] = 0;
    d.m_bodyDisplayMode[kEarth] = 3;
    d.m_bodyMagnification[kEarth] = 1;
    d.m_bodyOrbit[kEarth] = d.m_bodyLabel[kEarth] = d.m_bodyTrail[kEarth] = 0;
    d.m_planetGuidesOn = 1;
    d.m_planetPoles = 0;
    // Surface features are on for the large globe only, so cities and observatories concern that
    // view alone.
    d.m_planetFeatures = globe ? 1 : 0;
    d.m_atmosphereOn = 0;
    d.m_ringsOn = 0;
}

// The grid option drives the equator, zero meridian and grid of both globes, while the numbering
// is switched on the large globe only. Either document may be absent.
void CMapPanel::ApplyGrid()
{
    const int16_t grid = int16_t(m_options[0]);
    if (m_pGlobeDoc) {
        DisplaySettings& d = m_pGlobeDoc->GetDisplaySettings();
        d.m_planetEquator = d.m_planetZeroMeridian = d.m_planetGrid = d.m_planetNumbering = grid;
    }
    if (CNX3Doc* nav = GetNavDocument()) {
        DisplaySettings& d = nav->GetDisplaySettings();
        d.m_planetEquator = d.m_planetZeroMeridian = d.m_planetGrid = grid;
    }
}

void CMapPanel::ApplyFeatures()
{
    for (CNX3Doc* doc : {m_pGlobeDoc.get(), GetNavDocument()}) {
        if (!doc)
            continue;
        uint8_t& features = doc->GetDisplaySettings().m_bodyFeatures[kEarth];
        // Bit 0 is cities and bit 1 observatories; the other bits are kept. With features 5,
        // cities off and observatories on, 5 & ~3 gives 4, and 4 | 2 stores 6.
        features = uint8_t((features & ~3u) | (m_options[1] ? 1u : 0u) | (m_options[2] ? 2u : 0u));
    }
}

// The result tells only whether the large globe's view stands. A navigation view or zoom toggle
// that cannot be created is dropped, and the rest of the panel is still built.
bool CMapPanel::Create(CWnd* dialog, CNX3Doc* active, const CRect& globe, const CRect& nav, CPoint zoomAt,
                       UINT findText, CFont* boxFont, CFont* navFont)
{
    m_pDialog = dialog;
    m_globeRect = globe;
    m_navRect = nav;
    if (!dialog || !active)
        return false;
    // Making a document points the scene's view state at it: put it back.
    SkyViewState* const saved = g_pSkyViewState;
    m_pGlobeDoc.reset(new CNX3Doc);
    auto* navDoc = new CNX3Doc;
    g_pSkyViewState = saved;
    SetUpDocument(*m_pGlobeDoc, *active, globe, true);
    SetUpDocument(*navDoc, *active, nav, false);

    m_pNav = new NX3NavView;
    if (!m_pNav->Create(0xFFFF, dialog, nav.left, nav.top, nav.Width(), nav.Height(), navDoc)) {
        delete m_pNav;   // takes its document with it
        m_pNav = nullptr;
    } else {
        m_pNav->SetFont(navFont);
        m_hNav = m_pNav->GetSafeHwnd();
    }
    // The options are applied after the navigation view is made, because GetNavDocument finds its
    // document through the view's window handle.
    ApplyGrid();
    ApplyFeatures();

    if (m_kind == PreferencesGlobe)
        m_pView = new CPrefSkyView;
    else
        m_pView = new CChooseLocSky;
    if (!m_pView->Create(dialog, globe, m_pGlobeDoc.get(), m_pHost, this)) {
        delete m_pView;
        m_pView = nullptr;
    } else {
        m_hView = m_pView->GetSafeHwnd();
    }
    if (NX3NavView* n = GetNavView())
        n->AttachDocument(m_pGlobeDoc.get());

    // The zoom toggle.
    m_zoomPicture.SetName("Media:Dialogs:Zoom.bmp");   // resolved when it loads
    const bool picture = m_zoomPicture.Load() && m_zoomPicture.GetPacked();
    m_pZoom = new CPictureWnd;
    // The toggle is created hidden and shown once it has its picture or, when the bitmap did not
    // load, its text.
    if (m_pZoom->CreateStyled(kZoomToggle, dialog, zoomAt.x, zoomAt.y, 80, 25, WS_CHILD)) {
        if (picture) {
            BmpInfoHeader header{};
            GetBmpHeader(m_zoomPicture.GetPacked(), header);
            // A bitmap header may carry a negative height for rows stored top down, hence the
            // absolute value.
            m_pZoom->SetPicture(&m_zoomPicture, 0, 0, header.width, std::abs(header.height));
            m_pZoom->SetKeyColors(255, 1, 0xFFFF);
        } else {
            m_pZoom->SetText("Zoom", 4, CPictureWnd::kButtonText, boxFont, 80, 25);
        }
        m_pZoom->SetToggleMode(true);
        m_pZoom->ShowWindow(SW_SHOW);
    } else {
        delete m_pZoom;
        m_pZoom = nullptr;
    }

    // The boxes and the find button below the toggle.
    const struct {
        int id;
        UINT text;
        // Index into m_options, which is ordered grid, cities, observatories, unlike the boxes on
        // screen. The mapping here must agree with the one in OnBox.
        int option;
    } boxes[3] = {{kShowCitiesBox, kCitiesText, 1}, {kShowObservatoriesBox, kObservatoriesText, 2}, {kShowGridBox, kGridText, 0}};
    int y = zoomAt.y + 35;
    for (int i = 0; i < 3; ++i) {
        m_boxes[i] = std::make_unique<CButton>();
        m_boxes[i]->Create(LoadText(boxes[i].text), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                           CRect(zoomAt.x, y, zoomAt.x + 155, y + 20), dialog, UINT(boxes[i].id));
        m_boxes[i]->SetCheck(m_options[boxes[i].option] ? BST_CHECKED : BST_UNCHECKED);
        if (boxFont)
            m_boxes[i]->SetFont(boxFont, FALSE);
        if (boxes[i].id != kShowGridBox)
            m_boxes[i]->EnableWindow(FALSE);   // the panel opens zoomed out
        y += 25;
    }
    // With zoomAt.y at 100 the boxes start at 135, 160 and 185; the loop leaves y at 210 and the
    // button starts at 215.
    y += 5;
    // The extra width of the find button is a number kept as a string resource. Text that is no
    // number counts as 0, and the limits keep the button between 80 and 280 wide.
    const int extra = std::max(0, std::min(200, std::atoi(LoadText(kFindWidthText))));
    m_find = std::make_unique<CButton>();
    m_find->Create(LoadText(findText), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                   CRect(zoomAt.x, y, zoomAt.x + 80 + extra, y + 25), dialog, UINT(kFindPlaceButton));
    if (boxFont)
        m_find->SetFont(boxFont, FALSE);
    return GetGlobeView() != nullptr;
}

void CMapPanel::Offset(int dx)
{
    m_globeRect.OffsetRect(dx, 0);
    m_navRect.OffsetRect(dx, 0);
}

void CMapPanel::RefreshGlobe()
{
    if (m_pGlobeDoc)
        m_pGlobeDoc->Refresh(nullptr, 0, nullptr);
}

void CMapPanel::RefreshNavigation()
{
    NX3NavView* view = GetNavView();
    CNX3Doc* nav = GetNavDocument();
    if (!view || !nav || !m_pGlobeDoc)
        return;
    // The small globe turns to the place the big one shows.
    view->AttachDocument(m_pGlobeDoc.get());
    // The order matters: the state is reckoned from the newly attached globe document before the
    // view takes it up and is redrawn.
    nav->RecomputeState();
    view->OnDocumentUpdate();
    view->Invalidate(FALSE);
}

void CMapPanel::MoveGlobeToCurrent()
{
    if (!m_pGlobeDoc)
        return;
    double lon = 0, lat = 0, dist = 0;
    // Only the distance is wanted from this call, so that the zoom level survives the move; the
    // longitude and latitude read here are replaced by the host's.
    m_pGlobeDoc->GetPositionValue(lon, lat, dist);
    const LocationFields& place = m_pHost->PickerLocation();
    m_pGlobeDoc->SetPositionValue(place.longitude, place.latitude, dist, 1);
    RefreshGlobe();
    RefreshNavigation();
}

void CMapPanel::OnZoom()
{
    if (!m_pGlobeDoc || !m_pZoom)
        return;
    BusyScope busy(m_pHost->PickerBusy());
    m_zoomedIn = m_pZoom->GetCheck();
    double lon = 0, lat = 0, dist = 0;
    m_pGlobeDoc->GetPositionValue(lon, lat, dist);
    m_pGlobeDoc->SetPositionValue(lon, lat, m_zoomedIn ? kGlobeNearDistance : kGlobeFarDistance, 1);
    const double zoom = m_pGlobeDoc->GetZoomValue();
    // Zooming in halves the distance and multiplies the zoom by 1.3, and zooming out undoes both:
    // a zoom of 10 becomes 13 and then 10 again. The factor applies to the current value, so the
    // two directions have to alternate, as the toggle makes them.
    m_pGlobeDoc->SetZoomValue(m_zoomedIn ? zoom * 1.3 : zoom / 1.3);
    // Boxes 0 and 1 are cities and observatories, which can be changed only while zoomed in. The
    // grid box stays enabled.
    for (int i = 0; i < 2; ++i)
        if (m_boxes[i] && m_boxes[i]->GetSafeHwnd())
            m_boxes[i]->EnableWindow(m_zoomedIn ? TRUE : FALSE);
    RefreshGlobe();
}

void CMapPanel::OnBox(UINT id)
{
    BusyScope busy(m_pHost->PickerBusy());
    // Typed text is taken over before the globe is refreshed, because that refresh writes the
    // globe's place into the dialog's fields and would replace it.
    m_pHost->ApplyTypedLocation();
    // The option and the box of one control have different indexes: cities is option 1 but box 0,
    // observatories option 2 but box 1, the grid option 0 but box 2.
    const int option = id == kShowGridBox ? 0 : id == kShowCitiesBox ? 1 : 2;
    const int index = id == kShowCitiesBox ? 0 : id == kShowObservatoriesBox ? 1 : 2;
    m_options[option] = m_boxes[index] && m_boxes[index]->GetCheck() == BST_CHECKED ? 1 : 0;
    if (option == 0) {
        ApplyGrid();
        RefreshGlobe();
        RefreshNavigation();
    } else {
        // The navigation globe is not redrawn here, since SetUpDocument turned its surface
        // features off.
        ApplyFeatures();
        RefreshGlobe();
    }
}

void CMapPanel::OnFind()
{
    double lon = 0, lat = 0, height = 0;
    if (!g_FilterServices.findPlace || g_FilterServices.findPlace(m_pDialog, lon, lat, height) != IDOK || !m_pGlobeDoc)
        return;
    // The height goes straight to the host's location, because the globe document receives only
    // longitude, latitude and the viewing distance.
    m_pHost->PickerLocation().height = height;
    BusyScope busy(m_pHost->PickerBusy());
    double l = 0, b = 0, dist = 0;
    m_pGlobeDoc->GetPositionValue(l, b, dist);
    m_pGlobeDoc->SetPositionValue(lon, lat, dist, 1);
    RefreshGlobe();
    RefreshNavigation();
}

// For the boxes and the find button a focus notification yields false, so the caller can still
// handle the focus change. For the zoom toggle every notification counts as handled.
bool CMapPanel::OnCommand(UINT id, UINT code)
{
    switch (id) {
    case kZoomToggle:
        if (code == BN_CLICKED)
            OnZoom();
        return true;
    case kShowGridBox:
    case kShowCitiesBox:
    case kShowObservatoriesBox:
        if (code == BN_CLICKED)
            OnBox(id);
        return code != kButtonSetFocus;
    case kFindPlaceButton:
        if (code == BN_CLICKED)
            OnFind();
        return code != kButtonSetFocus;
    default:
        return false;
    }
}

void CMapPanel::DrawFrames(CWnd* dialog) const
{
    if (!dialog || !dialog->GetSafeHwnd())
        return;
    CClientDC client(dialog);
    CDC* dc = &client;
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
    for (const CRect& r : {m_globeRect, m_navRect}) {
        // Three one-pixel rings grow outwards from the view: for a rectangle from 10 to 110 the
        // black one spans 9 to 111, the bevels 8 to 112 and 7 to 113. Dark top-left and light
        // bottom-right edges give the sunken look.
        CRect outer = r;
        outer.InflateRect(1, 1);
        dc->Draw3dRect(&outer, RGB(0, 0, 0), RGB(0, 0, 0));
        outer.InflateRect(1, 1);
        dc->Draw3dRect(&outer, dark, light);
        outer.InflateRect(1, 1);
        dc->Draw3dRect(&outer, dark, light);
    }
}

void CMapPanel::ReturnToDocument(CNX3Doc* active)
{
    if (!active)
        return;
    int32_t type = 0, index = 0;
    active->GetPositionOwner(type, index);
    if (g_SceneHooks.setMarkersBody)
        g_SceneHooks.setMarkersBody(index);
    // The refresh comes after the markers' body is set, so that the scene is redrawn with that
    // body.
    active->Refresh(nullptr, 0, nullptr);
}
