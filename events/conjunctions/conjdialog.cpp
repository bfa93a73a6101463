// The Conjunctions dialog: fields, search and stop, the result list, apply and cancel,
// and the printed list.
#include "events/conjunctions/conjdialog.h"
#include "events/conjunctions/listcolumns.h"
#include "document/frameservices.h"
#include "reports/print/reportframe.h"
#include "document/nx3doc.h"
#include "framework/codes.h"
#include "framework/objectnames.h"
#include "panels/controls.h"
#include "panels/fieldedits.h"
#include "platform/doc_menu.h"
#include "platform/doc_print.h"
#include "res/resids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

ConjunctionSettings g_ConjunctionSettings;

const int CConjunctionsDialog::kBodyBoxes[11] = {1906, 1907, 1852, 1853, 1910, 1911, 1912, 1913, 1914, 1915, 1916};

namespace {

// A result as the list shows it: its separation under the "Separation" header.
std::string ShownLine(CDialog* dialog, const std::string& line)
{
    CWnd* date = dialog->GetDlgItem(1021);
    return resultlist::AlignUnderHeaders(dialog->GetDlgItem(CConjunctionsDialog::kList), date,
                                         resultlist::HeaderRightOf(dialog, date), line);
}

enum : UINT {
    kFromMenu = IDR_SEARCH_FROM_ERA, kToMenu = IDR_SEARCH_TO_ERA, kAngleMenu = IDR_CONJUNCTION_ANGLES,
    kFromAD = 33055, kFromBC = 33056, kToAD = 33057, kToBC = 33058, kAngle0 = 33067, kAngle2 = 33069,
};
constexpr int kPrint = 2172;

std::string MenuText(UINT menu, int item)
{
    CString s;
    if (!LoadMenuWord(menu, item, s))
        return "";
    return static_cast<const char*>(s);
}

std::string LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return static_cast<const char*>(s);
}

int SignedYear(int year, int era) { return era == 1 ? -year : year; }

}  // namespace

CConjunctionsDialog::CConjunctionsDialog(CWnd* parent) : CPrintableDialog(UINT(kTemplate), parent)
{
    m_bold.CreatePointFont(100, "Arial bold");
    m_small.CreatePointFont(80, "MS Sans Serif");
}

CConjunctionsDialog::~CConjunctionsDialog()
{
    delete m_pStartYear;
    delete m_pEndYear;
    delete m_pSeparation;
    delete m_pStartEra;
    delete m_pEndEra;
}

// ---- Fields ---------------------------------------------------------------------------

void CConjunctionsDialog::BuildField(int place, UINT menu, int numberId, int eraId, int era, bool separation)
{
    CRect r(0, 0, 0, 0);
    if (CWnd* w = GetDlgItem(place)) {
        w->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    auto* well = new CBevelWell;
    well->CreatePlain(0xFFFF, this, r.left, r.top, r.Width(), r.Height());
    well->ShowWindow(SW_SHOW);
    well->EnableWindow(FALSE);
    auto* number = new CNumberEdit(separation ? 3 : 1);
    const int left = r.left + (separation ? 10 : 5);
    const CRect numberRect(left, r.top + 4, left + 35, r.bottom - 2);
    number->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, numberRect, this, UINT(numberId));
    number->SetLimitText(separation ? 5 : 4);
    if (separation) {
        m_pSeparation = number;
    } else {
        (numberId == kStartYear ? m_pStartYear : m_pEndYear) = number;
        auto* eraEdit = new CToggleEdit;
        eraEdit->SetMenuId(int(menu));
        eraEdit->SetHotLetters('A', 'B');
        eraEdit->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(numberRect.right + 2, numberRect.top,
                                                                   numberRect.right + 25, numberRect.bottom),
                        this, UINT(eraId));
        eraEdit->SetLimitText(3);
        (eraId == kStartEra ? m_pStartEra : m_pEndEra) = eraEdit;
        ShowEra(eraId, menu, era);
    }
    auto* arrow = new CMenuChoiceField;
    arrow->SetMenuId(int(menu));
    arrow->CreateStyled(10000, this, r.right - 20, r.top + 1, 18, r.Height() - 2, TRUE);
    arrow->SetFieldFont(&m_small);
    arrow->ShowWindow(SW_SHOW);
    arrow->EnableWindow(TRUE);
}

