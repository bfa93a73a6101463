#include "panels/aimui.h"
#include "document/history.h"
#include "document/nx3doc.h"
#include "framework/constants.h"
#include "ephemeris/kosmil32.h"
#include "framework/codes.h"
#include "framework/objectnames.h"
#include "framework/skyviewstate.h"
#include "framework/vecmath.h"
#include "panels/panelmanager.h"
#include "panels/panelservices.h"
#include "panels/panelunits.h"
#include "panels/panelwnd.h"
#include "platform/doc_menu.h"
#include "res/resids.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {


enum : int {
    kExpand = 37755, kTargetLabel = 37759, kLockSprite = 37803, kLockButton = 37804, kModeChoice = 37790,
    kHours = 37793, kAzimuth = 37794, kFirstMark = 37799, kMinuteMark = 37800, kFirstMinutes = 37795,
    kLatSign = 37796, kLatDeg = 37797, kLatMin = 37798, kDirectionWell = 37761, kPlaneField = 37770,
    kRollSign = 37767, kRoll = 37768, kZoom = 37765,
};

CString LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

}  // namespace

BEGIN_MESSAGE_MAP(NXViewUI, PanelUI)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_COMMAND(37804, OnTargetLock)
    ON_COMMAND(37755, OnExpand)
    ON_COMMAND_RANGE(37784, 37789, OnBasePlane)
    ON_UPDATE_COMMAND_UI_RANGE(37784, 37789, OnUpdateBasePlane)
    ON_COMMAND_RANGE(37776, 37783, OnZoomPreset)
    ON_COMMAND(38602, OnCentreOnOwner)
    ON_COMMAND(38603, OnCentreOnSun)
    ON_COMMAND_RANGE(37791, 37792, OnDirectionDisplay)
    ON_UPDATE_COMMAND_UI(37792, OnUpdateHorizonDisplay)
    ON_COMMAND_RANGE(37805, 37822, OnDirectionPreset)
    ON_UPDATE_COMMAND_UI_RANGE(37805, 37822, OnUpdateDirectionPreset)
    ON_COMMAND_RANGE(39366, 39368, OnRecentZoom)
    ON_UPDATE_COMMAND_UI_RANGE(39366, 39368, OnUpdateRecentZoom)
    ON_COMMAND_RANGE(39369, 39371, OnRecentTarget)
    ON_UPDATE_COMMAND_UI_RANGE(39369, 39371, OnUpdateRecentTarget)
    ON_EN_CHANGE(37765, OnFieldChange)
    ON_CONTROL_RANGE(EN_CHANGE, 37767, 37769, OnDirectionFieldChange)
    ON_CONTROL_RANGE(EN_CHANGE, 37793, 37798, OnDirectionFieldChange)
    ON_EN_KILLFOCUS(37765, OnZoomKillFocus)
    ON_CONTROL_RANGE(EN_KILLFOCUS, 37767, 37769, OnFieldKillFocus)
    ON_CONTROL_RANGE(EN_KILLFOCUS, 37793, 37798, OnFieldKillFocus)
END_MESSAGE_MAP()

NXViewUI::NXViewUI(PanelManager* manager) : PanelUI(manager)
{
    if (manager)
        m_pExpanded = manager->AimExpanded();
}

NXViewUI::~NXViewUI()
{
    if (m_pManager)
        ReleaseBorrowedPopups(m_targetMenu.GetSubMenu(0), m_pManager->GetObjectMenus());
}

// ---- Building ---------------------------------------------------------------------------

void NXViewUI::BuildControls()
{
    if (!IsReady())
        return;
    const bool tall = m_pExpanded && *m_pExpanded;
    m_pWnd->SizeToLayout(tall ? 5 : 6);
    m_pWnd->BuildControls(tall ? 4 : 5);
    ShowFields();
    if (!m_directionMenu.GetSafeHmenu())
        m_directionMenu.Attach(NXLoadMenu(IDR_AIM_DIRECTION));
    if (!m_targetMenu.GetSafeHmenu()) {
        m_targetMenu.Attach(NXLoadMenu(IDR_AIM_TARGET));
        BuildTargetMenu();
    }
    if (!m_zoomMenu.GetSafeHmenu())
        m_zoomMenu.Attach(NXLoadMenu(IDR_AIM_ZOOM));
    ShowAll();
    m_azmAltMode = m_pDocument->IsAzmAltMode();
    m_directionLocked = !m_pDocument->CanChangeDirection();
    if (!m_pRecentZooms) {
        m_pRecentZooms = std::make_unique<CRecentCommands>(3, nullptr, 0, 39366);
        m_pRecentZooms->Reset();
    }
    if (!m_pRecentTargets) {
        m_pRecentTargets = std::make_unique<CRecentCommands>(3, nullptr, 0, 39369);
        m_pRecentTargets->Reset();
    }
}

