/*
 * Runs the panel that shows and edits the observer's position: the owner object, the type of
 * position, two angles and a distance. The document holds the position; UpdateFromDocument copies
 * it into the controls, while typed changes pass through OnFieldChange and OnFieldKillFocus to
 * ReadCoordinates, which writes them back. Menu commands change the document directly and then
 * refresh it. The values last shown are kept, so that captions and names are rewritten when they
 * differ, and edit tracking is switched off while the panel fills its own fields.
 */
#include "panels/locationui.h"
#include "document/command.h"
#include "document/history.h"
#include "document/nx3doc.h"
#include "framework/constants.h"
#include "ephemeris/kosmil32.h"
#include "framework/codes.h"
#include "framework/objectnames.h"
#include "panels/controls.h"
#include "panels/panelmanager.h"
#include "panels/panelunits.h"
#include "panels/panelwnd.h"
#include "platform/doc_menu.h"
#include "res/resids.h"
#include "sky/comets.h"
#include "sky/sky.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kQuarterTurn = kHalfPiRounded;
constexpr double kFullTurn = 2 * kPiRounded;

// Control ids.
enum : int {
    kOwnerLabel = 37704, kFeatureLabel = 37730, kExpand = 37705, kTypeButton = 37735, kObserverButton = 37709,
    kLonDeg = 37713, kLonMin = 37714, kLonSec = 37715, kLonDegMark = 37724, kLonMinMark = 37725,
    kLonSecMark = 37726, kLonLetter = 37716, kLatSign = 37717, kLatDeg = 37718, kLatMin = 37719,
    kLatSec = 37720, kLatDegMark = 37727, kLatMinMark = 37728, kLatSecMark = 37729, kLatLetter = 37721,
    kDistance = 37722, kUnitList = 37723, kDistCaption = 37712, kLonCaption = 37710, kLatCaption = 37711,
};

// First command id, body of each site list.
struct SiteList {
    // A site's command id is the list's first id plus its place in the list; the lists start 31
    // ids apart, so the last block, from 39332, ends at 39362.
    int kind;
    UINT first;
    int body;
};
const SiteList kSiteLists[] = {
    {kEarthCities, 39115, 2},   {kVenusFeatures, 39146, 1}, {kMoonFeatures, 39177, 9},  {kMarsFeatures, 39208, 3},
    {kEarthObservatories, 39239, 2}, {kVenusLandings, 39270, 1}, {kMoonLandings, 39301, 9}, {kMarsLandings, 39332, 3},
};

// These are the same four bodies that have site lists above.
bool IsMappedBody(int32_t type, int32_t index)
{
    return type == OBJ_BODY && (index == 1 || index == 2 || index == 3 || index == 9);
}

CString LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// An observer just set down on a body's surface faces south, the horizon below the middle
// of the view by an eighth of the field of view, and the view stays with the horizon as
// the time goes on, as at home on the Earth.
void LookAtHorizon(CNX3Doc& doc)
{
    // Callers may call this after a change of position without checking the type; any type but
    // Surface keeps its view.
    if (doc.GetPositionType() != PositionType::Surface)
        return;
    doc.SetDirectionType(DirectionType::RelativeToFrame);
    doc.SetCenterOn(OBJ_NONE, -1);
    doc.RecomputeState();  // the horizon frames of the new place
    // The centre of the view is raised by the same eighth: a field of view of 40 degrees puts it 5
    // degrees above the horizon.
    doc.SetDirectionAzmAlt(kPiRounded, doc.m_view.m_fieldOfView / 8);
    doc.RecomputeState();  // the view turned there, so that it can be levelled with the horizon
}

}  // namespace

// The EN_CHANGE and EN_KILLFOCUS range 37713 to 37723 covers the number fields, the letters, the
// sign and the unit list, but not the marks from 37724 on. The literal ids must be kept in step
// with the control ids above, and the site range with the eight lists of 31 ids.
BEGIN_MESSAGE_MAP(NXLocationUI, PanelUI)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_COMMAND(37705, OnExpand)
    ON_COMMAND_RANGE(37736, 37739, OnPositionType)
    ON_UPDATE_COMMAND_UI_RANGE(37736, 37739, OnUpdatePositionType)
    ON_COMMAND(38400, OnHeliocentric)
    ON_CONTROL_RANGE(EN_CHANGE, 37713, 37723, OnFieldChange)
    ON_CONTROL_RANGE(EN_KILLFOCUS, 37713, 37723, OnFieldKillFocus)
    ON_COMMAND_RANGE(38561, 38565, OnDistanceUnit)
    ON_COMMAND_RANGE(39115, 39362, OnSiteCommand)
    ON_UPDATE_COMMAND_UI_RANGE(39115, 39362, OnUpdateAlways)
    ON_COMMAND_RANGE(38034, 38036, OnRecentOwner)
    ON_UPDATE_COMMAND_UI_RANGE(38034, 38036, OnUpdateRecentOwner)
    ON_COMMAND(38580, OnUserHome)
    ON_COMMAND(38581, OnInverse)
    ON_COMMAND_RANGE(38583, 38588, OnRelativePosition)
    ON_COMMAND_RANGE(38596, 38601, OnSunlightPosition)
    ON_COMMAND_RANGE(39392, 39416, OnDistanceCommand)
    ON_COMMAND_RANGE(39424, 39433, OnDistanceCommand)
    ON_UPDATE_COMMAND_UI_RANGE(39392, 39408, OnUpdateAlways)
    ON_UPDATE_COMMAND_UI_RANGE(39424, 39433, OnUpdateAlways)
    ON_UPDATE_COMMAND_UI_RANGE(39409, 39409, OnUpdateBodyHeight)
    ON_UPDATE_COMMAND_UI_RANGE(39414, 39414, OnUpdateBodyHeight)
    ON_UPDATE_COMMAND_UI_RANGE(39411, 39411, OnUpdateMappedHeight)
    ON_UPDATE_COMMAND_UI_RANGE(39416, 39416, OnUpdateMappedHeight)
END_MESSAGE_MAP()

NXLocationUI::NXLocationUI(PanelManager* manager) : PanelUI(manager)
{
    if (manager)
        m_pExpanded = manager->LocationExpanded();
}

// Destroying a Windows menu also destroys its submenus, so the manager's popups have to be taken
// out before the member menus go.
NXLocationUI::~NXLocationUI()
{
    // The borrowed object and site menus go back to the manager undestroyed.
    if (m_pManager) {
        ReleaseBorrowedPopups(m_ownerMenu.GetSubMenu(0), m_pManager->GetObjectMenus());
        ReleaseBorrowedPopups(m_siteMenu.GetSubMenu(0), m_pManager->GetObjectMenus());
    }
}

// ---- Building and showing -----------------------------------------------------------

void NXLocationUI::BuildControls()
{
    if (!IsReady())
        return;
    // Resets what was last shown, so that the next update writes every caption and name into the
    // new controls. The value -2 matches none of the types 0 to 3 that OnPositionType can set, and
    // an owner index of -1 keeps RecordOwner from storing a previous owner.
    m_lastOwnerIndex = -1;
    m_lastOwnerType = 0;
    m_lastPositionType = -2;
    m_lastLon = m_lastLat = 0;
    // A null flag counts as the short form. Both forms build control set 3 and differ in the
    // window's layout, which is why OnExpand can switch between them by resizing alone.
    const bool tall = m_pExpanded && *m_pExpanded;
    m_pWnd->SizeToLayout(tall ? 3 : 4);
    m_pWnd->BuildControls(3);
    // UpdateControlStates disables this button for owners it does not apply to, and this is the
    // picture it then needs.
    if (auto* b = dynamic_cast<CBevelButton*>(m_pWnd->GetControl(kObserverButton)))
        b->SetDisabledSprite(CPoint(243, 75));
    // The menus are loaded once and kept when the controls are built again.
    if (!m_distanceMenu.GetSafeHmenu())
        m_distanceMenu.Attach(NXLoadMenu(IDR_LOCATION_DISTANCE));
    if (!m_ownerMenu.GetSafeHmenu())
        m_ownerMenu.Attach(NXLoadMenu(IDR_LOCATION_OWNER));
    if (!m_siteMenu.GetSafeHmenu())
        m_siteMenu.Attach(NXLoadMenu(IDR_LOCATION_SITES));
    for (int id : {kLonDeg, kLonMin, kLonDegMark, kLonMinMark, kLatDeg, kLatMin, kLatDegMark, kLatMinMark, kDistance,
                   kUnitList})
        m_pWnd->ShowControl(id, TRUE);
    // Shown so that the form switch below takes place when the surface form is wanted.
    if (IsSurfaceMode())
        m_pWnd->ShowControl(kLonSec, TRUE);
    // Holds three entries whose commands start at 38034, which must agree with the range 38034 to
    // 38036 in the message map.
    if (!m_pRecentOwners)
        m_pRecentOwners = std::make_unique<CRecentCommands>(3, nullptr, 0, 38034);
    ShowOwnerText();
    ShowFeatureText();
    UpdateControlStates();
}

