#include "filters/prefsdialog.h"
#include "document/frameservices.h"
#include "framework/constants.h"
#include "document/framelink.h"
#include "document/nx3doc.h"
#include "document/preferences.h"
#include "document/timezone.h"
#include "ephemeris/kosmil32.h"
#include "panels/controls.h"
#include "res/resids.h"
#include "sky/sky.h"
#include "panels/fieldedits.h"
#include "panels/panelunits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum : int {
    kTemplate = IDD_PREFERENCES,
    kHomeGroup = 2066, kSetOnMap = 1014, kLonLabel = 1017, kLatLabel = 1018,
    kLonPlace = 2067, kLatPlace = 1002,
    kZoneGroup = 2068, kDaylightGroup = 2069, kFollowBox = 2070, kDaylightBox = 2071,
    kDateGroup = 2072, kDatePlace = 2073, kTimeGroup = 2074, kTimePlace = 2075,
    kZoneLabel = 2132, kYearLabel = 2117, kFromLabel = 2133, kToLabel = 2134,
    kZonePlace = 1000, kYearPlace = 1004, kFromPlace = 1001, kToPlace = 1003,
    kChoiceField = 10000,
};
enum : UINT {
    kDateMenu = IDR_DATE_FORMATS, kTimeMenu = IDR_TIME_FORMATS,
    kDateFormat0 = 33188, kTimeFormat0 = 33191,
    kWeekdayForm = 33210,
    kFindCitiesText = IDS_FIND_CITIES, kSaveFailedText = IDS_PREFERENCES_NOT_SAVED,
};
constexpr UINT kButtonSetFocus = 6;   // a button's notification that it took the focus
constexpr int kMapShift = 350;        // the map panel's strip: its right edge 340 and a margin

// The zone and rule controls that "Follow system status" greys.
const int kZoneControls[] = {kZoneLabel, kYearLabel, kFromLabel, kToLabel, kDaylightBox,
                             11004, 11005, 11006, 11202, 11203, 11204, 11205, 11206, 11207,
                             11208, 11209, 11210, 11304, 11305, 11306};

// The placeholders of the zone and rule groups: their wells and drop-downs lie over them.
const int kZonePlaces[] = {kZonePlace, kYearPlace, kFromPlace, kToPlace};

LocalZoneFields ZoneFieldsFromPreferences()
{
    const PreferencesRecord& p = g_Preferences;
    TimeZoneRecord zone{};
    zone.m_zoneHours = p.m_zoneHours;
    zone.m_daylightSaving = p.m_daylightSaving;
    zone.m_first = p.m_dstFirst;
    zone.m_second = p.m_dstSecond;
    LocalZoneFields f;
    f.Load(zone, p.m_homeLatitude);
    f.zoneRow = p.m_timeZoneIndex;
    return f;
}

constexpr char kSettingsFile[] = "TOLVAR.INI";
constexpr char kSection[] = "Nimbolux 3";
constexpr char kLocationKey[] = "Preferences Location";
constexpr char kDateTimeKey[] = "Preferences Date&Time";

bool SameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

const char* CPreferencesDialog::s_pszSettingsFile = nullptr;

CPreferencesDialog::CPreferencesDialog(CWnd* parent, CNX3Doc* active)
    : CSetLocalZoneDialog(UINT(kTemplate), parent, ZoneFieldsFromPreferences()), m_pActive(active)
{
    const PreferencesRecord& p = g_Preferences;
    m_options[0] = p.m_showGrid;
    m_options[1] = p.m_showCities;
    m_options[2] = p.m_showObservatories;
    m_dateFormat = std::clamp(int(p.m_dateFormat), 0, 2);
    m_timeFormat = std::clamp(int(p.m_timeFormat), 0, 1);
    m_follow = p.m_followSystemZone ? 1 : 0;
    m_location.height = p.m_homeAltitude / kAuKm / 1000;
    double lon = degree_to_rad(0, p.m_homeLonDegrees, p.m_homeLonMinutes, 0, 0);
    double lat = degree_to_rad(0, p.m_homeLatDegrees, p.m_homeLatMinutes, 0, 0);
    if (p.m_homeEast != 1)
        lon = -lon;
    if (p.m_homeSouth)
        lat = -lat;
    m_location.SetPlace(lon, lat);
    m_location.SplitPlace();
    m_window.CreateSolidBrush(::GetSysColor(COLOR_WINDOW));
    m_atOpen = p;
    // The keys' texts as the settings file holds them; none from a file the start passed
    // over for its size (the record did not come from it).
    const char* file = s_pszSettingsFile ? s_pszSettingsFile : kSettingsFile;
    if (PreferencesFilePassedOver() != file) {
        char text[300] = {};
        GetPrivateProfileString(kSection, kLocationKey, "", text, sizeof text, file);
        m_readLocation = text;
        // The record's home stands for one the file holds that is no place (the built-in home).
        if (!m_readLocation.empty() && !HomeTextIsAPlace(text) && p.m_homeLonDegrees == 0 && p.m_homeLonMinutes == 5 &&
            p.m_homeEast == 0 && p.m_homeLatDegrees == 51 && p.m_homeLatMinutes == 30 && p.m_homeSouth == 0)
            m_refusedHome = m_readLocation;
        text[0] = '\0';
        GetPrivateProfileString(kSection, kDateTimeKey, "", text, sizeof text, file);
        m_readDateTime = text;
    }
}

