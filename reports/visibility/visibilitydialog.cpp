#include "reports/visibility/visibilitydialog.h"
#include "document/frameservices.h"
#include "framework/codes.h"
#include "document/framelink.h"
#include "document/nx3doc.h"
#include "document/skyviewlink.h"
#include "document/preferences.h"
#include "ephemeris/kosmil32_integr.h"
#include "objinfo/objectinfo.h"
#include "panels/controls.h"
#include "reports/visibility/graphpages.h"
#include "reports/visibility/visibilitypage.h"
#include "res/resids.h"
#include "sky/sky.h"
#include <cstdio>
#include <cstring>

using namespace ReportFrame;

namespace {

constexpr int kObjectName = 1820, kPlaceName = 1822, kLongitude = 1823, kLatitude = 1824;
constexpr int kSheetPlace = 1966, kTable = 1838;

void MakeFont(CFont& font, int pointTenths, int weight, const char* face)
{
    LOGFONT lf{};
    lf.lfHeight = -((pointTenths * 96 + 360) / 720);
    lf.lfWeight = weight;
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", face);
    font.CreateFontIndirect(&lf);
}

CRect ControlRect(CWnd* dialog, int id)
{
    CRect r(0, 0, 0, 0);
    if (CWnd* w = dialog->GetDlgItem(id)) {
        w->GetWindowRect(&r);
        dialog->ScreenToClient(&r);
    }
    return r;
}

CString MenuWord(UINT menu, int index)
{
    CString word;
    LoadMenuWord(menu, index, word);
    return word;
}

}  // namespace

BEGIN_MESSAGE_MAP(CVisibilityReportDialog, CReportFieldDialog)
    ON_MESSAGE(WM_CTLCOLORSTATIC, OnCtlColorMessage)
    ON_MESSAGE(WM_SYSCOLORCHANGE, OnSysColorChangeMessage)
    ON_WM_PAINT()
    ON_WM_ACTIVATE()
    ON_COMMAND(kInfoButton, OnInfo)
    ON_COMMAND_RANGE(kFirstPeriodCommand, kLastPeriodCommand, OnPeriodCommand)
    ON_COMMAND_RANGE(kEraAD, kEraBC, OnEraCommand)
    ON_CONTROL_RANGE(EN_CHANGE, kDayField, kYearField, OnDateFieldChange)
    ON_CONTROL_RANGE(EN_KILLFOCUS, kDayField, kYearField, OnDateFieldKillFocus)
END_MESSAGE_MAP()

CVisibilityReportDialog::CVisibilityReportDialog(CWnd* parent, ReportObjectDescriptor* request, const char* name,
                                                 int fromObjectInfo)
    : CReportFieldDialog(IDD_VISIBILITY_REPORT, parent), m_request(request), m_objectName(name ? name : ""),
      m_fromObjectInfo(fromObjectInfo)
{
    MakeFont(m_boldFont, 100, FW_BOLD, "Arial");
    MakeFont(m_textFont, 100, FW_NORMAL, "Arial");
    m_smallFont.CreatePointFont(80, "MS Sans Serif");
    m_windowBrush.CreateSolidBrush(::GetSysColor(COLOR_WINDOW));
    m_typedJD = m_startJD = request->timeJD;
    m_typedFraction = m_startFraction = request->timeFraction;
    m_objectType = request->objectType;
}

CVisibilityReportDialog::~CVisibilityReportDialog()
{
    delete m_pSheet;
    m_pages.clear();
}

CPropertyPage* CVisibilityReportDialog::ActivePage() const { return m_pSheet ? m_pSheet->GetActivePage() : nullptr; }

