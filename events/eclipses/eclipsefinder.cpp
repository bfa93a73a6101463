/*
 * Runs the modal eclipse search dialog: a kind of eclipse and a span of years become a list of
 * results, and the selected one can be shown in the document. The choices (EclipseFinderState) and
 * the results (g_EclipseResults) outlast the dialog, so OnInitDialog can refill the list from
 * them. RunSearch dispatches messages between steps, so other handlers run in the middle of a
 * search and test m_running before they clear results or close. List row n and g_EclipseResults[n]
 * belong together. FormatCircumstances fills the records that ShowEclipse reads, so it has to run
 * first.
 */
#include "events/eclipses/eclipsefinder.h"
#include "events/conjunctions/listcolumns.h"
#include "document/frameservices.h"
#include "framework/codes.h"
#include "framework/constants.h"
#include "reports/print/reportframe.h"
#include "document/history.h"
#include "document/framelink.h"
#include "document/nx3doc.h"
#include "framework/bodyframe.h"
#include "panels/controls.h"
#include "panels/fieldedits.h"
#include "panels/locationui.h"
#include "panels/panelmanager.h"
#include "platform/doc_menu.h"
#include "platform/doc_print.h"
#include "res/resids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// An eclipse as the list shows it: its character under the "Character" header.
std::string ShownLine(CDialog* dialog, const std::string& line)
{
    // Control 1021 serves as the date header and 1022 as the header of the value. If either is
    // missing, the line comes back unaligned.
    return resultlist::AlignUnderHeaders(dialog->GetDlgItem(CEclipseFinderDialog::kList), dialog->GetDlgItem(1021),
                                         dialog->GetDlgItem(1022), line);
}

std::string Str(UINT id)
{
    // The text is copied out of the local CString, so the result stays valid after the function
    // returns.
    CString s;
    s.LoadString(id);
    return std::string(LPCSTR(s));
}

// "12° 30' E": whole degrees, minutes and the letter of the side.
std::string AngleText(double angle, UINT positive, UINT negative)
{
    // Only the magnitude is split; the sign survives as the side letter alone, and zero takes the
    // positive one. The seconds are received but not shown.
    int16_t d = 0, m = 0, s = 0;
    rad_to_degree(std::fabs(angle), 0, &d, &m, &s);
    char text[48];
    std::snprintf(text, sizeof text, "%d\xB0 %d' %s", d, m, Str(angle < 0 ? negative : positive).c_str());
    return text;
}

}  // namespace

// The settings are created at the first call and live until the program ends. Callers get a
// reference, so a change made through it is at once the kept value.
EclipseFinderSettings& EclipseFinderState()
{
    static EclipseFinderSettings settings;
    return settings;
}

// Entry i shows m_circumstances[i], which comes from texts.line[i]. PrintPage picks its lines by
// the same index, so a change of order here has to be made there too.
const int CEclipseFinderDialog::kCircumstanceIds[11] = {1048, 1062, 1063, 1064, 1065, 1066,
                                                        1068, 1070, 1072, 1074, 1076};

CEclipseFinderDialog::CEclipseFinderDialog(CWnd* parent, CNX3Doc* doc)
    : CPrintableDialog(UINT(kTemplate), parent), m_pDoc(doc)
{
    // Sizes are in tenths of a point: 100 is 10 points, 80 is 8. The fonts are members because a
    // control uses the font it is given without copying it, so they must live as long as the
    // controls.
    m_bold.CreatePointFont(100, "Arial bold");
    m_small.CreatePointFont(80, "MS Sans Serif");
}

CEclipseFinderDialog::~CEclipseFinderDialog()
{
    // BuildDateField allocates these edits and this destructor frees them.
    for (CEdit* e : m_pEdits)
        delete e;
}

// ---- Fields ----------------------------------------------------------------------------

void CEclipseFinderDialog::Enable(int id, BOOL on)
{
    if (CWnd* w = GetDlgItem(id))
        w->EnableWindow(on);
}

// True for position type 0 on body 2, the Earth (Mercury is 0). Only then does "current location"
// mean anything to a solar search, so this decides whether its check box may be used.
bool CEclipseFinderDialog::ObserverOnEarthSurface() const
{
    if (!m_pDoc)
        return false;
    int32_t type = 0, index = 0;
    m_pDoc->GetPositionOwner(type, index);
    return m_pDoc->GetPositionType() == 0 && type == OBJ_BODY && index == 2;
}

