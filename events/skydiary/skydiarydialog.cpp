#include "events/skydiary/skydiary.h"
#include "document/frameservices.h"
#include "framework/constants.h"
#include "document/framelink.h"
#include "document/mediapaths.h"
#include "document/nx3doc.h"
#include "document/preferences.h"
#include "framework/constellationtable.h"
#include "framework/objectnames.h"
#include "res/resids.h"
#include "sky/constellations.h"
#include "sky/sky.h"
#include "sky/stars.h"
#include "sky/nonstellars.h"
#include "panels/controls.h"
#include "panels/panelmanager.h"
#include "platform/doc_menu.h"
#include "reports/print/reportdates.h"
#include "document/history.h"
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr UINT kTemplate = IDD_SKY_DIARY;
constexpr UINT kMonthMenu = IDR_DIARY_MONTH;
constexpr UINT kFirstMonthCommand = 33111;  // + month 1 to 12
constexpr int kMonthFieldId = 10000;
constexpr int IDC_PLACE = 1015, IDC_LONGITUDE = 1017, IDC_LATITUDE = 1018, IDC_MONTH_PLACE = 2118,
              IDC_YEAR = 2117, IDC_SHEET_PLACE = 1966, IDC_PROGRESS_LABEL = 1982, IDC_PROGRESS = 1983,
              IDC_PERCENT = 1984, IDC_APPLY = 3;

// The previous owner of the main frame's window hook, for every other window name.
CWnd* (*s_previousCreateFrameWindow)(const char*, FrameLink*) = nullptr;

CWnd* CreateSkyDiary(const char* name, FrameLink* frame)
{
    if (std::strcmp(name, "SkyDiary") != 0)
        return s_previousCreateFrameWindow ? s_previousCreateFrameWindow(name, frame) : nullptr;
    auto* diary = new CSkyDiaryDialog(FrameWindowOf(frame));
    // Stored before the window exists: the month is built while it is created.
    if (frame)
        frame->SetSkyDiary(diary);
    if (!diary->Create(kTemplate, FrameWindowOf(frame))) {
        delete diary;
        if (frame)
            frame->SetSkyDiary(nullptr);
        return nullptr;
    }
    return diary;
}

// Close-approach objects from the scene's star and deep-sky layers.
bool LookUpObject(int isDeepSky, int32_t id, int32_t jd, double fraction, double& ra, double& dec, std::string& name,
                  double& magnitude)
{
    T_Sky* sky = GetSky();
    if (!sky)
        return false;
    char text[128] = "";
    if (!isDeepSky) {
        T_Stars* stars = sky->GetStarsLayer();
        if (!stars || !stars->GetApparentPosition(id, jd, fraction, ra, dec, 1))
            return false;
        stars->GetName(id, text, sizeof text);
        magnitude = stars->GetMagnitude(id);
    } else {
        T_NonStellars* deepSky = sky->GetNonStellarsLayer();
        bool known = false;
        if (!deepSky)
            return false;
        magnitude = deepSky->GetApparentPosition(id, jd, fraction, ra, dec, 1, text, sizeof text, &known);
        if (!known)
            return false;
    }
    // An object without a common name goes by its designation ("M 28", "HR 5685").
    if (!text[0])
        GetObjectName(isDeepSky ? OBJ_DEEPSKY : OBJ_STAR, id, text, sizeof text);
    name = text;
    return true;
}

CString AngleText(double angle, const std::string& side)
{
    int16_t d = 0, m = 0, s = 0;
    rad_to_degree(angle, 0, &d, &m, &s);
    CString text;
    text.Format("%d\xB0 %d' %s", d, m, side.c_str());
    return text;
}

}  // namespace

std::string DiaryConstellationName(int index)
{
    return index >= 0 && index < kConstellationTotal ? kConstellationNames[index].latin : "";
}