CPreferencesDialog::~CPreferencesDialog()
{
    if (GetSafeHwnd())
        DestroyWindow();
    m_pPanel.reset();
}

void CPreferencesDialog::LoadZoneFromPreferences()
{
    m_fields = ZoneFieldsFromPreferences();
}

BOOL CPreferencesDialog::OnInitDialog()
{
    // The zone and rule groups, their fonts and the rule form.
    CSetLocalZoneDialog::OnInitDialog();

    auto place = [&](int id) { return Placeholder(id); };
    auto choice = [&](int id, UINT menu, int item) {
        const CRect r = place(id);
        auto* field = new CMenuChoiceField;   // goes with its window
        field->SetMenuId(int(menu));
        field->SetFieldFont(&m_normal);
        field->Create(kChoiceField, this, r.left, r.top, r.Width(), r.Height());
        field->SetCurrentItem(item);
        field->ShowWindow(SW_SHOW);
        return field;
    };
    m_pDateField = choice(kDatePlace, kDateMenu, m_dateFormat);
    m_pTimeField = choice(kTimePlace, kTimeMenu, m_timeFormat);
    m_group.Create(this, place(kLonPlace), place(kLatPlace), &m_normal);

    // While the box is on the fields show the system's zone as it is now.
    if (m_follow)
        TakeSystemZone();
    ShowAll();
    ApplyForm(m_fields.form);
    ApplyFollowState();

    for (int id : {int(kHomeGroup), int(kSetOnMap), int(kZoneGroup), int(kDaylightGroup), int(kFollowBox),
                   int(kDaylightBox), int(kDateGroup), int(kTimeGroup), int(IDOK), int(IDCANCEL), int(kZoneLabel),
                   int(kFromLabel), int(kToLabel), int(kYearLabel)})
        if (CWnd* w = GetDlgItem(id))
            w->SetFont(&m_bold, FALSE);
    for (int id : {int(kLonLabel), int(kLatLabel)})
        if (CWnd* w = GetDlgItem(id))
            w->SetFont(&m_normal, FALSE);

    // Room on the left for the map panel.
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(nullptr, 360, window.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_busy = 0;
    m_ready = 1;
    // A home in the file that is no place is not shown as if it were the built-in one
    // without a word.
    if (!m_refusedHome.empty()) {
        PreferencesRecord said = g_Preferences;
        said.m_refusedHome = m_refusedHome;
        AfxMessageBox(RefusedHomeMessage(said).c_str(), MB_OK | MB_ICONEXCLAMATION);
    }
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->SetFocus();
    // The zone dialog's initialisation above has posted the end of the initialisation once.
    return FALSE;
}

void CPreferencesDialog::ShowAll()
{
    ShowPickedLocation();
    ShowRules();
    CheckDlgButton(kFollowBox, m_follow ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kDaylightBox, m_fields.daylight ? BST_CHECKED : BST_UNCHECKED);
}

void CPreferencesDialog::ShowPickedLocation() { m_group.ShowKeepingHeight(this, m_location, m_busy); }

void CPreferencesDialog::DoDataExchange(CDataExchange* pDX)
{
    if (m_initialising)
        return;
    ExchangeGuard::Running running(m_guard);
    DDX_Check(pDX, kFollowBox, m_follow);
    if (pDX->m_bSaveAndValidate) {
        if (m_pPanel)
            for (int i = 0; i < 3; ++i)
                m_options[i] = m_pPanel->GetOption(i);
        m_group.Read(this, m_location);
    }
    CLocationGroup::Exchange(pDX, m_location, &m_guard.m_failedField);
    // The daylight box, the year and the two days; the dates through the calendar.
    CSetLocalZoneDialog::DoDataExchange(pDX);
    ShowPickedLocation();
}

void CPreferencesDialog::ApplyTypedLocation()
{
    if (!UpdateData(TRUE) || !m_location.changed || !m_pPanel)
        return;
    m_location.changed = 0;
    m_pPanel->MoveGlobeToCurrent();
}

void CPreferencesDialog::ApplyFollowState()
{
    const BOOL follow = m_follow ? TRUE : FALSE;
    for (int id : kZoneControls)
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(!follow);
    // The wells take the button face while the fields are greyed, the window colour else;
    // the drop-down arrows follow the fields.
    CRect places[4];
    for (int i = 0; i < 4; ++i)
        places[i] = Placeholder(kZonePlaces[i]);
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        const bool well = dynamic_cast<CBevelWell*>(child) != nullptr;
        const bool drop = !well && dynamic_cast<CDropDownField*>(child) != nullptr &&
                          dynamic_cast<CMenuChoiceField*>(child) == nullptr;
        if (!well && !drop)
            continue;
        CRect r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        CRect common;
        bool over = false;
        for (const CRect& p : places)
            over = over || common.IntersectRect(&r, &p);
        if (!over)
            continue;
        child->EnableWindow(well ? follow : !follow);
        child->Invalidate(TRUE);
    }
    Invalidate(TRUE);
}

