#include "usercat/userobjects.h"
#include "document/command.h"
#include "document/frameservices.h"
#include "document/framelink.h"
#include "document/nx3doc.h"
#include "framework/fw.h"
#include "framework/skyutil.h"
#include "res/resids.h"
#include "sky/asteroids.h"
#include "sky/comets.h"
#include "sky/nonstellars.h"
#include "sky/sky.h"
#include "sky/spacecraft.h"
#include "sky/stars.h"
#include "usercat/addfromfile.h"
#include "filters/recordfiles.h"
#include "usercat/recordunits.h"

#include <cctype>
#include <cstring>

namespace {

constexpr int kObjectList = 1877, kSearch = 1907, kNew = 6, kEdit = 8, kDelete = 7, kLinks = 1839;
constexpr COLORREF kSearchColour = 0x02FFC8C8;   // palette-relative red 200, green 200, blue 255
constexpr double kLocateDistanceAu = 2.0053761372167382e-05;   // 3000 km
constexpr UINT kTypeIntoSearch = WM_APP + 0x1C0;   // a character for the search field

enum Link { LookAt, LockAt, LocateOn, ShowInformation, ShowReport, ShowEphemerides };
constexpr unsigned kLinkText[] = {3262, 3263, 3261, 3264, 3265, 3266};

// The links each kind offers, in order, ending with -1.
const int* LinksOf(UserCatalogKind kind)
{
    static const int orbit[] = {LookAt, LockAt, LocateOn, ShowInformation, ShowReport, ShowEphemerides, -1};
    static const int craft[] = {LookAt, LockAt, LocateOn, -1};
    static const int fixed[] = {LookAt, LockAt, ShowInformation, ShowReport, -1};
    switch (kind) {
    case UserCatalogKind::Asteroid:
    case UserCatalogKind::Comet: return orbit;
    case UserCatalogKind::Spacecraft: return craft;
    default: return fixed;
    }
}

// The kind's name in the delete question.
unsigned DeleteName(UserCatalogKind kind)
{
    switch (kind) {
    case UserCatalogKind::Comet: return 3343;
    case UserCatalogKind::Star: return 3344;
    default: return UserKindOfFile(int32_t(kind))->singularName;
    }
}

bool HashKind(UserCatalogKind kind)
{
    return kind == UserCatalogKind::Asteroid || kind == UserCatalogKind::Comet || kind == UserCatalogKind::Spacecraft;
}

std::string Str(unsigned id)
{
    CString s;
    s.LoadString(id);
    return (LPCSTR)s;
}

// The page's conversion of its working record to the file's units.
PrepareUserRecord PrepareOf(UserCatalogKind kind)
{
    return [kind](uint8_t* r, int32_t id) { RecordToStoredUnits(kind, r, id); };
}

// Captions drawn in red: the orbital elements and the omega symbols.
bool IsElementCaption(int id)
{
    for (int c : {1918, 1922, 1924, 1926, 1928, 1930, 1933, 1934})
        if (c == id)
            return true;
    return false;
}

int32_t g_rememberedPageWithoutFrame = 0;

}  // namespace

// ============================================================================ sheet

CUserObjectsSheet::CUserObjectsSheet(CWnd* parent) : CPropertySheet("User objects", parent)
{
    m_boldFont.CreatePointFont(100, "Arial");
    LOGFONT lf{};
    m_boldFont.GetLogFont(&lf);
    m_boldFont.DeleteObject();
    lf.lfWeight = FW_BOLD;
    m_boldFont.CreateFontIndirect(&lf);
    m_normalFont.CreatePointFont(100, "Arial");
    m_sansFont.CreatePointFont(80, "MS Sans Serif");
    m_symbolFont.CreatePointFont(100, "Symbol");
    m_searchBrush.CreateSolidBrush(kSearchColour);
}

CUserObjectsSheet::~CUserObjectsSheet() = default;

// ============================================================================ pages

BEGIN_MESSAGE_MAP(CUserCatalogPage, CPropertyPage)
    ON_BN_CLICKED(kNew, OnNew)
    ON_BN_CLICKED(kEdit, OnEdit)
    ON_BN_CLICKED(kDelete, OnDelete)
    ON_LBN_SELCHANGE(kObjectList, OnSelectObject)
    ON_LBN_DBLCLK(kLinks, OnLinkDblClk)
    ON_EN_CHANGE(kSearch, OnSearchChange)