void NXViewUI::BuildTargetMenu()
{
    CMenu* popup = m_targetMenu.GetSubMenu(0);
    if (!popup || !m_pManager)
        return;
    ObjectMenus& menus = m_pManager->GetObjectMenus();
    ReleaseBorrowedPopups(popup, menus);
    // The popups after the Sun: planets and moons, asteroids, comets, (spacecraft), stars,
    // deep sky, constellations.
    const struct { int offset; CMenu* menu; UINT text; } slots[] = {
        {2, menus.GetSolarSystemMenu(), 3247},           {3, menus.GetCatalogueMenu(kAsteroids), 142},
        {4, menus.GetCatalogueMenu(kComets), 143},       {6, menus.GetCatalogueMenu(kStars), 145},
        {7, menus.GetCatalogueMenu(kDeepSky), 146},      {8, menus.GetCatalogueMenu(kConstellations), 147}};
    int sun = -1;
    for (int i = 0; i < int(popup->GetMenuItemCount()); ++i)
        if (popup->GetMenuItemID(i) == 38603)
            sun = i;
    if (sun < 0)
        return;
    for (const auto& s : slots) {
        const int position = sun + s.offset;
        if (position >= int(popup->GetMenuItemCount()))
            break;
        if (!menus.OwnsMenu(::GetSubMenu(popup->GetSafeHmenu(), position)))
            popup->DeleteMenu(UINT(position), MF_BYPOSITION);
        else
            popup->RemoveMenu(UINT(position), MF_BYPOSITION);
        const CString text = LoadText(s.text);
        if (s.menu && s.menu->GetSafeHmenu())
            popup->InsertMenu(UINT(position), MF_BYPOSITION | MF_POPUP, UINT_PTR(s.menu->GetSafeHmenu()), text);
        else
            popup->InsertMenu(UINT(position), MF_BYPOSITION | MF_STRING | MF_GRAYED, 0, text);
    }
}

void NXViewUI::UpdateSpacecraftEntry()
{
    CMenu* popup = m_targetMenu.GetSubMenu(0);
    if (!popup || !m_pDocument)
        return;
    std::string name;
    m_pDocument->GetSelectedBodyName(name, OBJ_SPACECRAFT, nullptr);
    if (name.empty())
        popup->ModifyMenu(kSpacecraftCommand, MF_BYCOMMAND | MF_STRING | MF_GRAYED, kSpacecraftCommand, LoadText(IDS_SPACECRAFT));
    else
        popup->ModifyMenu(kSpacecraftCommand, MF_BYCOMMAND | MF_STRING, kSpacecraftCommand, name.c_str());
}

void NXViewUI::FillPrevious(CMenu* popup, const CRecentCommands* list, UINT firstId)
{
    const int last = popup ? int(popup->GetMenuItemCount()) - 1 : -1;
    CMenu* previous = last >= 0 ? popup->GetSubMenu(last) : nullptr;
    if (!previous)
        return;
    while (previous->GetMenuItemCount() > 0)
        previous->DeleteMenu(0, MF_BYPOSITION);
    if (!list)
        return;
    const auto& labels = list->GetLabels();
    for (size_t i = 0; i < labels.size() && int(i) < list->GetSize(); ++i)
        previous->AppendMenu(MF_STRING, firstId + UINT(i), labels[i].c_str());
}

void NXViewUI::PrepareMenu(UINT menuId, CMenu* menu)
{
    if (menuId != IDR_AIM_TARGET || !menu || !m_pDocument)
        return;
    const int32_t type = m_pDocument->GetPositionType();
    const bool hasOwner = menu->GetMenuItemCount() > 0 && menu->GetMenuItemID(0) == 38602;
    if (type == PositionType::Heliocentric) {
        if (hasOwner)
            menu->DeleteMenu(0, MF_BYPOSITION);
        return;
    }
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    char name[128] = "";
    GetObjectName(ot, oi, name, sizeof name);
    if (hasOwner)
        menu->ModifyMenu(0, MF_BYPOSITION | MF_STRING, 38602, name);
    else if (menu->GetMenuItemCount() > 0 && menu->GetMenuItemID(0) == 38603)
        menu->InsertMenu(0, MF_BYPOSITION | MF_STRING, 38602, name);
}