void CConjunctionsDialog::ShowEra(int eraId, UINT menu, int era)
{
    const std::string text = MenuText(menu, era).substr(0, 5);
    m_settingText = 1;
    SetDlgItemText(eraId, text.c_str());
    m_settingText = 0;
}

void CConjunctionsDialog::ShowFieldValues()
{
    const auto& s = g_ConjunctionSettings;
    char text[32];
    m_settingText = 1;
    std::snprintf(text, sizeof text, "%04d", s.m_startYear);
    SetDlgItemText(kStartYear, text);
    std::snprintf(text, sizeof text, "%04d", s.m_endYear);
    SetDlgItemText(kEndYear, text);
    std::snprintf(text, sizeof text, "%5.2f", double(s.m_separation));
    SetDlgItemText(kSeparation, text);
    m_settingText = 0;
    ShowEra(kStartEra, kFromMenu, s.m_startEra);
    ShowEra(kEndEra, kToMenu, s.m_endEra);
}

// Takes out of a field what does not belong there: a year keeps its digits, the
// separation its digits and first decimal point (within the first nine characters).
void CConjunctionsDialog::FilterText(int id, bool separation)
{
    if (m_settingText)
        return;
    m_edited = 1;
    char text[64] = "";
    GetDlgItemText(id, text, sizeof text);
    std::string s = text;
    const bool changed = FilterNumberText(s, separation);
    if (changed) {
        m_settingText = 1;
        SetDlgItemText(id, s.c_str());
        m_settingText = 0;
    }
}

void CConjunctionsDialog::LeaveField()
{
    if (!m_edited)
        return;
    UpdateData(TRUE);
    ClearUnlessRunning();
    m_edited = 0;
}

void CConjunctionsDialog::DoDataExchange(CDataExchange* pDX)
{
    CPrintableDialog::DoDataExchange(pDX);
    auto& s = g_ConjunctionSettings;
    for (int i = 0; i < 11; ++i)
        DDX_Check(pDX, kBodyBoxes[i], s.m_bodies[i]);
    if (!m_initialised)
        return;
    if (!pDX->m_bSaveAndValidate) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", int(m_foundCount));
        SetDlgItemText(kFoundText, text);
        std::snprintf(text, sizeof text, "%d", int(m_progress));
        SetDlgItemText(kProgressText, text);
        return;
    }
    // Any value the number exchange refuses keeps the setting as it was (the exchange
    // has said why).
    int start = s.m_startYear, end = s.m_endYear;
    float separation = s.m_separation;
    DDX_Text(pDX, kStartYear, start);
    DDX_Text(pDX, kEndYear, end);
    DDX_Text(pDX, kSeparation, separation);
    s.m_startYear = std::clamp(start, 1, 9999);
    s.m_endYear = std::clamp(end, 1, 9999);
    s.m_separation = std::clamp(separation, 0.01f, 10.0f);
    ShowFieldValues();
}

// ---- Opening ----------------------------------------------------------------------------

int CConjunctionsDialog::CheckedBodies() const
{
    int n = 0;
    for (int id : kBodyBoxes)
        n += IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0;
    return n;
}

void CConjunctionsDialog::SetButtons(bool results)
{
    for (int id : {int(IDOK), int(kApply), kPrint})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(results ? TRUE : FALSE);
}

void CConjunctionsDialog::BuildHeaderTexts(std::string& names, std::string& interval, std::string& separation) const
{
    const auto& s = g_ConjunctionSettings;
    names.clear();
    int count = 0;
    for (int i = 0; i < 11; ++i) {
        if (!s.m_bodies[i])
            continue;
        char name[64] = "";
        GetObjectName(OBJ_BODY, i, name, sizeof name);
        names += name;
        names += ", ";
        if (++count % 3 == 0)
            names += "\n";
    }
    if (names.size() >= 3 && names.compare(names.size() - 3, 3, ", \n") == 0)
        names.resize(names.size() - 3);
    else if (names.size() >= 2)
        names.resize(names.size() - 2);
    char text[160];
    const std::string format = LoadText(IDS_CONJ_PERIOD_FORMAT);
    std::snprintf(text, sizeof text, format.c_str(), s.m_startYear, MenuText(kFromMenu, s.m_startEra).c_str(),
                  s.m_endYear, MenuText(kFromMenu, s.m_endEra).c_str());
    interval = text;
    std::snprintf(text, sizeof text, "%.2f", double(s.m_separation));
    separation = text;
}