void CEclipseFinderDialog::BuildDateField(int place, UINT menu, int yearId, int eraId, int era)
{
    // A control in the dialog template marks the place. Its screen rectangle is converted to
    // dialog coordinates, and the parts of the field are laid out inside it.
    CRect r(0, 0, 0, 0);
    if (CWnd* p = GetDlgItem(place)) {
        p->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    // The well is only the background, so it is disabled and takes no input meant for the edits
    // placed over it.
    auto* well = new CBevelWell;
    well->CreatePlain(0xFFFF, this, r.left, r.top, r.Width(), r.Height());
    well->ShowWindow(SW_SHOW);
    well->EnableWindow(FALSE);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    auto* year = new CNumberEdit(1);
    year->Create(style, CRect(r.left + 5, r.top + 4, r.left + 40, r.bottom - 2), this, UINT(yearId));
    year->SetLimitText(4);
    auto* eraEdit = new CToggleEdit;
    eraEdit->SetMenuId(int(menu));
    eraEdit->SetHotLetters('A', 'B');
    eraEdit->Create(style, CRect(r.left + 42, r.top + 4, r.left + 65, r.bottom - 2), this, UINT(eraId));
    eraEdit->SetLimitText(3);
    // Era 0 is AD and 1 is BC, the same numbers that SetEra gets from the menu commands.
    eraEdit->SetChoice(era);
    auto* arrow = new CDropDownField;
    arrow->SetMenuId(int(menu));
    arrow->Create(kFieldArrow, this, r.right - 20, r.top + 1, 18, r.Height() - 2);
    arrow->SetFieldFont(&m_small);
    arrow->ShowWindow(SW_SHOW);
    arrow->EnableWindow(TRUE);
    // Fixed slots: 0 start year, 1 start era, 2 end year, 3 end era. SetEra and DoDataExchange
    // index the array by this layout.
    m_pEdits[yearId == kStartYear ? 0 : 2] = year;
    m_pEdits[yearId == kStartYear ? 1 : 3] = eraEdit;
}

// At most 49 characters of the menu word are shown. If the word can't be loaded the old text
// stays, but the field is still repainted.
void CEclipseFinderDialog::SetMenuFieldText(CWnd* field, UINT menu, int item)
{
    CString word;
    if (field && LoadMenuWord(menu, item, word))
        field->SetWindowText(std::string(LPCSTR(word)).substr(0, 49).c_str());
    if (field)
        field->Invalidate();
}

// No control id is given to the field, so the caller has to keep the returned pointer to reach it
// later.
CWnd* CEclipseFinderDialog::BuildMenuField(int place, UINT menu, int item)
{
    CRect r(0, 0, 0, 0);
    if (CWnd* p = GetDlgItem(place)) {
        p->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    auto* field = new CDropDownField;
    field->CreateStyled(kFieldArrow, this, r.left, r.top, r.Width(), r.Height(), TRUE);
    field->SetMenuId(int(menu));
    field->SetFieldFont(&m_small);
    SetMenuFieldText(field, menu, item);
    field->ShowWindow(SW_SHOW);
    return field;
}

void CEclipseFinderDialog::ShowFieldValues()
{
    const EclipseFinderSettings& s = EclipseFinderState();
    // Setting the text of an edit sends EN_CHANGE before the call returns. The flag makes
    // OnYearChange ignore it, so that writing the values is not taken for typing by the user.
    m_settingText = 1;
    char text[16];
    // Years are padded to four digits: 79 is shown as 0079.
    std::snprintf(text, sizeof text, "%04d", s.startYear);
    SetDlgItemText(kStartYear, text);
    std::snprintf(text, sizeof text, "%04d", s.endYear);
    SetDlgItemText(kEndYear, text);
    m_settingText = 0;
}

// Stores the era, updates its field, and drops the results, since they belong to the old interval.
// During a search the list is left alone, and the search goes on with the interval it started
// with.
void CEclipseFinderDialog::SetEra(bool from, int era)
{
    EclipseFinderSettings& s = EclipseFinderState();
    (from ? s.startEra : s.endEra) = era;
    if (auto* e = dynamic_cast<CToggleEdit*>(m_pEdits[from ? 1 : 3]))
        e->SetChoice(era);
    if (!m_running)
        ClearResults();
    ReplaceIntervalBox();
}

std::string CEclipseFinderDialog::IntervalText() const
{
    const EclipseFinderSettings& s = EclipseFinderState();
    CString from, to;
    // The From menu supplies the era word for both ends, as the item numbers are the same for
    // either.
    LoadMenuWord(kFromMenu, s.startEra, from);
    LoadMenuWord(kFromMenu, s.endEra, to);
    CString text;
    text.Format(IDS_CONJ_PERIOD_FORMAT, s.startYear, LPCSTR(from), s.endYear, LPCSTR(to));
    return std::string(LPCSTR(text));
}

// A lunar search, or a solar one not tied to a place, gives only the kind of eclipse. A solar
// search for the current location adds a second line with the document's coordinates.
std::string CEclipseFinderDialog::LocationText() const
{
    const EclipseFinderSettings& s = EclipseFinderState();
    if (s.type == int(EclipseSearchType::Lunar))
        return Str(IDS_LUNAR);
    if (!s.currentLocation || !m_pDoc)
        return Str(IDS_SOLAR);
    double lon = 0, lat = 0, dist = 0;
    m_pDoc->GetPositionValue(lon, lat, dist);
    // Longitudes above half a turn become negative, so that AngleText picks the other side's
    // letter. For example 270 degrees becomes -(360 - 270) = -90 and is shown as 90 with the
    // negative letter.
    if (lon > kPi)
        lon = -(2 * kPi - lon);
    CString place;
    place.Format(IDS_CALCULATED_FOR_LOCATION, AngleText(lon, 71, 72).c_str(), AngleText(lat, 69, 70).c_str());
    return Str(IDS_SOLAR) + "\n" + std::string(LPCSTR(place));
}

void CEclipseFinderDialog::ReplaceIntervalBox()
{
    // The box is named by the same caption string that OnInitDialog added it with.
    if (m_pPrintView)
        m_pPrintView->SetInfoBoxText(Str(IDS_CONJ_SEARCH_INTERVAL).c_str(), IntervalText().c_str());
}

// ---- Start -----------------------------------------------------------------------------

BOOL CEclipseFinderDialog::OnInitDialog()
{
    CPrintableDialog::OnInitDialog();
    EclipseFinderSettings& s = EclipseFinderState();
    // The document as it is now, for Cancel.
    if (m_pDoc) {
        // The saved latitude and longitude also serve RunSearch and FormatCircumstances as the
        // observer's place. An eclipse already shown may have moved the document's observer, but
        // the place searched for stays the one from the opening of the dialog.
        m_pDoc->GetTimeValue(m_savedDay, m_savedFraction);
        m_pDoc->GetPositionOwner(m_savedOwnerType, m_savedOwnerIndex);
        m_savedType = m_pDoc->GetPositionType();
        m_pDoc->GetPositionValue(m_savedLon, m_savedLat, m_savedDistance);
        m_pDoc->GetCenterOn(m_savedCenterType, m_savedCenterIndex, 1);
    }
    m_tips.Create(this);
    m_tips.Activate(TRUE);

    m_pTypeField = BuildMenuField(1887, kTypeMenu, s.type);
    CheckDlgButton(kCurrentLocation, s.currentLocation ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kChangeLocation, s.changeLocation ? BST_CHECKED : BST_UNCHECKED);
    m_pLocationField = BuildMenuField(1884, kLocationMenu, s.location);
    m_pLocationField->EnableWindow(s.changeLocation ? TRUE : FALSE);
    BuildDateField(1888, kFromMenu, kStartYear, kStartEra, s.startEra);
    BuildDateField(1889, kToMenu, kEndYear, kEndEra, s.endEra);
    // The texts are set by control id, so the year edits have to be built before this.
    ShowFieldValues();
    // The option is cleared in the kept settings as well, not just on screen, so that a search
    // can't use a place that isn't on the Earth's surface.
    if (!ObserverOnEarthSurface() || s.type == int(EclipseSearchType::Lunar)) {
        s.currentLocation = 0;
        CheckDlgButton(kCurrentLocation, BST_UNCHECKED);
        Enable(kCurrentLocation, FALSE);
    }

    // The eclipses of the last search.
    const auto type = EclipseSearchType(s.type);
    // Only the results are kept, not their lines, so each line is formatted again here.
    for (const EclipseResult& r : g_EclipseResults)
        SendDlgItemMessage(kList, LB_ADDSTRING, 0, LPARAM(ShownLine(this, EclipseListLine(type, r)).c_str()));
    m_found = int16_t(g_EclipseResults.size());
    m_foundText.Format("%d", int(m_found));
    const BOOL any = !g_EclipseResults.empty();
    for (int id : {int(IDOK), int(kApply), int(kPrintButton)})
        Enable(id, any);
    CWnd* focus = GetDlgItem(kSearch);
    SetDefID(kSearch);
    // The stored selection may be -1 (nothing was selected) or lie past the end of the list, hence
    // the range check. Formatting the circumstances here also fills the records, so Apply works
    // without a new search.
    if (any && s.selected >= 0 && s.selected < int(g_EclipseResults.size())) {
        SendDlgItemMessage(kList, LB_SETCURSEL, WPARAM(s.selected), 0);
        FormatCircumstances(g_EclipseResults[size_t(s.selected)].instant);
        focus = GetDlgItem(kList);
        SetDefID(kApply);
    }
    if (focus)
        focus->SetFocus();

    // The printed header.
    if (m_pPrintView) {
        char caption[101] = {};
        GetWindowText(caption, sizeof caption);
        m_pPrintView->SetPageTitle(caption);
        m_pPrintView->AddInfoBox(Str(IDS_ECLIPSE_TYPE_CAPTION).c_str(), LocationText().c_str());
        m_pPrintView->AddInfoBox(Str(IDS_CONJ_SEARCH_INTERVAL).c_str(), IntervalText().c_str());
    }

    UpdateData(FALSE);
    // Filling the fields is not an edit. With the flag left set, the first loss of focus would
    // clear the list just restored.
    m_edited = 0;
    CRect r;
    GetWindowRect(&r);
    SetWindowPos(nullptr, (GetSystemMetrics(SM_CXSCREEN) - r.Width()) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - r.Height()) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Captions and buttons get the bold font; 1 and 2 are IDOK and IDCANCEL. An id without a
    // control is skipped.
    for (int id : {1019, 1050, 1051, 1052, 1054, 1042, 1023, 1885, 1886, 1047, 2172, 2, 1045, 1, 1027, 1028, 1061})
        if (CWnd* w = GetDlgItem(id))
            w->SetFont(&m_bold, FALSE);
    for (CEdit* e : m_pEdits)
        if (e)
            e->SetFont(&m_small, FALSE);
    PostAfterInit();
    // FALSE tells the dialog manager to leave the focus where it was set above.
    return FALSE;
}

void CEclipseFinderDialog::DoDataExchange(CDataExchange* pDX)
{
    EclipseFinderSettings& s = EclipseFinderState();
    DDX_Check(pDX, kCurrentLocation, s.currentLocation);
    DDX_Text(pDX, kFound, m_foundText);
    DDX_Text(pDX, kProgress, m_progressText);
    for (int i = 0; i < 11; ++i)
        DDX_Text(pDX, kCircumstanceIds[i], m_circumstances[i]);
    // The years are read only when saving, and only once their edits exist.
    if (pDX->m_bSaveAndValidate && m_pEdits[0]) {
        int start = s.startYear, end = s.endYear;
        DDX_Text(pDX, kStartYear, start);
        DDX_Text(pDX, kEndYear, end);
        // The era has its own field, so a year is stored as a positive number: 0 becomes 1 and -44
        // becomes 44. ShowFieldValues then writes the corrected numbers back to the screen.
        s.startYear = start == 0 ? 1 : std::abs(start);
        s.endYear = end == 0 ? 1 : std::abs(end);
        ShowFieldValues();
    }
}

BOOL CEclipseFinderDialog::PreTranslateMessage(MSG* pMsg)
{
    // The tooltip control sees mouse messages only if they are passed to it here.
    if (m_tips.GetSafeHwnd())
        m_tips.RelayEvent(pMsg);
    return CPrintableDialog::PreTranslateMessage(pMsg);
}

// ---- Search ----------------------------------------------------------------------------

void CEclipseFinderDialog::ClearResults()
{
    // The list and the vector are emptied together, because a row's index is used to look up its
    // result.
    SendDlgItemMessage(kList, LB_RESETCONTENT, 0, 0);
    g_EclipseResults.clear();
    for (CString& c : m_circumstances)
        c = "";
    // This makes ShowEclipse do nothing until circumstances are formatted again.
    m_haveRecords = false;
    m_found = 0;
    m_foundText = "0";
    m_progressText = "0";
    SendDlgItemMessage(kProgressBar, PBM_SETPOS, 0, 0);
    for (int id : {int(IDOK), int(kApply), int(kPrintButton)})
        Enable(id, FALSE);
    UpdateData(FALSE);
}

void CEclipseFinderDialog::OnSearch()
{
    // The same button starts and stops. During a search it only raises a flag, and RunSearch
    // leaves its loop after the step in progress.
    if (m_running) {
        m_stopRequested = 1;
        return;
    }
    // Enter in a year field arrives here while the field still has the focus, so its number has to
    // be read now. Clearing m_edited keeps the later loss of focus from handling the same edit
    // again.
    UpdateData(TRUE);
    m_edited = 0;
    const EclipseFinderSettings& s = EclipseFinderState();
    int32_t start = 0, limit = 0;
    EclipseSearchYears(s.startYear, s.startEra, s.endYear, s.endEra, start, limit);
    // An interval whose start equals its limit is refused as well as a reversed one. The check
    // comes before ClearResults, so a refused search keeps the old list.
    if (start >= limit) {
        AfxMessageBox(Str(IDS_DATE_FROM_AFTER_DATE_TO).c_str(), MB_OK);
        SetDlgItemText(kSearch, Str(IDS_CONJ_SEARCH).c_str());
        return;
    }
    Enable(IDCANCEL, FALSE);
    ClearResults();
    if (CWnd* w = GetDlgItem(kSearch))
        w->SetFocus();
    m_found = 0;
    m_progressText = "0";
    SetDlgItemText(kSearch, Str(IDS_CONJ_STOP).c_str());
    // Set before RunSearch, so that the handlers it dispatches see a search in progress.
    m_running = 1;
    RunSearch();
}

void CEclipseFinderDialog::RunSearch()
{
    const EclipseFinderSettings& s = EclipseFinderState();
    int32_t start = 0, limit = 0;
    // The interval, place and kind are taken once, before the loop. Changes made in the fields
    // meanwhile reach the settings but not this search.
    EclipseSearchYears(s.startYear, s.startEra, s.endYear, s.endEra, start, limit);
    // The search may get a pointer to this place, so it is declared first and outlives the search
    // object.
    EclipsePlace place;
    if (m_pDoc) {
        place.latitude = m_savedLat;
        place.longitude = m_savedLon;
    }
    const auto type = EclipseSearchType(s.type);
    // Only a solar search for the current location passes a place; any other search gets null.
    EclipseSearch search(type, start, limit, s.currentLocation && type == EclipseSearchType::Solar ? &place : nullptr);
    bool foundAny = false;
    std::string last, line;
    // The condition comes after the body, so at least one step runs. m_hWnd is tested because a
    // dispatched message may have destroyed the window.
    do {
        EclipseResult result{};
        if (search.Step(last, line, result)) {
            // The row and its result are added as a pair, which keeps their indexes equal. The
            // line found is also handed back to Step as `last` in the following calls.
            SendDlgItemMessage(kList, LB_ADDSTRING, 0, LPARAM(ShownLine(this, line).c_str()));
            g_EclipseResults.push_back(result);
            last = line;
            ++m_found;
            m_foundText.Format("%d", int(m_found));
            foundAny = true;
        }
        const int32_t progress = search.Progress();
        m_progressText.Format("%d", int(progress));
        SendDlgItemMessage(kProgressBar, PBM_SETPOS, WPARAM(progress), 0);
        UpdateData(FALSE);
        // The dialog stays alive: Stop, Enter anywhere, the fields and menus all work.
        MSG msg;
        // Messages are dispatched directly, without PreTranslateMessage, so Return never gets its
        // usual dialog handling. The test below turns it into a stop request whichever window has
        // the focus.
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN)
                m_stopRequested = 1;
            ::DispatchMessage(&msg);
        }
    } while (search.Running() && !m_stopRequested && m_hWnd);
    // A stop request left set would end the next search after its first step.
    m_stopRequested = 0;
    SetDlgItemText(kSearch, Str(IDS_CONJ_SEARCH).c_str());
    m_running = 0;
    Enable(IDCANCEL, TRUE);
    // The newest eclipse is selected and formatted before the buttons are enabled, so Apply has
    // records to work with. With nothing found the buttons stay disabled, as ClearResults left
    // them.
    if (foundAny) {
        const int lastLine = int(g_EclipseResults.size()) - 1;
        SendDlgItemMessage(kList, LB_SETCURSEL, WPARAM(lastLine), 0);
        FormatCircumstances(g_EclipseResults.back().instant);
        UpdateData(FALSE);
        for (int id : {int(IDOK), int(kApply), int(kPrintButton)})
            Enable(id, TRUE);
        if (CWnd* w = GetDlgItem(kList))
            w->SetFocus();
    }
}

