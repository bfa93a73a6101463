/*
 * Runs the modal window that tabulates one solar-system body day by day, shows its charts and
 * prints the table. OnInitDialog builds the child windows and shows the dialog; Compute then reads
 * the typed date, has PrepareSubject choose the data source and lets m_table calculate, while
 * RowAdded, EventAdded and Progress report back. The table's list items carry no text: painting
 * passes a row number to DrawRow, and CellText formats the stored row. DrawTable and DrawRow serve
 * both screen and paper through a scale factor. The input handlers set m_dirty, and Compute
 * recalculates while it is set. InstallEphemeridesDialogs must run before the frame's
 * runEphemerides hook can open this window.
 */
#include "reports/ephemerides/ephemdialog.h"
#include "document/frameservices.h"
#include "document/nx3doc.h"
#include "document/skyviewlink.h"
#include "ephemeris/kosmil32_integr.h"
#include "framework/codes.h"
#include "framework/constants.h"
#include "framework/displaysettings.h"
#include "objinfo/small/smalldialogs.h"
#include "objinfo/solar/solarinfo.h"
#include "panels/controls.h"
#include "platform/doc_print.h"
#include "reports/ephemerides/chartpages.h"
#include "res/resids.h"
#include "sky/asteroids.h"
#include "sky/comets.h"
#include "sky/sky.h"
#include "sky/smallbody_file.h"
#include "sky/spacecraft.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace ReportFrame;

namespace {

constexpr int kObjectName = 1820;
constexpr int kSheetPlace = 1966;
constexpr int kTable = 1838;
constexpr int kCloseButton = IDCANCEL;
constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kBlack = RGB(0, 0, 0);

// An id that has no string resource gives an empty text, because s starts empty.
std::string LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return std::string((LPCSTR)s);
}

// A selection made by the display settings: a catalogue object by its index, a user
// object by the whole id.
bool IsSelectedObject(const SelectionRef& selected, int32_t id)
{
    return (uint32_t(id) & USER_OBJECT_FLAG) ? selected.AsInt32() == id
                                              : selected.m_kind == 0 && selected.m_index == id;
}

// Separators after the columns: 2 double, 1 single, 0 none.
constexpr int kSeparator[15] = {2, 1, 2, 1, 2, 1, 1, 1, 2, 1, 2, 2, 2, 1, 0};

}  // namespace

// The width in %02d counts the sign: (-5, -30) gives "-5°30'", (-12, -30) gives "-12°30'" and (7,
// 5) gives "07°05'".
std::string FormatSignedDegrees(int degrees, int minutes)
{
    char text[32];
    // An integer zero has no sign, so the minus of a value between 0 and -1 degree survives in the
    // minutes alone: (0, -7) becomes "-00°07'".
    if (degrees == 0 && minutes < 0)
        std::snprintf(text, sizeof text, "-%02d\xB0%02d'", degrees, std::abs(minutes));
    else
        std::snprintf(text, sizeof text, "%02d\xB0%02d'", degrees, std::abs(minutes));
    return text;
}

namespace {

// The cast gives null when there is no active document or it is of another class, so m_pDoc is
// tested before each use.
CNX3Doc* ActiveDocument() { return dynamic_cast<CNX3Doc*>(NXGetActiveDocument()); }

// Picks the dialog class by type and, for OBJ_BODY, by index: 0 to 8 planet, 10 Sun, anything else
// moon. A type with no dialog, such as a spacecraft, returns 0, and OnInfo then shows its message.
int RunInformationDialog(CEphemeridesDialog* dialog, int type, int index)
{
    CObjectInfoDialog* info = nullptr;
    if (type == OBJ_COMET)
        info = new CCometInfoDialog(dialog);
    else if (type == OBJ_ASTEROID)
        info = new CAsteroidInfoDialog(dialog);
    else if (type == OBJ_BODY && index >= 0 && index <= 8)
        info = new CPlanetInfoDialog(dialog);
    else if (type == OBJ_BODY && index == 10)
        info = new CSunInfoDialog(dialog);
    else if (type == OBJ_BODY)
        info = new CMoonInfoDialog(dialog);
    if (!info)
        return 0;
    // List index -2: opened from the Ephemerides dialog (its own Ephemerides button
    // comes back here).
    info->SetObject(-2, index, FALSE);
    info->DoModal();
    delete info;
    return 1;
}

}  // namespace

EphemeridesServices g_EphemeridesServices = {
    .activeDocument = ActiveDocument,
    .runInformationDialog = RunInformationDialog,
};