BOOL CConjunctionsDialog::OnInitDialog()
{
    CPrintableDialog::OnInitDialog();
    auto& s = g_ConjunctionSettings;
    m_monthLetters.LoadString(IDS_MONTH_LETTERS);
    m_pDoc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument());

    BuildField(kStartPlace, kFromMenu, kStartYear, kStartEra, s.m_startEra, false);
    BuildField(kEndPlace, kToMenu, kEndYear, kEndEra, s.m_endEra, false);
    BuildField(kSeparationPlace, kAngleMenu, kSeparation, 0, 0, true);
    m_edited = 0;
    m_initialised = 1;
    ShowFieldValues();

    // The observer of the search; a body the observer stands on cannot be chosen.
    m_search = ConjunctionSearchCopy{};
    m_search.m_ownerCode = LibraryOwnerCode::Planet;
    m_search.m_ownerNumber = 3;
    m_ownBody = -1;
    if (m_pDoc) {
        DeriveObserver(*m_pDoc, m_search, &m_ownBody);
        if (m_pDoc->GetPositionType() == PositionType::Heliocentric)
            m_ownBody = -1;
    }
    if (m_ownBody >= 0) {
        s.m_bodies[m_ownBody] = 0;
        CheckDlgButton(kBodyBoxes[m_ownBody], BST_UNCHECKED);
        if (CWnd* box = GetDlgItem(kBodyBoxes[m_ownBody]))
            box->EnableWindow(FALSE);
    }
    SaveDocumentView();

    if (CWnd* search = GetDlgItem(kSearch))
        search->EnableWindow(CheckedBodies() > 1 ? TRUE : FALSE);

    auto* list = static_cast<CListBox*>(GetDlgItem(kList));
    m_foundCount = 0;
    for (const ConjunctionResult& r : g_ConjunctionResults) {
        if (list)
            list->AddString(ShownLine(this, FormatLine(r)).c_str());
        ++m_foundCount;
    }
    UpdateData(FALSE);
    if (list && s.m_selectedLine >= 0 && s.m_selectedLine < list->GetCount())
        list->SetCurSel(s.m_selectedLine);

    for (int id : {1019, 1050, 1051, 1052, 1054, int(kSearch), kPrint, int(IDCANCEL), int(kApply), int(IDOK), 1027, 1028,
                   1061, 1029, 1030})
        if (CWnd* w = GetDlgItem(id))
            w->SetFont(&m_bold, FALSE);
    for (int id : kBodyBoxes)
        if (CWnd* w = GetDlgItem(id))
            w->SetFont(&m_bold, FALSE);
    for (int id = kStartYear; id <= kSeparation; ++id)
        if (CWnd* w = GetDlgItem(id))
            w->SetFont(&m_small, FALSE);

    const bool results = !g_ConjunctionResults.empty();
    SetButtons(results);
    if (results && list) {
        list->SetFocus();
        SendMessage(DM_SETDEFID, kApply, 0);
    } else if (CWnd* search = GetDlgItem(kSearch)) {
        search->SetFocus();
        SendMessage(DM_SETDEFID, kSearch, 0);
    }

    if (CPrintView* view = GetPrintView()) {
        CString caption;
        GetWindowText(caption);
        view->SetPageTitle(std::string(static_cast<const char*>(caption)).substr(0, 100).c_str());
        std::string names, interval, separation;
        BuildHeaderTexts(names, interval, separation);
        view->AddInfoBox(LoadText(IDS_CONJ_OBJECTS).c_str(), names.c_str());
        view->AddInfoBox(LoadText(IDS_CONJ_SEARCH_INTERVAL).c_str(), interval.c_str());
        view->AddInfoBox(LoadText(IDS_CONJ_ANGULAR_SEPARATION).c_str(), separation.c_str());
    }
    PostAfterInit();
    return FALSE;
}

// ---- Search -----------------------------------------------------------------------------