// Tells which of the two forms the angle fields take. With 1 they show degrees and minutes
// followed by a letter; with 0 they show degrees, minutes and seconds, and a sign for the
// latitude. Both surface types count, but only with a body as owner; without a document the answer
// is 0.
int NXLocationUI::IsSurfaceMode()
{
    if (!m_pDocument)
        return 0;
    const int32_t type = m_pDocument->GetPositionType();
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    return (type == PositionType::Surface || type == PositionType::TrackSurface) && ot == OBJ_BODY ? 1 : 0;
}

void NXLocationUI::UpdateFromDocument()
{
    if (!IsReady())
        return;
    // Filling a field raises the same change notification as typing, and OnFieldChange ignores it
    // while tracking is 0. The former value is put back at the end, not a fixed 1, so a caller
    // that had tracking off keeps it off.
    const int32_t tracking = g_PanelEditTracking;
    g_PanelEditTracking = 0;
    const int32_t type = m_pDocument->GetPositionType();
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    double lon = 0, lat = 0, dist = 0;
    m_pDocument->GetPositionValue(lon, lat, dist);
    if (type != m_lastPositionType) {
        if (type == PositionType::Surface || type == PositionType::TrackSurface) {
            m_pWnd->SetControlText(kDistCaption, LoadText(IDS_HEIGHT));
            m_pWnd->SetControlText(kLonCaption, LoadText(IDS_CAPTION_LON));
            m_pWnd->SetControlText(kLatCaption, LoadText(IDS_CAPTION_LAT));
        } else if (type == PositionType::TrackBody) {
            m_pWnd->SetControlText(kDistCaption, LoadText(IDS_CAPTION_DIST));
            m_pWnd->SetControlText(kLonCaption, LoadText(IDS_LON) + " " + LoadText(IDS_ORBIT_DEGREE_MARK));
            m_pWnd->SetControlText(kLatCaption, LoadText(IDS_LAT) + " " + LoadText(IDS_ORBIT_DEGREE_MARK));
        } else {
            m_pWnd->SetControlText(kDistCaption, LoadText(IDS_CAPTION_DIST));
            m_pWnd->SetControlText(kLonCaption, LoadText(IDS_CAPTION_LON));
            m_pWnd->SetControlText(kLatCaption, LoadText(IDS_CAPTION_LAT));
        }
        m_pWnd->SetControlValue(kTypeButton, int(type));
    }
    // A new type or owner changes both names, while a move of the angles alone can only change the
    // feature. SetFoundLocation and OnSiteCommand store the new angles in advance so that the name
    // they have shown is not replaced here.
    if (type != m_lastPositionType || ot != m_lastOwnerType || oi != m_lastOwnerIndex) {
        ShowFeatureText();
        ShowOwnerText();
    } else if (lon != m_lastLon || lat != m_lastLat) {
        ShowFeatureText();
    }
    // Both calls must come before the last values are stored: UpdateControlStates compares the
    // type with the last one to choose the unit list, and RecordOwner, reached through
    // ShowCoordinates, needs the owner that is being left.
    UpdateControlStates();
    ShowCoordinates(IsSurfaceMode());
    // ShowOwnerText may have sent the observer home: what is stored is what was shown.
    m_lastPositionType = type;
    m_lastOwnerType = ot;
    m_lastOwnerIndex = oi;
    m_lastLon = lon;
    m_lastLat = lat;
    g_PanelEditTracking = tracking;
}

void NXLocationUI::ShowOwnerText()
{
    if (!IsReady())
        return;
    const int32_t type = m_pDocument->GetPositionType();
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    CString text;
    // This is tested before the owner, because OnPositionType gives a heliocentric position body
    // 10 as its owner and the label would otherwise show that body's name.
    if (type == PositionType::Heliocentric) {
        text.LoadString(IDS_HELIOCENTRIC);
    } else if (ot == OBJ_SPACECRAFT) {
        std::string name;
        m_pDocument->GetSelectedBodyName(name, OBJ_SPACECRAFT, nullptr);
        if (name.empty())
            text.LoadString(IDS_SPACECRAFT);
        else
            text = name.c_str();
    } else {
        char name[128] = "";
        // An owner that its layer no longer names (a user body that went away) sends the
        // observer home. Only a layer that names its objects can say so: kinds without a
        // name source keep their owner. Sending the observer home here, inside the update,
        // would start a refresh within this one; it is posted and the refresh follows it.
        if (!GetObjectName(ot, oi, name, sizeof name) && ot != 0 && oi != -1 && HasObjectNameSource(ot)) {
            // Command 38580 is handled by OnUserHome, which returns home and then refreshes.
            // Without a main window nobody could receive the message, so the document is sent home
            // at once.
            if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
                main->PostMessage(WM_COMMAND, 38580);
            else {
                m_pDocument->ReturnHome();
            }
        }
        text = name;
    }
    CString shown;
    // A text that is already shown is not set again, which saves a needless redraw.
    m_pWnd->GetControlString(kOwnerLabel, shown);
    if (shown != text)
        m_pWnd->SetControlText(kOwnerLabel, text);
}

void NXLocationUI::ShowFeatureText()
{
    if (!IsReady())
        return;
    CString name, shown;
    m_pManager->GetObjectMenus().GetSurfaceFeatureName(m_pDocument, name);
    m_pWnd->GetControlString(kFeatureLabel, shown);
    if (shown != name)
        m_pWnd->SetControlText(kFeatureLabel, name);
}

// Brings the angle fields into the form IsSurfaceMode asks for, picks the unit list and sets the
// observer button. It can be called at any time: controls are switched only when their present
// state differs from the wanted one.
void NXLocationUI::UpdateControlStates()
{
    if (!IsReady())
        return;
    bool changed = false;
    const bool surface = IsSurfaceMode() != 0;
    CWnd* seconds = m_pWnd->GetControl(kLonSec);
    // The field's own shown state tells the form: a panel built while its column is hidden
    // (at start-up, for another arrangement) has no control visible on the screen yet.
    const bool secondsShown = seconds && (seconds->GetStyle() & WS_VISIBLE) != 0;
    // The longitude seconds field stands for the whole group. If it is shown in surface form, the
    // seconds, their marks and the sign are hidden and the two letters appear; the other branch
    // does the reverse.
    if (surface && secondsShown) {
        for (int id : {kLonSec, kLonSecMark, kLatSign, kLatSec, kLatSecMark})
            m_pWnd->ShowControl(id, FALSE);
        m_pWnd->ShowControl(kLonLetter, TRUE);
        m_pWnd->ShowControl(kLatLetter, TRUE);
        changed = true;
    } else if (!surface && seconds && !secondsShown) {
        for (int id : {kLonSec, kLonSecMark, kLatSign, kLatSec, kLatSecMark})
            m_pWnd->ShowControl(id, TRUE);
        m_pWnd->ShowControl(kLonLetter, FALSE);
        m_pWnd->ShowControl(kLatLetter, FALSE);
        changed = true;
    }
    const int32_t type = m_pDocument->GetPositionType();
    if (type != m_lastPositionType) {
        // The list's lines must follow the order of the units for this type, since ShowUnit
        // scrolls to a line counted from the type's first unit. The two Track types share string
        // 799.
        const UINT list = type == PositionType::Surface ? 798 : type == PositionType::Heliocentric ? 800 : 799;
        m_pWnd->SetControlText(kUnitList, LoadText(list));
    }
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    m_pWnd->SetControlCheck(kObserverButton, m_pManager->IsObserverOpen());
    if (CWnd* b = m_pWnd->GetControl(kObserverButton)) {
        const BOOL enable = ot == OBJ_BODY || (ot == 0 && oi == 10);
        // The negations turn both values into plain true or false before comparing, as a BOOL may
        // be any nonzero number.
        if (!b->IsWindowEnabled() != !enable) {
            b->EnableWindow(enable);
            changed = true;
        }
    }
    // The window is repainted only after a switch of form or of the button, so an ordinary update
    // does not flicker.
    if (changed) {
        m_pWnd->Invalidate(TRUE);
        m_pWnd->UpdateWindow();
    }
}

