// The main frame's menu commands and their update handlers: display categories,
// undo and redo, time, location and aim, the program's dialogs and windows, lectures,
// full screen, the Home window, the macro recorder and the surface features of globes.
#include "document/frameservices.h"
#include "document/history.h"
#include "app/mainfrm.h"
#include "app/mrecorder.h"
#include "app/nx3app.h"
#include "document/nx3doc.h"
#include "app/nx3view.h"
#include "document/preferences.h"
#include "objinfo/objectinfo.h"
#include "ephemeris/kosmil32.h"
#include "framework/displaysettings.h"
#include "framework/objectnames.h"
#include "framework/skyutil.h"
#include "panels/panelmanager.h"
#include "panels/panelui.h"
#include "platform/doc_menu.h"
#include "res/resids.h"
#include "sky/asteroids.h"
#include "sky/comets.h"
#include "sky/nonstellars.h"
#include "sky/sky.h"
#include "sky/smallbody_file.h"
#include "sky/stars.h"
#include <cmath>
#include <cstring>

namespace {

// The cast gives null both when no document is active and when the active one is of another class,
// so callers have to test the result before using it.
CNX3Doc* ActiveDoc()
{
    return dynamic_cast<CNX3Doc*>(NXGetActiveDocument());
}

// A null document is accepted and does nothing, so a handler may pass on the result of ActiveDoc()
// untested.
void Refresh(CNX3Doc* doc)
{
    if (doc)
        doc->Refresh(nullptr, 0, nullptr);
}


// The category word each display command switches.
int16_t DisplaySettings::*CategoryWord(UINT id)
{
    // The result is a pointer to member, not a value, so OnDisplayCategory can read and write the
    // chosen word and OnInitMenu can read it through the same lookup. An id outside the list gives
    // null.
    switch (id) {
    case ID_DISPLAY_MILKY_WAY: return &DisplaySettings::m_milkyWayOn;
    case ID_DISPLAY_NATURAL_SKY: return &DisplaySettings::m_naturalSkyColor;
    case ID_DISPLAY_CONSTELLATIONS: return &DisplaySettings::m_constellationsOn;
    case ID_DISPLAY_DEEP_SKY: return &DisplaySettings::m_deepSkyOn;
    case ID_DISPLAY_STARS: return &DisplaySettings::m_starsOn;
    case ID_DISPLAY_GUIDES: return &DisplaySettings::m_guidesOn;
    case ID_DISPLAY_COMETS: return &DisplaySettings::m_cometsOn;
    case ID_DISPLAY_ASTEROIDS: return &DisplaySettings::m_asteroidsOn;
    case ID_DISPLAY_SPACECRAFT: return &DisplaySettings::m_spacecraftOn;
    case ID_DISPLAY_PLANETS: return &DisplaySettings::m_planetsOn;
    case ID_DISPLAY_MOONS: return &DisplaySettings::m_moonsOn;
    default: return nullptr;
    }
}

// OnInitMenu uses CategoryWord's result for these ids without a null test, so an id added here
// needs a case in CategoryWord as well.
constexpr UINT kCategoryIds[] = {ID_DISPLAY_PLANETS,   ID_DISPLAY_MOONS,          ID_DISPLAY_ASTEROIDS,
                                 ID_DISPLAY_COMETS,    ID_DISPLAY_SPACECRAFT,     ID_DISPLAY_STARS,
                                 ID_DISPLAY_DEEP_SKY,  ID_DISPLAY_CONSTELLATIONS, ID_DISPLAY_GUIDES,
                                 ID_DISPLAY_MILKY_WAY, ID_DISPLAY_NATURAL_SKY};

// Surface features of globes (2138-2145): body index and bit in the body options.
struct FeatureBit {
    // Second index into DisplaySettings::m_bodyOptions[5]; the bit is a mask within that entry,
    // not a bit number.
    int body;
    uint8_t bit;
};
FeatureBit SurfaceFeature(UINT id)
{
    // The entries stand in command order, so the position in the table is the command's distance
    // from the first one: command 2140 is entry 2, body 2 with mask 1. The id must lie within the
    // eight commands, since the subtraction is unsigned and indexes the table directly.
    static const FeatureBit kBits[8] = {{1, 4}, {1, 8}, {2, 1}, {2, 2}, {3, 4}, {3, 8}, {9, 4}, {9, 8}};
    return kBits[id - ID_SURFACE_FEATURE_FIRST];
}

// The number 2 means the Earth only together with OBJ_BODY; the same id under another type is a
// different object, so both parts are compared.
bool IsEarth(int32_t type, int32_t id) { return type == OBJ_BODY && id == 2; }

// Where the document's observer is: the body held to and the position type.
struct Observer {
    // Stays false when there is no document. The update handlers test it first, because the zeros
    // that follow could otherwise be taken for a real body.
    bool known = false;
    int32_t type = 0, index = 0, positionType = -1;
};
Observer ObserverOf(CNX3Doc* doc)
{
    Observer o;
    if (doc) {
        o.known = true;
        doc->GetPositionOwner(o.type, o.index);
        o.positionType = doc->GetPositionType();
    }
    return o;
}

// Whether a comet or asteroid is the one the display settings select: a catalogue
// object by its index, a user object by the whole id.
bool IsSelected(const SelectionRef& selected, int32_t id)
{
    // With USER_OBJECT_FLAG set in the id, all 32 bits must match the selection. Without it the
    // selection must have kind 0 and the same index, so catalogue object 12 does not match a
    // selection of another kind that also has index 12.
    return (uint32_t(id) & USER_OBJECT_FLAG) ? selected.AsInt32() == id : selected.m_kind == 0 && selected.m_index == id;
}

}  // namespace