CMenu* NXViewUI::GetPopupMenu(UINT menuId)
{
    g_ObjectMenuTarget = this;
    switch (menuId) {
    case IDR_AIM_TARGET:
        if (m_pManager)
            m_pManager->GetObjectMenus().UpdateSelectedObjectEntries(m_pDocument);
        UpdateSpacecraftEntry();
        FillPrevious(m_targetMenu.GetSubMenu(0), m_pRecentTargets.get(), 39369);
        return m_targetMenu.GetSafeHmenu() ? &m_targetMenu : nullptr;
    case IDR_AIM_ZOOM:
        FillPrevious(m_zoomMenu.GetSubMenu(0), m_pRecentZooms.get(), 39366);
        return m_zoomMenu.GetSafeHmenu() ? &m_zoomMenu : nullptr;
    case 787: return m_directionMenu.GetSafeHmenu() ? &m_directionMenu : nullptr;
    default: g_ObjectMenuTarget = nullptr; return nullptr;
    }
}

// ---- Showing ----------------------------------------------------------------------------

void NXViewUI::UpdateFromDocument()
{
    if (!IsReady())
        return;
    const int32_t tracking = g_PanelEditTracking;
    g_PanelEditTracking = 0;
    const int32_t mode = m_pDocument->IsAzmAltMode();
    if (mode != m_azmAltMode) {
        m_azmAltMode = mode;
        ShowCoordinateMode();
        EnableDirectionFields();
    }
    const int32_t locked = !m_pDocument->CanChangeDirection();
    if (locked != m_directionLocked) {
        m_directionLocked = locked;
        ShowLockState();
        ShowLockSprite();
        EnableDirectionFields();
    }
    PrepareMenu(IDR_AIM_TARGET, m_targetMenu.GetSubMenu(0));
    int32_t type = 0, index = -1;
    m_pDocument->GetCenterOn(type, index, 1);
    if (type != m_recordedTargetType || index != m_recordedTargetIndex)
        ShowTarget();
    if (m_pDocument->UpdateRollAngle() != m_shownRoll)
        ShowRoll();
    if (m_pDocument->GetZoomValue() != m_shownZoom)
        ShowZoom();
    if (m_pDocument->GetRollRefPlaneName() != m_planeName)
        ShowBasePlane();
    double lon = 0, lat = 0;
    if (m_pDocument->IsAzmAltMode())
        m_pDocument->GetDirectionAzmAlt(lon, lat);
    else
        m_pDocument->GetDirectionValue(lon, lat);
    if (lon != m_shownLon || lat != m_shownLat)
        ShowDirection();
    g_PanelEditTracking = tracking;
}

void NXViewUI::ShowAll()
{
    ShowTarget();
    ShowRoll();
    ShowZoom();
    ShowBasePlane();
    ShowDirection();
}

void NXViewUI::ShowFields()
{
    for (int id : {int(kZoom), 37767, 37768, 37769, 37795, 37796, 37797, 37798, 37799, 37800, 37801, 37802})
        m_pWnd->ShowControl(id, TRUE);
    ShowCoordinateMode();
    EnableDirectionFields();
    ShowLockState();
    ShowLockSprite();
}

void NXViewUI::ShowCoordinateMode()
{
    const bool azm = m_pDocument->IsAzmAltMode() != 0;
    m_pWnd->SetControlValue(kModeChoice, azm ? 1 : 0);
    m_pWnd->ShowControl(kHours, !azm);
    m_pWnd->ShowControl(kAzimuth, azm);
    m_pWnd->SetControlText(kFirstMark, LoadText(azm ? IDS_DEGREE_MARK : IDS_HOUR_MARK));
    m_pWnd->SetControlText(kMinuteMark, LoadText(azm ? IDS_MINUTE_MARK : IDS_TIME_MINUTE_MARK));
}

void NXViewUI::EnableDirectionFields()
{
    const BOOL enable = m_pDocument->CanChangeDirection();
    m_pWnd->EnableControl(kDirectionWell, enable);
    m_pWnd->EnableControl(m_pDocument->IsAzmAltMode() ? kAzimuth : kHours, enable);
    for (int id = 37795; id <= 37802; ++id)
        m_pWnd->EnableControl(id, enable);
    m_pWnd->Invalidate(TRUE);
    m_pWnd->UpdateWindow();
}

void NXViewUI::ShowLockState() { m_pWnd->SetControlCheck(kLockButton, !m_pDocument->CanChangeDirection()); }