// Writes the document's angles and distance into the fields, in the form the argument asks for. It
// also notes what it wrote, remembers the position for its owner and clears the edited mark.
// Writing sets off change notifications, so its callers switch tracking off first.
void NXLocationUI::ShowCoordinates(int surface)
{
    if (!IsReady())
        return;
    double lon = 0, lat = 0, dist = 0;
    m_pDocument->GetPositionValue(lon, lat, dist);
    // Longitude is brought into 0 to 360 degrees and latitude into -180 to 180: a longitude of -90
    // becomes 270, a latitude of 190 becomes -170. The sign is then shown apart from the digits.
    lon -= std::floor(lon / kFullTurn) * kFullTurn;
    lat -= std::floor((lat + kPiRounded) / kFullTurn) * kFullTurn;
    const bool negative = lat < 0;
    if (negative)
        lat = -lat;
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    char text[16];
    auto put = [&](int id, const char* format, int value) {
        std::snprintf(text, sizeof text, format, value);
        m_pWnd->SetControlText(id, text);
    };
    if (surface) {
        // The angle is rounded to whole minutes before it is split, so that 10 degrees 59.7
        // minutes becomes 660 and shows as 11 and 00; rounding the minutes by themselves could
        // show 60.
        int lonMin = int(lon / kPiRounded * 180 * 60 + 0.5);
        const int latMin = int(lat / kPiRounded * 180 * 60 + 0.5);
        int letter = 0;
        auto* letterEdit = dynamic_cast<CPanelEdit*>(m_pWnd->GetControl(kLonLetter));
        switch (BodyLongitudeConvention(oi)) {
        case kLongitudeEastWest:
            // 10800 minutes are 180 degrees, which still count as the first letter. A longitude of
            // 200 degrees is 12000 minutes and turns into 9600, shown as 160 degrees with the
            // second letter.
            if (lonMin >= 10801) {
                letter = 1;
                lonMin = 21600 - lonMin;
            }
            // The letter can be chosen here, as both directions are in use; with the other two
            // conventions it is read-only. KeepObject is the one flag carried over from before.
            if (letterEdit)
                letterEdit->SetFlags((letterEdit->GetFlags() & CPanelEdit::KeepObject) | CPanelEdit::ListMode);
            break;
        case kLongitudeWest:
            letter = 1;
            // Longitudes count the other way round on these bodies: 90 degrees, or 5400 minutes,
            // becomes 16200 and shows as 270. Zero is left alone, or it would show as 360.
            if (lonMin > 0)
                lonMin = 21600 - lonMin;
            if (letterEdit)
                letterEdit->SetFlags((letterEdit->GetFlags() & CPanelEdit::KeepObject) | CPanelEdit::ReadOnly);
            break;
        case kLongitudeEast:
            if (letterEdit)
                letterEdit->SetFlags((letterEdit->GetFlags() & CPanelEdit::KeepObject) | CPanelEdit::ReadOnly);
            break;
        }
        put(kLonDeg, "%03d", lonMin / 60);
        put(kLonMin, "%02d", lonMin % 60);
        m_pWnd->ScrollListField(kLonLetter, letter);
        put(kLatDeg, "%02d", latMin / 60);
        put(kLatMin, "%02d", latMin % 60);
        m_pWnd->ScrollListField(kLatLetter, negative ? 1 : 0);
        // The order is degrees, minutes and seconds of longitude, then the same for latitude.
        // ValidateField and ReadCoordinates pass these numbers to FieldNumber by index, so the
        // order must stay the same in both forms.
        const int16_t shown[6] = {int16_t(lonMin / 60), int16_t(lonMin % 60), 0,
                                  int16_t(latMin / 60), int16_t(latMin % 60), 0};
        std::memcpy(m_shownAngles, shown, sizeof shown);
    } else {
        // As above, but rounded to whole seconds: 10.5 degrees are 37800 seconds, which split into
        // 10, 30 and 00.
        const int lonSec = int(lon / kPiRounded * 180 * 3600 + 0.5);
        const int latSec = int(lat / kPiRounded * 180 * 3600 + 0.5);
        put(kLonDeg, "%03d", lonSec / 3600);
        put(kLonMin, "%02d", lonSec / 60 % 60);
        put(kLonSec, "%02d", lonSec % 60);
        put(kLatDeg, "%02d", latSec / 3600);
        put(kLatMin, "%02d", latSec / 60 % 60);
        put(kLatSec, "%02d", latSec % 60);
        m_pWnd->ScrollListField(kLatSign, negative ? 1 : 0);
        const int16_t shown[6] = {int16_t(lonSec / 3600), int16_t(lonSec / 60 % 60), int16_t(lonSec % 60),
                                  int16_t(latSec / 3600), int16_t(latSec / 60 % 60), int16_t(latSec % 60)};
        std::memcpy(m_shownAngles, shown, sizeof shown);
    }
    // The document keeps the distance in astronomical units, and the factor converts it to the
    // unit shown; ReadCoordinates divides by the same factor on the way back.
    const int16_t unit = ChooseDistanceUnit(m_pDocument, dist);
    ShowUnit(unit);
    char number[64];
    FormatSignificant(dist * g_DistanceUnitFactor[unit], 4, number, sizeof number);
    m_pWnd->SetControlText(kDistance, number);
    // An owner of type 0 is neither remembered nor moves the previous owner into the recent list.
    if (ot != 0) {
        RememberPosition();
        RecordOwner();
    }
    // The fields now agree with the document, so ReadCoordinates has nothing to take over until
    // the next edit.
    m_edited = 0;
}

void NXLocationUI::ShowUnit(int16_t unit)
{
    int16_t first = 0, last = 0;
    GetDistanceUnitRange(m_pDocument->GetPositionType(), first, last);
    m_pWnd->ScrollListField(kUnitList, unit - first);
}

// The reverse of ShowUnit. The result is held within the type's range, because ReadCoordinates
// uses it as an index into the factor table.
int16_t NXLocationUI::GetUnitFromField()
{
    int16_t first = 0, last = 0;
    GetDistanceUnitRange(m_pDocument->GetPositionType(), first, last);
    const int unit = first + m_pWnd->GetListFieldLine(kUnitList);
    return int16_t(unit < first ? first : unit > last ? last : unit);
}

// Stores the owner being left, not the new one, so it must run while the last owner members still
// hold the former owner.
void NXLocationUI::RecordOwner()
{
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    if (ot == OBJ_NONE || oi == -1 || (ot == m_lastOwnerType && oi == m_lastOwnerIndex))
        return;
    // Right after BuildControls the last index is -1, so there is no former owner to store.
    if (m_lastOwnerType == OBJ_NONE || m_lastOwnerIndex == -1 || !m_pRecentOwners)
        return;
    char name[128] = "";
    GetObjectName(m_lastOwnerType, m_lastOwnerIndex, name, sizeof name);
    m_pRecentOwners->UpdateMenu(name);
    char statement[64];
    // OnRecentOwner executes this statement to select the owner again, while the name passed above
    // is what the menu shows.
    std::snprintf(statement, sizeof statement, "SET POSITION OWNER\t%d %d;", m_lastOwnerType, m_lastOwnerIndex);
    m_pRecentOwners->AddCommand(statement);
}