// ---- Edit --------------------------------------------------------------------

void CMainFrame::OnEditUndo()
{
    // Both the document and its history may be null, and the command then does nothing. The
    // document is handed to the history because the step is applied to it.
    if (CNX3Doc* doc = ActiveDoc())
        if (CCommandHistory* h = doc->GetHistory())
            h->Undo(doc);
}

void CMainFrame::OnEditRedo()
{
    if (CNX3Doc* doc = ActiveDoc())
        if (CCommandHistory* h = doc->GetHistory())
            h->Redo(doc);
}

void CMainFrame::OnUpdateEditUndo(CCmdUI* ui)
{
    CNX3Doc* doc = ActiveDoc();
    CCommandHistory* h = doc ? doc->GetHistory() : nullptr;
    // Without a document or a history the item is greyed rather than left in its former state.
    ui->Enable(h && h->CanUndo());
}

void CMainFrame::OnUpdateEditRedo(CCmdUI* ui)
{
    CNX3Doc* doc = ActiveDoc();
    CCommandHistory* h = doc ? doc->GetHistory() : nullptr;
    ui->Enable(h && h->CanRedo());
}

void CMainFrame::OnFileSaveAs()
{
    if (CNX3Doc* doc = ActiveDoc())
        doc->DoSave(nullptr);
}

// ---- Display -----------------------------------------------------------------

void CMainFrame::OnDisplayCategory(UINT id)
{
    CNX3Doc* doc = ActiveDoc();
    // An id that is not a display category gives null here and ends the command before settings or
    // history are touched.
    int16_t DisplaySettings::*word = CategoryWord(id);
    if (!doc || !word)
        return;
    DisplaySettings& settings = doc->GetDisplaySettings();
    // A full copy has to be taken before the change, because the history entry below is made from
    // the old and the new settings.
    const DisplaySettings old = settings;
    // These two words are flipped from their own value. The other categories take the menu's check
    // mark as the present state, which OnInitMenu sets from the same words whenever a menu opens.
    if (id == ID_DISPLAY_MILKY_WAY || id == ID_DISPLAY_NATURAL_SKY) {
        settings.*word = settings.*word ? 0 : 1;
    } else {
        HMENU menu = NXGetFrameMenu(m_hWnd);
        const UINT state = menu ? GetMenuState(menu, id, MF_BYCOMMAND) : UINT(-1);
        // GetMenuState gives 0 for an enabled, unmarked item, so the category goes on; exactly
        // MF_CHECKED means it was on and goes off. Any other state, including UINT(-1) for no menu
        // or no such item, ends with the word at 0.
        if (state == 0) {
            CheckMenuItem(menu, id, MF_BYCOMMAND | MF_CHECKED);
            settings.*word = 1;
        } else if (state == MF_CHECKED) {
            CheckMenuItem(menu, id, MF_BYCOMMAND | MF_UNCHECKED);
            settings.*word = 0;
        } else {
            settings.*word = 0;
        }
    }
    // Recorded after the word has changed, so that settings already holds the new state while old
    // holds the former one.
    if (CCommandHistory* h = doc->GetHistory())
        h->AddFilterChange(old, settings);
    Refresh(doc);
    if (id != ID_DISPLAY_MILKY_WAY && id != ID_DISPLAY_NATURAL_SKY)
        UpdateBusyIndicator(*doc);
}

void CMainFrame::OnFilterBox()
{
    CWaitCursor wait;
    CNX3Doc* doc = ActiveDoc();
    if (!doc)
        return;
    ActivityState saved;
    // Activities stand still while the dialog runs. The matching RestoreActivities is reached
    // whether the dialog ends with OK or not, and an early return added between the two would
    // leave them suspended.
    doc->SuspendActivities(saved);
    if (g_FrameServices.runFrameDialog("FilterBox", this) == IDOK)
        doc->SetModifiedFlag(TRUE);
    doc->RestoreActivities(saved);
    // Whatever sheet was registered while the dialog ran is forgotten, so FiltersSheet() gives
    // null once it has returned.
    m_pFiltersSheet = nullptr;
    UpdateBusyIndicator(*doc);
}

void CMainFrame::OnSurfaceFeature(UINT id)
{
    CNX3Doc* doc = ActiveDoc();
    if (!doc)
        return;
    const FeatureBit f = SurfaceFeature(id);
    // Exclusive-or switches the one bit and leaves the body's other options alone: for command
    // 2138 (body 1, mask 4) an entry of 12 becomes 8, and the next use makes it 12 again. The menu
    // mark is not set here; OnInitMenu reads the same bit when a menu opens.
    doc->GetDisplaySettings().m_bodyOptions[5][f.body] ^= f.bit;
    Refresh(doc);
}

// ---- Control -----------------------------------------------------------------

void CMainFrame::OnTimeCommand(UINT id)
{
    CNX3Doc* doc = ActiveDoc();
    if (!doc)
        return;
    // The run and stop commands share one menu item, whose id and text OnInitMenu exchanges
    // according to the activity set here. Only these two also refresh the view at once.
    switch (id) {
    case ID_FOLLOW_SYSTEM_TIME: doc->SetTimeActivity(TimeActivity::RealTime); break;
    case ID_START_FROM_SETTING: doc->SetTimeActivity(TimeActivity::ClockPaced); break;
    case ID_RUN_TIMER: doc->SetTimeActivity(TimeActivity::Forward); Refresh(doc); break;
    case ID_STOP_TIMER: doc->SetTimeActivity(TimeActivity::Stopped); Refresh(doc); break;
    default: break;
    }
}