void NXViewUI::ShowLockSprite()
{
    int32_t type = 0, index = -1;
    m_pDocument->GetCenterOn(type, index, 1);
    const bool object = type != OBJ_NONE && index != -1;
    m_pWnd->ShowControl(kLockSprite, object && m_pDocument->GetDirectionType() == DirectionType::Locked);
}

void NXViewUI::ShowTarget()
{
    int32_t type = 0, index = -1;
    m_pDocument->GetCenterOn(type, index, 1);
    char name[128] = "";
    if (type != OBJ_NONE && index != -1)
        GetObjectName(type, index, name, sizeof name);
    m_pWnd->SetControlText(kTargetLabel, name);
    ShowLockSprite();
    RecordTarget();
}

void NXViewUI::RecordTarget()
{
    int32_t type = 0, index = -1;
    m_pDocument->GetCenterOn(type, index, 1);
    if (type == m_recordedTargetType && index == m_recordedTargetIndex)
        return;
    if (m_pRecentTargets && m_recordedTargetType != OBJ_NONE && m_recordedTargetIndex != -1) {
        char name[128] = "";
        GetObjectName(m_recordedTargetType, m_recordedTargetIndex, name, sizeof name);
        m_pRecentTargets->UpdateMenu(name);
        char statement[64];
        std::snprintf(statement, sizeof statement, "SET DIRECTION CENTERON %d %d;", m_recordedTargetType,
                      m_recordedTargetIndex);
        m_pRecentTargets->AddCommand(statement);
    }
    m_recordedTargetType = type;
    m_recordedTargetIndex = index;
}

void NXViewUI::ShowRoll()
{
    const int32_t roll = m_pDocument->UpdateRollAngle();
    m_shownRoll = roll;
    m_pWnd->ScrollListField(kRollSign, roll < 0 ? 1 : 0);
    char text[16];
    std::snprintf(text, sizeof text, "%03d", roll < 0 ? -roll : roll);
    m_pWnd->SetControlText(kRoll, text);
}

void NXViewUI::RecordZoom()
{
    m_shownZoom = m_pDocument->GetZoomValue();
    char text[64];
    FormatSignificant(m_shownZoom, 3, text, sizeof text);
    const double shown = std::atof(text);
    if (!m_pRecentZooms)
        return;
    char label[64], statement[96];
    std::snprintf(label, sizeof label, "%.2f", shown);
    std::snprintf(statement, sizeof statement, "SET ZOOM VALUE\t%.2f;", shown);
    m_pRecentZooms->UpdateMenu(label);
    m_pRecentZooms->AddCommand(statement);
}

void NXViewUI::ShowZoom()
{
    RecordZoom();
    char text[64];
    FormatSignificant(m_shownZoom, 3, text, sizeof text);
    m_pWnd->SetControlText(kZoom, text);
}

void NXViewUI::ShowBasePlane()
{
    m_planeName = m_pDocument->GetRollRefPlaneName();
    m_pWnd->SetControlText(kPlaneField, m_planeName.c_str());
}

void NXViewUI::ShowDirection()
{
    double lon = 0, lat = 0;
    const bool azm = m_pDocument->IsAzmAltMode() != 0;
    if (azm)
        m_pDocument->GetDirectionAzmAlt(lon, lat);
    else
        m_pDocument->GetDirectionValue(lon, lat);
    m_shownLon = lon;
    m_shownLat = lat;
    if (lon > kTwoPiRounded)
        lon -= std::floor(lon / kTwoPiRounded) * kTwoPiRounded;
    char text[16];
    const int total = azm ? int(lon / kPiRounded * 180 * 60 + 0.5) : int(lon / kPiRounded * 12 * 60 + 0.5);
    std::snprintf(text, sizeof text, azm ? "%03d" : "%02d", total / 60);
    m_pWnd->SetControlText(azm ? kAzimuth : kHours, text);
    std::snprintf(text, sizeof text, "%02d", total % 60);
    m_pWnd->SetControlText(kFirstMinutes, text);
    m_shownFirst = total / 60;
    m_shownFirstMinutes = total % 60;
    if (lat < -kHalfPiRounded)
        lat = -kHalfPiRounded;
    if (lat > kHalfPiRounded)
        lat = kHalfPiRounded;
    m_pWnd->ScrollListField(kLatSign, lat < 0 ? 1 : 0);
    const int second = int(std::fabs(lat) / kPiRounded * 180 * 60 + 0.5);
    std::snprintf(text, sizeof text, "%02d", second / 60);
    m_pWnd->SetControlText(kLatDeg, text);
    std::snprintf(text, sizeof text, "%02d", second % 60);
    m_pWnd->SetControlText(kLatMin, text);
    m_shownSecond = second / 60;
    m_shownSecondMinutes = second % 60;
}