END_MESSAGE_MAP()

CUserCatalogPage::CUserCatalogPage(int page) : CPropertyPage(UINT(IDD_USER_ASTEROIDS + page)), m_kind(&UserKindAt(page)) {}

CUserCatalogPage::~CUserCatalogPage() = default;

void CUserCatalogPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, kObjectList, m_objectList);
    DDX_Control(pDX, kLinks, m_linkList);
}

CWnd* CUserCatalogPage::Dialog() const { return m_pSheet ? m_pSheet->GetParent() : nullptr; }

BOOL CUserCatalogPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    T_Sky* sky = GetSky();
    if (Kind().kind == UserCatalogKind::Spacecraft && sky && sky->GetSpaceCraftLayer())
        sky->GetSpaceCraftLayer()->CloseUserFile();

    // The search field becomes a list search field in the template edit's place.
    if (CWnd* old = GetDlgItem(kSearch)) {
        CRect r;
        old->GetWindowRect(&r);
        ScreenToClient(&r);
        const HWND after = ::GetWindow(old->GetSafeHwnd(), GW_HWNDPREV);
        old->DestroyWindow();
        m_searchEdit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, r, this, kSearch);
        ::SetWindowPos(m_searchEdit.GetSafeHwnd(), after ? after : HWND_TOP, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        m_searchEdit.SendMessage(EM_LIMITTEXT, WPARAM(Kind().nameSize), 0);
    }

    if (auto* sheet = dynamic_cast<CUserObjectsSheet*>(m_pSheet)) {
        for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
            const int id = child->GetDlgCtrlID();
            CFont* font = &sheet->m_boldFont;
            char cls[32] = "";
            ::GetClassName(child->GetSafeHwnd(), cls, sizeof cls);
            const bool isStatic = std::strcmp(cls, WC_STATIC) == 0;
            if (id == 1933 || id == 1934)
                font = &sheet->m_symbolFont;
            else if (isStatic && Kind().kind <= UserCatalogKind::Spacecraft &&
                     (id == 1921 || id == 1923 || id == 1925 || id == 1927 || id == 1929 || id == 1931))
                font = &sheet->m_sansFont;
            else if (isStatic && (id == 0xFFFF || IsElementCaption(id) || id == 1865 || id == 1866 || id == 1869 ||
                                  id == 1935 || id == 1936))
                font = &sheet->m_normalFont;
            child->SetFont(font, FALSE);
        }
    }

    m_paths = GetUserCatalogPaths(Kind().objectType);
    // The names go in already in the list's order, each at its end: a sorted list would look
    // for each one's place through all it holds, a wait that grew with the square of the count.
    std::vector<std::string> names = ReadUserRecordNames(m_paths.target, Kind());
    SortNamesAsTheListDoes(names);
    for (const std::string& name : names)
        m_objectList.SendMessage(LB_INSERTSTRING, WPARAM(-1), LPARAM(name.c_str()));
    if (m_objectList.GetCount() > 0) {
        m_objectList.SetCurSel(0);
        EnableRecordButtons(TRUE);
        FillLinks(1);
        m_searchEdit.EnableWindow(TRUE);
    } else {
        m_searchEdit.EnableWindow(FALSE);
    }
    m_searchEdit.SetPartner(&m_objectList);
    if (Kind().kind == UserCatalogKind::Asteroid) {
        CWnd* edit = GetDlgItem(kEdit);
        if (edit && edit->IsWindowEnabled())
            edit->SetFocus();
        else if (CWnd* create = GetDlgItem(kNew))
            create->SetFocus();
        return FALSE;
    }
    return TRUE;
}

void CUserCatalogPage::EnableRecordButtons(BOOL enable)
{
    for (int id : {kEdit, kDelete, IDOK})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(enable);
}

std::string CUserCatalogPage::SelectedName() const
{
    const int sel = m_objectList.GetCurSel();
    if (sel < 0)
        return {};
    CString text;
    m_objectList.GetText(sel, text);
    return (LPCSTR)text;
}