void CMainFrame::OnChooseLocation()
{
    CWaitCursor wait;
    // Any result other than IDOK leaves the time zone and the panels as they were.
    if (g_FrameServices.runFrameDialog("ChooseLocation", this) != IDOK)
        return;
    if (CNX3Doc* doc = ActiveDoc())
        doc->SetTimeZone(1);
    // Comes after SetTimeZone, so the panels are updated with the new zone already in the
    // document.
    if (m_pPanelManager)
        m_pPanelManager->UpdatePanels();
}

void CMainFrame::OnUpdateChooseLocation(CCmdUI* ui)
{
    // The item is available only to an observer held to the Earth on its surface, in either of the
    // two surface position types. No document greys it.
    const Observer o = ObserverOf(ActiveDoc());
    ui->Enable(o.known && IsEarth(o.type, o.index) &&
               (o.positionType == PositionType::Surface || o.positionType == PositionType::TrackSurface));
}

void CMainFrame::OnReturnHome()
{
    if (CNX3Doc* doc = ActiveDoc()) {
        doc->ReturnHome();
        Refresh(doc);
    }
}

void CMainFrame::OnLockAim()
{
    // The menu item is passed on as the Aim panel's button command. SendMessage returns only after
    // that command has been handled, so the menu and the button share one path.
    SendMessage(WM_COMMAND, ID_AIM_LOCK_BUTTON);
}

void CMainFrame::OnTrackSky()
{
    CNX3Doc* doc = ActiveDoc();
    if (!doc)
        return;
    HMENU menu = NXGetFrameMenu(m_hWnd);
    // The check mark decides which way to switch. UINT(-1), for a missing item, has every bit set
    // and would look checked, so it is ruled out before the mask is applied. With no menu the
    // state is 0 and the direction becomes relative to the sky.
    const UINT state = menu ? GetMenuState(menu, ID_TRACK_SKY, MF_BYCOMMAND) : 0;
    doc->SetDirectionType(state != UINT(-1) && (state & MF_CHECKED) ? DirectionType::RelativeToFrame
                                                                    : DirectionType::RelativeToSky);
    Refresh(doc);
}

void CMainFrame::OnRollLock()
{
    CNX3Doc* doc = ActiveDoc();
    if (!doc)
        return;
    // Only the value 1 counts as locked, as in OnUpdateRollLock: 1 becomes 0, and anything else
    // becomes 1.
    doc->SetRollLock(doc->GetRollLock() != 1 ? 1 : 0);
    Refresh(doc);
}

void CMainFrame::OnUpdateRollLock(CCmdUI* ui)
{
    CNX3Doc* doc = ActiveDoc();
    ui->SetCheck(doc && doc->GetRollLock() == 1);
}

// ---- Tools and Information -----------------------------------------------------

void CMainFrame::OnFrameDialog(UINT id)
{
    CWaitCursor wait;
    // The two event dialogs are run without a parent window, the others with the frame. Results
    // are not looked at here, unlike in OnFilterBox and OnChooseLocation.
    switch (id) {
    case ID_FILE_PREFERENCES: g_FrameServices.runFrameDialog("Preferences", this); break;
    case ID_TOOLS_USER_OBJECTS: g_FrameServices.runFrameDialog("UserObjects", this); break;
    case ID_TOOLS_OBJECTS_FROM_FILE: g_FrameServices.addUserObjectsFromFile(this); break;
    case ID_EVENTS_CONJUNCTIONS: g_FrameServices.runFrameDialog("Conjunctions", nullptr); break;
    case ID_EVENTS_ECLIPSES: g_FrameServices.runFrameDialog("Eclipses", nullptr); break;
    case ID_APP_ABOUT: g_FrameServices.runFrameDialog("About", this); break;
    case ID_FILE_OPEN_MOVIE_TOUR: g_FrameServices.openMovieOrTour(this); break;
    default: break;
    }
}

void CMainFrame::OnUpdateConjunctions(CCmdUI* ui)
{
    // Available on the surface of any body, not just the Earth, or from a heliocentric position. A
    // TrackSurface position does not enable it, though it does enable Choose Location.
    const Observer o = ObserverOf(ActiveDoc());
    ui->Enable(o.known && ((o.type == OBJ_BODY && o.positionType == PositionType::Surface) ||
                           o.positionType == PositionType::Heliocentric));
}

void CMainFrame::OnLeaveUnchanged(CCmdUI*) {}

void CMainFrame::OnFind()
{
    // These two objects live to the end of the function, so they span the Init calls, the dialog
    // and every ExecuteString below. A narrower scope would end them before the statements run.
    KeyWordTable keyWords;
    CommandHandlerTable handlers;
    KeyWordTable::Init();
    CommandHandlerTable::Init();
    const std::string command = g_FrameServices.runFindDialog(this);
    CNX3Doc* doc = ActiveDoc();
    // An empty command, or no document after the dialog, ends here with nothing executed.
    if (command.empty() || !doc)
        return;
    // The text may hold several statements. The length passed includes the terminating zero of
    // c_str(), hence the + 1.
    for (const std::string& statement : SplitFrames(command.c_str(), command.size() + 1)) {
        // Set again for each statement, so that each starts in the same mode whatever the one
        // before it did.
        SetAbsoluteMode(1);
        ExecuteString(doc, statement.c_str());
    }
    Refresh(doc);
}

void CMainFrame::OnSkyDiary()
{
    CWaitCursor wait;
    // While the pointer is set the command does nothing, so whoever closes the diary window has to
    // clear it with SetSkyDiary(nullptr) before the diary can be opened again.
    if (!m_pSkyDiary)
        m_pSkyDiary = g_FrameServices.createFrameWindow("SkyDiary", this);
}