// Works out the texts and the solar, lunar and local records for one instant. It changes only
// members, so the caller has to run UpdateData(FALSE) to show them; PrintPage uses the texts
// without doing so.
void CEclipseFinderDialog::FormatCircumstances(double instant)
{
    const EclipseFinderSettings& s = EclipseFinderState();
    const auto type = EclipseSearchType(s.type);
    EclipsePlace place{m_savedLat, m_savedLon};
    EclipseCircumstanceTexts texts;
    m_haveRecords = FormatEclipseCircumstances(type, instant,
                                               s.currentLocation && type == EclipseSearchType::Solar ? &place : nullptr,
                                               texts, m_solar, m_lunar, m_local);
    for (int i = 0; i < 11; ++i)
        m_circumstances[i] = texts.line[i].c_str();
}

// ---- Parameters ------------------------------------------------------------------------

void CEclipseFinderDialog::OnSearchType(int type)
{
    EclipseFinderSettings& s = EclipseFinderState();
    s.type = type;
    SetMenuFieldText(m_pTypeField, kTypeMenu, type);
    // A lunar search can't use the current location or the choices 1 and 2, which OnPopupMenu also
    // removes from the menu, so such a choice falls back to 0.
    if (type == int(EclipseSearchType::Lunar)) {
        if (s.location == 1 || s.location == 2)
            OnLocation(0);
        s.currentLocation = 0;
        CheckDlgButton(kCurrentLocation, BST_UNCHECKED);
        Enable(kCurrentLocation, FALSE);
    } else if (ObserverOnEarthSurface()) {
        // Back on solar the box can be used again, but it stays unchecked until the user checks
        // it.
        Enable(kCurrentLocation, TRUE);
    }
    if (!m_running)
        ClearResults();
    if (m_pPrintView)
        m_pPrintView->SetInfoBoxText(Str(IDS_ECLIPSE_TYPE_CAPTION).c_str(), LocationText().c_str());
}