namespace {

void SetRecordName(uint8_t* record, const UserKindInfo& kind, const std::string& name)
{
    std::memset(record, 0, kind.nameSize);
    std::memcpy(record, name.data(), std::min(name.size(), kind.nameSize - 1));
}

// The entry of exactly that name (letter case counts, as in the file), or -1.
int FindExactName(const CListBox& list, const std::string& name)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        CString text;
        list.GetText(i, text);
        if (name == (LPCSTR)text)
            return i;
    }
    return -1;
}

}  // namespace

void CUserCatalogPage::SetSearchText(const char* text)
{
    m_settingSearchText = 1;
    m_searchEdit.SetWindowText(text);
    m_settingSearchText = 0;
}

void CUserCatalogPage::FillLinks(int fill)
{
    if (!fill) {
        m_linkList.ResetContent();
        return;
    }
    if (m_linkList.GetCount() > 0)
        return;
    for (const int* link = LinksOf(Kind().kind); *link >= 0; ++link) {
        const int row = m_linkList.AddString(Str(kLinkText[*link]).c_str());
        m_linkList.SetItemData(row, DWORD_PTR(*link));
    }
    m_linkList.SetCurSel(0);
    if (m_objectList.GetCount() > 0) {
        CString first;
        m_objectList.GetText(0, first);
        SetRecordName(m_record, Kind(), (LPCSTR)first);
    }
    ReadRecord();
    ShowRecord();
}

void CUserCatalogPage::ReadRecord()
{
    if (FindUserRecord(m_paths.target, Kind(), UserRecordName(m_record, Kind()), m_record))
        RecordToEditingUnits(Kind().kind, m_record);
}

void CUserCatalogPage::ShowRecord()
{
    for (const auto& [id, text] : UserRecordTexts(Kind().kind, m_record))
        SetDlgItemText(id, text.c_str());
}

void CUserCatalogPage::OnSelectObject()
{
    const std::string name = SelectedName();
    SetRecordName(m_record, Kind(), name);
    ReadRecord();
    ShowRecord();
    if (m_objectList.GetCurSel() >= 0) {
        SetSearchText(name.c_str());
        m_searchEdit.SendMessage(EM_SETSEL, 0, -1);
    }
}

int CUserCatalogPage::OnVKeyToItem(UINT key)
{
    if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')))
        return -1;
    SetSearchText("");
    m_searchEdit.SetFocus();
    m_searchEdit.SendMessage(EM_SETSEL, WPARAM(-1), 0);
    // The key's character reaches the field after this key, as if typed there.
    PostMessage(kTypeIntoSearch, WPARAM(std::tolower(int(key))), 0);
    return -2;
}

void CUserCatalogPage::TypeIntoSearch(char c)
{
    const char text[2] = {c, 0};
    m_searchEdit.SendMessage(EM_SETSEL, WPARAM(-1), 0);
    m_searchEdit.SendMessage(EM_REPLACESEL, TRUE, LPARAM(text));
    OnSearchChange();
}

void CUserCatalogPage::OnSearchChange()
{
    if (m_settingSearchText)
        return;
    ListBoxIncrementalSearch(&m_objectList, &m_searchEdit, int(Kind().nameSize));
    SetRecordName(m_record, Kind(), SelectedName());
    ReadRecord();
    ShowRecord();
}

HBRUSH CUserCatalogPage::OnCtlColor(HDC dc, HWND control, UINT message)
{
    auto* sheet = dynamic_cast<CUserObjectsSheet*>(m_pSheet);
    const int id = ::GetDlgCtrlID(control);
    if (message == WM_CTLCOLOREDIT && id == kSearch && sheet) {
        ::SetBkColor(dc, kSearchColour);
        return HBRUSH(sheet->m_searchBrush.GetSafeHandle());
    }
    if (message == WM_CTLCOLORSTATIC && Kind().kind <= UserCatalogKind::Spacecraft && IsElementCaption(id)) {
        ::SetTextColor(dc, RGB(255, 0, 0));
        ::SetBkMode(dc, TRANSPARENT);
        return ::GetSysColorBrush(COLOR_BTNFACE);
    }
    return nullptr;
}