void NXViewUI::GetTargetText(CString& out)
{
    out.Empty();
    if (IsReady())
        m_pWnd->GetControlString(kTargetLabel, out);
}

// ---- Commands ---------------------------------------------------------------------------

void NXViewUI::CentreOn(int32_t type, int32_t index, bool valid)
{
    if (!IsReady())
        return;
    if (valid)
        m_pDocument->SetCenterOn(type, index);
    m_pDocument->Refresh(nullptr, 0, nullptr);
}

void NXViewUI::OnSolarSystemMenu(UINT id)
{
    const int i = int(id) - int(kSolarSystemMenuFirst);
    CentreOn(OBJ_BODY, i, i >= 0 && i < 46);
}

void NXViewUI::OnAsteroidMenu(UINT id)
{
    const int i = int(id) - int(kAsteroidMenuFirst);
    const ObjectMenus& m = m_pManager->GetObjectMenus();
    const bool ok = i >= 0 && i < m.GetAsteroidCount();
    CentreOn(OBJ_ASTEROID, ok ? m.GetObjectIds(kAsteroids)[size_t(i)] : -1, ok);
}

void NXViewUI::OnCometMenu(UINT id)
{
    const int i = int(id) - int(kCometMenuFirst);
    const ObjectMenus& m = m_pManager->GetObjectMenus();
    const bool ok = i >= 0 && i < m.GetCometCount();
    CentreOn(OBJ_COMET, ok ? ChooseCometElementSet(m.GetObjectIds(kComets)[size_t(i)]) : -1, ok);
}

void NXViewUI::OnStarMenu(UINT id)
{
    const int i = int(id) - int(kStarMenuFirst);
    const ObjectMenus& m = m_pManager->GetObjectMenus();
    const bool ok = i >= 0 && i < m.GetStarCount();
    CentreOn(OBJ_STAR, ok ? m.GetObjectIds(kStars)[size_t(i)] : -1, ok);
}

void NXViewUI::OnDeepSkyMenu(UINT id)
{
    const int i = int(id) - int(kDeepSkyMenuFirst);
    const ObjectMenus& m = m_pManager->GetObjectMenus();
    const bool ok = i >= 0 && i < m.GetDeepSkyCount();
    CentreOn(OBJ_DEEPSKY, ok ? m.GetObjectIds(kDeepSky)[size_t(i)] : -1, ok);
}

void NXViewUI::OnConstellationMenu(UINT id)
{
    const int i = int(id) - int(kConstellationMenuFirst);
    const ObjectMenus& m = m_pManager->GetObjectMenus();
    const bool ok = i >= 0 && i < m.GetConstellationCount();
    CentreOn(OBJ_CONSTELLATION, ok ? m.GetObjectIds(kConstellations)[size_t(i)] : -1, ok);
}

void NXViewUI::OnTargetLock()
{
    if (!IsReady())
        return;
    int32_t type = 0, index = -1;
    m_pDocument->GetCenterOn(type, index, 1);
    if (type == OBJ_NONE || index == -1) {
        ActivityState saved{};
        m_pDocument->SuspendActivities(saved);
        g_PanelServices.aimMessageBox(LoadText(IDS_NO_OBJECT_SELECTED));
        m_pWnd->SetControlCheck(kLockButton, FALSE);
        m_pDocument->RestoreActivities(saved);
        return;
    }
    const int32_t direction = m_pDocument->GetDirectionType();
    m_pDocument->SetDirectionType(direction == DirectionType::Locked ? DirectionType::RelativeToFrame
                                                                     : DirectionType::Locked);
    UpdateFromDocument();
    m_pManager->UpdatePanels();
}

void NXViewUI::OnExpand()
{
    if (!IsReady() || !m_pExpanded)
        return;
    const int32_t tracking = g_PanelEditTracking;
    g_PanelEditTracking = 0;
    *m_pExpanded = !*m_pExpanded;
    m_pWnd->ShowWindow(SW_HIDE);
    m_pWnd->SizeToLayout(*m_pExpanded ? 5 : 6);
    m_pWnd->BuildControls(*m_pExpanded ? 4 : 5);
    m_pManager->RelayoutColumns();
    ShowFields();
    ShowAll();
    m_pWnd->ShowWindow(SW_SHOWNA);
    g_PanelEditTracking = tracking ? tracking : 1;
}

