/*
 * Shows the observer's situation twice: as a globe or planet map drawn from the navigation view's
 * private document, and as a picture with a scale. BuildControls copies the main document's
 * viewing state into the private document, then overrides position type, centre, roll and display
 * settings. UpdateFromDocument later carries over just the time and the scroll bar's position. In
 * the other direction, OnHScroll and OnFind write a new position to the main document and refresh
 * it. Shadow and Grid touch the private settings alone, and their values stay in the panel object,
 * so they outlast its window.
 */
#include "panels/observerui.h"
#include "document/mediapaths.h"
#include "document/nx3doc.h"
#include "framework/constants.h"
#include "ephemeris/kosmil32.h"
#include "framework/codes.h"
#include "framework/displaysettings.h"
#include "panels/locationui.h"
#include "panels/navview.h"
#include "panels/panelmanager.h"
#include "panels/panelservices.h"
#include "panels/panelunits.h"
#include "panels/panelwnd.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

// The private document's display settings are written through these fields; their places
// in the settings block are the ones the settings files and the filter pages use.
static_assert(offsetof(DisplaySettings, m_milkyWayOn) == 0);
static_assert(offsetof(DisplaySettings, m_constellationsOn) == 14);
static_assert(offsetof(DisplaySettings, m_deepSkyOn) == 200);
static_assert(offsetof(DisplaySettings, m_starsOn) == 248);
static_assert(offsetof(DisplaySettings, m_guidesOn) == 264);
static_assert(offsetof(DisplaySettings, m_localGuidesOn) == 266);
static_assert(offsetof(DisplaySettings, m_eclipticGuidesOn) == 280);
static_assert(offsetof(DisplaySettings, m_eclipticPoles) == 282);
static_assert(offsetof(DisplaySettings, m_eclipticEquator) == 284);
static_assert(offsetof(DisplaySettings, m_eclipticMeridian) == 286);
static_assert(offsetof(DisplaySettings, m_eclipticAxes) == 288);
static_assert(offsetof(DisplaySettings, m_eclipticPlane) == 290);
static_assert(offsetof(DisplaySettings, m_eclipticGrid) == 292);
static_assert(offsetof(DisplaySettings, m_eclipticNumbering) == 294);
static_assert(offsetof(DisplaySettings, m_celestialGuidesOn) == 296);
static_assert(offsetof(DisplaySettings, m_galacticGuidesOn) == 310);
static_assert(offsetof(DisplaySettings, m_cometsOn) == 326);
static_assert(offsetof(DisplaySettings, m_asteroidsOn) == 384);
static_assert(offsetof(DisplaySettings, m_spacecraftOn) == 466);
static_assert(offsetof(DisplaySettings, m_planetsOn) == 492);
static_assert(offsetof(DisplaySettings, m_moonsOn) == 494);
// Neighbouring offsets show the room an array takes: 588 - 496 = 92 bytes for the magnifications,
// 726 - 680 = 46 for the orbits. A changed element type or number of bodies shifts what follows
// and stops the build here.
static_assert(offsetof(DisplaySettings, m_bodyMagnification) == 496);
static_assert(offsetof(DisplaySettings, m_bodyDisplayMode) == 588);
static_assert(offsetof(DisplaySettings, m_bodyOrbit) == 680);
static_assert(offsetof(DisplaySettings, m_bodyLabel) == 726);
static_assert(offsetof(DisplaySettings, m_bodyTrail) == 772);
static_assert(offsetof(DisplaySettings, m_planetPhases) == 864);
static_assert(offsetof(DisplaySettings, m_moonPhases) == 866);
static_assert(offsetof(DisplaySettings, m_planetGuidesOn) == 868);
static_assert(offsetof(DisplaySettings, m_planetPoles) == 870);
static_assert(offsetof(DisplaySettings, m_planetEquator) == 872);
static_assert(offsetof(DisplaySettings, m_planetZeroMeridian) == 874);
static_assert(offsetof(DisplaySettings, m_planetGrid) == 876);
static_assert(offsetof(DisplaySettings, m_planetNumbering) == 878);
static_assert(offsetof(DisplaySettings, m_planetFeatures) == 880);
static_assert(offsetof(DisplaySettings, m_moonGuidesOn) == 882);
static_assert(offsetof(DisplaySettings, m_moonPoles) == 884);
static_assert(offsetof(DisplaySettings, m_moonEquator) == 886);
static_assert(offsetof(DisplaySettings, m_moonZeroMeridian) == 888);
static_assert(offsetof(DisplaySettings, m_moonGrid) == 890);
static_assert(offsetof(DisplaySettings, m_moonNumbering) == 892);
static_assert(offsetof(DisplaySettings, m_moonFeatures) == 894);
static_assert(offsetof(DisplaySettings, m_planetReserved896) == 896);
static_assert(offsetof(DisplaySettings, m_atmosphereOn) == 900);
static_assert(offsetof(DisplaySettings, m_ringsOn) == 902);