// The results are kept, because the choice only affects how ShowEclipse places the observer.
void CEclipseFinderDialog::OnLocation(int choice)
{
    EclipseFinderState().location = choice;
    SetMenuFieldText(m_pLocationField, kLocationMenu, choice);
}

void CEclipseFinderDialog::OnCurrentLocation()
{
    // A search with a place and one without give different results, so the old list goes, unless a
    // search is filling it now.
    EclipseFinderState().currentLocation = IsDlgButtonChecked(kCurrentLocation) ? 1 : 0;
    if (!m_running)
        ClearResults();
    if (m_pPrintView)
        m_pPrintView->SetInfoBoxText(Str(IDS_ECLIPSE_TYPE_CAPTION).c_str(), LocationText().c_str());
}

void CEclipseFinderDialog::OnChangeLocation()
{
    EclipseFinderSettings& s = EclipseFinderState();
    s.changeLocation = IsDlgButtonChecked(kChangeLocation) ? 1 : 0;
    if (m_pLocationField)
        m_pLocationField->EnableWindow(s.changeLocation ? TRUE : FALSE);
}

void CEclipseFinderDialog::OnYearChange(int id)
{
    // Texts written by the dialog itself are not edits.
    if (m_settingText)
        return;
    m_edited = 1;
    char text[64] = {};
    GetDlgItemText(id, text, sizeof text);
    std::string digits = text;
    if (FilterNumberText(digits, false)) {
        // Writing the filtered text sends EN_CHANGE again; the flag stops that second call from
        // running the filter once more.
        m_settingText = 1;
        SetDlgItemText(id, digits.c_str());
        m_settingText = 0;
    }
}