void CConjunctionsDialog::ClearResults()
{
    if (auto* list = static_cast<CListBox*>(GetDlgItem(kList)))
        list->ResetContent();
    g_ConjunctionResults.clear();
    g_ConjunctionSettings.m_selectedLine = -1;
    m_foundCount = 0;
    m_progress = 0;
    SetDlgItemText(kFoundText, "0");
    SetDlgItemText(kProgressText, "0");
    if (auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(kProgressBar)))
        bar->SetPos(0);
    SetButtons(false);
}

void CConjunctionsDialog::ClearUnlessRunning()
{
    if (!m_running)
        ClearResults();
}

void CConjunctionsDialog::OnSearch()
{
    if (!UpdateData(TRUE))
        return;
    m_edited = 0;
    auto& s = g_ConjunctionSettings;
    const int start = SignedYear(s.m_startYear, s.m_startEra), end = SignedYear(s.m_endYear, s.m_endEra);
    if (start > end) {
        AfxMessageBox(IDS_DATE_FROM_AFTER_DATE_TO);
        return;
    }
    if (m_running) {
        m_stopRequested = 1;
        return;
    }
    int16_t selected[11];
    for (int i = 0; i < 11; ++i)
        selected[i] = s.m_bodies[i] ? 1 : 0;
    ClearResults();
    if (CWnd* search = GetDlgItem(kSearch))
        search->SetFocus();
    for (int id : {int(IDCANCEL), int(IDOK), int(kApply), kPrint})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(FALSE);
    if (CPrintView* view = GetPrintView()) {
        std::string names, interval, separation;
        BuildHeaderTexts(names, interval, separation);
        view->SetInfoBoxText(LoadText(IDS_CONJ_OBJECTS).c_str(), names.c_str());
        view->SetInfoBoxText(LoadText(IDS_CONJ_SEARCH_INTERVAL).c_str(), interval.c_str());
        view->SetInfoBoxText(LoadText(IDS_CONJ_ANGULAR_SEPARATION).c_str(), separation.c_str());
    }
    if (!BeginSearch(m_search, start, end, double(s.m_separation), selected)) {
        if (CWnd* cancel = GetDlgItem(IDCANCEL))
            cancel->EnableWindow(TRUE);
        return;
    }
    s.m_referenceBody = m_search.m_referenceBody;
    SetDlgItemText(kSearch, LoadText(IDS_CONJ_STOP).c_str());
    SendMessage(DM_SETDEFID, kSearch, 0);
    m_running = 1;
    m_searching = 1;
    RunSearch();
}

void CConjunctionsDialog::RunSearch()
{
    const auto& s = g_ConjunctionSettings;
    double S = 0, E = 0;
    SearchInterval(SignedYear(s.m_startYear, s.m_startEra), SignedYear(s.m_endYear, s.m_endEra), &S, &E);
    bool foundAny = false;
    ConjunctionRunHooks hooks;
    hooks.found = [&](int32_t day, double fraction, double separation) {
        const ConjunctionResult r{day, fraction, separation};
        if (auto* list = static_cast<CListBox*>(GetDlgItem(kList)))
            list->AddString(ShownLine(this, FormatLine(r)).c_str());
        ++m_foundCount;
        g_ConjunctionResults.push_back(r);
        UpdateData(FALSE);
        foundAny = true;
    };
    hooks.pump = [&]() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN)
                m_stopRequested = 1;
            DispatchMessage(&msg);
        }
        if (!m_stopRequested)
            return false;
        m_stopRequested = 0;
        SetDlgItemText(kSearch, LoadText(IDS_CONJ_SEARCH).c_str());
        m_running = 0;
        m_searching = 0;
        return true;
    };
    hooks.progress = [&](int percent) {
        m_progress = percent;
        if (auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(kProgressBar)))
            bar->SetPos(percent);
        UpdateData(FALSE);
    };
    RunSearchLoop(m_search, S, E, hooks);
    m_searching = 0;
    if (foundAny) {
        for (int id : {int(IDCANCEL), int(IDOK), int(kApply), kPrint})
            if (CWnd* w = GetDlgItem(id))
                w->EnableWindow(TRUE);
        if (auto* list = static_cast<CListBox*>(GetDlgItem(kList))) {
            list->SetCurSel(0);
            g_ConjunctionSettings.m_selectedLine = 0;
            list->SetFocus();
            SendMessage(DM_SETDEFID, kApply, 0);
        }
    } else {
        if (CWnd* cancel = GetDlgItem(IDCANCEL))
            cancel->EnableWindow(TRUE);
        if (CWnd* search = GetDlgItem(kSearch))
            search->SetFocus();
    }
    SetDlgItemText(kSearch, LoadText(IDS_CONJ_SEARCH).c_str());
    m_running = 0;
}