// ---- Texts for other subsystems ------------------------------------------------------

void NXLocationUI::GetOwnerText(CString& out)
{
    out.Empty();
    if (IsReady())
        m_pWnd->GetControlString(kOwnerLabel, out);
}

// Joins the number and the unit just as the fields show them, so an edit not yet committed is
// included.
void NXLocationUI::GetDistanceText(CString& out)
{
    out.Empty();
    if (!IsReady())
        return;
    CString unit;
    m_pWnd->GetControlString(kDistance, out);
    GetListFieldText(kUnitList, unit);
    out += unit;
}

void NXLocationUI::GetCoordinatesText(CString& out)
{
    out.Empty();
    if (!IsReady())
        return;
    auto field = [&](int id) {
        CString s;
        m_pWnd->GetControlString(id, s);
        return s;
    };
    CString lonLine = LoadText(IDS_LON) + " " + field(kLonDeg) + field(kLonDegMark) + field(kLonMin) + "'";
    CString latLine = LoadText(IDS_LAT) + " " + field(kLatDeg) + field(kLatDegMark) + field(kLatMin) + "'";
    // The angles are put together in the same two forms that ShowCoordinates writes, read from the
    // fields and not from the document.
    if (IsSurfaceMode()) {
        CString letter;
        GetListFieldText(kLonLetter, letter);
        lonLine += letter;
        GetListFieldText(kLatLetter, letter);
        latLine += letter;
    } else {
        lonLine += field(kLonSec) + field(kLonSecMark);
        latLine += field(kLatSec) + field(kLonSecMark);
        CString sign;
        GetListFieldText(kLatSign, sign);
        latLine = sign + latLine;
    }
    out = lonLine + latLine;
}

// Call it once the document holds the found place: the angles to compare with are read from there,
// and the two number arguments are not used. A null name clears the label.
void NXLocationUI::SetFoundLocation(double /*lon*/, double /*lat*/, LPCSTR name)
{
    if (!IsReady())
        return;
    m_pWnd->SetControlText(kFeatureLabel, name ? name : "");
    // The document keeps longitudes in 0..2 pi (a west one as 2 pi less its distance from
    // Greenwich): the next update compares with what it stores, else it names whatever
    // feature lies nearest instead of the place found.
    double storedDist = 0;
    m_pDocument->GetPositionValue(m_lastLon, m_lastLat, storedDist);
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    m_lastOwnerIndex = oi;
}

// The reference plane follows from the position type: the horizon for Surface, the object's
// equator for TrackSurface and the ecliptic for the rest. Set the type first, as SetOwner and
// OnPositionType do.
void NXLocationUI::ResetRollReference()
{
    if (!m_pDocument)
        return;
    const int32_t type = m_pDocument->GetPositionType();
    const int32_t plane = type == PositionType::TrackSurface ? BasePlane::ObjectEquator
                          : type == PositionType::Surface   ? BasePlane::Horizon
                                                            : BasePlane::Ecliptic;
    m_pDocument->SetRollRefPlane(plane);
    m_pDocument->SetRollAngle(0);
}

// ---- Owners and remembered positions ---------------------------------------------------

int NXLocationUI::OwnerKey(int32_t type, int32_t index) const
{
    switch (type) {
    case OBJ_BODY: return index;
    case OBJ_ASTEROID: return 200;
    case OBJ_COMET: return 300;
    case OBJ_SPACECRAFT: return 400;
    default: return -1;
    }
}

const NXLocationUI::SavedPosition* NXLocationUI::FindSaved(int32_t type, int32_t index) const
{
    const auto it = m_savedPositions.find(OwnerKey(type, index));
    return it == m_savedPositions.end() || OwnerKey(type, index) == -1 ? nullptr : &it->second;
}

// Looks up the owner that the document has now, so the new owner must be set before the call.
// Returns 0 and changes nothing when no position is stored for it.
int NXLocationUI::RestorePosition()
{
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    const SavedPosition* s = FindSaved(ot, oi);
    if (!s)
        return 0;
    // The type goes first, since the document checks a distance against the limits of its type.
    m_pDocument->SetPositionType(s->type, 1);
    m_pDocument->SetPositionValue(s->lon, s->lat, s->dist, 1);
    return 1;
}

void NXLocationUI::RememberPosition()
{
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    const int key = OwnerKey(ot, oi);
    if (key == -1)
        return;
    SavedPosition s{};
    m_pDocument->GetPositionValue(s.lon, s.lat, s.dist);
    s.type = m_pDocument->GetPositionType();
    m_savedPositions[key] = s;
}

// The radius is in kilometres, and callers divide by kAuKm; owners that are not bodies give 0.
double NXLocationUI::OwnerRadius() const
{
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    return ot == OBJ_BODY ? GetPlanetRadius(oi) : 0;
}

// Gives the position a starting distance that suits its type and owner, keeps the angles, and
// points the view to match. It reads type and owner from the document, so both must be set before
// the call.
void NXLocationUI::ResetDistanceForType()
{
    double lon = 0, lat = 0, dist = 0;
    m_pDocument->GetPositionValue(lon, lat, dist);
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    const double r = OwnerRadius();
    const int32_t type = m_pDocument->GetPositionType();
    switch (type) {
    case PositionType::Heliocentric: dist = 5; break;
    case PositionType::Surface: dist = 0; break;
    // Three radii here against four for a body below: the two types differ by one radius, as do
    // the 0.4 and 1.4 radii in OnDistanceCommand.
    case PositionType::TrackSurface: dist = 3 * r / kAuKm; break;
    default:
        // The inner figures are kilometres: 29920 km for a comet is about 0.0002 astronomical
        // units, 2992 km for an asteroid a tenth of that, and any other owner gets 1 km.
        dist = (ot == OBJ_BODY ? 4 * r : ot == OBJ_COMET ? 29920 : ot == OBJ_ASTEROID ? 2992 : 1) / kAuKm;
        break;
    }
    m_pDocument->SetPositionValue(lon, lat, dist, 1);
    // Away from the surface the view is centred on the owner; on the surface it is turned to the
    // horizon instead.
    if (type != PositionType::Surface)
        m_pDocument->SetCenterOn(ot, oi);
    else
        LookAtHorizon(*m_pDocument);
}

// Moves the observer to another object. If a position is remembered for that owner it is taken up
// again, otherwise a default type and distance are set and remembered. The roll, the controls and
// the document are then brought in line. Choosing the present owner again does nothing.
void NXLocationUI::SetOwner(int32_t type, int32_t index)
{
    if (!IsReady())
        return;
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    if (ot == type && oi == index)
        return;
    // The owner is set before anything else, because RestorePosition and ResetDistanceForType read
    // it back from the document.
    m_pDocument->SetPositionOwner(type, index, 1);
    const int32_t typeBefore = m_pDocument->GetPositionType();
    if (RestorePosition()) {
        // The view is turned to the horizon when the observer comes down from elsewhere. Going
        // from one surface straight to another keeps the direction of view.
        if (typeBefore != PositionType::Surface)
            LookAtHorizon(*m_pDocument);
    } else {
        // A body can be followed above its surface; other kinds of object have no surface form
        // here and are followed as a whole.
        m_pDocument->SetPositionType(type == OBJ_BODY ? PositionType::TrackSurface : PositionType::TrackBody, 1);
        ResetDistanceForType();
        RememberPosition();
    }
    if (m_pDocument->GetPositionType() != PositionType::Surface)
        m_pDocument->SetCenterOn(type, index);
    ResetRollReference();
    UpdateControlStates();
    m_pDocument->Refresh(nullptr, 0, nullptr);
}