void CEclipseFinderDialog::OnFieldKillFocus()
{
    // Leaving a field without having typed in it keeps the results. After an edit the years are
    // read first, so that the printed interval shows the corrected numbers.
    if (m_edited) {
        UpdateData(TRUE);
        if (!m_running)
            ClearResults();
        ReplaceIntervalBox();
    }
    m_edited = 0;
}

void CEclipseFinderDialog::OnPopupMenu(UINT menuId, LPARAM point)
{
    const EclipseFinderSettings& s = EclipseFinderState();
    HMENU menu = NXLoadMenu(menuId);
    if (!menu)
        return;
    if (HMENU popup = GetSubMenu(menu, 0)) {
        // The kind is checked by its position in the menu, the location by its command id. The id
        // still finds the right item after two others are deleted for a lunar search.
        if (menuId == kTypeMenu) {
            CheckMenuItem(popup, UINT(s.type), MF_BYPOSITION | MF_CHECKED);
        } else if (menuId == kLocationMenu) {
            if (s.type == int(EclipseSearchType::Lunar)) {
                DeleteMenu(popup, kEarthSurfaceCommand + 1, MF_BYCOMMAND);
                DeleteMenu(popup, kEarthSurfaceCommand + 2, MF_BYCOMMAND);
            }
            CheckMenuItem(popup, kEarthSurfaceCommand + UINT(s.location), MF_BYCOMMAND | MF_CHECKED);
        }
        // The words are cast to short because screen coordinates can be negative on a monitor left
        // of or above the main one: 0xFFF6 means -10. The chosen item comes back as WM_COMMAND and
        // is handled in OnCommand.
        TrackPopupMenu(popup, TPM_RIGHTALIGN, short(LOWORD(point)), short(HIWORD(point)), 0, m_hWnd, nullptr);
    }
    DestroyMenu(menu);
}