BOOL CVisibilityReportDialog::OnInitDialog()
{
    CPrintableDialog::OnInitDialog();

    m_pages.emplace_back(new CVisibilityPage);
    m_pages.emplace_back(new CElongationPage);
    m_pages.emplace_back(new CDistancePage);
    m_pages.emplace_back(new CMagnitudePage);
    m_pages.emplace_back(new CDiameterPage);
    m_pSheet = new CVisibilityReportSheet(this);
    for (auto& page : m_pages)
        m_pSheet->AddPage(page.get());
    m_pSheet->Create(this, WS_CHILD | WS_VISIBLE, 0);
    const CRect corner = ControlRect(this, kSheetPlace);
    m_pSheet->SetWindowPos(nullptr, corner.left, corner.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    m_pPeriodField = CreateReportPeriodField(this, m_period, &m_smallFont);
    m_fields.Create(this, PreferredDateFormat(), &m_smallFont);
    ShowTypedDate();

    // The place: the Earth, and the home place when the observer is elsewhere.
    m_placeName = (LPCSTR)[] {
        CString s;
        s.LoadString(IDS_EARTH);
        return s;
    }();
    int32_t ownerType = 6, ownerIndex = 2;
    int32_t positionType = 0;
    if (auto* doc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument())) {
        doc->GetPositionOwner(ownerType, ownerIndex);
        positionType = doc->GetPositionType();
    }
    if (positionType != 0 || ownerType != OBJ_BODY || ownerIndex != 2) {
        CString home;
        home.LoadString(IDS_HOME);
        m_placeName += " (" + std::string((LPCSTR)home) + ")";
    }
    SetDlgItemText(kPlaceName, m_placeName.c_str());
    SetDlgItemText(kObjectName, m_objectName.c_str());
    m_longitudeText = FormatReportLongitude(m_request->longitude);
    m_latitudeText = FormatReportLatitude(m_request->latitude);
    SetDlgItemText(kLongitude, m_longitudeText.c_str());
    SetDlgItemText(kLatitude, m_latitudeText.c_str());

    if (CPrintView* view = GetPrintView()) {
        CString caption, lon, lat, location, periodTitle;
        GetWindowText(caption);
        lon.LoadString(IDS_LON);
        lat.LoadString(IDS_LAT);
        location.LoadString(IDS_LOCATION);
        periodTitle.LoadString(IDS_PERIOD);
        char text[512];
        std::snprintf(text, sizeof text, "%s: %s", (LPCSTR)caption, m_objectName.c_str());
        view->SetPageTitle(text);
        std::snprintf(text, sizeof text, "%s\n%s: %s\n%s: %s", m_placeName.c_str(), (LPCSTR)lon,
                      m_longitudeText.c_str(), (LPCSTR)lat, m_latitudeText.c_str());
        view->AddInfoBox(location, text);
        view->AddInfoBox(periodTitle, MenuWord(kPeriodMenu, m_period));
    }

    for (int id : {kObjectName, kPlaceName, kLongitude, kLatitude, 1828, kProgressText, kInfoButton,
                   int(CPrintableDialog::kPrintButton), IDCANCEL})
        if (CWnd* w = GetDlgItem(id))
            w->SetFont(&m_boldFont, FALSE);
    for (int id : {1819, 1821, 1825, 1826})
        if (CWnd* w = GetDlgItem(id))
            w->SetFont(&m_textFont, FALSE);

    if (CWnd* close = GetDlgItem(IDCANCEL))
        close->SetFocus();
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(nullptr, (::GetSystemMetrics(SM_CXSCREEN) - window.Width()) / 2,
                 (::GetSystemMetrics(SM_CYSCREEN) - window.Height()) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(SW_SHOW);
    UpdateWindow();
    Compute();
    RunAfterInit();
    return FALSE;
}

void CVisibilityReportDialog::DoDataExchange(CDataExchange* pDX)
{
    CPrintableDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kTable, m_list);
    DDX_Control(pDX, kProgressBar, m_progress);
    DDX_Text(pDX, kProgressText, m_progressText);
    if (pDX->m_bSaveAndValidate) {
        m_fields.ReadDate(&m_year, &m_month, &m_day);
        ValidateTypedDate();
        ShowTypedDate();
    }
}

void CVisibilityReportDialog::ShowTypedDate()
{
    m_updatingFields = 1;
    int year, month, day, era;
    CReportDateFields::SplitDate(m_typedJD, m_typedFraction, &year, &month, &day, &era);
    OnEraCommand(era ? kEraBC : kEraAD);
    m_fields.ShowDate(year, month, day);
    m_year = int16_t(year);
    m_month = int16_t(month);
    m_day = int16_t(day);
    m_updatingFields = 0;
}

void CVisibilityReportDialog::ValidateTypedDate()
{
    if (!CReportDateFields::TypedDateToJulian(m_year, m_month, m_day, m_era, &m_typedJD, &m_typedFraction)) {
        ShowBadDateMessage();
        m_typedJD = m_startJD;
        m_typedFraction = m_startFraction;
    }
}