namespace {

// The message map below uses 38145 to 38147 as plain numbers, so a changed id has to be changed
// there too.
enum : int { kNavViewId = 38144, kFindButton = 38145, kShadowButton = 38146, kGridButton = 38147, kScroll = 38149 };

// Find works for an observer of Venus, the Earth, the Moon or Mars that is not heliocentric.
bool FindEnabled(CNX3Doc* doc)
{
    // The document is tested first because the last test calls it. OnFind repeats the tests for
    // document and dialog service but not those for position type and body, so the button's state
    // is what keeps other bodies out.
    if (!doc || !g_PanelServices.findLocation || doc->GetPositionType() == PositionType::Heliocentric)
        return false;
    int32_t type = 0, index = 0;
    doc->GetPositionOwner(type, index);
    return type == OBJ_BODY && (index == 1 || index == 2 || index == 3 || index == 9);
}

// The scroll bar runs from 0 to 50 whatever the distance, so one step is a fiftieth of the
// maximum: with 150 au in heliocentric position, 3 au.
constexpr int kScrollSteps = 50;

// A null or empty path counts as absent, and so does a folder, since the mode must be that of a
// regular file.
bool FileExists(const char* path)
{
    struct stat st {};
    return path && path[0] && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// "%f" of a value cut to its first five characters and read back, as the scale's ends
// are computed.
double FiveCharacters(double value)
{
    // 19.134 prints as "19.134000", is cut to "19.13" and comes back as 19.13. The digits are cut,
    // not rounded, and the decimal point counts as a character. The value must stay below 100000:
    // of 123456 only "12345" would be left.
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    text[5] = 0;
    return std::atof(text);
}

double RadiusFor(int32_t ownerType, int32_t ownerIndex)
{
    // An owner that is no body, or a body without a positive radius, is given the radius of body
    // 2, the Earth, so the limits built on it still have a size to work from. The radius is in km,
    // as the division by kAuKm in the callers shows.
    return ownerType == OBJ_BODY && GetPlanetRadius(ownerIndex) > 0 ? GetPlanetRadius(ownerIndex) : GetPlanetRadius(2);
}

}  // namespace

// ---- The situation picture -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CObserverPicture, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CObserverPicture::CObserverPicture(NXObserverUI* owner) : m_pOwnerUI(owner) {}

// The place is fixed in the panel's client area, 220 by 116 pixels, and OnPaint's text rectangle
// is reckoned within it. BuildControls calls this when the picture has no window yet.
BOOL CObserverPicture::Create(CWnd* parent)
{
    m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                      CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, "Arial");
    return CWnd::Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 236, 220, 352), parent, 10000);
}