void CPreferencesDialog::OnFollowSystem()
{
    UpdateData(TRUE);
    m_follow = IsDlgButtonChecked(kFollowBox) == BST_CHECKED ? 1 : 0;
    if (m_follow) {
        TakeSystemZone();
        UpdateData(FALSE);
        ShowAll();
    }
    ApplyFollowState();
}

void CPreferencesDialog::TakeSystemZone()
{
    // The record itself takes the system's zone and rules (saved only by OK).
    PreferencesRecord& p = g_Preferences;
    ZonePlace place;
    place.observerLongitude = place.homeLongitude = p.m_homeLongitude;
    place.observerLatitude = place.homeLatitude = p.m_homeLatitude;
    TimeZoneRecord unused{};
    DstRule start{}, end{};
    ::SetTimeZone(3, p.m_zoneHours, p.m_daylightSaving, start, end, place, unused);
    // The system gives the start of daylight saving first; the record holds the earlier
    // month first (the home's hemisphere tells which starts it), each switch with its
    // own hour.
    const bool startFirst = start.m_month <= end.m_month;
    p.m_dstFirst = startFirst ? start : end;
    p.m_dstSecond = startFirst ? end : start;
    p.m_timeZoneIndex = -1;
    LoadZoneFromPreferences();
    // The system's rules are not what the settings file held: OK writes them in the
    // dialog's own order.
    m_fields.read.valid = false;
}