CFont* NewPointFont(int tenthsOfPoint, const char* face)
{
    auto* font = new CFont;
    font->CreatePointFont(tenthsOfPoint, face);
    return font;
}

void DeleteFonts(std::initializer_list<CFont*> fonts)
{
    for (CFont* f : fonts) {
        if (f)
            f->DeleteObject();
        delete f;
    }
}

void InstallSkyDiaryDialogs()
{
    if (g_FrameServices.createFrameWindow == CreateSkyDiary)
        return;
    s_previousCreateFrameWindow = g_FrameServices.createFrameWindow;
    g_FrameServices.createFrameWindow = CreateSkyDiary;
}

BEGIN_MESSAGE_MAP(CSkyDiaryDialog, CPrintableDialog)
    ON_WM_ACTIVATE()
    ON_COMMAND(IDC_APPLY, OnApply)
    ON_COMMAND_RANGE(33112, 33123, OnMonth)
    ON_MESSAGE(UM_POPUP_MENU, OnPopupMenu)
END_MESSAGE_MAP()

CSkyDiaryDialog::CSkyDiaryDialog(CWnd* parent) : CPrintableDialog(kTemplate, parent)
{
    m_pFontBold = NewPointFont(100, "Arial bold");
    m_pFontArial = NewPointFont(100, "Arial");
    m_pFontSmall = NewPointFont(80, "MS Sans Serif");
}

CSkyDiaryDialog::~CSkyDiaryDialog()
{
    delete m_pSheet;
    delete m_pEventsPage;
    delete m_pOverviewPage;
    DeleteFonts({m_pFontBold, m_pFontArial, m_pFontSmall});
}

CNX3Doc* CSkyDiaryDialog::Document() { return dynamic_cast<CNX3Doc*>(NXGetActiveDocument()); }

double CSkyDiaryDialog::UtcOffsetHours(int32_t jd, double fraction)
{
    CNX3Doc* doc = Document();
    if (!doc)
        return 0.0;
    ZonePlace place;
    place.observerLongitude = doc->m_positionValue[0];
    place.observerLatitude = doc->m_positionValue[1];
    place.observerOnEarth = doc->m_positionOwner[0] == OBJ_BODY && doc->m_positionOwner[1] == 2;
    place.homeLongitude = g_Preferences.m_homeLongitude;
    place.homeLatitude = g_Preferences.m_homeLatitude;
    // A copy: the document's own switch-instant cache stays as it is.
    TimeZoneRecord zone = doc->m_timeZone;
    DstCache cache;
    return GetUtcOffsetAt(zone, cache, place, jd, fraction);
}

void CSkyDiaryDialog::UseHomeZoneAwayFromEarth()
{
    CNX3Doc* doc = Document();
    if (!doc)
        return;
    int32_t type = 0, index = 0;
    doc->GetPositionOwner(type, index);
    if (type == OBJ_BODY && index == 2)
        return;
    TimeZoneRecord home;
    home.m_zoneHours = g_Preferences.m_zoneHours;
    home.m_daylightSaving = g_Preferences.m_daylightSaving;
    home.m_first = g_Preferences.m_dstFirst;
    home.m_second = g_Preferences.m_dstSecond;
    doc->SetTimeZone(2, &home);
}

DiaryDetailContext CSkyDiaryDialog::DetailContext() const
{
    DiaryDetailContext c;
    c.longitude = m_longitude;
    c.latitude = m_latitude;
    c.altitude = m_altitude;
    std::memcpy(c.observer, m_observerVector, sizeof c.observer);
    c.utcOffsetHours = UtcOffsetHours;
    c.meteorPath = ResolveMediaPath("CATALOGS:meteor.ctl");
    c.monthFirst = DiaryString(IDS_DIARY_LANGUAGE) == "Russian";
    c.constellationAt = [](double ra, double dec) {
        T_Sky* sky = GetSky();
        T_Constellations* layer = sky ? sky->GetConstellationsLayer() : nullptr;
        return layer ? layer->ConstellationAt(ra, dec) : -1;
    };
    c.constellationName = DiaryConstellationName;
    c.objectInfo = LookUpObject;
    return c;
}