// ---- The list and the document ---------------------------------------------------------

void CEclipseFinderDialog::OnListSelChange()
{
    // Without a selection LB_GETCURSEL gives -1, and the circumstances stay as they were.
    const int line = int(SendDlgItemMessage(kList, LB_GETCURSEL, 0, 0));
    if (line >= 0 && line < int(g_EclipseResults.size()))
        FormatCircumstances(g_EclipseResults[size_t(line)].instant);
    UpdateData(FALSE);
}

// The roll reference belongs to panel 3. If the frame, the manager or the panel is missing,
// nothing happens.
void CEclipseFinderDialog::ResetRollReference()
{
    auto* frame = MainFrameLink();
    PanelManager* pm = frame ? frame->GetPanelManager() : nullptr;
    if (auto* location = pm ? dynamic_cast<NXLocationUI*>(pm->GetPanelUI(3)) : nullptr)
        location->ResetRollReference();
}

void CEclipseFinderDialog::ShowEclipse()
{
    // Nothing to show before an eclipse's circumstances were worked out in this opening.
    if (!m_pDoc || !m_haveRecords)
        return;
    CNX3Doc& doc = *m_pDoc;
    const EclipseFinderSettings& s = EclipseFinderState();

    // The Sun, the Moon and their phases shown as globes, as one change of the filter.
    DisplaySettings& display = doc.GetDisplaySettings();
    // `display` refers to the document's live settings, so the state before the change has to be
    // copied for the history entry.
    const DisplaySettings before = display;
    display.m_planetsOn = 1;
    display.m_moonsOn = 1;
    display.m_naturalSkyColor = 1;
    // Entries 9 and 10 are the Moon and the Sun.
    display.m_bodyDisplayMode[9] = 3;
    display.m_bodyDisplayMode[10] = 3;
    // Lit from the Sun: at new Moon its dark side covers the Sun.
    display.m_planetPhases = 1;
    display.m_moonPhases = 1;
    if (CCommandHistory* history = doc.GetHistory())
        history->AddFilterChange(before, display);

    // Sets the document to `before` days ahead of t; here the name means this lead, not the
    // settings copy above. ET_UT gives seconds, hence the division by 86400. A lead of 1/48 is
    // half an hour and 1/12 is two hours.
    auto setTime = [&](const K32Time& t, double before) {
        const int32_t day = t.day;
        const double fraction = t.fraction;
        doc.SetTimeValue(day, fraction - before + ET_UT(day, fraction) / 86400.0, 1);
    };
    // Distance from the Earth's centre to a point 10000 km above its surface, in astronomical
    // units. With a radius of 6378 km it is 16378 km, about 0.00011.
    const double earthSpace = (GetPlanetRadius(2) + 10000.0) / kAuKm;
    if (s.type == int(EclipseSearchType::Solar)) {
        const bool here = s.currentLocation != 0;
        setTime(here ? m_local.maximum : m_solar.greatest, 1.0 / 48);
        // The starting values put the observer on the Earth's surface (body 2, type 0) at the
        // saved place or at the point of greatest eclipse, looking at the Earth. The cases below
        // change only what differs.
        int32_t owner = 2, centre = 2, positionType = 0;
        double lon = here ? m_savedLon : m_solar.greatestLongitude;
        double lat = here ? m_savedLat : m_solar.greatestLatitude;
        double dist = 0;
        const bool move = s.changeLocation != 0;
        if (move) {
            switch (s.location) {
            case 0:
                // From the Earth's surface the view turns to the Sun, body 10.
                centre = 10;
                doc.SetZoomValue(10.0);
                break;
            case 1:
                // Here the distance is 10000 km alone, while the next case, with another position
                // type, uses the one that includes the Earth's radius.
                dist = 10000.0 / kAuKm;
                positionType = 1;
                doc.SetZoomValue(1.0);
                break;
            case 2:
                if (!here)
                    lon = lat = 0;
                dist = earthSpace;
                positionType = 2;
                doc.SetZoomValue(1.0);
                break;
            case 3:
                lon = lat = dist = 0;
                // The observer stands on the Moon, body 9, and looks back at the Earth.
                owner = 9;
                doc.SetZoomValue(10.0);
                break;
            default: break;
            }
        } else if (here) {
            // The observer keeps the saved place and only turns to the Sun.
            centre = 10;
        }
        // With neither a current location nor a change asked for, the observer is left alone and
        // only the centre of the view is set, to the Earth.
        if (here || move) {
            doc.SetPositionOwner(OBJ_BODY, owner, 1);
            doc.SetPositionType(positionType, 1);
            ResetRollReference();
            doc.SetPositionValue(lon, lat, dist, 1);
            if (!here && s.location == 0)
                doc.SetRollRefPlane(0);
        }
        doc.SetCenterOn(OBJ_BODY, centre);
    } else {
        const K32Time middle = m_lunar.middle;
        setTime(middle, 1.0 / 12);
        if (s.changeLocation && s.location == 0) {
            // The point of the Earth under the Moon at the middle of the eclipse.
            const int32_t day = middle.day;
            const double fraction = middle.fraction;
            double moon[3] = {}, velocity[3] = {}, toDate[9] = {}, ofDate[3] = {}, sphere[3] = {};
            // The library numbers bodies one above BodyIndex, so the Moon is 10 here but 9 in
            // SetCenterOn below. The ephemeris wants the time with ET_UT added, while the Earth's
            // rotation further down takes the time without it.
            PlanetEphemeris(day, fraction + ET_UT(day, fraction) / 86400.0, 10, 0, moon, velocity);
            // Turns the vector from the equator and equinox of J2000 (Julian day 2451545) to those
            // of the date, the frame in which the Earth's rotation is applied next.
            reduction_matrix(0, 3, 2451545, 0.0, day, fraction, nullptr, nullptr, toDate, nullptr, nullptr, nullptr,
                             nullptr);
            mprod(toDate, moon, ofDate, 3, 3, 1);
            Matrix3 earth;
            BodyFrameMatrix(0, 3, day, fraction, earth);
            // Multiplying by the transpose undoes the rotation, which takes the Moon's direction
            // into the frame turning with the Earth. Its spherical longitude and latitude,
            // sphere[1] and sphere[2], are then those of the place that has the Moon overhead.
            const Vector3 fixed = Matrix3TransposeMulVector(earth, Vector3Make(ofDate[0], ofDate[1], ofDate[2]));
            const double v[3] = {fixed.x, fixed.y, fixed.z};
            psf(v, vmod(v), sphere);
            doc.SetPositionOwner(OBJ_BODY, 2, 1);
            doc.SetPositionType(0, 1);
            ResetRollReference();
            doc.SetPositionValue(sphere[1], sphere[2], 0, 1);
            doc.SetRollRefPlane(0);
            doc.SetCenterOn(OBJ_BODY, 9);
            doc.SetZoomValue(10.0);
        } else if (s.changeLocation && s.location == 3) {
            doc.SetPositionOwner(OBJ_BODY, 9, 1);
            doc.SetPositionType(0, 1);
            ResetRollReference();
            doc.SetPositionValue(0, 0, 0, 1);
            doc.SetRollRefPlane(0);
            doc.SetCenterOn(OBJ_BODY, 2);
            doc.SetZoomValue(10.0);
        } else if (!s.changeLocation) {
            // The observer stays put and the view is centred on the Earth.
            doc.SetCenterOn(OBJ_BODY, 2);
        }
    }
    doc.SetTimeZone(1);
    doc.SetDirectionType(2);
    // 1/288 of a day is five minutes, so a solar eclipse is reached after 6 steps (30 minutes) and
    // the middle of a lunar one after 24 (two hours).
    doc.SetTimeStep(1.0 / 288);
    doc.Refresh(nullptr, 0, nullptr);
}