void CPreferencesDialog::OnSetOnMap()
{
    if (m_pPanel)
        return;   // once per dialog
    const int busy = m_busy;
    m_busy = 1;
    // The dialog grows to the left by the panel's strip; its controls move right.
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    CRect wide(0, 0, client.Width() + kMapShift, client.Height());
    CalcWindowRect(&wide);
    SetWindowPos(nullptr, window.left - kMapShift, window.top, wide.Width(), wide.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        CRect r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        child->SetWindowPos(nullptr, r.left + kMapShift, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const int mapBottom = Placeholder(kToPlace).bottom;
    CRect units(0, 0, 4, 8);
    MapDialogRect(&units);
    CFont* boxFont = units.Width() == 8 ? &m_bold : &m_normal;
    m_pPanel = std::make_unique<CMapPanel>(this, CMapPanel::PreferencesGlobe, m_options);
    m_pPanel->Create(this, m_pActive, CRect(20, 15, 340, mapBottom), CRect(180, mapBottom + 10, 340, mapBottom + 170),
                     CPoint(20, mapBottom + 10), kFindCitiesText, boxFont, &m_normal);
    Invalidate(TRUE);
    m_pPanel->RefreshGlobe();
    m_pPanel->RefreshNavigation();
    m_busy = busy;
}

void CPreferencesDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    PreferencesRecord& p = g_Preferences;
    p.m_followSystemZone = int16_t(m_follow);
    p.m_daylightSaving = int16_t(m_fields.daylight);
    p.m_showGrid = int16_t(m_options[0]);
    p.m_showCities = int16_t(m_options[1]);
    p.m_showObservatories = int16_t(m_options[2]);
    p.m_homeEast = int16_t(m_location.east);
    p.m_homeSouth = int16_t(m_location.south);
    p.m_dateFormat = int16_t(m_dateFormat);
    p.m_timeFormat = int16_t(m_timeFormat);
    p.m_homeLonDegrees = m_location.lonDegrees;
    p.m_homeLonMinutes = m_location.lonMinutes;
    p.m_homeLatDegrees = m_location.latDegrees;
    p.m_homeLatMinutes = m_location.latMinutes;
    // A home set here is a place: the file's that was refused no longer stands.
    if (p.m_homeLonDegrees != m_atOpen.m_homeLonDegrees || p.m_homeLonMinutes != m_atOpen.m_homeLonMinutes ||
        p.m_homeEast != m_atOpen.m_homeEast || p.m_homeLatDegrees != m_atOpen.m_homeLatDegrees ||
        p.m_homeLatMinutes != m_atOpen.m_homeLatMinutes || p.m_homeSouth != m_atOpen.m_homeSouth)
        p.m_refusedHome.clear();
    p.m_timeZoneIndex = int16_t(m_fields.zoneRow);
    p.m_zoneHours = m_fields.zoneHours;
    // Whole metres (cut, not rounded), within what the record holds; the conversion's own
    // rounding error does not cost a stored height its last metre.
    const double exact = m_location.height * kAuKm * 1000;
    const double metres = std::trunc(exact + std::copysign(1e-6, exact));
    p.m_homeAltitude = int16_t(std::clamp(std::isfinite(metres) ? metres : 0.0, -32768.0, 32767.0));
    // The earlier month first; the rules' hours stay.
    TimeZoneRecord zone{};
    zone.m_first = p.m_dstFirst;
    zone.m_second = p.m_dstSecond;
    m_fields.Store(zone);
    p.m_dstFirst = zone.m_first;
    p.m_dstSecond = zone.m_second;
    const char* file = s_pszSettingsFile ? s_pszSettingsFile : kSettingsFile;
    bool saved = p.Save(file);
    saved = saved && WriteUnchangedAsRead(file);
    EndDialog(IDOK);
    if (!saved) {
        CString text;
        text.LoadString(kSaveFailedText);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    CMapPanel::ReturnToDocument(m_pActive);
}

bool CPreferencesDialog::WriteUnchangedAsRead(const char* file) const
{
    const PreferencesRecord& p = g_Preferences;
    const PreferencesRecord& o = m_atOpen;
    bool ok = true;
    // The home place: a place the reader would not take (it took its own) stays in the
    // file as the user wrote it while the dialog leaves the place alone.
    const bool samePlace = p.m_homeLonDegrees == o.m_homeLonDegrees && p.m_homeLonMinutes == o.m_homeLonMinutes &&
                           p.m_homeEast == o.m_homeEast && p.m_homeLatDegrees == o.m_homeLatDegrees &&
                           p.m_homeLatMinutes == o.m_homeLatMinutes && p.m_homeSouth == o.m_homeSouth &&
                           p.m_homeAltitude == o.m_homeAltitude;
    if (samePlace && !m_readLocation.empty())
        ok = WritePrivateProfileString(kSection, kLocationKey, m_readLocation.c_str(), file) && ok;
    // The zone and the formats: the whole text as read when none changed; else the zone as
    // it was written (13.96 stays 13.96, not the tenth the record's text keeps) while it is
    // the zone read.
    if (m_readDateTime.empty() || !SameFloat(p.m_zoneHours, o.m_zoneHours))
        return ok;
    const bool sameRest = p.m_timeZoneIndex == o.m_timeZoneIndex && p.m_followSystemZone == o.m_followSystemZone &&
                          p.m_daylightSaving == o.m_daylightSaving && p.m_dateFormat == o.m_dateFormat &&
                          p.m_timeFormat == o.m_timeFormat;
    if (sameRest)
        return WritePrivateProfileString(kSection, kDateTimeKey, m_readDateTime.c_str(), file) && ok;
    const char* begin = m_readDateTime.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    char* end = nullptr;
    const double read = std::strtod(begin, &end);
    if (end == begin || end - begin > 32 || !SameFloat(float(read), p.m_zoneHours))
        return ok;
    char text[300];
    std::snprintf(text, sizeof text, "%.*s %d %d %d %d %d", int(end - begin), begin, p.m_timeZoneIndex,
                  p.m_followSystemZone, p.m_daylightSaving, p.m_dateFormat, p.m_timeFormat);
    return WritePrivateProfileString(kSection, kDateTimeKey, text, file) && ok;
}

void CPreferencesDialog::OnCancel()
{
    CPalDialog::OnCancel();
    CMapPanel::ReturnToDocument(m_pActive);
}

BOOL CPreferencesDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (CLocationGroup::OnTyping(id, code, m_location, m_busy))
        return TRUE;
    // Focus entering a field, a box, a panel control, "Set on map" or OK (not Cancel)
    // takes what was typed.
    const bool focus = (code == EN_SETFOCUS && id >= 11000) ||
                       (code == kButtonSetFocus && (id == IDOK || id == kSetOnMap || id == kFollowBox ||
                                                    id == kDaylightBox || (id >= kShowGridBox && id <= kZoomToggle)));
    if (focus) {
        if (m_ready && m_guard.ShouldExchange(this, int(id)))
            UpdateData(TRUE);
        return TRUE;
    }
    if (id >= kDateFormat0 && id < kDateFormat0 + 3) {
        m_dateFormat = int(id - kDateFormat0);
        if (m_pDateField)
            m_pDateField->SetCurrentItem(m_dateFormat);
        return TRUE;
    }
    if (id >= kTimeFormat0 && id < kTimeFormat0 + 2) {
        m_timeFormat = int(id - kTimeFormat0);
        if (m_pTimeField)
            m_pTimeField->SetCurrentItem(m_timeFormat);
        return TRUE;
    }
    if (id == kSetOnMap && code == BN_CLICKED) {
        OnSetOnMap();
        return TRUE;
    }
    if (id == kFollowBox && code == BN_CLICKED) {
        OnFollowSystem();
        return TRUE;
    }
    if (m_pPanel && m_pPanel->OnCommand(id, code))
        return TRUE;
    return CSetLocalZoneDialog::OnCommand(wParam, lParam);
}

LRESULT CPreferencesDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case UM_FIELD_ENTER:
        ApplyTypedLocation();
        return 0;
    case UM_FIELD_ESCAPE:
        OnCancel();
        return 0;
    case WM_CTLCOLORSTATIC: {
        if (const LRESULT brush = CLocationGroup::SignBackground(wParam, lParam, m_window))
            return brush;
        // The rules' slashes and the zone text while their fields are enabled.
        const int id = ::GetDlgCtrlID(HWND(lParam));
        if (id >= 11304 && id <= 11306 && ::IsWindowEnabled(HWND(lParam))) {
            ::SetBkColor(HDC(wParam), ::GetSysColor(COLOR_WINDOW));
            return LRESULT(m_window.GetSafeHandle());
        }
        break;
    }
    case WM_PAINT: {
        const LRESULT r = CSetLocalZoneDialog::WindowProc(message, wParam, lParam);
        if (m_pPanel)
            m_pPanel->DrawFrames(this);
        return r;
    }
    default:
        if (m_group.OnFieldMessage(this, message, wParam, m_location, m_busy))
            return 0;
        break;
    }
    return CSetLocalZoneDialog::WindowProc(message, wParam, lParam);
}

// ---- The frame's dialogs -------------------------------------------------------------------

namespace {

CNX3Doc* ActiveDocument() { return dynamic_cast<CNX3Doc*>(NXGetActiveDocument()); }

int RunPreferences(FrameLink* frame)
{
    CPreferencesDialog dialog(FrameWindowOf(frame), ActiveDocument());
    return int(dialog.DoModal());
}

int RunChooseLocation(FrameLink* frame) { return RunChooseLocationDialog(FrameWindowOf(frame), ActiveDocument()); }

}  // namespace

void InstallPreferencesDialogs()
{
    RegisterFrameDialog("Preferences", RunPreferences);
    RegisterFrameDialog("ChooseLocation", RunChooseLocation);
}
