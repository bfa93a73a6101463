/*
 * Lets the user pick a place from paired files under catalogs\features: the .nms file supplies the
 * rows of a virtual list, the .top file one record per row. LoadNames must run before
 * LoadPositions, which checks the records against the number of names. After that SelectRow keeps
 * the remembered row, the list and the record read in step, and ShowPlace only displays that
 * record. Typing, list clicks and the choice menu arrive in OnCommand, where m_updating holds back
 * the search while the code itself fills the edit. OnOK converts the current record, and
 * RunFindLocationDialog copies the results out.
 */
#include "filters/findlocation.h"
#include "framework/constants.h"
#include "panels/controls.h"
#include "panels/virtuallist.h"
#include "res/resids.h"

#include <cstdlib>
#include <string>

int g_FindLocationSet = 0, g_FindLocationSubset = 0, g_FindLocationRow = 0;

namespace {

enum : int {
    kTemplate = IDD_FIND_LOCATION,
    kList = 1877, kSearch = 1001, kFindLabel = 1878, kChoicePlace = 1884, kLocationGroup = 1015, kTextGroup = 1882,
    kCoordinates = 1879, kSizeLine = 1881, kCentredText = 1883, kLeftText = 1885, kChoice = 10000,
};
constexpr UINT kFirstItem = 33041;   // Venus: Features ... Mars: Landing sites (33048)

// The order matters: FileIndexOf computes a position as set * 2 + subset, KindOf judges by
// position, and the menu items count up from kFirstItem in the same order.
const char* const kFiles[8] = {"venus", "venus_lp", "cities", "observat", "moon", "moon_lp", "mars", "mars_lp"};
const UINT kMenus[4] = {332, 260, 333, 334};

// What a file shows: the kind of place.
enum class PlaceKind { Feature, Landing, Town, Observatory };
// Landing-site files stand at the odd positions 1, 5 and 7; the Earth's pair at 2 and 3 breaks
// that pattern and needs its own cases.
PlaceKind KindOf(int fileIndex)
{
    switch (fileIndex) {
    case 2: return PlaceKind::Town;
    case 3: return PlaceKind::Observatory;
    default: return fileIndex % 2 ? PlaceKind::Landing : PlaceKind::Feature;
    }
}

int FileIndexOf(int set, int subset)
{
    // Sets -1 and 1 both reach the Earth's files: with subset 1, abs(-2) + 1 and 2 + 1 both give
    // 3, the observatories. A result outside 0 to 7 becomes 2, the towns, so kFiles is not read
    // past its end.
    const int i = std::abs(set * 2) + subset;
    return i >= 0 && i < 8 ? i : 2;
}

// Says which file cannot be used.
void SayDamaged(const std::string& path)
{
    const CString text = CString("The file ") + path.c_str() + " is damaged: its places cannot be shown.";
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

CString Text(UINT id, const char* fallback)
{
    // The fallback keeps a caption from being blank when the string resource cannot be loaded.
    CString s;
    if (!s.LoadString(id))
        s = fallback;
    return s;
}

}  // namespace

CFindLocationDialog::CFindLocationDialog(CWnd* parent, int set) : CPalDialog(UINT(kTemplate), parent), m_set(set)
{
    // The plain set numbers are compared, so going from -1 to 1 also resets the choice, though
    // both use the Earth's files.
    if (set != g_FindLocationSet) {
        g_FindLocationSubset = 0;
        g_FindLocationRow = 0;
    }
    g_FindLocationSet = set;
}

CFindLocationDialog::~CFindLocationDialog()
{
    delete m_pList;   // its window went with the dialog
}

int CFindLocationDialog::FileIndex() const { return FileIndexOf(m_set, g_FindLocationSubset); }

bool CFindLocationDialog::LoadNames()
{
    // The source was built on the raw pointer held by m_names, so it is released before the names
    // it refers to.
    m_source.reset();
    m_names.reset();
    const std::string path = std::string("catalogs\\features\\") + kFiles[FileIndex()] + ".nms";
    m_names = std::make_unique<FixedRecordFile>(path.c_str());
    m_source = std::make_unique<FixedRecordSource>(m_names.get());
    // A record size of 0 would leave no usable limit for the edit, so 16 is used instead.
    m_editLimit = m_names->GetRecordSize() ? m_names->GetRecordSize() : 16;
    // The remembered row may lie past the end of this file; it is corrected here, before the list
    // and LoadPositions use it.
    if (g_FindLocationRow >= m_names->GetCount())
        g_FindLocationRow = 0;
    if (m_pList)
        m_pList->SetSource(m_source.get(), g_FindLocationRow);
    m_search.SetLimitText(UINT(m_editLimit));
    if (m_names->Damaged())
        SayDamaged(m_names->Path());
    return m_names->GetCount() > 0;
}

// Leaves the record of the remembered row read, so that ShowPlace can follow directly.
bool CFindLocationDialog::LoadPositions()
{
    m_positions.reset();
    const std::string path = std::string("catalogs\\features\\") + kFiles[FileIndex()] + ".top";
    m_positions = std::make_unique<IndexedRecordFile>(path.c_str());
    // Every name has its place, and every place reads: a file cut short, an index pointing
    // past its end or a record that is no place makes the whole file unusable. (A file that
    // did not open was said already; the names still show.)
    const uint16_t names = m_names ? m_names->GetCount() : 0;
    if (m_positions->Damaged() || (m_positions->Opened() && !m_positions->CheckRecords(names))) {
        SayDamaged(m_positions->Path());
        return false;
    }
    m_positions->ReadRecord(uint16_t(g_FindLocationRow));
    return true;
}

// Swaps the two description controls so that one is visible at a time: the left-aligned one for
// features, the centred one for the other kinds. ShowPlace fills them by the same test, and the
// two must agree.
void CFindLocationDialog::ShowFileKind()
{
    const PlaceKind kind = KindOf(FileIndex());
    CString caption;
    switch (kind) {
    case PlaceKind::Feature: caption = Text(IDS_NAME_DESCRIPTION_CAPTION, "Description and origin of name:"); break;
    case PlaceKind::Landing: caption = Text(IDS_COUNTRY_DATE_CAPTION, "Country, date:"); break;
    default: caption = Text(IDS_COUNTRY_STATE_CAPTION, "Country, state:"); break;
    }
    SetDlgItemText(kTextGroup, caption);
    if (CWnd* w = GetDlgItem(kCentredText))
        w->ShowWindow(kind == PlaceKind::Feature ? SW_HIDE : SW_SHOW);
    if (CWnd* w = GetDlgItem(kLeftText))
        w->ShowWindow(kind == PlaceKind::Feature ? SW_SHOW : SW_HIDE);
}

// Shows the record that was read last and reads none itself, so LoadPositions or SelectRow has to
// come first. Field 0 is the latitude, field 1 the longitude and field 2 the size or height.
void CFindLocationDialog::ShowPlace()
{
    IndexedRecordFile* p = m_positions.get();
    if (!p)
        return;
    const char* lat = p->GetFieldText(0);
    const char* lon = p->GetFieldText(1);
    SetDlgItemText(kCoordinates, (std::string(lat ? lat : "") + " " + (lon ? lon : "")).c_str());
    const PlaceKind kind = KindOf(FileIndex());
    CString size;
    const char* value = p->GetFieldText(2);
    if (kind == PlaceKind::Feature)
        size.Format("%s: %s %s", (LPCSTR)Text(IDS_SIZE_CAPTION, "Size"), value, (LPCSTR)Text(IDS_UNIT_KM, "km"));
    else if (kind == PlaceKind::Observatory)
        size.Format("%s: %s %s", (LPCSTR)Text(IDS_HEIGHT, "Height"), value, (LPCSTR)Text(IDS_UNIT_M, "m"));
    // Towns and landing sites leave the string empty, which also clears a line left from another
    // kind of place.
    SetDlgItemText(kSizeLine, size);
    if (kind == PlaceKind::Feature) {
        const char* t = p->GetText(0);
        SetDlgItemText(kLeftText, t ? t : "");
    } else {
        std::string lines;
        // The texts of a record end at the first index that gives null, so the count need not be
        // known.
        for (uint16_t i = 0; const char* t = p->GetText(i); ++i)
            lines += std::string(t) + "\n";
        SetDlgItemText(kCentredText, lines.c_str());
    }
}

// Moves the remembered row, the list selection and the position record together; OnOK takes the
// name from the list and the numbers from the record, so they must mean the same row.
void CFindLocationDialog::SelectRow(int row)
{
    g_FindLocationRow = row;
    if (m_pList)
        m_pList->SetCurSel(row);
    if (m_positions)
        m_positions->ReadRecord(uint16_t(row));
    ShowPlace();
}

BOOL CFindLocationDialog::OnInitDialog()
{
    CPalDialog::OnInitDialog();
    m_normal.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    m_bold.CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    m_small.CreatePointFont(80, "MS Sans Serif");
    const int set = m_set;

    // 1. The set's choice field over its placeholder.
    auto rectOf = [&](int id) {
        CRect r(0, 0, 0, 0);
        if (CWnd* w = GetDlgItem(id)) {
            w->GetWindowRect(&r);
            ScreenToClient(&r);
        }
        return r;
    };
    const CRect place = rectOf(kChoicePlace);
    m_pChoice = new CMenuChoiceField;
    // Set -1 is no index into kMenus and takes entry 1, the Earth's menu.
    m_pChoice->SetMenuId(int(kMenus[set >= 0 && set < 4 ? set : 1]));
    m_pChoice->Create(kChoice, this, place.left, place.top, place.Width(), place.Height());
    m_pChoice->SetFieldFont(&m_bold);
    m_pChoice->SetCurrentItem(g_FindLocationSubset);
    m_pChoice->ShowWindow(SW_SHOW);

    // 2. The result list in the list box's place.
    CRect listRect = rectOf(kList);
    // The placeholder's rectangle is taken before it is destroyed, and the new list reuses its id,
    // so GetDlgItem and the WM_COMMAND test find the list.
    if (CWnd* old = GetDlgItem(kList))
        old->DestroyWindow();
    m_pList = new CVirtualList;
    m_pList->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | WS_TABSTOP, listRect, this, kList);
    // The search edit in the edit's place, with the list as its partner.
    CRect editRect = rectOf(kSearch);
    if (CWnd* old = GetDlgItem(kSearch))
        old->DestroyWindow();
    m_search.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, editRect, this, kSearch);
    m_search.SetPartner(m_pList);
    if (!LoadNames()) {
        // DoModal then gives 0, which is not IDOK, so RunFindLocationDialog leaves the caller's
        // values as they were.
        EndDialog(0);   // no names: nothing to find (a damaged file was named)
        return TRUE;
    }
    // 3. The edit shows the selected name.
    CString name;
    m_pList->GetTextString(g_FindLocationRow, name);
    // SetWindowText sends EN_CHANGE before it returns; without the flag OnCommand would take the
    // name for typed text and search for it while the positions are not yet loaded.
    m_updating = 1;
    m_search.SetWindowText(name);
    m_updating = 0;
    // 4.-6.
    if (!LoadPositions()) {
        EndDialog(0);
        return TRUE;
    }
    for (int id : {int(kFindLabel), int(kSearch), int(kCoordinates), int(kSizeLine), int(kCentredText)})
        if (CWnd* w = GetDlgItem(id))
            w->SetFont(&m_normal, FALSE);
    m_pList->SetFont(&m_normal, FALSE);
    for (int id : {int(IDOK), int(IDCANCEL), int(kLocationGroup), int(kTextGroup)})
        if (CWnd* w = GetDlgItem(id))
            w->SetFont(&m_bold, FALSE);
    if (CWnd* w = GetDlgItem(kLeftText))
        w->SetFont(&m_small, FALSE);
    ShowFileKind();
    ShowPlace();
    // 7.
    m_search.SetFocus();
    PostAfterInit();
    // FALSE tells the dialog manager that the focus was set here; TRUE would move it to the first
    // control.
    return FALSE;
}