void NXViewUI::OnBasePlane(UINT id)
{
    if (!IsReady() || id == 37788)
        return;
    const int32_t plane = int32_t(id) - 37784;
    m_pDocument->SetRollRefPlane(plane);
    m_pDocument->SetRollAngle(0);
    m_pDocument->Refresh(nullptr, 0, nullptr);
}

void NXViewUI::OnUpdateBasePlane(CCmdUI* ui)
{
    if (!m_pDocument)
        return;
    const int32_t type = m_pDocument->GetPositionType();
    const int32_t plane = int32_t(ui->m_nID) - 37784;
    if (plane == BasePlane::Horizon) {
        ui->Enable(type == PositionType::Surface);
    } else if (plane == BasePlane::ObjectEquator) {
        ui->Enable(type != PositionType::Heliocentric);
        if (type != PositionType::Heliocentric) {
            int32_t ot = 0, oi = -1;
            m_pDocument->GetPositionOwner(ot, oi);
            char name[128] = "";
            GetObjectName(ot, oi, name, sizeof name);
            ui->SetText(LoadText(IDS_EQUATOR_PREFIX) + name);
        }
    } else {
        ui->Enable(TRUE);
    }
    ui->SetCheck(plane == m_pDocument->GetRollRefPlane());
}

void NXViewUI::OnZoomPreset(UINT id)
{
    static const double kZooms[8] = {9999, 500, 50, 10, 3.5, 1, 0.5, 0.26};
    if (!IsReady() || id < 37776 || id > 37783)
        return;
    m_pDocument->SetZoomValue(kZooms[id - 37776]);
    m_pDocument->Refresh(nullptr, 0, nullptr);
}

void NXViewUI::OnCentreOnOwner()
{
    if (!IsReady())
        return;
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    if (ot == 0 && oi == 10)
        ot = OBJ_BODY;
    m_pDocument->SetCenterOn(ot, oi);
    m_pDocument->Refresh(nullptr, 0, nullptr);
}

void NXViewUI::OnCentreOnSun() { CentreOn(OBJ_BODY, 10, true); }

void NXViewUI::OnDirectionDisplay(UINT id)
{
    if (!IsReady())
        return;
    m_pDocument->SetAzmAltMode(id == 37792 && IsOnBodySurface(m_pDocument) ? 1 : 0);
    UpdateFromDocument();
}

void NXViewUI::OnUpdateHorizonDisplay(CCmdUI* ui) { ui->Enable(IsOnBodySurface(m_pDocument)); }

void NXViewUI::GetAstronomicalPole(double z, double& ra, double& dec)
{
    const SkyViewState* v = g_pSkyViewState ? g_pSkyViewState : &m_pDocument->m_view;
    double obliquity = 0;
    nutation(v->m_jd, v->m_dayFraction, nullptr, &obliquity, nullptr, nullptr);
    double e[9], et[9];
    EquatorToEcliptical(obliquity, e);
    mtrans(e, et, 3, 3);
    const double ecliptic[3] = {0, 0, z};
    double equatorial[3];
    mprod(et, ecliptic, equatorial, 3, 3, 1);
    AnglesFromVector(equatorial[0], equatorial[1], equatorial[2], ra, dec);
    if (ra < 0)
        ra += kTwoPiRounded;
}

void NXViewUI::OnDirectionPreset(UINT id)
{
    if (!IsReady())
        return;
    double ra = 0, dec = 0, azm = 0, alt = 0;
    m_pDocument->GetDirectionValue(ra, dec);
    m_pDocument->GetDirectionAzmAlt(azm, alt);
    m_pDocument->SetCenterOn(OBJ_NONE, -1);
    const bool entryAzm = m_pDocument->IsAzmAltMode() != 0;
    if (id == 37805) {
        auto turn = [](double a) {
            a += kPiRounded;
            return a - std::floor(a / kTwoPiRounded) * kTwoPiRounded;
        };
        if (entryAzm)
            m_pDocument->SetDirectionByEntryMode(turn(azm), -alt);
        else
            m_pDocument->SetDirectionByEntryMode(turn(ra), -dec);
        m_pDocument->Refresh(nullptr, 0, nullptr);
        return;
    }
    static const double kCompass[8] = {0, 5.497787143782133, 4.712388980384685, 3.9269908169872374,
                                       kPiRounded, 2.3561944901923426, 1.570796326794895, 0.7853981633974475};
    if (id == 37806 || id == 37807) {
        m_pDocument->SetDirectionAzmAlt(azm, id == 37806 ? kHalfPiRounded : -kHalfPiRounded);
    } else if (id >= 37808 && id <= 37815) {
        m_pDocument->SetDirectionAzmAlt(kCompass[id - 37808], alt);
    } else if (id == 37816 || id == 37817) {
        m_pDocument->SetDirectionRaDec(0, id == 37816 ? kHalfPiRounded : -kHalfPiRounded);
    } else if (id == 37818 || id == 37820) {
        GetAstronomicalPole(id == 37818 ? 1 : -1, ra, dec);
        m_pDocument->SetDirectionRaDec(ra, dec);
    } else if (id == 37821) {
        m_pDocument->SetDirectionRaDec(0, 0);
    } else if (id == 37822) {
        m_pDocument->SetDirectionRaDec(4.635594493296935, -0.4726933390817971);
    } else {
        return;
    }
    double a = 0, b = 0;
    if (entryAzm)
        m_pDocument->GetDirectionAzmAlt(a, b);
    else
        m_pDocument->GetDirectionValue(a, b);
    m_pDocument->SetDirectionByEntryMode(a, b);
    m_pDocument->Refresh(nullptr, 0, nullptr);
}