// The place in the menu is the body's index, so no table is needed.
void NXLocationUI::OnSolarSystemMenu(UINT id)
{
    SetOwner(OBJ_BODY, int32_t(id) - int32_t(kSolarSystemMenuFirst));
}

void NXLocationUI::OnAsteroidMenu(UINT id)
{
    // The place in the menu is not the object's number: it is looked up in the list the menu was
    // made from, and an id outside that list is ignored.
    const int i = int(id) - int(kAsteroidMenuFirst);
    ObjectMenus& menus = m_pManager->GetObjectMenus();
    if (i >= 0 && i < menus.GetAsteroidCount())
        SetOwner(OBJ_ASTEROID, menus.GetObjectIds(kAsteroids)[size_t(i)]);
}

void NXLocationUI::OnCometMenu(UINT id)
{
    const int i = int(id) - int(kCometMenuFirst);
    ObjectMenus& menus = m_pManager->GetObjectMenus();
    if (i < 0 || i >= menus.GetCometCount() || !m_pDocument)
        return;
    // The owner becomes the index that ChooseCometElementSet returns, which need not be the one
    // listed in the menu.
    int32_t comet = menus.GetObjectIds(kComets)[size_t(i)];
    SetOwner(OBJ_COMET, ChooseCometElementSet(comet));
}

// ---- Commands --------------------------------------------------------------------------

void NXLocationUI::OnExpand()
{
    if (!IsReady() || !m_pExpanded)
        return;
    *m_pExpanded = !*m_pExpanded;
    // The controls stay as they are; the new height means that the columns must be laid out again.
    m_pWnd->SizeToLayout(*m_pExpanded ? 3 : 4);
    m_pManager->RelayoutColumns();
}

void NXLocationUI::OnPositionType(UINT id)
{
    if (!IsReady())
        return;
    // Command ids 37736 to 37739 stand for the types 0 to 3, in the order of the PositionType
    // values.
    const int32_t type = int32_t(id) - 37736;
    if (type == m_pDocument->GetPositionType())
        return;
    // Type and owner are stored before the next two calls, since ResetDistanceForType and
    // ResetRollReference work from what the document holds.
    m_pDocument->SetPositionType(type, 1);
    if (type == PositionType::Heliocentric)
        m_pDocument->SetPositionOwner(OBJ_BODY, 10, 1);
    ResetDistanceForType();
    ResetRollReference();
    if (type != PositionType::Heliocentric)
        RememberPosition();
    m_pDocument->Refresh(nullptr, 0, nullptr);
}

void NXLocationUI::OnUpdatePositionType(CCmdUI* ui)
{
    if (!m_pDocument)
        return;
    const int32_t type = m_pDocument->GetPositionType();
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    // The first two types need a body as owner and the third takes any owner, but all three are
    // greyed in a heliocentric position; choosing an owner through SetOwner is the way back from
    // there.
    switch (ui->m_nID) {
    case 37736:
    case 37737: ui->Enable(ot == OBJ_BODY && type != PositionType::Heliocentric); break;
    case 37738: ui->Enable(type != PositionType::Heliocentric); break;
    default: ui->Enable(TRUE); break;
    }
}

void NXLocationUI::OnDistanceUnit(UINT id)
{
    if (!IsReady())
        return;
    const int16_t unit = int16_t(int(id) - 38561);
    if (unit == m_pDocument->GetDistanceUnit())
        return;
    // The number in the field stays and just its unit changes. Marking the panel as edited makes
    // the next loss of focus read that number in the new unit, so a 5 shown in one unit becomes 5
    // of the other.
    ShowUnit(unit);
    m_pDocument->SetDistanceUnit(unit);
    m_edited = 1;
    g_PanelEditsCommitted = 0;
}

void NXLocationUI::ApplyPosition(double lon, double lat, double dist)
{
    m_pDocument->SetPositionValue(lon, lat, dist, 1);
    m_pDocument->Refresh(nullptr, 0, nullptr);
}

// Moves the observer to a listed site on the present owner. The name and the angles last shown are
// set before the refresh, so that an update finds no difference and leaves the site's name in the
// label.
void NXLocationUI::OnSiteCommand(UINT id)
{
    if (!IsReady())
        return;
    const SiteList* list = nullptr;
    // The id tells both list and entry: 39117 falls in the block from 39115, the Earth's cities,
    // and is entry 2, the third site. An id past the end of a shorter list is ignored below.
    for (const SiteList& l : kSiteLists)
        if (id >= l.first && id < l.first + kMaxSiteEntries)
            list = &l;
    if (!list)
        return;
    const std::vector<SiteEntry>& sites = m_pManager->GetObjectMenus().GetSites(list->kind);
    const size_t entry = id - list->first;
    if (entry >= sites.size())
        return;
    m_lastOwnerIndex = list->body;
    const SiteEntry& e = sites[entry];
    double lon = 0, lat = 0, dist = 0;
    m_pDocument->GetPositionValue(lon, lat, dist);
    // The site's height is used when standing on the surface; an observer above it keeps the
    // distance and moves over the site.
    if (m_pDocument->GetPositionType() == PositionType::Surface)
        dist = e.height;
    m_pDocument->SetPositionValue(e.longitude, e.latitude, dist, 1);
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    // Body 2 is the Earth. The call follows the change of position, as it also does in
    // ReadCoordinates.
    if (ot == OBJ_BODY && oi == 2)
        m_pDocument->SetTimeZone(1);
    RememberPosition();
    m_lastLon = e.longitude;
    m_lastLat = e.latitude;
    // The document may have wrapped the angles: what the next update compares with.
    double storedLon = 0, storedLat = 0, storedDist = 0;
    m_pDocument->GetPositionValue(storedLon, storedLat, storedDist);
    m_lastLon = storedLon;
    m_lastLat = storedLat;
    CString name;
    // The label takes the text of the menu item itself, found by its command id.
    if (CMenu* menu = m_pManager->GetObjectMenus().GetSiteMenu(list->kind))
        menu->GetMenuString(id, name, MF_BYCOMMAND);
    m_pWnd->SetControlText(kFeatureLabel, name);
    m_pDocument->Refresh(nullptr, 0, nullptr);
}

void NXLocationUI::OnRecentOwner(UINT id)
{
    if (!IsReady() || !m_pRecentOwners)
        return;
    const int entry = int(id) - 38034;
    if (entry < 0 || entry >= m_pRecentOwners->GetSize())
        return;
    // The stored statement sets the owner and nothing more. The owner is read back and then
    // cleared, because SetOwner returns at once when the owner is already the one asked for and
    // would skip the distance, the view and the roll.
    m_pRecentOwners->Execute(entry, m_pDocument);
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    m_pDocument->SetPositionOwner(OBJ_NONE, -1, 1);
    SetOwner(ot, oi);
}

void NXLocationUI::OnUpdateRecentOwner(CCmdUI* ui)
{
    ui->Enable(m_pRecentOwners && m_pRecentOwners->GetSize() > 0);
}

void NXLocationUI::OnUpdateBodyHeight(CCmdUI* ui)
{
    int32_t ot = 0, oi = -1;
    if (m_pDocument)
        m_pDocument->GetPositionOwner(ot, oi);
    ui->Enable(ot == OBJ_BODY);
}

void NXLocationUI::OnUpdateMappedHeight(CCmdUI* ui)
{
    int32_t ot = 0, oi = -1;
    if (m_pDocument)
        m_pDocument->GetPositionOwner(ot, oi);
    // Limited to the four bodies with site lists, as the two items concerned have map texts and
    // distances of 0.4 and 1.4 radii.
    ui->Enable(IsMappedBody(ot, oi));
}

void NXLocationUI::OnUserHome()
{
    if (!IsReady())
        return;
    m_pDocument->ReturnHome();
    m_pDocument->Refresh(nullptr, 0, nullptr);
}

void NXLocationUI::OnInverse()
{
    if (!IsReady())
        return;
    double lon = 0, lat = 0, dist = 0;
    m_pDocument->GetPositionValue(lon, lat, dist);
    // The opposite point of the globe: longitude 30, latitude 50 becomes 210 and -50. A sum beyond
    // a full turn is wrapped by ShowCoordinates when it is shown.
    ApplyPosition(lon + kPiRounded, -lat, dist);
}