void CSkyDiaryDialog::DoDataExchange(CDataExchange* pDX)
{
    CPrintableDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Text(pDX, IDC_PERCENT, m_progressText);
}

BOOL CSkyDiaryDialog::OnInitDialog()
{
    CPrintableDialog::OnInitDialog();

    m_pSheet = new CPropertySheet("", this);
    m_pEventsPage = new CSkyDiaryEventsPage;
    m_pOverviewPage = new CSkyDiaryOverviewPage;
    m_pSheet->AddPage(m_pEventsPage);
    m_pSheet->AddPage(m_pOverviewPage);
    m_pSheet->Create(this, WS_CHILD | WS_VISIBLE, 0);
    if (CWnd* anchor = GetDlgItem(IDC_SHEET_PLACE)) {
        CRect a;
        anchor->GetWindowRect(&a);
        ScreenToClient(&a);
        m_pSheet->SetWindowPos(nullptr, a.left, a.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_pEventsPage->ShowPicture("10.pic", FALSE);

    // The place: the document's on the Earth's surface, the home place otherwise.
    CNX3Doc* doc = Document();
    int32_t ownerType = 0, ownerIndex = 0;
    if (doc)
        doc->GetPositionOwner(ownerType, ownerIndex);
    if (!doc || doc->GetPositionType() != 0 || ownerType != OBJ_BODY || ownerIndex != 2) {
        const PreferencesRecord& p = g_Preferences;
        m_longitudeText.Format("%d\xB0 %d' %s", p.m_homeLonDegrees, p.m_homeLonMinutes,
                               GetLongitudeSide(p.m_homeEast ? 1 : 0).c_str());
        m_latitudeText.Format("%d\xB0 %d' %s", p.m_homeLatDegrees, p.m_homeLatMinutes,
                              GetLatitudeSide(p.m_homeSouth ? 1 : 0).c_str());
        m_longitude = degree_to_rad(0, p.m_homeLonDegrees, p.m_homeLonMinutes, 0, 1);
        if (p.m_homeEast != 1)
            m_longitude = -m_longitude;
        m_latitude = degree_to_rad(0, p.m_homeLatDegrees, p.m_homeLatMinutes, 0, 1);
        if (p.m_homeSouth)
            m_latitude = -m_latitude;
        m_altitude = 0;
        m_placeText = DiaryString(IDS_EARTH_HOME).c_str();
    } else {
        doc->GetPositionValue(m_longitude, m_latitude, m_altitude);
        double lon = m_longitude;
        std::string side = "E";
        if (lon < 0) {
            side = "W";
            lon = -lon;
        } else if (lon > kPiRounded) {
            side = "W";
            lon = 2 * kPiRounded - lon;
        }
        m_longitudeText = AngleText(lon, side);
        m_latitudeText = AngleText(std::fabs(m_latitude), m_latitude >= 0 ? "N" : "S");
        m_placeText = DiaryString(IDS_EARTH).c_str();
        CString feature;
        if (FrameLink* frame = MainFrameLink())
            if (PanelManager* panels = frame->GetPanelManager())
                panels->GetLocationFeatureText(feature);
        if (!feature.IsEmpty())
            m_placeText += ", " + feature;
    }
    equator(3, m_latitude, m_longitude, m_altitude, m_observerVector);
    SetDlgItemText(IDC_LONGITUDE, m_longitudeText);
    SetDlgItemText(IDC_LATITUDE, m_latitudeText);
    m_latitudeCopy = m_latitude;
    m_longitudeCopy = m_longitude;
    SetDlgItemText(IDC_PLACE, m_placeText);

    // The print header.
    char caption[128] = "";
    GetWindowText(caption, sizeof caption);
    if (CPrintView* view = GetPrintView()) {
        view->SetPageTitle(caption);
        CString title, text;
        title.Format("%s:", DiaryString(IDS_LOCATION).c_str());
        text.Format("%s\n%s: %s\n%s: %s", LPCSTR(m_placeText), DiaryString(IDS_LON).c_str(), LPCSTR(m_longitudeText),
                    DiaryString(IDS_LAT).c_str(), LPCSTR(m_latitudeText));
        view->AddInfoBox(title, text);
        title.Format("%s:", DiaryString(IDS_MONTH).c_str());
        view->AddInfoBox(title, "");
    }
    for (int id : {IDC_PLACE, IDC_LONGITUDE, IDC_LATITUDE, IDC_YEAR, IDC_PROGRESS_LABEL, IDC_PERCENT,
                   int(CPrintableDialog::kPrintButton), IDC_APPLY, int(IDCANCEL)})
        if (CWnd* c = GetDlgItem(id))
            c->SetFont(m_pFontBold, FALSE);

    CRect r;
    GetWindowRect(&r);
    SetWindowPos(nullptr, (GetSystemMetrics(SM_CXSCREEN) - r.Width()) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - r.Height()) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

    int32_t day = 0;
    double fraction = 0;
    if (doc)
        doc->GetTimeValue(day, fraction);
    const CalendarParts now = CalendarOf(day, fraction);
    m_currentYear = now.year;
    m_currentMonth = now.month >= 1 && now.month <= 12 ? now.month : 1;

    m_pMonthField = new CDropDownField;
    m_pMonthField->SetMenuId(int(kMonthMenu));
    if (CWnd* place = GetDlgItem(IDC_MONTH_PLACE)) {
        CRect p;
        place->GetWindowRect(&p);
        ScreenToClient(&p);
        m_pMonthField->CreateStyled(kMonthFieldId, this, p.left, p.top, p.Width(), p.Height(), TRUE);
    }
    m_pMonthField->SetFieldFont(m_pFontBold);
    m_pMonthField->SetTextColour(RGB(255, 0, 0), FALSE);
    m_monthCommand = int32_t(kFirstMonthCommand) + m_currentMonth;
    m_pMonthField->SetWindowText(GetMonthName(m_currentMonth).c_str());
    m_pMonthField->ShowWindow(SW_SHOW);
    m_pMonthField->UpdateWindow();

    ShowWindow(SW_SHOW);
    UpdateWindow();
    m_pSheet->SetActivePage(1);
    m_pSheet->SetActivePage(0);
    // The current month is built once the window is up, from the message loop, so that
    // closing the window while the month is built is safe.
    PostMessage(WM_COMMAND, kFirstMonthCommand + UINT(m_currentMonth), 0);
    m_pEventsPage->m_eventList.SetFocus();
    return FALSE;
}

void CSkyDiaryDialog::OnMonth(UINT id)
{
    if (m_building || id <= kFirstMonthCommand || id > kFirstMonthCommand + 12)
        return;
    m_monthCommand = int32_t(id);
    const int month = int(id - kFirstMonthCommand);
    if (m_pMonthField) {
        m_pMonthField->SetWindowText(GetMonthName(month).c_str());
        m_pMonthField->UpdateWindow();
    }
    int year = int(id) < int(kFirstMonthCommand) + m_currentMonth ? m_currentYear + 1 : m_currentYear;
    if (year == 0)
        year = 1;
    m_year = int16_t(year);
    dj(&m_monthStartJd, &m_monthStartFraction, m_year, int16_t(month), 1, 0, 0, 0.0);
    CString yearText;
    yearText.Format("%d %s", std::abs(int(m_year)), DiaryString(m_year > 0 ? IDS_ERA_AD : IDS_ERA_BC).c_str());
    SetDlgItemText(IDC_YEAR, yearText);
    if (CWnd* y = GetDlgItem(IDC_YEAR))
        y->UpdateWindow();

    if (!BuildMonthEvents())
        return;  // closed while the month was built

    if (m_pOverviewPage) {
        m_pOverviewPage->ComputePlanetTable(m_monthStartJd, m_monthStartFraction);
        if (m_pSheet && m_pSheet->GetActivePage() == m_pOverviewPage)
            m_pOverviewPage->Invalidate();
        CSkyDiaryDiagramWnd& diagram = m_pOverviewPage->m_diagram;
        diagram.m_monthStartJd = m_monthStartJd;
        diagram.m_monthStartFraction = m_monthStartFraction;
        diagram.m_moonPhases = m_moonPhases;
        diagram.m_latitude = m_latitudeCopy;
        diagram.m_longitude = m_longitudeCopy;
        diagram.Redraw();
    }
    if (CPrintView* view = GetPrintView()) {
        CString title, text;
        title.Format("%s:", DiaryString(IDS_MONTH).c_str());
        text.Format("%s, %s", GetMonthName(month).c_str(), LPCSTR(yearText));
        view->SetInfoBoxText(title, text);
    }
    if (m_pSheet && m_pSheet->GetActivePage() == m_pOverviewPage)
        if (CWnd* apply = GetDlgItem(IDC_APPLY))
            apply->EnableWindow(FALSE);
}

bool CSkyDiaryDialog::BuildMonthEvents()
{
    if (!m_pEventsPage)
        return true;
    UseHomeZoneAwayFromEarth();
    CSkyDiaryEventsPage& page = *m_pEventsPage;
    page.m_events.clear();
    page.m_eventList.ResetContent();
    page.m_constellationsDone = 0;

    SkyDiaryMonthBuilder builder;
    builder.m_monthStartJd = m_monthStartJd;
    builder.m_monthStartFraction = m_monthStartFraction;
    builder.m_longitude = m_longitude;
    builder.m_latitude = m_latitude;
    builder.m_altitude = m_altitude;
    std::memcpy(builder.m_observerVector, m_observerVector, sizeof m_observerVector);
    builder.m_meteorPath = ResolveMediaPath("CATALOGS:meteor.ctl");
    builder.m_starsPath = ResolveMediaPath("CATALOGS:stars.ctl");
    builder.m_utcOffsetHours = UtcOffsetHours;
    builder.m_objectPlace = LookUpObject;
    builder.m_onEvent = [&page](const SkyDiaryEvent& e) {
        page.m_eventList.AddString(e.m_text.c_str());
        page.m_events.push_back(e);
    };
    builder.m_onProgress = [this](int percent) { SetProgress(percent); };
    ++m_building;
    builder.Build();
    --m_building;
    if (m_deletePending) {  // the window was destroyed while the month was built
        delete this;
        return false;
    }
    if (m_closePending) {
        DestroyWindow();  // and PostNcDestroy deletes the dialog
        return false;
    }
    for (int i = 0; i < kMoonPhaseRows; ++i)
        m_moonPhases[i] = builder.m_moonPhases[i];
    page.m_eventList.SetCurSel(0);
    page.OnEventSelChange();
    return true;
}

void CSkyDiaryDialog::SetProgress(int percent)
{
    m_progressText.Format("%3d %%", percent);
    SetDlgItemText(IDC_PERCENT, m_progressText);
    if (m_progress.GetSafeHwnd())
        m_progress.SetPos(percent);
    if (m_pEventsPage && m_pEventsPage->m_eventList.GetSafeHwnd())
        m_pEventsPage->m_eventList.UpdateWindow();
    // The window stays responsive while the month is built; a month command is ignored
    // and Close takes effect when the month is done.
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        DispatchMessage(&msg);
    }
}

void CSkyDiaryDialog::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CPrintableDialog::OnActivate(state, other, minimized);
    if (m_pEventsPage && m_pEventsPage->m_eventList.GetSafeHwnd())
        m_pEventsPage->m_eventList.SetFocus();
}