void CMainFrame::OnLecture(UINT id)
{
    // Lecture numbers count from 1: ID_LECTURE_FIRST is lecture 1 and the next command lecture 2.
    const int n = int(id) - ID_LECTURE_FIRST + 1;
    // The order is left, top, width, height: a screen position followed by the size of the client
    // area. The value -1 means that no rectangle has been chosen yet.
    int rect[4] = {-1, -1, -1, -1};
    // Choosing a lecture while one is open replaces the player. The old window has to be measured
    // before it is destroyed, so that the new one appears in the same place and size.
    if (m_pLecture && m_pLecture->GetSafeHwnd()) {
        CRect w, c;
        m_pLecture->GetWindowRect(&w);
        m_pLecture->GetClientRect(&c);
        rect[0] = w.left;
        rect[1] = w.top;
        rect[2] = c.Width();
        rect[3] = c.Height();
        m_pLecture->DestroyWindow();
    }
    m_pLecture = nullptr;
    // A measured client width cannot be negative, so this holds only when there was no window to
    // take over from.
    if (rect[2] < 0) {
        // The default: 558 x 416 centred in the frame's client area.
        CRect client;
        GetClientRect(&client);
        ClientToScreen(&client);
        rect[2] = 558;
        rect[3] = 416;
        // For a client area starting at x = 100 and 1024 wide this gives 100 + (1024 - 558) / 2 =
        // 333. A client area narrower than 558 gives a negative offset, and the player then begins
        // left of it.
        rect[0] = client.left + (client.Width() - rect[2]) / 2;
        rect[1] = client.top + (client.Height() - rect[3]) / 2;
    }
    const std::string num = std::to_string(n);
    // The two paths are spelled differently: lecture 3 has its script in the folder Lect3, but its
    // buttons in the file Lect_3.txt, with an underscore.
    const std::string script = "Media:Lectures:Lect" + num + ":Script.txt";
    const std::string buttons = "Media:Lectures:Lect_" + num + ".txt";
    CString title, item;
    title.LoadString(IDS_ASTRONOMY_LECTURES);
    // The lecture's name is read from its own menu item. In full screen the frame has no menu, and
    // the title then ends after the colon.
    if (HMENU menu = NXGetFrameMenu(m_hWnd)) {
        char text[128];
        const int len = GetMenuString(menu, id, text, sizeof text, MF_BYCOMMAND);
        item = CString(text, len > 0 ? len : 0);
    }
    title += ": ";
    title += item;
    m_pLecture = g_FrameServices.createLecturePlayer(this, script.c_str(), buttons.c_str(), "Media:Lectures:Fwm_cntr.pic",
                                          title, rect);
    m_lectureRect[0] = rect[0];
    m_lectureRect[1] = rect[1];
    m_lectureRect[2] = rect[2];
    m_lectureRect[3] = rect[3];
}

void CMainFrame::OnBrowser(UINT id)
{
    // Only ID_BROWSE_URL passes text along: the current content of m_browserURL, which other
    // classes can set through the reference that BrowserURL() returns.
    switch (id) {
    case ID_INFO_NEWS: g_FrameServices.showBrowser(0, nullptr); break;
    case ID_INFO_TOURS: g_FrameServices.showBrowser(1, nullptr); break;
    case ID_INFO_DICTIONARY: g_FrameServices.showBrowser(2, nullptr); break;
    case ID_INFO_PHOTO_GALLERY: g_FrameServices.showBrowser(3, nullptr); break;
    case ID_INFO_RECORD_BREAKERS: g_FrameServices.showBrowser(4, nullptr); break;
    case ID_HELP_MANUAL: g_FrameServices.showBrowser(5, nullptr); break;
    case ID_BROWSE_URL: g_FrameServices.showBrowser(6, m_browserURL); break;
    default: break;
    }
}

// ---- Events --------------------------------------------------------------------

void CMainFrame::TakeEventObject(int32_t& type, int32_t& id, bool clear)
{
    // A pending object goes before the centred one. With clear it serves a single command, and the
    // next call falls through to the document's object.
    if (m_pendingObjectType != OBJ_NONE) {
        type = m_pendingObjectType;
        id = m_pendingObjectId;
        if (clear) {
            m_pendingObjectType = OBJ_NONE;
            m_pendingObjectId = -1;
        }
        return;
    }
    // Set before the document is asked, so the caller gets defined values even when there is no
    // document.
    type = 0;
    id = 0;
    if (CNX3Doc* doc = ActiveDoc())
        doc->GetCenterOrFrameObject(type, id);
}

void CMainFrame::OnUpdateEvents(CCmdUI* ui)
{
    // A pending object enables both commands whatever its type. OnEphemerides and OnReports
    // therefore have to turn away unsuitable types themselves, which they do with a message.
    if (m_pendingObjectType != OBJ_NONE) {
        ui->Enable(TRUE);
        return;
    }
    int32_t type, id;
    // Must not clear: updating a menu item would otherwise use up the object meant for the command
    // itself.
    TakeEventObject(type, id, false);
    bool on = false;
    switch (type) {
    case OBJ_COMET:
    case OBJ_ASTEROID:
        on = true;
        break;
    case OBJ_BODY:
        on = !IsEarth(type, id);
        break;
    // Reports are offered for any spacecraft. Ephemerides stay greyed when the spacecraftAboutSun
    // service is not set.
    case OBJ_SPACECRAFT:
        // Ephemerides need an orbit about the Sun; the spacecraft layer answers that.
        on = ui->m_nID == ID_EVENTS_REPORTS || (g_FrameServices.spacecraftAboutSun && g_FrameServices.spacecraftAboutSun(id));
        break;
    case OBJ_DEEPSKY:
    case OBJ_STAR:
    case OBJ_CONSTELLATION:
        on = ui->m_nID == ID_EVENTS_REPORTS;
        break;
    default:
        break;
    }
    ui->Enable(on);
}