// Puts back the time, observer and centre saved by OnInitDialog, in the order ShowEclipse sets
// them: owner and type, then the roll reference, then the coordinates.
void CEclipseFinderDialog::RestoreDocumentView()
{
    if (!m_pDoc)
        return;
    CNX3Doc& doc = *m_pDoc;
    doc.SetTimeValue(m_savedDay, m_savedFraction, 1);
    doc.SetPositionOwner(m_savedOwnerType, m_savedOwnerIndex, 1);
    doc.SetPositionType(m_savedType, 1);
    ResetRollReference();
    doc.SetPositionValue(m_savedLon, m_savedLat, m_savedDistance, 1);
    doc.SetCenterOn(m_savedCenterType, m_savedCenterIndex);
    doc.SetTimeZone(1);
    doc.Refresh(nullptr, 0, nullptr);
}

void CEclipseFinderDialog::OnOK()
{
    if (m_running)
        return;
    ShowEclipse();
    // The row is remembered for the next opening; -1 for no selection fails the range check in
    // OnInitDialog.
    EclipseFinderState().selected = int(SendDlgItemMessage(kList, LB_GETCURSEL, 0, 0));
    EndDialog(IDOK);
}

void CEclipseFinderDialog::OnCancel()
{
    // Cancel is disabled while a search runs; closing the window then does nothing either.
    if (m_running)
        return;
    RestoreDocumentView();
    EclipseFinderState().selected = int(SendDlgItemMessage(kList, LB_GETCURSEL, 0, 0));
    EndDialog(IDCANCEL);
}

// ---- Messages --------------------------------------------------------------------------

BOOL CEclipseFinderDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A menu command carries no notification code, so the menu cases below test only the id.
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
    case kSearch:
        if (code == BN_CLICKED) {
            OnSearch();
            return TRUE;
        }
        break;
    case kApply:
        if (code == BN_CLICKED) {
            ShowEclipse();
            return TRUE;
        }
        break;
    case kList:
        // While the list has the focus the default button is Apply, so that Return shows the
        // selected eclipse; when it loses the focus the default goes back to Search.
        if (code == LBN_DBLCLK)
            ShowEclipse();
        else if (code == LBN_SELCHANGE)
            OnListSelChange();
        else if (code == LBN_SETFOCUS)
            SendMessage(DM_SETDEFID, kApply);
        else if (code == LBN_KILLFOCUS)
            SendMessage(DM_SETDEFID, kSearch);
        return TRUE;
    case kCurrentLocation:
        if (code == BN_CLICKED) {
            OnCurrentLocation();
            return TRUE;
        }
        break;
    case kChangeLocation:
        if (code == BN_CLICKED) {
            OnChangeLocation();
            return TRUE;
        }
        break;
    case kStartYear:
    case kEndYear:
        if (code == EN_CHANGE)
            OnYearChange(int(id));
        else if (code == EN_KILLFOCUS)
            OnFieldKillFocus();
        return TRUE;
    case kSolarCommand:
    case kLunarCommand:
        // The difference is used directly as the search type, so the command ids have to follow
        // each other in the order of EclipseSearchType. The era and location commands below work
        // in the same way.
        OnSearchType(int(id - kSolarCommand));
        return TRUE;
    case kFromAD:
    case kFromBC:
        SetEra(true, int(id - kFromAD));
        return TRUE;
    case kToAD:
    case kToBC:
        SetEra(false, int(id - kToAD));
        return TRUE;
    default:
        if (id >= kEarthSurfaceCommand && id <= kMoonSurfaceCommand) {
            OnLocation(int(id - kEarthSurfaceCommand));
            return TRUE;
        }
        break;
    }
    return CPrintableDialog::OnCommand(wParam, lParam);
}