// The range entries need consecutive ids: every id from kDayField to kYearField reaches the date
// handlers, and OnPeriodCommand turns its id into an index by subtraction. WM_CTLCOLORSTATIC goes
// through ON_MESSAGE, so its handler gets the raw device context and window handles.
BEGIN_MESSAGE_MAP(CEphemeridesDialog, CReportFieldDialog)
    ON_MESSAGE(WM_CTLCOLORSTATIC, OnCtlColorStatic)
    ON_MESSAGE(WM_SYSCOLORCHANGE, OnSysColorChangeMessage)
    ON_WM_PAINT()
    ON_WM_ACTIVATE()
    ON_BN_CLICKED(ReportFrame::kInfoButton, OnInfo)
    ON_COMMAND_RANGE(ReportFrame::kFirstPeriodCommand, ReportFrame::kLastPeriodCommand, OnPeriodCommand)
    ON_COMMAND_RANGE(ReportFrame::kEraAD, ReportFrame::kEraBC, OnEraCommand)
    ON_CONTROL_RANGE(EN_CHANGE, ReportFrame::kDayField, ReportFrame::kYearField, OnDateFieldChange)
    ON_CONTROL_RANGE(EN_KILLFOCUS, ReportFrame::kDayField, ReportFrame::kYearField, OnDateFieldKillFocus)
END_MESSAGE_MAP()

CEphemeridesDialog::CEphemeridesDialog(CWnd* parent, int objectType, int objectIndex, const char* objectName,
                                       int fromInformationDialog)
    : CReportFieldDialog(kTemplate, parent), m_objectType(objectType), m_objectIndex(objectIndex),
      m_objectName(objectName ? objectName : ""), m_fromObjectInfo(fromInformationDialog)
{
    // CreatePointFont counts tenths of a point, so 100 is 10 points and 80 is 8.
    m_boldFont.CreatePointFont(100, "Arial bold");
    m_textFont.CreatePointFont(100, "Arial");
    m_smallFont.CreatePointFont(80, "MS Sans Serif");
    m_windowBrush.CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    // The list draws its items through this pointer; while it is null, DrawItem paints nothing.
    m_list.m_pDialog = this;
}

CEphemeridesDialog::~CEphemeridesDialog()
{
    ReleaseIntegrationCopy();
    // The sheet goes before the pages because AddPage gave it pointers to them. If OnInitDialog
    // never ran, all three are null and delete does nothing.
    delete m_pSheet;
    delete m_pMotionPage;
    delete m_pOrbitPage;
}

std::string CEphemeridesDialog::PeriodText() const
{
    CString word;
    LoadMenuWord(kPeriodMenu, m_period, word);
    return std::string((LPCSTR)word);
}