void CVisibilityReportDialog::Compute()
{
    HCURSOR oldCursor = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    ::ShowCursor(TRUE);
    m_computing = 1;
    auto finish = [&] {
        m_computing = 0;
        if (CPropertyPage* page = ActivePage())
            page->Invalidate();
        ::ShowCursor(FALSE);
        ::SetCursor(oldCursor);
    };
    if (!m_dirty) {
        finish();
        return;
    }
    const int n = VisibilityRowCount(m_period);
    UpdateData(TRUE);
    int16_t y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    jd(m_typedJD, m_typedFraction, &y, &mo, &d, nullptr, &h, &mi, &s);
    dj(&m_startJD, &m_startFraction, y, mo, d, h, mi, s);
    m_request->timeJD = m_startJD;
    m_request->timeFraction = m_startFraction;
    m_rows.clear();
    if (m_list.GetSafeHwnd())
        m_list.ResetContent();

    if (m_request->kind == 4) {
        // A private copy of the integration, so that the sky's own object stays put.
        if (!m_request->orbitData) {
            finish();
            m_dirty = 1;
            return;
        }
        auto copy = std::make_unique<IntegrationRecord>();
        std::memcpy(copy.get(), m_request->orbitData, sizeof(IntegrationRecord));
        m_integration = std::move(copy);
        m_request->orbitData = m_integration.get();
    }

    auto* doc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument());
    VisibilityHooks hooks;
    hooks.beforeDay = [doc] {
        if (!doc)
            return;
        int32_t type, index;
        doc->GetPositionOwner(type, index);
        if (type != OBJ_BODY || index != 2) {
            TimeZoneRecord zone{g_Preferences.m_zoneHours, g_Preferences.m_daylightSaving, g_Preferences.m_dstFirst,
                                g_Preferences.m_dstSecond};
            doc->SetTimeZone(2, &zone);
        }
    };
    hooks.utcOffsetAt = [doc, this](int32_t day, double fraction) {
        return doc ? double(doc->GetUtcOffsetAt(day, fraction)) : m_request->zoneHours;
    };
    hooks.observerPosition = [doc](double out[3]) {
        for (int k = 0; k < 3; ++k)
            out[k] = doc ? doc->m_view.m_observerState[k] : 0.0;
    };
    hooks.rowAdded = [this](int i, int count) {
        const int percent = ReportProgressPercent(i, count);
        if (m_list.GetSafeHwnd())
            m_list.AddString(reinterpret_cast<LPCSTR>(intptr_t(i)));
        m_progressText = FormatReportProgress(percent).c_str();
        SetDlgItemText(kProgressText, m_progressText);
        if (m_progress.GetSafeHwnd())
            m_progress.SetPos(percent);
        if (i == 5 && m_list.GetSafeHwnd()) {
            m_list.Invalidate();
            m_list.UpdateWindow();
        }
    };
    ComputeVisibilityRows(*m_request, n, hooks, m_rows);
    m_dirty = 0;
    if (m_list.GetSafeHwnd())
        m_list.Invalidate();
    finish();
}

void CVisibilityReportDialog::OnPeriodCommand(UINT id)
{
    m_period = int(id - kFirstPeriodCommand);
    if (m_pPeriodField)
        m_pPeriodField->SetCurrentItem(m_period);
    m_dirty = 1;
    if (CPrintView* view = GetPrintView()) {
        CString title;
        title.LoadString(IDS_PERIOD);
        view->SetInfoBoxText(title, MenuWord(kPeriodMenu, m_period));
    }
    Compute();
}

void CVisibilityReportDialog::OnEraCommand(UINT id)
{
    m_era = int(id - kEraAD);
    m_fields.ShowEra(m_era);
    if (!m_updatingFields)
        m_dirty = 1;
}

void CVisibilityReportDialog::OnDateFieldChange(UINT)
{
    if (!m_updatingFields)
        m_dirty = 1;
}

void CVisibilityReportDialog::OnDateFieldKillFocus(UINT) { UpdateData(TRUE); }

void CVisibilityReportDialog::OnInfo()
{
    if (m_fromObjectInfo) {
        OnCancel();
        return;
    }
    const int type = m_request->objectType;
    if (type != OBJ_NONE && type != OBJ_CONSTELLATION && type != OBJ_SPACECRAFT) {
        if (CWnd* main = AfxGetMainWnd()) {
            main->PostMessage(WM_COMMAND, 2000, 0);
            if (auto* frame = dynamic_cast<FrameLink*>(main))
                if (auto* view = SkyViewOf(frame->FrameWindow()->GetActiveView()))
                    view->ClearPickedObjects();
        }
    }
    CObjectInfoDialog* info = NewObjectInfoDialog(type, m_request->index, this);
    if (info) {
        info->SetObject(-1, m_request->index, FALSE);
        info->DoModal();
        delete info;
    } else if (type != OBJ_DEEPSKY) {
        ShowReportMessage(IDS_NO_INFORMATION);
    }
    if (CPropertyPage* page = ActivePage())
        page->Invalidate();
}