void CMainFrame::OnEphemerides()
{
    int32_t type, id;
    // The pending object is used up here even if the command then ends with a message, so a
    // repeated command acts on the centred object instead.
    TakeEventObject(type, id, true);
    if (type == OBJ_NONE) {
        ShowStringMessage(IDS_NO_OBJECT_SELECTED);
        return;
    }
    // Repeats restrictions of OnUpdateEvents, because a pending object enables the item without
    // its type being looked at.
    if (IsEarth(type, id) || type == OBJ_DEEPSKY || type == OBJ_STAR || type == OBJ_CONSTELLATION) {
        ShowStringMessage(IDS_EPHEMERIDES_NOT_AVAILABLE);
        return;
    }
    CWaitCursor wait;
    // Starts as an empty string, so the name is valid text even if GetObjectName writes nothing.
    char name[128] = "";
    GetObjectName(type, id, name, sizeof name);
    g_FrameServices.runEphemerides(this, type, id, name, 0);
}

double ReportZoneHours(double longitude)
{
    constexpr double kHalfZone = 0.1308996938995746;  // 7.5 degrees
    const double a = std::fabs(longitude);
    if (a <= kHalfZone)
        return 0;
    return (longitude < 0 ? -1 : 1) * std::trunc((a + kHalfZone) * 57.29577951308238 / 15);
}

// Gathers the object's identity, then the observer's place, the time and the zone, then the data
// of the object's layer. The document must not be null. A missing sky, layer or description is no
// error: the fields it would fill keep the record's defaults.
ReportObjectRecord CMainFrame::FillReportRecord(CNX3Doc* doc, int32_t type, int32_t id)
{
    ReportObjectRecord r;
    r.m_type = type;
    r.m_id = id;
    r.m_catalogue = (uint32_t(id) & USER_OBJECT_FLAG) ? 0 : 1;
    char name[128] = "";
    GetObjectName(type, id, name, sizeof name);
    r.m_name = name;
    // A first choice by type only. Comets and asteroids can still be raised to kind 4 below when
    // they are the selected object with a precise orbit.
    switch (type) {
    case OBJ_DEEPSKY:
    case OBJ_STAR:
    case OBJ_CONSTELLATION: r.m_kind = 1; break;
    case OBJ_COMET: r.m_kind = 3; break;
    case OBJ_ASTEROID: r.m_kind = 2; break;
    case OBJ_SPACECRAFT: r.m_kind = 4; break;
    default: r.m_kind = 0; break;
    }
    const Observer o = ObserverOf(doc);
    // Only a plain Surface position on the Earth supplies its own coordinates. All other
    // observers, including those of type TrackSurface, get the home location from the preferences
    // with altitude 0.
    if (o.positionType == PositionType::Surface && IsEarth(o.type, o.index)) {
        r.m_longitude = doc->m_positionValue[0];
        r.m_latitude = doc->m_positionValue[1];
        r.m_altitude = doc->m_positionValue[2];
    } else {
        const PreferencesRecord& p = g_Preferences;
        // Degrees and minutes are stored without a sign, so the angle is converted first and the
        // direction flags applied afterwards: 71 degrees 5 minutes west becomes about -1.24
        // radians. South is negative in the same way.
        r.m_longitude = degree_to_rad(0, p.m_homeLonDegrees, p.m_homeLonMinutes, 0, 0);
        if (p.m_homeEast != 1)
            r.m_longitude = -r.m_longitude;
        r.m_latitude = degree_to_rad(0, p.m_homeLatDegrees, p.m_homeLatMinutes, 0, 0);
        if (p.m_homeSouth)
            r.m_latitude = -r.m_latitude;
        r.m_altitude = 0;
    }
    // Has to come before the switch below, where the star and deep-sky positions are computed for
    // this moment. The zone in turn needs the longitude settled above.
    doc->GetTimeValue(r.m_jd, r.m_dayFraction);
    r.m_zoneHours = ReportZoneHours(r.m_longitude);
    const DisplaySettings& d = doc->GetDisplaySettings();
    T_Sky* sky = GetSky();
    switch (type) {
    case OBJ_STAR:
        if (T_Stars* stars = sky ? sky->GetStarsLayer() : nullptr) {
            r.m_magnitude = stars->GetMagnitude(id);
            stars->GetApparentPosition(id, r.m_jd, r.m_dayFraction, r.m_rightAscension, r.m_declination, 1);
        }
        break;
    case OBJ_DEEPSKY:
        if (T_NonStellars* deep = sky ? sky->GetNonStellarsLayer() : nullptr)
            deep->GetApparentPosition(id, r.m_jd, r.m_dayFraction, r.m_rightAscension, r.m_declination, 1);
        break;
    case OBJ_COMET:
        // Must be decided before the description is read, because the kind chooses what is copied
        // from it.
        if (d.m_cometPreciseOrbit && IsSelected(d.m_selectedComet, id))
            r.m_kind = 4;
        if (T_Comets* comets = sky ? sky->GetCometsLayer() : nullptr) {
            int32_t set = id;
            // ChooseElementSet works on a 16-bit number in place: the catalogue index goes in, and
            // the value left in s16 selects the description. A user comet keeps its whole id,
            // whose flag would be lost in 16 bits.
            if (!(uint32_t(id) & USER_OBJECT_FLAG)) {
                int16_t s16 = int16_t(id), last = 0;
                comets->ChooseElementSet(&s16, &last);
                set = s16;
            }
            CometDescription desc{};
            if (comets->GetEclipticDescription(set, &desc)) {
                // With a precise orbit only the three brightness values are taken. Otherwise the
                // whole description goes into m_orbitRecord as raw bytes, so whoever reads it back
                // depends on the exact layout of CometDescription.
                if (r.m_kind == 4) {
                    r.m_magnitude = desc.H;
                    r.m_slope = desc.K;
                    r.m_nucleusMagnitude = desc.M2;
                } else
                    r.m_orbitRecord.assign(reinterpret_cast<const uint8_t*>(&desc),
                                           reinterpret_cast<const uint8_t*>(&desc) + sizeof desc);
            }
        }
        break;
    case OBJ_ASTEROID:
        if (T_Asteroids* asteroids = sky ? sky->GetAsteroidsLayer() : nullptr) {
            AsteroidDescription desc{};
            if (asteroids->GetEclipticDescription(id, &desc)) {
                // Unlike for comets, the two magnitude values are filled in either case; the
                // precise orbit only decides between the diameter and the raw orbit record.
                r.m_magnitude = desc.H;
                r.m_slope = desc.G;
                if (d.m_asteroidPreciseOrbit && IsSelected(d.m_selectedAsteroid, id))
                    r.m_diameterKm = desc.diameter;
                else
                    r.m_orbitRecord.assign(reinterpret_cast<const uint8_t*>(&desc),
                                           reinterpret_cast<const uint8_t*>(&desc) + sizeof desc);
            }
        }
        // Stands outside the layer test, so the kind becomes 4 even when no asteroid description
        // could be read.
        if (d.m_asteroidPreciseOrbit && IsSelected(d.m_selectedAsteroid, id))
            r.m_kind = 4;
        break;
    default:
        break;
    }
    // This optional service runs last and gets the record by reference, so it sees everything
    // filled in above and can still change it.
    if (g_FrameServices.fillReportDetails)
        g_FrameServices.fillReportDetails(doc, r);
    return r;
}