LRESULT CUserCatalogPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kTypeIntoSearch) {
        TypeIntoSearch(char(wParam));
        return 0;
    }
    if (message == WM_VKEYTOITEM && HWND(lParam) == m_objectList.GetSafeHwnd())
        return OnVKeyToItem(LOWORD(wParam));
    if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORSTATIC)
        if (HBRUSH brush = OnCtlColor(HDC(wParam), HWND(lParam), message))
            return LRESULT(brush);
    return CPropertyPage::WindowProc(message, wParam, lParam);
}

int CUserCatalogPage::RunEditor()
{
    UserEditorTools tools;
    if (auto* sheet = dynamic_cast<CUserObjectsSheet*>(m_pSheet)) {
        tools.boldFont = &sheet->m_boldFont;
        tools.normalFont = &sheet->m_normalFont;
        tools.sansFont = &sheet->m_sansFont;
        tools.symbolFont = &sheet->m_symbolFont;
        tools.nameBrush = &sheet->m_searchBrush;
    }
    if (CWnd* dialog = Dialog())
        dialog->GetWindowRect(&tools.dialogScreenRect);
    return g_UserCatalogueServices.runUserEditor(Kind().kind, tools, this, m_record);
}

bool CUserCatalogPage::AskReplace()
{
    CString exists;
    exists.Format(IDS_OBJECT_EXISTS, Str(Kind().singularName).c_str(), UserRecordName(m_record, Kind()).c_str());
    const std::string text = std::string((LPCSTR)exists) + "\n\n" + Str(IDS_DO_YOU_WANT) + " " + Str(IDS_TO_REPLACE_IT) + "?";
    return AfxMessageBox(text.c_str(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

bool CUserCatalogPage::LayerHolds()
{
    T_Sky* sky = GetSky();
    const int32_t reference = UserObjectReference(Kind().kind, m_record);
    if (Kind().kind == UserCatalogKind::Star) {
        T_Stars* stars = sky ? sky->GetStarsLayer() : nullptr;
        if (!stars)
            return true;
        // The layer reads its files, the user stars among them, the first time they are wanted:
        // one that has not yet (the stars off since the start) reads the file as it is now.
        stars->LoadCatalogue();
        return stars->GetInfoRecord(reference, 0, nullptr);
    }
    if (Kind().kind == UserCatalogKind::DeepSky) {
        T_NonStellars* deep = sky ? sky->GetNonStellarsLayer() : nullptr;
        if (!deep)
            return true;
        deep->LoadCatalogue();   // as the stars: read at the first want
        const DeepSkyCatalogue& catalogue = deep->Catalogue();
        // The layer finds a user object by the low 15 bits of its id.
        for (int i = 0; i < catalogue.UserCount(); ++i)
            if ((catalogue.User(i).id & 0x7FFF) == (reference & 0x7FFF))
                return true;
        return false;
    }
    return true;   // the other layers read the file itself whenever they want a record
}

void CUserCatalogPage::ReloadLayer()
{
    T_Sky* sky = GetSky();
    if (!sky)
        return;
    if (Kind().kind == UserCatalogKind::Star && sky->GetStarsLayer())
        sky->GetStarsLayer()->LoadUserStars();
    else if (Kind().kind == UserCatalogKind::DeepSky && sky->GetNonStellarsLayer())
        sky->GetNonStellarsLayer()->LoadUserDeepSky();
    else if (Kind().kind == UserCatalogKind::Spacecraft && sky->GetSpaceCraftLayer())
        sky->GetSpaceCraftLayer()->CloseUserFile();   // a handle it opened meanwhile reads the old file
}

int CUserCatalogPage::AppendRecord()
{
    if (!EnsureUserCatalogFolder(m_paths))
        return 0;
    const int written = AppendUserRecord(m_paths.target, Kind(), m_record, PrepareOf(Kind().kind));
    ReloadLayer();
    return written;
}

int CUserCatalogPage::ReplaceRecord()
{
    const int written = ReplaceUserRecord(m_paths.target, Kind(), m_record, PrepareOf(Kind().kind));
    ReloadLayer();
    return written;
}

// The layer that integrates the replaced object reads its new elements before it goes on.
void CUserCatalogPage::AfterReplace()
{
    T_Sky* sky = GetSky();
    if (!sky)
        return;
    switch (Kind().kind) {
    case UserCatalogKind::Asteroid:
        if (sky->GetAsteroidsLayer())
            sky->GetAsteroidsLayer()->ForgetSelection();
        break;
    case UserCatalogKind::Comet:
        if (sky->GetCometsLayer())
            sky->GetCometsLayer()->ForgetSelection();
        break;
    case UserCatalogKind::Spacecraft:
        if (sky->GetSpaceCraftLayer())
            sky->GetSpaceCraftLayer()->ForgetSelection();
        break;
    default: break;
    }
}

void CUserCatalogPage::OnNew()
{
    FillNewUserRecord(Kind().kind, m_record);
    for (;;) {
        if (RunEditor() != IDOK)
            break;
        const std::string name = UserRecordName(m_record, Kind());
        if (FindExactName(m_objectList, name) < 0) {
            if (AppendRecord() == 1)
                m_objectList.SetCurSel(m_objectList.AddString(name.c_str()));
            if (m_objectList.GetCurSel() < 0)
                break;
            EnableRecordButtons(TRUE);
            if (m_objectList.GetCount() == 1)
                FillLinks(1);
            SetSearchText("");
            ReadRecord();
            ShowRecord();
            break;
        }
        if (AskReplace()) {
            ReplaceRecord();
            m_objectList.SetCurSel(FindExactName(m_objectList, name));
            if (m_objectList.GetCurSel() >= 0) {
                EnableRecordButtons(TRUE);
                if (m_objectList.GetCount() == 1)
                    FillLinks(1);
                SetSearchText("");
                ReadRecord();
                ShowRecord();
            }
            AfterReplace();
            break;
        }
    }
    if (m_objectList.GetCount() > 0)
        m_searchEdit.EnableWindow(TRUE);
}

void CUserCatalogPage::OnEdit()
{
    SetRecordName(m_record, Kind(), SelectedName());
    ReadRecord();
    for (;;) {
        if (RunEditor() != IDOK)
            break;
        const std::string name = UserRecordName(m_record, Kind());
        if (FindExactName(m_objectList, name) < 0) {
            // A new name saves a copy: the record under the old name stays.
            if (AppendRecord() == 1)
                m_objectList.AddString(name.c_str());
            SetSearchText("");
            break;
        }
        if (AskReplace()) {
            m_objectList.SetCurSel(FindExactName(m_objectList, name));
            SetSearchText("");
            ReplaceRecord();
            AfterReplace();
            break;
        }
    }
    const int row = FindExactName(m_objectList, UserRecordName(m_record, Kind()));
    if (row >= 0)
        m_objectList.SetCurSel(row);
    SetRecordName(m_record, Kind(), SelectedName());
    ReadRecord();
    ShowRecord();
}

void CUserCatalogPage::OnDelete()
{
    const std::string name = SelectedName();
    SetRecordName(m_record, Kind(), name);
    ReadRecord();
    CNX3Doc* doc = g_UserCatalogueServices.activeDocument ? g_UserCatalogueServices.activeDocument() : nullptr;
    if (doc && HashKind(Kind().kind)) {
        const DisplaySettings& d = doc->m_display;
        const SelectionRef* selected = nullptr;
        int16_t shown = 0;
        switch (Kind().kind) {
        case UserCatalogKind::Asteroid: selected = &d.m_selectedAsteroid; shown = d.m_showSelectedAsteroid; break;
        case UserCatalogKind::Comet: selected = &d.m_selectedComet; shown = d.m_showSelectedComet; break;
        default: selected = &d.m_selectedSpacecraft; shown = d.m_spacecraftOn; break;
        }
        // Only a user reference names a user object; a catalogue index never does.
        const uint32_t ref = uint32_t(selected->AsInt32());
        if ((ref & USER_OBJECT_FLAG) && int32_t(ref & 0x7FFFFFFFu) == UserRecordId(m_record, Kind()) && shown) {
            AfxMessageBox("You can't delete object", MB_OK);
            if (m_objectList.GetCount() == 0)
                m_searchEdit.EnableWindow(FALSE);
            return;
        }
    }
    CString question;
    question.Format(IDS_DELETE_OBJECT_PROMPT, Str(DeleteName(Kind().kind)).c_str(), name.c_str());
    question += "?";
    if (AfxMessageBox(question, MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
        const int row = m_objectList.GetCurSel();
        m_objectList.DeleteString(UINT(row));
        DeleteUserRecord(m_paths.target, Kind(), name);
        ReloadLayer();
        const int count = m_objectList.GetCount();
        if (count > 0)
            m_objectList.SetCurSel(row < count ? row : count - 1);
        if (m_objectList.GetCurSel() < 0) {
            EnableRecordButtons(FALSE);
            FillLinks(0);
        } else {
            SetRecordName(m_record, Kind(), SelectedName());
            ReadRecord();
            ShowRecord();
        }
        SetSearchText("");
    }
    if (m_objectList.GetCount() == 0)
        m_searchEdit.EnableWindow(FALSE);
}

void CUserCatalogPage::RememberPage()
{
    if (CUserObjectsDialog::s_pRememberedPage && m_pSheet)
        *CUserObjectsDialog::s_pRememberedPage = m_pSheet->GetActiveIndex();
}

void CUserCatalogPage::OnLinkDblClk() { OnOK(); }

void CUserCatalogPage::OnOK()
{
    CNX3Doc* doc = g_UserCatalogueServices.activeDocument ? g_UserCatalogueServices.activeDocument() : nullptr;
    RememberPage();
    const int link = m_linkList.GetCurSel();
    const int chosen = link >= 0 ? int(m_linkList.GetItemData(link)) : -1;
    if (doc && m_objectList.GetCurSel() >= 0 && chosen >= 0 && !LayerHolds()) {
        // A star or deep-sky object that came into the file after the layer read it (written
        // there by another copy of the program, say) has no place in the sky yet: the view
        // would not turn to it (and a lock would hold on nothing), and its window, or its
        // report, would show an object of nothing. The dialog stays for another choice.
        const bool star = Kind().kind == UserCatalogKind::Star;
        const std::string text = std::string(star ? "The star \"" : "The deep sky object \"") +
                                 UserRecordName(m_record, Kind()) + "\" was added after the " +
                                 (star ? "stars" : "deep sky objects") +
                                 " were loaded.\n\nIt is drawn, the view turned to it and its information shown "
                                 "once they are loaded again: at the next start of Nimbolux 3.";
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (doc && m_objectList.GetCurSel() >= 0 && link >= 0) {
        KeyWordTable keywords;
        CommandHandlerTable handlers;
        KeyWordTable::Init();
        CommandHandlerTable::Init();
        const int32_t t = Kind().objectType;
        const int32_t r = UserObjectReference(Kind().kind, m_record);
        DisplaySettings& d = doc->m_display;
        switch (Kind().kind) {
        case UserCatalogKind::Asteroid:
            d.m_asteroidsOn = 1;
            d.m_selectedAsteroid.SetInt32(r);
            d.m_showSelectedAsteroid = 1;
            d.m_asteroidReserved446 = 0;
            break;
        case UserCatalogKind::Comet:
            d.m_cometsOn = 1;
            d.m_selectedComet.SetInt32(r);
            d.m_showSelectedComet = 1;
            d.m_cometReserved364 = 0;
            break;
        case UserCatalogKind::Spacecraft:
            d.m_selectedSpacecraft.SetInt32(r);
            d.m_spacecraftOn = 1;
            d.m_selectedSpacecraftIndex = 0;
            break;
        case UserCatalogKind::Star: d.m_starsOn = 1; break;
        case UserCatalogKind::DeepSky: d.m_deepSkyOn = 1; break;
        }
        char text[256];
        switch (int(m_linkList.GetItemData(link))) {
        case LookAt: std::snprintf(text, sizeof text, "SET DIRECTION CENTERON %d %d;", t, r); break;
        case LockAt:
            std::snprintf(text, sizeof text, "SET DIRECTION CENTERON %d %d;\nSET DIRECTION TYPE %d;", t, r, 2);
            break;
        case LocateOn:
            std::snprintf(text, sizeof text,
                          "SET POSITION OWNER %d %d;\nSET POSITION TYPE %d;\nSET POSITION VALUE\t%f %f %.12f;", t, r, 2,
                          0.0, 0.0, kLocateDistanceAu);
            break;
        case ShowInformation: std::snprintf(text, sizeof text, "LOAD DIALOG INFO %d %d;", t, r); break;
        case ShowReport: std::snprintf(text, sizeof text, "LOAD DIALOG REPORT %d %d;", t, r); break;
        default: std::snprintf(text, sizeof text, "LOAD DIALOG EPHEMER %d %d;", t, r); break;
        }
        std::vector<char*> statements;
        SplitStatementsInto(text, int(std::strlen(text)) + 1, statements);
        for (char* statement : statements) {
            SetAbsoluteMode(1);
            ExecuteString(doc, statement);
            FW_BlockFree(statement);
        }
    }
    if (auto* dialog = dynamic_cast<CDialog*>(Dialog()))
        dialog->EndDialog(IDOK);
    if (doc)
        doc->Refresh(nullptr, 0, nullptr);
}

void CUserCatalogPage::OnCancel()
{
    if (auto* dialog = dynamic_cast<CDialog*>(Dialog()))
        dialog->EndDialog(IDCANCEL);
    RememberPage();
    if (CNX3Doc* doc = g_UserCatalogueServices.activeDocument ? g_UserCatalogueServices.activeDocument() : nullptr)
        doc->Refresh(nullptr, 0, nullptr);
}

// ============================================================================ dialog

int32_t* CUserObjectsDialog::s_pRememberedPage = &g_rememberedPageWithoutFrame;

BEGIN_MESSAGE_MAP(CUserObjectsDialog, CPalDialog)
    ON_WM_ACTIVATE()
END_MESSAGE_MAP()

CUserObjectsDialog::CUserObjectsDialog(CWnd* parent) : CPalDialog(IDD_EMPTY_BOX, parent) {}

CUserObjectsDialog::~CUserObjectsDialog()
{
    delete m_pSheet;
    for (CUserCatalogPage*& page : m_pages) {
        delete page;
        page = nullptr;
    }
}

BOOL CUserObjectsDialog::OnInitDialog()
{
    CPalDialog::OnInitDialog();
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(nullptr, 0, 0, screenW, screenH, SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    m_pSheet = new CUserObjectsSheet(this);
    for (int i = 0; i < kUserKindCount; ++i) {
        m_pages[i] = new CUserCatalogPage(i);
        m_pSheet->AddPage(m_pages[i]);
    }
    m_pSheet->Create(this, WS_CHILD | WS_VISIBLE, 0);
    m_pSheet->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CRect sheet, window, client;
    m_pSheet->GetWindowRect(&sheet);
    GetWindowRect(&window);
    GetClientRect(&client);
    const int w = sheet.Width() + (window.Width() - client.Width());
    const int h = sheet.Height() + (window.Height() - client.Height());
    SetWindowPos(nullptr, (screenW - w) / 2, (screenH - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowText(Str(IDS_USER_OBJECT).c_str());
    m_pSheet->SetActivePage(s_pRememberedPage ? *s_pRememberedPage : 0);
    RunAfterInit();
    return TRUE;
}

void CUserObjectsDialog::OnActivate(UINT, CWnd*, BOOL) { SetFocus(); }

void CUserObjectsDialog::OnOK()
{
    auto* page = m_pSheet ? dynamic_cast<CUserCatalogPage*>(m_pSheet->GetActivePage()) : nullptr;
    CWnd* ok = page && page->GetSafeHwnd() ? page->GetDlgItem(IDOK) : nullptr;
    if (ok && ok->IsWindowEnabled())
        page->OnOK();
}

int RunUserObjectsDialog(FrameLink* frame)
{
    CUserObjectsDialog::s_pRememberedPage = frame ? &frame->UserObjectsPage() : &g_rememberedPageWithoutFrame;
    CUserObjectsDialog dialog(FrameWindowOf(frame));
    return int(dialog.DoModal());
}

void InstallUserCatalog()
{
    RegisterFrameDialog("UserObjects", RunUserObjectsDialog);
    g_FrameServices.addUserObjectsFromFile = [](FrameLink*) { AddUserObjectsFromFile(); };
}