// ---- Other handlers ---------------------------------------------------------------------

void CConjunctionsDialog::OnBodyCheck()
{
    UpdateData(TRUE);
    if (CWnd* search = GetDlgItem(kSearch))
        search->EnableWindow(CheckedBodies() > 1 ? TRUE : FALSE);
    ClearUnlessRunning();
}

void CConjunctionsDialog::OnFromEra(UINT id)
{
    g_ConjunctionSettings.m_startEra = int(id - kFromAD);
    ShowEra(kStartEra, kFromMenu, g_ConjunctionSettings.m_startEra);
    ClearUnlessRunning();
}

void CConjunctionsDialog::OnToEra(UINT id)
{
    g_ConjunctionSettings.m_endEra = int(id - kToAD);
    ShowEra(kEndEra, kToMenu, g_ConjunctionSettings.m_endEra);
    ClearUnlessRunning();
}

void CConjunctionsDialog::OnSeparationPreset(UINT id)
{
    const std::string text = MenuText(kAngleMenu, int(id - kAngle0)).substr(0, 10);
    m_settingText = 1;
    SetDlgItemText(kSeparation, text.c_str());
    m_settingText = 0;
    g_ConjunctionSettings.m_separation = float(std::atof(text.c_str()));
    ClearUnlessRunning();
}

void CConjunctionsDialog::SaveDocumentView()
{
    if (!m_pDoc)
        return;
    m_pDoc->GetTimeValue(m_savedDay, m_savedFraction);
    m_pDoc->GetCenterOn(m_savedCenter[0], m_savedCenter[1], 1);
}

void CConjunctionsDialog::RestoreDocumentView()
{
    if (!m_pDoc)
        return;
    m_pDoc->SetTimeValue(m_savedDay, m_savedFraction, 1);
    m_pDoc->RecomputeState();
    m_pDoc->SetCenterOn(m_savedCenter[0], m_savedCenter[1]);
}

void CConjunctionsDialog::ShowConjunction()
{
    auto* list = static_cast<CListBox*>(GetDlgItem(kList));
    const int line = list ? list->GetCurSel() : -1;
    // No line chosen: nothing to show, the document stays as it is.
    if (!m_pDoc || line < 0 || size_t(line) >= g_ConjunctionResults.size())
        return;
    const ConjunctionResult& r = g_ConjunctionResults[size_t(line)];
    m_pDoc->SetTimeValue(r.m_day, r.m_fraction + ET_UT(r.m_day, r.m_fraction) / 86400.0, 1);
    m_pDoc->RecomputeState();
    if (g_ConjunctionSettings.m_referenceBody >= 0)
        m_pDoc->SetCenterOn(OBJ_BODY, g_ConjunctionSettings.m_referenceBody);
}

void CConjunctionsDialog::OnApply()
{
    if (m_running)
        return;
    ShowConjunction();
    if (m_pDoc)
        m_pDoc->Refresh(nullptr, 0, nullptr);
}

void CConjunctionsDialog::OnOK() { Close(true); }

void CConjunctionsDialog::OnCancel() { Close(false); }

void CConjunctionsDialog::Close(bool keep)
{
    // A running search dispatches the dialog's messages from inside its own loop: the
    // dialog cannot close under it.
    if (m_running)
        return;
    if (auto* list = static_cast<CListBox*>(GetDlgItem(kList)))
        g_ConjunctionSettings.m_selectedLine = list->GetCurSel();
    if (keep)
        ShowConjunction();
    else
        RestoreDocumentView();
    if (m_pDoc)
        m_pDoc->Refresh(nullptr, 0, nullptr);
    EndDialog(keep ? IDOK : IDCANCEL);
}