void CVisibilityReportDialog::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CPrintableDialog::OnActivate(state, other, minimized);
    if (CWnd* close = GetDlgItem(IDCANCEL))
        SendMessage(WM_NEXTDLGCTL, WPARAM(close->GetSafeHwnd()), TRUE);
    if (CPropertyPage* page = ActivePage())
        if (page->GetSafeHwnd())
            page->PostMessage(UM_CURSOR_READOUT, state, 0);
}

void CVisibilityReportDialog::OnPaint()
{
    CPaintDC dc(this);
    DrawTable(&dc, 1.0f);
    if (CPropertyPage* page = ActivePage())
        if (page->GetSafeHwnd())
            page->Invalidate(TRUE);
}

LRESULT CVisibilityReportDialog::OnCtlColorMessage(WPARAM wParam, LPARAM lParam)
{
    const int id = ::GetDlgCtrlID(HWND(lParam));
    if (id == kFirstSeparator || id == kSecondSeparator) {
        ::SetBkColor(HDC(wParam), ::GetSysColor(COLOR_WINDOW));
        return LRESULT(HBRUSH(m_windowBrush));
    }
    return Default();
}

LRESULT CVisibilityReportDialog::OnSysColorChangeMessage(WPARAM, LPARAM)
{
    m_windowBrush.DeleteObject();
    m_windowBrush.CreateSolidBrush(::GetSysColor(COLOR_WINDOW));
    return Default();
}

void CVisibilityReportDialog::OnCancel()
{
    CPrintableDialog::OnCancel();
    ShowCursorOnce();
}

// ---- opening the report -----------------------------------------------------------------

ReportObjectDescriptor DescriptorFromRecord(const ReportObjectRecord& r, const void* orbit)
{
    ReportObjectDescriptor d;
    d.kind = r.m_kind;
    d.timeJD = r.m_jd;
    d.timeFraction = r.m_dayFraction;
    d.index = r.m_id;
    d.zoneHours = r.m_zoneHours;
    d.latitude = r.m_latitude;
    d.longitude = r.m_longitude;
    d.height = r.m_altitude;
    d.rightAscension = r.m_rightAscension;
    d.declination = r.m_declination;
    // The record holds a star's or deep-sky object's place of date at its time.
    if (r.m_kind == 1 && (r.m_type == OBJ_STAR || r.m_type == OBJ_DEEPSKY))
        FixedPlaceOfDateToJ2000(r.m_jd, r.m_dayFraction, d.rightAscension, d.declination);
    d.orbitData = orbit;
    d.objectType = r.m_type;
    d.magnitude = r.m_magnitude;
    d.slope = float(r.m_slope);
    d.nucleusMagnitude = r.m_nucleusMagnitude;
    d.diameterKm = r.m_diameterKm;
    return d;
}

namespace {

// The description record of a comet or asteroid must hold what is read of it: the
// elements (40 bytes) and, for an asteroid, its H, G and diameter (bytes 42-53), for a
// comet its absolute magnitude (bytes 209-212).
const void* OrbitOf(const ReportObjectRecord& r)
{
    if (r.m_kind == 4) {
        T_Sky* sky = GetSky();
        return sky ? sky->GetIntegrationData(r.m_type) : nullptr;
    }
    const size_t need = r.m_kind == 3 ? 213 : r.m_kind == 2 ? 54 : 0;
    if (need == 0 || r.m_orbitRecord.size() < need)
        return nullptr;
    return r.m_orbitRecord.data();
}

void RunVisibilityReport(FrameLink* frame, const ReportObjectRecord& record)
{
    ReportObjectDescriptor request = DescriptorFromRecord(record, OrbitOf(record));
    CVisibilityReportDialog dialog(FrameWindowOf(frame), &request, record.m_name.c_str(), record.m_fromObjectInfo);
    dialog.DoModal();
}

}  // namespace

void InstallVisibilityDialogs() { g_FrameServices.runVisibilityReport = RunVisibilityReport; }