LRESULT CEclipseFinderDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case UM_POPUP_MENU:
        OnPopupMenu(UINT(wParam), lParam);
        return 0;
    case UM_FIELD_UP:
    case UM_FIELD_DOWN:
        // wParam is the id of the era field that sent the key: up chooses AD (0) and down BC (1).
        SetEra(int(wParam) == kStartEra, message == UM_FIELD_DOWN ? 1 : 0);
        return 0;
    case UM_FIELD_ENTER:
        OnSearch();
        return 0;
    case UM_FIELD_ESCAPE:
        // Posted rather than sent, so the field's own key handling is finished before the dialog
        // closes.
        if (!m_running)
            PostMessage(WM_COMMAND, IDCANCEL);
        return 0;
    case UM_FIELD_PREV:
    case UM_FIELD_NEXT:
        // For WM_NEXTDLGCTL with a zero lParam, a wParam of 1 moves to the previous control and 0
        // to the next.
        SendMessage(WM_NEXTDLGCTL, message == UM_FIELD_PREV ? 1 : 0, 0);
        return 0;
    default:
        break;
    }
    return CPrintableDialog::WindowProc(message, wParam, lParam);
}

// ---- Printing --------------------------------------------------------------------------

int CEclipseFinderDialog::GetPageCount(int*)
{
    const int lines = int(SendDlgItemMessage(kList, LB_GETCOUNT, 0, 0));
    // Ten eclipses to a page, rounded up: 23 lines give 2 full pages and a third for the remaining
    // 3, and an empty list gives no page.
    return lines / 10 + (lines % 10 != 0 ? 1 : 0);
}

int CEclipseFinderDialog::PrintPage(CDC* dc, CPrintInfo* info, int* body)
{
    const int w = body[0];
    CRect client;
    GetClientRect(&client);
    // The dialog's 8-point font scaled from the dialog's width to the page's: the page
    // shows the lines as the dialog does.
    CFont font;
    // The size is in tenths of a point. With a client width of 400 and a page width of 4000 it is
    // 800, or 80 points in the printer's finer units. A width of zero falls back to 8 points.
    font.CreatePointFont(client.Width() > 0 ? int(80.0 * w / client.Width()) : 80, "MS Sans Serif");
    CFont* old = dc->SelectObject(&font);
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    const int lineHeight = int(tm.tmHeight);
    // m_printed carries on from page to page and restarts at page 1, so the pages have to be
    // printed in order.
    if (info->m_nCurPage == 1)
        m_printed = 0;
    // With 23 results the third page starts at 20 and prints min(10, 3) = 3.
    const int count = std::min(10, std::max(0, int(g_EclipseResults.size()) - m_printed));
    // Eight lines of times, kind and character, the lunar magnitude, then the solar one.
    static const struct {
        int line, row;
    } kRows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 9}, {10, 10}};
    // Eclipses fill two columns from left to right. Number k = 5 goes to the right half in the
    // third block, 24 lines down; a block is 12 lines high and uses rows 0 to 10, which leaves one
    // line free.
    for (int k = 0; k < count; ++k) {
        FormatCircumstances(g_EclipseResults[size_t(m_printed + k)].instant);
        const int x = ((m_printed + k) % 2) * w / 2;
        const int y0 = 12 * lineHeight * (k / 2);
        for (const auto& r : kRows) {
            const CString& text = m_circumstances[r.line];
            if (!text.IsEmpty())
                dc->TextOut(x, y0 + r.row * lineHeight, text, text.GetLength());
        }
    }
    // The font has to be out of the device context before the local object is destroyed.
    dc->SelectObject(old);
    m_printed += count;
    // Printing has overwritten the circumstances and records, so those of the selected row are
    // worked out again.
    OnListSelChange();
    return 0;
}

// ---- Reaching it -----------------------------------------------------------------------

namespace {

int RunEclipseFinderOfFrame(FrameLink* frame)
{
    // The cast gives null when the active document is of another type, which is why the dialog's
    // methods test m_pDoc.
    auto* doc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument());
    CWnd* parent = frame ? static_cast<CWnd*>(frame->FrameWindow()) : AfxGetMainWnd();
    CEclipseFinderDialog dialog(parent, doc);
    return int(dialog.DoModal());
}

}  // namespace

void InstallEclipseDialogs()
{
    // The dialog is opened through this registered name, so the string has to match the one used
    // to ask for it.
    RegisterFrameDialog("Eclipses", RunEclipseFinderOfFrame);
}