void NXLocationUI::OnRelativePosition(UINT id)
{
    if (!IsReady())
        return;
    double lon = 0, lat = 0, dist = 0;
    m_pDocument->GetPositionValue(lon, lat, dist);
    // On the surface the observer is set on the ground, as the height of the old place means
    // nothing at the new one.
    if (m_pDocument->GetPositionType() == PositionType::Surface)
        dist = 0;
    switch (id) {
    // The poles leave the longitude as it was; the four other choices are points on the equator a
    // quarter turn apart.
    case 38583: lat = kQuarterTurn; break;
    case 38584: lat = -kQuarterTurn; break;
    case 38585: lon = 0; lat = 0; break;
    case 38586: lon = kPiRounded; lat = 0; break;
    case 38587: lon = -kQuarterTurn; lat = 0; break;
    case 38588: lon = kQuarterTurn; lat = 0; break;
    default: return;
    }
    ApplyPosition(lon, lat, dist);
}

void NXLocationUI::OnSunlightPosition(UINT id)
{
    if (!IsReady())
        return;
    double lon = 0, lat = 0, dist = 0;
    m_pDocument->GetPositionValue(lon, lat, dist);
    // The same six directions as in OnRelativePosition, but with the poles last and the distance
    // kept for each type, so the two id ranges cannot share one table.
    switch (id) {
    case 38596: lon = 0; lat = 0; break;
    case 38597: lon = kPiRounded; lat = 0; break;
    case 38598: lon = -kQuarterTurn; lat = 0; break;
    case 38599: lon = kQuarterTurn; lat = 0; break;
    case 38600: lat = kQuarterTurn; break;
    case 38601: lat = -kQuarterTurn; break;
    default: return;
    }
    ApplyPosition(lon, lat, dist);
}

// Sets a new distance and keeps the angles. The ids fall into three groups: multiples of the
// present distance, fixed orbit sizes, and single heights or distances; ids in the range that none
// of these covers change nothing.
void NXLocationUI::OnDistanceCommand(UINT id)
{
    if (!IsReady())
        return;
    double lon = 0, lat = 0, dist = 0;
    m_pDocument->GetPositionValue(lon, lat, dist);
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    const double r = ot == OBJ_BODY ? GetPlanetRadius(oi) : 0;
    static const double kFactors[8] = {2, 3, 5, 10, 1.0 / 2, 1.0 / 3, 1.0 / 5, 1.0 / 10};
    static const double kOrbits[9] = {0.3871, 0.7233, 1.0, 1.5237, 5.2028, 9.5388, 19.1914, 30.0611, 39.5294};
    if (id >= 39392 && id <= 39399) {
        // The first four ids multiply by 2, 3, 5 and 10. The next four divide by the same numbers:
        // 39398 picks 1/5, whose reciprocal 5 is the divisor.
        dist = id <= 39395 ? dist * kFactors[id - 39392] : dist / (1 / kFactors[id - 39392]);
    } else if (id >= 39425 && id <= 39433) {
        // These are mean distances of the planets from the Sun in astronomical units, so they need
        // no conversion; 39427 gives 1.0, the Earth's.
        dist = kOrbits[id - 39425];
    } else {
        switch (id) {
        case 39400: dist = 0; break;
        // Heights in kilometres, converted to the document's unit.
        case 39401: dist = 4.808 / kAuKm; break;
        case 39402: dist = 6.194 / kAuKm; break;
        case 39403: dist = 8.848 / kAuKm; break;
        case 39408: dist = 24 / kAuKm; break;
        case 39409:
            // For an owner that is not a body there is no radius, and the distance stays as it is.
            if (ot == OBJ_BODY)
                dist = r / kAuKm;
            break;
        case 39411: dist = 0.4 * r / kAuKm; break;
        case 39413:
        // About one metre in astronomical units: as good as the centre, yet not a distance of
        // zero.
        case 39424: dist = 6.684587124055794e-12; break;
        case 39414:
            if (ot == OBJ_BODY)
                dist = 2 * r / kAuKm;
            break;
        case 39416: dist = 1.4 * r / kAuKm; break;
        default: return;
        }
    }
    ApplyPosition(lon, lat, dist);
}

// ---- Editing ---------------------------------------------------------------------------

void NXLocationUI::ValidateField(int id)
{
    char text[32] = "";
    m_pWnd->GetControlText(id, text, sizeof text);
    // An empty field is normal while a number is being retyped, so it is not reported.
    if (!text[0])
        return;
    const int value = std::atoi(text);
    const bool surface = IsSurfaceMode() != 0;
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    // Where longitudes carry a choice of letter they run to 180; in all other cases they run to
    // 360.
    const int lonLimit = !surface ? 360 : BodyLongitudeConvention(oi) == kLongitudeEastWest ? 180 : 360;
    char corrected[16];
    if (id == kLonDeg || id == kLatDeg) {
        const bool lonField = id == kLonDeg;
        const int limit = lonField ? lonLimit : 90;
        const int minId = lonField ? kLonMin : kLatMin, secId = lonField ? kLonSec : kLatSec;
        // The limit itself is allowed only with nothing after it: 90 00 is a latitude, 90 30 is
        // not. In surface form the seconds are hidden and do not count.
        const int zero = FieldNumber(m_pWnd, minId, m_shownAngles[lonField ? 1 : 4]) == 0 && (surface || FieldNumber(m_pWnd, secId, m_shownAngles[lonField ? 2 : 5]) == 0);
        if ((value < limit && value >= 0) || (zero && value == limit))
            return;
        // Typing 90 over a field with 30 minutes is accepted, and the minutes are cleared to make
        // it valid.
        if (value == limit) {
            SetFieldQuietly(m_pWnd, minId, "00");
            if (!surface)
                SetFieldQuietly(m_pWnd, secId, "00");
            return;
        }
        SetFieldQuietly(m_pWnd, minId, "00");
        if (!surface)
            SetFieldQuietly(m_pWnd, secId, "00");
        // Beyond the limit, the value offered instead is the limit itself: 180 or 360 for a
        // longitude, 90 for a latitude.
        std::snprintf(corrected, sizeof corrected, "%d", lonField && surface ? limit : lonField ? 360 : 90);
        ReportBadValue(text, corrected, id);
        return;
    }
    if (id == kLonMin || id == kLonSec || id == kLatMin || id == kLatSec) {
        // Zero fits any number of degrees. A text starting with a minus goes on to the checks
        // below, even if it reads as 0.
        if (value == 0 && text[0] != '-')
            return;
        if (value < 0 || value >= 60) {
            ReportBadValue(text, "59", id);
            return;
        }
        const bool lonField = id == kLonMin || id == kLonSec;
        const int degId = lonField ? kLonDeg : kLatDeg;
        const int limit = lonField ? lonLimit : 90;
        // Minutes or seconds above zero cannot follow the limit, so the degrees step back by one:
        // 180 with 30 typed into the minutes becomes 179 30.
        if (FieldNumber(m_pWnd, degId, m_shownAngles[lonField ? 0 : 3]) == limit) {
            std::snprintf(corrected, sizeof corrected, lonField ? "%03d" : "%02d", limit - 1);
            SetFieldQuietly(m_pWnd, degId, corrected);
        }
    }
}

void NXLocationUI::OnFieldChange(UINT id)
{
    // Tracking is 0 while the panel fills its own fields, so what gets past this line is the
    // user's typing.
    if (!g_PanelEditTracking || !IsReady())
        return;
    m_edited = 1;
    // Lets the next loss of focus commit the edit.
    g_PanelEditsCommitted = 0;
    ValidateField(int(id));
}