void NXViewUI::OnUpdateDirectionPreset(CCmdUI* ui)
{
    const bool surface = m_pDocument && m_pDocument->GetPositionType() == PositionType::Surface;
    if (ui->m_nID == 37806 || ui->m_nID == 37807 || (ui->m_nID >= 37808 && ui->m_nID <= 37815))
        ui->Enable(surface);
    else
        ui->Enable(TRUE);
}

void NXViewUI::OnRecentZoom(UINT id)
{
    const int entry = int(id) - 39366;
    if (!IsReady() || !m_pRecentZooms || entry < 0 || entry > 2)
        return;
    m_pRecentZooms->Execute(entry, m_pDocument);
    m_pDocument->Refresh(nullptr, 0, nullptr);
}

void NXViewUI::OnRecentTarget(UINT id)
{
    const int entry = int(id) - 39369;
    if (!IsReady() || !m_pRecentTargets || entry < 0 || entry > 2)
        return;
    m_pRecentTargets->Execute(entry, m_pDocument);
    m_pDocument->Refresh(nullptr, 0, nullptr);
}

void NXViewUI::OnUpdateRecentZoom(CCmdUI* ui) { ui->Enable(m_pRecentZooms && m_pRecentZooms->GetSize() > 0); }

void NXViewUI::OnUpdateRecentTarget(CCmdUI* ui)
{
    ui->Enable(m_pRecentTargets && m_pRecentTargets->GetSize() > 0);
}

// ---- Editing ----------------------------------------------------------------------------

void NXViewUI::ValidateDirectionField(int id)
{
    char text[32] = "";
    m_pWnd->GetControlText(id, text, sizeof text);
    if (!text[0])
        return;
    const int value = std::atoi(text);
    char corrected[16];
    if (id == kRoll) {
        if (value > 180)
            ReportBadValue(text, "180", id);
        return;
    }
    if (id == kHours || id == kAzimuth || id == kLatDeg) {
        const int maximum = id == kHours ? 24 : id == kAzimuth ? 360 : 90;
        const int minuteId = id == kLatDeg ? kLatMin : kFirstMinutes;
        const int minutes = FieldNumber(m_pWnd, minuteId, id == kLatDeg ? m_shownSecondMinutes : m_shownFirstMinutes);
        if (value < 0) {
            std::snprintf(corrected, sizeof corrected, "%d", 0);
            ReportBadValue(text, corrected, id);
            return;
        }
        if (minutes != 0) {
            if (value < maximum)
                return;
            SetFieldQuietly(m_pWnd, minuteId, "00");
            if (value == maximum)
                return;
        } else if (value <= maximum) {
            return;
        }
        std::snprintf(corrected, sizeof corrected, "%d", maximum);
        ReportBadValue(text, corrected, id);
        return;
    }
    if (id == kFirstMinutes || id == kLatMin) {
        if (value == 0)
            return;
        if (value < 0 || value > 59) {
            ReportBadValue(text, value < 0 ? "00" : "59", id);
            return;
        }
        const bool first = id == kFirstMinutes;
        const bool azm = m_pDocument->IsAzmAltMode() != 0;
        const int unitId = first ? (azm ? kAzimuth : kHours) : kLatDeg;
        const int maximum = first ? (azm ? 360 : 24) : 90;
        if (FieldNumber(m_pWnd, unitId, first ? m_shownFirst : m_shownSecond) >= maximum) {
            std::snprintf(corrected, sizeof corrected, unitId == kAzimuth ? "%03d" : "%02d", maximum - 1);
            SetFieldQuietly(m_pWnd, unitId, corrected);
        }
    }
}