void CMainFrame::OnReports()
{
    int32_t type, id;
    TakeEventObject(type, id, true);
    // The Earth can arrive here as a pending object, which the update handler lets through
    // unchecked.
    if (IsEarth(type, id)) {
        ShowStringMessage(IDS_REPORTS_NOT_AVAILABLE);
        return;
    }
    if (type == OBJ_NONE) {
        ShowStringMessage(IDS_NO_OBJECT_SELECTED);
        return;
    }
    // FillReportRecord uses the document without a test, so its absence has to be caught here.
    CNX3Doc* doc = ActiveDoc();
    if (!doc)
        return;
    CWaitCursor wait;
    g_FrameServices.runVisibilityReport(this, FillReportRecord(doc, type, id));
}

void CMainFrame::ShowStringMessage(UINT id)
{
    CString text;
    text.LoadString(id);
    AfxMessageBox(text, MB_OK);
}

// ---- Window and Help -------------------------------------------------------------

void CMainFrame::OnFullScreen()
{
    // The menu itself is the full-screen flag: a frame with a menu goes to full screen, one
    // without comes back. OnEscape relies on the same rule, so nothing else may take the menu away
    // for long.
    HMENU menu = NXGetFrameMenu(m_hWnd);
    if (menu) {
        NXSetFrameMenu(m_hWnd, nullptr);
        // The "Center on" submenu is shared with the Aim panel: it outlives the menu.
        DetachAimTargetMenu(menu);
        // DestroyMenu destroys the submenus still attached along with the menu, so this line must
        // stay after both calls above.
        DestroyMenu(menu);
        if (m_pStatusBar && m_pStatusBar->GetSafeHwnd())
            m_pStatusBar->ShowWindow(SW_HIDE);
        // Read before the window is maximised below; afterwards the answer would be yes every
        // time.
        m_zoomedBeforeFullScreen = IsZoomed() ? 1 : 0;
        ModifyStyle(WS_CAPTION, 0);
        ShowWindow(SW_SHOWMAXIMIZED);
    } else {
        if (m_pStatusBar && m_pStatusBar->GetSafeHwnd())
            m_pStatusBar->ShowWindow(SW_SHOW);
        // Back to maximised when it was: restoring would give the size it was created with,
        // the whole screen plus borders, which a window manager's frame pushes past the
        // screen's edges.
        ModifyStyle(0, WS_CAPTION);
        ShowWindow(m_zoomedBeforeFullScreen ? SW_SHOWMAXIMIZED : SW_RESTORE);
        // The former menu was destroyed on entering, so a new one is loaded. Its marks are those
        // of the resource until OnInitMenu sets them at the next opening.
        AttachMainMenu();
    }
    // Menu bar, caption and status bar have come or gone in both branches, so the space left for
    // the view has changed.
    RecalcLayout();
}

void CMainFrame::OnEscape()
{
    // Escape only leaves full screen; with a menu present it does nothing.
    if (!NXGetFrameMenu(m_hWnd))
        OnFullScreen();
}