BOOL CEphemeridesDialog::OnInitDialog()
{
    CPrintableDialog::OnInitDialog();

    m_pSheet = new CEphemeridesSheet(this);
    m_pMotionPage = new CMotionDiagramPage(this);
    m_pOrbitPage = new COrbitPointsPage(this);
    m_pDoc = g_EphemeridesServices.activeDocument();
    m_pSky = GetSky();
    m_pSheet->AddPage(m_pMotionPage);
    m_pSheet->AddPage(m_pOrbitPage);
    m_pSheet->Create(this, WS_CHILD | WS_VISIBLE, 0);
    if (CWnd* place = GetDlgItem(kSheetPlace)) {
        CRect r;
        place->GetWindowRect(&r);
        ScreenToClient(&r);
        // SWP_NOSIZE takes just the top left corner from the placeholder control; the sheet keeps
        // the size it was created with.
        m_pSheet->SetWindowPos(nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    m_pPeriodField = CreateReportPeriodField(this, m_period, &m_smallFont);
    m_dateFields.Create(this, PreferredDateFormat(), &m_smallFont);

    // The table starts at the document's time. Without a document both values stay 0.
    if (m_pDoc)
        m_pDoc->GetTimeValue(m_typedJD, m_typedFraction);
    SetDlgItemText(kObjectName, m_objectName.c_str());
    // The fields must be filled before Compute below, whose UpdateData(TRUE) reads the date back
    // out of them.
    ShowTypedDate();

    // The printed page's header.
    CString caption;
    GetWindowText(caption);
    std::string title = std::string((LPCSTR)caption).substr(0, 100);
    CString epoch;
    LoadMenuWord(kEpochMenu, 1, epoch);
    std::string page = title + ": " + m_objectName + " (" + std::string((LPCSTR)epoch) + ")";
    m_pPrintView->SetPageTitle(page.c_str());
    m_pPrintView->AddInfoBox((LoadText(IDS_LOCATION) + ":").c_str(), LoadText(IDS_GEOCENTRIC).c_str());
    // The label doubles as the key of this box: OnPeriodCommand passes the same IDS_PERIOD text to
    // replace the value after a change of period.
    m_pPrintView->AddInfoBox(LoadText(IDS_PERIOD).c_str(), PeriodText().c_str());

    auto font = [this](CFont& f, std::initializer_list<int> ids) {
        for (int id : ids)
            if (CWnd* w = GetDlgItem(id))
                w->SendMessage(WM_SETFONT, (WPARAM)f.GetSafeHandle(), 0);
    };
    font(m_boldFont, {kObjectName, 1828, kProgressText, kInfoButton, kPrintButton, kCloseButton});
    font(m_textFont, {1819, 1825, 1826, 1831});

    // A property page gets its window when it is first activated. Showing page 1 and then page 0
    // creates both, so the orbit page's lists exist when Compute fills them; EventAdded drops
    // events for a list without a window.
    m_pSheet->SetActivePage(1);
    m_pSheet->SetActivePage(0);
    if (CWnd* close = GetDlgItem(kCloseButton))
        close->SetFocus();
    CRect r;
    GetWindowRect(&r);
    // Centres the dialog on the primary screen: on a screen 1920 wide, a dialog 800 wide starts at
    // 960 - 400 = 560.
    SetWindowPos(nullptr, GetSystemMetrics(SM_CXSCREEN) / 2 - r.Width() / 2,
                 GetSystemMetrics(SM_CYSCREEN) / 2 - r.Height() / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Compute blocks until the table is done, so the window is shown and painted first; otherwise
    // the progress bar could not be seen during the first run.
    ShowWindow(SW_SHOW);
    UpdateWindow();
    Compute();
    RunAfterInit();
    // FALSE tells the dialog manager that the focus has been set here, on the close button, and
    // must not be moved to the first control.
    return FALSE;
}

// Loading (FALSE) touches just the bound controls and the progress text, which lets Progress call
// it during a computation. Saving (TRUE) also reads the date, checks it and writes the accepted
// date back into the fields.
void CEphemeridesDialog::DoDataExchange(CDataExchange* pDX)
{
    CPrintableDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kTable, m_list);
    DDX_Control(pDX, kProgressBar, m_progress);
    DDX_Text(pDX, kProgressText, m_progressText);
    if (pDX->m_bSaveAndValidate) {
        m_dateFields.ReadDate(&m_year, &m_month, &m_day);
        ValidateTypedDate();
        ShowTypedDate();
    }
}

void CEphemeridesDialog::ValidateTypedDate()
{
    if (!CReportDateFields::TypedDateToJulian(m_year, m_month, m_day, m_era, &m_typedJD, &m_typedFraction)) {
        ShowBadDateMessage();
        // A rejected date falls back to the start of the table. Compute calls UpdateData before it
        // clears m_table, so the start is still there to be read.
        m_typedJD = m_table.StartJD();
        m_typedFraction = m_table.StartFraction();
    }
}

// Splits m_typedJD and m_typedFraction into the fields and the matching members, so that both show
// the same date after a typed one was accepted or replaced.
void CEphemeridesDialog::ShowTypedDate()
{
    // Writing the edit fields sends EN_CHANGE, just as typing does. The flag lets
    // OnDateFieldChange tell the two apart, so it has to stay set until ShowDate returns.
    m_updatingFields = 1;
    int y, m, d, era;
    CReportDateFields::SplitDate(m_typedJD, m_typedFraction, &y, &m, &d, &era);
    // Goes through the menu handler to set m_era and its field together. That handler also sets
    // m_dirty, so each call of ShowTypedDate marks the table as out of date.
    OnEraCommand(era ? kEraBC : kEraAD);
    m_year = int16_t(y);
    m_month = int16_t(m);
    m_day = int16_t(d);
    m_dateFields.ShowDate(y, m, d);
    m_updatingFields = 0;
}

void CEphemeridesDialog::OnCancel()
{
    CDialog::OnCancel();
    ShowCursorOnce();
}

// ---- messages ----------------------------------------------------------------------------

LRESULT CEphemeridesDialog::OnCtlColorStatic(WPARAM wParam, LPARAM lParam)
{
    const int id = ::GetDlgCtrlID((HWND)lParam);
    if (id == kFirstSeparator || id == kSecondSeparator) {
        ::SetBkColor((HDC)wParam, GetSysColor(COLOR_WINDOW));
        // The system paints with this brush after the handler has returned, so it must be a member
        // and not a local object.
        return (LRESULT)m_windowBrush.GetSafeHandle();
    }
    return Default();
}

LRESULT CEphemeridesDialog::OnSysColorChangeMessage(WPARAM, LPARAM)
{
    // The brush keeps the colour it was made with, so it is rebuilt when the system colours
    // change. The old handle has to go first, because a CBrush can hold one handle at a time.
    m_windowBrush.DeleteObject();
    m_windowBrush.CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    return Default();
}

void CEphemeridesDialog::OnPaint()
{
    CPaintDC dc(this);
    // The header is no control of its own: it is drawn on the dialog's surface, directly above the
    // list.
    DrawTable(&dc, 1.0f);
    if (m_pSheet && m_pSheet->GetActivePage() && m_pSheet->GetActivePage()->GetSafeHwnd())
        m_pSheet->GetActivePage()->Invalidate(TRUE);
}

void CEphemeridesDialog::OnActivate(UINT state, CWnd*, BOOL)
{
    if (CWnd* close = GetDlgItem(kCloseButton))
        SendMessage(WM_NEXTDLGCTL, (WPARAM)close->m_hWnd, TRUE);
    if (m_pSheet && m_pSheet->GetActivePage() && m_pSheet->GetActivePage()->GetSafeHwnd())
        m_pSheet->GetActivePage()->PostMessage(UM_CURSOR_READOUT, state, 0);
}

// The offset from kFirstPeriodCommand is the index that ReportPeriodDays, the period field and
// PeriodText all use. m_period must be set before PeriodText is called.
void CEphemeridesDialog::OnPeriodCommand(UINT id)
{
    m_period = int(id - kFirstPeriodCommand);
    if (m_pPeriodField)
        m_pPeriodField->SetCurrentItem(m_period);
    // Without this, Compute would merely repaint the chart and leave the rows of the former period
    // in place.
    m_dirty = 1;
    if (m_pPrintView)
        m_pPrintView->SetInfoBoxText(LoadText(IDS_PERIOD).c_str(), PeriodText().c_str());
    Compute();
}

// kEraAD gives 0, which ShowTypedDate and ValidateTypedDate rely on. Unlike a new period, a new
// era starts no computation; it is used at the next Compute.
void CEphemeridesDialog::OnEraCommand(UINT id)
{
    m_era = int(id - kEraAD);
    m_dateFields.ShowEra(m_era);
    m_dirty = 1;
}

void CEphemeridesDialog::OnDateFieldChange(UINT)
{
    if (!m_updatingFields)
        m_dirty = 1;
}

void CEphemeridesDialog::OnDateFieldKillFocus(UINT)
{
    // Leaving a field reads and checks the whole date and shows it again in its accepted form. The
    // table itself is not recomputed here.
    UpdateData(TRUE);
}

void CEphemeridesDialog::OnInfo()
{
    // An information dialog is already open underneath, so closing this one returns to it instead
    // of stacking a second one on top.
    if (m_fromObjectInfo) {
        OnCancel();
        return;
    }
    if (m_objectType == OBJ_COMET || m_objectType == OBJ_ASTEROID || m_objectType == OBJ_BODY) {
        // The command is posted, not sent: the main window handles it when messages are next
        // pumped, which can be inside the information dialog's modal loop.
        if (CWnd* main = AfxGetMainWnd())
            if (main->GetSafeHwnd())
                main->PostMessage(WM_COMMAND, 2000, 0);
        if (m_pDoc)
            for (CView* v : m_pDoc->GetViews())
                if (SkyViewLink* view = SkyViewOf(v))
                    view->ClearPickedObjects();
    }
    if (!g_EphemeridesServices.runInformationDialog(this, m_objectType, m_objectIndex)) {
        AfxMessageBox((LoadText(IDS_NO_INFORMATION)).c_str(), MB_OK);
        return;
    }
    if (m_pSheet && m_pSheet->GetActivePage())
        m_pSheet->GetActivePage()->Invalidate(TRUE);
}

// ---- computation -------------------------------------------------------------------------

void CEphemeridesDialog::ReleaseIntegrationCopy()
{
    if (m_pIntegrationCopy)
        IntegrationShuts(m_pIntegrationCopy);
    // Clearing the pointer makes a repeated call do nothing. That matters because Compute,
    // copyContext and the destructor all call this.
    m_pIntegrationCopy = nullptr;
}

// Fills s with pointers into m_description and m_pIntegrationCopy, which this dialog owns. The
// subject is therefore usable until the next call or ReleaseIntegrationCopy, whichever comes
// first.
bool CEphemeridesDialog::PrepareSubject(EphemerisSubject& s)
{
    s.objectType = m_objectType;
    s.objectIndex = m_objectIndex;
    m_description.clear();
    auto copyContext = [this](void* context) {
        ReleaseIntegrationCopy();
        if (!context)
            return false;
        m_pIntegrationCopy = InitIntegration();
        if (!m_pIntegrationCopy)
            return false;
        // The table gets its own record, so working through the days does not write into the
        // record held by the sky layer.
        std::memcpy(static_cast<void*>(m_pIntegrationCopy), context, sizeof(IntegrationRecord));
        return true;
    };
    // A comet or asteroid: its description (kept for the brightness and the orbit
    // points), and either the integration or the elements. Without the elements there
    // is nothing to compute.
    auto take = [&](const void* description, size_t size, bool integrated, void* context,
                    EphemerisSource plain) {
        if (description) {
            const auto* bytes = static_cast<const uint8_t*>(description);
            m_description.assign(bytes, bytes + size);
        }
        // Taken after assign, which may move the buffer; m_description must not change while s is
        // in use. An integrated body may go on with a null description, while one computed from
        // elements may not.
        s.description = m_description.empty() ? nullptr : m_description.data();
        if (integrated) {
            if (!copyContext(context))
                return false;
            s.source = EphemerisSource::Integrated;
            s.context = m_pIntegrationCopy;
            return true;
        }
        s.source = plain;
        return s.description != nullptr;
    };
    // Without a document there are no settings, so comets and asteroids are computed from their
    // elements.
    DisplaySettings* d = m_pDoc ? &m_pDoc->GetDisplaySettings() : nullptr;
    switch (m_objectType) {
    case OBJ_COMET: {
        T_Comets* comets = m_pSky ? m_pSky->GetCometsLayer() : nullptr;
        int32_t id = m_objectIndex;
        // For a catalogue comet, ChooseElementSet may put another index in set. That index is then
        // used to read the elements and to compare with the selection, while s.objectIndex keeps
        // the original. A user object's id skips this, as cutting it to 16 bits would lose its
        // flag.
        if (comets && !(uint32_t(id) & USER_OBJECT_FLAG)) {
            int16_t set = int16_t(id & 0xFFFF), last = 0;
            comets->ChooseElementSet(&set, &last);
            id = set;
        }
        CometDescription desc{};
        // The elements in the frame the table's server takes, as the sky places the body.
        const bool read = comets && comets->GetEclipticDescription(id, &desc);
        // The comet layer's m_integration is used just for the comet selected in the display
        // settings, and then only with the precise orbit switched on. Any other comet is computed
        // from its elements.
        const bool integrated = d && d->m_cometPreciseOrbit && IsSelectedObject(d->m_selectedComet, id);
        if (!take(read ? &desc : nullptr, sizeof desc, integrated, comets ? comets->m_integration : nullptr,
                  EphemerisSource::Comet))
            return false;
        break;
    }
    case OBJ_ASTEROID: {
        T_Asteroids* asteroids = m_pSky ? m_pSky->GetAsteroidsLayer() : nullptr;
        AsteroidDescription desc{};
        const bool read = asteroids && asteroids->GetEclipticDescription(m_objectIndex, &desc);
        const bool integrated =
            d && d->m_asteroidPreciseOrbit && IsSelectedObject(d->m_selectedAsteroid, m_objectIndex);
        if (!take(read ? &desc : nullptr, sizeof desc, integrated, asteroids ? asteroids->m_integration : nullptr,
                  EphemerisSource::Asteroid))
            return false;
        break;
    }
    case OBJ_SPACECRAFT: {
        T_SpaceCraft* craft = m_pSky ? m_pSky->GetSpaceCraftLayer() : nullptr;
        // A spacecraft has no element source here, so it depends on the layer's integration
        // record. The selection has to come before copyContext reads m_integration, or the copy
        // would hold the layer's earlier record.
        if (craft && d && !d->m_spacecraftPreciseOrbit)
            craft->SelectForIntegration(m_objectIndex, 1);
        if (!copyContext(craft ? craft->m_integration : nullptr))
            return false;
        s.source = EphemerisSource::Integrated;
        s.context = m_pIntegrationCopy;
        break;
    }
    // Everything else is found by type and index alone and needs neither a description nor a copy,
    // so this branch cannot fail.
    default:
        s.source = EphemerisSource::Body;
        break;
    }
    return true;
}

void CEphemeridesDialog::Compute()
{
    HCURSOR oldCursor = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    ShowCursor(TRUE);
    // Exposed through IsComputing. The member also starts as 1, so the time before the first run
    // counts as computing.
    m_computing = 1;
    if (m_dirty) {
        const int days = ReportPeriodDays(m_period);
        // Brings m_typedJD and m_typedFraction up to date with the fields, so it must come before
        // they are copied below. Clearing the table and lists follows, since the check of the date
        // may need the old start.
        UpdateData(TRUE);
        const int32_t startJD = m_typedJD;
        const double startFraction = m_typedFraction;
        m_table.Clear();
        m_list.ResetContent();
        if (m_pOrbitPage)
            for (int g = 1; g <= 3; ++g)
                if (m_pOrbitPage->List(g).GetSafeHwnd())
                    m_pOrbitPage->List(g).ResetContent();
        EphemerisSubject subject;
        if (m_pDoc)
            m_pDoc->GetPositionValue(subject.observer[0], subject.observer[1], subject.observer[2]);
        if (PrepareSubject(subject)) {
            // Passing this as the listener makes the table call RowAdded, EventAdded and Progress
            // from inside the computation.
            m_table.Compute(subject, startJD, startFraction, days, this);
            // Cleared at the end because UpdateData above sets it again through ShowTypedDate. If
            // PrepareSubject fails it stays 1, so the next Compute tries once more.
            m_dirty = 0;
        }
    }
    if (m_pSheet && m_pSheet->GetActivePage() && m_pSheet->GetActivePage()->GetSafeHwnd())
        m_pSheet->GetActivePage()->Invalidate(TRUE);
    m_computing = 0;
    ShowCursor(FALSE);
    ::SetCursor(oldCursor);
    // The copy is needed just while m_table computes, so it is not kept until the dialog closes.
    ReleaseIntegrationCopy();
}

void CEphemeridesDialog::RowAdded(int)
{
    if (m_list.GetSafeHwnd())
        m_list.AddString(nullptr);
}

void CEphemeridesDialog::EventAdded(int group)
{
    if (m_pOrbitPage && m_pOrbitPage->List(group).GetSafeHwnd())
        m_pOrbitPage->List(group).AddString(nullptr);
}

void CEphemeridesDialog::Progress(int j, int percent)
{
    m_progressText = FormatReportProgress(percent).c_str();
    if (m_progress.GetSafeHwnd())
        m_progress.SetPos(percent);
    // FALSE moves m_progressText to its control. TRUE would read and check the date fields and set
    // m_dirty in the middle of a run.
    UpdateData(FALSE);
    // No messages are pumped while the table computes, so UpdateWindow paints the rows gathered so
    // far at once instead of after the run.
    if (j == 5 && m_list.GetSafeHwnd()) {
        m_list.Invalidate(TRUE);
        m_list.UpdateWindow();
    }
}

// ---- the table ---------------------------------------------------------------------------

void CEphemeridesDialog::SelectTableFont(CFont& font, CDC* dc, float scale, TEXTMETRIC* tm)
{
    const int b = LOWORD(GetDialogBaseUnits());
    // A negative height asks for a character height, not a cell height. Subtracting 0.5 before the
    // cut towards zero rounds to the nearest unit: with b = 8, scale 1 gives -11.5, so -11, and
    // scale 1.6 gives -18.1, so -18.
    const int height = int(-(11.0 * scale * b / 8) - 0.5);
    font.CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, 0, PROOF_QUALITY, 0,
                    "Arial");
    // The font stays selected on return. The caller owns it and must select the old font again
    // before its CFont goes out of scope.
    dc->SelectObject(&font);
    dc->GetTextMetrics(tm);
}

void CEphemeridesDialog::DrawTable(CDC* dc, float scale)
{
    CFont font;
    CFont* oldFont = dc->GetCurrentFont();
    TEXTMETRIC tm{};
    SelectTableFont(font, dc, scale, &tm);
    // The header is two and a half text lines high: a tmHeight of 14 gives 35 units.
    const int p = int(2.5 * tm.tmHeight);
    const int w = tm.tmAveCharWidth;
    int left = 0, top = 0;
    const bool printing = dc->IsPrinting();
    if (!printing) {
        if (!m_list.GetSafeHwnd()) {
            dc->SelectObject(oldFont);
            return;
        }
        CRect r;
        m_list.GetWindowRect(&r);
        ScreenToClient(&r);
        left = r.left;
        // Puts the bottom edge of the header on the top edge of the list. On paper the header
        // starts at 0, 0 instead.
        top = r.top - p;
    }
    const int bottom = top + p, middle = top + p / 2;
    int x[16];
    x[0] = left;
    // x[k] is the left edge of column k and x[15] the right end of the table. With w = 5, the
    // first column takes (8 + 2) * 5 + 2 = 52 units and the second (9 + 2) * 5 = 55. DrawRow
    // leaves out the extra 2, since it measures from the item rectangle and not from the list's
    // window edge.
    x[1] = left + (kColumnChars[0] + 2) * w + 2;
    for (int k = 1; k < 15; ++k)
        x[k + 1] = x[k] + (kColumnChars[k] + 2) * w;
    const int right = x[15];

    auto line = [dc](int x0, int y0, int x1, int y1) {
        dc->MoveTo(x0, y0);
        dc->LineTo(x1, y1);
    };
    line(left, top, right, top);
    line(right, top, right, bottom);
    line(right, bottom, left, bottom);
    line(left, bottom, left, top);
    for (int k : {1, 3, 5, 9, 12, 13}) {
        line(x[k] - 1, top, x[k] - 1, bottom);
        line(x[k] + 1, top, x[k] + 1, bottom);
    }
    for (int k : {4, 6, 7, 8, 10, 11})
        line(x[k], top, x[k], bottom);
    // These two edges start at half height because the caption above them spans two columns: 1 and
    // 2 share one, and so do 13 and 14.
    for (int k : {2, 14})
        line(x[k], middle, x[k], bottom);
    line(x[1], middle, x[3], middle);
    line(x[12], middle, x[13], middle);
    line(x[13], middle, right, middle);

    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->GetTextColor();
    auto text = [&](const std::string& s, int x0, int x1, int y0, int y1, COLORREF colour) {
        dc->SetTextColor(colour);
        CRect r(x0, y0, x1, y1);
        dc->DrawText(s.c_str(), -1, &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    };
    const std::string au = "(" + LoadText(IDS_UNIT_AU_DOTTED) + ")";
    // The three helpers place a caption in the upper half from edge k0 to edge k1, in the lower
    // half of column k, or over its full height.
    auto upper = [&](const std::string& s, int k0, int k1, COLORREF c) { text(s, x[k0], x[k1], top, middle, c); };
    auto lower = [&](const std::string& s, int k, COLORREF c) { text(s, x[k], x[k + 1], middle, bottom, c); };
    auto whole = [&](const std::string& s, int k, COLORREF c) { text(s, x[k], x[k + 1], top, bottom, c); };
    upper(LoadText(IDS_EPH_DATE), 0, 1, kRed);
    lower(LoadText(IDS_EPH_0H_TDT), 0, kBlack);
    upper(LoadText(IDS_EPH_APPARENT), 1, 3, kBlack);
    lower(LoadText(IDS_RA), 1, kRed);
    lower(LoadText(IDS_DEC), 2, kBlack);
    upper(LoadText(IDS_EPH_HEL), 3, 4, kRed);
    lower(LoadText(IDS_EPH_LON), 3, kRed);
    upper(LoadText(IDS_EPH_HEL), 4, 5, kBlack);
    lower(LoadText(IDS_EPH_LAT), 4, kBlack);
    upper(LoadText(IDS_EPH_PHASE_ANGLE), 5, 6, kBlack);
    lower(LoadText(IDS_EPH_ANGLE), 5, kBlack);
    upper(LoadText(IDS_EPH_R), 6, 7, kBlack);
    lower(au, 6, kBlack);
    whole(LoadText(IDS_EPH_PHASE), 7, kBlack);
    whole(LoadText(IDS_EPH_TILT), 8, kBlack);
    whole(LoadText(IDS_EPH_MAG), 9, kRed);
    upper(LoadText(IDS_EPH_EQUAT), 10, 11, kRed);
    lower(LoadText(IDS_EPH_DIAM), 10, kRed);
    upper(LoadText(IDS_DIST), 11, 12, kRed);
    lower(au, 11, kRed);
    upper(LoadText(IDS_EPH_SUN), 12, 13, kBlack);
    lower(LoadText(IDS_EPH_ELONG), 12, kRed);
    upper(LoadText(IDS_EPH_MOON), 13, 15, kBlack);
    lower(LoadText(IDS_EPH_PHA), 13, kBlack);
    lower(LoadText(IDS_EPH_ANG), 14, kBlack);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    // The local font has to be out of the device context before its destructor deletes it.
    dc->SelectObject(oldFont);
}

std::string CEphemeridesDialog::CellText(int item, int column) const
{
    if (item < 0 || size_t(item) >= m_table.Rows().size())
        return "";
    const EphemerisRow& row = m_table.Rows()[size_t(item)];
    const EphemerisBodyRecord& b = row.body;
    const int type = m_objectType;
    char text[64];
    switch (column) {
    case 0:
        // The date is not stored in the row: rows are one day apart, so the row number is added to
        // the start fraction. Row 3 of a table starting at 0.5 passes 3.5.
        return FormatReportDateAt(m_table.StartJD(), m_table.StartFraction() + item, PreferredDateFormat());
    case 1:
        // Seconds become a decimal of the minute: 12 minutes 30 seconds are shown as 12.5.
        std::snprintf(text, sizeof text, "%02d%s%4.1f%s", b.rightAscension[0], LoadText(IDS_UNIT_H).c_str(),
                      b.rightAscension[1] + b.rightAscension[2] / 60.0, LoadText(IDS_UNIT_M).c_str());
        return text;
    case 2: return FormatSignedDegrees(b.declination[0], b.declination[1]);
    case 3:
        std::snprintf(text, sizeof text, "%03d\xB0%02d'", b.helioLongitude[0], b.helioLongitude[1]);
        return text;
    case 4: return FormatSignedDegrees(b.helioLatitude[0], b.helioLatitude[1]);
    case 5:
        // The cast cuts the fraction off, so 47.8 degrees shows as 47; the elongation in column 12
        // is rounded and would show 48.
        std::snprintf(text, sizeof text, "%02d\xB0", int(b.phaseAngle * kRadToDegRounded));
        return text;
    case 6:
        std::snprintf(text, sizeof text, "%.2f", vmod(b.helioPosition));
        return text;
    case 7:
        // A spacecraft shows "-" in columns 7 to 10, a comet in 7, 8 and 10, and an asteroid in 7
        // alone.
        if (type == OBJ_COMET || type == OBJ_ASTEROID || type == OBJ_SPACECRAFT)
            return "-";
        std::snprintf(text, sizeof text, "%.2f", b.illuminated);
        return text;
    case 8:
        if (type == OBJ_COMET || type == OBJ_SPACECRAFT)
            return "-";
        // The plus flag prints a sign for positive values too: 3.7 becomes +3 and -12.9 becomes
        // -12.
        std::snprintf(text, sizeof text, "%+02d\xB0", int(row.tilt));
        return text;
    case 9:
        if (type == OBJ_SPACECRAFT)
            return "-";
        std::snprintf(text, sizeof text, "%.1f", b.magnitude);
        return text;
    case 10:
        if (type == OBJ_COMET || type == OBJ_SPACECRAFT)
            return "-";
        std::snprintf(text, sizeof text, "%02d'%02d\"", b.diameterParts[1], b.diameterParts[2]);
        return text;
    case 11:
        std::snprintf(text, sizeof text, "%.3f", b.distance);
        return text;
    case 12:
        std::snprintf(text, sizeof text, "%03d\xB0", int(round_double(b.elongation * kRadToDegRounded)));
        return text;
    case 13:
        std::snprintf(text, sizeof text, "%.2f", row.moonIlluminated);
        return text;
    case 14:
        // The leading space serves as a margin, because DrawRow aligns this last column to the
        // left.
        std::snprintf(text, sizeof text, " %03d\xB0", int(b.moonAngle * kRadToDegRounded));
        return text;
    default: return "";
    }
}

void CEphemeridesDialog::DrawRow(CDC* dc, const RECT& rect, int item, float scale)
{
    static constexpr COLORREF kColours[15] = {kBlue, kRed, kBlack, kRed, kBlack, kBlack, kBlack, kBlack,
                                               kBlack, kRed, kRed, kRed, kRed, kBlack, kBlack};
    CFont font;
    CFont* oldFont = dc->GetCurrentFont();
    TEXTMETRIC tm{};
    SelectTableFont(font, dc, scale, &tm);
    const int w = tm.tmAveCharWidth;
    CPen pen(PS_SOLID, 1, RGB(64, 64, 64));
    CBrush brush(GetSysColor(COLOR_WINDOW));
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    int b[16];
    b[0] = rect.left;
    b[1] = rect.left + (kColumnChars[0] + 2) * w;
    for (int k = 1; k < 15; ++k)
        b[k + 1] = b[k] + (kColumnChars[k] + 2) * w;
    // The brush fills the row's background, which also wipes what was there before, and the pen
    // draws the frame. The width comes from the columns, not from rect.right.
    dc->Rectangle(rect.left, rect.top, b[15], rect.bottom);
    // An empty owner-drawn list asks for item -1 when it has the focus. The empty frame is drawn
    // then, without cells.
    if (item >= 0) {
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        const COLORREF oldColour = dc->GetTextColor();
        for (int k = 0; k < 15; ++k) {
            const std::string s = CellText(item, k);
            dc->SetTextColor(kColours[k]);
            CRect r(b[k], rect.top, b[k + 1], rect.bottom);
            dc->DrawText(s.c_str(), -1, &r, (k == 14 ? DT_LEFT : DT_CENTER) | DT_SINGLELINE | DT_VCENTER);
            if (kSeparator[k] >= 1) {
                dc->MoveTo(b[k + 1] - 1, rect.top);
                dc->LineTo(b[k + 1] - 1, rect.bottom);
            }
            // A double separator is this line plus the one above, one unit to each side of the
            // column edge.
            if (kSeparator[k] == 2) {
                dc->MoveTo(b[k + 1] + 1, rect.top);
                dc->LineTo(b[k + 1] + 1, rect.bottom);
            }
        }
        dc->SetTextColor(oldColour);
        dc->SetBkMode(oldMode);
    }
    // The pen, brush and font are local, so the old ones go back before the destructors run.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldFont);
}

void CEphemerisListBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!m_pDialog || !dis)
        return;
    m_pDialog->DrawRow(CDC::FromHandle(dis->hDC), dis->rcItem, int(dis->itemID), m_scale);
}