void NXLocationUI::OnFieldKillFocus(UINT)
{
    // One commit serves all edits since the last; moving through fields without changing them
    // stops here.
    if (g_PanelEditsCommitted == 1 || !IsReady())
        return;
    // Set before the fields are read, so that a further loss of focus during the work returns at
    // once.
    g_PanelEditsCommitted = 1;
    const int32_t tracking = g_PanelEditTracking;
    g_PanelEditTracking = 0;
    ReadCoordinates(0);
    // Shows the position as the document stored it, which may differ from what was typed, for
    // instance after a limit was applied.
    ShowCoordinates(IsSurfaceMode());
    g_PanelEditTracking = tracking;
}

// The reverse of ShowCoordinates: turns the fields into radians and astronomical units and stores
// them in the document. The last argument is handed on to the document's SetPositionValue.
void NXLocationUI::ReadCoordinates(int warn)
{
    // Without an edit the fields must not be read back: they hold rounded numbers, and storing
    // them would shift the position by up to half a minute or second of arc.
    if (!m_edited)
        return;
    m_edited = 0;
    if (!IsReady())
        return;
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    double lon = 0, lat = 0;
    if (IsSurfaceMode()) {
        int value = FieldNumber(m_pWnd, kLonDeg, m_shownAngles[0]) * 60 + FieldNumber(m_pWnd, kLonMin, m_shownAngles[1]);
        switch (BodyLongitudeConvention(oi)) {
        case kLongitudeEastWest:
            // Undoes the folding done for display: 160 degrees with the second letter is 9600
            // minutes and becomes 12000, or 200 degrees. Zero is left alone, or it would become a
            // full turn.
            if (m_pWnd->GetListFieldLine(kLonLetter) == 1 && value > 0)
                value = 21600 - value;
            break;
        case kLongitudeWest:
            if (value > 0)
                value = 21600 - value;
            break;
        case kLongitudeEast: break;
        }
        lon = value * kPiRounded / 180 / 60;
        lat = (FieldNumber(m_pWnd, kLatDeg, m_shownAngles[3]) * 60 + FieldNumber(m_pWnd, kLatMin, m_shownAngles[4])) * kPiRounded / 180 / 60;
        if (m_pWnd->GetListFieldLine(kLatLetter) == 1)
            lat = -lat;
    } else {
        // The seconds are added up in floating point, and all three fields count here because the
        // seconds are shown in this form.
        lon = (FieldNumber(m_pWnd, kLonDeg, m_shownAngles[0]) * 3600.0 + FieldNumber(m_pWnd, kLonMin, m_shownAngles[1]) * 60 + FieldNumber(m_pWnd, kLonSec, m_shownAngles[2])) * kPiRounded /
              180 / 3600;
        lat = (FieldNumber(m_pWnd, kLatDeg, m_shownAngles[3]) * 3600.0 + FieldNumber(m_pWnd, kLatMin, m_shownAngles[4]) * 60 + FieldNumber(m_pWnd, kLatSec, m_shownAngles[5])) * kPiRounded /
              180 / 3600;
        if (m_pWnd->GetListFieldLine(kLatSign) == 1)
            lat = -lat;
    }
    char text[64] = "";
    m_pWnd->GetControlText(kDistance, text, sizeof text);
    // The unit belongs to the number beside it, so it is read and stored before the number is
    // converted.
    const int16_t unit = GetUnitFromField();
    m_pDocument->SetDistanceUnit(unit);
    double dist = std::atof(text) / g_DistanceUnitFactor[unit];
    // The text may read as infinity or as no number at all, since atof accepts both.
    if (!std::isfinite(dist))
        dist = 0;   // the document's check brings it within the type's limits
    m_pDocument->SetPositionValue(lon, lat, dist, warn);
    if (ot == OBJ_BODY && oi == 2)
        m_pDocument->SetTimeZone(1);
}

// Sets the state of two entries in menu 772 just before it is used, finding them by position: the
// fourth popup, and within it the first two items. Reordering that menu means changing these
// numbers.
void NXLocationUI::PrepareMenu(UINT menuId, CMenu* popup)
{
    if (menuId != 772 || !popup || !m_pDocument)
        return;
    CMenu* relative = popup->GetSubMenu(3);
    if (!relative || relative->GetMenuItemCount() < 2)
        return;
    relative->EnableMenuItem(0, MF_BYPOSITION | (IsSurfaceMode() ? MF_ENABLED : MF_GRAYED));
    CMenu* sunlight = relative->GetSubMenu(1);
    // Goes by the type last shown in the panel, while the line for the first item asks the
    // document.
    const UINT grey = m_lastPositionType == PositionType::TrackBody ? MF_ENABLED : MF_GRAYED;
    if (sunlight)
        relative->ModifyMenu(1, MF_BYPOSITION | MF_POPUP | grey, UINT_PTR(sunlight->GetSafeHmenu()), LoadText(IDS_ORBIT_MENU));
}

// ---- Menus -----------------------------------------------------------------------------

CMenu* NXLocationUI::GetPopupMenu(UINT menuId)
{
    if (!IsReady() || !m_ownerMenu.GetSafeHmenu() || !m_distanceMenu.GetSafeHmenu() || !m_siteMenu.GetSafeHmenu())
        return nullptr;
    CMenu* result = nullptr;
    switch (menuId) {
    case IDR_LOCATION_OWNER:
        m_pManager->GetObjectMenus().UpdateSelectedObjectEntries(m_pDocument);
        BuildOwnerMenu();
        result = &m_ownerMenu;
        break;
    case IDR_LOCATION_DISTANCE:
        BuildDistanceMenu();
        result = &m_distanceMenu;
        break;
    case IDR_LOCATION_SITES:
        PrepareSiteMenu();
        result = &m_siteMenu;
        break;
    default: return nullptr;
    }
    // The object menus are shared, and this names the panel that their choices are meant for;
    // OnSolarSystemMenu, OnAsteroidMenu and OnCometMenu take ids from them and have no entry in
    // the message map.
    g_ObjectMenuTarget = this;
    return result;
}

void NXLocationUI::BuildOwnerMenu()
{
    CMenu* popup = m_ownerMenu.GetSubMenu(0);
    if (!popup)
        return;
    ObjectMenus& menus = m_pManager->GetObjectMenus();
    // The first three popups are the manager's menus: taken out (not destroyed) and put in anew.
    ReleaseBorrowedPopups(popup, menus);
    while (popup->GetMenuItemCount() > 0 && popup->GetMenuItemID(0) != kSpacecraftCommand)
        popup->DeleteMenu(0, MF_BYPOSITION);
    const struct { CMenu* menu; UINT text; } borrowed[3] = {
        {menus.GetSolarSystemMenu(), 3247}, {menus.GetCatalogueMenu(kAsteroids), 142}, {menus.GetCatalogueMenu(kComets), 143}};
    int position = 0;
    for (const auto& b : borrowed) {
        CString text = LoadText(b.text);
        // A menu that does not exist is replaced by a greyed item with the same text, so the
        // positions do not shift.
        if (b.menu && b.menu->GetSafeHmenu())
            popup->InsertMenu(UINT(position), MF_BYPOSITION | MF_POPUP, UINT_PTR(b.menu->GetSafeHmenu()), text);
        else
            popup->InsertMenu(UINT(position), MF_BYPOSITION | MF_STRING | MF_GRAYED, 0, text);
        ++position;
    }
    std::string name;
    if (m_pDocument)
        m_pDocument->GetSelectedBodyName(name, OBJ_SPACECRAFT, nullptr);
    // Without a selected spacecraft the item is greyed under its general name; otherwise it bears
    // the spacecraft's own.
    if (name.empty())
        popup->ModifyMenu(kSpacecraftCommand, MF_BYCOMMAND | MF_STRING | MF_GRAYED, kSpacecraftCommand, LoadText(IDS_SPACECRAFT));
    else
        popup->ModifyMenu(kSpacecraftCommand, MF_BYCOMMAND | MF_STRING, kSpacecraftCommand, name.c_str());
    // "Previous": the recent owners, newest first.
    const int last = int(popup->GetMenuItemCount()) - 1;
    // This popup is found as the last item of the menu, so nothing may be added after it.
    if (CMenu* previous = last >= 0 ? popup->GetSubMenu(last) : nullptr) {
        while (previous->GetMenuItemCount() > 0)
            previous->DeleteMenu(0, MF_BYPOSITION);
        if (m_pRecentOwners) {
            const auto& labels = m_pRecentOwners->GetLabels();
            // The id is 38034 plus the label's index, and OnRecentOwner subtracts it again to find
            // the entry to execute.
            for (size_t i = 0; i < labels.size(); ++i)
                previous->AppendMenu(MF_STRING, 38034 + UINT(i), labels[i].c_str());
        }
    }
}