LRESULT CSkyDiaryDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CPrintableDialog::WindowProc(message, wParam, lParam);
    if (message == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lParam) == ::GetDlgItem(m_hWnd, IDC_YEAR))
        ::SetTextColor(reinterpret_cast<HDC>(wParam), RGB(255, 0, 0));
    return result;
}

LRESULT CSkyDiaryDialog::OnPopupMenu(WPARAM menuId, LPARAM point)
{
    if (!menuId)
        return 0;
    HMENU menu = NXLoadMenu(UINT(menuId));
    if (!menu)
        return 0;
    if (HMENU popup = GetSubMenu(menu, 0)) {
        // The menu begins with the current month.
        for (int m = 1; m < m_currentMonth; ++m) {
            DeleteMenu(popup, 0, MF_BYPOSITION);
            AppendMenu(popup, MF_STRING, kFirstMonthCommand + UINT(m), GetMonthName(m).c_str());
        }
        CheckMenuItem(popup, UINT(m_monthCommand), MF_BYCOMMAND | MF_CHECKED);
        TrackPopupMenu(popup, TPM_RIGHTALIGN, short(LOWORD(point)), short(HIWORD(point)), 0, m_hWnd, nullptr);
    }
    DestroyMenu(menu);
    return 0;
}

void CSkyDiaryDialog::OnApply()
{
    CNX3Doc* doc = Document();
    if (!doc || !m_pEventsPage || m_building)
        return;
    const DiaryApplyTarget t = m_pEventsPage->m_target;
    const DisplaySettings before = doc->GetDisplaySettings();
    if (t.type != -1 && t.index != -1) {
        if (t.type == OBJ_BODY && t.index >= 0 && t.index < kBodyCount) {
            DisplaySettings& display = doc->GetDisplaySettings();
            display.m_planetsOn = 1;
            display.m_moonsOn = 1;
            display.m_bodyOptions[0][t.index] = 3;
            if (CCommandHistory* history = doc->GetHistory())
                history->AddFilterChange(before, display);
        }
        doc->SetTimeValue(t.jd, t.fraction, 1);
        doc->Refresh(nullptr, 0, nullptr);
        doc->SetCenterOn(t.type, t.index);
    } else {
        doc->SetTimeValue(t.jd, t.fraction, 1);
        doc->Refresh(nullptr, 0, nullptr);
        doc->SetCenterOn(OBJ_NONE, -1);
        doc->SetDirectionRaDec(t.rightAscension, t.declination);
    }
    doc->Refresh(nullptr, 0, nullptr);
}