BOOL CFindLocationDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id >= kFirstItem && id < kFirstItem + 8) {
        // The item number is also a position in kFiles, so KindOf can judge it: 33044 gives 3, the
        // observatories, and so subset 1. Only the subset is taken from it; the set stays the one
        // given at construction.
        const int item = int(id - kFirstItem);
        const PlaceKind kind = KindOf(item);
        const int subset = kind == PlaceKind::Feature || kind == PlaceKind::Town ? 0 : 1;
        if (subset != g_FindLocationSubset) {
            g_FindLocationSubset = subset;
            if (m_pChoice)
                m_pChoice->SetCurrentItem(subset);
            // A row of the old file means nothing in the new one, so the choice starts at the top,
            // before both loads use the row.
            g_FindLocationRow = 0;
            LoadNames();
            if (m_names->Damaged() || !LoadPositions()) {
                EndDialog(IDCANCEL);   // the other file of the set is damaged, and was named
                return TRUE;
            }
            CString name;
            if (m_pList)
                m_pList->GetTextString(0, name);
            m_updating = 1;
            m_search.SetWindowText(name);
            m_updating = 0;
            ShowFileKind();
            ShowPlace();
            m_search.SetFocus();
            // The whole name is selected so that the next key typed replaces it.
            m_search.SetSel(0, -1);
        }
        return TRUE;
    }
    if (id == UINT(kList) && m_pList) {
        const int row = m_pList->GetCurSel();
        // The row is checked because the list may have no selection; the edit then keeps its text.
        if (row >= 0 && row < m_pList->GetCount()) {
            CString name;
            m_pList->GetTextString(row, name);
            m_updating = 1;
            m_search.SetWindowText(name);
            m_search.SetSel(0, -1);
            m_updating = 0;
        }
        if (code == CVirtualList::SelectionChanged) {
            SelectRow(row);
        } else if (code == CVirtualList::DoubleClicked) {
            SendMessage(WM_COMMAND, IDOK, 0);
        }
        return TRUE;
    }
    // Gaining the focus searches as well as typing does, so the selected row again follows the
    // text in the edit.
    if (id == UINT(kSearch) && (code == EN_CHANGE || code == EN_SETFOCUS)) {
        if (!m_updating && m_names) {
            CString text;
            m_search.GetWindowText(text);
            SelectRow(m_names->FindName(text));
        }
        return TRUE;
    }
    return CPalDialog::OnCommand(wParam, lParam);
}