void CMainFrame::AttachMainMenu()
{
    HMENU menu = NXLoadMenu(IDR_MAINFRAME);
    if (!menu)
        return;
    // The timer item takes the command of the running state.
    char text[64];
    // The item keeps its text and only changes its command. OnInitMenu later looks it up as
    // ID_RUN_TIMER or ID_STOP_TIMER and could not find it under the resource's id.
    const int n = GetMenuString(menu, ID_TIMER_ITEM, text, sizeof text, MF_BYCOMMAND);
    if (n > 0)
        ModifyMenu(menu, ID_TIMER_ITEM, MF_BYCOMMAND | MF_STRING, ID_RUN_TIMER, text);
    InsertAimTargetMenu(menu);
    NXSetFrameMenu(m_hWnd, menu);
    NXDrawMenuBar(m_hWnd);
}

void CMainFrame::TakeAimTargetMenu()
{
    // Each step may give null, and the stored handle is then null too, which makes
    // InsertAimTargetMenu and DetachAimTargetMenu do nothing.
    CMenu* aim = m_pPanelManager ? m_pPanelManager->GetAimTargetMenu() : nullptr;
    CMenu* targets = aim ? aim->GetSubMenu(0) : nullptr;
    m_pAimTargetMenu = targets ? targets->GetSafeHmenu() : nullptr;
    if (HMENU menu = NXGetFrameMenu(m_hWnd)) {
        InsertAimTargetMenu(menu);
        NXDrawMenuBar(m_hWnd);
    }
}

void CMainFrame::InsertAimTargetMenu(HMENU menu)
{
    // The Aim panel's target list, when the panels offer one, takes the place of the
    // Control menu's "Center on" entry.
    HMENU control = m_pAimTargetMenu && menu ? GetSubMenu(menu, kControlMenuPosition) : nullptr;
    // The second test makes repeated calls harmless, and it is needed: DeleteMenu below destroys a
    // submenu along with its item, which would be the panel's own list if it were already in
    // place.
    if (!control || GetSubMenu(control, kCenterOnPosition) == m_pAimTargetMenu)
        return;
    CString caption;
    caption.LoadString(IDS_CENTER_ON);
    // Deleting and inserting at the same position keeps the order of the Control menu, so that
    // kCenterOnPosition still finds the entry afterwards.
    DeleteMenu(control, kCenterOnPosition, MF_BYPOSITION);
    InsertMenu(control, kCenterOnPosition, MF_BYPOSITION | MF_POPUP | MF_STRING, UINT_PTR(m_pAimTargetMenu),
               caption + "...");
}

void CMainFrame::DetachAimTargetMenu(HMENU menu)
{
    HMENU control = m_pAimTargetMenu && menu ? GetSubMenu(menu, kControlMenuPosition) : nullptr;
    // RemoveMenu takes the item out without destroying its submenu, as DeleteMenu would. The
    // handle is compared first so that an ordinary entry at this position is left alone.
    if (control && GetSubMenu(control, kCenterOnPosition) == m_pAimTargetMenu)
        RemoveMenu(control, kCenterOnPosition, MF_BYPOSITION);
}

void CMainFrame::PrepareAimTargetMenu()
{
    if (!m_pAimTargetMenu || !m_pPanelManager)
        return;
    // As the Aim panel fills its own before it opens: the selected objects, the
    // spacecraft, the recent targets and the owner's entry; a choice goes to the Aim panel.
    m_pPanelManager->GetAimTargetMenu();
    // CMenu::FromHandle gives a temporary object that does not own the handle, so it serves for
    // this call only and must not be kept.
    if (PanelUI* aim = m_pPanelManager->GetPanelUI(kPanelAim))
        aim->PrepareMenu(IDR_AIM_TARGET, CMenu::FromHandle(m_pAimTargetMenu));
}

void CMainFrame::OnHome()
{
    CWaitCursor wait;
    if (m_pHomeFrame || m_homeOpen) {
        // The position is saved while the window still exists. When m_homeCloseByFrame is 0 the
        // window is not destroyed here, and only the frame's record of it is cleared.
        if (m_pHomeFrame && m_homeCloseByFrame && m_pHomeFrame->GetSafeHwnd()) {
            m_pHomeFrame->GetWindowRect(&m_homeRect);
            m_pHomeFrame->DestroyWindow();
        }
        m_pHomeFrame = nullptr;
        m_homeOpen = 0;
        // Back to the default, so a 0 given through SetHomeCloseByFrame holds for one closing
        // only.
        m_homeCloseByFrame = 1;
    } else {
        m_pHomeFrame = g_FrameServices.createFrameWindow("Home", this);
        m_homeOpen = 1;
    }
    // In full screen there is no menu to mark; OnInitMenu sets the mark from m_homeOpen later.
    if (HMENU menu = NXGetFrameMenu(m_hWnd))
        CheckMenuItem(menu, ID_WINDOW_HOME, MF_BYCOMMAND | (m_homeOpen ? MF_CHECKED : MF_UNCHECKED));
    if (m_pPanelManager)
        m_pPanelManager->UpdateHomeButton();
}

void CMainFrame::OnStatusBar()
{
    if (m_pStatusBar && m_pStatusBar->GetSafeHwnd()) {
        m_pStatusBar->ShowWindow(m_pStatusBar->IsWindowVisible() ? SW_HIDE : SW_SHOW);
        // The bar's strip has to be given to the view or taken back after it is hidden or shown.
        RecalcLayout();
    }
}

void CMainFrame::OnUpdateStatusBar(CCmdUI* ui)
{
    ui->SetCheck(m_pStatusBar && m_pStatusBar->GetSafeHwnd() && m_pStatusBar->IsWindowVisible());
}