void NXLocationUI::BuildDistanceMenu()
{
    // The menu is loaded afresh each time, because the changes below delete and rename items for
    // one position type and could not be undone for the next.
    m_distanceMenu.DestroyMenu();
    m_distanceMenu.Attach(NXLoadMenu(IDR_LOCATION_DISTANCE));
    CMenu* popup = m_distanceMenu.GetSubMenu(0);
    if (!popup)
        return;
    const int32_t type = m_pDocument->GetPositionType();
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    char owner[128] = "";
    GetObjectName(ot, oi, owner, sizeof owner);
    // Units first.
    const UINT unitsMenu = type == PositionType::Surface        ? IDR_SURFACE_HEIGHT_UNITS
                           : type == PositionType::TrackSurface ? IDR_TRACK_SURFACE_UNITS
                           : type == PositionType::TrackBody    ? IDR_TRACK_BODY_UNITS
                                                                : IDR_SUN_DISTANCE_UNITS;
    // Takes the first popup out of another menu resource and puts it into this one.
    auto insertPopup = [&](UINT menuId, int position) {
        CMenu loaded;
        if (!loaded.Attach(NXLoadMenu(menuId)))
            return;
        CMenu* sub = loaded.GetSubMenu(0);
        if (!sub)
            return;
        CString title;
        loaded.GetMenuString(0, title, MF_BYPOSITION);
        // The handle and title are fetched while the popup is still in its menu. It is then
        // removed, or it would be destroyed together with the temporary menu when the function
        // ends; from the insertion on it belongs to the distance menu.
        const HMENU handle = sub->GetSafeHmenu();
        loaded.RemoveMenu(0, MF_BYPOSITION);
        popup->InsertMenu(UINT(position), MF_BYPOSITION | MF_POPUP, UINT_PTR(handle), title);
    };
    insertPopup(unitsMenu, 0);
    // Positions now: 0 Units, 1 separator, 2 "Owner surface", 3 "Owner center", 4, 5 separators.
    switch (type) {
    case PositionType::Surface: {
        // The original height-zero item goes, and the centre item takes over its id 39400 with the
        // text for the owner's surface.
        popup->DeleteMenu(39400, MF_BYCOMMAND);
        const CString text = CString(owner) + " " + LoadText(IDS_SURFACE);
        popup->ModifyMenu(39413, MF_BYCOMMAND | MF_STRING, 39400, text);
        // Mountain heights exist for the Earth and Mars; position 4 lies between the two remaining
        // separators.
        if (ot == OBJ_BODY && oi == 2)
            insertPopup(IDR_EARTH_MOUNTAINS, 4);
        else if (ot == OBJ_BODY && oi == 3)
            insertPopup(IDR_MARS_MOUNTAINS, 4);
        break;
    }
    case PositionType::TrackSurface:
        // With both items gone, Units is followed by three separators. One is deleted, and the two
        // new items go in before the last, giving Units, separator, 39409, 39411, separator.
        popup->DeleteMenu(39400, MF_BYCOMMAND);
        popup->DeleteMenu(39413, MF_BYCOMMAND);
        popup->DeleteMenu(2, MF_BYPOSITION);   // one separator
        popup->InsertMenu(2, MF_BYPOSITION | MF_STRING, 39409, LoadText(IDS_ONE_RADIUS_FROM_SURFACE));
        popup->InsertMenu(3, MF_BYPOSITION | MF_STRING, 39411, LoadText(IDS_MAP_40_PERCENT));
        break;
    case PositionType::TrackBody: {
        popup->DeleteMenu(39400, MF_BYCOMMAND);
        const CString text = CString(owner) + " " + LoadText(IDS_CENTER);
        popup->ModifyMenu(39413, MF_BYCOMMAND | MF_STRING, 39413, text);
        // Position 3 puts the two radii right after the centre item; position 5 then falls between
        // the two separators that have moved down.
        popup->InsertMenu(3, MF_BYPOSITION | MF_STRING, 39414, LoadText(IDS_TWO_RADII_FROM_SURFACE));
        popup->InsertMenu(5, MF_BYPOSITION | MF_STRING, 39416, LoadText(IDS_MAP_140_PERCENT));
        break;
    }
    default:
        popup->DeleteMenu(39400, MF_BYCOMMAND);
        // Id 39424 sets the same tiny distance as 39413 but is not tied to an owner's name.
        popup->ModifyMenu(39413, MF_BYCOMMAND | MF_STRING, 39424, LoadText(IDS_SUN_CENTER));
        insertPopup(IDR_ORBIT_RADII, 4);
        break;
    }
}

// Fills the four fixed places of the site menu with the lists that suit the present owner. It runs
// each time the menu is asked for, because the owner or the position type may have changed.
void NXLocationUI::PrepareSiteMenu()
{
    CMenu* popup = m_siteMenu.GetSubMenu(0);
    if (!popup)
        return;
    ObjectMenus& menus = m_pManager->GetObjectMenus();
    const UINT titles[4] = {IDS_CITIES, IDS_OBSERVATORIES, IDS_LANDING_SITES, IDS_FEATURES};
    auto put = [&](int position, CMenu* list, bool enable) {
        // A popup that belongs to the manager is only taken out, since DeleteMenu would destroy it
        // for later use; the panel's own items are deleted. Each place is emptied and refilled in
        // turn, so the other three keep their positions.
        if (menus.OwnsMenu(::GetSubMenu(popup->GetSafeHmenu(), position)))
            popup->RemoveMenu(UINT(position), MF_BYPOSITION);
        else
            popup->DeleteMenu(UINT(position), MF_BYPOSITION);
        const CString text = LoadText(titles[position]);
        const UINT grey = enable ? 0 : MF_GRAYED;
        // A body without such a list gets a greyed item in its place.
        if (list && list->GetSafeHmenu())
            popup->InsertMenu(UINT(position), MF_BYPOSITION | MF_POPUP | grey, UINT_PTR(list->GetSafeHmenu()), text);
        else
            popup->InsertMenu(UINT(position), MF_BYPOSITION | MF_STRING | MF_GRAYED, 0, text);
    };
    const int32_t type = m_pDocument->GetPositionType();
    int32_t ot = 0, oi = -1;
    m_pDocument->GetPositionOwner(ot, oi);
    // Sites are points on a surface, so they are offered for the two surface types and greyed for
    // the others.
    const bool onSurface = type == PositionType::Surface || type == PositionType::TrackSurface;
    const bool earth = ot == OBJ_BODY && oi == 2;
    put(0, menus.GetSiteMenu(kEarthCities), earth && onSurface);
    put(1, menus.GetSiteMenu(kEarthObservatories), earth && onSurface);
    // The value -1 means that the body has no list of this kind, as is the case for the Earth,
    // whose cities and observatories fill the first two places.
    int landings = -1, features = -1;
    if (ot == OBJ_BODY && oi == 1) { landings = kVenusLandings; features = kVenusFeatures; }
    if (ot == OBJ_BODY && oi == 9) { landings = kMoonLandings; features = kMoonFeatures; }
    if (ot == OBJ_BODY && oi == 3) { landings = kMarsLandings; features = kMarsFeatures; }
    put(2, landings >= 0 ? menus.GetSiteMenu(landings) : nullptr, landings >= 0 && onSurface);
    put(3, features >= 0 ? menus.GetSiteMenu(features) : nullptr, features >= 0 && onSurface);
    m_siteMenuFixed = true;
}