void NXViewUI::OnFieldChange()
{
    if (!g_PanelEditTracking)
        return;
    m_edited = 1;
    m_editedFields |= kZoomEdited;
    g_PanelEditsCommitted = 0;
}

void NXViewUI::OnDirectionFieldChange(UINT id)
{
    if (!g_PanelEditTracking || !IsReady())
        return;
    m_edited = 1;
    m_editedFields |= id >= 37767 && id <= 37769 ? kRollEdited : kDirectionEdited;
    ValidateDirectionField(int(id));
    if (id >= 37793 && id <= 37798 && id != 37796)
        m_pDocument->SetCenterOn(OBJ_NONE, -1);
    g_PanelEditsCommitted = 0;
}

void NXViewUI::ApplyZoomField(int report)
{
    char text[32] = "";
    m_pWnd->GetControlText(kZoom, text, sizeof text);
    double zoom = text[0] ? std::atof(text) : m_shownZoom;
    // Clamped here as well as reported, so that no value outside the range reaches the
    // document whichever way the field is left.
    const char* corrected = nullptr;
    if (!(zoom >= 0.26)) {
        corrected = "0.26";
        zoom = 0.26;
    } else if (zoom > 9999) {
        corrected = "9999.0";
        zoom = 9999;
    }
    if (corrected && report && text[0])
        ReportBadValue(text, corrected, kZoom);
    m_pDocument->SetZoomValue(zoom);
}

void NXViewUI::ApplyDirectionFields()
{
    const bool azm = m_pDocument->IsAzmAltMode() != 0;
    const int first = FieldNumber(m_pWnd, azm ? kAzimuth : kHours, m_shownFirst);
    const int firstMinutes = FieldNumber(m_pWnd, kFirstMinutes, m_shownFirstMinutes);
    const double lon = azm ? (first * 60.0 + firstMinutes) * kPiRounded / 180 / 60
                           : (first * 60.0 + firstMinutes) * kPiRounded / 12 / 60;
    double lat = (FieldNumber(m_pWnd, kLatDeg, m_shownSecond) * 60.0 + FieldNumber(m_pWnd, kLatMin, m_shownSecondMinutes)) * kPiRounded /
                 180 / 60;
    if (lat > kHalfPiRounded)
        lat = kHalfPiRounded;
    if (m_pWnd->GetListFieldLine(kLatSign) == 1)
        lat = -lat;
    m_pDocument->SetDirectionByEntryMode(lon, lat);
}

void NXViewUI::ApplyRollField()
{
    int roll = FieldNumber(m_pWnd, kRoll, m_shownRoll < 0 ? -m_shownRoll : m_shownRoll);
    if (roll > 180)
        roll = 180;
    if (roll < 0)
        roll = 0;
    if (m_pWnd->GetListFieldLine(kRollSign) == 1)
        roll = -roll;
    m_pDocument->SetRollAngle(roll);
}

void NXViewUI::CommitEdits()
{
    if (m_edited != 1 || !IsReady())
        return;
    // Only what was typed in: the direction fields hold whole minutes and the roll whole
    // degrees, so applying them unasked would move a view centred on an object off it.
    if (m_editedFields & kZoomEdited)
        ApplyZoomField(1);
    if (m_editedFields & kDirectionEdited)
        ApplyDirectionFields();
    if (m_editedFields & kRollEdited)
        ApplyRollField();
    m_edited = 0;
    m_editedFields = 0;
}

void NXViewUI::OnZoomKillFocus()
{
    if (g_PanelEditsCommitted || !IsReady())
        return;
    g_PanelEditsCommitted = 1;
    const int32_t tracking = g_PanelEditTracking;
    g_PanelEditTracking = 0;
    ApplyZoomField(0);
    m_editedFields &= ~kZoomEdited;   // applied; the field now shows it rounded
    ShowZoom();
    g_PanelEditTracking = tracking;
}

void NXViewUI::OnFieldKillFocus(UINT)
{
    if (g_PanelEditsCommitted || !IsReady())
        return;
    g_PanelEditsCommitted = 1;
    const int32_t tracking = g_PanelEditTracking;
    g_PanelEditTracking = 0;
    CommitEdits();
    ShowDirection();
    ShowRoll();
    g_PanelEditTracking = tracking;
}