void CMainFrame::OnBalloonHelp()
{
    CNX3App* app = GetNX3App();
    HMENU menu = NXGetFrameMenu(m_hWnd);
    HMENU help = menu ? GetSubMenu(menu, kHelpMenuPosition) : nullptr;
    const UINT state = help ? GetMenuState(help, kBalloonHelpPosition, MF_BYPOSITION) : 0;
    // UINT(-1), for a missing item, would pass the MF_CHECKED mask, so it is excluded first.
    // Without a menu the answer is false, and the command switches the tooltips on.
    const bool had = state != UINT(-1) && (state & MF_CHECKED);
    if (help)
        CheckMenuItem(help, kBalloonHelpPosition, MF_BYPOSITION | (had ? MF_UNCHECKED : MF_CHECKED));
    if (app)
        app->m_showTooltips = had ? 0 : 1;
}

void CMainFrame::OnUpdateBalloonHelp(CCmdUI* ui)
{
    CNX3App* app = GetNX3App();
    ui->SetCheck(app && app->m_showTooltips != 0);
    ui->Enable(TRUE);
}

void CMainFrame::OnUpdateEnable(CCmdUI* ui) { ui->Enable(TRUE); }

void CMainFrame::OnNoAction() {}

void CMainFrame::OnMacroRecorder()
{
    CNX3Doc* doc = ActiveDoc();
    // One recorder window at a time: while the pointer is set the command does nothing, so it has
    // to be cleared through SetRecorderWindow when the window goes.
    if (!doc || m_pRecorderWnd)
        return;
    // Null when the active view is of another class; the recorder is created with that null all
    // the same.
    auto* view = dynamic_cast<CNX3View*>(GetActiveView());
    m_pRecorderWnd = CreateRecorderWindow(this, doc, view, doc->GetHistory(), nullptr, false);
    if (m_pRecorderWnd) {
        if (doc->GetHistory())
            doc->GetHistory()->m_recording = 0;
        m_pRecorderWnd->ShowWindow(SW_SHOW);
        m_pRecorderWnd->UpdateWindow();
    }
}

// ---- The menu's marks --------------------------------------------------------------

LRESULT CMainFrame::OnInitMenu(WPARAM wParam, LPARAM)
{
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    CNX3Doc* doc = ActiveDoc();
    // Without a document nothing is updated and the menu opens with the marks it had.
    if (!menu || !doc)
        return 0;
    PrepareAimTargetMenu();
    const DisplaySettings& d = doc->GetDisplaySettings();
    auto check = [menu](UINT id, bool on) { CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); };
    for (UINT id : kCategoryIds)
        check(id, d.*CategoryWord(id) != 0);
    check(ID_WINDOW_HOME, m_homeOpen != 0);
    check(ID_WINDOW_PANELS, m_pPanelManager && m_pPanelManager->GetAlignment() != 6);
    // Window > Panel Sections: Time, Location, Aim are sections 2-4; Control Time, Track
    // Aim, Control are sections 6-8.
    for (int i = 0; i < 3; ++i) {
        // With i = 1 this marks command 37825 for section 3, and the line below marks 37889 for
        // section 7.
        check(37824 + UINT(i), m_pPanelManager && m_pPanelManager->IsSectionShown(2 + i));
        check(37888 + UINT(i), m_pPanelManager && m_pPanelManager->IsSectionShown(6 + i));
    }
    check(38032, m_pPanelManager && m_pPanelManager->IsPreviewOpen());
    const int16_t activity = doc->GetTimeActivity();
    const bool runs = activity == TimeActivity::Forward || activity == TimeActivity::Backward ||
                      activity == TimeActivity::RealTime || activity == TimeActivity::ClockPaced;
    CString text;
    if (runs) {
        text.LoadString(IDS_STOP_TIMER);
        // The state is asked only to learn whether the item now carries the run command. If it is
        // already the stop item the answer is UINT(-1) and nothing is replaced; the other branch
        // does the same the other way round.
        if (GetMenuState(menu, ID_RUN_TIMER, MF_BYCOMMAND) != UINT(-1))
            ModifyMenu(menu, ID_RUN_TIMER, MF_BYCOMMAND | MF_STRING, ID_STOP_TIMER, text);
    } else {
        text.LoadString(IDS_RUN_TIMER);
        if (GetMenuState(menu, ID_STOP_TIMER, MF_BYCOMMAND) != UINT(-1))
            ModifyMenu(menu, ID_STOP_TIMER, MF_BYCOMMAND | MF_STRING, ID_RUN_TIMER, text);
    }
    check(ID_FOLLOW_SYSTEM_TIME, activity == TimeActivity::RealTime);
    check(ID_START_FROM_SETTING, activity == TimeActivity::ClockPaced);
    // Six consecutive commands stand for the quantities 0 to 5, so at most one of them is marked.
    for (UINT id = ID_CHOOSE_CONTROL_FIRST; id <= ID_CHOOSE_CONTROL_FIRST + 5; ++id)
        check(id, int32_t(id - ID_CHOOSE_CONTROL_FIRST) == doc->GetControlledQuantity());
    // Both marks come from the one direction type, so they exclude each other, and RelativeToFrame
    // leaves both off. OnTrackSky reads this mark to decide which way to switch.
    check(ID_TRACK_SKY, doc->GetDirectionType() == DirectionType::RelativeToSky);
    check(ID_LOCK_AIM, doc->GetDirectionType() == DirectionType::Locked);
    check(ID_HELP_CURSOR, m_helpMode != 0);
    // The limit of eight matches the table in SurfaceFeature, which does not check its index.
    for (UINT id = ID_SURFACE_FEATURE_FIRST; id < ID_SURFACE_FEATURE_FIRST + 8; ++id) {
        const FeatureBit f = SurfaceFeature(id);
        check(id, (d.m_bodyOptions[5][f.body] & f.bit) != 0);
    }
    return 0;
}