void CSkyDiaryDialog::OnCancel()
{
    if (m_building) {
        m_closePending = 1;
        return;
    }
    DestroyWindow();
}

void CSkyDiaryDialog::PostNcDestroy()
{
    if (FrameLink* frame = MainFrameLink())
        if (frame->SkyDiary() == this)
            frame->SetSkyDiary(nullptr);
    if (m_building)
        m_deletePending = 1;  // the month's builder still runs on this object
    else
        delete this;
}

int CSkyDiaryDialog::GetPageCount(int*)
{
    if (!m_pSheet || m_pSheet->GetActivePage() != m_pEventsPage || !m_pEventsPage)
        return 1;
    const int lines = m_pEventsPage->m_eventList.GetCount();
    return lines > 0 ? (lines + 4) / 5 : 1;
}

int CSkyDiaryDialog::PrintPage(CDC* dc, CPrintInfo* info, int* body)
{
    if (m_pSheet && m_pSheet->GetActivePage() == m_pEventsPage && m_pEventsPage)
        m_pEventsPage->PrintEvents(dc, info, body);
    else if (m_pOverviewPage) {
        const SIZE size{body[0], body[1]};
        m_pOverviewPage->m_diagram.PrintDiagram(dc, &size);
        m_pOverviewPage->DrawTable(dc, &size);
    }
    return 0;
}