BOOL CConjunctionsDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kFromAD || id == kFromBC) {
        OnFromEra(id);
        return TRUE;
    }
    if (id == kToAD || id == kToBC) {
        OnToEra(id);
        return TRUE;
    }
    if (id >= kAngle0 && id <= kAngle2) {
        OnSeparationPreset(id);
        return TRUE;
    }
    if (id == UINT(kSearch) && code == BN_CLICKED) {
        OnSearch();
        return TRUE;
    }
    if (id == UINT(kApply) && code == BN_CLICKED) {
        OnApply();
        return TRUE;
    }
    if (id == UINT(kList)) {
        if (code == LBN_DBLCLK)
            OnApply();
        else if (code == LBN_SETFOCUS)
            SendMessage(DM_SETDEFID, kApply, 0);
        else if (code == LBN_KILLFOCUS)
            SendMessage(DM_SETDEFID, kSearch, 0);
        else if (code == LBN_SELCHANGE && !m_running)
            g_ConjunctionSettings.m_selectedLine = static_cast<CListBox*>(GetDlgItem(kList))->GetCurSel();
        return TRUE;
    }
    for (int box : kBodyBoxes)
        if (id == UINT(box) && code == BN_CLICKED) {
            OnBodyCheck();
            return TRUE;
        }
    if (id == UINT(kStartYear) || id == UINT(kEndYear) || id == UINT(kSeparation)) {
        if (code == EN_CHANGE)
            FilterText(int(id), id == UINT(kSeparation));
        else if (code == EN_KILLFOCUS)
            LeaveField();
        return TRUE;
    }
    return CPrintableDialog::OnCommand(wParam, lParam);
}

LRESULT CConjunctionsDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case UM_FIELD_UP:
    case UM_FIELD_DOWN:
        if (int(wParam) == kStartEra)
            OnFromEra(message == UM_FIELD_UP ? kFromAD : kFromBC);
        else
            OnToEra(message == UM_FIELD_UP ? kToAD : kToBC);
        return 0;
    case UM_FIELD_ENTER: {
        CWnd* search = GetDlgItem(kSearch);
        if (search && search->IsWindowEnabled()) {
            search->SetFocus();
            OnSearch();
        }
        return 0;
    }
    case UM_FIELD_ESCAPE:
        if (!m_running)
            PostMessage(WM_COMMAND, IDCANCEL, 0);
        return 0;
    case UM_FIELD_PREV:
    case UM_FIELD_NEXT:
        SendMessage(WM_NEXTDLGCTL, message == UM_FIELD_PREV ? 1 : 0, 0);
        return 0;
    default:
        break;
    }
    return CPrintableDialog::WindowProc(message, wParam, lParam);
}

// ---- Printing ---------------------------------------------------------------------------

int CConjunctionsDialog::GetPageCount(int* body)
{
    const int h = body[1];
    const int L = h / 60;
    if (h <= 0)
        return 1;
    const int v = int(g_ConjunctionResults.size()) * L / 2;
    return v / h + (v % h ? 1 : 0);
}

int CConjunctionsDialog::PrintPage(CDC* dc, CPrintInfo* info, int* body)
{
    const int w = body[0], h = body[1];
    const int L = h / 60;
    const int b = LOWORD(GetDialogBaseUnits());
    const int q = L * b / 8;
    CFont font;
    font.CreateFont(-int(q / 1.1 - 0.5), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                    CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, "Arial");
    CFont* old = dc->SelectObject(&font);
    if (info->m_nCurPage == 1)
        m_printedLines = 0;
    auto* list = static_cast<CListBox*>(GetDlgItem(kList));
    const int total = list ? list->GetCount() : 0;
    for (int column = 0; column < 2; ++column) {
        const int count = std::min(60, std::max(0, total - m_printedLines));
        for (int k = 0; k < count; ++k) {
            CString line;
            list->GetText(m_printedLines + k, line);
            CRect r(column * w / 2, k * L, (column + 1) * w / 2, (k + 1) * L);
            dc->DrawText(line, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        m_printedLines += count;
    }
    dc->SelectObject(old);
    return 0;
}

// ---- Opening from the frame --------------------------------------------------------------

int RunConjunctionsDialog(CWnd* parent)
{
    CConjunctionsDialog dialog(parent);
    return int(dialog.DoModal());
}

namespace {

int RunConjunctionsOfFrame(FrameLink*)
{
    return RunConjunctionsDialog(nullptr);
}

}  // namespace

void InstallConjunctionDialogs()
{
    RegisterFrameDialog("Conjunctions", RunConjunctionsOfFrame);
}