// Looks for a picture made for this owner and position type, then for the generic one of the type.
// Owner 9 with type 1 asks for "Observ91.pic"; heliocentric position puts 0 in the owner's place,
// whoever the owner is. m_name keeps the name that was settled on.
void CObserverPicture::SetPicture(int ownerIndex, int positionType)
{
    const bool changed = positionType != m_positionType || m_name.IsEmpty();
    // GetScaleText picks its unit by this member, so it is set before the repaint at the end.
    m_positionType = positionType;
    char name[96];
    std::snprintf(name, sizeof name, "Media:Panels:Observer:Observ%d%d.pic",
                  positionType == PositionType::Heliocentric ? 0 : ownerIndex, positionType);
    const char* resolved = ResolveMediaPath(name);
    m_pBitmap.Unload();   // the picture is a member: its references are not counted
    if (FileExists(resolved)) {
        m_pBitmap.SetPath(resolved);
        m_pBitmap.Load();
        m_useFallback = 0;
        m_name = name;
    } else if (positionType >= 0 && positionType <= 2) {
        // The table is indexed by the position type itself, so its order has to follow the values
        // 0, 1 and 2 of that type.
        static const char* const kFallbacks[3] = {"Media:Panels:Observer:ObservSD.pic",
                                                  "Media:Panels:Observer:ObservS1.pic",
                                                  "Media:Panels:Observer:ObservOD.pic"};
        // If the generic picture does not load either, OnPaint fills the window with the face
        // colour and still writes the scale text, because m_useFallback is set.
        m_pBitmap.SetPath(ResolveMediaPath(kFallbacks[positionType]));
        m_pBitmap.Load();
        m_useFallback = 1;
        m_name = kFallbacks[positionType];
    } else {
        // A heliocentric picture that is missing is looked for once per change (not again
        // under the same name); the window then shows the scale text on the panel's face.
        m_useFallback = 1;
        m_name = name;
    }
    (void)changed;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void CObserverPicture::GetScaleText(CString& out) const
{
    // The maximum arrives in au and is turned into the unit shown. For a surface observer on a
    // body of 6378 km radius it stands for 19.13 km, so about 19130 is shown in metres; a
    // heliocentric observer gets 150 without any conversion.
    const double maximum = m_pOwnerUI ? m_pOwnerUI->GetScrollMaximum() : 0;
    // The scale's maximum in the unit shown: metres on the surface, au in heliocentric
    // position, km otherwise.
    double shown = maximum * kAuKm;
    UINT unit = 3;
    if (m_positionType == PositionType::Surface) {
        shown *= 1000;
        unit = 2;
    } else if (m_positionType == PositionType::Heliocentric) {
        shown = maximum;
        unit = 3038;
    }
    CString number, unitText;
    // The cap is the largest 32-bit number: converting a larger double to uint32_t is undefined.
    // The fraction is dropped.
    NX3NavView::FormatThousands(uint32_t(std::min(shown, 4294967295.0)), number);
    unitText.LoadString(unit);
    out = number + " " + unitText;
}

void CObserverPicture::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (HasPicture())
        m_pBitmap.Draw(&dc, 0, 0, m_pBitmap.GetWidth(), m_pBitmap.GetHeight(), 0, 0);
    else
        dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    // A picture made for the owner is left as drawn; the scale's maximum is written over a generic
    // or missing one.
    if (!m_useFallback)
        return;
    CString text;
    GetScaleText(text);
    // The former font goes back before the device context is released, so m_font is not left
    // selected in it. The font itself belongs to the object and serves later paints.
    CFont* old = dc.SelectObject(&m_font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    // The text is right-aligned against x = 199 and starts 92 pixels down, so longer numbers grow
    // to the left.
    CRect r(client.left, 92, 199, client.bottom);
    dc.DrawText(text, &r, DT_SINGLELINE | DT_RIGHT);
    dc.SelectObject(old);
}

// ---- The panel --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(NXObserverUI, PanelUI)
    ON_COMMAND(38145, OnFind)
    ON_UPDATE_COMMAND_UI(38145, OnUpdateFind)
    ON_COMMAND(38146, OnShadow)
    ON_COMMAND(38147, OnGrid)
END_MESSAGE_MAP()

NXObserverUI::NXObserverUI(PanelManager* manager) : PanelUI(manager), m_pPicture(new CObserverPicture(this)) {}

NXObserverUI::~NXObserverUI()
{
    // The picture's PostNcDestroy does nothing, so destroying the window does not free the object;
    // the delete below is the one that does.
    if (m_pPicture->GetSafeHwnd())
        m_pPicture->DestroyWindow();
    delete m_pPicture;
}

void NXObserverUI::DetachWindow(PanelWnd* wnd)
{
    // Just the picture's window goes here. The object stays for the next BuildControls, which
    // creates a window again when it finds none.
    if (m_pPicture->GetSafeHwnd())
        m_pPicture->DestroyWindow();
    PanelUI::DetachWindow(wnd);
}

NX3NavView* NXObserverUI::GetNavView() const
{
    // Looked up at each call, not stored, since the control goes with the panel window. The result
    // is null without a window, without the control or when the control is of another class, and
    // the callers test for that.
    return m_pWnd ? dynamic_cast<NX3NavView*>(m_pWnd->GetControl(kNavViewId)) : nullptr;
}

// Turns the copied settings into one of two plain scenes: a labelled map of the planets for
// heliocentric position, or the owner's globe alone. The changes go into the private document's
// own settings. WriteSwitches at the end goes by m_builtType and not by the type passed in, so
// BuildControls sets that member first.
void NXObserverUI::PrepareDisplaySettings(CNX3Doc& priv, int32_t type, int32_t owner)
{
    DisplaySettings& d = priv.GetDisplaySettings();
    d.m_spacecraftOn = 0;
    d.m_constellationsOn = 0;
    d.m_deepSkyOn = 0;
    d.m_cometsOn = 0;
    d.m_asteroidsOn = 0;
    d.m_milkyWayOn = 0;
    d.m_starsOn = 0;
    d.m_planetsOn = 1;
    if (type == PositionType::Heliocentric) {
        d.m_guidesOn = 1;
        d.m_localGuidesOn = 0;
        d.m_celestialGuidesOn = 0;
        d.m_galacticGuidesOn = 0;
        d.m_eclipticGuidesOn = 1;
        // The ecliptic plane is missing from these because the Grid switch decides it, in
        // WriteSwitches.
        d.m_eclipticPoles = d.m_eclipticEquator = d.m_eclipticMeridian = d.m_eclipticAxes = 0;
        d.m_eclipticGrid = d.m_eclipticNumbering = 0;
        d.m_moonsOn = 0;
        for (int b = 0; b < kBodyCount; ++b) {
            // Bodies 0 to 8 and body 10, the one BuildControls puts in the centre, are shown and
            // labelled. Body 9, the Moon, and the bodies above 10 are off.
            const uint8_t on = b <= 8 || b == 10 ? 1 : 0;
            d.m_bodyDisplayMode[b] = on;
            d.m_bodyOrbit[b] = 0;
            d.m_bodyLabel[b] = on;
            d.m_bodyTrail[b] = 0;
        }
        d.m_planetReserved896[0] = 0;
        d.m_ringsOn = 0;
    } else {
        d.m_guidesOn = 0;
        d.m_moonsOn = 1;
        for (int b = 0; b < kBodyCount; ++b)
            d.m_bodyDisplayMode[b] = 0;
        // The loop above has switched every body off, so the owner has to be set after it. An
        // owner outside the range leaves no body switched on and writes nothing past the arrays.
        if (owner >= 0 && owner < kBodyCount) {
            d.m_bodyDisplayMode[owner] = 3;
            d.m_bodyOrbit[owner] = d.m_bodyLabel[owner] = d.m_bodyTrail[owner] = 0;
            d.m_bodyMagnification[owner] = 1;
        }
        // Guides are on for planets and moons alike, because the owner can be either. Equator,
        // zero meridian and grid lines follow the Grid switch and are set in WriteSwitches.
        d.m_planetGuidesOn = 1;
        d.m_planetPoles = 0;
        d.m_planetNumbering = d.m_planetFeatures = 0;
        d.m_moonGuidesOn = 1;
        d.m_moonPoles = 0;
        d.m_moonNumbering = d.m_moonFeatures = 0;
        d.m_planetReserved896[0] = d.m_planetReserved896[1] = 0;
        d.m_atmosphereOn = 0;
        d.m_ringsOn = 0;
    }
    WriteSwitches(priv);
}

// Grid means the ecliptic plane on the planet map and the equator, zero meridian and grid lines on
// a globe; Shadow has no part in the map. OnShadow and OnGrid write the same fields themselves, so
// a change in this choice belongs in all three.
void NXObserverUI::WriteSwitches(CNX3Doc& priv)
{
    DisplaySettings& d = priv.GetDisplaySettings();
    if (m_builtType == PositionType::Heliocentric) {
        d.m_eclipticPlane = int16_t(m_grid);
        return;
    }
    d.m_planetPhases = d.m_moonPhases = int16_t(m_shadow);
    d.m_planetEquator = d.m_planetZeroMeridian = d.m_planetGrid = int16_t(m_grid);
    d.m_moonEquator = d.m_moonZeroMeridian = d.m_moonGrid = int16_t(m_grid);
}

void NXObserverUI::BuildControls()
{
    if (!m_pWnd)
        return;
    // The size is set even without a document, because the manager fits the frame around the panel
    // window after this call.
    m_pWnd->SizeToLayout(12);
    if (!m_pDocument)
        return;
    const int32_t type = m_pDocument->GetPositionType();
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    // An observer carried by something other than a body is shown as if at the Earth, body 2. The
    // substitution comes before the picture and the private document use the owner, so both show
    // the same body.
    if (ot != OBJ_BODY && type != PositionType::Heliocentric) {
        ot = OBJ_BODY;
        oi = 2;
    }
    m_builtType = type;
    if (!m_pPicture->GetSafeHwnd())
        m_pPicture->Create(m_pWnd);
    m_pPicture->SetPicture(oi, type);
    m_pWnd->BuildControls(10);
    // The picture lies under the panel's controls (the height scale crosses it).
    ::SetWindowPos(m_pPicture->GetSafeHwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    NX3NavView* nav = GetNavView();
    CNX3Doc* priv = nav ? nav->GetPrivateDocument() : nullptr;
    if (priv) {
        // The copy comes first: it brings in the main document's whole viewing state, and the
        // calls below override parts of it. Done later, it would undo them.
        priv->CopyViewingState(*m_pDocument);
        priv->SetPositionType(type == PositionType::Surface || type == PositionType::TrackBody
                                  ? PositionType::TrackSurface
                                  : type,
                              1);
        // The zoom is reckoned from the view's client size, so the view needs its final size by
        // now. A result of zero or less leaves the copied zoom in place.
        CRect client;
        nav->GetClientRect(&client);
        // Reckoned on the view's own screen, whatever the real one is.
        if (const double zoom = NX3NavView::PrivateZoom(client.Width(), client.Height()); zoom > 0)
            priv->SetZoomValue(zoom);
        if (type == PositionType::Heliocentric) {
            priv->SetPositionOwner(OBJ_BODY, 10, 1);
            priv->SetCenterOn(OBJ_BODY, 10);
        } else {
            priv->SetPositionOwner(ot, oi, 1);
            priv->SetCenterOn(ot, oi);
        }
        priv->SetDirectionType(DirectionType::Locked);
        // With the roll angle at 0 and locked, the reference plane decides how the picture is
        // turned: the ecliptic for the planet map, the body's equator for a globe.
        priv->SetRollRefPlane(type == PositionType::Heliocentric ? BasePlane::Ecliptic : BasePlane::ObjectEquator);
        priv->SetRollAngle(0);
        priv->SetRollLock(1);
        int32_t jd = 0;
        double fraction = 0;
        m_pDocument->GetTimeValue(jd, fraction);
        priv->SetTimeValue(jd, fraction, 1);
        // The settings have to be complete before RecomputeState and the view's update below,
        // which work on the private document.
        PrepareDisplaySettings(*priv, type, oi);
        nav->SetFont(m_pWnd->GetResources() ? m_pWnd->GetResources()->GetNormalFont() : nullptr);
        nav->AttachDocument(m_pDocument);
        priv->RecomputeState();
        nav->OnDocumentUpdate();
    }
    // The check marks come from the members, so a panel opened again shows the switches as they
    // were left.
    m_pWnd->SetControlCheck(kShadowButton, m_shadow);
    m_pWnd->EnableControl(kShadowButton, type != PositionType::Heliocentric);
    m_pWnd->SetControlCheck(kGridButton, m_grid);
    // The range is set before UpdateFromDocument gives the position, because a scroll bar holds
    // its position within the range in force.
    if (auto* bar = dynamic_cast<CScrollBar*>(m_pWnd->GetControl(kScroll)))
        bar->SetScrollRange(0, kScrollSteps, FALSE);
    m_pWnd->EnableControl(kFindButton, FindEnabled(m_pDocument) ? TRUE : FALSE);
    UpdateFromDocument();
}

// Returns au for each position type. On the surface it is 0.3 per cent of the radius: 6378 km
// gives 19.134, cut to 19.13 km. The two tracking types use a table in km. Zero means that no
// scale is known, and UpdateFromDocument then leaves the bar at its left end.
double NXObserverUI::ScrollMaximumFor(int32_t type, int32_t ownerType, int32_t ownerIndex)
{
    const double r = RadiusFor(ownerType, ownerIndex);
    switch (type) {
    case PositionType::Surface: return FiveCharacters(r * 0.003) * 1000 / kAuKm / 1000;
    case PositionType::TrackSurface:
    case PositionType::TrackBody: {
        static const double kKm[9] = {500000.0, 1000000.0, 1200000.0, 75000.0, 90000000.0,
                                      45000000.0, 2000000.0, 25000000.0, 65000.0};
        // The table has entries for bodies 0 to 8. A higher number is looked up under the planet
        // that carries it, so the Moon, 9, takes the Earth's 1,200,000 km; a result outside the
        // table gives 0.
        int planet = ownerType == OBJ_BODY ? ownerIndex : 2;
        if (planet > 8)
            planet = PlanetCarryingMoon(planet);
        return planet >= 0 && planet <= 8 ? kKm[planet] / kAuKm : 0;
    }
    case PositionType::Heliocentric: return 150;
    default: return 0;
    }
}

double NXObserverUI::ScrollMinimumFor(int32_t type, int32_t ownerType, int32_t ownerIndex)
{
    switch (type) {
    case PositionType::TrackSurface: {
        // Three per cent of the radius, cut and then raised by one unit of the last digit kept, so
        // the limit is not below the exact value. 6378 km gives 191.34, cut to 191.3, plus 0.1
        // makes 191.4 km.
        const double v = FiveCharacters(RadiusFor(ownerType, ownerIndex) * 0.03);
        const double step = v < 10 ? 0.001 : v < 100 ? 0.01 : v < 1000 ? 0.1 : 1;
        return (v + step) / kAuKm;
    }
    case PositionType::TrackBody: return 0.001 / kAuKm;
    case PositionType::Heliocentric: return 0.001;
    default: return 0;
    }
}

// Uses the main document's own owner. An owner that is no body is taken as the Earth inside
// ScrollMaximumFor, in line with what BuildControls shows.
double NXObserverUI::GetScrollMaximum() const
{
    if (!m_pDocument)
        return 0;
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    return ScrollMaximumFor(m_pDocument->GetPositionType(), ot, oi);
}

double NXObserverUI::GetScrollMinimum() const
{
    if (!m_pDocument)
        return 0;
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    return ScrollMinimumFor(m_pDocument->GetPositionType(), ot, oi);
}

int NXObserverUI::GetScrollPosition() const
{
    // -1 tells a missing bar from one standing at 0.
    auto* bar = m_pWnd ? dynamic_cast<CScrollBar*>(m_pWnd->GetControl(kScroll)) : nullptr;
    return bar ? bar->GetScrollPos() : -1;
}

// Goes from the main document to the panel and writes nothing back. The private document's owner,
// zoom and position type stay as BuildControls set them.
void NXObserverUI::UpdateFromDocument()
{
    if (!m_pWnd || !m_pDocument)
        return;
    NX3NavView* nav = GetNavView();
    if (CNX3Doc* priv = nav ? nav->GetPrivateDocument() : nullptr) {
        int32_t jd = 0;
        double fraction = 0;
        m_pDocument->GetTimeValue(jd, fraction);
        // The time is set before RecomputeState, so the state drawn afterwards belongs to the new
        // moment.
        priv->SetTimeValue(jd, fraction, 1);
        priv->RecomputeState();
        priv->Refresh(nullptr, 0, nullptr);
        nav->OnDocumentUpdate();
    }
    double lon = 0, lat = 0, dist = 0;
    m_pDocument->GetPositionValue(lon, lat, dist);
    const double maximum = GetScrollMaximum();
    // A distance of 75 au on a scale of 150 gives step 25. A greater distance than the scale holds
    // stops at 50, and a maximum of 0 skips the division.
    const int position = maximum > 0 ? std::min(kScrollSteps, int(std::lround(dist * kScrollSteps / maximum))) : 0;
    if (auto* bar = dynamic_cast<CScrollBar*>(m_pWnd->GetControl(kScroll)))
        bar->SetScrollPos(std::max(0, position), TRUE);
}

void NXObserverUI::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    if (!m_pDocument || !bar || bar->GetDlgCtrlID() != kScroll)
        return;
    double lon = 0, lat = 0, d = 0;
    m_pDocument->GetPositionValue(lon, lat, d);
    const double maximum = GetScrollMaximum(), minimum = GetScrollMinimum();
    switch (code) {
    // An arrow moves by one step and a click beside the thumb by five, a tenth of the maximum. For
    // the thumb the position is turned back into a distance: 10 of 50 on a scale of 150 au is 30
    // au.
    case SB_LINELEFT: d -= maximum / kScrollSteps; break;
    case SB_LINERIGHT: d += maximum / kScrollSteps; break;
    case SB_PAGELEFT: d -= maximum / 10; break;
    case SB_PAGERIGHT: d += maximum / 10; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: d = maximum * int(pos) / kScrollSteps; break;
    default: return;
    }
    // The minimum is applied last, so it wins if the maximum is smaller, as when no scale is
    // known.
    d = std::max(minimum, std::min(maximum, d));
    if (code == SB_THUMBTRACK) {
        // While the thumb is dragged only the distance label follows it.
        if (NX3NavView* nav = GetNavView())
            nav->Paint(nav->GetMarkPos().x, nav->GetMarkPos().y, nullptr, d);
        return;
    }
    // Reached for every handled code but dragging, so letting go of the thumb stores the distance
    // once. Longitude and latitude go back as they were read.
    m_pDocument->SetPositionValue(lon, lat, d, 1);
    m_pDocument->Refresh(nullptr, 0, nullptr);
}

void NXObserverUI::OnShadow()
{
    m_shadow = !m_shadow;
    if (m_pWnd)
        m_pWnd->SetControlCheck(kShadowButton, m_shadow);
    // Without a view the new value waits in m_shadow until BuildControls writes it through
    // WriteSwitches.
    if (NX3NavView* nav = GetNavView())
        if (CNX3Doc* priv = nav->GetPrivateDocument()) {
            DisplaySettings& d = priv->GetDisplaySettings();
            d.m_planetPhases = d.m_moonPhases = int16_t(m_shadow);
        }
    UpdateFromDocument();
}

void NXObserverUI::OnGrid()
{
    m_grid = !m_grid;
    if (m_pWnd)
        m_pWnd->SetControlCheck(kGridButton, m_grid);
    if (NX3NavView* nav = GetNavView())
        if (CNX3Doc* priv = nav->GetPrivateDocument()) {
            DisplaySettings& d = priv->GetDisplaySettings();
            // Goes by the type the panel was built for, not the document's present one, because
            // the private settings were prepared for that scene.
            if (m_builtType == PositionType::Heliocentric) {
                d.m_eclipticPlane = int16_t(m_grid);
            } else {
                d.m_planetEquator = d.m_planetZeroMeridian = d.m_planetGrid = int16_t(m_grid);
                d.m_moonEquator = d.m_moonZeroMeridian = d.m_moonGrid = int16_t(m_grid);
            }
        }
    UpdateFromDocument();
}

// The location dialog numbers its sets differently from the bodies: the Moon, body 9, is set 2 and
// Mars, body 3, is set 3. Other bodies come back unchanged, so the result names a set just for the
// four that FindEnabled lets through.
int NXObserverUI::FeatureSetOf(int32_t ownerIndex)
{
    switch (ownerIndex) {
    case 1: return 0;   // Venus
    case 2: return 1;   // the Earth
    case 9: return 2;   // the Moon
    case 3: return 3;   // Mars
    default: return int(ownerIndex);
    }
}

void NXObserverUI::OnFind()
{
    CNX3Doc* doc = m_pDocument;
    if (!doc || !g_PanelServices.findLocation)
        return;
    int32_t ownerType = 0, ownerIndex = 0;
    doc->GetPositionOwner(ownerType, ownerIndex);
    const int set = FeatureSetOf(ownerIndex);
    double lon = 0, lat = 0, height = 0;
    CString name;
    // The dialog is owned by the main window: disabling a panel window for the modal loop
    // trips the platform over a scroll bar left from a destroyed window.
    CWnd* parent = AfxGetMainWnd();
    // Nothing has been written so far, so leaving the dialog without OK changes nothing.
    if (g_PanelServices.findLocation(parent, set, lon, lat, height, name) != IDOK)
        return;
    // The old angles are read because the call returns them together; just the distance is used.
    // It is kept unless the observer stands on the Earth's surface (set 1), where the dialog's
    // height replaces it.
    double oldLon = 0, oldLat = 0, distance = 0;
    doc->GetPositionValue(oldLon, oldLat, distance);
    const int32_t type = doc->GetPositionType();
    if (type != PositionType::TrackBody) {
        if (type == PositionType::Surface && set == 1)
            distance = height;
    } else if (NX3NavView* nav = GetNavView()) {
        nav->SurfaceToOrbit(lon, lat);   // without the view the place's angles are taken as they are
    }
    doc->SetPositionValue(lon, lat, distance, 1);
    if (auto* location = m_pManager ? dynamic_cast<NXLocationUI*>(m_pManager->GetPanelUI(kPanelLocation)) : nullptr)
        location->SetFoundLocation(lon, lat, name);
    doc->SetTimeZone(1);
    doc->Refresh(nullptr, 0, nullptr);
}

void NXObserverUI::OnUpdateFind(CCmdUI* ui) { ui->Enable(FindEnabled(m_pDocument) ? TRUE : FALSE); }