// ---- printing ----------------------------------------------------------------------------

namespace {

// The printed row height for a body of that width: a quarter of the list's client
// height, scaled as the list is.
int PrintedRowHeight(CListBox& list, int bodyWidth)
{
    CRect l;
    list.GetClientRect(&l);
    if (l.Width() <= 0 || l.Height() <= 0)
        return 0;
    // The quarter is cut to a whole number before scaling: a list 560 wide and 83 high on a body
    // 2240 wide gives 20 * 2240 / 560 = 80. A list without a client area gives 0, which both
    // callers check for.
    return int(l.Height() / 4 * double(bodyWidth) / l.Width());
}

}  // namespace

int CEphemeridesDialog::GetPageCount(int* body)
{
    const int h = PrintedRowHeight(m_list, body[0]);
    const int usable = body[1] - 2 * h;
    // Without a row height, or with a body no taller than two rows, the division below would have
    // no valid divisor, so one page is reported. An empty table also gives one page, through
    // std::max.
    if (h <= 0 || usable <= 0)
        return 1;
    const int total = int(m_table.Rows().size()) * h;
    return std::max(1, (total + usable - 1) / usable);
}

int CEphemeridesDialog::PrintPage(CDC* dc, CPrintInfo* info, int* body)
{
    // m_nextRow carries the position from one page to the next, so pages have to be asked for in
    // order, starting at 1.
    if (info->m_nCurPage == 1)
        m_list.m_nextRow = 0;
    CRect l;
    m_list.GetClientRect(&l);
    const int h = PrintedRowHeight(m_list, body[0]);
    if (h <= 0)
        return 0;
    const float scale = float(double(body[0]) / l.Width());
    m_list.m_scale = scale;
    const int perPage = body[1] / h;
    DrawTable(dc, scale);
    const int left = int(m_table.Rows().size()) - m_list.m_nextRow;
    // Two row heights of each page are kept for the header: a body 1000 high with rows of 80 has
    // room for 12, so 10 rows are printed. The last page takes what is left, and the lower bound
    // of 0 covers a body too low for any row.
    const int n = std::max(0, std::min(left, perPage - 2));
    for (int k = 0; k < n; ++k) {
        const RECT r{0, 2 * h + k * h, int(l.Width() * scale), 2 * h + (k + 1) * h};
        DrawRow(dc, r, m_list.m_nextRow + k, scale);
    }
    m_list.m_nextRow += n;
    // DrawItem reads this scale, so it must be 1 again before the list next paints on the screen.
    m_list.m_scale = 1.0f;
    return 0;
}

// ---- opening -----------------------------------------------------------------------------

namespace {

// The dialog lives on the stack, so the call returns after it is closed and its table and pages
// are gone. A nonzero fromObjectInfo makes its Info button close it.
void RunEphemerides(CWnd* parent, int32_t type, int32_t id, const char* name, int fromObjectInfo)
{
    CEphemeridesDialog dialog(parent, type, id, name, fromObjectInfo);
    dialog.DoModal();
}

}  // namespace

void InstallEphemeridesDialogs()
{
    g_FrameServices.runEphemerides = RunEphemerides;
}