LRESULT CFindLocationDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CPalDialog::WindowProc(message, wParam, lParam);
}

void CFindLocationDialog::OnOK()
{
    IndexedRecordFile* p = m_positions.get();
    // A record that could not be read gives 0 for all three values.
    const bool have = p && p->GetRecordLength() > 0;
    // Degrees become radians, so 90 gives half of kPiRounded. The third field is divided by 1000
    // and by kAuKm, which takes metres through kilometres to astronomical units.
    m_latitude = have ? p->GetFloat(0) * kPiRounded / 180 : 0.0;
    m_longitude = have ? p->GetFloat(1) * kPiRounded / 180 : 0.0;
    m_height = have ? p->GetFloat(2) / kAuKm / 1000 : 0.0;
    m_name.Empty();
    // The name is read while the list window still exists, before the base class ends the dialog.
    if (m_pList && m_pList->GetCount() > 0)
        m_pList->GetTextString(m_pList->GetCurSel(), m_name);
    CPalDialog::OnOK();
}

int RunFindLocationDialog(CWnd* parent, int set, double& lon, double& lat, double& height, CString& name)
{
    CFindLocationDialog dialog(parent, set);
    const int result = int(dialog.DoModal());
    // The results live in the dialog object, not in its window, so they can still be read after
    // DoModal. On any other result the reference arguments stay unchanged.
    if (result == IDOK) {
        lon = dialog.GetLongitude();
        lat = dialog.GetLatitude();
        height = dialog.GetHeight();
        name = dialog.GetPlaceName();
    }
    return result;
}
